/*
 * Keeps one string of extra option text that callers replace, append to or read back; a page
 * record is filled from it by merging and written back by applying.
 */
#include "kzopt/dbg.h"

#include "kzopt/paths.h"

namespace kzopt {

CTolOptDbg::~CTolOptDbg() = default;

int CTolOptDbg::SetItem(int id, intptr_t value, int, int) {
  if (id != -1) return 0;
  SetExtraOptions(optutil::text_of(value));
  return 1;
}

int CTolOptDbg::LoadOptionText(std::string&, std::string& extra, int, int, const int32_t*) {
  if (!extra.empty()) {
    if (!text_.empty() && text_.back() != ' ') text_ += ' ';
    text_ += extra;
  }
  return 1;
}

// Empty only when stored is nonzero and full is zero.
std::string CTolOptDbg::GetOptionText(int stored, int, int full) { return !stored || full ? text_ : ""; }

void CTolOptDbg::ApplyPageData(const CTolOptDbgPageData* r) {
  // Both bits are needed, so text blanked by a merge is not written back unless flagged.
  if (r && (r->mask & CTolOptDbgPageData::kChanged) && (r->mask & CTolOptDbgPageData::kText))
    SetExtraOptions(r->text);
}

void CTolOptDbgPageData::ResetPageData() {
  mask = 0;
  if (loaded) {
    target_path.clear(), text.clear(), first_setup.clear(), second_setup.clear();
    setups.clear();
    spare = 0;
    loaded = 0;
  }
}

void CTolOptDbgPageData::MergePageData(const CTolOptDbg& o, const std::string& first,
                                       const std::string& second, const std::vector<std::string>& list,
                                       void* data) {
  if (!loaded) {
    // With loaded still zero, this clears only the mask.
    ResetPageData();
    loaded = 1;
    text = o.GetExtraOptions();
    first_setup = first;
    second_setup = second;
    setups = list;
    setup_data = data;
    return;
  }
  // Blank marks differing values: merging "a" then "b" leaves "", and a further "a" keeps it
  // blank.
  if (text != o.GetExtraOptions()) text.clear();
  if (!EqualNoCase(first_setup, first)) first_setup.clear();
}

}  // namespace kzopt
