#include "table/roll_bytes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "random/jump_ahead.h"
#include "random/mersenne_twister.h"
#include "table/roll_table.h"

namespace dice {
namespace {

// A block of words rolls this many rolls: two for each index of two pairs.
constexpr int kRollsPerBlock = 2 * kTwoPairsPerBlock;

// The four bytes of each index of two pairs: its first pair's dice, then its second's, 1 to 6.
constexpr auto kTwoPairsBytes = [] {
  std::array<std::array<std::uint8_t, 2 * kBytesPerRoll>, kTwoPairsCombinations> bytes{};
  for (int index = 0; index < kTwoPairsCombinations; ++index) {
    const int first = index / 36;
    const int second = index % 36;
    bytes[static_cast<std::size_t>(index)] = {
        static_cast<std::uint8_t>(first / 6 + 1), static_cast<std::uint8_t>(first % 6 + 1),
        static_cast<std::uint8_t>(second / 6 + 1), static_cast<std::uint8_t>(second % 6 + 1)};
  }
  return bytes;
}();

// Writes the rolls from `first` up to, not including, `end` (counted in rolls from the start of
// `two_pairs`) at `out`, and returns the end of what it wrote.
std::uint8_t* write_rolls(const std::uint16_t* two_pairs, int first, int end, std::uint8_t* out) {
  if (first < end && first % 2 == 1) {
    // The second pair of an index alone.
    out = std::copy_n(kTwoPairsBytes[two_pairs[first / 2]].data() + kBytesPerRoll, kBytesPerRoll,
                      out);
    ++first;
  }
  for (; first + 1 < end; first += 2) {
    std::memcpy(out, kTwoPairsBytes[two_pairs[first / 2]].data(), 2 * kBytesPerRoll);
    out += 2 * kBytesPerRoll;
  }
  if (first < end) {
    // The first pair of an index alone.
    out = std::copy_n(kTwoPairsBytes[two_pairs[first / 2]].data(), kBytesPerRoll, out);
  }
  return out;
}

}  // namespace

void start_roll_bytes(RollBytes& rolls, std::uint32_t seed, std::int32_t roll_count,
                      std::int64_t first_roll) {
  rolls = RollBytes{};
  rolls.roll = roll_block_on(fastest_roll_path());
  rng::seed_generator(seed);
  const std::int32_t rounded_count = roll_count > 0 ? rounded_roll_count(roll_count) : 0;
  if (first_roll < 0 || first_roll >= rounded_count) {
    return;
  }
  rolls.rolls_left = static_cast<std::int32_t>(rounded_count - first_roll);
  if (first_roll > 0) {
    // Two words a roll.
    rng::jump_ahead(std::uint64_t{2} * static_cast<std::uint64_t>(first_roll));
  }
}

std::size_t write_roll_bytes(RollBytes& rolls, std::uint8_t* buffer, std::size_t capacity) {
  const int wanted = static_cast<int>(
      std::min<std::size_t>(capacity / kBytesPerRoll, static_cast<std::size_t>(rolls.rolls_left)));
  int left = wanted;
  std::uint8_t* out = buffer;
  // The rolls left from the last call's block.
  const int pending = std::min(rolls.pending_end - rolls.pending_first, left);
  out = write_rolls(rolls.pending, rolls.pending_first, rolls.pending_first + pending, out);
  rolls.pending_first += pending;
  left -= pending;
  // Whole blocks; the padding's indices are left out.
  std::uint16_t two_pairs[kTwoPairsWritten];
  for (; left >= kRollsPerBlock; left -= kRollsPerBlock) {
    rolls.roll(two_pairs);
    out = write_rolls(two_pairs, 0, kRollsPerBlock, out);
  }
  // A block begun, its rest kept for the next call.
  if (left > 0) {
    rolls.roll(rolls.pending);
    rolls.pending_first = left;
    rolls.pending_end = kRollsPerBlock;
    out = write_rolls(rolls.pending, 0, left, out);
  }
  rolls.rolls_left -= wanted;
  return static_cast<std::size_t>(out - buffer);
}

}  // namespace dice
