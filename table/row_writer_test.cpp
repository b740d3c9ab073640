#include "table/row_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "table/row_label.h"

namespace dice {
namespace {

// The rows as printf writes them, from the same indices: each index 36 * (6a + b) + (6c + d)
// stands for the pairs a-b and c-d (faces 0 to 5, printed from 1).
std::string printf_rows(std::int32_t first_row_start, const std::vector<std::uint16_t>& indices) {
  std::string text;
  char part[32];
  for (std::size_t at = 0; at < indices.size(); ++at) {
    if (at % kTwoPairsPerRow == 0) {
      std::snprintf(part, sizeof part, "%4d:  ",
                    first_row_start + static_cast<std::int32_t>(at / kTwoPairsPerRow) * 10);
      text += part;
    }
    const int index = indices[at];
    std::snprintf(part, sizeof part, "%d-%d  %d-%d  ", index / 216 + 1, index / 36 % 6 + 1,
                  index / 6 % 6 + 1, index % 6 + 1);
    text += part;
    if (at % kTwoPairsPerRow == kTwoPairsPerRow - 1) {
      text += "\n";
    }
  }
  return text;
}

// Rows from every two-pair index, with labels that carry into the hundreds, widen to five digits
// and reach the last row of the largest table; the label goes on past the rows written. The
// buffer has just the room the header asks for, so a write past it is a sanitizer report.
TEST(RowWriter, WritesRowsAsPrintfWouldFromTheirIndices) {
  std::vector<std::uint16_t> every_index;
  for (int index = 0; index < 1300; ++index) {
    every_index.push_back(static_cast<std::uint16_t>(index % 1296));
  }
  const struct {
    std::int32_t first_row_start;
    int rows;
  } cases[] = {{0, 260}, {90, 3}, {990, 2}, {9990, 2}, {99990, 12}, {2147483620, 2}};
  for (const auto& c : cases) {
    const std::vector<std::uint16_t> indices(every_index.begin(),
                                             every_index.begin() + c.rows * kTwoPairsPerRow);
    std::vector<char> buffer(static_cast<std::size_t>(c.rows - 1) * kLongestRow + kRowStoreReach);
    RowLabel label = row_label_at(c.first_row_start);
    const std::size_t length = write_rows(buffer.data(), indices.data(), c.rows, label);
    EXPECT_EQ(std::string(buffer.data(), length), printf_rows(c.first_row_start, indices))
        << c.first_row_start;
    const RowLabel next = row_label_at(c.first_row_start + c.rows * 10);
    EXPECT_EQ(std::string(label.tens.text + label.first, label.length),
              std::string(next.tens.text + next.first, next.length))
        << c.first_row_start;
  }
}

}  // namespace
}  // namespace dice
