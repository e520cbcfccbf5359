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
  // The strongly connected component walk's state of a row.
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
    int32_t level = -1;  // -1: no entry yet (entries are on levels from 0)
    uint32_t index = 0;
    int32_t more = -1;
    int32_t first_mark = -1;
    bool any() const { return level >= 0; }
  };
  // A function's row of the working table: what the walks read and write
  // of every function they meet, small and apart from the function records
  // (its record, links and entry places are in tables of their own beside
  // it); the results are copied to the records at the end of a run.
  struct Row {
    int32_t level = -1;
    int32_t column = 0;
    uint8_t placed = 0, self_loop = 0, expanded = 0;
    uint8_t mark = 0;      // walk mark: 1 seen
    uint8_t may_show = 0;  // not external, or externals shown
    uint8_t has_callers = 0;
    uint8_t external = 0;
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
    // The lowest level number without a level (levels are only added).
    int32_t first_missing = 0;
  };
  enum class Reason { placed, pushed };

  int Run(AnaFunction* start, LayoutTarget& target, int32_t history, bool show_external, int missing_msg);
  int32_t FindStartFunctions(AnaFunction*& start);
  // The table for the model as it is now, its run state cleared (the
  // records untouched).
  void BeginRun();
  // f's row (the table holds every function of the model).
  int32_t RowOf(AnaFunction* f) const { return f->layout.row; }
  Row& R(int32_t row) { return rows_[static_cast<size_t>(row)]; }
  // The first of a row's links on a side in links_ and their count.
  int32_t LinksOf(int32_t row, int s, int32_t& count) {
    const int32_t* start = link_start_[s].data() + row;
    count = start[1] - start[0];
    return start[0];
  }
  AnaLevel* FindLevel(Side& side, int32_t level);
  size_t AppendLevel(Side& side, int32_t level);
  size_t LevelIndex(Side& side, int32_t level);  // appended when missing
  // The entry of a row on the level; null when it has none there.
  AnaLevelEntry* EntryOf(Side& side, int32_t row, int32_t level);
  // The entry of places on the level (null when none).
  AnaLevelEntry* EntryOn(Side& side, const Places& places, AnaLevel& level);
  void PushEntry(Side& side, size_t level_index, int32_t row, int32_t hidden);
  void Add(Side& side, int32_t row, int32_t level, Reason reason);
  Places& PlacesOf(const Side& side, int32_t row) { return places_[side.s][static_cast<size_t>(row)]; }
  void AddPlace(Side& side, int32_t row, EntryPlace place);
  // A row's entries, the first one first.
  void CopyPlaces(const Side& side, int32_t row, std::vector<EntryPlace>& out);
  void Expand(Side& side);
  void ResolveLoops(Side& side, int missing_msg);
  void MoveDown(Side& side);
  void AssignColumns(LayoutTarget& target);
  // cyclic_ for the table and the external switch.
  void FindCycles();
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
  uint64_t table_generation_ = 0;  // the model's, when rows_ was made
  std::vector<Row> rows_;
  std::vector<AnaFunction*> funcs_;  // the record of each row
  // The rows' links as rows: the callee links of all rows, then the caller
  // links; a row's links on side s from link_start_[s][row] to the next
  // row's start.
  std::vector<int32_t> links_;
  std::vector<int32_t> link_start_[2];
  std::vector<Places> places_[2];  // per side, of each row
  // Per row, 1 when the function reaches itself through functions that may
  // be shown; made for the table's generation and the external switch.
  std::vector<uint8_t> cyclic_;
  uint64_t cycles_generation_ = 0;
  bool cycles_external_ = false;
  struct WalkFrame {
    int32_t row;
    int32_t next, end;
  };
  // Entry lists of freed levels, kept for the next run's levels.
  std::vector<std::vector<AnaLevelEntry>> spare_entries_;
  std::vector<std::vector<int32_t>> spare_rows_;
};

}  // namespace kzanalyser
