#include "table/csv_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "table/roll_table.h"
#include "testing/same_text.h"
#include "testing/table_text.h"

namespace dice {
namespace {

// One roll's line, formatted from scratch.
std::string csv_line(std::int64_t index, int first, int second) {
  char line[64];
  std::snprintf(line, sizeof line, "%lld,%d,%d,%d\r\n", static_cast<long long>(index), first,
                second, first + second);
  return line;
}

// The CSV the plain way: std::mt19937, two words a roll, each die the word's remainder by 6 plus
// 1, every line formatted from scratch.
std::string mt19937_csv(std::uint32_t seed, std::int32_t rounded_count) {
  std::mt19937 generator(seed);
  std::string text = "roll,first,second,sum\r\n";
  for (std::int32_t roll = 0; roll < rounded_count; ++roll) {
    const auto first = static_cast<int>(generator() % 6 + 1);
    const auto second = static_cast<int>(generator() % 6 + 1);
    text += csv_line(roll, first, second);
  }
  return text;
}

// All that `parts` has left, in buffers of `capacity` bytes.
std::string csv_text(CsvTableParts& parts, std::size_t capacity = std::size_t{1} << 18) {
  std::vector<char> buffer(capacity);
  std::string text;
  while (!parts.done()) {
    text.append(buffer.data(), parts.next_part(buffer.data(), buffer.size()));
  }
  return text;
}

std::string csv(std::uint32_t seed, std::int32_t roll_count) {
  CsvTableParts parts(seed, roll_count);
  return csv_text(parts);
}

// The CSV lines of the rolls in the program's text rows (no header), read back from that text:
// each row's label is the index of its first roll, then ten pairs "a-b".
std::string csv_from_text_rows(const std::string& rows) {
  static const std::regex row("^ *([0-9]+):  ((?:[1-6]-[1-6]  ){10})$");
  std::string text;
  std::size_t at = 0;
  while (at < rows.size()) {
    const std::size_t end = rows.find('\n', at);
    std::smatch match;
    const std::string line = rows.substr(at, end - at);
    if (!std::regex_match(line, match, row)) {
      ADD_FAILURE() << "not a row of the table: " << line;
      return text;
    }
    const std::int64_t start = std::stoll(match[1]);
    const std::string pairs = match[2];
    for (std::size_t roll = 0; roll < 10; ++roll) {
      text += csv_line(start + static_cast<std::int64_t>(roll), pairs[5 * roll] - '0',
                       pairs[5 * roll + 2] - '0');
    }
    at = end + 1;
  }
  return text;
}

// The rows of the text table for the same seed and count, without its header.
std::string text_rows(std::uint32_t seed, std::int32_t roll_count) {
  const std::string table = table_text(seed, roll_count);
  return table.substr(table.find('\n', table.find('\n') + 1) + 1);
}

TEST(CsvRows, StartsWithTheNamesAndTheFirstRollsOfSeed1) {
  // The text table's first row for seed 1 is "   0:  2-6  1-3  2-2  6-6  6-1  ...".
  const std::string first_lines =
      "roll,first,second,sum\r\n0,2,6,8\r\n1,1,3,4\r\n2,2,2,4\r\n3,6,6,12\r\n";
  EXPECT_EQ(csv(1, 25).substr(0, first_lines.size()), first_lines);
}

// Against std::mt19937: counts that end inside a block of words and inside a group of blocks,
// and one over several of the page's 256 KiB parts; seeds at both ends.
TEST(CsvRows, AreTheRollsOfStdMt19937) {
  for (const std::uint32_t seed : {0u, 1u, 5489u, 4294967295u}) {
    for (const std::int32_t roll_count : {1, 10, 11, 25, 310, 1560, 1561, 3120, 100001}) {
      EXPECT_TRUE(
          same_text(csv(seed, roll_count), mt19937_csv(seed, rounded_roll_count(roll_count))))
          << seed << ", " << roll_count;
    }
  }
}

// The same dice in the same order as the program's text rows, for the same seed and count.
TEST(CsvRows, HoldTheDiceOfTheTextTable) {
  for (const std::uint32_t seed : {7u, 12u}) {
    for (const std::int32_t roll_count : {7, 23456, 200000}) {
      const std::string text = csv(seed, roll_count);
      EXPECT_TRUE(
          same_text(text.substr(kCsvHeaderLength), csv_from_text_rows(text_rows(seed, roll_count))))
          << seed << ", " << roll_count;
    }
  }
}

TEST(CsvRows, MakeNothingForACountOfZeroOrLess) {
  std::vector<char> buffer(kSmallestCsvBlock);
  for (const std::int32_t roll_count : {0, -1, -2147483647 - 1}) {
    CsvTableParts parts(5, roll_count);
    EXPECT_TRUE(parts.done()) << roll_count;
    EXPECT_EQ(parts.next_part(buffer.data(), buffer.size()), 0u) << roll_count;
  }
}

// Rows whose indices gain a digit (9 to 10, 99 to 100, ... 999999999 to 1000000000) and reach the
// last rolls of the largest table, from every two-pair index; the index goes on past the rows
// written. The buffer has just the room that the header asks for, so a write past it is a
// sanitizer report.
TEST(CsvRows, WriteEveryIndexAsPrintfWould) {
  std::vector<std::uint16_t> two_pairs;
  for (int index = 0; index < 1300; ++index) {
    two_pairs.push_back(static_cast<std::uint16_t>(index % 1296));
  }
  const struct {
    std::int32_t row_start;
    int rows;
  } cases[] = {{0, 260},     {90, 3},        {990, 2},        {9990, 2},      {99990, 2},
               {999990, 12}, {999999990, 2}, {1999999990, 2}, {2147483620, 2}};
  for (const auto& c : cases) {
    std::string expected;
    for (int roll = 0; roll < c.rows * 10; ++roll) {
      const int index = two_pairs[static_cast<std::size_t>(roll / 2)];
      const int pair = roll % 2 == 0 ? index / 36 : index % 36;
      expected += csv_line(std::int64_t{c.row_start} + roll, pair / 6 + 1, pair % 6 + 1);
    }
    std::vector<char> buffer(static_cast<std::size_t>(c.rows - 1) * 10 * kLongestCsvLine +
                             kCsvRowStoreReach);
    DecimalText index = csv_index_at(c.row_start);
    const std::size_t length = write_csv_rows(buffer.data(), two_pairs.data(), c.rows, index);
    EXPECT_TRUE(same_text(std::string(buffer.data(), length), expected)) << c.row_start;
    const DecimalText next = csv_index_at(c.row_start + c.rows * 10);
    EXPECT_EQ(std::string(index.text + index.first, kDecimalEnd - index.first),
              std::string(next.text + next.first, kDecimalEnd - next.first))
        << c.row_start;
  }
}

// The longest rows, ten-digit indices and 6-6 every roll, take all the room asked for: in a buffer
// of just that room, a store past it is a sanitizer report.
TEST(CsvRows, TheLongestRowsStayWithinTheirRoom) {
  const std::vector<std::uint16_t> sixes(10, 35 * 36 + 35);  // two rows of five
  std::vector<char> buffer(10 * kLongestCsvLine + kCsvRowStoreReach);
  DecimalText index = csv_index_at(2147483620);
  EXPECT_EQ(write_csv_rows(buffer.data(), sixes.data(), 2, index), 20 * kLongestCsvLine);
  EXPECT_EQ(std::string(buffer.data(), kLongestCsvLine), "2147483620,6,6,12\r\n");
}

// The CSV a part at a time, into buffers of any size from the smallest up, is the CSV; each part
// fits its buffer, and after each the rolls written are the lines given so far.
TEST(CsvTableParts, GiveTheCsvInPartsThatFitTheBuffer) {
  const std::string expected = mt19937_csv(3, 100010);
  for (const std::size_t capacity :
       {kSmallestCsvBlock, std::size_t{100000}, std::size_t{1} << 18, std::size_t{3} << 18}) {
    std::vector<char> buffer(capacity);
    CsvTableParts parts(3, 100001);
    std::string text;
    int part_count = 0;
    while (!parts.done()) {
      const std::size_t length = parts.next_part(buffer.data(), capacity);
      EXPECT_LE(length, capacity);
      EXPECT_GT(length, 0u);
      text.append(buffer.data(), length);
      ++part_count;
      const auto lines = static_cast<std::int32_t>(std::count(text.begin(), text.end(), '\n'));
      EXPECT_EQ(parts.rolls_written(), lines - 1) << capacity << ", part " << part_count;
    }
    EXPECT_EQ(parts.next_part(buffer.data(), capacity), 0u);
    EXPECT_EQ(parts.rolls_written(), 100010);
    EXPECT_TRUE(same_text(text, expected)) << capacity;
    if (capacity < expected.size()) {
      EXPECT_GT(part_count, 1) << capacity;
    }
  }
}

// From any roll on, the lines are those of the whole CSV from the row that holds it: the generator
// jumped ahead. Nothing from a roll before the first or past the last.
TEST(CsvTableParts, GiveTheLinesFromTheRowThatHoldsAnyRoll) {
  const std::string whole = csv(9, 100001).substr(kCsvHeaderLength);
  const auto from_line = [&whole](std::int64_t line) {
    std::size_t at = 0;
    for (std::int64_t skipped = 0; skipped < line; ++skipped) {
      at = whole.find('\n', at) + 1;
    }
    return whole.substr(at);
  };
  for (const std::int64_t first_roll : {0, 9, 10, 1559, 1560, 1561, 99999, 100009}) {
    CsvTableParts parts(9, 100001, first_roll);
    EXPECT_TRUE(same_text(csv_text(parts), from_line(first_roll / 10 * 10))) << first_roll;
  }
  for (const std::int64_t first_roll : {std::int64_t{-1}, std::int64_t{100010}}) {
    CsvTableParts parts(9, 100001, first_roll);
    EXPECT_TRUE(parts.done()) << first_roll;
  }
}

// The last rolls of the largest table: the same dice as the text table's last row, both reached by
// jumping a generator 4.3 billion words ahead, each its own.
TEST(CsvTableParts, EndTheLargestTableWithItsLastRow) {
  for (const std::int64_t first_roll : {2147483630, 2147483639}) {
    RollTableParts row(1, 2147483647, first_roll, first_roll + 1);
    const std::string text = table_text(row);
    CsvTableParts parts(1, 2147483647, first_roll);
    EXPECT_EQ(text.substr(0, 13), "2147483630:  ");
    const std::string lines = csv_text(parts, kSmallestCsvBlock);
    EXPECT_TRUE(same_text(lines, csv_from_text_rows(text))) << first_roll;
    EXPECT_EQ(lines.substr(lines.rfind('\n', lines.size() - 2) + 1, 11), "2147483639,");
    EXPECT_EQ(parts.rolls_written(), 10);
  }
}

}  // namespace
}  // namespace dice
