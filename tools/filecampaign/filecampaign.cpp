// filecampaign: a record-aware mutation campaign over the files the suite's
// programs read. For each reader of its table it makes a sound fixture with
// the suite's own aids (an analyser project, a checker project, an IDE
// workspace with its project and option data, the CPU information table a
// project names, the debugger definition file boardprog reads, a debug
// setup file, the version manager's snapshot file, and the registry store
// those programs left), then for every record of each file (a "key=value"
// line, a registry value, a numeric field of a table or list) sets the
// value to each hostile value in turn and runs the reader's road over it
// (open, show, analyse or build, save, close) in a folder of its own:
//   counts  2147483647, 10000000 and -1 (a registry number as 7fffffff,
//           00989680, ffffffff);
//   paths   ".." out of the project, absolute paths to a folder of victims
//           beside it, a path through a symbolic link out of the project, a
//           canary program (which marks when it runs), nothing, a long text.
// A run is a finding when the canary ran, a file outside the project
// changed or appeared, it ended by a signal, it took more than the limit
// of processor time or of resident memory, or it did not end (killed after
// ten times the time limit on the clock). The figures go to standard
// output; the status is 1 when there was a finding.
//
// use: filecampaign [-jobs N] [-limit-ms MS] [-limit-mb MB] [-values counts|paths|all]
//                   [-reader NAME]... WORKDIR          (KVTOOL names the tool root)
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
};

struct File {
  std::string name;  // below the run's folder
  Form form;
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
// The IDE's road: its start (the settings read), the workspace opened
// (the project read), a build, and its end (the settings written). The
// questions of the build (whether to trust what the project file asks
// for) are answered No, as by a person who did not write the file.
constexpr const char* kIdeRoad =
    "startup\ncall 1:YciManDLLOpenProject \"@RUN@/p/sample.wsp\"\nanswer NO\nanswer NO\nanswer NO\nanswer NO\n"
    "press 36608\nbuildwait\n";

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
};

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

std::string expand(const std::string& s, const std::string& run, const std::string& aids, const std::string& root,
                   const std::string& script) {
  return replace_all(replace_all(replace_all(replace_all(s, "@RUN@", run), "@AIDS@", aids), "@ROOT@", root),
                     "@SCRIPT@", script);
}

pid_t start_step(const Step& step, const Reader& r, const fs::path& dir, const std::string& aids,
                 const std::string& root, const std::string& tag) {
  const std::string run = dir.string(), script = run + "/" + tag + ".scr";
  if (!step.script.empty()) write(script, expand(step.script, run, aids, root, script));
  std::vector<std::string> argv;
  for (const std::string& a : step.argv) argv.push_back(expand(a, run, aids, root, script));
  kzsys::ProcessOptions o;
  o.env = {"KZSUITE_REGISTRY=" + run + "/registry", "KVTOOL=" + root, "QT_QPA_PLATFORM=offscreen", "KVLANG="};
  for (const std::string& e : r.env) o.env.push_back(expand(e, run, aids, root, script));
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
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-jobs" && i + 1 < argc) jobs = std::atoi(argv[++i]);
    else if (a == "-limit-ms" && i + 1 < argc) limitMs = std::atol(argv[++i]);
    else if (a == "-limit-mb" && i + 1 < argc) limitMb = std::atol(argv[++i]);
    else if (a == "-values" && i + 1 < argc) values = argv[++i];
    else if (a == "-reader" && i + 1 < argc) only.insert(argv[++i]);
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
                 "[-reader NAME]... WORKDIR   (KVTOOL names the tool root)\n";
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
      mutations(r, f, text, counts, paths, queue);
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
    for (const auto& [name, what] : folder_snapshot(r.dir))
      if (name.rfind("p/", 0) != 0 && name != "p" && name.rfind("registry", 0) != 0) r.outside[name] = what;
    r.pid = start_step(m.reader->road, *m.reader, r.dir, aids, root, "road");
    r.start = std::chrono::steady_clock::now();
    running.push_back(r);
  };
  auto finish = [&](Run& r, int status, const struct rusage& ru) {
    const long cpuMs = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000L + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000L;
    const long rssKb = ru.ru_maxrss;
    ++totals.runs;
    ++totals.perFile[r.m.reader->name + " " + r.m.file];
    const std::string what = r.m.reader->name + " " + r.m.file + " line " + std::to_string(r.m.line + 1) + " " + r.m.shown;
    if (cpuMs > totals.maxCpuMs) totals.maxCpuMs = cpuMs, totals.slowest = what;
    if (rssKb > totals.maxRssKb) totals.maxRssKb = rssKb, totals.largest = what;
    std::string found;
    if (fs::exists(r.dir / "canary" / "ran")) found += " a program of the project ran;";
    std::map<std::string, std::string> now;
    for (const auto& [name, w] : folder_snapshot(r.dir))
      if (name.rfind("p/", 0) != 0 && name != "p" && name.rfind("registry", 0) != 0 && name.rfind("road", 0) != 0)
        now[name] = w;
    if (now != r.outside) {
      found += " a file outside the project changed:";
      for (const auto& [name, w] : now)
        if (!r.outside.count(name) || r.outside[name] != w) found += " " + name;
      found += ";";
    }
    if (r.killed) found += " no end;";
    else if (WIFSIGNALED(status)) found += " ended by signal " + std::to_string(WTERMSIG(status)) + ";";
    if (cpuMs > limitMs) found += " " + std::to_string(cpuMs) + " ms of processor time;";
    if (rssKb > limitMb * 1024) found += " " + std::to_string(rssKb / 1024) + " MB resident;";
    if (!found.empty()) {
      ++totals.findings;
      std::cout << "finding " << what << ":" << found << " (kept in " << r.dir.string() << ")\n" << std::flush;
    } else {
      std::error_code ec;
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
