#!/usr/bin/env bash
# Checks, in a built x86 program, that the wider instructions stay on the path built for them:
# every function of the program's own (its C++ functions and main, not those of the C library
# that a static program holds) that uses AVX2 registers (ymm) or AVX-512 ones (zmm) is a rolling
# path built for those instructions, and such a path calls no other function of the program (everything it runs
# is inlined into it, so none of it is shared with, or borrowed from, a path for other
# processors), and the AVX2 path uses no AVX-512 instruction (in a 64-bit program, none with the
# EVEX prefix, which every AVX-512 instruction has). A shared inline function emitted with wider
# instructions, a path that calls an out-of-line copy, or an AVX2 path built for AVX-512 too,
# fails here whatever the optimisation level. Functions are told apart by the
# symbol table's function symbols, with their sizes, not by objdump's labels.
#
#   scripts/check_paths.sh PROGRAM...
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The value of a hexadecimal number, for awk.
hex='
  function hex(text,   i, value) {
    value = 0; text = tolower(text); sub(/^0x/, "", text)
    for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
    return value
  }'

status=0
for program in "$@"; do
  # "start end own name" of each function, in address order, in a file: in a static program, with
  # the C library's functions, the list is too long to pass to awk as an argument. Own (1) are the
  # program's C++ functions and main; not so (0) the C library's, which a static program holds,
  # and whose string functions pick their own AVX2 and AVX-512 builds at run time.
  readelf -sW "$program" | awk "$hex"'
    $4 == "FUNC" && $3 != "0" {
      size = $3 ~ /^0x/ ? hex($3) : $3 + 0
      printf "%d %d %d %s\n", hex($2), hex($2) + size, $8 ~ /^_Z/ || $8 == "main", $8
    }' | sort -n -k1,1 | c++filt >"$work/functions"
  bits=32
  header=$(readelf -h "$program")
  if grep -q 'Class: *ELF64' <<<"$header"; then
    bits=64
  fi
  # Each instruction on one line: "address:<tab>bytes<tab>instruction".
  report=$(objdump -d --insn-width=16 "$program" | awk -v bits="$bits" "$hex"'
    FILENAME != "-" {
      n++; start[n] = $1 + 0; end[n] = $2 + 0; own[n] = $3
      name[n] = substr($0, length($1) + length($2) + length($3) + 4)
      reach[n] = n > 1 && reach[n - 1] > end[n] ? reach[n - 1] : end[n]  # the furthest end so far
      next
    }
    # The innermost function that holds the address, or 0: the last that starts at or before it,
    # or one before that which reaches past it.
    function holder(address,   low, high, middle, i) {
      low = 1; high = n; i = 0
      while (low <= high) {
        middle = int((low + high) / 2)
        if (start[middle] <= address) { i = middle; low = middle + 1 } else high = middle - 1
      }
      for (; i >= 1 && reach[i] > address; i--) if (address < end[i]) return i
      return 0
    }
    /^ *[0-9a-f]+:\t/ {
      address = hex(substr($1, 1, length($1) - 1))
      f = holder(address)
      if (f == 0) next
      wide_path = name[f] ~ /roll_block_avx(2|512)\(/
      if (/%[yz]mm/ && own[f] && !wide_path && !(f in reported)) {
        print "wide instructions outside a wide path: " name[f]; reported[f] = 1
      }
      split($0, fields, "\t")
      if (bits == 64 && name[f] ~ /roll_block_avx2\(/ && fields[2] ~ /^((26|2e|36|3e|64|65|67) )*62 / &&
          !(f in evex_reported)) {
        print "AVX-512 instructions on the AVX2 path: " name[f] ": " fields[3]; evex_reported[f] = 1
      }
      # A call or jump, after any prefix (a static link makes "addr32 call" of a call through the
      # global offset table), leaves the path where it goes to another function, or through
      # memory: any call so, and a jump through the global offset table (a jump table jumps
      # through a register).
      instruction = fields[3]; sub(/^((addr32|data16|notrack|bnd|rex(\.[WRXB]+)?) +)*/, "", instruction)
      if (wide_path && instruction ~ /^(call|jmp)/ && instruction !~ /__stack_chk_fail/) {
        target = instruction; sub(/^[a-z]+[ \t]+/, "", target); sub(/ .*/, "", target)
        if (target ~ /^\*/ ? instruction ~ /^call/ || target ~ /\(%rip\)$/ : holder(hex(target)) != f) {
          print "a wide path calls out: " name[f] ": " fields[3]
        }
      }
    }
  ' "$work/functions" -)
  if [ -n "$report" ]; then
    echo "FAIL $program" >&2
    echo "$report" >&2
    status=1
  else
    echo "ok   $program: wide instructions only on their own paths, which call nothing"
  fi
done
exit "$status"
