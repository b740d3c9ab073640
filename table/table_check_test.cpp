#include "table/table_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "table/check_verdict.h"
#include "table/csv_rows.h"
#include "table/roll_table.h"
#include "testing/table_text.h"

namespace dice {
namespace {

// Chunk sizes a source is fed in: a byte at a time, odd sizes that split lines anywhere, and the
// whole source at once (0).
constexpr std::size_t kChunkSizes[] = {1, 2, 7, 61, 64, 4093, 0};

// Checks `bytes` fed in chunks of `chunk` bytes (0: all at once).
TableCheckResult check(const std::string& bytes, const CheckOptions& options, std::size_t chunk) {
  TableCheck checker(options);
  const std::size_t step = chunk == 0 ? std::max<std::size_t>(bytes.size(), 1) : chunk;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    const std::size_t length = std::min(step, bytes.size() - at);
    if (checker.feed(bytes.data() + at, length) < length) {
      break;
    }
  }
  return checker.finish();
}

// Every field of a result, to compare results whole.
std::string summary(const TableCheckResult& r) {
  std::ostringstream out;
  out << "kind " << static_cast<int>(r.kind) << ", seed " << r.seed_known << " " << r.seed
      << ", other seed " << r.other_seed_given << " " << r.seed_given << ", needed "
      << r.seed_needed << ", table " << r.table_rolls << ", first " << r.first_roll << ", checked "
      << r.rolls_checked << ", differing " << r.rolls_differing << ", before "
      << r.rolls_matching_before << ", difference " << r.differs << " roll " << r.difference_roll
      << " line " << r.difference_line << " file " << r.file_pair.first << "-" << r.file_pair.second
      << "/" << r.file_pair.sum << " table " << r.table_pair.first << "-" << r.table_pair.second
      << "/" << r.table_pair.sum << ", fault " << static_cast<int>(r.fault) << " line "
      << r.fault_line << " roll " << r.fault_roll << " other " << r.fault_other << " of "
      << r.faults << ", not a row " << static_cast<int>(r.not_a_row) << " line " << r.not_a_row_line
      << ", cut " << r.cut_short << " last " << r.last_roll << ", layout " << r.layout.crlf
      << r.layout.lf << r.layout.blanks_removed << r.layout.dialogue << r.layout.blank_lines
      << r.layout.no_last_line_end << ", matches " << r.matches;
  return out.str();
}

// Checks `bytes` in every chunk size; the result must not depend on it. Returns the result of
// the whole source at once.
TableCheckResult check_in_chunks(const std::string& bytes, const CheckOptions& options,
                                 const std::string& name) {
  const TableCheckResult whole = check(bytes, options, 0);
  for (const std::size_t chunk : kChunkSizes) {
    // The largest sources a byte at a time only where they are small enough to be quick.
    if (chunk > 0 && chunk < 61 && bytes.size() > 300000) {
      continue;
    }
    EXPECT_EQ(summary(check(bytes, options, chunk)), summary(whole))
        << name << ", chunks of " << chunk;
  }
  return whole;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size() - 1);
    lines.push_back(text.substr(at, end - at + 1));
    at = end + 1;
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
  }
  return text;
}

std::string with_crlf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += '\r';
    }
    out += c;
  }
  return out;
}

std::string without_trailing_blanks(const std::string& text) {
  std::vector<std::string> lines = lines_of(text);
  for (std::string& line : lines) {
    // A last line cut off before its line end stays so.
    const bool ended = line.back() == '\n';
    if (ended) {
      line.pop_back();
    }
    line.erase(line.find_last_not_of(' ') + 1);
    line += ended ? "\n" : "";
  }
  return joined(lines);
}

std::string as_dialogue(const std::string& text) {
  return "Enter RNG Seed: Enter number of rolls: " + text + "Press return to exit\n";
}

std::string csv_text(std::uint32_t seed, std::int32_t roll_count) {
  CsvTableParts parts(seed, roll_count);
  std::vector<char> buffer(std::size_t{1} << 18);
  std::string text;
  while (!parts.done()) {
    text.append(buffer.data(), parts.next_part(buffer.data(), buffer.size()));
  }
  return text;
}

std::string csv_with_lf(const std::string& csv) {
  std::string out = csv;
  out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
  return out;
}

// The table's rows from the row of `first_row` up to, not including, that of `end_row`.
std::string rows_of(const std::string& table, std::int32_t first_row, std::int32_t end_row) {
  const std::vector<std::string> lines = lines_of(table);
  const auto line = [&](std::int32_t row) {
    return lines.begin() +
           std::min<std::ptrdiff_t>(2 + row / 10, static_cast<std::ptrdiff_t>(lines.size()));
  };
  return joined(std::vector<std::string>(line(first_row), line(end_row)));
}

CheckOptions with_seed(std::uint32_t seed, std::int32_t roll_count = 0) {
  CheckOptions options;
  options.seed_given = true;
  options.seed = seed;
  options.roll_count = roll_count;
  return options;
}

// The pair that the program's text gives for `roll`, as "a-b".
std::string pair_in_text(const std::string& table, std::int64_t roll) {
  const std::string row = lines_of(table)[static_cast<std::size_t>(2 + roll / 10)];
  return row.substr(row.find(':') + 3 + static_cast<std::size_t>(roll % 10) * 5, 3);
}

// The tables the sources are made from: a row alone, one that ends inside a group of 156 rows
// and spans three, and one whose labels widen at 10000 and 100000.
const struct {
  std::uint32_t seed;
  std::int32_t roll_count;
} kTables[] = {{1, 10}, {5489, 3130}, {7, 100010}, {4294967295u, 25}};

// Every kind of source that holds a table: each matches, is found to be of its kind, and says
// its layout; in any chunk size.
TEST(TableCheck, FindsEveryKindOfSourceMatching) {
  struct Kind {
    const char* name;
    std::function<std::string(const std::string&, const std::string&)> source;  // (text, csv)
    bool seed_needed;
    CheckedKind kind;
    CheckLayout layout;
    // Whether its rows can be laid out as the source has them, and compared as bytes.
    bool as_bytes = true;
  };
  const auto layout = [](bool crlf, bool lf, bool blanks_removed, bool dialogue, bool blank_lines,
                         bool no_last_line_end) {
    CheckLayout l;
    l.crlf = crlf;
    l.lf = lf;
    l.blanks_removed = blanks_removed;
    l.dialogue = dialogue;
    l.blank_lines = blank_lines;
    l.no_last_line_end = no_last_line_end;
    return l;
  };
  const Kind kinds[] = {
      {"text", [](const std::string& t, const std::string&) { return t; }, false,
       CheckedKind::kText, layout(false, false, false, false, false, false)},
      {"text with CR LF", [](const std::string& t, const std::string&) { return with_crlf(t); },
       false, CheckedKind::kText, layout(true, false, false, false, false, false)},
      {"text without trailing blanks",
       [](const std::string& t, const std::string&) { return without_trailing_blanks(t); }, false,
       CheckedKind::kText, layout(false, false, true, false, false, false)},
      {"text with both",
       [](const std::string& t, const std::string&) {
         return with_crlf(without_trailing_blanks(t));
       },
       false, CheckedKind::kText, layout(true, false, true, false, false, false)},
      {"text with one blank left at each row's end",
       [](const std::string& t, const std::string&) {
         std::string s = t;
         for (std::size_t at = s.find("  \n"); at != std::string::npos; at = s.find("  \n", at)) {
           s.erase(at, 1);
         }
         return s;
       },
       false, CheckedKind::kText, layout(false, false, true, false, false, false), false},
      {"dialogue", [](const std::string& t, const std::string&) { return as_dialogue(t); }, false,
       CheckedKind::kText, layout(false, false, false, true, false, false)},
      {"dialogue with CR LF",
       [](const std::string& t, const std::string&) { return with_crlf(as_dialogue(t)); }, false,
       CheckedKind::kText, layout(true, false, false, true, false, false)},
      {"text and blank lines",
       [](const std::string& t, const std::string&) { return "\n" + t + "\n  \n"; }, false,
       CheckedKind::kText, layout(false, false, false, false, true, false)},
      {"text without its last line end",
       [](const std::string& t, const std::string&) { return t.substr(0, t.size() - 1); }, false,
       CheckedKind::kText, layout(false, false, false, false, false, true)},
      {"text without its last line end or blanks",
       [](const std::string& t, const std::string&) {
         const std::string s = without_trailing_blanks(t);
         return s.substr(0, s.size() - 1);
       },
       false, CheckedKind::kText, layout(false, false, true, false, false, true)},
      {"CSV", [](const std::string&, const std::string& c) { return c; }, true, CheckedKind::kCsv,
       layout(false, false, false, false, false, false)},
      {"CSV with LF", [](const std::string&, const std::string& c) { return csv_with_lf(c); }, true,
       CheckedKind::kCsv, layout(false, true, false, false, false, false)},
      {"CSV without its last line end",
       [](const std::string&, const std::string& c) { return c.substr(0, c.size() - 2); }, true,
       CheckedKind::kCsv, layout(false, false, false, false, false, true)},
      {"CSV without its first line",
       [](const std::string&, const std::string& c) { return c.substr(kCsvHeaderLength); }, true,
       CheckedKind::kCsv, layout(false, false, false, false, false, false)},
      {"all rows", [](const std::string& t, const std::string&) { return rows_of(t, 0, 1 << 30); },
       true, CheckedKind::kRows, layout(false, false, false, false, false, false)},
  };
  for (const auto& table : kTables) {
    const std::string text = table_text(table.seed, table.roll_count);
    const std::string csv = csv_text(table.seed, table.roll_count);
    const std::int32_t rounded = rounded_roll_count(table.roll_count);
    for (const Kind& kind : kinds) {
      const std::string name = std::string(kind.name) + ", seed " + std::to_string(table.seed);
      const TableCheckResult result = check_in_chunks(
          kind.source(text, csv), kind.seed_needed ? with_seed(table.seed) : CheckOptions{}, name);
      EXPECT_TRUE(result.matches) << name << ": " << summary(result);
      // The rows are compared as bytes, laid out as the source's are: only the header's lines,
      // the first row, the blank lines and the dialogue's closing line are read apart.
      if (kind.as_bytes) {
        const std::string source = kind.source(text, csv);
        TableCheck checker(kind.seed_needed ? with_seed(table.seed) : CheckOptions{});
        checker.feed(source.data(), source.size());
        checker.finish();
        EXPECT_LE(checker.lines_read_apart(), 5) << name;
      }
      EXPECT_EQ(result.kind, kind.kind) << name;
      EXPECT_EQ(result.seed, table.seed) << name;
      EXPECT_EQ(result.rolls_checked, rounded) << name;
      EXPECT_EQ(result.rolls_differing, 0) << name;
      EXPECT_EQ(result.last_roll, rounded - 1) << name;
      EXPECT_EQ(result.table_rolls, kind.kind == CheckedKind::kRows ? 0 : rounded) << name;
      const CheckLayout& l = result.layout;
      EXPECT_EQ((std::vector<bool>{l.crlf, l.lf, l.blanks_removed, l.dialogue, l.blank_lines,
                                   l.no_last_line_end}),
                (std::vector<bool>{kind.layout.crlf, kind.layout.lf, kind.layout.blanks_removed,
                                   kind.layout.dialogue, kind.layout.blank_lines,
                                   kind.layout.no_last_line_end}))
          << name;
    }
  }
}

// An excerpt's labels say which rolls it holds: rows from a middle row on, across the labels'
// widening at 10000 and 100000, also without blanks and with CR LF.
TEST(TableCheck, ChecksAnExcerptFromAnyRow) {
  const std::string text = table_text(7, 100010);
  const struct {
    std::int32_t first_row;
    std::int32_t end_row;
  } excerpts[] = {{4210, 4220}, {9990, 10010}, {50000, 51560}, {99990, 100010}};
  for (const auto& excerpt : excerpts) {
    const std::string rows = rows_of(text, excerpt.first_row, excerpt.end_row);
    for (const std::string& source : {rows, with_crlf(rows), without_trailing_blanks(rows)}) {
      const TableCheckResult result =
          check_in_chunks(source, with_seed(7), "from " + std::to_string(excerpt.first_row));
      EXPECT_TRUE(result.matches) << summary(result);
      EXPECT_EQ(result.kind, CheckedKind::kRows);
      EXPECT_EQ(result.first_roll, excerpt.first_row);
      EXPECT_EQ(result.last_roll, excerpt.end_row - 1);
      EXPECT_EQ(result.rolls_checked, excerpt.end_row - excerpt.first_row);
    }
    // The same rows under another seed differ at their first roll, or soon after.
    const TableCheckResult other = check(rows, with_seed(8), 0);
    EXPECT_TRUE(other.differs);
    EXPECT_GE(other.difference_roll, excerpt.first_row);
  }
}

// A source with no header needs the seed of its table; a text has its own in its header, and a
// seed given that is not the header's is said, but the header's is checked against.
TEST(TableCheck, TakesTheSeedFromTheHeaderOrAsGiven) {
  const std::string text = table_text(7, 30);
  for (const std::string& source : {rows_of(text, 0, 30), csv_text(7, 30)}) {
    const TableCheckResult result = check(source, CheckOptions{}, 0);
    EXPECT_TRUE(result.seed_needed);
    EXPECT_FALSE(result.matches);
    EXPECT_EQ(check_verdict(result),
              "The file has no header: give the seed of its table to check it.");
  }
  const TableCheckResult given = check(text, with_seed(8), 0);
  EXPECT_TRUE(given.matches);
  EXPECT_TRUE(given.other_seed_given);
  EXPECT_EQ(given.seed, 7u);
  EXPECT_EQ(given.seed_given, 8u);
  EXPECT_FALSE(check(text, with_seed(7), 0).other_seed_given);
}

// A change to the source, and what the check must find in it: the first difference, the first
// fault, the end, a line that is no row.
struct Change {
  const char* name;
  std::function<std::string(const std::string&)> change;  // of the table's text
  // What is expected.
  bool differs;
  std::int64_t difference_roll;
  std::int64_t difference_line;
  std::int64_t rolls_differing;
  CheckFault fault;
  std::int64_t fault_line;
  std::int64_t fault_roll;
  std::int64_t fault_other;
  bool cut_short;
  std::int64_t last_roll;
  NotARow not_a_row;
  std::int64_t not_a_row_line;
  std::int64_t rolls_matching_before;
  std::int64_t faults = 0;  // where there is a fault: how many, if not one
};

// A die changed: the second die of `roll`, to the next face.
std::string with_die_changed(const std::string& text, std::int64_t roll) {
  std::vector<std::string> lines = lines_of(text);
  std::string& row = lines[static_cast<std::size_t>(2 + roll / 10)];
  char& die = row[row.find(':') + 3 + static_cast<std::size_t>(roll % 10) * 5 + 2];
  die = die == '6' ? '1' : static_cast<char>(die + 1);
  return joined(lines);
}

std::string with_lines(const std::string& text,
                       const std::function<void(std::vector<std::string>&)>& edit) {
  std::vector<std::string> lines = lines_of(text);
  edit(lines);
  return joined(lines);
}

// Every difference and fault, in the table of seed 7 and 100,010 rolls (rows are its lines from
// line 3, the row of roll r on line 3 + r / 10), in every chunk size, also with CR LF and without
// trailing blanks, where neither changes what is found.
TEST(TableCheck, FindsEveryDifferenceAndFault) {
  using F = CheckFault;
  using N = NotARow;
  const Change changes[] = {
      {"a die changed", [](const std::string& t) { return with_die_changed(t, 4213); }, true, 4213,
       424, 1, F::kNone, 0, 0, 0, false, 100009, N::kNone, 0, 4213},
      {"the first die and the last",
       [](const std::string& t) { return with_die_changed(with_die_changed(t, 0), 100009); }, true,
       0, 3, 2, F::kNone, 0, 0, 0, false, 100009, N::kNone, 0, 0},
      {"a row missing",
       [](const std::string& t) {
         return with_lines(t, [](auto& l) { l.erase(l.begin() + 2 + 4); });
       },
       false, 0, 0, 0, F::kMissing, 7, 50, 40, false, 100009, N::kNone, 0, 40},
      {"many rows missing",
       [](const std::string& t) {
         return with_lines(t, [](auto& l) { l.erase(l.begin() + 2 + 100, l.begin() + 2 + 9000); });
       },
       false, 0, 0, 0, F::kMissing, 103, 90000, 1000, false, 100009, N::kNone, 0, 1000},
      {"a row doubled",
       [](const std::string& t) {
         return with_lines(t, [](auto& l) { l.insert(l.begin() + 2 + 5, l[2 + 4]); });
       },
       false, 0, 0, 0, F::kDoubled, 8, 40, 40, false, 100009, N::kNone, 0, 50},
      {"a row out of order",
       [](const std::string& t) {
         return with_lines(t, [](auto& l) { l.insert(l.begin() + 2 + 6, l[2 + 1]); });
       },
       false, 0, 0, 0, F::kOutOfOrder, 9, 10, 50, false, 100009, N::kNone, 0, 60},
      {"cut short after a row",
       [](const std::string& t) { return t.substr(0, t.find("\n99970:") + 1); }, false, 0, 0, 0,
       F::kNone, 0, 0, 0, true, 99969, N::kNone, 0, 99970},
      {"cut short inside a row",
       [](const std::string& t) { return t.substr(0, t.find("\n99990:") + 1 + 8 + 5 * 3 + 2); },
       false, 0, 0, 0, F::kNone, 0, 0, 0, true, 99992, N::kNone, 0, 99993},
      {"cut short after the header",
       [](const std::string& t) { return t.substr(0, t.find("   0:")); }, false, 0, 0, 0, F::kNone,
       0, 0, 0, true, -1, N::kNone, 0, 0},
      {"a count not a multiple of ten",
       [](const std::string& t) {
         std::string s = t;
         return s.replace(s.find("100010"), 6, "100001");
       },
       false, 0, 0, 0, F::kCountNotMultipleOfTen, 2, -1, 100001, false, 100009, N::kNone, 0, 0},
      {"a row past the end",
       [](const std::string& t) {
         const std::string longer = table_text(7, 100020);
         return t + longer.substr(longer.rfind("100010:"));
       },
       false, 0, 0, 0, F::kPastEnd, 10004, 100010, 100010, false, 100009, N::kNone, 0, 100010},
      {"a line that is no row",
       [](const std::string& t) {
         return with_lines(t, [](auto& l) { l[2 + 30] = "  300:  2-6  1-3 and so on\n"; });
       },
       false, 0, 0, 0, F::kNone, 0, 0, 0, false, 299, N::kNotPairs, 33, 300},
      {"a label not a row start",
       [](const std::string& t) {
         return with_lines(t,
                           [](auto& l) { l[2 + 30].replace(l[2 + 30].find("300:"), 4, "305:"); });
       },
       false, 0, 0, 0, F::kLabelNotRowStart, 33, 305, 0, false, 100009, N::kNone, 0, 300,
       // and then the row of roll 300 is missing
       2},
  };
  const std::string table = table_text(7, 100010);
  for (const Change& c : changes) {
    const std::string changed = c.change(table);
    ASSERT_NE(changed, table) << c.name;
    for (const std::string& source :
         {changed, with_crlf(changed), without_trailing_blanks(changed)}) {
      // Without trailing blanks, a row cut short after a pair's blanks is the same as one cut
      // before them.
      const std::string name = std::string(c.name) + (source == changed ? "" : ", laid out");
      const TableCheckResult r = check_in_chunks(source, CheckOptions{}, name);
      EXPECT_FALSE(r.matches) << name;
      EXPECT_EQ(r.kind, CheckedKind::kText) << name;
      EXPECT_EQ(r.differs, c.differs) << name;
      if (c.differs) {
        EXPECT_EQ(r.difference_roll, c.difference_roll) << name;
        EXPECT_EQ(r.difference_line, c.difference_line) << name;
        EXPECT_EQ(r.rolls_differing, c.rolls_differing) << name;
        const std::string table_pair = pair_in_text(table, c.difference_roll);
        const std::string file_pair = pair_in_text(changed, c.difference_roll);
        EXPECT_EQ(std::to_string(r.table_pair.first) + "-" + std::to_string(r.table_pair.second),
                  table_pair)
            << name;
        EXPECT_EQ(std::to_string(r.file_pair.first) + "-" + std::to_string(r.file_pair.second),
                  file_pair)
            << name;
      } else {
        EXPECT_EQ(r.rolls_differing, 0) << name;
      }
      EXPECT_EQ(r.fault, c.fault) << name;
      if (c.fault != F::kNone) {
        EXPECT_EQ(r.fault_line, c.fault_line) << name;
        EXPECT_EQ(r.fault_roll, c.fault_roll) << name;
        EXPECT_EQ(r.fault_other, c.fault_other) << name;
        EXPECT_EQ(r.faults, c.faults == 0 ? 1 : c.faults) << name;
      }
      EXPECT_EQ(r.cut_short, c.cut_short) << name;
      EXPECT_EQ(r.last_roll, c.last_roll) << name;
      EXPECT_EQ(r.not_a_row, c.not_a_row) << name;
      EXPECT_EQ(r.not_a_row_line, c.not_a_row_line) << name;
      EXPECT_EQ(r.rolls_matching_before, c.rolls_matching_before) << name;
    }
  }
}

// A header of another seed: the rolls are checked against the header's seed, so they differ from
// the first roll at which the two seeds' tables part, which std::mt19937 finds.
TEST(TableCheck, ChecksAgainstTheSeedOfTheHeader) {
  std::string text = table_text(7, 1000);
  text.replace(text.find("= 7"), 3, "= 8");
  std::mt19937 seven(7);
  std::mt19937 eight(8);
  std::int64_t parting = 0;
  std::int64_t differing = 0;
  for (std::int64_t roll = 0; roll < 1000; ++roll) {
    const bool first_same = seven() % 6 == eight() % 6;
    const bool same = seven() % 6 == eight() % 6 && first_same;
    if (!same && differing++ == 0) {
      parting = roll;
    }
  }
  const TableCheckResult r = check_in_chunks(text, CheckOptions{}, "seed 8");
  EXPECT_EQ(r.seed, 8u);
  EXPECT_TRUE(r.differs);
  EXPECT_EQ(r.difference_roll, parting);
  EXPECT_EQ(r.rolls_differing, differing);
  EXPECT_EQ(r.rolls_checked, 1000);
}

// What is not a table at all: the check ends at the line, and says why.
TEST(TableCheck, SaysWhatIsNotATable) {
  std::mt19937 generator(11);
  std::string random_bytes;
  for (int i = 0; i < 100000; ++i) {
    random_bytes += static_cast<char>(generator() & 0xff);
  }
  const struct {
    const char* name;
    std::string source;
    NotARow reason;
    std::int64_t line;
  } sources[] = {
      {"random bytes", random_bytes, NotARow::kNotText, 1},
      {"an empty file", "", NotARow::kEmpty, 1},
      {"blank lines", "\n  \r\n\n", NotARow::kEmpty, 1},
      {"words", "Dear diary,\nToday I rolled dice.\n", NotARow::kNoLabel, 1},
      {"a line longer than any row", std::string(10000, '7') + "\n", NotARow::kTooLong, 1},
      {"a header with no count", "RNG Seed = 7\nNumber of dice = 20\n", NotARow::kBadHeader, 2},
      {"a header cut after its seed", "RNG Seed = 7\n", NotARow::kBadHeader, 2},
      {"a count of 0", "RNG Seed = 7\nNumber of rolls = 0\n", NotARow::kBadHeader, 2},
      {"a seed past 32 bits", "RNG Seed = 4294967296\nNumber of rolls = 10\n", NotARow::kBadHeader,
       1},
      {"the prompts alone", "Enter RNG Seed: Enter number of rolls: ", NotARow::kBadHeader, 1},
      {"a text on its third line",
       table_text(3, 20).substr(0, table_text(3, 20).find("   0:")) + "hello\n", NotARow::kNoLabel,
       3},
      {"a CSV line that is not one", "roll,first,second,sum\r\n0,2,6,8\r\n1,2;3\r\n",
       NotARow::kNotCsv, 3},
  };
  for (const auto& s : sources) {
    const TableCheckResult r = check_in_chunks(s.source, with_seed(3), s.name);
    EXPECT_FALSE(r.matches) << s.name;
    EXPECT_EQ(r.not_a_row, s.reason) << s.name << ": " << summary(r);
    EXPECT_EQ(r.not_a_row_line, s.line) << s.name;
  }
}

// The CSV: a wrong sum is a difference, as a wrong die is; its lines missing or doubled are
// faults; its end is its rolls rounded up to a row, or the count given.
TEST(TableCheck, FindsTheDifferencesOfACsv) {
  const std::string csv = csv_text(7, 100010);
  const auto line_of = [&](std::int64_t roll) {
    const std::size_t start = csv.find("\r\n" + std::to_string(roll) + ",") + 2;
    return std::make_pair(start, csv.find("\r\n", start) + 2 - start);
  };
  const auto changed_line = [&](std::int64_t roll,
                                const std::function<std::string(std::string)>& edit) {
    std::string s = csv;
    const auto [start, length] = line_of(roll);
    return s.replace(start, length, edit(s.substr(start, length)));
  };
  const std::string sum_wrong = changed_line(4213, [](std::string line) {
    line[line.size() - 3] =
        line[line.size() - 3] == '9' ? '8' : static_cast<char>(line[line.size() - 3] + 1);
    return line;
  });
  const std::string die_wrong = changed_line(777, [](const std::string& original) {
    std::string line = original;
    const std::size_t die = original.find(',') + 1;
    line[die] = line[die] == '6' ? '1' : static_cast<char>(line[die] + 1);
    return line;
  });
  const std::string missing = changed_line(500, [](const std::string&) { return ""; });
  const std::string doubled =
      changed_line(500, [](const std::string& line) { return line + line; });
  const std::string cut = csv.substr(0, line_of(99995).first);

  TableCheckResult r = check_in_chunks(sum_wrong, with_seed(7), "sum wrong");
  EXPECT_TRUE(r.differs);
  EXPECT_EQ(r.difference_roll, 4213);
  EXPECT_EQ(r.difference_line, 4213 + 2);
  EXPECT_EQ(r.file_pair.first, r.table_pair.first);
  EXPECT_EQ(r.file_pair.second, r.table_pair.second);
  EXPECT_NE(r.file_pair.sum, r.table_pair.sum);
  EXPECT_EQ(r.rolls_differing, 1);
  EXPECT_EQ(r.rolls_matching_before, 4213);

  r = check_in_chunks(csv_with_lf(die_wrong), with_seed(7), "die wrong");
  EXPECT_TRUE(r.differs);
  EXPECT_EQ(r.difference_roll, 777);
  EXPECT_NE(r.file_pair.first, r.table_pair.first);
  EXPECT_TRUE(r.layout.lf);

  r = check_in_chunks(missing, with_seed(7), "missing");
  EXPECT_EQ(r.fault, CheckFault::kMissing);
  EXPECT_EQ(r.fault_roll, 501);
  EXPECT_EQ(r.fault_other, 500);
  EXPECT_EQ(r.fault_line, 502);
  EXPECT_FALSE(r.differs);

  r = check_in_chunks(doubled, with_seed(7), "doubled");
  EXPECT_EQ(r.fault, CheckFault::kDoubled);
  EXPECT_EQ(r.fault_line, 503);
  EXPECT_EQ(r.rolls_checked, 100010);

  // Cut inside a two-digit sum, whose first digit alone would be a wrong sum: the roll is not
  // there.
  std::size_t two_digit_sum = csv.size();
  for (const char* sum : {",10\r\n", ",11\r\n", ",12\r\n"}) {
    two_digit_sum = std::min(two_digit_sum, csv.find(sum, line_of(99990).first));
  }
  ASSERT_LT(two_digit_sum, csv.size());
  r = check_in_chunks(csv.substr(0, two_digit_sum + 2), with_seed(7, 100010), "cut inside a sum");
  EXPECT_FALSE(r.differs);
  EXPECT_TRUE(r.cut_short);
  EXPECT_LT(r.last_roll, 100009);

  r = check_in_chunks(cut, with_seed(7), "cut");
  EXPECT_TRUE(r.cut_short);
  EXPECT_EQ(r.last_roll, 99994);
  EXPECT_EQ(r.table_rolls, 100000);
  // With the count given, a CSV whose rolls are whole rows but fewer is cut short too.
  r = check_in_chunks(csv.substr(0, line_of(99990).first), with_seed(7, 100010),
                      "cut, count given");
  EXPECT_TRUE(r.cut_short);
  EXPECT_EQ(r.last_roll, 99989);
  EXPECT_EQ(r.table_rolls, 100010);
  // And a line past the count given.
  r = check_in_chunks(csv, with_seed(7, 100000), "past the count given");
  EXPECT_EQ(r.fault, CheckFault::kPastEnd);
  EXPECT_EQ(r.fault_roll, 100000);
}

// Rows missing are caught up with: near on by rolling the groups between (to inside a group of
// 1,560 rolls, and to the start of one), far on by a jump of the generator; the rows after are
// compared, and match.
TEST(TableCheck, ComparesTheRowsAfterAGap) {
  for (const std::int64_t far_row : {std::int64_t{20000}, std::int64_t{13 * 1560},
                                     std::int64_t{3000000}, std::int64_t{2147480000}}) {
    // One after the other: each takes the process's generator.
    RollTableParts first_rows(9, kLargestRollCount, 0, 1000);
    std::string source = table_text(first_rows);
    RollTableParts far_rows(9, kLargestRollCount, far_row, far_row + 3000);
    source += table_text(far_rows);
    const TableCheckResult r = check_in_chunks(source, with_seed(9), std::to_string(far_row));
    EXPECT_EQ(r.fault, CheckFault::kMissing) << far_row;
    EXPECT_EQ(r.fault_roll, far_row);
    EXPECT_EQ(r.fault_other, 1000);
    EXPECT_EQ(r.faults, 1);
    EXPECT_FALSE(r.differs) << far_row;
    EXPECT_EQ(r.rolls_checked, 4000);
    EXPECT_EQ(r.last_roll, far_row + 2999);
  }
}

// A table checked in parts, each from its own jump: the bytes of each part found by
// text_row_offset(), in every layout. Every part matches, and together they check every roll; a
// die changed is found by the part that holds it alone. A part takes no byte past its rows.
TEST(TableCheck, ChecksATableInParts) {
  const std::string table = table_text(7, 100010);
  for (const bool crlf : {false, true}) {
    for (const bool blanks_removed : {false, true}) {
      std::string text = blanks_removed ? without_trailing_blanks(table) : table;
      text = crlf ? with_crlf(text) : text;
      text = with_die_changed(text, 61234);
      // Where the rows start, as a check of the text's first bytes finds it.
      const std::uint64_t rows_offset = check(text.substr(0, 4096), CheckOptions{}, 0).rows_offset;
      const std::int32_t bounds[] = {0, 10, 9990, 61230, 61240, 100010};
      std::int64_t checked = 0;
      for (std::size_t part = 0; part + 1 < std::size(bounds); ++part) {
        const auto begin = static_cast<std::size_t>(
            text_row_offset(rows_offset, bounds[part], crlf, blanks_removed));
        const auto end = static_cast<std::size_t>(
            text_row_offset(rows_offset, bounds[part + 1], crlf, blanks_removed));
        ASSERT_LE(end, text.size());
        CheckOptions options = with_seed(7, 100010);
        options.part_kind = CheckedKind::kText;
        options.first_roll = bounds[part];
        options.end_roll = bounds[part + 1];
        // Given up to the end of the text, each part takes its own bytes alone.
        TableCheck checker(options);
        EXPECT_EQ(checker.feed(text.data() + begin, text.size() - begin), end - begin) << part;
        const TableCheckResult r = checker.finish();
        EXPECT_EQ(r.first_roll, bounds[part]);
        EXPECT_EQ(r.rolls_checked, bounds[part + 1] - bounds[part]);
        EXPECT_EQ(r.matches, part != 3) << part << ": " << summary(r);
        EXPECT_EQ(r.differs, part == 3) << part;
        if (part == 3) {
          EXPECT_EQ(r.difference_roll, 61234);
        }
        checked += r.rolls_checked;
        // A part fed less than its bytes is cut short.
        const std::string short_part = text.substr(begin, end - begin - 6);
        const TableCheckResult cut = check(short_part, options, 0);
        EXPECT_TRUE(cut.cut_short) << part;
      }
      EXPECT_EQ(checked, 100010);
    }
  }
}

// Checks `text` (of seed 7's table of 100,010 rolls, laid out as `crlf` and `blanks_removed` say)
// in parts that end at `bounds`, each on its own from the row's offset in the text: the first from
// the text's start, which has the header, the last on past the table's last row. Returns the
// parts' results added up.
TableCheckResult check_in_parts(const std::string& text, const std::vector<std::int32_t>& bounds,
                                bool crlf, bool blanks_removed) {
  const std::uint64_t rows_offset = check(text.substr(0, 4096), CheckOptions{}, 0).rows_offset;
  TableCheckResult whole;
  for (std::size_t part = 0; part < bounds.size(); ++part) {
    CheckOptions options = with_seed(7, 100010);
    std::size_t begin = 0;
    if (part > 0) {
      options.part_kind = CheckedKind::kText;
      options.first_roll = bounds[part - 1];
      begin = static_cast<std::size_t>(
          text_row_offset(rows_offset, bounds[part - 1], crlf, blanks_removed));
    }
    options.end_roll = bounds[part];
    TableCheck checker(options);
    if (begin < text.size()) {
      // In odd chunks, each part up to the text's end: a part takes its own bytes alone.
      const std::string rest = text.substr(begin);
      for (std::size_t at = 0; at < rest.size(); at += 4093) {
        const std::size_t length = std::min<std::size_t>(4093, rest.size() - at);
        if (checker.feed(rest.data() + at, length) < length) {
          break;
        }
      }
    }
    add_check_part(whole, checker.finish());
  }
  return whole;
}

// A table checked in parts and its parts' results added up give what one check of it gives: the
// rolls, the first difference and its line, the layout, the dialogue's closing line after the last
// part, a line that is no row in a part (the parts after it add nothing), a file cut short.
TEST(TableCheck, AddsUpPartsAsOneCheck) {
  const std::string table = table_text(7, 100010);
  const std::vector<std::int32_t> bounds = {10, 9990, 40000, 61240, 100010};
  const struct {
    const char* name;
    std::string text;
    bool crlf;
    bool blanks_removed;
  } cases[] = {
      {"the table", table, false, false},
      {"two dice changed", with_die_changed(with_die_changed(table, 61234), 99999), false, false},
      {"CR LF, no blanks, a die changed",
       with_crlf(without_trailing_blanks(with_die_changed(table, 20000))), true, true},
      {"dialogue", as_dialogue(table), false, false},
      {"no row in the third part",
       with_lines(table, [](auto& l) { l[2 + 1234].replace(2, 5, "hello"); }), false, false},
      {"cut short", table.substr(0, table.size() - 1000), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(summary(check_in_parts(c.text, bounds, c.crlf, c.blanks_removed)),
              summary(check(c.text, CheckOptions{}, 0)))
        << c.name;
  }
  // A middle part's bytes that end before its rows do (here a row is missing in it, so the parts
  // after start a row late): the rows are missing, and named as such.
  const std::string missing = with_lines(table, [](auto& l) { l.erase(l.begin() + 2 + 3000); });
  const TableCheckResult r = check_in_parts(missing, bounds, false, false);
  EXPECT_FALSE(r.matches);
  EXPECT_EQ(r.fault, CheckFault::kMissing);
  EXPECT_EQ(r.fault_roll, 30010);
  EXPECT_EQ(r.fault_other, 30000);
  EXPECT_FALSE(r.cut_short);
  EXPECT_EQ(r.last_roll, 100009);
}

// A CSV in parts that start and end inside rows of ten, one with a sum changed: each part takes
// its own lines alone, and the parts added up are the one check of the CSV.
TEST(TableCheck, ChecksACsvInParts) {
  std::string csv = csv_text(7, 1000);
  const std::size_t line_700 = csv.find("\r\n700,") + 2;
  const std::size_t sum_700 = csv.find('\r', line_700) - 1;
  csv[sum_700] = csv[sum_700] == '9' ? '8' : static_cast<char>(csv[sum_700] + 1);
  const std::int64_t bounds[] = {0, 503, 997, 1000};
  TableCheckResult whole;
  for (std::size_t part = 0; part + 1 < std::size(bounds); ++part) {
    CheckOptions options = with_seed(7, 1000);
    if (part > 0) {
      options.part_kind = CheckedKind::kCsv;
      options.first_roll = bounds[part];
    }
    options.end_roll = bounds[part + 1];
    const std::size_t begin =
        part == 0 ? 0 : csv.find("\r\n" + std::to_string(bounds[part]) + ",") + 2;
    const std::size_t end = part + 2 == std::size(bounds)
                                ? csv.size()
                                : csv.find("\r\n" + std::to_string(bounds[part + 1]) + ",") + 2;
    TableCheck checker(options);
    EXPECT_EQ(checker.feed(csv.data() + begin, csv.size() - begin), end - begin) << part;
    const TableCheckResult& r = checker.finish();
    EXPECT_EQ(r.rolls_checked, bounds[part + 1] - bounds[part]) << part;
    EXPECT_EQ(r.matches, part != 1) << part;
    add_check_part(whole, r);
  }
  EXPECT_EQ(summary(whole), summary(check(csv, with_seed(7, 1000), 0)));
  EXPECT_EQ(whole.difference_roll, 700);
}

// visit_fields() reaches every field of a result, in the order they are declared: each field it
// visits lies at the first place its alignment allows after the one before, from the result's
// start, and the last ends the result but for its padding. A field left out leaves a gap (but a
// flag at the very end, which the padding hides); fields out of order go back.
TEST(TableCheck, VisitsEveryFieldOfAResult) {
  TableCheckResult result;
  const auto* start = reinterpret_cast<const unsigned char*>(&result);
  const auto aligned = [](std::size_t offset, std::size_t alignment) {
    return (offset + alignment - 1) / alignment * alignment;
  };
  std::size_t end = 0;
  int visited = 0;
  visit_fields(result, [&](auto& field) {
    using Field = std::decay_t<decltype(field)>;
    const auto offset =
        static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&field) - start);
    EXPECT_EQ(offset, aligned(end, alignof(Field))) << "field " << visited << " of the visit";
    end = offset + sizeof(Field);
    ++visited;
  });
  EXPECT_EQ(aligned(end, alignof(TableCheckResult)), sizeof(TableCheckResult)) << visited;
}

// The offset of a row is where its label starts in the text, in every layout, counted from where
// a check found the rows to start.
TEST(TableCheck, FindsTheOffsetOfARow) {
  const std::string table = table_text(4294967295u, 100010);
  for (const bool crlf : {false, true}) {
    for (const bool blanks_removed : {false, true}) {
      std::string text = blanks_removed ? without_trailing_blanks(table) : table;
      text = crlf ? with_crlf(text) : text;
      // The rows start after the header, and after the dialogue's prompts before it.
      const std::uint64_t rows_offset = check(text.substr(0, 100), CheckOptions{}, 0).rows_offset;
      EXPECT_EQ(rows_offset, text.find("   0:"));
      EXPECT_EQ(
          check("Enter RNG Seed: Enter number of rolls: " + text.substr(0, 100), CheckOptions{}, 0)
              .rows_offset,
          39 + rows_offset);
      for (const std::int32_t row : {0, 10, 9990, 10000, 10010, 99990, 100000, 100010}) {
        const std::string label = row == 100010 ? "" : std::to_string(row) + ":";
        const std::uint64_t offset = text_row_offset(rows_offset, row, crlf, blanks_removed);
        if (label.empty()) {
          EXPECT_EQ(offset, text.size());
        } else {
          const std::size_t found = text.find(label);
          EXPECT_EQ(offset, text.rfind('\n', found) + 1) << row;
        }
      }
    }
  }
}

// The verdict in the words the page and the Node package show.
TEST(CheckVerdict, SaysWhatTheCheckFound) {
  const std::string table = table_text(7, 100010);
  const std::string table_pair = pair_in_text(table, 4213);
  const std::string changed = with_die_changed(table, 4213);
  const std::string file_pair = pair_in_text(changed, 4213);
  const std::string csv = csv_text(7, 30);
  // The first roll's line, "0,a,b,s", with its sum one more.
  std::string wrong_sum = csv;
  const std::size_t sum_end = wrong_sum.find('\r', kCsvHeaderLength);
  const std::string first_pair = {wrong_sum[kCsvHeaderLength + 2], '-',
                                  wrong_sum[kCsvHeaderLength + 4]};
  const int sum = (first_pair[0] - '0') + (first_pair[2] - '0');
  wrong_sum.replace(kCsvHeaderLength + 6, sum_end - kCsvHeaderLength - 6, std::to_string(sum + 1));
  const struct {
    const char* name;
    std::string source;
    CheckOptions options;
    std::string verdict;
  } cases[] = {
      {"the table",
       table,
       {},
       "This is the table of seed 7 and 100,010 rolls: every roll matches."},
      {"a die changed",
       changed,
       {},
       "Roll 4,213 differs: the file has " + file_pair + " where seed 7 gives " + table_pair +
           ". 1 of 100,010 rolls differs; rolls 0 to 4,212 match."},
      {"cut short",
       table.substr(0, table.find("\n99990:") + 1),
       {},
       "The file ends after roll 99,989: every roll up to there matches; the table has 100,010."},
      {"after the header",
       table.substr(0, table.find("   0:")),
       {},
       "The file ends after its header: the table has 100,010 rolls."},
      {"CR LF and no blanks",
       with_crlf(without_trailing_blanks(table)),
       {},
       "This is the table of seed 7 and 100,010 rolls: every roll matches. Its layout is not the "
       "program's, which changes no roll: its lines end with CR LF and the blanks at the ends of "
       "its rows are removed."},
      {"dialogue",
       as_dialogue(table_text(7, 10)),
       {},
       "This is the table of seed 7 and 10 rolls: every roll matches. Its layout is not the "
       "program's, which changes no roll: it holds the dialogue's prompts and closing line."},
      {"a row missing",
       with_lines(table, [](auto& l) { l.erase(l.begin() + 2 + 4); }),
       {},
       "Line 7 holds the row of roll 50, where that of roll 40 comes next: rolls 40 to 49 are "
       "missing. Rolls 0 to 39 match before it."},
      {"a row missing before a die changed",
       with_lines(changed, [](auto& l) { l.erase(l.begin() + 2 + 4); }),
       {},
       "Line 7 holds the row of roll 50, where that of roll 40 comes next: rolls 40 to 49 are "
       "missing. 1 of 100,000 rolls differs; rolls 0 to 39 match before it."},
      {"a row doubled",
       with_lines(table, [](auto& l) { l.insert(l.begin() + 2, l[2]); }),
       {},
       "Line 4 holds the row of roll 0 a second time. Rolls 0 to 9 match before it."},
      {"a row out of order",
       with_lines(table, [](auto& l) { l.insert(l.begin() + 2 + 6, l[2 + 1]); }),
       {},
       "Line 9 holds the row of roll 10 out of order, after that of roll 50. Rolls 0 to 59 match "
       "before it."},
      {"past the end",
       table + "100010:  1-1  1-1  1-1  1-1  1-1  1-1  1-1  1-1  1-1  1-1  \n",
       {},
       "Line 10,004 holds the row of roll 100,010, past the table's end: the table has 100,010 "
       "rolls. Rolls 0 to 100,009 match before it."},
      {"a count not a multiple of ten",
       [&] {
         std::string s = table_text(7, 30);
         return s.replace(s.find("= 30"), 4, "= 25");
       }(),
       {},
       "Line 2 gives the count 25, which is not a multiple of ten: the program's header gives the "
       "count rounded up, 30. No roll matches before it."},
      {"random bytes",
       std::string("\x01\x7f\xfe rolls\n"),
       {},
       "Line 1 is not a row of a table: it holds bytes that are not text."},
      {"an empty file", "", {}, "Line 1 is not a row of a table: the file is empty."},
      {"no row on line 3",
       "RNG Seed = 7\nNumber of rolls = 10\nhello\n",
       {},
       "Line 3 is not a row of a table: it does not start with a row's label, such as \"   0:\"."},
      {"the CSV", csv, with_seed(7),
       "This is the CSV of the table of seed 7 and 30 rolls: every roll matches."},
      {"a CSV whose sum is wrong", wrong_sum, with_seed(7),
       "Roll 0 differs: the file has " + first_pair + " with the sum " + std::to_string(sum + 1) +
           " where seed 7 gives " + first_pair + ", whose sum is " + std::to_string(sum) +
           ". 1 of 30 rolls differs; no roll matches."},
      {"an excerpt", rows_of(table, 4210, 4230), with_seed(7),
       "These are rolls 4,210 to 4,229 of the table of seed 7: every roll matches."},
      {"another seed given", table_text(7, 10), with_seed(8),
       "This is the table of seed 7 and 10 rolls: every roll matches. The header names seed 7, "
       "not the seed given, 8: the rolls are checked against seed 7."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_verdict(check(c.source, c.options, 0)), c.verdict) << c.name;
  }
}

TEST(CheckVerdict, WritesNumbersWithThousandsSeparators) {
  const struct {
    std::int64_t number;
    const char* text;
  } cases[] = {{0, "0"},
               {7, "7"},
               {999, "999"},
               {1000, "1,000"},
               {100010, "100,010"},
               {4212, "4,212"},
               {2147483640, "2,147,483,640"},
               {-1, "-1"},
               {-1234, "-1,234"}};
  for (const auto& c : cases) {
    EXPECT_EQ(with_thousands(c.number), c.text);
  }
}

}  // namespace
}  // namespace dice
