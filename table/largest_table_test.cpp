// The whole of the largest table, 2147483640 rolls and 13.7 GB of text, and its CSV, into a sink
// that only counts. It takes seconds, so it has a test program of its own, labelled "slow".

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <streambuf>
#include <string>

#include "table/csv_rows.h"
#include "table/roll_table.h"
#include "table/table_check.h"

namespace dice {
namespace {

// Keeps the number of bytes and lines written, and the last line. Refuses to take more than
// `limit` bytes, so that a table that runs on past its end fails at once.
class CountingSink : public std::streambuf {
 public:
  explicit CountingSink(std::int64_t limit) : limit_(limit) {}
  std::int64_t bytes = 0;
  std::int64_t lines = 0;
  // The first and the last bytes written, enough to hold the header and the last two lines.
  std::string head;
  std::string tail;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    if (bytes + size > limit_) {
      return 0;
    }
    if (head.size() < 256) {
      head.append(data, static_cast<std::size_t>(std::min<std::streamsize>(size, 256)));
    }
    bytes += size;
    lines += std::count(data, data + size, '\n');
    const std::streamsize kept = std::min<std::streamsize>(size, 256);
    tail.append(data + size - kept, static_cast<std::size_t>(kept));
    if (tail.size() > 256) {
      tail.erase(0, tail.size() - 256);
    }
    return size;
  }
  int_type overflow(int_type c) override {
    const char byte = traits_type::to_char_type(c);
    return traits_type::eq_int_type(c, traits_type::eof()) || xsputn(&byte, 1) == 1
               ? traits_type::not_eof(c)
               : traits_type::eof();
  }

 private:
  std::int64_t limit_;
};

// The size of the table for `rounded_count` rolls, worked out from the widths of its labels.
std::int64_t table_size(const std::string& header, std::int64_t rounded_count) {
  std::int64_t size = static_cast<std::int64_t>(header.size());
  std::int64_t narrowest = 0;  // the first row start with labels this wide
  for (std::int64_t width = 4, widest = 10000; narrowest < rounded_count; ++width, widest *= 10) {
    const std::int64_t rows = (std::min(widest, rounded_count) - narrowest) / 10;
    size += rows * (width + 3 + 10 * 5 + 1);
    narrowest = widest;
  }
  return size;
}

TEST(LargestTable, EndsWithTheRowThatStartsAt2147483630) {
  const std::string header = "RNG Seed = 1\nNumber of rolls = 2147483640\n";
  const std::int64_t size = table_size(header, 2147483640);
  CountingSink sink(size + 1000000);
  RollTableParts table(1, 2147483647);
  std::string buffer(std::size_t{1} << 18, '\0');
  bool taken = true;
  while (taken && !table.done()) {
    const auto length = static_cast<std::streamsize>(table.next_part(&buffer[0], buffer.size()));
    taken = sink.sputn(buffer.data(), length) == length;
  }
  ASSERT_TRUE(taken) << "the table runs on past " << sink.bytes << " bytes";
  EXPECT_EQ(sink.head.substr(0, header.size() + 7), header + "   0:  ");
  EXPECT_EQ(sink.lines, 2 + 214748364);
  EXPECT_EQ(sink.bytes, size);
  EXPECT_EQ(roll_table_size(1, 2147483647), static_cast<std::uint64_t>(size));
  const std::size_t last_row = sink.tail.rfind('\n', sink.tail.size() - 2) + 1;
  EXPECT_TRUE(std::regex_match(sink.tail.substr(last_row),
                               std::regex("2147483630:  ([1-6]-[1-6]  ){10}\n")))
      << sink.tail.substr(last_row);
  // The same row alone, from a roll inside it on: the generator jumped ahead by 4.3 billion words.
  RollTableParts rows(1, 2147483647, 2147483635, 2147483647);
  std::string row(kSmallestOutputBlock, '\0');
  const std::size_t length = rows.next_part(&row[0], row.size());
  EXPECT_EQ(row.substr(0, length), sink.tail.substr(last_row));
  EXPECT_TRUE(rows.done());
}

// The whole CSV of the largest table, about 40 GB: a line for each of its 2147483640 rolls after
// the first line, the last index 2147483639, the last lines those that its last row alone gives.
TEST(LargestTable, CsvEndsWithTheLineOfRoll2147483639) {
  CountingSink sink(std::int64_t{50} << 30);
  CsvTableParts csv(1, 2147483647);
  std::string buffer(std::size_t{1} << 18, '\0');
  bool taken = true;
  while (taken && !csv.done()) {
    const auto length = static_cast<std::streamsize>(csv.next_part(&buffer[0], buffer.size()));
    taken = sink.sputn(buffer.data(), length) == length;
  }
  ASSERT_TRUE(taken) << "the CSV runs on past " << sink.bytes << " bytes";
  EXPECT_EQ(sink.head.substr(0, 25), "roll,first,second,sum\r\n0,");
  EXPECT_EQ(sink.lines, 1 + std::int64_t{2147483640});
  EXPECT_EQ(csv.rolls_written(), 2147483640);
  CsvTableParts last_row(1, 2147483647, 2147483630);
  std::string row(kSmallestCsvBlock, '\0');
  row.resize(last_row.next_part(&row[0], row.size()));
  ASSERT_TRUE(std::regex_match(row, std::regex("(21474836[34][0-9],[1-6],[1-6],[0-9]+\r\n){10}")))
      << row;
  EXPECT_EQ(sink.tail.substr(sink.tail.size() - row.size()), row);
}

// The whole of the largest table checked against its seed, fed in the 256 KiB parts it is made in,
// with one die of its last row changed: every roll before matches, that one differs. The table is
// made and checked side by side, each with its own generator.
TEST(LargestTable, IsCheckedWholeAgainstItsSeed) {
  RollTableParts table(1, 2147483647);
  CheckOptions options;
  TableCheck check(options);
  std::string buffer(std::size_t{1} << 18, '\0');
  std::int64_t changed_roll = -1;
  while (!table.done()) {
    std::size_t length = table.next_part(&buffer[0], buffer.size());
    if (table.done()) {
      // The second die of roll 2147483635, in the last row: "2147483630:  " and five pairs on.
      const std::size_t row = buffer.rfind("2147483630:  ", length);
      ASSERT_NE(row, std::string::npos);
      char& die = buffer[row + 13 + 5 * 5 + 2];
      die = die == '6' ? '1' : static_cast<char>(die + 1);
      changed_roll = 2147483635;
    }
    const std::size_t taken = check.feed(buffer.data(), length);
    ASSERT_EQ(taken, length);
  }
  const TableCheckResult& result = check.finish();
  EXPECT_EQ(result.kind, CheckedKind::kText);
  EXPECT_EQ(result.table_rolls, 2147483640);
  EXPECT_EQ(result.rolls_checked, 2147483640);
  EXPECT_TRUE(result.differs);
  EXPECT_EQ(result.difference_roll, changed_roll);
  EXPECT_EQ(result.difference_line, 2 + 214748363 + 1);
  EXPECT_EQ(result.rolls_differing, 1);
  EXPECT_EQ(result.rolls_matching_before, changed_roll);
  EXPECT_EQ(result.faults, 0);
  EXPECT_FALSE(result.cut_short);
  EXPECT_EQ(result.last_roll, 2147483639);
}

}  // namespace
}  // namespace dice
