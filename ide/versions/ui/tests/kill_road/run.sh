#!/bin/sh
# vermgr killed in the middle of its work: the real program (a copy of it
# in a tool root of its own, whose bin folder takes the slots' ID folders),
# under Xvfb with a window manager, is killed (SIGKILL) at a point it shows:
#   set      SET 120 while the switch moves the installer's data folder (a
#            file stands where the saved copy's folder goes: the move asks
#            Retry or Cancel): the data file holds the old slot's copy and
#            the switch in hand; the next start says so and completes the
#            switch, nothing is lost;
#   install  INSTALL while its setup program runs (the setup program says
#            it is running): the next start names the setup program that
#            was not recorded (its slot and path), once;
#   copy     COPY 80 90 while its capture names a registry value it cannot
#            keep: the data file is as it was; COPY again copies.
#
#   run.sh BUILD SCRATCH     (exit 77: no Xvfb, openbox, xdotool or xprop)
set -e
WM_SH=$(cd "$(dirname "$0")/../../../../../platform/ui/tests" && pwd -P)/start_wm.sh
BUILD=$(cd "$1" && pwd -P)
SCRATCH=$2
for tool in xvfb-run openbox xdotool xprop; do
  command -v $tool > /dev/null || { echo "skipped: $tool is missing (tools/setup installs it)"; exit 77; }
done
rm -rf "$SCRATCH"
mkdir -p "$SCRATCH"
SCRATCH=$(cd "$SCRATCH" && pwd -P)
cat > "$SCRATCH/roads.sh" << 'ROADS'
. "$WM_SH"
start_wm
wm=$WM_PID
status=0
fail() { echo "$road: $*" >&2; status=1; }
K5='Software\Korvane\Veltrix\50' K6='Software\Korvane\Veltrix\60'
# A road's own tool root (the program copied, the rest linked), registry,
# data folder and homes.
setup() {
  me="$SCRATCH/$road"
  root="$me/root"
  mkdir -p "$root/bin" "$me/data" "$me/home" "$me/run" "$me/xdg"
  chmod 700 "$me/run"
  cp "$BUILD/kvtool/bin/vermgr" "$root/bin/vermgr"
  for f in "$BUILD"/kvtool/bin/*.so* "$BUILD/kvtool/bin/runcon"; do ln -s "$f" "$root/bin/"; done
  ln -s "$BUILD/kvtool/lib" "$root/lib"
  export KVTOOL="$root" KZSUITE_REGISTRY="$me/reg" XDG_DATA_HOME="$me/xdg" XDG_RUNTIME_DIR="$me/run" HOME="$me/home"
  reg() { "$BUILD/aids/kzsettings" "$@"; }
  reg reg-set 'HKEY_CURRENT_USER\Software\Korvane\Veltrixvermgr' Directory sz "$me/data"
  reg reg-set 'HKEY_CURRENT_USER\Software\Korvane\Veltrixvermgr' ChangeIcon sz FALSE
  data="$me/data/vermgr.rgd"
}
store() { "$BUILD/aids/vmcore" --program "$root/bin/vermgr" --version 0 store "$data" "$@" > /dev/null; }
# Whether the program still runs (an ended one is not waited for yet).
alive() { kill -0 $pid 2> /dev/null && ! ps -o stat= -p $pid | grep -q Z; }
# The first visible window of the program, once it is there.
box() {
  n=0
  until w=$(xdotool search --onlyvisible --all --pid $pid --name "$1" 2> /dev/null); do
    alive || return 1
    n=$((n + 1)); [ $n -lt 20000 ] || return 1
  done
  echo "$w" | head -n 1
}
# vermgr ARGS in the background.
start() {
  "$root/bin/vermgr" "$@" > "$me/out.txt" 2>&1 &
  pid=$!
}
# The next start: its box (PATTERN) answered with OK; it ends with 0.
next_start() {
  start "$@"
  w=$(box "$pattern") || { fail "no box on the next start: $(cat "$me/out.txt")"; kill -9 $pid; return; }
  import -window root "$me/next.png" 2> /dev/null || true
  xdotool windowactivate --sync "$w" key Return
  ended=0
  wait $pid || ended=$?
  [ $ended = 0 ] || fail "the next start ended with $ended: $(cat "$me/out.txt")"
}
killed() {
  import -window root "$me/killed.png" 2> /dev/null || true
  kill -9 $pid
  wait $pid 2> /dev/null || true
}
section() { sed -n "/^##ID=$1\$/,/^##ID=/p" "$data"; }

# set: slot 80 live (its product key and an installer data folder of its
# product), slot 120's copy in the file.
road=set
setup
store switch 120
reg reg-set "HKEY_CURRENT_USER\\$K6" KVTOOL sz /opt/v6
store switch 80
reg reg-set "HKEY_CURRENT_USER\\$K5" KVTOOL sz /opt/v5
store guid 80 AB-12
inst="$me/xdg/kzsuite/installer/{AB-12}"
mkdir -p "$inst" "$root/bin/ID80"
echo a > "$inst/a.txt"
echo b > "$inst/b.txt"
# A file where the saved copy's folder goes.
: > "$root/bin/ID80/{AB-12}"
start SET 120
w=$(box 'vermgr') || fail "no box of the folder: $(cat "$me/out.txt")"
killed
grep -q '^#CID=80$' "$data" && grep -q '^#SWITCH=120$' "$data" || fail "no switch in hand: $(head -n 4 "$data")"
section 80 | grep -q '^HKCU\\KVTOOL = S /opt/v5$' || fail "slot 80's copy is not in the file: $(section 80)"
[ "$(cat "$inst/b.txt")" = b ] || fail "the installer's b.txt is lost"
rm "$root/bin/ID80/{AB-12}"
pattern='vermgr'
next_start COPY 150 151
grep -q '^#CID=120$' "$data" || fail "slot 120 is not current: $(head -n 4 "$data")"
! grep -q '^#SWITCH=' "$data" || fail "the switch is still in hand"
section 80 | grep -q '^HKCU\\KVTOOL = S /opt/v5$' || fail "slot 80's copy is lost: $(section 80)"
[ "$(reg reg-get "HKEY_CURRENT_USER\\$K6" KVTOOL)" = "sz /opt/v6" ] || fail "slot 120's keys are not live"
! reg reg-get "HKEY_CURRENT_USER\\$K5" KVTOOL > /dev/null 2>&1 || fail "slot 80's keys are still live"
for f in a b; do
  [ "$(cat "$root/bin/ID80/{AB-12}/$f.txt")" = $f ] || fail "the installer's $f.txt was not kept with slot 80"
done

# install: slot 121 (-V60 -FAMILY KZ -ID 1) with a setup program that
# says it runs and waits.
road=install
setup
media="$me/cd"
mkdir -p "$media"
printf 'Product=XKZ604s_V6_R02\n' > "$media/version.ini"
printf '[Startup]\r\nProductGUID={12AB-34}\r\n' > "$media/Setup.ini"
mkfifo "$me/hold"
printf '#!/bin/sh\necho $$ > "%s/running.tmp" && mv "%s/running.tmp" "%s/running"\nread x < "%s/hold"\n' \
  "$me" "$me" "$me" "$me" > "$media/setup"
chmod 755 "$media/setup"
start -V60 -FAMILY KZ -ID 1 -TITLE Six -SPATH "$media" -DPATH "$me/V6" INSTALL
w=$(box 'vermgr') || fail "no question before the setup program: $(cat "$me/out.txt")"
xdotool windowactivate --sync "$w" key alt+y
n=0
until [ -s "$me/running" ]; do
  alive || { fail "vermgr ended: $(cat "$me/out.txt")"; break; }
  n=$((n + 1)); [ $n -lt 1000000 ] || { fail "the setup program never ran"; break; }
done
killed
# The setup program (our own, left by the kill) is ended too.
[ -s "$me/running" ] && kill "$(cat "$me/running")" 2> /dev/null || true
grep -qxF "#INSTALL=121 $media/setup" "$data" || fail "the setup program is not marked: $(head -n 5 "$data")"
pattern='vermgr'
next_start COPY 150 151
grep -q '^#CID=121$' "$data" || fail "slot 121 is not current: $(head -n 4 "$data")"
! grep -q '^#INSTALL=' "$data" || fail "the setup program is still marked"

# copy: a live value whose name holds a line break (named, not kept).
road=copy
setup
store comment 80 first
store switch 80
reg reg-set "HKEY_CURRENT_USER\\$K5" "two
lines" dword 1
cp "$data" "$me/before.rgd"
start COPY 80 90
w=$(box 'vermgr') || fail "no box of the capture: $(cat "$me/out.txt")"
killed
cmp -s "$me/before.rgd" "$data" || fail "the data file changed: $(diff "$me/before.rgd" "$data" | head)"
reg reg-delete "HKEY_CURRENT_USER\\$K5" "two
lines"
start COPY 80 90
ended=0
wait $pid || ended=$?
[ $ended = 0 ] || fail "COPY again ended with $ended: $(cat "$me/out.txt")"
section 90 | grep -q '^###COMMENT=first$' || fail "slot 90 is no copy of slot 80: $(section 90)"

kill $wm
exit $status
ROADS
env -u KVTOOL -u KZSUITE_REGISTRY -u KVLANG HOME="$SCRATCH" QT_QPA_PLATFORM=xcb SCRATCH="$SCRATCH" BUILD="$BUILD" \
  WM_SH="$WM_SH" \
  xvfb-run -a -s "-screen 0 1280x900x24" sh "$SCRATCH/roads.sh" > "$SCRATCH/roads.log" 2>&1 ||
  { echo "vermgr's kill road:" >&2; cat "$SCRATCH/roads.log" >&2; exit 1; }
echo "vermgr's kill road: each kill left the data file whole, and the next start completed or named what was in hand"
