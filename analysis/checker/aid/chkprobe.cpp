// chkprobe: drives the source checker's core from a script, one command a
// line (each echoed as "> line", then its output). The checker's message
// boxes print as "box ID ICON "TEXT" -> ANSWER" and take their answers
// from "answer" lines; with none queued the first button answers.
//   chkprobe [--root KVTOOL] [--lang ja|en] [--shots DIR] SCRIPT|-
// The IDE side and the lists: "ide FILE [PRJNAME]" loads an IDE project
// image; "expand", "modifier", "idedir", "envexpand", "envvalue" print
// "text ..."; "convert T FILE", "memberopts B E", "import PRJ", "addfiles
// PATH..." (the add dialog's choice), "rename NAME", "update", "openmsg
// CMG", "dialog-answer FOLDER NAME" and "choose PATH" (the next project or
// file dialog); "msg-load|msg-append|msg-save PATH", "msg-select ROW",
// "msg-filter hide|only|all", "msg-list", "msg-state", "msg-jump ROW";
// "log-add TEXT", "log-find TEXT [N]", "log-lines", "log-jump TEXT";
// "exted-list", "exted-prune", "exted-add NAME PATH DIR TEMPLATE" ("-" for
// empty), "exted-ok USE ROW"; "shot PNG log|exted" (offscreen).
// The "frame" verbs drive chkview's real window offscreen (probe_frame.cpp);
// "view" verbs of the option dialogs run on it (probe_view_options.cpp);
// the find in files and message list "view" verbs are in probe_view_lists.cpp;
// the source documents' "view" verbs (probe_view_docs.cpp) need a frame
// started with --fake-editor [MODULE] or --editor.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <atomic>
#include <functional>
#include <thread>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "kzanaexted/ext_editor_dlg.h"
#include "kzchk/app.h"
#include "kzchk/idemacro.h"
#include "kzchk/import.h"
#include "kzchk/messages.h"
#include "kzchk/prjops.h"
#include "kzchkui/exted_dialog.h"
#include "kzchkui/log_window.h"
#include "kzui/dialog.h"
#include "probe_frame.h"
#include "probe_view_options.h"
#include "probe_view_lists.h"
#include "probe_view_docs.h"
#include "kzchk/chkopt.h"
#include "kzchk/declarations.h"
#include "kzchk/jobs.h"
#include "kzchk/optfiles.h"
#include "kzsettings/ini.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kzsys/language.h"
#include "kzsys/toolroot.h"
#include "kztest/aid_root.h"
#include "kztest/script_words.h"
#include "kzui/strings.h"

namespace {

// Puts a text on one output line in quotes: a path C:\a prints as "C:\\a" and a line break as \r\n
// in letters. Bytes other than the five escaped ones go through as they are, Japanese text
// included.
std::string q(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// A path argument: a native one becomes the Windows text the checker uses.
std::string path_arg(const std::string& a) { return !a.empty() && a[0] == '/' ? kzsys::from_native(a) : a; }

const char* icon_name(kzchk::BoxIcon i) {
  switch (i) {
    case kzchk::BoxIcon::information: return "information";
    case kzchk::BoxIcon::exclamation: return "exclamation";
    case kzchk::BoxIcon::question: return "question";
    case kzchk::BoxIcon::stop: return "stop";
    default: return "none";
  }
}

// Stands in for the checker's windows. Each question is answered at once from a queue filled by
// earlier script lines, so a script never waits for a person, and the question and its answer are
// printed.
struct ProbeUi : kzchk::UiHooks {
  // The frame and view verbs get a pointer to this same queue, so "answer" lines serve them too,
  // in the order given.
  std::deque<std::string> answers;
  // Collected rather than printed at once; the "start" verb prints these lines after its own
  // output and then clears them.
  std::vector<std::string> opened;
  int MessageBox(int id, const std::string& text, kzchk::BoxIcon icon, kzchk::BoxButtons buttons) override {
    std::string answer;
    // An answer is used up by the box that takes it. With none queued a yes/no box gets "yes" and
    // the others "ok".
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    } else {
      answer = buttons == kzchk::BoxButtons::yes_no ? "yes" : "ok";
    }
    // A box without text prints with id 0.
    std::printf("box %d %s %s -> %s\n", text.empty() ? 0 : id, icon_name(icon), q(text).c_str(), answer.c_str());
    if (answer == "yes") return kzchk::kAnswerYes;
    if (answer == "no") return kzchk::kAnswerNo;
    if (answer == "cancel") return kzchk::kAnswerCancel;
    // A word other than yes, no or cancel counts as OK, though it is printed as written.
    return kzchk::kAnswerOk;
  }
  void OpenDocument(const std::string& kind, const std::string& path) override {
    opened.push_back("open " + kind + " " + q(path));
  }
  // The answers of the next dialogs: project dialogs take "FOLDER NAME",
  // file dialogs their paths; none queued is Cancel.
  std::deque<std::pair<std::string, std::string>> dialog_answers;
  // The whole choice for one dialog of several files, unlike chosen_file, which gives one path to
  // each dialog in turn.
  std::vector<std::string> chosen_files;
  std::deque<std::string> chosen_file;
  bool ChooseFiles(std::vector<std::string>& paths) override {
    paths = chosen_files;
    // The choice serves one dialog; the next one is cancelled unless the script has filled the
    // list again.
    chosen_files.clear();
    std::printf("dialog files -> %s\n", paths.empty() ? "cancel" : std::to_string(paths.size()).c_str());
    return !paths.empty();
  }
  bool ChooseFile(int filter_id, std::string& path) override {
    // The comma drops printf's count and leaves false as the result. The verbs below use the same
    // form to print and return in one statement.
    if (chosen_file.empty()) return std::printf("dialog file %d -> cancel\n", filter_id), false;
    path = chosen_file.front();
    chosen_file.pop_front();
    std::printf("dialog file %d -> %s\n", filter_id, q(path).c_str());
    return true;
  }
  bool ProjectDialog(int id, std::string& folder, std::string& name) override {
    // On cancel the folder and name keep what the caller passed in. Both are printed first, which
    // shows the texts the dialog would have opened with.
    if (dialog_answers.empty()) {
      std::printf("dialog %d %s %s -> cancel\n", id, q(folder).c_str(), q(name).c_str());
      return false;
    }
    std::printf("dialog %d %s %s -> %s %s\n", id, q(folder).c_str(), q(name).c_str(),
                q(dialog_answers.front().first).c_str(), q(dialog_answers.front().second).c_str());
    folder = dialog_answers.front().first;
    name = dialog_answers.front().second;
    dialog_answers.pop_front();
    return true;
  }
  void ImportNotice() override { std::printf("dialog 824 -> ok\n"); }
  void RunNewProject() override { std::printf("command new-project\n"); }
  void OpenSourceAt(const std::string& path, int line, bool set_error) override {
    std::printf("open %s %d %s disp\n", q(path).c_str(), line, set_error ? "set" : "noset");
  }
  void StartEditor(const std::vector<std::string>& argv, const std::string& dir) override {
    std::string l = "spawn";
    for (const std::string& a : argv) l += " " + q(a);
    std::printf("%s cwd %s\n", l.c_str(), q(dir).c_str());
  }
  bool ExternalEditorDialog(kzexted::CExtEditorList& list) override {
    // Counts as cancelled, with the list left as it is. The "exted" verbs work on the real dialog
    // instead.
    std::printf("dialog 838 -> cancel\n");
    (void)list;
    return false;
  }
};

// Log lines print as they arrive: "log #ID "REST"" when the line begins
// with a string of the table, else "log "TEXT"".
struct ProbeOutput : kzchk::JobOutput {
  void Log(int id, const std::string& line) override {
    // The line goes to the log model whole; only the printed form is shortened.
    if (log) log->AppendLine(id, line);
    if (id != 0) {
      // Drops as many characters as the table's string has, without comparing them, and min covers
      // a line shorter than the string. With a string "Start " and the line "Start a.c" this
      // prints "a.c". text_of_id must be set before a line with an id arrives, since calling an
      // empty std::function throws.
      std::printf("log #%d %s\n", id, q(line.substr(std::min(line.size(), text_of_id(id).size()))).c_str());
    } else {
      std::printf("log %s\n", q(line).c_str());
    }
    std::fflush(stdout);
  }
  std::function<std::string(int)> text_of_id;
  kzchk::LogModel* log = nullptr;
};

// The state that lasts from one script line to the next. Most of the parts are made on first use.
// Members are destroyed in reverse order, so a part that holds on to others must be declared after
// them: jobs_ after app, calls and output, and exted after qapp.
struct Probe {
  std::string root;
  uint16_t lang = 0;
  std::unique_ptr<kzsettings::Registry> registry;
  std::unique_ptr<kzchk::CheckerApp> app;
  ProbeUi ui;
  chkprobe::FrameProbeOptions frame;
  std::unique_ptr<kzsettings::IniFile> ini;
  std::unique_ptr<kzchk::CIniKey> ini_key;
  std::string ini_path;
  kzchk::UiCalls calls;
  kzchk::ExternalEditor editor;
  ProbeOutput output;
  std::unique_ptr<kzchk::Jobs> jobs_;
  kzchk::Jobs& jobs() {
    // The output is wired up before the Jobs object is made, so that it is ready for the first
    // line a job logs. The log pointer leads into the app, which is not replaced once it exists.
    if (!jobs_) {
      output.text_of_id = [this](int id) { return a().String(id); };
      output.log = &a().log;
      jobs_ = std::make_unique<kzchk::Jobs>(a(), calls, output);
    }
    return *jobs_;
  }

  Probe() {
    registry = std::make_unique<kzsettings::Registry>(kzsettings::Registry::default_folder());
  }
  kzchk::CheckerApp& a() {
    // The root is read here once, on the first call; a change after that would not reach the app.
    // The option must therefore be settled before the first verb runs.
    if (!app) {
      app = std::make_unique<kzchk::CheckerApp>(*registry, root.empty() ? kzsys::tool_root() : root,
                                                kzsettings::Registry::data_folder() + "/chkview");
      // Must be set before a verb can raise a box, as the app's questions are answered by ui.
      app->set_ui(&ui);
      kzchk::InstallOptionWriters(*app);
      kzchk::InstallProjectOperations(*app);
    }
    return *app;
  }

  // The widgets, offscreen.
  std::unique_ptr<QApplication> qapp;
  std::unique_ptr<kzexted::CExtEditorDlg> exted;
  std::string exted_box;
  void need_qt() {
    // The frame verbs' application serves too.
    if (qapp || qApp) return;
    // The platform is picked when QApplication is constructed, so the variable has to be set
    // before that. A value already in the environment is kept, which lets a caller show the
    // widgets on a real screen.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static, because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "chkprobe";
    static char* argv[] = {name, nullptr};
    qapp = std::make_unique<QApplication>(argc, argv);
    chkprobe::WatchModals();
  }
  kzexted::CExtEditorDlg& exted_dialog() {
    need_qt();
    if (!exted) {
      exted = kzchkui::MakeExtEditorDialog(nullptr, a());
      // The dialog's boxes are recorded instead of shown, and answered with OK. A verb clears
      // exted_box before its click and looks at it afterwards to see whether the dialog
      // complained.
      exted->box = [this](uint32_t, int id, const QString& text) {
        exted_box = "box " + std::to_string(id) + " " + q(text.toStdString());
        return kzui::kIdOk;
      };
      // Shown at once because the "exted-ok" verb tells by isVisible whether the dialog has
      // closed.
      exted->show();
    }
    return *exted;
  }
  void print_messages_state() {
    kzchk::MessageList& m = a().messages;
    // Indexed by the value of MessageView, so the names must stay in the order of that
    // enumeration.
    static const char* const modes[] = {"none", "all", "only", "hide"};
    std::printf("count %d selected %d keyword %s hidden %zu mode %s\n", m.count(), m.selected_number(),
                q(m.keyword()).c_str(), m.filter().size(), modes[static_cast<int>(m.view())]);
  }

  void print_optfiles() {
    kzchk::CheckerApp& c = a();
    for (int t = 0; t < 3; ++t) std::printf("optfile chk %d %s\n", t, q(c.chk_opt_file[t]).c_str());
    for (int t = 0; t < 3; ++t) std::printf("optfile cmp %d %s\n", t, q(c.cmp_opt_file[t]).c_str());
    for (int t = 0; t < 3; ++t) std::printf("optfile chg %d %s\n", t, q(c.chg_cmp_opt_file[t]).c_str());
  }

  // A word that is not a number becomes 0, as atoi has it.
  int target_arg(const std::string& s) { return std::atoi(s.c_str()); }

  // Runs a blocking step on a thread of its own while this (the UI) thread
  // serves the worker's calls.
  void serve_while(const std::function<void()>& step) {
    // Set before Wake, so that the loop finds it true when it is woken. The 50 ms limit of each
    // wait makes the loop look again in any case.
    std::atomic<bool> done{false};
    std::thread t([&] {
      step();
      done = true;
      calls.Wake();
    });
    while (!done) calls.PumpWait(50);
    // After the join, what the step stored through its references can be read without a lock. The
    // last Pump serves calls that came in after the loop's final one.
    t.join();
    calls.Pump();
  }

  // False when the line failed.
  bool run(const std::vector<std::string>& w) {
    // The caller passes at least one word; main skips lines that have none.
    const std::string& v = w[0];
    // Counts the words after the verb: need(2) asks for a line of three words or more.
    auto need = [&](size_t n) {
      if (w.size() < n + 1) {
        std::printf("! %s needs %zu arguments\n", v.c_str(), n);
        return false;
      }
      return true;
    };
    if (v == "frame") {
      // Copied on each call, so the frame verbs see the same root and language as the rest of the
      // probe.
      frame.root = root;
      frame.lang = lang;
      frame.answers = &ui.answers;
      return chkprobe::FrameVerb(w, frame);
    }
    if (v == "view") {
      // The option dialogs' verbs (on the frame of "frame start").
      frame.answers = &ui.answers;
      // The handlers are tried in turn. A negative result means the verb is not one of the option
      // dialogs', and 1 means it succeeded. ViewListsVerb tells by its return value whether it
      // took the verb and by ok how it went; what is left goes to ViewVerb.
      const int r = chkprobe::ViewOptionsVerb(w, frame.shots);
      if (r >= 0) return r == 1;
      bool ok = true;
      chkprobe::ViewListsContext lists{&a(), root.empty() ? kzsys::tool_root() : root, [this] { need_qt(); }};
      if (chkprobe::ViewListsVerb(w, lists, ok)) return ok;
      // The source documents' verbs.
      return chkprobe::ViewVerb(w);
    }
    if (v == "answer") {
      for (size_t i = 1; i < w.size(); ++i) ui.answers.push_back(w[i]);
      return true;
    }
    if (v == "start") {
      kzchk::CheckerApp& c = a();
      std::vector<std::string> args(w.begin() + 1, w.end());
      // Without --lang the value is 0 and the user's own language is taken. The same id is passed
      // for both language arguments.
      uint16_t l = lang ? lang : kzsys::user_language_id();
      bool ok = c.InitInstance(args, l, l);
      std::printf("install %s\ntemp %s\ncompiler %s\nhelp %s\n", q(c.install_dir).c_str(), q(c.temp_dir).c_str(),
                  q(c.comp_ins_dir).c_str(), q(c.help_file).c_str());
      std::printf("lang %u\nresources %s\n", c.ui_lang, c.japanese_resources ? "ja" : "en");
      print_optfiles();
      std::printf("active %s %s\nregenerated %d\n", q(c.active_chk_opt_file).c_str(), q(c.active_cmp_opt_file).c_str(),
                  c.regenerated ? 1 : 0);
      // What InitInstance opened is listed after the state and then cleared, so a second "start"
      // does not repeat it.
      for (const std::string& o : ui.opened) std::printf("%s\n", o.c_str());
      ui.opened.clear();
      return ok;
    }
    if (v == "exit") {
      a().ExitInstance();
      return true;
    }
    if (v == "ini") {
      if (!need(1)) return false;
      // The path is held in its Windows form and turned back into a native one for loading. This
      // key belongs to the probe; the ini verbs do not touch the app's settings.
      ini_path = path_arg(w[1]);
      ini_key = std::make_unique<kzchk::CIniKey>();
      ini_key->Load(kzchk::native(ini_path));
      return true;
    }
    if (v.rfind("ini-", 0) == 0) {
      // The ini verbs need a file loaded by an earlier "ini" line; without one the line fails.
      if (!ini_key) {
        std::printf("! no ini file\n");
        return false;
      }
      if (v == "ini-get" && need(3)) return std::printf("value %s\n", q(ini_key->GetString(w[1], w[2], w[3])).c_str()), true;
      if (v == "ini-int" && need(3)) return std::printf("int %d\n", ini_key->GetInt(w[1], w[2], std::atoi(w[3].c_str()))), true;
      if (v == "ini-set" && need(1)) {
        // A missing key is passed as a null pointer and a missing value as an empty string, so
        // "ini-set" can be given a section alone.
        int r = ini_key->Set(w[1], w.size() > 2 ? w[2].c_str() : nullptr, w.size() > 3 ? w[3] : "");
        return std::printf("result %d\n", r), true;
      }
      if (v == "ini-write" && need(3)) return std::printf("result %d\n", ini_key->Write(w[1], w[2], w[3], true)), true;
      if (v == "ini-clear") return ini_key->Clear(), true;
      if (v == "ini-save") return ini_key->Save(), true;
      if (v == "ini-dump") {
        for (const auto& s : ini_key->sections()) {
          std::printf("[%s]\n", s.name.c_str());
          for (const auto& e : s.entries) std::printf("%s=%s\n", e.key.c_str(), e.value.c_str());
        }
        return true;
      }
      return false;
    }
    // The verbs below work on the app, and this line creates it if no earlier verb has done so.
    // The ini verbs above return before it and leave the app alone.
    kzchk::CheckerApp& c = a();
    if (v == "get" && need(3)) return std::printf("value %s\n", q(c.ReadSettingString(w[1], w[2], w[3])).c_str()), true;
    if (v == "int" && need(3)) return std::printf("int %d\n", c.ReadSettingInt(w[1], w[2], std::atoi(w[3].c_str()))), true;
    if (v == "put" && need(3)) return c.WriteSettingString(w[1], w[2], w[3]), true;
    if (v == "putint" && need(3)) return c.WriteSettingInt(w[1], w[2], std::atoi(w[3].c_str())), true;
    if (v == "optmode" && need(1)) {
      if (w[1] == "off") c.ClearOptionFileMode();
      else c.SetOptionFileMode(path_arg(w[1]));
      return true;
    }
    if (v == "fileerror" && need(2)) return kzchk::ReportFileException(c, std::atoi(w[1].c_str()), path_arg(w[2])), true;
    // Shared by the two default verbs, which differ in kind alone: 0 for the check file and 1 for
    // the compile file. A negative result prints as "skipped".
    auto created = [&](int kind, int target, const std::string& path, const std::string& base = {}) {
      int r = kzchk::CreateOptionFileIfMissing(c, kind, target, path, base);
      if (r < 0) std::printf("skipped\n");
      else std::printf("result %d\n", r);
      return true;
    };
    if (v == "create-empty" && need(1)) return std::printf("result %d\n", kzchk::CreateEmptyFile(c, path_arg(w[1]))), true;
    if (v == "default-check" && need(2)) return created(0, target_arg(w[1]), path_arg(w[2]));
    if (v == "default-compile" && need(2)) return created(1, target_arg(w[1]), path_arg(w[2]));
    if (v == "to-c" && need(2)) {
      std::string base = w.size() > 3 ? path_arg(w[3]) : std::string();
      return std::printf("result %d\n", kzchk::ConvertCompileSwitchesToC(c, target_arg(w[1]), path_arg(w[2]), base)), true;
    }
    if (v == "default-control" && need(1)) {
      std::string p = path_arg(w[1]);
      // A file that is already there is not touched. Otherwise it is created empty first, and the
      // settings are written only if that gave 1.
      if (kzchk::file_exists(p)) return std::printf("skipped\n"), true;
      if (kzchk::CreateEmptyFile(c, p) != 1) return std::printf("result 0\n"), true;
      return std::printf("result %d\n", kzchk::WriteDefaultControlSettings(c, p)), true;
    }
    if (v == "opt" && need(1)) {
      kzchk::CompilerOptions dlg(c);
      // Comes before the test for a second argument because "files" takes no target.
      if (w[1] == "files") {
        for (const std::string& p : kzchk::WriteOptionFiles(c)) std::printf("wrote %s\n", q(p).c_str());
        return true;
      }
      if (!need(2)) return false;
      int t = target_arg(w[2]);
      if (w[1] == "load") dlg.Load(t);
      else if (w[1] == "save") {
        // The dialog object is new for each line, so its values are loaded first; Save then works
        // on what this target has stored and not on the values of a fresh object.
        dlg.Load(t);
        dlg.Save(t);
      } else if (w[1] == "make") {
        dlg.Load(t);
        dlg.Make(t);
      } else if (w[1] == "check") {
        kzchk::WriteCheckOptionFile(c, t);
      } else {
        return false;
      }
      return true;
    }
    if (v == "new" && need(2)) {
      // The path and name have to be set before prj_file is put together from them: C:\w and demo
      // give C:\w\demo.cpj. The store is loaded from that file before the folders are made.
      c.prj_path = path_arg(w[1]);
      c.prj_name = w[2];
      c.prj_file = c.prj_path + "\\" + c.prj_name + ".cpj";
      c.prj_open = 1;
      c.project_store.Load(kzchk::native(c.prj_file));
      int r = c.CreateProjectFolders(w.size() > 3 && w[3] == "quiet");
      return std::printf("result %d\n", r), true;
    }
    if (v == "open" && need(1)) return c.OpenProject(path_arg(w[1])), true;
    if (v == "save") return c.SaveProject(), true;
    if (v == "close") return c.CloseProject(), true;
    if (v == "default-chip" && need(1)) {
      // A statement of its own, so that chip_core is read after the call; the order in which
      // printf's arguments are evaluated is not fixed.
      std::string chip = c.DefaultChipForTarget(target_arg(w[1]));
      return std::printf("chip %s core %s\n", q(chip).c_str(), q(c.chip_core).c_str()), true;
    }
    if (v == "state") {
      std::printf("open %d\nname %s\npath %s\nfile %s\ntarget %d\ndefault-target %d\n", c.prj_open, q(c.prj_name).c_str(),
                  q(c.prj_path).c_str(), q(c.prj_file).c_str(), c.current_target, c.default_target);
      std::printf("active %s %s\n", q(c.active_chk_opt_file).c_str(), q(c.active_cmp_opt_file).c_str());
      print_optfiles();
      std::printf("long %s\nshort %s\n", q(c.long_name_list).c_str(), q(c.short_name_list).c_str());
      return true;
    }
    if (v == "add" && need(1)) {
      std::string p = path_arg(w[1]);
      // Without a backslash rfind gives npos, and npos + 1 is 0, so the whole text is the short
      // name. C:\src\a.c gives a.c.
      std::string shortname = p.substr(p.rfind('\\') + 1);
      bool source = kzchk::kind_of(kzchk::ProjectFileEntry{shortname, p, "", "", 0, "", false}) != kzchk::MemberKind::header;
      // The member list and the two name lists are kept in step by hand here. In the long list
      // each name ends with a comma; in the short one each begins with a blank.
      c.members.AddFile(c, shortname, p, source);
      c.long_name_list += p + ",";
      c.short_name_list += " " + shortname;
      return true;
    }
    if (v == "members") {
      // Headers and sources are numbered apart: the order a.c, b.c, x.h prints as c 0, c 1 and h
      // 0.
      int index[2] = {0, 0};
      for (kzchk::ProjectFileEntry* e : c.members.InPageOrder()) {
        bool header = kzchk::kind_of(*e) == kzchk::MemberKind::header;
        std::printf("member %s %d %s %s indiv %d zopt %s marked %d\n", header ? "h" : "c", index[header]++,
                    q(e->short_name).c_str(),
                    q(e->long_name).c_str(), e->individual, q(e->zopt).c_str(), e->marked ? 1 : 0);
      }
      return true;
    }
    if (v == "mark" && need(1)) {
      if (w[1] == "all") {
        for (kzchk::ProjectFileEntry* e : c.members.InPageOrder()) e->marked = true;
      } else if (w[1] == "none") {
        c.members.UnmarkAll();
      } else {
        // The names given replace the former marks. An unknown name ends the line as failed, and
        // the members named before it stay marked.
        c.members.UnmarkAll();
        for (size_t i = 1; i < w.size(); ++i) {
          kzchk::ProjectFileEntry* e = c.members.Find(w[i]);
          if (!e) return std::printf("! no member %s\n", w[i].c_str()), false;
          e->marked = true;
        }
      }
      return true;
    }
    if (v == "indiv" && need(2)) {
      kzchk::ProjectFileEntry* e = c.members.Find(w[1]);
      if (!e) return std::printf("! no member %s\n", w[1].c_str()), false;
      // SetIndividualOptions takes no member, so the one named is made the only marked one first.
      // The mark stays on afterwards.
      c.members.UnmarkAll();
      e->marked = true;
      int r;
      if (w[2] == "toggle") {
        r = c.members.SetIndividualOptions(c, false);
      } else if (w[2] == "on") {
        r = c.members.SetIndividualOptions(c, true);
      } else {
        // Words other than "toggle" and "on" clear the setting directly.
        e->individual = 0;
        r = 0;
      }
      c.members.SaveFileLists(c);
      return std::printf("result %d\n", r), true;
    }
    if (v == "active" && need(1)) {
      kzchk::Jobs& j = jobs();
      // Starts from an empty record, so nothing of the previous active document is left over. An
      // untitled document gets a title and no path, any other a path and no title.
      j.active = {};
      if (w[1] == "none") {
        j.source_view_active = false;
        return true;
      }
      j.source_view_active = true;
      j.active.present = true;
      if (w[1] == "untitled") {
        j.active.title = w.size() > 2 ? w[2] : "Untitled";
      } else {
        j.active.path = path_arg(w[1]);
        j.active.modified = w.size() > 2 && w[2] == "modified";
      }
      j.active.save = [](const std::string& path) {
        // Opening for append creates a missing file and leaves the content of an existing one
        // alone; nothing is written.
        std::ofstream(kzchk::native(path), std::ios::binary | std::ios::app);
        return true;
      };
      return true;
    }
    // A job's worker reaches its output through calls that only the serving
    // verbs (wait, await, release) run: what it prints lands after the line
    // of one of them, however soon the worker gets to it.
    if (v == "run" && need(1)) {
      jobs().Run(std::atoi(w[1].c_str()));
      return true;
    }
    if (v == "wait") {
      // The time limit is in seconds. With "wait 0" the loop does not run: the pending calls are
      // served and the state is reported.
      int seconds = w.size() > 1 ? std::atoi(w[1].c_str()) : 60;
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
      while (jobs().Busy() && std::chrono::steady_clock::now() < until) calls.PumpWait(100);
      // Serves what the worker asked for after the loop's last turn, before the state is read. A
      // job is reaped only when it has ended; on a timeout the line prints "busy" and fails, and a
      // later "wait" can go on from there.
      calls.Pump();
      bool busy = jobs().Busy();
      if (!busy) jobs().Reap();
      // The main frame's timer after a header check job.
      if (!busy && jobs().TakeHeaderUpdate()) jobs().UpdateHeaderMembers();
      std::printf("%s\n", busy ? "busy" : "idle");
      return !busy;
    }
    if (v == "enabled") {
      for (int id : {32800, 32803, 32801, 32806, 32809, 32807, 32911, 32804, 32810}) {
        kzchk::CommandState st = jobs().Update(id);
        std::printf("cmd %d enabled %d pressed %d\n", id, st.enabled ? 1 : 0, st.pressed ? 1 : 0);
      }
      return true;
    }
    if (v == "messages") {
      for (const kzchk::MessageRecord& m : c.messages.rows())
        std::printf("msg %s %s %s %s %s\n", q(m.name).c_str(), q(m.line).c_str(), q(m.code).c_str(), q(m.text).c_str(),
                    q(m.folder).c_str());
      return true;
    }
    // Test synchronisation with a fake tool: a line read from a FIFO it
    // writes, and a FIFO it waits on opened for writing.
    // A worker's calls are served meanwhile.
    if (v == "await" && need(1)) {
      // Filled on the step's thread and read after serve_while has joined it. Opening a FIFO for
      // reading blocks until a writer opens it, which is why this cannot run on the thread that
      // serves the calls.
      std::string l;
      serve_while([&] {
        std::ifstream f(w[1]);
        std::getline(f, l);
      });
      return std::printf("heard %s\n", q(l).c_str()), true;
    }
    if (v == "release" && need(1)) {
      // Opening for writing blocks until the tool opens its end for reading. Nothing is written:
      // the tool gets end of file when the stream closes at the end of the step.
      serve_while([&] { std::ofstream f(w[1]); });
      return true;
    }
    if (v == "decl" && need(1)) {
      kzchk::DeclarationList list;
      // All files named go into one list before the declarations are asked for, so the output
      // covers them together.
      for (size_t i = 1; i < w.size(); ++i) list.AddFile(kzchk::native(path_arg(w[i])), path_arg(w[i]));
      for (const kzchk::DeclarationEntry& d : list.Declarations()) {
        std::printf("decl %s %d %s\n", q(d.name).c_str(), d.line, q(d.file).c_str());
        for (const kzchk::MemberDefinition& m : d.members) std::printf("member %s %d\n", q(m.member_name).c_str(), m.line);
      }
      return true;
    }
    if (v == "steps" && need(2)) return kzchk::CountSourceSteps(path_arg(w[1]), path_arg(w[2])), true;
    if (v == "summary") return kzchk::WriteProjectSummary(c), true;
    if (v == "decltree") {
      for (const kzchk::DeclarationItem& it : kzchk::DeclarationTreeItems(c))
        std::printf("item %d %s\n", it.kind, q(it.text).c_str());
      return true;
    }
    if (v == "editor-entry" && need(3)) {
      // Kept for the "editor" lines that follow. The third word is stored as written, without the
      // path conversion of the other two.
      editor = {path_arg(w[1]), path_arg(w[2]), w[3]};
      return true;
    }
    if (v == "editor" && need(2)) {
      bool has_file = w[1] != "-";
      std::string file = has_file ? path_arg(w[1]) : std::string();
      // The file may come with quotes around it. They are taken off for the test on disk, while
      // the message shows the path with exactly one pair.
      if (has_file && !kzchk::file_exists(file[0] == '"' ? file.substr(1, file.size() - 2) : file)) {
        std::string text = c.String(65152);
        std::string shown = file[0] == '"' ? file : "\"" + file + "\"";
        size_t at = text.find("%1");
        if (at != std::string::npos) text.replace(at, 2, shown);
        // A missing file is reported in a box and the line still counts as done, with no editor
        // started.
        c.ui().MessageBox(65152, text, kzchk::BoxIcon::exclamation, kzchk::BoxButtons::ok);
        return true;
      }
      std::vector<std::string> argv =
          kzchk::ExternalEditorCommand(editor, file, has_file, std::atoi(w[2].c_str()), c.prj_open ? c.prj_path : "");
      // Printed before the start, so the command is in the output even if the editor fails to run.
      std::string line = "spawn";
      for (const std::string& a : argv) line += " " + q(a);
      std::printf("%s cwd %s\n", line.c_str(), q(kzchk::native(editor.dir)).c_str());
      kzchk::RunExternalEditor(editor, argv);
      return true;
    }
    if (v == "listfile") {
      // Opened anew each time; a file that cannot be opened prints no lines and the verb still
      // succeeds.
      std::ifstream in(kzchk::native(c.list_file), std::ios::binary);
      std::string l;
      while (std::getline(in, l)) std::printf("list %s\n", q(l).c_str());
      return true;
    }
    if (run_iii(w, c)) return true;
    if (!handled_) return false;
    std::printf("! unknown command %s\n", v.c_str());
    return false;
  }
  // Tells run what a false result of run_iii means. While it is true, run prints the unknown
  // command message; "shot" and "msg-filter" set it to false when they have printed their own
  // reason.
  bool handled_ = true;

  // Import, expansion, project operations, messages, log, external editors.
  bool run_iii(const std::vector<std::string>& w, kzchk::CheckerApp& c) {
    const std::string& v = w[0];
    handled_ = true;
    auto text = [](const std::string& t) { return std::printf("text %s\n", q(t).c_str()), true; };
    auto need = [&](size_t n) {
      if (w.size() >= n + 1) return true;
      std::printf("! %s needs %zu arguments\n", v.c_str(), n);
      handled_ = false;
      return false;
    };
    if (v == "ide" && need(1)) {
      // Fills the app's import fields directly, with a store separate from that of the open
      // project. An absent project name becomes empty, so nothing stays from an earlier "ide"
      // line.
      c.import_file = path_arg(w[1]);
      c.import_prj_name = w.size() > 2 ? w[2] : "";
      c.import_store = std::make_unique<kzchk::CIniKey>();
      c.import_store->Load(kzchk::native(c.import_file));
      return true;
    }
    if (v == "expand" && need(1)) return text(kzchk::ExpandIdeMacros(c, w[1], w.size() > 2 ? w[2] : ""));
    if (v == "modifier" && need(3)) {
      // Stays in the output if the call leaves out as it was, which tells that case from an empty
      // result.
      std::string out = "(unchanged)";
      kzchk::ApplyPathModifier(w[1], w[2], out, w[3]);
      return text(out);
    }
    if (v == "idedir" && need(1)) return text(kzchk::GetIdeDirectory(c, std::atoi(w[1].c_str())));
    if (v == "envexpand" && need(1)) {
      std::string t = w[1];
      kzchk::ExpandToolRootAndEnv(c, t);
      return text(t);
    }
    if (v == "envvalue" && need(1)) return text(kzchk::GetEnvironmentValue(c, w[1]));
    if (v == "convert" && need(2))
      return std::printf("result %d\n", kzchk::ConvertMemberOptions(c, std::atoi(w[1].c_str()), path_arg(w[2]))), true;
    if (v == "memberopts" && need(2)) {
      kzchk::SetMemberOptionFiles(c, w[1], w[2]);
      std::printf("control %s\n", q(c.option_control_file).c_str());
      return true;
    }
    if (v == "import" && need(1)) {
      kzchk::ImportDadurizevProjectFile(c, path_arg(w[1]));
      std::printf("open %d name %s file %s target %d chip %s macro %s\n", c.prj_open, q(c.prj_name).c_str(),
                  q(c.prj_file).c_str(), c.current_target, q(c.chip_core).c_str(), q(c.chip_macro).c_str());
      return true;
    }
    if (v == "choose") {
      // Adds to the queue, so several "choose" lines add up, one path for each dialog. "addfiles"
      // in contrast replaces its list.
      for (size_t i = 1; i < w.size(); ++i) ui.chosen_file.push_back(path_arg(w[i]));
      return true;
    }
    if (v == "addfiles") {
      ui.chosen_files.clear();
      for (size_t i = 1; i < w.size(); ++i) ui.chosen_files.push_back(path_arg(w[i]));
      kzchk::AddFilesToProject(c);
      return true;
    }
    if (v == "rename") {
      // Queues an answer with the project's present folder and the new name. Without a name, the
      // dialog takes what a "dialog-answer" line has queued, or is cancelled.
      if (w.size() > 1) ui.dialog_answers.push_back({c.prj_path, w[1]});
      kzchk::RenameProject(c);
      return true;
    }
    if (v == "update") return kzchk::UpdateProject(c), true;
    if (v == "openmsg" && need(1)) return kzchk::OpenMessageFile(c, path_arg(w[1])), true;
    if (v == "dialog-answer" && need(2)) return ui.dialog_answers.push_back({path_arg(w[1]), w[2]}), true;
    if (v == "msg-load" && need(1)) return std::printf("result %d\n", c.messages.ReplaceMessages(path_arg(w[1]))), true;
    if (v == "msg-append" && need(1)) return std::printf("result %d\n", c.messages.AppendMessages(path_arg(w[1]))), true;
    if (v == "msg-save" && need(1)) return std::printf("result %d\n", c.messages.SaveMessages(path_arg(w[1]))), true;
    if (v == "msg-select" && need(1)) return c.messages.SelectRow(std::atoi(w[1].c_str())), true;
    if (v == "msg-jump" && need(1)) return c.messages.JumpToRow(std::atoi(w[1].c_str())), true;
    if (v == "msg-filter" && need(1)) {
      // The filter commands work on the run's saved message file.
      std::string saved = kzchk::RunMessageFile(c);
      // With no filter in force the list is saved first, giving the filter a file that matches
      // what is on show. Under a filter the file is left alone, so a filtered list does not
      // replace it.
      if (c.messages.view() == kzchk::MessageView::none && c.messages.has_items()) c.messages.SaveMessages(saved);
      if (w[1] == "hide") c.messages.HideSelected(saved);
      else if (w[1] == "only") c.messages.ShowOnlySelected(saved);
      else if (w[1] == "all") c.messages.ShowAll(saved);
      else return std::printf("! msg-filter takes hide, only or all\n"), handled_ = false, false;
      return true;
    }
    if (v == "msg-list") {
      int i = 0;
      for (const kzchk::MessageRecord& m : c.messages.rows())
        std::printf("row %d %s %s %s %s %s\n", i++, q(m.name).c_str(), q(m.line).c_str(), q(m.code).c_str(),
                    q(m.text).c_str(), q(m.folder).c_str());
      return true;
    }
    if (v == "msg-state") return print_messages_state(), true;
    if (v == "log-add" && need(1)) return c.log.AppendLine(w[1]), true;
    // The list box's capacity (it refuses the line after the last).
    if (v == "log-capacity" && need(1)) return c.log.max_lines = static_cast<size_t>(std::atol(w[1].c_str())), true;
    if (v == "log-find" && need(1)) {
      if (w.size() > 2) {
        int n = std::atoi(w[2].c_str());
        // Numbers the copies from 1: "log-find hit 3" adds hit1, hit2 and hit3. A count of 0 adds
        // nothing.
        for (int i = 1; i <= n; ++i) c.log.AppendFindResultLine(w[1] + std::to_string(i));
      } else {
        c.log.AppendFindResultLine(w[1]);
      }
      return true;
    }
    if (v == "log-lines") {
      const auto& l = c.log.lines();
      std::printf("lines %zu first %s last %s menu 104/%d\n", l.size(), q(l.empty() ? "" : l.front()).c_str(),
                  q(l.empty() ? "" : l.back()).c_str(), c.log.ContextSubmenu());
      return true;
    }
    if (v == "log-jump" && need(1)) {
      // The line is stored first and then read back, because the jump goes by the index of a line
      // in the log: with 5 lines it is 4.
      c.log.AppendLine(path_arg(w[1]));
      if (!kzchk::ParseLogJump(c.log.lines().back()).found) std::printf("none\n");
      else c.log.JumpFromLine(static_cast<int>(c.log.lines().size()) - 1);
      return true;
    }
    if (v == "exted-list") {
      const kzexted::CExtEditorList& l = c.ext_editors;
      std::printf("use %d num %d selected %d\n", l.Use, l.count(), l.SelectedEditor);
      for (const kzexted::ExtEditorEntry& e : l.entries())
        std::printf("editor %s %s %s %s\n", q(e.Name).c_str(), q(e.Path).c_str(), q(e.Dir).c_str(),
                    q(e.CommandLine).c_str());
      return true;
    }
    if (v == "exted-prune") {
      kzchk::ExternalEditorSettings(c);
      return true;
    }
    if (v == "exted-add" && need(4)) {
      kzexted::CExtEditorDlg& d = exted_dialog();
      // The fields take input while the use box is on.
      auto* use = kzui::find_control_as<QAbstractButton>(&d, 439);
      // click() runs whatever is connected to a user's click, which setting the state alone would
      // not do.
      if (!use->isChecked()) use->click();
      // In the order of the verb's arguments: name, path, folder and template. Each argument goes
      // through path_arg, so one that begins with a slash is turned into Windows text.
      const int ids[] = {440, 441, 443, 445};
      for (int i = 0; i < 4; ++i)
        kzui::find_control_as<QLineEdit>(&d, ids[i])->setText(QString::fromStdString(w[1 + static_cast<size_t>(i)] == "-" ? "" : path_arg(w[1 + static_cast<size_t>(i)])));
      // Cleared just before the click, so that what is printed comes from this click and not from
      // an earlier one.
      exted_box.clear();
      kzui::find_control_as<QPushButton>(&d, 447)->click();
      std::printf("%s\n", exted_box.empty() ? "ok" : exted_box.c_str());
      return true;
    }
    if (v == "exted-ok" && need(2)) {
      kzexted::CExtEditorDlg& d = exted_dialog();
      auto* use = kzui::find_control_as<QAbstractButton>(&d, 439);
      // "1" asks for the use box on and any other word for off; the click comes only when the
      // state differs.
      if (use->isChecked() != (w[1] == "1")) use->click();
      d.SelectEditorItem(std::atoi(w[2].c_str()), true);
      exted_box.clear();
      kzui::find_control_as<QAbstractButton>(&d, kzui::kIdOk)->click();
      // Use is taken over only if OK has closed the dialog, and it must be read before the reset
      // below, because d refers to the object that the reset destroys. A dialog that stayed open
      // keeps its fields for the next line.
      if (!d.isVisible()) c.ext_editors.Use = d.Use;
      std::printf("%s\n", exted_box.empty() ? "ok" : exted_box.c_str());
      if (!d.isVisible()) exted.reset();
      return true;
    }
    if (v == "shot" && need(2)) {
      // A QPixmap can be made only once there is an application object.
      need_qt();
      QPixmap pm;
      if (w[2] == "log") {
        kzchkui::CLogFrame f(c);
        f.resize(640, 220);
        f.show();
        f.list()->Refresh();
        // Lets waiting layout and paint events run before the picture is taken.
        qapp->processEvents();
        pm = f.grab();
      } else if (w[2] == "exted") {
        kzexted::CExtEditorDlg& d = exted_dialog();
        qapp->processEvents();
        pm = d.grab();
      } else {
        return std::printf("! shot takes log or exted\n"), handled_ = false, false;
      }
      bool saved = pm.save(QString::fromStdString(w[1]), "PNG");
      std::printf("shot %s %dx%d\n", saved ? "saved" : "failed", pm.width(), pm.height());
      // The line above has told of the failure already, so run adds no message and just fails the
      // line.
      if (!saved) handled_ = false;
      return saved;
    }
    handled_ = true;
    return false;
  }
};

}  // namespace

// Reads the options, settles the tool root and string tables, and then runs the script line by
// line. A failed line does not stop the script. The exit code is 0 when all lines passed, 1 when
// one failed and 2 when the probe could not start.
int main(int argc, char** argv) {
  Probe p;
  std::string script;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--root" && i + 1 < argc) {
      p.root = argv[++i];
      if (p.root.back() != '/') p.root += '/';
    } else if (a == "--fake-editor") {
      // The fake editor control beside the aids (build/tests/modules), or
      // the module named.
      std::string module;
      // The module is optional and is taken as such only when the next argument begins with a
      // slash. A script given by absolute path must therefore not come directly after this option.
      if (i + 1 < argc && argv[i + 1][0] == '/') {
        module = argv[++i];
      } else {
        char self[4096];
        // readlink does not end the text with a zero, so its result is used as the length. An
        // executable /b/aid/chkprobe gives /b/aid/../tests/modules/fakeedctl.so.
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        std::string exe = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
        module = exe.substr(0, exe.rfind('/')) + "/../tests/modules/fakeedctl.so";
      }
      chkprobe::SetFakeEditor(module);
    } else if (a == "--modal-limit" && i + 1 < argc) {
      char* end = nullptr;
      const long ms = std::strtol(argv[++i], &end, 10);
      // Turns away an empty text, characters after the number, negative values and anything above
      // one hour. A number too large for long is clamped by strtol and fails the same range test.
      if (*argv[i] == 0 || *end != 0 || ms < 0 || ms > 3600000) {
        std::fprintf(stderr, "chkprobe: --modal-limit takes milliseconds\n");
        return 2;
      }
      chkprobe::SetModalLimit(static_cast<int>(ms));
    } else if (a == "--editor") {
      chkprobe::EnableViews();
    } else if (a == "--shots" && i + 1 < argc) {
      p.frame.shots = argv[++i];
    } else if (a == "--lang" && i + 1 < argc) {
      std::string l = argv[++i];
      if (l != "ja" && l != "en") {
        std::fprintf(stderr, "chkprobe: --lang takes ja or en\n");
        return 2;
      }
      // The Windows language ids of Japanese and US English. Without the option lang stays 0,
      // which "start" takes as the user's language.
      p.lang = l == "ja" ? 1041 : 1033;
    } else if (script.empty()) {
      script = a;
    } else {
      std::fprintf(stderr, "chkprobe: usage: chkprobe [--root KVTOOL] [--lang ja|en] [--modal-limit MS] SCRIPT|-\n");
      return 2;
    }
  }
  if (script.empty()) {
    std::fprintf(stderr, "chkprobe: usage: chkprobe [--root KVTOOL] [--lang ja|en] [--modal-limit MS] SCRIPT|-\n");
    return 2;
  }
  // Has to come before the first verb, since the app is built with the root found here.
  p.root = kztest::aid_tool_root(p.root);
  const std::string strings = kztest::aid_string_folder("chkprobe", p.root);
  if (strings.empty()) return 2;
  kzui::set_string_table_folder(strings);
  std::ifstream file;
  if (script != "-") {
    file.open(script);
    if (!file) {
      std::fprintf(stderr, "chkprobe: cannot read %s\n", script.c_str());
      return 2;
    }
  }
  std::istream& in = script == "-" ? std::cin : file;
  int status = 0;
  std::string line;
  std::vector<std::string> words;
  while (std::getline(in, line)) {
    // Scripts with Windows line ends work too; the carriage return would otherwise become part of
    // the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A comment line has its # in the first column. Such lines and empty ones are not echoed.
    if (line.empty() || line[0] == '#') continue;
    std::printf("> %s\n", line.c_str());
    // A quoted word takes \" and \\ alone: other backslashes (Windows paths) stay.
    std::string why;
    if (!kztest::split_script_words(line, &words, &why, {kztest::ScriptEscapes::quotes_kept, true})) {
      std::printf("! %s\n", why.c_str());
      status = 1;
      continue;
    }
    if (words.empty()) continue;
    if (!p.run(words)) status = 1;
    // A modal window that was closed for want of an answer fails the line, even if the verb itself
    // succeeded.
    if (const std::string closed = chkprobe::TakeUnanswered(); !closed.empty()) {
      std::printf("! %s not answered: closed\n", closed.c_str());
      status = 1;
    }
    // Brings out each line's output before the next one runs, also when stdout is a pipe or a
    // file.
    std::fflush(stdout);
  }
  // The external editor dialog goes while its application is there (the
  // frame verbs' application is taken down below).
  p.exted.reset();
  chkprobe::ViewListsShutdown();
  chkprobe::FrameShutdown();
  return status;
}
