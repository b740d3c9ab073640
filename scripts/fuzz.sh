#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# each for its share of the time on a copy of its committed seed corpus: the whole program
# (fuzz/corpus) and the check of a table (fuzz/table_check_corpus).
#
#   scripts/fuzz.sh [SECONDS]      (default 60, in all: half each)
#
# An input that fails is written to build-fuzz/<target>/crash-*; make it a regression case in the
# tests.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets=(dice_roller_fuzzer table_check_fuzzer)
share=$((seconds / ${#targets[@]}))
if ((share < 1)); then
  share=1
fi

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DBUILD_TESTING=OFF -DDICE_BUILD_FUZZER=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" >/dev/null
cmake --build build-fuzz --parallel 2 --target "${targets[@]}" >/dev/null

# run TARGET CORPUS MAX_LEN: the whole log is kept in build-fuzz/TARGET/fuzz.log; a failure prints
# it all (a sanitizer's report is long) and ends the script, a clean run prints its last lines.
run() {
  local target=$1 corpus_source=$2 max_len=$3
  local out=build-fuzz/$target
  rm -rf "$out"
  mkdir -p "$out/corpus"
  cp "$corpus_source"/* "$out/corpus"/
  local log=$out/fuzz.log
  if "build-fuzz/fuzz/$target" -max_total_time="$share" -max_len="$max_len" -timeout=20 \
    -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus" >"$log" 2>&1; then
    echo "== $target"
    tail -n 15 "$log"
  else
    echo "== $target failed" >&2
    cat "$log" >&2
    exit 1
  fi
}

run dice_roller_fuzzer fuzz/corpus 256
run table_check_fuzzer fuzz/table_check_corpus 4096
