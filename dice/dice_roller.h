// The program: where its parameters come from, and what a run does with them.

#ifndef DICE_DICE_ROLLER_H_
#define DICE_DICE_ROLLER_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>

// Prepares the output for a table of `table_size` bytes, and returns the size of the blocks to
// write it in. main() passes one for the process's standard output (standard_output.h).
using PrepareOutput = std::size_t (*)(std::uint64_t table_size);

// Runs the dice roller and returns the process exit status.
//
// `argv` is the argument vector as the process received it (`argc` elements, the program's name
// first). With two or more parameters the first is the seed and the second the number of rolls;
// later ones are ignored. With fewer, both are asked for on `out` and read from `in`, and after
// the table the run waits for the return key. Unreadable numbers count as 0; a count of 0 or less
// ends the run quietly.
//
// Before a table, `prepare_output` (if given) prepares `out` and chooses the size of the blocks;
// without it, the blocks are large.
//
// Returns 0, or 1 if writing to `out` failed: then it stops at once and writes one line,
// "dice: write error: " and the system's reason, to `err`. Likewise, if reading `in` failed (it
// went bad; standard_input.h), everything that reads stops there, and after what was printed it
// writes "dice: read error: " and the reason. Nothing else goes to `err`.
int run_dice_roller(int argc, const char* const argv[], std::istream& in, std::ostream& out,
                    std::ostream& err, PrepareOutput prepare_output = nullptr);

#endif  // DICE_DICE_ROLLER_H_
