#!/usr/bin/env bash
# Makes every download of a release twice (scripts/release.sh) and checks that both give the same
# bytes: the three Debian packages, the two RPM packages, the three static Linux tarballs, the
# Windows .zip, the .wasm, the Node package, the web page's .zip, the source tarball and
# SHA256SUMS. The two builders differ in all that could leak into a download:
#   - the first is the user running this (root), in a clone of the last commit, with umask 022,
#     time zone UTC, locale C.UTF-8 and no variable of the caller's set;
#   - the second is another user (nobody), minutes later, who unpacks the first release's source
#     tarball into a folder of another name and rebuilds from it as docs/downloads.md says (with
#     SOURCE_DATE_EPOCH the time of its files), with umask 077, another time zone, a home holding
#     RPM macros that would change a package, and a German locale generated here, whose order of
#     names is not the C locale's.
# Where something differs it shows how: with diffoscope (package diffoscope-minimal) where it is
# installed, else with cmp. With KEEP_FOLDER, the first release is left there, for
# scripts/check_release.sh. Needs root, to build as another user.
#
#   scripts/check_reproducible.sh [KEEP_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
if ((EUID != 0)); then
  echo "scripts/check_reproducible.sh needs root: it makes the second release as another user" >&2
  exit 2
fi
bash scripts/install_missing.sh git locales
version=$(sed -n 's/^project(dice VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # the second builder reaches its folder and the locale through it

# A locale that orders names otherwise than C: de_DE.UTF-8 puts "dice..." before "SHA256SUMS",
# and "a" before "B". Generated into a folder of our own, so that it exists on any system that
# has the locale sources (package locales); a missing locale would leave bash in C, unseen.
locales=$work/locales
mkdir "$locales"
localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8" >"$work/localedef.log" 2>&1 ||
  { cat "$work/localedef.log" >&2; echo "FAIL could not generate de_DE.UTF-8" >&2; exit 1; }
german=(env LOCPATH="$locales" LC_ALL=de_DE.UTF-8)
if [ -n "$("${german[@]}" bash -c true 2>&1)" ] ||
  [ "$(printf 'B\na\n' | "${german[@]}" sort | tr -d '\n')" != aB ] ||
  [ "$(printf 'B\na\n' | LC_ALL=C sort | tr -d '\n')" != Ba ]; then
  echo "FAIL the generated de_DE.UTF-8 locale does not sort names otherwise than C" >&2
  exit 1
fi

# The first: a clone of the last commit, as this user.
first=$work/a
git clone -q "$PWD" "$first"
(
  cd "$first"
  umask 022
  env -i PATH="$PATH" HOME="$HOME" TZ=UTC LC_ALL=C.UTF-8 BUILD_FOLDER="$first/builds" \
    bash scripts/release.sh release
) >"$first.log" 2>&1 || { cat "$first.log" >&2; exit 1; }

# The second: nobody, from the first release's source tarball, with a hostile ~/.rpmmacros.
second=$work/second-builder-in-a-longer-folder
mkdir -p "$second/home"
cat >"$second/home/.rpmmacros" <<'EOF'
%_binary_payload w9.xzdio
%_binary_filedigest_algorithm 10
%_source_filedigest_algorithm 10
%distribution Another Distribution
%_buildhost builder.example.org
EOF
chown -R nobody: "$second"
# shellcheck disable=SC2016 # the inner bash expands its own arguments
setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
  env -i PATH="$PATH" HOME="$second/home" TZ=Pacific/Kiritimati LOCPATH="$locales" \
  LC_ALL=de_DE.UTF-8 bash -c '
    set -euo pipefail
    umask 077
    cd "$1"
    tar -xzf "$2"
    cd dice-*/
    export SOURCE_DATE_EPOCH=$(stat -c %Y CMakeLists.txt)
    BUILD_FOLDER="$1/builds" bash scripts/release.sh "$1/release"' \
  bash "$second" "$first/release/dice-$version.tar.gz" >"$second.log" 2>&1 ||
  { cat "$second.log" >&2; exit 1; }

mapfile -t made < <(cd "$first/release" && ls)
differ=0
if ((${#made[@]} != 14)); then
  echo "FAIL expected 13 downloads and SHA256SUMS, found: ${made[*]}" >&2
  differ=1
fi
if [ "$(cd "$second/release" && ls)" != "$(printf '%s\n' "${made[@]}")" ]; then
  echo "FAIL the two releases hold different files" >&2
  differ=1
fi
for file in "${made[@]}"; do
  if cmp -s "$first/release/$file" "$second/release/$file"; then
    echo "ok   $file: the same bytes ($(sha256sum <"$first/release/$file" | cut -c1-16)...)"
  else
    echo "FAIL $file differs between the two releases" >&2
    if command -v diffoscope >/dev/null; then
      diffoscope "$first/release/$file" "$second/release/$file" >&2 || true
    else
      cmp "$first/release/$file" "$second/release/$file" >&2 || true
    fi
    differ=$((differ + 1))
  fi
done
if ((differ)); then
  echo "$differ download(s) are not reproducible" >&2
  exit 1
fi
if (($#)); then
  rm -rf "$1"
  cp -r "$first/release" "$1"
fi
echo "every download is reproducible"
