// libFuzzer target of the RAM checker log reader: any bytes as a raw or
// CSV log; every sample the header admits is decoded and picked.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kzramlog/ramlog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ramlog::LogLayout layout;
  std::string reason;
  if (!ramlog::ParseLog(bytes, &layout, &reason)) return 0;
  ramlog::SampleFields x;
  for (uint64_t k = 0; k < layout.samples && k < 4096; ++k) {
    ramlog::DecodeSample(bytes, layout, k, &x);
    for (size_t i = 0; i < layout.channels.size(); ++i)
      (void)ramlog::PickValue(x.stored[i], layout.channels[i].address, ramlog::ChannelBits(layout, int(i)), layout.bigEndian != 0);
  }
  return 0;
}
