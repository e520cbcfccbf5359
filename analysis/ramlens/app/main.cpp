// ramlens: the RAM checker log viewer. "ramlens [PATH]": the main window,
// with the log at PATH opened (a refused file leaves it empty).
#include <QApplication>

#include <cstdio>

#include "kzramlens/window.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/cmdline.h"
#include "kzsys/version.h"

KZ_VERSION_INFO(50, 10, 0, 0, "50, 10, 0, 0", "RAM Checker Viewer", "ramlens", "Korvane", "(C) Korvane");

int main(int argc, char** argv) {
  if (kzsys::AnswerHelp(argc, argv, "usage: ramlens [PATH]\n  the RAM checker log viewer; opens the log at PATH.\n")) return 0;
  if (argc > 2) {
    std::fprintf(stderr, "ramlens: usage: ramlens [PATH]\n");
    return 2;
  }
  QApplication qt(argc, argv);
  kzsettings::Profile profile(kzsettings::Registry::user(), ramlens::kProfileKey);
  ramlens::MainWindow window(&profile);
  window.show();
  if (argc == 2) window.OpenLog(argv[1]);
  return qt.exec();
}
