#include "streams/table_output.h"

#include <algorithm>

#include "streams/writer_thread.h"

namespace dice {

void write_table_parts(std::ostream& out, RollTableParts& parts, std::size_t block_size,
                       OutputWriting writing) {
  // In static storage, like the generator: far too large for a small stack (a thread's, or a
  // process's under a low limit). On a writer thread, the next part is rolled into one of two
  // buffers while the other is written; a process that writes in turn never touches them.
  static char buffer[kOutputBlockSize];
#if DICE_WRITER_THREAD
  static char writer_buffers[2][kWriterBlockSize];
  WriterThread writer;
  if (writing == OutputWriting::kOnWriterThread && writer.start(out)) {
    const std::size_t writer_block = std::clamp(block_size, kSmallestOutputBlock, kWriterBlockSize);
    for (std::size_t next = 0; !parts.done(); next = 1 - next) {
      char* const block = writer_buffers[next];
      if (!writer.write(block, parts.next_part(block, writer_block))) {
        break;
      }
    }
    writer.finish();
    return;
  }
#else
  static_cast<void>(writing);  // no threads: in turn
#endif
  const std::size_t output_block = std::clamp(block_size, kSmallestOutputBlock, kOutputBlockSize);
  while (!parts.done()) {
    if (!out.write(buffer, static_cast<std::streamsize>(parts.next_part(buffer, output_block)))) {
      return;
    }
  }
}

void print_roll_table(std::ostream& out, std::uint32_t seed, std::int32_t roll_count,
                      std::size_t block_size, OutputWriting writing) {
  RollTableParts parts(seed, roll_count);
  write_table_parts(out, parts, block_size, writing);
}

}  // namespace dice
