// The bookmark list dialog and the bookmark answers of the editor windows.
#include "editor/bookmarks.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "cmnmod.h"
#include "editor/docs.h"
#include "editor/exports.h"
#include "editor/store.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/services.h"

namespace kzcmn {

namespace {


// The file and line of every selected row that names a bookmark, read
// before any of them is acted on.
std::vector<std::pair<std::string, uint32_t>> picked_marks(const QListWidget* list) {
  std::vector<std::pair<std::string, uint32_t>> out;
  for (QListWidgetItem* it : list->selectedItems()) {
    std::string path;
    uint32_t line = 0;
    // Rows whose text holds no colon are passed over, so callers get only rows that split into a
    // path and a line.
    if (split_bookmark(bytes(it->text()), &path, &line)) out.emplace_back(path, line);
  }
  return out;
}

}  // namespace

// The last colon is the one that counts, so a path with colons of its own stays whole:
// "/a:b/x.c:12" gives "/a:b/x.c" and 12. On false neither output is written.
bool split_bookmark(const std::string& text, std::string* path, uint32_t* line) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  *path = text.substr(0, colon);
  *line = static_cast<uint32_t>(leading_number(text.substr(colon + 1)));
  return true;
}

BookmarkDialog::BookmarkDialog(CYiiEdDataBase& store) : QDialog(kzui::main_frame()), store_(store) {
  setObjectName("4307");
  setWindowTitle(text(4307));
  setModal(false);
  list_ = new QListWidget(this);
  kzui::set_control_id(list_, 4428);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* buttons = new QVBoxLayout;
  // Each pair is a control id and a string id; they differ only for the cancel button.
  const std::pair<int, uint32_t> ids[] = {{4425, 4425}, {4426, 4426}, {4427, 4427}, {kzui::kIdCancel, 8098}};
  for (auto [id, str] : ids) {
    auto* b = new QPushButton(text(str), this);
    kzui::set_control_id(b, id);
    // Qt makes a dialog's push buttons auto-default, which would let Enter press one of them.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, id = id] {
      if (id == 4425) OnAdd();
      if (id == 4426) OnDelete();
      if (id == 4427) OnJump();
      // The dialog is only hidden and its object is kept; show_bookmark_dialog fills it afresh the
      // next time.
      if (id == kzui::kIdCancel) hide();
    });
  }
  buttons->addStretch(1);
  auto* row = new QHBoxLayout(this);
  row->addWidget(list_, 1);
  row->addLayout(buttons);
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnJump(); });
  resize(420, 220);
  UpdateButtons();
}

void BookmarkDialog::Rebuild() {
  list_->clear();
  int widest = 0;
  const QFontMetrics fm(list_->font());
  auto add = [&](const std::string& t) {
    const QString q = local(t);
    list_->addItem(q);
    widest = std::max(widest, fm.horizontalAdvance(q));
  };
  for (CYiiEdDoc* d : editor_documents()) {
    // Rows are built from a path, so an untitled document has no place in the list even when it
    // has tags.
    if (!d->editCtl.IsWindow() || d->GetPathName().empty()) continue;
    const std::vector<int32_t> n = numbers_of(d->editCtl.DispTagAll());
    // The first number is the count of tags and the lines follow it: 2, 10, 25 gives the rows
    // PATH:10 and PATH:25.
    for (size_t i = 1; i < n.size(); ++i) add(d->GetPathName() + ":" + std::to_string(n[i]));
  }
  for (const auto& [key, l] : store_.Bookmarks())
    for (const BookmarkEntry& e : l) add(e.path + ":" + std::to_string(e.line));
  // Adding rows emits no selection change, so the buttons must be brought up to date here too.
  UpdateButtons();
}

void BookmarkDialog::UpdateButtons() {
  const bool empty = list_->count() == 0;
  const int selected = static_cast<int>(list_->selectedItems().size());
  if (QWidget* w = kzui::find_control(this, 4426)) w->setEnabled(!empty);
  // Jump needs a single target: with three rows it is enabled for none or one selected and
  // disabled from two on. Delete takes any number.
  if (QWidget* w = kzui::find_control(this, 4427)) w->setEnabled(!empty && selected < 2);
}

std::vector<std::string> BookmarkDialog::Items() const {
  std::vector<std::string> v;
  for (int i = 0; i < list_->count(); ++i) v.push_back(bytes(list_->item(i)->text()));
  return v;
}

void BookmarkDialog::OnAdd() {
  if (CYiiEdDoc* d = active_document()) {
    // GetCsrPos begins with the caret's line, and the column comes after it.
    d->editCtl.SetTag(leading_number(d->editCtl.GetCsrPos()));
    Rebuild();
  }
}

void BookmarkDialog::OnDelete() {
  // The marks of an open file live in its control and those of a closed file in the store, so
  // find_document decides where each one is removed.
  for (const auto& [path, line] : picked_marks(list_)) {
    if (CYiiEdDoc* d = find_document(path))
      d->editCtl.ResetTag(static_cast<int32_t>(line));
    else
      store_.RemoveBookmark(path, line);
  }
  Rebuild();
}

void BookmarkDialog::OnJump() {
  for (const auto& [path, line] : picked_marks(list_)) {
    YciCmnOpenFile(path.c_str());
    // The document is looked up after the open call; if the file did not open, there is no
    // document and the jump is left out.
    if (CYiiEdDoc* d = find_document(path)) d->editCtl.JumpLine(static_cast<int32_t>(line));
  }
}

void rebuild_bookmarks_if_visible() {
  if (CYiiEdDataBase* s = editor_store())
    if (s->bookmarkDialog() && s->bookmarkDialog()->isVisible()) s->bookmarkDialog()->Rebuild();
}

void show_bookmark_dialog() {
  CYiiEdDataBase* s = editor_store();
  if (!s) return;
  s->ensure_bookmark_dialog();
  BookmarkDialog* d = s->bookmarkDialog();
  // A visible dialog is only raised, which keeps its selection; a hidden one may be out of date
  // and is rebuilt first.
  if (!d->isVisible()) {
    d->Rebuild();
    d->show();
  }
  d->raise();
}

}  // namespace kzcmn

using namespace kzcmn;

// With 1 clears the store and every open window's bookmarks; with 0 asks
// whether there is any.
CMN_API int32_t YciCmnEditBookMarkAllClear(int32_t flag) {
  CYiiEdDataBase* s = editor_store();
  if (!s) return 0;
  if (flag) {
    // Both places that hold bookmarks are emptied before the list is read again.
    s->ClearAll();
    for (CYiiEdDoc* d : editor_documents())
      if (d->editCtl.IsWindow()) d->editCtl.ResetTagAllLines();
    rebuild_bookmarks_if_visible();
    return 1;
  }
  if (s->HasBookmarks()) return 1;
  for (CYiiEdDoc* d : editor_documents())
    if (d->editCtl.IsWindow() && leading_number(d->editCtl.DispTagAll()) > 0) return 1;
  rebuild_bookmarks_if_visible();
  return 0;
}
