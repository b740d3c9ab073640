#include "dice/standard_output.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "dice/roll_table.h"

namespace dice {
namespace {

TEST(StandardOutput, WritesInBlocksThatSuitThePipe) {
  const struct {
    std::size_t pipe_size;
    std::size_t block;
  } cases[] = {
      {0, kOutputBlockSize},         // not a pipe: a file, a device
      {4096, kSmallestOutputBlock},  // a pipe lowered to one page
      {3 * kSmallestOutputBlock, kSmallestOutputBlock},
      {3 * kSmallestOutputBlock + 3, kSmallestOutputBlock + 1},
      {65536, 21845},  // the usual pipe
      {131072, 43690},
      {kOutputBlockSize, kOutputBlockSize / 3},
      {2 * kOutputBlockSize, 2 * kOutputBlockSize / 3},
      {3 * kOutputBlockSize, kOutputBlockSize},
      {4 * kOutputBlockSize, kOutputBlockSize},  // an enlarged pipe
      {16 * kOutputBlockSize, kOutputBlockSize},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(output_block_for_pipe(c.pipe_size), c.block) << c.pipe_size;
  }
}

}  // namespace
}  // namespace dice
