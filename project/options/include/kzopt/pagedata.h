// CTolOptPageData: what the option pages' records of every tool share: the
// change mask, the loaded mark, the recorded symbol changes and the rules
// by which merging one more target's values widens the record to "mixed"
// (tri-state 2, number -2, empty text or list).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kzopt {

// A macro or symbol of a merged definition list: state bit 0 defined, 2 the
// targets disagree on value or state, 4 not in every target.
struct DefineEntry {
  std::string name, value;
  uint8_t state = 1;
};
// A change of a definition list: 1 added or edited, 2 removed, 3 switched
// between defined and undefined.
struct DefineChange {
  std::string name, value;
  uint8_t state = 1;
  int32_t kind = 1;
};

// A flag or switch as a page's check box state: 1 set, 0 clear.
inline uint8_t on(int v) { return v ? 1 : 0; }

class CTolOptPageData {
 public:
  uint32_t mask = 0;
  int loaded = 0;
  std::vector<DefineChange> define_changes;

  // Marks options of one page as changed: the group bit and the option bits
  // go into the mask, and the option bits are also kept per page, because
  // the pages share their low bits (auto-locate and V are both 0x1).
  void MarkChange(uint32_t group, uint32_t bits);
  // Whether option bit of page group is to be applied: the mask holds both;
  // for a page marked through MarkChange the bit must be one of its own, so
  // a change on one page never applies the same bit of another.
  bool Changed(uint32_t group, uint32_t bit) const;

  // A number text as the pages show it: read with RadixConvertText in
  // decimal; fallback when it does not read (or reads "0" and
  // zero_is_fallback).
  static std::string NormaliseNumber(const std::string& text, const char* fallback, bool zero_is_fallback);

 protected:
  // Appends a change and marks the option bits of the page group.
  void RecordDefineChange(const DefineEntry& entry, int32_t kind, uint32_t group, uint32_t bits);
  // Mask and page marks emptied.
  void ClearMarks() {
    mask = 0;
    marks_ = {};
  }

  // Merge rules: a switch that differs becomes 2, a number -2, a text "".
  static void MergeSwitch(uint8_t& mine, int theirs) {
    if (mine != theirs) mine = 2;
  }
  static void MergeNumber(int32_t& mine, int32_t theirs) {
    if (mine != theirs) mine = -2;
  }
  static void MergeText(std::string& mine, const std::string& theirs) {
    if (mine != theirs) mine.clear();
  }
  // A list that differs in count or in any entry is emptied.
  static void MergeList(std::vector<std::string>& mine, const std::vector<std::string>& theirs, bool ignore_case);
  // Entries pair up by name and value in order; a paired entry whose
  // defined state differs becomes mixed (2), an unpaired one gets bit 4;
  // the other target's unpaired entries follow with bit 4.
  static void MergeDefines(std::vector<DefineEntry>& mine, const std::vector<DefineEntry>& theirs);

 private:
  // Option bits per page group (group bits 0x10000 to 0x80000000).
  std::array<uint32_t, 16> marks_{};
};

}  // namespace kzopt
