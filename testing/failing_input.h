// An input stream buffer that hands out a given text and then fails as a failing read of standard
// input does (streams/file_input.h): it marks the stream it reports to with
// mark_stream_error(). A disk that gives out, or standard input that is a directory.

#ifndef TESTING_FAILING_INPUT_H_
#define TESTING_FAILING_INPUT_H_

#include <istream>
#include <sstream>
#include <string>

#include "streams/stream_error.h"

class FailingInput : public std::stringbuf {
 public:
  FailingInput(const std::string& text, int error)
      : std::stringbuf(text, std::ios::in), error_(error) {}

  void report_errors_to(std::istream& stream) { stream_ = &stream; }

 protected:
  int_type underflow() override {
    const int_type c = std::stringbuf::underflow();
    if (traits_type::eq_int_type(c, traits_type::eof()) && stream_ != nullptr) {
      dice::mark_stream_error(*stream_, error_);
    }
    return c;
  }

 private:
  int error_;
  std::istream* stream_ = nullptr;
};

#endif  // TESTING_FAILING_INPUT_H_
