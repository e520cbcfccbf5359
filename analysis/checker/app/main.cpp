// chkview: the source checker. The start-up of the checker's core with the
// main frame, then the event loop; the exit clears the run's folder.
#include <QApplication>

#include <string>
#include <vector>

#include "kzchk/app.h"
#include "kzchk/chkopt.h"
#include "kzchkui/frame.h"
#include "kzchkui/source_doc.h"
#include "kzsettings/registry.h"
#include "kzsys/cmdline.h"
#include "kzsys/language.h"
#include "kzsys/toolroot.h"
#include "kzsys/version.h"
#include "kzui/endsignals.h"

KZ_VERSION_INFO(50, 10, 0, 0, "50, 10, 0, 0", "C/C++ Checker", "chkview", "Korvane", "(C) Korvane");

namespace {

int run(int argc, char** argv) {
  QApplication qt(argc, argv);
  // A kill, a logout or Ctrl+C ends the loop: the exit below removes the
  // run's folder as File > Exit's end does.
  kzui::quit_on_end_signals();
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
  // One that came in a loop of the start-up: the main loop is not entered.
  const int status = kzui::end_signal() ? 128 + kzui::end_signal() : qt.exec();
  frame.reset();
  app.ExitInstance();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (kzsys::AnswerHelp(argc, argv,
                        "usage: chkview [-@E] [-D] [PROJECT.cpj] [MESSAGES.cmg] [PROJECT.prj] [FILE ...]\n"
                        "  the source checker; opens the checker project, message file, IDE project or sources named;\n"
                        "  -@E: English texts.\n"))
    return 0;
  const int status = run(argc, argv);
  // Ended by a signal: by that signal again, after the clean-up.
  kzui::raise_end_signal();
  return status;
}
