// Micro-benchmarks: drawing words from the generator, jumping it ahead, writing rows of the table,
// counting its rolls, and checking a table against its seed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "random/jump_ahead.h"
#include "random/mersenne_twister.h"
#include "streams/table_output.h"
#include "table/csv_rows.h"
#include "table/roll_counts.h"
#include "table/roll_table.h"
#include "table/roll_table_internal.h"
#include "table/table_check.h"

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
  rng::GeneratorState generator;
  rng::seed_generator(generator, 5489);
  for (auto _ : state) {
    benchmark::DoNotOptimize(rng::next_word(generator));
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
  rng::GeneratorState generator;
  rng::seed_generator(generator, 5489);
  int first = 0;
  int second = 0;
  for (auto _ : state) {
    roll_pair(generator, first, second);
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
  rng::GeneratorState generator;
  rng::seed_generator(generator, 5489);
  rng::jump_ahead(generator, 1);
  const auto words = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) {
    rng::jump_ahead(generator, words);
  }
  benchmark::DoNotOptimize(rng::next_word(generator));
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
  rng::GeneratorState generator;
  rng::seed_generator(generator, 5489);
  std::vector<std::uint8_t> bits(2 * 19937);
  for (std::uint8_t& bit : bits) {
    bit = rng::next_word(generator) & 1u;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(rng::detail::minimal_polynomial(bits));
  }
}
BENCHMARK(BM_FindCharacteristicPolynomial)->Unit(benchmark::kMillisecond);

// Counting the rolls of a table in one step, against BM_PrintRollTable's rolling of its text on
// the same path (the fastest here): rolls per second.
void BM_CountRolls(benchmark::State& state) {
  static std::optional<RollCounts> counts;
  const auto rolls = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    counts.emplace(5489, rolls);
    counts->count(rolls);
    benchmark::DoNotOptimize(counts->pairs());
  }
  state.SetItemsProcessed(state.iterations() * rolls);
}
BENCHMARK(BM_CountRolls)->Arg(10000)->Arg(1000000);

// The same in steps of 1,000,000 rolls, as a caller that shows progress counts.
void BM_CountRollsInSteps(benchmark::State& state) {
  static std::optional<RollCounts> counts;
  const std::int32_t rolls = 10000000;
  for (auto _ : state) {
    counts.emplace(5489, rolls);
    while (counts->counted() < rolls) {
      counts->count(1000000);
    }
    benchmark::DoNotOptimize(counts->pairs());
  }
  state.SetItemsProcessed(state.iterations() * rolls);
}
BENCHMARK(BM_CountRollsInSteps);

// A table of 10,000,000 rolls in memory (61 MB as text, about 150 MB as CSV: more than the
// processor's caches), as each kind of source: 0 the text, 1 with CR LF, 2 without trailing blanks,
// 3 the CSV.
const std::string& source_in_memory(int kind) {
  static std::string sources[4];
  std::string& source = sources[kind];
  if (source.empty()) {
    constexpr std::int32_t kRolls = 10000000;
    std::vector<char> buffer(std::size_t{1} << 18);
    if (kind == 3) {
      CsvTableParts parts(5489, kRolls);
      while (!parts.done()) {
        source.append(buffer.data(), parts.next_part(buffer.data(), buffer.size()));
      }
    } else {
      RollTableParts parts(5489, kRolls);
      std::string text;
      while (!parts.done()) {
        text.append(buffer.data(), parts.next_part(buffer.data(), buffer.size()));
      }
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        std::size_t length = end - at;
        if (kind == 2 && text[end - 1] == ' ') {
          length -= 2;
        }
        source.append(text, at, length);
        source += kind == 1 ? "\r\n" : "\n";
        at = end + 1;
      }
    }
  }
  return source;
}

// Checking that table against its seed, fed in chunks of the argument's size (64 KiB, Node's
// default for a file's stream; 256 KiB, the exports' buffer), each first copied into a buffer as
// a caller of the exports copies it: bytes per second.
void BM_CheckTable(benchmark::State& state) {
  const std::string& source = source_in_memory(static_cast<int>(state.range(0)));
  const auto chunk = static_cast<std::size_t>(state.range(1));
  std::vector<char> buffer(chunk);
  CheckOptions options;
  options.seed_given = true;
  options.seed = 5489;
  for (auto _ : state) {
    TableCheck check(options);
    for (std::size_t at = 0; at < source.size(); at += chunk) {
      const std::size_t length = std::min(chunk, source.size() - at);
      std::memcpy(buffer.data(), source.data() + at, length);
      check.feed(buffer.data(), length);
    }
    if (!check.finish().matches) {
      state.SkipWithError("the table does not match");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_CheckTable)
    ->ArgsProduct({{0, 1, 2, 3}, {1 << 16, 1 << 18}})
    ->Unit(benchmark::kMillisecond);

// The floor: the same bytes read through in the same chunks, copied into the buffer and their
// lines found with memchr, and nothing more.
void BM_ReadThroughTable(benchmark::State& state) {
  const std::string& source = source_in_memory(static_cast<int>(state.range(0)));
  const auto chunk = static_cast<std::size_t>(state.range(1));
  std::vector<char> buffer(chunk);
  for (auto _ : state) {
    std::size_t lines = 0;
    for (std::size_t at = 0; at < source.size(); at += chunk) {
      const std::size_t length = std::min(chunk, source.size() - at);
      std::memcpy(buffer.data(), source.data() + at, length);
      const char* const end = buffer.data() + length;
      for (const char* line = buffer.data();
           (line = static_cast<const char*>(
                std::memchr(line, '\n', static_cast<std::size_t>(end - line)))) != nullptr;
           ++line) {
        ++lines;
      }
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_ReadThroughTable)
    ->ArgsProduct({{0, 1, 2, 3}, {1 << 16, 1 << 18}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dice

BENCHMARK_MAIN();
