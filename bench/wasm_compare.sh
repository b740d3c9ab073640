#!/usr/bin/env bash
# Measures the WebAssembly program under Node's WASI side by side with the native program on its
# portable path (the x86 paths left out, -DDICE_HAS_X86_PATHS=0); also the WebAssembly program built
# without WebAssembly's vectors (-DDICE_WASM_SIMD=OFF), and the native program on the fastest path
# the processor allows (the default build):
#
#   bench/wasm_compare.sh [--runs N] [--rolls N]
#
# Builds each in Release (build-bench-portable/, build-bench-wasi/, build-bench-wasi-scalar/,
# build-bench-fastest/),
# checks that all print the same bytes, then runs them in turn, N times (11), each run with a new
# seed, a table of ROLLS rolls (200,000,000) to /dev/null, and prints the median wall time and
# processor time (user and system) of each, and their ratios to the native program's. Node runs
# the modules as the package's command does (cmake/wasi_run.mjs, node/lib/run.js), its start-up
# and compilation included.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=11
rolls=200000000
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --rolls) rolls=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--rolls N]" >&2; exit 2 ;;
  esac
done
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

cmake -S . -B build-bench-portable -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS=-DDICE_HAS_X86_PATHS=0 >/dev/null
cmake --build build-bench-portable --parallel 2 >/dev/null
cmake -S . -B build-bench-fastest -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench-fastest --parallel 2 >/dev/null
for variant in wasi:ON wasi-scalar:OFF; do
  cmake -S . -B "build-bench-${variant%:*}" -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake \
    -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release -DDICE_WASM_SIMD="${variant#*:}" \
    --no-warn-unused-cli >/dev/null
  cmake --build "build-bench-${variant%:*}" --parallel 2 >/dev/null
done
native=(build-bench-portable/dice)
simd=(node cmake/wasi_run.mjs build-bench-wasi/dice.wasm)
scalar=(node cmake/wasi_run.mjs build-bench-wasi-scalar/dice.wasm)
fastest=(build-bench-fastest/dice)
expected=$("${native[@]}" 7 1000000 | sha256sum)
for program in simd scalar fastest; do
  declare -n command=$program
  [ "$("${command[@]}" 7 1000000 | sha256sum)" = "$expected" ] ||
    { echo "${command[*]} prints other bytes" >&2; exit 1; }
done

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
times=$(mktemp -d)
trap 'rm -rf "$times"' EXIT
# time NAME COMMAND...: runs the command to /dev/null, and keeps its wall and processor seconds.
time_run() {
  local name=$1
  shift
  /usr/bin/time -f '%e %U %S' -o "$times/last" "$@" >/dev/null
  read -r wall user system <"$times/last"
  echo "$wall" >>"$times/$name.wall"
  awk -v u="$user" -v s="$system" 'BEGIN { print u + s }' >>"$times/$name.cpu"
}
for ((run = 1; run <= runs; run++)); do
  seed=$((run * 7919))
  time_run native "${native[@]}" "$seed" "$rolls"
  time_run simd "${simd[@]}" "$seed" "$rolls"
  time_run scalar "${scalar[@]}" "$seed" "$rolls"
  time_run fastest "${fastest[@]}" "$seed" "$rolls"
done

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(node --version), $(date -u +%Y-%m-%d)"
echo "table of $rolls rolls to /dev/null, median of $runs runs in turn (wall s, processor s):"
native_wall=$(median <"$times/native.wall")
native_cpu=$(median <"$times/native.cpu")
for name_and_label in "native:native, portable path" "simd:WASI, vectors, Node" \
  "scalar:WASI, no vectors, Node" "fastest:native, fastest path"; do
  name=${name_and_label%%:*}
  awk -v label="${name_and_label#*:}" -v w="$(median <"$times/$name.wall")" \
    -v c="$(median <"$times/$name.cpu")" -v nw="$native_wall" -v nc="$native_cpu" 'BEGIN {
    printf "  %-30s %6.2f s %6.2f s   (%.2fx, %.2fx the native program)\n", label, w, c, w / nw, c / nc
  }'
done
echo "  (target: the WASI program with vectors at most 1.5x the native portable path)"
