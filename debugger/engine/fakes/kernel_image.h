// KernelImage: a real-time kernel's data laid out in the fake back-end's
// memory for the tests: the object tables behind their symbols, the
// control blocks, the circular wait, ready and timer queues, and the task
// trace ring; the symbols are served to the kernel awareness in place of
// a loaded program's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fake_backend.h"
#include "run/kernel_objects.h"

namespace kzfake {

class KernelImage {
 public:
  // Lays the data out from base (big-endian, the fake's default).
  explicit KernelImage(FakeBackend& fake, uint32_t base = 0x8000) : fake_(fake), next_(base) {
    current_ = this;
    uoSetSymbolSource(&KernelImage::lookup);
  }
  ~KernelImage() {
    uoSetSymbolSource(nullptr);
    current_ = nullptr;
  }
  KernelImage(const KernelImage&) = delete;
  KernelImage& operator=(const KernelImage&) = delete;

  std::map<std::string, uint32_t> symbols;

  uint32_t alloc(uint32_t n) {
    const uint32_t at = next_;
    next_ += (n + 3) & ~3u;
    return at;
  }
  void put16(uint32_t at, uint32_t v) { fake_.Poke(at, {uint8_t(v >> 8), uint8_t(v)}); }
  void put32(uint32_t at, uint32_t v) { fake_.Poke(at, {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }

  // An object table of count entries with a control block of blockSize
  // bytes each: the control block addresses, id 1 first.
  std::vector<uint32_t> table(const std::string& symbol, uint16_t count, uint16_t entrySize, uint32_t blockSize) {
    const uint32_t t = alloc(4 + uint32_t(count) * entrySize);
    symbols[symbol] = t;
    put16(t, count);
    put16(t + 2, entrySize);
    std::vector<uint32_t> blocks;
    for (uint16_t id = 1; id <= count; ++id) {
      const uint32_t e = entry(symbol, id);
      const uint32_t b = alloc(blockSize);
      put32(e, b);
      put16(e + 4, id);
      put32(e + 8, 0xE0000000u + id);  // exinf
      blocks.push_back(b);
    }
    return blocks;
  }
  uint32_t entry(const std::string& symbol, uint16_t id) {
    const uint32_t t = symbols.at(symbol);
    uint8_t size[2];
    const std::vector<uint8_t> b = fake_.Peek(t + 2, 2);
    size[0] = b[0];
    size[1] = b[1];
    return t + 4 + uint32_t(id - 1) * uint32_t(size[0] << 8 | size[1]);
  }

  // count tasks (44-byte blocks, entries of 24 bytes): each block's +36
  // holds the address of its entry, whose +4 holds the id.
  void tasks(uint16_t count) {
    tcb = table("R_Itsk", count, 24, 44);
    for (uint16_t id = 1; id <= count; ++id) {
      put32(tcb[id - 1] + 36, entry("R_Itsk", id));
      put16(entry("R_Itsk", id) + 6, id);  // initial priority
      put32(tcb[id - 1] + 8, 0);           // ready
      put16(tcb[id - 1] + 12, id);         // priority
    }
  }
  // Links the tasks into the circular queue at head (first link at head).
  void queue(uint32_t head, const std::vector<uint16_t>& ids) {
    uint32_t at = head;
    for (uint16_t id : ids) {
      put32(at, tcb[id - 1]);
      at = tcb[id - 1];
    }
    put32(at, head);
  }
  uint32_t task(uint16_t id) const { return tcb[id - 1]; }

  // The task trace ring of frames entries, written newest last.
  void traceRing(uint32_t frames, const std::vector<std::vector<uint8_t>>& written) {
    const uint32_t buffer = alloc(frames * 6);
    symbols["R_D_trcbuf"] = buffer;
    symbols["R_D_bufsiz"] = frames * 6;
    symbols["R_D_trctop2"] = alloc(4);
    symbols["R_D_trccnt"] = alloc(2);
    symbols["R_D_trcid"] = alloc(2);
    symbols["R_D_brkflg2"] = alloc(2);
    uint32_t top = buffer;
    for (const auto& f : written) {
      fake_.Poke(top, f);
      top += 6;
      if (top >= buffer + frames * 6) top = buffer;
    }
    put32(symbols["R_D_trctop2"], top);
    put16(symbols["R_D_trccnt"], uint32_t(-int32_t(written.size())) & 0xFFFF);
  }

  std::vector<uint32_t> tcb;

 private:
  static int lookup(const char* name, TargetAddress* out) {
    auto it = current_->symbols.find(name);
    if (it == current_->symbols.end()) return 0;
    *out = TargetAddress{it->second, 0, 0};
    return 1;
  }
  static inline KernelImage* current_ = nullptr;
  FakeBackend& fake_;
  uint32_t next_;
};

}  // namespace kzfake
