// A real-time monitor of our own: two areas, bytes equal to the offset in
// the area plus the area number, valid and change flags set per byte, a
// bus status and reads that can fail; it counts the area reads.
#pragma once

#include <cstring>

#include "kzdbgui/rmem_grid.h"

class FakeRMemMonitor : public RMemMonitor {
 public:
  FakeRMemMonitor() {
    for (int n = 0; n < 2; ++n)
      for (uint32_t i = 0; i < kRMemAreaSize; ++i) bytes[n][i] = uint8_t(i + n), valid[n][i] = 1, changed[n][i] = 0;
  }
  int AreaStart(int n, uint32_t* start) override {
    if (failMap) return -1;
    *start = starts[n];
    return 0;
  }
  int BusStatus() override { return bus; }
  int ReadArea(int n, uint8_t* data, uint8_t* v, uint8_t* c) override {
    ++reads;
    if (failRead) return -1;
    std::memcpy(data, bytes[n], kRMemAreaSize);
    std::memset(v, 0, 32);
    std::memset(c, 0, 32);
    for (uint32_t i = 0; i < kRMemAreaSize; ++i) {
      v[i / 8] |= uint8_t(valid[n][i] << (i % 8));
      c[i / 8] |= uint8_t(changed[n][i] << (i % 8));
    }
    return 0;
  }
  bool BigEndian() override { return big; }
  bool LsbBits() override { return lsb; }
  uint32_t starts[2] = {0x400000, 0x500000};
  uint8_t bytes[2][kRMemAreaSize];
  uint8_t valid[2][kRMemAreaSize];
  uint8_t changed[2][kRMemAreaSize];
  int bus = 0, reads = 0;
  bool failMap = false, failRead = false, big = true, lsb = false;
};
