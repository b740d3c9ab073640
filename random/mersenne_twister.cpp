/*
 * Seeds a generator's state, and twists it a block at a time for next_word().
 */
#include "random/mersenne_twister.h"

namespace rng {

void seed_generator(GeneratorState& state, std::uint32_t seed) {
  std::uint32_t* w = state.words;
  w[0] = seed;
  for (int i = 1; i < kGeneratorBlockSize; ++i) {
    // Adding i keeps seed 0 from leaving every word zero: w[1] becomes 1.
    w[i] = 1812433253u * (w[i - 1] ^ (w[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
  }
  state.next_index = 0;
}

void regenerate_words(GeneratorState& state) {
  detail::twist_words(state.words);
}

}  // namespace rng
