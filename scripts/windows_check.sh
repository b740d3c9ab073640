#!/usr/bin/env bash
# Cross-builds dice for Windows with mingw-w64 and checks, under wine, that it prints exactly what
# the Linux build prints, with CR LF line ends, in the command-line and the interactive mode.
# Installs the cross compiler and wine (Debian packages) when they are missing.
#
#   scripts/windows_check.sh
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-x86-64-posix wine64)
bash scripts/install_missing.sh "${packages[@]}"
wine=/usr/lib/wine/wine64
command -v wine64 >/dev/null && wine=$(command -v wine64)

cmake -S . -B build-windows --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build build-windows --parallel >/dev/null
cmake -S . -B build-program -DBUILD_TESTING=OFF >/dev/null
cmake --build build-program --parallel >/dev/null

# A prefix of our own, made once, quietly; wine's own diagnostics are off.
export WINEPREFIX="$PWD/build-windows/wineprefix" WINEDEBUG=-all
[ -d "$WINEPREFIX" ] || "$wine" wineboot --init >/dev/null 2>&1 || true

failures=0
# check NAME INPUT ARGS...: runs both builds on INPUT and ARGS and compares output and status.
check() {
  local name=$1 input=$2
  shift 2
  local linux_status=0 windows_status=0
  printf '%b' "$input" | build-program/dice "$@" >build-windows/expected 2>/dev/null || linux_status=$?
  printf '%b' "$input" | "$wine" build-windows/dice.exe "$@" >build-windows/actual 2>/dev/null ||
    windows_status=$?
  sed -z 's/\n/\r\n/g' build-windows/expected >build-windows/expected.crlf
  if cmp -s build-windows/expected.crlf build-windows/actual && ((linux_status == windows_status)); then
    echo "ok   $name"
  else
    echo "FAIL $name (status $windows_status, expected $linux_status)"
    failures=$((failures + 1))
  fi
}

check "arguments 1 25" "" 1 25
check "arguments 5489 10" "" 5489 10
check "arguments -1 10" "" -1 10
check "arguments 12abc 7xyz, extra ignored" "" 12abc 7xyz extra
check "arguments 5 0" "" 5 0
check "wide row labels" "" 3 10001
check "large table" "" 7 200000
check "interactive, one answer a line" '1\n25\n\n'
check "interactive, both on one line" '7 12\n\n'
check "interactive, CR LF input" '1\r\n25\r\n\r\n'
check "interactive, input ends after the seed" '5\n'
check "interactive, letters" 'abc\n'
check "interactive, a single argument ignored" '2\n10\n\n' 99

if ((failures)); then
  echo "$failures Windows case(s) failed" >&2
  exit 1
fi
echo "the Windows build prints what the Linux build prints, with CR LF line ends"
