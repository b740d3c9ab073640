#!/usr/bin/env bash
# Builds the fuzz target with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and runs it
# for a while on a copy of the committed seed corpus.
#
#   scripts/fuzz.sh [SECONDS]      (default 60)
#
# An input that fails is written to build-fuzz/crash-*; make it a regression case in the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DBUILD_TESTING=OFF -DDICE_BUILD_FUZZER=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" >/dev/null
cmake --build build-fuzz --parallel 2 --target dice_roller_fuzzer >/dev/null

corpus=build-fuzz/corpus
mkdir -p "$corpus"
cp fuzz/corpus/* "$corpus"/
# The whole log is kept in build-fuzz/fuzz.log; a failure prints it all (a sanitizer's report is
# long), a clean run its last lines.
log=build-fuzz/fuzz.log
if build-fuzz/fuzz/dice_roller_fuzzer -max_total_time="$seconds" -max_len=256 -timeout=20 \
  -artifact_prefix=build-fuzz/ -print_final_stats=1 "$corpus" >"$log" 2>&1; then
  tail -n 15 "$log"
else
  cat "$log" >&2
  exit 1
fi
