// The fake in-circuit emulator of the tests: a back-end module (built as
// emulinkb.so beside a tgtboot.so) that exports every interface entry of
// entries.def. Each call is logged as a line "NAME ARG..." (numbers and
// address offsets hexadecimal) to the file KZ_FAKEICE_LOG names; an entry
// without a behaviour of its own answers 0. The INI file KZ_FAKEICE names
// (section [FakeIce]) chooses the emulator's identity and resources; what
// the debugger sets is kept and read back: 64 KB of memory at 0 and at
// 0x400000, the registers, coverage areas and data, RAM checker channels,
// watch voltages and the performance mode. A go runs until it is stopped.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "pqdi.h"
#include "pqdi_frame.h"
#include "pqdi_services.h"

namespace fakeice {
namespace {

// ---- Settings

struct Settings {
  uint32_t monitor = 356, chip = 356, extraEvents = 1, monitorVersion = 3;
  uint32_t codeEvents = 2, dataEvents = 2, extEvents = 4, channels = 8;
  uint32_t userVolt = 1, extTrace = 1, realTimeMon = 1, cable = 0, autoWait = 7;
  uint32_t traceInfo[2] = {1, 1};
  uint32_t frameAnswer = 0, traceFrames = 0;
  uint32_t traceFetch = 1;  // instructions of one instruction frame (a fetch of a block)
  std::string ramReads;  // a file of whole 65,536-byte reads
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> memory;
};

uint32_t number(const std::string& text) { return uint32_t(std::strtoul(text.c_str(), nullptr, 0)); }

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// "ADDR:HEXBYTES;..." (the address in hexadecimal).
void parseMemory(const std::string& text, Settings* s) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = trimmed(text.substr(at, end - at));
    const size_t colon = item.find(':');
    if (colon != std::string::npos) {
      std::vector<uint8_t> bytes;
      const std::string hex = item.substr(colon + 1);
      for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
      s->memory.push_back({uint32_t(std::strtoul(item.substr(0, colon).c_str(), nullptr, 16)), bytes});
    }
    at = end + 1;
  }
}

Settings readSettings() {
  Settings s;
  const char* path = std::getenv("KZ_FAKEICE");
  if (!path) return s;
  std::ifstream in(path);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    line = trimmed(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      inSection = line == "[FakeIce]";
      continue;
    }
    const size_t eq = line.find('=');
    if (!inSection || eq == std::string::npos) continue;
    const std::string key = trimmed(line.substr(0, eq)), value = trimmed(line.substr(eq + 1));
    const std::pair<const char*, uint32_t*> words[] = {
        {"Monitor", &s.monitor},         {"Chip", &s.chip},
        {"ExtraEvents", &s.extraEvents}, {"MonitorVersion", &s.monitorVersion},
        {"CodeEvents", &s.codeEvents},   {"DataEvents", &s.dataEvents},
        {"ExtEvents", &s.extEvents},     {"Channels", &s.channels},
        {"UserVolt", &s.userVolt},       {"ExtTrace", &s.extTrace},
        {"RealTimeMon", &s.realTimeMon}, {"Cable", &s.cable},
        {"AutoWait", &s.autoWait},       {"FrameAnswer", &s.frameAnswer},
        {"TraceFrames", &s.traceFrames}, {"TraceFetch", &s.traceFetch},
    };
    for (const auto& [name, at] : words)
      if (key == name) *at = number(value);
    if (key == "TraceInfo") {
      const size_t comma = value.find(',');
      s.traceInfo[0] = number(value.substr(0, comma));
      if (comma != std::string::npos) s.traceInfo[1] = number(value.substr(comma + 1));
    }
    if (key == "Memory") parseMemory(value, &s);
    if (key == "RamReads") s.ramReads = value;
  }
  return s;
}

// ---- State

constexpr uint32_t kBankSize = 0x10000;
constexpr uint32_t kBanks[2] = {0, 0x400000};
constexpr uint32_t kPcRegister = 23;

struct RamChannel {
  bool set = false;
  TargetAddress address{};
  uint32_t size = 0, access = 0;
};

struct State {
  Settings settings = readSettings();
  std::vector<uint8_t> bank[2] = {std::vector<uint8_t>(kBankSize), std::vector<uint8_t>(kBankSize)};
  std::map<uint32_t, uint32_t> registers;
  bool running = false;
  uint32_t stopReason = 0;
  // Coverage: the area list and the executed addresses.
  std::vector<PqdiRange> covAreas;
  // Executed marks, one byte per address in pages of 64 KB (made when
  // first marked).
  std::map<uint32_t, std::vector<uint8_t>> covPages;

  uint32_t covEnabled = 0, covMapAttr = 0;
  // RAM checker.
  RamChannel ram[64];
  uint32_t ramEnabled = 0, ramInterval = 0;
  uint8_t voltUpper = 0, voltLower = 0;
  uint32_t performanceMode = 0, autoWait = 0;
  std::map<uint32_t, uint8_t> dsu;  // debug support unit memory
  // Events by kind (code, data, extended code, extended data) and number:
  // the 39-word records as set.
  std::map<uint32_t, std::vector<uint32_t>> events[4];
  uint32_t timeout = 0, protocol = 0, sendLength = 0, receiveLength = 0;
  // The trace's modes as set: the control word reads 2 while tracing and 3
  // when stopped.
  TargetAddress dataArea{};
  uint32_t dataAreaMask = 0, dataAreaAccess = 0;
  uint32_t runMode = 0, traceControl = 3, bufferFull = 0, bufferFullTrace = 0, traceLostBreak = 0, traceTrigger = 0;
  TargetAddress realtimeMap[2] = {};
  // Timer counts: time (timer-scale units) and cycles, from the
  // initialisation and from the last execution.
  uint64_t initTime = 0, runTime = 0, initCycles = 0, runCycles = 0;
  uint32_t ramReadsServed = 0;
  uint32_t alignFlags[2] = {}, trigMode = 0, eventMode = 0, codeEventMode = 0, dataEventMode = 0;
  State() {
    autoWait = settings.autoWait;
    for (const auto& [address, bytes] : settings.memory)
      for (size_t i = 0; i < bytes.size(); ++i)
        if (uint8_t* b = byteAt(uint32_t(address + i))) *b = bytes[i];
  }
  uint8_t* byteAt(uint32_t a) {
    for (int i = 0; i < 2; ++i)
      if (a >= kBanks[i] && a - kBanks[i] < kBankSize) return &bank[i][a - kBanks[i]];
    return nullptr;
  }
};

State& S() {
  static State s;
  return s;
}

// ---- The log

// The log's path, read once: the process's environment names it.
const char* logPath() {
  static const char* const path = std::getenv("KZ_FAKEICE_LOG");
  return path;
}

void writeLog(const std::string& line) {
  const char* path = logPath();
  if (!path) return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

void put(std::string& line, const char* text) {
  line += " \"";
  line += text ? text : "";
  line += '"';
}
void put(std::string& line, const TargetAddress* a) {
  char t[24];
  std::snprintf(t, sizeof t, " %" PRIX32, a ? a->offset : 0);
  line += a ? t : " null";
}
void put(std::string& line, const TargetAddress& a) { put(line, &a); }
void put(std::string& line, const PqdiRange* r) {
  char t[40];
  std::snprintf(t, sizeof t, " %" PRIX32 "..%" PRIX32, r ? r->start.offset : 0, r ? r->end : 0);
  line += r ? t : " null";
}
template <class T>
void put(std::string& line, T value) {
  if constexpr (std::is_pointer_v<T>) {
    line += value ? " *" : " null";
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    char t[24];
    std::snprintf(t, sizeof t, " %llX", static_cast<unsigned long long>(value));
    line += t;
  } else if constexpr (std::is_floating_point_v<T>) {
    line += " " + std::to_string(value);
  } else {
    line += " {}";
  }
}

template <class... A>
void logCall(const char* name, A... args) {
  if (!logPath()) return;
  std::string line = name;
  (put(line, args), ...);
  writeLog(line);
}

std::string hexBytes(const uint8_t* b, size_t n) {
  std::string out;
  char t[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(t, sizeof t, "%s%02X", i ? " " : "", b[i]);
    out += t;
  }
  return out;
}

// ---- Entry tags: one type per entry, for the behaviours' overloads.

namespace tag {
#define FAKE_ICE_ENTRY(result, name, params, args) struct name {};
#include "entries.def"
#undef FAKE_ICE_ENTRY
}  // namespace tag

// An entry without a behaviour of its own answers 0 (or null).
template <class Tag, class... A>
int on(Tag, A...) {
  return 0;
}

void store(uint32_t* out, uint32_t v) {
  if (out) *out = v;
}

// ---- Session and identity

int on(tag::PqdiDllInitialize, const PqdiHostTables* tables) { return kzframe::InstallHostTables(tables); }
int on(tag::PqdiDllGetArchInformation, PqdiArchInfo* info) {
  kzframe::FillArchInfo(info, nullptr);
  return 0;
}
int on(tag::PqdiDllGetDebInformation, PqdiDebInfo* info) {
  kzframe::FillDebInfo(info, 0);
  return 0;
}
int on(tag::PqdiEnvGetMonitorID) { return int(S().settings.monitor); }
int on(tag::PqdiEnvGetChip) { return int(S().settings.chip); }

// Instructions decode as on every back-end of the family (the trace and
// the disassembly read them).
int on(tag::PqdiDecodeDisasm, const TargetAddress* address, uint16_t available, const uint8_t* code, uint32_t* length,
       uint32_t textSize, char* text, uint32_t) {
  if (!address || !code || !length || !text) return -1;
  return kzframe::DecodeDisasmOfChip(address, available, code, length, textSize, text);
}
int on(tag::PqdiDecodeInsLen, const uint8_t* code) { return code ? kzframe::DecodeInsLenOfChip(code) : 0; }
int on(tag::PqdiInitReadMonInf, PqdiMonitorInfo* info) {
  if (!info) return 0;
  info->version[0] = uint8_t(S().settings.monitorVersion);
  info->version[1] = 0;
  return 0;
}
int on(tag::PqdiKZEnvCheckExtraEvent, uint32_t* r) { return store(r, S().settings.extraEvents), 0; }
int on(tag::PqdiKZEnvCheckExtTrace, uint32_t* r) { return store(r, S().settings.extTrace), 0; }
int on(tag::PqdiKZEnvCheckRealTimeMon, uint32_t* r) { return store(r, S().settings.realTimeMon), 0; }
int on(tag::PqdiKZEnvCheckCableConnection, uint32_t* r) { return store(r, S().settings.cable), 0; }
int on(tag::PqdiKZEnvReadUserVolt, uint32_t* r) { return store(r, S().settings.userVolt), 0; }
int on(tag::PqdiKZEnvReadTraceInfoMCU, uint32_t* a, uint32_t* b) {
  store(a, S().settings.traceInfo[0]);
  store(b, S().settings.traceInfo[1]);
  return 0;
}
int on(tag::PqdiKZEnvSetAutoWait, uint32_t v) { return S().autoWait = v, 0; }
int on(tag::PqdiKZEnvReadAutoWait, uint32_t* v) { return store(v, S().autoWait), 0; }
int on(tag::PqdiKZEvtGetCodeEventMaxNumber) { return int(S().settings.codeEvents); }
int on(tag::PqdiKZEvtGetDataEventMaxNumber) { return int(S().settings.dataEvents); }
int on(tag::PqdiKZEvtGetExtCodeEventMaxNumber) { return int(S().settings.extEvents); }
int on(tag::PqdiKZEvtGetExtDataEventMaxNumber) { return int(S().settings.extEvents); }
int on(tag::PqdiKZEnvSetWatchVolt, uint8_t upper, uint8_t lower) {
  S().voltUpper = upper, S().voltLower = lower;
  return 0;
}
int on(tag::PqdiKZEnvReadWatchVolt, uint8_t* upper, uint8_t* lower) {
  if (upper) *upper = S().voltUpper;
  if (lower) *lower = S().voltLower;
  return 0;
}
// The timer: time (in units of the timer scale) and cycles from the
// initialisation and from the last execution; no step count. Each step
// takes 1,250 units and 50 cycles; a clear sets all to zero.
int on(tag::PqdiEnvReadTimer, uint32_t* r) {
  if (!r) return 0;
  std::memset(r, 0, 19 * sizeof *r);
  r[0] = r[1] = 1;
  r[4] = uint32_t(S().initTime >> 32), r[5] = uint32_t(S().initTime);
  r[7] = uint32_t(S().runTime >> 32), r[8] = uint32_t(S().runTime);
  r[10] = uint32_t(S().initCycles >> 32) & 0xFFFF, r[11] = uint32_t(S().initCycles);
  r[13] = uint32_t(S().runCycles >> 32) & 0xFFFF, r[14] = uint32_t(S().runCycles);
  return 0;
}
int on(tag::PqdiEnvClearTimer) {
  S().initTime = S().runTime = S().initCycles = S().runCycles = 0;
  return 0;
}

// Link settings kept and read back.
int on(tag::PqdiDeviceSetTimeOut, uint32_t v) { return S().timeout = v, 0; }
int on(tag::PqdiDeviceGetTimeOut) { return int(S().timeout); }
int on(tag::PqdiEnvSetMonitorProtocol, uint32_t v) { return S().protocol = v, 0; }
int on(tag::PqdiEnvGetMonitorProtocol) { return int(S().protocol); }
int on(tag::PqdiEnvSetSendLength, uint32_t v) { return S().sendLength = v, 0; }
int on(tag::PqdiEnvGetSendLength) { return int(S().sendLength); }
int on(tag::PqdiEnvSetReceiveLength, uint32_t v) { return S().receiveLength = v, 0; }
int on(tag::PqdiEnvGetReceiveLength) { return int(S().receiveLength); }

// Modes kept and read back.
int on(tag::PqdiKZEnvSetAlignMode, uint32_t code, uint32_t data) {
  S().alignFlags[0] = code, S().alignFlags[1] = data;
  return 0;
}
int on(tag::PqdiKZEnvReadAlignMode, uint32_t* code, uint32_t* data) {
  store(code, S().alignFlags[0]);
  store(data, S().alignFlags[1]);
  return 0;
}
int on(tag::PqdiEnvSetTrigMode, uint32_t mode) { return S().trigMode = mode, 0; }
int on(tag::PqdiEnvReadTrigMode, uint32_t* mode) { return store(mode, S().trigMode), 0; }
int on(tag::PqdiKZEvtSetMode, uint32_t mode) { return S().eventMode = mode, 0; }
int on(tag::PqdiKZEvtReadMode, uint32_t* mode) { return store(mode, S().eventMode), 0; }
int on(tag::PqdiKZEvtSetCEventMode, uint32_t mode) { return S().codeEventMode = mode, 0; }
int on(tag::PqdiKZEvtReadCEventMode, uint32_t* mode) { return store(mode, S().codeEventMode), 0; }
int on(tag::PqdiKZEvtSetDataEventMode, uint32_t mode) { return S().dataEventMode = mode, 0; }
int on(tag::PqdiKZEvtReadDataEventMode, uint32_t* mode) { return store(mode, S().dataEventMode), 0; }
int on(tag::PqdiKZPfmSetMode, uint32_t mode) { return S().performanceMode = mode, 0; }
int on(tag::PqdiKZPfmReadMode, uint32_t* mode) { return store(mode, S().performanceMode), 0; }
// Every event measured ten times: 100, 300 and eight times 200; event n
// passed 10 * n times.
constexpr uint32_t kMeasured[10] = {100, 300, 200, 200, 200, 200, 200, 200, 200, 200};
int on(tag::PqdiKZPfmReadCount, uint32_t section, uint32_t* count) { return store(count, 10 * section), 0; }
int on(tag::PqdiKZPfmReadTime, uint32_t, void* result) {
  uint32_t* w = static_cast<uint32_t*>(result);
  if (!w) return 0;
  const uint32_t block[8] = {0, 300, 0, 100, 0, 2000, 10, 0};  // max, min, total (high, low), count, overflow
  std::memcpy(w, block, sizeof block);
  return 0;
}
int on(tag::PqdiKZPfmSearchTime, uint32_t, const uint32_t* lower, const uint32_t* upper, uint16_t* hits) {
  const uint64_t lo = uint64_t(lower[0]) << 32 | lower[1], hi = uint64_t(upper[0]) << 32 | upper[1];
  uint16_t n = 0;
  for (uint32_t t : kMeasured) n += t >= lo && t <= hi;
  if (hits) *hits = n;
  return 0;
}
// N answer bytes 00 01 02 ..., at most the capacity into the buffer; the
// frame sent is logged.
int on(tag::PqdiCommFrame, uint8_t* buffer, uint32_t* length, uint32_t capacity) {
  if (!length) return 0;
  if (buffer) writeLog("  data " + hexBytes(buffer, *length));
  const uint32_t n = S().settings.frameAnswer;
  for (uint32_t i = 0; i < n && i < capacity && buffer; ++i) buffer[i] = uint8_t(i);
  *length = n;
  return 0;
}

// ---- Memory and registers

int on(tag::PqdiMemRead, const TargetAddress* a, uint32_t sizeCode, uint16_t* count, void* buffer) {
  const uint32_t unit = sizeCode <= 3 ? 1u << sizeCode : 1u;
  const uint32_t n = uint32_t(*count) * unit;
  auto* out = static_cast<uint8_t*>(buffer);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* b = S().byteAt(a->offset + i);
    if (!b) return kzframe::HostSetErrorAddress(267, a->offset + i);
    out[i] = *b;
  }
  return 0;
}
int on(tag::PqdiMemWrite, const TargetAddress* a, uint32_t sizeCode, uint16_t count, const void* data) {
  const uint32_t unit = sizeCode <= 3 ? 1u << sizeCode : 1u;
  const uint32_t n = uint32_t(count) * unit;
  const auto* in = static_cast<const uint8_t*>(data);
  for (uint32_t i = 0; i < n; ++i)
    if (!S().byteAt(a->offset + i)) return kzframe::HostSetErrorAddress(267, a->offset + i);
  for (uint32_t i = 0; i < n; ++i) *S().byteAt(a->offset + i) = in[i];
  writeLog("  data " + hexBytes(in, std::min<uint32_t>(n, 64)));
  return 0;
}
// The debug support unit's memory: bytes kept as written.
int on(tag::PqdiMemWriteMon, const TargetAddress* a, uint32_t sizeCode, uint16_t count, const void* data, uint32_t) {
  const uint32_t n = (sizeCode <= 2 ? 1u << sizeCode : 1u) * count;
  const auto* in = static_cast<const uint8_t*>(data);
  for (uint32_t i = 0; i < n; ++i) S().dsu[a->offset + i] = in[i];
  writeLog("  data " + hexBytes(in, n));
  return 0;
}
int on(tag::PqdiMemReadMon, const TargetAddress* a, uint32_t sizeCode, uint16_t* count, void* buffer, uint32_t) {
  const uint32_t n = (sizeCode <= 2 ? 1u << sizeCode : 1u) * *count;
  auto* out = static_cast<uint8_t*>(buffer);
  for (uint32_t i = 0; i < n; ++i) out[i] = S().dsu.count(a->offset + i) ? S().dsu[a->offset + i] : 0;
  return 0;
}
int on(tag::PqdiRegRead, uint32_t n, uint32_t* v) { return store(v, S().registers[n]), 0; }
int on(tag::PqdiRegWrite, uint32_t n, uint32_t v) { return S().registers[n] = v, 0; }
int on(tag::PqdiRegReadAll, uint32_t* values) {
  for (uint32_t i = 0; i < 24 && values; ++i) values[i] = S().registers[i];
  return 0;
}
int on(tag::PqdiRegWriteAll, const uint32_t* values) {
  for (uint32_t i = 0; i < 24 && values; ++i) S().registers[i] = values[i];
  return 0;
}

// ---- Execution: a go runs until it is stopped, a step advances 2 bytes.

int on(tag::PqdiExecGoMCU) {
  S().running = true;
  return 0;
}
int on(tag::PqdiExecAbortMCU) {
  if (S().running) S().stopReason = 4;
  S().running = false;
  return 0;
}
int on(tag::PqdiExecStepMCU) {
  S().registers[kPcRegister] += 2;
  S().runTime = 1250, S().runCycles = 50;
  S().initTime += 1250, S().initCycles += 50;
  S().stopReason = 11;
  return 0;
}
int on(tag::PqdiExecStepOverMCU) { return on(tag::PqdiExecStepMCU{}); }
int on(tag::PqdiExecChkStepGo) { return 0; }
int on(tag::PqdiExecChkStepOver) { return 1; }
int on(tag::PqdiExecReadStatusMCU, PqdiExecStatus* s) {
  if (!s) return 0;
  std::memset(s, 0, sizeof *s);
  s->runState = S().running ? 10 : 2;
  s->stopPc.offset = S().registers[kPcRegister];
  s->stopReason = S().stopReason;
  s->breakKind = 0xFFFFFFFFu;
  return 0;
}

// ---- Events: records kept by number (word 1), read back, switched by
// word 2; a number without a record reads as 3 (not set).
constexpr size_t kEventWords = 39;
int setEvent(int kind, const void* e) {
  const auto* w = static_cast<const uint32_t*>(e);
  if (!w) return -1;
  S().events[kind][w[1]].assign(w, w + kEventWords);
  writeLog("  event " + std::to_string(w[1]));
  return 0;
}
int readEvent(int kind, uint32_t n, void* e) {
  auto it = S().events[kind].find(n);
  if (it == S().events[kind].end()) return 3;
  std::memcpy(e, it->second.data(), kEventWords * sizeof(uint32_t));
  return 0;
}
int eachEvent(int kind, uint32_t count, const uint32_t* numbers, int op) {
  auto& m = S().events[kind];
  for (uint32_t i = 0; i < count && numbers; ++i) {
    auto it = m.find(numbers[i]);
    if (it == m.end()) continue;
    if (op < 0) m.erase(it);
    else it->second[2] = uint32_t(op);
  }
  return 0;
}
#define FAKE_ICE_EVENTS(kind, set, read, cancel, enable, disable)                                       \
  int on(tag::set, const void* e) { return setEvent(kind, e); }                                        \
  int on(tag::read, uint32_t n, void* e) { return readEvent(kind, n, e); }                             \
  int on(tag::cancel, uint32_t count, const uint32_t* v) { return eachEvent(kind, count, v, -1); }     \
  int on(tag::enable, uint32_t count, const uint32_t* v) { return eachEvent(kind, count, v, 1); }      \
  int on(tag::disable, uint32_t count, const uint32_t* v) { return eachEvent(kind, count, v, 0); }
FAKE_ICE_EVENTS(0, PqdiKZEvtSetCEvent, PqdiKZEvtReadCEvent, PqdiKZEvtCancelCEvent, PqdiKZEvtEnableCEvent,
                PqdiKZEvtDisableCEvent)
FAKE_ICE_EVENTS(1, PqdiKZEvtSetDataEvent, PqdiKZEvtReadDataEvent, PqdiKZEvtCancelDataEvent, PqdiKZEvtEnableDataEvent,
                PqdiKZEvtDisableDataEvent)
FAKE_ICE_EVENTS(2, PqdiKZEvtSetExtCEvent, PqdiKZEvtReadExtCEvent, PqdiKZEvtCancelExtCEvent, PqdiKZEvtEnableExtCEvent,
                PqdiKZEvtDisableExtCEvent)
FAKE_ICE_EVENTS(3, PqdiKZEvtSetExtDataEvent, PqdiKZEvtReadExtDataEvent, PqdiKZEvtCancelExtDataEvent,
                PqdiKZEvtEnableExtDataEvent, PqdiKZEvtDisableExtDataEvent)
#undef FAKE_ICE_EVENTS

// ---- Coverage: two addresses per byte of the data (even 0x10, odd 0x01).

int on(tag::PqdiCovInitArea) { return S().covAreas.clear(), 0; }
int on(tag::PqdiCovInitMap) { return S().covAreas.clear(), 0; }
int on(tag::PqdiCovCheckArea, const PqdiRange*) { return 1; }
int on(tag::PqdiCovSetArea, uint32_t n, const PqdiRange* r) {
  if (r) S().covAreas.assign(r, r + n);
  return 0;
}
int on(tag::PqdiCovEnable) { return S().covEnabled = 1, 0; }
int on(tag::PqdiCovDisable) { return S().covEnabled = 0, 0; }
int on(tag::PqdiCovReadStatus, uint32_t* s) { return store(s, S().covEnabled), 0; }
int on(tag::PqdiCovSetMapAttr, uint16_t a) { return S().covMapAttr = a, 0; }
int on(tag::PqdiCovReadMapAttr, uint32_t* a) { return store(a, S().covMapAttr), 0; }
// Calls fn(page bytes or null, first address, count) for the runs of the
// range that lie in one 64 KB page.
template <typename Fn>
void eachPageRun(const PqdiRange* r, bool make, Fn fn) {
  for (uint64_t a = r->start.offset; a <= r->end;) {
    const uint64_t pageEnd = (a | 0xFFFF) < r->end ? (a | 0xFFFF) : r->end;
    auto it = S().covPages.find(uint32_t(a >> 16));
    if (it == S().covPages.end() && make) it = S().covPages.emplace(uint32_t(a >> 16), std::vector<uint8_t>(0x10000)).first;
    uint8_t* page = it == S().covPages.end() ? nullptr : it->second.data();
    fn(page, uint32_t(a), uint32_t(pageEnd - a + 1));
    a = pageEnd + 1;
  }
}
int on(tag::PqdiCovClearData, const PqdiRange* r) {
  eachPageRun(r, false, [](uint8_t* page, uint32_t a, uint32_t n) {
    if (page) std::memset(page + (a & 0xFFFF), 0, n);
  });
  return 0;
}
int on(tag::PqdiCovReadData, const PqdiRange* r, uint8_t* b) {
  const uint64_t n = uint64_t(r->end) - r->start.offset + 1;
  std::memset(b, 0, size_t((n + 1) / 2));
  eachPageRun(r, false, [&](uint8_t* page, uint32_t a, uint32_t count) {
    if (!page) return;
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t k = uint64_t(a) + i - r->start.offset;
      if (page[(a & 0xFFFF) + i]) b[k / 2] |= (k & 1) ? 0x01 : 0x10;
    }
  });
  return 0;
}
int on(tag::PqdiCovWriteData, const PqdiRange* r, const uint8_t* b) {
  eachPageRun(r, true, [&](uint8_t* page, uint32_t a, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t k = uint64_t(a) + i - r->start.offset;
      page[(a & 0xFFFF) + i] = (b[k / 2] & ((k & 1) ? 0x01 : 0x10)) ? 1 : 0;
    }
  });
  return 0;
}
int on(tag::PqdiCovReadCount, const PqdiRange* r, uint32_t* count) {
  uint32_t n = 0;
  eachPageRun(r, false, [&](uint8_t* page, uint32_t a, uint32_t c) {
    for (uint32_t i = 0; page && i < c; ++i) n += page[(a & 0xFFFF) + i];
  });
  store(count, 1);
  store(count + 1, n);
  return 0;
}

// ---- Trace: N frames from the oldest (index 0): instructions at 0x1000 +
// 2k, every fourth one followed by a frame of its data access (TraceFetch
// n: each instruction frame a fetch of n halfwords at 0x1000 + 2nk); a
// frame's time stamp counts a microsecond a frame.

uint32_t traceFrames() { return std::min<uint32_t>(S().settings.traceFrames, 65535); }
int on(tag::PqdiKZTrcReadStatus, uint32_t* status, uint32_t*) {
  if (!status) return 0;
  const uint32_t n = traceFrames();
  status[1] = n ? 1 : 0;
  status[7] = n ? n - 1 : 0;  // the oldest frame is -(n - 1), the newest 0
  status[8] = 0;
  return 0;
}
void traceFrame(uint32_t index, uint32_t* f) {
  std::memset(f, 0, 33 * sizeof *f);
  // Groups of five frames: four instructions, then the fourth's access.
  const uint32_t group = index / 5, at = index % 5;
  const uint32_t k = group * 4 + (at < 4 ? at : 3);
  // TraceFetch above 1: each frame a fetch of as many halfword instructions.
  const uint32_t fetch = std::max<uint32_t>(1, std::min<uint32_t>(S().settings.traceFetch, 3));
  f[0] = 0x1000 + 2 * fetch * k;  // the instruction's address
  f[1] = 1;
  f[17] = 40 * index;  // time stamp: a microsecond a frame (25 ns ticks)
  if (at < 4) {
    f[5] = 0x9F000000u;  // the instruction bytes (a NOP-like halfword)
    f[14] = 1;
    if (fetch > 1) f[18] = fetch;
  } else {
    f[0] = 0x400000 + 4 * (k % 1024);
    f[2] = k;
    f[4] = 2;
    f[14] = 2;
    f[15] = (k & 4) ? 4 : 0;
  }
}
int on(tag::PqdiKZTrcRead, uint16_t* index, uint16_t* count, void* records) {
  if (!index || !count) return 0;
  const uint32_t n = traceFrames();
  uint32_t given = 0;
  auto* out = static_cast<uint32_t*>(records);
  for (uint32_t i = *index; given < *count && i < n; ++i, ++given) traceFrame(i, out + 33 * given);
  *count = uint16_t(given);
  return 0;
}
// The branch trace of the instruction-trace chips (100, 354): pairs of a
// data access (the block's first instruction's, word k at 0x400000 + 4k)
// and the branch that ends block k, whose four halfword instructions run
// from 0x1000 + 16k to the branch at 0x1006 + 16k, which goes to the next
// block.
int on(tag::PqdiKZTrcReadSummary, uint32_t start, uint16_t* count, void* records) {
  if (!count || !records) return 0;
  const uint32_t n = traceFrames();
  uint16_t given = 0;
  auto* out = static_cast<uint32_t*>(records);
  for (uint32_t i = start; given < *count && i < n; ++i, ++given) {
    uint32_t* f = out + PQDI_TRACE_SUMMARY_WORDS * given;
    std::memset(f, 0, PQDI_TRACE_SUMMARY_WORDS * sizeof *f);
    const uint32_t k = i / 2;
    f[PQDI_SUMMARY_VALID] = 1;
    if (i % 2 == 0) {
      f[PQDI_SUMMARY_ADDRESS] = 0x400000 + 4 * (k % 1024);
      f[PQDI_SUMMARY_DATA] = k;
      f[PQDI_SUMMARY_SIZE] = 2;
      f[PQDI_SUMMARY_CONTENT] = 2;
    } else {
      f[PQDI_SUMMARY_ADDRESS] = 0x1006 + 16 * k;
      f[PQDI_SUMMARY_BRANCH_TO] = 0x1000 + 16 * (k + 1);
      f[PQDI_SUMMARY_CODE] = 0x04E0;  // BRA, bytes E0 04: no data access
      f[PQDI_SUMMARY_CONTENT] = 5;
      f[PQDI_SUMMARY_COUNT] = 4;
    }
  }
  *count = given;
  return 0;
}
int on(tag::PqdiKZTrcReadControl, uint32_t* value) { return store(value, S().traceControl), 0; }
int on(tag::PqdiKZTrcSetControl, uint32_t value) {
  S().traceControl = value == 0 ? 2 : value == 1 ? 3 : value;
  return 0;
}
int on(tag::PqdiKZEnvSetRunMode, uint32_t mode) { return S().runMode = mode, 0; }
int on(tag::PqdiKZEnvReadRunMode, uint32_t* mode) { return store(mode, S().runMode), 0; }
int on(tag::PqdiKZTrcSetDataArea, const TargetAddress* start, uint32_t size, uint32_t access) {
  if (!start) return -1;
  S().dataArea = *start;
  S().dataAreaMask = size;
  S().dataAreaAccess = access;
  return 0;
}
int on(tag::PqdiKZTrcReadDataArea, TargetAddress* start, uint32_t* size, uint32_t* access) {
  if (start) *start = S().dataArea;
  store(size, S().dataAreaMask);
  store(access, S().dataAreaAccess);
  return 0;
}
int on(tag::PqdiKZTrcSetBFMode, uint32_t mode) { return S().bufferFull = mode, 0; }
int on(tag::PqdiKZTrcReadBFMode, uint32_t* mode) { return store(mode, S().bufferFull), 0; }
int on(tag::PqdiKZTrcSetBufferFullTraceMode, uint32_t on) { return S().bufferFullTrace = on, 0; }
int on(tag::PqdiKZTrcReadBufferFullTraceMode, uint32_t* on) { return store(on, S().bufferFullTrace), 0; }
int on(tag::PqdiKZEnvSetTraceLostBreak, uint32_t flag) { return S().traceLostBreak = flag, 0; }
int on(tag::PqdiKZEnvGetTraceLostBreak) { return int(S().traceLostBreak); }
int on(tag::PqdiKZTrcSetTrigger, const uint32_t* value) { return S().traceTrigger = value ? value[0] : 0, 0; }
int on(tag::PqdiKZTrcReadTrigger, uint32_t* value) { return store(value, S().traceTrigger), 0; }

// ---- Real-time memory windows: kept, their memory read from the banks.

int on(tag::PqdiKZMemInitRealtimeMonMap) {
  S().realtimeMap[0] = S().realtimeMap[1] = TargetAddress{};
  return 0;
}
int on(tag::PqdiKZMemSetRealtimeMonMap, uint32_t window, TargetAddress area) {
  if (window > 1) return -1;
  S().realtimeMap[window] = area;
  return 0;
}
int on(tag::PqdiKZMemReadRealtimeMonMap, uint32_t window, TargetAddress* area) {
  if (window > 1 || !area) return -1;
  *area = S().realtimeMap[window];
  return 0;
}
int on(tag::PqdiKZMemReadRealtimeMonMem, uint32_t window, uint32_t size, void* buffer) {
  if (window > 1 || !buffer) return -1;
  auto* out = static_cast<uint8_t*>(buffer);
  for (uint32_t i = 0; i < size; ++i) {
    const uint8_t* b = S().byteAt(S().realtimeMap[window].offset + i);
    out[i] = b ? *b : 0;
  }
  return 0;
}

// ---- RAM checker: a channel that was not set fails its read; the data
// comes from the RamReads file, one whole 65,536-byte read after another.

constexpr uint32_t kRamRead = 65536;
int on(tag::PqdiRamChkGetData, void* buffer, uint32_t* size) {
  if (!size) return -1;
  *size = 0;
  std::ifstream in(S().settings.ramReads, std::ios::binary);
  if (!in || !buffer) return 0;
  in.seekg(std::streamoff(S().ramReadsServed) * kRamRead);
  in.read(static_cast<char*>(buffer), kRamRead);
  if (in.gcount() == std::streamsize(kRamRead)) {
    *size = kRamRead;
    ++S().ramReadsServed;
  }
  return 0;
}

int on(tag::PqdiRamChkGetMaxChannel) { return int(std::min<uint32_t>(S().settings.channels, 64)); }
int on(tag::PqdiRamChkSetInterval, uint16_t v) { return S().ramInterval = v, 0; }
int on(tag::PqdiRamChkEnable) { return S().ramEnabled = 1, 0; }
int on(tag::PqdiRamChkDisable) { return S().ramEnabled = 0, 0; }
int on(tag::PqdiRamChkSetAddr, uint32_t c, const TargetAddress* a, uint32_t size, uint32_t access) {
  if (c >= std::min<uint32_t>(S().settings.channels, 64) || !a) return -1;
  S().ram[c] = {true, *a, size, access};
  return 0;
}
int on(tag::PqdiRamChkGetAddr, uint32_t c, TargetAddress* a, uint32_t* size, uint32_t* access) {
  if (c >= 64 || !S().ram[c].set) return -1;
  if (a) *a = S().ram[c].address;
  store(size, S().ram[c].size);
  store(access, S().ram[c].access);
  return 0;
}
int on(tag::PqdiRamChkCancelAddr, uint32_t c) {
  if (c >= 64) return -1;
  S().ram[c] = {};
  return 0;
}

// A result of the entry's own type: 0 as an int, null as a pointer.
template <class R>
R answer(int r) {
  if constexpr (std::is_pointer_v<R>) {
    (void)r;
    return nullptr;
  } else {
    return static_cast<R>(r);
  }
}

}  // namespace
}  // namespace fakeice

#define FAKE_ICE_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
#define FAKE_ICE_ENTRY(result, name, params, args)                  \
  extern "C" PQDI_EXPORT result name params {                       \
    fakeice::logCall(#name FAKE_ICE_ARGS args);                     \
    return fakeice::answer<result>(fakeice::on(fakeice::tag::name{} FAKE_ICE_ARGS args)); \
  }
#include "entries.def"
#undef FAKE_ICE_ENTRY
