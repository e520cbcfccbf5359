// anaprobe: the analyser's headless core driven from a script, one command
// a line (blank and "#" lines skipped; words split at blanks, "..." with
// \\ \" \n \r \t \xHH). Each line is echoed as "> line" and followed by its
// output, fields separated by tabs, control and non-ASCII bytes as \xHH.
// Status 0, 1 when a line failed ("error: ..."), 2 on bad use.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QScreen>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QHeaderView>

#include <atomic>
#include <climits>
#include <map>
#include <memory>
#include <thread>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QButtonGroup>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "kzanalyser/compopt_dialogs.h"
#include "kzanalyser/frame_dialogs.h"
#include "kzanalyser/doc_template.h"
#include "probe_editors.h"
#include "kzanalyser/main_frame.h"
#include "kzanalyser/resize_bar.h"
#include "kzanalyser/text_search.h"
#include "kzanalyser/yiied2.h"
#include "kzanalyser/view_hosts.h"
#include "kzanalyser/class_view_hosts.h"
#include "kzanalyser/call_tree_view.h"
#include "kzanalyser/report_view.h"
#include "kzanalyser/logic_view.h"
#include "kzanalyser/view_support.h"
#include "kzanalyser/graph_marks.h"
#include "kzprint/print.h"
#include "kzui/dialog.h"
#include "kzui/modal_limit.h"
#include "kzui/linelist.h"
#include "kzui/dispatcher.h"

#include "kzanalyser/app.h"
#include "kzanalyser/argument_reports.h"
#include "kzanalyser/runs.h"
#include "kztest/aid_root.h"
#include "kzsys/version.h"
#include "kzanalyser/classes.h"
#include "kzanalyser/compiler.h"
#include "kzanalyser/editor.h"
#include "kzanalyser/ide_env.h"
#include "kzanalyser/globals.h"
#include "kzanalyser/ini_access.h"
#include "kzanalyser/layout.h"
#include "kzanalyser/messages.h"
#include "kzanalyser/model.h"
#include "kzanalyser/namespaces.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/project.h"
#include "kzanalyser/reports.h"
#include "kzanalyser/settings.h"
#include "kzanalyser/stack_run.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzanalyser/tool_output.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/toolroot.h"

namespace {

using namespace kzanalyser;

// The key names the script's msgkey and rowkey steps press.
const std::map<std::string, std::pair<int, Qt::KeyboardModifiers>> kScriptKeys = {
    {"Down", {Qt::Key_Down, Qt::NoModifier}},         {"Up", {Qt::Key_Up, Qt::NoModifier}},
    {"Left", {Qt::Key_Left, Qt::NoModifier}},         {"Home", {Qt::Key_Home, Qt::NoModifier}},
    {"PageUp", {Qt::Key_PageUp, Qt::NoModifier}},     {"ShiftEnd", {Qt::Key_End, Qt::ShiftModifier}},
    {"CtrlEnd", {Qt::Key_End, Qt::ControlModifier}},  {"Delete", {Qt::Key_Delete, Qt::NoModifier}},
    {"Return", {Qt::Key_Return, Qt::NoModifier}},     {"AltReturn", {Qt::Key_Return, Qt::AltModifier}},
    {"Escape", {Qt::Key_Escape, Qt::NoModifier}},     {"Tab", {Qt::Key_Tab, Qt::NoModifier}},
    {"ShiftF10", {Qt::Key_F10, Qt::ShiftModifier}},   {"CtrlC", {Qt::Key_C, Qt::ControlModifier}},
    {"CtrlA", {Qt::Key_A, Qt::ControlModifier}},
};

// --shots DIR: a shot named without a folder or extension goes there as
// NAME.png (and is reported with its size); --max-extent N: a picture wider
// or taller than N pixels is scaled down to fit, and N is the program-wide
// maximum extent of the class hierarchy's picture (300000 without it).
std::string g_shots;
int g_max_extent = 0;

// A tree of the tree base whose items drag (all but "fixed"), for the
// drag verbs: a drop is accepted on another item (copy with Ctrl) and
// printed.
void out(const std::vector<std::string>& fields);
class ProbeDragTree : public CTreeCtrlView {
 protected:
  bool CanBeginDrag(QTreeWidgetItem* item) override { return item->text(0) != "fixed"; }
  int QueryDrop(bool copy, QPoint screen) override {
    QTreeWidgetItem* at = itemAt(viewport()->mapFromGlobal(screen));
    return at && at != dragged_item() ? (copy ? 2 : 1) : 0;
  }
  void Drop(bool copy) override {
    out({"drop", dragged_item()->text(0).toStdString(), drop_target() ? drop_target()->text(0).toStdString() : "-",
         copy ? "copy" : "move"});
  }
};

// A view of the probe that prints each update it hears.
class ProbeListeningView : public QLabel, public AnaView {
 public:
  explicit ProbeListeningView(CDocument& doc) : QLabel(QString::fromStdString(doc.title())), doc_(doc) {}
  void OnUpdate(QWidget* sender, int64_t hint) override {
    out({"update " + doc_.title() + " hint=" + std::to_string(hint) + (sender ? " from a view" : "")});
  }

 private:
  CDocument& doc_;
};

// Saves a picture by the options above; false when it cannot be written.
bool save_shot(QPixmap shot, const std::string& name, std::string& reported) {
  if (g_max_extent > 0 && (shot.width() > g_max_extent || shot.height() > g_max_extent))
    shot = shot.scaled(g_max_extent, g_max_extent, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  std::string path = name;
  reported.clear();
  if (!g_shots.empty() && name.find('/') == std::string::npos && name.find('.') == std::string::npos) {
    path = g_shots + "/" + name + ".png";
    reported = "shot " + name + ".png " + std::to_string(shot.width()) + " " + std::to_string(shot.height());
  }
  return shot.save(QString::fromStdString(path), "PNG");
}

std::string shown(std::string_view t) {
  std::string s;
  static const char hex[] = "0123456789ABCDEF";
  for (char ch : t) {
    auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u >= 0x7F) {
      s += "\\x";
      s += hex[u >> 4];
      s += hex[u & 15];
    } else {
      s += ch;
    }
  }
  return s;
}

void out(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) line += '\t';
    line += shown(fields[i]);
  }
  std::cout << line << '\n';
}

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool split_words(const std::string& line, std::vector<std::string>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\') {
          w += c;
          continue;
        }
        if (i >= line.size()) break;
        char e = line[i++];
        switch (e) {
          case 'n': w += '\n'; break;
          case 'r': w += '\r'; break;
          case 't': w += '\t'; break;
          case '\\': w += '\\'; break;
          case '"': w += '"'; break;
          case 'x': {
            int h = i < line.size() ? hexval(line[i]) : -1;
            int l = i + 1 < line.size() ? hexval(line[i + 1]) : -1;
            if (h < 0 || l < 0) {
              error = "bad \\x escape";
              return false;
            }
            w += static_cast<char>(h * 16 + l);
            i += 2;
            break;
          }
          default: error = std::string("unknown escape \\") + e; return false;
        }
      }
      if (!closed) {
        error = "unterminated quote";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
    }
    words.push_back(w);
  }
  return true;
}

bool to_int(const std::string& s, int& v) {
  char* end = nullptr;
  long x = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || x < -1000000 || x > 1000000) return false;
  v = static_cast<int>(x);
  return true;
}

// Dialog steps on an open dialog: ok, cancel, click ID, type ID TEXT,
// check ID 0|1, pick ID N, text ID, state ID, items ID, shot FILE; steps
// end at ";". The error text of a bad step, else "".
std::string run_dialog_steps(QDialog* d, const std::vector<std::string>& words) {
  std::vector<std::vector<std::string>> steps(1);
  for (std::string w : words) {
    const bool end = !w.empty() && w.back() == ';';
    if (end) w.pop_back();
    if (!end || !w.empty()) steps.back().push_back(w);
    if (end) steps.emplace_back();
  }
  auto qs = [](const std::string& s) { return QString::fromStdString(s); };
  for (const std::vector<std::string>& s : steps) {
    if (s.empty()) continue;
    if (!d->isVisible()) return "the dialog has closed";
    int id = 0, n = 0;
    const std::string& k = s[0];
    QWidget* c = s.size() >= 2 && to_int(s[1], id) ? kzui::find_control(d, id) : nullptr;
    if (k == "ok" || k == "cancel") {
      auto* b = kzui::find_control_as<QAbstractButton>(d, k == "ok" ? kzui::kIdOk : kzui::kIdCancel);
      if (b && b->isEnabled()) b->click();
      else if (k == "ok") d->accept();
      else d->reject();
      QApplication::processEvents();
      continue;
    }
    if (k == "shot" && s.size() == 2) {
      std::string reported;
      if (!save_shot(d->grab(), s[1], reported)) return "cannot write " + s[1];
      if (!reported.empty()) out({reported});
      continue;
    }
    if (!c) return "no control in step: " + k;
    if (k == "click" && s.size() == 2) {
      auto* b = qobject_cast<QAbstractButton*>(c);
      if (!b) return "no button " + s[1];
      b->click();
    } else if (k == "type" && s.size() == 3) {
      if (auto* e = qobject_cast<QLineEdit*>(c)) {
        e->setFocus();
        e->setText(qs(s[2]));
        emit e->textEdited(e->text());
      } else if (auto* cb = qobject_cast<QComboBox*>(c); cb && cb->isEditable()) {
        cb->setFocus();
        cb->setEditText(qs(s[2]));
      } else if (auto* sb = qobject_cast<QSpinBox*>(c)) {
        sb->setFocus();
        sb->setValue(qs(s[2]).toInt());
      } else {
        return "no edit " + s[1];
      }
    } else if (k == "check" && s.size() == 3 && to_int(s[2], n)) {
      auto* b = qobject_cast<QAbstractButton*>(c);
      if (!b) return "no button " + s[1];
      if (b->isChecked() != (n != 0)) b->click();
    } else if (k == "pick" && s.size() == 3 && to_int(s[2], n)) {
      if (auto* cb = qobject_cast<QComboBox*>(c)) {
        if (n < 0 || n >= cb->count()) return "no item " + s[2];
        cb->setCurrentIndex(n);
        emit cb->activated(n);
      } else if (auto* l = qobject_cast<QListWidget*>(c)) {
        if (n < 0 || n >= l->count()) return "no item " + s[2];
        l->setCurrentRow(n);
      } else {
        return "no list " + s[1];
      }
    } else if (k == "text" && s.size() == 2) {
      QString t;
      if (auto* e = qobject_cast<QLineEdit*>(c)) t = e->text();
      else if (auto* lb = qobject_cast<QLabel*>(c)) t = lb->text().isEmpty() ? lb->accessibleName() : lb->text();
      else if (auto* cb = qobject_cast<QComboBox*>(c)) t = cb->currentText();
      else if (auto* b = qobject_cast<QAbstractButton*>(c)) t = b->text();
      out({"text " + s[1] + " " + t.toStdString()});
    } else if (k == "state" && s.size() == 2) {
      auto* b = qobject_cast<QAbstractButton*>(c);
      out({"state " + s[1] + " shown=" + (c->isVisible() ? "1" : "0") + " enabled=" + (c->isEnabled() ? "1" : "0") +
           " checked=" + (b && b->isChecked() ? "1" : "0")});
    } else if (k == "items" && s.size() == 2) {
      if (auto* l = qobject_cast<QListWidget*>(c)) {
        for (int i = 0; i < l->count(); ++i)
          out({"item " + std::to_string(i) + " " + l->item(i)->text().toStdString() +
               (l->item(i)->isSelected() ? " selected" : "")});
      } else if (auto* cb = qobject_cast<QComboBox*>(c)) {
        for (int i = 0; i < cb->count(); ++i)
          out({"item " + std::to_string(i) + " " + cb->itemText(i).toStdString() +
               (i == cb->currentIndex() ? " selected" : "")});
      } else {
        return "no list " + s[1];
      }
    } else {
      return "bad dialog step: " + k;
    }
    QApplication::processEvents();
  }
  return {};
}

// "dialog STEP; ...": the steps of the next dialog the program runs. The
// dialog prints "dialog ID TITLE"; one the steps left open prints
// "dialog ID open" and is cancelled. Dialogs with no steps queued are
// cancelled unseen.
int queued_dialogs = 0;
void queue_dialog_steps(std::vector<std::string> words) {
  ++queued_dialogs;
  kzui::push_modal_hook([words = std::move(words)](QDialog* d) {
    --queued_dialogs;
    if (!d) return;
    out({"dialog " + d->objectName().toStdString() + " " + d->windowTitle().toStdString()});
    if (std::string e = run_dialog_steps(d, words); !e.empty()) out({"error: " + e});
    if (d->isVisible()) {
      out({"dialog " + d->objectName().toStdString() + " open"});
      d->done(kzui::kIdCancel);
    }
  });
}

class PrintSink : public AnaMessageSink {
 public:
  void append_line(const ToolOutputLine& l) override { out({"message", std::to_string(l.jump), l.text}); }
};

// The icon of a box kind (its buttons in the low bits aside).
const char* box_kind(int kind) {
  switch (kind & 0xF0) {
    case 0x10: return "error";
    case 0x30: return "warning";
    case 0x40: return "info";
    case 0x20: return "question";
    default: return "plain";
  }
}

// Boxes and the message list dialog as lines; each answered by the
// preceding "answer N" (else OK, or Yes for a question).
class PrintPrompts : public AnaModelPrompts, public AnaPrompts, public AnaMessageListDialog {
 public:
  AnaStrings strings;
  int answer = 0;
  std::map<int, int> by_id;  // "answer N ID": every later box of ID
  int next_answer(int kind, int id = -1) {
    if (auto it = by_id.find(id); it != by_id.end()) return it->second;
    int a = answer ? answer : (kind == 0x20 ? 6 : 1);
    answer = 0;
    return a;
  }
  void ShowMessage(int id, const std::string& arg) override {
    std::optional<std::string> text = strings.Format(id, arg, *this);
    out({"box", "error", std::to_string(id), text.value_or("")});
  }
  int Box(int kind, int id, const std::string& text) override {
    out({"box", box_kind(kind), std::to_string(id), text});
    return next_answer(kind, id);
  }
  // Dialog 726 as "dialog 726 KIND ID check=shown|hidden", then a "line L"
  // for each of its lines; "answer N ID" answers it as it does a box.
  int Run(int kind, int id, const std::string&, const std::string& lines, bool show_check, bool& checked) override {
    out({"dialog", std::to_string(kMessageListDialog), box_kind(kind), std::to_string(id),
         std::string("check=") + (show_check ? "shown" : "hidden")});
    for (size_t at = 0; at < lines.size();) {
      const size_t end = lines.find("\r\n", at);
      out({"line", lines.substr(at, end == std::string::npos ? std::string::npos : end - at)});
      if (end == std::string::npos) break;
      at = end + 2;
    }
    checked = show_check;
    return next_answer(kind, id);
  }
};

// The "opt" verb: the working compiler option sets of the frame's project,
// the chip rules, the call tree lines and the option dialogs driven by
// steps.

// A step list: words split at words ending in ";" (or "," inside sub and
// modeless).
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

std::string state_of(const QWidget* w) { return w->isHidden() ? "hidden" : w->isEnabled() ? "enabled" : "greyed"; }

std::string cp(const QString& s) { return s.toStdString(); }

PrintPrompts* opt_prompts = nullptr;

std::string run_opt_steps(QDialog* d, const std::vector<std::vector<std::string>>& steps, int depth);

// A dialog run by the steps: its "dialog" line, the steps, its "closed"
// line (a dialog left open is cancelled).
void answer_dialog(QDialog* d, const std::vector<std::vector<std::string>>& steps, int depth) {
  if (!d) return;
  const std::string id = d->objectName().toStdString();
  out({"dialog", id, cp(d->windowTitle())});
  QObject::connect(d, &QDialog::finished, [id](int r) { out({"closed", id, std::to_string(r)}); });
  if (std::string e = run_opt_steps(d, steps, depth); !e.empty()) out({"error: " + e});
  if (d->isVisible()) d->done(kzui::kIdCancel);
}

// Types a text into an edit key by key after selecting the old one.
bool type_into(QWidget* c, const QString& text) {
  QLineEdit* e = qobject_cast<QLineEdit*>(c);
  if (auto* cb = qobject_cast<QComboBox*>(c); cb && cb->isEditable()) e = cb->lineEdit();
  if (e) {
    e->setFocus();
    e->selectAll();
    if (text.isEmpty()) e->del();
    for (QChar ch : text) {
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
      if (text[i] == '\r') continue;
      p->insertPlainText(QString(text[i]));
    }
    return true;
  }
  return false;
}

std::string run_opt_steps(QDialog* d, const std::vector<std::vector<std::string>>& steps, int depth) {
  const std::string mark = depth == 0 ? ">>" : ">>>";
  for (const std::vector<std::string>& s : steps) {
    std::string echo;
    for (const std::string& w : s) echo += (echo.empty() ? "" : " ") + w;
    out({mark + " " + echo});
    if (!d || !d->isVisible()) return "the dialog has closed";
    const std::string& k = s[0];
    int id = 0, n = 0;
    if (k == "sub" || k == "modeless") {
      if (s.size() < 2 || s[1].empty() || s[1].back() != ':' || !to_int(s[1].substr(0, s[1].size() - 1), id))
        return k + " ID: STEP, ...";
      auto inner = split_steps(std::vector<std::string>(s.begin() + 2, s.end()), ',');
      if (k == "sub") {
        kzui::push_modal_hook_for(id, [inner, depth](QDialog* sd) { answer_dialog(sd, inner, depth + 1); });
      } else {
        QDialog* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
          if (t->isVisible() && t->objectName() == QString::number(id)) w = qobject_cast<QDialog*>(t);
        if (!w) return "no window " + std::to_string(id);
        if (std::string e = run_opt_steps(w, inner, depth + 1); !e.empty()) return e;
      }
      continue;
    }
    if (k == "answer" && s.size() == 2 && to_int(s[1], n)) {
      if (opt_prompts) opt_prompts->answer = n;
      continue;
    }
    if (k == "folder" && s.size() == 2) {
      anaprobe::QueueFolderAnswer(s[1], out);
      continue;
    }
    if (k == "page" && s.size() == 2 && to_int(s[1], n)) {
      auto* sheet = dynamic_cast<kzui::PropertySheet*>(d);
      if (!sheet || !sheet->set_active_page(n)) return "no page " + s[1];
      QApplication::processEvents();
      continue;
    }
    if (k == "title" && s.size() == 1) {
      out({"title", cp(d->windowTitle())});
      continue;
    }
    if ((k == "ok" || k == "cancel") && s.size() == 1) {
      auto* b = kzui::find_control_as<QAbstractButton>(d, k == "ok" ? kzui::kIdOk : kzui::kIdCancel);
      if (b && b->isEnabled()) b->click();
      else if (k == "cancel") d->reject();
      QApplication::processEvents();
      if (k == "ok" && d->isVisible()) out({"still open"});
      continue;
    }
    if (k == "shot" && s.size() == 2) {
      QApplication::processEvents();
      if (!d->grab().save(QString::fromStdString(s[1]), "PNG")) return "cannot write " + s[1];
      continue;
    }
    if (s.size() < 2 || !to_int(s[1], id)) return "bad step: " + echo;
    QWidget* c = kzui::find_control(d, id);
    if (k == "value" && s.size() == 2) {
      if (!c) {
        out({"none", s[1]});
        continue;
      }
      std::vector<std::string> f;
      if (auto* r = qobject_cast<QRadioButton*>(c)) f = {"radio", s[1], std::to_string(r->group() ? r->group()->checkedId() : r->isChecked() ? 0 : -1)};
      else if (auto* b = qobject_cast<QCheckBox*>(c)) f = {"check", s[1], b->isChecked() ? "1" : "0"};
      else if (auto* e = qobject_cast<QLineEdit*>(c)) f = {"edit", s[1], cp(e->text())};
      else if (auto* p = qobject_cast<QPlainTextEdit*>(c)) f = {"edit", s[1], cp(p->toPlainText())};
      else if (auto* cb = qobject_cast<QComboBox*>(c)) f = {"combo", s[1], std::to_string(cb->currentIndex()), cp(cb->currentText())};
      else if (auto* l = qobject_cast<QListWidget*>(c)) f = {"list", s[1], std::to_string(l->currentRow())};
      else if (auto* lb = qobject_cast<QLabel*>(c)) f = {"label", s[1], cp(lb->text())};
      else if (auto* bt = qobject_cast<QAbstractButton*>(c)) f = {"button", s[1], cp(bt->text())};
      else if (auto* sp = qobject_cast<QSpinBox*>(c)) f = {"edit", s[1], std::to_string(sp->value())};
      else f = {"none", s[1]};
      if (f[0] != "none") f.push_back(state_of(c));
      out(f);
      continue;
    }
    if (!c) return "no control " + s[1];
    if (k == "click" && s.size() == 2) {
      auto* b = qobject_cast<QAbstractButton*>(c);
      if (!b) return "no button " + s[1];
      // A dialog the steps did not expect is named and cancelled.
      kzui::push_modal_hook([](QDialog* x) {
        if (!x) return;
        out({"dialog", x->objectName().toStdString(), "unanswered"});
        x->done(kzui::kIdCancel);
      });
      b->click();
      kzui::drop_last_modal_hook();
    } else if (k == "type" && s.size() == 3) {
      if (!type_into(c, QString::fromStdString(s[2]))) return "no edit " + s[1];
    } else if (k == "check" && s.size() == 3 && to_int(s[2], n)) {
      if (auto* r = qobject_cast<QRadioButton*>(c); r && r->group()) {
        QAbstractButton* b = r->group()->button(n);
        if (!b) return "no button " + s[2] + " in group " + s[1];
        b->click();
      } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        if (b->isChecked() != (n != 0)) b->click();
      } else {
        return "no button " + s[1];
      }
    } else if (k == "pick" && s.size() == 3 && to_int(s[2], n)) {
      if (auto* cb = qobject_cast<QComboBox*>(c)) {
        if (n < -1 || n >= cb->count()) return "no item " + s[2];
        cb->setCurrentIndex(n);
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
      emit l->itemDoubleClicked(l->item(n));
    } else if (k == "items" && s.size() == 2) {
      if (auto* l = qobject_cast<QListWidget*>(c)) {
        for (int i = 0; i < l->count(); ++i) {
          std::vector<std::string> f{"item", std::to_string(i), cp(l->item(i)->text())};
          if (l->item(i)->isSelected()) f.push_back("selected");
          out(f);
        }
      } else if (auto* cb = qobject_cast<QComboBox*>(c)) {
        for (int i = 0; i < cb->count(); ++i) {
          std::vector<std::string> f{"item", std::to_string(i), cp(cb->itemText(i))};
          if (i == cb->currentIndex()) f.push_back("selected");
          out(f);
        }
      } else {
        return "no list " + s[1];
      }
    } else {
      return "bad step: " + echo;
    }
    QApplication::processEvents();
  }
  return {};
}

// One step of an editor-side dialog (anaprobe::EditorOptVerb): the option
// dialogs' step forms (">> STEP" echoed, value ID, sub ID:, ...), with the
// dialog steps' "state ID" and "text ID" besides.
std::string editor_step(QDialog* d, const std::vector<std::string>& s) {
  if (s.size() == 2 && (s[0] == "state" || s[0] == "text")) {
    out({">> " + s[0] + " " + s[1]});
    return run_dialog_steps(d, s);
  }
  return run_opt_steps(d, {s}, 0);
}

// The project code's boxes through PrintPrompts; dialog 762 answered by
// "answer choose NAME" (else by "answer 2" cancelled, else the first
// name), the file dialog by "answer file PATH".
class ProjectPrompts : public AnaProjectUi {
 public:
  explicit ProjectPrompts(PrintPrompts& p) : p_(p) {}
  std::string choose, file;
  int Box(int kind, int id, const std::string& text) override { return p_.Box(kind, id, text); }
  int Run(int kind, int id, const std::string& text, const std::string& lines, bool show_check, bool& checked) override {
    return p_.Run(kind, id, text, lines, show_check, checked);
  }
  QWidget* parent = nullptr;
  int ChooseProject(const std::vector<std::string>& names, const std::string& active, std::string& chosen) override {
    if (queued_dialogs > 0) {
      // The program's own dialog, driven by the queued steps.
      CSelectIdeProjectDlg dialog(parent, names, active);
      if (dialog.do_modal() != kzui::kIdOk) return 0;
      chosen = dialog.GetSelectedProject();
      return 1;
    }
    std::string all;
    for (size_t i = 0; i < names.size(); ++i) all += (i ? "|" : "") + names[i];
    out({"dialog", std::to_string(kProjectChoiceDialog), all});
    const int a = p_.next_answer(0);
    std::string c = choose;
    choose.clear();
    if (c.empty() && a == 2) return 0;
    chosen = c.empty() ? (names.empty() ? std::string() : names[0]) : c;
    return 1;
  }
  int ChooseFile(const std::string& filter, std::string& path) override {
    out({"filedialog", filter});
    if (file.empty() && queued_dialogs > 0) {
      QWidget* owner = parent;
      return QtProjectUi(owner).ChooseFile(filter, path);  // the program's own, driven by the steps
    }
    if (file.empty()) return 0;
    path = kzsys::from_native(file);
    file.clear();
    return 1;
  }

 private:
  PrintPrompts& p_;
};

struct Probe {
  PrintSink sink;
  ToolOutputCollector collector{sink};
  PrintPrompts prompts;
  ClassModel classes;
  NamespaceModel namespaces;
  ClassModelLoaderHooks class_hooks{classes};
  AnalysisModel model{&class_hooks, &prompts};
  CallLevelLayout layout{model, &prompts};
  GlobalsIndex globals;

  Probe() { classes.SetNamespaceModel(&namespaces); }

  AnaProjectApp app;
  ProjectPrompts project_prompts{prompts};

  static std::vector<std::string> split_list(const std::string& v, char sep) {
    std::vector<std::string> list;
    for (size_t from = 0; !v.empty() && from <= v.size();) {
      size_t at = v.find(sep, from);
      list.push_back(v.substr(from, at == std::string::npos ? std::string::npos : at - from));
      if (at == std::string::npos) break;
      from = at + 1;
    }
    return list;
  }
  static std::string win(const std::string& p) { return p.find('\\') != std::string::npos ? p : kzsys::from_native(p); }

  std::string project_set(const std::vector<std::string>& w) {
    AnaProjectSettings& p = app.project;
    for (size_t i = 1; i < w.size(); ++i) {
      const std::string& kv = w[i];
      size_t eq = kv.find('=');
      if (eq == std::string::npos) return "project set: KEY=VALUE expected: " + kv;
      std::string key = kv.substr(0, eq), value = kv.substr(eq + 1);
      int n = 0;
      const bool number = to_int(value, n);
      CompilerOptionSet& set = p.sets[app.current_set];
      if (key == "compiler" && number && n >= 0 && n <= 4) SelectCompiler(app, n);
      else if (key == "warning" && number) p.warning_level = app.warning_level = n;
      else if (key == "stackcalc" && number) p.stackcalc = app.stackcalc = n;
      else if (key == "view" && number) p.default_view = n;
      else if (key == "model" && number) p.memory_model = n;
      else if (key == "ramconst" && number) p.ram_const = n;
      else if (key == "outdir") p.output_dir = win(value);
      else if (key == "cpu") SelectCpu(app, value);
      else if (key == "sources") {
        p.sources.clear();
        for (const std::string& e : split_list(value, ';')) {
          size_t star = e.rfind('*');
          int kind = -1;
          if (star != std::string::npos && !to_int(e.substr(star + 1), kind)) return "project set: bad kind in " + e;
          p.sources.emplace_back(win(e.substr(0, star)), kind);
        }
      } else if (key == "stacks" || key == "headers") {
        auto& list = key == "stacks" ? p.stacks : p.headers;
        list.clear();
        for (const std::string& e : split_list(value, ';')) list.push_back(win(e));
      } else if (key == "includes") set.IncludePaths = split_list(value, ';');
      else if (key == "macros") set.Macros = split_list(value, ';');
      else return "project set: unknown key or bad value: " + kv;
    }
    app.modified = true;
    return {};
  }

  // The application's start-up ("app start"), its histories and runs.
  AnaApplication application;
  uint16_t user_language = 0x0409, system_language = 0x0409;
  std::vector<uint8_t> last_signature;

  static const char* flag(bool b) { return b ? "1" : "0"; }

  std::string app_verb(const std::vector<std::string>& w) {
    if (w.empty()) return "app: a sub-command is needed";
    if (w[0] == "start") {
      AnaStartupInput in;
      const std::string native_root = kzsys::to_native(state.tool_root);
      const std::string program = native_root + "/bin/anaview";
      in.program_path = kzsys::from_native(program);
      in.params.assign(w.begin() + 1, w.end());
      in.user_language = user_language;
      in.system_language = system_language;
      in.current_folder = kzsys::from_native(std::filesystem::current_path().string());
      kzsys::VersionInfo v;
      if (kzsys::read_version_info(program, v) && v.present)
        in.version = std::to_string(v.file_version[0]) + "." + std::to_string(v.file_version[1]) + "." +
                     std::to_string(v.file_version[2]) + "." + std::to_string(v.file_version[3]);
      application = AnaApplication{};
      std::string error;
      if (!StartAnalyzer(application, in, kzsettings::Registry::user(), prompts, error)) {
        out({"result", "0"});
        return {};
      }
      const AnaCommandLine& c = application.command_line;
      out({std::string("switches toolview=") + flag(c.tool_view) + " english=" + flag(c.english) +
           " d=" + flag(c.d_switch) + " hide=" + flag(c.hide) + " test=" + flag(c.test)});
      out({"project", c.project_given ? c.project_path : "-"});
      const AnaLanguage& l = application.language;
      out({std::string("language ui=") + (l.english_ui ? "en" : "ja") + " japanese-system=" + flag(l.japanese_system) +
           " english-texts=" + flag(l.english_texts) + " japanese-defaults=" + flag(l.japanese_defaults)});
      out({"installdir", application.install_dir});
      out({"toolroot", application.tool_root});
      for (const auto& [file, created] : application.keyword_results)
        out({"keyword", GetFileNameFromPath(file), created ? "created" : "kept"});
      return {};
    }
    if (w[0] == "register-types" && w.size() == 1) {
      for (const std::string& k :
           RegisterFileTypes(kzsettings::Registry::user(), application, [this](int id) { return text_of(id); }))
        out({"key", k});
      return {};
    }
    return "app: unknown sub-command or bad arguments: " + w[0];
  }

  std::string history_verb(const std::vector<std::string>& w) {
    if (w.size() < 2) return "history: KIND and a sub-command are needed";
    FindHistory::Kind kind;
    if (w[0] == "text") kind = FindHistory::kText;
    else if (w[0] == "type") kind = FindHistory::kType;
    else if (w[0] == "folder") kind = FindHistory::kFolder;
    else return "history: unknown kind " + w[0];
    if (w[1] == "add" && w.size() == 3) {
      application.histories.Add(kind, w[2]);
      return {};
    }
    int n = 0, size = 0;
    if (w[1] == "get" && w.size() == 4 && to_int(w[2], n) && to_int(w[3], size) && size >= 0 && size <= 4096) {
      std::vector<char> buffer(static_cast<size_t>(size) + 1, 'x');
      const int32_t r = application.histories.Get(kind, n, buffer.data(), size);
      out({"result", std::to_string(r), size > 0 ? std::string(buffer.data()) : std::string()});
      return {};
    }
    if (w[1] == "list" && w.size() == 2) {
      for (const std::string& e : application.histories.entries(kind)) out({"entry", e});
      return {};
    }
    return "history: unknown sub-command or bad arguments: " + w[1];
  }

  AnaRunSetup run_setup() {
    AnaState base = state;
    kzsettings::Profile profile(kzsettings::Registry::user(), kAnalyserProfileKey);
    for (int k = 0; k < kCompilerKinds; ++k) InitCompilerSet(base, profile, k);
    std::string include;
    GetDefaultIncludeFolder(base, include, app.compiler);
    base.analyser_include = include;
    AnaRunSetup setup = MakeRunSetup(app, base);
    setup.show_commands = stack.show_commands;
    return setup;
  }

  // Forwards the run's lines; cancels the run at a line holding a text.
  class RunSink : public AnaMessageSink {
   public:
    RunSink(AnaMessageSink& to, std::string cancel_at) : to_(to), cancel_at_(std::move(cancel_at)) {}
    std::function<void()> cancel;
    void append_line(const ToolOutputLine& l) override {
      to_.append_line(l);
      if (!cancel_at_.empty() && l.text.find(cancel_at_) != std::string::npos && cancel) cancel();
    }

   private:
    AnaMessageSink& to_;
    std::string cancel_at_;
  };

  std::string run_verb(const std::vector<std::string>& w) {
    if (w.empty()) return "run: analysis or compile is needed";
    int stop_at = 0;
    std::string cancel_at;
    std::vector<std::string> rest;
    for (size_t i = 1; i < w.size(); ++i) {
      if (w[i].rfind("stop=", 0) == 0 && to_int(w[i].substr(5), stop_at)) continue;
      if (w[i].rfind("cancel=", 0) == 0) {
        cancel_at = w[i].substr(7);
        continue;
      }
      rest.push_back(w[i]);
    }
    AnaRunSetup setup = run_setup();
    RunSink run_sink(sink, cancel_at);
    int started = 0;
    std::function<void()> request_stop;
    AnaRunHooks hooks;
    hooks.started = [&](const std::vector<std::string>& argv) {
      std::vector<std::string> f{"run"};
      f.insert(f.end(), argv.begin(), argv.end());
      out(f);
      if (++started == stop_at && request_stop) request_stop();
    };
    hooks.database = [](const std::string& db) { out({"database", db}); };
    if (w[0] == "analysis") {
      if (rest.empty()) return "run analysis: all, selected or single is needed";
      if (rest[0] == "selected" && rest.size() == 2) {
        std::vector<CSourcePathInfo> chosen;
        for (const std::string& p : split_list(rest[1], ';'))
          for (const CSourcePathInfo& s : setup.sources)
            if (EqualNoCaseMb(s.full_path, win(p))) chosen.push_back(s);
        setup.sources = chosen;
      } else if (!(rest[0] == "all" && rest.size() == 1) && !(rest[0] == "single" && rest.size() == 3)) {
        return "run analysis: bad arguments";
      }
      AnalysisRun run(setup, run_sink, [this](int id) { return text_of(id); }, hooks);
      request_stop = [&run] { run.RequestStop(); };
      run_sink.cancel = [&run] { run.Cancel(); };
      const bool ok = rest[0] == "single" ? run.StartSingle(CSourcePathInfo(win(rest[1]), -1), win(rest[2]))
                                          : run.Start();
      const int r = ok ? run.Wait() : 0;
      for (const std::string& u : run.unchanged()) out({"unchanged", u});
      out({"failed", flag(run.tool_failed())});
      out({"result", std::to_string(r)});
      return {};
    }
    if (w[0] == "compile" && rest.empty()) {
      CompileRun run(setup, run_sink, prompts, [this](int id) { return text_of(id); }, hooks);
      request_stop = [&run] { run.RequestStop(); };
      run_sink.cancel = [&run] { run.Cancel(); };
      ProjectFolderCompileOptions options(app.folder, setup.kind);
      const bool ok = run.Start(options);
      if (ok) run.Wait();
      out({"failed", flag(run.tool_failed())});
      out({"result", flag(ok)});
      return {};
    }
    return "run: unknown kind or bad arguments: " + w[0];
  }

  std::string signature_verb(const std::vector<std::string>& w) {
    const std::vector<uint8_t> s = BuildSettingsSignature(run_setup());
    if (w.empty()) {
      static const char hex[] = "0123456789ABCDEF";
      std::string h;
      for (uint8_t b : s) {
        h += hex[b >> 4];
        h += hex[b & 15];
      }
      out({"signature", h});
    } else if (w.size() == 1 && w[0] == "diff") {
      out({"differ", flag(SignaturesDiffer(last_signature, s))});
    } else if (w.size() == 2 && w[0] == "write") {
      out({"result", std::to_string(WriteSignatureFile(s, w[1], prompts, [this](int id) { return text_of(id); }))});
    } else {
      return "signature: bad arguments";
    }
    last_signature = s;
    return {};
  }

  std::string project_verb(const std::vector<std::string>& w) {
    if (w.empty()) return "project: a sub-command is needed";
    const std::string& c = w[0];
    if ((c == "new" || c == "open") && w.size() == 2) {
      const std::string path = win(w[1]);
      int r = c == "new" ? NewAnalyzerProject(app, path, project_prompts) : OpenProjectCommand(app, path, project_prompts);
      out({c == "new" ? "result" : "import", std::to_string(r)});
      return {};
    }
    if (c == "save" && w.size() == 1) {
      out({"result", std::to_string(SaveAnalyzerProject(app, project_prompts))});
      return {};
    }
    if (c == "set" && w.size() >= 2) return project_set(w);
    if (c == "show" && w.size() == 1) {
      const AnaProjectSettings& p = app.project;
      out({"compiler", std::to_string(p.compiler)});
      out({"warning", std::to_string(p.warning_level)});
      out({"stackcalc", std::to_string(p.stackcalc)});
      out({"view", std::to_string(p.default_view)});
      out({"format", std::to_string(p.format_version)});
      for (const CSourcePathInfo& s : p.sources) out({"source", std::to_string(s.kind), s.full_path});
      for (const std::string& s : p.stacks) out({"stack", s});
      for (const std::string& s : p.headers) out({"header", s});
      out({"cpu", app.cpu_name});
      out({"chip", app.chip_name});
      out({"cpumacro", app.cpu_macro});
      out({"chipindex", std::to_string(app.chip_index)});
      out({"language", std::to_string(app.message_language)});
      return {};
    }
    int k = 0;
    if ((c == "optset" || c == "compileopt") && w.size() == 2 && to_int(w[1], k) && k >= 0 && k <= 4) {
      for (const std::string& f : c == "optset" ? ListOptionSetFields(app.project.sets[k], k)
                                                : ListCompileOptionFields(app.compile_options[k]))
        out({f});
      return {};
    }
    return "project: unknown sub-command or bad arguments: " + c;
  }

  // Application state the reports and runs read ("state KEY=VALUE").
  uint32_t inline_limit = 3;
  StackRunSettings stack;
  bool show_external = false;
  AnaFunction* selected = nullptr;
  AnaFunction* second = nullptr;

  std::string text_of(int id) { return prompts.strings.LoadResString(id, prompts).value_or(""); }

  // A report's text, one "| LINE" per line (split at LF, a CR before it
  // removed).
  static void print_document(const std::string& t) {
    size_t from = 0;
    while (from < t.size()) {
      size_t lf = t.find('\n', from);
      std::string line = t.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out({"| " + line});
      if (lf == std::string::npos) break;
      from = lf + 1;
    }
  }

  std::string report_verb(const std::vector<std::string>& w) {
    if (w.empty()) return "report: a kind is needed";
    ReportText text = [this](int id) { return text_of(id); };
    const std::string& k = w[0];
    if (w.size() == 1 && (k == "global" || k == "const")) {
      globals.FreeGlobalsIndex();
      globals.BuildGlobalsIndex(model);
      print_document(k == "global" ? BuildGlobalVariableReport(globals, text) : BuildConstCheckReport(globals, text));
      return {};
    }
    if (w.size() == 1 && k == "inline") {
      print_document(BuildInlineCheckReport(SelectInlineCandidates(model), inline_limit, text));
      return {};
    }
    if (w.size() == 1 && k == "static") {
      print_document(BuildStaticCheckReport(model, SelectStaticCandidates(model), text));
      return {};
    }
    if (w.size() == 1 && k == "dupfunc") {
      print_document(BuildDuplicateFunctionReport(model, text));
      return {};
    }
    // The summary and the cross reference of FUNC, or without it of the
    // selected function (as their documents take it).
    if ((w.size() == 1 || w.size() == 2) && (k == "xref" || k == "summary")) {
      std::string error;
      AnaFunction* f = w.size() == 2 ? find_function(w[1], error) : selected;
      if (f == nullptr) return "report " + k + ": " + (w.size() == 2 ? error : "no function is selected");
      if (k == "summary") {
        print_document(BuildFunctionSummary(*f, text));
        return {};
      }
      std::optional<CrossReference> x = BuildCrossReference(*f, text, prompts);
      if (!x) {
        out({"none"});
        return {};
      }
      const bool all[4] = {true, true, true, true};
      std::vector<TextRange> headings;
      const std::string shown = ShowCrossReference(*x, all, &headings);
      print_document(shown);
      // The heading lines (from 0), drawn in the heading format.
      for (const TextRange& h : headings)
        out({"heading " + std::to_string(std::count(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(h.start), '\n'))});
      return {};
    }
    const bool stop_check = w.size() == 2 && k == "argcheck" && w[1] == "stop";
    if ((w.size() == 1 && k == "argcheck") || stop_check || ((w.size() == 1 || w.size() == 3) && k == "arggraph")) {
      ArgScanSettings settings;
      settings.tool_root = kzsys::to_native(state.tool_root);
      settings.compiler_kind = stack.compiler_kind;
      settings.output_folder = model.output_folder();
      settings.show_commands = stack.show_commands;
      ArgumentReports reports(model, settings, sink, text);
      reports.set_start_observer([](const std::vector<std::string>& argv, const std::string&) {
        std::vector<std::string> f{"run"};
        f.insert(f.end(), argv.begin(), argv.end());
        out(f);
      });
      if (stop_check) {
        // The check as the view runs it, a job, stopped at once after its
        // start as the stop command would; its end comes back here as a
        // posted task.
        std::mutex mu;
        std::condition_variable cv;
        std::vector<std::function<void()>> posted;
        bool finished = false;
        std::string text_out;
        reports.StartArgumentCheck(
            [&](std::function<void()> task) {
              std::lock_guard<std::mutex> lock(mu);
              posted.push_back(std::move(task));
              cv.notify_all();
            },
            [&](std::string t) {
              text_out = std::move(t);
              finished = true;
            });
        reports.Stop();
        std::vector<std::function<void()>> tasks;
        {
          std::unique_lock<std::mutex> lock(mu);
          cv.wait(lock, [&] { return finished || !posted.empty(); });
          tasks.swap(posted);
        }
        for (auto& t : tasks) t();
        print_document(text_out);
        return {};
      }
      if (k == "argcheck") {
        print_document(reports.BuildArgumentCheck());
        return {};
      }
      if (w.size() == 1) {
        // The selected and the second function, ordered in place as the
        // document takes them: the caller becomes the selected one.
        if (!selected || !second) return "report arggraph: the selected and the second function are needed";
        if (OrderCallPair(selected, second) != 0)
          return "report arggraph: " + selected->name + " and " + second->name + " do not call each other";
        out({"order " + selected->name + " " + second->name});
        print_document(reports.BuildArgumentGraph(*selected, *second));
        return {};
      }
      std::string error;
      AnaFunction* a = find_function(w[1], error);
      AnaFunction* b = a ? find_function(w[2], error) : nullptr;
      if (!a || !b) return "report arggraph: " + error;
      if (OrderCallPair(a, b) != 0) return "report arggraph: " + w[1] + " and " + w[2] + " do not call each other";
      print_document(reports.BuildArgumentGraph(*a, *b));
      return {};
    }
    return "report: unknown kind or bad arguments: " + k;
  }

  std::string state_verb(const std::vector<std::string>& w) {
    for (const std::string& kv : w) {
      size_t eq = kv.find('=');
      if (eq == std::string::npos) return "state: KEY=VALUE expected: " + kv;
      std::string key = kv.substr(0, eq), value = kv.substr(eq + 1);
      int n = 0;
      const bool number = to_int(value, n);
      const bool flag = value == "0" || value == "1";
      if (key == "inline" && number && n >= 0) inline_limit = static_cast<uint32_t>(n);
      else if (key == "compiler" && number && n >= 0 && n <= 4) stack.compiler_kind = n;
      else if (key == "external" && flag) {
        show_external = n == 1;
        if (views) views->state.show_external = show_external;
      }
      else if (key == "toolview" && flag) stack.show_commands = n == 1;
      else if (key == "stack" && flag) stack.stack_analysis = n == 1;
      else if (key == "route" && number) stack.route_mode = static_cast<int16_t>(n);
      else if (key == "cpu") {
        stack.library = value != "-";
        stack.cpu = value == "-" ? std::string() : value;
      } else if (key == "model" && (value == "small" || value == "medium" || value == "compact" || value == "large")) {
        stack.memory_model = value == "small" ? 0 : value == "medium" ? 1 : value == "compact" ? 2 : 3;
      } else if (key == "ramconst" && flag) stack.ramconst = n == 1;
      else if (key == "classlib" && flag) stack.class_library = n == 1;
      else if (key == "cppmember" && flag) stack.has_cpp_member = n == 1;
      else if (key == "stackfiles") {
        stack.stack_files.clear();
        for (size_t from = 0; from <= value.size() && !value.empty();) {
          size_t semi = value.find(';', from);
          stack.stack_files.push_back(value.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
          if (semi == std::string::npos) break;
          from = semi + 1;
        }
      } else if (key == "selected" || key == "second") {
        AnaFunction* f = nullptr;
        std::string error;
        if (value != "-" && !(f = find_function(value, error))) return "state: " + error;
        (key == "selected" ? selected : second) = f;
        if (views && key == "second") views->second = f;
        if (views && key == "selected") {
          // As another view would: the selection, then the call graph
          // takes it.
          views->state.selected = f;
          views->state.pending_scroll = true;
          if (views->graph()) views->list_host->GraphSelectionChanged();
        }
      } else {
        return "state: unknown key or bad value: " + kv;
      }
    }
    return {};
  }
  LayoutTarget layout_target;

  // A function by its display name, NAME@DB when two records share it (DB
  // "-" for an external record); null with the error text set.
  AnaFunction* find_function(const std::string& text, std::string& error) {
    std::vector<AnaFunction*> named;
    for (auto& f : model.functions())
      if (f->name == text) named.push_back(f.get());
    if (named.size() == 1) return named[0];
    size_t at = text.rfind('@');
    if (named.empty() && at != std::string::npos) {
      std::string name = text.substr(0, at), db = text.substr(at + 1);
      for (auto& f : model.functions())
        if (f->name == name && (f->file ? f->file->db_name : std::string("-")) == db) return f.get();
    }
    error = named.empty() ? "no function " + text : "ambiguous function " + text + " (use NAME@DB)";
    return nullptr;
  }

  std::string class_verb(const std::vector<std::string>& w) {
    int id = 0;
    if (!to_int(w[0], id)) return "class: bad id " + w[0];
    const auto cid = static_cast<uint32_t>(id);
    auto opt = [](const std::optional<std::string>& t) { return t ? *t : std::string("-"); };
    if (w[1] == "bases") {
      for (const BaseRow& b : classes.ExportBases(cid))
        out({"base", b.name, b.access, b.kind, b.file, std::to_string(b.level)});
    } else if (w[1] == "members") {
      for (const DataMemberRow& d : classes.ExportDataMembers(cid))
        out({"data", d.name, d.type_text, d.access, opt(d.file), d.class_file, std::to_string(d.line)});
      for (const MemberFunctionRow& f : classes.ExportMemberFunctions(cid))
        out({"function", f.name, f.access, f.attributes, f.special, opt(f.file), f.class_file, std::to_string(f.line)});
    } else if (w[1] == "friends") {
      for (const FriendRow& f : classes.ExportFriends(cid)) out({"friend", f.name, opt(f.kind), f.second});
    } else if (w[1] == "usages") {
      for (const UsageFileRow& f : classes.ExportUsageFiles(cid)) {
        out({"file", f.file, std::to_string(f.count), std::to_string(f.magic)});
        for (const UsageSiteRow& u : classes.ExportUsagesInFile(f.file, cid)) out({"site", u.text, std::to_string(u.line)});
      }
    } else {
      return "class: bases|members|friends|usages";
    }
    return {};
  }

  std::string layout_verb(const std::vector<std::string>& w) {
    if (w.size() < 2 || (w[0] != "graph" && w[0] != "tree")) return "layout: graph|tree START|- [external=0|1] [callers=0|1]";
    bool external = false, callers = false;
    for (size_t i = 2; i < w.size(); ++i) {
      if (w[i] == "external=0" || w[i] == "external=1") external = w[i].back() == '1';
      else if (w[i] == "callers=0" || w[i] == "callers=1") callers = w[i].back() == '1';
      else return "layout: bad option " + w[i];
    }
    AnaFunction* start = nullptr;
    if (w[1] != "-") {
      std::string error;
      if (!(start = find_function(w[1], error))) return "layout: " + error;
    }
    layout_target.show_callers = callers ? 1 : 0;
    int r = w[0] == "graph" ? layout.LayoutCallGraph(start, layout_target, 0, external)
                            : layout.LayoutCallTree(start, layout_target, 0, external);
    out({"result", std::to_string(r)});
    const int32_t width = callers ? std::max(layout_target.max_level_width, layout_target.caller_max_level_width)
                                  : layout_target.max_level_width;
    out({"width", std::to_string(width), "levels", std::to_string(layout_target.level_count)});
    auto side = [&](const char* what, const std::vector<AnaLevel>* levels) {
      if (levels == nullptr) return;
      for (const AnaLevel& l : *levels) {
        std::vector<std::string> f{what, std::to_string(l.level)};
        for (const AnaLevelEntry& e : l.entries)
          f.push_back(e.hidden ? "(" + e.func->name + ")" : e.func->name + "@" + std::to_string(e.column));
        out(f);
      }
    };
    side("callee", layout_target.callee_levels);
    if (callers) side("caller", layout_target.caller_levels);
    std::vector<std::string> loops{"selfloop"};
    for (auto& f : model.functions())
      if (f->layout.self_loop) loops.push_back(f->name);
    out(loops);
    return {};
  }

  // The window mode: the application's start-up, then the main frame
  // in-process (offscreen unless QT_QPA_PLATFORM or DISPLAY say otherwise).
  std::unique_ptr<QApplication> qt;
  // Every modal dialog, hooked or not: one no step answers is closed after
  // the limit and fails the line that showed it.
  int modal_limit_ms = 10000;
  std::unique_ptr<kzui::ModalLimit> modal_limit;
  std::unique_ptr<kzsettings::Profile> profile;
  // The later dialogs: "answer files K PATH..." gives the add-files dialog
  // its answer once; unanswered ones are cancelled.
  struct ProbeDialogs : QtAnaDialogs {
    ProjectPrompts* prompts = nullptr;
    // "answer name FOLDER NAME": dialog 709 answered as its OK would (the
    // folder made).
    std::string name_folder, name_name;
    int NewProject(std::string& folder, std::string& name) override {
      if (!name_name.empty()) {
        folder = name_folder;
        name = name_name;
        name_name.clear();
        out({"dialog 709 answered"});
        ::mkdir(kzsys::to_native(folder).c_str(), 0777);
        return 1;
      }
      if (queued_dialogs > 0) return QtAnaDialogs::NewProject(folder, name);
      out({"dialog 709 cancelled"});
      return 0;
    }
    int SaveMessages(std::string& path) override {
      out({"filedialog save"});
      if (prompts->file.empty() && queued_dialogs > 0) return QtAnaDialogs::SaveMessages(path);
      if (prompts->file.empty()) return 0;
      path = prompts->file;
      prompts->file.clear();
      return 1;
    }
    std::vector<std::string> files;
    int kind = 0;
    bool given = false;
    int AddFiles(std::vector<std::string>& paths, int& k, int first_filter) override {
      if (!given && queued_dialogs > 0) return QtAnaDialogs::AddFiles(paths, k, first_filter);
      return AddFiles(paths, k);
    }
    int AnalysisOptions() override {
      if (queued_dialogs > 0) return QtAnaDialogs::AnalysisOptions();
      out({"dialog 705 cancelled"});
      return 0;
    }
    int FileProperties(const CSourcePathInfo* member) override {
      if (queued_dialogs > 0) return QtAnaDialogs::FileProperties(member);
      out({"dialog 722 cancelled"});
      return 0;
    }
    int AddFiles(std::vector<std::string>& paths, int& k) override {
      out({"dialog add-files"});
      if (!given) return 0;
      given = false;
      paths = files;
      k = kind;
      return 1;
    }
  } dialogs;
  // The editor of the window mode: what it would open.
  struct PrintEditor : AnaFrameEditor {
    void Open(const std::optional<std::string>& file, int32_t line) override {
      out({"open " + file.value_or("-") + " " + std::to_string(line) + " mark=" + (from_message ? "1" : "0")});
    }
  } editor;
  std::unique_ptr<CMainFrame> frame;
  std::vector<std::string> last_menu;  // the last context menu as shown
  // Print previews are recorded (4800 x 6600 dots at 600 dpi).
  // "previewclose": the next preview, open as a modal window, gets a
  // close of the main window first ("close frame=F preview=P printing=R").
  struct ProbePreviews : kzprint::ScriptedPrintPreviews {
    using kzprint::ScriptedPrintPreviews::ScriptedPrintPreviews;
    std::function<void()> during;
    bool run(QWidget* owner, const kzprint::PrintRequest& request,
             const std::function<void(kzprint::PrintSurface&)>& paint) override {
      if (std::function<void()> d = std::move(during)) {
        during = nullptr;
        d();
      }
      return kzprint::ScriptedPrintPreviews::run(owner, request, paint);
    }
  } previews{4800, 6600, 24, 48, 600};
  std::unique_ptr<ProbeDragTree> drag_tree;
  // dragtree N | press ROW [right] | move ROW|top|bottom [ctrl] | key Escape | release [ctrl] | state
  std::string dragtree_verb(const std::vector<std::string>& w) {
    int n = 0;
    if (w.size() == 1 && to_int(w[0], n) && n > 0) {
      drag_tree = std::make_unique<ProbeDragTree>();
      for (int i = 0; i < n; ++i) drag_tree->addTopLevelItem(new QTreeWidgetItem({QString("item %1").arg(i)}));
      drag_tree->resize(200, 120);
      drag_tree->show();
      QApplication::processEvents();
      return {};
    }
    if (!drag_tree) return "dragtree N first";
    QWidget* vp = drag_tree->viewport();
    const std::string k = w.empty() ? "" : w[0];
    const bool ctrl = w.size() == 3 && w[2] == "ctrl";
    const Qt::KeyboardModifiers mods = ctrl || (w.size() == 2 && w[1] == "ctrl") ? Qt::ControlModifier : Qt::NoModifier;
    auto row_point = [&](const std::string& row, QPoint& p) {
      if (row == "top") return p = QPoint(vp->width() / 2, 2), true;
      if (row == "bottom") return p = QPoint(vp->width() / 2, vp->height() - 3), true;
      int r = 0;
      if (!to_int(row, r) || r < 0 || r >= drag_tree->topLevelItemCount()) return false;
      const QRect rect = drag_tree->visualItemRect(drag_tree->topLevelItem(r));
      if (!rect.isValid() || !vp->rect().contains(rect.center())) return false;
      return p = rect.center(), true;
    };
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton b, Qt::MouseButtons held) {
      QMouseEvent e(type, QPointF(at), QPointF(vp->mapToGlobal(at)), b, held, mods);
      QApplication::sendEvent(vp, &e);
      last_drag_point_ = at;
    };
    QPoint at;
    if (k == "press" && (w.size() == 2 || (w.size() == 3 && w[2] == "right")) && row_point(w[1], at)) {
      drag_button_ = w.size() == 3 ? Qt::RightButton : Qt::LeftButton;
      send(QEvent::MouseButtonPress, at, drag_button_, drag_button_);
    } else if (k == "move" && w.size() >= 2 && row_point(w[1], at)) {
      send(QEvent::MouseMove, at, Qt::NoButton, drag_button_);
    } else if (k == "key" && w.size() == 2 && w[1] == "Escape") {
      QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(drag_tree.get(), &e);
    } else if (k == "release") {
      send(QEvent::MouseButtonRelease, last_drag_point_, drag_button_, Qt::NoButton);
    } else if (k == "state" && w.size() == 1) {
      QTreeWidgetItem* first = drag_tree->itemAt(QPoint(2, 2));
      auto name = [](QTreeWidgetItem* i) { return i ? i->text(0).toStdString() : std::string("-"); };
      out({"dragtree dragging=" + std::to_string(drag_tree->dragging()) + " right=" +
               std::to_string(drag_tree->drag_with_right()),
           name(drag_tree->dragged_item()), name(drag_tree->drop_target()), "first " + name(first)});
      return {};
    } else {
      return "dragtree N|press ROW [right]|move ROW|top|bottom [ctrl]|key Escape|release [ctrl]|state";
    }
    QApplication::processEvents();
    return {};
  }
  QPoint last_drag_point_;
  Qt::MouseButton drag_button_ = Qt::LeftButton;
  int qt_argc = 1;
  char qt_name[16] = "anaprobe";
  char* qt_argv[2] = {qt_name, nullptr};

  std::string frame_verb(const std::vector<std::string>& w) {
    std::vector<std::string> start{"start"};
    start.insert(start.end(), w.begin(), w.end());
    if (std::string e = app_verb(start); !e.empty()) return e;
    ensure_qt();
    app.tool_root = application.tool_root;
    app.japanese_environment = application.language.japanese_system || !application.language.english_ui;
    ResetProject(app);
    profile = std::make_unique<kzsettings::Profile>(kzsettings::Registry::user(), kAnalyserProfileKey);
    class_views.reset();
    views.reset();
    frame.reset();
    frame = std::make_unique<CMainFrame>(application, app, project_prompts, dialogs, *profile);
    dialogs.frame = frame.get();
    dialogs.prompts = &project_prompts;
    dialogs.default_folder = application.state.project_folder;
    project_prompts.parent = frame.get();
    // A context menu prints its commands and closes unchosen; its items'
    // states and the frame's automatic disabling while it was open are
    // kept for "menuitems".
    frame->run_menu = [this](QMenu& menu, const QPoint&) {
      std::string ids = "menu";
      last_menu.clear();
      for (QAction* a : menu.actions())
        if (!a->isSeparator()) {
          ids += " " + std::to_string(a->data().toInt());
          last_menu.push_back("item " + std::to_string(a->data().toInt()) + " enabled=" + flag_of(a->isEnabled()) +
                              " checked=" + flag_of(a->isChecked()));
        }
      last_menu.push_back("autodisable=" + flag_of(frame->router().auto_disable()));
      out({ids});
    };
    frame->set_editor(&editor);
    if (g_max_extent > 0 && frame->class_views()) frame->class_views()->max_extent = g_max_extent;
    frame->ShowWithPlacement();
    QApplication::processEvents();
    if (application.command_line.project_given) frame->OpenProjectFile(win(application.command_line.project_path));
    return {};
  }

  static std::string flag_of(bool b) { return b ? "1" : "0"; }

  void print_messages() {
    const kzui::LineListView* pane = frame->message_pane();
    int lines = pane->block_count();
    if (pane->line_length(lines - 1) == 0) --lines;  // after the last line end
    for (int i = 0; i < lines; ++i)
      out({std::string(pane->line_highlighted(i) ? "|* " : "| ") + pane->line(i).toString().toStdString()});
    const int first = pane->first_visible_line();
    const int visible = pane->last_visible_line() - first + 1;
    out({"messages lines=" + std::to_string(lines) + " first=" + std::to_string(first) +
         " visible=" + std::to_string(visible) + " sel=" + std::to_string(pane->selection_start()) + "," +
         std::to_string(pane->selection_end() - pane->selection_start())});
  }

  std::string msgappend(const std::vector<std::string>& w) {
    bool worker = false, highlight = false;
    int repeat = 0;
    size_t i = 0;
    for (; i + 1 < w.size(); ++i) {
      if (w[i] == "-worker") worker = true;
      else if (w[i] == "-highlight") highlight = true;
      else if (w[i] == "-repeat" && i + 2 < w.size() && to_int(w[i + 1], repeat) && repeat > 0) ++i;
      else break;
    }
    if (i + 1 != w.size()) return "msgappend [-worker] [-highlight] [-repeat N] TEXT";
    std::vector<std::string> lines;
    if (repeat == 0) lines.push_back(w[i]);
    for (int n = 0; n < repeat; ++n) lines.push_back(w[i] + " " + std::to_string(n));
    if (!worker) {
      for (const std::string& l : lines) frame->AppendMessage(l, highlight);
      return {};
    }
    std::atomic<bool> done{false};
    CMainFrame* f = frame.get();
    std::thread t([&done, f, lines, highlight] {
      for (const std::string& l : lines) f->AppendFromWorker(l, highlight);
      done.store(true);
      kzui::UiDispatcher::instance().post([] {});
    });
    while (!done.load()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    t.join();
    return {};
  }

  // "wrapper MODULE": every operation of the editor wrapper on the control
  // MODULE registers (a fake that records its calls): "call NAME -> RESULT"
  // and the control's record. "wrapper check MODULE": each operation against
  // the member table of the control itself ("mismatch ..." lines, then
  // "checked N").
  template <class Sig>
  struct Synth;
  template <class R, class... P>
  struct Synth<R(P...)> {
    template <class T>
    static auto arg(size_t i) {
      using U = std::remove_cvref_t<T>;
      if constexpr (std::is_same_v<U, bool>) return i % 2 == 0;
      else if constexpr (std::is_same_v<U, int16_t>) return static_cast<int16_t>(10 + i);
      else if constexpr (std::is_same_v<U, int32_t>) return static_cast<int32_t>(100 + i);
      else return std::string("t") + std::to_string(i);
    }
    static std::vector<kzui::VarType> types() {
      [[maybe_unused]] auto t = [](auto tag) {
        using U = std::remove_cvref_t<typename decltype(tag)::type>;
        return std::is_same_v<U, bool> ? kzui::VarType::boolean
               : std::is_same_v<U, int16_t> ? kzui::VarType::i2
               : std::is_same_v<U, int32_t> ? kzui::VarType::i4
                                            : kzui::VarType::text;
      };
      return {t(std::type_identity<P>{})...};
    }
    template <class F, size_t... I>
    static std::string call(F&& f, std::index_sequence<I...>) {
      if constexpr (std::is_void_v<R>) {
        f(arg<P>(I)...);
        return "none";
      } else {
        return std::to_string(static_cast<int64_t>(f(arg<P>(I)...)));
      }
    }
    template <class F>
    static std::string call(F&& f) {
      return call(std::forward<F>(f), std::index_sequence_for<P...>{});
    }
  };

  std::string wrapper_verb(const std::vector<std::string>& w) {
    const bool check = w.size() == 2 && w[0] == "check";
    if (!(w.size() == 1 || check)) return "wrapper [check] MODULE";
    ensure_qt();
    const std::string module = w.back();
    if (kzui::call_registration(module, false) != kzui::kSOk) return "cannot register " + module;
    QWidget host;
    CYiiEd2 ed;
    if (!ed.Create(&host, 3010, QRect(0, 0, 200, 100))) return "no control";
    if (check) {
      int checked = 0;
      auto compare = [&](const char* name, int32_t id, kzui::InvokeKind kind, std::vector<kzui::VarType> params) {
        ++checked;
        const kzui::MemberInfo* m = ed.object()->member(id);
        std::string expect = name;
        if (kind != kzui::InvokeKind::method) expect = expect.substr(3);  // Get/Set + property
        if (!m) return out({"mismatch " + std::string(name) + " no member " + std::to_string(id)});
        const bool property = m->kind == kzui::MemberKind::property;
        if (property != (kind != kzui::InvokeKind::method) || m->name != expect ||
            (!property && m->params != params))
          out({"mismatch " + std::string(name) + " member " + m->name});
      };
#define KZANA_ED2_OP(name, id, kind, result, params) \
  compare(#name, id, kzui::InvokeKind::kind, Synth<CYiiEd2::name##_sig>::types());
#include "kzanalyser/yiied2_ops.def"
#undef KZANA_ED2_OP
      out({"checked " + std::to_string(checked)});
      return {};
    }
#define KZANA_ED2_OP(name, id, kind, result, params)                                                   \
  {                                                                                                    \
    const std::string r = Synth<CYiiEd2::name##_sig>::call([&](auto&&... a) { return ed.name(a...); }); \
    out({"call " #name " -> " + r});                                                                    \
    std::istringstream record(ed.object()->query("calls"));                                            \
    for (std::string l; std::getline(record, l);) out({l});                                            \
  }
#include "kzanalyser/yiied2_ops.def"
#undef KZANA_ED2_OP
    return {};
  }

  // A press and release at a point of a window (twice: and a double click).
  static void click_at(QWidget* w, const QPoint& at, Qt::MouseButton button, Qt::KeyboardModifiers mods, bool twice) {
    auto send = [&](QEvent::Type type) {
      QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : button, mods);
      QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    if (twice) {
      send(QEvent::MouseButtonDblClick);
      send(QEvent::MouseButtonRelease);
    }
  }

  // msgmouse N [shift|right|double] and msgkey KEY: real input on the
  // message pane (line N in view, at its first character).
  std::string pane_verb(const std::string& verb, const std::vector<std::string>& w) {
    kzui::LineListView* pane = frame->message_pane();
    QWidget* vp = pane->viewport();
    if (verb == "msgmouse" && (w.size() == 1 || w.size() == 2)) {
      int n = 0;
      if (!to_int(w[0], n) || n < pane->first_visible_line() || n > pane->last_visible_line())
        return "msgmouse N [shift|right|double]: line " + w[0] + " is not in view";
      const std::string mode = w.size() == 2 ? w[1] : "";
      const QPoint at(3, 2 + (n - pane->first_visible_line()) * pane->row_height() + pane->row_height() / 2);
      const Qt::KeyboardModifiers mods = mode == "shift" ? Qt::ShiftModifier : Qt::NoModifier;
      const Qt::MouseButton button = mode == "right" ? Qt::RightButton : Qt::LeftButton;
      click_at(vp, at, button, mods, mode == "double");
      if (mode == "right") {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at), mods);
        QApplication::sendEvent(vp, &menu);
      }
      QApplication::processEvents();
      return {};
    }
    if (verb == "msgkey" && w.size() == 1) {
      auto k = kScriptKeys.find(w[0]);
      if (k == kScriptKeys.end()) return "msgkey KEY";
      pane->setFocus();
      QKeyEvent press(QEvent::KeyPress, k->second.first, k->second.second);
      QApplication::sendEvent(pane, &press);
      QApplication::processEvents();
      return {};
    }
    return "msgmouse N [shift|right|double] | msgkey KEY";
  }

  // rows, rowclick and rowkey on the project or the stack tree.
  std::string tree_verb(const std::string& verb, const std::vector<std::string>& w) {
    CProjectFrm* pf = frame->project_frame();
    CTreeCtrlView* tree = w[0] == "project" ? static_cast<CTreeCtrlView*>(&pf->project_tree())
                                            : static_cast<CTreeCtrlView*>(&pf->stack_tree());
    const std::vector<QTreeWidgetItem*> items = tree->Items();
    if (verb == "rows" && w.size() == 1) {
      for (size_t n = 0; n < items.size(); ++n) {
        QTreeWidgetItem* i = items[n];
        int depth = 0;
        for (QTreeWidgetItem* p = i->parent(); p; p = p->parent()) ++depth;
        std::string l = "row " + std::to_string(n) + " " + std::to_string(depth) + " " +
                        std::to_string(CTreeCtrlView::Image(i)) + " " + i->text(0).toStdString();
        if (tree->currentItem() == i && i->isSelected()) l += " caret";
        if (i->font(0).bold()) l += " bold";
        if (i->isExpanded()) l += " expanded";
        out({l});
      }
      return {};
    }
    if (verb == "rowclick" && (w.size() == 2 || w.size() == 3)) {
      int n = 0;
      if (!to_int(w[1], n) || n < -1 || n >= static_cast<int>(items.size())) return "rowclick project|stack N [MODE]";
      const std::string mode = w.size() == 3 ? w[2] : "";
      if (pf->visible_tree() != tree) return "the tree is not shown";
      QPoint at;
      if (n == -1) {
        at = QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 2);
        if (tree->itemAt(at)) return "no empty space";
      } else {
        const QRect r = tree->visualItemRect(items[static_cast<size_t>(n)]);
        if (!r.isValid()) return "row " + w[1] + " is not in view";
        at = QPoint(r.left() + 4, r.center().y());
      }
      Qt::KeyboardModifiers mods = mode == "ctrl"    ? Qt::ControlModifier
                                   : mode == "shift" ? Qt::ShiftModifier
                                   : (mode == "alt" || mode == "altdouble") ? Qt::AltModifier
                                                                            : Qt::NoModifier;
      const Qt::MouseButton button = mode == "right" ? Qt::RightButton : Qt::LeftButton;
      QWidget* vp = tree->viewport();
      click_at(vp, at, button, mods, mode == "double" || mode == "altdouble");
      if (mode == "right" && n != -1) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at), mods);
        QApplication::sendEvent(vp, &menu);
      }
      QApplication::processEvents();
      return {};
    }
    if (verb == "rowkey" && w.size() == 2) {
      auto k = kScriptKeys.find(w[1]);
      if (k == kScriptKeys.end()) return "rowkey project|stack KEY";
      QKeyEvent press(QEvent::KeyPress, k->second.first, k->second.second);
      QApplication::sendEvent(tree, &press);
      QApplication::processEvents();
      return {};
    }
    return "rows|rowclick|rowkey project|stack ...";
  }

  // The "opt" verb (the working option sets of the frame's project).
  std::map<std::string, std::unique_ptr<AnaFunction>> call_model;
  std::vector<std::string> tree_lines;
  int tree_counter = 0;
  std::unique_ptr<CallTreeTextNode> tree_root;

  AnaFunction* model_function(const std::string& name) {
    auto& f = call_model[name];
    if (!f) {
      f = std::make_unique<AnaFunction>();
      f->name = name;
    }
    return f.get();
  }

  static void put_list(std::vector<std::string> head, const std::vector<std::string>& list) {
    head.push_back(std::to_string(list.size()));
    head.insert(head.end(), list.begin(), list.end());
    out(head);
  }
  static std::string opt_text(const std::optional<std::string>& t) { return t ? *t : "-"; }
  static std::optional<std::string> opt_word(const std::string& w) {
    return w == "-" ? std::nullopt : std::optional<std::string>(w);
  }

  // The set's integer fields in the table's order.
  struct SetField {
    const char* name;
    int32_t CCompOptSet::*field;
  };
  static const std::vector<SetField>& set_fields() {
    static const std::vector<SetField> k = {
        {"cpuIndex", &CCompOptSet::cpuIndex}, {"memoryModel", &CCompOptSet::memoryModel},
        {"warningLevel", &CCompOptSet::warningLevel}, {"optimizeLevel", &CCompOptSet::optimizeLevel},
        {"execMode", &CCompOptSet::execMode}, {"debugInfo", &CCompOptSet::debugInfo},
        {"defaultOptionFile", &CCompOptSet::defaultOptionFile}, {"stackInfo", &CCompOptSet::stackInfo},
        {"language", &CCompOptSet::language}, {nullptr, nullptr},  // includePaths, macros
        {"signChar", &CCompOptSet::signChar}, {"signBit", &CCompOptSet::signBit},
        {"langLevel", &CCompOptSet::langLevel}, {"intLib", &CCompOptSet::intLib},
        {"volatileOpt", &CCompOptSet::volatileOpt}, {"itron", &CCompOptSet::itron},
        {"cComment", &CCompOptSet::cComment}, {"asmList", &CCompOptSet::asmList},
        {"sortVars", &CCompOptSet::sortVars}, {"autoInstantiation", &CCompOptSet::autoInstantiation},
        {"templateMode", &CCompOptSet::templateMode}, {"oldForInit", &CCompOptSet::oldForInit},
        {"alternativeTokens", &CCompOptSet::alternativeTokens}, {"vtblMode", &CCompOptSet::vtblMode},
        {"divergenceLabel", &CCompOptSet::divergenceLabel}, {"align", &CCompOptSet::align},
        {"boundary", &CCompOptSet::boundary}, {"splitSection", &CCompOptSet::splitSection},
        {"commentIn", &CCompOptSet::commentIn}, {"cppComment", &CCompOptSet::cppComment},
    };
    return k;
  }
  struct LevelField {
    const char* name;
    int32_t CCompOptLevel::*field;
  };
  static const std::vector<LevelField>& level_fields() {
    static const std::vector<LevelField> k = {
        {"codeAddress", &CCompOptLevel::codeAddress}, {"dataAddress", &CCompOptLevel::dataAddress},
        {"staticData", &CCompOptLevel::staticData}, {"param", &CCompOptLevel::param},
        {"floating", &CCompOptLevel::floating}, {"eopt", &CCompOptLevel::eopt}, {"alias", &CCompOptLevel::alias},
        {"schedule", &CCompOptLevel::schedule}, {"gs", &CCompOptLevel::gs}, {"unroll", &CCompOptLevel::unroll},
        {"inlineStdFunc", &CCompOptLevel::inlineStdFunc}, {"inlineFunc", &CCompOptLevel::inlineFunc},
        {"inlineAllFunc", &CCompOptLevel::inlineAllFunc}, {"inlineLine", &CCompOptLevel::inlineLine},
        {"specifyLine", &CCompOptLevel::specifyLine}, {"paramArea", &CCompOptLevel::paramArea},
        {"predicate", &CCompOptLevel::predicate}, {"swpl", &CCompOptLevel::swpl}, {"ne", &CCompOptLevel::ne},
    };
    return k;
  }

  void ensure_qt() {
    if (qt) return;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qt = std::make_unique<QApplication>(qt_argc, qt_argv);
    modal_limit = std::make_unique<kzui::ModalLimit>("anaprobe", modal_limit_ms);
  }

  std::string opt_verb(const std::vector<std::string>& w) {
    if (w.empty()) return "opt: a sub-command is needed";
    const std::string& c = w[0];
    int f = 0, n = 0;
    if (c == "calltree" && w.size() == 4 && to_int(w[1], f) && to_int(w[2], n)) {
      if (!tree_root) tree_root = std::make_unique<CallTreeTextNode>(&tree_lines);
      CallTreeTextNode& node = tree_root->AddChild();
      const int k = tree_counter;
      node.AppendLine(f, w[3], n, &tree_counter);
      out({"line", std::to_string(k), std::to_string(2 * k), tree_lines[static_cast<size_t>(2 * k)]});
      return {};
    }
    if (c == "member" && w.size() == 3 && to_int(w[1], f) && to_int(w[2], n)) {
      out({"member", std::to_string(IsSourceMember(f, n))});
      return {};
    }
    if (c == "func" && w.size() >= 3 && to_int(w[2], n)) {
      AnaFunction* fn = model_function(w[1]);
      fn->flags = n;
      for (size_t i = 3; i < w.size(); ++i) {
        AnaFunction* callee = model_function(w[i]);
        fn->callees.push_back(callee);
        callee->callers.push_back(fn);
      }
      return {};
    }
    if (c == "relation" && w.size() >= 3 && to_int(w[2], n)) {
      if (!call_model.count(w[1])) return "opt relation: no function " + w[1];
      ensure_qt();
      CFuncRelationDlg dlg(frame.get());
      dlg.current = call_model[w[1]].get();
      dlg.show_bit4 = n != 0;
      auto steps = split_steps(std::vector<std::string>(w.begin() + 3, w.end()), ';');
      kzui::push_modal_hook_for(721, [steps](QDialog* d) { answer_dialog(d, steps, 0); });
      dlg.do_modal();
      out({"chosen", dlg.chosen ? dlg.chosen->name : "-"});
      return {};
    }
    if (!frame) return "no frame: run frame first";
    AnaOptionSets& sets = frame->option_sets();
    AnaProjectApp& pa = frame->project_app();
    if (c == "compopt") {
      auto steps = split_steps(std::vector<std::string>(w.begin() + 1, w.end()), ';');
      opt_prompts = &prompts;
      // As a person meets it: only while the command is enabled.
      if (!frame->router().query(32787).enabled()) return out({"disabled"}), std::string();
      auto seen = std::make_shared<bool>(false);
      kzui::push_modal_hook([steps, seen](QDialog* d) {
        *seen = true;
        answer_dialog(d, steps, 0);
      });
      const bool handled = frame->router().execute(32787);
      QApplication::processEvents();
      if (!*seen) {
        kzui::drop_last_modal_hook();
        out({handled ? "no dialog" : "unhandled"});
      }
      return {};
    }
    if (c == "datafile" && (w.size() == 3 || w.size() == 4) && (w[1] == "write" || w[1] == "read")) {
      CCompOptSet* set = to_int(w[2], f) ? sets[f] : nullptr;
      if (!set) return "opt datafile write|read F [PATH]";
      const std::string kept = set->dataFilePath;
      if (w.size() == 4) set->dataFilePath = win(w[3]);
      const int r = w[1] == "write" ? set->WriteDataFile() : set->ReadDataFile();
      set->dataFilePath = kept;
      out({"datafile", w[1], std::to_string(r)});
      return {};
    }
    if (w.size() < 2 || !to_int(w[1], f) || f < 0 || f > 4) return "opt " + c + " F ...";
    CCompOptSet* set = sets[f];
    CompilerOptionSet& block = pa.project.sets[f];
    if (c == "block" && w.size() == 2) {
      put_list({"chips"}, block.CpuList);
      out({"chipIndex", std::to_string(block.SelectedCpu)});
      put_list({"cpus"}, block.ChipList);
      out({"cpuIndex", std::to_string(block.ChipIndex)});
      out({"langLevel", std::to_string(block.LangLevel)});
      out({"cppComment", std::to_string(block.CppComment)});
      put_list({"predefined"}, block.PredefinedMacros);
      put_list({"includePaths"}, block.IncludePaths);
      put_list({"macros"}, block.Macros);
      return {};
    }
    if (c == "prepro") {
      // As button 919 of dialog 705 opens it, over that dialog's working
      // copy of the block.
      CompilerOptionSet copy = block;
      auto at = [](const std::vector<std::string>& l, int i) {
        return i >= 0 && static_cast<size_t>(i) < l.size() ? l[static_cast<size_t>(i)] : std::string();
      };
      const int level = f == kKindANSI ? 2 : std::max(0, copy.LangLevel);
      PreproSheetContext ctx;
      ProjectPreproContext(*frame, ctx, f, copy, level, std::max(0, copy.ChipIndex));
      std::string macro;
      UpdateCpuMacro(f, at(copy.ChipList, copy.ChipIndex), macro);
      FillPredefinedMacros(copy, f, macro, at(copy.CpuList, copy.SelectedCpu));
      auto steps = split_steps(std::vector<std::string>(w.begin() + 2, w.end()), ';');
      opt_prompts = &prompts;
      kzui::push_modal_hook([steps](QDialog* d) { answer_dialog(d, steps, 0); });
      RunProjectPreproSheet(frame.get(), ctx);
      out({"cppComment", std::to_string(copy.CppComment)});
      put_list({"includePaths"}, copy.IncludePaths);
      put_list({"macros"}, copy.Macros);
      return {};
    }
    if (c == "env" && w.size() == 2) {
      put_list({"env"}, application.state.compilers[f].tool_env);
      return {};
    }
    if (c == "cpumacro" && w.size() == 3) {
      UpdateCpuMacro(f, w[2], pa.cpu_macro);
      out({"cpumacro", pa.cpu_macro});
      return {};
    }
    if (c == "predefined" && w.size() == 3) {
      FillPredefinedMacros(block, f, pa.cpu_macro, w[2]);
      put_list({"predefined"}, block.PredefinedMacros);
      return {};
    }
    if (c == "macroswitches" && w.size() == 2) {
      out({"macroswitches", MakeMacroSwitches(block, set, f)});
      return {};
    }
    if (c == "commandtext" && w.size() == 5 && to_int(w[3], n)) {
      int b = 0;
      if (!to_int(w[4], b)) return "opt commandtext F CHIP LANG B";
      CompilerOptionSet copy = block;
      copy.CppComment = b;
      CommandTextInput in{&application.state, f, w[2], n, pa.project.memory_model};
      out({"commandtext", BuildCommandText(in, copy, set)});
      return {};
    }
    if (!set) return "opt: no option set of family " + w[1];
    if (c == "set" && w.size() == 2) {
      for (const SetField& sf : set_fields()) {
        if (!sf.name) {
          put_list({"includePaths"}, set->includePaths);
          put_list({"macros"}, set->macros);
          continue;
        }
        out({sf.name, std::to_string(set->*sf.field)});
      }
      out({"otherOptions", set->otherOptions});
      for (size_t i = 0; i < set->sections.size(); ++i) {
        const CCompOptSection& s = set->sections[i];
        out({"section", std::to_string(i), s.kind, opt_text(s.name), opt_text(s.type_text), opt_text(s.address),
             std::to_string(s.type)});
      }
      for (const CCompOptLevel& l : set->levels) {
        std::vector<std::string> line{"level", std::to_string(l.index)};
        for (const LevelField& lf : level_fields()) line.push_back(std::string(lf.name) + "=" + std::to_string(l.*lf.field));
        out(line);
        put_list({"functions"}, l.functions);
      }
      out({"dataFilePath", set->dataFilePath});
      return {};
    }
    if (c == "put" && w.size() >= 4) {
      const std::string& name = w[2];
      if (name == "level" && w.size() == 6 && to_int(w[3], n) && n >= 0 && static_cast<size_t>(n) < set->levels.size()) {
        int v = 0;
        if (!to_int(w[5], v)) return "opt put F level I NAME V";
        for (const LevelField& lf : level_fields())
          if (w[4] == lf.name) return set->levels[static_cast<size_t>(n)].*lf.field = v, std::string();
        return "opt put: no level field " + w[4];
      }
      if (name == "functions" && to_int(w[3], n) && n >= 0 && static_cast<size_t>(n) < set->levels.size()) {
        set->levels[static_cast<size_t>(n)].functions.assign(w.begin() + 4, w.end());
        return {};
      }
      if (name == "section" && w.size() == 8 && to_int(w[3], n) && n >= 0 && static_cast<size_t>(n) < set->sections.size()) {
        int t = 0;
        if (!to_int(w[7], t)) return "opt put F section I NAME TYPE ADDR T";
        CCompOptSection& s = set->sections[static_cast<size_t>(n)];
        s.name = opt_word(w[4]);
        s.type_text = opt_word(w[5]);
        s.address = opt_word(w[6]);
        s.type = static_cast<uint8_t>(t);
        return {};
      }
      if (name == "includePaths" || name == "macros") {
        (name == "macros" ? set->macros : set->includePaths).assign(w.begin() + 3, w.end());
        return {};
      }
      if (name == "otherOptions" && w.size() == 4) return set->otherOptions = w[3], std::string();
      for (const SetField& sf : set_fields()) {
        if (!sf.name || name != sf.name) continue;
        int v = 0;
        if (w.size() != 4 || !to_int(w[3], v)) return "opt put F NAME VALUE";
        set->*sf.field = v;
        return {};
      }
      return "opt put: no field " + name;
    }
    if (c == "save" && w.size() == 2) {
      set->SaveToProject();
      return {};
    }
    if (c == "switches" && w.size() == 2) {
      out({"switches", set->BuildSwitches()});
      return {};
    }
    if (c == "switchfile" && w.size() == 2) {
      std::string text, path;
      const bool ok = set->BuildSwitches(text, true, &path);
      out({"switchfile", ok ? path : "failed"});
      out({"switches", text});
      return {};
    }
    return "opt: unknown sub-command or bad arguments: " + c;
  }

  std::string window_verb(const std::string& verb, const std::vector<std::string>& w, bool& taken) {
    taken = true;
    if (verb == "frame") return frame_verb(w);
    if (verb == "dragtree") return dragtree_verb(w);
    if (!frame) {
      taken = verb == "command" || verb == "update" || verb == "title" || verb == "status" || verb == "shot" ||
              verb == "close" || verb == "open" || verb == "drop" || verb == "messages" || verb == "msgappend" ||
              verb == "views" || verb == "bars" || verb == "refresh" || verb == "msgclick" || verb == "wait" ||
              verb == "msgmouse" || verb == "msgkey" ||
              verb == "jobs" || verb == "tempfiles" || verb == "select" || verb == "depbar" || verb == "toolenv" ||
              verb == "modeless" || verb == "splash" || verb == "edview" || verb == "finddlg" || verb == "rows" || verb == "rowclick" || verb == "rowkey" ||
              verb == "flags" || verb == "tabs" || verb == "tabclick" || verb == "tip" || verb == "bardock" ||
              verb == "bardrag" || verb == "bartoggle" || verb == "windows" || verb == "docs" || verb == "doc" ||
              verb == "menuitems" || verb == "filemenu" || verb == "geometry";
      return taken ? "no frame: run frame first" : std::string();
    }
    int id = 0;
    if (verb == "command" && w.size() == 1 && to_int(w[0], id)) {
      const bool handled = frame->router().execute(static_cast<uint32_t>(id));
      QApplication::processEvents();
      out({handled ? "handled" : "unhandled"});
      return {};
    }
    if (verb == "update" && w.size() == 1 && to_int(w[0], id)) {
      kzui::CmdUI ui = frame->router().query(static_cast<uint32_t>(id));
      out({"update " + w[0] + " enabled=" + flag_of(ui.enabled()) + " checked=" + std::to_string(ui.check())});
      return {};
    }
    if (verb == "menuitems" && w.empty()) {
      for (const std::string& l : last_menu) out({l});
      return {};
    }
    if (verb == "title" && w.empty()) return out({"title", frame->windowTitle().toStdString()}), std::string();
    if (verb == "status" && w.empty()) return out({"status", frame->pane_text(0).toStdString()}), std::string();
    if (verb == "shot" && w.size() == 1) {
      QApplication::processEvents();
      // On a display the screen, so that floating bars show too.
      QPixmap shot = QGuiApplication::platformName() == "offscreen" || !QGuiApplication::primaryScreen()
                         ? frame->grab()
                         : QGuiApplication::primaryScreen()->grabWindow(0);
      std::string reported;
      if (!save_shot(shot, w[0], reported)) return "cannot write " + w[0];
      if (!reported.empty()) out({reported});
      return {};
    }
    if (verb == "close" && w.empty()) {
      const bool closed = frame->close();
      out({closed ? "closed" : "open"});
      if (closed) {
        class_views.reset();
        views.reset();  // the views hold the frame
        frame.reset();
      }
      return {};
    }
    if (verb == "open" && w.size() == 1) {
      out({"result", std::to_string(frame->OpenProjectFile(win(w[0])))});
      return {};
    }
    if (verb == "drop" && !w.empty()) {
      frame->DropFiles(w);
      return {};
    }
    if (verb == "messages" && w.empty()) return print_messages(), std::string();
    if (verb == "msgappend" && !w.empty()) return msgappend(w);
    if (verb == "msglistshot" && w.size() == 2 && to_int(w[1], id)) {
      // The program's dialog 726 with N lines, pictured once it is up, then closed.
      QWidget* parent = frame.get();
      QtProjectUi ui(parent);
      std::string lines;
      for (int n = 0; n < id; ++n) lines += "C:\\src\\file" + std::to_string(n) + ".c\r\n";
      const std::string file = w[0];
      QTimer::singleShot(0, [file] {
        if (QWidget* box = QApplication::activeModalWidget()) {
          box->grab().save(QString::fromStdString(file), "PNG");
          box->close();
        }
      });
      bool checked = false;
      ui.Run(0x20, 2306, frame->text(2306).toStdString(), lines, true, checked);
      return {};
    }
    if (verb == "wait" && w.size() <= 1) {
      // Until no run is active; with MS at most that long (a limit for a
      // script that expects a run to go on, never a pause).
      int ms = -1;
      if (w.size() == 1 && (!to_int(w[0], ms) || ms < 0)) return "wait [MS]";
      bool expired = false;
      QTimer limit;
      limit.setSingleShot(true);
      QObject::connect(&limit, &QTimer::timeout, [&expired] { expired = true; });
      if (ms >= 0) limit.start(ms);
      // The logic database job of the views too.
      auto idle = [this] { return frame->idle() && !(views && views->logic_job_pending()); };
      while (!idle() && !expired) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      out({idle() ? "idle" : "busy"});
      return {};
    }
    if (verb == "refresh" && w.empty()) return frame->FocusReturned(), std::string();
    if (verb == "modeless" && w.size() >= 2 && to_int(w[0], id)) {
      // Steps on the open modeless window ID (713, the message find).
      QDialog* d = frame->findChild<QDialog*>(QString::fromStdString(w[0]));
      if (!d || !d->isVisible()) return "no open dialog " + w[0];
      return run_dialog_steps(d, std::vector<std::string>(w.begin() + 1, w.end()));
    }
    if (verb == "finddlg" && w.size() <= 1) {
      // The views' find-text dialog (706), its direction preset when given,
      // run with the queued steps; its fields after the run.
      CFindTextDlg d(frame.get());
      if (w.size() == 1 && !to_int(w[0], d.direction)) return "finddlg [DIRECTION]";
      const int r = d.do_modal();
      out({"finddlg " + std::string(r == kzui::kIdOk ? "ok" : "cancel") + " dir=" + std::to_string(d.direction) +
           " case=" + std::to_string(d.match_case) + " text=" + d.find_text.toStdString()});
      return {};
    }
    if (verb == "edview" && w.empty()) {
      QWidget* v = frame->OpenEditorView();
      QApplication::processEvents();
      if (!v) return "no editor control";
      return {};
    }
    if (verb == "splash" && w.empty()) {
      frame->ShowSplash();
      QApplication::processEvents();
      out({"splash " + std::to_string(frame->splash()->picture())});
      return {};
    }
    if (verb == "splash" && w.size() == 2 && w[0] == "shot") {
      if (!frame->splash()) return "no splash";
      QApplication::processEvents();
      std::string reported;
      if (!save_shot(frame->splash()->grab(), w[1], reported)) return "cannot write " + w[1];
      if (!reported.empty()) out({reported});
      return {};
    }
    if (verb == "splash" && w.size() == 1 && w[0] == "state") {
      const int p = frame->splash() ? frame->splash()->picture() : 0;
      out({p ? "splash " + std::to_string(p) : std::string("splash none")});
      return {};
    }
    if (verb == "splash" && w.size() == 2 && w[0] == "wait" && to_int(w[1], id)) {
      // Until the splash shows picture ID (0: until it has closed).
      CSplash* s = frame->splash();
      if (!s) return "no splash";
      while (s->picture() != id && s->picture() != 0) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      out({s->picture() ? "splash " + std::to_string(s->picture()) : std::string("splash none")});
      return {};
    }
    if (verb == "select" && w.size() == 1 && to_int(w[0], id)) {
      // 0 the project, N the project's member N (from 1) in the tree that
      // shows it.
      CProjectFrm* pf = frame->project_frame();
      CProjectCtrl& tree = pf->project_tree();
      if (!tree.root()) return "no project tree";
      const auto& members = app.all_files;
      if (id == 0) {
        pf->SelectTab(0);
        tree.setCurrentItem(tree.root());
        return {};
      }
      if (id < 0 || id > static_cast<int>(members.size())) return "no such entry";
      const std::string& path = members[static_cast<size_t>(id - 1)].full_path;
      if (MemberItem* m = tree.FindFileItem(path)) {
        pf->SelectTab(0);
        tree.setCurrentItem(m);
      } else if (MemberItem* s = pf->stack_tree().FindStackFile(path)) {
        pf->SelectTab(1);
        pf->stack_tree().setCurrentItem(s);
      } else {
        return "no such entry";
      }
      return {};
    }
    if ((verb == "rows" || verb == "rowclick" || verb == "rowkey") && !w.empty() &&
        (w[0] == "project" || w[0] == "stack"))
      return tree_verb(verb, w);
    if (verb == "flags" && w.empty()) {
      CProjectFrm* pf = frame->project_frame();
      const bool stack = pf->current_tab() == 1;
      const bool item = stack ? pf->stack_tree().item_selected : pf->project_tree().item_selected;
      const bool file = stack ? pf->stack_tree().file_selected : pf->project_tree().file_selected;
      out({"flags item=" + flag_of(item) + " file=" + flag_of(file) + " root=" + flag_of(pf->root_flag)});
      return {};
    }
    if (verb == "tabs" && w.empty()) {
      CProjectFrm* pf = frame->project_frame();
      out({"tabs " + std::to_string(pf->stack_tab_disabled() ? 1 : 2) + " current=" + std::to_string(pf->current_tab()) +
           " disabled=" + flag_of(pf->stack_tab_disabled())});
      return {};
    }
    if ((verb == "tabclick" || verb == "tip") && w.size() == 1 && to_int(w[0], id) && (id == 0 || id == 1)) {
      CProjectFrm* pf = frame->project_frame();
      const QPoint at = pf->TabRect(id).center();
      if (verb == "tabclick") {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), pf->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pf, &press);
        QApplication::processEvents();
        return {};
      }
      const auto [tool, text] = pf->ToolTipAt(at);
      if (tool < 0 || text.isEmpty()) out({"tip none"});
      else out({"tip " + std::to_string(tool) + " " + text.toStdString()});
      return {};
    }
    if (verb == "depbar" && w.size() == 2 && (w[0] == "1222" || w[0] == "1246") && to_int(w[1], id)) {
      // A choice made in the list, as the user makes it.
      QComboBox* list = frame->findChild<QComboBox*>(QString::fromStdString(w[0]));
      if (!list || id < 0 || id >= list->count()) return "depbar: no such item";
      if (!list->isEnabled()) {
        out({"disabled"});
        out({"depbar " + w[0] + " shows " + list->currentText().toStdString()});
        return {};
      }
      list->setCurrentIndex(id);
      emit list->activated(id);
      out({"depbar " + w[0] + " shows " + list->currentText().toStdString()});
      return {};
    }
    if (verb == "toolenv" && w.size() == 1 && to_int(w[0], id) && id >= 0 && id < kCompilerKinds) {
      std::string all;
      for (const std::string& e : application.state.compilers[id].tool_env) all += (all.empty() ? "" : ";") + e;
      out({"toolenv", all});
      return {};
    }
    if (verb == "tempfiles" && w.empty()) {
      for (const std::string& f : frame->temp_files())
        out({"temp " + f.substr(f.rfind('/') + 1, 3) + " exists=" + flag_of(std::filesystem::exists(f)),
             kzsys::from_native(f.substr(0, f.rfind('/')))});
      return {};
    }
    if (verb == "jobs" && w.empty()) {
      for (const CMainFrame::PendingJob& j : frame->pending_jobs())
        out({"job", j.database.empty() ? "-" : j.database, j.source.full_path});
      for (const IncludeRecord& r : frame->include_records()) {
        std::vector<std::string> f{"include", r.source};
        f.insert(f.end(), r.includes.begin(), r.includes.end());
        out(f);
      }
      return {};
    }
    if (verb == "msgclick" && w.size() == 1 && to_int(w[0], id)) return frame->MessageDoubleClick(id), std::string();
    if (verb == "msgmouse" || verb == "msgkey") return pane_verb(verb, w);
    if (verb == "previewclose" && w.empty()) {
      previews.during = [this] {
        QDialog shown(frame.get());
        shown.setWindowModality(Qt::ApplicationModal);
        shown.show();
        QApplication::processEvents();
        frame->close();
        QApplication::processEvents();
        out({"close frame=" + flag_of(frame->isVisible()) + " preview=" + flag_of(shown.isVisible()) +
             " printing=" + flag_of(frame->printing)});
      };
      return {};
    }
    if (verb == "preview" && w.size() == 1) {
      // The last print preview's pages (the probe records them in place of
      // the preview window).
      if (previews.requests.empty()) return "preview: none was shown";
      if (!write_lines(w[0], previews.lines)) return "cannot write " + w[0];
      out({"preview pages=" + std::to_string(std::count(previews.lines.begin(), previews.lines.end(), std::string("page")))});
      previews.requests.clear();
      return {};
    }
    if (verb == "viewflags" && w.empty()) {
      // The analysis windows' flags, the class source request and what is
      // loaded of the probe's analysis.
      const ClassSourceLocation& q = frame->class_request;
      out({"viewflags graph=" + flag_of(frame->call_graph_loaded) + " tree=" + flag_of(frame->call_tree_loaded) +
           " hier=" + flag_of(frame->class_graph_loaded) + " friend=" + flag_of(frame->friend_view_open) +
           " databases=" + std::to_string(model.files().size()) + " globals=" + std::to_string(globals.entries().size())});
      out({"request " + flag_of(frame->class_source_request) + " " + (q.class_name.empty() ? "-" : q.class_name) + " " +
           (q.definition_file.empty() ? "-" : q.definition_file) + " " + std::to_string(q.line) + " " +
           (q.resolved_path.empty() ? "-" : q.resolved_path)});
      return {};
    }
    if (verb == "filemenu" && w.empty()) {
      // The File menu as it opens: its shown items after the updates.
      QMenu* file = frame->menuBar()->actions().value(0) ? frame->menuBar()->actions()[0]->menu() : nullptr;
      if (!file) return "filemenu: no File menu";
      emit file->aboutToShow();
      for (QAction* a : file->actions())
        if (a->isVisible() && !a->isSeparator())
          out({"item " + std::to_string(a->property("kzCommandId").toUInt()) + " " + a->text().toStdString() +
               " enabled=" + flag_of(a->isEnabled())});
      return {};
    }
    if (verb == "geometry" && w.empty()) {
      // The client area, then each child window's place and size.
      const QRect c = frame->mdi()->viewport()->rect();
      out({"frame visible=" + flag_of(frame->isVisible())});
      out({"client " + std::to_string(c.width()) + "x" + std::to_string(c.height())});
      for (QMdiSubWindow* sub : frame->mdi()->subWindowList()) {
        const QRect g = sub->geometry();
        out({"child " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
             std::to_string(g.height())});
      }
      return {};
    }
    if (verb == "views" && w.empty()) {
      QMdiSubWindow* active = frame->mdi()->activeSubWindow();
      for (QMdiSubWindow* sub : frame->mdi()->subWindowList()) {
        std::vector<std::string> f{"doc", sub->property("docClass").toString().toStdString(),
                                   sub->windowTitle().toStdString()};
        if (sub == active) f.push_back("active");
        out(f);
      }
      return {};
    }
    if (verb == "bars" && w.empty()) {
      for (uint32_t bar : {kToolBarId, kDependencyBarId, kProjectBarId, kMessageBarId}) {
        QWidget* wgt = frame->dock(bar) ? static_cast<QWidget*>(frame->dock(bar))
                                        : static_cast<QWidget*>(frame->toolbar(bar));
        const bool floating = frame->dock(bar) ? frame->dock(bar)->isFloating() : frame->toolbar(bar)->isFloating();
        const Qt::DockWidgetArea area = frame->dock(bar) ? frame->dockWidgetArea(frame->dock(bar))
                                                         : Qt::NoDockWidgetArea;
        const Qt::ToolBarArea tarea = frame->toolbar(bar) ? frame->toolBarArea(frame->toolbar(bar))
                                                          : Qt::NoToolBarArea;
        const char* side = floating ? "none"
                           : (area == Qt::LeftDockWidgetArea || tarea == Qt::LeftToolBarArea)     ? "left"
                           : (area == Qt::RightDockWidgetArea || tarea == Qt::RightToolBarArea)   ? "right"
                           : (area == Qt::TopDockWidgetArea || tarea == Qt::TopToolBarArea)       ? "top"
                           : (area == Qt::BottomDockWidgetArea || tarea == Qt::BottomToolBarArea) ? "bottom"
                                                                                                  : "none";
        // A floating bar's own window corner; a docked bar's place.
        const QPoint at = floating ? wgt->frameGeometry().topLeft() : wgt->mapToGlobal(QPoint(0, 0));
        out({"bar " + std::to_string(bar) + " visible=" + flag_of(wgt->isVisible()) + " docked=" +
             flag_of(!floating) + " side=" + side + " " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
             " " + std::to_string(wgt->width()) + " " + std::to_string(wgt->height()) +
             (frame->active_bar() == bar ? " active" : "")});
      }
      return {};
    }
    if (verb == "docs" && w.empty()) {
      for (CDocTemplate* t : frame->doc_templates())
        for (const auto& d : t->documents())
          out({"document " + t->doc_class(), d->title(), "views=" + std::to_string(d->views().size())});
      return {};
    }
    if (verb == "doc" && w.size() >= 2) {
      // doc listen|open|update|close|closeothers CLASS [TITLE|HINT]
      CDocTemplate* t = frame->doc_template(w[1]);
      if (!t) return "no template " + w[1];
      int hint = 0;
      if (w[0] == "listen" && w.size() == 2) {
        t->set_view_maker([](CDocument& d) { return new ProbeListeningView(d); });
      } else if (w[0] == "open" && w.size() == 3) {
        t->OpenDocument(w[2]);
      } else if (w[0] == "update" && w.size() == 4 && to_int(w[3], hint)) {
        CDocument* d = t->FindDocument([&](const CDocument& x) { return x.title() == w[2]; });
        if (!d) return "no document " + w[2];
        d->UpdateAllViews(nullptr, hint);
      } else if (w[0] == "close" && w.size() == 2) {
        t->CloseAllDocuments();
      } else if (w[0] == "closeothers" && w.size() == 2) {
        CloseAllDocumentsExcept(frame->doc_templates(), t);
      } else {
        return "doc listen|open|update|close|closeothers CLASS [TITLE [HINT]]";
      }
      QApplication::processEvents();
      return {};
    }
    if (verb == "windows" && w.empty()) {
      // The views' window getters: the class of each window, or none.
      auto name = [](void* p) -> std::string {
        return p ? static_cast<QWidget*>(p)->metaObject()->className() : "none";
      };
      out({"window project_frame " + name(GetProjectFrame())});
      out({"window project_tree " + name(GetProjectTree())});
      out({"window stack_window " + name(GetStackWindow())});
      out({"window message_frame " + name(GetMessageFrame())});
      return {};
    }
    if (verb == "bardock" && w.size() == 2 && to_int(w[0], id)) {
      static const std::map<std::string, Qt::DockWidgetArea> sides = {{"left", Qt::LeftDockWidgetArea},
                                                                     {"right", Qt::RightDockWidgetArea},
                                                                     {"top", Qt::TopDockWidgetArea},
                                                                     {"bottom", Qt::BottomDockWidgetArea}};
      QDockWidget* d = frame->dock(static_cast<uint32_t>(id));
      auto side = sides.find(w[1]);
      if (!d || side == sides.end()) return "bardock 3000|3003 left|right|top|bottom";
      if (!d->isAreaAllowed(side->second)) return "bar " + w[0] + " cannot dock " + w[1];
      d->setFloating(false);
      frame->addDockWidget(side->second, d);
      QApplication::processEvents();
      return {};
    }
    if (verb == "bardrag" && (w.size() == 3 || (w.size() == 4 && w[3] == "esc")) && to_int(w[0], id)) {
      // Press on the splitter's middle, move by DX DY, [Esc], release.
      CResizeBar* bar = frame->resize_bar(static_cast<uint32_t>(id));
      int dx = 0, dy = 0;
      if (!bar || !to_int(w[1], dx) || !to_int(w[2], dy)) return "bardrag 3000|3003 DX DY [esc]";
      QApplication::processEvents();
      QWidget* h = bar->holder();
      const QPoint g = bar->SplitterCentre();
      auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(h->mapFromGlobal(at)), QPointF(at), b, held, Qt::NoModifier);
        QApplication::sendEvent(h, &e);
      };
      send(QEvent::MouseButtonPress, g, Qt::LeftButton, Qt::LeftButton);
      if (!bar->tracking()) return "bar " + w[0] + " has no splitter there";
      send(QEvent::MouseMove, g + QPoint(dx, dy), Qt::NoButton, Qt::LeftButton);
      if (w.size() == 4) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(h, &esc);
      }
      send(QEvent::MouseButtonRelease, g + QPoint(dx, dy), Qt::LeftButton, Qt::NoButton);
      QApplication::processEvents();
      return {};
    }
    if (verb == "bartoggle" && w.size() == 2 && to_int(w[0], id)) {
      CResizeBar* bar = frame->resize_bar(static_cast<uint32_t>(id));
      int mode = 0;
      if (!bar || !to_int(w[1], mode)) return "bartoggle 3000|3003 MODE";
      bar->ToggleDocking(mode);
      // The activation (2035) comes after the layout.
      QApplication::processEvents();
      QApplication::processEvents();
      return {};
    }
    taken = false;
    return {};
  }

  // The analysis windows over the probe's model (made with the frame).
  std::unique_ptr<AnalysisViews> views;
  // The save dialogs answered by "answer file PATH" (once), else cancelled.
  struct ProbeGraphHost : FrameGraphHost {
    ProbeGraphHost(AnalysisViews& v, ProjectPrompts& p) : FrameGraphHost(v), prompts(p) {}
    ProjectPrompts& prompts;
    bool BitmapFileName(std::string& path) override { return take(path); }
    bool take(std::string& path) {
      if (prompts.file.empty()) return false;
      path = kzsys::to_native(prompts.file);
      prompts.file.clear();
      return true;
    }
  };
  struct ProbeListHost : FrameListHost {
    ProbeListHost(AnalysisViews& v, ProjectPrompts& p) : FrameListHost(v), prompts(p) {}
    ProjectPrompts& prompts;
    bool CsvFileName(const std::string& proposed, std::string& path) override {
      out({"csvname " + proposed});
      if (prompts.file.empty()) return false;
      path = kzsys::to_native(prompts.file);
      prompts.file.clear();
      return true;
    }
  };
  // The call tree's save name from "answer file", its second function
  // (dialog 721) from "answer second NAME" when one is given.
  struct ProbeTreeHost : FrameTreeHost {
    ProbeTreeHost(AnalysisViews& v, ProjectPrompts& p, std::string& second) : FrameTreeHost(v), prompts(p), second(second) {}
    ProjectPrompts& prompts;
    std::string& second;
    bool TextFileName(const std::string&, std::string& path) override {
      out({"textname"});
      if (prompts.file.empty()) return false;
      path = kzsys::to_native(prompts.file);
      prompts.file.clear();
      return true;
    }
    AnaFunction* SecondFunction(AnaFunction* pressed, bool show_external) override {
      if (second.empty()) return FrameTreeHost::SecondFunction(pressed, show_external);
      const std::string name = second;
      second.clear();
      for (const auto& f : views_.model().functions())
        if (f->name == name) return f.get();
      return nullptr;
    }
  };
  // The static check's save name from "answer file" (the proposed name shown).
  struct ProbeReportHost : FrameReportHost {
    ProbeReportHost(AnalysisViews& v, ProjectPrompts& p) : FrameReportHost(v), prompts(p) {}
    ProjectPrompts& prompts;
    bool SaveFileName(const std::string& proposed, std::string& path) override {
      out({"savename " + proposed});
      if (prompts.file.empty()) return false;
      path = kzsys::to_native(prompts.file);
      prompts.file.clear();
      return true;
    }
  };
  std::string second_function;
  void make_views() {
    views = std::make_unique<AnalysisViews>(*frame, model, layout);
    views->tree_host = std::make_unique<ProbeTreeHost>(*views, project_prompts, second_function);
    views->graph_host = std::make_unique<ProbeGraphHost>(*views, project_prompts);
    views->list_host = std::make_unique<ProbeListHost>(*views, project_prompts);
    views->report_host = std::make_unique<ProbeReportHost>(*views, project_prompts);
    views->state.show_external = show_external;
    views->state.selected = selected;
    views->globals = &globals;
    views->stack_settings = [this] {
      StackRunSettings s = stack;
      s.tool_root = kzsys::to_native(state.tool_root);
      return s;
    };
    views->analyse = [](std::vector<CSourcePathInfo> sources) {
      std::string l = "analyse";
      for (const CSourcePathInfo& s : sources) l += " " + s.full_path;
      out({l});
    };
    views->request = [](uint32_t command, AnaFunction* f) {
      out({"request " + std::to_string(command) + " " + (f ? f->name : std::string("-"))});
      return true;
    };
  }

  static GraphRect rect_of(const std::vector<std::string>& w, size_t at, bool& ok) {
    int v[4];
    ok = w.size() >= at + 4;
    for (int i = 0; ok && i < 4; ++i) ok = to_int(w[at + static_cast<size_t>(i)], v[i]);
    return ok ? GraphRect{v[0], v[1], v[2], v[3]} : GraphRect{};
  }
  static std::string rect_text(const GraphRect& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
  }
  static bool write_lines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream f(path, std::ios::binary);
    for (const std::string& l : lines) f << l << '\n';
    return static_cast<bool>(f);
  }

  // tiles, zoom (no window); graph..., rows list, rowclick list, colclick,
  // print, view (the window's analysis views).
  // The text reports and the call tree: view tree|report KIND, text,
  // textkey, textformat, textsel, textclick, rows calltree, rowclick calltree, activate.
  std::string text_view_verb(const std::string& verb, const std::vector<std::string>& w, bool& taken) {
    taken = true;
    const bool mine = (verb == "view" && !w.empty() && (w[0] == "tree" || w[0] == "report")) || verb == "text" ||
                      verb == "logic" || verb == "logicpress" || verb == "logicrec" ||
                      verb == "textkey" || verb == "textformat" || verb == "textsel" || verb == "textclick" || verb == "activate" ||
                      ((verb == "rows" || verb == "rowclick") && !w.empty() && w[0] == "calltree") ||
                      (verb == "print" && views && views->ActiveView() &&
                       (views->ActiveView() == views->tree() || dynamic_cast<CReportView*>(views->ActiveView()) ||
                        dynamic_cast<CLogicView*>(views->ActiveView())));
    if (!mine) {
      taken = false;
      return {};
    }
    if (!frame) return "no frame: run frame first";
    if (!views) make_views();
    if (verb == "view") {
      views->state.show_external = show_external;
      QWidget* v = nullptr;
      if (w[0] == "tree" && w.size() == 1) {
        v = views->Open("CGraphTDoc");
      } else if (w[0] == "report" && w.size() == 2) {
        static const std::map<std::string, ReportKind> kinds = {
            {"argcheck", ReportKind::kArgumentCheck}, {"arggraph", ReportKind::kArgumentGraph},
            {"const", ReportKind::kConstCheck},       {"inline", ReportKind::kInlineCheck},
            {"static", ReportKind::kStaticCheck},     {"dupfunc", ReportKind::kDuplicateFunction},
            {"global", ReportKind::kGlobalVariable},  {"summary", ReportKind::kFunctionSummary},
            {"xref", ReportKind::kCrossReference}};
        auto it = kinds.find(w[1]);
        if (it == kinds.end()) return "view report argcheck|arggraph|const|inline|static|dupfunc|global|summary|xref";
        v = views->OpenReport(it->second);
      } else {
        return "view tree | view report KIND";
      }
      if (v)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget())) sub->showMaximized();
      QApplication::processEvents();
      return {};
    }
    if (verb == "activate" && w.size() == 1) {
      for (QMdiSubWindow* sub : frame->mdi()->subWindowList(QMdiArea::CreationOrder))
        if (sub->property("docClass").toString().toStdString() == w[0]) {
          frame->mdi()->setActiveSubWindow(sub);
          QApplication::processEvents();
          return {};
        }
      return "activate: no window of " + w[0];
    }
    if (verb == "print") {
      int v[5] = {4800, 6600, 10, 20, 600};
      if (w.size() != 1 && w.size() != 6) return "print FILE [HORZ VERT CW LH DPI]";
      for (size_t i = 1; i < w.size(); ++i)
        if (!to_int(w[i], v[i - 1]) || v[i - 1] < 0) return "print FILE [HORZ VERT CW LH DPI]";
      kzprint::RecordingSurface surface(v[0], v[1], v[2], v[3], v[4]);
      QWidget* active = views->ActiveView();
      auto* chart = dynamic_cast<CLogicView*>(active);
      const int pages = active == views->tree() ? views->tree()->Print(surface, !state.english_texts)
                        : chart                 ? chart->Print(surface, !state.english_texts)
                                                : dynamic_cast<CReportView*>(active)->Print(surface);
      if (!write_lines(w[0], surface.lines)) return "print: cannot write " + w[0];
      out({"printed " + std::to_string(pages)});
      return {};
    }
    if (verb == "rows" || verb == "rowclick") {
      CGraphTView* tree = views->tree();
      if (!tree) return "no call tree window";
      // Depth first, collapsed items too.
      std::vector<std::pair<QTreeWidgetItem*, int>> rows;
      std::vector<std::pair<QTreeWidgetItem*, int>> stack;
      for (int i = tree->topLevelItemCount(); i-- > 0;) stack.push_back({tree->topLevelItem(i), 0});
      while (!stack.empty()) {
        auto top = stack.back();
        stack.pop_back();
        rows.push_back(top);
        for (int i = top.first->childCount(); i-- > 0;) stack.push_back({top.first->child(i), top.second + 1});
      }
      if (verb == "rows" && w.size() == 1) {
        for (size_t i = 0; i < rows.size(); ++i) {
          QTreeWidgetItem* it = rows[i].first;
          std::string l = "row " + std::to_string(i) + " " + std::to_string(rows[i].second) + " " +
                          std::to_string(tree->ImageOf(it)) + " " + cp(it->text(0));
          if (it == tree->currentItem()) l += " caret";
          if (it->isExpanded()) l += " expanded";
          out({l});
        }
        return {};
      }
      int n = 0;
      if (w.size() >= 2 && w.size() <= 3 && to_int(w[1], n) && n >= 0 && static_cast<size_t>(n) < rows.size()) {
        QTreeWidgetItem* it = rows[static_cast<size_t>(n)].first;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(tree->parentWidget())) frame->mdi()->setActiveSubWindow(sub);
        const std::string mode = w.size() == 3 ? w[2] : "";
        if (mode == "right") {
          tree->RightPress(it, tree->viewport()->mapToGlobal(tree->visualItemRect(it).center()));
        } else if (mode.empty() || mode == "double") {
          tree->setCurrentItem(it);
          if (mode == "double") it->setExpanded(!it->isExpanded());
        } else {
          return "rowclick calltree N [double|right]";
        }
        QApplication::processEvents();
        return {};
      }
      return "rows calltree | rowclick calltree N [double|right]";
    }
    if (verb == "logic" || verb == "logicpress" || verb == "logicrec") {
      auto* chart = dynamic_cast<CLogicView*>(views->ActiveView());
      if (!chart) return "no logic chart is active";
      const CLogicDoc& d = chart->doc();
      int a = 0, b = 0;
      if (verb == "logic" && (w.empty() || (w.size() == 2 && to_int(w[0], a) && to_int(w[1], b)))) {
        if (w.empty()) a = 0, b = INT_MAX;
        out({"logic rows=" + std::to_string(d.row_count()) + " width=" + std::to_string(d.max_width()) +
             " shift=" + std::to_string(d.scroll_shift()) + " top=" + std::to_string(chart->top_row()) +
             " left=" + std::to_string(chart->left_column()) + " groups=" + std::to_string(d.hit_group_count())});
        for (size_t i = 0; i < d.lines().size(); ++i) {
          const LogicLine& l = d.lines()[i];
          if (l.row < a || l.row > b) continue;
          std::string t = "line " + std::to_string(l.row) + " " + std::to_string(l.depth) + " " +
                          std::to_string(l.kind) + " " + std::to_string(l.flags) + " \"" + LogicPrefix(l) + "\" \"" +
                          l.text + "\"";
          if (l.hit) t += d.InCurrentGroup(i) ? " current" : " hit";
          if (l.bold) t += " bold";
          if (l.missing) t += " missing";
          out({t});
        }
        return {};
      }
      if (verb == "logicpress" && w.size() == 2 && to_int(w[0], a) && to_int(w[1], b)) {
        const QPoint at((a - chart->left_column()) * chart->cell_width() + 1, (b - chart->top_row()) * chart->row_height() + 1);
        chart->RightPress(at, chart->viewport()->mapToGlobal(at));
        QApplication::processEvents();
        return {};
      }
      if (verb == "logicrec" && (w.size() == 1 || w.size() == 3)) {
        int cw = 6, lh = 12;
        if (w.size() == 3 && (!to_int(w[1], cw) || !to_int(w[2], lh))) return "logicrec FILE [CW LH]";
        LogicRecorder rec;
        chart->DrawRows(rec, cw, lh);
        if (!write_lines(w[0], rec.lines)) return "logicrec: cannot write " + w[0];
        out({"recorded " + std::to_string(rec.lines.size())});
        return {};
      }
      return "logic [FROM TO] | logicpress COL ROW | logicrec FILE [CW LH]";
    }
    auto* report = dynamic_cast<CReportView*>(views->ActiveView());
    if (!report) return "no text report is active";
    if (verb == "textformat" && w.empty()) {
      // The lines whose first character is not in the view's plain format.
      for (QTextBlock b = report->document()->begin(); b.isValid(); b = b.next()) {
        if (b.text().isEmpty()) continue;
        QTextCursor c(b);
        c.movePosition(QTextCursor::NextCharacter);
        const QTextCharFormat f = c.charFormat();
        const bool bold = f.fontWeight() >= QFont::Bold;
        const bool coloured = f.hasProperty(QTextFormat::ForegroundBrush);
        if (!bold && !coloured) continue;
        const QStringList families = f.fontFamilies().toStringList();
        out({"format " + std::to_string(b.blockNumber()) + " bold=" + (bold ? "1" : "0") + " color=" +
             (coloured ? f.foreground().color().name().toStdString() : "-") +
             " face=" + (families.isEmpty() ? "-" : cp(families.front()))});
      }
      return {};
    }
    if (verb == "text" && w.empty()) {
      for (QTextBlock b = report->document()->begin(); b.isValid(); b = b.next()) out({"| " + cp(b.text())});
      const QTextCursor c = report->textCursor();
      out({"text lines=" + std::to_string(report->LineCount()) + " sel=" + std::to_string(c.selectionStart()) + "," +
           std::to_string(c.selectionEnd() - c.selectionStart())});
      return {};
    }
    if (verb == "textkey" && w.size() == 1) {
      static const std::map<std::string, int> keys = {
          {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},         {"Up", Qt::Key_Up},
          {"Down", Qt::Key_Down},     {"Delete", Qt::Key_Delete},       {"Backspace", Qt::Key_Backspace},
          {"Return", Qt::Key_Return}, {"End", Qt::Key_End},             {"Home", Qt::Key_Home},
          {"F1", Qt::Key_F1}};
      int key = 0;
      QString text;
      if (auto it = keys.find(w[0]); it != keys.end()) {
        key = it->second;
        if (key == Qt::Key_Return) text = "\r";
        if (key == Qt::Key_Backspace) text = QString(QChar(8));
      } else if (w[0].size() == 1) {
        key = QChar(w[0][0]).toUpper().unicode();
        text = QString::fromStdString(w[0]);
      } else {
        return "textkey Left|Right|Up|Down|Delete|Backspace|Return|End|Home|CHAR";
      }
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
      QApplication::sendEvent(report, &press);
      QApplication::processEvents();
      return {};
    }
    int a = 0, b = 0;
    if (verb == "textsel" && w.size() == 2 && to_int(w[0], a) && to_int(w[1], b) && a >= 0 && b >= 0) {
      QTextCursor c(report->document());
      const int end = report->document()->characterCount() - 1;
      c.setPosition(std::min(a, end));
      c.setPosition(std::min(a + b, end), QTextCursor::KeepAnchor);
      report->setTextCursor(c);
      return {};
    }
    if (verb == "textclick" && w.size() == 2 && to_int(w[0], a) && a >= 0) {
      if (w[1] == "double") report->JumpAtLine(a);
      else if (w[1] == "right") report->ContextMenuAt(report->mapToGlobal(QPoint(5, 5)));
      else return "textclick N double|right";
      QApplication::processEvents();
      return {};
    }
    return "bad arguments for " + verb;
  }

  std::string graph_verb(const std::string& verb, const std::vector<std::string>& w, bool& taken) {
    taken = true;
    {
      std::string e = text_view_verb(verb, w, taken);
      if (taken) return e;
      taken = true;
    }
    if (verb == "tiles" && (w.size() == 4 || w.size() == 8)) {
      int W = 0, H = 0, tw = 0, th = 0;
      const bool no_extent = w[0] == "-";
      if ((!no_extent && (!to_int(w[0], W) || !to_int(w[1], H))) || !to_int(w[2], tw) || !to_int(w[3], th))
        return "tiles W|- H TW TH [L T R B]";
      ensure_qt();
      CTileGrid grid;
      grid.SetTileSize(tw, th);
      try {
        if (!no_extent) grid.SetExtent(W, H);
        for (size_t i = 0; i < grid.tiles().size(); ++i) out({"tile " + std::to_string(i) + " " + rect_text(grid.tiles()[i].rect)});
        if (w.size() == 8) {
          bool ok = false;
          const GraphRect r = rect_of(w, 4, ok);
          if (!ok) return "tiles: bad rectangle";
          std::string line = std::string("visible ") + (grid.UpdateVisible(r) ? "1" : "0");
          for (size_t i = 0; i < grid.tiles().size(); ++i)
            if (grid.tiles()[i].in_use) line += " " + std::to_string(i);
          out({line});
        }
      } catch (const GraphError& e) {
        out({"thrown " + std::to_string(e.code)});
      }
      return {};
    }
    if (verb == "zoom" && w.size() == 3) {
      int z = 0, x = 0, y = 0;
      if (!to_int(w[0], z) || !to_int(w[1], x) || !to_int(w[2], y)) return "zoom Z X Y";
      CMarkList m;
      m.SetZoom(z);
      const GraphSize s = GetZoomScale(z);
      const GraphPoint v = m.MarkToView(x, y), k = m.ViewToMark(x, y);
      out({"scale " + std::to_string(s.cx) + " " + std::to_string(s.cy)});
      out({"toview " + std::to_string(v.x) + " " + std::to_string(v.y)});
      out({"tomark " + std::to_string(k.x) + " " + std::to_string(k.y)});
      return {};
    }
    if (verb == "nodelist" && !w.empty()) {
      // Dialog 720 over a root NAME:FLAGS and its entries (the root among
      // them), run with the queued steps.
      if (!frame) return "no frame: run frame first";
      std::vector<std::unique_ptr<CallNodeEntry>> entries;
      for (const std::string& e : w) {
        const size_t colon = e.rfind(':');
        int flags = 0;
        if (colon == std::string::npos || !to_int(e.substr(colon + 1), flags)) return "nodelist NAME:FLAGS...";
        entries.push_back(std::make_unique<CallNodeEntry>());
        entries.back()->name = e.substr(0, colon);
        entries.back()->flags = static_cast<uint32_t>(flags);
      }
      for (auto& e : entries) entries.front()->entries.push_back(e.get());
      CCallNodeListDlg d(frame.get());
      d.root = entries.front().get();
      const int r = d.do_modal();
      out({"nodelist " + std::string(r == kzui::kIdOk ? "ok" : "cancel") + " " + (d.chosen ? d.chosen->name : "-")});
      return {};
    }
    const bool mine = verb == "graph" || verb == "graphrec" || verb == "graphclick" || verb == "graphmove" ||
                      verb == "graphtip" || verb == "graphscroll" || verb == "colclick" || verb == "print" || verb == "view" ||
                      ((verb == "rows" || verb == "rowclick") && !w.empty() && w[0] == "list");
    if (!mine) {
      taken = false;
      return {};
    }
    if (!frame) return "no frame: run frame first";
    if (!views) make_views();
    if (verb == "view" && w.size() == 1 && (w[0] == "graph" || w[0] == "list")) {
      views->state.show_external = show_external;
      QWidget* v = views->Open(w[0] == "graph" ? "CAnaDoc" : "CFunctionListDoc");
      if (v)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget())) sub->showMaximized();
      QApplication::processEvents();
      return {};
    }
    if (verb == "print" && (w.size() == 1 || w.size() == 6)) {
      int v[5] = {4800, 6600, 10, 20, 600};
      for (size_t i = 1; i < w.size(); ++i)
        if (!to_int(w[i], v[i - 1]) || v[i - 1] < 0) return "print FILE [HORZ VERT CW LH DPI]";
      kzprint::RecordingSurface surface(v[0], v[1], v[2], v[3], v[4]);
      QWidget* active = views->ActiveView();
      int pages = 0;
      if (active && active == views->graph()) pages = views->graph()->Print(surface);
      else if (active && active == views->list()) pages = views->list()->Print(surface, !state.english_texts);
      else return "print: no graph or list window is active";
      if (!write_lines(w[0], surface.lines)) return "print: cannot write " + w[0];
      out({"printed " + std::to_string(pages)});
      return {};
    }
    if (verb == "rows" || verb == "rowclick" || verb == "colclick") {
      CFuncListViewEx* list = views->list();
      if (!list) return "no function list";
      if (verb == "rows" && w.size() == 1) {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
          QTreeWidgetItem* it = list->topLevelItem(i);
          std::vector<std::string> f{"row " + std::to_string(i) + " " + (it->isSelected() ? "selected" : "-")};
          for (int c = 0; c < 7; ++c) f.push_back(it->text(c).toStdString());
          out(f);
        }
        return {};
      }
      int n = 0;
      if (verb == "colclick" && w.size() == 1 && to_int(w[0], n)) {
        list->ColumnClick(n);
        return {};
      }
      if (verb == "rowclick" && (w.size() == 2 || w.size() == 3) && to_int(w[1], n) && n >= 0 &&
          n < list->topLevelItemCount()) {
        const std::string mode = w.size() == 3 ? w[2] : "";
        QTreeWidgetItem* it = list->topLevelItem(n);
        if (mode == "right") {
          list->setCurrentItem(it);
          list->ContextMenu(list->viewport()->mapToGlobal(list->visualItemRect(it).center()));
        } else {
          list->setCurrentItem(it);
          if (mode == "double") emit list->itemDoubleClicked(it, 0);
          else if (!mode.empty()) return "rowclick list N [double|right]";
        }
        QApplication::processEvents();
        return {};
      }
      return "rows list | rowclick list N [double|right] | colclick N";
    }
    CAnaView* g = views->graph();
    if (!g) return "no call graph window";
    if (verb == "graph" && w.empty()) {
      const GraphSize size = g->graph_size();
      const GraphPoint sc = g->scroll_position();
      out({"graph zoom=" + std::to_string(g->zoom()) + " font=" + std::to_string(g->font_height()) +
           " level=" + std::to_string(g->focus_level()) + " size=" + std::to_string(size.cx) + "," +
           std::to_string(size.cy) + " scroll=" + std::to_string(sc.x) + "," + std::to_string(sc.y) +
           " marks=" + std::to_string(g->marks().marks().size())});
      for (const auto& [f, r] : g->drawing().Boxes()) {
        std::string l = "node " + f->name + " " + rect_text(r);
        if (f == views->state.selected) l += " selected";
        if (f == views->state.hovered) l += " hover";
        if (g->focus_level() != 0 && f == g->drawing().focus_function) l += " focus";
        out({l});
      }
      return {};
    }
    if (verb == "graphrec" && (w.size() == 1 || w.size() == 3)) {
      int cw = 6, lh = 12;
      if (w.size() == 3 && (!to_int(w[1], cw) || !to_int(w[2], lh))) return "graphrec FILE [CW LH]";
      RecordingPainter rec(cw, lh);
      try {
        g->DrawWhole(rec);
      } catch (const GraphError& e) {
        out({"thrown " + std::to_string(e.code)});
      }
      if (!write_lines(w[0], rec.lines)) return "graphrec: cannot write " + w[0];
      out({"recorded " + std::to_string(rec.lines.size())});
      return {};
    }
    int x = 0, y = 0;
    if ((verb == "graphclick" || verb == "graphmove") && w.size() >= 2 && to_int(w[0], x) && to_int(w[1], y)) {
      if (verb == "graphmove" && w.size() == 2) {
        g->Move(x, y);
      } else {
        const std::string mode = w.size() == 3 ? w[2] : "";
        CAnaView::Press p = mode.empty()        ? CAnaView::Press::left
                            : mode == "right"   ? CAnaView::Press::right
                            : mode == "double"  ? CAnaView::Press::left_double
                            : mode == "rdouble" ? CAnaView::Press::right_double
                                                : CAnaView::Press::left;
        if (!mode.empty() && mode != "right" && mode != "double" && mode != "rdouble")
          return "graphclick X Y [right|double|rdouble]";
        g->Click(x, y, p);
      }
      QApplication::processEvents();
      return {};
    }
    if (verb == "graphscroll" && w.size() == 2 && to_int(w[0], x) && to_int(w[1], y)) {
      g->ScrollViewTo(x, y);
      QApplication::processEvents();
      return {};
    }
    if (verb == "graphtip" && w.empty()) {
      const std::string tip = g->HoverTip();
      out({tip.empty() ? std::string("graphtip none") : "graphtip " + tip});
      return {};
    }
    return "bad arguments for " + verb;
  }

  // The class windows over the probe's class and namespace models (made
  // with the frame).
  std::unique_ptr<ClassViews> class_views;
  struct ProbeClassHost : FrameClassHost {
    ProbeClassHost(ClassViews& v, ProjectPrompts& p) : FrameClassHost(v), prompts(p) {}
    ProjectPrompts& prompts;
    bool BitmapFileName(const std::string& proposed, std::string& path) override {
      out({"bmpname " + proposed});
      if (prompts.file.empty()) return false;
      path = kzsys::to_native(prompts.file);
      prompts.file.clear();
      return true;
    }
    // The request goes on to the frame's class source request and the
    // probe's analysis windows.
    void ClassSource(uint32_t id) override {
      out({"classsource " + std::to_string(id)});
      FrameClassHost::ClassSource(id);
    }
  };
  void make_class_views() {
    if (!views) make_views();
    class_views = std::make_unique<ClassViews>(*frame, classes, namespaces);
    class_views->analysis = views.get();
    class_views->host = std::make_unique<ProbeClassHost>(*class_views, project_prompts);
    if (g_max_extent > 0) class_views->max_extent = g_max_extent;
  }
  // The list of the active class window: the child of that id, else its
  // first list.
  QTreeWidget* class_list_of(QWidget* view, const std::string& id) {
    if (!view) return nullptr;
    for (QTreeWidget* t : view->findChildren<QTreeWidget*>())
      if (id.empty() || t->objectName().toStdString() == id) return t;
    return nullptr;
  }
  bool is_class_window(QWidget* v) const {
    return v && class_views &&
           (v == class_views->graph() || v == class_views->class_list() || v == class_views->namespace_list() ||
            dynamic_cast<ClassWindow*>(v) || dynamic_cast<CNameSpaceContentsView*>(v));
  }

  // view hier|classlist|namespaces, hier, hierclick, hierrec, ctl,
  // columns, colwidth, closeview; rows, rowclick and colclick of a class
  // window's lists; print of the hierarchy and the ruled lists.
  std::string class_window_verb(const std::string& verb, const std::vector<std::string>& w, bool& taken) {
    taken = false;
    const bool view_verb = verb == "view" && w.size() == 1 && (w[0] == "hier" || w[0] == "classlist" || w[0] == "namespaces");
    const bool own = view_verb || verb == "hier" || verb == "hierclick" || verb == "hierrec" || verb == "ctl" ||
                     verb == "columns" || verb == "colwidth" || verb == "closeview";
    const bool shared = verb == "rows" || verb == "rowclick" || verb == "colclick" || verb == "print";
    if (!own && !shared) return {};
    if (!frame) {
      if (!own) return {};
      taken = true;
      return "no frame: run frame first";
    }
    if (!class_views) make_class_views();
    QWidget* active = class_views->ActiveView();
    if (shared && !is_class_window(active)) return {};
    taken = true;
    if (view_verb) {
      QWidget* v = class_views->Open(w[0] == "hier" ? "CClassGraphDoc" : w[0] == "classlist" ? "CClassListDoc" : "CNamespaceDoc");
      if (v)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget())) sub->showMaximized();
      QApplication::processEvents();
      return {};
    }
    if (verb == "closeview" && w.empty()) {
      if (!active) return "closeview: no window";
      class_views->Close(active);
      QApplication::processEvents();
      return {};
    }
    if (verb == "ctl" && (w.size() == 1 || (w.size() == 2 && w[1] == "click"))) {
      if (!active) return "ctl: no window";
      for (QWidget* c : active->findChildren<QWidget*>()) {
        if (c->objectName().toStdString() != w[0]) continue;
        if (w.size() == 2) {
          // ctl ID click: presses a button of the window.
          auto* b = qobject_cast<QAbstractButton*>(c);
          if (!b) return "ctl: no button " + w[0];
          b->click();
          QApplication::processEvents();
          return {};
        }
        std::string text;
        if (auto* l = qobject_cast<QLabel*>(c)) text = l->text().toStdString();
        else if (auto* e = qobject_cast<QLineEdit*>(c)) text = e->text().toStdString();
        else if (auto* b = qobject_cast<QAbstractButton*>(c)) text = b->text().toStdString();
        out({"ctl " + w[0] + " shown=" + flag_of(c->isVisible()) + " enabled=" + flag_of(c->isEnabled()) + " " + text});
        return {};
      }
      return "ctl: no child " + w[0];
    }
    if (verb == "rows" || verb == "rowclick" || verb == "colclick" || verb == "columns" || verb == "colwidth") {
      std::vector<std::string> a = w;
      if (verb != "colclick" && verb != "columns" && verb != "colwidth") {
        if (a.empty() || a[0] != "list") return "rows|rowclick list [ID] ...";
        a.erase(a.begin());
      }
      // An id first when more words follow than the verb needs.
      const size_t need = verb == "rows" || verb == "columns" ? 0 : verb == "colwidth" ? 2 : 1;
      std::string id;
      if (a.size() > need && !(verb == "rowclick" && a.size() == need + 1 && (a.back() == "double" || a.back() == "right"))) {
        id = a[0];
        a.erase(a.begin());
      }
      QTreeWidget* list = class_list_of(active, id);
      if (!list) return "no list " + id;
      if (verb == "rows" && a.empty()) {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
          QTreeWidgetItem* it = list->topLevelItem(i);
          std::vector<std::string> f{"row " + std::to_string(i) + " " + (it->isSelected() ? "selected" : "-")};
          for (int c = 0; c < list->columnCount(); ++c) f.push_back(it->text(c).toStdString());
          out(f);
        }
        return {};
      }
      if (verb == "columns" && a.empty()) {
        const QFontMetrics fm(list->header()->font());
        for (int c = 0; c < list->columnCount(); ++c) {
          const QString h = list->headerItem()->text(c);
          out({"column " + std::to_string(c) + " " + std::to_string(list->columnWidth(c)), h.toStdString(),
               std::to_string(fm.horizontalAdvance(h))});
        }
        return {};
      }
      int n = 0, width = 0;
      if (verb == "colwidth" && a.size() == 2 && to_int(a[0], n) && to_int(a[1], width)) {
        list->setColumnWidth(n, width);
        return {};
      }
      if (verb == "colclick" && a.size() == 1 && to_int(a[0], n)) {
        if (auto* cl = dynamic_cast<CClassListView*>(active)) cl->ColumnClick(n);
        else emit list->header()->sectionClicked(n);
        return {};
      }
      if (verb == "rowclick" && (a.size() == 1 || a.size() == 2) && to_int(a[0], n) && n >= 0 && n < list->topLevelItemCount()) {
        const std::string mode = a.size() == 2 ? a[1] : "";
        QTreeWidgetItem* it = list->topLevelItem(n);
        list->setCurrentItem(it);
        it->setSelected(true);
        emit list->itemClicked(it, 0);
        if (mode == "double") emit list->itemDoubleClicked(it, 0);
        else if (mode == "right") emit list->customContextMenuRequested(list->visualItemRect(it).center());
        else if (!mode.empty()) return "rowclick list [ID] N [double|right]";
        QApplication::processEvents();
        return {};
      }
      return "bad arguments for " + verb;
    }
    if (verb == "print" && (w.size() == 1 || w.size() == 6)) {
      int v[5] = {4800, 6600, 10, 20, 600};
      for (size_t i = 1; i < w.size(); ++i)
        if (!to_int(w[i], v[i - 1]) || v[i - 1] < 0) return "print FILE [HORZ VERT CW LH DPI]";
      kzprint::RecordingSurface surface(v[0], v[1], v[2], v[3], v[4]);
      int pages = 0;
      if (active == class_views->graph()) pages = class_views->graph()->Print(surface);
      else if (active == class_views->class_list()) pages = class_views->class_list()->Print(surface);
      else if (auto* c = dynamic_cast<CNameSpaceContentsView*>(active)) pages = c->Print(surface);
      else return "print: this window does not print";
      if (!write_lines(w[0], surface.lines)) return "print: cannot write " + w[0];
      out({"printed " + std::to_string(pages)});
      return {};
    }
    CClassGraphView* g = class_views->graph();
    if (!g) return "no class hierarchy window";
    if (verb == "hier" && w.empty()) {
      ClassHierarchyPicture& p = g->picture();
      const CClassGraphDoc& d = g->doc();
      const GraphSize size = g->picture_size();
      const GraphPoint sc = g->scroll_position();
      out({"hierview zoom=" + std::to_string(g->zoom()) + " font=" + std::to_string(p.font_height) + " cw=" +
           std::to_string(p.char_w) + " ch=" + std::to_string(p.char_h) + " size=" + std::to_string(size.cx) + "," +
           std::to_string(size.cy) + " scroll=" + std::to_string(sc.x) + "," + std::to_string(sc.y)});
      out({"hierdoc focus=" + std::to_string(d.focus_level()) + " current=" + std::to_string(d.current_class) +
           " highlight=" + std::to_string(d.highlighted_class) + " hidden=" + flag_of(d.show_hidden()) +
           " count=" + std::to_string(d.class_count()) + " shown=" + std::to_string(d.shown_count()) +
           " levels=" + std::to_string(d.level_count())});
      for (const ClassGraphRecord& r : d.shown()) {
        const GraphNode* n = d.FindNode(r.id);
        if (!n) continue;
        std::string l = "node " + std::to_string(n->id) + " " + n->name + " level=" + std::to_string(n->level) + " " +
                        std::to_string(n->box.x) + " " + std::to_string(n->box.y) + " " + std::to_string(n->box.width) +
                        " " + std::to_string(n->box.height);
        if (n->hidden) l += " hidden";
        if (d.focus_level() != 0 && n->id == d.focus_class()) l += " focus";
        out({l});
      }
      return {};
    }
    int x = 0, y = 0;
    if (verb == "hierclick" && (w.size() == 2 || w.size() == 3) && to_int(w[0], x) && to_int(w[1], y)) {
      const std::string mode = w.size() == 3 ? w[2] : "left";
      if (mode != "left" && mode != "right") return "hierclick X Y [right|left]";
      g->Click(x, y, mode == "right" ? CClassGraphView::Press::right : CClassGraphView::Press::left);
      QApplication::processEvents();
      return {};
    }
    if (verb == "hierrec" && (w.size() == 1 || w.size() == 3)) {
      int cw = 7, lh = 12;
      if (w.size() == 3 && (!to_int(w[1], cw) || !to_int(w[2], lh))) return "hierrec FILE [CW LH]";
      RecordingPainter rec(cw, lh);
      try {
        g->picture().DrawClassHierarchy(rec, false);
      } catch (const GraphError& e) {
        out({"thrown " + std::to_string(e.code)});
      }
      g->OnUpdate();
      if (!write_lines(w[0], rec.lines)) return "hierrec: cannot write " + w[0];
      out({"recorded " + std::to_string(rec.lines.size())});
      return {};
    }
    return "bad arguments for " + verb;
  }

  // "" when the line ran; else the error text.
  std::string run(std::vector<std::string> w) {
    const std::string verb = w[0];
    w.erase(w.begin());
    auto need = [&](size_t n) { return w.size() >= n; };
    {
      bool taken = false;
      std::string e = class_window_verb(verb, w, taken);
      if (taken) return e;
      e = graph_verb(verb, w, taken);
      if (taken) return e;
      e = window_verb(verb, w, taken);
      if (taken) return e;
    }
    if (verb == "answer" && w.size() == 3 && w[0] == "name") {
      dialogs.name_folder = win(w[1]);
      dialogs.name_name = w[2];
      return {};
    }
    if (verb == "answer" && w.size() >= 3 && w[0] == "files") {
      if (!to_int(w[1], dialogs.kind)) return "answer files K PATH...";
      dialogs.files.clear();
      for (size_t i = 2; i < w.size(); ++i) dialogs.files.push_back(win(w[i]));
      dialogs.given = true;
      return {};
    }
    if (verb == "wrapper") return wrapper_verb(w);
    if (verb == "opt") {
      // The editor side's verbs first, then the option sets'.
      bool opt_taken = false;
      std::string e = anaprobe::EditorOptVerb(frame.get(), w, editor_step, out, opt_taken);
      if (opt_taken) return e;
      return opt_verb(w);
    }
    if (verb == "dialog" && !w.empty()) {
      queue_dialog_steps(w);
      return {};
    }
    if (verb == "search" && (w.size() == 4 || (w.size() == 5 && w[4] == "case")) && (w[0] == "fwd" || w[0] == "back")) {
      int pos = 0;
      if (!to_int(w[3], pos)) return "search fwd|back TEXT PATTERN POS [case]";
      int64_t at = pos;
      const bool match_case = w.size() == 5;
      const int r = w[0] == "fwd" ? SearchForward(w[1], w[2], at, match_case) : SearchBackward(w[1], w[2], at, match_case);
      out({std::string(r ? "found " : "none ") + std::to_string(at)});
      return {};
    }
    if (verb == "answer" && w.size() == 2 && w[0] != "choose" && w[0] != "file" && w[0] != "second") {
      int a = 0, id = 0;
      if (!to_int(w[0], a) || !to_int(w[1], id)) return "answer N ID";
      prompts.by_id[id] = a;
      return {};
    }
    if (verb == "barstate" && w.empty()) {
      kzsettings::Profile p(kzsettings::Registry::user(), kAnalyserProfileKey);
      const int32_t count = p.get_int("BarState\\BS-Summary", "Bars", -1);
      if (count < 0) return out({"none"}), std::string();
      for (int32_t n = 0; n < count; ++n) {
        const std::string section = "BarState\\BS-Bar" + std::to_string(n);
        std::vector<std::string> f{"bs " + std::to_string(n) + " " + std::to_string(p.get_int(section, "BarID", 0))};
        for (const char* key : {"Visible", "Floating", "XPos", "YPos", "Bars"}) {
          const int32_t v = p.get_int(section, key, INT32_MIN);
          if (v != INT32_MIN) f.back() += std::string(" ") + key + "=" + std::to_string(v);
        }
        const int32_t bars = p.get_int(section, "Bars", 0);
        for (int32_t i = 0; i < bars; ++i)
          f.back() += " Bar#" + std::to_string(i) + "=" + std::to_string(p.get_int(section, "Bar#" + std::to_string(i), 0));
        out(f);
      }
      return {};
    }
    if (verb == "profile" && w.size() == 3) {
      kzsettings::Profile p(kzsettings::Registry::user(), kAnalyserProfileKey);
      if (!p.write_string(w[0], w[1].c_str(), w[2].c_str())) return "profile: cannot write";
      return {};
    }
    if (verb == "profile" && w.size() == 2) {
      kzsettings::Profile p(kzsettings::Registry::user(), kAnalyserProfileKey);
      const std::string v = p.get_string(w[0], w[1], "\x01none");
      if (v == "\x01none") out({"none"});
      else out({"value", v});
      return {};
    }
    if (verb == "path") return path(w);
    if (verb == "layout") return layout_verb(w);
    if (verb == "report") return report_verb(w);
    if (verb == "stack" && w.size() == 2 && w[0] == "run") {
      AnaFunction* f = nullptr;
      std::string error;
      if (w[1] != "-" && !(f = find_function(w[1], error))) return "stack run: " + error;
      StackRunSettings settings = stack;
      settings.tool_root = kzsys::to_native(state.tool_root);
      StackRun run(model, settings, sink, prompts, [this](int id) { return text_of(id); });
      run.set_start_observer([](const std::vector<std::string>& argv) {
        std::vector<std::string> f{"run"};
        f.insert(f.end(), argv.begin(), argv.end());
        out(f);
      });
      ResetStackResults(model);
      out({"result", std::to_string(run.RunStackAnalysis(f))});
      for (auto& g : model.functions())
        if (g->stack_bytes != -1 || g->stack_incomplete)
          out({"stack", g->name, std::to_string(g->stack_bytes), std::to_string(g->stack_flags),
               g->max_route_caller ? g->max_route_caller->name : std::string("-")});
      return {};
    }
    if (verb == "state" && need(1)) return state_verb(w);
    if (verb == "classes" && w.empty()) {
      out({"build", std::to_string(classes.last_build_result())});
      for (const ClassSummaryRecord& r : classes.ExportClasses()) {
        const ClassNode* c = classes.FindClassById(r.id);
        auto ids = [](const std::vector<uint32_t>& v) {
          std::string t;
          for (size_t i = 0; i < v.size(); ++i) (t += i ? "," : "") += std::to_string(v[i]);
          return t;
        };
        out({"class", std::to_string(r.id), c->name, "level=" + std::to_string(r.level), "file=" + c->definition_file,
             "line=" + std::to_string(r.line), "keys=" + std::to_string(c->keys.size()), "bases=" + ids(r.base_ids),
             "derived=" + ids(r.derived_ids), "template=" + std::to_string(r.template_flag),
             "hidden=" + std::to_string(r.hidden)});
      }
      return {};
    }
    if (verb == "class" && w.size() == 2) return class_verb(w);
    if (verb == "namespaces" && w.empty()) {
      for (int32_t id : namespaces.ExportNamespaceIds())
        out({"namespace", std::to_string(id), namespaces.GetNamespaceDisplayName(id),
             "members=" + std::to_string(namespaces.ExportNamespaceMembers(id).size())});
      return {};
    }
    if (verb == "globals" && w.empty()) {
      globals.FreeGlobalsIndex();
      globals.BuildGlobalsIndex(model);
      for (const GlobalVariable& g : globals.entries()) {
        std::string fns;
        for (size_t i = 0; i < g.function_names.size(); ++i) (fns += i ? "|" : "") += g.function_names[i];
        out({"global", std::string(g.name), std::string(g.type_text), "written=" + std::to_string(g.written),
             "flags=" + std::to_string(g.flag3) + "," + std::to_string(g.flag4) + "," + std::to_string(g.flag2),
             "counts=" + std::to_string(g.kind3_count) + "," + std::to_string(g.kind1_count) + "," +
                 std::to_string(g.kind2_count),
             "functions=" + fns});
      }
      return {};
    }
    // "filewrite PATH TEXT": another program replaces the file (native path).
    if (verb == "filewrite" && w.size() == 2) {
      if (!kzsys::write_file_atomic(w[0], w[1])) return "filewrite: cannot write " + w[0];
      return {};
    }
    if (verb == "fileerror" && w.size() == 2 && (w[1] == "first" || w[1] == "export")) {
      int cause = 0;
      if (!to_int(w[0], cause)) return "fileerror: bad cause " + w[0];
      out({"id", std::to_string(FileErrorTextId(cause, w[1] == "export"))});
      return {};
    }
    if (verb == "fileerror" && w.size() == 3 && w[1] == "box") {
      int cause = 0;
      if (!to_int(w[0], cause)) return "fileerror: bad cause " + w[0];
      ReportFileException(cause, w[2], prompts, [this](int id) { return text_of(id); });
      return {};
    }
    if (verb == "string" && w.size() == 1) {
      int id = 0;
      if (!to_int(w[0], id)) return "string: bad id " + w[0];
      std::optional<std::string> t = prompts.strings.LoadResString(id, prompts);
      if (t) out({*t});
      return {};
    }
    if (verb == "toolout" && w.size() == 1) {
      int32_t state = 0;
      SplitResult r = SplitToolOutput(w[0], state);
      for (const std::string& l : r.lines)
        out({"line", std::to_string(MakeOutputLine(l).jump), std::to_string(l.size()), l});
      out({"rest", std::to_string(MakeOutputLine(r.rest).jump), std::to_string(r.rest.size()), r.rest});
      return {};
    }
    if (verb == "append" && need(1) && w.size() <= 2) {
      if (w.size() == 2 && w[1] != "keep") return "append: the second word is keep";
      collector.AppendToolOutput(w[0], w.size() == 2);
      out({"pending", collector.pending()});
      return {};
    }
    if (verb == "model") return model_verb(w);
    if (verb == "editor" && w.size() == 5) {
      // editor PROGRAM TEMPLATE DIR|- FILE|- LINE: the program's opening
      // through the outside editor, the start printed instead of made.
      int line = 0;
      if (!to_int(w[4], line)) return "editor: bad line " + w[4];
      struct PrintLauncher : AnaLauncher {
        bool Start(const std::vector<std::string>& argv, const std::string& cwd) override {
          std::vector<std::string> f = argv;
          f.insert(f.begin(), "start");
          if (!cwd.empty()) f.push_back("cwd=" + cwd);
          out(f);
          return true;
        }
      } launcher;
      struct PrintOpener : AnaEditorOpener {
        void Open(const std::optional<std::string>& f, int32_t l) override {
          out({"internal", f.value_or("-"), std::to_string(l)});
        }
      } internal;
      const ExternalEditor outside{"", w[0], w[2] == "-" ? std::string() : w[2], w[1]};
      const std::optional<std::string> file = w[3] == "-" ? std::nullopt : std::optional<std::string>(w[3]);
      OpenFileAtLine(state, true, outside, file, line, prompts, launcher, internal, nullptr,
                     [this](int id) { return text_of(id); });
      return {};
    }
    if (verb == "options" && need(1)) return options_verb(w);
    if (verb == "projectfile" && w.size() == 1) {
      state.project_file = kzsys::from_native(w[0]);
      return {};
    }
    if (verb == "settings" && need(1)) return settings_verb(w);
    if (verb == "project") {
      std::string e = project_verb(w);
      if (e.empty() && frame && w.size() == 1 && w[0] == "show") {
        // The window's view of the project.
        out({"open", flag(frame->project_open())});
        out({"modified", flag(app.modified)});
        out({"file", app.project.project_file.empty() ? "-" : app.project.project_file});
        for (const CSourcePathInfo& src : app.project.sources)
          if (src.kind == 0 || src.kind == 1) {
            std::string folder = app.project.output_dir;
            if (!folder.empty() && folder.back() != '\\') folder += '\\';
            out({"database", folder + RemoveExtension(src.file_name) + ".q"});
          }
      }
      return e;
    }
    if (verb == "app") return app_verb(w);
    if (verb == "history") return history_verb(w);
    if (verb == "run") return run_verb(w);
    if (verb == "signature") return signature_verb(w);
    if (verb == "answer" && w.size() == 2 && w[0] == "second") {
      second_function = w[1];
      return {};
    }
    if (verb == "answer" && w.size() == 2 && (w[0] == "choose" || w[0] == "file")) {
      (w[0] == "choose" ? project_prompts.choose : project_prompts.file) = w[1];
      return {};
    }
    if (verb == "answer" && w.size() == 1) {
      if (!to_int(w[0], prompts.answer)) return "answer: bad number " + w[0];
      return {};
    }
    if (verb == "tick" && w.size() == 1) {
      // tick MS: the event loop runs MS milliseconds, for the program's own
      // timers where no event tells that they fired (wait on an event where
      // there is one).
      int ms = 0;
      if (!to_int(w[0], ms) || ms < 0 || ms > 60000) return "tick MS (0 to 60000)";
      ensure_qt();
      QEventLoop loop;
      QTimer::singleShot(ms, &loop, &QEventLoop::quit);
      loop.exec();
      return {};
    }
    if (verb == "msglist" && w.size() >= 4) {
      // msglist KIND ID TEXT FLAG|- LINE...
      int kind = 0, text_id = 0;
      char* end = nullptr;
      long k = std::strtol(w[0].c_str(), &end, 0);
      if (w[0].empty() || *end) return "msglist: bad kind " + w[0];
      kind = static_cast<int>(k);
      if (!to_int(w[1], text_id)) return "msglist: bad id " + w[1];
      int32_t flag = 0;
      int32_t* flag_ptr = nullptr;
      if (w[3] != "-") {
        int f = 0;
        if (!to_int(w[3], f)) return "msglist: bad flag " + w[3];
        flag = f;
        flag_ptr = &flag;
      }
      std::vector<std::string> lines(w.begin() + 4, w.end());
      int r = ShowMessageList(kind, text_id, w[2], lines, flag_ptr, prompts, prompts);
      out({"result", std::to_string(r)});
      if (flag_ptr) out({"flag", std::to_string(flag)});
      return {};
    }
    if (verb == "ide" && w.size() == 2) {
      ide.project_file = kzsys::from_native(w[0]);
      ide.configuration = w[1];
      return {};
    }
    if ((verb == "macro" && (w.size() == 1 || w.size() == 2)) || (verb == "env" && w.empty())) {
      IdeContext c = ide;
      c.tool_root = state.tool_root;
      IdeEnvironment env(kzsettings::Registry::user(), c);
      if (verb == "macro") return one(env.ExpandIdeMacros(w[0], w.size() == 2 ? w[1] : std::string()));
      for (uint32_t i = 0, n = env.GetIdeEnvironmentCount(); i < n; ++i) {
        std::string name, value;
        env.GetIdeEnvironmentEntry(i, name, value);
        out({"env", name + "=" + value});
      }
      return {};
    }
    if (verb == "compiler" && need(1)) return compiler_verb(w);
    if (verb == "depth" && w.empty()) {
      ResetCallDepths(model);
      for (auto& f : model.functions()) {
        int32_t callees = CountCallees(*f);
        f->depth = ComputeCallDepth(model, *f);
        out({"depth", f->name, "callees=" + std::to_string(callees), "callers=" + std::to_string(CountCallers(*f)),
             "depth=" + std::to_string(f->depth), "reached=" + std::to_string(f->reached_count)});
      }
      return {};
    }
    if (verb == "pathinfo" && need(1) && w.size() <= 2) {
      int kind = -1;
      if (w.size() == 2 && !to_int(w[1], kind)) return "pathinfo: bad kind " + w[1];
      CSourcePathInfo info(w[0], kind);
      out({"kind", std::to_string(info.kind), "name", info.file_name, "base", info.GetBaseName()});
      return {};
    }
    if (verb == "demangle" && need(1) && w.size() <= 2) {
      int size = 1024;
      if (w.size() == 2 && (!to_int(w[1], size) || size < 0)) return "demangle: bad size " + w[1];
      DemangleResult r = DemangleName(w[0], static_cast<uint32_t>(size));
      out({"text", r.text});
      out({"error", std::to_string(r.error), "overflow", std::to_string(r.overflow), "required",
           std::to_string(r.required)});
      return {};
    }
    return "unknown command or bad arguments: " + verb;
  }

  AnaState state;
  IdeContext ide;

  static bool kind_of(const std::string& t, int& kind) { return to_int(t, kind) && kind >= 0 && kind < kCompilerKinds; }

  static std::vector<std::string> list_of(const std::string& v) {
    std::vector<std::string> l;
    size_t at = 0;
    while (!v.empty() && at <= v.size()) {
      size_t semi = v.find(';', at);
      if (semi == std::string::npos) semi = v.size();
      l.push_back(v.substr(at, semi - at));
      at = semi + 1;
    }
    return l;
  }

  std::string options_verb(const std::vector<std::string>& w) {
    int kind;
    if (!kind_of(w[0], kind)) return "options: bad kind " + w[0];
    OptionSet& o = state.options[kind];
    for (size_t i = 1; i < w.size(); ++i) {
      size_t eq = w[i].find('=');
      if (eq == std::string::npos) return "options: FIELD=VALUE expected: " + w[i];
      std::string f = w[i].substr(0, eq), v = w[i].substr(eq + 1);
      int n = 0;
      if (f == "includes") o.includes = list_of(v);
      else if (f == "defines") o.defines = list_of(v);
      else if (f == "predefined") o.predefined = list_of(v);
      else if (f == "mode" && to_int(v, n)) o.language_mode = n;
      else if (f == "linecomment" && to_int(v, n)) o.line_comment = n;
      else return "options: unknown field or bad value: " + w[i];
    }
    return {};
  }

  // The settings of the profile, as SECTION\NAME=VALUE lines.
  std::string settings_verb(const std::vector<std::string>& w) {
    kzsettings::Profile profile(kzsettings::Registry::user(), kAnalyserProfileKey);
    if (w[0] == "load" && w.size() == 1) {
      LoadAnalyzerSettings(state, profile);
      LoadEditorColors(state.colours, profile);
      return {};
    }
    if (w[0] == "save" && w.size() == 1) {
      SaveAnalyzerSettings(state, profile);
      return {};
    }
    if (w[0] == "color" && w.size() == 2) return one(std::to_string(ColourFromText(w[1])));
    if (w[0] == "show" && w.size() == 1) {
      const AnaState& s = state;
      auto line = [](const std::string& k, const std::string& v) { out({k + "=" + v}); };
      line("Options\\Directory", s.directory);
      line("Options\\Inline", std::to_string(s.inline_level));
      line("Options\\Warning", std::to_string(s.warning_level));
      line("Environment\\ExtEditor", std::to_string(s.ext_editor));
      line("Environment\\ExtEditorPath", s.ext_editor_path);
      line("IntEditor\\TabSize", std::to_string(s.int_editor.tab_size));
      line("IntEditor\\ColorFind", std::to_string(s.int_editor.color_find));
      line("IntEditor\\PAGE1\\colEOF", std::to_string(s.colours.colEOF));
      line("IntEditor\\PAGE1\\nTabNum", std::to_string(s.colours.nTabNum));
      line("IntEditor\\PAGE2\\colSearchResult", std::to_string(s.colours.colSearchResult));
      return {};
    }
    return "settings: unknown sub-command or bad arguments: " + w[0];
  }

  std::string compiler_verb(const std::vector<std::string>& w) {
    const std::string& s = w[0];
    int kind = 0;
    if (s == "cpumacro" && w.size() == 2) return one(MakeCpuMacro(w[1]));
    if (s == "cpulist" && w.size() >= 2) {
      int sel = 0;
      if (!to_int(w[1], sel) || sel < 0) return "compiler cpulist: bad index";
      std::optional<std::string> m = MakeCpuMacroFromList({w.begin() + 2, w.end()}, static_cast<size_t>(sel));
      return one(m ? *m : "(none)");
    }
    if ((s == "mapkind" || s == "maplist") && w.size() == 2) {
      int k = 0;
      if (!to_int(w[1], k)) return "compiler " + s + ": bad kind";
      return one(std::to_string(MapCompilerKind(k, s == "mapkind")));
    }
    if (s == "macrotext" && w.size() == 4) {
      int mode = 0;
      if (!to_int(w[2], mode) || mode < 0 || mode > 2) return "compiler macrotext: bad mode";
      std::string label = w[3];
      return one(w[1] == "c" ? MakeCMacroListText(mode, label) : MakeCppMacroListText(mode, label));
    }
    if (w.size() < 2 || !kind_of(w[1], kind)) return "compiler: a sub-command and a kind are needed";
    if (s == "macro" && w.size() == 2) return one(MakeCompilerMacro(kind));
    if (s == "set" && w.size() == 2) {
      kzsettings::Profile profile(kzsettings::Registry::user(), kAnalyserProfileKey);
      InitCompilerSet(state, profile, kind);
      for (const std::string& e : state.compilers[kind].tool_env) out({"env", e});
      out({"folder", state.compilers[kind].compiler_dir});
      out({"include", state.compilers[kind].default_include});
      return {};
    }
    if (s == "includes" && w.size() <= 3) return one(MakeIncludeOptions(state, kind, w.size() == 3 && w[2] == "analyser"));
    if (s == "macros" && w.size() == 4) return one(MakeMacroOptions(state, kind, w[2] == "1", w[3] == "1"));
    if (s == "msgfile" && w.size() == 4)
      return one(MakeMessageFileOption(state, kind, w[2] == "en", w[3] == "compile"));
    if (s == "defaults" && w.size() == 3) {
      std::FILE* fp = std::fopen(w[2].c_str(), "wb");  // made empty first, as the main frame does
      if (fp == nullptr) return "compiler defaults: cannot create " + w[2];
      std::fclose(fp);
      out({"result", std::to_string(WriteDefaultOptions(state, kind, w[2], nullptr))});
      return {};
    }
    return "compiler: unknown sub-command or bad arguments: " + s;
  }

  std::string path(const std::vector<std::string>& w) {
    if (w.empty()) return "path: a sub-command is needed";
    const std::string& s = w[0];
    auto arg = [&](size_t i) -> const std::string& { return w[i]; };
    size_t n = w.size();
    if (s == "ext" && n == 2) return one(GetFileExtension(arg(1)));
    if (s == "name" && n == 2) return one(GetFileNameFromPath(arg(1)));
    if (s == "noext" && n == 2) return one(RemoveExtension(arg(1)));
    if (s == "chext" && n == 3) return one(ChangeExtension(arg(1), arg(2)));
    if (s == "relative" && n == 3) return one(MakeRelativePathIde(arg(1), arg(2)));
    if (s == "trailbs" && n == 2) return one(std::to_string(HasTrailingBackslash(arg(1))));
    if (s == "normalize" && n == 2) {
      std::string p = arg(1);
      NormalizePath(p);
      return one(p);
    }
    int a = 0, b = 0;
    if (s == "inside" && n == 3) {
      if (!to_int(arg(2), a) || a < 0) return "path inside: bad position";
      return one(std::to_string(IsInsideDoubleByteChar(arg(1), static_cast<size_t>(a))));
    }
    if (s == "findlb" && n >= 2) {
      std::vector<std::string> entries(w.begin() + 2, w.end());
      return one(std::to_string(FindListBoxEntryByName(entries, arg(1))));
    }
    if (s == "shorten" && n == 3) {
      if (!to_int(arg(2), a)) return "path shorten: bad width";
      std::string r;
      bool cut = ShortenNameToWidth(r, arg(1), a);
      out({cut ? "1" : "0", r});
      return {};
    }
    if (s == "fmtfunc" && n == 3) {
      if (!to_int(arg(2), a)) return "path fmtfunc: bad width";
      std::string r;
      FormatFunctionDisplayName(r, arg(1), a);
      return one(r);
    }
    if (s == "wrap" && n == 4) {
      if (!to_int(arg(2), a) || !to_int(arg(3), b) || a < 1 || b < 0) return "path wrap: bad width or step";
      for (const std::string& p : WrapSignatureText(arg(1), a, b)) out({"piece", p});
      return {};
    }
    if (s == "split" && n == 3) {
      if (!to_int(arg(2), a) || a < 1) return "path split: bad width";
      for (const std::string& p : SplitTextToWidth(arg(1), a)) out({"piece", p});
      return {};
    }
    return "path: unknown sub-command or bad arguments: " + s;
  }

  std::string one(const std::string& r) {
    out({r});
    return {};
  }

  static std::string link_list(const std::vector<AnaFunction*>& links) {
    std::string s;
    for (size_t i = 0; i < links.size(); ++i) {
      if (i) s += '|';
      s += links[i]->name + "@" + (links[i]->file ? links[i]->file->db_name : std::string("-"));
    }
    return s;
  }

  std::string model_verb(const std::vector<std::string>& w) {
    if (w.empty()) return "model: a sub-command is needed";
    const std::string& s = w[0];
    if (s == "load" && w.size() >= 2) {
      std::vector<std::string> sources;
      for (size_t i = 2; i < w.size(); ++i) {
        if (w[i].size() > 1 && w[i][0] == '@') {
          std::ifstream in(w[i].substr(1), std::ios::binary);
          if (!in) return "model load: cannot read " + w[i].substr(1);
          std::string l;
          while (std::getline(in, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (!l.empty()) sources.push_back(l);
          }
        } else {
          sources.push_back(w[i]);
        }
      }
      layout.FreeLayoutLevels();
      layout_target = LayoutTarget{};
      globals.FreeGlobalsIndex();
      model.FreeAnalysisDatabases();
      model.SetOutputFolder(kzsys::from_native(w[1]));
      model.SetDatabasePathsFromSources(sources);
      int r = model.LoadAnalysisDatabases();
      if (r == 0) {
        model.AppendParameterTexts();
        model.LinkFunctionCalls();
        model.BuildCallerLists();
      }
      out({"load", std::to_string(r)});
      return {};
    }
    if (s == "functions" && w.size() == 1) {
      for (auto& f : model.functions()) {
        char flags[16];
        std::snprintf(flags, sizeof flags, "%X", static_cast<unsigned>(f->flags));
        out({"function", f->name, std::string(f->raw_name), std::string("flags=") + flags,
             "db=" + (f->file ? f->file->db_name : std::string("-")), "source=" + std::string(f->source_name),
             "unit=" + (f->has_unit_source ? std::string(f->unit_source_name) : std::string("-")),
             "callees=" + link_list(f->callees), "callers=" + link_list(f->callers)});
      }
      return {};
    }
    if (s == "buckets" && w.size() == 1) {
      out({"buckets", std::to_string(model.buckets().size())});
      return {};
    }
    if (s == "hash" && (w.size() == 2 || w.size() == 3)) {
      int size = model.buckets().empty() ? 101 : static_cast<int>(model.buckets().size());
      if (w.size() == 3 && (!to_int(w[2], size) || size < 1)) return "model hash: bad size";
      out({"hash", std::to_string(HashFunctionName(w[1], size))});
      return {};
    }
    if (s == "reindex" && w.size() == 1) {
      out({"reindex", std::to_string(model.ReindexAnalysisDatabases())});
      return {};
    }
    if (s == "free" && w.size() == 1) {
      layout.FreeLayoutLevels();
      layout_target = LayoutTarget{};
      globals.FreeGlobalsIndex();
      model.FreeAnalysisDatabases();
      out({"free"});
      return {};
    }
    return "model: unknown sub-command or bad arguments: " + s;
  }
};

int usage() {
  std::cerr << "anaprobe: usage: anaprobe [--root DIR] [--lang en|ja] [--system-lang en|ja] [--shots DIR] "
               "[--max-extent N] [--modal-limit MS] SCRIPT|-\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string script, root;
  bool ui_ja = false, sys_ja = false;
  int modal_limit_ms = 10000;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--modal-limit" && i + 1 < argc) {
      char* end = nullptr;
      const long ms = std::strtol(argv[++i], &end, 10);
      if (*argv[i] == 0 || *end != 0 || ms < 0 || ms > INT_MAX) return usage();
      modal_limit_ms = static_cast<int>(ms);
    } else if ((a == "--shots" || a == "--max-extent") && i + 1 < argc) {
      const std::string v = argv[++i];
      if (a == "--shots") g_shots = v;
      else if ((g_max_extent = std::atoi(v.c_str())) <= 0) return usage();
    } else if (a == "--root" || a == "--lang" || a == "--system-lang") {
      if (i + 1 >= argc) return usage();
      std::string v = argv[++i];
      if (a == "--root") root = v;
      else if (v != "en" && v != "ja") return usage();
      else if (a == "--lang") ui_ja = v == "ja";
      else sys_ja = v == "ja";
    } else if (script.empty() && (a == "-" || a[0] != '-')) {
      script = a;
    } else {
      return usage();
    }
  }
  if (script.empty()) return usage();
  std::ifstream file;
  std::istream* in = &std::cin;
  if (script != "-") {
    file.open(script, std::ios::binary);
    if (!file) {
      std::cerr << "anaprobe: cannot read " << script << ": " << std::strerror(errno) << "\n";
      return 2;
    }
    in = &file;
  }
  // The interface strings are the program's own: those of the aid's tool
  // root (KVTOOL, else found from the aid's place); --root stands for the
  // application's tool root setting, which defaults to the same.
  const std::string own_root = kztest::aid_tool_root("");
  if (kztest::aid_string_folder("anaprobe", own_root).empty()) return 2;
  Probe probe;
  probe.modal_limit_ms = modal_limit_ms;
  probe.prompts.strings.Load(own_root, !ui_ja);
  probe.state.tool_root = kzsys::from_native(root.empty() ? own_root : root);
  probe.ide.japanese_ui = ui_ja;
  probe.state.english_texts = !ui_ja;
  probe.state.japanese_defaults = ui_ja && sys_ja;
  probe.app.japanese_environment = ui_ja && sys_ja;
  probe.user_language = ui_ja ? 0x0411 : 0x0409;
  probe.system_language = sys_ja ? 0x0411 : 0x0409;
  probe.app.tool_root = probe.state.tool_root;
  probe.app.registry = &kzsettings::Registry::user();
  probe.app.text = [&probe](int id) { return probe.text_of(id); };
  {
    std::string inc;
    GetDefaultIncludeFolder(probe.state, inc, 0);
    probe.app.standard_include = inc;
  }
  ResetProject(probe.app);
  int status = 0;
  std::string line;
  while (std::getline(*in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::cout << "> " << shown(line) << '\n' << std::flush;
    std::vector<std::string> words;
    std::string error;
    if (!split_words(line, words, error) || words.empty()) {
      std::cout << "error: " << (error.empty() ? "empty command" : error) << '\n';
      status = 1;
      continue;
    }
    error = probe.run(words);
    if (!error.empty()) {
      std::cout << "error: " << error << '\n';
      status = 1;
    }
    if (const std::string closed = probe.modal_limit ? probe.modal_limit->take_closed() : std::string(); !closed.empty()) {
      std::cout << "error: " << shown(closed) << " not answered: closed\n";
      status = 1;
    }
    // Each line's output as it ends, for a reader on a pipe.
    std::cout.flush();
  }
  if (probe.frame && !probe.frame->close()) std::cout << "open\n";
  probe.class_views.reset();
  probe.views.reset();
  probe.frame.reset();
  // The windows are closed and every write is done; the loaded model and
  // the rest of the state are not taken apart one record at a time only to
  // be dropped with the process.
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}
