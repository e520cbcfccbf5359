// The link device over bytes in memory.
#include "kzcomm/byte_device.h"

namespace kzcomm::testing {

int ByteDevice::Write(const uint8_t* buffer, int32_t length) {
  if (writeResult) return writeResult;
  writes.emplace_back(buffer, buffer + length);
  return 0;
}

int ByteDevice::Read(uint8_t* byte, int mode) {
  readModes.push_back(mode);
  if (readPos >= input_.size()) return 17;
  *byte = input_[readPos++];
  return 0;
}

}  // namespace kzcomm::testing
