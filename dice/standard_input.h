// The program's standard input: a stream buffer over the file descriptor, so that the program
// knows when a read fails, and where it stopped reading.

#ifndef DICE_STANDARD_INPUT_H_
#define DICE_STANDARD_INPUT_H_

#include <istream>
#include <streambuf>

namespace dice {

// Reads a file descriptor in blocks. A read that fails (other than by an interruption) ends the
// input and is marked, with its reason, on the stream given to report_errors_to()
// (mark_stream_error()). The end of the input is not an error, and it is final: once a read has
// found it, no later read asks the descriptor again, so a terminal that gave an end of input (by
// Ctrl-D) is not waited on again.
class FileInput : public std::streambuf {
 public:
  explicit FileInput(int fd) : fd_(fd) {}
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

  // The stream that reads from this buffer, to be told of a failed read.
  void report_errors_to(std::istream& stream) { stream_ = &stream; }

 protected:
  int_type underflow() override;

  // Gives back what was read ahead and not taken: where the descriptor can seek (a regular file),
  // moves its offset back so that it stands just past the last character taken, and the next
  // program reads on from there, however this one ends. From a pipe or a terminal, what was read
  // ahead is gone. Called through the stream's pubsync(); always succeeds.
  int sync() override;

 private:
  int fd_;
  std::istream* stream_ = nullptr;
  bool ended_ = false;  // a read failed or found the end of the input
  char buffer_[4096];
};

}  // namespace dice

#endif  // DICE_STANDARD_INPUT_H_
