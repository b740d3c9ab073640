/*
 * Each read comes only after its prompt was flushed; a failed write returns before the input is
 * touched.
 */
#include "program/dialogue.h"

#include "numbers/number_reader.h"

namespace dice {

void prompt_for_parameters(std::istream& in, std::ostream& out, std::uint32_t& seed,
                           std::int32_t& roll_count) {
  if (!(out << "Enter RNG Seed: " << std::flush)) {
    return;
  }
  read_unsigned(in, seed);
  if (!(out << "Enter number of rolls: " << std::flush)) {
    return;
  }
  read_signed(in, roll_count);
}

void wait_for_return(std::istream& in, std::ostream& out) {
  if (!(out << "Press return to exit\n" << std::flush)) {
    return;
  }
  // After a count typed as "12" and return, this takes the leftover line end, so the second get()
  // waits.
  in.get();
  in.get();
}

}  // namespace dice
