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
    s.more_places.clear();
    s.level_at.clear();
    s.next_index = 0;
    s.component_stack.clear();
    s.first_missing = 0;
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

bool CallLevelLayout::ReachesSelf(Side& side, AnaFunction* f) {
  // A function reaches itself through the functions that may be shown when
  // it links to itself or its strongly connected component has others in
  // it. Tarjan's walk, without recursion; a walk from a later function goes
  // on over what earlier walks left.
  const int s = side.callers ? 1 : 0;
  if (!MayShow(f)) return false;
  auto st = [s](AnaFunction* x) -> AnaLayoutState::Component& { return x->layout.component[s]; };
  if (st(f).state == 2) return st(f).cyclic != 0;
  struct Frame {
    AnaFunction* func;
    size_t next;
  };
  std::vector<Frame> walk;
  auto enter = [&](AnaFunction* x) {
    st(x).index = st(x).low = side.next_index++;
    st(x).state = 1;
    side.component_stack.push_back(x);
    walk.push_back({x, 0});
  };
  enter(f);
  while (!walk.empty()) {
    const size_t top = walk.size() - 1;
    AnaFunction* v = walk[top].func;
    const auto& links = Links(v, side.callers);
    if (walk[top].next < links.size()) {
      AnaFunction* w = links[walk[top].next++];
      // A walked function may be shown: only a new one's flags are read.
      if (w == v) {
        st(v).self = 1;
      } else if (st(w).state == 1) {
        st(v).low = std::min(st(v).low, st(w).index);
      } else if (st(w).state == 0 && MayShow(w)) {
        enter(w);
      }
      continue;
    }
    walk.pop_back();
    if (!walk.empty()) {
      AnaFunction* u = walk.back().func;
      st(u).low = std::min(st(u).low, st(v).low);
    }
    if (st(v).low != st(v).index) continue;
    // v is the root of a component: the stack down to it.
    auto& cs = side.component_stack;
    size_t from = cs.size();
    while (cs[from - 1] != v) --from;
    --from;
    const bool several = cs.size() - from > 1;
    for (size_t k = from; k < cs.size(); ++k) {
      st(cs[k]).state = 2;
      st(cs[k]).cyclic = several || st(cs[k]).self;
    }
    cs.resize(from);
  }
  return st(f).cyclic != 0;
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
  const AnaLayoutState::Places& pl = PlacesOf(side, f);
  if (!pl.any) return nullptr;
  AnaLevel* l = FindLevel(side, level);
  if (l == nullptr) return nullptr;
  auto at = [l](uint32_t index) { return index < l->entries.size() ? &l->entries[index] : nullptr; };
  if (pl.level == level) return at(pl.index);
  if (pl.more >= 0)
    for (const EntryPlace& p : side.more_places[static_cast<size_t>(pl.more)])
      if (p.level == level) return at(p.index);
  return nullptr;
}

void CallLevelLayout::AddPlace(Side& side, AnaFunction* f, EntryPlace place) {
  AnaLayoutState::Places& pl = PlacesOf(side, f);
  if (!pl.any) {
    pl.any = true;
    pl.level = place.level;
    pl.index = place.index;
    return;
  }
  if (pl.more < 0) {
    pl.more = static_cast<int32_t>(side.more_places.size());
    side.more_places.emplace_back();
  }
  side.more_places[static_cast<size_t>(pl.more)].push_back(place);
}

void CallLevelLayout::CopyPlaces(const Side& side, const AnaFunction* f, std::vector<EntryPlace>& out) const {
  out.clear();
  const AnaLayoutState::Places& pl = PlacesOf(side, f);
  if (!pl.any) return;
  out.push_back({pl.level, pl.index});
  if (pl.more >= 0) {
    const auto& more = side.more_places[static_cast<size_t>(pl.more)];
    out.insert(out.end(), more.begin(), more.end());
  }
}

void CallLevelLayout::Add(Side& side, AnaFunction* f, int32_t level, Reason reason) {
  AnaLevel* l = FindLevel(side, level);
  if (l == nullptr) l = &AppendLevel(side, level);
  if (EntryOf(side, f, level)) return;
  AnaLevelEntry entry{f, 0, 0};
  if (f->layout.expanded) {
    // A repeat appearance: hidden, and a loop mark to resolve.
    entry.hidden = 1;
    AnaLayoutState::Places& pl = PlacesOf(side, f);
    if (reason == Reason::placed && pl.first_mark >= 0) {
      side.marks[static_cast<size_t>(pl.first_mark)].level = level;
    } else {
      if (pl.first_mark < 0) pl.first_mark = static_cast<int32_t>(side.marks.size());
      side.marks.push_back({f, level});
    }
  }
  AddPlace(side, f, {level, static_cast<uint32_t>(l->entries.size())});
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
    const bool cycle = ReachesSelf(side, f);
    // The levels 0 to the mark's level in order, up to a missing one; on
    // each, f's entry if it has one.
    int32_t last = m.level;
    while (FindLevel(side, side.first_missing) != nullptr) ++side.first_missing;
    if (side.first_missing <= m.level) {
      if (prompts_) prompts_->ShowMessage(missing_msg, {});
      last = side.first_missing - 1;
    }
    std::vector<EntryPlace>& on = side.scratch;  // a copy: pushes may add to f's places
    CopyPlaces(side, f, on);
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
          AddPlace(side, c, {from + 1, static_cast<uint32_t>(below->entries.size())});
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
