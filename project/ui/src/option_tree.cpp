#include "option_tree.h"

#include "kzui/dialog.h"

namespace kzprjmod {

OptionTree::OptionTree(QWidget* parent) : QTreeWidget(parent) { setHeaderHidden(true); }

QTreeWidgetItem* OptionTree::add_group(const QString& text, QTreeWidgetItem* parent, const QIcon& icon) {
  auto* item = parent ? new QTreeWidgetItem(parent, QStringList(text)) : new QTreeWidgetItem(this, QStringList(text));
  if (!icon.isNull()) item->setIcon(0, icon);
  item->setExpanded(true);
  if (parent) parent->setExpanded(true);
  return item;
}

QTreeWidgetItem* OptionTree::add_radio(QTreeWidgetItem* group, int id, const QString& text, bool on) {
  QButtonGroup*& buttons = groups_[group];
  if (!buttons) buttons = new QButtonGroup(this);
  auto* item = new QTreeWidgetItem(group);
  auto* radio = new QRadioButton(text);
  kzui::set_control_id(radio, id);
  buttons->addButton(radio);
  filling_ = true;
  radio->setChecked(on);
  filling_ = false;
  setItemWidget(item, 0, radio);
  connect(radio, &QRadioButton::toggled, this, [this, item](bool now_on) {
    if (now_on && !filling_ && option_changed) option_changed(item);
  });
  group->setExpanded(true);
  return item;
}

QRadioButton* OptionTree::radio_of(QTreeWidgetItem* item) const {
  return item ? qobject_cast<QRadioButton*>(itemWidget(item, 0)) : nullptr;
}

void OptionTree::clear_items() {
  filling_ = true;
  clear();
  for (auto& [item, buttons] : groups_) delete buttons;
  groups_.clear();
  filling_ = false;
}

}  // namespace kzprjmod
