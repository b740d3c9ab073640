/*
 * Finds the first byte where two texts part and quotes the line around it from each.
 */
#include "testing/same_text.h"

#include <algorithm>

namespace {

// The line of `text` that holds byte `at` (at most 200 characters of it), without its line end.
std::string line_around(const std::string& text, std::size_t at) {
  if (at >= text.size()) {
    return "(the end of the text)";
  }
  // Searching from at - 1 keeps a line end at `at` with the line it closes. Where no earlier one
  // exists, npos + 1 wraps to 0, the start of the text.
  const std::size_t start = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
  const std::size_t end = std::min(text.find('\n', at), text.size());
  return ::testing::PrintToString(text.substr(start, std::min<std::size_t>(end - start, 200)));
}

}  // namespace

::testing::AssertionResult same_text(const std::string& actual, const std::string& expected) {
  // Given both ends, mismatch() stops at the shorter text's end, so a text that is a prefix of the
  // other still counts as different.
  const auto parted = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  if (parted.first == actual.end() && parted.second == expected.end()) {
    return ::testing::AssertionSuccess();
  }
  const auto at = static_cast<std::size_t>(parted.first - actual.begin());
  const auto line = std::count(actual.begin(), parted.first, '\n') + 1;
  return ::testing::AssertionFailure()
         << "the texts differ: " << actual.size() << " bytes, expected " << expected.size()
         << "; first at byte " << at << ", in line " << line
         << ":\n  actual:   " << line_around(actual, at)
         << "\n  expected: " << line_around(expected, at);
}
