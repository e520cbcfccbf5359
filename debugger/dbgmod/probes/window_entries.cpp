// The probe's entries over the debugger windows: the probe window kind
// installed, a window opened, sent a request, listed, closed or given a
// frame command, and the layout listed and saved.
#include <cstdint>
#include <cstring>
#include <string>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include "kzdbg/core_ui_qt.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/host_frame.h"
#include "kzdbg/tool_dialogs.h"
#include "kzdbg/wnd_layout.h"
#include "kzdbgui/abort_dlg.h"
#include "kzdbgui/batch_exec.h"
#include "kzdbgui/bookmark_dlgs.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbgui/cmdwnd.h"
#include "kzdbgui/deb_dialogs.h"
#include "kzdbgui/find_mgr.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/memdlgs.h"
#include "kzdbgmod/command_table.h"
#include "kzdbgui/position_dlgs.h"
#include "kzdbgmod/command_state.h"
#include "kzdbgmod/commands.h"
#include "kzdbgui/window_probe.h"
#include "kzdbgui/wnd_template.h"
#include "kzdbgui/wspage.h"
#include "kzui/frame.h"
#include "kzui/services.h"
#include "kzui/thread.h"
#include "../../core/exports/src/core_ops.h"
#include "../../core/exports/src/module_state.h"
#include "view_probe.h"

namespace {

// Gives a test probe plain C entry points over the debugger windows. A window kind is resolved to
// its template, which then opens, answers or closes, while lists, frame commands and the layout
// come from helpers that work across windows. Text results go into a buffer of the caller's. The
// one piece of state kept here is the log callback, set by the install entry and read for each
// line reported.
void (*g_probeLog)(const char*) = nullptr;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t DebWndProbeInstall(uint32_t kind, void (*log)(const char*)) {
  // Stored before the install, so a line reported during it already reaches the caller. The lambda
  // captures nothing and reads the pointer each time, so a later call redirects it and a null log
  // silences it.
  g_probeLog = log;
  return InstallProbeWindows(kind, [](const std::string& line) {
           if (g_probeLog) g_probeLog(line.c_str());
         })
             ? 0
             : -1;
}

// code < 0: no open parameter.
__attribute__((visibility("default"))) int32_t DebWndOpenKind(uint32_t kind, const char* name, int32_t code) {
  CDebWndTemplateQt* t = DebWndTemplateOf(kind);
  if (!t) return 0;
  DebWndRequest param;
  // Filled even for a negative code, but Open then gets null; code 0 still counts as a real
  // parameter.
  param.nCode = uint32_t(code);
  return t->Open(0, name, code < 0 ? nullptr : &param);
}

// op 0 update, 1 execute, 2 query; the answer, with the query's value and
// text.
__attribute__((visibility("default"))) int32_t DebWndRequestKind(int32_t op, uint32_t kind, uint32_t code,
                                                                 uint32_t value, uint32_t value2, const char* text,
                                                                 uint32_t* outValue, char* outText, int32_t size) {
  CDebWndTemplateQt* t = DebWndTemplateOf(kind);
  // Without a template an update answers 1, while execute and query answer 0.
  if (!t) return op == 0 ? 1 : 0;
  // The request points at this local copy, not at the caller's text, so it must live until the
  // answer's text is copied out below.
  std::string buffer(4096, '\0');
  if (text) dbgprobe::CopyOut(text, buffer.data(), int32_t(buffer.size()));
  DebWndRequest r;
  r.nCode = code;
  r.nValue = value;
  r.nValue2 = value2;
  r.pszText = text ? buffer.data() : nullptr;
  const int32_t answer = op == 0 ? t->Update(&r) : op == 1 ? t->Execute(&r) : t->Query(&r);
  // The template works on r itself, so this is the value it left there, or the caller's own value
  // if it changed nothing.
  if (outValue) *outValue = r.nValue;
  dbgprobe::CopyOut(r.pszText ? std::string(r.pszText) : std::string(), outText, size);
  return answer;
}

__attribute__((visibility("default"))) int32_t DebWndListText(char* out, int32_t size) {
  const std::string text = DebWindowListText();
  dbgprobe::CopyOut(text, out, size);
  // The full length, whatever size the buffer has, so a caller can tell when its buffer was too
  // small.
  return int32_t(text.size());
}

__attribute__((visibility("default"))) int32_t DebWndCloseKind(uint32_t kind, const char* name) {
  // Source kinds share the template of kWndSource, so they are mapped to it before the lookup.
  CDebWndTemplateQt* t = DebWndTemplateOf(IsSourceKind(kind) ? kWndSource : kind);
  if (!t || !t->FindFrame(name)) return 0;
  t->Close(name);
  return 1;
}

__attribute__((visibility("default"))) int32_t DebWndFrameCommand(uint32_t kind, const char* name, uint32_t id) {
  return DebWindowCommand(kind, name, id);
}

__attribute__((visibility("default"))) int32_t DebLayoutListText(char* out, int32_t size) {
  const std::string text = DebLayoutText();
  dbgprobe::CopyOut(text, out, size);
  return int32_t(text.size());
}

__attribute__((visibility("default"))) int32_t DebLayoutSave(const char* file) {
  CDebCore* core = GetDebCore();
  if (!core) return -1;
  // As before the settings are saved: the open windows become the layers.
  core->debSetting.SnapshotSrcRecord();
  return core->debSetting.SaveWindowSectionTo(file);
}

}  // extern "C"
