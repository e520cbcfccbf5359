// The cross-module call table's binding: common services and the slot
// table first, then the project manager (slot 1), the OS configurator
// (slot 2), the frame services, the debugger (slot 6, or cmnmod's fallback
// copies when slot 6 lacks YciDebGetVersion), and the VIDA access library.
#include "interface.h"

#include <cstring>

namespace zipc {

namespace {
kzsys::SymbolResolver resolver(ModuleRef m) {
  return [m](const char* name) -> void* { return m ? m->symbol(name) : nullptr; };
}

template <class T>
void record(std::vector<CInterface::Binding>& out, const T& table, const char* from) {
  for (const char* n : T::names) {
    bool missing = false;
    for (const std::string& m : table.missing())
      if (m == n) missing = true;
    out.push_back({n, missing ? "-" : from});
  }
}
}  // namespace

CInterface::CInterface(ModuleRef common, const kzsys::ModuleHandle* vida_library) {
  cmn.bind(resolver(common));
  record(bindings_, cmn, "0");
  auto slot = [this](int32_t n) -> ModuleRef {
    if (!cmn.YciCmnGetDLLInstance.bound()) return nullptr;
    return host(cmn.YciCmnGetDLLInstance, n);
  };
  manager_ = slot(1);
  man.bind(resolver(manager_));
  record(bindings_, man, "1");
  configurator_ = slot(2);
  kcf.bind(resolver(configurator_));
  record(bindings_, kcf, "2");
  frm.bind(resolver(common));
  record(bindings_, frm, "0");
  ModuleRef debugger = slot(6);
  const char* from = "6";
  if (!debugger || !debugger->symbol("YciDebGetVersion")) {
    debugger = common;
    from = "0";
  }
  deb.bind(resolver(debugger));
  record(bindings_, deb, from);
  dbi.bind(resolver(debugger));
  record(bindings_, dbi, from);
  vida.bind(resolver(vida_library));
  record(bindings_, vida, "vida");
}

void CInterface::app_info(char* record) const {
  if (!record) return;
  if (!frm.YciFrmGetAppInfo.bound()) {
    std::memset(record, 0, kzshell::kAppInfoSize);
    return;
  }
  host(frm.YciFrmGetAppInfo, record);
}

static_assert(CmnCalls::size + ManCalls::size + KcfCalls::size + FrmCalls::size + DebCalls::size + DbiCalls::size +
                  VidaCalls::size ==
              CInterface::kCount);
static_assert(CmnCalls::size == 7 && ManCalls::size == 17 && KcfCalls::size == 6 && FrmCalls::size == 7 &&
              DebCalls::size == 58 && VidaCalls::size == 30);

}  // namespace zipc
