#include "dice/roll_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "random/mersenne_twister.h"

namespace {

// The text of each of the 36 pairs, "a-b  ", padded to eight bytes so that a pair is copied with
// one fixed-size store; the pointer then moves on by five.
constexpr std::size_t kPairTextLength = 5;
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

// The label of the current row, "%4d:  " of its row start, kept as text and counted up by ten in
// place: cheaper than formatting a number for each of up to 214 million rows. The digits end at
// kLabelDigitsEnd; the label shown starts at `first`, or earlier to make it four digits wide.
constexpr std::size_t kLabelDigitsEnd = 10;  // room for 2147483630, the last row start
constexpr std::size_t kLabelEnd = kLabelDigitsEnd + 3;
constexpr std::size_t kNarrowestLabelStart = kLabelDigitsEnd - 4;
struct RowLabel {
  char text[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '0', ':', ' ', ' '};
  std::size_t first = kLabelDigitsEnd - 1;
};

// Adds ten to the label's number: one to its tens digit, carrying leftwards.
void advance_row_label(RowLabel& label) {
  std::size_t digit = kLabelDigitsEnd - 2;
  while (label.text[digit] == '9') {
    label.text[digit--] = '0';
  }
  if (label.text[digit] == ' ') {
    label.text[digit] = '1';
    label.first = std::min(label.first, digit);
  } else {
    ++label.text[digit];
  }
}

// Room for the longest row: a ten-digit label, ":  ", ten pairs, the line end, and the padding
// that the last pair's eight-byte store writes past the text.
constexpr std::size_t kMaxRowLength = 10 + 3 + 10 * kPairTextLength + 1 + 8;
constexpr std::size_t kBufferSize = 1 << 16;

// Writes `value` in decimal at `out` and returns the number of characters written. (Positions
// are kept as offsets into the caller's buffer rather than returned pointers, so that the compiler
// can see that row text never overlaps the generator state, and keeps the state's index in a
// register while rolling.)
std::size_t write_number(char* out, std::int64_t value) {
  const auto result = std::to_chars(out, out + 24, value);
  return static_cast<std::size_t>(result.ptr - out);
}

std::size_t write_text(char* out, const char* text) {
  const std::size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return length;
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
  std::size_t used = 0;
  used += write_text(buffer + used, "RNG Seed = ");
  used += write_number(buffer + used, seed);
  used += write_text(buffer + used, "\nNumber of rolls = ");
  used += write_number(buffer + used, rounded_count);
  buffer[used++] = '\n';

  RowLabel label;
  for (std::int32_t row_start = 0; row_start < rounded_count; row_start += 10) {
    if (kBufferSize - used < kMaxRowLength) {
      if (!out.write(buffer, static_cast<std::streamsize>(used))) {
        return;
      }
      used = 0;
    }
    const std::size_t label_start = std::min(label.first, kNarrowestLabelStart);
    std::memcpy(buffer + used, label.text + label_start, kLabelEnd - label_start);
    used += kLabelEnd - label_start;
    for (int roll = 0; roll < 10; ++roll) {
      int first = 0;
      int second = 0;
      roll_pair(first, second);
      const auto pair = static_cast<std::size_t>((first - 1) * 6 + (second - 1));
      std::memcpy(buffer + used, kPairTexts[pair].data(), sizeof(PairText));
      used += kPairTextLength;
    }
    buffer[used++] = '\n';
    advance_row_label(label);
  }
  out.write(buffer, static_cast<std::streamsize>(used));
}
