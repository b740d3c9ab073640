#include "numbers/number_reader.h"

#include <algorithm>

namespace dice {
namespace {

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

// The rule itself. Works on the stream buffer so that nothing but the rule decides what is
// consumed: a character is only looked at (sgetc) until it is known to belong to the number, and
// only then taken (snextc takes it and looks at the next). A failed read leaves the stream usable
// for the next one (a lone "+" followed by a line holding 5 fails, and the next read finds the 5).
// At the end of the input it sets eofbit, so that every later read returns at once. Where the
// input ended because a read failed (the stream went bad), the digits taken before it are not a
// number: what followed them is unknown, so nothing is stored. Where `magnitude` is given, it
// takes the number that the digits name, exactly up to 2^32 and 2^32 + 1 for any above (each digit
// is still taken modulo 2^32 into `bits`), and `negative` whether a "-" stood before them.
bool read_number_bits(std::istream& in, std::uint32_t& bits, std::uint64_t* magnitude = nullptr,
                      bool* negative_sign = nullptr) {
  using traits = std::istream::traits_type;
  std::streambuf* source = in.rdbuf();
  if (!in.good() || source == nullptr) {
    return false;
  }
  int c = source->sgetc();
  while (is_blank(c)) {
    c = source->snextc();
  }
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = source->snextc();
  }
  bool found = false;
  std::uint32_t value = 0;
  constexpr std::uint64_t past_32_bits = (std::uint64_t{1} << 32) + 1;
  std::uint64_t exact = 0;
  while (is_digit(c)) {
    found = true;
    value = value * 10u + static_cast<std::uint32_t>(c - '0');
    exact = std::min(exact * 10u + static_cast<std::uint64_t>(c - '0'), past_32_bits);
    c = source->snextc();
  }
  if (c == traits::eof()) {
    in.setstate(std::ios::eofbit);
  }
  if (!found || in.bad()) {
    return false;
  }
  bits = negative ? 0u - value : value;
  if (magnitude != nullptr) {
    *magnitude = exact;
    *negative_sign = negative;
  }
  return true;
}

// Two's complement without relying on an implementation-defined conversion.
std::int32_t signed_bits(std::uint32_t bits) {
  return bits <= 0x7fffffffu ? static_cast<std::int32_t>(bits)
                             : -static_cast<std::int32_t>(~bits) - 1;
}

}  // namespace

bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool read_unsigned(std::istream& in, std::uint32_t& value) {
  return read_number_bits(in, value);
}

bool read_signed(std::istream& in, std::int32_t& value) {
  std::uint32_t bits = 0;
  if (!read_number_bits(in, bits)) {
    return false;
  }
  value = signed_bits(bits);
  return true;
}

bool read_signed(std::istream& in, std::int32_t& value, bool& wrapped) {
  std::uint32_t bits = 0;
  std::uint64_t magnitude = 0;
  bool negative = false;
  wrapped = false;
  if (!read_number_bits(in, bits, &magnitude, &negative)) {
    return false;
  }
  value = signed_bits(bits);
  // The signed range reaches 2^31 below 0 and 2^31 - 1 above.
  constexpr std::uint64_t half = std::uint64_t{1} << 31;
  wrapped = negative ? magnitude > half : magnitude >= half;
  return true;
}

}  // namespace dice
