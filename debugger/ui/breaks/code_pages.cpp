// The break sheet's code and data pages of the simulator and the monitor:
// an address (and on the simulator a pass count) set as a break, the
// engine's breaks listed, enabled, disabled and deleted.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "break_controls.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/break_sheet.h"
#include "kzdbgui/value_exchange.h"
#include "kzdbgui/wnd_template.h"

namespace {

using namespace brkui;

// The address, then the pass count, in one row each.
QGridLayout* fieldRows(QWidget* p, int first) {
  // The label takes the id first and the edit first + 1, so 3170 gives the edit 3171 that Exchange
  // reads. Only row 0 is filled here; the pages add their other fields from row 1 on.
  auto* g = new QGridLayout;
  g->addWidget(brkui::label(p, first, "ﾌﾞﾚｰｸｱﾄﾞﾚｽ(&B):"), 0, 0);
  g->addWidget(brkui::edit(p, first + 1), 0, 1);
  return g;
}

// A decimal field starting at 1. The range 1 to 65535 keeps the value within the single 16-bit
// word that OnSet later takes from it.
void initPassCount(CExprValueEx& pass) {
  pass.ExprValueReset(0);
  pass.ExprValueSetRadix(10);
  pass.ExprValueSetPrefixFlag(0);
  pass.ExprValueSetWord(1);
  pass.ExprValueSetRange(1, 65535);
}

}  // namespace

// ---- The page base ----

void CRunBrkPage::EnableJump(bool on) {
  // The jump button belongs to the sheet and is shared by its pages, so both the sheet and the
  // button are tested before use.
  if (m_pSheet && m_pSheet->JumpButton()) m_pSheet->JumpButton()->setEnabled(on);
}

// Must run before Exchange(false), which puts the field on screen. Text that does not parse is
// reported and leaves the empty flag at the 1 the constructor gave it; only a good address clears
// it.
void CRunBrkPage::TakeInitialAddress(CExprValue& field) {
  if (!m_pSheet || m_pSheet->m_strInitialAddress.empty()) return;
  if (field.ExprValueSetText(m_pSheet->m_strInitialAddress.c_str()) != 0) ErrorsShow();
  else field.empty = 0;
}

// Records this page in the sheet, which is how IsActiveBreakPage later tells whether an apply is
// meant for it.
bool CRunBrkPage::MakeActive() {
  if (m_pSheet) m_pSheet->m_pActiveBreakPage = this;
  return kzui::PropertyPage::on_set_active();
}

bool CRunBrkPage::IsActiveBreakPage() const { return m_pSheet && m_pSheet->m_pActiveBreakPage == this; }

// The page shown before may have left the shared jump button in a state that fits its own list, so
// it is worked out again here. A page without a list gets it disabled.
bool CRunBrkPage::on_set_active() {
  const bool r = MakeActive();
  QTreeWidget* list = JumpList();
  EnableJump(list && SelectedRowCount(list) == 1);
  return r;
}

// A page that is not the active one agrees without doing anything, so one apply sets one break.
// The active page answers false even when the set succeeded.
bool CRunBrkPage::on_apply() {
  if (!IsActiveBreakPage()) return true;
  OnSet();
  return false;
}

// Gives -1 when there is no list or no address can be taken from the selection. Otherwise the page
// type picks the target: the memory window, or the source windows through a request that carries
// the address.
int CRunBrkPage::JumpToSelected() {
  TargetAddress a{};
  QTreeWidget* list = JumpList();
  if (!list || GetSelectedBreakAddress(list, &a) != 0) return -1;
  if (JumpsToMemory()) return BreakJumpToMemory(a);
  DebWndRequest r;
  r.nCode = 3;
  r.addr = a;
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrSendToKind(brkui::kWndSource, &r);
  return 0;
}

// ---- Code page ----

CRunBrkCodePage::CRunBrkCodePage(CRunBrkSheet* sheet) : CRunBrkPage(brkui::str(8208), sheet) {
  kzui::set_control_id(this, 2203);
  // The address counts as not given until the sheet's initial address or a selected row fills it.
  m_address.empty = 1;
  initPassCount(m_passCount);
  m_selection.hitCount[0] = 1;
}

void CRunBrkCodePage::build() {
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* g = fieldRows(this, 3170);
  g->addWidget(brkui::label(this, 3172, "ﾊﾟｽｶｳﾝﾄ(&P):"), 1, 0);
  g->addWidget(brkui::edit(this, 3173), 1, 1);
  top->addLayout(g, 1);
  auto* side = new QVBoxLayout;
  auto* set = brkui::button(this, 3174, "設定(&S)");
  set->setDefault(true);
  auto* detail = brkui::button(this, 3175, "詳細設定(&X)...");
  side->addWidget(set);
  side->addWidget(detail);
  top->addLayout(side);
  v->addLayout(top);
  auto* box = brkui::group(this, 3176, "ﾌﾞﾚｰｸﾘｽﾄ(&L)");
  auto* bv = new QHBoxLayout(box);
  m_pList = brkui::list(box, 3177);
  bv->addWidget(m_pList, 1);
  // The index follows the button order: enable, disable, delete, delete all. The four ids start at
  // 3178, and UpdateButtons relies on that when it addresses 3178 to 3181 by number.
  bv->addLayout(brkui::listButtons(box, 3178, 4, [this](int i) {
    switch (i) {
      case 0: OnEnable(); break;
      case 1: OnDisable(); break;
      case 2: OnDelete(); break;
      default: OnDeleteAll(); break;
    }
  }));
  v->addWidget(box, 1);
  connect(set, &QPushButton::clicked, this, [this] { OnSet(); });
  connect(detail, &QPushButton::clicked, this, [this] { OnDetail(); });
  connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { OnListItemChanged(); });
}

// With save the controls are read into the members, without it the members are written to the
// controls. The first failure ends the exchange, so a bad address leaves the pass count untouched.
bool CRunBrkCodePage::Exchange(bool save) {
  CDataExchange dx{this, save};
  if (!DDX_ValueField(dx, 3171, m_address) || dx.failed) return false;
  if (!DDX_ValueFieldEx(dx, 3173, m_passCount) || dx.failed) return false;
  return true;
}

bool CRunBrkCodePage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  TakeInitialAddress(m_address);
  DlgEngine& e = DlgEng();
  m_mask = e.ubGetBreakKindMask();
  // Bit 0 of the mask stands for pass counts. Without it both the label and the edit are hidden,
  // and no pass column is added below.
  if (!(m_mask & 1)) {
    brkui::show(brkui::with(kzui::find_control(this, 3172), 3172), false);
    brkui::show(kzui::find_control(this, 3173), false);
  } else {
    m_selection.hitCount[0] = 1;
  }
  // Bit 1 stands for a choice between hardware and software breaks. The engine's default kind is
  // the starting value for the detail dialog until a row is selected.
  if (m_mask & 2) m_selection.hardware = e.ubIsBreakActive();
  else brkui::enable(kzui::find_control(this, 3175), false);
  // Each optional column takes the current size of cols as its index before it is appended, so
  // indexes and headings stay in step. With mask 3 and no stub MCU the result is state 0, address
  // 1, pass 2, kind 3, symbol 4; with mask 2 the kind moves to 2 and the symbol to 3.
  m_columns = BreakListColumnMap{};
  std::vector<std::pair<uint32_t, int>> cols = {{9054, 50}, {9056, 70}};
  m_columns.state = 0, m_columns.address = 1;
  if (m_mask & 1) m_columns.pass = int(cols.size()), cols.push_back({9062, 100});
  if (m_mask & 2) m_columns.kind = int(cols.size()), cols.push_back({9060, 60});
  if (e.ueIsStubMcu()) m_columns.condition = int(cols.size()), cols.push_back({9318, 60});
  m_columns.symbol = int(cols.size()), cols.push_back({9064, 150});
  QStringList heads;
  int sum = 0;
  for (const auto& c : cols) heads << brkui::str(c.first);
  m_pList->setColumnCount(heads.size());
  m_pList->setHeaderLabels(heads);
  // Widths are scaled by 3/2, so 50 becomes 75. State, address and symbol alone sum to 405 and
  // give a minimum of 429; with every optional column the sum is 735, and 759 is cut to 720.
  for (int i = 0; i < int(cols.size()); ++i)
    m_pList->setColumnWidth(i, cols[size_t(i)].second * 3 / 2), sum += cols[size_t(i)].second * 3 / 2;
  m_pList->setMinimumWidth(std::min(sum + 24, 720));
  RefreshList();
  UpdateButtons();
  Exchange(false);
  return true;
}

// BreakListColumns is shared by the break lists, so a page has to install its own map before it
// fills its list or reads a row. Otherwise the other page's column order would be applied.
void CRunBrkCodePage::SetColumnMap() { BreakListColumns = m_columns; }

// Reads the whole list again from the engine. The actions end with this even after an error, so
// the rows show what the engine holds and not what was asked for.
void CRunBrkCodePage::RefreshList() {
  SetColumnMap();
  FillBreakList(&DlgEngine::ubGetBreakCount, &DlgEngine::ubGetBreak, m_pList);
  UpdateButtons();
}

void CRunBrkCodePage::OnSet() {
  if (!Exchange(true)) return;
  // The exchange can succeed while an error is still recorded; it is shown and nothing is set.
  if (ErrorGetFirstCode() != 0) {
    ErrorsShow();
    return;
  }
  DlgEngine& e = DlgEng();
  UbBreakRecord r{};
  r.address = FieldAddress(m_address);
  // A new break takes the engine's default kind, not the kind of the selected row. The detail
  // dialog is the way to choose it for one break.
  r.hardware = e.ubIsBreakActive();
  // Without a pass column the count stays 0 from the zeroed record.
  if (m_columns.pass >= 0) r.hitCount[0] = m_passCount.ExprValueGetLowWord();
  if (e.ubSetBreak(&r) != 0) ErrorsShow();
  else updateWindows();
  RefreshList();
}

void CRunBrkCodePage::OnDelete() {
  ApplyToSelectedBreaks(&DlgEngine::ubDeleteBreak, m_pList);
  RefreshList();
}
void CRunBrkCodePage::OnEnable() {
  ApplyToSelectedBreaks(&DlgEngine::ubEnableBreak, m_pList);
  RefreshList();
}
void CRunBrkCodePage::OnDisable() {
  ApplyToSelectedBreaks(&DlgEngine::ubDisableBreak, m_pList);
  RefreshList();
}

void CRunBrkCodePage::OnDeleteAll() {
  if (DlgEng().DeleteAllBreaks() != 0) ErrorsShow();
  // The windows are updated after a failure too, because DeleteAllBreaks goes on past an error and
  // may have removed other breaks.
  updateWindows();
  RefreshList();
}

void CRunBrkCodePage::OnDetail() {
  DlgEngine& e = DlgEng();
  if (e.ubGetBreakKindMask() != 2) return;
  if (!Exchange(true)) return;
  CBreakDetailDlg dlg(this);
  dlg.m_address = m_address;
  // The dialog opens with the kind of the row last read, or the default kind from on_init_dialog
  // if none was read.
  dlg.m_kind = m_selection.hardware ? 1 : 0;
  if (dlg.do_modal() != kzui::kIdOk) return;
  // The address may have been edited in the dialog, so it is taken back and shown before the
  // record is built. A cancelled dialog returns above and leaves the page's address as it was.
  m_address = dlg.m_address;
  Exchange(false);
  UbBreakRecord r{};
  r.address = FieldAddress(m_address);
  r.hardware = uint32_t(dlg.m_kind);
  if (m_columns.pass >= 0) r.hitCount[0] = m_passCount.ExprValueGetLowWord();
  r.conditionNumber = 0;
  r.conditionLink = uint32_t(dlg.m_condition);
  if (e.ubSetBreak(&r) != 0) ErrorsShow();
  else updateWindows();
  RefreshList();
}

void CRunBrkCodePage::SelectionToFields() {
  SetColumnMap();
  // With no row to read the fields are left alone, so an address being typed survives a cleared
  // selection.
  if (!ReadSelectedBreakRow(m_pList, &m_selection)) return;
  m_address.ExprValueSetAddress(m_selection.address);
  m_address.empty = 0;
  m_passCount.ExprValueSetWord(m_selection.hitCount[0]);
  Exchange(false);
}

void CRunBrkCodePage::OnListItemChanged() {
  SelectionToFields();
  UpdateButtons();
}

// Jumping needs exactly one selected row, deleting all needs any row, and the other three need a
// selection. The condition lock comes last because it withdraws buttons that were enabled just
// before.
void CRunBrkCodePage::UpdateButtons() {
  const int selected = SelectedRowCount(m_pList);
  EnableJump(selected == 1);
  DlgEngine& e = DlgEng();
  if (e.ubGetBreakKindMask() == 0) brkui::enable(kzui::find_control(this, 3175), false);
  const bool rows = m_pList->topLevelItemCount() > 0;
  brkui::enable(kzui::find_control(this, 3181), rows);
  for (int id : {3180, 3178, 3179}) brkui::enable(kzui::find_control(this, id), rows && selected > 0);
  LockForConditionMode();
}

void CRunBrkCodePage::LockForConditionMode() {
  DlgEngine& e = DlgEng();
  QWidget* set = kzui::find_control(this, 3174);
  // All three must hold: this monitor, condition mode 1 and a running target. During such a run
  // deleting all is barred, and setting is allowed only while the default kind is hardware.
  if (e.ueIsMonitorId356() > 0 && e.ubGetConditionMode() == 1 && e.ugIsRunning()) {
    int row = -1;
    GetFirstSelectedRow(m_pList, &row);
    UbBreakRecord r{};
    // The first selected row decides for the whole selection. A software break, or one with
    // condition link 1, cannot be enabled, disabled or deleted during the run. With no selection
    // row stays -1 and the engine is not asked.
    if (row >= 0 && e.ubGetBreak(row, &r) == 0 && (r.hardware == 0 || r.conditionLink == 1))
      for (int id : {3180, 3178, 3179}) brkui::enable(kzui::find_control(this, id), false);
    brkui::enable(kzui::find_control(this, 3181), false);
    brkui::enable(set, e.ubIsBreakActive() == 1);
  } else {
    // Gives the set button back once the lock no longer applies, at the next UpdateButtons.
    brkui::enable(set, true);
  }
}

// ---- Data page ----

CRunBrkDataPage::CRunBrkDataPage(CRunBrkSheet* sheet) : CRunBrkPage(brkui::str(8209), sheet) {
  kzui::set_control_id(this, 2204);
  m_address.empty = 1;
  initPassCount(m_passCount);
  m_selection.hitCount[0] = 1;
}

void CRunBrkDataPage::build() {
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* g = fieldRows(this, 3182);
  auto* attr = brkui::group(this, 3184, "属性");
  auto* ah = new QHBoxLayout(attr);
  auto* read = brkui::check(attr, 3185, "ﾘｰﾄﾞ(&R)");
  auto* write = brkui::check(attr, 3186, "ﾗｲﾄ(&W)");
  ah->addWidget(read);
  ah->addWidget(write);
  g->addWidget(attr, 1, 0, 1, 2);
  g->addWidget(brkui::label(this, 3187, "ﾊﾟｽｶｳﾝﾄ(&P):"), 2, 0);
  g->addWidget(brkui::edit(this, 3188), 2, 1);
  top->addLayout(g, 1);
  auto* side = new QVBoxLayout;
  auto* set = brkui::button(this, 3189, "設定(&S)");
  set->setDefault(true);
  side->addWidget(set);
  side->addWidget(brkui::button(this, 3190, "詳細設定(&X)..."));
  side->addStretch(1);
  top->addLayout(side);
  v->addLayout(top);
  auto* box = brkui::group(this, 3191, "ﾌﾞﾚｰｸﾘｽﾄ(&L)");
  auto* bv = new QHBoxLayout(box);
  m_pList = brkui::list(box, 3192);
  bv->addWidget(m_pList, 1);
  // Same button order as on the code page, with ids 3193 to 3196.
  bv->addLayout(brkui::listButtons(box, 3193, 4, [this](int i) {
    switch (i) {
      case 0: OnEnable(); break;
      case 1: OnDisable(); break;
      case 2: OnDelete(); break;
      default: OnDeleteAll(); break;
    }
  }));
  v->addWidget(box, 1);
  connect(set, &QPushButton::clicked, this, [this] { OnSet(); });
  // The clicked signal comes from the user's click and not from setChecked, so the Exchange(false)
  // in OnFlag does not call the handlers again.
  connect(read, &QCheckBox::clicked, this, [this] { OnRead(); });
  connect(write, &QCheckBox::clicked, this, [this] { OnWrite(); });
  connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { OnListItemChanged(); });
}

// The order is address, check boxes, pass count. A bad address leaves the flags unread, while a
// bad pass count fails after the address and flags were already taken.
bool CRunBrkDataPage::Exchange(bool save) {
  CDataExchange dx{this, save};
  if (!DDX_ValueField(dx, 3183, m_address) || dx.failed) return false;
  auto* read = kzui::find_control_as<QCheckBox>(this, 3185);
  auto* write = kzui::find_control_as<QCheckBox>(this, 3186);
  if (save) {
    m_read = read->isChecked() ? 1 : 0;
    m_write = write->isChecked() ? 1 : 0;
  } else {
    read->setChecked(m_read != 0);
    write->setChecked(m_write != 0);
  }
  if (!DDX_ValueFieldEx(dx, 3188, m_passCount) || dx.failed) return false;
  return true;
}

bool CRunBrkDataPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  TakeInitialAddress(m_address);
  m_mask = DlgEng().ubGetBreakKindMask();
  if (m_mask & 1) {
    m_selection.hitCount[0] = 1;
  } else {
    brkui::show(kzui::find_control(this, 3187), false);
    brkui::show(kzui::find_control(this, 3188), false);
  }
  brkui::enable(kzui::find_control(this, 3190), false);
  // Read is bit 0 and write is bit 1, so both together give 3.
  m_selection.access = (m_read ? 1 : 0) | (m_write ? 2 : 0);
  m_columns = BreakListColumnMap{};
  m_columns.state = 0, m_columns.address = 1, m_columns.access = 2;
  // The headings must follow the map: with pass counts the pass column is 3 and pushes the symbol
  // to 4, without them the symbol takes 3.
  if (m_mask & 1) {
    m_columns.pass = 3, m_columns.symbol = 4;
    brkui::columns(m_pList, {{9054, 50}, {9056, 70}, {9058, 70}, {9062, 100}, {9064, 150}});
  } else {
    m_columns.symbol = 3;
    brkui::columns(m_pList, {{9054, 50}, {9056, 70}, {9058, 70}, {9064, 150}});
  }
  RefreshList();
  UpdateButtons();
  Exchange(false);
  return true;
}

void CRunBrkDataPage::SetColumnMap() { BreakListColumns = m_columns; }

void CRunBrkDataPage::RefreshList() {
  SetColumnMap();
  FillBreakList(&DlgEngine::ubGetDataBreakCount, &DlgEngine::ubGetDataBreak, m_pList);
  UpdateButtons();
}

void CRunBrkDataPage::OnSet() {
  if (!Exchange(true)) return;
  if (ErrorGetFirstCode() != 0) {
    ErrorsShow();
    return;
  }
  // Starts from the row last read and then overwrites the fields this page decides. With no pass
  // column and no row read, the pass count is therefore the 1 from the constructor.
  UbBreakRecord r = m_selection;
  r.address = FieldAddress(m_address);
  r.enabled = 1;
  if (m_columns.pass >= 0) r.hitCount[0] = m_passCount.ExprValueGetLowWord();
  r.access = (m_read ? 1 : 0) | (m_write ? 2 : 0);
  r.valueCompare = 0;
  r.dataSize = -1;
  r.conditionLink = r.conditionNumber = 0;
  if (DlgEng().ubSetDataBreak(&r) != 0) ErrorsShow();
  else updateWindows();
  RefreshList();
}

void CRunBrkDataPage::OnDelete() {
  ApplyToSelectedBreaks(&DlgEngine::ubDeleteDataBreak, m_pList);
  RefreshList();
}
void CRunBrkDataPage::OnEnable() {
  ApplyToSelectedBreaks(&DlgEngine::ubEnableDataBreak, m_pList);
  RefreshList();
}
void CRunBrkDataPage::OnDisable() {
  ApplyToSelectedBreaks(&DlgEngine::ubDisableDataBreak, m_pList);
  RefreshList();
}
void CRunBrkDataPage::OnDeleteAll() {
  if (DlgEng().DeleteAllDataBreaks() != 0) ErrorsShow();
  updateWindows();
  RefreshList();
}

// A flag cleared while the other is off is set again: one stays on.
void CRunBrkDataPage::OnFlag(int* clicked, int* other) {
  if (!Exchange(true)) return;
  // If only read is on and the user clears it, the exchange leaves both flags 0, so read is set to
  // 1 and shown again. If the click turned the flag on, the assignment changes nothing.
  if (*other == 0) {
    *clicked = 1;
    Exchange(false);
  }
}
void CRunBrkDataPage::OnRead() { OnFlag(&m_read, &m_write); }
void CRunBrkDataPage::OnWrite() { OnFlag(&m_write, &m_read); }

void CRunBrkDataPage::OnListItemChanged() {
  SetColumnMap();
  // The row read is kept in m_selection, which is also the base of the record OnSet builds.
  if (ReadSelectedBreakRow(m_pList, &m_selection)) {
    m_address.ExprValueSetAddress(m_selection.address);
    m_address.empty = 0;
    m_passCount.ExprValueSetWord(m_selection.hitCount[0]);
  }
  Exchange(false);
  UpdateButtons();
}

void CRunBrkDataPage::UpdateButtons() {
  const int selected = SelectedRowCount(m_pList);
  EnableJump(selected == 1);
  if (m_mask == 0) brkui::enable(kzui::find_control(this, 3190), false);
  const bool rows = m_pList->topLevelItemCount() > 0;
  brkui::enable(kzui::find_control(this, 3196), rows);
  for (int id : {3195, 3193, 3194}) brkui::enable(kzui::find_control(this, id), rows && selected > 0);
}

// The memory window shows the break's address and comes to the front.
int BreakJumpToMemory(const TargetAddress& a) {
  // The template gets the address before its frames are raised. A missing core, template or
  // document is passed over, and the answer is 0 in each case.
  CDebCore* core = GetDebCore();
  if (!core) return 0;
  DebWndRequest r;
  r.nCode = 3;
  r.addr = a;
  CDebWndTemplateQt* t = DebWndTemplateOf(brkui::kWndMemory);
  if (t) t->Update(&r);
  if (CCmnDoc* doc = t ? t->FindDocument(nullptr) : nullptr) doc->ActivateFrames();
  return 0;
}

