// The rolls of a roll table as bytes, for programs that take the dice as numbers rather than as
// text: two bytes a roll, the first die and then the second, each 1 to 6, the rolls in the
// table's order. Taken from the table's rolls (roll_stream.h) and given a buffer at a time, so
// that any number of rolls takes the same memory.

#ifndef DICE_ROLL_BYTES_H_
#define DICE_ROLL_BYTES_H_

#include <cstddef>
#include <cstdint>

#include "table/roll_block.h"
#include "table/roll_stream.h"

namespace dice {

// The bytes of one roll.
constexpr std::size_t kBytesPerRoll = 2;

// The rolls of a table as bytes, a buffer at a time, rolled with a generator of their own.
class RollBytes {
 public:
  // No rolls.
  RollBytes() = default;

  // The rolls of the table of `roll_count` rolls, rounded up to whole rows of ten as the table is,
  // from roll `first_roll` (counted from 0) to the table's end; the generator jumps ahead to that
  // roll, which takes the same short time for any roll. Nothing to give where `roll_count` is 0 or
  // less, or `first_roll` is below 0 or not below the rounded count.
  RollBytes(std::uint32_t seed, std::int32_t roll_count, std::int64_t first_roll,
            RollBlock roll = roll_block_on(fastest_roll_path()));

  // Writes the next rolls into `buffer`, as many whole rolls as its `capacity` bytes hold, and
  // returns the number of bytes written: 0 once all are given (or where `capacity` holds no roll).
  std::size_t next_part(std::uint8_t* buffer, std::size_t capacity);

  // The rolls still to give.
  std::int32_t rolls_left() const { return static_cast<std::int32_t>(rolls_.rolls_left()); }

 private:
  RollStream rolls_;
};

}  // namespace dice

#endif  // DICE_ROLL_BYTES_H_
