// How often each roll came up in a roll table, counted from its rolls without making the table's
// text: the 36 pairs of dice, the sums 2 to 12, and Pearson's chi-square statistic of
// the sums against fair dice. A count goes in steps, so that a caller can show its progress and
// stop it.

#ifndef DICE_ROLL_COUNTS_H_
#define DICE_ROLL_COUNTS_H_

#include <cstddef>
#include <cstdint>

#include "table/roll_block.h"
#include "table/roll_stream.h"

namespace dice {

// The sums of two dice, 2 to 12: sum s has the index s - 2. The pairs are kPairKinds
// (roll_block.h).
constexpr int kSumKinds = 11;

// The counts of a table's rolls, or of a part of them, taken from the table's rolls
// (roll_stream.h), which it rolls with a generator of its own.
class RollCounts {
 public:
  // Nothing to count.
  RollCounts() = default;

  // The count of the table of `roll_count` rolls, rounded up to whole rows of ten as the table
  // is; nothing to count where `roll_count` is 0 or less.
  RollCounts(std::uint32_t seed, std::int32_t roll_count);

  // The count of a part of that table alone: its rolls from `first_roll` up to, not including,
  // `end_roll`, both taken no further than the table's end (and from 0), so that parts that cover
  // the table, counted apart (one a thread or a process, each with its own generator), add up to
  // its counts. The generator jumps ahead to `first_roll`, which takes the same short time for any
  // roll. roll_count() is then the part's number of rolls: 0 where `end_roll` is not above
  // `first_roll`, or the table has no rolls from `first_roll` on.
  RollCounts(std::uint32_t seed, std::int32_t roll_count, std::int64_t first_roll,
             std::int64_t end_roll);

  // Counts up to `max_rolls` more rolls, no further than the table's end (or the part's).
  void count(std::int32_t max_rolls);

  // All there are to count: the table's rounded number of rolls, or the number in the part.
  std::int32_t roll_count() const { return roll_count_; }

  // The rolls counted so far, from the first of the table (or of the part) on.
  std::int32_t counted() const {
    return roll_count_ - static_cast<std::int32_t>(rolls_.rolls_left());
  }

  // How often each pair came up in the rolls counted, by the pair's index.
  const std::uint32_t (&pairs() const)[kPairKinds] { return pairs_; }

 private:
  RollStream rolls_;
  std::int32_t roll_count_ = 0;
  std::uint32_t pairs_[kPairKinds] = {};
  // How often each index of two pairs (roll_block.h) came up in the rolls counted an index at a
  // time, in four tallies that take the indices in turn, so that the count of one index need not
  // wait for that of the one before; pairs_ takes them in when a step ends.
  std::uint32_t two_pairs_[4][kTwoPairsCombinations] = {};
};

// How often each sum came up among the pairs counted `pairs` (by the pair's index), by the sum's
// index.
void sum_counts(const std::uint32_t (&pairs)[kPairKinds], std::uint64_t (&sums)[kSumKinds]);

// How many of the 36 pairs of fair dice give the sum of index `sum` (0 to 10): sum s has the share
// (6 - |s - 7|) / 36, the share each sum is measured against.
constexpr int fair_ways(int sum) {
  return sum < 5 ? sum + 1 : 11 - sum;
}

// Pearson's chi-square statistic of the sums of the pairs counted `pairs` (by the pair's index:
// a count's, or the added counts of a table's parts) against fair dice (fair_ways()); 0 where all
// are 0.
double pairs_chi_square(const std::uint32_t (&pairs)[kPairKinds]);

// The probability that a chi-square statistic with 10 degrees of freedom (the sums' 11 kinds, less
// one) is `statistic` or more: the statistic's p-value, from 1 at 0 down to 0 far out.
double chi_square_p_value(double statistic);

}  // namespace dice

#endif  // DICE_ROLL_COUNTS_H_
