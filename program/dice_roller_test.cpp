#include "program/dice_roller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "streams/stream_error.h"
#include "streams/table_output.h"
#include "streams/writer_thread.h"
#include "testing/failing_input.h"
#include "testing/failing_output.h"
#include "testing/reference_table.h"

#if DICE_WRITER_THREAD
#include <thread>
#endif

namespace dice {
namespace {

struct RollerRun {
  int status;
  std::string output;
  std::string error;
  std::string unread_input;
};

RollerRun run(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), "dice");
  std::vector<const char*> argv;
  for (const std::string& arg : args) {
    argv.push_back(arg.c_str());
  }
  argv.push_back(nullptr);
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  RollerRun result;
  result.status = run_dice_roller(static_cast<int>(args.size()), argv.data(), in, out, err);
  result.output = out.str();
  result.error = err.str();
  in.clear();
  result.unread_input.assign(std::istreambuf_iterator<char>(in), {});
  return result;
}

struct ArgumentCase {
  std::vector<std::string> args;
  std::string expected;
};

TEST(DiceRoller, ReadsSeedAndCountFromTheFirstTwoArguments) {
  const ArgumentCase cases[] = {
      {{"5", "25"}, reference_table(5, 30)},
      {{"abc", "20"}, reference_table(0, 20)},
      {{"12abc", "7xyz"}, reference_table(12, 10)},
      {{"-1", "10"}, reference_table(4294967295u, 10)},
      {{"4294967296", "10"}, reference_table(0, 10)},
      {{"99999999999999999999", "3"}, reference_table(1661992959u, 10)},
      {{"5", "+15"}, reference_table(5, 20)},
      {{"5", "4294967306"}, reference_table(5, 10)},  // 2^32 + 10 wraps to 10
      {{"", "10"}, reference_table(0, 10)},
      {{" \t9\n", "\n 10 "}, reference_table(9, 10)},
      {{"3", "1e3"}, reference_table(3, 10)},
      {{"1", "25", "extra", "7"}, reference_table(1, 30)},
      {{"\xc3\xa9", "11"}, reference_table(0, 20)},
  };
  for (const ArgumentCase& c : cases) {
    const RollerRun result = run(c.args, "8\n8\n");
    EXPECT_EQ(result.output, c.expected) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.unread_input, "8\n8\n") << "standard input is not read";
  }
}

// What the reading rule makes of `byte` followed by "7": the six white-space characters are
// skipped, a sign or a digit joins the number, and any other byte ends the read with no number.
std::optional<std::uint32_t> seed_read_after(unsigned byte) {
  switch (byte) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\v':
    case '\f':
    case '+':
      return 7;
    case '-':
      return 0u - 7u;
    default:
      break;
  }
  if (byte >= '0' && byte <= '9') {
    return (byte - '0') * 10 + 7;
  }
  return std::nullopt;
}

// Every byte value in front of the seed, as an argument and typed at the prompt. An argument
// cannot hold a NUL byte (the argument ends there and is empty), which reads as no number too.
TEST(DiceRoller, SkipsExactlyTheSixWhiteSpaceCharacters) {
  const std::string prompts = "Enter RNG Seed: Enter number of rolls: ";
  for (unsigned byte = 0; byte < 256; ++byte) {
    const std::string seed_text = std::string(1, static_cast<char>(byte)) + "7";
    const std::optional<std::uint32_t> seed = seed_read_after(byte);

    const RollerRun from_argument = run({seed_text, "10"});
    EXPECT_EQ(from_argument.output, reference_table(seed.value_or(0), 10)) << "argument " << byte;

    // No number: the count read stops on the same byte, and all the input stays unread.
    const std::string input = seed_text + "\n10\n\n";
    const RollerRun from_input = run({}, input);
    EXPECT_EQ(from_input.output,
              seed ? prompts + reference_table(*seed, 10) + "Press return to exit\n" : prompts)
        << "input " << byte;
    EXPECT_EQ(from_input.unread_input, seed ? "" : input) << "input " << byte;
  }
}

TEST(DiceRoller, PrintsNothingForACountThatIsNotPositive) {
  const std::vector<std::string> counts = {
      "0", "-3", "abc", "", "+", "-", "2147483648", "4294967295", "\xd9\xa3", "-0", " ",
  };
  for (const std::string& count : counts) {
    const RollerRun result = run({"5", count});
    EXPECT_EQ(result.output, "") << '"' << count << '"';
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, "");
  }
}

TEST(DiceRoller, ReportsAFailedWriteOnceAndFails) {
  for (const std::size_t room : {std::size_t{0}, std::size_t{30}, std::size_t{200000}}) {
    FailingOutput full(room, ENOSPC);
    std::ostream out(&full);
    full.report_errors_to(out);
    std::istringstream in;
    std::ostringstream err;
    const char* argv[] = {"dice", "5489", "100000", nullptr};
    EXPECT_EQ(run_dice_roller(3, argv, in, out, err), 1) << room;
    EXPECT_EQ(err.str(), "dice: write error: No space left on device\n");
    EXPECT_EQ(full.text(), reference_table(5489, 100000).substr(0, room));
  }
}

// A read that fails is not the end of the input: the run stops reading there, and after what it
// printed, reports the failure once and fails. Where a write fails too, before or after the read,
// the write error is reported instead.
TEST(DiceRoller, ReportsAFailedReadOnceAndFails) {
  const std::string prompts = "Enter RNG Seed: Enter number of rolls: ";
  const std::string exit_prompt = "Press return to exit\n";
  const struct {
    const char* input;  // what is read before the failure
    std::size_t output_room;
    std::string output;
    std::string error;
  } cases[] = {
      {"", 1000, prompts, "dice: read error: Is a directory\n"},
      {"5\n", 1000, prompts, "dice: read error: Is a directory\n"},
      {"5\n25\n", 100000, prompts + reference_table(5, 30) + exit_prompt,
       "dice: read error: Is a directory\n"},
      // A count cut off by the failure (it might have gone on: 250, 2500) is not used, and no
      // table follows; nor is a seed, whose count is then not read at all.
      {"5\n25", 100000, prompts, "dice: read error: Is a directory\n"},
      {"5 2", 100000, prompts, "dice: read error: Is a directory\n"},
      {"5", 100000, prompts, "dice: read error: Is a directory\n"},
      {"", 5, prompts.substr(0, 5), "dice: write error: No space left on device\n"},
      // Both fail, the read first: the write error is the one reported.
      {"", 16, prompts.substr(0, 16), "dice: write error: No space left on device\n"},
      {"5\n25\n", prompts.size() + 200,
       (prompts + reference_table(5, 30)).substr(0, prompts.size() + 200),
       "dice: write error: No space left on device\n"},
  };
  for (const auto& c : cases) {
    FailingInput failing(c.input, EISDIR);
    std::istream in(&failing);
    failing.report_errors_to(in);
    FailingOutput output(c.output_room, ENOSPC);
    std::ostream out(&output);
    output.report_errors_to(out);
    std::ostringstream err;
    const char* argv[] = {"dice", nullptr};
    EXPECT_EQ(run_dice_roller(1, argv, in, out, err), 1) << '"' << c.input << '"';
    EXPECT_EQ(output.text(), c.output) << '"' << c.input << '"';
    EXPECT_EQ(err.str(), c.error) << '"' << c.input << '"';
  }
}

// A prompt that cannot be written ends the run at once: nothing more is read from standard input,
// so nobody waits at a prompt they cannot see.
TEST(DiceRoller, StopsAtAPromptThatCannotBeWritten) {
  const std::string first_prompt = "Enter RNG Seed: ";
  const std::string prompts = first_prompt + "Enter number of rolls: ";
  const std::string table = reference_table(1, 30);
  const struct {
    std::size_t room;
    std::string unread_input;
  } cases[] = {
      {0, "1\n25\n\nmore"},                             // the seed prompt
      {first_prompt.size(), "\n25\n\nmore"},            // the count prompt
      {prompts.size() + table.size(), "\n\nmore"},      // the exit prompt
      {prompts.size() + table.size() + 5, "\n\nmore"},  // the exit prompt, cut short
  };
  for (const auto& c : cases) {
    FailingOutput full(c.room, ENOSPC);
    std::ostream out(&full);
    full.report_errors_to(out);
    std::istringstream in("1\n25\n\nmore");
    std::ostringstream err;
    const char* argv[] = {"dice", nullptr};
    EXPECT_EQ(run_dice_roller(1, argv, in, out, err), 1) << c.room;
    EXPECT_EQ(err.str(), "dice: write error: No space left on device\n");
    EXPECT_EQ(full.text(), (prompts + table + "Press return to exit\n").substr(0, c.room));
    in.clear();
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.unread_input) << c.room;
  }
}

// The closing of the output, as main() gives it for standard output: here it fails, with a reason
// of its own, and counts its calls.
int closes = 0;
void fail_to_close(std::ostream& out) {
  ++closes;
  mark_stream_error(out, EDQUOT);
}

// The message for the reason fail_to_close() gives, in the C library's own words.
const std::string kQuotaError = std::string("dice: write error: ") + std::strerror(EDQUOT) + "\n";

// A run that wrote closes its output once, at the end, and a failure to close is a write error;
// a run that wrote nothing leaves the output alone, and one whose write failed reports that alone.
TEST(DiceRoller, ClosesTheOutputOfARunThatWrote) {
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::size_t output_room;
    int closes;
    std::string error;
  } cases[] = {
      {{"1", "10"}, "", 1000, 1, kQuotaError},
      {{}, "1\n10\n\n", 1000, 1, kQuotaError},
      {{}, "1\n0\n", 1000, 1, kQuotaError},  // the prompts
      {{"1", "0"}, "", 1000, 0, ""},
      {{"1", "10"}, "", 10, 0, "dice: write error: No space left on device\n"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"dice"};
    for (const std::string& arg : c.args) {
      argv.push_back(arg.c_str());
    }
    argv.push_back(nullptr);
    std::istringstream in(c.input);
    FailingOutput output(c.output_room, ENOSPC);
    std::ostream out(&output);
    output.report_errors_to(out);
    std::ostringstream err;
    closes = 0;
    const int status = run_dice_roller(static_cast<int>(argv.size() - 1), argv.data(), in, out, err,
                                       nullptr, fail_to_close);
    const std::string name = ::testing::PrintToString(c.args) + " " + c.input;
    EXPECT_EQ(closes, c.closes) << name;
    EXPECT_EQ(status, c.error.empty() ? 0 : 1) << name;
    EXPECT_EQ(err.str(), c.error) << name;
  }
}

// An output without a buffer that keeps each write apart, as a descriptor sees them.
class Writes : public std::streambuf {
 public:
  std::vector<std::string> calls;
#if DICE_WRITER_THREAD
  std::vector<std::thread::id> threads;  // the thread that made each call
#endif

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    calls.emplace_back(data, static_cast<std::size_t>(size));
#if DICE_WRITER_THREAD
    threads.push_back(std::this_thread::get_id());
#endif
    return size;
  }
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      calls.emplace_back(1, traits_type::to_char_type(c));
    }
    return traits_type::not_eof(c);
  }
};

// The error line goes out in one write, so that it is not torn apart by what other programs
// write to the same terminal or log meanwhile.
TEST(DiceRoller, WritesTheErrorLineInOneWrite) {
  for (const char* input : {"", "5\n25"}) {
    FailingInput failing(input, EISDIR);
    std::istream in(&failing);
    failing.report_errors_to(in);
    std::ostringstream out;
    Writes err_writes;
    std::ostream err(&err_writes);
    const char* argv[] = {"dice", nullptr};
    EXPECT_EQ(run_dice_roller(1, argv, in, out, err), 1);
    EXPECT_EQ(err_writes.calls, std::vector<std::string>{"dice: read error: Is a directory\n"});
  }
}

// The output is prepared once, for the table's size, and the table goes out in the blocks that
// the preparation chose, in turn or on a writer thread as it chose.
std::uint64_t prepared_for = 0;
OutputPlan prepared_plan;
OutputPlan prepare(std::uint64_t table_size) {
  prepared_for = table_size;
  return prepared_plan;
}

TEST(DiceRoller, WritesTheTableAsTheOutputWasPreparedFor) {
  const std::string table = reference_table(9, 100000);
  for (const OutputWriting writing : {OutputWriting::kInTurn, OutputWriting::kOnWriterThread}) {
    for (const std::size_t block : {kSmallestOutputBlock, std::size_t{100000}, kOutputBlockSize}) {
      const std::string name =
          std::to_string(block) + (writing == OutputWriting::kInTurn ? " in turn" : " writer");
      prepared_for = 0;
      prepared_plan = {block, writing};
      std::istringstream in;
      Writes writes;
      std::ostream out(&writes);
      std::ostringstream err;
      const char* argv[] = {"dice", "9", "100000", nullptr};
      EXPECT_EQ(run_dice_roller(3, argv, in, out, err, prepare), 0) << name;
      EXPECT_EQ(prepared_for, table.size()) << name;
      std::string written;
      std::size_t largest = 0;
      for (const std::string& call : writes.calls) {
        written += call;
        largest = std::max(largest, call.size());
      }
      EXPECT_EQ(written, table) << name;
      EXPECT_LE(largest, block) << name;
      EXPECT_GT(largest, block / 2) << name;
#if DICE_WRITER_THREAD
      const bool on_this_thread = writing == OutputWriting::kInTurn;
      for (const std::thread::id thread : writes.threads) {
        EXPECT_EQ(thread == std::this_thread::get_id(), on_this_thread) << name;
      }
#endif
    }
  }
}

}  // namespace
}  // namespace dice
