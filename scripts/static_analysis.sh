#!/usr/bin/env bash
# Runs clang-tidy, with the committed .clang-tidy, on the program's own sources (not the tests),
# checks that each library sees only the headers of the layers below it (scripts/check_layers.py,
# itself tested on small trees by scripts/check_layers_test.py),
# checks how the guard of the x86 rolling paths reads for other targets, and runs shellcheck on
# every shell script and on .ci/run. Any finding fails.
#
#   scripts/static_analysis.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_missing.sh clang clang-tidy shellcheck cmake

# clang-tidy reads the compile commands of a clang build of the program alone.
cmake -S . -B build-tidy -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
mapfile -t sources < <(git ls-files 'random/*.cpp' 'numbers/*.cpp' 'table/*.cpp' 'streams/*.cpp' 'program/*.cpp' 'exports/*.cpp' | grep -v '_test\.cpp$')
if ! clang-tidy -p build-tidy --quiet "${sources[@]}" >build-tidy/clang-tidy.log 2>&1; then
  grep -v ' warnings generated\.$' build-tidy/clang-tidy.log >&2
  exit 1
fi
echo "clang-tidy: no finding in ${#sources[@]} files"

# The libraries' layers, from the same compile commands; first the check itself, on trees made
# with a fault in each.
python3 scripts/check_layers_test.py
python3 scripts/check_layers.py build-tidy

# The guard of the x86 rolling paths, as each target's compiler sees it: clang for the MSVC ABI
# (clang-cl) must not build them (it links no library that answers __builtin_cpu_supports); clang
# and g++ for the GNU ABIs on x86 must.
guard=$(grep -m1 '^#if .*__x86_64__' table/roll_block.h)
for target_and_expected in x86_64-pc-windows-msvc:0 i686-pc-windows-msvc:0 x86_64-w64-windows-gnu:1 \
  x86_64-linux-gnu:1 i686-linux-gnu:1 aarch64-linux-gnu:0; do
  target=${target_and_expected%:*}
  built=$(printf '%s\n1\n#else\n0\n#endif\n' "$guard" | clang++ --target="$target" -E -P -x c++ - | tr -d '[:space:]')
  [ "$built" = "${target_and_expected#*:}" ] ||
    { echo "the x86 paths are built for $target: $built, expected ${target_and_expected#*:}" >&2; exit 1; }
done
echo "the x86 paths are built for the GNU ABIs on x86 only, not for clang-cl"

mapfile -t scripts < <(git ls-files '*.sh' .ci/run)
shellcheck -x "${scripts[@]}"
echo "shellcheck: no finding in ${#scripts[@]} scripts"
