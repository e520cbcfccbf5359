// The cross-module function table: every function the project manager needs
// of the common services, the debugger and the real-time OS configurator,
// looked up by name once (never linked), and its Call... functions, which
// report a missing name in the module's own form.
#pragma once
#include <cstdint>
#include <string>
#include <tuple>

#include "kzsys/wrap.h"

namespace kzprjmod {

using ModuleRef = const kzsys::ModuleHandle*;

// Each entry: name, result, argument types, the value when absent, and how an
// absent name is met: 0 silently, 1 gated and reported (E4014W), 2 reported
// (E4013W), 3 reported (E4012W), 4 gated and silent, 5 reported, and -1 at
// once after a stop request, 6 shown in the default colour, 7 the text out
// made empty.

// The configurator's 13 names.
#define KZ_PRJ_KCF_NAMES(X)                                                              \
  X(YciKcfOpenKcfFile, void, (const char*), , 1)                                         \
  X(YciKcfGetFirstFilename, intptr_t, (int32_t), 0, 1)                                   \
  X(YciKcfGetNextFilename, int32_t, (int32_t, intptr_t*, char*, int32_t), 0, 1)          \
  X(YciKcfSetSelectConfigFile, int32_t, (const char*), 0, 1)                             \
  X(YciKcfGetKernelOption, int32_t, (int32_t), 0, 1)                                     \
  X(YciKcfInitCMObject, void, (), , 1)                                                   \
  X(YciKcfGetMakeHeaderCommandLine, void, (char*, int32_t, char*, int32_t, char*, int32_t, int32_t), , 1) \
  X(YciKcfGetExecuteCommandLine, void, (char*, int32_t, char*, int32_t, char*, int32_t, int32_t, int32_t), , 1) \
  X(YciKcfGetConfigFile, int32_t, (char*, int32_t), 0, 4)                                \
  X(YciKcfOpenConfigPage, void, (const char*), , 1)                                      \
  X(YciKcfAddProjectType, int32_t, (int32_t*, char*, int32_t), 0, 0)                     \
  X(YciKcfGetFirstKernelHeaderFilename, intptr_t, (), 0, 0)                              \
  X(YciKcfGetNextKernelHeaderFilename, int32_t, (intptr_t*, char*, int32_t, const char*), 0, 0)

// The common services' 36 names (report kind 2, or 0: silent) and the five
// debugger and frame services they forward (report kind 3).
#define KZ_PRJ_CMN_NAMES(X)                                                    \
  X(YciCmnDisplayString, int32_t, (const char*, int32_t), 0, 2)                \
  X(YciCmnGetSelectString, const char*, (), nullptr, 2)                        \
  X(YciCmnGetCurrentLineString, const char*, (), nullptr, 2)                   \
  X(YciCmnGetActiveFilename, const char*, (), nullptr, 2)                      \
  X(YciCmnOpenFile, int32_t, (const char*), 0, 2)                              \
  X(YciCmnFileSaveAll, int32_t, (), 0, 2)                                      \
  X(YciCmnFileSaveAllAskMode, int32_t, (int32_t), 0, 2)                        \
  X(YciCmnSaveCompileTargetFile, void, (const char*), , 2)                     \
  X(YciCmnGetFirstEditState, intptr_t, (), 0, 2)                               \
  X(YciCmnGetNextEditState, const char*, (intptr_t*), nullptr, 2)              \
  X(YciCmnExecCommand, int32_t, (const char*, int32_t), -1, 5)                 \
  X(YciCmnStopCommand, int32_t, (), 0, 2)                                      \
  X(YciCmnGetDLLInstance, ModuleRef, (int32_t), nullptr, 2)                    \
  X(YciCmnUpdateManagerInfo, void, (int32_t), , 2)                             \
  X(YciCmnUpdateBuildInfo, void, (int32_t, char*, intptr_t), , 2)              \
  X(YciCmnDockAddPage, int32_t, (void*, void*, const char*, uint32_t), -1, 2)  \
  X(YciCmnDockRemovePage, int32_t, (int32_t), 0, 2)                            \
  X(YciCmnGetPageParent, void*, (), nullptr, 2)                                \
  X(YciCmnCompile, int32_t, (), -1, 2)                                         \
  X(YciCmnMake, int32_t, (), -1, 2)                                            \
  X(YciCmnBuild, int32_t, (), -1, 2)                                           \
  X(YciCmnAbort, void, (), , 2)                                                \
  X(YciCmnExecRedirectFile, int32_t, (const char*, const char*), -1, 5)        \
  X(YciCmnCanSaveFile, int32_t, (const char*), 0, 2)                           \
  X(YciCmnSetManPageWnd, void, (void*), , 2)                                   \
  X(YciCmnGetVeltrixRootRegistry, int32_t, (char*, int32_t, int32_t), -1, 2)   \
  X(YciCmnOpenFileLine, int32_t, (const char*, int32_t), 0, 2)                 \
  X(YciCmnDisplayColorString, int32_t, (const char*, uint32_t), 0, 6)          \
  X(YciCmnOutputViewstate, void, (), , 2)                                      \
  X(YciCmnCheckOutputViewstate, int32_t, (), 1, 2)                             \
  X(YciCmnInitExec, int32_t, (), 0, 2)                                         \
  X(YciCmnEndExec, void, (), , 2)                                              \
  X(YciCmnCreateBackupFile, int32_t, (const char*, const char*), 0, 0)         \
  X(YciCmnRemoveBackupFile, int32_t, (const char*), 0, 0)                      \
  X(YciCmnCheckBackupFile, int32_t, (const char*), 0, 0)                       \
  X(YciCmnRecoverBackupFile, int32_t, (const char*), 0, 0)                     \
  X(YciDebGetVersion, void, (int32_t*, int32_t*), , 3)                         \
  X(YciDebLoadTargetFile, int32_t, (), -1, 3)                                  \
  X(YciFrmGetVersion, void, (int32_t*, int32_t*), , 3)                         \
  X(YciFrmGetDebugMode, int32_t, (), 0, 3)                                     \
  X(YciFrmOpenSourceFile, int32_t, (const char*, int32_t), -1, 3)

// The debugger's nine names (never reported).
#define KZ_PRJ_DEB_NAMES(X)                                                   \
  X(YiDebGetDebuggerDLLType, void, (char*), , 7)                              \
  X(YiDebGetICETransType, int32_t, (), -1, 0)                                 \
  X(YiDebGetICETransSpeed, int32_t, (int32_t, int32_t, int32_t), -1, 0)       \
  X(YiDebCheckDebug, int32_t, (), 0, 0)                                       \
  X(YiDebRunDbgStart, int32_t, (int32_t), -1, 0)                              \
  X(YiDebRunDbgEnd, int32_t, (), -1, 0)                                       \
  X(YiDebFileCheckOndemand, int32_t, (), 0, 0)                                \
  X(YiDebPathGetDirectoryName, int32_t, (const char*, char*), 0, 0)           \
  X(YiDebPathSetSourceBaseName, void, (const char*, int32_t), , 0)

// The four-field lists KZ_WRAP_TABLE takes (the report kind dropped).
#define KZ_PRJ_DROP_KZ_WRAP_MEMBER_(n, r, a, u, k) KZ_WRAP_MEMBER_(n, r, a, u)
#define KZ_PRJ_DROP_KZ_WRAP_BIND_(n, r, a, u, k) KZ_WRAP_BIND_(n, r, a, u)
#define KZ_PRJ_DROP_KZ_WRAP_NAME_(n, r, a, u, k) KZ_WRAP_NAME_(n, r, a, u)
#define KZ_PRJ_KCF4(X) KZ_PRJ_KCF_NAMES(KZ_PRJ_DROP_##X)
#define KZ_PRJ_CMN4(X) KZ_PRJ_CMN_NAMES(KZ_PRJ_DROP_##X)
#define KZ_PRJ_DEB4(X) KZ_PRJ_DEB_NAMES(KZ_PRJ_DROP_##X)

KZ_WRAP_TABLE(KcfTable, KZ_PRJ_KCF4);
KZ_WRAP_TABLE(CmnTable, KZ_PRJ_CMN4);
KZ_WRAP_TABLE(DebTable, KZ_PRJ_DEB4);

// The three resolvers the table binds from (the module handles' lookups in
// the IDE; stand-ins in the probe).
struct WrapResolvers {
  kzsys::SymbolResolver cmn, kcf, deb;
};

class CDLLFuncWrap {
 public:
  // Binds in the documented order: configurator, common services with the
  // forwarded names, debugger.
  explicit CDLLFuncWrap(const WrapResolvers& r);
  KcfTable kcf;
  CmnTable cmn;
  DebTable deb;
  bool has_kcf_module = false;
  bool has_deb_module = false;
  // The configurator gate, asked until it says yes once.
  bool kcf_gate_open = false;
};

// The table of the running module (null before ReadyForInitInstance).
CDLLFuncWrap* GetFuncWrap();
void SetFuncWrap(CDLLFuncWrap* w);

// A missing name's report: kind 1 E4014W, 2 E4013W "(NAME)", 3 E4012W "(NAME)".
void ReportMissingFunction(int kind, const char* name);
// The configurator gate (YciKcfAddProjectType asked once it answers yes).
bool IsKernivaTypeAvailable();

// Whether the build engine's stop request is set (the Call... runners
// answer -1 then); none by default.
void SetStopQuery(bool (*query)());

namespace detail {
template <class T>
T unbound_of_();
template <class Tag, class Sig>
struct Caller;
template <class Tag, class R, class... A>
struct Caller<Tag, R(A...)> {
  static R call(A... a);
};
bool stop_requested_();
}  // namespace detail

// The Call... functions: one per name, same arguments, same result.
#define KZ_PRJ_TAG_(table, name, result, args, unbound, how)                              \
  struct name##_call_tag {                                                                \
    static constexpr const char* text = #name;                                            \
    static constexpr int how_absent = how;                                                \
    static ::kzsys::WrapFn<result args>* fn() { return GetFuncWrap() ? &GetFuncWrap()->table.name : nullptr; } \
    static result unbound_value() { return unbound; }                                     \
  };                                                                                      \
  inline constexpr auto Call##name = &detail::Caller<name##_call_tag, result args>::call;
#define KZ_PRJ_TAG_KCF_(n, r, a, u, k) KZ_PRJ_TAG_(kcf, n, r, a, u, k)
#define KZ_PRJ_TAG_CMN_(n, r, a, u, k) KZ_PRJ_TAG_(cmn, n, r, a, u, k)
#define KZ_PRJ_TAG_DEB_(n, r, a, u, k) KZ_PRJ_TAG_(deb, n, r, a, u, k)
KZ_PRJ_KCF_NAMES(KZ_PRJ_TAG_KCF_)
KZ_PRJ_CMN_NAMES(KZ_PRJ_TAG_CMN_)
KZ_PRJ_DEB_NAMES(KZ_PRJ_TAG_DEB_)

template <class Tag, class R, class... A>
R detail::Caller<Tag, R(A...)>::call(A... a) {
  auto* f = Tag::fn();
  const int how = Tag::how_absent;
  if constexpr (how == 1 || how == 4) {
    if (!IsKernivaTypeAvailable()) {
      if (how == 1) ReportMissingFunction(1, Tag::text);
      return Tag::unbound_value();
    }
  }
  if constexpr (how == 5) {
    if (f && f->bound() && stop_requested_()) return Tag::unbound_value();
  }
  if (f && f->bound()) return (*f)(a...);
  if constexpr (how == 6) {
    const auto t = std::get<0>(std::make_tuple(a...));
    return CallYciCmnDisplayString(t, 0);
  } else if constexpr (how == 7) {
    const auto t = std::get<0>(std::make_tuple(a...));
    if (t) t[0] = '\0';
  } else {
    if (how == 1) ReportMissingFunction(1, Tag::text);
    if (how == 2 || how == 5) ReportMissingFunction(2, Tag::text);
    if (how == 3) ReportMissingFunction(3, Tag::text);
    return Tag::unbound_value();
  }
}

}  // namespace kzprjmod
