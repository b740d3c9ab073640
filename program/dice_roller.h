// The program: where its parameters come from, and what a run does with them.

#ifndef DICE_DICE_ROLLER_H_
#define DICE_DICE_ROLLER_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>

#include "streams/table_output.h"

namespace dice {

// Prepares the output for a table of `table_size` bytes, and returns how to write it: the size of
// the blocks, and whether on a writer thread. main() passes one for the process's standard output
// (output_plan.h).
using PrepareOutput = OutputPlan (*)(std::uint64_t table_size);

// Closes the output after the last write, and marks a failure on `out` (stream_error.h). main()
// passes one for the process's standard output (standard_output.h).
using CloseOutput = void (*)(std::ostream& out);

// Runs the dice roller and returns the process exit status.
//
// `argv` is the argument vector as the process received it (`argc` elements, the program's name
// first). With two or more parameters the first is the seed and the second the number of rolls;
// later ones are ignored. With fewer, both are asked for on `out` and read from `in`, and after
// the table the run waits for the return key. Unreadable numbers count as 0; a count of 0 or less
// ends the run quietly.
//
// Before a table, `prepare_output` (if given) prepares `out` and chooses the size of the blocks
// and whether a writer thread writes them; without it, the blocks are large and written in turn.
// After a run that wrote to `out`, `close_output` (if given) closes it. What was read ahead from
// `in` and not taken is given back (its pubsync()) as soon as both answers are read, and again
// after the closing wait, so that the next program finds it even when a signal ends this one in the
// table.
//
// Returns 0, or 1 if writing to `out` or closing it failed: then it stops at once and writes one
// line, "dice: write error: " and the reason kept on `out` (stream_error.h), to `err`. Likewise,
// if reading `in` failed (it went bad), everything that reads stops there: a number cut off by the
// failure is not used, a failure while the answers are read prints no table, and after what was
// printed it writes "dice: read error: " and the reason. Where both failed, the write error is
// the one reported. Nothing else goes to `err`.
int run_dice_roller(int argc, const char* const argv[], std::istream& in, std::ostream& out,
                    std::ostream& err, PrepareOutput prepare_output = nullptr,
                    CloseOutput close_output = nullptr);

}  // namespace dice

#endif  // DICE_DICE_ROLLER_H_
