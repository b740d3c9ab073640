// How many bytes two buffers have alike from their start: the comparing at the heart of the check
// of a table (table_check.h), which compares a file's bytes with the table's as they come.

#ifndef DICE_SAME_BYTES_H_
#define DICE_SAME_BYTES_H_

#include <cstddef>

namespace dice {

// The length of the longest run of bytes that `a` and `b` (each of `size` bytes) have alike from
// their start: `size` where all are alike, else the index of the first byte that differs.
// In a build with WebAssembly's 128-bit vectors, 64 bytes are compared at a step: the WASI C
// library's memcmp goes a byte at a time, slower than reading the file. Elsewhere, the C library's
// memcmp, which is vectorised already.
std::size_t same_bytes(const char* a, const char* b, std::size_t size);

}  // namespace dice

#endif  // DICE_SAME_BYTES_H_
