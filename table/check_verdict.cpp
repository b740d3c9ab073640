/*
 * Turns the fields of a finished TableCheckResult into a short paragraph of English; it reads no
 * file and rolls no dice. check_verdict() compares the line numbers of what was found to choose
 * the leading sentence, then adds what else applies, such as a tally, where the file ends or how
 * its layout departs. The helpers above it return sentences or fragments and share no state,
 * taking what they need from the result. layout_sentence() brings its own leading space and may
 * return nothing, while the space before the other sentences is added where they are joined.
 */
#include "table/check_verdict.h"

#include <cstddef>
#include <vector>

namespace dice {
namespace {

// Used for roll numbers, line numbers and counts. Seeds and dice go through std::to_string
// instead, so a seed reads 12345 and not 12,345.
std::string number(std::int64_t value) {
  return with_thousands(value);
}

std::string pair_text(const CheckPair& pair) {
  return std::to_string(pair.first) + "-" + std::to_string(pair.second);
}

// "roll 7" or "rolls 7 to 9", for the rolls from `first` up to, not including, `end`.
std::string rolls_text(std::int64_t first, std::int64_t end) {
  // The range must not be empty: first and end both 7 would read "rolls 7 to 6". matched_clause()
  // turns away a count of zero before it calls this.
  return end - first == 1 ? "roll " + number(first)
                          : "rolls " + number(first) + " to " + number(end - 1);
}

// What a line of the table is called: a row, or in a CSV a line.
std::string row_word(const TableCheckResult& result) {
  return result.kind == CheckedKind::kCsv ? "line" : "row";
}

std::string not_a_row_reason(NotARow reason) {
  switch (reason) {
    case NotARow::kEmpty:
      return "the file is empty";
    case NotARow::kNotText:
      return "it holds bytes that are not text";
    case NotARow::kTooLong:
      return "it is longer than any row";
    case NotARow::kNoLabel:
      return "it does not start with a row's label, such as \"   0:\"";
    case NotARow::kNotPairs:
      return "after its label, it does not hold ten pairs of dice, such as \"2-6\"";
    case NotARow::kBadHeader:
      return "it is not a line of the header, \"RNG Seed = \" or \"Number of rolls = \" and a "
             "number";
    case NotARow::kNotCsv:
      return "it is not the CSV line of a roll, such as \"0,2,6,8\"";
    // Not a reason, so it has no words. The switch has no default label, which lets a compiler
    // that checks enum switches point here when a reason is added.
    case NotARow::kNone:
      break;
  }
  return "";
}

std::string difference_sentence(const TableCheckResult& result) {
  const CheckPair& file = result.file_pair;
  const CheckPair& table = result.table_pair;
  std::string text =
      "Roll " + number(result.difference_roll) + " differs: the file has " + pair_text(file);
  // In a CSV the sum is a column of its own, so the dice may agree while the sum does not. For a
  // file line with 2, 6 and 9 both pairs read "2-6", and only the sums, 9 against 8, show the
  // difference.
  if (result.kind == CheckedKind::kCsv && file.sum != file.first + file.second) {
    text += " with the sum " + std::to_string(file.sum) + " where seed " +
            std::to_string(result.seed) + " gives " + pair_text(table) + ", whose sum is " +
            std::to_string(table.sum) + ".";
  } else {
    text += " where seed " + std::to_string(result.seed) + " gives " + pair_text(table) + ".";
  }
  return text;
}

// fault_other changes its meaning with the fault: the roll that was due for kMissing, the roll
// before for kOutOfOrder, the table's number of rolls for kPastEnd, and the count that the file
// gives for kCountNotMultipleOfTen.
std::string fault_sentence(const TableCheckResult& result) {
  const std::string line = "Line " + number(result.fault_line);
  const std::string row = row_word(result);
  const std::string of_roll = "the " + row + " of roll " + number(result.fault_roll);
  switch (result.fault) {
    case CheckFault::kMissing: {
      // The gap runs from the roll that was due up to, not including, the one found: due 20 and
      // found 23 gives "rolls 20 to 22 are missing", due 20 and found 21 gives "roll 20 is
      // missing".
      const std::string missing = rolls_text(result.fault_other, result.fault_roll);
      return line + " holds " + of_roll + ", where that of roll " + number(result.fault_other) +
             " comes next: " + missing +
             (result.fault_roll - result.fault_other == 1 ? " is" : " are") + " missing.";
    }
    case CheckFault::kDoubled:
      return line + " holds " + of_roll + " a second time.";
    // A negative fault_other means that there is no earlier roll to name, so the sentence ends
    // without one.
    case CheckFault::kOutOfOrder:
      return result.fault_other < 0
                 ? line + " holds " + of_roll + " out of order."
                 : line + " holds " + of_roll + " out of order, after that of roll " +
                       number(result.fault_other) + ".";
    case CheckFault::kPastEnd:
      return line + " holds " + of_roll + ", past the table's end: the table has " +
             number(result.fault_other) + " rolls.";
    case CheckFault::kCountNotMultipleOfTen:
      return line + " gives the count " + number(result.fault_other) +
             ", which is not a multiple of ten: the program's header gives the count rounded up, " +
             number(result.table_rolls) + ".";
    // Here fault_roll is the label as the file has it, so the sentence does not call it the row of
    // a roll.
    case CheckFault::kLabelNotRowStart:
      return line + " is labelled " + number(result.fault_roll) +
             ", which is not a multiple of ten, as every row's label is.";
    case CheckFault::kNone:
      break;
  }
  return "";
}

// The rolls that matched before the first difference: "rolls 0 to 4,212 match", and " before
// it" where `before_it`.
std::string matched_clause(const TableCheckResult& result, bool before_it) {
  // A count, not a roll number: with first_roll 100 and 5 matched, the text is "rolls 100 to 104
  // match".
  const std::int64_t matched = result.rolls_matching_before;
  const std::string tail = before_it ? " before it" : "";
  if (matched == 0) {
    return "no roll matches" + tail;
  }
  return rolls_text(result.first_roll, result.first_roll + matched) +
         (matched == 1 ? " matches" : " match") + tail;
}

std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  }
  return text;
}

// How many rolls differ, and those that matched before the first difference or fault.
std::string tally(const TableCheckResult& result, bool before_it) {
  // With nothing differing, the matched clause is a sentence by itself and needs its capital.
  // Otherwise it follows a semicolon, as in "2 of 10 rolls differ; rolls 0 to 3 match."
  if (result.rolls_differing == 0) {
    return capitalised(matched_clause(result, before_it)) + ".";
  }
  return number(result.rolls_differing) + " of " + number(result.rolls_checked) +
         (result.rolls_checked == 1 ? " roll" : " rolls") +
         (result.rolls_differing == 1 ? " differs; " : " differ; ") +
         matched_clause(result, before_it) + ".";
}

std::string layout_sentence(const CheckLayout& layout) {
  std::vector<std::string> items;
  if (layout.crlf) {
    items.emplace_back("its lines end with CR LF");
  }
  if (layout.lf) {
    items.emplace_back("its lines end with LF alone, not CR LF");
  }
  if (layout.blanks_removed) {
    items.emplace_back("the blanks at the ends of its rows are removed");
  }
  if (layout.dialogue) {
    items.emplace_back("it holds the dialogue's prompts and closing line");
  }
  if (layout.blank_lines) {
    items.emplace_back("it has blank lines");
  }
  if (layout.no_last_line_end) {
    items.emplace_back("its last line has no line end");
  }
  if (items.empty()) {
    return "";
  }
  std::string text = " Its layout is not the program's, which changes no roll: ";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      // The last item is joined by "and", those between by commas: "a and b", or "a, b and c".
      text += i + 1 == items.size() ? " and " : ", ";
    }
    text += items[i];
  }
  return text + ".";
}

std::string end_sentence(const TableCheckResult& result, bool alone) {
  // A last roll below the first one means that the file holds no roll, so there is none to name as
  // the last.
  if (result.last_roll < result.first_roll) {
    const std::string start = result.kind == CheckedKind::kText
                                  ? "The file ends after its header"
                                  : "The file ends before its first roll";
    return start + ": the table has " + number(result.table_rolls) + " rolls.";
  }
  // With `alone` no other finding comes before this sentence, so it must itself say that the rolls
  // match.
  return "The file ends after roll " + number(result.last_roll) +
         (alone ? ": every roll up to there matches; the table has " : "; the table has ") +
         number(result.table_rolls) + ".";
}

}  // namespace

std::string with_thousands(std::int64_t value) {
  const bool negative = value < 0;
  // Negated as unsigned, because the smallest std::int64_t has no positive counterpart and
  // negating it as signed would overflow; this way it gives 9223372036854775808.
  auto magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits;
  int in_group = 0;
  // The body runs at least once, so that 0 gives "0" and not an empty text.
  do {
    // The comma waits until a further digit is known to follow: 100 stays "100", while 1234 puts
    // in 4, 3 and 2, then the comma, then 1.
    if (in_group == 3) {
      digits.insert(digits.begin(), ',');
      in_group = 0;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
    ++in_group;
  } while (magnitude != 0);
  return negative ? "-" + digits : digits;
}

std::string check_verdict(const TableCheckResult& result) {
  // Must come first: without a seed there is no table to compare with, so no later sentence would
  // apply.
  if (result.seed_needed) {
    return "The file has no header: give the seed of its table to check it.";
  }
  std::string text;
  const bool differs = result.differs;
  const bool fault = result.fault != CheckFault::kNone;
  const bool not_a_row = result.not_a_row != NotARow::kNone;
  // The first of them in the file.
  const std::int64_t never = INT64_MAX;
  // A finding that is absent gets the largest line number, so it never comes before one that is
  // present.
  const std::int64_t difference_line = differs ? result.difference_line : never;
  const std::int64_t fault_line = fault ? result.fault_line : never;
  const std::int64_t not_a_row_line = not_a_row ? result.not_a_row_line : never;
  if (differs && difference_line <= fault_line && difference_line <= not_a_row_line) {
    text = difference_sentence(result) + " " + tally(result, false);
  } else if (fault && fault_line <= not_a_row_line) {
    text = fault_sentence(result) + " " + tally(result, true);
  } else if (not_a_row) {
    text = "Line " + number(result.not_a_row_line) +
           " is not a row of a table: " + not_a_row_reason(result.not_a_row) + ".";
    // Where no roll was checked, as in an empty file, a tally would only say that no roll matches.
    if (result.rolls_checked > 0) {
      text += " " + tally(result, true);
    }
  } else if (result.cut_short) {
    return end_sentence(result, true) + layout_sentence(result.layout);
  } else if (result.kind == CheckedKind::kText) {
    text = "This is the table of seed " + std::to_string(result.seed) + " and " +
           number(result.table_rolls) + " rolls: every roll matches.";
  } else if (result.kind == CheckedKind::kCsv) {
    text = "This is the CSV of the table of seed " + std::to_string(result.seed) + " and " +
           number(result.table_rolls) + " rolls: every roll matches.";
  } else {
    // last_roll is included in the range while rolls_text() leaves its end out, hence the 1 added:
    // 20 and 29 give "rolls 20 to 29".
    text = "These are " + rolls_text(result.first_roll, result.last_roll + 1) +
           " of the table of seed " + std::to_string(result.seed) + ": every roll matches.";
  }
  // Reached with cut_short only after a difference, a fault or a line that is no row, so `alone`
  // is false and the sentence makes no claim that every roll matches.
  if (result.cut_short) {
    text += " " + end_sentence(result, false);
  }
  if (result.other_seed_given) {
    text += " The header names seed " + std::to_string(result.seed) + ", not the seed given, " +
            std::to_string(result.seed_given) + ": the rolls are checked against seed " +
            std::to_string(result.seed) + ".";
  }
  if (result.kind != CheckedKind::kNone) {
    text += layout_sentence(result.layout);
  }
  return text;
}

}  // namespace dice
