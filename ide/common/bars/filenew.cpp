// The file-new dialog 4300: every module offers its kinds of new files
// through AddMenuItem(0, list); each item carries the function that makes
// such a file, called after the dialog closed with OK.
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "cmnmod.h"
#include "editor/exports.h"
#include "entries.h"
#include "kzsys/module.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzcmn {
namespace {

using NewFileFn = void (*)();
using AddMenuItemFn = void (*)(int32_t, QListWidget*);

// A new text file: an empty editor window.
void new_text_file() { YciCmnFileNew(); }

class CFileNewDlg : public QDialog {
 public:
  CFileNewDlg() {
    setWindowTitle(text(4300));
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(text(4408), this);
    kzui::set_control_id(label, 4408);
    kindList_ = new QListWidget(this);
    kzui::set_control_id(kindList_, 4407);
    label->setBuddy(kindList_);
    grid->addWidget(label, 0, 0);
    grid->addWidget(kindList_, 1, 0);
    auto* ok = new QPushButton(text(8096), this);
    kzui::set_control_id(ok, kzui::kIdOk);
    ok->setDefault(true);
    auto* cancel = new QPushButton(text(8097), this);
    kzui::set_control_id(cancel, kzui::kIdCancel);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 1, 2, 1);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(kindList_, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(kzui::kIdCancel); });
    const ModuleSlotTable& t = module().table;
    for (int32_t slot = 0; slot < t.count && slot < 256; ++slot)
      if (kzshell::ModuleRef m = t.modules[slot])
        if (auto add = reinterpret_cast<AddMenuItemFn>(m->symbol("AddMenuItem"))) add(0, kindList_);
  }

 private:
  void OnOK() {
    QListWidgetItem* item = kindList_->currentItem();
    if (!item || !item->isSelected()) return;
    bool ok = false;
    const quintptr data = item->data(Qt::UserRole).toULongLong(&ok);
    const auto make = ok ? reinterpret_cast<NewFileFn>(data) : nullptr;
    done(kzui::kIdOk);
    if (make) make();
  }

  QListWidget* kindList_;
};

}  // namespace
}  // namespace kzcmn

using namespace kzcmn;

// cmnmod's kinds of new files: a text file (kind 0).
CMN_API void AddMenuItem(int32_t kind, QListWidget* list) {
  if (kind != 0 || !list) return;
  auto* item = new QListWidgetItem(text(8021), list);
  item->setData(Qt::UserRole, QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<quintptr>(&new_text_file))));
}

CMN_API int32_t YciCmnMenuFileNewDlg() {
  CFileNewDlg d;
  return kzui::run_modal(&d);
}
