// vermgr: the tool-version manager (command line and dialogs).
#include <QApplication>

#include "kzvermgr/application.h"

int main(int argc, char** argv) {
  // The command line as given: Qt takes its own options out of argv.
  const std::vector<std::string> args(argv, argv + argc);
  QApplication app(argc, argv);
  return kzvermgr::RunApplication(args);
}
