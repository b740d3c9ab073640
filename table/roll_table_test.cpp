#include "table/roll_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "random/mersenne_twister.h"
#include "table/roll_table_internal.h"
#include "testing/reference_table.h"
#include "testing/same_text.h"
#include "testing/table_text.h"

namespace dice {
namespace {

std::string table(std::uint32_t seed, std::int32_t roll_count,
                  RollPath path = fastest_roll_path()) {
  RollTablePartsOn parts(seed, roll_count, path);
  return table_text(parts);
}

// Every path, by name.
const struct {
  RollPath path;
  const char* name;
} kRollPaths[] = {{RollPath::kPortable, "portable"},
                  {RollPath::kAvx2, "avx2"},
                  {RollPath::kAvx512, "avx512"},
                  {RollPath::kSimd128, "simd128"}};

// The paths that this processor can take; the portable one is always among them.
std::vector<RollPath> available_paths() {
  std::vector<RollPath> paths;
  for (const auto& path : kRollPaths) {
    if (roll_path_available(path.path)) {
      paths.push_back(path.path);
    }
  }
  return paths;
}

// The line of the table that holds the row starting at `row_start`.
std::string row_line(const std::string& text, std::int32_t row_start) {
  std::istringstream lines(text);
  std::string line;
  for (int skip = 0; skip < 2 + row_start / 10; ++skip) {
    std::getline(lines, line);
  }
  std::getline(lines, line);
  return line;
}

TEST(RollTable, PrintsThePublishedRowsForSeed1) {
  EXPECT_EQ(table(1, 25),
            "RNG Seed = 1\n"
            "Number of rolls = 30\n"
            "   0:  2-6  1-3  2-2  6-6  6-1  3-4  5-6  2-1  1-4  3-5  \n"
            "  10:  1-4  3-5  4-1  5-3  6-5  3-3  4-4  2-4  6-1  3-3  \n" +
                row_line(reference_table(1, 30), 20) + "\n");
}

TEST(RollTable, PrintsThePublishedRowsForSeeds5489And0) {
  EXPECT_EQ(table(5489, 10),
            "RNG Seed = 5489\n"
            "Number of rolls = 10\n"
            "   0:  3-1  3-6  5-2  6-6  1-2  2-6  1-1  6-1  4-5  2-5  \n");
  EXPECT_EQ(table(0, 1),
            "RNG Seed = 0\n"
            "Number of rolls = 10\n"
            "   0:  3-4  6-1  2-4  2-2  2-4  6-3  1-4  5-3  1-1  3-4  \n");
}

TEST(RollTable, RoundsUpToWholeRows) {
  struct {
    std::int32_t asked;
    std::int32_t rounded;
  } const cases[] = {
      {1, 10},
      {9, 10},
      {10, 10},
      {11, 20},
      {25, 30},
      {2147483630, 2147483630},
      {2147483631, 2147483640},
      {2147483640, 2147483640},
      {2147483641, 2147483640},
      {2147483647, 2147483640},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rounded_roll_count(c.asked), c.rounded) << c.asked;
  }
  for (const std::int32_t asked : {1, 10, 11}) {
    const std::int32_t rounded = rounded_roll_count(asked);
    EXPECT_TRUE(same_text(table(77, asked), reference_table(77, rounded))) << asked;
  }
}

TEST(RollTable, WidensRowLabelsPastFourCharacters) {
  const std::string text = table(3, 10001);
  EXPECT_EQ(row_line(text, 0).substr(0, 7), "   0:  ");
  EXPECT_EQ(row_line(text, 10).substr(0, 7), "  10:  ");
  EXPECT_EQ(row_line(text, 100).substr(0, 7), " 100:  ");
  EXPECT_EQ(row_line(text, 1000).substr(0, 7), "1000:  ");
  EXPECT_EQ(row_line(text, 9990).substr(0, 7), "9990:  ");
  EXPECT_EQ(row_line(text, 10000).substr(0, 8), "10000:  ");
}

// Large enough to fill the row buffer several times over, so rows straddle its flushes.
TEST(RollTable, MatchesAPlainRenderingAcrossManyBlocks) {
  for (const std::uint32_t seed : {0u, 5489u, 4294967295u}) {
    EXPECT_TRUE(same_text(table(seed, 23456), reference_table(seed, 23460))) << seed;
  }
}

// Every path this processor can take prints the same bytes: for counts that end inside a block of
// generator words and inside a group of blocks, and for tables that fill the row buffer many
// times over.
TEST(RollTable, EveryAvailablePathPrintsTheSameTable) {
  ASSERT_TRUE(roll_path_available(RollPath::kPortable));
  for (const RollPath path : available_paths()) {
    for (const std::int32_t rounded : {10, 310, 320, 1560, 1570, 3120, 23460, 200000}) {
      for (const std::uint32_t seed : {0u, 5489u}) {
        EXPECT_TRUE(same_text(table(seed, rounded, path), reference_table(seed, rounded)))
            << "path " << static_cast<int>(path) << ", seed " << seed << ", " << rounded;
      }
    }
  }
  // The widest path available is the one taken.
  EXPECT_EQ(fastest_roll_path(), available_paths().back());
  std::cout << "paths available here: " << available_paths().size() << "\n";
}

// Rows drawn from a generator that stands anywhere in its sequence, not only at the start of a
// block of words.
TEST(RollTable, RowsContinueFromWhereverTheGeneratorStands) {
  for (const RollPath path : available_paths()) {
    for (const unsigned words_before : {1u, 20u, 623u, 624u, 4000u}) {
      rng::GeneratorState generator;
      rng::seed_generator(generator, 11);
      for (unsigned word = 0; word < words_before; ++word) {
        rng::next_word(generator);
      }
      RollTablePartsOn rows(generator, 0, 20000, path);
      EXPECT_TRUE(same_text(table_text(rows), reference_rows(11, 0, 20000, words_before)))
          << "path " << static_cast<int>(path) << ", after " << words_before << " words";
    }
  }
}

// Rows with nine- and ten-digit labels, up to the last row of the largest table, written without
// drawing the billions of words before them. Each range fills the row buffer many times over, so
// a row that needs more room than the buffer keeps for it writes past the buffer (which the
// sanitizer build reports) or breaks the text.
TEST(RollTable, WritesTheWidestRowLabels) {
  const struct {
    std::int32_t first_row_start;
    std::int32_t end_row_start;
  } ranges[] = {
      {999900000, 1000100000},
      {2147383640, 2147483640},
  };
  for (const auto& range : ranges) {
    rng::GeneratorState generator;
    rng::seed_generator(generator, 99);
    RollTablePartsOn rows(generator, range.first_row_start, range.end_row_start,
                          fastest_roll_path());
    EXPECT_TRUE(
        same_text(table_text(rows), reference_rows(99, range.first_row_start, range.end_row_start)))
        << range.first_row_start;
  }
}

// The size worked out in advance is the size printed, across the widths of the seed and of the
// labels.
TEST(RollTable, KnowsItsSizeBeforePrinting) {
  for (const std::uint32_t seed : {0u, 4294967295u}) {
    for (const std::int32_t roll_count : {1, 25, 99990, 100000, 100001, 1000010}) {
      EXPECT_EQ(roll_table_size(seed, roll_count),
                reference_table(seed, rounded_roll_count(roll_count)).size())
          << seed << ", " << roll_count;
    }
  }
}

// The table taken a part at a time, into buffers of any size from the smallest up, is the table;
// each part fits its buffer, only the first holds the header, and every part but the last is more
// than the buffer less the room a group of rows may need.
TEST(RollTableParts, GiveTheTableInPartsThatFitTheBuffer) {
  const std::string expected = reference_table(7, 100000);
  for (const std::size_t capacity :
       {kSmallestOutputBlock, std::size_t{20000}, std::size_t{1} << 18, std::size_t{3} << 18}) {
    std::vector<char> buffer(capacity);
    RollTableParts parts(7, 99999);
    std::string text;
    std::vector<std::size_t> lengths;
    while (!parts.done()) {
      lengths.push_back(parts.next_part(buffer.data(), capacity));
      text.append(buffer.data(), lengths.back());
    }
    EXPECT_EQ(parts.next_part(buffer.data(), capacity), 0u) << capacity;
    EXPECT_TRUE(same_text(text, expected)) << capacity;
    for (std::size_t part = 0; part < lengths.size(); ++part) {
      EXPECT_LE(lengths[part], capacity) << capacity << ", part " << part;
      if (part + 1 < lengths.size()) {
        EXPECT_GT(lengths[part], capacity - 10500) << capacity << ", part " << part;
      }
    }
  }
}

// A count of 0 or less is no table at all; the header is there for every positive one.
TEST(RollTableParts, MakeNoTableForACountOfZeroOrLess) {
  std::vector<char> buffer(kSmallestOutputBlock);
  for (const std::int32_t roll_count : {0, -1, -2147483647 - 1}) {
    RollTableParts parts(5, roll_count);
    EXPECT_TRUE(parts.done()) << roll_count;
    EXPECT_EQ(parts.next_part(buffer.data(), buffer.size()), 0u) << roll_count;
  }
  RollTableParts parts(5, 1);
  EXPECT_FALSE(parts.done());
  const std::size_t length = parts.next_part(buffer.data(), buffer.size());
  EXPECT_EQ(std::string(buffer.data(), length), reference_table(5, 10));
  EXPECT_TRUE(parts.done());
}

}  // namespace
}  // namespace dice
