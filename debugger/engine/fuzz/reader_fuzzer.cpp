// libFuzzer target of the debugger's load-module reader. The mutator
// mends the record checksums after most mutations, so that mutated bodies
// reach the record parsers and the loader instead of stopping at the
// checksum test.
#include <cstddef>
#include <cstdint>

#include "reader_fuzz_entry.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// Walks the frames (type, big-endian length, body and checksum; the first
// record tells the generation) and rewrites each
// checksum; stops at the first frame that does not fit.
void mendChecksums(uint8_t* data, size_t size) {
  if (size == 0 || (data[0] != 0x80 && data[0] != 0x81)) return;
  const bool wide = data[0] == 0x81;
  size_t at = 0;
  while (at < size) {
    const uint8_t type = data[at];
    const size_t width = wide && type != 0x80 && type != 0x81 && type != 0xE0 ? 4 : 2;
    if (at + 1 + width > size) return;
    uint64_t total = 0;
    for (size_t i = 0; i < width; ++i) total = total << 8 | data[at + 1 + i];
    // The length counts the whole frame, type byte included.
    if (total < width + 2 || at + total > size) return;
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < total; ++i) sum = static_cast<uint8_t>(sum + data[at + i]);
    data[at + total - 1] = static_cast<uint8_t>(~sum);
    at += static_cast<size_t>(total);
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, maxSize);
  if (seed % 8 != 0) mendChecksums(data, size);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dbgReaderFuzzOne(data, size);
  return 0;
}
