// What the debugger windows' views share: the character grid of the source
// and disassembly views (cells of the view's font, the first four of a row
// the margin of marks), their break and PC helpers, and the pick of a
// document's view.
#pragma once

#include <QSize>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kzdbgui/wnd_template.h"

class QAbstractScrollArea;
struct TargetAddress;

constexpr int kMarkCells = 4;

// A cell: the width of '0' by the font's line height, at least 1 by 1.
QSize CodeGridCell(const QAbstractScrollArea* view);
// The rows the viewport shows whole (at least 1), and the text columns
// after the margin (at least 0).
int CodeGridRows(const QAbstractScrollArea* view);
int CodeGridColumns(const QAbstractScrollArea* view);
// Sizes the view's frame (restored first when maximised), or the view
// without one, so that the viewport holds the margin and columns by rows.
void CodeGridResize(QAbstractScrollArea* view, int columns, int rows);
// The break slot's click: the break at the address set or deleted (the
// errors shown), then every window updated; false without a core.
bool CodeToggleBreak(const TargetAddress& address);
// A row's three mark characters in a window dump: '*' on the PC, 'E' or
// 'D' for a break on or off, '=' inside the scope else ':'; blanks for a
// row without code.
std::string CodeDumpMarks(uint32_t flags);
// The program counter; false (the errors cleared) when it cannot be read.
bool CodeReadPc(TargetAddress* pc);

// Opens the template's window at an address (the opening parameter's
// second one, code 4); Open's answer.
int OpenWindowAt(CDebWndTemplateQt* t, const TargetAddress& at);
// The updates that open a closed disassembly or memory window: code 0 as
// it was, code 3 at the request's address. False for every other code.
bool OpenClosedWindow(CDebWndTemplateQt* t, const DebWndRequest& r);

// The document's view n of those `of` finds (a View* of a widget, or
// null), in the order of the document's views; n < 0 the active one while
// it is still among them, else the first. Null past the end.
template <class View, class Of>
View* PickView(const CCmnDoc& doc, int n, View* active, Of of) {
  std::vector<View*> views;
  for (QWidget* w : doc.Views())
    if (View* v = of(w)) views.push_back(v);
  if (n < 0) {
    if (active && std::find(views.begin(), views.end(), active) != views.end()) return active;
    return views.empty() ? nullptr : views.front();
  }
  return size_t(n) < views.size() ? views[size_t(n)] : nullptr;
}
