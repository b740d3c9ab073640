// Compares two texts for tests, and on a difference says where they part: their sizes, and the
// number and both versions of the first line that differs, instead of printing megabytes of
// table.

#ifndef TESTING_SAME_TEXT_H_
#define TESTING_SAME_TEXT_H_

#include <gtest/gtest.h>

#include <string>

// Use as EXPECT_TRUE(same_text(actual, expected)).
::testing::AssertionResult same_text(const std::string& actual, const std::string& expected);

#endif  // TESTING_SAME_TEXT_H_
