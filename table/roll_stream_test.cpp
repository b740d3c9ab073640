#include "table/roll_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "random/mersenne_twister.h"
#include "table/csv_rows.h"
#include "table/roll_bytes.h"
#include "table/roll_counts.h"
#include "table/roll_table.h"
#include "testing/reference_table.h"
#include "testing/same_text.h"

namespace dice {
namespace {

// The pairs of `count` rolls of the standard generator for `seed`, from roll `first` on: two
// words a roll, each die its word's remainder modulo 6.
std::vector<int> oracle_pairs(std::uint32_t seed, std::int64_t first, std::int64_t count) {
  std::mt19937 oracle(seed);
  oracle.discard(static_cast<unsigned long long>(2 * first));
  std::vector<int> pairs;
  for (std::int64_t roll = 0; roll < count; ++roll) {
    const auto a = static_cast<int>(oracle() % 6u);
    const auto b = static_cast<int>(oracle() % 6u);
    pairs.push_back(6 * a + b);
  }
  return pairs;
}

// Runs of every length from one roll to more than a run, odd ones among them, so that runs start
// at either pair of an index and block ends fall inside them, from the table's start and from an
// odd roll, on every path: the standard generator's rolls, in order, up to the range's end.
TEST(RollStream, GivesTheRollsInRunsOfAnyLength) {
  const struct {
    std::int32_t roll_count;
    std::int64_t first_roll;
    std::int64_t end_roll;
  } ranges[] = {{25, 0, 30}, {5000, 311, 5000}, {5000, 3, 4999}, {100000, 99990, 2147483647}};
  for (const RollPath path :
       {RollPath::kPortable, RollPath::kAvx2, RollPath::kAvx512, RollPath::kSimd128}) {
    if (!roll_path_available(path)) {
      continue;
    }
    for (const auto& range : ranges) {
      for (const int length : {1, 2, 3, 311, 312, 313, 1559, 1560, 1561, 5000}) {
        RollStream stream(7, range.roll_count, range.first_roll, range.end_roll,
                          roll_block_on(path));
        const std::int64_t end =
            std::min<std::int64_t>(range.end_roll, rounded_roll_count(range.roll_count));
        const std::vector<int> expected = oracle_pairs(7, range.first_roll, end - range.first_roll);
        EXPECT_EQ(stream.first_roll(), range.first_roll);
        ASSERT_EQ(stream.rolls_left(), end - range.first_roll);
        std::vector<int> given;
        while (stream.rolls_left() > 0) {
          const std::int64_t left = stream.rolls_left();
          const RollRun run = stream.next_run(length);
          ASSERT_EQ(run.size(), std::min<std::int64_t>({length, left, kRollsPerRun}));
          ASSERT_LE(run.first, 1);
          for (int roll = 0; roll < run.size(); ++roll) {
            given.push_back(run.pair(roll));
          }
        }
        EXPECT_EQ(stream.next_run(length).size(), 0);
        EXPECT_EQ(given, expected) << "runs of " << length << " from " << range.first_roll
                                   << ", path " << static_cast<int>(path);
      }
    }
  }
}

// Rolls passed over are gone, whatever the runs before: the next run starts after them.
TEST(RollStream, SkipsRolls) {
  const std::vector<int> expected = oracle_pairs(3, 0, 10000);
  for (const std::int64_t before : {0, 1, 312, 1561}) {
    for (const std::int64_t skipped : {0, 1, 311, 1560, 3121}) {
      RollStream stream(3, 10000, 0, 10000);
      stream.skip(before);
      stream.skip(skipped);
      const RollRun run = stream.next_run(100);
      ASSERT_EQ(run.size(), 100);
      for (int roll = 0; roll < 100; ++roll) {
        ASSERT_EQ(run.pair(roll), expected[static_cast<std::size_t>(before + skipped + roll)])
            << before << " then " << skipped << ", roll " << roll;
      }
      EXPECT_EQ(stream.rolls_left(), 10000 - before - skipped - 100);
    }
  }
}

// A range is taken into the table: no rolls before 0 or past the rounded count, none for a count
// of 0 or less.
TEST(RollStream, TakesTheRangeIntoTheTable) {
  const struct {
    std::int32_t roll_count;
    std::int64_t first_roll;
    std::int64_t end_roll;
    std::int64_t first;
    std::int64_t rolls;
  } cases[] = {{25, -5, 10, 0, 10}, {25, 20, 40, 20, 10}, {25, 30, 40, 30, 0},
               {25, 20, 10, 20, 0}, {0, 0, 10, 0, 0},     {-3, 0, 10, 0, 0}};
  for (const auto& c : cases) {
    const RollStream stream(1, c.roll_count, c.first_roll, c.end_roll);
    EXPECT_EQ(stream.first_roll(), c.first) << c.roll_count << " " << c.first_roll;
    EXPECT_EQ(stream.rolls_left(), c.rolls) << c.roll_count << " " << c.first_roll;
  }
}

// Producers of each kind open at once, for two seeds, their parts taken in turn: each gives its
// own seed's bytes or counts, as each has a generator of its own.
TEST(RollStream, ProducersOpenAtOnceEachGiveTheirOwnSeeds) {
  const std::uint32_t seeds[2] = {1, 2};
  const std::int32_t kRolls = 100000;
  std::vector<char> buffer(kSmallestCsvBlock);
  // Text and CSV.
  {
    RollTableParts tables[2] = {{seeds[0], kRolls}, {seeds[1], kRolls}};
    CsvTableParts csvs[2] = {{seeds[0], kRolls}, {seeds[1], kRolls}};
    std::string texts[2];
    std::string csv_texts[2];
    while (!tables[0].done() || !tables[1].done() || !csvs[0].done() || !csvs[1].done()) {
      for (int t = 0; t < 2; ++t) {
        texts[t].append(buffer.data(), tables[t].next_part(buffer.data(), kSmallestOutputBlock));
        csv_texts[t].append(buffer.data(), csvs[t].next_part(buffer.data(), buffer.size()));
      }
    }
    for (int t = 0; t < 2; ++t) {
      EXPECT_TRUE(same_text(texts[t], reference_table(seeds[t], kRolls))) << seeds[t];
      const std::vector<int> pairs = oracle_pairs(seeds[t], 0, kRolls);
      std::string expected = "roll,first,second,sum\r\n";
      for (std::size_t roll = 0; roll < pairs.size(); ++roll) {
        const int a = pairs[roll] / 6 + 1;
        const int b = pairs[roll] % 6 + 1;
        expected += std::to_string(roll) + "," + std::to_string(a) + "," + std::to_string(b) + "," +
                    std::to_string(a + b) + "\r\n";
      }
      EXPECT_TRUE(same_text(csv_texts[t], expected)) << seeds[t];
    }
  }
  // Bytes and counts.
  {
    static RollBytes bytes[2];
    static RollCounts counts[2];
    for (int t = 0; t < 2; ++t) {
      bytes[t] = RollBytes(seeds[t], kRolls, 0);
      counts[t] = RollCounts(seeds[t], kRolls);
    }
    std::vector<std::uint8_t> given[2];
    std::uint8_t part[1001];
    while (bytes[0].rolls_left() > 0 || counts[1].counted() < kRolls) {
      for (int t = 0; t < 2; ++t) {
        const std::size_t length = bytes[t].next_part(part, sizeof part);
        given[t].insert(given[t].end(), part, part + length);
        counts[t].count(777);
      }
    }
    for (int t = 0; t < 2; ++t) {
      const std::vector<int> pairs = oracle_pairs(seeds[t], 0, kRolls);
      std::vector<std::uint8_t> expected;
      std::uint32_t expected_counts[kPairKinds] = {};
      for (const int pair : pairs) {
        expected.push_back(static_cast<std::uint8_t>(pair / 6 + 1));
        expected.push_back(static_cast<std::uint8_t>(pair % 6 + 1));
        ++expected_counts[pair];
      }
      EXPECT_EQ(given[t], expected) << seeds[t];
      for (int pair = 0; pair < kPairKinds; ++pair) {
        EXPECT_EQ(counts[t].pairs()[pair], expected_counts[pair]) << seeds[t] << ", pair " << pair;
      }
    }
  }
}

}  // namespace
}  // namespace dice
