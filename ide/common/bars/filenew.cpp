// The file-new dialog 4300: every module offers its kinds of new files
// through AddMenuItem(0, list); each item carries the function that makes
// such a file, called after the dialog closed with OK.
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "bars/output.h"
#include "cmnmod.h"
#include "editor/docs.h"
#include "editor/exports.h"
#include "entries.h"
#include "kzsys/module.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzcmn {
namespace {

// Chooser entries are called as the host calls them: int32_t ().
using NewFileFn = int32_t (*)();
using AddMenuItemFn = void (*)(int32_t, QListWidget*);

// A new text file: an empty editor window.
int32_t new_text_file() { return YciCmnFileNew(); }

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

namespace {

// The editor's entries of the host's choosers, found by name when called.
int32_t call_own(const char* name) {
  using Fn = int32_t (*)();
  auto f = module().self ? reinterpret_cast<Fn>(module().self->symbol(name)) : nullptr;
  return f ? f() : 0;
}
int32_t open_text_files() { return call_own("YciCmnOpenFileDialog"); }
int32_t save_text_file() { return call_own("YciCmnFileSave"); }
int32_t save_text_file_as() { return call_own("YciCmnFileSaveAs"); }

template <class F>
QListWidgetItem* add_entry(QListWidget* list, uint32_t label, F* fn) {
  auto* item = new QListWidgetItem(text(label), list);
  item->setData(Qt::UserRole, QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<quintptr>(fn))));
  return item;
}

}  // namespace

// cmnmod's entries of the host's choosers: kind 0 new, 1 open, 2 save and
// 3 save as (the text file, then the output window).
CMN_API void AddMenuItem(int32_t kind, QListWidget* list) {
  if (!list) return;
  switch (kind) {
    case 0: add_entry(list, 8021, &new_text_file); break;
    case 1: add_entry(list, 8021, &open_text_files); break;
    case 2:
    case 3: {
      QListWidgetItem* text_file = add_entry(list, 8021, kind == 2 ? &save_text_file : &save_text_file_as);
      if (kind == 3) add_entry(list, 8046, &save_output_window);
      // The save of the active editor window is what the person means.
      if (active_document()) list->setCurrentItem(text_file, QItemSelectionModel::ClearAndSelect);
      break;
    }
    default: break;
  }
}

CMN_API int32_t YciCmnMenuFileNewDlg() {
  CFileNewDlg d;
  return kzui::run_modal(&d);
}
