// A file descriptor read through a stream buffer (the program's standard input), so that the
// program knows when a read fails, and where it stopped reading.

#ifndef DICE_FILE_INPUT_H_
#define DICE_FILE_INPUT_H_

#include <istream>
#include <streambuf>

namespace dice {

// Reads a file descriptor in blocks. A read that fails (file_descriptor.h: an interruption, or an
// input set not to block that has nothing yet, is waited out) ends the input and is marked, with
// its reason, on the stream given to report_errors_to() (mark_stream_error()). The end of the input
// is not an error, and it is final: once a read has found it, no later read asks the descriptor
// again, so a terminal that gave an end of input (by Ctrl-D) is not waited on again.
//
// On Windows, a regular file is read as the C library's text mode reads it (each CR LF pair one
// line end), but through binary mode, translated here, so that it can tell the bytes from the
// characters and give back what it read ahead as on other systems. (A Ctrl-Z in a file is a
// character like any other, which no answer takes.) Pipes and the console are left in text mode.
class FileInput : public std::streambuf {
 public:
  explicit FileInput(int fd);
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
  static constexpr int kBufferSize = 4096;

#if defined(_WIN32)
  // Reads the next part of a regular file into the buffer as text (see above), and marks each
  // line end that stood for a CR LF pair. Returns the characters, or what read_descriptor() does.
  long read_text_file();

  bool text_file_ = false;            // a regular file, read through binary mode
  long long read_from_ = -1;          // the file's offset of the buffer's first character
  bool from_pair_[kBufferSize] = {};  // which characters of the buffer stood for CR LF
#endif
  int fd_;
  std::istream* stream_ = nullptr;
  bool ended_ = false;  // a read failed or found the end of the input
  char buffer_[kBufferSize];
};

}  // namespace dice

#endif  // DICE_FILE_INPUT_H_
