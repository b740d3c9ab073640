// The rolling of generator words into dice, a block of words at a time: every four words become
// one index into the texts of two pairs of dice (row_writer.h). Several ways of rolling (paths)
// give the same indices with different processor instructions; the program takes the fastest
// that the processor and the build can run.

#ifndef DICE_ROLL_BLOCK_H_
#define DICE_ROLL_BLOCK_H_

#include <cstddef>
#include <cstdint>

#include "random/mersenne_twister.h"

// The paths for wider x86 instructions (roll_block_x86.cpp) are built only by g++ and clang with a
// GNU runtime: the target attribute and __builtin_cpu_supports need both, and clang for the MSVC
// ABI (which defines _MSC_VER but not __GNUC__) links no library that answers
// __builtin_cpu_supports. A build may turn them off (-DDICE_HAS_X86_PATHS=0), to measure the
// portable path alone (bench/wasm_compare.sh).
#if !defined(DICE_HAS_X86_PATHS)
#if defined(__GNUC__) && !defined(_MSC_VER) && (defined(__x86_64__) || defined(__i386__))
#define DICE_HAS_X86_PATHS 1
#else
#define DICE_HAS_X86_PATHS 0
#endif
#endif

// The path for WebAssembly's 128-bit vectors (roll_block_wasm.cpp), in a build that has them
// (-msimd128).
#if defined(__wasm_simd128__)
#define DICE_HAS_WASM_SIMD_PATH 1
#else
#define DICE_HAS_WASM_SIMD_PATH 0
#endif

namespace dice {

// Four words roll two pairs of dice, a face each: the index 36 * (6a + b) + (6c + d) of faces a,
// b, c and d (0 to 5, each the word's remainder modulo 6), the first die from the earlier word.
constexpr int kWordsPerTwoPairs = 4;
constexpr int kTwoPairsCombinations = 6 * 6 * 6 * 6;

// The pairs of dice: pair (a, b), with faces 1 to 6, has the index (a - 1) * 6 + (b - 1). An index
// of two pairs is kPairKinds times its first roll's pair, plus its second's.
constexpr int kPairKinds = 36;

// The pair of the first roll (`second` false) or the second roll of the index `two_pairs`.
constexpr int pair_of(int two_pairs, bool second) {
  return second ? two_pairs % kPairKinds : two_pairs / kPairKinds;
}

// A block of generator words rolls this many indices.
constexpr int kTwoPairsPerBlock = rng::kGeneratorBlockSize / kWordsPerTwoPairs;
static_assert(rng::kGeneratorBlockSize % kWordsPerTwoPairs == 0, "a block rolls whole indices");

// A block of words and 16 words of padding, as the paths roll it: whole vectors of every width.
constexpr std::size_t kPaddedBlockSize = rng::kGeneratorBlockSize + 16;

// The indices a path writes for one block: the block's, and those of the padding, which the
// caller's array has room for and overwrites or ignores.
constexpr std::size_t kTwoPairsWritten = kPaddedBlockSize / kWordsPerTwoPairs;

// The ways of rolling: each gives the same indices; they differ in the processor instructions
// they use. kPortable runs everywhere; kAvx2 needs an x86 processor with AVX2, and kAvx512 one
// with AVX-512 (its foundation and its byte and word instructions) that the operating system has
// enabled; both need a compiler that can build for them. kSimd128 is WebAssembly's, in a build
// with its 128-bit vectors.
enum class RollPath { kPortable, kAvx2, kAvx512, kSimd128 };

// Whether this build and this processor can take `path`.
bool roll_path_available(RollPath path);

// The fastest path available here.
RollPath fastest_roll_path();

// Rolls the next block of words of `generator` into kTwoPairsWritten indices at `two_pairs`.
using RollBlock = void (*)(rng::GeneratorState& generator, std::uint16_t* two_pairs);

// How `path` rolls a block; the portable way where `path` is not available.
RollBlock roll_block_on(RollPath path);

namespace detail {

// Draws the next block of words of `generator` into `words`, followed by 16 zero words of
// padding. Always inlined, so that each path compiles it for its own instructions.
RANDOM_ALWAYS_INLINE void draw_padded_block(rng::GeneratorState& generator, std::uint32_t* words) {
  rng::draw_block(generator, words);
  for (std::size_t i = rng::kGeneratorBlockSize; i < kPaddedBlockSize; ++i) {
    words[i] = 0;
  }
}

#if DICE_HAS_WASM_SIMD_PATH
// How the path for WebAssembly's vectors rolls a block (roll_block_wasm.cpp).
RollBlock simd128_roll_block();
#endif

#if DICE_HAS_X86_PATHS
// Whether the processor and the operating system support the wider `path` (kAvx2 or kAvx512).
bool x86_path_available(RollPath path);

// How the wider `path` rolls a block (roll_block_x86.cpp).
RollBlock x86_roll_block(RollPath path);
#endif

}  // namespace detail
}  // namespace dice

#endif  // DICE_ROLL_BLOCK_H_
