// zipcbridge's 16 exports: each runs under the add-in's module state and
// forwards to the module's objects (entries.cpp).
#include <QString>

#include <cstdint>
#include <string>

#include "entry.h"
#include "kzaddin/frame.h"
#include "kzsys/version.h"
#include "kzui/services.h"
#include "kzui/strings.h"

// Gives the host its C entry points and hands each call to the function of entries.cpp that does
// the work. A local Scope on the module's strings covers the whole forwarded call, so new exports
// that reach module code need one as well. InitDLL has to come first for the calls that need the
// manager; GetMessageString needs only the string tables.
KZ_VERSION_INFO(1, 7, 0, 1, "1, 7, 0, 1", "zipcbridge", "zipcbridge", "Korvane", "(C) Korvane");

// extern "C" keeps the plain names the host looks up, and the visibility attribute exports them
// even from a build that hides symbols by default.
#define ZIPC_API extern "C" __attribute__((visibility("default")))

using zipc::strings;
using Scope = kzaddin::ModuleScope;

ZIPC_API void InitDLL(const void* common, const char* product, uint16_t language) {
  Scope scope(strings());
  zipc::init_dll(common, product, language);
}

ZIPC_API int32_t InitInstance() {
  Scope scope(strings());
  return zipc::init_instance();
}

ZIPC_API void ReadyForInitInstance() {
  Scope scope(strings());
  zipc::ready();
}

ZIPC_API void SetCustomizeMenu() {
  Scope scope(strings());
  zipc::customise_menu();
}

ZIPC_API int32_t OnCmdMsg(uint32_t id, int32_t code, void* extra, void* info) {
  Scope scope(strings());
  return zipc::cmd_msg(id, code, extra, info);
}

// The window class's default pre-translation consumes nothing.
ZIPC_API int32_t PreTranslateMessage(const void*) { return 0; }

ZIPC_API void GetMessageString(uint32_t id, std::string* text) {
  Scope scope(strings());
  // Past this check the caller's string is always overwritten: an unknown id empties it, and a
  // known one gives only the first line, in code page 932.
  if (!text) return;
  bool found = false;
  const QString t = strings().current().text(id, &found);
  *text = found ? kzui::qstring_to_cp932(kzui::first_line(t)) : std::string();
}

ZIPC_API int32_t OnCopyData(void* sender, void* data) {
  Scope scope(strings());
  return zipc::copy_data(sender, data);
}

ZIPC_API intptr_t zipcbridgeReceivedMessage(uint32_t msg, uint64_t wparam, intptr_t lparam) {
  Scope scope(strings());
  return zipc::received_message(msg, wparam, lparam);
}

ZIPC_API void OnClose() {
  Scope scope(strings());
  zipc::close_link();
}

ZIPC_API void UpdateDebuggerInfo(int32_t kind, const void* data) {
  Scope scope(strings());
  zipc::debugger_info(kind, data);
}

ZIPC_API void UpdateManagerInfo(int32_t) {}
ZIPC_API void UpdateMcuPort(int32_t port, int32_t direction, int32_t size_code, void* value) {
  Scope scope(strings());
  zipc::update_mcu_port(port, direction, size_code, value);
}

ZIPC_API void UpdateTimeout(int32_t id) {
  Scope scope(strings());
  zipc::update_timeout(id);
}
// Reports success only; the teardown happens in ExitDLL.
ZIPC_API int32_t ExitInstance() { return 1; }

ZIPC_API void ExitDLL() {
  // The scope may outlast the manager here, because strings() is a static that exit_dll does not
  // destroy.
  Scope scope(strings());
  zipc::exit_dll();
}
