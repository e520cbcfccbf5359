// The controller's settings values, chip information, internal areas,
// project writers and environment entries.
#include "kzbld/family.h"
#include "kzbld/settings.h"
#include "kzopt/paths.h"
#include "kzprj/prjfile.h"
#include "kzprjmod/chiplist.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/wrap.h"
#include "svc_common.h"

namespace kzprjmod {

namespace {

// Mode n through the settings' field and the profile.
void set_mode(int n, int& field, int v) {
  // Does nothing when there are no settings. Callers also test S() themselves, since forming the
  // field reference they pass already dereferences it.
  if (!S()) return;
  field = v;
  kzbld::SetManagerMode(S()->profile(), n, v);
}
}  // namespace

int GetDisplayOption() { return S() ? S()->DisplayOption : 0; }
void SetDisplayOption(int v) {
  if (S()) set_mode(1, S()->DisplayOption, v);
}
int GetAutoPrjOpen() { return S() ? S()->AutoPrjOpen : 0; }
void SetAutoPrjOpen(int v) {
  if (S()) set_mode(2, S()->AutoPrjOpen, v);
}
// The settings store the opposite sense: AutoSavePrj 0 reads as 1 here, and the setter turns every
// nonzero v into 0. Without settings the getter answers 0, not the inverse of 0.
int GetAskSaveOnClose() { return S() ? !S()->AutoSavePrj : 0; }
void SetAskSaveOnClose(int v) {
  if (S()) set_mode(3, S()->AutoSavePrj, v ? 0 : 1);
}
int GetAskSaveOnCompile() { return S() ? !S()->AutoSaveCompile : 0; }
// Inverted like the close question: asking (v nonzero) stores AutoSaveCompile 0, and v 0 stores 1.
void SetAskSaveOnCompile(int v) {
  if (S()) set_mode(4, S()->AutoSaveCompile, v ? 0 : 1);
}
int GetRelPath() { return S() ? S()->RelPath : 0; }
int GetUseMsgColor() { return S() ? S()->UseMsgColor : 0; }
void SetUseMsgColor(int v) {
  if (S()) set_mode(11, S()->UseMsgColor, v);
}
int GetCloseDbgStart() { return S() ? S()->CloseDbgStart : 0; }
void SetCloseDbgStart(int v) {
  if (S()) set_mode(15, S()->CloseDbgStart, v);
}

int GetWsDebugExec() { return svc::Ws() ? svc::Ws()->switches.exec : 0; }
void SetWsDebugExec(int v) {
  if (svc::Ws()) svc::Ws()->SetExec(v);
}
int GetWsAutoSave() { return svc::Ws() ? svc::Ws()->switches.autoSave : 0; }
void SetWsAutoSave(int v) {
  if (svc::Ws()) svc::Ws()->SetAutoSave(v);
}
int GetWsAutoLoad() { return svc::Ws() ? svc::Ws()->switches.autoLoad : 0; }
void SetWsAutoLoad(int v) {
  if (svc::Ws()) svc::Ws()->SetAutoLoad(v);
}

bool GetChipInfoText(int item, std::string& out, kzprj::CPrjConfig* c) {
  return kzprj::GetChipInfoText(item, out, c) != 0;
}

bool SetChipInfoText(int item, const std::string& text, kzprj::CPrjConfig* c) {
  // The item must already exist in the work list. With 10 entries, items 0 to 9 are accepted and
  // 10 is refused, so this never extends the list.
  if (!c || item < 0 || item >= static_cast<int>(c->GetWorkChipInfoList().size())) return false;
  c->SetWorkChipInfoText(text, item);
  return true;
}

void ApplyToConfig(const char* chip, kzprj::CPrjConfig* c) {
  if (c) c->ReloadWorkChipInfo(chip);
}

bool LoadConfigChipInfo(const std::string& csv, const std::string& chip, kzprj::CPrjConfig* c) {
  return c && c->LoadWorkChipInfo(csv, chip) != 0;
}

void CommitConfigChipInfo(kzprj::CPrjConfig* c) {
  if (c) c->CommitWorkChipInfo();
}

bool ChangeConfigChip(kzprj::CPrjConfig* c, const std::string& chip) {
  if (!c || chip.empty()) return false;
  // Only a chip the configuration's chip list has.
  kzprj::ChipInfoList probe;
  // The probe list is filled only to prove that the chip can be loaded from the configuration's
  // list file. A failed or empty load returns before anything in the configuration changes.
  if (!kzprj::CPrjConfig::LoadChipInfo(probe, c->GetCsvFile(1), chip) || probe.empty()) return false;
  c->SetCpuName(chip);
  // Runs after SetCpuName, so that the reset meets a configuration already carrying the new chip
  // name.
  kzbld::ResetChipSetting(c);
  return true;
}

int OpenKernelConfigFile(kzprj::CPrjFileItem* member) {
  kzprj::CPrjWorkspace* w = svc::Ws();
  kzprj::CPrjProject* active = w ? w->GetActiveProject() : nullptr;
  // The member must be the very object the active project finds under its path. A member of
  // another project, even with the same path, gives 0, meaning not handled here.
  if (!member || !active || active->FindMemberByPath(member->GetItemFullPath()) != member) return 0;
  // Returns 1 although nothing was opened: the file is recognised as the active project's own, so
  // the caller learns that it was dealt with.
  if (!IsKernivaTypeAvailable() || svc::Running()) return 1;
  const std::string path = svc::Native(member->GetItemFullPath());
  CDLLFuncWrap* f = GetFuncWrap();
  // The configuration page call is preferred when its function is bound; otherwise the path goes
  // to the plain file call.
  if (f && f->kcf.YciKcfOpenConfigPage.bound()) CallYciKcfOpenConfigPage(path.c_str());
  else CallYciKcfOpenKcfFile(path.c_str());
  return 1;
}

bool HasOtherCallInterface(int abi) {
  kzprj::CPrjWorkspace* w = svc::Ws();
  const CFamilyAdapter* a = svc::M().adapter();
  // With fewer than two interfaces to choose from no configuration can count as different, so the
  // projects are not walked.
  if (!w || !a || a->GetAbiCount() < 2) return false;
  for (int i = 0; i < w->GetProjectCount(); ++i) {
    const kzprj::CPrjProject* p = w->GetProjectAt(i);
    for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;)
      if (const kzprj::CPrjConfig* c = kzprj::CPrjProject::GetNextConfig(pos); c && c->GetAbi() != abi) return true;
  }
  return false;
}

std::vector<std::string> OfferedChipListFiles() {
  // StoreChipListFiles has to run before the listing, because ListChipCsvFiles reads the settings
  // and not the window.
  std::vector<std::string> out;
  // The registered files as the manager window holds them now.
  CManagerModule::instance().StoreChipListFiles();
  if (kzbld::CManSetting* s = ManagerSettings()) kzbld::ListChipCsvFiles(*s, out);
  return out;
}

namespace {

// The areas of a kind: the list item (field 0 the count, then start and
// end of each) or the single-area item's two fields.
struct AreaItems {
  int list, single, start_field;
};
// ROM reads list item 39, or else fields 0 and 1 of item 2. RAM reads list item 40, or else fields
// 4 and 5 of item 5.
constexpr AreaItems kRom{39, 2, 0}, kRam{40, 5, 4};

bool hex(const std::string& t, uint32_t& v) { return kzopt::TextToValue(v, t, 16) != 0; }

int area_count(const AreaItems& k, kzprj::CPrjConfig* c) {
  std::string list, f;
  // A readable list item decides alone, even with a count of 0. The single-area item is consulted
  // only when the list item or its first field can't be read.
  if (kzprjmod::GetChipInfoText(k.list, list, c) && GetColonFieldText(list, 0, f)) return std::atoi(f.c_str());
  std::string single;
  return kzprjmod::GetChipInfoText(k.single, single, c) && GetColonFieldText(single, k.start_field, f) ? 1 : 0;
}

// Iterator step: the caller starts with i = 0 and calls until false. i advances only on success,
// and s and e are meaningful only then.
bool next_area(const AreaItems& k, int& i, uint32_t& s, uint32_t& e, kzprj::CPrjConfig* c) {
  std::string list, a, b, f;
  if (kzprjmod::GetChipInfoText(k.list, list, c) && GetColonFieldText(list, 0, f)) {
    // Each area takes three fields after the count, of which two are read: area 0 uses fields 1
    // and 2, area 1 uses 3 * 1 + 1 = 4 and 5. An unreadable field or number ends the walk like the
    // end of the list.
    if (i < 0 || i >= std::atoi(f.c_str()) || !GetColonFieldText(list, 3 * i + 1, a) ||
        !GetColonFieldText(list, 3 * i + 2, b) || !hex(a, s) || !hex(b, e))
      return false;
    ++i;
    return true;
  }
  std::string single;
  // The single-area item yields one area at most, so any i other than 0 means the walk is over.
  if (i != 0 || !kzprjmod::GetChipInfoText(k.single, single, c) || !GetColonFieldText(single, k.start_field, a) ||
      !GetColonFieldText(single, k.start_field + 1, b) || !hex(a, s) || !hex(b, e))
    return false;
  ++i;
  return true;
}

bool range_in(const AreaItems& k, uint32_t low, uint32_t high, kzprj::CPrjConfig* c) {
  int i = 0;
  uint32_t s = 0, e = 0;
  bool any = false;
  while (next_area(k, i, s, e, c)) {
    any = true;
    // The first area holding low decides. With areas 0-FF and 100-1FF, the range 80-17F is
    // refused, because high must lie in the same area as low.
    if (s <= low && low <= e) return s <= high && high <= e;
  }
  // Without a single readable area there is nothing to check against, so any range passes. With
  // areas present but none holding low, the range fails.
  return !any;
}

}  // namespace

int GetRomAreaCount(kzprj::CPrjConfig* c) { return area_count(kRom, c); }
int GetRamAreaCount(kzprj::CPrjConfig* c) { return area_count(kRam, c); }
bool GetNextRomArea(int& i, uint32_t& s, uint32_t& e, kzprj::CPrjConfig* c) { return next_area(kRom, i, s, e, c); }
bool GetNextRamArea(int& i, uint32_t& s, uint32_t& e, kzprj::CPrjConfig* c) { return next_area(kRam, i, s, e, c); }
bool IsRangeInRomArea(uint32_t low, uint32_t high, kzprj::CPrjConfig* c) { return range_in(kRom, low, high, c); }
bool IsRangeInRamArea(uint32_t low, uint32_t high, kzprj::CPrjConfig* c) { return range_in(kRam, low, high, c); }

int GetInternalAreaCount(bool rom, kzprj::CPrjConfig* c) { return rom ? GetRomAreaCount(c) : GetRamAreaCount(c); }
bool IsRangeInInternalArea(bool rom, uint32_t s, uint32_t e, kzprj::CPrjConfig* c) {
  return rom ? IsRangeInRomArea(s, e, c) : IsRangeInRamArea(s, e, c);
}

bool WriteProjectInFormat(kzprj::CPrjProject* p, const std::string& file, int format) {
  if (!p) return false;
  // Format 2 writes the whole project and format 1 the single-configuration form. Any other number
  // returns false with nothing written.
  if (format == 2) return kzprj::WriteProjectFile(p, file) != 0;
  if (format == 1) return kzprj::WriteSingleConfigProjectFile(p, file, "") != 0;
  return false;
}

std::string GetOptionDataPathText(kzprj::CPrjProject* p) { return p ? p->GetDataFilePathText() : std::string(); }

bool IsPlainEnvVar(const std::string& name) {
  const kzbld::CManEnvVar* v = S() ? S()->FindEnvVar(name) : nullptr;
  return v && v->IsFreeValueType();
}

int CheckEnvValue(const std::string& name, const std::string& value) {
  const kzbld::CManEnvVar* v = S() ? S()->FindEnvVar(name) : nullptr;
  return v ? v->CheckEnvValue(value) : 0;
}

std::string GetEnvDescription(const std::string& name) {
  const kzbld::CManEnvVar* v = S() ? S()->FindEnvVar(name) : nullptr;
  return v ? v->GetEnvDescription() : std::string();
}

bool SetEnvValue(const std::string& name, const std::string& value) {
  kzbld::CManEnvVar* v = S() ? S()->FindEnvVar(name) : nullptr;
  // False covers both an unknown name and a value equal apart from letter case, so true tells the
  // caller that the entry was changed.
  if (!v || kzopt::EqualNoCase(v->Value, value)) return false;
  v->Value = value;
  return true;
}

}  // namespace kzprjmod
