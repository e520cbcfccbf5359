// Dialog 5261, the setup selection.
#include "kzprjmod/setup_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "kzprjmod/module.h"
#include "kzsys/text.h"
#include "kzui/dialog.h"
#include "dialog_rows.h"

namespace kzprjmod {

namespace {

// Lets the user pick one name from a list of setups and hands its index back to the caller.
// ChooseSetupInDialog runs the dialog modally: build creates the list, on_init_dialog fills it in
// the order of the names, so that a row number is also an index into them, and on_ok turns the
// selection back into that index.
bool setup_japanese() { return CManagerModule::instance().language() == 17; }

QString setup_shown(const std::string& sjis) {
  // Bytes that do not convert are shown as they came, so the row still appears and the numbering
  // holds.
  std::string u;
  return QString::fromStdString(kzsys::sjis_to_utf8(sjis, u) ? u : sjis);
}

class CSetupSelectDialog : public kzui::Dialog {
 public:
  CSetupSelectDialog(const std::vector<std::string>& names, int selected, QWidget* parent)
      : kzui::Dialog(parent), names_(names), selected_(selected) {}
  int selected() const { return selected_; }

 protected:
  void build() override {
    kzui::set_control_id(this, 5261);
    setWindowTitle(QString::fromUtf8(setup_japanese() ? "ｾｯﾄｱｯﾌﾟの選択" : "Select Setup"));
    auto* label = new QLabel(QString::fromUtf8(setup_japanese() ? "ｾｯﾄｱｯﾌﾟ名(&N):" : "Setup &name:"), this);
    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    kzui::set_control_id(list_, kSetupNameList);
    label->setBuddy(list_);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    QHBoxLayout* buttons = ok_cancel_row(this, QString::fromUtf8(setup_japanese() ? "ｷｬﾝｾﾙ" : "Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(280, 200);
  }

  bool on_init_dialog() override {
    for (const std::string& n : names_) list_->addItem(setup_shown(n));
    // An index out of range, such as 3 with three names, presets no row here.
    if (selected_ >= 0 && selected_ < list_->count()) list_->setCurrentRow(selected_);
    return kzui::Dialog::on_init_dialog();
  }

  void on_ok() override {
    QListWidgetItem* item = list_->currentItem();
    // The current item can be unselected; that counts as no choice and gives -1.
    selected_ = item && item->isSelected() ? list_->row(item) : -1;
    kzui::Dialog::on_ok();
  }

 private:
  std::vector<std::string> names_;
  int selected_;
  QListWidget* list_ = nullptr;
};

}  // namespace

int ChooseSetupInDialog(const std::vector<std::string>& names, int& selected, QWidget* parent) {
  CSetupSelectDialog d(names, selected, parent);
  // OK without a selected row ends like Cancel: 0 comes back and the caller's index stays as it
  // was.
  if (d.do_modal() != kzui::kIdOk || d.selected() < 0) return 0;
  selected = d.selected();
  return 1;
}

}  // namespace kzprjmod
