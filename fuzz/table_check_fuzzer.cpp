// Fuzz target: the check of a table (table/table_check.h) on any bytes, fed in chunks of any size.
// It checks that the result and the verdict do not depend on the chunks, that the counts agree
// with each other, that the verdict is valid UTF-8 text, and that a source which is exactly the
// program's table (its text, the CSV or rows alone, made here by the table code) matches.
//
// Input layout: the first kOptionBytes bytes pick the check's options and the chunk sizes, the rest
// is the source.
//   byte 0: bit 0 a seed is given; bit 1 a roll count is given; bit 2 the check is of a part, from
//           a start roll, of the kind in bits 3-4 (text, CSV or rows); bits 5-6 the source: the
//           bytes that follow (0), or the program's table made here, as text (1), CSV (2) or rows
//           alone from the start roll (3), the bytes that follow being ignored;
//   bytes 1-4: the seed; byte 5: the roll count (byte * 7 + 1); byte 6: the start roll's row;
//   bytes 7-9: three chunk sizes fed in turn (byte + 1, or 4096 for 255);
//   byte 10: the layout of a table made here: bit 0 CR LF (for the CSV: LF alone), bit 1 trailing
//            blanks removed, bit 2 the dialogue's lines around the text, bit 3 no last line end.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "table/check_verdict.h"
#include "table/csv_rows.h"
#include "table/roll_table.h"
#include "table/table_check.h"

namespace {

constexpr std::size_t kOptionBytes = 11;

// The result being checked, printed with a check that fails.
std::string failure_context;

void check(bool ok, const char* what) {
  if (!ok) {
    (void)std::fprintf(stderr, "check failed: %s\n%s", what, failure_context.c_str());
    std::abort();
  }
}

// Every field of a result, so that two results are compared whole.
std::string summary(const dice::TableCheckResult& r) {
  std::string s;
  dice::visit_fields(r, [&s](const auto& field) {
    using Field = std::decay_t<decltype(field)>;
    if constexpr (std::is_enum_v<Field>) {
      s += std::to_string(static_cast<std::underlying_type_t<Field>>(field));
    } else {
      s += std::to_string(field);
    }
    s += ' ';
  });
  return s;
}

struct Checked {
  dice::TableCheckResult result;
  std::string verdict;
  std::size_t taken = 0;  // the bytes the check took
};

// Checks `source` fed in chunks of `chunks` in turn (none: all at once), as a reader would feed
// it: until the check takes fewer bytes than it is given.
Checked run_check(const std::string& source, const dice::CheckOptions& options,
                  const std::vector<std::size_t>& chunks) {
  dice::TableCheck checker(options);
  Checked out;
  std::size_t turn = 0;
  while (out.taken < source.size()) {
    const std::size_t step = chunks.empty() ? source.size() : chunks[turn++ % chunks.size()];
    const std::size_t length = std::min(step, source.size() - out.taken);
    const std::size_t took = checker.feed(source.data() + out.taken, length);
    check(took <= length, "feed takes no more than it is given");
    out.taken += took;
    if (took < length) {
      check(checker.ended(), "a check that takes less than it is given has ended");
      break;
    }
  }
  out.result = checker.finish();
  out.verdict = dice::check_verdict(out.result);
  return out;
}

bool valid_utf8(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    std::size_t extra = 0;
    std::uint32_t point = 0;
    if (byte < 0x80) {
      ++at;
      continue;
    }
    if (byte >= 0xc2 && byte <= 0xdf) {
      extra = 1;
      point = byte & 0x1fu;
    } else if (byte >= 0xe0 && byte <= 0xef) {
      extra = 2;
      point = byte & 0x0fu;
    } else if (byte >= 0xf0 && byte <= 0xf4) {
      extra = 3;
      point = byte & 0x07u;
    } else {
      return false;
    }
    if (at + extra >= text.size()) {
      return false;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xc0u) != 0x80u) {
        return false;
      }
      point = (point << 6) | (next & 0x3fu);
    }
    const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (point < least[extra] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
      return false;
    }
    at += extra + 1;
  }
  return true;
}

// The counts and flags of a result agree with each other.
void check_consistent(const dice::TableCheckResult& r, const dice::CheckOptions& options) {
  using dice::CheckFault;
  using dice::NotARow;
  check(r.rolls_checked >= 0, "rolls checked >= 0");
  check(r.rolls_differing >= 0 && r.rolls_differing <= r.rolls_checked,
        "0 <= rolls differing <= rolls checked");
  check(r.rolls_matching_before >= 0 && r.rolls_matching_before <= r.rolls_checked,
        "0 <= rolls matching before <= rolls checked");
  check(r.rolls_matching_before + r.rolls_differing <= r.rolls_checked,
        "rolls matching before + rolls differing <= rolls checked");
  check(r.differs == (r.rolls_differing > 0), "differs exactly where some roll differs");
  check(r.faults >= 0 && (r.faults > 0) == (r.fault != CheckFault::kNone),
        "a fault is named exactly where faults are counted");
  if (r.differs) {
    check(r.difference_line >= 1, "the difference's line is counted from 1");
    check(r.difference_roll >= r.first_roll && r.difference_roll <= r.last_roll,
          "the difference's roll is among the rolls held");
    check(r.table_pair.first >= 1 && r.table_pair.first <= 6 && r.table_pair.second >= 1 &&
              r.table_pair.second <= 6,
          "the table's dice are 1 to 6");
    check(r.file_pair.first != r.table_pair.first || r.file_pair.second != r.table_pair.second ||
              (r.kind == dice::CheckedKind::kCsv && r.file_pair.sum != r.table_pair.sum),
          "the pair that differs differs");
  }
  if (r.fault != CheckFault::kNone) {
    check(r.fault_line >= 1, "the fault's line is counted from 1");
  }
  if (r.not_a_row != NotARow::kNone && r.not_a_row != NotARow::kEmpty) {
    check(r.not_a_row_line >= 1, "the line that is no row is counted from 1");
  }
  if (!r.seed_known) {
    check(r.rolls_checked == 0, "no roll is checked without a seed");
  }
  if (r.seed_needed) {
    check(!r.seed_known, "a seed is needed only where none is known");
  }
  if (options.seed_given && r.seed_known && !r.other_seed_given) {
    check(r.seed == options.seed || r.kind == dice::CheckedKind::kText,
          "the seed checked against is the one given");
  }
  if (r.other_seed_given) {
    check(options.seed_given && r.seed_given == options.seed && r.seed != options.seed,
          "another seed given is the one given, and not the header's");
  }
  if (r.last_roll >= r.first_roll) {
    check(r.rolls_checked <= r.last_roll - r.first_roll + 1,
          "no more rolls are checked than are held");
  } else {
    check(r.rolls_checked == 0, "no roll is checked where none is held");
  }
  if (r.table_rolls > 0 && r.last_roll >= r.first_roll && r.faults == 0) {
    check(r.last_roll < r.table_rolls, "without a fault, the rolls held are inside the table");
  }
  if (r.matches) {
    check(!r.differs && r.fault == CheckFault::kNone && r.not_a_row == NotARow::kNone &&
              !r.cut_short && !r.seed_needed && r.seed_known,
          "a match has no difference, fault, line that is no row or end cut short");
    check(r.rolls_checked > 0 && r.rolls_checked == r.last_roll - r.first_roll + 1,
          "a match checked every roll it holds");
    check(r.rolls_matching_before == r.rolls_checked, "a match's rolls all match");
  }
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

std::string with_lf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      out += text[i];
    }
  }
  return out;
}

std::string without_trailing_blanks(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end;
    std::string line = text.substr(at, end - at);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    if (end < text.size()) {
      out += '\n';
    }
    at = end + 1;
  }
  return out;
}

// The program's text of the table, made by the table code.
std::string text_table(dice::RollTableParts& parts) {
  std::vector<char> buffer(dice::kSmallestOutputBlock);
  std::string text;
  while (!parts.done()) {
    text.append(buffer.data(), parts.next_part(buffer.data(), buffer.size()));
  }
  return text;
}

std::string csv_table(std::uint32_t seed, std::int32_t roll_count) {
  dice::CsvTableParts parts(seed, roll_count);
  std::vector<char> buffer(dice::kSmallestCsvBlock);
  std::string text;
  while (!parts.done()) {
    text.append(buffer.data(), parts.next_part(buffer.data(), buffer.size()));
  }
  return text;
}

// A header "RNG Seed = S\nNumber of rolls = N\n" at the source's start, its numbers in plain
// decimal digits (S below 2^32, N from 1 to 9999999); false where there is none.
bool read_header(const std::string& source, std::uint32_t& seed, std::int32_t& count) {
  std::size_t at = 0;
  const auto read_number = [&source, &at](const char* lead, std::size_t most_digits,
                                          std::uint64_t& value) {
    const std::string expected = lead;
    if (source.compare(at, expected.size(), expected) != 0) {
      return false;
    }
    at += expected.size();
    const std::size_t first = at;
    value = 0;
    while (at < source.size() && at - first < most_digits && source[at] >= '0' &&
           source[at] <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(source[at] - '0');
      ++at;
    }
    if (at == first || at >= source.size() || source[at] != '\n') {
      return false;
    }
    ++at;
    return true;
  };
  std::uint64_t seed_value = 0;
  std::uint64_t count_value = 0;
  if (!read_number("RNG Seed = ", 10, seed_value) ||
      !read_number("Number of rolls = ", 7, count_value) || seed_value > 0xffffffffU ||
      count_value == 0) {
    return false;
  }
  seed = static_cast<std::uint32_t>(seed_value);
  count = static_cast<std::int32_t>(count_value);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kOptionBytes) {
    return -1;
  }
  const std::uint8_t flags = data[0];
  const std::uint32_t seed = std::uint32_t{data[1]} | std::uint32_t{data[2]} << 8 |
                             std::uint32_t{data[3]} << 16 | std::uint32_t{data[4]} << 24;
  const std::int32_t roll_count = std::int32_t{data[5]} * 7 + 1;
  const std::int32_t rounded = dice::rounded_roll_count(roll_count);
  const std::int64_t start_roll = (std::int64_t{data[6]} * 10) % rounded;
  std::vector<std::size_t> chunks;
  for (std::size_t i = 7; i < 10; ++i) {
    chunks.push_back(data[i] == 255 ? 4096 : std::size_t{data[i]} + 1);
  }
  const std::uint8_t layout = data[10];
  const int made = (flags >> 5) & 3;

  dice::CheckOptions options;
  options.seed_given = (flags & 1) != 0;
  options.seed = options.seed_given ? seed : 0;
  options.roll_count = (flags & 2) != 0 ? roll_count : 0;
  if ((flags & 4) != 0) {
    // A part: of a table whose seed and count are given, from the start roll's row.
    const dice::CheckedKind kinds[] = {dice::CheckedKind::kText, dice::CheckedKind::kCsv,
                                       dice::CheckedKind::kRows, dice::CheckedKind::kText};
    options.part_kind = kinds[(flags >> 3) & 3];
    options.seed_given = true;
    options.seed = seed;
    options.roll_count = roll_count;
    options.first_roll = start_roll;
  }

  std::string source;
  bool must_match = false;
  if (made == 0) {
    source.assign(reinterpret_cast<const char*>(data) + kOptionBytes, size - kOptionBytes);
  } else {
    // The program's table, whole, as the check is asked for it: a part's options are not used.
    options = dice::CheckOptions();
    options.seed_given = made != 1 || (flags & 1) != 0;
    options.seed = seed;
    if (made == 1) {
      dice::RollTableParts parts(seed, roll_count);
      source = text_table(parts);
    } else if (made == 2) {
      source = csv_table(seed, roll_count);
    } else {
      dice::RollTableParts parts(seed, roll_count, start_roll, rounded);
      source = text_table(parts);
    }
    if (made != 2) {
      if ((layout & 2) != 0) {
        source = without_trailing_blanks(source);
      }
      if (made == 1 && (layout & 4) != 0) {
        source = "Enter RNG Seed: Enter number of rolls: " + source + "Press return to exit\n";
      }
      if ((layout & 1) != 0) {
        source = with_crlf(source);
      }
    } else if ((layout & 1) != 0) {
      source = with_lf(source);
    }
    if ((layout & 8) != 0) {
      while (!source.empty() && (source.back() == '\n' || source.back() == '\r')) {
        source.pop_back();
      }
    }
    must_match = true;
  }

  // A source that is, byte for byte, the program's text for its header.
  std::uint32_t header_seed = 0;
  std::int32_t header_count = 0;
  if (!must_match && options.part_kind == dice::CheckedKind::kNone &&
      read_header(source, header_seed, header_count) && header_count <= 2000) {
    // Made before the checks: the table and the check share the generator.
    dice::RollTableParts parts(header_seed, header_count);
    must_match = text_table(parts) == source;
  }

  const Checked whole = run_check(source, options, {});
  const Checked chunked = run_check(source, options, chunks);
  const std::string whole_summary = summary(whole.result);
  failure_context = "result: " + whole_summary + "\nverdict: " + whole.verdict + "\n";
  if (whole_summary != summary(chunked.result) || whole.verdict != chunked.verdict ||
      whole.taken != chunked.taken) {
    (void)std::fprintf(stderr, "whole:   %s (%zu taken)\n  %s\nchunked: %s (%zu taken)\n  %s\n",
                       whole_summary.c_str(), whole.taken, whole.verdict.c_str(),
                       summary(chunked.result).c_str(), chunked.taken, chunked.verdict.c_str());
    check(false, "the result is the same whatever the chunks");
  }
  check(whole.result.matches || !must_match, "the program's own table matches");
  check(!whole.verdict.empty(), "the verdict is not empty");
  check(valid_utf8(whole.verdict), "the verdict is valid UTF-8");
  check_consistent(whole.result, options);
  return 0;
}
