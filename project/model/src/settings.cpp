// Configuration settings: the plain accessors, the debug setup files, the
// chip-list CSV path kept relative to the tool root, the two chip
// information lists and the chip reads of the manager shell.
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "kzopt/family.h"
#include "kzopt/host.h"
#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/message.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/text.h"
#include "model_util.h"

namespace kzprj {
namespace {


// The position is the tool number that ToolTitle takes, so reordering changes every title, and a
// new entry is reachable only if the upper bound 5 there is raised too.
const char* const kToolTitles[] = {"Compiler", "Assembler", "Linker", "Librarian", "Converter", "Debug"};

}  // namespace

const char* ToolTitle(int tool) { return tool >= 0 && tool <= 5 ? kToolTitles[tool] : ""; }

namespace {

// Gives one spelling for comparing roots: "C:\kv\" and "C:/kv" both become "C:/kv". The size test
// keeps a lone "/" from being cut down to nothing.
std::string slashed(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A native tool root (an install folder) with a character that the stored
// paths cannot hold: every path below it would fail, so it is named once,
// not as the mangled path of each file looked for.
bool refused_tool_root(const std::string& native) {
  std::string stored;
  // An empty root or one holding a backslash is not put to the conversion test at all and counts
  // as not refused.
  if (native.empty() || native.find('\\') != std::string::npos ||
      kzsys::from_native(native, stored) == kzsys::NativeStatus::ok)
    return false;
  static std::mutex m;
  static std::set<std::string> named;
  bool first;
  {
    // The box after the lock: its loop may ask for the root again.
    const std::lock_guard<std::mutex> lock(m);
    // The root is recorded before the box opens, so a nested call from the box's loop finds it
    // already named and shows no second box. That call also takes this non-recursive mutex, which
    // is why the lock's block must end first. Through slashed, "/opt/kv" and "/opt/kv/" are one
    // entry.
    first = named.insert(slashed(native)).second;
  }
  if (first) StoredPathForm(native, stored);
  return true;
}

}  // namespace

// A non-empty KVTOOL takes precedence over the host's root. A host root that cannot be converted
// is kept in its native text instead of being lost. Callers join directories straight onto the
// result, hence the closing backslash added before the steps are resolved.
std::string ToolRootText() {
  const std::string native = kzopt::host().tool_root();
  std::string stored;
  if (refused_tool_root(native)) stored = native;
  else kzsys::from_native(native, stored);
  std::string root = kzopt::host().env_value("KVTOOL");
  if (root.empty()) root = stored;
  else refused_tool_root(root);
  kzopt::AppendBackslash(root);
  // ".." and "." steps resolved, so that paths below the root compare.
  std::string full;
  kzopt::ResolveFullPath(root, full, root);
  return full.empty() ? root : full;
}

// The root is searched for anywhere in the path, not only at its start. An empty root is never
// refused, so an unset KVTOOL cannot match every path.
bool InRefusedToolRoot(const std::string& path) {
  const std::string p = slashed(path);
  for (const std::string& root : {kzopt::host().tool_root(), kzopt::host().env_value("KVTOOL")})
    if (refused_tool_root(root) && p.find(slashed(root)) != std::string::npos) return true;
  return false;
}

std::string RelativeFamilyLibDir() { return std::string("Lib\\") + kzopt::KzFamily::kFamilyCode + "\\"; }
std::string RelativeCpuInfoDir() { return RelativeFamilyLibDir() + "cpu_info\\"; }
std::string DefaultChipListName() { return std::string(kzopt::KzFamily::kFamilyCode) + ".csv"; }
std::string DefaultCpuRunMode() { return ""; }

int RemoveFileReported(const std::string& path) { return kzopt::DeleteFileReported(path, 1); }

// Case is ignored, so a text differing only in case leaves both the stored text and the flag as
// they were. The returned 1 tells the caller that the project needs marking as modified.
int CPrjChipInfo::SetChipInfoText(const std::string& t) {
  if (kzopt::EqualNoCase(t, text)) return 0;
  text = t;
  changed = 1;
  return 1;
}

CPrjConfigSettings::CPrjConfigSettings() : csvFile("", ToolRootText(), 1, nullptr) {}
CPrjConfigSettings::~CPrjConfigSettings() {
  if (supFiles) {
    // The list holds plain pointers and the items belong to this object, so each is deleted before
    // the list goes.
    for (auto p = supFiles->GetHeadPosition(); p;) delete SupList::GetNext(p);
    supFiles.reset();
  }
  currentSupFile = nullptr;
}

// The result of the dynamic_cast is kept together with the parent it was made for, and the cast
// runs again only when the parent differs. A parent that is no project is remembered as null as
// well, so callers must test the result.
ProjectContext* CPrjConfigSettings::GetProject() const {
  if (parent_ != projectOwner_) {
    projectOwner_ = parent_;
    projectOfOwner_ = dynamic_cast<ProjectContext*>(parent_);
  }
  return projectOfOwner_;
}

void CPrjConfigSettings::MarkProjectModified() {
  if (ProjectContext* p = GetProject()) p->SetProjectModified();
}

// The name is hidden only when short_flag is 1 and the project's configuration mode is 1; without
// a project the name is returned.
std::string CPrjConfigSettings::GetConfigName(int short_flag) const {
  if (short_flag == 1) {
    ProjectContext* p = GetProject();
    if (p && p->GetConfigurationMode() == 1) return "";
  }
  return name;
}

void CPrjConfigSettings::SetConfigName(const std::string& n) {
  MarkProjectModified();
  name = n;
}

std::string CPrjConfigSettings::GetReferencedFileName() const {
  return targetItem ? targetItem->GetItemFileName() : "";
}

void CPrjConfigSettings::SetTargetFileName(const std::string& n) {
  MarkProjectModified();
  if (targetItem) targetItem->SetItemFileName(n);
}

// Any value of full other than 1 returns the stored text with its macros unexpanded.
std::string CPrjConfigSettings::GetReferencedFileDir(int full) {
  if (!targetItem) return "";
  if (full != 1) return targetItem->GetItemDirText();
  std::string expanded, out;
  // The downcast is unchecked: this object must be the base part of a CPrjConfig.
  ExpandModelMacros(targetItem->GetItemDirText(), expanded, static_cast<CPrjConfig*>(this));
  kzopt::ResolveFullPath(expanded, out, GetProject() ? GetProject()->GetProjectDirText() : "");
  return out;
}

void CPrjConfigSettings::SetTargetDir(const std::string& t) {
  MarkProjectModified();
  if (targetItem) targetItem->SetItemDirText(t);
}

void CPrjConfigSettings::SetCpuName(const std::string& n) {
  MarkProjectModified();
  cpuName = n;
}
void CPrjConfigSettings::SetConvert(int v) {
  MarkProjectModified();
  convert = v;
}
void CPrjConfigSettings::SetConvertKind(int v) {
  MarkProjectModified();
  convertKind = v;
}

std::string CPrjConfigSettings::GetConfigDirPath(int full) { return full ? configDir.GetFullPath() : configDir.GetPathText(); }
void CPrjConfigSettings::SetConfigDirPath(const std::string& t) {
  configDir.SetPathText(t);
  MarkProjectModified();
}
std::string CPrjConfigSettings::GetObjDirPath(int full) { return full ? objDir.GetFullPath() : objDir.GetPathText(); }
void CPrjConfigSettings::SetObjDirPath(const std::string& t) {
  objDir.SetPathText(t);
  MarkProjectModified();
}
std::string CPrjConfigSettings::GetLstDirPath(int full) { return full ? lstDir.GetFullPath() : lstDir.GetPathText(); }
void CPrjConfigSettings::SetLstDirPath(const std::string& t) {
  lstDir.SetPathText(t);
  MarkProjectModified();
}
std::string CPrjConfigSettings::GetOptDirPath(int full) { return full ? optDir.GetFullPath() : optDir.GetPathText(); }

// Differs from the other directory setters in that the directory must exist. The text has to be
// set first because the test works on optDir itself; on failure the path ends up empty, not at its
// former value.
int CPrjConfigSettings::SetOptDirPath(const std::string& t) {
  optDir.SetPathText(t);
  if (optDir.DirectoryExists()) {
    MarkProjectModified();
    return 1;
  }
  // The message needs the rejected full path, so it is built before the text is cleared.
  ManMessageBox(msg::kDirUnreachable, "", MessagePathAfter(msg::kDirUnreachable, optDir.GetFullPath()), 0, 0);
  optDir.SetPathText("");
  return 0;
}

void CPrjConfigSettings::SetConfigNumber(int v) {
  // Compared before the assignment, so that setting the same number again does not mark the
  // project.
  if (v != kernelMode) MarkProjectModified();
  kernelMode = v;
}

void CPrjConfigSettings::SetAbi(int32_t v) {
  MarkProjectModified();
  abi = v;
}

// The chip-list CSV path.

namespace {
// The base directory given in the constructor can go stale, since the root is worked out afresh
// from the host and KVTOOL on each call. Both the setter and the getter of the CSV path call this
// first.
void follow_tool_root(CPrjFilePath& csv) {
  const std::string root = ToolRootText();
  if (!kzopt::EqualNoCase(csv.GetBaseDirectory(), root)) csv.SetBaseDirectory(root);
}
}  // namespace

// A list in one of the two known places below the tool root is stored with the KVTOOL macro, so
// the setting does not tie the project to one install folder. Any other list keeps its full
// directory, and csvInToolRoot stays 0.
void CPrjConfigSettings::SetCsvFile(const std::string& path) {
  MarkProjectModified();
  follow_tool_root(csvFile);
  csvInToolRoot = 0;
  csvFile.SetFilePath(path);
  const std::string root = ToolRootText();
  const std::string full = csvFile.GetFullFilePath();
  // Here the file name must match too: another CSV in the same directory falls through and is
  // stored with its full directory.
  if (kzopt::EqualNoCase(full, root + RelativeFamilyLibDir() + DefaultChipListName())) {
    csvFile.SetPathText("%(ENV[KVTOOL])\\" + RelativeFamilyLibDir());
    csvInToolRoot = 1;
    return;
  }
  const std::string dir = csvFile.GetFullPath();
  // Only the directory is compared, so a list of any name in cpu_info gets the macro form.
  if (!kzopt::EqualNoCase(dir, root + RelativeCpuInfoDir())) {
    csvFile.SetPathText(dir);
    return;
  }
  csvFile.SetPathText("%(ENV[KVTOOL])\\" + RelativeCpuInfoDir());
  csvInToolRoot = 1;
}

std::string CPrjConfigSettings::GetCsvFile(int full) {
  follow_tool_root(csvFile);
  std::string p = csvFile.GetFullFilePath();
  // Doubled backslashes after a drive or the start of a network path.
  std::string single = p.substr(0, 2);
  for (size_t i = 2; i < p.size(); ++i) {
    // The second byte of a Shift-JIS character can have the value of a backslash. Both bytes are
    // copied together, so that the second is not itself tested as a separator; the extra i++ steps
    // over it.
    if (kzsys::sjis_is_lead(static_cast<unsigned char>(p[i])) && i + 1 < p.size()) {
      single.append(p, i++, 2);
      continue;
    }
    // With two backslashes after "C:", the first is added while single holds 2 characters, and the
    // second is dropped at size 3. The opening pair of a network path was already copied by substr
    // and survives.
    if (p[i] == '\\' && single.size() > 2 && single.back() == '\\') continue;
    single += p[i];
  }
  if (full) return single;
  std::string rel;
  kzopt::MakeRelativePath(single, rel, ToolRootText());
  return rel;
}

// Debug setup files.

CPrjFileItem* CPrjConfigSettings::GetNextSupFile(ListPos& p) const {
  auto q = static_cast<SupList::Pos>(p);
  CPrjFileItem* i = SupList::GetNext(q);
  p = q;
  return i;
}

// The path is not compared with those already listed, so a duplicate is added as a further item;
// FindSupFile can tell beforehand.
ListPos CPrjConfigSettings::AddSupFile(const std::string& path) {
  if (!supFiles || path.empty()) return nullptr;
  auto* item = new CPrjFileItem(this, path, kKindSetupFile, GetProject() ? GetProject()->GetProjectDirText() : "");
  return AddSupFileItem(item);
}

// From here on the list owns the item. The position is stored in the item so that RemoveSupFile
// can unlink it without a search.
ListPos CPrjConfigSettings::AddSupFileItem(CPrjFileItem* item) {
  if (!supFiles || !item) return nullptr;
  ListPos p = supFiles->AddTail(item);
  item->SetListPos(p);
  MarkProjectModified();
  return p;
}

// The item must be in this list, because its stored position is used unchecked. It is deleted
// here, so the caller's pointer is dead after a return of 1.
int CPrjConfigSettings::RemoveSupFile(CPrjFileItem* item) {
  if (!supFiles || !item) return 0;
  supFiles->RemoveAt(static_cast<SupList::Pos>(item->GetListPos()));
  if (currentSupFile == item) currentSupFile = nullptr;
  delete item;
  MarkProjectModified();
  return 1;
}

void CPrjConfigSettings::ClearSupFileList() {
  MarkProjectModified();
  if (supFiles) supFiles->RemoveAll();
  currentSupFile = nullptr;
}

// Compares with case, and the first match in list order wins.
CPrjFileItem* CPrjConfigSettings::FindSupFile(const std::string& path) const {
  if (!supFiles) return nullptr;
  const std::string n = name_ext(path);
  for (auto p = supFiles->GetHeadPosition(); p;) {
    CPrjFileItem* i = SupList::GetNext(p);
    if (i && i->GetItemFileName() == n) return i;
  }
  return nullptr;
}

void CPrjConfigSettings::SetCurrentSupfile(CPrjFileItem* item) {
  MarkProjectModified();
  currentSupFile = item;
}

void CPrjConfigSettings::SetAliasFile(const std::string& t) {
  MarkProjectModified();
  aliasFile = t;
}
void CPrjConfigSettings::SetCpuRunMode(const std::string& t) {
  MarkProjectModified();
  cpuRunMode = t;
}
void CPrjConfigSettings::SetBusMode(int v) {
  MarkProjectModified();
  busMode = v;
}
void CPrjConfigSettings::SetModePin(int v) {
  MarkProjectModified();
  modePin = v;
}
void CPrjConfigSettings::SetBusWidth(int v) {
  MarkProjectModified();
  busWidth = v;
}

// Chip information.

int CPrjConfigSettings::LoadChipInfo(ChipInfoList& list, const std::string& csv, const std::string& chip) {
  const std::string line = ReadChipCsvLine(csv, chip);
  if (line.empty()) return 0;
  // Cleared only once a line is found, so a failed read leaves the list's former contents in
  // place.
  list.clear();
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    // Empty columns are kept as empty entries: "A,,B" gives three. Items are looked up by column
    // number, so dropping one would shift all that follow.
    list.emplace_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return 1;
}

// With a null chip the work list starts as a copy of the committed one. With a name that cannot be
// found it stays empty, because it is cleared before the read.
void CPrjConfigSettings::ReloadWorkChipInfo(const char* chip) {
  chipInfoWork.clear();
  if (chip) LoadChipInfo(chipInfoWork, GetCsvFile(1), chip);
  else chipInfoWork = chipInfo;
}

int CPrjConfigSettings::LoadWorkChipInfo(const std::string& csv, const std::string& chip) {
  chipInfoWork.clear();
  return LoadChipInfo(chipInfoWork, csv, chip);
}

// Both lists are first padded to equal length, so one index serves both. If the committed list was
// longer, its surplus texts are thereby replaced with empty ones.
void CPrjConfigSettings::CommitWorkChipInfo() {
  while (chipInfo.size() < chipInfoWork.size()) chipInfo.emplace_back();
  while (chipInfoWork.size() < chipInfo.size()) chipInfoWork.emplace_back();
  for (size_t i = 0; i < chipInfo.size(); ++i) {
    if (chipInfo[i].SetChipInfoText(chipInfoWork[i].text)) MarkProjectModified();
    // Must follow SetChipInfoText, which sets the flag to 1 on a change; the work item's own flag
    // is the one that counts.
    chipInfo[i].changed = chipInfoWork[i].changed;
  }
}

// An index out of range is ignored. The project is not marked here, since work edits count only
// once CommitWorkChipInfo takes them over.
void CPrjConfigSettings::SetWorkChipInfoText(const std::string& t, int i) {
  if (i >= 0 && i < static_cast<int>(chipInfoWork.size())) chipInfoWork[static_cast<size_t>(i)].SetChipInfoText(t);
}

void CPrjConfigSettings::SetChipInfoTextAt(const std::string& t, int i) {
  if (i >= 0 && i < static_cast<int>(chipInfo.size()) && chipInfo[static_cast<size_t>(i)].SetChipInfoText(t))
    MarkProjectModified();
}

int CPrjConfigSettings::CopyChipInfoList(ChipInfoList& target, const ChipInfoList& source) {
  target = source;
  return 1;
}

namespace {
ChipLineReader g_chip_line_reader = nullptr;
}  // namespace

// Returns the former reader so that a caller can put it back; null restores reading from the file.
ChipLineReader SetChipLineReader(ChipLineReader reader) {
  const ChipLineReader old = g_chip_line_reader;
  g_chip_line_reader = reader;
  return old;
}

std::string ReadChipCsvLine(const std::string& csv, const std::string& chip) {
  const std::string n = kzsys::match_name_case(kzsys::to_native(csv));
  // An installed reader replaces everything below, including the header skip and the series test.
  if (g_chip_line_reader) return n.empty() ? std::string() : g_chip_line_reader(n, chip);
  std::ifstream f(n, std::ios::binary);
  if (n.empty() || !f) return "";
  std::string line;
  std::getline(f, line);  // the header
  while (std::getline(f, line)) {
    if (line.size() > 10000) line.resize(10000);
    const size_t a = line.find(',');
    // The whole first field must equal the chip name, case included; a mere prefix does not match.
    if (a == std::string::npos || line.compare(0, a, chip) != 0 || chip.size() != a) continue;
    const size_t b = line.find(',', a + 1);
    const std::string series = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    // A matching name in another series does not end the search, as a later line may carry the
    // same name with an accepted series.
    if (!kzopt::KzFamily::IsCpuSeries(series)) continue;
    // The file is opened in binary, so a CRLF line still ends in a carriage return that would
    // otherwise stick to the last field.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' || line.back() == '\n'))
      line.pop_back();
    return line;
  }
  return "";
}

namespace {
CPrjConfig* config_or_active(CPrjConfig* c) {
  if (c) return c;
  ProjectContext* p = GetActiveProject();
  return p ? p->GetActiveConfig() : nullptr;
}

bool hex_field(const std::string& item, int k, uint32_t& v) {
  const std::string f = ChipInfoField(item, k);
  return !f.empty() && kzopt::TextToValue(v, f, 16);
}

// An area from item's counted list, else the one area of the fallback item
// at its fields first and first + 1.
int area(int& counter, uint32_t& start, uint32_t& end, CPrjConfig* config, int item, int fallback, int first) {
  std::string text;
  if (GetChipInfoText(item, text, config)) {
    const std::string count_text = ChipInfoField(text, 0);
    uint32_t count;
    // The count is decimal, the addresses hexadecimal. Once the count is readable the fallback is
    // out of play, even for a count of 0.
    if (!count_text.empty() && kzopt::TextToValue(count, count_text, 10)) {
      if (counter < 0 || static_cast<uint32_t>(counter) >= count) return 0;
      // Each area takes three fields after the count, of which two are read: counter 0 uses fields
      // 1 and 2, counter 1 fields 4 and 5.
      if (!hex_field(text, 3 * counter + 1, start) || !hex_field(text, 3 * counter + 2, end)) return 0;
      ++counter;
      return 1;
    }
  }
  // The fallback describes a single area, so a second call, with counter at 1, ends the
  // enumeration here.
  if (counter != 0 || !GetChipInfoText(fallback, text, config)) return 0;
  if (!hex_field(text, first, start) || !hex_field(text, first + 1, end)) return 0;
  ++counter;
  return 1;
}
}  // namespace

// Fields count from 0: in "a:b::c", 1 gives "b" and 2 gives "". A field past the end also gives
// "", so callers cannot tell missing from empty.
std::string ChipInfoField(const std::string& item, int k) {
  size_t start = 0;
  for (int i = 0; i < k; ++i) {
    start = item.find(':', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  const size_t end = item.find(':', start);
  return item.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Reads the work list, so edits not yet committed are seen. A null config means the active one,
// and an empty text is reported as 0, just like a missing item.
int GetChipInfoText(int item, std::string& out, CPrjConfig* config) {
  out.clear();
  CPrjConfig* c = config_or_active(config);
  if (!c || item < 0 || item >= static_cast<int>(c->GetWorkChipInfoList().size())) return 0;
  out = c->GetWorkChipInfoList()[static_cast<size_t>(item)].text;
  return out.empty() ? 0 : 1;
}

// The counted list is item 39; without a readable count there, fields 0 and 1 of item 2 give the
// one area.
int GetInternalRomArea(int& counter, uint32_t& start, uint32_t& end, CPrjConfig* config) {
  return area(counter, start, end, config, 39, 2, 0);
}

int GetInternalRamArea(int& counter, uint32_t& start, uint32_t& end, CPrjConfig* config) {
  // Item 5's fields 4 and 5 are the internal RAM (0 to 3 the instruction RAM).
  return area(counter, start, end, config, 40, 5, 4);
}

}  // namespace kzprj
