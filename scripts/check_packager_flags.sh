#!/usr/bin/env bash
# Checks that a packager's own flags decide each hardening protection: builds the program alone
# with each flag that turns one off, and checks on the compile or link line and in the built
# program (readelf) that the protection is off; and that the default build has them all.
#
#   scripts/check_packager_flags.sh [EXTRA CMAKE ARGUMENTS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_missing.sh g++ cmake binutils

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Builds the program in "$work/NAME" with CXXFLAGS and LDFLAGS as given.
build() {
  local name=$1 cxxflags=$2 ldflags=$3
  shift 3
  CXXFLAGS=$cxxflags LDFLAGS=$ldflags cmake -S . -B "$work/$name" -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=None -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >/dev/null
  cmake --build "$work/$name" --target dice >"$work/$name.log" 2>&1 || cat "$work/$name.log" >&2
}

# The compile line of main.cpp and the link line of the program, in that order, one word a line.
lines() {
  grep -o '"command": "[^"]*main.cpp' "$work/$1/compile_commands.json" | tr ' ' '\n'
  tr ' ' '\n' <"$work/$1/CMakeFiles/dice.dir/link.txt"
}

# What the built program shows of each protection, one word a line.
shows() {
  local program=$work/$1/dice header dynamic segments symbols
  header=$(readelf -h "$program")
  dynamic=$(readelf -d "$program")
  segments=$(readelf -lW "$program")
  symbols=$(readelf --dyn-syms -W "$program")
  grep -q 'Type: *DYN' <<<"$header" && echo pie
  grep -Eq 'BIND_NOW|FLAGS_1.* NOW' <<<"$dynamic" && echo bind-now
  grep -q GNU_RELRO <<<"$segments" && echo relro
  grep -q '__stack_chk_fail' <<<"$symbols" && echo stack-protector
  grep -Eq '__[a-z]+_chk(@| )' <<<"$symbols" && echo fortify
  true
}

status=0
fail() {
  echo "FAIL $*" >&2
  status=1
}

# Each flag that turns a protection off: the words it must leave off the lines, and what the
# program must then not show (- where the program cannot show it).
cases='no-stack-protector|-fno-stack-protector||-fstack-protector-strong|stack-protector
no-stack-clash|-fno-stack-clash-protection||-fstack-clash-protection|-
no-cf-protection|-fcf-protection=none||-fcf-protection|-
unfortified|-U_FORTIFY_SOURCE||-D_FORTIFY_SOURCE=2|fortify
fortify-0|-D_FORTIFY_SOURCE=0||-D_FORTIFY_SOURCE=2|fortify
no-format-security|-Wno-format||-Wformat -Werror=format-security|-
no-pie||-no-pie|-fPIE -pie|pie
no-pie-objects|-fno-pie|-no-pie|-fPIE -pie|pie
lazy||-Wl,-z,lazy|-Wl,-z,now|bind-now
no-relro||-Wl,-z,norelro|-Wl,-z,relro|relro'

# Every build, two at a time.
common="-O2 -g"
build default "$common" "" "$@" &
while IFS='|' read -r name cxxflags ldflags _; do
  if [ "$(jobs -rp | wc -l)" -ge 2 ]; then
    wait -n
  fi
  build "$name" "$common $cxxflags" "$ldflags" "$@" &
done <<<"$cases"
wait

# The default: every protection, on the lines and in the program.
[ -x "$work/default/dice" ] || { echo "FAIL the default build" >&2; exit 1; }
default_lines=$(lines default)
default_shows=$(shows default)
for flag in -fstack-protector-strong -fstack-clash-protection -D_FORTIFY_SOURCE=2 -Wformat \
  -Werror=format-security -Wl,-z,relro -Wl,-z,now -pie; do
  grep -qxF -- "$flag" <<<"$default_lines" || fail "default: $flag is not on the build lines"
done
if [ "$(uname -m)" = x86_64 ]; then
  grep -qxF -- -fcf-protection <<<"$default_lines" || fail "default: -fcf-protection is not on the lines"
fi
for protection in pie bind-now relro stack-protector fortify; do
  grep -qx "$protection" <<<"$default_shows" || fail "default: the program shows no $protection"
done
[ "$status" = 0 ] && echo "ok   the default build: every protection"

while IFS='|' read -r name cxxflags ldflags absent_words absent_in_program; do
  if [ ! -x "$work/$name/dice" ]; then
    fail "$name: the build failed"
    continue
  fi
  case_lines=$(lines "$name")
  case_shows=$(shows "$name")
  case_status=0
  for word in $absent_words; do
    if grep -qxF -- "$word" <<<"$case_lines"; then
      fail "$name: the build lines still hold $word"
      case_status=1
    fi
  done
  if [ "$absent_in_program" != - ] && grep -qx "$absent_in_program" <<<"$case_shows"; then
    fail "$name: the program still shows $absent_in_program"
    case_status=1
  fi
  if [ "$case_status" = 0 ]; then
    echo "ok   $name: CXXFLAGS='$cxxflags' LDFLAGS='$ldflags' decide"
  fi
done <<<"$cases"
exit "$status"
