#include "streams/file_descriptor.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>

namespace dice {
namespace {

// What the other end of a pipe does while the reader waits on it.
struct AfterAWait {
  const char* name;
  const char* writes;  // written, then the pipe is closed
  long expected;       // what the read returns
};

// A read on a descriptor set not to block first finds nothing (EAGAIN) and waits; what the writer
// does then decides what it returns: what was written, or, once the writer has gone, the end of
// the input (0) at once, as on a blocking descriptor. The end is not taken for another wait:
// errno still says EAGAIN from before (the end of the input does not set it), and poll() says the
// descriptor is ready again and again. Each read runs in a child process with an alarm, so that
// a read that never returns fails the case.
TEST(FileDescriptor, ReturnsWhatComesAfterAWait) {
  const AfterAWait cases[] = {
      {"the writer writes, then goes", "7", 1},
      {"the writer goes without writing", "", 0},
  };
  for (const AfterAWait& after : cases) {
    SCOPED_TRACE(after.name);
    EXPECT_EXIT(
        {
          alarm(10);
          int ends[2];
          if (pipe(ends) != 0 || fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0) {
            std::_Exit(100);
          }
          std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const auto length = static_cast<ssize_t>(std::char_traits<char>::length(after.writes));
            if (write(ends[1], after.writes, static_cast<std::size_t>(length)) != length) {
              std::_Exit(101);
            }
            close(ends[1]);
          });
          char data[16];
          errno = EAGAIN;  // as a call before this one may have left it
          const long got = read_descriptor(ends[0], data, sizeof data);
          writer.join();
          std::_Exit(got == after.expected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace dice
#endif
