// vmprobe: vermgr's application in-process, driven by a script.
//   vmprobe [--lang en|ja] [--shots DIR] SCRIPT
// Each line is echoed as "> line", then what it printed. Status 0, 1 after
// a failed line, 2 on bad use.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "kzsys/toolroot.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzui/strings.h"
#include "kzversions/engine.h"
#include "kzvermgr/application.h"
#include "kzvermgr/dialogs.h"
#include "kzvermgr/widgets.h"

namespace {

std::string quote(const QString& t) {
  std::string s = t.toStdString(), out = "\"";
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') continue;
    else if (c == '"' || c == '\\') out += std::string("\\") + c;
    else out += c;
  }
  return out + "\"";
}

void out(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Words of a line; a double-quoted text is one word (\" and \\ inside, \n
// a line break).
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    std::string cur;
    if (s[i] == '"') {
      for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
          ++i;
          cur += s[i] == 'n' ? '\n' : s[i];
        } else {
          cur += s[i];
        }
      }
      ++i;
    } else {
      while (i < s.size() && s[i] != ' ') cur += s[i++];
    }
    w.push_back(cur);
  }
  return w;
}

bool to_int(const std::string& s, int& v) {
  char* end = nullptr;
  v = int(std::strtol(s.c_str(), &end, 10));
  return !s.empty() && *end == 0;
}

struct Boxes : kzui::MessageBoxService {
  std::deque<int> answers;
  MessageBoxService* previous = kzui::set_message_box_service(this);
  ~Boxes() override { kzui::set_message_box_service(previous); }
  int show(QWidget*, const QString& text, const QString&, uint32_t type, uint32_t) override {
    const uint32_t b = type & 0xF;
    const char* kind = b == kzui::kMbOkCancel      ? "OKCANCEL"
                       : b == kzui::kMbYesNo       ? "YESNO"
                       : b == kzui::kMbRetryCancel ? "RETRYCANCEL"
                                                   : "OK";
    const int first = b == kzui::kMbYesNo ? kzui::kIdYes : b == kzui::kMbRetryCancel ? kzui::kIdRetry : kzui::kIdOk;
    int r = first;
    if (!answers.empty()) {
      r = answers.front();
      answers.pop_front();
    }
    const char* name = r == kzui::kIdOk       ? "OK"
                       : r == kzui::kIdCancel ? "CANCEL"
                       : r == kzui::kIdRetry  ? "RETRY"
                       : r == kzui::kIdYes    ? "YES"
                                              : "NO";
    out(std::string("box ") + kind + " " + quote(text) + " -> " + name);
    return r;
  }
};

struct Choosers : kzui::CommonDialogs {
  std::deque<QString> folders, files;
  CommonDialogs* previous = kzui::set_common_dialogs(this);
  ~Choosers() override { kzui::set_common_dialogs(previous); }
  kzui::FileDialogResult choose_file(QWidget*, const kzui::FileDialogRequest&) override {
    kzui::FileDialogResult r;
    if (files.empty()) return r;
    r.ok = true;
    r.paths << files.front();
    files.pop_front();
    return r;
  }
  std::optional<QString> choose_folder(QWidget*, const QString&, const QString&) override {
    if (folders.empty()) return std::nullopt;
    QString f = folders.front();
    folders.pop_front();
    return f;
  }
  std::optional<QFont> choose_font(QWidget*, const QFont&) override { return std::nullopt; }
  std::optional<uint32_t> choose_colour(QWidget*, uint32_t) override { return std::nullopt; }
};

QString control_text(QWidget* c) {
  if (auto* t = qobject_cast<QPlainTextEdit*>(c)) return t->toPlainText();
  if (auto* t = qobject_cast<QLineEdit*>(c)) return t->text();
  if (auto* t = qobject_cast<QAbstractButton*>(c)) return t->text();
  if (auto* t = qobject_cast<QLabel*>(c)) return t->text();
  if (auto* t = qobject_cast<QGroupBox*>(c)) return t->title();
  if (auto* t = qobject_cast<QComboBox*>(c)) return t->currentText();
  return QString();
}

std::string shots_dir;
std::string language = "en";
bool failed_line = false;

// The steps of one dialog, run inside its modal loop.
bool guard_open(QDialog* d) { return d && d->isVisible(); }

void run_steps(QDialog* d, const std::vector<std::vector<std::string>>& steps) {
  const int id = d->property("kz_dialog_id").toInt();
  out("dialog " + std::to_string(id) + " " + quote(d->windowTitle()));
  QMenu* menu = nullptr;
  for (const auto& step : steps) {
    // Requests a step posted (queued calls) are taken up first.
    QCoreApplication::processEvents();
    if (!d->isVisible()) break;
    const std::string& v = step[0];
    int cid = 0;
    const bool has_id = step.size() >= 2 && to_int(step[1], cid);
    QWidget* c = has_id ? kzui::find_control(d, cid) : nullptr;
    if (has_id && !c && v != "command" && v != "menu") {
      out("! no control " + step[1]);
      failed_line = true;
      continue;
    }
    if (v == "ok") {
      if (auto* b = qobject_cast<QAbstractButton*>(kzui::find_control(d, kzui::kIdOk))) b->click();
      else d->done(kzui::kIdOk);
      if (d->isVisible()) out("still open");
    } else if (v == "cancel") {
      d->done(kzui::kIdCancel);
    } else if (v == "shot" && step.size() == 2) {
      const std::string name = shots_dir.empty() ? step[1] : shots_dir + "/" + step[1];
      if (!d->grab().save(QString::fromStdString(name))) out("! cannot write " + name);
    } else if (v == "text" && c) {
      out("text " + step[1] + " " + quote(control_text(c)));
    } else if (v == "state" && c) {
      out("state " + step[1] + " " + (c->isEnabled() ? "enabled" : "greyed") + (c->isHidden() ? " hidden" : ""));
    } else if (v == "click" && c) {
      c->setFocus();
      if (auto* b = qobject_cast<QAbstractButton*>(c)) b->click();
    } else if (v == "type" && c && step.size() == 3) {
      const QString t = QString::fromStdString(step[2]);
      c->setFocus();
      if (auto* e = qobject_cast<QPlainTextEdit*>(c)) e->setPlainText(t);
      else if (auto* l = qobject_cast<QLineEdit*>(c)) l->setText(t);
      else if (auto* cb = qobject_cast<QComboBox*>(c); cb && cb->isEditable()) cb->setEditText(t);
    } else if ((v == "choose" || v == "select" || v == "dblclick") && c && step.size() == 3) {
      int n = -1;
      const bool index = to_int(step[2], n);
      if (auto* cb = qobject_cast<QComboBox*>(c)) {
        cb->setCurrentIndex(index ? n : cb->findText(QString::fromStdString(step[2])));
      } else if (auto* lw = qobject_cast<QListWidget*>(c)) {
        if (!index) {
          const auto found = lw->findItems(QString::fromStdString(step[2]), Qt::MatchExactly);
          n = found.isEmpty() ? -1 : lw->row(found.front());
        }
        lw->setCurrentRow(n);
        if (v == "dblclick" && n >= 0) emit lw->itemDoubleClicked(lw->item(n));
      } else if (auto* tw = qobject_cast<QTreeWidget*>(c)) {
        QTreeWidgetItem* item = n >= 0 ? tw->topLevelItem(n) : nullptr;
        tw->setCurrentItem(item);
        if (item) emit tw->itemClicked(item, 0);
      }
    } else if (v == "check" && c && step.size() == 3) {
      // check LIST ROW: toggles the row's check box.
      int n = 0;
      if (auto* lw = qobject_cast<QListWidget*>(c); lw && to_int(step[2], n) && n >= 0 && n < lw->count()) {
        QListWidgetItem* it = lw->item(n);
        it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
      }
    } else if (v == "list" && c) {
      if (auto* lw = qobject_cast<QListWidget*>(c))
        for (int i = 0; i < lw->count(); ++i)
          out("item " + quote(lw->item(i)->text()) + (lw->item(i)->isSelected() ? " selected" : "") +
              (lw->item(i)->data(Qt::CheckStateRole).isValid()
                   ? (lw->item(i)->checkState() == Qt::Checked ? " ticked" : " unticked")
                   : ""));
      else if (auto* cb = qobject_cast<QComboBox*>(c))
        for (int i = 0; i < cb->count(); ++i)
          out("item " + quote(cb->itemText(i)) + (i == cb->currentIndex() ? " selected" : ""));
      else if (auto* tw = qobject_cast<QTreeWidget*>(c))
        for (int i = 0; i < tw->topLevelItemCount(); ++i) {
          QTreeWidgetItem* it = tw->topLevelItem(i);
          std::string line = "row";
          for (int k = 0; k < tw->columnCount(); ++k) line += " " + quote(it->text(k));
          out(line + (it->isSelected() ? " selected" : ""));
        }
    } else if (v == "tabs" && c) {
      if (auto* t = qobject_cast<QTabWidget*>(c))
        for (int i = 0; i < t->count(); ++i)
          out("tab " + std::to_string(i) + " " + quote(t->tabText(i)) + (i == t->currentIndex() ? " current" : ""));
    } else if (v == "tab" && c && step.size() == 3) {
      int n = 0;
      if (auto* t = qobject_cast<QTabWidget*>(c); t && to_int(step[2], n)) t->setCurrentIndex(n);
    } else if (v == "buttons") {
      auto all = d->findChildren<QAbstractButton*>();
      std::stable_sort(all.begin(), all.end(), [](QAbstractButton* x, QAbstractButton* y) {
        return kzui::control_id(x) < kzui::control_id(y);
      });
      for (QAbstractButton* b : all) {
        const int bid = kzui::control_id(b);
        if (!bid) continue;
        out("button " + std::to_string(bid) + " " + quote(b->text()) + (b->isEnabled() ? " enabled" : " greyed") +
            (b->isVisibleTo(d) ? "" : " hidden"));
      }
    } else if (v == "tooltip" && c) {
      out("tooltip " + step[1] + " " + quote(kzvermgr::tooltip_of(c)));
    } else if (v == "rclick" && c) {
      menu = kzvermgr::open_button_menu(c);
      if (!menu) out("! no menu");
    } else if (v == "menu" && has_id) {
      if (!menu || !kzvermgr::choose_menu_command(menu, cid)) out("! no menu command " + step[1]);
      menu = nullptr;
    } else if (v == "command" && has_id) {
      kzvermgr::send_command(d, cid);
    } else {
      out("! bad step " + v);
      failed_line = true;
    }
  }
  QCoreApplication::processEvents();
  if (guard_open(d)) d->done(kzui::kIdCancel);
}

std::vector<std::vector<std::string>> parse_steps(const std::string& text) {
  std::vector<std::vector<std::string>> steps;
  size_t pos = 0;
  while (pos <= text.size()) {
    // Split at ";" outside quotes.
    size_t end = pos;
    bool q = false;
    for (; end < text.size(); ++end) {
      if (text[end] == '"' && (end == 0 || text[end - 1] != '\\')) q = !q;
      if (!q && text[end] == ';') break;
    }
    auto w = words(text.substr(pos, end - pos));
    if (!w.empty()) steps.push_back(w);
    pos = end + 1;
  }
  return steps;
}

// Every dialog of the application that is shown takes the next queued
// steps (none: it is cancelled), inside its own modal loop.
std::deque<std::vector<std::vector<std::string>>> queued_dialogs;
struct DialogWatch : QObject {
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* d = qobject_cast<QDialog*>(o);
    if (e->type() == QEvent::Show && d && d->isWindow() && d->property("kz_dialog_id").isValid() &&
        !d->property("kz_probe_seen").toBool()) {
      d->setProperty("kz_probe_seen", true);
      QPointer<QDialog> guard(d);
      QTimer::singleShot(0, d, [guard] {
        if (!guard) return;
        std::vector<std::vector<std::string>> steps;
        if (!queued_dialogs.empty()) {
          steps = queued_dialogs.front();
          queued_dialogs.pop_front();
        }
        run_steps(guard, steps);
      });
    }
    return false;
  }
};

int usage(const std::string& why) {
  std::fprintf(stderr, "vmprobe: %s\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  while (!a.empty() && a[0].rfind("--", 0) == 0) {
    if (a.size() < 2) return usage("option without value: " + a[0]);
    if (a[0] == "--lang" && (a[1] == "en" || a[1] == "ja")) language = a[1];
    else if (a[0] == "--shots") shots_dir = a[1];
    else return usage("usage: vmprobe [--lang en|ja] [--shots DIR] SCRIPT");
    a.erase(a.begin(), a.begin() + 2);
  }
  if (a.size() != 1) return usage("usage: vmprobe [--lang en|ja] [--shots DIR] SCRIPT");
  std::ifstream script(a[0]);
  if (!script) return usage("cannot read " + a[0]);
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qargc = 1;
  char* qargv[] = {argv[0], nullptr};
  QApplication app(qargc, qargv);
  kzui::set_ui_language_override(language == "ja" ? kzui::Language::japanese : kzui::Language::english);
  DialogWatch watch;
  app.installEventFilter(&watch);
  Boxes boxes;
  Choosers choosers;
  std::string argv0 = kzsys::tool_root() + "bin/vermgr";
  int status = 0;
  std::string line;
  while (std::getline(script, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    out("> " + line);
    const auto w = words(line);
    failed_line = false;
    if (w[0] == "as" && w.size() == 2) {
      argv0 = kzsys::tool_root() + "bin/" + w[1];
    } else if (w[0] == "answer" && w.size() == 2) {
      const std::string& b = w[1];
      const int r = b == "OK"       ? kzui::kIdOk
                    : b == "CANCEL" ? kzui::kIdCancel
                    : b == "RETRY"  ? kzui::kIdRetry
                    : b == "YES"    ? kzui::kIdYes
                    : b == "NO"     ? kzui::kIdNo
                                    : 0;
      if (!r) return usage("answer OK|CANCEL|RETRY|YES|NO");
      boxes.answers.push_back(r);
    } else if ((w[0] == "folder" || w[0] == "file") && w.size() == 2) {
      (w[0] == "folder" ? choosers.folders : choosers.files).push_back(QString::fromStdString(w[1]));
    } else if (w[0] == "dialog" && w.size() >= 2) {
      queued_dialogs.push_back(parse_steps(line.substr(line.find("dialog") + 6)));
    } else if (w[0] == "run") {
      std::vector<std::string> args{argv0};
      args.insert(args.end(), w.begin() + 1, w.end());
      kzver::VersionEngine engine;
      kzvermgr::AttachEngine(engine);
      const int r = kzver::RunCommandLine(engine, args);
      out("exit " + std::to_string(r));
    } else {
      return usage("unknown or incomplete line: " + line);
    }
    if (failed_line) status = 1;
  }
  return status;
}
