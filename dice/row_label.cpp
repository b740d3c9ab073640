/*
 * Formats a row's number once by division, then moves the label on by ten in place, with one
 * helper keeping the visible part at least four digits wide.
 */
#include "dice/row_label.h"

namespace {

// The digits occupy text[0] to text[kDigitsEnd - 1], right-aligned; ":  " follows them.
constexpr std::size_t kDigitsEnd = 10;
constexpr std::size_t kNarrowestStart = kDigitsEnd - 4;
static_assert(kDigitsEnd + 3 == kLongestRowLabel, "ten digits and \":  \"");
static_assert(kNarrowestStart + kRowLabelCopySize <= sizeof(RowLabel{}.text),
              "a copy of kRowLabelCopySize bytes from the visible start stays within the text");

void set_visible_start(RowLabel& label, std::size_t first_digit) {
  label.first = first_digit < kNarrowestStart ? first_digit : kNarrowestStart;
  label.length = kDigitsEnd + 3 - label.first;
}

}  // namespace

RowLabel row_label_at(std::int32_t row_start) {
  RowLabel label{};
  // The blanks left of the number also stop the carry in advance_row_label(), which turns the
  // first one it reaches into a 1.
  for (char& c : label.text) {
    c = ' ';
  }
  label.text[kDigitsEnd] = ':';
  std::size_t digit = kDigitsEnd;
  auto value = static_cast<std::uint32_t>(row_start);
  do {
    label.text[--digit] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  set_visible_start(label, digit);
  return label;
}

void advance_row_label(RowLabel& label) {
  // One more in the tens digit, carrying leftwards over nines.
  std::size_t digit = kDigitsEnd - 2;
  // From 9990, three nines become zeros, the blank before them becomes 1, and the visible start
  // moves from 6 to 5: 10000.
  while (label.text[digit] == '9') {
    label.text[digit--] = '0';
  }
  if (label.text[digit] == ' ') {
    label.text[digit] = '1';
    if (digit < label.first) {
      set_visible_start(label, digit);
    }
  } else {
    ++label.text[digit];
  }
}
