#include "table/roll_block.h"

#include <initializer_list>

namespace dice {
namespace {

// Rolls a padded block of words into two-pair indices. Each step is a plain loop that compilers
// vectorise at -O2 as at -O3, since every length is a multiple of every vector width.
void roll_words(const std::uint32_t* words, std::uint16_t* two_pairs) {
  std::uint8_t faces[kPaddedBlockSize];
  for (std::size_t i = 0; i < kPaddedBlockSize; ++i) {
    faces[i] = static_cast<std::uint8_t>(words[i] % 6u);
  }
  std::uint8_t pairs[kPaddedBlockSize / 2];
  for (std::size_t i = 0; i < kPaddedBlockSize / 2; ++i) {
    pairs[i] = static_cast<std::uint8_t>(faces[2 * i] * 6 + faces[2 * i + 1]);
  }
  for (std::size_t i = 0; i < kTwoPairsWritten; ++i) {
    two_pairs[i] = static_cast<std::uint16_t>(pairs[2 * i] * 36 + pairs[2 * i + 1]);
  }
}

void roll_block_portable(rng::GeneratorState& generator, std::uint16_t* two_pairs) {
  std::uint32_t words[kPaddedBlockSize];
  detail::draw_padded_block(generator, words);
  roll_words(words, two_pairs);
}

}  // namespace

bool roll_path_available(RollPath path) {
  if (path == RollPath::kPortable) {
    return true;
  }
  if (path == RollPath::kSimd128) {
    return DICE_HAS_WASM_SIMD_PATH != 0;
  }
#if DICE_HAS_X86_PATHS
  return detail::x86_path_available(path);
#else
  return false;
#endif
}

RollPath fastest_roll_path() {
  for (const RollPath path : {RollPath::kAvx512, RollPath::kAvx2, RollPath::kSimd128}) {
    if (roll_path_available(path)) {
      return path;
    }
  }
  return RollPath::kPortable;
}

RollBlock roll_block_on(RollPath path) {
#if DICE_HAS_WASM_SIMD_PATH
  if (path == RollPath::kSimd128) {
    return detail::simd128_roll_block();
  }
#endif
#if DICE_HAS_X86_PATHS
  if (path != RollPath::kPortable && roll_path_available(path)) {
    return detail::x86_roll_block(path);
  }
#endif
  static_cast<void>(path);
  return roll_block_portable;
}

}  // namespace dice
