// The level layout of the call graph and the call tree over the model's
// Callees and Callers links. A run works on a table of rows, one per
// function, with the links as rows, made once per state of the model: the
// walks read no record, and a run writes the records once, at its end.
#include "kzanalyser/layout.h"

#include <algorithm>

namespace kzanalyser {

void CallLevelLayout::ResetLayoutStates() {
  for (auto& f : model_.functions()) {
    AnaLayoutState& l = f->layout;
    l.column = 0;
    l.level = -1;
    l.placed = l.self_loop = l.view_a = l.view_b = l.expanded = 0;
  }
  BeginRun();
}

void CallLevelLayout::BeginRun() {
  // The table of rows and their links is made once per state of the model
  // (its generation), the links as rows of both sides.
  const auto& functions = model_.functions();
  if (table_generation_ != model_.generation() || rows_.size() != functions.size()) {
    table_generation_ = model_.generation();
    const size_t n = functions.size();
    rows_.assign(n, Row{});
    funcs_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      AnaFunction* f = functions[i].get();
      f->layout.row = static_cast<int32_t>(i);
      funcs_[i] = f;
      rows_[i].external = (f->flags & AnaFunction::kExternal) != 0;
      rows_[i].has_callers = !f->callers.empty();
    }
    // The callee links of every row, then the caller links.
    links_.clear();
    for (int s = 0; s < 2; ++s) {
      link_start_[s].resize(n + 1);
      for (size_t i = 0; i < n; ++i) {
        link_start_[s][i] = static_cast<int32_t>(links_.size());
        for (AnaFunction* c : s ? funcs_[i]->callers : funcs_[i]->callees) links_.push_back(c->layout.row);
      }
      link_start_[s][n] = static_cast<int32_t>(links_.size());
    }
  }
  // What a run writes is cleared.
  for (Row& r : rows_) {
    r.level = -1;
    r.column = 0;
    r.placed = r.self_loop = r.expanded = r.mark = 0;
    r.may_show = show_external_ || !r.external;
  }
  for (auto& p : places_) p.assign(rows_.size(), Places{});
  marked_.clear();
  if (cycles_generation_ != table_generation_ || cycles_external_ != show_external_) FindCycles();
}

void CallLevelLayout::StoreResults() {
  // Every record: a function the run did not meet gets the reset state.
  // The records lie apart in memory: each is fetched a few rows ahead.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (i + kAhead < rows_.size()) __builtin_prefetch(&funcs_[i + kAhead]->layout, 1);
    const Row& r = rows_[i];
    AnaLayoutState& l = funcs_[i]->layout;
    l.level = r.level;
    l.column = r.column;
    l.placed = r.placed;
    l.self_loop = r.self_loop;
    l.expanded = r.expanded;
    l.view_a = l.view_b = 0;
  }
}

void CallLevelLayout::FreeLayoutLevels() {
  // The spare lists are taken from the back: pushed deepest level first,
  // each level of the next run gets the lists of the same level (sized for
  // it, as like as not).
  for (int si = 1; si >= 0; --si) {
    Side& s = sides_[si];
    for (size_t li = s.levels.size(); li-- > 0;) {
      s.levels[li].entries.clear();
      spare_entries_.push_back(std::move(s.levels[li].entries));
      s.entry_rows[li].clear();
      spare_rows_.push_back(std::move(s.entry_rows[li]));
    }
    s.levels.clear();
    s.entry_rows.clear();
    s.marks.clear();
    s.pool.clear();
    s.level_at.clear();
    s.first_missing = 0;
  }
}

void CallLevelLayout::ClearMarks() {
  // Only walks set marks, and each marked row is listed once.
  for (int32_t r : marked_) R(r).mark = 0;
  marked_.clear();
}

bool CallLevelLayout::CallersReach(int32_t row, bool others_on_level0) {
  // Depth-first through Callers; a function is entered once (mark 1) and
  // only when it has callers. The hit: the function itself, or (others)
  // another function on level 0.
  std::vector<int32_t> stack{row};
  while (!stack.empty()) {
    const int32_t x = stack.back();
    stack.pop_back();
    int32_t n;
    const int32_t first = LinksOf(x, 1, n);
    for (int32_t k = 0; k < n; ++k) {
      const int32_t p = links_[static_cast<size_t>(first + k)];
      if (others_on_level0 ? p != row && R(p).level == 0 : p == row) return true;
      if (R(p).mark == 0 && R(p).has_callers) {
        R(p).mark = 1;
        marked_.push_back(p);
        stack.push_back(p);
      }
    }
  }
  return false;
}

void CallLevelLayout::FindCycles() {
  // Whether a function reaches itself through the functions that may be
  // shown: it links to itself, or its strongly connected component over
  // them has others in it. The components are those of both sides (the
  // callers side is the same graph reversed), found once for the model's
  // state and the external switch by Tarjan's walk without recursion.
  cycles_generation_ = table_generation_;
  cycles_external_ = show_external_;
  const size_t n = rows_.size();
  std::vector<Component> comp(n);
  cyclic_.assign(n, 0);
  std::vector<int32_t> stack;
  std::vector<WalkFrame> walk;
  int32_t next_index = 0;
  auto enter = [&](int32_t x) {
    comp[static_cast<size_t>(x)].index = comp[static_cast<size_t>(x)].low = next_index++;
    comp[static_cast<size_t>(x)].state = 1;
    stack.push_back(x);
    int32_t count;
    const int32_t first = LinksOf(x, 0, count);
    walk.push_back({x, first, first + count});
  };
  for (size_t root = 0; root < n; ++root) {
    if (comp[root].state != 0 || !rows_[root].may_show) continue;
    enter(static_cast<int32_t>(root));
    while (!walk.empty()) {
      WalkFrame& top = walk.back();
      const int32_t v = top.row;
      Component& cv = comp[static_cast<size_t>(v)];
      if (top.next < top.end) {
        const int32_t w = links_[static_cast<size_t>(top.next++)];
        Component& cw = comp[static_cast<size_t>(w)];
        if (w == v) cv.self = 1;
        else if (cw.state == 1) cv.low = std::min(cv.low, cw.index);
        else if (cw.state == 0 && R(w).may_show) enter(w);
        continue;
      }
      walk.pop_back();
      if (!walk.empty()) {
        Component& cu = comp[static_cast<size_t>(walk.back().row)];
        cu.low = std::min(cu.low, cv.low);
      }
      if (cv.low != cv.index) continue;
      // v is the root of a component: the stack down to it.
      size_t from = stack.size();
      while (stack[from - 1] != v) --from;
      --from;
      const bool several = stack.size() - from > 1;
      for (size_t k = from; k < stack.size(); ++k) {
        const auto x = static_cast<size_t>(stack[k]);
        comp[x].state = 2;
        cyclic_[x] = several || comp[x].self;
      }
      stack.resize(from);
    }
  }
}

int32_t CallLevelLayout::FindStartFunctions(AnaFunction*& start) {
  int32_t count = 0;
  start = nullptr;
  std::vector<int32_t> collected;  // functions that reach themselves
  for (auto& fp : model_.functions()) {
    const int32_t f = RowOf(fp.get());
    if (!R(f).has_callers) {
      R(f).level = 0;
      ++count;
      if (start == nullptr) start = fp.get();
      continue;
    }
    ClearMarks();
    if (CallersReach(f, false)) {
      R(f).level = 0;
      collected.push_back(f);
    }
  }
  if (start == nullptr && !collected.empty()) start = funcs_[static_cast<size_t>(collected.front())];
  for (int32_t g : collected) {
    ClearMarks();
    if (CallersReach(g, true))
      R(g).level = -1;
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

size_t CallLevelLayout::AppendLevel(Side& side, int32_t level) {
  side.levels.push_back(AnaLevel{level, {}, 0});
  if (!spare_entries_.empty()) {
    side.levels.back().entries = std::move(spare_entries_.back());
    spare_entries_.pop_back();
  }
  side.entry_rows.emplace_back();
  if (!spare_rows_.empty()) {
    side.entry_rows.back() = std::move(spare_rows_.back());
    spare_rows_.pop_back();
  }
  if (level >= 0) {
    if (static_cast<size_t>(level) >= side.level_at.size()) side.level_at.resize(static_cast<size_t>(level) + 1, -1);
    side.level_at[static_cast<size_t>(level)] = static_cast<int32_t>(side.levels.size() - 1);
  }
  return side.levels.size() - 1;
}

size_t CallLevelLayout::LevelIndex(Side& side, int32_t level) {
  if (level >= 0 && static_cast<size_t>(level) < side.level_at.size() && side.level_at[static_cast<size_t>(level)] >= 0)
    return static_cast<size_t>(side.level_at[static_cast<size_t>(level)]);
  return AppendLevel(side, level);
}

void CallLevelLayout::PushEntry(Side& side, size_t li, int32_t row, int32_t hidden) {
  side.levels[li].entries.push_back({funcs_[static_cast<size_t>(row)], hidden, 0});
  side.entry_rows[li].push_back(row);
}

AnaLevelEntry* CallLevelLayout::EntryOf(Side& side, int32_t f, int32_t level) {
  const Places& pl = PlacesOf(side, f);
  if (!pl.any()) return nullptr;
  AnaLevel* l = FindLevel(side, level);
  if (l == nullptr) return nullptr;
  return EntryOn(side, pl, *l);
}

AnaLevelEntry* CallLevelLayout::EntryOn(Side& side, const Places& pl, AnaLevel& on) {
  AnaLevel* l = &on;
  const int32_t level = on.level;
  auto at = [l](uint32_t index) { return index < l->entries.size() ? &l->entries[index] : nullptr; };
  if (pl.level == level) return at(pl.index);
  for (int32_t i = pl.more; i >= 0; i = side.pool[static_cast<size_t>(i)].next) {
    const EntryPlace& p = side.pool[static_cast<size_t>(i)].place;
    if (p.level == level) return at(p.index);
  }
  return nullptr;
}

void CallLevelLayout::AddPlace(Side& side, int32_t f, EntryPlace place) {
  Places& pl = PlacesOf(side, f);
  if (!pl.any()) {
    pl.level = place.level;
    pl.index = place.index;
    return;
  }
  // Put in front: a function's levels are distinct, so the order does not
  // matter.
  side.pool.push_back({place, pl.more});
  pl.more = static_cast<int32_t>(side.pool.size() - 1);
}

void CallLevelLayout::CopyPlaces(const Side& side, int32_t f, std::vector<EntryPlace>& out) {
  out.clear();
  const Places& pl = PlacesOf(side, f);
  if (!pl.any()) return;
  out.push_back({pl.level, pl.index});
  for (int32_t i = pl.more; i >= 0; i = side.pool[static_cast<size_t>(i)].next)
    out.push_back(side.pool[static_cast<size_t>(i)].place);
}

void CallLevelLayout::Add(Side& side, int32_t f, int32_t level, Reason reason) {
  const size_t li = LevelIndex(side, level);
  if (PlacesOf(side, f).any() && EntryOn(side, PlacesOf(side, f), side.levels[li])) return;
  int32_t hidden = 0;
  if (R(f).expanded) {
    // A repeat appearance: hidden, and a loop mark to resolve.
    hidden = 1;
    Places& pl = PlacesOf(side, f);
    if (reason == Reason::placed && pl.first_mark >= 0) {
      side.marks[static_cast<size_t>(pl.first_mark)].level = level;
    } else {
      if (pl.first_mark < 0) pl.first_mark = static_cast<int32_t>(side.marks.size());
      side.marks.push_back({f, level});
    }
  }
  AddPlace(side, f, {level, static_cast<uint32_t>(side.levels[li].entries.size())});
  PushEntry(side, li, f, hidden);
  R(f).level = level;
}

void CallLevelLayout::Expand(Side& side) {
  // Levels made during the walk are walked too; indexes, since the list grows.
  for (size_t li = 0; li < side.levels.size(); ++li) {
    if (side.levels[li].entries.empty()) break;
    const int32_t next = side.levels[li].level + 1;
    for (size_t ei = 0; ei < side.levels[li].entries.size(); ++ei) {
      if (side.levels[li].entries[ei].hidden) continue;
      const int32_t e = side.entry_rows[li][ei];
      if (side.callers && e == previous_root_) continue;
      int32_t n;
      const int32_t first = LinksOf(e, side.s, n);
      for (int32_t k = 0; k < n; ++k) {
        const int32_t c = links_[static_cast<size_t>(first + k)];
        if (!R(c).may_show) continue;
        if (side.callers && R(c).expanded) continue;
        Add(side, c, next, Reason::placed);
        R(c).expanded = 1;
        if (c == e) R(c).self_loop = 1;
      }
    }
  }
}

void CallLevelLayout::ResolveLoops(Side& side, int missing_msg) {
  for (size_t mi = 0; mi < side.marks.size(); ++mi) {
    const LoopMark m = side.marks[mi];
    const int32_t f = m.row;
    const bool cycle = R(f).may_show && cyclic_[static_cast<size_t>(f)];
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
    // By level (a function's levels are distinct); a few places at most.
    for (size_t i = 1; i < on.size(); ++i)
      for (size_t j = i; j > 0 && on[j].level < on[j - 1].level; --j) std::swap(on[j], on[j - 1]);
    for (const EntryPlace& p : on) {
      const int32_t lv = p.level;
      if (lv < 0 || lv > last) continue;
      AnaLevelEntry& e = FindLevel(side, lv)->entries[p.index];
      if (cycle) {
        if (lv < R(f).level) R(f).level = lv;
      } else if (lv < R(f).level) {
        e.hidden = 1;
      } else {
        e.hidden = 0;
        int32_t n;
        const int32_t first = LinksOf(f, side.s, n);
        for (int32_t k = 0; k < n; ++k) {
          const int32_t c = links_[static_cast<size_t>(first + k)];
          if (!R(c).may_show) continue;
          Add(side, c, m.level + 1, Reason::pushed);
          R(c).expanded = 1;
        }
      }
    }
  }
}

void CallLevelLayout::MoveDown(Side& side) {
  for (size_t li = 0; li < side.levels.size(); ++li) {
    if (side.levels[li].entries.empty()) break;
    for (size_t ei = 0; ei < side.levels[li].entries.size(); ++ei) {
      if (side.levels[li].entries[ei].hidden) continue;
      const int32_t e = side.entry_rows[li][ei];
      if (side.callers && e == previous_root_) continue;
      int32_t n;
      const int32_t first = LinksOf(e, side.s, n);
      for (int32_t k = 0; k < n; ++k) {
        const int32_t c = links_[static_cast<size_t>(first + k)];
        if (c == e || R(c).level != R(e).level) continue;
        const int32_t from = R(c).level;
        if (AnaLevelEntry* ce = EntryOf(side, c, from)) ce->hidden = 1;
        const size_t below = LevelIndex(side, from + 1);
        if (AnaLevelEntry* be = EntryOf(side, c, from + 1)) {
          be->hidden = 0;
        } else {
          AddPlace(side, c, {from + 1, static_cast<uint32_t>(side.levels[below].entries.size())});
          PushEntry(side, below, c, 0);
        }
        R(c).level = from + 1;
      }
    }
  }
}

void CallLevelLayout::AssignColumns(LayoutTarget& target) {
  auto count = [this](Side& side, int32_t& width, int32_t& n) {
    width = 0;
    n = 0;
    for (size_t li = 0; li < side.levels.size(); ++li) {
      AnaLevel& l = side.levels[li];
      l.visible_count = 0;
      for (size_t ei = 0; ei < l.entries.size(); ++ei) {
        AnaLevelEntry& e = l.entries[ei];
        if (R(side.entry_rows[li][ei]).level != l.level) e.hidden = 1;
        if (!e.hidden) ++l.visible_count;
      }
      width = std::max(width, l.visible_count);
      ++n;
    }
  };
  count(sides_[0], target.max_level_width, target.level_count);
  if (show_callers_) count(sides_[1], target.caller_max_level_width, target.caller_level_count);
  const int32_t w = show_callers_ ? std::max(target.max_level_width, target.caller_max_level_width)
                                  : target.max_level_width;
  for (int side = 0; side < (show_callers_ ? 2 : 1); ++side) {
    Side& sd = sides_[side];
    for (size_t li = 0; li < sd.levels.size(); ++li) {
      AnaLevel& l = sd.levels[li];
      int32_t col = (w - l.visible_count) / 2;
      for (size_t ei = 0; ei < l.entries.size(); ++ei) {
        AnaLevelEntry& e = l.entries[ei];
        if (e.hidden) continue;
        e.column = col++;
        Row& r = R(sd.entry_rows[li][ei]);
        r.column = e.column;
        if (side == 0) r.placed = 1;
      }
    }
  }
  target.callee_levels = &sides_[0].levels;
  target.caller_levels = &sides_[1].levels;
}

int CallLevelLayout::Run(AnaFunction* start, LayoutTarget& target, int32_t history, bool show_external,
                         int missing_msg) {
  if (model_.functions().empty()) return -1;
  history = std::clamp(history, 0, 255);
  show_external_ = show_external;
  BeginRun();
  show_callers_ = target.show_callers != 0;
  int32_t n = 1;
  if (start == nullptr) n = FindStartFunctions(start);
  target.roots[static_cast<size_t>(history)] = start;
  previous_root_ = -1;
  if (show_callers_)
    for (int32_t i = history - 1; i >= 0; --i)
      if (target.history_flags[static_cast<size_t>(i)] == 0) {
        if (AnaFunction* p = target.roots[static_cast<size_t>(i)]) previous_root_ = RowOf(p);
        break;
      }
  FreeLayoutLevels();
  sides_[0].callers = false;
  sides_[0].s = 0;
  sides_[1].callers = true;
  sides_[1].s = 1;
  if (n == 1 && start != nullptr) {
    const int32_t s = RowOf(start);
    Add(sides_[0], s, 0, Reason::placed);
    if (show_callers_) Add(sides_[1], s, 0, Reason::placed);
    R(s).expanded = 1;
  } else {
    bool any = false;
    for (auto& f : model_.functions()) {
      const int32_t r = RowOf(f.get());
      if (R(r).level == 0) {
        Add(sides_[0], r, 0, Reason::placed);
        R(r).expanded = 1;
        any = true;
      }
    }
    if (!any) {
      const int32_t first = RowOf(model_.functions().front().get());
      Add(sides_[0], first, 0, Reason::placed);
      R(first).expanded = 1;
    }
  }
  Expand(sides_[0]);
  if (show_callers_) Expand(sides_[1]);
  ResolveLoops(sides_[0], missing_msg);
  if (show_callers_) ResolveLoops(sides_[1], missing_msg);
  MoveDown(sides_[0]);
  if (show_callers_) MoveDown(sides_[1]);
  AssignColumns(target);
  StoreResults();
  return 0;
}

int CallLevelLayout::LayoutCallGraph(AnaFunction* start, LayoutTarget& target, int32_t history, bool show_external) {
  return Run(start, target, history, show_external, kMsgLayoutLevelMissing);
}

int CallLevelLayout::LayoutCallTree(AnaFunction* start, LayoutTarget& target, int32_t history, bool show_external) {
  return Run(start, target, history, show_external, kMsgTreeLayoutLevelMissing);
}

}  // namespace kzanalyser
