#!/usr/bin/env bash
# Runs the page's tests (web/test/*.test.js: the page itself, its updates, its sizes, and the view
# page in FOLDER (as scripts/web_page.sh assembles it, or as the release's .zip unpacks), in
# headless Chromium and Firefox, or in the browsers named, against the native program (built into
# build-program where it is missing). Installs the browsers (Debian's chromium and firefox-esr),
# poppler-utils (whose pdftotext reads the page's print back as text) and the pinned
# puppeteer-core and axe-core (npm ci in web/test) where they are missing; needs Node 20 or later
# and npm.
#
#   scripts/web_test.sh FOLDER [chromium|firefox]...
set -euo pipefail
(($# >= 1)) || { echo "usage: scripts/web_test.sh FOLDER [chromium|firefox]..." >&2; exit 2; }
root=$(realpath "$1")
shift
browsers=$(IFS=,; echo "${*:-chromium,firefox}")
cd "$(dirname "$0")/.."
bash scripts/install_missing.sh g++ cmake nodejs chromium firefox-esr poppler-utils
node_major=$(node -p 'process.versions.node.split(".")[0]')
if ((node_major < 20)) || ! command -v npm >/dev/null; then
  echo "needs Node 20 or later, with npm (this is Node $(node --version))" >&2
  exit 1
fi
if [ ! -x build-program/dice ]; then
  cmake -S . -B build-program -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-program --parallel >/dev/null
fi
(cd web/test && NPM_CONFIG_UPDATE_NOTIFIER=false npm ci --no-audit --no-fund --silent)
# Every test file of the folder, so that one added later runs too.
tests=(web/test/*.test.js)
results=$(DICE_NATIVE=$PWD/build-program/dice DICE_WEB_ROOT=$root DICE_WEB_BROWSERS=$browsers \
  node --test --test-concurrency=1 "${tests[@]}" 2>&1) || { echo "$results" >&2; exit 1; }
grep -qx '# skipped 0' <<<"$results" || { echo "$results" >&2; echo "tests were skipped" >&2; exit 1; }
grep -E '^ *(not )?ok ' <<<"$results"
grep -x '# \(tests\|pass\) [0-9]*' <<<"$results"
echo "the page in $root shows and downloads what the native program prints (in $browsers)"
