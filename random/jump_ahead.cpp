#include "random/jump_ahead.h"

#include <algorithm>

#include "random/mersenne_twister.h"

namespace rng {
namespace {

using detail::coefficient;
using detail::Gf2Polynomial;

// The degree of the characteristic polynomial: the bits of state that matter (the top bit of the
// oldest word and all of the other 623).
constexpr std::size_t kDegree = 19937;

// The bytes of a polynomial reduced modulo the characteristic polynomial, which also hold that
// polynomial itself (its x^19937 is bit 1 of byte 2492).
constexpr std::size_t kReducedBytes = kDegree / 8 + 1;

// Reduction takes a byte at a time, from the top, with a table of the 256 multiples of the
// polynomial by polynomials of degree 7 or less. For the bytes to line up, it works on the
// polynomial times x^7 (so of degree 8 x 2493) and on the product times x^7: the remainder is then
// the one sought, times x^7.
constexpr std::size_t kAlignment = 7;
constexpr std::size_t kTopByte = (kDegree + kAlignment) / 8;  // x^19944 is bit 0 of this byte
constexpr std::size_t kMultipleBytes = kTopByte + 1;
static_assert((kDegree + kAlignment) % 8 == 0, "the polynomial times x^7 ends at a byte's start");

// A square before reduction, times x^7: twice the bytes, and one for the shift.
constexpr std::size_t kSquareBytes = 2 * kReducedBytes + 1;

// What squaring and reducing need, made once from the polynomial.
struct Reduction {
  // The polynomial, reduced size.
  Gf2Polynomial polynomial;
  // multiples[q * kMultipleBytes ...]: q(x) times the polynomial times x^7, for q from 0 to 255.
  std::vector<std::uint8_t> multiples;
  // For each top byte, the q whose multiple has that top byte: XORing that multiple clears it.
  std::uint8_t quotient[256];
  // Each byte with its bits spread to the even bits of 16: its square.
  std::uint16_t spread[256];
};

Reduction make_reduction(const Gf2Polynomial& polynomial) {
  Reduction reduction;
  reduction.polynomial = polynomial;
  reduction.polynomial.resize(kReducedBytes);
  reduction.multiples.assign(256 * kMultipleBytes, 0);
  // The polynomial times x^(7 + bit), for each bit of q; the others are sums of these.
  for (std::size_t bit = 0; bit < 8; ++bit) {
    std::uint8_t* multiple = &reduction.multiples[(std::size_t{1} << bit) * kMultipleBytes];
    for (std::size_t power = 0; power <= kDegree; ++power) {
      if (coefficient(polynomial, power)) {
        const std::size_t shifted = power + kAlignment + bit;
        multiple[shifted / 8] =
            static_cast<std::uint8_t>(multiple[shifted / 8] | 1u << shifted % 8);
      }
    }
  }
  for (std::size_t q = 1; q < 256; ++q) {
    const std::size_t low = q & (q - 1);  // q without its lowest bit, which is q ^ low
    if (low != 0) {
      for (std::size_t byte = 0; byte < kMultipleBytes; ++byte) {
        reduction.multiples[q * kMultipleBytes + byte] =
            static_cast<std::uint8_t>(reduction.multiples[low * kMultipleBytes + byte] ^
                                      reduction.multiples[(q ^ low) * kMultipleBytes + byte]);
      }
    }
    reduction.quotient[reduction.multiples[q * kMultipleBytes + kTopByte]] =
        static_cast<std::uint8_t>(q);
  }
  reduction.quotient[0] = 0;
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned square = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      square |= (byte >> bit & 1u) << 2 * bit;
    }
    reduction.spread[byte] = static_cast<std::uint16_t>(square);
  }
  return reduction;
}

const Reduction& reduction() {
  static const Reduction made = make_reduction(detail::characteristic_polynomial());
  return made;
}

// Replaces `g` (reduced) by its square, reduced.
void square(Gf2Polynomial& g, std::vector<std::uint8_t>& wide, const Reduction& r) {
  // The square spreads each bit i to bit 2i; then times x^7, from the top down.
  for (std::size_t byte = 0; byte < kReducedBytes; ++byte) {
    wide[2 * byte] = static_cast<std::uint8_t>(r.spread[g[byte]]);
    wide[2 * byte + 1] = static_cast<std::uint8_t>(r.spread[g[byte]] >> 8);
  }
  wide[kSquareBytes - 1] = 0;
  for (std::size_t byte = kSquareBytes - 1; byte > 0; --byte) {
    wide[byte] =
        static_cast<std::uint8_t>(wide[byte] << kAlignment | wide[byte - 1] >> (8 - kAlignment));
  }
  wide[0] = static_cast<std::uint8_t>(wide[0] << kAlignment);
  for (std::size_t top = kSquareBytes - 1; top >= kTopByte; --top) {
    if (wide[top] != 0) {
      const std::uint8_t* multiple = &r.multiples[r.quotient[wide[top]] * kMultipleBytes];
      std::uint8_t* to = &wide[top - kTopByte];
      for (std::size_t byte = 0; byte < kMultipleBytes; ++byte) {
        to[byte] ^= multiple[byte];
      }
    }
  }
  // Back from times x^7.
  for (std::size_t byte = 0; byte < kReducedBytes; ++byte) {
    g[byte] =
        static_cast<std::uint8_t>(wide[byte] >> kAlignment | wide[byte + 1] << (8 - kAlignment));
  }
}

// Replaces `g` (reduced) by g times x, reduced.
void times_x(Gf2Polynomial& g, const Reduction& r) {
  for (std::size_t byte = kReducedBytes - 1; byte > 0; --byte) {
    g[byte] = static_cast<std::uint8_t>(g[byte] << 1 | g[byte - 1] >> 7);
  }
  g[0] = static_cast<std::uint8_t>(g[0] << 1);
  if (coefficient(g, kDegree)) {
    for (std::size_t byte = 0; byte < kReducedBytes; ++byte) {
      g[byte] ^= r.polynomial[byte];
    }
  }
}

}  // namespace

namespace detail {

bool coefficient(const Gf2Polynomial& polynomial, std::size_t power) {
  return power / 8 < polynomial.size() &&
         (static_cast<unsigned>(polynomial[power / 8]) >> power % 8 & 1u) != 0;
}

Gf2Polynomial minimal_polynomial(const std::vector<std::uint8_t>& bits) {
  // Bit-packed in 64-bit words. The sequence is kept reversed, so that the sum of the connection
  // polynomial's coefficients times the bits before the current one is one AND of words.
  using Word = std::uint64_t;
  const std::size_t length = bits.size();
  const std::size_t words = length / 64 + 3;
  std::vector<Word> reversed(2 * words, 0);
  for (std::size_t j = 0; j < length; ++j) {
    reversed[j / 64] |= Word{bits[length - 1 - j] & 1u} << j % 64;
  }
  // The connection polynomial c (c_0 = 1, degree up to `degree`), the one before its last change
  // of length, b, of degree up to `b_degree`, and where that change was.
  std::vector<Word> c(words, 0);
  std::vector<Word> b(words, 0);
  std::vector<Word> before(words, 0);
  c[0] = 1;
  b[0] = 1;
  std::size_t degree = 0;
  std::size_t b_degree = 0;
  std::int64_t changed_at = -1;
  for (std::size_t n = 0; n < length; ++n) {
    // The discrepancy: the sum of c_i s[n - i] for i from 0 to the degree; s[n - i] is bit
    // length - 1 - n + i of `reversed`.
    const std::size_t offset = length - 1 - n;
    const std::size_t first = offset / 64;
    const unsigned shift = offset % 64;
    Word sum = 0;
    for (std::size_t k = 0; k <= degree / 64; ++k) {
      const Word window =
          reversed[first + k] >> shift | (shift ? reversed[first + k + 1] << (64 - shift) : 0);
      sum ^= c[k] & window;
    }
    for (unsigned half = 32; half > 0; half /= 2) {
      sum ^= sum >> half;
    }
    if ((sum & 1u) == 0) {
      continue;
    }
    const bool lengthens = 2 * degree <= n;
    const std::size_t c_words = degree / 64 + 1;
    if (lengthens) {
      std::copy_n(c.begin(), c_words, before.begin());
    }
    // c += b times x^(n - changed_at).
    const auto distance = static_cast<std::size_t>(static_cast<std::int64_t>(n) - changed_at);
    const std::size_t word_shift = distance / 64;
    const unsigned bit_shift = distance % 64;
    for (std::size_t k = 0; k <= b_degree / 64 + 1; ++k) {
      const Word low = bit_shift && k > 0 ? b[k - 1] >> (64 - bit_shift) : 0;
      c[k + word_shift] ^= b[k] << bit_shift | low;
    }
    if (lengthens) {
      std::fill(b.begin(), b.end(), 0);
      std::copy_n(before.begin(), c_words, b.begin());
      b_degree = degree;
      degree = n + 1 - degree;
      changed_at = static_cast<std::int64_t>(n);
    }
  }
  // The characteristic polynomial is c reversed: x^degree c(1/x).
  Gf2Polynomial polynomial(degree / 8 + 1, 0);
  for (std::size_t power = 0; power <= degree; ++power) {
    const std::size_t i = degree - power;
    if ((c[i / 64] >> i % 64 & 1u) != 0) {
      polynomial[power / 8] = static_cast<std::uint8_t>(polynomial[power / 8] | 1u << power % 8);
    }
  }
  return polynomial;
}

const Gf2Polynomial& characteristic_polynomial() {
  static const Gf2Polynomial polynomial = [] {
    // The lowest bit of twice the degree's words, from a generator of its own.
    GeneratorState state;
    seed_generator(state, 5489);
    std::vector<std::uint8_t> bits(2 * kDegree);
    for (std::uint8_t& bit : bits) {
      bit = next_word(state) & 1u;
    }
    return minimal_polynomial(bits);
  }();
  return polynomial;
}

Gf2Polynomial power_of_x(std::uint64_t power) {
  const Reduction& r = reduction();
  Gf2Polynomial g(kReducedBytes, 0);
  g[0] = 1;
  std::vector<std::uint8_t> wide(kSquareBytes);
  // From the top bit of the power down: square, and times x where the bit is set.
  int bit = 63;
  while (bit >= 0 && (power >> bit & 1u) == 0) {
    --bit;
  }
  for (; bit >= 0; --bit) {
    square(g, wide, r);
    if ((power >> bit & 1u) != 0) {
      times_x(g, r);
    }
  }
  return g;
}

}  // namespace detail

void jump_ahead(GeneratorState& state, std::uint64_t word_count) {
  if (word_count == 0) {
    return;
  }
  // Positions in the sequence counted from the state's first word, x_0 here: the next draw
  // gives the word at `next`, and the state that draws would leave holds the words from `base` on,
  // and the index of the target among them (0: a new block before the next draw).
  constexpr std::uint64_t kBlock = kGeneratorBlockSize;
  const std::uint64_t next =
      state.next_index == 0 ? kBlock : static_cast<std::uint64_t>(state.next_index);
  const std::uint64_t target = next + word_count;
  const auto target_index = static_cast<std::int32_t>(target % kBlock);
  const std::uint64_t base =
      target - (target_index != 0 ? static_cast<std::uint64_t>(target_index) : kBlock);
  if (base == 0) {
    state.next_index = target_index;  // still in this block
    return;
  }
  // The state's words are x_0 (its top bit alone counts) to x_623, and every word from x_1 on is
  // the same linear function of the state one step before it. So, with g = x^(base - 1) mod p,
  // x_(base + i) = sum of g_k x_(1 + i + k) over the coefficients g_k that are 1.
  const detail::Gf2Polynomial g = detail::power_of_x(base - 1);
  std::size_t g_degree = kDegree;
  while (g_degree > 0 && !detail::coefficient(g, g_degree)) {
    --g_degree;
  }
  // Indexes in size_t: on a 32-bit processor a 64-bit index would be narrowed.
  constexpr std::size_t kWords = kGeneratorBlockSize;
  std::vector<std::uint32_t> sequence(1 + g_degree + kWords);
  std::copy_n(state.words, kGeneratorBlockSize, sequence.begin());
  for (std::size_t k = kWords; k < sequence.size(); ++k) {
    sequence[k] = detail::twist_word(sequence[k - kWords], sequence[k - kWords + 1],
                                     sequence[k - kWords + 397]);
  }
  std::uint32_t words[kGeneratorBlockSize] = {};
  for (std::size_t k = 0; k <= g_degree; ++k) {
    if (detail::coefficient(g, k)) {
      const std::uint32_t* from = &sequence[1 + k];
      for (int i = 0; i < kGeneratorBlockSize; ++i) {
        words[i] ^= from[i];
      }
    }
  }
  std::copy_n(words, kGeneratorBlockSize, state.words);
  state.next_index = target_index;
}

}  // namespace rng
