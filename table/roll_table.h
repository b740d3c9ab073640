// The roll table: a header with the seed and the number of rolls, then one line per ten rolls,
// each roll a pair of six-sided dice drawn from the generator.

#ifndef DICE_ROLL_TABLE_H_
#define DICE_ROLL_TABLE_H_

#include <cstddef>
#include <cstdint>

#include "random/mersenne_twister.h"
#include "table/roll_block.h"
#include "table/roll_stream.h"
#include "table/row_label.h"

namespace dice {

// The largest number of rolls a table holds: the largest multiple of ten in 32-bit signed range.
constexpr std::int32_t kLargestRollCount = 2147483640;

// The smallest buffer a part of the table is made in (RollTableParts::next_part()), and so the
// smallest block the table is written in, whatever block size is asked for.
constexpr std::size_t kSmallestOutputBlock = std::size_t{1} << 14;

// Room for the longest header (ten digits each), with some to spare.
constexpr std::size_t kLongestHeader = 64;

// Rounds a positive `roll_count` up to a multiple of ten. Counts above kLargestRollCount, whose
// rounding would leave the 32-bit range, give kLargestRollCount.
std::int32_t rounded_roll_count(std::int32_t roll_count);

// The number of bytes of the table for `seed` and `roll_count` (> 0) rolls: header and rows.
std::uint64_t roll_table_size(std::uint32_t seed, std::int32_t roll_count);

// The number of bytes of the rows whose row starts run from `first_row_start` up to, not
// including, `end_row_start` (multiples of ten, 0 <= first_row_start <= end_row_start).
std::uint64_t roll_rows_size(std::int32_t first_row_start, std::int32_t end_row_start);

// The row starts of the rows of a table of `rounded_count` rolls that hold the rolls from
// `first_roll` up to, not including, `end_roll`: the row that holds `first_roll`, up to and
// including the one that holds `end_roll - 1`, where `end_roll` is taken no further than the
// table's end. No rows (both row starts 0) where `first_roll` is below 0 or not below the count,
// or `end_roll` is not above it.
struct RowRange {
  std::int32_t first_row_start;
  std::int32_t end_row_start;
};
RowRange rows_holding(std::int32_t rounded_count, std::int64_t first_roll, std::int64_t end_roll);

// The table a part at a time, into buffers that the caller gives; whoever writes the table
// (to a stream, a file, or a page's memory) takes these parts. A part is the header, where the
// table starts, and then as many whole groups of rows as the buffer holds, from the table's rolls
// (roll_stream.h), which it rolls with a generator of its own.
class RollTableParts {
 public:
  // The table for `seed` and `roll_count` rolls rounded up to whole rows of ten; a `roll_count` of
  // 0 or less makes an empty table (no header either), as the program prints none.
  RollTableParts(std::uint32_t seed, std::int32_t roll_count);

  // Only some rows of that table, without its header: those that rows_holding() gives for
  // `first_roll` and `end_roll`, exactly as the whole table has them. The generator is jumped
  // ahead to the first of them, which takes the same short time for any row.
  RollTableParts(std::uint32_t seed, std::int32_t roll_count, std::int64_t first_roll,
                 std::int64_t end_roll);

  // Writes the next part into `buffer`, which holds `capacity` bytes (at least
  // kSmallestOutputBlock), and returns its length: the header if not given yet, then whole groups
  // of rows while the room left holds all that a group may store. 0 once the whole table is
  // given.
  std::size_t next_part(char* buffer, std::size_t capacity);

  // Whether the whole table has been given.
  bool done() const { return lead_length_ == 0 && rolls_.rolls_left() == 0; }

  // The generator, as far as the table has drawn from it.
  const rng::GeneratorState& generator() const { return rolls_.generator(); }

 protected:
  // The rows whose row starts run from `first_row_start` up to, not including, `end_row_start`
  // (multiples of ten), rolled by `roll` from `generator` as it stands, with no header.
  RollTableParts(const rng::GeneratorState& generator, std::int32_t first_row_start,
                 std::int32_t end_row_start, RollBlock roll);

  // The whole table, with its header, whose rows `roll` rolls.
  RollTableParts(std::uint32_t seed, std::int32_t roll_count, RollBlock roll);

 private:
  char lead_[kLongestHeader];  // the header, until the first part takes it
  std::size_t lead_length_ = 0;
  RollStream rolls_;
  RowLabel label_;
};

}  // namespace dice

#endif  // DICE_ROLL_TABLE_H_
