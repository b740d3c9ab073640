#include "table/table_check.h"

#include <algorithm>
#include <cstring>

#include "table/csv_rows.h"
#include "table/roll_table.h"
#include "table/row_label.h"
#include "table/row_writer.h"
#include "table/same_bytes.h"

namespace dice {
namespace {

// The table's lines are made a group at a time, as the table's text and CSV are: a run of rolls,
// 156 rows.
constexpr int kRowsPerGroup = kRollsPerRun / kPairsPerRow;
constexpr std::int64_t kRollsPerGroup = kRollsPerRun;
static_assert(kRollsPerRun % kPairsPerRow == 0, "a run of rolls holds whole rows");

// The bytes that making a group may store to, as text and as CSV, and the room for a group laid
// out with a CR more on each line.
constexpr std::size_t kTextGroupReach = (kRowsPerGroup - 1) * kLongestRow + kRowStoreReach;
constexpr std::size_t kCsvGroupReach =
    std::size_t{kRowsPerGroup - 1} * kPairsPerRow * kLongestCsvLine + kCsvRowStoreReach;
constexpr std::size_t kMadeSize = std::max(kTextGroupReach, kCsvGroupReach);
constexpr std::size_t kLaidOutSize = kMadeSize + kRowsPerGroup;

// Rows further on than this are reached by a jump of the generator rather than by rolling the
// groups before them: a jump takes some milliseconds, as long as rolling about two million rolls.
constexpr std::int64_t kLongestRollOn = std::int64_t{1} << 21;

// The dialogue's prompts, which a saved run holds before its header on the first line, and the
// line that closes it.
constexpr char kSeedPrompt[] = "Enter RNG Seed: ";
constexpr char kCountPrompt[] = "Enter number of rolls: ";
constexpr char kClosingLine[] = "Press return to exit";
constexpr char kSeedLine[] = "RNG Seed = ";
constexpr char kCountLine[] = "Number of rolls = ";
constexpr char kCsvFirstLine[] = "roll,first,second,sum";

// Whether the `length` bytes at `text` start with the text `prefix` (a string literal), and if so
// steps past it.
template <std::size_t N>
bool take_prefix(const char*& text, std::size_t& length, const char (&prefix)[N]) {
  constexpr std::size_t kLength = N - 1;
  if (length < kLength || std::memcmp(text, prefix, kLength) != 0) {
    return false;
  }
  text += kLength;
  length -= kLength;
  return true;
}

template <std::size_t N>
bool is_text(const char* text, std::size_t length, const char (&expected)[N]) {
  return length == N - 1 && std::memcmp(text, expected, N - 1) == 0;
}

// The length without the blanks at the end.
std::size_t without_trailing_blanks(const char* text, std::size_t length) {
  while (length > 0 && text[length - 1] == ' ') {
    --length;
  }
  return length;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_die(char c) {
  return c >= '1' && c <= '6';
}

// Whether the bytes hold any that text does not: a control character but the tab, or a NUL.
bool has_control(const char* text, std::size_t length) {
  return std::any_of(text, text + length, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7f;
  });
}

// Reads the decimal number that is all of the `length` bytes at `text`, of up to ten digits.
bool read_whole_number(const char* text, std::size_t length, std::int64_t& value) {
  if (length == 0 || length > 10) {
    return false;
  }
  value = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (!is_digit(text[i])) {
      return false;
    }
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// A line read apart as a row: its label, its pairs, and the blanks after them.
struct ReadRow {
  bool label_read = false;  // a label and its colon
  std::int64_t label = 0;
  CheckPair pairs[kPairsPerRow];
  int pairs_read = 0;
  bool whole = false;   // a whole row
  bool prefix = false;  // all there is is the start of a row, cut off
  std::size_t trailing_blanks = 0;
};

ReadRow read_row(const char* text, std::size_t length) {
  ReadRow row;
  std::size_t at = 0;
  const auto ended = [&] {
    row.prefix = at == length;
    return row.prefix;
  };
  while (at < length && text[at] == ' ') {
    ++at;
  }
  const std::size_t digits = at;
  while (at < length && is_digit(text[at]) && at - digits < 10) {
    row.label = row.label * 10 + (text[at] - '0');
    ++at;
  }
  if (at == digits || ended() || text[at] != ':') {
    return row;
  }
  ++at;
  row.label_read = true;
  for (int blank = 0; blank < 2; ++blank, ++at) {
    if (ended() || text[at] != ' ') {
      return row;
    }
  }
  for (int pair = 0; pair < kPairsPerRow; ++pair) {
    if (pair > 0) {
      for (int blank = 0; blank < 2; ++blank, ++at) {
        if (ended() || text[at] != ' ') {
          return row;
        }
      }
    }
    if (length - at < 3) {
      // Only the start of a pair: a row cut off, if what there is of it is right.
      const bool start =
          (length == at || is_die(text[at])) && (length - at < 2 || text[at + 1] == '-');
      row.prefix = start;
      return row;
    }
    if (!is_die(text[at]) || text[at + 1] != '-' || !is_die(text[at + 2])) {
      return row;
    }
    row.pairs[pair] = {text[at] - '0', text[at + 2] - '0', 0};
    row.pairs_read = pair + 1;
    at += 3;
  }
  row.trailing_blanks = length - at;
  row.whole = std::all_of(text + at, text + length, [](char c) { return c == ' '; });
  row.prefix = row.whole;
  return row;
}

// A line read apart as a CSV line of a roll: "index,first,second,sum".
struct ReadCsvLine {
  bool whole = false;
  bool prefix = false;  // all there is is the start of a line, cut off
  std::int64_t index = 0;
  CheckPair pair;
};

ReadCsvLine read_csv_line(const char* text, std::size_t length) {
  ReadCsvLine line;
  std::size_t at = 0;
  const std::size_t digits = at;
  while (at < length && is_digit(text[at]) && at - digits < 10) {
    line.index = line.index * 10 + (text[at] - '0');
    ++at;
  }
  if (at == digits) {
    line.prefix = length == 0;
    return line;
  }
  int* const dice[] = {&line.pair.first, &line.pair.second};
  for (int* die : dice) {
    if (at == length) {
      line.prefix = true;
      return line;
    }
    if (text[at] != ',') {
      return line;
    }
    ++at;
    if (at == length) {
      line.prefix = true;
      return line;
    }
    if (!is_die(text[at])) {
      return line;
    }
    *die = text[at++] - '0';
  }
  if (at == length) {
    line.prefix = true;
    return line;
  }
  if (text[at++] != ',') {
    return line;
  }
  const std::size_t sum_digits = at;
  while (at < length && is_digit(text[at]) && at - sum_digits < 2) {
    line.pair.sum = line.pair.sum * 10 + (text[at] - '0');
    ++at;
  }
  line.prefix = at == length;
  line.whole = at == length && at > sum_digits;
  return line;
}

}  // namespace

TableCheck::TableCheck(const CheckOptions& options)
    : options_(options), made_(kMadeSize), laid_out_(kLaidOutSize) {
  if (options.part_kind == CheckedKind::kNone) {
    return;
  }
  part_ = true;
  csv_ = options.part_kind == CheckedKind::kCsv;
  result_.kind = options.part_kind;
  lay_crlf_ = csv_;
  if (!options.seed_given) {
    need_seed();
    return;
  }
  result_.seed_known = true;
  result_.seed = options.seed;
  const std::int64_t count =
      options.roll_count > 0 ? rounded_roll_count(options.roll_count) : kLargestRollCount;
  count_known_ = options.roll_count > 0;
  result_.table_rolls = count_known_ ? static_cast<std::int32_t>(count) : 0;
  const std::int64_t first = std::max<std::int64_t>(options.first_roll, 0);
  end_at(count);
  result_.first_roll = csv_ ? first : first / kPairsPerRow * kPairsPerRow;
  reached_roll_ = result_.first_roll;
  // The lines before the part: the header's two (the CSV's first line) and a row (CSV: a line)
  // for each roll (each ten rolls) before it.
  lines_done_ = csv_ ? 1 + result_.first_roll : 2 + result_.first_roll / kPairsPerRow;
  state_ = State::kRows;
  if (result_.first_roll >= table_end_) {
    state_ = State::kEnded;
    return;
  }
  expect_from(result_.first_roll);
  in_run_ = true;
}

std::size_t TableCheck::feed(const char* bytes, std::size_t size) {
  const char* at = bytes;
  const char* const end = bytes + size;
  while (at < end && state_ != State::kEnded) {
    if (in_run_) {
      if (at_ == expected_length_) {
        settle_run(group_lines_);
        if (!next_group()) {
          in_run_ = false;
          state_ = ends_early_ ? State::kEnded : State::kPastTable;
        }
        continue;
      }
      const std::size_t length =
          std::min(static_cast<std::size_t>(end - at), expected_length_ - at_);
      const std::size_t same = same_bytes(at, expected_ + at_, length);
      at += same;
      at_ += same;
      if (same < length) {
        leave_run();
      }
      continue;
    }
    // A line read apart, up to its line end.
    const auto* line_end =
        static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    const char* const stop = line_end != nullptr ? line_end : end;
    const std::size_t length = static_cast<std::size_t>(stop - at);
    const std::size_t kept = std::min(length, kLongestCheckedLine - line_length_);
    std::copy_n(at, kept, line_ + line_length_);
    line_length_ += kept;
    line_too_long_ = line_too_long_ || kept < length;
    at = line_end != nullptr ? line_end + 1 : end;
    if (line_end != nullptr) {
      line_end_offset_ = fed_ + static_cast<std::uint64_t>(at - bytes);
      take_line(true);
    }
  }
  fed_ += static_cast<std::uint64_t>(at - bytes);
  return static_cast<std::size_t>(at - bytes);
}

const TableCheckResult& TableCheck::finish() {
  if (state_ != State::kEnded) {
    if (in_run_) {
      leave_run();
    }
    if (line_length_ > 0 || line_too_long_) {
      take_line(false);
    }
  }
  if (state_ == State::kCountLine) {
    stop_at(NotARow::kBadHeader);
  }
  if (result_.kind == CheckedKind::kNone && result_.not_a_row == NotARow::kNone) {
    result_.not_a_row = NotARow::kEmpty;
    result_.not_a_row_line = 1;
  }
  const bool stopped = result_.not_a_row != NotARow::kNone || result_.seed_needed;
  if (!stopped) {
    if (csv_ && !count_known_ && !part_ && !ends_early_) {
      result_.table_rolls =
          reached_roll_ > 0 ? rounded_roll_count(static_cast<std::int32_t>(reached_roll_)) : 0;
    }
    // An excerpt ends where it likes; a text, a CSV and a part hold all their rolls.
    const bool whole = result_.kind != CheckedKind::kRows || part_;
    const std::int64_t end =
        part_ || ends_early_ || count_known_ ? table_end_ : result_.table_rolls;
    if (whole && reached_roll_ < end) {
      result_.cut_short = true;
      if (!event_seen_) {
        event_seen_ = true;
        result_.rolls_matching_before = result_.rolls_checked;
      }
    }
  }
  result_.last_roll = reached_roll_ - 1;
  if (!event_seen_) {
    result_.rolls_matching_before = result_.rolls_checked;
  }
  result_.matches = !stopped && !result_.differs && result_.faults == 0 && !result_.cut_short &&
                    result_.rolls_checked > 0;
  state_ = State::kEnded;
  return result_;
}

void TableCheck::take_line(bool has_line_end) {
  ++lines_read_apart_;
  std::size_t length = line_length_;
  const bool too_long = line_too_long_;
  line_length_ = 0;
  line_too_long_ = false;
  const bool crlf = length > 0 && line_[length - 1] == '\r';
  if (crlf) {
    --length;
  }
  if (!has_line_end && length > 0) {
    result_.layout.no_last_line_end = true;
  }
  if (has_control(line_, length)) {
    stop_at(NotARow::kNotText);
  } else if (too_long) {
    stop_at(NotARow::kTooLong);
  } else if (without_trailing_blanks(line_, length) == 0) {
    result_.layout.blank_lines = result_.layout.blank_lines || has_line_end || length > 0;
    if (crlf && !csv_) {
      result_.layout.crlf = true;
    }
  } else {
    switch (state_) {
      case State::kFirstLine:
        take_first_line(line_, length, has_line_end, crlf);
        break;
      case State::kCountLine:
        if (crlf) {
          result_.layout.crlf = true;
        }
        take_count_line(line_, length);
        break;
      case State::kRows:
      case State::kPastTable:
        if (csv_) {
          take_csv_line(line_, length, has_line_end, crlf);
        } else {
          take_row(line_, length, has_line_end, crlf);
        }
        break;
      case State::kEnded:
        break;
    }
  }
  if (has_line_end) {
    ++lines_done_;
  }
  // Back to comparing bytes, from the table's next line.
  if (state_ == State::kRows && expecting_) {
    at_ = line_start_;
    in_run_ = true;
  }
}

void TableCheck::take_first_line(const char* text, std::size_t length, bool has_line_end,
                                 bool crlf) {
  const char* header = text;
  std::size_t header_length = without_trailing_blanks(text, length);
  if (take_prefix(header, header_length, kSeedPrompt)) {
    result_.layout.dialogue = true;
    take_prefix(header, header_length, kCountPrompt);
  }
  std::int64_t seed = 0;
  if (take_prefix(header, header_length, kSeedLine)) {
    if (!read_whole_number(header, header_length, seed) || seed > 0xffffffffLL) {
      stop_at(NotARow::kBadHeader);
      return;
    }
    result_.kind = CheckedKind::kText;
    result_.seed_known = true;
    result_.seed = static_cast<std::uint32_t>(seed);
    if (options_.seed_given && options_.seed != result_.seed) {
      result_.other_seed_given = true;
      result_.seed_given = options_.seed;
    }
    result_.layout.crlf = crlf;
    lay_crlf_ = crlf;
    state_ = State::kCountLine;
    return;
  }
  if (result_.layout.dialogue) {
    stop_at(NotARow::kBadHeader);
    return;
  }
  const bool csv_first_line = is_text(text, length, kCsvFirstLine);
  const ReadCsvLine csv_line = read_csv_line(text, length);
  const ReadRow row = read_row(text, length);
  if (!csv_first_line && !csv_line.whole && !row.whole &&
      !(row.prefix && row.label_read && !has_line_end)) {
    stop_at(row.label_read ? NotARow::kNotPairs : NotARow::kNoLabel);
    return;
  }
  csv_ = csv_first_line || csv_line.whole;
  result_.kind = csv_ ? CheckedKind::kCsv : CheckedKind::kRows;
  if (!options_.seed_given) {
    need_seed();
    return;
  }
  result_.seed_known = true;
  result_.seed = options_.seed;
  count_known_ = options_.roll_count > 0;
  end_at(count_known_ ? rounded_roll_count(options_.roll_count) : kLargestRollCount);
  result_.table_rolls = count_known_ ? rounded_roll_count(options_.roll_count) : 0;
  state_ = State::kRows;
  if (csv_) {
    // The CSV is the table's from its first roll.
    lay_crlf_ = crlf;
    expect_from(0);
    if (csv_first_line) {
      if (!crlf) {
        result_.layout.lf = true;
      }
      return;
    }
    take_csv_line(text, length, has_line_end, crlf);
  } else {
    take_row(text, length, has_line_end, crlf);
  }
}

void TableCheck::take_count_line(const char* text, std::size_t length) {
  std::size_t count_length = without_trailing_blanks(text, length);
  std::int64_t count = 0;
  if (!take_prefix(text, count_length, kCountLine) ||
      !read_whole_number(text, count_length, count) || count <= 0 || count > kLargestRollCount) {
    stop_at(NotARow::kBadHeader);
    return;
  }
  if (count % kPairsPerRow != 0) {
    note_fault(CheckFault::kCountNotMultipleOfTen, -1, count);
  }
  count_known_ = true;
  result_.table_rolls = rounded_roll_count(static_cast<std::int32_t>(count));
  result_.rows_offset = line_end_offset_;
  end_at(result_.table_rolls);
  state_ = State::kRows;
  expect_from(0);
}

void TableCheck::end_at(std::int64_t table_end) {
  table_end_ = table_end;
  if (options_.end_roll > 0) {
    const std::int64_t row_end =
        (options_.end_roll + kPairsPerRow - 1) / kPairsPerRow * kPairsPerRow;
    table_end_ = std::min(table_end, csv_ ? options_.end_roll : row_end);
  }
  ends_early_ = table_end_ < table_end;
}

void TableCheck::take_row(const char* text, std::size_t length, bool has_line_end, bool crlf) {
  const ReadRow row = read_row(text, length);
  if (row.whole || (row.prefix && row.label_read && !has_line_end)) {
    if (crlf) {
      result_.layout.crlf = true;
    }
    const bool blanks_removed = row.whole && row.trailing_blanks < 2;
    if (blanks_removed) {
      result_.layout.blanks_removed = true;
    }
    place_row(row.label, row.pairs, row.pairs_read, row.whole);
    if (row.whole) {
      take_layout(crlf, blanks_removed);
    }
    return;
  }
  if (result_.kind == CheckedKind::kText &&
      is_text(text, without_trailing_blanks(text, length), kClosingLine)) {
    result_.layout.dialogue = true;
    if (crlf) {
      result_.layout.crlf = true;
    }
    state_ = State::kPastTable;
    in_run_ = false;
    return;
  }
  stop_at(row.label_read ? NotARow::kNotPairs : NotARow::kNoLabel);
}

void TableCheck::take_csv_line(const char* text, std::size_t length, bool has_line_end, bool crlf) {
  const ReadCsvLine line = read_csv_line(text, length);
  if (!has_line_end && (line.prefix && (!line.whole || line.pair.sum == 1))) {
    // The file ends inside the line: the roll is not there.
    return;
  }
  if (!line.whole) {
    stop_at(NotARow::kNotCsv);
    return;
  }
  if (!crlf && has_line_end) {
    result_.layout.lf = true;
  }
  place_row(line.index, &line.pair, 1, true);
  take_layout(has_line_end ? crlf : lay_crlf_, false);
}

void TableCheck::place_row(std::int64_t roll, const CheckPair* pairs, int count, bool whole) {
  const std::int64_t step = csv_ ? 1 : kPairsPerRow;
  if (!csv_ && roll % kPairsPerRow != 0) {
    note_fault(CheckFault::kLabelNotRowStart, roll, 0);
    previous_roll_ = roll;
    return;
  }
  if (!expecting_) {
    // An excerpt's first row: its label says where it starts.
    result_.first_roll = roll;
    reached_roll_ = roll;
    if (roll >= table_end_) {
      note_fault(CheckFault::kPastEnd, roll, table_end_);
      previous_roll_ = roll;
      return;
    }
    expect_from(roll);
  }
  const std::int64_t expected =
      state_ == State::kRows ? group_roll_ + current_line_ * step : table_end_;
  if (roll == expected && state_ == State::kRows) {
    compare_rolls(pairs, count, whole);
  } else if (roll >= table_end_) {
    // In a part, a row past its end is one of the next part's, and the rows before it are missing.
    note_fault(ends_early_ ? CheckFault::kMissing : CheckFault::kPastEnd, roll,
               ends_early_ ? expected : table_end_);
  } else if (roll > expected) {
    note_fault(CheckFault::kMissing, roll, expected);
    expect_from(roll);
    compare_rolls(pairs, count, whole);
  } else {
    note_fault(roll == previous_roll_ ? CheckFault::kDoubled : CheckFault::kOutOfOrder, roll,
               previous_roll_);
  }
  previous_roll_ = roll;
}

void TableCheck::compare_rolls(const CheckPair* pairs, int count, bool whole) {
  const std::int64_t first_roll =
      group_roll_ + std::int64_t{current_line_} * (csv_ ? 1 : kPairsPerRow);
  for (int i = 0; i < count; ++i) {
    const CheckPair file = pairs[i];
    const CheckPair table = table_pair(first_roll + i);
    if (file.first == table.first && file.second == table.second &&
        (!csv_ || file.sum == file.first + file.second)) {
      continue;
    }
    ++result_.rolls_differing;
    if (!result_.differs) {
      result_.differs = true;
      result_.difference_roll = first_roll + i;
      result_.difference_line = lines_done_ + 1;
      result_.file_pair = file;
      result_.table_pair = table;
      if (!csv_) {
        result_.file_pair.sum = 0;
        result_.table_pair.sum = 0;
      }
      if (!event_seen_) {
        event_seen_ = true;
        result_.rolls_matching_before = result_.rolls_checked + i;
      }
    }
  }
  result_.rolls_checked += count;
  reached_roll_ = first_roll + count;
  if (!whole) {
    return;
  }
  // On to the table's next line.
  const auto* line_end = static_cast<const char*>(
      std::memchr(expected_ + line_start_, '\n', expected_length_ - line_start_));
  line_start_ = static_cast<std::size_t>(line_end + 1 - expected_);
  ++current_line_;
  if (current_line_ == group_lines_ && !next_group()) {
    state_ = ends_early_ ? State::kEnded : State::kPastTable;
    in_run_ = false;
  }
}

void TableCheck::note_fault(CheckFault fault, std::int64_t roll, std::int64_t other) {
  ++result_.faults;
  if (result_.fault == CheckFault::kNone) {
    result_.fault = fault;
    result_.fault_line = lines_done_ + 1;
    result_.fault_roll = roll;
    result_.fault_other = other;
  }
  if (!event_seen_) {
    event_seen_ = true;
    result_.rolls_matching_before = result_.rolls_checked;
  }
}

void TableCheck::stop_at(NotARow reason) {
  result_.not_a_row = reason;
  result_.not_a_row_line = lines_done_ + 1;
  if (!event_seen_) {
    event_seen_ = true;
    result_.rolls_matching_before = result_.rolls_checked;
  }
  state_ = State::kEnded;
  in_run_ = false;
}

void TableCheck::need_seed() {
  result_.seed_needed = true;
  state_ = State::kEnded;
  in_run_ = false;
}

void TableCheck::take_layout(bool crlf, bool blanks_removed) {
  if (crlf == lay_crlf_ && (csv_ || blanks_removed == lay_blanks_removed_)) {
    return;
  }
  lay_crlf_ = crlf;
  lay_blanks_removed_ = !csv_ && blanks_removed;
  if (state_ == State::kRows && expecting_) {
    lay_out(current_line_);
  }
}

void TableCheck::expect_from(std::int64_t roll) {
  const std::int64_t step = csv_ ? 1 : kPairsPerRow;
  const std::int64_t row_start = roll / kPairsPerRow * kPairsPerRow;
  if (expecting_ && roll >= group_roll_ && roll < group_roll_ + group_lines_ * step) {
    // Further on in the group made.
    const auto line = static_cast<int>((roll - group_roll_) / step);
    for (; current_line_ < line; ++current_line_) {
      const auto* line_end = static_cast<const char*>(
          std::memchr(expected_ + line_start_, '\n', expected_length_ - line_start_));
      line_start_ = static_cast<std::size_t>(line_end + 1 - expected_);
    }
    return;
  }
  if (expecting_ && row_start >= next_group_roll_ &&
      row_start - next_group_roll_ <= kLongestRollOn) {
    // Rolled on to the group that holds it.
    const std::int64_t groups = (row_start - next_group_roll_) / kRollsPerGroup;
    rolls_.skip(groups * kRollsPerGroup);
    next_group_roll_ += groups * kRollsPerGroup;
  } else {
    // The table's rolls from there on, whatever the table's count: the check ends them.
    rolls_ = RollStream(result_.seed, kLargestRollCount, row_start, kLargestRollCount);
    next_group_roll_ = row_start;
  }
  expecting_ = true;
  next_group();
  if (roll > group_roll_) {
    lay_out(static_cast<int>((roll - group_roll_) / step));
  }
}

bool TableCheck::next_group() {
  if (next_group_roll_ >= table_end_) {
    return false;
  }
  group_roll_ = next_group_roll_;
  const auto rows = static_cast<int>(std::min<std::int64_t>(
      kRowsPerGroup, (table_end_ - group_roll_ + kPairsPerRow - 1) / kPairsPerRow));
  group_rolls_ = rolls_.next_run(rows * kPairsPerRow);
  if (csv_) {
    DecimalText index = csv_index_at(static_cast<std::int32_t>(group_roll_));
    made_length_ = write_csv_rows(made_.data(), group_rolls_.two_pairs, rows, index);
    group_lines_ = static_cast<int>(
        std::min<std::int64_t>(std::int64_t{rows} * kPairsPerRow, table_end_ - group_roll_));
  } else {
    RowLabel label = row_label_at(static_cast<std::int32_t>(group_roll_));
    made_length_ = write_rows(made_.data(), group_rolls_.two_pairs, rows, label);
    group_lines_ = rows;
  }
  next_group_roll_ = group_roll_ + std::int64_t{rows} * kPairsPerRow;
  lay_out(0);
  return true;
}

void TableCheck::lay_out(int first_line) {
  // The made lines from `first_line` up to the group's last.
  const char* const made_end = made_.data() + made_length_;
  const auto next_line = [made_end](const char* line) {
    return static_cast<const char*>(
               std::memchr(line, '\n', static_cast<std::size_t>(made_end - line))) +
           1;
  };
  const char* begin = made_.data();
  for (int line = 0; line < first_line; ++line) {
    begin = next_line(begin);
  }
  // A CSV part may end inside a row of ten: its group is made whole and laid out to the part's
  // end.
  const char* end = made_end;
  if (csv_ && group_lines_ < kRowsPerGroup * kPairsPerRow &&
      group_roll_ + group_lines_ < next_group_roll_) {
    end = begin;
    for (int line = first_line; line < group_lines_; ++line) {
      end = next_line(end);
    }
  }
  current_line_ = first_line;
  line_start_ = 0;
  at_ = 0;
  const bool as_made = csv_ ? lay_crlf_ : !lay_crlf_ && !lay_blanks_removed_;
  if (as_made) {
    expected_ = begin;
    expected_length_ = static_cast<std::size_t>(end - begin);
    return;
  }
  char* out = laid_out_.data();
  if (!csv_) {
    // Each row is copied whole with one copy of a fixed size, which is faster than finding its line
    // end; its length is its label's and the pairs', and the next copy overwrites what is past it.
    // The buffers have room for a copy past the last row: made_ is sized for the CSV's longer
    // groups.
    static_assert(kLaidOutSize >= kTextGroupReach + kRowsPerGroup + kLongestRow,
                  "a fixed-size copy past the last row fits");
    std::int64_t row_start = group_roll_ + std::int64_t{first_line} * kPairsPerRow;
    std::int64_t wider_from = 10000;
    std::size_t label_length = kShortestRowLabel;
    while (wider_from <= row_start) {
      wider_from *= 10;
      ++label_length;
    }
    const std::size_t tail = lay_blanks_removed_ ? 2 : 0;
    for (; begin < end; row_start += kPairsPerRow) {
      if (row_start == wider_from) {
        wider_from *= 10;
        ++label_length;
      }
      const std::size_t length = label_length + kPairsPerRow * kPairLength + 1;
      std::copy_n(begin, kLongestRow, out);
      out += length - 1 - tail;
      if (lay_crlf_) {
        *out++ = '\r';
      }
      *out++ = '\n';
      begin += length;
    }
    expected_ = laid_out_.data();
    expected_length_ = static_cast<std::size_t>(out - laid_out_.data());
    return;
  }
  // CSV lines with LF alone: as made, each ends with CR LF.
  while (begin < end) {
    const auto* line_end =
        static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
    out = std::copy_n(begin, static_cast<std::size_t>(line_end - begin) - 1, out);
    *out++ = '\n';
    begin = line_end + 1;
  }
  expected_ = laid_out_.data();
  expected_length_ = static_cast<std::size_t>(out - laid_out_.data());
}

void TableCheck::settle_run(int line) {
  const std::int64_t lines = line - current_line_;
  if (lines <= 0) {
    return;
  }
  const std::int64_t step = csv_ ? 1 : kPairsPerRow;
  lines_done_ += lines;
  result_.rolls_checked += lines * step;
  reached_roll_ = group_roll_ + line * step;
  previous_roll_ = reached_roll_ - step;
  current_line_ = line;
}

void TableCheck::leave_run() {
  in_run_ = false;
  // The start of the line the run stopped in, and the lines before it.
  std::size_t start = at_;
  while (start > line_start_ && expected_[start - 1] != '\n') {
    --start;
  }
  const auto lines = std::count(expected_ + line_start_, expected_ + start, '\n');
  settle_run(current_line_ + static_cast<int>(lines));
  line_start_ = start;
  line_length_ = at_ - start;
  std::copy_n(expected_ + start, line_length_, line_);
}

CheckPair TableCheck::table_pair(std::int64_t roll) const {
  const int pair = group_rolls_.pair(static_cast<int>(roll - group_roll_));
  const int first = pair / 6 + 1;
  const int second = pair % 6 + 1;
  return {first, second, first + second};
}

std::uint64_t text_row_offset(std::uint64_t rows_offset, std::int32_t row_start, bool crlf,
                              bool blanks_removed) {
  const auto rows = static_cast<std::uint64_t>(row_start / kPairsPerRow);
  std::uint64_t offset = rows_offset + roll_rows_size(0, row_start);
  if (crlf) {
    offset += rows;
  }
  if (blanks_removed) {
    offset -= 2 * rows;
  }
  return offset;
}

}  // namespace dice

namespace dice {

void add_check_part(TableCheckResult& whole, const TableCheckResult& part) {
  if (whole.kind == CheckedKind::kNone && whole.not_a_row == NotARow::kNone && !whole.seed_needed) {
    whole = part;
    return;
  }
  if (whole.not_a_row != NotARow::kNone || whole.seed_needed) {
    return;
  }
  if (whole.cut_short) {
    // A part before this one ended before its rows did: the rows from there are missing, before
    // this part's first row (on the line a whole table would have it on). Its end is this part's,
    // below.
    if (whole.fault == CheckFault::kNone) {
      whole.fault = CheckFault::kMissing;
      whole.fault_line =
          part.kind == CheckedKind::kCsv ? 2 + part.first_roll : 3 + part.first_roll / kPairsPerRow;
      whole.fault_roll = part.first_roll;
      whole.fault_other = whole.last_roll + 1;
    }
    ++whole.faults;
  }
  const bool event_before = whole.differs || whole.fault != CheckFault::kNone;
  if (!event_before) {
    whole.rolls_matching_before = whole.rolls_checked + part.rolls_matching_before;
  }
  whole.rolls_checked += part.rolls_checked;
  whole.rolls_differing += part.rolls_differing;
  whole.faults += part.faults;
  if (!whole.differs && part.differs) {
    whole.differs = true;
    whole.difference_roll = part.difference_roll;
    whole.difference_line = part.difference_line;
    whole.file_pair = part.file_pair;
    whole.table_pair = part.table_pair;
  }
  if (whole.fault == CheckFault::kNone && part.fault != CheckFault::kNone) {
    whole.fault = part.fault;
    whole.fault_line = part.fault_line;
    whole.fault_roll = part.fault_roll;
    whole.fault_other = part.fault_other;
  }
  whole.not_a_row = part.not_a_row;
  whole.not_a_row_line = part.not_a_row_line;
  whole.seed_needed = part.seed_needed;
  whole.cut_short = part.cut_short;
  whole.last_roll = part.last_roll;
  CheckLayout& layout = whole.layout;
  layout.crlf = layout.crlf || part.layout.crlf;
  layout.lf = layout.lf || part.layout.lf;
  layout.blanks_removed = layout.blanks_removed || part.layout.blanks_removed;
  layout.dialogue = layout.dialogue || part.layout.dialogue;
  layout.blank_lines = layout.blank_lines || part.layout.blank_lines;
  layout.no_last_line_end = part.layout.no_last_line_end;
  whole.matches = whole.matches && part.matches;
}

}  // namespace dice
