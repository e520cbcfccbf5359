#include "bars/dockprj.h"
#include "bars/toolimages.h"

#include <QMenu>
#include <QTimer>

#include "editor/exports.h"
#include "editor/steplist.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QAbstractItemView>
#include <QFont>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bars/output.h"
#include "cmnmod.h"
#include "entries.h"
#include "kzsettings/profile.h"
#include "kzui/commands.h"
#include "kzui/frame.h"
#include "kzui/services.h"

namespace kzcmn {

namespace {

constexpr uint32_t kPrjBarId = 59431, kOutputBarId = 59432, kCommonBarId = 59433, kFindBarId = 59446;
constexpr uint32_t kFindBoxId = 36169;
constexpr int kFindBoxWidth = 200;

// The toolbar resources: button commands in order, 0 a separator.
const uint32_t kCommonButtons[] = {36145, 36144, 36143, 0,     36121, 36122, 36123, 0,     36125, 36126,
                                   0,     36138, 36139, 36136, 36137, 0,     36105, 36104, 36106, 36107};
const uint32_t kFindButtons[] = {36170, 36171, kFindBoxId, 36168, 0, 36162, 36163, 36164, 36165, 36166, 0, 36167};

// The tooltip is the second line of the command's string, the status text
// its first.
QString line_of(uint32_t id, int n) {
  const QStringList lines = text(id).split('\n');
  return n < lines.size() ? lines[n] : QString();
}

std::unique_ptr<CDockPrj> g_manager;

// The find box's keys: Up or Down with the list closed refresh the history
// and open the list at the entry that matches the text.
class FindBoxKeys : public QObject {
 public:
  explicit FindBoxKeys(CDockPrj* owner, QObject* parent) : QObject(parent), owner_(owner) {}
  bool eventFilter(QObject* o, QEvent* ev) override {
    if (ev->type() == QEvent::ShortcutOverride) {
      // Ctrl+C, X and V stay with the box rather than the frame's shortcuts.
      auto* k = static_cast<QKeyEvent*>(ev);
      if (k->modifiers() == Qt::ControlModifier &&
          (k->key() == Qt::Key_C || k->key() == Qt::Key_X || k->key() == Qt::Key_V)) {
        ev->accept();
        return true;
      }
      return false;
    }
    if (ev->type() != QEvent::KeyPress) return QObject::eventFilter(o, ev);
    auto* k = static_cast<QKeyEvent*>(ev);
    QComboBox* box = owner_->findBox;
    if (!box || !box->isEnabled()) return false;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      // Enter searches down from the find tool.
      if (box->view()->isVisible()) box->hidePopup();
      if (YciCmnEditFindText(1, 1)) owner_->RefreshFindHistory();
      if (box->lineEdit()) box->lineEdit()->selectAll();
      return true;
    }
    if (k->key() == Qt::Key_Escape) {
      // To the active editor window, when there is one; the key goes on.
      if (kzui::MainFrame* f = kzui::main_frame())
        if (f->mdi() && f->mdi()->activeSubWindow() && f->mdi()->activeSubWindow()->widget())
          f->mdi()->activeSubWindow()->widget()->setFocus();
      return false;
    }
    if (k->modifiers() == Qt::ControlModifier && box->lineEdit() &&
        (k->key() == Qt::Key_C || k->key() == Qt::Key_X || k->key() == Qt::Key_V)) {
      // The box's own clipboard commands, before any shortcut of the frame.
      QLineEdit* e = box->lineEdit();
      if (k->key() == Qt::Key_C) e->copy();
      else if (k->key() == Qt::Key_X) e->cut();
      else e->paste();
      return true;
    }
    if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && !box->view()->isVisible()) {
      owner_->RefreshFindHistory();
      box->showPopup();
      owner_->SelectMatchingEntry();
      return true;
    }
    return false;
  }

 private:
  CDockPrj* owner_;
};

}  // namespace

CDockPrj* dock_manager() { return g_manager.get(); }

// Loads a toolbar resource into bar. With "__FlatToolbar" (section
// "Settings") set the buttons are flat (raised only under the mouse), else
// they are drawn raised.
static void load_toolbar(kzui::MainFrame* frame, QToolBar* bar, const uint32_t* begin, const uint32_t* end,
                         const QHash<uint32_t, QIcon>& images) {
  const bool flat = profile().get_int("Settings", "__FlatToolbar", 0) != 0;
  bar->setProperty("flat", flat);
  for (const uint32_t* b = begin; b != end; ++b) {
    if (!*b) {
      bar->addSeparator()->setObjectName("0");
      continue;
    }
    // The button is made with its picture and texts already on the action
    // (a change after it exists updates and re-lays out the button).
    const QString tip = line_of(*b, 1);
    auto* a = new QAction(images.value(*b), tip, bar);
    a->setToolTip(tip);
    a->setStatusTip(line_of(*b, 0));
    a->setObjectName(QString::number(*b));
    bar->addAction(a);
    frame->commands().bind(a, *b, false);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a))) button->setAutoRaise(flat);
  }
}

// The find box's key filter points at the manager: it goes with it.
CDockPrj::~CDockPrj() {
  delete findBoxKeys.data();
  // The docks may outlive the manager: they go back to the application's
  // style before the manager's goes.
  for (QDockWidget* d : {prjBar.data(), output_dock()})
    if (d && d->style() == dockStyle.get()) d->setStyle(nullptr);
}

namespace {

// Qt's dock layout asks the style for the close and float button icons on
// every layout pass and the style makes them anew each time (decoding their
// images: most of a dock's layout cost); this style keeps them once made.
class DockButtonIconStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap sp, const QStyleOption* opt, const QWidget* w) const override {
    if (sp != SP_TitleBarCloseButton && sp != SP_TitleBarNormalButton) return QProxyStyle::standardIcon(sp, opt, w);
    auto it = icons_.find(sp);
    if (it == icons_.end()) it = icons_.insert(sp, QProxyStyle::standardIcon(sp, opt, w));
    return *it;
  }

 private:
  mutable QHash<int, QIcon> icons_;
};

}  // namespace

bool CDockPrj::CreateDockingBar(kzui::MainFrame* frame) {
  frame_ = frame;
  // 1. The project bar with its page frame; modules add their pages to it.
  pageFrame = new CPrjFrame;
  prjBar = frame->add_dock(kPrjBarId, text(8018), pageFrame, Qt::LeftDockWidgetArea);
  if (!prjBar) {
    delete pageFrame.data();
    return false;
  }
  prjBar->setAllowedAreas(Qt::AllDockWidgetAreas);
  // The frame is already shown: the bars are not shown one by one, the
  // frame shows them all at its next layout (after the host restored their
  // saved state), so that the layout runs once rather than once per bar.
  {
    kzsettings::Profile& p = profile();
    const int32_t w = p.get_int("Common\\Project", "Right", 0) - p.get_int("Common\\Project", "Left", 0);
    frame->resizeDocks({prjBar}, {w > 0 ? w : 200}, Qt::Horizontal);
  }
  // 2. The output bar around the output window.
  module().output = create_output_bar(frame);
  if (!module().output) return false;
  if (!dockStyle) dockStyle = std::make_unique<DockButtonIconStyle>();
  for (QDockWidget* d : {prjBar.data(), output_dock()}) d->setStyle(dockStyle.get());
  // 3, 4. The common toolbar; "DropDownButton" gives undo and redo their
  // step-list arrows.
  std::vector<uint32_t> ids;
  for (uint32_t b : kCommonButtons)
    if (b) ids.push_back(b);
  for (uint32_t b : kFindButtons)
    if (b && b != kFindBoxId) ids.push_back(b);
  const QHash<uint32_t, QIcon> images = toolbar_images(ids);
  commonToolBar = frame->add_toolbar(kCommonBarId, text(8066), Qt::TopToolBarArea);
  if (!commonToolBar) return false;
  load_toolbar(frame, commonToolBar, std::begin(kCommonButtons), std::end(kCommonButtons), images);
  if (profile().get_int("Common", "DropDownButton", 0)) {
    for (uint32_t id : {36125u, 36126u})
      for (QAction* a : commonToolBar->actions())
        if (a->objectName() == QString::number(id))
          if (auto* tb = qobject_cast<QToolButton*>(commonToolBar->widgetForAction(a))) {
            tb->setPopupMode(QToolButton::MenuButtonPopup);
            tb->setProperty("kzDropDown", true);
            // The arrow opens the step list of the active editor.
            auto* menu = new QMenu(tb);
            tb->setMenu(menu);
            QObject::connect(menu, &QMenu::aboutToShow, tb, [tb, menu, id] {
              QTimer::singleShot(0, tb, [tb, menu, id] {
                menu->close();
                run_step_list(id, tb->mapToGlobal(QPoint(0, tb->height())));
              });
            });
          }
  }
  // 5, 6. The find toolbar; its third item becomes the find box, 200 wide.
  findToolBar = frame->add_toolbar(kFindBarId, text(8086), Qt::TopToolBarArea);
  if (!findToolBar) return false;
  load_toolbar(frame, findToolBar, std::begin(kFindButtons), std::begin(kFindButtons) + 2, images);
  findBox = new QComboBox(findToolBar);
  findBox->setObjectName(QString::number(kFindBoxId));
  findBox->setEditable(true);
  findBox->setInsertPolicy(QComboBox::NoInsert);
  findBox->setFixedWidth(kFindBoxWidth);
  // The box is 200 wide whatever it holds: its size hint need not measure
  // every history entry (which it would on each layout pass). Its entries
  // have no pictures, so no picture room is kept either (the height stays
  // that of the text).
  findBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  findBox->setIconSize(QSize(0, 0));
  // The module manager's 9-point proportional font.
  if (const CDllManage* m = module().manage.get()) {
    QFont f(m->uiFontFace);
    f.setPointSizeF(m->uiFontTenths / 10.0);
    findBox->setFont(f);
  }
  findBox->setToolTip(line_of(kFindBoxId, 1));
  findBox->setStatusTip(line_of(kFindBoxId, 0));
  QAction* boxAction = findToolBar->addWidget(findBox);
  boxAction->setObjectName(QString::number(kFindBoxId));
  load_toolbar(frame, findToolBar, std::begin(kFindButtons) + 3, std::end(kFindButtons), images);
  auto* keys = new FindBoxKeys(this, findBox);
  findBoxKeys = keys;
  findBox->installEventFilter(keys);
  if (findBox->lineEdit()) findBox->lineEdit()->installEventFilter(keys);
  // 7. The history.
  RefreshFindHistory();
  return true;
}

void CDockPrj::LoadStateDocking() {
  QDockWidget* out = output_dock();
  if (prjBar) {
    prjDocked = prjBar->isFloating() ? 0 : 1;
    prjBar->setAllowedAreas(prjDocked ? Qt::AllDockWidgetAreas : Qt::NoDockWidgetArea);
  }
  if (out) {
    outputDocked = out->isFloating() ? 0 : 1;
    out->setAllowedAreas(outputDocked ? Qt::AllDockWidgetAreas : Qt::NoDockWidgetArea);
  }
}

// Qt lays the docks out itself; re-laying out means updating the frame's
// layout for the visible bars only.
void CDockPrj::RecalcLayout(int32_t) {
  recalced.clear();
  if (!frame_) return;
  // Each visible bar, the project bar first, is fitted to its frame again.
  for (QDockWidget* d : {prjBar.data(), output_dock()}) {
    if (!d || !d->isVisible()) continue;
    if (QLayout* l = d->layout()) l->activate();
    if (QWidget* w = d->widget()) w->updateGeometry();
    recalced.push_back(static_cast<int>(d == prjBar ? kPrjBarId : kOutputBarId));
  }
  frame_->update();
}

void CDockPrj::ToggleDocking(bool project) {
  QDockWidget* d = project ? prjBar.data() : output_dock();
  if (!d || !frame_) return;
  int32_t& flag = project ? prjDocked : outputDocked;
  if (d->isFloating()) {
    d->setAllowedAreas(Qt::AllDockWidgetAreas);
    frame_->addDockWidget(project ? Qt::LeftDockWidgetArea : Qt::BottomDockWidgetArea, d);
    d->setFloating(false);
    flag = 1;
  } else {
    d->setAllowedAreas(Qt::NoDockWidgetArea);
    d->setFloating(true);
    d->move(200, 200);
    flag = 0;
  }
}

void CDockPrj::RefreshFindHistory() {
  if (!findBox) return;
  const QString keep = findBox->currentText();
  findBox->clear();
  const kzshell::FrameEntryTable* t = frame_table();
  if (t && t->YciFrmGetFindHistoryString) {
    std::vector<char> buf(512);
    for (int32_t i = 0;; ++i) {
      int32_t need = t->YciFrmGetFindHistoryString(i, buf.data(), 512);
      if (need < 0) break;
      if (need > 512) {
        // A long entry is fetched again whole.
        std::vector<char> big(static_cast<size_t>(need));
        if (t->YciFrmGetFindHistoryString(i, big.data(), need) < 0) break;
        big.back() = 0;
        findBox->insertItem(i, kzui::cp932_to_qstring(big.data()));
      } else {
        buf[511] = 0;
        findBox->insertItem(i, kzui::cp932_to_qstring(buf.data()));
      }
    }
  }
  findBox->setEditText(keep);
}

// No entry selected and a text in the box: the entry equal to it in any
// case, failing that the first that begins with it.
void CDockPrj::SelectMatchingEntry() {
  if (!findBox) return;
  const QString t = findBox->currentText();
  int hit = -1;
  for (int i = 0; i < findBox->count() && hit < 0; ++i)
    if (findBox->itemText(i).compare(t, Qt::CaseInsensitive) == 0) hit = i;
  for (int i = 0; i < findBox->count() && hit < 0; ++i)
    if (findBox->itemText(i).startsWith(t, Qt::CaseInsensitive)) hit = i;
  QAbstractItemView* v = findBox->view();
  if (t.isEmpty() || hit < 0) {
    v->clearSelection();
    v->setCurrentIndex(QModelIndex());
  } else {
    v->setCurrentIndex(findBox->model()->index(hit, 0));
  }
}

void CDockPrj::AddFindHistoryString(const std::string& t) {
  RefreshFindHistory();
  if (findBox) findBox->setEditText(kzui::cp932_to_qstring(t.c_str()));
}

std::string CDockPrj::GetFindString() const {
  return findBox ? kzui::qstring_to_cp932(findBox->currentText()) : std::string();
}

void CDockPrj::SetFocusFindTool() {
  if (findBox) findBox->setFocus();
}

bool CDockPrj::command(uint32_t id) {
  switch (id) {
    case 36104: ToggleDocking(false); return true;
    case 36105: ToggleDocking(true); return true;
    case 36106:
      if (prjBar) prjBar->setVisible(!prjBar->isVisible());
      return true;
    // The file buttons: a new text file, the editor's Open dialog, Save.
    case 36145: YciCmnFileNew(); return true;
    case 36144: YciCmnOpenFileDialog(); return true;
    case 36143: YciCmnFileSave(); return true;
    case 36169: return true;
    case 36170:
    case 36171:
      if (YciCmnEditFindText(id == 36170 ? 1 : 0, 1)) RefreshFindHistory();
      return true;
    default: return false;
  }
}

}  // namespace kzcmn

using namespace kzcmn;

namespace kzcmn {
void make_dock_manager() {
  if (!g_manager) g_manager = std::make_unique<CDockPrj>();
}
void destroy_dock_manager() { g_manager.reset(); }

void close_project_bar() {
  CDockPrj* d = dock_manager();
  if (!d || !d->prjBar) return;
  QDockWidget* b = d->prjBar.data();
  QRect r;
  if (b->window() && !b->window()->isMinimized() && !b->window()->isMaximized())
    r = QRect(b->mapTo(b->window(), QPoint(0, 0)), b->size());
  kzsettings::Profile& p = profile();
  p.write_int("Common\\Project", "Left", r.isNull() ? 0 : r.left());
  p.write_int("Common\\Project", "Top", r.isNull() ? 0 : r.top());
  p.write_int("Common\\Project", "Right", r.isNull() ? 0 : r.left() + r.width());
  p.write_int("Common\\Project", "Bottom", r.isNull() ? 0 : r.top() + r.height());
  // The shown page is told that the frame closes; its module decides what
  // that means.
  if (d->pageFrame)
    if (QWidget* v = d->pageFrame->GetActiveView()) {
      QCloseEvent close;
      QCoreApplication::sendEvent(v, &close);
    }
}
}  // namespace kzcmn

CMN_API int32_t YciCmnCreateDockingBar(void* window) {
  kzui::MainFrame* frame = kzui::main_frame();
  // Only the host's main window takes the bars.
  if (!window || !frame || window != static_cast<void*>(frame)) return 0;
  if (!g_manager) g_manager = std::make_unique<CDockPrj>();
  if (g_manager->prjBar) return 1;
  return g_manager->CreateDockingBar(frame) ? 1 : 0;
}
CMN_API void YciCmnPrjViewstate() {
  if (CDockPrj* d = dock_manager()) d->command(36106);
}
CMN_API int32_t YciCmnCheckPrjViewstate() {
  CDockPrj* d = dock_manager();
  return d && d->prjBar && d->prjBar->isVisible() ? 0x10000000 : 0;
}
CMN_API void* YciCmnGetCommonToolBar() { return dock_manager() ? dock_manager()->commonToolBar.data() : nullptr; }
CMN_API void* YciCmnGetBookMarkToolBar() { return dock_manager() ? dock_manager()->findToolBar.data() : nullptr; }
CMN_API void YciCmnFindTool() {
  if (CDockPrj* d = dock_manager()) d->SetFocusFindTool();
}

// The page frame's exports: every module gives its page the page frame as
// parent and registers it with a 32 x 15 image and a title.
static CPrjFrame* page_frame() { return dock_manager() ? dock_manager()->pageFrame.data() : nullptr; }

CMN_API int32_t YciCmnDockAddPage(QWidget* page, const QPixmap* image, const char* title, uint32_t mask) {
  CPrjFrame* f = page_frame();
  if (!f) return -1;
  // The pixels of the mask colour (0x00BBGGRR) are transparent.
  QPixmap masked;
  if (image && !image->isNull()) {
    masked = *image;
    masked.setMask(
        image->createMaskFromColor(QColor(mask & 0xFF, (mask >> 8) & 0xFF, (mask >> 16) & 0xFF), Qt::MaskInColor));
  }
  return f->AddPage(page, image ? &masked : nullptr, kzui::cp932_to_qstring(title ? title : ""));
}
CMN_API int32_t YciCmnDockRemovePage(int32_t control_id) {
  CPrjFrame* f = page_frame();
  return f ? f->RemovePageByControlId(control_id) : -1;
}
CMN_API int32_t YciCmnDockRemovePage2(QWidget* page) {
  CPrjFrame* f = page_frame();
  return f ? f->RemovePage(page) : -1;
}
CMN_API void YciCmnDockActivePage(QWidget* page) {
  if (CPrjFrame* f = page_frame()) f->ActivateView(page);
}
CMN_API QWidget* YciCmnGetPageParent() { return page_frame(); }
CMN_API void YciCmnSetManPageWnd(QWidget* page) {
  if (CPrjFrame* f = page_frame()) f->SetManPageWnd(page);
}
