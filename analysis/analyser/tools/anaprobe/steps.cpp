// The one step runner of anaprobe's dialogs. Steps: ok, cancel, click ID,
// type ID TEXT, check ID N, pick ID N (-1: none), dblclick ID N, text ID,
// state ID, value ID, items ID, title, page N, shot FILE, answer N,
// folder PATH|-, file PATH|-, colour 0xBBGGRR|- (the next chooser's answer,
// "-" cancels), pixel ID X Y (a control's pixel), sub ID: STEP, ... (the
// steps of dialog ID when it opens), sub *: (the steps up to "end" for the
// next modal dialog), modeless ID: STEP, ... (an open window's steps).
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextCursor>

#include <cstdio>

#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzui/sheet.h"
#include "probe.h"

namespace anaprobe {

// How many step lists from queue_dialog_steps still wait for their dialog. The prompts read it to
// choose between running the program's own dialog and answering at once, so it must go up and down
// together with the hooks.
int queued_dialogs = 0;
// Where the "answer N" step puts its number; while this is null the step is accepted and does
// nothing.
PrintPrompts* opt_prompts = nullptr;

namespace {

// isHidden looks at the control's own flag, so a control on a page that is not showing still reads
// "enabled" or "greyed".
std::string state_of(const QWidget* w) { return w->isHidden() ? "hidden" : w->isEnabled() ? "enabled" : "greyed"; }

// The choosers' answers of the steps; a chooser shown unanswered is an error line.
kzui::ScriptedCommonDialogs& choosers() {
  // Made on first use and kept, so the failure handler is installed once and the "folder", "file"
  // and "colour" steps share their lists with queue_folder_answer.
  static std::unique_ptr<kzui::ScriptedCommonDialogs> c;
  if (!c) {
    c = std::make_unique<kzui::ScriptedCommonDialogs>();
    kzui::set_fake_failure_handler([](const std::string& m) { out({"error: " + m}); });
  }
  return *c;
}

std::string hex_colour(uint32_t c) {
  char b[16];
  // The mask drops the top byte, so six digits are printed: 255 gives 0x0000FF, which is red in
  // the 0xBBGGRR order.
  std::snprintf(b, sizeof b, "0x%06X", c & 0xFFFFFFu);
  return b;
}

// Types a text into an edit key by key after selecting the old one.
bool type_keys(QWidget* c, const QString& text) {
  QLineEdit* e = qobject_cast<QLineEdit*>(c);
  // An editable combo box is typed into through its inner edit; one that is not editable ends in
  // the false below.
  if (auto* cb = qobject_cast<QComboBox*>(c); cb && cb->isEditable()) e = cb->lineEdit();
  if (e) {
    e->setFocus();
    e->selectAll();
    // With no characters to type nothing would replace the selection, so the old text is deleted
    // here.
    if (text.isEmpty()) e->del();
    for (QChar ch : text) {
      // Sent as key events, so that the edit's validator, length limit and textEdited signal act
      // as they do for a person. The key code is 0; the edit takes the character from the event's
      // text.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(e, &press);
    }
    return true;
  }
  if (auto* p = qobject_cast<QPlainTextEdit*>(c)) {
    p->setFocus();
    p->selectAll();
    QTextCursor cur = p->textCursor();
    cur.removeSelectedText();
    p->setTextCursor(cur);
    for (int i = 0; i < text.size(); ++i) {
      // A CRLF in the text thus makes one line break, from its line feed.
      if (text[i] == '\r') continue;
      p->insertPlainText(QString(text[i]));
    }
    return true;
  }
  return false;
}

// Puts a text into an edit at once, as an edit made by the user reports it.
bool set_text(QWidget* c, const QString& text) {
  // setText sends textChanged but not textEdited, so the latter is emitted by hand. A spin box is
  // set by number: text that is no number becomes 0, and setValue keeps the result within the
  // box's range.
  if (auto* e = qobject_cast<QLineEdit*>(c)) {
    e->setFocus();
    e->setText(text);
    emit e->textEdited(e->text());
  } else if (auto* cb = qobject_cast<QComboBox*>(c); cb && cb->isEditable()) {
    cb->setFocus();
    cb->setEditText(text);
  } else if (auto* sb = qobject_cast<QSpinBox*>(c)) {
    sb->setFocus();
    sb->setValue(text.toInt());
  } else {
    return false;
  }
  return true;
}

std::vector<std::string> value_of(QWidget* c, const std::string& id) {
  // The order of the casts matters: radio buttons and check boxes are also QAbstractButtons, so
  // they must be tried before the general button. A radio button in a group reports the id of the
  // group's checked button, -1 for none; one without a group reports 0 when checked and -1 when
  // not. An unknown control returns early, without a state field.
  std::vector<std::string> f;
  if (auto* r = qobject_cast<QRadioButton*>(c))
    f = {"radio", id, std::to_string(r->group() ? r->group()->checkedId() : r->isChecked() ? 0 : -1)};
  else if (auto* b = qobject_cast<QCheckBox*>(c)) f = {"check", id, b->isChecked() ? "1" : "0"};
  else if (auto* e = qobject_cast<QLineEdit*>(c)) f = {"edit", id, cp(e->text())};
  else if (auto* p = qobject_cast<QPlainTextEdit*>(c)) f = {"edit", id, cp(p->toPlainText())};
  else if (auto* cb = qobject_cast<QComboBox*>(c)) f = {"combo", id, std::to_string(cb->currentIndex()), cp(cb->currentText())};
  else if (auto* l = qobject_cast<QListWidget*>(c)) f = {"list", id, std::to_string(l->currentRow())};
  else if (auto* lb = qobject_cast<QLabel*>(c)) f = {"label", id, cp(lb->text())};
  else if (auto* bt = qobject_cast<QAbstractButton*>(c)) f = {"button", id, cp(bt->text())};
  else if (auto* sp = qobject_cast<QSpinBox*>(c)) f = {"edit", id, std::to_string(sp->value())};
  else return {"none", id};
  f.push_back(state_of(c));
  return f;
}

// The item lines of a list: one field each in the plain form, else fields.
std::string items_of(QWidget* c, const std::string& id, bool plain) {
  // For a selected third item "Red" the plain form prints the single field "item 2 Red selected",
  // the others the four fields "item", "2", "Red" and "selected".
  auto line = [plain](int i, const QString& text, bool selected) {
    if (plain) return out({"item " + std::to_string(i) + " " + cp(text) + (selected ? " selected" : "")});
    std::vector<std::string> f{"item", std::to_string(i), cp(text)};
    if (selected) f.push_back("selected");
    out(f);
  };
  if (auto* l = qobject_cast<QListWidget*>(c)) {
    for (int i = 0; i < l->count(); ++i) line(i, l->item(i)->text(), l->item(i)->isSelected());
  } else if (auto* cb = qobject_cast<QComboBox*>(c)) {
    for (int i = 0; i < cb->count(); ++i) line(i, cb->itemText(i), i == cb->currentIndex());
  } else {
    return "no list " + id;
  }
  return {};
}

// The steps that need no control; true when s was one of them (error set
// when it failed). i may move on (sub *: takes the steps up to "end").
bool dialog_step(QDialog* d, const std::vector<std::vector<std::string>>& steps, size_t& i, StepForm form, int depth,
                 std::string& error) {
  // The step must have at least one word; run_steps skips empty ones. A failing step also returns
  // true, with error set through the comma operator, because false sends the step on to
  // control_step.
  const std::vector<std::string>& s = steps[i];
  const std::string& k = s[0];
  const bool plain = form == StepForm::plain;
  int id = 0, n = 0;
  if (k == "ok" || k == "cancel") {
    // Outside the plain form an "ok" with further words is not taken here and ends in
    // control_step's error.
    if (!plain && s.size() != 1) return false;
    auto* b = kzui::find_control_as<QAbstractButton>(d, k == "ok" ? kzui::kIdOk : kzui::kIdCancel);
    // A click runs the dialog's own handler, which may refuse to close. With the button missing or
    // greyed, "cancel" rejects the dialog and a plain "ok" accepts it, while an "ok" in the other
    // forms does nothing and is reported as still open.
    if (b && b->isEnabled()) b->click();
    else if (k == "cancel") d->reject();
    else if (plain) d->accept();
    QApplication::processEvents();
    if (!plain && k == "ok" && d->isVisible()) out({"still open"});
    return true;
  }
  if (k == "shot" && s.size() == 2) {
    // Lets pending layout and painting finish before the picture is taken.
    QApplication::processEvents();
    std::string reported;
    if (!save_shot(d->grab(), s[1], reported)) return error = "cannot write " + s[1], true;
    if (!reported.empty()) out({reported});
    return true;
  }
  if (k == "sub" && s.size() >= 2 && s[1] == "*:") {
    // The steps up to "end" belong to the next modal dialog; the words
    // after "*:" are its first step.
    std::vector<std::vector<std::string>> sub;
    if (s.size() > 2) sub.emplace_back(s.begin() + 2, s.end());
    size_t j = i + 1;
    for (; j < steps.size() && !(steps[j].size() == 1 && steps[j][0] == "end"); ++j) sub.push_back(steps[j]);
    // Leaves i on the "end" step, and the loop in run_steps then moves past it: with "sub *:" at 4
    // and "end" at 7 the next step run is 8. Without an "end" the remaining steps all go to the
    // inner dialog.
    i = j;
    queue_steps(std::move(sub), form);
    return true;
  }
  if (k == "sub" || k == "modeless") {
    // The number must carry its colon: "709:" gives 709, while "709" alone is answered with the
    // usage text.
    if (s.size() < 2 || s[1].empty() || s[1].back() != ':' || !to_int(s[1].substr(0, s[1].size() - 1), id))
      return error = k + " ID: STEP, ...", true;
    auto inner = split_steps(std::vector<std::string>(s.begin() + 2, s.end()), ',');
    if (k == "sub") {
      // Runs later, when dialog ID opens, so the hook holds copies of the steps and the depth.
      // These steps run in the option form, whatever the form of the outer ones.
      kzui::push_modal_hook_for(id, [inner, depth](QDialog* sd) { run_dialog(sd, inner, StepForm::option, depth + 1); });
      return true;
    }
    QDialog* w = nullptr;
    // A dialog's object name is its number. Of several visible windows with that number the last
    // one listed is used.
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->isVisible() && t->objectName() == QString::number(id)) w = qobject_cast<QDialog*>(t);
    if (!w) return error = "no window " + std::to_string(id), true;
    // Runs at once, and through run_steps rather than run_dialog, so the window stays open after
    // its steps. An error in them stops the outer steps too.
    error = run_steps(w, inner, form, depth + 1);
    return true;
  }
  if (k == "answer" && s.size() == 2 && to_int(s[1], n)) {
    if (opt_prompts) opt_prompts->answer = n;
    return true;
  }
  if ((k == "folder" || k == "file" || k == "colour") && s.size() == 2) {
    auto& c = choosers();
    // A cancelled chooser is queued as an empty answer, so it still takes its place in the list.
    const bool none = s[1] == "-";
    const QString v = QString::fromStdString(s[1]);
    if (k == "folder") c.folders.push_back(none ? std::nullopt : std::optional<QString>(v));
    else if (k == "file") c.files.push_back(none ? kzui::FileDialogResult{} : kzui::FileDialogResult{true, {v}, 1});
    else if (none) c.colours.push_back(std::nullopt);
    else c.colours.push_back(static_cast<uint32_t>(std::stoul(s[1], nullptr, 0)));
    return true;
  }
  // Works on a property sheet; any other dialog gives the "no page" error.
  if (k == "page" && s.size() == 2) {
    auto* sheet = dynamic_cast<kzui::PropertySheet*>(d);
    if (!to_int(s[1], n) || !sheet || !sheet->set_active_page(n)) return error = "no page " + s[1], true;
    QApplication::processEvents();
    return true;
  }
  if (k == "title" && s.size() == 1) {
    out({"title", cp(d->windowTitle())});
    return true;
  }
  return false;
}

// The steps on a control; the error text, else "".
std::string control_step(QDialog* d, const std::vector<std::string>& s, StepForm form, const std::string& echo) {
  const std::string& k = s[0];
  const bool plain = form == StepForm::plain;
  int id = 0, n = 0;
  // From here on the second word must be a control's number.
  if (s.size() < 2 || !to_int(s[1], id)) return plain ? "no control in step: " + k : "bad step: " + echo;
  QWidget* c = kzui::find_control(d, id);
  // Comes before the check for a missing control, because "value" reports one as "none" instead of
  // failing.
  if (k == "value" && s.size() == 2) {
    out(c ? value_of(c, s[1]) : std::vector<std::string>{"none", s[1]});
    return {};
  }
  if (!c) return plain ? "no control in step: " + k : "no control " + s[1];
  if (k == "click" && s.size() == 2) {
    auto* b = qobject_cast<QAbstractButton*>(c);
    if (!b) return "no button " + s[1];
    // In the option forms a dialog the steps did not expect is named and
    // cancelled; the plain form's go to the queued steps.
    if (!plain)
      kzui::push_modal_hook([](QDialog* x) {
        if (!x) return;
        out({"dialog", x->objectName().toStdString(), "unanswered"});
        x->done(kzui::kIdCancel);
      });
    // A dialog opened by this button runs inside click(), so the hook above has to be in place by
    // now.
    b->click();
    // The hook belongs to this click; left behind, it would cancel a later dialog.
    if (!plain) kzui::drop_last_modal_hook();
  } else if (k == "type" && s.size() == 3) {
    const QString text = QString::fromStdString(s[2]);
    // The plain form puts the text in at once; the other forms type it key by key.
    if (!(plain ? set_text(c, text) : type_keys(c, text))) return "no edit " + s[1];
  } else if (k == "check" && s.size() == 3 && to_int(s[2], n)) {
    // For a grouped radio button N is the id of the button to press, not an on or off value.
    if (auto* r = qobject_cast<QRadioButton*>(c); !plain && r && r->group()) {
      QAbstractButton* b = r->group()->button(n);
      if (!b) return "no button " + s[2] + " in group " + s[1];
      b->click();
    } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
      // Clicked rather than set, so that its handlers run, and only when the state differs, since
      // a click toggles.
      if (b->isChecked() != (n != 0)) b->click();
    } else {
      return "no button " + s[1];
    }
  } else if (k == "pick" && s.size() == 3 && to_int(s[2], n)) {
    if (auto* cb = qobject_cast<QComboBox*>(c)) {
      if (n < -1 || n >= cb->count()) return "no item " + s[2];
      cb->setCurrentIndex(n);
      // setCurrentIndex does not send activated, which Qt keeps for a user's choice; -1 names no
      // item to report.
      if (n >= 0) emit cb->activated(n);
    } else if (auto* l = qobject_cast<QListWidget*>(c)) {
      if (n < -1 || n >= l->count()) return "no item " + s[2];
      if (n < 0) l->clearSelection();
      else l->setCurrentRow(n);
    } else {
      return "no list " + s[1];
    }
  } else if (k == "dblclick" && s.size() == 3 && to_int(s[2], n)) {
    auto* l = qobject_cast<QListWidget*>(c);
    if (!l || n < 0 || n >= l->count()) return "no item " + s[2];
    l->setCurrentRow(n);
    // Sent by hand, since no mouse event takes place; the row is made current first, as a real
    // double click would do.
    emit l->itemDoubleClicked(l->item(n));
  } else if (k == "items" && s.size() == 2) {
    if (std::string e = items_of(c, s[1], plain); !e.empty()) return e;
  } else if (k == "text" && s.size() == 2) {
    QString t;
    if (auto* e = qobject_cast<QLineEdit*>(c)) t = e->text();
    else if (auto* lb = qobject_cast<QLabel*>(c)) t = lb->text().isEmpty() ? lb->accessibleName() : lb->text();
    else if (auto* cb = qobject_cast<QComboBox*>(c)) t = cb->currentText();
    else if (auto* b = qobject_cast<QAbstractButton*>(c)) t = b->text();
    out({"text " + s[1] + " " + t.toStdString()});
  } else if (k == "state" && s.size() == 2) {
    auto* b = qobject_cast<QAbstractButton*>(c);
    // isVisible also counts the parents, so a control on a page that is not showing has shown=0,
    // unlike the state field of "value".
    out({"state " + s[1] + " shown=" + (c->isVisible() ? "1" : "0") + " enabled=" + (c->isEnabled() ? "1" : "0") +
         " checked=" + (b && b->isChecked() ? "1" : "0")});
  } else if (k == "pixel" && s.size() == 4) {
    int x = 0, y = 0;
    if (!to_int(s[2], x) || !to_int(s[3], y)) return "bad step: " + echo;
    const QImage img = c->grab().toImage();
    if (!img.rect().contains(QPoint(x, y))) return "outside the control";
    const QColor col = img.pixelColor(QPoint(x, y));
    // Red goes into the lowest byte: red 0x12, green 0x34 and blue 0x56 print as 0x563412.
    out({"pixel " + s[1] + " " + hex_colour(static_cast<uint32_t>(col.red() | (col.green() << 8) | (col.blue() << 16)))});
  } else {
    return plain ? "bad dialog step: " + k : "bad step: " + echo;
  }
  // Lets the effects of the step settle before the next one looks at the dialog.
  QApplication::processEvents();
  return {};
}

}  // namespace

// A word ending in sep closes its step, and a sep standing alone closes it without adding a word.
// With a comma, the words "type", "5", "a,", "ok" give the steps "type 5 a" and "ok". Empty steps
// at the end are dropped; those in the middle stay, and run_steps skips them.
std::vector<std::vector<std::string>> split_steps(const std::vector<std::string>& words, char sep) {
  std::vector<std::vector<std::string>> steps(1);
  for (std::string w : words) {
    const bool end = !w.empty() && w.back() == sep;
    if (end) w.pop_back();
    if (!end || !w.empty()) steps.back().push_back(w);
    if (end) steps.emplace_back();
  }
  while (!steps.empty() && steps.back().empty()) steps.pop_back();
  return steps;
}

// Stops at the first failing step and returns its error, or "" when all went well. The dialog is
// looked at before each step, so steps left over after it closed are an error and not silently
// lost.
std::string run_steps(QDialog* d, const std::vector<std::vector<std::string>>& steps, StepForm form, int depth) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::vector<std::string>& s = steps[i];
    if (s.empty()) continue;
    std::string echo;
    for (const std::string& w : s) echo += (echo.empty() ? "" : " ") + w;
    if (form != StepForm::plain) out({(depth == 0 ? ">> " : ">>> ") + echo});
    if (!d || !d->isVisible()) return "the dialog has closed";
    std::string error;
    // i goes by reference because "sub *:" uses up several steps. When dialog_step returns false
    // it has not moved i, so s is still the step to hand on.
    if (!dialog_step(d, steps, i, form, depth, error)) error = control_step(d, s, form, echo);
    if (!error.empty()) return error;
  }
  return {};
}

void run_dialog(QDialog* d, const std::vector<std::vector<std::string>>& steps, StepForm form, int depth) {
  if (!d) return;
  const std::string id = d->objectName().toStdString();
  // The option dialogs' own announcement; the others' as the plain verb's.
  if (form == StepForm::option) out({"dialog", id, cp(d->windowTitle())});
  else out({"dialog " + id + " " + cp(d->windowTitle())});
  // Connected before the steps run, since they may close the dialog themselves. id is captured by
  // value because the connection outlives this call.
  if (form != StepForm::plain) QObject::connect(d, &QDialog::finished, [id](int r) { out({"closed", id, std::to_string(r)}); });
  if (std::string e = run_steps(d, steps, form, depth); !e.empty()) out({"error: " + e});
  // A dialog still open after its steps is cancelled; otherwise its modal loop would wait for
  // input that does not come.
  if (d->isVisible()) {
    if (form != StepForm::option) out({"dialog " + d->objectName().toStdString() + " open"});
    d->done(kzui::kIdCancel);
  }
}

// Does not raise queued_dialogs, so these steps alone do not make the prompts run the program's
// own dialogs.
void queue_steps(std::vector<std::vector<std::string>> steps, StepForm form) {
  kzui::push_modal_hook([steps = std::move(steps), form](QDialog* d) { run_dialog(d, steps, form); });
}

void queue_dialog_steps(const std::vector<std::string>& words) {
  ++queued_dialogs;
  kzui::push_modal_hook([steps = split_steps(words)](QDialog* d) {
    // Lowered before the steps run, so a prompt raised from inside this dialog counts just the
    // lists still waiting: with two queued, the first dialog sees 1.
    --queued_dialogs;
    run_dialog(d, steps, StepForm::plain);
  });
}

// Shares its list with the "folder" step; "-" queues a cancel.
void queue_folder_answer(const std::string& path) {
  choosers().folders.push_back(path == "-" ? std::nullopt : std::optional<QString>(QString::fromStdString(path)));
}

}  // namespace anaprobe
