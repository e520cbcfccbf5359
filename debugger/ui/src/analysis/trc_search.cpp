// The trace search sheet: its conditions, the find-next step, and the
// modeless sheet with the address and data pages.
#include "kzdbgui/trc_search.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdlib>
#include <string>

#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbgui/memdlgs.h"
#include "kzdbgui/trcwnd.h"
#include "kzdbgui/ui_texts.h"
#include "kzdbgui/utilities.h"
#include "kzdbgui/value_exchange.h"
#include "kzdbg/value_field.h"
#include "run/trace.h"

namespace {

constexpr uint32_t kStrFound = 8316, kStrNotFound = 8318;
constexpr uint16_t kErrRange = 6, kErrEmpty = 5;

// Packs three values into word 13: kind in the low byte, register number from bit 8, size code
// from bit 16. A data search with size index 2 gives 0x86 and 1, which is 0x00010086.
void flags(uint32_t c[15], uint32_t kind, uint32_t reg, uint32_t size) { c[13] = kind | reg << 8 | size << 16; }
void i64(uint32_t* w, uint64_t v) {
  w[0] = 0;  // status
  w[1] = uint32_t(v);
  w[2] = uint32_t(v >> 32);
}

}  // namespace

void TrcSearchAddressCondition(uint32_t c[15], uint32_t address, uint32_t mask) {
  for (int i = 0; i < 15; ++i) c[i] = 0;
  c[3] = address;
  c[6] = mask;
  i64(c + 7, 0);
  i64(c + 10, ~uint64_t(0));
  flags(c, 1, 0, 0);
}

void TrcSearchDataCondition(uint32_t c[15], uint64_t data, uint64_t mask, int sizeIndex) {
  for (int i = 0; i < 15; ++i) c[i] = 0;
  i64(c + 7, data);
  i64(c + 10, mask);
  // Size index 0 means all sizes. For 1 to 3 the kind gets a further bit and the size code is the
  // index less one, so that code 0 is told apart from no size.
  const bool sized = sizeIndex >= 1 && sizeIndex <= 3;
  flags(c, sized ? 0x82 + 0x04 : 0x82, 0, sized ? uint32_t(sizeIndex - 1) : 0);
}

void TrcSearchIcdtrCondition(uint32_t c[15], uint64_t data, uint64_t mask, int sizeIndex, bool dataSearch,
                             bool registerSearch, int registerIndex) {
  for (int i = 0; i < 15; ++i) c[i] = 0;
  c[3] = 0;  // the address cleared
  c[6] = 0xFFFFFFFFu;
  i64(c + 7, data);
  i64(c + 10, mask);
  uint32_t kind = (dataSearch ? 2u : 0u) | (registerSearch ? 4u : 0u);
  // The added 8 marks a sized data search. Data with size index 3 gives kind 2 + 8 = 10 and size
  // code 2; data and registers together without a size give kind 6.
  if (dataSearch && sizeIndex >= 1 && sizeIndex <= 3) kind += 8;
  flags(c, kind, uint32_t(registerIndex), sizeIndex <= 1 ? 0 : uint32_t(sizeIndex - 1));
}

// Sign-extends a value that was entered at 8 or 16 bits: 0x80 at index 1 becomes 0xFFFFFF80. Other
// indexes return the word as it is.
uint32_t TrcSearchResize(uint32_t word, int oldIndex) {
  if (oldIndex == 1) return uint32_t(int32_t(int8_t(word & 0xFF)));
  if (oldIndex == 2) return uint32_t(int32_t(int16_t(word & 0xFFFF)));
  return word;
}

// One step of find-next: it completes the condition with the frame limits, asks for a single hit
// and works out where the following search begins. The engine is reached through calls, and an
// error returns with nextStart still at start.
TrcSearchStep TrcSearchNext(uint32_t c[15], int32_t start, const TrcSearchCalls& calls, bool searchEmpty) {
  TrcSearchStep s;
  s.nextStart = start;
  int32_t first = 1, last = 0;
  s.error = calls.range(&first, &last);
  if (s.error != 0) return s;
  if (last >= first || searchEmpty) {
    // Zero for an empty trace, which is searched only when searchEmpty is set; the difference is
    // taken in 64 bits as first may be negative.
    const uint32_t count = last >= first ? uint32_t(int64_t(last) - first + 1) : 0;
    // A start before the trace is raised to its first frame; a start after the end is passed on as
    // it is.
    if (last >= first && start < first) start = first;
    c[0] = uint32_t(start);
    c[2] = uint32_t(last);
    // Room beyond the one hit: a back-end writes its whole result block
    // (four words on the QE7320) whatever the limit.
    uint32_t result[8] = {};
    s.error = calls.search(c, result, 1, count);
    if (s.error != 0) return s;
    s.endReached = result[0] == 1;
    // result[1] tells if there is a hit and result[2] holds its frame. The next search starts one
    // frame later, as the same frame would be found again otherwise: a hit at 120 gives 121.
    if (result[1] > 0) {
      s.found = true;
      s.hit = int32_t(result[2]);
      s.nextStart = s.hit + 1;
    }
  }
  // Reaching the end comes after the hit and overrides its start, so the next search begins again
  // at the window's first frame.
  if (s.endReached) s.nextStart = calls.windowFirst();
  return s;
}

TrcSearchKinds TrcSearchEngineKinds() {
  EngineLockGuard engine(EngineLock());
  TrcSearchKinds k;
  k.address = utIsSearchKindAvailable(1) != 0;
  k.data = utIsSearchKindAvailable(2) != 0;
  k.registers = utIsSearchKindAvailable(3) != 0;
  return k;
}

// ---- The sheet

namespace {

QLineEdit* field(QWidget* page, QFormLayout* form, int labelId, const char* label, int editId) {
  auto* l = new QLabel(DebUiText(label), page);
  DebNameControl(l, labelId);
  auto* e = new QLineEdit(page);
  DebNameControl(e, editId);
  l->setBuddy(e);
  form->addRow(l, e);
  return e;
}

// A page's "find next" (the default button) and "close".
void addButtons(CAnlTrcSchSheet* sheet, QWidget* page, QBoxLayout* box, int nextId, int pageIndex) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* next = new QPushButton(DebUiText("次を検索(&N)"), page);
  DebNameControl(next, nextId);
  next->setDefault(true);
  auto* close = new QPushButton(DebUiText("閉じる"), page);
  DebNameControl(close, 2);
  row->addWidget(next);
  row->addWidget(close);
  box->addLayout(row);
  QObject::connect(next, &QPushButton::clicked, sheet, [sheet, pageIndex] { sheet->FindNext(pageIndex); });
  QObject::connect(close, &QPushButton::clicked, sheet, [sheet] { sheet->reject(); });
}

void fillSizes(QComboBox* size);

QWidget* makePage(CAnlTrcSchSheet* sheet, int id, bool data) {
  auto* page = new QWidget;
  DebNameControl(page, id);
  auto* box = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  box->addLayout(form);
  if (data) {
    auto* l = new QLabel(DebUiText("ｻｲｽﾞ(&Z):"), page);
    auto* size = new QComboBox(page);
    DebNameControl(size, 3393);
    l->setBuddy(size);
    fillSizes(size);
    form->addRow(l, size);
    field(page, form, 3386, "検索ﾃﾞｰﾀ(&D):", 3387);
    field(page, form, 3388, "ﾃﾞｰﾀﾏｽｸ(&M):", 3389);
    field(page, form, 3390, "検索開始番号(&S):", 3391);
  } else {
    field(page, form, 3379, "検索ｱﾄﾞﾚｽ(&A):", 3380);
    field(page, form, 3381, "ｱﾄﾞﾚｽﾏｽｸ(&M):", 3382);
    field(page, form, 3383, "検索開始番号(&S):", 3384);
  }
  // The page index passed on is a fixed key for FindNext, 0 for address, 1 for data and 2 for
  // ICDTR, and does not depend on which tabs exist.
  addButtons(sheet, page, box, data ? 3394 : 3385, data ? 1 : 0);
  return page;
}

void fillSizes(QComboBox* size) {
  // The order matters: entry 0 is all sizes and entries 1 to 3 follow the size ids 0 to 2, which
  // is how the condition functions read the index.
  const QString all = QString::fromStdString(CoreString(9052));
  size->addItem(all.isEmpty() ? DebUiText("すべて") : all);
  for (int i = 0; i < 3; ++i) size->addItem(QString::fromStdString(CoreString(GetSizeNameId(i))));
}

// The ICDTR page (2240): a data or register search.
QWidget* makeIcdtrPage(CAnlTrcSchSheet* sheet) {
  auto* page = new QWidget;
  DebNameControl(page, 2240);
  auto* box = new QVBoxLayout(page);
  auto* kinds = new QGroupBox(DebUiText("検索種別"), page);
  auto* kindRow = new QHBoxLayout(kinds);
  for (auto [id, text] : {std::pair<int, const char*>{3396, "ﾃﾞｰﾀ(&D)"}, {3397, "ﾚｼﾞｽﾀ(&R)"}}) {
    auto* check = new QCheckBox(DebUiText(text), kinds);
    DebNameControl(check, id);
    kindRow->addWidget(check);
    QObject::connect(check, &QCheckBox::clicked, sheet, [sheet] { sheet->OnIcdtrKind(); });
  }
  kindRow->addStretch();
  box->addWidget(kinds);
  auto* form = new QFormLayout;
  box->addLayout(form);
  field(page, form, 3398, "検索ﾃﾞｰﾀ(&T):", 3399);
  field(page, form, 3400, "ﾃﾞｰﾀﾏｽｸ(&M):", 3401);
  auto* sizeLabel = new QLabel(DebUiText("ｻｲｽﾞ(&Z):"), page);
  DebNameControl(sizeLabel, 3402);
  auto* size = new QComboBox(page);
  DebNameControl(size, 3403);
  sizeLabel->setBuddy(size);
  fillSizes(size);
  form->addRow(sizeLabel, size);
  auto* regLabel = new QLabel(DebUiText("ﾚｼﾞｽﾀ番号(&I):"), page);
  DebNameControl(regLabel, 3404);
  auto* reg = new QComboBox(page);
  DebNameControl(reg, 3405);
  regLabel->setBuddy(reg);
  for (int i = 0; i < 8; ++i) reg->addItem(QStringLiteral("ICDTR%1").arg(i));
  form->addRow(regLabel, reg);
  field(page, form, 3406, "検索開始番号(&S):", 3407);
  QObject::connect(size, qOverload<int>(&QComboBox::activated), sheet, [sheet](int i) { sheet->OnIcdtrSize(i); });
  addButtons(sheet, page, box, 3408, 2);
  return page;
}

// The id is the control's object name. The result is null for a control on a page that was not
// built, so callers test it.
QLineEdit* edit(QWidget* w, int id) { return w->findChild<QLineEdit*>(QString::number(id)); }
QCheckBox* check(QWidget* w, int id) { return w->findChild<QCheckBox*>(QString::number(id)); }
void enableIds(QWidget* w, std::initializer_list<int> ids, bool on) {
  for (int id : ids)
    if (auto* c = w->findChild<QWidget*>(QString::number(id))) c->setEnabled(on);
}

std::string hex(uint64_t v) {
  char b[24];
  std::snprintf(b, sizeof b, "%llX", static_cast<unsigned long long>(v));
  return b;
}

// A hexadecimal or decimal field, entered as an expression of the command
// language (symbols, operators, radix prefixes): false (error 5, 6 or the
// evaluator's pushed) when it is empty or does not evaluate. A decimal
// field is a signed frame number: a 32-bit result with its top bit set is
// a negative number; one beyond 32 bits fails with 6.
bool number(QLineEdit* e, int base, long long* out) {
  const std::string t = e ? e->text().trimmed().toStdString() : std::string();
  if (t.empty()) return ErrorPush(kErrEmpty), false;
  CExprValue v;
  v.ExprValueReset(0);
  v.ExprValueSetRadix(uint32_t(base));
  v.ExprValueSetPrefixFlag(0);
  // Evaluates in eight bytes, so that a value beyond 32 bits arrives whole and can be refused
  // below instead of being cut.
  v.ExprValueSetSize(8);
  if (v.ExprValueSetText(t.c_str()) != 0) return false;
  const I64Value w = v.ExprValueGetI64();
  const uint64_t u = uint64_t(w.high) << 32 | w.low;
  if (base == 16) {
    *out = static_cast<long long>(u);
    return true;
  }
  const int64_t s = static_cast<int64_t>(u);
  // 0xFFFFFFFF entered in a decimal field becomes -1. A negative result carried over 64 bits has a
  // nonzero high word and passes the second test; 5000000000 passes neither.
  if (w.high == 0 && w.low >= 0x80000000u) *out = int32_t(w.low);
  else if (s >= INT32_MIN && s <= INT32_MAX) *out = s;
  else return ErrorPush(kErrRange), false;
  return true;
}

int32_t windowFirst() {
  int32_t first = 0;
  EngineLockGuard engine(EngineLock());
  if (utGetFrameRangeForWindow(&first) != 0) {
    ErrorsShow();
    return 0;
  }
  return first;
}

}  // namespace

CAnlTrcSchSheet::CAnlTrcSchSheet(QWidget* parent, const TrcSearchKinds* kinds)
    : QDialog(parent), kinds_(kinds ? *kinds : TrcSearchEngineKinds()) {
  DebNameControl(this, 8160);
  setWindowTitle(QString::fromStdString(CoreString(8160)).isEmpty() ? DebUiText("ﾄﾚｰｽ検索")
                                                                    : QString::fromStdString(CoreString(8160)));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* box = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName("tabs");
  box->addWidget(tabs);
  // Pages are built for the offered kinds only; the code that reads or sets the controls has to
  // cope with absent ones.
  if (kinds_.address) tabs->addTab(makePage(this, 2238, false), DebUiText("ｱﾄﾞﾚｽ"));
  // The ICDTR page takes the data page's place only with register search.
  if (kinds_.data && kinds_.registers) tabs->addTab(makeIcdtrPage(this), QStringLiteral("ICDTR"));
  else if (kinds_.data) tabs->addTab(makePage(this, 2239, true), DebUiText("ﾃﾞｰﾀ"));
}

void CAnlTrcSchSheet::OnIcdtrKind() {
  const QCheckBox* data = check(this, 3396);
  const QCheckBox* reg = check(this, 3397);
  enableIds(this, {3398, 3399, 3400, 3401, 3402, 3403}, data && data->isChecked());
  enableIds(this, {3404, 3405}, reg && reg->isChecked());
}

void CAnlTrcSchSheet::OnIcdtrSize(int index) {
  // The words taken at the old size (sign-extended) and shown at the new.
  const int old = icdtrSize_;
  icdtrSize_ = index;
  // Keeps the combo box in step when the call comes from code; setCurrentIndex does not emit
  // activated, so this does not recurse.
  if (auto* size = findChild<QComboBox*>("3403"); size && size->currentIndex() != index) size->setCurrentIndex(index);
  const uint32_t keep = index == 1 ? 0xFFu : index == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  for (int id : {3399, 3401}) {
    QLineEdit* e = edit(this, id);
    long long v = 0;
    // A field that is empty or does not evaluate keeps its text, and the error is dropped as the
    // user has not started a search.
    if (!e || e->text().trimmed().isEmpty() || !number(e, 16, &v)) {
      ErrorClear();
      continue;
    }
    // From size 1 to size 2 a field with 80 becomes FF80, and back from size 2 to size 1 it
    // becomes 80 again.
    e->setText(QString::fromStdString(hex(TrcSearchResize(uint32_t(v), old) & keep)));
  }
}

void CAnlTrcSchSheet::done(int r) {
  // reject ends in done, so the flag that Open and CloseTraceSearchSheet test is cleared here for
  // the close button too.
  m_windowOpen = 0;
  QDialog::done(r);
}

void CAnlTrcSchSheet::initPages() {
  // The trace window's frame range bounds the address page's start.
  startBounded_ = false;
  if (CDebWndTemplateQt* t = DebWndTemplateOf(kTrcWndKind)) {
    DebWndRequest q;
    q.nCode = 27;
    // Without a trace window or an answer of 1 startBounded_ stays false, and FindNext skips the
    // range test.
    if (t->Query(&q) == 1) {
      startBounded_ = true;
      startLow_ = q.nArg[0];
      startHigh_ = q.nArg[1];
    }
  }
  CTrcDoc* doc = OpenTrcDoc();
  CTrcView* view = doc ? doc->GetView(-1) : nullptr;
  int32_t start = 0;
  bool haveAddress = false, haveData = false;
  uint32_t address = 0, data = 0;
  if (view) {
    start = view->Listing().caretPos.frame;
    TrcFrame f;
    // The address and data are taken from the frame under the caret; in modes kTrcNone and
    // kTrcTask, or if the frame cannot be read, both fields keep the text they had.
    if (view->Mode() != kTrcNone && view->Mode() != kTrcTask && doc->GetFrame(start, &f)) {
      haveAddress = true;
      address = f.address;
      if (f.record.size() > kUtData) haveData = true, data = f.record[kUtData];
    }
  } else {
    start = windowFirst();
  }
  if (QLineEdit* e = edit(this, 3380); e && haveAddress) e->setText(QString::fromStdString(hex(address)));
  if (QLineEdit* e = edit(this, 3387); e && haveData) e->setText(QString::fromStdString(hex(data)));
  for (int id : {3382, 3389, 3401})
    if (QLineEdit* e = edit(this, id)) e->setText("FFFFFFFF");
  for (int id : {3384, 3391, 3407})
    if (QLineEdit* e = edit(this, id)) e->setText(QString::number(start));
  for (const char* id : {"3393", "3403", "3405"})
    if (auto* combo = findChild<QComboBox*>(id)) combo->setCurrentIndex(0);
  // Has to be reset with the combo boxes: it is the size OnIcdtrSize assumes for the text in the
  // fields.
  icdtrSize_ = 0;
  // The ICDTR page's kinds: a box whose kind the engine does not offer is
  // off and disabled.
  if (QCheckBox* d = check(this, 3396)) d->setChecked(kinds_.data), d->setEnabled(kinds_.data);
  if (QCheckBox* r = check(this, 3397)) r->setChecked(kinds_.registers), r->setEnabled(kinds_.registers);
  // setChecked does not emit clicked, so the fields are enabled or disabled by this call.
  OnIcdtrKind();
}

void CAnlTrcSchSheet::Open() {
  // An open sheet comes to the front with its fields untouched; initPages runs only when it is
  // shown anew.
  if (m_windowOpen && isVisible()) {
    raise();
    activateWindow();
    return;
  }
  initPages();
  m_windowOpen = 1;
  show();
}

void CAnlTrcSchSheet::FindNext(int page) {
  // Qt stacks override cursors, so both ways out restore it once, before errors are shown.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int startId = page == 2 ? 3407 : page ? 3391 : 3384;
  uint32_t c[15] = {};
  long long a = 0, m = 0, s = 0;
  // The && chain stops at the first field that fails, so one error is reported at a time. The
  // start number is read first.
  bool ok = number(edit(this, startId), 10, &s);
  if (page == 0) {
    ok = ok && number(edit(this, 3380), 16, &a) && number(edit(this, 3382), 16, &m);
    if (ok) TrcSearchAddressCondition(c, uint32_t(a), uint32_t(m));
  } else if (page == 2) {
    const QCheckBox* data = check(this, 3396);
    const QCheckBox* reg = check(this, 3397);
    // Without a data search a stays 0 and m becomes -1, which is a mask of all ones in the
    // condition.
    const bool byData = data && data->isChecked(), byRegister = reg && reg->isChecked();
    // The data fields count only for a data search.
    if (byData) ok = ok && number(edit(this, 3399), 16, &a) && number(edit(this, 3401), 16, &m);
    else m = -1;
    auto* size = findChild<QComboBox*>("3403");
    auto* index = findChild<QComboBox*>("3405");
    if (ok)
      TrcSearchIcdtrCondition(c, uint64_t(a), uint64_t(m), size ? size->currentIndex() : 0, byData, byRegister,
                              index ? index->currentIndex() : 0);
  } else {
    ok = ok && number(edit(this, 3387), 16, &a) && number(edit(this, 3389), 16, &m);
    auto* size = findChild<QComboBox*>("3393");
    if (ok) TrcSearchDataCondition(c, uint64_t(a), uint64_t(m), size ? size->currentIndex() : 0);
  }
  // The start number is 32 bits on every page; on the address page it
  // lies in the trace window's range when the window gave one.
  if (ok && (s < INT32_MIN || s > INT32_MAX)) ok = (ErrorPush(kErrRange), false);
  if (ok && page == 0 && startBounded_ && (s < startLow_ || s > startHigh_)) ok = (ErrorPush(kErrRange), false);
  if (!ok) {
    QApplication::restoreOverrideCursor();
    ErrorsShow();
    return;
  }
  TrcSearchCalls calls;
  calls.range = [](int32_t* first, int32_t* last) {
    EngineLockGuard engine(EngineLock());
    return utGetFrameRange(first, last);
  };
  calls.search = [](const uint32_t* cond, uint32_t* result, uint32_t limit, uint32_t count) {
    int32_t first = 1, last = 0;
    EngineLockGuard engine(EngineLock());
    // The range is read again under the same lock as the search, so that the base given to
    // utSearchFrames fits the trace being searched.
    utGetFrameRange(&first, &last);
    (void)count;
    return utSearchFrames(cond, result, limit, utTraceBase(first));
  };
  calls.windowFirst = windowFirst;
  // Only the ICDTR page searches an empty trace. s has passed the 32-bit test above, so the cast
  // keeps its value.
  const TrcSearchStep step = TrcSearchNext(c, int32_t(s), calls, page == 2);
  if (CDebCore* core = GetDebCore()) core->ProgressEnd();
  QApplication::restoreOverrideCursor();
  if (step.error != 0) {
    ErrorsShow();
    return;
  }
  // The ICDTR page says "not found" only once the search ran to the end.
  if (page != 2 || step.found || step.endReached) MemSetStatusText(CoreString(step.found ? kStrFound : kStrNotFound));
  if (step.found)
    if (CDebWndTemplateQt* t = DebWndTemplateOf(kTrcWndKind)) {
      DebWndRequest r;
      r.nCode = 22;
      r.nValue = uint32_t(step.hit);
      t->Update(&r);
    }
  // The field now holds the start of the next search, so pressing the button again goes on from
  // there.
  if (QLineEdit* e = edit(this, startId)) e->setText(QString::number(step.nextStart));
}

namespace {
CAnlTrcSchSheet*& sheetPointer() {
  // A function holds the pointer so that TraceSearchSheet, which creates the sheet, and
  // CloseTraceSearchSheet, which must not, share it.
  static CAnlTrcSchSheet* sheet = nullptr;
  return sheet;
}
}  // namespace

CAnlTrcSchSheet& TraceSearchSheet() {
  // Created on the first call and kept after closing, so later calls return the same sheet.
  if (!sheetPointer()) sheetPointer() = new CAnlTrcSchSheet;
  return *sheetPointer();
}

void CloseTraceSearchSheet() {
  if (CAnlTrcSchSheet* s = sheetPointer(); s && s->m_windowOpen) s->reject();
}
