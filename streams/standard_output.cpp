/*
 * Closes descriptor 1 directly, beneath the stream, and records a failed close on the stream
 * passed in.
 */
#include "streams/standard_output.h"

#include <cerrno>

#include "streams/stream_error.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace dice {

void close_standard_output(std::ostream& out) {
#if defined(_WIN32)
  const int closed = _close(1);
#else
  const int closed = close(1);
#endif
  if (closed != 0) {
    mark_stream_error(out, errno);
  }
}

}  // namespace dice
