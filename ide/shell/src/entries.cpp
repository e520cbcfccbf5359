// The frame and debugger entry tables handed to cmnmod: plain functions
// behind cmnmod's YciFrm and YciDeb exports.
#include <strings.h>

#include <QString>

#include <algorithm>
#include <cstring>

#include "kzshell/frame.h"
#include "kzshell/keydialogs.h"
#include "kzshell/keys.h"
#include "kzshell/shell.h"
#include "kzsys/version.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzshell {

namespace {

ShellApp& app() { return *ShellApp::current(); }

// The Open source file command while debugging: the debugger loads it.
int32_t open_source_command(const char* path, int32_t line) {
  if (!deb().YiDebCheckDebug()) return 0;
  return deb().YiDebFileLoadSource(path ? path : "", line);
}

void frm_get_version(int32_t* major, int32_t* minor) {
  if (major) *major = 1;
  if (minor) *minor = 6;
}

int32_t frm_get_debug_mode() { return deb().YiDebCheckDebug(); }

int32_t frm_open_source_file(const char* path, int32_t line) {
  if (deb().YiDebCheckDebug()) return open_source_command(path, line) == 0 ? 0 : -1;
  return cmn().YciCmnOpenFileLine(path, line) ? 0 : -1;
}

void copy_field(char* field, const std::string& text) {
  const size_t n = text.size() < size_t(kAppInfoField - 1) ? text.size() : size_t(kAppInfoField - 1);
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

void frm_get_app_info(char* record) {
  if (!record) return;
  std::memset(record, 0, kAppInfoSize);
  ShellApp* a = ShellApp::current();
  if (!a) return;
  kzsys::VersionInfo info;
  if (!kzsys::read_version_info(a->own_version().path, info) || !info.present) return;
  // Only the Japanese block is read, as the program's record has it.
  const std::string block = "\\StringFileInfo\\041104b0\\";
  const char* keys[5] = {"CompanyName", "FileVersion", "LegalCopyright", "ProductName", "ProductVersion"};
  for (int i = 0; i < 5; ++i) {
    std::string v = info.query(block + keys[i]);
    if (i == 1 || i == 4) {
      if (v.empty()) continue;
      int32_t n[4];
      scan_version_numbers(v, n);
      char t[64];
      std::snprintf(t, sizeof t, "V%02dL%02dR%02d", n[0], n[1], n[2]);
      v = t;
    }
    copy_field(record + i * kAppInfoField, v);
  }
}

int32_t frm_get_kind_of_debugger() {
  char kind[2052];
  std::memset(kind, 0, sizeof kind);
  deb().YiDebGetDebugKind(kind);
  kind[sizeof kind - 1] = 0;
  if (std::strcmp(kind, "EML") == 0) return 0;
  if (std::strcmp(kind, "SIM") == 0) return 1;
  if (std::strcmp(kind, "MON") == 0) return 2;
  return -1;
}

int32_t frm_get_kind_of_chip() {
  const char* code = app().product_code().c_str();
  if (strcasecmp(code, "604") == 0) return 0;
  if (strcasecmp(code, "733") == 0) return 1;
  if (strcasecmp(code, "352") == 0) return 2;
  return -1;
}

int32_t frm_get_vwb_class_name(char* buffer, int32_t size) {
  if (!buffer) return 0;
  if (size > 0) buffer[0] = 0;
  const std::string name = app().frame_class_name();
  if (size < static_cast<int32_t>(name.size()) + 1) return 0;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return 1;
}

// The key table comes with the customisation of keys: no key is assigned.
// The first key assigned to the command, appended to the buffer's text (a
// key text is short; the callers' buffers hold far more).
int32_t frm_get_define_key_string(uint32_t id, char* buffer) {
  if (!buffer || !ShellApp::current()) return 0;
  const std::vector<KeyStroke> keys = app().keys().keys_of(static_cast<int32_t>(id));
  if (keys.empty()) return 0;
  const std::string text = key_text(keys.front());
  if (text.empty()) return 0;
  std::strcat(buffer, text.c_str());
  return 1;
}
// A command by its name: the text up to its first comma is looked up in
// the key table and a known name's command goes to the main window.
void frm_exec_entry(const char* text) {
  if (!text || !ShellApp::current()) return;
  const char* comma = std::strchr(text, ',');
  const std::string name = comma ? std::string(text, comma) : std::string(text);
  const int32_t id = app().customise().command_of_name(name);
  if (id == 0) return;
  if (ShellFrame* f = app().frame()) f->router().execute(static_cast<uint32_t>(id));
}
void frm_enable_monitoring(int32_t on) {
  if (ShellFrame* f = app().frame()) f->shell_commands().enable_monitor(on != 0);
}

int32_t frm_update_title() {
  app().post_request(1);
  return 1;
}

int32_t frm_open_project() {
  ShellApp& a = app();
  const int answer =
      kzui::message_box(QString::fromStdString(a.ui_text(8104)), QString(), kzui::kMbYesNoCancel, nullptr);
  int32_t r;
  if (answer == kzui::kIdYes)
    r = a.new_workspace();
  else if (answer == kzui::kIdNo)
    r = a.open_workspace(0x02, nullptr, 2);
  else
    return -1;
  return r == -1 ? -1 : 0;
}

int32_t frm_get_find_string(int32_t i, char* b, int32_t n) { return app().find_strings().get(i, b, n); }
int32_t frm_get_find_dir(int32_t i, char* b, int32_t n) { return app().find_dirs().get(i, b, n); }
int32_t frm_get_find_type(int32_t i, char* b, int32_t n) { return app().find_types().get(i, b, n); }
void frm_add_find_string(const char* t) {
  if (t) app().find_strings().add(t);
}
void frm_add_find_dir(const char* t) {
  if (t) app().find_dirs().add(t);
}
void frm_add_find_type(const char* t) {
  if (t) app().find_types().add(t);
}
// The Find string command: the common module's find dialog.
int32_t frm_jump_find_fnc() {
  cmn().YciCmnYiiEdFind();
  return 0;
}
// The menu list; on OK the chosen name and explanation go into the
// caller's two buffers of 100 characters.
void frm_setup_toolbar(char* name, char* explanation) {
  std::string n, e;
  if (!select_menu_function(app(), n, e)) return;
  auto copy = [](char* out, const std::string& text) {
    if (!out) return;
    size_t len = std::min<size_t>(text.size(), 99);
    while (len < text.size() && len > 0 && (static_cast<unsigned char>(text[len]) & 0xC0) == 0x80) --len;
    std::memcpy(out, text.data(), len);
    out[len] = 0;
  };
  copy(name, n);
  copy(explanation, e);
}
uint32_t frm_func_name_to_msg(const char* name) {
  return name ? static_cast<uint32_t>(app().customise().command_of_name(name)) : 0;
}
// WM_COMMAND to the main window: the frame's routing, the modules last.
int32_t frm_send_msg(uint32_t id) {
  if (ShellFrame* f = app().frame()) f->router().execute(id);
  return 0;
}

// Debugger entries of their own.
void deb_get_version(int32_t* major, int32_t* minor) {
  if (major) *major = 1;
  if (minor) *minor = 8;
}

int32_t deb_open_source_window(const char* path, int32_t line) {
  if (!deb().YiDebCheckDebug()) return -1;
  return open_source_command(path, line) == 0 ? 0 : -2;
}

// An entry that forwards to the debugger wrapper's name of the same stem.
template <auto M>
struct Forward;
template <class R, class... A, kzsys::WrapFn<R(A...)> DebWrap::*M>
struct Forward<M> {
  static R call(A... a) { return (deb().*M)(a...); }
};

// Run control: the forwarder, then the pending message; 0 when no message
// was shown, else -1.
template <auto M>
struct RunForward;
template <kzsys::WrapFn<void()> DebWrap::*M>
struct RunForward<M> {
  static int32_t call() {
    (deb().*M)();
    return app().show_pending() == -1 ? 0 : -1;
  }
};

FrameEntryTable make_frame_table() {
  FrameEntryTable t{};
  t.YciFrmGetVersion = frm_get_version;
  t.YciFrmGetDebugMode = frm_get_debug_mode;
  t.YciFrmOpenSourceFile = frm_open_source_file;
  t.YciFrmGetAppInfo = frm_get_app_info;
  t.YciFrmGetKindOfDebugger = frm_get_kind_of_debugger;
  t.YciFrmGetKindOfChip = frm_get_kind_of_chip;
  t.YciFrmGetVWBClassName = frm_get_vwb_class_name;
  t.YciFrmGetDefineKeyString = frm_get_define_key_string;
  t.YciFrmExecEntry = frm_exec_entry;
  t.YciFrmEnableMonitoring = frm_enable_monitoring;
  t.YciFrmUpdateTitle = frm_update_title;
  t.YciFrmOpenProject = frm_open_project;
  t.YciFrmGetFindHistoryString = frm_get_find_string;
  t.YciFrmGetFindHistoryDirectory = frm_get_find_dir;
  t.YciFrmGetFindHistoryFileType = frm_get_find_type;
  t.YciFrmAddFindHistoryString = frm_add_find_string;
  t.YciFrmAddFindHistoryDirectory = frm_add_find_dir;
  t.YciFrmAddFindHistoryFileType = frm_add_find_type;
  t.YciFrmJumpFindFnc = frm_jump_find_fnc;
  t.YciFrmSetupToolbar = frm_setup_toolbar;
  t.YciFrmFuncNameToMsg = frm_func_name_to_msg;
  t.YciFrmSendMsg = frm_send_msg;
  return t;
}

template <auto M, class P>
void fill_forward(P& slot) {
  slot = &Forward<M>::call;
}

DebuggerEntryTable make_debugger_table() {
  DebuggerEntryTable t{};
  t.YciDebGetVersion = deb_get_version;
  t.YciDebOpenSourceWindow = deb_open_source_window;
  fill_forward<&DebWrap::YiDebRunLoadTarget>(t.YciDebLoadTargetFile);
  fill_forward<&DebWrap::YiDebGetFirstSourceWindow>(t.YciDebGetFirstSourceWindow);
  fill_forward<&DebWrap::YiDebGetNextSourceWindow>(t.YciDebGetNextSourceWindow);
  fill_forward<&DebWrap::YiDebGetActiveSourceWindow>(t.YciDebGetActiveSourceWindow);
  fill_forward<&DebWrap::YiDebSetBreakpoint>(t.YciDebSetBreakpoint);
  fill_forward<&DebWrap::YiDebGetFirstBreakpoint>(t.YciDebGetFirstBreakpoint);
  fill_forward<&DebWrap::YiDebGetNextBreakpoint>(t.YciDebGetNextBreakpoint);
  fill_forward<&DebWrap::YiDebGetExecuteLine>(t.YciDebGetExecuteLine);
  t.YciDebGo = &RunForward<&DebWrap::YiDebRunGo>::call;
  t.YciDebStepInto = &RunForward<&DebWrap::YiDebRunStepInto>::call;
  t.YciDebStepOver = &RunForward<&DebWrap::YiDebRunStepOver>::call;
  t.YciDebStepOut = &RunForward<&DebWrap::YiDebRunStepOut>::call;
  t.YciDebReset = &RunForward<&DebWrap::YiDebRunReset>::call;
  t.YciDebStop = &RunForward<&DebWrap::YiDebRunStop>::call;
  fill_forward<&DebWrap::YiDebGetErrorMessage>(t.YciDebGetErrorMessage);
  fill_forward<&DebWrap::YiDebExecCommand>(t.YciDebExecCommand);
  fill_forward<&DebWrap::YiDebExecCall>(t.YciDebExecCall);
  fill_forward<&DebWrap::YiDebSetMemory>(t.YciDebSetMemory);
  fill_forward<&DebWrap::YiDebGetMemory>(t.YciDebGetMemory);
  fill_forward<&DebWrap::YiDebRefreshWindows>(t.YciDebRefreshWindows);
  fill_forward<&DebWrap::YiDebSymbolToAddress>(t.YciDebSymbolToAddress);
  fill_forward<&DebWrap::YiDebAddressToSymbol>(t.YciDebAddressToSymbol);
  fill_forward<&DebWrap::YiDebAddressToLineno>(t.YciDebAddressToLineno);
  fill_forward<&DebWrap::YiDebGetFirstPathList>(t.YciDebGetFirstPathList);
  fill_forward<&DebWrap::YiDebGetNextPathList>(t.YciDebGetNextPathList);
  fill_forward<&DebWrap::YiDebGetFirstFuncList>(t.YciDebGetFirstFuncList);
  fill_forward<&DebWrap::YiDebGetNextFuncList>(t.YciDebGetNextFuncList);
  fill_forward<&DebWrap::YiDebGetFirstSourceList>(t.YciDebGetFirstSourceList);
  fill_forward<&DebWrap::YiDebGetNextSourceList>(t.YciDebGetNextSourceList);
  fill_forward<&DebWrap::YiDebGetSymbolSize>(t.YciDebGetSymbolSize);
  fill_forward<&DebWrap::YiDebGetSymbolValue>(t.YciDebGetSymbolValue);
  fill_forward<&DebWrap::YiDebIsExecuting>(t.YciDebIsExecuting);
  fill_forward<&DebWrap::YiDebGetBreakInformation>(t.YciDebGetBreakInformation);
  fill_forward<&DebWrap::YiDebHasDebugInfo>(t.YciDebHasDebugInfo);
  fill_forward<&DebWrap::YiDebIsPrintErrorToDialog>(t.YciDebIsPrintErrorToDialog);
  fill_forward<&DebWrap::YiDebSetPrintErrorToDialog>(t.YciDebSetPrintErrorToDialog);
  fill_forward<&DebWrap::YiDebInitEvent>(t.YciDebInitEvent);
  fill_forward<&DebWrap::YiDebSetEvent>(t.YciDebSetEvent);
  fill_forward<&DebWrap::YiDebCancelEvent>(t.YciDebCancelEvent);
  fill_forward<&DebWrap::YiDebEnableEvent>(t.YciDebEnableEvent);
  fill_forward<&DebWrap::YiDebDisableEvent>(t.YciDebDisableEvent);
  fill_forward<&DebWrap::YiDebInitSequence>(t.YciDebInitSequence);
  fill_forward<&DebWrap::YiDebSetSequenceEvent>(t.YciDebSetSequenceEvent);
  fill_forward<&DebWrap::YiDebCancelSequenceEvent>(t.YciDebCancelSequenceEvent);
  fill_forward<&DebWrap::YiDebFillMemoryWithData>(t.YciDebFillMemoryWithData);
  fill_forward<&DebWrap::YiDebGetBreakMCUStatus>(t.YciDebGetBreakMCUStatus);
  fill_forward<&DebWrap::YiDebGetIOPortCount>(t.YciDebGetIOPortCount);
  fill_forward<&DebWrap::YiDebSetIOPort>(t.YciDebSetIOPort);
  fill_forward<&DebWrap::YiDebCancelIOPort>(t.YciDebCancelIOPort);
  fill_forward<&DebWrap::YiDebResetIOPort>(t.YciDebResetIOPort);
  fill_forward<&DebWrap::YiDebGetIOMaxPort>(t.YciDebGetIOMaxPort);
  return t;
}

}  // namespace

const FrameEntryTable& ShellApp::frame_entries() {
  static const FrameEntryTable t = make_frame_table();
  return t;
}

const DebuggerEntryTable& ShellApp::debugger_entries() {
  static const DebuggerEntryTable t = make_debugger_table();
  return t;
}

void ShellApp::show_not_supported() {
  kzui::message_box(QString::fromStdString(ui_text(8112)), QString(), kzui::kMbOk, frame());
}

int ShellApp::new_workspace() {
  if (!supported(man().YciManCreateNewProject)) return -1;
  if (deb().YiDebCheckDebug()) {
    if (kzui::message_box(QString::fromStdString(ui_text(8108)), QString(), kzui::kMbOkCancel, nullptr) !=
        kzui::kIdOk)
      return -1;
    deb().YiDebRunDbgEnd();
  }
  if (man().YciManCreateNewProject() == 0) {
    refresh_statusbar();
    post_request(1);
    return -1;
  }
  refresh_statusbar();
  char buffer[521] = {0};
  if (man().YciManDLLGetProjectFilename(buffer, sizeof buffer) && man().YciManDLLGetProjectDir(buffer, sizeof buffer))
    deb().YiDebPathSetSourceBaseName(buffer, 0);
  post_request(1);
  return 0;
}

}  // namespace kzshell
