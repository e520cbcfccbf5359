// The write-back of OK and Apply (members first, then projects group by
// group), the automatic setup file, the deletion of removed setup files,
// and the work owed at close: project-modified marks, notifications and the
// deferred option-file work, run whether the dialog ended with OK or
// Cancel.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "kzbld/setup.h"
#include "kzopt/paths.h"
#include "kzopt/toolopt.h"
#include "kzprj/config.h"
#include "kzprj/items.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/services.h"
#include "kzprjmod/supfiles.h"
#include "kzsys/drives.h"
#include "kztolopt/settings.h"

namespace kztolopt {

using kzprj::CPrjConfig;
using kzprj::CPrjFileItem;
using kzprj::CPrjProject;

namespace {

// Carries the edited settings from the settings model into the project model and settles the work
// that is still owed when the dialog closes. ApplySettings writes the members first and then the
// projects, where each configuration's groups go in a fixed order and a refused group stops the
// write-back. A set bit in a changed field means not written yet; it is cleared after the write,
// so a stop keeps the rest pending. The writes go through calls_ and leave deferred bits and
// notification flags on the nodes. CloseWork reads those flags once, runs the deferred work and
// then empties the model.
std::string native(const std::string& win) { return kzsys::to_native(win); }

// Creates an empty file, never truncating one that is there: 1 made or
// already there, 0 when it cannot be made.
int create_empty(const std::string& path) {
  // O_EXCL makes the open fail with EEXIST when the path is already there, so an existing file is
  // neither opened nor changed, and that case counts as success.
  const int fd = ::open(native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) return ::close(fd), 1;
  return errno == EEXIST ? 1 : 0;
}

}  // namespace

// The project model calls.

ProjectCalls::~ProjectCalls() = default;
int ProjectCalls::SetProjectType(CPrjProject* p, int type) { return p->SetProjectType(type); }
// ApplyGeneralSettings reads the result as 0 for failed, which stops the write-back, 1 for
// changed, which queues deferred work, and anything else as already so.
int ProjectCalls::SetTargetFile(CPrjConfig* c, const std::string& path) { return kzprj::SetConfigTargetFile(c, path, 1); }
// The code picks the directory: ApplyGeneralSettings passes 2 for the object directory and 3 for
// the list directory. The result is read as for SetTargetFile.
int ProjectCalls::SetConfigDirectory(CPrjConfig* c, int code, const std::string& dir) {
  return kzprj::SetConfigDir(c, code, dir, 1);
}
void ProjectCalls::SetConfigNumber(CPrjConfig* c, int value) { c->SetConfigNumber(value); }
void ProjectCalls::SetConverterSelection(CPrjConfig* c, int value) { c->SetConvert(value); }
void ProjectCalls::SetCallInterface(CPrjConfig* c, int value) { c->SetAbi(value); }
void ProjectCalls::SetCpuName(CPrjConfig* c, const std::string& name) { c->SetCpuName(name); }
// Turns the working copy of the run info into the real one and marks the project modified.
// RestoreWorkingChip copies in the opposite direction.
void ProjectCalls::SaveCpuRunInfo(CPrjConfig* c) {
  c->SetCpuRunInfo(c->GetCpuRunInfoEdit());
  c->MarkProjectModified();
}
void ProjectCalls::SetBusMode(CPrjConfig* c, int mode, int width) {
  c->SetBusMode(mode);
  c->SetBusWidth(width);
}
void ProjectCalls::SetModePin(CPrjConfig* c, int pin) { c->SetModePin(pin); }
void ProjectCalls::SetCsvFile(CPrjConfig* c, const std::string& path) { c->SetCsvFile(path); }
void ProjectCalls::CommitChipInfo(CPrjConfig* c) { kzprjmod::CommitConfigChipInfo(c); }
// The hook runs after the option has been applied and takes it by reference, so o must not be
// null; both callers here test it first. A null member means the configuration's own options.
void ProjectCalls::ApplyToolOption(CPrjConfig* c, kzopt::CTolOpt* o, CPrjFileItem* member, int tool) {
  c->ApplyToolOption(o, member, tool);
  if (kzprjmod::Seams().applied) kzprjmod::Seams().applied(tool, member, *o);
}
int ProjectCalls::RemoveMemberOptions(CPrjConfig* c, CPrjFileItem* member) {
  return kzprjmod::svc::DropIndividualOptions(c, member);
}
// The build flag belongs to a pair of member and configuration, so it is stored in the member
// under the configuration's index.
void ProjectCalls::SetMemberBuild(CPrjConfig* c, CPrjFileItem* member, int build) {
  member->SetLinkedIn(c->GetConfigIndex(), build);
}
void ProjectCalls::SetAliasFile(CPrjConfig* c, const std::string& text) { c->SetAliasFile(text); }
// Empty paths are dropped and the order is kept: a list of a.sup, an empty text and b.sup is
// stored as a.sup, b.sup.
void ProjectCalls::SetSetupFileList(CPrjConfig* c, const std::vector<std::string>& paths) {
  std::vector<std::string> kept;
  for (const std::string& p : paths)
    if (!p.empty()) kept.push_back(p);
  kzprjmod::SetSupfiles(kept, c);
}
// The directory is cut off before the call: C:\prj\a.sup is selected as a.sup.
void ProjectCalls::SetCurrentSetupFile(CPrjConfig* c, const std::string& path) {
  kzprjmod::SetCurrentSupfileByName(kzopt::SplitPathParts(path, kzopt::kPartName | kzopt::kPartExt), c);
}
int ProjectCalls::SetMcuChangeFlag(const std::string& path) { return kzbld::SetMcuChangeFlag(native(path)); }
void ProjectCalls::SetProjectModified(CPrjProject* p) { p->SetProjectModified(); }
void ProjectCalls::RefreshProjectWindowConfig(CPrjConfig* c) { c->ShowConfigInProjectWindow(); }
void ProjectCalls::NotifyManagerInfo(CPrjConfig* c, int kind) { kzprj::NotifyManagerInfo(c, kind); }
void ProjectCalls::RefreshToolFileNames(CPrjConfig* c, int scope, int tool) { c->RefreshToolOptionData(scope, 0, tool); }
void ProjectCalls::SetOptionUpdateTime(CPrjConfig* c, int scope, int tool) { c->SetOptionUpdateTime(scope, tool, nullptr); }
void ProjectCalls::WriteToolOptionFiles(CPrjConfig* c, int scope, int tool) {
  c->WriteToolOptionFiles(scope, tool, nullptr);
}
// Undoes edits to the working copies: the run info being edited is overwritten with the one last
// saved, so it must not run where SaveCpuRunInfo still has to pick the edits up.
void ProjectCalls::RestoreWorkingChip(CPrjConfig* c) {
  kzprjmod::ApplyToConfig(nullptr, c);
  c->SetCpuRunInfoEdit(c->GetCpuRunInfo());
}

// The write-back.

int SettingsModel::ApplySettings() {
  // The member part always returns 1, so the overall result is that of the projects. If a project
  // group stops, the member changes are already written.
  ApplyMemberSettings();
  return ApplyProjectSettings();
}

// Bit 1 of an entry's changed field stands for the build flag and bit 2 for the member's own
// options. Each is cleared after its step, so a second Apply does not repeat it.
int SettingsModel::ApplyMemberSettings() {
  for (auto& [m, mn] : members_) {
    if (!mn->modified) continue;
    SettingProject* pn = FindProject(mn->project);
    for (auto& [name, e] : mn->entries) {
      // An entry without a configuration is passed over with its bits kept, which also keeps the
      // member marked as modified below.
      if (!e.changed || !e.config) continue;
      SettingConfig* node = FindSettingConfig(pn, name);
      // Both pointers may be null here, since the member's project or the configuration name may
      // have no node. The flags make CloseWork mark the project and send the notification.
      auto marks = [&] {
        if (pn) pn->writtenOptions = 1;
        if (node) node->notifyOptions = 1;
      };
      if (e.changed & 1) {
        calls_.SetMemberBuild(e.config, m, e.build);
        marks();
        e.changed &= ~1u;
      }
      if (e.changed & 2) {
        // Own options are applied under the tool index the option object reports. Without own
        // options the member's individual ones are removed instead, and the member follows its
        // configuration.
        if (e.ownOptions && e.option) calls_.ApplyToolOption(e.config, e.option, m, e.option->GetToolIndex());
        else if (!e.ownOptions) calls_.RemoveMemberOptions(e.config, m);
        marks();
        e.changed &= ~2u;
      }
    }
    if (std::all_of(mn->entries.begin(), mn->entries.end(), [](const auto& e) { return e.second.changed == 0; }))
      mn->modified = 0;
  }
  return 1;
}

// Adds deferred bits to the configurations of other projects that link a configuration of this
// one. With only given, just the links to that configuration count; projects of type 3 are passed
// over.
void SettingsModel::MarkLinkingProjects(SettingProject* pn, uint32_t bits, CPrjConfig* only) {
  for (auto& q : projects_) {
    if (q.get() == pn || q->projectType == 3) continue;
    for (auto& [name, node] : q->configs) {
      CPrjConfig* linked = node->config ? node->config->GetLinkedConfig(pn->project) : nullptr;
      if (linked && (!only || linked == only)) node->deferred |= bits;
    }
  }
}

// Writes a changed project type and returns the deferred bits owed by the project's own
// configurations, 0 if there are none. The bits for projects linking this one are set here
// directly.
uint32_t SettingsModel::ApplyProjectType(SettingProject* pn) {
  const int type = pn->projectType;
  CPrjProject* p = pn->project;
  // Type 4 is never written from here, and a node without a project has nothing to write to.
  if (type == 4 || !p) return 0;
  const int old = p->GetProjectType();
  if (type == old) return 0;
  calls_.SetProjectType(p, type);
  // A change into or out of type 2 or 3 affects the projects that link this one; a change between
  // 1 and 4, say, does not.
  if (old == 2 || old == 3 || type == 2 || type == 3) {
    // Every project that links this one links all its configurations anew.
    for (auto& q : projects_) {
      if (q.get() == pn || q->projectType == 3) continue;
      bool links = false;
      // One linking configuration is enough to mark them all, so the search finishes before any
      // bits are set. In 0x404 bit 0x04 stands in the two lower bytes: update time and option
      // files of tool 2.
      for (auto& [name, node] : q->configs)
        links = links || (node->config && node->config->GetLinkedConfig(p));
      if (links)
        for (auto& [name, node] : q->configs) node->deferred |= 0x404;
    }
  }
  // Old and new type differ here, so this is a switch from 1 to 2 or back. 0x1414 holds 0x10 and
  // 0x04 in the two lower bytes, which RunDeferredWork reads as tools 4 and 2.
  return (old == 1 || old == 2) && (type == 1 || type == 2) ? 0x1414 : 0;
}

// Returns 0 at the first group that cannot be written; later groups, configurations and projects
// then stay pending with their bits set. The project type goes first because the general, MCU and
// debug groups work on the project as it then is.
int SettingsModel::ApplyProjectSettings() {
  for (auto& pn : projects_) {
    if (!pn->modified) continue;
    // The bits go to all configurations of the project, including those without changed groups.
    if (const uint32_t bits = ApplyProjectType(pn.get()))
      for (auto& [name, node] : pn->configs) node->deferred |= bits;
    for (auto& [name, node] : pn->configs) {
      if (!node->changedGroups || !node->config) continue;
      // changed points at the group's own field bits, so one loop can tell for any group whether
      // something was written. The options entry has no apply pointer because ApplyToolOptionSet
      // takes the node alone.
      struct Group {
        uint32_t bit;
        uint32_t* changed;
        int (SettingsModel::*apply)(SettingProject*, SettingConfig*);
        bool options;
      };
      // The groups in their order; each written or stopping the write-back.
      const Group groups[4] = {
          {SettingConfig::kGeneral, &node->general.changed, &SettingsModel::ApplyGeneralSettings, false},
          {SettingConfig::kMcu, &node->mcu.changed, &SettingsModel::ApplyMcuSettings, false},
          {SettingConfig::kOptions, &node->options.changed, nullptr, true},
          {SettingConfig::kDebug, &node->debug.changed, &SettingsModel::ApplyDebugSettings, false},
      };
      for (const Group& g : groups) {
        if (!(node->changedGroups & g.bit)) continue;
        // With no debugger type reported, the registered setup files get their MCU change flag
        // before the MCU group is written. The list is the edited one, as the debug group comes
        // later; resetting the mark keeps this from being repeated.
        if (g.bit == SettingConfig::kMcu && host_.DebuggerDllType().empty() && node->mcu.markSetupFiles) {
          for (const std::string& s : node->debug.registered) calls_.SetMcuChangeFlag(s);
          node->mcu.markSetupFiles = 0;
        }
        // Kept to recognise a group that stops halfway.
        const uint32_t before = *g.changed;
        const int ok = g.options ? ApplyToolOptionSet(node.get()) : (this->*g.apply)(pn.get(), node.get());
        auto marks = [&] {
          if (g.options) {
            pn->writtenOptions = 1;
            node->notifyOptions = 1;
          } else {
            pn->writtenGeneral = 1;
            node->notifyMembers = 1;
          }
          if (g.bit == SettingConfig::kMcu) node->mcuWritten = 1;
        };
        if (!ok) {
          // A group may have written some fields before it stopped: if the alias went through and
          // the setup file question was declined, the project still has to be marked as modified
          // at close.
          if (*g.changed != before) marks();
          return 0;
        }
        marks();
        // The group counts as done when no field bit is left in it; the project's modified flag
        // depends on these group bits.
        if (*g.changed == 0) node->changedGroups &= ~g.bit;
      }
    }
    if (std::all_of(pn->configs.begin(), pn->configs.end(), [](const auto& c) { return c.second->changedGroups == 0; }))
      pn->modified = 0;
  }
  return 1;
}

// Writes the changed general fields one by one. A 0 from a path call returns at once with that
// field's bit still set, so the next Apply tries it again.
int SettingsModel::ApplyGeneralSettings(SettingProject* pn, SettingConfig* node) {
  GeneralSettings& g = node->general;
  CPrjConfig* c = node->config;
  if (!g.changed) return 1;
  const int type = pn->project->GetProjectType();
  // Name and directory form one path, so either bit writes both: C:\prj\out and app.abs become
  // C:\prj\out\app.abs. The backslash has to be appended before joining.
  if (g.changed & (GeneralSettings::kTargetName | GeneralSettings::kTargetDir)) {
    std::string dir = g.targetDir;
    kzopt::AppendBackslash(dir);
    const int r = calls_.SetTargetFile(c, dir + g.targetName);
    if (r == 0) return 0;
    if (r == 1) {
      // 0x4040 is bit 0x40 in the two lower bytes: new update time and new option files with scope
      // 0 and tool 6, which replaces the single-tool bits of those bytes.
      node->deferred |= 0x4040;
      // A setting reported unchanged counts as written.
      if (type == 2 || type == 3) MarkLinkingProjects(pn, 0x404, c);
    }
    g.changed &= ~(GeneralSettings::kTargetName | GeneralSettings::kTargetDir);
  }
  if (g.changed & GeneralSettings::kObjectDir) {
    std::string dir = g.objectDir;
    kzopt::AppendBackslash(dir);
    const int r = calls_.SetConfigDirectory(c, 2, dir);
    if (r == 0) return 0;
    if (r == 1) {
      node->deferred |= 0x4040;
      if (type == 4) calls_.SetConfigNumber(c, 1);
    }
    g.changed &= ~GeneralSettings::kObjectDir;
  }
  if (g.changed & GeneralSettings::kListDir) {
    std::string dir = g.listDir;
    kzopt::AppendBackslash(dir);
    const int r = calls_.SetConfigDirectory(c, 3, dir);
    if (r == 0) return 0;
    if (r == 1) node->deferred |= 0x4040;
    g.changed &= ~GeneralSettings::kListDir;
  }
  if (g.changed & GeneralSettings::kConverter) {
    calls_.SetConverterSelection(c, g.converter);
    g.changed &= ~GeneralSettings::kConverter;
  }
  if (g.changed & GeneralSettings::kCallInterface) {
    calls_.SetCallInterface(c, g.callInterface);
    // 0x2f is 0x20 + 0x08 + 0x04 + 0x02 + 0x01, here in all three bytes: file names, update times
    // and option files for tools 3, 2, 0 and 1 and for the scope 3 entry. Tool 4 is left out.
    node->deferred |= 0x2f2f2f;
    if (type == 4) calls_.SetConfigNumber(c, 1);
    g.changed &= ~GeneralSettings::kCallInterface;
  }
  return 1;
}

int SettingsModel::ApplyMcuSettings(SettingProject* pn, SettingConfig* node) {
  McuSettings& m = node->mcu;
  CPrjConfig* c = node->config;
  if (!m.changed) return 1;
  // Refuses a mode pin without a bus mode when the configuration's chip information has a text 37.
  // The user gets a message and is led to the bus mode control; other combinations pass.
  auto bus_ok = [&] {
    std::string t;
    if (kzprjmod::GetChipInfoText(37, t, c) && !t.empty() && m.modePin != 0 && m.busMode == 0) {
      host_.Ask(8109, "E4245W: ﾊﾞｽﾓｰﾄﾞを指定してください。", "", 0);
      host_.ShowBusModeControl();
      return false;
    }
    return true;
  };
  if (m.changed & McuSettings::kCpu) {
    calls_.SetCpuName(c, m.cpuName);
    m.changed &= ~McuSettings::kCpu;
    node->deferred |= 0x4040;
    if (pn->project->GetProjectType() == 4) calls_.SetConfigNumber(c, 1);
  }
  if (m.changed & McuSettings::kRunInfo) {
    calls_.SaveCpuRunInfo(c);
    m.changed &= ~McuSettings::kRunInfo;
  }
  if (m.changed & McuSettings::kBus) {
    // Checked before the write, so a refusal leaves the bit set and the project model untouched by
    // this field.
    if (!bus_ok()) return 0;
    calls_.SetBusMode(c, m.busMode, m.busWidth);
    m.changed &= ~McuSettings::kBus;
  }
  if (m.changed & McuSettings::kModePin) {
    if (!bus_ok()) return 0;
    calls_.SetModePin(c, m.modePin);
    m.changed &= ~McuSettings::kModePin;
  }
  if (m.changed & McuSettings::kCsvFile) {
    calls_.SetCsvFile(c, m.csvFile);
    m.changed &= ~McuSettings::kCsvFile;
  }
  if (m.changed & McuSettings::kChipInfo) {
    calls_.CommitChipInfo(c);
    m.changed &= ~McuSettings::kChipInfo;
  }
  // The check runs again at the end because a new CPU or chip information can make a bus mode
  // necessary although neither the bus nor the pin was changed.
  return bus_ok() ? 1 : 0;
}

int SettingsModel::ApplyToolOptionSet(SettingConfig* node) {
  ToolOptionSet& s = node->options;
  if (!s.changed) return 1;
  // Position i is the bit number in changed, the value is the tool index: bit 0 is tool 1, bit 1
  // is tool 0, and from bit 2 on both agree.
  static const int kTools[6] = {1, 0, 2, 3, 4, 5};
  for (int i = 0; i < 6; ++i) {
    const uint32_t bit = 1u << i;
    if (!(s.changed & bit)) continue;
    if (kzopt::CTolOpt* o = node->Object(kTools[i])) calls_.ApplyToolOption(node->config, o, nullptr, kTools[i]);
    s.changed &= ~bit;
    // Drops what earlier groups queued for this tool in all three bytes: with 0x2f2f2f queued,
    // writing tool 2 leaves 0x2b2b2b. Bit 5 is left alone because 0x20 in the deferred mask means
    // the scope 3 entry, not tool 5.
    if (i < 5) node->deferred &= ~(bit | bit << 8 | bit << 16);
  }
  return 1;
}

int SettingsModel::ApplyDebugSettings(SettingProject* pn, SettingConfig* node) {
  DebugSettings& d = node->debug;
  CPrjConfig* c = node->config;
  if (!d.changed) return 1;
  if (d.changed & DebugSettings::kAlias) {
    calls_.SetAliasFile(c, d.alias);
    d.changed &= ~DebugSettings::kAlias;
  }
  // List and current file are handled together, since a change to either can leave the
  // configuration without a usable setup file. Declining a question returns 0 with both bits still
  // pending.
  if (d.changed & (DebugSettings::kRegistered | DebugSettings::kCurrent)) {
    bool created = false;
    if (d.registered.empty()) {
      if (host_.Ask(8096, "E4232W: ｾｯﾄｱｯﾌﾟﾌｧｲﾙが登録されていません。自動的に登録します。", "", 1) != 1) return 0;
    } else if (d.current.empty()) {
      if (host_.Ask(8097, "E4233W: 有効なｾｯﾄｱｯﾌﾟﾌｧｲﾙが登録されていません。自動的に登録します。", "", 1) != 1) return 0;
    }
    if (d.registered.empty()) {
      const std::string path =
          c->GetConfigDirPath(1) + kzopt::ChangeFileExtension(pn->project->GetProjectFileName(), ".sup");
      // An existing file of that name keeps its contents.
      if (!create_empty(path) && host_.Ask(8053, "E4134W: ﾌｧｲﾙを作成できません。", "\r\n" + path, 1) != 1) return 0;
      // Also reached when the file could not be made but the user chose to go on; the path is
      // registered all the same.
      d.registered.push_back(path);
      calls_.SetSetupFileList(c, d.registered);
      d.changed &= ~DebugSettings::kRegistered;
      created = true;
    } else if (d.changed & DebugSettings::kRegistered) {
      calls_.SetSetupFileList(c, d.registered);
      d.changed &= ~DebugSettings::kRegistered;
    }
    if (d.current.empty()) {
      // The list has at least one entry here, because an empty one was filled just above. The
      // current file is written even if only the list had changed.
      d.current = d.registered.front();
      calls_.SetCurrentSetupFile(c, d.current);
      d.changed &= ~DebugSettings::kCurrent;
      created = true;
    } else if (d.changed & DebugSettings::kCurrent) {
      calls_.SetCurrentSetupFile(c, d.current);
      d.changed &= ~DebugSettings::kCurrent;
    }
    // The list or the current file was chosen here rather than on the page, so the visible pages
    // are loaded again to show it.
    if (created) LoadPageData(shown_mask_);
    DeleteRemovedSetupFiles(d);
  }
  return 1;
}

// Deletes the files taken off the list. One that was registered again meanwhile is kept, compared
// without regard to case, so a removed A.SUP survives if a.sup is in the list.
void SettingsModel::DeleteRemovedSetupFiles(DebugSettings& d) {
  for (const std::string& r : d.removed) {
    if (std::any_of(d.registered.begin(), d.registered.end(),
                    [&](const std::string& s) { return kzopt::EqualNoCase(s, r); }))
      continue;
    const std::string path = native(r);
    if (::access(path.c_str(), F_OK) != 0) continue;
    // A failed deletion is reported but does not stop the write-back. The list is cleared
    // afterwards either way, so it is not tried again at the next Apply.
    if (::unlink(path.c_str()) != 0) host_.Ask(8054, "E4135W: ﾌｧｲﾙを削除できません。", "\r\n" + r, 0);
  }
  d.removed.clear();
}

void SettingsModel::RunDeferredWork(CPrjConfig* c, uint32_t mask) {
  if (!c || !mask) return;
  // Meaning of the bits within each byte of the mask. 0x40 has to stay first, since the loop
  // leaves the table after it.
  static const struct {
    uint32_t bit;
    int scope, tool;
  } kBits[7] = {{0x40, 0, 6}, {0x01, 1, 1}, {0x02, 1, 0}, {0x04, 1, 2}, {0x08, 1, 3}, {0x10, 1, 4}, {0x20, 3, 6}};
  // The highest byte goes first: file names are refreshed, then update times set, and the option
  // files written last, with the names already renewed.
  for (int byte : {2, 1, 0}) {
    const uint32_t b = (mask >> (8 * byte)) & 0xff;
    for (const auto& k : kBits) {
      if (!(b & k.bit)) continue;
      if (byte == 2) calls_.RefreshToolFileNames(c, k.scope, k.tool);
      else if (byte == 1) calls_.SetOptionUpdateTime(c, k.scope, k.tool);
      else calls_.WriteToolOptionFiles(c, k.scope, k.tool);
      // 0x40 covers the rest of its byte: for 0x4044 there is one time call and one write call,
      // both with scope 0 and tool 6, and bit 0x04 causes no call.
      if (k.bit == 0x40) break;
    }
  }
}

void SettingsModel::CloseWork() {
  for (auto& pn : projects_) {
    CPrjProject* p = pn->project;
    if (pn->writtenGeneral || pn->writtenOptions) calls_.SetProjectModified(p);
    for (auto& [name, node] : pn->configs) {
      CPrjConfig* c = node->config;
      if (!c) continue;
      // Window and manager show the active configuration, so changes to others send nothing.
      if (c == p->GetActiveConfig() && (node->notifyOptions || node->notifyMembers)) {
        calls_.RefreshProjectWindowConfig(c);
        if (node->notifyOptions) calls_.NotifyManagerInfo(c, 3);
        if (node->notifyMembers) calls_.NotifyManagerInfo(c, 2);
      }
      // Runs for every configuration node that has a configuration, even in projects without
      // changes of their own, because linking projects receive their bits from another project's
      // write-back.
      RunDeferredWork(c, node->deferred);
      // What V and the MCU page changed in the working copies stays only
      // where the MCU group was written.
      if (!node->mcuWritten) calls_.RestoreWorkingChip(c);
    }
  }
  // With the nodes gone, a second call finds no projects and repeats nothing.
  members_.clear();
  project_index_.clear();
  projects_.clear();
}

}  // namespace kztolopt
