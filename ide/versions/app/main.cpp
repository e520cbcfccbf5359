// vermgr: the tool-version manager (command line and dialogs).
#include <QApplication>

#include "kzsys/cmdline.h"
#include "kzsys/version.h"
#include "kzvermgr/application.h"

KZ_VERSION_INFO(1, 0, 0, 0, "1, 0, 0, 0", "VELTRIX vermgr", "vermgr", "Korvane", "(C) Korvane");

int main(int argc, char** argv) {
  if (kzsys::AnswerHelp(argc, argv,
                        "usage: vermgr [VERB [ARGUMENT ...]] [-V3 | -V5 | -V6 | -V7] [-ID N] [-TITLE TEXT] [-SPATH FOLDER]\n"
                        "              [-DPATH FOLDER] [-GUID GUID] [-GUIDFILE FILE] [-FAMILY NAME] [-CHIP NAME] [-DATA FILE]\n"
                        "              [-UPDATE | -NOUPDATE] [-MULTI] [-AUTOCOMMENT] [-CLEANUP] [-RESTOREINSTALL SLOT] [-PARAM ...]\n"
                        "  manages the installed tool versions; VERB: SET, COPY, MOVE, DEL, EXE, INSTALL, UNINSTALL, EXECUTE;\n"
                        "  without a verb, the version dialogs.\n"))
    return 0;
  // The command line as given: Qt takes its own options out of argv.
  const std::vector<std::string> args(argv, argv + argc);
  QApplication app(argc, argv);
  return kzvermgr::RunApplication(args);
}
