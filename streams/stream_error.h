// Why a stream failed. A stream buffer that fails a read or a write keeps the system's reason on
// its stream at the moment the call fails, so that the report (run_dice_roller()) does not depend
// on errno surviving until then.

#ifndef DICE_STREAM_ERROR_H_
#define DICE_STREAM_ERROR_H_

#include <ios>

namespace dice {

// Marks `stream` as failed for the reason `error` (an errno value): the stream goes bad and keeps
// the reason, which stream_error() returns.
void mark_stream_error(std::ios& stream, int error);

// The reason `stream` failed, as mark_stream_error() kept it; 0 if none was kept.
int stream_error(std::ios& stream);

}  // namespace dice

#endif  // DICE_STREAM_ERROR_H_
