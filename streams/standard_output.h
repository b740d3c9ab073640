// How the program's standard output is set up for a table and closed (the stream buffer that
// writes to it is file_output.h). Only speed depends on the setting up: the bytes written are the
// same whatever it decides or fails to do.

#ifndef DICE_STANDARD_OUTPUT_H_
#define DICE_STANDARD_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "streams/table_output.h"

namespace dice {

// Closes standard output, where the system reports what it could not write before (a file system
// that writes late, a quota): a failure marks `out` with its reason (mark_stream_error()). Called
// once, after the last write of a run that wrote to it. A close interrupted by a signal is not
// made again: the descriptor is released all the same, and a second close would fail for that
// alone.
void close_standard_output(std::ostream& out);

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

#endif  // DICE_STANDARD_OUTPUT_H_
