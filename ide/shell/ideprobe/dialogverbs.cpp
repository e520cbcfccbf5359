// ideprobe's verbs of cmnmod's common dialogs: "answer font" and "answer
// files" queue the choices of the next font and file dialogs; "cmndialog"
// runs cmnmod's file or font dialog and prints what it gave.
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "kzui/dialog.h"
#include "probe.h"

namespace ideprobe {

namespace {

std::deque<std::pair<QString, int>>& font_answers() {
  static std::deque<std::pair<QString, int>> q;
  return q;
}
std::deque<QStringList>& files_answers() {
  static std::deque<QStringList> q;
  return q;
}

std::deque<uint32_t>& colour_answers() {
  static std::deque<uint32_t> q;
  return q;
}
std::deque<QString>& folder_answers() {
  static std::deque<QString> q;
  return q;
}

// prjdlg colour RRGGBB | folder PATH: the next colour or folder chooser
// answers that (unqueued, they are cancelled).
bool verb_prjdlg(Probe&, const std::vector<std::string>& w, std::string& e) {
  const char* usage = "prjdlg colour RRGGBB | folder PATH";
  if (w.size() != 3) return e = usage, false;
  if (w[1] == "colour") {
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(w[2].c_str(), &end, 16);
    if (w[2].size() != 6 || *end) return e = usage, false;
    // The choosers speak 0x00BBGGRR.
    colour_answers().push_back(uint32_t((rgb >> 16) & 0xFF) | uint32_t(rgb & 0xFF00) | uint32_t((rgb & 0xFF) << 16));
    return true;
  }
  if (w[1] == "folder") return folder_answers().push_back(QString::fromStdString(strip_quotes(w[2]))), true;
  return e = usage, false;
}

// answer colour R G B: the next colour chooser answers that colour;
// answer folder PATH: the next folder chooser answers that folder (the
// queues of prjdlg colour and folder).
bool verb_answer_colour(Probe&, const std::vector<std::string>& w, std::string& e) {
  int r = 0, g = 0, b = 0;
  if (w.size() != 5 || !to_int(w[2], r) || !to_int(w[3], g) || !to_int(w[4], b) || r < 0 || r > 255 || g < 0 ||
      g > 255 || b < 0 || b > 255)
    return e = "answer colour R G B (0..255)", false;
  colour_answers().push_back(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16);
  return true;
}
bool verb_answer_folder(Probe&, const std::vector<std::string>& w, std::string& e) {
  if (w.size() != 3) return e = "answer folder PATH", false;
  folder_answers().push_back(QString::fromStdString(strip_quotes(w[2])));
  return true;
}

// answer font "FACE" TENTHS: the next font dialog chooses that font.
bool verb_answer_font(Probe&, const std::vector<std::string>& w, std::string& e) {
  int tenths = 0;
  if (w.size() != 4 || !to_int(w[3], tenths) || tenths <= 0) return e = "answer font \"FACE\" TENTHS", false;
  font_answers().emplace_back(QString::fromStdString(strip_quotes(w[2])), tenths);
  return true;
}

// answer files FOLDER COUNT LENGTH: the next file dialog chooses COUNT files
// in FOLDER whose names are LENGTH characters long.
bool verb_answer_files(Probe&, const std::vector<std::string>& w, std::string& e) {
  int count = 0, length = 0;
  if (w.size() != 5 || !to_int(w[3], count) || !to_int(w[4], length) || count <= 0 || length < 5)
    return e = "answer files FOLDER COUNT LENGTH", false;
  QStringList paths;
  const QString folder = QString::fromStdString(strip_quotes(w[2]));
  for (int i = 0; i < count; ++i) {
    QString name = QString::number(i).rightJustified(4, '0');
    name += QString(length - 4, 'x');
    paths << QDir(folder).filePath(name);
  }
  files_answers().push_back(paths);
  return true;
}

// cmndialog file "INITIAL" [multi] | font "FACE" TENTHS [proportional] | colour BBGGRR |
// fonttemplate FIXED "FACE" TENTHS [FILE]
bool verb_cmndialog(Probe& p, const std::vector<std::string>& w, std::string& e) {
  const char* usage =
      "cmndialog file \"INITIAL\" [multi] | font \"FACE\" TENTHS [proportional] | colour BBGGRR | "
      "fonttemplate FIXED \"FACE\" TENTHS [FILE]";
  if (w.size() < 3) return e = usage, false;
  using Report = const char* (*)(const char*);
  auto report = reinterpret_cast<Report>(p.app().export_of(0, "CmnDialogReport"));
  if (!report) return e = "slot 0 has no common dialogs", false;
  std::string what;
  if (w[1] == "file" && (w.size() == 3 || (w.size() == 4 && w[3] == "multi")))
    what = "file " + strip_quotes(w[2]) + (w.size() == 4 ? " multi" : "");
  else if (w[1] == "font" && (w.size() == 4 || (w.size() == 5 && w[4] == "proportional")))
    what = "font " + strip_quotes(w[2]) + " " + w[3] + (w.size() == 5 ? " proportional" : "");
  else if (w[1] == "colour" && w.size() == 3)
    what = "colour " + w[2];
  else if (w[1] == "fonttemplate" && (w.size() == 5 || w.size() == 6))
    // The font dialog's own template shown (not answered), FILE its shot.
    what = "fontdialog " + w[2] + " " + w[4] + " " + (w.size() == 6 ? strip_quotes(w[5]) : std::string("-")) + " " +
           strip_quotes(w[3]);
  else
    return e = usage, false;
  const char* r = report(what.c_str());
  if (!r) return e = usage, false;
  if (w[1] == "fonttemplate") {
    p.out(r);
    return true;
  }
  // The paths: their count, the first and the last.
  std::vector<std::string> lines;
  std::string t = r;
  for (size_t at = 0;;) {
    const size_t nl = t.find('\n', at);
    lines.push_back(t.substr(at, nl == std::string::npos ? nl : nl - at));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  // Long paths by their length only.
  auto path = [&p](const std::string& s) {
    p.out(s.size() > 120 ? "path of " + std::to_string(s.size()) + " bytes" : "path " + Probe::quote(s, true));
  };
  if (w[1] != "file" || lines.size() == 1) {
    p.out(lines[0]);
  } else {
    p.out(lines[0] + " " + std::to_string(lines.size() - 1));
    path(lines[1]);
    if (lines.size() > 2) path(lines.back());
  }
  return true;
}

// windowfont STEP[; STEP...]: runs cmnmod's window-font dialog. Steps:
// "list" (every window: index, name, face, size), "select I", "change"
// (the font button, answered by "answer font"), "reset", "shot FILE",
// "ok", "cancel".
bool verb_windowfont(Probe& p, const std::vector<std::string>& w, std::string& e) {
  const char* usage = "windowfont STEP[; STEP...]";
  using View = void (*)();
  auto view = reinterpret_cast<View>(p.app().export_of(0, "YciCmnViewFont"));
  if (!view) return e = "slot 0 has no window-font dialog", false;
  std::vector<std::string> steps;
  for (const std::vector<std::string>& step : step_list(w, 1)) steps.push_back(step_text(step));
  if (steps.empty()) return e = usage, false;
  kzui::push_modal_hook([&p, steps](QDialog* d) {
    p.out("dialog 4315 " + Probe::quote(d->windowTitle().toStdString(), false));
    auto* list = kzui::find_control_as<QListWidget>(d, 4511);
    auto click = [d](int id) {
      if (auto* b = kzui::find_control_as<QPushButton>(d, id)) b->click();
    };
    auto label = [d](int id) {
      auto* l = kzui::find_control_as<QLabel>(d, id);
      return l ? l->text().toStdString() : std::string();
    };
    for (const std::string& step : steps) {
      int i = 0;
      if (step == "list" && list) {
        const int keep = list->currentRow();
        for (int r = 0; r < list->count(); ++r) {
          list->setCurrentRow(r);
          p.out("window " + std::to_string(r) + " " + Probe::quote(list->item(r)->text().toStdString(), false) +
                " " + Probe::quote(label(4508), false) + " " + label(4507));
        }
        list->setCurrentRow(keep);
      } else if (step.rfind("select ", 0) == 0 && list && to_int(step.substr(7), i)) {
        list->setCurrentRow(i);
      } else if (step == "change") {
        click(4502);
        p.out("shown " + Probe::quote(label(4508), false) + " " + label(4507));
      } else if (step == "reset") {
        click(4512);
        p.out("shown " + Probe::quote(label(4508), false) + " " + label(4507));
      } else if (step.rfind("shot ", 0) == 0) {
        d->adjustSize();
        if (!d->grab().save(QString::fromStdString(step.substr(5)))) p.out("! cannot write " + step.substr(5));
      } else if (step == "ok") {
        return click(kzui::kIdOk);
      } else if (step == "cancel") {
        break;
      } else {
        p.out("! step not built: " + step);
      }
    }
    click(kzui::kIdCancel);
  });
  view();
  return true;
}

// filenew STEP[; STEP...]: runs cmnmod's file-new dialog. Steps: "list"
// (the kinds offered), "select I", "ok" (prints "still open" when the
// dialog stays), "cancel". Then "result N".
bool verb_filenew(Probe& p, const std::vector<std::string>& w, std::string& e) {
  using Run = int32_t (*)();
  auto run = reinterpret_cast<Run>(p.app().export_of(0, "YciCmnMenuFileNewDlg"));
  if (!run) return e = "slot 0 has no file-new dialog", false;
  std::vector<std::string> steps;
  for (const std::vector<std::string>& step : step_list(w, 1)) steps.push_back(step_text(step));
  if (steps.empty()) return e = "filenew STEP[; STEP...]", false;
  kzui::push_modal_hook([&p, steps](QDialog* d) {
    p.out("dialog 4300 " + Probe::quote(d->windowTitle().toStdString(), false));
    auto* list = kzui::find_control_as<QListWidget>(d, 4407);
    for (const std::string& step : steps) {
      int i = 0;
      if (step == "list" && list) {
        for (int r = 0; r < list->count(); ++r)
          p.out("kind " + std::to_string(r) + " " + Probe::quote(list->item(r)->text().toStdString(), false));
      } else if (step.rfind("select ", 0) == 0 && list && to_int(step.substr(7), i)) {
        list->setCurrentRow(i);
      } else if (step == "ok") {
        if (auto* b = kzui::find_control_as<QPushButton>(d, kzui::kIdOk)) b->click();
        if (!d->isVisible()) return;
        p.out("still open");
      } else if (step == "cancel") {
        break;
      } else {
        p.out("! step not built: " + step);
      }
    }
    d->done(kzui::kIdCancel);
  });
  p.out("result " + std::to_string(run()));
  return true;
}

}  // namespace

std::optional<QFont> take_font_answer(Probe& probe, const QFont& initial, bool fixed_pitch_only) {
  // A dialog that lists proportional fonts as well says so.
  const std::string asked = Probe::quote(initial.family().toStdString(), false) + " " +
                            std::to_string(static_cast<int>(initial.pointSizeF() * 10 + 0.5)) +
                            (fixed_pitch_only ? "" : " proportional");
  if (font_answers().empty()) {
    probe.out("font dialog " + asked + " -> CANCEL");
    return std::nullopt;
  }
  const auto [face, tenths] = font_answers().front();
  font_answers().pop_front();
  QFont f(face);
  f.setPointSizeF(tenths / 10.0);
  probe.out("font dialog " + asked + " -> " + Probe::quote(face.toStdString(), false) + " " +
            std::to_string(tenths));
  return f;
}

std::optional<uint32_t> take_colour_answer(Probe& probe) {
  if (colour_answers().empty()) return std::nullopt;
  const uint32_t c = colour_answers().front();
  colour_answers().pop_front();
  char rgb[8];
  std::snprintf(rgb, sizeof rgb, "%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  probe.out(std::string("colour dialog -> ") + rgb);
  return c;
}

std::optional<QString> take_folder_answer(Probe& probe) {
  if (folder_answers().empty()) return std::nullopt;
  const QString f = folder_answers().front();
  folder_answers().pop_front();
  probe.out("folder dialog -> " + Probe::quote(f.toStdString(), false));
  return f;
}

bool take_files_answer(QStringList& paths) {
  if (files_answers().empty()) return false;
  paths = files_answers().front();
  files_answers().pop_front();
  return true;
}

void add_dialog_verbs() {
  Probe::add_verb("answer font", verb_answer_font);
  Probe::add_verb("answer colour", verb_answer_colour);
  Probe::add_verb("answer folder", verb_answer_folder);
  Probe::add_verb("prjdlg", verb_prjdlg);
  Probe::add_verb("answer files", verb_answer_files);
  Probe::add_verb("cmndialog", verb_cmndialog);
  Probe::add_verb("windowfont", verb_windowfont);
  Probe::add_verb("filenew", verb_filenew);
}

bool to_int(const std::string& s, int& v) {
  try {
    size_t n = 0;
    v = std::stoi(s, &n, 10);
    return n == s.size();
  } catch (...) {
    return false;
  }
}

}  // namespace ideprobe
