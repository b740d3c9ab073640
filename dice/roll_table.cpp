#include "dice/roll_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "dice/row_label.h"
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

// The room a row needs in the buffer: the longest label, ten pairs and the line end, and the
// padding that the last pair's eight-byte store writes past the text. A new row is only begun
// with this much room left.
constexpr std::size_t kRowRoom = 80;
static_assert(kRowRoom >= kLongestRowLabel + 10 * kPairTextLength +
                              (sizeof(PairText) - kPairTextLength) + 1,
              "the pairs' stores stay within the room kept for a row");
static_assert(kRowRoom >= kRowLabelCopySize, "the label's store stays within the room");
constexpr std::size_t kBufferSize = 1 << 16;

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
  char header[64];
  const int length = std::snprintf(header, sizeof header, "RNG Seed = %u\nNumber of rolls = %d\n",
                                   static_cast<unsigned>(seed), static_cast<int>(rounded_count));
  if (out.write(header, length)) {
    print_roll_rows(out, 0, rounded_count);
  }
}

// Positions are kept as offsets into the buffer rather than pointers, so that the compiler can see
// that row text never overlaps the generator state, and keeps the state's index in a register.
void print_roll_rows(std::ostream& out, std::int32_t first_row_start, std::int32_t end_row_start) {
  char buffer[kBufferSize];
  std::size_t used = 0;
  RowLabel label = row_label_at(first_row_start);
  for (std::int32_t row_start = first_row_start; row_start < end_row_start; row_start += 10) {
    if (kBufferSize - used < kRowRoom) {
      if (!out.write(buffer, static_cast<std::streamsize>(used))) {
        return;
      }
      used = 0;
    }
    std::memcpy(buffer + used, label.text + label.first, kRowLabelCopySize);
    used += label.length;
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
