// ideprobe's run of a script over the real host: the verbs' table, start-up,
// the run's lines (answers, later and wait lines, the verbs), output and
// quoting. The verbs live by what they drive: the host's (host_verbs.cpp),
// calls of entries and exports (call_verb.cpp), the answers to boxes,
// choosers and help (answers.cpp), and the modules' windows (*_verbs.cpp).
#include "probe.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <tuple>
#include <type_traits>

#include "kzshell/pathtext.h"
#include "kzshell/frame.h"
#include "kzshell/keys.h"
#include "kzui/messages.h"
#include "kzsettings/profile.h"
#include "kzsys/process.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzui/line_limit.h"
#include "kzui/modal_limit.h"

namespace ideprobe {

namespace {

using kzshell::ShellApp;

std::map<std::string, Probe::Verb>& verbs() {
  static std::map<std::string, Probe::Verb> v;
  return v;
}


}  // namespace

bool parse_int(const std::string& w, long long& v) {
  if (w.empty()) return false;
  char* end = nullptr;
  v = std::strtoll(w.c_str(), &end, 0);
  return end && *end == 0;
}

namespace {



}  // namespace

void Probe::add_verb(const std::string& name, Verb verb) { verbs()[name] = std::move(verb); }

Probe::Probe(ShellApp& app, std::string program, std::string shots)
    : app_(app), program_(std::move(program)), shots_(std::move(shots)) {}

std::string Probe::quote(const std::string& s, bool bytes) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F || (bytes && c >= 0x80)) {
          char b[8];
          std::snprintf(b, sizeof b, "\\x%02X", c);
          out += b;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

void Probe::out(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void out_lines(Probe& p, const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    p.out(text.substr(at, end - at));
    at = end + 1;
  }
}

std::string strip_quotes(const std::string& w) {
  return w.size() >= 2 && w.front() == '"' && w.back() == '"' ? w.substr(1, w.size() - 2) : w;
}

void Probe::drain(int max_ms) {
  QElapsedTimer timer;
  timer.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  } while (app_.pending_requests() > 0 && timer.elapsed() < max_ms);
  QCoreApplication::processEvents();
}

void Probe::focus(QWidget* control) {
  QWidget* window = control->window();
  QElapsedTimer timer;
  timer.start();
  if (!window->isActiveWindow()) {
    window->activateWindow();
    while (!window->isActiveWindow() && timer.elapsed() < 2000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  control->setFocus();
  // A field that failed its check keeps the focus: no use waiting.
  auto kept = [control] {
    QWidget* f = QApplication::focusWidget();
    return f && f != control && f->property("kzPendingField").toBool();
  };
  while (!control->hasFocus() && !kept() && window->isActiveWindow() && timer.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  drain();
}

bool Probe::startup(const std::vector<std::string>& args) {
  started_ = true;
  std::vector<std::string> line = {program_};
  line.insert(line.end(), args.begin(), args.end());
  const bool ok = app_.init_instance(line);
  out(ok ? "started" : "start failed");
  return ok;
}

bool Probe::ensure_started() {
  if (!started_) startup({});
  return true;
}



int Probe::run(std::FILE* script) {
  ScriptAnswers answers(*this);
  kzui::ModalLimit modal_limit("ideprobe", modal_limit_ms_);
  modal_limit_ = &modal_limit;
  if (verbs().empty()) {
    add_host_verbs();
    add_verb("call", [](Probe& p, const std::vector<std::string>& w, std::string& e) { return p.call(w, e); });
    add_answer_verbs();
    add_debug_verbs();
    add_dbgcmd_verbs();
    add_window_verbs();
    add_cmdwin_verbs();
    add_view_verbs();
    add_posdlg_verbs();
    add_analysis_verbs();
    add_rtos_verbs();
    add_ipc_verbs();
    add_addin_verbs();
    add_menu_verbs();
    add_bar_verbs();
    add_dialog_verbs();
    add_project_bar_verbs();
    add_tool_verbs();
    add_editor_verbs();
    add_vartree_verbs();
    add_dbgdlg_verbs();
    add_wspage_verbs();
    add_brk_verbs();
    add_prjwin_verbs();
    add_optdlg_verbs();
    add_texts_verbs();
  }
  install_dialog_runner(*this);
  status_ = 0;
  // A line still running after five minutes has blocked the IDE.
  kzui::LineLimit line_limit("ideprobe", 300);
  char buffer[65536];
  while (std::fgets(buffer, sizeof buffer, script)) {
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line_limit.start(line);
    execute(line);
    line_limit.end();
  }
  if (!shots_.empty() && app_.frame()) app_.frame()->grab().save(QString::fromStdString(shots_ + "/benchshell.png"));
  app_.exit_instance();
  modal_limit_ = nullptr;
  return status_;
}

bool Probe::execute(const std::string& line) {
  out("> " + line);
  const std::vector<std::string> words = split_words(line);
  std::string error;
  bool ok = true;
  const std::string& verb = words[0];
  if (verb == "startup") {
    if (started_) {
      error = "the shell has started already";
      ok = false;
    } else {
      startup(std::vector<std::string>(words.begin() + 1, words.end()));
    }
  } else if (verb == "answer" && words.size() >= 2 && verbs().count("answer " + words[1])) {
    ok = verbs().at("answer " + words[1])(*this, words, error);
  } else if (verb == "answer" && words.size() == 3 && words[1] == "file") {
    file_answers_.push_back(strip_quotes(words[2]));
  } else if (verb == "answer") {
    const int id = words.size() == 2 ? button_of_name(words[1]) : 0;
    if (!id) {
      error = "answer OK|CANCEL|YES|NO|RETRY|ABORT|IGNORE|file PATH";
      ok = false;
    } else {
      answers_.push_back(id);
    }
  } else if (verb == "later") {
    // later MS LINE: LINE runs from a timer while the next lines run.
    long long ms = 0;
    const size_t a = line.find_first_not_of(" \t", line.find("later") + 5);
    const size_t b = a == std::string::npos ? a : line.find_first_of(" \t", a);
    const size_t c = b == std::string::npos ? b : line.find_first_not_of(" \t", b);
    if (c == std::string::npos || !parse_int(line.substr(a, b - a), ms) || ms < 0) {
      error = "later MS LINE";
      ok = false;
    } else {
      const std::string rest = line.substr(c);
      QTimer::singleShot(static_cast<int>(ms), [this, rest] { execute(rest); });
    }
  } else if (verb == "wait") {
    long long ms = 0;
    if (words.size() != 2 || !parse_int(words[1], ms) || ms < 0) {
      error = "wait MS";
      ok = false;
    } else {
      QElapsedTimer t;
      t.start();
      while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
  } else {
    auto it = verbs().find(verb);
    if (it == verbs().end()) {
      error = "unknown verb " + verb;
      ok = false;
    } else {
      ensure_started();
      drain();
      ok = it->second(*this, words, error);
    }
  }
  // A modal dialog that the line left unanswered was closed: the line failed.
  auto closed_for_limit = [this, &ok] {
    const std::string closed = modal_limit_ ? modal_limit_->take_closed() : std::string();
    if (closed.empty()) return;
    out("! " + closed + " not answered: closed");
    status_ = 1;
    ok = false;
  };
  if (!ok) {
    out("! " + error);
    status_ = 1;
  }
  closed_for_limit();
  drain();
  closed_for_limit();
  return ok;
}

}  // namespace ideprobe
