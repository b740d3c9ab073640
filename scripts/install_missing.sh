#!/usr/bin/env bash
# Installs those of the named Debian packages that are not installed yet (it needs root), and
# does nothing when all are there. A package for another processor (libstdc++6:arm64) is
# installed through Debian's multiarch, which this adds that processor to first.
#
#   scripts/install_missing.sh PACKAGE...
set -euo pipefail
missing=()
for package in "$@"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "installing ${missing[*]}"
  for package in "${missing[@]}"; do
    architectures=" $(dpkg --print-architecture) $(dpkg --print-foreign-architectures | tr '\n' ' ')"
    if [[ $package == *:* && $architectures != *" ${package#*:} "* ]]; then
      dpkg --add-architecture "${package#*:}"
    fi
  done
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
