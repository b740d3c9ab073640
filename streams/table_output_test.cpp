#include "streams/table_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <sstream>
#include <string>

#include "random/mersenne_twister.h"
#include "testing/failing_output.h"
#include "testing/reference_table.h"
#include "testing/same_text.h"

namespace dice {
namespace {

// The seed is printed unsigned, and the widest header (ten digits each) reaches the output whole.
// The sink takes the header and at most the first two rows, then fails, so that the table stops.
TEST(TableOutput, PrintsTheWidestHeader) {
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
// and the writes are at most a block (held between the smallest and the largest block), and more
// than half a block (a block is written when the next group of rows might not fit).
TEST(TableOutput, PrintsTheSameBytesInAnyBlockSize) {
  const std::string expected = reference_table(7, 100000);
  const std::size_t block_sizes[] = {
      0, 1, kSmallestOutputBlock, 65536, 100000, kOutputBlockSize, kOutputBlockSize * 4,
  };
  for (const OutputWriting writing : {OutputWriting::kInTurn, OutputWriting::kOnWriterThread}) {
    for (const std::size_t block_size : block_sizes) {
      WriteSizes output;
      std::ostream out(&output);
      print_roll_table(out, 7, 99999, block_size, writing);
      const std::string name =
          std::to_string(block_size) + (writing == OutputWriting::kInTurn ? " in turn" : " writer");
      EXPECT_TRUE(same_text(output.str(), expected)) << name;
      EXPECT_TRUE(out.good()) << name;
      const std::size_t block = std::clamp(block_size, kSmallestOutputBlock, kOutputBlockSize);
      EXPECT_LE(output.largest, static_cast<std::streamsize>(block)) << name;
      EXPECT_GT(output.largest, static_cast<std::streamsize>(block) / 2) << name;
    }
  }
}

// A write that fails, in the first block or a later one: the stream is left bad, nothing more is
// written, and only the rows of the block that failed were drawn (written on a writer thread, also
// those of the writer's ring, rolled ahead, and of the block rolled meanwhile).
TEST(TableOutput, StopsDrawingAtTheFirstFailedWrite) {
  const std::string rows = reference_rows(5489, 0, 200000);
  const std::string expected = "RNG Seed = 5489\nNumber of rolls = 2147483640\n" + rows;
  const struct {
    OutputWriting writing;
    std::size_t room;
    long blocks_drawn;  // at most, from the block that failed on
  } cases[] = {
      {OutputWriting::kInTurn, 1000, 1},
      {OutputWriting::kInTurn, 3 * kOutputBlockSize, 1},
      {OutputWriting::kOnWriterThread, 1000, static_cast<long>(kWriterRingBlocks) + 1},
      {OutputWriting::kOnWriterThread, 3 * kOutputBlockSize,
       static_cast<long>(kWriterRingBlocks) + 1},
  };
  for (const auto& c : cases) {
    const std::string name =
        std::to_string(c.room) +
        (c.writing == OutputWriting::kInTurn ? " in turn" : " on a writer thread");
    FailingOutput full(c.room, ENOSPC);
    std::ostream out(&full);
    full.report_errors_to(out);
    RollTableParts parts(5489, 2147483647);  // 13 GB if it went on
    write_table_parts(out, parts, kOutputBlockSize, c.writing);
    EXPECT_TRUE(out.bad()) << name;
    EXPECT_EQ(full.calls_after_failure(), 0) << name;
    EXPECT_EQ(full.text(), expected.substr(0, c.room)) << name;

    // Find where the generator stands. A block holds at most kOutputBlockSize / 58 rows (58 bytes
    // is the shortest row), of 20 words each; rows are rolled a group of at most 156 ahead of
    // their write.
    const long words_per_block = 20 * (static_cast<long>(kOutputBlockSize) / 58 + 156);
    const long written_words = static_cast<long>(c.room / 58 * 20);
    const long bound = written_words + c.blocks_drawn * words_per_block;
    rng::GeneratorState generator = parts.generator();
    const std::uint32_t next = rng::next_word(generator);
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
