// The family layer, debugger and dialog seams, and what the build engine
// does through them: the definition file and family list, the wizard's
// table lookups, the chip reset, the CPU information files offered and the
// setup file checks and choice.
#include "kzbld/family.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "kzbld/settings.h"
#include "kzbld/texts.h"
#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/message.h"
#include "kzprj/prjfile.h"
#include "kzprj/project.h"
#include "kzsettings/ini.h"
#include "kzsys/drives.h"

namespace kzbld {
namespace {

FamilyLayer default_family;
// Points to a layer owned by the caller, which must outlive its use here. While it is null,
// Family() answers with default_family.
FamilyLayer* family_layer = nullptr;
DebuggerTypeQuery debugger_type;
SetupDialogs default_dialogs;
SetupDialogs* setup_dialogs = nullptr;

// Uses stat, so a symbolic link to a regular file passes, while a directory or an empty path does
// not.
bool is_file(const std::string& p) {
  struct stat st;
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string with_slash(std::string d) {
  // An empty directory stays empty; adding a slash would turn "no directory" into the root of the
  // file system.
  if (!d.empty() && d.back() != '/') d += '/';
  return d;
}

}  // namespace

FamilyLayer::~FamilyLayer() = default;
FamilyLayer& Family() { return family_layer ? *family_layer : default_family; }
// Hands back the previous layer so that a caller can put it back later. Passing null returns to
// the default.
FamilyLayer* SetFamilyLayer(FamilyLayer* layer) {
  FamilyLayer* old = family_layer;
  family_layer = layer;
  return old;
}

void SetDebuggerTypeQuery(DebuggerTypeQuery query) { debugger_type = std::move(query); }
// Gives an empty string while no query is set, which leads the definition file lookups to the
// plain "Pd" name.
std::string YiDebGetDebuggerDLLType() { return debugger_type ? debugger_type() : std::string(); }

std::string FamilyLibraryDirectory(const std::string& toolRoot) {
  if (toolRoot.empty()) return {};
  return with_slash(ResolveCase(with_slash(toolRoot) + Family().LibraryFolder()));
}

// Looks in the tool root's library folder first and then in the one beside the module's directory,
// so an installed tool set wins over the files that came with the module. The result is empty if
// neither has the file.
std::string FindFamilyFile(const FamilyFolders& folders, const std::string& name) {
  std::vector<std::string> dirs;
  if (!folders.toolRoot.empty()) dirs.push_back(FamilyLibraryDirectory(folders.toolRoot));
  if (!folders.moduleDir.empty()) dirs.push_back(with_slash(folders.moduleDir) + "../" + Family().LibraryFolder());
  for (const std::string& d : dirs) {
    const std::string p = ResolveCase(d + name);
    if (is_file(p)) return p;
  }
  return {};
}

// The debugger type chooses the prefix. With a product code of "123", "C-ICE" looks for
// Pdc123.def, "P-ICE" for Pdp123.def and any other type for Pd123.def.
std::string GetIceDefinitionFile(const FamilyFolders& folders) {
  const std::string code = Family().ProductCode();
  const std::string type = YiDebGetDebuggerDLLType();
  if (type == "C-ICE") return FindFamilyFile(folders, "Pdc" + code + ".def");
  if (type == "P-ICE") return FindFamilyFile(folders, "Pdp" + code + ".def");
  return FindFamilyFile(folders, "Pd" + code + ".def");
}

// Builds the same name as GetIceDefinitionFile but does not look whether the file exists. It must
// keep the same prefixes and folder order, since ReadIceDefinition passes it along when the search
// found nothing.
std::string ExpectedIceDefinitionFile(const FamilyFolders& folders) {
  const std::string code = Family().ProductCode();
  const std::string type = YiDebGetDebuggerDLLType();
  const std::string name = (type == "C-ICE" ? "Pdc" : type == "P-ICE" ? "Pdp" : "Pd") + code + ".def";
  if (!folders.toolRoot.empty()) return FamilyLibraryDirectory(folders.toolRoot) + name;
  if (!folders.moduleDir.empty()) return with_slash(folders.moduleDir) + "../" + Family().LibraryFolder() + name;
  return name;
}

int ReadIceDefinition(const std::string& chip_key, const FamilyFolders& folders, const std::string& debugger_dir,
                      CpuDebugInfo& info) {
  const std::string path = GetIceDefinitionFile(folders);
  return ReadCpuInfoFile(chip_key, path, debugger_dir, info, path.empty() ? ExpectedIceDefinitionFile(folders) : "");
}

// Reads FAMILY0, FAMILY1 and so on until the first empty value. A gap ends the list: with FAMILY0
// and FAMILY2 present, just the first is returned.
void ReadFamilyList(const std::string& definitionFile, std::vector<std::string>& list) {
  list.clear();
  if (definitionFile.empty()) return;
  kzsettings::IniFile ini(definitionFile);
  for (int i = 0;; ++i) {
    const std::string v = ini.read_string("Family", "FAMILY" + std::to_string(i));
    if (v.empty()) break;
    list.push_back(v);
  }
}

std::string GetKindName(const CpuDebugInfo& info, uint32_t kind) {
  if (kind >= info.kindNames.size()) return {};
  for (const auto& [k, name] : info.kindNames)
    if (k == kind) return name;
  return {};
}

// The pointer leads into info and stays valid only while info.debuggers is neither changed nor
// destroyed. An index past the end gives null.
const DebuggerEntry* GetDebuggerEntry(const CpuDebugInfo& info, size_t index) {
  return index < info.debuggers.size() ? &info.debuggers[index] : nullptr;
}

const TargetLibraryEntry* GetTargetLibraryEntry(const CpuDebugInfo& info, size_t index) {
  return index < info.libraries.size() ? &info.libraries[index] : nullptr;
}

int CountTargetLibraries(const CpuDebugInfo& info, int32_t kind) {
  return static_cast<int>(std::count_if(info.libraries.begin(), info.libraries.end(),
                                        [&](const TargetLibraryEntry& e) { return e.kind == kind; }));
}

bool HasTargetLibraryFor(const CpuDebugInfo& info, const DebuggerEntry& d) {
  for (const TargetLibraryEntry& e : info.libraries)
    if (static_cast<uint32_t>(e.kind) == d.kind && e.variant == d.variant) return true;
  return false;
}

// The first entry with the number wins, and out keeps its former content when none matches.
bool FindMonitorName(const CpuDebugInfo& info, uint32_t number, MonitorNameEntry& out) {
  for (const MonitorNameEntry& m : info.monitors)
    if (m.number == number) {
      out = m;
      return true;
    }
  return false;
}

// Puts the run settings back to their defaults for the configuration's current chip and marks the
// project as modified.
void ResetChipSetting(kzprj::CPrjConfig* config) {
  if (!config) return;
  kzprj::ChipInfoList list;
  // Read into a separate list first, so a failed read leaves the configuration's present chip
  // information in place. The remaining settings are reset either way.
  if (kzprj::CPrjConfigSettings::LoadChipInfo(list, config->GetCsvFile(1), config->GetCpuName()))
    config->GetChipInfoList() = list;
  config->SetCpuRunInfo(Family().DefaultRunInfoText());
  config->SetBusMode(0);
  config->SetModePin(0);
  config->SetBusWidth(0);
  if (auto* p = config->GetProject()) p->SetProjectModified();
}

// Collects the files in a fixed order: the family's default file, those in the cpu_info folder,
// then the registered ones. Entries are appended without a test for duplicates, so a registered
// file that is also in the folder appears twice.
void ListChipCsvFiles(CManSetting& settings, std::vector<std::string>& list) {
  // The model checks the Windows text (and reports what it refuses).
  auto offer_text = [&](const std::string& text) {
    if (!text.empty() && kzprj::CheckCsvFile(text, 1)) list.push_back(kzsys::to_native(text));
  };
  // A file the stored paths cannot hold is named (its tool root once) and
  // not offered.
  auto offer = [&](const std::string& native) {
    std::string text;
    if (native.empty()) return;
    // Native paths have to be turned into the stored text form before they can be checked. The
    // call to StoredPathForm in the other branch is made for its effect; its result is not used.
    if (kzsys::from_native(native, text) == kzsys::NativeStatus::ok) offer_text(text);
    else if (!kzprj::InRefusedToolRoot(native)) kzprj::StoredPathForm(native, text);
  };
  std::string root = settings.GetToolEnvVariable("KVTOOL");
  // The variable may hold a Windows path, while the directory calls below need a native one.
  if (root.find('\\') != std::string::npos) root = kzsys::to_native(root);
  const std::string lib = FamilyLibraryDirectory(root);
  if (!lib.empty()) offer(ResolveCase(lib + Family().DefaultCpuInfoFileName()));
  if (!lib.empty()) {
    const std::string dir = ResolveCase(lib + "cpu_info");
    // A folder that cannot be opened is passed over without a message. Entries come in the order
    // readdir gives them, which is not sorted.
    if (DIR* d = ::opendir(dir.c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        // The length test keeps out a file named just ".csv". The two spellings are compared
        // literally, so ".Csv" is not offered.
        if (n.size() > 4 && (n.compare(n.size() - 4, 4, ".csv") == 0 || n.compare(n.size() - 4, 4, ".CSV") == 0) &&
            is_file(dir + "/" + n))
          offer(dir + "/" + n);
      }
      ::closedir(d);
    }
  }
  std::vector<std::string> registered;
  settings.ReadCsvFileList(registered);
  // Registered files are already in the stored text form, so they skip the conversion and go
  // straight to the check.
  for (const std::string& f : registered) offer_text(f);
}

namespace {

// The tables read for the configuration's chip: 0, or -1 after the
// reader's message.
int read_tables(kzprj::CPrjConfig* config, const SetupContext& context, CpuDebugInfo& info, std::string& key) {
  key = GetCpuInfoKey(config);
  return ReadIceDefinition(key, context.folders, context.debuggerDir, info);
}

}  // namespace

// Gives -1 when the configuration, the file or the tables cannot be used, and 1 when the file is
// not version 1, level 1, revision 0. That answer comes before the tables are read; otherwise
// IsSetupForChip decides.
int CheckSetupFile(kzprj::CPrjConfig* config, const std::string& path, const SetupContext& context) {
  if (!config || path.empty()) return -1;
  SupSetupData r;
  if (ReadSetupFile(path, r) < 0) return -1;
  if (!(r.version == 1 && r.level == 1 && r.revision == 0)) return 1;
  CpuDebugInfo info;
  std::string key;
  if (read_tables(config, context, info, key) < 0) return -1;
  return IsSetupForChip(r, info, key);
}

// Rewrites a setup file of version 0, level 0, revision 0 in place. Any other format returns 0
// with the file untouched, and so does no harm when called on a converted one. Failures before the
// write return -1 and leave the file as it was.
int ConvertSetupFile(kzprj::CPrjConfig* config, const std::string& path, const SetupContext& context) {
  if (!config || path.empty()) return -1;
  SupSetupData r;
  if (ReadSetupFile(path, r) < 0) return -1;
  if (r.version != 0 || r.level != 0 || r.revision != 0) return 0;
  // The chip information refreshed from the configuration's file first.
  kzprj::ChipInfoList list;
  // If the chip file cannot be read, the conversion goes on with the information already held.
  if (kzprj::CPrjConfigSettings::LoadChipInfo(list, config->GetCsvFile(1), config->GetCpuName()))
    config->GetChipInfoList() = list;
  CpuDebugInfo info;
  std::string key;
  if (read_tables(config, context, info, key) < 0) return -1;
  if (ConvertOldSetup(r, info, GetEmulatorModel(config)) < 0) return -1;
  // The name comes from the configuration, replacing whatever the old record held, and has to be
  // set before the record is written.
  r.mcuName = config->GetCpuName();
  return WriteSetupFile(path, r, YiDebGetDebuggerDLLType());
}

SetupDialogs::~SetupDialogs() = default;
// Without installed dialogs the choice counts as cancelled, so SelectSetupFile returns 0 instead
// of asking again.
int SetupDialogs::ChooseSetup(const std::vector<std::string>&, int&) { return 0; }
void SetSetupDialogs(SetupDialogs* dialogs) { setup_dialogs = dialogs; }

// Lets the user choose one of the configuration's setup files and makes it current. Returns the
// length of the path, or 0 with out empty if the choice is cancelled or cannot be used.
int SelectSetupFile(kzprj::CPrjProject* project, std::string& out, size_t size) {
  out.clear();
  kzprj::CPrjConfig* c = project ? project->GetActiveConfig() : nullptr;
  if (!c) return 0;
  std::vector<kzprj::CPrjFileItem*> items;
  std::vector<std::string> names;
  int selected = -1;
  for (auto pos = c->GetFirstSupFilePosition(); pos;) {
    kzprj::CPrjFileItem* it = c->GetNextSupFile(pos);
    // Null entries are left out of both lists, so an index into names always fits items. The
    // preselection uses items.size() before the push for the same reason, and stays -1 if no
    // current file is met.
    if (!it) continue;
    if (it == c->GetCurrentSupfile()) selected = static_cast<int>(items.size());
    items.push_back(it);
    std::string name = it->GetItemFileName();
    const size_t dot = name.find_last_of('.');
    // The extension is dropped for display, so "board.sup" is shown as "board"; a name whose only
    // dot comes first stays whole.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    names.push_back(name);
  }
  SetupDialogs& d = setup_dialogs ? *setup_dialogs : default_dialogs;
  for (;;) {
    if (!d.ChooseSetup(names, selected)) return 0;
    if (selected < 0 || static_cast<size_t>(selected) >= items.size()) return 0;
    const std::string path = items[static_cast<size_t>(selected)]->GetItemFullPath();
    // The size includes room for a terminator: with 260, a path of 259 characters is accepted and
    // one of 260 is refused.
    if (path.empty() || path.size() >= size) return 0;
    if (!kzopt::CanWriteFile(path)) {
      kzprj::ManMessageBoxText(msg::kSetupReadOnly, Text(msg::kSetupReadOnly) + "\r\n" + kzprj::MessagePath(path),
                               kzprj::kMbOk);
      // A file that cannot be written sends the user back to the dialog with the same entry still
      // selected. The current setup file changes only after this check has passed.
      continue;
    }
    c->SetCurrentSupfile(items[static_cast<size_t>(selected)]);
    out = path;
    return static_cast<int>(path.size());
  }
}

}  // namespace kzbld
