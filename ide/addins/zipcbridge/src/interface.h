// CInterface: zipcbridge's only way into the other modules. 126 services
// bound by name, in member order: 7 common, 17 project manager, 6 OS
// configurator, 7 frame, 58 debugger, the data-break question and 30
// functions of the VIDA access library. An unbound service is not called
// and yields its default (-2 for the debugger's operations, 0 else).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kzaddin/frame.h"
#include "kzdbgmod/exports.h"
#include "kzshell/names.h"
#include "kzsys/wrap.h"

namespace zipc {

using kzshell::ModuleRef;
using W = intptr_t;

#define ZIPC_CMN_NAMES(X)                                    \
  X(YciCmnGetDLLInstance, ModuleRef, (int32_t), nullptr)     \
  X(YciCmnDisplayString, int32_t, (const char*, int32_t), 0) \
  X(YciCmnGetPageParent, W, (), 0)                           \
  X(YciCmnDockAddPage, int32_t, (W, W, W, W), 0)             \
  X(YciCmnDockRemovePage, int32_t, (W), 0)                   \
  X(YciCmnDockRemovePage2, int32_t, (W), 0)                  \
  X(YciCmnCanSaveFile, int32_t, (const char*), 0)

#define ZIPC_MAN_NAMES(X)                                                            \
  X(YciManDLLGetProject, int32_t, (char*, int32_t), 0)                               \
  X(YciManDLLGetProjectDir, int32_t, (char*, int32_t), 0)                            \
  X(YciManDLLGetProjectFilename, int32_t, (char*, int32_t), 0)                       \
  X(YciManNewProject, int32_t, (const char*, const char*, const char*, const char*, int32_t), 0) \
  X(YciManDLLOpenProject, int32_t, (const char*), 0)                                 \
  X(YciManDLLAddMember, int32_t, (const char*, int32_t, int32_t), 0)                 \
  X(YciManDLLDelMember, int32_t, (const char*, int32_t), 0)                          \
  X(YciManDLLGetWorkspaceFilename, int32_t, (char*, int32_t), 0)                     \
  X(YciManDLLGetProjectFilenameList, const char*, (W*), nullptr)                     \
  X(YciManDLLGetPrjPagePosition, W, (W, const char*), 0)                             \
  X(YciManDLLSetActiveProject, void, (const char*), )                                \
  X(YciManDLLAddExistPrjToWsp, int32_t, (const char*, int32_t), 0)                   \
  X(YciManDLLAddMemberPRJ, int32_t, (W, const char*, int32_t, int32_t, W), 0)        \
  X(YciManAddNewProject2, int32_t, (const char*, const char*, const char*, const char*, int32_t), 0) \
  X(YciManNewWorkspace, int32_t, (const char*, const char*), 0)                      \
  X(YciManDLLGetProjectType, int32_t, (), 0)                                         \
  X(YciManDLLDelFolder, int32_t, (const char*), 0)

#define ZIPC_KCF_NAMES(X)                                   \
  X(YciKcfGetFirstFilename, W, (W), 0)                      \
  X(YciKcfGetNextFilename, W, (W, W, W, W), 0)              \
  X(YciKcfRegisterKcfFileToProject, int32_t, (W), 0)        \
  X(YciKcfConvertIniToKcf, void, (const char*, char*, W), ) \
  X(YciKcfConvertKcfToIni, void, (const char*, char*, W), ) \
  X(YciKcfAddProjectType, int32_t, (W, W, W), 0)

#define ZIPC_FRM_NAMES(X)                                       \
  X(YciFrmGetVersion, void, (int32_t*, int32_t*), )             \
  X(YciFrmGetDebugMode, int32_t, (), 0)                         \
  X(YciFrmOpenSourceFile, int32_t, (const char*, int32_t), 0)   \
  X(YciFrmGetAppInfo, void, (char*), )                          \
  X(YciFrmGetKindOfDebugger, int32_t, (), 0)                    \
  X(YciFrmGetKindOfChip, int32_t, (), 0)                        \
  X(YciFrmGetVWBClassName, int32_t, (char*, int32_t), 0)

#define ZIPC_DEB_NAMES(X)                                                                  \
  X(YciDebGetVersion, void, (int32_t*, int32_t*), )                                        \
  X(YciDebOpenSourceWindow, int32_t, (const char*, int32_t), 0)                            \
  X(YciDebLoadTargetFile, int32_t, (), -2)                                                 \
  X(YciDebGetFirstSourceWindow, W, (), 0)                                                  \
  X(YciDebGetNextSourceWindow, W, (W*), 0)                                                 \
  X(YciDebGetActiveSourceWindow, W, (), 0)                                                 \
  X(YciDebSetBreakpoint, int32_t, (YiDebBreakInfo*), -2)                                   \
  X(YciDebGetFirstBreakpoint, W, (int32_t), 0)                                             \
  X(YciDebGetNextBreakpoint, int32_t, (W*, YiDebBreakInfo*), -2)                           \
  X(YciDebGetExecuteLine, int32_t, (char*, int32_t*), -2)                                  \
  X(YciDebGo, void, (), )                                                                  \
  X(YciDebStepInto, void, (), )                                                            \
  X(YciDebStepOver, void, (), )                                                            \
  X(YciDebStepOut, void, (), )                                                             \
  X(YciDebReset, void, (), )                                                               \
  X(YciDebStop, void, (), )                                                                \
  X(YciDebSetMemory, int16_t, (uint32_t, W, int32_t), 0)                                   \
  X(YciDebGetMemory, int16_t, (uint32_t, uint32_t*, int32_t), 0)                           \
  X(YciDebSymbolToAddress, int32_t, (uint32_t*, const YiDebSymbolQuery*), 0)               \
  X(YciDebAddressToSymbol, int32_t, (uint32_t, const YiDebSymbolQuery*), 0)                \
  X(YciDebGetFirstPathList, int32_t, (), 0)                                                \
  X(YciDebGetNextPathList, int32_t, (W*, char*), 0)                                        \
  X(YciDebGetFirstFuncList, int32_t, (), 0)                                                \
  X(YciDebGetNextFuncList, int32_t, (int32_t*, char*, YiDebStringList*), 0)                \
  X(YciDebGetFirstSourceList, int32_t, (), 0)                                              \
  X(YciDebGetNextSourceList, int32_t, (int32_t*, char*), 0)                                \
  X(YciDebGetErrorMessage, void, (char*), )                                                \
  X(YciDebExecCommand, int32_t, (const char*), -2)                                         \
  X(YciDebExecCall, W, (const char*), 0)                                                   \
  X(YciDebRefreshWindows, void, (), )                                                      \
  X(YciDebGetSymbolSize, int32_t, (uint32_t*, uint32_t*, const YiDebSymbolQuery*), 0)      \
  X(YciDebGetSymbolValue, int32_t, (char*, uint32_t*, int32_t*, const YiDebSymbolQuery*), 0) \
  X(YciDebIsExecuting, int32_t, (), 0)                                                     \
  X(YciDebGetBreakInformation, void, (YiDebBreakInfo*), )                                  \
  X(YciDebHasDebugInfo, int32_t, (), 0)                                                    \
  X(YciDebIsPrintErrorToDialog, void, (int32_t*), )                                        \
  X(YciDebSetPrintErrorToDialog, void, (int32_t), )                                        \
  X(YciDebInitEvent, int32_t, (), -2)                                                      \
  X(YciDebSetEvent, int32_t, (const YiDebBreakInfo*), -2)                                  \
  X(YciDebCancelEvent, int32_t, (int32_t, const uint32_t*), -2)                            \
  X(YciDebEnableEvent, int32_t, (int32_t, const uint32_t*), -2)                            \
  X(YciDebDisableEvent, int32_t, (int32_t, const uint32_t*), -2)                           \
  X(YciDebInitSequence, int32_t, (), -2)                                                   \
  X(YciDebSetSequenceEvent, int32_t, (int32_t, int32_t, int32_t, int32_t, int32_t), -2)    \
  X(YciDebCancelSequenceEvent, int32_t, (int32_t, int32_t), -2)                            \
  X(YciDebGetIOPortCount, int32_t, (int32_t), 0)                                           \
  X(YciDebSetIOPort, int32_t, (int32_t, uint32_t, int32_t), 0)                             \
  X(YciDebCancelIOPort, int32_t, (int32_t, uint32_t), 0)                                   \
  X(YciDebResetIOPort, void, (int32_t), )                                                  \
  X(YciDebGetIOMaxPort, int32_t, (int32_t), 0)                                             \
  X(YciDebSetExtInt, int32_t, (int32_t, int32_t, uint32_t), 0)                             \
  X(YciDebDelExtInt, int32_t, (int32_t), 0)                                                \
  X(YciDebGetExtInt, int32_t, (int32_t, int32_t*, uint32_t*), 0)                           \
  X(YciDebGetTotalCycle, int32_t, (uint32_t*, uint32_t*), 0)                               \
  X(YciDebClearCycle, int32_t, (), 0)                                                      \
  X(YciDebSetTimeout, int32_t, (int32_t, uint32_t, uint32_t, int32_t), 0)                  \
  X(YciDebClearTimeout, int32_t, (int32_t), 0)                                             \
  X(YciDebGetTimerMaxcount, int32_t, (), 0)

#define ZIPC_DBI_NAMES(X) X(YiiDebuggerGetDataBreakInformation, void, (int32_t*), )

#define ZIPC_VIDA_NAMES(X)                              \
  X(VIDA_VIPConnect, int32_t, (W, W), 0)                \
  X(VIDA_VIPDisconnect, int32_t, (W), 0)                \
  X(VIDA_GetVIPItemInfo, W, (), 0)                      \
  X(VIDA_GetVIPPortData, int32_t, (W, W, W, W), 0)      \
  X(VIDA_IsVIPConnected, int32_t, (), 0)                \
  X(VIDA_VIPReset, int32_t, (), 0)                      \
  X(VIDA_SetVIPValue, int32_t, (W, W, W, W), 0)         \
  X(VIDA_GetVIPValue, int32_t, (W, W), 0)               \
  X(VIDA_GetVIPValueSize, int32_t, (W, W), 0)           \
  X(VIDA_SetToolTimerMax, int32_t, (W), 0)              \
  X(VIDA_GetVIPIntInfo, int32_t, (W), 0)                \
  X(VIDA_GetTimerInfo, int32_t, (W, W, W, W), 0)        \
  X(VIDA_SetTimeOut, int32_t, (W), 0)                   \
  X(VIDA_SetNowToolTime, int32_t, (W, W), 0)            \
  X(VIDA_GetIFSupportVersion, int32_t, (W, W, W), 0)    \
  X(VIDA_SetIFToolSupport, int32_t, (W), 0)             \
  X(VIDA_SetMemValue, int32_t, (W, W, W), 0)            \
  X(VIDA_GetMemValue, int32_t, (W, W, W), 0)            \
  X(VIDA_SetMemAry, int32_t, (W, W, W, W), 0)           \
  X(VIDA_GetMemAry, int32_t, (W, W, W, W), 0)           \
  X(VIDA_GetMemDataInfo, int32_t, (W, W, W), 0)         \
  X(VIDA_GetVeltrixNewProject, int32_t, (W, W, W), 0)   \
  X(VIDA_GetVeltrixProjectUpdate, int32_t, (W, W, W), 0) \
  X(VIDA_GetVeltrixMakeInfoSize, int32_t, (W), 0)       \
  X(VIDA_GetVeltrixMakeInfo, int32_t, (W), 0)           \
  X(VIDA_GetVeltrixConfigFile, int32_t, (W), 0)         \
  X(VIDA_SetVeltrixConfigFile, int32_t, (W), 0)         \
  X(VIDA_GetVeltrixWorkSpaceNew, int32_t, (W), 0)       \
  X(VIDA_GetVeltrixWorkSpaceUpdate, int32_t, (W), 0)    \
  X(VIDA_SetVeltrixWorkSpaceInfo, int32_t, (W), 0)

KZ_WRAP_TABLE(CmnCalls, ZIPC_CMN_NAMES);
KZ_WRAP_TABLE(ManCalls, ZIPC_MAN_NAMES);
KZ_WRAP_TABLE(KcfCalls, ZIPC_KCF_NAMES);
KZ_WRAP_TABLE(FrmCalls, ZIPC_FRM_NAMES);
KZ_WRAP_TABLE(DebCalls, ZIPC_DEB_NAMES);
KZ_WRAP_TABLE(DbiCalls, ZIPC_DBI_NAMES);
KZ_WRAP_TABLE(VidaCalls, ZIPC_VIDA_NAMES);

class CInterface {
 public:
  static constexpr size_t kCount = 126;
  // Binds in the fixed order from cmnmod's handle (the slot table through
  // YciCmnGetDLLInstance) and the VIDA access library (null: none).
  CInterface(ModuleRef common, const kzsys::ModuleHandle* vida);

  CmnCalls cmn;
  ManCalls man;
  KcfCalls kcf;
  FrmCalls frm;
  DebCalls deb;
  DbiCalls dbi;
  VidaCalls vida;

  ModuleRef manager() const { return manager_; }
  ModuleRef configurator() const { return configurator_; }
  // Where each name was bound, in member order: "0", "1", "2", "6",
  // "vida" or "-" (unbound).
  struct Binding {
    std::string name, from;
  };
  const std::vector<Binding>& bindings() const { return bindings_; }

  // A call into cmnmod, prjmod or dbgmod under the host's state.
  template <class F, class... A>
  auto host(const F& f, A... a) const {
    kzaddin::HostScope scope;
    return f(a...);
  }
  // The debugger's pending message, the buffer emptied first.
  void error_message(char* buffer) const {
    if (!buffer) return;
    buffer[0] = 0;
    host(deb.YciDebGetErrorMessage, buffer);
  }
  // The application record cleared when the service is missing.
  void app_info(char* record) const;

 private:
  ModuleRef manager_ = nullptr, configurator_ = nullptr;
  std::vector<Binding> bindings_;
};

}  // namespace zipc
