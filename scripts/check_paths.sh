#!/usr/bin/env bash
# Checks, in a built x86 program, that the wider instructions stay on the path built for them:
# every function that uses AVX2 registers (ymm) or AVX-512 ones (zmm) is a rolling path built for
# those instructions, and such a path calls no other function of the program (everything it runs
# is inlined into it, so none of it is shared with, or borrowed from, a path for other
# processors), and the AVX2 path uses no AVX-512 instruction (in a 64-bit program, none with the
# EVEX prefix, which every AVX-512 instruction has). A shared inline function emitted with wider
# instructions, a path that calls an out-of-line copy, or an AVX2 path built for AVX-512 too,
# fails here whatever the optimisation level. Functions are told apart by the
# symbol table's function symbols, with their sizes, not by objdump's labels.
#
#   scripts/check_paths.sh PROGRAM...
set -euo pipefail
status=0
for program in "$@"; do
  # "start end name" of each function, in address order.
  functions=$(readelf -sW "$program" | awk '
    function hex(text,   i, value) {
      value = 0; text = tolower(text); sub(/^0x/, "", text)
      for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
      return value
    }
    $4 == "FUNC" && $3 != "0" {
      size = $3 ~ /^0x/ ? hex($3) : $3 + 0
      printf "%d %d %s\n", hex($2), hex($2) + size, $8
    }' | sort -n -k1,1 | c++filt)
  bits=32
  header=$(readelf -h "$program")
  if grep -q 'Class: *ELF64' <<<"$header"; then
    bits=64
  fi
  # Each instruction on one line: "address:<tab>bytes<tab>instruction".
  report=$(objdump -d --insn-width=16 "$program" | awk -v functions="$functions" -v bits="$bits" '
    BEGIN {
      n = split(functions, lines, "\n")
      for (i = 1; i <= n; i++) {
        split(lines[i], parts, " "); start[i] = parts[1]; end[i] = parts[2]
        name[i] = substr(lines[i], length(parts[1]) + length(parts[2]) + 3)
      }
    }
function hex(text,   i, value) {
      value = 0; text = tolower(text); sub(/^0x/, "", text)
      for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
      return value
    }
    # The function that holds the address, or 0.
    function holder(address,   i) {
      for (i = 1; i <= n; i++) if (address >= start[i] && address < end[i]) return i
      return 0
    }
    /^ *[0-9a-f]+:\t/ {
      address = hex(substr($1, 1, length($1) - 1))
      f = holder(address)
      if (f == 0) next
      wide_path = name[f] ~ /roll_block_avx(2|512)\(/
      if (/%[yz]mm/ && !wide_path && !(f in reported)) {
        print "wide instructions outside a wide path: " name[f]; reported[f] = 1
      }
      split($0, fields, "\t")
      if (bits == 64 && name[f] ~ /roll_block_avx2\(/ && fields[2] ~ /^((26|2e|36|3e|64|65|67) )*62 / &&
          !(f in evex_reported)) {
        print "AVX-512 instructions on the AVX2 path: " name[f] ": " fields[3]; evex_reported[f] = 1
      }
      if (wide_path && /\t(call|jmp)[a-z]*[ \t]+[0-9a-f]+ </ && !/__stack_chk_fail/) {
        target = $0; sub(/^.*\t(call|jmp)[a-z]*[ \t]+/, "", target); sub(/ .*/, "", target)
        if (holder(hex(target)) != f) print "a wide path calls out: " name[f] ": " $0
      }
    }
  ')
  if [ -n "$report" ]; then
    echo "FAIL $program" >&2
    echo "$report" >&2
    status=1
  else
    echo "ok   $program: wide instructions only on their own paths, which call nothing"
  fi
done
exit "$status"
