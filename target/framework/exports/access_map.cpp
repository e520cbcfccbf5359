// The memory access map's exports, the same in every back-end on the framework:
// each back-end module compiles this file among its own exports.
#include "pqdi.h"
#include "pqdi_access_map.h"
#include "pqdi_frame.h"

namespace {
#ifdef KZ_BACKEND_VERIFY
// A back-end with its own verify flag: the mode register is written with it off.
int ReadVerify(uint32_t* flag) { return PqdiEnvReadVerify(flag); }
int SetVerify(uint32_t flag) { return PqdiEnvSetVerify(flag); }
#else
// The simulator does not support the verify entries, so a set mode register
// is never written (error 1 twice).
int ReadVerify(uint32_t*) { return kzframe::ReportNotSupported(); }
int SetVerify(uint32_t) { return kzframe::ReportNotSupported(); }
#endif
}  // namespace

extern "C" {

int PqdiMemInitAccessBusWidth(void) { return kzframe::InitAccessBusWidth(); }
int PqdiMemSetAccessBusWidth(const PqdiRange* range, uint32_t widthCode) {
  return kzframe::SetAccessBusWidth(range, widthCode);
}
int PqdiMemInitAccessBusWidth2(void) { return kzframe::InitAccessBusWidth2(); }
int PqdiMemSetAccessBusWidth2(const PqdiRange* range, uint32_t widthCode) {
  return kzframe::SetAccessBusWidth2(range, widthCode);
}
int PqdiMemGetAccessBusWidth2(int32_t index, PqdiRange* range, uint32_t* widthCode) {
  return kzframe::GetAccessBusWidth2(index, range, widthCode);
}
int PqdiMemClrAccessBusWidth2(int32_t index) { return kzframe::ClrAccessBusWidth2(index); }
int PqdiMemInitAccessArea(void) { return kzframe::InitAccessArea(); }
int PqdiMemSetAccessArea(const TargetAddress* start, const TargetAddress* end) {
  return kzframe::SetAccessArea(start, end);
}
int PqdiMemInitInaccessibleArea(void) { return kzframe::InitInaccessibleArea(); }
int PqdiMemSetInaccessibleArea(const PqdiRange* range, uint32_t flag) {
  return kzframe::SetInaccessibleArea(range, flag);
}
int PqdiMemGetInaccessibleArea(int32_t index, PqdiRange* range, uint32_t* flag) {
  return kzframe::GetInaccessibleArea(index, range, flag);
}
int PqdiMemClrInaccessibleArea(int32_t index) { return kzframe::ClrInaccessibleArea(index); }
int PqdiMemEnableInaccessibleArea(int32_t index) { return kzframe::EnableInaccessibleArea(index); }
int PqdiMemDisableInaccessibleArea(int32_t index) { return kzframe::DisableInaccessibleArea(index); }
int PqdiMemInitModeRegister(void) { return kzframe::InitModeRegister(); }
int PqdiMemSetModeRegister(const TargetAddress* address, uint32_t value, uint32_t) {
  return kzframe::SetModeRegister(address, value);
}
int PqdiMemWriteModeRegister(void) { return kzframe::WriteModeRegister(ReadVerify, SetVerify, PqdiMemWrite); }
int PqdiMemChkAccessRangeF(const PqdiRange* first, const TargetAddress* secondStart, TargetAddress* resume,
                           uint32_t widthCode) {
  return kzframe::CheckRangeForward(first, secondStart, resume, widthCode);
}
int PqdiMemChkAccessRangeB(const PqdiRange* first, const TargetAddress* secondStart, TargetAddress* resume,
                           uint32_t widthCode) {
  return kzframe::CheckRangeBackward(first, secondStart, resume, widthCode);
}
int PqdiMemCheckAccessMap(const TargetAddress* start, uint32_t length, uint32_t widthBytes) {
  return kzframe::CheckAccessMap(start, length, widthBytes);
}

}  // extern "C"
