/*
 * Holds labels, made afresh or counted up, to what snprintf gives, and checks that the longest
 * stays inside its text.
 */
#include "table/row_label.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace dice {
namespace {

std::string text_of(const RowLabel& label) {
  return std::string(label.tens.text + label.first, label.length);
}

std::string printf_label(std::int32_t row_start) {
  char text[32];
  std::snprintf(text, sizeof text, "%4d:  ", row_start);
  return text;
}

// Counting up must give, row after row, what "%4d:  " gives: across every change of width, up to
// the last row start of the largest table.
TEST(RowLabel, CountsUpAsPrintfFormatsIt) {
  const struct {
    std::int32_t from;
    std::int32_t to;
  } ranges[] = {
      {0, 100000},
      {999990, 1000010},
      {99999900, 100000100},
      {999999000, 1000001000},
      {2147480000, 2147483630},
  };
  for (const auto& range : ranges) {
    RowLabel label = row_label_at(range.from);
    // The end is tested between comparing and stepping, so `to` itself is compared and the label
    // not advanced past it.
    for (std::int32_t row_start = range.from;; row_start += 10) {
      // Later labels are counted up from this one, so the first mismatch ends the test.
      ASSERT_EQ(text_of(label), printf_label(row_start)) << "counted up from " << range.from;
      if (row_start == range.to) {
        break;
      }
      advance_row_label(label);
    }
  }
}

TEST(RowLabel, StartsAtAnyRowStart) {
  // 1000 just fills the four characters; 10000 is the first here to need five.
  for (const std::int32_t row_start :
       {0, 10, 990, 1000, 10000, 999999990, 1000000000, 2147483630}) {
    EXPECT_EQ(text_of(row_label_at(row_start)), printf_label(row_start));
  }
}

TEST(RowLabel, LongestLabelFitsItsText) {
  // Ten digits: first is 0 and the label spans 13 characters.
  const RowLabel label = row_label_at(2147483630);
  EXPECT_EQ(label.length, kLongestRowLabel);
  EXPECT_LE(label.first + label.length, sizeof label.tens.text);
}

}  // namespace
}  // namespace dice
