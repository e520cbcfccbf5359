// CBrkInfo: one breakpoint record (the debugger's 324-byte layout) between
// an add-in and the debugger's breakpoint and event services, zeroed when
// made, and the VIDA id of a record: its number plus 0x10000 for kinds 1
// and 2, 0x20000 for kind 4, 0x40000 for kind 8.
#pragma once

#include <cstdint>
#include <cstring>

#include "kzdbgmod/exports.h"

namespace kzaddin {

class CBrkInfo {
 public:
  CBrkInfo() { std::memset(&record_, 0, sizeof record_); }
  YiDebBreakInfo* record() { return &record_; }
  const YiDebBreakInfo* record() const { return &record_; }

  // False when the record has no id (neither mask bit 0x0080 nor 0x0100,
  // or another kind). With plain_other_kinds another kind's id is its bare
  // number (the breakpoint-changed report).
  static bool vida_id(const YiDebBreakInfo& r, uint32_t& id, bool plain_other_kinds = false);

 private:
  YiDebBreakInfo record_;
};

}  // namespace kzaddin
