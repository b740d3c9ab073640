// Runs the built program as a user would, and checks its whole output and exit status. The tests
// that need a terminal, /dev/full or a pipe that may be enlarged are in end_to_end_system_test.cpp.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "table/roll_counts.h"
#include "testing/child_process.h"
#include "testing/reference_table.h"
#include "testing/same_text.h"

namespace {

const std::string kDice = DICE_PROGRAM;

TEST(CommandLine, PrintsTheTableAndExitsZero) {
  struct {
    std::vector<std::string> args;
    std::string expected;
  } const cases[] = {
      {{"5", "25"}, reference_table(5, 30)},
      {{"1", "25"}, reference_table(1, 30)},
      {{"12abc", "7xyz"}, reference_table(12, 10)},
      {{"-1", "10"}, reference_table(4294967295u, 10)},
      {{"7", "123456"}, reference_table(7, 123460)},
      {{"5", "0"}, ""},
      {{"5", "-3"}, ""},
      {{"5", "abc"}, ""},
  };
  for (const auto& c : cases) {
    const ChildRun run = run_child(kDice, c.args);
    EXPECT_TRUE(same_text(run.output, c.expected)) << ::testing::PrintToString(c.args);
    EXPECT_EQ(run.end.exit_status, 0);
    EXPECT_EQ(run.error, "");
  }
}

// The counts of a table's rolls, made without its text, are those of the table the program
// prints, pair by pair.
TEST(CommandLine, PrintsTheTableWhoseRollsTheCountsCount) {
  for (const auto& table : {std::pair<std::uint32_t, std::int32_t>{3, 777771},
                            std::pair<std::uint32_t, std::int32_t>{4294967295u, 1}}) {
    const ChildRun run =
        run_child(kDice, {std::to_string(table.first), std::to_string(table.second)});
    std::uint32_t printed[dice::kPairKinds] = {};
    for (std::size_t dash = run.output.find('-'); dash != std::string::npos;
         dash = run.output.find('-', dash + 1)) {
      ++printed[(run.output[dash - 1] - '1') * 6 + (run.output[dash + 1] - '1')];
    }
    static dice::RollCounts counts;
    counts = dice::RollCounts(table.first, table.second);
    counts.count(counts.roll_count());
    for (int pair = 0; pair < dice::kPairKinds; ++pair) {
      EXPECT_EQ(counts.pairs()[pair], printed[pair]) << table.first << ", pair " << pair;
    }
  }
}

// The program's buffers are not on the stack: it runs under a stack limit far below their size,
// as in a thread with a small stack.
TEST(CommandLine, RunsWithASmallStack) {
  ChildOptions options;
  options.stack_limit = 128 * 1024;
  const ChildRun run = run_child(kDice, {"1", "100"}, "", options);
  EXPECT_EQ(run.output, reference_table(1, 100));
  EXPECT_EQ(run.end.exit_status, 0);
}

// A temporary file holding `text`, opened for writing as a shell opens `>` (at its start) or
// `>>` (appending), for a child's standard output; what the child wrote is read back with
// file_text().
struct OutputFile {
  OutputFile(const std::string& text, bool append) {
    char name[] = "/tmp/dice_output_XXXXXX";
    fd = mkstemp(name);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      ADD_FAILURE() << "cannot make the file";
      return;
    }
    unlink(name);
    if (append) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_APPEND);
    } else {
      lseek(fd, 0, SEEK_SET);
    }
  }
  ~OutputFile() { close(fd); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The first `most` bytes of the file, or all of it.
  std::string file_text(std::size_t most = std::string::npos) const {
    std::string text;
    char buffer[65536];
    for (off_t at = 0; text.size() < most;) {
      const ssize_t got = pread(fd, buffer, sizeof buffer, at);
      if (got <= 0) {
        return text;
      }
      text.append(buffer, std::min(static_cast<std::size_t>(got), most - text.size()));
      at += got;
    }
    return text;
  }

  int fd = -1;
};

// A table to a regular file, small (one write) or of many blocks (written while the next is
// rolled, where there is a second processor); appended after what the file holds where the file
// was opened for appending, and over it from the start otherwise.
TEST(CommandLine, WritesToAFile) {
  const struct {
    const char* name;
    std::string held;  // what the file holds before
    bool append;
    int count;
  } cases[] = {
      {"a small table", "", false, 10},
      {"a table of many blocks", "", false, 1000000},
      {"a table of many blocks over a longer file", std::string(7000000, 'x'), false, 1000000},
      {"a small table appended", "earlier\n", true, 10},
      {"a table of many blocks appended", "earlier\n", true, 1000000},
  };
  for (const auto& c : cases) {
    OutputFile file(c.held, c.append);
    ChildOptions options;
    options.output_fd = file.fd;
    const ChildRun run = run_child(kDice, {"3", std::to_string(c.count)}, "", options);
    EXPECT_EQ(run.end.exit_status, 0) << c.name;
    EXPECT_EQ(run.error, "") << c.name;
    std::string expected = reference_table(3, c.count);
    if (c.append) {
      expected = c.held + expected;
    } else if (c.held.size() > expected.size()) {
      expected += c.held.substr(expected.size());  // a file opened with 1<> is not truncated
    }
    EXPECT_TRUE(same_text(file.file_text(), expected)) << c.name;
  }
}

// A file that may not grow past a limit (ulimit -f): with SIGXFSZ ignored, the write that would
// cross it fails part-way with EFBIG, reported once; at its default, the signal ends the run.
// Either way the file holds exactly the bytes up to the limit: the first block, a later one, or
// after what an appended file held.
TEST(CommandLine, StopsAtTheFileSizeLimit) {
  const std::string table = reference_table(2, 1000000);
  const struct {
    const char* name;
    std::string held;
    long limit;
    bool ignore_sigxfsz;
  } cases[] = {
      {"in the first block", "", 100000, true},
      {"blocks in", "", 3000001, true},
      {"blocks in, appended", std::string(1000, 'x'), 2500000, true},
      {"in the first block, at the signal's default", "", 100000, false},
      {"blocks in, at the signal's default", "", 3000001, false},
  };
  for (const auto& c : cases) {
    OutputFile file(c.held, !c.held.empty());
    ChildOptions options;
    options.output_fd = file.fd;
    options.file_size_limit = c.limit;
    options.ignore_sigxfsz = c.ignore_sigxfsz;
    const ChildRun run = run_child(kDice, {"2", "1000000"}, "", options);
    if (c.ignore_sigxfsz) {
      EXPECT_EQ(run.end.exit_status, 1) << c.name;
      EXPECT_EQ(run.error, "dice: write error: File too large\n") << c.name;
    } else {
      EXPECT_EQ(run.end.signal, SIGXFSZ) << c.name;
      EXPECT_EQ(run.error, "") << c.name;
    }
    const std::string expected =
        c.held + table.substr(0, static_cast<std::size_t>(c.limit) - c.held.size());
    EXPECT_TRUE(same_text(file.file_text(), expected)) << c.name;
  }
}

// The threads of process `pid`, as /proc lists them (0 where it cannot be read).
int thread_count(pid_t pid) {
  DIR* tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (tasks == nullptr) {
    return 0;
  }
  int count = 0;
  while (const dirent* entry = readdir(tasks)) {
    count += entry->d_name[0] != '.' ? 1 : 0;
  }
  closedir(tasks);
  return count;
}

// SIGINT (Ctrl-C) and SIGTERM end a run in the table at their default action, as they end any
// program, whether a second thread writes the table (to a file where there are two processors;
// a pipe is written in turn) or not.
TEST(CommandLine, EndsOnAnInterruptOrTermination) {
  cpu_set_t set;
  const int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  const std::string expected_start = reference_header(8, 2147483640) + reference_rows(8, 0, 1000);
  for (const bool to_file : {true, false}) {
    for (const int sent : {SIGINT, SIGTERM}) {
      const std::string name = std::string(to_file ? "a file, " : "a pipe, ") + strsignal(sent);
      OutputFile file("", false);
      ChildOptions options;
      if (to_file) {
        options.output_fd = file.fd;
        // Should the signal come late, the run ends here rather than fill the disk.
        options.file_size_limit = 400000000;
        options.ignore_sigxfsz = true;
      }
      ChildProcess child(kDice, {"8", "2147483647"}, options);
      if (to_file) {
        for (int wait = 0; wait < 5000 && lseek(file.fd, 0, SEEK_END) < 1000000; ++wait) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      } else {
        EXPECT_EQ(child.read_output(expected_start.size()), expected_start) << name;
      }
      const int threads = to_file && processors >= 2 ? 2 : 1;
      EXPECT_EQ(thread_count(child.pid()), threads) << name;
      child.send_signal(sent);
      const ChildEnd end = child.wait();
      EXPECT_EQ(end.signal, sent) << name;
      EXPECT_EQ(child.error_output(), "") << name;
      if (to_file) {
        EXPECT_EQ(file.file_text(expected_start.size()), expected_start) << name;
      }
    }
  }
}

// A parent that blocked SIGXFSZ or SIGPIPE (their action at its default): the write that crosses a
// file's size limit, or the first after the reader went away, fails instead, and the run ends with
// the reason and status 1 after exactly the bytes written, whether the table is written in turn
// (one processor, or a pipe) or on a writer thread (to a file with two processors or more), on
// one, two, three and as many processors as this machine has.
TEST(CommandLine, KeepsTheSignalsThatItsParentBlocked) {
  const std::string table = reference_table(6, 1000000);
  cpu_set_t set;
  const int available = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  for (const int processors : {1, 2, 3, available}) {
    for (const bool to_file : {true, false}) {
      const std::string name = std::to_string(processors) + " processors, " +
                               (to_file ? "a file over its size limit" : "a pipe closed early");
      ChildOptions options;
      options.environment = {std::string("LD_PRELOAD=") + DICE_FAKE_PROCESSORS,
                             "ASAN_OPTIONS=verify_asan_link_order=0",
                             "FAKE_PROCESSORS=" + std::to_string(processors)};
      options.blocked_signals = {to_file ? SIGXFSZ : SIGPIPE};
      OutputFile file("", false);
      constexpr long kLimit = 3000001;  // blocks in
      if (to_file) {
        options.output_fd = file.fd;
        options.file_size_limit = kLimit;
      }
      ChildProcess child(kDice, {"6", "1000000"}, options);
      if (!to_file) {
        EXPECT_EQ(child.read_output(100000), table.substr(0, 100000)) << name;
        // The plan this test is about: a pipe is written in turn, however many processors.
        EXPECT_EQ(thread_count(child.pid()), 1) << name;
        child.close_output();
      }
      const ChildEnd end = child.wait();
      EXPECT_EQ(end.signal, 0) << name;
      EXPECT_EQ(end.exit_status, 1) << name;
      EXPECT_EQ(child.error_output(), std::string("dice: write error: ") +
                                          (to_file ? "File too large" : "Broken pipe") + "\n")
          << name;
      if (to_file) {
        EXPECT_TRUE(same_text(file.file_text(), table.substr(0, kLimit))) << name;
      }
    }
  }
}

TEST(CommandLine, ReportsAClosedOutput) {
  ChildOptions options;
  options.output = OutputTo::kClosed;
  const ChildRun run = run_child(kDice, {"1", "10"}, "", options);
  EXPECT_EQ(run.end.exit_status, 1);
  EXPECT_EQ(run.error, "dice: write error: Bad file descriptor\n");
}

// A file system may report only when the output is closed that it could not write what it took
// (NFS, a quota). A run that wrote closes its output, and a failure there is a write error; a run
// that wrote nothing does not close it, and a run whose writes already failed reports that alone.
TEST(CommandLine, ReportsAFailureToCloseItsOutput) {
  const std::string prompts = "Enter RNG Seed: Enter number of rolls: ";
  const struct {
    std::vector<std::string> args;
    std::string input;
    OutputTo output;
    std::string expected_output;
    int status;
    std::string error;
    int close_errno = EIO;  // how closing standard output fails
  } cases[] = {
      {{"1", "10"},
       "",
       OutputTo::kPipe,
       reference_table(1, 10),
       1,
       "dice: write error: Input/output error\n"},
      {{}, "3\n0\n", OutputTo::kPipe, prompts, 1, "dice: write error: Input/output error\n"},
      {{"5", "0"}, "", OutputTo::kPipe, "", 0, ""},
      {{"1", "10"}, "", OutputTo::kClosed, "", 1, "dice: write error: Bad file descriptor\n"},
      // The close's own reason, not a generic one.
      {{"1", "10"},
       "",
       OutputTo::kPipe,
       reference_table(1, 10),
       1,
       "dice: write error: Disk quota exceeded\n",
       EDQUOT},
      // An interrupted close has released the descriptor: closing again would report EBADF.
      {{"1", "10"},
       "",
       OutputTo::kPipe,
       reference_table(1, 10),
       1,
       "dice: write error: Interrupted system call\n",
       EINTR},
  };
  for (const auto& c : cases) {
    ChildOptions options;
    options.output = c.output;
    options.environment = {std::string("LD_PRELOAD=") + DICE_FAIL_OUTPUT_CLOSE,
                           "ASAN_OPTIONS=verify_asan_link_order=0",
                           "FAIL_CLOSE_ERRNO=" + std::to_string(c.close_errno)};
    const ChildRun run = run_child(kDice, c.args, c.input, options);
    const std::string name = ::testing::PrintToString(c.args) + " " + c.input;
    EXPECT_EQ(run.output, c.expected_output) << name;
    EXPECT_EQ(run.end.exit_status, c.status) << name;
    EXPECT_EQ(run.error, c.error) << name;
  }
}

// The largest count and the largest seed, read by a reader that stops early: the widest header
// and the table must start right, and the program must end as a filter does when its reader goes
// away.
TEST(CommandLine, EndsQuietlyWhenItsReaderGoesAway) {
  const std::string expected_start =
      reference_header(4294967295u, 2147483640) + reference_rows(4294967295u, 0, 30);
  ChildProcess child(kDice, {"4294967295", "2147483647"});
  EXPECT_EQ(child.read_output(expected_start.size()), expected_start);
  child.close_output();
  const ChildEnd end = child.wait();
  EXPECT_EQ(end.signal, SIGPIPE);
  EXPECT_EQ(child.error_output(), "");
}

TEST(CommandLine, ReportsABrokenPipeWhenSigpipeIsIgnored) {
  ChildOptions options;
  options.ignore_sigpipe = true;
  ChildProcess child(kDice, {"1", "2147483641"}, options);
  const std::string expected_start = "RNG Seed = 1\nNumber of rolls = 2147483640\n   0:  ";
  EXPECT_EQ(child.read_output(expected_start.size()), expected_start);
  child.close_output();
  const ChildEnd end = child.wait();
  EXPECT_EQ(end.exit_status, 1);
  EXPECT_EQ(child.error_output(), "dice: write error: Broken pipe\n");
}

// A wait for the reader or for input that a program should sleep through, and far more processor
// time than it needs for the work around that wait, which one that spun would use.
constexpr int kIdleMs = 1000;
constexpr double kIdleCpuSeconds = 0.3;

// An output that another program left set not to block, read by a reader that pauses: the
// program sleeps until the pipe has room (using no processor time meanwhile), and the bytes are
// those of a blocking run.
TEST(CommandLine, WaitsForAnOutputSetNotToBlock) {
  ChildOptions options;
  options.nonblocking_output = true;
  ChildProcess child(kDice, {"1", "1000000"}, options);
  const std::string expected = reference_table(1, 1000000);
  std::string output = child.read_output(100000);
  std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs));
  output += child.read_all_output();
  EXPECT_TRUE(same_text(output, expected));
  const ChildEnd end = child.wait();
  EXPECT_EQ(end.exit_status, 0);
  EXPECT_EQ(child.error_output(), "");
  EXPECT_LT(end.cpu_seconds, kIdleCpuSeconds) << "it spun while it waited";
}

// A process stopped and continued (Ctrl-Z and fg, or a debugger) while it waits for room in the
// pipe returns from its write with part of the block written: the rest of the block follows, and
// nothing is written twice.
TEST(CommandLine, CarriesOnAfterBeingStoppedAndContinued) {
  ChildProcess child(kDice, {"3", "1000000"});
  std::string output;
  for (int i = 0; i < 20; ++i) {
    output += child.read_output(50000);
    child.send_signal(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    child.send_signal(SIGCONT);
  }
  output += child.read_all_output();
  EXPECT_TRUE(same_text(output, reference_table(3, 1000000)));
  EXPECT_EQ(child.wait().exit_status, 0);
}

const std::string kPrompts = "Enter RNG Seed: Enter number of rolls: ";
const std::string kExitPrompt = "Press return to exit\n";

// The reader goes away while the program waits for an answer; standard input stays open. Writing
// the next prompt (the count's, or the table and the exit prompt) fails, and the program must end
// then instead of waiting for more input.
TEST(Interactive, StopsWhenTheReaderOfItsPromptsHasGone) {
  for (const bool answer_seed_first : {false, true}) {
    ChildOptions options;
    options.ignore_sigpipe = true;
    ChildProcess child(kDice, {}, options);
    EXPECT_EQ(child.read_output_until("Enter RNG Seed: "), "Enter RNG Seed: ");
    if (answer_seed_first) {
      child.write_input("1\n");
      EXPECT_EQ(child.read_output_until("rolls: "), "Enter number of rolls: ");
    }
    child.close_output();
    child.write_input(answer_seed_first ? "25\n" : "1\n");
    EXPECT_EQ(child.wait().exit_status, 1) << answer_seed_first;
    EXPECT_EQ(child.error_output(), "dice: write error: Broken pipe\n");
  }
}

// Standard input from a file that holds the answers of several runs: each run leaves the file's
// offset just past the last character it took, so that the next program reads on from there.
TEST(Interactive, LeavesUnreadInputInTheFileForTheNextProgram) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string answers = "1 25\n\n5489\n10\n\n 3\n-4\nabc\n";
  ASSERT_EQ(std::fwrite(answers.data(), 1, answers.size(), file), answers.size());
  ASSERT_EQ(std::fflush(file), 0);
  const int fd = fileno(file);
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  const struct {
    std::vector<std::string> args;
    std::string output;
    std::string left;
  } runs[] = {
      {{}, kPrompts + reference_table(1, 30) + kExitPrompt, "5489\n10\n\n 3\n-4\nabc\n"},
      {{}, kPrompts + reference_table(5489, 10) + kExitPrompt, " 3\n-4\nabc\n"},
      {{}, kPrompts, "\nabc\n"},                         // a negative count: no closing wait
      {{"7", "10"}, reference_table(7, 10), "\nabc\n"},  // arguments: nothing is read
      {{}, kPrompts, "abc\n"},                           // letters stop both reads, and stay
  };
  for (const auto& run : runs) {
    ChildOptions options;
    options.input_fd = fd;
    const ChildRun result = run_child(kDice, run.args, "", options);
    EXPECT_EQ(result.output, run.output);
    EXPECT_EQ(result.end.exit_status, 0);
    const off_t offset = lseek(fd, 0, SEEK_CUR);
    EXPECT_EQ(answers.substr(static_cast<std::size_t>(offset)), run.left)
        << "after " << ::testing::PrintToString(run.args);
  }
  std::fclose(file);
}

// What a run read ahead from a file and did not take is given back as soon as the answers are
// read, so it is left for the next program however the run ends: killed by SIGPIPE, or failing a
// write, in a table larger than the pipe holds; or after answers that lie past the first
// read-ahead buffer.
TEST(Interactive, LeavesUnreadInputHoweverTheRunEnds) {
  const std::string large_table = "1\n1000000\n\nLEFT FOR NEXT\n";
  const std::string blanks(5000, ' ');
  const std::string long_rest = std::string(6000, 'x') + "\n" + std::string(3000, 'y') + "\n";
  const struct {
    const char* name;
    std::string file;
    std::size_t read_before_leaving;  // 0: read all the output
    bool ignore_sigpipe;
    ChildEnd end;
    std::string left;
  } cases[] = {
      {"killed by SIGPIPE", large_table, 100, false, {-1, SIGPIPE}, "\n\nLEFT FOR NEXT\n"},
      {"a failed write", large_table, 100, true, {1, 0}, "\n\nLEFT FOR NEXT\n"},
      {"answers past one buffer",
       blanks + "1\n" + blanks + "10\n\n" + long_rest,
       0,
       false,
       {0, 0},
       long_rest},
  };
  for (const auto& c : cases) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(c.file.data(), 1, c.file.size(), file), c.file.size());
    ASSERT_EQ(std::fflush(file), 0);
    const int fd = fileno(file);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    ChildOptions options;
    options.input_fd = fd;
    options.ignore_sigpipe = c.ignore_sigpipe;
    ChildProcess child(kDice, {}, options);
    if (c.read_before_leaving > 0) {
      EXPECT_EQ(child.read_output(c.read_before_leaving).size(), c.read_before_leaving) << c.name;
      child.close_output();
    } else {
      child.read_all_output();
    }
    const ChildEnd end = child.wait();
    EXPECT_EQ(end.exit_status, c.end.exit_status) << c.name;
    EXPECT_EQ(end.signal, c.end.signal) << c.name;
    const off_t offset = lseek(fd, 0, SEEK_CUR);
    EXPECT_EQ(c.file.substr(static_cast<std::size_t>(offset)), c.left) << c.name;
    std::fclose(file);
  }
}

// A standard input that another program left set not to block, with nothing to read yet: the
// program sleeps until the answers come (using no processor time meanwhile), then runs as usual.
TEST(Interactive, WaitsForAnInputSetNotToBlock) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK), 0);
  ChildOptions options;
  options.input_fd = ends[0];
  ChildProcess child(kDice, {}, options);
  close(ends[0]);
  std::string output = child.read_output_until(kPrompts.substr(0, 16));
  EXPECT_TRUE(child.still_running_after(kIdleMs));
  const std::string answers = "7\n12\n\n";
  ASSERT_EQ(write(ends[1], answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
  close(ends[1]);
  output += child.read_all_output();
  EXPECT_EQ(output, kPrompts + reference_table(7, 20) + kExitPrompt);
  const ChildEnd end = child.wait();
  EXPECT_EQ(end.exit_status, 0);
  EXPECT_EQ(child.error_output(), "");
  EXPECT_LT(end.cpu_seconds, kIdleCpuSeconds) << "it spun while it waited";
}

// Standard input that cannot be read (a directory): the prompts, then the reason, and failure.
TEST(Interactive, ReportsAnInputThatCannotBeRead) {
  const int directory = open("/", O_RDONLY);
  ASSERT_GE(directory, 0);
  ChildOptions options;
  options.input_fd = directory;
  const ChildRun run = run_child(kDice, {}, "", options);
  EXPECT_EQ(run.output, kPrompts);
  EXPECT_EQ(run.error, "dice: read error: Is a directory\n");
  EXPECT_EQ(run.end.exit_status, 1);
  close(directory);
}

TEST(Interactive, AnswersFromStandardInput) {
  struct {
    std::vector<std::string> args;
    std::string input;
    std::string expected;
  } const cases[] = {
      {{}, "1\n25\n\n", kPrompts + reference_table(1, 30) + kExitPrompt},
      {{}, "7 12\n\n", kPrompts + reference_table(7, 20) + kExitPrompt},
      {{}, "1\r\n25\r\n\r\n", kPrompts + reference_table(1, 30) + kExitPrompt},
      {{}, "\n\n  3\n\n\t10\n\n", kPrompts + reference_table(3, 10) + kExitPrompt},
      {{}, "4\n15xyz\n", kPrompts + reference_table(4, 20) + kExitPrompt},
      {{}, "-1\n+5", kPrompts + reference_table(4294967295u, 10) + kExitPrompt},
      {{"99"}, "2\n10\n\n", kPrompts + reference_table(2, 10) + kExitPrompt},
      {{}, "5\n", kPrompts},        // the input ends after the seed
      {{}, "", kPrompts},           // no input at all
      {{}, "abc\n5\n", kPrompts},   // letters stop both reads
      {{}, "12abc 7\n", kPrompts},  // the count read stops on the letters
      {{}, "3\n0\n\n", kPrompts},
      {{}, "3\n-4\n\n", kPrompts},
  };
  for (const auto& c : cases) {
    const ChildRun run = run_child(kDice, c.args, c.input);
    EXPECT_EQ(run.output, c.expected) << ::testing::PrintToString(c.input);
    EXPECT_EQ(run.end.exit_status, 0);
    EXPECT_EQ(run.error, "");
  }
}

// The table and the exit prompt reach the pipe before the program blocks, and the program then
// waits for the user's line. The count's own line end is the first of the two characters read.
TEST(Interactive, WaitsForReturnAfterTheTable) {
  ChildProcess child(kDice, {});
  child.write_input("1\n25\n");
  const std::string expected = kPrompts + reference_table(1, 30) + kExitPrompt;
  EXPECT_EQ(child.read_output_until(kExitPrompt), expected);
  EXPECT_TRUE(child.still_running_after(300));
  child.write_input("\n");
  EXPECT_EQ(child.wait().exit_status, 0);
  EXPECT_EQ(child.read_all_output(), "");
}

TEST(Interactive, ExtraCharactersAfterTheCountAnswerTheClosingWait) {
  ChildProcess child(kDice, {});
  child.write_input("1\n25 \n");  // standard input stays open
  EXPECT_EQ(child.read_all_output(), kPrompts + reference_table(1, 30) + kExitPrompt);
  EXPECT_EQ(child.wait().exit_status, 0);
}

}  // namespace
