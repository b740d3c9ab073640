#!/usr/bin/env bash
# Checks that a packager's own flags decide each hardening protection: builds the program alone
# with each flag that turns one off, and checks on the compile or link line and in the built
# program (readelf) that the protection is off; that of two contradicting flags the last decides,
# as with the compiler; that flags of other warnings leave the project's format flags in place;
# that the default build has every protection; and builds with the flags of Debian
# (dpkg-buildflags, with PIE or without, with all its hardening or none) and of Fedora, checking
# that each program has the protections asked for, and the project's for those that the flags
# leave out.
#
#   scripts/check_packager_flags.sh [EXTRA CMAKE ARGUMENTS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_missing.sh g++ cmake binutils dpkg-dev

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Builds the program in "$work/NAME" with CXXFLAGS and LDFLAGS as given.
build() {
  local name=$1 cxxflags=$2 ldflags=$3
  shift 3
  CXXFLAGS=$cxxflags LDFLAGS=$ldflags cmake -S . -B "$work/$name" -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=None -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >/dev/null
  cmake --build "$work/$name" --target dice >"$work/$name.log" 2>&1 || cat "$work/$name.log" >&2
}

# The compile line of main.cpp and the link line of the program, in that order, one word a line.
lines() {
  grep -o '"command": "[^"]*main.cpp' "$work/$1/compile_commands.json" | tr ' ' '\n'
  tr ' ' '\n' <"$work/$1/CMakeFiles/dice.dir/link.txt"
}

# What the built program shows of each protection, one word a line.
shows() {
  local program=$work/$1/dice header dynamic segments symbols
  header=$(readelf -h "$program")
  dynamic=$(readelf -d "$program")
  segments=$(readelf -lW "$program")
  symbols=$(readelf --dyn-syms -W "$program")
  grep -q 'Type: *DYN' <<<"$header" && echo pie
  grep -Eq 'BIND_NOW|FLAGS_1.* NOW' <<<"$dynamic" && echo bind-now
  grep -q GNU_RELRO <<<"$segments" && echo relro
  grep -q '__stack_chk_fail' <<<"$symbols" && echo stack-protector
  grep -Eq '__[a-z]+_chk(@| )' <<<"$symbols" && echo fortify
  true
}

status=0
fail() {
  echo "FAIL $*" >&2
  status=1
}

# Debian's flags as debhelper passes them to CMake (CPPFLAGS joined to CXXFLAGS), for the
# hardening options given.
debian() {
  local cxxflags cppflags ldflags
  cxxflags=$(DEB_BUILD_MAINT_OPTIONS=$1 dpkg-buildflags --get CXXFLAGS)
  cppflags=$(DEB_BUILD_MAINT_OPTIONS=$1 dpkg-buildflags --get CPPFLAGS)
  ldflags=$(DEB_BUILD_MAINT_OPTIONS=$1 dpkg-buildflags --get LDFLAGS)
  echo "$cxxflags $cppflags|$ldflags"
}

# Fedora's usual flags, written out. They name specs files of Fedora's redhat-rpm-config, which
# Debian lacks: empty files take their place, so the flags keep their words (and a specs file
# other than Debian's no-PIE ones must not turn PIE off), while what the real ones add (-fPIE and
# -pie, and the annobin plugin) is left out.
mkdir "$work/redhat"
touch "$work/redhat/redhat-hardened-cc1" "$work/redhat/redhat-hardened-ld" \
  "$work/redhat/redhat-annobin-cc1"
fedora_cxx="-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall"
fedora_cxx+=" -Werror=format-security -Wp,-D_FORTIFY_SOURCE=2 -Wp,-D_GLIBCXX_ASSERTIONS"
fedora_cxx+=" -specs=$work/redhat/redhat-hardened-cc1 -fstack-protector-strong"
fedora_cxx+=" -specs=$work/redhat/redhat-annobin-cc1 -m64 -mtune=generic"
fedora_cxx+=" -fasynchronous-unwind-tables -fstack-clash-protection -fcf-protection"
fedora_ld="-Wl,-z,relro -Wl,--as-needed -Wl,-z,now -specs=$work/redhat/redhat-hardened-ld"
fedora_ld+=" -specs=$work/redhat/redhat-annobin-cc1 -Wl,--build-id=sha1 -flto=auto"

# Each case: its name, CXXFLAGS and LDFLAGS (CXXFLAGS without an -O flag get -O2 -g first), the
# words that the compile or link line must hold and those it must not, the protections that the
# program must show and must not show (readelf cannot see the compile-only ones), and any cmake
# options.
all="pie bind-now relro stack-protector fortify"
project_flags="-fPIE -pie -Wformat -Werror=format-security -fstack-protector-strong"
project_flags+=" -fstack-clash-protection -fcf-protection -D_FORTIFY_SOURCE=2 -Wl,-z,relro -Wl,-z,now"
but_pie="bind-now relro stack-protector fortify"
cases="no-stack-protector|-fno-stack-protector|||-fstack-protector-strong||stack-protector
no-stack-clash|-fno-stack-clash-protection|||-fstack-clash-protection||
no-cf-protection|-fcf-protection=none|||-fcf-protection||
unfortified|-U_FORTIFY_SOURCE|||-D_FORTIFY_SOURCE=2||fortify
fortify-0|-D_FORTIFY_SOURCE=0|||-D_FORTIFY_SOURCE=2||fortify
no-format|-Wno-format|||-Wformat -Werror=format-security||
no-format-security|-Wno-format-security||-Wformat|-Werror=format-security||
format-then-no-format|-Wformat -Wno-format|||-Werror=format-security||
no-format-then-format|-Wno-format -Wformat||-Werror=format-security|||
format-level-2|-Wformat=2||-Werror=format-security|-Wformat||
other-format-warnings|-Wno-format-truncation -Werror=format-overflow||-Wformat -Werror=format-security|||
no-pie||-no-pie||-fPIE -pie||pie
no-pie-objects|-fno-pie|-no-pie||-fPIE -pie||pie
lazy||-Wl,-z,lazy||-Wl,-z,now||bind-now
no-relro||-Wl,-z,norelro||-Wl,-z,relro||relro
debian-hardening=+all|$(debian hardening=+all)|||$all|
debian-hardening=-pie|$(debian hardening=-pie)||-fPIE -pie|$but_pie|pie
debian-hardening=+all,-pie|$(debian hardening=+all,-pie)||-fPIE -pie|$but_pie|pie
debian-hardening=-all|$(debian hardening=-all)|-Wformat -Werror=format-security -fstack-clash-protection|-fPIE -pie|$but_pie|pie
debian-hardening=-all-alone|$(debian hardening=-all)||$project_flags||pie bind-now stack-protector fortify|-DDICE_HARDENING=OFF
fedora|$fedora_cxx|$fedora_ld||-D_FORTIFY_SOURCE=2|$all|"

# Every build, two at a time.
common="-O2 -g"
build default "$common" "" "$@" &
while IFS='|' read -r name cxxflags ldflags _ _ _ _ options; do
  if [ "$(jobs -rp | wc -l)" -ge 2 ]; then
    wait -n
  fi
  [[ " $cxxflags " == *" -O"* ]] || cxxflags="$common $cxxflags"
  # shellcheck disable=SC2086  # the options are words
  build "$name" "$cxxflags" "$ldflags" $options "$@" &
done <<<"$cases"
wait

# The default: every protection, on the lines and in the program.
[ -x "$work/default/dice" ] || { echo "FAIL the default build" >&2; exit 1; }
default_lines=$(lines default)
default_shows=$(shows default)
for flag in -fstack-protector-strong -fstack-clash-protection -D_FORTIFY_SOURCE=2 -Wformat \
  -Werror=format-security -Wl,-z,relro -Wl,-z,now -pie; do
  grep -qxF -- "$flag" <<<"$default_lines" || fail "default: $flag is not on the build lines"
done
if [ "$(uname -m)" = x86_64 ]; then
  grep -qxF -- -fcf-protection <<<"$default_lines" || fail "default: -fcf-protection is not on the lines"
fi
for protection in $all; do
  grep -qx "$protection" <<<"$default_shows" || fail "default: the program shows no $protection"
done
[ "$status" = 0 ] && echo "ok   the default build: every protection"

while IFS='|' read -r name cxxflags ldflags present_words absent_words shown not_shown options; do
  if [ ! -x "$work/$name/dice" ]; then
    fail "$name: the build failed"
    continue
  fi
  case_lines=$(lines "$name")
  case_shows=$(shows "$name")
  case_status=0
  for word in $present_words; do
    grep -qxF -- "$word" <<<"$case_lines" || { fail "$name: the build lines lack $word"; case_status=1; }
  done
  for word in $absent_words; do
    if grep -qxF -- "$word" <<<"$case_lines"; then
      fail "$name: the build lines still hold $word"
      case_status=1
    fi
  done
  for protection in $shown; do
    grep -qx "$protection" <<<"$case_shows" || { fail "$name: the program shows no $protection"; case_status=1; }
  done
  for protection in $not_shown; do
    if grep -qx "$protection" <<<"$case_shows"; then
      fail "$name: the program still shows $protection"
      case_status=1
    fi
  done
  if [ "$case_status" = 0 ]; then
    echo "ok   $name: CXXFLAGS='$cxxflags' LDFLAGS='$ldflags' ${options:+$options }decide"
  fi
done <<<"$cases"
exit "$status"
