// The cmnmod and prjmod wrappers of the process and the debugger
// notifications.
#include "kzdbg/module_wrap.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>

#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"

namespace {

// Creates the two wrapper objects, from a module handle or from resolvers, and hands them out
// through CmnWrap and ManWrap. Both accessors fall back to static unbound objects, so callers get
// a valid reference before creation and after destruction. The notifications go through CmnWrap
// and need no check of their own.
constexpr uint16_t kErrOldDll = 6403;
constexpr int kManagerSlot = 1;

std::unique_ptr<CYiCmnFuncWrap> g_cmn;
std::unique_ptr<CYiManFuncWrap> g_man;
CYiCmnFuncWrap g_cmnUnbound;
CYiManFuncWrap g_manUnbound;

}  // namespace

void CreateModuleWraps(const kzsys::ModuleHandle* cmnmod) {
  using GetDllInstance = void* (*)(int);
  // Stays null when cmnmod is closed, lacks the entry or answers null; g_man is still created
  // then, with a resolver that finds no name.
  void* prjmod = nullptr;
  if (cmnmod && cmnmod->is_open()) {
    auto getInstance = cmnmod->function<GetDllInstance>("YciCmnGetDLLInstance");
    if (getInstance) {
      prjmod = getInstance(kManagerSlot);
    } else {
      ErrorPush(kErrOldDll);
      ErrorsShow();
    }
  }
  // prjmod's handle is the loader's handle of the module in slot 1.
  g_man = std::make_unique<CYiManFuncWrap>(
      [prjmod](const char* name) { return prjmod ? dlsym(prjmod, name) : nullptr; });
  if (cmnmod && cmnmod->is_open())
    g_cmn = std::make_unique<CYiCmnFuncWrap>(*cmnmod);
  else
    g_cmn = std::make_unique<CYiCmnFuncWrap>();
}

void CreateModuleWrapsFrom(const kzsys::SymbolResolver& cmn, const kzsys::SymbolResolver& man) {
  g_man = std::make_unique<CYiManFuncWrap>(man);
  g_cmn = std::make_unique<CYiCmnFuncWrap>(cmn);
}

void DestroyModuleWraps() {
  g_man.reset();
  g_cmn.reset();
}

// Do not keep the reference across a create or destroy call, since both replace the object behind
// it.
CYiCmnFuncWrap& CmnWrap() { return g_cmn ? *g_cmn : g_cmnUnbound; }
CYiManFuncWrap& ManWrap() { return g_man ? *g_man : g_manUnbound; }

void NotifyDebuggerInfo(DebuggerInfoKind kind, YiWord data) { CmnWrap().YciCmnUpdateDebuggerInfo(kind, data); }

void NotifyBreakChange(uint32_t change, uint32_t address, uint32_t number, uint32_t itemClass) {
  DebInfoRecord record;
  // Clears the fields that are not set below, so the receiver sees zeros there. The record lives
  // on this stack frame, so its address is good only during the notification.
  std::memset(&record, 0, sizeof record);
  record.word0 = static_cast<int32_t>(change);
  record.word1 = 0x180;
  record.address = address;
  record.item = number;
  record.itemClass = itemClass;
  NotifyDebuggerInfo(kDebInfoBreakChanged, reinterpret_cast<YiWord>(&record));
}
