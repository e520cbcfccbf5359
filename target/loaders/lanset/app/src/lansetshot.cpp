// lansetshot FOLDER: pictures of lanset's windows in both languages
// (FOLDER/1001.ja.png the main window with its form, 1002 the
// communication dialog, 1000 the version box), offscreen unless DISPLAY
// says otherwise. Status 0, 1 when a picture failed, 2 on bad use.
#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kzlanset/lanset_window.h"
#include "kzsys/toolroot.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lansetshot FOLDER\n");
    return 2;
  }
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const std::string folder = argv[1];
  int status = 0;
  for (const char* language : {"ja", "en"}) {
    kzlanset::LansetTexts texts;
    if (std::string(language) == "en" && !texts.LoadEnglish(kzsys::tool_root() + "lib/strings/lanset.en.txt")) return 2;
    auto save = [&](QWidget& w, const char* id) {
      w.show();
      QApplication::processEvents();
      const std::string path = folder + "/" + id + "." + language + ".png";
      if (!w.grab().save(QString::fromStdString(path), "PNG")) status = 1;
      std::printf("%s\n", path.c_str());
    };
    kzlanset::LansetWindow window(texts, "", "", [](int, const QString&) {});
    window.SetModels({{"QE7210", "9600/19200", 0, 1, true, false, false},
                      {"QE7320", "9600/19200/38400/115200", 8194, 3, true, true, true}});
    save(window, "1001");
    kzlanset::CommDialog comm(texts, window.settings(), &window.settings().models[1], &window);
    save(comm, "1002");
    // The version box is modal: its picture is taken once it shows.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == texts.Text(1000)) {
          const std::string path = folder + "/1000." + language + ".png";
          if (!w->grab().save(QString::fromStdString(path), "PNG")) status = 1;
          std::printf("%s\n", path.c_str());
          w->close();
        }
    });
    window.About();
  }
  return status;
}
