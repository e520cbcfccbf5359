// custbar's two dialogs: the parameter of one run (12502) and the custom
// bar setting (12503), whose ten rows hold the assignments while it is open
// and become the button table again when it closes (Close, Esc or the
// caption's box alike).
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

#include "custbar.h"
#include "kzsys/drives.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/services.h"

namespace custbar {

namespace {

class CParameterSettingDlg : public kzui::Dialog {
 public:
  CParameterSettingDlg(std::string file, std::string given, QWidget* parent)
      : kzui::Dialog(parent), parameter(std::move(given)), file_(std::move(file)) {}
  std::string parameter;

 protected:
  void build() override {
    setObjectName("12502");
    kzui::set_control_id(this, 12502);
    setWindowTitle(text(12502));
    auto* grid = new QGridLayout;
    auto* file = new QLineEdit(QString::fromStdString(file_), this);
    file->setReadOnly(true);
    file->setMinimumWidth(260);
    kzui::set_control_id(file, 12525);
    edit_ = new QLineEdit(QString::fromStdString(parameter), this);
    kzui::set_control_id(edit_, 12526);
    grid->addWidget(new QLabel(text(12560), this), 0, 0);
    grid->addWidget(file, 0, 1);
    grid->addWidget(new QLabel(text(12561), this), 1, 0);
    grid->addWidget(edit_, 1, 1);
    QPushButton* cancel = cancel_button();
    cancel->setText(text(12562));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_button());
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    kzui::bind_label_mnemonics(this);
  }
  void on_ok() override {
    parameter = edit_->text().toStdString();
    kzui::Dialog::on_ok();
  }

 private:
  std::string file_;
  QLineEdit* edit_ = nullptr;
};

// RunOptionCode from the two boxes and back.
int run_option(bool dialog, bool iconic) { return dialog && iconic ? 1 : dialog ? 2 : iconic ? 3 : 0; }
bool option_dialog(int code) { return code == 1 || code == 2; }
bool option_iconic(int code) { return code == 1 || code == 3; }

class CCustomBarSettingDlg : public kzui::Dialog {
 public:
  CCustomBarSettingDlg(CDllManage& m, ButtonTable table) : kzui::Dialog(nullptr), m_(m), table_(std::move(table)) {}
  // The table made from the rows (and the records that have no row); the
  // table given while the dialog never opened.
  ButtonTable table() { return opened_ ? rows_table() : table_; }

 protected:
  void build() override {
    setObjectName("12503");
    kzui::set_control_id(this, 12503);
    setWindowTitle(text(12503));
    list_ = new QTreeWidget(this);
    kzui::set_control_id(list_, 12521);
    list_->setColumnCount(3);
    list_->setHeaderLabels({text(8001), text(8002), text(8003)});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAllColumnsShowFocus(true);
    list_->header()->setStretchLastSection(false);
    list_->setColumnWidth(0, 40);
    list_->setColumnWidth(1, 260);
    list_->setColumnWidth(2, 150);
    list_->setMinimumSize(460, 210);
    number_ = new QComboBox(this);
    kzui::set_control_id(number_, 12531);
    kind_ = new QComboBox(this);
    kzui::set_control_id(kind_, 12548);
    entry_ = new QLineEdit(this);
    kzui::set_control_id(entry_, 12520);
    auto* browse = new QPushButton(text(12522), this);
    browse->setFixedWidth(32);
    kzui::set_control_id(browse, 12522);
    batch_ = new QGroupBox(text(12546), this);
    kzui::set_control_id(batch_, 12546);
    param_label_ = new QLabel(text(12552), batch_);
    kzui::set_control_id(param_label_, 12552);
    param_ = new QLineEdit(batch_);
    kzui::set_control_id(param_, 12530);
    dialog_box_ = new QCheckBox(text(12527), batch_);
    kzui::set_control_id(dialog_box_, 12527);
    iconic_box_ = new QCheckBox(text(12545), batch_);
    kzui::set_control_id(iconic_box_, 12545);
    auto* bl = new QGridLayout(batch_);
    bl->addWidget(param_label_, 0, 0);
    bl->addWidget(param_, 0, 1);
    bl->addWidget(dialog_box_, 1, 0, 1, 2);
    bl->addWidget(iconic_box_, 2, 0, 1, 2);
    menu_ = new QGroupBox(text(12550), this);
    kzui::set_control_id(menu_, 12550);
    description_ = new QLabel(menu_);
    description_->setMinimumHeight(32);
    description_->setWordWrap(true);
    kzui::set_control_id(description_, 12549);
    auto* ml = new QVBoxLayout(menu_);
    ml->addWidget(description_);
    auto button = [this](uint32_t id) {
      auto* b = new QPushButton(text(id), this);
      kzui::set_control_id(b, static_cast<int>(id));
      return b;
    };
    QPushButton* up = button(12528);
    QPushButton* down = button(12529);
    QPushButton* add = button(12523);
    QPushButton* del = button(12524);
    QPushButton* close = button(12533);
    // Esc and the caption's box (IDCANCEL) close as Close does.
    cancel_button()->hide();
    add->setDefault(true);
    add->setAutoDefault(true);

    auto* edit = new QGridLayout;
    edit->addWidget(new QLabel(text(12564), this), 0, 0);
    edit->addWidget(number_, 0, 1);
    edit->addWidget(new QLabel(text(12565), this), 0, 2);
    edit->addWidget(kind_, 0, 3);
    edit->addWidget(new QLabel(text(12566), this), 1, 0);
    auto* entry_row = new QHBoxLayout;
    entry_row->addWidget(entry_, 1);
    entry_row->addWidget(browse);
    edit->addLayout(entry_row, 1, 1, 1, 3);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(text(12563), this));
    left->addWidget(list_, 1);
    left->addLayout(edit);
    left->addWidget(batch_);
    left->addWidget(menu_);
    auto* right = new QVBoxLayout;
    for (QPushButton* b : {up, down, add, del}) right->addWidget(b);
    right->addStretch(1);
    right->addWidget(close);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    kzui::bind_label_mnemonics(this);

    connect(list_, &QTreeWidget::itemClicked, this, [this] { OnClickList(); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { OnClickList(); });
    connect(kind_, QOverload<int>::of(&QComboBox::activated), this, [this] { OnSelchangeKind(); });
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(up, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { Move(1); });
    connect(close, &QPushButton::clicked, this, [this] { OnClose(); });
  }

  bool on_init_dialog() override {
    for (int i = 0; i < 10; ++i) {
      rows_[static_cast<size_t>(i)] = Row{};
      auto* item = new QTreeWidgetItem(list_, {QString::number(i + 1), QString(), QString()});
      item->setData(0, Qt::UserRole, 0);
    }
    for (const CustomButtonRecord& r : table_) {
      if (r.Number < 1 || r.Number > 10) {
        // No row: kept aside and given back as it was.
        aside_.push_back(r);
        continue;
      }
      const int i = r.Number - 1;
      Row& row = rows_[static_cast<size_t>(i)];
      QTreeWidgetItem* item = list_->topLevelItem(i);
      item->setText(1, QString::fromStdString(r.PRCFileName));
      row.kind = r.Kind;
      if (!r.menu()) {
        item->setText(2, QString::fromStdString(r.Parameter));
        row.code = run_option(r.DlgCheck == 1, r.IconCheck == 1);
      } else {
        row.description = r.Explain;
        row.code = 0;
      }
      item->setData(0, Qt::UserRole, row.code);
    }
    table_.clear();
    opened_ = true;
    for (int i = 1; i <= 10; ++i) number_->addItem(QString::number(i));
    number_->setCurrentIndex(0);
    kind_->addItem(text(8008));
    kind_->addItem(text(8009));
    kind_->setCurrentIndex(0);
    enable_kind(0);
    return kzui::Dialog::on_init_dialog();
  }

  // Esc, the caption's box and Close all rebuild the table.
  void on_cancel() override { OnClose(); }
  void on_ok() override { OnAdd(); }

 private:
  struct Row {
    int32_t kind = 0;
    std::string description;
    int code = 0;
  };

  int selected() const {
    QTreeWidgetItem* item = list_->currentItem();
    if (!item || !item->isSelected()) {
      const QList<QTreeWidgetItem*> s = list_->selectedItems();
      if (s.isEmpty()) return -1;
      item = s.front();
    }
    return list_->indexOfTopLevelItem(item);
  }

  void enable_kind(int kind) {
    const bool batch = kind == 0;
    param_->setReadOnly(!batch);
    batch_->setEnabled(batch);
    param_label_->setEnabled(batch);
    dialog_box_->setEnabled(batch);
    iconic_box_->setEnabled(batch);
    menu_->setEnabled(!batch);
  }

  void OnClickList() {
    const int r = selected();
    if (r < 0) return;
    const Row& row = rows_[static_cast<size_t>(r)];
    QTreeWidgetItem* item = list_->topLevelItem(r);
    number_->setCurrentIndex(r);
    entry_->setText(item->text(1));
    if (row.kind == 0) {
      kind_->setCurrentIndex(0);
      param_->setText(item->text(2));
      description_->clear();
      dialog_box_->setChecked(option_dialog(row.code));
      iconic_box_->setChecked(option_iconic(row.code));
    } else {
      kind_->setCurrentIndex(1);
      param_->clear();
      description_->setText(QString::fromStdString(row.description));
      dialog_box_->setChecked(false);
      iconic_box_->setChecked(false);
    }
    enable_kind(row.kind == 0 ? 0 : 1);
  }

  void OnSelchangeKind() {
    enable_kind(kind_->currentIndex());
    entry_->clear();
    param_->clear();
    description_->clear();
    dialog_box_->setChecked(false);
    iconic_box_->setChecked(false);
  }

  void OnBrowse() {
    if (kind_->currentIndex() == 0) {
      kzui::FileDialogRequest r;
      r.open = true;
      r.filter = text(8000);
      const kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, r);
      if (res.ok && !res.paths.isEmpty()) entry_->setText(res.paths.front());
      return;
    }
    char name[100] = {}, description[100] = {};
    m_.calls().frm.YciFrmSetupToolbar(name, description);
    name[sizeof name - 1] = description[sizeof description - 1] = 0;
    if (!name[0]) return;
    entry_->setText(QString::fromLocal8Bit(name));
    description_->setText(QString::fromLocal8Bit(description));
  }

  // The test of a typed name: ".prc" added when it has no '.', a relative
  // name taken in the project folder.
  bool batch_file_exists(std::string name) const {
    if (name.find('.') == std::string::npos) name += ".prc";
    std::string file = kzsys::to_native(name);
    if (!file.empty() && file[0] != '/') {
      const std::string dir = m_.project_dir();
      if (!dir.empty()) file = dir + "/" + file;
    }
    struct stat st {};
    return !file.empty() && ::stat(file.c_str(), &st) == 0;
  }

  void put_row(int r, const QString& entry, const QString& parameter, const Row& row) {
    delete list_->takeTopLevelItem(r);
    auto* item = new QTreeWidgetItem({QString::number(r + 1), entry, parameter});
    item->setData(0, Qt::UserRole, row.code);
    list_->insertTopLevelItem(r, item);
    rows_[static_cast<size_t>(r)] = row;
    list_->scrollToItem(item);
  }

  void OnAdd() {
    const int target = number_->currentIndex();
    if (target < 0) return;
    const std::string entry = entry_->text().toStdString();
    Row row;
    row.kind = kind_->currentIndex();
    if (row.kind == 0) {
      if (entry.empty()) {
        kzui::message_box(text(8013), QString(), kzui::kMbOk, this);
        return;
      }
      if (!batch_file_exists(entry) &&
          kzui::message_box(text(8006), QString(), kzui::kMbYesNo, this) != kzui::kIdYes)
        return;
      row.code = run_option(dialog_box_->isChecked(), iconic_box_->isChecked());
      put_row(target, entry_->text(), param_->text(), row);
      return;
    }
    if (entry.empty()) {
      kzui::message_box(text(8011), QString(), kzui::kMbOk, this);
      return;
    }
    if (m_.calls().frm.YciFrmFuncNameToMsg(entry.c_str()) == 0) {
      kzui::message_box(text(8010), QString(), kzui::kMbOk, this);
      return;
    }
    row.description = description_->text().toStdString();
    row.code = 0;
    put_row(target, entry_->text(), QString(), row);
  }

  void OnDelete() {
    const int r = selected();
    if (r < 0) return;
    put_row(r, QString(), QString(), Row{});
    entry_->clear();
    param_->clear();
    description_->clear();
    dialog_box_->setChecked(false);
    iconic_box_->setChecked(false);
  }

  void Move(int by) {
    const int r = selected();
    const int to = r + by;
    if (r < 0 || to < 0 || to > 9) return;
    QTreeWidgetItem* a = list_->topLevelItem(r);
    QTreeWidgetItem* b = list_->topLevelItem(to);
    for (int col = 1; col <= 2; ++col) {
      const QString t = a->text(col);
      a->setText(col, b->text(col));
      b->setText(col, t);
    }
    std::swap(rows_[static_cast<size_t>(r)], rows_[static_cast<size_t>(to)]);
    a->setData(0, Qt::UserRole, rows_[static_cast<size_t>(r)].code);
    b->setData(0, Qt::UserRole, rows_[static_cast<size_t>(to)].code);
    list_->setCurrentItem(b);
    b->setSelected(true);
    list_->scrollToItem(b);
  }

  void OnClose() { end_dialog(kzui::kIdOk); }

  ButtonTable rows_table() const {
    ButtonTable result;
    for (int i = 0; i < 10; ++i) {
      QTreeWidgetItem* item = list_->topLevelItem(i);
      if (item->text(1).isEmpty()) continue;
      const Row& row = rows_[static_cast<size_t>(i)];
      CustomButtonRecord r;
      r.Number = i + 1;
      r.suffix = i + 1;
      r.Kind = row.kind;
      r.PRCFileName = item->text(1).toStdString();
      if (row.kind == 0) {
        r.Parameter = item->text(2).toStdString();
        const int code = item->data(0, Qt::UserRole).toInt();
        r.DlgCheck = option_dialog(code) ? 1 : 0;
        r.IconCheck = option_iconic(code) ? 1 : 0;
      } else {
        r.Explain = row.description;
      }
      result.push_back(r);
    }
    for (const CustomButtonRecord& r : aside_) result.push_back(r);
    return result;
  }

  CDllManage& m_;
  bool opened_ = false;
  ButtonTable table_, aside_;
  std::array<Row, 10> rows_{};
  QTreeWidget* list_ = nullptr;
  QComboBox* number_ = nullptr;
  QComboBox* kind_ = nullptr;
  QLineEdit* entry_ = nullptr;
  QLineEdit* param_ = nullptr;
  QGroupBox* batch_ = nullptr;
  QGroupBox* menu_ = nullptr;
  QLabel* param_label_ = nullptr;
  QLabel* description_ = nullptr;
  QCheckBox* dialog_box_ = nullptr;
  QCheckBox* iconic_box_ = nullptr;
};

}  // namespace

bool ask_parameter(const std::string& file, std::string& parameter, QWidget* parent) {
  CParameterSettingDlg d(file, parameter, parent);
  if (d.do_modal() != kzui::kIdOk) return false;
  parameter = d.parameter;
  return true;
}

void run_settings(CDllManage& m) {
  CCustomBarSettingDlg d(m, m.take_table());
  d.do_modal();
  m.set_table(d.table());
}

}  // namespace custbar
