#!/bin/sh
# The person's road under Xvfb with a window manager and the window system's
# own input (xdotool): a new assembler source typed with tabs and a UTF-8
# comment in an editor window and saved with Ctrl+S (the file's bytes
# checked, the window's picture kept), in LANG (en or ja); a member of a
# project dragged into a folder of the project tree with the mouse, after
# which a click still reaches the IDE.
# Usage: run.sh BUILD SCRATCH LANG
set -e
build=$1 scratch=$2 lang=$3
work="$scratch/xroad-$lang"
rm -rf "$work"
mkdir -p "$work/p"
export KVTOOL="$build/kvtool" KZSUITE_REGISTRY="$work/reg" XDG_RUNTIME_DIR="$work" HOME="$work"
printf '\t.PROGRAM main\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT main\nmain:\tNOP\n\t.END main\n' > "$work/p/main.asm"
printf 'ws-create %s sample\nws-new %s sample QC44011 %s/lib/604/604.csv\nfolder Src\nadd main.asm\nsave\nws-close\n' \
  "$work/p" "$work/p" "$KVTOOL" > "$work/model.scr"
(cd "$work" && "$build/aids/prjmodel" run "$work/model.scr" >/dev/null)
cat > "$work/road.probe" <<PROBE
startup
editor open $work/road.asm ok
xdo type Q
editor list
xdo key ctrl+z
editor list
xdo key Tab type X
xdo key Tab type Y
xdo key Return type "; 測定 5 µs"
xdo key Return
modal
dialog ok
xdo key ctrl+s
file $work/road.asm
editor list
shot $work/editor-$lang.png
call 1:YciManDLLOpenProject "$work/p/sample.wsp"
prjwin expand all
prjwin rows
prjwin xdrag 5 4
prjwin expand all
prjwin rows
prjwin click 1
prjwin list
shot $work/tree-$lang.png
PROBE
xvfb-run -a -s "-screen 0 1280x900x24" sh -c 'openbox >/dev/null 2>&1 & exec "$@"' sh \
  env QT_QPA_PLATFORM=xcb "$build/aids/ideprobe" --registry "$work/reg" --root "$KVTOOL" --lang "$lang" \
  "$work/road.probe" > "$work/out.txt" 2>"$work/err.txt" || { cat "$work/out.txt" "$work/err.txt"; exit 1; }
sed "s|$work|\$DIR|g" "$work/out.txt"
