#include "numbers/roll_index.h"

#include <cstddef>

#include "numbers/number_reader.h"

namespace dice {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Whether `body` (no blanks around it) is digits alone, or in groups of three after a first of one
// to three, with one separator (a comma or a space), the same throughout, between two groups.
bool is_index(std::string_view body) {
  std::size_t first = 0;
  while (first < body.size() && is_digit(body[first])) {
    ++first;
  }
  if (first == 0) {
    return false;
  }
  if (first == body.size()) {
    return true;
  }
  if (first > 3) {
    return false;
  }
  const char separator = body[first];
  if (separator != ',' && separator != ' ') {
    return false;
  }
  // From here on: a separator, then three digits, again and again to the end.
  for (std::size_t at = first; at < body.size(); at += 4) {
    if (body.size() - at < 4 || body[at] != separator || !is_digit(body[at + 1]) ||
        !is_digit(body[at + 2]) || !is_digit(body[at + 3])) {
      return false;
    }
  }
  return true;
}

}  // namespace

RollIndex read_roll_index(std::string_view text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && is_blank(text[start])) {
    ++start;
  }
  while (end > start && is_blank(text[end - 1])) {
    --end;
  }
  const std::string_view body = text.substr(start, end - start);
  RollIndex index;
  if (body.empty()) {
    index.fault = RollIndexFault::kEmpty;
    return index;
  }
  if (!is_index(body)) {
    bool digits_and_separators = true;
    for (const char c : body) {
      digits_and_separators = digits_and_separators && (is_digit(c) || c == ',' || c == ' ');
    }
    index.fault = body[0] == '+' || body[0] == '-' ? RollIndexFault::kSign
                  : digits_and_separators          ? RollIndexFault::kGroups
                                                   : RollIndexFault::kNotDigits;
    return index;
  }
  index.fault = RollIndexFault::kNone;
  for (const char c : body) {
    if (!is_digit(c) || (c == '0' && index.digits.empty())) {
      continue;
    }
    index.digits += c;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    index.roll = index.roll > (UINT64_MAX - digit) / 10 ? UINT64_MAX : index.roll * 10 + digit;
  }
  if (index.digits.empty()) {
    index.digits.push_back('0');  // empty: the index is 0
  }
  return index;
}

}  // namespace dice
