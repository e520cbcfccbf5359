// The global variable index built from the "#xre" kind-50 items.
#include "kzanalyser/globals.h"

#include <algorithm>

#include "kzanalyser/item_views.h"

namespace kzanalyser {

using items::ItemList;
using items::rd16;
using items::rd32;
using items::rd8;

namespace {

struct Reference {
  int16_t kind;
  int32_t function_key;
};

// A variable's entry: name, type and its 12-byte references; false when the
// entry does not hold them inside its length.
bool read_variable(std::string_view e, std::string_view& name, std::string_view& type, std::vector<Reference>& refs) {
  int64_t n = rd32(e, 8), t = rd32(e, 12);
  if (n < 1 || t < 0 || 16 + n + t + 4 > static_cast<int64_t>(e.size())) return false;
  if (!items::text_at(e.substr(0, static_cast<size_t>(16 + n)), 16, name)) return false;
  std::string_view type_field = e.substr(static_cast<size_t>(16 + n), static_cast<size_t>(t));
  size_t z = type_field.find('\0');
  type = z == std::string_view::npos ? type_field : type_field.substr(0, z);
  int64_t at = 16 + n + t;
  int64_t count = rd32(e, static_cast<size_t>(at));
  if (count < 0 || at + 4 + 12 * count > static_cast<int64_t>(e.size())) return false;
  refs.clear();
  for (int64_t i = 0; i < count; ++i) {
    auto r = static_cast<size_t>(at + 4 + 12 * i);
    refs.push_back({rd16(e, r), rd32(e, r + 8)});
  }
  return true;
}

}  // namespace

void GlobalsIndex::FreeGlobalsIndex() {
  entries_.clear();
  by_name_.clear();
}

void GlobalsIndex::BuildGlobalsIndex(const AnalysisModel& model) {
  std::vector<Reference> refs;
  for (const auto& fp : model.files()) {
    const AnaFileEntry& file = *fp;
    if (file.xref_record.empty()) continue;
    ItemList top(file.xref_record, 8, false);
    std::string_view item, sub;
    int32_t kind;
    while (top.next(item, kind)) {
      if (kind != 50) continue;
      ItemList subs(item, 8, true);
      while (subs.next(sub, kind)) {
        if (kind != 66) continue;
        std::string_view name, type;
        if (!read_variable(sub, name, type, refs)) continue;
        int32_t outside = 0, written = 0, k1 = 0, k2 = 0, k3 = 0;
        for (const Reference& r : refs) {
          if (r.function_key == 0) ++outside;
          else if (r.kind == 2) written = 1;
          k1 += r.kind == 1;
          k2 += r.kind == 2;
          k3 += r.kind == 3;
        }
        if (outside == 0) continue;  // only used inside functions here
        auto [it, added] = by_name_.emplace(name, entries_.size());
        if (added) {
          entries_.emplace_back();
          entries_.back().name = name;
          entries_.back().type_text = type;
        }
        GlobalVariable& g = entries_[it->second];
        const uint8_t b6 = rd8(sub, 6);
        g.written |= written;
        g.flag3 |= (b6 >> 3) & 1;
        g.flag4 |= (b6 >> 4) & 1;
        g.flag2 |= (b6 >> 2) & 1;
        if (g.last_value == 0 || g.last_value == -1) g.last_value = rd32(sub, sub.size() - 4);
        g.kind3_count += k3;
        g.kind1_count += k1;
        g.kind2_count += k2;
        for (const Reference& r : refs) {
          if (r.function_key == 0) continue;
          const char* fname = model.FindFunctionNameByKey(r.function_key, file);
          if (fname == nullptr) continue;
          std::string_view fn(fname);
          if (std::find(g.function_names.begin(), g.function_names.end(), fn) == g.function_names.end())
            g.function_names.push_back(fn);
        }
      }
      break;  // the first kind-50 item
    }
  }
}

int FileErrorTextId(int cause, bool export_set) {
  static const int first[] = {2232, 2233, 2234, 2235, 2236, 2237, 2238, 2239,
                              2240, 2241, 2242, 2243, 2244, 2245, 2246};
  static const int second[] = {2352, 2353, 2361, 2362, 2363, 2364, 2365, 2366,
                               2367, 2368, 2354, 2355, 2356, 2357, 2358};
  if (cause < 0 || cause > 14) return 0;
  return export_set ? second[cause] : first[cause];
}

std::string FormatFileErrorText(int cause, const std::string& file, const std::string& table_text) {
  if (FileErrorTextId(cause, false) == 0) return {};
  std::string out;
  for (size_t i = 0; i < table_text.size(); ++i) {
    if (table_text[i] == '%' && i + 1 < table_text.size() && table_text[i + 1] == '1') {
      out += file;
      ++i;
    } else {
      out += table_text[i];
    }
  }
  return out;
}

void ReportFileException(int cause, const std::string& file, AnaPrompts& prompts,
                         const std::function<std::string(int)>& text, bool export_set) {
  const int id = FileErrorTextId(cause, export_set);
  prompts.Box(0x30, id, id ? FormatFileErrorText(cause, file, text(id)) : std::string());
}

}  // namespace kzanalyser
