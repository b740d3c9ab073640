// The floor a table's generator work is measured against: draws the words that a table of ROLLS
// rolls needs (two per roll, rounded up to whole rows of ten) from std::mt19937 and takes each
// modulo 6, with no output but a checksum, so that the draws cannot be optimised away.

#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: draw_only SEED ROLLS\n");
    return 2;
  }
  const auto seed = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
  const long long roll_count = std::atoll(argv[2]);
  const long long words = (roll_count + 9) / 10 * 10 * 2;
  std::mt19937 generator(seed);
  unsigned long long sum = 0;
  for (long long word = 0; word < words; ++word) {
    sum += generator() % 6;
  }
  std::printf("%llu\n", sum);
  return 0;
}
