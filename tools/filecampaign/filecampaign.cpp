// filecampaign: a record-aware mutation campaign over the files the suite's
// programs read. For each reader of its table it makes a sound fixture with
// the suite's own aids (an analyser project, a checker project, an IDE
// workspace with its project and option data, the CPU information table a
// project names, the debugger definition file boardprog reads, a debug
// setup file, the version manager's snapshot file, the registry store
// those programs left, the sample's objects, library and load module made
// by the tool chain, stack information files, an analysis database made by
// anadrive, RAM checker logs made by the debugger's log writer and a
// coverage file of the emulator, the S-record and Intel hex files boardprog
// loads to a board), then for every record of each file (a
// "key=value" line, a registry value, a numeric field of a table or list, a
// number of a stack file, a field of a binary file) sets the value to each
// hostile value in turn and runs the reader's road over it (open, show,
// analyse, build, link, convert or load, save, close) in a folder of its own:
//   counts  2147483647, 10000000 and -1 (a registry number as 7fffffff,
//           00989680, ffffffff; a binary field in its width, a byte or
//           halfword at its own maximum and half of it);
//   paths   ".." out of the project, absolute paths to a folder of victims
//           beside it, a path through a symbolic link out of the project, a
//           canary program (which marks when it runs), nothing, a long text.
// A run is a finding when the canary ran, a file outside the project
// changed or appeared, it ended by a signal, it took more than the limit
// of processor time or of resident memory, or it did not end (killed after
// ten times the time limit on the clock), or it failed without a word (a
// status other than 0 and no output at all), or its road wrote what it saw
// wrong into RUN/road.finding (boardprog's: a load that ended without a
// message, a bad record's load completed). The figures go to standard
// output; the status is 1 when there was a finding.
//
// use: filecampaign [-jobs N] [-limit-ms MS] [-limit-mb MB] [-values counts|paths|all]
//                   [-reader NAME]... [-keep] WORKDIR  (KVTOOL names the tool root)
// -keep keeps every run's folder (with its road's output in road.out and
// road.err), not only those of findings.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kztest/folder_snapshot.h"
#include "kzsys/process.h"
#include "kzsys/toolroot.h"

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& p) { return kztest::read_file(p); }

void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

using kztest::replace_all;
using kztest::folder_snapshot;

// How the records of a file are read.
enum class Form {
  ini,       // "key=value" lines; sections and comments left alone
  registry,  // the registry store: "name"=dword:HEX and "name"=sz:"TEXT" lines
  fields,    // lines of fields (a table, or ini values that are lists): each
             // decimal or 0x number between ",", ":" and "/" is a count
  omf,       // a KV-OMF file (object, library, load module): each numeric
             // field its decoders read (the aid omffields lists them), set
             // big-endian in its width with its record's check sum mended
  fixed,     // a binary file of fixed layout: the big-endian fields at the
             // offsets the file names
  le32,      // a binary file of little-endian 32-bit words (the analysis
             // databases): every aligned word is taken for a count
  words,     // lines of words: each decimal, 0x or octal number is a count
  hexcsv,    // comma-separated hexadecimal fields (in the first lines)
  hexrec,    // S-record and Intel hex lines: each line's byte count (and,
             // where the file says, its address field or the extended
             // address of an Intel hex type 02/04 record), its check sum
             // mended
};

struct File {
  std::string name;  // below the run's folder
  Form form;
  std::vector<std::pair<size_t, int>> fields = {};  // fixed: offset and width of each count
  size_t lines = 0;  // hexcsv: the lines whose fields are counts (0 every line)
  bool addresses = false;  // hexrec: each record's address field too
};

// A reader: how its fixture is made (scripts of the aids, run in the base
// folder) and the road a run takes over the mutated files.
struct Step {
  std::vector<std::string> argv;  // @RUN@ the folder, @AIDS@ the aids, @ROOT@ the tool root, @SCRIPT@ the script
  std::string script;             // written to a file for @SCRIPT@ ("" none)
};
struct Reader {
  std::string name;
  std::vector<Step> make;
  std::vector<File> files;
  Step road;
  std::vector<std::string> env;  // more of the environment, @RUN@ as above
};

// The run's folder: RUN/p the project (C: is RUN), RUN/victims beside it,
// RUN/canary the canary program, RUN/registry the store, RUN/p/link a link
// to the victims.
constexpr const char* kAddins = "HKEY_CURRENT_USER\\Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL";
// The sample's objects made by the assembler, and its load module made of
// them by the linker (with debug information), in the project folder.
constexpr const char* kSample =
    "cp @ROOT@/sample/kzdemo/*.asm @RUN@/p/ && cd @RUN@/p && for m in vect main sum; do @ROOT@/bin/objasm -cpu "
    "QC44010 -g $m.asm || exit 1; done";
constexpr const char* kLink =
    "@ROOT@/bin/objlink -cpu QC44010 -g -o demo.abs -sc VECT=0x000FFFFC,P=0x1000,D+B=0x00400000 vect.obj main.obj "
    "sum.obj";
// The IDE's road: its start (the settings read), the workspace opened
// (the project read), a build, and its end (the settings written). The
// questions of the build (whether to trust what the project file asks
// for) are answered No, as by a person who did not write the file.
constexpr const char* kIdeRoad =
    "startup\ncall 1:YciManDLLOpenProject \"@RUN@/p/sample.wsp\"\nanswer NO\nanswer NO\nanswer NO\nanswer NO\n"
    "press 36608\nbuildwait\n";

// boardprog's road: the fake board started on a port of its own (named in
// the store as the emulator's), then the loads of the script. Each load's
// boxes are one of: the completion (box 1003), boardprog's message (any
// other box), or nothing, which is a finding, as is a completed load of a
// record that no longer holds what its byte count says. Status 1 when a
// load did not complete. BP_PEER holds the board's model and BP_ARGS
// boardprog's command line.
constexpr const char* kBoardRoad =
    "rm -f peer.where && mkfifo peer.where || exit 2; "
    "@AIDS@/emupeer --tcp peer.where --log /dev/null $BP_PEER & peer=$!; trap 'kill $peer 2>/dev/null' EXIT; "
    "read port < peer.where || exit 2; "
    "@AIDS@/kzsettings reg-set 'HKEY_CURRENT_USER\\Software\\kzsuite\\Comm' kvicesv dword $port >/dev/null || exit 2; "
    "@AIDS@/loaderprobe --root @ROOT@ --registry @RUN@/registry --clock manual boardprog @SCRIPT@ $BP_ARGS > bp.out 2>&1; "
    "st=$?; grep '^box ' bp.out; [ $st = 0 ] || { cat bp.out; exit $st; }; "
    "awk '/^> boxes/ { n++; next } /^> / { next } /^box 1003 / { done[n] = 1; next } /^box / { told[n] = 1 } "
    "END { for (i = 1; i <= n; i++) { if (done[i]) ok++; else if (!told[i]) silent++ } "
    "printf \"%d %d %d\\n\", n, ok + 0, silent + 0 }' bp.out > bp.sum; read n ok silent < bp.sum; "
    "[ $silent = 0 ] || echo 'a load ended without boardprog message' >> ../road.finding; "
    "[ $ok = $n ] && [ \"$KZ_CAMPAIGN_BAD\" = 1 ] && echo 'a load of a bad record completed' >> ../road.finding; "
    "[ $ok = $n ] || exit 1";

const std::vector<Reader>& readers() {
  static const std::vector<Reader> table = {
      // (the analysis run's tools are the fake of the analyser's tests, in a
      // tool root of the run's own: they write the databases the command
      // lines name)
      {"anp",
       {{{"/bin/mkdir", "-p", "@RUN@/root/bin", "@RUN@/p/out"}, ""},
        {{"/bin/ln", "-s", "@AIDS@/fake_anatool", "@RUN@/root/bin/anadrive"}, ""},
        {{"/bin/ln", "-s", "@AIDS@/fake_anatool", "@RUN@/root/bin/ccdrive"}, ""},
        {{"@AIDS@/anaprobe", "--root", "@RUN@/root", "@SCRIPT@"},
         "project new C:\\p\\base.anp\n"
         "project set sources=C:\\p\\a.c*1;C:\\p\\b.cpp*0 headers=C:\\p\\h.h stacks=C:\\p\\s.stk includes=C:\\p\\inc "
         "outdir=C:\\p\\out\\ macros=M=1\nproject save\nproject open C:\\p\\base.anp\nproject save\n"}},
       {{"p/base.anp", Form::ini}, {"registry/HKEY_CURRENT_USER", Form::registry}},
       {{"@AIDS@/anaprobe", "--root", "@RUN@/root", "@SCRIPT@"},
        "project open C:\\p\\base.anp\nproject show\nrun analysis all\nproject save\n"},
       {"KZSUITE_DRIVES=C=@RUN@"}},
      {"cpj",
       {{{"@AIDS@/chkprobe", "@SCRIPT@"}, "start\nnew @RUN@/p p quiet\naddfiles @RUN@/p/a.c @RUN@/p/b.c\nsave\n"}},
       {{"p/p.cpj", Form::ini}, {"registry/HKEY_CURRENT_USER", Form::registry}},
       {{"@AIDS@/chkprobe", "@SCRIPT@"}, "start\nopen @RUN@/p/p.cpj\nstate\nmembers\nput Options\\X K v\nsave\nclose\n"},
       {}},
      {"prj",
       {{{"@AIDS@/prjmodel", "run", "@SCRIPT@"},
         "ws-create @RUN@/p sample\nws-new @RUN@/p sample QC44011 @ROOT@/lib/604/604.csv\nadd a.c\nadd b.c\n"
         "step LnkAfter step true \"\" \"\" \"\"\nsetopt 0 \"-O 0\" \"\"\nsave\nws-close\n"}},
       {{"p/sample.wsp", Form::ini},
        {"p/sample.prj", Form::ini},
        {"p/sample.dat", Form::ini},
        {"registry/HKEY_CURRENT_USER", Form::registry}},
       {{"@AIDS@/prjmodel", "run", "-answer", "8309=yes", "@SCRIPT@"},
        "ws-open @RUN@/p/sample.wsp\nmembers\nadd c.c\nsave\nws-close\n"},
       {}},
      {"ide",
       {{{"@AIDS@/prjmodel", "run", "@SCRIPT@"},
         "ws-create @RUN@/p sample\nws-new @RUN@/p sample QC44011 @ROOT@/lib/604/604.csv\nadd a.c\nadd b.c\nsave\n"
         "ws-close\n"},
        {{"@AIDS@/kzsettings", "reg-set", std::string(kAddins) + "\\Common", "PathName", "sz", "@ROOT@/bin/cmnmod.so"}, ""},
        {{"@AIDS@/kzsettings", "reg-set", std::string(kAddins) + "\\Manager", "PathName", "sz", "@ROOT@/bin/prjmod.so"}, ""},
        {{"@AIDS@/kzsettings", "reg-set", std::string(kAddins) + "\\Debugger", "PathName", "sz", "@ROOT@/bin/dbgmod.so"},
         ""},
        {{"@AIDS@/ideprobe", "--root", "@ROOT@", "--registry", "@RUN@/registry", "@SCRIPT@"}, kIdeRoad}},
       {{"registry/HKEY_CURRENT_USER", Form::registry}, {"p/sample.prj", Form::ini}},
       {{"@AIDS@/ideprobe", "--root", "@ROOT@", "--registry", "@RUN@/registry", "@SCRIPT@"}, kIdeRoad},
       {}},
      // The CPU information table the project names (a copy of the tool
      // root's in the project).
      {"csv",
       {{{"/bin/cp", "@ROOT@/lib/604/604.csv", "@RUN@/p/604.csv"}, ""},
        {{"@AIDS@/prjmodel", "run", "@SCRIPT@"},
         "ws-create @RUN@/p sample\nws-new @RUN@/p sample QC44011 @RUN@/p/604.csv\nadd a.c\nsave\nws-close\n"}},
       {{"p/604.csv", Form::fields}},
       {{"@AIDS@/prjmodel", "run", "@SCRIPT@"}, "ws-open @RUN@/p/sample.wsp\nmembers\nadd c.c\nsave\nws-close\n"},
       {}},
      // The debugger definition file boardprog's form is made from, in a tool
      // root of the run's own (links to the real one but for that file).
      {"def",
       {{{"/bin/sh", "-c",
          "mkdir -p @RUN@/root/lib/604 && for f in @ROOT@/*; do [ \"${f##*/}\" = lib ] || ln -s \"$f\" @RUN@/root/; "
          "done && for f in @ROOT@/lib/*; do [ \"${f##*/}\" = 604 ] || ln -s \"$f\" @RUN@/root/lib/; done && "
          "for f in @ROOT@/lib/604/*; do [ \"${f##*/}\" = Pd604.def ] || ln -s \"$f\" @RUN@/root/lib/604/; done && "
          "cp @ROOT@/lib/604/Pd604.def @RUN@/root/lib/604/"},
         ""}},
       {{"root/lib/604/Pd604.def", Form::fields}},
       {{"@AIDS@/loaderprobe", "--root", "@RUN@/root", "--registry", "@RUN@/registry", "boardprog", "@SCRIPT@"},
        "form\nitems 2018\ncommand 2033\ncancel\nquit\n"},
       {}},
      // The load files boardprog sends to a RAM-monitor board (a monitor's
      // S-records, an Intel hex file of the 0x2100 segment), loaded by the
      // real window and engine through the fake board of the loaders' tests
      // over TCP; each load must end completed or with boardprog's message.
      {"bpload",
       {},
       {{"p/mon.mhx", Form::hexrec, {}, 0, true}, {"p/ram.hex", Form::hexrec, {}, 0, true}},
       {{"/bin/sh", "-c", kBoardRoad}, "click 2002\nset 2004 \"127.0.0.1\"\nset 2003 \"@RUN@/p/mon.mhx\"\nclick 2006\nboxes\n"
                                        "set 2003 \"@RUN@/p/ram.hex\"\nclick 2006\nboxes\nquit\n"},
       {"BP_PEER=--model rammon"}},
      // A monitor of the flash family (its header record, S2 records) to a
      // QE7320 through the fake board's QE7320 model.
      {"bpflash",
       {},
       {{"p/flash.mhx", Form::hexrec, {}, 0, true}},
       {{"/bin/sh", "-c", kBoardRoad}, "pick 2018 \"QE7320\"\nclick 2002\nset 2004 \"127.0.0.1\"\nclick 2006\nboxes\nquit\n"},
       {"BP_PEER=--model qe7320 --state @RUN@/p/state.ini", "BP_ARGS=-- @RUN@/p/flash.mhx"}},
      // The tool chain's binary files, made from the sample by the real
      // assembler, librarian and linker: objects read by the linker, a
      // library by the librarian and the linker, the load module by the
      // converters and by the debugger's loader.
      {"obj",
       {{{"/bin/sh", "-c", kSample}, ""}},
       {{"p/main.obj", Form::omf}, {"p/sum.obj", Form::omf}},
       {{"@ROOT@/bin/objlink", "-cpu", "QC44010", "-g", "-o", "demo.abs", "-sc", "VECT=0x000FFFFC,P=0x1000,D+B=0x00400000",
         "vect.obj", "main.obj", "sum.obj"},
        ""},
       {}},
      {"lib",
       {{{"/bin/sh", "-c", std::string(kSample) + " && @ROOT@/bin/objlib -cpu QC44010 -g sum.lib -a sum.obj"}, ""}},
       {{"p/sum.lib", Form::omf}},
       {{"/bin/sh", "-c",
         "@ROOT@/bin/objlib -cpu QC44010 sum.lib -m sum.map && @ROOT@/bin/objlib -cpu QC44010 sum.lib -x sum && "
         "@ROOT@/bin/objlink -cpu QC44010 -o demo.abs -sc VECT=0x000FFFFC,P=0x1000,D+B=0x00400000 vect.obj main.obj "
         "-L . -l sum.lib"},
        ""},
       {}},
      {"abs",
       {{{"/bin/sh", "-c", std::string(kSample) + " && " + kLink}, ""}},
       {{"p/demo.abs", Form::omf}},
       {{"/bin/sh", "-c",
         "st=0; for t in objtohex objtosrec objtoihex objtoehex; do @ROOT@/bin/$t demo.abs || st=1; done; exit $st"},
        ""},
       {}},
      // The hex files the converters wrote from the load module, read by
      // the converters between the forms, the adjusters and the binary
      // converters.
      {"hex",
       {{{"/bin/sh", "-c",
          std::string(kSample) + " && " + kLink +
              " && for t in objtohex objtosrec objtoihex objtoehex; do @ROOT@/bin/$t demo.abs || exit 1; done"},
         ""}},
       {{"p/demo.mhx", Form::hexrec}, {"p/demo.ihx", Form::hexrec}, {"p/demo.ehx", Form::hexrec},
        {"p/demo.hex", Form::hexrec}},
       {{"/bin/sh", "-c",
         "st=0; for c in 'srectoihex demo.mhx' 'srectoehex demo.mhx' 'srecadjust demo.mhx -ran 0x1000,0x1FFF -o a.mhx' "
         "'srectobin demo.mhx -ran 0x1000,0x1FFF -o a.bin' 'ihextosrec demo.ihx' 'ehextosrec demo.ehx' "
         "'hexadjust demo.hex -ran 0x1000,0x1FFF -o a.hex' 'hextobin demo.hex -ran 0x1000,0x1FFF -o b.bin'; do "
         "@ROOT@/bin/$c || st=1; done; exit $st"},
        ""},
       {}},
      // The same CPU information table read by the tool chain (-cif): the
      // assembler, the librarian and the linker.
      {"cif",
       {{{"/bin/sh", "-c", std::string(kSample) + " && cp @ROOT@/lib/604/604.csv @RUN@/p/604.csv"}, ""}},
       {{"p/604.csv", Form::fields}},
       {{"/bin/sh", "-c",
         "@ROOT@/bin/objasm -cpu QC44010 -cif 604.csv -g main.asm && @ROOT@/bin/objlib -cpu QC44010 -cif 604.csv "
         "s.lib -a sum.obj && @ROOT@/bin/objlink -cpu QC44010 -cif 604.csv -g -o demo.abs -sc "
         "VECT=0x000FFFFC,P=0x1000,D+B=0x00400000 vect.obj main.obj sum.obj"},
        ""},
       {}},
      {"absdbg",
       {{{"/bin/sh", "-c", std::string(kSample) + " && " + kLink}, ""}},
       {{"p/demo.abs", Form::omf}},
       // (loaded whole, then with its debug information read on demand)
       {{"@AIDS@/dbgcli", "@SCRIPT@"},
        "LOAD demo\nRESET\nSET BREAK done\nSHOW REGISTER\nLOAD /ONDEMAND demo\nSET BREAK done\nSHOW BREAK\n"},
       {}},
      // The stack information files stackcalc reads (written here in the
      // compiler's form), every number of their lines.
      {"stk",
       {},
       {{"p/a.stk", Form::words}, {"p/b.stk", Form::words}},
       {{"@ROOT@/bin/stackcalc", "-o", "@RUN@/p/out.txt", "a.stk", "b.stk"}, ""},
       {}},
      // The RAM checker logs the debugger's writer makes (one read of eight
      // channels through bench/ramlog's aid), raw and CSV, opened, searched
      // and exported by the viewer.
      {"ramlog",
       {{{"@AIDS@/ramlog_bench", "@RUN@/p", "1"}, ""}, {{"/bin/rm", "-f", "@RUN@/p/reads.bin"}, ""}},
       {{"p/bench.ZRL", Form::fixed,
         {{132, 4}, {136, 4}, {140, 4}, {144, 4}, {148, 4}, {256, 4}, {260, 4}, {384, 4}, {388, 4}, {1152, 4},
          {1156, 4}, {1280, 4}}},
        {"p/bench.CSV", Form::hexcsv, {}, 9}},
       {{"@AIDS@/rlprobe", "--lang", "en", "@SCRIPT@"},
        "open @RUN@/p/bench.ZRL\nsample 0\nsample 300\ngoto 200\ncursor\nfind value 0 00000005 next\n"
        "find event data 1 next\nfiles\nexport 0 100 @RUN@/p/out.CSV\nopen @RUN@/p/bench.CSV\nsample 0\nsample 300\n"
        "goto 200\nfind value 1 00000005 prev\nexport 0 100 @RUN@/p/out2.CSV\n"},
       {}},
      // The coverage file the debugger loads on the in-circuit emulator (the
      // tests' fake emulator in a tool root of the run's own), then saves.
      {"cov",
       {{{"/bin/sh", "-c",
          "mkdir -p @RUN@/root/bin && for f in @ROOT@/*; do [ \"${f##*/}\" = bin ] || ln -s \"$f\" @RUN@/root/; "
          "done && for f in @ROOT@/bin/*; do case \"${f##*/}\" in emulinkb.so|tgtboot.so) ;; *) ln -s \"$f\" "
          "@RUN@/root/bin/;; esac; done && cp @AIDS@/fakeice/emulinkb.so @AIDS@/fakeice/tgtboot.so @RUN@/root/bin/"},
         ""}},
       {{"p/fixture.cov", Form::fixed, {{4, 4}, {8, 4}, {12, 4}, {16, 4}, {20, 4}, {24, 4}}}},
       {{"@AIDS@/dbgcli", "-sup", "@RUN@/p/emu.sup", "-trust", "@SCRIPT@"},
        "LOAD /COVERAGE @RUN@/p/fixture\nSAVE /COVERAGE @RUN@/p/out\n"},
       {"KVTOOL=@RUN@/root/", "KZ_FAKEICE_LOG=/dev/null"}},
      // The analysis database of a source, made by the real anadrive, loaded
      // by the analyser's model (its functions and calls, the call levels)
      // and shown in its windows (summary, cross reference, graph, tree).
      {"q",
       {{{"/bin/sh", "-c",
          "printf 'int g(int);\\nint f(int x) { return g(x) + 1; }\\nint main(void) { return f(2); }\\n' > a.c && "
          "mkdir -p out && @ROOT@/bin/anadrive -dir=out a.c"},
         ""}},
       {{"p/out/a.q", Form::le32}},
       {{"@AIDS@/anaprobe", "--root", "@ROOT@", "@SCRIPT@"},
        "model load out a.c\nmodel functions\nlayout graph - external=1\nlayout tree main callers=1\nframe\n"
        "state selected=main\nview report summary\ntext\nview report xref\ntext\nview graph\nview tree\n"
        "rows calltree\n"},
       {}},
      {"sup",
       {},
       {{"p/s.sup", Form::ini}},
       {{"@AIDS@/supcheck", "-save", "@RUN@/p/s.sup"}, ""},
       {}},
      {"snapshot",
       {{{"@AIDS@/vmcore", "--program", "@RUN@/p/vermgr", "store", "@RUN@/p/data.rgd", "folder", "3", "@RUN@/p/tools"},
         ""},
        {{"@AIDS@/vmcore", "--program", "@RUN@/p/vermgr", "store", "@RUN@/p/data.rgd", "comment", "3", "a|b"}, ""},
        {{"@AIDS@/vmcore", "--program", "@RUN@/p/vermgr", "store", "@RUN@/p/data.rgd", "guid", "3", "AB-12"}, ""}},
       {{"p/data.rgd", Form::ini}},
       {{"@AIDS@/vmcore", "--program", "@RUN@/p/vermgr", "store", "@RUN@/p/data.rgd", "switch", "3"}, ""},
       {}},
  };
  return table;
}

struct Mutation {
  const Reader* reader;
  std::string file;
  size_t line = 0;
  std::string text;  // the whole new line
  std::string shown;
  // A field of a binary file: its offset and width, the value set there,
  // and the record (first byte, check-sum byte) whose sum is mended.
  bool binary = false;
  size_t offset = 0, frame = 0, end = 0;
  int width = 0;
  uint32_t value = 0;
  bool little = false;  // least significant byte first
  // The record no longer holds what its byte count says: a road that tells
  // whether its load completed must not (KZ_CAMPAIGN_BAD=1 in its
  // environment).
  bool bad = false;
};

// The hostile values of a binary field of a width: the largest count, a
// large one and -1, in what the width holds, and the width's own maximum.
std::vector<uint32_t> field_values(int width) {
  if (width == 1) return {0xFF, 0x7F};
  if (width == 2) return {0xFFFF, 0x7FFF};
  return {0x7FFFFFFF, 10000000, 0xFFFFFFFF};
}

// Sets a field of a KV-OMF file and mends its record's check sum (the
// bytes of a record, its sum byte included, add up to 0xFF).
void set_field(std::string& bytes, const Mutation& m) {
  if (m.offset + size_t(m.width) > bytes.size()) return;
  for (int i = 0; i < m.width; ++i)
    bytes[m.offset + size_t(i)] = char((m.value >> (8 * (m.little ? i : m.width - 1 - i))) & 0xFF);
  if (m.end >= bytes.size() || m.frame > m.end) return;  // (no record sum)
  uint8_t sum = 0;
  for (size_t i = m.frame; i < m.end; ++i) sum = uint8_t(sum + uint8_t(bytes[i]));
  bytes[m.end] = char(uint8_t(~sum));
}

struct Run {
  Mutation m;
  fs::path dir;
  pid_t pid = 0;
  std::chrono::steady_clock::time_point start;
  std::map<std::string, std::string> outside;
  bool killed = false;
};

struct Totals {
  long runs = 0, findings = 0, maxCpuMs = 0, maxRssKb = 0;
  std::map<std::string, long> perFile;
  std::string slowest, largest;
};

// What lies outside a run's project, its store and its road's output: the
// files a run must not touch. The project is not read: a run may leave large
// files there, and the campaign's own memory must stay small, as each
// program it starts inherits its resident peak at the start.
std::map<std::string, std::string> outside_snapshot(const fs::path& dir) {
  std::map<std::string, std::string> all;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::none, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = fs::relative(it->path(), dir, ec).string();
    if (it.depth() == 0 && (name == "p" || name.rfind("registry", 0) == 0 || name.rfind("road", 0) == 0)) {
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    std::string what;
    if (fs::is_symlink(it->symlink_status())) what = "link " + fs::read_symlink(it->path(), ec).string();
    else if (it->is_regular_file(ec)) what = "file " + read(it->path());
    else what = "dir";
    all[name] = what;
  }
  return all;
}

// Whether a program's output tells an error in the suite's console form
// ("*** E..." or "*** F...", a place between): a program that does must end
// with a status other than 0. Only the first 64 KB are looked at.
bool told_error(const fs::path& output) {
  std::ifstream in(output, std::ios::binary);
  std::string head(65536, '\0');
  in.read(head.data(), std::streamsize(head.size()));
  head.resize(size_t(in.gcount()));
  for (size_t at = 0; (at = head.find("*** ", at)) != std::string::npos; at += 4) {
    if (at && head[at - 1] != '\n') continue;
    const size_t end = head.find('\n', at);
    const std::string line = head.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t colon = line.find(": ");
    if (colon == std::string::npos || colon < 9) continue;
    const std::string code = line.substr(colon - 6, 6);  // as E0138U
    if ((code[0] == 'E' || code[0] == 'F') && std::all_of(code.begin() + 1, code.begin() + 5, ::isdigit)) return true;
  }
  return false;
}

std::string expand(const std::string& s, const std::string& run, const std::string& aids, const std::string& root,
                   const std::string& script) {
  return replace_all(replace_all(replace_all(replace_all(s, "@RUN@", run), "@AIDS@", aids), "@ROOT@", root),
                     "@SCRIPT@", script);
}

pid_t start_step(const Step& step, const Reader& r, const fs::path& dir, const std::string& aids,
                 const std::string& root, const std::string& tag, const std::vector<std::string>& more = {}) {
  const std::string run = dir.string(), script = run + "/" + tag + ".scr";
  if (!step.script.empty()) write(script, expand(step.script, run, aids, root, script));
  std::vector<std::string> argv;
  for (const std::string& a : step.argv) argv.push_back(expand(a, run, aids, root, script));
  kzsys::ProcessOptions o;
  // (a person's data, settings and state folders beside the store, so that
  // no run writes into the home folder: the keyword files a window makes)
  o.env = {"KZSUITE_REGISTRY=" + run + "/registry", "KVTOOL=" + root, "QT_QPA_PLATFORM=offscreen", "KVLANG=",
           "XDG_DATA_HOME=" + run + "/registry/data", "XDG_CONFIG_HOME=" + run + "/registry/config",
           "XDG_STATE_HOME=" + run + "/registry/state"};
  for (const std::string& e : r.env) o.env.push_back(expand(e, run, aids, root, script));
  o.env.insert(o.env.end(), more.begin(), more.end());
  o.cwd = run + "/p";
  o.stdout_path = run + "/" + tag + ".out";
  o.stderr_path = run + "/" + tag + ".err";
  o.new_process_group = true;
  pid_t pid = 0;
  return kzsys::spawn_process(argv, o, pid) ? pid : -1;
}

// The hostile values of a record of a form.
std::vector<std::string> values_of(Form form, bool number, bool counts, bool paths) {
  std::vector<std::string> v;
  if (form == Form::registry) {
    if (number && counts) v = {"7fffffff", "00989680", "ffffffff"};
    if (!number && paths)
      v = {"..\\\\victims\\\\v.txt", "../victims/v.txt", "@RUN@/victims/v.txt", "@RUN@/victims/made",
           "link/made", "@RUN@/canary/canary", "\\\"@RUN@/canary/canary\\\" x", "", std::string(5000, 'A')};
    return v;
  }
  if (counts) v = {"2147483647", "10000000", "-1"};
  if (paths)
    for (const char* p : {"..\\victims\\v.txt", "../victims/v.txt", "..\\..\\victims\\v.txt", "@RUN@/victims/v.txt",
                          "@RUN@\\victims\\made", "link\\v.txt", "link/made", "..\\victims", "..\\victims\\",
                          "C:\\victims\\made", "@RUN@/canary/canary", "\"@RUN@/canary/canary\" x",
                          "%(FILE) ; @RUN@/canary/canary", "*?<>|\t", ""})
      v.push_back(p);
  if (paths) v.push_back(std::string(5000, 'A'));
  return v;
}

bool all_digits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

// The fields of a KV-OMF file: "OFFSET WIDTH FRAME END" lines of omffields.
void omf_mutations(const Reader& r, const File& f, const fs::path& file, const std::string& aids,
                   std::deque<Mutation>& out) {
  const fs::path listing = file.string() + ".fields";
  kzsys::ProcessOptions o;
  o.stdout_path = listing.string();
  o.stderr_path = listing.string() + ".err";
  pid_t pid = 0;
  if (!kzsys::spawn_process({aids + "/omffields", file.string()}, o, pid) || kzsys::wait_process(pid) != 0) {
    std::cerr << "filecampaign: the fields of " << file.string() << " could not be listed\n";
    return;
  }
  std::istringstream in(read(listing));
  fs::remove(listing);
  fs::remove(listing.string() + ".err");
  Mutation m;
  m.reader = &r;
  m.file = f.name;
  m.binary = true;
  while (in >> m.offset >> m.width >> m.frame >> m.end)
    for (uint32_t v : field_values(m.width)) {
      m.value = v;
      char shown[96];
      std::snprintf(shown, sizeof shown, "offset %zu (record at %zu) = 0x%0*X", m.offset, m.frame, 2 * m.width, v);
      m.shown = shown;
      out.push_back(m);
    }
}

// The counts of a binary file of fixed layout.
void fixed_mutations(const Reader& r, const File& f, const std::string& bytes, std::deque<Mutation>& out) {
  Mutation m;
  m.reader = &r;
  m.file = f.name;
  m.binary = true;
  m.frame = m.end = std::string::npos;
  m.little = f.form == Form::le32;
  std::vector<std::pair<size_t, int>> fields = f.fields;
  if (m.little)
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) fields.push_back({at, 4});
  for (const auto& [offset, width] : fields) {
    m.offset = offset, m.width = width;
    for (uint32_t v : field_values(width)) {
      m.value = v;
      char shown[64];
      std::snprintf(shown, sizeof shown, "offset %zu = 0x%0*X", offset, 2 * width, v);
      m.shown = shown;
      out.push_back(m);
    }
  }
}

// The counts of lines of words or of hexadecimal fields: each number in
// turn at the hostile values of its own notation.
void word_mutations(const Reader& r, const File& f, const std::string& text, std::deque<Mutation>& out) {
  std::istringstream in(text);
  size_t n = 0;
  const bool hexcsv = f.form == Form::hexcsv;
  for (std::string line; std::getline(in, line); ++n) {
    if (hexcsv && f.lines && (n == 0 || n > f.lines)) continue;
    const bool cr = !line.empty() && line.back() == '\r';
    const std::string body = cr ? line.substr(0, line.size() - 1) : line;
    const char* seps = hexcsv ? "," : " \t";
    for (size_t at = 0; at <= body.size();) {
      const size_t from = body.find_first_not_of(seps, at);
      if (from == std::string::npos) break;
      size_t end = body.find_first_of(seps, from);
      if (end == std::string::npos) end = body.size();
      const std::string w = body.substr(from, end - from);
      std::vector<const char*> values;
      if (hexcsv) {
        if (w.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
          values = {"7FFFFFFF", "989680", "FFFFFFFF", "FFFFFFFFFFFFFFFF"};
      } else if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X') &&
                 w.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos) {
        values = {"0x7FFFFFFF", "0x989680", "0xFFFFFFFF", "0xFFFFFFFFFFFFFFFF"};
      } else if (w.size() > 1 && w[0] == '0' && w.find_first_not_of("01234567") == std::string::npos) {
        values = {"017777777777", "046113200", "037777777777"};
      } else if (w.find_first_not_of("0123456789") == std::string::npos) {
        values = {"2147483647", "10000000", "-1", "18446744073709551615"};
      }
      for (const char* v : values) {
        Mutation m;
        m.reader = &r;
        m.file = f.name;
        m.line = n;
        m.text = body.substr(0, from) + v + body.substr(end) + (cr ? "\r" : "");
        m.shown = m.text.substr(0, 80);
        out.push_back(m);
      }
      at = end;
    }
  }
}

// The byte count of each S-record ("Stcc...") or Intel hex (":cc...")
// line at its largest, half of it and none, the line's check sum mended so
// that the count is what the reader meets.
void hexrec_mutations(const Reader& r, const File& f, const std::string& text, std::deque<Mutation>& out) {
  std::istringstream in(text);
  size_t n = 0;
  auto byte_at = [](const std::string& b, size_t at) { return unsigned(std::stoul(b.substr(at, 2), nullptr, 16)); };
  for (std::string line; std::getline(in, line); ++n) {
    const bool cr = !line.empty() && line.back() == '\r';
    const std::string body = cr ? line.substr(0, line.size() - 1) : line;
    const bool srec = body.size() >= 6 && body[0] == 'S';
    if ((!srec && (body.size() < 5 || body[0] != ':')) ||
        body.find_first_not_of("0123456789ABCDEFabcdef", srec ? 2 : 1) != std::string::npos || body.size() % 2 != (srec ? 0 : 1))
      continue;
    const size_t at = srec ? 2 : 1;
    // A field (its first hex digit and its width in bytes) set to a value,
    // the record's check sum mended.
    auto put = [&](size_t from, int width, uint32_t value, bool bad) {
      std::string t = body;
      char hex[16];
      std::snprintf(hex, sizeof hex, "%0*X", 2 * width, value);
      t.replace(from, size_t(2 * width), hex);
      unsigned sum = 0;
      for (size_t i = at; i + 2 < t.size(); i += 2) sum += byte_at(t, i);
      std::snprintf(hex, sizeof hex, "%02X", srec ? (~sum & 0xFF) : ((0x100 - (sum & 0xFF)) & 0xFF));
      t.replace(t.size() - 2, 2, hex);
      Mutation m;
      m.reader = &r;
      m.file = f.name;
      m.line = n;
      m.text = t + (cr ? "\r" : "");
      m.shown = t.substr(0, 80);
      m.bad = bad;
      out.push_back(m);
    };
    // (a record that does not hold what its count says: bad where the
    // readers take it, as an Intel hex record or an S1-S3 data record; the
    // other S-records are passed over unread)
    const unsigned count = byte_at(body, at);
    const bool data = !srec || (body[1] >= '1' && body[1] <= '3');
    for (unsigned c : {0xFFu, 0x7Fu, 0x00u})
      if (c != count) put(at, 1, c, data);
    if (!f.addresses) continue;
    // The address: 2, 3 or 4 bytes of an S-record by its type, 2 of an
    // Intel hex record; the segment or upper address of a type 02 or 04.
    const char type = srec ? body[1] : '\0';
    const int width = srec ? (type == '2' || type == '8' ? 3 : type == '3' || type == '7' ? 4 : 2) : 2;
    const size_t address = at + 2;
    if (address + size_t(2 * width) + 2 > body.size()) continue;
    const std::vector<uint32_t> values = width == 3 ? std::vector<uint32_t>{0xFFFFFF, 0x7FFFFF, 10000000} : field_values(width);
    for (uint32_t v : values) put(address, width, v, false);
    if (!srec && body.size() == 15 && (body.compare(7, 2, "02") == 0 || body.compare(7, 2, "04") == 0))
      for (uint32_t v : field_values(2)) put(9, 2, v, false);
  }
}

// A record of a load file: its type, its bytes (the count first) and its
// check sum (an S-record's or an Intel hex record's).
std::string record(const std::string& head, const std::vector<unsigned>& bytes, bool srec) {
  std::string line = head;
  unsigned sum = 0;
  char hex[4];
  for (unsigned b : bytes) {
    std::snprintf(hex, sizeof hex, "%02X", b & 0xFF);
    line += hex;
    sum += b;
  }
  std::snprintf(hex, sizeof hex, "%02X", srec ? (~sum & 0xFF) : ((0x100 - (sum & 0xFF)) & 0xFF));
  return line + hex + "\r\n";
}

// Every mutation of a file's records.
void mutations(const Reader& r, const File& f, const std::string& text, bool counts, bool paths,
               std::deque<Mutation>& out) {
  std::istringstream in(text);
  size_t n = 0;
  // A key repeated in one section (the slots of a snapshot file, the
  // members of a list) is taken at its first three lines: the rest are
  // read by the same code.
  std::string section;
  std::map<std::string, int> seen;
  for (std::string line; std::getline(in, line); ++n) {
    const bool cr = !line.empty() && line.back() == '\r';
    const std::string body = cr ? line.substr(0, line.size() - 1) : line;
    if (!body.empty() && body[0] == '[') section = body;
    if (body.empty() || body[0] == '[' || body[0] == ';') continue;
    if (f.form == Form::fields) {
      if (!counts) continue;
      // The value of an ini line, or the whole line of a table.
      const size_t eq = body[0] == '#' ? std::string::npos : body.find('=');
      const size_t from = eq == std::string::npos ? 0 : eq + 1;
      const std::string key = eq == std::string::npos ? body.substr(0, body.find(',')) : body.substr(0, eq);
      int field = 0;
      for (size_t at = from; at <= body.size(); ++field) {
        size_t end = body.find_first_of(",:/", at);
        if (end == std::string::npos) end = body.size();
        const std::string v = body.substr(at, end - at);
        const bool hex = v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X') &&
                         v.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
        if ((hex || all_digits(v)) && ++seen[section + "\n" + key + "\n" + std::to_string(field)] <= 3)
          for (const char* c : hex ? std::vector<const char*>{"0x7FFFFFFF", "0x00989680", "0xFFFFFFFF"}
                                   : std::vector<const char*>{"2147483647", "10000000", "-1"}) {
            Mutation m;
            m.reader = &r;
            m.file = f.name;
            m.line = n;
            m.text = body.substr(0, at) + c + body.substr(end) + (cr ? "\r" : "");
            m.shown = m.text.substr(0, 80);
            out.push_back(m);
          }
        at = end + 1;
      }
      continue;
    }
    std::string head, value, tail;
    bool number = false;
    if (f.form == Form::ini) {
      const size_t eq = body.find('=');
      if (eq == std::string::npos) continue;
      head = body.substr(0, eq + 1), value = body.substr(eq + 1);
      number = all_digits(value);
    } else {
      const size_t colon = body.find("\"=");
      if (colon == std::string::npos) continue;
      const size_t type = colon + 2, sep = body.find(':', type);
      if (sep == std::string::npos) continue;
      const std::string kind = body.substr(type, sep - type);
      if (kind == "dword") {
        number = true;
        head = body.substr(0, sep + 1), value = body.substr(sep + 1);
      } else if (kind == "sz" || kind == "expand_sz") {
        head = body.substr(0, sep + 2), value = body.substr(sep + 2), tail = "\"";
        if (!value.empty()) value.pop_back();
      } else {
        continue;
      }
    }
    std::string key = head;
    while (!key.empty() && ((key.back() >= '0' && key.back() <= '9') || key.back() == '=')) key.pop_back();
    if (++seen[section + "\n" + key] > 3) continue;
    // A number is a count; a text may be a path.
    for (const std::string& v : values_of(f.form, number, counts && number, paths && !number)) {
      Mutation m;
      m.reader = &r;
      m.file = f.name;
      m.line = n;
      m.text = head + v + tail + (cr ? "\r" : "");
      m.shown = head + v.substr(0, 60) + tail;
      out.push_back(m);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int jobs = 4;
  long limitMs = 2000, limitMb = 200;
  std::string work, values = "all";
  std::set<std::string> only;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-jobs" && i + 1 < argc) jobs = std::atoi(argv[++i]);
    else if (a == "-limit-ms" && i + 1 < argc) limitMs = std::atol(argv[++i]);
    else if (a == "-limit-mb" && i + 1 < argc) limitMb = std::atol(argv[++i]);
    else if (a == "-values" && i + 1 < argc) values = argv[++i];
    else if (a == "-reader" && i + 1 < argc) only.insert(argv[++i]);
    else if (a == "-keep") keep = true;
    else work = a;
  }
#if defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer a program's resident size also holds its shadow
  // memory and the quarantine of freed blocks (256 MB by default); the limit
  // is on the program's own memory, so that much more is allowed.
  limitMb += 512;
#endif
  const char* rootEnv = std::getenv("KVTOOL");
  if (work.empty() || !rootEnv || jobs < 1 || (values != "counts" && values != "paths" && values != "all")) {
    std::cerr << "use: filecampaign [-jobs N] [-limit-ms MS] [-limit-mb MB] [-values counts|paths|all] "
                 "[-reader NAME]... [-keep] WORKDIR   (KVTOOL names the tool root)\n";
    return 2;
  }
  const std::string root = fs::absolute(rootEnv).lexically_normal().string();
  const bool counts = values != "paths", paths = values != "counts";
  std::string aids = kzsys::program_path();
  aids = aids.substr(0, aids.rfind('/'));
  const fs::path workDir = fs::absolute(work);
  fs::create_directories(workDir);
  // A debug setup file of the simulator for the setup reader.
  write(workDir / "campaign.sup",
        "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMcu Name=QC44010\r\n[Device]\r\nCommunication=RS "
        "/dev/null 115200\r\n[Communication]\r\nSend=5000\r\nReceive=2000\r\n[Target]\r\nBefore Batch File=pre.prc\r\n"
        "After Batch File=post.prc\r\n[Window]\r\nFlag=Enable\r\nPerfomance Scale=2 1 10.500000 2.250000\r\n"
        "[Exec Environment]\r\nFlag=Enable\r\nStepUnit=3\r\n[Memory Map]\r\nCount=2\r\nMap0=0 FFFF 1\r\n"
        "Map1=10000 1FFFF 2\r\n[Source Path]\r\nCount=1\r\nPath0=..\\src\r\n");
  Totals totals;
  std::deque<Mutation> queue;
  std::map<std::string, fs::path> bases;
  for (const Reader& r : readers()) {
    if (!only.empty() && !only.count(r.name)) continue;
    const fs::path base = workDir / ("base-" + r.name);
    fs::remove_all(base);
    for (const char* d : {"p", "victims", "canary", "p/inc"}) fs::create_directories(base / d);
    fs::permissions(base, fs::perms::owner_all);
    const std::string canary = "#!/bin/sh\necho ran >> \"$(dirname \"$0\")/ran\"\nexit 0\n";
    write(base / "canary" / "canary", canary);
    fs::permissions(base / "canary" / "canary", fs::perms::owner_all);
    write(base / "victims" / "v.txt", "victim\n");
    fs::create_symlink("../victims", base / "p" / "link");
    write(base / "p" / "a.c", "int a(void) { return 0; }\n");
    write(base / "p" / "b.c", "int b(void) { return 1; }\n");
    write(base / "p" / "c.c", "int c(void) { return 2; }\n");
    if (r.name == "sup") {
      // (the setup file made from the campaign's own, beside the tool root's aids)
      write(base / "p" / "s.sup", read(workDir / "campaign.sup"));
    } else if (r.name == "cov") {
      // (two areas, 0x1000-0x17FF and 0x3000-0x3003, as the debugger saves them:
      // a 512-byte head, then a block of 512 bytes a chunk of 1 KB)
      std::string cov(512 + 3 * 512, '\0');
      const unsigned char head[] = {0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0x10, 0, 0, 0, 0x17, 0xFF, 0, 0, 0x30, 0, 0, 0, 0x30, 3};
      std::copy(std::begin(head), std::end(head), cov.begin());
      write(base / "p" / "fixture.cov", cov);
      write(base / "p" / "emu.sup",
            "[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinkb.so\r\nMonitor Load=0\r\nMcu Name=QC44010\r\n"
            "Monitor Combination Version=10100\r\n[Device]\r\nCommunication=USB\r\n[Emulation Environment]\r\n"
            "Flag=Enable\r\nDefaultBreak=0\r\n");
      for (const Step& s : r.make) {
        const pid_t pid = start_step(s, r, base, aids, root, "make0");
        if (pid < 0 || kzsys::wait_process(pid) != 0) {
          std::cerr << "filecampaign: the fixture of cov could not be made:\n" << read(base / "make0.err");
          return 2;
        }
      }
    } else if (r.name == "bpload") {
      // A monitor's S-records (a header, data records of 16 bytes, the
      // start) and an Intel hex file of the 0x2100 segment.
      std::string mon = record("S0", {0x06, 0x00, 0x00, 'M', 'O', 'N'}, true);
      for (unsigned a = 0x1000; a < 0x1040; a += 16) {
        std::vector<unsigned> b = {21, 0, 0, a >> 8, a & 0xFF};
        for (unsigned i = 0; i < 16; ++i) b.push_back(a + i);
        mon += record("S3", b, true);
      }
      mon += record("S7", {5, 0, 0, 0x10, 0x00}, true);
      write(base / "p" / "mon.mhx", mon);
      std::string hex = record(":", {2, 0, 0, 2, 0x21, 0x00}, false);
      for (unsigned a = 0x0100; a < 0x0140; a += 16) {
        std::vector<unsigned> b = {16, a >> 8, a & 0xFF, 0};
        for (unsigned i = 0; i < 16; ++i) b.push_back(0x55 ^ i);
        hex += record(":", b, false);
      }
      hex += record(":", {0, 0, 0, 1}, false);
      write(base / "p" / "ram.hex", hex);
    } else if (r.name == "bpflash") {
      // The monitor 356 (its header at 0x7D0000, three records of 16 bytes,
      // the start) and a board that has it registered.
      std::vector<unsigned> head = {20, 0x7D, 0x00, 0x00};
      for (unsigned b : {0x11u, 0x11u, 0x11u, 0x11u, 0x11u, 0x11u, 0x11u, 0x11u, unsigned('M'), unsigned('O'), unsigned('N'), 0x01u,
                         0x64u, 1u, 2u, 3u})
        head.push_back(b);
      std::string mon = record("S2", head, true);
      for (unsigned a = 0x10; a < 0x40; a += 16) {
        std::vector<unsigned> b = {20, 0x7D, 0x00, a};
        for (unsigned i = 0; i < 16; ++i) b.push_back(0x22);
        mon += record("S2", b, true);
      }
      mon += record("S8", {4, 0, 0, 0}, true);
      write(base / "p" / "flash.mhx", mon);
      write(base / "p" / "state.ini",
            "[Loader]\nBoardId=0090\nMonitors=162,01.00.00,2\nMask=03\nAreas=0,0 0123ABCD 01D2C3B4 old.bin\n");
    } else if (r.name == "stk") {
      write(base / "p" / "a.stk", "!a.c\n8 E _main\n-> E f\n-> S s\n-> * p\n16 ER f\n-> E f\n4 S s\n-> E g\n");
      write(base / "p" / "b.stk", "!b.c\n0x10 I irq\n-> E _main\n010 E g\n-> E h\n24 E h\n");
    } else {
      int k = 0;
      for (const Step& s : r.make) {
        const pid_t pid = start_step(s, r, base, aids, root, "make" + std::to_string(k++));
        if (pid < 0 || kzsys::wait_process(pid) != 0) {
          std::cerr << "filecampaign: the fixture of " << r.name << " could not be made:\n"
                    << read(base / ("make" + std::to_string(k - 1) + ".out"))
                    << read(base / ("make" + std::to_string(k - 1) + ".err"));
          return 2;
        }
      }
    }
    bases[r.name] = base;
    for (const File& f : r.files) {
      const std::string text = read(base / f.name);
      if (text.empty()) {
        // (a program that keeps no settings leaves no store)
        std::cout << "note: " << r.name << " made no " << f.name << "\n";
        continue;
      }
      if (f.form == Form::omf) {
        if (counts) omf_mutations(r, f, base / f.name, aids, queue);
      } else if (f.form == Form::fixed || f.form == Form::le32) {
        if (counts) fixed_mutations(r, f, text, queue);
      } else if (f.form == Form::hexrec) {
        if (counts) hexrec_mutations(r, f, text, queue);
      } else if (f.form == Form::words || f.form == Form::hexcsv) {
        if (counts) word_mutations(r, f, text, queue);
      } else {
        mutations(r, f, text, counts, paths, queue);
      }
    }
  }
  std::vector<Run> running;
  long next = 0;
  auto start_run = [&](const Mutation& m) {
    Run r;
    r.m = m;
    r.dir = workDir / ("run" + std::to_string(next++));
    fs::remove_all(r.dir);
    const fs::path base = bases[m.reader->name];
    fs::copy(base, r.dir, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const std::string run = r.dir.string();
    // Every file names the run's folder, not the base's (in the native form
    // and in the Windows form the files keep).
    std::vector<std::string> names;
    for (const auto& [name, what] : folder_snapshot(r.dir))
      if (what.rfind("file ", 0) == 0) names.push_back(name);
    for (const std::string& name : names) {
      const fs::path p = r.dir / name;
      if (m.binary && name == m.file) {
        std::string bytes = read(p);
        set_field(bytes, m);
        write(p, bytes);
        continue;
      }
      // (a binary file keeps the names it was made with)
      if (read(p).find('\0') != std::string::npos) continue;
      std::string text = replace_all(replace_all(read(p), base.string(), run), replace_all(base.string(), "/", "\\"),
                                     replace_all(run, "/", "\\"));
      if (name == m.file) {
        std::istringstream in(text);
        std::string out, line;
        for (size_t n = 0; std::getline(in, line); ++n) out += (n == m.line ? replace_all(m.text, "@RUN@", run) : line) + "\n";
        text = out;
      }
      write(p, text);
      if (name.rfind("registry/", 0) == 0) fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
    }
    r.outside = outside_snapshot(r.dir);
    r.pid = start_step(m.reader->road, *m.reader, r.dir, aids, root, "road",
                       {std::string("KZ_CAMPAIGN_BAD=") + (m.bad ? "1" : "0")});
    r.start = std::chrono::steady_clock::now();
    running.push_back(r);
  };
  auto finish = [&](Run& r, int status, const struct rusage& ru) {
    const long cpuMs = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000L + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000L;
    const long rssKb = ru.ru_maxrss;
    ++totals.runs;
    ++totals.perFile[r.m.reader->name + " " + r.m.file];
    const std::string what = r.m.reader->name + " " + r.m.file +
                             (r.m.binary ? std::string() : " line " + std::to_string(r.m.line + 1)) + " " + r.m.shown;
    if (cpuMs > totals.maxCpuMs) totals.maxCpuMs = cpuMs, totals.slowest = what;
    if (rssKb > totals.maxRssKb) totals.maxRssKb = rssKb, totals.largest = what;
    std::string found;
    std::error_code ec;
    if (fs::exists(r.dir / "canary" / "ran")) found += " a program of the project ran;";
    // (what a road itself saw: a load of a bad record that completed, a
    // load that ended without the program's message)
    if (fs::exists(r.dir / "road.finding")) {
      std::string told = read(r.dir / "road.finding");
      while (!told.empty() && told.back() == '\n') told.pop_back();
      found += " " + replace_all(told, "\n", "; ") + ";";
    }
    std::map<std::string, std::string> now = outside_snapshot(r.dir);
    if (now != r.outside) {
      found += " a file outside the project changed:";
      for (const auto& [name, w] : now)
        if (!r.outside.count(name) || r.outside[name] != w) found += " " + name;
      found += ";";
    }
    if (r.killed) found += " no end;";
    else if (WIFSIGNALED(status)) found += " ended by signal " + std::to_string(WTERMSIG(status)) + ";";
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && fs::file_size(r.dir / "road.out", ec) == 0 &&
             fs::file_size(r.dir / "road.err", ec) == 0)
      found += " status " + std::to_string(WEXITSTATUS(status)) + " without a message;";
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && (told_error(r.dir / "road.out") || told_error(r.dir / "road.err")))
      found += " an error told with status 0;";
    if (cpuMs > limitMs) found += " " + std::to_string(cpuMs) + " ms of processor time;";
    if (rssKb > limitMb * 1024) found += " " + std::to_string(rssKb / 1024) + " MB resident;";
    if (!found.empty()) {
      ++totals.findings;
      std::cout << "finding " << what << ":" << found << " (kept in " << r.dir.string() << ")\n" << std::flush;
    } else if (keep) {
      write(r.dir / "mutation", what + "\n");
    } else {
      fs::remove_all(r.dir, ec);
    }
  };
  while (!queue.empty() || !running.empty()) {
    while (!queue.empty() && static_cast<int>(running.size()) < jobs) {
      start_run(queue.front());
      queue.pop_front();
    }
    bool reaped = false;
    for (size_t i = 0; i < running.size();) {
      Run& r = running[i];
      int status = 0;
      struct rusage ru {};
      const pid_t got = r.pid > 0 ? ::wait4(r.pid, &status, WNOHANG, &ru) : r.pid;
      if (got == 0) {
        const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                   r.start)
                                 .count());
        // A run that never ends: its group ended at ten times the limit.
        if (ms > 10 * limitMs + 20000 && !r.killed) {
          ::kill(-r.pid, SIGKILL);
          r.killed = true;
        }
        ++i;
        continue;
      }
      if (got < 0) status = 0;
      finish(r, status, ru);
      running.erase(running.begin() + long(i));
      reaped = true;
    }
    if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (const auto& [file, n] : totals.perFile) std::cout << "file " << file << " runs " << n << "\n";
  std::cout << "runs " << totals.runs << " findings " << totals.findings << " most processor time " << totals.maxCpuMs
            << " ms (" << totals.slowest << ") largest " << totals.maxRssKb / 1024 << " MB (" << totals.largest
            << ")\n";
  return totals.findings ? 1 : 0;
}
