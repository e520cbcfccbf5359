// ideprobe's verbs of the menu side: command, update, key, menu, customise.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolBar>
#include <QEnterEvent>

#include <chrono>
#include <cstring>

#include "kzshell/commands.h"
#include "kzshell/dialogs.h"
#include "kzshell/frame.h"
#include "kzshell/keys.h"
#include "kzshell/shell.h"
#include "kzshell/splash.h"
#include "kzui/dialog.h"
#include "probe.h"

namespace ideprobe {

namespace {

// Base 0 lets the prefix choose the radix: "0x1F" gives 31 and "010" gives 8. The whole word must
// be used up, so "12ab" returns false, though v already holds 12 by then; callers must not use v
// after a false.
bool number(const std::string& s, long long& v) {
  try {
    size_t n = 0;
    v = std::stoll(s, &n, 0);
    // Empty text, text without digits and values beyond long long never get this far: stoll throws
    // for them and the catch turns that into false.
    return n == s.size();
  } catch (...) {
    return false;
  }
}

// Makes menu titles comparable with script words: "&File" and "file" both become "file".
QString plain(QString t) { return t.remove('&').toLower(); }

// The key text of the update verb's form, with a few named keys.
kzshell::KeyStroke parse_sequence(const std::string& text) {
  static const std::pair<const char*, uint16_t> kNamed[] = {
      {"Escape", 27}, {"Return", 13}, {"Tab", 9}, {"Space", 32}, {"Delete", 46}, {"Insert", 45}};
  // Modifiers are cut off the front of this copy; what is left must be a bare key name.
  std::string rest = text;
  kzshell::KeyStroke k;
  // Each prefix is tried once, at the start of what is left, in this order. "Alt+Shift+F5" sets
  // alt and shift and leaves "F5", so a script writes its modifiers as Alt, Shift, Ctrl.
  for (const auto& [prefix, flag] : {std::pair<const char*, bool*>{"Alt+", &k.alt}, {"Shift+", &k.shift},
                                     {"Ctrl+", &k.ctrl}}) {
    const size_t n = std::strlen(prefix);
    if (rest.compare(0, n, prefix) == 0) *flag = true, rest.erase(0, n);
  }
  // The named keys must match exactly, capitals included, and win over parse_key_text.
  for (const auto& [name, code] : kNamed)
    if (rest == name) return k.code = code, k;
  kzshell::KeyStroke parsed = kzshell::parse_key_text(rest);
  // Only the code is taken over; the modifiers are those found by the loop above. A code of 0
  // tells callers that there is no such key.
  k.code = parsed.code;
  return k;
}

// Like the other verbs here, it returns false with e set to fail, and prints its answer through
// p.out. w[0] is the verb itself, so arguments start at w[1].
bool verb_command(Probe& p, const std::vector<std::string>& w, std::string& e) {
  long long id = 0;
  if (w.size() != 2 || !number(w[1], id)) return e = "command ID", false;
  if (!p.app().frame()) return e = "no main window", false;
  // A dialog that the command opens runs its queued steps inside this call, so the lines of those
  // steps come out before "handled" or "unhandled".
  const bool handled = p.app().frame()->router().execute(static_cast<uint32_t>(id));
  p.drain(200);
  p.out(handled ? "handled" : "unhandled");
  return true;
}

bool verb_update(Probe& p, const std::vector<std::string>& w, std::string& e) {
  long long id = 0;
  if (w.size() != 2 || !number(w[1], id)) return e = "update ID", false;
  if (!p.app().frame()) return e = "no main window", false;
  kzui::CmdUI ui = p.app().frame()->shell_commands().update(static_cast<uint32_t>(id));
  // The update handler need not set a text; without one the command's base text is printed.
  const QString text = ui.text() ? *ui.text() : p.app().frame()->shell_commands().base_text(static_cast<uint32_t>(id));
  p.out("update " + w[1] + " enabled " + (ui.enabled() ? "1" : "0") + " checked " + std::to_string(ui.check()) + " " +
        Probe::quote(text.toStdString(), false));
  return true;
}

bool verb_key(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() != 2) return e = "key SEQ", false;
  if (!p.app().frame()) return e = "no main window", false;
  const kzshell::KeyStroke k = parse_sequence(w[1]);
  // Nothing is dispatched for a key that could not be read; it reports "no command", just as a key
  // without a binding does.
  const int32_t id = k.code ? p.app().frame()->shell_commands().dispatch_key(k.code, k.shift, k.ctrl, k.alt) : 0;
  p.drain(200);
  p.out(id ? "command " + std::to_string(id) : "no command");
  return true;
}

bool verb_menu(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() > 2) return e = "menu [PATH]", false;
  kzshell::ShellFrame* f = p.app().frame();
  if (!f) return e = "no main window", false;
  // With no argument these top-level entries are what gets listed; with a path they are where the
  // search starts.
  QList<QAction*> actions = f->menuBar()->actions();
  QMenu* menu = nullptr;
  // Only the lower-case word means the open popup. "Open" goes to the path search below, which
  // ignores case.
  if (w.size() == 2 && w[1] == "open") {
    // menu open: the popup a person has opened, as it shows.
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return e = "no popup is open", false;
    actions = menu->actions();
  } else if (w.size() == 2) {
    size_t pos = 0;
    const std::string path = w[1];
    // One round per part between slashes. For "file/0" the first round opens the menu titled File
    // and the second the submenu at position 0 in it; pos then lies past the end of the path and
    // the loop stops.
    while (pos <= path.size()) {
      size_t slash = path.find('/', pos);
      if (slash == std::string::npos) slash = path.size();
      const std::string part = path.substr(pos, slash - pos);
      long long index = -1;
      QAction* found = nullptr;
      if (number(part, index)) {
        // A numeric part is always a position and is never compared with titles. Positions count
        // separators too, as the listing below prints them.
        if (index >= 0 && index < actions.size()) found = actions[static_cast<int>(index)];
      } else {
        // The search does not stop at a match, so of several equal titles the last one is taken.
        for (QAction* a : actions)
          if (plain(a->text()) == plain(QString::fromStdString(part))) found = a;
      }
      if (!found || !found->menu()) return e = "no menu " + part, false;
      menu = found->menu();
      // The update handlers run as before the menu opens.
      emit menu->aboutToShow();
      // Read only after aboutToShow, because its handlers may add, remove or change items.
      actions = menu->actions();
      pos = slash + 1;
    }
  }
  for (int i = 0; i < actions.size(); ++i) {
    QAction* a = actions[i];
    const std::string pos = std::to_string(i);
    const std::string state = a->isEnabled() ? "enabled" : "greyed";
    if (a->isSeparator())
      p.out("separator " + pos);
    else if (a->menu())
      p.out("popup " + pos + " " + Probe::quote(a->text().toStdString(), false) + " " + state);
    else
      p.out("item " + pos + " " + std::to_string(kzui::command_id(a)) + " " +
            Probe::quote(a->text().toStdString(), false) + " " + state + (a->isChecked() ? " checked" : ""));
  }
  return true;
}

// Prints the customise table in a fixed order: functions, add-in functions, add-in menus, then one
// line with the count of each kind and, as its last number, the add-in count.
bool verb_customise(Probe& p, const std::vector<std::string>&, std::string&) {
  const kzshell::CustomizeTable& c = p.app().customise();
  for (const auto& f : c.functions())
    p.out("func " + std::to_string(f.kind_or_slot) + " " + std::to_string(f.id) + " " + std::to_string(f.state) + " " +
          f.name);
  for (const auto& f : c.addin_functions())
    p.out("addin " + std::to_string(f.kind_or_slot) + " " + std::to_string(f.id) + " " + std::to_string(f.state) +
          " " + f.name);
  for (const auto& m : c.addin_menus())
    p.out("menu " + std::to_string(m.slot) + " " + Probe::quote(m.title, true));
  std::string counts = "counts";
  for (int k = 0; k < kzshell::CustomizeTable::kKinds; ++k) counts += " " + std::to_string(c.count(k));
  p.out(counts + " " + std::to_string(c.addin_count()));
  return true;
}

// Opens top-level menu N of the menu bar (for a screenshot of it).
bool verb_openmenu(Probe& p, const std::vector<std::string>& w, std::string& e) {
  long long index = 0;
  if (w.size() != 2 || !number(w[1], index)) return e = "openmenu N", false;
  kzshell::ShellFrame* f = p.app().frame();
  if (!f) return e = "no main window", false;
  const QList<QAction*> actions = f->menuBar()->actions();
  // Checked before the narrowing cast below, so a huge or negative N gives an error and not some
  // other menu.
  if (index < 0 || index >= actions.size()) return e = "no menu " + w[1], false;
  f->activateWindow();
  f->menuBar()->setActiveAction(actions[static_cast<int>(index)]);
  p.drain(300);
  return true;
}

// geometry [W H]: with a size the frame is resized first.
bool verb_geometry(Probe& p, const std::vector<std::string>& w, std::string& e) {
  kzshell::ShellFrame* f = p.app().frame();
  if (!f) return e = "no main window", false;
  if (w.size() == 3) {
    long long width = 0, height = 0;
    if (!number(w[1], width) || !number(w[2], height) || width <= 0 || height <= 0) return e = "geometry [W H]", false;
    f->resize(static_cast<int>(width), static_cast<int>(height));
    // Lets the resize be handled before the geometry is read back, so that the line shows the size
    // the frame really took, which its minimum size may have changed.
    QCoreApplication::processEvents();
  } else if (w.size() != 1) {
    return e = "geometry [W H]", false;
  }
  // QWidget::geometry leaves out the window manager's border and title bar.
  const QRect r = f->geometry();
  p.out("geometry " + std::to_string(r.x()) + " " + std::to_string(r.y()) + " " + std::to_string(r.width()) + " " +
        std::to_string(r.height()));
  return true;
}

bool verb_request(Probe& p, const std::vector<std::string>& w, std::string& e) {
  long long code = 0, arg = 0;
  if (w.size() < 2 || w.size() > 3 || !number(w[1], code)) return e = "request CODE [ARG]", false;
  // Declared at function level because the argument may point into it: the buffer has to outlive
  // handle_request and the drain. The pointer ends with this verb.
  std::string text;
  intptr_t a = 0;
  if (w.size() == 3) {
    // A word that reads as a number is passed by value, another as a pointer to its characters. So
    // 12 is sent as the number 12, while "12" in quotes fails number() and is sent as text without
    // its quotes. With no ARG the value is 0.
    if (number(w[2], arg)) a = static_cast<intptr_t>(arg);
    else {
      text = w[2];
      if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
      a = reinterpret_cast<intptr_t>(text.c_str());
    }
  }
  if (!p.app().frame()) return e = "no main window", false;
  const intptr_t r = p.app().handle_request(static_cast<uint32_t>(code), a);
  p.drain(200);
  p.out("result " + std::to_string(r));
  return true;
}

// A message to the frame (MSG a number or a registered name in quotes),
// as the debugger's thread or a module sends it; prints its answer.
bool verb_post(Probe& p, const std::vector<std::string>& w, std::string& e) {
  long long msg = 0, wp = 0, lp = 0;
  if (w.size() != 4 || !number(w[2], wp) || !number(w[3], lp)) return e = "post MSG WPARAM LPARAM", false;
  // Quotes choose the registered name; without them the word must be a number. WPARAM and LPARAM
  // can be numbers only.
  if (w[1].size() >= 2 && w[1].front() == '"' && w[1].back() == '"')
    msg = kzshell::register_message(w[1].substr(1, w[1].size() - 2));
  else if (!number(w[1], msg))
    return e = "post MSG WPARAM LPARAM", false;
  kzshell::ShellFrame* f = p.app().frame();
  if (!f) return e = "no main window", false;
  intptr_t r = 0;
  // This one message goes through the application's post_request, which yields no answer here;
  // that is why no result line follows it below. The others are sent to the frame and their return
  // value is printed.
  if (msg == 0x500) p.app().post_request(static_cast<uint32_t>(wp), static_cast<intptr_t>(lp));
  else r = f->send_message(static_cast<uint32_t>(msg), static_cast<uint64_t>(wp), static_cast<intptr_t>(lp));
  p.drain(200);
  if (msg != 0x500) p.out("result " + std::to_string(r));
  return true;
}

// One tick of the monitoring timer (without waiting for it); "tick wait"
// first lets the events run until the monitoring of a run that is starting
// runs, or the run ended; a run still going without it after 30 s (only a
// failing run gets there) fails the line.
bool verb_tick(Probe& p, const std::vector<std::string>& w, std::string& e) {
  kzshell::ShellFrame* f = p.app().frame();
  if (!f) return e = "no main window", false;
  if (w.size() > 2 || (w.size() == 2 && w[1] != "wait")) return e = "tick [wait]", false;
  if (w.size() == 2) {
    // A steady clock, so that a change of the system time neither shortens nor stretches the wait.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Ends at the first of three events: the monitoring runs, the run is over, or the time is up.
    // Events must be processed here, or nothing that starts the monitoring from the event loop
    // could happen.
    while (!f->shell_commands().monitor_running() && kzshell::deb().YiDebIsExecuting() &&
           std::chrono::steady_clock::now() < guard)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Tells the time-out from the other two endings. A run that ended by itself is no error and
    // goes on to report its state.
    if (!f->shell_commands().monitor_running() && kzshell::deb().YiDebIsExecuting())
      return e = "the run's monitoring did not start within 30 s", false;
  }
  // The state is printed before the tick, so it describes what the tick found, and output caused
  // by the tick comes after it.
  p.out(f->shell_commands().monitor_running() ? "monitoring"
        : f->shell_commands().monitoring()    ? "monitoring paused"
                                               : "not monitoring");
  // A paused or absent monitoring gets no tick; the verb then only reports.
  if (f->shell_commands().monitor_running()) f->shell_commands().monitor_tick();
  return true;
}

// Steps for the next shell dialog; without any it is cancelled.
std::deque<std::vector<std::string>>& dialog_steps() {
  // One queue for the whole process, filled by the dialog verb and emptied by run_steps. Steps
  // that a dialog leaves over stay for the next one, so a script must queue them before the line
  // that opens the dialog.
  static std::deque<std::vector<std::string>> steps;
  return steps;
}

bool verb_dialog(Probe&, const std::vector<std::string>& w, std::string& e) {
  // Appends to whatever is still waiting; the error comes only if the queue is empty even after
  // that.
  for (const std::vector<std::string>& step : step_list(w, 1)) dialog_steps().push_back(step);
  if (dialog_steps().empty()) return e = "dialog STEP[; STEP...]", false;
  return true;
}

// The list steps: list [ID], select [ID] N, dblclick [ID] N (N -1: none).
bool list_step(Probe& p, QDialog* d, const std::vector<std::string>& step) {
  // False means that the words do not have the form of a list step, and run_steps then offers them
  // to its other handlers. True means dealt with, also when only "! no list" was printed.
  long long id = 0, n = 0;
  QListWidget* box = nullptr;
  const bool wants_row = step[0] != "list";
  // The word count decides whether an ID was given. "select 2" is one short of three, so it picks
  // row 2 of the first list found; "select 5 2" picks row 2 of control 5.
  const size_t id_words = wants_row ? 3 : 2;
  if (step[0] == "select" && step.size() > 3) {
    // select ID N M ...: those rows of a multiple-selection list.
    std::vector<int> rows;
    for (size_t i = 1; i < step.size(); ++i) {
      if (!number(step[i], n)) return false;
      // The first number is the control, the rest are rows: "select 5 0 2" selects rows 0 and 2 of
      // control 5.
      if (i == 1) id = n;
      else rows.push_back(static_cast<int>(n));
    }
    box = qobject_cast<QListWidget*>(kzui::find_control(d, static_cast<int>(id)));
    if (!box) return p.out("! no list"), true;
    box->setFocus();
    // The old selection goes first, so that exactly the named rows end up selected. Rows outside
    // the list are skipped.
    box->clearSelection();
    for (int r : rows)
      if (r >= 0 && r < box->count()) box->item(r)->setSelected(true);
    return true;
  }
  if (step.size() == id_words) {
    if (!number(step[1], id)) return false;
    box = qobject_cast<QListWidget*>(kzui::find_control(d, static_cast<int>(id)));
  } else if (step.size() == id_words - 1) {
    box = d->findChild<QListWidget*>();
  } else {
    return false;
  }
  if (!box) {
    p.out("! no list");
    return true;
  }
  if (!wants_row) {
    const bool plain = box->property("kz_plain_values").toBool();
    for (int i = 0; i < box->count(); ++i) {
      const QListWidgetItem* item = box->item(i);
      const long long v = item->data(Qt::UserRole).toLongLong();
      // Unless the list carries the property, only 0, 2 and -1 are printed as numbers and other
      // item data as "fn": 7 shows as "fn", but as "7" with the property set.
      const std::string value = plain || v == 0 || v == 2 || v == -1 ? std::to_string(v) : "fn";
      p.out("item " + Probe::quote(item->text().toStdString(), false) + " " + value +
            (item->isSelected() ? " selected" : ""));
    }
    return true;
  }
  if (!number(step.back(), n)) return false;
  // Any row outside the list clears the selection, not just -1. A dblclick on such a row sends no
  // signal.
  if (n < 0 || n >= box->count()) {
    box->setCurrentRow(-1);
    box->clearSelection();
    return true;
  }
  box->setFocus();
  box->setCurrentRow(static_cast<int>(n));
  // The signal is raised directly, without mouse events. Its handler may close the dialog, which
  // is why run_steps checks for that after the step.
  if (step[0] == "dblclick") emit box->itemDoubleClicked(box->item(static_cast<int>(n)));
  return true;
}

// A key press (and release) to the focused control of the dialog.
void key_step(Probe& p, QDialog* d, const std::string& sequence) {
  const kzshell::KeyStroke k = parse_sequence(sequence);
  int key = 0;
  // Function keys are consecutive on both sides: 116 gives Qt::Key_F1 + 4, that is F5. Letters and
  // digits have the same value in Qt and need no mapping.
  if (k.code >= 112 && k.code <= 135) key = Qt::Key_F1 + (k.code - 112);
  else if ((k.code >= 'A' && k.code <= 'Z') || (k.code >= '0' && k.code <= '9')) key = k.code;
  else if (k.code == 27) key = Qt::Key_Escape;
  else if (k.code == 13) key = Qt::Key_Return;
  else if (k.code == 9) key = Qt::Key_Tab;
  else if (k.code == 32) key = Qt::Key_Space;
  else if (k.code == 46) key = Qt::Key_Delete;
  else if (k.code == 45) key = Qt::Key_Insert;
  if (!key) return p.out("! no key " + sequence);
  // Without a focused control the dialog itself gets the key.
  QWidget* target = d->focusWidget() ? d->focusWidget() : d;
  Qt::KeyboardModifiers m;
  if (k.shift) m |= Qt::ShiftModifier;
  if (k.ctrl) m |= Qt::ControlModifier;
  if (k.alt) m |= Qt::AltModifier;
  // Edit controls insert the event's text, not its key, so letters need one. Qt's letter keys are
  // the capitals: 65 is "A" with Shift and 65 + 32 = 97, "a", without. With Ctrl or Alt the text
  // stays empty, so that the key acts as a shortcut.
  const QString text = (key >= Qt::Key_A && key <= Qt::Key_Z && !k.ctrl && !k.alt)
                           ? QString(QChar(k.shift ? key : key + 32))
                           : QString();
  QKeyEvent press(QEvent::KeyPress, key, m, text);
  // sendEvent delivers at once and returns after the handlers have run, so an event on the stack
  // will do.
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, m, text);
  QCoreApplication::sendEvent(target, &release);
}

// Control kinds other than these five, a combo box for one, give an empty text. Check boxes and
// radio buttons count as buttons, and a button's text keeps its ampersand.
QString control_text(QWidget* c) {
  if (auto* t = qobject_cast<QPlainTextEdit*>(c)) return t->toPlainText();
  if (auto* t = qobject_cast<QLineEdit*>(c)) return t->text();
  if (auto* t = qobject_cast<QAbstractButton*>(c)) return t->text();
  if (auto* t = qobject_cast<QLabel*>(c)) return t->text();
  if (auto* t = qobject_cast<QGroupBox*>(c)) return t->title();
  return QString();
}

// Plays the queue against a dialog that is already shown, until a step closes it, "cancel" comes
// or the queue is empty; the last two end in the cancel at the bottom.
void run_steps(Probe& p, QDialog* d, int id) {
  p.out("dialog " + std::to_string(id) + " " + Probe::quote(d->windowTitle().toStdString(), false));
  while (!dialog_steps().empty()) {
    const std::vector<std::string> step = dialog_steps().front();
    // Taken out before it runs: a step may open another dialog, whose own run_steps goes on with
    // the same queue. Once that one closes, this loop resumes with what is left.
    dialog_steps().pop_front();
    long long cid = 0;
    if (step[0] == "ok") {
      // Through the dialog's own OK, which may refuse to close.
      if (auto* b = qobject_cast<QAbstractButton*>(kzui::find_control(d, kzui::kIdOk)))
        b->click();
      else
        return d->done(kzui::kIdOk);
      // Gone from the screen means closed. Return without touching done() again, and leave the
      // remaining steps to the next dialog.
      if (!d->isVisible()) return;
      p.out("still open");
      continue;
    }
    if (step[0] == "cancel") break;
    if (step[0] == "shot" && step.size() == 2) {
      // The dialog as shown (a window of its own).
      if (!d->grab().save(QString::fromStdString(step[1]))) p.out("! cannot write " + step[1]);
      continue;
    }
    if (step[0] == "key" && step.size() == 2) {
      key_step(p, d, step[1]);
      if (!d->isVisible()) return;
      continue;
    }
    if (step[0] == "list" || step[0] == "select" || step[0] == "dblclick") {
      // A false here falls through to the handlers below, so words that list_step does not accept
      // can still be taken by one of them.
      if (list_step(p, d, step)) {
        if (!d->isVisible()) return;
        continue;
      }
    }
    // The second handler is asked only if the first declines the step.
    if (run_extra_dialog_step(p, d, step) || run_prjwin_dialog_step(p, d, step)) {
      if (!d->isVisible()) return;
      continue;
    }
    // The steps state, text and click share this form: a word and a numeric control ID. A missing
    // control is reported and the next step still runs.
    if (step.size() == 2 && number(step[1], cid)) {
      QWidget* c = kzui::find_control(d, static_cast<int>(cid));
      if (!c) {
        p.out("! no control " + step[1]);
        continue;
      }
      if (step[0] == "state") {
        p.out("state " + step[1] + " " + (c->isEnabled() ? "enabled" : "greyed"));
        continue;
      }
      if (step[0] == "text") {
        p.out("text " + step[1] + " " + Probe::quote(control_text(c).toStdString(), false));
        continue;
      }
      if (step[0] == "click") {
        // QAbstractButton::click moves no focus by itself, so it is set first. For a control that
        // is no button, setting the focus is all that the step does.
        c->setFocus();
        if (auto* b = qobject_cast<QAbstractButton*>(c)) b->click();
        if (!d->isVisible()) return;
        continue;
      }
    }
    // An unknown step is printed, but neither fails the script line nor stops the steps after it.
    p.out("! step not built: " + step[0]);
  }
  d->done(kzui::kIdCancel);
}

// splash: "splash W H" while the splash window exists, else "splash none".
bool verb_splash(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() == 3 && w[1] == "shot") {
    QWidget* s = kzshell::splash_window();
    if (!s) return e = "no splash window", false;
    if (!s->grab().save(QString::fromStdString(w[2]))) return e = "cannot write " + w[2], false;
    return true;
  }
  // A bare "splash" matches none of the branches below and goes straight to the report at the end.
  long long ms = 0;
  if (w.size() == 3 && w[1] == "wait" && number(w[2], ms)) {
    // The event loop runs that long (the splash's own timer may fire).
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  } else if (w.size() == 2 && w[1] == "click") {
    // A real button press on the main window, through the message hooks.
    if (!p.app().frame()) return e = "no main window", false;
    const QPointF at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, p.app().frame()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Only a press is sent, without a release, and at a fixed point of the frame whatever child
    // lies there.
    QCoreApplication::sendEvent(p.app().frame(), &press);
    p.drain(50);
  } else if (w.size() > 2 || (w.size() == 2 && w[1] != "press")) {
    return e = "splash [press | click | wait MS | shot FILE]", false;
  } else if (w.size() == 2) {
    // A real key press on the main window, through the message hooks.
    if (!p.app().frame()) return e = "no main window", false;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(p.app().frame(), &press);
    p.drain(50);
  }
  // Looked up only now, since the wait, click or press may have removed the splash window.
  QWidget* s = kzshell::splash_window();
  p.out(s ? "splash " + std::to_string(s->width()) + " " + std::to_string(s->height()) : "splash none");
  return true;
}

// child [-fixed] TITLE: a child window in the frame's workspace (-fixed: a
// title bar without minimise, maximise and close buttons); children: every
// child with its title and state.
bool verb_child(Probe& p, const std::vector<std::string>& w, std::string& e) {
  // Index of the first title word: 2 after "-fixed", else 1. It also serves below as the flag for
  // the window style.
  const size_t first = w.size() > 1 && w[1] == "-fixed" ? 2 : 1;
  if (w.size() <= first) return e = "child [-fixed] TITLE", false;
  kzshell::ShellFrame* f = p.app().frame();
  if (!f) return e = "no main window", false;
  std::string title;
  // The words are joined again with single blanks before the quotes are stripped, so a title may
  // span several words with or without quotes.
  for (size_t i = first; i < w.size(); ++i) title += (i > first ? " " : "") + w[i];
  if (title.size() >= 2 && title.front() == '"' && title.back() == '"') title = title.substr(1, title.size() - 2);
  // The MDI area takes over ownership: the content becomes a child of its subwindow, so nothing is
  // deleted here.
  auto* content = new QWidget;
  QMdiSubWindow* sub =
      f->mdi()->addSubWindow(content, first == 2 ? Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                 : Qt::WindowFlags());
  // Closing destroys the child rather than hiding it, so it also disappears from the list that
  // children prints.
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowTitle(QString::fromStdString(title));
  sub->show();
  p.drain(50);
  return true;
}

bool verb_children(Probe& p, const std::vector<std::string>& w, std::string& e) {
  const bool with_geometry = w.size() == 2 && w[1] == "geometry";
  if (w.size() > 2 || (w.size() == 2 && !with_geometry)) return e = "children [geometry]", false;
  kzshell::ShellFrame* f = p.app().frame();
  if (!f) return e = "no main window", false;
  // The default order is that of creation. tabmenu uses the same list, so the numbers printed here
  // are its N for as long as no child is added or closed.
  const QList<QMdiSubWindow*> list = f->mdi()->subWindowList();
  for (int i = 0; i < list.size(); ++i) {
    QMdiSubWindow* s = list[i];
    const char* state = s->isMinimized() ? "minimised" : s->isMaximized() ? "maximised" : "normal";
    std::string where;
    if (with_geometry)
      where = " " + std::to_string(s->x()) + " " + std::to_string(s->y()) + " " + std::to_string(s->width()) + " " +
              std::to_string(s->height());
    p.out("child " + std::to_string(i) + " " + Probe::quote(s->windowTitle().toStdString(), false) + " " + state +
          where);
  }
  // The tab bar is a widget that QMdiArea makes for itself, hence the search by type; it may not
  // exist.
  if (QTabBar* tabs = f->mdi()->findChild<QTabBar*>(); tabs && f->tab_mode())
    for (int i = 0; i < tabs->count(); ++i)
      p.out("tab " + std::to_string(i) + " tip " + Probe::quote(tabs->tabToolTip(i).toStdString(), false));
  if (list.isEmpty()) p.out("no children");
  return true;
}

// tabmenu N [ID]: the tab menu of child N (its items), or the choice ID in it.
bool verb_tabmenu(Probe& p, const std::vector<std::string>& w, std::string& e) {
  long long n = 0, id = 0;
  if (w.size() < 2 || w.size() > 3 || !number(w[1], n) || (w.size() == 3 && !number(w[2], id)))
    return e = "tabmenu N [ID]", false;
  kzshell::ShellFrame* f = p.app().frame();
  if (!f) return e = "no main window", false;
  const QList<QMdiSubWindow*> list = f->mdi()->subWindowList();
  if (n < 0 || n >= list.size()) return e = "no child " + w[1], false;
  QMenu* menu = f->shell_commands().tab_menu(list[static_cast<int>(n)]);
  // Brings the items up to date before they are listed or chosen. It matters for the choice too,
  // because QAction::trigger does nothing on a disabled action.
  f->commands().update_menu(menu);
  if (w.size() == 2) {
    const QList<QAction*> items = menu->actions();
    for (int i = 0; i < items.size(); ++i)
      p.out("item " + std::to_string(i) + " " + std::to_string(kzui::command_id(items[i])) + " " +
            Probe::quote(items[i]->text().toStdString(), false) + (items[i]->isEnabled() ? " enabled" : " greyed"));
  } else {
    for (QAction* a : menu->actions())
      if (kzui::command_id(a) == static_cast<uint32_t>(id)) a->trigger();
    // Events caused by the choice run while the menu and its actions still exist; the delete has
    // to stay after this.
    p.drain(100);
  }
  // The menu is made for this call and is owned here.
  delete menu;
  return true;
}

// prompt ID: the prompt that a hovered item of that command shows.
bool verb_prompt(Probe& p, const std::vector<std::string>& w, std::string& e) {
  long long id = 0;
  if (w.size() != 2 || !number(w[1], id)) return e = "prompt ID", false;
  if (!p.app().frame()) return e = "no main window", false;
  p.out("prompt " + w[1] + " " + Probe::quote(p.app().frame()->prompt_text(static_cast<uint32_t>(id)), false));
  return true;
}

// hover ID [BAR]: the pointer onto the menu item of that command (or onto
// its button of tool bar BAR); prints the status bar's prompt pane then.
bool verb_hover(Probe& p, const std::vector<std::string>& w, std::string& e) {
  long long id = 0, bar = -1;
  if ((w.size() != 2 && w.size() != 3) || !number(w[1], id) || (w.size() == 3 && !number(w[2], bar)))
    return e = "hover ID [BAR]", false;
  kzshell::ShellFrame* f = p.app().frame();
  if (!f) return e = "no main window", false;
  // Emptied first, so that an old prompt cannot be printed as the answer to this hover.
  f->set_pane_text(0, QString());
  bool found = false;
  if (bar >= 0) {
    QToolBar* tools = f->toolbar(static_cast<uint32_t>(bar));
    if (!tools) return e = "no tool bar " + w[2], false;
    for (QAction* a : tools->actions())
      if (kzui::command_id(a) == static_cast<uint32_t>(id))
        if (QWidget* button = tools->widgetForAction(a)) {
          // The event goes straight to the button; the real pointer stays where it is, so this
          // works offscreen as well.
          QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)));
          QCoreApplication::sendEvent(button, &enter);
          found = true;
          break;
        }
  } else {
    // A command can have several actions, and an action can sit in menus and tool bars alike. The
    // first one found in a menu is made active, which raises the menu's hover signal.
    for (QAction* a : f->commands().actions(static_cast<uint32_t>(id))) {
      for (QObject* owner : a->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner)) {
          menu->setActiveAction(a);
          found = true;
          break;
        }
      if (found) break;
    }
  }
  if (!found) return e = "no item of " + w[1], false;
  // Gives the status bar time to take up the prompt before the pane is read.
  p.drain(10);
  p.out("hover " + w[1] + " " + Probe::quote(f->pane_text(0).toStdString(), false));
  return true;
}

bool verb_drop(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() < 2) return e = "drop FILE...", false;
  if (!p.app().frame()) return e = "no main window", false;
  std::vector<std::string> files;
  // Each word is one file; unlike a child title, words are not joined, and quotes are removed from
  // each by itself.
  for (size_t i = 1; i < w.size(); ++i) {
    std::string f = w[i];
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = f.substr(1, f.size() - 2);
    files.push_back(f);
  }
  p.app().frame()->drop_files(files);
  p.drain(200);
  return true;
}

}  // namespace

// Opens run_steps to callers outside this file. It uses the same queue and likewise cancels the
// dialog when the steps run out.
void run_queued_dialog_steps(Probe& p, QDialog* d, int id) { run_steps(p, d, id); }

// Both callbacks hold the probe by reference, so it must exist for as long as the shell may call
// them.
void install_dialog_runner(Probe& p) {
  kzshell::ShellFrame::set_close_listener([&p] { p.out("closed"); });
  kzshell::set_dialog_runner([&p](QDialog* d, int id) {
    // Must be pushed before the modal call, which returns only once the dialog is closed: the
    // steps have to run from within it. id is copied into the hook, as the outer lambda's
    // parameter is its own.
    kzui::push_modal_hook([&p, id](QDialog* shown) { run_steps(p, shown, id); });
    // The shell's own dialog class has its own modal entry; a plain QDialog goes through
    // run_modal. Either result is handed back to the code that opened the dialog.
    if (auto* dialog = dynamic_cast<kzui::Dialog*>(d)) return dialog->do_modal();
    return kzui::run_modal(d);
  });
}

// The verb functions are local to this file, so a new one can be used in scripts only after it
// gets an entry here.
void add_menu_verbs() {
  Probe::add_verb("dialog", verb_dialog);
  Probe::add_verb("splash", verb_splash);
  Probe::add_verb("drop", verb_drop);
  Probe::add_verb("child", verb_child);
  Probe::add_verb("children", verb_children);
  Probe::add_verb("tabmenu", verb_tabmenu);
  Probe::add_verb("prompt", verb_prompt);
  Probe::add_verb("hover", verb_hover);
  Probe::add_verb("request", verb_request);
  Probe::add_verb("post", verb_post);
  Probe::add_verb("tick", verb_tick);
  Probe::add_verb("geometry", verb_geometry);
  Probe::add_verb("openmenu", verb_openmenu);
  Probe::add_verb("command", verb_command);
  Probe::add_verb("update", verb_update);
  Probe::add_verb("key", verb_key);
  Probe::add_verb("menu", verb_menu);
  Probe::add_verb("customise", verb_customise);
}

}  // namespace ideprobe
