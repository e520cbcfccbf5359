# bench/dbgwin/session_fixture.sh: sourced by the benches of this folder with
# $build and $work set: the registry entries of the real modules, a
# workspace with one assembler project (main loops) made by prjmodel, and
# its setup file naming simlink.
export KVTOOL="$build/kvtool" KZSUITE_REGISTRY="$work/reg" XDG_RUNTIME_DIR="$work"
root='HKEY_CURRENT_USER\Software\Korvane\Veltrix\60\Veltrix604\'
reg() { "$build/aids/kzsettings" reg-set "$root$1" "$2" "$3" "$4" >/dev/null; }
reg 'AddinDLL\Common' PathName sz "$KVTOOL/bin/cmnmod.so"
reg 'AddinDLL\Manager' PathName sz "$KVTOOL/bin/prjmod.so"
reg 'AddinDLL\Debugger' PathName sz "$KVTOOL/bin/dbgmod.so"
reg 'Common' YiiEdCheckVer dword 0
mkdir -p "$work/p"
printf '\t.PROGRAM main\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT main\nmain:\tNOP\nloop:\tBRA loop\n\tNOP\n\t.END main\n' > "$work/p/main.asm"
printf 'ws-create %s sample\nws-new %s sample QC44011 %s/lib/604/604.csv\nadd main.asm\nsave\nws-close\n' \
  "$work/p" "$work/p" "$KVTOOL" > "$work/model.scr"
(cd "$work" && "$build/aids/prjmodel" run "$work/model.scr" >/dev/null)
mkdir -p "$work/p/Debug"
printf '[Version]\r\nVersion=2\r\nLevel=0\r\nRevision=0\r\n[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n[Target]\r\nAutoLoad=Enable\r\n' \
  > "$work/p/Debug/sample.sup"
