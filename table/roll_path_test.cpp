// Run only on emulated processors (ctest registers it where qemu's x86-64 emulator is installed),
// each of which is known to have or lack the wider instructions: the program must take the
// widest path that the processor can run. A check that asks for less than a path needs would
// take a path the processor cannot run; one that asks for more, a slower one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "table/roll_block.h"

namespace dice {
namespace {

TEST(RollPath, TakesTheWidestPathTheProcessorCanRun) {
  const char* expected = std::getenv("DICE_EXPECTED_ROLL_PATH");
  ASSERT_NE(expected, nullptr) << "DICE_EXPECTED_ROLL_PATH names the path the processor takes";
  const RollPath path = fastest_roll_path();
  const std::string name = path == RollPath::kAvx512    ? "avx512"
                           : path == RollPath::kAvx2    ? "avx2"
                           : path == RollPath::kSimd128 ? "simd128"
                                                        : "portable";
  EXPECT_EQ(name, expected);
}

}  // namespace
}  // namespace dice
