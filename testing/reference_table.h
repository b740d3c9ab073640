// An independent rendering of the roll table for tests: the standard library's std::mt19937 and
// printf-style formats, written the plain way, so that it shares no code with the program.

#ifndef TESTING_REFERENCE_TABLE_H_
#define TESTING_REFERENCE_TABLE_H_

#include <cstdint>
#include <string>

// The two header lines for `seed` and `rounded_count` rolls.
std::string reference_header(std::uint32_t seed, std::int32_t rounded_count);

// The header and all rows for `seed` and `rounded_count` (a multiple of ten) rolls.
std::string reference_table(std::uint32_t seed, std::int32_t rounded_count);

// The rows of a table for `seed` labelled from `first_row_start` up to, not including,
// `end_row_start`, with dice from the words after the first `words_before` of the sequence: the
// rows of the whole table from `first_row_start` on where `words_before` is the two words a roll
// of the rolls before them.
std::string reference_rows(std::uint32_t seed, std::int32_t first_row_start,
                           std::int32_t end_row_start, unsigned long long words_before = 0);

#endif  // TESTING_REFERENCE_TABLE_H_
