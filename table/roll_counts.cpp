#include "table/roll_counts.h"

#include <algorithm>
#include <cmath>

#include "random/jump_ahead.h"
#include "random/mersenne_twister.h"
#include "table/roll_table.h"

namespace dice {
namespace {

// A block of words rolls this many rolls: two for each index of two pairs.
constexpr int kRollsPerBlock = 2 * kTwoPairsPerBlock;

// Counts the pending rolls, up to `max_rolls` of them; returns how many it counted.
int count_pending(RollCounts& counts, int max_rolls) {
  const int end = std::min(counts.pending_end, counts.pending_first + max_rolls);
  const int first = counts.pending_first;
  for (int roll = first; roll < end; ++roll) {
    const int two_pairs = counts.pending[roll / 2];
    // The first pair of an index is its quotient by 36, the second its remainder.
    ++counts.pairs[roll % 2 == 0 ? two_pairs / kPairKinds : two_pairs % kPairKinds];
  }
  counts.pending_first = end;
  return end - first;
}

// Adds the counts of the indices of two pairs to those of the pairs, and clears them.
void take_in_two_pairs(RollCounts& counts) {
  for (auto& tally : counts.two_pairs) {
    for (int first = 0; first < kPairKinds; ++first) {
      for (int second = 0; second < kPairKinds; ++second) {
        std::uint32_t& count = tally[first * kPairKinds + second];
        counts.pairs[first] += count;
        counts.pairs[second] += count;
        count = 0;
      }
    }
  }
}

}  // namespace

void start_roll_counts(RollCounts& counts, std::uint32_t seed, std::int32_t roll_count) {
  counts = RollCounts{};
  counts.roll_count = roll_count > 0 ? rounded_roll_count(roll_count) : 0;
  counts.roll = roll_block_on(fastest_roll_path());
  rng::seed_generator(seed);
}

void start_roll_counts_part(RollCounts& counts, std::uint32_t seed, std::int32_t roll_count,
                            std::int64_t first_roll, std::int64_t end_roll) {
  start_roll_counts(counts, seed, roll_count);
  const std::int64_t first = std::clamp<std::int64_t>(first_roll, 0, counts.roll_count);
  const std::int64_t end = std::clamp<std::int64_t>(end_roll, first, counts.roll_count);
  counts.roll_count = static_cast<std::int32_t>(end - first);
  if (counts.roll_count > 0) {
    // Two words a roll.
    rng::jump_ahead(std::uint64_t{2} * static_cast<std::uint64_t>(first));
  }
}

void count_rolls(RollCounts& counts, std::int32_t max_rolls) {
  int left = std::min(std::max(max_rolls, 0), counts.roll_count - counts.counted);
  int counted = count_pending(counts, left);
  left -= counted;
  // Whole blocks, into the counts of the indices of two pairs; the padding's indices are left
  // out.
  std::uint16_t two_pairs[kTwoPairsWritten];
  for (; left >= kRollsPerBlock; left -= kRollsPerBlock) {
    counts.roll(two_pairs);
    static_assert(kTwoPairsPerBlock % 4 == 0, "the tallies take a block's indices in turn");
    for (int index = 0; index < kTwoPairsPerBlock; index += 4) {
      ++counts.two_pairs[0][two_pairs[index]];
      ++counts.two_pairs[1][two_pairs[index + 1]];
      ++counts.two_pairs[2][two_pairs[index + 2]];
      ++counts.two_pairs[3][two_pairs[index + 3]];
    }
    counted += kRollsPerBlock;
  }
  if (left > 0) {
    counts.roll(counts.pending);
    counts.pending_first = 0;
    counts.pending_end = kRollsPerBlock;
    counted += count_pending(counts, left);
  }
  take_in_two_pairs(counts);
  counts.counted += counted;
}

void sum_counts(const RollCounts& counts, std::uint64_t (&sums)[kSumKinds]) {
  pair_sums(counts.pairs, sums);
}

void pair_sums(const std::uint32_t (&pairs)[kPairKinds], std::uint64_t (&sums)[kSumKinds]) {
  std::fill(sums, sums + kSumKinds, 0);
  for (int pair = 0; pair < kPairKinds; ++pair) {
    // Faces from 0, so the sum's index is their sum.
    sums[pair / 6 + pair % 6] += pairs[pair];
  }
}

double sums_chi_square(const RollCounts& counts) {
  return pairs_chi_square(counts.pairs);
}

double pairs_chi_square(const std::uint32_t (&pairs)[kPairKinds]) {
  std::uint64_t sums[kSumKinds];
  pair_sums(pairs, sums);
  std::uint64_t rolls = 0;
  for (const std::uint64_t count : sums) {
    rolls += count;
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
