#include "exports/table_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "table/csv_rows.h"
#include "table/roll_counts.h"
#include "table/roll_table.h"
#include "testing/reference_table.h"
#include "testing/same_text.h"
#include "testing/table_text.h"

namespace {

// Lengths of the two texts that do not fit in the buffer together: one byte too many, split either
// way, and lengths whose sum wraps to less than the buffer's size.
const struct {
  std::size_t seed;
  std::size_t count;
} kTooLong[] = {
    {dice_table_buffer_size(), 1},
    {1, dice_table_buffer_size()},
    {1, SIZE_MAX},
    {SIZE_MAX, 1},
    {SIZE_MAX, SIZE_MAX},
    {dice_table_buffer_size(), SIZE_MAX - dice_table_buffer_size() + 2},
};

// Writes the two texts into the buffer, as a caller of the functions does.
void write_texts(const std::string& seed, const std::string& roll_count) {
  std::memcpy(dice_table_buffer(), seed.data(), seed.size());
  std::memcpy(dice_table_buffer() + seed.size(), roll_count.data(), roll_count.size());
}

// Opens the table for the two texts, as a caller of the functions does, and returns its size.
std::uint64_t open_table(const std::string& seed, const std::string& roll_count) {
  write_texts(seed, roll_count);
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
  // Each after a table that has rows left, which it must end too. Lengths whose sum wraps are too
  // long as well.
  for (const auto& lengths : kTooLong) {
    ASSERT_GT(open_table("5", "100"), 0u);
    EXPECT_EQ(dice_table_open(lengths.seed, lengths.count), 0u) << lengths.seed;
    EXPECT_EQ(dice_table_pull(), 0u) << lengths.seed;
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

// The rows of `text` (a whole table) whose row starts run from `first_row_start` up to, not
// including, `end_row_start`.
std::string rows_of(const std::string& text, std::int32_t first_row_start,
                    std::int32_t end_row_start) {
  std::size_t first = text.find('\n', text.find('\n') + 1) + 1;  // after the header
  for (std::int32_t row = 0; row < first_row_start; row += 10) {
    first = text.find('\n', first) + 1;
  }
  std::size_t end = first;
  for (std::int32_t row = first_row_start; row < end_row_start; row += 10) {
    end = text.find('\n', end) + 1;
  }
  return text.substr(first, end - first);
}

TEST(TableExport, GivesTheRoundedCountOfATable) {
  // The seed as the header names it, the count as read before rounding, and whether it wrapped
  // around 2^32 on the way.
  const struct {
    const char* seed;
    const char* roll_count;
    std::uint32_t seed_read;
    std::int32_t rounded_count;
    std::int32_t read;
    std::int32_t wrapped;
  } cases[] = {
      {"1", "25", 1, 30, 25, 0},
      {"x", "10", 0, 10, 10, 0},
      {"7", "1", 7, 10, 1, 0},
      {"7", "0", 7, 0, 0, 0},
      {"-1", "-5", 4294967295u, 0, -5, 0},
      {" +3000000000", "", 3000000000u, 0, 0, 0},
      {"7", "2147483647", 7, 2147483640, 2147483647, 0},
      {"7", "2147483648", 7, 0, INT32_MIN, 1},
      {"7", "3000000000", 7, 0, -1294967296, 1},
      {"7", "4294967306", 7, 10, 10, 1},
      {"4294967306", "12abc", 10, 20, 12, 0},
  };
  for (const auto& c : cases) {
    write_texts(c.seed, c.roll_count);
    const std::size_t seed = std::strlen(c.seed);
    const std::size_t count = std::strlen(c.roll_count);
    EXPECT_EQ(dice_table_seed(seed, count), c.seed_read) << c.seed;
    EXPECT_EQ(dice_table_roll_count(seed, count), c.rounded_count) << c.roll_count;
    EXPECT_EQ(dice_table_count_read(seed, count), c.read) << c.roll_count;
    EXPECT_EQ(dice_table_count_wrapped(seed, count), c.wrapped) << c.roll_count;
  }
  for (const auto& lengths : kTooLong) {
    EXPECT_EQ(dice_table_seed(lengths.seed, lengths.count), 0u) << lengths.seed;
    EXPECT_EQ(dice_table_roll_count(lengths.seed, lengths.count), 0) << lengths.seed;
    EXPECT_EQ(dice_table_count_read(lengths.seed, lengths.count), 0) << lengths.seed;
    EXPECT_EQ(dice_table_count_wrapped(lengths.seed, lengths.count), 0) << lengths.seed;
  }
  // They open nothing and end nothing: the open table goes on.
  const std::string expected = reference_table(3, 20);
  ASSERT_EQ(open_table("3", "20"), expected.size());
  write_texts("9", "100");
  EXPECT_EQ(dice_table_seed(1, 3), 9u);
  EXPECT_EQ(dice_table_roll_count(1, 3), 100);
  EXPECT_EQ(dice_table_count_read(1, 3), 100);
  EXPECT_EQ(dice_table_count_wrapped(1, 3), 0);
  EXPECT_EQ(pull_table(), expected);
}

// A roll's index, by the rule of numbers/roll_index.h: the reason for none by its number, the roll
// as a number and its digits; a reading opens and ends nothing.
TEST(TableExport, ReadsARollsIndex) {
  const struct {
    const char* text;
    std::int32_t fault;
    double roll;
    const char* digits;
  } cases[] = {
      {" 2,000,000,000\n", 0, 2000000000, "2000000000"},
      {"007", 0, 7, "7"},
      {"0", 0, 0, "0"},
      {"9 007 199 254 740 993", 0, 9007199254740992.0, "9007199254740993"},
      {"99999999999999999999999", 0, 18446744073709551616.0, "99999999999999999999999"},
      {" ", 1, 0, ""},
      {"-5", 2, 0, ""},
      {"1,0000", 3, 0, ""},
      {"12abc", 4, 0, ""},
  };
  const std::string expected = reference_table(3, 20);
  ASSERT_EQ(open_table("3", "20"), expected.size());
  for (const auto& c : cases) {
    write_texts(c.text, "");
    EXPECT_EQ(dice_roll_index_read(std::strlen(c.text)), c.fault) << c.text;
    EXPECT_EQ(dice_roll_index_value(), c.roll) << c.text;
    EXPECT_EQ(std::string(dice_table_buffer(), dice_roll_index_digits()), c.digits) << c.text;
  }
  std::memset(dice_table_buffer(), '1', dice_table_buffer_size());
  EXPECT_EQ(dice_roll_index_read(dice_table_buffer_size()), 0);
  EXPECT_EQ(dice_roll_index_digits(), dice_table_buffer_size());
  EXPECT_EQ(dice_roll_index_read(dice_table_buffer_size() + 1), 4);
  EXPECT_EQ(dice_roll_index_value(), 0);
  EXPECT_EQ(dice_roll_index_digits(), 0u);
  EXPECT_EQ(pull_table(), expected);
}

// Rows from any roll on are the lines of the whole table there: where a row starts, inside a row,
// at the last roll, across the step from four-digit labels to five, in the last row of a rounded
// table, and far into a table (the jump ahead).
TEST(TableExport, OpensTheRowsThatHoldTheRollsAskedFor) {
  const std::string whole = reference_table(11, 20010);
  const struct {
    std::uint32_t first_roll;
    std::uint32_t end_roll;
    std::int32_t first_row_start;
    std::int32_t end_row_start;
  } cases[] = {
      {0, 10, 0, 10},
      {0, 1, 0, 10},
      {5, 6, 0, 10},
      {9, 11, 0, 20},
      {10, 20, 10, 20},
      {9990, 10020, 9990, 10020},
      {9995, 10011, 9990, 10020},
      {20000, 20010, 20000, 20010},
      {20009, 20010, 20000, 20010},
      {12345, 4294967295u, 12340, 20010},
      {0, 4294967295u, 0, 20010},
      {1247, 1249, 1240, 1250},
  };
  for (const auto& c : cases) {
    const std::string expected = rows_of(whole, c.first_row_start, c.end_row_start);
    write_texts("11", "20001");
    EXPECT_EQ(dice_table_open_rows(2, 5, c.first_roll, c.end_roll), expected.size())
        << c.first_roll << " " << c.end_roll;
    EXPECT_TRUE(same_text(pull_table(), expected)) << c.first_roll << " " << c.end_roll;
  }
  const std::string far = reference_rows(5, 1234560, 1234580, 2 * 1234560);
  write_texts("5", "1234575");
  EXPECT_EQ(dice_table_open_rows(1, 7, 1234567, 4000000), far.size());
  EXPECT_TRUE(same_text(pull_table(), far));
}

// No rows, and nothing to pull (not even the rest of a table opened before), for a count of 0 or
// less, texts too long, a first roll not in the table, or no rolls asked for.
TEST(TableExport, OpensNoRowsOutsideTheTable) {
  const struct {
    const char* roll_count;
    std::uint32_t first_roll;
    std::uint32_t end_roll;
  } cases[] = {
      {"0", 0, 10}, {"-5", 0, 10}, {"25", 30, 40}, {"25", 4294967295u, 0},
      {"25", 5, 5}, {"25", 6, 5},  {"25", 0, 0},   {"2147483648", 0, 10},
  };
  for (const auto& c : cases) {
    ASSERT_GT(open_table("5", "100"), 0u);
    write_texts("5", c.roll_count);
    EXPECT_EQ(dice_table_open_rows(1, std::strlen(c.roll_count), c.first_roll, c.end_roll), 0u)
        << c.roll_count << " " << c.first_roll << " " << c.end_roll;
    EXPECT_EQ(dice_table_pull(), 0u) << c.roll_count << " " << c.first_roll;
  }
  for (const auto& lengths : kTooLong) {
    ASSERT_GT(open_table("5", "100"), 0u);
    EXPECT_EQ(dice_table_open_rows(lengths.seed, lengths.count, 0, 10), 0u) << lengths.seed;
    EXPECT_EQ(dice_table_pull(), 0u) << lengths.seed;
  }
}

// The pairs' counts of the table the program prints, counted in steps; the statistic and its
// p-value from them.
TEST(TableExport, CountsTheRollsOfATableInSteps) {
  const std::string text = table_text(4, 54321);
  std::uint32_t expected[dice::kPairKinds] = {};
  for (std::size_t dash = text.find('-'); dash != std::string::npos;
       dash = text.find('-', dash + 1)) {
    ++expected[(text[dash - 1] - '1') * 6 + (text[dash + 1] - '1')];
  }
  write_texts("4", "54321");
  ASSERT_EQ(dice_counts_open(1, 5), 54330);
  EXPECT_EQ(dice_counts_step(1000), 1000);
  EXPECT_EQ(dice_counts_step(0), 1000);
  EXPECT_EQ(dice_counts_step(50001), 51001);
  EXPECT_EQ(dice_counts_step(5000), 54330);
  EXPECT_EQ(dice_counts_step(5000), 54330);
  for (int pair = 0; pair < dice::kPairKinds; ++pair) {
    EXPECT_EQ(dice_counts_pairs()[pair], expected[pair]) << pair;
  }
  double statistic = 0;
  for (int sum = 2; sum <= 12; ++sum) {
    double observed = 0;
    int ways = 0;
    for (int first = 1; first <= 6; ++first) {
      const int second = sum - first;
      if (second >= 1 && second <= 6) {
        observed += expected[(first - 1) * 6 + second - 1];
        ++ways;
      }
    }
    EXPECT_EQ(dice_counts_sums()[sum - 2], observed) << "sum " << sum;
    EXPECT_EQ(dice_sum_fair_ways()[sum - 2], ways) << "sum " << sum;
    const double fair = 54330.0 * ways / 36;
    statistic += (observed - fair) * (observed - fair) / fair;
  }
  EXPECT_NEAR(dice_counts_chi_square(), statistic, 1e-9);
  // Near, not equal: the statistic here and the export's are summed in other orders.
  EXPECT_NEAR(dice_counts_p_value(), dice::chi_square_p_value(statistic), 1e-12);
}

// The largest table's parts, counted apart in the module and added: their pairs' chi-square and
// p-value from the added counts are the whole table's; a small table cut inside a row and a
// block is counted in parts that add up to its printed pairs.
TEST(TableExport, CountsATableInPartsWhoseAddedCountsGiveItsFit) {
  const std::string text = table_text(4, 54321);
  std::uint32_t expected[dice::kPairKinds] = {};
  for (std::size_t dash = text.find('-'); dash != std::string::npos;
       dash = text.find('-', dash + 1)) {
    ++expected[(text[dash - 1] - '1') * 6 + (text[dash + 1] - '1')];
  }
  // Parts cut inside a row and a block, one empty, one past the end, each added by the module.
  const std::uint32_t cuts[] = {0, 7, 7, 20003, 54329, 4294967295u};
  std::fill_n(dice_added_pairs(), dice::kPairKinds, 0u);
  std::int32_t counted = 0;
  for (std::size_t cut = 0; cut + 1 < std::size(cuts); ++cut) {
    write_texts("4", "54321");
    const std::int32_t rolls = dice_counts_open_part(1, 5, cuts[cut], cuts[cut + 1]);
    EXPECT_EQ(rolls, static_cast<std::int32_t>(std::min(cuts[cut + 1], 54330u) - cuts[cut]));
    EXPECT_EQ(dice_counts_step(2147483647), rolls);
    std::copy_n(dice_counts_pairs(), dice::kPairKinds, dice_part_pairs());
    counted += rolls;
    EXPECT_EQ(dice_added_pairs_add(), counted) << "after the part from " << cuts[cut];
  }
  EXPECT_EQ(counted, 54330);
  EXPECT_EQ(dice_added_pairs_rolls(), 54330);
  for (int pair = 0; pair < dice::kPairKinds; ++pair) {
    EXPECT_EQ(dice_added_pairs()[pair], expected[pair]) << pair;
  }
  write_texts("4", "54321");
  ASSERT_EQ(dice_counts_open(1, 5), 54330);
  dice_counts_step(54330);
  for (int sum = 0; sum < dice::kSumKinds; ++sum) {
    EXPECT_EQ(dice_added_pairs_sums()[sum], dice_counts_sums()[sum]) << "sum " << sum + 2;
  }
  EXPECT_DOUBLE_EQ(dice_added_pairs_chi_square(), dice_counts_chi_square());
  EXPECT_DOUBLE_EQ(dice_added_pairs_p_value(), dice_counts_p_value());
  EXPECT_GT(dice_added_pairs_chi_square(), 0.0);
  std::fill_n(dice_added_pairs(), dice::kPairKinds, 0u);
  EXPECT_EQ(dice_added_pairs_chi_square(), 0.0);
  EXPECT_EQ(dice_added_pairs_p_value(), 1.0);
  EXPECT_EQ(dice_added_pairs_rolls(), 0);
  EXPECT_EQ(dice_added_pairs_sums()[5], 0);
  // A count that would pass 2^32 - 1 stays there, and the others add as they are.
  dice_added_pairs()[0] = UINT32_MAX - 1;
  dice_added_pairs()[1] = 5;
  std::fill_n(dice_part_pairs(), dice::kPairKinds, 2u);
  EXPECT_EQ(dice_added_pairs_add(), UINT32_MAX + 7.0 + 2.0 * 34);
  EXPECT_EQ(dice_added_pairs()[0], UINT32_MAX);
  EXPECT_EQ(dice_added_pairs()[1], 7u);
  EXPECT_EQ(dice_added_pairs_sums()[0], UINT32_MAX);
  std::fill_n(dice_added_pairs(), dice::kPairKinds, 0u);
  std::fill_n(dice_part_pairs(), dice::kPairKinds, 0u);
  // No part: nothing to count, no count open.
  write_texts("4", "54321");
  EXPECT_EQ(dice_counts_open_part(1, 5, 54330, 60000), 0);
  EXPECT_EQ(dice_counts_step(50), 0);
  write_texts("4", "0");
  EXPECT_EQ(dice_counts_open_part(1, 1, 0, 10), 0);
  for (const auto& lengths : kTooLong) {
    EXPECT_EQ(dice_counts_open_part(lengths.seed, lengths.count, 0, 10), 0) << lengths.seed;
  }
}

// No count is open for a count of 0 or less, or texts too long: nothing to count.
TEST(TableExport, OpensNoCountForACountOfZeroOrLessOrTextsTooLong) {
  write_texts("4", "100");
  ASSERT_EQ(dice_counts_open(1, 3), 100);
  dice_counts_step(50);
  write_texts("4", "0");
  EXPECT_EQ(dice_counts_open(1, 1), 0);
  EXPECT_EQ(dice_counts_step(50), 0);
  for (int pair = 0; pair < dice::kPairKinds; ++pair) {
    EXPECT_EQ(dice_counts_pairs()[pair], 0u) << pair;
  }
  for (const auto& lengths : kTooLong) {
    write_texts("4", "100");
    ASSERT_EQ(dice_counts_open(1, 3), 100);
    EXPECT_EQ(dice_counts_open(lengths.seed, lengths.count), 0) << lengths.seed;
    EXPECT_EQ(dice_counts_step(50), 0) << lengths.seed;
  }
}

// The rolls as numbers.

// The dice of the table the program prints for `seed` and `roll_count`, from roll `first_roll` on,
// read from its text: two bytes a roll, from every "a-b" after a row's label.
std::string printed_dice(std::uint32_t seed, std::int32_t roll_count, std::size_t first_roll) {
  const std::string text = table_text(seed, roll_count);
  std::string dice;
  for (std::size_t dash = text.find('-'); dash != std::string::npos;
       dash = text.find('-', dash + 1)) {
    dice += static_cast<char>(text[dash - 1] - '0');
    dice += static_cast<char>(text[dash + 1] - '0');
  }
  return dice.substr(2 * first_roll);
}

// All the open rolls, pulled a buffer at a time: each full but the last.
std::string pull_rolls() {
  std::string bytes;
  while (const std::size_t length = dice_rolls_pull()) {
    EXPECT_TRUE(bytes.size() % dice_table_buffer_size() == 0) << "a short buffer before the last";
    EXPECT_LE(length, dice_table_buffer_size());
    bytes.append(dice_table_buffer(), length);
  }
  return bytes;
}

// The texts read as the program reads them, rounded up to whole rows; from the first roll, inside
// a row, the last roll; over several buffers (131,072 rolls each).
TEST(TableExport, GivesTheRollsOfATableAsBytes) {
  const struct {
    const char* seed;
    const char* roll_count;
    std::uint32_t first_roll;
    std::uint32_t read_seed;
    std::int32_t read_count;
  } cases[] = {
      {"1", "25", 0, 1, 25},
      {"12abc", "7xyz", 3, 12, 7},
      {"-1", "11", 19, 4294967295u, 11},
      {"8", "300001", 0, 8, 300001},
      {"8", "300001", 131073, 8, 300001},
  };
  for (const auto& c : cases) {
    const std::string expected = printed_dice(c.read_seed, c.read_count, c.first_roll);
    write_texts(c.seed, c.roll_count);
    EXPECT_EQ(dice_rolls_open(std::strlen(c.seed), std::strlen(c.roll_count), c.first_roll),
              static_cast<std::int32_t>(expected.size() / 2))
        << c.seed << " " << c.roll_count << " from " << c.first_roll;
    EXPECT_EQ(pull_rolls(), expected) << c.seed << " " << c.roll_count << " from " << c.first_roll;
    EXPECT_EQ(dice_rolls_pull(), 0u);
  }
}

// No rolls, and nothing to pull (not even the rest of those opened before), for a count of 0 or
// less, a first roll not in the table, or texts too long.
TEST(TableExport, GivesNoRollsOutsideTheTable) {
  const struct {
    const char* roll_count;
    std::uint32_t first_roll;
  } cases[] = {{"0", 0},   {"-5", 0},           {"2147483648", 0},
               {"25", 30}, {"25", 4294967295u}, {"2147483647", 2147483640}};
  for (const auto& c : cases) {
    write_texts("5", "100");
    ASSERT_EQ(dice_rolls_open(1, 3, 0), 100);
    write_texts("5", c.roll_count);
    EXPECT_EQ(dice_rolls_open(1, std::strlen(c.roll_count), c.first_roll), 0) << c.roll_count;
    EXPECT_EQ(dice_rolls_pull(), 0u) << c.roll_count << " from " << c.first_roll;
  }
  for (const auto& lengths : kTooLong) {
    write_texts("5", "100");
    ASSERT_EQ(dice_rolls_open(1, 3, 0), 100);
    EXPECT_EQ(dice_rolls_open(lengths.seed, lengths.count, 0), 0) << lengths.seed;
    EXPECT_EQ(dice_rolls_pull(), 0u) << lengths.seed;
  }
}

// ---- The table as CSV ----

// The whole open CSV, pulled a part at a time, each within the buffer; after each part, the
// rolls written are the lines of rolls pulled so far.
std::string pull_csv() {
  std::string text;
  while (const std::size_t length = dice_csv_pull()) {
    EXPECT_LE(length, dice_table_buffer_size());
    text.append(dice_table_buffer(), length);
    EXPECT_EQ(dice_csv_rolls_written(), std::count(text.begin(), text.end(), '\n') - 1);
  }
  return text;
}

// The texts are read as the program reads its arguments; the CSV is that of the table read, over
// several parts for the largest count here.
TEST(TableExport, GivesTheCsvOfTheTableTheTextsRead) {
  const struct {
    const char* seed;
    const char* roll_count;
    std::uint32_t read_seed;
    std::int32_t read_count;
  } cases[] = {
      {"1", "25", 1, 30},
      {"12abc", "7xyz", 12, 10},
      {"-1", "10", 4294967295u, 10},
      {"abc", "100001", 0, 100010},
  };
  for (const auto& c : cases) {
    dice::CsvTableParts parts(c.read_seed, c.read_count);
    std::string expected(std::size_t{1} << 18, '\0');
    expected.resize(parts.next_part(&expected[0], expected.size()));
    while (!parts.done()) {
      std::string part(std::size_t{1} << 18, '\0');
      expected.append(part.data(), parts.next_part(&part[0], part.size()));
    }
    write_texts(c.seed, c.roll_count);
    EXPECT_EQ(dice_csv_open(std::strlen(c.seed), std::strlen(c.roll_count)), c.read_count)
        << c.seed << " " << c.roll_count;
    EXPECT_TRUE(same_text(pull_csv(), expected)) << c.seed << " " << c.roll_count;
    EXPECT_EQ(dice_csv_rolls_written(), c.read_count);
    EXPECT_EQ(dice_csv_pull(), 0u);
  }
}

// No CSV, nothing to pull (not even the rest of one opened before), for a count of 0 or less and
// for texts too long.
TEST(TableExport, OpensNoCsvForACountOfZeroOrLessOrTextsTooLong) {
  for (const char* roll_count : {"0", "-3", "2147483648", "", "abc"}) {
    write_texts("5", "100");
    ASSERT_EQ(dice_csv_open(1, 3), 100);
    ASSERT_GT(dice_csv_pull(), 0u);
    write_texts("5", roll_count);
    EXPECT_EQ(dice_csv_open(1, std::strlen(roll_count)), 0) << roll_count;
    EXPECT_EQ(dice_csv_pull(), 0u) << roll_count;
    EXPECT_EQ(dice_csv_rolls_written(), 0) << roll_count;
  }
  for (const auto& lengths : kTooLong) {
    EXPECT_EQ(dice_csv_open(lengths.seed, lengths.count), 0) << lengths.seed;
    EXPECT_EQ(dice_csv_pull(), 0u) << lengths.seed;
  }
}

// ---- Two things opened one after the other ----

// The CSV that the table's own code makes for `seed` and `roll_count`, a part at a time.
std::string produced_csv(std::uint32_t seed, std::int32_t roll_count) {
  dice::CsvTableParts parts(seed, roll_count);
  std::string text;
  std::string part(dice_table_buffer_size(), '\0');
  while (!parts.done()) {
    text.append(part.data(), parts.next_part(&part[0], part.size()));
  }
  return text;
}

// Pair counts as text, "counted: the 36 counts", for comparing; empty where `counted` is 0 and
// every count is too (nothing counted, no count open).
std::string counts_text(std::int32_t counted, const std::uint32_t* pairs) {
  if (counted == 0 && std::all_of(pairs, pairs + dice::kPairKinds, [](auto n) { return n == 0; })) {
    return "";
  }
  std::string text = std::to_string(counted) + ":";
  for (int pair = 0; pair < dice::kPairKinds; ++pair) {
    text += " " + std::to_string(pairs[pair]);
  }
  return text;
}

// The counts of the rolls in `dice` (two bytes a roll, as printed_dice() gives them), as text.
std::string counted_dice(const std::string& dice) {
  std::uint32_t pairs[dice::kPairKinds] = {};
  for (std::size_t roll = 0; roll < dice.size(); roll += 2) {
    ++pairs[(dice[roll] - 1) * 6 + (dice[roll + 1] - 1)];
  }
  return counts_text(static_cast<std::int32_t>(dice.size() / 2), pairs);
}

// The rest of the open count, counted to its end.
std::string count_rest() {
  const std::int32_t counted = dice_counts_step(2147483647);
  return counts_text(counted, dice_counts_pairs());
}

// Feeds `source` to the open check through the buffer, a buffer at a time; returns whether it
// took every byte.
bool feed_check(const std::string& source) {
  for (std::size_t at = 0; at < source.size();) {
    const std::size_t length = std::min(source.size() - at, dice_table_buffer_size());
    std::memcpy(dice_table_buffer(), source.data() + at, length);
    if (dice_check_feed(length) != length) {
      return false;
    }
    at += length;
  }
  return true;
}

// The source that the open check is fed: the table of seed 4 and 150,010 rolls (the texts the
// tests open everything for), and how much of it is fed.
const std::string& check_source() {
  static const std::string source = reference_table(4, 150010);
  return source;
}
std::size_t check_fed = 0;

// Feeds the open check the next 1000 bytes of its source.
void feed_check_part() {
  feed_check(check_source().substr(check_fed, 1000));
  check_fed += 1000;
}

// The open check's verdict, once it is fed the rest of its source; nothing where all is fed, or
// the check does not take it.
std::string check_rest() {
  if (check_fed == check_source().size() || !feed_check(check_source().substr(check_fed))) {
    return "";
  }
  check_fed = check_source().size();
  dice_check_finish();
  const std::size_t length = dice_check_verdict();
  return std::string(dice_table_buffer(), length);
}

// Opens a check with `opener`, to be fed from its source's start.
std::int64_t open_check_with(const std::string& seed, const std::string& roll_count,
                             std::int32_t (*opener)(std::size_t, std::size_t)) {
  std::memcpy(dice_table_buffer(), seed.data(), seed.size());
  std::memcpy(dice_table_buffer() + seed.size(), roll_count.data(), roll_count.size());
  check_fed = 0;
  return opener(seed.size(), roll_count.size());
}

// What the functions can have open, each for the texts "seed" and "roll count" given: how to open
// it, what it then gives in all (found here without the functions: from the reference table, or
// from the table's own code for the CSV), how to take a part of it (which returns the bytes it
// took, if any: a count's rest and a check's verdict are of everything), and how to take the
// rest. `output` names the functions its bytes or counts come out of: the things with the same
// output are one kind, of which a slot holds one at a time.
struct Opened {
  const char* opener;  // the function that opens it, as the header names it
  const char* output;
  std::function<std::int64_t(const std::string& seed, const std::string& roll_count)> open;
  std::function<std::int64_t(std::uint32_t seed, std::int32_t roll_count)> expected_open;
  std::function<std::string(std::uint32_t seed, std::int32_t roll_count)> expected;
  std::function<std::string()> take_part;
  std::function<std::string()> rest;
};

std::int64_t open_with(const std::string& seed, const std::string& roll_count,
                       const std::function<std::int64_t(std::size_t, std::size_t)>& opener) {
  write_texts(seed, roll_count);
  return opener(seed.size(), roll_count.size());
}

// Where the parts of a table start and end: inside rows, across the step to five-digit labels.
constexpr std::uint32_t kFirstRoll = 9995;
constexpr std::uint32_t kEndRoll = 140003;

const std::vector<Opened>& all_opened() {
  static const std::vector<Opened> kinds = {
      {"dice_table_open", "dice_table_pull",
       [](const std::string& seed, const std::string& roll_count) {
         return open_with(seed, roll_count, [](std::size_t s, std::size_t c) {
           return static_cast<std::int64_t>(dice_table_open(s, c));
         });
       },
       [](std::uint32_t seed, std::int32_t roll_count) {
         return static_cast<std::int64_t>(reference_table(seed, roll_count).size());
       },
       [](std::uint32_t seed, std::int32_t roll_count) {
         return reference_table(seed, roll_count);
       },
       [] { return std::string(dice_table_buffer(), dice_table_pull()); }, pull_table},
      {"dice_table_open_rows", "dice_table_pull",
       [](const std::string& seed, const std::string& roll_count) {
         return open_with(seed, roll_count, [](std::size_t s, std::size_t c) {
           return static_cast<std::int64_t>(dice_table_open_rows(s, c, kFirstRoll, kEndRoll));
         });
       },
       [](std::uint32_t seed, std::int32_t) {
         return static_cast<std::int64_t>(reference_rows(seed, 9990, 140010, 2 * 9990ull).size());
       },
       [](std::uint32_t seed, std::int32_t) {
         return reference_rows(seed, 9990, 140010, 2 * 9990ull);
       },
       [] { return std::string(dice_table_buffer(), dice_table_pull()); }, pull_table},
      {"dice_csv_open", "dice_csv_pull",
       [](const std::string& seed, const std::string& roll_count) {
         return open_with(seed, roll_count, [](std::size_t s, std::size_t c) {
           return static_cast<std::int64_t>(dice_csv_open(s, c));
         });
       },
       [](std::uint32_t, std::int32_t roll_count) { return std::int64_t{roll_count}; },
       produced_csv, [] { return std::string(dice_table_buffer(), dice_csv_pull()); },
       [] {
         std::string text;
         while (const std::size_t length = dice_csv_pull()) {
           text.append(dice_table_buffer(), length);
         }
         return text;
       }},
      {"dice_rolls_open", "dice_rolls_pull",
       [](const std::string& seed, const std::string& roll_count) {
         return open_with(seed, roll_count, [](std::size_t s, std::size_t c) {
           return static_cast<std::int64_t>(dice_rolls_open(s, c, kFirstRoll));
         });
       },
       [](std::uint32_t, std::int32_t roll_count) { return std::int64_t{roll_count} - kFirstRoll; },
       [](std::uint32_t seed, std::int32_t roll_count) {
         return printed_dice(seed, roll_count, kFirstRoll);
       },
       [] { return std::string(dice_table_buffer(), dice_rolls_pull()); }, pull_rolls},
      {"dice_counts_open", "dice_counts_step",
       [](const std::string& seed, const std::string& roll_count) {
         return open_with(seed, roll_count, [](std::size_t s, std::size_t c) {
           return static_cast<std::int64_t>(dice_counts_open(s, c));
         });
       },
       [](std::uint32_t, std::int32_t roll_count) { return std::int64_t{roll_count}; },
       [](std::uint32_t seed, std::int32_t roll_count) {
         return counted_dice(printed_dice(seed, roll_count, 0));
       },
       [] {
         dice_counts_step(1000);
         return std::string();
       },
       count_rest},
      {"dice_counts_open_part", "dice_counts_step",
       [](const std::string& seed, const std::string& roll_count) {
         return open_with(seed, roll_count, [](std::size_t s, std::size_t c) {
           return static_cast<std::int64_t>(dice_counts_open_part(s, c, kFirstRoll, kEndRoll));
         });
       },
       [](std::uint32_t, std::int32_t) { return std::int64_t{kEndRoll - kFirstRoll}; },
       [](std::uint32_t seed, std::int32_t roll_count) {
         return counted_dice(
             printed_dice(seed, roll_count, kFirstRoll).substr(0, 2 * (kEndRoll - kFirstRoll)));
       },
       [] {
         dice_counts_step(1000);
         return std::string();
       },
       count_rest},
      {"dice_check_open", "dice_check_feed",
       [](const std::string& seed, const std::string& roll_count) {
         return open_check_with(seed, roll_count, dice_check_open);
       },
       [](std::uint32_t, std::int32_t) { return std::int64_t{1}; },
       [](std::uint32_t seed, std::int32_t roll_count) {
         const std::string thousands = std::to_string(roll_count % 1000 + 1000).substr(1);
         return "This is the table of seed " + std::to_string(seed) + " and " +
                std::to_string(roll_count / 1000) + "," + thousands + " rolls: every roll matches.";
       },
       [] {
         feed_check_part();
         return std::string();
       },
       check_rest},
      {"dice_check_open_part", "dice_check_feed",
       [](const std::string& seed, const std::string& roll_count) {
         return open_check_with(seed, roll_count, [](std::size_t s, std::size_t c) {
           return dice_check_open_part(s, c, 0, 0, 0);
         });
       },
       [](std::uint32_t, std::int32_t) { return std::int64_t{1}; },
       [](std::uint32_t seed, std::int32_t roll_count) {
         const std::string thousands = std::to_string(roll_count % 1000 + 1000).substr(1);
         return "This is the table of seed " + std::to_string(seed) + " and " +
                std::to_string(roll_count / 1000) + "," + thousands + " rolls: every roll matches.";
       },
       [] {
         feed_check_part();
         return std::string();
       },
       check_rest},
  };
  return kinds;
}

// Each opener that the header declares (dice_..._open...) is among those above, so that one added
// later is tested with the others. Read from the header beside this file's source, where the
// build can reach it (not where the sources are left behind); under WASI, which has no files, the
// native build's run checks it.
#ifndef __wasi__
TEST(TableExport, EveryOpenerOfTheHeaderIsAmongThoseTakingTurns) {
  std::string source = __FILE__;
  source.replace(source.rfind("table_export_test.cpp"), std::string::npos, "table_export.h");
  std::ifstream header(source);
  for (std::string up = "../"; !header && source[0] != '/' && up.size() <= 4 * 3; up += "../") {
    header.open(up + source);
  }
  if (!header) {
    GTEST_SKIP() << "the sources' " << source << " is not found from here";
  }
  std::set<std::string> declared;
  const std::regex opener(R"(\b(dice_\w*open\w*)\s*\()");
  for (std::string line; std::getline(header, line);) {
    if (line.rfind("//", 0) != 0) {
      for (std::sregex_iterator match(line.begin(), line.end(), opener), end; match != end;
           ++match) {
        declared.insert((*match)[1]);
      }
    }
  }
  std::set<std::string> tested;
  for (const Opened& kind : all_opened()) {
    tested.insert(kind.opener);
  }
  EXPECT_GE(declared.size(), 6u);
  EXPECT_EQ(declared, tested);
}
#endif

// For each two things, of every kind, opened one after the other in one slot (a part of the first
// taken before the second is opened): the second gives exactly its own bytes or counts, as if
// nothing had been open before it. A first of the same kind is ended by it; one of another kind
// goes on with its own, from where it stood, after the second has given all of its own. The rests
// are taken one after the other, so that two sharing a generator would fail.
TEST(TableExport, OfTwoOpenedOneAfterTheOtherEachGivesItsOwn) {
  const std::uint32_t seed = 4;
  const std::int32_t roll_count = 150010;
  std::vector<std::string> expected;
  std::vector<std::int64_t> expected_open;
  for (const Opened& kind : all_opened()) {
    expected.push_back(kind.expected(seed, roll_count));
    expected_open.push_back(kind.expected_open(seed, roll_count));
    // Each, opened alone, gives the expected: as the tests above find it.
    ASSERT_EQ(kind.open("4", "150001"), expected_open.back()) << kind.opener;
    ASSERT_EQ(kind.rest(), expected.back()) << kind.opener;
  }
  for (std::size_t first_index = 0; first_index < all_opened().size(); ++first_index) {
    const Opened& first = all_opened()[first_index];
    for (std::size_t index = 0; index < all_opened().size(); ++index) {
      const Opened& second = all_opened()[index];
      const std::string pair = std::string(first.opener) + " then " + second.opener;
      const bool apart = std::strcmp(first.output, second.output) != 0;
      ASSERT_EQ(first.open("4", "150001"), expected_open[first_index]) << pair;
      const std::string taken = first.take_part();
      if (!apart) {
        // The second's check, if it is one, is fed from its start.
        check_fed = 0;
      }
      EXPECT_EQ(second.open("4", "150001"), expected_open[index]) << pair;
      EXPECT_TRUE(same_text(second.rest(), expected[index])) << pair;
      if (apart) {
        EXPECT_TRUE(same_text(first.rest(), expected[first_index].substr(taken.size())))
            << pair << ": the first does not go on with its own";
      }
      // A count, at its end, keeps what it counted; the others have nothing more to give.
      const bool count = std::strcmp(second.output, "dice_counts_step") == 0;
      EXPECT_EQ(second.rest(), count ? expected[index] : "") << pair << ": after its end";
    }
  }
}

// Things of every kind open at once in two slots, for two seeds, their parts taken in turn: each
// gives its own seed's bytes or counts. A check, whose source is one table here, is checked in
// slots below.
TEST(TableExport, TwoSlotsHoldTwoOfAKindOpenAtOnceEachWithItsOwnSeed) {
  for (const Opened& kind : all_opened()) {
    if (std::strcmp(kind.output, "dice_check_feed") == 0) {
      continue;
    }
    ASSERT_EQ(dice_use_slot(1), 1);
    ASSERT_EQ(kind.open("9", "150001"), kind.expected_open(9, 150010)) << kind.opener;
    ASSERT_EQ(dice_use_slot(0), 1);
    ASSERT_EQ(kind.open("4", "150001"), kind.expected_open(4, 150010)) << kind.opener;
    std::string given[2];
    for (int turn = 0; turn < 6; ++turn) {
      ASSERT_EQ(dice_use_slot(turn % 2), 1);
      given[turn % 2] += kind.take_part();
    }
    ASSERT_EQ(dice_use_slot(1), 1);
    given[1] += kind.rest();
    ASSERT_EQ(dice_use_slot(0), 1);
    given[0] += kind.rest();
    EXPECT_TRUE(same_text(given[0], kind.expected(4, 150010))) << kind.opener << ", slot 0";
    EXPECT_TRUE(same_text(given[1], kind.expected(9, 150010))) << kind.opener << ", slot 1";
  }
}

// Checks of two tables open at once in two slots, fed in turn: each finds every roll of its own.
// A slot outside the range is refused, and the one chosen stays.
TEST(TableExport, TwoSlotsHoldTwoChecksOpenAtOnce) {
  const std::string sources[2] = {reference_table(4, 150010), reference_table(9, 20000)};
  for (int slot = 0; slot < 2; ++slot) {
    ASSERT_EQ(dice_use_slot(slot), 1);
    ASSERT_EQ(dice_check_open(0, 0), 1);
  }
  for (std::size_t at = 0; at < sources[0].size(); at += 50000) {
    for (int slot = 0; slot < 2; ++slot) {
      ASSERT_EQ(dice_use_slot(slot), 1);
      const std::string& source = sources[slot];
      if (at < source.size()) {
        ASSERT_TRUE(feed_check(source.substr(at, 50000))) << slot << " at " << at;
      }
    }
  }
  for (int slot = 0; slot < 2; ++slot) {
    ASSERT_EQ(dice_use_slot(slot), 1);
    EXPECT_EQ(dice_check_finish(), 0) << slot;
    EXPECT_EQ(dice_check_seed(), slot == 0 ? 4 : 9) << slot;
  }
  EXPECT_EQ(dice_use_slot(-1), 0);
  EXPECT_EQ(dice_use_slot(kDiceSlots), 0);
  EXPECT_EQ(dice_check_seed(), 9);  // still slot 1
  EXPECT_EQ(dice_use_slot(kDiceSlots - 1), 1);
  EXPECT_EQ(dice_check_seed(), -1);  // nothing open there
  ASSERT_EQ(dice_use_slot(0), 1);
}

}  // namespace
