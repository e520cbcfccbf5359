// The transfer between the page records and the nodes: a commit carries the
// marked items of one page into every target in every shown configuration;
// a load merges the targets' nodes into the records and has the shown pages
// reload.
#include <algorithm>

#include "kzopt/paths.h"
#include "kzopt/toolopt.h"
#include "kzprj/config.h"
#include "kzprj/items.h"
#include "kzprj/project.h"
#include "kzprjmod/controller.h"
#include "kztolopt/settings.h"

namespace kztolopt {

using kzprj::CPrjConfig;
using kzprj::CPrjFileItem;
using kzprj::CPrjProject;

namespace {

// Gives null for a null pointer and for an object of another class, so callers can test the result
// in one step.
template <class T>
T* as(kzopt::CTolOpt* o) {
  return dynamic_cast<T*>(o);
}

// A directory as the General page shows it: with its "\", ".\" for none.
std::string shown_dir(const std::string& d) {
  // stored_dir turns ".\" back into an empty string, so a directory that was never set survives
  // being shown and committed.
  if (d.empty()) return ".\\";
  std::string t = d;
  kzopt::AppendBackslash(t);
  return t;
}

// A directory as stored: a leading ".\" dropped.
std::string stored_dir(const std::string& d) { return d.rfind(".\\", 0) == 0 ? d.substr(2) : d; }

std::string full_of(const std::string& dir, const std::string& base) {
  std::string out;
  kzopt::ResolveFullPath(dir, out, base);
  return out;
}

// True also without a project or an active configuration. Callers use it to keep the build
// exclusion of members out of play.
bool single_config(CPrjProject* p) {
  CPrjConfig* c = p ? p->GetActiveConfig() : nullptr;
  return !c || c->GetConfigName(1).empty();
}

// This name is the key both for the member flags of lnkData and for the linker lists cleaned in
// CommitMemberBuild, so both sides must build it the same way.
std::string base_name(CPrjFileItem* m) { return kzopt::SplitPathParts(m->GetItemFileName(), kzopt::kPartName); }

}  // namespace

void GeneralData::Reset() {
  // The marks go in every case; the values are cleared just when something was merged since the
  // last reset.
  changeMask = 0;
  if (!merged) return;
  excludeAvailable = 0;
  merged = 0;
  projectFile.clear();
  targetName.clear();
  targetDir.clear();
  objectDir.clear();
  listDir.clear();
  projectType = 0;
  build = 0;
  // A negative value means "unknown", which LoadPageData tests before it passes the interface on
  // to the other records.
  callInterface = -1;
}

void McuData::Reset() {
  changeMask = 0;
  if (!merged) return;
  merged = 0;
  chipKind.clear();
  targetMcu.clear();
  cpuInfoFile.clear();
  busMode = busWidth = modePin = 0;
  // MergeMcuSettings appends one entry per node, so the list would keep growing over reloads
  // without this.
  targetConfigs.clear();
}

void FillDbgData(DbgData& r, const kzopt::CTolOptDbg& o, const std::string& alias, const std::string& current,
                 const std::vector<std::string>& registered, std::vector<std::string>* removed) {
  r.MergePageData(o, alias, current, registered, removed);
  // setup_data carries the list untyped, so the cast is right just as long as it holds a pointer
  // to a vector of strings, such as the one passed in as removed.
  r.removed = static_cast<std::vector<std::string>*>(r.setup_data);
}

void SettingsModel::MarkToolChanged(SettingProject* pn, SettingConfig* node, int tool) {
  // The range test protects the table below, which has six entries. A null project is allowed: the
  // configuration is still marked.
  if (!node || tool < 0 || tool > 5) return;
  if (pn) pn->modified = 1;
  node->changedGroups |= SettingConfig::kOptions;
  // The index is the slot used with node->Object. The first two bits are swapped against the
  // slots: the compiler, slot 0, has bit 2 and the assembler, slot 1, has bit 1.
  static const uint32_t kBits[6] = {2, 1, 4, 8, 16, 32};
  node->options.changed |= kBits[tool];
}

unsigned SettingsModel::AskMcuReset(bool linker_part, bool* asked) {
  // Bit 1 stands for the linker options and bit 2 for the debugger's memory map. The text lists
  // both parts in any case, with "none" for a part that will not be reset.
  unsigned flags = 0;
  std::string list = host_.Text(8659, "\r\n    [初期化されるﾘﾝｶｵﾌﾟｼｮﾝ]\r\n");
  const std::string none = host_.Text(8663, "        なし\r\n");
  if (linker_part && lnkData.flag[27] && lnkData.flag[28]) {
    flags |= 1;
    list += host_.Text(8660,
                       "        ROM/RAM領域の設定を内蔵ROM/RAM領域に設定\r\n        ｾｸｼｮﾝの設定をすべて解除\r\n"
                       "        自動配置ﾓｰﾄﾞ2(ﾘﾝｶによる配置)\r\n        配置に関する警告を出力\r\n");
  } else {
    list += none;
  }
  list += host_.Text(8661, "\r\n    [ﾃﾞﾊﾞｯｸﾞ]\r\n");
  if (host_.DebuggerDllType().empty()) {
    flags |= 2;
    list += host_.Text(8662, "        ﾒﾓﾘﾏｯﾌﾟ : 内蔵ROM/RAM領域に設定\r\n");
  } else {
    list += none;
  }
  // Tells whether there was something to ask, not what the user answered; it is set before the
  // question appears.
  if (asked) *asked = flags != 0;
  // With nothing to reset, no question is shown. Any answer other than 6 drops the whole reset, as
  // the parts cannot be accepted singly.
  if (flags && host_.Ask(8305, "I0101W: ﾀｰｹﾞｯﾄMCUが変更されました。", list, 4) != 6) flags = 0;
  return flags;
}

void SettingsModel::CommitPageData(int page) {
  modified_ = true;
  host_.Modified();
  int reload = 0;
  unsigned reset_flags = 0;
  // The question comes before the loop, so the user answers once and the answer holds for every
  // target and configuration.
  if (page == kPageMcu && (mcuData.changeMask & McuData::kGroup) && (mcuData.changeMask & McuData::kCpu))
    reset_flags = AskMcuReset(true, nullptr);
  CPrjProject* last = nullptr;
  const int tool = ToolOfPage(page);
  for (const Target& t : targets_) {
    if (t.kind == kKindProject) {
      SettingProject* pn = FindProject(t.project);
      if (!pn) continue;
      for (const std::string& name : shown_) {
        SettingConfig* node = FindSettingConfig(pn, name);
        // A project need not have every shown configuration; those it lacks are skipped.
        if (!node) continue;
        switch (page) {
          case kPageGeneral: CommitGeneralData(pn, node); break;
          case kPageMcu:
            CommitMcuData(pn, node);
            // CommitMcuData goes first, so the node already holds the new MCU when its dependent
            // settings are reset.
            if (reset_flags && ResetForMcuChange(node, reset_flags)) reload = 1;
            break;
          case kPageCompiler:
            if (auto* o = as<kzopt::CTolOptCpl>(node->Object(0))) ApplyCplData(*o, cplData);
            MarkToolChanged(pn, node, 0);
            break;
          case kPageAssembler:
            if (auto* o = as<kzopt::CTolOptAsm>(node->Object(1))) ApplyAsmData(*o, asmData);
            MarkToolChanged(pn, node, 1);
            break;
          case kPageLinker:
            if (auto* o = as<kzopt::CTolOptLnk>(node->Object(2))) ApplyLnkData(*o, lnkData);
            MarkToolChanged(pn, node, 2);
            break;
          case kPageLibrarian:
            if (auto* o = as<kzopt::CTolOptLib>(node->Object(3))) ApplyLibData(*o, libData);
            MarkToolChanged(pn, node, 3);
            break;
          case kPageConverter:
            // The converter page keeps two things in different places: which converter is used
            // lives in the general settings, its options in tool slot 4. One commit writes one of
            // the two.
            if (cnvData.mask & CnvData::kSelectionGroup) {
              if (cnvData.mask & CnvData::kSelection) {
                pn->modified = 1;
                node->general.converter = cnvData.convert;
                node->general.changed |= GeneralSettings::kConverter;
                node->changedGroups |= SettingConfig::kGeneral;
              }
            } else {
              if (auto* o = as<kzopt::CTolOptCnv>(node->Object(4))) ApplyCnvData(*o, cnvData);
              MarkToolChanged(pn, node, 4);
            }
            break;
          case kPageDebug: CommitDbgData(pn, node); break;
          default: break;
        }
      }
      // Remembered for ContextAfterGeneral, which resolves relative directories against this
      // project's directory.
      last = t.project;
      continue;
    }
    if (!t.member) continue;
    // A member takes part in two pages at most: General, for its build flag, and the page of the
    // tool that handles its kind of source.
    const bool source_page = (t.kind == kKindAsm && page == kPageAssembler) ||
                             ((t.kind == kKindC || t.kind == kKindCpp) && page == kPageCompiler);
    if (page != kPageGeneral && !source_page) continue;
    // With a single configuration there is no build exclusion to store for a member.
    if (page == kPageGeneral && single_config(t.project)) continue;
    SettingMember* mn = FindMember(t.member);
    if (!mn) continue;
    for (const std::string& name : shown_) {
      SettingMemberConfig* e = mn->Find(name);
      if (!e) continue;
      if (page == kPageGeneral) CommitMemberBuild(mn, e, name);
      else CommitMemberOptions(mn, e, name, page, reload);
    }
  }
  (void)tool;
  // The reload rebuilds the records from the nodes, so it replaces the cheaper update by
  // ContextAfterGeneral. That update reads the change masks, which is why they are cleared last.
  if (reload) LoadPageData(shown_mask_);
  else if (shown_mask_ == kKindProject && last) ContextAfterGeneral(last);
  ClearRecordMasks();
}

// Just the marks are dropped; the values stay for the pages to show. A mark left behind would send
// its item to the targets again with the next commit.
void SettingsModel::ClearRecordMasks() {
  generalData.changeMask = 0;
  lnkData.ClearChanges();
  asmData.ClearChanges();
  cplData.ClearChanges();
  cnvData.mask = 0;
  libData.mask = 0;
  dbgData.mask = 0;
  mcuData.changeMask = 0;
}

void SettingsModel::CommitMemberOptions(SettingMember* mn, SettingMemberConfig* e, const std::string& name, int page,
                                        int& reload) {
  const bool is_asm = page == kPageAssembler;
  const int tool = is_asm ? 1 : 0;
  const uint32_t mask = is_asm ? asmData.mask : cplData.mask;
  const uint32_t back = is_asm ? AsmData::kBackToCommon : CplData::kBackToCommon;
  // Applies the marked items to one option object, either the member's existing copy or a new one;
  // a null or differently typed object is left alone.
  auto apply = [&](kzopt::CTolOpt* o) {
    if (is_asm) {
      if (auto* a = as<kzopt::CTolOptAsm>(o)) ApplyAsmData(*a, asmData);
    } else if (auto* c = as<kzopt::CTolOptCpl>(o)) {
      ApplyCplData(*c, cplData);
    }
  };
  // Back to common: the member gives up its own copy and refers to the configuration's options
  // again. Without a copy there is nothing to undo and the member is not marked as modified.
  if (mask & back) {
    if (!e->ownOptions) return;
    reload = 1;
    e->owned.reset();
    // The pointer referred to the object just destroyed, so it is cleared at once. It stays null
    // when the project or configuration cannot be found below.
    e->option = nullptr;
    e->ownOptions = 0;
    e->changed |= 2;
    mn->modified = 1;
    SettingProject* pn = FindProject(mn->project);
    if (SettingConfig* node = FindSettingConfig(pn, name)) e->option = node->Object(tool);
    return;
  }
  if (e->ownOptions) {
    apply(e->option);
  } else {
    if (!e->option) return;
    // Until now the member shares the configuration's option object. Editing that in place would
    // change every member that uses it, so the edit goes into a copy.
    std::unique_ptr<kzopt::CTolOpt> copy;
    if (is_asm) {
      if (auto* a = as<kzopt::CTolOptAsm>(e->option)) copy = std::make_unique<kzopt::CTolOptAsm>(*a);
    } else if (auto* c = as<kzopt::CTolOptCpl>(e->option)) {
      copy = std::make_unique<kzopt::CTolOptCpl>(*c);
    }
    // An option object of an unexpected class yields no copy, and the entry stays as it was.
    if (!copy) return;
    apply(copy.get());
    // The order matters: after the move copy is empty, so the pointer has to be taken from owned.
    e->owned = std::move(copy);
    e->option = e->owned.get();
    // A first own copy changes the icon and the back-to-common state.
    reload = 1;
  }
  e->ownOptions = 1;
  // Bit 2 marks the member's options; CommitMemberBuild uses bit 1 for the build flag.
  e->changed |= 2;
  mn->modified = 1;
}

void SettingsModel::CommitMemberBuild(SettingMember* mn, SettingMemberConfig* e, const std::string& name) {
  // MergeBuildFlag uses 2 for members that differ. That is no real choice, so it must not be
  // written back.
  if (generalData.build > 1) return;
  e->build = generalData.build;
  e->changed |= 1;
  mn->modified = 1;
  SettingProject* pn = FindProject(mn->project);
  SettingConfig* node = FindSettingConfig(pn, name);
  // The build flag is already stored by now; a missing configuration skips just the tool part.
  if (!node) return;
  const int kind = mn->member->GetFileKind();
  // A member of one of these kinds that is no longer built must not stay named in the linker's
  // per-module lists. LoadPageData walks the same three kinds for the linker page.
  if (e->build == 0 && (kind == 1 || kind == 14 || kind == 2)) {
    if (auto* l = as<kzopt::CTolOptLnk>(node->Object(2))) {
      // Every entry of the module, not only the first.
      const std::string base = base_name(mn->member);
      // The call in the condition does the work: each round removes one entry, and the loop ends
      // when none is left.
      while (l->RemoveAlsfFile(base)) {
      }
      while (l->RemoveAlrfFile(base)) {
      }
    }
  }
  // Building or excluding a member alters what the linker and the librarian work on, so both are
  // marked in either direction.
  MarkToolChanged(pn, node, 2);
  MarkToolChanged(pn, node, 3);
}

void SettingsModel::CommitGeneralData(SettingProject* pn, SettingConfig* node) {
  const uint32_t m = generalData.changeMask;
  if (!m || !node) return;
  pn->modified = 1;
  if (!(m & GeneralData::kGroup)) return;
  // Takes the node as an argument because the type and the call interface also change
  // configurations other than the one being committed.
  auto mark = [](SettingConfig* n, uint32_t bit) {
    n->general.changed |= bit;
    n->changedGroups |= SettingConfig::kGeneral;
  };
  // The type belongs to the whole project, so every configuration gets a matching target
  // extension, not just the shown ones.
  if (m & GeneralData::kType) {
    pn->projectType = generalData.projectType;
    // Indexed by type - 1: type 3 picks ".lib". Type 4 has no extension and is kept out by the
    // range test below.
    static const char* const kExt[4] = {".abs", ".rel", ".lib", nullptr};
    const int type = generalData.projectType;
    if (type >= 1 && type <= 3)
      for (auto& [n, c] : pn->configs) {
        const std::string renamed = kzopt::ChangeFileExtension(c->general.targetName, kExt[type - 1]);
        // An empty result would wipe the target name, so the old one is kept.
        if (renamed.empty()) continue;
        c->general.targetName = renamed;
        mark(c.get(), GeneralSettings::kTargetName);
      }
  }
  // Runs after the type change, so a name the user typed wins over one that was merely given a new
  // extension.
  if (m & GeneralData::kTargetName) {
    node->general.targetName = generalData.targetName;
    mark(node, GeneralSettings::kTargetName);
  }
  if (m & GeneralData::kTargetDir) {
    node->general.targetDir = stored_dir(generalData.targetDir);
    mark(node, GeneralSettings::kTargetDir);
  }
  if (m & GeneralData::kObjectDir) {
    node->general.objectDir = stored_dir(generalData.objectDir);
    mark(node, GeneralSettings::kObjectDir);
  }
  if (m & GeneralData::kListDir) {
    node->general.listDir = stored_dir(generalData.listDir);
    mark(node, GeneralSettings::kListDir);
  }
  // Tests the type as already updated above, so switching to type 4 in the same commit also skips
  // the call interface.
  if ((m & GeneralData::kCallInterface) && pn->projectType != 4) {
    // Normally the interface is set in all configurations of the project at once. With Ctrl, Alt
    // and Shift held, just the configuration being committed gets it.
    if (host_.CtrlAltShift()) {
      node->general.callInterface = generalData.callInterface;
      mark(node, GeneralSettings::kCallInterface);
    } else {
      for (auto& [n, c] : pn->configs) {
        c->general.callInterface = generalData.callInterface;
        mark(c.get(), GeneralSettings::kCallInterface);
      }
    }
  }
}

void SettingsModel::CommitMcuData(SettingProject* pn, SettingConfig* node) {
  const uint32_t m = mcuData.changeMask;
  if (!m || !node) return;
  pn->modified = 1;
  if (!(m & McuData::kGroup)) return;
  McuSettings& s = node->mcu;
  auto mark = [&](uint32_t bit) {
    s.changed |= bit;
    node->changedGroups |= SettingConfig::kMcu;
  };
  if (m & McuData::kCpu) s.cpuName = mcuData.targetMcu, mark(McuSettings::kCpu);
  // Mode and width share one mark, so they are written as a pair.
  if (m & McuData::kBus) s.busMode = mcuData.busMode, s.busWidth = mcuData.busWidth, mark(McuSettings::kBus);
  if (m & McuData::kModePin) s.modePin = mcuData.modePin, mark(McuSettings::kModePin);
  // This mark and the next copy no value from the record; they just flag the data as changed.
  if (m & McuData::kChipReloaded) mark(McuSettings::kRunInfo);
  if (m & McuData::kCpuInfoChanged) mark(McuSettings::kChipInfo);
  if (m & McuData::kCsvFile) s.csvFile = mcuData.cpuInfoFile, mark(McuSettings::kCsvFile);
}

void SettingsModel::CommitDbgData(SettingProject* pn, SettingConfig* node) {
  const uint32_t m = dbgData.mask;
  if (!m || !node) return;
  pn->modified = 1;
  if (m & DbgData::kGroupOptions) {
    if (m & DbgData::kOptions) {
      if (auto* o = as<kzopt::CTolOptDbg>(node->Object(5))) ApplyDbgData(*o, dbgData);
      MarkToolChanged(pn, node, 5);
    }
    if (m & DbgData::kAlias) {
      // Page record and node use different names: first_setup becomes the alias, and second_setup
      // below becomes the current setup.
      node->debug.alias = dbgData.first_setup;
      node->debug.changed |= DebugSettings::kAlias;
      node->changedGroups |= SettingConfig::kDebug;
    }
  }
  if (m & DbgData::kGroupSetup) {
    if (m & DbgData::kCurrent) {
      node->debug.current = dbgData.second_setup;
      node->debug.changed |= DebugSettings::kCurrent;
      node->changedGroups |= SettingConfig::kDebug;
    }
    if (m & DbgData::kRegistered) {
      // The whole list is replaced, not extended, so setups dropped on the page disappear here as
      // well.
      node->debug.registered = dbgData.setups;
      node->debug.changed |= DebugSettings::kRegistered;
      node->changedGroups |= SettingConfig::kDebug;
    }
  }
}

// Returns 1 just when the linker options were rewritten, which tells CommitPageData to reload the
// records. The project itself is not marked here; the callers do that.
int SettingsModel::ResetForMcuChange(SettingConfig* node, unsigned flags) {
  if (!node) return 0;
  if (flags && host_.DebuggerDllType().empty()) node->mcu.markSetupFiles = 1;
  if (!(flags & 1)) return 0;
  auto* l = as<kzopt::CTolOptLnk>(node->Object(2));
  if (!l || !node->config) return 0;
  node->config->ApplyAutoRomRamAreas(0, l);
  node->changedGroups |= SettingConfig::kOptions;
  // Same bit that MarkToolChanged uses for the linker, slot 2.
  node->options.changed |= 4;
  return 1;
}

// Passes edited project facts to the records of the other pages without a full reload. It works
// from the change masks, so it must run before ClearRecordMasks.
void SettingsModel::ContextAfterGeneral(CPrjProject* last) {
  const std::string base = last ? last->GetProjectDirText() : "";
  const uint32_t g = generalData.changeMask;
  if (g & GeneralData::kGroup) {
    if (g & GeneralData::kType) lnkData.project_type = generalData.projectType;
    if (g & GeneralData::kCallInterface) {
      // The compiler record has no abi field of its own in use here; the value goes into
      // page_value[2].
      asmData.abi = cplData.page_value[2] = lnkData.abi = libData.abi = generalData.callInterface;
    }
    // An empty directory or name can mean that the targets differ. A path built from it would be
    // wrong, so the old one stays.
    if ((g & (GeneralData::kType | GeneralData::kTargetName | GeneralData::kTargetDir)) &&
        !generalData.targetDir.empty() && !generalData.targetName.empty()) {
      // Directory "out\" and name "app.abs" give the full path of out\app.abs below the project
      // directory.
      const std::string out = full_of(generalData.targetDir, base) + generalData.targetName;
      cnvData.target_path = lnkData.load_module = libData.target_path = out;
    }
    if ((g & GeneralData::kListDir) && !generalData.listDir.empty()) lnkData.list_dir = full_of(generalData.listDir, base);
    if (g & (GeneralData::kTargetName | GeneralData::kTargetDir | GeneralData::kObjectDir | GeneralData::kListDir))
      host_.RefreshOptionTexts();
  }
  const uint32_t m = mcuData.changeMask;
  if (m & McuData::kGroup) {
    if (m & McuData::kCpu) cplData.cpu_name = asmData.cpu_name = lnkData.cpu_name = libData.mcu = mcuData.targetMcu;
    if (m & McuData::kCsvFile)
      cplData.cpu_file = asmData.cpu_file = lnkData.cpu_file = libData.cpu_file = mcuData.cpuInfoFile;
  }
}

// Loading.

void SettingsModel::MergeGeneralSettings(const GeneralSettings& g, int type) {
  GeneralData& d = generalData;
  // The first node supplies the values as they are. Each later one is compared with them, and a
  // difference leaves an empty text or -2, which the page shows as undecided.
  if (!d.merged) {
    d.Reset();
    d.merged = 1;
    d.projectType = type;
    d.targetName = g.targetName;
    d.targetDir = shown_dir(g.targetDir);
    d.objectDir = shown_dir(g.objectDir);
    d.listDir = shown_dir(g.listDir);
    d.callInterface = g.callInterface;
    return;
  }
  // Once -2 it stays so, as no real type equals it: the types 1, 1, 3 give 1, 1, -2.
  if (d.projectType != type) d.projectType = -2;
  if (d.targetName != g.targetName) d.targetName.clear();
  // Compared in the shown form, so "obj" and "obj\" count as equal. The empty test keeps an
  // already undecided directory from being looked at again.
  if (!d.targetDir.empty() && d.targetDir != shown_dir(g.targetDir)) d.targetDir.clear();
  if (!d.objectDir.empty() && d.objectDir != shown_dir(g.objectDir)) d.objectDir.clear();
  if (!d.listDir.empty() && d.listDir != shown_dir(g.listDir)) d.listDir.clear();
  if (d.callInterface != g.callInterface) d.callInterface = -2;
}

void SettingsModel::MergeBuildFlag(uint8_t b) {
  if (!generalData.merged) {
    generalData.Reset();
    generalData.merged = 1;
    generalData.build = b;
  } else if (generalData.build != b) {
    // Members with the flags 1, 0, 1 give 1, 2, 2: the value 2 means mixed and no later member
    // changes it back.
    generalData.build = 2;
  }
}

void SettingsModel::MergeMcuSettings(const McuSettings& s, CPrjConfig* c) {
  McuData& d = mcuData;
  std::string kind;
  // A null configuration counts as having no chip kind, without a call to GetChipInfoText.
  const bool has_kind = c && kzprjmod::GetChipInfoText(1, kind, c);
  if (!d.merged) {
    d.Reset();
    d.merged = 1;
    if (has_kind) d.chipKind = kind;
    d.targetMcu = s.cpuName;
    d.busMode = s.busMode;
    d.busWidth = s.busWidth;
    d.modePin = s.modePin;
    d.cpuInfoFile = s.csvFile;
  } else {
    // An emptied kind is final. It is also emptied when one configuration has no kind at all,
    // since the text would not hold for that one.
    if (!d.chipKind.empty() && (!has_kind || kind != d.chipKind)) d.chipKind.clear();
    if (d.targetMcu != s.cpuName) d.targetMcu.clear();
    if (d.busMode != s.busMode) d.busMode = -2;
    if (d.busWidth != s.busWidth) d.busWidth = -2;
    if (d.modePin != s.modePin) d.modePin = -2;
    if (d.cpuInfoFile != s.csvFile) d.cpuInfoFile.clear();
  }
  // Runs for the first node as well, so the list has one entry per merged configuration.
  d.targetConfigs.push_back(c);
}

void SettingsModel::LoadPageData(uint32_t mask) {
  current_project_ = nullptr;
  current_config_ = nullptr;
  const size_t n = targets_.size(), c = shown_.size();
  // Ends up as 2 for several projects, 1 for a single project and 0 as soon as something other
  // than projects is selected.
  mode_ = -1;
  // Needs projects and nothing else; a selection that mixes projects with members takes the second
  // half of the method.
  if (mask == kKindProject) {
    mode_ = 2;
    generalData.Reset();
    asmData.Reset();
    asmData.own = 0;
    lnkData.Reset(1);
    cplData.Reset();
    cplData.own = 0;
    cnvData.ResetPageData();
    libData.ResetPageData();
    dbgData.ResetPageData();
    dbgData.configDir.clear();
    dbgData.config = nullptr;
    mcuData.Reset();
    std::string out_file, list_path;
    for (const Target& t : targets_) {
      SettingProject* pn = t.kind == kKindProject ? FindProject(t.project) : nullptr;
      if (!pn) continue;
      CPrjProject* p = pn->project;
      const std::string base = p->GetProjectDirText();
      // Module names make sense for one project at a time, so the linker's member list is built
      // just then.
      if (n == 1) {
        static const int kKinds[3] = {1, 14, 2};
        for (int kind : kKinds)
          for (auto pos = p->GetMemberListOfKind(kind); pos;) {
            CPrjFileItem* m = p->GetNextMemberOfKind(pos, kind);
            if (!m) continue;
            SettingMember* mn = FindMember(m);
            // Turns false when a single shown configuration excludes the member.
            bool built_everywhere = true;
            if (mn)
              for (const std::string& name : shown_)
                if (SettingMemberConfig* e = mn->Find(name); e && !e->build) built_everywhere = false;
            const std::string name = base_name(m);
            if (!mn || built_everywhere) {
              lnkData.SetMemberFlags(name, 0);
            } else {
              const auto& list = lnkData.members();
              const bool there = std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == name; });
              // Two members can share a base name. Flags set earlier for that name are kept; a new
              // name starts with kNoListFile.
              lnkData.SetMemberFlags(name, there ? lnkData.GetMemberFlags(name) : uint16_t{LnkData::kNoListFile});
            }
          }
      }
      CPrjConfig* last_config = nullptr;
      for (const std::string& name : shown_) {
        SettingConfig* node = FindSettingConfig(pn, name);
        if (!node) continue;
        last_config = node->config;
        const std::string full_out = full_of(node->general.targetDir, base) + node->general.targetName;
        const std::string full_list = full_of(node->general.listDir, base);
        // This test must come before MergeGeneralSettings, which sets merged. Placed after it, the
        // first configuration would be compared with empty paths and both would be lost.
        if (!generalData.merged) {
          out_file = full_out;
          list_path = full_list;
        } else {
          // An emptied path stays empty, since later configurations differ from it too. Empty then
          // means there is no common path to pass on.
          if (out_file != full_out) out_file.clear();
          if (list_path != full_list) list_path.clear();
        }
        MergeGeneralSettings(node->general, pn->projectType);
        if (auto* o = as<kzopt::CTolOptCpl>(node->Object(0))) FillCplData(cplData, *o);
        if (auto* o = as<kzopt::CTolOptAsm>(node->Object(1))) FillAsmData(asmData, *o);
        if (auto* o = as<kzopt::CTolOptLnk>(node->Object(2))) FillLnkData(lnkData, *o);
        if (auto* o = as<kzopt::CTolOptLib>(node->Object(3))) FillLibData(libData, *o);
        // The selected converter is merged even when the node has no converter option object, as
        // it comes from the general settings.
        FillCnvSelection(cnvData, node->general.converter);
        if (auto* o = as<kzopt::CTolOptCnv>(node->Object(4))) FillCnvData(cnvData, *o);
        MergeMcuSettings(node->mcu, node->config);
        // The directory was cleared above and is known just for exactly one project in one
        // configuration.
        if (n == 1 && c == 1) dbgData.configDir = full_of(node->general.configDir, base);
        if (auto* o = as<kzopt::CTolOptDbg>(node->Object(5)))
          FillDbgData(dbgData, *o, node->debug.alias, node->debug.current, node->debug.registered,
                      &node->debug.removed);
      }
      if (n == 1) {
        mode_ = 1;
        current_project_ = p;
        generalData.projectFile = full_of(base, "") + p->GetProjectFileName();
        // The items below belong to one particular configuration, so they are set just when a
        // single one is shown.
        if (c == 1) {
          current_config_ = last_config;
          dbgData.config = last_config;
          // The librarian's file list: the objects the configuration's
          // members give it (as its option file's -a lines name them).
          for (kzprj::ListPos pos = last_config ? last_config->GetFirstConfigMemberPosition() : nullptr; pos;)
            if (kzprj::CPrjMember* m = CPrjConfig::GetNextConfigMember(pos);
                m && m->GetFileKind() != 5 && m->IsLinkedIn(last_config->GetConfigIndex()))
              if (std::string object = m->GetMemberOutputFile(last_config, 2); !object.empty())
                libData.objects.push_back(object);
        }
      }
    }
    // An empty name means none or differing ones; the other records then keep what their own load
    // gave them.
    if (!mcuData.targetMcu.empty())
      cplData.cpu_name = asmData.cpu_name = lnkData.cpu_name = libData.mcu = mcuData.targetMcu;
    if (!mcuData.cpuInfoFile.empty())
      cplData.cpu_file = asmData.cpu_file = lnkData.cpu_file = libData.cpu_file = mcuData.cpuInfoFile;
    // Leaves out the undecided -2 as well as 0. The interface test below accepts 0, since that is
    // a valid value there.
    if (generalData.projectType > 0) lnkData.project_type = generalData.projectType;
    if (generalData.callInterface >= 0)
      asmData.abi = cplData.page_value[2] = lnkData.abi = libData.abi = generalData.callInterface;
    if (!out_file.empty()) cnvData.target_path = lnkData.load_module = libData.target_path = out_file;
    if (!list_path.empty()) lnkData.list_dir = list_path;
    static const int kOrder[8] = {kPageGeneral, kPageAssembler, kPageCompiler, kPageLinker,
                                  kPageLibrarian, kPageConverter, kPageDebug, kPageMcu};
    // The pages reload last, once every record holds the shared facts. Just the first three in the
    // order get the mode; the others are passed 0.
    for (int i = 0; i < 8; ++i) host_.ReloadPage(kOrder[i], i < 3 ? mode_ : 0);
    return;
  }
  mode_ = 0;
  generalData.Reset();
  // True when the mask has no bits beyond projects, C, C++ and kKindMember8. A selection of C and
  // assembler sources fails both tests and gets just the build flag on the General page.
  const bool cpl = (mask & ~(kKindProject | kKindC | kKindCpp | kKindMember8)) == 0;
  const bool asm_ = !cpl && (mask & ~(kKindProject | kKindAsm | kKindMember8)) == 0;
  if (cpl) cplData.Reset(), cplData.own = 0;
  if (asm_) asmData.Reset(), asmData.own = 0;
  CPrjConfig* candidate = nullptr;
  // Tells "no project seen yet" from "projects differ", since current_project_ is null in both
  // cases.
  bool project_known = false;
  auto note_project = [&](CPrjProject* p) {
    if (!project_known) {
      current_project_ = p;
      project_known = true;
    } else if (current_project_ != p) {
      current_project_ = nullptr;
    }
  };
  for (const Target& t : targets_) {
    if (cpl || asm_) {
      if (t.kind == kKindProject) {
        SettingProject* pn = FindProject(t.project);
        if (!pn) continue;
        for (const std::string& name : shown_)
          if (SettingConfig* node = FindSettingConfig(pn, name)) {
            if (cpl) {
              if (auto* o = as<kzopt::CTolOptCpl>(node->Object(0))) FillCplData(cplData, *o);
            } else if (auto* o = as<kzopt::CTolOptAsm>(node->Object(1))) {
              FillAsmData(asmData, *o);
            }
          }
        // back() must not be called on an empty list, hence the test of c.
        SettingConfig* lastn = c ? FindSettingConfig(pn, shown_.back()) : nullptr;
        candidate = lastn ? lastn->config : nullptr;
        note_project(t.project);
        continue;
      }
      const bool source = cpl ? (t.kind == kKindC || t.kind == kKindCpp) : t.kind == kKindAsm;
      SettingMember* mn = source ? FindMember(t.member) : nullptr;
      if (!mn) continue;
      for (const std::string& name : shown_) {
        SettingMemberConfig* e = mn->Find(name);
        if (!e) continue;
        // One member whose project has more than one configuration is enough to offer the
        // exclusion.
        if (!single_config(mn->project)) generalData.excludeAvailable = 1;
        MergeBuildFlag(e->build);
        if (cpl) {
          // e->option is either the member's own copy or the configuration's shared object, so the
          // merge shows what is in effect.
          if (auto* o = as<kzopt::CTolOptCpl>(e->option)) FillCplData(cplData, *o);
          // A single member with its own copy sets the flag for the whole selection.
          if (e->ownOptions) cplData.own = 1;
        } else {
          if (auto* o = as<kzopt::CTolOptAsm>(e->option)) FillAsmData(asmData, *o);
          if (e->ownOptions) asmData.own = 1;
        }
        candidate = e->config;
      }
      note_project(mn->project);
      continue;
    }
    // With mixed kinds of sources no tool page applies, so projects are passed over and just the
    // build flags are merged.
    if (t.kind == kKindProject || !t.member) continue;
    SettingMember* mn = FindMember(t.member);
    if (!mn) continue;
    for (const std::string& name : shown_)
      if (SettingMemberConfig* e = mn->Find(name)) {
        if (!single_config(mn->project)) generalData.excludeAvailable = 1;
        MergeBuildFlag(e->build);
      }
  }
  // A current configuration exists just for one common project and one shown configuration.
  if (current_project_ && c == 1 && (cpl || asm_)) current_config_ = candidate;
  if (cpl) host_.ReloadPage(kPageCompiler, 0);
  if (asm_) host_.ReloadPage(kPageAssembler, 0);
  host_.ReloadPage(kPageGeneral, 0);
}

// The copy keys.

void SettingsModel::CopyKey(char letter, int selected_count) {
  // The keys work on one selected project with nothing but projects in the selection.
  if (shown_mask_ != kKindProject || selected_count != 1 || targets_.empty()) return;
  SettingProject* pn = FindProject(targets_.front().project);
  if (!pn) return;
  if (letter == 'C') {
    // The source is kept as a pointer to the node. With several configurations shown, the previous
    // source stays in place.
    if (shown_.size() == 1) copy_source_ = FindSettingConfig(pn, shown_.front());
    return;
  }
  if (!copy_source_) return;
  // V copies everything, M the MCU, A the assembler, L the linker, P the compiler, T the converter
  // and B the librarian. Other letters leave before anything is touched.
  static const char kLetters[] = "VMALPTB";
  if (!std::char_traits<char>::find(kLetters, 7, letter)) return;
  SettingConfig* src = copy_source_;
  bool changed = false;
  for (const std::string& name : shown_) {
    SettingConfig* node = FindSettingConfig(pn, name);
    // The source may be among the shown configurations and must not be copied onto itself.
    if (!node || node == src) continue;
    auto mcu = [&](bool linker_part) {
      // Leaves the MCU alone while debugging. For V the tool options after it are still copied.
      if (host_.Debugging()) return;
      if (src->config && node->config) {
        // Working copies: restored at close unless the MCU group is written.
        node->config->GetWorkChipInfoList() = src->config->GetWorkChipInfoList();
        node->config->SetCpuRunInfoEdit(src->config->GetCpuRunInfoEdit());
      }
      unsigned flags = 0;
      // The names must be compared before the copy below makes them equal; the same MCU needs no
      // reset and no question.
      if (node->mcu.cpuName != src->mcu.cpuName) flags = AskMcuReset(linker_part, nullptr);
      node->mcu.cpuName = src->mcu.cpuName;
      node->mcu.busMode = src->mcu.busMode;
      node->mcu.busWidth = src->mcu.busWidth;
      node->mcu.modePin = src->mcu.modePin;
      node->mcu.csvFile = src->mcu.csvFile;
      node->mcu.changed |= 1 | 2 | 4 | 8 | 16 | 32;
      node->changedGroups |= SettingConfig::kMcu;
      pn->modified = 1;
      if (flags) ResetForMcuChange(node, flags);
    };
    auto take = [&](int tool) {
      kzopt::CTolOpt* to = node->Object(tool);
      kzopt::CTolOpt* from = src->Object(tool);
      if (!to || !from) return;
      switch (tool) {
        case 0: if (auto* a = as<kzopt::CTolOptCpl>(to)) *a = *as<kzopt::CTolOptCpl>(from); break;
        case 1: if (auto* a = as<kzopt::CTolOptAsm>(to)) a->Assign(as<kzopt::CTolOptAsm>(from)); break;
        case 2: if (auto* a = as<kzopt::CTolOptLnk>(to)) a->Assign(as<kzopt::CTolOptLnk>(from)); break;
        case 3: if (auto* a = as<kzopt::CTolOptLib>(to)) a->Assign(as<kzopt::CTolOptLib>(from)); break;
        case 4: if (auto* a = as<kzopt::CTolOptCnv>(to)) a->Assign(as<kzopt::CTolOptCnv>(from)); break;
        default: return;
      }
      // Reached just when both option objects exist and the slot is one of the five handled above.
      MarkToolChanged(pn, node, tool);
    };
    auto converter = [&] {
      node->general.converter = src->general.converter;
      node->general.changed |= GeneralSettings::kConverter;
      node->changedGroups |= SettingConfig::kGeneral;
      pn->modified = 1;
      // The converter's choice and its options are stored apart, so both are copied to keep them
      // matching.
      take(4);
    };
    switch (letter) {
      case 'V':
        // The linker part is left out of the question because take(2) replaces the linker options
        // right afterwards.
        mcu(false);
        take(1);
        take(2);
        take(0);
        converter();
        take(3);
        break;
      case 'M':
        // Continues with the next configuration and so skips the changed flag: when debugging, M
        // has no effect at all.
        if (host_.Debugging()) continue;
        mcu(true);
        break;
      case 'A': take(1); break;
      case 'L': take(2); break;
      case 'P': take(0); break;
      case 'T': converter(); break;
      case 'B': take(3); break;
      default: continue;
    }
    changed = true;
  }
  if (!changed) return;
  modified_ = true;
  host_.Modified();
  // Just the nodes were changed, so the records and pages are rebuilt from them.
  LoadPageData(shown_mask_);
}

}  // namespace kztolopt
