#!/bin/sh
# A person's files on a disk that is full, from the build's tool root (the
# probe's editor entries live in its modules) with an empty registry, under
# Xvfb with a window manager: the sample copied to
# a small disk of its own (a tmpfs) in a folder with Japanese characters,
# the disk filled, the workspace opened in the IDE (which rewrites its
# option files), a source edited and saved with Ctrl+S, the workspace saved
# with File > Save Workspace. Each write that fails says so in a box in the
# IDE's language naming the file (the editor's with the system's reason),
# the source stays modified, and every file on the disk keeps its old
# bytes with nothing left beside it; the source analyser's new project
# there is refused naming the project file as the Linux path.
#
#   full_disk_road.sh BUILD SCRATCH     (exit 77: not root, no tmpfs, no Xvfb or openbox)
set -e
WM_SH=$(cd "$(dirname "$0")/../../platform/ui/tests" && pwd -P)/start_wm.sh
BUILD=$(cd "$1" && pwd -P)
SCRATCH=$2
for tool in xvfb-run openbox xprop; do
  command -v $tool > /dev/null || { echo "skipped: $tool is missing (tools/setup installs it)"; exit 77; }
done
[ "$(id -u)" = 0 ] || { echo "skipped: a disk of its own is mounted as root only"; exit 77; }
[ ! -d "$SCRATCH/disk" ] || umount "$SCRATCH/disk" 2> /dev/null || true
rm -rf "$SCRATCH"
mkdir -p "$SCRATCH/disk" "$SCRATCH/home" "$SCRATCH/run"
chmod 700 "$SCRATCH/run"
SCRATCH=$(cd "$SCRATCH" && pwd -P)
fail() { printf 'full disk road: %s\n' "$*" >&2; exit 1; }
PREFIX="$BUILD/kvtool"
DISK="$SCRATCH/disk"
mount -t tmpfs -o size=512k kzfulldisk "$DISK" 2> "$SCRATCH/mount.err" ||
  { echo "skipped: no tmpfs could be mounted: $(cat "$SCRATCH/mount.err")"; exit 77; }
trap 'umount "$DISK"' EXIT
ME="$DISK/満杯 作業"
cp -r "$PREFIX/sample/kzdemo" "$ME"
# The disk filled to its last block.
dd if=/dev/zero of="$DISK/filler" bs=1k 2> /dev/null || true
(cd "$ME" && find . -type f | LC_ALL=C sort | xargs md5sum) > "$SCRATCH/before.md5"
cat > "$SCRATCH/road.probe" << PROBE
answer CANCEL
answer CANCEL
answer CANCEL
startup kzdemo.wsp
editor open "$ME/main.asm" ok
xdo key ctrl+End type W
dialog list; ok
xdo key ctrl+s
editor list
command 33014
PROBE
cat > "$SCRATCH/road.sh" << 'ROAD'
. "$WM_SH"
start_wm
cd "$ME"
"$BUILD/aids/ideprobe" --lang en --root "$PREFIX" --registry "$SCRATCH/registry" "$SCRATCH/road.probe" \
  > "$SCRATCH/road.out" 2> "$SCRATCH/road.err"
status=$?
kill $WM_PID
exit $status
ROAD
env -u KVTOOL -u KZSUITE_REGISTRY -u KVLANG HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/home/.config" \
  XDG_RUNTIME_DIR="$SCRATCH/run" KZSUITE_EVENT_SCOPE="$SCRATCH/run" QT_QPA_PLATFORM=xcb \
  SCRATCH="$SCRATCH" BUILD="$BUILD" PREFIX="$PREFIX" ME="$ME" WM_SH="$WM_SH" \
  xvfb-run -a -s "-screen 0 1280x900x24" sh "$SCRATCH/road.sh" > "$SCRATCH/road.log" 2>&1 ||
  fail "the probe failed: $(cat "$SCRATCH/road.log" "$SCRATCH/road.out" "$SCRATCH/road.err")"
out=$(cat "$SCRATCH/road.out")
has() { printf '%s\n' "$out" | grep -qF -- "$1"; }
# The open rewrites the option files: each refusal says the disk is full,
# in the IDE's language.
has 'box RETRYCANCEL "E4125W: The output disk is full.' || fail "no box of the option files' failed write:
$out"
# The editor's save: a box with the file, the reason and the old text kept;
# the source still modified.
has "box OK \"The file $ME/main.asm could not be written.\\r\\nNo space left on device\\r\\nThe file is unchanged.\"" ||
  fail "no box of the editor's failed save:
$out"
printf '%s\n' "$out" | grep -q '^doc .*main\.asm \*" modified 1 ' || fail "the source is not left modified:
$out"
# The workspace's and the project's saves: a box naming each.
has 'box OK "E4216W: The workspace could not be saved.' && has 'box OK "E4202W: The project file could not be saved.' ||
  fail "no box of the failed workspace or project save:
$out"
# The source analyser's new project on the same disk: the box names the
# project file as the Linux path (the probe writes bytes past ASCII
# escaped), and no project file is left.
printf 'project new "%s/z.anp"\n' "$ME" > "$SCRATCH/ana.probe"
env -u KVTOOL -u KZSUITE_REGISTRY -u KVLANG HOME="$SCRATCH/home" QT_QPA_PLATFORM=offscreen \
  "$BUILD/aids/anaprobe" --root "$PREFIX" "$SCRATCH/ana.probe" > "$SCRATCH/ana.out" 2>&1 ||
  fail "anaprobe failed: $(cat "$SCRATCH/ana.out")"
grep -q "^box	warning	2245	The disk is full while accessing $DISK/.*/z\.anp\.\$" "$SCRATCH/ana.out" ||
  fail "the analyser did not name its project file on the full disk: $(cat "$SCRATCH/ana.out")"
[ ! -e "$ME/z.anp" ] || fail "the analyser left a project file on the full disk"
# Every file as it was, nothing beside them.
(cd "$ME" && find . -type f | LC_ALL=C sort | xargs md5sum) > "$SCRATCH/after.md5"
diff "$SCRATCH/before.md5" "$SCRATCH/after.md5" > "$SCRATCH/files.diff" || fail "the files on the full disk changed:
$(cat "$SCRATCH/files.diff")"
echo "full disk road: every save refused in a box, every file as it was"
