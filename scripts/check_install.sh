#!/usr/bin/env bash
# Checks the install and the packages made from a build folder (default: build): that
# `cmake --install` puts the program and its manual page in place, that the manual page renders
# without warnings, that the .deb passes lintian with no error or warning and holds the program in
# /usr/games, the compressed manual page, the copyright file and the changelog, that the maintainer
# given on the cmake command line is the package's, that the .tar.gz holds the program, the manual
# page and the license, and that the installed program runs. Installs the .deb on this machine (it
# needs root) and removes it again.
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

grep -q 'packager@example.org' "$build/CPackConfig.cmake" ||
  fail "the default maintainer is not the example.org placeholder"
(cd "$build" && cpack >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; fail "cpack failed"; }
tarball=$(ls "$build"/dice-*.tar.gz)
listing=$(tar -tzf "$tarball")
for file in /bin/dice /share/man/man6/dice.6 /LICENSE; do
  grep -q "$file\$" <<<"$listing" || fail "$tarball lacks $file"
done
echo "ok   $(basename "$tarball") holds bin/dice, the manual page and LICENSE"

# The .deb, from a build of the program alone with a maintainer given on the command line.
package_build=$build-package
contact="dice checker <checker@example.org>"
cmake -S . -B "$package_build" -DBUILD_TESTING=OFF -DCPACK_PACKAGE_CONTACT="$contact" >/dev/null
cmake --build "$package_build" --parallel >/dev/null
(cd "$package_build" && cpack -G DEB >cpack.log 2>&1) ||
  { cat "$package_build/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$package_build"/dice_*.deb)
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$contact" ] || fail "the maintainer given to cmake is not the package's"
contents=$(dpkg-deb -c "$deb")
for file in usr/games/dice usr/share/man/man6/dice.6.gz usr/share/doc/dice/copyright \
  usr/share/doc/dice/changelog.gz; do
  grep -q " \./$file\$" <<<"$contents" || fail "$deb lacks $file"
done
# lintian refuses nothing by its exit status for warnings unless told to.
lintian --fail-on error,warning --allow-root --display-info "$deb" | tee "$package_build/lintian.log"
if grep -q '^[EW]: ' "$package_build/lintian.log"; then
  fail "lintian reports errors or warnings for $deb"
fi
echo "ok   $(basename "$deb"): lintian reports no error and no warning; maintainer from cmake"
if grep -q 'hardening-' "$package_build/lintian.log"; then
  fail "lintian finds the packaged program not hardened"
fi
unpacked=$package_build/unpacked
rm -rf "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
# Control-flow protection is left out: Debian 12's C library start files do not carry its marking.
hardening-check --nocfprotection "$unpacked/usr/games/dice"
echo "ok   the packaged program is hardened (lintian and hardening-check)"

dpkg -i "$deb" >/dev/null
trap 'dpkg -r dice >/dev/null; rm -rf "$prefix"' EXIT
[ "$(/usr/games/dice 1 25)" = "$expected" ] || fail "the program installed from $deb does not run"
[ "$(zcat /usr/share/man/man6/dice.6.gz | head -c 4)" = ".TH " ] || fail "no manual page installed"
echo "ok   dpkg -i: /usr/games/dice runs"
