// How a roll's index is read, the one rule for every place that takes one from text: the page's
// "Go to roll" field and its address's `at`, and the Node package's `from` (docs/web-page.md says
// it for users). Blanks (the program's white space, number_reader.h) around it are allowed; then
// decimal digits, either alone ("2000000000", "007") or in groups of three after a first group of
// one to three, separated by commas ("2,000,000,000") or by single spaces ("2 000 000 000"), one
// kind in a number. Nothing else: no sign (an index counts from 0 and has no sign to give), no
// decimal point, nothing before or after. Unlike a seed or a count, which wrap modulo 2^32 and stop
// at a letter, a roll half read would be another roll than the one asked for. Any number of digits
// reads exactly; whether the roll is in a table is its reader's to say.

#ifndef DICE_ROLL_INDEX_H_
#define DICE_ROLL_INDEX_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace dice {

// Why a text names no roll.
enum class RollIndexFault {
  kNone,       // it names one
  kEmpty,      // nothing but blanks
  kSign,       // a "+" or a "-" before it
  kGroups,     // digits, commas and spaces, but not in groups of three with one kind between
  kNotDigits,  // anything else
};

struct RollIndex {
  RollIndexFault fault = RollIndexFault::kEmpty;
  // The roll's digits, without separators or leading zeros ("0" for roll 0); empty where none.
  std::string digits;
  // The roll, exactly up to 2^64 - 1 and that for any larger one (past every table); 0 where none.
  std::uint64_t roll = 0;
};

// The roll that `text` names, or why it names none.
RollIndex read_roll_index(std::string_view text);

}  // namespace dice

#endif  // DICE_ROLL_INDEX_H_
