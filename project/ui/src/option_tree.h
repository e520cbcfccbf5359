// A tree of option groups and radio items (the workspace settings and the
// sub-project configuration dialogs): groups expanded, each group's radio
// items exclusive, every radio item with a control id; a change of an item
// to on is reported once.
#pragma once

#include <QButtonGroup>
#include <QIcon>
#include <QRadioButton>
#include <QString>
#include <QTreeWidget>

#include <functional>
#include <map>

namespace kzprjmod {

class OptionTree : public QTreeWidget {
 public:
  explicit OptionTree(QWidget* parent);
  // A group at the root (parent null) or under parent, expanded.
  QTreeWidgetItem* add_group(const QString& text, QTreeWidgetItem* parent, const QIcon& icon = QIcon());
  // A radio item of the group at its end.
  QTreeWidgetItem* add_radio(QTreeWidgetItem* group, int id, const QString& text, bool on);
  QRadioButton* radio_of(QTreeWidgetItem* item) const;
  void clear_items();
  // Called when a radio item is turned on by the user (not by add_radio).
  std::function<void(QTreeWidgetItem* item)> option_changed;

 private:
  std::map<QTreeWidgetItem*, QButtonGroup*> groups_;
  bool filling_ = false;
};

}  // namespace kzprjmod
