/*
 * Blocks are rolled only when the rolls pending from earlier calls fall short of the run wanted.
 * The constructors set how many rolls may be given, and next_run() counts them down. skip() goes
 * through next_run() too, so it also overwrites the last run.
 */
#include "table/roll_stream.h"

#include <algorithm>

#include "random/jump_ahead.h"
#include "table/roll_table.h"

namespace dice {

RollStream::RollStream(std::uint32_t seed, std::int32_t roll_count, std::int64_t first_roll,
                       std::int64_t end_roll, RollBlock roll)
    : roll_(roll) {
  rng::seed_generator(generator_, seed);
  const std::int64_t rounded_count = roll_count > 0 ? rounded_roll_count(roll_count) : 0;
  first_roll_ = std::clamp<std::int64_t>(first_roll, 0, rounded_count);
  // The lower bound is first_roll_, so an end before the start leaves no rolls: 20 to 10 of 30
  // gives 20 - 20 = 0.
  rolls_left_ = std::clamp<std::int64_t>(end_roll, first_roll_, rounded_count) - first_roll_;
  if (rolls_left_ > 0) {
    // Two words a roll.
    rng::jump_ahead(generator_, std::uint64_t{2} * static_cast<std::uint64_t>(first_roll_));
  }
}

RollStream::RollStream(const rng::GeneratorState& generator, std::int64_t roll_count,
                       RollBlock roll)
    : generator_(generator), roll_(roll), rolls_left_(std::max<std::int64_t>(roll_count, 0)) {}

RollRun RollStream::next_run(int max_rolls) {
  const int wanted =
      static_cast<int>(std::min<std::int64_t>({std::max(max_rolls, 0), rolls_left_, kRollsPerRun}));
  int first = pending_first_;
  int end = pending_end_;
  if (end - first < wanted) {
    // What is left of the last block goes to the front, whole indices, and blocks after it.
    const int from = first / 2;
    if (first < end) {
      std::copy(two_pairs_ + from, two_pairs_ + end / 2, two_pairs_);
    }
    // Moving by whole indices keeps each roll's parity: pending 311 to 312 becomes 1 to 2, and a
    // full run then rolls five blocks, to 1562.
    first -= 2 * from;
    end -= 2 * from;
    for (; end - first < wanted; end += kRollsPerBlock) {
      roll_(generator_, two_pairs_ + end / 2);
    }
  }
  pending_first_ = first + wanted;
  pending_end_ = end;
  rolls_left_ -= wanted;
  return RollRun{two_pairs_ + first / 2, first % 2, first % 2 + wanted};
}

void RollStream::skip(std::int64_t roll_count) {
  // 3121 rolls pass as 1560, 1560 and 1.
  for (std::int64_t left = std::min(roll_count, rolls_left_); left > 0; left -= kRollsPerRun) {
    next_run(static_cast<int>(std::min<std::int64_t>(left, kRollsPerRun)));
  }
}

}  // namespace dice
