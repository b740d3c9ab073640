/*
 * Keeps one buffer and at most one open table between calls, so their order matters: the caller
 * writes both texts, opens, then pulls until 0.
 */
#include "dice/table_export.h"

#include <optional>
#include <sstream>
#include <string>
#include <type_traits>

#include "dice/number_reader.h"
#include "dice/roll_table.h"

namespace {

char buffer[dice::kOutputBlockSize];
std::optional<dice::RollTableParts> table;

// The number in `length` bytes of the buffer from `first`, read as the program reads an argument.
template <typename Number>
Number read_argument(std::size_t first, std::size_t length) {
  std::istringstream text(std::string(buffer + first, length));
  Number value = 0;
  if constexpr (std::is_signed_v<Number>) {
    dice::read_signed(text, value);
  } else {
    dice::read_unsigned(text, value);
  }
  return value;
}

}  // namespace

char* dice_table_buffer() {
  return buffer;
}

std::size_t dice_table_buffer_size() {
  return sizeof buffer;
}

std::uint64_t dice_table_open(std::size_t seed_length, std::size_t count_length) {
  // Comes before the length check, so that a refused open leaves nothing to pull.
  table.reset();
  // Subtracting from the size, instead of adding the lengths, keeps a huge count_length from
  // wrapping past the check.
  if (seed_length > sizeof buffer || count_length > sizeof buffer - seed_length) {
    return 0;
  }
  const auto seed = read_argument<std::uint32_t>(0, seed_length);
  const auto roll_count = read_argument<std::int32_t>(seed_length, count_length);
  table.emplace(seed, roll_count);
  return roll_count > 0 ? dice::roll_table_size(seed, roll_count) : 0;
}

std::size_t dice_table_pull() {
  // Each part may overwrite the texts, which dice_table_open() has already turned into numbers.
  return table ? table->next_part(buffer, sizeof buffer) : 0;
}
