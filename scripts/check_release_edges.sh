#!/usr/bin/env bash
# Checks, without making a release, how the release's scripts meet the builders that a release
# check made twice does not meet:
#   - the web page's .zip (scripts/web_page.sh) takes the date of the other downloads: the release
#     date from sources outside git, even where they lie in another repository; SOURCE_DATE_EPOCH
#     where it is set; the last commit's time in a clone;
#   - as root in a clone that another user owns, the packages take the commit's time too, and the
#     source tarball is made (git's refusal of such a clone is overcome for its calls);
#   - a BUILD_FOLDER or TMPDIR with a space in its path (where rpmbuild cannot build) is refused
#     at once, with the reason;
#   - a user other than root who lacks a package (also another processor's) is told which, and how
#     to install it, at once, and nothing is changed;
#   - scripts/check_commands.sh judges the run bit that git records, not the working tree's.
# Needs root: the clone and the other user's runs are made as nobody.
#
#   scripts/check_release_edges.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if ((EUID != 0)); then
  echo "scripts/check_release_edges.sh needs root: it runs steps as another user" >&2
  exit 2
fi
bash scripts/install_missing.sh git zip unzip cmake g++ util-linux

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
release_epoch=$(sed -n 's/^set(DICE_RELEASE_EPOCH \([0-9]*\)).*/\1/p' packaging/packaging.cmake)
failures=0
check() {
  local name=$1 expected=$2 actual=$3
  if [ "$expected" = "$actual" ]; then
    echo "ok   $name"
  else
    echo "FAIL $name: expected '$expected', got '$actual'" >&2
    failures=$((failures + 1))
  fi
}

# The sources as they are (tracked files, from the working tree), copied to FOLDER.
copy_sources() {
  mkdir -p "$1"
  git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$1"
}
commit_all() {
  git -C "$1" init -q
  git -C "$1" add -A
  GIT_COMMITTER_DATE="@$2 +0000" GIT_AUTHOR_DATE="@$2 +0000" \
    git -C "$1" -c user.name=dice -c user.email=dice@example.net commit -q -m sources
}
# The dates of a .zip's entries, as zip keeps them (local time, made UTC), one line for all alike.
zip_dates() {
  TZ=UTC zipinfo -T "$1" | awk 'NF >= 8 && $1 ~ /^-/ { print $7 }' | sort -u | tr '\n' ' '
}
date_of() {
  TZ=UTC date -d "@$1" +%Y%m%d.%H%M%S | tr '\n' ' '
}
mkdir "$work/wasi"
echo "a stand-in for the build's module" >"$work/wasi/dice_table.wasm"

# Unpacked sources (no .git) inside another repository, dated otherwise: the release date, not
# the other repository's commit, nor the time of the build.
outer=$work/outer
mkdir "$outer"
copy_sources "$outer/dice-1"
commit_all "$outer" 1000000000
env -u SOURCE_DATE_EPOCH bash "$outer/dice-1/scripts/web_page.sh" "$work/wasi" "$work/page1/dice-web" \
  "$work/page1.zip" >/dev/null
check "the page's .zip from sources outside git: the release date" "$(date_of "$release_epoch")" \
  "$(zip_dates "$work/page1.zip")"
SOURCE_DATE_EPOCH=1234567890 bash "$outer/dice-1/scripts/web_page.sh" "$work/wasi" \
  "$work/page2/dice-web" "$work/page2.zip" >/dev/null
check "the page's .zip with SOURCE_DATE_EPOCH: that time" "$(date_of 1234567890)" \
  "$(zip_dates "$work/page2.zip")"

# A clone that nobody owns, built in by root: the commit's time, for the page and the packages.
clone=$work/clone
copy_sources "$clone"
commit_time=1500000000
commit_all "$clone" "$commit_time"
chown -R nobody: "$clone"
env -u SOURCE_DATE_EPOCH bash "$clone/scripts/web_page.sh" "$work/wasi" "$work/page3/dice-web" \
  "$work/page3.zip" >/dev/null
check "the page's .zip as root in another user's clone: the commit's time" "$(date_of "$commit_time")" \
  "$(zip_dates "$work/page3.zip")"
if env -u SOURCE_DATE_EPOCH cmake -S "$clone" -B "$work/clone-build" -DBUILD_TESTING=OFF \
  >"$work/configure.log" 2>&1; then
  check "the packages' time as root in another user's clone: the commit's time" \
    "set(CPACK_DICE_SOURCE_DATE_EPOCH \"$commit_time\")" \
    "$(grep -F 'set(CPACK_DICE_SOURCE_DATE_EPOCH ' "$work/clone-build/CPackConfig.cmake")"
  if (cd "$work/clone-build" && env -u SOURCE_DATE_EPOCH cpack --config CPackSourceConfig.cmake) \
    >"$work/source.log" 2>&1; then
    check "the source tarball as root in another user's clone: its files dated by the commit" \
      "$(TZ=UTC date -d "@$commit_time" '+%Y-%m-%d %H:%M')" \
      "$(TZ=UTC tar -tvzf "$work/clone-build/dice-"*.tar.gz | awk '{ print $4, $5 }' | sort -u)"
  else
    cat "$work/source.log" >&2
    check "the source tarball as root in another user's clone" made "failed"
  fi
else
  cat "$work/configure.log" >&2
  check "configured as root in another user's clone" configured "failed"
fi

# A path with a space: refused before anything is installed or built, with the reason.
spaced=$work/with\ space
for variable in BUILD_FOLDER TMPDIR; do
  status=0
  env "$variable=$spaced" bash scripts/release.sh "$work/release-$variable" \
    >"$work/spaced.log" 2>&1 || status=$?
  check "release.sh with a space in $variable: refused" \
    "2 rpmbuild" "$status $(grep -o rpmbuild "$work/spaced.log" | head -n 1)"
  check "release.sh with a space in $variable: nothing made" "" \
    "$(ls -d "$spaced" "$work/release-$variable" 2>/dev/null)"
done

# Another user, lacking a package: the packages, the command that installs them, no work done.
status=0
setpriv --reuid=nobody --regid=nogroup --clear-groups -- env HOME="$work" \
  bash scripts/install_missing.sh bash dice-absent-package >"$work/missing.log" 2>&1 || status=$?
check "install_missing.sh as another user lacking a package: fails" 1 "$status"
check "install_missing.sh as another user lacking a package: says which and how" \
  "missing Debian packages: dice-absent-package|  apt-get update && apt-get install --no-install-recommends dice-absent-package" \
  "$(grep -E '^(missing|  apt-get)' "$work/missing.log" | paste -sd '|')"
status=0
setpriv --reuid=nobody --regid=nogroup --clear-groups -- env HOME="$work" \
  bash scripts/install_missing.sh bash coreutils >"$work/present.log" 2>&1 || status=$?
check "install_missing.sh as another user with every package: does nothing" "0 " \
  "$status $(cat "$work/present.log")"

# Another user lacking a package for another processor: told to add the processor and install, and
# nothing is changed (the processors dpkg knows stay as they were).
architectures_before=$(dpkg --print-foreign-architectures | sort | tr '\n' ' ')
new_architecture=sparc64
while [[ " $(dpkg --print-architecture) $architectures_before" == *" $new_architecture "* ]]; do
  new_architecture=${new_architecture}x
done
status=0
setpriv --reuid=nobody --regid=nogroup --clear-groups -- env HOME="$work" \
  bash scripts/install_missing.sh bash "dice-absent-package:$new_architecture" \
  >"$work/foreign.log" 2>&1 || status=$?
check "install_missing.sh as another user lacking another processor's package: fails" 1 "$status"
check "install_missing.sh as another user lacking another processor's package: says how" \
  "missing Debian packages: dice-absent-package:$new_architecture|  dpkg --add-architecture $new_architecture|  apt-get update && apt-get install --no-install-recommends dice-absent-package:$new_architecture" \
  "$(grep -E '^(missing|  dpkg|  apt-get)' "$work/foreign.log" | paste -sd '|')"
check "install_missing.sh as another user lacking another processor's package: changes nothing" \
  "$architectures_before" "$(dpkg --print-foreign-architectures | sort | tr '\n' ' ')"

# scripts/check_commands.sh judges a script by the run bit git records, which a clone gets, not by
# the working tree's: in a clone of these sources, a script made executable only in the working
# tree fails the check, and one executable in git passes with its working tree's bit cleared.
copy_sources "$work/modes"
printf '#!/bin/sh\necho probe\n' >"$work/modes/scripts/probe.sh"
echo "Run \`scripts/probe.sh\`." >"$work/modes/probe.md"
commit_all "$work/modes" "$release_epoch"
status=0
chmod +x "$work/modes/scripts/probe.sh"
git -C "$work/modes" update-index --chmod=-x scripts/probe.sh
(cd "$work/modes" && bash scripts/check_commands.sh) >"$work/modes.log" 2>&1 || status=$?
check "check_commands.sh with a script executable only in the working tree: fails, naming it" \
  "1 yes" "$status $(grep -q 'probe.md runs scripts/probe.sh as a command, but git does not record it' "$work/modes.log" && echo yes)"
git -C "$work/modes" update-index --chmod=+x scripts/probe.sh
chmod -x "$work/modes/scripts/probe.sh"
status=0
(cd "$work/modes" && bash scripts/check_commands.sh) >"$work/modes.log" 2>&1 || status=$?
check "check_commands.sh with a script executable in git only: passes" 0 "$status"

if ((failures)); then
  echo "$failures release edge case(s) failed" >&2
  exit 1
fi
echo "the release's scripts meet each of these builders as they should"
