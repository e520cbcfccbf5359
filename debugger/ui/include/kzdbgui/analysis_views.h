// kzdbgui/analysis_views.h: what the analysis windows' panes share: the
// address of a dropped text, the drag acceptance of a pane, and the
// document's panes of one model type.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kzdbgui/cmnview.h"
#include "kzdbgui/wnd_template.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QWidget;

// The address of a dropped text: a symbol with an address (not a plain
// scalar: error 35 shown) or an expression's value. 1 with the address;
// 0 after error 17 or 35 was shown, or for an empty text. With size: the
// symbol's size (the variable engine's count), 0 for an expression.
int DroppedTextAddress(const std::string& text, uint32_t* address, uint32_t* size = nullptr);
// A text drag is taken while no run goes on; entering brings the pane's
// frame to the front.
void AcceptTextDragEnter(QWidget* pane, QDragEnterEvent* e);
void AcceptTextDragMove(QDragMoveEvent* e);

// The code address of a line of the current source file; false without
// one (the engine's errors cleared).
bool SourceLineAddress(uint32_t line, uint32_t* address);
// The source line of an address; false without one.
bool AddressSourceLine(uint32_t address, uint32_t* line);

// The document's panes whose model is a T, in order.
template <class T>
std::vector<T*> PanesOf(const CCmnDoc& doc) {
  std::vector<T*> out;
  for (QWidget* w : doc.Views())
    if (auto* v = dynamic_cast<CCmnViewWidget*>(w))
      if (auto* t = dynamic_cast<T*>(v->View())) out.push_back(t);
  return out;
}
// n < 0: current while it is one of them, else the first; n >= 0 the n-th.
template <class T>
T* PaneOf(const CCmnDoc& doc, int n, T* current) {
  const std::vector<T*> views = PanesOf<T>(doc);
  if (n < 0) {
    if (current && std::find(views.begin(), views.end(), current) != views.end()) return current;
    return views.empty() ? nullptr : views.front();
  }
  return size_t(n) < views.size() ? views[size_t(n)] : nullptr;
}
