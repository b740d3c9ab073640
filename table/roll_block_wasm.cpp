// The path for WebAssembly's 128-bit vectors (SIMD128): the generator's code is vectorised by the
// compiler, as everywhere in a build with -msimd128, and the words become indices through
// intrinsics, since a vectorised `% 6` on 32-bit words needs 64-bit multiplies and shuffles.
// Built for WebAssembly alone; taken wherever the build has the vectors (a module that uses them
// loads only where the runtime has them).
// - A word's remainder modulo 6 is that of s = b0 + 4 * (b1 + b2 + b3), its bytes from the lowest,
//   since 256, 65536 and 16777216 each leave 4: s = 4 * (b0 + b1 + b2 + b3) - 3 * b0, at most
//   3315, from two pairwise widening adds; narrowed to 16-bit lanes.
// - For s below 3316, s / 6 rounded down is (2s - 5) / 12 rounded to nearest: the fraction of
//   s / 6 is a multiple of 1/6, so taking 5/12 off leaves it within 5/12 of the quotient. The
//   rounding Q15 multiply by 2731 (32768 / 12, rounded up) gives that, with an error below
//   0.065, less than the 1/12 that the quotient's neighbours keep clear; the remainder is
//   s - 6 * (s / 6).
// - Two multiply-adds of 16-bit pairs, with a narrowing between them, make 36 * (6a + b) + (6c + d)
//   from the faces a, b, c and d of four words. The 128-bit narrowings keep lanes in order.

#include "table/roll_block.h"

#if DICE_HAS_WASM_SIMD_PATH
#include <wasm_simd128.h>

namespace dice {
namespace {

// The sums s of the four words at `words`, in 32-bit lanes.
RANDOM_ALWAYS_INLINE v128_t face_sums(const std::uint32_t* words) {
  const v128_t word = wasm_v128_load(words);
  const v128_t byte_sums = wasm_u32x4_extadd_pairwise_u16x8(wasm_u16x8_extadd_pairwise_u8x16(word));
  const v128_t low_bytes = wasm_v128_and(word, wasm_i32x4_splat(0xff));
  return wasm_i32x4_sub(wasm_i32x4_shl(byte_sums, 2),
                        wasm_i32x4_mul(low_bytes, wasm_i32x4_splat(3)));
}

// The faces (remainders modulo 6) of the eight words at `words`, in 16-bit lanes.
RANDOM_ALWAYS_INLINE v128_t faces(const std::uint32_t* words) {
  const v128_t sums = wasm_u16x8_narrow_i32x4(face_sums(words), face_sums(words + 4));
  const v128_t twice_less_five = wasm_i16x8_sub(wasm_i16x8_add(sums, sums), wasm_i16x8_splat(5));
  const v128_t sixths = wasm_i16x8_q15mulr_sat(twice_less_five, wasm_i16x8_splat(2731));
  return wasm_i16x8_sub(sums, wasm_i16x8_mul(sixths, wasm_i16x8_splat(6)));
}

// 216a + 36b and 6c + d for the faces of words 4g to 4g + 3, in 32-bit lanes 2g and 2g + 1.
RANDOM_ALWAYS_INLINE v128_t weighted_pairs(v128_t faces) {
  return wasm_i32x4_dot_i16x8(faces, wasm_i16x8_make(216, 36, 6, 1, 216, 36, 6, 1));
}

// The indices of the 16 words whose weighted pairs these are, in 32-bit lanes.
RANDOM_ALWAYS_INLINE v128_t indices(v128_t pairs, v128_t more_pairs) {
  return wasm_i32x4_dot_i16x8(wasm_i16x8_narrow_i32x4(pairs, more_pairs), wasm_i16x8_splat(1));
}

void roll_block_simd128(rng::GeneratorState& generator, std::uint16_t* two_pairs) {
  std::uint32_t words[kPaddedBlockSize];
  detail::draw_padded_block(generator, words);
  static_assert(kPaddedBlockSize % 32 == 0, "whole runs of 32 words");
  for (std::size_t i = 0; i < kPaddedBlockSize; i += 32) {
    const v128_t first =
        indices(weighted_pairs(faces(words + i)), weighted_pairs(faces(words + i + 8)));
    const v128_t second =
        indices(weighted_pairs(faces(words + i + 16)), weighted_pairs(faces(words + i + 24)));
    wasm_v128_store(two_pairs + i / 4, wasm_u16x8_narrow_i32x4(first, second));
  }
}

}  // namespace

RollBlock detail::simd128_roll_block() {
  return roll_block_simd128;
}

}  // namespace dice
#endif
