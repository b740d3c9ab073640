// End-to-end tests that need more of the system than pipes and files: /dev/full, a
// pseudo-terminal, and the right to enlarge a pipe. They carry the ctest label "system", so that a
// build farm that lacks these can leave them out (ctest -LE system).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "testing/child_process.h"
#include "testing/reference_table.h"
#include "testing/same_text.h"

namespace {

const std::string kDice = DICE_PROGRAM;
const std::string kExitPrompt = "Press return to exit\n";

TEST(CommandLine, ReportsAFullDisk) {
  ChildOptions options;
  options.output = OutputTo::kDevFull;
  for (const char* count : {"10", "1000000"}) {  // failing at the last flush, or mid-table
    const ChildRun run = run_child(kDice, {"1", count}, "", options);
    EXPECT_EQ(run.end.exit_status, 1) << count;
    EXPECT_EQ(run.error, "dice: write error: No space left on device\n");
  }
}

// The first prompt cannot be written: the run ends at once instead of waiting for answers.
TEST(Interactive, StopsAtAPromptThatCannotBeWritten) {
  ChildOptions options;
  options.output = OutputTo::kDevFull;
  ChildProcess child(kDice, {}, options);  // standard input stays open
  EXPECT_EQ(child.wait().exit_status, 1);
  EXPECT_EQ(child.error_output(), "dice: write error: No space left on device\n");
}

// A table of more than one block to a pipe that cannot grow (enlarging it is refused), or a table
// of less than one block to a pipe that is not enlarged for it: the blocks suit the pipe as it is,
// and the bytes are the same.
TEST(CommandLine, WritesToAPipeThatDoesNotGrow) {
  const struct {
    const char* name;
    std::string count;
    int pipe_size;
    bool refuse_growth;
  } cases[] = {
      {"a small table, a small pipe", "10", 4096, false},
      {"a small table, the usual pipe", "3000", 65536, false},
      // Larger than the pipe, smaller than one block: one write, which the reader takes in parts.
      {"a table between the pipe's size and one block", "20000", 65536, false},
      {"a large table, growth refused", "100000", 65536, true},
      {"a large table, a small pipe, growth refused", "100000", 4096, true},
  };
  for (const auto& c : cases) {
    ChildOptions options;
    options.output_pipe_size = c.pipe_size;
    if (c.refuse_growth) {
      // The preloaded library comes before the sanitizers' runtime in a sanitizer build.
      options.environment = {std::string("LD_PRELOAD=") + DICE_REFUSE_PIPE_GROWTH,
                             "ASAN_OPTIONS=verify_asan_link_order=0"};
    }
    ChildProcess child(kDice, {"5", c.count}, options);
    EXPECT_TRUE(same_text(child.read_all_output(), reference_table(5, std::stoi(c.count))))
        << c.name;
    EXPECT_EQ(child.wait().exit_status, 0) << c.name;
    EXPECT_EQ(child.error_output(), "") << c.name;
    EXPECT_EQ(child.output_pipe_size(), c.pipe_size) << c.name;
  }
}

// Whether this process may enlarge a pipe to `size` bytes: a lowered pipe-max-size, or a user
// over the pipe memory limit, refuses it.
bool can_enlarge_a_pipe(int size) {
#if defined(F_SETPIPE_SZ)
  int ends[2];
  if (pipe(ends) != 0) {
    return false;
  }
  const bool enlarged = fcntl(ends[1], F_SETPIPE_SZ, size) >= size;
  close(ends[0]);
  close(ends[1]);
  return enlarged;
#else
  (void)size;
  return false;
#endif
}

// The table goes out in large blocks; a pipe of the usual 64 KiB would make each write wait for
// the reader, so the program enlarges a pipe on its output, whatever its standard input is.
TEST(CommandLine, EnlargesAPipeOnItsOutput) {
  if (!can_enlarge_a_pipe(1 << 20)) {
    GTEST_SKIP() << "this system does not let this user enlarge a pipe to 1 MiB";
  }
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const int null_input = open("/dev/null", O_RDONLY);
  ASSERT_GE(null_input, 0);
  const struct {
    const char* name;
    int input_fd;  // -1: a pipe
  } inputs[] = {{"a pipe", -1}, {"a regular file", fileno(file)}, {"/dev/null", null_input}};
  const std::string expected = reference_table(1, 100000);
  for (const auto& input : inputs) {
    ChildOptions options;
    options.input_fd = input.input_fd;
    ChildProcess child(kDice, {"1", "100000"}, options);
    EXPECT_TRUE(same_text(child.read_all_output(), expected)) << input.name;
    EXPECT_EQ(child.wait().exit_status, 0);
    EXPECT_GE(child.output_pipe_size(), 1 << 20) << "standard input from " << input.name;
  }
  close(null_input);
  std::fclose(file);
}

// On a terminal, as a user sees it: each prompt is on the screen before its answer is typed, and
// the exit prompt before return is pressed. The terminal echoes input and shows line ends as CR LF.
TEST(Interactive, PromptsOnATerminal) {
  ChildOptions options;
  options.terminal = true;
  ChildProcess child(kDice, {}, options);
  EXPECT_EQ(child.read_output_until("Enter RNG Seed: "), "Enter RNG Seed: ");
  child.write_input("5489\n");
  EXPECT_EQ(child.read_output_until("Enter number of rolls: "), "5489\r\nEnter number of rolls: ");
  child.write_input("10\n");
  std::string table = reference_table(5489, 10) + kExitPrompt;
  for (std::size_t at = 0; (at = table.find('\n', at)) != std::string::npos; at += 2) {
    table.replace(at, 1, "\r\n");
  }
  EXPECT_EQ(child.read_output_until("exit\r\n"), "10\r\n" + table);
  EXPECT_TRUE(child.still_running_after(300));
  child.write_input("\n");
  EXPECT_EQ(child.wait().exit_status, 0);
}

// The end of the input typed on a terminal (Ctrl-D) is final: at the seed prompt, within the
// count, or at the closing wait, the run ends without waiting for more, although a terminal gives
// more to a program that reads on.
TEST(Interactive, EndsAtTheEndOfInputOnATerminal) {
  const std::string eof = "\x04";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> steps;  // output to wait for, then input
    std::string expected_end;                                // how the output ends
  } cases[] = {
      {"at the seed prompt", {{"Seed: ", eof}}, "Enter number of rolls: "},
      // "10" and Ctrl-D hand over the digits; the next Ctrl-D ends the input within the count.
      {"within the count", {{"Seed: ", "5\n"}, {"rolls: ", "10" + eof}, {"10", eof}}, kExitPrompt},
      {"at the closing wait",
       {{"Seed: ", "5\n"}, {"rolls: ", "10\n"}, {"exit\r\n", eof}},
       kExitPrompt},
  };
  for (const auto& c : cases) {
    ChildOptions options;
    options.terminal = true;
    ChildProcess child(kDice, {}, options);
    std::string output;
    for (const auto& [prompt, input] : c.steps) {
      output += child.read_output_until(prompt);
      child.write_input(input);
    }
    output += child.read_all_output();
    const ChildEnd end = child.wait();
    EXPECT_EQ(end.exit_status, 0) << c.name;
    EXPECT_EQ(end.signal, 0) << c.name;
    output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
    EXPECT_TRUE(output.size() >= c.expected_end.size() &&
                output.compare(output.size() - c.expected_end.size(), std::string::npos,
                               c.expected_end) == 0)
        << c.name << ": " << output;
  }
}

}  // namespace
