#include "streams/file_input.h"

#include <cerrno>

#include "streams/file_descriptor.h"
#include "streams/stream_error.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace dice {

#if defined(_WIN32)
FileInput::FileInput(int fd) : fd_(fd) {
  struct _stati64 status {};
  if (_fstati64(fd, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG) {
    text_file_ = _setmode(fd, _O_BINARY) != -1;
  }
}

long FileInput::read_text_file() {
  read_from_ = _lseeki64(fd_, 0, SEEK_CUR);
  // A pair that two reads split comes as a CR and a LF: the number reader skips both as it skips
  // the pair, and the closing wait always reads afresh from the line end after the count (sync()
  // gives back what the answers' reads read ahead), so it never meets such a split.
  const long length = read_descriptor(fd_, buffer_, sizeof buffer_);
  long kept = 0;
  for (long i = 0; i < length; ++i) {
    const bool pair = buffer_[i] == '\r' && i + 1 < length && buffer_[i + 1] == '\n';
    i += pair ? 1 : 0;
    from_pair_[kept] = pair;
    buffer_[kept++] = buffer_[i];
  }
  return length < 0 ? length : kept;
}
#else
FileInput::FileInput(int fd) : fd_(fd) {}
#endif

FileInput::int_type FileInput::underflow() {
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  if (ended_) {
    return traits_type::eof();
  }
#if defined(_WIN32)
  const long got = text_file_ ? read_text_file() : read_descriptor(fd_, buffer_, sizeof buffer_);
#else
  const long got = read_descriptor(fd_, buffer_, sizeof buffer_);
#endif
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
#if defined(_WIN32)
  // The offset of the next character: the buffer's start, and the bytes of the characters taken,
  // two for each that stood for a pair.
  if (text_file_ && read_from_ >= 0) {
    long long next = read_from_;
    for (const char* c = eback(); c < gptr(); ++c) {
      next += from_pair_[c - eback()] ? 2 : 1;
    }
    if (_lseeki64(fd_, next, SEEK_SET) >= 0) {
      read_from_ = next;
      setg(buffer_, buffer_, buffer_);
    }
  }
#else
  const auto unread = static_cast<off_t>(egptr() - gptr());
  if (unread > 0 && lseek(fd_, -unread, SEEK_CUR) >= 0) {
    setg(buffer_, buffer_, buffer_);
  }
#endif
  return 0;
}

}  // namespace dice
