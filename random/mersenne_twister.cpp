/*
 * Defines the one generator state that the header's inline draws share, and the two out-of-line
 * steps: seeding it and twisting it whole.
 */
#include "random/mersenne_twister.h"

namespace rng {

GeneratorState detail::generator_state;

void seed_generator(std::uint32_t seed) {
  std::uint32_t* w = detail::generator_state.words;
  w[0] = seed;
  for (int i = 1; i < kGeneratorBlockSize; ++i) {
    w[i] = 1812433253u * (w[i - 1] ^ (w[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
  }
  detail::generator_state.next_index = 0;
}

void regenerate_words() {
  detail::twist_words(detail::generator_state.words);
}

}  // namespace rng
