// A trace of our own for the listing's tests and the bench: frames
// first .. 0, each with a number of lines per mode (the default one line,
// a function may give others), texts "F<frame>.<line>", and frames of
// their own (blocks, data accesses, instruction fetches) set by number.
#pragma once

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kzdbgui/trc_listing.h"

class FakeTraceSource : public TrcFrameSource {
 public:
  explicit FakeTraceSource(int32_t count = 0) { SetCount(count); }
  void SetCount(int32_t count) {
    first = count > 0 ? 1 - count : 1;
    last = 0;
  }
  int Range(int32_t* f, int32_t* l) override {
    *f = first;
    *l = last;
    return rangeError;
  }
  int Read(int32_t frame, TrcFrame* out) override {
    ++reads;
    if (unreadable.count(frame)) return 7;
    auto it = frames.find(frame);
    if (it != frames.end()) *out = it->second;
    else {
      *out = TrcFrame{};
      out->address = 0x1000u + uint32_t(frame - first) * 2;
    }
    return 0;
  }
  int ReadCode(uint32_t address, uint32_t halfwords, std::vector<uint8_t>* out, uint32_t* read) override {
    ++codeReads;
    auto it = code.find(address);
    *read = it == code.end() ? 0 : std::min<uint32_t>(halfwords, uint32_t(it->second.size() / 2));
    if (it != code.end()) std::memcpy(out->data(), it->second.data(), std::min(out->size(), it->second.size()));
    return 0;
  }
  std::string Header(int mode, int32_t f, int32_t l) override {
    char b[64];
    std::snprintf(b, sizeof b, "header %d", mode);
    std::string h = b;
    if (f <= l) {
      std::snprintf(b, sizeof b, f == 0 ? " (%05ld .. " : " (%06ld .. ", long(f));
      h += b;
      std::snprintf(b, sizeof b, l == 0 ? "%05ld)" : "%06ld)", long(l));
      h += b;
    }
    return h;
  }
  int Format(int mode, int32_t frame, const TrcFrame& f, std::vector<std::string>* lines) override {
    ++formats;
    int n = linesOf ? linesOf(mode, frame) : 1;
    if (f.flags == kTrcBlockFrame || f.flags == kTrcDataFrame) n = 1;
    for (int i = 0; i < n; ++i) {
      char b[64];
      if (f.flags == kTrcBlockFrame && f.index == 0) std::snprintf(b, sizeof b, "F%d i0 %08X", frame, f.address);
      else if (f.flags == kTrcBlockFrame) std::snprintf(b, sizeof b, "   i%u %08X", f.index, f.address);
      else std::snprintf(b, sizeof b, "F%d.%d", frame, i);
      lines->push_back(b);
    }
    return 0;
  }
  // The first code byte is the instruction's length.
  uint32_t InstrLength(const uint8_t* c) override { return c[0]; }
  uint32_t DataAccesses(const uint8_t* c) override { return c[1]; }
  bool Expanded(int mode) override { return expanded && mode != kTrcCycle; }

  int32_t first = 1, last = 0;
  int rangeError = 0;
  bool expanded = false;
  std::function<int(int, int32_t)> linesOf;
  std::map<int32_t, TrcFrame> frames;
  std::map<uint32_t, std::vector<uint8_t>> code;
  std::map<int32_t, bool> unreadable;
  uint64_t reads = 0, codeReads = 0, formats = 0;
};
