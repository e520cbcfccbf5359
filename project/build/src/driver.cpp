// The build driver: which members are out of date, the phases of a
// configuration in their order, the configuration tree, the lines of a
// request and its summary.
#include <sys/stat.h>

#include "kzbld/build.h"
#include "kzbld/texts.h"
#include "kzopt/host.h"
#include "kzopt/toolopt.h"
#include "kzprj/message.h"
#include "kzprj/kinds.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzsys/drives.h"
#include "build_util.h"

namespace kzbld {

using kzprj::CPrjConfig;
using kzprj::CPrjMember;
using kzprj::CPrjProject;

namespace {

// File times are held in nanoseconds while tool option times come in whole seconds, so every
// comparison between the two multiplies the option time by this first.
constexpr int64_t kSecond = 1000000000;

}  // namespace

// Gives the modification time in nanoseconds, or -1 for an empty path or one that stat refuses.
// Callers depend on -1 being below any real date: a missing target or object is recognised by t <
// 0. A time of 5 s and 20 ns gives 5000000020.
int64_t FileTime(const std::string& path) {
  // Paths stored in the Windows form are converted before stat; a path without a backslash is
  // taken as native already.
  const std::string n = path.find('\\') != std::string::npos ? kzsys::to_native(path) : path;
  struct stat st;
  if (n.empty() || ::stat(n.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * kSecond + st.st_mtim.tv_nsec;
}

// Claims the engine for one request. A kind other than 0 means that a request is running, and the
// claim is refused without touching its abort flag. A successful claim clears the flag, so an
// abort of the previous request cannot stop the new one.
bool ExecutionState::BeginExecution(int kind) {
  if (kind_ != 0) return false;
  kind_ = kind;
  abort_ = false;
  return true;
}

int ExecutionState::CheckNotExecuting() const {
  if (kind_ == 0) return 1;
  // Indexed by the kind given to BeginExecution: Compile passes 1 for kind 2 members and 2 for the
  // others, Make 3, Build and Link 4, Depend 5. A kind outside 1 to 6 falls back to the tool
  // message, which keeps the index inside the table.
  static const int ids[] = {0, msg::kCompileRunning, msg::kCompileRunning, msg::kMakeRunning,
                            msg::kBuildRunning, msg::kDependRunning, msg::kToolRunning};
  const int id = kind_ >= 1 && kind_ <= 6 ? ids[kind_] : msg::kToolRunning;
  kzprj::ManMessageBoxText(static_cast<uint32_t>(id), Text(id), kzprj::kMbOk);
  return 0;
}

// Picks the member that a compile request applies to. A selection in an active project window wins
// over the active file, and the active file counts only if the active project has it as a member.
// Anything that is not a C, C++ or assembler member gives nullptr, as does a selected item that is
// not a CPrjMember.
kzprj::CPrjMember* FindCompileTarget(kzprj::CPrjWorkspace* workspace, const CompileSelection& selection) {
  if (!workspace) return nullptr;
  kzprj::CPrjFileItem* item = nullptr;
  if (selection.projectWindowActive && selection.selectedItem) {
    item = selection.selectedItem;
  } else {
    CPrjProject* p = workspace->GetActiveProject();
    if (!p || selection.activeFile.empty()) return nullptr;
    item = p->FindMember(selection.activeFile, nullptr, -1, 1, nullptr,
                         kzprj::GetFileKindByPath(selection.activeFile));
  }
  auto* m = dynamic_cast<CPrjMember*>(item);
  if (!m) return nullptr;
  const int kind = m->GetFileKind();
  return kind == kzprj::kKindC || kind == kzprj::kKindCpp || kind == kzprj::kKindAsm ? m : nullptr;
}

StepTrust::~StepTrust() = default;
// Without an override the three questions are answered with a refusal, so a host has to derive
// from this class to allow anything.
bool StepTrust::TrustProjectSteps(CPrjProject*) { return false; }
bool StepTrust::TrustProjectPrograms(CPrjProject*, const std::string&) { return false; }
bool StepTrust::TrustProjectTarget(CPrjProject*, const std::string&) { return false; }

BuildEngine::BuildEngine(CManSetting& settings, ExecutionState& state) : settings_(settings), state_(state) {}

int BuildEngine::ModeValue(int n) { return GetManagerMode(settings_.profile(), n, 0); }

// Writes one output line, preceded by the waiting header if there is one. Message 0 means no text,
// so BuildLog(0, "", "") gives an empty line. Because the header waits for the first real line, a
// configuration that has nothing to report leaves no header in the output.
void BuildEngine::BuildLog(int messageId, const std::string& prefix, const std::string& suffix, bool coloured,
                           uint32_t colour) {
  if (!pendingHeader_.empty()) {
    const std::string h = pendingHeader_;
    // Emptied before anything is displayed, so the header appears once however many lines follow.
    pendingHeader_.clear();
    kzopt::host().display_string(h + "\r\n", 0);
  }
  const std::string line = prefix + (messageId ? Text(messageId) : std::string()) + suffix + "\r\n";
  if (coloured)
    kzopt::host().display_color_string(line, colour);
  else
    kzopt::host().display_string(line, 0);
}

std::string BuildEngine::ConfigHeader(CPrjConfig* config) {
  CPrjProject* p = project_of(config);
  std::string h = "--------------------" + Text(msg::kConfigWord) + ": " + (p ? p->GetProjectFileName() : "") + " ";
  const std::string name = config->GetConfigName(1);
  if (!name.empty()) h += "- " + name;
  return h + "--------------------";
}

// Finds the sub-project's configuration that goes with this one. If none is linked yet, the
// sub-project's active configuration is linked and used from then on; the result is null when it
// has no active one either. newLink is set but never cleared here, so a caller can pass the same
// flag through a whole loop and call Relink once at the end.
CPrjConfig* BuildEngine::SubConfig(CPrjConfig* config, CPrjProject* sub, bool& newLink) {
  CPrjConfig* c = config->GetLinkedConfig(sub);
  if (c || !sub->GetActiveConfig()) return c;
  c = sub->GetActiveConfig();
  kzprj::LinkSubProjectConfig(config, c, 0);
  // Type 3 projects are built by the librarian and do not link their sub-projects' output, so a
  // new link changes linker options only for a parent of another type.
  const int t = sub->GetProjectType();
  if ((t == 2 || t == 3) && project_of(config)->GetProjectType() != 3) newLink = true;
  return c;
}

// Brings the linker's options (tool 2) up to date after a sub-project was newly linked.
// BuildConfig compares the option time of that tool with the target's date when it decides whether
// to link.
void BuildEngine::Relink(CPrjConfig* config) {
  config->WriteToolOptionFiles(1, 2, nullptr);
  config->SetOptionUpdateTime(1, 2, nullptr);
}

// Fills pending_ with the configuration and those reachable through its sub-projects.
// BuildConfigTree and AnalyzeIncludeTree later take entries out as they handle them, so this has
// to run before either of them.
void BuildEngine::MarkConfigForBuild(CPrjConfig* config) {
  CPrjProject* p = project_of(config);
  // A configuration marked already had its sub-projects marked with it
  // (shared sub-projects are walked once, not once for every path; marked
  // before its sub-projects, a configuration that leads back to itself ends
  // the walk there).
  if (!p || !pending_.insert(config).second) return;
  bool grew = false;
  for (int i = 0; i < p->GetSubProjectCount(); ++i)
    if (auto* sub = dynamic_cast<CPrjProject*>(p->GetSubProject(i)))
      if (CPrjConfig* c = SubConfig(config, sub, grew)) MarkConfigForBuild(c);
  if (grew) Relink(config);
}

// Tells whether there is anything to translate or link: a member of a listed kind that is linked
// into this configuration, or a sub-project of type 2 or 3. A project with no sources of its own
// therefore still counts when it merely joins libraries.
int BuildEngine::HasBuildableMembers(CPrjConfig* config) {
  const int index = config->GetConfigIndex();
  for (auto pos = config->GetFirstConfigMemberPosition(); pos;) {
    CPrjMember* m = CPrjConfig::GetNextConfigMember(pos);
    if (!m || !m->IsLinkedIn(index)) continue;
    const int k = m->GetFileKind();
    if ((k >= 1 && k <= 5) || k == 8 || k == 14) return 1;
  }
  CPrjProject* p = project_of(config);
  for (int i = 0; p && i < p->GetSubProjectCount(); ++i) {
    const int t = p->GetSubProject(i)->GetProjectType();
    if (t == 2 || t == 3) return 1;
  }
  return 0;
}

// Builds the sub-projects first, depth first, because their output may be input to this
// configuration's link. Results 0 and 1 let the walk go on; a negative result or one above 1 ends
// it before the parent is built. The caller must have marked the tree and must clear walked_
// afterwards.
BuildResult BuildEngine::BuildConfigTree(CPrjConfig* config, int makeMode, int& linked) {
  CPrjProject* p = project_of(config);
  if (!p) return -1;
  // A configuration that another path reached first was built (or failed)
  // there: the walk goes through each one once, whatever the number of
  // paths to it.
  if (!walked_.insert(config).second) return 0;
  BuildResult combined = 0;
  bool grew = false;
  for (int i = 0; i < p->GetSubProjectCount(); ++i) {
    auto* sub = dynamic_cast<CPrjProject*>(p->GetSubProject(i));
    CPrjConfig* c = sub ? SubConfig(config, sub, grew) : nullptr;
    if (!c) continue;
    combine(combined, BuildConfigTree(c, makeMode, linked));
    if (combined < 0 || combined > 1) {
      // The sub-projects linked so far stay linked even when the walk stops, so their options are
      // written on this way out too.
      if (grew) Relink(config);
      return combined;
    }
  }
  if (grew) Relink(config);
  // Erasing both tests the mark and removes it; an unmarked configuration has only its
  // sub-projects walked.
  if (pending_.erase(config)) {
    pendingHeader_ = ConfigHeader(config);
    if (!HasBuildableMembers(config)) {
      BuildLog(msg::kNoMembers, "", "");
      BuildLog(0, "", "");
      pendingHeader_.clear();
      // An empty configuration counts as 1, the level of a warning, so the parent is still built
      // and the final summary does not report a clean result.
      return 1;
    }
    auto* ws = dynamic_cast<kzprj::CPrjWorkspace*>(p->GetWorkspaceObject());
    if (ws) ws->SetBuildingConfig(config);
    combine(combined, BuildConfig(config, makeMode, linked));
    if (linked == 1) BuildLog(0, "", "");
    if (ws) ws->SetBuildingConfig(nullptr);
    pendingHeader_.clear();
  }
  return combined;
}

// Decides whether a member must be translated again, by comparing its object with the source, the
// tool options and the dependencies. relinkNeeded is only ever raised, so it gathers over all
// members. Equal times count as up to date, since the comparisons are strict.
int BuildEngine::IsMemberOutOfDate(CPrjConfig* config, CPrjMember* member, int64_t targetTime, int& relinkNeeded) {
  if (!config || !member) return 0;
  auto out_of_date = [&]() {
    relinkNeeded = 1;
    return 1;
  };
  const int64_t source = FileTime(member->GetItemFullPath());
  if (source < 0) return out_of_date();
  const int kind = member->GetFileKind();
  const int tool = kind == 2 ? 1 : 0;
  auto o = config->PrepareToolOption(tool, member, 0);
  if (!o) return 0;
  std::string object_path;
  config->GetToolFileName(o.get(), member, object_path, 2);
  const int64_t object = FileTime(object_path);
  if (object < 0 || object < source) return out_of_date();
  // The object may be current and yet newer than the target, for example after Compile translated
  // this member alone. No translation is needed then, but the link is. A targetTime of 0 means
  // that there is no target, and the caller has already asked for the link.
  if (targetTime > 0 && targetTime < object) relinkNeeded = 1;
  if (object < config->GetToolOptionTime(member, tool) * kSecond) return out_of_date();
  const int index = config->GetConfigIndex();
  for (auto pos = member->GetFirstDependencyPosition(index); pos;) {
    kzprj::CPrjConfigItem* d = member->GetNextDependency(index, pos);
    if (!d) continue;
    // A dependency that is gone forces the translation (the source no
    // longer builds as it did).
    const int64_t t = FileTime(d->GetItemFullPath());
    if (t < 0 || object < t) return out_of_date();
  }
  return 0;
}

// Runs the phases for one configuration: kernel headers, translation of members, kernel build,
// then link and conversion or the library. makeMode 0 redoes everything, and another value skips
// what the dates show to be current. A result at or above the user's error level ends the
// translation phase at once; linked becomes 1 when a linker, librarian or late converter run takes
// place.
BuildResult BuildEngine::BuildConfig(CPrjConfig* config, int makeMode, int& linked) {
  CPrjProject* p = project_of(config);
  if (!p) return -1;
  linked = 0;
  BuildResult combined = 0;
  int relink = 0, membersChanged = 0;
  // Tool checks are remembered for one configuration only. The lambda below can answer true for a
  // tool seen before, because a failed check makes the caller return -1 straight away.
  for (bool& c : checked_) c = false;
  auto check = [&](int tool, int kind) {
    if (checked_[tool]) return true;
    checked_[tool] = true;
    return CheckToolExecutable(tool, kind) == 1;
  };
  const int level = settings_.ErrorLevel;
  const int type = p->GetProjectType();
  int64_t target = FileTime(config->GetTargetItem()->GetItemFullPath());
  if (target < 0) {
    relink = 1;
    // With 0 as the target's date every existing file is newer, and IsMemberOutOfDate skips its
    // target comparison.
    target = 0;
  }
  // Kernel configuration projects: the outside configurator generates the
  // kernel headers first (nothing is done while none is present).
  std::string kernelFile;
  const bool kernel = type == 4 && configurator_;
  // The configuration number records whether the last kernel step succeeded. A make over number 0
  // is the one case that is not forced; a full build, or a make after a failure had set the number
  // to 1, is forced.
  auto kernelForced = [&]() { return config->GetConfigNumber() == 0 && makeMode == 1 ? 0 : 1; };
  if (kernel) {
    if (!CheckConfiguratorExecutable(config)) return -1;
    kzprj::ListPos kp = p->GetMemberListOfKind(kzprj::kKindKernelSource);
    p->GetNextMemberPathOfKind(kernelFile, kp, kzprj::kKindKernelSource);
    const BuildResult r = RunKernelHeaderMake(config, kernelFile, kernelForced());
    if (r < 0 || r > 1) config->SetConfigNumber(1);
    if (r < 0 || r >= level) return r;
    combine(combined, r);
  }
  if (makeMode) config->RefreshDependencyTimes();
  const int index = config->GetConfigIndex();
  for (auto pos = config->GetFirstConfigMemberPosition(); pos;) {
    CPrjMember* m = CPrjConfig::GetNextConfigMember(pos);
    // Called before each member, skipped ones included, so the host gets a turn even in a long
    // make that translates nothing.
    if (pump_) pump_();
    if (!m || !m->IsLinkedIn(index)) continue;
    const int kind = m->GetFileKind();
    // These kinds are translated, kind 2 by the assembler and the others by the compiler. The
    // kinds in the branch below are not translated here; they merely force a link when missing or
    // newer than the target.
    if (kind == 1 || kind == 14 || kind == 2) {
      if (makeMode && !IsMemberOutOfDate(config, m, target, membersChanged)) continue;
      const int tool = kind == 2 ? 1 : 0;
      if (!check(tool, -1)) return -1;
      const BuildResult r = tool ? RunAssembler(config, m, makeMode == 0) : RunCompiler(config, m, makeMode == 0);
      // Set before the result is examined, so any translation leads to a link if the phase gets
      // through.
      membersChanged = 1;
      if (r < 0 || r >= level) return r;
      combine(combined, r);
    } else if (kind == 3 || kind == 4 || kind == 5 || kind == 11) {
      if (!relink) {
        const int64_t t = FileTime(m->GetItemFullPath());
        if (t < 0 || t > target) relink = 1;
      }
    }
  }
  if (kernel) {
    const BuildResult r = RunKernelBuild(config, kernelFile, membersChanged, kernelForced());
    if (r < 0 || r > 1) config->SetConfigNumber(1);
    if (r < 0 || r >= level) return r;
    combine(combined, r);
    // Only a result of 0 clears the forced state. After a warning the number stays as it was.
    if (r == 0) config->SetConfigNumber(0);
  }
  // With an error level of 3, a member that ends with 2 does not stop the loop and the remaining
  // members are still translated, but the link is not attempted.
  if (combined >= 2) return combined;
  // A sub-project's library may have been rebuilt while none of this project's own members
  // changed. The loop stops at the first output that is missing or newer than the target, since
  // one is enough.
  if (makeMode && !relink && type != 3) {
    bool grew = false;
    for (int i = 0; i < p->GetSubProjectCount() && !relink; ++i) {
      auto* sub = dynamic_cast<CPrjProject*>(p->GetSubProject(i));
      if (!sub || (sub->GetProjectType() != 2 && sub->GetProjectType() != 3)) continue;
      CPrjConfig* c = SubConfig(config, sub, grew);
      const int64_t t = c ? FileTime(c->GetTargetItem()->GetItemFullPath()) : -1;
      if (t < 0 || t > target) relink = 1;
    }
    if (grew) Relink(config);
  }
  if (type == 1 || type == 2 || type == 4) {
    // With a target written at 10.5 s (10500000000), an option time of 11 becomes 11000000000 and
    // forces the link, while an option time of 10 does not.
    if (config->GetToolOptionTime(nullptr, 2) * kSecond > target) relink = 1;
    if (makeMode == 0 || relink || membersChanged) {
      if (!check(2, -1)) return -1;
      const BuildResult r = RunLinker(config, makeMode == 0);
      // Set even if the linker fails, because it records that the phase ran, not that it
      // succeeded.
      linked = 1;
      if (r < 0 || r > 1) return r;
      combine(combined, r);
      if (config->GetConvert() && type != 2) {
        if (!check(4, config->GetConvertKind())) return -1;
        combine(combined, RunConverter(config, makeMode == 0));
      }
    } else if (config->GetConvert()) {
      auto o = config->PrepareToolOption(4, nullptr, 1);
      std::string out;
      if (o) config->GetToolFileName(o.get(), nullptr, out, 1);
      const int64_t t = FileTime(out);
      const int64_t linked_time = FileTime(config->GetTargetItem()->GetItemFullPath());
      if (t < 0 || t < linked_time || t < config->GetToolOptionTime(nullptr, 4) * kSecond) {
        if (type != 2) {
          if (!check(4, config->GetConvertKind())) return -1;
          combine(combined, RunConverter(config, makeMode == 0));
          linked = 1;
        }
      }
    }
  } else if (type == 3) {
    if (config->GetToolOptionTime(nullptr, 3) * kSecond > target) relink = 1;
    if (makeMode == 0 || relink || membersChanged) {
      if (!check(3, -1)) return -1;
      const BuildResult r = RunLibrarian(config, makeMode == 0);
      linked = 1;
      combine(combined, r);
    }
  }
  return combined;
}

// Links or archives one configuration without looking at any dates and without building its
// sub-projects. Project types other than 1 to 4 run no tool and give 0.
BuildResult BuildEngine::LinkConfig(CPrjConfig* config) {
  CPrjProject* p = project_of(config);
  if (!p) return -1;
  pendingHeader_ = ConfigHeader(config);
  if (!HasBuildableMembers(config)) {
    BuildLog(msg::kNoMembers, "", "");
    BuildLog(0, "", "");
    pendingHeader_.clear();
    return 1;
  }
  const int type = p->GetProjectType();
  BuildResult r = 0;
  if (type == 1 || type == 2 || type == 4) {
    r = CheckToolExecutable(2, -1) ? RunLinker(config, 1) : -1;
  } else if (type == 3) {
    r = CheckToolExecutable(3, -1) ? RunLibrarian(config, 1) : -1;
  }
  pendingHeader_.clear();
  return r;
}

// Analyzes the includes of the sub-projects and then of this configuration. Taking the mark out of
// pending_ before the recursion keeps a shared sub-project from being analyzed twice and ends a
// cycle. Unlike BuildConfigTree, it goes on to the next sub-project after a poor result.
BuildResult BuildEngine::AnalyzeIncludeTree(CPrjConfig* config) {
  CPrjProject* p = project_of(config);
  if (!p) return -1;
  if (!pending_.erase(config)) return 0;
  BuildResult combined = 0;
  bool grew = false;
  for (int i = 0; i < p->GetSubProjectCount(); ++i) {
    auto* sub = dynamic_cast<CPrjProject*>(p->GetSubProject(i));
    CPrjConfig* c = sub ? SubConfig(config, sub, grew) : nullptr;
    if (!c) continue;
    const BuildResult r = AnalyzeIncludeTree(c);
    if (r > combined) combined = r;
  }
  if (grew) Relink(config);
  pendingHeader_ = ConfigHeader(config);
  const BuildResult r = AnalyzeConfigIncludes(config);
  if (r >= 0) {
    combine(combined, r);
    BuildLog(0, "", "");
  }
  pendingHeader_.clear();
  return combined;
}

void BuildEngine::WriteBuildSummary(BuildResult result) {
  BuildLog(msg::kSeparator, "", "");
  const bool coloured = settings_.UseMsgColor != 0;
  // An abort takes precedence over the result, whatever the stopped tool returned.
  if (state_.IsAbortRequested()) {
    BuildLog(msg::kAborted, "", "", coloured, settings_.colours[0]);
  } else {
    static const int ids[] = {msg::kNoErrors, msg::kWarnings, msg::kErrors, msg::kFatal};
    // Results 0 to 3 choose their own text and anything else, such as -1, becomes slot 4, the
    // failed start. Colour 0 belongs to the abort line, so the others are shifted by one: result 2
    // uses ids[2] and colours[3], and -1 uses colours[5].
    const int slot = result >= 0 && result <= 3 ? result : 4;
    BuildLog(slot < 4 ? ids[slot] : msg::kStartFailed, "", "", coloured, settings_.colours[slot + 1]);
  }
  BuildLog(msg::kSeparator, "", "");
}

// ---- the requests ------------------------------------------------------

BuildResult BuildEngine::Compile(CPrjProject* project, CPrjMember* member) {
  CPrjConfig* config = project ? project->GetActiveConfig() : nullptr;
  if (!config || !member) return -1;
  const int kind = member->GetFileKind();
  if (kind != 1 && kind != 14 && kind != 2) return -1;
  if (FileTime(member->GetItemFullPath()) < 0) return -1;
  if (!state_.BeginExecution(kind == 2 ? 1 : 2)) {
    state_.CheckNotExecuting();
    return -1;
  }
  BuildLog(msg::kCompileStart, "", "");
  // Printed directly instead of being left pending, so the header shows even if the tool writes
  // nothing.
  BuildLog(0, ConfigHeader(config), "");
  BuildResult r = -1;
  const int tool = kind == 2 ? 1 : 0;
  if (CheckToolExecutable(tool, -1)) r = tool ? RunAssembler(config, member, 0) : RunCompiler(config, member, 0);
  WriteBuildSummary(r);
  state_.EndExecution();
  return r;
}

namespace {
// Make and Build: the opening line, the tree, the closing lines.
}  // namespace

// The engine is claimed before the configuration is tested, so a running request is reported even
// if no project is active. Every return after the claim has to call EndExecution, or all later
// requests would be refused.
BuildResult BuildEngine::Make(CPrjProject* project) {
  CPrjConfig* config = project ? project->GetActiveConfig() : nullptr;
  if (!state_.BeginExecution(3)) {
    state_.CheckNotExecuting();
    return -1;
  }
  if (!config) {
    state_.EndExecution();
    return -1;
  }
  MarkConfigForBuild(config);
  BuildLog(msg::kMakeStart, "", "");
  int linked = 0;
  const BuildResult r = BuildConfigTree(config, 1, linked);
  // Both sets must be empty for the next request: a leftover in walked_ would make BuildConfigTree
  // return 0 at once, and a leftover mark would stop MarkConfigForBuild from reaching the
  // sub-projects. A walk that ended early leaves marks behind.
  pending_.clear();
  walked_.clear();
  // The up-to-date text needs a result of 0, no link and no abort; anything else gets the ordinary
  // summary.
  if (!linked && r == 0 && !state_.IsAbortRequested()) {
    BuildLog(0, ConfigHeader(config), "");
    BuildLog(0, "", "");
    BuildLog(msg::kSeparator, "", "");
    BuildLog(msg::kUpToDate, "", "");
    BuildLog(msg::kSeparator, "", "");
    BuildLog(0, "", "");
  } else {
    WriteBuildSummary(r);
  }
  state_.EndExecution();
  return r;
}

// Follows the same sequence as Make with mode 0, so no dates are consulted and the ordinary
// summary is always written.
BuildResult BuildEngine::Build(CPrjProject* project) {
  CPrjConfig* config = project ? project->GetActiveConfig() : nullptr;
  if (!state_.BeginExecution(4)) {
    state_.CheckNotExecuting();
    return -1;
  }
  if (!config) {
    state_.EndExecution();
    return -1;
  }
  MarkConfigForBuild(config);
  BuildLog(msg::kBuildStart, "", "");
  int linked = 0;
  const BuildResult r = BuildConfigTree(config, 0, linked);
  pending_.clear();
  walked_.clear();
  WriteBuildSummary(r);
  state_.EndExecution();
  return r;
}

BuildResult BuildEngine::Link(CPrjProject* project) {
  CPrjConfig* config = project ? project->GetActiveConfig() : nullptr;
  // Shares kind 4 with Build, so a request refused during a link shows the build message.
  if (!state_.BeginExecution(4)) {
    state_.CheckNotExecuting();
    return -1;
  }
  const BuildResult r = config ? LinkConfig(config) : -1;
  WriteBuildSummary(r);
  state_.EndExecution();
  return r;
}

BuildResult BuildEngine::Depend(CPrjProject* project) {
  CPrjConfig* config = project ? project->GetActiveConfig() : nullptr;
  if (!state_.BeginExecution(5)) {
    state_.CheckNotExecuting();
    return -1;
  }
  if (!config) {
    state_.EndExecution();
    return -1;
  }
  BuildLog(msg::kDependStart, "", "");
  // AnalyzeIncludeTree returns 0 at once for a configuration that is not marked, so the marking is
  // what makes the analysis happen.
  MarkConfigForBuild(config);
  const BuildResult r = AnalyzeIncludeTree(config);
  pending_.clear();
  BuildLog(msg::kSeparator, "", "");
  BuildLog(msg::kDependDone, "", "");
  BuildLog(msg::kSeparator, "", "");
  state_.EndExecution();
  return r;
}

}  // namespace kzbld
