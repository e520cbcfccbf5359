// A link device over bytes in memory: reads hand out the bytes given to it
// (past them a read fails with 17), one a Read or in chunks held as a
// reading-ahead device holds them; writes are kept. The receivers and the
// exchange are tested over it, and commprobe's decode verb drives it.
#pragma once

#include <cstdint>
#include <vector>

#include "kzcomm/device.h"

namespace kzcomm::testing {

class ByteDevice : public CTransDev {
 public:
  ByteDevice() { open_ = 1; }
  explicit ByteDevice(std::vector<uint8_t> input) : input_(std::move(input)) { open_ = 1; }

  void Feed(const std::vector<uint8_t>& bytes);
  int Write(const uint8_t* buffer, int32_t length) override;
  int Read(uint8_t* byte, int mode) override;
  void Purge() override { ++purges; }
  int Resync() override {
    ++resyncs;
    return resyncResult;
  }
  int Close() override {
    open_ = 0;
    return 0;
  }

  // The frames written, one entry per Write.
  std::vector<std::vector<uint8_t>> writes;
  size_t readPos = 0;
  int purges = 0, resyncs = 0, resyncResult = 0, writeResult = 0;
  std::vector<int> readModes;
  // Above 0: each Read takes up to this many bytes at once and holds the
  // rest, as a device that reads ahead (handed out without a Read).
  size_t chunk = 0;
  int refills = 0;

 private:
  std::vector<uint8_t> input_;
};

}  // namespace kzcomm::testing
