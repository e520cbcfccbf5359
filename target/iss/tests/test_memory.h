// A small target memory for the core's unit tests: areas with attributes
// over sparse 64 KB pages, with the plain-page answers of the fast path.
#pragma once
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "kz_core.h"

namespace kz::iss::testing {

class TestMemory : public CoreMemory {
 public:
  struct Area { uint32_t start, end; uint8_t attr; };
  // Both ends are inclusive. The new generation number lets a caller notice that earlier page
  // answers are out of date.
  void Map(uint32_t start, uint32_t end, uint8_t attr) {
    areas_.push_back({start, end, attr});
    ++generation_;
  }
  uint8_t Attribute(uint32_t a) override {
    uint8_t r = 0;
    // Runs through all areas without stopping, so the one mapped last wins; 0 means unmapped.
    for (const Area& x : areas_)
      if (a >= x.start && a <= x.end) r = x.attr;
    return r;
  }
  int StoreRead(uint32_t a, uint8_t& b) override {
    // A hook that handles the read supplies the byte itself, and the page is not consulted.
    if (core && core->HookRead(a, b)) return 0;
    b = Page(a >> 16)[a & 0xFFFF];
    return 0;
  }
  int StoreWrite(uint32_t a, uint8_t b) override {
    // The hook runs before the byte is stored, so it still finds the old value in memory.
    if (core) core->HookWrite(a, b);
    Page(a >> 16)[a & 0xFFFF] = b;
    return 0;
  }
  uint8_t* PlainPage(uint32_t page, uint8_t& attr) override {
    if (!plain) return nullptr;
    uint32_t lo = page << 16, hi = lo | 0xFFFF;
    // Refuses a page that any area covers only in part: 0x10000 to 0x17FFF rules out page 1.
    // Otherwise the attribute at the page start holds for all of it.
    for (const Area& x : areas_)
      if (!(x.end < lo || x.start > hi) && (x.start > lo || x.end < hi)) return nullptr;
    attr = Attribute(lo);
    return attr ? Page(page) : nullptr;
  }
  uint32_t Generation() override { return generation_; }
  uint8_t* Page(uint32_t p) {
    auto& slot = pages_[p];
    if (!slot) {
      slot.reset(new uint8_t[65536]);
      std::memset(slot.get(), 0, 65536);
    }
    return slot.get();
  }
  uint8_t Byte(uint32_t a) { return Page(a >> 16)[a & 0xFFFF]; }
  uint32_t Word(uint32_t a) {
    return (uint32_t(Byte(a)) << 24) | (uint32_t(Byte(a + 1)) << 16) | (uint32_t(Byte(a + 2)) << 8) | Byte(a + 3);
  }
  void SetWord(uint32_t a, uint32_t v) {
    // Stores big-endian through StoreWrite, so hooks run; Byte and Word bypass them.
    for (int i = 0; i < 4; ++i) StoreWrite(a + uint32_t(i), uint8_t(v >> (24 - 8 * i)));
  }
  void SetHalf(uint32_t a, uint16_t v) {
    StoreWrite(a, uint8_t(v >> 8));
    StoreWrite(a + 1, uint8_t(v));
  }
  bool plain = true;
  Core* core = nullptr;

 private:
  std::vector<Area> areas_;
  std::map<uint32_t, std::unique_ptr<uint8_t[]>> pages_;
  uint32_t generation_ = 1;
};

}  // namespace kz::iss::testing
