# Sourced by the link back-ends' benchmarks (bench/monlink/run,
# bench/emulinka/run): a work folder with a tool root of links to BUILD's
# (the fake USB library in place, lib/604/Pd604.def from $DEFINITION when
# set), a 64 KB program, emupeer peers, and dbgcli's and gdb's timings.
# The caller sets BUILD and LOADS and defines sup LABEL COMMUNICATION (the
# setup file's text on standard output). LINK_BENCH_CPUS="A B" pins dbgcli,
# gdb and the bench's own clients to core A and the peers (the floor's
# servers too) to core B.
BUILD=$(cd "$BUILD" && pwd)
TOOLS="$BUILD/kvtool"
PEER="$BUILD/aids/emupeer"
CLI="$BUILD/aids/dbgcli"
command -v gdb >/dev/null || { echo "bench: gdb is missing (the peer of the comparison)" >&2; exit 1; }
ON_OURS=""; ON_PEER=""; ON_BOTH=""
if [ -n "$LINK_BENCH_CPUS" ]; then
  A=${LINK_BENCH_CPUS%% *}; B=${LINK_BENCH_CPUS##* }
  ON_OURS="taskset -c $A"; ON_PEER="taskset -c $B"; ON_BOTH="env REPLAY_FLOOR_PEER_CPU=$B taskset -c $A"
fi
DIR=$(mktemp -d "${TMPDIR:-/tmp}/linkbench.XXXXXX")
PIDS=""
trap 'for p in $PIDS; do kill $p 2>/dev/null || true; done; rm -rf "$DIR"' EXIT
export KZSUITE_REGISTRY="$DIR/registry"
cd "$DIR"

mkdir -p root/bin root/lib/604
for d in include sample; do [ -e "$TOOLS/$d" ] && ln -s "$TOOLS/$d" root/$d; done
for f in "$TOOLS"/bin/*; do ln -s "$f" root/bin/; done
for f in "$TOOLS"/lib/*; do [ "$(basename "$f")" = 604 ] || ln -s "$f" root/lib/; done
for f in "$TOOLS"/lib/604/*; do ln -s "$f" root/lib/604/; done
rm -f root/bin/usbxfer.so && cp "$BUILD/aids/fakeusb/usbxfer.so" root/bin/
if [ -n "$DEFINITION" ]; then rm -f root/lib/604/Pd604.def; printf '%b' "$DEFINITION" > root/lib/604/Pd604.def; fi

# A 64 KB program: 16,384 words of data at 0x10000 behind a loop at 0x1000.
python3 - <<'PY'
with open("big.asm", "w") as f:
    f.write("\t.PROGRAM big\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT main\nmain:\tNOP\n\tBRA main\n")
    f.write("\t.SECTION D,DATA,ALIGN=4\n")
    for i in range(0, 16384, 8):
        f.write("\t.WORD " + ",".join(str((i + k) * 2654435761 % 4294967296) for k in range(8)) + "\n")
    f.write("\t.END main\n")
PY
"$TOOLS/bin/objasm" -cpu QC44010 big.asm >/dev/null
"$TOOLS/bin/objlink" -cpu QC44010 -o big.abs -sc P=0x1000,D=0x10000 big.obj >/dev/null
head -c 65536 /dev/urandom > big.bin

peer() { # name, link, extra...
  name=$1; link=$2; shift 2
  $ON_PEER "$PEER" --$link "$DIR/$name" "$@" >/dev/null 2>&1 &
  PIDS="$PIDS $!"
  # taskset execs the peer: its process id, for the benches that read its
  # processor time.
  echo $! > "$DIR/$name.pid"
}
where() { while [ ! -s "$DIR/$1" ]; do sleep 0.05; done; cat "$DIR/$1"; }

printf 'SHOW RADIX\n' > none.prc
# The LOADs and restores of one figure: $LOADS of each.
loads() {
  i=0; : > load.prc; : > restore.gdb
  while [ $i -lt $LOADS ]; do echo 'LOAD big' >> load.prc; echo 'restore big.bin binary 0x10000' >> restore.gdb; i=$((i + 1)); done
}
loads
printf 'SET REGISTER PC = 1000\nSTEP /INSTRUCTION 1000\n' > step.prc
now() { date +%s%N; }
cli() { # sup, prc: elapsed ns
  t0=$(now)
  KVTOOL="$DIR/root/" KVLANG= $ON_OURS /usr/bin/time -f %M -o mem.txt "$CLI" -sup "$1" -trust "$2" >cli.out 2>cli.err || { cat cli.out cli.err >&2; exit 1; }
  t1=$(now)
  cat mem.txt >> peaks.txt
  echo $((t1 - t0))
}
gdbrun() { # target, commands: elapsed ns
  printf 'set remotetimeout 30\ntarget remote %s\n%s\n' "$1" "$2" > g.gdb
  t0=$(now); $ON_OURS gdb -nx -batch -x g.gdb >/dev/null 2>&1 || true; t1=$(now)
  echo $((t1 - t0))
}
# The shortest of ROUNDS runs (LINK_BENCH_ROUNDS, 3 by default) of a
# timing command: the machine's other load only ever adds time.
ROUNDS=${LINK_BENCH_ROUNDS:-3}
best() {
  r=0; low=""
  while [ $r -lt $ROUNDS ]; do
    t=$("$@"); if [ -z "$low" ] || [ "$t" -lt "$low" ]; then low=$t; fi; r=$((r + 1))
  done
  echo "$low"
}
figures() { # label, communication, gdb target
  loads
  sup "$1" "$2" > s.sup
  base=$(best cli s.sup none.prc); load=$(best cli s.sup load.prc); step=$(best cli s.sup step.prc)
  if [ -n "$3" ]; then
    gbase=$(best gdbrun "$3" ""); gload=$(best gdbrun "$3" "$(cat restore.gdb)"); gstep=$(best gdbrun "$3" "stepi 1000")
  else
    gbase=0; gload=0; gstep=0
  fi
  python3 - "$1" $LOADS $base $load $step $gbase $gload $gstep <<'PY'
import sys
label, loads = sys.argv[1], int(sys.argv[2])
b, l, s, gb, gl, gs = (int(x) for x in sys.argv[3:])
if l <= b or (gb and gl <= gb):
    print("%-4s LOAD: %d loads take no measurable time beyond the session; raise the count" % (label, loads))
kbs = 64 * loads / max((l - b) / 1e9, 1e-6)
ms = max(s - b, 0) / 1e6 / 1000
# One LOAD's and one restore's milliseconds, for the caller's floor lines.
with open("figures-%s.txt" % label, "w") as f:
    f.write("%.3f %.3f\n" % ((l - b) / 1e6 / loads, (gl - gb) / 1e6 / loads if gb else 0))
if gb:
    gkbs = 64 * loads / max((gl - gb) / 1e9, 1e-6)
    gms = max(gs - gb, 0) / 1e6 / 1000
    print("%-4s LOAD 64 KB %8.1f KB/s | gdb restore %8.1f KB/s | ratio %.2f (target >= 0.80)" % (label, kbs, gkbs, kbs / gkbs))
    print("%-4s step %8.3f ms | gdb stepi %8.3f ms | ratio %.2f (target <= 1.50)" % (label, ms, gms, ms / gms if gms else 0))
else:
    print("%-4s LOAD 64 KB %8.1f KB/s | step %8.3f ms (no gdb link of this kind)" % (label, kbs, ms))
PY
  # With GDB_PACKET: gdb's restore again with its write packets cut to the
  # emulator link's frame size, the same count of exchanges as the LOAD.
  if [ -n "$3" ] && [ -n "$GDB_PACKET" ]; then
    gsized=$(best gdbrun "$3" "set remote memory-write-packet-size $GDB_PACKET
set remote memory-write-packet-size fixed
$(cat restore.gdb)")
    python3 - "$1" $LOADS $base $load $gbase $gsized "$GDB_PACKET" <<'PY'
import sys
label, loads = sys.argv[1], int(sys.argv[2])
b, l, gb, gl = (int(x) for x in sys.argv[3:7])
kbs = 64 * loads / max((l - b) / 1e9, 1e-6)
gkbs = 64 * loads / max((gl - gb) / 1e9, 1e-6)
print("%-4s LOAD 64 KB %8.1f KB/s | gdb restore at %s-byte packets %8.1f KB/s | ratio %.2f" % (label, kbs, sys.argv[7], gkbs, kbs / gkbs))
PY
  fi
}
