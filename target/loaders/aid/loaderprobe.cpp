// loaderprobe [--root KVTOOL] [--registry DIR] [--lang en|ja] [--shots DIR]
//             [--clock manual] boardprog|lanset SCRIPT [-- ARGS...]
// Runs boardprog's or lanset's window in-process (offscreen unless DISPLAY
// says otherwise) with ARGS as its command line, then the script; each
// line is echoed "> line", then:
//   form                 each control of the form (or of the open dialog
//                        1002 or 1006): control ID shown|hidden
//                        enabled|disabled VALUE, then focus ID
//   items ID             item "TEXT" per item of a list
//   set ID "TEXT"        the text of an edit or editable list
//   pick ID "TEXT"       an item of a list (its change runs)
//   click ID             a button or radio button
//   command ID           a menu command (2033 and 3023 open their dialog,
//                        which takes the next lines until ok or cancel)
//   ok | cancel          closes the open dialog
//   answer yes|no|ok | answer file PATH   queues answers (else OK, No, Cancel)
//   boxes                box ID "TEXT" answer A since the last boxes
//   state                boardprog: protocol P timeout T address A value V
//                        write 0|1 start "FILE"
//   settings             setting SECTION KEY "VALUE" of boardprog's store
//   detail rows | select ROW | dblclick ROW | menu ID | menustate
//   log                  log "LINE" of the command-file log
//   shot FILE            a picture of the window or the open dialog
//   quit
// --clock manual prints "wait MS" for the fixed waits. Status 0, 1 after
// a failed line, 2 on bad use.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board_texts.h"
#include "kzboardprog/boardprog_window.h"
#include "kzcomm/trans.h"
#include "kzlanset/lanset_window.h"
#include "kzsettings/registry.h"
#include "kzsys/toolroot.h"
#include "kzui/dialog.h"
#include "kzui/driver.h"

namespace {

// Keeps a value on one transcript line: quotes and backslashes get a backslash and a line break
// becomes the two characters \n, so the text say "hi" prints as "say \"hi\"".
std::string Quote(const QString& q) {
  std::string s = "\"";
  for (QChar c : q) {
    if (c == '"' || c == '\\') s += '\\';
    if (c == '\n') {
      s += "\\n";
      continue;
    }
    s += QString(c).toStdString();
  }
  return s + "\"";
}

// "TEXT" or a bare word from the rest of a line.
std::string Argument(std::istringstream& in) {
  // Takes what the caller's earlier reads left in the stream. Only the outer pair of quotes comes
  // off, so "QE7330" gives QE7330. Escapes inside are not undone, and a blank after the closing
  // quote leaves both quotes in the text.
  std::string rest;
  std::getline(in, rest);
  const size_t a = rest.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  rest = rest.substr(a);
  // A lone quote is front and back at once. Without the size check, size() - 2 would wrap round
  // and the character would be lost.
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') return rest.substr(1, rest.size() - 2);
  return rest;
}

// Shared by the script loop, which fills the queue and prints the boxes, and the window callbacks,
// which do the reverse. Answers go out strictly in order, whatever the kind of box: a queued "yes"
// is used up by a plain message that comes first, and the question after it gets its fallback.
struct Answers {
  std::deque<std::string> queue;
  std::vector<std::string> boxes;
  std::string take(const std::string& fallback) {
    if (queue.empty()) return fallback;
    std::string a = queue.front();
    queue.pop_front();
    return a;
  }
};

// Stands in for the real boxes: each call records the box and returns at once, so no modal box can
// hold up the script. It keeps a reference to the Answers, which must outlive it.
struct ProbeUi : kzboardprog::BoardUi {
  Answers& answers;
  explicit ProbeUi(Answers& a) : answers(a) {}
  void message(int id, const std::string& text) override {
    answers.boxes.push_back("box " + std::to_string(id) + " " + Quote(QString::fromStdString(text)) + " answer " +
                            answers.take("ok"));
  }
  bool ask(int id, const std::string& text) override {
    const std::string a = answers.take("no");
    answers.boxes.push_back("box " + std::to_string(id) + " " + Quote(QString::fromStdString(text)) + " answer " + a);
    // Anything but exactly "yes" counts as No, including an "ok" meant for another box.
    return a == "yes";
  }
  std::string openFile(const std::string&) override {
    const std::string a = answers.take("cancel");
    answers.boxes.push_back("box file answer " + a);
    // "file " is five characters, so "file /a.hex" returns /a.hex. Any other answer returns an
    // empty path, which the window takes as Cancel.
    return a.rfind("file ", 0) == 0 ? a.substr(5) : std::string();
  }
  // Takes nothing from the queue, so an answer queued for a later box is still there after the
  // completion dialog.
  void completed() override { answers.boxes.push_back("box 1003 \"\" answer ok"); }
};

// With manual set, a wait becomes a transcript line instead of a delay, which makes it comparable
// and lets the run go on at once.
struct Clock : kzsys::Sleeper {
  bool manual = false;
  void sleep_ms(uint32_t ms) override {
    if (manual)
      std::printf("wait %u\n", ms);
    else
      kzsys::system_sleeper().sleep_ms(ms);
  }
};

// Lists every descendant with a non-zero control ID; widgets without one, such as layout helpers,
// are left out.
void Form(QWidget* root) {
  QList<QWidget*> all = root->findChildren<QWidget*>();
  std::vector<std::pair<int, QWidget*>> controls;
  for (QWidget* w : all)
    if (const int id = kzui::control_id(w)) controls.push_back({id, w});
  // Sorting by ID keeps the transcript independent of the order in which the widgets were created.
  std::sort(controls.begin(), controls.end(), [](auto& a, auto& b) { return a.first < b.first; });
  // Stays 0 when no numbered control has the focus.
  int focus = 0;
  for (auto& [id, w] : controls) {
    std::string value;
    // The order of the tests matters: radio buttons and push buttons are both QAbstractButton, so
    // checkable ones are taken first and give their state, while the rest reach the last branch
    // and give their caption.
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable())
      value = b->isChecked() ? "checked" : "unchecked";
    else if (auto* e = qobject_cast<QLineEdit*>(w))
      value = Quote(e->text());
    else if (auto* c = qobject_cast<QComboBox*>(w))
      value = Quote(c->currentText());
    else if (auto* b2 = qobject_cast<QAbstractButton*>(w))
      value = Quote(b2->text());
    else
      value = Quote(QString());
    // isHidden() tells whether the control itself was hidden; isVisible() would also be false for
    // a control whose parent is not on show.
    std::printf("control %d %s %s %s\n", id, w->isHidden() ? "hidden" : "shown", w->isEnabled() ? "enabled" : "disabled",
                value.c_str());
    if (w->hasFocus()) focus = id;
  }
  std::printf("focus %d\n", focus);
}

int Usage(const char* why) {
  std::fprintf(stderr,
               "loaderprobe: %s\nusage: loaderprobe [--root KVTOOL] [--registry DIR] [--lang en|ja] [--shots DIR] "
               "[--clock manual] boardprog|lanset SCRIPT [-- ARGS...]\n",
               why);
  return 2;
}

}  // namespace

// Runs in fixed stages: options, environment, QApplication, one of the two windows, then the
// script line by line. Both programs share the loop, and whichever of board and lanset is set
// decides which lines are understood.
int main(int argc, char** argv) {
  std::string root, lang = "en", shots, program, script;
  Clock clock;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i past the option's value. An option at the very end yields an empty string.
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--root") root = value();
    else if (a == "--registry") setenv("KZSUITE_REGISTRY", value().c_str(), 1);
    else if (a == "--lang") lang = value();
    else if (a == "--shots") shots = value();
    else if (a == "--clock") clock.manual = value() == "manual";
    else if (a == "--") {
      for (++i; i < argc; ++i) args.push_back(argv[i]);
    } else if (program.empty()) program = a;
    else if (script.empty()) script = a;
    else return Usage("too many arguments");
  }
  if ((program != "boardprog" && program != "lanset") || script.empty()) return Usage("a program and a script");
  if (lang != "en" && lang != "ja") return Usage("--lang takes en or ja");
  std::ifstream in(script);
  if (!in) return Usage("cannot read the script");
  if (!root.empty()) setenv("KVTOOL", root.c_str(), 1);
  // From here on root is what tool_root() reports, after any --root has gone into KVTOOL. Paths
  // are built as root + "lib", so the result has to end in a separator.
  root = kzsys::tool_root();
  // Qt reads the platform when QApplication is built, so this has to come first. The final 0 keeps
  // a platform the caller already chose.
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Line buffering also when stdout is a pipe, so the lines finished before a kill are already
  // out.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QApplication app(argc, argv);
  Answers answers;
  ProbeUi ui(answers);
  std::string line;
  // Joined with single blanks, so {"-x7D0000=5", "f.hex"} becomes "-x7D0000=5 f.hex". The document
  // is later sought in the separate arguments instead.
  for (const auto& a : args) line += (line.empty() ? "" : " ") + a;

  // The lookups given to the window and its dialog hold this map by reference, so it is declared
  // before them and destroyed after them.
  std::map<int, std::string> boardTexts;
  std::unique_ptr<kzboardprog::BoardprogWindow> board;
  kzboardprog::CommandLine command;
  kzlanset::LansetTexts lansetTexts;
  std::unique_ptr<kzlanset::LansetWindow> lanset;
  QMainWindow* window = nullptr;
  if (program == "boardprog") {
    kzcomm::TransSetPolicy(kzcomm::LoaderPolicy(kzcomm::LoaderVariant::kBoardprog));
    command = kzboardprog::ParseCommandLine(line);
    // Without a time-out on the command line the transfer layer keeps its own, which the tests see
    // as 10000.
    if (command.timeoutGiven) kzcomm::TransSetTimeOut(command.timeoutMs);
    boardTexts = kzboardprog::LoadBoardTexts(root + "lib/strings", lang == "ja");
    board = std::make_unique<kzboardprog::BoardprogWindow>([&](int id) { return boardTexts[id]; }, root + "lib",
                                                           command, ui, clock);
    board->engine().SetLogPath(kzboardprog::DefaultLogPath());
    const std::string document = kzboardprog::DocumentArgument(args);
    // The document is opened before the first display, and a failure there skips the display.
    // Either failure ends the run before the script, so the boxes are printed here and the status
    // is 0, as for a program that closed by itself.
    if ((!document.empty() && !board->OpenDocument(document)) || !board->FirstDisplay()) {
      for (const auto& b : answers.boxes) std::printf("%s\n", b.c_str());
      return 0;
    }
    window = board.get();
  } else {
    kzcomm::TransSetPolicy(kzcomm::LansetPolicy());
    // Only the first argument counts, in either case, so "-E" gives English even with --lang ja.
    const bool english = lang == "en" || (!args.empty() && strcasecmp(args[0].c_str(), "-e") == 0);
    if (english && !lansetTexts.LoadEnglish(root + "lib/strings/lanset.en.txt"))
      answers.boxes.push_back("box 8008 " + Quote(lansetTexts.Text(8008)) + " answer ok");
    lanset = std::make_unique<kzlanset::LansetWindow>(
        lansetTexts, root + "lib", root + "bin/usbxfer.so", [&](int id, const QString& text) {
          answers.boxes.push_back("box " + std::to_string(id) + " " + Quote(text) + " answer " + answers.take("ok"));
        });
    if (!lanset->LoadModels()) {
      for (const auto& b : answers.boxes) std::printf("%s\n", b.c_str());
      return 0;
    }
    window = lanset.get();
  }
  window->show();
  // Lets the show and focus events run, so that the first script line sees a settled window.
  kzui::process_events();

  // Declared after the windows, so it is destroyed before the window it refers to.
  std::unique_ptr<QDialog> dialog;
  // A second, non-owning pointer to the same dialog, set only while the open dialog is 1006. It
  // must be cleared whenever dialog is reset.
  kzboardprog::DetailDialog* detail = nullptr;
  int status = 0;
  for (std::string text; std::getline(in, text);) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Blank lines and # comments are skipped before the echo and leave no trace in the transcript.
    if (text.empty() || text[0] == '#') continue;
    std::printf("> %s\n", text.c_str());
    std::istringstream words(text);
    std::string verb;
    words >> verb;
    // Control IDs are looked up in the open dialog if there is one, so the form's own controls are
    // out of reach until ok or cancel.
    QWidget* scope = dialog ? static_cast<QWidget*>(dialog.get()) : window;
    // Records the failure but does not stop the script; later lines still run and the final status
    // is 1.
    auto fail = [&](const std::string& why) {
      std::printf("error %s\n", why.c_str());
      status = 1;
    };
    int id = 0;
    if (verb == "form") {
      Form(scope);
    } else if (verb == "items") {
      words >> id;
      auto* c = kzui::find_control_as<QComboBox>(scope, id);
      if (!c) {
        fail("no list " + std::to_string(id));
        continue;
      }
      for (int i = 0; i < c->count(); ++i) std::printf("item %s\n", Quote(c->itemText(i)).c_str());
    } else if (verb == "set" || verb == "pick") {
      words >> id;
      const QString value = QString::fromStdString(Argument(words));
      QWidget* w = kzui::find_control(scope, id);
      if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(value);
      } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // pick insists on an existing item, while set may put any text into an editable list.
        if (verb == "pick" && c->findText(value) < 0) {
          fail("no item " + value.toStdString());
          continue;
        }
        c->setCurrentText(value);
        // Changing the text from code does not send textActivated, which Qt keeps for a user's
        // choice. Sending it by hand runs the window's rules, such as those for a new ICE; set
        // leaves them alone.
        if (verb == "pick") emit c->textActivated(value);
      } else {
        fail("no control " + std::to_string(id));
        continue;
      }
    } else if (verb == "click" || verb == "command") {
      words >> id;
      // The dialog is shown rather than executed, since exec() would keep the loop from reading
      // the lines meant for it. click on the same ID opens it too. With a dialog already open, the
      // line falls through to the ordinary lookup.
      if (board && (id == 2033) && !dialog) {
        auto d = std::make_unique<kzboardprog::DetailDialog>(*board, [&](int t) { return boardTexts[t]; });
        detail = d.get();
        dialog = std::move(d);
        dialog->show();
      } else if (lanset && id == 3023 && !dialog) {
        // The name on the form is stored first, because chosenEntry() then supplies the entry that
        // the dialog is built for.
        lanset->settings().chosen = kzui::find_control_as<QComboBox>(window, 3031)->currentText().toStdString();
        dialog = std::make_unique<kzlanset::CommDialog>(lansetTexts, lanset->settings(), lanset->settings().chosenEntry(),
                                                        window);
        dialog->show();
      } else if (verb == "click") {
        auto* b = kzui::find_control_as<QAbstractButton>(scope, id);
        if (!b) {
          fail("no button " + std::to_string(id));
          continue;
        }
        // Qt ignores a click on a disabled button, so this is no error and simply has no effect.
        b->click();
      } else {
        bool found = false;
        // Menu commands are sought in the main window even while a dialog is open.
        for (QAction* a : window->findChildren<QAction*>())
          if (a->data().toInt() == id) {
            a->trigger();
            found = true;
            break;
          }
        if (!found) fail("no command " + std::to_string(id));
      }
    } else if (verb == "ok" || verb == "cancel") {
      if (!dialog) {
        fail("no dialog open");
        continue;
      }
      // accept() or reject() must run before the reset, which destroys the dialog.
      if (verb == "ok") dialog->accept(); else dialog->reject();
      dialog.reset();
      detail = nullptr;
    } else if (verb == "answer") {
      std::string a;
      words >> a;
      // Rebuilds "file PATH" with one blank, the form that openFile() cuts apart; the path may be
      // quoted and hold blanks.
      if (a == "file") a += " " + Argument(words);
      answers.queue.push_back(a);
    } else if (verb == "boxes") {
      for (const auto& b : answers.boxes) std::printf("%s\n", b.c_str());
      answers.boxes.clear();
    } else if (verb == "state" && board) {
      // Shows the command line as parsed, not the form's present state; only the time-out is asked
      // of the transfer layer. For example, -x7D0000=5 prints address 007D0000 value 05 write 1.
      std::printf("protocol %d timeout %u address %s value %s write %d start %s\n", command.protocol,
                  kzcomm::TransGetTimeOut(), command.writeAddress.c_str(), command.writeValue.c_str(),
                  command.writeRequested ? 1 : 0, Quote(QString::fromStdString(command.startFile)).c_str());
    } else if (verb == "settings" && board) {
      const std::string base = "Software\\Korvane\\Veltrix\\boardprog";
      std::vector<std::string> sections;
      // Walks one level of sections below the base key and prints each value's data as text.
      kzsettings::Registry::user().subkeys(kzsettings::Root::current_user, base, sections);
      for (const auto& section : sections) {
        std::vector<std::string> names;
        kzsettings::Registry::user().value_names(kzsettings::Root::current_user, base + "\\" + section, names);
        for (const auto& n : names) {
          kzsettings::Value v;
          kzsettings::Registry::user().get(kzsettings::Root::current_user, base + "\\" + section, n, v);
          std::printf("setting %s %s %s\n", section.c_str(), n.c_str(), Quote(QString::fromStdString(v.data)).c_str());
        }
      }
    } else if (verb == "detail" && detail) {
      std::string what;
      words >> what;
      if (what == "rows") {
        int i = 0;
        for (const auto& r : detail->Rows())
          std::printf("row %d %s %s %s %s\n", i++, Quote(QString::fromStdString(r[0])).c_str(),
                      Quote(QString::fromStdString(r[1])).c_str(), Quote(QString::fromStdString(r[2])).c_str(),
                      Quote(QString::fromStdString(r[3])).c_str());
      } else if (what == "select" && (words >> id)) {
        detail->Select(id);
      } else if (what == "dblclick" && (words >> id)) {
        detail->DoubleClick(id);
      } else if (what == "menu" && (words >> id)) {
        detail->Menu(id);
      } else if (what == "menustate") {
        const auto s = detail->MenuState();
        std::printf("menuitem 35774 %s\nmenuitem 35775 %s\nmenuitem 35776 %s\nmenuitem 35779 %s\n",
                    s.erase ? "enabled" : "disabled", s.allErase ? "enabled" : "disabled",
                    s.changeMonitor ? "enabled" : "disabled", s.configuration ? "enabled" : "disabled");
      } else {
        fail("bad detail line");
      }
    } else if (verb == "log" && board) {
      std::ifstream log(kzboardprog::DefaultLogPath());
      for (std::string l; std::getline(log, l);) std::printf("log %s\n", Quote(QString::fromStdString(l)).c_str());
    } else if (verb == "shot") {
      std::string file = Argument(words);
      // A bare file name goes into the --shots folder; one with a slash is used as it stands.
      if (!shots.empty() && file.find('/') == std::string::npos) file = shots + "/" + file;
      // Runs pending repaints and layout first, so the picture shows the result of the lines
      // before it.
      kzui::process_events();
      if (!scope->grab().save(QString::fromStdString(file), "PNG")) fail("cannot write " + file);
    } else if (verb == "quit") {
      break;
    } else {
      fail("unknown line");
    }
    // Lets queued signals and repaints finish before the next line looks at the form. Lines that
    // fail through continue skip this.
    kzui::process_events();
  }
  // After quit or the end of the script a dialog may still be open; it goes without accept or
  // reject, before the device is closed.
  dialog.reset();
  kzcomm::TransCloseDevice();
  return status;
}
