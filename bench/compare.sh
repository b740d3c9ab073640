#!/usr/bin/env bash
# Measures dice side by side with its yardsticks and prints the ratios and peak memory.
#
#   bench/compare.sh [--runs N] [--rolls N] [--null-rolls N] [--largest] [--builds]
#
# Builds everything in Release (in build-bench/), checks that the textbook program prints exactly
# what dice prints, then runs, N times in turn so that the machine's drift touches all alike:
#   textbook SEED ROLLS | cat > /dev/null     the plain program, to a pipe
#   dice SEED ROLLS | cat > /dev/null         to a pipe
#   write_only SEED ROLLS | cat > /dev/null   the same number of bytes from a ready buffer
#   draw_only SEED ROLLS                      the generator work alone, no output
#   dice SEED NULL_ROLLS > /dev/null          the output thrown away
#   draw_only SEED NULL_ROLLS                 the same words, drawn alone
#   dice SEED ROLLS | cat > /dev/null         with the pipe's growth refused (a preloaded library
#                                             makes F_SETPIPE_SZ fail, as for a user over the
#                                             pipe memory limit, or on other systems)
#   write_only SEED ROLLS | cat > /dev/null   likewise
#   dice SEED NULL_ROLLS > FILE               to a regular file on disk (build-bench/table.out)
#   write_only SEED NULL_ROLLS > FILE         the same number of bytes to the same file
#   dice SEED NULL_ROLLS | cat > /dev/null    the large table to a pipe
#   write_only SEED NULL_ROLLS | cat > ...    likewise
#   taskset -c 0 dice SEED NULL_ROLLS > FILE  on one processor (where taskset is installed): no
#   taskset -c 0 write_only ... > FILE        writer thread, nothing to overlap
# and prints the median wall time of each and the ratios. --largest also times the largest table
# (2147483640 rolls) written to /dev/null, once. --builds also builds dice as distributions and
# other compilers build it (build-bench-NAME/), checks that each prints the same bytes, and times
# each against the default build, in turn, to /dev/null and to a pipe:
#   debian  CMAKE_BUILD_TYPE=None with Debian's flags for hardening=+all (dpkg-buildflags)
#   fedora  CMAKE_BUILD_TYPE=None with the -O2, LTO, fortify-3, assertions and protection flags
#           that Fedora, Arch and Ubuntu use
#   clang   clang++ with our default flags
set -euo pipefail
cd "$(dirname "$0")/.."

runs=11
rolls=20000000
null_rolls=200000000
largest=false
builds=false
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --rolls) rolls=$2; shift 2 ;;
    --null-rolls) null_rolls=$2; shift 2 ;;
    --largest) largest=true; shift ;;
    --builds) builds=true; shift ;;
    *) echo "usage: $0 [--runs N] [--rolls N] [--null-rolls N] [--largest] [--builds]" >&2; exit 2 ;;
  esac
done
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDICE_BUILD_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --parallel 2 >/dev/null
dice="build-bench/dice"
textbook="build-bench/bench/textbook"
draw_only="build-bench/bench/draw_only"
write_only="build-bench/bench/write_only"
refuse_growth="LD_PRELOAD=$PWD/build-bench/librefuse_pipe_growth.so"
file="build-bench/table.out"
one_core=""
command -v taskset >/dev/null && one_core="taskset -c 0"
bash bench/check_textbook.sh "$dice" "$textbook"

# Prints the wall time of the command line in $1 (run by the shell), in milliseconds.
milliseconds() {
  local start=$EPOCHREALTIME
  eval "$1"
  local end=$EPOCHREALTIME
  echo "$(( (${end/./} - ${start/./}) / 1000 ))"
}
median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

times=$(mktemp -d)
trap 'rm -rf "$times" "$file"' EXIT
for ((run = 1; run <= runs; run++)); do
  seed=$((run * 7919))
  milliseconds "$textbook $seed $rolls | cat >/dev/null" >>"$times/textbook"
  milliseconds "$dice $seed $rolls | cat >/dev/null" >>"$times/dice"
  milliseconds "$write_only $seed $rolls | cat >/dev/null" >>"$times/write"
  milliseconds "$draw_only $seed $rolls >/dev/null" >>"$times/draw"
  milliseconds "$dice $seed $null_rolls >/dev/null" >>"$times/dice_null"
  milliseconds "$draw_only $seed $null_rolls >/dev/null" >>"$times/draw_null"
  milliseconds "$refuse_growth $dice $seed $rolls | cat >/dev/null" >>"$times/dice_small_pipe"
  milliseconds "$refuse_growth $write_only $seed $rolls | cat >/dev/null" >>"$times/write_small_pipe"
  milliseconds "$dice $seed $null_rolls >$file" >>"$times/dice_file"
  milliseconds "$write_only $seed $null_rolls >$file" >>"$times/write_file"
  milliseconds "$dice $seed $null_rolls | cat >/dev/null" >>"$times/dice_large_pipe"
  milliseconds "$write_only $seed $null_rolls | cat >/dev/null" >>"$times/write_large_pipe"
  milliseconds "$one_core $dice $seed $null_rolls >$file" >>"$times/dice_file_one"
  milliseconds "$one_core $write_only $seed $null_rolls >$file" >>"$times/write_file_one"
done
textbook_ms=$(median <"$times/textbook")
dice_ms=$(median <"$times/dice")
write_ms=$(median <"$times/write")
draw_ms=$(median <"$times/draw")
dice_null_ms=$(median <"$times/dice_null")
draw_null_ms=$(median <"$times/draw_null")
dice_small_pipe_ms=$(median <"$times/dice_small_pipe")
write_small_pipe_ms=$(median <"$times/write_small_pipe")

peak_small=$(/usr/bin/time -f %M "$dice" 1 10 2>&1 >/dev/null)
peak_file=$(/usr/bin/time -f %M "$dice" 1 "$null_rolls" 2>&1 >"$file")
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
  printf "  dice / write_only %.2f (target: at most 1.45)\n", d / w
}'
echo "the same to a pipe whose growth is refused (it stays at 64 KiB), median of $runs runs:"
echo "  dice        ${dice_small_pipe_ms} ms"
echo "  write_only  ${write_small_pipe_ms} ms"
awk -v d="$dice_ms" -v ds="$dice_small_pipe_ms" -v w="$write_ms" -v ws="$write_small_pipe_ms" 'BEGIN {
  printf "  dice, refused / enlarged        %.2f (target: at most 1.2)\n", ds / d
  printf "  write_only, refused / enlarged  %.2f\n", ws / w
}'
echo "table of $null_rolls rolls to /dev/null, median of $runs runs:"
echo "  dice        ${dice_null_ms} ms"
echo "  draw_only   ${draw_null_ms} ms"
awk -v d="$dice_null_ms" -v g="$draw_null_ms" 'BEGIN {
  printf "  dice / draw_only  %.3f (target: at most 0.09)\n", d / g
}'
echo "table of $null_rolls rolls to a file and to a pipe, median of $runs runs:"
awk -v df="$(median <"$times/dice_file")" -v wf="$(median <"$times/write_file")" \
  -v dp="$(median <"$times/dice_large_pipe")" -v wp="$(median <"$times/write_large_pipe")" \
  -v d1="$(median <"$times/dice_file_one")" -v w1="$(median <"$times/write_file_one")" \
  -v one="${one_core:-not pinned: no taskset}" 'BEGIN {
  printf "  to a file:  dice %d ms, write_only %d ms, dice / write_only %.2f (target: at most 1.05)\n", df, wf, df / wf
  printf "  to a pipe:  dice %d ms, write_only %d ms, dice / write_only %.2f (target: at most 0.95)\n", dp, wp, dp / wp
  printf "  to a file on one processor (%s):  dice %d ms, write_only %d ms, %.2f\n", one, d1, w1, d1 / w1
}'
echo "peak memory: ${peak_small} KiB at 10 rolls, ${peak_large} KiB at $rolls rolls to a pipe, ${peak_file} KiB at $null_rolls to a file"
if $largest; then
  echo "largest table (2147483640 rolls) to /dev/null: $(milliseconds "$dice 1 2147483647 >/dev/null") ms"
fi

if $builds; then
  # shellcheck source=scripts/distribution_flags.sh
  source scripts/distribution_flags.sh
  CXXFLAGS=$debian_cxx LDFLAGS=$debian_ld cmake -S . -B build-bench-debian -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=None >/dev/null
  CXXFLAGS=$fedora_cxx LDFLAGS=$fedora_ld cmake -S . -B build-bench-fedora -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=None >/dev/null
  CXX=clang++ cmake -S . -B build-bench-clang -DBUILD_TESTING=OFF >/dev/null
  expected=$("$dice" 7 1000000 | sha256sum)
  for build in debian fedora clang; do
    cmake --build "build-bench-$build" --parallel 2 >/dev/null
    [ "$("build-bench-$build/dice" 7 1000000 | sha256sum)" = "$expected" ] ||
      { echo "build-bench-$build/dice prints other bytes" >&2; exit 1; }
  done
  echo "builds against the default build ($dice), median of $runs interleaved runs:"
  for build in debian fedora clang; do
    other=build-bench-$build/dice
    : >"$times/default_null"; : >"$times/other_null"; : >"$times/default_pipe"; : >"$times/other_pipe"
    for ((run = 1; run <= runs; run++)); do
      seed=$((run * 7919))
      milliseconds "$dice $seed $null_rolls >/dev/null" >>"$times/default_null"
      milliseconds "$other $seed $null_rolls >/dev/null" >>"$times/other_null"
      milliseconds "$dice $seed $rolls | cat >/dev/null" >>"$times/default_pipe"
      milliseconds "$other $seed $rolls | cat >/dev/null" >>"$times/other_pipe"
    done
    awk -v name="$build" -v dn="$(median <"$times/default_null")" -v on="$(median <"$times/other_null")" \
      -v dp="$(median <"$times/default_pipe")" -v op="$(median <"$times/other_pipe")" 'BEGIN {
      printf "  %-7s %d rolls to /dev/null %d ms against %d ms (%.2fx); %d rolls to a pipe %d ms against %d ms (%.2fx)\n",
        name, '"$null_rolls"', on, dn, on / dn, '"$rolls"', op, dp, op / dp
    }'
  done
fi
