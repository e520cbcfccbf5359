// The target environment: CPU-information items read through the project
// manager in their fixed order, the memory set-up sent to the target and
// the record the engine's start of debugging takes.
#include "kzdbg/target_env.h"

#include <cstdlib>
#include <cstring>

#include "kzdbg/error_sink.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbg/setup_text.h"
#include "run/capabilities.h"

namespace {

constexpr size_t kItemMax = 2048;
constexpr size_t kMaxNames = 256;

// One CPU-information item and its fields.
class Item {
 public:
  explicit Item(int number) {
    char buffer[kItemMax] = "";
    present_ = ManWrap().YciManDLLGetChipInfo(number, buffer) == 1;
    buffer[kItemMax - 1] = 0;
    if (present_) text_ = buffer;
  }
  bool Present() const { return present_; }
  const std::string& Text() const { return text_; }
  // The field's text; false when it is missing or empty.
  bool Field(int n, std::string* out) const {
    if (!present_) return false;
    char buffer[kItemMax] = "";
    if (ManWrap().YciManDLLGetChipItem(n, text_.c_str(), buffer) != 1) return false;
    buffer[kItemMax - 1] = 0;
    *out = buffer;
    return !out->empty();
  }
  // 1 read, 0 missing, -1 a value that does not evaluate. Numbers are read
  // in decimal, addresses in hexadecimal, both as expressions.
  int Number(int n, uint32_t* out) const {
    std::string f;
    if (!Field(n, &f)) return 0;
    return SetupEvalNumber(f, out, 10) == 0 ? 1 : -1;
  }
  int Address(int n, uint32_t* out) const {
    std::string f;
    if (!Field(n, &f)) return 0;
    return SetupEvalNumber(f, out, 16) == 0 ? 1 : -1;
  }

 private:
  bool present_ = false;
  std::string text_;
};

// A whole number item (field 0): 0 missing or stored, -1 not evaluating.
int numberItem(int number, uint32_t* out, uint32_t mask = 0xFFFFFFFFu) {
  uint32_t v = 0;
  const int r = Item(number).Number(0, &v);
  if (r == 1) *out = v & mask;
  return r < 0 ? -1 : 0;
}

int addressItem(int number, TargetAddress* out) {
  uint32_t v = 0;
  const int r = Item(number).Address(0, &v);
  if (r == 1) *out = TargetAddress{v, 0, 0};
  return r < 0 ? -1 : 0;
}

// Two address fields stored only when end >= start.
int rangeItem(int number, int first, uint32_t* start, uint32_t* end) {
  Item item(number);
  uint32_t s = 0, e = 0;
  const int a = item.Address(first, &s);
  const int b = item.Address(first + 1, &e);
  if (a < 0 || b < 0) return -1;
  if (a == 1 && b == 1 && e >= s) {
    *start = s;
    *end = e;
  }
  return 0;
}

uint32_t attributeOf(const std::string& letters) {
  uint32_t a = 0;
  for (char c : letters) {
    if (c == 'R' || c == 'r') a |= 1;
    else if (c == 'W' || c == 'w') a |= 2;
    else if (c == 'C' || c == 'c') a |= 4;
  }
  return a ? a : 7;
}

void identityTable(std::vector<uint32_t>* table, uint32_t count) {
  table->assign(count, 0);
  for (uint32_t i = 0; i < count; ++i) (*table)[i] = i;
}

}  // namespace

void CTargetEnv::Init() {
  // The Manager writes a pointer-sized word (kind 5 answers a list's
  // address), wider than the count it holds.
  intptr_t word = 0;
  ManWrap().YciManGetFamilyInfo(1, &word);
  const uint32_t family = static_cast<uint32_t>(word);
  familyInterruptCount_ = family;
  record_ = TargetEnvRecord();
  record_.interruptCount = family;
  identityTable(&record_.icrTable, family);
  record_.evaExtRomAreas.areas[0].attribute = 3;
  vectorNames_.clear();
  vectorNames_.reserve(kMaxNames);
}

void CTargetEnv::Release() {
  vectorNames_.clear();
  vectorNames_.shrink_to_fit();
  record_.icrTable.clear();
  record_.icrTable.shrink_to_fit();
  engineLevels_.clear();
}

const std::string& CTargetEnv::GetMcuType() {
  char buffer[kItemMax] = "";
  if (ManWrap().YciManDLLGetMCUType(buffer, static_cast<int>(sizeof buffer)) > 0) {
    buffer[kItemMax - 1] = 0;
    mcuType_ = buffer;
  }
  return mcuType_;
}

const char* CTargetEnv::FindName(uint32_t number) const {
  for (const auto& p : vectorNames_)
    if (p.first == number) return p.second.c_str();
  return nullptr;
}

int CTargetEnv::EnvGetItemBlock(uint32_t index, MapAreaRecord* out, int list) const {
  if (list >= 0 && list < 3 && index < 32) *out = record_.mapLists[list].areas[index];
  return 0;
}

uint32_t CTargetEnv::EnvGetItemWord(int list) const {
  return list >= 0 && list < 3 ? record_.mapLists[list].count : 0;
}

// ---- The steps ------------------------------------------------------------------------------

// Mode register by bus mode, then the access areas of that bus mode's
// group: item 37 holds three groups, each a count and that many pairs.
int CTargetEnv::ApplyAccessAreas() {
  ueInitAccessArea();
  ueInitModeRegister();
  Item reg(38), areas(37);
  if (!reg.Present() || !areas.Present()) return 0;
  const int bus = ManWrap().YciManGetDebBusMode();
  if (bus < 1 || bus > 3) return 0;
  uint32_t address = 0, value = 0;
  int r = reg.Address(0, &address);
  if (r <= 0) return r;
  r = Item(13 + bus).Number(0, &value);
  if (r <= 0) return r;
  const TargetAddress a{address, 0, 0};
  if (ueSetModeRegister(&a, value, 1) != 0) return -1;
  if (PqdiGetDebugType() == 1) return 0;
  int field = 0;
  uint32_t count = 0;
  for (int group = 1; group <= bus; ++group) {
    r = areas.Number(field, &count);
    if (r <= 0) return r;
    if (group < bus) field += 2 * static_cast<int>(count > 4096 ? 4096 : count) + 1;
  }
  for (uint32_t i = 0; i < count && i < 4096; ++i) {
    uint32_t s = 0, e = 0;
    r = areas.Address(field + 1 + 2 * static_cast<int>(i), &s);
    if (r <= 0) return r;
    r = areas.Address(field + 2 + 2 * static_cast<int>(i), &e);
    if (r <= 0) return r;
    const TargetAddress start{s, 0, 0}, end{e, 0, 0};
    if (ueSetAccessArea(&start, &end) != 0) return -1;
  }
  return 0;
}

int CTargetEnv::ApplyInterruptCount() {
  Item item(11);
  std::string f;
  if (!item.Field(0, &f)) return 3;
  uint32_t count = 0;
  if (SetupEvalNumber(f, &count, 10) != 0 || count > 4096) {
    ErrorPush(6);
    return -1;
  }
  if (count != record_.interruptCount) identityTable(&record_.icrTable, count);
  record_.interruptCount = count;
  if (interruptCountSink) interruptCountSink(count);
  return 0;
}

int CTargetEnv::ApplyIcrTable() {
  Item item(12);
  const uint32_t first = PqdiArchFirstIntVector();
  for (int k = 0;; k += 2) {
    uint32_t number = 0, value = 0;
    int r = item.Number(k, &number);
    if (r <= 0) return r;
    r = item.Number(k + 1, &value);
    if (r < 0) return -1;
    if (r == 0) continue;
    if (number >= first && number - first < record_.interruptCount) record_.icrTable[number - first] = value;
  }
}

// The DIR interrupt must be one of the target's: first .. first + count - 1.
int CTargetEnv::ApplyDirInfo() {
  uint32_t v = 0;
  const int r = Item(13).Number(0, &v);
  if (r <= 0) return r;
  const uint32_t first = PqdiArchFirstIntVector();
  if (v < first || v - first >= record_.interruptCount) return -1;
  record_.dirInfo = v;
  return 0;
}

int CTargetEnv::ApplyVectorNames() {
  vectorNames_.clear();
  Item item(23);
  for (int k = 0; vectorNames_.size() < kMaxNames; k += 2) {
    uint32_t number = 0;
    const int r = item.Number(k, &number);
    if (r <= 0) return r;
    std::string text;
    if (!item.Field(k + 1, &text)) continue;
    vectorNames_.emplace_back(number, std::move(text));
  }
  return 0;
}

int CTargetEnv::ApplyBusWidths() {
  Item item(31);
  if (!item.Present()) return 0;
  ueInitAccessBusWidth();
  uint32_t width = 0;
  for (int k = 0;; k += 3) {
    uint32_t s = 0, e = 0, w = 0;
    int r = item.Address(k, &s);
    if (r <= 0) return r;
    r = item.Address(k + 1, &e);
    if (r < 0) return -1;
    const int rw = item.Number(k + 2, &w);
    if (rw < 0) return -1;
    if (rw == 1) width = w;
    if (r == 0) continue;
    const PqdiRange range{{s, 0, 0}, e};
    if (ueSetAccessBusWidth(&range, width) != 0) return -1;
  }
}

// A list of at most 32 areas (start, end, attribute letters per area);
// without the item or its count the fallback alone.
int CTargetEnv::ApplyMapList(int number, MapAreaList* list, const MapAreaRecord* fallback) {
  Item item(number);
  uint32_t count = 0;
  const int rc = item.Number(0, &count);
  if (rc < 0) return -1;
  if (rc == 0) {
    if (fallback) {
      list->areas[0] = *fallback;
      list->count = 1;
    }
    return 0;
  }
  if (count > 32) count = 32;
  MapAreaList read;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t s = 0, e = 0;
    std::string letters;
    const int f = 3 * static_cast<int>(i);
    if (item.Address(f + 1, &s) != 1 || item.Address(f + 2, &e) != 1 || !item.Field(f + 3, &letters)) return -1;
    read.areas[i].start = TargetAddress{s, 0, 0};
    read.areas[i].end = e;
    read.areas[i].attribute = attributeOf(letters);
  }
  read.count = count;
  *list = read;
  return 0;
}

int CTargetEnv::ApplyCoreName() {
  Item item(1);
  const bool kz80 = item.Present() && item.Text().find("KZ80") != std::string::npos;
  record_.chipKind &= ~0xF000u;
  if (kz80) record_.chipKind |= 0x1000u;
  return 0;
}

int CTargetEnv::ApplyInRomEmulation() {
  Item item(58);
  uint32_t mode = 0;
  int r = item.Number(0, &mode);
  if (r <= 0) return r;
  if (ueSetInRomEmulation(mode) != 0) return -1;
  if (mode != 2) return 0;
  uint32_t count = 0;
  r = item.Number(1, &count);
  if (r <= 0) return r;
  for (uint32_t i = 0; i < count && i < 1024; ++i) {
    uint32_t address = 0, size = 0;
    r = item.Address(2 + 2 * static_cast<int>(i), &address);
    if (r <= 0) return r;
    r = item.Number(3 + 2 * static_cast<int>(i), &size);
    if (r <= 0) return r;
    const TargetAddress a{address, 0, 0};
    if (ueSetInRomEmlInfo(i, a, static_cast<uint16_t>(size)) != 0) return -1;
    if (i == 0) {
      record_.inRomArea = a;
      record_.inRomSize = static_cast<uint16_t>(size);
    }
  }
  return 0;
}

int CTargetEnv::ApplyBusWidthItem() {
  Item item(59);
  uint32_t width = 0;
  const int r = item.Number(0, &width);
  if (r <= 0) return r;
  if (width != 8 && width != 16 && width != 32) return -1;
  record_.busWidth = width;
  uint32_t v = 0;
  if (item.Address(1, &v) == 1) record_.busValue1 = v;
  if (item.Address(2, &v) == 1) record_.busValue2 = v;
  return 0;
}

int CTargetEnv::Apply() {
  TargetEnvRecord& r = record_;
  int results[29];
  int n = 0;
  uint32_t v = 0;
  results[n++] = ApplyAccessAreas();
  {
    Item item(2);
    const int a = item.Address(0, &v);
    if (a == 1) r.codeAreaStart = v;
    const int b = item.Address(1, &v);
    if (b == 1) r.codeAreaEnd = v;
    results[n++] = a < 0 || b < 0 ? -1 : 0;
  }
  {
    Item item(8);
    uint32_t lo = 0, hi = 0;
    const int a = item.Address(0, &lo), b = item.Address(1, &hi);
    if (a < 0 || b < 0) {
      r.cpuItem8Low = r.cpuItem8High = 0;
      results[n++] = -1;
    } else {
      if (a == 1) r.cpuItem8Low = lo;
      if (b == 1) r.cpuItem8High = hi;
      results[n++] = 0;
    }
  }
  results[n++] = numberItem(9, &r.cpuItem9);
  results[n++] = numberItem(10, &r.cpuItem10);
  {
    uint32_t dsu = 0;
    const int a = Item(20).Number(0, &dsu);
    if (a == 1) r.chipKind = (r.chipKind & ~0xFu) | (dsu & 0xF);
    results[n++] = a < 0 ? -1 : 0;
  }
  results[n++] = ApplyInterruptCount();
  results[n++] = ApplyIcrTable();
  results[n++] = addressItem(29, &r.dirAddress);
  results[n++] = ApplyDirInfo();
  results[n++] = ApplyVectorNames();
  results[n++] = addressItem(28, &r.icrStartAddress);
  {
    uint32_t clock = r.clockCode;
    results[n++] = numberItem(27, &clock, 0xFF);
    r.clockCode = static_cast<uint8_t>(clock);
  }
  results[n++] = ApplyBusWidths();
  results[n++] = rangeItem(5, 4, &r.dataAreaAStart, &r.dataAreaAEnd);
  results[n++] = rangeItem(4, 0, &r.dataAreaBStart, &r.dataAreaBEnd);
  MapAreaRecord fallback;
  fallback.start = TargetAddress{r.codeAreaStart, 0, 0};
  fallback.end = r.codeAreaEnd;
  fallback.attribute = 5;
  results[n++] = ApplyMapList(39, &r.mapLists[0], &fallback);
  fallback.start = TargetAddress{r.dataAreaAStart, 0, 0};
  fallback.end = r.dataAreaAEnd;
  fallback.attribute = 3;
  results[n++] = ApplyMapList(40, &r.mapLists[1], &fallback);
  fallback.start = TargetAddress{r.dataAreaBStart, 0, 0};
  fallback.end = r.dataAreaBEnd;
  results[n++] = ApplyMapList(41, &r.mapLists[2], &fallback);
  {
    Item item(45);
    uint32_t flag = 0;
    const int a = item.Number(0, &flag);
    r.evaExtRomFlag = a == 1 && flag != 0 ? 1 : 0;
    results[n++] = a < 0 ? -1 : 0;
  }
  results[n++] = ApplyMapList(46, &r.evaExtRomAreas, nullptr);
  results[n++] = numberItem(34, &r.defaultFrequency, 0xFF);
  results[n++] = numberItem(47, &r.cpuItem47, 0xFF);
  results[n++] = numberItem(48, &r.envOptions, 0xFF);
  {
    std::string f;
    int a = 0;
    if (Item(49).Field(0, &f)) {
      char* end = nullptr;
      const double d = std::strtod(f.c_str(), &end);
      if (end == f.c_str()) a = -1;
      else r.lowerVoltage = d;
    }
    results[n++] = a;
  }
  results[n++] = ApplyCoreName();
  results[n++] = ApplyInRomEmulation();
  results[n++] = ApplyBusWidthItem();
  for (int i = 0; i < n; ++i)
    if (results[i] == -1) return -1;
  return 0;
}

// ---- The engine's record -------------------------------------------------------------------

void CTargetEnv::FillEngineRecord(UeEnvRecord* out) {
  std::memset(out, 0, sizeof *out);
  const TargetEnvRecord& r = record_;
  out->chipId = r.chipKind;
  out->rangeStart = TargetAddress{r.codeAreaStart, 0, 0};
  out->rangeEnd = TargetAddress{r.codeAreaEnd, 0, 0};
  out->maxInterrupts = static_cast<int32_t>(r.interruptCount);
  engineLevels_.assign(r.icrTable.begin(), r.icrTable.end());
  out->interruptLevels = engineLevels_.empty() ? nullptr : engineLevels_.data();
  out->icrStart = r.icrStartAddress;
  out->dirAddress = r.dirAddress;
  out->dirInfo = r.dirInfo;
  out->defaultWait = r.clockCode;
  const uint32_t n = r.evaExtRomAreas.count > 6 ? 6 : r.evaExtRomAreas.count;
  out->evalRomData[0] = n;
  for (uint32_t i = 0; i < n; ++i) {
    const MapAreaRecord& a = r.evaExtRomAreas.areas[i];
    out->evalRomData[1 + 5 * i] = a.start.offset;
    out->evalRomData[2 + 5 * i] = a.end;
    out->evalRomData[3 + 5 * i] = a.attribute;
    out->evalRomData[4 + 5 * i] = a.word4;
    out->evalRomData[5 + 5 * i] = a.word5;
  }
  out->evalRomSwitch = r.evaExtRomFlag;
  // The flag of item 45 is what the capability set-up of monitor 356
  // reads as the power-on debug flag: the mode may be used with it.
  out->powerOnDebug = r.evaExtRomFlag;
  out->clock = r.defaultFrequency;
  out->option = r.envOptions;
  out->lowerVolt = r.lowerVoltage;
}
