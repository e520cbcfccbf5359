// bin/boardprog: loads monitor programs, FPGA configurations and command
// files into emulator boards. Japanese texts when the locale is "ja".
#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cstdio>
#include <string>
#include <vector>

#include "board_texts.h"
#include "kzboardprog/boardprog_window.h"
#include "kzcomm/trans.h"
#include "kzsys/cmdline.h"
#include "kzsys/language.h"
#include "kzsys/toolroot.h"
#include "kzui/endsignals.h"
#include "kzui/services.h"

namespace {

class Boxes : public kzboardprog::BoardUi {
 public:
  explicit Boxes(std::map<int, std::string>& texts) : texts_(texts) {}
  void message(int, const std::string& text) override {
    // Until the window is shown a message ends the start: it goes to
    // standard error too.
    if (!started) {
      std::string line = text;
      for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
      std::fprintf(stderr, "boardprog: %s\n", line.c_str());
    }
    QMessageBox::warning(QApplication::activeWindow(), QString(), QString::fromStdString(text));
  }
  bool started = false;
  bool ask(int, const std::string& text) override {
    return QMessageBox::question(QApplication::activeWindow(), QString(), QString::fromStdString(text)) ==
           QMessageBox::Yes;
  }
  std::string openFile(const std::string& directory) override {
    kzui::FileDialogRequest r;
    r.folder = QString::fromStdString(directory);
    r.file_name = QStringLiteral("*.hex;*.mhx");
    r.default_ext = QStringLiteral("hex");
    r.filter = QString::fromStdString(texts_[9007]);
    const kzui::FileDialogResult got = kzui::common_dialogs().choose_file(QApplication::activeWindow(), r);
    return got.ok && !got.paths.isEmpty() ? got.paths.front().toStdString() : std::string();
  }
  void completed() override {
    QMessageBox::information(QApplication::activeWindow(), QString::fromStdString(texts_[1003]),
                             QString::fromStdString(texts_[1010]));
  }

 private:
  std::map<int, std::string>& texts_;
};

// The fixed waits keep the windows painting.
class PumpingSleeper : public kzsys::Sleeper {
 public:
  void sleep_ms(uint32_t ms) override {
    const uint64_t end = kzsys::monotonic_ms() + ms;
    for (uint64_t now = kzsys::monotonic_ms(); now < end; now = kzsys::monotonic_ms()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, int(end - now));
      if (kzsys::monotonic_ms() < end) QThread::msleep(10);
    }
  }
};

int run(int argc, char** argv) {
  QApplication app(argc, argv);
  // A kill, a logout or Ctrl+C ends the loop: the window's place is kept
  // below as its close keeps it.
  kzui::quit_on_end_signals();
  kzcomm::TransSetPolicy(kzcomm::LoaderPolicy(kzcomm::LoaderVariant::kBoardprog));
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  const kzboardprog::CommandLine command = kzboardprog::ParseCommandLine(line);
  if (command.timeoutGiven) kzcomm::TransSetTimeOut(command.timeoutMs);
  const std::string root = kzsys::tool_root();
  const uint16_t language = kzsys::user_language_id();
  std::map<int, std::string> texts = kzboardprog::LoadBoardTexts(
      root + "lib/strings", kzsys::primary_language(language) == kzsys::primary_language(kzsys::kLangJapanese));
  app.setProperty("kzHelpFilePath", QString::fromStdString(kzboardprog::HelpFilePath(
                                        kzboardprog::FrameworkHelpPath(kzsys::program_path()), language)));
  Boxes boxes(texts);
  PumpingSleeper sleeper;
  kzboardprog::BoardprogWindow window([&](int id) { return texts[id]; }, root + "lib", command, boxes, sleeper);
  window.engine().SetUsbLibrary(root + "bin/usbxfer.so");
  // The framework opens the command line's document first; one that
  // cannot be read ends the program.
  const std::string document = kzboardprog::DocumentArgument(std::vector<std::string>(argv + 1, argv + argc));
  if (!document.empty() && !window.OpenDocument(document)) return 1;
  // A start that fails has said why (on standard error too).
  if (!window.FirstDisplay()) return 1;
  boxes.started = true;
  window.show();
  // One that came in a loop of the start-up: the main loop is not entered.
  const int r = kzui::end_signal() ? 128 + kzui::end_signal() : app.exec();
  if (kzui::end_signal()) window.SavePlacement();
  kzcomm::TransCloseDevice();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (kzsys::AnswerHelp(argc, argv,
                        "usage: boardprog [-t timeout] [-@P kind] [-xADDRESS=VALUE] [FILE]\n"
                        "  loads monitor programs, FPGA configurations and command files into an emulator board;\n"
                        "  FILE is preselected in the form.\n"))
    return 0;
  const int status = run(argc, argv);
  // Ended by a signal: by that signal again, after the clean-up.
  kzui::raise_end_signal();
  return status;
}
