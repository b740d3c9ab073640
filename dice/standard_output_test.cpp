#include "dice/standard_output.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "dice/roll_table.h"

namespace {

TEST(StandardOutput, WritesInBlocksThatSuitThePipe) {
  const struct {
    std::size_t pipe_size;
    std::size_t block;
  } cases[] = {
      {0, kOutputBlockSize},         // not a pipe: a file, a device
      {4096, kSmallestOutputBlock},  // a pipe lowered to one page
      {4 * kSmallestOutputBlock, kSmallestOutputBlock},
      {65536, 16384},  // the usual pipe
      {131072, 32768},
      {kOutputBlockSize, kOutputBlockSize / 4},
      {2 * kOutputBlockSize, kOutputBlockSize / 2},
      {4 * kOutputBlockSize, kOutputBlockSize},  // an enlarged pipe
      {16 * kOutputBlockSize, kOutputBlockSize},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(output_block_for_pipe(c.pipe_size), c.block) << c.pipe_size;
  }
}

}  // namespace
