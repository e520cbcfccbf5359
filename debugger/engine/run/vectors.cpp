// uv: interrupt vectors, event modes and run modes.
#include "run/vectors.h"

#include <initializer_list>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "run/memory.h"
#include "run/registers.h"

namespace {

// Reads, writes and copies 4-byte interrupt vectors in target memory, and passes event and run
// modes on to the emulator. The vector functions turn a number into an address from the table base
// register, then move one word in the target's byte order. The run mode calls check for the
// emulator first and answer with a fixed value without it.
constexpr uint16_t kTbr = 16;
constexpr uint32_t kResetVector = 0x000FFFFC;
uint32_t g_runModeOption = 0;


// Entries run downwards: vector 1 is at base + 0x3F8 and vector 255 at the base itself. Vector 0
// has the same address for every base.
uint32_t vectorAt(uint32_t base, uint32_t n) { return n == 0 ? kResetVector : base + 0x3FC - 4 * n; }

int readTbr(uint32_t* tbr) { return urReadRegister(kTbr, tbr); }

int readVectorWord(uint32_t address, uint32_t* value) {
  const TargetAddress a{address, 0, 0};
  uint8_t b[4] = {};
  uint16_t count = 1;
  const int r = PQ(PqdiMemRead)(&a, 2, &count, b);
  if (r != 0) return r;
  if (engServices().archBlockBigEndian())
    *value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  else
    *value = uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
  return 0;
}

int writeWord(uint32_t address, uint32_t value) {
  const TargetAddress a{address, 0, 0};
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) {
    const uint8_t byte = uint8_t(value >> (8 * (3 - i)));
    // Byte i counts from the most significant, so 0x12345678 is stored as 12 34 56 78 on a
    // big-endian target and as 78 56 34 12 otherwise.
    b[engServices().archBlockBigEndian() ? i : 3 - i] = byte;
  }
  return PQ(PqdiMemWrite)(&a, 2, 1, b);
}

int copyVector(uint32_t n, uint32_t base) {
  uint32_t value = 0;
  const int r = readVectorWord(vectorAt(kUvDefaultTable, n), &value);
  return r != 0 ? r : writeWord(vectorAt(base, n), value);
}

}  // namespace

int uvGetVectorCount() { return 256; }

int uvGetVectorAddress(uint32_t n, TargetAddress* out) {
  if (n >= 256) return dbgSetError(6);
  uint32_t tbr = 0;
  const int r = readTbr(&tbr);
  if (r != 0) return r;
  *out = TargetAddress{vectorAt(tbr, n), 0, 0};
  return 0;
}

int uvReadVector(uint32_t n, uint32_t* value) {
  TargetAddress a{};
  const int r = uvGetVectorAddress(n, &a);
  return r != 0 ? r : readVectorWord(a.offset, value);
}

int uvWriteVector(uint32_t n, uint32_t value) {
  TargetAddress a{};
  const int r = uvGetVectorAddress(n, &a);
  return r != 0 ? r : writeWord(a.offset, value);
}

int uvSetVector(int32_t n, uint32_t base, int useBase) {
  if (!useBase) {
    const int r = readTbr(&base);
    if (r != 0) return r;
  }
  if (n > 255) return dbgSetError(6);
  if (n == -1) {
    // The end is inclusive: 0xFFC00 to 0xFFFFF is 1024 bytes, which is 256 vectors of 4 bytes.
    const PqdiRange all{TargetAddress{kUvDefaultTable, 0, 0}, 0x000FFFFF};
    const TargetAddress to{base, 0, 0};
    return umCopyMemory(&all, &to);
  }
  if (n == -2) {
    // A failure ends the loop and leaves the vectors copied so far in place.
    for (uint32_t v : {9u, 12u, 15u}) {
      const int r = copyVector(v, base);
      if (r != 0) return r;
    }
    return 0;
  }
  // Other negative numbers must be refused before the cast, which would turn them into huge vector
  // numbers.
  if (n < 0) return dbgSetError(6);
  return copyVector(uint32_t(n), base);
}

int utResetEventModes() {
  if (!engOnEmulator()) return 0;
  const int data = utSetDataEventMode(0);
  // The second mode is set even when the first fails. The combined result is nonzero if either
  // failed.
  return data | utSetCodeEventMode(0);
}
int utSetCodeEventMode(uint32_t mode) { return PQ(PqdiKZEvtSetCEventMode)(mode); }
int utReadCodeEventMode(uint32_t* mode) { return PQ(PqdiKZEvtReadCEventMode)(mode); }
int utSetDataEventMode(uint32_t mode) { return PQ(PqdiKZEvtSetDataEventMode)(mode); }
int utReadDataEventMode(uint32_t* mode) { return PQ(PqdiKZEvtReadDataEventMode)(mode); }
int utSequenceStub1() { return 0; }
int utSequenceStub2() { return 0; }

int ugSetRunMode(uint32_t mode) { return engOnEmulator() ? PQ(PqdiKZEnvSetRunMode)(mode) : -1; }
int ugReadRunMode(uint32_t* mode) { return engOnEmulator() ? PQ(PqdiKZEnvReadRunMode)(mode) : -1; }
int ugReadTraceInfoMcu(uint32_t* first, uint32_t* second) { return PQ(PqdiKZEnvReadTraceInfoMCU)(first, second); }

int ugResetRunMode() {
  if (!engOnEmulator()) return 0;
  uint32_t first = 0, second = 0;
  ugReadTraceInfoMcu(&first, &second);
  // The second word takes precedence: 1 there gives mode 3 whatever the first word is; otherwise a
  // first word of 1 gives mode 2.
  return ugSetRunMode(second == 1 ? 3 : first == 1 ? 2 : 0);
}

// Without the emulator the answer is 1; with it, a failed read counts as not zero.
int ugIsRunModeZero() {
  if (!engOnEmulator()) return 1;
  uint32_t mode = 1;
  return ugReadRunMode(&mode) == 0 && mode == 0 ? 1 : 0;
}

void ugSetRunModeOption(uint32_t word) { g_runModeOption = word; }
uint32_t ugGetRunModeOption() { return g_runModeOption; }
