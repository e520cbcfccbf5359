// The class hierarchy document: the shown classes, their levels, the focus
// stack and the level rings.
#include <algorithm>
#include <climits>

#include "kzanalyser/class_graph.h"

namespace kzanalyser {

// Decides which classes the hierarchy picture shows and at which levels. ShowWhole and Focus copy
// records from all_ into shown_, number the levels from 0 and call BuildRings, which makes one
// circular node list per level; GroupBases then moves the bases of a class next to each other.
// Back and ToggleHidden replay the focus stack against all_, so shown_ can be thrown away at any
// change. The nodes are made anew each time, so a GraphNode pointer must not be kept across a
// change; the static node for "App" is the exception.
GraphNode& AppNode() {
  static GraphNode app = [] {
    GraphNode n;
    n.name = "App";
    return n;
  }();
  return app;
}

std::string ClassGraphFontFace(bool japanese) {
  return japanese ? "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF" : "Courier New";
}

// Slot 0 of the focus stack stands for the whole picture and the other slots start empty.
// record_at_ stores indexes into all_ rather than pointers, so it stays valid while all_ grows.
CClassGraphDoc::CClassGraphDoc(const ClassModel& model) {
  focus_.resize(kMaxFocusLevel + 1);
  focus_[0] = std::make_unique<FocusEntry>(FocusEntry{0, kFocusWhole});
  class_count_ = static_cast<int32_t>(model.GetClassCount());
  if (class_count_ == 0) return;
  for (const ClassSummaryRecord& s : model.ExportClasses()) {
    ClassGraphRecord r;
    r.id = s.id;
    if (const ClassNode* c = model.FindClassById(s.id)) r.name = c->name;
    r.level = s.level;
    r.hidden = s.hidden;
    r.non_abstract = s.non_abstract;
    r.base_ids = s.base_ids;
    r.derived_ids = s.derived_ids;
    r.template_flag = s.template_flag;
    r.line = s.line;
    record_at_.emplace(r.id, all_.size());
    all_.push_back(std::move(r));
  }
  ShowWhole();
}

uint32_t CClassGraphDoc::focus_class() const {
  const FocusEntry* e = focus_slot(focus_level_);
  return e ? static_cast<uint32_t>(e->class_id) : 0;
}

ClassGraphRecord* CClassGraphDoc::Record(uint32_t id) {
  auto it = record_at_.find(id);
  return it == record_at_.end() ? nullptr : &all_[it->second];
}

const ClassGraphRecord* CClassGraphDoc::FindRecord(uint32_t id) const {
  auto it = record_at_.find(id);
  return it == record_at_.end() ? nullptr : &all_[it->second];
}

GraphNode* CClassGraphDoc::FindNode(uint32_t id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

// Runs at the end of ShowWhole and Focus, once shown_ and the rings agree again, so the callback
// may read either of them.
void CClassGraphDoc::UpdateClassLists() {
  if (update_class_lists) update_class_lists();
}

namespace {

void SortById(std::vector<ClassGraphRecord>& v) {
  std::stable_sort(v.begin(), v.end(), [](const ClassGraphRecord& a, const ClassGraphRecord& b) { return a.id < b.id; });
}

// Levels brought down (or up) so that the smallest is 0; the level count.
int32_t Lower(std::vector<ClassGraphRecord>& v) {
  // The result is the highest level after the shift, to which callers add 1 for the number of
  // levels. Levels 2, 3 and 5 become 0, 1 and 3 and give 3; the gap at 2 stays and leaves a level
  // without a head.
  if (v.empty()) return 0;
  int32_t m = INT32_MAX, top = 0;
  for (const auto& r : v) m = std::min(m, r.level);
  for (auto& r : v) top = std::max(top, r.level -= m);
  return top;
}

}  // namespace

// Empties the focus stack as well, so Back has nothing to return to after it. With hidden classes
// shown the exported levels are only shifted; otherwise they are worked out again without the
// hidden ones.
void CClassGraphDoc::ShowWhole() {
  shown_.clear();
  for (size_t i = 1; i < focus_.size(); ++i) focus_[i].reset();
  focus_[0] = std::make_unique<FocusEntry>(FocusEntry{0, kFocusWhole});
  focus_level_ = 0;
  current_class = 0;
  if (class_count_ == 0) return;
  shown_ = all_;
  if (show_hidden_) {
    level_count_ = Lower(shown_);
  } else {
    // The loop below rewrites levels in place and in id order: a base with a smaller id already
    // has its new level when a derived class reads it, one with a larger id still has its exported
    // level.
    SortById(shown_);
    std::unordered_map<uint32_t, size_t> at;
    for (size_t i = 0; i < shown_.size(); ++i) at.emplace(shown_[i].id, i);
    for (ClassGraphRecord& r : shown_) {
      if (r.hidden) continue;
      int32_t a = -1, b = -1;
      for (uint32_t id : r.base_ids) {
        auto it = at.find(id);
        if (it == at.end()) continue;
        const ClassGraphRecord& base = shown_[it->second];
        int32_t& slot = base.hidden ? b : a;
        slot = std::max(slot, base.level);
      }
      // A visible base decides: the class goes one below the deepest one. With hidden bases only,
      // the levels they took up are removed: a class at level 3 whose deepest hidden base is at 1
      // goes to 3 - 2 = 1.
      if (a != -1) r.level = a + 1;
      else if (b != -1) r.level -= b + 1;
      else r.level = 0;
    }
    // Hidden records may go only now, because the loop above needed their levels.
    std::erase_if(shown_, [](const ClassGraphRecord& r) { return r.hidden != 0; });
    // int levels: one below 0 (a hidden base deeper than the class) is
    // brought up with the others.
    int32_t m = 0;
    for (const auto& r : shown_) m = std::min(m, r.level);
    level_count_ = 0;
    for (auto& r : shown_) level_count_ = std::max(level_count_, r.level -= m);
  }
  if (!shown_.empty()) {
    // Up to here level_count_ held the highest level; BuildRings sizes levels_ by it and needs the
    // count.
    ++level_count_;
    BuildRings();
  } else {
    level_count_ = 0;
    levels_.clear();
    nodes_.clear();
    by_id_.clear();
  }
  highlighted_class = 0;
  UpdateClassLists();
}

// Tells whether a class that is not hidden can be reached from r through hidden ones, over bases
// or derived classes. r itself is not tested. The seen list ends the search when several paths
// lead to the same class.
bool CClassGraphDoc::ReachesVisible(const ClassGraphRecord& r, bool up) {
  // Hidden chains are short; a plain depth-first search with its own marks.
  std::vector<uint32_t> stack(up ? r.base_ids : r.derived_ids), seen;
  while (!stack.empty()) {
    const uint32_t id = stack.back();
    stack.pop_back();
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    const ClassGraphRecord* x = FindRecord(id);
    if (!x) continue;
    if (!x->hidden) return true;
    const auto& next = up ? x->base_ids : x->derived_ids;
    stack.insert(stack.end(), next.begin(), next.end());
  }
  return false;
}

// Called in both passes of Focus: the first only counts, the second copies. The copy drops the
// visited mark that Walk has just set on the record.
void CClassGraphDoc::Take(const ClassGraphRecord& r, bool copy, int32_t& count) {
  ++count;
  if (copy) {
    ClassGraphRecord c = r;
    c.visited = 0;
    shown_.push_back(std::move(c));
  }
}

// Depth first, with a class taken after those it links to. The visited mark is set only after the
// links are walked, so it keeps a class reached by two paths from being taken twice but does not
// stop a cycle; the links must have none, as C++ inheritance guarantees.
void CClassGraphDoc::Walk(uint32_t id, bool up, bool copy, bool skip_start, int32_t& count) {
  ClassGraphRecord* r = Record(id);
  if (!r || r->visited) return;  // an id missing from the records is skipped
  const std::vector<uint32_t> links = up ? r->base_ids : r->derived_ids;
  for (uint32_t l : links) {
    ClassGraphRecord* x = Record(l);
    if (!x) continue;
    if (!x->hidden || show_hidden_ || !ReachesVisible(*x, up)) Walk(l, up, copy, false, count);
  }
  r = Record(id);
  // A hidden class is left unmarked and uncounted, so a second path to it walks its links again;
  // the classes taken there are marked and do not repeat.
  if (!show_hidden_ && r->hidden) return;
  r->visited = 1;
  if (!skip_start) Take(*r, copy, count);
}

// With push the view goes one level deeper; without it the current stack entry is shown again, as
// Back and ToggleHidden need. When current_class names no record, the entry is still written and
// the picture is empty.
void CClassGraphDoc::Focus(int32_t kind, bool push) {
  if (push && focus_level_ >= kMaxFocusLevel) {
    if (message_box) message_box("Overflow FocusLevel");
    return;
  }
  // Points into all_, whose size does not change here, so clearing and filling shown_ leaves it
  // valid.
  const ClassGraphRecord* cur = FindRecord(current_class);
  shown_.clear();
  if (push) ++focus_level_;
  auto& slot = focus_[static_cast<size_t>(focus_level_)];
  if (!slot) slot = std::make_unique<FocusEntry>();
  *slot = {static_cast<int32_t>(current_class), kind};
  auto clear_marks = [this] {
    for (auto& r : all_) r.visited = 0;
  };
  if (cur) {
    auto hidden_off = [this](const ClassGraphRecord* r) { return r && !show_hidden_ && r->hidden; };
    if (kind == kFocusNeighbours) {
      if (!hidden_off(cur)) shown_.push_back(*cur);
      for (uint32_t id : cur->base_ids)
        if (const ClassGraphRecord* r = FindRecord(id); r && !hidden_off(r)) shown_.push_back(*r);
      for (uint32_t id : cur->derived_ids)
        if (const ClassGraphRecord* r = FindRecord(id); r && !hidden_off(r)) shown_.push_back(*r);
      for (auto& r : shown_) r.visited = 0;
    } else {
      int32_t count = 0;
      // The first round gives the count for the reserve, the second copies. Both start with clean
      // marks, or the second would find every class visited and take nothing.
      for (bool copy : {false, true}) {
        clear_marks();
        if (copy) shown_.reserve(static_cast<size_t>(count));
        int32_t n = 0;
        if (kind == kFocusBases || kind == kFocusBoth) Walk(current_class, true, copy, kind == kFocusBoth, n);
        if (kind == kFocusBoth) {
          // The class itself comes with the downward walk.
          if (ClassGraphRecord* r = Record(current_class)) r->visited = 0;
        }
        if (kind == kFocusDerived || kind == kFocusBoth) Walk(current_class, false, copy, false, n);
        count = n;
      }
    }
  }
  clear_marks();
  if (shown_.size() > 1) SortById(shown_);
  if (kind == kFocusNeighbours) {
    // The focus class is not in the picture, so there is no middle level and its bases and derived
    // classes share level 0.
    if (cur && !show_hidden_ && cur->hidden) {
      for (auto& r : shown_) r.level = 0;
    } else if (cur) {
      // Neighbours are placed directly beside the class whatever their real distance. For a class
      // at level 3, a base at level 0 is set to 2 and a derived class to 4; Lower then makes these
      // 0, 1 and 2.
      const int32_t L = cur->level;
      for (auto& r : shown_) {
        if (r.id == cur->id) continue;
        if (std::find(cur->base_ids.begin(), cur->base_ids.end(), r.id) != cur->base_ids.end()) r.level = L - 1;
        else r.level = L + 1;
      }
    }
  } else {
    // Only bases inside the selection count here, so a class whose bases were not selected starts
    // at level 0. The id order makes bases with smaller ids final before they are read.
    std::unordered_map<uint32_t, size_t> at;
    for (size_t i = 0; i < shown_.size(); ++i) at.emplace(shown_[i].id, i);
    for (ClassGraphRecord& r : shown_) {
      int32_t best = -1;
      for (uint32_t b : r.base_ids)
        if (auto it = at.find(b); it != at.end()) best = std::max(best, shown_[it->second].level);
      r.level = best == -1 ? 0 : best + 1;
    }
  }
  level_count_ = shown_.empty() ? 0 : Lower(shown_) + 1;
  if (!shown_.empty()) BuildRings();
  else {
    levels_.clear();
    nodes_.clear();
    by_id_.clear();
  }
  highlighted_class = 0;
  UpdateClassLists();
}

void CClassGraphDoc::ToggleHidden() {
  show_hidden_ = !show_hidden_;
  if (focus_level_ != 0) {
    const FocusEntry& top = *focus_[static_cast<size_t>(focus_level_)];
    // A right click may have changed current_class since the focus was made, so it is taken back
    // from the stack entry.
    current_class = static_cast<uint32_t>(top.class_id);
    if (top.kind >= kFocusBases && top.kind <= kFocusNeighbours) {
      Focus(top.kind, false);
      return;
    }
  }
  ShowWhole();
}

void CClassGraphDoc::Back() {
  if (focus_level_ == 0) {
    ShowWhole();
    return;
  }
  // Dropping the top entry is enough, because the picture below it is computed again from its
  // class and kind rather than restored.
  focus_[static_cast<size_t>(focus_level_)].reset();
  --focus_level_;
  if (focus_level_ != 0) {
    const FocusEntry& top = *focus_[static_cast<size_t>(focus_level_)];
    current_class = static_cast<uint32_t>(top.class_id);
    Focus(top.kind, false);
    return;
  }
  ShowWhole();
}

// --- the rings -------------------------------------------------------------

void CClassGraphDoc::InsertAfter(GraphNode* a, GraphNode* n) {
  n->next = a->next;
  n->following = a->following;
  n->prev = a;
  a->next->prev = n;
  a->next = n;
  a->following = n;
}

// Leaves the links of x as they were and does not touch the level's head; the caller moves the
// head and puts x back in with InsertAfter.
void CClassGraphDoc::Remove(GraphNode* x) {
  x->prev->next = x->next;
  if (x->prev->following != nullptr) x->prev->following = x->following;
  x->next->prev = x->prev;
}

void CClassGraphDoc::BuildRings() {
  levels_.assign(static_cast<size_t>(level_count_), GraphLevel{});
  nodes_.clear();
  nodes_.reserve(shown_.size());
  // The last node of each level, so that appending needs no walk and each ring keeps the order of
  // shown_.
  std::vector<GraphNode*> last(levels_.size(), nullptr);
  for (const ClassGraphRecord& r : shown_) {
    if (r.level < 0 || r.level >= level_count_) continue;
    auto node = std::make_unique<GraphNode>();
    GraphNode* n = node.get();
    n->name = r.name;
    n->id = r.id;
    n->non_abstract = r.non_abstract;
    n->hidden = r.hidden;
    n->level = r.level;
    n->template_flag = r.template_flag;
    GraphLevel& lv = levels_[static_cast<size_t>(r.level)];
    GraphNode*& tail = last[static_cast<size_t>(r.level)];
    if (!lv.head) {
      lv.head = n;
      lv.index = r.level;
      n->next = n->prev = n;
    } else {
      InsertAfter(tail, n);
    }
    tail = n;
    nodes_.push_back(std::move(node));
  }
  for (size_t i = 0; i < levels_.size(); ++i) levels_[i].index = static_cast<int32_t>(i);
  // Links to shown classes on other levels; ids that name no shown class
  // are skipped.
  by_id_.clear();
  for (const auto& n : nodes_) by_id_.emplace(n->id, n.get());
  // A second loop, because a link may lead to a class that comes later in shown_ and has no node
  // before the first loop ends.
  for (const ClassGraphRecord& r : shown_) {
    GraphNode* n = FindNode(r.id);
    if (!n) continue;
    for (uint32_t id : r.derived_ids)
      if (GraphNode* d = FindNode(id); d && d->level != n->level) n->derived.push_back(d);
    for (uint32_t id : r.base_ids)
      if (GraphNode* b = FindNode(id); b && b->level != n->level) n->bases.push_back(b);
    // The shared node is in no ring and not in by_id_, which is why GroupBases has to step over
    // it.
    if (n->level == 0) n->bases.push_back(&AppNode());
  }
  GroupBases();
}

void CClassGraphDoc::GroupBases() {
  // Going from the deepest level up, the order of a level is settled as "above" before its own
  // nodes are walked to group the level over it.
  for (int32_t lv = level_count_ - 1; lv >= 1; --lv) {
    GraphLevel& level = levels_[static_cast<size_t>(lv)];
    GraphLevel& above = levels_[static_cast<size_t>(lv - 1)];
    if (!level.head || !above.head) continue;
    GraphNode* s = level.head;
    do {
      if (s->bases.size() > 1) {
        GraphNode* const start = above.head;
        GraphNode* w = start;
        GraphNode* anchor = nullptr;
        for (GraphNode* x : s->bases) {
          if (x == &AppNode()) continue;
          GraphNode* p = w;
          bool anchored = false;
          do {
            if (p->id == x->id) {
              // The first base found on the level above becomes the anchor, and later ones are
              // moved directly behind it. With ring A B C D and bases A, C, D, moving C gives A C
              // B D and moving D gives A D C B.
              if (!anchor) {
                anchor = x;
                anchored = true;
                break;
              }
              if (x != anchor) {
                // When the head itself is moved, its successor takes over as head, so the ring
                // still starts at a node that kept its place.
                if (x == above.head) above.head = x->next;
                Remove(x);
                InsertAfter(anchor, x);
              }
            }
            p = p->next;
          } while (p != start);
          w = anchored ? p : start;
        }
      }
      s = s->next;
    } while (s != level.head);
  }
  // The following chain runs from each head to the node before it.
  for (GraphLevel& level : levels_) {
    if (!level.head) continue;
    GraphNode* n = level.head;
    do {
      // Built again from the final rings because the moves above may have changed heads; the last
      // node of a level ends the chain with null.
      n->following = n->next == level.head ? nullptr : n->next;
      n = n->next;
    } while (n != level.head);
  }
}

}  // namespace kzanalyser
