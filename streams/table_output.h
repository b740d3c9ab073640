// Writing a table to an output: its parts (table/roll_table.h) in blocks of a chosen size, each
// block in one write, either in turn as each is made or on a writer thread (writer_thread.h)
// while the next is made. Only speed depends on how: the bytes and the report of a failed write
// are the same.

#ifndef DICE_TABLE_OUTPUT_H_
#define DICE_TABLE_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "table/roll_table.h"

namespace dice {

// The table goes out in blocks of at most this many bytes: one write each. The size was measured
// best for files and for a pipe of 1 MiB.
constexpr std::size_t kOutputBlockSize = std::size_t{1} << 18;

// The largest block a writer thread writes (OutputWriting): each hand-over between the threads
// costs a wake-up, which in a virtual machine takes about as long as rolling a 256 KiB block, so a
// writer thread takes blocks of up to 1 MiB.
constexpr std::size_t kWriterBlockSize = std::size_t{1} << 20;

// How the blocks of a table go out: each written in turn once rolled, or by a second thread
// (writer_thread.h) while the next is rolled, where the build has threads (otherwise in turn).
// Only speed depends on it.
enum class OutputWriting { kInTurn, kOnWriterThread };

// How to write a table to an output: the size of its blocks, and how they go out.
struct OutputPlan {
  std::size_t block_size = kOutputBlockSize;
  OutputWriting writing = OutputWriting::kInTurn;
};

// Writes the parts that `parts` has left to `out`, in blocks of about `block_size` bytes
// (kSmallestOutputBlock to kOutputBlockSize, or to kWriterBlockSize on a writer thread), each in
// one write, as `writing` says. Stops making parts at the first write that fails (on a writer
// thread, at most one block later), leaving `out` bad. On a writer thread, `out` is that thread's
// until the table is done.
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
