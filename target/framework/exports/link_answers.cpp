// The entries that the link back-ends on the framework (the emulator and
// monitor modules) answer alike, from the framework alone: a back-end
// module compiles this file among its own exports.
#include <string>

#include "pqdi.h"
#include "pqdi_access_map.h"
#include "pqdi_frame.h"
#include "pqdi_services.h"

namespace {
uint32_t g_backEndData[4];
std::string& ArchFileName() {
  static std::string name;
  return name;
}
}  // namespace

extern "C" {

int PqdiDllInitPeripheral(void*) { return 4; }  // no peripheral plug-in
int PqdiDllExit(void) { return 0; }
int PqdiDllGetArchInformation(PqdiArchInfo* info) {
  kzframe::FillArchInfo(info, g_backEndData);
  return 0;
}
int PqdiEnvSetResetAfterMode(uint32_t mode, const TargetAddress* address, uint32_t value) {
  kzframe::ResetSettings& r = kzframe::ResetMode();
  r.afterSet = mode != 0 && address != nullptr;
  if (address) r.afterAddress = *address;
  r.afterValue = value;
  return 0;
}
int PqdiEnvGetResetAfterMode(TargetAddress* address, uint32_t* value) {
  const kzframe::ResetSettings& r = kzframe::ResetMode();
  if (!r.afterSet) return 0;
  *address = r.afterAddress;
  *value = r.afterValue;
  return 1;
}
int PqdiEnvSetModePin(uint32_t value) {
  kzframe::ResetMode().modePin = value;
  return 0;
}
int PqdiEnvGetModePin(void) { return int(kzframe::ResetMode().modePin); }
int PqdiInitIsDebugSession(void) { return kzframe::IsDebugSession(); }
int PqdiEnvSetArchFileName(const char* name) {
  ArchFileName() = name ? name : "";
  return 0;
}
const char* PqdiEnvReadArchFileName(void) { return ArchFileName().c_str(); }
int PqdiEnvReadILMax(void) { return int(kzframe::GetIlMax()); }
int PqdiEnvReadILMSft(void) { return int(kzframe::GetIlmShift()); }
int PqdiEnvCheckILM(uint16_t) { return 1; }
int PqdiMapMemChk(const UmMapArea*) { return 7; }
int PqdiMapRead(uint32_t* count, UmMapArea* areas) { return kzframe::PartitionAreas(count, areas); }
int PqdiMapChkGuard(void) { return kzframe::AccessListInUse() || kzframe::HasInaccessibleAreas() ? 1 : 0; }
int PqdiMapChkAccessGuard(void) { return kzframe::AccessListInUse() || kzframe::HasInaccessibleAreas() ? 1 : 0; }
int PqdiProfInitializeAnalysisInformation(uint32_t) { return -1; }
int PqdiProfGetAnalysisInformation(uint32_t, void*) { return -1; }
int PqdiRegReadEx(uint32_t, uint16_t, void*) { return -1; }
int PqdiRegWriteEx(uint32_t, uint16_t, const void*) { return -1; }
int PqdiExecOneMCU(void) { return 0; }
int PqdiExecChkStepGo(void) { return 1; }
int PqdiExecChkStepOver(void) { return 0; }
int PqdiEnvGetStatus(uint32_t, uint32_t* value, uint32_t* second) {
  if (value) *value = 0;
  if (second) *second = 0;
  return 0;
}
int PqdiExecPermitToAccessTargetResource(void) {
  kzframe::SetTargetResource(true);
  return 0;
}
int PqdiExecForbidToAccessTragetResource(void) {
  kzframe::SetTargetResource(false);
  return 0;
}
int PqdiMemFuncAccessBusWidth(void) { return 1; }
int PqdiMemReadHighSpeed(const TargetAddress*, uint32_t, uint32_t* count) {
  if (count) *count = 0;
  return -1;
}
int PqdiMemWriteHighSpeed(const TargetAddress*, uint32_t, uint32_t* count) {
  if (count) *count = 0;
  return -1;
}
int PqdiEnvCondExecJudgeA(const TargetAddress*, uint32_t*) { return 1; }
int PqdiEnvCondExecJudgeCC(const TargetAddress*, uint32_t*) { return 1; }
int PqdiDecodeTable_fix(void) { return 0; }
int PqdiDecodeDisasm(const TargetAddress* address, uint16_t available, const uint8_t* code, uint32_t* length,
                     uint32_t textSize, char* text, uint32_t) {
  return kzframe::DecodeDisasmOfChip(address, available, code, length, textSize, text);
}
int PqdiDecodeInsLen(const uint8_t* code) { return kzframe::DecodeInsLenOfChip(code); }
int PqdiOtherGetAnlError(int32_t result, const uint8_t* reply) { return kzframe::CheckReply(result, reply); }

}  // extern "C"
