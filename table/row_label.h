// The label that starts each row of the roll table: the row start (the index of the row's first
// roll) right-aligned in at least four characters, then a colon and two blanks, as "%4d:  "
// formats it. The label is the row start's tens as decimal text (decimal_text.h), counted up in
// place, followed by "0:  ".

#ifndef DICE_ROW_LABEL_H_
#define DICE_ROW_LABEL_H_

#include <cstddef>
#include <cstdint>

#include "table/decimal_text.h"

namespace dice {

// The shortest label: four characters (digits, and blanks before them) and ":  ".
constexpr std::size_t kShortestRowLabel = 7;

// The longest label: ten digits (the last row start of the largest table is 2147483630) and ":  ".
constexpr std::size_t kLongestRowLabel = 13;

// How many bytes may be copied from `tens.text + first` at once, whatever the label: a fixed-size
// copy is faster than one of the label's own length. The bytes after the label are padding.
constexpr std::size_t kRowLabelCopySize = 16;

// Where the row start's digits end in the text: its tens, then its last digit, 0; ":  " follows.
constexpr std::size_t kRowLabelDigitsEnd = kDecimalEnd + 1;

// A row label as text: the row start's tens, then "0:  ". `first` is where the visible label
// starts, so the label is `tens.text + first`, `length` characters long.
struct RowLabel {
  DecimalText tens;
  std::size_t first;
  std::size_t length;
};

// The label of the row that starts at `row_start` (0 or more, a multiple of ten).
RowLabel row_label_at(std::int32_t row_start);

// Turns the label into that of the next row: its number plus ten. Inline: the row writer calls it
// on every carry of the tens digit.
inline void advance_row_label(RowLabel& label) {
  count_up(label.tens);
  if (label.tens.first < label.first) {
    label.first = label.tens.first;
    label.length = kRowLabelDigitsEnd + 3 - label.first;
  }
}

}  // namespace dice

#endif  // DICE_ROW_LABEL_H_
