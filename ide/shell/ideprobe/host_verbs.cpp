// The host's verbs: the modules, the profile, the window title and status
// panes, the About report and box, quitting, screenshots, the output
// window's report, other programs run, and files and folders read.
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

using kzshell::ShellApp;

namespace {

bool verb_modules(Probe& p, const std::vector<std::string>&, std::string&) {
  ShellApp& app = p.app();
  const auto& reports = app.slot_reports();
  const int last = app.count() > 10 ? app.count() : 10;
  // Slots 0 to 9 get a line even when nothing was reported for them. Higher slots, up to the app's
  // count, appear when they have a report and are skipped otherwise.
  for (int s = 0; s < last; ++s) {
    const ShellApp::SlotReport* r = nullptr;
    // There is no early exit, so if two reports name the same slot the later one is shown. The
    // pointer refers into the app's own list, not to a copy.
    for (const auto& x : reports)
      if (x.slot == s) r = &x;
    if (r)
      p.out("slot " + std::to_string(s) + " " + r->name + " " + r->state);
    else if (s < 10)
      p.out("slot " + std::to_string(s) + " " + ShellApp::slot_name(s) + " missing");
  }
  return true;
}

bool verb_profile(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() < 2) return error = "profile SECTION\\ENTRY", false;
  std::string path = w[1];
  // A section or entry name may contain spaces and so arrive as several words; they are joined
  // again with single spaces.
  for (size_t i = 2; i < w.size(); ++i) path += " " + w[i];
  // The last backslash divides the path, so A\B\C reads entry C of section A\B. Without a
  // backslash the section is empty and the whole path is the entry.
  const size_t bs = path.rfind('\\');
  const std::string section = bs == std::string::npos ? std::string() : path.substr(0, bs);
  const std::string entry = bs == std::string::npos ? path : path.substr(bs + 1);
  kzsettings::Profile& prof = p.app().profile();
  // A default that marks "no string here": getting it back sends the lookup on to the integer
  // reading, while an empty stored string still prints as a string.
  const std::string absent = "\x01";
  const std::string s = prof.get_string(section, entry, absent);
  if (s != absent) {
    p.out(Probe::quote(s, true));
    return true;
  }
  // Reading twice with different defaults tells a stored number from a missing one. A stored 7
  // gives 7 and 7 and prints 7; a missing entry gives 0 and 1 and prints absent. A stored 0 is
  // therefore still told apart from nothing.
  const int32_t a = prof.get_int(section, entry, 0), b = prof.get_int(section, entry, 1);
  p.out(a == b ? std::to_string(a) : "absent");
  return true;
}

bool verb_title(Probe& p, const std::vector<std::string>&, std::string& error) {
  if (!p.app().frame()) return error = "no main window", false;
  p.out(Probe::quote(p.app().frame()->windowTitle().toStdString(), false));
  return true;
}

bool verb_status(Probe& p, const std::vector<std::string>& w, std::string& error) {
  kzshell::ShellFrame* f = p.app().frame();
  if (!f) return error = "no main window", false;
  // Minus one stands for no pane chosen, and then the loop prints them all. A given index must lie
  // from 0 to pane_count() - 1, otherwise the verb fails before printing anything.
  long long only = -1;
  if (w.size() > 1 && (!parse_int(w[1], only) || only < 0 || only >= f->pane_count()))
    return error = "no pane " + w[1], false;
  for (int i = 0; i < f->pane_count(); ++i)
    if (only < 0 || i == only)
      p.out("pane " + std::to_string(i) + " " + Probe::quote(f->pane_text(i).toStdString(), false));
  return true;
}

bool verb_about(Probe& p, const std::vector<std::string>& w, std::string& error) {
  long long option = 0;
  if (w.size() != 2 || !parse_int(w[1], option)) return error = "about 0|1", false;
  for (const std::string& line : p.app().about_report(static_cast<int>(option))) p.out("| " + line);
  return true;
}

// The About box as a window: its caption, the lines of its text and, with
// FILE, its screenshot; then it is closed.
bool verb_aboutbox(Probe& p, const std::vector<std::string>& w, std::string& error) {
  long long option = 0;
  if (w.size() < 2 || w.size() > 3 || !parse_int(w[1], option)) return error = "aboutbox 0|1 [FILE]", false;
  const std::string shot = w.size() == 3 ? w[2] : std::string();
  bool saved = true;
  // The hook has to be in place before show_about, because it is what reads and closes the box. It
  // holds references to shot and saved, so it must run before this function returns.
  kzui::push_modal_hook([&p, &shot, &saved](QDialog* d) {
    p.out("window " + Probe::quote(d->windowTitle().toStdString(), false));
    if (auto* text = kzui::find_control_as<QPlainTextEdit>(d, 1401))
      for (const QString& l : text->toPlainText().split('\n')) p.out("| " + l.toStdString());
    // Grabbed before done() closes the dialog. Without FILE, saved keeps its initial true and no
    // write error is reported.
    if (!shot.empty()) saved = d->grab().save(QString::fromStdString(shot));
    d->done(kzui::kIdOk);
  });
  // The result line is printed even when the screenshot could not be written; that failure is
  // returned afterwards.
  p.out("result " + std::to_string(p.app().show_about(static_cast<int>(option))));
  if (!saved) return error = "cannot write " + shot, false;
  return true;
}

bool verb_quit(Probe& p, const std::vector<std::string>&, std::string&) {
  // The main window reports "closed" itself.
  if (!p.app().close_main_window()) p.out("close refused");
  return true;
}

bool verb_shot(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() == 3 && w[1] == "popup") {
    // The open popup menu (a window of its own).
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) return error = "no popup is open", false;
    if (!popup->grab().save(QString::fromStdString(w[2]))) return error = "cannot write " + w[2], false;
    return true;
  }
  if (w.size() != 2) return error = "shot [popup] FILE", false;
  if (!p.app().frame()) return error = "no main window", false;
  // What a person would see: panes that batch their redraws (the command
  // window's output at most every quarter of a second) show what they hold.
  QElapsedTimer settle;
  // The wait runs for 300 ms, a little over the quarter second of the slowest redraw, and keeps
  // handling events meanwhile. A plain sleep would hold up the very repaints it waits for.
  settle.start();
  while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // A word with neither slash nor dot is a bare name: main becomes main.png in the shots folder,
  // while main.png or out/main is taken as a path and saved by the last branch.
  if (w[1].find('/') == std::string::npos && w[1].find('.') == std::string::npos) {
    // shot NAME: NAME.png in the --shots folder.
    const QPixmap shot = p.app().frame()->grab();
    // With no shots folder set, nothing is written but the line with the picture's size is still
    // printed.
    if (!p.shots().empty() && !shot.save(QString::fromStdString(p.shots() + "/" + w[1] + ".png")))
      return error = "cannot write " + w[1] + ".png", false;
    p.out("shot " + w[1] + ".png " + std::to_string(shot.width()) + " " + std::to_string(shot.height()));
    return true;
  }
  if (!p.app().frame()->grab().save(QString::fromStdString(w[1]))) return error = "cannot write " + w[1], false;
  return true;
}

// The output window of cmnmod (slot 0), through its report export.
bool verb_output(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() < 2) return e = "output text|selection|current|runs|select S E|find DOWN CASE WORD TEXT", false;
  using Report = const char* (*)(const char*);
  auto report = reinterpret_cast<Report>(p.app().export_of(0, "CmnOutputReport"));
  if (!report) return e = "slot 0 has no output window", false;
  std::string what = w[1];
  for (size_t i = 2; i < w.size(); ++i) what += " " + w[i];
  const char* r = report(what.c_str());
  if (!r) return e = "no output window or unknown item " + w[1], false;
  // The reply is copied into a string at once, and the branches below work on that copy.
  const std::string t = r;
  if (w[1] == "text") {
    p.out("text " + Probe::quote(t, true));
  } else if (w[1] == "selection") {
    // The reply holds the range, a tab, then the selected text. Splitting at the first tab leaves
    // later tabs inside the text, where they are printed as part of it.
    const size_t tab = t.find('\t');
    p.out("selection " + t.substr(0, tab) + " " + Probe::quote(t.substr(tab + 1), true));
  } else if (w[1] == "current") {
    p.out("current " + t);
  } else if (w[1] == "runs") {
    size_t at = 0;
    for (size_t nl; (nl = t.find('\n', at)) != std::string::npos; at = nl + 1) p.out("run " + t.substr(at, nl - at));
  } else if (w[1] == "find") {
    p.out("found " + t);
  } else if (w[1] == "focus") {
    p.out("focus " + t);
  }
  // Items without a branch above, such as select, succeed without printing.
  return true;
}

}  // namespace

void add_host_verbs() {
  Probe::add_verb("modules", verb_modules);
  Probe::add_verb("profile", verb_profile);
  Probe::add_verb("title", verb_title);
  Probe::add_verb("status", verb_status);
  Probe::add_verb("about", verb_about);
  Probe::add_verb("quit", verb_quit);
  Probe::add_verb("aboutbox", verb_aboutbox);
  Probe::add_verb("shot", verb_shot);
  Probe::add_verb("output", verb_output);
  // run >FILE PROGRAM ARG...: another program (a second IDE on the same
  // store) started and waited for, its output and errors to FILE; its exit
  // status.
  Probe::add_verb("run", [](Probe& p, const std::vector<std::string>& w, std::string& e) {
    // The size test refuses a lone >, which would leave an empty file name. With >out.txt the
    // output goes to out.txt.
    if (w.size() < 3 || w[1].size() < 2 || w[1][0] != '>') return e = "run >FILE PROGRAM ARG...", false;
    kzsys::ProcessOptions o;
    // Both streams get the same path, so errors land in the file with the ordinary output.
    o.stdout_path = o.stderr_path = w[1].substr(1);
    const std::vector<std::string> argv(w.begin() + 2, w.end());
    // The exit status is just printed; a nonzero one does not make the verb fail.
    p.out("run status " + std::to_string(kzsys::run_process(argv, o)));
    return true;
  });
  Probe::add_verb("file", [](Probe& p, const std::vector<std::string>& w, std::string& e) {
    if (w.size() != 2) return e = "file PATH", false;
    std::FILE* f = std::fopen(strip_quotes(w[1]).c_str(), "rb");
    // A file that cannot be opened is a printed result, not an error, so a script can check for
    // absence.
    if (!f) return p.out("file missing"), true;
    std::string t;
    char b[4096];
    // Binary mode and appending by count keep zero bytes and line endings as they are on disk. The
    // loop ends when fread returns 0.
    for (size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) t.append(b, n);
    std::fclose(f);
    p.out("file " + Probe::quote(t, true));
    return true;
  });
  // files FOLDER: the names a folder holds, in byte order, as bytes (so a
  // name made in another code shows as such).
  Probe::add_verb("files", [](Probe& p, const std::vector<std::string>& w, std::string& e) {
    if (w.size() != 2) return e = "files FOLDER", false;
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(strip_quotes(w[1]), ec))
      names.push_back(entry.path().filename().string());
    // With an error code passed in, a folder that cannot be opened gives an empty iteration
    // instead of an exception, so the failure is looked for here, after the loop.
    if (ec) return e = "cannot list " + w[1], false;
    // Directory iteration has no specified order; sorting makes the listing repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) p.out("entry " + Probe::quote(n, true));
    return true;
  });
}

}  // namespace ideprobe
