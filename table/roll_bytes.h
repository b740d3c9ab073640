// The rolls of a roll table as bytes, for programs that take the dice as numbers rather than as
// text: two bytes a roll, the first die and then the second, each 1 to 6, the rolls in the
// table's order. Rolled a block of generator words at a time as the table is (roll_block.h), and
// given a buffer at a time, so that any number of rolls takes the same memory.

#ifndef DICE_ROLL_BYTES_H_
#define DICE_ROLL_BYTES_H_

#include <cstddef>
#include <cstdint>

#include "table/roll_block.h"

namespace dice {

// The bytes of one roll.
constexpr std::size_t kBytesPerRoll = 2;

// The rolls of a table still to give, and how they are rolled. The generator is the process's
// one, as for a table: it must not be drawn from elsewhere until the rolls are given.
struct RollBytes {
  // The rolls still to give.
  std::int32_t rolls_left;
  // The indices of two pairs rolled and not given yet, from `pending_first` (in rolls, so that a
  // buffer may end between the two pairs of an index) up to `pending_end`.
  std::uint16_t pending[kTwoPairsWritten];
  int pending_first;
  int pending_end;
  // How a block of words is rolled.
  RollBlock roll;
};

// Seeds the generator with `seed` and starts the rolls of the table of `roll_count` rolls, rounded
// up to whole rows of ten as the table is, from roll `first_roll` (counted from 0) to the table's
// end; the generator jumps ahead to that roll, which takes the same short time for any roll.
// Nothing to give where `roll_count` is 0 or less, or `first_roll` is below 0 or not below the
// rounded count.
void start_roll_bytes(RollBytes& rolls, std::uint32_t seed, std::int32_t roll_count,
                      std::int64_t first_roll);

// Writes the next rolls into `buffer`, as many whole rolls as its `capacity` bytes hold, and
// returns the number of bytes written: 0 once all are given (or where `capacity` holds no roll).
std::size_t write_roll_bytes(RollBytes& rolls, std::uint8_t* buffer, std::size_t capacity);

}  // namespace dice

#endif  // DICE_ROLL_BYTES_H_
