// Runs a program as a child process for end-to-end tests, with its standard input and output on
// pipes (or a pseudo-terminal) that the test drives, and its standard error collected in a file.
// Every wait is bounded, so a program that hangs fails the test instead of stalling it.

#ifndef TESTING_CHILD_PROCESS_H_
#define TESTING_CHILD_PROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

// Where the child's standard output goes (kFile: the one that ChildOptions::output_fd gives).
enum class OutputTo { kPipe, kClosed, kDevFull, kFile };

struct ChildOptions {
  OutputTo output = OutputTo::kPipe;
  // Start the child with SIGPIPE ignored instead of at its default action.
  bool ignore_sigpipe = false;
  // Likewise SIGXFSZ, which a write past the file size limit raises.
  bool ignore_sigxfsz = false;
  // Signals blocked in the child when it starts, as a parent may leave them (at their default
  // action, unless ignored above).
  std::vector<int> blocked_signals;
  // Give the child a pseudo-terminal as standard input and output.
  bool terminal = false;
  // If 0 or more, the child's standard input is this file descriptor (an open file, say) instead
  // of a pipe that the test writes to. The child shares its file offset.
  int input_fd = -1;
  // If 0 or more, the child's standard output is this file descriptor (an open file, say) instead
  // of `output`; the test has no output to read then.
  int output_fd = -1;
  // If above 0, the child's stack is limited to this many bytes.
  long stack_limit = 0;
  // If above 0, the child may not write files past this many bytes (ulimit -f).
  long file_size_limit = 0;
  // If above 0, the pipe that the child writes to is set to this size first.
  int output_pipe_size = 0;
  // Set the pipe that the child writes to not to block, as some programs leave it.
  bool nonblocking_output = false;
  // Variables set in the child's environment, each "NAME=value".
  std::vector<std::string> environment;
};

// How a child ended.
struct ChildEnd {
  int exit_status = -1;    // the status it exited with, or -1 if a signal ended it
  int signal = 0;          // the signal that ended it, or 0
  double cpu_seconds = 0;  // the processor time it used, in user and system mode
};

class ChildProcess {
 public:
  // Starts `program` with `args` (the program's name is passed first).
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const ChildOptions& options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes `text` to the child's standard input.
  void write_input(const std::string& text);
  // Closes the child's standard input (the child then sees the end of its input).
  void close_input();

  // Reads output until it ends with `text`, the output ends, or a few seconds pass. Returns all
  // output read so far.
  std::string read_output_until(const std::string& text);
  // Reads output until `count` bytes have come or the output ends.
  std::string read_output(std::size_t count);
  // Reads all output until the child closes it.
  std::string read_all_output();
  // Closes the reading end of the output, as a reader that goes away does.
  void close_output();
  // The capacity of the pipe that the child writes to, in bytes (-1 where it cannot be told).
  int output_pipe_size() const;

  // The child's process id.
  pid_t pid() const { return pid_; }
  // Sends `signal` to the child.
  void send_signal(int signal);

  // True if the child has not ended after `milliseconds` of waiting.
  bool still_running_after(int milliseconds);
  // Waits for the child to end (killing it after a generous deadline).
  ChildEnd wait();
  // What the child wrote to standard error; call after wait().
  std::string error_output();

 private:
  bool read_some(std::string& output, std::size_t at_most);
  // Reaps the child if it has ended (or waits until it has, if `block`): true if it was reaped.
  bool reap(bool block);

  pid_t pid_ = -1;
  int input_fd_ = -1;
  int output_fd_ = -1;
  int error_fd_ = -1;
  bool terminal_ = false;
  bool waited_ = false;
  ChildEnd end_;
};

// Runs `program` with `args` and `input` on standard input (then closed), and returns its
// whole output, standard error and end.
struct ChildRun {
  std::string output;
  std::string error;
  ChildEnd end;
};
ChildRun run_child(const std::string& program, const std::vector<std::string>& args,
                   const std::string& input = "", const ChildOptions& options = {});

#endif  // TESTING_CHILD_PROCESS_H_
