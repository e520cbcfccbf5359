// prjmodel_bench (aid of bench/prjmodel/run): a project file's member
// sections in the multi-configuration layout, loaded into the model and
// saved from it.
//   prjmodel_bench make FILE [MEMBERS [CONFIGS]]   writes the profile
//   prjmodel_bench run FILE OUT                    load, save, compare
//   prjmodel_bench sections DIR [MEMBERS [CONFIGS [DEPS]]]
//                                  a project built in the model, written
//                                  through its sections and .dat, read back
// Load: the profile read, every key looked up in file order, the members
// made, each configuration's member list, linked flags and dependency items
// built. Save: the sections rebuilt from the model and written.
//   prjmodel_bench workspace DIR [PROJECTS [MEMBERS [CONFIGS]]]
//                                  a workspace made and closed, then opened
//                                  to a loaded model and saved
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/datfile.h"
#include "kzprj/message.h"
#include "kzprj/profile.h"
#include "kzprj/project.h"
#include "kzprj/sections.h"
#include "kzprj/workspace.h"
#include "kzopt/family.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "stand_in.h"

using namespace kzprj;

namespace {

// The two directions of the kind column: this one serves both make and the save half of once, so a
// kind is spelled the same way on both sides of the byte comparison in run. Any kind other than
// the three named becomes "*".
const char* letter(int kind) {
  switch (kind) {
    case kKindC: return "c";
    case kKindCpp: return "cc";
    case kKindAsm: return "a";
    default: return "*";
  }
}

// Reverse of letter. Text it does not recognise, "*" included, becomes kKindOther rather than an
// error.
int kind_of(const std::string& l) { return l == "c" ? kKindC : l == "cc" ? kKindCpp : l == "a" ? kKindAsm : kKindOther; }

// Takes a zero-based index and gives a one-based name, so 0 gives "Cfg1". make writes section
// names with it and once probes for the same names, so both must keep using it.
std::string config_name(int c) { return "Cfg" + std::to_string(c + 1); }

// Builds the whole profile in memory and writes it in one call; the result is the exit code, 0 for
// success. Spacing, key order and CRLF ends have to match what once saves, because run compares
// the two files byte for byte.
int make(const char* path, int members, int configs) {
  std::string t;
  auto entry = [&t](const std::string& k, const std::string& v) { t += k + "=" + v + "\r\n"; };
  t += "[MEMBER]\r\n";
  entry("F0", std::to_string(members));
  // The member table keeps the kinds together: C, then C++, then assembler.
  auto ext = [members](int i) { return i <= members / 2 ? ".c" : i <= members * 3 / 4 ? ".cpp" : ".asm"; };
  // Members count from 1, as F0 holds the total. With 8 members, 1 to 4 are .c, 5 and 6 are .cpp,
  // 7 and 8 are .asm.
  for (int i = 1; i <= members; ++i)
    entry("F" + std::to_string(i), std::string("0 ") + letter(GetFileKindByPath(ext(i))) + " src\\m" +
                                        std::to_string(i) + ext(i));
  t += "\r\n";
  for (int c = 0; c < configs; ++c) {
    t += "[MEMBER-" + config_name(c) + "]\r\n";
    // One more than the member count, because F1 is the target's line and the members start at F2.
    entry("F0", std::to_string(members + 1));
    entry("F1", "0 m 1 " + config_name(c) + "\\ABS\\p.abs");
    for (int i = 1; i <= members; ++i) {
      // Every eighth member gets one dependency. The number leads the member's line and tells the
      // reader how many "-k" lines to look up.
      const int deps = i % 8 == 0 ? 1 : 0;
      const int n = i + 1;
      // The third field is the linked flag, 0 where i + c divides by 5: members 5 and 10 in the
      // first configuration, 4 and 9 in the second. The flags thus differ between configurations,
      // and a load that mixed them up would show in the comparison.
      entry("F" + std::to_string(n), std::to_string(deps) + " " + letter(GetFileKindByPath(ext(i))) + " " +
                                         std::to_string((i + c) % 5 ? 1 : 0) + " src\\m" + std::to_string(i) +
                                         ext(i));
      // Member 8 gives "F9-1=- inc\h8.h". The remainder by 97 makes members share headers: member
      // 784 names h8 again.
      if (deps) entry("F" + std::to_string(n) + "-1", "- inc\\h" + std::to_string(i % 97) + ".h");
    }
    t += "\r\n";
  }
  return kzsys::write_file_atomic(path, t) ? 0 : 1;
}

// Fields of a member line: the first count-1 end at a space, the last is
// the rest.
std::vector<std::string> fields(const std::string& line, int count) {
  // With count 4, "1 c 0 src\m8.c" gives "1", "c", "0" and the path; spaces inside the path
  // survive, as the last field is not split. A line with too few spaces gives an empty vector, so
  // callers test the size before indexing.
  std::vector<std::string> out;
  size_t start = 0;
  for (int i = 0; i + 1 < count; ++i) {
    const size_t sp = line.find(' ', start);
    if (sp == std::string::npos) return {};
    out.push_back(line.substr(start, sp - start));
    start = sp + 1;
  }
  out.push_back(line.substr(start));
  return out;
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// load and save are in milliseconds; the rest are sizes of the loaded model, printed to show what
// was measured.
struct Times {
  double load, save;
  size_t dependency_items;
  uint32_t members;
  int configs;
};

// One timed load and one timed save with a fresh profile and project, so nothing carries over
// between rounds. Returns 1 on a malformed line, an unknown member or a failed write, and fills
// times only on success.
int once(const char* in, const char* out, Times& times) {
  auto t0 = std::chrono::steady_clock::now();
  CProfileFunc profile;
  profile.ProfileOpen(in);
  StandInProject project("C:\\proj\\", "p.prj");
  std::vector<std::string> names;
  // The file holds no count of configurations, so they are probed by name until F0 is absent. The
  // first gap ends the search: with Cfg1 and Cfg3 present, only Cfg1 is loaded.
  for (int c = 0;; ++c) {
    if (profile.ProfileGetString("MEMBER-" + config_name(c), "F0", "NOSET") == "NOSET") break;
    names.push_back(config_name(c));
  }
  // Made in name order, because the loop below pairs project.config(c) with names[c].
  for (const auto& n : names) project.NewConfig(n);
  std::unordered_map<std::string, CPrjMember*> by_path;
  const uint32_t count = profile.ProfileGetInt("MEMBER", "F0", 0);
  by_path.reserve(count);
  for (uint32_t i = 1; i <= count; ++i) {
    const auto f = fields(profile.ProfileGetString("MEMBER", "F" + std::to_string(i), ""), 3);
    if (f.size() != 3) return 1;
    // Keyed by the exact path text, which the configuration sections must repeat unchanged to find
    // the member. If a path occurs twice, the later member replaces the earlier one in the map.
    by_path[f[2]] = project.AddMember(f[2], kind_of(f[1]), false);
  }
  size_t dependency_items = 0;
  for (int c = 0; c < project.config_count(); ++c) {
    CPrjConfig* cfg = project.config(c);
    const std::string section = "MEMBER-" + names[static_cast<size_t>(c)];
    const uint32_t lines = profile.ProfileGetInt(section, "F0", 0);
    const auto target = fields(profile.ProfileGetString(section, "F1", ""), 4);
    // A target line that does not split into four fields is passed over, unlike a member line,
    // which ends the load.
    if (target.size() == 4) cfg->GetTargetItem()->SetFilePath(target[3]);
    for (uint32_t n = 2; n <= lines; ++n) {
      const std::string key = "F" + std::to_string(n);
      const auto f = fields(profile.ProfileGetString(section, key, ""), 4);
      if (f.size() != 4) return 1;
      // operator[] inserts a null pointer for a path missing from the member table; the next line
      // turns that into a failure.
      CPrjMember* m = by_path[f[3]];
      if (!m || !cfg->AddConfigMember(m)) return 1;
      m->SetLinkedIn(c, std::atoi(f[2].c_str()));
      std::vector<std::string> deps;
      const int d = std::atoi(f[0].c_str());
      // Dependency lines count from 1 under the member's own key, F9-1 for F9. One that is absent
      // or lacks its second field is skipped, and the saved file would then differ.
      for (int k = 1; k <= d; ++k) {
        const auto dl = fields(profile.ProfileGetString(section, key + "-" + std::to_string(k), ""), 2);
        if (dl.size() == 2) deps.push_back(dl[1]);
      }
      if (!deps.empty()) cfg->UpdateMemberDependencies(m, deps, 0);
    }
    dependency_items += static_cast<size_t>(cfg->GetDependencyItemCount());
  }
  // The load time ends once the model is complete; everything from here to the written file counts
  // as save.
  const double load = ms_since(t0);

  t0 = std::chrono::steady_clock::now();
  CPrjFile saved(out);
  const CPrjMemberTable& table = *project.GetMemberTable();
  saved.AddString("MEMBER", "F0", std::to_string(table.list().GetCount()));
  int line = 0;
  // GetNext returns the current entry and moves p on; p becomes null after the last one, which
  // ends the loop. The position loops below work the same way.
  for (auto p = table.list().GetHeadPosition(); p;) {
    CPrjFileItem* m = CPrjMemberTable::List::GetNext(p);
    saved.AddString("MEMBER", ("F" + std::to_string(++line)).c_str(),
                    std::string("0 ") + letter(m->GetFileKind()) + " " + m->GetItemPathText());
  }
  for (int c = 0; c < project.config_count(); ++c) {
    CPrjConfig* cfg = project.config(c);
    const std::string section = "MEMBER-" + cfg->GetConfigName(0);
    saved.AddString(section, "F0", std::to_string(cfg->GetConfigMemberCount() + 1));
    // The leading "0 m 1" is fixed text equal to what make writes; only the path comes from the
    // model.
    saved.AddString(section, "F1", "0 m 1 " + cfg->GetTargetItem()->GetItemPathText());
    // Starts at 1 because the target took F1; the increment before use makes the first member F2.
    int n = 1;
    for (ListPos p = cfg->GetFirstConfigMemberPosition(); p;) {
      CPrjMember* m = CPrjConfig::GetNextConfigMember(p);
      const std::string key = "F" + std::to_string(++n);
      // Dependency count, kind, linked flag and path are all asked from the model, so a matching
      // file shows that each survived the load for this configuration.
      saved.AddString(section, key.c_str(),
                      std::to_string(m->GetDependencyCount(c)) + " " + letter(m->GetFileKind()) + " " +
                          std::to_string(m->IsLinkedIn(c)) + " " + m->GetItemPathText());
      int k = 0;
      for (ListPos d = m->GetFirstDependencyPosition(c); d;) {
        CPrjConfigItem* item = m->GetNextDependency(c, d);
        saved.AddString(section, (key + "-" + std::to_string(++k)).c_str(), "- " + item->GetItemRelativePath(0));
      }
    }
  }
  if (!saved.WriteProfile(out)) return 1;
  // The save time is taken here, after WriteProfile, and so includes the file write.
  times = {load, ms_since(t0), dependency_items, count, project.config_count()};
  return 0;
}

// The best of five runs, as the machine may be shared.
int run(const char* in, const char* out) {
  // The huge start values let the first round win both minima.
  Times best{1e18, 1e18, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    Times t;
    if (once(in, out, t)) return 1;
    // The two minima are independent, so the printed load and save may come from different rounds.
    best = {std::min(best.load, t.load), std::min(best.save, t.save), t.dependency_items, t.members, t.configs};
  }
  // ru_maxrss is in kilobytes on Linux, hence the division by 1024 for MB. It is the peak of the
  // whole process over all rounds.
  struct rusage ru;
  ::getrusage(RUSAGE_SELF, &ru);
  std::string a, b;
  // Each round writes the same output path, so this compares the input with the last round's file.
  // A difference makes the exit code 1.
  const bool same = kzsys::read_file(in, a) && kzsys::read_file(out, b) && a == b;
  std::printf("model: %u members, %d configurations, %zu dependency items\n", best.members, best.configs,
              best.dependency_items);
  std::printf("load  %.1f ms\nsave  %.1f ms\npeak  %.1f MB\nsaved file identical: %s\n", best.load, best.save,
              static_cast<double>(ru.ru_maxrss) / 1024.0, same ? "yes" : "no");
  return same ? 0 : 1;
}

// Boxes answer their first button without showing anything.
class QuietUi : public MessageUi {
 public:
  // The low four bits of style select the button set, so the mask drops the icon and other flags
  // before comparing.
  int show(const std::string&, int style, int) override {
    return (style & 0xF) == kMbYesNo || (style & 0xF) == kMbYesNoCancel ? kIdYes : kIdOk;
  }
  void output(const std::string&) override {}
};

// Builds one project in the model, then times three rounds of writing it and reading it into a new
// project. Any failed step returns 1 at once, before figures are printed.
int sections(const std::string& dir, int members, int configs, int deps) {
  QuietUi ui;
  SetMessageUi(&ui);
  // The directory is kept in two forms: win, with a trailing backslash, for the model's paths and
  // the .dat, and dir for the native project file path used below.
  std::string win = kzsys::from_native(dir);
  kzopt::AppendBackslash(win);
  auto t0 = std::chrono::steady_clock::now();
  CPrjProject project;
  project.InitProject(nullptr, win + "p.prj");
  SetActiveProject(&project);
  if (!project.CreateNewProject(0, win, "p.prj", "p.abs", "NOCHIP", win + "none.csv", 0, 1)) return 1;
  // Starts at 1 because the new project already has its first configuration: 3 configurations
  // means adding Cfg2 and Cfg3.
  for (int c = 1; c < configs; ++c)
    if (!project.AddConfig("Cfg" + std::to_string(c + 1), project.GetActiveConfig())) return 1;
  for (int i = 1; i <= members; ++i) {
    CPrjFilePath path("src\\m" + std::to_string(i) + ".c", win, 1, &project);
    if (!project.AddMember(path, kKindC, 0, 0, project.FindFolder("Source Files"))) return 1;
  }
  for (ListPos cp = project.GetFirstConfigPosition(); cp;) {
    CPrjConfig* c = CPrjProject::GetNextConfig(cp);
    int i = 0;
    for (ListPos p = c->GetFirstConfigMemberPosition(); p;) {
      CPrjMember* m = CPrjConfig::GetNextConfigMember(p);
      std::vector<std::string> names;
      // A window of deps names that moves by one per member and wraps at 200. With 20
      // dependencies, member 0 names h0 to h19 and member 199 names h199, then h0 to h18, so
      // neighbours share nearly all their headers.
      for (int k = 0; k < deps; ++k) names.push_back("inc\\h" + std::to_string((i + k) % 200) + ".h");
      ++i;
      c->UpdateMemberDependencies(m, names, 0);
    }
  }
  const double build = ms_since(t0);
  const std::string prj = dir + "/p.prj";
  double write = 1e18, read = 1e18;
  int version = 0;
  for (int round = 0; round < 3; ++round) {
    t0 = std::chrono::steady_clock::now();
    if (!WriteProjectSections(&project, prj) || !WriteOptionDataFile(&project, win + "p.dat", 1)) return 1;
    write = std::min(write, ms_since(t0));
    t0 = std::chrono::steady_clock::now();
    CPrjProject back;
    if (!ReadProjectSections(back, prj, version)) return 1;
    // ReadOptionDataFile is given no path of its own, so the project must know its .dat file
    // first.
    back.SetDataFilePath(win + "p.dat");
    if (!ReadOptionDataFile(&back, 1)) return 1;
    read = std::min(read, ms_since(t0));
    // Checked in the first round only and after the read time is taken, so it does not affect the
    // figures.
    if (round == 0 && back.GetMemberCount(13) != project.GetMemberCount(13)) return 1;
  }
  struct rusage ru;
  ::getrusage(RUSAGE_SELF, &ru);
  std::printf("model: %d members, %d configurations, %d dependencies each\n", members, configs, deps);
  std::printf("build %.1f ms\nwrite %.1f ms (sections and .dat)\nread  %.1f ms (sections and .dat)\npeak  %.1f MB\n",
              build, write, read, static_cast<double>(ru.ru_maxrss) / 1024.0);
  SetActiveProject(nullptr);
  SetMessageUi(nullptr);
  return 0;
}

// A workspace of projects x members x configurations built through the
// workspace operations and closed (written); then, best of three, opened to
// a loaded model and saved (the .wsp, every project file and .dat).
int workspace(const std::string& dir, int projects, int members, int configs) {
  QuietUi ui;
  SetMessageUi(&ui);
  std::string win = kzsys::from_native(dir);
  kzopt::AppendBackslash(win);
  const std::string csv = kzopt::KzFamily::DefaultCpuInfoFile();
  // The build time covers creation, every project and the closing write. The inner scope destroys
  // this model before the rounds start, so each open begins from the files on disk.
  auto t0 = std::chrono::steady_clock::now();
  {
    CPrjModel model;
    if (!model.CreateWorkspace(win, "w")) return 1;
    for (int p = 0; p < projects; ++p) {
      const std::string name = "p" + std::to_string(p);
      if (!model.NewProjectInWorkspace(0, win + name, name, "QC44011", csv, 1, 1)) return 1;
      // The configurations and members below go to the active project, which the loop relies on
      // being the one just made.
      CPrjProject* project = model.GetWorkspace()->GetActiveProject();
      for (int c = 1; c < configs; ++c)
        if (!project->AddConfig("Cfg" + std::to_string(c + 1), project->GetActiveConfig())) return 1;
      for (int i = 1; i <= members; ++i) {
        CPrjFilePath path("src\\m" + std::to_string(i) + ".c", project->GetProjectDirText(), 1, project);
        if (!project->AddMember(path, kKindC, 0, 0, project->FindFolder("Source Files"))) return 1;
      }
    }
    if (!model.CloseWorkspace()) return 1;
  }
  const double build = ms_since(t0);
  double open = 1e18, save = 1e18;
  for (int round = 0; round < 3; ++round) {
    CPrjModel model;
    t0 = std::chrono::steady_clock::now();
    if (!model.OpenWorkspace(win + "w.wsp")) return 1;
    open = std::min(open, ms_since(t0));
    CPrjWorkspace* w = model.GetWorkspace();
    // Guards against timing an incomplete open: the project count must match exactly, while the
    // first project needs at least the requested members.
    if (w->GetProjectCount() != projects || w->GetProjectAt(0)->GetMemberCount(13) < members) return 1;
    t0 = std::chrono::steady_clock::now();
    if (!w->WriteWorkspaceFile(w->GetWorkspaceFilePath())) return 1;
    for (int p = 0; p < w->GetProjectCount(); ++p)
      if (!SaveProjectFile(w->GetProjectAt(p))) return 1;
    // Closing comes after this point, so its cost is in neither the open nor the save figure.
    save = std::min(save, ms_since(t0));
    if (!model.CloseWorkspace()) return 1;
  }
  struct rusage ru;
  ::getrusage(RUSAGE_SELF, &ru);
  std::printf("model: %d projects, %d members, %d configurations\n", projects, members, configs);
  std::printf("build %.1f ms (made and closed)\nopen  %.1f ms (.wsp and every project with its .dat)\n"
              "save  %.1f ms (.wsp, every project and .dat)\npeak  %.1f MB\n",
              build, open, save, static_cast<double>(ru.ru_maxrss) / 1024.0);
  SetMessageUi(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argc is tested before argv[2] is read, and each later size falls back to its default alone:
  // "workspace DIR 4" makes 4 projects of 1000 members in 2 configurations. atoi turns text that
  // is not a number into 0.
  if (argc >= 3 && std::string(argv[1]) == "workspace")
    return workspace(argv[2], argc > 3 ? std::atoi(argv[3]) : 10, argc > 4 ? std::atoi(argv[4]) : 1000,
                     argc > 5 ? std::atoi(argv[5]) : 2);
  if (argc >= 3 && std::string(argv[1]) == "sections")
    return sections(argv[2], argc > 3 ? std::atoi(argv[3]) : 5000, argc > 4 ? std::atoi(argv[4]) : 3,
                    argc > 5 ? std::atoi(argv[5]) : 20);
  if (argc >= 3 && std::string(argv[1]) == "make")
    return make(argv[2], argc > 3 ? std::atoi(argv[3]) : 10000, argc > 4 ? std::atoi(argv[4]) : 8);
  // Takes exactly two paths, so a missing or extra argument falls through to the usage line and
  // exit code 2.
  if (argc == 4 && std::string(argv[1]) == "run") return run(argv[2], argv[3]);
  std::fprintf(stderr, "prjmodel_bench: make FILE [MEMBERS [CONFIGS]] | run FILE OUT\n");
  return 2;
}
