#!/usr/bin/env bash
# Checks that the textbook program prints, byte for byte, what dice prints, so that comparing their
# speed compares the same work.
#
#   bench/check_textbook.sh DICE TEXTBOOK
set -euo pipefail
dice=$1
textbook=$2
for args in "1 25" "5489 10" "0 1" "4294967295 999" "123456789 100001"; do
  # shellcheck disable=SC2086
  if ! cmp -s <("$dice" $args) <("$textbook" $args); then
    echo "textbook and dice differ for: $args" >&2
    exit 1
  fi
done
echo "textbook prints what dice prints"
