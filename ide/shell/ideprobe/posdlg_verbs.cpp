// ideprobe's verbs and dialog steps of the debugger module's own dialogs:
//   modal                          (the next modal dialog the module runs takes
//                                   the steps queued by the dialog verb; a
//                                   property sheet first prints sheet "CAPTION"
//                                   and page IDD "TAB" per page)
//   modeless ID STEP[; STEP...]    (steps at once on the open modeless dialog
//                                   ID, plus close)
//   srcbench steps N | find "TEXT" (the source windows' benchmark entries)
//   debmarks                       (the bookmark store: src "LABEL" "FILE" LINE
//                                   "ANCHOR" in walk order, then mem "LABEL"
//                                   START END COLOUR "ANCHOR")
// Extra dialog steps: type ID "TEXT" (an edit's or combo's text, with its
// change notice), check ID 0|1, page N, items ID (a combo's entries).
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kzui/dialog.h"
#include "kzui/sheet.h"
#include "probe.h"

namespace ideprobe {
namespace {

std::string stepText(const std::vector<std::string>& step, size_t from) {
  std::string all;
  for (size_t i = from; i < step.size(); ++i) all += (i > from ? " " : "") + step[i];
  if (all.size() >= 2 && all.front() == '"' && all.back() == '"') all = all.substr(1, all.size() - 2);
  return all;
}

bool stepNumber(const std::string& w, long long& out) {
  char* end = nullptr;
  out = std::strtoll(w.c_str(), &end, 0);
  return !w.empty() && end && *end == 0;
}

QString widgetText(QWidget* c) {
  if (auto* t = qobject_cast<QLineEdit*>(c)) return t->text();
  if (auto* t = qobject_cast<QComboBox*>(c)) return t->currentText();
  if (auto* t = qobject_cast<QAbstractButton*>(c)) return t->text();
  if (auto* t = qobject_cast<QLabel*>(c)) return t->text();
  return QString();
}

void describeSheet(Probe& p, QDialog* d) {
  auto* sheet = dynamic_cast<kzui::PropertySheet*>(d);
  if (!sheet) return;
  p.out("sheet " + Probe::quote(sheet->windowTitle().toStdString(), false));
  for (int i = 0; i < sheet->page_count(); ++i)
    p.out("page " + std::to_string(kzui::control_id(sheet->page(i))) + " " +
          Probe::quote(sheet->page(i)->title().toStdString(), false));
}

// A control by its id, or by its id as object name (the file dialogs).
QWidget* stepControl(QWidget* d, int id) {
  if (QWidget* c = kzui::find_control(d, id)) return c;
  return d->findChild<QWidget*>(QString::number(id));
}

QWidget* modelessDialog(int id) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && kzui::control_id(w) == id) return w;
  return nullptr;
}

bool verb_modal(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() != 1) return e = "modal", false;
  kzui::push_modal_hook([&p](QDialog* d) {
    describeSheet(p, d);
    int id = kzui::control_id(d);
    if (auto* sheet = dynamic_cast<kzui::PropertySheet*>(d); sheet && sheet->page_count())
      id = kzui::control_id(sheet->page(0));
    run_queued_dialog_steps(p, d, id);
  });
  return true;
}

bool verb_modeless(Probe& p, const std::vector<std::string>& w, std::string& e) {
  long long id = 0;
  if (w.size() < 3 || !stepNumber(w[1], id)) return e = "modeless ID STEP[; STEP...]", false;
  p.drain();
  QWidget* d = modelessDialog(int(id));
  if (!d) return e = "no open dialog " + w[1], false;
  std::string all;
  for (size_t i = 2; i < w.size(); ++i) all += (i > 2 ? " " : "") + w[i];
  for (size_t at = 0; at <= all.size();) {
    size_t semi = all.find(';', at);
    if (semi == std::string::npos) semi = all.size();
    std::vector<std::string> step;
    const std::string piece = all.substr(at, semi - at);
    for (size_t s = piece.find_first_not_of(' '); s != std::string::npos; s = piece.find_first_not_of(' ', s)) {
      size_t end = piece.find(' ', s);
      if (end == std::string::npos) end = piece.size();
      step.push_back(piece.substr(s, end - s));
      s = end;
    }
    at = semi + 1;
    if (step.empty()) continue;
    if (!d->isVisible()) return e = "dialog closed", false;
    if (step[0] == "close") {
      if (auto* b = qobject_cast<QAbstractButton*>(kzui::find_control(d, kzui::kIdCancel))) b->click();
      else d->close();
      continue;
    }
    if (step[0] == "shot" && step.size() == 2) {
      if (!d->grab().save(QString::fromStdString(step[1]))) p.out("! cannot write " + step[1]);
      continue;
    }
    if (extra_dialog_step(p, d, step)) {
      p.drain();
      continue;
    }
    long long cid = 0;
    QWidget* c = step.size() == 2 && stepNumber(step[1], cid) ? stepControl(d, int(cid)) : nullptr;
    if (!c) {
      p.out("! step not built: " + piece);
      continue;
    }
    if (step[0] == "text") p.out("text " + step[1] + " " + Probe::quote(widgetText(c).toStdString(), false));
    else if (step[0] == "state") p.out("state " + step[1] + " " + (c->isEnabled() ? "enabled" : "greyed"));
    else if (step[0] == "click") {
      c->setFocus();
      if (auto* b = qobject_cast<QAbstractButton*>(c)) b->click();
      p.drain();
    } else if (step[0] == "focus") {
      c->setFocus();
      p.drain();
    } else {
      p.out("! step not built: " + piece);
    }
  }
  return true;
}

// debmarks: the bookmark store, as the module prints it.
bool verb_debmarks(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() != 1) return e = "debmarks", false;
  p.ensure_started();
  p.drain();
  const kzsys::ModuleHandle* m = p.app().slot(6);
  auto marks = m ? m->function<int32_t (*)(char*, int32_t)>("DebMarksText") : nullptr;
  if (!marks) return e = "no debugger module", false;
  std::string buffer(1 << 20, '\0');
  marks(buffer.data(), int32_t(buffer.size()));
  buffer.resize(std::strlen(buffer.c_str()));
  for (size_t at = 0; at < buffer.size();) {
    size_t end = buffer.find('\n', at);
    if (end == std::string::npos) end = buffer.size();
    p.out(buffer.substr(at, end - at));
    at = end + 1;
  }
  if (buffer.empty()) p.out("no marks");
  return true;
}

// srcbench steps N | srcbench find "TEXT": the source windows' benchmark
// entries of the module.
bool verb_srcbench(Probe& p, const std::vector<std::string>& w, std::string& e) {
  const char* usage = "srcbench steps N | srcbench find \"TEXT\"";
  if (w.size() < 3) return e = usage, false;
  p.ensure_started();
  p.drain();
  const kzsys::ModuleHandle* m = p.app().slot(6);
  if (!m) return e = "no debugger module", false;
  char buffer[256] = "";
  int32_t r = -1;
  long long n = 0;
  if (w[1] == "steps" && w.size() == 3 && stepNumber(w[2], n)) {
    auto run = m->function<int32_t (*)(int32_t, char*, int32_t)>("DebSrcWinBenchSteps");
    if (run) r = run(int32_t(n), buffer, sizeof buffer);
  } else if (w[1] == "find") {
    auto run = m->function<int32_t (*)(const char*, char*, int32_t)>("DebSrcWinBenchFind");
    if (run) r = run(stepText(w, 2).c_str(), buffer, sizeof buffer);
  } else {
    return e = usage, false;
  }
  if (r != 0) return e = buffer[0] ? buffer : "no benchmark entry", false;
  p.out(buffer);
  return true;
}

}  // namespace

bool extra_dialog_step(Probe& p, QWidget* d, const std::vector<std::string>& step) {
  long long id = 0;
  if (step[0] == "page" && step.size() == 2 && stepNumber(step[1], id)) {
    if (auto* sheet = dynamic_cast<kzui::PropertySheet*>(d)) {
      if (!sheet->set_active_page(int(id))) p.out("! page refused");
    } else {
      p.out("! no sheet");
    }
    return true;
  }
  if (step.size() < 2 || !stepNumber(step[1], id)) return false;
  QWidget* c = stepControl(d, int(id));
  if (step[0] == "type" && step.size() >= 3) {
    const QString text = QString::fromStdString(stepText(step, 2));
    if (auto* edit = qobject_cast<QLineEdit*>(c)) {
      edit->setFocus();
      edit->setText(text);
      emit edit->textEdited(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
      combo->setFocus();
      const int at = combo->findText(text);
      if (combo->isEditable()) {
        combo->setEditText(text);
      } else if (at < 0) {
        p.out("! no entry " + text.toStdString());
        return true;
      }
      if (at >= 0) {
        combo->setCurrentIndex(at);
        emit combo->activated(at);
      }
    } else {
      p.out("! no edit " + step[1]);
    }
    return true;
  }
  if (step[0] == "check" && step.size() == 3) {
    if (auto* box = qobject_cast<QAbstractButton*>(c)) {
      if (box->isChecked() != (step[2] == "1")) box->click();
    } else {
      p.out("! no check box " + step[1]);
    }
    return true;
  }
  if (step[0] == "items" && step.size() == 2) {
    auto* combo = qobject_cast<QComboBox*>(c);
    if (!combo) return p.out("! no combo box " + step[1]), true;
    for (int i = 0; i < combo->count(); ++i)
      p.out("item " + Probe::quote(combo->itemText(i).toStdString(), false) +
            (i == combo->currentIndex() ? " selected" : ""));
    return true;
  }
  return false;
}

void add_posdlg_verbs() {
  Probe::add_verb("modal", verb_modal);
  Probe::add_verb("modeless", verb_modeless);
  Probe::add_verb("debmarks", verb_debmarks);
  Probe::add_verb("srcbench", verb_srcbench);
}

}  // namespace ideprobe
