// Chip, CPU run and debug setup data of the current configuration, and the
// ROM and RAM areas of its chip.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "kzbld/cpuinfo.h"
#include "kzbld/family.h"
#include "kzbld/setup.h"
#include "kzprjmod/supfiles.h"
#include "kzopt/paths.h"
#include "kzprjmod/chiplist.h"
#include "kzsys/files.h"
#include "svc_common.h"

namespace kzprjmod {
// Answers the callers' questions about the chip, the CPU run data and the debug setup files, and
// changes the chip on request. Chip and database calls work on CC, the workspace's current
// configuration, while the run, alias and setup-file calls work on AC, the active configuration of
// the active project. Texts leave through form_l, CopyLPlus1 or CopyFormW, which differ in what
// they return and in whether the buffer size is known. Setup-file paths are turned into native
// form before a file is opened, then read, checked or converted by kzbld.
void LinkChip() {}

namespace svc {
namespace {

// AC: the active project's active configuration.
kzprj::CPrjConfig* AC() {
  kzprj::CPrjWorkspace* w = Ws();
  kzprj::CPrjProject* p = w ? w->GetActiveProject() : nullptr;
  return p ? p->GetActiveConfig() : nullptr;
}

// Form L: the length; the text when it fits, else an empty buffer and 0.
int32_t form_l(const std::string& text, char* buf, int32_t size) {
  // With size 0 or less the call is a length query and buf is not touched. Otherwise the NUL must
  // fit too: a 4-byte text needs size 5, and with size 4 the result is 0 and an empty buffer.
  const auto n = static_cast<int32_t>(text.size());
  if (size <= 0) return n;
  if (!buf) return 0;
  buf[0] = '\0';
  if (n <= 0 || n >= size) return 0;
  std::memcpy(buf, text.c_str(), text.size() + 1);
  return n;
}

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// Tests by opening for reading, so a file that is there but cannot be read counts as missing.
bool exists(const std::string& native) { return std::ifstream(native).good(); }

// Splits a three-way switch into two flags: 0 gives 0/0, 1 gives 1/0 and 2 gives 1/1. With a value
// outside 0 to 2, or with either pointer null, neither output is written.
void flags_of(int v, int32_t* a, int32_t* b) {
  if (v < 0 || v > 2 || !a || !b) return;
  *a = v >= 1 ? 1 : 0;
  *b = v == 2 ? 1 : 0;
}

}  // namespace
}  // namespace svc
}  // namespace kzprjmod

using namespace kzprjmod::svc;

PRJ_SVC int32_t YciManDLLGetMCUType(char* buf, int32_t size) {
  if (buf && size > 0) buf[0] = '\0';
  kzprj::CPrjConfig* c = CC();
  return c ? kzprjmod::CopyLPlus1(c->GetCpuName(), buf, size, false) : 0;
}

PRJ_SVC int32_t YciManDLLSetMCUType(const char* chip, int32_t notify) {
  kzprj::CPrjConfig* c = CC();
  if (!c || !chip || !*chip) return 0;
  kzprj::ChipInfoList list;
  // Loaded into a local list first, so a chip that cannot be loaded or yields no entries leaves
  // the configuration as it was.
  if (!kzprj::CPrjConfig::LoadChipInfo(list, c->GetCsvFile(1), chip) || list.empty()) return 0;
  c->GetChipInfoList() = list;
  // Both lists get the same new data, so the working copy does not keep entries of the previous
  // chip.
  c->GetWorkChipInfoList() = list;
  c->SetCpuName(chip);
  c->MarkProjectModified();
  c->WriteToolOptionFiles(0, 6, nullptr);
  c->SetOptionUpdateTime(0, 6, nullptr);
  if (notify)
    if (kzprj::ProjectContext* p = c->GetProject()) p->NotifyManagerInfo(2, c);
  return 1;
}

PRJ_SVC int32_t YciManDLLGetChipInfo(int32_t n, char* buf) {
  if (buf) buf[0] = '\0';
  kzprj::CPrjConfig* c = CC();
  if (!c || !buf || n < 0 || n >= static_cast<int32_t>(c->GetChipInfoList().size())) return 0;
  const std::string& v = c->GetChipInfoList()[static_cast<size_t>(n)].text;
  // An empty entry ends here, before the tail is added; otherwise entries 15 and 16 would come
  // back as a bus width with no text before it.
  if (v.empty()) return 0;
  if (n != 15 && n != 16) return CopyFormW(v, buf);
  char tail[32];
  // The bus width is appended in hexadecimal after a fixed 0: a width of 16 gives " | 0x010". Even
  // eight hex digits make 14 characters and the NUL, well inside tail.
  std::snprintf(tail, sizeof tail, " | 0x0%x", static_cast<unsigned>(c->GetBusWidth()));
  return CopyFormW(v + tail, buf);
}

// Takes one colon-separated field out of a record the caller holds; no configuration is needed.
// buf is cleared before record is read, so the two must not share memory. A field of blanks only
// is trimmed to nothing and gives 0.
PRJ_SVC int32_t YciManDLLGetChipItem(int32_t n, const char* record, char* buf) {
  if (buf) buf[0] = '\0';
  if (!record || !buf) return 0;
  return CopyFormW(rtrim(kzprjmod::GetColonField(record, n)), buf);
}

PRJ_SVC int32_t YciManDLLSetChipInfo(int32_t n, const char* value) {
  kzprj::CPrjConfig* c = CC();
  if (!c || !value || n < 0 || n >= static_cast<int32_t>(c->GetChipInfoList().size())) return 0;
  // The project is marked modified only when the entry reports a change; the result is 1 either
  // way.
  if (c->GetChipInfoList()[static_cast<size_t>(n)].SetChipInfoText(value)) c->MarkProjectModified();
  return 1;
}

PRJ_SVC int32_t YciManDLLGetCsvfile(char* buf, int32_t size) {
  kzprj::CPrjConfig* c = Ws() ? CC() : nullptr;
  // Without a workspace or a current configuration the answer is the product's own database in the
  // family library folder, so a path can be given before a project is open.
  const std::string path = c ? Native(c->GetCsvFile(1)) : M().GetFamilyLibDir() + M().product() + ".csv";
  // The file as it is spelt on disk (the stored "Lib" is the folder "lib").
  return form_l(kzsys::match_name_case(path), buf, size);
}

PRJ_SVC int32_t YciManDLLGetCPURunInfo(int32_t n, char* buf) {
  if (buf) buf[0] = '\0';
  kzprj::CPrjConfig* c = AC();
  if (!c || !buf) return 0;
  return CopyFormW(kzbld::GetCpuRunField(n, c->GetCpuRunInfo()), buf);
}

PRJ_SVC int32_t YciManDLLGetCPURunItem(int32_t n, const char* record, char* buf) {
  return YciManDLLGetChipItem(n, record, buf);
}

PRJ_SVC void YciManGetDebugStartFlag(int32_t* start, int32_t* wizard) {
  // No workspace counts as switch value 0, so both flags are then cleared.
  flags_of(Ws() ? Ws()->switches.exec : 0, start, wizard);
}

PRJ_SVC void YciManGetDebugEnvSaveFlag(int32_t* save, int32_t* ask) {
  flags_of(Ws() ? Ws()->switches.autoSave : 0, save, ask);
}

PRJ_SVC int32_t YciManDLLGetDebsupfile(char* buf, int32_t size) {
  kzprj::CPrjConfig* c = AC();
  if (!c) return 0;
  kzprj::CPrjFileItem* f = c->GetCurrentSupfile();
  // A configuration without a current setup file passes an empty text, which form_l answers with 0
  // and an emptied buffer.
  return form_l(f ? Native(f->GetItemFullPath()) : std::string(), buf, size);
}

PRJ_SVC int32_t YciManDLLGetProcedurefile(char* buf, int32_t size) {
  if (buf && size > 0) buf[0] = '\0';
  return 0;
}

PRJ_SVC int32_t YciManDLLGetAliasfile(char* buf, int32_t size) {
  kzprj::CPrjConfig* c = AC();
  return c ? form_l(c->GetAliasFile(), buf, size) : 0;
}

PRJ_SVC int32_t YciManGetDebBusMode() {
  kzprj::CPrjConfig* c = AC();
  return c ? kzprj::GetDebBusMode(c) : 0;
}

PRJ_SVC int32_t YciManGetDebModePin() {
  kzprj::CPrjConfig* c = AC();
  if (!c) return 0;
  std::string item;
  uint32_t flags = 0;
  // Chip entry 48 is read as a number and bit 0x2 decides: flags 6 has it and gives 255, flags 4
  // does not and goes on to the configuration's own pin. A missing or unreadable entry also goes
  // on.
  if (kzprj::GetChipInfoText(48, item, c) && kzopt::TextToValue(flags, item, 16) && (flags & 2)) return 255;
  return kzprj::GetDebModePin(c);
}

// 1: usable as it is; 0: to be converted, or missing.
PRJ_SVC int32_t YciManDLLChecksupfile(const char* path) {
  kzprj::CPrjConfig* c = AC();
  if (!c || !path) return 1;
  // Stored first, then Native: a caller may pass either path form, and both end as the native path
  // that the file calls need.
  const std::string native = Native(Stored(path));
  if (!exists(native)) return 0;
  kzbld::SupSetupData r;
  if (kzbld::ReadSetupFile(native, r) != 0) return 0;
  // The chip check of a 1.1.0 file; a definition file that cannot be read
  // leaves the file as usable.
  const int suits = kzbld::CheckSetupFile(c, native, kzprjmod::SetupContextOf());
  // Only a negative result is turned into 1; 0 and positive results pass through unchanged.
  return suits < 0 ? 1 : suits;
}

// A null path means the current setup file of AC. The result is -1 without a configuration, 0 when
// there is no setup file or it does not exist, the reader's own code when reading fails, and
// otherwise what the conversion returns.
PRJ_SVC int32_t YciManDLLConvertsupfile(const char* path) {
  kzprj::CPrjConfig* c = AC();
  if (!c) return -1;
  std::string native;
  if (path) {
    native = Native(Stored(path));
  } else {
    kzprj::CPrjFileItem* f = c->GetCurrentSupfile();
    if (!f) return 0;
    native = Native(f->GetItemFullPath());
  }
  if (!exists(native)) return 0;
  kzbld::SupSetupData r;
  const int read = kzbld::ReadSetupFile(native, r);
  // A file that cannot be read is never handed to the conversion.
  if (read != 0) return read;
  return kzbld::ConvertSetupFile(c, native, kzprjmod::SetupContextOf());
}

// The setup-file choice of the active project: the chosen path's length
// (native path in the buffer), 0 when cancelled or when it does not fit.
PRJ_SVC int32_t YciManDLLSelectDebsupfile(char* buf, int32_t size) {
  if (buf && size > 0) buf[0] = '\0';
  kzprj::CPrjProject* p = Ws() ? Ws()->GetActiveProject() : nullptr;
  if (!p || !buf || size <= 0) return 0;
  std::string chosen;
  if (!kzbld::SelectSetupFile(p, chosen, static_cast<size_t>(size))) return 0;
  const std::string native = Native(chosen);
  // Checked again although the choice was already given the size: the native form can be longer
  // than the chosen path, and the NUL needs a byte as well.
  if (native.size() >= static_cast<size_t>(size)) return 0;
  std::memcpy(buf, native.c_str(), native.size() + 1);
  return static_cast<int32_t>(native.size());
}

// The setup wizard on a setup file of AC (null: its current one).
PRJ_SVC int32_t YciManSetDebsupfile(const char* path) {
  kzprj::CPrjConfig* c = AC();
  std::string file;
  if (path) {
    file = Stored(path);
  } else if (c && c->GetCurrentSupfile()) {
    file = c->GetCurrentSupfile()->GetItemFullPath();
  }
  // The configuration may be null and the file empty at this point; both are passed on, and the
  // wizard's answer decides the result.
  return kzprjmod::RunSupSetupWizard(c, file) ? 1 : 0;
}
