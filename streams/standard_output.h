// Closing the program's standard output (the stream buffer that writes to it is file_output.h;
// how a table is written to it, output_plan.h).

#ifndef DICE_STANDARD_OUTPUT_H_
#define DICE_STANDARD_OUTPUT_H_

#include <ostream>

namespace dice {

// Closes standard output, where the system reports what it could not write before (a file system
// that writes late, a quota): a failure marks `out` with its reason (mark_stream_error()). Called
// once, after the last write of a run that wrote to it. A close interrupted by a signal is not
// made again: the descriptor is released all the same, and a second close would fail for that
// alone.
void close_standard_output(std::ostream& out);

}  // namespace dice

#endif  // DICE_STANDARD_OUTPUT_H_
