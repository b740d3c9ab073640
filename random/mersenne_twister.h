// MT19937, the 32-bit Mersenne Twister.
//
// A generator is a GeneratorState: 624 state words and the index of the next word to hand out.
// Whoever draws from one holds it, so that any number of generators, each with its own seed, may
// be in use at once, one thread each. Seeded with a 32-bit value, it yields exactly the published
// MT19937 sequence for that seed, on every platform and with every compiler, because all
// arithmetic is on fixed-width unsigned 32-bit words. Its period is 2^19937 - 1 and its output is
// equidistributed in up to 623 dimensions; it is not suitable for cryptography.
//
// Use: seed_generator() once, then next_word() as often as needed, or draw_block() for 624 words
// at a time. Every 624th draw (the first one after seeding included) first regenerates the whole
// block of state words. Everything is in namespace rng; what is in rng::detail serves the inline
// draws and is no one else's to use.

#ifndef RANDOM_MERSENNE_TWISTER_H_
#define RANDOM_MERSENNE_TWISTER_H_

#include <cstdint>

// Makes sure that a function is inlined, also into a caller compiled for a wider instruction set,
// where the compiler then vectorises it with the wider instructions, and at every optimisation
// level: an out-of-line copy would be compiled for one instruction set only.
#if defined(__GNUC__) || defined(__clang__)
#define RANDOM_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define RANDOM_ALWAYS_INLINE inline
#endif

namespace rng {

// The number of state words: one regeneration gives this many words.
constexpr int kGeneratorBlockSize = 624;

// A generator's state. It must be seeded before the first draw.
struct GeneratorState {
  // The state words, untempered.
  std::uint32_t words[kGeneratorBlockSize];
  // Index of the word the next draw tempers, 0 to 623 between draws. 0 also means that the block
  // is regenerated before that draw.
  std::int32_t next_index;
};

// Fills the state words of `state` from `seed` by the MT19937 seeding recurrence and rewinds to
// the start of the sequence, so that the next draw is the first word of the published sequence
// for `seed`.
void seed_generator(GeneratorState& state, std::uint32_t seed);

// The twist: replaces all 624 state words of `state`, in place, with the next block. Called by
// next_word().
void regenerate_words(GeneratorState& state);

namespace detail {

// One step of the twist: the top bit of `word`, the low 31 bits of the word after it, and the
// partner word, combined.
RANDOM_ALWAYS_INLINE std::uint32_t twist_word(std::uint32_t word, std::uint32_t next,
                                              std::uint32_t partner) {
  const std::uint32_t y = (word & 0x80000000u) | (next & 0x7fffffffu);
  return partner ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
}

// Two hints for clang's vectoriser, which other compilers do without, so that it takes whole
// vectors in every loop of the twist (bench/README.md tells what clang does without them).
// RANDOM_UNTRACED makes it lose track of where a pointer points, so that it checks once, at run
// time, that the words read through it are not written by the loop;
// RANDOM_ONE_VECTOR_AN_ITERATION goes before a loop whose length is a multiple of the vector width.
#if defined(__clang__)
#define RANDOM_UNTRACED(pointer) __asm__("" : "+r"(pointer))
#define RANDOM_ONE_VECTOR_AN_ITERATION _Pragma("clang loop interleave_count(1)")
#else
#define RANDOM_UNTRACED(pointer) static_cast<void>(pointer)
#define RANDOM_ONE_VECTOR_AN_ITERATION
#endif

// Twists the words from `from` up to, not including, `to`, in place and in ascending order, each
// with its partner: word `from` with `partners[0]`, and so on. Fastest where the partners lie
// outside the words twisted.
RANDOM_ALWAYS_INLINE void twist_range(std::uint32_t* w, int from, int to,
                                      const std::uint32_t* partners) {
  RANDOM_ONE_VECTOR_AN_ITERATION
  for (int i = from; i < to; ++i) {
    w[i] = twist_word(w[i], w[i + 1], partners[i - from]);
  }
}

// The twist itself, on the 624 words at `w`; inline, so that draw_block() compiles it for its
// caller's instruction set. One pass, i from 0 to 623, split where the partner index wraps so that
// each loop has a fixed offset and vectorises. From i = 227 on, the partner w[i - 227] has already
// been replaced in this pass, and the last step reads the new w[0]: that is the published
// algorithm, and a version with a separate output block would give another sequence. The part
// from 227 is split again at 454, so that no loop reads a partner it writes itself. Each part is
// cut again into a run of a multiple of 16 words and a short rest, because compilers at -O2
// vectorise only loops that leave no remainder. The partners are read through two pointers into
// the words, one for each side of the wrap.
RANDOM_ALWAYS_INLINE void twist_words(std::uint32_t* w) {
  constexpr int kPartnerOffset = 397;                          // word i is mixed with i + 397
  constexpr int kWrap = kGeneratorBlockSize - kPartnerOffset;  // 227: from here, with i - 227
  constexpr int kLast = kGeneratorBlockSize - 1;               // mixed with the new w[0]
  // The longest run of whole 16-word vectors that fits in `length` words.
  constexpr auto whole_vectors = [](int length) { return length / 16 * 16; };
  constexpr int kFirstRun = whole_vectors(kWrap);
  constexpr int kThirdRun = whole_vectors(kLast - 2 * kWrap);
  const std::uint32_t* ahead = w + kPartnerOffset;  // the partner of word i below kWrap: ahead[i]
  const std::uint32_t* behind = w;                  // of word i from kWrap on: behind[i - kWrap]
  RANDOM_UNTRACED(ahead);
  RANDOM_UNTRACED(behind);
  twist_range(w, 0, kFirstRun, ahead);
  twist_range(w, kFirstRun, kWrap, ahead + kFirstRun);
  twist_range(w, kWrap, kWrap + kFirstRun, behind);
  twist_range(w, kWrap + kFirstRun, 2 * kWrap, behind + kFirstRun);
  twist_range(w, 2 * kWrap, 2 * kWrap + kThirdRun, behind + kWrap);
  twist_range(w, 2 * kWrap + kThirdRun, kLast, behind + kWrap + kThirdRun);
  w[kLast] = twist_word(w[kLast], w[0], w[kPartnerOffset - 1]);
}

// Tempering: turns a state word into an output word.
RANDOM_ALWAYS_INLINE std::uint32_t temper(std::uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

}  // namespace detail

// Returns the next word of the sequence of `state`, tempered. Inline because callers draw billions
// of words.
RANDOM_ALWAYS_INLINE std::uint32_t next_word(GeneratorState& state) {
  if (state.next_index == 0) {
    regenerate_words(state);
  }
  const std::uint32_t y = state.words[state.next_index];
  if (++state.next_index == kGeneratorBlockSize) {
    state.next_index = 0;
  }
  return detail::temper(y);
}

// Draws the next 624 words of `state` into `out`, exactly those that 624 calls of next_word() would
// return.
// From the start of a block (after seeding, or after any multiple of 624 draws) that is the twist
// and one loop that tempers the whole block, which compilers vectorise. From the middle of a
// block, it is the rest of the block, the twist, and the new block's words up to the same place,
// where the next draw then stands.
RANDOM_ALWAYS_INLINE void draw_block(GeneratorState& state, std::uint32_t* out) {
  using detail::temper;
  std::uint32_t* w = state.words;
  const int index = state.next_index;
  if (index == 0) {
    detail::twist_words(w);
    for (int i = 0; i < kGeneratorBlockSize; ++i) {
      out[i] = temper(w[i]);
    }
    return;
  }
  for (int i = index; i < kGeneratorBlockSize; ++i) {
    *out++ = temper(w[i]);
  }
  detail::twist_words(w);
  for (int i = 0; i < index; ++i) {
    *out++ = temper(w[i]);
  }
}

}  // namespace rng

#endif  // RANDOM_MERSENNE_TWISTER_H_
