// What every request/reply transaction of the QE7320 back-end shares: the
// message buffer, the chip id and model byte, the emulator's error replies
// turned into debugger errors, the block sizes by link kind and the table
// of command codes.
#pragma once

#include <cstdint>

#include "kzcomm/trans.h"

namespace kzemu {

using kzcomm::TransMessage;

// ------------------------------------------------------------ chip
// Stores the chip class of the link: 3 gives chip id 354, 4 gives 356 and
// 0x1004 gives 4452 (whose low 12 bits are 356). Any other class pushes
// debugger error 6 and answers its result, the earlier class kept.
int SetChipClass(uint32_t chipClass);
uint32_t GetChipId();
// 'd' for chip 356 (low 12 bits), else 'b'.
uint8_t ModelByte();
// Back to no class (chip id 0).
void ResetChip();

// ------------------------------------------------------------ error replies
struct IceErrorRow {
  int32_t emulatorCode;
  uint16_t debuggerCode;  // 6: an emulator hardware error
};
// Ended by the row {-1, 6}.
extern const IceErrorRow IceErrorTable[];
inline constexpr uint16_t kHardwareError = 9219;
// Pushes the debugger errors of an error reply: per entry its code, with
// the masked address as value when the entry has one; the first entry of
// the hardware class pushes 9219 and ends the decoding.
void DecodeErrorReply(const uint8_t* reply);
// The same over another table, for entries of 7 bytes (code, 16-bit flag,
// address) or 6 bytes (code, flag byte, address).
void DecodeErrorEntries(const uint8_t* reply, const IceErrorRow* table, int entryBytes);
// Makes DecodeErrorReply the frame's decoder of error replies.
void InstallReplyDecoder();

// ------------------------------------------------------------ block sizes
// Sets the block-size store from the kind of the open link: serial 4000,
// LAN 31992, USB 63992 (both sizes); other kinds leave it.
void ApplyBlockSizes(int32_t deviceKind);

// ------------------------------------------------------------ commands
struct IceCommandRow {
  uint8_t code;
  const char* what;
  uint16_t shortCode;  // the short command code, 0 when not a short command
  bool modelByte;      // carries the model byte after the code
  bool fixedD;         // carries a fixed 'd' there
};
extern const IceCommandRow IceCommandTable[];
extern const uint32_t IceCommandCount;
// The row of a code, or null.
const IceCommandRow* FindIceCommand(uint8_t code);

}  // namespace kzemu
