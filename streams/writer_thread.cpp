#include "streams/writer_thread.h"

#include <algorithm>

#if DICE_WRITER_THREAD
#include <pthread.h>
#include <signal.h>

#include <system_error>
#endif

namespace dice {

#if DICE_WRITER_THREAD

WriterThread::~WriterThread() {
  finish();
}

bool WriterThread::start(std::ostream& out, char* ring, std::size_t block_size, std::size_t slots) {
  // The new thread inherits the mask in force when it is made: the asynchronous signals are
  // blocked for that moment, and left to this thread. The synchronous ones stay in the writer as
  // they are in this thread, open or blocked (a parent may have blocked SIGPIPE or SIGXFSZ), so
  // that a broken pipe or a file over its size limit ends the process, or fails the write, as it
  // does without the writer.
  sigset_t previous;
  if (pthread_sigmask(SIG_BLOCK, nullptr, &previous) != 0) {
    return false;
  }
  sigset_t blocked;
  sigfillset(&blocked);
  for (const int synchronous : {SIGPIPE, SIGXFSZ, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) {
    if (sigismember(&previous, synchronous) == 0) {
      sigdelset(&blocked, synchronous);
    }
  }
  if (pthread_sigmask(SIG_SETMASK, &blocked, nullptr) != 0) {
    return false;
  }
  out_ = &out;
  ring_ = ring;
  block_size_ = block_size;
  slots_ = std::clamp<std::size_t>(slots, 2, kLargestRing);
  given_ = 0;
  written_ = 0;
  failed_ = false;
  closing_ = false;
  bool started = true;
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
  try {
    thread_ = std::thread(&WriterThread::run, this);
  } catch (const std::system_error&) {
    started = false;  // no thread to be had (a process limit): the caller writes in turn
  }
#else
  thread_ = std::thread(&WriterThread::run, this);
#endif
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

char* WriterThread::next_block() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (given_ - written_ == slots_ && !failed_) {
    caller_waits_ = true;
    caller_wakes_.wait(lock, [this] { return failed_ || half_free(); });
    caller_waits_ = false;
  }
  return failed_ ? nullptr : ring_ + given_ % slots_ * block_size_;
}

void WriterThread::hand_over(std::size_t size) {
  const std::lock_guard<std::mutex> lock(mutex_);
  sizes_[given_ % slots_] = size;
  ++given_;
  if (writer_waits_ && half_given()) {
    writer_wakes_.notify_one();
  }
}

bool WriterThread::finish() {
  if (!thread_.joinable()) {
    return !failed_;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    writer_wakes_.notify_one();
  }
  thread_.join();
  return !failed_;
}

void WriterThread::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (written_ == given_) {
      if (closing_) {
        return;
      }
      writer_waits_ = true;
      writer_wakes_.wait(lock, [this] { return closing_ || half_given(); });
      writer_waits_ = false;
      continue;
    }
    const char* data = ring_ + written_ % slots_ * block_size_;
    const auto size = static_cast<std::streamsize>(sizes_[written_ % slots_]);
    bool wrote = false;
    if (!failed_) {
      lock.unlock();
      wrote = static_cast<bool>(out_->write(data, size));
      lock.lock();
    }
    failed_ = failed_ || !wrote;
    ++written_;
    if (caller_waits_ && (failed_ || half_free())) {
      caller_wakes_.notify_one();
    }
  }
}

#else

WriterThread::~WriterThread() = default;

bool WriterThread::start(std::ostream& /*out*/, char* /*ring*/, std::size_t /*block_size*/,
                         std::size_t /*slots*/) {
  return false;
}

char* WriterThread::next_block() {
  return nullptr;
}

void WriterThread::hand_over(std::size_t /*size*/) {}

bool WriterThread::finish() {
  return true;
}

#endif

}  // namespace dice
