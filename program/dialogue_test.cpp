#include "program/dialogue.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace dice {
namespace {

// Output that remembers what had been flushed.
class FlushLog : public std::stringbuf {
 public:
  std::string flushed;

 protected:
  int sync() override {
    flushed = str();
    return 0;
  }
};

// Input that notes, at each character it hands out, what the output had flushed by then.
class WatchedInput : public std::streambuf {
 public:
  WatchedInput(std::string text, const FlushLog& output)
      : text_(std::move(text)), output_(output) {}
  std::set<std::string> flushed_at_reads;

 protected:
  int_type underflow() override {
    flushed_at_reads.insert(output_.flushed);
    return next_ < text_.size() ? traits_type::to_int_type(text_[next_]) : traits_type::eof();
  }
  int_type uflow() override {
    const int_type c = underflow();
    next_ += traits_type::eq_int_type(c, traits_type::eof()) ? 0u : 1u;
    return c;
  }

 private:
  std::string text_;
  std::size_t next_ = 0;
  const FlushLog& output_;
};

std::string rest_of(std::istream& in) {
  in.clear();
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Dialogue, PromptsForBothValuesWhateverTheInput) {
  struct {
    const char* input;
    std::uint32_t seed;
    std::int32_t roll_count;
    const char* left;
  } const cases[] = {
      {"7\n12 \nnext", 7, 12, " \nnext"},  // what follows the count stays unread
      {"7 12\n", 7, 12, "\n"},
      {"", 0, 0, ""},  // both prompts even at the end of the input
      {"5", 5, 0, ""},
      {"x 5\n", 0, 0, "x 5\n"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    std::uint32_t seed = 0;
    std::int32_t roll_count = 0;
    prompt_for_parameters(in, out, seed, roll_count);
    EXPECT_EQ(out.str(), "Enter RNG Seed: Enter number of rolls: ");
    EXPECT_EQ(seed, c.seed) << c.input;
    EXPECT_EQ(roll_count, c.roll_count) << c.input;
    EXPECT_EQ(rest_of(in), c.left) << c.input;
  }
}

TEST(Dialogue, ClosingWaitTakesExactlyTwoCharacters) {
  struct {
    const char* input;
    const char* left;
  } const cases[] = {
      {"\n\nmore", "more"},  // the count's line end, then the user's empty line
      {" \nmore", "more"},   // a blank after the count: its line is used up
      {"\r\n\r\n", "\r\n"},
      {"", ""},  // at the end of the input it returns at once
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    wait_for_return(in, out);
    EXPECT_EQ(out.str(), "Press return to exit\n");
    EXPECT_EQ(rest_of(in), c.left) << c.input;
  }
}

TEST(Dialogue, ReadsOnlyWhatFollowsAFlushedPrompt) {
  FlushLog log;
  std::ostream out(&log);
  WatchedInput input("1\n5\n\n", log);
  std::istream in(&input);
  std::uint32_t seed = 0;
  std::int32_t roll_count = 0;
  prompt_for_parameters(in, out, seed, roll_count);
  out << "(the table)\n";  // left in the buffer, as rows may be
  wait_for_return(in, out);
  const std::set<std::string> expected = {
      "Enter RNG Seed: ",
      "Enter RNG Seed: Enter number of rolls: ",
      "Enter RNG Seed: Enter number of rolls: (the table)\nPress return to exit\n",
  };
  EXPECT_EQ(input.flushed_at_reads, expected);
}

}  // namespace
}  // namespace dice
