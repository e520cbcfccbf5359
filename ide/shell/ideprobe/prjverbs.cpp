// ideprobe's verbs of the project manager's bars and menus: buildbar,
// press, barselect, recent and outclick; members [KIND] (the active
// project's files as the manager's exports walk them, "member PATH"). They read the main frame's bars by
// their ids, prjmod's recent-project menu through its export and the output
// bar's text view.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolBar>

#include "kzui/frame.h"
#include "probe.h"

namespace ideprobe {

namespace {

// All three are ids the main frame is asked for, the first two through toolbar() and the last
// through dock(). 59432 is 0xE828, so it lies in the same range as the other two.
constexpr uint32_t kBuildBar = 0xE824, kProjectBar = 0xE850, kOutputBar = 59432;

// Strips one outer pair of quotes and then drops each escaping backslash, keeping the character
// after it: "a\"b" gives a"b, and \n gives the letter n, not a line break. A word without both
// quotes comes back unchanged, backslashes included.
std::string unquote_escaped(std::string t) {
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
    t = t.substr(1, t.size() - 2);
    std::string out;
    // The ++i steps over the escaped character, so a doubled backslash yields one. A lone
    // backslash at the very end has nothing to escape and is kept.
    for (size_t i = 0; i < t.size(); ++i) out += t[i] == '\\' && i + 1 < t.size() ? t[++i] : t[i];
    return out;
  }
  return t;
}

// Base 0 lets the prefix decide: 16, 0x10 and 020 all give 16. An empty or out-of-range word makes
// stoul throw, which becomes false.
bool number(const std::string& s, uint32_t& v) {
  try {
    size_t n = 0;
    v = static_cast<uint32_t>(std::stoul(s, &n, 0));
    // The whole word has to be used up: "12a" stops at n = 2 with size 3 and is refused, though v
    // already holds 12 by then.
    return n == s.size();
  } catch (...) {
    return false;
  }
}

// Matches on the object name, which for these buttons is the id in decimal. A missing bar and a
// missing button both give null.
QAction* bar_action(kzui::MainFrame* f, uint32_t bar, const QString& name) {
  QToolBar* t = f->toolbar(bar);
  if (!t) return nullptr;
  for (QAction* a : t->actions())
    if (a->objectName() == name) return a;
  return nullptr;
}

// The toolbars' idle pass, as the frame runs it.
void idle_pass(Probe& p, kzui::MainFrame* f) {
  // Callers run this before they read isEnabled(), so the state they report or obey comes from a
  // fresh update.
  p.drain(100);
  f->commands().update_toolbars();
}

// "buildbar": the build toolbar's buttons and the project bar's combo boxes.
bool verb_buildbar(Probe& p, const std::vector<std::string>& w, std::string& e) {
  // The comma expression stores the message in e and then returns false; the other verbs report
  // failure the same way.
  if (w.size() != 1) return e = "buildbar", false;
  kzui::MainFrame* f = kzui::main_frame();
  if (!f || !f->toolbar(kBuildBar)) return e = "no build toolbar", false;
  idle_pass(p, f);
  // The output follows this list's order, not the toolbar's. A missing button fails the verb after
  // the earlier lines have already been printed.
  for (const char* id : {"36609", "36610", "36608", "36611"}) {
    QAction* a = bar_action(f, kBuildBar, id);
    if (!a) return e = std::string("no button ") + id, false;
    p.out(std::string("button ") + id + " enabled " + (a->isEnabled() ? "1" : "0"));
  }
  QToolBar* bar = f->toolbar(kProjectBar);
  if (!bar) return e = "no project bar", false;
  for (const char* id : {"36651", "36652"}) {
    auto* c = bar->findChild<QComboBox*>(id);
    if (!c) return e = std::string("no combo box ") + id, false;
    // With no current item the index is -1 and an empty text is printed, even if an editable box
    // holds typed text.
    p.out(std::string("combo ") + id + " enabled " + (c->isEnabled() ? "1" : "0") + " " +
          Probe::quote(c->currentIndex() < 0 ? std::string() : c->currentText().toStdString(), false));
    for (int i = 0; i < c->count(); ++i) p.out("item " + Probe::quote(c->itemText(i).toStdString(), false));
  }
  return true;
}

// "press ID": clicks a toolbar button; a greyed one is refused.
bool verb_press(Probe& p, const std::vector<std::string>& w, std::string& e) {
  uint32_t id = 0;
  if (w.size() != 2 || !number(w[1], id)) return e = "press ID", false;
  kzui::MainFrame* f = kzui::main_frame();
  if (!f) return e = "no main window", false;
  idle_pass(p, f);
  QAction* a = nullptr;
  // Searches every toolbar of the frame; the !a test keeps the first match. The id is compared in
  // decimal, so 0x8F01 finds the button named 36609.
  for (QToolBar* t : f->findChildren<QToolBar*>())
    for (QAction* x : t->actions())
      if (!a && x->objectName() == QString::number(id)) a = x;
  if (!a) return e = "no button " + w[1], false;
  // trigger() does nothing on a disabled action, so without this test a greyed button would be
  // reported as pressed.
  if (!a->isEnabled()) return e = "disabled", false;
  a->trigger();
  return true;
}

// "barselect ID "TEXT"": picks a combo box item as the user confirms it.
bool verb_barselect(Probe& p, const std::vector<std::string>& w, std::string& e) {
  uint32_t id = 0;
  if (w.size() != 3 || !number(w[1], id)) return e = "barselect ID \"TEXT\"", false;
  kzui::MainFrame* f = kzui::main_frame();
  QToolBar* bar = f ? f->toolbar(kProjectBar) : nullptr;
  auto* c = bar ? bar->findChild<QComboBox*>(QString::number(id)) : nullptr;
  if (!c) return e = "no combo box " + w[1], false;
  // A combo box was found, so f cannot be null here.
  idle_pass(p, f);
  if (!c->isEnabled()) return e = "disabled", false;
  const int i = c->findText(QString::fromStdString(unquote_escaped(w[2])), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i < 0) return e = "no item " + w[2], false;
  c->setCurrentIndex(i);
  // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so it is
  // emitted by hand. This also happens when the item was already current.
  Q_EMIT c->activated(i);
  return true;
}

// "recent": prjmod's recent-project popup after its update.
bool verb_recent(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() != 1) return e = "recent", false;
  // Menu 5102 of the manager window, a window of its own (no parent).
  QMenu* menu = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMenu*>(w); m && m->objectName() == "5102") menu = m;
  // The popup is the submenu of the menu's first action; an empty menu or a first action without a
  // submenu ends in the error below.
  QMenu* popup = menu && !menu->actions().isEmpty() ? menu->actions().front()->menu() : nullptr;
  if (!popup) return e = "no recent-project menu", false;
  // Emitted without showing the popup, so that whatever fills it on this signal has run before its
  // actions are read.
  Q_EMIT popup->aboutToShow();
  for (QAction* a : popup->actions())
    p.out("item " + a->objectName().toStdString() + " " + Probe::quote(a->text().toStdString(), false) +
          (a->isEnabled() ? " enabled" : " greyed"));
  return true;
}

// "outclick "TEXT"": double-clicks the first output line that holds TEXT.
bool verb_outclick(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() != 2) return e = "outclick \"TEXT\"", false;
  kzui::MainFrame* f = kzui::main_frame();
  QDockWidget* d = f ? f->dock(kOutputBar) : nullptr;
  auto* view = d ? d->findChild<QPlainTextEdit*>() : nullptr;
  if (!view) return e = "no output window", false;
  p.drain(100);
  const QString want = QString::fromStdString(unquote_escaped(w[1]));
  for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
    // The match is case-sensitive and may lie anywhere in the line. An empty TEXT matches the
    // first line.
    if (!b.text().contains(want)) continue;
    QTextCursor c(b);
    // The line must be scrolled into view before cursorRect() is asked, since that gives viewport
    // coordinates and the click has to land inside the viewport.
    view->setTextCursor(c);
    view->ensureCursorVisible();
    // The cursor stands at the start of the line; two pixels to the right puts the click on its
    // first character.
    const QPoint at = view->cursorRect(c).center() + QPoint(2, 0);
    // Counted from 0, and printed before the click so that it precedes anything the click itself
    // causes to be printed.
    p.out("line " + std::to_string(b.blockNumber()));
    QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    // Press, release, double-click, release is the order Qt delivers for a real double-click.
    // sendEvent() returns only after handling, so the events can live on the stack and the release
    // can be sent twice.
    QApplication::sendEvent(view->viewport(), &press);
    QApplication::sendEvent(view->viewport(), &release);
    QApplication::sendEvent(view->viewport(), &dbl);
    QApplication::sendEvent(view->viewport(), &release);
    return true;
  }
  return e = "no output line holds " + w[1], false;
}

bool verb_members(Probe& p, const std::vector<std::string>& w, std::string& e) {
  uint32_t kind = 13;
  if (w.size() > 2 || (w.size() == 2 && !number(w[1], kind))) return e = "members [KIND]", false;
  // The casts fix the signatures by hand; the compiler cannot check them against the module, so
  // they must change together with its exports.
  auto first = reinterpret_cast<intptr_t (*)(int32_t)>(p.app().export_of(1, "YciManDLLGetFirstFilename"));
  auto next = reinterpret_cast<int32_t (*)(int32_t, intptr_t*, char*, int32_t)>(
      p.app().export_of(1, "YciManDLLGetNextFilename"));
  if (!first || !next) return e = "slot 1 has no file walk", false;
  intptr_t pos = first(int32_t(kind));
  char path[521];
  // next() advances pos through the pointer, and 0 ends the walk. A call that returns a path and
  // also sets pos to 0 still has its path printed; a result of 0 or less prints nothing.
  while (pos)
    if (next(int32_t(kind), &pos, path, int32_t(sizeof path)) > 0) p.out("member " + Probe::quote(path, true));
  return true;
}

}  // namespace

// A handler receives the verb itself as w[0], which is why one without arguments expects a size of
// 1.
void add_project_bar_verbs() {
  Probe::add_verb("members", verb_members);
  Probe::add_verb("buildbar", verb_buildbar);
  Probe::add_verb("press", verb_press);
  Probe::add_verb("barselect", verb_barselect);
  Probe::add_verb("recent", verb_recent);
  Probe::add_verb("outclick", verb_outclick);
}

}  // namespace ideprobe
