// The chip setup items of the chip setup sheet.
#include "kzprjmod/chip_items.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "kzbld/texts.h"
#include "kzprj/message.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/values.h"

namespace kzprjmod {

namespace {

// A whole decimal number (an optional leading minus), no blanks.
bool chip_item_decimal(const std::string& t, long long& v) {
  size_t i = t.size() > 1 && t[0] == '-' ? 1 : 0;
  if (i >= t.size() || t.size() - i > 10) return false;
  long long n = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    n = n * 10 + (t[i] - '0');
  }
  v = t[0] == '-' ? -n : n;
  return true;
}

// A hexadecimal number of at most 32 bits, "0x" allowed, no blanks.
bool chip_item_hex(const std::string& t, uint32_t& v) {
  size_t i = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X') ? 2 : 0;
  if (i >= t.size()) return false;
  while (i + 1 < t.size() && t[i] == '0') ++i;
  if (t.size() - i > 8) return false;
  uint32_t n = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    n = n * 16 + static_cast<uint32_t>(d);
  }
  v = n;
  return true;
}

std::vector<std::string> chip_item_fields(const std::string& t) {
  std::vector<std::string> fields;
  for (size_t s = 0;;) {
    const size_t c = t.find(':', s);
    fields.push_back(t.substr(s, c == std::string::npos ? std::string::npos : c - s));
    if (c == std::string::npos) return fields;
    s = c + 1;
  }
}

void chip_item_bad() {
  kzprj::ManMessageBoxText(kzbld::msg::kBadCpuInfo, kzbld::Text(kzbld::msg::kBadCpuInfo), kzprj::kMbOk);
}

}  // namespace

int LoadChipDsuType(kzprj::CPrjConfig* config) {
  std::string t;
  long long v = 0;
  if (!kzprjmod::GetChipInfoText(20, t, config) || !chip_item_decimal(t, v)) {
    chip_item_bad();
    return 2;
  }
  return static_cast<int>(v);
}

void StoreChipDsuType(int type, kzprj::CPrjConfig* config) { kzprjmod::SetChipInfoText(20, std::to_string(type), config); }

std::vector<int> LoadChipIcrTable(const CFamilyAdapter& family, kzprj::CPrjConfig* config) {
  const int n = family.GetVectorCount(), b = family.GetFirstVector();
  std::vector<int> table(static_cast<size_t>(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i) table[static_cast<size_t>(i)] = i;
  std::string t;
  if (!kzprjmod::GetChipInfoText(12, t, config)) return table;
  for (int& e : table) e = -1;
  const std::vector<std::string> fields = chip_item_fields(t);
  for (size_t f = 0; f < fields.size(); f += 2) {
    long long vec = 0, reg = 0;
    if (!chip_item_decimal(fields[f], vec) || vec < 0 || f + 1 >= fields.size() ||
        !chip_item_decimal(fields[f + 1], reg) || reg < -1) {
      chip_item_bad();
      break;
    }
    const long long i = vec - b;
    if (i >= 0 && i < n) table[static_cast<size_t>(i)] = static_cast<int>(reg);
  }
  return table;
}

void StoreChipIcrTable(const std::vector<int>& table, const CFamilyAdapter& family, kzprj::CPrjConfig* config) {
  const int b = family.GetFirstVector();
  std::string t;
  for (size_t i = 0; i < table.size(); ++i) {
    if (i) t += ':';
    t += std::to_string(b + static_cast<int>(i)) + ':' + std::to_string(table[i]);
  }
  kzprjmod::SetChipInfoText(12, t, config);
}

uint32_t LoadChipDelayVector(const CFamilyAdapter& family, kzprj::CPrjConfig* config) {
  std::string t;
  long long v = 0;
  if (!kzprjmod::GetChipInfoText(13, t, config) || !chip_item_decimal(t, v) || v < 0 || v > 0xFFFFFFFFLL)
    return static_cast<uint32_t>(family.GetInfo8Value());
  return static_cast<uint32_t>(v);
}

void StoreChipDelayVector(uint32_t vector, kzprj::CPrjConfig* config) {
  kzprjmod::SetChipInfoText(13, std::to_string(vector), config);
}

uint32_t ChipHighestAddress(const CFamilyAdapter& family) {
  const int bits = family.GetAddressBits();
  return bits <= 0 || bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

std::string ChipAddressText(uint32_t address, const CFamilyAdapter& family) {
  const int bits = family.GetAddressBits();
  const int digits = bits <= 0 || bits > 32 ? 8 : (bits + 3) / 4;
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, address);
  return text;
}

int LoadChipIoArea(uint32_t& start, uint32_t& end, kzprj::CPrjConfig* config) {
  start = end = 0;
  std::string t;
  if (!kzprjmod::GetChipInfoText(4, t, config) || t.empty()) return 0;
  const std::vector<std::string> f = chip_item_fields(t);
  if (f.size() < 2 || f[0].empty() || f[1].empty()) return 0;
  uint32_t s = 0, e = 0;
  if (!chip_item_hex(f[0], s) || !chip_item_hex(f[1], e)) {
    chip_item_bad();
    return 0;
  }
  start = s, end = e;
  return 1;
}

void StoreChipIoArea(uint32_t start, uint32_t end, const CFamilyAdapter& family, kzprj::CPrjConfig* config) {
  const std::string t = start > end ? "" : ChipAddressText(start, family) + ':' + ChipAddressText(end, family);
  kzprjmod::SetChipInfoText(4, t, config);
}

int LoadChipRamAreas(uint32_t (&values)[6], kzprj::CPrjConfig* config) {
  for (uint32_t& v : values) v = 0;
  std::string t;
  if (!kzprjmod::GetChipInfoText(5, t, config) || t.empty()) return 0;
  const std::vector<std::string> f = chip_item_fields(t);
  for (size_t i = 0; i < 6 && i < f.size() && !f[i].empty(); ++i)
    if (!chip_item_hex(f[i], values[i])) {
      chip_item_bad();
      return 0;
    }
  return 1;
}

void StoreChipRamAreas(const uint32_t (&values)[6], const CFamilyAdapter& family, kzprj::CPrjConfig* config) {
  std::string t;
  for (size_t i = 0; i < 6; ++i) t += (i ? ":" : "") + ChipAddressText(values[i], family);
  kzprjmod::SetChipInfoText(5, t, config);
}

uint32_t LoadChipStandbyAddress(kzprj::CPrjConfig* config) {
  std::string t;
  uint32_t v = 0;
  if (!kzprjmod::GetChipInfoText(24, t, config)) return 0;
  if (!chip_item_hex(t, v)) {
    chip_item_bad();
    return 0;
  }
  return v;
}

void StoreChipStandbyAddress(uint32_t address, const CFamilyAdapter& family, kzprj::CPrjConfig* config) {
  kzprjmod::SetChipInfoText(24, ChipAddressText(address, family), config);
}

int LoadChipSwitch(int item, kzprj::CPrjConfig* config) {
  std::string t;
  long long v = 0;
  if (!kzprjmod::GetChipInfoText(item, t, config)) return -1;
  if (!chip_item_decimal(t, v) || v < INT32_MIN || v > INT32_MAX) {
    chip_item_bad();
    return -1;
  }
  return static_cast<int>(v);
}

void StoreChipSwitch(int item, int value, kzprj::CPrjConfig* config) {
  kzprjmod::SetChipInfoText(item, std::to_string(value), config);
}

int IsChipItemSet(int item, kzprj::CPrjConfig* config) {
  std::string t;
  return kzprjmod::GetChipInfoText(item, t, config) && !t.empty() ? 1 : 0;
}

int IsChipRunModeSet(int kind, kzprj::CPrjConfig* config) {
  if (kind < 1 || kind > 3) return 0;
  std::string t;
  uint32_t v = 0;
  return kzprjmod::GetChipInfoText(13 + kind, t, config) && chip_item_hex(t, v) && v != 0xFF ? 1 : 0;
}

int GetChipBusWidthField(int field, uint32_t& value, kzprj::CPrjConfig* config) {
  std::string t;
  uint32_t v = 0;
  if (field < 0 || !kzprjmod::GetChipInfoText(18, t, config)) return 0;
  const std::vector<std::string> f = chip_item_fields(t);
  if (static_cast<size_t>(field) >= f.size() || !chip_item_hex(f[static_cast<size_t>(field)], v) || v == 0xFF) return 0;
  value = v;
  return 1;
}

int IsChipModePinChip(kzprj::CPrjConfig* config) {
  std::string t;
  uint32_t v = 0;
  return kzprjmod::GetChipInfoText(38, t, config) && chip_item_hex(t, v) && v == 0x7FD ? 1 : 0;
}

int GetChipModePinFlags(kzprj::CPrjConfig* config) {
  std::string t;
  if (!kzprjmod::GetChipInfoText(48, t, config)) return 0;
  NumericValue v;
  v.SetRadix(10);
  return v.Parse(t) ? 0 : static_cast<int>(v.GetValue() & 0xFF);
}

}  // namespace kzprjmod
