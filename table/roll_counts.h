// How often each roll came up in a roll table, counted from the generator's words without making
// the table's text: the 36 pairs of dice, the sums 2 to 12, and Pearson's chi-square statistic of
// the sums against fair dice. A count goes in steps, so that a caller can show its progress and
// stop it.

#ifndef DICE_ROLL_COUNTS_H_
#define DICE_ROLL_COUNTS_H_

#include <cstddef>
#include <cstdint>

#include "table/roll_block.h"

namespace dice {

// The pairs of dice: pair (a, b), with faces 1 to 6, has the index (a - 1) * 6 + (b - 1).
constexpr int kPairKinds = 36;

// The sums of two dice, 2 to 12: sum s has the index s - 2.
constexpr int kSumKinds = 11;

// The counts of a table's rolls so far, and how the rest are rolled. The generator is the
// process's one, as for a table: it must not be drawn from elsewhere until the count is done.
struct RollCounts {
  // All there are to count: the table's rounded number of rolls, or the number in the part of it
  // counted (start_roll_counts_part()).
  std::int32_t roll_count;
  // The rolls counted so far, from the first of the table (or of the part) on.
  std::int32_t counted;
  // How often each pair came up in the rolls counted, by the pair's index.
  std::uint32_t pairs[kPairKinds];
  // How often each index of two pairs (roll_block.h) came up in the rolls counted a block at a
  // time, in four tallies that take the indices in turn, so that the count of one index need not
  // wait for that of the one before; pairs[] takes them in when a step ends.
  std::uint32_t two_pairs[4][kTwoPairsCombinations];
  // The indices of two pairs rolled and not counted yet, from `pending_first` (in rolls, so that
  // a step may end between the two pairs of an index) up to `pending_end`.
  std::uint16_t pending[kTwoPairsWritten];
  int pending_first;
  int pending_end;
  // How a block of words is rolled.
  RollBlock roll;
};

// Seeds the generator with `seed` and starts the count of the table of `roll_count` rolls,
// rounded up to whole rows of ten as the table is; nothing to count where `roll_count` is 0 or
// less.
void start_roll_counts(RollCounts& counts, std::uint32_t seed, std::int32_t roll_count);

// Starts the count of a part of that table alone: its rolls from `first_roll` up to, not
// including, `end_roll`, both taken no further than the table's end (and from 0), so that parts
// that cover the table, counted apart (one a thread or a process, each with its own generator), add
// up to its counts. Seeds the generator with `seed` and jumps it ahead to `first_roll`, which takes
// the same short time for any roll. `roll_count` is then the part's number of rolls: 0 where
// `end_roll` is not above `first_roll`, or the table has no rolls from `first_roll` on.
void start_roll_counts_part(RollCounts& counts, std::uint32_t seed, std::int32_t roll_count,
                            std::int64_t first_roll, std::int64_t end_roll);

// Counts up to `max_rolls` more rolls, no further than the table's end (or the part's).
void count_rolls(RollCounts& counts, std::int32_t max_rolls);

// How often each sum came up in the rolls counted, by the sum's index.
void sum_counts(const RollCounts& counts, std::uint64_t (&sums)[kSumKinds]);

// How often each sum came up among the pairs counted `pairs` (by the pair's index), such as the
// added counts of a table's parts, by the sum's index.
void pair_sums(const std::uint32_t (&pairs)[kPairKinds], std::uint64_t (&sums)[kSumKinds]);

// How many of the 36 pairs of fair dice give the sum of index `sum` (0 to 10): sum s has the share
// (6 - |s - 7|) / 36, the share each sum is measured against.
constexpr int fair_ways(int sum) {
  return sum < 5 ? sum + 1 : 11 - sum;
}

// Pearson's chi-square statistic of the sums counted against fair dice, which give sum s with the
// share (6 - |s - 7|) / 36; 0 where nothing is counted.
double sums_chi_square(const RollCounts& counts);

// The same statistic for the sums of the pairs counted `pairs` (by the pair's index), such as the
// added counts of a table's parts; 0 where all are 0.
double pairs_chi_square(const std::uint32_t (&pairs)[kPairKinds]);

// The probability that a chi-square statistic with 10 degrees of freedom (the sums' 11 kinds, less
// one) is `statistic` or more: the statistic's p-value, from 1 at 0 down to 0 far out.
double chi_square_p_value(double statistic);

}  // namespace dice

#endif  // DICE_ROLL_COUNTS_H_
