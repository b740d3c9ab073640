#include "table/same_bytes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace dice {
namespace {

// Every length up to a few steps of 64 bytes, compared from every offset of the buffers (the file's
// chunk and the table's lines start anywhere): alike, and with one byte changed at each place, and
// with two changed (the first is the one found). A byte that differs only in its high bit, and a
// buffer that differs only past the length, are no difference found too early or at all.
TEST(SameBytes, FindsTheFirstByteThatDiffersAtEveryPlace) {
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += static_cast<char>(' ' + i % 90);
  }
  for (std::size_t offset = 0; offset < 3; ++offset) {
    for (std::size_t size = 0; size <= 200; ++size) {
      const std::string a = text.substr(offset, size + 8);
      std::string b = a;
      // Past the length: not compared.
      b[size] = static_cast<char>(b[size] ^ 1);
      EXPECT_EQ(same_bytes(a.data(), b.data(), size), size) << offset << " " << size;
      b[size] = a[size];
      for (std::size_t place = 0; place < size; ++place) {
        b[place] = static_cast<char>(a[place] ^ (place % 2 == 0 ? 0x01 : 0x80));
        EXPECT_EQ(same_bytes(a.data(), b.data(), size), place) << offset << " " << size;
        if (place + 1 < size) {
          b[size - 1] = static_cast<char>(a[size - 1] ^ 0x20);
          EXPECT_EQ(same_bytes(a.data(), b.data(), size), place) << offset << " " << size;
          b[size - 1] = a[size - 1];
        }
        b[place] = a[place];
      }
    }
  }
}

}  // namespace
}  // namespace dice
