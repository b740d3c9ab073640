#include "table/csv_rows.h"

#include <algorithm>
#include <array>

#include "random/jump_ahead.h"
#include "random/mersenne_twister.h"
#include "table/roll_block.h"
#include "table/roll_table.h"
#include "table/row_writer.h"

namespace dice {
namespace {

static_assert(kCsvTensEnd >= kLongestCsvTens + 1,
              "the tens of the largest table fit, and one more");

// The rest of a roll's line after its tens, for each last digit of its index (0 to 9) and each
// pair (a, b) of faces 0 to 5, at index 6a + b: "d,a,b,s\r\n", the faces printed from 1, each
// padded to kCsvCopySize bytes.
using LineText = std::array<char, kCsvCopySize>;
constexpr int kDigits = 10;
constexpr int kPairs = 36;
constexpr std::array<std::array<LineText, kPairs>, kDigits> kLineTexts = [] {
  std::array<std::array<LineText, kPairs>, kDigits> texts{};
  for (int digit = 0; digit < kDigits; ++digit) {
    for (int pair = 0; pair < kPairs; ++pair) {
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
constexpr std::array<std::size_t, kPairs> kLineLengths = [] {
  std::array<std::size_t, kPairs> lengths{};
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

// Rows are rolled a group at a time, as the text table's are: five blocks of words roll 156 rows.
constexpr int kBlocksPerGroup = kTwoPairsPerRow;
constexpr int kRowsPerGroup = kTwoPairsPerBlock * kBlocksPerGroup / kTwoPairsPerRow;
static_assert(kTwoPairsPerBlock * kBlocksPerGroup % kTwoPairsPerRow == 0,
              "a group of blocks rolls whole rows");

// The bytes that writing a group of rows may store to; a group is only begun with room for them.
constexpr std::size_t kGroupStoreReach =
    std::size_t{kRowsPerGroup - 1} * kPairsPerRow * kLongestCsvLine + kCsvRowStoreReach;
static_assert(kSmallestCsvBlock >= kCsvHeaderLength + kGroupStoreReach,
              "a group fits after the first line in the smallest block");

}  // namespace

CsvIndex csv_index_at(std::int32_t row_start) {
  CsvIndex index{};
  std::fill(std::begin(index.text), std::end(index.text), '0');
  index.first = kCsvTensEnd;
  for (auto tens = static_cast<std::uint32_t>(row_start) / 10; tens != 0; tens /= 10) {
    index.text[--index.first] = static_cast<char>('0' + tens % 10);
  }
  return index;
}

void advance_csv_index(CsvIndex& index) {
  // One more in the last digit, carrying leftwards over nines; a carry past the first digit (or
  // into the empty tens of the first row) adds a digit.
  std::size_t digit = kCsvTensEnd - 1;
  while (digit >= index.first && index.text[digit] == '9') {
    index.text[digit--] = '0';
  }
  if (digit < index.first) {
    index.text[digit] = '1';
    index.first = digit;
  } else {
    ++index.text[digit];
  }
}

std::size_t write_csv_rows(char* buffer, const std::uint16_t* two_pairs, int rows,
                           CsvIndex& index) {
  char* text = buffer;
  for (int row = 0; row < rows; ++row) {
    const char* tens = index.text + index.first;
    const std::size_t tens_length = kCsvTensEnd - index.first;
    // Each index of two pairs is 36 times the first roll's pair, plus the second's.
    for (int two = 0; two < kTwoPairsPerRow; ++two) {
      const int first_pair = two_pairs[two] / kPairs;
      const int second_pair = two_pairs[two] % kPairs;
      text = put_line(text, tens, tens_length, 2 * two, first_pair);
      text = put_line(text, tens, tens_length, 2 * two + 1, second_pair);
    }
    two_pairs += kTwoPairsPerRow;
    advance_csv_index(index);
  }
  return static_cast<std::size_t>(text - buffer);
}

CsvTableParts::CsvTableParts(std::uint32_t seed, std::int32_t roll_count)
    : header_left_(roll_count > 0),
      rows_left_(roll_count > 0 ? rounded_roll_count(roll_count) / kPairsPerRow : 0),
      index_(csv_index_at(0)),
      roll_(roll_block_on(fastest_roll_path())) {
  rng::seed_generator(seed);
}

CsvTableParts::CsvTableParts(std::uint32_t seed, std::int32_t roll_count, std::int64_t first_roll)
    : index_(csv_index_at(0)), roll_(roll_block_on(fastest_roll_path())) {
  rng::seed_generator(seed);
  if (roll_count <= 0) {
    return;
  }
  const RowRange rows = rows_holding(rounded_roll_count(roll_count), first_roll,
                                     std::int64_t{rounded_roll_count(roll_count)});
  rows_left_ = (rows.end_row_start - rows.first_row_start) / kPairsPerRow;
  index_ = csv_index_at(rows.first_row_start);
  // Two words a roll.
  rng::jump_ahead(std::uint64_t{2} * static_cast<std::uint64_t>(rows.first_row_start));
}

std::size_t CsvTableParts::next_part(char* buffer, std::size_t capacity) {
  std::size_t used = 0;
  if (header_left_) {
    std::copy_n(kCsvHeader, kCsvHeaderLength, buffer);
    used = kCsvHeaderLength;
    header_left_ = false;
  }
  std::uint16_t two_pairs[std::size_t{kBlocksPerGroup - 1} * kTwoPairsPerBlock + kTwoPairsWritten];
  while (rows_left_ > 0 && capacity - used >= kGroupStoreReach) {
    const int rows = std::min(rows_left_, kRowsPerGroup);
    const auto word_blocks = static_cast<std::size_t>(
        (rows * kTwoPairsPerRow + kTwoPairsPerBlock - 1) / kTwoPairsPerBlock);
    for (std::size_t word_block = 0; word_block < word_blocks; ++word_block) {
      roll_(two_pairs + word_block * std::size_t{kTwoPairsPerBlock});
    }
    used += write_csv_rows(buffer + used, two_pairs, rows, index_);
    rows_left_ -= rows;
    rolls_written_ += rows * kPairsPerRow;
  }
  return used;
}

}  // namespace dice
