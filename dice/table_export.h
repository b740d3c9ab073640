// The roll table through a few plain C functions, for a program in another language that loads
// dice as a library (the Node package loads them from dice_table.wasm, built for WebAssembly). The
// seed and the number of rolls are text, read by the rule the program reads its arguments by, and
// the table comes a part at a time into one buffer, so that any count takes the same memory. One
// table at a time: opening another ends the one before.

#ifndef DICE_TABLE_EXPORT_H_
#define DICE_TABLE_EXPORT_H_

#include <cstddef>
#include <cstdint>

extern "C" {

// The buffer that both directions share, and its size (kOutputBlockSize): the caller writes the
// seed's and the count's text into it before dice_table_open(), and each dice_table_pull() fills
// it with the next part of the table.
char* dice_table_buffer();
std::size_t dice_table_buffer_size();

// Opens the table whose seed is read from the `seed_length` bytes at the start of the buffer, and
// whose number of rolls from the `count_length` bytes after them, as the program reads its two
// arguments (number_reader.h: no digits count as 0). Returns the table's size in bytes: 0 where
// the number of rolls is 0 or less, for which the program prints nothing. Lengths that do not fit
// in the buffer together open an empty table.
std::uint64_t dice_table_open(std::size_t seed_length, std::size_t count_length);

// Writes the next part of the open table into the buffer and returns its length; 0 once the
// whole table is given (or none is open).
std::size_t dice_table_pull();

}  // extern "C"

#endif  // DICE_TABLE_EXPORT_H_
