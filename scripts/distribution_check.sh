#!/usr/bin/env bash
# Builds dice and its tests the ways users get it built, and runs the unit and end-to-end tests on
# each (correctness under library assertions and fortified calls; speed is for bench/compare.sh):
#   debian   Debian's flags for hardening=+all, CMAKE_BUILD_TYPE=None
#   fedora   Fedora's, Arch's and Ubuntu's: -O2, LTO, fortify level 3, _GLIBCXX_ASSERTIONS
#   clang    clang++ with our default flags
#   minsize  g++, CMAKE_BUILD_TYPE=MinSizeRel (-Os)
# On each, the built program must keep its wider instructions on their own paths
# (scripts/check_paths.sh), pass hardening-check, and print what the default build (build/dice)
# prints in the shared cases (scripts/same_output_check.sh). Installs what is missing.
#
#   scripts/distribution_check.sh [EXTRA CMAKE ARGUMENTS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_missing.sh g++ clang cmake libgtest-dev dpkg-dev devscripts binutils
# shellcheck source=scripts/distribution_flags.sh
source scripts/distribution_flags.sh

build() {
  local name=$1 hardening_options=$2
  shift 2
  echo "== $name"
  cmake -S . -B "build-$name" -DBUILD_TESTING=ON "$@" >/dev/null
  cmake --build "build-$name" --parallel 2 >"build-$name/build.log" 2>&1 ||
    { cat "build-$name/build.log" >&2; exit 1; }
  ctest --test-dir "build-$name" --output-on-failure -LE 'slow|emulated' -j 2 >"build-$name/test.log" 2>&1 ||
    { cat "build-$name/test.log" >&2; exit 1; }
  grep -E '^[0-9]+% tests passed' "build-$name/test.log"
  if [ "$(uname -m)" = x86_64 ]; then
    bash scripts/check_paths.sh "build-$name/dice"
  fi
  # Control-flow protection is left out: Debian 12's C library start files do not carry its
  # marking, so no program linked here can.
  # shellcheck disable=SC2086  # the options are words
  hardening-check --nocfprotection $hardening_options "build-$name/dice"
  bash scripts/same_output_check.sh "build-$name/dice"
}

CXXFLAGS=$debian_cxx LDFLAGS=$debian_ld build debian "" -DCMAKE_BUILD_TYPE=None "$@"
CXXFLAGS=$fedora_cxx LDFLAGS=$fedora_ld build fedora "" -DCMAKE_BUILD_TYPE=None "$@"
# clang with Debian 12's C library fortifies no call this program makes: the library's checked
# snprintf needs a builtin that clang lacks, and the other copies are the standard library's own
# inline code. hardening-check would find only unprotected calls.
CXX=clang++ build clang --nofortify "$@"
build minsize "" -DCMAKE_BUILD_TYPE=MinSizeRel "$@"
