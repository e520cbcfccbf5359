// "ｼｽﾃﾑｺｰﾙの発行": the issuable calls of the kernel's table, the entries a
// call takes (labelled per call), the call handed to the engine's target
// call, the target run until the call returns and the result shown.
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbgui/cmd_dialogs.h"
#include "kzdbgui/rtos_dialogs.h"
#include "kzdbgui/ui_texts.h"
#include "kzdbgui/value_exchange.h"
#include "run/target_calls.h"

const SysCallParamLabel SysCallParamLabels[21] = {
    {0xFFE9, 8700, 8706}, {0xFFE7, 8700, 0},    {0xFFE5, 8700, 8707}, {0xFFE1, 8700, 0},    {0xFFDF, 8700, 0},
    {0xFFDD, 8700, 0},    {0xFFDC, 8700, 0},    {0xFFD9, 8700, 0},    {0xFFD8, 8700, 0},    {0xFFC9, 8701, 0},
    {0xFF95, 8701, 0},    {0xFFD0, 8702, 8708}, {0xFFD1, 8702, 8708}, {0xFFC1, 8703, 8709}, {0xFF94, 8703, 0},
    {0xFF98, 8704, 8710}, {0xFF71, 8704, 8711}, {0xFF99, 8704, 0},    {0xFFB1, 8704, 8711}, {0xFFE4, 8707, 0},
    {0, 0, 0}};

namespace {

QString str(uint32_t id) { return QString::fromStdString(CoreString(id)); }

void initEntry(CExprValueEx& f) {
  f.ExprValueReset(0);
  f.ExprValueSetRadix(0);
  f.ExprValueSetPrefixFlag(1);
  f.ExprValueSetWord(0);
  f.allowEmpty = 0;
}

}  // namespace

CObjSysCallDlg::CObjSysCallDlg(uint32_t preset, QWidget* parent) : kzui::Dialog(parent), preset_(preset) {
  kzui::set_control_id(this, 2160);
  initEntry(m_first);
  initEntry(m_second);
}

void CObjSysCallDlg::build() {
  setWindowTitle(DebUiText("ｼｽﾃﾑｺｰﾙの発行"));
  auto* top = new QHBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(DebWithId(new QLabel(DebUiText("ｼｽﾃﾑｺｰﾙ名(&N):"), this), 2900), 0, 0);
  m_pName = DebWithId(new QComboBox(this), 2901);
  grid->addWidget(m_pName, 0, 1);
  grid->addWidget(DebWithId(new QLabel(this), 2902), 1, 0);
  grid->addWidget(DebWithId(new QLineEdit(this), 2903), 1, 1);
  grid->addWidget(DebWithId(new QLabel(this), 2904), 2, 0);
  grid->addWidget(DebWithId(new QLineEdit(this), 2905), 2, 1);
  grid->setColumnMinimumWidth(1, 180);
  top->addLayout(grid, 1);
  auto* side = new QVBoxLayout;
  side->addWidget(ok_button());
  side->addWidget(cancel_button());
  side->addStretch(1);
  top->addLayout(side);
  connect(m_pName, qOverload<int>(&QComboBox::activated), this, [this](int) { OnSelchangeName(); });
}

bool CObjSysCallDlg::Exchange(bool save) {
  CDataExchange dx{this, save};
  if (!DDX_ValueFieldEx(dx, 2903, m_first) || dx.failed) return false;
  if (!DDX_ValueFieldEx(dx, 2905, m_second) || dx.failed) return false;
  if (!save)
    for (int i = 0; i < 3; ++i)
      if (auto* l = kzui::find_control_as<QLabel>(this, 2900 + 2 * i)) l->setText(m_labels[i]);
  return true;
}

uint16_t CObjSysCallDlg::SelectedCode() const {
  const std::string name = m_pName ? m_pName->currentText().toStdString() : std::string();
  EngineLockGuard engine(EngineLock());
  return uoFindSysCall(name.c_str());
}

bool CObjSysCallDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  int selected = 0;
  {
    EngineLockGuard engine(EngineLock());
    for (int n = 0;; ++n) {
      const char* name = uoGetSysCallNameAt(n);
      if (!name) break;
      const uint16_t code = uoFindSysCall(name);
      if (!uoFindSysCallEntry(code)) continue;
      if (code == (preset_ & 0xFFFF)) selected = m_pName->count();
      m_pName->addItem(QString::fromLatin1(name));
    }
  }
  m_labels[0] = str(8500);
  m_pName->setCurrentIndex(selected);
  Exchange(false);
  OnSelchangeName();
  return true;
}

void CObjSysCallDlg::OnSelchangeName() {
  if (!Exchange(true)) return;
  const uint16_t code = SelectedCode();
  const SysCallParamLabel* row = SysCallParamLabels;
  while (row->code && row->code != code) ++row;
  const uint32_t labels[2] = {row->first, row->second};
  for (int i = 0; i < 2; ++i) {
    m_labels[1 + i] = labels[i] ? str(labels[i]) : QString();
    if (QWidget* e = kzui::find_control(this, 2903 + 2 * i)) e->setVisible(labels[i] != 0);
  }
  Exchange(false);
}

int CObjSysCallDlg::IssueSysCall() {
  const uint16_t code = SelectedCode();
  uint32_t request[4] = {code, 0, 0, 0};
  const char* name = nullptr;
  {
    EngineLockGuard engine(EngineLock());
    const uint32_t* kinds = uoFindSysCallEntryOrEnd(code);
    name = uoGetSysCallName(code);
    if (kinds[0] == 2) {
      request[2] = m_first.ExprValueGetLowWord();
      if (kinds[2] == 1) request[3] = m_second.ExprValueGetLowWord();
    } else if (kinds[0] == 1) {
      request[1] = m_first.ExprValueGetLowWord();
      if (kinds[1] == 1) request[2] = m_second.ExprValueGetLowWord();
    }
    if (int r = ufCallSystemCall(request, name ? name : "")) return r;
    const UoSysCallRequest call{code, {request[1], request[2], request[3]}};
    if (uoIssueSysCall(&call) != 0) return -1;
  }
  // Until the call returns (the kernel's stub reaches its return break).
  if (CDebCore* core = GetDebCore()) {
    core->RunAndWait(1, 0, 1);
    core->ProgressEnd();
  }
  const char* result = nullptr;
  {
    EngineLockGuard engine(EngineLock());
    result = ufGetCallResult();
  }
  if (result && *result) CoreUi().messageBox(result, kBoxOk, 0);
  return 0;
}

void CObjSysCallDlg::on_ok() {
  if (!Exchange(true)) return;
  if (IssueSysCall() != 0) ErrorsShow();
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
  end_dialog(kzui::kIdOk);
}
