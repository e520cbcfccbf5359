// The peripheral-simulation plug-in: YiCmIO.so loaded from the back-end's
// own folder, its entries bound by name, started and stopped on the
// debugger's commands, the program's accesses and the run events forwarded
// to it, and the call-backs it may use from inside its entries.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "backend.h"
#include "fastsim/engine.h"
#include "kzfastsim/yiss.h"
#include "pqdi.h"
#include "pqdi_frame.h"

namespace fsback {
namespace {

// The plug-in's functions, null while not bound. The fields are not in the order of kNames; Slot
// pairs the two.
struct Entries {
  int (*initCommonHandle)(void*);
  int (*initDll)(void*, YissSettingsBlock*, uint32_t);
  int (*init)();
  int (*ready)();
  int (*end)();
  int (*setInfo)(YissInfo*, uint32_t, uint32_t, uint32_t);
  int (*resetEvent)();
  int (*readEvent)(YissReadRecord*);
  int (*writeEvent)(YissWriteRecord*);
  int (*insStartEvent)(YissInsRecord*);
  int (*insEndEvent)(uint32_t);
  int (*interruptEvent)(YissInterruptRecord*);
};
// Binding order of the names.
const char* const kNames[12] = {"InitDLL",          "InitCommonHandle",  "YISS_Init",          "YISS_Ready",
                                "YISS_End",         "YISS_Set_Info",     "YISS_Reset_Event",   "YISS_Read_Event",
                                "YISS_Write_Event", "YISS_Ins_Start_Event", "YISS_Ins_End_Event", "YISS_Interrupt_Event"};

// ready means the plug-in's initDll succeeded, bound that PluginLink found the run entries and
// gave them to the engine, started that the start command came and PluginExit has not followed.
struct Plugin {
  void* module = nullptr;
  // Must be set before the load that passes it on; PluginUnload clears it.
  void* commonHandle = nullptr;
  void* backendModule = nullptr;
  Entries e{};
  bool ready = false, bound = false, started = false;
  uint32_t eventSwitch = 1;
  // The plug-in receives this block's address, so it lives in the global instance.
  YissSettingsBlock settings{};
};
Plugin g_plugin;

// The order must match kNames entry for entry, or a function is stored under another one's type. i
// is 0 to 11.
void** Slot(Entries& e, int i) {
  void** slots[12] = {reinterpret_cast<void**>(&e.initDll),       reinterpret_cast<void**>(&e.initCommonHandle),
                      reinterpret_cast<void**>(&e.init),          reinterpret_cast<void**>(&e.ready),
                      reinterpret_cast<void**>(&e.end),           reinterpret_cast<void**>(&e.setInfo),
                      reinterpret_cast<void**>(&e.resetEvent),    reinterpret_cast<void**>(&e.readEvent),
                      reinterpret_cast<void**>(&e.writeEvent),    reinterpret_cast<void**>(&e.insStartEvent),
                      reinterpret_cast<void**>(&e.insEndEvent),   reinterpret_cast<void**>(&e.interruptEvent)};
  return slots[i];
}

// The engine passes plain numbers, so the record is built here; the address of extraCycles in it
// lets the plug-in add cycles.
void InterruptEvent(uint32_t vector, uint32_t cycleLow) {
  YissInterruptRecord r{vector, cycleLow, 0, &kzfs::extraCycles};
  g_plugin.e.interruptEvent(&r);
}

uint32_t SizeOf(uint32_t kind) {
  // The low three bits give the size and anything but 1, 2 or 4 counts as a word: 0x42 gives 2,
  // 0x40 gives 4.
  const uint32_t n = kind & 7;
  return n == 1 || n == 2 || n == 4 ? n : 4;
}

// The program's accesses, handed to the plug-in's read and write events.
uint32_t AccessHook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo, uint32_t, uint32_t* wait,
                    uint32_t attr) {
  const uint32_t size = SizeOf(kind);
  // A word is handled apart because shifting a 32-bit value by 32 is undefined; size 2 gives
  // 0xFFFF.
  const uint32_t mask = size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
  uint32_t w = 0, value = *data & mask;
  int r = 1;
  if ((kind & 0xF0) == 0x20) {
    YissWriteRecord rec{address, size, value, cycLo, 0, &w, attr};
    r = g_plugin.e.writeEvent(&rec);
  } else {
    // value starts as the caller's data, so a plug-in that leaves it alone changes nothing. Only
    // the accessed low bytes are merged back: 0x11223344 with a byte 0xAB becomes 0x112233AB.
    YissReadRecord rec{address, size, cycLo, 0, &value, &w, (kind & 0xF0) == 0x40 ? 0 : attr};
    r = g_plugin.e.readEvent(&rec);
    // For this kind the plug-in's answer is dropped and 0 returned; its wait and data still count.
    if ((kind & 0xF0) == 0x40) r = 0;
    *data = (*data & ~mask) | (value & mask);
  }
  *wait = w;
  return uint32_t(r);
}

}  // namespace

void PluginFillSettings() {
  const ChipSettings& c = Chip();
  YissSettingsBlock& s = g_plugin.settings;
  s.icrCount = c.maxInt;
  s.attributeMask = 4095;
  s.delayedIntRegister = c.dirAddress;
  // A negative number becomes 0, as the field is unsigned.
  s.delayedIntNumber = c.dirNumber < 0 ? 0 : uint32_t(c.dirNumber);
  s.icrBase = c.icrStart;
}

void PluginSetArchFileName(const char* name) {
  // A null name clears the field. The last byte is never written and starts as zero, so the string
  // stays terminated.
  std::strncpy(g_plugin.settings.archFileName, name ? name : "", sizeof g_plugin.settings.archFileName - 1);
}
const char* PluginArchFileName() { return g_plugin.settings.archFileName; }

// Run after a load to connect the plug-in. The engine's pointers are cleared first and set only
// when every run entry is present, so it never holds a partial set.
void PluginLink() {
  kzfs::Engine& g = kzfs::g;
  g.pluginInsStart = nullptr;
  g.pluginInsEnd = nullptr;
  g.pluginReadEvent = nullptr;
  g.pluginWriteEvent = nullptr;
  g.pluginInterrupt = nullptr;
  g_plugin.bound = g_plugin.ready && g_plugin.e.init && g_plugin.e.ready && g_plugin.e.end && g_plugin.e.setInfo &&
                   g_plugin.e.resetEvent && g_plugin.e.readEvent && g_plugin.e.writeEvent &&
                   g_plugin.e.insStartEvent && g_plugin.e.insEndEvent && g_plugin.e.interruptEvent;
  if (g_plugin.bound) {
    g.pluginInsStart = g_plugin.e.insStartEvent;
    g.pluginInsEnd = g_plugin.e.insEndEvent;
    g.pluginReadEvent = g_plugin.e.readEvent;
    g.pluginWriteEvent = g_plugin.e.writeEvent;
    g.pluginInterrupt = InterruptEvent;
  }
  kzfs::SetPluginAccessHook(g_plugin.bound ? AccessHook : nullptr);
  PluginUpdateActive();
  // Takes effect at once here; PluginUpdateActive alone changes only pluginEnabled, which the
  // engine picks up at its next slice or step.
  g.pluginActive = g.pluginEnabled;
}

void PluginUpdateActive() { kzfs::g.pluginEnabled = g_plugin.bound && g_plugin.ready && g_plugin.eventSwitch ? 1 : 0; }

// Without a ready plug-in the result is 0 and *value is left untouched.
int PluginStatus(uint32_t* value) {
  if (!g_plugin.ready) return 0;
  *value = g_plugin.eventSwitch;
  return 1;
}

// Ignored until a plug-in is ready; each successful load turns the switch back on.
void PluginSetSwitch(uint32_t on) {
  if (!g_plugin.ready) return;
  g_plugin.eventSwitch = on;
  PluginUpdateActive();
}

int PluginCommand3(uint32_t data) {
  if (data == 1) {
    if (g_plugin.e.ready) g_plugin.e.ready();
    return 0;
  }
  if (data != 2) return 0;
  // From here until PluginExit resets are forwarded to the plug-in.
  g_plugin.started = true;
  YissInfo info{16, Chip().maxInt};
  // The plug-in gets its interrupt information before init runs; a nonzero result from init
  // becomes -1.
  if (g_plugin.e.setInfo) g_plugin.e.setInfo(&info, 0, 0, 0);
  if (g_plugin.e.init && g_plugin.e.init() != 0) return -1;
  return 0;
}

void PluginResetEvent() {
  if (g_plugin.started && g_plugin.e.resetEvent) g_plugin.e.resetEvent();
}

void PluginEnd() {
  if (g_plugin.e.end) g_plugin.e.end();
}

void PluginUnload() {
  // The hook and the event flags go before dlclose, since the engine could otherwise call into
  // unmapped code.
  kzfs::SetPluginAccessHook(nullptr);
  kzfs::g.pluginEnabled = kzfs::g.pluginActive = 0;
  if (g_plugin.module) dlclose(g_plugin.module);
  g_plugin.module = nullptr;
  g_plugin.commonHandle = nullptr;
  // Null entries make the later calls skip themselves, as PluginCommand3, PluginResetEvent and
  // PluginEnd test them.
  g_plugin.e = Entries{};
  g_plugin.ready = g_plugin.bound = false;
}

void PluginExit() { g_plugin.started = false; }

}  // namespace fsback

extern "C" {

int PqdiDllSetCommonHandle(void* handle) {
  fsback::g_plugin.commonHandle = handle;
  // The result is the handle cut to an int, so on a 64-bit host it is not the full pointer.
  return int(reinterpret_cast<uintptr_t>(handle));
}

int PqdiDllInitPeripheral(void* module) {
  using fsback::g_plugin;
  g_plugin.backendModule = module;
  // Only the plug-in beside this back-end, by its absolute path.
  Dl_info info{};
  // The address of this very function leads dladdr to the file of the library holding it. Trouble
  // finding or opening the plug-in gives 4, a failed binding or initialisation -1.
  if (!dladdr(reinterpret_cast<void*>(&PqdiDllInitPeripheral), &info) || !info.dli_fname) return 4;
  char real[PATH_MAX];
  // Resolves symbolic links, so the folder searched is that of the real file.
  if (!realpath(info.dli_fname, real)) return 4;
  std::string path = real;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return 4;
  path = path.substr(0, slash + 1) + "YiCmIO.so";
  // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a run; RTLD_LOCAL
  // keeps the plug-in's names from other libraries.
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) return 4;
  kzframe::HostOutputLine(path.c_str());
  // dlopen returns the same handle for a library already loaded, so only a different one is
  // closed.
  if (g_plugin.module && g_plugin.module != lib) dlclose(g_plugin.module);
  g_plugin.module = lib;
  g_plugin.e = fsback::Entries{};
  for (int i = 0; i < 12; ++i) {
    void* f = dlsym(lib, fsback::kNames[i]);
    if (!f) return -1;
    *fsback::Slot(g_plugin.e, i) = f;
  }
  fsback::PluginFillSettings();
  // The settings and the common handle must be in place before initDll is called.
  g_plugin.e.initCommonHandle(g_plugin.commonHandle);
  if (g_plugin.e.initDll(module, &g_plugin.settings, 0) != 0) {
    // The entries are emptied so that no later command reaches a plug-in that refused to start;
    // module stays set for PluginUnload to close.
    g_plugin.e = fsback::Entries{};
    return -1;
  }
  g_plugin.ready = true;
  g_plugin.eventSwitch = 1;
  return 0;
}

// ------------------------------------------------------------ call-backs for the plug-in
__attribute__((visibility("default"))) int Pqdi_Read_Memory(TargetAddress* address, uint32_t unit, uint32_t* count, void* buffer) {
  // unit is a shift: 0, 1 or 2 for 1, 2 or 4 bytes. A null count or a larger unit reads nothing
  // and returns 0.
  if (!count || unit > 2) return 0;
  const uint32_t size = 1u << unit;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  for (uint32_t k = 0; k < *count; ++k) {
    // The caller's address moves along and is left on the last unit, or on the one that failed:
    // three halfwords from 0x100 leave 0x104.
    if (k) address->offset += size;
    uint8_t b[4] = {};
    uint32_t units = 0, failed = 0;
    const uint32_t r = kzfs::ReadMemoryUnits(address->offset, unit, 1, b, &units, &failed);
    if (r != kzfs::kOk) return int(r);
    uint32_t v = 0;
    // Target memory is big-endian: bytes 12 34 become the host value 0x1234. The memcpy below lets
    // the buffer be unaligned.
    for (uint32_t i = 0; i < size; ++i) v = v << 8 | b[i];
    if (size == 1) {
      out[k] = uint8_t(v);
    } else if (size == 2) {
      const uint16_t h = uint16_t(v);
      std::memcpy(out + 2 * k, &h, 2);
    } else {
      std::memcpy(out + 4 * k, &v, 4);
    }
  }
  return 0;
}

__attribute__((visibility("default"))) int Pqdi_Write_Memory(TargetAddress* address, uint32_t unit, uint32_t count, const void* buffer) {
  if (unit > 2) return 0;
  const uint32_t size = 1u << unit;
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  for (uint32_t k = 0; k < count; ++k) {
    if (k) address->offset += size;
    uint32_t v = 0;
    if (size == 1) {
      v = in[k];
    } else if (size == 2) {
      uint16_t h;
      std::memcpy(&h, in + 2 * k, 2);
      v = h;
    } else {
      std::memcpy(&v, in + 4 * k, 4);
    }
    uint8_t b[4];
    // The reverse of the read: the most significant byte goes first, so 0x1234 is stored as 12 34.
    for (uint32_t i = 0; i < size; ++i) b[i] = uint8_t(v >> (8 * (size - 1 - i)));
    // Takes the unit in bytes, unlike ReadMemoryUnits, which takes the shift.
    const uint32_t r = kzfs::WriteMemoryUnits(address->offset, size, 1, b);
    if (r != kzfs::kOk) return int(r);
    // Marked after each unit, so units written before a later failure are reported too.
    kzframe::SetChange(kzframe::Change::Memory);
  }
  return 0;
}

__attribute__((visibility("default"))) int Pqdi_Read_Register(uint32_t id, uint32_t* value) { return int(kzfs::ReadRegisterForDebugger(id, value)); }
__attribute__((visibility("default"))) int Pqdi_Write_Register(uint32_t id, uint32_t value) { return int(kzfs::WriteRegisterForDebugger(id, value)); }
__attribute__((visibility("default"))) int Pqdi_Occur_Interrupt(uint32_t count, const uint32_t* vectors) { return int(kzfs::RaiseInterrupts(count, vectors)); }
__attribute__((visibility("default"))) int Pqdi_Request_Abort(void) {
  // Only raises the flag, atomically because another thread may do it while a run goes on.
  kzfs::AbortFlag(kzfs::g).store(1, std::memory_order_relaxed);
  return 0;
}
__attribute__((visibility("default"))) int Pqdi_Clear_Cycle(void) {
  kzfs::ClearTimers();
  return 0;
}
__attribute__((visibility("default"))) int Pqdi_Reset_MCU(uint32_t kind) {
  if (kind != 0) return kzframe::ReportNotSupported();
  const uint32_t r = kzfs::ResetCpu();
  // The plug-in hears of the reset from here only when no run is under way.
  if (!kzfs::g.running) fsback::PluginResetEvent();
  return r == kzfs::kOk ? 0 : -1;
}

}  // extern "C"

// Each call-back of the plug-in header's table, of its type.
#define KZ_YISS_CALLBACK_TYPE_(name, type) static_assert(std::is_same_v<decltype(&name), type>, #name);
// A call-back whose signature differs from the header's type stops the build here.
YISS_BACKEND_CALLBACKS(KZ_YISS_CALLBACK_TYPE_)
#undef KZ_YISS_CALLBACK_TYPE_
