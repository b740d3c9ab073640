#!/usr/bin/env bash
# Makes every download of a release into FOLDER (which it creates; it must not hold anything yet):
#   dice_VERSION_{amd64,arm64,armhf}.deb       Debian packages, linked as Debian links programs
#   dice-VERSION-1.{x86_64,aarch64}.rpm        RPM packages
#   dice-VERSION-linux-{x86_64,aarch64,armv7}.tar.gz
#                                              the program linked statically (static-pie where the
#                                              toolchain can), for any Linux distribution
#   dice-VERSION-win64.zip                     for Windows
#   dice-VERSION-wasi.wasm                     for any system with a WebAssembly runtime for WASI
#   dice-table-VERSION-node.tgz                the Node package (scripts/node_package.sh)
#   dice-VERSION-web.zip                       the web page (scripts/web_page.sh)
#   dice-VERSION.tar.gz                        the sources
#   SHA256SUMS                                 the checksums of all of them (sha256sum -c)
# from the sources as they are, each a build of the program alone with the build's defaults, in
# folders of its own under BUILD_FOLDER, which is kept; where none is given, under a temporary
# folder, removed at the end. Every file is reproducible (scripts/check_reproducible.sh): the same
# bytes whoever builds it, with whatever umask, locale, time zone or ~/.rpmmacros. Extra
# arguments go to every cmake configuration, as -DCPACK_PACKAGE_CONTACT="Name <address>".
# Installs what is missing, before any work (run by another user than root, it names what is
# missing and stops): the cross compilers, mingw-w64, rpm, zip, clang and the WASI libraries, Node,
# and the other processors' C++ libraries (through Debian's multiarch), from which dpkg-shlibdeps
# works out their packages' dependencies. A BUILD_FOLDER or TMPDIR with a space in its path is
# refused at once: rpmbuild cannot build there.
#
#   scripts/release.sh FOLDER [CMAKE ARGUMENTS...]      (BUILD_FOLDER=... in the environment)
set -euo pipefail
(($# >= 1)) || { echo "usage: scripts/release.sh FOLDER [CMAKE ARGUMENTS...]" >&2; exit 2; }
folder=$(realpath -m "$1")
shift
cd "$(dirname "$0")/.."
if [ -e "$folder" ] && [ -n "$(ls -A "$folder")" ]; then
  echo "$folder is not empty" >&2
  exit 2
fi
# rpmbuild cannot build under a path with a space in it (it splits its own macros there, minutes
# into the release): such a path is refused before any work.
if [[ ${BUILD_FOLDER:-${TMPDIR:-/tmp}} == *[[:space:]]* ]]; then
  if [ -n "${BUILD_FOLDER:-}" ]; then
    echo "BUILD_FOLDER ($BUILD_FOLDER) holds a space, which rpmbuild cannot build under: choose a path without one" >&2
  else
    echo "TMPDIR ($TMPDIR) holds a space, which rpmbuild cannot build under: set TMPDIR or BUILD_FOLDER to a path without one" >&2
  fi
  exit 2
fi
# Everything every step needs, checked (and installed, as root) before any work.
bash scripts/install_missing.sh g++ cmake dpkg-dev rpm git zip g++-mingw-w64-x86-64-posix \
  g++-aarch64-linux-gnu g++-arm-linux-gnueabihf libstdc++6:arm64 libstdc++6:armhf \
  clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 \
  nodejs
mkdir -p "$folder"
if [ -n "${BUILD_FOLDER:-}" ]; then
  builds=$BUILD_FOLDER
  mkdir -p "$builds"
  echo "== building in $builds"
else
  builds=$(mktemp -d)
  trap 'rm -rf "$builds"' EXIT
fi

# make NAME GENERATORS CMAKE_ARGUMENTS...: configures and builds the program alone in
# BUILD_FOLDER/NAME, and makes its packages with cpack (or the source tarball, for "source").
make() {
  local name=$1 build=$builds/$1
  shift
  echo "== $name"
  if ! { cmake -S . -B "$build" -DBUILD_TESTING=OFF "$@" &&
    cmake --build "$build" --parallel 2 &&
    (cd "$build" && rm -f ./*.deb ./*.rpm ./*.tar.gz ./*.zip && cpack); } >"$build.log" 2>&1; then
    cat "$build.log" >&2
    exit 1
  fi
}

make linux-x86_64 "$@"
if ! (cd "$builds/linux-x86_64" && cpack --config CPackSourceConfig.cmake) >"$builds/source.log" 2>&1; then
  cat "$builds/source.log" >&2
  exit 1
fi
make linux-x86_64-static -DDICE_STATIC=ON "$@"
for triple in aarch64-linux-gnu arm-linux-gnueabihf; do
  make "$triple" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$triple.cmake" -DDICE_CROSS_STATIC=OFF "$@"
  make "$triple-static" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$triple.cmake" -DDICE_CROSS_STATIC=OFF \
    -DDICE_STATIC=ON "$@"
done
make windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" "$@"

cp "$builds"/*/*.deb "$builds"/*/*.rpm "$builds"/*/dice-*.tar.gz "$builds"/*/*.zip "$folder"/

# The WebAssembly program, for any system with a WASI runtime, and the Node package that runs it.
echo "== wasi"
if ! { cmake -S . -B "$builds/wasi" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/wasm32-wasi.cmake" \
  -DBUILD_TESTING=OFF "$@" && cmake --build "$builds/wasi" --parallel 2 &&
  bash scripts/node_package.sh "$builds/wasi" "$folder"; } >"$builds/wasi.log" 2>&1; then
  cat "$builds/wasi.log" >&2
  exit 1
fi
version=$(sed -n 's/^project(dice VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
cp "$builds/wasi/dice.wasm" "$folder/dice-$version-wasi.wasm"
# The web page, on the same build's dice_table.wasm.
if ! bash scripts/web_page.sh "$builds/wasi" "$builds/web/dice-$version-web" \
  "$folder/dice-$version-web.zip" >"$builds/web.log" 2>&1; then
  cat "$builds/web.log" >&2
  exit 1
fi
# In the same order in every locale: by bytes, as the C locale sorts the names.
(cd "$folder" && export LC_ALL=C && sha256sum -- * >SHA256SUMS)
echo "== in $folder:"
(cd "$folder" && ls -l)
