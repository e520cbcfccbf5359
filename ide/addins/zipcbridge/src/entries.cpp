// The module's objects behind the exports: the one CDllManage, its string
// tables, the two registered messages and the state reports.
#include <cstring>
#include <memory>

#include "bridge.h"
#include "kzaddin/frame.h"
#include "entry.h"
#include "kzui/reports.h"

namespace zipc {

// Holds the one CDllManage and passes the plain entry functions on to it. init_dll creates it and
// exit_dll destroys it; outside that span the forwarding functions do nothing or return 0, so the
// host may call them at any time. The string tables are a separate static, loaded on first use,
// and work without the object.
kzui::ModuleStrings& strings() {
  static kzui::ModuleStrings s = kzaddin::loaded_strings("zipcbridge");
  return s;
}

QString text(uint32_t id) { return strings().current().text(id); }
std::string text_local(uint32_t id) { return text(id).toStdString(); }

namespace {

// Handed out by reference so that init_dll can fill it and exit_dll can empty it.
std::unique_ptr<CDllManage>& manage() {
  static std::unique_ptr<CDllManage> m;
  return m;
}

// Registered when the library loads.
const uint32_t kRezMessage = kzipc::register_message("VIDA-REZ INTERFACE");
const uint32_t kProjectMessage = kzipc::register_message("VIDA-Veltrix Project");

}  // namespace

void init_dll(const void* common, const char* product, uint16_t language) {
  manage() = std::make_unique<CDllManage>(static_cast<kzshell::ModuleRef>(common), product, language);
  kzui::register_report("zipcbridge", [](const std::string& item, std::vector<std::string>& lines) {
    // The object is looked up at each report, not captured, so the callback never holds a stale
    // pointer.
    if (!manage()) return false;
    lines = manage()->report(item);
    return !lines.empty();
  });
}

int32_t init_instance() { return manage() && manage()->create_window() ? 1 : 0; }

void ready() {
  if (manage()) manage()->bind();
}

void customise_menu() {
  if (manage()) manage()->customise_menu();
}

int32_t cmd_msg(uint32_t id, int32_t code, void* extra, void* info) {
  return manage() ? manage()->on_cmd_msg(id, code, extra, info) : 0;
}

int32_t copy_data(void* sender, void* data) {
  if (!manage() || !data) return 0;
  const auto* d = static_cast<const kzshell::CopyData*>(data);
  Sender from;
  // Copy data sent inside the process has no sender.
  if (const auto* s = static_cast<const kzshell::CopySender*>(sender)) {
    // A std::string must not be built from a null pointer, so missing names become empty.
    from.cls = s->cls ? s->cls : "";
    from.title = s->title ? s->title : "";
    from.pid = static_cast<pid_t>(s->pid);
  }
  return manage()->Receive(from, static_cast<uint32_t>(d->tag), d->data, d->size);
}

intptr_t received_message(uint32_t msg, uint64_t wparam, intptr_t lparam) {
  // Message numbers are given out at run time, so only the two registered above are let through.
  if (!manage() || (msg != kRezMessage && msg != kProjectMessage)) return 0;
  return manage()->received_message(msg, wparam, lparam);
}

void close_link() {
  if (manage()) manage()->on_close();
}

void debugger_info(int32_t kind, const void* data) {
  if (manage()) manage()->debugger_info(kind, data);
}

void update_mcu_port(int32_t port, int32_t direction, int32_t size_code, void* value) {
  if (manage()) manage()->UpdateMcuPort(static_cast<uint32_t>(port), direction, size_code, value);
}

void update_timeout(int32_t id) {
  if (manage()) manage()->UpdateTimeout(id);
}

void exit_dll() {
  kzui::unregister_report("zipcbridge");
  if (!manage()) return;
  // The interface goes first, so the object's destructor already runs unbound. Left to the
  // destructor, iface_ would outlive the members declared after it.
  manage()->unbind();
  manage().reset();
}

}  // namespace zipc
