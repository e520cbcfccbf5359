#!/bin/sh
# The install layout: cmake --install copies the tool root to a scratch
# prefix (bin, lib, lib/604, include, the sample under sample/), and the
# installed tools, finding their root from their own folder, build the
# sample: assemble, link with a map, convert to S-records and Intel HEX.
#
#   install_test.sh BUILD SCRATCH
set -e
BUILD=$1
SCRATCH=$2
# A prefix with a space and a character beyond ASCII, as a person may choose.
PREFIX="$SCRATCH/prefix röot"
rm -rf "$SCRATCH"
mkdir -p "$SCRATCH"
cmake --install "$BUILD" --prefix "$PREFIX" > "$SCRATCH/install.log"
fail() { echo "install test: $*" >&2; exit 1; }
for d in bin lib lib/604 include sample/kzdemo; do
  [ -d "$PREFIX/$d" ] || fail "$d is missing in the installed tool root"
done
for f in bin/objasm bin/objlink bin/prelinker bin/objtosrec bin/objtohex lib/604/604.csv sample/kzdemo/main.asm; do
  [ -e "$PREFIX/$f" ] || fail "$f is missing in the installed tool root"
done
WORK="$SCRATCH/work"
cp -r "$PREFIX/sample/kzdemo" "$WORK"
cd "$WORK"
unset KVTOOL KVLANG OPT604 OPT_OBJASM MSG604 INC604 LIB604
export TMP="$WORK"
B="$PREFIX/bin"
for m in vect main sum; do "$B/objasm" -cpu QC44010 $m.asm > asm-$m.txt || fail "objasm $m.asm: $(cat asm-$m.txt)"; done
"$B/objlink" -cpu QC44010 -m demo.map -o demo.abs -sc VECT=0,P=0x1000,D=0x2000,B=0x2100 vect.obj main.obj sum.obj \
  > link.txt || fail "objlink: $(cat link.txt)"
[ -s demo.map ] || fail "no map"
"$B/objtosrec" demo.abs > srec.txt || fail "objtosrec: $(cat srec.txt)"
"$B/objtohex" demo.abs > hex.txt || fail "objtohex: $(cat hex.txt)"
# The reset vector at 0 holds the entry point 0x1000; the table at 0x2000.
grep -q '^S1070000000010' demo.mhx || fail "the vector at 0 does not hold 0x1000: $(cat demo.mhx)"
grep -q '^S1..2000' demo.mhx || fail "nothing at 0x2000: $(cat demo.mhx)"
grep -q '^:' demo.hex || fail "no Intel HEX records"
echo "install test: the installed tools built the sample"
