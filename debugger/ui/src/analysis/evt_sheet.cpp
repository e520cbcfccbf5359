// The event sheet and its code event page (see the header). Nothing
// reaches the target before OK; OK sends the slots that differ from what
// the target holds and puts them back when the target refuses one.
#include "kzdbgui/evt_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

#include "../../breaks/break_controls.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/utilities.h"
#include "kzdbgui/value_exchange.h"
#include "kzui/dialog.h"

namespace {

constexpr uint32_t kStrCode = 8208;
constexpr uint16_t kErrWrong = 6;
constexpr int kLineMax = 2048;
// The words of an event record.
enum : int {
  kNumber = 1, kEnabled = 2, kAddressSet = 3, kMaskSet = 4, kAddress = 5, kMask = 8, kAttributeSet = 20,
  kAttribute = 21, kSize = 22, kPass = 25, kCurrent = 26, kLink1 = 37, kLink2 = 38,
};
// The engine's "any size" code (the pages' 5).
constexpr uint32_t kSizeAny = 3;

QWidget* evtCtl(QWidget* page, int id) { return kzui::find_control(page, id); }
QAbstractButton* evtButton(QWidget* page, int id) { return kzui::find_control_as<QAbstractButton>(page, id); }
QString noSymbol() { return QStringLiteral("No symbol"); }

}  // namespace

// ---- The code event page ----

CAnlEvtCodePage::CAnlEvtCodePage() : kzui::PropertyPage(brkui::str(kStrCode)) {
  kzui::set_control_id(this, 2242);
  m_addressMask.ExprValueReset(0);
  m_addressMask.ExprValueSetRadix(16);
  m_addressMask.ExprValueSetWord(0xFFFFFFFF);
  m_passCount.ExprValueReset(0);
  m_passCount.ExprValueSetRadix(10);
  m_passCount.ExprValueSetPrefixFlag(0);
  m_passCount.ExprValueSetWord(1);
  m_passCount.ExprValueSetRange(1, 256);
}

void CAnlEvtCodePage::build() {
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(brkui::label(this, 3438, "ｲﾍﾞﾝﾄ番号(&N):"), 0, 0);
  g->addWidget(brkui::combo(this, 3439), 0, 1);
  g->addWidget(brkui::label(this, 3440, "ｱﾄﾞﾚｽ(&A):"), 1, 0);
  g->addWidget(brkui::edit(this, 3441), 1, 1);
  auto* symbol = new QHBoxLayout;
  symbol->addWidget(brkui::label(this, 3437, "ｼﾝﾎﾞﾙ:"));
  symbol->addWidget(brkui::with(new QLabel(this), 3442), 1);
  g->addLayout(symbol, 2, 1);
  g->addWidget(brkui::label(this, 3443, "ｱﾄﾞﾚｽﾏｽｸ(&M):"), 3, 0);
  g->addWidget(brkui::edit(this, 3444), 3, 1);
  g->addWidget(brkui::label(this, 3445, "ﾊﾟｽｶｳﾝﾄ(&S):"), 4, 0);
  g->addWidget(brkui::edit(this, 3446), 4, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(g, 1);
  auto* side = new QVBoxLayout;
  auto* mode = brkui::group(this, 3447, "ｲﾍﾞﾝﾄﾓｰﾄﾞ");
  auto* mv = new QVBoxLayout(mode);
  mv->addWidget(brkui::radio(mode, 3448, "ORﾓｰﾄﾞ(&O)"));
  mv->addWidget(brkui::radio(mode, 3449, "ｼｰｹﾝｼｬﾙﾓｰﾄﾞ(&S)"));
  side->addWidget(mode);
  side->addWidget(brkui::button(this, 3450, "追加(&P)"));
  side->addStretch(1);
  top->addLayout(side);
  v->addLayout(top);
  auto* box = brkui::group(this, 3451, "ｲﾍﾞﾝﾄﾘｽﾄ(&L)");
  auto* bl = new QGridLayout(box);
  auto* header = brkui::with(new QLabel(box), 3452);
  header->setFont(QFont(QStringLiteral("Monospace")));
  bl->addWidget(header, 0, 0);
  m_pList = brkui::with(new QListWidget(box), 3453);
  m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_pList->setFont(QFont(QStringLiteral("Monospace")));
  m_pList->setMinimumWidth(420);
  bl->addWidget(m_pList, 1, 0);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(brkui::button(box, 3454, "有効(&E)"));
  buttons->addWidget(brkui::button(box, 3455, "無効(&D)"));
  buttons->addWidget(brkui::button(box, 3456, "削除(&T)"));
  buttons->addStretch(1);
  bl->addLayout(buttons, 1, 1);
  v->addWidget(box, 1);
  connect(evtButton(this, 3450), &QAbstractButton::clicked, this, [this] { OnAdd(); });
  connect(evtButton(this, 3454), &QAbstractButton::clicked, this, [this] { OnEnable(true); });
  connect(evtButton(this, 3455), &QAbstractButton::clicked, this, [this] { OnEnable(false); });
  connect(evtButton(this, 3456), &QAbstractButton::clicked, this, [this] { OnDelete(); });
  connect(kzui::find_control_as<QComboBox>(this, 3439), QOverload<int>::of(&QComboBox::activated), this,
          [this] { OnNumber(); });
  connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { OnListSelection(); });
  for (int id : {3441, 3444, 3446})
    connect(kzui::find_control_as<QLineEdit>(this, id), &QLineEdit::textEdited, this, [this] { Changed(); });
  for (int id : {3448, 3449})
    connect(evtButton(this, id), &QAbstractButton::clicked, this, [this, id] {
      m_mode = id == 3449 ? 1 : 0;
      Changed();
    });
}

bool CAnlEvtCodePage::Exchange(bool save) {
  CDataExchange dx{this, save};
  if (!DDX_ValueField(dx, 3441, m_address) || dx.failed) return false;
  if (!DDX_ValueField(dx, 3444, m_addressMask) || dx.failed) return false;
  if (!DDX_ValueFieldEx(dx, 3446, m_passCount) || dx.failed) return false;
  if (save) {
    if (evtButton(this, 3448)->isChecked()) m_mode = 0;
    else if (evtButton(this, 3449)->isChecked()) m_mode = 1;
  } else {
    evtButton(this, 3448)->setChecked(m_mode == 0);
    evtButton(this, 3449)->setChecked(m_mode == 1);
  }
  return true;
}

void CAnlEvtCodePage::Changed() {
  m_modified = true;
  brkui::enable(evtCtl(this, 3450), true);
  set_modified();
}

bool CAnlEvtCodePage::Format(const AnlEventRecord& r, uint32_t hits, std::string* line) {
  AnlEventRecord copy = r;
  copy[kCurrent] = hits;
  char buffer[kLineMax] = {};
  if (DlgEng().utFormatCodeEvent(copy.data(), buffer, sizeof buffer) != 0) return false;
  *line = buffer;
  return true;
}

int CAnlEvtCodePage::LineOfSlot(int slot) const {
  int k = 0;
  for (int i = 0; i < slot; ++i) k += m_records[size_t(i)] ? 1 : 0;
  return k;
}

int CAnlEvtCodePage::SlotOfLine(int line) const {
  for (size_t i = 0; i < m_records.size(); ++i)
    if (m_records[i] && line-- == 0) return int(i);
  return -1;
}

void CAnlEvtCodePage::UpdateButtons() {
  const bool any = !m_pList->selectedItems().isEmpty();
  for (int id : {3454, 3455, 3456}) brkui::enable(evtCtl(this, id), any);
}

bool CAnlEvtCodePage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  char header[kLineMax] = {};
  if (e.utFormatEventHeader(0, header, sizeof header) == 0)
    kzui::find_control_as<QLabel>(this, 3452)->setText(QString::fromUtf8(header));
  else
    ErrorClear();
  bool failure = false;
  m_records.clear();
  m_pList->clear();
  auto* numbers = kzui::find_control_as<QComboBox>(this, 3439);
  numbers->clear();
  const int count = std::max(0, e.utGetCodeEventMax());
  // Hit counts for every event the target reports.
  m_hitCounts.assign(size_t(count), 0);
  for (int n = 1; n <= count; ++n) {
    AnlEventRecord r{};
    uint32_t hits = 0;
    std::string line;
    if (e.utReadCodeEvent(uint32_t(n), r.data()) == 0 && e.utReadSeqHitCount(uint32_t(n), &hits) == 0 &&
        Format(r, hits, &line)) {
      m_records.emplace_back(r);
      m_hitCounts[size_t(n - 1)] = hits;
      m_pList->addItem(QString::fromUtf8(line.c_str()));
    } else {
      m_records.emplace_back(std::nullopt);
      failure = true;
    }
    numbers->addItem(QString::number(n));
  }
  // An unset event is no failure: its read answers "not in use".
  failure = failure && ErrorGetFirstCode() != 0;
  uint32_t mode = 0;
  if (e.utReadCodeEventMode(&mode) != 0) mode = 0, failure = true;
  m_mode = mode ? 1 : 0;
  m_target = m_records;
  m_targetMode = m_mode;
  if (numbers->count()) numbers->setCurrentIndex(0);
  ShowSlot(0);
  brkui::enable(evtCtl(this, 3450), true);
  for (int id : {3454, 3455, 3456}) brkui::enable(evtCtl(this, id), false);
  Exchange(false);
  if (failure) ErrorsShow();
  ErrorClear();
  m_modified = false;
  set_modified(false);
  return true;
}

void CAnlEvtCodePage::ShowSlot(int slot) {
  const bool set = slot >= 0 && size_t(slot) < m_records.size() && m_records[size_t(slot)];
  auto* symbol = kzui::find_control_as<QLabel>(this, 3442);
  TargetAddress a{};
  m_addressMask.ExprValueSetWord(0xFFFFFFFF);
  m_passCount.ExprValueSetWord(1);
  symbol->setText(noSymbol());
  if (set) {
    const AnlEventRecord& r = *m_records[size_t(slot)];
    if (r[kAddressSet]) {
      a = brkui::addressOfWords(&r[kAddress]);
      std::string text;
      if (DlgEng().VarEngineSymbolText(a, &text) == 0 && !text.empty()) symbol->setText(QString::fromStdString(text));
      else ErrorClear();
      m_addressMask.ExprValueSetWord(r[kMask]);
    }
    m_passCount.ExprValueSetWord(r[kPass]);
  }
  m_address.ExprValueSetAddress(a);
  m_address.ExprValueSetEmpty(0);
  Exchange(false);
  if (!set || !(*m_records[size_t(slot)])[kAddressSet]) evtCtl(this, 3441)->setFocus();
}

void CAnlEvtCodePage::OnNumber() {
  ShowSlot(kzui::find_control_as<QComboBox>(this, 3439)->currentIndex());
  brkui::enable(evtCtl(this, 3450), true);
}

void CAnlEvtCodePage::OnListSelection() {
  const QList<QListWidgetItem*> selected = m_pList->selectedItems();
  if (!selected.isEmpty()) {
    const int slot = SlotOfLine(m_pList->row(m_pList->currentItem() ? m_pList->currentItem() : selected.front()));
    if (slot >= 0) {
      kzui::find_control_as<QComboBox>(this, 3439)->setCurrentIndex(slot);
      ShowSlot(slot);
    }
  }
  UpdateButtons();
  evtCtl(this, selected.isEmpty() ? 3450 : 3456)->setFocus();
}

void CAnlEvtCodePage::OnAdd() {
  if (!Exchange(true)) return;
  const TargetAddress a = brkui::FieldAddress(m_address);
  if (a.offset & 1) {
    ErrorPush(kErrWrong);
    ErrorsShow();
    auto* edit = kzui::find_control_as<QLineEdit>(this, 3441);
    edit->setFocus();
    edit->selectAll();
    return;
  }
  const int i = kzui::find_control_as<QComboBox>(this, 3439)->currentIndex();
  if (i >= 0 && size_t(i) < m_records.size()) {
    const bool existed = m_records[size_t(i)].has_value();
    AnlEventRecord r{};
    if (existed) r = *m_records[size_t(i)];
    else r[kNumber] = uint32_t(i + 1);
    r[kEnabled] = 1, r[kAddressSet] = 1;
    brkui::wordsOfAddress(a, &r[kAddress]);
    r[kMaskSet] = 1, r[kMask] = m_addressMask.ExprValueGetLowWord();
    r[kPass] = m_passCount.ExprValueGetLowWord();
    r[kAttributeSet] = 1, r[kAttribute] = 4, r[kSize] = kSizeAny, r[kCurrent] = 0;
    std::string line;
    if (!Format(r, 0, &line)) {
      ErrorsShow();
    } else {
      const int k = LineOfSlot(i);
      if (existed) delete m_pList->takeItem(k);
      m_pList->insertItem(k, QString::fromUtf8(line.c_str()));
      m_records[size_t(i)] = r;
      m_hitCounts[size_t(i)] = 0;
      QSignalBlocker quiet(m_pList);
      m_pList->clearSelection();
      m_pList->setCurrentRow(k);
      m_pList->item(k)->setSelected(true);
      for (int id : {3454, 3455, 3456}) brkui::enable(evtCtl(this, id), true);
    }
  }
  evtCtl(this, 3456)->setFocus();
  Changed();
  brkui::enable(evtCtl(this, 3450), false);
}

void CAnlEvtCodePage::OnEnable(bool on) {
  if (!Exchange(true)) return;
  for (int line = 0; line < m_pList->count(); ++line) {
    if (!m_pList->item(line)->isSelected()) continue;
    const int slot = SlotOfLine(line);
    if (slot < 0) continue;
    AnlEventRecord r = *m_records[size_t(slot)];
    r[kEnabled] = on ? 1 : 0;
    std::string text;
    if (!Format(r, m_hitCounts[size_t(slot)], &text)) {
      ErrorsShow();
      continue;
    }
    m_records[size_t(slot)] = r;
    m_pList->item(line)->setText(QString::fromUtf8(text.c_str()));
    m_pList->item(line)->setSelected(true);
    Changed();
    evtCtl(this, on ? 3455 : 3454)->setFocus();
  }
}

void CAnlEvtCodePage::OnDelete() {
  if (!Exchange(true)) return;
  {
    QSignalBlocker quiet(m_pList);
    for (int line = m_pList->count() - 1; line >= 0; --line) {
      if (!m_pList->item(line)->isSelected()) continue;
      const int slot = SlotOfLine(line);
      if (slot < 0) continue;
      m_hitCounts[size_t(slot)] = 0;
      m_records[size_t(slot)].reset();
      delete m_pList->takeItem(line);
    }
  }
  brkui::enable(evtCtl(this, 3450), true);
  evtCtl(this, 3450)->setFocus();
  UpdateButtons();
  Changed();
}

bool CAnlEvtCodePage::on_kill_active() { return guard().commit() && Exchange(true); }

bool CAnlEvtCodePage::on_apply() {
  if (m_modified.exchange(false)) {
    if (!Exchange(true)) return m_modified = true, false;
    DlgEngine& e = DlgEng();
    // Sends slot i as the page holds it or as the target held it.
    const auto send = [&](size_t i, const std::optional<AnlEventRecord>& want) {
      if (!want) {
        const uint32_t number = uint32_t(i + 1);
        return e.utCancelCodeEvents(1, &number) == 0;
      }
      AnlEventRecord r = *want;
      r[kLink1] = r[kLink2] = 0;
      return e.utSetCodeEvent(r.data()) == 0;
    };
    for (size_t i = 0; i < m_records.size(); ++i) {
      if (m_records[i] == m_target[i]) continue;
      if (!send(i, m_records[i])) {
        // Refused: the slots sent before it get their old events back.
        ErrorsShow();
        ErrorClear();
        for (size_t j = 0; j < i; ++j)
          if (m_records[j] != m_target[j]) send(j, m_target[j]);
        ErrorClear();
        m_modified = true;
        return false;
      }
    }
    if (m_mode != m_targetMode && e.utSetCodeEventMode(m_mode ? 1 : 0) != 0) {
      ErrorsShow();
      m_target = m_records;
      m_modified = true;
      return false;
    }
    m_target = m_records;
    m_targetMode = m_mode;
  }
  brkui::updateWindows();
  return kzui::PropertyPage::on_apply();
}

// ---- The sheet ----

CAnlEvtSheet::CAnlEvtSheet(uint32_t caption, QWidget* parent, int page) : kzui::PropertySheet(brkui::str(caption), parent) {
  (void)page;
  kzui::set_control_id(this, int(caption));
  // The data event page is not built: the sheet holds the code page.
  if (DlgEng().IsCommandEnabled(35600)) add_page(&m_codePage);
  set_no_apply(true);
  MoveSheetButtons(this);
}
