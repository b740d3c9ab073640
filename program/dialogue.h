// The console dialogue of an interactive run: the two prompts for the run parameters and the
// closing wait. Input is one character stream: each read takes only what it needs, and what it
// leaves (the rest of the line, its line end) is where the next read starts.

#ifndef DICE_DIALOGUE_H_
#define DICE_DIALOGUE_H_

#include <cstdint>
#include <istream>
#include <ostream>

namespace dice {

// Prompts for the seed and the number of rolls on `out`, flushing after each prompt, and reads
// each from `in` by the number-reading rule. A value that cannot be read is left as it was. Both
// prompts are written even when the first read finds nothing; a failed flush ends the dialogue.
void prompt_for_parameters(std::istream& in, std::ostream& out, std::uint32_t& seed,
                           std::int32_t& roll_count);

// Writes "Press return to exit", flushes it so that it is seen before the program blocks, then
// reads and discards two characters from `in` (returning at once at the end of the input).
void wait_for_return(std::istream& in, std::ostream& out);

}  // namespace dice

#endif  // DICE_DIALOGUE_H_
