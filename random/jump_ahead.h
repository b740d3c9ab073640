// Jumping the generator ahead: the state it would reach after any number of draws, without making
// those draws.

#ifndef RANDOM_JUMP_AHEAD_H_
#define RANDOM_JUMP_AHEAD_H_

#include <cstdint>

namespace rng {

// Moves the process's generator on by `word_count` words: the next draw then gives the word that
// the draw after `word_count` draws would have given, as std::mt19937's discard() does. Counts up
// to those of the largest roll table and a block more (about 2^32) are the ones it is made for;
// any count works.
void jump_ahead(std::uint64_t word_count);

}  // namespace rng

#endif  // RANDOM_JUMP_AHEAD_H_
