// The roll table's entry points for its tests and benchmarks, beside those that the program uses
// (roll_table.h): a roll at a time, and the table, or rows without their header, on a chosen
// path.

#ifndef DICE_ROLL_TABLE_INTERNAL_H_
#define DICE_ROLL_TABLE_INTERNAL_H_

#include <cstdint>

#include "random/mersenne_twister.h"
#include "table/roll_block.h"
#include "table/roll_table.h"

namespace dice {

// Draws one roll from `generator`: `first` from the next word, `second` from the word after it,
// each the word's remainder modulo 6, plus 1.
void roll_pair(rng::GeneratorState& generator, int& first, int& second);

// RollTableParts on a chosen path.
class RollTablePartsOn : public RollTableParts {
 public:
  // The whole table for `seed` and `roll_count`, as RollTableParts(seed, roll_count) gives it.
  RollTablePartsOn(std::uint32_t seed, std::int32_t roll_count, RollPath path)
      : RollTableParts(seed, roll_count, roll_block_on(path)) {}

  // The rows whose row starts run from `first_row_start` up to, not including, `end_row_start`
  // (multiples of ten), drawn from a copy of `generator` as it stands, without a header. The
  // rows' dice do not depend on their labels, so a test can make rows with the widest labels
  // without drawing billions of words first.
  RollTablePartsOn(const rng::GeneratorState& generator, std::int32_t first_row_start,
                   std::int32_t end_row_start, RollPath path)
      : RollTableParts(generator, first_row_start, end_row_start, roll_block_on(path)) {}
};

}  // namespace dice

#endif  // DICE_ROLL_TABLE_INTERNAL_H_
