// The level layout of the call graph and the call tree: a start function on
// level 0, its callees level by level below it and (optionally) its callers
// level by level above it; repeat appearances hidden, loops resolved so that
// a function is drawn once on its deepest level and never on its caller's,
// and the columns of the visible appearances centred on the widest level.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kzanalyser/model.h"

namespace kzanalyser {

inline constexpr int kMsgLayoutLevelMissing = 2062;      // the call graph's
inline constexpr int kMsgTreeLayoutLevelMissing = 2648;  // the call tree's

struct AnaLevelEntry {
  AnaFunction* func = nullptr;
  int32_t hidden = 0;
  int32_t column = 0;
};

struct AnaLevel {
  int32_t level = 0;
  std::vector<AnaLevelEntry> entries;
  int32_t visible_count = 0;
};

// What a view's document gives the layout and gets back from it.
struct LayoutTarget {
  std::array<AnaFunction*, 256> roots{};  // one per history position
  int32_t max_level_width = 0;
  int32_t level_count = 0;
  const std::vector<AnaLevel>* callee_levels = nullptr;
  int16_t show_callers = 0;
  int32_t caller_max_level_width = 0;
  int32_t caller_level_count = 0;
  const std::vector<AnaLevel>* caller_levels = nullptr;
  std::array<int16_t, 256> history_flags{};
};

// The process's one layout: its level lists and loop marks live until the
// next run or FreeLayoutLevels.
class CallLevelLayout {
 public:
  explicit CallLevelLayout(AnalysisModel& model, AnaModelPrompts* prompts = nullptr)
      : model_(model), prompts_(prompts) {}

  // -1 when the function list is empty (the target unchanged), else 0.
  // start null: the start functions are found. history: the view's history
  // position (0 to 255).
  int LayoutCallGraph(AnaFunction* start, LayoutTarget& target, int32_t history, bool show_external);
  // The call tree's: the same with its own message for a missing level.
  int LayoutCallTree(AnaFunction* start, LayoutTarget& target, int32_t history, bool show_external);

  void ResetLayoutStates();
  void FreeLayoutLevels();

  const std::vector<AnaLevel>& callee_levels() const { return sides_[0].levels; }
  const std::vector<AnaLevel>& caller_levels() const { return sides_[1].levels; }

 private:
  // Functions are handled by their row in the run's working table (below).
  struct LoopMark {
    int32_t row;
    int32_t level;
  };
  struct EntryPlace {
    int32_t level;
    uint32_t index;  // in its level's entries (entries are only appended)
  };
  // Per side of the layout (0 callees, 1 callers): the strongly connected
  // component walk that tells whether the function reaches itself.
  struct Component {
    int32_t index = -1, low = 0;
    int8_t state = 0;  // 0 not walked, 1 on the walk's stack, 2 done
    int8_t self = 0;   // links to itself
    int8_t cyclic = 0;
  };
  // Per side: the function's first entry (level, index in its level), its
  // further entries (a chain in the side's pool, -1 none) and its first
  // loop mark (-1 none).
  struct Places {
    int32_t level = 0;
    uint32_t index = 0;
    int32_t more = -1;
    int32_t first_mark = -1;
    bool any = false;
  };
  // A function's row of the run's working table: what the walks read and
  // write, its links as rows (made when first walked), kept together and
  // apart from the function records; the results are copied to the records
  // at the end of a run.
  struct Row {
    AnaFunction* func = nullptr;
    int32_t level = -1;
    int32_t column = 0;
    uint8_t placed = 0, self_loop = 0, expanded = 0;
    uint8_t mark = 0;      // walk mark: 1 seen
    uint8_t may_show = 0;  // not external, or externals shown
    uint8_t has_callers = 0;
    int32_t links[2] = {-1, -1};  // first of the side's links in links_; -1 not made
    int32_t link_count[2] = {0, 0};
    Places places[2];
  };
  struct PooledPlace {
    EntryPlace place;
    int32_t next;
  };
  struct Side {
    std::vector<AnaLevel> levels;
    // The row of each entry, beside levels[i].entries.
    std::vector<std::vector<int32_t>> entry_rows;
    std::vector<LoopMark> marks;
    bool callers = false;  // walks Callers links
    int s = 0;             // 0 callees, 1 callers
    // The further entries of functions with more than one, and the list
    // index of each level number (-1 none), so that no level is searched
    // entry by entry.
    std::vector<PooledPlace> pool;
    std::vector<int32_t> level_at;
    std::vector<EntryPlace> scratch;
    // Whether a function reaches itself: its strongly connected component
    // over the functions that may be shown, found once per function in a
    // run (the links do not change during it).
    int32_t next_index = 0;
    std::vector<int32_t> component_stack;
    // The lowest level number without a level (levels are only added).
    int32_t first_missing = 0;
  };
  enum class Reason { placed, pushed };

  int Run(AnaFunction* start, LayoutTarget& target, int32_t history, bool show_external, int missing_msg);
  int32_t FindStartFunctions(AnaFunction*& start);
  // f's row in this run, made on first use.
  int32_t RowOf(AnaFunction* f) {
    if (f->layout.run != run_) {
      f->layout.run = run_;
      f->layout.row = static_cast<int32_t>(rows_.size());
      Row& r = rows_.emplace_back();
      r.func = f;
      r.may_show = show_external_ || !(f->flags & AnaFunction::kExternal);
      r.has_callers = !f->callers.empty();
    }
    return f->layout.row;
  }
  Row& R(int32_t row) { return rows_[static_cast<size_t>(row)]; }
  // The first of a row's links on a side in links_ (made on first use) and
  // their count.
  int32_t LinksOf(int32_t row, int s, int32_t& count);
  AnaLevel* FindLevel(Side& side, int32_t level);
  size_t AppendLevel(Side& side, int32_t level);
  size_t LevelIndex(Side& side, int32_t level);  // appended when missing
  // The entry of a row on the level; null when it has none there.
  AnaLevelEntry* EntryOf(Side& side, int32_t row, int32_t level);
  void PushEntry(Side& side, size_t level_index, int32_t row, int32_t hidden);
  void Add(Side& side, int32_t row, int32_t level, Reason reason);
  Places& PlacesOf(const Side& side, int32_t row) { return R(row).places[side.s]; }
  void AddPlace(Side& side, int32_t row, EntryPlace place);
  // A row's entries, the first one first.
  void CopyPlaces(const Side& side, int32_t row, std::vector<EntryPlace>& out);
  void Expand(Side& side);
  void ResolveLoops(Side& side, int missing_msg);
  void MoveDown(Side& side);
  void AssignColumns(LayoutTarget& target);
  bool ReachesSelf(Side& side, int32_t row);
  bool CallersReach(int32_t row, bool others_on_level0);
  void ClearMarks();
  // Copies the rows' results to the function records.
  void StoreResults();

  AnalysisModel& model_;
  AnaModelPrompts* prompts_;
  Side sides_[2];
  bool show_external_ = false;
  bool show_callers_ = false;
  int32_t previous_root_ = -1;
  std::vector<int32_t> marked_;  // rows whose walk mark is set
  uint32_t run_ = 0;
  std::vector<Row> rows_;
  std::vector<int32_t> links_;  // the rows' links as rows
  // Per side, the component walk's state of each row (apart from the rows:
  // only that walk reads it).
  std::vector<Component> components_[2];
  struct WalkFrame {
    int32_t row;
    int32_t next, end;
  };
  std::vector<WalkFrame> walk_;  // the component walk's stack, kept between walks
  // Entry lists of freed levels, kept for the next run's levels.
  std::vector<std::vector<AnaLevelEntry>> spare_entries_;
  std::vector<std::vector<int32_t>> spare_rows_;
};

}  // namespace kzanalyser
