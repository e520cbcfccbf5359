// The object window: its registration (the detail dialog of an object),
// the document's requests, the frame's least size, the form with the kind
// selector and the report list, its pop-up menu and commands. The lists
// themselves are built in obj_lists.cpp.
#include "kzdbgui/objwnd.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "../deb_settings.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbgui/dlg_engine.h"
#include "kzdbgui/rtos_dialogs.h"
#include "kzdbgui/ui_texts.h"
#include "kzdbgui/cmd_dialogs.h"

namespace {

// The selector's texts in their order (9 the timeout queue, 10 the timer
// handler queue).
constexpr uint32_t kKindStrings[kObjKinds] = {8600, 8602, 8604, 8606, 8610, 8612, 8614, 8616, 8618, 8622, 8620, 8624};
// Ids asked of the engine in place of the menu's own: one answer greys or enables all the system
// call commands together, the other the monitoring item.
constexpr uint32_t kSysCallEnabler = 35491, kMonitorEnabler = 35719;

CDebCore* core() { return GetDebCore(); }

}  // namespace

// Pairs a menu command with the code its dialog is opened for. It is searched by command id, so
// the order is free (34032 stands before 34031), and an id without an entry, such as 34027, finds
// nothing.
const ObjSysCallCommand kObjSysCallCommands[20] = {
    {34014, 0xFFE9}, {34015, 0xFFE7}, {34016, 0xFFE5}, {34017, 0xFFE1}, {34018, 0xFFDF},
    {34019, 0xFFDD}, {34020, 0xFFDC}, {34021, 0xFFD9}, {34022, 0xFFD8}, {34023, 0xFF95},
    {34024, 0xFFC9}, {34025, 0xFFD0}, {34026, 0xFFD1}, {34028, 0xFFC1}, {34029, 0xFF94},
    {34030, 0xFF98}, {34032, 0xFF71}, {34031, 0xFF99}, {34033, 0xFFB1}, {34034, 0xFFE4}};

// ---- ObjKernel ----

uint32_t ObjKernel::Count(int kind) {
  // The position in the table is the kind, as in the selector. Kind 8 has no objects of its own:
  // its count is the number of priority levels, so its rows are priorities.
  static constexpr struct {
    const char* name;
    uint32_t (*count)();
  } kCounts[9] = {{"uoGetMaxTaskId", uoGetMaxTaskId}, {"uoGetMaxSemId", uoGetMaxSemId},
                  {"uoGetMaxFlagId", uoGetMaxFlagId}, {"uoGetMaxMbxId", uoGetMaxMbxId},
                  {"uoGetMaxMplId", uoGetMaxMplId},   {"uoGetMaxMpfId", uoGetMaxMpfId},
                  {"uoGetMaxCycId", uoGetMaxCycId},   {"uoGetMaxAlmId", uoGetMaxAlmId},
                  {"uoGetPriorityLevels", uoGetPriorityLevels}};
  if (kind < 0 || kind > 8) return 0;
  note(kCounts[kind].name);
  EngineLockGuard engine(EngineLock());
  return kCounts[kind].count();
}

// Clears the record before reading, so a failed read leaves no values of an earlier task in it.
// Like the other readers it takes the engine lock itself; callers call it without holding the
// lock.
int ObjKernel::ReadTask(uint32_t id, UoTaskInfo* out) {
  note("uoReadTask");
  *out = UoTaskInfo{};
  EngineLockGuard engine(EngineLock());
  return uoReadTask(id, out);
}

// Covers kinds 1 to 7; entry 0 only keeps the index equal to the kind. The record is reset before
// the range check, so that a caller can pass it to uoFreeObject even when the kind was refused
// with -1.
int ObjKernel::ReadObject(int kind, uint32_t id, UoObjectInfo* out) {
  static constexpr struct {
    const char* name;
    int (*read)(uint32_t, UoObjectInfo*);
  } kReaders[8] = {{"", nullptr},
                   {"uoReadSemaphore", uoReadSemaphore},
                   {"uoReadEventFlag", uoReadEventFlag},
                   {"uoReadMailbox", uoReadMailbox},
                   {"uoReadMemPool", uoReadMemPool},
                   {"uoReadFixPool", uoReadFixPool},
                   {"uoReadCyclic", uoReadCyclic},
                   {"uoReadAlarm", uoReadAlarm}};
  *out = UoObjectInfo{};
  if (kind < 1 || kind > 7) return -1;
  note(kReaders[kind].name);
  EngineLockGuard engine(EngineLock());
  return kReaders[kind].read(id, out);
}

// Reads the queue kinds 8 to 11. number is used by kind 8 alone, as the priority; the others have
// a single queue and ignore it. The caller releases out->elements with std::free, also after a
// failure, which the reset at the top makes possible.
int ObjKernel::ReadQueue(int kind, uint32_t number, UoQueueInfo* out) {
  *out = UoQueueInfo{};
  EngineLockGuard engine(EngineLock());
  switch (kind) {
    case 8: note("uoReadReadyQueue"); return uoReadReadyQueue(number, out);
    case 9: note("uoReadTimerQueue32"); return uoReadTimerQueue32(out);
    case 10: note("uoReadTimerQueue64"); return uoReadTimerQueue64(out);
    case 11: note("uoReadTimerQueueEx"); return uoReadTimerQueueEx(out);
    default: return -1;
  }
}

// Hands over the counts and empties them, so each call reports only what was added since the call
// before.
std::map<std::string, int> ObjKernel::Take() {
  std::map<std::string, int> r;
  for (const auto& [name, n] : reads_) r[name] += n;
  reads_.clear();
  return r;
}

// ---- CObjDoc ----

CObjDoc::CObjDoc() { SetKind(kObjWndKind); }

// Null when no view of this class is attached; callers have to test it.
CObjView* CObjDoc::GetObjView() const {
  for (QWidget* w : Views())
    if (auto* v = dynamic_cast<CObjView*>(w)) return v;
  return nullptr;
}

int CObjDoc::Update(DebWndRequest* r) {
  // A missing request counts as code 0 and therefore refreshes.
  const uint32_t code = r ? r->nCode : 0;
  CObjView* v = GetObjView();
  switch (code) {
    case 0: case 7: case 8: case 9: case 11:
      // Hint 0 drops the cached texts, so the target is read again. The request counts as handled
      // even without a view.
      if (v) v->OnUpdate(0);
      return 1;
    case 36: {
      // A monitored run's tick refreshes while the window's monitoring is on.
      const CDebSetting* s = DebSettings();
      if (v && s && s->GetDebSettingFlag2()) v->OnUpdate(0);
      // Returns 0 even after a refresh, unlike the codes above.
      return 0;
    }
    default:
      return 0;
  }
}

// Takes a font request (code 6): the size from nValue2, the face from pszText, with null taken as
// an empty name. The settings get the font first, then the document, then the view.
int CObjDoc::Execute(DebWndRequest* r) {
  if (!r || r->nCode != 6) return 0;
  const std::string face = r->pszText ? r->pszText : "";
  if (CDebSetting* s = DebSettings()) s->SetWndFont(kObjWndKind, int(r->nValue2), face, nullptr);
  m_nFontSize = int32_t(r->nValue2);
  m_szFontFace = face;
  // The font made from the old values has to go before ApplyFont asks the document for its font.
  m_font.reset();
  if (CObjView* v = GetObjView()) {
    v->ApplyFont();
    // Hint 1 keeps the text cache, since a new font changes nothing in the target.
    v->OnUpdate(1);
  }
  return 1;
}

int CObjDoc::Query(DebWndRequest* r) {
  if (!r || r->nCode != 12) return 0;
  CObjView* v = GetObjView();
  const int row = v ? v->SelectedRow() : -1;
  if (row < 0) return 0;
  // Rows count from 0 and objects from 1: the first row opens number 1. For kind 8 that number is
  // the priority.
  if (CObjWndTemplate* t = ObjWndTemplate()) t->ShowObjectDetail(uint16_t(row + 1), v->m_nKind);
  return 1;
}

// ---- CObjListCtrl ----

CObjListCtrl::CObjListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAllColumnsShowFocus(true);
  setUniformRowHeights(true);
  header()->setStretchLastSection(false);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Goes from the last row upwards and takes the first whose top edge is not below the point. With
// tops at 0, 20 and 40, y = 25 gives row 1, and y = 500, under the last row, gives row 2. The
// horizontal position plays no part. An empty list gives -1.
int CObjListCtrl::HitRow(const QPoint& point) const {
  for (int row = topLevelItemCount() - 1; row >= 0; --row) {
    const QRect rect = visualItemRect(topLevelItem(row));
    if (!rect.isValid()) return -1;
    if (point.y() >= rect.top()) return row;
  }
  return -1;
}

void CObjListCtrl::OnLButtonDblClk(const QPoint& point) {
  const int row = HitRow(point);
  if (row < 0) return;
  // Kind -1 leaves it to the template to take the kind from the open view, as the list does not
  // know it.
  if (CObjWndTemplate* t = ObjWndTemplate()) t->ShowObjectDetail(uint16_t(row + 1), -1);
}

void CObjListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  // The detail dialog runs to its end before the base class gets the event.
  OnLButtonDblClk(event->position().toPoint());
  QTreeWidget::mouseDoubleClickEvent(event);
}

// ---- CObjView ----

CObjView::CObjView(CObjDoc* doc, QWidget* parent) : QWidget(parent), doc_(doc) {
  setObjectName("CObjView");
  m_objectLabel = DebWithId(new QLabel(DebUiText("ｵﾌﾞｼﾞｪｸﾄ(&O)"), this), 3094);
  m_combo = DebWithId(new QComboBox(this), 3095);
  m_stateLabel = DebWithId(new QLabel(DebUiText("状態表示(&S)"), this), 3096);
  m_list = DebWithId(new CObjListCtrl(this), 3097);
  m_objectLabel->setBuddy(m_combo);
  m_stateLabel->setBuddy(m_list);
  // Any change of the selector rebuilds the list, whether made by the user or by setCurrentIndex.
  // Code that fills the selector has to block its signals.
  connect(m_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) {
      RefreshList();
  });
  // The form's design size (242 x 96 dialog units of a 9-point font).
  const QFontMetrics fm(font());
  // A dialog unit is a quarter of the average character width and an eighth of the height. With a
  // character of 7 by 16 pixels the form becomes 242 * 7 / 4 = 423 by 96 * 16 / 8 = 192.
  const int du = std::max(1, fm.averageCharWidth()), dv = std::max(1, fm.height());
  resize(242 * du / 4, 96 * dv / 8);
  // Kept as the base of the frame's least size. It is taken before ApplyFont, so the window font
  // chosen by the user does not enter into it.
  m_rcInitial = QRect(QPoint(0, 0), size());
  ApplyFont();
}

CObjView::~CObjView() {
  // doc_ can be null, since the view factory passes on the result of a dynamic_cast.
  if (doc_) doc_->RemoveView(this);
}

void CObjView::ApplyFont() {
  // The application's font is the fallback when there is no document or it has no font of its own.
  QFont f = QApplication::font();
  if (doc_)
    if (QFont* own = doc_->CreateViewFont()) f = *own;
  setFont(f);
}

void CObjView::OnInitialUpdate() {
  {
    // Adding the first item to an empty selector already changes its index. Without the block the
    // list would be built during the filling and again by the call below.
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    for (uint32_t id : kKindStrings) m_combo->addItem(QString::fromStdString(CoreString(id)));
    m_combo->setCurrentIndex(0);
  }
  ClearTextCache();
  RefreshList();
}

// Hint 0 means the target may have changed and forces new reads; with any other hint the list is
// rebuilt from the texts still cached.
void CObjView::OnUpdate(int hint) {
  if (hint == 0) ClearTextCache();
  RefreshList();
}

void CObjView::ClearTextCache() {
  for (auto& a : m_textCache) a.clear();
}

void CObjView::ChooseKind(int kind) {
  if (kind < 0 || kind >= m_combo->count()) return;
  // Setting the same index again sends no signal, so the refresh is called directly. In the other
  // case the signal does it, and a second call here would build the list twice.
  if (m_combo->currentIndex() == kind) RefreshList();
  else m_combo->setCurrentIndex(kind);
}

// The selected row counts, not the current one, so the result is -1 after a refresh has cleared
// the selection.
int CObjView::SelectedRow() const {
  for (int row = 0; row < m_list->topLevelItemCount(); ++row)
    if (m_list->topLevelItem(row)->isSelected()) return row;
  return -1;
}

void CObjView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void CObjView::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  Layout();
}

// Stacks the two labels and the selector at their preferred heights and gives the rest to the
// list, then shares the list's width among m_nColumns columns. RefreshList calls it after each
// rebuild, as the column count may have changed.
void CObjView::Layout() {
  const int cx = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  const int W = width(), H = height();
  const int left = cx + 5, right = W - 5 - cx - 5;
  // With W = 400 and a frame of 1, left is 6, right is 389 and w is 383. The lower bound of 10
  // keeps the width positive in a very small window.
  const int w = std::max(10, right - left);
  int top = cx + 5;
  for (QWidget* c : {static_cast<QWidget*>(m_objectLabel), static_cast<QWidget*>(m_combo),
                     static_cast<QWidget*>(m_stateLabel)}) {
    const int h = c->sizeHint().height();
    c->setGeometry(left, top, w, h);
    top += h + 5;
  }
  m_list->setGeometry(left, top, w, std::max(10, H - 5 - top));
  // The client width from the list's new geometry (its viewport follows
  // only when the list handles its own resize).
  QScrollBar* bar = m_list->verticalScrollBar();
  const int wc = m_list->contentsRect().width() - (bar && bar->isVisible() ? bar->width() : 0);
  // The first columns are 100 and 150 pixels wide, or as wide as their
  // headings where a heading needs more, so that none is cut.
  const auto width = [this](int column, int least) {
    const QHeaderView* h = m_list->header();
    const int text = h->fontMetrics().horizontalAdvance(m_list->headerItem()->text(column));
    return std::max(least, text + 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 8);
  };
  switch (m_nColumns) {
    // m_nColumns is 0 when no kind is shown, and then no width is set.
    case 1: m_list->setColumnWidth(0, wc); break;
    case 2: {
      const int a = width(0, 100);
      // The last column takes what the first leaves: 400 pixels with a first column of 100 give
      // 300. When there is not even room for the first, both get half.
      if (wc > a) m_list->setColumnWidth(0, a), m_list->setColumnWidth(1, wc - a);
      else m_list->setColumnWidth(0, wc / 2), m_list->setColumnWidth(1, wc / 2);
      break;
    }
    case 3:
      // With 400 pixels and columns of 100 and 150 the third gets 150. At 250 or less all three
      // get an equal third instead, so no column ends up with a width of zero or below.
      if (const int a = width(0, 100), b = width(1, 150); wc > a + b) {
        m_list->setColumnWidth(0, a), m_list->setColumnWidth(1, b), m_list->setColumnWidth(2, wc - a - b);
      } else {
        for (int i = 0; i < 3; ++i) m_list->setColumnWidth(i, wc / 3);
      }
      break;
    default: break;
  }
}

// ---- Commands ----

int CObjView::CommandEnabled(uint32_t id) const {
  DlgEngine& e = DlgEng();
  if (id >= kObjCmdSysCallFirst && id <= kObjCmdSysCallLast) return e.IsCommandEnabled(kSysCallEnabler) ? 1 : 0;
  if (id == kObjCmdMonitoring) {
    CDebCore* c = core();
    // Monitoring can be switched only while the core's monitor mode is 0.
    if (!c || c->envSetting.GetMonitorMode() != 0) return 0;
    return e.IsCommandEnabled(kMonitorEnabler) ? 1 : 0;
  }
  if (id == kObjCmdProperties) return SelectedRow() >= 0 && e.IsCommandEnabled(kObjCmdProperties) ? 1 : 0;
  return -1;
}

// Gives -1 for commands that carry no check mark at all, and 0 or 1 for the monitoring item.
int CObjView::ViewCommandChecked(uint32_t id) {
  if (id != kObjCmdMonitoring) return -1;
  const CDebSetting* s = DebSettings();
  return s && s->GetDebSettingFlag2() ? 1 : 0;
}

// Returns true once the id is one of the window's own, even if the command could do nothing, for
// instance with no row selected.
bool CObjView::OnViewCommand(uint32_t id) {
  if (id >= kObjCmdSysCallFirst && id <= kObjCmdSysCallLast) {
    OnIssueSysCall(id);
    return true;
  }
  if (id == kObjCmdMonitoring) {
    // The flag lives in the settings; CObjDoc::Update looks at it at each tick of code 36, so the
    // switch takes effect from the next tick.
    if (CDebSetting* s = DebSettings()) s->SetDebSettingFlag2(s->GetDebSettingFlag2() ? 0 : 1);
    return true;
  }
  if (id == kObjCmdProperties) {
    // Goes through the document's Query, so the menu and an outside request with code 12 open the
    // detail in the same way.
    DebWndRequest r;
    r.nCode = 12;
    if (doc_) doc_->Query(&r);
    return true;
  }
  return false;
}

// An id without an entry in the table runs through the loop and opens nothing.
void CObjView::OnIssueSysCall(uint32_t command) {
  for (const ObjSysCallCommand& c : kObjSysCallCommands)
    if (c.command == command) {
      CObjSysCallDlg dlg(c.code, nullptr);
      dlg.do_modal();
      return;
    }
}

namespace {

// The window's pop-up menu (2364); the frame adds its close item.
std::vector<DebMenuItem> objPopup() {
  auto calls = [](std::initializer_list<uint32_t> ids) {
    std::vector<DebMenuItem> items;
    for (uint32_t id : ids)
      for (const ObjSysCallCommand& c : kObjSysCallCommands)
        if (c.command == id) {
          // The menu items keep only the pointer from c_str(), so the strings must stay for the
          // life of the program and must not move. push_back on a deque leaves its elements in
          // place; a vector would move them when it grows.
          static std::deque<std::string> names;
          names.push_back(std::string(uoGetSysCallName(c.code)) + "...");
          items.push_back({id, names.back().c_str()});
        }
    return items;
  };
  return {{0, "ﾀｽｸ", calls({34014, 34015, 34016, 34017, 34018, 34019, 34020, 34021, 34022})},
          {0, "ｾﾏﾌｫ", calls({34023, 34024})},
          {0, "ｲﾍﾞﾝﾄﾌﾗｸﾞ", calls({34025, 34026})},
          {0, "ﾒｲﾙﾎﾞｯｸｽ", calls({34028, 34029})},
          {0, "可変長ﾒﾓﾘﾌﾟｰﾙ", calls({34030, 34032})},
          {0, "固定長ﾒﾓﾘﾌﾟｰﾙ", calls({34031, 34033})},
          {0, "ﾚﾃﾞｨｷｭｰ", calls({34034})},
          {0, nullptr},
          {kObjCmdMonitoring, "ﾓﾆﾀﾘﾝｸﾞ"},
          {0, nullptr},
          {kObjCmdProperties, "ﾌﾟﾛﾊﾟﾃｨ..."}};
}

// The comma expression registers the menu while the program's static objects are set up; the value
// true only gives the variable something to hold.
const bool g_objPopup = (RegisterDebPopupMenu(kObjWndMenu, objPopup()), true);

// Writes the menu as text, two spaces of indent per level, and calls itself for submenus. Neither
// id nor text is a separator, a text without an id is a submenu, and the rest are commands.
void menuLines(const CObjView& v, const std::vector<DebMenuItem>& items, int level, std::string* out) {
  const std::string indent(size_t(level) * 2, ' ');
  for (const DebMenuItem& item : items) {
    if (!item.id && !item.text) {
      *out += indent + "separator\n";
      continue;
    }
    const std::string text = DebUiText(item.text).toStdString();
    if (!item.id) {
      *out += indent + "popup \"" + text + "\"\n";
      menuLines(v, item.sub, level + 1, out);
      continue;
    }
    int enabled = v.CommandEnabled(item.id);
    // An id the view does not know (-1) is written as enabled.
    if (enabled < 0) enabled = 1;
    std::string line = indent + "item " + std::to_string(item.id) + " \"" + text + "\" " + (enabled ? "enabled" : "greyed");
    // The cast is needed because ViewCommandChecked is not const; it only reads the settings.
    if (const_cast<CObjView&>(v).ViewCommandChecked(item.id) == 1) line += " checked";
    *out += line + "\n";
  }
}

std::string quoted(const QString& t) { return "\"" + t.toStdString() + "\""; }

}  // namespace

std::string CObjView::MenuText() const {
  std::string out;
  menuLines(*this, DebPopupMenu(kObjWndMenu), 0, &out);
  return out;
}

std::string CObjView::KindsText() const {
  std::string out;
  for (int i = 0; i < m_combo->count(); ++i) {
    out += "item " + std::to_string(i) + " " + quoted(m_combo->itemText(i));
    if (i == m_combo->currentIndex()) out += " selected";
    out += "\n";
  }
  return out;
}

std::string CObjView::DumpText() const {
  // A kind of -1, with nothing selected, is written with an empty name, since there is no item to
  // ask for.
  std::string out = "kind " + std::to_string(m_nKind) + " " +
                    quoted(m_nKind >= 0 ? m_combo->itemText(m_nKind) : QString()) + "\n";
  out += "heading";
  for (int c = 0; c < m_list->columnCount(); ++c) out += " " + quoted(m_list->headerItem()->text(c));
  out += "\n";
  for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    out += "row " + std::to_string(row);
    for (int c = 0; c < m_list->columnCount(); ++c) out += " " + quoted(item->text(c));
    if (item->isSelected()) out += " selected";
    out += "\n";
  }
  return out;
}

// ---- CObjFrm ----

QSize CObjFrm::minimumSizeHint() const {
  auto* v = dynamic_cast<CObjView*>(View());
  if (!v || v->m_rcInitial.isEmpty()) return CCmnFrame::minimumSizeHint();
  const int fx = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
  const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
  // For a form of 423 by 192, a frame width of 4 and a caption of 20 this gives 435 by 224.
  // Without a view or its design size the base class decides.
  return QSize(v->m_rcInitial.width() + 3 * fx, v->m_rcInitial.height() + caption + 3 * fx);
}

bool CObjFrm::Create(QMdiArea* area, QWidget* view, const QString& title) {
  if (!CCmnFrame::Create(area, view, title)) return false;
  // Set only after the base class has succeeded, since the size is worked out from the view that
  // View() returns.
  setMinimumSize(minimumSizeHint());
  return true;
}

bool CObjFrm::OwnsCommandState(uint32_t id) const {
  return id == kObjCmdMonitoring || id == kObjCmdProperties || (id >= kObjCmdSysCallFirst && id <= kObjCmdSysCallLast);
}

int CObjFrm::CommandEnabled(uint32_t id) {
  auto* v = dynamic_cast<CObjView*>(View());
  return v ? v->CommandEnabled(id) : -1;
}

// ---- CObjWndTemplate ----

CObjWndTemplate::CObjWndTemplate() : CDebWndTemplateQt(kObjWndKind, ObjWndClasses()) {}

// Null when no template is registered for this kind or it is of another class, so each caller
// tests it.
CObjWndTemplate* ObjWndTemplate() { return dynamic_cast<CObjWndTemplate*>(DebWndTemplateOf(kObjWndKind)); }

CObjView* OpenObjView() {
  CObjWndTemplate* t = ObjWndTemplate();
  auto* doc = t ? dynamic_cast<CObjDoc*>(t->FindDocument(nullptr)) : nullptr;
  return doc ? doc->GetObjView() : nullptr;
}

// number counts from 1 and kind is a selector index, or -1 for the kind the open view shows. The
// record is read afresh from the target for the dialog and not taken from the list's cached texts.
void CObjWndTemplate::ShowObjectDetail(uint16_t number, int kind) {
  if (kind == -1) {
    auto* doc = dynamic_cast<CObjDoc*>(FindDocument(nullptr));
    CObjView* v = doc ? doc->GetObjView() : nullptr;
    if (!v) return;
    kind = v->m_nKind;
  }
  if (kind < 0 || kind >= kObjKinds) return;
  ObjKernel own;
  CObjView* open = OpenObjView();
  // With a window open its own kernel object does the reading, so the reads are counted there;
  // otherwise a local one serves for this call.
  ObjKernel& k = open ? open->kernel : own;
  if (kind == 0) {
    UoTaskInfo task{};
    if (k.ReadTask(number, &task) != 0) {
      ErrorsShow();
      return;
    }
    CObjTaskDlg dlg(number, &task, nullptr);
    dlg.do_modal();
    return;
  }
  if (kind <= 7) {
    UoObjectInfo info{};
    if (k.ReadObject(kind, number, &info) != 0) {
      uoFreeObject(&info);
      ErrorsShow();
      return;
    }
    // The record must outlive the dialog, so it is freed only after the call returns.
    RunObjectDialog(kind, number, &info);
    uoFreeObject(&info);
    return;
  }
  UoQueueInfo queue{};
  if (k.ReadQueue(kind, number, &queue) != 0) {
    std::free(queue.elements);
    ErrorsShow();
    return;
  }
  // The dialog also gets the kernel object, which therefore has to stay alive until it closes.
  RunQueueDialog(kind, number, &queue, &k);
  std::free(queue.elements);
}

// Supplies the functions that make the document, the frame and the view. The view fills its
// selector and list before it is handed back.
DebWndClasses ObjWndClasses() {
  DebWndClasses c;
  c.document = [] { return static_cast<CCmnDoc*>(new CObjDoc); };
  c.frame = [] { return static_cast<CCmnFrame*>(new CObjFrm); };
  c.view = [](CCmnDoc* doc, CCmnFrame*) -> QWidget* {
    auto* d = dynamic_cast<CObjDoc*>(doc);
    auto* v = new CObjView(d);
    // Initial update once the frame holds the form.
    v->OnInitialUpdate();
    return v;
  };
  return c;
}
