# shellcheck shell=bash
# The caller sets the variables below; shellcheck, reading this file alone, cannot see them.
# shellcheck disable=SC2154
#
# The cases on which another build of dice (for Windows, or for another processor) must print what
# the native build prints. Sourced by windows_check.sh and cross_check.sh, which set:
#   native          the native program
#   other           an array: the command that runs the other build (its emulator, its program)
#   work            a folder for the outputs
#   crlf            true if the other build ends its lines with CR LF
#   compare_errors  true to compare standard error too
# and then call check_cases. `failures` counts the cases that differ.

failures=0

# check NAME INPUT ARGS...: runs both builds on INPUT (printf escapes) and ARGS, and compares
# standard output, standard error (if asked) and exit status.
check() {
  local name=$1 input=$2
  shift 2
  local native_status=0 other_status=0
  printf '%b' "$input" | "$native" "$@" >"$work/expected" 2>"$work/expected.err" || native_status=$?
  printf '%b' "$input" | "${other[@]}" "$@" >"$work/actual" 2>"$work/actual.err" || other_status=$?
  if $crlf; then
    sed -z 's/\n/\r\n/g' "$work/expected" >"$work/expected.crlf"
    mv "$work/expected.crlf" "$work/expected"
  fi
  if cmp -s "$work/expected" "$work/actual" && ((native_status == other_status)) &&
    { ! $compare_errors || cmp -s "$work/expected.err" "$work/actual.err"; }; then
    echo "ok   $name"
  else
    echo "FAIL $name (status $other_status, expected $native_status)"
    failures=$((failures + 1))
  fi
}

check_cases() {
  check "arguments 1 25" "" 1 25
  check "arguments 5489 10" "" 5489 10
  check "arguments 0 1" "" 0 1
  check "arguments -1 10" "" -1 10
  check "arguments 4294967296 10" "" 4294967296 10
  check "arguments 12abc 7xyz, extra ignored" "" 12abc 7xyz extra
  check "arguments 5 0" "" 5 0
  check "arguments 5 -3" "" 5 -3
  check "arguments 5 2147483648 (a negative count)" "" 5 2147483648
  check "labels wider than four characters" "" 3 100001
  check "a larger table" "" 7 200000
  check "interactive, one answer a line" '1\n25\n\n'
  check "interactive, both on one line" '7 12\n\n'
  check "interactive, CR LF input" '1\r\n25\r\n\r\n'
  check "interactive, input ends after the seed" '5\n'
  check "interactive, letters" 'abc\n5\n'
  check "interactive, a single argument ignored" '2\n10\n\n' 99
  check "interactive, count 0" '3\n0\n\n'
}
