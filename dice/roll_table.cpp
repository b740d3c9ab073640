#include "dice/roll_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "dice/row_label.h"
#include "random/mersenne_twister.h"

namespace {

// Rows are rolled two pairs of dice at a time: four words give four faces, and the faces an index
// into the texts of all 1296 combinations, "a-b  c-d  ", each padded to sixteen bytes so that it
// is copied with one fixed-size store; the row then moves on by ten.
constexpr std::size_t kTwoPairsLength = 10;
using TwoPairsText = std::array<char, 16>;
constexpr std::array<TwoPairsText, 1296> kTwoPairsTexts = [] {
  std::array<TwoPairsText, 1296> texts{};
  for (std::size_t index = 0; index < texts.size(); ++index) {
    const char faces[4] = {
        static_cast<char>('1' + index / 216), static_cast<char>('1' + index / 36 % 6),
        static_cast<char>('1' + index / 6 % 6), static_cast<char>('1' + index % 6)};
    texts[index] = {faces[0], '-', faces[1], ' ', ' ', faces[2], '-', faces[3], ' ', ' '};
  }
  return texts;
}();

// A block of 624 words rolls 156 two-pair indices, and five blocks roll 156 rows of ten pairs:
// rows and blocks keep in step.
constexpr int kTwoPairsPerBlock = kGeneratorBlockSize / 4;
constexpr int kBlocksPerGroup = 5;
constexpr int kRowsPerGroup = kTwoPairsPerBlock * kBlocksPerGroup / 5;
static_assert(kGeneratorBlockSize % 4 == 0 && kTwoPairsPerBlock * kBlocksPerGroup % 5 == 0,
              "a group of blocks rolls whole rows");

// Rolls the next block of words into two-pair indices: each word's remainder modulo 6 is a face,
// the first die of a pair from the earlier word. Always inlined, so that each path below compiles
// the twist, the tempering and the remainders for its own instructions.
RANDOM_ALWAYS_INLINE void roll_block(std::uint16_t* two_pairs) {
  std::uint8_t faces[kGeneratorBlockSize];
  draw_block(
      [&faces](int i, std::uint32_t word) { faces[i] = static_cast<std::uint8_t>(word % 6u); });
  for (int k = 0; k < kTwoPairsPerBlock; ++k) {
    two_pairs[k] = static_cast<std::uint16_t>(faces[4 * k] * 216 + faces[4 * k + 1] * 36 +
                                              faces[4 * k + 2] * 6 + faces[4 * k + 3]);
  }
}

void roll_block_portable(std::uint16_t* two_pairs) {
  roll_block(two_pairs);
}

// The same code built for AVX2, where the compiler vectorises it eight words wide; chosen at run
// time, only on processors that have it. Only for g++ and clang with a GNU runtime: the target
// attribute and __builtin_cpu_supports need both, and clang for the MSVC ABI (which defines
// _MSC_VER but not __GNUC__) links no library that answers __builtin_cpu_supports.
#if defined(__GNUC__) && !defined(_MSC_VER) && (defined(__x86_64__) || defined(__i386__))
#define DICE_HAS_AVX2_PATH 1
__attribute__((target("avx2"))) void roll_block_avx2(std::uint16_t* two_pairs) {
  roll_block(two_pairs);
}
#else
#define DICE_HAS_AVX2_PATH 0
#endif

// The bytes that writing rows may store to. The longest row: a ten-digit label, five two-pair
// texts and the line end. Its stores reach further than its text: the last two-pair copy writes
// its padding past the text's end (the line end then overwrites part of it), and the label is
// copied with a fixed-size store.
constexpr std::size_t kLongestRow = kLongestRowLabel + 5 * kTwoPairsLength + 1;
constexpr std::size_t kRowStoreReach =
    std::max({kLongestRow, kLongestRowLabel + 4 * kTwoPairsLength + sizeof(TwoPairsText),
              kRowLabelCopySize});
constexpr std::size_t kGroupStoreReach = (kRowsPerGroup - 1) * kLongestRow + kRowStoreReach;

// Rows are collected in a buffer and written a buffer at a time; a group of rows is only begun
// with room for all that it may store.
constexpr std::size_t kBufferSize = kOutputBlockSize;
constexpr std::size_t kLongestHeader = 64;
static_assert(kBufferSize >= kLongestHeader + kGroupStoreReach, "a group fits after the header");

// Writes `rows` rows from the two-pair indices at `buffer`, and advances `label` past them.
// Returns the number of bytes of text written.
std::size_t write_rows(char* buffer, const std::uint16_t* two_pairs, int rows, RowLabel& label) {
  char* text = buffer;
  for (int row = 0; row < rows; ++row) {
    std::memcpy(text, label.text + label.first, kRowLabelCopySize);
    text += label.length;
    for (int k = 0; k < 5; ++k) {
      std::memcpy(text, kTwoPairsTexts[two_pairs[k]].data(), sizeof(TwoPairsText));
      text += kTwoPairsLength;
    }
    *text++ = '\n';
    two_pairs += 5;
    advance_row_label(label);
  }
  return static_cast<std::size_t>(text - buffer);
}

// Writes `lead` and then the rows from `first_row_start` up to `end_row_start`.
void write_lead_and_rows(std::ostream& out, const char* lead, std::int32_t first_row_start,
                         std::int32_t end_row_start, [[maybe_unused]] RollPath path) {
  auto* roll = roll_block_portable;
#if DICE_HAS_AVX2_PATH
  if (path == RollPath::kAvx2 && roll_path_available(RollPath::kAvx2)) {
    roll = roll_block_avx2;
  }
#endif
  // In static storage, like the generator: far too large for a small stack (a thread's, or a
  // process's under a low limit).
  static char buffer[kBufferSize];
  std::size_t used = std::min(std::strlen(lead), kLongestHeader);
  std::memcpy(buffer, lead, used);
  std::uint16_t two_pairs[kBlocksPerGroup * kTwoPairsPerBlock];
  RowLabel label = row_label_at(first_row_start);
  for (std::int32_t rows_left = std::max(end_row_start - first_row_start, 0) / 10; rows_left > 0;) {
    if (kBufferSize - used < kGroupStoreReach) {
      if (!out.write(buffer, static_cast<std::streamsize>(used))) {
        return;
      }
      used = 0;
    }
    const int rows = std::min(rows_left, kRowsPerGroup);
    const int blocks = (rows * 5 + kTwoPairsPerBlock - 1) / kTwoPairsPerBlock;
    for (int block = 0; block < blocks; ++block) {
      roll(two_pairs + block * kTwoPairsPerBlock);
    }
    used += write_rows(buffer + used, two_pairs, rows, label);
    rows_left -= rows;
  }
  out.write(buffer, static_cast<std::streamsize>(used));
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

bool roll_path_available(RollPath path) {
  switch (path) {
    case RollPath::kPortable:
      return true;
    case RollPath::kAvx2:
#if DICE_HAS_AVX2_PATH
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

RollPath fastest_roll_path() {
  return roll_path_available(RollPath::kAvx2) ? RollPath::kAvx2 : RollPath::kPortable;
}

void print_roll_table(std::ostream& out, std::uint32_t seed, std::int32_t roll_count,
                      RollPath path) {
  const std::int32_t rounded_count = rounded_roll_count(roll_count);
  seed_generator(seed);
  char header[kLongestHeader];
  std::snprintf(header, sizeof header, "RNG Seed = %lu\nNumber of rolls = %ld\n",
                static_cast<unsigned long>(seed), static_cast<long>(rounded_count));
  write_lead_and_rows(out, header, 0, rounded_count, path);
}

void print_roll_rows(std::ostream& out, std::int32_t first_row_start, std::int32_t end_row_start,
                     RollPath path) {
  write_lead_and_rows(out, "", first_row_start, end_row_start, path);
}
