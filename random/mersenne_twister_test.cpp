#include "random/mersenne_twister.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace rng {
namespace {

TEST(MersenneTwister, GivesThePublishedCheckValues) {
  GeneratorState state;
  seed_generator(state, 5489);
  EXPECT_EQ(next_word(state), 3499211612u);
  EXPECT_EQ(next_word(state), 581869302u);
  EXPECT_EQ(next_word(state), 3890346734u);
  for (int draw = 4; draw < 10000; ++draw) {
    next_word(state);
  }
  EXPECT_EQ(next_word(state), 4123659995u);

  seed_generator(state, 1);
  EXPECT_EQ(next_word(state), 1791095845u);
  EXPECT_EQ(next_word(state), 4282876139u);
  EXPECT_EQ(next_word(state), 3093770124u);
  EXPECT_EQ(next_word(state), 4005303368u);
}

// Five blocks of state cover the seeding, the wrap of the partner index inside a regeneration,
// and several regenerations, for ordinary seeds and the two ends of the range.
TEST(MersenneTwister, AgreesWithTheStandardLibraryOverSeveralBlocks) {
  for (const std::uint32_t seed : {0u, 1u, 5489u, 4294967295u}) {
    std::mt19937 oracle(seed);
    GeneratorState state;
    seed_generator(state, seed);
    for (int draw = 1; draw <= 5 * 624; ++draw) {
      ASSERT_EQ(next_word(state), oracle()) << "seed " << seed << ", draw " << draw;
    }
  }
}

TEST(MersenneTwister, RegeneratesBeforeThe625thDrawOnly) {
  std::mt19937 oracle(42);
  GeneratorState state;
  seed_generator(state, 42);
  for (int draw = 1; draw < 624; ++draw) {
    ASSERT_EQ(next_word(state), oracle());
  }
  EXPECT_EQ(next_word(state), oracle());  // the 624th: the last word of the first block
  EXPECT_EQ(state.next_index, 0);
  EXPECT_EQ(next_word(state), oracle());  // the 625th: first word of the regenerated block
  EXPECT_EQ(state.next_index, 1);
}

TEST(MersenneTwister, ReseedingMidBlockStartsTheSequenceAgain) {
  GeneratorState state;
  seed_generator(state, 7);
  for (int draw = 0; draw < 100; ++draw) {
    next_word(state);
  }
  seed_generator(state, 5489);
  EXPECT_EQ(next_word(state), 3499211612u);
  EXPECT_EQ(next_word(state), 581869302u);
}

// A block at a time from the start of a block, and word by word from anywhere else: the same
// words as the standard library's, in the same order, and the sequence goes on from there.
TEST(MersenneTwister, DrawsABlockAtATimeAsWordByWord) {
  for (const int words_before : {0, 1, 623, 624, 1000}) {
    std::mt19937 oracle(5489);
    GeneratorState state;
    seed_generator(state, 5489);
    for (int draw = 0; draw < words_before; ++draw) {
      ASSERT_EQ(next_word(state), oracle());
    }
    for (int block = 0; block < 3; ++block) {
      std::uint32_t words[kGeneratorBlockSize];
      draw_block(state, words);
      for (const std::uint32_t word : words) {
        ASSERT_EQ(word, oracle()) << "after " << words_before << " words, block " << block;
      }
    }
    EXPECT_EQ(next_word(state), oracle()) << "after " << words_before << " words and three blocks";
  }
}

// Generators drawn from in turn, word by word and a block at a time, each from a seed of its own:
// each gives its own seed's sequence, as if it were the only one.
TEST(MersenneTwister, GeneratorsDrawnInTurnEachGiveTheirOwnSequence) {
  const std::uint32_t seeds[] = {1, 5489, 4294967295u};
  GeneratorState states[3];
  std::mt19937 oracles[3];
  for (int g = 0; g < 3; ++g) {
    seed_generator(states[g], seeds[g]);
    oracles[g].seed(seeds[g]);
  }
  for (int round = 0; round < 700; ++round) {
    for (int g = 0; g < 3; ++g) {
      if (round % 100 == 50) {
        std::uint32_t words[kGeneratorBlockSize];
        draw_block(states[g], words);
        for (const std::uint32_t word : words) {
          ASSERT_EQ(word, oracles[g]()) << "seed " << seeds[g] << ", round " << round;
        }
      } else {
        ASSERT_EQ(next_word(states[g]), oracles[g]()) << "seed " << seeds[g] << ", round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace rng
