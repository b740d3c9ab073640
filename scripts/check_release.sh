#!/usr/bin/env bash
# Checks the downloads that scripts/release.sh made into FOLDER:
#   - every file is there, and SHA256SUMS checks (sha256sum -c);
#   - each static tarball holds the program, the manual page, the license, the README and the
#     pages of docs/, which link to no file it leaves out and no heading they lack; the program
#     asks for no shared library and no interpreter, and prints what the native program prints,
#     on the cases that the Windows and other-processor checks share: the x86-64 one in a
#     root that holds nothing but itself (chroot), the ARM ones under qemu;
#   - the static x86-64 program, built as the release builds it, takes the path that each emulated
#     processor's instructions allow (the emulated tests of a static build);
#   - each Debian package is for its processor, declares its dependencies, passes lintian with no
#     error or warning, holds the same files as the amd64 one, and its program runs (under qemu,
#     with the processor's libraries from Debian's multiarch);
#   - each RPM package is for its processor, passes rpmlint, and holds the same files as the
#     x86_64 one;
#   - the .zip holds dice.exe, its license, readme and manual;
#   - every entry of the tarballs is owned by 0/0 without names, and the .zip records no owner.
#   - the Node package holds the .wasm, and installed from its tarball into an empty folder, its
#     command prints what the native program prints on the shared cases;
#   - the web page's .zip, unpacked, shows and downloads in headless Chromium what the native
#     program prints (scripts/web_test.sh).
# Installs what is missing.
#
#   scripts/check_release.sh FOLDER
set -euo pipefail
(($# == 1)) || { echo "usage: scripts/check_release.sh FOLDER" >&2; exit 2; }
folder=$(realpath "$1")
cd "$(dirname "$0")/.."
bash scripts/install_missing.sh g++ cmake libgtest-dev binutils dpkg-dev lintian rpm rpmlint \
  qemu-user unzip libstdc++6:arm64 libstdc++6:armhf
version=$(sed -n 's/^project(dice VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL $*" >&2
  status=1
}
# The checks that scripts/check_install.sh makes of the install and the packages of a build too.
# shellcheck source=scripts/package_checks.sh
source scripts/package_checks.sh

# The files, and their checksums.
expected=(SHA256SUMS "dice-$version.tar.gz" "dice-$version-win64.zip")
for arch in amd64 arm64 armhf; do expected+=("dice_${version}_$arch.deb"); done
for arch in x86_64 aarch64; do expected+=("dice-$version-1.$arch.rpm"); done
for arch in x86_64 aarch64 armv7; do expected+=("dice-$version-linux-$arch.tar.gz"); done
expected+=("dice-$version-wasi.wasm" "dice-table-$version-node.tgz" "dice-$version-web.zip")
present=$(cd "$folder" && printf '%s\n' * | LC_ALL=C sort)
if [ "$present" != "$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)" ]; then
  fail "$folder holds: $(tr '\n' ' ' <<<"$present"), expected: ${expected[*]}"
fi
if (cd "$folder" && sha256sum --check --quiet SHA256SUMS); then
  echo "ok   SHA256SUMS checks every download"
else
  fail "SHA256SUMS does not check"
fi

# The native program, for the output cases.
cmake -S . -B build-program -DBUILD_TESTING=OFF >/dev/null
cmake --build build-program --parallel 2 >/dev/null
native=$PWD/build-program/dice
expected_table=$("$native" 1 25)
# shellcheck source=scripts/output_cases.sh
source scripts/output_cases.sh
crlf=false
compare_errors=true

for arch_and_runner in x86_64:chroot aarch64:qemu-aarch64 armv7:qemu-arm; do
  arch=${arch_and_runner%:*}
  runner=${arch_and_runner#*:}
  tarball=dice-$version-linux-$arch.tar.gz
  mkdir -p "$work/$arch"
  tar -xzf "$folder/$tarball" -C "$work/$arch"
  top=$work/$arch/dice-$version-linux-$arch
  installed_files "$top" bin/dice || fail "$tarball lacks files"
  docs_link_somewhere "$top/share/doc/dice" || fail "$tarball: the README or pages link to files it leaves out"
  dynamic=$(readelf -dW "$top/bin/dice")
  segments=$(readelf -lW "$top/bin/dice")
  if grep -q NEEDED <<<"$dynamic" || grep -q INTERP <<<"$segments"; then
    fail "$tarball: the program needs shared libraries or an interpreter"
  fi
  if [ "$runner" = chroot ]; then
    # A root that holds nothing but the program.
    mkdir "$work/root"
    cp "$top/bin/dice" "$work/root/dice"
    other=(chroot "$work/root" /dice)
  else
    other=("$runner" "$top/bin/dice")
  fi
  echo "== $tarball: static, run by $runner, compared with the native program"
  check_cases
done
((failures == 0)) || fail "$failures output case(s) of the static programs differ"

# The static x86-64 program's dispatch on emulated processors, as the native tests check it.
cmake -S . -B build-static-check -DDICE_STATIC=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build-static-check --parallel 2 --target dice roll_path_tests >build-static-check/build.log 2>&1 ||
  { cat build-static-check/build.log >&2; exit 1; }
if ctest --test-dir build-static-check -L emulated -R '\.(path|program)$' -j 2 \
  >build-static-check/emulated.log 2>&1; then
  echo "ok   the static x86-64 program takes the path each emulated processor allows"
else
  cat build-static-check/emulated.log >&2
  fail "the static x86-64 program on emulated processors"
fi

# The archives record no builder: every entry of the tarballs owned by 0/0 with no names, and the
# .zip without owners.
owned=ok
for tarball in "dice-$version.tar.gz" "dice-$version-linux-"{x86_64,aarch64,armv7}.tar.gz; do
  owners=$(tar -tvzf "$folder/$tarball" | awk '{print $2}' | sort -u | tr '\n' ' ')
  [ "$owners" = "0/0 " ] || { fail "$tarball: entries owned by $owners, not 0/0 without names"; owned=; }
done
if zipinfo -v "$folder/dice-$version-win64.zip" | grep -q 'UID/GID'; then
  fail "the .zip records its builder's owner"
  owned=
fi
[ -z "$owned" ] || echo "ok   the tarballs' entries are owned by 0/0, without names; the .zip records no owner"

# The Debian packages.
reference_files=
for arch_and_runner in amd64: arm64:qemu-aarch64 armhf:qemu-arm; do
  arch=${arch_and_runner%:*}
  runner=${arch_and_runner#*:}
  deb=dice_${version}_$arch.deb
  [ "$(dpkg-deb -f "$folder/$deb" Architecture)" = "$arch" ] || fail "$deb is not for $arch"
  depends=$(dpkg-deb -f "$folder/$deb" Depends)
  deb_passes "$folder/$deb" "$work/lintian.log" || fail "lintian, or the dependencies: $deb"
  files=$(dpkg-deb -c "$folder/$deb" | awk '{print $1, $6}')
  reference_files=${reference_files:-$files}
  [ "$files" = "$reference_files" ] || fail "$deb holds other files than the amd64 package"
  dpkg-deb -x "$folder/$deb" "$work/deb-$arch"
  prints_the_table "$expected_table" ${runner:+"$runner"} "$work/deb-$arch/usr/games/dice" ||
    fail "the program from $deb prints another table"
  echo "ok   $deb: lintian passes, laid out as the amd64 one, runs; Depends: $depends"
done

# The RPM packages.
reference_files=
for arch in x86_64 aarch64; do
  rpm=dice-$version-1.$arch.rpm
  [ "$(rpm -qp --qf '%{ARCH}' "$folder/$rpm")" = "$arch" ] || fail "$rpm is not for $arch"
  rpm_passes "$folder/$rpm" "$work/rpmlint.log" || fail "rpmlint: $rpm"
  files=$(rpm -qlp "$folder/$rpm")
  reference_files=${reference_files:-$files}
  [ "$files" = "$reference_files" ] || fail "$rpm holds other files than the x86_64 package"
  echo "ok   $rpm: rpmlint passes, laid out as the x86_64 one"
done

# The Windows .zip.
listing=$(unzip -Z1 "$folder/dice-$version-win64.zip")
for file in dice.exe LICENSE.txt README.txt dice-manual.txt; do
  grep -q "/$file\$" <<<"$listing" || fail "the .zip lacks $file"
done
echo "ok   dice-$version-win64.zip holds dice.exe, the license, the readme and the manual"

# The WebAssembly program and the Node package: the package holds the same program, and, installed
# from its tarball into an empty folder, its command prints what the native program prints.
bash scripts/install_missing.sh nodejs
mkdir "$work/node" "$work/user"
tar -xzf "$folder/dice-table-$version-node.tgz" -C "$work/node"
cmp -s "$work/node/package/dice.wasm" "$folder/dice-$version-wasi.wasm" ||
  fail "the Node package holds another program than dice-$version-wasi.wasm"
(cd "$work/user" && NPM_CONFIG_UPDATE_NOTIFIER=false npm install --offline --no-audit --no-fund \
  --silent "$folder/dice-table-$version-node.tgz") || fail "dice-table-$version-node.tgz does not install"
other=("$work/user/node_modules/.bin/dice-table")
failures=0
echo "== dice-table-$version-node.tgz, installed, compared with the native program"
check_cases
((failures == 0)) || fail "$failures output case(s) of the Node package differ"

# The web page: its .zip holds one folder with the page and the same table module as the Node
# package, and, served from that folder, the page shows and downloads in Chromium what the native
# program prints.
unzip -q "$folder/dice-$version-web.zip" -d "$work/web"
page=$work/web/dice-$version-web
# The page's files are in one folder named for its version, but index.html, the service worker and
# the license; the files are those that the service worker lists (scripts/web_page.sh writes the
# list), no more and no fewer.
page_version=$(cd "$page" && find . -mindepth 1 -maxdepth 1 -type d -printf '%P\n')
[[ $page_version =~ ^[0-9a-f]{16}$ ]] || fail "dice-$version-web.zip holds no one version folder: $page_version"
listed=$(sed -n "s/^const pageFiles = \[\(.*\)\];$/\1/p" "$page/sw.js" 2>/dev/null | grep -o "\['[^']*'" |
  tr -d "['" | LC_ALL=C sort)
held=$(cd "$page" && find . -type f ! -path ./sw.js ! -path ./LICENSE -printf '%P\n' | LC_ALL=C sort)
[ "$listed" = "$held" ] || fail "dice-$version-web.zip holds other files than its service worker lists"
for file in index.html sw.js LICENSE "$page_version/app.js"; do
  [ -f "$page/$file" ] || fail "dice-$version-web.zip lacks $file"
done
for file in dice_table.wasm dice-table.js table-parts.js wasi-imports.js; do
  cmp -s "$page/$page_version/$file" "$work/node/package/lib/$file" ||
    fail "the page holds another $file than the Node package"
done
echo "== dice-$version-web.zip, served, in Chromium"
bash scripts/web_test.sh "$page" chromium || fail "the page of dice-$version-web.zip differs"

if ((status)); then
  echo "the release in $folder has faults" >&2
  exit 1
fi
echo "every download checks"
