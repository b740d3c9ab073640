// A library to preload into a program (LD_PRELOAD) so that it cannot enlarge a pipe: fcntl's
// F_SETPIPE_SZ fails with EPERM, as it does for a user over the system's pipe memory limit, or
// where pipe-max-size is lower than the size asked for. Everything else goes to the C library's
// fcntl. Used by the end-to-end tests and the benchmarks.

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

using Fcntl = int (*)(int, int, ...);

int refuse_or_pass(Fcntl next, int fd, int command, void* argument) {
  if (command == F_SETPIPE_SZ) {
    errno = EPERM;
    return -1;
  }
  return next(fd, command, argument);
}

// Every fcntl command takes at most one argument, an int or a pointer; it is passed on as a
// pointer-sized value, which works for both on the systems this is built for.
void* argument_of(va_list arguments) {
  return va_arg(arguments, void*);
}

}  // namespace

extern "C" int fcntl(int fd, int command, ...) {
  static const auto next = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl"));
  va_list arguments;
  va_start(arguments, command);
  void* argument = argument_of(arguments);
  va_end(arguments);
  return refuse_or_pass(next, fd, command, argument);
}

extern "C" int fcntl64(int fd, int command, ...) {
  static const auto next = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl64"));
  va_list arguments;
  va_start(arguments, command);
  void* argument = argument_of(arguments);
  va_end(arguments);
  return refuse_or_pass(next, fd, command, argument);
}
