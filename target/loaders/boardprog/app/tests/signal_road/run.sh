#!/bin/sh
# boardprog ended from outside keeps its window's place as its close does:
# the real program of the tool root (the loaders' fixture's definition
# files), in a home of its own (an empty registry), under Xvfb with a window
# manager. First its window is moved and closed by the window manager (the
# place its close keeps); then, for each signal, a new one is moved to the
# same place and ended by SIGTERM (a kill), SIGHUP (a logout) or SIGINT
# (Ctrl+C in its terminal), with the window alone or with its About box
# open: it ends by that signal and its registry holds the same "POSITION".
# The About box opened after the move is what shows the move was taken: the
# window's events come in order.
#
#   run.sh BUILD SCRATCH     (exit 77: no Xvfb, openbox or xdotool)
set -e
HERE=$(cd "$(dirname "$0")" && pwd -P)
WM_SH=$(cd "$HERE/../../../../../../platform/ui/tests" && pwd -P)/start_wm.sh
BUILD=$(cd "$1" && pwd -P)
SCRATCH=$2
for tool in xvfb-run openbox xdotool xprop; do
  command -v $tool > /dev/null || { echo "skipped: $tool is missing (tools/setup installs it)"; exit 77; }
done
rm -rf "$SCRATCH"
mkdir -p "$SCRATCH/root/lib"
SCRATCH=$(cd "$SCRATCH" && pwd -P)
python3 "$HERE/../../../../../../bench/loaders/make_fixture.py" "$SCRATCH/root"
ln -s "$BUILD/kvtool/lib/strings" "$SCRATCH/root/lib/strings"
cat > "$SCRATCH/roads.sh" << 'ROADS'
. "$WM_SH"
start_wm
wm=$WM_PID
status=0
fail() { echo "$*" >&2; status=1; }
# The first visible window of the program named by PATTERN, once it is there.
window() {
  n=0
  until w=$(xdotool search --onlyvisible --all --pid $pid --name "$1" 2> /dev/null); do
    kill -0 $pid 2> /dev/null || return 1
    n=$((n + 1)); [ $n -lt 100000 ] || return 1
  done
  echo "$w" | head -n 1
}
gone() {
  n=0
  while xdotool search --onlyvisible --all --pid $pid --name "$1" > /dev/null 2>&1; do
    n=$((n + 1)); [ $n -lt 100000 ] || return 1
  done
}
place() { # HOME: the kept X and Y
  for k in X Y; do
    HOME="$1" "$BUILD/aids/kzsettings" reg-get 'HKEY_CURRENT_USER\Software\Korvane\Veltrix\boardprog\POSITION' $k 2> /dev/null || true
  done | tr '\n' ' '
}
# Starts boardprog in HOME, moves its window and waits until the move is
# taken (the About box opened after it is up); OPEN about leaves the box
# open, window closes it again.
start() { # HOME OPEN
  mkdir -p "$1"
  # SIGINT as in a terminal: not ignored as for a background job.
  HOME="$1" KVTOOL="$SCRATCH/root" env --default-signal=INT,HUP "$BUILD/kvtool/bin/boardprog" > "$1/out.txt" 2>&1 &
  pid=$!
  win=$(window '^boardprog - board loader$') || return 1
  xdotool windowmove --sync "$win" 217 143
  xdotool windowactivate --sync "$win" key --delay 50 alt+h a
  about=$(window '^Version information$') || return 1
  [ "$2" = about ] && return 0
  xdotool windowactivate --sync "$about" key Return
  gone '^Version information$'
}
start "$SCRATCH/closed" window || fail "closed: no window: $(cat "$SCRATCH/closed/out.txt")"
xdotool windowactivate --sync "$win" key alt+F4
ended=0
wait $pid || ended=$?
[ $ended = 0 ] || fail "closed: ended with status $ended"
closed=$(place "$SCRATCH/closed")
case $closed in
  *[0-9]*' '*[0-9]*) ;;
  *) fail "closed: no POSITION kept: '$closed'" ;;
esac
for road in TERM:15:window TERM:15:about HUP:1:about INT:2:window; do
  sig=${road%%:*} rest=${road#*:}
  number=${rest%%:*} open=${rest#*:}
  me="$SCRATCH/$sig-$open"
  start "$me" $open || { fail "$sig $open: no window or About box: $(cat "$me/out.txt")"; kill -9 $pid; continue; }
  import -window root "$me/before.png" 2> /dev/null || true
  kill -$sig $pid
  ended=0
  wait $pid || ended=$?
  [ $ended = $((128 + number)) ] || fail "$sig $open: ended with status $ended: $(cat "$me/out.txt")"
  kept=$(place "$me")
  [ "$kept" = "$closed" ] || fail "$sig $open: POSITION '$kept', its close keeps '$closed'"
done
kill $wm
exit $status
ROADS
env -u KZSUITE_REGISTRY -u KVLANG -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
  QT_QPA_PLATFORM=xcb SCRATCH="$SCRATCH" BUILD="$BUILD" WM_SH="$WM_SH" \
  xvfb-run -a -s "-screen 0 1280x900x24" sh "$SCRATCH/roads.sh" > "$SCRATCH/roads.log" 2>&1 ||
  { echo "boardprog's signal road:" >&2; cat "$SCRATCH/roads.log" >&2; exit 1; }
echo "boardprog's signal road: each signal ended it by that signal and it kept its window's place"
