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
      {2 * kSmallestOutputBlock, kSmallestOutputBlock},
      {65536, 32768},  // the usual pipe
      {kOutputBlockSize, kOutputBlockSize / 2},
      {2 * kOutputBlockSize, kOutputBlockSize},
      {4 * kOutputBlockSize, kOutputBlockSize},  // an enlarged pipe
      {16 * kOutputBlockSize, kOutputBlockSize},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(output_block_for_pipe(c.pipe_size), c.block) << c.pipe_size;
  }
}

}  // namespace
