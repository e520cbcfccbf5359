// The YiiDebugger exports of the debugger module: information, run
// control, memory, registers, breaks and symbols for outside tools, and the
// tool interface (the _tif_ family with its own error codes).
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbgmod/commands.h"
#include "kzdbgmod/exports.h"
#include "module_state.h"
#include "run/breaks.h"
#include "run/memory.h"
#include "run/registers.h"
#include "run/target_calls.h"
#include "run/go_step.h"
#include "kzsys/toolroot.h"
#include "kzsys/version.h"
#include "symbols/enumerate.h"
#include "kzdbg/core_ui.h"

using namespace dbgmod;

namespace {

// Tool error codes.
constexpr int32_t kTifOk = 0, kTifUnmapped = -26, kTifUnsupported = -137, kTifBadArgument = -145,
                  kTifNoBreak = -146, kTifNoMemory = -161, kTifNoFreeBreak = -162, kTifExecuting = -227;
constexpr uint16_t kErrUnmapped = 267, kErrNoFreeBreak = 275, kErrRunning = 1028;
constexpr uint32_t kTifPiece = 65535;
// How long _tif_get_mem waits for a monitoring refresh to end.
constexpr int kMonitoringWaitMs = 1000;



int32_t shortTransferCode() {
  const uint16_t e = firstError();
  dbgClearErrors();
  if (e == kErrUnmapped) return kTifUnmapped;
  if (e == kErrRunning) return kTifExecuting;
  return kTifBadArgument;
}

// Reads or writes count bytes in pieces of at most 65535.
int32_t transfer(bool write, uint8_t* buffer, uint32_t address, uint32_t count) {
  EngineLockGuard engine(EngineLock());
  uint32_t done = 0;
  while (done < count) {
    const uint32_t n = std::min(kTifPiece, count - done);
    const TargetAddress a{address + done, 0, 0};
    const uint32_t got = write ? umWriteMemory(&a, 1, n, buffer + done) : umReadMemory(&a, 1, n, buffer + done);
    if (got != n) return shortTransferCode();
    done += n;
  }
  return kTifOk;
}

int32_t debugType() { return started() ? PqdiGetDebugType() : -1; }

}  // namespace

extern "C" {

// ---- Information ----

void YiiDebuggerGetInterfaceVersion(int32_t* a, int32_t* b, int32_t* c) {
  if (a) *a = 1;
  if (b) *b = 242;
  if (c) *c = 1;
}

void YiiDebuggerGetDebuggerInformation(int32_t* record) {
  ExportGuard guard;
  if (!record) return;
  std::memset(record, 0, 8 * sizeof(int32_t));
  const int32_t type = debugType();
  record[0] = type;
  if (type == 0 || type == 2) {
    record[1] = PqdiBrkGetHardBreakMaxW();
    record[3] = PqdiBrkGetDBreakMaxW();
  } else if (type == 1) {
    record[1] = PqdiBrkGetSoftBreakMaxW();
    record[2] = 65535;
    record[3] = PqdiBrkGetDBreakMaxW();
    record[4] = 65535;
  }
}

void YiiDebuggerGetHostInformation(void*) {}

void YiiDebuggerGetTargetInformation(int32_t* record) {
  if (record) record[0] = 1;
}

void YiiDebuggerGetMCUName(char* buffer) {
  ExportGuard guard;
  if (!buffer) return;
  if (ManWrap().YciManDLLGetMCUType(buffer, 2048) == 0) buffer[0] = 0;
}

void YiiDebuggerGetDataBreakInformation(int32_t* pair) {
  ExportGuard guard;
  if (!pair) return;
  const int32_t type = debugType();
  pair[0] = type == 1 ? 1 : 0;
  pair[1] = type == 0 ? 1 : 0;
}

int32_t YiiDebuggerGetCPUClock(YiWord) { return 0; }
int32_t YiiDebuggerSelectProcessorID(int32_t) { return 0; }
int32_t YiiDebuggerGetProcessorID(void) { return 0; }
int32_t YiiDebuggerVqaOpenSrcWnd(YiWord) { return 0; }

int32_t YiiDebuggerGetVirtualDebuggerDLLName(char* buffer, int32_t* type) {
  if (!started()) return -1;
  CopyText(Core()->targetLibraryPath, buffer);
  if (type) *type = PqdiGetDebugType();
  return 0;
}

// ---- Run control (each reports its real result) ----

int32_t YiiDebuggerGo(void) {
  ExportGuard guard;
  if (!started()) return -1;
  if (executing()) return -3;
  return DoRunGo(nullptr);
}
int32_t YiiDebuggerGoWait(void) {
  ExportGuard guard;
  if (!started()) return -1;
  if (executing()) return -3;
  return DoRunGoWait(nullptr);
}
int32_t YiiDebuggerStop(void) {
  ExportGuard guard;
  if (!started()) return -1;
  return DoRunStop(nullptr);
}
int32_t YiiDebuggerReset(void) {
  ExportGuard guard;
  if (!started()) return -1;
  return DoResetMcu(nullptr);
}

// ---- Memory and registers ----

int16_t YiiDebuggerReadMemory(uint32_t address, int32_t unit, int32_t count, void* buffer) {
  ExportGuard guard;
  if (!buffer || count <= 0 || !started()) return 0;
  if (unit != 1 && unit != 2 && unit != 4 && unit != 8 && unit != 16) return 0;
  EngineLockGuard engine(EngineLock());
  const TargetAddress a{address, 0, 0};
  return int16_t(umReadMemory(&a, uint32_t(unit), uint32_t(count), buffer));
}

int16_t YiiDebuggerWriteMemory(uint32_t address, int32_t unit, int32_t count, const void* buffer) {
  ExportGuard guard;
  if (!buffer || count <= 0 || !started()) return 0;
  if (unit != 1 && unit != 2 && unit != 4 && unit != 8 && unit != 16) return 0;
  EngineLockGuard engine(EngineLock());
  const TargetAddress a{address, 0, 0};
  return int16_t(umWriteMemory(&a, uint32_t(unit), uint32_t(count), buffer));
}

// An unknown register name fails (-1), value 0.
int32_t YiiDebuggerReadRegister(const char* name, uint32_t* value) {
  ExportGuard guard;
  if (value) *value = 0;
  if (!name || !value || !started()) return -1;
  EngineLockGuard engine(EngineLock());
  const uint16_t id = urGetRegisterIdByName(name);
  if (id == kUrNoRegister) return -1;
  return urReadRegister(id, value);
}

int32_t YiiDebuggerWriteRegister(const char* name, uint32_t value) {
  ExportGuard guard;
  if (!name || !started()) return -1;
  if (executing()) return -3;
  EngineLockGuard engine(EngineLock());
  const uint16_t id = urGetRegisterIdByName(name);
  if (id == kUrNoRegister) return -1;
  return urWriteRegister(id, value);
}

// ---- Breaks ----

int32_t YiiDebuggerSetBreak(uint32_t address, int32_t hardware) {
  ExportGuard guard;
  if (!started()) return -1;
  EngineLockGuard engine(EngineLock());
  UbBreakRecord record{};
  record.address.offset = address;
  record.hardware = hardware ? 1 : 0;
  record.hitCount[0] = 1;
  return ubSetBreak(&record);
}

int32_t YiiDebuggerEnableBreak(uint32_t address) {
  if (!started()) return -1;
  EngineLockGuard engine(EngineLock());
  const TargetAddress a{address, 0, 0};
  return ubEnableBreak(&a) == 0 ? 0 : -1;
}
int32_t YiiDebuggerDisableBreak(uint32_t address) {
  if (!started()) return -1;
  EngineLockGuard engine(EngineLock());
  const TargetAddress a{address, 0, 0};
  return ubDisableBreak(&a) == 0 ? 0 : -1;
}
int32_t YiiDebuggerDeleteBreak(uint32_t address) {
  if (!started()) return -1;
  EngineLockGuard engine(EngineLock());
  const TargetAddress a{address, 0, 0};
  return ubDeleteBreak(&a) == 0 ? 0 : -1;
}
int32_t YiiDebuggerSetDataBreak(uint32_t address, int32_t access, const int32_t* condition) {
  ExportGuard guard;
  if (!started()) return -1;
  EngineLockGuard engine(EngineLock());
  UbBreakRecord record{};
  record.address.offset = address;
  record.access = uint32_t(access) & 3;
  if (record.access == 0) record.access = 3;
  record.hitCount[0] = 1;
  record.dataSize = condition ? condition[8] : kUbSizeAny;
  if (condition && condition[1]) {
    record.valueCompare = 1;
    record.dataValue = I64Value{0, uint32_t(condition[2]), uint32_t(condition[3])};
    record.dataMask = I64Value{0, 0xFFFFFFFFu, 0xFFFFFFFFu};
  }
  return ubSetDataBreakEx(&record, 0);
}
int32_t YiiDebuggerEnableDataBreak(uint32_t address) {
  if (!started()) return -1;
  EngineLockGuard engine(EngineLock());
  const TargetAddress a{address, 0, 0};
  return ubEnableDataBreak(&a) == 0 ? 0 : -1;
}
int32_t YiiDebuggerDisableDataBreak(uint32_t address) {
  if (!started()) return -1;
  EngineLockGuard engine(EngineLock());
  const TargetAddress a{address, 0, 0};
  return ubDisableDataBreak(&a) == 0 ? 0 : -1;
}
int32_t YiiDebuggerDeleteDataBreak(uint32_t address) {
  if (!started()) return -1;
  EngineLockGuard engine(EngineLock());
  const TargetAddress a{address, 0, 0};
  return ubDeleteDataBreak(&a) == 0 ? 0 : -1;
}

// ---- Symbols ----

int32_t YiiDebuggerGlobalSymbolToAdrress(uint32_t* address, const char* name) {
  ExportGuard guard;
  if (!address || !name || !*name || !started()) return -1;
  EngineLockGuard engine(EngineLock());
  TargetAddress a{};
  if (exprTextToAddress(("\\" + std::string(name)).c_str(), &a) != 0) {
    dbgClearErrors();
    return -1;
  }
  *address = a.offset;
  return 0;
}

int32_t YiiDebuggerExpressionToAdrress(uint32_t* address, const char* text) {
  ExportGuard guard;
  if (!address || !text || !started()) return -1;
  EngineLockGuard engine(EngineLock());
  TargetAddress a{};
  const int r = exprTextToAddress(text, &a);
  if (r == 0) *address = a.offset;
  dbgClearErrors();
  return r;
}

// ---- Tool interface ----

int32_t YiiDebugger_tif_alc_mbh(void** block, uint32_t size, YiWord) {
  if (!block || size == 0) return kTifBadArgument;
  *block = std::malloc(size);
  return *block ? kTifOk : kTifNoMemory;
}
int32_t YiiDebugger_tif_fre_mbh(void* block, YiWord) {
  if (!block) return kTifBadArgument;
  std::free(block);
  return kTifOk;
}
int32_t YiiDebugger_tif_alc_mbt(YiWord, YiWord, YiWord) { return kTifUnsupported; }
int32_t YiiDebugger_tif_fre_mbt(YiWord, YiWord) { return kTifUnsupported; }

int32_t YiiDebugger_tif_get_mem(void* buffer, uint32_t address, uint32_t count, YiWord) {
  ExportGuard guard;
  if (!buffer || address == 0 || count == 0) return kTifBadArgument;
  if (!started()) return kTifExecuting;
  // A monitoring refresh in progress is waited for, with a bound.
  for (int waited = 0; Core()->monitoring && waited < kMonitoringWaitMs; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return transfer(false, static_cast<uint8_t*>(buffer), address, count);
}

int32_t YiiDebugger_tif_set_mem(const void* buffer, uint32_t address, uint32_t count, YiWord) {
  ExportGuard guard;
  if (!buffer || address == 0 || count == 0) return kTifBadArgument;
  if (!started()) return kTifExecuting;
  return transfer(true, static_cast<uint8_t*>(const_cast<void*>(buffer)), address, count);
}

int32_t YiiDebugger_tif_sta_tgt(uint32_t start, int32_t mode) {
  ExportGuard guard;
  if (!started() || executing()) return kTifExecuting;
  if (mode == 1) {
    DoResetMcu(nullptr);
    return kTifOk;
  }
  if (start == 0) return kTifBadArgument;
  {
    EngineLockGuard engine(EngineLock());
    if (urWriteRegister(urGetRegisterIdByName("PC"), start) != 0) {
      dbgClearErrors();
      return kTifExecuting;
    }
  }
  return DoRunGo(nullptr) == 0 ? kTifOk : kTifExecuting;
}

int32_t YiiDebugger_tif_stp_tgt(YiWord) {
  ExportGuard guard;
  if (started()) DoRunStop(nullptr);
  return kTifOk;
}

int32_t YiiDebugger_tif_cnt_tgt(YiWord) {
  ExportGuard guard;
  if (!started() || executing()) return kTifExecuting;
  return DoRunGo(nullptr) == 0 ? kTifOk : kTifExecuting;
}

int32_t YiiDebugger_tif_brk_tgt(YiWord) { return kTifUnsupported; }

int32_t YiiDebugger_tif_set_brk(YiWord, const uint32_t* request, uint32_t attributes) {
  ExportGuard guard;
  if (!started() || executing()) return kTifExecuting;
  if (!request) return kTifBadArgument;
  if ((attributes & 0xF) == 4 || !(attributes & 0x40000000u)) return kTifUnsupported;
  const uint32_t itemClass = request[0] & 0xF;
  uint32_t address = request[1];
  EngineLockGuard engine(EngineLock());
  auto failed = [] {
    const uint16_t e = firstError();
    dbgClearErrors();
    return e == kErrNoFreeBreak ? kTifNoFreeBreak : kTifExecuting;
  };
  if (itemClass == 1) {
    address &= ~1u;
    const uint32_t kind = attributes & 0x0F000000u;
    int hardware;
    if (kind == 0) hardware = PqdiBrkGetHardBreakMaxW() > 0 ? 1 : 0;
    else if (kind == 0x01000000u) hardware = 0;
    else return kTifBadArgument;
    UbBreakRecord record{};
    record.address.offset = address;
    record.hardware = uint32_t(hardware);
    record.hitCount[0] = 1;
    if (ubSetBreak(&record) != 0) return failed();
    const TargetAddress a{address, 0, 0};
    const uint32_t n = ubGetBreakNumberAt(&a);
    if (!n) return kTifExecuting;
    ugEnableReport();
    return int32_t(0x10000 + n);
  }
  if (itemClass == 2) {
    const uint32_t kind = attributes & 0x0F000000u;
    const uint32_t access = kind == 0x01000000u ? 1 : kind == 0x03000000u ? 3 : 2;
    int32_t size;
    switch (attributes & 0x00F00000u) {
      case 0x100000u: size = 0; break;
      case 0x200000u: size = 1; break;
      case 0x300000u: size = 2; break;
      case 0x400000u: size = 3; break;
      case 0xF00000u: size = -1; break;
      default: size = PqdiGetDebugType() == 1 ? -1 : 0; break;
    }
    UbBreakRecord record{};
    record.address.offset = address;
    record.access = access;
    record.dataSize = size;
    record.hitCount[0] = 1;
    if (ubSetDataBreakEx(&record, 0) != 0) return failed();
    const TargetAddress a{address, 0, 0};
    const uint32_t n = ubGetDataBreakNumberAt(&a);
    if (!n) return kTifExecuting;
    ugEnableReport();
    return int32_t(0x20000 + n);
  }
  return kTifBadArgument;
}

int32_t YiiDebugger_tif_del_brk(uint32_t id, YiWord) {
  ExportGuard guard;
  if (!started() || executing()) return kTifExecuting;
  EngineLockGuard engine(EngineLock());
  if (id == 0xFFFFFFFFu) {
    bool any = false;
    for (;;) {
      const UbBreakEntry* e = ubGetFirstBreak();
      while (e && e->kind != 0) e = e->next;
      if (!e) break;
      any = true;
      const TargetAddress a = e->record.address;
      if (ubDeleteBreak(&a) != 0) {
        dbgClearErrors();
        return kTifExecuting;
      }
    }
    return any ? kTifOk : kTifNoBreak;
  }
  const int32_t itemClass = int32_t(id) >> 16;
  if (itemClass != 1 && itemClass != 2) return kTifNoBreak;
  UbBreakRecord record{};
  const int found = itemClass == 1 ? ubFindBreak(id & 0xFFFF, &record) : ubFindDataBreak(id & 0xFFFF, &record);
  if (found != 0) {
    dbgClearErrors();
    return kTifNoBreak;
  }
  const int r = itemClass == 1 ? ubDeleteBreak(&record.address) : ubDeleteDataBreak(&record.address);
  if (r != 0) {
    dbgClearErrors();
    return kTifNoBreak;
  }
  return kTifOk;
}

int32_t YiiDebugger_tif_ref_sym(uint32_t* address, const char* name, YiWord) {
  if (!address || !name) return kTifBadArgument;
  return YiiDebuggerGlobalSymbolToAdrress(address, name) == 0 ? kTifOk : kTifExecuting;
}

int32_t YiiDebugger_tif_set_pol(YiWord, YiWord, YiWord, YiWord, YiWord) { return kTifUnsupported; }
int32_t YiiDebugger_tif_del_pol(YiWord, YiWord) { return kTifUnsupported; }
int32_t YiiDebugger_tif_set_log(YiWord, YiWord, YiWord) { return kTifUnsupported; }
int32_t YiiDebugger_tif_del_log(YiWord, YiWord) { return kTifUnsupported; }
int32_t YiiDebugger_tif_sta_log(YiWord, YiWord) { return kTifUnsupported; }
int32_t YiiDebugger_tif_stp_log(YiWord, YiWord) { return kTifUnsupported; }
int32_t YiiDebugger_tif_get_log(YiWord, YiWord) { return kTifUnsupported; }

}  // extern "C"

// ---- More of the tool interface ----

extern "C" {

int32_t YiiDebuggerSetBreakEx(uint32_t address, const int32_t* attributes) {
  return YiiDebuggerSetBreak(address, attributes ? attributes[0] : 0);
}

int32_t YiiDebuggerAdrressToSymbol(uint32_t address, char* buffer, int32_t* size) {
  ExportGuard guard;
  if (!buffer || !size || *size <= 0 || !started()) return 0;
  EngineLockGuard engine(EngineLock());
  char name[4096] = "";
  const TargetAddress a{address, 0, 0};
  if (!symAddressToName(&a, name, sizeof name)) {
    dbgClearErrors();
    return 0;
  }
  const size_t length = std::strlen(name);
  if (length < size_t(*size)) {
    std::memcpy(buffer, name, length + 1);
  } else {
    // Too long: the first size bytes without terminator, and the length.
    std::memcpy(buffer, name, size_t(*size));
    *size = int32_t(length);
  }
  return 1;
}

int32_t YiiDebuggerOutputStringToCommandWindow(const char* text) {
  ExportGuard guard;
  if (!text) return -1;
  return CoreUi().commandLine(text);
}

int32_t YiiDebuggerGetLoadModuleInformation(char* buffer, int32_t* size, int32_t* units) {
  ExportGuard guard;
  if (!buffer || !size) return -1;
  if (!Core() || !Core()->varEngine.Loaded()) return -2;
  EngineLockGuard engine(EngineLock());
  const std::string& name = Core()->varEngine.GetLoadModuleName();
  if (units) *units = symGetUnitCount();
  if (int32_t(name.size()) < *size) {
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 0;
  }
  if (*size > 0) {
    std::memcpy(buffer, name.data(), size_t(*size - 1));
    buffer[*size - 1] = 0;
  }
  *size = int32_t(name.size());
  return -4;
}

int32_t YiiDebugger_tif_rrf_sym(char* buffer, uint32_t size, uint32_t address, YiWord) {
  if (!buffer || size == 0) return kTifBadArgument;
  char name[2048] = "";
  int32_t n = int32_t(sizeof name);
  if (!YiiDebuggerAdrressToSymbol(address, name, &n)) return kTifExecuting;
  name[sizeof name - 1] = 0;
  CopyText(name, buffer, std::min<size_t>(size, sizeof name));
  return kTifOk;
}


int32_t YiiDebugger_tif_get_reg(uint8_t* buffer, const YiTifRegList* list, YiWord) {
  ExportGuard guard;
  if (!buffer || !list) return kTifBadArgument;
  if (!started()) return kTifExecuting;
  EngineLockGuard engine(EngineLock());
  for (uint32_t i = 0; i < list->count; ++i) {
    const YiTifRegEntry& e = list->entries[i];
    if (!e.name) return kTifBadArgument;
    const uint16_t id = urGetRegisterIdByName(e.name);
    uint32_t v = 0;
    if (id == kUrNoRegister || urReadRegister(id, &v) != 0) {
      dbgClearErrors();
      return kTifExecuting;
    }
    const uint32_t n = e.bytes >= 1 && e.bytes <= 4 ? e.bytes : 4;
    // The low n bytes of the value, most significant first.
    for (uint32_t b = 0; b < n; ++b) buffer[e.offset + b] = uint8_t(v >> (8 * (n - 1 - b)));
  }
  return kTifOk;
}

int32_t YiiDebugger_tif_set_reg(const uint8_t* buffer, const YiTifRegList* list, YiWord) {
  ExportGuard guard;
  if (!started() || executing()) return kTifExecuting;
  if (!buffer || !list) return kTifBadArgument;
  EngineLockGuard engine(EngineLock());
  for (uint32_t i = 0; i < list->count; ++i) {
    const YiTifRegEntry& e = list->entries[i];
    if (!e.name || !*e.name) return kTifBadArgument;
    const uint16_t id = urGetRegisterIdByName(e.name);
    const uint32_t n = e.bytes >= 1 && e.bytes <= 4 ? e.bytes : 4;
    uint32_t v = 0;
    for (uint32_t b = 0; b < n; ++b) v = (v << 8) | buffer[e.offset + b];
    if (id == kUrNoRegister || urWriteRegister(id, v) != 0) {
      dbgClearErrors();
      return kTifExecuting;
    }
  }
  return kTifOk;
}

}  // extern "C"

// ---- Break reports, special execution, calls, versions ----

namespace {
using ToolReport = int32_t (*)(uint32_t identifier, int32_t reserved);
ToolReport g_reportBreak = nullptr;
void* g_reportOthers[3] = {};  // polling, call and logging reports: kept, never called

// The engine's report of a stop at a break: the tool's identifier of the
// break at the address; the tool's answer (non-zero resumes the run).
int reportHook(const TargetAddress* address) {
  if (!g_reportBreak || !address) return 0;
  uint32_t id = 0;
  if (const uint32_t n = ubGetBreakNumberAt(address)) id = 0x10000 + n;
  else if (const uint32_t d = ubGetDataBreakNumberAt(address)) id = 0x20000 + d;
  return g_reportBreak(id, 0);
}

void* resolveIn(void* module, const char* name) {
  void* raw = RawModule(module);
  return raw && name ? dlsym(raw, name) : nullptr;
}

// The version numbers of a file's "ProductVersion" ("%d, %d, %d, %d").
bool productVersion(const std::string& path, int32_t* a, int32_t* b, int32_t* c, std::string* name) {
  kzsys::VersionInfo info;
  int32_t v[3] = {0, 0, 0};
  bool ok = kzsys::read_version_info(path, info) && info.present;
  if (ok) std::sscanf(info.product_version.c_str(), "%d, %d, %d", &v[0], &v[1], &v[2]);
  if (a) *a = v[0];
  if (b) *b = v[1];
  if (c) *c = v[2];
  if (name) *name = ok ? info.product_name : std::string();
  return ok;
}
}  // namespace

extern "C" {

void YiiDebuggerSetCallbackReport_tif_rep_brk(void* module, const char* name) {
  ExportGuard guard;
  g_reportBreak = reinterpret_cast<ToolReport>(resolveIn(module, name));
  EngineLockGuard engine(EngineLock());
  ugSetReportHook(&reportHook);
}
void YiiDebuggerSetCallbackReport_tif_rep_pol(void* module, const char* name) { g_reportOthers[0] = resolveIn(module, name); }
void YiiDebuggerSetCallbackReport_tif_rep_cal(void* module, const char* name) { g_reportOthers[1] = resolveIn(module, name); }
void YiiDebuggerSetCallbackReport_tif_rep_log(void* module, const char* name) { g_reportOthers[2] = resolveIn(module, name); }

void YiiDebuggerEnableCallbackStatus_tif_rep_brk(void) {
  EngineLockGuard engine(EngineLock());
  ugEnableReport();
}
void YiiDebuggerDisableCallbackStatus_tif_rep_brk(void) {
  EngineLockGuard engine(EngineLock());
  ugDisableReport();
}
int32_t YiiDebuggerGetCallbackStatus_tif_rep_brk(void) {
  EngineLockGuard engine(EngineLock());
  return ugIsReportEnabled();
}
void YiiDebuggerEnableRegisterRefreshBeforeCallback_tif_rep_brk(void) {
  EngineLockGuard engine(EngineLock());
  ugEnableRegisterRefresh();
}
void YiiDebuggerDisableRegisterRefreshBeforeCallback_tif_rep_brk(void) {
  EngineLockGuard engine(EngineLock());
  ugDisableRegisterRefresh();
}
int32_t YiiDebuggerGetRegisterRefreshStatusBeforeCallback_tif_rep_brk(void) {
  EngineLockGuard engine(EngineLock());
  return ugIsRegisterRefresh();
}

void YiiDebuggerSetCallbackReport_EventPacket(void*, const char*) {}
void YiiDebuggerEnableCallbackStatus_EventPacket(void) {}
void YiiDebuggerDisableCallbackStatus_EventPacket(void) {}
int32_t YiiDebuggerGetCallbackStatus_EventPacket(void) { return 0; }
int32_t YiiDebuggerSetGoInterrupMask(YiWord, YiWord) { return 0; }
int32_t YiiDebuggerSetStepInterrupMask(YiWord, YiWord) { return 0; }

int32_t YiiDebuggerSetSpecialExecution(uint32_t count, uint32_t value, const void* list) {
  ExportGuard guard;
  if (count && !list) return -1;
  EngineLockGuard engine(EngineLock());
  const int r = ugSetSpecialExecution(value, count, static_cast<const UgSpecialEntry*>(list));
  if (r == 0) ugEnableSpecialExecution();
  return r;
}
void YiiDebuggerEnableStatusSpecialExecution(void) {
  EngineLockGuard engine(EngineLock());
  ugEnableSpecialExecution();
}
void YiiDebuggerDisableStatusSpecialExecution(void) {
  EngineLockGuard engine(EngineLock());
  ugDisableSpecialExecution();
}
int32_t YiiDebuggerGetStatusSpecialExecution(void) {
  EngineLockGuard engine(EngineLock());
  return ugIsSpecialExecution();
}

int32_t YiiDebuggerGetCallFunctionStatus(void) {
  ExportGuard guard;
  if (!started()) return 0;
  EngineLockGuard engine(EngineLock());
  return ufIsCallPending();
}

int32_t YiiDebuggerClearCallFunction(void) {
  ExportGuard guard;
  if (!started() || executing()) return -1;
  int r;
  {
    EngineLockGuard engine(EngineLock());
    r = ufEndCall();
    if (r != 0) dbgClearErrors();
  }
  Core()->winUpdater.WinMgrUpdateAll(0);
  return r;
}

// Every back-end reports word 0 of its architecture information as 2: the
// numbers of the running program's own file.
void YiiDebuggerGetDebuggerDLLVersion(int32_t* a, int32_t* b, int32_t* c) {
  productVersion(kzsys::program_path(), a, b, c, nullptr);
}

int32_t YiiDebuggerGetVirtualDebuggerDLLVersion(int32_t* a, int32_t* b, int32_t* c) {
  ExportGuard guard;
  std::string name;
  const std::string path = Core() ? Core()->targetLibraryPath : std::string();
  if (!productVersion(path, a, b, c, &name)) return -1;
  return name.find("profiler DLL 1.00") != std::string::npos ? 0 : -1;
}

}  // extern "C"

// ---- Performance analysis and cache: the back-end's functions, arguments
// passed unchanged (no module-state switch) ----

extern "C" {

int32_t YiiDebuggerInitializePAParameter(void) { return PqdiProfInitializeW(); }
int32_t YiiDebuggerSetPAParameter(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f,
                                  uint32_t g) {
  return PqdiProfSetParameterW(a, b, c, d, e, f, g);
}
int32_t YiiDebuggerGetPAParameter(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d, uint32_t* e, uint32_t* f,
                                  uint32_t* g, uint32_t* h, uint32_t* i) {
  return PqdiProfGetParameterW(a, b, c, d, e, f, g, h, i);
}
int32_t YiiDebuggerGetPATable(uint32_t kind, void* table, uint32_t* count) {
  return PqdiProfGetTableW(kind, table, count);
}
int32_t YiiDebuggerSetPATraceMode(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return PqdiProfSetTraceModeW(a, b, c, d);
}
int32_t YiiDebuggerGetPATraceMode(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d, uint32_t* e) {
  return PqdiProfGetTraceModeW(a, b, c, d, e);
}
int32_t YiiDebuggerGetPATraceTable(void* table, uint32_t* count) { return PqdiProfGetTraceTableW(table, count); }
int32_t YiiDebuggerGetMachineInformation(uint32_t kind, void* information, uint32_t* size) {
  return PqdiProfGetMachineInformationW(kind, information, size);
}
int32_t YiiDebuggerInvalidateCache(uint32_t kind, const void* address, uint32_t length) {
  return PqdiCacheInvalidateW(kind, static_cast<const TargetAddress*>(address), length);
}
int32_t YiiDebuggerGetCacheInformation(uint32_t kind, uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d,
                                       uint32_t* e, uint32_t* f, uint32_t* g) {
  return PqdiCacheGetInformationW(kind, a, b, c, d, e, f, g);
}

}  // extern "C"

// ---- Block lists ----

namespace {
int32_t blocks(bool write, uint8_t* buffer, const YiTifBlockList* list) {
  if (!buffer || !list) return kTifBadArgument;
  if (!started()) return kTifExecuting;
  EngineLockGuard engine(EngineLock());
  size_t at = 0;
  for (uint32_t i = 0; i < list->count; ++i) {
    const YiTifBlock& b = list->blocks[i];
    const TargetAddress a{b.address, 0, 0};
    const uint32_t got = write ? umWriteMemory(&a, 1, b.bytes, buffer + at) : umReadMemory(&a, 1, b.bytes, buffer + at);
    if (got == 0 && b.bytes != 0) {
      dbgClearErrors();
      return kTifBadArgument;
    }
    if (got != b.bytes) return shortTransferCode();
    at += b.bytes;
  }
  return kTifOk;
}
}  // namespace

extern "C" {

int32_t YiiDebugger_tif_get_bls(uint8_t* buffer, const YiTifBlockList* list, YiWord) {
  ExportGuard guard;
  return blocks(false, buffer, list);
}
int32_t YiiDebugger_tif_set_bls(const uint8_t* buffer, const YiTifBlockList* list, YiWord) {
  ExportGuard guard;
  return blocks(true, const_cast<uint8_t*>(buffer), list);
}

}  // extern "C"

// ---- Units ----

namespace {
// A text into a caller buffer of size in/out: 0; -4 when it does not fit
// (size-1 characters copied, size set to the text's length).
int32_t sizedCopy(const std::string& text, char* buffer, int32_t* size) {
  if (int32_t(text.size()) < *size) {
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
  }
  if (*size > 0) {
    std::memcpy(buffer, text.data(), size_t(*size - 1));
    buffer[*size - 1] = 0;
  }
  *size = int32_t(text.size());
  return -4;
}
}  // namespace

extern "C" int32_t YiiDebuggerGetUnitInformation(int32_t n, char* name, int32_t* nameSize, char* path,
                                                 int32_t* pathSize) {
  ExportGuard guard;
  if (!name || !nameSize) return -1;
  if (!started()) return -2;
  EngineLockGuard engine(EngineLock());
  if (n < 0 || n >= symGetUnitCount()) return -2;
  const char* unit = symGetUnitName(n);
  if (const int32_t r = sizedCopy(unit ? unit : "", name, nameSize)) return r;
  // The engine keeps no path of a unit.
  if (path && pathSize && *pathSize > 0) path[0] = 0;
  return 0;
}
