#!/usr/bin/env bash
# Checks that dice prints the same bytes on other processors: 64-bit big-endian (s390x), 64-bit
# ARM (aarch64) and 32-bit x86 (i686). For each, cross-builds GoogleTest (from the sources that
# libgtest-dev ships), the program and the unit tests with Debian's cross compiler, linked
# statically, runs the unit tests under qemu user-mode emulation, and compares the emulated
# program with the native one (output bytes, standard error and exit status) on a table of
# argument and standard-input cases. Installs the cross compilers and qemu-user when missing.
#
#   scripts/cross_check.sh [ARCH...]      (default: s390x aarch64 i686)
#
# The end-to-end tests start the program as a child process, which a test program running under
# user-mode emulation cannot do without binfmt registration; they run in the native builds only.
set -euo pipefail
cd "$(dirname "$0")/.."
arches=("$@")
((${#arches[@]})) || arches=(s390x aarch64 i686)

packages=(qemu-user libgtest-dev)
for arch in "${arches[@]}"; do
  packages+=("g++-$arch-linux-gnu")
done
bash scripts/install_missing.sh "${packages[@]}"

cmake -S . -B build-program -DBUILD_TESTING=OFF >/dev/null
cmake --build build-program --parallel >/dev/null
native="build-program/dice"

# shellcheck source=scripts/output_cases.sh
source scripts/output_cases.sh
for arch in "${arches[@]}"; do
  toolchain=$PWD/cmake/$arch-linux-gnu.cmake
  emulator=$(sed -n 's/^set(CMAKE_CROSSCOMPILING_EMULATOR \(.*\))$/\1/p' "$toolchain")
  build=build-$arch
  echo "== $arch: GoogleTest, dice and the unit tests"
  if [ ! -f "$build/gtest/lib/libgtest.a" ]; then
    cmake -S /usr/src/googletest -B "$build/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$PWD/$build/gtest" \
      -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
    cmake --build "$build/gtest-build" --parallel >/dev/null
    cmake --install "$build/gtest-build" >/dev/null
  fi
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$PWD/$build/gtest" \
    -DCMAKE_FIND_ROOT_PATH="$PWD/$build/gtest" >/dev/null
  cmake --build "$build" --parallel --target dice unit_tests slow_tests >"$build/build.log" 2>&1 ||
    { cat "$build/build.log" >&2; exit 1; }
  # The whole log is kept, and printed when a test fails.
  ctest --test-dir "$build" --output-on-failure -LE slow -j 2 >"$build/test.log" 2>&1 ||
    { cat "$build/test.log" >&2; exit 1; }
  grep -E '^[0-9]+% tests passed' "$build/test.log"

  echo "== $arch: output compared with the native program"
  other=("$emulator" "$build/dice")
  work=$build
  crlf=false
  compare_errors=true
  check_cases
  # The largest count, read by a reader that goes away after a megabyte: what it read, and how
  # the program ended (by SIGPIPE, status 141).
  largest() { (set +o pipefail; "$@" 1 2147483647 | head -c 1000000 | sha256sum; echo "${PIPESTATUS[0]}"); }
  native_largest=$(largest "$native")
  emulated_largest=$(largest "$emulator" "$build/dice")
  if [ "$native_largest" = "$emulated_largest" ]; then
    echo "ok   the largest count, cut short by its reader"
  else
    echo "FAIL the largest count, cut short by its reader: $emulated_largest, expected $native_largest"
    failures=$((failures + 1))
  fi
  # A million rolls, compared by hash.
  if [ "$("$native" 7 1000000 | sha256sum)" = "$("$emulator" "$build/dice" 7 1000000 | sha256sum)" ]; then
    echo "ok   a million rolls, by hash"
  else
    echo "FAIL a million rolls, by hash"
    failures=$((failures + 1))
  fi
done

if ((failures)); then
  echo "$failures emulated case(s) failed" >&2
  exit 1
fi
echo "every emulated program prints what the native one prints"
