// An output stream buffer that takes a given number of bytes and then fails every write and
// flush, as a disk that fills up does: it marks the stream it reports to with `error`
// (mark_stream_error()), and leaves another value in errno, as a later system call may.

#ifndef TESTING_FAILING_OUTPUT_H_
#define TESTING_FAILING_OUTPUT_H_

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>

#include "streams/stream_error.h"

class FailingOutput : public std::streambuf {
 public:
  FailingOutput(std::size_t capacity, int error) : capacity_(capacity), error_(error) {}

  void report_errors_to(std::ostream& stream) { stream_ = &stream; }

  // The bytes taken before the failure.
  const std::string& text() const { return text_; }
  // Write and flush calls that came after the first failure.
  int calls_after_failure() const { return calls_after_failure_; }

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    const std::size_t room = capacity_ - text_.size();
    const std::size_t taken = std::min(room, static_cast<std::size_t>(size));
    text_.append(data, taken);
    if (taken < static_cast<std::size_t>(size)) {
      fail();
    }
    return static_cast<std::streamsize>(taken);
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }
  int sync() override {
    if (failed_) {
      fail();
      return -1;
    }
    return 0;
  }

 private:
  void fail() {
    calls_after_failure_ += failed_ ? 1 : 0;
    failed_ = true;
    if (stream_ != nullptr) {
      dice::mark_stream_error(*stream_, error_);
    }
    errno = EINTR;
  }

  std::size_t capacity_;
  int error_;
  std::ostream* stream_ = nullptr;
  std::string text_;
  bool failed_ = false;
  int calls_after_failure_ = 0;
};

#endif  // TESTING_FAILING_OUTPUT_H_
