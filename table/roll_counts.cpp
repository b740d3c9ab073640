#include "table/roll_counts.h"

#include <algorithm>
#include <cmath>

#include "table/roll_table.h"

namespace dice {

RollCounts::RollCounts(std::uint32_t seed, std::int32_t roll_count)
    : RollCounts(seed, roll_count, 0, kLargestRollCount) {}

RollCounts::RollCounts(std::uint32_t seed, std::int32_t roll_count, std::int64_t first_roll,
                       std::int64_t end_roll)
    : rolls_(seed, roll_count, first_roll, end_roll),
      roll_count_(static_cast<std::int32_t>(rolls_.rolls_left())) {}

void RollCounts::count(std::int32_t max_rolls) {
  for (std::int64_t left = std::min<std::int64_t>(std::max(max_rolls, 0), rolls_.rolls_left());
       left > 0; left -= kRollsPerRun) {
    const RollRun run =
        rolls_.next_run(static_cast<int>(std::min<std::int64_t>(left, kRollsPerRun)));
    int roll = run.first;
    if (roll < run.end && roll % 2 == 1) {
      // The second pair of an index alone.
      ++pairs_[pair_of(run.two_pairs[roll / 2], true)];
      ++roll;
    }
    // Whole indices, into the tallies of the indices of two pairs, four at a time.
    const std::uint16_t* index = run.two_pairs + roll / 2;
    const std::uint16_t* const whole_end = run.two_pairs + run.end / 2;
    for (; whole_end - index >= 4; index += 4) {
      ++two_pairs_[0][index[0]];
      ++two_pairs_[1][index[1]];
      ++two_pairs_[2][index[2]];
      ++two_pairs_[3][index[3]];
    }
    roll = static_cast<int>(2 * (index - run.two_pairs));
    for (; roll < run.end; ++roll) {
      ++pairs_[pair_of(run.two_pairs[roll / 2], roll % 2 != 0)];
    }
  }
  // The tallies into the counts of the pairs, and cleared.
  for (auto& tally : two_pairs_) {
    for (int first = 0; first < kPairKinds; ++first) {
      for (int second = 0; second < kPairKinds; ++second) {
        std::uint32_t& count = tally[first * kPairKinds + second];
        pairs_[first] += count;
        pairs_[second] += count;
        count = 0;
      }
    }
  }
}

void sum_counts(const std::uint32_t (&pairs)[kPairKinds], std::uint64_t (&sums)[kSumKinds]) {
  std::fill(sums, sums + kSumKinds, 0);
  for (int pair = 0; pair < kPairKinds; ++pair) {
    // Faces from 0, so the sum's index is their sum.
    sums[pair / 6 + pair % 6] += pairs[pair];
  }
}

double pairs_chi_square(const std::uint32_t (&pairs)[kPairKinds]) {
  std::uint64_t sums[kSumKinds];
  sum_counts(pairs, sums);
  std::uint64_t rolls = 0;
  for (const std::uint64_t sum : sums) {
    rolls += sum;
  }
  if (rolls == 0) {
    return 0;
  }
  double statistic = 0;
  for (int sum = 0; sum < kSumKinds; ++sum) {
    const double expected = fair_ways(sum) / 36.0 * static_cast<double>(rolls);
    const double difference = static_cast<double>(sums[sum]) - expected;
    statistic += difference * difference / expected;
  }
  return statistic;
}

double chi_square_p_value(double statistic) {
  // With an even number of degrees of freedom, 2k, the upper tail is exactly
  // e^(-x/2) * sum over i < k of (x/2)^i / i!; here k = 5.
  const double half = std::max(statistic, 0.0) / 2;
  // Far out the tail is below the smallest double (from about x = 1500), and the sum alone would
  // overflow (from about x = 2.8e77, or an infinite x) into 0 times infinity: 0 there.
  if (half >= 10000) {
    return 0;
  }
  double term = 1;
  double sum = 1;
  for (int i = 1; i < 5; ++i) {
    term *= half / i;
    sum += term;
  }
  return std::exp(-half) * sum;
}

}  // namespace dice
