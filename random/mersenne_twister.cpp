#include "random/mersenne_twister.h"

GeneratorState generator_state;

namespace {

constexpr int kStateSize = 624;      // N: words of state
constexpr int kPartnerOffset = 397;  // M: word i is mixed with word i + M, wrapped

// One step of the twist: the top bit of `word`, the low 31 bits of `next_word_in_state`, and the
// partner word, combined into the word that replaces `word`.
inline std::uint32_t twist(std::uint32_t word, std::uint32_t next_word_in_state,
                           std::uint32_t partner) {
  const std::uint32_t y = (word & 0x80000000u) | (next_word_in_state & 0x7fffffffu);
  return partner ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
}

}  // namespace

void seed_generator(std::uint32_t seed) {
  std::uint32_t* w = generator_state.words;
  w[0] = seed;
  for (int i = 1; i < kStateSize; ++i) {
    w[i] = 1812433253u * (w[i - 1] ^ (w[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
  }
  generator_state.next_index = 0;
}

// One in-place pass, i from 0 to 623, split where the partner index wraps so that each loop has
// fixed offsets (and the compiler can vectorise it). From i = 227 on, the partner w[i - 227] has
// already been replaced in this pass, and the last step reads the new w[0]: that is the published
// algorithm, and a version with a separate output block would give another sequence.
void regenerate_words() {
  std::uint32_t* w = generator_state.words;
  constexpr int kWrap = kStateSize - kPartnerOffset;  // 227
  int i = 0;
  for (; i < kWrap; ++i) {
    w[i] = twist(w[i], w[i + 1], w[i + kPartnerOffset]);
  }
  for (; i < kStateSize - 1; ++i) {
    w[i] = twist(w[i], w[i + 1], w[i - kWrap]);
  }
  w[kStateSize - 1] = twist(w[kStateSize - 1], w[0], w[kPartnerOffset - 1]);
}
