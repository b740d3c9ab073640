// The floor of the output sweep (bench/sweep.sh): writes as many bytes as `dice SEED ROLLS` prints
// (for a positive count) from a ready buffer, in write(2) calls of 64 KiB, the best size from
// 16 KiB to 1 MiB on one to four processors, to a pipe grown or not and to a file. A pipe is first
// grown to 1 MiB where the system allows, as dice grows it. No stream, no generator, no
// formatting: the system calls and the reader alone.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "table/roll_table.h"

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bare_writer SEED ROLLS\n");
    return 2;
  }
  const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const long long roll_count = std::min(std::atoll(argv[2]), 2147483647LL);
  std::uint64_t left = dice::roll_table_size(seed, static_cast<std::int32_t>(roll_count));
#if defined(F_SETPIPE_SZ)
  fcntl(1, F_SETPIPE_SZ, 1 << 20);  // fails on what is not a pipe, or where growth is refused
#endif
  static char block[std::size_t{1} << 16];
  std::fill(std::begin(block), std::end(block), '6');
  while (left > 0) {
    const ssize_t wrote =
        write(1, block, static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof block)));
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      std::perror("bare_writer");
      return 1;
    }
    left -= static_cast<std::uint64_t>(wrote);
  }
  return 0;
}
