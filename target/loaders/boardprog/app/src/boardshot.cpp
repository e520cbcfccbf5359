// boardshot FOLDER: pictures of boardprog's main window with its form
// (1002), its progress and initialisation windows (1004, 1005), its
// detailed dialog (1006) and its About box (1000) in both
// languages, over a small definition tree; offscreen unless DISPLAY says otherwise. Status 0, 1
// when a picture failed, 2 on bad use.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "board_texts.h"
#include "kzboardprog/boardprog_window.h"
#include "kzsys/toolroot.h"
#include "kzui/dialog.h"

namespace {
// Answers every prompt at once with a refusal or an empty file name, so a picture run never waits
// for a user at a modal box.
struct NoBoxes : kzboardprog::BoardUi {
  void message(int, const std::string&) override {}
  bool ask(int, const std::string&) override { return false; }
  std::string openFile(const std::string&) override { return std::string(); }
  void completed() override {}
};
struct NoWait : kzsys::Sleeper {
  void sleep_ms(uint32_t) override {}
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: boardshot FOLDER\n");
    return 2;
  }
  // This has to precede the QApplication, which picks its platform plugin while it is constructed.
  // The last argument 0 keeps a QT_QPA_PLATFORM that the caller has already set.
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const std::string folder = argv[1];
  const std::string root = folder + "/lib";
  // Makes FOLDER too when it does not exist yet. The stream on the next line is a temporary, so
  // the definition file is written and closed before a window reads it.
  std::filesystem::create_directories(root + "/604");
  std::ofstream(root + "/604/Pd604.def") << "[DbgList]\nDebugger0=0,QE7320,RS/9600/19200/38400/115200,1\n"
                                            "[MONNameList]\nMON0=3,162,mon354.mhx\n[MONList]\nCOMBINATION0=QE7320,,1/2/3,,1\n";
  int status = 0;
  for (const char* language : {"ja", "en"}) {
    auto texts = kzboardprog::LoadBoardTexts(kzsys::tool_root() + "lib/strings", std::string(language) == "ja");
    NoBoxes boxes;
    NoWait wait;
    // The boxes and the sleeper are declared before the window, so they are destroyed after it.
    kzboardprog::BoardprogWindow window([&](int id) { return texts[id]; }, root, {}, boxes, wait);
    window.FirstDisplay();
    window.show();
    QApplication::processEvents();
    const std::string path = folder + "/1002." + language + ".png";
    if (!window.grab().save(QString::fromStdString(path), "PNG")) status = 1;
    std::printf("%s\n", path.c_str());
    // The engine's windows: the progress window at 40 % and the
    // initialisation window.
    auto grabId = [&](int id) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && kzui::control_id(w) == id) {
          const std::string p = folder + "/" + std::to_string(id) + "." + language + ".png";
          if (!w->grab().save(QString::fromStdString(p), "PNG")) status = 1;
          std::printf("%s\n", p.c_str());
        }
    };
    // The window also has QWidget's close; calling through this reference selects the one of the
    // progress window.
    kzboardprog::Progress& progress = window;
    progress.open(texts[9004]);
    progress.set(40);
    // Lets the newly opened window be laid out and painted before it is grabbed.
    QApplication::processEvents();
    grabId(1004);
    progress.close();
    progress.initWaitOpen();
    QApplication::processEvents();
    grabId(1005);
    progress.initWaitClose();
    {
      // The inner scope destroys the detailed dialog before the About box is looked for below,
      // where it would otherwise match as another visible window.
      kzboardprog::DetailDialog detail(window, [&](int id) { return texts[id]; });
      detail.show();
      QApplication::processEvents();
      const std::string d = folder + "/1006." + language + ".png";
      if (!detail.grab().save(QString::fromStdString(d), "PNG")) status = 1;
      std::printf("%s\n", d.c_str());
    }
    // Queued before About() because the box keeps control until it is closed: the timer fires in
    // the box's own event loop, takes the picture and closes it, which lets About() return.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != &window) {
          const std::string about = folder + "/1000." + language + ".png";
          if (!w->grab().save(QString::fromStdString(about), "PNG")) status = 1;
          std::printf("%s\n", about.c_str());
          w->close();
        }
    });
    window.About();
  }
  return status;
}
