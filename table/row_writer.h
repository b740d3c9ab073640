// The rows of the table as text: each row a label (row_label.h), then ten pairs of dice, each as
// "a-b  " (the first die, a hyphen, the second, two blanks), then a line end. The pairs come two
// at a time, as the indices that rolling gives (roll_block.h).

#ifndef DICE_ROW_WRITER_H_
#define DICE_ROW_WRITER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "table/row_label.h"

namespace dice {

// A row holds ten pairs: five texts of two pairs.
constexpr int kPairsPerRow = 10;
constexpr int kTwoPairsPerRow = kPairsPerRow / 2;

// The text of one pair, "a-b  ", and of two.
constexpr std::size_t kPairLength = 5;
constexpr std::size_t kTwoPairsLength = 2 * kPairLength;

// Each text of two pairs is copied with one store of this many bytes, padding included.
constexpr std::size_t kTwoPairsCopySize = 16;

// The shortest and the longest row: a label of four and of ten digits, the pairs, the line end.
constexpr std::size_t kShortestRow = kShortestRowLabel + kPairsPerRow * kPairLength + 1;
constexpr std::size_t kLongestRow = kLongestRowLabel + kPairsPerRow * kPairLength + 1;

// The bytes from a row's start that writing it may store to. Its stores reach further than its
// text: the last two-pair copy writes the rest of its padding past the line end, and the label is
// copied with a fixed-size store.
constexpr std::size_t kRowStoreReach = std::max(
    {kLongestRow, kLongestRowLabel + (kTwoPairsPerRow - 1) * kTwoPairsLength + kTwoPairsCopySize,
     kRowLabelCopySize});

// Writes `rows` rows at `buffer`: the labels from `label` on, which it advances past them, and
// the pairs from the two-pair indices at `two_pairs`, kTwoPairsPerRow a row. `buffer` must have
// room for (rows - 1) * kLongestRow + kRowStoreReach bytes. Returns the number of bytes of text
// written.
std::size_t write_rows(char* buffer, const std::uint16_t* two_pairs, int rows, RowLabel& label);

}  // namespace dice

#endif  // DICE_ROW_WRITER_H_
