#!/bin/sh
# A person's anaview ended from outside: the real program of the tool root,
# with an empty registry, under Xvfb with a window manager, opens the
# person's project from their folder (a relative path); once its window
# names the project, its temporary "ANA" file is there; SIGTERM (a kill),
# SIGHUP (a logout) and SIGINT (Ctrl+C in its terminal), with the window
# alone or with a modal dialog open (File > New Project), end it by that
# signal and leave no ANA file behind.
#
#   run.sh BUILD SCRATCH     (exit 77: no Xvfb, openbox or xdotool)
set -e
WM_SH=$(cd "$(dirname "$0")/../../../../platform/ui/tests" && pwd -P)/start_wm.sh
BUILD=$(cd "$1" && pwd -P)
SCRATCH=$2
for tool in xvfb-run openbox xdotool xprop; do
  command -v $tool > /dev/null || { echo "skipped: $tool is missing (tools/setup installs it)"; exit 77; }
done
rm -rf "$SCRATCH"
mkdir -p "$SCRATCH/run"
chmod 700 "$SCRATCH/run"
SCRATCH=$(cd "$SCRATCH" && pwd -P)
cat > "$SCRATCH/roads.sh" << 'ROADS'
. "$WM_SH"
start_wm
wm=$WM_PID
status=0
fail() { echo "$*" >&2; status=1; }
for road in TERM:15:window TERM:15:modal HUP:1:modal INT:2:window; do
  sig=${road%%:*} rest=${road#*:}
  number=${rest%%:*} open=${rest#*:}
  me="$SCRATCH/$sig-$open"
  mkdir -p "$me/p"
  printf 'int main(void) { return 0; }\n' > "$me/p/a.c"
  # The person's project, made by the analyser's model (a registry of its own).
  p=$(printf '%s' "$me/p" | tr / '\\')
  printf 'project new %s\\a.anp\nproject set sources=%s\\a.c*1\nproject save\n' "$p" "$p" > "$me/make.txt"
  KZSUITE_REGISTRY="$me/model-registry" "$BUILD/aids/anaprobe" --root "$BUILD/kvtool" "$me/make.txt" > "$me/make.out" 2>&1 ||
    { fail "$sig $open: the project was not made: $(cat "$me/make.out")"; continue; }
  cd "$me/p"
  # SIGINT as in a terminal: not ignored as for a background job.
  KZSUITE_REGISTRY="$me/registry" env --default-signal=INT "$BUILD/kvtool/bin/anaview" a.anp > "$me/anaview.out" 2>&1 &
  pid=$!
  cd "$SCRATCH"
  win=$(timeout 120 xdotool search --sync --onlyvisible --name 'a\.anp') || { fail "$sig $open: no window"; kill $pid; continue; }
  ls "$me/p" | grep '^ANA' > "$me/before.txt" || true
  [ "$(wc -l < "$me/before.txt")" = 1 ] || fail "$sig $open: the open project holds no single ANA file: $(ls "$me/p")"
  if [ "$open" = modal ]; then
    xdotool windowactivate --sync "$win"
    xdotool key --delay 50 alt+f Return
    timeout 60 xdotool search --sync --onlyvisible --name '^New Project$' > /dev/null || fail "$sig $open: no New Project dialog"
  fi
  import -window root "$me/before.png" 2> /dev/null || true
  kill -$sig $pid
  ended=0
  wait $pid || ended=$?
  [ $ended = $((128 + number)) ] || fail "$sig $open: anaview ended with status $ended: $(cat "$me/anaview.out")"
  left=$(ls "$me/p" | grep '^ANA' || true)
  [ -z "$left" ] || fail "$sig $open: left $left"
done
kill $wm
exit $status
ROADS
env -u KVTOOL -u KZSUITE_REGISTRY -u KVLANG HOME="$SCRATCH" XDG_CONFIG_HOME="$SCRATCH/config" \
  XDG_RUNTIME_DIR="$SCRATCH/run" QT_QPA_PLATFORM=xcb SCRATCH="$SCRATCH" BUILD="$BUILD" \
  WM_SH="$WM_SH" \
  xvfb-run -a -s "-screen 0 1280x900x24" sh "$SCRATCH/roads.sh" > "$SCRATCH/roads.log" 2>&1 ||
  { echo "anaview's signal road:" >&2; cat "$SCRATCH/roads.log" >&2; exit 1; }
echo "anaview's signal road: each signal ended it and left no ANA file"
