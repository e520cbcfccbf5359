#!/bin/sh
# The person's road under Xvfb with a window manager (openbox) and the
# window system's own input (xdotool), in English and Japanese: a new
# source typed with tabs and saved with Ctrl+S; the person's own file with
# UTF-8 comments opened with Ctrl+O, edited and saved with Ctrl+S (its
# bytes checked); a file the editor cannot take refused on both open roads
# (Ctrl+O and the toolbar's Open button) with no window left behind; with a
# workspace open Ctrl+S still saves the source; a member dragged into a
# folder of the project tree, and drags ended by Escape and by the right
# button, after which a click still reaches the IDE; About names the chip
# file as spelt on disk; the closed workspace is listed in File > Recent
# Workspace File as a Linux path; the Window menu lists the open windows;
# a click on a greyed toolbar button fails its step.
# The probe's output is
# compared with LANG.out beside this script; the windows' pictures are kept
# in SCRATCH.
# Usage: run.sh BUILD SCRATCH [LANG...]   (exit 77: no Xvfb, xdotool, xprop or openbox)
set -e
build=$1 scratch=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
WM_SH=$(cd "$here/../../../../platform/ui/tests" && pwd -P)/start_wm.sh
for tool in xvfb-run xdotool xprop openbox; do
  command -v $tool >/dev/null 2>&1 || { echo "skipped: $tool is not installed (tools/setup installs it)"; exit 77; }
done
[ $# -gt 0 ] || set -- en ja
status=0
for lang in "$@"; do
  work="$scratch/xroad-$lang"
  rm -rf "$work"
  mkdir -p "$work/p"
  chmod 700 "$work"
  export KVTOOL="$build/kvtool" KZSUITE_REGISTRY="$work/reg" XDG_RUNTIME_DIR="$work" HOME="$work"
  printf '\t.PROGRAM main\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT main\nmain:\tNOP\n\t.END main\n' > "$work/p/main.asm"
  # The person's own source: UTF-8 comments, LF line ends.
  printf '; \346\270\254\345\256\232 5 \302\265s\nmain:\tNOP\t; 25 \302\260C\n' > "$work/p/utf8.asm"
  # Bytes that are neither code page 932 nor UTF-8.
  printf 'main:\tNOP\t; \377\376\n' > "$work/p/bad.asm"
  printf 'ws-create %s sample\nws-new %s sample QC44011 %s/lib/604/604.csv\nfolder Src\nadd main.asm\nsave\nws-close\n' \
    "$work/p" "$work/p" "$KVTOOL" > "$work/model.scr"
  (cd "$work" && "$build/aids/prjmodel" run "$work/model.scr" >/dev/null)
  cat > "$work/road.probe" <<PROBE
startup
about 0
editor open $work/road.asm ok
xdo type Q
editor list
xdo key ctrl+z
editor list
xdo key Tab type X
xdo key Tab type Y
xdo key Return
dialog list; ok
xdo key ctrl+s
editor list
answer file $work/p/utf8.asm
dialog select 2; ok
xdo key ctrl+o
xdo key Tab type Z
xdo key Return
dialog list; ok
xdo key ctrl+s
editor list
shot $work/editor-$lang.png
answer file $work/p/bad.asm
modal
dialog select 2; ok; shot $work/refused-$lang.png; cancel
xdo key ctrl+o
children
editor list
answer file $work/p/bad.asm
modal
dialog cancel
xdo button 59433 36144
children
command 33508
children
menu 6
call 1:YciManDLLOpenProject "$work/p/sample.wsp"
about 0
editor activate $work/p/utf8.asm
xdo child
xdo key ctrl+Home End type W
dialog list; ok
xdo key ctrl+s
editor list
prjwin expand all
prjwin xdrag 5 4 escape
prjwin expand all
prjwin rows
prjwin xdrag 5 4 right
prjwin expand all
prjwin rows
prjwin xdrag 5 4
prjwin expand all
prjwin rows
prjwin click 1
prjwin list
shot $work/tree-$lang.png
command 33024
menu 0/18
PROBE
  # The IDE starts once the window manager has announced itself.
  if ! xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '. "$0"; start_wm; s=0; "$@" || s=$?; kill $WM_PID; exit $s' \
      "$WM_SH" env QT_QPA_PLATFORM=xcb "$build/aids/ideprobe" --registry "$work/reg" --root "$KVTOOL" --lang "$lang" \
      "$work/road.probe" > "$work/out.txt" 2>"$work/err.txt"; then
    cat "$work/out.txt" "$work/err.txt"
    status=1
    continue
  fi
  sed "s|$work|\$DIR|g; s|$KVTOOL|\$KVTOOL|g" "$work/out.txt" > "$work/seen.txt"
  diff -u "$here/$lang.out" "$work/seen.txt" || status=1
  # The files as saved: the typed tabs, the UTF-8 comments byte for byte.
  printf '\tX\tY\n\t' > "$work/road.want"
  printf '\tZW\n\t; \346\270\254\345\256\232 5 \302\265s\nmain:\tNOP\t; 25 \302\260C\n' > "$work/utf8.want"
  cmp "$work/road.want" "$work/road.asm" || { od -c "$work/road.asm"; status=1; }
  cmp "$work/utf8.want" "$work/p/utf8.asm" || { od -c "$work/p/utf8.asm"; status=1; }
done
# A click on a greyed toolbar button is no click done: the step fails and
# names the button (Undo of a new, unchanged text).
work="$scratch/xroad-greyed"
rm -rf "$work"
mkdir -p "$work"
chmod 700 "$work"
export KZSUITE_REGISTRY="$work/reg" XDG_RUNTIME_DIR="$work" HOME="$work"
printf 'startup\nxdo button 59433 36145\nidlesettle\nxdo button 59433 36125\n' > "$work/road.probe"
ended=0
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '. "$0"; start_wm; s=0; "$@" || s=$?; kill $WM_PID; exit $s' \
  "$WM_SH" env QT_QPA_PLATFORM=xcb "$build/aids/ideprobe" --registry "$work/reg" --root "$KVTOOL" --lang en \
  "$work/road.probe" > "$work/out.txt" 2>"$work/err.txt" || ended=$?
if [ $ended != 1 ] || ! grep -qx '! button 36125 is greyed' "$work/out.txt"; then
  echo "a click on a greyed button (status $ended):"
  cat "$work/out.txt" "$work/err.txt"
  status=1
fi
exit $status
