// The probe's entries over the cell-buffer windows: an action on a pane of
// a window, and the state of the last active source view.
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kzdbg/deb_core.h"
#include "kzdbgui/asmwnd.h"
#include "kzdbgui/memwnd.h"
#include "kzdbgui/regwnd.h"
#include "kzdbgui/srcwnd.h"
#include "kzdbg/engine.h"
#include "run/registers.h"
#include "kzdbgmod/command_state.h"
#include "kzdbgmod/exports.h"
#include "kzdbgui/window_probe.h"
#include "kzdbgui/wnd_template.h"
#include "../../core/exports/src/core_ops.h"
#include "view_probe.h"


namespace {

using dbgprobe::CopyOut;

CSrcView* sourcePane(const char* name, int pane) {
  CDebWndTemplateQt* t = DebWndTemplateOf(kWndSource);
  if (!t) return nullptr;
  auto* doc = dynamic_cast<CSrcDoc*>(name && *name ? t->FindDocument(name) : t->FindDocument(nullptr));
  if (!doc) return nullptr;
  return pane > 0 ? doc->GetView(pane) : doc->GetView(-1);
}

bool numbers(std::istringstream& in, int* a, int* b) { return bool(in >> *a >> *b); }

// The verbs both code panes take: dump, and size COLS ROWS; *out the
// answer. False for every other verb.
template <class View>
bool paneVerb(View* v, const std::string& verb, std::istringstream& in, bool* ok, std::string* out) {
  if (verb == "dump") {
    *out = DebProbeLines(v->DumpText());
    return true;
  }
  if (verb != "size") return false;
  int cols = 0, rows = 0;
  if (!numbers(in, &cols, &rows)) {
    *ok = false;
    *out = "view KIND size COLS ROWS";
    return true;
  }
  v->SetCells(cols, rows);
  out->clear();
  return true;
}

// One action on the pane; the probe's output lines, or an error text.
std::string act(CSrcView* v, const std::string& action, bool* ok) {
  std::istringstream in(action);
  std::string verb;
  in >> verb;
  *ok = true;
  if (std::string out; paneVerb(v, verb, in, ok, &out)) return out;
  static const char* const kMouse[] = {"press", "release", "click", "dblclick", "rclick", "drag"};
  for (int i = 0; i < 6; ++i)
    if (verb == kMouse[i]) {
      int col = 0, row = 0;
      if (!numbers(in, &col, &row)) return *ok = false, verb + " COL ROW";
      std::string shift;
      in >> shift;
      v->CellMouse(i, col, row, shift == "shift");
      if (i == 4) return dbgprobe::PopupText(FrameOfView(v));
      return std::string();
    }
  if (verb == "key") {
    // key [shift+]left|right|up|down|pageup|pagedown [N]
    std::string name;
    int n = 1;
    in >> name >> n;
    const bool shift = name.rfind("shift+", 0) == 0;
    if (shift) name = name.substr(6);
    static const std::pair<const char*, int> kKeys[] = {{"left", Qt::Key_Left},     {"right", Qt::Key_Right},
                                                        {"up", Qt::Key_Up},         {"down", Qt::Key_Down},
                                                        {"pageup", Qt::Key_PageUp}, {"pagedown", Qt::Key_PageDown}};
    for (const auto& k : kKeys)
      if (name == k.first) {
        for (int i = 0; i < std::max(1, n); ++i) v->CaretKey(k.second, shift);
        return std::string();
      }
    return *ok = false, "key [shift+]left|right|up|down|pageup|pagedown [N]";
  }
  if (verb == "bars") return dbgprobe::BarsText(v);
  if (verb == "type") {
    if (!dbgprobe::TypeText(v, in)) return *ok = false, "type \"TEXT\"";
    return std::string();
  }
  if (verb == "split") {
    // split ROWS: a second pane below a first of that many rows; split 0 removes it.
    int rows = 0;
    in >> rows;
    auto* f = dynamic_cast<CSplitFrame*>(FrameOfView(v));
    if (!f) return *ok = false, "no split frame";
    if (rows <= 0) return "split " + std::to_string(f->DeleteRow(1)) + "\n";
    return "split " + std::to_string(f->SplitRow(rows * v->CellSize().height())) + "\n";
  }
  if (verb == "replace" || verb == "replaceall") {
    // replace "TEXT" "NEW" [back] [case]: the view's replace commands.
    std::string rest;
    std::getline(in, rest);
    std::vector<std::string> q;
    for (size_t a = rest.find('"'); a != std::string::npos; a = rest.find('"', a + 1)) {
      const size_t b = rest.find('"', a + 1);
      if (b == std::string::npos) break;
      q.push_back(rest.substr(a + 1, b - a - 1));
      a = b;
    }
    if (q.size() != 2) return *ok = false, "replace \"TEXT\" \"NEW\" [back] [case]";
    const bool matchCase = rest.find(" case") != std::string::npos;
    if (verb == "replace") v->ReplaceNext(q[0], rest.find(" back") == std::string::npos, matchCase, q[1]);
    else return "found " + std::to_string(v->ReplaceAll(q[0], q[1], matchCase)) + "\n";
    return std::string();
  }
  if (verb == "reads") {
    // The target reads of the document's code cache.
    return "reads " + std::to_string(v->GetDocument()->Reads()) + "\n";
  }
  if (verb == "mode") {
    int mode = -1;
    in >> mode;
    v->SetDisplayMode(mode);
    return std::string();
  }
  if (verb == "focus") {
    if (CCmnFrame* f = FrameOfView(v))
      if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
    v->setFocus();
    NoteSrcViewActivation(v, 1);
    return std::string();
  }
  if (verb == "scroll") {
    std::string how;
    in >> how;
    const int visible = v->VisibleRows();
    const uint32_t top = v->TopLine();
    int n = 1;
    in >> n;
    const uint32_t by = uint32_t(std::max(1, n));
    if (how == "lineup") v->SetTop(top > by ? top - by : 0);
    else if (how == "linedown") v->SetTop(top + by);
    else if (how == "pageup") v->SetTop(top > by * uint32_t(visible) ? top - by * uint32_t(visible) : 0);
    else if (how == "pagedown") v->SetTop(top + by * uint32_t(visible));
    else if (how == "top") v->SetTop(0);
    else if (how == "bottom") v->SetTop(v->GetDocument()->LineCount());
    else if (how == "thumb") return v->ScrollThumb(n), std::string();
    else if (how == "track") return std::string();  // tracking moves nothing
    else return *ok = false, "scroll lineup|linedown|pageup|pagedown [N]|top|bottom|thumb P|track P";
    v->Refill();
    return std::string();
  }
  *ok = false;
  return "view KIND[:NAME] dump|size|press|release|click|dblclick|rclick|key|type|scroll|bars|focus ...";
}

CDAsmView* asmPane(int pane) {
  CDebWndTemplateQt* t = DebWndTemplateOf(kWndDisasm);
  auto* doc = t ? dynamic_cast<CDAsmDoc*>(t->FindDocument(nullptr)) : nullptr;
  if (!doc) return nullptr;
  return pane > 0 ? doc->GetView(pane) : doc->GetView(-1);
}

std::string actAsm(CDAsmView* v, const std::string& action, bool* ok) {
  std::istringstream in(action);
  std::string verb;
  in >> verb;
  *ok = true;
  if (std::string out; paneVerb(v, verb, in, ok, &out)) return out;
  if (verb == "drop") {
    // The rest of the action is the dropped text.
    std::string text;
    std::getline(in, text);
    return "drop " + std::to_string(v->DropText(text)) + "\n";
  }
  if (verb == "key") {
    // key up|down|pageup|pagedown [N]
    std::string name;
    int n = 1;
    in >> name >> n;
    static const std::pair<const char*, int> kKeys[] = {
        {"up", Qt::Key_Up}, {"down", Qt::Key_Down}, {"pageup", Qt::Key_PageUp}, {"pagedown", Qt::Key_PageDown}};
    for (const auto& k : kKeys)
      if (name == k.first) {
        for (int i = 0; i < std::max(1, n); ++i) v->CaretKey(k.second);
        return std::string();
      }
    return *ok = false, "key up|down|pageup|pagedown [N]";
  }
  if (verb == "rclick") {
    // The frame's pop-up menu: its items, or with "ID" the item run.
    CCmnFrame* f = FrameOfView(v);
    if (!f) return *ok = false, "no frame";
    uint32_t id = 0;
    if (in >> id) {
      f->OnCommand(id);
      return std::string();
    }
    f->ShowContextMenu(v->mapToGlobal(QPoint(5, 5)));
    return dbgprobe::PopupText(f);
  }
  if (verb == "bars") return dbgprobe::BarsText(v);
  if (verb == "type") {
    if (!dbgprobe::TypeText(v, in)) return *ok = false, "type \"TEXT\"";
    return std::string();
  }
  static const char* const kMouse[] = {"press", "release", "click", "dblclick"};
  for (int i = 0; i < 4; ++i)
    if (verb == kMouse[i]) {
      int col = 0, row = 0;
      if (!numbers(in, &col, &row)) return *ok = false, verb + " COL ROW";
      v->CellMouse(i, col, row, false);
      return std::string();
    }
  if (verb == "scroll") {
    if (!dbgprobe::ScrollAction(in, [v](int code, int pos) { v->DoVScroll(code, pos); }))
      return *ok = false, dbgprobe::kScrollUsage;
    return std::string();
  }
  if (verb == "focus") {
    if (CCmnFrame* f = FrameOfView(v))
      if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
    v->setFocus();
    SetDisasmFocusFlag(1);
    return std::string();
  }
  *ok = false;
  return "view KIND dump|size|press|release|click|dblclick|rclick|key|type|scroll|bars|drop|focus|goto ...";
}

// "goto HEX": update 3 with the address to the kind's template (which opens
// a closed disassembly window).
bool gotoAction(uint32_t kind, const std::string& action, std::string* out) {
  std::istringstream in(action);
  std::string verb, hex;
  in >> verb >> hex;
  if (verb != "goto") return false;
  CDebWndTemplateQt* t = DebWndTemplateOf(kind);
  DebWndRequest r;
  r.nCode = 3;
  r.addr.offset = uint32_t(std::strtoul(hex.c_str(), nullptr, 16));
  *out = "answer " + std::to_string(t ? t->Update(&r) : 0) + "\n";
  return true;
}

}  // namespace

extern "C" {

int32_t DebMemViewAction(int32_t pane, const char* action, char* out, int32_t size);
int32_t DebRegViewAction(const char* action, char* out, int32_t size);
int32_t DebTrcViewAction(int32_t pane, const char* action, char* out, int32_t size);
int32_t DebAnaViewAction(uint32_t kind, int32_t pane, const char* action, char* out, int32_t size);

// -1 with the error text when the window is not open or the action is bad.
__attribute__((visibility("default"))) int32_t DebViewAction(uint32_t kind, const char* name, int32_t pane,
                                                            const char* action, char* out, int32_t size) {
  if (kind == kWndMemory) return DebMemViewAction(pane, action, out, size);
  std::string text;
  {
    // "move X Y": the pane's frame to that place of the MDI area.
    std::istringstream in(action ? action : "");
    std::string verb;
    int x = 0, y = 0;
    if (in >> verb && verb == "move") {
      const bool code = kind == kWndDisasm || IsSourceKind(kind);
      QWidget* view = kind == kWndDisasm ? static_cast<QWidget*>(asmPane(pane))
                                         : code ? static_cast<QWidget*>(sourcePane(name, pane)) : nullptr;
      // Any other window: the first frame of its kind.
      CDebWndTemplateQt* t = code ? nullptr : DebWndTemplateOf(kind);
      CCmnFrame* f = view ? FrameOfView(view) : t ? t->FindFrame(nullptr) : nullptr;
      if (!f || !(in >> x >> y)) {
        CopyOut(f ? "move X Y" : "window not open", out, size);
        return -1;
      }
      f->move(x, y);
      CopyOut("", out, size);
      return 0;
    }
  }
  if (gotoAction(IsSourceKind(kind) ? kWndSource : kind, action ? action : "", &text)) {
    CopyOut(text, out, size);
    return 0;
  }
  if (kind == kRegWndKind) return DebRegViewAction(action, out, size);
  if (kind == kWndTrace) return DebTrcViewAction(pane, action, out, size);
  if (kind == 0x100b || kind == 0x100f || kind == 0x1014) return DebAnaViewAction(kind, pane, action, out, size);
  if (kind == kWndDisasm) {
    CDAsmView* a = asmPane(pane);
    if (!a) {
      CopyOut("window not open", out, size);
      return -1;
    }
    bool ok = false;
    CopyOut(actAsm(a, action ? action : "", &ok), out, size);
    return ok ? 0 : -1;
  }
  CSrcView* v = IsSourceKind(kind) ? sourcePane(name, pane) : nullptr;
  if (!v) {
    CopyOut("window not open", out, size);
    return -1;
  }
  bool ok = false;
  text = act(v, action ? action : "", &ok);
  CopyOut(text, out, size);
  return ok ? 0 : -1;
}

// Find on the last active source view: "status "TEXT"" after it, or -1
// without a source view.
__attribute__((visibility("default"))) int32_t DebSrcWinFind(const char* text, int32_t back, int32_t matchCase,
                                                            char* out, int32_t size) {
  CSrcView* v = GetLastActiveSrcView();
  if (!v) {
    CopyOut("window not open", out, size);
    return -1;
  }
  v->Find(text ? text : "", back == 0, matchCase != 0);
  CopyOut("status \"" + SrcFindStatus() + "\"", out, size);
  return 0;
}

// The benchmark of the source windows: steps instruction steps, each from
// the start of the run until the windows have repainted; then the windows'
// target reads (every window's, counted where the windows read the target),
// those before the steps too. "steps N us X reads R pc PC before B".
__attribute__((visibility("default"))) int32_t DebSrcWinBenchSteps(int32_t steps, char* out, int32_t size) {
  CDebCore* core = GetDebCore();
  CSrcView* v = GetLastActiveSrcView();
  if (!core || !v) {
    CopyOut("window not open", out, size);
    return -1;
  }
  const auto reads = [] { return DebTargetReads().reads; };
  const uint64_t before = reads();
  QElapsedTimer timer;
  timer.start();
  for (int32_t i = 0; i < steps; ++i) {
    // One instruction step in wait mode: the stop refreshes the windows.
    if (core->RunAndWait(2, 3, 1) != 0) break;
    // The views paint what the stop gave them.
    QCoreApplication::sendPostedEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) w->repaint();
  }
  const qint64 ns = timer.nsecsElapsed();
  TargetAddress pc{};
  {
    EngineLockGuard engine(EngineLock());
    if (urGetRegisterAddress(23, &pc) != 0) dbgClearErrors();
  }
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "steps %d us %.1f reads %llu pc %08X before %llu", int(steps),
                steps ? double(ns) / 1000.0 / steps : 0.0, static_cast<unsigned long long>(reads() - before), pc.offset,
                static_cast<unsigned long long>(before));
  CopyOut(buffer, out, size);
  return 0;
}

// Find in the last active source view from its top until nothing more is
// found: "found N ms X".
__attribute__((visibility("default"))) int32_t DebSrcWinBenchFind(const char* text, char* out, int32_t size) {
  CSrcView* v = GetLastActiveSrcView();
  if (!v || !text) {
    CopyOut("window not open", out, size);
    return -1;
  }
  v->SetCaret(0);
  QElapsedTimer timer;
  timer.start();
  int found = 0;
  while (v->Find(text, true, true)) ++found;
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "found %d ms %.1f", found, double(timer.nsecsElapsed()) / 1e6);
  CopyOut(buffer, out, size);
  return 0;
}

// "source "PATH" lines N width W mode M top L.S caret L.S" or "none".
__attribute__((visibility("default"))) int32_t DebSrcWinState(char* out, int32_t size) {
  CSrcView* v = GetLastActiveSrcView();
  std::string text = "none";
  if (v && v->GetDocument()) {
    CSrcDoc* d = v->GetDocument();
    char buffer[1400];
    std::snprintf(buffer, sizeof buffer, "source \"%s\" lines %u width %u mode %d top %u.0 caret %u.0",
                  d->RequestedName().c_str(), d->LineCount(), d->LineWidth(), v->DisplayMode(), v->TopLine() + 1,
                  v->CaretLine() + 1);
    text = buffer;
  }
  CopyOut(text, out, size);
  return 0;
}

}  // extern "C"
