#!/usr/bin/env bash
# Cross-builds dice for Windows with mingw-w64, makes the .zip a Windows user downloads, unpacks it
# into a fresh folder and checks its contents, and checks under wine that the dice.exe unpacked
# from it prints exactly what the Linux build prints, with CR LF line ends, in the command-line
# and the interactive mode. Then checks that a build configured with no toolchain file, with
# nothing but the system's name and the compiler (so CMake knows no processor), builds without a
# warning and runs.
# Installs the cross compiler and wine (Debian packages) when they are missing.
#
#   scripts/windows_check.sh
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-x86-64-posix wine64 unzip zip groff-base)
bash scripts/install_missing.sh "${packages[@]}"
wine=/usr/lib/wine/wine64
command -v wine64 >/dev/null && wine=$(command -v wine64)

cmake -S . -B build-windows --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build build-windows --parallel 2 >/dev/null
cmake -S . -B build-program -DBUILD_TESTING=OFF >/dev/null
cmake --build build-program --parallel 2 >/dev/null

# The executable is hardened as Windows hardens: address space layout randomisation with high
# entropy, and data execution prevention.
characteristics=$(x86_64-w64-mingw32-objdump -p build-windows/dice.exe | sed -n '/^DllCharacteristics/,/^[A-Z]/p')
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
  grep -qw "$flag" <<<"$characteristics" || { echo "dice.exe lacks $flag" >&2; exit 1; }
done
echo "dice.exe has ASLR with high entropy and DEP"

# A prefix of our own, made once, quietly; wine's own diagnostics are off.
export WINEPREFIX="$PWD/build-windows/wineprefix" WINEDEBUG=-all
[ -d "$WINEPREFIX" ] || "$wine" wineboot --init >/dev/null 2>&1 || true

# The download: the .zip that cpack makes, unpacked into a fresh folder. It holds the program, and
# the license, a readme and the manual as text with CR LF line ends.
rm -f build-windows/dice-*.zip
(cd build-windows && cpack >cpack.log 2>&1) || { cat build-windows/cpack.log >&2; exit 1; }
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
unzip -q build-windows/dice-*.zip -d "$unpacked"
folder=$(echo "$unpacked"/dice-*)
for file in dice.exe LICENSE.txt README.txt dice-manual.txt; do
  [ -f "$folder/$file" ] || { echo "the .zip lacks $file" >&2; exit 1; }
done
for file in LICENSE.txt README.txt dice-manual.txt; do
  if grep -q $'[^\r]$' "$folder/$file" || [ "$(tail -c 2 "$folder/$file" | od -An -tx1)" != " 0d 0a" ]; then
    echo "$file in the .zip has lines that do not end with CR LF" >&2
    exit 1
  fi
done
echo "the .zip holds dice.exe, LICENSE.txt, README.txt and dice-manual.txt, with CR LF line ends"

# The manual in the .zip is the Windows text: typed at a Command Prompt, ended with Ctrl-Z, and
# nothing of Unix's (Ctrl-D, signals, a shell's prompt or braces).
manual=$(tr -d '\r' <"$folder/dice-manual.txt")
for text in 'Ctrl-Z' 'C:\dice>dice 1 25' '(dice & dice) < answers.txt'; do
  grep -qF -- "$text" <<<"$manual" || { echo "dice-manual.txt lacks: $text" >&2; exit 1; }
done
for text in 'Ctrl-D' 'SIGPIPE' '$ dice' '{ dice; dice; }' 'terminal'; do
  if grep -qF -- "$text" <<<"$manual"; then
    echo "dice-manual.txt speaks of Unix: $text" >&2
    exit 1
  fi
done
echo "dice-manual.txt is the manual's Windows text"

native=build-program/dice
other=("$wine" "$folder/dice.exe")
work=build-windows
crlf=true
compare_errors=false  # wine's own messages would differ
# shellcheck source=scripts/output_cases.sh
source scripts/output_cases.sh
check_cases

# Answers from a file, for two runs in turn, then `cat`: each run leaves the file's offset just
# past the last character it took, as the C library's text mode counts them (a CR LF pair is one
# line end), so the second finds its answers and `cat` the last line. In the first file the second
# run's answers lie past the first's read-ahead. In the second, the empty line that ends the first
# run is a bare LF where the first read had a pair: the closing wait's read must count it as one
# byte, whatever the read before it found there.
declare -A answer_files
printf -v 'answer_files[past the first read-ahead]' '1\r\n25\r\n\r\n%4087s99\r\n10\r\n\r\nlast line\r\n' ''
printf -v 'answer_files[mixed line ends]' '1\r\n25\r\n\n99\r\n10\r\n\r\nlast line\r\n'
{ "$native" <<<$'1\n25\n' && "$native" <<<$'99\n10\n' && echo "last line"; } |
  sed -z 's/\n/\r\n/g' >"$work/expected"
for name in "past the first read-ahead" "mixed line ends"; do
  answers=$work/answers.txt
  printf '%s' "${answer_files[$name]}" >"$answers"
  { "${other[@]}" && "${other[@]}" && cat; } <"$answers" >"$work/actual"
  if cmp -s "$work/expected" "$work/actual"; then
    echo "ok   two runs answered from one file: $name"
  else
    echo "FAIL two runs answered from one file: $name"
    failures=$((failures + 1))
  fi
done

if ((failures)); then
  echo "$failures Windows case(s) failed" >&2
  exit 1
fi
echo "the Windows build prints what the Linux build prints, with CR LF line ends"

# Configured with the system and the compiler alone, the build links as usual, against the
# compiler's DLLs, which wine finds on WINEPATH.
compiler=x86_64-w64-mingw32-g++-posix
cmake -S . -B build-windows-plain -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_CXX_COMPILER="$compiler" \
  -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-windows-plain --parallel 2 >build-windows-plain/build.log 2>&1 ||
  { cat build-windows-plain/build.log >&2; exit 1; }
dll_folders=()
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  dll_folders+=("$(dirname "$("$compiler" -print-file-name="$dll")")")
done
other=(env WINEPATH="$(IFS=';'; echo "${dll_folders[*]}")" "$wine" build-windows-plain/dice.exe)
check "without a toolchain file: arguments 1 25" "" 1 25
check "without a toolchain file: interactive" '1\n25\n\n'
if ((failures)); then
  echo "the Windows build without a toolchain file failed" >&2
  exit 1
fi
