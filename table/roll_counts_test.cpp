#include "table/roll_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "table/roll_table.h"
#include "testing/table_text.h"

namespace dice {
namespace {

// The pairs of the table the program prints for `seed` and `roll_count`, by their index, in
// order, read from its text: every "a-b" after a row's label.
std::vector<int> printed_pairs(std::uint32_t seed, std::int32_t roll_count) {
  const std::string text = table_text(seed, roll_count);
  std::vector<int> pairs;
  for (std::size_t dash = text.find('-'); dash != std::string::npos;
       dash = text.find('-', dash + 1)) {
    pairs.push_back((text[dash - 1] - '1') * 6 + (text[dash + 1] - '1'));
  }
  return pairs;
}

// In steps of any size (one roll, odd sizes, a block's 312 rolls and one either side, many blocks,
// the whole table at once), for tables that end inside a block and at a block's end: after each
// step, the counts are those of the table's rolls up to there.
TEST(RollCounts, EqualTheCountsOfThePrintedTable) {
  const struct {
    std::uint32_t seed;
    std::int32_t roll_count;
  } tables[] = {{1, 25}, {5489, 3120}, {7, 99999}, {4294967295u, 100001}};
  static RollCounts counts;
  for (const auto& table : tables) {
    const std::vector<int> printed = printed_pairs(table.seed, table.roll_count);
    for (const std::int32_t step : {1, 7, 311, 312, 313, 1000, 4681, 2147483647}) {
      if (step < 300 && printed.size() > 5000) {
        continue;  // the short steps on the small tables only
      }
      counts = RollCounts(table.seed, table.roll_count);
      EXPECT_EQ(counts.roll_count(), static_cast<std::int32_t>(printed.size()));
      std::uint32_t expected[kPairKinds] = {};
      std::int32_t before = 0;
      while (before < counts.roll_count()) {
        counts.count(step);
        ASSERT_EQ(counts.counted(), std::min(before + step, counts.roll_count())) << step;
        for (; before < counts.counted(); ++before) {
          ++expected[printed[static_cast<std::size_t>(before)]];
        }
        for (int pair = 0; pair < kPairKinds; ++pair) {
          ASSERT_EQ(counts.pairs()[pair], expected[pair])
              << "seed " << table.seed << ", " << table.roll_count << " rolls, steps of " << step
              << ", " << counts.counted() << " counted, pair " << pair;
        }
      }
    }
  }
}

// Parts that cover a table, cut anywhere (inside a row, inside a block, at a block's ends, empty
// parts, a part past the end), each counted from its own jump in steps: each part's counts are
// those of the printed rolls in it, so that the parts add up to the table's.
TEST(RollCounts, CountAPartOfATableFromItsFirstRoll) {
  const struct {
    std::uint32_t seed;
    std::int32_t roll_count;
    std::vector<std::int64_t> cuts;  // the parts run from each cut to the next
  } tables[] = {
      {1, 10, {0, 5, 10}},
      {1, 10, {0, 3, 6, 10}},
      {1, 25, {0, 1, 1, 2, 29, 30, 31, 2147483647}},
      {5489, 3120, {0, 311, 312, 313, 623, 624, 625, 1560, 3119, 3120}},
      {4294967295u, 100001, {0, 33337, 66674, 100010}},
  };
  static RollCounts counts;
  for (const auto& table : tables) {
    const std::vector<int> printed = printed_pairs(table.seed, table.roll_count);
    const auto rolls = static_cast<std::int64_t>(printed.size());
    for (std::size_t cut = 0; cut + 1 < table.cuts.size(); ++cut) {
      const std::int64_t first = table.cuts[cut];
      const std::int64_t end = table.cuts[cut + 1];
      counts = RollCounts(table.seed, table.roll_count, first, end);
      const std::int64_t in_table = std::max<std::int64_t>(std::min(end, rolls) - first, 0);
      ASSERT_EQ(counts.roll_count(), in_table) << table.seed << " from " << first << " to " << end;
      std::uint32_t expected[kPairKinds] = {};
      for (std::int64_t roll = first; roll < first + in_table; ++roll) {
        ++expected[printed[static_cast<std::size_t>(roll)]];
      }
      while (counts.counted() < counts.roll_count()) {
        counts.count(7919);
      }
      for (int pair = 0; pair < kPairKinds; ++pair) {
        ASSERT_EQ(counts.pairs()[pair], expected[pair])
            << "seed " << table.seed << " from " << first << " to " << end << ", pair " << pair;
      }
    }
  }
}

// A part that has no roll of the table counts none, wherever its ends are.
TEST(RollCounts, CountNothingInAPartWithNoRollOfTheTable) {
  const struct {
    std::int32_t roll_count;
    std::int64_t first_roll;
    std::int64_t end_roll;
  } parts[] = {{25, 30, 40}, {25, 31, 2147483647}, {25, 20, 20}, {25, 20, 10},
               {0, 0, 10},   {-5, 0, 10},          {25, -5, 0}};
  static RollCounts counts;
  for (const auto& part : parts) {
    counts = RollCounts(3, part.roll_count, part.first_roll, part.end_roll);
    counts.count(1000);
    EXPECT_EQ(counts.roll_count(), 0) << part.roll_count << " " << part.first_roll;
    EXPECT_EQ(counts.counted(), 0) << part.roll_count << " " << part.first_roll;
    EXPECT_EQ(std::count(std::begin(counts.pairs()), std::end(counts.pairs()), 0u), kPairKinds);
  }
}

TEST(RollCounts, CountNothingForACountOfZeroOrLessOrAStepOfNone) {
  static RollCounts counts;
  for (const std::int32_t roll_count : {0, -1, -2147483647 - 1}) {
    counts = RollCounts(3, roll_count);
    counts.count(1000);
    EXPECT_EQ(counts.roll_count(), 0) << roll_count;
    EXPECT_EQ(counts.counted(), 0) << roll_count;
  }
  counts = RollCounts(3, 11);
  EXPECT_EQ(counts.roll_count(), 20);
  for (const std::int32_t step : {0, -5, -2147483647 - 1}) {
    counts.count(step);
    EXPECT_EQ(counts.counted(), 0) << step;
  }
  counts.count(2147483647);
  EXPECT_EQ(counts.counted(), 20);
  std::uint32_t total = 0;
  for (const std::uint32_t count : counts.pairs()) {
    total += count;
  }
  EXPECT_EQ(total, 20u);
}

TEST(RollCounts, SumTheCountsOfThePairs) {
  std::uint32_t pairs[kPairKinds];
  for (int pair = 0; pair < kPairKinds; ++pair) {
    pairs[pair] = static_cast<std::uint32_t>(pair + 1);
  }
  std::uint64_t sums[kSumKinds];
  sum_counts(pairs, sums);
  // Sum 2 is pair 1-1 (index 0) alone; sum 7 the six pairs 1-6 (5), 2-5 (10), 3-4 (15), 4-3 (20),
  // 5-2 (25) and 6-1 (30); sum 12 is 6-6 (35) alone.
  EXPECT_EQ(sums[0], 1u);
  EXPECT_EQ(sums[5], 6u + 11 + 16 + 21 + 26 + 31);
  EXPECT_EQ(sums[10], 36u);
  std::uint64_t total = 0;
  for (const std::uint64_t sum : sums) {
    total += sum;
  }
  EXPECT_EQ(total, 36u * 37 / 2);
}

// Each sum's share for fair dice: the pairs of faces that give it, found by listing the 36.
TEST(RollCounts, GiveEachSumThePairsOfFairDiceThatMakeIt) {
  int ways[kSumKinds] = {};
  for (int first = 1; first <= 6; ++first) {
    for (int second = 1; second <= 6; ++second) {
      ++ways[first + second - 2];
    }
  }
  for (int sum = 0; sum < kSumKinds; ++sum) {
    EXPECT_EQ(fair_ways(sum), ways[sum]) << "sum " << sum + 2;
  }
}

TEST(RollCounts, MeasureTheSumsAgainstFairDice) {
  std::uint32_t pairs[kPairKinds] = {};
  EXPECT_EQ(pairs_chi_square(pairs), 0.0);  // nothing counted
  // Each pair once: every sum exactly as often as fair dice give it.
  for (std::uint32_t& count : pairs) {
    count = 1;
  }
  // Near, not equal: a processor that keeps doubles wider in its registers (x87) leaves a trace.
  EXPECT_NEAR(pairs_chi_square(pairs), 0.0, 1e-12);
  // 36 rolls, all 1-1: sum 2 came up 36 times for 1 expected, (36 - 1)^2 / 1; each other sum 0
  // times for E expected, adding E, and those E add up to 35.
  for (std::uint32_t& count : pairs) {
    count = 0;
  }
  pairs[0] = 36;
  EXPECT_DOUBLE_EQ(pairs_chi_square(pairs), 35.0 * 35 + 35);
  // 72 rolls, each pair twice but for two moved from 6-6 to 6-1: every sum as fair dice give it
  // but 12 (0 for 2 expected) and 7 (14 for 12 expected).
  for (std::uint32_t& count : pairs) {
    count = 2;
  }
  pairs[35] = 0;   // sum 12: 0 for 2 expected, adds 2
  pairs[30] += 2;  // sum 7: 14 for 12 expected, adds 4 / 12
  EXPECT_DOUBLE_EQ(pairs_chi_square(pairs), 2.0 + 4.0 / 12);
}

// The upper tail of chi-square with 10 degrees of freedom, at the points that tables of it give
// for 0.99, 0.5, 0.05 and 0.01, to their four digits.
TEST(RollCounts, GiveTheUpperTailWithTenDegreesOfFreedom) {
  EXPECT_DOUBLE_EQ(chi_square_p_value(0), 1.0);
  const struct {
    double statistic;
    double p_value;
  } points[] = {{2.558, 0.99}, {9.342, 0.5}, {18.307, 0.05}, {23.209, 0.01}};
  for (const auto& point : points) {
    EXPECT_NEAR(chi_square_p_value(point.statistic), point.p_value, 5e-5) << point.statistic;
  }
  EXPECT_LT(chi_square_p_value(1260), 1e-200);
  // A probability however large the statistic, where the sum of the terms would overflow.
  for (const double far : {20000.0, 2.8e77, 1e300, std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(chi_square_p_value(far), 0.0) << far;
  }
}

}  // namespace
}  // namespace dice
