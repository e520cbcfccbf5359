// The host's Save As chooser entry of the active project (AddMenuItem kind
// 3) and the save it runs.
#include <QListWidget>
#include <QString>

#include "kzopt/paths.h"
#include "kzprj/datfile.h"
#include "kzprj/message.h"
#include "kzprj/prjfile.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/module.h"
#include "kzprjmod/strings.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kzui/frame.h"
#include "kzui/services.h"

#define PRJ_API extern "C" __attribute__((visibility("default")))

namespace kzprjmod {
namespace {

QString text(uint32_t id, const char* fallback) { return QString::fromUtf8(ModuleText(id, fallback).c_str()); }

// A coded message of this module's table naming a file.
void message(uint32_t id, const char* fallback, const std::string& path) {
  std::string t;
  if (!kzsys::utf8_to_sjis(ModuleText(id, fallback), t)) t.clear();
  kzprj::ManMessageBoxText(id, t + "\r" + path, kzprj::kMbOk | kzprj::kIconExclamation);
}

// Writes the project at path in format 2 (workspace) or 1 (older), then its
// data file; a failed data file leaves the project modified.
int WriteProjectAs(kzprj::CPrjProject* p, const std::string& path, const std::string& dat, int format) {
  if (!p || path.empty() || (format != 1 && format != 2)) return 0;
  const int ok = format == 2 ? kzprj::WriteProjectFile(p, path) : kzprj::WriteSingleConfigProjectFile(p, path, "");
  if (!ok) {
    kzprj::ManMessageBox(kzprj::msg::kProjectCannotSave, "", path, 0, kzprj::kMbOk);
    return 0;
  }
  if (!kzprj::WriteOptionDataFile(p, dat, format != 1)) {
    kzprj::ManMessageBox(kzprj::msg::kDatCannotSave, "", dat, 0, kzprj::kMbOk);
    p->SetProjectModified();
    return 0;
  }
  return 1;
}

}  // namespace

// Save As of the active project: the chooser (project folder and name, the
// older format's filter first when the project is stored in it), the
// write checks, the project and its data file. 1 when saved.
int32_t SaveActiveProjectAs() {
  kzprj::CPrjWorkspace* w = CManagerModule::instance().model().GetWorkspace();
  kzprj::CPrjProject* p = w ? w->GetActiveProject() : nullptr;
  if (!p) return 0;
  kzui::FileDialogRequest req;
  req.open = false;
  const std::string dir = kzsys::to_native(p->GetProjectDirText());
  req.folder = QString::fromStdString(dir);
  req.file_name = QString::fromStdString(p->GetProjectFileName());
  req.default_ext = "prj";
  req.filter = text(8671, "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ (*.prj)|*.prj|旧形式ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ (*.prj)|*.prj||");
  req.filter_index = p->GetConfigurationMode() == 1 ? 2 : 1;
  const kzui::FileDialogResult r = kzui::common_dialogs().choose_file(kzui::main_frame(), req);
  if (!r.ok || r.paths.isEmpty()) return 0;
  const std::string path = kzsys::from_native(r.paths.front().toStdString());
  const int format = r.filter_index == 2 ? 1 : 2;
  const std::string dat = kzopt::ChangeFileExtension(path, ".dat");
  for (const std::string& f : {path, dat})
    if (!kzopt::CanWriteFile(f)) {
      message(8052, "E4133W: ﾌｧｲﾙに書き込めません。", f);
      return 0;
    }
  if (!WriteProjectAs(p, path, dat, format)) return 0;
  bool modified = false;
  for (int i = 0; i < w->GetProjectCount(); ++i) modified = modified || w->GetProjectAt(i)->IsModified();
  if (!modified) w->ClearModified();
  return 1;
}

}  // namespace kzprjmod

// The Save As chooser: with a workspace of projects open, the entry of the
// active project ("project file : NAME"), whose value is the save.
PRJ_API void AddMenuItem(int32_t kind, void* list) {
  if (kind != 3 || !list || !kzprjmod::IsWorkspaceWithProjects()) return;
  const std::string name = kzprjmod::CManagerModule::instance().model().GetActiveProjectName();
  const std::string t = kzprjmod::ModuleText(8670, "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ") + " : " + name;
  auto* item = new QListWidgetItem(QString::fromUtf8(t.c_str()), static_cast<QListWidget*>(list));
  item->setData(Qt::UserRole,
                QVariant::fromValue<qlonglong>(reinterpret_cast<intptr_t>(&kzprjmod::SaveActiveProjectAs)));
}
