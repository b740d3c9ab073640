#include "streams/file_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <ostream>
#include <string>

#include "streams/stream_error.h"

#if defined(__linux__)
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#endif

namespace dice {
namespace {

#if defined(__linux__)
// A pipe of four pages, set not to block, whose reader takes `taken` bytes (all, if negative) in
// small reads with pauses, and then goes away.
struct SlowReader {
  SlowReader(long taken) {
    if (pipe(ends) != 0 || fcntl(ends[1], F_SETPIPE_SZ, 16384) < 0 ||
        fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK) != 0) {
      ADD_FAILURE() << "cannot make the pipe: " << std::strerror(errno);
      return;
    }
    reader = std::thread([this, taken] {
      char buffer[1000];
      ssize_t got = 0;
      while ((taken < 0 || static_cast<long>(text.size()) < taken) &&
             (got = read(ends[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() % 10000 == 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
      close(ends[0]);
    });
  }
  // Closes the writing end and waits for the reader; returns what it read.
  std::string finish() {
    close(ends[1]);
    reader.join();
    return text;
  }

  int ends[2] = {-1, -1};
  std::thread reader;
  std::string text;
};

// Every byte reaches a pipe that is set not to block: where the pipe is full the write waits for
// room, and where the system takes part of a block, the rest of it follows.
TEST(StandardOutput, WritesEveryByteToAnOutputSetNotToBlock) {
  SlowReader pipe_reader(-1);
  FileOutput output(pipe_reader.ends[1]);
  std::ostream out(&output);
  output.report_errors_to(out);
  std::string text;
  for (int i = 0; i < 300000; ++i) {
    text += static_cast<char>('a' + i % 23);
  }
  EXPECT_TRUE(out.write(text.data(), static_cast<std::streamsize>(text.size())));
  EXPECT_TRUE(out.write("end", 3));
  EXPECT_EQ(pipe_reader.finish(), text + "end");
}

// Where the rest cannot be written (the reader went away), the stream goes bad with the system's
// reason, kept on the stream whatever errno says later, and every later write fails at once.
TEST(StandardOutput, KeepsTheReasonItCouldNotWrite) {
  const auto old_action = signal(SIGPIPE, SIG_IGN);
  SlowReader pipe_reader(5000);
  FileOutput output(pipe_reader.ends[1]);
  std::ostream out(&output);
  output.report_errors_to(out);
  const std::string text(300000, 'b');
  EXPECT_FALSE(out.write(text.data(), static_cast<std::streamsize>(text.size())));
  errno = 0;
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(stream_error(out), EPIPE);
  const std::string taken = pipe_reader.finish();
  EXPECT_GE(taken.size(), 5000u);
  EXPECT_EQ(taken, text.substr(0, taken.size()));
  signal(SIGPIPE, old_action);
}
#endif

}  // namespace
}  // namespace dice
