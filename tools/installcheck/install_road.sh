#!/bin/sh
# A person's road from an installed tool root: cmake --install into a
# folder whose path holds a space and Japanese characters, nothing in the
# installed tree pointing back into the build or the source tree (run
# paths, strings of the programs and modules, text files, the sample), the
# same files as the build's tool root; the analyser's import of the
# installed sample's compiler options; then, with no KVTOOL, an empty home,
# configuration folder and registry, under Xvfb with a window manager:
# the installed anaview opening the sample as installed (no box), and the
# installed IDE: the sample copied into the person's own folder
# (Japanese characters and a space) opened and built from the command
# line, Debug > Start Debugging with the window system's keys, a step on
# the simulator typed into its command window over DDE, a screenshot; File
# > Exit, and a new start that opens the workspace again from File > Recent
# Workspace File.
#
#   install_road.sh BUILD SOURCE SCRATCH [sanitized]
#
# In a sanitizer build the sanitizers' own metadata names every source
# file, so only the run paths and the dynamic strings of the programs are
# checked there.
set -e
BUILD=$(cd "$1" && pwd -P)
SOURCE=$(cd "$2" && pwd -P)
WM_SH="$SOURCE/platform/ui/tests/start_wm.sh"
SCRATCH=$3
SECTIONS=".rodata .data .data.rel.ro .dynstr"
[ "$4" != sanitized ] || SECTIONS=".dynstr"
rm -rf "$SCRATCH"
mkdir -p "$SCRATCH"
SCRATCH=$(cd "$SCRATCH" && pwd -P)
PREFIX="$SCRATCH/inst ツール/kv tool"
fail() { echo "install road: $*" >&2; exit 1; }
cmake --install "$BUILD" --prefix "$PREFIX" > "$SCRATCH/install.log" || fail "cmake --install: $(cat "$SCRATCH/install.log")"

# The installed tree holds what the build's tool root holds.
list() { (cd "$1" && find . \( -type f -o -type l \) | LC_ALL=C sort); }
list "$BUILD/kvtool" > "$SCRATCH/built.txt"
list "$PREFIX" > "$SCRATCH/installed.txt"
diff "$SCRATCH/built.txt" "$SCRATCH/installed.txt" > "$SCRATCH/lists.diff" ||
  fail "the installed tree differs from build/kvtool (< built only, > installed only):
$(cat "$SCRATCH/lists.diff")"

# Nothing points back: the programs and modules find their neighbours by
# their own folder only, hold no path of the build or the source tree
# outside their debug information, and no other file names either.
# (The stored form of a project or workspace file writes them with "\".)
BUILD_STORED=$(printf '%s' "$BUILD" | tr / '\\')
SOURCE_STORED=$(printf '%s' "$SOURCE" | tr / '\\')
cd "$PREFIX"
while IFS= read -r f; do
  case "$(head -c 4 "$f" | od -An -c | tr -d ' ')" in
  177ELF*)
    runpath=$(readelf -d "$f" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p')
    [ -z "$runpath" ] || [ "$runpath" = '$ORIGIN' ] || fail "$f: run path $runpath"
    for s in $SECTIONS; do
      if readelf -p $s "$f" 2>/dev/null | grep -qF -e "$BUILD" -e "$SOURCE"; then
        fail "$f: its $s names the build or the source tree: $(readelf -p $s "$f" | grep -F -e "$BUILD" -e "$SOURCE" | head -3)"
      fi
    done
    ;;
  *)
    if grep -qF -e "$BUILD" -e "$SOURCE" -e "$BUILD_STORED" -e "$SOURCE_STORED" "$f"; then
      fail "$f names the build or the source tree: $(grep -F -e "$BUILD" -e "$SOURCE" -e "$BUILD_STORED" -e "$SOURCE_STORED" "$f" | head -3)"
    fi
    ;;
  esac
done < "$SCRATCH/installed.txt"
cd "$SCRATCH"

# The analyser's import of the installed sample with an empty registry, as
# its open command runs it: the compiler options of the sample's project
# come in (no optimisation, debug information, the CPU's macro).
mkdir -p "$SCRATCH/probe"
cp -r "$PREFIX/sample/kzdemo" "$SCRATCH/probe/kzdemo"
printf 'project open %s\nproject optset 0\n' "$SCRATCH/probe/kzdemo/kzdemo.prj" > "$SCRATCH/probe/open.txt"
env -u KVTOOL -u KVLANG KZSUITE_REGISTRY="$SCRATCH/probe/registry" HOME="$SCRATCH/probe" QT_QPA_PLATFORM=offscreen \
  "$BUILD/aids/anaprobe" --root "$PREFIX" "$SCRATCH/probe/open.txt" > "$SCRATCH/probe/open.out" 2>&1 ||
  fail "anaprobe on the installed sample: $(cat "$SCRATCH/probe/open.out")"
for line in "$(printf 'import\t1')" OptimizeLevel=0 DebugInfo=1 \
  "PredefinedMacros=__COMPILER_CCDRIVE__|__CPU_QC44010__|__CPU_KZ__"; do
  grep -qxF "$line" "$SCRATCH/probe/open.out" ||
    fail "the analyser did not import the sample's compiler options ($line): $(cat "$SCRATCH/probe/open.out")"
done

# The IDE's road needs Xvfb, a window manager and xdotool.
for tool in xvfb-run openbox xdotool xprop; do
  command -v $tool > /dev/null || { echo "install road: $tool is missing, the IDE's road is skipped"; exit 0; }
done
ME="$SCRATCH/私の 作業"
mkdir -p "$ME" "$SCRATCH/home" "$SCRATCH/config"
cp -r "$PREFIX/sample/kzdemo" "$ME/kzdemo"
mkdir -p "$ME/ana"
cp -r "$PREFIX/sample/kzdemo" "$ME/ana/kzdemo"
RUN=$(mktemp -d /tmp/kzroad.XXXXXX)
trap 'rm -rf "$RUN"' EXIT
chmod 700 "$RUN"
cat > "$SCRATCH/road.sh" <<'EOF'
# Under xvfb-run: the window manager, then the person's IDE.
. "$WM_SH"
start_wm "$SCRATCH/openbox.log"
# The source analyser opens the sample as installed (no build has written
# its option files anew): the project and its compiler options come in,
# and no box tells of options that could not be imported.
cd "$ME/ana/kzdemo"
"$PREFIX/bin/anaview" -ENGLISH kzdemo.prj > "$SCRATCH/anaview.out" 2>&1 &
ana=$!
n=0
until xdotool search --onlyvisible --name 'Analyzer - \[kzdemo\.prj\]' > /dev/null; do
  if xdotool search --onlyvisible --name '^anaview$' > /dev/null; then
    import -window root "$SCRATCH/anaview-box.png" 2> /dev/null || true
    echo "anaview showed a box on opening the sample (anaview-box.png)" >&2; kill $ana; exit 1
  fi
  kill -0 $ana 2> /dev/null || { echo "anaview ended: $(cat "$SCRATCH/anaview.out")" >&2; exit 1; }
  n=$((n + 1)); [ $n -lt 1200 ] || { echo "anaview never named the sample's project" >&2; kill $ana; exit 1; }; sleep 0.05
done
if command -v import > /dev/null; then import -window root "$SCRATCH/anaview.png" 2> /dev/null || true; fi
kill $ana; wait $ana 2> /dev/null || true
cd "$ME/kzdemo"
"$PREFIX/bin/benchshell" -@SB kzdemo.wsp > "$SCRATCH/benchshell.out" 2> "$SCRATCH/benchshell.err" &
ide=$!
end() { kill $ide 2> /dev/null; wait $ide 2> /dev/null; exit "$1"; }
# The build after the open leaves the load module.
n=0
until [ -s Debug/ABS/demo.abs ]; do
  n=$((n + 1)); [ $n -lt 1200 ] || { echo "the build left no Debug/ABS/demo.abs" >&2; end 1; }; sleep 0.05
done
win=$(xdotool search --sync --onlyvisible --name 'KZ Family VELTRIX')
xdotool windowactivate --sync "$win"
# Debug > Start Debugging with the keys; the command window answers over
# DDE once the session is there.
xdotool key --delay 50 alt+d d
n=0
until "$PREFIX/bin/ddeclient" "SHOW REGISTER PC" > "$SCRATCH/pc0.txt" 2> "$SCRATCH/dde.err" &&
      grep -q 'PC' "$SCRATCH/pc0.txt"; do
  n=$((n + 1)); [ $n -lt 600 ] || { echo "no debug session answered: $(cat "$SCRATCH/dde.err")" >&2; end 1; }; sleep 0.05
done
"$PREFIX/bin/ddeclient" "STEP" "SHOW REGISTER PC" > "$SCRATCH/step.txt" 2>> "$SCRATCH/dde.err" || end 1
if command -v import > /dev/null; then import -window root "$SCRATCH/session.png" 2> /dev/null || true; fi
# File > Exit ends the session and the IDE, which keeps the workspace in
# its recent list; the next start opens it from File > Recent Workspace
# File (its first entry) with the keys, and no box comes on the way.
xdotool key --delay 50 alt+f x
wait $ide || { echo "the IDE's exit ended with status $?: $(cat "$SCRATCH/benchshell.err")" >&2; exit 1; }
"$PREFIX/bin/benchshell" > "$SCRATCH/benchshell2.out" 2> "$SCRATCH/benchshell2.err" &
ide=$!
win=$(xdotool search --sync --onlyvisible --name 'KZ Family VELTRIX')
xdotool windowactivate --sync "$win"
xdotool key --delay 50 alt+f t 1
n=0
until xdotool search --onlyvisible --name 'KZ Family VELTRIX .* - kzdemo$' > /dev/null; do
  if xdotool search --onlyvisible --name '^benchshell$' > /dev/null; then
    import -window root "$SCRATCH/recent-box.png" 2> /dev/null || true
    echo "the recent workspace's open showed a box (recent-box.png)" >&2; end 1
  fi
  n=$((n + 1)); [ $n -lt 1200 ] || { echo "the recent workspace never opened" >&2; end 1; }; sleep 0.05
done
end 0
EOF
env -u KVTOOL -u KZSUITE_REGISTRY -u KVLANG -u OPT604 -u LIB604 -u INC604 -u MSG604 -u QT_QPA_PLATFORM \
  HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/config" XDG_DATA_HOME="$SCRATCH/home/.local/share" \
  XDG_RUNTIME_DIR="$RUN" KZSUITE_EVENT_SCOPE="$RUN" SCRATCH="$SCRATCH" PREFIX="$PREFIX" ME="$ME" WM_SH="$WM_SH" \
  xvfb-run -a -s "-screen 0 1280x900x24" sh "$SCRATCH/road.sh" > "$SCRATCH/road.log" 2>&1 ||
  fail "the IDE's road: $(cat "$SCRATCH/road.log") $(cat "$SCRATCH/benchshell.err" 2> /dev/null)"
# The first start entered the installed tool root's modules.
grep -rqF "$PREFIX/bin/dbgmod.so" "$SCRATCH/config/kzsuite/registry" ||
  fail "the registry names no installed dbgmod.so"
grep -q '^ *PC = 00001000' "$SCRATCH/pc0.txt" || fail "the session did not start at the entry: $(cat "$SCRATCH/pc0.txt")"
grep -q '^ *PC = 00001002' "$SCRATCH/step.txt" || fail "the step did not reach the next instruction: $(cat "$SCRATCH/step.txt")"
echo "install road: the installed tree stands alone; its analyser opened the sample, its IDE built and stepped it"
