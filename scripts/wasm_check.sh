#!/usr/bin/env bash
# Builds dice for WebAssembly with WASI (cmake/wasm32-wasi.cmake) and the Node package from it, and
# checks them against the native program:
#   - the build takes no header of the host's (only the WASI sysroot's), and keeps C++ exceptions
#     off even where the flags given turn them on;
#   - the unit tests pass under Node (the path for WebAssembly's vectors among them);
#   - the package, installed from its tarball into an empty folder, runs as `dice` and as `npx
#     dice` and prints what the native program prints on the shared output cases (interactive ones
#     included), with the same standard error (no warning of Node's) and exit status; gives back
#     what it read ahead from a file to the next run; and reports a write error as the native
#     program does; and its interface, imported by its name, gives the same table;
#   - the commands that docs/webassembly-and-node.md gives a user without root work as written,
#     read from that page: an install into ~/.local and npx of the tarball (run as nobody, with a
#     home of its own, where this runs as root); and its example for JavaScript programs, read
#     from there too, prints the tables, size and row that the native program prints;
#   - the package's JavaScript tests pass (node --test), none skipped (its declarations checked
#     with Debian's tsc among them).
# Installs the compiler and libraries where they are missing; needs Node 20 or later and npm.
# Arguments go to both cmake configurations (CI passes -DCMAKE_COMPILE_WARNING_AS_ERROR=ON).
#
#   scripts/wasm_check.sh [CMAKE ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
guide=docs/webassembly-and-node.md
bash scripts/install_missing.sh g++ cmake clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 \
  libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 nodejs node-typescript
node_major=$(node -p 'process.versions.node.split(".")[0]')
if ((node_major < 20)) || ! command -v npm >/dev/null; then
  echo "needs Node 20 or later, with npm (this is Node $(node --version))" >&2
  exit 1
fi

cmake -S . -B build-program -DBUILD_TESTING=OFF "$@" >/dev/null
cmake --build build-program --parallel 2 >/dev/null
rm -rf build-wasi
cmake -S . -B build-wasi -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake -DBUILD_TESTING=ON \
  -DCMAKE_CXX_FLAGS=-fexceptions "$@" >/dev/null
cmake --build build-wasi --parallel 2 >build-wasi/build.log 2>&1 || { cat build-wasi/build.log >&2; exit 1; }
# The dependency files list every header each object took: the sysroot's are under build-wasi,
# the compiler's own under its resource folder, GoogleTest's with its sources; any other under
# /usr is the host's.
leaked=$(find build-wasi -name '*.d' -exec cat {} + | tr -s ' ' '\n' | grep '^/usr/' |
  grep -v -e '^/usr/lib/llvm-14/lib/clang/' -e '^/usr/src/googletest/' | sort -u || true)
if [ -n "$leaked" ]; then
  echo "the WebAssembly build took headers of the host: $leaked" >&2
  exit 1
fi
echo "ok   built build-wasi/dice.wasm and dice_table.wasm, with the WASI sysroot's headers alone"
# Every function that exports/table_export.h declares is exported by dice_table.wasm: each is
# listed for the linker by hand (CMakeLists.txt), and one left out would be missing only there.
# shellcheck disable=SC2016 # JavaScript, with its own template strings
node -e '
  const fs = require("fs");
  const module = new WebAssembly.Module(fs.readFileSync("build-wasi/dice_table.wasm"));
  const exported = new Set(WebAssembly.Module.exports(module).map((entry) => entry.name));
  const declared = [...fs.readFileSync("exports/table_export.h", "utf8").matchAll(/\b(dice_\w+)\(/g)];
  const missing = [...new Set(declared.map((match) => match[1]))].filter((name) => !exported.has(name));
  if (missing.length > 0) {
    console.error(`dice_table.wasm does not export: ${missing.join(", ")}`);
    process.exit(1);
  }
  console.log(`ok   dice_table.wasm exports all ${new Set(declared.map((match) => match[1])).size} functions of exports/table_export.h`);
'

# The unit tests, under Node, on the path for WebAssembly's vectors and the portable one, but the
# slow one.
ctest --test-dir build-wasi -LE slow -j 2 \
  >build-wasi/ctest.log 2>&1 || { cat build-wasi/ctest.log >&2; exit 1; }
echo "ok   $(grep -o '[0-9]*% tests passed.*' build-wasi/ctest.log) (unit tests under Node)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tarball=$(bash scripts/node_package.sh build-wasi "$work/packed")
mkdir "$work/user"
(cd "$work/user" && NPM_CONFIG_UPDATE_NOTIFIER=false npm install --offline --no-audit --no-fund \
  --silent "$tarball")
echo "ok   $(basename "$tarball") installs into an empty folder"

native=build-program/dice
compare_errors=true
crlf=false
# shellcheck source=scripts/output_cases.sh
source scripts/output_cases.sh
for runner in "dice" "npx dice"; do
  echo "== the package's command, run as: $runner"
  if [ "$runner" = dice ]; then
    other=("$work/user/node_modules/.bin/dice")
  else
    other=(env --chdir="$work/user" NPM_CONFIG_UPDATE_NOTIFIER=false npx --offline dice)
  fi
  check_cases
done

# Answers from a file: each run gives back what it read ahead, for the next run to read.
answers=$work/answers.txt
printf '1\n10\n\n2\n20\n\n' >"$answers"
if cmp -s <({ "$native"; "$native"; } <"$answers") <({ "${other[@]}"; "${other[@]}"; } <"$answers"); then
  echo "ok   two runs read one file of answers in turn"
else
  echo "FAIL two runs reading one file of answers"
  failures=$((failures + 1))
fi
# A write error: the same message and status.
native_status=0
other_status=0
"$native" 1 100 >/dev/full 2>"$work/native.err" || native_status=$?
"${other[@]}" 1 100 >/dev/full 2>"$work/other.err" || other_status=$?
if cmp -s "$work/native.err" "$work/other.err" && ((native_status == other_status && other_status == 1)); then
  echo "ok   a write error: $(cat "$work/other.err"), status 1"
else
  echo "FAIL a write error: status $other_status, $(cat "$work/other.err")"
  failures=$((failures + 1))
fi
# The installed package's interface, imported by its name, gives the same table.
# shellcheck disable=SC2016 # JavaScript, not the shell's
program='import { rollTable } from "dice-table";
for await (const part of rollTable(process.argv[1], process.argv[2])) process.stdout.write(part);'
if cmp -s <("$native" 3 100001) <(cd "$work/user" && node --input-type=module -e "$program" 3 100001); then
  echo "ok   the installed package's rollTable gives the table"
else
  echo "FAIL the installed package's rollTable"
  failures=$((failures + 1))
fi
# block_with PAGE TEXT: the fenced code block of PAGE that holds TEXT, as written there.
block_with() {
  awk -v text="$2" '
    /^```/ { if (inside) { if (found) { printf "%s", block; exit } block = ""; inside = 0 } else inside = 1; next }
    inside { block = block $0 "\n"; if (index($0, text)) found = 1 }' "$1"
}
# The page's example for JavaScript programs, in a folder that has installed the package: the
# table, its size, the row from a far roll, the counts, and the table again as a stream.
example=$(block_with "$guide" "from 'dice-table'")
if [ -z "$example" ]; then
  echo "FAIL $guide holds no example that imports dice-table"
  failures=$((failures + 1))
elif ! (cd "$work/user" && node --input-type=module -e "$example") >"$work/example.out" 2>&1; then
  echo "FAIL the example of $guide: $(cat "$work/example.out")"
  failures=$((failures + 1))
else
  table=$("$native" 1 25)
  lines=$(wc -l <<<"$table")
  if [ "$(head -n "$lines" "$work/example.out")" = "$table" ] &&
    [ "$(tail -n "$lines" "$work/example.out")" = "$table" ] &&
    grep -qx "$("$native" 7 200000 | wc -c)" "$work/example.out" &&
    grep -q '^1999999990:  [1-6]-[1-6]' "$work/example.out" &&
    grep -q 'rolls: 200000,' "$work/example.out"; then
    echo "ok   the example of $guide prints the tables, the size, the far row and the counts"
  else
    echo "FAIL the example of $guide printed: $(cat "$work/example.out")"
    failures=$((failures + 1))
  fi
fi
# The page's commands for a user without root, as written, in a home of the user's own. npm's own
# report of what it installed is held back (loglevel silent): it is not the program's output.
commands=$(block_with "$guide" 'npm install --global --prefix ~/.local')
home=$work/home
mkdir "$home"
cp "$tarball" "$home/"
user=()
who=$(id -un)
if ((EUID == 0)); then
  who=nobody
  chmod 755 "$work"
  chown -R nobody "$home"
  user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
if [ -z "$commands" ]; then
  echo "FAIL $guide holds no commands that install the package into ~/.local"
  failures=$((failures + 1))
elif cmp -s <("$native" 1 25; "$native" 1 25) \
  <("${user[@]}" env -i PATH="$PATH" HOME="$home" NPM_CONFIG_UPDATE_NOTIFIER=false \
    NPM_CONFIG_LOGLEVEL=silent sh -ec "cd
$commands" 2>"$work/user.err"); then
  echo "ok   as $who, the commands of $guide: npm install --global --prefix ~/.local, and npx --yes of the tarball"
else
  echo "FAIL the commands of $guide as a user without root: $(cat "$work/user.err")"
  failures=$((failures + 1))
fi
if ((failures)); then
  echo "$failures case(s) of the Node package differ from the native program" >&2
  exit 1
fi

echo "== the package's JavaScript tests"
results=$(cd build-wasi/node-package && DICE_NATIVE=$PWD/../../build-program/dice node --test test/ 2>&1) ||
  { echo "$results" >&2; exit 1; }
grep -qx '# skipped 0' <<<"$results" || { echo "$results" >&2; echo "tests were skipped" >&2; exit 1; }
grep -x '# \(tests\|pass\) [0-9]*' <<<"$results"
echo "the WebAssembly program and the Node package print what the native program prints"
