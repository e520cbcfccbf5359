// bootshot FOLDER: pictures of tgtboot's windows in both languages
// (FOLDER/13002.ja.png, 13003.en.png, ...; the progress window at 40 %),
// offscreen unless DISPLAY says otherwise. The English texts come from
// KVTOOL's lib/strings/tgtboot.en.txt. Status 0, 1 when a picture failed,
// 2 on bad use.
#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kzsys/toolroot.h"
#include "kztgtboot/boot_dialogs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bootshot FOLDER\n");
    return 2;
  }
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const std::string folder = argv[1];
  int status = 0;
  for (const char* language : {"ja", "en"}) {
    kztgtboot::BootStrings strings;
    if (std::string(language) == "en" && !strings.LoadTable(kzsys::tool_root() + "lib/strings/tgtboot.en.txt")) {
      std::fprintf(stderr, "bootshot: no English texts under %s\n", kzsys::tool_root().c_str());
      return 2;
    }
    auto save = [&](QWidget& w, const char* id) {
      w.show();
      QApplication::processEvents();
      const std::string path = folder + "/" + id + "." + language + ".png";
      if (!w.grab().save(QString::fromStdString(path), "PNG")) status = 1;
      std::printf("%s\n", path.c_str());
    };
    auto finished = kztgtboot::MakeFinishedDialog(strings, QString::fromStdString(strings.Text(13015)));
    save(*finished, "13002");
    kztgtboot::ProgressDialog progress(strings);
    progress.SetText(QString::fromStdString(strings.Text(11202) + "\n/opt/kvtool/lib/604/mon356.mhx"));
    progress.SetPercent(40);
    save(progress, "13003");
    auto wait = kztgtboot::MakeWaitDialog(strings, QString::fromStdString(strings.Text(11204) + "(FPGA)"));
    save(*wait, "13004");
  }
  return status;
}
