// The host's Save As chooser entry of the active project (AddMenuItem kind
// 3); its value is the module's Save As.
#include <QListWidget>

#include "kzprjmod/controller.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzprjmod/strings.h"

#define PRJ_API extern "C" __attribute__((visibility("default")))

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
