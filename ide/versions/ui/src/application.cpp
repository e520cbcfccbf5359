// The application: instance lock, boxes and texts for the engine.
#include "kzvermgr/application.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <QCoreApplication>
#include <QVariant>

#include "kzsys/language.h"
#include "kzsys/toolroot.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzui/strings.h"
#include "kzversions/engine.h"
#include "kzvermgr/dialogs.h"

namespace kzvermgr {

namespace {
kzui::ModuleStrings& strings() {
  static kzui::ModuleStrings s = [] {
    kzui::ModuleStrings m("vermgr");
    std::string error;
    m.load("", &error);
    return m;
  }();
  return s;
}

// The user's run folder: XDG_RUNTIME_DIR, else a folder of the user's own
// below the temporary folder.
std::string run_folder() {
  const char* x = std::getenv("XDG_RUNTIME_DIR");
  if (x && *x) return x;
  const std::string dir = "/tmp/kzsuite-" + std::to_string(::getuid());
  ::mkdir(dir.c_str(), 0700);
  return dir;
}
}  // namespace

QString text(int id) { return strings().current().text(uint32_t(id)); }
std::string text_utf8(int id) { return text(id).toStdString(); }
QString app_title() {
  const QString t = text(1);
  return t.isEmpty() ? QStringLiteral("vermgr") : t;
}

bool TakeInstanceLock() {
  const std::string path = run_folder() + "/vermgr.lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;  // no lock to be had: run rather than refuse
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  return true;  // fd stays open for the process's life
}

void AttachEngine(kzver::VersionEngine& engine) {
  kzver::host().message = [](const std::string& t) {
    kzui::message_box(QString::fromStdString(t), app_title(), kzui::kMbOk);
  };
  kzver::host().ask = [](const std::string& t, int kind) {
    const uint32_t type = kind == kzver::kAskYesNo         ? kzui::kMbYesNo | kzui::kMbIconQuestion
                          : kind == kzver::kAskRetryCancel ? kzui::kMbRetryCancel | kzui::kMbIconExclamation
                                                           : kzui::kMbOkCancel | kzui::kMbIconQuestion;
    return kzui::message_box(QString::fromStdString(t), app_title(), type);
  };
  kzver::host().text = [](int id) { return text_utf8(id); };
  engine.text = [](int id) { return text_utf8(id); };
  engine.slot_list_dialog = RunSlotListDialog;
  engine.family_tab_dialog = RunFamilyTabDialog;
}

std::string HelpFilePath(const std::string& program, uint16_t language_id) {
  // The framework's help file: the program's path with its extension (if
  // its file name has one) replaced by ".hlp".
  const size_t slash = program.find_last_of('/');
  const size_t dot = program.find_last_of('.');
  std::string help =
      (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? program.substr(0, dot) : program) +
      ".hlp";
  help.resize(help.size() - 4);
  if (kzsys::primary_language(language_id) != kzsys::primary_language(kzsys::kLangJapanese)) help += 'e';
  return help + ".hlp";
}

int RunApplication(const std::vector<std::string>& argv, bool single) {
  if (single && !TakeInstanceLock()) return 0;
  if (QCoreApplication* app = QCoreApplication::instance())
    app->setProperty("kzHelpFilePath",
                     QString::fromStdString(HelpFilePath(kzsys::program_path(), kzsys::user_language_id())));
  kzver::VersionEngine engine;
  AttachEngine(engine);
  return kzver::RunCommandLine(engine, argv);
}

}  // namespace kzvermgr
