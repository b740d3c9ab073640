// Runs the built program as a user would, and checks its whole output and exit status.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/reference_table.h"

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
    EXPECT_EQ(run.output, c.expected) << ::testing::PrintToString(c.args);
    EXPECT_EQ(run.end.exit_status, 0);
    EXPECT_EQ(run.error, "");
  }
}

TEST(CommandLine, ReportsAFullDisk) {
  ChildOptions options;
  options.output = OutputTo::kDevFull;
  for (const char* count : {"10", "1000000"}) {  // failing at the last flush, or mid-table
    const ChildRun run = run_child(kDice, {"1", count}, "", options);
    EXPECT_EQ(run.end.exit_status, 1) << count;
    EXPECT_EQ(run.error, "dice: write error: No space left on device\n");
  }
}

TEST(CommandLine, ReportsAClosedOutput) {
  ChildOptions options;
  options.output = OutputTo::kClosed;
  const ChildRun run = run_child(kDice, {"1", "10"}, "", options);
  EXPECT_EQ(run.end.exit_status, 1);
  EXPECT_EQ(run.error, "dice: write error: Bad file descriptor\n");
}

// The largest count, read by a reader that stops early: the table must start right, and the
// program must end as a filter does when its reader goes away.
TEST(CommandLine, EndsQuietlyWhenItsReaderGoesAway) {
  const std::string expected_start =
      "RNG Seed = 1\nNumber of rolls = 2147483640\n" +
      reference_table(1, 30).substr(reference_table(1, 30).find("   0:"));
  ChildProcess child(kDice, {"1", "2147483647"});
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

}  // namespace
