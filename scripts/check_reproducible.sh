#!/usr/bin/env bash
# Makes every download of a release twice (scripts/release.sh) from the last commit, in two clones
# in folders of different names, with a different umask, time zone, locale and time of day, and no
# variable set by the builder, and checks that both give the same bytes: the three Debian
# packages, the two RPM packages, the three static Linux tarballs, the Windows .zip, the .wasm, the
# Node package, the web page's .zip, the source tarball and SHA256SUMS. Where something differs it shows how: with diffoscope (package
# diffoscope-minimal) where it is installed, else with cmp. With KEEP_FOLDER, the first release
# is left there, for scripts/check_release.sh.
#
#   scripts/check_reproducible.sh [KEEP_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_missing.sh git

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# release FOLDER UMASK TIME_ZONE LOCALE: clones the last commit into FOLDER and makes the release
# into FOLDER/release.
release() {
  local folder=$1
  git clone -q "$PWD" "$folder"
  (
    cd "$folder"
    umask "$2"
    export TZ=$3 LC_ALL=$4
    unset SOURCE_DATE_EPOCH BUILD_FOLDER
    BUILD_FOLDER="$folder/builds" bash scripts/release.sh release
  ) >"$folder.log" 2>&1 || { cat "$folder.log" >&2; exit 1; }
}

first=$work/a
second=$work/second-clone-in-a-longer-folder
release "$first" 022 UTC C.UTF-8
sleep 2
release "$second" 077 Pacific/Kiritimati de_DE.UTF-8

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
