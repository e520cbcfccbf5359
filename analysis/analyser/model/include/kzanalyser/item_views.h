// Bounds-checked views of the items and sub-items inside an analysis
// database's records: every length is checked against its container, a
// field read outside it reads as 0, a text must end inside it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "kzana/qdb.h"

namespace kzanalyser::items {

inline bool fits(std::string_view v, size_t off, size_t width) {
  return off <= v.size() && width <= v.size() - off;
}
inline int32_t rd32(std::string_view v, size_t off) {
  return fits(v, off, 4) ? static_cast<int32_t>(kzana::get_le32(v.data() + off)) : 0;
}
inline int16_t rd16(std::string_view v, size_t off) {
  if (!fits(v, off, 2)) return 0;
  auto* u = reinterpret_cast<const unsigned char*>(v.data() + off);
  return static_cast<int16_t>(u[0] | u[1] << 8);
}
inline uint8_t rd8(std::string_view v, size_t off) {
  return fits(v, off, 1) ? static_cast<uint8_t>(v[off]) : 0;
}
// The zero-terminated text at off; false when it does not end inside v.
inline bool text_at(std::string_view v, size_t off, std::string_view& out) {
  if (off >= v.size()) return false;
  const void* z = std::memchr(v.data() + off, 0, v.size() - off);
  if (z == nullptr) return false;
  out = v.substr(off, static_cast<size_t>(static_cast<const char*>(z) - (v.data() + off)));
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
  bool next(std::string_view& item, int32_t& kind) {
    if (done_) return false;
    if (pos_ >= c_.size()) return stop(pos_ > c_.size());
    if (!fits(c_, pos_, 4)) return stop(true);
    int32_t len = rd32(c_, pos_);
    if (len == 0) return stop(false);
    if (len < 8 || static_cast<uint32_t>(len) > c_.size() - pos_) return stop(true);
    item = c_.substr(pos_, static_cast<size_t>(len));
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

}  // namespace kzanalyser::items
