#include "dice/roll_table.h"

#include <algorithm>
#include <cstdio>

#include "dice/roll_block.h"
#include "dice/roll_table_internal.h"
#include "dice/row_label.h"
#include "dice/row_writer.h"
#include "random/mersenne_twister.h"

namespace dice {
namespace {

// The header, as printed: the seed unsigned, the rounded count signed.
constexpr char kHeaderFormat[] = "RNG Seed = %lu\nNumber of rolls = %ld\n";
// Its text without the two numbers, each written as three characters in the format.
constexpr std::size_t kHeaderTextLength = sizeof kHeaderFormat - 1 - std::size_t{2} * 3;
// The longest header: ten digits each. The buffer for it has room to spare.
constexpr std::size_t kLongestHeader = 64;
static_assert(kHeaderTextLength + std::size_t{2} * 10 < kLongestHeader, "the widest header fits");

// Rows are rolled a group at a time: five blocks of words roll 156 rows, so that rows and blocks
// keep in step.
constexpr int kBlocksPerGroup = kTwoPairsPerRow;
constexpr int kRowsPerGroup = kTwoPairsPerBlock * kBlocksPerGroup / kTwoPairsPerRow;
static_assert(kTwoPairsPerBlock * kBlocksPerGroup % kTwoPairsPerRow == 0,
              "a group of blocks rolls whole rows");

// The bytes that writing a group of rows may store to.
constexpr std::size_t kGroupStoreReach = (kRowsPerGroup - 1) * kLongestRow + kRowStoreReach;

// Rows are collected in a buffer and written a buffer at a time; a group of rows is only begun
// with room for all that it may store.
constexpr std::size_t kBufferSize = kOutputBlockSize;
static_assert(kSmallestOutputBlock >= kLongestHeader + kGroupStoreReach,
              "a group fits after the header in the smallest block");

// Writes `lead` and then the rows from `first_row_start` up to `end_row_start`.
void write_lead_and_rows(std::ostream& out, const char* lead, std::size_t lead_length,
                         std::int32_t first_row_start, std::int32_t end_row_start, RollPath path,
                         std::size_t block_size) {
  const RollBlock roll = roll_block_on(path);
  // In static storage, like the generator: far too large for a small stack (a thread's, or a
  // process's under a low limit).
  static char buffer[kBufferSize];
  const std::size_t output_block = std::clamp(block_size, kSmallestOutputBlock, kBufferSize);
  std::size_t used = lead_length;  // at most kLongestHeader: print_roll_table()'s header
  std::copy_n(lead, used, buffer);
  std::uint16_t two_pairs[std::size_t{kBlocksPerGroup - 1} * kTwoPairsPerBlock + kTwoPairsWritten];
  RowLabel label = row_label_at(first_row_start);
  for (std::int32_t rows_left = std::max(end_row_start - first_row_start, 0) / kPairsPerRow;
       rows_left > 0;) {
    if (output_block - used < kGroupStoreReach) {
      if (!out.write(buffer, static_cast<std::streamsize>(used))) {
        return;
      }
      used = 0;
    }
    const int rows = std::min(rows_left, kRowsPerGroup);
    const auto word_blocks = static_cast<std::size_t>(
        (rows * kTwoPairsPerRow + kTwoPairsPerBlock - 1) / kTwoPairsPerBlock);
    for (std::size_t word_block = 0; word_block < word_blocks; ++word_block) {
      roll(two_pairs + word_block * std::size_t{kTwoPairsPerBlock});
    }
    used += write_rows(buffer + used, two_pairs, rows, label);
    rows_left -= rows;
  }
  out.write(buffer, static_cast<std::streamsize>(used));
}

}  // namespace

std::uint64_t roll_table_size(std::uint32_t seed, std::int32_t roll_count) {
  const std::int32_t rounded_count = rounded_roll_count(roll_count);
  const auto digits = [](std::uint64_t number) {
    std::uint64_t count = 1;
    for (; number >= 10; number /= 10) {
      ++count;
    }
    return count;
  };
  const auto rounded = static_cast<std::uint64_t>(rounded_count);
  std::uint64_t size = kHeaderTextLength + digits(seed) + digits(rounded);
  // Each row at its shortest, and one more character in every label from 10000 (the first of
  // five digits), 100000 and so on.
  size += rounded / kPairsPerRow * kShortestRow;
  for (std::uint64_t wider_from = 10000; wider_from < rounded; wider_from *= 10) {
    size += (rounded - wider_from) / kPairsPerRow;
  }
  return size;
}

std::int32_t rounded_roll_count(std::int32_t roll_count) {
  // In 64 bits, where adding 9 cannot overflow.
  const std::int64_t rounded =
      (std::int64_t{roll_count} + kPairsPerRow - 1) / kPairsPerRow * kPairsPerRow;
  return static_cast<std::int32_t>(std::min<std::int64_t>(rounded, kLargestRollCount));
}

void roll_pair(int& first, int& second) {
  first = static_cast<int>(rng::next_word() % 6u) + 1;
  second = static_cast<int>(rng::next_word() % 6u) + 1;
}

void print_roll_table(std::ostream& out, std::uint32_t seed, std::int32_t roll_count,
                      std::size_t block_size) {
  print_roll_table(out, seed, roll_count, fastest_roll_path(), block_size);
}

void print_roll_table(std::ostream& out, std::uint32_t seed, std::int32_t roll_count, RollPath path,
                      std::size_t block_size) {
  const std::int32_t rounded_count = rounded_roll_count(roll_count);
  rng::seed_generator(seed);
  char header[kLongestHeader];
  const int length =
      std::snprintf(header, sizeof header, kHeaderFormat, static_cast<unsigned long>(seed),
                    static_cast<long>(rounded_count));
  write_lead_and_rows(out, header,
                      std::min(static_cast<std::size_t>(std::max(length, 0)), sizeof header - 1), 0,
                      rounded_count, path, block_size);
}

void print_roll_rows(std::ostream& out, std::int32_t first_row_start, std::int32_t end_row_start,
                     RollPath path) {
  write_lead_and_rows(out, "", 0, first_row_start, end_row_start, path, kOutputBlockSize);
}

}  // namespace dice
