// The roll table: a header with the seed and the number of rolls, then one line per ten rolls,
// each roll a pair of six-sided dice drawn from the generator.

#ifndef DICE_ROLL_TABLE_H_
#define DICE_ROLL_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <ostream>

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

// Draws one roll from the generator: `first` from the next word, `second` from the word after it,
// each the word's remainder modulo 6, plus 1.
void roll_pair(int& first, int& second);

// The ways of rolling a table: each gives the same rolls and the same bytes; they differ in the
// processor instructions they use. kPortable runs everywhere; kAvx2 needs an x86 processor with
// AVX2, and kAvx512 one with AVX-512 (its foundation and its byte and word instructions) that the
// operating system has enabled; both need a compiler that can build for them.
enum class RollPath { kPortable, kAvx2, kAvx512 };

// Whether this build and this processor can take `path`.
bool roll_path_available(RollPath path);

// The fastest path available here.
RollPath fastest_roll_path();

// Seeds the generator with `seed` and writes the table for `roll_count` (> 0) rolls, rounded up
// to whole rows of ten, to `out`. Rows go out as they are rolled, in blocks of about `block_size`
// bytes (kSmallestOutputBlock to kOutputBlockSize); memory use does not depend on the count.
// Stops drawing at the first write that fails, leaving `out` bad.
void print_roll_table(std::ostream& out, std::uint32_t seed, std::int32_t roll_count,
                      RollPath path = fastest_roll_path(),
                      std::size_t block_size = kOutputBlockSize);

// Writes the rows whose row starts run from `first_row_start` up to, not including,
// `end_row_start` (multiples of ten), drawing from the generator as it stands: the part of
// print_roll_table() after the header. The rows' dice do not depend on their labels, so a test can
// write rows with the widest labels without drawing billions of words first. Rolls a whole block
// of generator words at a time, so it may draw up to 623 words more than the rows take. Stops
// drawing at the first write that fails.
void print_roll_rows(std::ostream& out, std::int32_t first_row_start, std::int32_t end_row_start,
                     RollPath path = fastest_roll_path());

#endif  // DICE_ROLL_TABLE_H_
