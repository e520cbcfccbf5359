// The change-information exports, the same in every back-end on the
// framework: a back-end module compiles this file among its own exports.
#include "pqdi.h"
#include "pqdi_frame.h"

extern "C" {

using kzframe::Change;
int PqdiChangeInfGetMemory(void) { return kzframe::GetChange(Change::Memory); }
int PqdiChangeInfClearMemory(void) { kzframe::ClearChange(Change::Memory); return 0; }
int PqdiChangeInfSetMemory(void) { kzframe::SetChange(Change::Memory); return 0; }
int PqdiChangeInfGetRegister(void) { return kzframe::GetChange(Change::Register); }
int PqdiChangeInfClearRegister(void) { kzframe::ClearChange(Change::Register); return 0; }
int PqdiChangeInfSetRegister(void) { kzframe::SetChange(Change::Register); return 0; }
int PqdiChangeInfGetPC(void) { return kzframe::GetChange(Change::Pc); }
int PqdiChangeInfClearPC(void) { kzframe::ClearChange(Change::Pc); return 0; }
int PqdiChangeInfSetPC(void) { kzframe::SetChange(Change::Pc); return 0; }
int PqdiChangeInfGetSelReg(void) { return kzframe::GetChange(Change::SelectedRegister); }
int PqdiChangeInfClearSelReg(void) { kzframe::ClearChange(Change::SelectedRegister); return 0; }
int PqdiChangeInfSetSelReg(void) { kzframe::SetChange(Change::SelectedRegister); return 0; }
int PqdiChangeSetBusStatus(void) { kzframe::SetChange(Change::BusStatus); return 0; }
int PqdiChangeGetBusStatus(void) { return kzframe::GetChange(Change::BusStatus); }
int PqdiChangeClearBusStatus(void) { kzframe::ClearChange(Change::BusStatus); return 0; }

}  // extern "C"
