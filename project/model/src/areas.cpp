// The automatic ROM and RAM areas of a configuration's linker options: the
// chip's internal areas become "-ra"/"-ro" lines ("_INRAM01=...", RAM
// first), the section list is emptied, the placement check switched on and
// the ROM/RAM check follows chip information item 14.
#include <cstdio>

#include "kzopt/lnk.h"
#include "kzopt/paths.h"
#include "kzprj/config.h"

namespace kzprj {
namespace {

// An address as the family writes numbers in option texts.
std::string option_address(uint32_t v) {
  std::string radix, out;
  // The option formatter's text is preferred; when it reports failure the plain base-16 text
  // stands in.
  kzopt::ValueToRadixText(v, radix, 40, 16);
  return kzopt::FormatOptionValue(radix, out, -1, 16) ? out : radix;
}

// The configuration's chip information as the linker reset reads it.
class ConfigChip : public kzopt::ChipInfo {
 public:
  explicit ConfigChip(CPrjConfig* c) : c_(c) {}
  std::vector<Range> internal_ram() override { return ranges(GetInternalRamArea); }
  std::vector<Range> internal_rom() override { return ranges(GetInternalRomArea); }
  std::string item(int n) override {
    std::string t;
    GetChipInfoText(n, t, c_);
    return t;
  }
  std::string address_text(uint32_t v) override { return option_address(v); }

 private:
  template <class F>
  std::vector<Range> ranges(F f) {
    std::vector<Range> out;
    // The getter advances counter by reference, so a pass starts at 0 and ends at the first 0
    // result. s and e are read only after a call that succeeded.
    int counter = 0;
    uint32_t s, e;
    while (f(counter, s, e, c_)) out.push_back({s, e});
    return out;
  }
  CPrjConfig* c_;
};

// The getter runs before the name is built because it moves counter on: a counter of 1 after the
// call gives "_INRAM01=" followed by start, "/" and end. When no area is left the result is 0 and
// out keeps its old text.
int format_area(const char* head, int (*get)(int&, uint32_t&, uint32_t&, CPrjConfig*), int& counter,
                std::string& out, CPrjConfig* c) {
  uint32_t s, e;
  if (!get(counter, s, e, c)) return 0;
  char n[16];
  std::snprintf(n, sizeof n, "%s%02d=", head, counter);
  out = n + option_address(s) + "/" + option_address(e);
  return 1;
}

}  // namespace

int CPrjConfig::FormatInternalRomArea(int& counter, std::string& out) {
  return format_area("_INROM", GetInternalRomArea, counter, out, this);
}

int CPrjConfig::FormatInternalRamArea(int& counter, std::string& out) {
  return format_area("_INRAM", GetInternalRamArea, counter, out, this);
}

// Runs f on a linker option object. A caller's object is edited in place and left for the caller
// to apply; with none, the set of tool 2 is prepared, edited and applied here. If that set is no
// linker object, 0 is returned before f runs and nobody is notified.
template <class F>
int CPrjConfig::with_linker(int notify, kzopt::CTolOptLnk* object, F&& f) {
  std::unique_ptr<kzopt::CTolOpt> prepared;
  kzopt::CTolOptLnk* lnk = object;
  if (!lnk) {
    prepared = PrepareToolOption(2, nullptr, 1);
    lnk = dynamic_cast<kzopt::CTolOptLnk*>(prepared.get());
    if (!lnk) return 0;
  }
  f(*lnk);
  if (prepared) ApplyToolOption(lnk, nullptr, 2);
  if (notify)
    if (ProjectContext* p = GetProject()) p->NotifyManagerInfo(3, this);
  return 1;
}

int CPrjConfig::SetAutoRomRamAreaLines(int notify, kzopt::CTolOptLnk* object) {
  return with_linker(notify, object, [this](kzopt::CTolOptLnk& o) {
    // Clearing first keeps a repeated call from piling the same areas up.
    o.ClearAreas();
    std::vector<std::string> ram, rom;
    std::string t;
    for (int n = 0; FormatInternalRamArea(n, t);) ram.push_back(t);
    for (int n = 0; FormatInternalRomArea(n, t);) rom.push_back(t);
    o.AddRamAreas(ram);
    o.AddRomAreas(rom);
  });
}

int CPrjConfig::SetCheckLocate(int value, int notify, kzopt::CTolOptLnk* object) {
  return with_linker(notify, object, [value](kzopt::CTolOptLnk& o) { o.check_locate = value; });
}

int CPrjConfig::UpdateCheckRora(int notify, kzopt::CTolOptLnk* object) {
  return with_linker(notify, object, [this](kzopt::CTolOptLnk& o) {
    std::string t;
    uint32_t v;
    // The check goes on only when item 14 exists, reads as a base-16 number and differs from 0xFF.
    // A value of 0 therefore switches it on, while a missing text or 0xFF switches it off.
    o.check_rora = GetChipInfoText(14, t, this) && kzopt::TextToValue(v, t, 16) && v != 0xFF ? 1 : 0;
  });
}

int CPrjConfig::ApplyAutoRomRamAreas(int notify, kzopt::CTolOptLnk* object) {
  return with_linker(notify, object, [this](kzopt::CTolOptLnk& o) {
    ConfigChip chip(this);
    kzopt::ResetLinkerToChipDefaults(o, chip);
  });
}

}  // namespace kzprj
