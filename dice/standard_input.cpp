#include "dice/standard_input.h"

#include <cerrno>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// One read of at most `size` bytes: the count, 0 at the end, -1 on failure (errno says why).
long read_some(int fd, char* data, unsigned size) {
#if defined(_WIN32)
  return _read(fd, data, size);
#else
  return static_cast<long>(read(fd, data, size));
#endif
}

// The slot of a stream's iword() that keeps the reason a read failed.
int read_error_slot() {
  static const int slot = std::ios_base::xalloc();
  return slot;
}

}  // namespace

void mark_read_error(std::istream& stream, int error) {
  stream.iword(read_error_slot()) = error;
  stream.setstate(std::ios::badbit);
}

int read_error(std::istream& stream) {
  return static_cast<int>(stream.iword(read_error_slot()));
}

FileInput::int_type FileInput::underflow() {
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  if (failed_) {
    return traits_type::eof();
  }
  long got = 0;
  do {
    got = read_some(fd_, buffer_, sizeof buffer_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    failed_ = true;
    if (stream_ != nullptr) {
      mark_read_error(*stream_, errno);
    }
    return traits_type::eof();
  }
  if (got == 0) {
    return traits_type::eof();
  }
  setg(buffer_, buffer_, buffer_ + got);
  return traits_type::to_int_type(*gptr());
}

void FileInput::give_back_unread() {
  // In text mode on Windows the characters taken are not the bytes read, so nothing is given back
  // there.
#if !defined(_WIN32)
  const auto unread = static_cast<off_t>(egptr() - gptr());
  if (unread > 0 && lseek(fd_, -unread, SEEK_CUR) >= 0) {
    setg(buffer_, buffer_, buffer_);
  }
#endif
}
