#!/usr/bin/env bash
# Builds dice for WebAssembly with WASI (cmake/wasm32-wasi.cmake) and the Node package from it, and
# checks them against the native program:
#   - the build takes no header of the host's (only the WASI sysroot's), and keeps C++ exceptions
#     off even where the flags given turn them on;
#   - the unit tests pass under Node (the path for WebAssembly's vectors among them);
#   - the package, installed from its tarball into an empty folder, runs as `dice-table` and as
#     `npx dice-table` and prints what the native program prints on the shared output cases
#     (interactive ones included), with the same standard error (no warning of Node's) and exit
#     status; gives back what it read ahead from a file to the next run; and reports a write error
#     as the native program does; its interface, imported by its name, gives the same table; and
#     each npm script it has runs where it is installed;
#   - the commands that docs/webassembly-and-node.md gives a user without root work as written,
#     read from that page: an install into ~/.local and npx of the tarball (run as nobody, with a
#     home of its own, where this runs as root); the native program's install into the same
#     ~/.local and the package's, in either order, and the removal of each, leave the other
#     running; its example for JavaScript programs, read from there too, prints the tables, size
#     and row that the native program prints, and type-checks in a project set up as the page says;
#   - the package's JavaScript tests pass (node --test), none skipped (its declarations checked
#     with Debian's tsc and with the TypeScript that node/typescript pins, installed with npm ci).
# Installs the compiler and libraries where they are missing; needs Node 20 or later and npm.
# Arguments go to both cmake configurations (CI passes -DCMAKE_COMPILE_WARNING_AS_ERROR=ON).
#
#   scripts/wasm_check.sh [CMAKE ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
guide=docs/webassembly-and-node.md
# shellcheck source=scripts/wasm_build.sh
source scripts/wasm_build.sh
bash scripts/install_missing.sh g++ cmake "${wasm_packages[@]}" nodejs node-typescript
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
# dice_table.wasm exports every function that exports/table_export.h declares, and no other of
# its own: CMakeLists.txt reads the list from the header's declarations, and a function declared
# on a line it does not read would be missing only here.
# shellcheck disable=SC2016 # JavaScript, with its own template strings
node -e '
  const fs = require("fs");
  const module = new WebAssembly.Module(fs.readFileSync("build-wasi/dice_table.wasm"));
  const exported = WebAssembly.Module.exports(module).map((entry) => entry.name).filter((name) => name.startsWith("dice_"));
  const declared = new Set([...fs.readFileSync("exports/table_export.h", "utf8").matchAll(/\b(dice_\w+)\(/g)].map((match) => match[1]));
  const missing = [...declared].filter((name) => !exported.includes(name));
  const extra = exported.filter((name) => !declared.has(name));
  if (missing.length > 0 || extra.length > 0) {
    console.error(`dice_table.wasm does not export: ${missing.join(", ") || "-"}; exports undeclared: ${extra.join(", ") || "-"}`);
    process.exit(1);
  }
  console.log(`ok   dice_table.wasm exports the ${declared.size} functions of exports/table_export.h, and no other`);
'

# The unit tests, under Node, on the path for WebAssembly's vectors and the portable one, but the
# slow one.
ctest --test-dir build-wasi -LE slow -j 2 \
  >build-wasi/ctest.log 2>&1 || { cat build-wasi/ctest.log >&2; exit 1; }
echo "ok   $(grep -o '[0-9]*% tests passed.*' build-wasi/ctest.log) (unit tests under Node)"

# The current TypeScript and Node 20's declarations, as node/typescript pins them, for the
# package's tests of its declarations (DICE_TYPESCRIPT) and the page's TypeScript below.
typescript=$PWD/build-wasi/typescript
mkdir -p "$typescript"
cp node/typescript/package.json node/typescript/package-lock.json "$typescript"/
(cd "$typescript" && NPM_CONFIG_UPDATE_NOTIFIER=false npm ci --no-audit --no-fund --silent)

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
for runner in "dice-table" "npx dice-table"; do
  echo "== the package's command, run as: $runner"
  if [ "$runner" = dice-table ]; then
    other=("$work/user/node_modules/.bin/dice-table")
  else
    other=(env --chdir="$work/user" NPM_CONFIG_UPDATE_NOTIFIER=false npx --offline dice-table)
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
# Each npm script of the installed package runs where it is installed: none names a file that is
# not shipped (package.test.js checks that the files shipped are those its entry points use).
installed=$work/user/node_modules/dice-table
scripts=$(node -p 'Object.keys(require(process.argv[1]).scripts ?? {}).join("\n")' "$installed/package.json")
for script in $scripts; do
  if (cd "$installed" && NPM_CONFIG_UPDATE_NOTIFIER=false npm run --silent "$script") >"$work/script.out" 2>&1; then
    echo "ok   npm run $script, in the installed package"
  else
    echo "FAIL npm run $script, in the installed package: $(cat "$work/script.out")"
    failures=$((failures + 1))
  fi
done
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
# The page's example again, type-checked as a .ts file in a project made by its commands for
# TypeScript, with the package's declarations brought in by name; npm takes TypeScript and Node's
# declarations from its cache where it has them (the npm ci above), from the registry otherwise.
setup=$(block_with "$guide" 'npm pkg set type=module')
project=$work/project
mkdir "$project"
cp "$tarball" "$project/"
if [ -z "$setup" ] || [ -z "$example" ]; then
  echo "FAIL $guide holds no commands that set up a TypeScript project, or no example"
  failures=$((failures + 1))
elif (cd "$project" && export NPM_CONFIG_UPDATE_NOTIFIER=false NPM_CONFIG_LOGLEVEL=silent \
  NPM_CONFIG_PREFER_OFFLINE=true NPM_CONFIG_AUDIT=false NPM_CONFIG_FUND=false &&
  npm init --yes >/dev/null && sh -ec "$setup" && printf '%s' "$example" >example.ts &&
  npx --offline tsc --noEmit) >"$work/typed.out" 2>&1; then
  # shellcheck disable=SC2016 # JavaScript, not the shell's
  versions=$(cd "$project" && node -p '["typescript", "@types/node"].map((name) =>
    `${name} ${require(`./node_modules/${name}/package.json`).version}`).join(", ")')
  echo "ok   the example of $guide type-checks in a project set up as it says ($versions)"
else
  echo "FAIL the example of $guide as TypeScript, set up as it says: $(cat "$work/typed.out")"
  failures=$((failures + 1))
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
# as_user COMMANDS: runs the shell's COMMANDS as that user, in the home, with no other environment.
as_user() {
  "${user[@]}" env -i PATH="$PATH" HOME="$home" NPM_CONFIG_UPDATE_NOTIFIER=false \
    NPM_CONFIG_LOGLEVEL=silent sh -ec "cd
$1"
}
if [ -z "$commands" ]; then
  echo "FAIL $guide holds no commands that install the package into ~/.local"
  failures=$((failures + 1))
elif cmp -s <("$native" 1 25; "$native" 1 25) <(as_user "$commands" 2>"$work/user.err"); then
  echo "ok   as $who, the commands of $guide: npm install --global --prefix ~/.local, and npx --yes of the tarball"
else
  echo "FAIL the commands of $guide as a user without root: $(cat "$work/user.err")"
  failures=$((failures + 1))
fi

# The native program and the package in the same ~/.local, in either order: the native program's
# install (cmake --install, docs/install.md; made by this script's user, which writes the build's
# install_manifest.txt, and handed to the user) and removal (the files of that manifest), and the
# package's (the install above, and the removal that the page gives). While both are installed,
# ~/.local/bin/dice is the native program and ~/.local/bin/dice-table the package's command, and
# both print the table; after either is removed, the other does, and the removed one's command is
# gone.
package_install=$(grep -m 1 '^npm install --global --prefix ~/.local' <<<"$commands" || true)
package_removal=$(block_with "$guide" 'npm uninstall --global --prefix ~/.local')
table=$("$native" 1 25)
install_native() {
  cmake --install build-program --prefix "$home/.local" >/dev/null
  if ((EUID == 0)); then
    chown -R nobody "$home/.local"
  fi
}
remove_native() {
  xargs rm -f <build-program/install_manifest.txt
}
install_package() {
  as_user "$package_install"
}
remove_package() {
  as_user "$package_removal"
}
# installed NAMES...: each command of NAMES (dice, dice-table) is in ~/.local/bin and prints the
# table, ~/.local/bin/dice is the native program itself, and no other of the two is there.
installed() {
  local name
  for name in dice dice-table; do
    if [[ " $* " == *" $name "* ]]; then
      [ "$(as_user "\"\$HOME/.local/bin/$name\" 1 25" 2>&1)" = "$table" ] || return 1
    elif [ -e "$home/.local/bin/$name" ] || [ -L "$home/.local/bin/$name" ]; then
      return 1
    fi
  done
  if [[ " $* " == *" dice "* ]]; then
    cmp -s "$home/.local/bin/dice" "$native" || return 1
  fi
}
if [ -z "$package_install" ] || [ -z "$package_removal" ]; then
  echo "FAIL $guide holds no command that installs the package into ~/.local, or none that removes it"
  failures=$((failures + 1))
else
  steps=(
    "install_native:the native program installed after the package:dice dice-table"
    "remove_package:the package removed:dice"
    "install_package:the package installed after the native program:dice dice-table"
    "remove_native:the native program removed:dice-table"
    "install_native:the native program installed again:dice dice-table"
  )
  for step in "${steps[@]}"; do
    IFS=: read -r action what names <<<"$step"
    "$action" >"$work/step.out" 2>&1 || true
    # shellcheck disable=SC2086 # the names, one a word
    if installed $names; then
      echo "ok   in one ~/.local, $what: $names run"
    else
      echo "FAIL in one ~/.local, $what: not $names alone, as they should: $(cat "$work/step.out")"
      failures=$((failures + 1))
    fi
  done
fi
if ((failures)); then
  echo "$failures case(s) of the Node package differ from the native program" >&2
  exit 1
fi

echo "== the package's JavaScript tests"
results=$(cd build-wasi/node-package && DICE_NATIVE=$PWD/../../build-program/dice \
  DICE_TYPESCRIPT=$typescript node --test test/ 2>&1) ||
  { echo "$results" >&2; exit 1; }
grep -qx '# skipped 0' <<<"$results" || { echo "$results" >&2; echo "tests were skipped" >&2; exit 1; }
grep -x '# \(tests\|pass\) [0-9]*' <<<"$results"
echo "the WebAssembly program and the Node package print what the native program prints"
