#include "dice/standard_input.h"

#include <cerrno>

#include "dice/stream_error.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace dice {
namespace {

// One read of at most `size` bytes: the count, 0 at the end, -1 on failure (errno says why).
long read_some(int fd, char* data, unsigned size) {
#if defined(_WIN32)
  return _read(fd, data, size);
#else
  return static_cast<long>(read(fd, data, size));
#endif
}

}  // namespace

FileInput::int_type FileInput::underflow() {
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  if (ended_) {
    return traits_type::eof();
  }
  long got = 0;
  do {
    got = read_some(fd_, buffer_, sizeof buffer_);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    ended_ = true;
    if (got < 0 && stream_ != nullptr) {
      mark_stream_error(*stream_, errno);
    }
    return traits_type::eof();
  }
  setg(buffer_, buffer_, buffer_ + got);
  return traits_type::to_int_type(*gptr());
}

int FileInput::sync() {
  // In text mode on Windows the characters taken are not the bytes read, so nothing is given back
  // there.
#if !defined(_WIN32)
  const auto unread = static_cast<off_t>(egptr() - gptr());
  if (unread > 0 && lseek(fd_, -unread, SEEK_CUR) >= 0) {
    setg(buffer_, buffer_, buffer_);
  }
#endif
  return 0;
}

}  // namespace dice
