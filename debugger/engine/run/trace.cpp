// ut (trace): trace control, frame ranges, reads, searches and the frame
// lines of the target's trace buffer.
#include "run/trace.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "kzdbg/engine.h"
#include "run/capabilities.h"
#include "run/line_assembler.h"
#include "run/memory.h"
#include "run/vectors.h"
#include "symbols/sources.h"

namespace {

struct TraceState {
  uint32_t control = 0;
  uint32_t bufferFull = 0;
  uint32_t bufferFullTrace = 0;
  bool changed = false;
  int searchKind = 1;
  uint32_t searchWord = 0;
};
TraceState g_trace;

int debugType() { return engServices().getDebugType(); }
bool emulator() { return debugType() == 0; }
uint32_t chip() { return ueChipId() & 0xFFF; }
uint32_t monitor() { return ueMonitorId() & 0xFFF; }
bool emulatorChip(uint32_t id) { return emulator() && chip() == id; }
uint32_t runMode() {
  uint32_t mode = 0;
  return ugReadRunMode(&mode) == 0 ? mode : 0;
}
// The chip-356 emulator in run mode 3 without cable connection shows time
// stamps.
bool timeStamps() {
  if (!emulatorChip(356) || runMode() != 3) return false;
  uint32_t connected = 0;
  return PQ(PqdiKZEnvCheckCableConnection)(&connected) == 0 && connected == 0;
}

// ---- Frame-code table

struct FrameCodes {
  uint32_t entry[256];
  FrameCodes() {
    auto set = [this](int from, int to, uint32_t v) {
      for (int c = from; c <= to; ++c) entry[c] = v;
    };
    set(0x00, 0xFF, 0);
    set(0x00, 0x06, 1), set(0x08, 0x0A, 1), set(0x0B, 0x0E, 2), set(0x0F, 0x16, 1);
    set(0x18, 0x1A, 1), set(0x1B, 0x1E, 2), set(0x1F, 0x1F, 3), set(0x20, 0x7F, 1);
    set(0x80, 0x81, 2), set(0x84, 0x86, 2), set(0x88, 0x89, 1), set(0x8A, 0x8A, 2);
    set(0x8C, 0x8F, 0x1000), set(0x90, 0x91, 2), set(0x94, 0x96, 2), set(0x98, 0x99, 2);
    set(0x9C, 0x9E, 2), set(0xBC, 0xBD, 1), set(0xBE, 0xBE, 3);
    for (int c : {0x07, 0x17, 0x97, 0x9F}) entry[c] = 0xFFFF;
  }
};
const FrameCodes& codes() {
  static const FrameCodes t;
  return t;
}
constexpr uint8_t kSubFirst[16] = {1, 0, 3, 3, 3, 3, 3, 3, 1, 1, 3, 3, 3, 3, 3, 3};
constexpr uint8_t kSubSecond[16] = {1, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3};
constexpr uint8_t kSubThird[16] = {1, 1, 0, 3, 3, 3, 0, 0, 0, 1, 0, 3, 0, 0, 0, 0};

// ---- Lines

// Writes lines one under the other.
struct Lines {
  char* buffer;
  uint32_t width;
  uint32_t count = 0;
  void put(const std::string& text) {
    char* at = buffer + size_t(count) * (width + 1);
    std::snprintf(at, width + 1, "%s", text.c_str());
    ++count;
  }
};

std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string numberText(int32_t frame) {
  char n[16];
  utFormatFrameNumber(frame, n, sizeof n);
  return std::string(n) + ":";
}

// The source line of an address ("file$line text"); empty without one.
std::string sourceText(uint32_t address) {
  SourcePosition pos{};
  const TargetAddress a{address, 0, 0};
  if (symFindLineOfAddress(&pos, &a, 0) != 1 || !pos.fileName) return {};
  const char* text = nullptr;
  if (srcOpenFile(pos.fileName) == 0) text = srcGetLineText(pos.line, 2000);
  dbgClearErrors();
  char b[2200];
  std::snprintf(b, sizeof b, "%s$%u %s", pos.fileName, pos.line, text ? text : "");
  return b;
}

std::string hex8(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "  %08" PRIX32 "  ", v);
  return b;
}

std::string instruction(const uint32_t* f) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(f + kUtCode);
  const TargetAddress a{f[kUtAddress], 0, 0};
  char text[256] = "";
  uint32_t length = 0;
  if (uaDisassemble(&a, 7, bytes, text, sizeof text, &length) != 0) {
    dbgClearErrors();
    return hex8(f[kUtAddress]) + "  ????    ";
  }
  return hex8(f[kUtAddress]) + text;
}

std::string codePart(const uint32_t* f) {
  if (f[kUtLost] & 1) return "*** Address Lost Error ***";
  if (emulatorChip(356) && f[kUtMarker] == 1) return "========== << Trace OFF >> ==========";
  if (emulatorChip(356) && f[kUtMarker] == 2) return "========== << Trace ON  >> ==========";
  if (f[kUtContent] & 1) return instruction(f);
  if (f[kUtContent] & 4) return hex8(f[kUtAddress]);
  return {};
}

std::string dataPart(const uint32_t* f) {
  if (f[kUtLost] & 2) return "*** Data Lost Error ***";
  if (!(f[kUtContent] & 2)) return {};
  char b[96];
  const uint32_t size = f[kUtDataSize];
  if (emulatorChip(356)) {
    const char* dir = (f[kUtAccess] & 4) ? " write " : " read  ";
    if (size == 0) std::snprintf(b, sizeof b, "%s       %02" PRIX32 " at %08" PRIX32, dir, f[kUtData] & 0xFF, f[kUtAddress]);
    else if (size == 1) std::snprintf(b, sizeof b, "%s     %04" PRIX32 " at %08" PRIX32, dir, f[kUtData] & 0xFFFF, f[kUtAddress]);
    else std::snprintf(b, sizeof b, "%s %08" PRIX32 " at %08" PRIX32, dir, f[kUtData], f[kUtAddress]);
    return b;
  }
  int n = std::snprintf(b, sizeof b, "[DATA ICDTR%" PRIu32 " = ", f[kUtRegister]);
  if (size == 0) std::snprintf(b + n, sizeof b - n, "%02" PRIX32 "]", f[kUtData] & 0xFF);
  else if (size == 1) std::snprintf(b + n, sizeof b - n, "%04" PRIX32 "]", f[kUtData] & 0xFFFF);
  else std::snprintf(b + n, sizeof b - n, "%08" PRIX32 "]", f[kUtData]);
  return b;
}

std::string withTime(std::string line, size_t width, const uint32_t* f) {
  if (!timeStamps()) return line;
  char t[16];
  utFormatTimeStamp(f[kUtTimeStamp], t);
  return padded(std::move(line), width) + t;
}

std::string lead(int32_t frame, const uint32_t* f) {
  if (emulatorChip(356) && f[kUtMarker]) return "       : ";
  return numberText(frame);
}

}  // namespace

// ---- Kinds

int utGetTraceKind() { return utTraceKindOf(debugType(), chip()); }

int utTraceKindOf(int debug_type, uint32_t chip) {
  switch (debug_type) {
    case 1: return 1;
    case 0: return (chip & 0xFFF) == 100 ? 1 : 0;
    default: return 3;
  }
}

int utIsDisplayModeValid(int kind) {
  if (debugType() == 1) return kind == 1 || kind == 2;
  if (emulator()) return kind >= 0 && kind <= 2;
  return 0;
}

int utIsInstructionTrace() { return emulator() && (chip() == 100 || chip() == 354); }
int utIsChip100Emulator() { return emulatorChip(100); }

// ---- Control

int utIsTraceOn() {
  if (debugType() == 2) return 0;
  uint32_t control = 0;
  return PQ(PqdiKZTrcReadControl)(&control) == 0 && control == 2;
}

int utSetTraceControl(int on) {
  if (!on) {
    const uint32_t mode = runMode();
    if (mode == 2 || (mode == 3 && emulator() && monitor() != 356)) return dbgSetError(1);
  }
  g_trace.control = on ? 1 : 0;
  return PQ(PqdiKZTrcSetControl)(on ? 0 : 1);
}

uint32_t utGetBufferFullMode() {
  uint32_t mode = 0;
  return PQ(PqdiKZTrcReadBFMode)(&mode) == 0 ? mode : 0;
}

int utSetBufferFullMode(uint32_t mode) {
  g_trace.bufferFull = mode;
  return PQ(PqdiKZTrcSetBFMode)(mode);
}

int utClear() {
  g_trace.changed = true;
  return PQ(PqdiKZTrcClear)();
}

int utSetBufferFullTrace(uint32_t stop) {
  g_trace.bufferFullTrace = stop ? 1 : 0;
  return PQ(PqdiKZTrcSetBufferFullTraceMode)(stop ? 1 : 0);
}
uint32_t utGetKeptTraceControl() { return g_trace.control; }
uint32_t utGetKeptBufferFullMode() { return g_trace.bufferFull; }
uint32_t utGetKeptBufferFullTrace() { return g_trace.bufferFullTrace; }
int utReadBufferFullTrace(uint32_t* stop) {
  uint32_t v = 0;
  const int r = PQ(PqdiKZTrcReadBufferFullTraceMode)(&v);
  if (r == 0) *stop = v;
  return r;
}

int utSetTraceLostBreak(uint32_t on) { return PQ(PqdiKZEnvSetTraceLostBreak)(on); }
int utGetTraceLostBreak() { return PQ(PqdiKZEnvGetTraceLostBreak)(); }

int utSetTriggerMode(uint32_t mode) {
  uint32_t request[4] = {mode == 1 ? 1u : 0u, 0, 0, 0};
  return PQ(PqdiKZTrcSetTrigger)(request);
}

int utHasTriggerMode() { return emulator() && (chip() == 100 || chip() == 354 || chip() == 356); }

int utIsTriggerModeOn() {
  if (!utHasTriggerMode()) return 0;
  uint32_t value[4] = {};
  return PQ(PqdiKZTrcReadTrigger)(value) == 0 && value[0] == 1;
}

// ---- Ranges

int utGetFrameRange(int32_t* first, int32_t* last) {
  *first = 1;
  *last = 0;
  uint32_t control = 0;
  int r = PQ(PqdiKZTrcReadControl)(&control);
  if (r != 0) return r;
  uint32_t status[16] = {};
  uint32_t flag = 0;
  r = PQ(PqdiKZTrcReadStatus)(status, &flag);
  if (r != 0) return r;
  if (status[1]) {
    *first = -int32_t(status[7]);
    *last = -int32_t(status[8]);
  }
  return 0;
}

int utGetFrameRangeForWindow(int32_t* first) {
  int32_t last = 0;
  return utGetFrameRange(first, &last);
}

int utGetFrameRangeForSearch(uint32_t* count) {
  int32_t first = 1, last = 0;
  const int r = utGetFrameRange(&first, &last);
  *count = first <= last ? uint32_t(last - first + 1) : 0;
  return r;
}

int32_t utTraceBase(int32_t first) { return 1 - first; }

// ---- Reading and searching

int utReadFrames(int32_t frame, uint32_t* count, int32_t base, uint32_t* buffer) {
  uint16_t index = uint16_t(frame + base - 1);
  uint16_t n = uint16_t(*count);
  const int r = PQ(PqdiKZTrcRead)(&index, &n, buffer);
  *count = n;
  return r;
}

int utReadSummary(int32_t frame, uint32_t* count, int32_t base, uint32_t* buffer) {
  uint16_t n = uint16_t(*count);
  const int r = PQ(PqdiKZTrcReadSummary)(uint32_t(frame + base - 1), &n, buffer);
  *count = n;
  return r;
}

int utSearchFrames(const uint32_t condition[15], uint32_t* result, uint32_t limit, int32_t base) {
  uint32_t c[15];
  std::memcpy(c, condition, sizeof c);
  c[0] = uint32_t(int32_t(c[0]) + base - 1);
  c[2] = uint32_t(int32_t(c[2]) + base - 1);
  const int r = PQ(PqdiKZTrcSearch)(c, result, limit);
  if (r != 0) return r;
  const uint32_t hits = result[1] < limit ? result[1] : limit;
  for (uint32_t i = 0; i < hits; ++i) result[2 + i] = uint32_t(int32_t(result[2 + i]) - (base - 1));
  return 0;
}

// ---- Data trace areas

int utSetDataArea(const TargetAddress* address, uint32_t mask, uint32_t access) {
  return PQ(PqdiKZTrcSetDataArea)(address, mask, access);
}
int utReadDataArea(TargetAddress* address, uint32_t* mask, uint32_t* access) {
  return PQ(PqdiKZTrcReadDataArea)(address, mask, access);
}
int utCancelDataTraceArea() {
  const TargetAddress whole{0, 0, 0};
  return utSetDataArea(&whole, 0xFFFFFFFFu, 7);
}

// ---- Search pages

int utIsSearchKindAvailable(int kind) {
  if (kind == 1) return debugType() != 2;
  if (kind == 2) return utIsChip100Emulator();
  return 0;
}

int utSetSearchSetting(int kind, uint32_t word) {
  if (kind != 1 && kind != 2) return -1;
  g_trace.searchKind = kind;
  g_trace.searchWord = word;
  return 0;
}

int utGetSearchSetting(int* kind, uint32_t* word) {
  *kind = g_trace.searchKind;
  *word = g_trace.searchWord;
  return 0;
}

// ---- Tables and fields

uint32_t utGetFrameDataLength(uint8_t code, uint8_t second) {
  const uint32_t e = codes().entry[code];
  if (e == 0) return 0;
  if (e == 0xFFFF) {
    const uint8_t nibble = second >> 4;
    if (code == 0x07 || code == 0x17) return kSubFirst[nibble] & 0xF;
    if (code == 0x97) return kSubSecond[nibble] & 0xF;
    if (code == 0x9F) return kSubThird[nibble] & 0xF;
    return 3;
  }
  if ((e & 0xF000) == 0x1000) return uint32_t(__builtin_popcount(second));
  return e & 0xF;
}

void utFormatTimeStamp(uint64_t ticks, char out[16]) {
  static const char kTemplate[] = "ZZZsZZZ,ZZZ,Z";  // the 13 characters before the fraction
  char fraction[4];
  std::snprintf(fraction, sizeof fraction, "%02u", unsigned(ticks & 3) * 25);
  if (ticks < 4 && fraction[0] == '0') fraction[0] = ' ';
  uint64_t whole = ticks >> 2;
  for (int i = 12; i >= 0; --i) {
    const char t = kTemplate[i];
    if (whole == 0) {
      out[i] = ' ';
    } else if (t == 'Z') {
      out[i] = char('0' + whole % 10);
      whole /= 10;
    } else {
      out[i] = t;
    }
  }
  out[13] = fraction[0];
  out[14] = fraction[1];
  out[15] = '\0';
}

void utFormatFrameNumber(int32_t frame, char* out, uint32_t size) {
  if (frame == 0) std::snprintf(out, size, " %05ld", 0L);
  else std::snprintf(out, size, "%06ld", long(frame));
}

// ---- Formatting

int utFormatFrameHeader(int kind, char* buffer, uint32_t size, int32_t first, int32_t last) {
  if (utIsInstructionTrace()) kind = kUtDisplayMnemonic;
  std::string h;
  switch (kind) {
    case kUtDisplayData:
      if (debugType() == 1) return dbgSetError(1);
      h = "frame no.  address   data";
      break;
    case kUtDisplayMnemonic: h = "frame no.  address   mnemonic"; break;
    case kUtDisplaySource: h = "frame no.  source"; break;
    default: return dbgSetError(273);
  }
  if (first <= last) {
    char b[64];
    std::snprintf(b, sizeof b, first == 0 ? " (%05ld .. " : " (%06ld .. ", long(first));
    h += b;
    std::snprintf(b, sizeof b, last == 0 ? "%05ld)" : "%06ld)", long(last));
    h += b;
  }
  if (timeStamps() && kind != kUtDisplaySource) h = padded(h, 56) + "        time stamp";
  if (buffer && size) std::snprintf(buffer, size, "%s", h.c_str());
  return 0;
}

int utFormatFrame(char* buffer, uint32_t width, uint32_t* lines, int kind, int32_t frame, const uint32_t* f,
                  int withSource) {
  Lines out{buffer, width};
  *lines = 0;
  const std::string number = lead(frame, f);
  switch (kind) {
    case kUtDisplayData:
    case kUtDisplayMnemonic: {
      if (kind == kUtDisplayData && !f[kUtValid]) return dbgSetError(273);
      std::string first = number;
      if (kind == kUtDisplayMnemonic && withSource && (f[kUtContent] & 1)) {
        const std::string s = sourceText(f[kUtAddress]);
        if (!s.empty()) {
          out.put(number + "  " + s);
          first = std::string(10, ' ');
        }
      }
      if (kind == kUtDisplayMnemonic && !utIsInstructionTrace()) {
        out.put(withTime(first + instruction(f), 50, f));
        break;
      }
      std::string code = codePart(f);
      std::string data = dataPart(f);
      if (code.empty() && data.empty()) code = "  ----    ";
      out.put(withTime(first + code + data, 50, f));
      break;
    }
    case kUtDisplaySource: {
      if (f[kUtValid] && !(f[kUtContent] & 1)) break;
      const std::string s = sourceText(f[kUtAddress]);
      if (!s.empty()) out.put(number + "  " + s);
      break;
    }
    default: return dbgSetError(273);
  }
  *lines = out.count;
  return 0;
}

// A fetch without the instruction's first halfword (a further fetch of
// the one before it) shows its address only, as the frame lines do; the
// arrow follows branch frames alone (code and branch bits both set).
int utFormatDataFrame(char* buffer, uint32_t width, uint32_t* lines, int32_t frame, const uint32_t* f) {
  Lines out{buffer, width};
  std::string line = lead(frame, f);
  line += codePart(f);
  if (utIsBranchFrame(f) && f[kUtBranchTo] != f[kUtAddress]) {
    char b[32];
    std::snprintf(b, sizeof b, "-> %08" PRIX32 "  ", f[kUtBranchTo]);
    line += b;
  }
  line += dataPart(f);
  out.put(withTime(line, 50, f));
  *lines = out.count;
  return 0;
}

int utFormatInstrFrame(char* buffer, uint32_t size, int firstLine, int form, TargetAddress* address,
                       uint32_t* record) {
  static std::string lastSource;
  if (buffer && size) buffer[0] = 0;
  if (form != 1 && form != 2) return dbgSetError(273);
  if (firstLine) lastSource.clear();
  uint32_t f[kUtFrameWords] = {};
  f[kUtValid] = 1;
  f[kUtContent] = 1;
  f[kUtAddress] = address->offset;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(f + kUtCode);
  if ((umReadMemory(address, 1, 7, bytes) & 0xFFFF) != 7) dbgClearErrors();
  const uint32_t length = uaGetInstrLength(bytes, 6);
  if (length == 0 || length > 6) return dbgSetError(273);
  std::string line;
  if (form == 1) {
    line = "       : " + instruction(f);
  } else {
    const std::string s = sourceText(address->offset);
    if (!s.empty() && s != lastSource) line = "  " + s;
    if (!s.empty()) lastSource = s;
  }
  if (buffer && size) std::snprintf(buffer, size, "%s", line.c_str());
  if (record) std::memcpy(record, f, sizeof f);
  address->offset += length;
  return 0;
}

int utIsTraceChanged() { return g_trace.changed; }
void utClearTraceChanged() { g_trace.changed = false; }

int utResetTrace() {
  const int type = debugType();
  if (type != 0 && type != 1) return 0;
  utSetBufferFullMode(0);
  // Control word 0 is "off", which the back-end takes as 1.
  g_trace.control = 0;
  PQ(PqdiKZTrcSetControl)(1);
  if (type == 0) {
    PQ(PqdiKZTrcInit)();
    utSetTraceLostBreak(0);
    const TargetAddress whole{0, 0, 0};
    utSetDataArea(&whole, 0xFFFFFFFFu, 3);
  }
  return utClear();
}
