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

#include "dice/dice_roller.h"
#include "dice/number_reader.h"
#include "dice/roll_table.h"
#include "testing/reference_table.h"

namespace {

// Tables above this many rolls are skipped, to keep each run short.
constexpr std::int32_t kMostRolls = 100000;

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
  std::int32_t roll_count = 0;
  std::istringstream seed_source(interactive ? input : pieces[0]);
  read_unsigned(seed_source, seed);
  if (interactive) {
    read_signed(seed_source, roll_count);
  } else {
    std::istringstream count_source(pieces[1]);
    read_signed(count_source, roll_count);
  }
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
  const int status = run_dice_roller(static_cast<int>(argv.size() - 1), argv.data(), in, out, err);

  check(status == 0, "exit status 0");
  check(err.str().empty(), "nothing on standard error");
  std::string expected = interactive ? "Enter RNG Seed: Enter number of rolls: " : "";
  if (roll_count > 0) {
    expected += reference_table(seed, rounded_roll_count(roll_count));
    expected += interactive ? "Press return to exit\n" : "";
  }
  check(out.str() == expected, "output is the prompts and the whole table");
  return 0;
}
