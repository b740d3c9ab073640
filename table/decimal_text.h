// A number kept as decimal text and counted up in place, for the numbers that start each line of
// the table: the tens of a row's label (row_label.h) and of a CSV line's index (csv_rows.h).
// Formatting a number for each of up to 2147483640 lines would cost more than the rest of the line.

#ifndef DICE_DECIMAL_TEXT_H_
#define DICE_DECIMAL_TEXT_H_

#include <cstddef>
#include <cstdint>

namespace dice {

// The digits end before this index of the text: nine digits at most, as the largest table's tens
// (214748363) have.
constexpr std::size_t kDecimalEnd = 9;

// The number's text: blanks, then its digits without leading zeros up to kDecimalEnd (none for
// 0), then bytes that are the user's (a row label's ":  ", padding), which counting leaves as
// they are. `first` is where the digits start: kDecimalEnd for 0.
struct DecimalText {
  char text[32];
  std::size_t first;
};

// The text of `number` (below 10^9), with blanks after its digits.
inline DecimalText decimal_text_at(std::uint32_t number) {
  DecimalText decimal{};
  for (char& c : decimal.text) {
    c = ' ';
  }
  decimal.first = kDecimalEnd;
  for (; number != 0; number /= 10) {
    decimal.text[--decimal.first] = static_cast<char>('0' + number % 10);
  }
  return decimal;
}

// Turns the text into that of the number plus one: one more in the last digit, carrying leftwards
// over nines, and a new digit where the carry reaches the blanks. Inline: the row writer calls it
// on every carry of the tens digit.
inline void count_up(DecimalText& decimal) {
  std::size_t digit = kDecimalEnd - 1;
  while (decimal.text[digit] == '9') {
    decimal.text[digit--] = '0';
  }
  if (decimal.text[digit] == ' ') {
    decimal.text[digit] = '1';
    decimal.first = digit;
  } else {
    ++decimal.text[digit];
  }
}

}  // namespace dice

#endif  // DICE_DECIMAL_TEXT_H_
