#include "dice/standard_output.h"

#include <cstdio>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/stat.h>
#endif

// The table goes out in blocks of 256 KiB. Unbuffered, the C library passes each block on in one
// system call instead of copying part of it into its own small buffer first. A pipe on standard
// output is enlarged, where the system allows, to hold several blocks, so that the program can
// roll the next block while the reader takes the last; with a pipe of the usual 64 KiB, each write
// would wait for the reader. Either step may fail, and nothing but speed depends on it.
void prepare_standard_output() {
  static_cast<void>(std::setvbuf(stdout, nullptr, _IONBF, 0));
#if defined(__linux__) && defined(F_SETPIPE_SZ)
  constexpr int kPipeSize = 1 << 20;
  struct stat status {};
  if (fstat(1, &status) == 0 && S_ISFIFO(status.st_mode) && fcntl(1, F_GETPIPE_SZ) < kPipeSize) {
    fcntl(1, F_SETPIPE_SZ, kPipeSize);
  }
#endif
}
