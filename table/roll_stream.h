// The table's rolls as they are rolled, for each of its outputs (the text, the CSV, the bytes, the
// counts, and the check of a table): a generator of the stream's own, seeded and jumped ahead to
// the first roll wanted, rolls a block of words at a time into indices of two pairs
// (roll_block.h), which the stream gives out in runs of any length, keeping what is left of a
// block for the next run. Every output takes its rolls from a stream of its own, so that any
// number of them may be open at once.

#ifndef DICE_ROLL_STREAM_H_
#define DICE_ROLL_STREAM_H_

#include <cstddef>
#include <cstdint>

#include "random/mersenne_twister.h"
#include "table/roll_block.h"

namespace dice {

// A block of words rolls this many rolls: two for each index of two pairs.
constexpr int kRollsPerBlock = 2 * kTwoPairsPerBlock;

// The most rolls a run holds: five blocks, which roll 156 rows of ten, so that rows and blocks
// keep in step.
constexpr int kBlocksPerRun = 5;
constexpr int kRollsPerRun = kBlocksPerRun * kRollsPerBlock;

// Rolls given at once: the rolls from `first` up to, not including, `end`, counted from the first
// pair of the index at `two_pairs`. `first` is 1 where the run starts with the second pair of an
// index, and 0 otherwise.
struct RollRun {
  const std::uint16_t* two_pairs;
  int first;
  int end;

  // The number of rolls.
  int size() const { return end - first; }

  // The pair (its index, kPairKinds of them) of the run's roll `roll`, counted from 0.
  int pair(int roll) const {
    const int at = first + roll;
    return pair_of(two_pairs[at / 2], at % 2 != 0);
  }
};

class RollStream {
 public:
  // No rolls.
  RollStream() = default;

  // The rolls of the table for `seed` and `roll_count`, rounded up to whole rows of ten as the
  // table is (none where `roll_count` is 0 or less), from roll `first_roll` up to, not including,
  // `end_roll`, both taken into 0 to the rounded count. Seeds the generator and jumps it ahead to
  // `first_roll`, two words a roll, which takes the same short time for any roll.
  RollStream(std::uint32_t seed, std::int32_t roll_count, std::int64_t first_roll,
             std::int64_t end_roll, RollBlock roll = roll_block_on(fastest_roll_path()));

  // The next `roll_count` rolls (0 or more) of `generator` as it stands, wherever that is in its
  // sequence, from a copy of it: for tests that make rows far into a table without the draws
  // before them.
  RollStream(const rng::GeneratorState& generator, std::int64_t roll_count, RollBlock roll);

  // The roll, counted in the table, that the stream started at.
  std::int64_t first_roll() const { return first_roll_; }

  // The rolls not given yet.
  std::int64_t rolls_left() const { return rolls_left_; }

  // Gives the next rolls: `max_rolls` of them, but no more than are left nor than kRollsPerRun.
  // The run stays as it is until the next call, and starts with the second pair of an index only
  // where the rolls given before it are odd in number.
  RollRun next_run(int max_rolls);

  // Passes over the next `roll_count` rolls (no more than are left), rolling them.
  void skip(std::int64_t roll_count);

  // The generator, as far as the stream has drawn from it.
  const rng::GeneratorState& generator() const { return generator_; }

 private:
  rng::GeneratorState generator_{};
  RollBlock roll_ = nullptr;
  std::int64_t first_roll_ = 0;
  std::int64_t rolls_left_ = 0;
  // The rolls rolled and not given yet, from `pending_first_` up to `pending_end_`, counted in
  // rolls from the start of two_pairs_.
  int pending_first_ = 0;
  int pending_end_ = 0;
  // Room for a run that begins with what is left of a block (less than a run, and up to one index
  // more for a second pair alone), and the blocks rolled after it, the last one's padding included.
  std::uint16_t two_pairs_[std::size_t{kBlocksPerRun} * kTwoPairsPerBlock + kTwoPairsWritten] = {};
};

}  // namespace dice

#endif  // DICE_ROLL_STREAM_H_
