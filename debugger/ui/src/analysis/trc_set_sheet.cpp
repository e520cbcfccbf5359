// The trace settings sheet and its trace, task trace and data-trace range
// pages (see the header). Pages read the target when first shown; OK
// applies only the pages that were shown.
#include "kzdbgui/trc_set_sheet.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <set>

#include "../../breaks/break_controls.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/break_sheet.h"
#include "kzdbgui/dlg_engine.h"
#include "kzdbgui/evt_cond.h"
#include "kzdbgui/utilities.h"
#include "kzdbgui/value_exchange.h"
#include "kzui/dialog.h"

namespace {

// Each page fills its members from the engine in on_init_dialog, shows them with Exchange(false),
// and on_apply reads the controls back with Exchange(true) before it calls the engine. Radio
// members hold an index where 0 is the first button, so the "on" choice is 0 here while the engine
// takes 1; the conversions flip it in both directions. The trace and data-trace range pages come
// in two forms, and the sheet's constructor picks one by AnlExtraEvents().
constexpr uint32_t kStrTrace = 8213, kStrTaskTrace = 8214, kStrDataTraceRange = 8241;
constexpr uint32_t kChip354 = 354, kChip356 = 356;
constexpr int kTaskIdsListed = 100;
constexpr uint16_t kErrNoMemory = 264;

QWidget* trcCtl(QWidget* page, int id) { return kzui::find_control(page, id); }
QAbstractButton* trcButton(QWidget* page, int id) { return kzui::find_control_as<QAbstractButton>(page, id); }
// The ids must exist on the page or inside its groups; a group and its children are listed
// together so that they grey as one.
void trcEnableIds(QWidget* page, std::initializer_list<int> ids, bool on) {
  for (int id : ids) brkui::enable(trcCtl(page, id), on);
}
// A radio pair's index: 0 the first checked, 1 the second, -1 none.
int trcRadioIndex(QWidget* page, int first) {
  // The pair relies on consecutive ids: the second button is always first + 1.
  if (trcButton(page, first)->isChecked()) return 0;
  return trcButton(page, first + 1)->isChecked() ? 1 : -1;
}
void trcSetRadio(QWidget* page, int first, int index) {
  trcButton(page, first)->setChecked(index == 0);
  trcButton(page, first + 1)->setChecked(index == 1);
}
// A group with two exclusive radios side by side.
QGroupBox* trcRadioGroup(QWidget* page, int groupId, const char* title, int first, const char* a, const char* b) {
  return brkui::radioPair(page, groupId, title, first, a, b);
}
void trcUpdateAll() { brkui::updateWindows(); }
// The first failure of an apply: the errors shown, the page kept.
bool trcFailed() {
  ErrorsShow();
  return false;
}

}  // namespace

// True when the low 12 bits of the monitor ID are 356 and the engine reports a nonzero extra event
// level. The level is not asked for on other monitors, because the first test short-circuits.
bool AnlExtraEvents() {
  DlgEngine& e = DlgEng();
  return (e.PqdiEnvGetMonitorIDW() & 0xFFF) == kChip356 && e.ueGetExtraEventLevel() != 0;
}

// ---- The trace page ----

CAnlTrcSetPage::CAnlTrcSetPage() : kzui::PropertyPage(brkui::str(kStrTrace)) { kzui::set_control_id(this, 2235); }

void CAnlTrcSetPage::build() {
  auto* v = new QVBoxLayout(this);
  v->addWidget(trcRadioGroup(this, 3350, "状態", 3351, "有効(&E)", "無効(&D)"));
  v->addWidget(trcRadioGroup(this, 3353, "ﾊﾞｯﾌｧﾌﾙﾌﾞﾚｰｸ", 3354, "ﾌﾞﾚｰｸする(&B)", "ﾌﾞﾚｰｸしない(&N)"));
  v->addWidget(trcRadioGroup(this, 3486, "ﾄﾚｰｽｻﾝﾌﾟﾘﾝｸﾞﾓｰﾄﾞ", 3487, "ﾌﾙﾓｰﾄﾞ", "ﾄﾘｶﾞﾓｰﾄﾞ"));
  v->addStretch(1);
  // The handlers listen to clicked, which Qt does not emit for setChecked, so loading the page
  // through Exchange(false) does not mark it modified.
  for (int id : {3351, 3352, 3354, 3355})
    connect(trcButton(this, id), &QAbstractButton::clicked, this, [this] { set_modified(); });
}

// An index of -1 can come back here when neither button of a pair is checked; on_apply then leaves
// that setting alone.
void CAnlTrcSetPage::Exchange(bool save) {
  if (save) {
    m_state = trcRadioIndex(this, 3351), m_bufferFull = trcRadioIndex(this, 3354), m_sampling = trcRadioIndex(this, 3487);
  } else {
    trcSetRadio(this, 3351, m_state), trcSetRadio(this, 3354, m_bufferFull), trcSetRadio(this, 3487, m_sampling);
  }
}

bool CAnlTrcSetPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  // Engine value 1 becomes index 0 (break); every other value becomes index 1 (do not break).
  m_bufferFull = e.utGetBufferFullMode() == 1 ? 0 : 1;
  m_state = e.utIsTraceOn() ? 0 : 1;
  m_stateValid = 1;
  uint32_t mode = 0;
  if (e.ugReadRunMode(&mode) == 0) {
    // Mode 2 greys the state radios, mode 3 leaves them usable only on monitor 356, and other
    // modes leave them usable. For example, a monitor ID of 0x1164 masks to 0x164, which is 356,
    // so mode 3 keeps them enabled. If the mode cannot be read, the radios stay enabled and the
    // state is sent.
    const bool on = mode == 2 ? false : mode == 3 ? (e.PqdiEnvGetMonitorIDW() & 0xFFF) == kChip356 : true;
    trcEnableIds(this, {3350, 3351, 3352}, on);
    // A state the run mode keeps (greyed) is not sent: the engine refuses
    // to switch the trace off there (error 1), which would refuse every OK.
    m_stateValid = on ? 1 : 0;
  }
  // Without trigger mode the sampling group is hidden, and m_hasTrigger = 0 keeps on_apply from
  // sending a value for it.
  if (e.utHasTriggerMode()) {
    m_hasTrigger = 1;
    // A zero or negative answer selects index 0, full mode.
    m_sampling = e.utIsTriggerModeOn() > 0 ? 1 : 0;
  } else {
    m_hasTrigger = 0;
    for (int id : {3486, 3487, 3488}) brkui::show(trcCtl(this, id), false);
  }
  Exchange(false);
  return true;
}

// The settings go out one at a time and the first refusal stops the sequence. Settings accepted
// before it stay in the engine, and the windows are refreshed only when all of them went through.
bool CAnlTrcSetPage::on_apply() {
  Exchange(true);
  DlgEngine& e = DlgEng();
  if (m_stateValid == 1 && m_state >= 0 && e.utSetTraceControl(m_state == 0 ? 1 : 0) != 0) return trcFailed();
  // Index 1 is the trigger radio, so unlike the state and buffer pairs this one is passed on
  // without flipping.
  if (m_hasTrigger == 1 && m_sampling >= 0 && e.utSetTriggerMode(m_sampling == 1 ? 1 : 0) != 0) return trcFailed();
  if (m_bufferFull >= 0 && e.utSetBufferFullMode(m_bufferFull == 0 ? 1 : 0) != 0) return trcFailed();
  trcUpdateAll();
  return kzui::PropertyPage::on_apply();
}

// ---- The task trace page ----

CAnlTaskTrcSetPage::CAnlTaskTrcSetPage() : kzui::PropertyPage(brkui::str(kStrTaskTrace)) {
  kzui::set_control_id(this, 2236);
  m_taskId.ExprValueReset(0);
  // The ID is shown and typed in decimal; the list entries made in on_init_dialog copy this field
  // and so share its format.
  m_taskId.ExprValueSetRadix(10);
  m_taskId.ExprValueSetPrefixFlag(0);
  m_taskId.ExprValueSetSize(2);
}

void CAnlTaskTrcSetPage::build() {
  auto* v = new QVBoxLayout(this);
  v->addWidget(trcRadioGroup(this, 3356, "状態", 3357, "有効(&E)", "無効(&D)"));
  auto* g = brkui::group(this, 3359, "ﾀｽｸ");
  auto* gv = new QVBoxLayout(g);
  auto* all = brkui::check(g, 3360, "全てのﾀｽｸ(&L)");
  gv->addWidget(all);
  auto* row = new QHBoxLayout;
  row->addWidget(brkui::label(g, 3361, "ﾀｽｸID(&I):"));
  auto* ids = brkui::combo(g, 3362);
  // Qt gives a combo box a line edit only once it is editable, so this must come before lineEdit()
  // is used below.
  ids->setEditable(true);
  // The exchange finds the field's edit by the combo's id.
  ids->lineEdit()->setObjectName(QString::number(3362));
  row->addWidget(ids, 1);
  gv->addLayout(row);
  v->addWidget(g);
  v->addStretch(1);
  connect(trcButton(this, 3357), &QAbstractButton::clicked, this, [this] { OnState(true); });
  connect(trcButton(this, 3358), &QAbstractButton::clicked, this, [this] { OnState(false); });
  connect(all, &QAbstractButton::clicked, this, [this] { OnAllTasks(); });
  // This signal also fires when code changes the text, so filling the list marks the page
  // modified; on_init_dialog clears that mark at its end.
  connect(ids, &QComboBox::editTextChanged, this, [this] { set_modified(); });
}

// The state radio is read before the ID field, so m_state is already updated when a bad ID makes
// this return false.
bool CAnlTaskTrcSetPage::Exchange(bool save) {
  if (save) m_state = trcRadioIndex(this, 3357);
  else trcSetRadio(this, 3357, m_state);
  CDataExchange dx{this, save};
  return DDX_ValueField(dx, 3362, m_taskId) && !dx.failed;
}

void CAnlTaskTrcSetPage::OnState(bool enabled) {
  trcEnableIds(this, {3359, 3360}, enabled);
  if (enabled) {
    // Switching the trace on must not wake the ID field while "all tasks" is ticked, since the ID
    // would not be used.
    const bool idsOn = !trcButton(this, 3360)->isChecked();
    trcEnableIds(this, {3361, 3362}, idsOn);
  } else {
    trcEnableIds(this, {3361, 3362}, false);
  }
  set_modified();
}

void CAnlTaskTrcSetPage::OnAllTasks() {
  trcEnableIds(this, {3361, 3362}, !trcButton(this, 3360)->isChecked());
  set_modified();
}

// The page still opens when the engine cannot be read: an unreadable state counts as disabled and
// an unreadable ID as all tasks. The errors of both reads are collected and shown together once
// the controls are set up.
bool CAnlTaskTrcSetPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  bool failure = false;
  int on = 0;
  if (e.uoTrcIsEnabled(&on) != 0) m_state = 1, failure = true;
  else m_state = on ? 0 : 1;
  auto* ids = kzui::find_control_as<QComboBox>(this, 3362);
  // A copy makes the list texts, so m_taskId keeps its own value while the loop counts through the
  // IDs.
  CValueField f = m_taskId;
  for (int id = 1; id <= kTaskIdsListed; ++id) {
    f.ExprValueSetWord(uint32_t(id));
    const int before = ids->count();
    ids->addItem(QString::fromStdString(f.ExprValueGetText()));
    // Qt ignores addItem once the combo box reaches its maximum count; an unchanged count means
    // further items would be dropped as well.
    if (ids->count() == before) break;
  }
  ids->setCurrentIndex(0);
  // ID 1 is the starting value. It stays in the field when the target traces all tasks, so
  // unticking the box offers a usable ID.
  m_taskId.ExprValueSetWord(1);
  m_taskId.ExprValueSetEmpty(0);
  auto* all = trcButton(this, 3360);
  uint16_t id = 0;
  // An ID of 0 from the target means all tasks. Reading 5 puts 5 in the field and leaves the box
  // clear; reading 0 ticks the box and leaves 1 in the field.
  if (e.uoTrcReadId(&id) != 0) {
    failure = true;
    all->setChecked(true);
  } else if (id != 0) {
    m_taskId.ExprValueSetWord(id);
  } else {
    all->setChecked(true);
  }
  trcEnableIds(this, {3361, 3362}, !all->isChecked());
  // This comes after the line for the all-tasks box because a disabled trace overrides it and
  // greys the box and the field together.
  if (m_state == 1) trcEnableIds(this, {3359, 3360, 3361, 3362}, false);
  if (failure) ErrorsShow();
  ErrorClear();
  Exchange(false);
  // Undoes the modified mark that filling the combo box and loading the field set through
  // editTextChanged.
  set_modified(false);
  return true;
}

// Returning false before the first engine call leaves the target untouched when the ID field does
// not convert.
bool CAnlTaskTrcSetPage::on_apply() {
  if (!Exchange(true)) return false;
  DlgEngine& e = DlgEng();
  const bool enabled = m_state == 0;
  // The enable state is sent first, and the ID follows only for an enabled trace, so disabling
  // leaves the target's ID as it was.
  if (e.uoTrcEnable(enabled ? 1 : 0) != 0) return trcFailed();
  if (enabled) {
    // 0 stands for all tasks, matching what on_init_dialog reads back; otherwise the low 16 bits
    // of the field are sent.
    const uint16_t id = trcButton(this, 3360)->isChecked() ? 0 : uint16_t(m_taskId.ExprValueGetLowWord() & 0xFFFF);
    if (e.uoTrcSetId(id) != 0) return trcFailed();
  }
  return kzui::PropertyPage::on_apply();
}

// ---- The data-trace range page ----

CAnlTrcDAreaPage::CAnlTrcDAreaPage() : kzui::PropertyPage(brkui::str(kStrDataTraceRange)) {
  kzui::set_control_id(this, 2244);
  m_addressMask.ExprValueReset(0);
  m_addressMask.ExprValueSetRadix(16);
}

void CAnlTrcDAreaPage::build() {
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(brkui::label(this, 3489, "ｱﾄﾞﾚｽ(&A):"), 0, 0);
  g->addWidget(brkui::edit(this, 3490), 0, 1);
  g->addWidget(brkui::label(this, 3491, "ｱﾄﾞﾚｽﾏｽｸ(&M):"), 1, 0);
  g->addWidget(brkui::edit(this, 3492), 1, 1);
  v->addLayout(g);
  auto* attr = brkui::group(this, 3493, "属性");
  auto* h = new QHBoxLayout(attr);
  h->addWidget(brkui::check(attr, 3494, "ﾘｰﾄﾞ(&R)"));
  h->addWidget(brkui::check(attr, 3495, "ﾗｲﾄ(&W)"));
  h->addStretch(1);
  v->addWidget(attr);
  v->addStretch(1);
}

// The two fields are handled first, and a failure in either returns before the check boxes, so
// m_read and m_write then keep their old values.
bool CAnlTrcDAreaPage::Exchange(bool save) {
  CDataExchange dx{this, save};
  if (!DDX_ValueField(dx, 3490, m_address) || dx.failed) return false;
  if (!DDX_ValueField(dx, 3492, m_addressMask) || dx.failed) return false;
  auto* read = trcButton(this, 3494);
  auto* write = trcButton(this, 3495);
  if (save) {
    m_read = read->isChecked() ? 1 : 0, m_write = write->isChecked() ? 1 : 0;
  } else {
    read->setChecked(m_read != 0), write->setChecked(m_write != 0);
  }
  return true;
}

// If the range cannot be read, the page opens with the address and mask the members already hold
// and with both attribute boxes clear.
bool CAnlTrcDAreaPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  TargetAddress a{};
  uint32_t mask = 0, access = 0;
  m_read = m_write = 0;
  if (e.utReadDataArea(&a, &mask, &access) == 0) {
    // Only the offset and the bit position are carried over; the other members of the address stay
    // zero.
    TargetAddress clean{};
    clean.offset = a.offset, clean.isBit = a.isBit, clean.bit = a.bit;
    m_address.ExprValueSetAddress(clean);
    m_addressMask.ExprValueSetWord(mask);
    // Bit 0 is read and bit 1 is write, so an access value of 3 ticks both boxes and 2 ticks write
    // alone. on_apply packs them the same way.
    m_read = access & 1 ? 1 : 0, m_write = access & 2 ? 1 : 0;
  }
  uint32_t mode = 0;
  if (e.ugReadRunMode(&mode) == 0) {
    // The greying depends on the chip. On 354 the address and mask are locked in modes 2 and 3; on
    // 356 they are locked in mode 2, and in mode 3 only when the cable check leaves a nonzero
    // value. Other chips, or an unreadable mode, leave them editable.
    const uint32_t chip = e.PqdiEnvGetChipW() & 0xFFF;
    if (chip == kChip354) {
      trcEnableIds(this, {3489, 3490, 3491, 3492}, mode != 2 && mode != 3);
    } else if (chip == kChip356) {
      uint32_t cable = 0;
      e.PqdiKZEnvCheckCableConnectionW(&cable);
      trcEnableIds(this, {3489, 3490, 3491, 3492}, mode != 2 && !(mode == 3 && cable != 0));
    }
  }
  Exchange(false);
  return true;
}

// The fields are read only after the guard's commit has succeeded, and both must succeed for the
// page to give up its active state.
bool CAnlTrcDAreaPage::on_kill_active() { return guard().commit() && Exchange(true); }

bool CAnlTrcDAreaPage::on_apply() {
  if (!Exchange(true)) return false;
  // The address is taken into a local because the engine call needs a pointer to it.
  TargetAddress a = brkui::FieldAddress(m_address);
  const uint32_t attribute = (m_write ? 2u : 0u) | (m_read ? 1u : 0u);
  if (DlgEng().utSetDataArea(&a, m_addressMask.ExprValueGetLowWord(), attribute) != 0) return trcFailed();
  trcUpdateAll();
  return kzui::PropertyPage::on_apply();
}

// ---- The extended trace page ----

CAnlTrcNCSetPage::CAnlTrcNCSetPage() : CAnlTrcExtPage(brkui::text("ﾄﾚｰｽ")) { kzui::set_control_id(this, 2296); }

void CAnlTrcNCSetPage::build() {
  auto* v = new QVBoxLayout(this);
  v->addWidget(trcRadioGroup(this, 4054, "状態", 4055, "有効(&E)", "無効(&D)"));
  v->addWidget(trcRadioGroup(this, 4057, "ﾊﾞｯﾌｧﾌﾙﾌﾞﾚｰｸ", 4058, "ﾌﾞﾚｰｸする(&B)", "ﾌﾞﾚｰｸしない(&N)"));
  v->addWidget(trcRadioGroup(this, 4060, "ﾄﾚｰｽﾊﾞｯﾌｧﾌﾙによるﾄﾚｰｽ停止", 4061, "停止する(&T)", "停止しない(&O)"));
  v->addStretch(1);
  // These clicks copy the radios into the members first, because EnableStop decides from
  // m_bufferFull and would otherwise use the choice from before the click.
  for (int id : {4058, 4059, 4061, 4062})
    connect(trcButton(this, id), &QAbstractButton::clicked, this, [this] {
      Exchange(true);
      EnableStop();
      set_modified();
    });
  for (int id : {4055, 4056}) connect(trcButton(this, id), &QAbstractButton::clicked, this, [this] { set_modified(); });
}

// Unlike the plain trace page, a pair with nothing checked is stored as 0 here, so each member is
// always a valid index after saving.
void CAnlTrcNCSetPage::Exchange(bool save) {
  if (save) {
    m_state = std::max(0, trcRadioIndex(this, 4055)), m_bufferFull = std::max(0, trcRadioIndex(this, 4058));
    m_traceStop = std::max(0, trcRadioIndex(this, 4061));
  } else {
    trcSetRadio(this, 4055, m_state), trcSetRadio(this, 4058, m_bufferFull), trcSetRadio(this, 4061, m_traceStop);
  }
}

// Stopping the trace on a full buffer can be chosen only while the break on a full buffer is off
// (index 1). Without the extra events the group is hidden and needs no greying.
void CAnlTrcNCSetPage::EnableStop() {
  if (m_extra) trcEnableIds(this, {4060, 4061, 4062}, m_bufferFull == 1);
}

bool CAnlTrcNCSetPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  m_state = e.utIsTraceOn() ? 0 : 1;
  m_bufferFull = e.utGetBufferFullMode() == 1 ? 0 : 1;
  uint32_t mode = 0;
  if (e.ugReadRunMode(&mode) == 0) {
    const bool on = mode == 2 ? false : mode == 3 ? (e.PqdiEnvGetMonitorIDW() & 0xFFF) == kChip356 : true;
    trcEnableIds(this, {4054, 4055, 4056}, on);
    // Remembers whether the state radios were usable, so that on_apply does not send a state the
    // run mode locks. An unreadable mode leaves the member at its earlier value.
    m_stateSwitchable = on;
  }
  m_extra = AnlExtraEvents();
  if (m_extra) {
    uint32_t stop = 0;
    // When the read fails, the error is shown and m_traceStop keeps its earlier value; otherwise
    // engine value 1 becomes index 0 (stop).
    if (e.utReadBufferFullTrace(&stop) != 0) ErrorsShow();
    else m_traceStop = stop == 1 ? 0 : 1;
  } else {
    for (int id : {4060, 4061, 4062}) brkui::show(trcCtl(this, id), false);
  }
  // Must follow the reads above, since it depends on both m_extra and m_bufferFull.
  EnableStop();
  Exchange(false);
  return true;
}

bool CAnlTrcNCSetPage::on_apply() {
  Exchange(true);
  // Marked before the first engine call, so the mark is also set when a later call fails and only
  // part of the page was applied.
  MarkUpdate();
  DlgEngine& e = DlgEng();
  if (m_stateSwitchable && e.utSetTraceControl(m_state == 0 ? 1 : 0) != 0) return trcFailed();
  if (e.utSetBufferFullMode(m_bufferFull == 0 ? 1 : 0) != 0) return trcFailed();
  // Sent even while the stop group is greyed; the group's enabled state is only a matter of
  // display.
  if (m_extra && e.utSetBufferFullTrace(m_traceStop == 0 ? 1 : 0) != 0) return trcFailed();
  return kzui::PropertyPage::on_apply();
}

// ---- The trace trigger page ----

namespace {

constexpr uint32_t kStrTrgCode = 9070, kStrTrgData = 9310;
constexpr int kTrgList = 4103;

// Builds an enabled trigger. Word 0 is the state (1 enabled, -1 disabled), word 1 the kind (1
// code, 2 data), word 3 the action (0 start, 1 stop), and the address begins at word 4. Everything
// not set here is zero, so a code trigger has zero in the condition words from 7 on.
AnlTraceTrigger freshTrigger(int action, bool data, const TargetAddress& a) {
  AnlTraceTrigger t{};
  t[0] = 1, t[1] = data ? 2 : 1, t[2] = 1, t[3] = uint32_t(action);
  brkui::wordsOfAddress(a, &t[4]);
  return t;
}
// A trigger's data-event parts from a condition and back.
void triggerOfCondition(const AnlEventCondition& c, AnlTraceTrigger* t) {
  (*t)[7] = c.addressMask, (*t)[8] = c.sizeCode, (*t)[9] = c.access, (*t)[10] = c.compare, (*t)[11] = c.compareNot;
  // The data value fills words 12 to 14 and its mask words 15 to 17, 12 bytes each;
  // conditionOfTrigger must use the same positions.
  std::memcpy(&(*t)[12], &c.data, 12);
  std::memcpy(&(*t)[15], &c.dataMask, 12);
}
// The inverse of triggerOfCondition, except that it also takes the kind from word 1, which the
// other direction leaves to freshTrigger.
AnlEventCondition conditionOfTrigger(const AnlTraceTrigger& t) {
  AnlEventCondition c;
  c.kind = t[1];
  c.addressMask = t[7], c.sizeCode = t[8], c.access = t[9], c.compare = t[10], c.compareNot = t[11];
  std::memcpy(&c.data, &t[12], 12);
  std::memcpy(&c.dataMask, &t[15], 12);
  return c;
}
// Two triggers match on kind and address word alone. A row whose state, action or condition was
// edited therefore still replaces its old trigger in place, while a code trigger turned into a
// data trigger at the same address counts as a different one.
bool sameTrigger(const AnlTraceTrigger& a, const AnlTraceTrigger& b) { return a[1] == b[1] && a[4] == b[4]; }

// The target's triggers; false (errors shown) when they cannot be read.
bool readTriggers(std::vector<AnlTraceTrigger>* out) {
  DlgEngine& e = DlgEng();
  out->clear();
  const int n = e.utGetTraceTriggerCount();
  // Zero or a negative count is treated as success with an empty list.
  if (n < 1) return true;
  out->resize(size_t(n));
  // The engine writes n triggers back to back, so the vector has to be sized before its first
  // element is handed over as the buffer.
  if (e.utGetTraceTriggers(uint32_t(n), out->front().data()) != 0) {
    out->clear();
    ErrorsShow();
    return false;
  }
  return true;
}

// A trigger as the target should hold it: set, then disabled when its
// state says so.
int sendTrigger(const AnlTraceTrigger& t) {
  DlgEngine& e = DlgEng();
  // A refused set returns its error at once, and the disable call is not tried on a trigger that
  // was not set.
  if (int r = e.utSetTraceTrigger(t.data())) return r;
  return int32_t(t[0]) == -1 ? e.utDisableTraceTrigger(t.data()) : 0;
}

}  // namespace

CAnlTrcDSU4TrgPage::CAnlTrcDSU4TrgPage() : CAnlTrcExtPage(brkui::text("ﾄﾚｰｽﾄﾘｶﾞ")) {
  kzui::set_control_id(this, 2298);
}

void CAnlTrcDSU4TrgPage::build() {
  auto* v = new QVBoxLayout(this);
  auto* settings = brkui::group(this, 4102, "設定内容(&L)");
  auto* sg = new QGridLayout(settings);
  sg->addWidget(brkui::label(settings, 4091, "ｱﾄﾞﾚｽ(&R):"), 0, 0);
  sg->addWidget(brkui::edit(settings, 4092), 0, 1);
  sg->addWidget(brkui::label(settings, 4093, "種別(&Y):"), 1, 0);
  sg->addWidget(brkui::combo(settings, 4094), 1, 1);
  auto* action = trcRadioGroup(settings, 4150, "ﾄﾚｰｽ動作", 4151, "ﾄﾚｰｽ開始(&C)", "ﾄﾚｰｽ停止(&P)");
  sg->addWidget(action, 2, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  auto* set = brkui::button(settings, 4099, "設定(&S)");
  set->setDefault(true);
  buttons->addWidget(set);
  buttons->addWidget(brkui::button(settings, 4100, "詳細(&I)..."));
  buttons->addWidget(brkui::button(settings, 4101, "ｲﾍﾞﾝﾄﾘｽﾄ(&V)..."));
  buttons->addStretch(1);
  sg->addLayout(buttons, 0, 2, 3, 1);
  auto* remain = new QHBoxLayout;
  remain->addWidget(brkui::label(settings, 4097, "残り個数:"));
  remain->addWidget(brkui::label(settings, 4098, ""));
  remain->addStretch(1);
  sg->addLayout(remain, 3, 0, 1, 3);
  v->addWidget(settings);
  auto* row = new QHBoxLayout;
  auto* list = brkui::list(this, kTrgList);
  brkui::columns(list, {{9054, 50}, {9060, 50}, {9056, 80}, {9061, 50}, {9064, 150}});
  row->addWidget(list, 1);
  auto* side = new QVBoxLayout;
  side->addWidget(brkui::button(this, 4105, "有効(&E)"));
  side->addWidget(brkui::button(this, 4106, "無効(&D)"));
  side->addWidget(brkui::button(this, 4107, "削除(&T)"));
  side->addWidget(brkui::button(this, 4108, "全削除(&A)"));
  side->addWidget(brkui::button(this, 4109, "変更(&H)..."));
  side->addStretch(1);
  row->addLayout(side);
  v->addLayout(row, 1);
  // Pairs each button with a handler that takes no argument; the enable and disable buttons are
  // connected separately because they share OnSwitch with a flag.
  const std::pair<int, void (CAnlTrcDSU4TrgPage::*)()> clicks[] = {
      {4099, &CAnlTrcDSU4TrgPage::OnSet},    {4100, &CAnlTrcDSU4TrgPage::OnDetails},
      {4109, &CAnlTrcDSU4TrgPage::OnChange}, {4107, &CAnlTrcDSU4TrgPage::OnDelete},
      {4108, &CAnlTrcDSU4TrgPage::OnDeleteAll}, {4101, &CAnlTrcDSU4TrgPage::OnEventList}};
  for (const auto& c : clicks) {
    // The member pointer is copied so that the lambda can hold its own value after the local table
    // is gone.
    auto handler = c.second;
    connect(trcButton(this, c.first), &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
  }
  connect(trcButton(this, 4105), &QAbstractButton::clicked, this, [this] { OnSwitch(true); });
  connect(trcButton(this, 4106), &QAbstractButton::clicked, this, [this] { OnSwitch(false); });
  connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

// The kind is the combo box index, 0 for code and 1 for data, which depends on the order
// on_init_dialog adds the items. An empty selection is stored as 0.
bool CAnlTrcDSU4TrgPage::Exchange(bool save) {
  auto* kind = kzui::find_control_as<QComboBox>(this, 4094);
  if (save) m_action = std::max(0, trcRadioIndex(this, 4151)), m_kind = std::max(0, kind->currentIndex());
  else trcSetRadio(this, 4151, m_action), kind->setCurrentIndex(m_kind);
  CDataExchange dx{this, save};
  return DDX_ValueField(dx, 4092, m_address) && !dx.failed;
}

// Binary search for the first row whose address is not below the given one; m_rows must stay
// sorted by word 4. With rows at 0x1000, 0x2000 and 0x3000, 0x2000 gives 1 and found, while 0x2800
// gives 2 and not found, which is where it has to be inserted.
int CAnlTrcDSU4TrgPage::Find(uint32_t address, bool* found) const {
  size_t lo = 0, hi = m_rows.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (m_rows[mid][4] < address) lo = mid + 1;
    else hi = mid;
  }
  *found = lo < m_rows.size() && m_rows[lo][4] == address;
  return int(lo);
}

// Redraws a list line from the row with the same index. Callers pass withAddress = false when the
// address cannot have changed, which spares the symbol lookup.
void CAnlTrcDSU4TrgPage::ShowRow(int row, bool withAddress) {
  auto* list = kzui::find_control_as<QTreeWidget>(this, kTrgList);
  QTreeWidgetItem* item = list->topLevelItem(row);
  const AnlTraceTrigger& t = m_rows[size_t(row)];
  item->setText(0, QString::fromLatin1(int32_t(t[0]) == 1 ? "enable" : "disable"));
  item->setText(1, QString::fromLatin1(t[1] == 2 ? "Data" : "Code"));
  item->setText(3, QString::fromLatin1(t[3] == 1 ? "Stop" : "Start"));
  if (!withAddress) return;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", t[4]);
  item->setText(2, QString::fromLatin1(hex));
  std::string symbol;
  // An address without a symbol is normal: the column stays blank, and the error is cleared below
  // so that it does not turn up in a later message.
  if (DlgEng().VarEngineEvalText(brkui::addressOfWords(&t[4]), &symbol) != 0) symbol.clear();
  ErrorClear();
  item->setText(4, QString::fromStdString(symbol));
}

void CAnlTrcDSU4TrgPage::RemoveRow(int row) {
  auto* list = kzui::find_control_as<QTreeWidget>(this, kTrgList);
  // takeTopLevelItem hands ownership to the caller, so the item is deleted here. The item and its
  // row go together, because other methods use one index for both.
  delete list->takeTopLevelItem(row);
  m_rows.erase(m_rows.begin() + row);
}

void CAnlTrcDSU4TrgPage::ReadList() {
  auto* list = kzui::find_control_as<QTreeWidget>(this, kTrgList);
  list->clear();
  m_rows.clear();
  std::vector<AnlTraceTrigger> read;
  readTriggers(&read);
  for (const AnlTraceTrigger& t : read) {
    bool found = false;
    const int at = Find(t[4], &found);
    // m_rows holds one row per address, so when the target reports the same address twice the
    // later trigger takes the row.
    if (found) {
      m_rows[size_t(at)] = t;
      ShowRow(at, false);
      continue;
    }
    m_rows.insert(m_rows.begin() + at, t);
    // The empty item must be in the list before ShowRow, which looks it up by index.
    list->insertTopLevelItem(at, new QTreeWidgetItem);
    ShowRow(at, true);
  }
}

// Changes only the list; the target is written by on_apply. A trigger at an address already listed
// overwrites that row and is accepted even when no slot is left.
void CAnlTrcDSU4TrgPage::Add(const AnlTraceTrigger& t) {
  auto* list = kzui::find_control_as<QTreeWidget>(this, kTrgList);
  bool found = false;
  const int at = Find(t[4], &found);
  if (found) {
    m_rows[size_t(at)] = t;
    // With a maximum of 5, a list of 4 leaves 1 and the row is accepted; a list of 5 leaves 0 and
    // the error is shown with the list unchanged.
    ShowRow(at, false);
  } else if (m_triggerMax - m_triggerCount < 1) {
    ErrorPush(brkui::kErrTooMany);
    ErrorsShow();
    return;
  } else {
    m_rows.insert(m_rows.begin() + at, t);
    list->insertTopLevelItem(at, new QTreeWidgetItem);
    ShowRow(at, true);
  }
  m_triggerCount = int(m_rows.size());
  set_modified();
  ShowRemaining();
  UpdateButtons();
}

void CAnlTrcDSU4TrgPage::UpdateButtons() {
  const int selected = int(SelectedRows().size());
  const bool rows = !m_rows.empty();
  brkui::enable(trcCtl(this, 4108), rows);
  for (int id : {4105, 4106, 4107}) brkui::enable(trcCtl(this, id), rows && selected > 0);
  // Changing works on a single trigger, so it needs exactly one selected row, while enable,
  // disable and delete take several.
  brkui::enable(trcCtl(this, 4109), rows && selected == 1);
}

void CAnlTrcDSU4TrgPage::ShowRemaining() {
  kzui::find_control_as<QLabel>(this, 4098)->setText(QString::number(std::max(0, m_triggerMax - m_triggerCount)));
}

void CAnlTrcDSU4TrgPage::TakeMax() {
  DlgEngine& e = DlgEng();
  // Triggers already on the target will be replaced, so their slots count as available: 3 free
  // slots and 2 triggers allow 5 rows. Negative answers count as 0.
  m_triggerMax = std::max(0, e.utGetFreeEventSlots()) + std::max(0, e.utGetTraceTriggerCount());
}

// Returns the selected indexes in ascending order, which OnDelete relies on. The const_cast is
// there because the control lookup takes a non-const widget.
std::vector<int> CAnlTrcDSU4TrgPage::SelectedRows() const {
  auto* list = kzui::find_control_as<QTreeWidget>(const_cast<CAnlTrcDSU4TrgPage*>(this), kTrgList);
  std::vector<int> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

bool CAnlTrcDSU4TrgPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  auto* kind = kzui::find_control_as<QComboBox>(this, 4094);
  // Code must be added before data, and both before Exchange(false) selects an item, because
  // m_kind is used as this index.
  kind->addItem(brkui::str(kStrTrgCode));
  kind->addItem(brkui::str(kStrTrgData));
  ReadList();
  m_triggerCount = int(m_rows.size());
  TakeMax();
  Exchange(false);
  UpdateButtons();
  ShowRemaining();
  return true;
}

void CAnlTrcDSU4TrgPage::OnSet() {
  if (!Exchange(true)) return;
  const bool data = m_kind == 1;
  AnlTraceTrigger t = freshTrigger(m_action, data, brkui::FieldAddress(m_address));
  // A data trigger set straight from the page gets a default condition; the details dialog is the
  // way to give it another one.
  if (data) triggerOfCondition(AnlEventCondition{}, &t);
  Add(t);
}

void CAnlTrcDSU4TrgPage::OnDetails() {
  if (!Exchange(true)) return;
  CAnlTrcTrgDetailDlg dlg(this);
  AnlEventCondition c;
  c.kind = m_kind == 1 ? 2 : 1;
  dlg.FromCondition(m_address, c);
  dlg.m_dataKind = m_kind == 1 ? 1 : 0;
  dlg.m_action = m_action;
  if (dlg.do_modal() != kzui::kIdOk) return;
  // The address from the dialog is shown on the page as well, so the next click on the set button
  // starts from it.
  m_address = dlg.m_address;
  Exchange(false);
  const bool data = m_kind == 1;
  AnlTraceTrigger t = freshTrigger(dlg.m_action, data, brkui::FieldAddress(dlg.m_address));
  if (data) {
    dlg.ToCondition(&c);
    triggerOfCondition(c, &t);
  }
  Add(t);
}

void CAnlTrcDSU4TrgPage::OnChange() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  // Copied by value because RemoveRow erases the row while its state is still needed below.
  const AnlTraceTrigger old = m_rows[size_t(rows.front())];
  const bool data = old[1] == 2;
  CAnlTrcTrgDetailDlg dlg(this);
  CValueField address = m_address;
  address.ExprValueSetAddress(brkui::addressOfWords(&old[4]));
  address.ExprValueSetEmpty(0);
  AnlEventCondition c = data ? conditionOfTrigger(old) : AnlEventCondition{};
  dlg.FromCondition(address, c);
  dlg.m_dataKind = data ? 1 : 0;
  dlg.m_action = int(old[3]);
  if (dlg.do_modal() != kzui::kIdOk) return;
  // The old row goes before Add, so a changed address moves the trigger instead of adding a second
  // one, and the freed place lets the change through even when the list is full. Cancelling the
  // dialog returns before this point.
  RemoveRow(rows.front());
  m_triggerCount = int(m_rows.size());
  AnlTraceTrigger t = freshTrigger(dlg.m_action, data, brkui::FieldAddress(dlg.m_address));
  // freshTrigger always starts enabled; this keeps a disabled trigger disabled through the change.
  t[0] = old[0];
  if (data) {
    dlg.ToCondition(&c);
    triggerOfCondition(c, &t);
  }
  Add(t);
}

void CAnlTrcDSU4TrgPage::OnSwitch(bool enable) {
  for (int row : SelectedRows()) {
    // The disabled state is -1 stored in an unsigned word; sendTrigger casts it back to a signed
    // value to recognise it.
    m_rows[size_t(row)][0] = enable ? 1u : uint32_t(-1);
    ShowRow(row, false);
  }
  set_modified();
  UpdateButtons();
}

void CAnlTrcDSU4TrgPage::OnDelete() {
  const std::vector<int> rows = SelectedRows();
  // Rows are removed from the highest index down. Removing 1 before 3 would move the last one to
  // index 2, and the wrong row would go.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) RemoveRow(*it);
  m_triggerCount = int(m_rows.size());
  set_modified();
  UpdateButtons();
  ShowRemaining();
}

void CAnlTrcDSU4TrgPage::OnDeleteAll() {
  kzui::find_control_as<QTreeWidget>(this, kTrgList)->clear();
  m_rows.clear();
  m_triggerCount = 0;
  set_modified();
  ShowRemaining();
  UpdateButtons();
}

void CAnlTrcDSU4TrgPage::OnEventList() {
  if (ShowEventList() != 0) return;
  // The number of free slots is read again after the event list, while the rows on this page stay
  // as they were edited.
  TakeMax();
  ShowRemaining();
}

// The rows replace the target's triggers without a half-applied state:
// the rows that replace a trigger in place or fit in the free slots go
// first, then the triggers no row keeps are cancelled, then the rest;
// when the target refuses, what was added goes and the old triggers are
// set again as they were.
bool CAnlTrcDSU4TrgPage::on_apply() {
  if (!Exchange(true)) return false;
  MarkUpdate();
  DlgEngine& e = DlgEng();
  std::vector<AnlTraceTrigger> old;
  // The triggers are read afresh, because they are both what the rows are compared with and what
  // restore puts back.
  if (!readTriggers(&old)) return false;
  auto inOld = [&](const AnlTraceTrigger& t) {
    return std::any_of(old.begin(), old.end(), [&](const AnlTraceTrigger& o) { return sameTrigger(o, t); });
  };
  auto inRows = [&](const AnlTraceTrigger& t) {
    return std::any_of(m_rows.begin(), m_rows.end(), [&](const AnlTraceTrigger& r) { return sameTrigger(r, t); });
  };
  std::vector<const AnlTraceTrigger*> added;
  std::vector<bool> sent(m_rows.size(), false);
  // Shows the engine's error first, then undoes the work. Added triggers are cancelled before the
  // old ones are set, so their slots are free again, and errors from the undo itself are dropped.
  // It always returns false, so callers can return its result directly.
  auto restore = [&] {
    ErrorsShow();
    ErrorClear();
    for (const AnlTraceTrigger* t : added) e.utCancelTraceTrigger(t->data());
    for (const AnlTraceTrigger& t : old) sendTrigger(t);
    ErrorClear();
    return false;
  };
  int free = std::max(0, e.utGetFreeEventSlots());
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const bool replaces = inOld(m_rows[i]);
    // A new row with no free slot waits for the last loop. With one free slot, A and B on the
    // target and rows A, C and D, A is replaced, C takes the slot, and D is sent after B has been
    // cancelled.
    if (!replaces && free < 1) continue;
    if (sendTrigger(m_rows[i]) != 0) return restore();
    sent[i] = true;
    // Holds pointers into m_rows, which must not be changed until on_apply returns.
    if (!replaces) added.push_back(&m_rows[i]), --free;
  }
  for (const AnlTraceTrigger& t : old)
    if (!inRows(t) && e.utCancelTraceTrigger(t.data()) != 0) return restore();
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (sent[i]) continue;
    if (sendTrigger(m_rows[i]) != 0) return restore();
    added.push_back(&m_rows[i]);
  }
  return kzui::PropertyPage::on_apply();
}

// ---- The extended data-trace range page ----

DataTraceAreaCache& AnlDataTraceAreaCache() {
  // One cache lives as long as the program, so its contents outlast the page and are shared by all
  // callers.
  static DataTraceAreaCache cache;
  return cache;
}

CAnlTrcNCFltPage::CAnlTrcNCFltPage() : CAnlTrcExtPage(brkui::text("ﾄﾚｰｽ範囲")) {
  kzui::set_control_id(this, 2333);
  m_addressMask.ExprValueReset(0);
  m_addressMask.ExprValueSetRadix(16);
  // The mask starts with all bits set, the value that on_apply also stores for a disabled range.
  m_addressMask.ExprValueSetWord(0xFFFFFFFF);
}

void CAnlTrcNCFltPage::build() {
  auto* v = new QVBoxLayout(this);
  auto* range = brkui::group(this, 4381, "表示範囲");
  auto* g = new QGridLayout(range);
  g->addWidget(brkui::label(range, 4382, "ｱﾄﾞﾚｽ(&A):"), 0, 0);
  g->addWidget(brkui::edit(range, 4383), 0, 1);
  g->addWidget(brkui::label(range, 4384, "ｱﾄﾞﾚｽﾏｽｸ(&M):"), 1, 0);
  g->addWidget(brkui::edit(range, 4385), 1, 1);
  v->addWidget(range);
  auto* kinds = brkui::group(this, 4386, "取得ﾃﾞｰﾀ");
  auto* h = new QHBoxLayout(kinds);
  h->addWidget(brkui::check(kinds, 4387, "ﾘｰﾄﾞ(&R)"));
  h->addWidget(brkui::check(kinds, 4388, "ﾗｲﾄ(&W)"));
  h->addWidget(brkui::check(kinds, 4389, "ｺｰﾄﾞ(&C)"));
  h->addStretch(1);
  v->addWidget(kinds);
  v->addWidget(trcRadioGroup(this, 4390, "状態", 4391, "有効(&E)", "無効(&D)"));
  v->addStretch(1);
  for (int id : {4387, 4388, 4389})
    connect(trcButton(this, id), &QAbstractButton::clicked, this, [this, id] { OnAccess(id); });
  for (int id : {4391, 4392}) connect(trcButton(this, id), &QAbstractButton::clicked, this, [this] { OnState(); });
}

bool CAnlTrcNCFltPage::Exchange(bool save) {
  // The order must match the consecutive ids 4387 to 4389: read, write, code.
  int* flags[3] = {&m_read, &m_write, &m_code};
  if (save) {
    for (int i = 0; i < 3; ++i) *flags[i] = trcButton(this, 4387 + i)->isChecked() ? 1 : 0;
    m_state = std::max(0, trcRadioIndex(this, 4391));
  } else {
    for (int i = 0; i < 3; ++i) trcButton(this, 4387 + i)->setChecked(*flags[i] != 0);
    trcSetRadio(this, 4391, m_state);
  }
  CDataExchange dx{this, save};
  if (!DDX_ValueField(dx, 4383, m_address) || dx.failed) return false;
  return DDX_ValueField(dx, 4385, m_addressMask) && !dx.failed;
}

// At least one access kind stays set. The members still hold the state from before the click: with
// read alone set, clicking it finds no others and ticks the box again; with read and write set, it
// clears m_read. setChecked does not emit clicked, so this does not call itself.
void CAnlTrcNCFltPage::OnAccess(int id) {
  int* flags[3] = {&m_read, &m_write, &m_code};
  const int i = id - 4387;
  int others = 0;
  for (int k = 0; k < 3; ++k)
    if (k != i) others += *flags[k];
  // A set box clears only beside another set one.
  if (*flags[i] == 1 && others == 0) trcButton(this, id)->setChecked(true);
  else *flags[i] = *flags[i] == 1 ? 0 : 1;
  set_modified();
}

void CAnlTrcNCFltPage::OnState() {
  m_state = std::max(0, trcRadioIndex(this, 4391));
  trcEnableIds(this, {4382, 4383, 4384, 4385}, m_state == 0);
  set_modified();
}

bool CAnlTrcNCFltPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  DataTraceAreaCache& cache = AnlDataTraceAreaCache();
  TargetAddress a{};
  uint32_t mask = 0, flags = 0;
  int start = 0;
  if (e.utGetDataTraceArea(&a, &mask, &flags) != 0) {
    ErrorsShow();
    // When the read fails, all three kinds are ticked and the state starts as enabled; address and
    // mask come from whatever the cache already holds.
    m_read = m_write = m_code = 1;
    cache.defined = 0;
  } else {
    cache.defined = 1;
    cache.address = TargetAddress{};
    cache.address.offset = a.offset, cache.address.isBit = a.isBit, cache.address.bit = a.bit;
    cache.mask = mask, cache.flags = flags;
    m_read = flags & 1 ? 1 : 0, m_write = flags & 2 ? 1 : 0, m_code = flags & 4 ? 1 : 0;
    // Offset 0 with a full mask is what on_apply writes for a disabled range, so it is shown as
    // disabled (1). An offset of 0x1000, or any other mask, is shown as enabled (0).
    start = a.offset != 0 || mask != 0xFFFFFFFF ? 0 : 1;
  }
  m_address.ExprValueSetAddress(cache.address);
  m_addressMask.ExprValueSetWord(cache.mask);
  m_state = start;
  trcEnableIds(this, {4382, 4383, 4384, 4385}, m_state == 0);
  uint32_t mode = 0;
  // The code box is greyed in modes 0 and 1 but keeps its tick, so its flag is still sent.
  if (e.ugReadRunMode(&mode) == 0) brkui::enable(trcCtl(this, 4389), mode != 0 && mode != 1);
  Exchange(false);
  return true;
}

bool CAnlTrcNCFltPage::on_apply() {
  if (!Exchange(true)) return false;
  MarkUpdate();
  DataTraceAreaCache& cache = AnlDataTraceAreaCache();
  // Read is bit 0, write bit 1 and code bit 2, so read and write without code give 3, and all
  // three give 7.
  const uint32_t flags = (m_read ? 1u : 0u) | (m_write ? 2u : 0u) | (m_code ? 4u : 0u);
  if (m_state == 1) {
    // A disabled range with all three kinds ticked needs no area at all, so it is cleared. With
    // fewer kinds an area must still be sent to carry the flags, using offset 0 and a full mask.
    if (flags == 7) {
      cache.defined = 0;
    } else {
      cache.defined = 1, cache.address = TargetAddress{}, cache.mask = 0xFFFFFFFF, cache.flags = flags;
    }
  } else {
    cache.defined = 1, cache.address = brkui::FieldAddress(m_address), cache.mask = m_addressMask.ExprValueGetLowWord();
    cache.flags = flags;
  }
  DlgEngine& e = DlgEng();
  const int r = cache.defined ? e.utSetDataTraceArea(&cache.address, cache.mask, cache.flags) : e.utClearDataTraceArea();
  if (r != 0) return trcFailed();
  return kzui::PropertyPage::on_apply();
}

// ---- The sheet ----

CAnlTrcSetSheet::CAnlTrcSetSheet(uint32_t caption, QWidget* parent, int page) : kzui::PropertySheet(brkui::str(caption), parent) {
  kzui::set_control_id(this, int(caption));
  DlgEngine& e = DlgEng();
  const bool extra = AnlExtraEvents();
  // The extended pages share the sheet's flag through this pointer, and the destructor uses it to
  // refresh the windows once instead of after each page.
  for (CAnlTrcExtPage* p : std::initializer_list<CAnlTrcExtPage*>{&m_trgPage, &m_ncSetPage, &m_ncFltPage})
    p->m_updateOnClose = &m_updateOnClose;
  // The variant is chosen even when the page is not added, since the choice of the first page
  // below compares against it.
  kzui::PropertyPage* trace = extra ? static_cast<kzui::PropertyPage*>(&m_ncSetPage) : &m_trcSetPage;
  if (e.IsCommandEnabled(35444) && e.utGetTraceKind() != 3) add_page(trace);
  if (e.IsCommandEnabled(35459)) add_page(&m_taskTrcSetPage);
  uint32_t mode = 0;
  // If the run mode cannot be read, neither the range page nor the trigger page is added. The
  // trigger page needs mode 3 and the extra events.
  if (e.ugReadRunMode(&mode) == 0) {
    if ((mode == 0 || mode == 1 || mode == 3) && e.IsCommandEnabled(35455))
      add_page(extra ? static_cast<kzui::PropertyPage*>(&m_ncFltPage) : &m_dAreaPage);
    if (mode == 3 && extra) add_page(&m_trgPage);
  }
  // No Apply: the values reach the target with OK.
  set_no_apply(true);
  MoveSheetButtons(this);
  kzui::PropertyPage* first = page == 1 ? static_cast<kzui::PropertyPage*>(&m_taskTrcSetPage) : trace;
  // The wanted page may not have been added; then nothing matches and the sheet opens on its
  // default page. Index 0 needs no switch.
  for (int i = 0; i < page_count(); ++i)
    if (this->page(i) == first && i > 0) set_active_page(i);
}

CAnlTrcSetSheet::~CAnlTrcSetSheet() {
  // Runs before the members are destroyed, so the flag the pages point to is still valid here.
  if (m_updateOnClose) trcUpdateAll();
}

bool CAnlTrcSetSheet::Has(const kzui::PropertyPage* p) const {
  for (int i = 0; i < page_count(); ++i)
    if (page(i) == p) return true;
  return false;
}
