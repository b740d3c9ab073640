#include "streams/writer_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "streams/stream_error.h"
#include "testing/failing_output.h"

#if DICE_WRITER_THREAD
#include <pthread.h>
#include <signal.h>

#include <thread>
#endif

namespace dice {
namespace {

#if DICE_WRITER_THREAD

// Keeps each write, the thread that made it, and the signals blocked in that thread then.
class ThreadWrites : public std::streambuf {
 public:
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads;
  sigset_t blocked{};

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    calls.emplace_back(data, static_cast<std::size_t>(size));
    threads.push_back(std::this_thread::get_id());
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    return size;
  }
};

// Blocks handed over in turn from two buffers, refilled as soon as write() returns, as a table's
// are: each goes out whole, in one write, in order, on a thread other than the caller's.
TEST(WriterThread, WritesEachBlockInOrderOnAnotherThread) {
  ThreadWrites writes;
  std::ostream out(&writes);
  WriterThread writer;
  ASSERT_TRUE(writer.start(out));
  std::string buffers[2];
  std::vector<std::string> expected;
  for (int block = 0; block < 50; ++block) {
    std::string& buffer = buffers[block % 2];
    buffer.assign(static_cast<std::size_t>(1000 + block), static_cast<char>('a' + block % 26));
    expected.push_back(buffer);
    ASSERT_TRUE(writer.write(buffer.data(), buffer.size())) << block;
  }
  EXPECT_TRUE(writer.finish());
  EXPECT_EQ(writes.calls, expected);
  for (const std::thread::id thread : writes.threads) {
    EXPECT_NE(thread, std::this_thread::get_id());
  }
  EXPECT_TRUE(out.good());
}

// The writer blocks the signals sent to the process, which reach the caller's thread instead,
// and leaves open those that its own write raises; the caller's mask is as it was.
TEST(WriterThread, LeavesSignalsToTheProcessToTheCallingThread) {
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, nullptr, &before);
  ThreadWrites writes;
  std::ostream out(&writes);
  WriterThread writer;
  ASSERT_TRUE(writer.start(out));
  ASSERT_TRUE(writer.write("x", 1));
  EXPECT_TRUE(writer.finish());
  for (const int blocked : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGALRM}) {
    EXPECT_EQ(sigismember(&writes.blocked, blocked), 1) << blocked;
  }
  for (const int open : {SIGPIPE, SIGXFSZ, SIGSEGV, SIGBUS}) {
    EXPECT_EQ(sigismember(&writes.blocked, open), 0) << open;
  }
  sigset_t after;
  pthread_sigmask(SIG_BLOCK, nullptr, &after);
  for (int signal = 1; signal < 32; ++signal) {
    EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << signal;
  }
}

// A synchronous signal that the calling thread blocks (a parent blocked it, and the process
// inherited the mask) is blocked in the writer too, so that a write raising it fails instead of
// ending the process, as it does without the writer; the others stay open.
TEST(WriterThread, KeepsTheSynchronousSignalsThatTheCallerBlocks) {
  const std::vector<int> cases[] = {{}, {SIGPIPE}, {SIGXFSZ}, {SIGPIPE, SIGXFSZ}};
  for (const std::vector<int>& caller_blocks : cases) {
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, nullptr, &before);
    sigset_t blocking = before;
    for (const int signal : caller_blocks) {
      sigaddset(&blocking, signal);
    }
    pthread_sigmask(SIG_SETMASK, &blocking, nullptr);
    ThreadWrites writes;
    std::ostream out(&writes);
    WriterThread writer;
    ASSERT_TRUE(writer.start(out));
    ASSERT_TRUE(writer.write("x", 1));
    EXPECT_TRUE(writer.finish());
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    for (const int signal : {SIGPIPE, SIGXFSZ}) {
      const bool blocked_by_caller =
          std::find(caller_blocks.begin(), caller_blocks.end(), signal) != caller_blocks.end();
      EXPECT_EQ(sigismember(&writes.blocked, signal), blocked_by_caller ? 1 : 0)
          << "signal " << signal << ", " << caller_blocks.size() << " blocked by the caller";
    }
    EXPECT_EQ(sigismember(&writes.blocked, SIGSEGV), 0);
    EXPECT_EQ(sigismember(&writes.blocked, SIGINT), 1);
  }
}

// A write that fails, in the first block or a later one: the stream keeps its reason, nothing is
// written after it, write() refuses the next block, and finish() says it failed.
TEST(WriterThread, StopsAtTheFirstFailedWrite) {
  const std::string block(1000, '6');
  for (const std::size_t room : {std::size_t{0}, std::size_t{500}, std::size_t{2500}}) {
    FailingOutput full(room, ENOSPC);
    std::ostream out(&full);
    full.report_errors_to(out);
    WriterThread writer;
    ASSERT_TRUE(writer.start(out));
    int handed = 0;
    while (handed < 100 && writer.write(block.data(), block.size())) {
      ++handed;
    }
    EXPECT_FALSE(writer.finish()) << room;
    EXPECT_LE(handed, static_cast<int>(room / block.size()) + 2) << room;
    EXPECT_EQ(full.text(), std::string(room, '6')) << room;
    EXPECT_EQ(full.calls_after_failure(), 0) << room;
    EXPECT_TRUE(out.bad()) << room;
    EXPECT_EQ(stream_error(out), ENOSPC) << room;
  }
}

#else

// Without threads, the caller writes in turn.
TEST(WriterThread, CannotStartWithoutThreads) {
  std::ostringstream out;
  WriterThread writer;
  EXPECT_FALSE(writer.start(out));
  EXPECT_TRUE(writer.finish());
}

#endif

}  // namespace
}  // namespace dice
