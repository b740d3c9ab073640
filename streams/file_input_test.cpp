#include "streams/file_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>

#include "numbers/number_reader.h"
#include "streams/stream_error.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

namespace dice {
namespace {

// Reads a number from a regular file, and then leaves the file's offset just past it, although
// the buffer read the whole file.
TEST(StandardInput, GivesBackWhatItReadAhead) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const char text[] = "12 34\nrest";
  ASSERT_EQ(std::fwrite(text, 1, std::strlen(text), file), std::strlen(text));
  ASSERT_EQ(std::fflush(file), 0);
  const int fd = fileno(file);
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  {
    FileInput input(fd);
    std::istream in(&input);
    input.report_errors_to(in);
    std::uint32_t value = 0;
    EXPECT_TRUE(read_unsigned(in, value));
    EXPECT_EQ(value, 12u);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(std::strlen(text)));
    EXPECT_EQ(input.pubsync(), 0);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 2);
    EXPECT_EQ(in.get(), ' ');  // and reads on from there
    EXPECT_TRUE(read_unsigned(in, value));
    EXPECT_EQ(value, 34u);
    EXPECT_FALSE(in.bad());
  }
  std::fclose(file);
}

// A read that fails ends the input and leaves the stream bad, with the reason.
TEST(StandardInput, ReportsAFailedRead) {
  const int directory = open("/", O_RDONLY);
  ASSERT_GE(directory, 0);
  FileInput input(directory);
  std::istream in(&input);
  input.report_errors_to(in);
  std::uint32_t value = 7;
  EXPECT_FALSE(read_unsigned(in, value));
  EXPECT_EQ(value, 7u);
  EXPECT_TRUE(in.bad());
  EXPECT_EQ(stream_error(in), EISDIR);
  EXPECT_EQ(in.get(), std::char_traits<char>::eof());
  close(directory);
}

// A terminal hands out an end of input (Ctrl-D) and then whatever is typed after it. Once a read
// has found the end, the input has ended: later reads do not ask the terminal again.
TEST(StandardInput, TheEndOfTheInputIsFinal) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const int fd = open(ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(terminal,
                  "\x04"
                  "7\n",
                  3),
            3);  // Ctrl-D, then a line typed after it
  {
    FileInput input(fd);
    std::istream in(&input);
    input.report_errors_to(in);
    EXPECT_EQ(input.sgetc(), std::char_traits<char>::eof());
    EXPECT_EQ(input.sgetc(), std::char_traits<char>::eof());
    EXPECT_FALSE(in.bad());
  }
  close(fd);
  close(terminal);
}

}  // namespace
}  // namespace dice
#endif
