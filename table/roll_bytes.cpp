#include "table/roll_bytes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "table/roll_table.h"

namespace dice {
namespace {

// The four bytes of each index of two pairs: its first pair's dice, then its second's, 1 to 6.
constexpr auto kTwoPairsBytes = [] {
  std::array<std::array<std::uint8_t, 2 * kBytesPerRoll>, kTwoPairsCombinations> bytes{};
  for (int index = 0; index < kTwoPairsCombinations; ++index) {
    const int first = pair_of(index, false);
    const int second = pair_of(index, true);
    bytes[static_cast<std::size_t>(index)] = {
        static_cast<std::uint8_t>(first / 6 + 1), static_cast<std::uint8_t>(first % 6 + 1),
        static_cast<std::uint8_t>(second / 6 + 1), static_cast<std::uint8_t>(second % 6 + 1)};
  }
  return bytes;
}();

// Writes the rolls of `run` at `out`, and returns the end of what it wrote.
std::uint8_t* write_rolls(const RollRun& run, std::uint8_t* out) {
  int roll = run.first;
  if (roll < run.end && roll % 2 == 1) {
    // The second pair of an index alone.
    out = std::copy_n(kTwoPairsBytes[run.two_pairs[roll / 2]].data() + kBytesPerRoll, kBytesPerRoll,
                      out);
    ++roll;
  }
  for (; roll + 1 < run.end; roll += 2) {
    std::memcpy(out, kTwoPairsBytes[run.two_pairs[roll / 2]].data(), 2 * kBytesPerRoll);
    out += 2 * kBytesPerRoll;
  }
  if (roll < run.end) {
    // The first pair of an index alone.
    out = std::copy_n(kTwoPairsBytes[run.two_pairs[roll / 2]].data(), kBytesPerRoll, out);
  }
  return out;
}

}  // namespace

RollBytes::RollBytes(std::uint32_t seed, std::int32_t roll_count, std::int64_t first_roll,
                     RollBlock roll) {
  // A first roll below 0 gives nothing, rather than the table from its start.
  if (first_roll >= 0) {
    rolls_ = RollStream(seed, roll_count, first_roll, kLargestRollCount, roll);
  }
}

std::size_t RollBytes::next_part(std::uint8_t* buffer, std::size_t capacity) {
  std::int64_t left = std::min<std::int64_t>(static_cast<std::int64_t>(capacity / kBytesPerRoll),
                                             rolls_.rolls_left());
  std::uint8_t* out = buffer;
  for (; left > 0; left -= kRollsPerRun) {
    out = write_rolls(rolls_.next_run(static_cast<int>(std::min<std::int64_t>(left, kRollsPerRun))),
                      out);
  }
  return static_cast<std::size_t>(out - buffer);
}

}  // namespace dice
