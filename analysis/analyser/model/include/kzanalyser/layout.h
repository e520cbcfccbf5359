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
  struct LoopMark {
    AnaFunction* func;
    int32_t level;
  };
  struct EntryPlace {
    int32_t level;
    uint32_t index;  // in its level's entries (entries are only appended)
  };
  struct Side {
    std::vector<AnaLevel> levels;
    std::vector<LoopMark> marks;
    bool callers = false;  // walks Callers links
    // The entries of functions with more than one (the first is kept in
    // the function's layout state), and the list index of each level
    // number (-1 none), so that no level is searched entry by entry.
    std::vector<std::vector<EntryPlace>> more_places;
    std::vector<int32_t> level_at;
    std::vector<EntryPlace> scratch;
    // Whether a function reaches itself: its strongly connected component
    // over the functions that may be shown, found once per function in a
    // run (the links do not change during it).
    int32_t next_index = 0;
    std::vector<AnaFunction*> component_stack;
    // The lowest level number without a level (levels are only added).
    int32_t first_missing = 0;
  };
  enum class Reason { placed, pushed };

  int Run(AnaFunction* start, LayoutTarget& target, int32_t history, bool show_external, int missing_msg);
  int32_t FindStartFunctions(AnaFunction*& start);
  bool MayShow(const AnaFunction* f) const { return show_external_ || !(f->flags & AnaFunction::kExternal); }
  static const std::vector<AnaFunction*>& Links(const AnaFunction* f, bool callers) {
    return callers ? f->callers : f->callees;
  }
  AnaLevel* FindLevel(Side& side, int32_t level);
  AnaLevel& AppendLevel(Side& side, int32_t level);
  // The entry of f on the level; null when it has none there.
  AnaLevelEntry* EntryOf(Side& side, const AnaFunction* f, int32_t level);
  void Add(Side& side, AnaFunction* f, int32_t level, Reason reason);
  static AnaLayoutState::Places& PlacesOf(const Side& side, const AnaFunction* f) {
    return const_cast<AnaFunction*>(f)->layout.places[side.callers ? 1 : 0];
  }
  void AddPlace(Side& side, AnaFunction* f, EntryPlace place);
  // f's entries, the first one first.
  void CopyPlaces(const Side& side, const AnaFunction* f, std::vector<EntryPlace>& out) const;
  void Expand(Side& side);
  void ResolveLoops(Side& side, int missing_msg);
  void MoveDown(Side& side);
  void AssignColumns(LayoutTarget& target);
  bool ReachesSelf(Side& side, AnaFunction* f);
  bool CallersReach(AnaFunction* f, bool (*hit)(const AnaFunction*, const AnaFunction*));
  void ClearMarks();

  AnalysisModel& model_;
  AnaModelPrompts* prompts_;
  Side sides_[2];
  bool show_external_ = false;
  bool show_callers_ = false;
  AnaFunction* previous_root_ = nullptr;
  std::vector<AnaFunction*> marked_;  // functions whose walk mark is set
};

}  // namespace kzanalyser
