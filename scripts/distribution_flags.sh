# shellcheck shell=bash
# The compiler and linker flags with which distributions build a CMake project (with
# CMAKE_BUILD_TYPE=None, so that only these apply). Sourced by bench/compare.sh and
# scripts/distribution_check.sh, which build dice each way.
#
#   debian_cxx, debian_ld   Debian's, for hardening=+all, as debhelper passes them (CPPFLAGS
#                           joined to CXXFLAGS); from dpkg-buildflags where it is installed
#   fedora_cxx, fedora_ld   the -O2, LTO, fortify level 3, library assertions and protection flags
#                           that Fedora, Arch and Ubuntu use
if command -v dpkg-buildflags >/dev/null; then
  debian_cxx="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
  debian_cxx+=" $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)"
  debian_ld=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)
else
  debian_cxx="-g -O2 -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time"
  debian_cxx+=" -D_FORTIFY_SOURCE=2"
  debian_ld="-Wl,-z,relro -Wl,-z,now"
fi
fedora_cxx="-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall"
fedora_cxx+=" -Werror=format-security -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3"
fedora_cxx+=" -Wp,-D_GLIBCXX_ASSERTIONS -fstack-protector-strong -fstack-clash-protection"
fedora_cxx+=" -fcf-protection -fasynchronous-unwind-tables"
fedora_ld="-Wl,-z,relro -Wl,--as-needed -Wl,-z,now -flto=auto"
export debian_cxx debian_ld fedora_cxx fedora_ld
