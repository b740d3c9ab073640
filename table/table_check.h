// Checking a table: whether a file's rolls are those that its seed gives. The file comes in
// chunks of any size, as it is read; the check keeps no more than a line of it, and compares it
// with the table's own bytes, made a group of rows at a time beside it (as the table's text and
// CSV are made), so that it costs little more than reading the file. Only where the bytes differ
// is a line read apart into its label and its dice.
//
// Three kinds of source are checked:
// - the program's text: the header ("RNG Seed = 7", "Number of rolls = 100010") and its rows,
//   also as a dialogue run saves it (the two prompts before the header on its first line, "Press
//   return to exit" after the rows); the seed and the count are read from the header;
// - the table as CSV (csv_rows.h): its first line, then a line a roll, with the seed given;
// - rows alone with their labels, an excerpt from any row, with the seed given.
// Lines may end with LF or CR LF, and a row's trailing blanks may be kept or removed: these, blank
// lines and the dialogue's lines are the layout, which changes no roll.
//
// The check makes the table's lines from its rolls (roll_stream.h), with a generator of its own,
// so that any number of checks and tables may be open at once.

#ifndef DICE_TABLE_CHECK_H_
#define DICE_TABLE_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "table/roll_block.h"
#include "table/roll_stream.h"

namespace dice {

// What the source was found to be.
enum class CheckedKind {
  kNone,  // nothing that a table starts with (yet)
  kText,  // the program's text, with its header
  kCsv,   // the CSV
  kRows,  // rows alone, with their labels
};

// A fault in the order of the rows (or, in a CSV, of the lines): the line is that of the row, and
// `roll` the roll that its label (the CSV line's index) names.
enum class CheckFault {
  kNone,
  kMissing,                // rolls `other` up to `roll` - 1 are missing before it
  kDoubled,                // the row repeats the one before it
  kOutOfOrder,             // the row comes after that of roll `other`
  kPastEnd,                // the row is past the table's end, of `other` rolls
  kCountNotMultipleOfTen,  // the header's count, `other`, is not a multiple of ten (no roll)
  kLabelNotRowStart,       // the label is not a multiple of ten
};

// Why a line is not a row of a table (nor a line of the header, the dialogue or a CSV).
enum class NotARow {
  kNone,
  kEmpty,      // the file has no text at all
  kNotText,    // the line holds bytes that are no text: control characters, or a NUL
  kTooLong,    // the line is longer than any row
  kNoLabel,    // the line does not start with a row label
  kNotPairs,   // after its label, the line does not hold ten pairs of dice
  kBadHeader,  // a line of the header is not "RNG Seed = " or "Number of rolls = " and a number
  kNotCsv,     // the line is not a CSV line of a roll: its index, the two dice and their sum
};

// The layout of the source, where it is not the program's (or the CSV's) own: none of it changes
// a roll.
struct CheckLayout {
  bool crlf = false;              // text lines that end with CR LF
  bool lf = false;                // CSV lines that end with LF alone
  bool blanks_removed = false;    // rows whose trailing blanks are removed
  bool dialogue = false;          // the dialogue's prompts and its closing line
  bool blank_lines = false;       // empty lines, or lines of blanks alone
  bool no_last_line_end = false;  // the last line has no line end
  bool any() const {
    return crlf || lf || blanks_removed || dialogue || blank_lines || no_last_line_end;
  }
};

// A pair of dice, 1 to 6 each; and in a CSV the sum the file gives (0 where none).
struct CheckPair {
  int first = 0;
  int second = 0;
  int sum = 0;
};

// What the check found. Rolls and lines are counted as the row labels count rolls: from 0 for
// rolls, from 1 for lines.
struct TableCheckResult {
  // The first roll the source holds (0 but for an excerpt or a part), the last (-1, or below the
  // first, where it holds none), and the rolls it holds that were compared with the table's.
  std::int64_t first_roll = 0;
  std::int64_t last_roll = -1;
  std::int64_t rolls_checked = 0;
  // The rolls that differ, and the rolls that matched before the first difference or fault.
  std::int64_t rolls_differing = 0;
  std::int64_t rolls_matching_before = 0;
  // The first roll that differs (where `differs`): the roll, its line, the pair the file has, the
  // pair the seed gives.
  std::int64_t difference_roll = 0;
  std::int64_t difference_line = 0;
  CheckPair file_pair;
  CheckPair table_pair;
  // The first fault in the order of the rows (its line, the roll its label names, the other roll
  // it is named with), and how many there are.
  CheckFault fault = CheckFault::kNone;
  std::int64_t fault_line = 0;
  std::int64_t fault_roll = 0;
  std::int64_t fault_other = 0;
  std::int64_t faults = 0;
  // The first line that is no part of a table; the check ends there.
  NotARow not_a_row = NotARow::kNone;
  std::int64_t not_a_row_line = 0;
  // The byte of the source at which the rows start, after the header (0 for a source without
  // one), where the check has read that far: where text_row_offset() counts from.
  std::uint64_t rows_offset = 0;
  CheckedKind kind = CheckedKind::kNone;
  // The seed checked against (where `seed_known`): from the header, or the one given.
  std::uint32_t seed = 0;
  // Where a seed was given for a text whose header names another (`other_seed_given`): the seed
  // given (the header's is checked against).
  std::uint32_t seed_given = 0;
  // The table's rounded number of rolls: from the header, or given; for a CSV or rows given
  // without a count, none (0) until the end, where a CSV's is its rolls rounded up to a row.
  std::int32_t table_rolls = 0;
  bool seed_known = false;
  bool other_seed_given = false;
  // The source has no header and no seed was given, so nothing could be compared.
  bool seed_needed = false;
  bool differs = false;
  // The source ends before the table (or the part) does, after roll `last_roll`.
  bool cut_short = false;
  // Every roll matches, in order, and the source holds the whole table (or, for an excerpt or a
  // part, every roll it holds): set by TableCheck::finish().
  bool matches = false;
  CheckLayout layout;
};

// Calls `visit` on every field of `result` (a TableCheckResult, const or not), each number, enum
// and flag in turn, nested ones included, in the order the fields are declared: how a result is
// written as a record of numbers and read back, or compared whole.
template <typename Result, typename Visit>
constexpr void visit_fields(Result& result, Visit visit) {
  visit(result.first_roll);
  visit(result.last_roll);
  visit(result.rolls_checked);
  visit(result.rolls_differing);
  visit(result.rolls_matching_before);
  visit(result.difference_roll);
  visit(result.difference_line);
  visit(result.file_pair.first);
  visit(result.file_pair.second);
  visit(result.file_pair.sum);
  visit(result.table_pair.first);
  visit(result.table_pair.second);
  visit(result.table_pair.sum);
  visit(result.fault);
  visit(result.fault_line);
  visit(result.fault_roll);
  visit(result.fault_other);
  visit(result.faults);
  visit(result.not_a_row);
  visit(result.not_a_row_line);
  visit(result.rows_offset);
  visit(result.kind);
  visit(result.seed);
  visit(result.seed_given);
  visit(result.table_rolls);
  visit(result.seed_known);
  visit(result.other_seed_given);
  visit(result.seed_needed);
  visit(result.differs);
  visit(result.cut_short);
  visit(result.matches);
  visit(result.layout.crlf);
  visit(result.layout.lf);
  visit(result.layout.blanks_removed);
  visit(result.layout.dialogue);
  visit(result.layout.blank_lines);
  visit(result.layout.no_last_line_end);
}

// How a check is asked for.
struct CheckOptions {
  // The seed, for a source without a header (a text's header names its own).
  bool seed_given = false;
  std::uint32_t seed = 0;
  // The number of rolls of the table, for a source without a header (0: not known).
  std::int32_t roll_count = 0;
  // A part of a source, checked on its own from the generator jumped ahead to it (parts side by
  // side, each in a process or an instance of its own, whose results add_check_part() adds up):
  // the source's bytes from the start of the row (CSV: the line) of roll `first_roll`, of
  // `part_kind` (kText and kRows alike: rows without a header, of the table of `seed` and
  // `roll_count`). Its lines are numbered as the whole source's are where it has the program's
  // header (the CSV its first line) and a line a row (a roll). kNone: the source from its start.
  CheckedKind part_kind = CheckedKind::kNone;
  std::int64_t first_roll = 0;
  // Where a part (or the source from its start, as the first part) ends: after the row (CSV: the
  // line) that holds roll `end_roll - 1`. A part that ends before the table does takes no byte
  // after its last row (TableCheck::feed()); one that ends with the table reads on, as the whole
  // source is read, past its last row (the dialogue's closing line, rows past the end). 0: the
  // table's end.
  std::int64_t end_roll = 0;
};

// The longest line that is read apart: longer than any row or header line, with room to spare.
constexpr std::size_t kLongestCheckedLine = 160;

// A check, fed the source a chunk at a time.
class TableCheck {
 public:
  explicit TableCheck(const CheckOptions& options);
  // Not copied: the group's rolls point into its own stream.
  TableCheck(const TableCheck&) = delete;
  TableCheck& operator=(const TableCheck&) = delete;

  // Takes the next `size` bytes of the source, which may end anywhere, even inside a line. Returns
  // how many it took: all of them, but for a part whose rows end inside them, or a check that has
  // ended (at a line that is no part of a table, or without the seed it needs).
  std::size_t feed(const char* bytes, std::size_t size);

  // Ends the source, and returns the result.
  const TableCheckResult& finish();

  // The result so far: the kind, the seed, the table's rolls, the layout and where the rows start
  // as soon as the lines that tell them are fed; the counts are brought up to date by finish().
  const TableCheckResult& result() const { return result_; }

  // Whether the check takes no more bytes.
  bool ended() const { return state_ == State::kEnded; }

  // The lines read apart so far, rather than compared with the table's bytes as they came: the
  // header's, and those that differ from the table's as it is laid out (the first row in a new
  // layout among them). A measure of the work, for tests.
  std::int64_t lines_read_apart() const { return lines_read_apart_; }

 private:
  enum class State {
    kFirstLine,  // the first line, which tells the kind
    kCountLine,  // the header's second line
    kRows,       // the rows (or CSV lines) of the table
    kPastTable,  // after the table's last row
    kEnded,
  };

  void take_line(bool has_line_end);
  void take_first_line(const char* text, std::size_t length, bool has_line_end, bool crlf);
  void take_count_line(const char* text, std::size_t length);
  void take_row(const char* text, std::size_t length, bool has_line_end, bool crlf);
  void take_csv_line(const char* text, std::size_t length, bool has_line_end, bool crlf);
  // Where the file's row (CSV: line) of roll `roll`, read apart, goes: compared with the table's
  // where it is the one expected, and otherwise a fault. `pairs` are its `count` rolls; a row
  // that is not `whole` (the start of a row, where the source ends) is not gone past.
  void place_row(std::int64_t roll, const CheckPair* pairs, int count, bool whole);
  void compare_rolls(const CheckPair* pairs, int count, bool whole);
  void note_fault(CheckFault fault, std::int64_t roll, std::int64_t other);
  void stop_at(NotARow reason);
  void need_seed();
  // Makes the table's lines up to `table_end` (the table's rounded count), or to the part's end
  // where that comes first.
  void end_at(std::int64_t table_end);
  // The layout of a row read apart; the table's lines are laid out in it from the next one on.
  void take_layout(bool crlf, bool blanks_removed);

  // The table's lines from the one that holds roll `roll` on: the generator moved on, or jumped
  // ahead, to its group.
  void expect_from(std::int64_t roll);
  // Makes the next group of the table's lines; false where the table (or the part) has no more.
  bool next_group();
  // Lays out the group's lines from its line `first_line` on into expected_.
  void lay_out(int first_line);
  // Counts the lines matched in a run up to the group's line `line`, and goes there.
  void settle_run(int line);
  // Ends a run that stopped inside the group's current line: its bytes so far into line_.
  void leave_run();
  // The pair the table has for roll `roll` of the group.
  CheckPair table_pair(std::int64_t roll) const;

  CheckOptions options_;
  TableCheckResult result_;
  // The source's lines taken whole, and those read apart.
  std::int64_t lines_done_ = 0;
  std::int64_t lines_read_apart_ = 0;
  // The bytes fed before the chunk being fed, and where in the source the line taken ends.
  std::uint64_t fed_ = 0;
  std::uint64_t line_end_offset_ = 0;
  // The line being read apart: its length (up to kLongestCheckedLine bytes kept).
  std::size_t line_length_ = 0;

  // The table: rolls are made up to table_end_ (the table's or the part's end, rounded up to a
  // row). A group is made at a time: it starts at group_roll_ and holds group_lines_ lines (a line
  // per row, or in a CSV per roll), laid out in expected_ from the group's line current_line_ on.
  std::int64_t table_end_ = 0;
  std::int64_t group_roll_ = 0;
  std::int64_t next_group_roll_ = 0;
  // The roll after the last one compared, and the label (CSV: index) of the last row read.
  std::int64_t reached_roll_ = 0;
  std::int64_t previous_roll_ = -1;
  // The table's rolls, from the group after the one made on.
  RollStream rolls_;
  // The group's rolls.
  RollRun group_rolls_{};
  std::vector<char> made_;
  std::size_t made_length_ = 0;
  std::vector<char> laid_out_;
  const char* expected_ = nullptr;
  std::size_t expected_length_ = 0;
  // Where the group's line current_line_ starts in expected_.
  std::size_t line_start_ = 0;
  // While the source matches the table byte for byte (a run), where it stands in expected_.
  std::size_t at_ = 0;
  State state_ = State::kFirstLine;
  int group_lines_ = 0;
  // The group's line that the source is at.
  int current_line_ = 0;
  bool csv_ = false;
  bool part_ = false;
  bool count_known_ = false;
  bool ends_early_ = false;  // a part that ends before the table does
  bool expecting_ = false;   // whether the table's lines have started
  bool in_run_ = false;
  // The layout the table's lines are laid out in.
  bool lay_crlf_ = false;
  bool lay_blanks_removed_ = false;
  // Whether a difference, a fault or a line that is no row was met: the rolls before the first
  // are those that matched before it.
  bool event_seen_ = false;
  // Whether the line being read apart had more than line_ keeps.
  bool line_too_long_ = false;
  char line_[kLongestCheckedLine];
};

// Adds the result of the part that follows the parts added into `whole` (or that starts the
// source, into an empty `whole`), as one check of the source would have found them: the rolls
// and faults counted; the first difference, fault and line that is no row the first part's that
// has one; the end the last part's; the layout any part's. Parts after one that ended at a line
// that is no row, or without a seed, add nothing.
void add_check_part(TableCheckResult& whole, const TableCheckResult& part);

// The byte at which the row of `row_start` (a multiple of ten) starts in the program's text of a
// table whose rows start at byte `rows_offset` (TableCheckResult::rows_offset, after the header
// and the dialogue's prompts), laid out with CR LF line ends (`crlf`) and its rows' trailing
// blanks removed (`blanks_removed`): where a part of the text starts.
std::uint64_t text_row_offset(std::uint64_t rows_offset, std::int32_t row_start, bool crlf,
                              bool blanks_removed);

}  // namespace dice

#endif  // DICE_TABLE_CHECK_H_
