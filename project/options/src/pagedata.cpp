#include "kzopt/pagedata.h"

#include <bit>

#include "kzopt/paths.h"

namespace kzopt {

std::string CTolOptPageData::NormaliseNumber(const std::string& text, const char* fallback, bool zero_is_fallback) {
  std::string t;
  if (!RadixConvertText(text, t, 4096, 10, 10)) return fallback;
  if (zero_is_fallback && t == "0") return fallback;
  return t;
}

namespace {
// The slot of a page group bit; -1 for anything but one bit from 0x10000.
int group_slot(uint32_t group) {
  if (group < 0x10000u || (group & (group - 1)) != 0) return -1;
  return std::countr_zero(group) - 16;
}
}  // namespace

void CTolOptPageData::MarkChange(uint32_t group, uint32_t bits) {
  mask |= group | bits;
  if (const int k = group_slot(group); k >= 0) marks_[static_cast<size_t>(k)] |= bits;
}

bool CTolOptPageData::Changed(uint32_t group, uint32_t bit) const {
  if (!(mask & group) || !(mask & bit)) return false;
  const int k = group_slot(group);
  if (k < 0 || marks_[static_cast<size_t>(k)] == 0) return true;  // set in the mask by hand
  return (marks_[static_cast<size_t>(k)] & bit) != 0;
}

void CTolOptPageData::RecordDefineChange(const DefineEntry& e, int32_t kind, uint32_t group, uint32_t bits) {
  define_changes.push_back({e.name, e.value, e.state, kind});
  MarkChange(group, bits);
}

void CTolOptPageData::MergeList(std::vector<std::string>& mine, const std::vector<std::string>& theirs,
                                bool ignore_case) {
  bool same = mine.size() == theirs.size();
  for (size_t i = 0; same && i < mine.size(); ++i)
    same = ignore_case ? EqualNoCase(mine[i], theirs[i]) : mine[i] == theirs[i];
  if (!same) mine.clear();
}

void CTolOptPageData::MergeDefines(std::vector<DefineEntry>& mine, const std::vector<DefineEntry>& theirs) {
  std::vector<bool> used(theirs.size(), false);
  for (auto& e : mine) {
    bool partner = false;
    for (size_t k = 0; k < theirs.size(); ++k) {
      if (used[k] || theirs[k].name != e.name || theirs[k].value != e.value) continue;
      used[k] = partner = true;
      if ((e.state & 1) != (theirs[k].state & 1) || (e.state & 2)) e.state = static_cast<uint8_t>((e.state & 4) | 2);
      break;
    }
    if (!partner) e.state |= 4;
  }
  for (size_t k = 0; k < theirs.size(); ++k)
    if (!used[k]) {
      DefineEntry e = theirs[k];
      e.state |= 4;
      mine.push_back(e);
    }
}

}  // namespace kzopt
