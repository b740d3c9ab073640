#!/usr/bin/env bash
# Checks the install and the packages made from a build folder (default: build), without touching
# what is installed on this machine: every package is unpacked into a folder of its own.
#   - `cmake --install` puts the program, its manual page (the Unix text, which renders without
#     warnings), the license, the README and every page of docs/ in place, the README and the
#     pages link to no file left out and no heading they lack, and the installed program runs;
#     with a second prefix installed into after it, uninstalling each prefix with the commands of
#     docs/install.md, as written there, runs without a word and removes every file and folder of
#     dice's, and nothing else;
#   - the .deb, made with a maintainer given on the cmake command line, carries that maintainer
#     (also in its changelog), declares its dependencies and no home page, passes lintian with no
#     error or warning and hardening-check, holds the program in /usr/games, the compressed manual
#     page, the copyright file and the changelog, its README and pages link to no file left out
#     (the license's link leads to the copyright file), and the program unpacked from it runs;
#   - without dpkg-shlibdeps, cpack stops with a message instead of making a .deb that declares
#     no dependencies;
#   - the .rpm (where rpmbuild is installed) is named as RPM systems name packages, carries the
#     maintainer as its packager, the MIT license and the same summary and description, no home
#     page, passes rpmlint, owns no folder of the system, holds the program, the compressed manual
#     page and the license, its README and pages link to no file left out, and the program
#     unpacked from it (rpm2cpio, cpio) runs;
#   - the source tarball holds what git tracks, and nothing else, even with untracked files in the
#     tree (made here for the check, and removed).
#
#   scripts/check_install.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
expected=$("$build/dice" 1 25)
fail() {
  echo "FAIL $*" >&2
  exit 1
}
work=$(mktemp -d)
# The lists of the files installed into its prefixes, which the build keeps (docs/install.md).
lists=$build/installed${work//\//_}_
trap 'rm -rf "$work" "$lists"*.txt' EXIT
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
# The checks that scripts/check_release.sh makes of the downloads too.
# shellcheck source=scripts/package_checks.sh
source scripts/package_checks.sh

# Into a prefix that already holds another program, as ~/.local may.
mkdir -p "$work/usr/bin"
touch "$work/usr/bin/other"
cmake --install "$build" --prefix "$work/usr" >/dev/null
prints_the_table "$expected" "$work/usr/bin/dice" || fail "the installed program does not run"
# The README links to the pages of docs/, which are installed beside it.
installed_files "$work/usr" bin/dice || fail "cmake --install did not install every file"
page=$(MANWIDTH=80 man --warnings -l "$work/usr/share/man/man6/dice.6" 2>"$work/man-warnings")
[ ! -s "$work/man-warnings" ] || fail "the manual page renders with warnings: $(cat "$work/man-warnings")"
# The Unix text of the page, not the Windows one.
if ! grep -q 'Ctrl-D' <<<"$page" || grep -q 'Ctrl-Z' <<<"$page"; then
  fail "the installed manual page is not the Unix text"
fi
# Installed without the other files of the sources, the README and the pages name them instead of
# linking them.
docs_link_somewhere "$work/usr/share/doc/dice" ||
  fail "the installed README or pages link to files that are not installed"
# links_to_pages FILE: the links of a README or page to the README and the pages of docs/.
links_to_pages() {
  grep -oE '\]\((docs/|\.\./)?[A-Za-z0-9_-]+\.md(#[^)]*)?\)' "$1" | sort
}
for page in README.md docs/*.md; do
  [ "$(links_to_pages "$page")" = "$(links_to_pages "$work/usr/share/doc/dice/$page")" ] ||
    fail "the installed $page no longer links to the pages installed with it"
done
echo "ok   cmake --install: bin/dice runs; the manual page renders; the license, README and pages are there, linking to nothing left out"

# A second prefix, installed into after the first, that holds the folders as /usr/local does.
system=$work/system
mkdir -p "$system/bin" "$system/share/man/man6" "$system/share/doc"
system_folders=$(cd "$system" && find . | sort | tr '\n' ' ')
cmake --install "$build" --prefix "$system" --strip >/dev/null
prints_the_table "$expected" "$system/bin/dice" || fail "the program installed second does not run"
cmp -s "$build/installed${system//\//_}.txt" <(cat "$build/install_manifest.txt"; echo) ||
  fail "$build/installed${system//\//_}.txt does not list what the install put there"

# The uninstall's blocks of commands in docs/install.md, in turn, with a block's first line
# `prefix=...` given the prefix, and build/ the build folder.
# uninstall PREFIX BLOCK...: runs those blocks (1 the first), which must say nothing.
uninstall() {
  local prefix=$1 commands="" block
  shift
  for block in "$@"; do
    commands+=$(perl -ne '$u = /^## Uninstall/ if /^## /; if ($u && /^```/) { $n++ if !$f; $f = !$f; next } print if $u && $f && $n == '"$block" docs/install.md)$'\n'
  done
  [[ $commands == prefix=* ]] || fail "the uninstall of docs/install.md no longer starts with prefix=: $commands"
  commands="prefix=$(printf %q "$prefix")"$'\n'"${commands#prefix=*$'\n'}"
  commands=${commands//build\//$build/}
  bash -euo pipefail -c "$commands" >"$work/uninstall.log" 2>&1 ||
    fail "uninstalling $prefix as docs/install.md says failed: $(cat "$work/uninstall.log")"
  [ ! -s "$work/uninstall.log" ] || fail "uninstalling $prefix as docs/install.md says: $(cat "$work/uninstall.log")"
}
# The first prefix, one's own: every file and folder of dice's goes, the other program stays, and
# so does the second install.
uninstall "$work/usr" 1 2
left=$(cd "$work/usr" && find . | sort | tr '\n' ' ')
[ "$left" = ". ./bin ./bin/other " ] || fail "uninstalling left, in the prefix: $left"
prints_the_table "$expected" "$system/bin/dice" || fail "uninstalling one prefix broke the other"
# The second, as /usr/local: its files and dice's folders go, its own folders stay.
uninstall "$system" 1
left=$(cd "$system" && find . | sort | tr '\n' ' ')
[ "$left" = "$system_folders" ] || fail "uninstalling left, in the second prefix: $left"
echo "ok   uninstalling each of two prefixes as docs/install.md says removes the files and the folders they leave empty, and nothing else"

# The packages, from a build of the program alone with a maintainer given on the command line.
package_build=$build-package
contact="dice checker <checker@example.org>"
cmake -S . -B "$package_build" -DBUILD_TESTING=OFF -DCPACK_PACKAGE_CONTACT="$contact" >/dev/null
cmake --build "$package_build" --parallel 2 >/dev/null
rm -f "$package_build"/*.deb "$package_build"/*.rpm "$package_build"/*.tar.gz
rm -f "$package_build"/installed_*.txt
(cd "$package_build" && cpack >cpack.log 2>&1) || { cat "$package_build/cpack.log" >&2; fail "cpack failed"; }
# cpack's installs into its folders, which make the packages, are not listed as installs.
if compgen -G "$package_build/installed_*.txt" >/dev/null; then
  fail "cpack's installs left lists of installed files in $package_build"
fi

deb=$(ls "$package_build"/dice_*.deb)
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$contact" ] || fail "the maintainer given to cmake is not the package's"
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "$deb names a home page, which the project has not"
contents=$(dpkg-deb -c "$deb")
for file in usr/games/dice usr/share/man/man6/dice.6.gz usr/share/doc/dice/copyright \
  usr/share/doc/dice/changelog.gz; do
  grep -q " \./$file\$" <<<"$contents" || fail "$deb lacks $file"
done
deb_passes "$deb" "$package_build/lintian.log" || fail "$deb: lintian reports errors or warnings, or it declares no dependencies"
cat "$package_build/lintian.log"
if grep -q 'hardening-' "$package_build/lintian.log"; then
  fail "lintian finds the packaged program not hardened"
fi
dpkg-deb -x "$deb" "$work/deb"
docs_link_somewhere "$work/deb/usr/share/doc/dice" || fail "the README or pages in $deb link to files it lacks"
changelog=$(zcat "$work/deb/usr/share/doc/dice/changelog.gz")
grep -qF -- "-- $contact  " <<<"$changelog" ||
  fail "the changelog's entry is not signed by the maintainer given to cmake"
prints_the_table "$expected" "$work/deb/usr/games/dice" || fail "the program unpacked from $deb does not run"
# Control-flow protection is left out: Debian 12's C library start files do not carry its marking.
hardening-check --nocfprotection "$work/deb/usr/games/dice"
echo "ok   $(basename "$deb"): maintainer and changelog from cmake; dependencies; lintian and hardening-check pass; its pages' links lead somewhere; the program runs"

# Without dpkg-shlibdeps on the PATH: every other program is there.
mkdir "$work/path"
for program in /usr/bin/* /usr/sbin/*; do
  [ "$(basename "$program")" = dpkg-shlibdeps ] || ln -sf "$program" "$work/path/"
done
if (cd "$package_build" && PATH="$work/path" cpack -G DEB >"$work/no-shlibdeps.log" 2>&1); then
  fail "cpack made a .deb without dpkg-shlibdeps"
fi
grep -q "needs dpkg-shlibdeps" "$work/no-shlibdeps.log" || { cat "$work/no-shlibdeps.log" >&2; fail "no clear message without dpkg-shlibdeps"; }
echo "ok   without dpkg-shlibdeps, cpack stops and says why"

if command -v rpmbuild >/dev/null; then
  rpm=$package_build/dice-$version-1.$(uname -m).rpm
  [ -f "$rpm" ] || fail "no $rpm"
  rpm_passes "$rpm" "$package_build/rpmlint.log" || fail "rpmlint reports errors or warnings for $rpm"
  cat "$package_build/rpmlint.log"
  [ "$(rpm -qp --qf '%{PACKAGER}|%{LICENSE}|%{SUMMARY}' "$rpm")" = "$contact|MIT|$(dpkg-deb -f "$deb" Description | head -n 1)" ] ||
    fail "$rpm: packager, license or summary"
  [ "$(rpm -qp --qf '%{DESCRIPTION}' "$rpm")" = "$(dpkg-deb -f "$deb" Description | tail -n +2 | sed 's/^ //')" ] ||
    fail "$rpm: the description is not the .deb's"
  [ "$(rpm -qp --qf '%{URL}' "$rpm")" = "(none)" ] || fail "$rpm names a home page, which the project has not"
  files=$(rpm -qlp "$rpm")
  for file in /usr/bin/dice /usr/share/man/man6/dice.6.gz /usr/share/doc/dice/LICENSE; do
    grep -qx "$file" <<<"$files" || fail "$rpm lacks $file"
  done
  for folder in /usr /usr/bin /usr/share /usr/share/man /usr/share/man/man6 /usr/share/doc; do
    if grep -qx "$folder" <<<"$files"; then fail "$rpm owns $folder"; fi
  done
  mkdir "$work/rpm"
  rpm2cpio <"$rpm" | (cd "$work/rpm" && cpio -idm --quiet)
  docs_link_somewhere "$work/rpm/usr/share/doc/dice" || fail "the README or pages in $rpm link to files it lacks"
  prints_the_table "$expected" "$work/rpm/usr/bin/dice" || fail "the program unpacked from $rpm does not run"
  echo "ok   $(basename "$rpm"): rpmlint passes; packager, license, summary and description; owns no system folder; its pages' links lead somewhere; the program runs"
fi

if [ -e .git ]; then  # a checkout, or a worktree (where .git is a file)
  # A file and a folder that git does not track, as a user's answers file would be.
  stray=$(mktemp -d "$PWD/untracked.XXXXXX")
  trap 'rm -rf "$work" "$lists"*.txt "$stray" "$stray.txt"' EXIT
  touch "$stray/answers.txt" "$stray.txt"
  (cd "$package_build" && cpack --config CPackSourceConfig.cmake >cpack-source.log 2>&1) ||
    { cat "$package_build/cpack-source.log" >&2; fail "the source package failed"; }
  rm -rf "$stray" "$stray.txt"
  source_tarball=$package_build/dice-$version.tar.gz
  if ! diff <(tar -tzf "$source_tarball" | grep -v '/$' | cut -d/ -f2- | sort) <(git ls-files | sort); then
    fail "$source_tarball does not hold exactly what git tracks"
  fi
  echo "ok   $(basename "$source_tarball") holds what git tracks, and nothing else"
fi
