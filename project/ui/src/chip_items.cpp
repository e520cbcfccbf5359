// The chip setup items of the chip setup sheet.
#include "kzprjmod/chip_items.h"

#include <string>

#include "kzbld/texts.h"
#include "kzprj/message.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/controller.h"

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
  std::vector<std::string> fields;
  for (size_t s = 0;;) {
    const size_t c = t.find(':', s);
    fields.push_back(t.substr(s, c == std::string::npos ? std::string::npos : c - s));
    if (c == std::string::npos) break;
    s = c + 1;
  }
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

}  // namespace kzprjmod
