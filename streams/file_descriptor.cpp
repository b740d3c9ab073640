#include "streams/file_descriptor.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#if defined(_WIN32)
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace dice {
namespace {

#if defined(_WIN32)
// The C library's calls take an unsigned count and return an int.
constexpr std::size_t kLargestCall = INT_MAX;
#else
constexpr std::size_t kLargestCall = SSIZE_MAX;
#endif

// Whether a call on `fd` that failed (errno says why) is to be made again: after an interruption
// at once, and where the descriptor was not ready, once poll() says that it is ready for
// `writing` (or reading), or that it never will be (the next call then reports why).
bool ready_again([[maybe_unused]] int fd, [[maybe_unused]] bool writing) {
  if (errno == EINTR) {
    return true;
  }
#if !defined(_WIN32)
  // EWOULDBLOCK is EAGAIN on most systems, but need not be.
  if (errno == EAGAIN || errno == EWOULDBLOCK) {  // NOLINT(misc-redundant-expression): see above
    pollfd descriptor{fd, static_cast<short>(writing ? POLLOUT : POLLIN), 0};
    while (poll(&descriptor, 1, -1) < 0) {
      if (errno != EINTR) {
        return false;
      }
    }
    return true;
  }
#endif
  return false;
}

}  // namespace

long read_descriptor(int fd, char* data, std::size_t size) {
  size = std::min(size, kLargestCall);
  for (;;) {
#if defined(_WIN32)
    const long got = _read(fd, data, static_cast<unsigned>(size));
#else
    const auto got = static_cast<long>(read(fd, data, size));
#endif
    if (got >= 0 || !ready_again(fd, false)) {
      return got;
    }
  }
}

long write_descriptor(int fd, const char* data, std::size_t size) {
  size = std::min(size, kLargestCall);
  for (;;) {
#if defined(_WIN32)
    const long wrote = _write(fd, data, static_cast<unsigned>(size));
#else
    const auto wrote = static_cast<long>(write(fd, data, size));
#endif
    if (wrote >= 0 || !ready_again(fd, true)) {
      return wrote;
    }
  }
}

}  // namespace dice
