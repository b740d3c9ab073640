#!/usr/bin/env bash
# Measures dice side by side with its two yardsticks and prints the ratios and peak memory.
#
#   bench/compare.sh [--runs N] [--rolls N] [--largest]
#
# Builds everything in Release (in build-bench/), checks that the textbook program prints exactly
# what dice prints, then runs, N times in turn so that the machine's drift touches all alike:
#   textbook SEED ROLLS | cat > /dev/null     the plain program, to a pipe
#   dice SEED ROLLS | cat > /dev/null         to a pipe
#   draw_only SEED ROLLS                      the generator work alone, no output
# and prints the median wall time of each and the ratios. --largest also times the largest table
# (2147483640 rolls) written to /dev/null, once.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=11
rolls=20000000
largest=false
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --rolls) rolls=$2; shift 2 ;;
    --largest) largest=true; shift ;;
    *) echo "usage: $0 [--runs N] [--rolls N] [--largest]" >&2; exit 2 ;;
  esac
done
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDICE_BUILD_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --parallel >/dev/null
dice=build-bench/dice
textbook=build-bench/bench/textbook
draw_only=build-bench/bench/draw_only
bash bench/check_textbook.sh "$dice" "$textbook"

# Prints the wall time of the command line in "$@", in milliseconds.
milliseconds() {
  local start=$EPOCHREALTIME
  eval "$@"
  local end=$EPOCHREALTIME
  echo "$(( (${end/./} - ${start/./}) / 1000 ))"
}
median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

: >/tmp/compare.textbook; : >/tmp/compare.dice; : >/tmp/compare.draw
for ((run = 1; run <= runs; run++)); do
  seed=$((run * 7919))
  milliseconds "$textbook $seed $rolls | cat >/dev/null" >>/tmp/compare.textbook
  milliseconds "$dice $seed $rolls | cat >/dev/null" >>/tmp/compare.dice
  milliseconds "$draw_only $seed $rolls >/dev/null" >>/tmp/compare.draw
done
textbook_ms=$(median </tmp/compare.textbook)
dice_ms=$(median </tmp/compare.dice)
draw_ms=$(median </tmp/compare.draw)

peak_small=$(/usr/bin/time -f %M "$dice" 1 10 2>&1 >/dev/null)
peak_large=$( { /usr/bin/time -f %M "$dice" 1 "$rolls" | cat >/dev/null; } 2>&1)

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(date -u +%Y-%m-%d)"
echo "table of $rolls rolls to a pipe, median of $runs runs:"
echo "  textbook   ${textbook_ms} ms"
echo "  dice       ${dice_ms} ms"
echo "  draw_only  ${draw_ms} ms (no output)"
awk -v t="$textbook_ms" -v d="$dice_ms" -v w="$draw_ms" 'BEGIN {
  printf "  dice is %.1f times faster than textbook (target: at least 10)\n", t / d
  printf "  dice takes %.2f of draw_only'"'"'s time (target: at most 0.6)\n", d / w
}'
echo "peak memory: ${peak_small} KiB at 10 rolls, ${peak_large} KiB at $rolls rolls (target: within 1024 KiB)"
if $largest; then
  echo "largest table (2147483640 rolls) to /dev/null: $(milliseconds "$dice 1 2147483647 >/dev/null") ms"
fi
