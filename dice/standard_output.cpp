#include "dice/standard_output.h"

#include <algorithm>
#include <cstdio>

#include "dice/roll_table.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

// The pipe size asked for: four large blocks.
constexpr std::size_t kEnlargedPipeSize = 4 * kOutputBlockSize;

// Where the system cannot tell a pipe's size, the usual one.
constexpr std::size_t kUsualPipeSize = 1 << 16;

}  // namespace

void unbuffer_standard_output() {
  // Unbuffered, the C library passes each block on in one system call instead of copying part of
  // it into its own small buffer first.
  static_cast<void>(std::setvbuf(stdout, nullptr, _IONBF, 0));
}

std::size_t output_block_for_pipe(std::size_t pipe_size) {
  if (pipe_size == 0) {
    return kOutputBlockSize;
  }
  return std::clamp(pipe_size / 3, kSmallestOutputBlock, kOutputBlockSize);
}

std::size_t prepare_standard_output([[maybe_unused]] std::uint64_t table_size) {
#if defined(__unix__) || defined(__APPLE__)
  struct stat status {};
  if (fstat(1, &status) != 0 || !S_ISFIFO(status.st_mode)) {
    return kOutputBlockSize;
  }
#if defined(F_GETPIPE_SZ) && defined(F_SETPIPE_SZ)
  int pipe_size = fcntl(1, F_GETPIPE_SZ);
  if (table_size > kOutputBlockSize && pipe_size >= 0 &&
      static_cast<std::size_t>(pipe_size) < kEnlargedPipeSize) {
    const int enlarged = fcntl(1, F_SETPIPE_SZ, static_cast<int>(kEnlargedPipeSize));
    pipe_size = enlarged >= 0 ? enlarged : pipe_size;
  }
  return output_block_for_pipe(pipe_size > 0 ? static_cast<std::size_t>(pipe_size)
                                             : kUsualPipeSize);
#else
  return output_block_for_pipe(kUsualPipeSize);
#endif
#else
  return kOutputBlockSize;
#endif
}
