/*
 * Writes a row start's digits right to left over blanks, then fixes the visible start and length,
 * which counting up redoes when a label widens.
 */
#include "table/row_label.h"

namespace dice {
namespace {

constexpr std::size_t kNarrowestStart = kRowLabelDigitsEnd - 4;
static_assert(kRowLabelDigitsEnd + 3 == kLongestRowLabel, "ten digits and \":  \"");
static_assert(kRowLabelDigitsEnd + 3 - kNarrowestStart == kShortestRowLabel, "four and \":  \"");
static_assert(kNarrowestStart + kRowLabelCopySize <= sizeof(RowLabel{}.text),
              "a copy of kRowLabelCopySize bytes from the visible start stays within the text");

}  // namespace

RowLabel row_label_at(std::int32_t row_start) {
  RowLabel label{};
  // Blanks left of the digits also tell advance_row_label() where a carry adds a digit.
  for (char& c : label.text) {
    c = ' ';
  }
  label.text[kRowLabelDigitsEnd] = ':';
  std::size_t digit = kRowLabelDigitsEnd;
  auto value = static_cast<std::uint32_t>(row_start);
  // Runs at least once, so 0 still gets a digit.
  do {
    label.text[--digit] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  widen_row_label(label, digit);
  return label;
}

void widen_row_label(RowLabel& label, std::size_t first_digit) {
  // For 10000 the first digit is at 5, giving length 8; for 0, at 9, the start stays 6, length 7.
  label.first = first_digit < kNarrowestStart ? first_digit : kNarrowestStart;
  label.length = kRowLabelDigitsEnd + 3 - label.first;
}

}  // namespace dice
