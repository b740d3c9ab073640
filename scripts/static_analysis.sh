#!/usr/bin/env bash
# Runs clang-tidy, with the committed .clang-tidy, on the program's own sources (not the tests),
# and shellcheck on every shell script and on .ci/run. Any finding fails.
#
#   scripts/static_analysis.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_missing.sh clang clang-tidy shellcheck cmake

# clang-tidy reads the compile commands of a clang build of the program alone.
cmake -S . -B build-tidy -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
mapfile -t sources < <(git ls-files 'random/*.cpp' 'dice/*.cpp' | grep -v '_test\.cpp$')
if ! clang-tidy -p build-tidy --quiet "${sources[@]}" >build-tidy/clang-tidy.log 2>&1; then
  grep -v ' warnings generated\.$' build-tidy/clang-tidy.log >&2
  exit 1
fi
echo "clang-tidy: no finding in ${#sources[@]} files"

mapfile -t scripts < <(git ls-files '*.sh' .ci/run)
shellcheck -x "${scripts[@]}"
echo "shellcheck: no finding in ${#scripts[@]} scripts"
