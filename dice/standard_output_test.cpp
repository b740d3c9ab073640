#include "dice/standard_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <ostream>
#include <string>

#include "dice/roll_table.h"
#include "dice/stream_error.h"

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace dice {
namespace {

TEST(StandardOutput, WritesInBlocksThatSuitThePipe) {
  const struct {
    std::size_t pipe_size;
    std::size_t block;
  } cases[] = {
      {0, kOutputBlockSize},         // not a pipe: a file, a device
      {4096, kSmallestOutputBlock},  // a pipe lowered to one page
      {3 * kSmallestOutputBlock, kSmallestOutputBlock},
      {3 * kSmallestOutputBlock + 3, kSmallestOutputBlock + 1},
      {65536, 21845},  // the usual pipe
      {131072, 43690},
      {kOutputBlockSize, kOutputBlockSize / 3},
      {2 * kOutputBlockSize, 2 * kOutputBlockSize / 3},
      {3 * kOutputBlockSize, kOutputBlockSize},
      {4 * kOutputBlockSize, kOutputBlockSize},  // an enlarged pipe
      {16 * kOutputBlockSize, kOutputBlockSize},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(output_block_for_pipe(c.pipe_size), c.block) << c.pipe_size;
  }
}

#if defined(__linux__)
// Every byte reaches the descriptor; a write the system takes only in part is carried on, and
// where the rest cannot be written the stream goes bad with the system's reason, kept on the
// stream whatever errno says later. The pipe here holds four pages and does not wait for room.
TEST(StandardOutput, WritesEveryByteOrKeepsTheReasonItCouldNot) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
  const int capacity = fcntl(ends[1], F_SETPIPE_SZ, 16384);
  ASSERT_GE(capacity, 16384);
  FileOutput output(ends[1]);
  std::ostream out(&output);
  output.report_errors_to(out);

  const std::string fits(100, 'a');
  EXPECT_TRUE(out.write(fits.data(), static_cast<std::streamsize>(fits.size())));
  // More than the pipe holds, and more than PIPE_BUF, so that the system takes part of it.
  const std::string too_much(static_cast<std::size_t>(capacity) * 2, 'b');
  EXPECT_FALSE(out.write(too_much.data(), static_cast<std::streamsize>(too_much.size())));
  errno = 0;
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(stream_error(out), EAGAIN);

  std::string taken(static_cast<std::size_t>(capacity) * 4, '\0');
  const ssize_t got = read(ends[0], taken.data(), taken.size());
  // The first write whole, and the part of the second that fitted.
  ASSERT_GT(got, static_cast<ssize_t>(fits.size()));
  taken.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(taken, fits + too_much.substr(0, taken.size() - fits.size()));
  close(ends[0]);
  close(ends[1]);
}
#endif

}  // namespace
}  // namespace dice
