// The emulator's break pages: the code page with its four kinds (hardware
// and software breaks, counted code events, event breaks) routed through
// one table of operations, and the data page of the two data break units.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "break_controls.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/break_sheet.h"
#include "kzdbgui/value_exchange.h"

namespace {

using namespace brkui;

// Word 0 of a kind record is the break's state and the address starts at word 1, so every address
// lookup on a record goes through this offset.
TargetAddress recordAddress(const BreakKindRecord& r) { return addressOfWords(r.w + 1); }

// ---- The kind operations ----

int codeBreakSet(const BreakKindRecord& k, uint32_t hardware) {
  // Only the address and the hardware flag are filled in. The zeroed rest means that a break set
  // through the table carries no condition link, and the state word of the kind record is not
  // passed on.
  UbBreakRecord r{};
  r.address = recordAddress(k);
  r.hardware = hardware;
  return DlgEng().ubSetBreak(&r);
}

// Code event n's record (39 words); false when not in use.
bool readEvent(uint32_t n, uint32_t* e) {
  // Clearing the buffer first makes any word the engine does not write read as zero.
  std::memset(e, 0, kDlgEventWords * sizeof *e);
  return DlgEng().utReadCodeEvent(n, e) == 0;
}

// A code event as the pages build it: number, state, address, mask, pass
// count and condition link.
void buildEvent(uint32_t* e, uint32_t number, uint32_t enabled, const TargetAddress& a, uint32_t mask, uint32_t pass,
                uint32_t link) {
  // The indices used here are the ones the rest of the page reads back: 2 for the state, 5 for the
  // address offset, 8 for the mask, 25 for the pass count and 37 for the condition link. A change
  // to the layout has to be made in the list and change routines too.
  std::memset(e, 0, kDlgEventWords * sizeof *e);
  e[1] = number;
  e[2] = enabled;
  e[3] = 1;
  e[4] = 1;
  wordsOfAddress(a, e + 5);
  // Bit 0 of the offset is dropped, so H'1001 is stored as H'1000. Code that searches for an event
  // by address must compare with an even offset or mask the bit itself.
  e[5] &= ~1u;
  e[8] = mask;
  e[20] = 1, e[21] = 4, e[22] = 1;
  e[25] = pass;
  e[37] = link;
}

// Picks the event number to write. An event already at the address is cancelled and its number
// reused; otherwise the last free number found is taken. With event 1 in use elsewhere and events
// 2 and 3 free, the result is number 3. Numbers start at 1, so 0 can stand for "none found".
int codeEventSet(const BreakKindRecord& k) {
  DlgEngine& e = DlgEng();
  const TargetAddress a = recordAddress(k);
  int result = 0;
  uint32_t number = 0;
  for (uint32_t n = 1, max = uint32_t(e.utGetCodeEventMax()); n <= max; ++n) {
    uint32_t ev[kDlgEventWords];
    if (!readEvent(n, ev)) {
      number = n;
      continue;
    }
    // This is an exact comparison with the stored even offset, so it relies on the caller having
    // cleared bit 0 of the address, as OnSet does before it calls the table.
    if (ev[5] == a.offset) {
      result |= e.utCancelCodeEvents(1, &n);
      number = n;
      break;
    }
  }
  if (!number) {
    ErrorPush(kErrTooMany);
    return -1;
  }
  uint32_t ev[kDlgEventWords];
  // An event set from the main page gets a full mask, a pass count of 1 and no condition link;
  // other values come from the detail dialog.
  buildEvent(ev, number, k.w[0] == 1 ? 1 : 0, a, 0xFFFFFFFF, 1, 0);
  // The result of the cancel is kept in the OR, so the caller sees a nonzero value if either step
  // failed, although the new event is still attempted.
  return result | e.utSetCodeEvent(ev);
}

// Every code event at the address, with the operation on a list of one.
int codeEventEach(const TargetAddress& a, int (DlgEngine::*op)(uint32_t, const uint32_t*)) {
  DlgEngine& e = DlgEng();
  int result = 0;
  for (uint32_t n = 1, max = uint32_t(e.utGetCodeEventMax()); n <= max; ++n) {
    uint32_t ev[kDlgEventWords];
    if (readEvent(n, ev) && ev[5] == a.offset) result |= (e.*op)(1, &n);
  }
  return result;
}

int codeEventsUsed() {
  int used = 0;
  for (uint32_t n = 1, max = uint32_t(DlgEng().utGetCodeEventMax()); n <= max; ++n) {
    uint32_t ev[kDlgEventWords];
    used += readEvent(n, ev) ? 1 : 0;
  }
  return used;
}

// The engine call gets a whole event break record in which only the address is filled, so the
// address alone has to identify the break.
int eventBreakOp(const TargetAddress& a, int (DlgEngine::*op)(const uint32_t*)) {
  uint32_t r[kDlgEventBreakWords] = {};
  wordsOfAddress(a, r + 1);
  return (DlgEng().*op)(r);
}

}  // namespace

// The row number is the page's m_kind, and also the index of m_lists, m_columns and the entries of
// the kind box, so the order must agree in all of them. Rows 0 and 1 differ only in their counters
// and the hardware flag; delete, enable and disable find the break by address alone. All set,
// remove, enable and disable entries return 0 for success.
const BreakKindOps kBreakKindOps[4] = {
    {[] { return DlgEng().ubGetHardBreakCount() & 0xFFFF; }, [] { return DlgEng().ubGetFreeHardBreaks() & 0xFFFF; },
     [](const BreakKindRecord& k) { return codeBreakSet(k, 1); },
     [](const TargetAddress& a) { return DlgEng().ubDeleteBreak(&a); },
     [](const TargetAddress& a) { return DlgEng().ubEnableBreak(&a); },
     [](const TargetAddress& a) { return DlgEng().ubDisableBreak(&a); }},
    {[] { return DlgEng().ubGetSoftBreakCount() & 0xFFFF; }, [] { return DlgEng().ubGetFreeSoftBreaks() & 0xFFFF; },
     [](const BreakKindRecord& k) { return codeBreakSet(k, 0); },
     [](const TargetAddress& a) { return DlgEng().ubDeleteBreak(&a); },
     [](const TargetAddress& a) { return DlgEng().ubEnableBreak(&a); },
     [](const TargetAddress& a) { return DlgEng().ubDisableBreak(&a); }},
    {codeEventsUsed, [] { return DlgEng().utGetCodeEventMax() - codeEventsUsed(); }, codeEventSet,
     [](const TargetAddress& a) { return codeEventEach(a, &DlgEngine::utCancelCodeEvents); },
     [](const TargetAddress& a) { return codeEventEach(a, &DlgEngine::utEnableCodeEvents); },
     [](const TargetAddress& a) { return codeEventEach(a, &DlgEngine::utDisableCodeEvents); }},
    {[] { return DlgEng().ubGetEventBreakCount(); }, [] { return DlgEng().ubGetFreeEventBreakSlots(); },
     [](const BreakKindRecord& k) { return DlgEng().ubSetEventBreak(k.w); },
     [](const TargetAddress& a) { return eventBreakOp(a, &DlgEngine::ubCancelEventBreak); },
     [](const TargetAddress& a) { return eventBreakOp(a, &DlgEngine::ubEnableEventBreak); },
     [](const TargetAddress& a) { return eventBreakOp(a, &DlgEngine::ubDisableEventBreak); }},
};

// ---- Emulator code page ----

CRunBrkNCCodePage::CRunBrkNCCodePage(CRunBrkSheet* sheet) : CRunBrkPage(brkui::str(8208), sheet) {
  kzui::set_control_id(this, 2289);
  // The address starts out empty; TakeInitialAddress may fill it later, and selecting a list row
  // clears the flag.
  m_address.empty = 1;
}

void CRunBrkNCCodePage::build() {
  auto* v = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  top->addWidget(brkui::label(this, 3931, "ﾌﾞﾚｰｸｱﾄﾞﾚｽ(&B):"), 0, 0);
  top->addWidget(brkui::edit(this, 3932), 0, 1);
  top->addWidget(brkui::label(this, 3933, "種別(&Y):"), 1, 0);
  m_pKind = brkui::combo(this, 3934);
  top->addWidget(m_pKind, 1, 1);
  auto* remain = new QHBoxLayout;
  remain->addWidget(brkui::label(this, 3935, "残り個数:"));
  remain->addWidget(brkui::with(new QLabel(this), 3936));
  remain->addStretch(1);
  top->addLayout(remain, 2, 1);
  auto* set = brkui::button(this, 3937, "設定(&S)");
  set->setDefault(true);
  top->addWidget(set, 0, 2);
  top->addWidget(brkui::button(this, 3938, "詳細(&I)..."), 1, 2);
  auto* extras = new QHBoxLayout;
  auto* events = brkui::button(this, 3940, "ｲﾍﾞﾝﾄﾘｽﾄ(&V)...");
  auto* rom = brkui::button(this, 4175, "ROMﾊﾟｯﾁ(&R)...");
  extras->addWidget(events);
  extras->addWidget(rom);
  top->addLayout(extras, 2, 2);
  v->addLayout(top);
  auto* box = brkui::group(this, 3941, "ﾌﾞﾚｰｸﾘｽﾄ(&L)");
  auto* bh = new QHBoxLayout(box);
  auto* stack = new QVBoxLayout;
  // These ids follow the order of the kinds: hardware, software, code event, event break. All four
  // lists share one place in the layout, and only the list of the current kind is shown.
  const int ids[4] = {3942, 4148, 4149, 3943};
  for (int k = 0; k < 4; ++k) {
    m_lists[k] = brkui::list(box, ids[k]);
    stack->addWidget(m_lists[k]);
    // One handler serves all four lists. It looks at m_lists[m_kind] and not at the sender, which
    // works because only that list is visible to the user.
    connect(m_lists[k], &QTreeWidget::itemSelectionChanged, this, [this] { OnListItemChanged(); });
  }
  bh->addLayout(stack, 1);
  // The callback gets the position of the button, so the cases must stay in the order in which the
  // buttons are laid out.
  bh->addLayout(brkui::listButtons(box, 3944, 5, [this](int i) {
    switch (i) {
      case 0: OnEnable(); break;
      case 1: OnDisable(); break;
      case 2: OnDelete(); break;
      case 3: OnDeleteAll(); break;
      default: OnChange(); break;
    }
  }));
  v->addWidget(box, 1);
  connect(set, &QPushButton::clicked, this, [this] { OnSet(); });
  connect(kzui::find_control_as<QPushButton>(this, 3938), &QPushButton::clicked, this, [this] { OnDetail(); });
  connect(events, &QPushButton::clicked, this, [this] { OnEventList(); });
  connect(rom, &QPushButton::clicked, this, [this] { OnRomPatch(); });
  // The activated signal comes only from a choice by the user. Filling the box and the
  // setCurrentIndex call in Exchange therefore do not run OnKindChange.
  connect(m_pKind, qOverload<int>(&QComboBox::activated), this, [this] { OnKindChange(); });
}

// With save true the controls are read into the members, otherwise the members are shown. The kind
// is stored before the address is checked, so it is up to date even when false is returned for a
// bad address. An empty box gives index -1, which becomes 0.
bool CRunBrkNCCodePage::Exchange(bool save) {
  CDataExchange dx{this, save};
  if (save) m_kind = std::max(0, m_pKind->currentIndex());
  else m_pKind->setCurrentIndex(m_kind);
  return DDX_ValueField(dx, 3932, m_address) && !dx.failed;
}

bool CRunBrkNCCodePage::ExtraLevel() const { return m_extra; }

bool CRunBrkNCCodePage::RomPatchOffered() const {
  DlgEngine& e = DlgEng();
  return e.PqdiGetDebugType() == 0 && (e.ueGetEnvOptionFlag() != 0 || e.ueGetEvalRomOption() != 0);
}

bool CRunBrkNCCodePage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  TakeInitialAddress(m_address);
  DlgEngine& e = DlgEng();
  m_kind = 0;
  m_extra = BreakExtraEventLevel();
  m_eventMode2 = false;
  // The probe decides whether event breaks are offered: when it succeeds, the fourth kind is left
  // out. When it fails, the error list is cleared, because OnSet refuses to work while an error is
  // pending.
  if (m_extra && e.utCheckEventMode(2) == 0) m_eventMode2 = true;
  else if (m_extra) ErrorClear();
  m_pKind->clear();
  m_pKind->addItem(brkui::str(9303));
  m_pKind->addItem(brkui::str(9305));
  QWidget* events = kzui::find_control(this, 3940);
  brkui::show(events, false);
  // Entries are only left off the end of the box, never from the middle, so an index in the box
  // remains a valid kind number even when fewer than four are offered.
  if (m_extra) {
    m_pKind->addItem(brkui::str(9306));
    if (!m_eventMode2) m_pKind->addItem(brkui::str(9304));
  }
  // Columns: state and address first (the shared routines read them there).
  m_columns[0] = {0, 1, -1, -1, -1, 2, -1};
  if (e.ueIsStubMcu()) {
    m_columns[0].condition = 2, m_columns[0].symbol = 3;
    brkui::columns(m_lists[0], {{9054, 50}, {9056, 70}, {9318, 60}, {9064, 150}});
  } else {
    brkui::columns(m_lists[0], {{9054, 50}, {9056, 70}, {9064, 150}});
  }
  m_columns[1] = {0, 1, -1, -1, -1, 2, -1};
  brkui::columns(m_lists[1], {{9054, 50}, {9056, 70}, {9064, 150}});
  m_columns[2] = {0, 1, -1, -1, 2, 3, -1};
  brkui::columns(m_lists[2], {{9054, 50}, {9056, 70}, {9062, 80}, {9064, 150}});
  m_columns[3] = {0, 1, 3, -1, -1, 4, -1};
  brkui::columns(m_lists[3], {{9054, 50}, {9056, 70}, {9057, 70}, {9058, 70}, {9064, 110}});
  for (int k = 1; k < 4; ++k) brkui::show(m_lists[k], false);
  m_current = m_columns[0];
  FillCodeList(m_lists[0], 1);
  FillCodeList(m_lists[1], 0);
  if (m_extra) {
    FillEventList();
    if (!m_eventMode2) FillEventBreakList();
  }
  // UpdateKindButtons runs before UpdateButtons here and in OnKindChange, because the latter may
  // switch off the detail and event list buttons that the former has just set.
  ShowRemaining();
  UpdateKindButtons();
  UpdateButtons();
  Exchange(false);
  return true;
}

// The engine keeps hardware and software breaks in one numbered list, so each call walks all of it
// and keeps the kind asked for. A break that cannot be read is skipped.
void CRunBrkNCCodePage::FillCodeList(QTreeWidget* list, uint32_t hardware) {
  DlgEngine& e = DlgEng();
  const BreakListColumnMap& c = m_columns[hardware ? 0 : 1];
  // Without the blocker, clearing a list with a selection would run OnListItemChanged in the
  // middle of the refill. Since no signal arrives, UpdateButtons is called by hand at the end.
  const QSignalBlocker quiet(list);
  list->clear();
  for (int n = 0, total = e.ubGetBreakCount() & 0xFFFF; n < total; ++n) {
    UbBreakRecord r{};
    if (e.ubGetBreak(n, &r) != 0 || (r.hardware ? 1u : 0u) != hardware) continue;
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, r.enabled ? "enable" : "disable");
    item->setText(1, QString::fromStdString(BreakAddressDigits(r.address)));
    if (c.condition >= 0) item->setText(c.condition, r.conditionLink == 1 ? "Used" : "");
    item->setText(c.symbol, QString::fromLocal8Bit(BreakSymbolText(r.address).c_str()));
  }
  UpdateButtons();
}

void CRunBrkNCCodePage::FillEventList() {
  DlgEngine& e = DlgEng();
  QTreeWidget* list = m_lists[2];
  const QSignalBlocker quiet(list);
  list->clear();
  // The record and its hit count are kept together so that one swap moves both when the rows are
  // put in order.
  struct Slot {
    uint32_t ev[kDlgEventWords];
    uint32_t hits;
  } picked[2];
  int used = 0;
  // The loop ends after two events in use, which is all that picked can hold. An unused number
  // leaves the slot to be overwritten by the next read.
  for (uint32_t n = 1, max = uint32_t(e.utGetCodeEventMax()); n <= max && used < 2; ++n) {
    if (!readEvent(n, picked[used].ev)) continue;
    picked[used].hits = 0;
    e.utReadSeqHitCount(n, &picked[used].hits);
    ++used;
  }
  // With at most two rows a single swap is enough to sort them by address.
  if (used == 2 && picked[1].ev[5] < picked[0].ev[5]) std::swap(picked[0], picked[1]);
  for (int i = 0; i < used; ++i) {
    const uint32_t* ev = picked[i].ev;
    const TargetAddress a = addressOfWords(ev + 5);
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, ev[2] ? "enable" : "disable");
    item->setText(1, QString::fromStdString(BreakAddressDigits(a)));
    char b[32];
    // The pass count comes first and the hits so far follow in brackets: a pass count of 3 with
    // one hit gives "    3(    1)".
    std::snprintf(b, sizeof b, "%5d(%5d)", int(ev[25]), int(picked[i].hits));
    item->setText(2, b);
    item->setText(3, QString::fromLocal8Bit(BreakSymbolText(a).c_str()));
  }
  UpdateButtons();
}

// Unlike the other lists, this one keeps the full records in m_eventBreaks, because the columns do
// not show all that ChangeEventBreak needs. If the engine cannot deliver the records, the error is
// dropped and the list stays empty.
void CRunBrkNCCodePage::FillEventBreakList() {
  DlgEngine& e = DlgEng();
  QTreeWidget* list = m_lists[3];
  const QSignalBlocker quiet(list);
  list->clear();
  m_eventBreaks.clear();
  const int n = e.ubGetEventBreakCount();
  if (n > 0) {
    std::vector<uint32_t> buffer(size_t(n) * kDlgEventBreakWords);
    if (e.ubGetEventBreaks(uint32_t(n), buffer.data()) == 0) {
      for (int i = 0; i < n; ++i) {
        BreakKindRecord r;
        std::memcpy(r.w, buffer.data() + size_t(i) * kDlgEventBreakWords, sizeof r.w);
        // In address order; an equal address goes before the row it equals.
        const auto at = std::lower_bound(m_eventBreaks.begin(), m_eventBreaks.end(), r.w[1],
                                         [](const BreakKindRecord& x, uint32_t a) { return x.w[1] < a; });
        m_eventBreaks.insert(at, r);
      }
    } else {
      ErrorClear();
    }
  }
  for (size_t i = 0; i < m_eventBreaks.size(); ++i) {
    const BreakKindRecord& r = m_eventBreaks[i];
    const TargetAddress a = recordAddress(r);
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, r.w[0] == 1 ? "enable" : "disable");
    item->setText(1, QString::fromStdString(BreakAddressDigits(a)));
    char b[16];
    std::snprintf(b, sizeof b, "%08X", r.w[4]);
    item->setText(2, b);
    item->setText(3, QString::fromStdString(BreakAccessText(r.w[9])));
    item->setText(4, QString::fromLocal8Bit(BreakSymbolText(a).c_str()));
    // The row stores its index into m_eventBreaks. While OnDelete takes rows out, the row numbers
    // shift but this index still leads to the right record, as the vector is not touched until the
    // refill.
    item->setData(0, kRecordRole, int(i));
  }
  UpdateButtons();
}

// Hardware and software lists are refilled together because both come from the same engine list
// and the detail dialog can move a break from one kind to the other. The list of the current kind
// is filled last.
void CRunBrkNCCodePage::Refill(int kind) {
  switch (kind) {
    case 0: FillCodeList(m_lists[1], 0), FillCodeList(m_lists[0], 1); break;
    case 1: FillCodeList(m_lists[0], 1), FillCodeList(m_lists[1], 0); break;
    case 2: FillEventList(); break;
    default: FillEventBreakList(); break;
  }
}

void CRunBrkNCCodePage::ShowRemaining() {
  if (auto* l = kzui::find_control_as<QLabel>(this, 3936)) l->setText(QString::number(kBreakKindOps[m_kind].free()));
}

void CRunBrkNCCodePage::UpdateKindButtons() {
  brkui::show(kzui::find_control(this, 3940), m_kind == 3);
  brkui::enable(kzui::find_control(this, 3938), m_kind >= 0 && m_kind <= 3);
  brkui::show(kzui::find_control(this, 4175), RomPatchOffered() && m_kind == 0);
}

void CRunBrkNCCodePage::OnKindChange() {
  // The kind changes whatever the address field holds; a typed address is
  // taken (an error in it shown), an empty one is no error here.
  m_kind = std::max(0, m_pKind->currentIndex());
  if (auto* edit = kzui::find_control_as<QLineEdit>(this, 3932); edit && !edit->text().isEmpty()) Exchange(true);
  for (int k = 0; k < 4; ++k) brkui::show(m_lists[k], k == m_kind);
  // OnListItemChanged copies m_current to the shared column map, so it has to follow the kind
  // before the next selection is read.
  m_current = m_columns[m_kind];
  ShowRemaining();
  UpdateKindButtons();
  UpdateButtons();
  Exchange(false);
}

// Everything here depends on the list of the current kind, whichever list was just filled.
// Delete-all needs only rows, enable, disable and delete need a selection, and change needs
// exactly one selected row.
void CRunBrkNCCodePage::UpdateButtons() {
  QTreeWidget* list = m_lists[m_kind];
  const int selected = SelectedRowCount(list);
  EnableJump(selected == 1);
  const bool rows = list->topLevelItemCount() > 0;
  brkui::enable(kzui::find_control(this, 3947), rows);
  for (int id : {3946, 3944, 3945}) brkui::enable(kzui::find_control(this, id), rows && selected > 0);
  brkui::enable(kzui::find_control(this, 3948), rows && selected == 1);
  DlgEngine& e = DlgEng();
  // In this state the buttons for setting and editing are all switched off for every kind but
  // hardware breaks, overriding what was decided just above.
  if (e.ueIsMonitorId356() && e.ubGetConditionMode() == 1 && e.ugIsRunning() && m_kind >= 1) {
    for (int id : {3937, 3938, 3940, 3946, 3944, 3945, 3947, 3948}) brkui::enable(kzui::find_control(this, id), false);
  } else {
    brkui::enable(kzui::find_control(this, 3937), true);
  }
}

// Event break rows take the address from their stored record. Other rows have no record, so the
// text in column 1 is parsed back as hexadecimal, and that column must stay in a form the parser
// accepts. If parsing fails, the error is cleared and a zero address is returned.
TargetAddress CRunBrkNCCodePage::RowAddress(QTreeWidget* list, int row) const {
  if (const BreakKindRecord* r = RowRecord(list, row)) return recordAddress(*r);
  TargetAddress a{};
  CExprValue f;
  QTreeWidgetItem* item = list->topLevelItem(row);
  if (item && f.ExprValueSetTextWithPrefix(item->text(1).toStdString().c_str(), "H'") == 0) a = FieldAddress(f);
  else ErrorClear();
  return a;
}

// Returns null for the other three lists, for a missing row and for an index beyond the vector.
// The pointer goes into m_eventBreaks and is valid only until that vector is next changed.
const BreakKindRecord* CRunBrkNCCodePage::RowRecord(QTreeWidget* list, int row) const {
  QTreeWidgetItem* item = list->topLevelItem(row);
  if (list != m_lists[3] || !item) return nullptr;
  const QVariant v = item->data(0, kRecordRole);
  const int at = v.isValid() ? v.toInt() : -1;
  return at >= 0 && size_t(at) < m_eventBreaks.size() ? &m_eventBreaks[size_t(at)] : nullptr;
}

void CRunBrkNCCodePage::OnSet() {
  if (!Exchange(true)) return;
  // An error already pending is shown and stops the set, even if the address itself was read
  // without trouble.
  if (ErrorGetFirstCode() != 0) {
    ErrorsShow();
    return;
  }
  BreakKindRecord k;
  const TargetAddress a = FieldAddress(m_address);
  k.w[0] = 1;
  wordsOfAddress(a, k.w + 1);
  k.w[1] &= ~1u;
  if (m_kind == 3) {
    // An event break set from the main page matches the whole data address, ignores the access
    // size (3) and accepts both reads (1) and writes (2), hence 3 in word 9.
    k.w[7] = 0xFFFFFFFF;
    k.w[8] = 3;
    k.w[9] = 3;
    // The data mask -1 (an I64Value: status, low, high).
    k.w[16] = k.w[17] = 0xFFFFFFFFu;
  }
  if (kBreakKindOps[m_kind].set(k) != 0) {
    ErrorsShow();
    return;
  }
  Refill(m_kind);
  updateWindows();
  ShowRemaining();
  UpdateButtons();
}

void CRunBrkNCCodePage::OnDelete() {
  QTreeWidget* list = m_lists[m_kind];
  bool any = false;
  // Rows that the engine refused lose their selection; the others go.
  for (;;) {
    int row = -1;
    GetFirstSelectedRow(list, &row);
    if (row < 0) break;
    if (kBreakKindOps[m_kind].remove(RowAddress(list, row)) != 0) {
      list->topLevelItem(row)->setSelected(false);
      ErrorsShow();
      continue;
    }
    // Removing a selected row changes the selection; the blocker keeps OnListItemChanged from
    // replacing the address field during the loop.
    const QSignalBlocker quiet(list);
    delete list->takeTopLevelItem(row);
    any = true;
  }
  // The remaining rows still carry indices into the old vector, so both are rebuilt together.
  if (m_kind == 3) FillEventBreakList();
  if (any) {
    updateWindows();
    ShowRemaining();
  }
  UpdateButtons();
}

void CRunBrkNCCodePage::OnDeleteAll() {
  QTreeWidget* list = m_lists[m_kind];
  // Rows stay in place while the engine's breaks are removed, so row numbers and record indices
  // hold throughout; the list is emptied only afterwards.
  for (int row = 0; row < list->topLevelItemCount(); ++row)
    if (kBreakKindOps[m_kind].remove(RowAddress(list, row)) != 0) ErrorsShow();
  updateWindows();
  {
    const QSignalBlocker quiet(list);
    list->clear();
  }
  if (m_kind == 3) m_eventBreaks.clear();
  ShowRemaining();
  UpdateButtons();
}

void CRunBrkNCCodePage::OnEnable() {
  QTreeWidget* list = m_lists[m_kind];
  bool any = false;
  for (int row = 0; row < list->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (!item->isSelected()) continue;
    // The stored record's state word follows the button, since ChangeEventBreak reads the state
    // from there and not from the text in the row.
    if (const BreakKindRecord* r = RowRecord(list, row)) const_cast<BreakKindRecord*>(r)->w[0] = 1;
    if (kBreakKindOps[m_kind].enable(RowAddress(list, row)) != 0) ErrorsShow();
    else item->setText(0, "enable"), any = true;
  }
  if (any) updateWindows();
  UpdateButtons();
}

void CRunBrkNCCodePage::OnDisable() {
  QTreeWidget* list = m_lists[m_kind];
  bool any = false;
  for (int row = 0; row < list->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (!item->isSelected()) continue;
    // A state word of -1 means disabled; ChangeEventBreak tests for exactly this value.
    if (const BreakKindRecord* r = RowRecord(list, row)) const_cast<BreakKindRecord*>(r)->w[0] = uint32_t(-1);
    if (kBreakKindOps[m_kind].disable(RowAddress(list, row)) != 0) ErrorsShow();
    else item->setText(0, "disable"), any = true;
  }
  if (any) updateWindows();
  UpdateButtons();
}

void CRunBrkNCCodePage::ChangeCodeBreak(const TargetAddress& rowAddress) {
  DlgEngine& e = DlgEng();
  UbBreakRecord found{};
  bool have = false;
  // The loop stops on the first match, so found still holds that break's record afterwards. The
  // record is then reused for the set, which keeps the fields that the dialog does not edit.
  for (int n = 0, total = e.ubGetBreakCount() & 0xFFFF; n < total && !have; ++n)
    have = e.ubGetBreak(n, &found) == 0 && found.address.offset == rowAddress.offset;
  if (!have) {
    ErrorPush(kErrTooMany);
    ErrorsShow();
    return;
  }
  CBreakDetailDlg dlg(this);
  dlg.m_address.ExprValueSetAddress(found.address);
  dlg.m_kind = found.hardware ? 1 : 0;
  dlg.m_condition = found.conditionLink ? 1 : 0;
  if (dlg.do_modal() != kzui::kIdOk) return;
  m_address = dlg.m_address;
  Exchange(false);
  // The state is saved before the set and applied again by a separate disable call, which uses the
  // new address from the dialog.
  const uint32_t wasEnabled = found.enabled;
  found.address = FieldAddress(dlg.m_address);
  found.hardware = uint32_t(dlg.m_kind);
  // An edited break starts counting afresh, so its hit count is put back to zero.
  found.hitCount[0] = 0;
  found.conditionNumber = 0;
  found.conditionLink = uint32_t(dlg.m_condition);
  if (e.ubSetBreak(&found) != 0) {
    ErrorsShow();
  } else if (wasEnabled == 0 && e.ubDisableBreak(&found.address) != 0) {
    ErrorsShow();
  }
  if (m_kind == 1) Refill(1);
  else FillCodeList(m_lists[1], 0), FillEventList(), FillCodeList(m_lists[0], 1);
  updateWindows();
  ShowRemaining();
}

void CRunBrkNCCodePage::ChangeCodeEvent(const TargetAddress& rowAddress) {
  DlgEngine& e = DlgEng();
  uint32_t ev[kDlgEventWords];
  uint32_t number = 0;
  // The scan stops as soon as number is set, which leaves ev holding the matching event for the
  // dialog fields below.
  for (uint32_t n = 1, max = uint32_t(e.utGetCodeEventMax()); n <= max && !number; ++n)
    if (readEvent(n, ev) && (ev[5] & ~1u) == (rowAddress.offset & ~1u)) number = n;
  if (!number) {
    ErrorPush(kErrTooMany);
    ErrorsShow();
    return;
  }
  CBreakPointDetailDlg dlg(this);
  dlg.m_address.ExprValueSetAddress(addressOfWords(ev + 5));
  // The dialog counts events from 0 and the engine from 1, so event 1 is passed as 0. OnDetail
  // passes -1 for an event that has no number yet.
  dlg.m_eventNumber = int(number) - 1;
  dlg.m_mask.ExprValueSetWord(ev[8]);
  dlg.m_passCount.ExprValueSetWord(ev[25]);
  dlg.m_condition = ev[37] ? 1 : 0;
  if (dlg.do_modal() != kzui::kIdOk) return;
  m_address = dlg.m_address;
  Exchange(false);
  const TargetAddress a = FieldAddress(dlg.m_address);
  // Any other event already at the new address is cancelled first, so that two events do not share
  // it. The event being edited is skipped, because it is overwritten under its own number. The
  // cancel is the last term of the condition and runs only when the others hold.
  for (uint32_t n = 1, max = uint32_t(e.utGetCodeEventMax()); n <= max; ++n) {
    uint32_t other[kDlgEventWords];
    if (n != number && readEvent(n, other) && (other[5] & ~1u) == (a.offset & ~1u) && e.utCancelCodeEvents(1, &n) != 0)
      ErrorsShow();
  }
  uint32_t fresh[kDlgEventWords];
  buildEvent(fresh, number, ev[2], a, dlg.m_mask.ExprValueGetLowWord(), dlg.m_passCount.ExprValueGetLowWord(),
             uint32_t(dlg.m_condition));
  if (e.utSetCodeEvent(fresh) != 0) {
    ErrorsShow();
    return;
  }
  FillCodeList(m_lists[0], 1);
  FillEventList();
  updateWindows();
  ShowRemaining();
}

// The event break record of the event break dialog's fields.
static BreakKindRecord eventBreakOf(const CEventBreakDetailDlg& d, uint32_t state) {
  // Shared by the detail and change paths. ChangeEventBreak unpacks the same words in the opposite
  // direction, so the two must be kept in step.
  BreakKindRecord k;
  const TargetAddress a = FieldAddress(d.m_breakAddress), data = FieldAddress(d.m_dataAddress);
  k.w[0] = state;
  wordsOfAddress(a, k.w + 1);
  k.w[1] &= ~1u;
  wordsOfAddress(data, k.w + 4);
  k.w[7] = FieldAddress(d.m_addressMask).offset;
  // Code 3 stands for any size; otherwise the dialog's index picks a code from kBreakSizes. The
  // clamp keeps an index such as -1 inside the table by turning it into 0.
  k.w[8] = d.m_ignoreSize ? 3u : uint32_t(kBreakSizes[std::clamp(d.m_size, 0, 2)].code);
  k.w[9] = uint32_t((d.m_read ? 1 : 0) | (d.m_write ? 2 : 0));
  // The three-way choice is split over two words: 0 gives 0 and 0, 1 gives 1 and 0, and 2 gives 1
  // and 1.
  k.w[10] = d.m_compare != 0 ? 1 : 0;
  k.w[11] = d.m_compare == 2 ? 1 : 0;
  const I64Value v = d.m_data.ExprValueGetI64(), m = d.m_dataMask.ExprValueGetI64();
  // Each I64Value is three words long (status, low, high), so 12 bytes are copied: the value fills
  // words 12 to 14 and the mask words 15 to 17.
  std::memcpy(k.w + 12, &v, 12);
  std::memcpy(k.w + 15, &m, 12);
  return k;
}

void CRunBrkNCCodePage::ChangeEventBreak(const BreakKindRecord& old) {
  CEventBreakDetailDlg dlg(this);
  dlg.m_breakAddress.ExprValueSetAddress(recordAddress(old));
  dlg.m_dataAddress.ExprValueSetAddress(addressOfWords(old.w + 4));
  {
    TargetAddress mask{};
    mask.offset = old.w[7];
    dlg.m_addressMask.ExprValueSetAddress(mask);
  }
  dlg.m_read = (old.w[9] & 1) ? 1 : 0;
  dlg.m_write = (old.w[9] & 2) ? 1 : 0;
  dlg.m_ignoreSize = old.w[8] == 3 ? 1 : 0;
  // A size code missing from the table, like the any-size code, falls back to the first entry so
  // that the dialog always gets a valid index.
  dlg.m_size = old.w[8] == 3 ? 0 : std::max(0, BreakSizeIndex(int32_t(old.w[8])));
  dlg.m_compare = old.w[10] == 0 ? 0 : (old.w[11] ? 2 : 1);
  I64Value v{}, m{};
  std::memcpy(&v, old.w + 12, 12);
  std::memcpy(&m, old.w + 15, 12);
  dlg.m_data.ExprValueSetI64(v);
  dlg.m_dataMask.ExprValueSetI64(m);
  if (dlg.do_modal() != kzui::kIdOk) return;
  const BreakKindOps& ops = kBreakKindOps[3];
  // The old break goes first, so its slot is free for the new one even when all are taken. From
  // here on a failed set has to bring the old one back.
  if (ops.remove(recordAddress(old)) != 0) ErrorsShow();
  const BreakKindRecord fresh = eventBreakOf(dlg, old.w[0]);
  if (ops.set(fresh) != 0) {
    // Never lose the old break: set it again with its state.
    ErrorsShow();
    if (ops.set(old) == 0 && old.w[0] == uint32_t(-1)) ops.disable(recordAddress(old));
    ErrorsShow();
  } else if (old.w[0] == uint32_t(-1) && ops.disable(recordAddress(fresh)) != 0) {
    ErrorsShow();
  }
  FillEventBreakList();
  updateWindows();
  ShowRemaining();
}

void CRunBrkNCCodePage::OnChange() {
  QTreeWidget* list = m_lists[m_kind];
  int row = -1;
  GetFirstSelectedRow(list, &row);
  if (row < 0 || !Exchange(true)) return;
  // The event break record is passed as a copy, because FillEventBreakList empties m_eventBreaks
  // before ChangeEventBreak returns and a reference into the vector would then dangle.
  if (m_kind <= 1) ChangeCodeBreak(RowAddress(list, row));
  else if (m_kind == 2) ChangeCodeEvent(RowAddress(list, row));
  else if (const BreakKindRecord* r = RowRecord(list, row)) ChangeEventBreak(BreakKindRecord(*r));
  UpdateButtons();
}

void CRunBrkNCCodePage::OnDetail() {
  if (!Exchange(true)) return;
  DlgEngine& e = DlgEng();
  if (m_kind <= 1) {
    CBreakDetailDlg dlg(this);
    dlg.m_address = m_address;
    // The dialog uses 1 for hardware and 0 for software, the reverse of the page's kind numbers.
    dlg.m_kind = m_kind == 0 ? 1 : 0;
    if (dlg.do_modal() == kzui::kIdOk) {
      m_address = dlg.m_address;
      Exchange(false);
      UbBreakRecord r{};
      r.address = FieldAddress(m_address);
      r.hardware = uint32_t(dlg.m_kind);
      r.conditionLink = uint32_t(dlg.m_condition);
      if (e.ubSetBreak(&r) != 0) ErrorsShow();
      else updateWindows();
      if (m_kind == 0) FillCodeList(m_lists[1], 0), FillEventList(), FillCodeList(m_lists[0], 1);
      else Refill(1);
      ShowRemaining();
    }
  } else if (m_kind == 2) {
    CBreakPointDetailDlg dlg(this);
    dlg.m_address = m_address;
    dlg.m_eventNumber = -1;
    if (dlg.do_modal() == kzui::kIdOk) {
      m_address = dlg.m_address;
      Exchange(false);
      const TargetAddress a = FieldAddress(m_address);
      uint32_t number = 0;
      // The number is chosen as in codeEventSet, with the last free one taken unless an event is
      // already at the address. Here bit 0 is ignored in the comparison, and a matching event is
      // overwritten under its number without a cancel.
      for (uint32_t n = 1, max = uint32_t(e.utGetCodeEventMax()); n <= max; ++n) {
        uint32_t ev[kDlgEventWords];
        if (!readEvent(n, ev)) {
          number = n;
          continue;
        }
        if ((ev[5] & ~1u) == (a.offset & ~1u)) {
          number = n;
          break;
        }
      }
      if (!number) {
        ErrorPush(kErrTooMany);
        ErrorsShow();
      } else {
        uint32_t ev[kDlgEventWords];
        buildEvent(ev, number, 1, a, dlg.m_mask.ExprValueGetLowWord(), dlg.m_passCount.ExprValueGetLowWord(),
                   uint32_t(dlg.m_condition));
        if (e.utSetCodeEvent(ev) != 0) ErrorsShow();
        else updateWindows();
        FillCodeList(m_lists[0], 1);
        FillEventList();
        ShowRemaining();
      }
    }
  } else {
    CEventBreakDetailDlg dlg(this);
    dlg.m_breakAddress = m_address;
    // A new event break opens with a blank data address and with the access size ignored.
    dlg.m_dataAddress.empty = 1;
    dlg.m_ignoreSize = 1;
    if (dlg.do_modal() == kzui::kIdOk) {
      m_address = dlg.m_breakAddress;
      Exchange(false);
      if (kBreakKindOps[3].set(eventBreakOf(dlg, 1)) != 0) ErrorsShow();
      FillEventBreakList();
      updateWindows();
      ShowRemaining();
    }
  }
  UpdateButtons();
}

void CRunBrkNCCodePage::OnEventList() {
  if (ShowEventList() == 0) {
    FillEventBreakList();
    ShowRemaining();
  }
}

void CRunBrkNCCodePage::OnRomPatch() {
  CRomPatchDlg dlg(this);
  if (dlg.do_modal() == kzui::kIdOk) {
    FillCodeList(m_lists[0], 1);
    ShowRemaining();
  }
}

void CRunBrkNCCodePage::OnListItemChanged() {
  // The column map is shared by the lists, so it must be set for this one before the row is read.
  // If no row can be read, the address field keeps its content.
  BreakListColumns = m_current;
  if (ReadSelectedBreakRow(m_lists[m_kind], &m_selection)) {
    m_address.ExprValueSetAddress(m_selection.address);
    m_address.empty = 0;
    Exchange(false);
  }
  UpdateButtons();
}

// ---- Emulator data page ----

CRunBrkNCDataPage::CRunBrkNCDataPage(CRunBrkSheet* sheet) : CRunBrkPage(brkui::str(8209), sheet) {
  kzui::set_control_id(this, 2290);
  m_address.empty = 1;
}

void CRunBrkNCDataPage::build() {
  auto* v = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  top->addWidget(brkui::label(this, 3949, "ﾌﾞﾚｰｸｱﾄﾞﾚｽ(&B):"), 0, 0);
  top->addWidget(brkui::edit(this, 3950), 0, 1);
  auto* remain = new QHBoxLayout;
  remain->addWidget(brkui::label(this, 3951, "残り個数:"));
  remain->addWidget(brkui::with(new QLabel(this), 3952));
  remain->addStretch(1);
  top->addLayout(remain, 1, 1);
  auto* set = brkui::button(this, 3953, "設定(&S)");
  set->setDefault(true);
  auto* detail = brkui::button(this, 3954, "詳細(&I)...");
  top->addWidget(set, 0, 2);
  top->addWidget(detail, 1, 2);
  v->addLayout(top);
  auto* box = brkui::group(this, 3955, "ﾌﾞﾚｰｸﾘｽﾄ(&L)");
  auto* bh = new QHBoxLayout(box);
  m_pList = brkui::list(box, 3956);
  bh->addWidget(m_pList, 1);
  bh->addLayout(brkui::listButtons(box, 3957, 5, [this](int i) {
    switch (i) {
      case 0: OnEnable(); break;
      case 1: OnDisable(); break;
      case 2: OnDelete(); break;
      case 3: OnDeleteAll(); break;
      default: OnChange(); break;
    }
  }));
  v->addWidget(box, 1);
  connect(set, &QPushButton::clicked, this, [this] { OnSet(); });
  connect(detail, &QPushButton::clicked, this, [this] { OnDetail(); });
  connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { OnListItemChanged(); });
}

bool CRunBrkNCDataPage::Exchange(bool save) {
  CDataExchange dx{this, save};
  return DDX_ValueField(dx, 3950, m_address) && !dx.failed;
}

bool CRunBrkNCDataPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  TakeInitialAddress(m_address);
  ShowRemaining();
  // Access is in column 2 here and the symbol in column 3; the remaining items have no column.
  m_columns = {0, 1, 2, -1, -1, 3, -1};
  brkui::columns(m_pList, {{9054, 50}, {9056, 70}, {9058, 70}, {9064, 150}});
  RefreshList();
  UpdateButtons();
  Exchange(false);
  return true;
}

void CRunBrkNCDataPage::SetColumnMap() { BreakListColumns = m_columns; }

// The emulator has two data break units, so the number left is 2 less the breaks in use: with one
// set, 1 is shown.
void CRunBrkNCDataPage::ShowRemaining() {
  if (auto* l = kzui::find_control_as<QLabel>(this, 3952))
    l->setText(QString::number(2 - (DlgEng().ubGetDataBreakCount() & 0xFFFF)));
}

void CRunBrkNCDataPage::RefreshList() {
  DlgEngine& e = DlgEng();
  const QSignalBlocker quiet(m_pList);
  m_pList->clear();
  m_rows.clear();
  for (int n = 0, total = e.ubGetDataBreakCount() & 0xFFFF; n < total; ++n) {
    UbBreakRecord r{};
    e.ubGetDataBreak(n, &r);
    auto* item = new QTreeWidgetItem(m_pList);
    item->setText(0, r.enabled ? "enable" : "disable");
    item->setText(1, QString::fromStdString(BreakAddressDigits(r.address)));
    item->setText(2, QString::fromStdString(BreakAccessText(r.access)));
    item->setText(3, QString::fromLocal8Bit(BreakSymbolText(r.address).c_str()));
    // The index leads from the row to its full record in m_rows. Both are rebuilt on every
    // refresh, so they always match.
    item->setData(0, kRecordRole, int(m_rows.size()));
    m_rows.push_back(r);
  }
  UpdateButtons();
  ShowRemaining();
}

void CRunBrkNCDataPage::UpdateButtons() {
  const int selected = SelectedRowCount(m_pList);
  EnableJump(selected == 1);
  const bool rows = m_pList->topLevelItemCount() > 0;
  brkui::enable(kzui::find_control(this, 3960), rows);
  for (int id : {3959, 3957, 3958}) brkui::enable(kzui::find_control(this, id), rows && selected > 0);
  brkui::enable(kzui::find_control(this, 3961), rows && selected == 1);
}

// A data break of any access and any data at the address.
static UbBreakRecord plainDataBreak(UbBreakRecord r, const TargetAddress& a) {
  // The record comes in by value, and fields not assigned here keep what the caller passed. OnSet
  // passes the last selection, while detailedDataBreak starts from a zeroed record.
  r.address = a;
  r.enabled = 1;
  r.access = 3;
  r.valueCompare = 0;
  r.dataValue = I64Value{};
  // The order is status, low, high: a status of 0 with all 64 mask bits set.
  r.dataMask = I64Value{0, 0xFFFFFFFFu, 0xFFFFFFFFu};
  r.dataSize = 0;
  r.dataCompare = 0;
  r.word18 = 0;
  r.conditionLink = r.conditionNumber = 0;
  return r;
}

void CRunBrkNCDataPage::OnSet() {
  if (!Exchange(true)) return;
  if (ErrorGetFirstCode() != 0) {
    ErrorsShow();
    return;
  }
  UbBreakRecord r = plainDataBreak(m_selection, FieldAddress(m_address));
  if (DlgEng().ubSetDataBreak(&r) != 0) ErrorsShow();
  else updateWindows();
  RefreshList();
}

void CRunBrkNCDataPage::OnDelete() {
  // The shared column map may still describe a list on the other page, so it is set again before
  // the selected rows are read. Enable and disable do the same.
  SetColumnMap();
  ApplyToSelectedBreaks(&DlgEngine::ubDeleteDataBreak, m_pList);
  RefreshList();
}
void CRunBrkNCDataPage::OnEnable() {
  SetColumnMap();
  ApplyToSelectedBreaks(&DlgEngine::ubEnableDataBreak, m_pList);
  RefreshList();
}
void CRunBrkNCDataPage::OnDisable() {
  SetColumnMap();
  ApplyToSelectedBreaks(&DlgEngine::ubDisableDataBreak, m_pList);
  RefreshList();
}
void CRunBrkNCDataPage::OnDeleteAll() {
  if (DlgEng().DeleteAllDataBreaks() != 0) ErrorsShow();
  updateWindows();
  RefreshList();
}

// The record of the data break dialog's fields.
static UbBreakRecord detailedDataBreak(const CDataBreakDetailDlg& d) {
  UbBreakRecord r = plainDataBreak(UbBreakRecord{}, FieldAddress(d.m_address));
  // Read is bit 0 and write is bit 1, so both together give 3. OnChange takes the two bits apart
  // in the same way.
  r.access = uint32_t((d.m_read == 1 ? 1 : 0) | (d.m_write == 1 ? 2 : 0));
  r.dataSize = kBreakSizes[std::clamp(d.m_size, 0, 2)].code;
  r.valueCompare = uint32_t(d.m_match);
  r.dataValue = d.m_data.ExprValueGetI64();
  r.dataMask = d.m_dataMask.ExprValueGetI64();
  return r;
}

void CRunBrkNCDataPage::OnChange() {
  int row = -1;
  GetFirstSelectedRow(m_pList, &row);
  QTreeWidgetItem* item = row >= 0 ? m_pList->topLevelItem(row) : nullptr;
  const QVariant v = item ? item->data(0, kRecordRole) : QVariant();
  // With no selected row the variant is invalid and nothing happens; the index is also checked
  // against m_rows before use.
  if (!v.isValid() || size_t(v.toInt()) >= m_rows.size()) return;
  // A copy is taken because the record is needed after the dialog, both to delete the old break
  // and to restore it.
  const UbBreakRecord old = m_rows[size_t(v.toInt())];
  CDataBreakDetailDlg dlg(this);
  dlg.m_address.ExprValueSetAddress(old.address);
  dlg.m_read = (old.access & 1) ? 1 : 0;
  dlg.m_write = (old.access & 2) ? 1 : 0;
  dlg.m_size = std::max(0, BreakSizeIndex(old.dataSize));
  dlg.m_match = old.valueCompare ? 1 : 0;
  dlg.m_data.ExprValueSetI64(old.dataValue);
  dlg.m_dataMask.ExprValueSetI64(old.dataMask);
  if (dlg.do_modal() != kzui::kIdOk) return;
  DlgEngine& e = DlgEng();
  TargetAddress oldAddress = old.address;
  // With both units in use there would be no room for the new break, so the old one is deleted
  // before the set.
  if (e.ubDeleteDataBreak(&oldAddress) != 0) ErrorsShow();
  UbBreakRecord fresh = detailedDataBreak(dlg);
  if (e.ubSetDataBreakEx(&fresh, 0) != 0) {
    // Never lose the old break: set it again with its state.
    ErrorsShow();
    UbBreakRecord again = old;
    if (e.ubSetDataBreakEx(&again, 0) == 0 && old.enabled != 1) e.ubDisableDataBreak(&oldAddress);
    ErrorsShow();
  } else {
    // The new break gets the old one's state: if that was not enabled, this one is disabled at its
    // new address.
    if (old.enabled != 1 && e.ubDisableDataBreak(&fresh.address) != 0) ErrorsShow();
    updateWindows();
  }
  RefreshList();
}

void CRunBrkNCDataPage::OnDetail() {
  if (!Exchange(true)) return;
  CDataBreakDetailDlg dlg(this);
  dlg.m_address = m_address;
  // A new data break is offered for both reads and writes.
  dlg.m_read = dlg.m_write = 1;
  if (dlg.do_modal() != kzui::kIdOk) return;
  m_address = dlg.m_address;
  Exchange(false);
  UbBreakRecord r = detailedDataBreak(dlg);
  if (DlgEng().ubSetDataBreakEx(&r, 0) != 0) ErrorsShow();
  else updateWindows();
  RefreshList();
}

void CRunBrkNCDataPage::OnListItemChanged() {
  SetColumnMap();
  if (ReadSelectedBreakRow(m_pList, &m_selection)) {
    m_address.ExprValueSetAddress(m_selection.address);
    m_address.empty = 0;
    Exchange(false);
  }
  UpdateButtons();
}

