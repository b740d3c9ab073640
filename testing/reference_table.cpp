/*
 * Builds the expected text with a plain generator, drawing two words for each roll.
 * reference_table() joins the header to the rows from 0 on.
 */
#include "testing/reference_table.h"

#include <cstdio>
#include <random>

std::string reference_header(std::uint32_t seed, std::int32_t rounded_count) {
  char header[64];
  std::snprintf(header, sizeof header, "RNG Seed = %u\nNumber of rolls = %d\n", seed,
                rounded_count);
  return header;
}

std::string reference_table(std::uint32_t seed, std::int32_t rounded_count) {
  return reference_header(seed, rounded_count) + reference_rows(seed, 0, rounded_count);
}

std::string reference_rows(std::uint32_t seed, std::int32_t first_row_start,
                           std::int32_t end_row_start, unsigned long long words_before) {
  std::mt19937 generator(seed);
  // Counts words, not rolls: a row takes 20, so rows that continue a table from label 30 need 60
  // here.
  generator.discard(words_before);
  std::string text;
  char line[64];
  for (std::int32_t row_start = first_row_start; row_start < end_row_start; row_start += 10) {
    std::snprintf(line, sizeof line, "%4d:  ", row_start);
    text += line;
    for (int roll = 0; roll < 10; ++roll) {
      // Separate statements fix which die is drawn first; the order of evaluation of a call's
      // arguments is unspecified.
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
