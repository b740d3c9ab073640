// The program's standard input: a stream buffer over the file descriptor, so that the program
// knows when a read fails, and where it stopped reading.

#ifndef DICE_STANDARD_INPUT_H_
#define DICE_STANDARD_INPUT_H_

#include <istream>
#include <streambuf>

// Marks `stream` as having failed to read, for the reason `error` (an errno value): the stream goes
// bad and keeps the reason, which read_error() returns. Readers of a stream that went bad report
// it (run_dice_roller()).
void mark_read_error(std::istream& stream, int error);

// The reason a read from `stream` failed, as mark_read_error() kept it; 0 if none was kept.
int read_error(std::istream& stream);

// Reads a file descriptor in blocks. A read that fails (other than by an interruption) ends the
// input and is marked on the stream given to report_errors_to() (mark_read_error()). The end of
// the input is not an error.
class FileInput : public std::streambuf {
 public:
  explicit FileInput(int fd) : fd_(fd) {}
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

  // The stream that reads from this buffer, to be told of a failed read.
  void report_errors_to(std::istream& stream) { stream_ = &stream; }

  // Where the descriptor can seek (a regular file), moves its offset back over what was read
  // ahead and not taken, so that it stands just past the last character taken and the next
  // program reads on from there. From a pipe or a terminal, what was read ahead is gone.
  void give_back_unread();

 protected:
  int_type underflow() override;

 private:
  int fd_;
  std::istream* stream_ = nullptr;
  bool failed_ = false;
  char buffer_[4096];
};

#endif  // DICE_STANDARD_INPUT_H_
