// The event list "ｲﾍﾞﾝﾄ一覧": every used event slot (event breaks, sequence
// events, trace triggers) and the free ones; deletions are carried out in
// the engine on OK (the sequencer rebuilt from the kept levels first).
// The ROM patch dialog "ROMﾊﾟｯﾁ": the eight ROM areas, marked reserved.
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

#include "break_controls.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/break_sheet.h"

namespace {

using namespace brkui;

// DeleteRow writes this same text into a row, so a row marked deleted already looks like a free
// slot before OK reaches the engine.
constexpr const char* kFreeRow = "    ------";
// FillList loops over these values in order and kindText indexes its table with them, so they must
// stay contiguous from 0.
enum RowKind { kEventBreak = 0, kSequence = 1, kTrigger = 2 };

// The rows of one kind read from the engine; false (shown as the kind
// says) when the read failed.
bool readRows(int kind, std::vector<CEventListDlg::Row>* out) {
  DlgEngine& e = DlgEng();
  const int n = kind == kEventBreak ? e.ubGetEventBreakCount()
                : kind == kSequence ? e.utGetSeqEventCount()
                                    : e.utGetTraceTriggerCount();
  // An empty kind counts as a successful read with no rows. Leaving here also keeps a negative
  // count out of the unsigned size computed below.
  if (n <= 0) return true;
  // The engine fills one flat array of fixed-size records. Trace triggers share the event break's
  // record size; sequence events have their own.
  const int words = kind == kSequence ? kDlgSeqWords : kDlgEventBreakWords;
  std::vector<uint32_t> buffer(size_t(n) * size_t(words));
  const int r = kind == kEventBreak ? e.ubGetEventBreaks(uint32_t(n), buffer.data())
                : kind == kSequence ? e.utGetSeqEvents(uint32_t(n), buffer.data())
                                    : e.utGetTraceTriggers(uint32_t(n), buffer.data());
  if (r != 0) {
    // Only a failed trigger read is silent; a failure of the other two kinds is shown. In both
    // cases no row has been appended yet.
    if (kind == kTrigger) ErrorClear();
    else ErrorsShow();
    return false;
  }
  for (int i = 0; i < n; ++i) {
    const uint32_t* w = buffer.data() + size_t(i) * size_t(words);
    CEventListDlg::Row row;
    row.kind = kind;
    // The whole record is kept, not just the shown parts, because on_ok hands it back to the
    // engine to name the event being cancelled.
    row.record.assign(w, w + words);
    // The address starts at a different word in each record kind: 1 for event breaks, 3 for
    // sequence events, 4 for trace triggers.
    const int at = kind == kEventBreak ? 1 : kind == kSequence ? 3 : 4;
    row.address = addressOfWords(w + at);
    row.type = kind == kEventBreak ? 0 : w[1];
    // A sequence event starts at -1, meaning it is in no level, until the match below finds it
    // one. A trigger's word 1 serves as both type and level.
    row.level = kind == kEventBreak ? 0 : kind == kSequence ? -1 : int(w[1]);
    out->push_back(row);
  }
  if (kind == kSequence) {
    // The caller's vector may already hold rows, so matching starts at the first of the n rows
    // just appended.
    const size_t first = out->size() - size_t(n);
    // Level 0 is the restart event and 1 to 3 are the steps. A level's record is tied to a row by
    // type and offset: if level 2 reads back type 1 at offset 0x1000, the row with word 1 equal to
    // 1 and that offset gets level 2.
    for (uint32_t level = 0; level <= 3; ++level) {
      uint32_t rec[kDlgSeqWords] = {};
      int state = 0;
      if (e.utGetSeqLevel(level, rec, &state) != 0) {
        // A level that can't be read is passed over without a message, and rows that match no
        // other level keep -1.
        ErrorClear();
        continue;
      }
      for (size_t i = first; i < out->size(); ++i)
        if ((*out)[i].type == rec[1] && (*out)[i].address.offset == rec[3]) (*out)[i].level = int(level);
    }
  }
  return true;
}

// The kind is used as an index without a check, so it must be 0 to 2.
const char* kindText(int kind) {
  static const char* const kTexts[] = {"WATCH-BREAK", "SEQUENCE", "TRACE-TRIGGER"};
  return kTexts[kind];
}

std::string detailText(const CEventListDlg::Row& r) {
  // Level 0 reads RESTART and 1 to 3 their step; the -1 of an event that no level uses falls
  // through to RESERVED.
  if (r.kind == kSequence) {
    static const char* const kLevels[] = {"RESTART", "LEVEL1", "LEVEL2", "LEVEL3"};
    return r.level >= 0 && r.level <= 3 ? kLevels[r.level] : "RESERVED";
  }
  if (r.kind == kTrigger) return r.type == 2 ? "DATA" : "CODE";
  return "";
}

}  // namespace

CEventListDlg::CEventListDlg(QWidget* parent) : kzui::Dialog(parent) {
  kzui::set_control_id(this, 2295);
  setWindowTitle(brkui::text("ｲﾍﾞﾝﾄ一覧"));
}

void CEventListDlg::build() {
  auto* v = new QVBoxLayout(this);
  auto* box = brkui::group(this, 3995, "ｲﾍﾞﾝﾄﾘｽﾄ(&L)");
  auto* bh = new QHBoxLayout(box);
  m_pList = brkui::list(box, 3996);
  bh->addWidget(m_pList, 1);
  auto* buttons = new QVBoxLayout;
  auto* del = brkui::button(box, 3997, "削除(&T)");
  auto* all = brkui::button(box, 3998, "全削除(&A)");
  buttons->addWidget(del);
  buttons->addWidget(all);
  buttons->addStretch(1);
  bh->addLayout(buttons);
  v->addWidget(box, 1);
  DebOkCancelRow(this, v);
  connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(all, &QPushButton::clicked, this, [this] { OnDeleteAll(); });
  connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

// UpdateButtons is called by hand because FillList blocks the list's signals while it works.
bool CEventListDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  brkui::columns(m_pList, {{9317, 50}, {9313, 100}, {9056, 70}, {9064, 118}, {9314, 100}});
  FillList();
  UpdateButtons();
  return true;
}

void CEventListDlg::FillList() {
  // Without the blocker, clearing the list could run UpdateButtons while items and m_rows don't
  // match.
  const QSignalBlocker quiet(m_pList);
  m_pList->clear();
  m_rows.clear();
  for (int kind = kEventBreak; kind <= kTrigger; ++kind) {
    std::vector<Row> rows;
    // A kind that fails to read is left out and the remaining kinds are still listed.
    if (!readRows(kind, &rows)) continue;
    for (Row& r : rows) {
      // The number is the row's index in m_rows, taken just before the push. The item stores it as
      // user data for RowOf and shows it plus one.
      r.number = int(m_rows.size());
      auto* item = new QTreeWidgetItem(m_pList);
      item->setText(0, QString::number(r.number + 1));
      item->setText(1, kindText(r.kind));
      item->setText(2, QString::fromStdString(BreakAddressDigits(r.address)));
      item->setText(3, QString::fromLocal8Bit(BreakSymbolText(r.address).c_str()));
      item->setText(4, QString::fromStdString(detailText(r)));
      item->setData(0, Qt::UserRole, r.number);
      m_rows.push_back(r);
    }
  }
  // m_live counts the rows not yet deleted and decides whether 全削除 is enabled. Free slots carry on
  // the numbering, so with 3 used rows the first free one shows 4. They get no user data, which is
  // how RowOf tells them apart.
  m_live = int(m_rows.size());
  for (int i = 0, free = DlgEng().utGetFreeEventSlots(); i < free; ++i) {
    auto* item = new QTreeWidgetItem(m_pList);
    item->setText(0, QString::number(m_live + i + 1));
    item->setText(1, kFreeRow);
  }
}

// Gives null for a free slot, a deleted row or a missing item. A negative index turns into a huge
// unsigned one and fails the range check. The pointer is good only until FillList rebuilds m_rows.
CEventListDlg::Row* CEventListDlg::RowOf(int item) {
  QTreeWidgetItem* it = m_pList->topLevelItem(item);
  const QVariant v = it ? it->data(0, Qt::UserRole) : QVariant();
  return v.isValid() && size_t(v.toInt()) < m_rows.size() ? &m_rows[size_t(v.toInt())] : nullptr;
}

// Only marks the row: it stays in m_rows with deleted set, so on_ok can still find its record.
// Dropping the user data makes a second call return false, so m_live is counted down once per row.
bool CEventListDlg::DeleteRow(int item) {
  Row* r = RowOf(item);
  if (!r) return false;
  QTreeWidgetItem* it = m_pList->topLevelItem(item);
  it->setText(1, kFreeRow);
  for (int c = 2; c < 5; ++c) it->setText(c, QString());
  it->setData(0, Qt::UserRole, QVariant());
  r->deleted = 1;
  --m_live;
  return true;
}

// Keeps the remaining levels free of gaps, since on_ok programs 1 up to the highest kept one.
// Deleting level 1 also takes levels 2, 3 and the restart event; deleting level 2 also takes level
// 3. Level 3, the restart event and an event in no level go alone. For other kinds it returns
// false and changes nothing.
bool CEventListDlg::DeleteSeqRow(int item) {
  Row* r = RowOf(item);
  if (!r || r->kind != kSequence) return false;
  const int level = r->level;
  if (level == 1 || level == 2) {
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
      Row* other = RowOf(i);
      if (i != item && other && other->kind == kSequence && (other->level > level || (level == 1 && other->level == 0)))
        DeleteRow(i);
    }
  }
  DeleteRow(item);
  return true;
}

void CEventListDlg::OnDelete() {
  const QSignalBlocker quiet(m_pList);
  // A selected row that an earlier pass already took along has lost its user data, so both calls
  // refuse it and it is not counted twice.
  for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
    if (m_pList->topLevelItem(i)->isSelected() && !DeleteSeqRow(i)) DeleteRow(i);
  UpdateButtons();
}

void CEventListDlg::OnDeleteAll() {
  const QSignalBlocker quiet(m_pList);
  for (int i = 0; i < m_pList->topLevelItemCount(); ++i) DeleteRow(i);
  m_live = 0;
  UpdateButtons();
}

// A selected free or deleted row does not enable 削除, because RowOf gives null for it.
void CEventListDlg::UpdateButtons() {
  bool selectedRow = false;
  for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
    selectedRow = selectedRow || (m_pList->topLevelItem(i)->isSelected() && RowOf(i));
  brkui::enable(kzui::find_control(this, 3998), m_live > 0);
  brkui::enable(kzui::find_control(this, 3997), selectedRow);
}

// The first engine call that fails shows its errors and leaves the dialog open; end_dialog is
// reached only when the whole chain has succeeded.
void CEventListDlg::on_ok() {
  DlgEngine& e = DlgEng();
  auto fail = [] {
    ErrorsShow();
    return;
  };
  for (const Row& r : m_rows)
    if (r.kind == kEventBreak && r.deleted && e.ubCancelEventBreak(r.record.data()) != 0) return fail();
  // The rebuild is needed only when a deleted event sat in a level; deleting a RESERVED one does
  // not set levelGone. top ends as the highest kept level, 0 if just the restart event remains, or
  // -1 if no level is kept.
  bool levelGone = false;
  int top = -1;
  bool keepRestart = false;
  for (const Row& r : m_rows) {
    if (r.kind != kSequence) continue;
    if (r.deleted && r.level >= 0) levelGone = true;
    if (!r.deleted && r.level > top) top = r.level;
    if (!r.deleted && r.level == 0) keepRestart = true;
  }
  if (levelGone) {
    // With no step left from level 1 up there is nothing to arm, so the sequence is cleared, even
    // if a restart event was kept.
    if (top < 1) {
      if (e.utClearSequence() != 0) return fail();
    } else {
      uint32_t levels[3][kDlgSeqWords] = {}, restart[kDlgSeqWords] = {};
      const uint32_t* pointers[3] = {levels[0], levels[1], levels[2]};
      int enabled = 1;
      for (int level = 1; level <= top; ++level) {
        int state = 1;
        // The kept levels are read back here because utSetSequence below replaces them. The last
        // state read successfully becomes the enable state to restore.
        if (e.utGetSeqLevel(uint32_t(level), levels[level - 1], &state) == 0) enabled = state;
      }
      int state = 1;
      if (keepRestart) e.utGetSeqLevel(0, restart, &state);
      if (e.utSetSequence(uint32_t(top), pointers, keepRestart ? restart : nullptr) != 0) return fail();
      // The extra call is made only when the state read before the rebuild was not 1.
      if (enabled != 1 && e.utEnableSequence(enabled) != 0) return fail();
    }
  }
  // Sequence events are cancelled only now, after the levels have been rebuilt without them.
  for (const Row& r : m_rows)
    if (r.kind == kSequence && r.deleted && e.utCancelSeqEvent(r.record.data()) != 0) return fail();
  for (const Row& r : m_rows)
    if (r.kind == kTrigger && r.deleted && e.utCancelTraceTrigger(r.record.data()) != 0) return fail();
  updateWindows();
  end_dialog(kzui::kIdOk);
}

int ShowEventList() {
  CEventListDlg dlg;
  return dlg.do_modal() == kzui::kIdOk ? 0 : -1;
}

// ---- ROM patch ----

CRomPatchDlg::CRomPatchDlg(QWidget* parent) : kzui::Dialog(parent) {
  kzui::set_control_id(this, 2216);
  setWindowTitle(brkui::text("ROMﾊﾟｯﾁ"));
}

void CRomPatchDlg::build() {
  auto* v = new QVBoxLayout(this);
  v->addWidget(brkui::label(this, 3918, "ﾘｿｰｽ(&R):"));
  m_pList = brkui::list(this, 3919);
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  v->addWidget(m_pList, 1);
  DebOkCancelRow(this, v);
}

bool CRomPatchDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  QStringList heads{"ch.", brkui::str(9313), brkui::str(9056), brkui::str(9064)};
  m_pList->setColumnCount(4);
  m_pList->setHeaderLabels(heads);
  const int widths[4] = {35, 65, 70, 125};
  // Widths are scaled by 3/2 in integers, so 35 becomes 52 and 125 becomes 187. The minimum width
  // scales the sum, 295 to 442, and adds 24.
  for (int i = 0; i < 4; ++i) m_pList->setColumnWidth(i, widths[i] * 3 / 2);
  m_pList->setMinimumWidth((35 + 65 + 70 + 125) * 3 / 2 + 24);
  DlgEngine& e = DlgEng();
  for (int n = 0, max = e.ubGetRomCollectionMax(); n < max; ++n) {
    uint32_t channel = 0, state = 0, address = 0;
    if (e.ubReadRomCollection(n, &channel, &state, &address) != 0) {
      ErrorClear();
      // A skipped area gets no row, so row and area numbers can differ. If area 2 can't be read,
      // row 2 shows area 3, and m_areas holds that mapping for on_ok.
      continue;
    }
    auto* item = new QTreeWidgetItem(m_pList);
    char b[16];
    std::snprintf(b, sizeof b, "%x", channel);
    item->setText(0, b);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The cast makes a result with the top bit set negative, so it shows as unchecked like 0.
    item->setCheckState(0, int(e.ubGetRomCollectionState(n)) > 0 ? Qt::Checked : Qt::Unchecked);
    // Only an area used by a break has an address to show; the other states leave the last two
    // columns empty.
    if (state == 1) {
      item->setText(1, "BREAK");
      item->setText(2, QString::fromStdString(BreakAddressDigits(TargetAddress{address, 0, 0})));
      item->setText(3, QString::fromLocal8Bit(BreakSymbolText(TargetAddress{address, 0, 0}).c_str()));
    } else {
      item->setText(1, state == 2 ? "RESERVED" : " - ");
    }
    m_areas.push_back(n);
  }
  return true;
}

// Each area is handled by itself: a failed delete is shown, the loop goes on, and the dialog
// closes at the end.
void CRomPatchDlg::on_ok() {
  DlgEngine& e = DlgEng();
  for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
    const int n = m_areas[size_t(i)];
    const bool marked = m_pList->topLevelItem(i)->checkState(0) == Qt::Checked;
    if (marked) {
      // Only an area at 0 is set to 1; one with another state is left as it is.
      if (e.ubGetRomCollectionState(n) == 0) e.ubSetRomCollectionState(n, 1);
    } else if (e.ubGetRomCollectionState(n) != 0) {
      uint32_t channel = 0, state = 0, address = 0;
      // An unmarked area that holds a break loses the break first, and only then is its state set
      // to 0.
      if (e.ubReadRomCollection(n, &channel, &state, &address) == 0 && state == 1) {
        const TargetAddress a{address, 0, 0};
        if (e.ubDeleteBreak(&a) != 0) ErrorsShow();
      } else {
        ErrorClear();
      }
      e.ubSetRomCollectionState(n, 0);
    }
  }
  updateWindows();
  end_dialog(kzui::kIdOk);
}
