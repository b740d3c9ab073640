#include "testing/reference_table.h"

#include <cstdio>
#include <random>

std::string reference_table(std::uint32_t seed, std::int32_t rounded_count) {
  std::mt19937 generator(seed);
  std::string text;
  char line[64];
  std::snprintf(line, sizeof line, "RNG Seed = %u\nNumber of rolls = %d\n", seed, rounded_count);
  text += line;
  for (std::int32_t row_start = 0; row_start < rounded_count; row_start += 10) {
    std::snprintf(line, sizeof line, "%4d:  ", row_start);
    text += line;
    for (int roll = 0; roll < 10; ++roll) {
      const auto first = generator() % 6 + 1;
      const auto second = generator() % 6 + 1;
      std::snprintf(line, sizeof line, "%d-%d  ", static_cast<int>(first),
                    static_cast<int>(second));
      text += line;
    }
    text += "\n";
  }
  return text;
}
