// The longest jump the roll table makes, to the end of the largest table and a block beyond:
// std::mt19937 takes seconds to discard as many words, so it is among the tests labelled "slow".

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "random/jump_ahead.h"
#include "random/mersenne_twister.h"

namespace rng {
namespace {

TEST(JumpAhead, LandsWhereDiscardingLandsAfterTheLargestTable) {
  // Two words for each of the largest table's 2147483640 rolls, and a block.
  const std::uint64_t distance = std::uint64_t{2} * 2147483640 + kGeneratorBlockSize;
  GeneratorState state;
  seed_generator(state, 2026);
  jump_ahead(state, distance);
  std::mt19937 oracle(2026);
  oracle.discard(distance);
  for (int draw = 1; draw <= 1300; ++draw) {
    ASSERT_EQ(next_word(state), oracle()) << "draw " << draw;
  }
}

}  // namespace
}  // namespace rng
