#include "numbers/roll_index.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "numbers/number_reader.h"

namespace dice {
namespace {

constexpr RollIndexFault kNone = RollIndexFault::kNone;

const struct {
  std::string text;
  RollIndexFault fault;
  const char* digits;  // the roll's digits where it names one
  std::uint64_t roll;
} kReadings[] = {
    {"0", kNone, "0", 0},
    {"500", kNone, "500", 500},
    {"007", kNone, "7", 7},
    {"000", kNone, "0", 0},
    {"2000000000", kNone, "2000000000", 2000000000},
    // Blanks around, the program's white space.
    {"  12 ", kNone, "12", 12},
    {"\t12\n", kNone, "12", 12},
    {"\r\n5\v\f", kNone, "5", 5},
    // Groups of three, with commas or single spaces between, one kind in a number.
    {"2,000,000,000", kNone, "2000000000", 2000000000},
    {"1,000", kNone, "1000", 1000},
    {"999", kNone, "999", 999},
    {" 12,345 ", kNone, "12345", 12345},
    {"2 000 000 000", kNone, "2000000000", 2000000000},
    {"0,001", kNone, "1", 1},
    // Huge: the digits exactly, the number no further than 2^64 - 1.
    {"18446744073709551615", kNone, "18446744073709551615", UINT64_MAX},
    {"18446744073709551616", kNone, "18446744073709551616", UINT64_MAX},
    {"99999999999999999999", kNone, "99999999999999999999", UINT64_MAX},
    {"9,007,199,254,740,993", kNone, "9007199254740993", 9007199254740993u},
    {std::string(400, '0') + "15", kNone, "15", 15},
    // Nothing but blanks.
    {"", RollIndexFault::kEmpty, "", 0},
    {"   ", RollIndexFault::kEmpty, "", 0},
    {" \t\n\v\f\r", RollIndexFault::kEmpty, "", 0},
    // Signs.
    {"+500", RollIndexFault::kSign, "", 0},
    {"-5", RollIndexFault::kSign, "", 0},
    {"-0", RollIndexFault::kSign, "", 0},
    {" +0", RollIndexFault::kSign, "", 0},
    {"+2,000", RollIndexFault::kSign, "", 0},
    {"-x", RollIndexFault::kSign, "", 0},
    // Separators out of place, or mixed.
    {"1,0000", RollIndexFault::kGroups, "", 0},
    {"10,00", RollIndexFault::kGroups, "", 0},
    {"1234,567", RollIndexFault::kGroups, "", 0},
    {",500", RollIndexFault::kGroups, "", 0},
    {"500,", RollIndexFault::kGroups, "", 0},
    {"1,,000", RollIndexFault::kGroups, "", 0},
    {"2,000 000", RollIndexFault::kGroups, "", 0},
    {"2  000", RollIndexFault::kGroups, "", 0},
    {"12 34", RollIndexFault::kGroups, "", 0},
    {"5 5", RollIndexFault::kGroups, "", 0},
    {",", RollIndexFault::kGroups, "", 0},
    // Anything else.
    {"12abc", RollIndexFault::kNotDigits, "", 0},
    {"abc", RollIndexFault::kNotDigits, "", 0},
    {"1e3", RollIndexFault::kNotDigits, "", 0},
    {"1.5", RollIndexFault::kNotDigits, "", 0},
    {"0x10", RollIndexFault::kNotDigits, "", 0},
    {"1_000", RollIndexFault::kNotDigits, "", 0},
    {"1.000", RollIndexFault::kNotDigits, "", 0},
    {"1\t000", RollIndexFault::kNotDigits, "", 0},
    {std::string("5\0", 2), RollIndexFault::kNotDigits, "", 0},
    {"\xc2\xa0"
     "12",
     RollIndexFault::kNotDigits, "", 0},
    {"\xef\xbc\x91\xef\xbc\x92", RollIndexFault::kNotDigits, "", 0},
};

TEST(RollIndex, IsDigitsAloneOrInGroupsOfThreeWithBlanksAroundAndNothingElse) {
  for (const auto& reading : kReadings) {
    const RollIndex index = read_roll_index(reading.text);
    EXPECT_EQ(index.fault, reading.fault) << '"' << reading.text << '"';
    EXPECT_EQ(index.digits, reading.digits) << '"' << reading.text << '"';
    EXPECT_EQ(index.roll, reading.roll) << '"' << reading.text << '"';
  }
}

// The blanks are the six characters that the classic locale calls white space, which the number
// rule skips too: each around a digit leaves a roll, and any other but a digit leaves none.
TEST(RollIndex, TakesTheBlanksThatTheNumberRuleSkips) {
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(is_blank(c), std::isspace(c) != 0) << c;
    const std::string around = std::string(1, static_cast<char>(c)) + "7" + static_cast<char>(c);
    EXPECT_EQ(read_roll_index(around).fault == kNone, is_blank(c) || std::isdigit(c) != 0) << c;
  }
}

}  // namespace
}  // namespace dice
