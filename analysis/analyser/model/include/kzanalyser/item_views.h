// Bounds-checked views of the items and sub-items inside an analysis
// database's records: every length is checked against its container, a
// field read outside it reads as 0, a text must end inside it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "kzana/qdb.h"

namespace kzanalyser::items {

// The readers are forced inline: they sit in every walk's inner loop, and
// a large translation unit can exhaust the compiler's inlining budget.
#define KZ_ITEMS_INLINE [[gnu::always_inline]] inline

KZ_ITEMS_INLINE bool fits(std::string_view v, size_t off, size_t width) {
  return off <= v.size() && width <= v.size() - off;
}
KZ_ITEMS_INLINE int32_t rd32(std::string_view v, size_t off) {
  return fits(v, off, 4) ? static_cast<int32_t>(kzana::get_le32(v.data() + off)) : 0;
}
KZ_ITEMS_INLINE int16_t rd16(std::string_view v, size_t off) {
  if (!fits(v, off, 2)) return 0;
  auto* u = reinterpret_cast<const unsigned char*>(v.data() + off);
  return static_cast<int16_t>(u[0] | u[1] << 8);
}
KZ_ITEMS_INLINE uint8_t rd8(std::string_view v, size_t off) {
  return fits(v, off, 1) ? static_cast<uint8_t>(v[off]) : 0;
}
// The zero-terminated text at off; false when it does not end inside v.
KZ_ITEMS_INLINE bool text_at(std::string_view v, size_t off, std::string_view& out) {
  if (off >= v.size()) return false;
  const void* z = std::memchr(v.data() + off, 0, v.size() - off);
  if (z == nullptr) return false;
  out = std::string_view(v.data() + off, static_cast<size_t>(static_cast<const char*>(z) - (v.data() + off)));
  return true;
}

// Walks a list of items {int32 length, kind, ...} inside a container, from
// start, up to a zero length or the container's end; top-level items carry
// an int32 kind, sub-items an int16 kind (and the list also ends at kind
// 528 where end528 is set). damaged() after a length below 8 or one that
// runs past the container.
class ItemList {
 public:
  ItemList(std::string_view container, size_t start, bool sub, bool end528 = false)
      : c_(container), pos_(start), sub_(sub), end528_(end528) {}
  KZ_ITEMS_INLINE bool next(std::string_view& item, int32_t& kind) {
    if (done_) return false;
    if (pos_ >= c_.size()) return stop(pos_ > c_.size());
    if (!fits(c_, pos_, 4)) return stop(true);
    int32_t len = rd32(c_, pos_);
    if (len == 0) return stop(false);
    if (len < 8 || static_cast<uint32_t>(len) > c_.size() - pos_) return stop(true);
    item = std::string_view(c_.data() + pos_, static_cast<size_t>(len));
    kind = sub_ ? rd16(item, 4) : rd32(item, 4);
    if (sub_ && end528_ && kind == 528) return stop(false);
    pos_ += static_cast<size_t>(len);
    return true;
  }
  bool damaged() const { return damaged_; }

 private:
  bool stop(bool damage) {
    done_ = true;
    damaged_ = damage;
    return false;
  }
  std::string_view c_;
  size_t pos_;
  bool sub_, end528_;
  bool done_ = false, damaged_ = false;
};

// A cross-reference entry ("#xre" kind-50 sub-item): kind, flag bytes 6
// and 7, name, type text and its 12-byte references {int16 kind, uint16 file
// number, int32 line, int32 function key}; after them (at tail) the fields
// of the entry's kind.
struct XrefEntry {
  std::string_view entry;
  int16_t kind = 0;
  uint8_t flags6 = 0, flags7 = 0;
  std::string_view name, type;
  int32_t ref_count = 0;
  size_t refs_at = 0;  // the first reference
  size_t tail = 0;     // the byte after the references
  struct Ref {
    int16_t kind;
    uint16_t file;
    int32_t line;
    int32_t function;
  };
  Ref ref(int32_t i) const {
    const size_t at = refs_at + 12 * static_cast<size_t>(i);
    return {rd16(entry, at), static_cast<uint16_t>(rd16(entry, at + 2)), rd32(entry, at + 4), rd32(entry, at + 8)};
  }
};
// False when the name, the type text or the references do not lie inside
// the entry (the type text ends at its first zero byte).
inline bool read_xref_entry(std::string_view e, XrefEntry& x) {
  const int64_t n = rd32(e, 8), t = rd32(e, 12);
  if (n < 1 || t < 0 || 16 + n + t + 4 > static_cast<int64_t>(e.size())) return false;
  if (!text_at(e.substr(0, static_cast<size_t>(16 + n)), 16, x.name)) return false;
  std::string_view type = e.substr(static_cast<size_t>(16 + n), static_cast<size_t>(t));
  x.type = type.substr(0, std::min(type.size(), type.find('\0')));
  const auto r_at = static_cast<size_t>(16 + n + t);
  const int64_t count = rd32(e, r_at);
  if (count < 0 || static_cast<int64_t>(r_at) + 4 + 12 * count > static_cast<int64_t>(e.size())) return false;
  x.entry = e;
  x.kind = rd16(e, 4);
  x.flags6 = rd8(e, 6);
  x.flags7 = rd8(e, 7);
  x.ref_count = static_cast<int32_t>(count);
  x.refs_at = r_at + 4;
  x.tail = x.refs_at + 12 * static_cast<size_t>(count);
  return true;
}
// The entry at a byte offset of the "#xre" record (its int32 length kept
// inside the record); false when it is not a whole entry.
inline bool xref_entry_at(std::string_view xref, int32_t offset, XrefEntry& x) {
  if (offset < 8 || !fits(xref, static_cast<size_t>(offset), 16)) return false;
  std::string_view e = xref.substr(static_cast<size_t>(offset));
  const int32_t len = rd32(e, 0);
  if (len < 16 || static_cast<uint32_t>(len) > e.size()) return false;
  return read_xref_entry(e.substr(0, static_cast<size_t>(len)), x);
}
// Calls f(entry) for each readable sub-item of the first kind-50 item of a
// "#xre" record.
template <class F>
void for_each_xref_entry(std::string_view xref, F&& f) {
  if (xref.empty()) return;
  ItemList top(xref, 8, false);
  std::string_view item, sub;
  int32_t kind;
  while (top.next(item, kind)) {
    if (kind != 50) continue;
    ItemList subs(item, 8, true);
    XrefEntry x;
    while (subs.next(sub, kind))
      if (read_xref_entry(sub, x)) f(x);
    return;
  }
}

}  // namespace kzanalyser::items
