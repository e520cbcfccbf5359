// The memory window's dialogs: the fill and copy pages of the memory
// operation sheet, the modeless search, compare and memory edit dialogs,
// the display setting, the patterns they build and the seam to the memory
// window's panes.
#include "kzdbgui/memdlgs.h"
#include "kzdbgui/ui_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "base/arch.h"
#include "base/numbers.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbgui/wnd_template.h"
#include "kzui/frame.h"
#include "run/memory.h"

namespace {

MemWndPanes* g_mdlgPanes = nullptr;

constexpr uint16_t kMdlgErrAddress = 13;

QString mdlgStr(uint32_t id) { return QString::fromStdString(CoreString(id)); }
QString mdlgText(const char* utf8) { return DebUiText(utf8); }

// The combo box of the five data types.
void mdlgFillTypes(QComboBox* box, bool ascii) {
  box->clear();
  for (uint32_t id : {9004u, 9006u, 9008u, 9009u}) box->addItem(mdlgStr(id));
  if (ascii) box->addItem(mdlgStr(9000));
}

QLabel* mdlgLabel(QWidget* parent, const char* text, int id = 0) {
  auto* l = new QLabel(mdlgText(text), parent);
  if (id) DebControl(l, id);
  return l;
}

QLineEdit* mdlgEdit(QWidget* parent, int id) { return DebControl(new QLineEdit(parent), id); }

void mdlgSelectAll(QWidget* dialog, int id) {
  if (QLineEdit* e = ExchangeEdit(dialog, uint32_t(id))) {
    e->setFocus();
    e->selectAll();
  }
}

CDebCore* mdlgCore() { return GetDebCore(); }

void mdlgRefreshAll() {
  if (CDebCore* core = mdlgCore()) core->winUpdater.WinMgrUpdateAll(0);
}

void mdlgProgressEnd() {
  if (CDebCore* core = mdlgCore()) core->ProgressEnd();
}

}  // namespace

// ---- The seam and the shared helpers ---------------------------------------------------------

void SetMemWndPanes(MemWndPanes* panes) { g_mdlgPanes = panes; }
MemWndPanes* GetMemWndPanes() { return g_mdlgPanes; }

bool MemWndHasPane(int pane) {
  CDebWndTemplateQt* t = DebWndTemplateOf(kMemWndKind);
  if (!t || !t->FindDocument(nullptr)) return false;
  return g_mdlgPanes && g_mdlgPanes->HasPane(pane);
}

void MemWndOpen(const TargetAddress* address) {
  CDebWndTemplateQt* t = DebWndTemplateOf(kMemWndKind);
  if (!t) return;
  if (!address) {
    t->Open(0, nullptr, nullptr);
    return;
  }
  DebWndRequest open;
  open.nCode = 4;
  open.addr = *address;
  open.addr2 = *address;
  t->Open(0, nullptr, &open);
}

int MemTypeSize(int type) {
  static const int kSizes[] = {1, 2, 4, 8, 1};
  return type >= 0 && type <= kMemTypeAscii ? kSizes[type] : 1;
}

int MemTypeOfUnit(int unit) { return unit >= 1 && unit <= 4 ? unit - 1 : 0; }

std::vector<uint8_t> MemPattern(int type, const CExprValueList& list, const std::string& text) {
  if (type == kMemTypeAscii) return std::vector<uint8_t>(text.begin(), text.end());
  const std::vector<I64Value> values = list.ValueListGetI64s();
  const size_t size = size_t(MemTypeSize(type));
  std::vector<uint8_t> out(values.size() * size);
  EngineLockGuard engine(EngineLock());
  for (size_t i = 0; i < values.size(); ++i) {
    uint8_t* at = out.data() + i * size;
    switch (size) {
      case 1: at[0] = uint8_t(values[i].low); break;
      case 2: ordPutHalfword(uint16_t(values[i].low), at); break;
      case 4: ordPutWord(values[i].low, at); break;
      default: ordPutDword(values[i], at); break;
    }
  }
  return out;
}

bool MemReadIntoList(int type, const TargetAddress& address, CExprValueList& list) {
  for (I64Value v; list.ValueListPopI64(&v);) {
  }
  list.header.ExprValueSetSize(uint32_t(MemTypeSize(type)));
  if (type == kMemTypeAscii) return false;
  ExprValue value{};
  value.kind = 0;
  value.size = uint32_t(MemTypeSize(type));
  EngineLockGuard engine(EngineLock());
  if (umReadValue(&address, &value) != 0) {
    ErrorClear();
    return false;
  }
  list.ValueListAddI64(value.value.integer);
  return true;
}

void MemSetStatusText(const std::string& text) {
  if (CDebCore* core = mdlgCore()) core->Panes().message = text;
  if (kzui::MainFrame* main = kzui::main_frame(); main && main->pane_count() > 0)
    main->set_pane_text(0, QString::fromStdString(text));
}

std::string MemGetStatusText() {
  kzui::MainFrame* main = kzui::main_frame();
  return main && main->pane_count() > 0 ? main->pane_text(0).toStdString() : std::string();
}

// ---- Fill page ------------------------------------------------------------------------------

CViewMemFillPage::CViewMemFillPage() : kzui::PropertyPage(mdlgStr(8201)) { DebControl(this, 2179); }

void CViewMemFillPage::build() {
  auto* g = new QGridLayout(this);
  g->addWidget(mdlgLabel(this, "開始ｱﾄﾞﾚｽ(&S):"), 0, 0);
  g->addWidget(mdlgEdit(this, 3101), 0, 1);
  g->addWidget(mdlgLabel(this, "終了ｱﾄﾞﾚｽ(&E):"), 1, 0);
  g->addWidget(mdlgEdit(this, 3103), 1, 1);
  g->addWidget(mdlgLabel(this, "ﾃﾞｰﾀ型(&T):"), 2, 0);
  auto* type = DebControl(new QComboBox(this), 3105);
  g->addWidget(type, 2, 1);
  g->addWidget(mdlgLabel(this, "ﾃﾞｰﾀ(&D):"), 3, 0);
  g->addWidget(mdlgEdit(this, 3107), 3, 1);
  g->addWidget(mdlgEdit(this, 3108), 3, 1);
  g->setRowStretch(4, 1);
  for (int id : {3101, 3103, 3107})
    QObject::connect(ExchangeEdit(this, uint32_t(id)), &QLineEdit::textEdited, this, [this] { set_modified(); });
  QObject::connect(type, qOverload<int>(&QComboBox::activated), this, [this] { OnTypeChanged(); });
}

bool CViewMemFillPage::exchange(bool save) {
  CDataExchange dx{this, save};
  if (auto* type = kzui::find_control_as<QComboBox>(this, 3105); type && save) m_type = std::max(0, type->currentIndex());
  DDX_ValueField(dx, 3103, m_end) && DDX_ValueField(dx, 3101, m_start) && DDX_RequiredText(dx, 3108, m_text) &&
      DDX_ValueList(dx, 3107, m_data);
  return !dx.failed;
}

bool CViewMemFillPage::on_init_dialog() {
  auto* type = kzui::find_control_as<QComboBox>(this, 3105);
  mdlgFillTypes(type, true);
  m_text.SetOptional();
  m_type = 0;
  if (MemWndHasPane(-1)) {
    MemWndPanes* p = GetMemWndPanes();
    m_start.ExprValueSetAddress(p->PaneStart(-1));
    TargetAddress end{p->PaneEnd(-1), 0, 0};
    m_end.ExprValueSetAddress(end);
    m_type = MemTypeOfUnit(p->PaneUnit(-1));
    MemReadIntoList(m_type, p->PaneStart(-1), m_data);
  }
  type->setCurrentIndex(m_type);
  m_data.header.ExprValueSetSize(uint32_t(MemTypeSize(m_type)));
  ExchangeEdit(this, 3107)->show();
  ExchangeEdit(this, 3107)->setEnabled(true);
  ExchangeEdit(this, 3108)->hide();
  exchange(false);
  mdlgSelectAll(this, 3107);
  return true;
}

void CViewMemFillPage::OnTypeChanged() {
  auto* type = kzui::find_control_as<QComboBox>(this, 3105);
  m_type = std::max(0, type->currentIndex());
  const bool ascii = m_type == kMemTypeAscii;
  ExchangeEdit(this, 3108)->setVisible(ascii);
  // The hidden numeric data are not checked while the text is the data.
  ExchangeEdit(this, 3107)->setVisible(!ascii);
  ExchangeEdit(this, 3107)->setEnabled(!ascii);
  if (!ascii) m_data.header.ExprValueSetSize(uint32_t(MemTypeSize(m_type)));
}

bool CViewMemFillPage::on_apply() {
  if (!sheet() || sheet()->active_page() != this) return true;
  if (!exchange(true)) return false;
  PqdiRange range{m_start.ExprValueGetAddress(), m_end.ExprValueGetAddress().offset};
  if (range.end < range.start.offset) {
    ErrorPush(kMdlgErrAddress);
    ErrorsShow();
    mdlgSelectAll(this, 3103);
    return false;
  }
  const std::vector<uint8_t> pattern = MemPattern(m_type, m_data, m_text.text);
  const uint32_t size = uint32_t(MemTypeSize(m_type));
  const uint32_t count = m_type == kMemTypeAscii ? uint32_t(pattern.size()) : uint32_t(pattern.size() / size);
  int r = 0;
  {
    EngineLockGuard engine(EngineLock());
    r = umFillMemory(&range, size, count, pattern.data());
  }
  mdlgProgressEnd();
  if (r != 0) ErrorsShow();
  else MemSetStatusText("Fill complete!!");
  mdlgRefreshAll();
  return true;
}

// ---- Copy page ------------------------------------------------------------------------------

CViewMemCopyPage::CViewMemCopyPage() : kzui::PropertyPage(mdlgStr(8202)) { DebControl(this, 2180); }

void CViewMemCopyPage::build() {
  auto* g = new QGridLayout(this);
  g->addWidget(mdlgLabel(this, "複写元開始ｱﾄﾞﾚｽ(&S):"), 0, 0);
  g->addWidget(mdlgEdit(this, 3110), 0, 1);
  g->addWidget(mdlgLabel(this, "複写元終了ｱﾄﾞﾚｽ(&E):"), 1, 0);
  g->addWidget(mdlgEdit(this, 3112), 1, 1);
  g->addWidget(mdlgLabel(this, "複写先開始ｱﾄﾞﾚｽ(&D):"), 2, 0);
  g->addWidget(mdlgEdit(this, 3114), 2, 1);
  g->setRowStretch(3, 1);
  for (int id : {3110, 3112, 3114})
    QObject::connect(ExchangeEdit(this, uint32_t(id)), &QLineEdit::textEdited, this, [this] { set_modified(); });
}

bool CViewMemCopyPage::exchange(bool save) {
  CDataExchange dx{this, save};
  DDX_ValueField(dx, 3110, m_srcStart) && DDX_ValueField(dx, 3112, m_srcEnd) && DDX_ValueField(dx, 3114, m_dest);
  return !dx.failed;
}

bool CViewMemCopyPage::on_init_dialog() {
  if (MemWndHasPane(-1)) {
    MemWndPanes* p = GetMemWndPanes();
    m_srcStart.ExprValueSetAddress(p->PaneStart(-1));
    m_srcEnd.ExprValueSetAddress(TargetAddress{p->PaneEnd(-1), 0, 0});
  }
  exchange(false);
  mdlgSelectAll(this, 3114);
  return true;
}

bool CViewMemCopyPage::on_apply() {
  if (!sheet() || sheet()->active_page() != this) return true;
  if (!exchange(true)) return false;
  PqdiRange range{m_srcStart.ExprValueGetAddress(), m_srcEnd.ExprValueGetAddress().offset};
  if (range.end < range.start.offset) {
    ErrorPush(kMdlgErrAddress);
    ErrorsShow();
    mdlgSelectAll(this, 3112);
    return false;
  }
  const TargetAddress dest = m_dest.ExprValueGetAddress();
  int r = 0;
  {
    EngineLockGuard engine(EngineLock());
    r = umCopyMemory(&range, &dest);
  }
  mdlgProgressEnd();
  if (r != 0) ErrorsShow();
  else mdlgRefreshAll();
  return true;
}

// ---- The sheet ------------------------------------------------------------------------------

CViewMemSheet::CViewMemSheet(uint32_t caption, QWidget* parent, int first)
    : kzui::PropertySheet(mdlgStr(caption), parent) {
  DebControl(this, int(caption));
  add_page(&m_fill);
  add_page(&m_copy);
  set_no_apply(true);
  if (first > 0) set_active_page(first);
}

void CViewMemSheet::showEvent(QShowEvent* event) {
  // Only OK and Cancel, at the right-hand end of the button row.
  set_no_apply(true);
  kzui::PropertySheet::showEvent(event);
}

int RunMemorySheet(int command) {
  CViewMemSheet sheet(8134, nullptr, 0);
  if ((command == 1 || command == 2) && !sheet.set_active_page(command == 2 ? 1 : 0)) return -1;
  sheet.do_modal();
  return 0;
}

// ---- The tool dialogs' base -----------------------------------------------------------------

void CDebToolDialog::ShowTool() {
  if (!m_bOpen) {
    ensure_built();
    // The first showing initialises the dialog itself.
    if (m_bShownBefore) on_init_dialog();
    m_bShownBefore = 1;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      QWidget* main = kzui::main_frame();
      const QRect around = main ? main->geometry() : s->availableGeometry();
      adjustSize();
      move(around.center() - rect().center());
    }
    show();
  }
  raise();
  activateWindow();
}

void CDebToolDialog::on_cancel() {
  m_bOpen = 0;
  hide();
}

// ---- Search ---------------------------------------------------------------------------------

CMemSearchDlg::CMemSearchDlg() {
  setWindowTitle(mdlgText("検索"));
  DebControl(this, 2140);
  // A decimal number without prefix.
  m_skip = CExprValueEx(0, 0);
  m_skip.ExprValueSetRadix(10);
  m_skip.ExprValueSetRange(1, 65535);
  m_text.SetOptional();
}

void CMemSearchDlg::build() {
  auto* g = new QGridLayout(this);
  g->addWidget(mdlgLabel(this, "開始ｱﾄﾞﾚｽ(&S):"), 0, 0);
  g->addWidget(mdlgEdit(this, 2801), 0, 1);
  g->addWidget(mdlgLabel(this, "終了ｱﾄﾞﾚｽ(&E):"), 1, 0);
  g->addWidget(mdlgEdit(this, 2803), 1, 1);
  g->addWidget(mdlgLabel(this, "ﾃﾞｰﾀ型(&T):"), 2, 0);
  auto* type = DebControl(new QComboBox(this), 2805);
  g->addWidget(type, 2, 1);
  g->addWidget(mdlgLabel(this, "検索ﾃﾞｰﾀ(&D):"), 3, 0);
  g->addWidget(mdlgEdit(this, 2807), 3, 1);
  g->addWidget(mdlgEdit(this, 2808), 3, 1);
  g->addWidget(mdlgLabel(this, "ｽｷｯﾌﾟﾃﾞｰﾀ数(&K):"), 4, 0);
  g->addWidget(mdlgEdit(this, 2810), 4, 1);
  auto* find = DebControl(new QPushButton(mdlgText("次を検索(&N)"), this), 2811);
  find->setDefault(true);
  auto* close = cancel_button();
  close->setText(mdlgText("閉じる"));
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(find);
  buttons->addWidget(close);
  buttons->addStretch(1);
  g->addLayout(buttons, 0, 2, 5, 1);
  QObject::connect(find, &QPushButton::clicked, this, [this] { OnFindNext(); });
  QObject::connect(type, qOverload<int>(&QComboBox::activated), this, [this] { OnTypeChanged(); });
}

bool CMemSearchDlg::exchange(bool save) {
  CDataExchange dx{this, save};
  if (auto* type = kzui::find_control_as<QComboBox>(this, 2805); type && save) m_type = std::max(0, type->currentIndex());
  DDX_ValueField(dx, 2801, m_start) && DDX_ValueField(dx, 2803, m_end) && DDX_ValueFieldEx(dx, 2810, m_skip) &&
      DDX_ValueList(dx, 2807, m_data) && DDX_RequiredText(dx, 2808, m_text);
  return !dx.failed;
}

bool CMemSearchDlg::on_init_dialog() {
  m_bOpen = 1;
  auto* type = kzui::find_control_as<QComboBox>(this, 2805);
  mdlgFillTypes(type, true);
  m_data.header.ExprValueSetSize(1);
  for (I64Value v; m_data.ValueListPopI64(&v);) {
  }
  m_type = 0;
  if (MemWndHasPane(-1)) {
    MemWndPanes* p = GetMemWndPanes();
    m_start.ExprValueSetAddress(p->PaneStart(-1));
    m_end.ExprValueSetAddress(TargetAddress{p->PaneEnd(-1), 0, 0});
    m_next = m_start;
    m_type = MemTypeOfUnit(p->PaneUnit(-1));
    MemReadIntoList(m_type, p->PaneStart(-1), m_data);
  }
  type->setCurrentIndex(m_type);
  m_data.header.ExprValueSetSize(uint32_t(MemTypeSize(m_type)));
  m_skip.ExprValueSetWord(uint32_t(MemTypeSize(m_type)));
  ExchangeEdit(this, 2807)->show();
  ExchangeEdit(this, 2807)->setEnabled(true);
  ExchangeEdit(this, 2808)->hide();
  exchange(false);
  mdlgSelectAll(this, 2807);
  return true;
}

void CMemSearchDlg::OnTypeChanged() {
  auto* type = kzui::find_control_as<QComboBox>(this, 2805);
  m_type = std::max(0, type->currentIndex());
  const bool ascii = m_type == kMemTypeAscii;
  ExchangeEdit(this, 2808)->setVisible(ascii);
  ExchangeEdit(this, 2807)->setVisible(!ascii);
  ExchangeEdit(this, 2807)->setEnabled(!ascii);
  if (!ascii) m_data.header.ExprValueSetSize(uint32_t(MemTypeSize(m_type)));
  m_skip.ExprValueSetWord(uint32_t(MemTypeSize(m_type)));
  CDataExchange dx{this, false};
  DDX_ValueFieldEx(dx, 2810, m_skip);
}

void CMemSearchDlg::OnFindNext() {
  const TargetAddress before = m_start.ExprValueGetAddress();
  if (!exchange(true)) return;
  const TargetAddress start = m_start.ExprValueGetAddress();
  if (adrCompare(&before, &start) != 0) m_next = m_start;
  PqdiRange range{m_next.ExprValueGetAddress(), m_end.ExprValueGetAddress().offset};
  if (range.end < range.start.offset) {
    ErrorPush(kMdlgErrAddress);
    ErrorsShow();
    mdlgSelectAll(this, 2803);
    return;
  }
  const std::vector<uint8_t> pattern = MemPattern(m_type, m_data, m_text.text);
  const uint32_t step = m_skip.ExprValueGetLowWord() & 0xFFFF;
  int r = 0;
  {
    EngineLockGuard engine(EngineLock());
    r = umSearchMemory(&range, pattern.data(), uint32_t(pattern.size()), step);
  }
  mdlgProgressEnd();
  if (r == 2) {
    if (MemWndHasPane(-1)) GetMemWndPanes()->SelectAddress(-1, range.start);
    MemSetStatusText(CoreString(8316));
    TargetAddress next = range.start;
    {
      EngineLockGuard engine(EngineLock());
      if (adrAddOffset(&next, step) != 0) ErrorClear();
    }
    // The next search starts behind the hit while a pattern still fits.
    const bool fits = next.offset > range.start.offset && next.offset <= range.end;
    m_next = m_start;
    if (fits) m_next.ExprValueSetAddress(next);
  } else {
    if (r != 0) ErrorsShow();
    else MemSetStatusText(CoreString(8318));
    m_next = m_start;
  }
  exchange(false);
}

// ---- Compare --------------------------------------------------------------------------------

CMemCompareDlg::CMemCompareDlg() {
  setWindowTitle(mdlgText("比較"));
  DebControl(this, 2141);
}

void CMemCompareDlg::build() {
  auto* g = new QGridLayout(this);
  g->addWidget(mdlgLabel(this, "比較元開始ｱﾄﾞﾚｽ(&S):"), 0, 0);
  g->addWidget(mdlgEdit(this, 2813), 0, 1);
  g->addWidget(mdlgLabel(this, "比較元終了ｱﾄﾞﾚｽ(&E):"), 1, 0);
  g->addWidget(mdlgEdit(this, 2815), 1, 1);
  g->addWidget(mdlgLabel(this, "比較先開始ｱﾄﾞﾚｽ(&D):"), 2, 0);
  g->addWidget(mdlgEdit(this, 2817), 2, 1);
  auto* split = DebControl(new QCheckBox(mdlgText("ｳｨﾝﾄﾞｳを上下に分割(&P)"), this), 2818);
  g->addWidget(split, 3, 0, 1, 2);
  auto* next = DebControl(new QPushButton(mdlgText("次を比較(&N)"), this), 2819);
  next->setDefault(true);
  auto* close = cancel_button();
  close->setText(mdlgText("閉じる"));
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(next);
  buttons->addWidget(close);
  buttons->addStretch(1);
  g->addLayout(buttons, 0, 2, 4, 1);
  QObject::connect(next, &QPushButton::clicked, this, [this] { OnCompareNext(); });
  for (int id : {2813, 2815, 2817})
    QObject::connect(ExchangeEdit(this, uint32_t(id)), &QLineEdit::textChanged, this, [this] { m_bEdited = 1; });
}

bool CMemCompareDlg::exchange(bool save) {
  CDataExchange dx{this, save};
  auto* split = kzui::find_control_as<QCheckBox>(this, 2818);
  if (save) m_bSplit = split && split->isChecked() ? 1 : 0;
  else if (split) split->setChecked(m_bSplit != 0);
  const int edited = m_bEdited;
  DDX_ValueField(dx, 2813, m_srcStart) && DDX_ValueField(dx, 2815, m_srcEnd) && DDX_ValueField(dx, 2817, m_dest);
  // Writing the fields is not an edit.
  if (!save) m_bEdited = edited;
  return !dx.failed;
}

bool CMemCompareDlg::on_init_dialog() {
  m_bOpen = 1;
  if (MemWndHasPane(0)) {
    MemWndPanes* p = GetMemWndPanes();
    m_srcStart.ExprValueSetAddress(p->PaneStart(0));
    m_srcEnd.ExprValueSetAddress(TargetAddress{p->PaneEnd(0), 0, 0});
    if (p->HasPane(1)) m_dest.ExprValueSetAddress(p->PaneStart(1));
  }
  m_nextSrc = m_srcStart;
  m_nextDest = m_dest;
  exchange(false);
  m_bEdited = 0;
  mdlgSelectAll(this, 2817);
  return true;
}

void CMemCompareDlg::OnCompareNext() {
  if (!exchange(true)) return;
  PqdiCompareRecord rec{};
  rec.range.end = m_srcEnd.ExprValueGetAddress().offset;
  if (m_bEdited) {
    rec.range.start = m_srcStart.ExprValueGetAddress();
    rec.second = m_dest.ExprValueGetAddress();
    m_bEdited = 0;
  } else {
    rec.range.start = m_nextSrc.ExprValueGetAddress();
    rec.second = m_nextDest.ExprValueGetAddress();
  }
  int r = 0;
  {
    EngineLockGuard engine(EngineLock());
    r = umCompareMemory(&rec);
  }
  mdlgProgressEnd();
  m_nextSrc = m_srcStart;
  m_nextDest = m_dest;
  if (r == 1) {
    CDebWndTemplateQt* t = DebWndTemplateOf(kMemWndKind);
    if (t && !t->FindDocument(nullptr)) {
      DebWndRequest open;
      open.nCode = 4;
      open.addr2 = rec.range.start;
      t->Open(0, nullptr, &open);
    }
    if (MemWndHasPane(0)) {
      MemWndPanes* p = GetMemWndPanes();
      if (m_bSplit && !p->HasPane(1)) p->SplitPanes();
      else if (!m_bSplit && p->HasPane(1)) p->DeletePane();
      p->SelectAddress(0, rec.range.start);
      if (p->HasPane(1)) p->SelectAddress(1, rec.second);
    }
    MemSetStatusText(CoreString(8322));
    TargetAddress src = rec.range.start, dest = rec.second;
    {
      EngineLockGuard engine(EngineLock());
      if (adrAddOffset(&src, 1) != 0) ErrorClear();
      if (adrAddOffset(&dest, 1) != 0) ErrorClear();
    }
    if (src.offset > rec.range.start.offset && src.offset <= rec.range.end) {
      m_nextSrc.ExprValueSetAddress(src);
      m_nextDest.ExprValueSetAddress(dest);
    }
  } else if (r != 0) {
    ErrorsShow();
  } else {
    MemSetStatusText(CoreString(8320));
  }
  exchange(false);
}

// ---- Memory edit ----------------------------------------------------------------------------

CMemEditDlg::CMemEditDlg() {
  setWindowTitle(mdlgText("ﾒﾓﾘ編集"));
  DebControl(this, 2143);
  m_data = CExprValueEx(0, 1);
}

void CMemEditDlg::build() {
  auto* g = new QGridLayout(this);
  g->addWidget(mdlgLabel(this, "ｱﾄﾞﾚｽ(&A):"), 0, 0);
  g->addWidget(mdlgEdit(this, 2824), 0, 1);
  g->addWidget(mdlgLabel(this, "ﾃﾞｰﾀ(&D):"), 1, 0);
  g->addWidget(mdlgEdit(this, 2826), 1, 1);
  g->addWidget(mdlgLabel(this, "形式(&T):"), 2, 0);
  auto* format = DebControl(new QComboBox(this), 2828);
  g->addWidget(format, 2, 1);
  auto* update = DebControl(new QPushButton(mdlgText("更新(&U)"), this), 2829);
  update->setDefault(true);
  auto* close = cancel_button();
  close->setText(mdlgText("閉じる"));
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(update);
  buttons->addWidget(close);
  buttons->addStretch(1);
  g->addLayout(buttons, 0, 2, 3, 1);
  QObject::connect(update, &QPushButton::clicked, this, [this] { OnUpdate(); });
  QObject::connect(format, qOverload<int>(&QComboBox::activated), this, [this] { OnFormatChanged(); });
}

void CMemEditDlg::setFormat(int format) {
  m_format = format >= 1 && format <= 4 ? format : 1;
  m_value = ExprValue{};
  m_value.kind = 0;
  m_value.size = uint32_t(MemTypeSize(m_format - 1));
  m_data.ExprValueSetSize(m_value.size);
}

bool CMemEditDlg::readCurrent() {
  EngineLockGuard engine(EngineLock());
  return umReadValue(&m_current, &m_value) == 0;
}

void CMemEditDlg::writeFields(bool readOk) {
  CDataExchange dx{this, false};
  DDX_ValueField(dx, 2824, m_address);
  if (readOk) {
    DDX_ValueFieldEx(dx, 2826, m_data);
    mdlgSelectAll(this, 2826);
  } else {
    ExchangeEdit(this, 2826)->clear();
    mdlgSelectAll(this, 2824);
  }
}

bool CMemEditDlg::on_init_dialog() {
  m_bOpen = 1;
  int format = -1;
  if (MemWndHasPane(-1)) {
    m_current = GetMemWndPanes()->PaneCaret(-1);
    format = GetMemWndPanes()->PaneUnit(-1);
  } else {
    m_current = TargetAddress{};
  }
  auto* box = kzui::find_control_as<QComboBox>(this, 2828);
  mdlgFillTypes(box, false);
  setFormat(format);
  box->setCurrentIndex(m_format - 1);
  m_address.ExprValueSetAddress(m_current);
  const bool ok = readCurrent();
  if (ok) m_data.ExprValueSetI64(m_value.value.integer);
  else ErrorsShow();
  writeFields(ok);
  return true;
}

void CMemEditDlg::OnUpdate() {
  CDataExchange dx{this, true};
  if (!DDX_ValueField(dx, 2824, m_address) || !DDX_ValueFieldEx(dx, 2826, m_data)) return;
  auto* box = kzui::find_control_as<QComboBox>(this, 2828);
  setFormat(box->currentIndex() + 1);
  m_value.value.integer = m_data.ExprValueGetI64();
  m_current = m_address.ExprValueGetAddress();
  int r = 0;
  {
    EngineLockGuard engine(EngineLock());
    r = umWriteValue(&m_current, &m_value);
  }
  if (r != 0) {
    ErrorsShow();
    return;
  }
  mdlgRefreshAll();
  TargetAddress next = m_current;
  {
    EngineLockGuard engine(EngineLock());
    r = adrAddOffset(&next, m_value.size);
  }
  if (r != 0) {
    ErrorsShow();
    return;
  }
  m_current = next;
  m_address.ExprValueSetAddress(m_current);
  if (!readCurrent()) {
    ErrorsShow();
    return;
  }
  m_data.ExprValueSetI64(m_value.value.integer);
  m_data.ExprValueSetSize(m_value.size);
  writeFields(true);
}

void CMemEditDlg::OnFormatChanged() {
  auto* box = kzui::find_control_as<QComboBox>(this, 2828);
  setFormat(box->currentIndex() + 1);
  QLineEdit* edit = ExchangeEdit(this, 2824);
  CValueField address = m_address;
  if (!edit || address.ExprValueSetText(edit->text().toStdString().c_str()) != 0) {
    ErrorClear();
    return;
  }
  m_address = address;
  m_current = m_address.ExprValueGetAddress();
  const bool ok = readCurrent();
  if (ok) m_data.ExprValueSetI64(m_value.value.integer);
  else ErrorsShow();
  writeFields(ok);
}

// ---- Display setting ------------------------------------------------------------------------

CMemDisplayDlg::CMemDisplayDlg() {
  setWindowTitle(mdlgText("表示設定"));
  DebControl(this, 2142);
}

void CMemDisplayDlg::build() {
  auto* g = new QGridLayout(this);
  g->addWidget(mdlgLabel(this, "表示形式(&T):"), 0, 0);
  g->addWidget(DebControl(new QComboBox(this), 2821), 0, 1);
  g->addWidget(DebControl(new QCheckBox(mdlgText("ASCII表示(&A)"), this), 2822), 1, 0, 1, 2);
  g->addWidget(mdlgLabel(this, "列(&C):"), 2, 0);
  g->addWidget(DebControl(new QComboBox(this), 2824), 2, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok_button());
  buttons->addWidget(cancel_button());
  buttons->addStretch(1);
  g->addLayout(buttons, 0, 2, 3, 1);
}

namespace {
constexpr int kMdlgLineBytes[] = {0, 4, 8, 16, 32, 64};
}

bool CMemDisplayDlg::on_init_dialog() {
  auto* format = kzui::find_control_as<QComboBox>(this, 2821);
  auto* columns = kzui::find_control_as<QComboBox>(this, 2824);
  for (uint32_t id : {9002u, 9004u, 9006u, 9008u, 9009u}) format->addItem(mdlgStr(id));
  columns->addItem(mdlgStr(9032));
  for (const char* t : {"4 byte", "8 byte", "16 byte", "32 byte", "64 byte"}) columns->addItem(mdlgText(t));
  if (MemWndHasPane(-1)) {
    MemWndPanes* p = GetMemWndPanes();
    m_unit = p->PaneUnit(-1);
    m_bAscii = p->PaneAscii(-1);
    m_lineBytes = p->PaneLineBytes(-1);
  }
  format->setCurrentIndex(m_unit >= 0 && m_unit <= 4 ? m_unit : -1);
  int index = 0;
  for (int i = 1; i < 6; ++i)
    if (kMdlgLineBytes[i] == m_lineBytes) index = i;
  columns->setCurrentIndex(index);
  kzui::find_control_as<QCheckBox>(this, 2822)->setChecked(m_bAscii != 0);
  return true;
}

void CMemDisplayDlg::on_ok() {
  m_bAscii = kzui::find_control_as<QCheckBox>(this, 2822)->isChecked() ? 1 : 0;
  const int f = kzui::find_control_as<QComboBox>(this, 2821)->currentIndex();
  m_unit = f < 0 ? 1 : f;
  const int c = kzui::find_control_as<QComboBox>(this, 2824)->currentIndex();
  m_lineBytes = c >= 1 && c <= 5 ? kMdlgLineBytes[c] : 0;
  if (!MemWndHasPane(-1)) MemWndOpen(nullptr);
  MemWndPanes* p = GetMemWndPanes();
  const bool present = MemWndHasPane(-1);
  if (present) p->SetDisplay(-1, m_unit, m_bAscii, m_lineBytes);
  if (CDebCore* core = mdlgCore()) core->winUpdater.WinMgrSendToKind(kMemWndKind, nullptr);
  if (present) p->ScrollToCaret(-1);
  end_dialog(kzui::kIdOk);
}

// ---- The session's modeless dialogs ---------------------------------------------------------

namespace {

struct MdlgToolSet {
  std::unique_ptr<CMemSearchDlg> search;
  std::unique_ptr<CMemCompareDlg> compare;
  std::unique_ptr<CMemEditDlg> edit;
};
MdlgToolSet& mdlgTools() {
  static MdlgToolSet s;
  return s;
}

}  // namespace

void MemToolDialogsCreate() {
  MdlgToolSet& s = mdlgTools();
  if (!s.search) s.search = std::make_unique<CMemSearchDlg>();
  if (!s.compare) s.compare = std::make_unique<CMemCompareDlg>();
  if (!s.edit) s.edit = std::make_unique<CMemEditDlg>();
}

void MemToolDialogsDelete() {
  MdlgToolSet& s = mdlgTools();
  s.search.reset();
  s.compare.reset();
  s.edit.reset();
}

CMemSearchDlg* MemSearchDialog() { return mdlgTools().search.get(); }
CMemCompareDlg* MemCompareDialog() { return mdlgTools().compare.get(); }
CMemEditDlg* MemEditDialog() { return mdlgTools().edit.get(); }

// ---- Behind the dialog seam -----------------------------------------------------------------

bool ShowMemRegDialog(DebDialog which, DebDialogData& d, int* result) {
  *result = 0;
  switch (which) {
    case DebDialog::MemoryOperations:
      *result = RunMemorySheet(d.page) == 0 ? 1 : 0;
      return true;
    case DebDialog::MemoryDisplay: {
      CMemDisplayDlg dlg;
      *result = dlg.do_modal() == kzui::kIdOk ? 1 : 0;
      return true;
    }
    case DebDialog::MemorySearch:
    case DebDialog::MemoryCompare:
    case DebDialog::MemoryEdit: {
      // Outside a session the dialogs are made on first use.
      MemToolDialogsCreate();
      CDebToolDialog* dlg = which == DebDialog::MemorySearch ? static_cast<CDebToolDialog*>(MemSearchDialog())
                            : which == DebDialog::MemoryCompare ? static_cast<CDebToolDialog*>(MemCompareDialog())
                                                                : static_cast<CDebToolDialog*>(MemEditDialog());
      dlg->ShowTool();
      *result = 1;
      return true;
    }
    case DebDialog::RegisterSelect: {
      CRegSelectDlg dlg;
      *result = dlg.do_modal() == kzui::kIdOk ? 1 : 0;
      return true;
    }
    case DebDialog::RegisterEdit: {
      CRegEditDlg dlg;
      *result = dlg.do_modal() == kzui::kIdOk ? 1 : 0;
      return true;
    }
    default:
      return false;
  }
}
