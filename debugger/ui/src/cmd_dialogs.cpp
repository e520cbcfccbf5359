// The command window's output settings dialog and the external interrupts
// dialog.
#include "kzdbgui/cmd_dialogs.h"
#include "kzdbgui/ui_texts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/port_table.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbgui/value_exchange.h"

namespace {

QString dlgText(const char* text) { return DebUiText(text); }

constexpr const char* kOneTime = "ﾜﾝﾀｲﾑ";
constexpr const char* kInterval = "ｲﾝﾀｰﾊﾞﾙ";

}  // namespace

// ---- Output settings ----

CLogOutputDlg::CLogOutputDlg(const std::string& logName, QWidget* parent)
    : kzui::Dialog(parent), m_strLogName(logName), m_bHasName(logName.empty() ? 0 : 1) {
  setWindowTitle(dlgText("出力設定"));
}

void CLogOutputDlg::build() {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(DebWithId(new QLabel(dlgText("ﾛｷﾞﾝｸﾞ名:"), this), 2849));
  auto* row = new QHBoxLayout;
  auto* state = new QGroupBox(dlgText("状態"), this);
  auto* stateRows = new QVBoxLayout(state);
  stateRows->addWidget(DebWithId(new QRadioButton(dlgText("有効(&E)"), state), 2851));
  stateRows->addWidget(DebWithId(new QRadioButton(dlgText("無効(&D)"), state), 2852));
  auto* output = new QGroupBox(dlgText("出力ﾒｯｾｰｼﾞ制御"), this);
  auto* outputRows = new QVBoxLayout(output);
  outputRows->addWidget(DebWithId(new QRadioButton(dlgText("表示(&I)"), output), 2854));
  outputRows->addWidget(DebWithId(new QRadioButton(dlgText("非表示(&U)"), output), 2855));
  row->addWidget(state);
  row->addWidget(output);
  layout->addLayout(row);
  DebOkCancelRow(this, layout);
}

void DebOkCancelRow(kzui::Dialog* dialog, QBoxLayout* layout) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(dialog->ok_button());
  buttons->addWidget(dialog->cancel_button());
  dialog->cancel_button()->setText(dlgText("ｷｬﾝｾﾙ"));
  dialog->ok_button()->setDefault(true);
  layout->addLayout(buttons);
}

DebCloseSheet::DebCloseSheet(const QString& caption, QWidget* parent) : kzui::PropertySheet(caption, parent) {
  set_no_apply(true);
  if (QPushButton* ok = button(kzui::kIdOk)) ok->hide();
  if (QPushButton* cancel = button(kzui::kIdCancel)) {
    cancel->setText(dlgText("閉じる"));
    cancel->setAutoDefault(false);
  }
}

void DebCloseSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  kzui::PropertySheet::keyPressEvent(event);
}

void CLogOutputDlg::do_data_exchange(kzui::DataExchange& dx) {
  kzui::ddx_radio(dx, 2851, m_nState);
  kzui::ddx_radio(dx, 2854, m_nOutput);
}

bool CLogOutputDlg::on_init_dialog() {
  const bool ok = kzui::Dialog::on_init_dialog();
  // Without an open log file logging cannot be switched on.
  kzui::find_control(this, 2851)->setEnabled(m_bHasName != 0);
  auto* name = static_cast<QLabel*>(kzui::find_control(this, 2849));
  name->setText(name->text() + QString::fromLocal8Bit(m_strLogName.c_str()));
  return ok;
}

// ---- External interrupts ----

CSetupIntDlg::CSetupIntDlg(QWidget* parent, CPortTable* table, int32_t firstVector) : kzui::Dialog(parent) {
  CDebCore* core = GetDebCore();
  m_pTable = table ? table : core ? &core->portTable : nullptr;
  m_nIntCount = m_pTable ? m_pTable->InterruptCount() : 0;
  m_nFirstVector = firstVector >= 0 ? uint32_t(firstVector) : PqdiArchFirstIntVector();
  m_number.ExprValueSetRadix(10);
  m_cycles.ExprValueSetRadix(10);
  setWindowTitle(dlgText("割り込み"));
}

std::string CSetupIntDlg::FormatLine(uint32_t vector, uint32_t kind, uint32_t cycles) {
  // Columns of 7, 10 and 10 characters (a half-width kana is one).
  const QString line = QString::number(vector).leftJustified(7) + dlgText(kind == 1 ? kOneTime : kInterval).leftJustified(10) +
                       QString::number(cycles).rightJustified(10);
  return line.toLocal8Bit().toStdString();
}

void CSetupIntDlg::build() {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  auto* number = DebWithId(new QLineEdit(this), 3521);
  grid->addWidget(DebWithId(new QLabel(dlgText("割り込み番号(&N):"), this), 3520), 0, 0);
  grid->addWidget(number, 0, 1);
  m_pTiming = DebWithId(new QComboBox(this), 3523);
  m_pTiming->addItem(dlgText(kOneTime));
  m_pTiming->addItem(dlgText(kInterval));
  grid->addWidget(DebWithId(new QLabel(dlgText("発行ﾀｲﾐﾝｸﾞ(&R):"), this), 3522), 1, 0);
  grid->addWidget(m_pTiming, 1, 1);
  auto* cycles = DebWithId(new QLineEdit(this), 3525);
  grid->addWidget(DebWithId(new QLabel(dlgText("割り込みｻｲｸﾙ数(&Y):"), this), 3524), 2, 0);
  grid->addWidget(cycles, 2, 1);
  m_pAdd = DebWithId(new QPushButton(dlgText("追加(&A)"), this), 3526);
  m_pAdd->setDefault(true);
  auto* close = DebWithId(new QPushButton(dlgText("閉じる"), this), kzui::kIdCancel);
  auto* side = new QVBoxLayout;
  side->addWidget(m_pAdd);
  side->addWidget(close);
  side->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(grid);
  top->addLayout(side);
  layout->addLayout(top);
  auto* group = DebWithId(new QGroupBox(dlgText("割り込み設定一覧(&L)"), this), 3527);
  auto* rows = new QVBoxLayout(group);
  auto* header = DebWithId(new QLabel(dlgText("番号　　発行ﾀｲﾐﾝｸﾞ　　ｻｲｸﾙ数"), group), 3528);
  rows->addWidget(header);
  m_pList = DebWithId(new QListWidget(group), 3529);
  m_pList->setSelectionMode(QAbstractItemView::MultiSelection);
  const QFont fixed = DebDialogFont();
  m_pList->setFont(fixed);
  header->setFont(fixed);
  rows->addWidget(m_pList);
  m_pDelete = DebWithId(new QPushButton(dlgText("削除(&E)"), group), 3530);
  rows->addWidget(m_pDelete, 0, Qt::AlignRight);
  layout->addWidget(group);
  connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(close, &QPushButton::clicked, this, [this] { on_cancel(); });
  connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { OnListChange(); });
}

bool CSetupIntDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  m_number.ExprValueSetSize(1);
  m_number.ExprValueSetWord(m_nFirstVector);
  m_cycles.ExprValueSetSize(4);
  m_cycles.ExprValueSetWord(1);
  m_pTiming->setCurrentIndex(0);
  refill();
  m_pDelete->setEnabled(false);
  showFields();
  return true;
}

void CSetupIntDlg::showFields() {
  CDataExchange dx{this, false};
  DDX_ExprValueEx(dx, 3521, m_number);
  DDX_ExprValueEx(dx, 3525, m_cycles);
}

bool CSetupIntDlg::readFields() {
  CDataExchange dx{this, true};
  return DDX_ExprValueEx(dx, 3521, m_number) && DDX_ExprValueEx(dx, 3525, m_cycles) && !dx.failed;
}

void CSetupIntDlg::refill() {
  m_pList->clear();
  if (!m_pTable) return;
  for (int32_t n = 0; n < m_nIntCount; ++n) {
    uint32_t kind = 0, cycles = 0;
    if (m_pTable->ExtIntGet(n, &kind, &cycles) != 0) {
      ErrorsShow();
      break;
    }
    if (kind == 0) continue;
    m_pList->addItem(QString::fromLocal8Bit(FormatLine(uint32_t(n) + m_nFirstVector, kind, cycles).c_str()));
  }
}

void CSetupIntDlg::OnAdd() {
  if (!readFields() || !m_pTable) return;
  const int32_t entry = int32_t(m_number.ExprValueGetWord()) - int32_t(m_nFirstVector);
  const uint32_t kind = uint32_t(m_pTiming->currentIndex() + 1);
  if (m_pTable->ExtIntSet(entry, kind, m_cycles.ExprValueGetWord(), 0) != 0) {
    ErrorsShow();
    return;
  }
  refill();
  m_pDelete->setEnabled(false);
  showFields();
}

void CSetupIntDlg::OnDelete() {
  if (!m_pTable) return;
  // The selected lines in order, each mapped to its entry by counting the
  // set entries only.
  std::vector<int> rows;
  for (int i = 0; i < m_pList->count(); ++i)
    if (m_pList->item(i)->isSelected()) rows.push_back(i);
  std::vector<int32_t> entries;
  int line = 0;
  for (int32_t n = 0; n < m_nIntCount && entries.size() < rows.size(); ++n) {
    uint32_t kind = 0, cycles = 0;
    if (m_pTable->ExtIntGet(n, &kind, &cycles) != 0) {
      ErrorsShow();
      return;
    }
    if (kind == 0) continue;
    if (line == rows[entries.size()]) entries.push_back(n);
    ++line;
  }
  for (int32_t n : entries)
    if (m_pTable->ExtIntCancel(n) != 0) {
      ErrorsShow();
      return;
    }
  refill();
  m_pDelete->setEnabled(false);
  m_pAdd->setDefault(true);
  m_pAdd->setFocus();
  showFields();
}

void CSetupIntDlg::OnListChange() {
  if (m_pList->count() == 0) return;
  int first = -1;
  for (int i = 0; i < m_pList->count() && first < 0; ++i)
    if (m_pList->item(i)->isSelected()) first = i;
  if (first >= 0 && m_pTable) {
    int line = 0;
    for (int32_t n = 0; n < m_nIntCount; ++n) {
      uint32_t kind = 0, cycles = 0;
      if (m_pTable->ExtIntGet(n, &kind, &cycles) != 0) break;
      if (kind == 0) continue;
      if (line++ != first) continue;
      m_number.ExprValueSetWord(uint32_t(n) + m_nFirstVector);
      m_cycles.ExprValueSetWord(cycles);
      m_pTiming->setCurrentIndex(int(kind) - 1);
      break;
    }
  }
  m_pDelete->setEnabled(true);
  showFields();
}
