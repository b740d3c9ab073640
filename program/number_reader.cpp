#include "program/number_reader.h"

namespace dice {
namespace {

// The classic white-space set, spelled out so that no locale can change it.
bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

// The rule itself. Works on the stream buffer so that nothing but the rule decides what is
// consumed: a character is only looked at (sgetc) until it is known to belong to the number, and
// only then taken (snextc takes it and looks at the next). A failed read leaves the stream usable
// for the next one (a lone "+" followed by a line holding 5 fails, and the next read finds the 5).
// At the end of the input it sets eofbit, so that every later read returns at once. Where the
// input ended because a read failed (the stream went bad), the digits taken before it are not a
// number: what followed them is unknown, so nothing is stored.
bool read_number_bits(std::istream& in, std::uint32_t& bits) {
  using traits = std::istream::traits_type;
  std::streambuf* source = in.rdbuf();
  if (!in.good() || source == nullptr) {
    return false;
  }
  int c = source->sgetc();
  while (is_space(c)) {
    c = source->snextc();
  }
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = source->snextc();
  }
  bool found = false;
  std::uint32_t value = 0;
  while (is_digit(c)) {
    found = true;
    value = value * 10u + static_cast<std::uint32_t>(c - '0');
    c = source->snextc();
  }
  if (c == traits::eof()) {
    in.setstate(std::ios::eofbit);
  }
  if (!found || in.bad()) {
    return false;
  }
  bits = negative ? 0u - value : value;
  return true;
}

}  // namespace

bool read_unsigned(std::istream& in, std::uint32_t& value) {
  return read_number_bits(in, value);
}

bool read_signed(std::istream& in, std::int32_t& value) {
  std::uint32_t bits = 0;
  if (!read_number_bits(in, bits)) {
    return false;
  }
  // Two's complement without relying on an implementation-defined conversion.
  value =
      bits <= 0x7fffffffu ? static_cast<std::int32_t>(bits) : -static_cast<std::int32_t>(~bits) - 1;
  return true;
}

}  // namespace dice
