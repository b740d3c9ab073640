#!/usr/bin/env bash
# Times the table on each shape of machine and output against a bare writer of the same bytes,
# side by side, and prints the ratios.
#
#   bench/sweep.sh [--runs N] [--rolls N] [--processors "1 2 4 all"] [--dice PATH]
#                  [--baseline PATH] [--build DIR] [--flags debian|fedora]
#
# Builds the benchmarks in Release (in build-bench/, or DIR), and with --flags dice also as a
# distribution builds it (CMAKE_BUILD_TYPE=None with the flags of scripts/distribution_flags.sh,
# in build-bench-NAME/), which it then times; then runs N rounds; in each, for
# every number of processors (the first ones of the machine, chosen with taskset, the reader of a
# pipe included; "all" is every processor the machine has) and every output:
#   a pipe grown to 1 MiB        dice SEED ROLLS | cat > /dev/null
#   a pipe that may not grow     the same with F_SETPIPE_SZ refused (testing/refuse_pipe_growth),
#                                so that it keeps the 64 KiB of a new pipe
#   a file on tmpfs              dice SEED ROLLS > /dev/shm/FILE
#   /dev/null                    dice SEED ROLLS > /dev/null
# it runs dice and bench/bare_writer.cpp (the same number of bytes from a ready buffer in write(2)
# calls of 64 KiB, growing a pipe as dice does), the two in turn, the first of the pair changing
# every round. With --baseline, another build of dice runs beside them, for a before and after.
# Each ratio is the median of the rounds' ratios, each taken within one round, so that the
# machine's drift touches both sides alike:
#   on 2 processors or more      dice against the bare writer (the rolling runs beside the
#                                writing, so the goal is 1.10x at most)
#   on 1 processor               dice against the bare writer's time plus dice's to /dev/null (the
#                                rolling has no other processor to run on; goal 1.05x at most)
#   N against 1                  dice on N processors against dice on one, for each output (goal
#                                1.05x at most)
#   against the baseline         dice against the other build, on each shape
set -euo pipefail
cd "$(dirname "$0")/.."

runs=7
rolls=200000000
processor_counts="1 2 4 all"
dice=""
baseline=""
build="build-bench"
flags=""
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --rolls) rolls=$2; shift 2 ;;
    --processors) processor_counts=$2; shift 2 ;;
    --dice) dice=$2; shift 2 ;;
    --baseline) baseline=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --flags) flags=$2; shift 2 ;;
    *)
      echo "usage: $0 [--runs N] [--rolls N] [--processors \"1 2 4 all\"] [--dice PATH] [--baseline PATH] [--build DIR] [--flags debian|fedora]" >&2
      exit 2
      ;;
  esac
done
command -v taskset >/dev/null || { echo "needs taskset (package util-linux)" >&2; exit 1; }
[ -d /dev/shm ] || { echo "needs a tmpfs at /dev/shm for the file" >&2; exit 1; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DDICE_BUILD_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --parallel 2 --target dice bare_writer refuse_pipe_growth >/dev/null
if [ -n "$flags" ]; then
  # shellcheck source=scripts/distribution_flags.sh
  source scripts/distribution_flags.sh
  case "$flags" in
    debian) cxx=$debian_cxx ld=$debian_ld ;;
    fedora) cxx=$fedora_cxx ld=$fedora_ld ;;
    *) echo "--flags takes debian or fedora" >&2; exit 2 ;;
  esac
  CXXFLAGS=$cxx LDFLAGS=$ld cmake -S . -B "build-bench-$flags" -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=None >/dev/null
  cmake --build "build-bench-$flags" --parallel 2 --target dice >/dev/null
  dice=${dice:-build-bench-$flags/dice}
fi
dice=${dice:-$build/dice}
bare="$build/bench/bare_writer"
refuse="LD_PRELOAD=$PWD/$build/librefuse_pipe_growth.so"
for program in "$dice" ${baseline:+"$baseline"}; do
  [ "$("$program" 7 1000 | cmp - <("$build/dice" 7 1000) && echo same)" = same ] ||
    { echo "$program does not print what $build/dice prints" >&2; exit 1; }
done

all=$(nproc --all)
times=$(mktemp -d)
file=/dev/shm/dice-sweep-$$.out
trap 'rm -rf "$times" "$file"' EXIT

# The command line for a program, a seed and an output.
command_for() {
  case "$3" in
    grown) echo "$1 $2 $rolls | cat >/dev/null" ;;
    fixed) echo "$refuse $1 $2 $rolls | cat >/dev/null" ;;
    file) echo "$1 $2 $rolls >$file" ;;
    null) echo "$1 $2 $rolls >/dev/null" ;;
  esac
}

# Appends to $1 the wall time in microseconds of the command line $3 (run by the shell) on the
# processors $2, the shell's children included. The file is emptied first, untimed.
timed() {
  : >"$file"
  (
    taskset -pc "$2" "$BASHPID" >/dev/null
    start=$EPOCHREALTIME
    eval "$3"
    end=$EPOCHREALTIME
    echo "$((${end/./} - ${start/./}))" >>"$1"
  )
}

# The program that the name dice, bare or baseline stands for.
path_of() {
  case "$1" in
    dice) echo "$dice" ;;
    bare) echo "$bare" ;;
    baseline) echo "$baseline" ;;
  esac
}

outputs="grown fixed file null"
for ((run = 1; run <= runs; run++)); do
  seed=$((run * 7919))
  for count in $processor_counts; do
    n=$count
    [ "$count" = all ] && n=$all
    processors=0-$((n - 1))
    for output in $outputs; do
      shape=$times/$count.$output
      programs=(dice bare ${baseline:+baseline})
      ((run % 2)) || programs=(bare ${baseline:+baseline} dice)
      for program in "${programs[@]}"; do
        timed "$shape.$program" "$processors" "$(command_for "$(path_of "$program")" "$seed" "$output")"
      done
    done
  done
done

median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
# The median of the rounds' ratios of the figures in files $1 and $2, or of $1 against the sum of
# $2 and $3.
ratio() {
  if (($# == 3)); then
    paste "$1" "$2" "$3" | awk '{ print $1 / ($2 + $3) }' | median
  else
    paste "$1" "$2" | awk '{ print $1 / $2 }' | median
  fi
}
milliseconds() { median <"$1" | awk '{ printf "%.0f", $1 / 1000 }'; }

name_of() {
  case "$1" in
    grown) echo "pipe, grown to 1 MiB" ;;
    fixed) echo "pipe that may not grow" ;;
    file) echo "file on tmpfs" ;;
    null) echo "/dev/null" ;;
  esac
}
# A column's heading: a number of processors, or that number against 1 (N:1).
heading() {
  case "$1" in
    all) echo "all ($all)" ;;
    *:1) echo "$(heading "${1%:1}") against 1" ;;
    *) echo "$1" ;;
  esac
}

# Prints a table of a row for each output and a column for each of the words of $1, each cell
# what the function $2 prints for the output and the column.
table() {
  local columns=$1 cell=$2 output column line header="| output |" rule="|---|"
  for column in $columns; do
    header+=" $(heading "$column") |"
    rule+="---|"
  done
  echo "$header"
  echo "$rule"
  for output in $outputs; do
    line="| $(name_of "$output") |"
    for column in $columns; do
      line+=" $("$cell" "$output" "$column") |"
    done
    echo "$line"
  done
}

# The cells of the tables, for an output and a column.
against_bare() {
  local shape=$times/${2%:1}.$1
  if [[ $2 == *:1 ]]; then
    if [ -e "$times/1.$1.dice" ]; then
      ratio "$shape.dice" "$times/1.$1.dice" | awk '{ printf "%.2fx", $1 }'
    else
      echo -
    fi
  elif [ "$1" = null ]; then
    echo -
  elif [ "$2" = 1 ]; then
    ratio "$shape.dice" "$shape.bare" "$times/1.null.dice" | awk '{ printf "%.2fx", $1 }'
  else
    ratio "$shape.dice" "$shape.bare" | awk '{ printf "%.2fx", $1 }'
  fi
}
wall_times() {
  local shape=$times/$2.$1
  echo "$(milliseconds "$shape.dice") / $(milliseconds "$shape.bare")${baseline:+ / $(milliseconds "$shape.baseline")}"
}
against_baseline() {
  ratio "$times/$2.$1.dice" "$times/$2.$1.baseline" | awk '{ printf "%.2fx", $1 }'
}
bare_against_one() {
  if [ -e "$times/1.$1.bare" ]; then
    ratio "$times/${2%:1}.$1.bare" "$times/1.$1.bare" | awk '{ printf "%.2fx", $1 }'
  else
    echo -
  fi
}
span() { sort -g "$1" | awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%.0f-%.0f", low / 1000, high / 1000 }'; }
spans() {
  local shape=$times/$2.$1
  echo "$(span "$shape.dice") / $(span "$shape.bare")"
}

echo "machine: $(nproc --all) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(date -u +%Y-%m-%d), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$dice, $rolls rolls, medians of $runs rounds"
echo
against_one=""
for count in $processor_counts; do
  [ "$count" = 1 ] || against_one+=" $count:1"
done
echo "dice against the bare writer (on 1 processor, against the bare writer plus dice to /dev/null):"
table "$processor_counts$against_one" against_bare
echo
echo "wall time in ms, dice / bare writer${baseline:+ / baseline}:"
table "$processor_counts" wall_times
if [ -n "$baseline" ]; then
  echo
  echo "dice against the baseline ($baseline):"
  table "$processor_counts" against_baseline
fi

# The floor moves with the processors too: where the bare writer is itself slower on N processors
# than on one (a pipe whose reader runs on another processor), dice cannot be faster than that.
echo
echo "the bare writer on N processors against on 1:"
table "${against_one# }" bare_against_one
# Runs of one shape can fall into a fast and a slow group (where the system places the pipe's
# reader, and what else the machine runs): the fastest and slowest run of each show it.
echo
echo "fastest - slowest run in ms, dice / bare writer:"
table "$processor_counts" spans
