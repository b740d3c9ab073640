#include "random/jump_ahead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "random/mersenne_twister.h"

namespace rng {
namespace {

// Each jump, from the start of the sequence and from a few places inside a block, lands where
// std::mt19937's discard() does: the next 1,300 words (two blocks and more) are the same.
void expect_jump_lands_as_discard(std::uint32_t seed, std::uint64_t before,
                                  std::uint64_t word_count) {
  std::mt19937 oracle(seed);
  oracle.discard(before);
  seed_generator(seed);
  for (std::uint64_t word = 0; word < before; ++word) {
    next_word();
  }
  jump_ahead(word_count);
  oracle.discard(word_count);
  for (int draw = 1; draw <= 1300; ++draw) {
    ASSERT_EQ(next_word(), oracle())
        << "seed " << seed << ", " << before << " words drawn, a jump of " << word_count
        << ", draw " << draw;
  }
}

// Short jumps from the start of the sequence and from places inside and at the end of a block,
// for ordinary seeds and the two ends of the range; then long ones, each from a few places.
TEST(JumpAhead, LandsWhereDiscardingLands) {
  for (const std::uint32_t seed : {5489u, 0u, 4294967295u}) {
    for (const std::uint64_t before : {0u, 1u, 300u, 623u, 624u}) {
      for (const std::uint64_t distance : {0u, 1u, 623u, 624u, 625u, 1247u, 1248u}) {
        expect_jump_lands_as_discard(seed, before, distance);
      }
    }
  }
  for (const std::uint64_t before : {0u, 311u}) {
    for (const std::uint64_t distance : {2000000u, 3141593u, 99999989u}) {
      expect_jump_lands_as_discard(7, before, distance);
    }
  }
}

// Jumps in several steps add up: two jumps land where one of their sum does.
TEST(JumpAhead, JumpsAddUp) {
  seed_generator(42);
  jump_ahead(1000001);
  jump_ahead(2999);
  jump_ahead(0);
  std::mt19937 oracle(42);
  oracle.discard(1003000);
  for (int draw = 1; draw <= 700; ++draw) {
    ASSERT_EQ(next_word(), oracle()) << "draw " << draw;
  }
}

}  // namespace
}  // namespace rng
