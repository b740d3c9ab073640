#include "dice/table_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dice/roll_table.h"
#include "testing/reference_table.h"
#include "testing/same_text.h"

namespace {

// Opens the table for the two texts, as a caller of the functions does, and returns its size.
std::uint64_t open_table(const std::string& seed, const std::string& roll_count) {
  std::memcpy(dice_table_buffer(), seed.data(), seed.size());
  std::memcpy(dice_table_buffer() + seed.size(), roll_count.data(), roll_count.size());
  return dice_table_open(seed.size(), roll_count.size());
}

// The whole open table, pulled a part at a time.
std::string pull_table() {
  std::string text;
  while (const std::size_t length = dice_table_pull()) {
    EXPECT_LE(length, dice_table_buffer_size());
    text.append(dice_table_buffer(), length);
  }
  return text;
}

TEST(TableExport, ReadsTheSeedAndCountAsTheProgramReadsItsArguments) {
  const struct {
    const char* seed;
    const char* roll_count;
    std::uint32_t read_seed;
    std::int32_t read_count;
  } cases[] = {
      {"1", "25", 1, 30},           {"-1", "10", 4294967295u, 10}, {"4294967296", "10", 0, 10},
      {"12abc", "7xyz", 12, 10},    {" \t+5", "\n11", 5, 20},      {"", "3", 0, 10},
      {"abc", "100001", 0, 100010},
  };
  for (const auto& c : cases) {
    const std::string expected = reference_table(c.read_seed, c.read_count);
    EXPECT_EQ(open_table(c.seed, c.roll_count), expected.size()) << c.seed << " " << c.roll_count;
    EXPECT_TRUE(same_text(pull_table(), expected)) << c.seed << " " << c.roll_count;
  }
}

// Texts that fill the buffer exactly are read; one byte more is too long (below).
TEST(TableExport, ReadsTextsThatFillTheBuffer) {
  const std::string seed = "7 ";
  const std::string roll_count =
      "20" + std::string(dice_table_buffer_size() - seed.size() - 2, 'x');
  const std::string expected = reference_table(7, 20);
  EXPECT_EQ(open_table(seed, roll_count), expected.size());
  EXPECT_EQ(pull_table(), expected);
}

// As the program prints nothing for them, no table: size 0 and nothing to pull.
TEST(TableExport, OpensNoTableForACountOfZeroOrLessOrTextsTooLong) {
  for (const char* roll_count : {"0", "-3", "2147483648", "", "abc"}) {
    EXPECT_EQ(open_table("5", roll_count), 0u) << roll_count;
    EXPECT_EQ(dice_table_pull(), 0u) << roll_count;
  }
  // Each after a table that has rows left, which it must end too.
  for (const std::size_t seed_length : {dice_table_buffer_size(), std::size_t{1}}) {
    ASSERT_GT(open_table("5", "100"), 0u);
    EXPECT_EQ(dice_table_open(seed_length, dice_table_buffer_size() + 1 - seed_length), 0u);
    EXPECT_EQ(dice_table_pull(), 0u) << seed_length;
  }
}

// Opening a table ends the one before: its rest is not pulled, and the new one starts afresh.
TEST(TableExport, OpeningATableEndsTheOneBefore) {
  open_table("9", "200000");
  ASSERT_GT(dice_table_pull(), 0u);
  const std::string expected = reference_table(3, 20);
  EXPECT_EQ(open_table("3", "20"), expected.size());
  EXPECT_EQ(pull_table(), expected);
  EXPECT_EQ(dice_table_pull(), 0u);
}

}  // namespace
