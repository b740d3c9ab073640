// How a table goes out to the program's standard output: the size of its blocks and whether a
// writer thread (writer_thread.h) writes them, decided from the kind of output, the size of a
// pipe and the processors this process may run on. Only speed depends on the plan: the bytes
// written and the report of a failed write are the same whatever it decides or fails to do.

#ifndef DICE_OUTPUT_PLAN_H_
#define DICE_OUTPUT_PLAN_H_

#include <cstddef>
#include <cstdint>

namespace dice {

// The table goes out in blocks of at most this many bytes: one write each. The size was measured
// best for files and for a pipe of 1 MiB.
constexpr std::size_t kOutputBlockSize = std::size_t{1} << 18;

// The blocks of a writer thread's ring (writer_thread.h), each of kOutputBlockSize at most: the
// rolling runs up to this many blocks ahead of the writes, and the two threads wake each other
// once per half of it, not for every block. Measured on files on 2, 4 and 15 processors:
// 8 blocks of 256 KiB as fast as 2 of 1 MiB and 4 of 1 MiB, and faster than 16 of 128 KiB.
constexpr std::size_t kWriterRingBlocks = 8;

// How the blocks of a table go out: each written in turn once rolled, or by a second thread
// (writer_thread.h) while the next is rolled, where the build has threads (otherwise in turn).
// Only speed depends on it.
enum class OutputWriting { kInTurn, kOnWriterThread };

// How to write a table to an output: the size of its blocks, and how they go out.
struct OutputPlan {
  std::size_t block_size = kOutputBlockSize;
  OutputWriting writing = OutputWriting::kInTurn;
};

// The number of processors this process may run on (its affinity, where the system tells it),
// at least 1.
unsigned available_processors();

// The largest block written to a pipe while its reader may run beside: a third of the usual
// pipe, small enough, it seems, to stay in the processor's first cache between its rolling and its
// copy into the pipe. To a pipe of 1 MiB on 2, 4 and 15 processors (medians of 9 comparisons of
// interleaved runs against the bare writer), blocks of this size took 1.02x the bare writer's
// time (0.83x to 1.10x), of 64 KiB 1.05x (0.95x to 1.10x), of 256 KiB 1.05x to 1.14x.
constexpr std::size_t kLargestPipeBlock = (std::size_t{1} << 16) / 3;

// The size of the blocks in which to write to a pipe that holds `pipe_size` bytes, with
// `processors` to run on. On one processor the reader runs only while this program waits, so the
// blocks are large (kOutputBlockSize): a write larger than the pipe waits in the system for the
// reader, in fewer switches between the two than smaller writes make (a pipe of 64 KiB: 1.00x
// the bare writer and the rolling with 256 KiB blocks, 1.05x with 64 KiB, 1.4x with a third of
// it). With more, the reader takes each block while the next is rolled: a third of the pipe
// (which leaves room for two while the reader takes one), between kSmallestOutputBlock and
// kLargestPipeBlock. A `pipe_size` of 0 (not a pipe) gives large blocks.
std::size_t output_block_for_pipe(std::size_t pipe_size, unsigned processors);

// The kinds of output that prepare_standard_output() tells apart.
enum class OutputKind { kFile, kPipe, kOther };

// How to write a table of `table_size` bytes to an output of `kind`, with `processors` to run on:
// on a writer thread where the output is a regular file, the table fills more than one large
// block and there are two processors or more, so that the system's copy of a block (into the page
// cache) overlaps the rolling of the next. In turn otherwise: /dev/null and terminals, a small
// table, one processor, and pipes, where a writer thread never paid: on 2 and 4 processors, with
// the pipe grown or not, it took 1.1x to 3x the time of writing in turn (the rolling, the writes
// and the reader's reads then each run on a processor of their own, and the bytes cross between
// their caches twice).
OutputWriting output_writing(OutputKind kind, std::uint64_t table_size, unsigned processors);

// Prepares standard output for a table of `table_size` bytes and returns how to write it. Where
// standard output is a pipe and the table fills more than one large block, the pipe is enlarged
// where the system allows (to 1 MiB, charged to the user's pipe memory); the blocks then suit the
// pipe as it ends up and the processors this process may run on (output_block_for_pipe). Files
// and devices get large blocks. Whether a writer thread writes them: output_writing(), with the
// processors this process may run on.
OutputPlan prepare_standard_output(std::uint64_t table_size);

}  // namespace dice

#endif  // DICE_OUTPUT_PLAN_H_
