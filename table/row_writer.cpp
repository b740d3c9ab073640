#include "table/row_writer.h"

#include <array>
#include <atomic>

#include "table/roll_block.h"

namespace dice {
namespace {

// The texts of all two-pair combinations, "a-b  c-d  " for the index 36 * (6a + b) + (6c + d) of
// faces a to d (0 to 5), each padded to kTwoPairsCopySize bytes. The padding starts with a line
// end: the next copy overwrites it, and after a row's last two pairs it ends the row.
using TwoPairsText = std::array<char, kTwoPairsCopySize>;
constexpr std::array<TwoPairsText, kTwoPairsCombinations> kTwoPairsTexts = [] {
  std::array<TwoPairsText, kTwoPairsCombinations> texts{};
  for (std::size_t index = 0; index < texts.size(); ++index) {
    const char faces[4] = {
        static_cast<char>('1' + index / 216), static_cast<char>('1' + index / 36 % 6),
        static_cast<char>('1' + index / 6 % 6), static_cast<char>('1' + index % 6)};
    texts[index] = {faces[0], '-', faces[1], ' ', ' ', faces[2], '-', faces[3], ' ', ' ', '\n'};
  }
  return texts;
}();

// Copies the text of two pairs, with its padding, to `at`. The fence after the copy emits no
// instruction; it only keeps the compiler from cutting the copy down to the ten bytes that the
// next copy leaves standing, which clang does, storing eight bytes and two instead of sixteen.
inline void put_two_pairs(char* at, std::uint16_t index) {
  std::copy_n(kTwoPairsTexts[index].data(), kTwoPairsCopySize, at);
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace

std::size_t write_rows(char* buffer, const std::uint16_t* two_pairs, int rows, RowLabel& label) {
  // From one row to the next only the label's tens digit changes, but for the carry every tenth
  // row. That digit is kept here and stored into each row after its label: changing one byte of the
  // label's text and then copying sixteen bytes of it would make the processor wait, each row,
  // for the small store to reach memory before the wide load can read it.
  constexpr std::size_t kTens = kDecimalEnd - 1;
  char* const label_text = label.tens.text;
  char tens = label_text[kTens];
  char* text = buffer;
  for (int row = 0; row < rows; ++row) {
    // Fixed-size copies, with std::copy_n rather than memcpy: with _FORTIFY_SOURCE, a memcpy into
    // a buffer whose room is known only at run time becomes a checked library call per copy. The
    // caller sees to the room (kRowStoreReach).
    std::copy_n(label_text + label.first, kRowLabelCopySize, text);
    text[kTens - label.first] = tens;
    text += label.length;
    // Written out, not a loop, so that the copies are unrolled at -O2 as at -O3.
    static_assert(kTwoPairsPerRow == 5, "a copy for each two pairs of a row");
    put_two_pairs(text, two_pairs[0]);
    put_two_pairs(text + kTwoPairsLength, two_pairs[1]);
    put_two_pairs(text + 2 * kTwoPairsLength, two_pairs[2]);
    put_two_pairs(text + 3 * kTwoPairsLength, two_pairs[3]);
    put_two_pairs(text + 4 * kTwoPairsLength, two_pairs[4]);
    text += kTwoPairsPerRow * kTwoPairsLength + 1;  // past the line end the last copy wrote
    two_pairs += kTwoPairsPerRow;
    if (tens == '9' || tens == ' ') {  // a carry, or the first tens digit: in the label itself
      label_text[kTens] = tens;
      advance_row_label(label);
      tens = label_text[kTens];
    } else {
      ++tens;
    }
  }
  label_text[kTens] = tens;
  return static_cast<std::size_t>(text - buffer);
}

}  // namespace dice
