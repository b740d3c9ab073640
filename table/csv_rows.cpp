#include "table/csv_rows.h"

#include <algorithm>
#include <array>

#include "table/roll_block.h"
#include "table/roll_stream.h"
#include "table/roll_table.h"
#include "table/row_writer.h"

namespace dice {
namespace {

static_assert(kDecimalEnd >= kLongestCsvTens, "the tens of the largest table fit");
static_assert(kDecimalEnd + kCsvCopySize <= sizeof(DecimalText{}.text),
              "a copy of kCsvCopySize bytes from the tens stays within the text");

// The rest of a roll's line after its tens, for each last digit of its index (0 to 9) and each
// pair (a, b) of faces 0 to 5, at index 6a + b: "d,a,b,s\r\n", the faces printed from 1, each
// padded to kCsvCopySize bytes.
using LineText = std::array<char, kCsvCopySize>;
constexpr int kDigits = 10;
constexpr std::array<std::array<LineText, kPairKinds>, kDigits> kLineTexts = [] {
  std::array<std::array<LineText, kPairKinds>, kDigits> texts{};
  for (int digit = 0; digit < kDigits; ++digit) {
    for (int pair = 0; pair < kPairKinds; ++pair) {
      const int first = pair / 6 + 1;
      const int second = pair % 6 + 1;
      const int sum = first + second;
      LineText& text = texts[static_cast<std::size_t>(digit)][static_cast<std::size_t>(pair)];
      std::size_t at = 0;
      text[at++] = static_cast<char>('0' + digit);
      text[at++] = ',';
      text[at++] = static_cast<char>('0' + first);
      text[at++] = ',';
      text[at++] = static_cast<char>('0' + second);
      text[at++] = ',';
      if (sum >= 10) {
        text[at++] = '1';
      }
      text[at++] = static_cast<char>('0' + sum % 10);
      text[at++] = '\r';
      text[at++] = '\n';
    }
  }
  return texts;
}();

// The length of that text for pair 6a + b: one more where the sum has two digits.
constexpr std::array<std::size_t, kPairKinds> kLineLengths = [] {
  std::array<std::size_t, kPairKinds> lengths{};
  for (std::size_t pair = 0; pair < lengths.size(); ++pair) {
    lengths[pair] = pair / 6 + pair % 6 + 2 >= 10 ? 10 : 9;
  }
  return lengths;
}();
static_assert(kLongestCsvLine == kLongestCsvTens + 10, "the longest tens and a two-digit sum");

// Writes the line of the roll whose index ends in `digit`, whose tens are the `tens_length` bytes
// at `tens`, with `pair` (6a + b), at `at`; returns where the next line starts. Fixed-size copies,
// with std::copy_n rather than memcpy, which _FORTIFY_SOURCE turns into a checked call per copy.
inline char* put_line(char* at, const char* tens, std::size_t tens_length, int digit, int pair) {
  std::copy_n(tens, kCsvCopySize, at);
  at += tens_length;
  std::copy_n(kLineTexts[static_cast<std::size_t>(digit)][static_cast<std::size_t>(pair)].data(),
              kCsvCopySize, at);
  return at + kLineLengths[static_cast<std::size_t>(pair)];
}

// Rows are made a group at a time, as the text table's are: a run of rolls, 156 rows.
constexpr int kRowsPerGroup = kRollsPerRun / kPairsPerRow;
static_assert(kRollsPerRun % kPairsPerRow == 0, "a run of rolls holds whole rows");

// The bytes that writing a group of rows may store to; a group is only begun with room for them.
constexpr std::size_t kGroupStoreReach =
    std::size_t{kRowsPerGroup - 1} * kPairsPerRow * kLongestCsvLine + kCsvRowStoreReach;
static_assert(kSmallestCsvBlock >= kCsvHeaderLength + kGroupStoreReach,
              "a group fits after the first line in the smallest block");

}  // namespace

std::size_t write_csv_rows(char* buffer, const std::uint16_t* two_pairs, int rows,
                           DecimalText& index) {
  char* text = buffer;
  for (int row = 0; row < rows; ++row) {
    const char* tens = index.text + index.first;
    const std::size_t tens_length = kDecimalEnd - index.first;
    for (int two = 0; two < kTwoPairsPerRow; ++two) {
      text = put_line(text, tens, tens_length, 2 * two, pair_of(two_pairs[two], false));
      text = put_line(text, tens, tens_length, 2 * two + 1, pair_of(two_pairs[two], true));
    }
    two_pairs += kTwoPairsPerRow;
    count_up(index);
  }
  return static_cast<std::size_t>(text - buffer);
}

CsvTableParts::CsvTableParts(std::uint32_t seed, std::int32_t roll_count)
    : header_left_(roll_count > 0),
      rolls_(seed, roll_count, 0, kLargestRollCount),
      index_(csv_index_at(0)) {}

CsvTableParts::CsvTableParts(std::uint32_t seed, std::int32_t roll_count, std::int64_t first_roll)
    : index_(csv_index_at(0)) {
  if (roll_count <= 0) {
    return;
  }
  const std::int32_t rounded_count = rounded_roll_count(roll_count);
  const RowRange rows = rows_holding(rounded_count, first_roll, rounded_count);
  rolls_ = RollStream(seed, roll_count, rows.first_row_start, rows.end_row_start);
  index_ = csv_index_at(rows.first_row_start);
}

std::size_t CsvTableParts::next_part(char* buffer, std::size_t capacity) {
  std::size_t used = 0;
  if (header_left_) {
    std::copy_n(kCsvHeader, kCsvHeaderLength, buffer);
    used = kCsvHeaderLength;
    header_left_ = false;
  }
  while (rolls_.rolls_left() > 0 && capacity - used >= kGroupStoreReach) {
    // Whole rows: the stream's rolls are.
    const RollRun run = rolls_.next_run(kRollsPerRun);
    used += write_csv_rows(buffer + used, run.two_pairs, run.size() / kPairsPerRow, index_);
    rolls_written_ += run.size();
  }
  return used;
}

}  // namespace dice
