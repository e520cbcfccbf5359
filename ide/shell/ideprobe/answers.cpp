// The answers of a script to what the product asks: message boxes (the
// queued buttons, else the first), the file, font, folder and colour
// choosers (the queued answers, else cancelled) and help requests (their
// context kept for the help verb).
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

namespace ideprobe {

namespace {

const char* button_name(int id) {
  switch (id) {
    case kzui::kIdOk: return "OK";
    case kzui::kIdCancel: return "CANCEL";
    case kzui::kIdAbort: return "ABORT";
    case kzui::kIdRetry: return "RETRY";
    case kzui::kIdIgnore: return "IGNORE";
    case kzui::kIdYes: return "YES";
    case kzui::kIdNo: return "NO";
    default: return "?";
  }
}

int button_id_of_name(const std::string& n) {
  for (int id : {kzui::kIdOk, kzui::kIdCancel, kzui::kIdAbort, kzui::kIdRetry, kzui::kIdIgnore, kzui::kIdYes,
                 kzui::kIdNo})
    if (n == button_name(id)) return id;
  return 0;
}

// Boxes print a line and take the next queued answer, else the first button.
class ProbeBoxes : public kzui::MessageBoxService {
 public:
  explicit ProbeBoxes(Probe& probe) : probe_(probe) { previous_ = kzui::set_message_box_service(this); }
  ~ProbeBoxes() override { kzui::set_message_box_service(previous_); }
  int show(QWidget*, const QString& text, const QString&, uint32_t type, uint32_t) override {
    const char* kinds[] = {"OK", "OKCANCEL", "ABORTRETRYIGNORE", "YESNOCANCEL", "YESNO", "RETRYCANCEL"};
    const int firsts[] = {kzui::kIdOk, kzui::kIdOk, kzui::kIdAbort, kzui::kIdYes, kzui::kIdYes, kzui::kIdRetry};
    const uint32_t k = (type & 0xF) < 6 ? (type & 0xF) : 0;
    int answer = firsts[k];
    if (!probe_.answers().empty()) {
      answer = probe_.answers().front();
      probe_.answers().pop_front();
    }
    probe_.out(std::string("box ") + kinds[k] + " " + Probe::quote(text.toStdString(), false) + " -> " +
               button_name(answer));
    return answer;
  }

 private:
  Probe& probe_;
  kzui::MessageBoxService* previous_;
};


// Help requests: each one's context kept for the "help" verb, then the
// product's own answer (no help installed).
class ProbeHelp : public kzui::HelpService {
 public:
  ProbeHelp() { previous_ = kzui::set_help_service(this); }
  ~ProbeHelp() override { kzui::set_help_service(previous_); }
  void show(uint32_t context) override {
    last_ = context;
    ++count_;
    if (print_ && probe_) probe_->out("help " + std::to_string(context));
    if (previous_) previous_->show(context);
    else kzui::show_no_help();
  }
  static ProbeHelp* current;
  uint32_t last_ = 0;
  int count_ = 0;
  bool print_ = false;  // "prjnew help on": each request printed
  Probe* probe_ = nullptr;

 private:
  kzui::HelpService* previous_ = nullptr;
};
ProbeHelp* ProbeHelp::current = nullptr;

// File dialogs take the next queued path, else they are cancelled.
class ProbeDialogs : public kzui::CommonDialogs {
 public:
  explicit ProbeDialogs(Probe& probe) : probe_(probe) { previous_ = kzui::set_common_dialogs(this); }
  ~ProbeDialogs() override { kzui::set_common_dialogs(previous_); }
  kzui::FileDialogResult choose_file(QWidget*, const kzui::FileDialogRequest& request) override {
    kzui::FileDialogResult r;
    std::string shown = "CANCEL";
    if (take_files_answer(r.paths)) {
      r.ok = true;
      shown = std::to_string(r.paths.size()) + " files";
    } else if (!probe_.file_answers().empty()) {
      r.ok = true;
      r.paths.push_back(QString::fromStdString(probe_.file_answers().front()));
      shown = probe_.file_answers().front();
      probe_.file_answers().pop_front();
    }
    probe_.out("file dialog " + Probe::quote(request.file_name.toStdString(), false) + " -> " + shown);
    return r;
  }
  // The next "answer folder PATH" (or "prjdlg folder"), else cancelled.
  std::optional<QString> choose_folder(QWidget*, const QString&, const QString&) override {
    return take_folder_answer(probe_);
  }
  std::optional<QFont> choose_font(QWidget*, const QFont& initial) override {
    return take_font_answer(probe_, initial);
  }
  std::optional<QFont> choose_font(QWidget*, const kzui::FontDialogRequest& r) override {
    return take_font_answer(probe_, r.initial, r.fixed_pitch_only);
  }
  // The next "answer colour R G B" (or "prjdlg colour"), else cancelled.
  std::optional<uint32_t> choose_colour(QWidget*, uint32_t) override { return take_colour_answer(probe_); }

 private:
  Probe& probe_;
  kzui::CommonDialogs* previous_;
};

}  // namespace

int button_of_name(const std::string& n) { return button_id_of_name(n); }

struct ScriptAnswers::Parts {
  explicit Parts(Probe& p) : boxes(p), dialogs(p) {
    help.probe_ = &p;
    ProbeHelp::current = &help;
  }
  ~Parts() { ProbeHelp::current = nullptr; }
  ProbeBoxes boxes;
  ProbeDialogs dialogs;
  ProbeHelp help;
};

ScriptAnswers::ScriptAnswers(Probe& probe) : parts_(std::make_unique<Parts>(probe)) {}
ScriptAnswers::~ScriptAnswers() = default;

void add_answer_verbs() {
  // prjnew help on|off: while on, every help request prints "help N"
  // (its context in decimal).
  Probe::add_verb("prjnew", [](Probe&, const std::vector<std::string>& w, std::string& e) {
    if (w.size() != 3 || w[1] != "help" || (w[2] != "on" && w[2] != "off")) return e = "prjnew help on|off", false;
    if (ProbeHelp::current) ProbeHelp::current->print_ = w[2] == "on";
    return true;
  });
    // help: the context of the last help request ("help 0xN", "help none").
  Probe::add_verb("help", [](Probe& p, const std::vector<std::string>& w, std::string& e) {
    if (w.size() != 1) return e = "help", false;
    char text[32];
    std::snprintf(text, sizeof text, "help 0x%X", ProbeHelp::current ? ProbeHelp::current->last_ : 0u);
    p.out(ProbeHelp::current && ProbeHelp::current->count_ ? text : "help none");
    return true;
  });
}

}  // namespace ideprobe
