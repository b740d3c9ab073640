#!/usr/bin/env bash
# Runs PROGRAM, one build of dice, and REFERENCE, another (the default build), on the table of
# argument and standard-input cases that every build shares, and fails where their standard
# output, standard error or exit status differ. Prints one line, or each case where any differs.
#
#   scripts/same_output_check.sh PROGRAM [REFERENCE]      (REFERENCE: build/dice)
set -euo pipefail
other=("$1")
native=${2:-build/dice}
[ -x "$native" ] || { echo "no reference program at $native: build it first (see README.md)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
crlf=false
compare_errors=true
# shellcheck source=scripts/output_cases.sh
source "$(dirname "$0")/output_cases.sh"
check_cases >"$work/cases.log"
if ((failures)); then
  grep -v '^ok' "$work/cases.log" >&2
  exit 1
fi
echo "$1 prints what $native prints in every shared case"
