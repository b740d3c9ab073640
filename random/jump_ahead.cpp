#include "random/jump_ahead.h"

#include "random/mersenne_twister.h"

namespace rng {

void jump_ahead(std::uint64_t word_count) {
  for (std::uint64_t word = 0; word < word_count; ++word) {
    next_word();
  }
}

}  // namespace rng
