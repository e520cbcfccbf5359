// The internal editor's documents and views over the editor control.
#include "kzanaintedit/editor_view.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>

#include <algorithm>
#include <filesystem>

#include "kzanaintedit/keyword_files.h"
#include "kzsys/drives.h"
#include "kzui/services.h"

namespace kzanaintedit {

using kzanalyser::IntEditorSettings;

namespace {

// The id handed to the control on both creation attempts in Create().
constexpr int kControlId = 851;
// Loading and saving must pass the same file code, so a document is written back in the form in
// which it was read.
constexpr int16_t kFileCode = 4;

// Gives the folder without its trailing slash: "/k/lib/a.txt" becomes "/k/lib". A bare name gives
// an empty string, and so does a file directly under the root.
std::string view_folder_of(const std::string& p) {
  const size_t cut = p.rfind('/');
  return cut == std::string::npos ? std::string() : p.substr(0, cut);
}
// Unlike view_folder_of, this cuts at either separator, so a backslash path also yields its last
// part. A path without a separator comes back whole.
std::string view_name_of(const std::string& p) {
  const size_t cut = p.find_last_of("/\\");
  return cut == std::string::npos ? p : p.substr(cut + 1);
}
// Read-only: the owner has no write bit.
bool read_only(const std::string& p) {
  struct stat st;
  // A failed stat counts as writable. The test looks at the mode and not at who is running: 0444
  // is read-only, 0644 is not.
  return ::stat(p.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}
// Ignores case, so "/src/Main.c" and "/src/main.c" count as one document when Find looks for an
// open file.
bool same_path(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// --- the document -------------------------------------------------------------

bool CIntEditorDoc::OnNewDocument() {
  path_.clear();
  SetTitle(QStringLiteral("Untitled"));
  modified_ = false;
  return true;
}

// Returns false before touching path or title when the file can't be read. The title is set ahead
// of the load, so a change event raised while loading adds its " *" to the new name. The modified
// flag is not reset here; Open looks at it afterwards.
bool CIntEditorDoc::OnOpenDocument(const std::string& native_path) {
  if (::access(native_path.c_str(), R_OK) != 0) return false;
  path_ = native_path;
  SetTitle(kzui::path_to_qstring(view_name_of(native_path)));
  view_->control().LoadFile(native_path, kFileCode, read_only(native_path));
  return true;
}

// Undoes what OnChange did: the two-character " *" suffix is cut, so "a.c *" becomes "a.c" again,
// and the flag is cleared. The view's Saved() runs in between, after the path has been updated and
// while the flag still holds its old value.
bool CIntEditorDoc::OnSaveDocument(const std::string& native_path) {
  view_->control().SaveFile(native_path, kFileCode);
  path_ = native_path;
  if (title_.endsWith(QLatin1String(" *"))) SetTitle(title_.left(title_.size() - 2));
  if (view_) view_->Saved();
  modified_ = false;
  return true;
}

// Keeps the title in the document and copies it to the view and its MDI frame. The frame is found
// through the view's parent, so a title set before the view sits in a subwindow reaches only the
// view.
void CIntEditorDoc::SetTitle(const QString& t) {
  title_ = t;
  if (view_) {
    view_->setWindowTitle(t);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(view_->parentWidget())) sub->setWindowTitle(t);
  }
}

// --- the view -----------------------------------------------------------------

class CIntEditorView::Events : public kzui::EventSink {
 public:
  // Holds a plain reference to the view, which owns this sink through events_ and so outlives it.
  explicit Events(CIntEditorView& v) : v_(v) {}
  void on_event(int32_t dispid, const std::string&, const std::vector<kzui::Variant>&) override {
    // Event 1 is the control's change notice; other events are ignored.
    if (dispid == 1) v_.OnChange();
  }

 private:
  CIntEditorView& v_;
};

CIntEditorView::CIntEditorView(IntEditorViewHost& host) : host_(host) {
  setObjectName(QStringLiteral("CIntEditorView"));
  setFocusPolicy(Qt::StrongFocus);
}

// The destructor body runs before the members are destroyed, so the sink is disconnected while
// events_ still exists. A zero cookie means Create() never got as far as connecting.
CIntEditorView::~CIntEditorView() {
  if (cookie_ && ed_.object()) ed_.object()->events().disconnect(cookie_);
}

// On false the view has no control, and Make deletes it. The event sink is connected only after
// creation succeeds, because ed_.object() supplies the event source.
bool CIntEditorView::Create() {
  if (!ed_.Create(this, kControlId, QRect(), host_.site)) {
    // The control is registered once, as the host does at its start.
    const std::string module = host_.tool_root + "/bin/editctl.so";
    // The order of the two tests matters: the module is registered first, and creation is tried a
    // second time only if that succeeded. If either fails, the user gets message 2670 when a warn
    // callback is set.
    if (kzui::call_registration(module, false) != kzui::kSOk || !ed_.Create(this, kControlId, QRect(), host_.site)) {
      if (host_.warn) host_.warn(host_.text ? host_.text(2670) : QString());
      return false;
    }
  }
  events_ = std::make_unique<Events>(*this);
  cookie_ = ed_.object()->events().connect(events_.get());
  ed_.SetCppSuport(true);
  ed_.SetLang(host_.english);
  ed_.SetDefPopMenu(false);
  // Loads the four standard keyword kinds, 0 to 3. The fifth, the user function list (control kind
  // 16), depends on the settings and is loaded in ApplyEditorSettings.
  for (int k = 0; k < 4; ++k) {
    const std::string path = KeywordFilePath(host_.tool_root, KeywordFileName(k));
    ed_.KWResetEx(view_folder_of(path), KeywordFileName(k), KeywordControlKind(k), true);
  }
  ed_.HelpFileName(host_.tool_root + (host_.english ? "/lib/ANAVIEWE.HLP" : "/lib/ANAVIEW.HLP"));
  return true;
}

// Works in both directions, hence the non-const record: a colour of -1 is replaced by the
// control's current one, so the caller gets real values back. Other colours are split into red,
// green and blue and sent to the control. The on/off switches are only ever written to the
// control.
void CIntEditorView::ApplyEditorSettings(IntEditorSettings& r) {
  // Each colour: the control's own when the record holds -1, else written.
#define KZ_COLOUR(field, Get, Set)           \
  do {                                       \
    if (r.field == -1) {                     \
      r.field = ed_.Get();                   \
    } else {                                 \
      int16_t red, green, blue;              \
      SplitColor(r.field, red, green, blue); \
      ed_.Set(red, green, blue);             \
    }                                        \
  } while (0)
  KZ_COLOUR(colCKey, GetHlCCol, SetHlCCol);
  ed_.HlCKeyWd(r.bCKey != 0);
  KZ_COLOUR(colCppKey, GetHlCppCol, SetHlCppCol);
  ed_.HlCppKeyWd(r.bCppKey != 0);
  KZ_COLOUR(colAsmKey, GetHlACol, SetHlACol);
  ed_.HlAKeyWd(r.bAsmKey != 0);
  KZ_COLOUR(colExtKey, GetHlECol, SetHlECol);
  ed_.HlEKeyWd(r.bExtKey != 0);
  // Without a user function file both folder and name are empty, and the reset is still made for
  // kind 16.
  const std::string user = host_.user_func_file ? *host_.user_func_file : std::string();
  ed_.KWResetEx(view_folder_of(user), view_name_of(user), int16_t{16}, true);
  // The same rule as KZ_COLOUR, written out because these calls take the keyword kind as an extra
  // argument.
  if (r.colUserFunc == -1) {
    r.colUserFunc = ed_.GetHlKeywordCol(int16_t{16});
  } else {
    int16_t red, green, blue;
    SplitColor(r.colUserFunc, red, green, blue);
    ed_.SetHlKeywordCol(int16_t{16}, red, green, blue);
  }
  ed_.HlKeyword(int16_t{16}, r.bUserFunc != 0);
  KZ_COLOUR(colSearchResult, GetFindCol, SetFindCol);
  KZ_COLOUR(colComment, GetCommentCol, SetCommentCol);
  ed_.HlComment(r.bComment != 0);
  KZ_COLOUR(colLine, GetNumberCol, SetNumberCol);
  ed_.DispNum(r.bLine != 0);
  KZ_COLOUR(colReturn, GetRetCol, SetRetCol);
  ed_.DispRet(r.bReturn != 0);
  KZ_COLOUR(colRuler, GetRulerCol, SetRulerCol);
  ed_.DispRuler(r.bRuler != 0);
  KZ_COLOUR(colWideSpace, GetSpCol, SetSpCol);
  ed_.DispSp(r.bWideSpace != 0);
  KZ_COLOUR(colEOF, GetEofCol, SetEofCol);
  ed_.DispEof(r.bEOF != 0);
  KZ_COLOUR(colTab, GetTabCol, SetTabCol);
  ed_.DispTab(r.bTab != 0);
  KZ_COLOUR(colErrorTag, GetErrCol, SetErrCol);
#undef KZ_COLOUR
  ed_.SetTabNum(static_cast<int16_t>(r.nTabNum));
  ed_.SetAutoIndent(r.bAuto != 0);
}

// Brings the MDI frame forward before giving the control the focus. A view without such a frame
// just takes the focus.
void CIntEditorView::ActivateEditor() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
    sub->show();
  }
  ed_.SetFocus();
}

void CIntEditorView::GoToLine(int32_t line, bool mark) {
  // repaint() paints at once instead of queueing, so a visible control is drawn before the jump.
  if (QWidget* w = ed_.window()) w->repaint();
  ed_.JumpLine(line);
  if (mark) {
    // Earlier marks are reset before the new line is marked, so marks from successive jumps don't
    // add up.
    ed_.ResetErr();
    ed_.SetErr(line);
    ed_.DispErr(line);
  }
}

void CIntEditorView::Saved() {
  if (host_.rebuild_project) host_.rebuild_project();
}

// Runs on each change event. The suffix is tested first, so "a.c" becomes "a.c *" once and stays
// that way however many edits follow. OnSaveDocument relies on there being just one suffix.
void CIntEditorView::OnChange() {
  ed_.ResetTagAllLines();
  if (!doc_.title().endsWith(QLatin1String(" *"))) doc_.SetTitle(doc_.title() + QStringLiteral(" *"));
  doc_.SetModifiedFlag(true);
}

// True means the command belongs to this view, not that something happened: Cut, Copy and Paste
// return true even when the focus is elsewhere and nothing is done.
bool CIntEditorView::OnCommand(uint32_t id) {
  QWidget* w = ed_.window();
  // The control may put the focus on an inner child window, so a focused descendant counts as
  // well.
  const bool focus = w && (w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()));
  switch (id) {
    case 57607: ed_.MenuPrint(); return true;
    case 57609:
      // The name shown for keyword kind 16 is set before the preview opens. It goes over as CP932
      // bytes, or empty when there is no text callback.
      ed_.SetWideUseKeywordKindName(int16_t{16}, host_.text ? kzui::qstring_to_cp932(host_.text(2867)) : std::string());
      ed_.MenuPreview();
      return true;
    case 57606: ed_.ShowPrinter(); return true;
    case 57643: ed_.Undo(); return true;
    case 57644: ed_.Redo(); return true;
    case 57635: if (focus) ed_.Cut(); return true;
    case 57634: if (focus) ed_.Copy(); return true;
    case 57637: if (focus) ed_.Paste(); return true;
    case 57632: ed_.Clear(); return true;
    case 57642: ed_.SelectAll(); return true;
    case 32896: ed_.ShowFind(); return true;
    case 32946: ed_.ShowFindRep(); return true;
    default: return false;
  }
}

// An empty optional means the id is not one of this view's, which differs from false, a known
// command that is disabled now. The ids are those OnCommand handles, so a command added there
// needs a case here too.
std::optional<bool> CIntEditorView::Enabled(uint32_t id) {
  switch (id) {
    case 57643: return ed_.UndoSts();
    case 57644: return ed_.RedoSts();
    case 57635:
    case 57634:
    case 57632: return ed_.GetSelLength() != 0;
    case 57637: {
      const QMimeData* m = QApplication::clipboard()->mimeData();
      return m && m->hasText();
    }
    case 57607:
    case 57609:
    case 57606:
    case 57642:
    case 32896:
    case 32946: return true;
    default: return std::nullopt;
  }
}

void CIntEditorView::resizeEvent(QResizeEvent*) {
  // The control is not in a layout, so it is stretched over the view by hand. There is no window
  // until Create() has succeeded.
  if (QWidget* w = ed_.window()) w->setGeometry(0, 0, width(), height());
}

void CIntEditorView::focusInEvent(QFocusEvent*) {
  if (ed_.window()) ed_.SetFocus();
}

// --- the template ---------------------------------------------------------------

CIntEditorDocs::~CIntEditorDocs() = default;

// Returns null if the control can't be created, and then nothing has been added to views_. Callers
// set the title after this, when the subwindow exists to show it.
CIntEditorView* CIntEditorDocs::Make() {
  auto* view = new CIntEditorView(host_);
  if (!view->Create()) {
    delete view;
    return nullptr;
  }
  views_.push_back(view);
  // Drops the view from the list however it is destroyed, so views_ keeps no dangling pointers.
  // The pointer is only compared, since the derived part is already gone when destroyed fires.
  // With guard_ as context, the connection ends when guard_ does.
  QObject::connect(view, &QObject::destroyed, &guard_, [this, view] {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  });
  if (host_.add_child) {
    QMdiSubWindow* sub = host_.add_child(view);
    if (sub) {
      // Closing the subwindow deletes it and the view inside it, which sets off the removal above.
      sub->setAttribute(Qt::WA_DeleteOnClose);
      sub->resize(600, 400);
      sub->show();
    }
  }
  return view;
}

CIntEditorView* CIntEditorDocs::NewDocument() {
  CIntEditorView* v = Make();
  if (!v) return nullptr;
  v->document().OnNewDocument();
  v->OnUpdate();
  v->ActivateEditor();
  return v;
}

CIntEditorView* CIntEditorDocs::OpenDocument(const std::string& native_path) {
  // Checked before Make so that an unreadable file doesn't leave an empty window behind.
  if (::access(native_path.c_str(), R_OK) != 0) return nullptr;
  CIntEditorView* v = Make();
  if (!v) return nullptr;
  v->OnUpdate();
  v->document().OnOpenDocument(native_path);
  v->ActivateEditor();
  return v;
}

// Untitled documents have an empty path and are passed over, so they never match. The comparison
// is textual, which is why Open normalises the path first.
CIntEditorView* CIntEditorDocs::Find(const std::string& native_path) const {
  for (CIntEditorView* v : views_)
    if (!v->document().path().empty() && same_path(v->document().path(), native_path)) return v;
  return nullptr;
}

void CIntEditorDocs::UpdateAllViews() {
  for (CIntEditorView* v : views_) v->OnUpdate();
}

// No file means a new untitled document, and the line is then ignored. A file that is already open
// is brought forward rather than loaded twice.
void CIntEditorDocs::Open(const std::optional<std::string>& file, int32_t line) {
  if (!file) {
    NewDocument();
    return;
  }
  // A backslash anywhere, or a colon as second character as in "C:/a.c", marks a Windows path that
  // needs converting. Anything else is taken as native.
  std::string native = file->find('\\') != std::string::npos || (file->size() > 1 && (*file)[1] == ':')
                           ? kzsys::to_native(*file)
                           : *file;
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(native, ec);
  // From /work, "src/../a.c" becomes "/work/a.c", so different spellings of a path reach the same
  // view. This is purely lexical: symbolic links are not resolved. On an error the path is used as
  // it is.
  if (!ec) native = abs.lexically_normal().string();
  if (CIntEditorView* v = Find(native)) {
    v->ActivateEditor();
    v->GoToLine(line, mark_lines);
    return;
  }
  CIntEditorView* v = OpenDocument(native);
  if (!v) return;
  if (v->document().modified() && !v->document().title().endsWith(QLatin1String(" *")))
    v->document().SetTitle(v->document().title() + QStringLiteral(" *"));
  v->GoToLine(line, mark_lines);
}

}  // namespace kzanaintedit
