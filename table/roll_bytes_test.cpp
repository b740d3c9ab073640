#include "table/roll_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "table/roll_block.h"
#include "table/roll_table.h"

namespace dice {
namespace {

// The bytes of `roll_count` rolls from roll `first_roll` of the sequence for `seed`, made with the
// standard library's MT19937: each roll two words, each die the word's remainder modulo 6, plus 1.
std::vector<std::uint8_t> expected_bytes(std::uint32_t seed, std::int64_t first_roll,
                                         std::int64_t roll_count) {
  std::mt19937 generator(seed);
  generator.discard(static_cast<unsigned long long>(2 * first_roll));
  std::vector<std::uint8_t> bytes;
  for (std::int64_t roll = 0; roll < 2 * roll_count; ++roll) {
    bytes.push_back(static_cast<std::uint8_t>(generator() % 6u + 1));
  }
  return bytes;
}

// All the bytes that `rolls` gives, in buffers of `capacity` bytes, each call checked to fill its
// buffer with whole rolls until the last.
std::vector<std::uint8_t> all_bytes(RollBytes& rolls, std::size_t capacity) {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> buffer(capacity + 1);
  for (;;) {
    std::fill(buffer.begin(), buffer.end(), 0xee);
    const std::int32_t left = rolls.rolls_left();
    const std::size_t length = rolls.next_part(buffer.data(), capacity);
    const std::size_t whole = capacity / kBytesPerRoll * kBytesPerRoll;
    EXPECT_EQ(length, std::min<std::size_t>(whole, std::size_t{2} * static_cast<std::size_t>(left)))
        << capacity;
    EXPECT_EQ(buffer[length], 0xee) << "a byte past the rolls written, buffer of " << capacity;
    if (length == 0) {
      return bytes;
    }
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
  }
}

// Tables from one row to many blocks (a block rolls 312 rolls), from their first roll, an odd roll,
// a block's end and their last roll, in buffers of one roll up to more than the table, an odd
// size among them: the standard generator's rolls, rounded up to whole rows, on every path.
TEST(RollBytes, AreTheRollsOfTheTableFromAnyRollInBuffersOfAnySize) {
  const struct {
    std::uint32_t seed;
    std::int32_t roll_count;
    std::int64_t first_roll;
    std::int32_t rounded_count;
  } cases[] = {
      {1, 25, 0, 30},          {1, 25, 29, 30},         {5489, 3120, 0, 3120},
      {5489, 3120, 311, 3120}, {5489, 3120, 312, 3120}, {7, 9999, 4321, 10000},
      {4294967295u, 1, 0, 10},
  };
  static RollBytes rolls;
  for (const auto& table : cases) {
    const std::vector<std::uint8_t> expected =
        expected_bytes(table.seed, table.first_roll, table.rounded_count - table.first_roll);
    for (const RollPath path :
         {RollPath::kPortable, RollPath::kAvx2, RollPath::kAvx512, RollPath::kSimd128}) {
      if (!roll_path_available(path)) {
        continue;
      }
      for (const std::size_t capacity : {2u, 3u, 622u, 624u, 626u, 4097u, 65536u}) {
        rolls = RollBytes(table.seed, table.roll_count, table.first_roll, roll_block_on(path));
        EXPECT_EQ(rolls.rolls_left(), table.rounded_count - table.first_roll);
        EXPECT_EQ(all_bytes(rolls, capacity), expected)
            << "seed " << table.seed << ", " << table.roll_count << " rolls from "
            << table.first_roll << ", buffers of " << capacity << ", path "
            << static_cast<int>(path);
      }
    }
  }
}

// The last rolls of the largest table, reached by jumping ahead: the dice of the table's last row
// there (RollTableParts, which jumps the same way), from the middle of the row.
TEST(RollBytes, ReachTheEndOfTheLargestTable) {
  constexpr std::int64_t kFirstRoll = 2147483640 - 7;
  RollTableParts row(9, 2147483647, kFirstRoll, 2147483640);
  static char text[kSmallestOutputBlock];
  const std::string last_row(text, row.next_part(text, sizeof text));
  std::vector<std::uint8_t> expected;
  for (std::size_t dash = last_row.find('-'); dash != std::string::npos;
       dash = last_row.find('-', dash + 1)) {
    expected.push_back(static_cast<std::uint8_t>(last_row[dash - 1] - '0'));
    expected.push_back(static_cast<std::uint8_t>(last_row[dash + 1] - '0'));
  }
  ASSERT_EQ(expected.size(), 20u) << last_row;
  expected.erase(expected.begin(), expected.begin() + 6);
  static RollBytes rolls;
  rolls = RollBytes(9, 2147483647, kFirstRoll);
  std::uint8_t buffer[64];
  const std::size_t length = rolls.next_part(buffer, sizeof buffer);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + length), expected);
  EXPECT_EQ(rolls.next_part(buffer, sizeof buffer), 0u);
}

// Nothing for a count of 0 or less, a first roll outside the table, or a buffer too small for one
// roll.
TEST(RollBytes, GiveNothingOutsideTheTable) {
  const struct {
    std::int32_t roll_count;
    std::int64_t first_roll;
  } cases[] = {{0, 0},
               {-1, 0},
               {-2147483647 - 1, 0},
               {25, 30},
               {25, -1},
               {2147483647, 2147483640},
               {25, std::int64_t{1} << 40}};
  static RollBytes rolls;
  std::uint8_t buffer[64];
  for (const auto& table : cases) {
    rolls = RollBytes(3, table.roll_count, table.first_roll);
    EXPECT_EQ(rolls.rolls_left(), 0) << table.roll_count << " from " << table.first_roll;
    EXPECT_EQ(rolls.next_part(buffer, sizeof buffer), 0u) << table.roll_count;
  }
  rolls = RollBytes(3, 10, 0);
  EXPECT_EQ(rolls.next_part(buffer, 1), 0u);
  EXPECT_EQ(rolls.next_part(buffer, 0), 0u);
  EXPECT_EQ(rolls.next_part(buffer, sizeof buffer), 20u);
}

}  // namespace
}  // namespace dice
