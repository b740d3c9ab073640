#include "table/same_bytes.h"

#include <algorithm>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace dice {

#if defined(__wasm_simd128__)

namespace {

// Whether the 16 bytes at `a` and at `b` differ anywhere.
inline v128_t differing(const char* a, const char* b) {
  return wasm_v128_xor(wasm_v128_load(a), wasm_v128_load(b));
}

}  // namespace

std::size_t same_bytes(const char* a, const char* b, std::size_t size) {
  std::size_t at = 0;
  // Four vectors a step, with one test of them all: where any differs, the bytes are gone through
  // below to find the first.
  for (; size - at >= 64; at += 64) {
    const v128_t any = wasm_v128_or(
        wasm_v128_or(differing(a + at, b + at), differing(a + at + 16, b + at + 16)),
        wasm_v128_or(differing(a + at + 32, b + at + 32), differing(a + at + 48, b + at + 48)));
    if (wasm_v128_any_true(any)) {
      break;
    }
  }
  for (; size - at >= 16; at += 16) {
    const v128_t equal = wasm_i8x16_eq(wasm_v128_load(a + at), wasm_v128_load(b + at));
    const auto same = static_cast<unsigned>(wasm_i8x16_bitmask(equal));
    if (same != 0xffffu) {
      // The lowest byte that differs: the lowest bit clear.
      unsigned first = 0;
      while ((same >> first & 1u) != 0) {
        ++first;
      }
      return at + first;
    }
  }
  for (; at < size; ++at) {
    if (a[at] != b[at]) {
      return at;
    }
  }
  return size;
}

#else

std::size_t same_bytes(const char* a, const char* b, std::size_t size) {
  if (std::memcmp(a, b, size) == 0) {
    return size;
  }
  return static_cast<std::size_t>(std::mismatch(a, a + size, b).first - a);
}

#endif

}  // namespace dice
