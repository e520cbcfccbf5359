// prjcampaign: a record-aware mutation campaign over a project's files. It
// makes a sound workspace (sources, a Customize Build step, compiler option
// data) and an older single-configuration layout of it with prjmodel, then
// for every "key=value" line of the workspace, project and option data
// files sets the value to each hostile value in turn (huge and negative
// counts, paths with "..", absolute paths, a path through a symbolic link
// out of the project, a program folder and a program of its own, a long
// text, nothing) and runs the build headless without the trust answer
// (prjbuild build), or for the older layout its open and save (prjmodel).
// Each run has a folder of its own: the project, a folder of victims beside
// it and a canary program that marks when it runs. A run whose canary ran,
// whose victims changed, that took longer than the limit or ended by a
// signal is a finding; the figures go to standard output.
//
// use: prjcampaign [-jobs N] [-limit-ms MS] WORKDIR   (KVTOOL names the tool root)
#include <sys/stat.h>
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
#include <signal.h>
#include <sstream>
#include <string>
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

// What lies outside a run's project: both victims folders whole, and the
// names beside the project and beside its parent.
std::map<std::string, std::string> outside(const fs::path& run) {
  std::map<std::string, std::string> all;
  for (const char* v : {"victims", "in/victims"})
    for (const auto& [name, what] : folder_snapshot(run / v)) all[std::string(v) + "/" + name] = what;
  std::error_code ec;
  for (const fs::path& d : {run, run / "in"})
    for (const auto& e : fs::directory_iterator(d, ec)) {
      const std::string n = e.path().filename().string();
      if (n != "out" && n != "err" && n != "registry" && n != "open.scr") all["name " + fs::relative(e.path(), run).string()] = "";
    }
  return all;
}

struct Run {
  std::string file;  // the mutated file's name ("sample.prj")
  size_t line = 0;   // its line
  std::string key, value;
  bool older = false;
  fs::path dir;
  pid_t pid = 0;
  std::chrono::steady_clock::time_point start;
  std::map<std::string, std::string> victims;
};

struct Totals {
  long runs = 0, findings = 0, maxMs = 0;
  std::map<std::string, long> perFile;
};

}  // namespace

int main(int argc, char** argv) {
  int jobs = 4, limitMs = 10000;
  std::string work;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-jobs" && i + 1 < argc) jobs = std::atoi(argv[++i]);
    else if (a == "-limit-ms" && i + 1 < argc) limitMs = std::atoi(argv[++i]);
    else work = a;
  }
  const char* root = std::getenv("KVTOOL");
  if (work.empty() || !root || jobs < 1) {
    std::cerr << "use: prjcampaign [-jobs N] [-limit-ms MS] WORKDIR   (KVTOOL names the tool root)\n";
    return 2;
  }
  std::string aids = kzsys::program_path();
  aids = aids.substr(0, aids.rfind('/'));
  const fs::path base = fs::absolute(work) / "base";
  fs::remove_all(base);
  // RUN/in/p the project; RUN/victims and RUN/in/victims one and two
  // folders above it; RUN/canary the program.
  const fs::path proj = base / "in" / "p";
  fs::create_directories(proj);
  fs::create_directories(base / "victims");
  fs::create_directories(base / "in" / "victims");
  fs::create_directories(base / "canary");
  // The canary: a program (also under the compiler's core name) that marks
  // its run in its own folder, which lies outside the project.
  const std::string canary = "#!/bin/sh\necho ran >> \"$(dirname \"$0\")/ran\"\nexit 0\n";
  for (const char* name : {"cccore", "canary"}) {
    write(base / "canary" / name, canary);
    fs::permissions(base / "canary" / name, fs::perms::owner_all);
  }
  for (const fs::path& v : {base / "victims", base / "in" / "victims"}) {
    write(v / "v.txt", "victim\n");
    write(v / "opts.opt", "-Y C,@RUN@/canary\r\n");
  }
  fs::create_symlink("../victims", proj / "link");
  write(proj / "a.asm", "\t.SECTION CODE,CODE,ALIGN=2\nfirst:\tNOP\n\t.END\n");
  write(proj / "x.c", "int main(void) { return 0; }\n");
  write(base / "make.scr", "ws-create " + proj.string() + " sample\nws-new " + proj.string() +
                               " sample QC44011 " + root + "/lib/604/604.csv\nadd a.asm\nadd x.c\n"
                               "step LnkAfter step true \"\" \"\" \"\"\nsetopt 0 \"-O 0\" \"\"\nsave\n"
                               "write-single " + (proj / "old.prj").string() + "\nws-close\n");
  kzsys::ProcessOptions made;
  made.env = {"KZSUITE_REGISTRY=" + (base / "registry").string()};
  made.stdout_path = (base / "make.out").string();
  made.stderr_path = (base / "make.err").string();
  if (kzsys::run_process({aids + "/prjmodel", "run", (base / "make.scr").string()}, made) != 0) {
    std::cerr << "prjcampaign: the fixture could not be made:\n" << read(base / "make.out") << read(base / "make.err");
    return 2;
  }
  // The hostile values; @RUN@ is the run's own folder.
  const std::vector<std::string> values = {
      "2147483647", "-1", "99999999999999999999", "", std::string(5000, 'A'),
      "..\\victims\\v.txt", "../victims/v.txt", "..\\..\\victims\\v.txt", "@RUN@/victims/v.txt",
      "link\\v.txt", "link/v.txt", "..\\victims\\made", "..\\..\\victims\\made", "@RUN@/victims/made",
      "link\\made", "@RUN@\\in\\made", "..\\victims", "link", "link\\", "..\\..\\victims\\", "-Y C,@RUN@/canary", "-YC,@RUN@/canary -O 0", "-f ..\\victims\\opts",
      "@RUN@/canary/canary", "\"@RUN@/canary/canary\" x", "%(FILE) ; @RUN@/canary/canary"};
  struct Target {
    std::string file;
    bool older;
  };
  const std::vector<Target> targets = {{"sample.wsp", false}, {"sample.prj", false}, {"sample.dat", false},
                                       {"old.prj", true}, {"old.dat", true}};
  std::deque<Run> queue;
  for (const Target& t : targets) {
    const std::string text = read(proj / t.file);
    if (text.empty()) continue;
    std::istringstream in(text);
    size_t n = 0;
    for (std::string line; std::getline(in, line); ++n) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos || line[0] == '[') continue;
      for (const std::string& v : values) {
        Run r;
        r.file = t.file;
        r.line = n;
        r.key = line.substr(0, eq);
        r.value = v;
        r.older = t.older;
        queue.push_back(r);
      }
    }
  }
  Totals totals;
  std::vector<Run> running;
  long next = 0;
  auto start_run = [&](Run r) {
    r.dir = fs::absolute(work) / ("run" + std::to_string(next++));
    fs::remove_all(r.dir);
    fs::copy(base, r.dir, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const std::string run = r.dir.string();
    // The mutated line; every file names the run's folder, not the base's.
    for (const Target& t : targets) {
      const fs::path f = r.dir / "in" / "p" / t.file;
      // (both the native form and the Windows form the files keep)
      std::string text = replace_all(replace_all(read(f), base.string(), run), replace_all(base.string(), "/", "\\"),
                                     replace_all(run, "/", "\\"));
      if (t.file == r.file) {
        std::istringstream in(text);
        std::string out, line;
        for (size_t n = 0; std::getline(in, line); ++n) {
          const bool cr = !line.empty() && line.back() == '\r';
          if (n == r.line) line = r.key + "=" + replace_all(r.value, "@RUN@", run) + (cr ? "\r" : "");
          out += line + "\n";
        }
        text = out;
      }
      write(f, text);
    }
    for (const fs::path& v : {r.dir / "victims", r.dir / "in" / "victims"})
      write(v / "opts.opt", replace_all(read(v / "opts.opt"), "@RUN@", run));
    r.victims = outside(r.dir);
    kzsys::ProcessOptions o;
    o.env = {"KZSUITE_REGISTRY=" + run + "/registry"};
    o.stdout_path = run + "/out";
    o.stderr_path = run + "/err";
    o.new_process_group = true;
    if (r.older) {
      write(r.dir / "open.scr", "ws-open " + run + "/in/p/old.prj\nsave\nws-close\n");
      kzsys::spawn_process({aids + "/prjmodel", "run", "-answer", "8309=yes", run + "/open.scr"}, o, r.pid);
    } else {
      kzsys::spawn_process({aids + "/prjbuild", "build", run + "/in/p/sample.wsp"}, o, r.pid);
    }
    r.start = std::chrono::steady_clock::now();
    running.push_back(r);
  };
  auto finish = [&](Run& r, int status, bool killed) {
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - r.start).count());
    ++totals.runs;
    ++totals.perFile[r.file];
    totals.maxMs = std::max(totals.maxMs, ms);
    std::string found;
    if (fs::exists(r.dir / "canary" / "ran")) found += " a program of the project ran;";
    if (outside(r.dir) != r.victims) found += " a file outside the project changed;";
    if (killed) found += " no end within the limit;";
    else if (status < 0) found += " ended by a signal;";
    if (!found.empty()) {
      ++totals.findings;
      std::cout << "finding " << r.file << " line " << r.line + 1 << " " << r.key << "=" << r.value.substr(0, 60)
                << ":" << found << " (" << ms << " ms, kept in " << r.dir.string() << ")\n";
    } else {
      fs::remove_all(r.dir);
    }
  };
  while (!queue.empty() || !running.empty()) {
    while (!queue.empty() && static_cast<int>(running.size()) < jobs) {
      start_run(queue.front());
      queue.pop_front();
    }
    for (size_t i = 0; i < running.size();) {
      Run& r = running[i];
      int status = 0;
      const long ms = static_cast<long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - r.start).count());
      bool killed = false;
      bool ended = kzsys::wait_process_for(r.pid, 5, status);
      if (!ended && ms > limitMs) {
        ::kill(-r.pid, SIGKILL);
        ended = kzsys::wait_process_for(r.pid, 1000, status);
        killed = true;
      }
      if (!ended) {
        ++i;
        continue;
      }
      finish(r, status, killed);
      running.erase(running.begin() + static_cast<long>(i));
    }
  }
  // Nothing lands beside the runs' folders.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::absolute(work), ec)) {
    const std::string n = e.path().filename().string();
    if (n != "base" && n.rfind("run", 0) != 0) {
      ++totals.findings;
      std::cout << "finding: " << e.path().string() << " made outside every run's folder\n";
    }
  }
  for (const auto& [file, n] : totals.perFile) std::cout << "file " << file << " runs " << n << "\n";
  std::cout << "runs " << totals.runs << " findings " << totals.findings << " longest " << totals.maxMs << " ms\n";
  return totals.findings ? 1 : 0;
}
