// The level layout of the call graph and the call tree over the model's
// Callees and Callers links.
#include "kzanalyser/layout.h"

#include <algorithm>

namespace kzanalyser {

void CallLevelLayout::ResetLayoutStates() {
  for (auto& f : model_.functions()) {
    const bool visited = f->layout.visited;
    f->layout = AnaLayoutState{};
    f->layout.visited = visited;
  }
  marked_.clear();
}

void CallLevelLayout::FreeLayoutLevels() {
  for (Side& s : sides_) {
    s.levels.clear();
    s.marks.clear();
    s.where.clear();
    s.level_at.clear();
    s.first_mark.clear();
    s.reaches_self.clear();
  }
}

void CallLevelLayout::ClearMarks() {
  // Only walks set marks, and each marked function is listed once.
  for (AnaFunction* f : marked_) f->layout.mark = 0;
  marked_.clear();
}

bool CallLevelLayout::CallersReach(AnaFunction* f, bool (*hit)(const AnaFunction*, const AnaFunction*)) {
  // Depth-first through Callers; a function is entered once (mark 1) and
  // only when it has callers.
  std::vector<AnaFunction*> stack{f};
  while (!stack.empty()) {
    AnaFunction* x = stack.back();
    stack.pop_back();
    for (AnaFunction* p : x->callers) {
      if (hit(p, f)) return true;
      if (p->layout.mark == 0 && !p->callers.empty()) {
        p->layout.mark = 1;
        marked_.push_back(p);
        stack.push_back(p);
      }
    }
  }
  return false;
}

bool CallLevelLayout::ReachesSelf(AnaFunction* f, bool callers) {
  // Depth-first through the links of one side over the functions that may
  // be shown: 2 while a function's links are walked, 3 afterwards.
  struct Frame {
    AnaFunction* func;
    size_t next;
  };
  std::vector<Frame> stack{{f, 0}};
  if (f->layout.mark == 0) marked_.push_back(f);
  f->layout.mark = 2;
  while (!stack.empty()) {
    Frame& top = stack.back();
    const auto& links = Links(top.func, callers);
    if (top.next == links.size()) {
      top.func->layout.mark = 3;
      stack.pop_back();
      continue;
    }
    AnaFunction* c = links[top.next++];
    if (!MayShow(c)) continue;
    if (c == f) return true;
    if (c->layout.mark <= 0) {
      if (c->layout.mark == 0) marked_.push_back(c);
      c->layout.mark = 2;
      stack.push_back({c, 0});
    }
  }
  return false;
}

int32_t CallLevelLayout::FindStartFunctions(AnaFunction*& start) {
  int32_t count = 0;
  start = nullptr;
  std::vector<AnaFunction*> collected;  // functions that reach themselves
  for (auto& fp : model_.functions()) {
    AnaFunction* f = fp.get();
    if (f->callers.empty()) {
      f->layout.level = 0;
      ++count;
      if (start == nullptr) start = f;
      continue;
    }
    ClearMarks();
    if (CallersReach(f, [](const AnaFunction* p, const AnaFunction* self) { return p == self; })) {
      f->layout.level = 0;
      collected.push_back(f);
    }
  }
  if (start == nullptr && !collected.empty()) start = collected.front();
  for (AnaFunction* g : collected) {
    ClearMarks();
    if (CallersReach(g, [](const AnaFunction* p, const AnaFunction* self) { return p != self && p->layout.level == 0; }))
      g->layout.level = -1;
    else
      ++count;
  }
  ClearMarks();
  return count;
}

AnaLevel* CallLevelLayout::FindLevel(Side& side, int32_t level) {
  if (level < 0 || static_cast<size_t>(level) >= side.level_at.size() || side.level_at[static_cast<size_t>(level)] < 0)
    return nullptr;
  return &side.levels[static_cast<size_t>(side.level_at[static_cast<size_t>(level)])];
}

AnaLevel& CallLevelLayout::AppendLevel(Side& side, int32_t level) {
  side.levels.push_back(AnaLevel{level, {}, 0});
  if (level >= 0) {
    if (static_cast<size_t>(level) >= side.level_at.size()) side.level_at.resize(static_cast<size_t>(level) + 1, -1);
    side.level_at[static_cast<size_t>(level)] = static_cast<int32_t>(side.levels.size() - 1);
  }
  return side.levels.back();
}

AnaLevelEntry* CallLevelLayout::EntryOf(Side& side, const AnaFunction* f, int32_t level) {
  auto it = side.where.find(f);
  if (it == side.where.end()) return nullptr;
  AnaLevel* l = FindLevel(side, level);
  if (l == nullptr) return nullptr;
  for (const EntryPlace& p : it->second)
    if (p.level == level) return &l->entries[p.index];
  return nullptr;
}

void CallLevelLayout::Add(Side& side, AnaFunction* f, int32_t level, Reason reason) {
  AnaLevel* l = FindLevel(side, level);
  if (l == nullptr) l = &AppendLevel(side, level);
  if (EntryOf(side, f, level)) return;
  AnaLevelEntry entry{f, 0, 0};
  if (f->layout.expanded) {
    // A repeat appearance: hidden, and a loop mark to resolve.
    entry.hidden = 1;
    auto same = side.first_mark.find(f);
    if (reason == Reason::placed && same != side.first_mark.end()) {
      side.marks[same->second].level = level;
    } else {
      side.first_mark.emplace(f, side.marks.size());
      side.marks.push_back({f, level});
    }
  }
  side.where[f].push_back({level, static_cast<uint32_t>(l->entries.size())});
  l->entries.push_back(entry);
  f->layout.level = level;
}

void CallLevelLayout::Expand(Side& side) {
  // Levels made during the walk are walked too; indexes, since the list grows.
  for (size_t li = 0; li < side.levels.size(); ++li) {
    if (side.levels[li].entries.empty()) break;
    const int32_t next = side.levels[li].level + 1;
    for (size_t ei = 0; ei < side.levels[li].entries.size(); ++ei) {
      const AnaLevelEntry e = side.levels[li].entries[ei];
      if (e.hidden) continue;
      if (side.callers && e.func == previous_root_) continue;
      for (AnaFunction* c : Links(e.func, side.callers)) {
        if (!MayShow(c)) continue;
        if (side.callers && c->layout.expanded) continue;
        Add(side, c, next, Reason::placed);
        c->layout.expanded = 1;
        if (c == e.func) c->layout.self_loop = 1;
      }
    }
  }
}

void CallLevelLayout::ResolveLoops(Side& side, int missing_msg) {
  for (size_t mi = 0; mi < side.marks.size(); ++mi) {
    const LoopMark m = side.marks[mi];
    AnaFunction* f = m.func;
    auto known = side.reaches_self.find(f);
    const bool cycle = known != side.reaches_self.end() ? known->second
                                                        : side.reaches_self.emplace(f, ReachesSelf(f, side.callers)).first->second;
    // The levels 0 to the mark's level in order, up to a missing one; on
    // each, f's entry if it has one.
    int32_t last = m.level;
    for (int32_t lv = 0; lv <= m.level; ++lv)
      if (FindLevel(side, lv) == nullptr) {
        if (prompts_) prompts_->ShowMessage(missing_msg, {});
        last = lv - 1;
        break;
      }
    std::vector<EntryPlace> on = side.where[f];  // a copy: pushes may add to it
    std::sort(on.begin(), on.end(), [](const EntryPlace& a, const EntryPlace& b) { return a.level < b.level; });
    for (const EntryPlace& p : on) {
      const int32_t lv = p.level;
      if (lv < 0 || lv > last) continue;
      AnaLevelEntry& e = FindLevel(side, lv)->entries[p.index];
      if (cycle) {
        if (lv < f->layout.level) f->layout.level = lv;
      } else if (lv < f->layout.level) {
        e.hidden = 1;
      } else {
        e.hidden = 0;
        for (AnaFunction* c : Links(f, side.callers)) {
          if (!MayShow(c)) continue;
          Add(side, c, m.level + 1, Reason::pushed);
          c->layout.expanded = 1;
        }
      }
    }
    ClearMarks();
  }
}

void CallLevelLayout::MoveDown(Side& side) {
  for (size_t li = 0; li < side.levels.size(); ++li) {
    if (side.levels[li].entries.empty()) break;
    for (size_t ei = 0; ei < side.levels[li].entries.size(); ++ei) {
      const AnaLevelEntry e = side.levels[li].entries[ei];
      if (e.hidden) continue;
      if (side.callers && e.func == previous_root_) continue;
      for (AnaFunction* c : Links(e.func, side.callers)) {
        if (c == e.func || c->layout.level != e.func->layout.level) continue;
        const int32_t from = c->layout.level;
        if (AnaLevelEntry* ce = EntryOf(side, c, from)) ce->hidden = 1;
        AnaLevel* below = FindLevel(side, from + 1);
        if (below == nullptr) below = &AppendLevel(side, from + 1);
        if (AnaLevelEntry* be = EntryOf(side, c, from + 1)) {
          be->hidden = 0;
        } else {
          side.where[c].push_back({from + 1, static_cast<uint32_t>(below->entries.size())});
          below->entries.push_back({c, 0, 0});
        }
        c->layout.level = from + 1;
      }
    }
  }
}

void CallLevelLayout::AssignColumns(LayoutTarget& target) {
  auto count = [](std::vector<AnaLevel>& levels, int32_t& width, int32_t& n) {
    width = 0;
    n = 0;
    for (AnaLevel& l : levels) {
      l.visible_count = 0;
      for (AnaLevelEntry& e : l.entries) {
        if (e.func->layout.level != l.level) e.hidden = 1;
        if (!e.hidden) ++l.visible_count;
      }
      width = std::max(width, l.visible_count);
      ++n;
    }
  };
  count(sides_[0].levels, target.max_level_width, target.level_count);
  if (show_callers_) count(sides_[1].levels, target.caller_max_level_width, target.caller_level_count);
  const int32_t w = show_callers_ ? std::max(target.max_level_width, target.caller_max_level_width)
                                  : target.max_level_width;
  for (int side = 0; side < (show_callers_ ? 2 : 1); ++side)
    for (AnaLevel& l : sides_[side].levels) {
      int32_t col = (w - l.visible_count) / 2;
      for (AnaLevelEntry& e : l.entries) {
        if (e.hidden) continue;
        e.column = col++;
        e.func->layout.column = e.column;
        if (side == 0) e.func->layout.placed = 1;
      }
    }
  target.callee_levels = &sides_[0].levels;
  target.caller_levels = &sides_[1].levels;
}

int CallLevelLayout::Run(AnaFunction* start, LayoutTarget& target, int32_t history, bool show_external,
                         int missing_msg) {
  if (model_.functions().empty()) return -1;
  history = std::clamp(history, 0, 255);
  ResetLayoutStates();
  show_external_ = show_external;
  show_callers_ = target.show_callers != 0;
  int32_t n = 1;
  if (start == nullptr) n = FindStartFunctions(start);
  target.roots[static_cast<size_t>(history)] = start;
  previous_root_ = nullptr;
  if (show_callers_)
    for (int32_t i = history - 1; i >= 0; --i)
      if (target.history_flags[static_cast<size_t>(i)] == 0) {
        previous_root_ = target.roots[static_cast<size_t>(i)];
        break;
      }
  FreeLayoutLevels();
  sides_[0].callers = false;
  sides_[1].callers = true;
  if (n == 1 && start != nullptr) {
    Add(sides_[0], start, 0, Reason::placed);
    if (show_callers_) Add(sides_[1], start, 0, Reason::placed);
    start->layout.expanded = 1;
  } else {
    bool any = false;
    for (auto& f : model_.functions())
      if (f->layout.level == 0) {
        Add(sides_[0], f.get(), 0, Reason::placed);
        f->layout.expanded = 1;
        any = true;
      }
    if (!any) {
      AnaFunction* first = model_.functions().front().get();
      Add(sides_[0], first, 0, Reason::placed);
      first->layout.expanded = 1;
    }
  }
  Expand(sides_[0]);
  if (show_callers_) Expand(sides_[1]);
  ResolveLoops(sides_[0], missing_msg);
  if (show_callers_) ResolveLoops(sides_[1], missing_msg);
  MoveDown(sides_[0]);
  if (show_callers_) MoveDown(sides_[1]);
  AssignColumns(target);
  return 0;
}

int CallLevelLayout::LayoutCallGraph(AnaFunction* start, LayoutTarget& target, int32_t history, bool show_external) {
  return Run(start, target, history, show_external, kMsgLayoutLevelMissing);
}

int CallLevelLayout::LayoutCallTree(AnaFunction* start, LayoutTarget& target, int32_t history, bool show_external) {
  return Run(start, target, history, show_external, kMsgTreeLayoutLevelMissing);
}

}  // namespace kzanalyser
