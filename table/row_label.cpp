/*
 * Builds a row's label from nothing; advance_row_label then counts it up in place.
 */
#include "table/row_label.h"

namespace dice {
namespace {

// Where the shortest label starts: four characters before the digits' end.
constexpr std::size_t kNarrowestStart = kRowLabelDigitsEnd - 4;
static_assert(kRowLabelDigitsEnd + 3 == kLongestRowLabel, "ten digits and \":  \"");
static_assert(kRowLabelDigitsEnd + 3 - kNarrowestStart == kShortestRowLabel, "four and \":  \"");
static_assert(kNarrowestStart + kRowLabelCopySize <= sizeof(DecimalText{}.text),
              "a copy of kRowLabelCopySize bytes from the visible start stays within the text");

}  // namespace

RowLabel row_label_at(std::int32_t row_start) {
  RowLabel label{};
  label.tens = decimal_text_at(static_cast<std::uint32_t>(row_start) / 10);
  // The two blanks after the colon must already be in the text.
  label.tens.text[kDecimalEnd] = '0';
  label.tens.text[kDecimalEnd + 1] = ':';
  // Row start 120: tens 12 start at 7, so first is 6, length 7; for 10000, 5 and 8.
  label.first = label.tens.first < kNarrowestStart ? label.tens.first : kNarrowestStart;
  label.length = kRowLabelDigitsEnd + 3 - label.first;
  return label;
}

}  // namespace dice
