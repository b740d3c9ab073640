// Writing a table to an output: its parts (table/roll_table.h) in blocks of a chosen size, each
// block in one write, either in turn as each is made or on a writer thread (writer_thread.h)
// while the next is made. Only speed depends on how: the bytes and the report of a failed write
// are the same.

#ifndef DICE_TABLE_OUTPUT_H_
#define DICE_TABLE_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "streams/output_plan.h"
#include "table/roll_table.h"

namespace dice {

// Writes the parts that `parts` has left to `out`, in blocks of about `block_size` bytes
// (kSmallestOutputBlock to kOutputBlockSize), each in one write, as `writing` says. Stops making
// parts at the first write that fails, leaving `out` bad: in turn at once; on a writer thread
// within the block being made when it fails, the ring's blocks made ahead of it unwritten. On a
// writer thread, `out` is that thread's until the table is done.
void write_table_parts(std::ostream& out, RollTableParts& parts,
                       std::size_t block_size = kOutputBlockSize,
                       OutputWriting writing = OutputWriting::kInTurn);

// Seeds the generator with `seed` and writes the table for `roll_count` (> 0) rolls, rounded up
// to whole rows of ten, to `out`, as write_table_parts() writes parts. Rows go out as they are
// rolled; memory use does not depend on the count.
void print_roll_table(std::ostream& out, std::uint32_t seed, std::int32_t roll_count,
                      std::size_t block_size = kOutputBlockSize,
                      OutputWriting writing = OutputWriting::kInTurn);

}  // namespace dice

#endif  // DICE_TABLE_OUTPUT_H_
