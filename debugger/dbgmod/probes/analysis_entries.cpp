// The probe's entries over the analysis windows: the capability words of
// command ids, the trace window's state and rows, the flag states and the
// power-on state with the voltage limits.
#include <QCoreApplication>
#include <QMdiArea>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "../../core/exports/src/core_ops.h"
#include "../../core/exports/src/module_state.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/exec_control.h"
#include "kzdbgmod/command_state.h"
#include "kzdbgui/trcwnd.h"
#include "run/capabilities.h"
#include "view_probe.h"

#define DBG_PROBE extern "C" __attribute__((visibility("default")))

using dbgprobe::CopyOut;

// "caps ID 0xWORD enabled 0|1" for each id of the list.
DBG_PROBE int32_t DebAnaCaps(const char* ids, char* out, int32_t size) {
  dbgmod::ExportGuard guard;
  std::istringstream in(ids ? ids : "");
  std::string text, id;
  while (in >> id) {
    const uint32_t n = uint32_t(std::strtoul(id.c_str(), nullptr, 0));
    uint32_t word;
    {
      EngineLockGuard engine(EngineLock());
      word = ueGetCmdCapsOf(n);
    }
    char b[96];
    std::snprintf(b, sizeof b, "caps %u 0x%X enabled %d\n", n, word, IsCommandEnabled(n) ? 1 : 0);
    text += b;
  }
  CopyOut(text, out, size);
  return 0;
}

// The trace window's pane: "trace mode M range F L top F.L end F.L caret
// F.L filled 0|1 vbar P", then each row as "| TEXT".
DBG_PROBE int32_t DebAnaTrace(int32_t pane, char* out, int32_t size) {
  dbgmod::ExportGuard guard;
  CTrcDoc* doc = OpenTrcDoc();
  CTrcView* v = doc ? doc->GetView(pane) : nullptr;
  if (!v) {
    CopyOut("window not open", out, size);
    return -1;
  }
  TrcListing& l = v->Listing();
  const auto pos = [](const TrcLinePos& p) { return std::to_string(p.frame) + "." + std::to_string(p.line); };
  std::string text = "trace mode " + std::to_string(l.mode) + " range " + std::to_string(l.First()) + " " +
                     std::to_string(l.Last()) + " top " + pos(l.topPos) + " end " + pos(l.endPos) + " caret " +
                     pos(l.caretPos) + " filled " + std::to_string(l.filled) + " vbar " + std::to_string(l.ScrollPos()) + "\n";
  for (const std::string& row : v->Rows()) text += "| " + row + "\n";
  CopyOut(text, out, size);
  return 0;
}

// "flags S I N Z V C SV", then "pon M volt H L".
DBG_PROBE int32_t DebAnaFlags(char* out, int32_t size) {
  dbgmod::ExportGuard guard;
  CDebCore* core = GetDebCore();
  std::string text = "flags";
  for (int i = 0; i < 7; ++i) text += " " + std::to_string(core ? core->targetStatus[i] : 0);
  int32_t mode;
  {
    EngineLockGuard engine(EngineLock());
    mode = ueGetPowerOnDebugMode();
  }
  double high = 0, low = 0;
  EnvGetVoltLimits(&high, &low);
  char b[96];
  std::snprintf(b, sizeof b, "\npon %d volt %g %g\n", mode, high, low);
  CopyOut(text + b, out, size);
  return 0;
}

// One action on a pane of the open trace window: "size COLS ROWS", the
// mouse actions at a cell, "key left|right|up|down [shift]", "scroll ...",
// "bars", "focus" and "command ID" (an item of the window's pop-up menu).
extern "C" int32_t DebTrcViewAction(int32_t pane, const char* action, char* out, int32_t size) {
  dbgmod::ExportGuard guard;
  CTrcDoc* doc = OpenTrcDoc();
  CTrcView* v = doc ? doc->GetView(pane) : nullptr;
  auto* area = v ? dynamic_cast<QAbstractScrollArea*>(v->Host()) : nullptr;
  if (!area) {
    CopyOut("window not open", out, size);
    return -1;
  }
  std::istringstream in(action ? action : "");
  std::string verb, text;
  in >> verb;
  int a = 0, b = 0;
  bool ok = true;
  if (const int mouse = dbgprobe::MouseVerb(verb); mouse >= 0) {
    std::string shift;
    if (!(in >> a >> b)) ok = false, text = "view 0x1009 " + verb + " COL ROW [shift]";
    else {
      in >> shift;
      const int cw = std::max(1, v->m_nCharWidth), ch = std::max(1, v->m_nCharHeight);
      const QPoint at((a - v->m_nLeftCol + v->m_nMargin) * cw + cw / 2, b * ch + ch / 2);
      dbgprobe::SendMouse(area->viewport(), mouse, at, shift == "shift");
      if (mouse == dbgprobe::kMouseRClick) text = dbgprobe::PopupText(FrameOfView(area));
    }
  } else if (verb == "size") {
    if (!(in >> a >> b)) ok = false, text = "view 0x1009 size COLS ROWS";
    else {
      dbgprobe::ResizePane(area, v, a, b);
      QCoreApplication::processEvents();
    }
  } else if (verb == "key") {
    std::string name, shift;
    in >> name >> shift;
    static const std::pair<const char*, int> kKeys[] = {
        {"left", kCmnKeyLeft}, {"right", kCmnKeyRight}, {"up", kCmnKeyUp}, {"down", kCmnKeyDown}};
    ok = false;
    for (const auto& k : kKeys)
      if (name == k.first) v->OnTrcKey(k.second, shift == "shift"), ok = true;
    if (!ok) text = "view 0x1009 key left|right|up|down [shift]";
  } else if (verb == "scroll") {
    if (!dbgprobe::ScrollAction(in, [v](int code, int pos) { v->DoVScroll(code, pos); }))
      ok = false, text = dbgprobe::kScrollUsage;
  } else if (verb == "bars") {
    text = dbgprobe::BarsText(area) + "left " + std::to_string(v->m_nLeftCol) + " caret " +
           std::to_string(v->m_ptCaret.x) + " " + std::to_string(v->m_ptCaret.y) + "\n";
  } else if (verb == "focus") {
    if (CCmnFrame* f = FrameOfView(area))
      if (QMdiArea* mdi = f->mdiArea()) mdi->setActiveSubWindow(f);
    area->setFocus();
    QCoreApplication::processEvents();
  } else if (verb == "write") {
    // The save's writer alone, into the log a trace-log start opened.
    text = std::string("write ") + (v->WriteListing() ? "1" : "0") + " log " + (doc->LogOpen() ? "open" : "closed") + "\n";
  } else if (verb == "command") {
    uint32_t id = 0;
    in >> id;
    CCmnFrame* f = FrameOfView(area);
    text = std::string("command ") + std::to_string(id) + " " + (f && f->OnCommand(id) ? "1" : "0") + "\n";
  } else {
    ok = false;
    text = "view 0x1009 size|press|release|click|dblclick|rclick|key|scroll|bars|focus|write|command ID";
  }
  CopyOut(text, out, size);
  return ok ? 0 : -1;
}

// The form view of the open window of a kind (the performance window), or
// null when none is open.
DBG_PROBE QWidget* DebAnaFormView(uint32_t kind) {
  dbgmod::ExportGuard guard;
  CDebWndTemplateQt* t = DebWndTemplateOf(kind);
  CCmnFrame* f = t ? t->FindFrame(nullptr) : nullptr;
  return f ? f->View() : nullptr;
}

// The pop-up menu of the open window of a kind, as PopupText lists it,
// then "rule ID R" for each item: the frame's own enabling rule (0 greys
// it, -1 none of its own).
DBG_PROBE int32_t DebAnaFormPopup(uint32_t kind, char* out, int32_t size) {
  dbgmod::ExportGuard guard;
  CDebWndTemplateQt* t = DebWndTemplateOf(kind);
  CCmnFrame* f = t ? t->FindFrame(nullptr) : nullptr;
  if (!f) return CopyOut("no window\n", out, size), -1;
  f->ShowContextMenu(f->mapToGlobal(QPoint(10, 10)));
  std::string text;
  if (QMenu* m = f->LastPopup())
    for (QAction* a : m->actions())
      if (!a->isSeparator()) text += "rule " + std::to_string(a->data().toUInt()) + " " +
                                     std::to_string(f->CommandEnabled(a->data().toUInt())) + "\n";
  CopyOut(dbgprobe::PopupText(f) + text, out, size);
  return 0;
}

// The settings sheet or dialog of an analysis command (35444 trace, 35459
// task trace, 35600 events, 35473 performance control, 35474 performance
// display, 35601 sequence; 0x100c the performance settings of the performance
// window's 35473) as the command opens it, without the command state: what it
// answered (1 OK, 0 Cancel), -1 for another id.
DBG_PROBE int32_t DebAnaDialogOpen(uint32_t id) {
  dbgmod::ExportGuard guard;
  DebDialogData d;
  d.id = id;
  if (id == 35600) {
    d.caption = 8140;
    return DebDialogs::Instance().Show(DebDialog::EventSettings, d);
  }
  if (id == 35601) {
    d.caption = 8141;
    return DebDialogs::Instance().Show(DebDialog::SequenceSettings, d);
  }
  if (id == 0x100c) {
    d.caption = 8140;
    return DebDialogs::Instance().Show(DebDialog::PerformanceSettings, d);
  }
  if (id == 35473) return DebDialogs::Instance().Show(DebDialog::PerformanceControl, d);
  if (id == 35474) return DebDialogs::Instance().Show(DebDialog::PerformanceDisplay, d);
  if (id != 35444 && id != 35459) return -1;
  d.caption = 8158;
  d.page = id == 35459 ? 1 : 0;
  return DebDialogs::Instance().Show(DebDialog::TraceSettings, d);
}
