// The file-kind choosers and the File commands behind them.
#include "kzshell/chooser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "kzshell/dialogs.h"
#include "kzshell/frame.h"
#include "kzshell/localise.h"
#include "kzshell/shell.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzshell {

namespace {

constexpr intptr_t kNone = -1;

class FileKindDialog : public kzui::Dialog {
 public:
  FileKindDialog(ShellApp& app, FileKind kind, QWidget* parent) : kzui::Dialog(parent), app_(app), kind_(kind) {}
  intptr_t value() const { return value_; }

 protected:
  void build() override {
    const int k = static_cast<int>(kind_);
    auto* label = new QLabel(QString::fromUtf8("ﾌｧｲﾙの種類(&F):"), this);
    kzui::set_control_id(label, 1450 + 2 * k);
    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    kzui::set_control_id(list_, 1451 + 2 * k);
    label->setBuddy(list_);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_button());
    buttons->addWidget(cancel_button());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    localise_dialog(this, 1310 + k, app_.english(), false);
    resize(300, 220);
  }

  bool on_init_dialog() override {
    const bool open = kind_ == FileKind::open;
    const bool own = kind_ == FileKind::new_file || open ||
                     (kind_ == FileKind::save && man().YciManDLLGetProject(nullptr, 0) > 0);
    if (own) add(app_.ui_text(8116), 0);
    // The Open, Save and Save As choosers select before the modules add
    // theirs, so a module may move the selection to an entry of its own
    // (the editor's text file while an editor window is active).
    const bool module_may_select = open || kind_ == FileKind::save || kind_ == FileKind::save_as;
    if (module_may_select) select_first();
    if (open) add(app_.ui_text(8120), 2);
    app_.add_menu_items(static_cast<int>(kind_), list_);
    if (!module_may_select || !list_->currentItem() || !list_->currentItem()->isSelected()) select_first();
    return kzui::Dialog::on_init_dialog();
  }

  void on_ok() override {
    QListWidgetItem* item = list_->currentItem();
    if (!item || !item->isSelected()) return;  // nothing chosen: OK does nothing
    value_ = static_cast<intptr_t>(item->data(Qt::UserRole).toLongLong());
    kzui::Dialog::on_ok();
  }

 private:
  void add(const std::string& text, intptr_t value) { kzui_list_add(list_, text.c_str(), value); }
  void select_first() {
    if (list_->count() > 0) list_->setCurrentRow(0);
  }

  ShellApp& app_;
  FileKind kind_;
  QListWidget* list_ = nullptr;
  intptr_t value_ = kNone;
};

// A module's entry: the address of its function without arguments.
bool is_function(intptr_t v) { return v != kNone && v != 0 && v != 2; }
int32_t call_entry(intptr_t v) { return reinterpret_cast<int32_t (*)()>(v)(); }

}  // namespace

intptr_t run_file_chooser(ShellApp& app, FileKind kind) {
  FileKindDialog dialog(app, kind, app.frame());
  if (run_shell_dialog(&dialog, 1310 + static_cast<int>(kind)) != kzui::kIdOk) return kNone;
  return dialog.value();
}

int run_file_new_dialog(ShellApp& app) {
  const intptr_t v = run_file_chooser(app, FileKind::new_file);
  if (v == 0) return app.new_workspace();
  if (is_function(v)) call_entry(v);
  return 0;
}

int run_file_open_dialog(ShellApp& app) {
  const intptr_t v = run_file_chooser(app, FileKind::open);
  if (v == 0) return app.open_workspace(0, nullptr, 0);
  if (v == 2) return load_load_module(app);
  if (is_function(v) && call_entry(v) == 1) {
    if (const char* f = cmn().YciCmnGetActiveFilename()) app.recent_sources().add(f);
  }
  return 0;
}

int run_file_save_dialog(ShellApp& app) {
  const intptr_t v = run_file_chooser(app, FileKind::save);
  if (v == 0) return man().YciManSaveWorkspace() ? 0 : -1;
  if (is_function(v)) call_entry(v);
  return 0;
}

int run_file_save_as_dialog(ShellApp& app) {
  const intptr_t v = run_file_chooser(app, FileKind::save_as);
  if (is_function(v)) call_entry(v);
  return 0;
}

int load_load_module(ShellApp& app) {
  auto box = [&](uint32_t id, uint32_t style) {
    return kzui::message_box(QString::fromStdString(app.ui_text(id)), QString(), style, app.frame());
  };
  if (man().YciManDLLGetProject(nullptr, 0) <= 0) {
    const int answer = box(8104, kzui::kMbYesNoCancel);
    int r = 0;
    if (answer == kzui::kIdYes)
      r = app.new_workspace();
    else if (answer == kzui::kIdNo)
      r = app.open_workspace(0x02, nullptr, 2);
    else
      return -1;
    if (r == -1) return -1;
  }
  if (!deb().YiDebCheckDebug()) {
    if (box(8106, kzui::kMbOkCancel) != kzui::kIdOk) return -1;
    if (deb().YiDebRunDbgStart(0) == -1) return -1;
  }
  return deb().YiDebFileLoadObject();
}

}  // namespace kzshell
