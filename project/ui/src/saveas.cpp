// The host's file-kind lists (AddMenuItem): the module's entries as list
// items whose value is the function the host calls when one is picked.
#include <QListWidget>

#include "kzprjmod/services.h"

#define PRJ_API extern "C" __attribute__((visibility("default")))

PRJ_API void AddMenuItem(int32_t kind, void* list) {
  if (!list) return;
  std::vector<kzprjmod::MenuChoice> choices;
  kzprjmod::AddMenuChoices(kind, choices);
  for (const kzprjmod::MenuChoice& c : choices) {
    auto* item = new QListWidgetItem(QString::fromUtf8(c.text.c_str()), static_cast<QListWidget*>(list));
    item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(reinterpret_cast<intptr_t>(c.pick)));
  }
}
