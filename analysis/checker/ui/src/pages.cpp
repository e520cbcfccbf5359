// The project bar's frame and its pages: the tab strip, the source page
// with its marking rules, the summary and declaration pages.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "kzchk/declarations.h"
#include "kzsettings/profile.h"
#include "kzchk/optfiles.h"
#include "kzchkui/frame.h"
#include "kzchkui/option_dialogs.h"
#include "kzchkui/frame_rules.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzchkui {

namespace {
// Item data roles of the source page. Qt::UserRole itself and Qt::UserRole + 4 are used by the
// summary and declaration pages for a file and a line, so a new role must avoid those two as well.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;
constexpr int kSourceRole = Qt::UserRole + 3;
constexpr int kIndexRole = Qt::UserRole + 5;

// The image pair of an entry: unmarked, marked.
// The page's drawing locked while many images change: the model tells the
// view nothing meanwhile, and the view is drawn once at the end.
class RedrawLock {
 public:
  // Keeps the earlier blocking state, so a lock inside another one does not unblock the model too
  // soon. Change just item data while it is held: the view would not hear of inserted or removed
  // rows.
  explicit RedrawLock(QTreeWidget& tree) : tree_(tree), was_(tree.model()->blockSignals(true)) {}
  ~RedrawLock() {
    tree_.model()->blockSignals(was_);
    tree_.viewport()->update();
  }

 private:
  QTreeWidget& tree_;
  bool was_;
};

// The individual flag selects the pair and the mark selects within it. A C++ file without options
// of its own has 7 and 8, and with them 11 and 12. If the flag changes, the shown picture no
// longer belongs to the pair until the page is synchronised or reloaded.
std::pair<int, int> images_of(const kzchk::ProjectFileEntry& e) {
  switch (kzchk::kind_of(e)) {
    case kzchk::MemberKind::c: return e.individual ? std::pair{9, 10} : std::pair{2, 5};
    case kzchk::MemberKind::cpp: return e.individual ? std::pair{11, 12} : std::pair{7, 8};
    default: return e.individual ? std::pair{13, 14} : std::pair{3, 6};
  }
}
}  // namespace

// --- bitmap 125, drawn --------------------------------------------------------

QIcon PageImage(int index) {
  // Kept for the life of the process (never destroyed after the toolkit).
  static std::vector<QIcon>& icons = *new std::vector<QIcon>;
  // The pictures are drawn on the first call, which therefore needs a running application object,
  // since QPixmap cannot be used before that. Later calls just index the vector.
  if (icons.empty()) {
    for (int i = 0; i < 15; ++i) {
      QPixmap pm(16, 16);
      pm.fill(Qt::transparent);
      QPainter p(&pm);
      p.setRenderHint(QPainter::Antialiasing, false);
      if (i == 0 || i == 1) {  // folder closed, open
        p.setPen(QColor(128, 96, 0));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 4, 13, 9);
        p.drawRect(1, 2, 5, 2);
        if (i == 1) {
          p.setBrush(QColor(255, 230, 140));
          p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
        }
      } else if (i == 4) {  // project
        p.setPen(Qt::black);
        p.setBrush(QColor(80, 120, 200));
        p.drawRect(2, 2, 11, 11);
        p.fillRect(4, 4, 8, 2, Qt::white);
      } else {
        // Files: a page; marked ones are filled, individual options get a
        // corner mark; C blue, C++ green, headers grey.
        const bool marked = i == 5 || i == 8 || i == 10 || i == 12 || i == 6 || i == 14;
        const bool indiv = i >= 9;
        QColor kind = (i == 2 || i == 5 || i == 9 || i == 10)    ? QColor(40, 80, 200)
                      : (i == 7 || i == 8 || i == 11 || i == 12) ? QColor(20, 140, 60)
                                                                 : QColor(110, 110, 110);
        p.setPen(Qt::black);
        p.setBrush(marked ? kind : QColor(Qt::white));
        p.drawRect(3, 1, 10, 13);
        p.setPen(marked ? QColor(Qt::white) : kind);
        for (int y = 4; y < 12; y += 3) p.drawLine(5, y, 11, y);
        if (indiv) p.fillRect(10, 10, 5, 5, QColor(220, 40, 40));
      }
      icons.push_back(QIcon(pm));
    }
  }
  // An index outside the fifteen pictures, such as the -1 that Image gives for no item, yields an
  // empty icon.
  return index >= 0 && index < static_cast<int>(icons.size()) ? icons[static_cast<size_t>(index)] : QIcon();
}

// --- the tree base ------------------------------------------------------------------

CTreeCtrlView::CTreeCtrlView(CPrjFrame& frame) : frame_(frame) {
  // Every row is one line of the page's font with a 16-pixel picture.
  setUniformRowHeights(true);
}

void CTreeCtrlView::ToggleCaret() {
  QTreeWidgetItem* it = currentItem();
  // The top row is left out, so this command cannot close the whole tree. Rows without children
  // are ignored; UpdateToggle applies the same test to the menu entry.
  if (it && it != topLevelItem(0) && it->childCount() > 0) it->setExpanded(!it->isExpanded());
}

void CTreeCtrlView::UpdateToggle(kzui::CmdUI& ui) const {
  QTreeWidgetItem* it = currentItem();
  ui.enable(it && it != topLevelItem(0) && it->childCount() > 0);
  if (it && it->isExpanded() && ui.text_wanted()) ui.set_text(T(65267));
}

// Shows a menu made from command ids, where 0 stands for a separator. The state of each entry is
// asked for now, once, while the menu is being built.
void CTreeCtrlView::RunMenu(const std::vector<uint32_t>& ids, const QPoint& global) {
  kzui::MainFrame* mf = kzui::main_frame();
  if (!mf) return;
  QMenu menu(this);
  for (uint32_t id : ids) {
    if (id == 0) {
      menu.addSeparator();
      continue;
    }
    // The project frame's own commands first, then the main frame's.
    kzui::CmdUI st(id);
    // The order gives the project frame's maps precedence. Ids 32802 and 32808 thereby get the
    // state of the member option commands, although the main frame has commands with the same ids.
    if (!frame_.file_menu_commands().on_cmd_msg(id, kzui::kCnUpdateCommandUi, &st, nullptr) &&
        !frame_.commands().on_cmd_msg(id, kzui::kCnUpdateCommandUi, &st, nullptr))
      st = mf->router().query(id);
    // A handler that sets no text leaves the entry with the string resource of the same number as
    // the command.
    QAction* a = menu.addAction(st.text().value_or(T(static_cast<int>(id))));
    a->setEnabled(st.enabled());
    a->setCheckable(st.check() != 0);
    a->setChecked(st.check() == 1);
    QObject::connect(a, &QAction::triggered, this, [this, id, mf] {
      if (!frame_.file_menu_commands().on_cmd_msg(id, kzui::kCnCommand, nullptr, nullptr)) mf->router().execute(id);
    });
  }
  menu.exec(global);
}

void CTreeCtrlView::contextMenuEvent(QContextMenuEvent* event) {
  if (!menu_ids.empty()) RunMenu(menu_ids, event->globalPos());
}

void CTreeCtrlView::keyPressEvent(QKeyEvent* event) {
  // Other modifiers, such as the keypad flag, are masked out so that they do not defeat the
  // comparison with Control alone.
  const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if ((event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) && mods == Qt::ControlModifier) {
    frame_.commands().on_cmd_msg(event->key() == Qt::Key_PageDown ? 32895 : 32897, kzui::kCnCommand, nullptr,
                                 nullptr);
    return;
  }
  kzanalyser::CTreeCtrlView::keyPressEvent(event);
}

// --- the source page -----------------------------------------------------------

CPrjSrcTree::CPrjSrcTree(kzchk::CheckerApp& app, CPrjFrame& frame) : CTreeCtrlView(frame), app_(app) {
  setObjectName(QString::number(kSourcePageId));
  kzui::set_control_id(this, static_cast<int>(kSourcePageId));
  // Qt's own selection is switched off because the page keeps its marks itself, as pictures and as
  // the marked flag of the entries. The current item serves purely as the caret.
  setSelectionMode(QAbstractItemView::NoSelection);
  LoadFont();
}

void CPrjSrcTree::LoadFont() {
  // "Window"/"JFNamePrj" and "JFSizePrj" (9) with the Japanese interface,
  // "EFNamePrj" and "EFSizePrj" (8) otherwise; the face defaults to 65139.
  kzsettings::Profile& p = app_.profile();
  const bool ja = app_.japanese_resources;
  std::string face = p.get_string("Window", ja ? "JFNamePrj" : "EFNamePrj", "");
  if (face.empty()) face = T(65139).toStdString();
  const int size = p.get_int("Window", ja ? "JFSizePrj" : "EFSizePrj", ja ? 9 : 8);
  QFont f(QString::fromStdString(face));
  // All the divisions are whole-number ones. Size 9 gives 36 / 3 = 12, and at 96 dpi the factor 96
  // / 72 is 1, so the font is 12 pixels high; size 8 gives 32 / 3 = 10. The lower bound of 1
  // matters below 72 dpi, where the factor is 0 and Qt would refuse the size.
  f.setPixelSize(std::max(1, (size * 4 / 3) * (logicalDpiY() / 72)));
  setFont(f);
}

// Gives -1 for no item, which matches none of the pictures.
int CPrjSrcTree::Image(const QTreeWidgetItem* item) { return item ? item->data(0, kImageRole).toInt() : -1; }

void CPrjSrcTree::SetImage(QTreeWidgetItem* item, int image) {
  const QVariant old = item->data(0, kImageRole);
  // The test for a valid value is needed because an unset one converts to 0. A new folder that is
  // to get picture 0 would otherwise count as done and never receive its icon. An unchanged
  // picture causes no model signal and no redraw.
  if (old.isValid() && old.toInt() == image) return;
  item->setData(0, kImageRole, image);
  item->setIcon(0, PageImage(image));
}

// A file is whatever sits below the top row and is not one of the two folders. A null item is
// accepted and is no file, so callers can pass the caret or the anchor untested.
bool CPrjSrcTree::IsFile(const QTreeWidgetItem* item) const {
  return item && item != project_ && item != src_ && item != inc_ && item->parent() != nullptr;
}

// The result points into the member list. Do not keep it while entries are added or removed.
kzchk::ProjectFileEntry* CPrjSrcTree::Entry(const QTreeWidgetItem* item) const {
  if (!IsFile(item)) return nullptr;
  auto& list = item->parent() == src_ ? app_.members.sources() : app_.members.headers();
  // The item's place in the model, unless the model changed since.
  const QString name = item->data(0, kNameRole).toString();
  const size_t at = item->data(0, kIndexRole).toULongLong();
  // The index is tried first because it is quick and tells two entries with the same short name
  // apart. If entry 2 was removed, the item with index 3 finds another name there and falls back
  // to the search, which finds its entry at place 2. An entry that is gone gives null.
  if (at < list.size() && QString::fromStdString(list[at].short_name) == name) return &list[at];
  const std::string n = name.toStdString();
  for (auto& e : list)
    if (e.short_name == n) return &e;
  return nullptr;
}

void CPrjSrcTree::InitPage(const std::string& project_name) {
  ClearPage();
  // Updates stay off until the three fixed rows stand, so the page is not drawn half built.
  setUpdatesEnabled(false);
  project_ = new QTreeWidgetItem(this, QStringList(QString::fromStdString(project_name)));
  QFont bold = font();
  bold.setBold(true);
  project_->setFont(0, bold);
  SetImage(project_, 4);
  src_ = new QTreeWidgetItem(project_, QStringList("SRC"));
  inc_ = new QTreeWidgetItem(project_, QStringList("INCLUDE"));
  SetImage(src_, 0);
  SetImage(inc_, 0);
  project_->setExpanded(true);
  setUpdatesEnabled(true);
  setCurrentItem(project_);
}

void CPrjSrcTree::ClearPage() {
  clear();
  // clear() has deleted the items, so every pointer to them must go too. A null project_ is also
  // how LoadFiles knows that no project is shown.
  project_ = src_ = inc_ = anchor_ = nullptr;
  several_ = false;
}

// Makes the item without a parent and collects it in batch; the caller attaches the batch in one
// step. Returns null when the folders do not exist.
QTreeWidgetItem* CPrjSrcTree::Insert(kzchk::ProjectFileEntry& e, bool source, size_t index,
                                     QList<QTreeWidgetItem*>& batch) {
  QTreeWidgetItem* folder = source ? src_ : inc_;
  if (!folder) return nullptr;
  auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(e.short_name)));
  item->setData(0, kNameRole, QString::fromStdString(e.short_name));
  item->setData(0, kSourceRole, source);
  item->setData(0, kIndexRole, static_cast<qulonglong>(index));
  SetImage(item, e.marked ? images_of(e).second : images_of(e).first);
  batch.push_back(item);
  return item;
}

// Rebuilds both folders from the member lists, taking the marks from the entries. Item pointers
// held from before the call are invalid afterwards.
void CPrjSrcTree::LoadFiles() {
  if (!project_) return;
  setUpdatesEnabled(false);
  qDeleteAll(src_->takeChildren());
  qDeleteAll(inc_->takeChildren());
  // The anchor pointed to one of the items just deleted, so it is dropped before anything can use
  // it.
  anchor_ = nullptr;
  several_ = false;
  for (int which = 0; which < 2; ++which) {
    auto& list = which == 0 ? app_.members.sources() : app_.members.headers();
    QList<QTreeWidgetItem*> batch;
    batch.reserve(static_cast<qsizetype>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) Insert(list[i], which == 0, i, batch);
    QTreeWidgetItem* folder = which == 0 ? src_ : inc_;
    // One insertion for the whole folder spares the view a layout step for each file of a large
    // project.
    folder->addChildren(batch);
    SetImage(folder, batch.isEmpty() ? 0 : 1);
    if (!batch.isEmpty()) folder->setExpanded(true);
  }
  setUpdatesEnabled(true);
  // The first marked file, sources before headers, becomes both anchor and caret. Without a marked
  // file the anchor stays null.
  for (QTreeWidgetItem* it : Files())
    if (IsMarked(it)) {
      anchor_ = it;
      setCurrentItem(it);
      break;
    }
}

// Sources come first, then headers, each in list order. Shift ranges and the search for a
// neighbouring file rely on this order. Missing folders are skipped, so a cleared page gives an
// empty list.
std::vector<QTreeWidgetItem*> CPrjSrcTree::Files() const {
  std::vector<QTreeWidgetItem*> out;
  for (QTreeWidgetItem* f : {src_, inc_})
    if (f)
      for (int i = 0; i < f->childCount(); ++i) out.push_back(f->child(i));
  return out;
}

bool CPrjSrcTree::IsMarked(const QTreeWidgetItem* item) const {
  const kzchk::ProjectFileEntry* e = Entry(item);
  // The picture decides, not the marked flag. After a change to marked or individual from outside,
  // call SyncMarks or LoadFiles before relying on this.
  return e && Image(item) == images_of(*e).second;
}

// Changes the picture and the entry's flag together, which keeps the page and the model in step.
// Anything that is not a file is ignored, so folders and null items may be passed.
void CPrjSrcTree::Mark(QTreeWidgetItem* item, bool on) {
  kzchk::ProjectFileEntry* e = Entry(item);
  if (!e) return;
  SetImage(item, on ? images_of(*e).second : images_of(*e).first);
  e->marked = on;
}

// Goes the other way from Mark: the entries are right and the pictures follow them. Use it after
// the model was changed directly.
void CPrjSrcTree::SyncMarks() {
  for (QTreeWidgetItem* it : Files())
    if (kzchk::ProjectFileEntry* e = Entry(it)) SetImage(it, e->marked ? images_of(*e).second : images_of(*e).first);
}

void CPrjSrcTree::UnmarkAll() {
  RedrawLock lock(*this);
  for (QTreeWidgetItem* it : Files()) Mark(it, false);
}

// Adds a mark without clearing others, so a caller that wants a single mark calls UnmarkAll first.
void CPrjSrcTree::MarkFirstFile() {
  std::vector<QTreeWidgetItem*> files = Files();
  if (files.empty()) {
    anchor_ = nullptr;
    return;
  }
  Mark(files.front(), true);
  anchor_ = files.front();
  setCurrentItem(files.front());
}

void CPrjSrcTree::RefreshInfo() {
  if (info_ && info_->isVisible()) ShowFileInfo(currentItem());
}

void CPrjSrcTree::LeftClick(QTreeWidgetItem* item, Qt::KeyboardModifiers mods) {
  const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
  // A click on the project row or a folder moves the caret and leaves the marks alone.
  if (!IsFile(item)) {
    setCurrentItem(item);
    return;
  }
  if (ctrl) {
    // The first Ctrl click turns a single mark into a group, so the file under the caret is marked
    // as well. If the caret is on a folder, Mark does nothing.
    if (!several_) Mark(currentItem(), true);
    if (!IsMarked(item)) {
      Mark(item, true);
    } else {
      // Ctrl on a marked file unmarks it unless it is the last one. With two marked files the
      // first such click leaves one, and a second click on the remaining file changes nothing.
      int marked = 0;
      for (QTreeWidgetItem* it : Files()) marked += IsMarked(it) ? 1 : 0;
      if (marked > 1) Mark(item, false);
    }
    several_ = true;
    setCurrentItem(item);
    return;
  }
  if (shift) {
    // Each Shift click starts the range afresh from the anchor, which this branch does not move.
    // With the anchor on file 1, a click on 5 and then on 3 leaves files 1 to 3 marked.
    UnmarkAll();
    several_ = false;
    if (anchor_) Mark(anchor_, true);
    if (item == anchor_ || !IsFile(anchor_)) {
      setCurrentItem(item);
      return;
    }
    several_ = true;
    Mark(item, true);
    setCurrentItem(item);
    std::vector<QTreeWidgetItem*> files = Files();
    auto a = std::find(files.begin(), files.end(), anchor_), b = std::find(files.begin(), files.end(), item);
    // The clicked file may lie above the anchor. With the anchor at place 4 and the click at place
    // 1 the ends are swapped, and places 1 to 4 are marked. A range can run from SRC into INCLUDE.
    if (a > b) std::swap(a, b);
    RedrawLock lock(*this);
    for (auto it = a; it != files.end() && it <= b; ++it) Mark(*it, true);
    return;
  }
  if (several_) {
    UnmarkAll();
    several_ = false;
  }
  if (item != anchor_) {
    if (anchor_) Mark(anchor_, false);
    Mark(item, true);
    anchor_ = item;
  }
  setCurrentItem(item);
  RefreshInfo();
}

void CPrjSrcTree::RightClick(QTreeWidgetItem* item) {
  if (!item) {
    setCurrentItem(nullptr);
    return;
  }
  if (IsFile(item)) {
    if (!several_ && item != anchor_) UnmarkAll();
    // A right click on an unmarked file makes it the single marked one. On a file inside a group
    // the marks stay, so the menu then works on the whole group.
    if (!IsMarked(item)) {
      UnmarkAll();
      Mark(item, true);
      several_ = false;
    }
  }
  anchor_ = item;
  setCurrentItem(item);
}

void CPrjSrcTree::DoubleClick(QTreeWidgetItem* item) {
  if (!item) return;
  if (several_) {
    UnmarkAll();
    several_ = false;
  }
  if (item == src_ || item == inc_) {
    SetImage(item, Image(item) == 0 ? 1 : 0);
    item->setExpanded(!item->isExpanded());
  } else if (item == project_) {
    item->setExpanded(!item->isExpanded());
  } else if (kzchk::ProjectFileEntry* e = Entry(item)) {
    OpenFile(*e);
  }
}

bool CPrjSrcTree::ArrowKey(bool up, bool shift) {
  QTreeWidgetItem* caret = currentItem();
  if (!shift) {
    QTreeWidgetItem* target = caret ? (up ? itemAbove(caret) : itemBelow(caret)) : nullptr;
    // A folder or the project row takes the caret but no mark, so the mark stays on the file last
    // reached.
    if (IsFile(target)) {
      if (several_) {
        UnmarkAll();
        several_ = false;
      }
      if (anchor_) Mark(anchor_, false);
      Mark(target, true);
      anchor_ = target;
    }
    if (target) setCurrentItem(target);
    RefreshInfo();
    return true;
  }
  if (!IsFile(caret)) return true;
  std::vector<QTreeWidgetItem*> files = Files();
  auto at = std::find(files.begin(), files.end(), caret);
  QTreeWidgetItem* target = nullptr;
  if (up && at != files.begin()) target = *(at - 1);
  if (!up && at + 1 != files.end()) target = *(at + 1);
  // Past a closed folder there is no visible file to go to.
  if (target && target->parent() && !target->parent()->isExpanded()) target = nullptr;
  if (!target) return true;
  // Going back over marked files shrinks the group. After Shift+Down from a to c, files a, b and c
  // are marked; Shift+Up then finds b marked, so c loses its mark and the caret moves to b.
  if (several_ && IsMarked(target)) Mark(caret, false);
  else if (!several_) Mark(caret, true);
  Mark(target, true);
  several_ = true;
  setCurrentItem(target);
  return true;
}

// Chooses the menu for contextMenuEvent: 5 for a folder, 2 or 1 for the project row with or
// without an open project, 4 or 3 for several files or one, and 0 when there is no caret. It also
// sets several_ anew from the real number of marks.
int CPrjSrcTree::ContextSubmenu() {
  int marked = 0;
  for (QTreeWidgetItem* it : Files()) marked += IsMarked(it) ? 1 : 0;
  several_ = marked > 1;
  QTreeWidgetItem* caret = currentItem();
  const int image = Image(caret);
  if (!caret) return 0;
  if (image == 0 || image == 1) return 5;
  if (image == 4) return app_.prj_open ? 2 : 1;
  if (IsFile(caret)) return several_ ? 4 : 3;
  return 0;
}

void CPrjSrcTree::ShowFileInfo(QTreeWidgetItem* item) {
  if (!item) item = currentItem();
  kzchk::ProjectFileEntry* e = Entry(item);
  if (!e) return;
  struct stat st {};
  std::time_t t = 0;
  // If the file cannot be read, t stays 0 and the dialog shows the start of the Unix epoch in
  // local time.
  if (::stat(kzchk::native(e->long_name).c_str(), &st) == 0) t = st.st_mtime;
  std::tm tm;
  ::localtime_r(&t, &tm);
  char buf[128];
  std::strftime(buf, sizeof buf, "%H:%M %Y/%m/%d %A", &tm);
  if (!info_) info_ = new CFileInfoDialog(this);
  // The weekday from strftime comes in the encoding of the C locale, so the text is converted from
  // the local 8-bit form.
  static_cast<CFileInfoDialog*>(info_)->Show(kzui::stored_path_to_qstring(e->long_name), QString::fromLocal8Bit(buf));
}

void CPrjSrcTree::FileInfoClosed() {
  // deleteLater leaves the deletion to the event loop, so the dialog may still be handling an
  // event when this is called.
  if (info_) info_->deleteLater();
  info_ = nullptr;
}

// The external editor has precedence when it is in use and can be started. Otherwise the document
// opens in the program, and without either seam nothing happens.
void CPrjSrcTree::OpenFile(const kzchk::ProjectFileEntry& e) {
  FrameSeams& s = frame_.seams();
  if (s.external_editor_in_use && s.external_editor_in_use() && s.run_external_editor)
    s.run_external_editor(e.long_name, 0);
  else if (s.open_document)
    s.open_document(e.long_name);
}

void CPrjSrcTree::OpenMarkedFiles() {
  // Copies of the entries are collected first, so opening a file does not depend on the tree or
  // the lists staying unchanged. Sources open before headers.
  std::vector<kzchk::ProjectFileEntry> src, hdr;
  for (QTreeWidgetItem* it : Files())
    if (IsMarked(it)) (it->parent() == src_ ? src : hdr).push_back(*Entry(it));
  for (const auto& e : src) OpenFile(e);
  for (const auto& e : hdr) OpenFile(e);
}

void CPrjSrcTree::RemoveMarkedFiles() {
  kzui::WaitCursor wait;
  // The names are copied before anything is erased, because Entry finds its data through the lists
  // that shrink below.
  std::vector<std::pair<std::string, std::string>> gone;  // long, short
  for (QTreeWidgetItem* it : Files())
    if (IsMarked(it)) gone.emplace_back(Entry(it)->long_name, Entry(it)->short_name);
  // A language override left at a moved index would go with another file.
  const int count = app_.ReadSettingInt("CSourceFile", "CFileCnt", 0);
  for (const auto& g : gone)
    for (int i = 0; i < count; ++i) {
      const std::string sec = "CSourceFile\\CFile" + std::to_string(i);
      if ((app_.ReadSettingString(sec, "CLongName", "") == g.first || i == count - 1) &&
          !app_.ReadSettingString(sec, "ZOpt", "").empty())
        app_.WriteSettingString(sec, "ZOpt", "");
    }
  bool failed = false;
  for (const auto& g : gone) {
    for (auto* list : {&app_.members.sources(), &app_.members.headers()})
      list->erase(std::remove_if(list->begin(), list->end(),
                                 [&](const kzchk::ProjectFileEntry& e) { return e.long_name == g.first; }),
                  list->end());
    // The member list files without the file's lines, through work files.
    app_.long_name_list.clear();
    app_.short_name_list.clear();
    const std::string folder = app_.prj_path;
    // Pass 0 handles the file of long names and pass 1 that of short names, each with a work file
    // of its own. An error in the first pass skips the second.
    for (int which = 0; which < 2 && !failed; ++which) {
      const std::string& file = which == 0 ? app_.mem_l_file : app_.mem_s_file;
      const std::string work = folder + (which == 0 ? "\\~MemLFNameWk" : "\\~MemSFNameWk");
      if (!kzchk::RewriteMemberList(file, work, which == 0 ? g.first : g.second,
                                    which == 0 ? app_.long_name_list : app_.short_name_list, which == 0)) {
        kzchk::ReportFileException(app_, 5, file);
        failed = true;
      }
    }
    if (failed) break;
  }
  // The trees are rebuilt even after an error, because entries have already left the lists in
  // memory and the old items no longer match them. In that case the marks are not reset and the
  // lists are not saved.
  LoadFiles();
  frame_.BuildSummaryTree();
  if (failed) return;
  UnmarkAll();
  MarkFirstFile();
  app_.members.SaveFileLists(app_);
}

bool CPrjSrcTree::eventFilter(QObject* watched, QEvent* event) {
  if (watched != viewport()) return CTreeCtrlView::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(event);
    QTreeWidgetItem* item = itemAt(m->position().toPoint());
    if (m->button() == Qt::LeftButton) {
      // A press on the expand sign is the control's own.
      if (item && m->position().x() < visualItemRect(item).left()) return false;
      LeftClick(item, m->modifiers());
      // The press ends here. The tree would otherwise set the current item by its own rules on top
      // of what LeftClick has done.
      return true;
    }
    if (m->button() == Qt::RightButton) {
      RightClick(item);
      // Over empty ground the press is finished; over an item it goes on to the default handling
      // after the marks are set.
      return !item;
    }
  }
  if (event->type() == QEvent::MouseButtonDblClick) {
    auto* m = static_cast<QMouseEvent*>(event);
    if (m->button() == Qt::LeftButton) {
      DoubleClick(itemAt(m->position().toPoint()));
      return true;
    }
    return false;  // a right double click: the default
  }
  return CTreeCtrlView::eventFilter(watched, event);
}

void CPrjSrcTree::keyPressEvent(QKeyEvent* event) {
  const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // Shift is allowed, since it extends the marks. Arrows with Ctrl or Alt go on to the base class.
  if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
    ArrowKey(event->key() == Qt::Key_Up, mods & Qt::ShiftModifier);
    return;
  }
  CTreeCtrlView::keyPressEvent(event);
}

void CPrjSrcTree::contextMenuEvent(QContextMenuEvent* event) {
  // The call must come before the menu is built, as it also brings several_ up to date. Results 0
  // and 1 share the default menu.
  switch (ContextSubmenu()) {
    case 2: RunMenu({32862, 32868, 32867, 32855}, event->globalPos()); break;
    case 3: RunMenu({32866, 32824, 32857, 0, 32803, 32809, 0, 32802, 32808, 32904}, event->globalPos()); break;
    case 4: RunMenu({32866, 32857, 0, 32803, 32809}, event->globalPos()); break;
    case 5: RunMenu({32891}, event->globalPos()); break;
    default: RunMenu({32864, 32865}, event->globalPos()); break;
  }
}

// --- the project frame ---------------------------------------------------------

CPrjFrame::CPrjFrame(kzchk::CheckerApp& app, FrameSeams& seams) : app_(app), seams_(seams) {
  setObjectName(QString::number(kPrjFrameId));
  kzui::set_control_id(this, static_cast<int>(kPrjFrameId));
  source_ = new CPrjSrcTree(app, *this);
  // The pages are made without a parent; setParent puts them inside the frame and gives Qt the
  // task of deleting them with it.
  source_->setParent(this);
  summary_ = new CTreeCtrlView(*this);
  decl_ = new CTreeCtrlView(*this);
  summary_->setParent(this);
  decl_->setParent(this);
  summary_->setObjectName(QString::number(kSummaryPageId));
  decl_->setObjectName(QString::number(kDeclarationPageId));
  kzui::set_control_id(summary_, static_cast<int>(kSummaryPageId));
  kzui::set_control_id(decl_, static_cast<int>(kDeclarationPageId));
  // The source page stays visible as the first page, and SelectPage later shows one page at a
  // time.
  for (QTreeWidget* t : {summary_, decl_}) t->hide();
  summary_->menu_ids = {32871, 32869};
  decl_->menu_ids = {32908, 32912};
  QObject::connect(decl_, &QTreeWidget::itemDoubleClicked, this, [this] { OpenDeclaration(); });
  setMouseTracking(true);
  setMinimumSize(40, kTabHeight + 12);

  commands_.on(32824, [this] { source_->ShowFileInfo(nullptr); });
  commands_.on(32866, [this] { source_->OpenMarkedFiles(); });
  commands_.on(32857, [this] { source_->RemoveMarkedFiles(); });
  commands_.on(32869, [this] { ShowProjectSummary(); });
  commands_.on_update(32869, [this](kzui::CmdUI& ui) { ui.enable(app_.prj_open != 0); });
  commands_.on_update(32871, [this](kzui::CmdUI& ui) {
    // Rows without a stored path, such as the heading and the folders, leave the command disabled.
    // ShowFileSummary makes the same test again.
    QTreeWidgetItem* it = summary_->currentItem();
    ui.enable(it && !it->data(0, Qt::UserRole).toString().isEmpty());
  });
  for (uint32_t id : {32908u, 32912u}) {
    commands_.on(id, [this] { OpenDeclaration(); });
    commands_.on_update(id, [this](kzui::CmdUI& ui) {
      QTreeWidgetItem* it = decl_->currentItem();
      ui.enable(it && !it->data(0, Qt::UserRole).toString().isEmpty() && (seams_.open_document_at || seams_.run_external_editor));
    });
  }
  commands_.on(32871, [this] { ShowFileSummary(); });
  // These go into a map of their own, apart from commands_, because their ids are also those of
  // the main frame's project-wide options.
  InstallMemberOptionCommands(file_menu_, app_, *this);
  commands_.on(32904, [this] {
    app_.members.SetIndividualOptions(app_, false);
    app_.members.SaveFileLists(app_);
    // The reload is needed because the individual flag selects the picture pair; with the old
    // pictures IsMarked would take the member for unmarked.
    source_->LoadFiles();
  });
  commands_.on_update(32904, [this](kzui::CmdUI& ui) {
    kzchk::ProjectFileEntry* e = app_.members.FirstMarked();
    ui.set_check(e && e->individual ? 1 : 0);
    CMainFrame* f = main_frame();
    ui.enable(f && f->Query(32801).enabled());
  });
  for (uint32_t id : {32803u, 32809u}) {
    commands_.on(id, [id] {
      if (CMainFrame* f = main_frame()) f->jobs().Run(static_cast<int>(id));
    });
    commands_.on_update(id, [id](kzui::CmdUI& ui) {
      CMainFrame* f = main_frame();
      ui.enable(f && f->jobs().Update(static_cast<int>(id)).enabled);
    });
  }
  commands_.on_range(32895, 32897, [this](uint32_t id) { PageCommand(id); });
  // The casts hold because all three pages derive from CTreeCtrlView; page() returns the wider
  // type. The command acts on whichever page is in front.
  commands_.on(32891, [this] { static_cast<CTreeCtrlView*>(page(current_))->ToggleCaret(); });
  commands_.on_update(32891, [this](kzui::CmdUI& ui) { static_cast<CTreeCtrlView*>(page(current_))->UpdateToggle(ui); });
}

QTreeWidget* CPrjFrame::page(int i) const {
  return i == 0 ? static_cast<QTreeWidget*>(source_) : i == 1 ? summary_ : decl_;
}

void CPrjFrame::SelectPage(int index) {
  if (index < 0 || index > 2) return;
  // The old page is hidden while current_ still names it, so the order of these lines matters.
  // Selecting the page already shown just gives it the focus again.
  page(current_)->hide();
  current_ = index;
  page(index)->show();
  page(index)->setFocus();
  update();
}

void CPrjFrame::PageCommand(uint32_t id) {
  // With a single tab there is no project and no page to turn to. Adding 2 modulo 3 steps back
  // without a negative number: from page 0 it leads to (0 + 2) % 3 = 2, and 32895 leads from page
  // 2 to 0.
  if (tabs_ != 3) return;
  SelectPage(id == 32895 ? (current_ + 1) % 3 : (current_ + 2) % 3);
  repaint();
}

int CPrjFrame::HitTest(int x, int y) const { return TabHitTest(x, y, height(), tabs_); }

void CPrjFrame::InitPages(const std::string& project_name) {
  kzui::WaitCursor wait;
  source_->InitPage(project_name);
  QFont bold = font();
  bold.setBold(true);
  summary_->clear();
  auto* top = new QTreeWidgetItem(summary_, QStringList(T(65282)));
  top->setFont(0, bold);
  top->setData(0, kImageRole, 3);
  top->setIcon(0, PageImage(3));
  for (const char* f : {"SRC", "INCLUDE"}) {
    auto* it = new QTreeWidgetItem(top, QStringList(f));
    it->setIcon(0, PageImage(0));
  }
  top->setExpanded(true);
  decl_->clear();
  auto* dtop = new QTreeWidgetItem(decl_, QStringList(T(65361)));
  dtop->setFont(0, bold);
  dtop->setIcon(0, PageImage(3));
  // Three tabs mean that a project is shown; paintEvent, HitTest and PageCommand all go by this
  // number. The files themselves arrive later through LoadFileLists.
  tabs_ = 3;
  update();
}

void CPrjFrame::ClearPages() {
  // The lists are saved before the pages are emptied.
  app_.members.SaveFileLists(app_);
  source_->ClearPage();
  summary_->clear();
  decl_->clear();
  // The frame returns to the source page, the one whose tab remains when tabs_ drops to 1.
  if (current_ != 0) SelectPage(0);
  tabs_ = 1;
  update();
}

void CPrjFrame::BuildSummaryTree() {
  // Without the heading that InitPages makes, no project is shown and there is nothing to fill.
  // The heading's children 0 and 1 are SRC and INCLUDE, in that order.
  if (summary_->topLevelItemCount() == 0) return;
  QTreeWidgetItem* top = summary_->topLevelItem(0);
  for (int f = 0; f < 2 && f < top->childCount(); ++f) {
    QTreeWidgetItem* folder = top->child(f);
    qDeleteAll(folder->takeChildren());
    for (const auto& e : f == 0 ? app_.members.sources() : app_.members.headers()) {
      auto* it = new QTreeWidgetItem(folder, QStringList(QString::fromStdString(e.sum_short)));
      it->setIcon(0, PageImage(f == 0 ? 2 : 3));
      // The path of the summary file travels with the row, and ShowFileSummary reads it from
      // there.
      it->setData(0, Qt::UserRole, QString::fromStdString(e.sum_path));
    }
    folder->setIcon(0, PageImage(folder->childCount() ? 1 : 0));
    folder->setExpanded(true);
  }
}

void CPrjFrame::LoadFileLists() {
  source_->LoadFiles();
  BuildSummaryTree();
}

void CPrjFrame::BuildDeclarationTree() {
  if (decl_->topLevelItemCount() == 0) return;
  QTreeWidgetItem* top = decl_->topLevelItem(0);
  qDeleteAll(top->takeChildren());
  QTreeWidgetItem* last = nullptr;
  for (const kzchk::DeclarationItem& d : kzchk::DeclarationTreeItems(app_)) {
    // An item of kind 1 goes below the latest item of kind 0. The sequence 0, 1, 1, 0, 1 gives two
    // branches with two children and one; a kind 1 before any kind 0 hangs on the heading. The
    // order of the items therefore matters.
    QTreeWidgetItem* parent = d.kind == 1 && last ? last : top;
    auto* it = new QTreeWidgetItem(parent, QStringList(QString::fromStdString(d.text)));
    it->setIcon(0, PageImage(d.kind == 0 ? 7 : 2));
    it->setData(0, Qt::UserRole, QString::fromStdString(d.file));
    it->setData(0, Qt::UserRole + 4, d.line);
    if (d.kind == 0) last = it;
  }
  top->setExpanded(true);
}

std::vector<std::pair<int, QString>> CPrjFrame::ProjectSummaryFields() {
  // The summary is written first because the values below are read back from sum_file. A key that
  // is missing there counts as 0.
  kzchk::WriteProjectSummary(app_);
  auto v = [&](const char* key) {
    return QString::number(kzchk::CheckerApp::ReadIniInt(app_.sum_file, "SummaryInformation", key, 0));
  };
  return {{355, QString::number(app_.ReadSettingInt("CSourceFile", "CFileCnt", 0))},
          {245, QString::number(app_.ReadSettingInt("HSourceFile", "HFileCnt", 0))},
          {224, v("SourceSteps")},
          {186, v("CommentSteps")},
          {223, v("Error")},
          {394, v("Warning")},
          {246, v("Information")},
          {388, kzui::stored_path_to_qstring(app_.prj_file)}};
}

void CPrjFrame::ShowProjectSummary() {
  CSummaryDialog dlg(827, ProjectSummaryFields(), this);
  kzui::run_modal(&dlg);
}

void CPrjFrame::ShowFileSummary() {
  QTreeWidgetItem* it = summary_->currentItem();
  // Headings and folders carry no path and are ignored.
  if (!it || it->data(0, Qt::UserRole).toString().isEmpty()) return;
  const std::string f = it->data(0, Qt::UserRole).toString().toStdString();
  auto v = [&](const char* key) {
    return QString::number(kzchk::CheckerApp::ReadIniInt(f, "SummaryInformation", key, 0));
  };
  CSummaryDialog dlg(828,
                     {{223, v("Error")},
                      {224, v("SourceSteps")},
                      {246, v("Information")},
                      {394, v("Warning")},
                      {186, v("CommentSteps")},
                      {383, kzui::stored_path_to_qstring(f)}},
                     this);
  kzui::run_modal(&dlg);
}

void CPrjFrame::OpenDeclaration() {
  QTreeWidgetItem* it = decl_->currentItem();
  if (!it || it->data(0, Qt::UserRole).toString().isEmpty()) return;
  const std::string file = it->data(0, Qt::UserRole).toString().toStdString();
  // The line was stored by BuildDeclarationTree under the same role, and both editor seams take it
  // along with the file.
  const int line = it->data(0, Qt::UserRole + 4).toInt();
  if (seams_.external_editor_in_use && seams_.external_editor_in_use() && seams_.run_external_editor)
    seams_.run_external_editor(file, line);
  else if (seams_.open_document_at)
    seams_.open_document_at(file, line);
}

void CPrjFrame::Layout() {
  // The page lies just inside the frame lines of paintEvent. At width 200 those lines are at x = 3
  // and 195, and the page covers 4 to 194. The lower bound of 0 avoids negative sizes in a very
  // small frame. Hidden pages are placed too, so switching needs no new layout.
  for (int i = 0; i < 3; ++i) page(i)->setGeometry(4, 4, std::max(0, width() - 9), std::max(0, height() - kTabHeight - 9));
}

void CPrjFrame::resizeEvent(QResizeEvent*) { Layout(); }

void CPrjFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const QColor face = pal.color(QPalette::Button), shadow = pal.color(QPalette::Dark),
               light = pal.color(QPalette::Light);
  p.fillRect(rect(), face);
  const int strip = height() - kTabHeight;
  if (height() > kTabHeight) {
    const QRect r(3, 3, width() - 7, strip - 5);
    p.setPen(shadow);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(light);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
  for (int i = 0; i < tabs_; ++i) {
    const int x = kTabLeft + kTabWidth * i;
    const QRect cell(x, strip, kTabWidth - 1, kTabHeight - 1);
    p.setPen(light);
    p.drawLine(cell.topLeft(), cell.bottomLeft());
    p.setPen(shadow);
    p.drawLine(cell.bottomLeft() + QPoint(1, -1), cell.bottomRight() + QPoint(-1, -1));
    p.setPen(Qt::black);
    p.drawLine(cell.bottomLeft(), cell.bottomRight());
    p.drawLine(cell.topRight(), cell.bottomRight());
    // The tab in front gets no upper line and so appears joined to the page above it.
    if (i != current_) {
      p.setPen(shadow);
      p.drawLine(cell.topLeft(), cell.topRight());
    }
    // Picture i of the tab strip: the page's own image.
    const int image = i == 0 ? 4 : i == 1 ? 3 : 7;
    PageImage(image).paint(&p, QRect(x + 1 + 8, strip + 1, 16, 16));
  }
}

void CPrjFrame::mousePressEvent(QMouseEvent* event) {
  const int hit = HitTest(event->position().toPoint().x(), event->position().toPoint().y());
  // HitTest counts tabs from 1, so hit 1 is page 0, and a result below 1 is no tab. A click on the
  // tab already in front does nothing.
  if (event->button() == Qt::LeftButton && hit >= 1 && hit - 1 != current_) SelectPage(hit - 1);
  QWidget::mousePressEvent(event);
}

bool CPrjFrame::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* h = static_cast<QHelpEvent*>(event);
    const int hit = HitTest(h->pos().x(), h->pos().y());
    if (hit >= 1 && hit <= 3) {
      const int ids[] = {65281, 65282, 65361};
      // The rectangle is that of the tab under the pointer, so Qt hides the tip once the pointer
      // leaves it.
      QToolTip::showText(h->globalPos(), texts().Tip(ids[hit - 1]), this,
                         QRect(kTabLeft + kTabWidth * (hit - 1), height() - kTabHeight, kTabWidth, kTabHeight));
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace kzchkui
