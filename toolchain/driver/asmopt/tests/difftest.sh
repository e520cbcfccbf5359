#!/bin/sh
# difftest.sh KVTOOL AIDS FIXTURE [asmopt options...]: assembles and links
# the fixture as written and as asmopt writes it with the options, runs both
# load modules on simlink (build/aids/engstep) from 0x2000 until the break at
# _stop (section E, placed at 0x8000), and compares the registers and the
# memory window 0x9000-0x94FF: the frames the fixtures address through R14
# and their data (section D, placed at 0x9400); the stack below 0x9800 holds
# return addresses and is left out. A fixture whose frames lie elsewhere
# names its window in a line "; compare window ADDRESS BYTES" (hexadecimal
# address, decimal count). R12 (the work register of long
# branches), PS, RP and PC are not compared: the optimiser may change
# condition codes, code addresses and the scratch register. Prints "same",
# or the two register sets and windows, and exits 1 on a difference.
set -e
ROOT=$(cd "$1" && pwd)
AIDS=$(cd "$2" && pwd)
FIXTURE=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
shift 3
WORK=$(mktemp -d "${TMPDIR:-/tmp}/asmoptdiff.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cp "$FIXTURE" "$WORK/before.asm"
SECTIONS=P=0x2000,E=0x8000
grep -qiE '^[[:space:]]*\.SECTION[[:space:]]+D,' "$FIXTURE" && SECTIONS=P=0x2000,D=0x9400,E=0x8000
WINDOW="9000 1280"
LINE=$(grep -m1 '^; compare window [0-9A-Fa-f]* [0-9]*$' "$FIXTURE" || true)
[ -n "$LINE" ] && WINDOW=${LINE#; compare window }
cd "$WORK"
"$ROOT/lib/604/asmopt" "$@" -o after.asm before.asm >asmopt.txt 2>&1 || { cat asmopt.txt; exit 1; }
for v in before after; do
  if ! "$ROOT/bin/objasm" -cpu QC44010 $v.asm >$v.objasm.txt 2>&1; then
    echo "objasm refused the $v source:"; cat $v.objasm.txt; [ $v = after ] && cat after.asm; exit 1
  fi
  "$ROOT/bin/objlink" -Xdof -XPLNK -cpu QC44010 -o $v.abs -sc "$SECTIONS" $v.obj >$v.link.txt 2>&1 ||
    { echo "objlink refused the $v object:"; cat $v.link.txt; exit 1; }
  "$AIDS/engstep" -pc 2000 -break 8000 -dump $WINDOW -go $v.abs >$v.run.txt 2>/dev/null || { cat $v.run.txt; exit 1; }
  head -1 $v.run.txt | grep -q "^stop reason 5 at 00008000" || { echo "$v did not stop at _stop:"; cat $v.run.txt; exit 1; }
  grep -E '^ *(R[0-9]+|MDH|MDL) = |^[0-9A-F]{8}:' $v.run.txt | grep -v '^R12 ' > $v.regs
done
if cmp -s before.regs after.regs; then echo same; exit 0; fi
echo "registers or memory differ (before | after):"
paste before.regs after.regs
echo "--- after.asm"
cat after.asm
exit 1
