// vermgr: the tool-version manager (command line and dialogs).
#include <QApplication>

#include "kzsys/version.h"
#include "kzvermgr/application.h"

KZ_VERSION_INFO(1, 0, 0, 0, "1, 0, 0, 0", "VELTRIX vermgr", "vermgr", "Korvane", "(C) Korvane");

int main(int argc, char** argv) {
  // The command line as given: Qt takes its own options out of argv.
  const std::vector<std::string> args(argv, argv + argc);
  QApplication app(argc, argv);
  return kzvermgr::RunApplication(args);
}
