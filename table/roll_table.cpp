#include "table/roll_table.h"

#include <algorithm>
#include <cstdio>

#include "random/mersenne_twister.h"
#include "table/roll_block.h"
#include "table/roll_stream.h"
#include "table/roll_table_internal.h"
#include "table/row_label.h"
#include "table/row_writer.h"

namespace dice {
namespace {

// The header, as printed: the seed unsigned, the rounded count signed.
constexpr char kHeaderFormat[] = "RNG Seed = %lu\nNumber of rolls = %ld\n";
// Its text without the two numbers, each written as three characters in the format.
constexpr std::size_t kHeaderTextLength = sizeof kHeaderFormat - 1 - std::size_t{2} * 3;
static_assert(kHeaderTextLength + std::size_t{2} * 10 < kLongestHeader, "the widest header fits");

// Rows are made a group at a time: a run of rolls, 156 rows.
constexpr int kRowsPerGroup = kRollsPerRun / kPairsPerRow;
static_assert(kRollsPerRun % kPairsPerRow == 0, "a run of rolls holds whole rows");

// The bytes that writing a group of rows may store to.
constexpr std::size_t kGroupStoreReach = (kRowsPerGroup - 1) * kLongestRow + kRowStoreReach;

// A group of rows is only begun with room for all that it may store.
static_assert(kSmallestOutputBlock >= kLongestHeader + kGroupStoreReach,
              "a group fits after the header in the smallest block");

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

void roll_pair(rng::GeneratorState& generator, int& first, int& second) {
  first = static_cast<int>(rng::next_word(generator) % 6u) + 1;
  second = static_cast<int>(rng::next_word(generator) % 6u) + 1;
}

RollTableParts::RollTableParts(const rng::GeneratorState& generator, std::int32_t first_row_start,
                               std::int32_t end_row_start, RollBlock roll)
    : rolls_(generator, std::max(end_row_start - first_row_start, 0), roll),
      label_(row_label_at(first_row_start)) {}

RollTableParts::RollTableParts(std::uint32_t seed, std::int32_t roll_count, RollBlock roll)
    : rolls_(seed, roll_count, 0, kLargestRollCount, roll), label_(row_label_at(0)) {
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
    : label_(row_label_at(0)) {
  if (roll_count > 0) {
    const RowRange rows = rows_holding(rounded_roll_count(roll_count), first_roll, end_roll);
    rolls_ = RollStream(seed, roll_count, rows.first_row_start, rows.end_row_start);
    label_ = row_label_at(rows.first_row_start);
  }
}

std::size_t RollTableParts::next_part(char* buffer, std::size_t capacity) {
  std::size_t used = lead_length_;
  std::copy_n(lead_, used, buffer);
  lead_length_ = 0;
  while (rolls_.rolls_left() > 0 && capacity - used >= kGroupStoreReach) {
    // Whole rows: the stream's rolls are.
    const RollRun run = rolls_.next_run(kRollsPerRun);
    used += write_rows(buffer + used, run.two_pairs, run.size() / kPairsPerRow, label_);
  }
  return used;
}

}  // namespace dice
