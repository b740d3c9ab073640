#!/usr/bin/env bash
# Builds the program and every test with clang and its own standard library, libc++, instead of
# g++ and libstdc++, and runs the tests: code that compiles only because one library's headers
# include others, or that leans on one library's behaviour, fails here. GoogleTest is built for
# libc++ from the sources that libgtest-dev ships. The program must print what the default build
# (build/dice) prints in the shared cases. Installs what is missing.
#
#   scripts/libcxx_check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_missing.sh clang libc++-dev libc++abi-dev libgtest-dev cmake

build="build-libcxx"
mkdir -p "$build"
flags="-stdlib=libc++"
build_gtest() {
  cmake -S /usr/src/googletest -B "$build/gtest-build" -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF \
    -DCMAKE_INSTALL_PREFIX="$PWD/$build/gtest" -DCMAKE_INSTALL_LIBDIR=lib &&
    cmake --build "$build/gtest-build" --parallel 2 &&
    cmake --install "$build/gtest-build"
}
if [ ! -f "$build/gtest/lib/libgtest.a" ] && ! build_gtest >"$build/gtest.log" 2>&1; then
  cat "$build/gtest.log" >&2
  exit 1
fi
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_PREFIX_PATH="$PWD/$build/gtest" -DBUILD_TESTING=ON "$@" >/dev/null
cmake --build "$build" --parallel 2
# Every test but the whole largest table, which the g++ build runs.
ctest --test-dir "$build" --output-on-failure -LE slow -j 2
bash scripts/same_output_check.sh "$build/dice"
# The program really uses libc++. (The list is read whole first: grep -q stops reading at the first
# match, which would fail the pipe.)
libraries=$(ldd "$build/dice")
if ! grep -q 'libc++' <<<"$libraries"; then
  echo "$build/dice is not linked with libc++" >&2
  exit 1
fi
