#include "random/jump_ahead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "random/mersenne_twister.h"

namespace rng {
namespace {

// Each jump, from the start of the sequence and from a few places inside a block, lands where
// std::mt19937's discard() does: the next 1,300 words (two blocks and more) are the same.
void expect_jump_lands_as_discard(std::uint32_t seed, std::uint64_t before,
                                  std::uint64_t word_count) {
  std::mt19937 oracle(seed);
  oracle.discard(before);
  GeneratorState state;
  seed_generator(state, seed);
  for (std::uint64_t word = 0; word < before; ++word) {
    next_word(state);
  }
  jump_ahead(state, word_count);
  oracle.discard(word_count);
  for (int draw = 1; draw <= 1300; ++draw) {
    ASSERT_EQ(next_word(state), oracle())
        << "seed " << seed << ", " << before << " words drawn, a jump of " << word_count
        << ", draw " << draw;
  }
}

// Short jumps from the start of the sequence and from places inside and at the end of a block,
// for ordinary seeds and the two ends of the range; then long ones, from the start of the sequence
// and from inside a block.
TEST(JumpAhead, LandsWhereDiscardingLands) {
  for (const std::uint32_t seed : {5489u, 0u, 4294967295u}) {
    for (const std::uint64_t before : {0u, 1u, 300u, 623u, 624u}) {
      for (const std::uint64_t distance : {0u, 1u, 623u, 624u, 625u, 1247u, 1248u}) {
        expect_jump_lands_as_discard(seed, before, distance);
      }
    }
  }
  for (const std::uint64_t before : {0u, 311u}) {
    for (const std::uint64_t distance : {2000000u, 3141593u}) {
      expect_jump_lands_as_discard(7, before, distance);
    }
  }
  // Once: std::mt19937 takes a while to discard as many, the more so under an emulator.
  expect_jump_lands_as_discard(7, 311, 99999989);
}

// Jumps in several steps add up: two jumps land where one of their sum does.
TEST(JumpAhead, JumpsAddUp) {
  GeneratorState state;
  seed_generator(state, 42);
  jump_ahead(state, 1000001);
  jump_ahead(state, 2999);
  jump_ahead(state, 0);
  std::mt19937 oracle(42);
  oracle.discard(1003000);
  for (int draw = 1; draw <= 700; ++draw) {
    ASSERT_EQ(next_word(state), oracle()) << "draw " << draw;
  }
}

// The state a jump leaves is the one the draws would leave, the index of the next word included:
// from places at, inside and at the end of a block, to places at and either side of a block's end.
TEST(JumpAhead, LeavesTheStateThatTheDrawsWouldLeave) {
  for (const std::uint64_t before : {0u, 1u, 623u, 624u, 1000u}) {
    for (const std::uint64_t distance :
         {1u, 2u, 622u, 623u, 624u, 625u, 1247u, 1248u, 1249u, 5000u}) {
      GeneratorState drawn;
      seed_generator(drawn, 99);
      for (std::uint64_t word = 0; word < before + distance; ++word) {
        next_word(drawn);
      }
      GeneratorState jumped;
      seed_generator(jumped, 99);
      for (std::uint64_t word = 0; word < before; ++word) {
        next_word(jumped);
      }
      jump_ahead(jumped, distance);
      EXPECT_EQ(jumped.next_index, drawn.next_index) << before << " " << distance;
      for (int i = 0; i < kGeneratorBlockSize; ++i) {
        ASSERT_EQ(jumped.words[i], drawn.words[i]) << before << " " << distance << ", word " << i;
      }
    }
  }
}

// A jump moves the generator it is given and no other, also the first jump, which finds the
// polynomial from a generator of its own: one drawn from before and after it goes on with its
// sequence.
TEST(JumpAhead, MovesOnlyTheGeneratorItIsGiven) {
  GeneratorState other;
  seed_generator(other, 3);
  std::mt19937 other_oracle(3);
  for (int draw = 0; draw < 100; ++draw) {
    ASSERT_EQ(next_word(other), other_oracle());
  }
  const GeneratorState before = other;
  GeneratorState jumped;
  seed_generator(jumped, 4);
  jump_ahead(jumped, 5000);
  EXPECT_EQ(other.next_index, before.next_index);
  for (int i = 0; i < kGeneratorBlockSize; ++i) {
    ASSERT_EQ(other.words[i], before.words[i]) << "word " << i;
  }
  std::mt19937 jumped_oracle(4);
  jumped_oracle.discard(5000);
  for (int draw = 0; draw < 1300; ++draw) {
    ASSERT_EQ(next_word(other), other_oracle()) << "draw " << draw;
    ASSERT_EQ(next_word(jumped), jumped_oracle()) << "draw " << draw;
  }
}

// The polynomial of a sequence, where the sequence is short enough to know it.
TEST(MinimalPolynomial, IsTheShortestRecurrenceOfTheSequence) {
  const struct {
    std::vector<std::uint8_t> bits;
    std::vector<std::size_t> powers;  // those whose coefficient is 1
  } cases[] = {
      {{0, 0, 0, 0, 0, 0}, {0}},           // s[k] = 0
      {{1, 1, 1, 1, 1, 1}, {0, 1}},        // s[k + 1] = s[k]
      {{1, 0, 1, 0, 1, 0, 1, 0}, {0, 2}},  // s[k + 2] = s[k]
      {{0, 0, 1, 0, 0, 0}, {3}},           // s[k + 3] = 0 for every k the bits reach
      // s[k + 4] = s[k] + s[k + 1], from 1 0 0 0: period 15.
      {{1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 1}, {0, 1, 4}},
  };
  for (const auto& c : cases) {
    const detail::Gf2Polynomial polynomial = detail::minimal_polynomial(c.bits);
    std::vector<std::size_t> powers;
    for (std::size_t power = 0; power < 8 * polynomial.size(); ++power) {
      if (detail::coefficient(polynomial, power)) {
        powers.push_back(power);
      }
    }
    EXPECT_EQ(powers, c.powers) << c.bits.size() << " bits";
  }
}

// The generator's polynomial has degree 19937 and is a recurrence of every bit of its output, not
// only of the bit and the seed it was found from.
TEST(MinimalPolynomial, OfTheGeneratorIsARecurrenceOfItsOutput) {
  const detail::Gf2Polynomial& polynomial = detail::characteristic_polynomial();
  constexpr std::size_t kDegree = 19937;
  ASSERT_TRUE(detail::coefficient(polynomial, kDegree));
  for (std::size_t power = kDegree + 1; power < 8 * polynomial.size(); ++power) {
    ASSERT_FALSE(detail::coefficient(polynomial, power)) << power;
  }
  EXPECT_TRUE(detail::coefficient(polynomial, 0));
  std::mt19937 generator(1);
  std::vector<std::uint32_t> words(kDegree + 200);
  for (std::uint32_t& word : words) {
    word = static_cast<std::uint32_t>(generator());
  }
  // All 32 bits at once: word k + 19937 is the sum of the words k + j whose coefficient is 1.
  for (std::size_t k = 0; k < 200; ++k) {
    std::uint32_t sum = 0;
    for (std::size_t j = 0; j < kDegree; ++j) {
      if (detail::coefficient(polynomial, j)) {
        sum ^= words[k + j];
      }
    }
    ASSERT_EQ(words[k + kDegree], sum) << k;
  }
}

// Below the degree, a power of x is itself; at the degree, the polynomial's lower terms.
TEST(PowerOfX, IsItselfBelowTheDegreeAndTheLowerTermsAtIt) {
  for (const std::uint64_t power : {0u, 1u, 7u, 8u, 19936u}) {
    const detail::Gf2Polynomial g = detail::power_of_x(power);
    for (std::size_t i = 0; i < 8 * g.size(); ++i) {
      ASSERT_EQ(detail::coefficient(g, i), i == power) << power << ", x^" << i;
    }
  }
  const detail::Gf2Polynomial& polynomial = detail::characteristic_polynomial();
  const detail::Gf2Polynomial g = detail::power_of_x(19937);
  for (std::size_t i = 0; i < 19937; ++i) {
    ASSERT_EQ(detail::coefficient(g, i), detail::coefficient(polynomial, i)) << "x^" << i;
  }
  EXPECT_FALSE(detail::coefficient(g, 19937));
}

}  // namespace
}  // namespace rng
