// The check of a table through the exported functions, fed through the buffer as the page and
// the Node package feed it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "exports/table_export.h"
#include "table/check_verdict.h"
#include "table/csv_rows.h"
#include "table/table_check.h"
#include "testing/table_text.h"

namespace {

// Opens a check for the two texts (either may be empty: none given), as a caller does.
std::int32_t open_check(const std::string& seed, const std::string& roll_count) {
  std::memcpy(dice_table_buffer(), seed.data(), seed.size());
  std::memcpy(dice_table_buffer() + seed.size(), roll_count.data(), roll_count.size());
  return dice_check_open(seed.size(), roll_count.size());
}

// Feeds `source` through the buffer in chunks of `chunk` bytes (at most the buffer's size), until
// it is all fed or a chunk is not all taken. Returns the bytes taken.
std::size_t feed(const std::string& source, std::size_t chunk) {
  std::size_t taken = 0;
  while (taken < source.size()) {
    const std::size_t length = std::min(chunk, source.size() - taken);
    std::memcpy(dice_table_buffer(), source.data() + taken, length);
    const std::size_t took = dice_check_feed(length);
    taken += took;
    if (took < length) {
      break;
    }
  }
  return taken;
}

std::string verdict() {
  return std::string(dice_table_buffer(), dice_check_verdict());
}

std::string csv_of(std::uint32_t seed, std::int32_t roll_count) {
  dice::CsvTableParts parts(seed, roll_count);
  std::vector<char> buffer(std::size_t{1} << 18);
  std::string text;
  while (!parts.done()) {
    text.append(buffer.data(), parts.next_part(buffer.data(), buffer.size()));
  }
  return text;
}

// Each source's status, as the command exits with it, and its verdict, which is the C++ one; the
// seed and count texts read by the program's rule; chunks of the buffer's size and odd ones.
TEST(CheckExport, ChecksASourceFedThroughTheBuffer) {
  const std::string table = table_text(7, 100010);
  std::string changed = table;
  changed[changed.find("\n  20:") + 8] = changed[changed.find("\n  20:") + 8] == '1' ? '2' : '1';
  const struct {
    const char* name;
    std::string source;
    std::string seed;
    std::string count;
    std::int32_t status;
    std::int32_t kind;
  } cases[] = {
      {"the table", table, "", "", 0, 1},
      {"a roll changed", changed, "", "", 1, 1},
      {"cut short", table.substr(0, table.size() / 2), "", "", 1, 1},
      {"the CSV", csv_of(7, 1000), "7", "", 0, 2},
      {"the CSV, its seed as the program reads it", csv_of(4294967295u, 1000), " -1xyz", "", 0, 2},
      {"the CSV with more rolls than the count given", csv_of(7, 1000), "7", "990", 1, 2},
      {"rows without a seed", table.substr(table.find("   0:")), "", "", 2, 3},
      {"random bytes", std::string("\x01\x02\x03\x04", 4), "7", "", 2, 0},
      {"an empty file", "", "7", "", 2, 0},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk : {dice_table_buffer_size(), std::size_t{4093}, std::size_t{1}}) {
      if (chunk == 1 && c.source.size() > 100000) {
        continue;
      }
      ASSERT_EQ(open_check(c.seed, c.count), 1);
      // Without the seed it needs, the check ends at the first line.
      const std::size_t taken = feed(c.source, chunk);
      if (c.kind == 3) {
        EXPECT_EQ(taken, c.source.find('\n') + 1) << c.name;
      } else {
        EXPECT_EQ(taken, c.source.size()) << c.name;
      }
      EXPECT_EQ(dice_check_finish(), c.status) << c.name << ", chunks of " << chunk;
      EXPECT_EQ(dice_check_kind(), c.kind) << c.name;
      EXPECT_EQ(dice_check_matches(), c.status == 0 ? 1 : 0) << c.name;
      // The same words as the check made in C++ directly.
      dice::CheckOptions options;
      options.seed_given = !c.seed.empty();
      options.seed = c.seed.empty() ? 0 : (c.seed == "7" ? 7u : 4294967295u);
      options.roll_count = c.count.empty() ? 0 : std::stoi(c.count);
      dice::TableCheck direct(options);
      direct.feed(c.source.data(), c.source.size());
      EXPECT_EQ(verdict(), dice::check_verdict(direct.finish())) << c.name;
    }
  }
}

// The result's numbers, each where the check found it.
TEST(CheckExport, GivesTheResultsNumbers) {
  const std::string table = table_text(7, 100010);
  // Roll 4,213's second die made another, the row of roll 50 doubled, CR LF, no blanks.
  std::string source = table;
  const std::size_t die = source.find("\n4210:") + 1 + 7 + 3 * 5 + 2;
  const char table_die = source[die];
  source[die] = table_die == '6' ? '1' : static_cast<char>(table_die + 1);
  const std::size_t row_50 = source.find("\n  50:") + 1;
  source.insert(row_50, source.substr(row_50, source.find('\n', row_50) + 1 - row_50));
  dice::CheckOptions options;
  dice::TableCheck direct(options);
  direct.feed(source.data(), source.size());
  const dice::TableCheckResult& r = direct.finish();

  ASSERT_EQ(open_check("", ""), 1);
  feed(source, dice_table_buffer_size());
  EXPECT_EQ(dice_check_finish(), 1);
  EXPECT_EQ(dice_check_seed(), 7);
  EXPECT_EQ(dice_check_table_rolls(), 100010);
  EXPECT_EQ(dice_check_first_roll(), 0);
  EXPECT_EQ(dice_check_last_roll(), 100009);
  EXPECT_EQ(dice_check_rolls_checked(), 100010);
  EXPECT_EQ(dice_check_rolls_differing(), 1);
  EXPECT_EQ(dice_check_rolls_matching_before(), 60);
  const double* difference = dice_check_difference();
  const auto d = [](int value) { return static_cast<double>(value); };
  EXPECT_EQ(std::vector<double>(difference, difference + 7),
            (std::vector<double>{static_cast<double>(r.difference_line), 4213, d(r.file_pair.first),
                                 d(r.file_pair.second), 0, d(r.table_pair.first),
                                 d(r.table_pair.second)}));
  EXPECT_EQ(difference[0], 2 + 421 + 1 + 1);  // one row doubled before it
  EXPECT_EQ(difference[6], table_die - '0');
  EXPECT_NE(difference[3], difference[6]);
  const double* fault = dice_check_fault();
  EXPECT_EQ(std::vector<double>(fault, fault + 5), (std::vector<double>{2, 9, 50, 50, 1}));
  EXPECT_EQ(dice_check_not_a_row()[0], 0);
  EXPECT_EQ(dice_check_cut_short(), 0);
  EXPECT_EQ(dice_check_layout(), 0);
}

// The layout as bits, and the line that is no row.
TEST(CheckExport, GivesTheLayoutAndTheLineThatIsNoRow) {
  std::string source = "Enter RNG Seed: Enter number of rolls: " + table_text(3, 20);
  // CR LF, trailing blanks removed, a blank line, and no line end after the closing line.
  std::string laid_out;
  for (std::size_t at = 0; at < source.size();) {
    const std::size_t end = source.find('\n', at);
    std::string line = source.substr(at, end - at);
    line.erase(line.find_last_not_of(' ') + 1);
    laid_out += line + "\r\n";
    at = end + 1;
  }
  laid_out += "\r\nPress return to exit";
  ASSERT_EQ(open_check("", ""), 1);
  feed(laid_out, 5);
  EXPECT_EQ(dice_check_finish(), 0);
  EXPECT_EQ(dice_check_layout(), 1 | 4 | 8 | 16 | 32);

  ASSERT_EQ(open_check("", ""), 1);
  feed("RNG Seed = 3\nNumber of rolls = 20\nnot a row\n", 7);
  EXPECT_EQ(dice_check_finish(), 1);
  EXPECT_EQ(dice_check_not_a_row()[0], 4);
  EXPECT_EQ(dice_check_not_a_row()[1], 3);

  std::string csv_with_lf = csv_of(1, 10);
  csv_with_lf.erase(std::remove(csv_with_lf.begin(), csv_with_lf.end(), '\r'), csv_with_lf.end());
  ASSERT_EQ(open_check("1", ""), 1);
  feed(csv_with_lf, 64);
  EXPECT_EQ(dice_check_finish(), 0);
  EXPECT_EQ(dice_check_layout(), 2);
}

// A table checked in parts, each opened on its own as an instance of its own would be, from its
// row's offset: each takes its own bytes alone; their records, added up, give the verdict and
// numbers of one check of the whole table.
TEST(CheckExport, ChecksATableInPartsAndAddsThemUp) {
  std::string table = table_text(9, 100010);
  table[table.find("\n66660:") + 1 + 8] = table[table.find("\n66660:") + 1 + 8] == '1' ? '2' : '1';
  // And in the last part, which reads on to the end, the row of roll 70,000 again after that of
  // 70,010.
  const std::size_t row_70000 = table.find("\n70000:") + 1;
  const std::string row = table.substr(row_70000, table.find('\n', row_70000) + 1 - row_70000);
  table.insert(table.find("\n70020:") + 1, row);
  // Where the rows start, from a check of the first bytes, as a caller finds it.
  ASSERT_EQ(open_check("", ""), 1);
  feed(table.substr(0, 1000), 1000);
  const double rows_offset = dice_check_rows_offset();
  EXPECT_EQ(rows_offset, static_cast<double>(table.find("   0:")));
  const std::uint32_t bounds[] = {0, 33330, 66660, 100010};
  std::vector<std::vector<double>> records;
  for (std::size_t part = 0; part + 1 < std::size(bounds); ++part) {
    const auto begin = static_cast<std::size_t>(
        part == 0 ? 0 : dice_check_row_offset(rows_offset, bounds[part], 0, 0));
    // The last part to the text's end.
    const auto end =
        part + 2 == std::size(bounds)
            ? table.size()
            : static_cast<std::size_t>(dice_check_row_offset(rows_offset, bounds[part + 1], 0, 0));
    std::memcpy(dice_table_buffer(), "9100010", 7);
    ASSERT_EQ(dice_check_open_part(1, 6, part == 0 ? 0 : 1, bounds[part], bounds[part + 1]), 1);
    EXPECT_EQ(feed(table.substr(begin), 4093), end - begin) << part;
    EXPECT_EQ(dice_check_finish(), part == 2 ? 1 : 0) << part;
    EXPECT_EQ(dice_check_first_roll(), bounds[part]);
    EXPECT_EQ(dice_check_rolls_checked(), bounds[part + 1] - bounds[part]) << part;
    const double* record = dice_check_record();
    records.emplace_back(record, record + dice_check_record_size());
  }
  dice_check_parts_start();
  EXPECT_EQ(dice_check_rolls_checked(), 0);
  std::int32_t status = 2;
  for (const std::vector<double>& record : records) {
    std::copy(record.begin(), record.end(), dice_check_parts_room());
    status = dice_check_parts_add();
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(dice_check_rolls_checked(), 100010);
  EXPECT_EQ(dice_check_rolls_differing(), 1);
  EXPECT_EQ(dice_check_difference()[1], 66660);
  dice::TableCheck whole{dice::CheckOptions{}};
  whole.feed(table.data(), table.size());
  const std::string one_check = dice::check_verdict(whole.finish());
  EXPECT_EQ(verdict(), one_check);
  const double* fault = dice_check_fault();
  EXPECT_EQ(std::vector<double>(fault, fault + 5),
            (std::vector<double>{3, 3 + 7002, 70000, 70010, 1}));
  EXPECT_NE(one_check.find("Roll 66,660 differs"), std::string::npos) << one_check;
  // No sum started: nothing to add.
  ASSERT_EQ(open_check("", ""), 1);
  EXPECT_EQ(dice_check_parts_add(), 2);

  // The last part of a text that a dialogue run saved reads on to its closing line, which is the
  // dialogue's layout, as one check reads it: not a line that is no row.
  const std::string saved = table_text(9, 100010) + "Press return to exit\n";
  const auto last_begin =
      static_cast<std::size_t>(dice_check_row_offset(rows_offset, bounds[2], 0, 0));
  std::memcpy(dice_table_buffer(), "9100010", 7);
  ASSERT_EQ(dice_check_open_part(1, 6, 1, bounds[2], 0), 1);
  EXPECT_EQ(feed(saved.substr(last_begin), 4093), saved.size() - last_begin);
  EXPECT_EQ(dice_check_finish(), 0) << verdict();
  EXPECT_EQ(dice_check_not_a_row()[0], 0);
  EXPECT_EQ(dice_check_layout(), 8);

  // A part of the CSV.
  const std::string csv = csv_of(9, 1000);
  const std::size_t line_500 = csv.find("\r\n500,") + 2;
  std::memcpy(dice_table_buffer(), "91000", 5);
  ASSERT_EQ(dice_check_open_part(1, 4, 2, 500, 1000), 1);
  EXPECT_EQ(feed(csv.substr(line_500), 64), csv.size() - line_500);
  EXPECT_EQ(dice_check_finish(), 0);
  EXPECT_EQ(dice_check_rolls_checked(), 500);
}

// A check goes on while a table is opened and pulled beside it, each with its own generator: the
// table is whole, and the check, fed the rest of its source, finds every roll. Texts too long open
// no check, and with none open nothing is taken.
TEST(CheckExport, ACheckAndATableAreOpenAtOnce) {
  const std::string table = table_text(7, 100000);
  ASSERT_EQ(open_check("", ""), 1);
  ASSERT_EQ(feed(table.substr(0, 100000), 1000), 100000u);
  std::memcpy(dice_table_buffer(), "3100000", 7);
  const std::uint64_t size = dice_table_open(1, 6);
  std::string text;
  while (const std::size_t length = dice_table_pull()) {
    text.append(dice_table_buffer(), length);
  }
  EXPECT_EQ(text.size(), size);
  EXPECT_EQ(text, table_text(3, 100000));
  EXPECT_EQ(feed(table.substr(100000), 1000), table.size() - 100000);
  EXPECT_EQ(dice_check_finish(), 0);
  EXPECT_EQ(dice_check_seed(), 7);
  EXPECT_EQ(dice_check_rolls_checked(), 100000);

  EXPECT_EQ(dice_check_open(dice_table_buffer_size(), 1), 0);
  EXPECT_EQ(dice_check_feed(10), 0u);
  EXPECT_EQ(dice_check_open_part(1, dice_table_buffer_size(), 0, 0, 10), 0);
  EXPECT_EQ(dice_check_feed(10), 0u);
}

}  // namespace
