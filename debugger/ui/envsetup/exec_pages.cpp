// The execution, break and RFCR pages of the environment sheet: the step
// unit, the watchdog and breaks while running; the alignment breaks and
// the default break kind; the automatic RFCR control and its two values.
#include <QGridLayout>
#include <QVBoxLayout>

#include "../breaks/break_controls.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/env_sheet.h"
#include "kzdbgui/value_exchange.h"
#include "kzui/dialog.h"

namespace {

bool exchangeRadios(QWidget* page, bool save, std::initializer_list<std::pair<int, int*>> groups) {
  kzui::DataExchange dx(page, save);
  for (const auto& [first, value] : groups) kzui::ddx_radio(dx, first, *value);
  return !dx.failed();
}

}  // namespace

// ---- Execution ----

void CSetupEnvExePage::build() {
  auto* v = new QVBoxLayout(this);
  v->addWidget(brkui::radioGroup(this, 3669, "ｽﾃｯﾌﾟ単位", 3670, {"自動(&A)", "ｿｰｽ行(&S)", "機械語(&M)"}));
  v->addWidget(brkui::radioGroup(this, 3673, "ｳｫｯﾁﾄﾞｯｸﾞ", 3674, {"有効(&E)", "無効(&D)"}));
  v->addWidget(brkui::radioGroup(this, 3666, "実行中のﾌﾞﾚｰｸﾎﾟｲﾝﾄ設定", 3667, {"有効(&N)", "無効(&I)"}));
  v->addStretch(1);
  for (int id : {3670, 3671, 3672})
    connect(kzui::find_control_as<QRadioButton>(this, id), &QRadioButton::clicked, this, [this] { set_modified(); });
}

bool CSetupEnvExePage::Exchange(bool save) {
  return exchangeRadios(this, save, {{3670, &m_stepUnit}, {3674, &m_watchdog}, {3667, &m_breakRun}});
}

bool CSetupEnvExePage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  CDebCore* core = GetDebCore();
  const uint32_t flag = core ? core->debSetting.GetExecFlag() : 3;
  m_stepUnit = flag == 1 ? 1 : flag == 2 ? 2 : 0;
  DlgEngine& e = DlgEng();
  m_watchdogRead = false;
  if (e.ueHasWatchdogControl()) {
    uint32_t state = 0;
    if (e.ueReadWatchdogRaw(&state) != 0) {
      ErrorsShow();
    } else {
      m_watchdog = state != 0 ? 0 : 1;
      m_watchdogRead = true;
    }
  } else {
    for (int id : {3673, 3674, 3675}) brkui::show(kzui::find_control(this, id), false);
  }
  m_breakRun = e.ubGetConditionMode() != 0 ? 0 : 1;
  const bool on = e.ueIsMonitorId356() != 0;
  for (int id : {3666, 3667, 3668}) brkui::show(kzui::find_control(this, id), on);
  Exchange(false);
  return true;
}

bool CSetupEnvExePage::on_apply() {
  if (!Exchange(true)) return false;
  if (CDebCore* core = GetDebCore()) core->debSetting.SetExecFlag(m_stepUnit == 1 ? 1 : m_stepUnit == 2 ? 2 : 3);
  DlgEngine& e = DlgEng();
  // Only a watchdog the page showed and read is written back.
  if (m_watchdogRead && e.ueSetWatchdogRaw(m_watchdog == 1 ? 0 : 1) != 0) {
    ErrorsShow();
    return false;
  }
  e.SetConditionMode(m_breakRun == 1 ? 0 : 1);
  e.ueUpdateConditionCmdCaps();
  return kzui::PropertyPage::on_apply();
}

// ---- Break ----

void CSetupEnvBreakPage::build() {
  auto* v = new QVBoxLayout(this);
  auto* align = brkui::group(this, 3808, "ｱﾗｲﾒﾝﾄｴﾗｰﾌﾞﾚｰｸ");
  auto* av = new QVBoxLayout(align);
  av->addWidget(brkui::check(align, 3809, "ｺｰﾄﾞ(&C)"));
  av->addWidget(brkui::check(align, 3810, "ﾃﾞｰﾀ(&T)"));
  v->addWidget(align);
  v->addWidget(brkui::radioGroup(this, 3801, "ﾃﾞﾌｫﾙﾄﾌﾞﾚｰｸﾎﾟｲﾝﾄ", 3802, {"ｿﾌﾄｳｴｱ(&S)", "ﾊｰﾄﾞｳｴｱ(&H)"}));
  v->addStretch(1);
}

bool CSetupEnvBreakPage::Exchange(bool save) {
  kzui::DataExchange dx(this, save);
  kzui::ddx_check(dx, 3809, m_code);
  kzui::ddx_check(dx, 3810, m_data);
  kzui::ddx_radio(dx, 3802, m_kind);
  return !dx.failed();
}

bool CSetupEnvBreakPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  uint32_t mode = 0;
  if (e.ueReadAlignMode(&mode) != 0) ErrorsShow(), mode = 0;
  m_code = (mode & 1) ? 1 : 0;
  m_data = (mode & 2) ? 1 : 0;
  m_kind = e.ubIsBreakActive() ? 1 : 0;
  Exchange(false);
  return true;
}

bool CSetupEnvBreakPage::on_apply() {
  if (!Exchange(true)) return false;
  DlgEngine& e = DlgEng();
  if (e.ueSetAlignMode((m_code ? 1u : 0u) + (m_data ? 2u : 0u)) != 0) return ErrorsShow(), false;
  if (e.ubSetBreakActive(m_kind == 1 ? 1 : 0) != 0) return ErrorsShow(), false;
  brkui::updateWindows();
  return kzui::PropertyPage::on_apply();
}

// ---- RFCR ----

CSetupEnvRfcrPage::CSetupEnvRfcrPage() : CSetupEnvPage(8235, 2269) {
  for (CValueField* f : {&m_run, &m_break}) {
    f->ExprValueReset(0);
    f->ExprValueSetPrefixFlag(1);
    f->ExprValueSetSize(2);
    f->ExprValueSetWord(0);
  }
}

void CSetupEnvRfcrPage::build() {
  auto* v = new QVBoxLayout(this);
  auto* g = brkui::group(this, 3794, "RFCRﾚｼﾞｽﾀの自動制御");
  auto* grid = new QGridLayout(g);
  grid->addWidget(brkui::radio(g, 3795, "ON(&O)"), 0, 0);
  grid->addWidget(brkui::radio(g, 3796, "OFF(&F)"), 0, 1);
  grid->addWidget(brkui::label(g, 3797, "実行時設定値(&E):"), 1, 0);
  grid->addWidget(brkui::edit(g, 3798), 1, 1);
  grid->addWidget(brkui::label(g, 3799, "ﾌﾞﾚｰｸ時設定値(&B):"), 2, 0);
  grid->addWidget(brkui::edit(g, 3800), 2, 1);
  v->addWidget(g);
  v->addStretch(1);
  for (int id : {3795, 3796})
    connect(kzui::find_control_as<QRadioButton>(this, id), &QRadioButton::clicked, this, [this] { OnAutoControl(); });
}

bool CSetupEnvRfcrPage::Exchange(bool save) {
  kzui::DataExchange dx(this, save);
  kzui::ddx_radio(dx, 3795, m_auto);
  if (dx.failed()) return false;
  CDataExchange cx{this, save};
  if (!DDX_ValueField(cx, 3798, m_run) || cx.failed) return false;
  if (!DDX_ValueField(cx, 3800, m_break) || cx.failed) return false;
  return true;
}

bool CSetupEnvRfcrPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  uint32_t on = 1, run = 0, brk = 0;
  if (DlgEng().ReadRfcr(&on, &run, &brk) == 0) {
    m_auto = on ? 0 : 1;
    m_run.ExprValueSetWord(run & 0xFFFF);
    m_break.ExprValueSetWord(brk & 0xFFFF);
  }
  UpdateValueFields();
  Exchange(false);
  return true;
}

void CSetupEnvRfcrPage::UpdateValueFields() {
  for (int id : {3798, 3800}) brkui::enable(kzui::find_control(this, id), m_auto == 0);
}

void CSetupEnvRfcrPage::OnAutoControl() {
  kzui::DataExchange dx(this, true);
  kzui::ddx_radio(dx, 3795, m_auto);
  UpdateValueFields();
  set_modified();
}

bool CSetupEnvRfcrPage::on_apply() {
  if (!Exchange(true)) return false;
  const uint32_t run = m_run.ExprValueGetLowWord() & 0xFFFF, brk = m_break.ExprValueGetLowWord() & 0xFFFF;
  // The result is examined: a refused RFCR setting keeps the sheet open.
  if (DlgEng().SetRfcr(m_auto == 0 ? 1 : 0, run, brk) != 0) {
    if (ErrorGetFirstCode() == 0) ErrorPush(5);
    ErrorsShow();
    return false;
  }
  return kzui::PropertyPage::on_apply();
}
