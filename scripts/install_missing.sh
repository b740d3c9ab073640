#!/usr/bin/env bash
# Installs those of the named Debian packages that are not installed yet (it needs root), and
# does nothing when all are there. Run by another user, it lists those missing and the commands
# that install them, and fails. A package for another processor (libstdc++6:arm64) is
# installed through Debian's multiarch, which this adds that processor to first. Where another
# apt or dpkg holds a package lock (a new machine's automatic updates, another script), this
# waits up to ten minutes for it instead of failing.
#
#   scripts/install_missing.sh PACKAGE...
set -euo pipefail
missing=()
for package in "$@"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  # The processors that multiarch must be told of first.
  new_architectures=()
  architectures=" $(dpkg --print-architecture) $(dpkg --print-foreign-architectures | tr '\n' ' ')"
  for package in "${missing[@]}"; do
    if [[ $package == *:* && $architectures != *" ${package#*:} "* ]]; then
      new_architectures+=("${package#*:}")
      architectures+="${package#*:} "
    fi
  done
  # Only root can install: anyone else is told what is missing and how to install it, before any
  # work is done, rather than meeting apt's refusal to take its lock.
  if ((EUID != 0)); then
    echo "missing Debian packages: ${missing[*]}" >&2
    echo "install them as root (with sudo, say), then run this again:" >&2
    for architecture in "${new_architectures[@]}"; do
      echo "  dpkg --add-architecture $architecture" >&2
    done
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "installing ${missing[*]}"
  for architecture in "${new_architectures[@]}"; do
    dpkg --add-architecture "$architecture"
  done
  lock_wait=(-o DPkg::Lock::Timeout=600)
  # That option makes apt-get wait for dpkg's lock, but not its update for the lock of the package
  # lists: the update is tried again, every five seconds, while another holds that.
  for ((waited = 0; ; waited += 5)); do
    if output=$(apt-get "${lock_wait[@]}" update -qq 2>&1); then
      break
    fi
    if [[ $output != *"Could not get lock"* ]] || ((waited >= 600)); then
      echo "$output" >&2
      exit 1
    fi
    ((waited > 0)) || echo "waiting for another apt to release the package lists"
    sleep 5
  done
  [ -z "$output" ] || echo "$output" >&2
  apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
