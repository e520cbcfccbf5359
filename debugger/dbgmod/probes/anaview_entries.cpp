// The probe's entries over the coverage, real-time memory and RAM checker
// windows: a pane's state line and rows, and the actions a person takes on
// a pane (size, mouse, keys, typed text, scrolling, a dropped text, the
// bars, the focus, a pop-up item), each sent as the pane's own events.
#include <QCoreApplication>
#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>

#include <cstdio>
#include <sstream>
#include <string>

#include "kzdbgui/covwnd.h"
#include "kzdbgui/rchkwnd.h"
#include "kzdbgui/rmemwnd.h"
#include "view_probe.h"

using dbgprobe::CopyOut;

namespace {

std::string hex8(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", v);
  return b;
}

std::string rowsText(const std::vector<std::string>& rows, const std::vector<std::string>* marks = nullptr) {
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string row = rows[i];
    while (!row.empty() && (row.back() == ' ' || row.back() == '\n')) row.pop_back();
    text += "| " + row + "\n";
    if (marks && i < marks->size() && marks->at(i).find('1') != std::string::npos) {
      std::string m = marks->at(i);
      for (char& c : m)
        if (c != '1') c = ' ';
      while (!m.empty() && m.back() == ' ') m.pop_back();
      text += "# " + m + "\n";
    }
  }
  return text;
}

// The pane of an open window of the three kinds, or null.
CCmnView* paneOf(uint32_t kind, int pane) {
  if (kind == kCovWndKind) {
    CCovDoc* d = OpenCovDoc();
    return d ? d->GetView(pane) : nullptr;
  }
  if (kind == kRMemWndKind) {
    CRMemDoc* d = OpenRMemDoc();
    return d ? d->GetView(pane) : nullptr;
  }
  if (kind == kRChkWndKind) {
    CRChkDoc* d = OpenRChkDoc();
    return d ? d->GetView(pane) : nullptr;
  }
  return nullptr;
}

// key NAME [shift]: the key press the window system delivers.
bool sendKey(QWidget* w, const std::string& name, bool shift) {
  static const std::pair<const char*, Qt::Key> kKeys[] = {
      {"left", Qt::Key_Left}, {"right", Qt::Key_Right}, {"up", Qt::Key_Up},         {"down", Qt::Key_Down},
      {"home", Qt::Key_Home}, {"end", Qt::Key_End},     {"tab", Qt::Key_Tab},       {"backtab", Qt::Key_Backtab},
      {"enter", Qt::Key_Return}, {"esc", Qt::Key_Escape}, {"pageup", Qt::Key_PageUp}, {"pagedown", Qt::Key_PageDown}};
  for (const auto& k : kKeys)
    if (name == k.first) {
      QKeyEvent press(QEvent::KeyPress, k.second, shift ? Qt::ShiftModifier : Qt::NoModifier);
      QCoreApplication::sendEvent(w, &press);
      return true;
    }
  return false;
}

// A text dropped at a cell, as a drag from another window ends there.
void sendDrop(QAbstractScrollArea* area, QPoint at, const std::string& text) {
  QMimeData data;
  data.setText(QString::fromStdString(text));
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(area->viewport(), &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(area->viewport(), &drop);
  QCoreApplication::processEvents();
}

}  // namespace

extern "C" {

// "cov ...", "rmem ..." or "rchk ..." of a pane, then its rows as "| TEXT"
// (the RAM checker's changed characters as "# MARKS" below their row).
__attribute__((visibility("default"))) int32_t DebAnaView(uint32_t kind, int32_t pane, char* out, int32_t size) {
  CCmnView* v = paneOf(kind, pane);
  if (!v) return CopyOut("window not open", out, size), -1;
  std::string text;
  if (auto* c = dynamic_cast<CCovView*>(v)) {
    const CovGrid& g = c->Grid();
    text = "cov unit " + std::to_string(g.unit) + " top " + hex8(g.topAddress) + " cells " +
           std::to_string(g.cellsPerLine) + " perline " + std::to_string(g.Step()) + " caret " +
           std::to_string(g.caret.kind) + " " + hex8(g.caret.address) + " " + std::to_string(g.caret.column) +
           " vbar " + std::to_string(g.ScrollPos()) + "\n" + rowsText(c->Rows());
  } else if (auto* m = dynamic_cast<CRMemView*>(v)) {
    const RMemGrid& g = m->Grid();
    text = "rmem area " + std::to_string(g.AreaOf(g.top)) + " top " + hex8(g.top) + " format " +
           std::to_string(g.format) + " ascii " + std::to_string(g.showAscii) + " units " +
           std::to_string(g.unitsPerLine) + " caret " + hex8(g.caretAddress) + " vbar " + std::to_string(g.ScrollPos()) +
           "\n" + rowsText(m->Rows());
  } else if (auto* r = dynamic_cast<CRChkView*>(v)) {
    CRChkDoc* d = r->Doc();
    int channels = 0;
    for (int n = 0; d && n < d->maxChannels; ++n) {
      uint32_t a = 0, s = 0;
      if (d->Eng().Channel(n, &a, &s) == 0) ++channels;
    }
    const std::vector<std::string> marks = r->Marks();
    text = "rchk logging " + std::to_string(d && d->LogActive() ? 1 : 0) + " channels " + std::to_string(channels) +
           "\n" + rowsText(r->Rows(), &marks);
  }
  CopyOut(text, out, size);
  return 0;
}

// One action on a pane of the three kinds: "size COLS ROWS",
// "press|release|click|dblclick|rclick COL ROW [shift]", "key NAME [shift]",
// "type "TEXT"", "scroll ...", "drop COL ROW TEXT", "bars", "focus",
// "command ID" (an item of the window's pop-up menu).
__attribute__((visibility("default"))) int32_t DebAnaViewAction(uint32_t kind, int32_t pane, const char* action,
                                                                char* out, int32_t size) {
  CCmnView* v = paneOf(kind, pane);
  auto* area = v ? dynamic_cast<QAbstractScrollArea*>(v->Host()) : nullptr;
  if (!area) return CopyOut("window not open", out, size), -1;
  std::istringstream in(action ? action : "");
  std::string verb, text;
  in >> verb;
  bool ok = true;
  const int cw = std::max(1, v->m_nCharWidth), ch = std::max(1, v->m_nCharHeight);
  const auto cell = [&](int col, int row) {
    return QPoint((col - v->m_nLeftCol + v->m_nMargin) * cw + cw / 2, row * ch + ch / 2);
  };
  int a = 0, b = 0;
  if (const int mouse = dbgprobe::MouseVerb(verb); mouse >= 0) {
    std::string shift;
    if (!(in >> a >> b)) ok = false, text = verb + " COL ROW [shift]";
    else {
      in >> shift;
      dbgprobe::SendMouse(area->viewport(), mouse, cell(a, b), shift == "shift");
      if (mouse == dbgprobe::kMouseRClick) text = dbgprobe::PopupText(FrameOfView(area));
    }
  } else if (verb == "size") {
    if (!(in >> a >> b)) ok = false, text = "size COLS ROWS";
    else dbgprobe::ResizePane(area, v, a, b), QCoreApplication::processEvents();
  } else if (verb == "key") {
    std::string name, shift;
    in >> name >> shift;
    if (!sendKey(area, name, shift == "shift"))
      ok = false, text = "key left|right|up|down|home|end|tab|backtab|enter|esc|pageup|pagedown [shift]";
  } else if (verb == "type") {
    if (!dbgprobe::TypeText(area, in)) ok = false, text = "type \"TEXT\"";
  } else if (verb == "scroll") {
    if (!dbgprobe::ScrollAction(in, [v](int code, int pos) { v->DoVScroll(code, pos); }))
      ok = false, text = dbgprobe::kScrollUsage;
  } else if (verb == "drop") {
    std::string rest;
    if (!(in >> a >> b) || !std::getline(in, rest)) ok = false, text = "drop COL ROW TEXT";
    else sendDrop(area, cell(a, b), rest.substr(std::min(rest.find_first_not_of(' '), rest.size())));
  } else if (verb == "bars") {
    text = dbgprobe::BarsText(area);
  } else if (verb == "focus") {
    if (CCmnFrame* f = FrameOfView(area))
      if (QMdiArea* mdi = f->mdiArea()) mdi->setActiveSubWindow(f);
    area->setFocus();
    QCoreApplication::processEvents();
  } else if (verb == "command") {
    uint32_t id = 0;
    in >> id;
    CCmnFrame* f = FrameOfView(area);
    text = "command " + std::to_string(id) + " " + (f && f->OnCommand(id) ? "1" : "0") + "\n";
    QCoreApplication::processEvents();
  } else {
    ok = false;
    text = "view KIND size|press|release|click|dblclick|rclick|key|type|scroll|drop|bars|focus|command ID";
  }
  CopyOut(text, out, size);
  return ok ? 0 : -1;
}

}  // extern "C"
