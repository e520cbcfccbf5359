// The probe's view actions that every pane kind shares: the answer copied
// out, the pane's scroll bars, typed text and mouse actions sent as the
// pane's own events, the scroll codes and the frame's pop-up items.
#pragma once

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "kzdbgui/cmnview.h"
#include "kzdbgui/frames.h"

namespace dbgprobe {

inline void CopyOut(const std::string& text, char* out, int32_t size) {
  if (!out || size <= 0) return;
  const size_t n = std::min(text.size(), size_t(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// "vbar POS MIN MAX" and "hbar POS MIN MAX" of a pane.
inline std::string BarsText(const QAbstractScrollArea* v) {
  const QScrollBar* b = v->verticalScrollBar();
  const QScrollBar* h = v->horizontalScrollBar();
  return "vbar " + std::to_string(b->value()) + " " + std::to_string(b->minimum()) + " " +
         std::to_string(b->maximum()) + "\nhbar " + std::to_string(h->value()) + " " +
         std::to_string(h->minimum()) + " " + std::to_string(h->maximum()) + "\n";
}

// type "TEXT" (or the bare rest of the line): each character as a key
// press with its text, through the pane's own key handling.
inline bool TypeText(QWidget* v, std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  rest.erase(0, std::min(rest.find_first_not_of(' '), rest.size()));
  const size_t a = rest.find('"'), b = rest.rfind('"');
  if (a != std::string::npos && b != a) rest = rest.substr(a + 1, b - a - 1);
  else if (a != std::string::npos || rest.empty()) return false;
  for (const QChar c : QString::fromUtf8(rest.c_str())) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(v, &press);
  }
  return true;
}

// The frame's last pop-up menu: "item ID "TEXT" enabled|greyed [checked]";
// the menu is closed again.
inline std::string PopupText(CCmnFrame* f) {
  QMenu* m = f ? f->LastPopup() : nullptr;
  if (!m) return "no popup\n";
  std::string out;
  for (QAction* a : m->actions()) {
    if (a->isSeparator()) continue;
    out += "item " + std::to_string(a->data().toUInt()) + " \"" + a->text().toStdString() + "\" " +
           (a->isEnabled() ? "enabled" : "greyed") + (a->isCheckable() && a->isChecked() ? " checked" : "") + "\n";
  }
  m->hide();
  return out;
}

enum MouseAction { kMousePress, kMouseRelease, kMouseClick, kMouseDblClick, kMouseRClick };

// The mouse action of a verb, or -1.
inline int MouseVerb(const std::string& verb) {
  static const char* const kNames[] = {"press", "release", "click", "dblclick", "rclick"};
  for (int i = 0; i < 5; ++i)
    if (verb == kNames[i]) return i;
  return -1;
}

// A mouse action at a point of a pane's viewport as the window system
// delivers it: a click is a press and a release, a double click a click,
// the double-click event and a release, a right click the right button's
// press and release, then the context-menu event (the frame's pop-up,
// shown without waiting).
inline void SendMouse(QWidget* viewport, int action, QPoint at, bool shift) {
  const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
  const QPointF local(at), global(viewport->mapToGlobal(at));
  const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, local, global, button, held, mods);
    QApplication::sendEvent(viewport, &e);
  };
  const auto click = [&](Qt::MouseButton b) {
    send(QEvent::MouseButtonPress, b, b);
    send(QEvent::MouseButtonRelease, b, Qt::NoButton);
  };
  switch (action) {
    case kMousePress: send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton); break;
    case kMouseRelease: send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton); break;
    case kMouseClick: click(Qt::LeftButton); break;
    case kMouseDblClick:
      click(Qt::LeftButton);
      send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
      send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
      break;
    case kMouseRClick: {
      click(Qt::RightButton);
      QContextMenuEvent menu(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at), mods);
      QApplication::sendEvent(viewport, &menu);
      break;
    }
    default: break;
  }
  QApplication::processEvents();
}

// scroll lineup|linedown|pageup|pagedown [N]|top|bottom|thumb P|track P:
// the codes 0-7 to the pane's scroll handler (N repeats); false on a bad
// word.
template <class Scroll>
bool ScrollAction(std::istringstream& in, Scroll scroll) {
  std::string how;
  int n = 1;
  in >> how >> n;
  if (how == "thumb" || how == "track") {
    scroll(how == "thumb" ? kSbThumbPosition : kSbThumbTrack, std::clamp(n, 0, 16384));
    return true;
  }
  static const char* const kCodes[] = {"lineup", "linedown", "pageup", "pagedown", "", "", "top", "bottom"};
  for (int code = 0; code < 8; ++code)
    if (how == kCodes[code] && *kCodes[code]) {
      for (int k = 0; k < std::max(1, n); ++k) scroll(code, 0);
      return true;
    }
  return false;
}

// "size COLS ROWS": the pane's frame grows or shrinks by what the pane's
// client lacks for that many cells of the model.
inline void ResizePane(QAbstractScrollArea* area, const CCmnView* v, int cols, int rows) {
  const QSize want(cols * v->m_nCharWidth, rows * v->m_nCharHeight);
  const QSize outer = want + (area->size() - area->viewport()->size());
  CCmnFrame* f = FrameOfView(area);
  if (f && f->isMaximized()) f->showNormal();
  if (f) f->resize(outer + (f->size() - area->size()));
  else area->resize(outer);
  QCoreApplication::sendPostedEvents();
}

inline const char* const kScrollUsage = "scroll lineup|linedown|pageup|pagedown [N]|top|bottom|thumb P|track P";

}  // namespace dbgprobe
