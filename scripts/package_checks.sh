# shellcheck shell=bash
# The checks of an install or a package that scripts/check_install.sh (the install, and the
# packages that cpack makes from a build) and scripts/check_release.sh (every download of a
# release) both make. Sourced from the top of the sources, after `set -euo pipefail`. Each
# function returns 0 where all is well; otherwise it says on standard error what it found and
# returns 1, and its caller decides whether that stops the check or is counted.

# installed_files TOP [FILE...]: the folder TOP, laid out as `cmake --install` lays out a prefix,
# holds the FILEs, the manual page, the license, the README and every page of docs/.
installed_files() {
  local top=$1 file missing=0 page
  shift
  for file in "$@" share/man/man6/dice.6 share/doc/dice/LICENSE share/doc/dice/README.md; do
    [ -f "$top/$file" ] || { echo "$top lacks $file" >&2; missing=1; }
  done
  for page in docs/*.md; do
    [ -f "$top/share/doc/dice/$page" ] || { echo "$top lacks share/doc/dice/$page" >&2; missing=1; }
  done
  return "$missing"
}

# docs_link_somewhere DOC_FOLDER: the README and the pages of docs/ installed there link to no file
# left out and no heading they lack (scripts/check_links.sh).
docs_link_somewhere() {
  local log
  log=$(bash scripts/check_links.sh "$1/README.md" "$1"/docs/*.md 2>&1) || { echo "$log" >&2; return 1; }
}

# prints_the_table EXPECTED COMMAND...: COMMAND (a program, or an emulator and a program) given
# the arguments 1 25 prints EXPECTED.
prints_the_table() {
  local expected=$1 table
  shift
  table=$("$@" 1 25) || { echo "$* 1 25 failed" >&2; return 1; }
  [ "$table" = "$expected" ] || { echo "$* 1 25 prints another table" >&2; return 1; }
}

# deb_passes DEB LOG: the Debian package declares its dependencies, and lintian reports no error
# and no warning on it; lintian's report, with its notes, is left in LOG.
deb_passes() {
  local deb=$1 log=$2 status=0
  [ -n "$(dpkg-deb -f "$deb" Depends)" ] || { echo "$deb declares no dependencies" >&2; status=1; }
  lintian --fail-on error,warning --allow-root --display-info "$deb" >"$log" 2>&1 || status=1
  if grep -q '^[EW]: ' "$log"; then status=1; fi
  ((status == 0)) || { cat "$log" >&2; echo "lintian, or the dependencies, of $deb" >&2; }
  return "$status"
}

# rpm_passes RPM LOG: rpmlint, with the project's settings, reports no error and no warning on the
# RPM package; its report is left in LOG.
rpm_passes() {
  local rpm=$1 log=$2
  rpmlint -c packaging/rpmlint.toml "$rpm" >"$log" 2>&1 || true
  grep -q ' 0 errors, 0 warnings' "$log" || { cat "$log" >&2; echo "rpmlint of $rpm" >&2; return 1; }
}
