#!/usr/bin/env bash
# Builds the program and every package twice from the last commit, in two clones in folders of
# different names, with a different umask, time zone, locale and time of day, and no variable set
# by the builder, and checks that both builds give the same bytes: the program, the Debian
# package, the RPM package, the tarball, the source tarball, and the Windows dice.exe and .zip.
# Where something differs it shows how: with diffoscope (package diffoscope-minimal) where it is
# installed, else with cmp. Installs the compilers and packaging tools that are missing.
#
#   scripts/check_reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_missing.sh g++ cmake dpkg-dev rpm g++-mingw-w64-x86-64-posix git

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# build FOLDER UMASK TIME_ZONE LOCALE: clones the last commit into FOLDER and builds everything.
build() {
  local folder=$1
  git clone -q "$PWD" "$folder"
  (
    cd "$folder"
    umask "$2"
    export TZ=$3 LC_ALL=$4
    unset SOURCE_DATE_EPOCH
    cmake -S . -B build -DBUILD_TESTING=OFF >/dev/null
    cmake --build build --parallel >/dev/null
    (cd build && cpack >/dev/null && cpack --config CPackSourceConfig.cmake >/dev/null)
    cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DBUILD_TESTING=OFF >/dev/null
    cmake --build build-windows --parallel >/dev/null
    (cd build-windows && cpack >/dev/null)
  ) >"$folder.log" 2>&1 || { cat "$folder.log" >&2; exit 1; }
}

build "$work/a" 022 UTC C.UTF-8
sleep 2
build "$work/second-clone-in-a-longer-folder" 077 Pacific/Kiritimati de_DE.UTF-8

# The program, the .deb, the .rpm, the binary and the source tarball, dice.exe, the .zip.
mapfile -t built < <(cd "$work/a" && ls build/dice build/*.deb build/*.rpm build/*.tar.gz \
  build-windows/dice.exe build-windows/*.zip)
differ=0
if ((${#built[@]} != 7)); then
  echo "FAIL expected 7 artifacts, found: ${built[*]}" >&2
  differ=1
fi
for file in "${built[@]}"; do
  if cmp -s "$work/a/$file" "$work/second-clone-in-a-longer-folder/$file"; then
    echo "ok   $file: the same bytes ($(sha256sum <"$work/a/$file" | cut -c1-16)...)"
  else
    echo "FAIL $file differs between the two builds" >&2
    if command -v diffoscope >/dev/null; then
      diffoscope "$work/a/$file" "$work/second-clone-in-a-longer-folder/$file" >&2 || true
    else
      cmp "$work/a/$file" "$work/second-clone-in-a-longer-folder/$file" >&2 || true
    fi
    differ=$((differ + 1))
  fi
done
if ((differ)); then
  echo "$differ artifact(s) are not reproducible" >&2
  exit 1
fi
echo "every artifact is reproducible"
