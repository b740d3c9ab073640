#!/usr/bin/env bash
# Checks that dice prints the same bytes on every architecture Debian releases for (and riscv64,
# released from Debian 13 on), each cross-built with Debian's cross compiler without a warning
# (warnings are errors), linked statically, and run under qemu user-mode emulation: the emulated
# program is compared with the native one (output bytes, standard error and exit status) on the
# table of argument and standard-input cases that the Windows check shares, the largest table cut
# short by its reader, and a million-roll table by hash. On the architectures that add something to
# the unit tests' view of the code (a byte order, a word size or a signedness of char not covered by
# the others, or x86's processor dispatch), the unit tests run under emulation too: GoogleTest is
# cross-built from the sources that libgtest-dev ships. Installs the cross compilers and qemu-user
# when missing.
#
#   scripts/cross_check.sh [ARCH...]      (Debian's names; default: all ten below)
#
# The end-to-end tests start the program as a child process, which a test program running under
# user-mode emulation cannot do without binfmt registration; they run in the native builds only.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each architecture's GNU triple: its toolchain file cmake/TRIPLE.cmake and cross compiler
# g++-TRIPLE.
declare -A triples=(
  [s390x]=s390x-linux-gnu [arm64]=aarch64-linux-gnu [i386]=i686-linux-gnu
  [armhf]=arm-linux-gnueabihf [armel]=arm-linux-gnueabi [mips64el]=mips64el-linux-gnuabi64
  [mipsel]=mipsel-linux-gnu [ppc64el]=powerpc64le-linux-gnu [riscv64]=riscv64-linux-gnu
  [powerpc]=powerpc-linux-gnu
)
# Where the unit tests run too: 64-bit big-endian with unsigned char (s390x), 32-bit big-endian
# (powerpc), 32-bit little-endian with signed char and both x86 paths (i386), 32-bit little-endian
# with unsigned char (armhf), 64-bit little-endian with unsigned char (arm64). The others add no
# combination of these to what the native x86-64 build and these five test; the output comparison
# checks them all.
unit_test_arches=" s390x powerpc i386 armhf arm64 "

arches=("$@")
((${#arches[@]})) || arches=(s390x arm64 i386 armhf armel mips64el mipsel ppc64el riscv64 powerpc)

packages=(qemu-user libgtest-dev)
for arch in "${arches[@]}"; do
  [ -n "${triples[$arch]:-}" ] || { echo "unknown architecture: $arch" >&2; exit 2; }
  packages+=("g++-${triples[$arch]}")
done
bash scripts/install_missing.sh "${packages[@]}"

cmake -S . -B build-program -DBUILD_TESTING=OFF >/dev/null
cmake --build build-program --parallel 2 >/dev/null
native="build-program/dice"

# Every file builds without a warning for each processor, the x86 paths' too, which is empty but
# for x86.
werror=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON
# shellcheck source=scripts/output_cases.sh
source scripts/output_cases.sh
for arch in "${arches[@]}"; do
  triple=${triples[$arch]}
  toolchain=$PWD/cmake/$triple.cmake
  emulator=$(sed -n 's/^set(CMAKE_CROSSCOMPILING_EMULATOR \(.*\))$/\1/p' "$toolchain")
  build=build-$triple
  if [[ $unit_test_arches == *" $arch "* ]]; then
    echo "== $arch: GoogleTest, dice and the unit tests"
    if [ ! -f "$build/gtest/lib/libgtest.a" ]; then
      cmake -S /usr/src/googletest -B "$build/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$PWD/$build/gtest" \
        -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
      cmake --build "$build/gtest-build" --parallel 2 >/dev/null
      cmake --install "$build/gtest-build" >/dev/null
    fi
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$PWD/$build/gtest" \
      -DCMAKE_FIND_ROOT_PATH="$PWD/$build/gtest" "$werror" >/dev/null
    cmake --build "$build" --parallel 2 --target dice unit_tests slow_tests >"$build/build.log" 2>&1 ||
      { cat "$build/build.log" >&2; exit 1; }
    # The whole log is kept, and printed when a test fails.
    ctest --test-dir "$build" --output-on-failure -LE slow -j 2 >"$build/test.log" 2>&1 ||
      { cat "$build/test.log" >&2; exit 1; }
    grep -E '^[0-9]+% tests passed' "$build/test.log"
  else
    echo "== $arch: dice"
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBUILD_TESTING=OFF "$werror" >/dev/null
    cmake --build "$build" --parallel 2 >"$build/build.log" 2>&1 || { cat "$build/build.log" >&2; exit 1; }
  fi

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
