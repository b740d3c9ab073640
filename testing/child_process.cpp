/*
 * Starts a program with its standard streams in the test's hands, exchanges text with it and
 * collects how it ended. The constructor forks and keeps one descriptor for the child's input, one
 * for its output and one for the file that takes its standard error. Reading goes through
 * read_some(), and reaping through reap(), which fills end_ and sets waited_ so that wait() and
 * the destructor do not wait again for a child already reaped. run_child() shows the usual order
 * of calls.
 */
#include "testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

constexpr int kReadDeadlineMs = 20000;
constexpr int kWaitDeadlineMs = 20000;  // below the tests' own time limit

// Reads errno for the message, so no other call may come between the failing one and this.
void check(bool ok, const char* what) {
  if (!ok) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
  }
}

// Replaces the child's process image; only returns (with status 127) if exec fails.
[[noreturn]] void exec_child(const std::string& program, const std::vector<std::string>& args,
                             const ChildOptions& options) {
  // An ignored signal stays ignored across fork and exec, and the constructor ignores SIGPIPE in
  // the test itself, so the default has to be restored explicitly.
  signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
  signal(SIGXFSZ, options.ignore_sigxfsz ? SIG_IGN : SIG_DFL);
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int blocked_signal : options.blocked_signals) {
    sigaddset(&blocked, blocked_signal);
  }
  // Replaces the whole mask, which exec keeps, so that signals blocked in the test runner do not
  // stay blocked in the program.
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
  for (const std::string& variable : options.environment) {
    // putenv() keeps the pointer instead of copying; the strings in `options` last until exec.
    putenv(const_cast<char*>(variable.c_str()));
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  // Unlike exit(), this does not flush stdio buffers copied from the test runner, whose text would
  // otherwise come out twice.
  _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ChildOptions& options)
    : terminal_(options.terminal) {
  // The test writes to pipes whose reader may be gone; it wants EPIPE, not to die.
  signal(SIGPIPE, SIG_IGN);

  FILE* error_file = std::tmpfile();
  check(error_file != nullptr, "tmpfile");
  // The duplicate keeps the file open after fclose(); tmpfile() leaves it no name to clean up.
  error_fd_ = dup(fileno(error_file));
  std::fclose(error_file);

  if (terminal_) {
    int master = -1;
    pid_ = forkpty(&master, nullptr, nullptr, nullptr);
    check(pid_ >= 0, "forkpty");
    if (pid_ == 0) {
      // forkpty() has put the terminal on descriptors 0, 1 and 2; standard error goes back to the
      // file so that it does not mix with the output.
      dup2(error_fd_, 2);
      exec_child(program, args, options);
    }
    input_fd_ = master;
    // One terminal serves both directions; with a descriptor each, close_input() and
    // close_output() can work independently.
    output_fd_ = dup(master);
    return;
  }

  int input[2];
  int output[2];
  check(pipe(input) == 0, "pipe");
  check(pipe(output) == 0, "pipe");
  if (options.nonblocking_output) {
    check(fcntl(output[1], F_SETFL, fcntl(output[1], F_GETFL) | O_NONBLOCK) == 0, "O_NONBLOCK");
  }
#if defined(F_SETPIPE_SZ)
  if (options.output_pipe_size > 0) {
    // The call returns the capacity really set, which the kernel may round up: with 4096-byte
    // pages, 5000 becomes 8192 and fails here.
    check(fcntl(output[1], F_SETPIPE_SZ, options.output_pipe_size) == options.output_pipe_size,
          "F_SETPIPE_SZ");
  }
#endif
  // Opened here, so that a failure fails the test instead of leaving the child's output on the
  // test runner's own.
  int full = -1;
  if (options.output == OutputTo::kDevFull) {
    full = open("/dev/full", O_WRONLY);
    check(full >= 0, "open /dev/full");
  }
  pid_ = fork();
  check(pid_ >= 0, "fork");
  if (pid_ == 0) {
    dup2(options.input_fd >= 0 ? options.input_fd : input[0], 0);
    // An output_fd of 0 or more wins over `output`, even one left at kPipe.
    switch (options.output_fd >= 0 ? OutputTo::kFile : options.output) {
      case OutputTo::kFile:
        dup2(options.output_fd, 1);
        break;
      case OutputTo::kPipe:
        dup2(output[1], 1);
        break;
      case OutputTo::kClosed:
        close(1);
        break;
      case OutputTo::kDevFull:
        dup2(full, 1);
        close(full);
        break;
    }
    // Set after the fork, so the test runner keeps its own limits. Status 126 tells a failure here
    // from a failed exec.
    if (options.file_size_limit > 0) {
      const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                         static_cast<rlim_t>(options.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        _exit(126);
      }
    }
    if (options.stack_limit > 0) {
      const rlimit limit{static_cast<rlim_t>(options.stack_limit),
                         static_cast<rlim_t>(options.stack_limit)};
      if (setrlimit(RLIMIT_STACK, &limit) != 0) {
        _exit(126);
      }
    }
    dup2(error_fd_, 2);
    // If the child kept input[1], it would itself hold its input open and never see the end of it.
    close(input[0]);
    close(input[1]);
    close(output[0]);
    close(output[1]);
    close(error_fd_);
    exec_child(program, args, options);
  }
  // While this side held output[1], reading would never reach the end of the output; while it held
  // input[0], writing to a child that has gone would not give EPIPE.
  close(input[0]);
  close(output[1]);
  if (full >= 0) {
    close(full);
  }
  input_fd_ = input[1];
  output_fd_ = output[0];
  if (options.input_fd >= 0) {
    close_input();
  }
}

ChildProcess::~ChildProcess() {
  close_input();
  close_output();
  // SIGKILL cannot be caught or ignored, so the blocking waitpid() gets its child and leaves no
  // zombie.
  if (!waited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (error_fd_ >= 0) {
    close(error_fd_);
  }
}

void ChildProcess::write_input(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(input_fd_, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0 && errno == EPIPE) {
      return;  // the child has stopped reading; what it did not take is not wanted
    }
    check(written >= 0, "write to child");
    done += static_cast<std::size_t>(written);
  }
}

void ChildProcess::close_input() {
  if (input_fd_ >= 0) {
    close(input_fd_);
    input_fd_ = -1;
  }
}

void ChildProcess::close_output() {
  if (output_fd_ >= 0) {
    close(output_fd_);
    output_fd_ = -1;
  }
}

int ChildProcess::output_pipe_size() const {
#if defined(F_GETPIPE_SZ)
  return fcntl(output_fd_, F_GETPIPE_SZ);
#else
  return -1;
#endif
}

// Reads what is there (waiting up to the deadline for something) and appends it. Returns false
// at the end of the output or when the deadline passes.
bool ChildProcess::read_some(std::string& output, std::size_t at_most) {
  if (output_fd_ < 0) {
    return false;
  }
  pollfd ready{output_fd_, POLLIN, 0};
  // The deadline starts anew with each call, so it bounds the silence between pieces, not the
  // whole read.
  if (poll(&ready, 1, kReadDeadlineMs) <= 0) {
    return false;
  }
  char buffer[65536];
  const ssize_t got = read(output_fd_, buffer, std::min(sizeof buffer, at_most));
  if (got <= 0) {  // end of output (EIO on a terminal whose other side has gone)
    return false;
  }
  output.append(buffer, static_cast<std::size_t>(got));
  return true;
}

std::string ChildProcess::read_output_until(const std::string& text) {
  std::string output;
  // Compares the end of all the output so far, since `text` may arrive split over several reads.
  // An empty `text` matches at once, with nothing read.
  while (!(output.size() >= text.size() &&
           output.compare(output.size() - text.size(), text.size(), text) == 0)) {
    if (!read_some(output, 65536)) {
      break;
    }
  }
  return output;
}

std::string ChildProcess::read_output(std::size_t count) {
  std::string output;
  // Asks only for what is missing, so later output stays unread: with 60 of 100 bytes here, the
  // next read takes at most 40.
  while (output.size() < count && read_some(output, count - output.size())) {
  }
  return output;
}

std::string ChildProcess::read_all_output() {
  std::string output;
  while (read_some(output, 65536)) {
  }
  return output;
}

void ChildProcess::send_signal(int signal) {
  check(kill(pid_, signal) == 0, "kill");
}

bool ChildProcess::reap(bool block) {
  int status = 0;
  rusage usage{};
  // With WNOHANG, wait4() returns 0 while the child runs. It also gives the processor time of this
  // child alone, not a sum over all children.
  if (wait4(pid_, &status, block ? 0 : WNOHANG, &usage) != pid_) {
    return false;
  }
  waited_ = true;
  end_.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  end_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  end_.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return true;
}

bool ChildProcess::still_running_after(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  // If the child has ended, this reaps it, and a later wait() returns the stored end.
  return !reap(false);
}

ChildEnd ChildProcess::wait() {
  if (waited_) {
    return end_;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitDeadlineMs);
  while (!reap(false)) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      reap(true);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return end_;
}

std::string ChildProcess::error_output() {
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  // pread() leaves the file offset alone. The child writes through the same offset, so moving it
  // would misplace later error text; reading from 0 also lets this be called again.
  while ((got = pread(error_fd_, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

ChildRun run_child(const std::string& program, const std::vector<std::string>& args,
                   const std::string& input, const ChildOptions& options) {
  ChildProcess child(program, args, options);
  child.write_input(input);
  // A child that reads to the end of its input would not finish while this stayed open.
  child.close_input();
  ChildRun run;
  run.output = child.read_all_output();
  run.end = child.wait();
  run.error = child.error_output();
  return run;
}
