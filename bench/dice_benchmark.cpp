// Micro-benchmarks: drawing words from the generator, and writing rows of the table.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <streambuf>

#include "dice/roll_table.h"
#include "dice/roll_table_internal.h"
#include "random/mersenne_twister.h"

namespace dice {
namespace {

// A stream buffer that takes everything and keeps nothing, so that only the table's own work is
// measured.
class Discard : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize size) override { return size; }
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

void BM_NextWord(benchmark::State& state) {
  rng::seed_generator(5489);
  for (auto _ : state) {
    benchmark::DoNotOptimize(rng::next_word());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextWord);

// The same work with the standard library's generator, for scale.
void BM_StdMt19937(benchmark::State& state) {
  std::mt19937 generator(5489);
  for (auto _ : state) {
    benchmark::DoNotOptimize(generator());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdMt19937);

void BM_RollPair(benchmark::State& state) {
  rng::seed_generator(5489);
  int first = 0;
  int second = 0;
  for (auto _ : state) {
    roll_pair(first, second);
    benchmark::DoNotOptimize(first);
    benchmark::DoNotOptimize(second);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RollPair);

// Whole tables into a stream that discards them: rolls per second, rows and all, on each path
// that this processor can take (0: portable, 1: AVX2).
void BM_PrintRollTable(benchmark::State& state) {
  const auto path = static_cast<RollPath>(state.range(0));
  if (!roll_path_available(path)) {
    state.SkipWithError("this processor cannot take this path");
    return;
  }
  Discard discard;
  std::ostream out(&discard);
  const auto rolls = static_cast<std::int32_t>(state.range(1));
  for (auto _ : state) {
    print_roll_table(out, 5489, rolls, path);
  }
  state.SetItemsProcessed(state.iterations() * rolls);
}
BENCHMARK(BM_PrintRollTable)->ArgsProduct({{0, 1}, {10, 10000, 1000000}});

}  // namespace
}  // namespace dice

BENCHMARK_MAIN();
