// The label that starts each row of the roll table: the row start (the index of the row's first
// roll) right-aligned in at least four characters, then a colon and two blanks, as "%4d:  "
// formats it. The label is kept as text and counted up in place, because formatting a number for
// each of up to 214 million rows costs more than the rest of the row.

#ifndef DICE_ROW_LABEL_H_
#define DICE_ROW_LABEL_H_

#include <cstddef>
#include <cstdint>

namespace dice {

// The shortest label: four characters (digits, and blanks before them) and ":  ".
constexpr std::size_t kShortestRowLabel = 7;

// The longest label: ten digits (the last row start of the largest table is 2147483630) and ":  ".
constexpr std::size_t kLongestRowLabel = 13;

// How many bytes may be copied from `text + first` at once, whatever the label: a fixed-size
// copy is faster than one of the label's own length. The bytes after the label are padding.
constexpr std::size_t kRowLabelCopySize = 16;

// Where the digits end in the text: they are right-aligned before this index, ":  " follows.
constexpr std::size_t kRowLabelDigitsEnd = 10;

// A row label as text. The digits end at a fixed place; `first` is where the visible label
// starts, so the label is `text + first`, `length` characters long.
struct RowLabel {
  char text[24];
  std::size_t first;
  std::size_t length;
};

// The label of the row that starts at `row_start` (0 or more, a multiple of ten).
RowLabel row_label_at(std::int32_t row_start);

// Makes the label start at `first_digit`, or further left if it has fewer than four digits.
void widen_row_label(RowLabel& label, std::size_t first_digit);

// Turns the label into that of the next row: its number plus ten. Inline: the row writer calls it
// on every carry of the tens digit.
inline void advance_row_label(RowLabel& label) {
  // One more in the tens digit, carrying leftwards over nines.
  std::size_t digit = kRowLabelDigitsEnd - 2;
  while (label.text[digit] == '9') {
    label.text[digit--] = '0';
  }
  if (label.text[digit] == ' ') {
    label.text[digit] = '1';
    if (digit < label.first) {
      widen_row_label(label, digit);
    }
  } else {
    ++label.text[digit];
  }
}

}  // namespace dice

#endif  // DICE_ROW_LABEL_H_
