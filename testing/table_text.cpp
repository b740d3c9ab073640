/*
 * Gathers a table's parts into one string through a single reused buffer, until done() is true.
 */
#include "testing/table_text.h"

#include <vector>

std::string table_text(dice::RollTableParts& parts, std::size_t capacity) {
  std::vector<char> buffer(capacity);
  std::string text;
  while (!parts.done()) {
    // Only as many bytes as next_part() returns are kept.
    text.append(buffer.data(), parts.next_part(buffer.data(), buffer.size()));
  }
  return text;
}

std::string table_text(std::uint32_t seed, std::int32_t roll_count) {
  dice::RollTableParts parts(seed, roll_count);
  return table_text(parts);
}
