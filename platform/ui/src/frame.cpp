// The main frame: MDI area, status panes, docks, toolbars and bar layout.
#include "kzui/frame.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

#include "kzsettings/profile.h"
#include "kzui/services.h"
#include "kzui/strings.h"
#include "kzui/thread.h"

namespace kzui {

namespace {

// Builds the main window around an MDI area, with status panes, docks and toolbars that are found
// again by numeric id. Ids become object names, which tie the live bars to the layout that goes
// through a BarStateStore. Once wrap_toolbars is called, an event filter watches the frame and its
// toolbars and queues one new row layout for a burst of changes. The frame made last is the one
// main_frame() returns.
MainFrame* g_main = nullptr;

// Bar ids are the object names that the saved layout is keyed by.
QString bar_name(uint32_t id) { return QStringLiteral("bar-%1").arg(id); }

// Help commands of the frame: help shows nothing here (no help installed).
constexpr uint32_t kHelpCommands[] = {57667 /* finder */, 57668 /* using */, 57669 /* context */,
                                      57670 /* help */, 57671 /* default */};

// Version of the bar layout kept in the profile.
constexpr int kBarStateVersion = 1;

}  // namespace

bool MemoryBarStateStore::load(QByteArray& state) {
  // Nothing has been saved yet, which differs from a saved state that is empty.
  if (!saved) return false;
  state = bytes;
  return true;
}

bool MemoryBarStateStore::save(const QByteArray& state) {
  bytes = state;
  saved = true;
  return true;
}

ProfileBarStateStore::ProfileBarStateStore(kzsettings::Profile& profile, std::string section, std::string entry)
    : profile_(profile), section_(std::move(section)), entry_(std::move(entry)) {}

bool ProfileBarStateStore::load(QByteArray& state) {
  std::string bytes;
  // An empty entry counts as no saved layout.
  if (!profile_.get_binary(section_, entry_, bytes) || bytes.empty()) return false;
  state = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return true;
}

bool ProfileBarStateStore::save(const QByteArray& state) {
  // Cleared first, so the text belongs to the latest save.
  error_.clear();
  if (profile_.write_binary(section_, entry_, std::string_view(state.constData(), static_cast<size_t>(state.size()))))
    return true;
  error_ = profile_.error();
  return false;
}

MainFrame::MainFrame() : binder_(std::make_unique<CommandBinder>(router_)) {
  KZUI_ASSERT_UI_THREAD();
  g_main = this;
  mdi_ = new QMdiArea(this);
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
  router_.append(&own_);
  for (const uint32_t id : kHelpCommands) own_.on(id, [] { show_help(); });
  binder_->set_prompt_sink([this](uint32_t id) {
    // Prompts go to pane 0, and only their first line, as the pane is one line high. Without a
    // prompt source the pane keeps its text.
    if (prompt_source_ && !panes_.empty()) set_pane_text(0, first_line(prompt_source_(id)));
  });
  // Gives the frame a pane for prompts before anyone sets others.
  set_status_panes({StatusPane{}});
}

MainFrame::~MainFrame() {
  // A frame made later may have taken the place already.
  if (g_main == this) g_main = nullptr;
}

MainFrame* main_frame() { return g_main; }

void MainFrame::set_tab_mode(bool tabs) {
  KZUI_ASSERT_UI_THREAD();
  mdi_->setViewMode(tabs ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
  if (tabs) {
    mdi_->setTabsClosable(true);
    mdi_->setTabsMovable(true);
    mdi_->setDocumentMode(true);
  }
}

bool MainFrame::tab_mode() const { return mdi_->viewMode() == QMdiArea::TabbedView; }

// Closing the child window deletes it together with the view, so the returned pointer must not be
// used after that.
QMdiSubWindow* MainFrame::add_child(QWidget* view, const QString& title) {
  KZUI_ASSERT_UI_THREAD();
  QMdiSubWindow* sub = mdi_->addSubWindow(view);
  sub->setWindowTitle(title);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  view->show();
  return sub;
}

// Cascades new windows. In an area of 1000 by 600 with a step of 28, stagger is 600 / 84 = 7. With
// two other windows showing, the new one goes to 56, 56 and is 1000 - 196 = 804 wide and 404 high.
// At the largest offset, 196, it still just fits, and the ninth window starts at 0 again.
void MainFrame::place_new_child(QMdiSubWindow* sub) {
  const QRect client = mdi_->viewport() ? mdi_->viewport()->rect() : mdi_->rect();
  // Tabs fill the area by themselves, and an empty area gives no size to work from.
  if (client.isEmpty() || tab_mode()) return;
  const int step = std::max(8, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) +
                                   style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub));
  const int stagger = std::max(1, client.height() / (3 * step));
  int shown = 0;
  for (QMdiSubWindow* w : mdi_->subWindowList())
    if (w != sub && w->isVisible() && !w->isMinimized()) ++shown;
  const int at = step * (shown % (stagger + 1));
  // The least size of 200 by 150 wins in a small area, where a window may then reach past the
  // edge.
  sub->setGeometry(at, at, std::max(200, client.width() - step * stagger),
                   std::max(150, client.height() - step * stagger));
}

// Replaces all panes, so labels got from pane_label before this call are deleted. Pane 0 takes the
// spare width on the left; the others sit on the right.
void MainFrame::set_status_panes(const std::vector<StatusPane>& panes) {
  KZUI_ASSERT_UI_THREAD();
  for (QLabel* l : panes_) {
    statusBar()->removeWidget(l);
    delete l;
  }
  panes_.clear();
  pane_ids_.clear();
  const QFontMetrics fm(statusBar()->font());
  for (size_t i = 0; i < panes.size(); ++i) {
    auto* l = new QLabel(statusBar());
    if (i == 0) {
      l->setContentsMargins(2, 0, 2, 0);
      statusBar()->addWidget(l, 1);
    } else {
      l->setFrameShape(QFrame::Panel);
      l->setFrameShadow(QFrame::Sunken);
      l->setAlignment(Qt::AlignCenter);
      // Wide enough for width_chars digits plus 8 pixels; a count below 1 is taken as 1.
      l->setMinimumWidth(fm.horizontalAdvance(QLatin1Char('0')) * std::max(panes[i].width_chars, 1) + 8);
      statusBar()->addPermanentWidget(l);
    }
    panes_.push_back(l);
    pane_ids_.push_back(panes[i].id);
  }
}

// If an id is used twice the first pane is found. The -1 for an unknown id can be passed on to the
// pane functions, which ignore it or return nothing.
int MainFrame::pane_index(uint32_t id) const {
  for (size_t i = 0; i < pane_ids_.size(); ++i)
    if (pane_ids_[i] == id) return static_cast<int>(i);
  return -1;
}

void MainFrame::set_pane_text(int index, const QString& text) {
  KZUI_ASSERT_UI_THREAD();
  if (index >= 0 && index < pane_count()) panes_[index]->setText(text);
}

QLabel* MainFrame::pane_label(int index) const {
  return index >= 0 && index < pane_count() ? panes_[index] : nullptr;
}

QString MainFrame::pane_text(int index) const {
  return index >= 0 && index < pane_count() ? panes_[index]->text() : QString();
}

QDockWidget* MainFrame::add_dock(uint32_t id, const QString& title, QWidget* content, Qt::DockWidgetArea area) {
  KZUI_ASSERT_UI_THREAD();
  auto* d = new QDockWidget(title, this);
  d->setObjectName(bar_name(id));
  d->setWidget(content);
  addDockWidget(area, d);
  return d;
}

QToolBar* MainFrame::add_toolbar(uint32_t id, const QString& title, Qt::ToolBarArea area) {
  KZUI_ASSERT_UI_THREAD();
  auto* t = new QToolBar(title, this);
  t->setObjectName(bar_name(id));
  t->setIconSize(QSize(16, 16));
  addToolBar(area, t);
  return t;
}

QDockWidget* MainFrame::dock(uint32_t id) const {
  // The type is part of the search, so a dock is not mistaken for a toolbar with the same id.
  return findChild<QDockWidget*>(bar_name(id), Qt::FindDirectChildrenOnly);
}

QToolBar* MainFrame::toolbar(uint32_t id) const {
  return findChild<QToolBar*>(bar_name(id), Qt::FindDirectChildrenOnly);
}

bool MainFrame::save_bar_state(BarStateStore& store) const {
  KZUI_ASSERT_UI_THREAD();
  return store.save(saveState(kBarStateVersion));
}

// Add the docks and toolbars first, since restoreState matches them by object name. False means
// that nothing was stored or that Qt refused the state, as it does for another version number.
bool MainFrame::load_bar_state(BarStateStore& store) {
  KZUI_ASSERT_UI_THREAD();
  QByteArray state;
  return store.load(state) && restoreState(state, kBarStateVersion);
}

// May be called again to change the area; the rows are then laid out anew.
void MainFrame::wrap_toolbars(Qt::ToolBarArea area) {
  KZUI_ASSERT_UI_THREAD();
  wrap_area_ = area;
  if (!wrapping_) installEventFilter(this);
  wrapping_ = true;
  lay_out_bar_rows();
}

// Fills rows from left to right by preferred width. With room for 800 and three bars of 300, the
// first two use 600 and the third would need 900, so it starts a new row.
void MainFrame::lay_out_bar_rows() {
  // A frame's children are listed in the order they were made.
  const QList<QToolBar*> bars = findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
  const int room = contentsRect().width();
  int used = 0;
  for (QToolBar* bar : bars) {
    // A bar that a module shows later takes its row then.
    bar->installEventFilter(this);
    if (toolBarArea(bar) != wrap_area_ || bar->isFloating()) continue;
    // Old breaks go first, even for hidden bars, so each pass starts from a clean row and not from
    // the last width.
    if (toolBarBreak(bar)) removeToolBarBreak(bar);
    if (bar->isHidden()) continue;
    const int width = bar->sizeHint().width();
    // The test for used keeps a bar wider than the frame from getting a break when it is already
    // first in its row.
    if (used > 0 && used + width > room) {
      insertToolBarBreak(bar);
      used = 0;
    }
    used += width;
  }
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  // A bar shown or hidden, or the frame made wider or narrower (which
  // holds more or fewer bars in a row).
  const bool bars = (t == QEvent::ShowToParent || t == QEvent::HideToParent) && qobject_cast<QToolBar*>(watched);
  const bool width = t == QEvent::Resize && watched == this &&
                     static_cast<QResizeEvent*>(event)->size().width() !=
                         static_cast<QResizeEvent*>(event)->oldSize().width();
  if (wrapping_ && !wrap_pending_ && (bars || width)) {
    // Once for all the bars a module shows or hides in one go, and for the
    // steps of a resize.
    wrap_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Cleared before the layout, so that a change arriving during it can ask for another
          // pass.
          wrap_pending_ = false;
          lay_out_bar_rows();
        },
        Qt::QueuedConnection);
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainFrame::closeEvent(QCloseEvent* event) {
  // Without a query the frame just closes. A refusal must ignore the event, or Qt would go on
  // closing the window.
  if (close_query_ && !close_query_()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

}  // namespace kzui
