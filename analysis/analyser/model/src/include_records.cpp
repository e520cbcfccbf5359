// The include names of the dependency traces and the check of a database's
// "#mac" file list against them.
#include <algorithm>

#include "kzana/qdb.h"
#include "kzanalyser/model.h"
#include "kzanalyser/paths.h"
#include "kzsys/drives.h"

namespace kzanalyser {

namespace {

bool holds_no_case(const std::vector<std::string>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& x) { return EqualNoCaseMb(x, name); });
}

}  // namespace

std::string IncludeNameOf(std::string name) {
  if (!name.empty() && name.back() == '\r') name.pop_back();
  if (!name.empty() && name[0] == '/') {
    std::string win = kzsys::from_native(name);
    if (!win.empty()) name = win;
  }
  NormalizePath(name);
  return name;
}

int DatabaseIncludesKnown(std::string_view data, const std::vector<std::string>& includes) {
  kzana::AnaRecordWalker walker(data);
  kzana::AnaRecordView rec;
  while (walker.next(rec)) {
    if (rec.tag != "#mac") continue;
    const std::string_view p = rec.payload;
    if (p.size() < 4) return 0;
    if (kzana::get_le32(p.data()) == 0) return 1;
    // The entries follow the record's 16-byte head and the source's entry,
    // whose length is the record's fifth word.
    if (p.size() < 12) return 0;
    size_t at = 8 + static_cast<size_t>(kzana::get_le32(p.data() + 8));
    for (;;) {
      if (at < 8 || p.size() - std::min(at, p.size()) < 4) return 0;
      const size_t length = kzana::get_le32(p.data() + at);
      if (length == 0) return 1;
      if (length < 13 || length > p.size() - at) return 0;
      const std::string_view entry = p.substr(at + 12, length - 12);
      const size_t end = entry.find('\0');
      if (end == std::string_view::npos) return 0;
      if (!holds_no_case(includes, IncludeNameOf(std::string(entry.substr(0, end))))) return 0;
      at += length;
    }
  }
  return 0;
}

}  // namespace kzanalyser
