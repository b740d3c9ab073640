// The roll table: a header with the seed and the number of rolls, then one line per ten rolls,
// each roll a pair of six-sided dice drawn from the generator.

#ifndef DICE_ROLL_TABLE_H_
#define DICE_ROLL_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace dice {

// The largest number of rolls a table holds: the largest multiple of ten in 32-bit signed range.
constexpr std::int32_t kLargestRollCount = 2147483640;

// The table goes out in blocks of at most this many bytes: one write each. The size was measured
// best for files and for a pipe of 1 MiB.
constexpr std::size_t kOutputBlockSize = std::size_t{1} << 18;

// The smallest block the table is written in, whatever block size is asked for.
constexpr std::size_t kSmallestOutputBlock = std::size_t{1} << 14;

// Rounds a positive `roll_count` up to a multiple of ten. Counts above kLargestRollCount, whose
// rounding would leave the 32-bit range, give kLargestRollCount.
std::int32_t rounded_roll_count(std::int32_t roll_count);

// The number of bytes of the table for `seed` and `roll_count` (> 0) rolls: header and rows.
std::uint64_t roll_table_size(std::uint32_t seed, std::int32_t roll_count);

// Seeds the generator with `seed` and writes the table for `roll_count` (> 0) rolls, rounded up
// to whole rows of ten, to `out`. Rows go out as they are rolled, in blocks of about `block_size`
// bytes (kSmallestOutputBlock to kOutputBlockSize); memory use does not depend on the count.
// Stops drawing at the first write that fails, leaving `out` bad.
void print_roll_table(std::ostream& out, std::uint32_t seed, std::int32_t roll_count,
                      std::size_t block_size = kOutputBlockSize);

}  // namespace dice

#endif  // DICE_ROLL_TABLE_H_
