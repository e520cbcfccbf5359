// A peripheral-simulation plug-in for the tests: it records its calls,
// answers a read of 0x300 with 0x5A, swallows writes to 0x302, adds 7 extra
// cycles to each interrupt and can ask for an abort after N instructions.
// Built without its interrupt event (KZFS_TEST_PARTIAL) it is incomplete;
// built with KZFS_TEST_EMPTY its access and instruction events do nothing
// but answer (ordinary memory), for the floor of the calls themselves.
#include <dlfcn.h>

#include <string>

#include "kzfastsim/yiss.h"

namespace {
std::string g_log;
PqdiRequestAbortFn g_abort = nullptr;
PqdiReadMemoryFn g_read = nullptr;
int g_abortAt = -1;
void Log(const std::string& s) { g_log += s + "\n"; }
}  // namespace

extern "C" {

__attribute__((visibility("default"))) const char* TestPluginLog() { return g_log.c_str(); }
__attribute__((visibility("default"))) void TestPluginClear() { g_log.clear(); }
__attribute__((visibility("default"))) void TestPluginAbortAt(int n) { g_abortAt = n; }

__attribute__((visibility("default"))) int InitCommonHandle(void*) {
  Log("InitCommonHandle");
  return 0;
}
__attribute__((visibility("default"))) int InitDLL(void* module, YissSettingsBlock* settings, uint32_t) {
  g_abort = reinterpret_cast<PqdiRequestAbortFn>(dlsym(module, "Pqdi_Request_Abort"));
  g_read = reinterpret_cast<PqdiReadMemoryFn>(dlsym(module, "Pqdi_Read_Memory"));
  Log("InitDLL " + std::to_string(settings->attributeMask) + (g_abort && g_read ? " bound" : " unbound"));
  return 0;
}
__attribute__((visibility("default"))) int YISS_Set_Info(YissInfo* info, uint32_t, uint32_t, uint32_t) {
  Log("YISS_Set_Info " + std::to_string(info->sixteen));
  return 0;
}
__attribute__((visibility("default"))) int YISS_Init(void) {
  Log("YISS_Init");
  return 0;
}
__attribute__((visibility("default"))) int YISS_Ready(void) {
  Log("YISS_Ready");
  return 0;
}
__attribute__((visibility("default"))) int YISS_End(void) {
  Log("YISS_End");
  return 0;
}
__attribute__((visibility("default"))) int YISS_Reset_Event(void) {
  Log("YISS_Reset_Event");
  return 0;
}
#ifdef KZFS_TEST_EMPTY
__attribute__((visibility("default"))) int YISS_Read_Event(YissReadRecord*) { return 1; }
__attribute__((visibility("default"))) int YISS_Write_Event(YissWriteRecord*) { return 1; }
__attribute__((visibility("default"))) int YISS_Ins_Start_Event(YissInsRecord*) { return 0; }
__attribute__((visibility("default"))) int YISS_Ins_End_Event(uint32_t) { return 0; }
#else
__attribute__((visibility("default"))) int YISS_Read_Event(YissReadRecord* r) {
  if (r->address != 0x300) return 1;
  *r->value = 0x5A;
  Log("read 300 " + std::to_string(r->size));
  return 0;
}
__attribute__((visibility("default"))) int YISS_Write_Event(YissWriteRecord* r) {
  if (r->address != 0x302) return 1;
  Log("write 302 " + std::to_string(r->value));
  return 0;
}
__attribute__((visibility("default"))) int YISS_Ins_Start_Event(YissInsRecord*) { return 0; }
__attribute__((visibility("default"))) int YISS_Ins_End_Event(uint32_t) {
  if (g_abortAt > 0 && --g_abortAt == 0 && g_abort) g_abort();
  return 0;
}
#endif
#ifndef KZFS_TEST_PARTIAL
__attribute__((visibility("default"))) int YISS_Interrupt_Event(YissInterruptRecord* r) {
  *r->extraCycles = 7;
  Log("interrupt " + std::to_string(r->vector));
  return 0;
}
#endif

}  // extern "C"
