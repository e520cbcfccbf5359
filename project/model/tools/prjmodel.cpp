// prjmodel: shows the project model from the command line.
//   prjmodel profile-dump FILE
//   prjmodel profile-get FILE SECTION KEY DEFAULT
//   prjmodel profile-int FILE SECTION KEY DEFAULT
//   prjmodel profile-copy IN OUT
//   prjmodel kind NAME...
//   prjmodel setup DIR PRJ CPU CSV [COPY...]
//   prjmodel run [-old-options FILE] [-answer ID=BUTTON[,BUTTON...]|sheet=cancel]... SCRIPT
// Messages go to standard error; bad use gives a "prjmodel: ..." line and
// status 2.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/kinds.h"
#include "kzprj/message.h"
#include "kzprj/profile.h"
#include "kzsys/drives.h"
#include "kzsys/version.h"
#include "kztest/aid_root.h"
#include "script.h"
#include "stand_in.h"

KZ_VERSION_INFO(2, 5007, 0, 1, "2, 5007, 0, 1", "prjmodel", "prjmodel", "Korvane", "(C) Korvane");

namespace kzprj::aid {
int Usage(const char* what) {
  std::fprintf(stderr, "prjmodel: %s\n", what);
  return 2;
}
}  // namespace kzprj::aid

namespace {

using namespace kzprj;

int usage(const char* what) { return aid::Usage(what); }

class ErrUi : public MessageUi {
 public:
  void output(const std::string& text) override {
    std::string t = text;
    for (char& c : t)
      if (c == '\r') c = '\n';
    std::fputs(t.c_str(), stderr);
  }
};

bool number(const char* s, uint32_t& v) {
  char* end;
  const unsigned long n = std::strtoul(s, &end, 10);
  if (!*s || *end) return false;
  v = static_cast<uint32_t>(n);
  return true;
}

int run(int argc, char** argv) {
  if (argc < 2) return usage("no command");
  const std::string cmd = argv[1];
  std::vector<std::string> a(argv + 2, argv + argc);
  if (cmd == "profile-dump") {
    if (a.size() != 1) return usage("profile-dump FILE");
    CPrjFile f(a[0]);
    if (!f.ReadProfile(a[0])) return usage(("cannot read " + a[0]).c_str());
    std::string out;
    for (int i = 0; i < f.count(); ++i) {
      const CSectionKey& s = f.at(i);
      out += "[" + s.GetName() + "]\n";
      for (int k = 0; k < s.count(); ++k) out.append(s.at(k).GetKey()).append(1, '=').append(s.at(k).GetValue()).append(1, '\n');
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  }
  if (cmd == "profile-get" || cmd == "profile-int") {
    if (a.size() != 4) return usage((cmd + " FILE SECTION KEY DEFAULT").c_str());
    CProfileFunc p;
    p.ProfileOpen(a[0]);
    if (cmd == "profile-get") {
      std::printf("%s\n", p.ProfileGetString(a[1], a[2], a[3]).c_str());
      return 0;
    }
    uint32_t def;
    if (!number(a[3].c_str(), def)) return usage("DEFAULT is an unsigned number");
    std::printf("%u\n", p.ProfileGetInt(a[1], a[2], def));
    return 0;
  }
  if (cmd == "profile-copy") {
    if (a.size() != 2) return usage("profile-copy IN OUT");
    CProfileFunc p;
    p.ProfileOpen(a[0]);
    if (!p.ProfileSave(a[1])) {
      std::fprintf(stderr, "prjmodel: cannot write %s\n", a[1].c_str());
      return 1;
    }
    return 0;
  }
  if (cmd == "run") return aid::RunScript(a);
  if (cmd == "kind") {
    if (a.empty()) return usage("kind NAME...");
    for (const auto& n : a) std::printf("%d\n", GetFileKindByPath(n));
    return 0;
  }
  if (cmd == "setup") {
    if (a.size() < 4) return usage("setup DIR PRJ CPU CSV [COPY...]");
    std::string dir = kzsys::from_native(a[0]);
    kzopt::AppendBackslash(dir);
    const std::string base = kzopt::SplitPathParts(a[1], kzopt::kPartName);
    StandInProject project(dir, a[1], 1, 2);
    SetActiveProject(&project);
    CPrjConfig* debug = project.NewConfig("Debug");
    int status = 0;
    if (!debug || !debug->SetupNewProjectConfig(dir, a[1], base + ".abs", a[2], kzsys::from_native(a[3]), 0)) {
      std::fprintf(stderr, "prjmodel: cannot set up Debug\n");
      status = 1;
    }
    for (size_t i = 4; i < a.size() && !status; ++i) {
      if (!project.CopyConfig(debug, a[i])) {
        std::fprintf(stderr, "prjmodel: cannot copy Debug to %s\n", a[i].c_str());
        status = 1;
      }
    }
    for (int i = 0; i < project.config_count(); ++i) {
      CPrjConfig* c = project.config(i);
      std::printf("config %s\ncsvtext %s\n", c->GetConfigName(0).c_str(),
                  (c->GetCsvDirText() + c->GetCsvFileName()).c_str());
    }
    SetActiveProject(nullptr);
    return status;
  }
  return usage(("unknown command " + cmd).c_str());
}

// The tool root is KVTOOL, else the one the aid was built beside (not the
// folder above the aids' own, where a chip file of the tool root would be
// stored relative to the wrong folder).
class AidHost : public kzprj::ModelHost {
 public:
  std::string tool_root() override {
    const std::string root = kztest::aid_tool_root(std::string());
    return root.empty() ? kzprj::ModelHost::tool_root() : root;
  }
};

}  // namespace

int main(int argc, char** argv) {
  ErrUi ui;
  kzprj::SetMessageUi(&ui);
  AidHost host;
  kzopt::set_host(&host);
  const int r = run(argc, argv);
  kzopt::set_host(nullptr);
  kzprj::SetMessageUi(nullptr);
  return r;
}
