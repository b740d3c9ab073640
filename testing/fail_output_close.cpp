// A library to preload into a program (LD_PRELOAD) so that closing its standard output fails, as
// on a file system that reports at close what it could not write before (NFS, a quota): the
// descriptor is closed, and the call fails with the errno value given in FAIL_CLOSE_ERRNO (EIO
// without it), or EINTR, which Linux gives for a close interrupted by a signal after it released
// the descriptor. Every other close goes to the C library. Used by the end-to-end tests.

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static const auto next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
  const int closed = next(fd);
  if (fd != 1 || closed != 0) {
    return closed;
  }
  const char* error = std::getenv("FAIL_CLOSE_ERRNO");
  errno = error != nullptr ? std::atoi(error) : EIO;
  return -1;
}
