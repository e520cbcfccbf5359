#!/bin/sh
# difftest.sh KVTOOL AIDS FIXTURE [asmopt options...]: assembles and links
# the fixture as written and as asmopt writes it with the options, runs both
# load modules on simlink (build/aids/engstep) from 0x2000 until the break at
# _stop (section E, placed at 0x8000), and compares the registers. Fixtures
# load the memory window they check into registers before they stop. R12
# (the work register of long branches), PS, RP and PC are not compared: the
# optimiser may change condition codes, code addresses and the scratch
# register. Prints "same", or the two register sets, and exits 1 on a
# difference.
set -e
ROOT=$(cd "$1" && pwd)
AIDS=$(cd "$2" && pwd)
FIXTURE=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
shift 3
WORK=$(mktemp -d "${TMPDIR:-/tmp}/asmoptdiff.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cp "$FIXTURE" "$WORK/before.asm"
cd "$WORK"
"$ROOT/lib/604/asmopt" "$@" -o after.asm before.asm >asmopt.txt 2>&1 || { cat asmopt.txt; exit 1; }
for v in before after; do
  if ! "$ROOT/bin/objasm" -cpu QC44010 $v.asm >$v.objasm.txt 2>&1; then
    echo "objasm refused the $v source:"; cat $v.objasm.txt; [ $v = after ] && cat after.asm; exit 1
  fi
  "$ROOT/bin/objlink" -Xdof -XPLNK -cpu QC44010 -o $v.abs -sc P=0x2000,E=0x8000 $v.obj >$v.link.txt 2>&1 ||
    { echo "objlink refused the $v object:"; cat $v.link.txt; exit 1; }
  "$AIDS/engstep" -pc 2000 -break 8000 -go $v.abs >$v.run.txt 2>/dev/null || { cat $v.run.txt; exit 1; }
  head -1 $v.run.txt | grep -q "^stop reason 5 at 00008000" || { echo "$v did not stop at _stop:"; cat $v.run.txt; exit 1; }
  grep -E '^ *(R[0-9]+|MDH|MDL) = ' $v.run.txt | grep -v '^R12 ' > $v.regs
done
if cmp -s before.regs after.regs; then echo same; exit 0; fi
echo "registers differ (before | after):"
paste before.regs after.regs
echo "--- after.asm"
cat after.asm
exit 1
