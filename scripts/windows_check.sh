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

native=build-program/dice
other=("$wine" build-windows/dice.exe)
work=build-windows
crlf=true
compare_errors=false  # wine's own messages would differ
source scripts/output_cases.sh
check_cases

if ((failures)); then
  echo "$failures Windows case(s) failed" >&2
  exit 1
fi
echo "the Windows build prints what the Linux build prints, with CR LF line ends"
