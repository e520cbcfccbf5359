// The event sheet and its code and data event pages (see the header).
// Nothing reaches the target before OK; OK sends the slots that differ
// from what the target holds and puts them back when the target refuses
// one.
#include "kzdbgui/evt_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <cstring>

#include "../../breaks/break_controls.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/ui_texts.h"
#include "kzdbgui/utilities.h"
#include "kzdbgui/value_exchange.h"
#include "kzui/dialog.h"

namespace {

constexpr uint32_t kStrCode = 8208, kStrData = 8209;
constexpr uint16_t kErrWrong = 6;
constexpr int kLineMax = 2048;
// The words of an event record.
enum : int {
  kNumber = 1, kEnabled = 2, kAddressSet = 3, kMaskSet = 4, kAddress = 5, kMask = 8, kDataSet = 9, kDataMaskSet = 10,
  kData = 11, kDataMask = 14, kDataNot = 18, kAttributeSet = 20, kAttribute = 21, kSize = 22, kPass = 25, kCurrent = 26,
  kLink1 = 37, kLink2 = 38,
};
// The engine's "any size" code (the pages' 5).
constexpr uint32_t kSizeAny = 3;

QAbstractButton* evtButton(QWidget* page, int id) { return kzui::find_control_as<QAbstractButton>(page, id); }
QString noSymbol() { return QStringLiteral("No symbol"); }

// The symbol of an address, or "No symbol".
QString symbolText(const TargetAddress& a) {
  std::string text;
  if (DlgEng().VarEngineEvalText(a, &text) == 0 && !text.empty()) return QString::fromStdString(text);
  ErrorClear();
  return noSymbol();
}

void putI64(uint32_t* w, const I64Value& v) { w[0] = v.status, w[1] = v.low, w[2] = v.high; }
I64Value getI64(const uint32_t* w) { return I64Value{w[0], w[1], w[2]}; }

}  // namespace

// ---- The shared page ----

CAnlEvtPage::CAnlEvtPage(const QString& title, int dialogId, const Ids& ids, int kind)
    : kzui::PropertyPage(title), m_ids(ids), m_kind(kind) {
  kzui::set_control_id(this, dialogId);
}

QWidget* CAnlEvtPage::Ctl(int id) const { return kzui::find_control(const_cast<CAnlEvtPage*>(this), id); }

void CAnlEvtPage::BuildList(QWidget* box) {
  auto* bl = new QGridLayout(box);
  auto* header = brkui::with(new QLabel(box), m_ids.header);
  header->setFont(DebDialogFont());
  bl->addWidget(header, 0, 0);
  m_pList = brkui::with(new QListWidget(box), m_ids.list);
  m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_pList->setFont(DebDialogFont());
  m_pList->setMinimumWidth(460);
  bl->addWidget(m_pList, 1, 0);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(brkui::button(box, m_ids.enable, "有効(&E)"));
  buttons->addWidget(brkui::button(box, m_ids.disable, "無効(&D)"));
  buttons->addWidget(brkui::button(box, m_ids.del, "削除(&T)"));
  buttons->addStretch(1);
  bl->addLayout(buttons, 1, 1);
  connect(evtButton(box, m_ids.enable), &QAbstractButton::clicked, this, [this] { OnEnable(true); });
  connect(evtButton(box, m_ids.disable), &QAbstractButton::clicked, this, [this] { OnEnable(false); });
  connect(evtButton(box, m_ids.del), &QAbstractButton::clicked, this, [this] { OnDelete(); });
  connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { OnListSelection(); });
}

void CAnlEvtPage::BuildModes(QWidget* group) {
  auto* mv = new QVBoxLayout(group);
  mv->addWidget(brkui::radio(group, m_ids.orMode, "ORﾓｰﾄﾞ(&O)"));
  mv->addWidget(brkui::radio(group, m_ids.seqMode, "ｼｰｹﾝｼｬﾙﾓｰﾄﾞ(&S)"));
  for (int id : {m_ids.orMode, m_ids.seqMode})
    connect(evtButton(group, id), &QAbstractButton::clicked, this, [this, id] {
      m_mode = id == m_ids.seqMode ? 1 : 0;
      Changed();
    });
}

void CAnlEvtPage::Changed() {
  m_modified = true;
  brkui::enable(Ctl(m_ids.add), true);
  set_modified();
}

int CAnlEvtPage::LineOfSlot(int slot) const {
  int k = 0;
  for (int i = 0; i < slot; ++i) k += m_records[size_t(i)] ? 1 : 0;
  return k;
}

int CAnlEvtPage::SlotOfLine(int line) const {
  for (size_t i = 0; i < m_records.size(); ++i)
    if (m_records[i] && line-- == 0) return int(i);
  return -1;
}

int CAnlEvtPage::SelectedNumber() const {
  const int i = kzui::find_control_as<QComboBox>(const_cast<CAnlEvtPage*>(this), m_ids.number)->currentIndex();
  return i >= 0 && size_t(i) < m_records.size() ? i : -1;
}

void CAnlEvtPage::UpdateButtons() {
  const bool any = !m_pList->selectedItems().isEmpty();
  for (int id : {m_ids.enable, m_ids.disable, m_ids.del}) brkui::enable(Ctl(id), any);
}

bool CAnlEvtPage::StoreLine(int slot, const AnlEventRecord& r) {
  std::string line;
  const bool existed = m_records[size_t(slot)].has_value();
  const std::optional<AnlEventRecord> old = m_records[size_t(slot)];
  m_records[size_t(slot)] = r;
  if (!Format(r, slot, &line)) {
    m_records[size_t(slot)] = old;
    return false;
  }
  const int k = LineOfSlot(slot);
  QSignalBlocker quiet(m_pList);
  if (existed) delete m_pList->takeItem(k);
  m_pList->insertItem(k, QString::fromUtf8(line.c_str()));
  m_pList->clearSelection();
  m_pList->setCurrentRow(k);
  m_pList->item(k)->setSelected(true);
  for (int id : {m_ids.enable, m_ids.disable, m_ids.del}) brkui::enable(Ctl(id), true);
  return true;
}

bool CAnlEvtPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  char header[kLineMax] = {};
  if (e.utFormatEventHeader(m_kind, header, sizeof header) == 0)
    kzui::find_control_as<QLabel>(this, m_ids.header)->setText(QString::fromUtf8(header));
  else
    ErrorClear();
  bool failure = false;
  m_records.clear();
  m_pList->clear();
  auto* numbers = kzui::find_control_as<QComboBox>(this, m_ids.number);
  numbers->clear();
  if (!Prepare()) {
    ErrorsShow();
    ErrorClear();
    m_target = m_records;
    for (int id : {m_ids.enable, m_ids.disable, m_ids.del}) brkui::enable(Ctl(id), false);
    return true;
  }
  const int count = std::max(0, EventCount());
  for (int n = 1; n <= count; ++n) {
    AnlEventRecord r{};
    m_records.emplace_back(std::nullopt);
    std::string line;
    if (ReadEvent(uint32_t(n), &r)) {
      m_records.back() = r;
      if (Format(r, n - 1, &line)) m_pList->addItem(QString::fromUtf8(line.c_str()));
      else m_records.back().reset(), failure = true;
    }
    numbers->addItem(QString::number(n));
  }
  uint32_t mode = 0;
  if (ReadMode(&mode) != 0) mode = 0, failure = true;
  m_mode = mode ? 1 : 0;
  m_target = m_records;
  m_targetMode = m_mode;
  if (numbers->count()) numbers->setCurrentIndex(0);
  ShowSlot(0);
  brkui::enable(Ctl(m_ids.add), true);
  for (int id : {m_ids.enable, m_ids.disable, m_ids.del}) brkui::enable(Ctl(id), false);
  Exchange(false);
  if (failure) ErrorsShow();
  ErrorClear();
  m_modified = false;
  set_modified(false);
  return true;
}

void CAnlEvtPage::OnNumber() {
  ShowSlot(SelectedNumber());
  brkui::enable(Ctl(m_ids.add), true);
}

void CAnlEvtPage::OnListSelection() {
  const QList<QListWidgetItem*> selected = m_pList->selectedItems();
  if (!selected.isEmpty()) {
    QListWidgetItem* at = m_pList->currentItem() && m_pList->currentItem()->isSelected() ? m_pList->currentItem() : selected.front();
    const int slot = SlotOfLine(m_pList->row(at));
    if (slot >= 0) {
      kzui::find_control_as<QComboBox>(this, m_ids.number)->setCurrentIndex(slot);
      ShowSlot(slot);
    }
  }
  UpdateButtons();
  if (selected.isEmpty()) Ctl(m_ids.add)->setFocus();
  else if (m_kind == 0) Ctl(m_ids.del)->setFocus();
}

void CAnlEvtPage::OnEnable(bool on) {
  if (!Exchange(true)) return;
  for (int line = 0; line < m_pList->count(); ++line) {
    if (!m_pList->item(line)->isSelected()) continue;
    const int slot = SlotOfLine(line);
    if (slot < 0) continue;
    const AnlEventRecord old = *m_records[size_t(slot)];
    AnlEventRecord r = old;
    r[kEnabled] = on ? 1 : 0;
    m_records[size_t(slot)] = r;
    std::string text;
    if (!Format(r, slot, &text)) {
      m_records[size_t(slot)] = old;
      ErrorsShow();
      continue;
    }
    m_pList->item(line)->setText(QString::fromUtf8(text.c_str()));
    m_pList->item(line)->setSelected(true);
    Changed();
    Ctl(on ? m_ids.disable : m_ids.enable)->setFocus();
  }
}

void CAnlEvtPage::OnDelete() {
  if (!Exchange(true)) return;
  {
    QSignalBlocker quiet(m_pList);
    for (int line = m_pList->count() - 1; line >= 0; --line) {
      if (!m_pList->item(line)->isSelected()) continue;
      const int slot = SlotOfLine(line);
      if (slot < 0) continue;
      m_records[size_t(slot)].reset();
      delete m_pList->takeItem(line);
    }
  }
  brkui::enable(Ctl(m_ids.add), true);
  Ctl(m_ids.add)->setFocus();
  UpdateButtons();
  Changed();
}

bool CAnlEvtPage::on_kill_active() { return guard().commit() && Exchange(true); }

bool CAnlEvtPage::on_apply() {
  if (m_modified.exchange(false)) {
    if (!Exchange(true)) return m_modified = true, false;
    // Sends slot i as the page holds it or as the target held it.
    const auto send = [&](size_t i, const std::optional<AnlEventRecord>& want) {
      if (!want) return CancelEvent(uint32_t(i + 1)) == 0;
      AnlEventRecord r = *want;
      if (m_kind == 0) r[kLink1] = r[kLink2] = 0;
      return SetEvent(r) == 0;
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
    m_target = m_records;
    if (m_mode != m_targetMode && SetMode(m_mode ? 1 : 0) != 0) {
      ErrorsShow();
      m_modified = true;
      return false;
    }
    m_targetMode = m_mode;
  }
  brkui::updateWindows();
  return kzui::PropertyPage::on_apply();
}

// ---- The code event page ----

CAnlEvtCodePage::CAnlEvtCodePage()
    : CAnlEvtPage(brkui::str(kStrCode), 2242, Ids{3439, 3452, 3453, 3450, 3454, 3455, 3456, 3448, 3449}, 0) {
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
  BuildModes(mode);
  side->addWidget(mode);
  side->addWidget(brkui::button(this, 3450, "追加(&P)"));
  side->addStretch(1);
  top->addLayout(side);
  v->addLayout(top);
  auto* box = brkui::group(this, 3451, "ｲﾍﾞﾝﾄﾘｽﾄ(&L)");
  BuildList(box);
  v->addWidget(box, 1);
  connect(evtButton(this, 3450), &QAbstractButton::clicked, this, [this] { OnAdd(); });
  connect(kzui::find_control_as<QComboBox>(this, 3439), QOverload<int>::of(&QComboBox::activated), this,
          [this] { OnNumber(); });
  for (int id : {3441, 3444, 3446})
    connect(kzui::find_control_as<QLineEdit>(this, id), &QLineEdit::textEdited, this, [this] { Changed(); });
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

bool CAnlEvtCodePage::ReadEvent(uint32_t number, AnlEventRecord* r) {
  if (m_hitCounts.size() < number) m_hitCounts.resize(number, 0);
  uint32_t hits = 0;
  if (DlgEng().utReadCodeEvent(number, r->data()) != 0) return m_hitCounts[number - 1] = 0, false;
  DlgEng().utReadSeqHitCount(number, &hits);
  m_hitCounts[number - 1] = hits;
  return true;
}
int CAnlEvtCodePage::EventCount() {
  const int n = DlgEng().utGetCodeEventMax();
  // Hit counts for every event the target reports.
  m_hitCounts.assign(size_t(std::max(0, n)), 0);
  return n;
}
int CAnlEvtCodePage::SetEvent(const AnlEventRecord& r) { return DlgEng().utSetCodeEvent(r.data()); }
int CAnlEvtCodePage::CancelEvent(uint32_t number) { return DlgEng().utCancelCodeEvents(1, &number); }
int CAnlEvtCodePage::ReadMode(uint32_t* mode) { return DlgEng().utReadCodeEventMode(mode); }
int CAnlEvtCodePage::SetMode(uint32_t mode) { return DlgEng().utSetCodeEventMode(mode); }

bool CAnlEvtCodePage::Format(const AnlEventRecord& r, int slot, std::string* line) {
  AnlEventRecord copy = r;
  copy[kCurrent] = slot >= 0 && size_t(slot) < m_hitCounts.size() ? m_hitCounts[size_t(slot)] : 0;
  char buffer[kLineMax] = {};
  if (DlgEng().utFormatCodeEvent(copy.data(), buffer, sizeof buffer) != 0) return false;
  *line = buffer;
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
      symbol->setText(symbolText(a));
      m_addressMask.ExprValueSetWord(r[kMask]);
    }
    m_passCount.ExprValueSetWord(r[kPass]);
  }
  m_address.ExprValueSetAddress(a);
  m_address.ExprValueSetEmpty(0);
  Exchange(false);
  if (!set || !(*m_records[size_t(slot)])[kAddressSet]) Ctl(3441)->setFocus();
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
  const int i = SelectedNumber();
  if (i >= 0) {
    AnlEventRecord r{};
    if (m_records[size_t(i)]) r = *m_records[size_t(i)];
    else r[kNumber] = uint32_t(i + 1);
    r[kEnabled] = 1, r[kAddressSet] = 1;
    brkui::wordsOfAddress(a, &r[kAddress]);
    r[kMaskSet] = 1, r[kMask] = m_addressMask.ExprValueGetLowWord();
    r[kPass] = m_passCount.ExprValueGetLowWord();
    r[kAttributeSet] = 1, r[kAttribute] = 4, r[kSize] = kSizeAny, r[kCurrent] = 0;
    const uint32_t hits = m_hitCounts[size_t(i)];
    m_hitCounts[size_t(i)] = 0;
    if (!StoreLine(i, r)) {
      m_hitCounts[size_t(i)] = hits;
      ErrorsShow();
    }
  }
  Ctl(3456)->setFocus();
  Changed();
  brkui::enable(Ctl(3450), false);
}

// ---- The data event page ----

CAnlEvtDataPage::CAnlEvtDataPage()
    : CAnlEvtPage(brkui::str(kStrData), 2243, Ids{3458, 3481, 3482, 3479, 3483, 3484, 3485, 3474, 3475}, 1) {
  for (CExprValue* f : {&m_addressMask, &m_data, &m_dataMask}) {
    f->ExprValueReset(0);
    f->ExprValueSetRadix(16);
  }
  m_addressMask.ExprValueSetWord(0xFFFFFFFF);
  SetDataSize(0);
}

void CAnlEvtDataPage::build() {
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  const struct {
    int label, field;
    const char* text;
  } rows[] = {{3457, 3458, "ｲﾍﾞﾝﾄ番号(&V):"}, {3459, 3460, "ｱﾄﾞﾚｽ(&A):"}, {0, 3461, nullptr},
              {3462, 3463, "ｱﾄﾞﾚｽﾏｽｸ(&M):"}, {3464, 3465, "ﾃﾞｰﾀ(&D):"}, {3466, 3467, "ﾃﾞｰﾀﾏｽｸ(&K):"},
              {3470, 3471, "ｻｲｽﾞ(&I):"}, {3468, 3469, "ﾊﾟｽｶｳﾝﾄ(&S):"}};
  int row = 0;
  for (const auto& r : rows) {
    if (!r.text) {
      auto* symbol = new QHBoxLayout;
      symbol->addWidget(brkui::label(this, 3556, "ｼﾝﾎﾞﾙ:"));
      symbol->addWidget(brkui::with(new QLabel(this), r.field), 1);
      g->addLayout(symbol, row++, 1);
      continue;
    }
    g->addWidget(brkui::label(this, r.label, r.text), row, 0);
    if (r.field == 3458 || r.field == 3471) g->addWidget(brkui::combo(this, r.field), row, 1);
    else g->addWidget(brkui::edit(this, r.field), row, 1);
    ++row;
  }
  g->addWidget(brkui::check(this, 3472, "ﾃﾞｰﾀNOT(&N)"), row++, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(g, 1);
  auto* side = new QVBoxLayout;
  auto* mode = brkui::group(this, 3473, "ｲﾍﾞﾝﾄﾓｰﾄﾞ");
  BuildModes(mode);
  side->addWidget(mode);
  auto* attr = brkui::group(this, 3476, "属性");
  auto* av = new QVBoxLayout(attr);
  av->addWidget(brkui::check(attr, 3477, "ﾘｰﾄﾞ(&R)"));
  av->addWidget(brkui::check(attr, 3478, "ﾗｲﾄ(&W)"));
  side->addWidget(attr);
  side->addWidget(brkui::button(this, 3479, "追加(&P)"));
  side->addStretch(1);
  top->addLayout(side);
  v->addLayout(top);
  auto* box = brkui::group(this, 3480, "ｲﾍﾞﾝﾄﾘｽﾄ(&L)");
  BuildList(box);
  v->addWidget(box, 1);
  connect(evtButton(this, 3479), &QAbstractButton::clicked, this, [this] { OnAdd(); });
  connect(kzui::find_control_as<QComboBox>(this, 3458), QOverload<int>::of(&QComboBox::activated), this,
          [this] { OnNumber(); });
  connect(kzui::find_control_as<QComboBox>(this, 3471), QOverload<int>::of(&QComboBox::activated), this,
          [this] { OnSize(); });
  for (int id : {3460, 3463, 3467})
    connect(kzui::find_control_as<QLineEdit>(this, id), &QLineEdit::textEdited, this, [this] { Changed(); });
  connect(kzui::find_control_as<QLineEdit>(this, 3465), &QLineEdit::textEdited, this, [this] { OnDataText(); });
  connect(evtButton(this, 3472), &QAbstractButton::clicked, this, [this] { Changed(); });
  for (int id : {3477, 3478}) connect(evtButton(this, id), &QAbstractButton::clicked, this, [this, id] { OnAttribute(id); });
}

void CAnlEvtDataPage::SetDataSize(int index) {
  const uint32_t bytes = index == 1 ? 2 : index == 2 ? 4 : 1;
  m_data.ExprValueSetSize(bytes);
  m_dataMask.ExprValueSetSize(bytes);
}

void CAnlEvtDataPage::EnableDataParts() {
  for (int id : {3462, 3463}) brkui::enable(Ctl(id), m_dataPresent == 0);
  for (int id : {3466, 3467, 3472}) brkui::enable(Ctl(id), m_dataPresent != 0);
}

bool CAnlEvtDataPage::Exchange(bool save) {
  CDataExchange dx{this, save};
  if (!DDX_ValueField(dx, 3460, m_address) || dx.failed) return false;
  if (!DDX_ValueField(dx, 3463, m_addressMask) || dx.failed) return false;
  if (!DDX_ValueField(dx, 3467, m_dataMask) || dx.failed) return false;
  auto* size = kzui::find_control_as<QComboBox>(this, 3471);
  if (save) {
    m_size = size->currentIndex();
    m_dataNot = evtButton(this, 3472)->isChecked() ? 1 : 0;
    m_read = evtButton(this, 3477)->isChecked() ? 1 : 0;
    m_write = evtButton(this, 3478)->isChecked() ? 1 : 0;
    if (evtButton(this, 3474)->isChecked()) m_mode = 0;
    else if (evtButton(this, 3475)->isChecked()) m_mode = 1;
  } else {
    size->setCurrentIndex(m_size);
    evtButton(this, 3472)->setChecked(m_dataNot != 0);
    evtButton(this, 3477)->setChecked(m_read != 0);
    evtButton(this, 3478)->setChecked(m_write != 0);
    evtButton(this, 3474)->setChecked(m_mode == 0);
    evtButton(this, 3475)->setChecked(m_mode == 1);
    m_lastRead = m_read, m_lastWrite = m_write;
  }
  return true;
}

bool CAnlEvtDataPage::Prepare() {
  auto* size = kzui::find_control_as<QComboBox>(this, 3471);
  size->clear();
  // A target without data events keeps the combo empty.
  AnlEventRecord caps{};
  if (DlgEng().utGetEventCapabilities(caps.data()) != 0) return false;
  for (int i = 0; i < 3; ++i) size->addItem(brkui::str(GetSizeNameId(i)));
  const struct {
    int word;
    std::initializer_list<int> ids;
  } parts[] = {{kAddressSet, {3459, 3460}}, {kMaskSet, {3462, 3463}},       {kDataSet, {3464, 3465}},
               {kDataMaskSet, {3466, 3467}}, {kDataNot, {3472}},              {kAttributeSet, {3476, 3477, 3478}},
               {kSize, {3470, 3471}},        {kPass, {3468, 3469}}};
  for (const auto& p : parts)
    if (!caps[size_t(p.word)])
      for (int id : p.ids) brkui::show(Ctl(id), false);
  // The pass count is shown, never read: data events go with pass count 0.
  return true;
}

bool CAnlEvtDataPage::ReadEvent(uint32_t number, AnlEventRecord* r) { return DlgEng().utReadDataEvent(number, r->data()) == 0; }
int CAnlEvtDataPage::EventCount() { return DlgEng().utGetDataEventMax(); }
int CAnlEvtDataPage::SetEvent(const AnlEventRecord& r) { return DlgEng().utSetDataEvent(r.data()); }
int CAnlEvtDataPage::CancelEvent(uint32_t number) { return DlgEng().utCancelDataEvents(1, &number); }
int CAnlEvtDataPage::ReadMode(uint32_t* mode) { return DlgEng().utReadDataEventMode(mode); }
int CAnlEvtDataPage::SetMode(uint32_t mode) { return DlgEng().utSetDataEventMode(mode); }

bool CAnlEvtDataPage::Format(const AnlEventRecord& r, int, std::string* line) {
  char buffer[kLineMax] = {};
  if (DlgEng().utFormatDataEvent(r.data(), buffer, sizeof buffer) != 0) return false;
  *line = buffer;
  return true;
}

void CAnlEvtDataPage::ShowSlot(int slot) {
  const bool set = slot >= 0 && size_t(slot) < m_records.size() && m_records[size_t(slot)];
  auto* symbol = kzui::find_control_as<QLabel>(this, 3461);
  auto* dataEdit = kzui::find_control_as<QLineEdit>(this, 3465);
  if (!set) {
    m_address.ExprValueSetAddress(TargetAddress{});
    m_address.ExprValueSetEmpty(0);
    symbol->setText(noSymbol());
    m_addressMask.ExprValueSetWord(0xFFFFFFFF);
    m_size = 0;
    SetDataSize(0);
    m_data.ExprValueSetWord(0);
    m_dataMask.ExprValueSetWord(0xFFFFFFFF);
    m_dataNot = 0, m_read = 1, m_write = 1, m_dataPresent = 0;
  } else {
    const AnlEventRecord& r = *m_records[size_t(slot)];
    if (r[kAddressSet]) {
      const TargetAddress a = brkui::addressOfWords(&r[kAddress]);
      m_address.ExprValueSetAddress(a);
      m_address.ExprValueSetEmpty(0);
      symbol->setText(symbolText(a));
    }
    m_addressMask.ExprValueSetWord(r[kMaskSet] ? r[kMask] : 0xFFFFFFFF);
    m_size = r[kSize] <= 2 ? int(r[kSize]) : 0;
    SetDataSize(m_size);
    if (r[kDataSet]) m_data.ExprValueSetI64(getI64(&r[kData]));
    if (r[kDataMaskSet]) m_dataMask.ExprValueSetI64(getI64(&r[kDataMask]));
    else m_dataMask.ExprValueSetWord(0xFFFFFFFF);
    m_dataNot = r[kDataNot] ? 1 : 0;
    m_read = r[kAttribute] & 1 ? 1 : 0, m_write = r[kAttribute] & 2 ? 1 : 0;
    m_dataPresent = r[kDataMaskSet] ? 1 : 0;
  }
  m_data.ExprValueSetEmpty(0);
  m_dataMask.ExprValueSetEmpty(0);
  Exchange(false);
  dataEdit->setText(m_dataPresent ? QString::fromStdString(m_data.ExprValueGetText()) : QString());
  EnableDataParts();
}

void CAnlEvtDataPage::OnSize() {
  m_dataPresent = kzui::find_control_as<QLineEdit>(this, 3465)->text().isEmpty() ? 0 : 1;
  SetDataSize(kzui::find_control_as<QComboBox>(this, 3471)->currentIndex());
  Changed();
}

void CAnlEvtDataPage::OnDataText() {
  m_dataPresent = kzui::find_control_as<QLineEdit>(this, 3465)->text().isEmpty() ? 0 : 1;
  EnableDataParts();
  Changed();
}

void CAnlEvtDataPage::OnAttribute(int id) {
  (void)id;
  auto* read = evtButton(this, 3477);
  auto* write = evtButton(this, 3478);
  if (!read->isChecked() && !write->isChecked()) {
    // At least one attribute stays: the last one is not taken away.
    read->setChecked(m_lastRead != 0);
    write->setChecked(m_lastWrite != 0);
  } else {
    m_lastRead = read->isChecked() ? 1 : 0, m_lastWrite = write->isChecked() ? 1 : 0;
  }
  Changed();
}

bool CAnlEvtDataPage::ToRecord(AnlEventRecord* r) {
  if (!Exchange(true)) return false;
  const std::string text = kzui::find_control_as<QLineEdit>(this, 3465)->text().toStdString();
  SetDataSize(m_size);
  if (text.empty()) {
    m_dataPresent = 0;
  } else {
    CExprValue data = m_data;
    if (data.ExprValueSetText(text.c_str()) != 0) {
      ErrorsShow();
      return false;
    }
    m_data = data;
    m_dataPresent = 1;
  }
  const int slot = SelectedNumber();
  (*r)[kNumber] = uint32_t(slot + 1);
  (*r)[kEnabled] = 1, (*r)[kAddressSet] = 1;
  const TargetAddress a = brkui::FieldAddress(m_address);
  brkui::wordsOfAddress(a, &(*r)[kAddress]);
  if (m_size != 0 && (a.offset & 1)) {
    ErrorPush(kErrWrong);
    ErrorsShow();
    return false;
  }
  (*r)[kMaskSet] = m_dataPresent ? 0 : 1;
  (*r)[kMask] = m_addressMask.ExprValueGetWord();
  (*r)[kDataSet] = (*r)[kDataMaskSet] = uint32_t(m_dataPresent);
  putI64(&(*r)[kData], m_data.ExprValueCopyI64());
  putI64(&(*r)[kDataMask], m_dataMask.ExprValueCopyI64());
  (*r)[kDataNot] = uint32_t(m_dataNot);
  (*r)[kAttributeSet] = 1;
  (*r)[kAttribute] = uint32_t(m_read | (m_write << 1));
  if (m_size >= 0 && m_size <= 2) (*r)[kSize] = uint32_t(m_size);
  else (*r)[kAttributeSet] = 0, (*r)[kSize] = 0;
  (*r)[kPass] = 0, (*r)[kCurrent] = 0;
  return true;
}

void CAnlEvtDataPage::OnAdd() {
  if (!Exchange(true)) return;
  const int i = SelectedNumber();
  if (i >= 0) {
    AnlEventRecord r{};
    if (m_records[size_t(i)]) r = *m_records[size_t(i)];
    if (ToRecord(&r) && !StoreLine(i, r)) ErrorsShow();
  }
  Ctl(3485)->setFocus();
  Changed();
  brkui::enable(Ctl(3479), false);
}

// ---- The sheet ----

CAnlEvtSheet::CAnlEvtSheet(uint32_t caption, QWidget* parent, int page) : kzui::PropertySheet(brkui::str(caption), parent) {
  kzui::set_control_id(this, int(caption));
  if (DlgEng().IsCommandEnabled(35600)) {
    add_page(&m_codePage);
    add_page(&m_dataPage);
  }
  set_no_apply(true);
  MoveSheetButtons(this);
  if (page == 1 && page_count() == 2) set_active_page(1);
}
