// Micro-benchmarks: drawing words from the generator, jumping it ahead, writing rows of the table,
// and counting its rolls.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <streambuf>
#include <vector>

#include "random/jump_ahead.h"
#include "random/mersenne_twister.h"
#include "streams/table_output.h"
#include "table/roll_counts.h"
#include "table/roll_table.h"
#include "table/roll_table_internal.h"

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
// that this processor can take (0: portable, 1: AVX2, 2: AVX-512).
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
    RollTablePartsOn table(5489, rolls, path);
    write_table_parts(out, table);
  }
  state.SetItemsProcessed(state.iterations() * rolls);
}
BENCHMARK(BM_PrintRollTable)->ArgsProduct({{0, 1, 2}, {10, 10000, 1000000}});

// One jump of the generator, of as many words as the argument: from a block's length to the
// largest table's words and a block (4294967904), whose squarings are the most. The polynomial
// is found before the timing starts (BM_FindCharacteristicPolynomial times that).
void BM_JumpAhead(benchmark::State& state) {
  rng::seed_generator(5489);
  rng::jump_ahead(1);
  const auto words = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) {
    rng::jump_ahead(words);
  }
  benchmark::DoNotOptimize(rng::next_word());
}
BENCHMARK(BM_JumpAhead)
    ->Arg(1248)
    ->Arg(1000000)
    ->Arg(100000001)
    ->Arg(2147483647)
    ->Arg(4294967904)
    ->Unit(benchmark::kMillisecond);

// What the first jump in a process adds: the generator's polynomial from 2 x 19937 of its bits.
void BM_FindCharacteristicPolynomial(benchmark::State& state) {
  rng::seed_generator(5489);
  std::vector<std::uint8_t> bits(2 * 19937);
  for (std::uint8_t& bit : bits) {
    bit = rng::next_word() & 1u;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(rng::detail::minimal_polynomial(bits));
  }
}
BENCHMARK(BM_FindCharacteristicPolynomial)->Unit(benchmark::kMillisecond);

// Counting the rolls of a table in one step, against BM_PrintRollTable's rolling of its text on
// the same path (the fastest here): rolls per second.
void BM_CountRolls(benchmark::State& state) {
  static RollCounts counts;
  const auto rolls = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    start_roll_counts(counts, 5489, rolls);
    count_rolls(counts, rolls);
    benchmark::DoNotOptimize(counts.pairs);
  }
  state.SetItemsProcessed(state.iterations() * rolls);
}
BENCHMARK(BM_CountRolls)->Arg(10000)->Arg(1000000);

// The same in steps of 1,000,000 rolls, as a caller that shows progress counts.
void BM_CountRollsInSteps(benchmark::State& state) {
  static RollCounts counts;
  const std::int32_t rolls = 10000000;
  for (auto _ : state) {
    start_roll_counts(counts, 5489, rolls);
    while (counts.counted < rolls) {
      count_rolls(counts, 1000000);
    }
    benchmark::DoNotOptimize(counts.pairs);
  }
  state.SetItemsProcessed(state.iterations() * rolls);
}
BENCHMARK(BM_CountRollsInSteps);

}  // namespace
}  // namespace dice

BENCHMARK_MAIN();
