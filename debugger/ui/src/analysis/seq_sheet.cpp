// The sequence sheet and its page (see the header).
#include "kzdbgui/seq_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

#include "../../breaks/break_controls.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/break_sheet.h"
#include "kzdbgui/utilities.h"
#include "kzdbgui/value_exchange.h"

namespace {

// Edits a four-position sequence of code or data events on a property page and passes it to the
// target as flat arrays of 32-bit words. Opening the page reads the target into m_levels,
// m_address and m_kind, and Exchange then carries those between members and controls. Set checks
// the fields, swaps the sequence in the target and puts the former levels back on refusal; Delete
// works from the listed rows and the target's slot numbers instead. ListTarget rebuilds the list
// and m_rows together from the target, so a row index is valid for both. Position 0 is RESTART and
// 1 to 3 are the levels in all of these arrays.
constexpr uint16_t kSeqErrSameAddress = 297, kSeqErrTooMany = 295;
constexpr uint32_t kSeqAskCancelRest = 8311, kSeqStrCode = 9070, kSeqStrData = 9310;
constexpr int kSeqList = 4029;
// Per position: group, kind combo, address edit, details button.
constexpr int kSeqPositionIds[4][4] = {{4018, 4019, 4020, 4021}, {4002, 4003, 4004, 4005}, {4007, 4008, 4009, 4010},
                               {4012, 4013, 4014, 4015}};
const char* const kSeqNames[4] = {"RESTART", "LEVEL1", "LEVEL2", "LEVEL3"};

QComboBox* seqCombo(QWidget* page, int position) { return kzui::find_control_as<QComboBox>(page, kSeqPositionIds[position][1]); }
QTreeWidget* seqList(QWidget* page) { return kzui::find_control_as<QTreeWidget>(page, kSeqList); }

// Kind 2 is a data condition and uses dataAddress; every other kind uses codeAddress. Reading the
// wrong one would give an address that was never filled from the record.
TargetAddress addressOf(const AnlEventCondition& c) { return c.kind == 2 ? c.dataAddress : c.codeAddress; }

}  // namespace

// Packs a level into words: 0 state, 1 kind, 2 pass count, the address from word 3, and for data
// conditions mask, size, access, compare and compareNot in 6 to 10. AnlSeqLevelOf must be changed
// along with this, since it unpacks the same positions.
AnlSeqRecord AnlSeqRecordOf(const AnlSeqLevel& l) {
  // Zero-filled first, so the words from 6 on stay 0 for a code condition.
  AnlSeqRecord w{};
  const AnlEventCondition& c = l.condition;
  w[0] = uint32_t(l.state), w[1] = c.kind, w[2] = c.passCount;
  brkui::wordsOfAddress(addressOf(c), &w[3]);
  if (c.kind == 2) {
    w[6] = c.addressMask, w[7] = c.sizeCode, w[8] = c.access, w[9] = c.compare, w[10] = c.compareNot;
    // Twelve bytes are three words, so the data takes 11 to 13 and its mask 14 to 16.
    std::memcpy(&w[11], &c.data, 12);
    std::memcpy(&w[14], &c.dataMask, 12);
  }
  return w;
}

// The position is not part of the record, so the caller supplies it.
AnlSeqLevel AnlSeqLevelOf(int position, const AnlSeqRecord& w) {
  AnlSeqLevel l;
  l.position = position;
  l.state = int32_t(w[0]);
  AnlEventCondition& c = l.condition;
  // Any kind word other than 2 is taken as code, so the rest of the page meets just the values 1
  // and 2.
  c.kind = w[1] == 2 ? 2 : 1, c.passCount = w[2];
  (c.kind == 2 ? c.dataAddress : c.codeAddress) = brkui::addressOfWords(&w[3]);
  if (c.kind == 2) {
    c.addressMask = w[6], c.sizeCode = w[7], c.access = w[8], c.compare = w[9], c.compareNot = w[10];
    std::memcpy(&c.data, &w[11], 12);
    std::memcpy(&c.dataMask, &w[14], 12);
  }
  return l;
}

// ---- The page ----

CAnlSeqXICEP2Page::CAnlSeqXICEP2Page() : kzui::PropertyPage(brkui::text("ｼｰｹﾝｽ")) {
  kzui::set_control_id(this, 2293);
  // Each position starts out blank, and blank is accepted as input because a sequence need not use
  // all four.
  for (int p = 0; p < 4; ++p) {
    m_address[p].allowEmpty = 1;
    m_address[p].ExprValueSetEmpty(1);
    m_levels[p].position = p;
  }
}

void CAnlSeqXICEP2Page::build() {
  auto* top = new QHBoxLayout(this);
  auto* diagram = brkui::group(this, 3999, "ｼｰｹﾝｻ");
  auto* d = new QGridLayout(diagram);
  auto* start = brkui::label(diagram, 4000, "START");
  start->setAlignment(Qt::AlignCenter);
  d->addWidget(start, 0, 0);
  const int arrows[4] = {4001, 4006, 4011, 4016};
  // Builds one position's box from its row in kSeqPositionIds and puts it in the given grid row.
  auto position = [&](int p, int row) {
    auto* g = brkui::group(diagram, kSeqPositionIds[p][0], p == 0 ? "RESTART(&R)" : p == 1 ? "LEVEL1(&1)" : p == 2 ? "LEVEL2(&2)" : "LEVEL3(&3)");
    auto* h = new QHBoxLayout(g);
    h->addWidget(brkui::combo(g, kSeqPositionIds[p][1]));
    QLineEdit* address = brkui::edit(g, kSeqPositionIds[p][2]);
    address->setMinimumWidth(address->fontMetrics().horizontalAdvance(QStringLiteral("H'00000000")) + 16);
    h->addWidget(address, 1);
    auto* more = brkui::button(g, kSeqPositionIds[p][3], "...");
    more->setMaximumWidth(32);
    h->addWidget(more);
    d->addWidget(g, row, 0);
    // The position is captured by value, because this runs on a click long after build has
    // returned.
    connect(more, &QPushButton::clicked, this, [this, p] { OnDetails(p); });
  };
  // Level p sits in grid row 2p with its arrow in the row above: LEVEL2 in row 4, its arrow in row
  // 3.
  for (int p = 1; p <= 3; ++p) {
    d->addWidget(AnlArrowWidget(diagram, arrows[p - 1], false), 2 * p - 1, 0, Qt::AlignHCenter);
    position(p, 2 * p);
  }
  d->addWidget(AnlArrowWidget(diagram, arrows[3], false), 7, 0, Qt::AlignHCenter);
  auto* end = brkui::label(diagram, 4017, "END");
  end->setAlignment(Qt::AlignCenter);
  d->addWidget(end, 8, 0);
  // RESTART goes in row 9, below END; the tall arrow in column 1 spans rows 2 to 9 to join it to
  // LEVEL1.
  position(0, 9);
  d->addWidget(AnlArrowWidget(diagram, 4022, true), 2, 1, 8, 1);
  top->addWidget(diagram);
  auto* right = new QVBoxLayout;
  auto* state = new QHBoxLayout;
  state->addWidget(brkui::label(this, 4024, "状態制御:"));
  state->addWidget(brkui::radio(this, 4025, "有効(&E)"));
  state->addWidget(brkui::radio(this, 4026, "無効(&D)"));
  state->addStretch(1);
  auto* set = brkui::button(this, 4027, "設定(&S)");
  set->setDefault(true);
  state->addWidget(set);
  right->addLayout(state);
  auto* settings = brkui::group(this, 4028, "設定内容(&L)");
  auto* sv = new QVBoxLayout(settings);
  auto* list = brkui::list(settings, kSeqList);
  // Six columns, in the order in which ListTarget fills its cells.
  brkui::columns(list, {{9312, 100}, {9060, 50}, {9054, 50}, {9056, 80}, {9062, 100}, {9064, 150}});
  sv->addWidget(list, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(brkui::button(settings, 4030, "ｲﾍﾞﾝﾄﾘｽﾄ(&V)..."));
  buttons->addWidget(brkui::button(settings, 4031, "削除(&T)"));
  sv->addLayout(buttons);
  right->addWidget(settings, 1);
  top->addLayout(right, 1);
  connect(set, &QPushButton::clicked, this, [this] { OnSet(); });
  connect(kzui::find_control_as<QPushButton>(this, 4030), &QPushButton::clicked, this, [this] { OnEventList(); });
  connect(kzui::find_control_as<QPushButton>(this, 4031), &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

// With save set it reads the controls into the members, otherwise it writes them out. It stops at
// the first address field that fails, so positions before it are already stored when false comes
// back; callers give up at that point.
bool CAnlSeqXICEP2Page::Exchange(bool save) {
  auto* on = kzui::find_control_as<QAbstractButton>(this, 4025);
  auto* off = kzui::find_control_as<QAbstractButton>(this, 4026);
  if (save) m_disabled = off->isChecked() ? 1 : 0;
  else on->setChecked(m_disabled == 0), off->setChecked(m_disabled == 1);
  CDataExchange dx{this, save};
  for (int p = 0; p < 4; ++p) {
    // A combo with no selection reports -1, which is stored as 0, the code entry.
    if (save) m_kind[p] = std::max(0, seqCombo(this, p)->currentIndex());
    else seqCombo(this, p)->setCurrentIndex(m_kind[p]);
    if (!DDX_ValueField(dx, uint32_t(kSeqPositionIds[p][2]), m_address[p]) || dx.failed) return false;
  }
  return true;
}

// Blanks the members alone; the controls follow at the next Exchange(false).
void CAnlSeqXICEP2Page::ResetPosition(int p) {
  m_levels[p] = AnlSeqLevel{};
  m_levels[p].position = p;
  m_address[p].ExprValueSetEmpty(1);
  m_kind[p] = 0;
}

void CAnlSeqXICEP2Page::ReadFields() {
  DlgEngine& e = DlgEng();
  for (int p = 0; p < 4; ++p) {
    AnlSeqRecord r{};
    int state = 0;
    // A position that can't be read is blanked and its error shown, and the others are still read.
    if (e.utGetSeqLevel(uint32_t(p), r.data(), &state) != 0) {
      ResetPosition(p);
      ErrorsShow();
      continue;
    }
    m_levels[p] = AnlSeqLevelOf(p, r);
    m_address[p].ExprValueSetAddress(addressOf(m_levels[p].condition));
    m_address[p].ExprValueSetEmpty(0);
    m_kind[p] = m_levels[p].condition.kind == 2 ? 1 : 0;
    // One flag serves the whole sequence. Each readable position overwrites it, so the last one
    // read decides; if none can be read it keeps its value.
    m_disabled = state != 1 ? 1 : 0;
  }
}

void CAnlSeqXICEP2Page::ListTarget() {
  QTreeWidget* list = seqList(this);
  list->clear();
  m_rows.clear();
  DlgEngine& e = DlgEng();
  // LEVEL1-3 first, then RESTART.
  for (int p : {1, 2, 3, 0}) {
    AnlSeqRecord r{};
    int state = 0;
    // Unreadable positions get no row, so a row index is not a position. With LEVEL1 and RESTART
    // alone, RESTART is row 1; the position kept in m_rows tells which it is.
    if (e.utGetSeqLevel(uint32_t(p), r.data(), &state) != 0) continue;
    AnlSeqLevel l = AnlSeqLevelOf(p, r);
    // The state reported beside the record replaces the one unpacked from word 0.
    l.state = state;
    const AnlEventCondition& c = l.condition;
    auto* item = new QTreeWidgetItem(list);
    char hex[16], pass[16];
    std::snprintf(hex, sizeof hex, "%08X", addressOf(c).offset);
    std::snprintf(pass, sizeof pass, "%d", int(c.passCount));
    std::string symbol;
    // An address without a symbol just leaves the last cell blank, so the lookup's error is
    // dropped rather than shown.
    if (e.VarEngineEvalText(addressOf(c), &symbol) != 0) symbol.clear();
    ErrorClear();
    const QString cells[6] = {QString::fromLatin1(kSeqNames[p]), QString::fromLatin1(c.kind == 2 ? "Data" : "Code"),
                              QString::fromLatin1(l.state == 1 ? "enable" : "disable"), QString::fromLatin1(hex),
                              p == 0 ? QString() : QString::fromLatin1(pass), QString::fromStdString(symbol)};
    for (int i = 0; i < 6; ++i) item->setText(i, cells[i]);
    m_rows.push_back(l);
  }
  ErrorClear();
  UpdateButtons();
}

void CAnlSeqXICEP2Page::UpdateButtons() {
  brkui::enable(kzui::find_control(this, 4031), !seqList(this)->selectedItems().isEmpty());
}

bool CAnlSeqXICEP2Page::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  // The combos need their entries before Exchange(false), as an index can't be selected in an
  // empty combo. Entry 0 is code and entry 1 data, matching m_kind.
  for (int p = 0; p < 4; ++p) {
    seqCombo(this, p)->addItem(brkui::str(kSeqStrCode));
    seqCombo(this, p)->addItem(brkui::str(kSeqStrData));
  }
  ReadFields();
  Exchange(false);
  ListTarget();
  return true;
}

bool CAnlSeqXICEP2Page::on_set_active() {
  if (auto* s = dynamic_cast<CAnlSeqSheet*>(sheet())) s->m_activePage = this;
  return kzui::PropertyPage::on_set_active();
}

bool CAnlSeqXICEP2Page::on_apply() {
  auto* s = dynamic_cast<CAnlSeqSheet*>(sheet());
  // Does nothing unless on_set_active has recorded this page as the sheet's active one.
  if (!s || s->m_activePage != this) return true;
  OnSet();
  return false;
}

// Returns how many events the input needs, or -1 when it is refused or the user backs out. With
// RESTART, LEVEL1 and LEVEL2 filled it returns 3. Filled levels behind a gap are not counted, and
// the user is asked before they are dropped.
int CAnlSeqXICEP2Page::CheckInput() {
  auto empty = [&](int p) { return m_address[p].empty != 0; };
  auto word = [&](int p) { return m_address[p].ExprValueGetAddress().offset; };
  int n = 0;
  for (int p = 0; p < 4; ++p) {
    if (empty(p)) {
      if (p >= 1) break;
      continue;
    }
    ++n;
    // Compares offsets up to the next blank position. For RESTART the comparison starts at LEVEL1.
    for (int q = p + 1; q < 4 && !empty(q); ++q)
      if (word(q) == word(p)) {
        ErrorPush(kSeqErrSameAddress);
        ErrorsShow();
        return -1;
      }
  }
  if (empty(1)) {
    // Without LEVEL1 there is no sequence, so the count falls to 0 even if RESTART is filled;
    // OnSet then clears the target and sets nothing.
    n = 0;
    if ((!empty(0) || !empty(2) || !empty(3)) && MsgBoxOkCancelId(kSeqAskCancelRest) != 1) return -1;
  } else if (empty(2) && !empty(3) && MsgBoxOkCancelId(kSeqAskCancelRest) != 1) {
    return -1;
  }
  return n;
}

// The new sequence replaces the target's without a half-applied state:
// when the target refuses it, the levels it held are set again.
void CAnlSeqXICEP2Page::OnSet() {
  if (!Exchange(true)) return;
  const int n = CheckInput();
  if (n < 0) return;
  DlgEngine& e = DlgEng();
  const int used = std::max(0, e.utGetSeqEventCount());
  // Slots in use count as available because they are cancelled below. With 3 used and 1 free, up
  // to 4 events fit. Failing here leaves the target untouched.
  if (used + std::max(0, e.utGetFreeSeqSlots()) < n) {
    ErrorPush(kSeqErrTooMany);
    ErrorsShow();
    return;
  }
  // What the target holds, for the way back.
  std::vector<AnlSeqRecord> oldLevels;
  AnlSeqRecord oldRestart{};
  bool hadRestart = false;
  int oldState = 0;
  // Levels are saved from LEVEL1 up to the first that can't be read, so oldLevels has no gaps.
  // This must come before any cancelling.
  for (int p = 1; p <= 3; ++p) {
    AnlSeqRecord r{};
    if (e.utGetSeqLevel(uint32_t(p), r.data(), &oldState) != 0) break;
    oldLevels.push_back(r);
  }
  hadRestart = e.utGetSeqLevel(0, oldRestart.data(), nullptr) == 0;
  ErrorClear();
  auto cancelAll = [&] {
    const int count = e.utGetSeqEventCount();
    // Also keeps front() below from being called on an empty vector.
    if (count < 1) return;
    std::vector<AnlSeqRecord> events(static_cast<size_t>(count));
    if (e.utGetSeqEvents(uint32_t(count), events.front().data()) != 0) return;
    for (const AnlSeqRecord& r : events)
      if (e.utCancelSeqEvent(r.data()) != 0) ErrorsShow();
  };
  auto restore = [&] {
    // The refusal is shown first, because the calls that follow clear the error state.
    ErrorsShow();
    ErrorClear();
    e.utClearSequence();
    cancelAll();
    if (!oldLevels.empty()) {
      const uint32_t* levels[3] = {};
      for (size_t i = 0; i < oldLevels.size(); ++i) levels[i] = oldLevels[i].data();
      // Setting comes first and the state second: a sequence that was not enabled before needs the
      // extra call with -1.
      if (e.utSetSequence(uint32_t(oldLevels.size()), levels, hadRestart ? oldRestart.data() : nullptr) == 0 &&
          oldState != 1)
        e.utEnableSequence(-1);
    }
    ErrorClear();
  };
  bool ok = true;
  if (used >= 1) {
    cancelAll();
    // Counted again, since a cancel may have failed and left its slot occupied.
    if (e.utGetFreeSeqSlots() < n) {
      ErrorPush(kSeqErrTooMany);
      restore();
      ok = false;
    }
  }
  if (ok) {
    e.utClearSequence();
    // The fields into the records: the levels up to the first empty one;
    // RESTART only beside LEVEL1.
    int levels = 0;
    for (int p = 1; p <= 3; ++p) {
      // The second test drops levels behind a gap. With LEVEL1 and LEVEL3 filled, levels is still
      // 1 at p = 3, less than 2, so LEVEL3 is blanked.
      if (m_address[p].empty || levels < p - 1) {
        ResetPosition(p);
        continue;
      }
      ++levels;
    }
    const bool restart = !m_address[0].empty && !m_address[1].empty;
    if (!restart) ResetPosition(0);
    for (int p = 0; p <= 3; ++p) {
      if (m_address[p].empty) continue;
      AnlEventCondition& c = m_levels[p].condition;
      // Combo index 1 becomes kind 2. It is set before the address because it decides which
      // address member is written.
      c.kind = m_kind[p] == 1 ? 2 : 1;
      (c.kind == 2 ? c.dataAddress : c.codeAddress) = brkui::FieldAddress(m_address[p]);
      // The record carries 1 for enabled and -1 for disabled; the last record's state is tested
      // again after setting.
      m_levels[p].state = m_disabled == 1 ? -1 : 1;
    }
    if (n > 0) {
      std::vector<AnlSeqRecord> records;
      // RESTART is in n but travels as a separate argument, so it is taken off: n = 3 with RESTART
      // leaves two levels.
      const int most = std::min(3, n - (restart ? 1 : 0));
      for (int p = 1; p <= 3 && int(records.size()) < most && !m_address[p].empty; ++p)
        records.push_back(AnlSeqRecordOf(m_levels[p]));
      const AnlSeqRecord reset = AnlSeqRecordOf(m_levels[0]);
      const uint32_t* pointers[3] = {};
      // Pointers are taken once all records are in, as a growing vector would move them.
      for (size_t i = 0; i < records.size(); ++i) pointers[i] = records[i].data();
      int r = e.utSetSequence(uint32_t(records.size()), pointers, restart ? reset.data() : nullptr);
      if (r == 0 && !records.empty() && int32_t(records.back()[0]) != 1) r = e.utEnableSequence(-1);
      if (r != 0) restore();
    }
  }
  brkui::updateWindows();
  // The list shows what the target now holds, while the fields keep the entered values, less the
  // positions blanked above. After a restore the two can differ.
  ListTarget();
  Exchange(false);
}

// Works on the members alone; the target changes when Set is pressed.
void CAnlSeqXICEP2Page::OnDetails(int position) {
  if (!Exchange(true)) return;
  CAnlSeqDetailDlg dlg(this);
  const AnlEventCondition& c = m_levels[position].condition;
  dlg.FromCondition(m_address[position], c);
  dlg.m_dataKind = m_kind[position] == 1 ? 1 : 0;
  dlg.m_level = position;
  dlg.m_passCount.ExprValueSetWord(c.passCount);
  if (dlg.do_modal() != kzui::kIdOk) return;
  // The dialog may name another level. The result then goes to that one, and the position it was
  // opened from keeps its own values.
  const int q = std::clamp(dlg.m_level, 0, 3);
  TargetAddress a{};
  a.offset = dlg.m_address.ExprValueGetAddress().offset;
  m_address[q].ExprValueSetAddress(a);
  m_address[q].ExprValueSetEmpty(0);
  m_kind[q] = m_kind[position];
  AnlEventCondition& target = m_levels[q].condition;
  target.passCount = dlg.m_passCount.ExprValueGetLowWord();
  // Mask, size, access and data values are taken over for data conditions only.
  if (m_kind[position] == 1) dlg.ToCondition(&target);
  Exchange(false);
}

void CAnlSeqXICEP2Page::OnDelete() {
  DlgEngine& e = DlgEng();
  // Slot numbers are fetched before anything is cancelled, since the remaining sequence is rebuilt
  // from them. 0 stands for a position without an event.
  uint32_t slotOf[4] = {};
  for (int p = 0; p < 4; ++p)
    if (e.utGetSeqLevelEvent(uint32_t(p), &slotOf[p], nullptr) != 0) slotOf[p] = 0;
  ErrorClear();
  QTreeWidget* list = seqList(this);
  // Removes the event, the list item and the m_rows entry together so that row indexes keep
  // matching. The item is deleted by hand because takeTopLevelItem hands over its ownership.
  auto removeRow = [&](int row) {
    const AnlSeqRecord r = AnlSeqRecordOf(m_rows[size_t(row)]);
    if (e.utCancelSeqEvent(r.data()) != 0) ErrorsShow();
    delete list->takeTopLevelItem(row);
    m_rows.erase(m_rows.begin() + row);
  };
  // Searches afresh after each removal, because indexes shift and a selected row may already have
  // gone with another.
  for (;;) {
    int row = -1;
    for (int i = 0; i < list->topLevelItemCount() && row < 0; ++i)
      if (list->topLevelItem(i)->isSelected()) row = i;
    if (row < 0) break;
    const int p = m_rows[size_t(row)].position;
    // Removing LEVEL1 takes all other positions with it and removing LEVEL2 takes LEVEL3, so no
    // gap is left. RESTART survives the loss of LEVEL2 or LEVEL3.
    if (p == 1 || p == 2) {
      // Runs backwards so that an erase doesn't move the rows still to be visited.
      for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        const int other = m_rows[size_t(i)].position;
        if (other > p || (p == 1 && other == 0)) {
          removeRow(i);
          if (i < row) --row;
        }
      }
    }
    removeRow(row);
  }
  if (!m_rows.empty()) {
    std::vector<uint32_t> levelSlots;
    uint32_t reset = 0;
    for (const AnlSeqLevel& l : m_rows) {
      if (l.position == 0) reset = slotOf[0];
      else levelSlots.push_back(slotOf[l.position]);
    }
    // Joins the surviving events by slot. After deleting LEVEL2 from a full sequence, this passes
    // the slot of LEVEL1 plus RESTART's as reset.
    if (e.utApplySequence(uint32_t(levelSlots.size()), levelSlots.data(), reset, m_rows.back().state) != 0) ErrorsShow();
  } else if (e.utClearSequence() != 0) {
    ErrorsShow();
  }
  brkui::updateWindows();
  ListTarget();
}

void CAnlSeqXICEP2Page::OnEventList() {
  if (ShowEventList() == 0) ListTarget();
}

// ---- The sheet ----

CAnlSeqSheet::CAnlSeqSheet(uint32_t caption, QWidget* parent) : DebCloseSheet(brkui::str(caption), parent) {
  kzui::set_control_id(this, int(caption));
  // The page is added only while its command is enabled; otherwise the sheet opens without it.
  if (DlgEng().IsCommandEnabled(35609)) add_page(&m_page);
  MoveSheetCloseButton(this);
}
