// The key definition dialog, the menu list and the hot-key field.
#include "kzshell/keydialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "kzshell/dialogs.h"
#include "kzshell/frame.h"
#include "kzshell/localise.h"
#include "kzshell/shell.h"
#include "kzui/dialog.h"
#include "kzui/messages.h"
#include "kzui/services.h"

namespace kzshell {

HotKeyField::HotKeyField(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  setContextMenuPolicy(Qt::NoContextMenu);
}

void HotKeyField::set_hot_key(const KeyStroke& key) {
  key_ = key;
  setText(key.code ? QString::fromStdString(key_text(key)) : QString());
}

bool HotKeyField::event(QEvent* e) {
  // Every key is the field's own, F1 included: no shortcut or help request
  // takes it away (Tab still moves the focus).
  if (e->type() == QEvent::ShortcutOverride) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab && k->key() != Qt::Key_Escape &&
        k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) {
      e->accept();
      return true;
    }
  }
  if (e->type() == QEvent::WhatsThis || e->type() == QEvent::QueryWhatsThis) return true;
  return QLineEdit::event(e);
}

void HotKeyField::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape || key == Qt::Key_Return ||
      key == Qt::Key_Enter) {
    e->ignore();
    return;
  }
  const Qt::KeyboardModifiers m = e->modifiers();
  const bool shift = m & Qt::ShiftModifier, ctrl = m & Qt::ControlModifier, alt = m & Qt::AltModifier;
  if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta) return;
  if (!shift && !ctrl && !alt && (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Space)) {
    set_hot_key({});
    return;
  }
  const uint32_t vk = kzui::virtual_key(key, m);
  if (vk == 0) return;
  KeyStroke k;
  k.code = static_cast<uint16_t>(vk);
  // Only Shift, Ctrl and Shift+Ctrl stand; every other combination
  // (none, or any with Alt) becomes Ctrl.
  if (alt || (!shift && !ctrl)) {
    k.ctrl = true;
  } else {
    k.shift = shift;
    k.ctrl = ctrl;
  }
  set_hot_key(k);
}

std::string command_explanation(ShellApp& app, int32_t id) {
  std::string text =
      app.text(static_cast<uint32_t>(explanation_id(id, app.customise().state_of_command(id), app.english())));
  const size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.erase(end);
  return text;
}

namespace {


// Marks a list whose item values are plain numbers (command ids, kinds).
void plain_values(QListWidget* list) { list->setProperty("kz_plain_values", true); }

void add_item(QListWidget* list, const std::string& text, qlonglong value) {
  auto* item = new QListWidgetItem(QString::fromStdString(text), list);
  item->setData(Qt::UserRole, value);
}

qlonglong value_of(const QListWidgetItem* item) { return item ? item->data(Qt::UserRole).toLongLong() : 0; }

QListWidgetItem* selected_item(QListWidget* list) {
  QListWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? item : nullptr;
}

// What the key definition dialog and the menu list share: the kind list,
// the function list and the explanation.
class FunctionDialog : public kzui::Dialog {
 public:
  FunctionDialog(ShellApp& app, bool all, QWidget* parent) : kzui::Dialog(parent), app_(app), all_(all) {}

 protected:
  void make_lists(int kind_id, int function_id, int explain_id) {
    kinds_ = new QListWidget(this);
    kzui::set_control_id(kinds_, kind_id);
    plain_values(kinds_);
    functions_ = new QListWidget(this);
    kzui::set_control_id(functions_, function_id);
    plain_values(functions_);
    explain_ = new QLabel(this);
    explain_->setWordWrap(true);
    explain_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    kzui::set_control_id(explain_, explain_id);
    connect(kinds_, &QListWidget::itemSelectionChanged, this, [this] { fill_functions(); });
    connect(functions_, &QListWidget::itemSelectionChanged, this, [this] { function_changed(); });
  }

  // The five built-in kinds, then one entry per add-in menu (minus its slot).
  void fill_kinds() {
    const QSignalBlocker block(kinds_);
    kinds_->clear();
    static const uint32_t kKindTexts[] = {8300, 8302, 8304, 8306, 8310};
    for (int k = 0; k < 5; ++k) add_item(kinds_, app_.ui_text(kKindTexts[k]), k);
    for (const CustomizeTable::AddinMenu& m : app_.customise().addin_menus()) add_item(kinds_, m.title, -m.slot);
  }

  void select_first_kind() {
    const QSignalBlocker block(kinds_);
    if (kinds_->count() > 0) kinds_->setCurrentRow(0);
  }

  void fill_functions() {
    {
      const QSignalBlocker block(functions_);
      functions_->clear();
      if (QListWidgetItem* kind = selected_item(kinds_))
        for (const auto& [name, id] :
             function_list(app_.customise(), static_cast<int32_t>(value_of(kind)), all_, app_.english()))
          add_item(functions_, name, id);
      if (functions_->count() > 0) functions_->setCurrentRow(0);
    }
    function_changed();
  }

  // The selected function's id, 0 for none.
  int32_t selected_function() const { return static_cast<int32_t>(value_of(selected_item(functions_))); }

  virtual void function_changed() {
    const int32_t id = selected_function();
    explain_->setText(id ? QString::fromStdString(command_explanation(app_, id)) : QString());
  }

  ShellApp& app_;
  bool all_;
  QListWidget* kinds_ = nullptr;
  QListWidget* functions_ = nullptr;
  QLabel* explain_ = nullptr;
};

QGroupBox* group_of(QWidget* parent, int id, QWidget* content) {
  auto* group = new QGroupBox(parent);
  kzui::set_control_id(group, id);
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(content);
  return group;
}

QLabel* label_for(QWidget* parent, int id, QWidget* buddy) {
  auto* label = new QLabel(parent);
  kzui::set_control_id(label, id);
  label->setBuddy(buddy);
  return label;
}

QPushButton* button(QWidget* parent, int id) {
  auto* b = new QPushButton(parent);
  kzui::set_control_id(b, id);
  b->setAutoDefault(false);
  return b;
}

class KeyDefinitionDialog : public FunctionDialog {
 public:
  using FunctionDialog::FunctionDialog;

 protected:
  void build() override {
    make_lists(1551, 1553, 1559);
    hot_ = new HotKeyField(this);
    kzui::set_control_id(hot_, 1555);
    current_ = new QListWidget(this);
    current_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    kzui::set_control_id(current_, 1557);
    connect(current_, &QListWidget::itemSelectionChanged, this, [this] { enable_delete(); });

    auto* set = button(this, 1560);
    set->setDefault(true);
    delete_ = button(this, 1561);
    QPushButton* close = cancel_button();
    close->setText("Close");
    auto* reset = button(this, 1562);
    auto* list = button(this, 1563);
    connect(set, &QPushButton::clicked, this, [this] { on_set(); });
    connect(delete_, &QPushButton::clicked, this, [this] { on_delete(); });
    connect(reset, &QPushButton::clicked, this, [this] { on_reset(); });
    connect(list, &QPushButton::clicked, this, [this] { show_key_list(app_, false); });

    auto* left = new QVBoxLayout;
    left->addWidget(label_for(this, 1550, kinds_));
    left->addWidget(kinds_, 1);
    left->addWidget(label_for(this, 1552, functions_));
    left->addWidget(functions_, 2);
    auto* middle = new QVBoxLayout;
    middle->addWidget(label_for(this, 1554, hot_));
    middle->addWidget(hot_);
    middle->addWidget(label_for(this, 1556, current_));
    middle->addWidget(current_, 1);
    middle->addWidget(group_of(this, 1558, explain_), 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {set, delete_, close, reset, list}) buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(middle, 3);
    layout->addLayout(buttons);
    localise_dialog(this, 1330, app_.english(), false);
    hot_->set_hot_key({});  // the localised template text is not a key
    resize(560, 360);
  }

  bool on_init_dialog() override {
    fill_kinds();
    select_first_kind();
    fill_functions();
    enable_delete();
    return kzui::Dialog::on_init_dialog();
  }

  void function_changed() override {
    FunctionDialog::function_changed();
    const int32_t id = selected_function();
    {
      const QSignalBlocker block(current_);
      current_->clear();
      if (id)
        for (const KeyStroke& k : app_.keys().keys_of(id)) current_->addItem(QString::fromStdString(key_text(k)));
    }
    enable_delete();
  }

 private:
  void enable_delete() { delete_->setEnabled(!current_->selectedItems().isEmpty()); }

  bool ask_overwrite() {
    return kzui::message_box(QString::fromStdString(app_.ui_text(8110)), QString(), kzui::kMbOkCancel, this) == kzui::kIdOk;
  }

  void on_set() {
    const KeyStroke k = hot_->hot_key();
    const int32_t id = selected_function();
    if (k.code == 0 || id == 0) return;
    if (app_.keys().set_current(k.code, k.shift, k.ctrl, false, id, [this] { return ask_overwrite(); }) == -1) {
      app_.set_pending(2306);
      app_.show_pending();
    }
    function_changed();
  }

  void on_delete() {
    for (QListWidgetItem* item : current_->selectedItems()) {
      const KeyStroke k = parse_key_text(item->text().toStdString());
      app_.keys().set_current(k.code, k.shift, k.ctrl, k.alt, KeyTable::kFree, [this] { return ask_overwrite(); });
    }
    function_changed();
  }

  void on_reset() {
    app_.keys().reset_to_defaults();
    select_first_kind();
    fill_functions();
  }

  HotKeyField* hot_ = nullptr;
  QListWidget* current_ = nullptr;
  QPushButton* delete_ = nullptr;
};

class MenuListDialog : public FunctionDialog {
 public:
  MenuListDialog(ShellApp& app, QWidget* parent) : FunctionDialog(app, false, parent) {}
  const std::string& name() const { return name_; }
  std::string explanation() const { return explain_->text().toStdString(); }

 protected:
  void build() override {
    make_lists(1571, 1570, 1572);
    auto* set = button(this, 1574);
    set->setDefault(true);
    connect(set, &QPushButton::clicked, this, [this] {
      function_changed();
      end_dialog(kzui::kIdOk);
    });
    QPushButton* cancel = cancel_button();
    cancel->setText("Cancel");
    auto* left = new QVBoxLayout;
    left->addWidget(label_for(this, 1576, kinds_));
    left->addWidget(kinds_, 1);
    left->addWidget(label_for(this, 1575, functions_));
    left->addWidget(functions_, 2);
    left->addWidget(group_of(this, 1573, explain_));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(set);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    localise_dialog(this, 1332, app_.english(), false);
    resize(420, 360);
  }

  bool on_init_dialog() override {
    fill_kinds();
    select_first_kind();
    fill_functions();
    return kzui::Dialog::on_init_dialog();
  }

  void function_changed() override {
    FunctionDialog::function_changed();
    const int32_t id = selected_function();
    name_ = id ? app_.customise().name_of_command(id) : std::string();
  }

 private:
  std::string name_;
};

}  // namespace

int show_key_definition(ShellApp& app, bool all) {
  KeyDefinitionDialog dialog(app, all, app.frame());
  return run_shell_dialog(&dialog, 1330);
}

bool select_menu_function(ShellApp& app, std::string& name, std::string& explanation) {
  MenuListDialog dialog(app, app.frame());
  if (run_shell_dialog(&dialog, 1332) != kzui::kIdOk) return false;
  name = dialog.name();
  explanation = dialog.explanation();
  return true;
}

}  // namespace kzshell
