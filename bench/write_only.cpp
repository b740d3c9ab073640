// The floor a table's output is measured against: writes as many bytes as `dice SEED ROLLS` prints
// (for a positive count) from a ready buffer, through std::cout set up as dice sets it up, in
// blocks of the size dice writes. No generator, no formatting: the cost of the stream, the system
// calls and the reader alone.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "dice/standard_output.h"

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: write_only SEED ROLLS\n");
    return 2;
  }
  const auto seed = static_cast<unsigned long>(std::strtoul(argv[1], nullptr, 10));
  const long long roll_count = std::atoll(argv[2]);
  const long long rounded = std::min((roll_count + 9) / 10 * 10, 2147483640LL);

  // The header, then rows of ten pairs, their labels at least four characters wide.
  long long size =
      std::snprintf(nullptr, 0, "RNG Seed = %lu\nNumber of rolls = %lld\n", seed, rounded);
  long long narrowest = 0;
  for (long long width = 4, widest = 10000; narrowest < rounded; ++width, widest *= 10) {
    size += (std::min(widest, rounded) - narrowest) / 10 * (width + 3 + 10 * 5 + 1);
    narrowest = widest;
  }

  prepare_standard_output();   // as dice does
  static char block[1 << 18];  // the size of dice's blocks
  std::fill(std::begin(block), std::end(block), '6');
  for (long long left = size; left > 0;) {
    const auto chunk = static_cast<std::streamsize>(std::min<long long>(left, sizeof block));
    if (!std::cout.write(block, chunk)) {
      return 1;
    }
    left -= chunk;
  }
  return std::cout.flush() ? 0 : 1;
}
