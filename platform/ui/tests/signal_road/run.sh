#!/bin/sh
# The window programs a person ends from outside: each real program of the
# tool root, in a home, run folder and temporary folder of its own (an empty
# registry), under Xvfb with a window manager; once its window is up (and
# with a row's modal dialog open), the run folder holds what the program
# keeps there while it runs (benchshell's bus endpoints and DDE socket,
# chkview's private work folder, made once its Tip of the Day is closed:
# a signal while the tip is open comes in a loop of the start); SIGTERM (a kill), SIGHUP (a logout) and
# SIGINT (Ctrl+C in its terminal) end it by that signal and leave nothing
# in those folders or the current one.
#
#   run.sh BUILD SCRATCH     (exit 77: no Xvfb, openbox or xdotool)
set -e
WM_SH=$(cd "$(dirname "$0")/.." && pwd -P)/start_wm.sh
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
fail() { echo "$*" >&2; status=1; }
# The first visible window of the program named by PATTERN, once it is
# there (a search that meets a window being destroyed is made again).
window() {
  n=0
  until w=$(xdotool search --onlyvisible --all --pid $pid --name "$1" 2> /dev/null); do
    kill -0 $pid 2> /dev/null || return 1
    n=$((n + 1)); [ $n -lt 100000 ] || return 1
  done
  echo "$w" | head -n 1
}
# What a run leaves: the files (not folders) below its folders.
left_in() { (cd "$1" && find run tmp cwd ! -type d | sort); }
# PROGRAM:SIGNAL:NUMBER:OPEN. OPEN: window (the main window alone), about
# (benchshell's Help > About open), tip (chkview's Tip of the Day, which an
# empty registry opens at the start, still open).
for road in benchshell:TERM:15:window benchshell:TERM:15:about benchshell:HUP:1:about benchshell:INT:2:window \
            chkview:TERM:15:tip chkview:HUP:1:tip chkview:INT:2:window; do
  prog=${road%%:*} rest=${road#*:}
  sig=${rest%%:*} rest=${rest#*:}
  number=${rest%%:*} open=${rest#*:}
  me="$SCRATCH/$prog-$sig-$open"
  mkdir -p "$me/home" "$me/run" "$me/tmp" "$me/cwd"
  chmod 700 "$me/run"
  case $prog in
    benchshell) title='^KZ Family VELTRIX' kept='run/kzsuite/bus/' ;;
    chkview) title='^C/C\+\+ Checker$' kept='run/chkview.*/pid' ;;
  esac
  left_in "$me" > "$me/start.txt"
  cd "$me/cwd"
  # SIGINT as in a terminal: not ignored as for a background job.
  HOME="$me/home" XDG_RUNTIME_DIR="$me/run" TMPDIR="$me/tmp" env --default-signal=INT,HUP \
    "$BUILD/kvtool/bin/$prog" > "$me/out.txt" 2>&1 &
  pid=$!
  cd "$SCRATCH"
  win=$(window "$title") ||
    { fail "$prog $sig $open: no window"; kill -9 $pid; continue; }
  case $prog:$open in
    chkview:*)
      tip=$(window '^Tip of the Day$') ||
        fail "$prog $sig $open: no Tip of the Day"
      if [ $open = window ]; then
        xdotool windowactivate --sync "$tip" key Return
        # The start goes on once the tip is closed: until its work folder is made.
        n=0
        until ls "$me"/run/chkview*/pid > /dev/null 2>&1; do
          kill -0 $pid 2> /dev/null || break
          n=$((n + 1)); [ $n -lt 200000 ] || { fail "$prog $sig $open: no work folder"; break; }
        done
      else
        # Its start waits in the tip's loop: the work folder is not made yet.
        kept=
      fi ;;
    benchshell:about)
      xdotool windowactivate --sync "$win" key --delay 50 alt+h a
      window '^Version information$' > /dev/null ||
        fail "$prog $sig $open: no About box" ;;
  esac
  left_in "$me" > "$me/running.txt"
  [ -z "$kept" ] || grep -q "^$kept" "$me/running.txt" || fail "$prog $sig $open: nothing like $kept while it runs: $(cat "$me/running.txt")"
  import -window root "$me/before.png" 2> /dev/null || true
  kill -$sig $pid
  ended=0
  wait $pid || ended=$?
  [ $ended = $((128 + number)) ] || fail "$prog $sig $open: ended with status $ended: $(cat "$me/out.txt")"
  left_in "$me" > "$me/end.txt"
  cmp -s "$me/start.txt" "$me/end.txt" || fail "$prog $sig $open: left $(comm -13 "$me/start.txt" "$me/end.txt")"
done
kill $wm
exit $status
ROADS
env -u KVTOOL -u KZSUITE_REGISTRY -u KVLANG -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
  HOME="$SCRATCH" QT_QPA_PLATFORM=xcb SCRATCH="$SCRATCH" BUILD="$BUILD" \
  WM_SH="$WM_SH" \
  xvfb-run -a -s "-screen 0 1280x900x24" sh "$SCRATCH/roads.sh" > "$SCRATCH/roads.log" 2>&1 ||
  { echo "the window programs' signal road:" >&2; cat "$SCRATCH/roads.log" >&2; exit 1; }
echo "the window programs' signal road: each signal ended each program by that signal and left nothing"
