#!/usr/bin/env bash
# Measures dice side by side with its yardsticks and prints the ratios and peak memory.
#
#   bench/compare.sh [--runs N] [--rolls N] [--null-rolls N] [--largest]
#
# Builds everything in Release (in build-bench/), checks that the textbook program prints exactly
# what dice prints, then runs, N times in turn so that the machine's drift touches all alike:
#   textbook SEED ROLLS | cat > /dev/null     the plain program, to a pipe
#   dice SEED ROLLS | cat > /dev/null         to a pipe
#   write_only SEED ROLLS | cat > /dev/null   the same number of bytes from a ready buffer
#   draw_only SEED ROLLS                      the generator work alone, no output
#   dice SEED NULL_ROLLS > /dev/null          the output thrown away
#   draw_only SEED NULL_ROLLS                 the same words, drawn alone
# and prints the median wall time of each and the ratios. --largest also times the largest table
# (2147483640 rolls) written to /dev/null, once.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=11
rolls=20000000
null_rolls=200000000
largest=false
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --rolls) rolls=$2; shift 2 ;;
    --null-rolls) null_rolls=$2; shift 2 ;;
    --largest) largest=true; shift ;;
    *) echo "usage: $0 [--runs N] [--rolls N] [--null-rolls N] [--largest]" >&2; exit 2 ;;
  esac
done
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDICE_BUILD_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --parallel >/dev/null
dice=build-bench/dice
textbook=build-bench/bench/textbook
draw_only=build-bench/bench/draw_only
write_only=build-bench/bench/write_only
bash bench/check_textbook.sh "$dice" "$textbook"

# Prints the wall time of the command line in "$@", in milliseconds.
milliseconds() {
  local start=$EPOCHREALTIME
  eval "$@"
  local end=$EPOCHREALTIME
  echo "$(( (${end/./} - ${start/./}) / 1000 ))"
}
median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

times=$(mktemp -d)
trap 'rm -rf "$times"' EXIT
for ((run = 1; run <= runs; run++)); do
  seed=$((run * 7919))
  milliseconds "$textbook $seed $rolls | cat >/dev/null" >>"$times/textbook"
  milliseconds "$dice $seed $rolls | cat >/dev/null" >>"$times/dice"
  milliseconds "$write_only $seed $rolls | cat >/dev/null" >>"$times/write"
  milliseconds "$draw_only $seed $rolls >/dev/null" >>"$times/draw"
  milliseconds "$dice $seed $null_rolls >/dev/null" >>"$times/dice_null"
  milliseconds "$draw_only $seed $null_rolls >/dev/null" >>"$times/draw_null"
done
for name in textbook dice write draw dice_null draw_null; do
  declare "${name}_ms=$(median <"$times/$name")"
done

peak_small=$(/usr/bin/time -f %M "$dice" 1 10 2>&1 >/dev/null)
peak_large=$( { /usr/bin/time -f %M "$dice" 1 "$rolls" | cat >/dev/null; } 2>&1)

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(date -u +%Y-%m-%d)"
echo "table of $rolls rolls to a pipe, median of $runs runs:"
echo "  textbook    ${textbook_ms} ms"
echo "  dice        ${dice_ms} ms"
echo "  write_only  ${write_ms} ms (the same bytes from a ready buffer)"
echo "  draw_only   ${draw_ms} ms (the same words, no output)"
awk -v t="$textbook_ms" -v d="$dice_ms" -v w="$write_ms" -v g="$draw_ms" 'BEGIN {
  printf "  dice / textbook   %.3f (target: at most 0.045)\n", d / t
  printf "  dice / draw_only  %.3f (target: at most 0.3)\n", d / g
  printf "  dice / write_only %.2f (aim: 1.5)\n", d / w
}'
echo "table of $null_rolls rolls to /dev/null, median of $runs runs:"
echo "  dice        ${dice_null_ms} ms"
echo "  draw_only   ${draw_null_ms} ms"
awk -v d="$dice_null_ms" -v g="$draw_null_ms" 'BEGIN {
  printf "  dice / draw_only  %.3f (target: at most 0.2)\n", d / g
}'
echo "peak memory: ${peak_small} KiB at 10 rolls, ${peak_large} KiB at $rolls rolls"
if $largest; then
  echo "largest table (2147483640 rolls) to /dev/null: $(milliseconds "$dice 1 2147483647 >/dev/null") ms"
fi
