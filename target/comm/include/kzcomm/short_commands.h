// Helpers between the back-ends' request builders and the link: requests of
// a command byte and at most two argument bytes, the negotiation of the
// link mode (protocol and format) with the emulator, and the stored block
// sizes of the transfer commands. Results follow the request builders: 0,
// or -1 once the failure is on the debugger's error stack.
#pragma once

#include <cstdint>

namespace kzcomm {

// A short command code: high byte the send length, low byte the command.
// argument2 -1 sends none; the reply is checked with the frame's CheckReply.
int IceSendShort(uint32_t code, int32_t argument1, int32_t argument2);
int IceSendCode(uint32_t code, int32_t argument);

// The link-mode request codes (-1: the emulator has none); clears the
// queried flag of the settings exports.
void RegisterLinkModeCodes(int32_t setCode, int32_t queryCode);
// The settings exports: ask for a protocol (0 plain, 1 acknowledged) or a
// format (0, 1, 2); the link switches after the emulator agreed.
int SetMonitorProtocol(int32_t value);
int SetMonitorCommFormat(int32_t value);
// The same for the session's open and close (its query runs once).
int SetSessionCommFormat(int32_t value);
int32_t GetMonitorProtocol();
int32_t GetMonitorCommFormat();
// Changes the asked-for protocol only; 0.
int ChangeMonitorProtocol(int32_t value);

struct LinkModeState {
  int32_t setCode, queryCode;
  int32_t modeNibble;
  int32_t protocolCapability, formatCapability;
  int32_t monitorProtocol, monitorCommFormat;
  bool queried, sessionQueried;
};
LinkModeState GetLinkModeState();
// Bits 0, 1 and 2 of the mode nibble, as 0 or 1.
int32_t ModeNibbleBit(int bit);
// Back to the values at load (a back-end's new session in tests).
void ResetLinkMode();

// The send and receive block sizes (1000 and 64 at load); 0 keeps a size.
int SetComNumber(uint32_t send, uint32_t receive);
int ReadComNumber(uint32_t* send, uint32_t* receive);

}  // namespace kzcomm
