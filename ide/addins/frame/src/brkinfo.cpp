// The VIDA id of a breakpoint record.
#include "kzaddin/brkinfo.h"

namespace kzaddin {

bool CBrkInfo::vida_id(const YiDebBreakInfo& r, uint32_t& id, bool plain_other_kinds) {
  if (!(r.flags & 0x0180)) return false;
  uint32_t bit = 0;
  switch (r.itemClass) {
    case 1:
    case 2: bit = 0x10000; break;
    case 4: bit = 0x20000; break;
    case 8: bit = 0x40000; break;
    default:
      if (!plain_other_kinds) return false;
  }
  id = r.number + bit;
  return true;
}

}  // namespace kzaddin
