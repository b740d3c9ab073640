#include "table/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace dice {
namespace {

// The digits of a number's text: none for 0.
std::string digits_of(const DecimalText& decimal) {
  return std::string(decimal.text + decimal.first, kDecimalEnd - decimal.first);
}

// Counted up from anywhere, across every change of width up to the largest table's tens, the text
// is the number's, with blanks before it and the bytes after it left as they were.
TEST(DecimalText, CountsUpAsTheNumberIsWritten) {
  const struct {
    std::uint32_t from;
    std::uint32_t to;
  } ranges[] = {{0, 100010},
                {999990, 1000010},
                {9999990, 10000010},
                {99999990, 100000010},
                {214747000, 214748363}};
  for (const auto& range : ranges) {
    DecimalText decimal = decimal_text_at(range.from);
    decimal.text[kDecimalEnd] = ':';
    for (std::uint32_t number = range.from;; ++number) {
      ASSERT_EQ(digits_of(decimal), number == 0 ? "" : std::to_string(number)) << number;
      ASSERT_EQ(std::string(decimal.text, decimal.first), std::string(decimal.first, ' '))
          << number;
      ASSERT_EQ(decimal.text[kDecimalEnd], ':') << number;
      if (number == range.to) {
        break;
      }
      count_up(decimal);
    }
  }
}

}  // namespace
}  // namespace dice
