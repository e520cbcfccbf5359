// The call tree's entries, item texts, text drawing and print lines.
#include "kzanalyser/call_tree.h"

#include <algorithm>
#include <cstring>

#include "kzanalyser/compopt.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/reports.h"

namespace kzanalyser {

namespace {

bool NameLess(const std::string& a, const std::string& b) {
  // Bytes as unsigned values (std::string's compare does that).
  return a.compare(b) < 0;
}

}  // namespace

// The lists and the map hold indexes into entries_, so the four must be emptied together.
void CallTree::Clear() {
  entries_.clear();
  roots_.clear();
  order_.clear();
  expansions_.clear();
}

// Returns an index because push_back may move the entries. A reference to an entry must not be
// kept across this call.
int32_t CallTree::Make(AnaFunction* f, int32_t parent) {
  CallTreeEntry e;
  e.func = f;
  e.parent = parent;
  entries_.push_back(std::move(e));
  return static_cast<int32_t>(entries_.size() - 1);
}

void CallTree::Insert(std::vector<int32_t>& list, int32_t index) const {
  const std::string& name = entries_[static_cast<size_t>(index)].func->name;
  // After every entry with an equal or smaller name.
  auto at = std::upper_bound(list.begin(), list.end(), name, [this](const std::string& n, int32_t other) {
    return NameLess(n, entries_[static_cast<size_t>(other)].func->name);
  });
  list.insert(at, index);
}

// With externals hidden, a function that calls nothing but externals would show no children, so
// its entries are not sent to an earlier expansion.
bool CallTree::LooksUp(const AnaFunction* f) const {
  if (show_external_) return true;
  for (const AnaFunction* c : f->callees)
    if (c && !(c->flags & AnaFunction::kExternal)) return true;
  return false;
}

int32_t CallTree::ExpansionOf(const AnaFunction* f) const {
  auto it = expansions_.find(f);
  return it == expansions_.end() ? -1 : it->second;
}

// Walks depth first with its own stack, so long call chains don't deepen the program's stack.
// Build has already entered start in expansions_.
void CallTree::Expand(int32_t start) {
  // The walk's path: per function the entries of it on the path, nearest
  // last, so that a recursion mark finds its ancestor at once.
  std::unordered_map<const AnaFunction*, std::vector<int32_t>> on_path;
  struct Frame {
    int32_t entry;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  auto push = [&](int32_t entry) {
    on_path[entries_[static_cast<size_t>(entry)].func].push_back(entry);
    stack.push_back({entry});
  };
  // The start's ancestors are on the path too.
  std::vector<int32_t> above;
  for (int32_t p = entries_[static_cast<size_t>(start)].parent; p >= 0; p = entries_[static_cast<size_t>(p)].parent)
    above.push_back(p);
  // Collected from the nearest ancestor up, so it is added in reverse to keep the nearest last.
  for (auto it = above.rbegin(); it != above.rend(); ++it) on_path[entries_[static_cast<size_t>(*it)].func].push_back(*it);
  push(start);
  while (!stack.empty()) {
    Frame& top = stack.back();
    const AnaFunction* pf = entries_[static_cast<size_t>(top.entry)].func;
    if (top.next >= pf->callees.size()) {
      std::vector<int32_t>& v = on_path[pf];
      // The function leaves the path here; otherwise a later call of it from a sibling branch
      // would be taken for recursion.
      v.pop_back();
      stack.pop_back();
      continue;
    }
    // The position moves on before any continue below, so a skipped callee is not met again.
    AnaFunction* c = pf->callees[top.next++];
    if (c == nullptr || (!show_external_ && (c->flags & AnaFunction::kExternal))) continue;
    const int32_t parent = top.entry;
    const int32_t e = Make(c, parent);
    // The children list is looked up after Make, which may have moved entries_.
    Insert(entries_[static_cast<size_t>(parent)].children, e);
    auto path = on_path.find(c);
    // Must come before the detail test, since functions on the path are in expansions_ as well.
    // For A calls B calls A, the second A points to the first and is not expanded.
    if (path != on_path.end() && !path->second.empty()) {
      entries_[static_cast<size_t>(e)].recursive_of = path->second.back();
      continue;
    }
    if (c->callees.empty()) continue;
    if (LooksUp(c)) {
      const int32_t found = ExpansionOf(c);
      if (found >= 0) {
        entries_[static_cast<size_t>(e)].detail_of = found;
        continue;
      }
    }
    expansions_.emplace(c, e);  // the first expansion stays the one found
    push(e);                    // top is no longer valid here
  }
}

// The order of first_level decides where a function is expanded in full; sorting by name only
// affects the display order. The filter has to be set before LooksUp is asked.
void CallTree::Build(const std::vector<AnaLevelEntry>& first_level, bool show_external) {
  Clear();
  show_external_ = show_external;
  entries_.reserve(first_level.size() * 2);
  for (const AnaLevelEntry& le : first_level) {
    if (le.hidden || le.func == nullptr) continue;
    AnaFunction* f = le.func;
    const int32_t e = Make(f, -1);
    bool expand = false;
    if (!f->callees.empty()) {
      // A top-level function already expanded under an earlier one becomes a detail mark and gets
      // no children of its own.
      const int32_t found = LooksUp(f) ? ExpansionOf(f) : -1;
      if (found >= 0) {
        entries_[static_cast<size_t>(e)].detail_of = found;
      } else {
        expansions_.emplace(f, e);
        expand = true;
      }
    }
    Insert(roots_, e);
    if (expand) Expand(e);
  }
  // Serials: an entry, its children, then its next sibling.
  order_.reserve(entries_.size());
  // The numbers can be given only now, as sorted insertion may still put entries in front of
  // others. With roots a and b and c under a, the serials are a 1, c 2, b 3.
  std::vector<std::pair<const std::vector<int32_t>*, size_t>> stack{{&roots_, 0}};
  while (!stack.empty()) {
    auto& [list, at] = stack.back();
    if (at >= list->size()) {
      stack.pop_back();
      continue;
    }
    // The position is advanced before push_back below, which may move the stack and end the
    // references list and at.
    const int32_t e = (*list)[at++];
    order_.push_back(e);
    entries_[static_cast<size_t>(e)].serial = static_cast<int32_t>(order_.size());
    if (!entries_[static_cast<size_t>(e)].children.empty())
      stack.push_back({&entries_[static_cast<size_t>(e)].children, 0});
  }
}

// Needs the serials, so it is valid only after Build. The results look like "foo <Recursive>: 3",
// "foo <Detail>: 7" or "foo (120)". FunctionOfItemText cuts at the same marks, so change the two
// together.
std::string CallTree::ItemText(const CallTreeEntry& e) const {
  std::string name;
  FormatFunctionDisplayName(name, e.func->name, 100);
  auto marked = [&](const char* mark, int32_t other) {
    return name + " " + mark + ": " + std::to_string(entries_[static_cast<size_t>(other)].serial);
  };
  if (e.recursive_of >= 0) return marked("<Recursive>", e.recursive_of);
  if (e.detail_of >= 0) return marked("<Detail>", e.detail_of);
  if (e.parent >= 0 && (e.func->flags & AnaFunction::kExternal)) return name;
  return name + " (" + std::to_string(FunctionEntrySize(*e.func)) + ")";
}

// Recursion is tested first, so a recursive entry keeps its own picture whatever its other flags.
// Detail entries get the same picture as ordinary ones.
int CallTree::Image(const CallTreeEntry& e) {
  const int32_t flags = e.func->flags;
  if (e.recursive_of >= 0) return flags & AnaFunction::kDefined ? 5 : 4;
  if (flags & AnaFunction::kExternal) return 3;
  if (flags & AnaFunction::kDefined) return e.func->is_cpp_db ? 7 : 1;
  return 0;
}

std::vector<std::string> DrawTreeText(const std::vector<TreeTextItem>& items) {
  std::vector<std::string> lines(2 * items.size() + 1);
  CallTreeTextNode root(&lines);
  int counter = 0;
  for (const TreeTextItem& it : items) root.AddChild().AppendLine(it.image, it.text, it.depth, &counter);
  size_t longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, l.size());
  size_t deepest = 0;
  // All lines get the same width, so the loop below can index a column in any of them.
  for (std::string& l : lines) {
    l.resize(longest, ' ');
    const size_t at = l.find("+-");
    if (at != std::string::npos) deepest = std::max(deepest, at);
  }
  for (long c = static_cast<long>(deepest); c >= 1; c -= 2) {
    const size_t col = static_cast<size_t>(c);
    for (size_t i = lines.size(); i-- > 0;) {
      if (col >= lines[i].size() || lines[i][col] != '+') continue;
      for (size_t k = i; k-- > 0 && lines[k][col] == ' ';) lines[k][col] = '|';
    }
  }
  for (std::string& l : lines) {
    // Takes the padding off again; a line of blanks becomes empty.
    const size_t end = l.find_last_not_of(' ');
    l.resize(end == std::string::npos ? 0 : end + 1);
  }
  return lines;
}

std::vector<std::string> TreePrintLines(const std::vector<std::string>& lines, bool& cut) {
  std::vector<std::string> out;
  cut = false;
  for (const std::string& l : lines) {
    if (l.size() <= 100) {
      out.push_back(l);
      continue;
    }
    const size_t plus = l.find('+');
    // The limit leaves the pieces room of at least 98 - 84 = 14. For a '+' at 10 the name starts
    // at 12, pieces stay below 88 bytes, and later pieces are indented by 12.
    if (plus != std::string::npos && plus < 85) {
      const size_t p = plus + 2;
      // Display lines of the name after "+-", each shorter than 98 - plus:
      // broken after "::", before the parameter list and after its commas.
      const std::vector<std::string> pieces = WrapSignatureText(std::string_view(l).substr(p), static_cast<int>(98 - plus), 4);
      for (size_t k = 0; k < pieces.size(); ++k) {
        std::string line = k == 0 ? l.substr(0, p) : std::string(p, ' ');
        line += pieces[k];
        if (line.size() > 100) line.resize(100);
        out.push_back(line);
      }
      continue;
    }
    // There is no '+' far enough left to wrap at, so the line ends at 100 bytes and the caller
    // learns of it through cut.
    out.push_back(l.substr(0, 100));
    cut = true;
  }
  return out;
}

AnaFunction* FunctionOfItemText(const AnalysisModel& model, const std::string& text) {
  size_t end = text.size();
  // The earliest mark ends the name, so "foo (120)" gives "foo". A missing mark yields npos, which
  // min ignores, and the whole text is then the name.
  for (const char* mark : {" (", " <Detail>", " <Recursive>"}) end = std::min(end, text.find(mark));
  const std::string_view name(text.data(), end);
  // Of several functions with the same name the first in the model is returned. The match is
  // exact, so a name that was changed for display finds nothing.
  for (const auto& f : model.functions())
    if (f->name == name) return f.get();
  return nullptr;
}

}  // namespace kzanalyser
