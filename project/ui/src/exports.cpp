// The C-linkage exports of bin/prjmod.so over the module core.
#include "kzprjmod/exports.h"

#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzprjmod/window_hooks.h"
#include "kzsys/module.h"
#include "kzsys/version.h"

#include <cstdio>
#include <string>

// Gives the module core, a single CManagerModule, a C interface made mostly of thin forwarders.
// InitDLL keeps the handle it is given, fills in what has not been set beforehand and links the
// services; ReadyForInitInstance later builds the symbol resolvers from that handle, so it has to
// follow InitDLL. Window code takes part through window_hooks(), where each hook may be empty and
// is tested before it is called. The project queries go straight to the Query functions with their
// arguments unchanged.
KZ_VERSION_INFO(6, 0, 0, 0, "6, 0, 0, 0", "prjmod", "prjmod", "Korvane", "(C) Korvane");

#define PRJ_API extern "C" __attribute__((visibility("default")))

using kzprjmod::CManagerModule;


namespace {
// Set by InitDLL and read by ReadyForInitInstance. Only the pointer is kept, so the handle has to
// stay alive.
const kzsys::ModuleHandle* g_cmn = nullptr;
kzsettings::Profile* (*g_profile_source)() = nullptr;

// A null handle gives an empty resolver. Otherwise the resolver holds the bare pointer and is
// usable only as long as the handle lives.
kzsys::SymbolResolver resolver_of_ref(const kzsys::ModuleHandle* m) {
  if (!m) return {};
  return [m](const char* name) { return m->symbol(name); };
}
}  // namespace

// Has an effect only before InitDLL, which asks the source once and only when the module has no
// profile yet.
void kzprjmod::SetProfileSource(kzsettings::Profile* (*source)()) { g_profile_source = source; }

PRJ_API void InitDLL(const kzsys::ModuleHandle* cmn, const char* product, uint16_t language) {
  g_cmn = cmn;
  CManagerModule& m = CManagerModule::instance();
  // The module file and the profile are filled in only where they are absent, so values set
  // beforehand survive, and so does what an earlier call has set.
  if (m.module_file().empty()) m.SetModuleFile(kzsys::own_module_file());
  if (!m.profile() && g_profile_source) m.SetProfile(g_profile_source());
  // A null product becomes an empty text before it reaches the core.
  m.InitDLL(product ? product : "", language);
  kzprjmod::LinkServices();
  // The hook comes last, when the core is initialised and the services are linked.
  if (auto f = kzprjmod::window_hooks().init_dll) f();
}

// The bars' creation result is not looked at.
PRJ_API int32_t InitInstance() {
  // The hook runs before the core's own start, and the value returned is the core's alone.
  if (auto f = kzprjmod::window_hooks().init_instance) f();
  return CManagerModule::instance().InitInstance();
}

PRJ_API void ReadyForInitInstance() {
  // Resolvers set beforehand win; the handle from InitDLL is then not consulted at all.
  if (CManagerModule::instance().resolvers_set()) {
    CManagerModule::instance().ReadyForInitInstance(CManagerModule::instance().preset_resolvers());
    return;
  }
  kzprjmod::WrapResolvers r;
  r.cmn = resolver_of_ref(g_cmn);
  using GetInstance = const kzsys::ModuleHandle* (*)(int32_t);
  // Without a handle, or when it lacks this function, the kcf and deb resolvers stay empty and the
  // core is still called. A null from get ends the same way, through resolver_of_ref.
  auto get = g_cmn ? g_cmn->function<GetInstance>("YciCmnGetDLLInstance") : nullptr;
  if (get) {
    r.kcf = resolver_of_ref(get(2));
    r.deb = resolver_of_ref(get(6));
  }
  CManagerModule::instance().ReadyForInitInstance(r);
}

PRJ_API int32_t ExitInstance() {
  // The window side goes first, while the core is still running; ExitDLL keeps the same order.
  if (auto f = kzprjmod::window_hooks().exit_instance) f();
  return CManagerModule::instance().ExitInstance();
}
PRJ_API void ExitDLL() {
  if (auto f = kzprjmod::window_hooks().exit_dll) f();
  CManagerModule::instance().ExitDLL();
}
PRJ_API int32_t CanCloseModule() { return CManagerModule::instance().CanCloseModule(); }
// The workspace closed as CanCloseModule decided (so that it reaches the
// recent-project list written at ExitInstance).
PRJ_API void OnClose() { CManagerModule::instance().model().CloseWorkspace(); }
// The manager window's routing; 0 without a window.
PRJ_API int32_t OnCmdMsg(uint32_t id, int32_t code, void* extra, void* info) {
  auto f = kzprjmod::window_hooks().on_cmd_msg;
  return f ? f(id, code, extra, info) : 0;
}
PRJ_API void SetCustomizeMenu() {}
// The argument is ignored. This export and the next run the same hook, which refreshes the bars.
PRJ_API void UpdateManagerInfo(int32_t) {
  if (auto f = kzprjmod::window_hooks().update_bars) f();
}
PRJ_API void UpdateActiveYiiEdWindow(const char*) {
  if (auto f = kzprjmod::window_hooks().update_bars) f();
}

PRJ_API void GetDLLVersion(int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
  int32_t v[4] = {0, 0, 0, 0};
  kzsys::VersionInfo info;
  // The function passes its own address, a point inside this library and not in the program that
  // loaded it.
  if (kzsys::read_own_version_info(reinterpret_cast<const void*>(&GetDLLVersion), info) && info.present) {
    const std::string t = info.query("\\StringFileInfo\\041104b0\\FileVersion");
    // All four numbers must be read: "6, 0, 0, 0" gives 6, 0, 0 and 0, whereas a text that yields
    // fewer sets all four back to 0, so no half-read version gets out.
    if (std::sscanf(t.c_str(), "%d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3]) != 4) v[0] = v[1] = v[2] = v[3] = 0;
  }
  // The caller may pass null for the parts it does not want.
  if (a) *a = v[0];
  if (b) *b = v[1];
  if (c) *c = v[2];
  if (d) *d = v[3];
}

PRJ_API int32_t GetAboutMsgCount() { return CManagerModule::instance().GetAboutMsgCount(); }
PRJ_API void GetAboutMsg(int32_t n, char* out) { CManagerModule::instance().GetAboutMsg(n, out); }
PRJ_API int32_t GetAboutHideMsgCount() { return CManagerModule::instance().GetAboutHideMsgCount(); }
PRJ_API void GetAboutHideMsg(int32_t n, char* out) { CManagerModule::instance().GetAboutMsg(n, out); }

PRJ_API void YciManGetFamilyInfo(int32_t kind, intptr_t* value) {
  // Without an adapter value is not written, so the caller's own content stays in it.
  if (auto* a = CManagerModule::instance().adapter()) kzprjmod::FillFamilyInfo(*a, kind, value);
}
PRJ_API int32_t YciManDLLGetProject(char* b, int32_t n) { return kzprjmod::QueryProject(b, n); }
PRJ_API int32_t YciManDLLGetProjectDir(char* b, int32_t n) { return kzprjmod::QueryProjectDir(b, n); }
PRJ_API int32_t YciManDLLGetProjectFilename(char* b, int32_t n) { return kzprjmod::QueryProjectFilename(b, n); }
PRJ_API int32_t YciManDLLGetWorkspace(char* b, int32_t n) { return kzprjmod::QueryWorkspace(b, n); }
PRJ_API int32_t YciManDLLGetWorkspaceFilename(char* b, int32_t n) { return kzprjmod::QueryWorkspaceFilename(b, n); }
PRJ_API int32_t YciManDLLCheckCPUInfoVersion(int32_t v) { return kzprjmod::QueryCheckCpuInfoVersion(v); }
PRJ_API int32_t YciManDLLGetFileType(const char* p) { return kzprjmod::QueryFileType(p); }
PRJ_API int32_t YciManDLLCheckExecute() {
  // Whatever the kind of execution, the caller sees only 1 or 0.
  return CManagerModule::instance().execution().GetExecutionKind() != 0 ? 1 : 0;
}
PRJ_API int32_t YciManDLLOpenProject(const char* path) {
  // A null path and a running execution are both answered with 0 before the model is touched, so
  // the open workspace stays as it is.
  if (!path || CManagerModule::instance().execution().GetExecutionKind() != 0) return 0;
  return CManagerModule::instance().model().OpenWorkspace(path);
}
PRJ_API int32_t YciManDLLGetProjectType() { return kzprjmod::QueryProjectType(); }
PRJ_API int32_t YciManDLLIsDebugProject() { return kzprjmod::QueryIsDebugProject(); }
PRJ_API int32_t YciManDLLGetTargetFilename(char* b, int32_t n) { return kzprjmod::QueryTargetFilename(b, n); }
PRJ_API int32_t YciManDLLGetDir(int32_t k, char* b, int32_t n) { return kzprjmod::QueryDir(k, b, n); }
PRJ_API int32_t YciManDLLGetActiveConstructDir(char* b, int32_t n) { return kzprjmod::QueryActiveConstructDir(b, n); }
PRJ_API int32_t YciManDLLGetAbiType(const char* p, const char* c) { return kzprjmod::QueryAbiType(p, c); }
PRJ_API intptr_t YciManDLLGetKernivaPrjObject() { return kzprjmod::QueryKernivaProject(); }
PRJ_API int32_t YciManGetFirstEditState() { return kzprjmod::QueryFirstEditState(); }
PRJ_API const char* YciManGetNextEditState(int32_t* pos) { return kzprjmod::QueryNextEditState(pos); }
PRJ_API const char* YciManDLLGetProjectNameList(int32_t* i) { return kzprjmod::QueryProjectNameList(i); }
PRJ_API const char* YciManDLLGetProjectFilenameList(int32_t* c) { return kzprjmod::QueryProjectFilenameList(c); }
PRJ_API int32_t YciManDLLGetOutFilename(const char* p, char* b, int32_t n) { return kzprjmod::QueryOutFilename(p, b, n); }
PRJ_API int32_t YciManDLLGetFullpathName(const char* p, char* b, int32_t n, int32_t k) {
  return kzprjmod::QueryFullpathName(p, b, n, k);
}
// Starts a walk: the caller keeps the returned position and passes its address, with the same k,
// to YciManDLLGetNextFilename. The include file pair below works the same way.
PRJ_API intptr_t YciManDLLGetFirstFilename(int32_t k) { return kzprjmod::QueryFirstFilename(k); }
PRJ_API int32_t YciManDLLGetNextFilename(int32_t k, intptr_t* p, char* b, int32_t n) {
  return kzprjmod::QueryNextFilename(k, p, b, n);
}
PRJ_API intptr_t YciManDLLGetFirstIncFilename(const char* p) { return kzprjmod::QueryFirstIncFilename(p); }
PRJ_API int32_t YciManDLLGetNextIncFilename(intptr_t* p, char* b, int32_t n) { return kzprjmod::QueryNextIncFilename(p, b, n); }
