// The global variable index built from the "#xre" kind-50 items.
#include "kzanalyser/globals.h"

#include <algorithm>

#include "kzanalyser/item_views.h"
#include "kzsys/drives.h"

namespace kzanalyser {

using items::rd32;

// Both go together: by_name_ holds positions in entries_.
void GlobalsIndex::FreeGlobalsIndex() {
  entries_.clear();
  by_name_.clear();
}

// Merges the databases by variable name. It adds to the entries present, so a second build without
// FreeGlobalsIndex between them would count every reference twice.
void GlobalsIndex::BuildGlobalsIndex(const AnalysisModel& model) {
  for (const auto& fp : model.files()) {
    const AnaFileEntry& file = *fp;
    items::for_each_xref_entry(file.xref_record, [&](const items::XrefEntry& x) {
      if (x.kind != 66) return;
      int32_t outside = 0, written = 0, k1 = 0, k2 = 0, k3 = 0;
      for (int32_t i = 0; i < x.ref_count; ++i) {
        const items::XrefEntry::Ref r = x.ref(i);
        // Function id 0 is a reference outside any function. A kind-2 reference there raises the
        // kind-2 count but does not set written; only one inside a function does.
        if (r.function == 0) ++outside;
        else if (r.kind == 2) written = 1;
        k1 += r.kind == 1;
        k2 += r.kind == 2;
        k3 += r.kind == 3;
      }
      // Leaves before the name is looked up, so this database adds neither counts nor function
      // names, even to a variable already indexed from another one.
      if (outside == 0) return;  // only used inside functions here
      // The size is the position the new entry will take; a name already known keeps its old
      // position, and its type text stays that of the first database.
      auto [it, added] = by_name_.emplace(x.name, entries_.size());
      if (added) {
        entries_.emplace_back();
        entries_.back().name = x.name;
        entries_.back().type_text = x.type;
      }
      GlobalVariable& g = entries_[it->second];
      g.written |= written;
      // Flags are named by their bit number and stay set once any database sets them: flags6 of
      // 0x18 sets flag3 and flag4, not flag2.
      g.flag3 |= (x.flags6 >> 3) & 1;
      g.flag4 |= (x.flags6 >> 4) & 1;
      g.flag2 |= (x.flags6 >> 2) & 1;
      // The first value other than 0 and -1 is kept: 0, -1, 12, 7 over four databases leaves 12.
      if (g.last_value == 0 || g.last_value == -1) g.last_value = rd32(x.entry, x.entry.size() - 4);
      g.kind3_count += k3;
      g.kind1_count += k1;
      g.kind2_count += k2;
      for (int32_t i = 0; i < x.ref_count; ++i) {
        const items::XrefEntry::Ref r = x.ref(i);
        if (r.function == 0) continue;
        const char* fname = model.FindFunctionNameByKey(r.function, file);
        if (fname == nullptr) continue;
        std::string_view fn(fname);
        // Keeps each function name once, in the order first met.
        if (std::find(g.function_names.begin(), g.function_names.end(), fn) == g.function_names.end())
          g.function_names.push_back(fn);
      }
    });
  }
}

// Returns 0 for a cause outside 0 to 14, the range of both tables. The second is not in number
// order: cause 2 gives 2361, cause 10 gives 2354.
int FileErrorTextId(int cause, bool export_set) {
  static const int first[] = {2232, 2233, 2234, 2235, 2236, 2237, 2238, 2239,
                              2240, 2241, 2242, 2243, 2244, 2245, 2246};
  static const int second[] = {2352, 2353, 2361, 2362, 2363, 2364, 2365, 2366,
                               2367, 2368, 2354, 2355, 2356, 2357, 2358};
  if (cause < 0 || cause > 14) return 0;
  return export_set ? second[cause] : first[cause];
}

// Replaces every "%1" in one pass; the inserted file name is not scanned again, so a "%1" inside
// it stays as it is.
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

// One set of hooks for the whole process, made on the first call; callers change it through the
// reference.
AnaDockWindowHooks& DockWindowHooks() {
  static AnaDockWindowHooks hooks;
  return hooks;
}

namespace {

// A hook that is not set yields null, so callers of the window getters must expect it.
void* ask(const std::function<void*()>& hook) { return hook ? hook() : nullptr; }

}  // namespace

void* GetProjectFrame() { return ask(DockWindowHooks().project_frame); }
void* GetProjectTree() { return ask(DockWindowHooks().project_tree); }
void* GetStackWindow() { return ask(DockWindowHooks().stack_window); }
void* GetMessageFrame() { return ask(DockWindowHooks().message_frame); }

void ReportFileException(int cause, const std::string& file, AnaPrompts& prompts,
                         const std::function<std::string(int)>& text, bool export_set) {
  const int id = FileErrorTextId(cause, export_set);
  // The file as the person's path (UTF-8, as the texts): a stored one
  // (CP932, "\\") in its native form, a native one as it is.
  const std::string shown = !file.empty() && file[0] == '/' ? file : kzsys::shown_path(file);
  // With id 0 the text callback is not called and the box gets an empty text.
  prompts.Box(0x30, id, id ? FormatFileErrorText(cause, shown, text(id)) : std::string());
}

}  // namespace kzanalyser
