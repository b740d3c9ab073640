// The roll table written the plain way, as a yardstick for speed: the standard library's
// std::mt19937 and one printf per header line, row label and pair. Same arguments and output as
// dice for counts from 1 to 2147483630 given on the command line.

#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: textbook SEED ROLLS\n");
    return 2;
  }
  const auto seed = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
  const int roll_count = std::atoi(argv[2]);
  if (roll_count <= 0) {
    return 0;
  }
  const int rounded_count = (roll_count + 9) / 10 * 10;
  std::mt19937 generator(seed);
  std::printf("RNG Seed = %u\n", seed);
  std::printf("Number of rolls = %d\n", rounded_count);
  for (int row_start = 0; row_start < rounded_count; row_start += 10) {
    std::printf("%4d:  ", row_start);
    for (int roll = 0; roll < 10; ++roll) {
      const int first = static_cast<int>(generator() % 6) + 1;
      const int second = static_cast<int>(generator() % 6) + 1;
      std::printf("%d-%d  ", first, second);
    }
    std::printf("\n");
  }
  return 0;
}
