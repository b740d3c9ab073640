#include "dice/roll_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dice/roll_table_internal.h"
#include "dice/writer_thread.h"
#include "random/mersenne_twister.h"
#include "testing/failing_output.h"
#include "testing/reference_table.h"
#include "testing/same_text.h"

namespace dice {
namespace {

std::string table(std::uint32_t seed, std::int32_t roll_count,
                  RollPath path = fastest_roll_path()) {
  std::ostringstream out;
  print_roll_table(out, seed, roll_count, path);
  return out.str();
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

// The seed is printed unsigned, and the widest header (ten digits each) reaches the output whole.
// The sink takes the header and at most the first two rows, then fails, so that the table stops.
TEST(RollTable, PrintsTheWidestHeader) {
  const struct {
    std::int32_t asked;
    std::int32_t rounded;
  } cases[] = {
      {10, 10},
      {1000000000, 1000000000},
      {2147483640, 2147483640},
      {2147483647, 2147483640},
  };
  for (const auto& c : cases) {
    const std::string expected = reference_header(4294967295u, c.rounded) +
                                 reference_rows(4294967295u, 0, std::min(c.rounded, 20));
    FailingOutput sink(expected.size(), ENOSPC);
    std::ostream out(&sink);
    print_roll_table(out, 4294967295u, c.asked);
    EXPECT_EQ(sink.text(), expected) << c.asked;
  }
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
      rng::seed_generator(11);
      for (unsigned word = 0; word < words_before; ++word) {
        rng::next_word();
      }
      std::ostringstream out;
      print_roll_rows(out, 0, 20000, path);
      EXPECT_TRUE(same_text(out.str(), reference_rows(11, 0, 20000, words_before)))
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
    rng::seed_generator(99);
    std::ostringstream out;
    print_roll_rows(out, range.first_row_start, range.end_row_start);
    EXPECT_TRUE(
        same_text(out.str(), reference_rows(99, range.first_row_start, range.end_row_start)))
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

// Output that keeps what it is given and the largest single write.
class WriteSizes : public std::stringbuf {
 public:
  std::streamsize largest = 0;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    largest = std::max(largest, size);
    return std::stringbuf::xsputn(data, size);
  }
};

// Whatever block size is asked for, written in turn or on a writer thread, the bytes are the same,
// and the writes are at most a block (held between the smallest and the largest block, which is
// larger on a writer thread), and more than half a block (a block is written when the next group of
// rows might not fit).
TEST(RollTable, PrintsTheSameBytesInAnyBlockSize) {
  const std::string expected = reference_table(7, 100000);
  const std::size_t block_sizes[] = {
      0, 1, kSmallestOutputBlock, 65536, 100000, kOutputBlockSize, kOutputBlockSize * 4,
  };
  for (const OutputWriting writing : {OutputWriting::kInTurn, OutputWriting::kOnWriterThread}) {
    for (const std::size_t block_size : block_sizes) {
      WriteSizes output;
      std::ostream out(&output);
      print_roll_table(out, 7, 99999, fastest_roll_path(), block_size, writing);
      const std::string name =
          std::to_string(block_size) + (writing == OutputWriting::kInTurn ? " in turn" : " writer");
      EXPECT_TRUE(same_text(output.str(), expected)) << name;
      EXPECT_TRUE(out.good()) << name;
      // A build without threads writes in turn whatever is asked.
      const bool on_writer = writing == OutputWriting::kOnWriterThread && DICE_WRITER_THREAD;
      const std::size_t block = std::clamp(block_size, kSmallestOutputBlock,
                                           on_writer ? kWriterBlockSize : kOutputBlockSize);
      EXPECT_LE(output.largest, static_cast<std::streamsize>(block)) << name;
      EXPECT_GT(output.largest, static_cast<std::streamsize>(block) / 2) << name;
    }
  }
}

// The table taken a part at a time, into buffers of any size from the smallest up, is the table;
// each part fits its buffer, only the first holds the header, and every part but the last is more
// than the buffer less the room a group of rows may need.
TEST(RollTableParts, GiveTheTableInPartsThatFitTheBuffer) {
  const std::string expected = reference_table(7, 100000);
  for (const std::size_t capacity :
       {kSmallestOutputBlock, std::size_t{20000}, kOutputBlockSize, kOutputBlockSize * 3}) {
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

// A write that fails, in the first block or a later one: the stream is left bad, nothing more is
// written, and only the rows of the block that failed were drawn (written on a writer thread, also
// those of the block rolled meanwhile).
TEST(RollTable, StopsDrawingAtTheFirstFailedWrite) {
  const std::string rows = reference_rows(5489, 0, 200000);
  const std::string expected = "RNG Seed = 5489\nNumber of rolls = 2147483640\n" + rows;
  const struct {
    OutputWriting writing;
    std::size_t room;
    long blocks_drawn;  // at most, from the block that failed on
  } cases[] = {
      {OutputWriting::kInTurn, 1000, 1},
      {OutputWriting::kInTurn, 3 * kOutputBlockSize, 1},
      {OutputWriting::kOnWriterThread, 1000, 2},
      {OutputWriting::kOnWriterThread, 3 * kOutputBlockSize, 2},
  };
  for (const auto& c : cases) {
    const std::string name =
        std::to_string(c.room) +
        (c.writing == OutputWriting::kInTurn ? " in turn" : " on a writer thread");
    FailingOutput full(c.room, ENOSPC);
    std::ostream out(&full);
    full.report_errors_to(out);
    print_roll_table(out, 5489, 2147483647, kOutputBlockSize, c.writing);  // 13 GB if it went on
    EXPECT_TRUE(out.bad()) << name;
    EXPECT_EQ(full.calls_after_failure(), 0) << name;
    EXPECT_EQ(full.text(), expected.substr(0, c.room)) << name;

    // Find where the generator stands. A block holds at most kOutputBlockSize / 58 rows (58 bytes
    // is the shortest row), of 20 words each; rows are rolled a group of at most 156 ahead of
    // their write.
    const long words_per_block = 20 * (static_cast<long>(kOutputBlockSize) / 58 + 156);
    const long written_words = static_cast<long>(c.room / 58 * 20);
    const long bound = written_words + c.blocks_drawn * words_per_block;
    const std::uint32_t next = rng::next_word();
    std::mt19937 oracle(5489);
    long drawn = 0;
    while (drawn < bound && oracle() != next) {
      ++drawn;
    }
    EXPECT_LT(drawn, bound) << name;
  }
}

}  // namespace
}  // namespace dice
