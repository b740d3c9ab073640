// Fuzz target: runs the whole program in-process on arbitrary arguments and standard input, and
// checks that it ends with status 0 and prints exactly what an independent rendering of the table
// says, or nothing but the prompts.
//
// Input layout: the bytes are split at each NUL byte. The last piece is standard input; the pieces
// before it (at most four) are the arguments. With no NUL byte the run has no arguments, so it is
// interactive and everything is standard input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "program/dice_roller.h"
#include "table/roll_table.h"
#include "testing/reference_table.h"

namespace {

// Tables above this many rolls are skipped, to keep each run short.
constexpr std::int32_t kMostRolls = 100000;

// A reading of one number from `text` at `at`, written out from the rule independently of the
// program's reader: white space (the six classic characters), one optional sign, decimal digits
// with the value modulo 2^32. Moves `at` past what the rule consumes (on a failure, the white space
// and the sign), and stores into `bits` only when a digit was found.
bool reference_read(const std::string& text, std::size_t& at, std::uint32_t& bits) {
  const auto is_space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (at < text.size() && is_space(text[at])) {
    ++at;
  }
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  std::uint64_t value = 0;
  const std::size_t digits_start = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = (value * 10 + static_cast<std::uint64_t>(text[at] - '0')) % (std::uint64_t{1} << 32);
    ++at;
  }
  if (at == digits_start) {
    return false;
  }
  bits = static_cast<std::uint32_t>(
      negative ? ((std::uint64_t{1} << 32) - value) % (std::uint64_t{1} << 32) : value);
  return true;
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      pieces.emplace_back();
    } else {
      pieces.back() += static_cast<char>(data[i]);
    }
  }
  const std::string input = pieces.back();
  pieces.pop_back();
  if (pieces.size() > 4) {
    return -1;  // keep the corpus to inputs of interest
  }

  // Find the parameters the run will use, to bound the work and to know the expected output.
  const bool interactive = pieces.size() < 2;
  std::uint32_t seed = 0;
  std::uint32_t count_bits = 0;
  std::size_t at = 0;
  reference_read(interactive ? input : pieces[0], at, seed);
  if (!interactive) {
    at = 0;
  }
  reference_read(interactive ? input : pieces[1], at, count_bits);
  // The count's 32 bits as two's complement.
  const std::int32_t roll_count =
      count_bits < 0x80000000u
          ? static_cast<std::int32_t>(count_bits)
          : static_cast<std::int32_t>(std::int64_t{count_bits} - (std::int64_t{1} << 32));
  if (roll_count > kMostRolls) {
    return 0;
  }

  std::vector<const char*> argv = {"dice"};
  for (const std::string& piece : pieces) {
    argv.push_back(piece.c_str());
  }
  argv.push_back(nullptr);
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status =
      dice::run_dice_roller(static_cast<int>(argv.size() - 1), argv.data(), in, out, err);

  check(status == 0, "exit status 0");
  check(err.str().empty(), "nothing on standard error");
  std::string expected = interactive ? "Enter RNG Seed: Enter number of rolls: " : "";
  if (roll_count > 0) {
    expected += reference_table(seed, dice::rounded_roll_count(roll_count));
    expected += interactive ? "Press return to exit\n" : "";
  }
  check(out.str() == expected, "output is the prompts and the whole table");
  return 0;
}
