#include "streams/standard_output.h"

#include <algorithm>
#include <cerrno>

#include "streams/stream_error.h"
#include "streams/table_output.h"
#include "streams/writer_thread.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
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

void close_standard_output(std::ostream& out) {
#if defined(_WIN32)
  const int closed = _close(1);
#else
  const int closed = close(1);
#endif
  if (closed != 0) {
    mark_stream_error(out, errno);
  }
}

std::size_t output_block_for_pipe(std::size_t pipe_size, unsigned processors) {
  if (pipe_size == 0 || processors <= 1) {
    return kOutputBlockSize;
  }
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
    return {};
  }
  const unsigned processors = available_processors();
  if (!S_ISFIFO(status.st_mode)) {
    return {kOutputBlockSize, output_writing(OutputKind::kFile, table_size, processors)};
  }
  const OutputWriting writing = output_writing(OutputKind::kPipe, table_size, processors);
#if defined(F_GETPIPE_SZ) && defined(F_SETPIPE_SZ)
  int pipe_size = fcntl(1, F_GETPIPE_SZ);
  if (table_size > kOutputBlockSize && pipe_size >= 0 &&
      static_cast<std::size_t>(pipe_size) < kEnlargedPipeSize) {
    const int enlarged = fcntl(1, F_SETPIPE_SZ, static_cast<int>(kEnlargedPipeSize));
    pipe_size = enlarged >= 0 ? enlarged : pipe_size;
  }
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
