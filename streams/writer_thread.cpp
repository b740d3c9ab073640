#include "streams/writer_thread.h"

#if DICE_WRITER_THREAD
#include <pthread.h>
#include <signal.h>

#include <system_error>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace dice {

unsigned available_processors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1u;
  }
#endif
#if DICE_WRITER_THREAD
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1u;
#else
  return 1;
#endif
}

#if DICE_WRITER_THREAD

WriterThread::~WriterThread() {
  finish();
}

bool WriterThread::start(std::ostream& out) {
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

bool WriterThread::write(const char* data, std::size_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return data_ == nullptr; });
  if (failed_) {
    return false;
  }
  data_ = data;
  size_ = size;
  changed_.notify_all();
  return true;
}

bool WriterThread::finish() {
  if (!thread_.joinable()) {
    return !failed_;
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return data_ == nullptr; });
    closing_ = true;
    changed_.notify_all();
  }
  thread_.join();
  return !failed_;
}

void WriterThread::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return data_ != nullptr || closing_; });
    if (data_ == nullptr) {
      return;
    }
    const char* data = data_;
    const auto size = static_cast<std::streamsize>(size_);
    lock.unlock();
    const bool wrote = static_cast<bool>(out_->write(data, size));
    lock.lock();
    failed_ = failed_ || !wrote;
    data_ = nullptr;
    changed_.notify_all();
  }
}

#else

WriterThread::~WriterThread() = default;

bool WriterThread::start(std::ostream& /*out*/) {
  return false;
}

bool WriterThread::write(const char* /*data*/, std::size_t /*size*/) {
  return false;
}

bool WriterThread::finish() {
  return true;
}

#endif

}  // namespace dice
