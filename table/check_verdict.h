// The verdict of a check of a table (table_check.h) in plain words, one sentence or a few, with
// numbers written as the page writes them ("100,010"): one wording wherever a check is shown.

#ifndef DICE_CHECK_VERDICT_H_
#define DICE_CHECK_VERDICT_H_

#include <cstdint>
#include <string>

#include "table/table_check.h"

namespace dice {

// `number` in decimal, its digits in groups of three from the right, parted by commas.
std::string with_thousands(std::int64_t number);

// What the check found, as it is said to whoever checks the table: first what matters most (the
// first difference, fault or line that is no row, whichever comes first in the file; else a file
// cut short; else that every roll matches), then how many rolls differ and match, then the
// layout where it is not the program's.
std::string check_verdict(const TableCheckResult& result);

}  // namespace dice

#endif  // DICE_CHECK_VERDICT_H_
