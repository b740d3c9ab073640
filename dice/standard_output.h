// How the program sets up its standard output. Only speed depends on it: the bytes written are
// the same whatever it decides or fails to do.

#ifndef DICE_STANDARD_OUTPUT_H_
#define DICE_STANDARD_OUTPUT_H_

#include <cstddef>
#include <cstdint>

// Makes standard output unbuffered in the C library, so that each block of the table goes out in
// one system call. Called once, before anything is written.
void unbuffer_standard_output();

// The size of the blocks in which to write to a pipe that holds `pipe_size` bytes: a third of the
// pipe, so that the program rolls the next blocks while the reader takes the last, between
// kSmallestOutputBlock and kOutputBlockSize (which an enlarged pipe holds four of). A `pipe_size`
// of 0 (not a pipe) gives large blocks.
std::size_t output_block_for_pipe(std::size_t pipe_size);

// Prepares standard output for a table of `table_size` bytes and returns the size of the blocks to
// write it in. Where standard output is a pipe and the table fills more than one large block, the
// pipe is enlarged where the system allows (to 1 MiB, charged to the user's pipe memory); the
// blocks then suit the pipe as it ends up (output_block_for_pipe). Files and devices get large
// blocks.
std::size_t prepare_standard_output(std::uint64_t table_size);

#endif  // DICE_STANDARD_OUTPUT_H_
