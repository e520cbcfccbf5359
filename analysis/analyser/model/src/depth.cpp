// Call depth: the longest chain of calls below a function and the set of
// functions reached below it, with cycles of recursive functions walked
// through their exits.
#include <algorithm>
#include <iterator>

#include "kzanalyser/model.h"

namespace kzanalyser {

namespace {

// Adds from and one to the ordered set to (from may be to itself).
void AddReached(std::vector<AnaFunction*>& to, const std::vector<AnaFunction*>& from, AnaFunction* one) {
  // Both sets must be ordered by address for the union and the search. The result is built apart
  // because a function that calls itself passes its own set as both to and from.
  std::vector<AnaFunction*> merged;
  merged.reserve(to.size() + from.size() + 1);
  std::set_union(to.begin(), to.end(), from.begin(), from.end(), std::back_inserter(merged));
  auto at = std::lower_bound(merged.begin(), merged.end(), one);
  if (at == merged.end() || *at != one) merged.insert(at, one);
  to.swap(merged);
}

// A function called from a cycle but not on it, with the number of cycle functions passed on the
// way to it, the entry counted as 1.
struct Exit {
  AnaFunction* function;
  int32_t level;
};

class DepthWalk {
 public:
  explicit DepthWalk(AnalysisModel& m) : m_(m) {}

  // 1 when both lie on call cycles and g calls f directly or indirectly.
  int OnCommonCycle(AnaFunction& f, AnaFunction& g) { return m_.IsOnCommonCycle(f, g); }

  // Follows the first new cycle callee in the loop and recurses into the others, one level deeper
  // each time. With start A, calls A to B, B to A and B to X, A is level 1 and B level 2, so X is
  // stored with level 2 and the loop ends on coming back to A.
  AnaFunction* CollectCycleExits(AnaFunction* start, std::vector<Exit>& exits, AnaFunction* stop, int32_t level) {
    int32_t lvl = level + 1;
    AnaFunction* cur = start;
    bool first = true;
    while (cur != nullptr && (first || cur != stop)) {
      first = false;
      AnaFunction* next = nullptr;
      for (size_t i = 0; i < cur->callees.size(); ++i) {
        AnaFunction* r = cur->callees[i];
        std::pair<AnaFunction*, size_t> call{cur, i};
        // Functions already taken are skipped, which bounds the walk; Below puts the calling
        // function in funcs_ first, so the walk does not turn back through it.
        if (r == cur || std::find(funcs_.begin(), funcs_.end(), r) != funcs_.end() ||
            std::find(calls_.begin(), calls_.end(), call) != calls_.end())
          continue;
        if (OnCommonCycle(*start, *r)) {
          calls_.push_back(call);
          funcs_.push_back(r);
          if (next == nullptr) next = r;
          else CollectCycleExits(r, exits, stop, lvl);
        } else {
          exits.push_back({r, lvl});
        }
      }
      cur = next;
      ++lvl;
    }
    return cur;
  }

  // Depths are counted from root, not from f: the result is the largest distance found, and a
  // function without callees returns the depth it was given. For root to a to b it is 2.
  int32_t Below(AnaFunction* f, int32_t depth, AnaFunction* root) {
    if (f == nullptr) return 0;
    int32_t result = depth;
    for (size_t i = 0; i < f->callees.size(); ++i) {
      AnaFunction* c = f->callees[i];
      AddReached(f->reached, c->reached, c);
      // Tested after the reached set is extended, so a function that calls itself is in its own
      // set although the call adds no depth.
      if (c == root || c == f) continue;
      int32_t value;
      if (m_.IsInCallCycle(*c)) {
        funcs_.push_back(f);
        std::vector<Exit> exits;
        CollectCycleExits(c, exits, c, 0);
        // Stands when the cycle has no exits: entering it counts as one level.
        value = depth + 1;
        bool any = false;
        for (const Exit& e : exits) {
          // An exit at level 2 seen from depth 0 lies at depth 3: two cycle functions, then the
          // exit itself.
          int32_t v = Below(e.function, depth + e.level + 1, root);
          value = any ? std::max(value, v) : v;
          any = true;
        }
        funcs_.clear();
        calls_.clear();
      } else if (c->depth == -1) {
        value = Below(c, depth + 1, root);
      } else {
        // A cached depth is relative to c, so it is added to the distance of c: 2 + 1 + 3 gives 6.
        value = depth + 1 + c->depth;
      }
      result = std::max(result, value);
    }
    return result;
  }

 private:
  AnalysisModel& m_;
  std::vector<AnaFunction*> funcs_;
  std::vector<std::pair<AnaFunction*, size_t>> calls_;
};

}  // namespace

int32_t CountCallees(const AnaFunction& f) { return static_cast<int32_t>(f.callees.size()); }
int32_t CountCallers(const AnaFunction& f) { return static_cast<int32_t>(f.callers.size()); }

// f is its own root, so calls back to it end the walk. The depth is only returned, f.depth is not
// set here; f.reached is extended, not rebuilt.
int32_t ComputeCallDepth(AnalysisModel& model, AnaFunction& f) {
  DepthWalk walk(model);
  int32_t d = walk.Below(&f, 0, &f);
  f.reached_count = static_cast<int32_t>(f.reached.size());
  return d;
}

// The unknown mark is -1 because 0 is the valid depth of a function that calls nothing.
void ResetCallDepths(AnalysisModel& model) {
  for (auto& f : model.functions()) {
    f->depth = -1;
    f->reached.clear();
    f->reached_count = 0;
  }
}

}  // namespace kzanalyser
