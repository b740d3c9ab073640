#include "streams/stream_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

namespace dice {
namespace {

// Each stream keeps its own reason, and a stream that failed without one reports none.
TEST(StreamError, KeepsTheReasonOnTheStreamThatFailed) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream other;
  mark_stream_error(in, EISDIR);
  mark_stream_error(out, ENOSPC);
  other.setstate(std::ios::badbit);
  EXPECT_TRUE(in.bad());
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(stream_error(in), EISDIR);
  EXPECT_EQ(stream_error(out), ENOSPC);
  EXPECT_EQ(stream_error(other), 0);
}

}  // namespace
}  // namespace dice
