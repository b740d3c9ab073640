#include "dice/roll_table.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>

#include "dice/row_label.h"
#include "random/mersenne_twister.h"

// The paths for wider x86 instructions (below) are built only by g++ and clang with a GNU
// runtime: the target attribute and __builtin_cpu_supports need both, and clang for the MSVC ABI
// (which defines _MSC_VER but not __GNUC__) links no library that answers __builtin_cpu_supports.
#if defined(__GNUC__) && !defined(_MSC_VER) && (defined(__x86_64__) || defined(__i386__))
#define DICE_HAS_X86_PATHS 1
#include <immintrin.h>
#else
#define DICE_HAS_X86_PATHS 0
#endif

namespace {

// Rows are rolled two pairs of dice at a time: four words give four faces, and the faces an index
// into the texts of all 1296 combinations, "a-b  c-d  ", each padded to sixteen bytes so that it
// is copied with one fixed-size store; the row then moves on by ten. The padding starts with a
// line end: the next copy overwrites it, and after a row's last two pairs it ends the row.
constexpr std::size_t kTwoPairsLength = 10;
using TwoPairsText = std::array<char, 16>;
constexpr std::array<TwoPairsText, 1296> kTwoPairsTexts = [] {
  std::array<TwoPairsText, 1296> texts{};
  for (std::size_t index = 0; index < texts.size(); ++index) {
    const char faces[4] = {
        static_cast<char>('1' + index / 216), static_cast<char>('1' + index / 36 % 6),
        static_cast<char>('1' + index / 6 % 6), static_cast<char>('1' + index % 6)};
    texts[index] = {faces[0], '-', faces[1], ' ', ' ', faces[2], '-', faces[3], ' ', ' ', '\n'};
  }
  return texts;
}();

// A block of 624 words rolls 156 two-pair indices, and five blocks roll 156 rows of ten pairs:
// rows and blocks keep in step.
constexpr int kTwoPairsPerBlock = kGeneratorBlockSize / 4;
constexpr int kBlocksPerGroup = 5;
constexpr int kRowsPerGroup = kTwoPairsPerBlock * kBlocksPerGroup / 5;
static_assert(kGeneratorBlockSize % 4 == 0 && kTwoPairsPerBlock * kBlocksPerGroup % 5 == 0,
              "a group of blocks rolls whole rows");

// A block of generator words and 16 words of padding, as the paths below roll it.
constexpr std::size_t kPaddedBlockSize = kGeneratorBlockSize + 16;

// Draws the next block of 624 words into `words`, followed by 16 zero words of padding: the
// rolling below then works on whole vectors, and the last four indices it writes are those of the
// padding, which the caller's array has room for and overwrites or ignores.
RANDOM_ALWAYS_INLINE void draw_padded_block(std::uint32_t* words) {
  draw_block(words);
  for (std::size_t i = kGeneratorBlockSize; i < kPaddedBlockSize; ++i) {
    words[i] = 0;
  }
}

// Rolls a padded block of words into two-pair indices: each word's remainder modulo 6 is a face,
// two faces make a pair (the first die from the earlier word), two pairs an index. Each step is a
// plain loop that compilers vectorise at -O2 as at -O3, since every length is a multiple of every
// vector width. Always inlined, so that each path compiles it for its own instructions.
RANDOM_ALWAYS_INLINE void roll_words(const std::uint32_t* words, std::uint16_t* two_pairs) {
  std::uint8_t faces[kPaddedBlockSize];
  for (std::size_t i = 0; i < kPaddedBlockSize; ++i) {
    faces[i] = static_cast<std::uint8_t>(words[i] % 6u);
  }
  std::uint8_t pairs[kPaddedBlockSize / 2];
  for (std::size_t i = 0; i < kPaddedBlockSize / 2; ++i) {
    pairs[i] = static_cast<std::uint8_t>(faces[2 * i] * 6 + faces[2 * i + 1]);
  }
  for (std::size_t i = 0; i < kPaddedBlockSize / 4; ++i) {
    two_pairs[i] = static_cast<std::uint16_t>(pairs[2 * i] * 36 + pairs[2 * i + 1]);
  }
}

// The indices a path writes for one block: the block's and those of the padding.
constexpr std::size_t kTwoPairsWritten = kPaddedBlockSize / 4;

// Rolls the next block of generator words into kTwoPairsWritten two-pair indices at `two_pairs`.
void roll_block_portable(std::uint16_t* two_pairs) {
  std::uint32_t words[kPaddedBlockSize];
  draw_padded_block(words);
  roll_words(words, two_pairs);
}

// The same, built for wider instruction sets, AVX2 and AVX-512 (its foundation and its byte and
// word instructions): the compiler vectorises the generator's code eight or sixteen words wide,
// and the rolling is written out with intrinsics (below). Chosen at run time, only on processors,
// and operating systems, that support them. Everything each calls is inlined into it, so it holds
// all the code it runs. Never compile this file with a wider instruction set for the whole file
// (-mavx2, -march=haswell): an inline function that the paths share could then be emitted once,
// with the wider instructions, and the portable path would run it on processors without them.
#if DICE_HAS_X86_PATHS

// roll_words() with intrinsics, 64 words at a time: compilers vectorise `% 6` on 32-bit words with
// two 64-bit multiplies and shuffles, which took a third of the time of rolling. Here, instead:
// - A word's remainder modulo 6 is that of b0 + 4 * (b1 + b2 + b3), its bytes from the lowest,
//   since 256, 65536 and 16777216 each leave 4. One multiply-add of bytes and one of 16-bit
//   halves give that sum, at most 3315, in each 32-bit lane; packing takes it to 16 bits.
// - For s = 6q + f below 5461, f is the high half of 6 * (the low half of s * 10923): with
//   10923 = (65536 + 2) / 6, s * 10923 = 65536q + 2q + 10923f, whose low half 2q + 10923f times 6
//   is 65536f + 12q + 2f, where 12q + 2f < 65536.
// - Packed to bytes, four faces in a row, two more multiply-adds make 36 * (6a + b) + (6c + d).
// The packs work within each 128-bit lane, so the indices come out in another order, which
// permutes at the end undo. Written out without loops or arrays, so that -O2 keeps all in
// registers as -O3 does.

// The constants of those steps, for either vector width: the byte weights 1, 4, 4, 4 of a word
// (lowest first), the multiplier 10923, the weights 6 and 1 of a pair's faces, and the weights 36
// and 1 of two pairs.
constexpr int kFaceSumWeights = 0x04040401;
constexpr short kSixthMultiplier = 10923;
constexpr short kPairWeights = 0x0106;
constexpr int kTwoPairWeights = 0x00010024;

// The sums b0 + 4 * (b1 + b2 + b3) of the 16 words at `words`, in 32-bit lanes.
__attribute__((target("avx512f,avx512bw"))) RANDOM_ALWAYS_INLINE __m512i
face_sums_avx512(const std::uint32_t* words) {
  const __m512i word = _mm512_loadu_si512(words);
  return _mm512_madd_epi16(_mm512_maddubs_epi16(word, _mm512_set1_epi32(kFaceSumWeights)),
                           _mm512_set1_epi16(1));
}

// The faces of 32 words from their sums, packed to 16-bit lanes.
__attribute__((target("avx512f,avx512bw"))) RANDOM_ALWAYS_INLINE __m512i
faces_avx512(__m512i sums, __m512i more_sums) {
  const __m512i packed = _mm512_packus_epi32(sums, more_sums);
  return _mm512_mulhi_epu16(_mm512_mullo_epi16(packed, _mm512_set1_epi16(kSixthMultiplier)),
                            _mm512_set1_epi16(6));
}

// The two-pair indices of 64 words from their faces, in 32-bit lanes.
__attribute__((target("avx512f,avx512bw"))) RANDOM_ALWAYS_INLINE __m512i
indices_avx512(__m512i faces, __m512i more_faces) {
  const __m512i packed = _mm512_packus_epi16(faces, more_faces);
  return _mm512_madd_epi16(_mm512_maddubs_epi16(packed, _mm512_set1_epi16(kPairWeights)),
                           _mm512_set1_epi32(kTwoPairWeights));
}

// With AVX-512, sixteen words a vector. The index of words 4g to 4g + 3, with g = 4m + k, comes
// out at 32-bit position 4k + m; the permute puts the indices in order, in the low 16-bit halves,
// and the store takes those.
__attribute__((target("avx512f,avx512bw"))) RANDOM_ALWAYS_INLINE void roll_words_avx512(
    const std::uint32_t* words, std::uint16_t* two_pairs) {
  const __m512i in_order =
      _mm512_set_epi16(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                       30, 22, 14, 6, 28, 20, 12, 4, 26, 18, 10, 2, 24, 16, 8, 0);
  for (std::size_t i = 0; i < kPaddedBlockSize; i += 64) {
    const __m512i indices = indices_avx512(
        faces_avx512(face_sums_avx512(words + i), face_sums_avx512(words + i + 16)),
        faces_avx512(face_sums_avx512(words + i + 32), face_sums_avx512(words + i + 48)));
    _mm512_mask_storeu_epi16(two_pairs + i / 4, 0xffff,
                             _mm512_permutexvar_epi16(in_order, indices));
  }
}

// The same three steps with AVX2, eight words a vector.
__attribute__((target("avx2"))) RANDOM_ALWAYS_INLINE __m256i
face_sums_avx2(const std::uint32_t* words) {
  const __m256i word = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
  return _mm256_madd_epi16(_mm256_maddubs_epi16(word, _mm256_set1_epi32(kFaceSumWeights)),
                           _mm256_set1_epi16(1));
}
__attribute__((target("avx2"))) RANDOM_ALWAYS_INLINE __m256i faces_avx2(__m256i sums,
                                                                        __m256i more_sums) {
  const __m256i packed = _mm256_packus_epi32(sums, more_sums);
  return _mm256_mulhi_epu16(_mm256_mullo_epi16(packed, _mm256_set1_epi16(kSixthMultiplier)),
                            _mm256_set1_epi16(6));
}
__attribute__((target("avx2"))) RANDOM_ALWAYS_INLINE __m256i indices_avx2(__m256i faces,
                                                                          __m256i more_faces) {
  const __m256i packed = _mm256_packus_epi16(faces, more_faces);
  return _mm256_madd_epi16(_mm256_maddubs_epi16(packed, _mm256_set1_epi16(kPairWeights)),
                           _mm256_set1_epi32(kTwoPairWeights));
}

// With AVX2, each half of the 64 words gives its eight indices in order 0, 2, 4, 6 in the low lane
// and 1, 3, 5, 7 in the high one, which the first permutes sort. Packed together, the 16 indices
// stand in quarters 0-3, 8-11, 4-7 and 12-15, which the last permute sorts.
__attribute__((target("avx2"))) RANDOM_ALWAYS_INLINE void roll_words_avx2(
    const std::uint32_t* words, std::uint16_t* two_pairs) {
  const __m256i in_order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  for (std::size_t i = 0; i < kPaddedBlockSize; i += 64) {
    const __m256i indices =
        indices_avx2(faces_avx2(face_sums_avx2(words + i), face_sums_avx2(words + i + 8)),
                     faces_avx2(face_sums_avx2(words + i + 16), face_sums_avx2(words + i + 24)));
    const __m256i more_indices =
        indices_avx2(faces_avx2(face_sums_avx2(words + i + 32), face_sums_avx2(words + i + 40)),
                     faces_avx2(face_sums_avx2(words + i + 48), face_sums_avx2(words + i + 56)));
    const __m256i packed = _mm256_packus_epi32(_mm256_permutevar8x32_epi32(indices, in_order),
                                               _mm256_permutevar8x32_epi32(more_indices, in_order));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(two_pairs + i / 4),
                        _mm256_permute4x64_epi64(packed, 0xd8));
  }
}

__attribute__((target("avx2"))) void roll_block_avx2(std::uint16_t* two_pairs) {
  std::uint32_t words[kPaddedBlockSize];
  draw_padded_block(words);
  roll_words_avx2(words, two_pairs);
}
__attribute__((target("avx512f,avx512bw"))) void roll_block_avx512(std::uint16_t* two_pairs) {
  std::uint32_t words[kPaddedBlockSize];
  draw_padded_block(words);
  roll_words_avx512(words, two_pairs);
}
#endif

// The bytes that writing rows may store to. The longest row: a ten-digit label, five two-pair
// texts and the line end. Its stores reach further than its text: the last two-pair copy writes
// the rest of its padding past the line end, and the label is copied with a fixed-size store.
constexpr std::size_t kLongestRow = kLongestRowLabel + 5 * kTwoPairsLength + 1;
constexpr std::size_t kRowStoreReach =
    std::max({kLongestRow, kLongestRowLabel + 4 * kTwoPairsLength + sizeof(TwoPairsText),
              kRowLabelCopySize});
constexpr std::size_t kGroupStoreReach = (kRowsPerGroup - 1) * kLongestRow + kRowStoreReach;

// Rows are collected in a buffer and written a buffer at a time; a group of rows is only begun
// with room for all that it may store.
constexpr std::size_t kBufferSize = kOutputBlockSize;
constexpr std::size_t kLongestHeader = 64;
static_assert(kSmallestOutputBlock >= kLongestHeader + kGroupStoreReach,
              "a group fits after the header in the smallest block");

// Copies the text of two pairs, with its padding, to `at`. The fence after the copy emits no
// instruction; it only keeps the compiler from cutting the copy down to the ten bytes that the
// next copy leaves standing, which clang does, storing eight bytes and two instead of sixteen.
inline void put_two_pairs(char* at, std::uint16_t index) {
  std::copy_n(kTwoPairsTexts[index].data(), sizeof(TwoPairsText), at);
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Writes `rows` rows from the two-pair indices at `buffer`, and advances `label` past them.
// Returns the number of bytes of text written.
std::size_t write_rows(char* buffer, const std::uint16_t* two_pairs, int rows, RowLabel& label) {
  // From one row to the next only the label's tens digit changes, but for the carry every tenth
  // row. That digit is kept here and stored into each row after its label: changing one byte of the
  // label's text and then copying sixteen bytes of it would make the processor wait, each row,
  // for the small store to reach memory before the wide load can read it.
  constexpr std::size_t kTens = kRowLabelDigitsEnd - 2;
  char tens = label.text[kTens];
  char* text = buffer;
  for (int row = 0; row < rows; ++row) {
    // Fixed-size copies, with std::copy_n rather than memcpy: with _FORTIFY_SOURCE, a memcpy into
    // a buffer whose room is known only at run time becomes a checked library call per copy. The
    // room is checked at compile time instead (kGroupStoreReach).
    std::copy_n(label.text + label.first, kRowLabelCopySize, text);
    text[kTens - label.first] = tens;
    text += label.length;
    // Written out, not a loop, so that the copies are unrolled at -O2 as at -O3.
    put_two_pairs(text, two_pairs[0]);
    put_two_pairs(text + kTwoPairsLength, two_pairs[1]);
    put_two_pairs(text + 2 * kTwoPairsLength, two_pairs[2]);
    put_two_pairs(text + 3 * kTwoPairsLength, two_pairs[3]);
    put_two_pairs(text + 4 * kTwoPairsLength, two_pairs[4]);
    text += 5 * kTwoPairsLength + 1;  // past the line end the last copy wrote
    two_pairs += 5;
    if (tens == '9') {  // carry into the hundreds, in the label itself
      label.text[kTens] = '9';
      advance_row_label(label);
      tens = label.text[kTens];
    } else {
      tens = tens == ' ' ? '1' : static_cast<char>(tens + 1);
    }
  }
  label.text[kTens] = tens;
  return static_cast<std::size_t>(text - buffer);
}

// Writes `lead` and then the rows from `first_row_start` up to `end_row_start`.
void write_lead_and_rows(std::ostream& out, const char* lead, std::size_t lead_length,
                         std::int32_t first_row_start, std::int32_t end_row_start,
                         [[maybe_unused]] RollPath path, std::size_t block_size) {
  auto* roll = roll_block_portable;
#if DICE_HAS_X86_PATHS
  if (roll_path_available(path)) {
    roll = path == RollPath::kAvx512 ? roll_block_avx512
           : path == RollPath::kAvx2 ? roll_block_avx2
                                     : roll_block_portable;
  }
#endif
  // In static storage, like the generator: far too large for a small stack (a thread's, or a
  // process's under a low limit).
  static char buffer[kBufferSize];
  const std::size_t output_block = std::clamp(block_size, kSmallestOutputBlock, kBufferSize);
  std::size_t used = lead_length;  // at most kLongestHeader: print_roll_table()'s header
  std::copy_n(lead, used, buffer);
  std::uint16_t two_pairs[std::size_t{kBlocksPerGroup - 1} * kTwoPairsPerBlock + kTwoPairsWritten];
  RowLabel label = row_label_at(first_row_start);
  for (std::int32_t rows_left = std::max(end_row_start - first_row_start, 0) / 10; rows_left > 0;) {
    if (output_block - used < kGroupStoreReach) {
      if (!out.write(buffer, static_cast<std::streamsize>(used))) {
        return;
      }
      used = 0;
    }
    const int rows = std::min(rows_left, kRowsPerGroup);
    const auto word_blocks =
        static_cast<std::size_t>((rows * 5 + kTwoPairsPerBlock - 1) / kTwoPairsPerBlock);
    for (std::size_t word_block = 0; word_block < word_blocks; ++word_block) {
      roll(two_pairs + word_block * std::size_t{kTwoPairsPerBlock});
    }
    used += write_rows(buffer + used, two_pairs, rows, label);
    rows_left -= rows;
  }
  out.write(buffer, static_cast<std::streamsize>(used));
}

}  // namespace

std::uint64_t roll_table_size(std::uint32_t seed, std::int32_t roll_count) {
  const std::int32_t rounded_count = rounded_roll_count(roll_count);
  const auto digits = [](std::uint64_t number) {
    std::uint64_t count = 1;
    for (; number >= 10; number /= 10) {
      ++count;
    }
    return count;
  };
  // "RNG Seed = ", the seed, a line end, "Number of rolls = ", the count, a line end.
  std::uint64_t size =
      11 + digits(seed) + 1 + 18 + digits(static_cast<std::uint64_t>(rounded_count)) + 1;
  // Each row: a label of at least four digits and ":  ", ten pairs of five characters, a line
  // end; and one more character in every label from 10000, 100000 and so on.
  const auto rounded = static_cast<std::uint64_t>(rounded_count);
  size += rounded / 10 * (4 + 3 + 10 * 5 + 1);
  for (std::uint64_t wider_from = 10000; wider_from < rounded; wider_from *= 10) {
    size += (rounded - wider_from) / 10;
  }
  return size;
}

std::int32_t rounded_roll_count(std::int32_t roll_count) {
  // In 64 bits, where adding 9 cannot overflow.
  const std::int64_t rounded = (std::int64_t{roll_count} + 9) / 10 * 10;
  return static_cast<std::int32_t>(std::min<std::int64_t>(rounded, kLargestRollCount));
}

void roll_pair(int& first, int& second) {
  first = static_cast<int>(next_word() % 6u) + 1;
  second = static_cast<int>(next_word() % 6u) + 1;
}

bool roll_path_available(RollPath path) {
  switch (path) {
    case RollPath::kPortable:
      return true;
    case RollPath::kAvx2:
#if DICE_HAS_X86_PATHS
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    case RollPath::kAvx512:
#if DICE_HAS_X86_PATHS
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
      return false;
#endif
  }
  return false;
}

RollPath fastest_roll_path() {
  for (const RollPath path : {RollPath::kAvx512, RollPath::kAvx2}) {
    if (roll_path_available(path)) {
      return path;
    }
  }
  return RollPath::kPortable;
}

void print_roll_table(std::ostream& out, std::uint32_t seed, std::int32_t roll_count, RollPath path,
                      std::size_t block_size) {
  const std::int32_t rounded_count = rounded_roll_count(roll_count);
  seed_generator(seed);
  char header[kLongestHeader];
  const int length =
      std::snprintf(header, sizeof header, "RNG Seed = %lu\nNumber of rolls = %ld\n",
                    static_cast<unsigned long>(seed), static_cast<long>(rounded_count));
  write_lead_and_rows(out, header,
                      std::min(static_cast<std::size_t>(std::max(length, 0)), sizeof header - 1), 0,
                      rounded_count, path, block_size);
}

void print_roll_rows(std::ostream& out, std::int32_t first_row_start, std::int32_t end_row_start,
                     RollPath path) {
  write_lead_and_rows(out, "", 0, first_row_start, end_row_start, path, kOutputBlockSize);
}
