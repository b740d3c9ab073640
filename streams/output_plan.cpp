/*
 * Plans the writes to descriptor 1: fstat() tells a pipe or a regular file from the rest, then the
 * processor count, table size and pipe size settle the plan. The two functions that choose work on
 * plain numbers; only prepare_standard_output() touches the output itself.
 */
#include "streams/output_plan.h"

#include <algorithm>

#include "table/roll_table.h"

#if DICE_WRITER_THREAD
#include <thread>
#endif
#if defined(__linux__)
#include <sched.h>
#endif
#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace dice {
namespace {

// The pipe size asked for: four large blocks. This and the next are unused where the system has
// no pipes to ask about (WASI), or cannot resize them.
[[maybe_unused]] constexpr std::size_t kEnlargedPipeSize = 4 * kOutputBlockSize;

// Where the system cannot tell a pipe's size, the usual one.
[[maybe_unused]] constexpr std::size_t kUsualPipeSize = 1 << 16;

}  // namespace

unsigned available_processors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1u;
  }
#endif
#if DICE_WRITER_THREAD
  // The library returns 0 when it cannot tell the count.
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1u;
#else
  return 1;
#endif
}

std::size_t output_block_for_pipe(std::size_t pipe_size, unsigned processors) {
  if (pipe_size == 0 || processors <= 1) {
    return kOutputBlockSize;
  }
  // A pipe of 49152 bytes gives 16384; one of 1 MiB would give 349525 and is held to
  // kLargestPipeBlock, 21845.
  return std::clamp(pipe_size / 3, kSmallestOutputBlock, kLargestPipeBlock);
}

OutputWriting output_writing(OutputKind kind, std::uint64_t table_size, unsigned processors) {
  return kind == OutputKind::kFile && table_size > kOutputBlockSize && processors >= 2
             ? OutputWriting::kOnWriterThread
             : OutputWriting::kInTurn;
}

OutputPlan prepare_standard_output([[maybe_unused]] std::uint64_t table_size) {
#if defined(__unix__) || defined(__APPLE__)
  struct stat status {};
  if (fstat(1, &status) != 0 || !(S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode))) {
    // A terminal, a device or a descriptor that fstat() rejects keeps the default plan.
    return {};
  }
  const unsigned processors = available_processors();
  if (!S_ISFIFO(status.st_mode)) {
    return {kOutputBlockSize, output_writing(OutputKind::kFile, table_size, processors)};
  }
  const OutputWriting writing = output_writing(OutputKind::kPipe, table_size, processors);
#if defined(F_GETPIPE_SZ) && defined(F_SETPIPE_SZ)
  int pipe_size = fcntl(1, F_GETPIPE_SZ);
  // Only a smaller pipe is resized, since the same call would shrink a larger one.
  if (table_size > kOutputBlockSize && pipe_size >= 0 &&
      static_cast<std::size_t>(pipe_size) < kEnlargedPipeSize) {
    const int enlarged = fcntl(1, F_SETPIPE_SZ, static_cast<int>(kEnlargedPipeSize));
    // A refused resize returns -1, and the pipe keeps the size read before.
    pipe_size = enlarged >= 0 ? enlarged : pipe_size;
  }
  // If F_GETPIPE_SZ failed, pipe_size is still -1 here and must not reach the cast to size_t.
  return {output_block_for_pipe(
              pipe_size > 0 ? static_cast<std::size_t>(pipe_size) : kUsualPipeSize, processors),
          writing};
#else
  return {output_block_for_pipe(kUsualPipeSize, processors), writing};
#endif
#else
  return {};
#endif
}

}  // namespace dice
