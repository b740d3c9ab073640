#include "numbers/number_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <sstream>
#include <string>

#include "testing/failing_input.h"

namespace dice {
namespace {

constexpr std::uint32_t kUntouched = 12345;

struct ReadCase {
  const char* text;
  bool found;
  std::uint32_t bits;  // the value stored (kUntouched when nothing is stored)
  const char* left;    // what stays unread after the attempt
};

const ReadCase kReadCases[] = {
    {"42", true, 42, ""},
    {"0", true, 0, ""},
    {"007", true, 7, ""},
    {"+25", true, 25, ""},
    {"-1", true, 4294967295u, ""},
    {"-0", true, 0, ""},
    {"-2147483648", true, 2147483648u, ""},
    {"4294967295", true, 4294967295u, ""},
    {"4294967296", true, 0, ""},                      // 2^32 wraps to 0
    {"4294967297", true, 1, ""},                      // and on past it
    {"99999999999999999999", true, 1661992959u, ""},  // 10^20 - 1 modulo 2^32
    {"-4294967297", true, 4294967295u, ""},
    {" \t\n\r\v\f17", true, 17, ""},
    {"12abc", true, 12, "abc"},
    {"7 8", true, 7, " 8"},
    {"3\n", true, 3, "\n"},
    {"3\r\n", true, 3, "\r\n"},
    {"1.5", true, 1, ".5"},
    {"5-3", true, 5, "-3"},
    {"", false, kUntouched, ""},
    {"   ", false, kUntouched, ""},
    {"abc", false, kUntouched, "abc"},
    {"  abc", false, kUntouched, "abc"},
    {"+", false, kUntouched, ""},
    {"-", false, kUntouched, ""},
    {"- 5", false, kUntouched, " 5"},  // the sign must touch the digits
    {"+-5", false, kUntouched, "-5"},  // one sign only
    {"--5", false, kUntouched, "-5"},
    {"0x1f", true, 0, "x1f"},                             // decimal only
    {"\xef\xbc\x95", false, kUntouched, "\xef\xbc\x95"},  // a full-width digit is not a digit
    {"\xa0"
     "5",
     false, kUntouched,
     "\xa0"
     "5"},  // nor is a no-break space white space
    {"\xff"
     "9",
     false, kUntouched,
     "\xff"
     "9"},
};

std::string rest_of(std::istream& in) {
  in.clear();
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(NumberReader, ReadsUnsignedByTheRule) {
  for (const ReadCase& c : kReadCases) {
    std::istringstream in(c.text);
    std::uint32_t value = kUntouched;
    EXPECT_EQ(read_unsigned(in, value), c.found) << '"' << c.text << '"';
    EXPECT_EQ(value, c.bits) << '"' << c.text << '"';
    EXPECT_EQ(rest_of(in), c.left) << '"' << c.text << '"';
  }
}

TEST(NumberReader, ReadsSignedAsTwosComplementOfTheSameBits) {
  for (const ReadCase& c : kReadCases) {
    std::istringstream in(c.text);
    std::int32_t value = static_cast<std::int32_t>(kUntouched);
    EXPECT_EQ(read_signed(in, value), c.found) << '"' << c.text << '"';
    EXPECT_EQ(static_cast<std::uint32_t>(value), c.bits) << '"' << c.text << '"';
    EXPECT_EQ(rest_of(in), c.left) << '"' << c.text << '"';
  }
  struct {
    const char* text;
    std::int32_t value;
  } const signed_cases[] = {
      {"-3", -3},         {"2147483647", 2147483647}, {"2147483648", INT32_MIN},
      {"4294967295", -1}, {"-2147483648", INT32_MIN}, {"+7", 7},
  };
  for (const auto& c : signed_cases) {
    std::istringstream in(c.text);
    std::int32_t value = 0;
    read_signed(in, value);
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

// Whether the number named lies outside the signed 32-bit range, at each of its ends, past 2^32
// and far past it, with the same value and the same rest of the text as the plain read.
TEST(NumberReader, SaysWhetherASignedNumberWrapped) {
  struct {
    const char* text;
    bool found;
    std::int32_t value;
    bool wrapped;
  } const cases[] = {
      {"2147483647", true, 2147483647, false},
      {"2147483648", true, INT32_MIN, true},
      {"-2147483648", true, INT32_MIN, false},
      {"-2147483649", true, 2147483647, true},
      {"3000000000", true, -1294967296, true},
      {"4294967306", true, 10, true},
      {"004294967306x", true, 10, true},
      {"99999999999999999999999", true, -159383553, true},
      {"-0", true, 0, false},
      {"  +25 rolls", true, 25, false},
      {"0000000000002147483647", true, 2147483647, false},
      {"abc", false, 0, false},
      {"", false, 0, false},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    std::istringstream plain(c.text);
    std::int32_t value = 0;
    std::int32_t plain_value = 0;
    bool wrapped = !c.wrapped;
    EXPECT_EQ(read_signed(in, value, wrapped), c.found) << '"' << c.text << '"';
    EXPECT_EQ(read_signed(plain, plain_value), c.found) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(value, plain_value) << '"' << c.text << '"';
    EXPECT_EQ(wrapped, c.wrapped) << '"' << c.text << '"';
    EXPECT_EQ(rest_of(in), rest_of(plain)) << '"' << c.text << '"';
  }
}

TEST(NumberReader, SuccessiveReadsShareOneStream) {
  std::istringstream in("7 12\nrest");
  std::uint32_t seed = 0;
  std::int32_t count = 0;
  EXPECT_TRUE(read_unsigned(in, seed));
  EXPECT_TRUE(read_signed(in, count));
  EXPECT_EQ(seed, 7u);
  EXPECT_EQ(count, 12);
  EXPECT_EQ(in.get(), '\n');
}

TEST(NumberReader, AFailedReadLeavesTheStreamForTheNext) {
  std::istringstream letters("abc 5");
  std::uint32_t seed = 0;
  std::int32_t count = 0;
  EXPECT_FALSE(read_unsigned(letters, seed));
  EXPECT_FALSE(read_signed(letters, count));  // stuck on the same letters
  EXPECT_EQ(count, 0);

  std::istringstream lone_sign("+\n5\n");
  EXPECT_FALSE(read_unsigned(lone_sign, seed));
  EXPECT_TRUE(read_signed(lone_sign, count));
  EXPECT_EQ(count, 5);
}

TEST(NumberReader, ReturnsAtOnceOnceTheInputHasEnded) {
  std::istringstream in("9");
  std::uint32_t seed = 0;
  EXPECT_TRUE(read_unsigned(in, seed));
  EXPECT_TRUE(in.eof());
  std::int32_t count = 3;
  EXPECT_FALSE(read_signed(in, count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(in.get(), std::char_traits<char>::eof());
}

// A read that fails before the character that ends a number cuts it off: what would have followed
// (more digits) is unknown, so neither form stores it. A number ended by a character before the
// failure is whole.
TEST(NumberReader, AFailedReadIsNotANumber) {
  const struct {
    std::string before_failure;
    bool found;
  } cases[] = {{"12", false}, {"  -7", false}, {"+", false}, {"", false}, {"12\n", true}};
  for (const auto& c : cases) {
    FailingInput seed_input(c.before_failure, EIO);
    std::istream seed_stream(&seed_input);
    seed_input.report_errors_to(seed_stream);
    std::uint32_t seed = 99;
    EXPECT_EQ(read_unsigned(seed_stream, seed), c.found) << c.before_failure;
    EXPECT_EQ(seed, c.found ? 12u : 99u) << c.before_failure;

    FailingInput count_input(c.before_failure, EIO);
    std::istream count_stream(&count_input);
    count_input.report_errors_to(count_stream);
    std::int32_t count = 99;
    EXPECT_EQ(read_signed(count_stream, count), c.found) << c.before_failure;
    EXPECT_EQ(count, c.found ? 12 : 99) << c.before_failure;
  }
}

}  // namespace
}  // namespace dice
