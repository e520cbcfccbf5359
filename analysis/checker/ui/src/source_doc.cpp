// chkview's source documents and editor views (template 101).
#include "kzchkui/source_doc.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "kzchk/app.h"
#include "kzchk/declarations.h"
#include "kzchk/jobs.h"
#include "kzchkui/find_in_files.h"
#include "kzchkui/frame.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzui/messages.h"
#include "kzui/services.h"

namespace kzchkui {

namespace {

constexpr int kControlId = 59515;
constexpr char kUserFuncFile[] = "FuncDefKWFileEx.txt";
constexpr char kUserFuncHeader[] = "[YiiEd EXTENDED KEYWORD_FILE]";

// Set by the CSourceDocs constructor. The destructor clears it only if it still points to that
// object, so a template created later keeps its registration.
CSourceDocs* g_docs = nullptr;

QString local(const std::string& s) { return kzui::cp932_to_qstring(s); }
// A window's caption: the document's path as this system writes paths.
// (a path on a drive that maps nowhere stays as it was written).
QString caption_of(const std::string& path) { return kzui::stored_path_to_qstring(path); }
std::string bytes(const QString& s) { return kzui::qstring_to_cp932(s); }

// A text of the table with its "%s" (or "%1") replaced.
// A message naming a file: the path as the person reads it.
QString formatted_path(int id, const std::string& path) {
  QString t = T(id);
  // "%s" is tried before "%1", and only the first mark found is replaced. Both marks are two
  // characters long, hence the fixed length in replace. A text with neither mark is returned
  // unchanged.
  for (const char* mark : {"%s", "%1"}) {
    const int at = t.indexOf(QLatin1String(mark));
    if (at >= 0) return t.replace(at, 2, caption_of(path));
  }
  return t;
}

// True only for a regular file: a folder of that name gives false, as does a path that has no
// native form.
bool file_exists(const std::string& windows_path) {
  const std::string n = kzsys::to_native(windows_path);
  struct stat st;
  return !n.empty() && ::stat(n.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The extension of a Windows path's file name (without the dot), empty
// when none.
std::string extension_of(const std::string& path) {
  // A dot before the last slash belongs to a folder, so "C:\a.b\c" has no extension, while
  // "C:\a.b\c.tar.h" gives "h".
  const size_t slash = path.find_last_of("\\/");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

// The separator is dropped: "C:\src\a.c" gives "C:\src" and "C:\a.c" gives "C:". A bare file name
// gives an empty string.
std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The character keys of the key counting.
bool character_key(int k) {
  // These are Windows virtual key codes, not characters, so 65 to 90 covers the letters in either
  // case. Backspace (8) and Delete (46) are left out because OnKeyDown counts them as deletions.
  return (k >= 48 && k <= 57) || (k >= 65 && k <= 90) || (k >= 96 && k <= 111) || k == 9 || k == 13 || k == 32 ||
         (k >= 186 && k <= 192) || (k >= 219 && k <= 222) || k == 226;
}

}  // namespace

// One flag shared by all views. While it is false, CCHKVIEWView::OnUpdate reads the settings again
// and applies what changed; while it is true, an update only refreshes the caption and the
// modified mark.
bool CSourceDocs::settled = false;

CSourceDocs* source_docs() { return g_docs; }

// --- settings ---------------------------------------------------------------------

EditorSettings ReadEditorSettings(kzchk::CheckerApp& app) {
  // The font name and size have separate keys for Japanese and English resources, so each language
  // keeps its own choice. The other settings are shared by both.
  kzsettings::Profile& p = app.profile();
  const bool ja = app.japanese_resources;
  EditorSettings s;
  s.font_name = p.get_string_cp932("Window", ja ? "JFNameEdit" : "EFNameEdit", bytes(T(65318)));
  s.font_size = p.get_int("Window", ja ? "JFSizeEdit" : "EFSizeEdit", ja ? 9 : 8);
  auto i = [&p](const char* key, int def) { return p.get_int("Editor", key, def); };
  // The profile is read through a signed integer call, so a colour is cast to signed for the
  // default and back to unsigned for the result, which keeps its bits.
  auto c = [&p](const char* key, uint32_t def) {
    return static_cast<uint32_t>(p.get_int("Editor", key, static_cast<int32_t>(def)));
  };
  s.view_number = i("ViewNumber", 0);
  s.view_ruler = i("ViewRuler", 0);
  s.view_return = i("ViewReturn", 0);
  s.view_eof = i("ViewEOF", 0);
  s.auto_indent = i("AutoIndent", 0);
  s.view_tab = i("ViewTab", 0);
  s.tab_cnt = i("TabCnt", 1);
  // Read only with Japanese resources; otherwise it is 0 whatever the profile holds.
  s.view_dspace = ja ? i("ViewDSpace", 0) : 0;
  s.c_key = i("CKey", 0);
  s.a_key = i("AKey", 0);
  s.u_key = i("UKey", 0);
  s.cpp_key = i("CppKey", 0);
  s.comment = i("Comment", 0);
  s.u_fun = i("UFun", 0);
  s.color_c_key = c("ColorCKey", 16711680);
  s.color_a_key = c("ColorAKey", 16711935);
  s.color_u_key = c("ColorUKey", 4227327);
  s.color_cpp_key = c("ColorCppKey", 16711680);
  s.color_n_tag = c("ColorNTag", 65535);
  s.color_f_tag = c("ColorFTag", 65280);
  s.color_e_tag = c("ColorETag", 12632256);
  s.color_u_fun = c("ColorUFun", 4227327);
  s.u_fun_file = p.get_string_cp932("Editor", "UFunFile", "");
  return s;
}

// The setting is an index, not a width: 0, 1 and 2 stand for 2, 4 and 8 columns. Any other value
// gives 0, which the callers take as "leave the control's tab width alone".
int16_t TabColumns(int tab_cnt) {
  switch (tab_cnt) {
    case 0: return 2;
    case 1: return 4;
    case 2: return 8;
    default: return 0;
  }
}

// When the path has no native form or stat fails, the status is returned before valid is set, so
// callers must test valid before they use the other fields.
SourceFileStatus ReadFileStatus(const std::string& windows_path) {
  SourceFileStatus s;
  const std::string n = kzsys::to_native(windows_path);
  struct stat st;
  if (n.empty() || ::stat(n.c_str(), &st) != 0) return s;
  s.valid = true;
  s.mtime = st.st_mtim;
  s.size = st.st_size;
  // Asks whether this process may write the file, so it reflects the rights of the current user
  // and not just the file's mode bits.
  s.read_only = ::access(n.c_str(), W_OK) != 0;
  return s;
}

// --- the document -------------------------------------------------------------------

void CCHKVIEWOleDoc::SetModifiedFlag(bool m) {
  modified_ = m;
  docs_.SyncActive();
}

// Only a backslash separates the title: "C:\src\a.c" gives the title "a.c", and a path without one
// is its own title. The window caption is not touched; callers set it themselves.
void CCHKVIEWOleDoc::SetPathName(const std::string& windows_path) {
  path_ = windows_path;
  const size_t slash = path_.find_last_of('\\');
  title_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

bool CCHKVIEWOleDoc::OnNewDocument() {
  has_file_ = false;
  modified_ = false;
  return true;
}

// False means that no document came of it, either because an external editor took the file or
// because there is no view. Make then deletes the view.
bool CCHKVIEWOleDoc::OnOpenDocument(const std::string& windows_path) {
  if (docs_.ExternalInUse()) {
    docs_.RunExternal(windows_path, 0);
    return false;
  }
  if (!view_) return false;
  has_file_ = true;
  // Read before the file is loaded. The load needs the read-only state, and a write that falls
  // between the two steps then shows up as a newer time in CheckChangedFiles.
  status_ = ReadFileStatus(windows_path);
  view_->control().LoadFile(kzsys::to_native(windows_path), 1, status_.read_only);
  SetPathName(windows_path);
  modified_ = false;
  return true;
}

// Writes to the given path but leaves path_ alone. Save As and the save callback of SyncActive set
// the new path only after this has returned true, so a failed write keeps the old one.
bool CCHKVIEWOleDoc::OnSaveDocument(const std::string& windows_path) {
  if (!view_) return false;
  // A file the control could not write keeps the document modified.
  if (!view_->control().SaveFile(kzsys::to_native(windows_path), 1)) return false;
  modified_ = false;
  if (view_->child()) view_->child()->setWindowTitle(caption_of(windows_path));
  // The time is taken again after the write; without this, CheckChangedFiles would report the
  // program's own save as a change from outside.
  status_ = ReadFileStatus(windows_path);
  view_->ResetEditCount();
  docs_.SyncActive();
  return true;
}

// A document with no path, or with no file behind it yet, goes to Save As.
bool CCHKVIEWOleDoc::SaveCommand() {
  if (!path_.empty() && has_file_) return OnSaveDocument(path_);
  return SaveAsCommand();
}

bool CCHKVIEWOleDoc::SaveAsCommand() {
  const std::string chosen = docs_.ChooseSavePath(*this);
  if (chosen.empty()) {
    // SaveModified does not pass a cancelled dialog on, so this flag is what tells Close to keep
    // the document open. Outside a close the flag stays untouched, and the next close is not
    // affected.
    if (closing_) skip_next_close_ = true;
    return false;
  }
  if (!OnSaveDocument(chosen)) return false;
  SetPathName(chosen);
  has_file_ = true;
  if (CMainFrame* f = docs_.frame()) f->AddToRecentFileList(chosen);
  if (view_ && view_->child()) view_->child()->setWindowTitle(caption_of(chosen));
  docs_.SyncActive();
  return true;
}

// True means that the caller may go on, not that something was saved: an unmodified document and
// the answer No give true as well. Cancel alone gives false.
bool CCHKVIEWOleDoc::SaveModified() {
  if (!modified_) return true;
  const int a = docs_.Box(formatted_path(65162, has_file_ ? path_ : std::string()), kzui::kMbYesNoCancel);
  if (a == kzui::kIdCancel) return false;
  if (a == kzui::kIdYes) {
    if (has_file_) SaveCommand();
    else SaveAsCommand();
  }
  return true;
}

bool CCHKVIEWOleDoc::Close() {
  if (skip_next_close_) {
    skip_next_close_ = false;
    return false;
  }
  // Raised only around the question, so that SaveAsCommand can tell a Save As within a close from
  // one chosen in the menu.
  closing_ = true;
  const bool go = SaveModified();
  closing_ = false;
  if (!go) return false;
  if (skip_next_close_) {
    skip_next_close_ = false;
    return false;
  }
  // Closed deletes the window later, from the event loop, so this object still exists when Close
  // returns to its caller.
  docs_.Closed(this);
  return true;
}

void CCHKVIEWOleDoc::UpdateAllViews() {
  if (view_) view_->OnUpdate();
}

// --- the view -----------------------------------------------------------------------

class CCHKVIEWView::Events : public kzui::EventSink {
 public:
  explicit Events(CCHKVIEWView& v) : v_(v) {}
  void on_event(int32_t dispid, const std::string&, const std::vector<kzui::Variant>& args) override {
    if (dispid == 1) {
      v_.OnChange();
    } else if (dispid == -602 && args.size() >= 2) {
      // OnKeyDown takes the key by reference. It gets a local copy, so nothing it did to the key
      // would reach the control.
      int16_t key = static_cast<int16_t>(args[0].number);
      v_.OnKeyDown(key, static_cast<int16_t>(args[1].number));
    }
  }

 private:
  CCHKVIEWView& v_;
};

// The view owns its document and the document points back with a plain pointer, so both end
// together. Deleting the view, or the window that holds it, is how a document is destroyed.
CCHKVIEWView::CCHKVIEWView(CSourceDocs& docs) : docs_(docs), doc_(std::make_unique<CCHKVIEWOleDoc>(docs)) {
  doc_->set_view(this);
  BuildCommands();
}

// Disconnects the event sink before the members go, then has the template drop the document. This
// covers views deleted without Closed, so that neither the list nor the active pointer keeps a
// dead document.
CCHKVIEWView::~CCHKVIEWView() {
  if (cookie_ && ed_.object()) ed_.object()->events().disconnect(cookie_);
  docs_.Forget(doc_.get());
}

// Must succeed before the view is used; on false, Make deletes the view. An empty control_module
// selects the control library under the tool root.
bool CCHKVIEWView::Create() {
  std::string module = docs_.control_module;
  if (module.empty()) module = docs_.app().tool_root + "bin/editctl.so";
  if (!ed_.Create(module, this, kControlId, QRect())) {
    docs_.Box(QStringLiteral("Editor is not created !\n"), kzui::kMbOk);
    return false;
  }
  events_ = std::make_unique<Events>(*this);
  cookie_ = ed_.object()->events().connect(events_.get());
  // Keys and clicks go to the control's own window and not to this widget, so they are seen only
  // through an event filter on that window and its children.
  WatchInput(ed_.window());
  if (docs_.view_created) docs_.view_created(*this);
  return true;
}

// Walks down the whole widget tree, but reaches only the widgets that exist at the time of the
// call.
void CCHKVIEWView::WatchInput(QObject* o) {
  o->installEventFilter(this);
  for (QObject* c : o->children())
    if (c->isWidgetType()) WatchInput(c);
}

void CCHKVIEWView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (QWidget* w = ed_.window()) w->setGeometry(0, 0, width(), height());
}

std::string CCHKVIEWView::LibraryFolder() const { return docs_.app().install_dir + "\\lib"; }

QString CCHKVIEWView::caption() const { return child_ ? child_->windowTitle() : QString(); }

// The caption carries " *" while the document is modified. The test for the mark keeps it from
// being added twice, and clearing it rebuilds the caption from the path, or from the title of an
// untitled document.
void CCHKVIEWView::SetModifiedMark(bool mark) {
  const std::string& name = doc_->path().empty() ? doc_->title() : doc_->path();
  if (child_) {
    if (mark) {
      if (!child_->windowTitle().contains(QLatin1String(" *"))) child_->setWindowTitle(caption_of(name) + " *");
    } else {
      child_->setWindowTitle(caption_of(name));
    }
  }
  doc_->SetModifiedFlag(mark);
}

// The caption is rebuilt without its mark first, so a modified document needs the mark put back.
void CCHKVIEWView::OnUpdate() {
  if (child_) child_->setWindowTitle(caption_of(doc_->path().empty() ? doc_->title() : doc_->path()));
  if (doc_->modified()) SetModifiedMark(true);
  if (!CSourceDocs::settled) ApplyLater();
}

void CCHKVIEWView::ApplySwitches() {
  const EditorSettings& s = configured_;
  ed_.HlCKeyWd(s.c_key != 0);
  ed_.HlAKeyWd(s.a_key != 0);
  ed_.HlEKeyWd(s.u_key != 0);
  ed_.HlCppKeyWd(s.cpp_key != 0);
  ed_.HlComment(s.comment != 0);
  ed_.HlKeyword(16, s.u_fun != 0);
}

void CCHKVIEWView::ApplyColours() {
  const EditorSettings& s = configured_;
  ed_.SetTagCol(red_of(s.color_n_tag), green_of(s.color_n_tag), blue_of(s.color_n_tag));
  ed_.SetFindCol(red_of(s.color_f_tag), green_of(s.color_f_tag), blue_of(s.color_f_tag));
  ed_.SetErrCol(red_of(s.color_e_tag), green_of(s.color_e_tag), blue_of(s.color_e_tag));
}

// Loads the keyword files into the control and sets their colours. With initial true it also loads
// the user function file when that kind is switched off, and finds a replacement for a missing
// one; later calls do neither.
void CCHKVIEWView::ApplyKeywords(bool initial) {
  EditorSettings& s = configured_;
  const std::string lib = kzsys::to_native(LibraryFolder());
  struct Kind {
    int on;
    const char* file;
    int16_t kind;
    uint32_t colour;
    void (CYiiEd::*set)(int16_t, int16_t, int16_t);
  };
  const Kind kinds[] = {
      {s.c_key, "CKWFileEx.txt", 1, s.color_c_key, nullptr},
      {s.a_key, "AsmKWFileEx.txt", 2, s.color_a_key, nullptr},
      {s.u_key, "ExtKWFileEx.txt", 4, s.color_u_key, nullptr},
      {s.cpp_key, "CppKWFileEx.txt", 8, s.color_cpp_key, nullptr},
  };
  for (const Kind& k : kinds) {
    // A kind that is off is not loaded again. Its highlighting is turned off by ApplySwitches,
    // which both callers run afterwards.
    if (!k.on) continue;
    ed_.KWResetEx(lib, std::string(k.file), k.kind, true);
    const int16_t r = red_of(k.colour), g = green_of(k.colour), b = blue_of(k.colour);
    switch (k.kind) {
      case 1: ed_.SetHlCCol(r, g, b); break;
      case 2: ed_.SetHlACol(r, g, b); break;
      case 4: ed_.SetHlECol(r, g, b); break;
      default: ed_.SetHlCppCol(r, g, b); break;
    }
  }
  // The user function file: "UFunFile" split at its last backslash, or the
  // library's default file.
  std::string folder = LibraryFolder(), name = kUserFuncFile;
  if (!s.u_fun_file.empty()) {
    // For example "D:\kw\my.txt" gives the folder "D:\kw" and the name "my.txt". Without a
    // backslash the folder is empty and the whole text is the name.
    const size_t slash = s.u_fun_file.rfind('\\');
    folder = slash == std::string::npos ? std::string() : s.u_fun_file.substr(0, slash);
    name = slash == std::string::npos ? s.u_fun_file : s.u_fun_file.substr(slash + 1);
  }
  if (initial || s.u_fun) ed_.KWResetEx(kzsys::to_native(folder), name, 16, true);
  if (!s.u_fun) return;
  ed_.SetHlKeywordCol(16, red_of(s.color_u_fun), green_of(s.color_u_fun), blue_of(s.color_u_fun));
  if (!initial || file_exists(folder + "\\" + name)) return;
  // A missing user function file: the library's default one when it
  // exists (used as it is, never emptied); otherwise a new one in the
  // person's data folder, since the installation is never written.
  std::string chosen = LibraryFolder() + "\\" + kUserFuncFile;
  if (!file_exists(chosen)) {
    kzchk::CheckerApp& app = docs_.app();
    const std::string native = app.data_folder + "/" + kUserFuncFile;
    struct stat st;
    // A file left there by an earlier run is taken as it is; only a missing one is created, with
    // just the header line, so words added to it survive.
    if (::stat(native.c_str(), &st) != 0) {
      ::mkdir(app.data_folder.c_str(), 0700);
      std::ofstream(native, std::ios::binary) << kUserFuncHeader << "\r\n";
    }
    // The settings hold Windows paths, so the native path is converted before it is stored.
    chosen = kzsys::from_native(native);
  }
  // s refers to configured_, so the new name is visible to OnInitialUpdate at once. Writing it to
  // the profile lets other views and later runs find the same file.
  s.u_fun_file = chosen;
  docs_.app().profile().write_string_cp932("Editor", "UFunFile", chosen.c_str());
}

// Applies every setting without comparing, since a new control has none of them yet. The window
// must already be set, because OnUpdate writes its caption.
void CCHKVIEWView::OnInitialUpdate() {
  OnUpdate();
  kzchk::CheckerApp& app = docs_.app();
  if (app.japanese_resources) {
    ed_.SetLang(false);
    ed_.HelpFileName(app.install_dir + "\\lib\\chkview.hlp");
  } else {
    ed_.SetLang(true);
    ed_.HelpFileName(app.install_dir + "\\lib\\chkviewe.hlp");
  }
  configured_ = ReadEditorSettings(app);
  // applied_ is the baseline that ApplyLater compares against.
  applied_ = configured_;
  const EditorSettings& s = configured_;
  ed_.DispRet(s.view_return != 0);
  ed_.DispTab(s.view_tab != 0);
  ed_.DispEof(s.view_eof != 0);
  ed_.DispRuler(s.view_ruler != 0);
  ed_.DispNum(s.view_number != 0);
  ed_.SetAutoIndent(s.auto_indent != 0);
  ed_.SetFName(s.font_name);
  ed_.SetFSize(static_cast<int16_t>(s.font_size));
  // An index outside 0 to 2 gives 0 columns, and the control keeps its own tab width.
  if (const int16_t cols = TabColumns(s.tab_cnt)) ed_.SetTabNum(cols);
  ed_.DispSp(app.japanese_resources ? s.view_dspace != 0 : false);
  ApplyKeywords(true);
  ApplyColours();
  ApplySwitches();
  // ApplyKeywords may have replaced a missing user function file after the baseline was copied, so
  // the name is brought up to date here.
  applied_.u_fun_file = configured_.u_fun_file;
  CSourceDocs::settled = true;
}

// Sends the control only the display settings that differ from applied_: when the tab index goes
// from 1 to 2, SetTabNum gets 8. Keywords, colours and switches are sent again each time. The
// baseline stays as it was until SettingsApplied is called.
void CCHKVIEWView::ApplyLater() {
  configured_ = ReadEditorSettings(docs_.app());
  const EditorSettings& s = configured_;
  const EditorSettings& a = applied_;
  if (s.view_return != a.view_return) ed_.DispRet(s.view_return != 0);
  if (s.view_tab != a.view_tab) ed_.DispTab(s.view_tab != 0);
  if (s.tab_cnt != a.tab_cnt)
    if (const int16_t cols = TabColumns(s.tab_cnt)) ed_.SetTabNum(cols);
  if (s.view_eof != a.view_eof) ed_.DispEof(s.view_eof != 0);
  if (s.view_ruler != a.view_ruler) ed_.DispRuler(s.view_ruler != 0);
  if (s.view_number != a.view_number) ed_.DispNum(s.view_number != 0);
  if (s.auto_indent != a.auto_indent) ed_.SetAutoIndent(s.auto_indent != 0);
  if (s.font_name != a.font_name) ed_.SetFName(s.font_name);
  if (s.font_size != a.font_size) ed_.SetFSize(static_cast<int16_t>(s.font_size));
  if (docs_.app().japanese_resources) {
    if (s.view_dspace != a.view_dspace) ed_.DispSp(s.view_dspace != 0);
  } else {
    ed_.DispSp(false);
  }
  ApplyKeywords(false);
  ApplyColours();
  ApplySwitches();
}

void CCHKVIEWView::SettingsApplied() { applied_ = configured_; }

// Tells the jobs whether a source view is in front, and hands the focus to the control's window,
// which is where typing has to arrive.
void CCHKVIEWView::OnActivate(bool active) {
  if (kzchk::Jobs* j = docs_.jobs()) j->source_view_active = active;
  if (active)
    if (QWidget* w = ed_.window()) w->setFocus();
}

// Sets the flag alone. The " *" in the caption is added by other paths, such as CountEdit and
// UpdateUndo.
void CCHKVIEWView::OnChange() { doc_->SetModifiedFlag(true); }

// --- edits ---------------------------------------------------------------------------

void CCHKVIEWView::CountEdit(bool deletion) {
  SetModifiedMark(true);
  if (deletion != last_edit_deleted_ || edit_count_ == 0 || undo_boundary_) ++edit_count_;
  after_undo_ = false;
  can_undo_ = true;
  last_edit_deleted_ = deletion;
  undo_boundary_ = false;
}

// When the count comes back to 0, the document is no longer modified and the mark goes. Undo is
// then disabled and Redo enabled until a redo or a new edit swaps them.
void CCHKVIEWView::UndoCommand() {
  ed_.Undo();
  --edit_count_;
  // Set after the control's Undo, so that a change event raised by the undo itself cannot leave
  // the document flagged as modified.
  SetModifiedMark(edit_count_ != 0);
  after_undo_ = true;
  can_undo_ = false;
  undo_boundary_ = true;
}

// Takes back one undo and its count. undo_boundary_ stays set, so the next edit starts a new run.
void CCHKVIEWView::RedoCommand() {
  ed_.Redo();
  ++edit_count_;
  SetModifiedMark(true);
  after_undo_ = false;
  can_undo_ = true;
}

// Also catches edits that OnKeyDown could not classify. If it noted such a key and the control now
// has something to undo, the document is marked as modified and the count becomes at least 1.
void CCHKVIEWView::UpdateUndo(kzui::CmdUI& ui) {
  if (ed_.UndoSts() && unregistered_change_) {
    SetModifiedMark(true);
    if (edit_count_ == 0) edit_count_ = 1;
    after_undo_ = false;
    can_undo_ = true;
    unregistered_change_ = false;
  }
  ui.enable(can_undo_ && !after_undo_);
}

// Sorts a key into deletion, insertion or unknown. Backspace counts only when the caret is not at
// 0, and Delete only when there is text after the caret or a selection. A Delete at the very end
// of the text with nothing selected is not counted.
void CCHKVIEWView::OnKeyDown(int16_t& key, int16_t shift) {
  const int k = key;
  const bool back = k == 8, del = k == 46;
  int32_t caret = 0;
  bool before_end = false;
  if (back || del) caret = ed_.GetCaretPos();
  if (del) before_end = caret < ed_.GetUpperBound();
  if ((back && caret != 0) || (del && (before_end || ed_.GetSelLength() != 0))) CountEdit(true);
  // In the stock KeyDown event a shift state of 2 is Ctrl alone and 4 is Alt alone. Without this
  // return, Ctrl+C would count as a typed C. Ctrl+X and Ctrl+V are counted in PreTranslate.
  if (shift == 2 || shift == 4 || (back && caret != 0) || (del && before_end)) return;
  if (character_key(k)) {
    CountEdit(false);
    return;
  }
  // Any other key may or may not have changed the text. UpdateUndo settles it later by asking the
  // control.
  if (!caption().contains(QLatin1String(" *"))) unregistered_change_ = true;
}

// Sees keys and clicks before the control does; true swallows the event. It keeps its own state of
// Ctrl and Shift from the key presses and releases that pass through here.
bool CCHKVIEWView::PreTranslate(uint32_t message, uint32_t vk, bool non_client) {
  if (message == kzui::kWmKeyDown || message == kzui::kWmKeyUp) {
    const bool down = message == kzui::kWmKeyDown;
    if (vk == kzui::kVkControl) ctrl_down_ = down;
    if (vk == kzui::kVkShift) shift_down_ = down;
  }
  if (message == kzui::kWmKeyDown && ctrl_down_ && vk != kzui::kVkControl && vk != kzui::kVkShift) {
    // Ctrl+I, Ctrl+J and Ctrl+M are the control codes for tab, line feed and carriage return; they
    // are kept from the control.
    if (vk == 'I' || vk == 'J' || vk == 'M') return true;
    if (vk == 'V') {
      if (shift_down_) return true;
      // The clipboard and selection flags are not read here. They hold what the update handlers of
      // Paste and Cut found the last time they ran.
      if (clipboard_has_text_) CountEdit(false);
    } else if (vk == 'X') {
      if (shift_down_) return true;
      if (selection_not_empty_) CountEdit(true);
    } else if (shift_down_) {
      return true;
    }
  }
  if (message == kzui::kWmRButtonDown && !non_client && !(docs_.frame() && docs_.frame()->activation_click())) {
    // The first submenu of menu 111, its commands through the main frame.
    if (CMainFrame* f = docs_.frame()) {
      QMenu menu(this);
      for (uint32_t id : {32813u, 32812u, 32816u, 32814u, 0u, 32818u, 0u, 32876u, 32879u, 32836u, 0u, 32880u, 32882u,
                          32884u, 32883u}) {
        if (id == 0) menu.addSeparator();
        else f->commands().add_menu_item(&menu, id, T(static_cast<int>(id)));
      }
      // Runs the update handlers before the menu is shown, which enables the right items and also
      // refreshes the stored selection and clipboard flags.
      f->commands().update_menu(&menu);
      menu.exec(QCursor::pos());
    }
    if (QWidget* w = ed_.window()) w->setFocus();
    return true;
  }
  if (message == kzui::kWmKeyDown) {
    if (QWidget* w = ed_.window()) w->setFocus();
  } else if (message == kzui::kWmLButtonDown) {
    // The click lands in the control and not in the window's frame, so the window is brought to
    // the front here. The click itself then goes on to the control.
    if (child_) {
      child_->raise();
      if (child_->mdiArea()) child_->mdiArea()->setActiveSubWindow(child_);
    }
    if (QWidget* w = ed_.window()) w->setFocus();
  }
  return false;
}

// Turns Qt events into the Windows messages and virtual keys that PreTranslate works with. Buttons
// other than left and right pass untouched.
bool CCHKVIEWView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(event);
      const uint32_t vk = kzui::virtual_key(k->key(), k->modifiers());
      return PreTranslate(event->type() == QEvent::KeyPress ? kzui::kWmKeyDown : kzui::kWmKeyUp, vk, false);
    }
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(event);
      if (m->button() == Qt::RightButton) return PreTranslate(kzui::kWmRButtonDown, 0, false);
      if (m->button() == Qt::LeftButton) return PreTranslate(kzui::kWmLButtonDown, 0, false);
      return false;
    }
    default: return QWidget::eventFilter(watched, event);
  }
}

// The text and options come from the control each time, so the search repeats what was last set in
// its own find dialog.
void CCHKVIEWView::FindAgain(bool forward) {
  find_text_ = ed_.GetFindStr();
  find_word_ = ed_.GetFindWord();
  find_caps_ = ed_.GetFindCaps();
  find_seiki_ = ed_.GetFindSeiki();
  find_aimai_ = ed_.GetFindAimai();
  ed_.StartFind(find_text_, forward, 0, find_word_, find_caps_, find_seiki_, find_aimai_);
  ed_.NextFind();
}

// Pairs each command id with a handler and an update handler that enables its item. Edits made by
// command go through CountEdit, as typed ones do, to keep the undo count right.
void CCHKVIEWView::BuildCommands() {
  kzui::CommandMap& c = commands_;
  auto always = [&c](uint32_t id, std::function<void()> run) {
    c.on(id, std::move(run));
    c.on_update(id, [](kzui::CmdUI& ui) { ui.enable(true); });
  };
  auto selection = [this] { return ed_.GetSelLength() != 0; };
  c.on(32812, [this] { ed_.Copy(); });
  c.on_update(32812, [selection](kzui::CmdUI& ui) { ui.enable(selection()); });
  c.on(32813, [this] {
    ed_.Cut();
    CountEdit(true);
  });
  c.on_update(32813, [this, selection](kzui::CmdUI& ui) {
    // Stored as well as used: PreTranslate relies on this value when Ctrl+X is pressed.
    selection_not_empty_ = selection();
    ui.enable(selection_not_empty_);
  });
  c.on(32814, [this] {
    ed_.Clear();
    CountEdit(true);
  });
  c.on_update(32814, [selection](kzui::CmdUI& ui) { ui.enable(selection()); });
  c.on(32816, [this] {
    ed_.Paste();
    CountEdit(false);
  });
  c.on_update(32816, [this](kzui::CmdUI& ui) {
    const QClipboard* cb = QGuiApplication::clipboard();
    // Stored for Ctrl+V in PreTranslate, in the same way as the selection for Cut.
    clipboard_has_text_ = cb && !cb->text().isEmpty();
    ui.enable(clipboard_has_text_);
  });
  always(32818, [this] { ed_.SelectAll(); });
  c.on(32819, [this] { UndoCommand(); });
  c.on_update(32819, [this](kzui::CmdUI& ui) { UpdateUndo(ui); });
  c.on(32817, [this] { RedoCommand(); });
  // The opposite of the test in UpdateUndo, so Undo and Redo are never enabled together.
  c.on_update(32817, [this](kzui::CmdUI& ui) { ui.enable(after_undo_ && !can_undo_); });
  always(32837, [this] { ed_.JumpTop(); });
  always(32835, [this] { ed_.JumpBtm(); });
  always(32836, [this] {
    ed_.ShowJump();
    ed_.SetFocus();
  });
  always(32876, [this] { ed_.ShowFind(); });
  always(32878, [this] { FindAgain(true); });
  always(32877, [this] { FindAgain(false); });
  always(32879, [this] { ed_.ShowFindRep(); });
  always(32880, [this] { ed_.SetResetTag(); });
  auto tags = [this] { return !ed_.DispTagAll().empty(); };
  c.on(32881, [this] { ed_.ResetTagAllLines(); });
  c.on(32882, [this] { ed_.JumpTag(false); });
  c.on(32884, [this] { ed_.JumpTag(true); });
  for (uint32_t id : {32881u, 32882u, 32884u}) c.on_update(id, [tags](kzui::CmdUI& ui) { ui.enable(tags()); });
  always(32883, [this] { ed_.ShowTagList(); });
  always(32811, [this] { ed_.ShowAscii(); });
  always(32815, [this] { ed_.ShowKanji(); });
  always(32902, [this] { ed_.MenuPrint(); });
  always(32903, [this] {
    ed_.SetWideUseKeywordKindName(16, bytes(T(65428)));
    ed_.SetCppSuport(true);
    ed_.MenuPreview();
  });
  c.on(32913, [this] {
    if (docs_.find_in_files) return docs_.find_in_files(*this);
    if (!find_editor_) find_editor_ = std::make_unique<ControlFindEditor>(ed_.object());
    // The callback holds the template and not this view. The dialog can then ask for the view
    // active at that moment, even after this one has closed.
    CSourceDocs& docs = docs_;
    RunFindInFilesDialog(docs_.app(), [&docs]() -> FindEditor* {
      CCHKVIEWView* v = docs.active_view();
      return v ? v->find_editor() : nullptr;
    }, docs_.frame());
  });
  c.on_update(32913, [](kzui::CmdUI& ui) { ui.enable(true); });
  // The document's own.
  // The window closes as its close box does: the question first.
  c.on(57602, [this] { doc_->Close(); });
  c.on(57603, [this] { doc_->SaveCommand(); });
  c.on(57604, [this] { doc_->SaveAsCommand(); });
  for (uint32_t id : {57602u, 57603u, 57604u}) c.on_update(id, [](kzui::CmdUI& ui) { ui.enable(true); });
}

// --- the template --------------------------------------------------------------------

// The template's hold on its frame: a child of the frame that asks every
// modified document before the frame closes, carries the connections to
// the frame's windows (they go with it, or with the template) and forgets
// the frame when it is gone.
class SourceFrameWatch : public QObject {
 public:
  // Being a child of the frame, it is deleted with the frame, and its destructor then clears the
  // template's pointer.
  SourceFrameWatch(QObject* frame, CSourceDocs& d) : QObject(frame), d_(&d) { frame->installEventFilter(this); }
  ~SourceFrameWatch() override {
    if (d_) d_->frame_ = nullptr;
  }
  // The template goes first.
  void Release() { d_ = nullptr; }
  // The first Cancel stops the frame from closing and ends the questions. The loop runs over a
  // copy, because the dialogs let other events change the list meanwhile.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Close || !d_ || !d_->jobs()) return false;
    for (CCHKVIEWOleDoc* doc : std::vector<CCHKVIEWOleDoc*>(d_->documents()))
      if (!doc->SaveModified()) {
        e->ignore();
        return true;
      }
    return false;
  }

 private:
  CSourceDocs* d_;
};

CSourceDocs::CSourceDocs(kzchk::CheckerApp& app) : app_(app) {
  g_docs = this;
  settled = false;
  own_.on(57602, [] {});
  own_.on_update(57602, [](kzui::CmdUI& ui) { ui.enable(false); });
  own_.on(57603, [] {});
  own_.on_update(57603, [](kzui::CmdUI& ui) { ui.enable(false); });
  own_.on(57604, [] {});
  own_.on_update(57604, [](kzui::CmdUI& ui) { ui.enable(false); });
}

CSourceDocs::~CSourceDocs() {
  if (CMainFrame* f = frame()) f->router().remove(this);
  if (auto* w = static_cast<SourceFrameWatch*>(watch_.data())) {
    // Released first, so that its destructor leaves the template alone. Deleting it also ends the
    // window activation connection, so closing the windows below no longer calls back into this
    // object.
    w->Release();
    delete w;
  }
  // The windows of documents still open go with the template.
  for (CCHKVIEWOleDoc* d : std::vector<CCHKVIEWOleDoc*>(docs_)) {
    CCHKVIEWView* v = d->view();
    if (!v) continue;
    // The window holds the view as its widget, so deleting the window deletes the view and its
    // document too.
    if (QMdiSubWindow* sub = v->child()) delete sub;
    else delete v;
  }
  if (g_docs == this) g_docs = nullptr;
}

// Null once the attached frame is gone or is no longer the main frame, so callers test the result
// each time instead of keeping the pointer.
CMainFrame* CSourceDocs::frame() const { return frame_ && main_frame() == frame_ ? frame_ : nullptr; }

void CSourceDocs::Forget(CCHKVIEWOleDoc* doc) {
  docs_.erase(std::remove(docs_.begin(), docs_.end(), doc), docs_.end());
  if (active_ == doc) active_ = nullptr;
}

// A hook that is set decides instead of the application's own selection; RunExternal follows the
// same pattern.
bool CSourceDocs::ExternalInUse() {
  if (external_in_use) return external_in_use();
  return app_.ext_editors.Selected() != nullptr;
}

void CSourceDocs::RunExternal(const std::string& windows_path, int line) {
  if (run_external) return run_external(windows_path, line);
  const kzexted::ExtEditorEntry* e = app_.ext_editors.Selected();
  if (!e) return;
  const kzchk::ExternalEditor editor{e->Path, e->Dir, e->CommandLine};
  // The project path is passed only while a project is open, and is empty otherwise.
  kzchk::RunExternalEditor(editor, kzchk::ExternalEditorCommand(editor, windows_path, !windows_path.empty(), line,
                                                                app_.prj_open ? app_.prj_path : std::string()));
}

// The two external editor entries are filled only if they are empty; the others are replaced.
void CSourceDocs::FillSeams(FrameSeams& seams) {
  // The frame's own external editor, unless it was given one.
  if (!seams.external_editor_in_use) seams.external_editor_in_use = [this] { return ExternalInUse(); };
  if (!seams.run_external_editor)
    seams.run_external_editor = [this](const std::string& p, int line) { RunExternal(p, line); };
  seams.open_document = [this](const std::string& p) { OpenDocument(p); };
  seams.new_document = [this] { NewDocument(); };
  seams.apply_editor_settings = [this] { ApplyEditorSettingsToAllViews(); };
  seams.source_documents = [this] { return static_cast<int>(docs_.size()); };
  seams.check_changed_sources = [this] { return CheckChangedFiles(); };
  seams.cursor_position = [this](std::string& position) {
    CCHKVIEWView* v = active_view();
    if (!v) return false;
    position = v->control().GetCsrPos();
    return true;
  };
  // A file that is already open is reused. OpenDocument returns null when an external editor takes
  // the file, and the jump is then skipped.
  seams.open_document_at = [this](const std::string& p, int line) {
    CCHKVIEWOleDoc* d = Find(p);
    if (!d) d = OpenDocument(p);
    if (d && d->view()) {
      Activate(d);
      d->view()->control().JumpLine(line);
    }
  };
}

// Ties the template to a frame: command routing, window activation, the save question before a
// run, and the menus. prepend puts the template in front of the router's existing targets.
void CSourceDocs::Attach(CMainFrame& frame) {
  frame_ = &frame;
  frame.router().prepend(this);
  auto* watch = new SourceFrameWatch(&frame, *this);
  watch_ = watch;
  QObject::connect(frame.mdi(), &QMdiArea::subWindowActivated, watch, [this](QMdiSubWindow* sub) {
    // Stays null when no window is active, or when the active one is not a source view. Either way
    // there is no active document afterwards.
    CCHKVIEWOleDoc* now = nullptr;
    for (CCHKVIEWOleDoc* d : docs_)
      if (d->view() && d->view()->child() == sub) now = d;
    if (now == active_ || !jobs()) return;
    if (active_ && active_->view()) active_->view()->OnActivate(false);
    active_ = now;
    if (active_) active_->view()->OnActivate(true);
    else jobs()->source_view_active = false;
    SyncActive();
  });
  // The result 1 lets the run go on and 0 stops it.
  frame.jobs().save_modified_before_run = [this] { return docs_.empty() ? 1 : SaveAllModifiedDocuments(); };
  // The source window's menu items: Close, Save and Save As under File, the Edit
  // menu with the view's commands.
  QMenuBar* bar = frame.menuBar();
  QMenu* file = nullptr;
  QAction* after_title = nullptr;
  for (QAction* a : bar->actions())
    if (a->menu() && a->menu()->objectName() == QLatin1String("900")) file = a->menu();
  if (file) {
    const QList<QAction*> items = file->actions();
    // After New and Open.
    for (QAction* a : items)
      if (kzui::command_id(a) == 57601) after_title = a;
    // With New at index 0 and Open at index 1, the new items go in from index 2. If Open is not
    // found they go first, and if nothing follows it, before is null and insertAction appends
    // them.
    const int at = after_title ? static_cast<int>(items.indexOf(after_title)) + 1 : 0;
    QAction* before = at < items.size() ? items[at] : nullptr;
    for (uint32_t id : {57602u, 57603u, 57604u}) {
      auto* a = new QAction(T(static_cast<int>(id)), file);
      file->insertAction(before, a);
      frame.commands().bind(a, id, true);
    }
  }
  QAction* view_menu = nullptr;
  for (QAction* a : bar->actions())
    if (a->menu() && a->menu()->objectName() == QLatin1String("902")) view_menu = a;
  QMenu* edit = new QMenu(T(901), bar);
  edit->setObjectName(QStringLiteral("901"));
  for (uint32_t id : {32819u, 32817u, 0u, 32813u, 32812u, 32816u, 32814u, 32818u, 0u, 32876u, 32878u, 32877u, 32879u,
                      32913u, 0u, 32836u, 32837u, 32835u, 0u, 32880u, 32884u, 32882u, 32881u, 32883u, 0u, 32811u,
                      32815u, 0u, 32902u, 32903u}) {
    if (id == 0) edit->addSeparator();
    else frame.commands().add_menu_item(edit, id, T(static_cast<int>(id)));
  }
  // Placed in front of menu 902, or at the end of the bar when there is none.
  bar->insertMenu(view_menu, edit);
  frame.commands().watch_menu(edit);
}

bool CSourceDocs::on_cmd_msg(uint32_t id, int32_t code, void* extra, kzui::HandlerInfo* info) {
  // The message list, while it is the active view, before the source view.
  if (CMainFrame* f = frame(); f && f->message_list_commands().on_cmd_msg(id, code, extra, info)) return true;
  if (CCHKVIEWView* v = active_view())
    if (v->commands().on_cmd_msg(id, code, extra, info)) return true;
  return own_.on_cmd_msg(id, code, extra, info);
}

CCHKVIEWView* CSourceDocs::active_view() const { return active_ ? active_->view() : nullptr; }

// The comparison is exact, so callers must give the path as it was stored. Untitled documents have
// an empty path and never match.
CCHKVIEWOleDoc* CSourceDocs::Find(const std::string& windows_path) const {
  for (CCHKVIEWOleDoc* d : docs_)
    if (!d->path().empty() && d->path() == windows_path) return d;
  return nullptr;
}

CCHKVIEWOleDoc* CSourceDocs::NewDocument() { return Make(false, {}); }

// Null means that an external editor took the file or that opening failed. A document already open
// is brought forward and not loaded again.
CCHKVIEWOleDoc* CSourceDocs::OpenDocument(const std::string& windows_path) {
  if (ExternalInUse()) {
    RunExternal(windows_path, 0);
    return nullptr;
  }
  if (CCHKVIEWOleDoc* d = Find(windows_path)) {
    Activate(d);
    return d;
  }
  return Make(true, windows_path);
}

// The control is created and the file loaded before there is any window, so a failure only has to
// delete the view, which takes its document with it.
CCHKVIEWOleDoc* CSourceDocs::Make(bool open, const std::string& windows_path) {
  CMainFrame* const f = frame();
  if (!f) return nullptr;
  auto* view = new CCHKVIEWView(*this);
  if (!view->Create()) {
    delete view;
    return nullptr;
  }
  CCHKVIEWOleDoc* doc = &view->document();
  if (open) {
    if (!doc->OnOpenDocument(windows_path)) {
      delete view;
      return nullptr;
    }
  } else {
    doc->OnNewDocument();
    doc->SetTitle("Untitled" + std::to_string(++untitled_));
  }
  QMdiSubWindow* sub = f->add_child(view, local(open ? windows_path : doc->title()));
  // Closing must not delete the window by itself; Closed does that once the document has agreed.
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  view->set_child(sub);
  docs_.push_back(doc);
  // A close of the window asks first (the document decides).
  struct CloseFilter : QObject {
    CloseFilter(QObject* parent, CCHKVIEWOleDoc* d) : QObject(parent), doc(d) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() != QEvent::Close) return false;
      // The event is always held back, and the window really goes through Closed. done stops a
      // second close from asking again while the window waits for deletion; after a Cancel it
      // stays false, so the next attempt asks anew.
      e->ignore();
      if (!done) done = doc->Close();
      return true;
    }
    CCHKVIEWOleDoc* doc;
    bool done = false;
  };
  sub->installEventFilter(new CloseFilter(sub, doc));
  view->OnInitialUpdate();
  // The default child size: three quarters of the client area.
  const QSize area = f->mdi()->viewport()->size();
  // An area of 1000 by 800 gives 750 by 600. An area of 400 by 300 would give 300 by 225, so the
  // minimum of 400 by 300 applies.
  sub->resize(std::max(400, area.width() * 3 / 4), std::max(300, area.height() * 3 / 4));
  sub->show();
  Activate(doc);
  return doc;
}

void CSourceDocs::Activate(CCHKVIEWOleDoc* doc) {
  CMainFrame* const f = frame();
  if (!doc || !doc->view() || !f) return;
  QMdiSubWindow* sub = doc->view()->child();
  f->mdi()->setActiveSubWindow(sub);
  // If the area has already reported the change, the handler in Attach has set active_ and this
  // block is skipped, so the views are told only once.
  if (active_ != doc) {
    // Offscreen the area may not report the change: the same steps.
    if (active_ && active_->view()) active_->view()->OnActivate(false);
    active_ = doc;
    doc->view()->OnActivate(true);
    SyncActive();
  }
}

void CSourceDocs::Closed(CCHKVIEWOleDoc* doc) {
  // Removed from the list and from active_ before the window is hidden, so an activation signal
  // raised by that can no longer find this document.
  docs_.erase(std::remove(docs_.begin(), docs_.end(), doc), docs_.end());
  if (active_ == doc) {
    active_ = nullptr;
    if (kzchk::Jobs* j = jobs()) j->source_view_active = false;
  }
  if (CCHKVIEWView* v = doc->view()) {
    if (QMdiSubWindow* sub = v->child()) {
      sub->hide();
      if (CMainFrame* f = frame()) f->mdi()->removeSubWindow(sub);
      // Deleted later because this can run inside the window's own close filter, which deleting
      // the window at once would destroy while it is still running.
      sub->deleteLater();
    }
  }
  // Hiding the window may already have activated another source view. Only if it has not does the
  // last document in the list come forward.
  if (frame() && !active_ && !docs_.empty()) Activate(docs_.back());
  SyncActive();
}

kzchk::Jobs* CSourceDocs::jobs() const {
  CMainFrame* const f = frame();
  return f ? &f->jobs() : nullptr;
}

// Rebuilds the jobs' record of the active document from nothing, so that no field of an earlier
// one remains. Without an active document the record stays empty.
void CSourceDocs::SyncActive() {
  if (!jobs()) return;
  kzchk::ActiveDocument& a = jobs()->active;
  a = kzchk::ActiveDocument();
  if (!active_) return;
  a.present = true;
  a.path = active_->path();
  a.title = active_->title();
  a.modified = active_->modified();
  a.save = [this, d = active_](const std::string& path) {
    // The callback may be kept longer than the document lives, so the pointer is looked up in the
    // list before it is used.
    if (std::find(docs_.begin(), docs_.end(), d) == docs_.end() || !d->OnSaveDocument(path)) return false;
    d->SetPathName(path);
    if (d->view() && d->view()->child()) d->view()->child()->setWindowTitle(caption_of(path));
    return true;
  };
}

int CSourceDocs::Box(const QString& text, uint32_t type) {
  return kzui::message_box(text, QString(), type, frame());
}

// Returns the chosen Windows path, or an empty string when the dialog is cancelled.
std::string CSourceDocs::ChooseSavePath(const CCHKVIEWOleDoc& doc) {
  kzui::FileDialogRequest r;
  r.open = false;
  r.filter = T(65171);
  const std::string ext = extension_of(doc.path());
  if (!ext.empty()) {
    // A document "a.c" proposes "*.c" as the file name and "c" as the default extension.
    r.default_ext = local(ext);
    r.file_name = local("*." + ext);
  }
  if (!doc.path().empty()) r.folder = QString::fromStdString(kzsys::to_native(folder_of(doc.path())));
  for (;;) {
    kzui::FileDialogResult res = kzui::common_dialogs().choose_file(frame(), r);
    if (!res.ok || res.paths.isEmpty()) return {};
    const QString& p = res.paths.front();
    // A path starting with "/" is native and is converted; anything else is taken as a Windows
    // path already.
    const std::string chosen = p.startsWith('/') ? kzsys::from_native(p.toStdString()) : bytes(p);
    // A path that another open document has is refused (the dialog stays).
    if (chosen == doc.path()) return chosen;
    // The document's own path was accepted above, since Find would otherwise report the document
    // itself as the one in the way.
    if (!Find(chosen)) return chosen;
    Box(formatted_path(65349, chosen), kzui::kMbOk);
  }
}

// Returns 0 only for Cancel. No goes on without saving, and untitled documents are neither listed
// nor saved.
int CSourceDocs::SaveAllModifiedDocuments() {
  QString list;
  int n = 0;
  for (CCHKVIEWOleDoc* d : docs_) {
    if (!d->modified() || !d->has_file()) continue;
    // At most ten paths are listed. With 13 modified files the eleventh adds the closing text and
    // ends the loop, but the answer Yes still saves all 13.
    if (++n == 11) {
      list += "\n" + T(65360);
      break;
    }
    list += "\n" + caption_of(d->path());
  }
  if (n == 0) return 1;
  QString ask = T(65359);
  for (const char* mark : {"%s", "%1"})
    if (const int at = ask.indexOf(QLatin1String(mark)); at >= 0) {
      ask.replace(at, 2, list);
      break;
    }
  const int a = Box(ask, kzui::kMbYesNoCancel | kzui::kMbIconInformation);
  if (a == kzui::kIdCancel) return 0;
  if (a == kzui::kIdNo) return 1;
  const std::vector<CCHKVIEWOleDoc*> all = docs_;
  for (CCHKVIEWOleDoc* d : all)
    if (d->modified() && d->has_file()) d->SaveCommand();
  return 1;
}

void CSourceDocs::ApplyEditorSettingsToAllViews() {
  // Opens the way to ApplyLater in each view's OnUpdate. Each view then takes the new settings as
  // its baseline, and the flag is set again at the end.
  settled = false;
  for (CCHKVIEWOleDoc* d : docs_) {
    d->UpdateAllViews();
    if (d->view()) d->view()->SettingsApplied();
  }
  settled = true;
}

// Returns true if any file has a different time from the one recorded, whatever the person
// answers. Yes closes the document without the save question and opens the file anew.
bool CSourceDocs::CheckChangedFiles() {
  bool changed = false;
  // A copy, because Closed and Make change docs_ during the loop.
  const std::vector<CCHKVIEWOleDoc*> all = docs_;
  for (CCHKVIEWOleDoc* d : all) {
    if (d->path().empty()) continue;
    const SourceFileStatus now = ReadFileStatus(d->path());
    // A file that cannot be examined now, such as a deleted one, is passed over without a message.
    if (!now.valid) continue;
    const SourceFileStatus& was = d->status();
    // Only the modification time is compared, down to the nanosecond. A document whose earlier
    // status was not valid counts as changed.
    if (was.valid && now.mtime.tv_sec == was.mtime.tv_sec && now.mtime.tv_nsec == was.mtime.tv_nsec) continue;
    changed = true;
    if (Box(formatted_path(65350, d->path()), kzui::kMbYesNo | kzui::kMbIconExclamation) != kzui::kIdYes) continue;
    // Copied before Closed, because the document then lives only until its window is deleted.
    const std::string path = d->path();
    Closed(d);
    if (ExternalInUse()) {
      RunExternal(path, 0);
    } else {
      Make(true, path);
    }
  }
  return changed;
}

}  // namespace kzchkui
