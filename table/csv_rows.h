// The roll table as comma-separated values: a first line "roll,first,second,sum", then one line per
// roll of the table (its rounded number of rolls): the roll's index from 0, the first die, the
// second and their sum, as in "0,2,6,8"; every line ends with CR LF. The dice are the text table's
// (roll_table.h), from the same generator words in the same order. A roll's tens (its index divided
// by ten) are kept as decimal text and counted up in place, a row of ten rolls at a time, as the
// text table's row labels are (decimal_text.h).

#ifndef DICE_CSV_ROWS_H_
#define DICE_CSV_ROWS_H_

#include <cstddef>
#include <cstdint>

#include "table/decimal_text.h"
#include "table/roll_block.h"
#include "table/roll_stream.h"

namespace dice {

// The first line, and its length.
constexpr char kCsvHeader[] = "roll,first,second,sum\r\n";
constexpr std::size_t kCsvHeaderLength = sizeof kCsvHeader - 1;

// The most digits of a roll's tens (its index divided by ten: 214748363 in the largest table),
// and the longest line of a roll: a ten-digit index and ",6,6,12\r\n".
constexpr std::size_t kLongestCsvTens = 9;
constexpr std::size_t kLongestCsvLine = kLongestCsvTens + 1 + 9;

// Each line is written with two stores of this many bytes: the tens, and the rest of the line;
// the bytes after each are padding, which the next store overwrites.
constexpr std::size_t kCsvCopySize = 16;

// The tens of the rolls of the row of ten that starts at `row_start` (0 or more, a multiple of
// ten), as text: none for the first row.
inline DecimalText csv_index_at(std::int32_t row_start) {
  return decimal_text_at(static_cast<std::uint32_t>(row_start) / 10);
}

// The bytes from the start of a row of ten rolls that writing it may store to: nine lines, then the
// last one's tens and its copy of the rest, padding included.
constexpr std::size_t kCsvRowStoreReach = 9 * kLongestCsvLine + kLongestCsvTens + kCsvCopySize;

// Writes the lines of `rows` rows of ten rolls at `buffer`: the indices from `index` on, which it
// advances past them, and the dice from the two-pair indices at `two_pairs` (roll_block.h), five a
// row. `buffer` must have room for (rows - 1) * 10 * kLongestCsvLine + kCsvRowStoreReach bytes.
// Returns the number of bytes written.
std::size_t write_csv_rows(char* buffer, const std::uint16_t* two_pairs, int rows,
                           DecimalText& index);

// The smallest buffer a part of the CSV is made in (CsvTableParts::next_part()).
constexpr std::size_t kSmallestCsvBlock = std::size_t{1} << 16;

// The CSV of a table a part at a time, into buffers that the caller gives, as RollTableParts gives
// its text: a part is the first line, where the CSV starts, then as many whole groups of rows as
// the buffer holds, from the table's rolls (roll_stream.h), which it rolls with a generator of its
// own.
class CsvTableParts {
 public:
  // The CSV of the table for `seed` and `roll_count` rolls rounded up to whole rows of ten; a
  // `roll_count` of 0 or less gives nothing, not even the first line, as the program prints no
  // table.
  CsvTableParts(std::uint32_t seed, std::int32_t roll_count);

  // Only the lines of that CSV's rolls from the row of ten that holds roll `first_roll` to the
  // end, without the first line: the generator is jumped ahead to that row, which takes the same
  // short time for any roll. Nothing where `first_roll` is below 0 or not below the rounded number
  // of rolls.
  CsvTableParts(std::uint32_t seed, std::int32_t roll_count, std::int64_t first_roll);

  // Writes the next part into `buffer`, which holds `capacity` bytes (at least
  // kSmallestCsvBlock), and returns its length; 0 once the whole CSV is given.
  std::size_t next_part(char* buffer, std::size_t capacity);

  // The number of lines of rolls given so far.
  std::int32_t rolls_written() const { return rolls_written_; }

  // Whether the whole CSV has been given.
  bool done() const { return !header_left_ && rolls_.rolls_left() == 0; }

 private:
  bool header_left_ = false;
  std::int32_t rolls_written_ = 0;
  RollStream rolls_;
  DecimalText index_;
};

}  // namespace dice

#endif  // DICE_CSV_ROWS_H_
