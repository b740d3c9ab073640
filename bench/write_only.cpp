// The floor a table's output is measured against: writes as many bytes as `dice SEED ROLLS` prints
// (for a positive count) from a ready buffer, through the stream dice writes with, in
// blocks of the size dice writes. No generator, no formatting: the cost of the stream, the system
// calls and the reader alone.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "streams/file_output.h"
#include "streams/output_plan.h"
#include "streams/table_output.h"
#include "table/roll_table.h"

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: write_only SEED ROLLS\n");
    return 2;
  }
  const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const long long roll_count = std::min(std::atoll(argv[2]), 2147483647LL);

  const auto size =
      static_cast<long long>(dice::roll_table_size(seed, static_cast<std::int32_t>(roll_count)));
  dice::FileOutput output(1);  // as dice writes
  std::ostream out(&output);
  const std::size_t block_size =
      dice::prepare_standard_output(static_cast<std::uint64_t>(size)).block_size;
  static char block[dice::kOutputBlockSize];  // in blocks of the size dice writes
  std::fill(std::begin(block), std::end(block), '6');
  for (long long left = size; left > 0;) {
    const auto chunk =
        static_cast<std::streamsize>(std::min<long long>(left, static_cast<long long>(block_size)));
    if (!out.write(block, chunk)) {
      return 1;
    }
    left -= chunk;
  }
  return out.flush() ? 0 : 1;
}
