// Small builders and exchange helpers the option dialogs share: controls
// with their ids, radio groups whose first button carries the group's id.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <initializer_list>

#include "kzui/dialog.h"
#include "kzui/strings.h"

namespace kzanalyser::optdlg {

// A text of the dialogs in the interface's language.
inline QString tr2(const char* en, const char* ja) {
  // Both literals are read as UTF-8, so the sources that pass Japanese text must be saved in that
  // encoding.
  return kzui::ui_language() == kzui::Language::japanese ? QString::fromUtf8(ja) : QString::fromUtf8(en);
}

// Returning the pointer with its own type lets a control be created, numbered and passed on in one
// expression.
template <class T>
T* with_id(T* w, int id) {
  kzui::set_control_id(w, id);
  return w;
}

// A radio group: its first button has the id, the others none; the group
// numbers them 0, 1, ...
inline QWidget* radio_group(QWidget* parent, int id, const QString& title, std::initializer_list<QString> labels) {
  auto* box = new QWidget(parent);
  auto* lay = new QVBoxLayout(box);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(2);
  if (!title.isEmpty()) lay->addWidget(new QLabel(title, box));
  auto* group = new QButtonGroup(box);
  int n = 0;
  for (const QString& l : labels) {
    auto* r = new QRadioButton(l, box);
    if (n == 0) kzui::set_control_id(r, id);
    group->addButton(r, n++);
    lay->addWidget(r);
  }
  return box;
}

// The id leads to the first button and from there to the whole group; null when no radio button
// has that id.
inline QButtonGroup* group_of(const QWidget* root, int id) {
  auto* r = kzui::find_control_as<QRadioButton>(root, id);
  return r ? r->group() : nullptr;
}
// -1 stands for a missing group as well as for one with no button checked.
inline int radio_value(const QWidget* root, int id) {
  QButtonGroup* g = group_of(root, id);
  return g ? g->checkedId() : -1;
}
inline void set_radio(const QWidget* root, int id, int value) {
  QButtonGroup* g = group_of(root, id);
  if (!g) return;
  if (QAbstractButton* b = g->button(value)) {
    b->setChecked(true);
    return;
  }
  // A value without a button clears the group. An exclusive QButtonGroup does not let its checked
  // button be unchecked, so exclusivity is lifted for the loop and then restored.
  g->setExclusive(false);
  for (QAbstractButton* b : g->buttons()) b->setChecked(false);
  g->setExclusive(true);
}
inline void enable_radio(const QWidget* root, int id, bool on) {
  if (QButtonGroup* g = group_of(root, id))
    for (QAbstractButton* b : g->buttons()) b->setEnabled(on);
}
// A missing control reads as 0, the same as an unchecked one.
inline int checked(const QWidget* root, int id) {
  auto* b = kzui::find_control_as<QAbstractButton>(root, id);
  return b && b->isChecked() ? 1 : 0;
}
// A missing control is skipped, so callers may name boxes that exist only in some forms of a
// dialog. setChecked emits toggled but not clicked.
inline void set_checked(const QWidget* root, int id, int on) {
  if (auto* b = kzui::find_control_as<QAbstractButton>(root, id)) b->setChecked(on != 0);
}
inline void enable(const QWidget* root, int id, bool on) {
  if (QWidget* w = kzui::find_control(root, id)) w->setEnabled(on);
}
// Items keep the order of the list, so the first has index 0.
inline QComboBox* combo(QWidget* parent, int id, std::initializer_list<QString> items = {}, bool editable = false) {
  auto* c = with_id(new QComboBox(parent), id);
  c->setEditable(editable);
  for (const QString& i : items) c->addItem(i);
  return c;
}

}  // namespace kzanalyser::optdlg
