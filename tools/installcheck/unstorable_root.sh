#!/bin/sh
# A tool root installed under a folder whose name holds a character that
# the project and workspace files (CP932) cannot hold, an emoji, and the
# same tree copied to a folder named in Hangul: the installed IDE, with an
# empty registry under Xvfb with a window manager, names the tool root once
# (E4244W) and reports no file below it on its own (no E4132W with a
# mangled path), when the person opens the sample from their own folder
# (the CPU information file is then asked for, here cancelled) and when
# they choose File > New Workspace.
#
#   unstorable_root.sh BUILD SCRATCH     (exit 77: no Xvfb or openbox)
set -e
WM_SH=$(cd "$(dirname "$0")/../../platform/ui/tests" && pwd -P)/start_wm.sh
BUILD=$(cd "$1" && pwd -P)
SCRATCH=$2
for tool in xvfb-run openbox xprop; do
  command -v $tool > /dev/null || { echo "skipped: $tool is missing (tools/setup installs it)"; exit 77; }
done
rm -rf "$SCRATCH"
mkdir -p "$SCRATCH"
SCRATCH=$(cd "$SCRATCH" && pwd -P)
fail() { printf 'unstorable root: %s\n' "$*" >&2; exit 1; }
PREFIX="$SCRATCH/inst 🙂/kv tool"
cmake --install "$BUILD" --prefix "$PREFIX" > "$SCRATCH/install.log" || fail "cmake --install: $(cat "$SCRATCH/install.log")"
cp -a "$PREFIX" "$SCRATCH/도구"
mkdir -p "$SCRATCH/me" "$SCRATCH/run"
chmod 700 "$SCRATCH/run"
cp -r "$PREFIX/sample/kzdemo" "$SCRATCH/me/kzdemo"
# The probe scripts of each root: the sample opened from the person's
# folder, and File > New Workspace.
for name in emoji hangul; do
  printf 'startup kzdemo.wsp\nshot %s\n' "$SCRATCH/$name-open.png" > "$SCRATCH/$name-open.probe"
  printf 'startup\nmodal\ndialog shot %s; cancel\ncommand 33003\n' "$SCRATCH/$name-new.png" > "$SCRATCH/$name-new.probe"
done
# Under one Xvfb with its window manager: each road with an empty registry.
cat > "$SCRATCH/roads.sh" << 'ROADS'
. "$WM_SH"
start_wm
wm=$WM_PID
status=0
cd "$SCRATCH/me/kzdemo"
for road in "$SCRATCH/inst 🙂/kv tool:emoji" "$SCRATCH/도구:hangul"; do
  root=${road%:*} name=${road##*:}
  for kind in open new; do
    rm -rf "$SCRATCH/registry"
    "$BUILD/aids/ideprobe" --lang en --root "$root" --registry "$SCRATCH/registry" "$SCRATCH/$name-$kind.probe" \
      > "$SCRATCH/$name-$kind.out" 2> "$SCRATCH/$name-$kind.err" || status=1
  done
done
kill $wm
exit $status
ROADS
env -u KVTOOL -u KZSUITE_REGISTRY -u KVLANG HOME="$SCRATCH/me" XDG_RUNTIME_DIR="$SCRATCH/run" \
  KZSUITE_EVENT_SCOPE="$SCRATCH/run" QT_QPA_PLATFORM=xcb SCRATCH="$SCRATCH" BUILD="$BUILD" \
  WM_SH="$WM_SH" \
  xvfb-run -a -s "-screen 0 1280x900x24" sh "$SCRATCH/roads.sh" > "$SCRATCH/roads.log" 2>&1 ||
  fail "a probe failed: $(cat "$SCRATCH/roads.log" "$SCRATCH"/*.out "$SCRATCH"/*.err)"
# NAME SHOWN: each road of the root NAME named the root once, as SHOWN, and
# reported no file below it.
check() {
  name=$1 shown=$2
  for kind in open new; do
    out="$SCRATCH/$name-$kind.out"
    boxes=$(grep -c '^box ' "$out" || true)
    [ "$boxes" = 1 ] && grep -qF 'box OK "E4244W: ' "$out" && grep -qF "\\n$shown\" -> OK" "$out" ||
      fail "$name, $kind: not the tool root named once:
$(cat "$out")"
  done
  # Opening the sample goes on to ask for the CPU information file.
  grep -q '^file dialog ' "$SCRATCH/$name-open.out" || fail "$name: no CPU information file asked for:
$(cat "$SCRATCH/$name-open.out")"
  grep -q '^sheet "New"' "$SCRATCH/$name-new.out" || fail "$name: no New sheet:
$(cat "$SCRATCH/$name-new.out")"
}
check emoji "$SCRATCH/inst <U+1F642>/kv tool/"
check hangul "$SCRATCH/<U+B3C4><U+AD6C>/"
echo "unstorable root: named once on both roads, in both folders"
