#include "streams/output_plan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "table/roll_table.h"

namespace dice {
namespace {

// On one processor, large blocks whatever the pipe; with more, a third of the pipe, between the
// smallest block and the largest for a pipe.
TEST(OutputPlan, WritesInBlocksThatSuitThePipe) {
  const struct {
    std::size_t pipe_size;
    unsigned processors;
    std::size_t block;
  } cases[] = {
      {0, 1, kOutputBlockSize},  // not a pipe: a file, a device
      {0, 4, kOutputBlockSize},
      {4096, 2, kSmallestOutputBlock},  // a pipe lowered to one page
      {3 * kSmallestOutputBlock, 2, kSmallestOutputBlock},
      {3 * kSmallestOutputBlock + 3, 2, kSmallestOutputBlock + 1},
      {65536, 2, 21845},  // the usual pipe
      {65536, 64, 21845},
      {49152, 2, 16384},
      {131072, 3, kLargestPipeBlock},
      {3 * kLargestPipeBlock - 1, 2, kLargestPipeBlock - 1},
      {3 * kLargestPipeBlock, 2, kLargestPipeBlock},
      {4 * kOutputBlockSize, 2, kLargestPipeBlock},  // an enlarged pipe
      {16 * kOutputBlockSize, 15, kLargestPipeBlock},
      {4096, 1, kOutputBlockSize},  // one processor
      {65536, 1, kOutputBlockSize},
      {4 * kOutputBlockSize, 1, kOutputBlockSize},
      {65536, 0, kOutputBlockSize},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(output_block_for_pipe(c.pipe_size, c.processors), c.block)
        << c.pipe_size << " " << c.processors;
  }
}

// A writer thread where a file takes more than one block and there is a second processor for it;
// in turn otherwise, and always to a pipe and to other outputs.
TEST(OutputPlan, WritesOnAWriterThreadWhereItOverlaps) {
  const struct {
    OutputKind kind;
    std::uint64_t table_size;
    unsigned processors;
    OutputWriting writing;
  } cases[] = {
      {OutputKind::kFile, kOutputBlockSize + 1, 2, OutputWriting::kOnWriterThread},
      {OutputKind::kFile, std::uint64_t{1} << 34, 64, OutputWriting::kOnWriterThread},
      {OutputKind::kFile, kOutputBlockSize, 2, OutputWriting::kInTurn},  // nothing to overlap
      {OutputKind::kFile, 100, 2, OutputWriting::kInTurn},
      {OutputKind::kFile, kOutputBlockSize + 1, 1, OutputWriting::kInTurn},
      {OutputKind::kPipe, kOutputBlockSize + 1, 2, OutputWriting::kInTurn},
      {OutputKind::kPipe, std::uint64_t{1} << 34, 3, OutputWriting::kInTurn},
      {OutputKind::kPipe, std::uint64_t{1} << 34, 64, OutputWriting::kInTurn},
      {OutputKind::kOther, std::uint64_t{1} << 34, 64, OutputWriting::kInTurn},  // /dev/null
  };
  for (const auto& c : cases) {
    EXPECT_EQ(output_writing(c.kind, c.table_size, c.processors), c.writing)
        << static_cast<int>(c.kind) << " " << c.table_size << " " << c.processors;
  }
}

}  // namespace
}  // namespace dice
