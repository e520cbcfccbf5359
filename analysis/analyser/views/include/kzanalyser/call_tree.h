// The call tree's entries without a window: every function of the call
// layout's first level is a root, below each entry the functions it calls.
// A function is expanded once in the whole tree (its first occurrence in
// the building walk); a later occurrence points to that one ("<Detail>"),
// a call back into an ancestor is marked "<Recursive>". The walks are
// iterative and the expansion lookup is a hash map, so deep chains and
// large models cost no stack and no list walks. Also the text drawing of
// the tree (with its '|' connectors) and its print lines.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kzanalyser/layout.h"
#include "kzanalyser/model.h"

namespace kzanalyser {

inline constexpr int kTextCallTreeTop = 2640;
inline constexpr int kMsgTreeNotFound = 2641;
inline constexpr int kMsgNoDirectCall = 2644;
inline constexpr int kMsgExternalInCheck = 2645;
inline constexpr int kMsgTreeEmptyFind = 2589;
inline constexpr int kMsgNoAnalysisLoaded = 2747;
inline constexpr int kMsgPrintLinesCut = 2839;

struct CallTreeEntry {
  int32_t serial = 0;  // depth-first display order, from 1
  AnaFunction* func = nullptr;
  int32_t parent = -1;  // entry index; -1 for a root
  std::vector<int32_t> children;  // sorted by name (stable)
  int32_t detail_of = -1;     // the entry where func is expanded
  int32_t recursive_of = -1;  // the nearest ancestor with func
};

class CallTree {
 public:
  // The roots are the first level's entries that are not hidden, in their
  // order; show_external keeps external callees.
  void Build(const std::vector<AnaLevelEntry>& first_level, bool show_external);
  void Clear();

  const std::vector<CallTreeEntry>& entries() const { return entries_; }
  const std::vector<int32_t>& roots() const { return roots_; }
  // Entry indices in depth-first display order (serial - 1 is the place).
  const std::vector<int32_t>& order() const { return order_; }
  // The entry where f is expanded (-1 when it is not).
  int32_t ExpansionOf(const AnaFunction* f) const;

  // The item text and the image index (0 to 7) of an entry.
  std::string ItemText(const CallTreeEntry& e) const;
  static int Image(const CallTreeEntry& e);

 private:
  int32_t Make(AnaFunction* f, int32_t parent);
  void Insert(std::vector<int32_t>& list, int32_t index) const;
  // Builds the children below entry start, depth first.
  void Expand(int32_t start);
  bool LooksUp(const AnaFunction* f) const;

  bool show_external_ = false;
  std::vector<CallTreeEntry> entries_;
  std::vector<int32_t> roots_, order_;
  std::unordered_map<const AnaFunction*, int32_t> expansions_;
};

// The text drawing: items as (image, text, depth) in depth-first order
// (the top item first, depth 0). 2N + 1 lines: item k at line 2k through
// CallTreeTextNode::AppendLine, the lines between carrying the '|'
// connectors of the branches that pass them, trailing blanks removed.
struct TreeTextItem {
  int image = 0;
  std::string text;
  int depth = 0;
};
std::vector<std::string> DrawTreeText(const std::vector<TreeTextItem>& items);

// The print lines of a text drawing: a line of at most 100 characters as it
// is; a longer one whose first '+' lies within its first 85 characters
// wrapped after "+-" (pieces at the column after "+-"); any other cut to
// 100 characters (cut is set then).
std::vector<std::string> TreePrintLines(const std::vector<std::string>& lines, bool& cut);

// The function whose Name is the item text's name part (before " (",
// " <Detail>" or " <Recursive>"); null when none.
AnaFunction* FunctionOfItemText(const AnalysisModel& model, const std::string& text);

}  // namespace kzanalyser
