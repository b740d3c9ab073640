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

#include <chrono>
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

// Output that takes a while over some writes, as a pipe whose reader pauses does, so that the
// caller fills the ring faster than it is written and waits for free blocks.
class SlowWrites : public ThreadWrites {
 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    if (calls.size() % 7 == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ThreadWrites::xsputn(data, size);
  }
};

// Blocks handed over from rings of two to the largest number of blocks, each filled as soon as
// the ring gives it, to an output that keeps up and to one that falls behind: each goes out
// whole, in one write, in order, on a thread other than the caller's, and no block is given to
// be filled before it is written.
TEST(WriterThread, WritesEachBlockInOrderOnAnotherThread) {
  for (const std::size_t slots :
       {std::size_t{2}, std::size_t{3}, std::size_t{8}, WriterThread::kLargestRing}) {
    for (const bool slow : {false, true}) {
      const std::string name = std::to_string(slots) + (slow ? " blocks, slow" : " blocks");
      SlowWrites slow_writes;
      ThreadWrites quick_writes;
      ThreadWrites& writes = slow ? slow_writes : quick_writes;
      std::ostream out(&writes);
      constexpr std::size_t kBlock = 1200;
      std::vector<char> ring(slots * kBlock);
      WriterThread writer;
      ASSERT_TRUE(writer.start(out, ring.data(), kBlock, slots)) << name;
      std::vector<std::string> expected;
      for (int block = 0; block < 150; ++block) {
        char* const data = writer.next_block();
        ASSERT_NE(data, nullptr) << name;
        ASSERT_GE(data, ring.data()) << name;
        ASSERT_LE(data + kBlock, ring.data() + ring.size()) << name;
        const std::string text(static_cast<std::size_t>(1000 + block),
                               static_cast<char>('a' + block % 26));
        std::copy(text.begin(), text.end(), data);
        expected.push_back(text);
        writer.hand_over(text.size());
      }
      EXPECT_TRUE(writer.finish()) << name;
      EXPECT_EQ(writes.calls, expected) << name;
      for (const std::thread::id thread : writes.threads) {
        EXPECT_NE(thread, std::this_thread::get_id()) << name;
      }
      EXPECT_TRUE(out.good()) << name;
    }
  }
}

// The writer blocks the signals sent to the process, which reach the caller's thread instead,
// and leaves open those that its own write raises; the caller's mask is as it was.
TEST(WriterThread, LeavesSignalsToTheProcessToTheCallingThread) {
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, nullptr, &before);
  ThreadWrites writes;
  std::ostream out(&writes);
  WriterThread writer;
  char ring[2];
  ASSERT_TRUE(writer.start(out, ring, 1, 2));
  char* const block = writer.next_block();
  ASSERT_NE(block, nullptr);
  *block = 'x';
  writer.hand_over(1);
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
    char ring[2];
    ASSERT_TRUE(writer.start(out, ring, 1, 2));
    char* const block = writer.next_block();
    ASSERT_NE(block, nullptr);
    *block = 'x';
    writer.hand_over(1);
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
// written after it, next_block() gives no block once the writer has seen it (at most a ring
// after the block that failed), and finish() says it failed.
TEST(WriterThread, StopsAtTheFirstFailedWrite) {
  constexpr std::size_t kBlock = 1000;
  for (const std::size_t slots : {std::size_t{2}, std::size_t{8}}) {
    for (const std::size_t room : {std::size_t{0}, std::size_t{500}, std::size_t{2500}}) {
      const std::string name = std::to_string(slots) + " blocks, room " + std::to_string(room);
      FailingOutput full(room, ENOSPC);
      std::ostream out(&full);
      full.report_errors_to(out);
      std::vector<char> ring(slots * kBlock);
      WriterThread writer;
      ASSERT_TRUE(writer.start(out, ring.data(), kBlock, slots)) << name;
      std::size_t handed = 0;
      for (char* block = writer.next_block(); handed < 100 && block != nullptr;
           block = writer.next_block()) {
        std::fill_n(block, kBlock, '6');
        writer.hand_over(kBlock);
        ++handed;
      }
      EXPECT_FALSE(writer.finish()) << name;
      EXPECT_LE(handed, room / kBlock + slots) << name;
      EXPECT_EQ(full.text(), std::string(room, '6')) << name;
      EXPECT_EQ(full.calls_after_failure(), 0) << name;
      EXPECT_TRUE(out.bad()) << name;
      EXPECT_EQ(stream_error(out), ENOSPC) << name;
    }
  }
}

#else

// Without threads, the caller writes in turn.
TEST(WriterThread, CannotStartWithoutThreads) {
  std::ostringstream out;
  WriterThread writer;
  char ring[2];
  EXPECT_FALSE(writer.start(out, ring, 1, 2));
  EXPECT_EQ(writer.next_block(), nullptr);
  EXPECT_TRUE(writer.finish());
}

#endif

}  // namespace
}  // namespace dice
