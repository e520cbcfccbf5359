// The common frame and the split frame of the debugger windows.
#include "kzdbgui/frames.h"
#include "kzdbgui/ui_texts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <map>

#include "deb_settings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/utilities.h"
#include "base/numbers.h"
#include "kzdbgui/wnd_template.h"
#include "kzui/frame.h"

namespace {

// Set from other units' static initialisers: constructed on first use.
std::function<bool(uint32_t, uint32_t)>& frameCommandSink() {
  static std::function<bool(uint32_t, uint32_t)> s;
  return s;
}


// The tab view shows its windows maximised for display: no placement of
// the user's to keep then.
bool tabbed(const QMdiSubWindow* w) { return w->mdiArea() && w->mdiArea()->viewMode() == QMdiArea::TabbedView; }

// The frame icons by icon id: a square of the kind's colour with a border.
QIcon iconOf(uint32_t id) {
  // Ids outside 2301 to 2318 get a null icon. The others are drawn once and then served from the
  // map.
  if (id < 2301 || id > 2318) return QIcon();
  static std::map<uint32_t, QIcon> made;
  auto it = made.find(id);
  if (it != made.end()) return it->second;
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  const int n = int(id - 2301);
  // Steps the hue by 37 degrees per id and wraps at 360: id 2303 gives 74, id 2311 gives 370,
  // which wraps to 10.
  p.setBrush(QColor::fromHsv((n * 37) % 360, 160, 220));
  p.setPen(Qt::black);
  p.drawRect(1, 1, 13, 13);
  // The painter must let go of the pixmap before it is copied into an icon.
  p.end();
  return made[id] = QIcon(pm);
}

}  // namespace

// Every kind's pop-up menu starts with what the frame itself answers; the
// window kinds add their own items before it.
static std::map<uint32_t, std::vector<DebMenuItem>>& ownPopups() {
  // Built on first use, so a menu can be registered from a static initialiser whatever the order
  // of units.
  static std::map<uint32_t, std::vector<DebMenuItem>> menus;
  return menus;
}
static int (*g_frameCommandEnabled)(uint32_t) = nullptr;

// Takes over a kind's own items and puts the close command after them. Registering the same id
// again replaces the earlier menu.
void RegisterDebPopupMenu(uint32_t menuId, std::vector<DebMenuItem> items) {
  items.push_back({kCmdFrameClose, "閉じる(&C)"});
  ownPopups()[menuId] = std::move(items);
}
void SetFrameCommandState(int (*enabled)(uint32_t command)) { g_frameCommandEnabled = enabled; }

// Registered menus come first, then the built-in ones. An unknown id gives an empty list, which
// ShowContextMenu takes to mean no menu. The result is a reference to shared data, so the caller
// must not keep it across a new registration of the same id.
const std::vector<DebMenuItem>& DebPopupMenu(uint32_t menuId) {
  if (auto it = ownPopups().find(menuId); it != ownPopups().end()) return it->second;
  static const std::vector<DebMenuItem> kClose = {{kCmdFrameClose, "閉じる(&C)"}};
  static const std::vector<DebMenuItem> kNone;
  static const std::vector<DebMenuItem> kRegister = {{35411, "表示設定..."}, {35412, "編集..."}, {0, nullptr}, kClose[0]};
  // The memory window's commands (the core runs them).
  static const std::vector<DebMenuItem> kMemory = {
      {35428, "比較..."}, {35429, "検索..."}, {35430, "特殊操作..."}, {0, nullptr}, {35307, "ﾗｲﾝｱｾﾝﾌﾞﾙ..."},
      {35318, "ｼﾞｬﾝﾌﾟ..."}, {35533, "ﾌﾞｯｸﾏｰｸ追加..."}, {35427, "編集..."}, {35422, "表示設定..."}, {0, nullptr},
      {35745, "ｱｸｾｽ禁止領域..."}, {35563, "ﾌﾞﾚｰｸ..."}, {35600, "ｲﾍﾞﾝﾄ..."}, {35437, "ｳｫｯﾁ..."}, {34000, "ﾓﾆﾀﾘﾝｸﾞ"},
      {0, nullptr}, {kCmdFrameClose, "閉じる(&C)"}};
  if (menuId == 2356) return kMemory;
  switch (menuId) {
    case 2354:
      return kRegister;
    case 2350: case 2352: case 2356: case 2358: case 2360: case 2362: case 2364: case 2366:
    case 2368: case 2370: case 2372: case 2374: case 2376: case 2384: case 2386: case 2387: case 2388:
      return kClose;
    default:
      return kNone;
  }
}

void SetFrameCommandSink(std::function<bool(uint32_t, uint32_t)> s) { frameCommandSink() = std::move(s); }

// Climbs from a view to the frame that holds it. A splitter answers with its owner pointer, and
// any other parent is tested for being a frame itself. Returns null when the view is in no frame.
CCmnFrame* FrameOfView(QWidget* view) {
  for (QWidget* w = view; w; w = w->parentWidget()) {
    if (auto* split = dynamic_cast<CSplitCtrl*>(w); split && split->m_pOwnerFrame)
      return static_cast<CCmnFrame*>(split->m_pOwnerFrame);
    if (auto* f = dynamic_cast<CCmnFrame*>(w)) return f;
  }
  return nullptr;
}

// ---- CCmnFrame -------------------------------------------------------------------------------

CCmnFrame::CCmnFrame() { setAttribute(Qt::WA_DeleteOnClose); }

CCmnFrame::~CCmnFrame() {
  // A frame destroyed without the close (the host going away) leaves the
  // window manager's lists all the same.
  if (m_nKind != -1 && created_)
    if (CDebCore* core = GetDebCore()) {
      if (IsSingleKind(uint32_t(m_nKind))) core->winUpdater.WinMgrUnregisterWindow(uint32_t(m_nKind));
    }
  // The views go before the document: a view's destructor tells its
  // document that it is gone, and the document ends with its last frame.
  CCmnDoc* d = held_;
  // Both pointers are cleared before any child is destroyed, so nothing running during that time
  // reaches the document through this frame. The local copy is kept for the final RemoveFrame.
  doc_ = held_ = nullptr;
  if (d) d->RemoveViewsOf(this);
  while (QWidget* child = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
  if (d) d->RemoveFrame(this);
}

// Works out the frame's rectangle as left, top, right, bottom. A stored placement is preferred,
// then a default from the settings. When keepDefault comes back true, rect is all zero and Create
// leaves the placing to the MDI area.
void CCmnFrame::PreCreateWindow(QMdiArea* area, int rect[4], bool* keepDefault) {
  *keepDefault = false;
  CDebSetting* s = DebSettings();
  for (int i = 0; i < 4; ++i) rect[i] = 0;
  if (!s) return;
  const uint32_t kind = uint32_t(m_nKind);
  // A kind that can have several windows is stored by name as well. A frame without a name borrows
  // the last source name, and the settings calls below use it as part of the key.
  if (!IsSingleKind(kind))
    if (CDebCore* core = GetDebCore())
      if (const char* n = core->winUpdater.WinMgrLastSourceName(kind); n && m_strName.empty()) m_strName = n;
  s->GetWndRect(kind, rect, m_strName.c_str());
  // Outside multi-window mode the source windows share one last rectangle, which overrides the one
  // looked up by name.
  if (IsSourceKind(kind) && !s->GetSrcMultiMode()) s->GetLastSrcRect(rect);
  QRect client;
  if (area) client = area->viewport() ? area->viewport()->rect() : area->rect();
  if (client.isEmpty())
    if (kzui::MainFrame* main = kzui::main_frame()) client = main->rect();
  const int right = client.x() + client.width(), bottom = client.y() + client.height();
  // A stored place is dropped if less than about 20 pixels would show at the right or bottom. With
  // a client 600 high, a top of 580 gives 600 and is dropped, while 579 is kept. All zeros then
  // means no placement.
  if (rect[1] + 20 >= bottom || rect[0] + 20 >= right) rect[0] = rect[1] = rect[2] = rect[3] = 0;
  const bool empty = rect[0] == 0 && rect[1] == 0 && rect[2] == 0 && rect[3] == 0;
  if (!empty) return;
  if (IsSourceKind(kind) && s->GetSrcDefaultPlacement() && !client.isEmpty()) {
    *keepDefault = true;
    return;
  }
  QFont font = QApplication::font();
  if (kzui::MainFrame* main = kzui::main_frame()) font = main->font();
  const QFontMetrics fm(font);
  rect[0] = 0;
  rect[1] = 0;
  // Left and top are 0, so the right edge equals the width: 80 columns of 8 pixels give 640. The
  // result is stored at once, so the next lookup finds it.
  rect[2] = s->GetWndInitColumns(kind) * fm.averageCharWidth();
  rect[3] = s->GetWndInitLines(kind) * fm.height();
  s->SetWndRect(kind, rect, m_strName.c_str());
}

// Puts the view into the frame and the frame into the MDI area, then restores its stored placement
// and state. Returns false without changing anything if the area or the view is missing.
bool CCmnFrame::Create(QMdiArea* area, QWidget* view, const QString& title) {
  if (!area || !view) return false;
  int rect[4];
  bool keepDefault = false;
  PreCreateWindow(area, rect, &keepDefault);
  CDebSetting* s = DebSettings();
  // The stored show state: 1 is minimised, 2 maximised, anything else normal. It is used only at
  // the end, once the normal geometry is in place.
  const int state = s ? s->GetWindowKindValue(uint32_t(m_nKind), m_strName.c_str()) : 0;
  setWidget(view);
  watchView(view);
  setWindowTitle(title);
  if (s) setWindowIcon(iconOf(s->GetWndIconId(uint32_t(m_nKind))));
  area->addSubWindow(this);
  if (!keepDefault) setGeometry(QRect(rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]));
  // Each activation is noted as an opening, so the settings follow the order of use. A frame whose
  // kind is -1 has been closed already and is left out.
  QObject::connect(this, &QMdiSubWindow::aboutToActivate, this, [this] {
    if (m_nKind == -1) return;
    if (CDebSetting* st = DebSettings()) st->NoteWndOpened(uint32_t(m_nKind), m_strName.c_str());
  });
  // The screens changing (resolution, a monitor removed) bring a frame
  // left off the screen back.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // Used for the present screens and, through screenAdded, for later ones. The frame is the
    // context of each connection, so they end with it.
    auto watchScreen = [this](QScreen* screen) {
      if (screen) QObject::connect(screen, &QScreen::availableGeometryChanged, this, [this] { OnDisplayChange(); });
    };
    for (QScreen* screen : app->screens()) watchScreen(screen);
    QObject::connect(app, &QGuiApplication::screenAdded, this, watchScreen);
    QObject::connect(app, &QGuiApplication::screenRemoved, this, [this] { OnDisplayChange(); });
  }
  // Until now the move, resize and state handlers ignored their events, so adding the window and
  // setting its geometry could not overwrite the stored placement.
  created_ = true;
  if (state == 1) showMinimized();
  else if (state == 2) showMaximized();
  else show();
  view->show();
  if (QMdiArea* a = mdiArea(); a && a->activeSubWindow() != this) a->setActiveSubWindow(this);
  if (CDebSetting* st = DebSettings()) st->NoteWndOpened(uint32_t(m_nKind), m_strName.c_str());
  return true;
}

// The frame's main view: the first pane of a splitter, or the widget itself. An empty splitter
// gives null.
QWidget* CCmnFrame::View() const {
  QWidget* w = widget();
  if (auto* split = dynamic_cast<CSplitCtrl*>(w)) return split->count() ? split->widget(0) : nullptr;
  return w;
}

// Routes events of the view and its present descendants through eventFilter. Children created
// later are not covered, so a new pane needs its own call.
void CCmnFrame::watchView(QWidget* view) {
  view->installEventFilter(this);
  for (QWidget* child : view->findChildren<QWidget*>()) child->installEventFilter(this);
}

void CCmnFrame::SaveFramePlacement() {
  CDebSetting* s = DebSettings();
  if (!s || m_nKind == -1) return;
  const QRect g = geometry();
  // Edges are computed from the width because QRect::right() is one less: left 10 and width 100
  // give 110, not 109. Create subtracts the edges again and gets the same 100.
  const int rect[4] = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  s->SetWndRect(uint32_t(m_nKind), rect, m_strName.c_str());
  s->SetWndState(uint32_t(m_nKind), 0, m_strName.c_str());
}

void CCmnFrame::moveEvent(QMoveEvent* event) {
  QMdiSubWindow::moveEvent(event);
  // Only the normal placement by the user's hand is worth storing. Events before creation ends,
  // after closing, or while minimised, maximised or tabbed would overwrite it with a passing
  // geometry.
  if (!created_ || m_nKind == -1 || isMinimized() || isMaximized() || tabbed(this)) return;
  SaveFramePlacement();
}

void CCmnFrame::resizeEvent(QResizeEvent* event) {
  QMdiSubWindow::resizeEvent(event);
  if (!created_ || m_nKind == -1 || isMinimized() || isMaximized() || tabbed(this)) return;
  SaveFramePlacement();
}

void CCmnFrame::changeEvent(QEvent* event) {
  QMdiSubWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !created_ || m_nKind == -1 || tabbed(this)) return;
  CDebSetting* s = DebSettings();
  if (!s) return;
  // Maximising and minimising store just the state and leave the last normal rectangle alone, so a
  // later restore still has it.
  if (isMaximized()) s->SetWndState(uint32_t(m_nKind), 2, m_strName.c_str());
  else if (isMinimized()) s->SetWndState(uint32_t(m_nKind), 1, m_strName.c_str());
  else SaveFramePlacement();
}

// Switches closing on or off for the frame as a whole. The flag is also consulted by CloseFrame,
// closeEvent and the pop-up menu, so the visible controls and the real behaviour agree.
void CCmnFrame::SetCloseEnabled(bool enabled) {
  closeEnabled_ = enabled;
  // The system menu's close entry is recognised by its shortcut or by its text.
  if (QMenu* m = systemMenu())
    for (QAction* a : m->actions())
      if (a->shortcut() == QKeySequence(QKeySequence::Close) || a->text().contains("Close", Qt::CaseInsensitive))
        a->setEnabled(enabled);
  setWindowFlag(Qt::WindowCloseButtonHint, enabled);
}

// Tells the settings and the document that the frame is closing. The kind is needed for the first
// call, so it is reset only at the end. Callers check for -1 first, which makes this run once per
// frame.
void CCmnFrame::bookkeeping() {
  if (CDebSetting* s = DebSettings()) s->NoteWndClosed(uint32_t(m_nKind), m_strName.c_str());
  if (doc_) {
    // The document lets go of the frame now (and leaves its template with
    // the last one); it is freed when the frame is deleted later, after the
    // views that still point at it.
    CCmnDoc* d = doc_;
    d->CloseWindowState();
    // held_ stays set, so the destructor can still reach the document for the final cleanup.
    doc_ = nullptr;
    d->FrameClosed(this);
  }
  m_nKind = -1;
}

// Closes from code. The bookkeeping comes first, so the closeEvent that close() sends finds the
// kind at -1 and lets the event pass without doing the work twice.
void CCmnFrame::CloseFrame() {
  if (!closeEnabled_ || m_nKind == -1) return;
  bookkeeping();
  close();
}

void CCmnFrame::closeEvent(QCloseEvent* event) {
  if (m_nKind == -1) {
    QMdiSubWindow::closeEvent(event);
    return;
  }
  // An ignored close event leaves the window open, with its kind and document untouched.
  if (!closeEnabled_) {
    event->ignore();
    return;
  }
  bookkeeping();
  QMdiSubWindow::closeEvent(event);
}

// The pane with the focus, else the first.
static DebViewCommandTarget* viewTarget(const CCmnFrame* f) {
  // Climbs from the focused widget and stops at the frame, because the focus may sit in a child of
  // the pane that takes commands.
  QWidget* focus = f->focusWidget();
  for (QWidget* w = focus; w && w != f; w = w->parentWidget())
    if (auto* t = dynamic_cast<DebViewCommandTarget*>(w)) return t;
  return dynamic_cast<DebViewCommandTarget*>(f->View());
}

// Offers a command to the frame, then to the view with the focus, then to the application's sink.
// The first to take it ends the search; false means nobody did.
bool CCmnFrame::OnCommand(uint32_t id) {
  if (id == kCmdFrameClose) {
    OnCloseCommand();
    return true;
  }
  if (DebViewCommandTarget* v = viewTarget(this); v && v->OnViewCommand(id)) return true;
  return frameCommandSink() ? frameCommandSink()(id, uint32_t(m_nKind)) : false;
}

// Turns menu items into actions. An item with neither id nor text is a separator, one with text
// alone opens a submenu filled by the same method, and the rest are commands.
void CCmnFrame::fillPopup(QMenu* menu, const std::vector<DebMenuItem>& items) {
  for (const DebMenuItem& item : items) {
    if (!item.id && !item.text) {
      menu->addSeparator();
      continue;
    }
    if (!item.id) {
      fillPopup(menu->addMenu(DebUiText(item.text)), item.sub);
      continue;
    }
    QAction* a = menu->addAction(DebUiText(item.text));
    const uint32_t id = item.id;
    a->setData(id);
    // Three sources of the enabled state. For commands the frame owns, CommandEnabled must be
    // positive. For the others any non-zero value will do, but the global hook must agree too. A
    // result of -1 therefore disables an owned command and leaves another one to the hook.
    if (id == kCmdFrameClose) a->setEnabled(closeEnabled_);
    else if (OwnsCommandState(id)) a->setEnabled(CommandEnabled(id) > 0);
    else a->setEnabled((!g_frameCommandEnabled || g_frameCommandEnabled(id) != 0) && CommandEnabled(id) != 0);
    // A negative answer means no check state. The focused view is then asked, and if it is
    // negative too the action stays uncheckable.
    int checked = CommandChecked(id);
    if (DebViewCommandTarget* v = checked < 0 ? viewTarget(this) : nullptr) checked = v->ViewCommandChecked(id);
    if (checked >= 0) {
      a->setCheckable(true);
      a->setChecked(checked != 0);
    }
    // The id is captured by value because the action fires long after this loop has ended.
    QObject::connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
  }
}

// Builds the kind's menu afresh each time, so enabled and checked states are current. popup()
// returns at once, so the menu is kept in lastPopup_ and deleted when the next one is opened.
void CCmnFrame::ShowContextMenu(const QPoint& globalPos) {
  CDebSetting* s = DebSettings();
  if (!s || m_nKind == -1) return;
  const std::vector<DebMenuItem>& items = DebPopupMenu(s->GetWndMenuId(uint32_t(m_nKind)));
  if (items.empty()) return;
  delete lastPopup_;
  lastPopup_ = new QMenu(this);
  fillPopup(lastPopup_, items);
  lastPopupPos_ = globalPos;
  lastPopup_->popup(globalPos);
}

void CCmnFrame::contextMenuEvent(QContextMenuEvent* event) {
  // A request from the keyboard has no useful mouse position, so the menu opens just inside the
  // top left corner.
  if (event->reason() == QContextMenuEvent::Mouse) ShowContextMenu(event->globalPos());
  else ShowContextMenu(mapToGlobal(contentsRect().topLeft() + QPoint(5, 5)));
  event->accept();
}

// Sees the events of the watched views before they do. Menu keys, tool tips and context menus are
// answered here and go no further; mouse moves and presses only update m_ptCursor and continue to
// the widget.
bool CCmnFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool shiftF10 = key->key() == Qt::Key_F10 && (key->modifiers() & Qt::ShiftModifier);
    if (shiftF10 || key->key() == Qt::Key_Menu) {
      QWidget* client = widget() ? widget() : this;
      ShowContextMenu(client->mapToGlobal(QPoint(5, 5)));
      return true;
    }
  } else if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    auto* w = qobject_cast<QWidget*>(watched);
    QWidget* view = View();
    m_ptCursor = w && view ? w->mapTo(view, help->pos()) : help->pos();
    std::string text;
    if (OnToolTipText(&text)) QToolTip::showText(help->globalPos(), QString::fromStdString(text), w);
    else QToolTip::hideText(), m_bTipShown = 0;
    return true;
  } else if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* w = qobject_cast<QWidget*>(watched);
    QWidget* view = View();
    // mapTo needs the target to be an ancestor. The second pane of a split is not inside View(),
    // which is the first pane, so positions there stay in the widget's own coordinates.
    m_ptCursor = w && view && (w == view || view->isAncestorOf(w)) ? w->mapTo(view, mouse->pos()) : mouse->pos();
  } else if (event->type() == QEvent::ContextMenu) {
    auto* menu = static_cast<QContextMenuEvent*>(event);
    if (menu->reason() == QContextMenuEvent::Mouse) ShowContextMenu(menu->globalPos());
    else ShowContextMenu((widget() ? widget() : this)->mapToGlobal(QPoint(5, 5)));
    return true;
  }
  return QMdiSubWindow::eventFilter(watched, event);
}

void CCmnFrame::SetToolTipMode(QWidget*, int mode) { m_nTipMode = mode; }

// Asks the document for the text under the cursor. Returns 1 with the text filled in, or 0 for no
// tip, in which case the caller's string is unchanged.
int CCmnFrame::OnToolTipText(std::string* text) {
  CDebSetting* s = DebSettings();
  if (!text || !s || !s->GetToolHint()) return 0;
  CCmnDoc* doc = GetActiveDocument();
  // The place of the tip is remembered so that TrackToolTip can tell when the mouse has left its
  // cell.
  m_ptTip = m_ptCursor;
  if (!doc) return 0;
  // In a non-zero mode the text is an expression to be evaluated, which is not attempted while the
  // program is executing.
  if (m_nTipMode != 0) {
    CDebCore* core = GetDebCore();
    if (core && core->IsExecuting()) return 0;
  }
  std::string tip = doc->GetTipText(&m_ptTip);
  if (tip.empty()) return 0;
  // Hovering over something that can't be evaluated is normal, so the error is cleared and no tip
  // appears.
  if (m_nTipMode != 0 && FormatTipValue(&tip) != 0) {
    ErrorClear();
    return 0;
  }
  *text = tip;
  m_bTipShown = 1;
  return 1;
}

void CCmnFrame::OnDisplayChange() {
  // IsRectOffScreen works with screen positions, while geometry() is relative to the MDI area,
  // hence the mapping through the parent.
  const QPoint at = parentWidget() ? parentWidget()->mapToGlobal(geometry().topLeft()) : geometry().topLeft();
  const int rect[4] = {at.x(), at.y(), at.x() + width(), at.y() + height()};
  if (IsRectOffScreen(rect)) {
    move(0, 0);
    update();
  }
}

// Extends an expression to "expression = value" by adding it to the variable engine for a moment.
// Returns 0 on success and -1 on failure, when the text is left as it was.
int FormatTipValue(std::string* text) {
  CDebCore* core = GetDebCore();
  if (!text || !core) return -1;
  CVarEngine& engine = core->varEngine;
  uint32_t flags = 0x10000000;
  std::string scope;
  const int keep = numGetDefaultRadix();
  numSetDefaultRadix(10);
  const int n = engine.VarEngineAddItem(text->c_str(), &flags, &scope);
  // The shared default radix is put back before the result is tested, so the failure path restores
  // it too.
  numSetDefaultRadix(keep);
  if (n < 0) return -1;
  // The engine was given a pointer to the flags and may have changed them, so the bit is set
  // again.
  flags |= 0x10000000;
  const uint32_t kind = flags & 0xF0000;
  // Bits 16 to 19 select the kind: 0x10070004 masks to 0x70000 and gives 0. Only 0x60000 and
  // 0x70000 do so.
  const int withMemory = kind == 0x70000 || kind == 0x60000 ? 0 : 1;
  std::string value;
  const int r = engine.VarEngineValueText(n, flags, &value, 10, withMemory, 0, 0, 0, nullptr, nullptr);
  // The temporary item is freed before the result is checked, so a failed read leaves nothing
  // behind in the engine.
  engine.VarEngineFreeItem(n);
  if (r < 0) return -1;
  *text += " = " + value;
  return 0;
}

void CCmnFrame::TrackToolTip(const QPoint& point, int cellWidth, int cellHeight) {
  CDebSetting* s = DebSettings();
  if (!s || !s->GetToolHint() || !m_bTipShown || cellWidth <= 0 || cellHeight <= 0) return;
  // Compares character cells, not pixels. With cells 8 wide, x 17 and 23 are both in cell 2 and
  // keep the tip; x 24 is in cell 3 and hides it. Zero sizes were turned away above, since they
  // would divide by zero.
  if (point.x() / cellWidth != m_ptTip.x() / cellWidth || point.y() / cellHeight != m_ptTip.y() / cellHeight)
    HideToolTip();
}

// ---- CSplitFrame -----------------------------------------------------------------------------

CSplitFrame::CSplitFrame() = default;

// Wraps the view in a splitter, which becomes the frame's widget from the start, so a second pane
// can be added later without moving the first. The owner pointer lets FrameOfView find the frame
// from a pane.
bool CSplitFrame::Create(QMdiArea* area, QWidget* view, const QString& title) {
  m_wndSplit = new CSplitCtrl;
  m_wndSplit->m_pOwnerFrame = this;
  m_wndSplit->setChildrenCollapsible(false);
  m_wndSplit->addWidget(view);
  return CCmnFrame::Create(area, m_wndSplit, title);
}

// Adds a second view of the same document below or beside the first, made by the template's view
// factory. Returns 0 and changes nothing if there are two panes already or no view can be made.
int CSplitFrame::SplitRow(int height) {
  if (!m_wndSplit || m_wndSplit->count() >= 2) return 0;
  CCmnDoc* doc = GetActiveDocument();
  CDebWndTemplateQt* t = doc ? doc->Template() : nullptr;
  if (!t || !t->DocTemplate() || !t->DocTemplate()->Classes().view) return 0;
  QWidget* second = t->DocTemplate()->Classes().view(doc, this);
  if (!second) return 0;
  m_wndSplit->addWidget(second);
  doc->AddView(second, this);
  // Create could watch only the first pane, so the new one gets its event filters here.
  watchView(second);
  const int total = m_wndSplit->height();
  const int first = std::max(10, height);
  // Neither pane is asked to be under 10 pixels: with a total of 300, a height of 100 gives 100
  // and 200, and 295 gives 295 and 10.
  m_wndSplit->setSizes({first, std::max(10, total - first)});
  second->show();
  return 1;
}

// Removes one of two panes; the last pane can't be removed. After row 0 goes, the remaining pane
// moves up to index 0 and becomes View().
int CSplitFrame::DeleteRow(int row) {
  if (!m_wndSplit || m_wndSplit->count() < 2 || row < 0 || row > 1) return 0;
  QWidget* w = m_wndSplit->widget(row);
  // The document forgets the view first, so it no longer refers to a widget that is waiting to be
  // deleted.
  if (CCmnDoc* doc = GetActiveDocument()) doc->RemoveView(w);
  w->hide();
  // Out of the splitter but still the frame's until it is deleted later: a
  // frame destroyed first takes it along, before its document goes.
  w->setParent(this);
  w->deleteLater();
  return 1;
}

// The number of MDI windows in front of the kind's frame (0 the front-most),
// -1 when the kind has no open frame.
int DebFrameDepth(uint32_t kind) {
  kzui::MainFrame* main = kzui::main_frame();
  if (!main || !main->mdi()) return -1;
  CDebWndTemplateQt* t = DebWndTemplateOf(kind);
  CCmnFrame* frame = t ? t->FindFrame(nullptr) : nullptr;
  if (!frame) return -1;
  // Stacking order runs from back to front, so the index is turned round: of three windows, index
  // 2 gives depth 0 and index 0 gives depth 2.
  const QList<QMdiSubWindow*> list = main->mdi()->subWindowList(QMdiArea::StackingOrder);
  const qsizetype at = list.indexOf(frame);
  return at < 0 ? -1 : int(list.size() - 1 - at);
}
