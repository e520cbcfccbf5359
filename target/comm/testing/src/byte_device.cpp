// The link device over bytes in memory.
#include "kzcomm/byte_device.h"

#include <algorithm>

namespace kzcomm::testing {

// Plays the far end of a link from one vector: Feed appends input, Read hands it out, Write
// records frames. Held bytes are pointers into that vector, so Feed sets them again.
int ByteDevice::Write(const uint8_t* buffer, int32_t length) {
  if (writeResult) return writeResult;
  writes.emplace_back(buffer, buffer + length);
  return 0;
}

void ByteDevice::Feed(const std::vector<uint8_t>& bytes) {
  size_t held = 0;
  Held(held);
  input_.insert(input_.end(), bytes.begin(), bytes.end());
  // The held bytes moved with the vector's storage.
  if (held) Hold(input_.data() + readPos - held, input_.data() + readPos);
}

int ByteDevice::Read(uint8_t* byte, int mode) {
  readModes.push_back(mode);
  if (readPos >= input_.size()) return 17;
  if (chunk > 0) {
    const size_t n = std::min(chunk, input_.size() - readPos);
    // With chunk 3 at position 0, byte 0 is returned, bytes 1 and 2 are held and readPos becomes
    // 3.
    Hold(input_.data() + readPos + 1, input_.data() + readPos + n);
    *byte = input_[readPos];
    readPos += n;
    ++refills;
    return 0;
  }
  *byte = input_[readPos++];
  return 0;
}

}  // namespace kzcomm::testing
