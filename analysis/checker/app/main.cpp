// chkview: the source checker. The start-up of the checker's core with the
// main frame, then the event loop; the exit clears the run's folder.
#include <QApplication>

#include <string>
#include <vector>

#include "kzchk/app.h"
#include "kzchk/chkopt.h"
#include "kzchkui/frame.h"
#include "kzchkui/frame_extras.h"
#include "kzchkui/source_doc.h"
#include "kzsettings/registry.h"
#include "kzsys/cmdline.h"
#include "kzsys/language.h"
#include "kzsys/toolroot.h"
#include "kzsys/version.h"

KZ_VERSION_INFO(50, 10, 0, 0, "50, 10, 0, 0", "C/C++ Checker", "chkview", "Korvane", "(C) Korvane");

int main(int argc, char** argv) {
  if (kzsys::AnswerHelp(argc, argv,
                        "usage: chkview [-@E] [-D] [PROJECT.cpj] [MESSAGES.cmg] [PROJECT.prj] [FILE ...]\n"
                        "  the source checker; opens the checker project, message file, IDE project or sources named;\n"
                        "  -@E: English texts.\n"))
    return 0;
  QApplication qt(argc, argv);
  kzchkui::QuitOnTerminationSignals();
  kzchk::CheckerApp app(kzsettings::Registry::user(), kzsys::tool_root(),
                        kzsettings::Registry::data_folder() + "/chkview");
  kzchk::InstallOptionWriters(app);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  const uint16_t lang = kzsys::user_language_id();
  bool ok = false;
  // The source documents (template 101) live as long as the frame.
  kzchkui::CSourceDocs docs(app);
  kzchkui::StartOptions options;
  docs.FillSeams(options.seams);
  options.frame_made = [&docs](kzchkui::CMainFrame& f) { docs.Attach(f); };
  std::unique_ptr<kzchkui::CMainFrame> frame = kzchkui::StartChkview(app, args, lang, lang, std::move(options), ok);
  if (!ok) return 1;
  const int status = kzchkui::TerminationRequested() ? 0 : qt.exec();
  frame.reset();
  app.ExitInstance();
  return status;
}
