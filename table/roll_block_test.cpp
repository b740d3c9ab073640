#include "table/roll_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "random/mersenne_twister.h"

namespace dice {
namespace {

// Every path this processor can take rolls, block after block, the indices that the standard
// library's generator gives: 36 * (6a + b) + (6c + d) from four words' remainders modulo 6, from
// the start of a block of words or from anywhere in one.
TEST(RollBlock, EveryAvailablePathRollsTheIndicesOfTheSequence) {
  for (const RollPath path :
       {RollPath::kPortable, RollPath::kAvx2, RollPath::kAvx512, RollPath::kSimd128}) {
    if (!roll_path_available(path)) {
      continue;
    }
    for (const unsigned words_before : {0u, 37u, 624u}) {
      std::mt19937 oracle(5489);
      oracle.discard(words_before);
      rng::GeneratorState generator;
      rng::seed_generator(generator, 5489);
      for (unsigned word = 0; word < words_before; ++word) {
        rng::next_word(generator);
      }
      const RollBlock roll = roll_block_on(path);
      for (int block = 0; block < 3; ++block) {
        std::vector<std::uint16_t> two_pairs(kTwoPairsWritten);
        roll(generator, two_pairs.data());
        for (int at = 0; at < kTwoPairsPerBlock; ++at) {
          unsigned index = 0;
          for (int word = 0; word < kWordsPerTwoPairs; ++word) {
            index = index * 6 + static_cast<unsigned>(oracle() % 6);
          }
          ASSERT_EQ(two_pairs[static_cast<std::size_t>(at)], index)
              << "path " << static_cast<int>(path) << ", " << words_before
              << " words before, block " << block << ", index " << at;
        }
      }
    }
  }
}

TEST(RollBlock, TheFastestPathIsAvailable) {
  EXPECT_TRUE(roll_path_available(RollPath::kPortable));
  EXPECT_TRUE(roll_path_available(fastest_roll_path()));
}

}  // namespace
}  // namespace dice
