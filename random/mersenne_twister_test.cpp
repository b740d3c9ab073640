#include "random/mersenne_twister.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace rng {
namespace {

TEST(MersenneTwister, GivesThePublishedCheckValues) {
  seed_generator(5489);
  EXPECT_EQ(next_word(), 3499211612u);
  EXPECT_EQ(next_word(), 581869302u);
  EXPECT_EQ(next_word(), 3890346734u);
  for (int draw = 4; draw < 10000; ++draw) {
    next_word();
  }
  EXPECT_EQ(next_word(), 4123659995u);

  seed_generator(1);
  EXPECT_EQ(next_word(), 1791095845u);
  EXPECT_EQ(next_word(), 4282876139u);
  EXPECT_EQ(next_word(), 3093770124u);
  EXPECT_EQ(next_word(), 4005303368u);
}

// Five blocks of state cover the seeding, the wrap of the partner index inside a regeneration,
// and several regenerations, for ordinary seeds and the two ends of the range.
TEST(MersenneTwister, AgreesWithTheStandardLibraryOverSeveralBlocks) {
  for (const std::uint32_t seed : {0u, 1u, 5489u, 4294967295u}) {
    std::mt19937 oracle(seed);
    seed_generator(seed);
    for (int draw = 1; draw <= 5 * 624; ++draw) {
      ASSERT_EQ(next_word(), oracle()) << "seed " << seed << ", draw " << draw;
    }
  }
}

TEST(MersenneTwister, RegeneratesBeforeThe625thDrawOnly) {
  std::mt19937 oracle(42);
  seed_generator(42);
  for (int draw = 1; draw < 624; ++draw) {
    ASSERT_EQ(next_word(), oracle());
  }
  EXPECT_EQ(next_word(), oracle());  // the 624th: the last word of the first block
  EXPECT_EQ(detail::generator_state.next_index, 0);
  EXPECT_EQ(next_word(), oracle());  // the 625th: first word of the regenerated block
  EXPECT_EQ(detail::generator_state.next_index, 1);
}

TEST(MersenneTwister, ReseedingMidBlockStartsTheSequenceAgain) {
  seed_generator(7);
  for (int draw = 0; draw < 100; ++draw) {
    next_word();
  }
  seed_generator(5489);
  EXPECT_EQ(next_word(), 3499211612u);
  EXPECT_EQ(next_word(), 581869302u);
}

// A block at a time from the start of a block, and word by word from anywhere else: the same
// words as the standard library's, in the same order, and the sequence goes on from there.
TEST(MersenneTwister, DrawsABlockAtATimeAsWordByWord) {
  for (const int words_before : {0, 1, 623, 624, 1000}) {
    std::mt19937 oracle(5489);
    seed_generator(5489);
    for (int draw = 0; draw < words_before; ++draw) {
      ASSERT_EQ(next_word(), oracle());
    }
    for (int block = 0; block < 3; ++block) {
      std::uint32_t words[kGeneratorBlockSize];
      draw_block(words);
      for (const std::uint32_t word : words) {
        ASSERT_EQ(word, oracle()) << "after " << words_before << " words, block " << block;
      }
    }
    EXPECT_EQ(next_word(), oracle()) << "after " << words_before << " words and three blocks";
  }
}

}  // namespace
}  // namespace rng
