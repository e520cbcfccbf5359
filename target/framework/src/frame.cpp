// The frame's state and services: the copied host tables with their
// call-throughs, error conventions, chip code, flags and the small helpers.
#include "pqdi_frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kzframe {

namespace {

// Copies of the host's tables, taken in InstallHostTables.
struct HostCopy {
  PqdiBreakCallbacks breaks{};
  PqdiRegisterCallbacks registers{};
  PqdiErrorCallbacks errors{};
  PqdiOutputCallbacks output{};
  PqdiProgressCallbacks progress{};
  PqdiSymbolCallbacks symbols{};
  PqdiPortCallbacks ports{};
  PqdiConsoleCallbacks console{};
};

struct FrameState {
  HostCopy host;
  uint32_t chipCode = 0;
  uint32_t chipClass = kNoChipClass;
  uint32_t change[5] = {0, 0, 0, 0, 0};
  uint32_t debugSession = 0;
  uint32_t execStarted = 0;
  uint32_t targetResource = 0;
  ReplyDecoder replyDecoder = nullptr;
  FILE* file = nullptr;
};

FrameState& S() {
  static FrameState state;
  return state;
}

}  // namespace

int InstallHostTables(const PqdiHostTables* tables) {
  HostCopy& h = S().host;
  h.breaks = *tables->breaks;
  h.registers = *tables->registers;
  h.errors = *tables->errors;
  h.output = *tables->output;
  h.progress = *tables->progress;
  h.symbols = *tables->symbols;
  h.ports = *tables->ports;
  h.console = tables->console ? *tables->console : PqdiConsoleCallbacks{};
  return 0;
}

void ResetFrame() {
  FrameState& s = S();
  if (s.file) std::fclose(s.file);
  s = FrameState{};
}

// ------------------------------------------------------------ call-throughs
int HostIsBreakAt(const TargetAddress* a) { return S().host.breaks.isBreakAt(a); }
int HostSetBreak(void* r) { return S().host.breaks.setBreak(r); }
int HostDeleteBreakAt(const TargetAddress* a) { return S().host.breaks.deleteBreakAt(a); }
int HostSetTempBreak(const TargetAddress* a, int kind) { return S().host.breaks.setTempBreakKind(a, kind); }
int HostReadRegister(uint32_t id, uint32_t* v) { return S().host.registers.readRegister(id, v); }
int HostReadPC(uint32_t* v) { return S().host.registers.readPC(v); }
void* HostGetRegisterTable() { return S().host.registers.getRegisterCache(); }
int HostSetError(int code) { return S().host.errors.setError(code); }
int HostSetErrorText(int code, const char* text) { return S().host.errors.setErrorText(code, text); }
int HostSetErrorValue(int code, const I64Value* v) { return S().host.errors.setErrorValue(code, v); }
int HostSetErrorAddress(int code, uint32_t address) {
  const I64Value v = I64FromU32(address);
  return HostSetErrorValue(code, &v);
}
int HostDiscardError(int code) { return S().host.errors.discardError(code); }
int HostClearErrors() { return S().host.errors.clearErrors(); }
int HostRemoveError(int index) { return S().host.errors.removeError(index); }
int HostGetErrorCount() { return S().host.errors.getErrorCount(); }
int HostOutputLine(const char* t) { return S().host.output.outputLine(t); }
int HostOutputLineRouted(const char* t) { return S().host.output.outputLineRouted(t); }
int HostProgressCheckAbort() { return S().host.progress.checkAbort(); }
int HostProgressStep(uint32_t n) { return S().host.progress.step(n); }
int HostProgressEnd() { return S().host.progress.end(); }
int HostProgressSetRange(uint32_t total) { return S().host.progress.setRange(total); }
int HostProgressMonitorLoad(uint32_t n, int wait, const char* file) {
  return S().host.progress.monitorLoad(n, wait, file);
}
int HostLineRangeOfAddress(const TargetAddress* a, PqdiRange* r) { return S().host.symbols.lineRangeOfAddress(a, r); }
int HostFindLineAt(const TargetAddress* a, PqdiLineRecord* l) { return S().host.symbols.findLineAt(a, l); }
int HostFindLine(PqdiLineRecord* l, const TargetAddress* a, int mode) { return S().host.symbols.findLine(l, a, mode); }
int HostSymbolText(const TargetAddress* a, char* text) { return S().host.symbols.symbolText(a, text); }
int HostAddressRangeOfLine(const PqdiSourceLine* l, PqdiRange* r, uint32_t* extra) {
  return S().host.symbols.addressRangeOfLine(l, r, extra);
}
int HostIsCapabilitySet(int c) { return S().host.symbols.isCapabilitySet(c); }
int HostPendingInterrupt() { return S().host.ports.nextInterrupt(); }
const PqdiPortCallbacks& HostPortTable() { return S().host.ports; }
int HostAcknowledgeInterrupt(int n) { return S().host.ports.ackInterrupt(n); }
int HostAdvanceTime(uint32_t cycles) { return S().host.ports.advance(cycles); }
int HostAfterInstruction(uint32_t cycles) { return S().host.ports.advanceTimers(cycles); }
uint32_t HostCyclesToNextEvent() { return S().host.ports.cyclesToNext(); }
int HostDelayedInterruptVeto() { return S().host.ports.getMode(); }
int HostPortAccess(const TargetAddress* a, int kind, int size, uint32_t value) {
  return S().host.ports.access(a, kind, size, value);
}
int HostConsoleSetDisabled(int flag) {
  auto f = S().host.console.setDisabled;
  return f ? f(flag) : -1;
}
int HostConsoleGetChar() {
  auto f = S().host.console.getChar;
  return f ? f() : -1;
}
int HostConsoleGetString(char* buffer, uint32_t count) {
  auto f = S().host.console.getString;
  return f ? f(buffer, count) : -1;
}
int HostConsolePutChar(int c) {
  auto f = S().host.console.putChar;
  return f ? f(c) : -1;
}
int HostConsolePutString(const char* text) {
  auto f = S().host.console.putString;
  return f ? f(text) : -1;
}

// ------------------------------------------------------------ errors
int ReportNotSupported() { return HostSetError(PQDI_ERR_NOT_SUPPORTED); }
int ReturnZeroStub() { return 0; }

int AllocBuffer(size_t size, void** out) {
  *out = std::malloc(size == 0 ? 1 : size);
  if (*out) return 0;
  return HostSetError(PQDI_ERR_NO_MEMORY);
}

void FreeBuffer(void** block) {
  if (*block) {
    std::free(*block);
    *block = nullptr;
  }
}

const LinkErrorRow LinkErrorTable[] = {
    {0, 0},       {1, 1537},  {2, 1537},  {3, 1537},  {4, 1543},  {5, 1537},  {6, 1537},
    {7, 1537},    {8, 1537},  {9, 1537},  {10, 1537}, {11, 1537}, {12, 1537}, {13, 1537},
    {14, 1537},   {15, 1537}, {16, 1537}, {17, 1537}, {18, 1537}, {19, 1537}, {20, 1537},
    {21, 1537},   {22, 1537}, {23, 1537}, {24, 1537}, {25, 1537}, {26, 1537}, {27, 1537},
    {28, 1537},   {29, 1537}, {30, 1537}, {31, 1537}, {32, 9223}, {33, 1537}, {34, 264},
    {35, 1537},   {36, 1542}, {37, 1537}, {39, 9732}, {40, 1540}, {41, 1541}, {-1, 1537},
};

int ReportLinkError(int32_t code) {
  const LinkErrorRow* row = LinkErrorTable;
  while (row->code != -1 && row->code != code) ++row;
  char text[16];
  std::snprintf(text, sizeof text, "(%d)", static_cast<int>(code));
  return HostSetErrorText(row->message, text);
}

void SetReplyDecoder(ReplyDecoder decoder) { S().replyDecoder = decoder; }

int CheckReply(int32_t result, const uint8_t* reply) {
  if (result == 0) {
    if (reply[0] == 0) return 0;
    if (reply[1] == 0xF2)
      ReportLinkError(42);
    else if (S().replyDecoder)
      S().replyDecoder(reply);
    return -1;
  }
  ReportLinkError(result);
  return -1;
}

// ------------------------------------------------------------ chip
int SetChip(uint32_t code) {
  const uint32_t family = (code >> 12) & 0xF, kind = code & 0xF;
  const bool valid = (family == 0 && kind >= 1 && kind <= 4) || (family == 1 && kind == 4);
  if (!valid) return HostSetError(PQDI_ERR_PARAMETER);
  S().chipCode = code;
  S().chipClass = family == 0 ? 0x60 : 0x1060;
  return 0;
}
uint32_t GetChipCode() { return S().chipCode; }
uint32_t GetChipClass() { return S().chipClass; }
uint32_t GetChipClassEx() { return S().chipClass; }

// ------------------------------------------------------------ flags
void SetChange(Change which) { S().change[static_cast<int>(which)] = 1; }
void ClearChange(Change which) { S().change[static_cast<int>(which)] = 0; }
int GetChange(Change which) { return static_cast<int>(S().change[static_cast<int>(which)]); }
void SetDebugSession(bool on) { S().debugSession = on; }
int IsDebugSession() { return static_cast<int>(S().debugSession); }
void MarkExecStarted() { S().execStarted = 1; }
void ClearExecStarted() { S().execStarted = 0; }
int IsExecStarted() { return static_cast<int>(S().execStarted); }
void SetTargetResource(bool on) { S().targetResource = on; }
int IsTargetResource() { return static_cast<int>(S().targetResource); }

void FillArchInfo(PqdiArchInfo* info, void* backEndData) {
  static const uint32_t kWords[12] = {2, 32, 32, 64, 48, 256, 1, 6, 16, 1, 0, 1};
  std::memcpy(info->word, kWords, sizeof kWords);
  info->backEndData = backEndData;
}

void FillDebInfo(PqdiDebInfo* info, uint32_t debugType) {
  info->debugType = debugType;
  info->linkKind = 0;
  info->limit[0] = 0;
  info->limit[1] = 0xFFFF;
  info->limit[2] = 0xFFFF;
  info->limit[3] = 10;
}

// ------------------------------------------------------------ addresses
void AlignInsAddress(TargetAddress* a) { a->offset &= GetInsAlignMask(); }
int SubtractFromAddress(TargetAddress* a, uint32_t n) {
  if (a->offset < n) return HostSetError(PQDI_ERR_ADDRESS);
  a->offset -= n;
  return 0;
}
void ClearValue(I64Value* v) { *v = I64Value{0, 0, 0}; }
int IsNoCodeAddress(const TargetAddress* a) { return a->offset == 0 || a->offset == 0xFF000000u; }

// ------------------------------------------------------------ target order
void PutTarget16(uint8_t* out, uint16_t v) {
  if (IsBigEndianTarget()) {
    out[0] = static_cast<uint8_t>(v >> 8);
    out[1] = static_cast<uint8_t>(v);
  } else {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
  }
}
void PutTarget32(uint8_t* out, uint32_t v) {
  if (IsBigEndianTarget()) {
    PutTarget16(out, static_cast<uint16_t>(v >> 16));
    PutTarget16(out + 2, static_cast<uint16_t>(v));
  } else {
    PutTarget16(out, static_cast<uint16_t>(v));
    PutTarget16(out + 2, static_cast<uint16_t>(v >> 16));
  }
}
void PutTarget64(uint8_t* out, I64Value v) {
  if (IsBigEndianTarget()) {
    PutTarget32(out, v.high);
    PutTarget32(out + 4, v.low);
  } else {
    PutTarget32(out, v.low);
    PutTarget32(out + 4, v.high);
  }
}
uint16_t GetTarget16(const uint8_t* in) {
  return IsBigEndianTarget() ? static_cast<uint16_t>(in[0] << 8 | in[1])
                             : static_cast<uint16_t>(in[1] << 8 | in[0]);
}
uint32_t GetTarget32(const uint8_t* in) {
  return IsBigEndianTarget() ? (uint32_t{GetTarget16(in)} << 16 | GetTarget16(in + 2))
                             : (uint32_t{GetTarget16(in + 2)} << 16 | GetTarget16(in));
}
I64Value GetTarget64(const uint8_t* in) {
  return IsBigEndianTarget() ? I64Make(GetTarget32(in), GetTarget32(in + 4))
                             : I64Make(GetTarget32(in + 4), GetTarget32(in));
}

// ------------------------------------------------------------ message fields
uint8_t* PutMsg32(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v >> 24);
  out[1] = static_cast<uint8_t>(v >> 16);
  out[2] = static_cast<uint8_t>(v >> 8);
  out[3] = static_cast<uint8_t>(v);
  return out + 4;
}
uint8_t* PutMsg16(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v >> 8);
  out[1] = static_cast<uint8_t>(v);
  return out + 2;
}
uint8_t* PutMsgAddress(uint8_t* out, const TargetAddress* a) { return PutMsg32(out, a->offset); }
uint8_t* PutMsgRange(uint8_t* out, const PqdiRange* r) {
  return PutMsg32(PutMsg32(out, r->start.offset), r->end);
}
const uint8_t* GetMsg16(const uint8_t* in, uint16_t* v) {
  *v = static_cast<uint16_t>(in[0] << 8 | in[1]);
  return in + 2;
}
const uint8_t* GetMsg32(const uint8_t* in, uint32_t* v) {
  *v = uint32_t{in[0]} << 24 | uint32_t{in[1]} << 16 | uint32_t{in[2]} << 8 | in[3];
  return in + 4;
}
const uint8_t* GetMsgAddress(const uint8_t* in, TargetAddress* a) {
  uint32_t v;
  in = GetMsg32(in, &v);
  *a = TargetAddress{v & GetMaxAddress(), 0, 0};
  return in;
}
uint32_t CopyBytes(uint8_t* out, const uint8_t* in, uint32_t n) {
  if (n) std::memmove(out, in, n);
  return n;
}
uint32_t CopyString(char* out, const char* in) {
  const size_t n = std::strlen(in);
  std::memmove(out, in, n + 1);
  return static_cast<uint32_t>(n);
}
uint32_t AppendString(char* out, const char* in) {
  const size_t have = std::strlen(out);
  return have + CopyString(out + have, in);
}

// ------------------------------------------------------------ files
uint32_t FileSize(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return 0xFFFFFFFFu;
  uint32_t size = 0xFFFFFFFFu;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long n = std::ftell(f);
    if (n > 0) size = static_cast<uint32_t>(n);
  }
  std::fclose(f);
  return size;
}

int FileOpen(const char* path, const char* mode) {
  FrameState& s = S();
  if (s.file) return HostSetError(PQDI_ERR_FILE_OPEN);
  s.file = std::fopen(path, mode);
  if (!s.file) return HostSetErrorText(PQDI_ERR_FILE_OPEN, path);
  return 0;
}

int FileClose() {
  FrameState& s = S();
  if (!s.file) return 0;
  // The stream is gone whatever fclose reports, so it is forgotten either
  // way; closing it a second time would touch freed memory.
  const int failed = std::fclose(s.file);
  s.file = nullptr;
  return failed != 0 ? HostSetError(PQDI_ERR_FILE_CLOSE) : 0;
}

int FileRead(uint32_t room, uint32_t* count, uint8_t* buffer) {
  FrameState& s = S();
  *count = 0;
  if (!s.file) return 0;
  while (*count < room) {
    const int c = std::fgetc(s.file);
    if (c == EOF) {
      if (std::ferror(s.file)) {
        std::clearerr(s.file);
        return HostSetError(PQDI_ERR_FILE_ACCESS);
      }
      if ((*count & 1) != 0 && *count < room) buffer[(*count)++] = 0xFF;
      return 0;
    }
    buffer[(*count)++] = static_cast<uint8_t>(c);
  }
  return 0;
}

ResetSettings& ResetMode() {
  static ResetSettings r;
  return r;
}

}  // namespace kzframe
