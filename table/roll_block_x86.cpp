// The paths for wider x86 instructions, AVX2 and AVX-512 (its foundation and its byte and word
// instructions): the compiler vectorises the generator's code eight or sixteen words wide, and
// the words become indices through intrinsics. Chosen at run time, only on processors, and
// operating systems, that support them. Everything each path calls is inlined into it, so it
// holds all the code it runs. CMake compiles this file for every processor, and the guard that
// decides whether roll_block.cpp calls it (DICE_HAS_X86_PATHS) leaves it empty elsewhere, so the
// two always agree. Never compile it, or roll_block.cpp, with a wider instruction set for the
// whole file (-mavx2, -march=haswell): an inline function that the paths share could then be
// emitted once, with the wider instructions, and the portable path would run it on processors
// without them. scripts/check_paths.sh checks a built program for this.

#include "table/roll_block.h"

#if DICE_HAS_X86_PATHS
#include <immintrin.h>

namespace dice {
namespace {

// Words into indices with intrinsics, 64 words at a time: compilers vectorise `% 6` on 32-bit
// words with two 64-bit multiplies and shuffles, which is slow (bench/README.md). Here, instead:
// - A word's remainder modulo 6 is that of b0 + 4 * (b1 + b2 + b3), its bytes from the lowest,
//   since 256, 65536 and 16777216 each leave 4. One multiply-add of bytes and one of 16-bit
//   halves give that sum, at most 3315, in each 32-bit lane; packing takes it to 16 bits.
// - For s = 6q + f below 5461, f is the high half of 6 * (the low half of s * 10923): with
//   10923 = (65536 + 2) / 6, s * 10923 = 65536q + 2q + 10923f, whose low half 2q + 10923f times 6
//   is 65536f + 12q + 2f, where 12q + 2f < 65536.
// - Packed to bytes, four faces in a row, two more multiply-adds make 36 * (6a + b) + (6c + d).
// The packs work within each 128-bit lane, so the indices come out in another order, which
// permutes at the end undo. Written out without loops or arrays, so that -O2 keeps all in
// registers as -O3 does.

// The constants of those steps, for either vector width: the byte weights 1, 4, 4, 4 of a word
// (lowest first), the multiplier 10923, the weights 6 and 1 of a pair's faces, and the weights 36
// and 1 of two pairs.
constexpr int kFaceSumWeights = 0x04040401;
constexpr short kSixthMultiplier = 10923;
constexpr short kPairWeights = 0x0106;
constexpr int kTwoPairWeights = 0x00010024;

// The sums b0 + 4 * (b1 + b2 + b3) of the 16 words at `words`, in 32-bit lanes.
__attribute__((target("avx512f,avx512bw"))) RANDOM_ALWAYS_INLINE __m512i
face_sums_avx512(const std::uint32_t* words) {
  const __m512i word = _mm512_loadu_si512(words);
  return _mm512_madd_epi16(_mm512_maddubs_epi16(word, _mm512_set1_epi32(kFaceSumWeights)),
                           _mm512_set1_epi16(1));
}

// The faces of 32 words from their sums, packed to 16-bit lanes.
__attribute__((target("avx512f,avx512bw"))) RANDOM_ALWAYS_INLINE __m512i
faces_avx512(__m512i sums, __m512i more_sums) {
  const __m512i packed = _mm512_packus_epi32(sums, more_sums);
  return _mm512_mulhi_epu16(_mm512_mullo_epi16(packed, _mm512_set1_epi16(kSixthMultiplier)),
                            _mm512_set1_epi16(6));
}

// The two-pair indices of 64 words from their faces, in 32-bit lanes.
__attribute__((target("avx512f,avx512bw"))) RANDOM_ALWAYS_INLINE __m512i
indices_avx512(__m512i faces, __m512i more_faces) {
  const __m512i packed = _mm512_packus_epi16(faces, more_faces);
  return _mm512_madd_epi16(_mm512_maddubs_epi16(packed, _mm512_set1_epi16(kPairWeights)),
                           _mm512_set1_epi32(kTwoPairWeights));
}

// With AVX-512, sixteen words a vector. The index of words 4g to 4g + 3, with g = 4m + k, comes
// out at 32-bit position 4k + m; the permute puts the indices in order, in the low 16-bit halves,
// and the store takes those.
__attribute__((target("avx512f,avx512bw"))) RANDOM_ALWAYS_INLINE void roll_words_avx512(
    const std::uint32_t* words, std::uint16_t* two_pairs) {
  const __m512i in_order =
      _mm512_set_epi16(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                       30, 22, 14, 6, 28, 20, 12, 4, 26, 18, 10, 2, 24, 16, 8, 0);
  for (std::size_t i = 0; i < kPaddedBlockSize; i += 64) {
    const __m512i indices = indices_avx512(
        faces_avx512(face_sums_avx512(words + i), face_sums_avx512(words + i + 16)),
        faces_avx512(face_sums_avx512(words + i + 32), face_sums_avx512(words + i + 48)));
    _mm512_mask_storeu_epi16(two_pairs + i / 4, 0xffff,
                             _mm512_permutexvar_epi16(in_order, indices));
  }
}

// The same three steps with AVX2, eight words a vector.
__attribute__((target("avx2"))) RANDOM_ALWAYS_INLINE __m256i
face_sums_avx2(const std::uint32_t* words) {
  const __m256i word = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
  return _mm256_madd_epi16(_mm256_maddubs_epi16(word, _mm256_set1_epi32(kFaceSumWeights)),
                           _mm256_set1_epi16(1));
}
__attribute__((target("avx2"))) RANDOM_ALWAYS_INLINE __m256i faces_avx2(__m256i sums,
                                                                        __m256i more_sums) {
  const __m256i packed = _mm256_packus_epi32(sums, more_sums);
  return _mm256_mulhi_epu16(_mm256_mullo_epi16(packed, _mm256_set1_epi16(kSixthMultiplier)),
                            _mm256_set1_epi16(6));
}
__attribute__((target("avx2"))) RANDOM_ALWAYS_INLINE __m256i indices_avx2(__m256i faces,
                                                                          __m256i more_faces) {
  const __m256i packed = _mm256_packus_epi16(faces, more_faces);
  return _mm256_madd_epi16(_mm256_maddubs_epi16(packed, _mm256_set1_epi16(kPairWeights)),
                           _mm256_set1_epi32(kTwoPairWeights));
}

// With AVX2, each half of the 64 words gives its eight indices in order 0, 2, 4, 6 in the low lane
// and 1, 3, 5, 7 in the high one, which the first permutes sort. Packed together, the 16 indices
// stand in quarters 0-3, 8-11, 4-7 and 12-15, which the last permute sorts.
__attribute__((target("avx2"))) RANDOM_ALWAYS_INLINE void roll_words_avx2(
    const std::uint32_t* words, std::uint16_t* two_pairs) {
  const __m256i in_order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  for (std::size_t i = 0; i < kPaddedBlockSize; i += 64) {
    const __m256i indices =
        indices_avx2(faces_avx2(face_sums_avx2(words + i), face_sums_avx2(words + i + 8)),
                     faces_avx2(face_sums_avx2(words + i + 16), face_sums_avx2(words + i + 24)));
    const __m256i more_indices =
        indices_avx2(faces_avx2(face_sums_avx2(words + i + 32), face_sums_avx2(words + i + 40)),
                     faces_avx2(face_sums_avx2(words + i + 48), face_sums_avx2(words + i + 56)));
    const __m256i packed = _mm256_packus_epi32(_mm256_permutevar8x32_epi32(indices, in_order),
                                               _mm256_permutevar8x32_epi32(more_indices, in_order));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(two_pairs + i / 4),
                        _mm256_permute4x64_epi64(packed, 0xd8));
  }
}

__attribute__((target("avx2"))) void roll_block_avx2(rng::GeneratorState& generator,
                                                     std::uint16_t* two_pairs) {
  std::uint32_t words[kPaddedBlockSize];
  detail::draw_padded_block(generator, words);
  roll_words_avx2(words, two_pairs);
}
__attribute__((target("avx512f,avx512bw"))) void roll_block_avx512(rng::GeneratorState& generator,
                                                                   std::uint16_t* two_pairs) {
  std::uint32_t words[kPaddedBlockSize];
  detail::draw_padded_block(generator, words);
  roll_words_avx512(words, two_pairs);
}

}  // namespace

bool detail::x86_path_available(RollPath path) {
  switch (path) {
    case RollPath::kAvx2:
      return __builtin_cpu_supports("avx2");
    case RollPath::kAvx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    case RollPath::kPortable:
    case RollPath::kSimd128:
      break;
  }
  return false;
}

RollBlock detail::x86_roll_block(RollPath path) {
  return path == RollPath::kAvx512 ? roll_block_avx512 : roll_block_avx2;
}

}  // namespace dice
#endif
