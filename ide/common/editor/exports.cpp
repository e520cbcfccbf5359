// The exports of the editor documents: finding, opening, saving, reload
// checks, editor information and the edit commands on the active editor.
#include "editor/exports.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "bars/output.h"
#include "editor/bookmarks.h"
#include "editor/docs.h"
#include "editor/find.h"
#include "editor/store.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/services.h"
#include "manwrap.h"

namespace kzcmn {

namespace {

// Serves the open editor documents to callers that hold only paths or untyped pointers: opening at
// a line, listing, saving, reloading and editing. A document pointer handed in from outside counts
// only when this lookup finds it in the current list; it is compared before it is used, so one
// that is not listed gives null. Calls by path go through find_document instead, and the edit
// commands act on the active document or do nothing. Opening moves stored bookmarks into the
// control, and the reload check compares the file with the status kept at the last load or
// question.
CYiiEdDoc* as_doc(void* p) {
  for (CYiiEdDoc* d : editor_documents())
    if (d == p) return d;
  return nullptr;
}

// The position text begins with the line number, so parsing its start is enough; the column
// follows it.
int32_t caret_line(CYiiEd& c) { return leading_number(c.GetCsrPos()); }

void activate(CYiiEdDoc* d) {
  if (!d->sub) return;
  if (d->sub->isMinimized()) d->sub->showNormal();
  if (kzui::MainFrame* f = kzui::main_frame()) f->mdi()->setActiveSubWindow(d->sub);
}

// Hands the store's bookmarks of the path to the control and drops them.
void hand_over_bookmarks(CYiiEdDoc* d) {
  CYiiEdDataBase* s = editor_store();
  if (!s) return;
  BookmarkList* l = s->FindList(d->GetPathName());
  if (!l) return;
  // Counted before DropList, since l points to the list that is dropped there and must not be used
  // afterwards.
  const int32_t stored = static_cast<int32_t>(l->size());
  for (const BookmarkEntry& e : *l) d->editCtl.SetTag(static_cast<int32_t>(e.line));
  s->DropList(d->GetPathName());
  // The control answers with its tag count. With 3 stored and 3 reported the bookmark display is
  // left alone; 3 stored and 2 reported means they differ, so a visible display is rebuilt.
  if (leading_number(d->editCtl.DispTagAll()) != stored) rebuild_bookmarks_if_visible();
}

// Reloads a document's file; a failure keeps the text and the window and
// says why.
bool reload(CYiiEdDoc* d, const std::string& path) {
  // Read before Load replaces the text, so that JumpLine can go back to the same line.
  const int32_t line = caret_line(d->editCtl);
  if (!d->Load(path)) {
    cmn_box_path(8904, path, kzui::kMbOk | kzui::kMbIconExclamation);
    return false;
  }
  // Reached only after a successful load. On failure this function leaves the old status, title
  // marker and modified flag as they were.
  d->loadStatus = file_status(path);
  d->CutMarker();
  d->SetModifiedFlag(false);
  d->editCtl.JumpLine(line);
  if (d->frame) d->frame->UpdatePanes();
  return true;
}

// The path as the caller gave it, made absolute against the active
// project's folder (else the current folder) only where it is relative.
std::string absolute_as_given(const std::string& file) {
  // The name must not be empty, which open_file_line checks. With the project folder /home/p,
  // src/a.c becomes /home/p/src/a.c; links and dots are not resolved here.
  if (file[0] == '/') return file;
  char dir[521] = {0};
  std::string base;
  // The project folder counts only when it is itself absolute; otherwise the current folder is
  // used, and if that cannot be had either, the name goes back unchanged.
  if (man().YciManDLLGetProjectDir(dir, sizeof dir) > 0 && dir[0] == '/') base = dir;
  else if (char* cwd = ::getcwd(nullptr, 0)) base = cwd, std::free(cwd);
  if (base.empty()) return file;
  if (base.back() != '/') base += '/';
  return base + file;
}

}  // namespace

// Returns 1 once an editor has been given the file, and 0 when the name is empty, the user
// declines to create it, or it cannot be created or opened.
int32_t open_file_line(const char* file, int32_t line) {
  if (!file || !*file) return 0;
  const std::string given = absolute_as_given(file);
  const std::string path = canonical_path(given);
  struct stat st;
  // A failed stat of whatever cause leads to the offer to create the file; a creation that then
  // fails is reported with its own message.
  if (::stat(path.c_str(), &st) != 0) {
    if (cmn_box_path(8045, path, kzui::kMbOkCancel | kzui::kMbIconQuestion) != kzui::kIdOk) return 0;
    // A new empty file, never over one that appeared meanwhile.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      cmn_box_path(8901, path, kzui::kMbOk | kzui::kMbIconExclamation);
      return 0;
    }
    ::close(fd);
  } else if (!S_ISREG(st.st_mode)) {
    // Folders, devices and other entries that are not regular files are refused with the same
    // message as a failed creation.
    cmn_box_path(8901, path, kzui::kMbOk | kzui::kMbIconExclamation);
    return 0;
  }
  // Asked only now, so that the outside editor too is started just for a file that exists.
  if (man().YciManDLLIsExternalEditor()) {
    // The outside editor gets the path as given (links and ".." kept).
    man().YciManDLLOpenExternalEditor(given.c_str(), line);
    return 1;
  }
  // A file that is already open keeps its window and its unsaved text; only an unopened one is
  // read from disk.
  CYiiEdDoc* d = find_document(path);
  if (!d) {
    d = new_document_for(path);
    if (!d) return 0;
  }
  activate(d);
  // Done for documents that were already open as well as for new ones; without a stored list it
  // changes nothing.
  hand_over_bookmarks(d);
  d->editCtl.JumpLine(line);
  if (d->view) d->view->setFocus();
  if (d->frame) d->frame->UpdatePanes();
  return 1;
}

}  // namespace kzcmn

using namespace kzcmn;

CMN_API void* YciCmnGetActiveYiiEdDocument() { return active_document(); }
CMN_API void* YciCmnGetActiveYiiEdView() {
  CYiiEdDoc* d = active_document();
  // The view has two base classes, so the cast fixes which address a caller receives through
  // void*: that of the QWidget part.
  return d ? static_cast<QWidget*>(d->view) : nullptr;
}
CMN_API const char* YciCmnGetActiveFilename() {
  CYiiEdDoc* d = active_document();
  // The pointer refers to the document's own string, so it lasts only until the path changes or
  // the document is deleted. An untitled document gives null.
  return d && !d->GetPathName().empty() ? d->GetPathName().c_str() : nullptr;
}
CMN_API void* YciCmnFindFilenameToDocTemplate(const char* path) { return path ? find_document(path) : nullptr; }

// Positions are 1-based indexes into the template's list; 0 ends.
CMN_API intptr_t YciCmnGetFirstYiiEdDocument() { return editor_documents().empty() ? 0 : 1; }
// With two documents, position 1 returns the first and becomes 2, position 2 returns the second
// and becomes 0, and a further call returns null.
CMN_API void* YciCmnGetNextYiiEdDocument(intptr_t* pos) {
  if (!pos || *pos <= 0) return nullptr;
  const auto& v = editor_documents();
  const size_t i = static_cast<size_t>(*pos - 1);
  // The list may have become shorter since the last call; the walk then ends instead of reading
  // past it.
  if (i >= v.size()) {
    *pos = 0;
    return nullptr;
  }
  *pos = i + 1 < v.size() ? *pos + 1 : 0;
  return v[i];
}
CMN_API intptr_t YciCmnGetFirstEditState() { return YciCmnGetFirstYiiEdDocument(); }
CMN_API const char* YciCmnGetNextEditState(intptr_t* pos) {
  // One buffer serves all calls, so the caller must copy the text before asking for the next. An
  // entry looks like /p/a.c:12.
  static std::string state;
  CYiiEdDoc* d = static_cast<CYiiEdDoc*>(YciCmnGetNextYiiEdDocument(pos));
  if (!d) return nullptr;
  state = d->GetPathName() + ":" + std::to_string(caret_line(d->editCtl));
  return state.c_str();
}

// Filled in the caller's storage. The path is borrowed from the document and not copied.
struct YiiEdInfo {
  const char* path;
  int32_t line;
  int32_t column;
  int32_t readOnly;
  int32_t fileType;
};

CMN_API int32_t YciCmnGetYiiEdInfo(void* doc, YiiEdInfo* info) {
  CYiiEdDoc* d = as_doc(doc);
  if (!d || !info) return 0;
  size_t end = 0;
  const std::string pos = d->editCtl.GetCsrPos();
  info->path = d->GetPathName().c_str();
  // end receives the place where the line number stops, and the column is parsed from the rest of
  // the same text.
  info->line = leading_number(pos, &end);
  info->column = leading_number(pos.substr(end));
  info->readOnly = d->readOnly;
  info->fileType = d->editCtl.GetFileType();
  return 1;
}
CMN_API int32_t YciCmnGetCurrentYiiEdInfo(YiiEdInfo* info) {
  CYiiEdDoc* d = active_document();
  return d ? YciCmnGetYiiEdInfo(d, info) : 0;
}

CMN_API int32_t YciCmnOpenFileLine(const char* file, int32_t line) { return open_file_line(file, line); }
CMN_API int32_t YciCmnOpenFile(const char* path) { return open_file_line(path, 1); }

CMN_API int32_t YciCmnFileNew() {
  if (man().YciManDLLIsExternalEditor()) {
    man().YciManDLLOpenExternalEditor(nullptr, 1);
    return 1;
  }
  return new_document_for(std::string()) ? 1 : 0;
}

CMN_API int32_t YciCmnFileSave() {
  CYiiEdDoc* d = active_document();
  return d ? d->DoSave(false) : 0;
}
CMN_API int32_t YciCmnFileSaveAs() {
  CYiiEdDoc* d = active_document();
  return d ? d->DoSave(true) : 0;
}
CMN_API int32_t YciCmnFileSaveAllAskMode(int32_t mode) {
  // The loop runs over a copy, because dialogs opened by a save could let the list change while it
  // is being walked.
  const std::vector<CYiiEdDoc*> all = editor_documents();
  for (CYiiEdDoc* d : all) {
    if (mode == 1) {
      // In mode 1 a cancelled question ends the whole run with 0, and the documents after it stay
      // untouched.
      if (!d->SaveModified()) return 0;
    } else if (d->IsModified()) {
      d->DoSave(false);
    }
  }
  return 1;
}
CMN_API int32_t YciCmnFileSaveAll() { return YciCmnFileSaveAllAskMode(1); }
CMN_API void YciCmnSaveCompileTargetFile(const char* path) {
  if (!path) return;
  // A file without an open window is skipped silently. The modified flag is not consulted here.
  if (CYiiEdDoc* d = find_document(path)) d->OnSaveDocument(canonical_path(path));
}
CMN_API void YciCmnFilePrint() {
  if (CYiiEdDoc* d = active_document()) d->editCtl.ShowPrinter();
}

// The reload check: a later modification time is offered once, and only
// with AutoLoad.
CMN_API void YciCmnUpdateFile(const char* path, void* doc) {
  CYiiEdDoc* d = as_doc(doc);
  // The question box can take and return the focus, and gaining focus triggers this check; the
  // flag stops a second one from starting inside the first.
  if (!path || !*path || !d || d->checkingFile) return;
  d->checkingFile = 1;
  const FileStatus now = file_status(path);
  if (!now.valid) {
    d->checkingFile = 0;
    return;
  }
  CYiiEdDataBase* s = editor_store();
  bool asked = false;
  if (later(now.mtime, d->loadStatus.mtime) && s && s->Get(kAutoLoad)) {
    // Stored before the question is answered, so a refusal is remembered and only a still later
    // modification time asks again.
    d->loadStatus = now;
    asked = true;
    if (cmn_box_path(8068, path, kzui::kMbOkCancel | kzui::kMbIconQuestion) == kzui::kIdOk) reload(d, path);
  }
  (void)asked;
  CYiiEdDataBase* st = editor_store();
  // From this control version on the control's own read-only state is taken over; with an older
  // control, or no store, the file's state is pushed into the control.
  if (st && st->GetControlVersion() >= 0x30001) {
    d->readOnly = d->editCtl.GetRDOnly() ? 1 : 0;
  } else {
    d->readOnly = now.readOnly ? 1 : 0;
    d->editCtl.SetRDOnly(d->readOnly != 0);
  }
  if (d->frame) d->frame->UpdatePanes();
  d->checkingFile = 0;
}

CMN_API void YciCmnRefreshFile(const char* path, void* doc) {
  CYiiEdDoc* d = as_doc(doc);
  if (!d || !path || !*path) return;
  // The document takes the new path only when the file was really loaded.
  if (reload(d, path)) d->SetPathName(path);
}

CMN_API int32_t YciCmnDispErr(const char* path, int32_t line) {
  CYiiEdDoc* d = path ? find_document(path) : nullptr;
  if (!d) return 0;
  d->editCtl.DispErr(line);
  return 1;
}
CMN_API int32_t YciCmnResetErr(const char* path) {
  CYiiEdDoc* d = path ? find_document(path) : nullptr;
  if (!d) return 0;
  d->editCtl.ResetErr();
  return 1;
}

CMN_API int32_t YciCmnYiiEdGetSelection(char* buffer) {
  CYiiEdDoc* d = active_document();
  if (!d) {
    if (buffer) buffer[0] = 0;
    return 0;
  }
  const std::string t = d->editCtl.GetSelText();
  if (buffer) {
    // At most 2047 bytes and a terminator are written, so the buffer needs 2048 bytes. The result
    // is the full length: a selection of 3000 bytes returns 3000 with 2047 copied.
    const size_t n = std::min<size_t>(t.size(), 2047);
    std::memcpy(buffer, t.data(), n);
    buffer[n] = 0;
  }
  return static_cast<int32_t>(t.size());
}

CMN_API void YciCmnEditCut() {
  if (CYiiEdDoc* d = active_document()) d->editCtl.Cut();
}
CMN_API void YciCmnEditCopy() {
  if (CYiiEdDoc* d = active_document()) d->editCtl.Copy();
}
CMN_API void YciCmnEditPaste() {
  if (CYiiEdDoc* d = active_document()) d->editCtl.Paste();
}
CMN_API void YciCmnEditDelete() {
  if (CYiiEdDoc* d = active_document()) d->editCtl.Clear();
}
CMN_API int32_t YciCmnEditUndo() {
  CYiiEdDoc* d = active_document();
  return d && d->editCtl.UndoSts() ? d->editCtl.Undo() : 0;
}
CMN_API int32_t YciCmnEditRedo() {
  CYiiEdDoc* d = active_document();
  return d && d->editCtl.RedoSts() ? d->editCtl.Redo() : 0;
}
CMN_API int32_t YciCmnEditUndoSts() {
  CYiiEdDoc* d = active_document();
  return d ? d->editCtl.UndoSts() : 0;
}
CMN_API int32_t YciCmnEditRedoSts() {
  CYiiEdDoc* d = active_document();
  return d ? d->editCtl.RedoSts() : 0;
}
CMN_API int32_t YciCmnEditAllUndo() {
  // The bound ends the loop even if the control keeps reporting that something can be undone.
  if (CYiiEdDoc* d = active_document())
    for (int i = 0; i < 100000 && d->editCtl.UndoSts(); ++i) d->editCtl.Undo();
  return 0;
}
CMN_API int32_t YciCmnEditAllRedo() {
  if (CYiiEdDoc* d = active_document())
    for (int i = 0; i < 100000 && d->editCtl.RedoSts(); ++i) d->editCtl.Redo();
  return 0;
}
CMN_API void YciCmnEditSelectAll() {
  QWidget* focus = QApplication::focusWidget();
  CYiiEdDoc* d = active_document();
  // The command goes to the editor only when the focus is in its window or a child of it;
  // otherwise the output view gets it if focused, and else nothing happens.
  if (d && d->editCtl.window() && focus && (focus == d->editCtl.window() || d->editCtl.window()->isAncestorOf(focus))) {
    d->editCtl.SelectAll();
    return;
  }
  if (COutputView* v = output(); v && v->hasFocus()) v->all_text(true);
}

CMN_API void YciCmnYiiEdJumpLine() {
  if (CYiiEdDoc* d = active_document())
    if (d->view) d->view->OnCommand(36147);
}
CMN_API void YciCmnYiiEdReplace() {
  if (CYiiEdDoc* d = active_document())
    if (d->view) d->view->OnCommand(36128);
}
CMN_API void YciCmnYiiEdFind() {
  // An earlier search in the control is dropped before the dialog starts a new one.
  if (CYiiEdDoc* d = active_document()) d->editCtl.ResetFind();
  show_find_dialog();
}
CMN_API void YciCmnAddToRecentFileList(const char*) {}

// Several files chosen in an Open dialog, each opened in an editor window;
// the folder of the last becomes the next start.
CMN_API int32_t YciCmnOpenFileDialog() {
  static std::string editorDir;
  kzui::FileDialogRequest r;
  r.open = true;
  r.multi_select = true;
  r.filter = source_file_filter();
  if (!editorDir.empty()) r.folder = kzui::path_to_qstring(editorDir);
  const kzui::FileDialogResult res = kzui::common_dialogs().choose_file(kzui::main_frame(), r);
  if (!res.ok || res.paths.isEmpty()) return 0;
  std::string last;
  for (const QString& p : res.paths) {
    last = kzui::qstring_to_path(p);
    YciCmnOpenFile(last.c_str());
  }
  const size_t slash = last.rfind('/');
  // The slash stays in: /p/src/a.c gives /p/src/. The folder is remembered while the module is
  // loaded.
  if (slash != std::string::npos) editorDir = last.substr(0, slash + 1);
  return 1;
}

// 2 for no path, 5 for a hidden file; else the cause of opening it for
// reading and writing (0 when it opens).
CMN_API int32_t YciCmnCanSaveFile(const char* path) {
  if (!path || !*path) return 2;
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  // A dot file that exists is refused before it is opened; one that does not exist goes on to open
  // and ends as 2.
  if (name[0] == '.' && ::access(path, F_OK) == 0) return 5;
  // Without O_CREAT and O_TRUNC this only probes: no file is created and no content is changed.
  const int fd = ::open(path, O_RDWR | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return 0;
  }
  switch (errno) {
    case ENOENT: case ENOTDIR: return 2;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: return 5;
    default: return 5;
  }
}
