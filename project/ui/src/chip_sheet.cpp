// The family's chip setup sheet and the interrupt register dialog.
#include "kzprjmod/chip_sheet.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "kzprjmod/adapter.h"
#include "kzprjmod/chip_items.h"
#include "kzprjmod/module.h"
#include "kzprjmod/strings.h"
#include "kzui/dialog.h"
#include "kzui/sheet.h"
#include "chip_page.h"
#include "dialog_rows.h"

namespace kzprjmod {

bool chip_japanese() { return CManagerModule::instance().language() == 17; }
QString chip_text(const char* ja, const char* en) { return QString::fromUtf8(chip_japanese() ? ja : en); }
QString chip_string(uint32_t id, const char* ja) { return QString::fromStdString(ModuleText(id, ja)); }

const CFamilyAdapter& chip_family() {
  static const CKzFamilyAdapter fallback;
  const CFamilyAdapter* a = CManagerModule::instance().adapter();
  return a ? *a : fallback;
}

QGroupBox* chip_group(QWidget* page, const QString& title) {
  auto* outer = new QVBoxLayout(page);
  auto* group = new QGroupBox(title, page);
  outer->addWidget(group);
  outer->addStretch(1);
  return group;
}

CSetupChipSheet::CSetupChipSheet(uint32_t caption, std::vector<kzprj::CPrjConfig*> configs, QWidget* parent,
                                 const CFamilyAdapter* family)
    : kzui::PropertySheet(chip_string(caption, "CPU情報の設定"), parent), configs_(std::move(configs)), family_(family) {
  // No Help and no Apply: OK and Cancel take their places at the right.
  set_no_apply(true);
}

namespace {

// DSU type (dialog 5243, item 20).
class CSetupChipDsuPage : public CSetupChipPage {
 public:
  CSetupChipDsuPage() : CSetupChipPage(chip_string(8340, "DSU")) { kzui::set_control_id(this, 5243); }

 protected:
  void build() override {
    QGroupBox* g = chip_group(this, chip_text("DSUﾀｲﾌﾟの設定", "DSU type"));
    auto* label = new QLabel(chip_text("DSU選択(&D):", "&DSU:"), g);
    list_ = new QComboBox(g);
    kzui::set_control_id(list_, kChipDsuList);
    label->setBuddy(list_);
    auto* row = new QHBoxLayout(g);
    row->addWidget(label);
    row->addWidget(list_, 1);
  }
  bool on_init_dialog() override {
    const int current = loaded_ = first() ? LoadChipDsuType(first()) : -1;
    const CFamilyAdapter& f = family();
    const int32_t* types = f.GetDsuTypeList();
    list_->setCurrentIndex(-1);
    for (int32_t i = 1; types && i <= types[0]; ++i) {
      const int32_t t = types[i];
      const int32_t* id = f.GetDsuTypeNameId(t);
      list_->addItem(chip_string(id ? static_cast<uint32_t>(*id) : 0, ("DSU" + std::to_string(t)).c_str()), t);
      if (t == current) list_->setCurrentIndex(list_->count() - 1);
    }
    if (current != list_->currentData().toInt()) list_->setCurrentIndex(-1);
    return true;
  }
  bool on_apply() override {
    // No choice (a stored type the family does not list): the type as
    // loaded stays; without a configuration there is nothing to store.
    const int type = list_->currentIndex() < 0 ? loaded_ : list_->currentData().toInt();
    store_all([type](kzprj::CPrjConfig* c) { StoreChipDsuType(type, c); });
    return true;
  }

 private:
  QComboBox* list_ = nullptr;
  int loaded_ = -1;
};

// External interrupt to interrupt control register (dialog 5251, item 12).
class CSetupChipIrqPage : public CSetupChipPage {
 public:
  CSetupChipIrqPage() : CSetupChipPage(chip_string(8344, "IRQとICR")) { kzui::set_control_id(this, 5251); }

 protected:
  void build() override {
    QGroupBox* g = chip_group(this, chip_text("外部割り込みとICRの対応設定(&S)", "External interrupts and ICR&s"));
    list_ = new QTreeWidget(g);
    kzui::set_control_id(list_, kChipIcrList);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setColumnCount(2);
    list_->header()->setStretchLastSection(false);
    change_ = new QPushButton(chip_text("変更(&C)...", "&Change..."), g);
    kzui::set_control_id(change_, kChipIcrChange);
    auto* col = new QVBoxLayout(g);
    col->addWidget(list_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(change_);
    col->addLayout(row);
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { change_->setEnabled(!list_->selectedItems().isEmpty()); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { change(); });
    connect(change_, &QPushButton::clicked, this, [this] { change(); });
  }
  bool on_init_dialog() override {
    list_->setHeaderLabels({QStringLiteral("Vector"), QStringLiteral("ICR")});
    list_->setColumnWidth(0, 80);
    list_->setColumnWidth(1, 60);
    table_.assign(static_cast<size_t>(std::max(0, family().GetVectorCount())), -1);
    if (first()) table_ = LoadChipIcrTable(family(), first());
    fill();
    return true;
  }
  bool on_apply() override {
    store_all([this](kzprj::CPrjConfig* c) { StoreChipIcrTable(table_, family(), c); });
    return true;
  }

 private:
  void fill() {
    list_->clear();
    const int b = family().GetFirstVector();
    for (size_t i = 0; i < table_.size(); ++i) {
      auto* item = new QTreeWidgetItem(list_);
      item->setText(0, QStringLiteral("Vector%1").arg(b + static_cast<int>(i)));
      item->setText(1, table_[i] < 0 ? QStringLiteral("None") : QStringLiteral("Icr%1").arg(table_[i]));
    }
    change_->setEnabled(false);
  }
  void change() {
    const QList<QTreeWidgetItem*> sel = list_->selectedItems();
    if (sel.isEmpty()) return;
    const int i = list_->indexOfTopLevelItem(sel.front());
    if (i < 0 || i >= static_cast<int>(table_.size())) return;
    int reg = table_[static_cast<size_t>(i)];
    if (!ChooseInterruptRegister(i, reg, this)) return;
    table_[static_cast<size_t>(i)] = reg;
    fill();
  }
  std::vector<int> table_;
  QTreeWidget* list_ = nullptr;
  QPushButton* change_ = nullptr;
};

// Delayed interrupt (dialog 5242, item 13): a decimal vector from the first
// external vector to the last.
class CSetupChipDelayPage : public CSetupChipPage {
 public:
  CSetupChipDelayPage() : CSetupChipPage(chip_string(8339, "遅延割り込み")) { kzui::set_control_id(this, 5242); }

 protected:
  void build() override {
    QGroupBox* g = chip_group(this, chip_text("遅延割り込みの設定", "Delayed interrupt"));
    auto* label = new QLabel(chip_text("ﾍﾞｸﾀ番号(&V):", "&Vector number:"), g);
    edit_ = new QLineEdit(g);
    kzui::set_control_id(edit_, kChipDelayEdit);
    label->setBuddy(edit_);
    auto* row = new QHBoxLayout(g);
    row->addWidget(label);
    row->addWidget(edit_, 1);
  }
  bool on_init_dialog() override {
    low_ = static_cast<uint32_t>(family().GetFirstVector());
    high_ = low_ + static_cast<uint32_t>(family().GetVectorCount()) - 1;
    if (first()) value_ = LoadChipDelayVector(family(), first());
    edit_->setText(QString::number(value_));
    return true;
  }
  void do_data_exchange(kzui::DataExchange& dx) override {
    if (!dx.saving()) return;
    QWidget* w = dx.prepare(kChipDelayEdit);
    if (!w) return;
    bool ok = false;
    const QString t = edit_->text().trimmed();
    const qulonglong v = t.toULongLong(&ok, 10);
    // Digits only: no sign, no prefix.
    for (QChar ch : t) ok = ok && ch.isDigit();
    if (!ok || v < low_ || v > high_) return dx.fail();
    value_ = static_cast<uint32_t>(v);
  }
  bool on_apply() override {
    store_all([this](kzprj::CPrjConfig* c) { StoreChipDelayVector(value_, c); });
    return true;
  }

 private:
  uint32_t low_ = 0, high_ = 0, value_ = 0;
  QLineEdit* edit_ = nullptr;
};

// Dialog 5262: "None", then the registers Icr0 to Icrn-1.
class CInterruptRegisterDialog : public kzui::Dialog {
 public:
  CInterruptRegisterDialog(int position, int reg, QWidget* parent)
      : kzui::Dialog(parent), position_(position), index_(reg + 1) {}
  int index() const { return index_; }

 protected:
  void build() override {
    kzui::set_control_id(this, 5262);
    setWindowTitle(chip_text("外部割り込みとICRの対応", "External Interrupt and ICR"));
    auto* label = new QLabel(QStringLiteral("Vector%1:").arg(chip_family().GetFirstVector() + position_), this);
    list_ = new QComboBox(this);
    kzui::set_control_id(list_, kIcrRegisterList);
    label->setBuddy(list_);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(list_, 1);
    QHBoxLayout* buttons = ok_cancel_row(this, chip_text("ｷｬﾝｾﾙ", "Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
  }
  bool on_init_dialog() override {
    list_->addItem(QStringLiteral("None"));
    for (int r = 0; r < chip_family().GetVectorCount(); ++r) list_->addItem(QStringLiteral("Icr%1").arg(r));
    list_->setCurrentIndex(index_ >= 0 && index_ < list_->count() ? index_ : -1);
    return kzui::Dialog::on_init_dialog();
  }
  void on_ok() override {
    index_ = list_->currentIndex();
    kzui::Dialog::on_ok();
  }

 private:
  int position_, index_;
  QComboBox* list_ = nullptr;
};

}  // namespace

int ChooseInterruptRegister(int position, int& reg, QWidget* parent) {
  CInterruptRegisterDialog d(position, reg, parent);
  if (d.do_modal() != kzui::kIdOk || d.index() < 0) return 0;
  reg = d.index() - 1;
  return 1;
}

int RunSetupChipSheet(const std::vector<kzprj::CPrjConfig*>& configs, const std::vector<int>& pages, QWidget* parent,
                      const CFamilyAdapter* family) {
  CSetupChipSheet sheet(8336, configs, parent, family);
  for (int dialog : pages) {
    CSetupChipPage* page = dialog == kChipPageDsu     ? new CSetupChipDsuPage
                           : dialog == kChipPageIrq   ? new CSetupChipIrqPage
                           : dialog == kChipPageDelay ? new CSetupChipDelayPage
                                                      : CreateSetupChipAreaPage(dialog);
    if (page) sheet.add_page(page);
  }
  if (!sheet.page_count()) return 2;
  sheet.resize(360, 380);
  return sheet.do_modal() == kzui::kIdOk ? 1 : 2;
}

int RunKzSetupChipSheet(const std::vector<kzprj::CPrjConfig*>& configs, QWidget* parent) {
  return RunSetupChipSheet(configs, {kChipPageDsu, kChipPageIrq, kChipPageDelay}, parent);
}

}  // namespace kzprjmod
