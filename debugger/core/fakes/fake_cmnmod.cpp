// Fake common-services and project-manager modules for the wrapper tests.
// FAKE_MODULE 1: a cmnmod that exports YciCmnDisplayString,
// YciCmnUpdateDebuggerInfo and YciFrmEnableMonitoring and, with
// FAKE_GET_INSTANCE, YciCmnGetDLLInstance, which hands out the fake prjmod
// named by KZ_FAKE_PRJMOD (absolute path) for slot 1. FAKE_MODULE 2: a
// prjmod that exports YciManDLLGetProject and YciManDLLGetMCUType.
// FakeModuleLog reads the record of calls.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string g_log;
}

FAKE_EXPORT const char* FakeModuleLog() { return g_log.c_str(); }
FAKE_EXPORT void FakeModuleClear() { g_log.clear(); }

#if FAKE_MODULE == 1
FAKE_EXPORT void YciCmnDisplayString(const char* text, int kind) {
  g_log += "YciCmnDisplayString " + std::to_string(kind) + " [" + text + "]\n";
}
FAKE_EXPORT void YciCmnUpdateDebuggerInfo(uint32_t kind, intptr_t data) {
  g_log += "YciCmnUpdateDebuggerInfo " + std::to_string(kind);
  if (data && kind == 0) {
    const auto* w = reinterpret_cast<const uint32_t*>(data);
    g_log += " " + std::to_string(w[0]) + " " + std::to_string(w[1]) + " " + std::to_string(w[272 / 4]) + " " +
             std::to_string(w[296 / 4]) + " " + std::to_string(w[300 / 4]);
  }
  g_log += "\n";
}
FAKE_EXPORT void YciFrmEnableMonitoring(int on) { g_log += "YciFrmEnableMonitoring " + std::to_string(on) + "\n"; }
#if FAKE_GET_INSTANCE
FAKE_EXPORT void* YciCmnGetDLLInstance(int slot) {
  g_log += "YciCmnGetDLLInstance " + std::to_string(slot) + "\n";
  const char* path = std::getenv("KZ_FAKE_PRJMOD");
  if (slot != 1 || !path) return nullptr;
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}
#endif
#endif

#if FAKE_MODULE == 2
FAKE_EXPORT int YciManDLLGetProject(char* buffer, int size) {
  const char name[] = "demo";
  if (size == 0) return sizeof name - 1;
  if (!buffer || size < static_cast<int>(sizeof name)) return 0;
  std::memcpy(buffer, name, sizeof name);
  return sizeof name;
}
FAKE_EXPORT int YciManDLLGetMCUType(char* buffer, int size) {
  const char name[] = "QC44010";
  if (!buffer || size < static_cast<int>(sizeof name)) return 0;
  std::memcpy(buffer, name, sizeof name);
  return sizeof name;
}
#endif
