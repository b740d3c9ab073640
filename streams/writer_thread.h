// A second thread that writes the blocks of a table while the caller rolls the next: the rolling
// and the system's copy of the last block (into the page cache, or into a pipe) then overlap. The
// bytes, their order and the report of a failed write are those of writing each block in turn.

#ifndef DICE_WRITER_THREAD_H_
#define DICE_WRITER_THREAD_H_

#include <cstddef>
#include <ostream>

// Whether this build writes on a second thread (1) or not (0) is the build's choice alone
// (CMakeLists.txt: where the system has threads, but for the static program), so that the code and
// the libraries linked never disagree.
#if !defined(DICE_WRITER_THREAD)
#error "DICE_WRITER_THREAD is set by the build (CMakeLists.txt)"
#endif

#if DICE_WRITER_THREAD
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace dice {

// Writes blocks to a stream on a thread of its own, in the order given, each in one write of the
// stream, from a ring of blocks that the caller fills: the caller takes a free block
// (next_block()), fills it and hands it over (hand_over()), and may fill the next free one while
// the thread still writes those before. A hand-over wakes the thread only where it sleeps and half
// the ring is waiting for it, and the thread wakes a caller waiting for a free block only once half
// the ring is free: whichever side is faster sleeps through half a ring at a time, rather than
// waking the other for every block, which costs more than rolling a block where processors sleep
// deeply (a virtual machine). The stream is the thread's from start() until finish(): the caller
// must not touch it meanwhile. A write that fails leaves the stream bad (its buffer keeps the
// reason, stream_error.h), no later block is written, and next_block() gives no more blocks.
// Where the build has no threads, start() fails and the caller writes in turn.
class WriterThread {
 public:
  // The most blocks a ring holds.
  static constexpr std::size_t kLargestRing = 64;

  WriterThread() = default;
  WriterThread(const WriterThread&) = delete;
  WriterThread& operator=(const WriterThread&) = delete;
  // Finishes, if started and not finished.
  ~WriterThread();

  // Starts the thread, writing to `out` from the `slots` blocks (2 to kLargestRing) of
  // `block_size` bytes each at `ring`, with every signal blocked in it but those that a write or a
  // fault raises in the thread that made it (SIGPIPE, SIGXFSZ, SIGSEGV, ...) and that the calling
  // thread has open, so that every signal acts as it would with no second thread: the rest reach
  // the calling thread, and a synchronous one blocked there (by the parent, say) is blocked in the
  // writer too. False if no thread could be started.
  bool start(std::ostream& out, char* ring, std::size_t block_size, std::size_t slots);

  // Waits until a block of the ring is free and returns it, for the caller to fill; null, once a
  // write has failed. The block is the caller's until hand_over().
  char* next_block();

  // Hands over the block that next_block() gave last, holding `size` bytes, to be written after
  // those handed over before.
  void hand_over(std::size_t size);

  // Waits until every block handed over is written and ends the thread. False if a write failed.
  bool finish();

 private:
#if DICE_WRITER_THREAD
  void run();
  // Whether half the ring is free, for a caller that waits for a block, and whether half of it
  // is handed over, for a thread that waits for blocks to write.
  bool half_free() const {
    return slots_ - (given_ - written_) >= slots_ / 2;
  }
  bool half_given() const {
    return given_ - written_ >= slots_ / 2;
  }

  std::ostream* out_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable caller_wakes_;
  std::condition_variable writer_wakes_;
  char* ring_ = nullptr;
  std::size_t block_size_ = 0;
  std::size_t slots_ = 0;
  std::size_t sizes_[kLargestRing] = {};  // of the blocks handed over and not yet written
  std::size_t given_ = 0;                 // blocks handed over, in all
  std::size_t written_ = 0;               // blocks written (or passed over after a failure)
  bool failed_ = false;
  bool closing_ = false;
  bool caller_waits_ = false;
  bool writer_waits_ = false;
#endif
};

}  // namespace dice

#endif  // DICE_WRITER_THREAD_H_
