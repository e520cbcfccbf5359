// The link entries that every back-end on the communication library answers
// alike (the emulator and monitor modules): the device close and frame log,
// the block sizes and the link-mode settings. A back-end module compiles
// this file among its own exports.
#include "kzcomm/short_commands.h"
#include "kzcomm/trans.h"
#include "pqdi.h"

extern "C" {

int PqdiDeviceClose(void) { return kzcomm::TransCloseDevice(); }
int PqdiDeviceSetMonitor(uint32_t flag) {
  kzcomm::TransSetFrameLog(int32_t(flag));
  return int(flag);
}
int PqdiDeviceReportStatus(uint32_t, uint32_t) { return 0; }
int PqdiEnvSetComNumber(uint32_t send, uint32_t receive) { return kzcomm::SetComNumber(send, receive); }
int PqdiEnvReadComNumber(uint32_t* send, uint32_t* receive) { return kzcomm::ReadComNumber(send, receive); }
int PqdiEnvSetMonitorProtocol(uint32_t value) { return kzcomm::SetMonitorProtocol(int32_t(value)); }
int PqdiEnvGetMonitorProtocol(void) { return kzcomm::GetMonitorProtocol(); }
int PqdiEnvChangeMonitorProtocol(uint32_t value) { return kzcomm::ChangeMonitorProtocol(int32_t(value)); }
int PqdiEnvSetMonitorCommFormat(uint32_t value) { return kzcomm::SetMonitorCommFormat(int32_t(value)); }
int PqdiEnvGetMonitorCommFormat(void) { return kzcomm::GetMonitorCommFormat(); }

}  // extern "C"
