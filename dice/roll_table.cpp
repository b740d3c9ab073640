#include "dice/roll_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "random/mersenne_twister.h"

namespace {

// The text of each of the 36 pairs, "a-b  ", padded to eight bytes so that a pair is copied with
// one fixed-size store; the pointer then moves on by five.
constexpr int kPairTextLength = 5;
using PairText = std::array<char, 8>;
constexpr std::array<PairText, 36> kPairTexts = [] {
  std::array<PairText, 36> texts{};
  for (std::size_t first = 0; first < 6; ++first) {
    for (std::size_t second = 0; second < 6; ++second) {
      texts[first * 6 + second] = {
          static_cast<char>('1' + first), '-', static_cast<char>('1' + second), ' ', ' ', 0, 0, 0};
    }
  }
  return texts;
}();

// Room for the longest row: a ten-digit label, ":  ", ten pairs, the line end, and the padding
// that the last pair's eight-byte store writes past the text.
constexpr std::size_t kMaxRowLength = 10 + 3 + 10 * kPairTextLength + 1 + 8;
constexpr std::size_t kBufferSize = 1 << 16;

// Writes `value` in decimal, right-aligned in at least `width` characters, and returns the end.
char* write_number(char* out, std::int64_t value, int width) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  const int length = static_cast<int>(result.ptr - digits);
  for (int pad = width - length; pad > 0; --pad) {
    *out++ = ' ';
  }
  std::memcpy(out, digits, static_cast<std::size_t>(length));
  return out + length;
}

char* write_text(char* out, const char* text) {
  const std::size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return out + length;
}

}  // namespace

std::int32_t rounded_roll_count(std::int32_t roll_count) {
  // In 64 bits, where adding 9 cannot overflow.
  const std::int64_t rounded = (std::int64_t{roll_count} + 9) / 10 * 10;
  return static_cast<std::int32_t>(std::min<std::int64_t>(rounded, kLargestRollCount));
}

void roll_pair(int& first, int& second) {
  first = static_cast<int>(next_word() % 6u) + 1;
  second = static_cast<int>(next_word() % 6u) + 1;
}

void print_roll_table(std::ostream& out, std::uint32_t seed, std::int32_t roll_count) {
  const std::int32_t rounded_count = rounded_roll_count(roll_count);
  seed_generator(seed);

  char buffer[kBufferSize];
  char* end = buffer;
  end = write_text(end, "RNG Seed = ");
  end = write_number(end, seed, 0);
  end = write_text(end, "\nNumber of rolls = ");
  end = write_number(end, rounded_count, 0);
  *end++ = '\n';

  for (std::int32_t row_start = 0; row_start < rounded_count; row_start += 10) {
    if (static_cast<std::size_t>(buffer + kBufferSize - end) < kMaxRowLength) {
      if (!out.write(buffer, end - buffer)) {
        return;
      }
      end = buffer;
    }
    end = write_number(end, row_start, 4);
    end = write_text(end, ":  ");
    for (int roll = 0; roll < 10; ++roll) {
      int first = 0;
      int second = 0;
      roll_pair(first, second);
      const auto pair = static_cast<std::size_t>((first - 1) * 6 + (second - 1));
      std::memcpy(end, kPairTexts[pair].data(), sizeof(PairText));
      end += kPairTextLength;
    }
    *end++ = '\n';
  }
  out.write(buffer, end - buffer);
}
