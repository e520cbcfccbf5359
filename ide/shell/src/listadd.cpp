// The chooser list handle: a QListWidget whose entries carry their value.
// Built into every module that fills a chooser, so it needs only Qt.
#include <QListWidget>

#include "kzshell/chooser.h"

extern "C" void kzui_list_add(void* list, const char* text, intptr_t value) {
  auto* box = static_cast<QListWidget*>(list);
  if (!box || !text) return;
  auto* item = new QListWidgetItem(QString::fromUtf8(text), box);
  item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(value));
}
