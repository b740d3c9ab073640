// An independent rendering of the roll table for tests: the standard library's std::mt19937 and
// printf-style formats, written the plain way, so that it shares no code with the program.

#ifndef TESTING_REFERENCE_TABLE_H_
#define TESTING_REFERENCE_TABLE_H_

#include <cstdint>
#include <string>

// The header and all rows for `seed` and `rounded_count` (a multiple of ten) rolls.
std::string reference_table(std::uint32_t seed, std::int32_t rounded_count);

#endif  // TESTING_REFERENCE_TABLE_H_
