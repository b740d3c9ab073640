// MT19937, the 32-bit Mersenne Twister.
//
// One generator per process: 624 state words and the index of the next word to hand out. Seeded
// with a 32-bit value, it yields exactly the published MT19937 sequence for that seed, on every
// platform and with every compiler, because all arithmetic is on fixed-width unsigned 32-bit
// words. Its period is 2^19937 - 1 and its output is equidistributed in up to 623 dimensions; it is
// not suitable for cryptography. It is not thread-safe: one thread owns it.
//
// Use: seed_generator() once, then next_word() as often as needed. Every 624th draw (the first one
// after seeding included) first regenerates the whole block of state words.

#ifndef RANDOM_MERSENNE_TWISTER_H_
#define RANDOM_MERSENNE_TWISTER_H_

#include <cstdint>

// The generator's state. The process-wide instance starts all zero and must be seeded before the
// first draw.
struct GeneratorState {
  // The state words, untempered.
  std::uint32_t words[624];
  // Index of the word the next draw tempers, 0 to 623 between draws. 0 also means that the block
  // is regenerated before that draw.
  std::int32_t next_index;
};

// The process's one generator.
extern GeneratorState generator_state;

// Fills the state words from `seed` by the MT19937 seeding recurrence and rewinds to the start of
// the sequence, so that the next draw is the first word of the published sequence for `seed`.
void seed_generator(std::uint32_t seed);

// The twist: replaces all 624 state words, in place, with the next block. Called by next_word().
void regenerate_words();

// Returns the next word of the sequence, tempered. Inline because callers draw billions of words.
inline std::uint32_t next_word() {
  GeneratorState& state = generator_state;
  if (state.next_index == 0) {
    regenerate_words();
  }
  std::uint32_t y = state.words[state.next_index];
  if (++state.next_index == 624) {
    state.next_index = 0;
  }
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

#endif  // RANDOM_MERSENNE_TWISTER_H_
