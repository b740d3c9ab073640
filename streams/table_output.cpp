#include "streams/table_output.h"

#include <algorithm>

#include "streams/writer_thread.h"

namespace dice {

void write_table_parts(std::ostream& out, RollTableParts& parts, std::size_t block_size,
                       OutputWriting writing) {
  // In static storage: far too large for a small stack (a thread's, or a process's under a low
  // limit). A process that writes in turn never touches the writer's ring.
  static char buffer[kOutputBlockSize];
  const std::size_t output_block = std::clamp(block_size, kSmallestOutputBlock, kOutputBlockSize);
#if DICE_WRITER_THREAD
  static char ring[kWriterRingBlocks * kOutputBlockSize];
  WriterThread writer;
  if (writing == OutputWriting::kOnWriterThread &&
      writer.start(out, ring, kOutputBlockSize, kWriterRingBlocks)) {
    while (!parts.done()) {
      char* const block = writer.next_block();
      if (block == nullptr) {
        break;
      }
      writer.hand_over(parts.next_part(block, output_block));
    }
    writer.finish();
    return;
  }
#else
  static_cast<void>(writing);  // no threads: in turn
#endif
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
