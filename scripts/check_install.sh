#!/usr/bin/env bash
# Checks the install and the packages made from a build folder (default: build): that
# `cmake --install` puts the program and its manual page in place, that the manual page renders
# without warnings, that the .deb and the .tar.gz hold both, and that the installed program runs.
# Installs the .deb on this machine (it needs root) and removes it again.
#
#   scripts/check_install.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
expected=$("$build/dice" 1 25)
fail() {
  echo "$*" >&2
  exit 1
}

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix/usr" >/dev/null
[ "$("$prefix/usr/bin/dice" 1 25)" = "$expected" ] || fail "the installed program does not run"
[ -f "$prefix/usr/share/man/man6/dice.6" ] || fail "no manual page in share/man/man6"
warnings=$(MANWIDTH=80 man --warnings -l "$prefix/usr/share/man/man6/dice.6" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
echo "ok   cmake --install: bin/dice runs, share/man/man6/dice.6 renders without warnings"

(cd "$build" && cpack >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$build"/dice_*.deb)
tarball=$(ls "$build"/dice-*.tar.gz)
contents=$(dpkg-deb -c "$deb")
grep -q ' ./usr/bin/dice$' <<<"$contents" || fail "$deb lacks usr/bin/dice"
grep -q ' ./usr/share/man/man6/dice.6$' <<<"$contents" || fail "$deb lacks the manual page"
tar -tzf "$tarball" | grep -q '/bin/dice$' || fail "$tarball lacks bin/dice"
tar -tzf "$tarball" | grep -q '/share/man/man6/dice.6$' || fail "$tarball lacks the manual page"
echo "ok   packages: $(basename "$deb") and $(basename "$tarball") hold the program and the manual page"

dpkg -i "$deb" >/dev/null
trap 'dpkg -r dice >/dev/null; rm -rf "$prefix"' EXIT
[ "$(/usr/bin/dice 1 25)" = "$expected" ] || fail "the program installed from $deb does not run"
echo "ok   dpkg -i: /usr/bin/dice runs"
