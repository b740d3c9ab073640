// The one rule by which text becomes a number, for command-line arguments and standard input
// alike: skip white space, take an optional "+" or "-", then decimal digits. Each digit updates
// the value as value * 10 + digit modulo 2^32 (no overflow check: long numbers wrap), and a "-"
// negates the result modulo 2^32. What follows the digits is left unread in the stream.
//
// If no digit is found (empty text, a lone sign, letters, end of input), or a read of the stream
// fails (it goes bad) before the character that ends the number, the target keeps its value. The
// white space and the sign it passed over are consumed; the first other character stays unread
// for the next read.

#ifndef DICE_NUMBER_READER_H_
#define DICE_NUMBER_READER_H_

#include <cstdint>
#include <istream>

namespace dice {

// Whether `c` is white space as the rule skips it: space, tab, line feed, carriage return, vertical
// tab and form feed (the classic set, spelled out so that no locale can change it).
bool is_blank(int c);

// Reads a number from `in` into `value` as an unsigned 32-bit word (so "-1" gives 4294967295).
// Returns whether a number was found; `value` is unchanged when not.
bool read_unsigned(std::istream& in, std::uint32_t& value);

// Reads a number from `in` into `value`, its 32 bits taken as two's complement (so "4294967295"
// gives -1). Returns whether a number was found; `value` is unchanged when not.
bool read_signed(std::istream& in, std::int32_t& value);

// As read_signed(), and sets `wrapped` to whether the number that the text names (its sign and all
// of its digits) lies outside the signed 32-bit range, -2147483648 to 2147483647, so that `value`
// is that number wrapped around 2^32 ("3000000000" gives -1294967296, "4294967306" gives 10).
// `wrapped` is false where no number is found.
bool read_signed(std::istream& in, std::int32_t& value, bool& wrapped);

}  // namespace dice

#endif  // DICE_NUMBER_READER_H_
