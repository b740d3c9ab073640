// A file descriptor written through a stream buffer (the program's standard output), which keeps
// the reason of a failed write.

#ifndef DICE_FILE_OUTPUT_H_
#define DICE_FILE_OUTPUT_H_

#include <ostream>
#include <streambuf>

namespace dice {

// Writes to a file descriptor without a buffer of its own: each write of the stream is passed on
// at once, a block of the table in one system call (more only where the system takes less).
// A write that fails (file_descriptor.h: an interruption, or an output set not to block that is
// full for now, is waited out) is marked, with its reason, on the stream given to
// report_errors_to() (mark_stream_error()), and every later write fails at once.
class FileOutput : public std::streambuf {
 public:
  explicit FileOutput(int fd) : fd_(fd) {}
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  // The stream that writes to this buffer, to be told of a failed write.
  void report_errors_to(std::ostream& stream) { stream_ = &stream; }

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int_type overflow(int_type c) override;

 private:
  int fd_;
  std::ostream* stream_ = nullptr;
  bool failed_ = false;
};

}  // namespace dice

#endif  // DICE_FILE_OUTPUT_H_
