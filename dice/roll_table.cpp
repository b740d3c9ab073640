#include "dice/roll_table.h"

#include <algorithm>
#include <cstdio>

#include "dice/roll_block.h"
#include "dice/roll_table_internal.h"
#include "dice/row_label.h"
#include "dice/row_writer.h"
#include "dice/writer_thread.h"
#include "random/jump_ahead.h"
#include "random/mersenne_twister.h"

namespace dice {
namespace {

// The header, as printed: the seed unsigned, the rounded count signed.
constexpr char kHeaderFormat[] = "RNG Seed = %lu\nNumber of rolls = %ld\n";
// Its text without the two numbers, each written as three characters in the format.
constexpr std::size_t kHeaderTextLength = sizeof kHeaderFormat - 1 - std::size_t{2} * 3;
static_assert(kHeaderTextLength + std::size_t{2} * 10 < kLongestHeader, "the widest header fits");

// Rows are rolled a group at a time: five blocks of words roll 156 rows, so that rows and blocks
// keep in step.
constexpr int kBlocksPerGroup = kTwoPairsPerRow;
constexpr int kRowsPerGroup = kTwoPairsPerBlock * kBlocksPerGroup / kTwoPairsPerRow;
static_assert(kTwoPairsPerBlock * kBlocksPerGroup % kTwoPairsPerRow == 0,
              "a group of blocks rolls whole rows");

// The bytes that writing a group of rows may store to.
constexpr std::size_t kGroupStoreReach = (kRowsPerGroup - 1) * kLongestRow + kRowStoreReach;

// A group of rows is only begun with room for all that it may store.
static_assert(kSmallestOutputBlock >= kLongestHeader + kGroupStoreReach,
              "a group fits after the header in the smallest block");

// Writes the parts of `parts` to `out`, each in one write, in blocks of about `block_size` bytes,
// as `writing` says; stops at the first write that fails.
void write_parts(std::ostream& out, RollTableParts& parts, std::size_t block_size,
                 OutputWriting writing) {
  // In static storage, like the generator: far too large for a small stack (a thread's, or a
  // process's under a low limit). On a writer thread, the next part is rolled into one of two
  // buffers while the other is written; a process that writes in turn never touches them.
  static char buffer[kOutputBlockSize];
#if DICE_WRITER_THREAD
  static char writer_buffers[2][kWriterBlockSize];
  WriterThread writer;
  if (writing == OutputWriting::kOnWriterThread && writer.start(out)) {
    const std::size_t writer_block = std::clamp(block_size, kSmallestOutputBlock, kWriterBlockSize);
    for (std::size_t next = 0; !parts.done(); next = 1 - next) {
      char* const block = writer_buffers[next];
      if (!writer.write(block, parts.next_part(block, writer_block))) {
        break;
      }
    }
    writer.finish();
    return;
  }
#else
  static_cast<void>(writing);  // no threads: in turn
#endif
  const std::size_t output_block = std::clamp(block_size, kSmallestOutputBlock, kOutputBlockSize);
  while (!parts.done()) {
    if (!out.write(buffer, static_cast<std::streamsize>(parts.next_part(buffer, output_block)))) {
      return;
    }
  }
}

}  // namespace

std::uint64_t roll_table_size(std::uint32_t seed, std::int32_t roll_count) {
  const auto digits = [](std::uint64_t number) {
    std::uint64_t count = 1;
    for (; number >= 10; number /= 10) {
      ++count;
    }
    return count;
  };
  const std::int32_t rounded_count = rounded_roll_count(roll_count);
  return kHeaderTextLength + digits(seed) + digits(static_cast<std::uint64_t>(rounded_count)) +
         roll_rows_size(0, rounded_count);
}

std::uint64_t roll_rows_size(std::int32_t first_row_start, std::int32_t end_row_start) {
  // The rows before `row_start`: each at its shortest, and one more character in every label
  // from 10000 (the first of five digits), 100000 and so on.
  const auto rows_before = [](std::int32_t row_start) {
    const auto end = static_cast<std::uint64_t>(row_start);
    std::uint64_t size = end / kPairsPerRow * kShortestRow;
    for (std::uint64_t wider_from = 10000; wider_from < end; wider_from *= 10) {
      size += (end - wider_from) / kPairsPerRow;
    }
    return size;
  };
  return rows_before(end_row_start) - rows_before(first_row_start);
}

RowRange rows_holding(std::int32_t rounded_count, std::int64_t first_roll, std::int64_t end_roll) {
  if (first_roll < 0 || first_roll >= rounded_count || end_roll <= first_roll) {
    return {0, 0};
  }
  const std::int64_t end = std::min<std::int64_t>(end_roll, rounded_count);
  return {static_cast<std::int32_t>(first_roll / kPairsPerRow * kPairsPerRow),
          static_cast<std::int32_t>((end + kPairsPerRow - 1) / kPairsPerRow * kPairsPerRow)};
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
                      std::size_t block_size, OutputWriting writing) {
  print_roll_table(out, seed, roll_count, fastest_roll_path(), block_size, writing);
}

RollTableParts::RollTableParts(std::int32_t first_row_start, std::int32_t end_row_start,
                               RollBlock roll)
    : rows_left_(std::max(end_row_start - first_row_start, 0) / kPairsPerRow),
      label_(row_label_at(first_row_start)),
      roll_(roll) {}

RollTableParts::RollTableParts(std::uint32_t seed, std::int32_t roll_count, RollBlock roll)
    : RollTableParts(0, roll_count > 0 ? rounded_roll_count(roll_count) : 0, roll) {
  rng::seed_generator(seed);
  if (roll_count > 0) {
    const int length =
        std::snprintf(lead_, sizeof lead_, kHeaderFormat, static_cast<unsigned long>(seed),
                      static_cast<long>(rounded_roll_count(roll_count)));
    lead_length_ = std::min(static_cast<std::size_t>(std::max(length, 0)), sizeof lead_ - 1);
  }
}

RollTableParts::RollTableParts(std::uint32_t seed, std::int32_t roll_count)
    : RollTableParts(seed, roll_count, roll_block_on(fastest_roll_path())) {}

RollTableParts::RollTableParts(std::uint32_t seed, std::int32_t roll_count, std::int64_t first_roll,
                               std::int64_t end_roll)
    : RollTableParts(0, 0, roll_block_on(fastest_roll_path())) {
  rng::seed_generator(seed);
  if (roll_count > 0) {
    const RowRange rows = rows_holding(rounded_roll_count(roll_count), first_roll, end_roll);
    rows_left_ = (rows.end_row_start - rows.first_row_start) / kPairsPerRow;
    label_ = row_label_at(rows.first_row_start);
    // Two words a roll.
    rng::jump_ahead(std::uint64_t{2} * static_cast<std::uint64_t>(rows.first_row_start));
  }
}

std::size_t RollTableParts::next_part(char* buffer, std::size_t capacity) {
  std::size_t used = lead_length_;
  std::copy_n(lead_, used, buffer);
  lead_length_ = 0;
  std::uint16_t two_pairs[std::size_t{kBlocksPerGroup - 1} * kTwoPairsPerBlock + kTwoPairsWritten];
  while (rows_left_ > 0 && capacity - used >= kGroupStoreReach) {
    const int rows = std::min(rows_left_, kRowsPerGroup);
    const auto word_blocks = static_cast<std::size_t>(
        (rows * kTwoPairsPerRow + kTwoPairsPerBlock - 1) / kTwoPairsPerBlock);
    for (std::size_t word_block = 0; word_block < word_blocks; ++word_block) {
      roll_(two_pairs + word_block * std::size_t{kTwoPairsPerBlock});
    }
    used += write_rows(buffer + used, two_pairs, rows, label_);
    rows_left_ -= rows;
  }
  return used;
}

void print_roll_table(std::ostream& out, std::uint32_t seed, std::int32_t roll_count, RollPath path,
                      std::size_t block_size, OutputWriting writing) {
  RollTablePartsOn parts(seed, roll_count, path);
  write_parts(out, parts, block_size, writing);
}

void print_roll_rows(std::ostream& out, std::int32_t first_row_start, std::int32_t end_row_start,
                     RollPath path) {
  RollTablePartsOn parts(first_row_start, end_row_start, path);
  write_parts(out, parts, kOutputBlockSize, OutputWriting::kInTurn);
}

}  // namespace dice
