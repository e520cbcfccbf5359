// The controls of the break pages and dialogs: built with their ids (as
// control id and object name), texts in the interface's language, the
// report lists with their columns from string ids.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include <cstdint>
#include <cstring>

#include "pqdi.h"

#include "kzdbg/core_strings.h"
#include "kzdbg/value_field.h"
#include "kzdbg/win_updater.h"
#include "kzdbgui/cmd_dialogs.h"
#include "kzdbgui/ui_texts.h"

namespace brkui {

// The window kinds themselves (one name for both, whatever a file has in
// scope).
using ::kWndMemory;
using ::kWndSource;
inline constexpr uint16_t kErrTooMany = 295;
// The role of a row's index into the records its page owns.
inline constexpr int kRecordRole = Qt::UserRole + 1;
// An address as three record words and back.
inline TargetAddress addressOfWords(const uint32_t* w) {
  TargetAddress a;
  std::memset(&a, 0, sizeof a);
  a.offset = w[0], a.isBit = w[1], a.bit = uint16_t(w[2]);
  return a;
}
inline void wordsOfAddress(const TargetAddress& a, uint32_t* w) { w[0] = a.offset, w[1] = a.isBit, w[2] = a.bit; }
static_assert(sizeof(TargetAddress) == 12, "an address is three words");
// A field's address with its padding zeroed (records go to the engine and
// its log word by word).
inline TargetAddress FieldAddress(const CExprValue& field) {
  const TargetAddress from = field.ExprValueGetAddress();
  TargetAddress a;
  std::memset(&a, 0, sizeof a);
  a.offset = from.offset, a.isBit = from.isBit, a.bit = from.bit;
  return a;
}
// Every debugger window brought up to date after a change.
void updateWindows();

inline QString text(const char* japanese) { return DebUiText(japanese); }
inline QString str(uint32_t id) { return QString::fromStdString(CoreString(id)); }

template <class W>
W* with(W* w, int id) {
  return DebWithId(w, id);
}
inline QLabel* label(QWidget* p, int id, const char* t) { return with(new QLabel(text(t), p), id); }
inline QLineEdit* edit(QWidget* p, int id) { return with(new QLineEdit(p), id); }
inline QPushButton* button(QWidget* p, int id, const char* t) {
  auto* b = with(new QPushButton(text(t), p), id);
  b->setAutoDefault(false);
  return b;
}
inline QCheckBox* check(QWidget* p, int id, const char* t) { return with(new QCheckBox(text(t), p), id); }
inline QRadioButton* radio(QWidget* p, int id, const char* t) { return with(new QRadioButton(text(t), p), id); }
inline QGroupBox* group(QWidget* p, int id, const char* t) { return with(new QGroupBox(text(t), p), id); }
inline QComboBox* combo(QWidget* p, int id) { return with(new QComboBox(p), id); }

// A report list without columns yet, rows selected several at a time.
inline QTreeWidget* list(QWidget* p, int id) {
  auto* l = with(new QTreeWidget(p), id);
  l->setRootIsDecorated(false);
  l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  l->setAllColumnsShowFocus(true);
  l->setUniformRowHeights(true);
  l->setColumnCount(0);
  return l;
}
// Columns by string id and width; the index of each is its position.
inline void columns(QTreeWidget* l, std::initializer_list<std::pair<uint32_t, int>> cols) {
  QStringList heads;
  for (const auto& c : cols) heads << str(c.first);
  l->setColumnCount(int(cols.size()));
  l->setHeaderLabels(heads);
  int i = 0, sum = 0;
  for (const auto& c : cols) l->setColumnWidth(i++, c.second * 3 / 2), sum += c.second * 3 / 2;
  // Room for every column (the dialog grows with it).
  l->setMinimumWidth(std::min(sum + 24, 720));
}
// The list's button column: "有効", "無効", "削除", "全削除" and, with five,
// "変更", ids from first on; a click calls click with the button's index.
inline QVBoxLayout* listButtons(QWidget* box, int first, int count, const std::function<void(int)>& click) {
  static const char* const kTexts[] = {"有効(&E)", "無効(&D)", "削除(&T)", "全削除(&A)", "変更(&C)..."};
  auto* column = new QVBoxLayout;
  for (int i = 0; i < count && i < 5; ++i) {
    QPushButton* b = button(box, first + i, kTexts[i]);
    column->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, box, [click, i] { click(i); });
  }
  column->addStretch(1);
  return column;
}

// A group box of radio buttons, ids first, first + 1, ... in order.
inline QGroupBox* radioGroup(QWidget* p, int groupId, const char* title, int first,
                             std::initializer_list<const char*> texts) {
  auto* g = group(p, groupId, title);
  auto* v = new QVBoxLayout(g);
  int id = first;
  for (const char* t : texts) v->addWidget(radio(g, id++, t));
  return g;
}

// A group box of two exclusive radio buttons side by side, ids first and
// first + 1.
inline QGroupBox* radioPair(QWidget* p, int groupId, const char* title, int first, const char* a, const char* b) {
  auto* g = group(p, groupId, title);
  auto* h = new QHBoxLayout(g);
  h->addWidget(radio(g, first, a));
  h->addWidget(radio(g, first + 1, b));
  h->addStretch(1);
  return g;
}

inline void show(QWidget* w, bool on) {
  if (!w) return;
  w->setVisible(on);
  w->setEnabled(on);
}
inline void enable(QWidget* w, bool on) {
  if (w) w->setEnabled(on);
}

}  // namespace brkui
