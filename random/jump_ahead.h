// Jumping the generator ahead: the state it would reach after any number of draws, without making
// those draws.
//
// The generator is linear over GF(2): each step multiplies its 19937 bits of state by one matrix,
// whose characteristic polynomial p has degree 19937. So the state n steps on is g(step) applied
// to the state, where g = x^n mod p, and that is the sum of the states 0 to 19936 steps on that
// g's coefficients pick: a power of x by squaring and multiplying, then 19937 single steps. The
// polynomial itself is found from the generator's own output (Berlekamp-Massey), once per process.

#ifndef RANDOM_JUMP_AHEAD_H_
#define RANDOM_JUMP_AHEAD_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "random/mersenne_twister.h"

namespace rng {

// Moves the generator `state` on by `word_count` words: the next draw then gives the word that
// the draw after `word_count` draws would have given, as std::mt19937's discard() does, and the
// state is the one those draws would leave. Takes milliseconds for any count up to about 2^32 (the
// largest roll table's words and more), one squaring more for each doubling beyond, up to
// 2^64 - 625; the first jump in a process also finds the polynomial.
void jump_ahead(GeneratorState& state, std::uint64_t word_count);

namespace detail {

// A polynomial over GF(2), its coefficients a bit each: that of x^i is bit i % 8 of byte i / 8.
using Gf2Polynomial = std::vector<std::uint8_t>;

// The coefficient of x^`power` in `polynomial` (0 past its bytes).
bool coefficient(const Gf2Polynomial& polynomial, std::size_t power);

// The minimal polynomial of the sequence of `bits` (each 0 or 1): the monic polynomial of least
// degree whose coefficients c_0 ... c_L make s[k + L] = c_0 s[k] + ... + c_(L-1) s[k + L - 1] over
// GF(2) for every k that the bits reach. By Berlekamp-Massey; the sequence must be at least twice
// the degree long for the result to be that of the whole sequence.
Gf2Polynomial minimal_polynomial(const std::vector<std::uint8_t>& bits);

// The characteristic polynomial of the generator's step, of degree 19937: found once, from 2 x
// 19937 words of the output of a generator of its own, and kept.
const Gf2Polynomial& characteristic_polynomial();

// x^`power` modulo the characteristic polynomial.
Gf2Polynomial power_of_x(std::uint64_t power);

}  // namespace detail
}  // namespace rng

#endif  // RANDOM_JUMP_AHEAD_H_
