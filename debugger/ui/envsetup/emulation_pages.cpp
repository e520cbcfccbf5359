// The emulation and event pages of the environment sheet: the emulator's
// operating modes (verify, TRIG input, MCU run mode, cache flushes,
// peripherals at a break) and whether the event hardware serves the trace
// or the performance measurement.
#include <QGridLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "../breaks/break_controls.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/win_updater.h"
#include "kzdbgui/env_sheet.h"
#include "kzui/dialog.h"

namespace {

// The MCU mode buttons in their tab order: internal trace, external trace,
// real-time, full trace.
constexpr int kMcuButtons[] = {3783, 3784, 3782, 3781};

// A radio group whose buttons do not have consecutive ids: index of the
// checked one in the order given (-1 none).
void exchangeRadioIds(QWidget* page, bool save, std::initializer_list<int> ids, int& index) {
  int i = 0;
  // Cleared first, so a group with no checked button saves as -1 and the apply step can skip that
  // setting.
  if (save) index = -1;
  for (int id : ids) {
    auto* b = kzui::find_control_as<QRadioButton>(page, id);
    if (b && save && b->isChecked()) index = i;
    if (b && !save) b->setChecked(i == index);
    // Counts an id even when its control is not found, which keeps the later indexes in step with
    // the list.
    ++i;
  }
}

// For groups whose button ids have gaps or run out of order. The list order is the order on
// screen, and exchangeRadioIds must be given the same one for its indexes to match.
QGroupBox* radioIds(QWidget* p, int groupId, const char* title, std::initializer_list<std::pair<int, const char*>> buttons) {
  auto* g = brkui::group(p, groupId, title);
  auto* v = new QVBoxLayout(g);
  for (const auto& [id, text] : buttons) v->addWidget(brkui::radio(g, id, text));
  return g;
}

bool monitor354or100(uint32_t id) {
  // Just the low 12 bits count: 0x1162 is taken as 0x162, which is 354.
  id &= 0xFFF;
  return id == 354 || id == 100;
}

}  // namespace

// ---- Emulation ----

uint32_t CSetupEnvEmuPage::RunModeOfIndex(int index) {
  // Indexed by button position: internal trace is mode 2, external trace 3, real-time 1 and full
  // trace 0. Any other index gives 0xFFFFFFFF.
  static const uint32_t kModes[] = {2, 3, 1, 0};
  return index >= 0 && index < 4 ? kModes[index] : uint32_t(-1);
}

void CSetupEnvEmuPage::build() {
  auto* grid = new QGridLayout(this);
  grid->addWidget(brkui::radioGroup(this, 3774, "ﾒﾓﾘのﾍﾞﾘﾌｧｲ動作", 3775, {"有効(&E)", "無効(&D)"}), 0, 0);
  grid->addWidget(brkui::radioGroup(this, 3777, "TRIG入力", 3778, {"有効(&N)", "無効(&I)"}), 1, 0);
  grid->addWidget(brkui::radioGroup(this, 3791, "周辺ﾘｿｰｽ", 3792, {"ﾌﾞﾚｰｸ時も動作(&O)", "ﾌﾞﾚｰｸ時に停止(&P)"}), 2, 0);
  grid->addWidget(radioIds(this, 3780, "MCU動作ﾓｰﾄﾞ",
                           {{3783, "内部ﾄﾚｰｽﾓｰﾄﾞ(&T)"}, {3784, "外部ﾄﾚｰｽﾓｰﾄﾞ(&X)"}, {3782, "ﾘｱﾙﾀｲﾑﾓｰﾄﾞ(&R)"},
                            {3781, "ﾌﾙﾄﾚｰｽﾓｰﾄﾞ(&F)"}}),
                  0, 1, 2, 1);
  grid->addWidget(brkui::radioGroup(this, 3785, "命令ｷｬｯｼｭの自動ﾌﾗｯｼｭ", 3786, {"有効(&A)", "無効(&S)"}), 2, 1);
  grid->addWidget(brkui::radioGroup(this, 3788, "ﾃﾞｰﾀｷｬｯｼｭの自動ﾌﾗｯｼｭ", 3789, {"有効(&B)", "無効(&L)"}), 3, 1);
  grid->setRowStretch(4, 1);
  // The cache buttons do not mark the page.
  for (int id : {3775, 3776, 3778, 3779, 3781, 3782, 3783, 3784, 3792, 3793})
    connect(kzui::find_control_as<QRadioButton>(this, id), &QRadioButton::clicked, this, [this] { set_modified(); });
}

bool CSetupEnvEmuPage::Exchange(bool save) {
  kzui::DataExchange dx(this, save);
  kzui::ddx_radio(dx, 3775, m_verify);
  kzui::ddx_radio(dx, 3778, m_trig);
  kzui::ddx_radio(dx, 3786, m_icache);
  kzui::ddx_radio(dx, 3789, m_dcache);
  kzui::ddx_radio(dx, 3792, m_resource);
  // Same order as kMcuButtons and kModes; the three have to change together.
  exchangeRadioIds(this, save, {3783, 3784, 3782, 3781}, m_mcu);
  return !dx.failed();
}

// Reverse of RunModeOfIndex, except that a mode whose button is not offered is moved to one that
// is. It depends on m_internal and m_external, so those must be read first. A moved index counts
// as a choice: mode 2 without internal trace gives index 2, and an apply then sets mode 1.
int CSetupEnvEmuPage::IndexOfRunMode(uint32_t mode) const {
  DlgEngine& e = DlgEng();
  const uint32_t dsu = e.GetDsuVersion();
  // On these targets the mode is reduced to two buttons. The signed test puts 0 and 0xFFFFFFFF
  // (-1) on full trace, and 1 or more on real-time.
  if (dsu != 3 && dsu != 4) return int32_t(mode) <= 0 ? 3 : 2;
  const bool narrow = monitor354or100(e.PqdiEnvGetMonitorIDW());
  // Fallback button: external trace if present, else internal trace, else real-time.
  const int offered = m_external ? 1 : m_internal ? 0 : 2;
  switch (mode) {
    // Monitors 354 and 100 have the full trace button hidden by on_init_dialog, so mode 0 can't be
    // shown as itself there.
    case 0: return narrow ? offered : 3;
    case 1: return narrow && e.ugGetRunModeOption() != 1 ? offered : 2;
    case 2: return m_internal ? 0 : 2;
    case 3: return offered;
    default: return -1;
  }
}

bool CSetupEnvEmuPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  // The word is turned round into a button index: 1 selects button 0 (enabled), anything else
  // button 1. After a failed read the member keeps the value it had.
  uint32_t word = 1;
  if (e.ueReadVerify(&word) != 0) ErrorsShow();
  else m_verify = word == 1 ? 0 : 1;
  word = 0;
  if (e.ueReadTrigMode(&word) != 0) ErrorsShow();
  else m_trig = word != 0 ? 0 : 1;
  uint32_t internal = 1, external = 1;
  if (e.ugReadTraceInfoMcu(&internal, &external) != 0) {
    ErrorsShow();
  } else {
    m_internal = internal != 0, m_external = external != 0;
  }
  m_realtime = m_full = true;
  if (monitor354or100(e.PqdiEnvGetMonitorIDW())) {
    m_realtime = e.ugGetRunModeOption() != 0;
    m_full = false;
  }
  // Must follow the order of kMcuButtons, since the loop below pairs the two by index.
  const bool offered[4] = {m_internal, m_external, m_realtime, m_full};
  for (int i = 0; i < 4; ++i) brkui::show(kzui::find_control(this, kMcuButtons[i]), offered[i]);
  uint32_t mode = 0;
  if (e.ugReadRunMode(&mode) != 0) ErrorsShow();
  else m_mcu = IndexOfRunMode(mode);
  // A cache or the peripheral setting the target lacks: its group hidden.
  // The cache reads answer 1 when they read the word (0: failed), the
  // peripheral setting's read 0 on success.
  struct Group {
    // Member pointers let one loop serve three settings whose engine calls differ only in name and
    // success value.
    int (DlgEngine::*check)();
    int (DlgEngine::*read)(uint32_t*);
    int* member;
    int first;
    int success;
  };
  const Group groups[] = {{&DlgEngine::ueCheckICache, &DlgEngine::ueReadICache, &m_icache, 3785, 1},
                          {&DlgEngine::ueCheckDCache, &DlgEngine::ueReadDCache, &m_dcache, 3788, 1},
                          {&DlgEngine::ueCheckResource, &DlgEngine::ueReadResource, &m_resource, 3791, 0}};
  for (const Group& g : groups) {
    const bool has = (e.*g.check)() != 0;
    // The group box and its two buttons have consecutive ids: 3785 covers 3785, 3786 and 3787.
    for (int id = g.first; id < g.first + 3; ++id) brkui::show(kzui::find_control(this, id), has);
    if (!has) continue;
    uint32_t on = 0;
    const int read = (e.*g.read)(&on);
    if ((g.success == 1 ? read != 0 : read == 0)) *g.member = on != 0 ? 0 : 1;
    else ErrorsShow();
  }
  Exchange(false);
  return true;
}

bool CSetupEnvEmuPage::on_set_active() {
  // Takes the buttons into the members first; a failed exchange refuses the page.
  if (!Exchange(true)) return false;
  DlgEngine& e = DlgEng();
  if ((e.PqdiEnvGetMonitorIDW() & 0xFFF) == 356 && e.ueGetExtraEventLevel() != 0) {
    // Performance chosen on the event page: the run mode stays as it is.
    const bool performance = PendingEventMode != 0;
    // With the RAM checker only external trace stays selectable; with performance pending all four
    // mode buttons are disabled.
    const bool ramChecker = !performance && e.ueGetMonitorFunction() == 156;
    for (int id : {3783, 3782, 3781}) brkui::enable(kzui::find_control(this, id), !performance && !ramChecker);
    brkui::enable(kzui::find_control(this, 3784), !performance);
  }
  return kzui::PropertyPage::on_set_active();
}

// Settings go to the engine one by one and the first failure stops the rest, so those already made
// stay in force. An index of -1 means no choice and skips its setting.
bool CSetupEnvEmuPage::on_apply() {
  if (!Exchange(true)) return false;
  DlgEngine& e = DlgEng();
  if (m_verify >= 0 && e.ueSetVerify(m_verify == 0 ? 1 : 0) != 0) return ErrorsShow(), false;
  if (m_trig >= 0 && e.ueSetTrigMode(m_trig == 1 ? 0 : 1) != 0) return ErrorsShow(), false;
  if (m_mcu >= 0) {
    const uint32_t mode = RunModeOfIndex(m_mcu);
    uint32_t current = 0;
    if (e.ugReadRunMode(&current) != 0) return false;
    // The timer is cleared only when the mode really changes, and before the switch.
    if (mode != current) e.upClearTimer();
    if (e.ugSetRunMode(mode) != 0) return ErrorsShow(), false;
    // Mode 2 needs the trace running, and so does mode 3 except on monitor 356; it is switched on
    // here if it was off.
    const bool traced = mode == 2 || (mode == 3 && (e.PqdiEnvGetMonitorIDW() & 0xFFF) != 356);
    if (traced && !e.utIsTraceOn() && e.utSetTraceControl(1) != 0) return ErrorsShow(), false;
  }
  // Support is asked for again, so nothing is sent to a target that lacks the cache.
  if (m_icache >= 0 && e.ueCheckICache() && e.ueSetICache(m_icache == 0 ? 1 : 0) != 0) return ErrorsShow(), false;
  if (m_dcache >= 0 && e.ueCheckDCache() && e.ueSetDCache(m_dcache == 0 ? 1 : 0) != 0) return ErrorsShow(), false;
  if (m_resource >= 0 && e.ueCheckResource() && e.ueSetResource(m_resource == 0 ? 1 : 0) != 0)
    return ErrorsShow(), false;
  brkui::updateWindows();
  return kzui::PropertyPage::on_apply();
}

// ---- Event mode ----

void CSetupEnvEvtPage::build() {
  auto* v = new QVBoxLayout(this);
  v->addWidget(radioIds(this, 3855, "ｲﾍﾞﾝﾄﾓｰﾄﾞ", {{3856, "ﾄﾚｰｽ(&T)"}, {3858, "ﾊﾟﾌｫｰﾏﾝｽ(&P)"}}));
  v->addStretch(1);
  for (int id : {3856, 3858})
    connect(kzui::find_control_as<QRadioButton>(this, id), &QRadioButton::clicked, this, [this] { OnEventMode(); });
}

bool CSetupEnvEvtPage::Exchange(bool save) {
  exchangeRadioIds(this, save, {3856, 3858}, m_choice);
  return true;
}

bool CSetupEnvEvtPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  // No mode equals -1, so after a failed read the comparison in on_apply always finds a difference
  // and the mode is written.
  m_modeRead = -1;
  uint32_t mode = 0;
  // An unread mode leaves both buttons clear.
  if (DlgEng().utReadEventMode(&mode) != 0) ErrorsShow();
  else m_modeRead = int(mode), m_choice = mode == 2 ? 1 : 0;
  Exchange(false);
  return true;
}

void CSetupEnvEvtPage::OnEventMode() {
  Exchange(true);
  // Published before any apply, so that the emulation page can enable or disable its mode buttons
  // as soon as it is activated.
  PendingEventMode = m_choice == 1 ? 2 : 0;
  set_modified();
}

bool CSetupEnvEvtPage::on_apply() {
  if (!Exchange(true)) return false;
  DlgEngine& e = DlgEng();
  const uint32_t mode = m_choice == 1 ? 2 : 0;
  // The window of the mode not chosen is closed even when the mode itself stays the same.
  if (m_choice == 0) e.WinMgrCloseKind(kWndPerformance);
  if (m_choice == 1) e.WinMgrCloseKind(kWndTrace);
  if (int(mode) != m_modeRead) {
    const bool performance = mode == 2;
    // Both cancels must succeed before the mode is switched; the first failure ends the chain and
    // leaves the event mode alone.
    if (e.utCancelExtCodeEvents(uint32_t(-1), nullptr) != 0 || e.utCancelExtDataEvents(uint32_t(-1), nullptr) != 0 ||
        e.utSetEventMode(mode) != 0)
      return ErrorsShow(), false;
    e.WinMgrSendToKind(performance ? kWndPerformance : kWndTrace);
    // A failure from here on comes after the switch but leaves m_modeRead at the old value, so the
    // next apply runs the whole sequence again.
    if ((performance ? e.utResetTraceSettings() : e.utRestoreTraceSettings()) != 0) return ErrorsShow(), false;
    if ((performance ? e.utRestoreEvents() : e.utRestoreEventUses()) != 0) return ErrorsShow(), false;
    e.WinMgrSendToKind(kWndRamChecker);
    // The mode applied is the one in force now: the same choice again
    // changes nothing.
    m_modeRead = int(mode);
  }
  return kzui::PropertyPage::on_apply();
}
