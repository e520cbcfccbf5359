// The editor documents, views and child frames, and the exports through
// which the other modules open, save and edit them.
#include "editor/docs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QMimeData>
#include <QPalette>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <memory>

#include "bars/output.h"
#include "cmnmod.h"
#include "editor/bookmarks.h"
#include "editor/exports.h"
#include "editor/find.h"
#include "editor/store.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/services.h"
#include "entries.h"
#include "manwrap.h"

namespace kzcmn {

namespace {

// The list is made on first use, so it does not depend on the order in which globals are set up.
// It does not own its entries: documents enter it in their constructor and leave it in their
// destructor.
std::vector<CYiiEdDoc*>& docs() {
  static std::vector<CYiiEdDoc*> v;
  return v;
}

// The reference lets new_document_for raise the number in place. It is not lowered when a document
// closes, so an untitled number is not given out twice in a run.
int& untitled_counter() {
  static int n = 0;
  return n;
}

std::function<void(int, QDialog*)>& modal_hook() {
  static std::function<void(int, QDialog*)> h;
  return h;
}


class Site : public kzui::ControlSite {
 public:
  int message(int, const std::string& text, uint32_t type) override {
    return cmn_box(text, type);
  }
  // The control's own dialogs (the illegal-character question, its find
  // dialogs) go to the module's hook, else to the next pushed modal hook.
  void modal(int id, QDialog* d) override {
    // When a hook is set it takes the dialog alone, and the next pushed modal hook is left for a
    // later dialog.
    if (modal_hook()) modal_hook()(id, d);
    else kzui::apply_next_modal_hook(d);
  }
};

}  // namespace

int cmn_box(const std::string& t, uint32_t type) {
  return kzui::message_box(local(t), QString(), type, kzui::main_frame());
}

int cmn_box_path(uint32_t id, const std::string& native, uint32_t type) {
  QString t = text(id);
  // Both marks are two characters long, hence the fixed length in the replace. The loop stops at
  // the first one found, so a path that itself contains "%s" is not substituted into again.
  for (const char* mark : {"%1", "%s"}) {
    const qsizetype at = t.indexOf(QLatin1String(mark));
    if (at < 0) continue;
    t.replace(at, 2, kzui::path_to_qstring(native));
    break;
  }
  return kzui::message_box(t, QString(), type, kzui::main_frame());
}

kzui::ControlSite& editor_site() {
  static Site s;
  return s;
}
void set_editor_modal_hook(std::function<void(int, QDialog*)> hook) { modal_hook() = std::move(hook); }

FileStatus file_status(const std::string& path) {
  FileStatus s;
  struct stat st;
  // An empty path or a failed stat gives back the default status, without valid being set.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return s;
  s.valid = true;
  s.mtime = st.st_mtim;
  s.size = st.st_size;
  // This looks at the owner's write bit alone, not at whether the current user could write the
  // file.
  s.readOnly = (st.st_mode & S_IWUSR) == 0;
  s.path = path;
  return s;
}

// The comparison is strict: 10 s 5 ns is later than 10 s 3 ns, but equal times answer false.
bool later(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

const std::vector<CYiiEdDoc*>& editor_documents() { return docs(); }

QString source_file_filter() {
  // Without a manage object the choice falls to string 8042, as it does outside cppMode.
  return text(8075) + QLatin1Char('|') + text(module().manage && module().manage->cppMode ? 8074 : 8042);
}

CYiiEdDoc* active_document() {
  kzui::MainFrame* f = kzui::main_frame();
  if (!f || !f->mdi()) return nullptr;
  QMdiSubWindow* sub = f->mdi()->activeSubWindow();
  // Qt reports no active sub window while another top-level window, such as the modeless bookmark
  // dialog, is active. The current one then stands in, so the dialog's add button still finds its
  // editor.
  if (!sub) sub = f->mdi()->currentSubWindow();
  if (!sub) return nullptr;
  // The area may hold sub windows that belong to no editor document; for those the answer is null.
  for (CYiiEdDoc* d : docs())
    if (d->sub == sub) return d;
  return nullptr;
}

CYiiEdDoc* find_document(const std::string& path) {
  // Untitled documents have an empty path name, so an empty path must not reach the comparison
  // below.
  if (path.empty()) return nullptr;
  const std::string full = canonical_path(path);
  // SetPathName stores paths in canonical form, so a plain string comparison is enough once the
  // argument has the same form.
  for (CYiiEdDoc* d : docs())
    if (d->GetPathName() == full) return d;
  return nullptr;
}

// ---- the document

CYiiEdDoc::CYiiEdDoc() { docs().push_back(this); }

CYiiEdDoc::~CYiiEdDoc() {
  // The watching handler writes to this document, so the connection is cut before the object goes.
  QObject::disconnect(subWatch);
  auto& v = docs();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void CYiiEdDoc::SetTitle(const QString& t) {
  title_ = t;
  if (sub) sub->setWindowTitle(t);
}

void CYiiEdDoc::MarkModified() {
  // The mark is added once: "a.c" becomes "a.c *", and a second call leaves it so.
  if (!title_.endsWith('*')) SetTitle(title_ + " *");
}

void CYiiEdDoc::CutMarker() {
  if (title_.endsWith(" *")) SetTitle(title_.left(title_.size() - 2));
}

bool CYiiEdDoc::Load(const std::string& path) {
  CYiiEdDataBase* s = editor_store();
  const int16_t code = static_cast<int16_t>(s ? s->LoadKanjiCode() : 4);
  // For control versions below 0x30001 the code carries the extra bit 0x100, so 4 is passed as
  // 0x104, and readOnly is passed as it stands without asking the file.
  if (s && s->GetControlVersion() < 0x30001)
    return editCtl.LoadFileEx(path, static_cast<int16_t>(code | 0x100), readOnly != 0) != 0;
  readOnly = file_status(path).readOnly ? 1 : 0;
  if (editCtl.LoadFileEx(path, code, readOnly != 0) == 0) return false;
  // The control has the last word on read-only, so the flag is read back after the load.
  readOnly = editCtl.GetRDOnly() ? 1 : 0;
  return true;
}

bool CYiiEdDoc::OnOpenDocument(const std::string& path) {
  // The framework opens the file for reading first.
  const int fd = ::open(path.c_str(), O_RDONLY);
  struct stat st;
  // Opening a directory for reading succeeds on POSIX systems, so the regular-file test is what
  // refuses it. Using fstat on the descriptor checks the very file that was opened.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    cmn_box_path(8901, path, kzui::kMbOk | kzui::kMbIconExclamation);
    return false;
  }
  ::close(fd);
  SetTitle(kzui::path_to_qstring(path));
  // The status is taken before the content is read. A write that lands in between then leaves the
  // file newer than the recorded time and does not pass unnoticed in it.
  loadStatus = file_status(path);
  if (editCtl.window()) editCtl.window()->update();
  return Load(path);
}

bool CYiiEdDoc::OnSaveDocument(const std::string& path) {
  // Nothing is written when the text is unchanged and the target is the document's own file; any
  // other target is written.
  if (!modified_ && canonical_path(path) == path_) return true;
  const int32_t cause = YciCmnCanSaveFile(path.c_str());
  // The answers 0 and 2 let the save go on; every other value ends it with a message.
  if (cause != 0 && cause != 2) {
    cmn_box_path(8902, path, kzui::kMbOk | kzui::kMbIconExclamation);
    return false;
  }
  CYiiEdDataBase* s = editor_store();
  if (!editCtl.SaveFile(path, static_cast<int16_t>(s ? s->GetKanjiCode() : 4))) {
    // The control has said why; the document stays modified.
    return false;
  }
  // The mark in the title and the modified flag are separate states and have to be cleared
  // together.
  CutMarker();
  SetModifiedFlag(false);
  // The save has changed the file's time and size, so the record is renewed from the file.
  loadStatus = file_status(path);
  return true;
}

void CYiiEdDoc::SetPathName(const std::string& path) {
  path_ = canonical_path(path);
  SetTitle(kzui::path_to_qstring(path_));
  // SetTitle has just replaced the whole title, so the mark is put back for a document that is
  // still modified.
  if (modified_) MarkModified();
}

// Answers 1 once the file is written and 0 when the file dialog is cancelled or the save fails. A
// document without a path goes through the file dialog even when save_as is false.
int32_t CYiiEdDoc::DoSave(bool save_as) {
  std::string target = path_;
  if (save_as || target.empty()) {
    kzui::FileDialogRequest r;
    r.open = false;
    // A new document proposes its title without the modified mark.
    QString proposed = title_;
    if (proposed.endsWith(QStringLiteral(" *"))) proposed.chop(2);
    r.file_name = target.empty() ? proposed : kzui::path_to_qstring(target);
    r.filter = source_file_filter();
    const kzui::FileDialogResult res = kzui::common_dialogs().choose_file(kzui::main_frame(), r);
    if (!res.ok || res.paths.isEmpty()) return 0;
    target = kzui::qstring_to_path(res.paths.front());
  }
  // This has to be worked out before SetPathName, while path_ still holds the old name.
  const bool renamed = canonical_path(target) != path_;
  if (renamed) modified_ = true;  // a new name always writes
  if (!OnSaveDocument(target)) return 0;
  // The new path is taken over only after a successful write, so a failed save under another name
  // leaves the document on its old file. The modified flag is already cleared by now, so the new
  // title gets no mark.
  if (renamed) SetPathName(target);
  return 1;
}

// True means the caller may go on and close. The answer No gives true without writing; Cancel
// gives false, and so does a save that fails or is cancelled in the file dialog.
bool CYiiEdDoc::SaveModified() {
  if (!modified_) return true;
  std::string name = path_.empty() ? kzui::qstring_to_path(title_) : path_;
  const int a = cmn_box_path(8903, name, kzui::kMbYesNoCancel | kzui::kMbIconExclamation);
  if (a == kzui::kIdCancel) return false;
  if (a == kzui::kIdNo) return true;
  return DoSave(false) != 0;
}

// ---- the view

CYiiEdView::CYiiEdView(CYiiEdDoc* doc, QWidget* parent) : QWidget(parent), doc_(doc) {
  // The view must be able to take the focus itself, because focusInEvent passes it on to the
  // control and starts the check of the file.
  setFocusPolicy(Qt::StrongFocus);
  // On failure created_ is not set; new_document tests it and takes the frame down again.
  if (!doc_->editCtl.Create("", "", true, QRect(0, 0, 1, 1), this, 4999, &editor_site())) return;
  created_ = true;
  CYiiEd& c = doc_->editCtl;
  // Detach needs this cookie to end the connection.
  cookie_ = c.object()->events().connect(this);
  // Only language id 0x11 passes false; a missing manage object passes true.
  c.SetLang(!(module().manage && module().manage->languageId == 0x11));
  c.SetCppSuport(module().manage && module().manage->cppMode);
  const QPalette pal = palette();
  const QColor back = pal.color(QPalette::Base), fore = pal.color(QPalette::Text);
  c.SetBackCol(int16_t(back.red()), int16_t(back.green()), int16_t(back.blue()));
  c.SetRulerCol(int16_t(fore.red()), int16_t(fore.green()), int16_t(fore.blue()));
  c.SetNumberCol(int16_t(fore.red()), int16_t(fore.green()), int16_t(fore.blue()));
}

CYiiEdView::~CYiiEdView() { Detach(); }

// Both the frame's destructor and the view's own come through here. The first call clears doc_,
// which turns the second into a no-op and keeps the view from touching a deleted document.
void CYiiEdView::Detach() {
  if (!doc_) return;
  // This has to come first, since it still needs doc_ and the control.
  Harvest();
  if (refreshTimer_) killTimer(refreshTimer_);
  refreshTimer_ = 0;
  if (created_ && doc_->editCtl.object()) doc_->editCtl.object()->events().disconnect(cookie_);
  doc_ = nullptr;
}

void CYiiEdView::OnInitialUpdate() {
  if (!created_) return;
  if (CYiiEdDataBase* s = editor_store()) ApplyEditorOptions(doc_->editCtl, *s);
  const QCoreApplication* app = QCoreApplication::instance();
  doc_->editCtl.HelpFileName(app ? app->property("kzHelpFilePath").toString().toStdString() : std::string());
  doc_->editCtl.DispHelp(false);
}

// Context help: the selection up to its first line end as a partial
// keyword (help command 0x105).
void CYiiEdView::ContextHelp() {
  std::string keyword = doc_->editCtl.GetSelText();
  const size_t end = keyword.find_first_of("\r\n");
  if (end != std::string::npos) keyword.erase(end);
  // show_help is given only the command number, so the keyword is put in its shared place before
  // the call.
  help_keyword() = keyword;
  kzui::show_help(0x105);
}

std::string& CYiiEdView::help_keyword() {
  static std::string k;
  return k;
}

// Carries the tags of a closing window over to the store, so that they outlive the control. It
// runs once per view, and only while the control's window exists.
void CYiiEdView::Harvest() {
  if (!doc_ || harvested_ || !created_ || !doc_->editCtl.IsWindow()) return;
  harvested_ = true;
  CYiiEd& c = doc_->editCtl;
  const std::vector<int32_t> before = numbers_of(c.DispTagAll());
  // The first number of the list is the count of tags; an empty list counts as 0.
  const int32_t count = before.empty() ? 0 : before[0];
  c.ResetErr();
  c.ResetFind();
  CYiiEdDataBase* s = editor_store();
  // The store files bookmarks under a path, so the tags of an untitled document are not kept.
  if (s && !doc_->GetPathName().empty()) {
    const std::vector<int32_t> n = numbers_of(c.DispTagAll());
    int32_t stored = 0;
    // More than one number means at least one line after the count; without this test a file with
    // no tags would get an empty list in the store.
    if (n.size() > 1) {
      BookmarkList& l = s->FindOrCreateList(doc_->GetPathName());
      for (size_t i = 1; i < n.size(); ++i, ++stored)
        CYiiEdDataBase::AddBookmark(&l, doc_->GetPathName(), static_cast<uint32_t>(n[i]), false);
      // The entries are added first and sorted once at the end.
      CYiiEdDataBase::SortList(l);
    }
    // A row reads PATH:LINE whether the mark sits in a window or in the store, so the dialog is
    // refreshed only when the number differs: 3 before and 2 stored rebuilds, 3 and 3 does not.
    if (stored != count) rebuild_bookmarks_if_visible();
  }
}

void CYiiEdView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The control's window is in no layout, so it is stretched over the view by hand.
  if (QWidget* w = doc_->editCtl.window()) w->setGeometry(0, 0, width(), height());
}

void CYiiEdView::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  if (!created_) return;
  doc_->editCtl.SetFocus();
  // The check waits until control is back in the event loop, so the focus change is finished
  // first. Giving this view as context drops the call if the view is destroyed before then.
  QTimer::singleShot(0, this, [this] { CheckFile(); });
}

void CYiiEdView::CheckFile() {
  const Qt::MouseButtons b = QApplication::mouseButtons();
  // While a mouse button is down the check is put off, so it does not cut into a click or a drag.
  // One timer is enough, and a running one is kept.
  if (b & (Qt::LeftButton | Qt::RightButton)) {
    if (!refreshTimer_) refreshTimer_ = startTimer(500);
    return;
  }
  YciCmnUpdateFile(doc_->GetPathName().c_str(), doc_);
}

void CYiiEdView::timerEvent(QTimerEvent* e) {
  if (e->timerId() != refreshTimer_) return;
  // The timer goes on while the button is held: released after 1.2 s, the ticks near 0.5 s and 1.0
  // s do nothing and the one near 1.5 s does the check.
  if (QApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton)) return;
  // The timer is stopped before the update call, so one delayed check runs and no further tick
  // follows it.
  killTimer(refreshTimer_);
  refreshTimer_ = 0;
  YciCmnUpdateFile(doc_->GetPathName().c_str(), doc_);
}

void CYiiEdView::on_event(int32_t, const std::string& name, const std::vector<kzui::Variant>& args) {
  if (name == "Change") {
    // Error marks belong to the text as it was, so any change removes them.
    doc_->editCtl.ResetErr();
    // Undo and redo back to the saved text take the mark away again.
    QWidget* w = doc_->editCtl.window();
    const QVariant changed = w ? w->property("kzTextModified") : QVariant();
    // Only a property that exists and is false counts as back at the saved text; a missing
    // property is treated as a change.
    if (changed.isValid() && !changed.toBool()) {
      doc_->CutMarker();
      doc_->SetModifiedFlag(false);
    } else if (!doc_->GetTitle().endsWith('*')) {
      doc_->SetTitle(doc_->GetTitle() + " *");
      doc_->SetModifiedFlag(true);
    }
  } else if (name == "InsChange") {
    doc_->insertMode = !args.empty() && args[0].number != 0;
  } else if (name == "MouseUp" && !args.empty() && args[0].number == 2 && active_document()) {
    ContextMenu(QCursor::pos());
  }
  // GetCsrPos itself reports the caret: the panes are updated afterwards.
  // The report that the panes' own GetCsrPos makes is no news (answering it
  // with another update looped for ever).
  if (name == "CursorPos" && doc_->frame && doc_->frame->updating_) return;
  if (doc_->frame && !panesPending_ && (name == "Change" || name == "InsChange" || name == "CursorPos")) {
    // Several events can arrive before the event loop runs again; the flag folds them into one
    // UpdatePanes. It is cleared before that call, so a later event can ask for another.
    panesPending_ = true;
    QTimer::singleShot(0, this, [this] {
      panesPending_ = false;
      if (doc_->frame) doc_->frame->UpdatePanes();
    });
  }
}

// Shift+F10 and the menu key open it at the view's corner + (5, 5).
void CYiiEdView::contextMenuEvent(QContextMenuEvent*) {
  if (active_document() == doc_) ContextMenu(mapToGlobal(QPoint(5, 5)));
}

// Menu 4102: the view's commands; the project manager may add its own.
void CYiiEdView::ContextMenu(const QPoint& global) {
  QMenu menu(this);
  menu.setObjectName("4102");
  CYiiEd& c = doc_->editCtl;
  const bool sel = c.GetSelLength() != 0;
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  const std::pair<uint32_t, bool> items[] = {
      {36125, c.UndoSts()}, {36126, c.RedoSts()}, {0, true},      {36121, sel},  {36122, sel},
      {36123, clip && clip->hasText()}, {36124, sel}, {36129, true}, {0, true}, {36127, true},
      {36128, true}, {36147, true},  {36146, true},  {0, true},     {36120, true}, {36133, true}};
  // An id of 0 stands for a separator. The enabled states were read when the list above was built,
  // just before the menu opens.
  for (auto [id, on] : items) {
    if (!id) {
      menu.addSeparator();
      continue;
    }
    // The item's string id is the command id less 27000: 36125 takes string 9125 and 36147 takes
    // 9147.
    QAction* a = menu.addAction(text(9100 + (id - 36100)), [this, id = id] { OnCommand(id); });
    a->setEnabled(on);
  }
  man().YciManDLLAddSccMenuItem(&menu, 15);
  if (popupHook_) {
    // The hook gets the menu in place of showing it. The menu is a local object, so the pointer
    // holds only during this call.
    popupHook_(&menu);
    return;
  }
  menu.exec(global);
}

// True means the id is known, even if nothing was done, as with undo on an empty history. Only an
// unknown id gives false, which editor_cmd_msg turns into 0.
bool CYiiEdView::OnCommand(uint32_t id) {
  CYiiEd& c = doc_->editCtl;
  switch (id) {
    case 36125: if (c.UndoSts()) c.Undo(); return true;
    case 36126: if (c.RedoSts()) c.Redo(); return true;
    // The limit of 100000 steps ends the loop even if the control keeps reporting that more can be
    // undone.
    case 36160: for (int i = 0; i < 100000 && c.UndoSts(); ++i) c.Undo(); return true;
    case 36161: for (int i = 0; i < 100000 && c.RedoSts(); ++i) c.Redo(); return true;
    case 36121: c.Cut(); return true;
    case 36122: c.Copy(); return true;
    case 36124: c.Clear(); return true;
    case 36123: c.Paste(); return true;
    case 36129: c.SelectAll(); return true;
    case 36130: c.ShowPrinter(); return true;
    // The framework's printing of the view is the control's own.
    case 57607: case 57608: c.MenuPrint(); return true;
    case 57609: c.MenuPreview(); return true;
    case 57670: ContextHelp(); return true;
    case 36127: show_find_dialog(); return true;
    case 36128: run_replace_dialog(); return true;
    case 36147: run_jump_dialog(); return true;
    case 36146: YciCmnYiiEdFindFile(); return true;
    case 36120: run_option_sheet(); return true;
    case 36109: run_property_sheet(); return true;
    case 36135: if (doc_->frame) doc_->frame->ToggleStatusBar(); return true;
    case 4994: c.InsKeyGen(); return true;
    case 36133: {
      // A project member needs a file name, so an untitled document is saved first; if that is
      // cancelled, the command ends without adding anything.
      if (doc_->GetPathName().empty() && !doc_->DoSave(true)) return true;
      char dir[260] = {0};
      if (man().YciManDLLCheckExecute() == 0 && man().YciManDLLGetProjectDir(dir, sizeof dir))
        man().YciManDLLAddMember(doc_->GetPathName().c_str(), 1, 0);
      return true;
    }
    case 36148: {
      // An untitled document has no file to show in a source window. Otherwise the window opens at
      // the caret's line.
      if (doc_->GetPathName().empty()) return true;
      if (module().deb) module().deb->OpenSourceWindow(doc_->GetPathName().c_str(), leading_number(c.GetCsrPos()));
      return true;
    }
    default: return false;
  }
}

// ---- the child frame

CYiiEdChildFrm::CYiiEdChildFrm(CYiiEdDoc* doc) : doc_(doc) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  view_ = new CYiiEdView(doc, this);
  lay->addWidget(view_, 1);
  bar_ = new QStatusBar(this);
  bar_->setObjectName("59430");
  bar_->setSizeGripEnabled(false);
  const std::pair<uint32_t, uint32_t> panes[] = {{36099, 36099}, {59140, 59140}, {59137, 59137}, {36100, 36100},
                                                 {36098, 36098}};
  for (auto [id, str] : panes) {
    auto* l = new QLabel(text(str), bar_);
    l->setObjectName(QString::number(id));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    // The width is measured while the label still shows its full text, so a pane that is emptied
    // later keeps its room in the bar.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(l->text()) + 8);
    bar_->addPermanentWidget(l);
    panes_.push_back({id, l});
  }
  lay->addWidget(bar_);
  CYiiEdDataBase* s = editor_store();
  // Without a store the bar is shown.
  bar_->setVisible(!s || s->GetStatusBar() != 0);
}

CYiiEdChildFrm::~CYiiEdChildFrm() {
  // The view harvests its bookmarks while the control still exists; the
  // document goes with its frame.
  if (view_) view_->Detach();
  doc_->frame = nullptr;
  doc_->view = nullptr;
  // The frame owns its document, so whoever deletes the frame must not delete the document too.
  delete doc_;
}

void CYiiEdChildFrm::ToggleStatusBar() {
  bar_->setVisible(!bar_->isVisible());
  // The new state goes to the store, where the constructor reads it for the next frame.
  if (CYiiEdDataBase* s = editor_store()) s->SetStatusBar(bar_->isVisible() ? 1 : 0);
}

namespace {
// A pane's text, set only when it changes (a label repaints and its bar lays
// itself out again at every set).
void set_pane(QLabel* l, const QString& t) {
  if (l->text() != t) l->setText(t);
}
}  // namespace

void CYiiEdChildFrm::UpdatePanes() {
  if (!doc_->editCtl.IsWindow() || updating_) return;
  // Reading the caret below raises CursorPos again; on_event sees this flag and does not ask for
  // another update.
  updating_ = true;
  CYiiEd& c = doc_->editCtl;
  for (auto& [id, l] : panes_) {
    switch (id) {
      case 36100: l->setEnabled(doc_->readOnly != 0); set_pane(l, doc_->readOnly ? text(36100) : QString()); break;
      case 59140: set_pane(l, doc_->insertMode == 0 ? text(59140) : QString()); break;
      case 59137:  // Caps Lock is not known to the frame
        set_pane(l, QString());
        break;
      case 36098: {
        const int16_t t = c.GetFileType();
        // File types 3 and 6 show EUC; for the others the pane is empty.
        set_pane(l, t == 3 || t == 6 ? QStringLiteral("EUC") : QString());
        break;
      }
      case 36099: {
        size_t end = 0;
        const std::string pos = c.GetCsrPos();
        const int32_t line = leading_number(pos, &end);
        const int32_t col = leading_number(pos.substr(end));
        const QString t = QString::asprintf("%d : %d", line, col);
        if (l->text() != t) {
          l->setText(t);
          const int w = l->fontMetrics().horizontalAdvance(t) + 8;
          // Unlike the other panes this one follows its text in both directions, growing and
          // shrinking with the digits.
          if (l->minimumWidth() != w) l->setMinimumWidth(w);
        }
        break;
      }
    }
  }
  updating_ = false;
}

std::vector<CYiiEdChildFrm::Pane> CYiiEdChildFrm::Panes() const {
  std::vector<Pane> v;
  for (const auto& [id, l] : panes_) {
    bool shown = true;
    if (id == 36100) shown = doc_->readOnly != 0;
    if (id == 59140) shown = doc_->insertMode == 0;
    if (id == 59137) shown = false;
    // The other answers come from the document's state or are fixed, but this one reads the label
    // and so is as fresh as the last UpdatePanes.
    if (id == 36098) shown = !l->text().isEmpty();
    v.push_back({id, shown, l->text()});
  }
  return v;
}

void CYiiEdChildFrm::closeEvent(QCloseEvent* e) {
  if (!doc_->SaveModified()) {
    // Ignoring the event keeps the window open after a cancel or a failed save.
    e->ignore();
    return;
  }
  e->accept();
}

namespace {

// A new document with its frame in the main frame's MDI area; null when
// the control cannot be made (nothing is left behind).
CYiiEdDoc* new_document() {
  kzui::MainFrame* f = kzui::main_frame();
  if (!f) return nullptr;
  auto doc = std::make_unique<CYiiEdDoc>();
  auto* frm = new CYiiEdChildFrm(doc.get());
  if (!frm->view()->created()) {
    // The frame's destructor deletes the document, so the smart pointer must give it up first or
    // it would be deleted twice.
    doc.release();
    delete frm;
    cmn_box(text_cp932(8900), kzui::kMbOk | kzui::kMbIconStop);
    return nullptr;
  }
  CYiiEdDoc* d = doc.release();
  d->frame = frm;
  d->view = frm->view();
  d->sub = f->add_child(frm, QString());
  if (!f->tab_mode()) d->sub->resize(520, 360);
  // If the sub window is destroyed by other means, this clears the pointer, and active_document
  // and destroy_document do not use a dead window.
  d->subWatch = QObject::connect(d->sub, &QObject::destroyed, [d] { d->sub = nullptr; });
  static QMetaObject::Connection activation;
  // One connection serves all documents, so an activation is reported once and not once per open
  // editor. The stored connection tests false when it no longer exists, and a new one is then
  // made.
  if (!activation)
    activation = QObject::connect(f->mdi(), &QMdiArea::subWindowActivated, f->mdi(),
                                  [](QMdiSubWindow* w) { YciCmnOnMDIActivate(w ? 1 : 0, w, nullptr); });
  return d;
}

// Deletion starts at the outermost object that exists, since each one takes the next with it: sub
// window, frame, document. The pointer is dead after this call.
void destroy_document(CYiiEdDoc* d) {
  if (d->sub)
    delete d->sub;  // its frame deletes the document
  else if (d->frame)
    delete d->frame;
  else
    delete d;
}

}  // namespace

CYiiEdDoc* new_document_for(const std::string& path) {
  // The window that was active, as it was: a refused open gives it back.
  kzui::MainFrame* f = kzui::main_frame();
  // QPointer turns null if that window is deleted meanwhile, so the test further down holds.
  QPointer<QMdiSubWindow> before = f && f->mdi() ? f->mdi()->activeSubWindow() : nullptr;
  const bool was_maximised = before && before->isMaximized();
  CYiiEdDoc* d = new_document();
  if (!d) return nullptr;
  if (path.empty()) {
    // The number rises only for untitled documents, so opening files leaves no gaps in it.
    d->SetTitle(text(8905) + QString::number(++untitled_counter()));
  } else if (!d->OnOpenDocument(path)) {
    // The file is loaded into a finished window, so a refusal has to take the whole window down
    // again.
    destroy_document(d);
    if (before) {
      if (was_maximised && !before->isMaximized()) before->showMaximized();
      f->mdi()->setActiveSubWindow(before);
    }
    return nullptr;
  } else {
    // The path is set only after the load succeeded; from here on find_document can find the
    // document.
    d->SetPathName(path);
  }
  d->sub->show();
  // The options are applied after the text has been loaded, and the panes are filled last, when
  // the caret and file type can be read.
  d->view->OnInitialUpdate();
  if (f) f->mdi()->setActiveSubWindow(d->sub);
  if (d->frame) d->frame->UpdatePanes();
  return d;
}

// Each pass relies on the document's destructor removing it from the list, which is why the loop
// asks for the last entry anew and holds no iterator.
void close_all_documents() {
  while (!docs().empty()) destroy_document(docs().back());
}

void apply_options_to_all() {
  if (CYiiEdDataBase* s = editor_store())
    for (CYiiEdDoc* d : docs())
      if (d->editCtl.IsWindow()) {
        ApplyEditorOptions(d->editCtl, *s);
        // The status bar setting is shared, so a change reaches the frames already open as well as
        // new ones.
        if (d->frame) d->frame->statusBar()->setVisible(s->GetStatusBar() != 0);
      }
}

}  // namespace kzcmn

