#include "streams/stream_error.h"

namespace dice {
namespace {

// The slot of a stream's iword() that keeps the reason it failed.
int error_slot() {
  static const int slot = std::ios_base::xalloc();
  return slot;
}

}  // namespace

void mark_stream_error(std::ios& stream, int error) {
  stream.iword(error_slot()) = error;
  stream.setstate(std::ios::badbit);
}

int stream_error(std::ios& stream) {
  return static_cast<int>(stream.iword(error_slot()));
}

}  // namespace dice
