// ut (trace): the target's trace buffer as the debugger sees it. Switching
// tracing on and off, the frame range, reading and searching frames, the
// data trace area, and the frame lines and headers of the trace window and
// the TRACE commands. The buffer stays in the target; nothing is cached.
//
// Frame numbers: the newest frame is 0, older frames are negative. A read
// or search passes the frame number shifted by base - 1 (the back-end counts
// from its oldest frame); utTraceBase gives that base for the current range.
#pragma once

#include <cstdint>

#include "pqdi.h"

// One frame as the back-end returns it: a record of 33 words.
constexpr uint32_t kUtFrameWords = 33;
// Word indexes of the record.
enum UtFrameWord : uint32_t {
  kUtAddress = 0,      // instruction or access address
  kUtValid = 1,        // nonzero: the frame holds a recorded cycle
  kUtData = 2,         // data word of an access
  kUtDataSize = 4,     // 0 byte, 1 halfword, 2 word
  kUtCode = 5,         // words 5-6: up to seven instruction bytes
  kUtBranchTo = 7,     // branch target of a branch frame (its second address)
  kUtLost = 8,         // 1 address lost, 2 data lost
  kUtRegister = 9,     // data-trace register number
  kUtContent = 14,     // 1 code, 2 data, 4 branch
  kUtAccess = 15,      // 4 write, else read
  kUtMarker = 16,      // 1 trace off, 2 trace on (chip 356)
  kUtTimeStamp = 17,   // ticks of 25 ns
  kUtCount = 18,       // branch frames: instructions executed up to the branch (16 bits)
};
// The back-ends' summary records use the same words.
static_assert(+kUtAddress == +PQDI_SUMMARY_ADDRESS && +kUtValid == +PQDI_SUMMARY_VALID && +kUtData == +PQDI_SUMMARY_DATA &&
              +kUtDataSize == +PQDI_SUMMARY_SIZE && +kUtCode == +PQDI_SUMMARY_CODE && +kUtBranchTo == +PQDI_SUMMARY_BRANCH_TO &&
              +kUtContent == +PQDI_SUMMARY_CONTENT && +kUtAccess == +PQDI_SUMMARY_ACCESS &&
              +kUtTimeStamp == +PQDI_SUMMARY_TIME && +kUtCount == +PQDI_SUMMARY_COUNT);
// A branch frame's second address: where execution went.
constexpr uint32_t kUtAddress2 = kUtBranchTo;
// Flag-word tests of a record: a branch frame (code and branch), a data
// access (data alone).
inline bool utIsBranchFrame(const uint32_t* f) { return (f[kUtContent] & 5) == 5; }
inline bool utIsDataAccessFrame(const uint32_t* f) { return f[kUtContent] == 2; }

enum UtDisplayKind : int { kUtDisplayData = 0, kUtDisplayMnemonic = 1, kUtDisplaySource = 2 };

// 1 simulator; emulator: 1 for chip 100, else 0; 3 monitor or none.
int utGetTraceKind();
// The same for a debug type and chip id (the low 12 bits).
int utTraceKindOf(int debug_type, uint32_t chip);
int utIsDisplayModeValid(int kind);
int utIsInstructionTrace();
int utIsChip100Emulator();

// Control.
int utIsTraceOn();
int utSetTraceControl(int on);
uint32_t utGetBufferFullMode();
int utSetBufferFullMode(uint32_t mode);
int utClear();
// The extended event level's buffer-full trace mode: 1 stops tracing.
int utSetBufferFullTrace(uint32_t stop);
int utReadBufferFullTrace(uint32_t* stop);
// The words last set, sent again after a mode change: trace control
// (1 on), buffer-full mode, buffer-full trace mode.
uint32_t utGetKeptTraceControl();
uint32_t utGetKeptBufferFullMode();
uint32_t utGetKeptBufferFullTrace();
int utSetTraceLostBreak(uint32_t on);
int utGetTraceLostBreak();
int utSetTriggerMode(uint32_t mode);
int utIsTriggerModeOn();
int utHasTriggerMode();

// Ranges: an empty buffer gives first 1, last 0.
int utGetFrameRange(int32_t* first, int32_t* last);
int utGetFrameRangeForWindow(int32_t* first);
int utGetFrameRangeForSearch(uint32_t* count);
// The base that maps frame numbers of the current range to the back-end's.
int32_t utTraceBase(int32_t first);

// Reading and searching (count frames of kUtFrameWords words each).
int utReadFrames(int32_t frame, uint32_t* count, int32_t base, uint32_t* buffer);
int utReadSummary(int32_t frame, uint32_t* count, int32_t base, uint32_t* buffer);
// The 15-word condition: words 0 and 2 are the first and last frame. The
// result: word 0 complete flag, word 1 the hit count, then the frames.
int utSearchFrames(const uint32_t condition[15], uint32_t* result, uint32_t limit, int32_t base);

// Data trace areas.
int utSetDataArea(const TargetAddress* address, uint32_t mask, uint32_t access);
int utReadDataArea(TargetAddress* address, uint32_t* mask, uint32_t* access);
int utCancelDataTraceArea();

// Search pages: kind 1 or 2.
int utIsSearchKindAvailable(int kind);
int utSetSearchSetting(int kind, uint32_t word);
int utGetSearchSetting(int* kind, uint32_t* word);

// Frame-code table: the number of data items of a frame with this code
// and second byte.
uint32_t utGetFrameDataLength(uint8_t code, uint8_t second);
// The 15-character time-stamp field of a tick count (25 ns units).
void utFormatTimeStamp(uint64_t ticks, char out[16]);
// "-00012" / " 00000".
void utFormatFrameNumber(int32_t frame, char* out, uint32_t size);

// Formatting.
int utFormatFrameHeader(int kind, char* buffer, uint32_t size, int32_t first, int32_t last);
// Lines one under the other at width + 1 characters apart; the count in
// *lines.
int utFormatFrame(char* buffer, uint32_t width, uint32_t* lines, int kind, int32_t frame,
                  const uint32_t* record, int withSource);
int utFormatDataFrame(char* buffer, uint32_t width, uint32_t* lines, int32_t frame, const uint32_t* record);
// The instruction at *address, read from memory, for the lines a branch
// trace implies between its frames. Form 1: "       : " and the
// disassembly; form 2: "  " and the source line of the address, empty when
// the address begins no new source line (firstLine forgets the last one).
// Either way *address advances by the instruction's length and record
// (kUtFrameWords words, may be null) gets the address and code bytes.
// Error 273 for another form or an instruction of length 0 or above 6.
int utFormatInstrFrame(char* buffer, uint32_t size, int firstLine, int form, TargetAddress* address,
                       uint32_t* record);

int utIsTraceChanged();
void utClearTraceChanged();
// Session start: buffer-full mode and control 0, the emulator's trace
// state, then the buffer cleared.
int utResetTrace();
