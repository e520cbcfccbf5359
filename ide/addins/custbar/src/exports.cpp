// custbar's 13 exports: each switches to custbar's string tables and
// forwards to the one CDllManage.
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "custbar.h"
#include "kzaddin/frame.h"
#include "kzsettings/profile.h"
#include "kzsys/version.h"
#include "kzui/appprofile.h"
#include "kzui/reports.h"
#include "kzui/services.h"

KZ_VERSION_INFO(1, 0, 0, 0, "1, 0, 0, 0", "custbar", "custbar", "Korvane", "(C) Korvane");

namespace custbar {

kzui::ModuleStrings& strings() {
  static kzui::ModuleStrings s = kzaddin::loaded_strings("custbar");
  return s;
}

QString text(uint32_t id) { return strings().current().text(id); }
std::string text_local(uint32_t id) { return text(id).toStdString(); }

void load_english_table(uint16_t language) {
  if (language == 0x11) return;
  kzsettings::Profile* p = kzui::app_profile();
  const std::string path = p ? p->get_string(text_local(8004), text_local(8005), "") : std::string();
  if (path.empty()) return;
  // Only an absolute path names the table: no search for a bare name.
  kzui::StringTable table;
  std::string error;
  if (path[0] == '/' && table.load_file(path, &error)) {
    strings().table(kzui::Language::english) = std::move(table);
    return;
  }
  QString message = text(8014);
  message.replace(QStringLiteral("%1"), QString::fromStdString(path));
  kzui::message_box(message);
}

namespace {
std::unique_ptr<CDllManage>& manage() {
  static std::unique_ptr<CDllManage> m;
  return m;
}
}  // namespace

}  // namespace custbar

#define CUSTBAR_API extern "C" __attribute__((visibility("default")))

using custbar::manage;
using Scope = kzaddin::ModuleScope;

CUSTBAR_API void InitDLL(const void* common, const char*, uint16_t language) {
  Scope scope(custbar::strings());
  custbar::load_english_table(language);
  manage() = std::make_unique<custbar::CDllManage>(static_cast<kzshell::ModuleRef>(common));
  kzui::register_report("custbar", [](const std::string& item, std::vector<std::string>& lines) {
    if (!manage()) return false;
    lines = manage()->report(item);
    return !lines.empty();
  });
}

CUSTBAR_API int32_t InitInstance() {
  Scope scope(custbar::strings());
  return manage() && manage()->create_window() ? 1 : 0;
}

CUSTBAR_API void ReadyForInitInstance() {
  Scope scope(custbar::strings());
  if (!manage()) return;
  manage()->bind();
  manage()->create_bar();
}

CUSTBAR_API void SetCustomizeMenu() {
  Scope scope(custbar::strings());
  if (manage()) manage()->customise_menu();
}

CUSTBAR_API int32_t OnCmdMsg(uint32_t id, int32_t code, void* extra, void* info) {
  Scope scope(custbar::strings());
  return manage() ? manage()->on_cmd_msg(id, code, extra, info) : 0;
}

CUSTBAR_API int32_t PreTranslateMessage(const void*) { return 0; }

CUSTBAR_API void GetMessageString(uint32_t id, std::string* text) {
  Scope scope(custbar::strings());
  if (!text) return;
  bool found = false;
  const QString t = custbar::strings().current().text(id, &found);
  const bool command = id == custbar::CDllManage::kDisplay || id == custbar::CDllManage::kSettings;
  *text = found && command ? kzui::qstring_to_cp932(kzui::first_line(t)) : std::string();
}

CUSTBAR_API void UpdateDebuggerInfo(int32_t kind, const void*) {
  Scope scope(custbar::strings());
  if (manage()) manage()->debugger_info(kind);
}

CUSTBAR_API void UpdateManagerInfo(int32_t) {}
CUSTBAR_API void AddMenuItem(intptr_t, const void*) {}
CUSTBAR_API void OnClose() {}
CUSTBAR_API int32_t ExitInstance() { return 1; }

CUSTBAR_API void ExitDLL() {
  Scope scope(custbar::strings());
  kzui::unregister_report("custbar");
  manage().reset();
}
