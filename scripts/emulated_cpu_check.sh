#!/usr/bin/env bash
# Runs the program on an emulated x86-64 processor (qemu's user-mode emulator, `-cpu MODEL`) and
# compares it with the same program run natively, on the table of argument and standard-input
# cases that the Windows and other-processor checks share. A processor check that lets the
# program take a path the model lacks the instructions for ends it with an illegal instruction.
#
#   scripts/emulated_cpu_check.sh MODEL PROGRAM      (ctest registers it where qemu-x86_64 is)
set -euo pipefail
model=$1
native=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The emulated program, with qemu's own warnings (features of the model that it does not
# emulate, none of which the program uses) taken out of standard error.
emulated() {
  local status=0
  qemu-x86_64 -cpu "$model" "$native" "$@" 2>"$work/qemu.err" || status=$?
  grep -v '^qemu-x86_64: warning: TCG' "$work/qemu.err" >&2 || true
  return "$status"
}
other=(emulated)
crlf=false
compare_errors=true
# shellcheck source=scripts/output_cases.sh
source "$(dirname "$0")/output_cases.sh"
check_cases
if ((failures)); then
  echo "$failures case(s) differ on $model" >&2
  exit 1
fi
