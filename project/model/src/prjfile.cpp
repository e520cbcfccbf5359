// The project file as a whole: the CPU, kind, build mode, run, debug
// state, option file and configuration-list sections, the reader of the
// multi-configuration layout and the two writers.
#include "kzprj/prjfile.h"

#include <cstdio>
#include <fstream>

#include "kzopt/family.h"
#include "kzopt/paths.h"
#include "kzprj/datfile.h"
#include "kzprj/message.h"
#include "kzprj/sections.h"
#include "kzprj/workspace.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "model_util.h"

namespace kzprj {
namespace {


// Reads from whatever profile pf() has open, so ProfileOpen must come first. The fallback is 0,
// which lets the writers leave out entries whose value is zero.
int get_int(const std::string& section, const std::string& key) {
  return static_cast<int>(pf().ProfileGetInt(section, key, 0));
}

// The multi-configuration layout gives each configuration its own section: base "CPUTYPE" and a
// configuration named Debug give "CPUTYPE-Debug". The single-configuration layout passes suffixed
// as 0 and gets the bare "CPUTYPE".
std::string section_of(const char* base, CPrjConfig* c, int suffixed, int short_flag) {
  return suffixed ? std::string(base) + "-" + c->GetConfigName(short_flag) : std::string(base);
}

std::string entry_text(const std::string& file, const std::string& section, const std::string& key) {
  return MessagePathAfter(msg::kProjectFileFormat, file) + " [" + section + "]-[" + key + "]";
}

// The project's file name in quotation marks, with " [CONFIG]" when the
// configuration has a name.
std::string title_of(CPrjProject* project, CPrjConfig* c) {
  std::string t = "\"" + project->GetProjectFileName() + "\"";
  const std::string n = c->GetConfigName(1);
  if (!n.empty()) t += "[" + n + "]";
  return t;
}

ProjectFileUi g_default_file_ui;
// Never null: SetProjectFileUi puts the default object back when it is given null, so callers use
// GetProjectFileUi() without a check.
ProjectFileUi* g_file_ui = &g_default_file_ui;

// A file that can be read: code 0; else 3 (the file cannot be read).
int read_chip_list(const std::string& path) {
  // Only tests that the file opens; the contents are not looked at here. The result doubles as an
  // index into the kIds message tables of the callers.
  const std::string n = kzsys::match_name_case(kzsys::to_native(path));
  std::ifstream f(n, std::ios::binary);
  if (n.empty()) return 3;
  return f ? 0 : 3;
}

bool same_path(const std::string& a, const std::string& b) { return kzopt::EqualNoCase(a, b); }

}  // namespace

const std::string& ProjectCpuSeries() {
  static const std::string s = kzopt::KzFamily::kFamilyCode;
  return s;
}

ProjectFileUi::~ProjectFileUi() = default;
// The default answers 0, meaning nothing was chosen. SelectCpuInfoFile then gives up, so a read
// with no user interface installed ends instead of asking forever.
int ProjectFileUi::ChooseCpuInfoFile(const std::string&, std::string&) { return 0; }
int ProjectFileUi::ChangeMcu(const std::string&, const std::string&, std::string&, std::string&) { return 0; }
ProjectFileUi* GetProjectFileUi() { return g_file_ui; }
// Returns the object that was installed before, or null if that was the default. Passing the
// result back in a later call therefore restores the earlier state in both cases.
ProjectFileUi* SetProjectFileUi(ProjectFileUi* ui) {
  ProjectFileUi* old = g_file_ui;
  g_file_ui = ui ? ui : &g_default_file_ui;
  return old == &g_default_file_ui ? nullptr : old;
}

namespace {
int g_abi_count = 1;
}
int FamilyAbiCount() { return g_abi_count; }
// Counts below 2 become 1. With a count of 1 the ABI entry is neither applied by
// ReadBuildModeSection nor written by WriteBuildModeSection.
void SetFamilyAbiCount(int count) { g_abi_count = count > 1 ? count : 1; }

int CheckCsvFile(const std::string& path, int report) {
  const int code = read_chip_list(path);
  if (code == 0) return 1;
  // A file below a tool root that the stored paths cannot hold: the root
  // is named, not the file's mangled path. The three texts end without a
  // line break: the path goes on a line of its own.
  if (report && !InRefusedToolRoot(path)) {
    // Indexed by the code from read_chip_list, so code 3 picks kFileCannotRead. Code 0 has already
    // returned above.
    static const int kIds[] = {0, msg::kCsvTooOld, msg::kCsvChipKind, msg::kFileCannotRead};
    ManMessageBox(static_cast<uint32_t>(kIds[code]), "", "\r" + MessagePath(path), 0, 0);
  }
  return 0;
}

// Accepts ASCII letters, digits and underscore only, and refuses the empty string. The name
// becomes part of section names such as "CPUTYPE-Debug". Bytes from 0x80 up are refused before
// isalnum is asked, so the locale cannot let them in; the unsigned char keeps the argument in the
// range isalnum accepts.
int IsValidConfigName(const std::string& text) {
  if (text.empty()) return 0;
  for (unsigned char c : text)
    if (c >= 0x80 || !(std::isalnum(c) || c == '_')) return 0;
  return 1;
}

// [CPUTYPE].

int SelectCpuInfoFile(CPrjProject* project, CPrjConfig* c, std::string& path) {
  // path is both input and output: its folder is where the choice starts, and it is replaced only
  // when a readable file was chosen. On 0 it still holds the old value. An unreadable choice is
  // reported and asked for again, so the loop ends only with a good file or a cancelled choice.
  if (!project || !c) return 0;
  const std::string title = title_of(project, c);
  std::string dir = kzopt::SplitPathParts(path, kzopt::kPartDrive | kzopt::kPartDir);
  for (;;) {
    std::string chosen;
    if (!GetProjectFileUi()->ChooseCpuInfoFile(dir, chosen)) return 0;
    const int code = read_chip_list(chosen);
    if (code == 0) {
      path = chosen;
      return 1;
    }
    static const int kIds[] = {0, msg::kCsvTooOld, msg::kCsvChipKind, msg::kFileCannotRead};
    ManMessageBox(static_cast<uint32_t>(kIds[code]), "", "\r" + MessagePath(chosen) + " - " + title, 0, 0);
  }
}

// Settles the CPU information file first, then the chip, and only then applies the stored chip
// changes and bus settings, since those changes are indexes into the list loaded for that chip.
// Returns 0 when the read of the project must stop. When the chip was replaced, or the user
// accepts a changed file, it returns before the stored details are applied.
int ReadCpuTypeSection(CPrjProject* project, const std::string& file, CPrjConfig* c, int suffixed) {
  if (!project || !c) return 0;
  const std::string section = section_of("CPUTYPE", c, suffixed, 1);
  int changed = 0;
  const std::string title = title_of(project, c);
  std::string csv;
  if (!ReadRequiredEntry(section, "CsvFile", csv, file, 0))
    csv = kzopt::KzFamily::GetFamilyLibDir() + ProjectCpuSeries() + ".csv";
  c->SetCsvFile(csv);
  std::string p = c->GetCsvFile(1);
  if (!CheckCsvFile(p, 1)) {
    if (!SelectCpuInfoFile(project, c, p)) return 0;
    c->SetCsvFile(p);
    project->cpuSettingsChanged = 1;
    changed = 1;
  }
  std::string n;
  if (!ReadRequiredEntry(section, "CpuName", n, file, 1)) return 0;
  std::string chip = n;
  // Repeats until the chip is found in the file p. Yes chooses another information file, No
  // chooses another chip through ChangeMcu, and Cancel abandons the read. The choices stay in p
  // and chip and reach the configuration only after the loop.
  for (;;) {
    if (CPrjConfig::LoadChipInfo(c->GetChipInfoList(), p, chip)) break;
    const int a = ManMessageBox(msg::kTargetMcuMissing, "", chip + " - " + title, 0, kMbYesNoCancel);
    if (a == kIdYes) {
      // An earlier No may have put another name into chip, so the search in the newly chosen file
      // starts again from the name stored in the project.
      chip = n;
      if (!SelectCpuInfoFile(project, c, p)) return 0;
    } else if (a == kIdNo) {
      std::string out_csv, out_chip;
      if (!GetProjectFileUi()->ChangeMcu(c->GetCsvFile(1), n, out_csv, out_chip)) return 0;
      p = out_csv;
      chip = out_chip;
    } else {
      return 0;
    }
  }
  if (!kzopt::EqualNoCase(c->GetCsvFile(1), p)) {
    c->SetCsvFile(p);
    project->cpuSettingsChanged = 1;
    changed = 1;
  }
  c->SetCpuName(chip);
  // A different chip makes the stored ChgChipInfo entries meaningless, so none are read.
  // optionTimesStale tells ReadDebStateSection to use the default run mode and
  // WriteConfigOptionFiles to renew the option times. Cancel turns the whole read into a failure.
  if (!kzopt::EqualNoCase(chip, n)) {
    project->cpuSettingsChanged = 1;
    project->optionTimesStale = 1;
    return ManMessageBox(msg::kTargetMcuChanged, "", "\r" + title, 0, kMbOkCancel) == kIdCancel ? 0 : 1;
  }
  // The question appears only if the information file was replaced while the chip stayed the same.
  // Yes skips the stored chip changes and bus settings; No goes on and applies them to the new
  // list.
  if (changed && ManMessageBox(msg::kCsvChanged, "", "\r" + title, 0, kMbYesNo) == kIdYes) {
    project->optionTimesStale = 1;
    return 1;
  }
  const int count = get_int(section, "Count");
  ChipInfoList& list = c->GetChipInfoList();
  for (int k = 0; k < count; ++k) {
    const std::string key = "ChgChipInfo-" + num(k);
    std::string v;
    if (!ReadRequiredEntry(section, key, v, file, 1)) return 0;
    // An entry has the form index@text, split at the first '@': "3@a@b" is record 3 with the text
    // "a@b". Without an '@' the whole value belongs to record 0.
    const size_t at = v.find('@');
    const int index = at == std::string::npos ? 0 : std::atoi(v.substr(0, at).c_str());
    const std::string text = at == std::string::npos ? v : v.substr(at + 1);
    // The index comes from the file, so it is checked against the loaded list before use. With 10
    // records, -1 and 10 both end the read with a message naming the section and key.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
      ManMessageBox(msg::kProjectFileFormat, "", entry_text(file, section, key), 0, 0);
      return 0;
    }
    if (list[static_cast<size_t>(index)].SetChipInfoText(text)) project->SetProjectModified();
  }
  c->SetBusMode(get_int(section, "BusMode"));
  c->SetModePin(get_int(section, "ModePin"));
  c->SetBusWidth(get_int(section, "BusWidth"));
  // A mode pin needs a bus mode. ModePin=1 with BusMode missing or 0 therefore gives bus mode 2.
  if (c->GetModePin() != 0 && c->GetBusMode() == 0) c->SetBusMode(2);
  return 1;
}

// Counterpart of ReadCpuTypeSection. CpuSerise is written here for the single-configuration layout
// only; WriteProjectFile puts it once into the bare CPUTYPE section, where read_project_file
// checks it.
int WriteCpuTypeSection(CPrjProject*, CPrjConfig* c, int suffixed) {
  if (!c) return 0;
  const std::string section = section_of("CPUTYPE", c, suffixed, 0);
  if (!suffixed && !add(section, "CpuSerise", ProjectCpuSeries())) return 0;
  if (!add(section, "CsvFile", c->GetCsvFile(0)) || !add(section, "CpuName", c->GetCpuName())) return 0;
  int j = 0, k = 0;
  for (const CPrjChipInfo& e : c->GetChipInfoList()) {
    // j is the record's position in the list and k numbers the entries written; k advances only
    // for changed records. If records 1 and 3 of five are changed, the result is ChgChipInfo-0 =
    // "1@...", ChgChipInfo-1 = "3@..." and Count = 2.
    if (e.changed && !add(section, "ChgChipInfo-" + num(k++), num(j) + "@" + e.text)) return 0;
    ++j;
  }
  if (!add(section, "Count", num(k))) return 0;
  // Zero settings are left out, since the reader takes a missing entry as 0. The bus width is
  // written only together with a bus mode.
  if (c->GetBusMode() != 0 &&
      (!add(section, "BusMode", num(c->GetBusMode())) || !add(section, "BusWidth", num(c->GetBusWidth()))))
    return 0;
  if (c->GetModePin() != 0 && !add(section, "ModePin", num(c->GetModePin()))) return 0;
  return 1;
}

// [PRJKIND], [BUILDMODE], [RUNSET].

int ReadPrjKindSection(CPrjProject* project, const std::string& file) {
  std::string v;
  if (!project || !ReadRequiredEntry("PRJKIND", "mode", v, file, 1)) return 0;
  const int t = std::atoi(v.c_str());
  // Anything outside 1 to 4 becomes type 1, including text that is not a number, for which atoi
  // gives 0.
  project->SetProjectType(t >= 1 && t <= 4 ? t : 1);
  return 1;
}

void ReadBuildModeSection(CPrjProject*, const std::string&, CPrjConfig* c, int suffixed) {
  if (!c) return;
  const std::string section = section_of("BUILDMODE", c, suffixed, 1);
  c->SetConfigNumber(get_int(section, "kernel"));
  const int a = get_int(section, "ABI");
  // With two ABIs, an entry of 2 or more is ignored and the configuration keeps the ABI it had.
  if (FamilyAbiCount() > 1 && FamilyAbiCount() > a) c->SetAbi(a);
}

int WriteBuildModeSection(CPrjProject*, CPrjConfig* c, int suffixed) {
  if (!c) return 0;
  const std::string section = section_of("BUILDMODE", c, suffixed, 1);
  if (!add(section, "kernel", num(c->GetConfigNumber()))) return 0;
  return FamilyAbiCount() > 1 ? add(section, "ABI", num(c->GetAbi())) : 1;
}

void ReadRunSetSection(CPrjProject*, const std::string&, CPrjConfig* c, int suffixed) {
  if (!c) return;
  const std::string section = section_of("RUNSET", c, suffixed, 1);
  c->SetConvert(get_int(section, "CONVERT"));
  c->SetConvertKind(get_int(section, "CONVERTKIND"));
}

int WriteRunSetSection(CPrjProject*, CPrjConfig* c, int suffixed) {
  if (!c) return 0;
  const std::string section = section_of("RUNSET", c, suffixed, 0);
  if (!suffixed && !add(section, "LINKER", "0")) return 0;
  return add(section, "CONVERT", num(c->GetConvert())) && add(section, "CONVERTKIND", num(c->GetConvertKind()))
             ? 1
             : 0;
}

// [DebState].

namespace {

// The setup file has the project file's name with the extension ".sup". It lies in the
// configuration's own folder in the multi-configuration layout, and has no folder part otherwise.
std::string default_setup_file(CPrjProject* project, CPrjConfig* c, int suffixed) {
  const std::string dir = suffixed ? c->GetConfigDirPath(0) : std::string();
  return dir + kzopt::ChangeFileExtension(project->GetProjectFileName(), ".sup");
}

// Compares name and extension only, ignoring case and folder, because the Current entry holds a
// bare file name. As a result register_setup_file does not add a second file of the same name from
// another folder. GetNextSupFile moves p on, which ends the loop.
CPrjFileItem* find_setup_file(CPrjConfig* c, const std::string& path) {
  const std::string n = kzopt::SplitPathParts(path, kzopt::kPartName | kzopt::kPartExt);
  for (ListPos p = c->GetFirstSupFilePosition(); p;)
    if (CPrjFileItem* i = c->GetNextSupFile(p))
      if (kzopt::EqualNoCase(i->GetItemFileName(), n)) return i;
  return nullptr;
}

void register_setup_file(CPrjConfig* c, const std::string& path) {
  if (!find_setup_file(c, path)) c->AddSupFile(path);
}

void select_first_setup_file(CPrjConfig* c) {
  ListPos p = c->GetFirstSupFilePosition();
  // An empty list leaves no current file, and WriteDebStateSection refuses to write in that state.
  // The reader therefore registers at least the default file before it comes here.
  c->SetCurrentSupfile(p ? c->GetNextSupFile(p) : nullptr);
}

}  // namespace

// Must run after ReadCpuTypeSection for the same configuration, because it depends on
// optionTimesStale, and after the configuration's folder is known, because the default setup file
// lies there.
void ReadDebStateSection(CPrjProject* project, const std::string& file, CPrjConfig* c, int suffixed) {
  if (!project || !c) return;
  const std::string section = section_of("DebState", c, suffixed, 0);
  const std::string d = default_setup_file(project, c, suffixed);
  const int n = get_int(section, "SupCount");
  if (n < 1) {
    register_setup_file(c, d);
    select_first_setup_file(c);
    c->SetCpuRunMode(DefaultCpuRunMode());
  } else {
    for (int i = 0; i < n; ++i) {
      std::string v;
      if (!ReadRequiredEntry(section, "Supfile-" + num(i), v, file, 1) || v.empty()) {
        // The list ends at the first missing or empty entry. With SupCount=3 and an empty
        // Supfile-1, only Supfile-0 is registered; the default steps in only when the very first
        // entry is unusable.
        if (i == 0) register_setup_file(c, d);
        break;
      }
      register_setup_file(c, v);
    }
    std::string v;
    // Without a usable Current entry the default name is looked up. If the name is not in the
    // list, the first registered file becomes current.
    if (!ReadRequiredEntry(section, "Current", v, file, 1) || v.empty()) v = d;
    if (CPrjFileItem* cur = find_setup_file(c, v)) {
      c->SetCurrentSupfile(cur);
    } else {
      if (c->GetSupFileCount() == 0) register_setup_file(c, d);
      select_first_setup_file(c);
    }
    std::string mode;
    // A stale flag means the chip or its information file was replaced during this read, so the
    // stored run mode is not taken over.
    if (project->optionTimesStale) mode = DefaultCpuRunMode();
    else ReadRequiredEntry(section, "CPURunMode", mode, file, 0);
    c->SetCpuRunMode(mode);
  }
  std::string alias;
  ReadRequiredEntry(section, "AliasFile", alias, file, 0);
  c->SetAliasFile(alias);
}

int WriteDebStateSection(CPrjProject* project, CPrjConfig* c, int suffixed) {
  if (!c) return 0;
  const std::string section = section_of("DebState", c, suffixed, 0);
  // These switches belong to the workspace, not to a configuration, and only the
  // single-configuration layout stores them here. A project without a workspace cannot be written
  // in that layout. An autoLoad value of 2 is stored as 1.
  if (!suffixed) {
    const DebugSwitches* s = GetProjectDebugSwitches(project);
    if (!s) return 0;
    if (!add(section, "AutoSave", num(s->autoSave)) || !add(section, "Exec", num(s->exec)) ||
        !add(section, "AutoLoad", num(s->autoLoad == 2 ? 1 : s->autoLoad)))
      return 0;
  }
  if (!add(section, "SupCount", num(c->GetSupFileCount()))) return 0;
  int i = 0;
  for (ListPos p = c->GetFirstSupFilePosition(); p;)
    if (CPrjFileItem* f = c->GetNextSupFile(p))
      if (!add(section, "Supfile-" + num(i++), f->GetItemRelativePath(0))) return 0;
  CPrjFileItem* cur = c->GetCurrentSupfile();
  // No current setup file makes the section fail, and with it the save of the whole project.
  if (!cur) return 0;
  return add(section, "Current", cur->GetItemFileName()) && add(section, "AliasFile", c->GetAliasFile()) &&
                 add(section, "CPURunMode", c->GetCpuRunMode())
             ? 1
             : 0;
}

// [OPTIONFILE] and [PrjInfo].

int ReadOptionFileSection(CPrjProject* project, const std::string& file, int match_full_paths) {
  std::string v;
  if (!project || !ReadRequiredEntry("OPTIONFILE", "FILE", v, file, 1)) return 0;
  CPrjFilePath fp(v, project->GetProjectDirText(), 0, nullptr);
  const std::string full = fp.GetFullFilePath();
  project->SetDataFilePath(v);
  // Warns when only the data file is read-only. If the project file is read-only as well,
  // read_project_file has already said so. The warning does not stop the read.
  if (kzopt::CheckFileExists(full, 0) && !kzopt::CanWriteFile(full) && kzopt::CanWriteFile(file))
    ManMessageBox(msg::kOptionDataReadOnly, "", MessagePathAfter(msg::kOptionDataReadOnly, full), 0, 0);
  return ReadOptionDataFile(project, match_full_paths) ? 1 : 0;
}

int WritePrjInfoSection(CPrjProject* project) {
  if (!project || !project->GetFirstConfigPosition()) return 0;
  if (!add("PrjInfo", "Count", num(project->GetConfigCount()))) return 0;
  int n = 0;
  for (ListPos p = project->GetFirstConfigPosition(); p;)
    if (CPrjConfig* c = CPrjProject::GetNextConfig(p))
      if (!add("PrjInfo", "PrjInfo-" + num(n++), c->GetConfigName(0))) return 0;
  return add("PrjInfo", "Active", project->GetActiveConfig() ? project->GetActiveConfig()->GetConfigName(0) : "");
}

int ReadPrjInfoSection(CPrjProject* project, const std::string& file) {
  if (!project) return 0;
  std::string v;
  // A missing Count or Active is a format fault of its own (8064 names it).
  if (!ReadRequiredEntry("PrjInfo", "Count", v, file, 1)) return 0;
  const int n = get_int("PrjInfo", "Count");
  if (n < 1) return 0;
  // Invalid names are reported and skipped, repeated names are skipped silently, and the read goes
  // on. The entries "A", "a b", "A" leave one configuration; if none is left, the check after the
  // loop fails the read.
  for (int i = 0; i < n; ++i) {
    if (!ReadRequiredEntry("PrjInfo", "PrjInfo-" + num(i), v, file, 0)) return 0;
    if (!IsValidConfigName(v)) {
      ManMessageBox(msg::kConfigNameInvalid, "", "\r" + v, 0, 0);
      continue;
    }
    if (project->FindConfigByName(v)) continue;
    if (!project->AddConfig(v, nullptr)) return 0;
  }
  if (project->GetConfigCount() == 0) {
    ManMessageBox(msg::kProjectFileFormat, "", "", 0, 0);
    return 0;
  }
  if (!ReadRequiredEntry("PrjInfo", "Active", v, file, 1)) return 0;
  CPrjConfig* active = project->FindConfigByName(v);
  // An Active name that matches no configuration falls back to the first one, which exists because
  // the count was checked above.
  if (!active) {
    ListPos p = project->GetFirstConfigPosition();
    active = CPrjProject::GetNextConfig(p);
  }
  project->SetActiveConfig(active);
  return 1;
}

// The whole file.

namespace {

// FILE of [OPTIONFILE]: the data file relative to the project directory for
// the project's own file, else the target's name with ".dat".
std::string option_file_value(CPrjProject* project, const std::string& path) {
  // Saving under another name must not point the new file at the original's data file: a target
  // copy.x gets "copy.dat". The project's own file keeps its data file, stored relative to the
  // project directory.
  if (same_path(kzsys::from_native(path), project->GetProjectFilePath())) {
    CPrjFilePath fp = project->GetDataFilePath();
    fp.SetBaseDirectory(project->GetProjectDirText());
    return fp.GetRelativeFilePath(0);
  }
  return kzopt::ChangeFileExtension(kzopt::SplitPathParts(kzsys::from_native(path), kzopt::kPartName | kzopt::kPartExt),
                                    ".dat");
}

int save_with_backup(CPrjProject* project, const std::string& path) {
  // A project that was damaged when read may not replace its own file, but can still be saved
  // under another name.
  if (project->damagedOnRead && same_path(kzsys::from_native(path), project->GetProjectFilePath())) return 0;
  // The check and the rename in one turn of the folder's writers.
  const std::string native = path.find('\\') != std::string::npos ? kzsys::to_native(path) : path;
  // Held until the function returns. finish_file_set comes before MayOverwrite so that the stamp
  // is compared with the settled file, not with one from a save that was cut short.
  kzsys::FolderTurn turn(native);
  kzsys::finish_file_set(native);
  if (!MayOverwrite(path, project->diskStamp)) return 0;
  kzsys::remove_stale_temporaries(native);
  BackupHost* host = GetBackupHost();
  const bool backup = host->CanSaveFile(path) == 0 && kzopt::CheckFileExists(path, 0);
  if (backup) {
    host->RemoveBackupFile("YIMPRJ");
    host->CreateBackupFile("YIMPRJ", path);
  }
  // On failure the backup stays, since finish_write, which removes it, runs only after a
  // successful save.
  if (!pf().ProfileSave(path)) return 0;
  return 1;
}

void finish_write(CPrjProject* project, const std::string& path) {
  // Only saving the project's own file clears the modified state and renews the stamp that the
  // next save is checked against. Saving a copy elsewhere leaves both as they were.
  if (same_path(kzsys::from_native(path), project->GetProjectFilePath())) {
    project->ClearProjectModified();
    HoldFileStamp(path, project->diskStamp);
  }
  GetBackupHost()->RemoveBackupFile("YIMPRJ");
  pf().ProfileClose();
  NotifyManagerInfo(project->GetActiveConfig(), 6);
}

CPrjWorkspace* workspace_of(const CPrjProject* project) {
  // Gives null when the project has no workspace or the object is of another type, so each caller
  // tests the result.
  return dynamic_cast<CPrjWorkspace*>(project->GetWorkspaceObject());
}

}  // namespace

const DebugSwitches* GetProjectDebugSwitches(const CPrjProject* project) {
  CPrjWorkspace* w = project ? workspace_of(project) : nullptr;
  return w ? &w->switches : nullptr;
}

// Building the project from its file can mark it and the workspace as modified. The marks are
// taken back unless the read itself changed CPU settings or option data, and the workspace's mark
// stays if it was already set before the read.
void FinishProjectRead(CPrjProject* project) {
  if (!project->optionDataChanged && !project->cpuSettingsChanged) {
    if (CPrjWorkspace* w = workspace_of(project))
      if (!project->workspaceWasModified) w->projectsModified = 0;
    project->ClearProjectModified();
  }
  pf().ProfileClose();
  if (ProjectTree* t = GetProjectTree()) t->RefreshProjectNode(project->GetProjectTreeItem());
}

// Writes the configuration's option files unless they are blocked. An
// option folder outside the project's folder (the project file's doing) is
// left to the build, which writes there once the person trusts it.
void WriteConfigOptionFiles(CPrjProject* project, CPrjConfig* c) {
  const std::string opt = c->GetOptDirPath(1);
  // The check is made on a name inside the folder, so the folder itself counts with or without a
  // trailing backslash: both "C:\p\opt" and "C:\p\opt\" are tested as "C:\p\opt\x".
  const bool outside = !opt.empty() && !InsideProjectFolder(project, opt + (opt.back() == '\\' ? "x" : "\\x"));
  // Writability is tested with a probe name. A failure sets optionFilesBlocked for the rest of
  // this read, so further configurations neither write nor repeat the message.
  if (!outside && !project->optionFilesBlocked && !kzopt::CanWriteFile(opt + "kzw$test.tmp")) {
    project->optionFilesBlocked = 1;
    ManMessageBox(msg::kProjectReadOnly, "", MessagePathAfter(msg::kProjectReadOnly, opt), 0, 0);
  }
  if (!outside && !project->optionFilesBlocked) c->WriteToolOptionFiles(0, 6, nullptr);
  // Done even when no option files were written, because the stale state comes from the chip
  // choice and not from the files.
  if (project->optionTimesStale) {
    c->SetOptionUpdateTime(0, 6, nullptr);
    if (project->GetProjectType() == 4) c->SetConfigNumber(1);
  }
}

namespace {
int read_project_file(CPrjProject* project, const std::string& path_in);
}  // namespace

int ReadProjectFile(CPrjProject* project, const std::string& path_in) {
  if (!project) return 0;
  // Wraps the real reader so that readingFile is cleared on each of its many early returns. The
  // tree node is attached whether or not the read succeeded.
  project->readingFile = 1;
  const int read = read_project_file(project, path_in);
  project->readingFile = 0;
  if (ProjectTree* t = GetProjectTree(); t && project->GetProjectTreeItem())
    t->AttachProjectNode(project->GetProjectTreeItem());
  return read;
}

namespace {
int read_project_file(CPrjProject* project, const std::string& path_in) {
  const std::string path = kzsys::from_native(path_in);
  CPrjWorkspace* ws = workspace_of(project);
  project->workspaceWasModified = ws ? ws->projectsModified : 0;
  if (!kzopt::CheckFileExists(path, 0)) {
    ManMessageBox(msg::kFileMissing, "", MessagePathAfter(msg::kFileMissing, path), 0, 0);
    return 0;
  }
  project->optionFilesBlocked = 0;
  project->damagedOnRead = 0;
  if (!kzopt::CanWriteFile(path)) {
    ManMessageBox(msg::kProjectReadOnly, "", MessagePathAfter(msg::kProjectReadOnly, path), 0, 0);
    project->optionFilesBlocked = 1;
  }
  // A save killed while it put the project file and its data file in place
  // is finished first, so that the two read are one pair.
  kzsys::finish_file_set(kzsys::to_native(path));
  // Taken after finish_file_set, which may replace the file, and before parsing, so that the stamp
  // belongs to the contents being read.
  HoldFileStamp(path, project->diskStamp);
  pf().ProfileOpen(path);
  if (pf().ProfileGetInt("RUNSET", "Tool", 0) != 0) {
    ManMessageBox(msg::kProjectFileFormat, "", entry_text(path, "RUNSET", "Tool"), 0, 0);
    return 0;
  }
  if (!project->GetOwnItem() || !project->AddFixedFolders()) return 0;
  // The folder the file was written in: a copied or moved project's
  // members there are taken below the folder it lies in now.
  project->SetWrittenFolder(pf().ProfileGetString("DirInfo", "PRJ", ""));
  const int version = ReadVersionSection(project, path);
  // Version -1 is the earliest format and 0 the single-configuration layout; both have their own
  // readers. currentLayout 0 makes the next WriteProjectFile start from an empty profile instead
  // of editing the old sections.
  if (version == -1) {
    project->currentLayout = 0;
    return ConvertEarliestProjectFile(project, path);
  }
  if (version == 0) {
    project->currentLayout = 0;
    return ReadSingleConfigProjectFile(project, path);
  }
  std::string series;
  if (!ReadRequiredEntry("CPUTYPE", "CpuSerise", series, path, 1)) return 0;
  if (!kzopt::EqualNoCase(series, ProjectCpuSeries())) {
    ManMessageBox(msg::kProjectOtherMcu, "", series, 0, 0);
    return 0;
  }
  // Names resolve against the project directory: the process's current
  // directory is never changed.
  if (!ReadPrjKindSection(project, path) || !ReadPrjInfoSection(project, path)) return 0;
  // The folders of all configurations are read before any members or configuration sections, since
  // default setup files and option files are placed by them.
  for (ListPos p = project->GetFirstConfigPosition(); p;)
    if (CPrjConfig* c = CPrjProject::GetNextConfig(p))
      if (!ReadConfigDirEntry(project, path, c) || !ReadOptDirEntry(project, path, c, 1) ||
          !ReadObjDirEntry(project, path, c, 1) || !ReadLstDirEntry(project, path, c, 1))
        return 0;
  MemberTextIndex members;
  if (!ReadMemberSection(project, path, &members) || !ReadOptionFileSection(project, path, 1)) return 0;
  for (ListPos p = project->GetFirstConfigPosition(); p;) {
    CPrjConfig* c = CPrjProject::GetNextConfig(p);
    if (!c) continue;
    // Cleared for each configuration, so that a chip replaced in one does not reset the run mode
    // and option times of the next. ReadCpuTypeSection sets it, and the debug state and option
    // file steps below use it, which fixes their order.
    project->optionTimesStale = 0;
    if (!ReadCpuTypeSection(project, path, c, 1) || !ReadConfigMemberSection(project, path, c, &members)) return 0;
    ReadBuildModeSection(project, path, c, 1);
    ReadRunSetSection(project, path, c, 1);
    ReadDebStateSection(project, path, c, 1);
    WriteConfigOptionFiles(project, c);
  }
  if (CPrjConfig* a = project->GetActiveConfig()) a->ShowConfigInProjectWindow();
  if (!ReadCustomizeBuildSections(project, path)) return 0;
  FinishProjectRead(project);
  return 1;
}
}  // namespace

int WriteProjectFile(CPrjProject* project, const std::string& path_in) {
  if (!project) return 0;
  const std::string path = kzsys::from_native(path_in);
  CProfileFunc& p = pf();
  // An existing file in this layout is edited in place: only the sections written below are
  // deleted, and other sections survive. Deleting first also drops entries of configurations that
  // no longer exist.
  if (project->currentLayout == 1 && kzopt::CheckFileExists(path, 0)) {
    p.ProfileOpen(path);
    for (const char* s : {"Version", "PRJKIND", "PrjInfo", "OPTIONFILE"}) p.ProfileDeleteSection(s);
    for (int i = 0; i < kStepListCount; ++i) p.ProfileDeleteSection(StepListName(i));
    for (const char* s : {"CPUTYPE", "DirInfo", "MEMBER", "BUILDMODE", "RUNSET", "DebState"})
      p.ProfileDeleteSections(s);
  } else {
    p.ProfileNew(path);
  }
  // The && chain stops at the first failing section. The file on disk is replaced only in
  // save_with_backup, so a failure here leaves it untouched.
  int ok = WriteVersionSection(project, path, "", 1) && add("PRJKIND", "mode", num(project->GetProjectType())) &&
           add("CPUTYPE", "CpuSerise", ProjectCpuSeries()) && add("DirInfo", "PRJ", project->GetProjectDirText()) &&
           WritePrjInfoSection(project) && WriteMemberSection(project) &&
           add("OPTIONFILE", "FILE", option_file_value(project, path));
  for (ListPos c = project->GetFirstConfigPosition(); c && ok;)
    if (CPrjConfig* config = CPrjProject::GetNextConfig(c))
      ok = WriteCpuTypeSection(project, config, 1) && WriteDirInfoSection(project, config, 1) &&
           WriteConfigMemberSection(project, config) && WriteBuildModeSection(project, config, 1) &&
           WriteRunSetSection(project, config, 1) && WriteDebStateSection(project, config, 1);
  ok = ok && WriteCustomizeBuildSections(project, path);
  if (!ok || !save_with_backup(project, path)) return 0;
  project->currentLayout = 1;
  finish_write(project, path);
  return 1;
}

int WriteSingleConfigProjectFile(CPrjProject* project, const std::string& path_in, const std::string& version) {
  if (!project) return 0;
  const std::string path = kzsys::from_native(path_in);
  pf().ProfileNew(path);
  if (!WriteVersionSection(project, path, version, 0) || !add("PRJKIND", "mode", num(project->GetProjectType())))
    return 0;
  // This layout holds one configuration, so only the active one is written and the others do not
  // reach the file.
  CPrjConfig* c = project->GetActiveConfig();
  if (!c) return 0;
  if (!WriteCpuTypeSection(project, c, 0) || !WriteDirInfoSection(project, c, 0) ||
      !WriteSingleConfigMemberSection(project) || !WriteBuildModeSection(project, c, 0) ||
      !WriteRunSetSection(project, c, 0) || !add("OPTIONFILE", "FILE", option_file_value(project, path)) ||
      !WriteDebStateSection(project, c, 0) || !WriteCustomizeBuildSections(project, path))
    return 0;
  // A failed save is reported here, which is why save_pair adds no message for mode 1.
  // WriteProjectFile leaves that message to save_pair.
  if (!save_with_backup(project, path)) {
    ManMessageBox(msg::kProjectCannotSave, "", MessagePathAfter(msg::kProjectCannotSave, path), 0, 0);
    return 0;
  }
  finish_write(project, path);
  return 1;
}

ProjectSaveSet::ProjectSaveSet(CPrjProject* project, const std::string& path)
    : project_(project), turn_(path.find('\\') != std::string::npos ? kzsys::to_native(path) : path) {}

bool ProjectSaveSet::finish() {
  // The commit happens once; later calls return the first result.
  if (done_) return ok_;
  done_ = true;
  // The target list is taken before commit() so that the stamps can be matched to the files
  // afterwards. Renewing them lets the next save recognise these files as its own work.
  const std::vector<std::string> written = set_.targets();
  ok_ = set_.commit();
  const std::string prj = project_->GetProjectFilePath(), dat = project_->GetDataFileFullPath();
  for (const std::string& t : written) {
    if (!prj.empty() && kzsys::same_file(t, kzsys::to_native(prj))) HoldFileStamp(prj, project_->diskStamp);
    if (!dat.empty() && kzsys::same_file(t, kzsys::to_native(dat))) HoldFileStamp(dat, project_->dataStamp);
  }
  return ok_;
}

namespace {
// The pair of files of a save; data_said: the data file's failure is said.
int save_pair(CPrjProject* project, bool data_said) {
  const std::string path = project->GetProjectFilePath();
  // Must exist before either writer runs, and finish() comes only after both succeeded, so that
  // the project file and its data file change as a pair.
  ProjectSaveSet pair(project, path);
  int ok;
  switch (project->GetConfigurationMode()) {
    case 2:
      ok = WriteProjectFile(project, path);
      if (!ok) ManMessageBox(msg::kProjectCannotSave, "", MessagePathAfter(msg::kProjectCannotSave, path), 0, 0);
      break;
    case 1: ok = WriteSingleConfigProjectFile(project, path, ""); break;
    default: return 0;
  }
  if (!ok) return 0;
  // A data file that cannot be written keeps the project modified.
  const std::string dat = project->GetDataFileFullPath();
  if (!dat.empty() && !WriteOptionDataFile(project, dat, project->GetConfigurationMode() != 1)) {
    if (data_said) ManMessageBox(msg::kDatCannotSave, "", MessagePathAfter(msg::kDatCannotSave, dat), 0, 0);
    // finish_write has already cleared the modified state when the project file was written, so it
    // has to be set again here and after a failed finish().
    project->SetProjectModified();
    return 0;
  }
  if (!pair.finish()) {
    project->SetProjectModified();
    ManMessageBox(msg::kProjectCannotSave, "", MessagePathAfter(msg::kProjectCannotSave, path), 0, 0);
    return 0;
  }
  return 1;
}
}  // namespace

int SaveProjectFile(CPrjProject* project) { return project ? save_pair(project, false) : 0; }

int SaveProject(CPrjProject* project) {
  if (!project) return 0;
  // Both files are tested before anything is written, so a read-only data file stops the save
  // before the project file is touched.
  for (const std::string& file : {project->GetProjectFilePath(), project->GetDataFileFullPath()})
    if (!file.empty() && !kzopt::CanWriteFile(file)) {
      ManMessageBox(msg::kFileCannotWrite, "", MessagePathAfter(msg::kFileCannotWrite, file), 0, 0);
      return 0;
    }
  if (!save_pair(project, true)) return 0;
  project->ClearProjectModified();
  return 1;
}

}  // namespace kzprj
