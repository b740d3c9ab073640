#!/usr/bin/env bash
# Builds the web page (scripts/web_page.sh) from the WebAssembly build and checks it in headless
# Chromium and Firefox (Debian's chromium and firefox-esr, driven by the puppeteer-core that
# web/test/package-lock.json pins) against the native program (web/test/page.test.js): the
# preview and the downloaded file on the shared output cases, the link, the keyboard alone, copy,
# the progress bar and cancel, one job at a time, the table files kept while a tab offers them (in
# any folder), errors said plainly, the worker's refusal of a job it does not understand,
# accessibility (axe-core), tables made in workers only, offline use and the note shown from a
# file; that a new version reaches every tab whole and a tab opened before it keeps its own
# (web/test/update.test.js); the view of every row and the count of the sums
# (web/test/view.test.js); the download jobs' progress and Cancel (web/test/jobs.test.js); the
# print, read back from PDF (web/test/print.test.js); the page behind redirects, with a header
# that forbids framing, and its manifest and icons for a phone's home screen
# (web/test/host.test.js); the check of a table handed to the page, each kind of source against the
# native program's table, Cancel, the keyboard and axe-core (web/test/check.test.js)
# (scripts/web_test.sh). Also checks that the page names no other site. Installs what is missing.
# Arguments go to both cmake configurations.
#
#   scripts/web_check.sh [CMAKE ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/wasm_build.sh
source scripts/wasm_build.sh
bash scripts/install_missing.sh g++ cmake "${wasm_packages[@]}"

cmake -S . -B build-program -DBUILD_TESTING=OFF "$@" >/dev/null
cmake --build build-program --parallel >/dev/null
# The WebAssembly build folder that scripts/wasm_check.sh leaves, where there is one: only the
# table's module is built here.
if [ -f build-wasi/CMakeCache.txt ]; then
  cmake -S . -B build-wasi "$@" >/dev/null
else
  cmake -S . -B build-wasi -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake -DBUILD_TESTING=OFF "$@" >/dev/null
fi
cmake --build build-wasi --parallel --target dice_table >/dev/null
bash scripts/web_page.sh build-wasi build-web >/dev/null
echo "ok   assembled the page in build-web"

# The page loads nothing from another site: no address in its files but its own. The SVG
# namespace, a name that is never fetched, is the one address allowed.
if grep -nE '(https?:)?//[a-z0-9.-]+\.[a-z]{2,}' web/*.html web/*.js web/*.css web/*.svg web/*.webmanifest |
  grep -vE "['\"]http://www\.w3\.org/2000/svg['\"]"; then
  echo "FAIL the page's files name another site (above)" >&2
  exit 1
fi
grep -q "script-src 'self'" web/index.html || { echo "FAIL index.html has no content policy" >&2; exit 1; }
echo "ok   the page names no other site, and its content policy allows none"

bash scripts/web_test.sh build-web
