// The trace settings sheet and its trace, task trace and data-trace range
// pages (see the header). Pages read the target when first shown; OK
// applies only the pages that were shown.
#include "kzdbgui/trc_set_sheet.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include "../../breaks/break_controls.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/dlg_engine.h"
#include "kzdbgui/utilities.h"
#include "kzdbgui/value_exchange.h"
#include "kzui/dialog.h"

namespace {

constexpr uint32_t kStrTrace = 8213, kStrTaskTrace = 8214, kStrDataTraceRange = 8241;
constexpr uint32_t kChip354 = 354, kChip356 = 356;
constexpr int kTaskIdsListed = 100;

QWidget* trcCtl(QWidget* page, int id) { return kzui::find_control(page, id); }
QAbstractButton* trcButton(QWidget* page, int id) { return kzui::find_control_as<QAbstractButton>(page, id); }
void trcEnableIds(QWidget* page, std::initializer_list<int> ids, bool on) {
  for (int id : ids) brkui::enable(trcCtl(page, id), on);
}
// A radio pair's index: 0 the first checked, 1 the second, -1 none.
int trcRadioIndex(QWidget* page, int first) {
  if (trcButton(page, first)->isChecked()) return 0;
  return trcButton(page, first + 1)->isChecked() ? 1 : -1;
}
void trcSetRadio(QWidget* page, int first, int index) {
  trcButton(page, first)->setChecked(index == 0);
  trcButton(page, first + 1)->setChecked(index == 1);
}
// A group with two exclusive radios side by side.
QGroupBox* trcRadioGroup(QWidget* page, int groupId, const char* title, int first, const char* a, const char* b) {
  auto* g = brkui::group(page, groupId, title);
  auto* h = new QHBoxLayout(g);
  h->addWidget(brkui::radio(g, first, a));
  h->addWidget(brkui::radio(g, first + 1, b));
  h->addStretch(1);
  return g;
}
void trcUpdateAll() { brkui::updateWindows(); }
// The first failure of an apply: the errors shown, the page kept.
bool trcFailed() {
  ErrorsShow();
  return false;
}

}  // namespace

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
  for (int id : {3351, 3352, 3354, 3355})
    connect(trcButton(this, id), &QAbstractButton::clicked, this, [this] { set_modified(); });
}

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
  m_bufferFull = e.utGetBufferFullMode() == 1 ? 0 : 1;
  m_state = e.utIsTraceOn() ? 0 : 1;
  m_stateValid = 1;
  uint32_t mode = 0;
  if (e.ugReadRunMode(&mode) == 0) {
    const bool on = mode == 2 ? false : mode == 3 ? (e.PqdiEnvGetMonitorIDW() & 0xFFF) == kChip356 : true;
    trcEnableIds(this, {3350, 3351, 3352}, on);
  }
  if (e.utHasTriggerMode()) {
    m_hasTrigger = 1;
    m_sampling = e.utIsTriggerModeOn() > 0 ? 1 : 0;
  } else {
    m_hasTrigger = 0;
    for (int id : {3486, 3487, 3488}) brkui::show(trcCtl(this, id), false);
  }
  Exchange(false);
  return true;
}

bool CAnlTrcSetPage::on_apply() {
  Exchange(true);
  DlgEngine& e = DlgEng();
  if (m_stateValid == 1 && m_state >= 0 && e.utSetTraceControl(m_state == 0 ? 1 : 0) != 0) return trcFailed();
  if (m_hasTrigger == 1 && m_sampling >= 0 && e.utSetTriggerMode(m_sampling == 1 ? 1 : 0) != 0) return trcFailed();
  if (m_bufferFull >= 0 && e.utSetBufferFullMode(m_bufferFull == 0 ? 1 : 0) != 0) return trcFailed();
  trcUpdateAll();
  return kzui::PropertyPage::on_apply();
}

// ---- The task trace page ----

CAnlTaskTrcSetPage::CAnlTaskTrcSetPage() : kzui::PropertyPage(brkui::str(kStrTaskTrace)) {
  kzui::set_control_id(this, 2236);
  m_taskId.ExprValueReset(0);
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
  connect(ids, &QComboBox::editTextChanged, this, [this] { set_modified(); });
}

bool CAnlTaskTrcSetPage::Exchange(bool save) {
  if (save) m_state = trcRadioIndex(this, 3357);
  else trcSetRadio(this, 3357, m_state);
  CDataExchange dx{this, save};
  return DDX_ValueField(dx, 3362, m_taskId) && !dx.failed;
}

void CAnlTaskTrcSetPage::OnState(bool enabled) {
  trcEnableIds(this, {3359, 3360}, enabled);
  if (enabled) {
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

bool CAnlTaskTrcSetPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  bool failure = false;
  int on = 0;
  if (e.uoTrcIsEnabled(&on) != 0) m_state = 1, failure = true;
  else m_state = on ? 0 : 1;
  auto* ids = kzui::find_control_as<QComboBox>(this, 3362);
  CValueField f = m_taskId;
  for (int id = 1; id <= kTaskIdsListed; ++id) {
    f.ExprValueSetWord(uint32_t(id));
    const int before = ids->count();
    ids->addItem(QString::fromStdString(f.ExprValueGetText()));
    if (ids->count() == before) break;
  }
  ids->setCurrentIndex(0);
  m_taskId.ExprValueSetWord(1);
  m_taskId.ExprValueSetEmpty(0);
  auto* all = trcButton(this, 3360);
  uint16_t id = 0;
  if (e.uoTrcReadId(&id) != 0) {
    failure = true;
    all->setChecked(true);
  } else if (id != 0) {
    m_taskId.ExprValueSetWord(id);
  } else {
    all->setChecked(true);
  }
  trcEnableIds(this, {3361, 3362}, !all->isChecked());
  if (m_state == 1) trcEnableIds(this, {3359, 3360, 3361, 3362}, false);
  if (failure) ErrorsShow();
  ErrorClear();
  Exchange(false);
  set_modified(false);
  return true;
}

bool CAnlTaskTrcSetPage::on_apply() {
  if (!Exchange(true)) return false;
  DlgEngine& e = DlgEng();
  const bool enabled = m_state == 0;
  if (e.uoTrcEnable(enabled ? 1 : 0) != 0) return trcFailed();
  if (enabled) {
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

bool CAnlTrcDAreaPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  TargetAddress a{};
  uint32_t mask = 0, access = 0;
  m_read = m_write = 0;
  if (e.utReadDataArea(&a, &mask, &access) == 0) {
    TargetAddress clean{};
    clean.offset = a.offset, clean.isBit = a.isBit, clean.bit = a.bit;
    m_address.ExprValueSetAddress(clean);
    m_addressMask.ExprValueSetWord(mask);
    m_read = access & 1 ? 1 : 0, m_write = access & 2 ? 1 : 0;
  }
  uint32_t mode = 0;
  if (e.ugReadRunMode(&mode) == 0) {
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

bool CAnlTrcDAreaPage::on_kill_active() { return guard().commit() && Exchange(true); }

bool CAnlTrcDAreaPage::on_apply() {
  if (!Exchange(true)) return false;
  TargetAddress a = brkui::FieldAddress(m_address);
  const uint32_t attribute = (m_write ? 2u : 0u) | (m_read ? 1u : 0u);
  if (DlgEng().utSetDataArea(&a, m_addressMask.ExprValueGetLowWord(), attribute) != 0) return trcFailed();
  trcUpdateAll();
  return kzui::PropertyPage::on_apply();
}

// ---- The sheet ----

CAnlTrcSetSheet::CAnlTrcSetSheet(uint32_t caption, QWidget* parent, int page) : kzui::PropertySheet(brkui::str(caption), parent) {
  kzui::set_control_id(this, int(caption));
  DlgEngine& e = DlgEng();
  // The extended pages of the extra-event target are not built: that
  // target gets the plain pages.
  if (e.IsCommandEnabled(35444) && e.utGetTraceKind() != 3) add_page(&m_trcSetPage);
  if (e.IsCommandEnabled(35459)) add_page(&m_taskTrcSetPage);
  uint32_t mode = 0;
  if (e.ugReadRunMode(&mode) == 0 && (mode == 0 || mode == 1 || mode == 3) && e.IsCommandEnabled(35455))
    add_page(&m_dAreaPage);
  // No Apply: the values reach the target with OK.
  set_no_apply(true);
  MoveSheetButtons(this);
  kzui::PropertyPage* first = page == 1 ? static_cast<kzui::PropertyPage*>(&m_taskTrcSetPage) : &m_trcSetPage;
  for (int i = 0; i < page_count(); ++i)
    if (this->page(i) == first && i > 0) set_active_page(i);
}

CAnlTrcSetSheet::~CAnlTrcSetSheet() {
  if (m_updateOnClose) trcUpdateAll();
}

bool CAnlTrcSetSheet::Has(const kzui::PropertyPage* p) const {
  for (int i = 0; i < page_count(); ++i)
    if (page(i) == p) return true;
  return false;
}
