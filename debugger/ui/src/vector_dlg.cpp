// The vector table dialog and its copy and edit dialogs.
#include "kzdbgui/vector_dlg.h"
#include "kzdbgui/ui_texts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

#include "base/errors.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/win_updater.h"
#include "kzdbgui/cmd_dialogs.h"
#include "kzdbgui/value_exchange.h"
#include "run/vectors.h"
#include "symbols/enumerate.h"

namespace {

constexpr const char* kUnreadable = "????????";
constexpr const char* kReserved = "System reserved";
constexpr uint32_t kSourceKind = 0x2000;

QString vecText(const char* text) { return DebUiText(text); }

std::string hex8(uint32_t v) {
  char t[16];
  std::snprintf(t, sizeof t, "%08X", v);
  return t;
}

std::string causeOf(uint32_t n) {
  CDebCore* core = GetDebCore();
  const char* name = core ? core->targetEnv.FindName(n) : nullptr;
  return name && *name ? name : kReserved;
}

// Columns 1 and 2 of a vector's row: its address and the symbol there.
void vectorTexts(uint32_t n, std::string* address, std::string* symbol) {
  uint32_t v = 0;
  if (uvReadVector(n, &v) != 0) {
    *address = *symbol = kUnreadable;
    dbgClearErrors();
    return;
  }
  *address = hex8(v);
  char name[2050] = "";
  const TargetAddress at{v, 0, 0};
  if (symAddressToName(&at, name, sizeof name) != 0 || !name[0]) {
    dbgClearErrors();
    *symbol = *address;
  } else {
    *symbol = name;
  }
}

}  // namespace

// ---- Copy ----

CVectorCopyDlg::CVectorCopyDlg(QWidget* parent) : kzui::Dialog(parent) {
  setWindowTitle(vecText("ﾍﾞｸﾀｺﾋﾟｰ"));
  m_vectorNumber.ExprValueSetRadix(10);
  m_vectorNumber.ExprValueSetRange(0, 255);
}

void CVectorCopyDlg::build() {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  m_pMode = DebWithId(new QComboBox(this), 2662);
  grid->addWidget(DebWithId(new QLabel(vecText("ｺﾋﾟｰﾓｰﾄﾞ(&M):"), this), 2661), 0, 0);
  grid->addWidget(m_pMode, 0, 1);
  grid->addWidget(DebWithId(new QLabel(vecText("ｺﾋﾟｰﾍﾞｸﾀ番号(&V):"), this), 2663), 1, 0);
  grid->addWidget(DebWithId(new QLineEdit(this), 2664), 1, 1);
  grid->addWidget(DebWithId(new QLabel(vecText("ｺﾋﾟｰ先ﾍﾞｰｽｱﾄﾞﾚｽ(&A):"), this), 2665), 2, 0);
  grid->addWidget(DebWithId(new QLineEdit(this), 2666), 2, 1);
  layout->addLayout(grid);
  DebOkCancelRow(this, layout);
  connect(m_pMode, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { applyMode(); });
}

void CVectorCopyDlg::applyMode() {
  const bool one = m_pMode->currentIndex() == 2;
  kzui::find_control(this, 2663)->setEnabled(one);
  kzui::find_control(this, 2664)->setEnabled(one);
}

bool CVectorCopyDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  for (const char* mode : {"全てのﾍﾞｸﾀｺﾋﾟｰ", "ﾃﾞﾊﾞｯｶﾞ使用ﾍﾞｸﾀｺﾋﾟｰ", "選択ﾍﾞｸﾀｺﾋﾟｰ"}) m_pMode->addItem(vecText(mode));
  m_pMode->setCurrentIndex(m_copyMode);
  CDataExchange dx{this, false};
  DDX_ExprValueEx(dx, 2664, m_vectorNumber);
  DDX_ExprValue(dx, 2666, m_baseAddress);
  applyMode();
  if (auto* base = ExchangeEdit(this, 2666)) {
    base->setFocus();
    base->selectAll();
  }
  return true;
}

void CVectorCopyDlg::on_ok() {
  // Closes only when the fields read.
  CDataExchange dx{this, true};
  m_copyMode = m_pMode->currentIndex();
  if (m_copyMode == 2 && !DDX_ExprValueEx(dx, 2664, m_vectorNumber)) return;
  if (!DDX_ExprValue(dx, 2666, m_baseAddress) || dx.failed) return;
  done(kzui::kIdOk);
}

// ---- Edit ----

CVectorEditDlg::CVectorEditDlg(QWidget* parent) : kzui::Dialog(parent) {
  setWindowTitle(vecText("ﾍﾞｸﾀ編集"));
  m_vectorNumber.ExprValueSetRadix(10);
  m_vectorNumber.ExprValueSetRange(0, 255);
}

void CVectorEditDlg::build() {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(DebWithId(new QLabel(vecText("ﾍﾞｸﾀ番号(&V):"), this), 2667), 0, 0);
  grid->addWidget(DebWithId(new QLineEdit(this), 2668), 0, 1);
  grid->addWidget(DebWithId(new QLabel(this), 2669), 1, 0, 1, 2);
  grid->addWidget(DebWithId(new QLabel(vecText("ｱﾄﾞﾚｽ(&A):"), this), 2670), 2, 0);
  grid->addWidget(DebWithId(new QLineEdit(this), 2671), 2, 1);
  layout->addLayout(grid);
  DebOkCancelRow(this, layout);
}

bool CVectorEditDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  CDataExchange dx{this, false};
  DDX_ExprValueEx(dx, 2668, m_vectorNumber);
  DDX_ExprValue(dx, 2671, m_address);
  static_cast<QLabel*>(kzui::find_control(this, 2669))
      ->setText(vecText("ﾌｧｸﾀｰ  : %1").arg(QString::fromLocal8Bit(m_causeText.c_str())));
  kzui::find_control(this, 2668)->setEnabled(false);
  if (auto* address = ExchangeEdit(this, 2671)) {
    address->setFocus();
    address->selectAll();
  }
  return true;
}

void CVectorEditDlg::on_ok() {
  CDataExchange dx{this, true};
  if (!DDX_ExprValue(dx, 2671, m_address) || dx.failed) return;
  done(kzui::kIdOk);
}

// ---- The table ----

CVectorDlg::CVectorDlg(QWidget* parent) : kzui::Dialog(parent) { setWindowTitle(vecText("ﾍﾞｸﾀ")); }

void CVectorDlg::build() {
  auto* layout = new QVBoxLayout(this);
  auto* caption = new QLabel(vecText("ﾍﾞｸﾀﾃｰﾌﾞﾙ(&V):"), this);
  layout->addWidget(caption);
  m_list = DebWithId(new QTreeWidget(this), 2657);
  caption->setBuddy(m_list);
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setHeaderLabels({"No.", vecText("ｱﾄﾞﾚｽ"), vecText("ｼﾝﾎﾞﾙ"), vecText("ﾌｧｸﾀｰ")});
  const int widths[4] = {36, 80, 80, 150};
  for (int c = 0; c < 4; ++c) m_list->setColumnWidth(c, widths[c]);
  layout->addWidget(m_list, 1);
  auto* buttons = new QHBoxLayout;
  auto* copy = DebWithId(new QPushButton(vecText("ｺﾋﾟｰ(&C)..."), this), 2658);
  auto* edit = DebWithId(new QPushButton(vecText("編集(&E)..."), this), 2659);
  auto* jump = DebWithId(new QPushButton(vecText("ｼﾞｬﾝﾌﾟ(&J)"), this), 2660);
  auto* close = DebWithId(new QPushButton(vecText("閉じる"), this), kzui::kIdCancel);
  for (QPushButton* b : {copy, edit, jump}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);
  resize(420, 360);
  connect(copy, &QPushButton::clicked, this, [this] { OnCopy(); });
  connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
  connect(jump, &QPushButton::clicked, this, [this] { OnJump(); });
  connect(close, &QPushButton::clicked, this, [this] { on_cancel(); });
  connect(m_list, &QTreeWidget::itemClicked, this, [this] { Resync(); });
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { Resync(); });
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { Resync(); });
}

bool CVectorDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  Fill();
  m_lastSelected = 0;
  if (m_list->topLevelItemCount() > 0) m_list->topLevelItem(0)->setSelected(true);
  Resync();
  return true;
}

void CVectorDlg::Fill() {
  m_list->clear();
  CDebCore* core = GetDebCore();
  const int count = uvGetVectorCount();
  for (int n = 0; n < count; ++n) {
    if (core && core->ProgressCheckAbort(0)) break;
    auto* row = new QTreeWidgetItem(m_list);
    row->setText(0, QString::number(n));
    std::string address, symbol;
    vectorTexts(uint32_t(n), &address, &symbol);
    row->setText(1, QString::fromStdString(address));
    row->setText(2, QString::fromLocal8Bit(symbol.c_str()));
    row->setText(3, QString::fromLocal8Bit(causeOf(uint32_t(n)).c_str()));
  }
  setFocus();
  if (core) core->ProgressEnd();
}

void CVectorDlg::RefreshRow(int n) {
  if (n < 0 || n >= m_list->topLevelItemCount()) return;
  std::string address, symbol;
  vectorTexts(uint32_t(n), &address, &symbol);
  m_list->topLevelItem(n)->setText(1, QString::fromStdString(address));
  m_list->topLevelItem(n)->setText(2, QString::fromLocal8Bit(symbol.c_str()));
}

int CVectorDlg::firstSelected(int from) const {
  for (int i = std::max(from, 0); i < m_list->topLevelItemCount(); ++i)
    if (m_list->topLevelItem(i)->isSelected()) return i;
  return -1;
}

void CVectorDlg::Resync() {
  const int first = firstSelected(0);
  if (first >= 0) {
    m_lastSelected = first;
  } else if (m_lastSelected < m_list->topLevelItemCount()) {
    const QSignalBlocker quiet(m_list);
    m_list->topLevelItem(m_lastSelected)->setSelected(true);
  }
  m_list->setFocus();
}

void CVectorDlg::OnCopy() {
  CVectorCopyDlg copy(this);
  const int row = firstSelected(0);
  copy.m_vectorNumber.ExprValueSetSize(4);
  copy.m_vectorNumber.ExprValueSetWord(row >= 0 ? uint32_t(row) : 0);
  copy.m_copyMode = row >= 0 ? 2 : 0;
  copy.m_baseAddress.ExprValueSetWord(kUvDefaultTable);
  if (copy.do_modal() == kzui::kIdOk) {
    const int32_t which = copy.m_copyMode == 0 ? -1 : copy.m_copyMode == 1 ? -2 : int32_t(copy.m_vectorNumber.ExprValueGetWord());
    if (uvSetVector(which, copy.m_baseAddress.ExprValueGetLowWord(), 1) != 0) ErrorsShow();
    Fill();
  }
  Resync();
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
}

void CVectorDlg::OnEdit() {
  for (int row = firstSelected(0); row >= 0; row = firstSelected(row + 1)) {
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    CVectorEditDlg edit(this);
    edit.m_vectorNumber.ExprValueSetWord(uint32_t(row));
    if (edit.m_address.ExprValueSetTextWithPrefix(item->text(1).toStdString().c_str(), "H'") != 0) dbgClearErrors();
    edit.m_causeText = causeOf(uint32_t(row));
    if (edit.do_modal() != kzui::kIdOk) break;
    if (uvWriteVector(uint32_t(row), edit.m_address.ExprValueGetLowWord()) != 0) ErrorsShow();
    RefreshRow(row);
  }
  Resync();
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
}

void CVectorDlg::OnJump() {
  const int row = firstSelected(0);
  if (row >= 0) {
    uint32_t v = 0;
    if (uvReadVector(uint32_t(row), &v) != 0) {
      ErrorsShow();
    } else if (CDebCore* core = GetDebCore()) {
      DebWndRequest r;
      r.nCode = 3;
      r.addr = TargetAddress{v, 0, 0};
      core->winUpdater.WinMgrSendToKind(kSourceKind, &r);
      done(kzui::kIdOk);
    }
  }
  Resync();
}
