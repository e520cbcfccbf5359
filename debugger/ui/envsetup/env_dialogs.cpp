// The small environment dialogs: the user supply voltage of power-on
// debugging and the choice of the monitoring function.
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include <cstdio>

#include "../breaks/break_controls.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/env_sheet.h"
#include "kzui/dialog.h"

// ---- User voltage ----

CLowVoltageDlg::CLowVoltageDlg(QWidget* parent) : kzui::Dialog(parent) {
  kzui::set_control_id(this, 2215);
  setWindowTitle(brkui::text("ﾕｰｻﾞ電源監視電圧"));
}

void CLowVoltageDlg::build() {
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(brkui::label(this, 5042, "下限電圧(&L):"));
  auto* e = brkui::edit(this, 5043);
  e->setMaxLength(2048);
  row->addWidget(e, 1);
  v->addLayout(row);
  DebOkCancelRow(this, v);
}

bool CLowVoltageDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  double high = 0, low = 0;
  DlgEng().AnlGetTwoRanges(&high, &low);
  char text[64];
  std::snprintf(text, sizeof text, "%1.1f", low);
  m_text = text;
  kzui::DataExchange dx(this, false);
  kzui::ddx_text(dx, 5043, m_text);
  return true;
}

void CLowVoltageDlg::on_ok() {
  kzui::DataExchange dx(this, true);
  kzui::ddx_text(dx, 5043, m_text);
  if (dx.failed()) return;
  double value = 0;
  char rest = 0;
  const QByteArray text = m_text.toUtf8();
  // One number and nothing after it but blanks.
  if (std::sscanf(text.constData(), "%lf %c", &value, &rest) == 1) {
    DlgEng().AnlSetPair152(value);
    end_dialog(kzui::kIdOk);
    return;
  }
  if (QWidget* w = kzui::find_control(this, 5043)) w->setFocus();
  ErrorPush(6);
  ErrorsShow();
}

// ---- Monitoring function ----

CDebugFuncSelDlg::CDebugFuncSelDlg(QWidget* parent) : kzui::Dialog(parent) {
  kzui::set_control_id(this, 2319);
  setWindowTitle(brkui::text("ﾃﾞﾊﾞｯｸﾞ機能の選択"));
}

void CDebugFuncSelDlg::build() {
  auto* v = new QVBoxLayout(this);
  v->addWidget(brkui::label(this, 3594, "選択可能ﾘｽﾄ(&L):"));
  m_pList = brkui::with(new QListWidget(this), 3595);
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  v->addWidget(m_pList, 1);
  DebOkCancelRow(this, v);
  connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { on_ok(); });
}

bool CDebugFuncSelDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  DlgEngine& e = DlgEng();
  for (int n = 0, count = e.ueGetMonitorChoiceCount(); n < count; ++n) {
    std::string name;
    if (e.ueGetMonitorChoiceName(n, &name) != 0) ErrorClear();
    m_pList->addItem(QString::fromStdString(name));
  }
  const int current = e.ueGetMonitorChoice();
  if (current >= 0 && current < m_pList->count()) m_pList->setCurrentRow(current);
  return true;
}

void CDebugFuncSelDlg::on_ok() {
  const int chosen = m_pList->selectedItems().isEmpty() ? -1 : m_pList->currentRow();
  // A refused switch leaves the function as it was: the dialog answers
  // Cancel. The engine makes some switches and still reports them as failed
  // (the RAM checker over a link other than USB): the function has changed,
  // so the dialog answers OK after showing why it will not work.
  DlgEngine& e = DlgEng();
  const int r = e.ueSelectMonitorChoice(chosen);
  ErrorsShow();
  end_dialog(r == 0 || (chosen >= 0 && e.ueGetMonitorChoice() == chosen) ? kzui::kIdOk : kzui::kIdCancel);
}
