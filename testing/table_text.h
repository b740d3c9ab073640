// The table's text from its parts, for tests of the code that makes or uses it: what the program
// writes, without a stream in between.

#ifndef TESTING_TABLE_TEXT_H_
#define TESTING_TABLE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "table/roll_table.h"

// All the text that `parts` has left, taken a part at a time in buffers of `capacity` bytes.
std::string table_text(dice::RollTableParts& parts, std::size_t capacity = std::size_t{1} << 18);

// The whole table for `seed` and `roll_count` rolls.
std::string table_text(std::uint32_t seed, std::int32_t roll_count);

#endif  // TESTING_TABLE_TEXT_H_
