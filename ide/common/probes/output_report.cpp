// The probe's report over the output window (ideprobe's verbs).
#include "bars/output.h"
#include "bars/cmndlg.h"
#include "bars/dockprj.h"
#include <QApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <cctype>
#include <cstring>
#include "cmnmod.h"
#include "editor/exports.h"
#include "editor/store.h"
#include "kzsettings/profile.h"
#include "kzsys/clock.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/services.h"
#include "manwrap.h"

using namespace kzcmn;

// The output window's state for test drivers: "text" the bytes, "selection"
// "START END\tTEXT", "current" the current line, "runs" one "START LENGTH
// COLOUR" line per coloured run; "select S E" sets the selection,
// "find DOWN CASE WORD TEXT" runs Find text (its result), "help" Help on
// keyword, "popup" opens the popup menu and "closepopup" closes it, "focus"
// gives the window the focus.
CMN_API const char* CmnOutputReport(const char* what) {
  static std::string r;
  COutputView* v = output();
  r.clear();
  if (!v || !what) return nullptr;
  if (!std::strcmp(what, "text")) {
    r = v->bytes();
  } else if (!std::strcmp(what, "selection")) {
    r = std::to_string(v->sel_start()) + " " + std::to_string(v->sel_end()) + "\t" +
        v->bytes().substr(v->sel_start(), v->sel_end() - v->sel_start());
  } else if (!std::strcmp(what, "current")) {
    r = std::to_string(v->current_line());
  } else if (!std::strcmp(what, "runs")) {
    for (const auto& run : v->runs())
      r += std::to_string(run.start) + " " + std::to_string(run.length) + " " + std::to_string(run.colour) + "\n";
  } else if (!std::strcmp(what, "help")) {
    v->help_on_keyword();
  } else if (!std::strcmp(what, "popup")) {
    v->popup(v->mapToGlobal(QPoint(5, 5)));
  } else if (!std::strcmp(what, "focus")) {
    // The focus to the output window (1 when it has it).
    v->activateWindow();
    v->setFocus();
    QApplication::processEvents();
    r = v->hasFocus() ? "1" : "0";
  } else if (!std::strcmp(what, "closepopup")) {
    if (QWidget* w = QApplication::activePopupWidget()) w->close();
  } else if (!std::strncmp(what, "find ", 5)) {
    // "find DOWN CASE WORD TEXT"
    int down = 0, match_case = 0, word = 0, used = 0;
    if (std::sscanf(what + 5, "%d %d %d %n", &down, &match_case, &word, &used) >= 3)
      r = std::to_string(v->find_text(what + 5 + used, down != 0, match_case != 0, word != 0));
  } else if (!std::strncmp(what, "select ", 7)) {
    unsigned long s = 0, e = 0;
    if (std::sscanf(what + 7, "%lu %lu", &s, &e) == 2) v->select(s, e);
  } else {
    return nullptr;
  }
  return r.c_str();
}
