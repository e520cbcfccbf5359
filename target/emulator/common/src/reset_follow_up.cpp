// The reset follow-up the emulator back-ends share.
#include "kzemu/reset_follow_up.h"

#include "pqdi_frame.h"

namespace kzemu {

namespace {
// Applies the reset settings once a reset is done: an optional byte to a chosen address, then the
// mode register, then the mode pin. The pin step runs only for an extended core whose mode
// register is set at 0x7FD and whose pin setting is not 0. Target accesses go through the
// callbacks passed in.
constexpr uint32_t kModeAddress = 0x7FD, kResetVector = 0xFFFFC, kProgramCounter = 23;

int ModePin(const ResetAccess& a, uint32_t pin) {
  const TargetAddress modeAt{kModeAddress, 0, 0};
  uint8_t byte = 0;
  uint16_t one = 1;
  if (const int e = a.read(&modeAt, 0, &one, &byte)) return e;
  if (pin == 255) pin = (byte & 0x08) ? 2 : 1;
  uint32_t verify = 0;
  if (const int e = a.readVerify(&verify)) return e;
  if (const int e = a.setVerify(0)) return e;
  int e = 0;
  bool changed = false;
  // Pin 2 needs bit 2 of the mode byte clear and pin 1 needs it set. With pin 2, a byte of 0x0C is
  // written as 0x00, the vector is read, and 0x0C is put back.
  if (pin == 2 && (byte & 0x04)) {
    const uint8_t v = byte & 0x03;
    e = a.write(&modeAt, 0, 1, &v);
    changed = true;
  } else if (pin == 1 && !(byte & 0x04)) {
    const uint8_t v = byte | 0x04;
    e = a.write(&modeAt, 0, 1, &v);
    changed = true;
  }
  if (e == 0) {
    const TargetAddress vectorAt{kResetVector, 0, 0};
    uint8_t word[4] = {};
    uint16_t four = 4;
    e = a.read(&vectorAt, 0, &four, word);
    const uint32_t pc = uint32_t(word[0]) << 24 | uint32_t(word[1]) << 16 | uint32_t(word[2]) << 8 | word[3];
    // A vector of all ones leaves the program counter alone.
    if (e == 0 && pc != 0xFFFFFFFFu) e = a.writeRegister(kProgramCounter, pc);
    if (e == 0 && changed) e = a.write(&modeAt, 0, 1, &byte);
  }
  // Verify is restored even after a failure, and the earlier error wins over one from restoring.
  const int restored = a.setVerify(verify);
  return e != 0 ? e : restored;
}
}  // namespace

int AfterResetMode(const ResetAccess& a) {
  const kzframe::ResetSettings& m = kzframe::ResetMode();
  if (m.afterSet) {
    const uint8_t byte = uint8_t(m.afterValue);
    if (const int e = a.write(&m.afterAddress, 0, 1, &byte)) return e;
  }
  return kzframe::WriteModeRegister(a.readVerify, a.setVerify, a.write);
}

int ResetFollowUp(bool extendedCore, const ResetAccess& a) {
  if (const int e = AfterResetMode(a)) return e;
  const kzframe::ResetSettings& m = kzframe::ResetMode();
  if (!extendedCore || !kzframe::ModeRegisterSet() || kzframe::ModeRegisterAddress().offset != kModeAddress ||
      m.modePin == 0)
    return 0;
  return ModePin(a, m.modePin);
}

}  // namespace kzemu
