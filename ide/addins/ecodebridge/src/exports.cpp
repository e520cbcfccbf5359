// ecodebridge's 9 exports: each runs under the add-in's module state and
// forwards to the module's objects (ecode.cpp).
#include <QString>

#include <cstdint>
#include <string>

#include "entry.h"
#include "kzaddin/frame.h"
#include "kzsys/version.h"
#include "kzui/services.h"
#include "kzui/strings.h"

// Gives the host plain C entry points into the add-in. InitDLL creates the object that most of
// them need, and after ExitDLL they return 0 or do nothing.
KZ_VERSION_INFO(1, 0, 0, 0, "1, 0, 0, 0", "ecodebridge", "ecodebridge", "Korvane", "(C) Korvane");

// extern "C" keeps the names unmangled, so they can be looked up as written.
#define ECODE_API extern "C" __attribute__((visibility("default")))

using Scope = kzaddin::ModuleScope;

ECODE_API void InitDLL(const void* common, const char*, uint16_t) {
  Scope scope(ecode::strings());
  ecode::init_dll(common);
}

ECODE_API int32_t InitInstance() {
  Scope scope(ecode::strings());
  return ecode::init_instance();
}

ECODE_API void SetCustomizeMenu() {
  Scope scope(ecode::strings());
  ecode::customise_menu();
}

ECODE_API int32_t OnCmdMsg(uint32_t id, int32_t code, void* extra, void* info) {
  Scope scope(ecode::strings());
  return ecode::cmd_msg(id, code, extra, info);
}

// Only ids 40960 to 40962, the menu commands, give a text: its first line in code page 932. For
// other ids or a missing string, text becomes empty.
ECODE_API void GetMessageString(uint32_t id, std::string* text) {
  Scope scope(ecode::strings());
  if (!text) return;
  bool found = false;
  const QString t = ecode::strings().current().text(id, &found);
  *text = found && id >= 40960 && id <= 40962 ? kzui::qstring_to_cp932(kzui::first_line(t)) : std::string();
}

ECODE_API void OnClose() {
  Scope scope(ecode::strings());
  ecode::close_link();
}

ECODE_API void UpdateDebuggerInfo(int32_t kind, const void* data) {
  Scope scope(ecode::strings());
  ecode::debugger_info(kind, data);
}

// Leaves the object alone; ExitDLL destroys it.
ECODE_API int32_t ExitInstance() { return 1; }

ECODE_API void ExitDLL() {
  Scope scope(ecode::strings());
  ecode::exit_dll();
}
