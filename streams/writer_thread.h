// A second thread that writes the blocks of a table while the caller rolls the next: the rolling
// and the system's copy of the last block (into the page cache, or into a pipe) then overlap. The
// bytes, their order and the report of a failed write are those of writing each block in turn.

#ifndef DICE_WRITER_THREAD_H_
#define DICE_WRITER_THREAD_H_

#include <cstddef>
#include <ostream>

// Whether this build can write on a second thread. A build may set it (0 for a static program or
// one for a system without threads); otherwise systems with POSIX threads can, others cannot.
#if !defined(DICE_WRITER_THREAD)
#if (defined(__unix__) || defined(__APPLE__)) && !defined(__wasi__)
#define DICE_WRITER_THREAD 1
#else
#define DICE_WRITER_THREAD 0
#endif
#endif

#if DICE_WRITER_THREAD
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace dice {

// The number of processors this process may run on (its affinity, where the system tells it),
// at least 1.
unsigned available_processors();

// Writes blocks to a stream on a thread of its own, one block at a time, in the order given, each
// in one write of the stream. The stream is the thread's from start() until finish(): the caller
// must not touch it meanwhile. A write that fails leaves the stream bad (its buffer keeps the
// reason, stream_error.h), and no later block is written. Where the build has no threads, start()
// fails and the caller writes in turn.
class WriterThread {
 public:
  WriterThread() = default;
  WriterThread(const WriterThread&) = delete;
  WriterThread& operator=(const WriterThread&) = delete;
  // Finishes, if started and not finished.
  ~WriterThread();

  // Starts the thread, writing to `out`, with every signal blocked in it but those that a write
  // or a fault raises in the thread that made it (SIGPIPE, SIGXFSZ, SIGSEGV, ...) and that the
  // calling thread has open, so that every signal acts as it would with no second thread: the
  // rest reach the calling thread, and a synchronous one blocked there (by the parent, say) is
  // blocked in the writer too. False if no thread could be started.
  bool start(std::ostream& out);

  // Waits until the block given before is written, then hands over the `size` bytes at `data`,
  // which must stay untouched until the next call of write() or finish() returns. False,
  // handing nothing over, once a write has failed.
  bool write(const char* data, std::size_t size);

  // Waits until the last block given is written and ends the thread. False if a write failed.
  bool finish();

 private:
#if DICE_WRITER_THREAD
  void run();

  std::ostream* out_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const char* data_ = nullptr;  // the block being written, or null when the thread is idle
  std::size_t size_ = 0;
  bool failed_ = false;
  bool closing_ = false;
#endif
};

}  // namespace dice

#endif  // DICE_WRITER_THREAD_H_
