#!/usr/bin/env bash
# Checks that every command the documentation gives runs as written: each script that a README
# (README.md, bench/README.md, ...) names in its code, in a block or inline, other than after
# `bash` or `source`, is a file that git tracks with its run bit set and a #! line, so that it runs
# where it is cloned or unpacked (not "Permission denied"). Also that every file git tracks that
# starts with #! has its run bit set in git, whatever names it. Files that are only sourced (no #!
# line, a "# shellcheck shell=bash" first line) are left to `source`.
#
#   scripts/check_commands.sh
set -euo pipefail
cd "$(dirname "$0")/.."

failures=0
fail() {
  echo "FAIL $*" >&2
  failures=$((failures + 1))
}

# The run bit as git records it (not the working tree's, which a checkout by another tool may
# differ from): 100755 in the index.
executable_in_git() {
  [ "$(git ls-files -s -- "$1" | cut -c1-6)" = 100755 ]
}

# The code of a Markdown file: the lines of its fenced blocks and its inline code spans.
code_of() {
  perl -ne 'if (/^\s*```/) { $in = !$in; next } if ($in) { print } else { print "$1\n" while /`([^`]+)`/g }' "$1"
}

named=0
mapfile -t documents < <(git ls-files '*.md')
for document in "${documents[@]}"; do
  # Each path with a folder in it, with the `bash ` or `source ` before it, if any.
  while read -r runner path; do
    [ -n "$path" ] || { path=$runner; runner=""; }
    path=${path#./}
    if [ ! -f "$path" ] || ! git ls-files --error-unmatch -- "$path" >/dev/null 2>&1; then
      continue
    fi
    first=$(head -n 1 -- "$path")
    case $runner in
      bash | source | .) continue ;;
    esac
    if [[ $first != '#!'* ]]; then
      # A data file or a page, say; a script meant to be run must say how.
      [[ $path == *.sh ]] || continue
      [[ $first == "# shellcheck shell="* ]] && continue
      fail "$document runs $path, which has no #! line"
      continue
    fi
    named=$((named + 1))
    executable_in_git "$path" ||
      fail "$document runs $path as a command, but git does not record it as executable (git update-index --chmod=+x $path)"
  done < <(code_of "$document" |
    grep -oE '((bash|source|\.) +)?(\./)?[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)+' |
    sed -E 's/^((bash|source|\.) +)?/\1 /; s/^ //' | sort -u)
done

# Every tracked script, named or not.
scripts=0
while IFS= read -r -d '' path; do
  [ -f "$path" ] || continue
  [ "$(head -c 2 -- "$path")" = '#!' ] || continue
  scripts=$((scripts + 1))
  executable_in_git "$path" ||
    fail "$path starts with #! but git does not record it as executable (git update-index --chmod=+x $path)"
done < <(git ls-files -z)

if ((failures)); then
  echo "$failures script(s) would not run as the documentation gives them" >&2
  exit 1
fi
echo "ok   the documentation's ${named} script commands and all ${scripts} tracked scripts are executable"
