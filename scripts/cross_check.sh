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
native=build-program/dice

failures=0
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
  ctest --test-dir "$build" --output-on-failure -LE slow -j 2 | tail -n 3

  echo "== $arch: output compared with the native program"
  # check NAME INPUT ARGS...: runs both programs on INPUT and ARGS and compares all they give.
  check() {
    local name=$1 input=$2
    shift 2
    local native_status=0 emulated_status=0
    printf '%b' "$input" | "$native" "$@" >"$build/expected" 2>"$build/expected.err" || native_status=$?
    printf '%b' "$input" | "$emulator" "$build/dice" "$@" >"$build/actual" 2>"$build/actual.err" ||
      emulated_status=$?
    if cmp -s "$build/expected" "$build/actual" && cmp -s "$build/expected.err" "$build/actual.err" &&
      ((native_status == emulated_status)); then
      echo "ok   $name"
    else
      echo "FAIL $name (status $emulated_status, expected $native_status)"
      failures=$((failures + 1))
    fi
  }
  check "arguments 1 25" "" 1 25
  check "arguments 5489 10" "" 5489 10
  check "arguments 0 1" "" 0 1
  check "arguments -1 10" "" -1 10
  check "arguments 4294967296 10" "" 4294967296 10
  check "arguments 12abc 7xyz, extra ignored" "" 12abc 7xyz extra
  check "arguments 5 0" "" 5 0
  check "arguments 5 -3" "" 5 -3
  check "arguments 5 2147483648 (negative)" "" 5 2147483648
  check "labels wider than four characters" "" 3 100001
  check "interactive, one answer a line" '1\n25\n\n'
  check "interactive, both on one line" '7 12\n\n'
  check "interactive, CR LF input" '1\r\n25\r\n\r\n'
  check "interactive, input ends after the seed" '5\n'
  check "interactive, letters" 'abc\n5\n'
  check "interactive, a single argument ignored" '2\n10\n\n' 99
  check "interactive, count 0" '3\n0\n\n'
  # The largest count, read by a reader that goes away after a megabyte: both end by SIGPIPE.
  native_head=$( (set +o pipefail; "$native" 1 2147483647 | head -c 1000000 | sha256sum))
  emulated_head=$( (set +o pipefail; "$emulator" "$build/dice" 1 2147483647 | head -c 1000000 | sha256sum))
  native_end=$( (set +o pipefail; "$native" 1 2147483647 | head -c 1000000 >/dev/null; echo "${PIPESTATUS[0]}"))
  emulated_end=$( (set +o pipefail; "$emulator" "$build/dice" 1 2147483647 | head -c 1000000 >/dev/null
    echo "${PIPESTATUS[0]}"))
  if [ "$native_head" = "$emulated_head" ] && [ "$native_end" = "$emulated_end" ]; then
    echo "ok   the largest count, cut short by its reader (status $emulated_end)"
  else
    echo "FAIL the largest count, cut short by its reader (status $emulated_end, expected $native_end)"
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
