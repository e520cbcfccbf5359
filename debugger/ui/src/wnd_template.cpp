// The window templates, the document template and the common document.
#include "kzdbgui/wnd_template.h"

#include <QMdiArea>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "deb_settings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/setup_text.h"
#include "kzdbgui/asmwnd.h"
#include "kzdbgui/memwnd.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/srcwnd.h"
#include "kzdbgui/covwnd.h"
#include "kzdbgui/rchkwnd.h"
#include "kzdbgui/rmemwnd.h"
#include "kzdbgui/objwnd.h"
#include "kzdbgui/trcwnd.h"
#include "kzsys/drives.h"
#include "kzui/frame.h"
#include "symbols/sources.h"
#include "window_views.h"

namespace {

// Opens, finds, updates and closes the debugger's windows. A kind's template looks for an open
// document first, and otherwise has its document template build document, view and frame together.
// The document then carries the title, the font and the lists of views and frames. Two frame lists
// decide its lifetime: when frames_ runs empty the document is closed, and when holders_ runs
// empty as well it deletes itself. InstallDebWindows puts in the factory and the hooks, so it has
// to run before templates are asked for.
constexpr uint32_t kStrFailedToOpen = 61700;

QString text(const std::string& s) { return QString::fromUtf8(s.data(), int(s.size())); }

}  // namespace

// ---- CSharedMultiDocTemplate -----------------------------------------------------------------

CSharedMultiDocTemplate::CSharedMultiDocTemplate(CDebWndTemplateQt* owner, uint32_t resourceId, DebWndClasses classes)
    : owner_(owner), resourceId_(resourceId), classes_(std::move(classes)) {}

CSharedMultiDocTemplate::~CSharedMultiDocTemplate() {
  // Frames still open outlive the template only as plain windows; a
  // document goes with the last of its frames, after their views.
  const std::vector<CCmnDoc*> docs = std::move(documents_);
  // The list is emptied before the documents are released, so a lookup made while they go finds
  // nothing in this template.
  documents_.clear();
  for (CCmnDoc* d : docs) {
    for (CCmnFrame* f : d->Frames()) {
      f->SetDocument(nullptr);
      // A kind of -1 marks a frame as no longer a debugger window; the activeKind hook passes such
      // a frame over.
      f->m_nKind = -1;
      f->deleteLater();
    }
    d->Release();
  }
}

// Returns null on failure, and the unique_ptr then frees the half-built document. On success the
// document is released from it and from then on lives by its frame lists.
CCmnDoc* CSharedMultiDocTemplate::OpenDocumentFile(const char* name, bool visible) {
  kzui::MainFrame* main = kzui::main_frame();
  if (!main || !main->mdi() || !classes_.document || !classes_.view) return nullptr;
  std::unique_ptr<CCmnDoc> doc(classes_.document());
  if (!doc) return nullptr;
  doc->SetTemplate(owner_);
  // The kind must be set before the document is opened, because OnNewDocument and OnOpenDocument
  // choose the font and the title by it. A kind the document already has is kept.
  if (!doc->GetKind()) doc->SetKind(owner_->GetKind());
  if (name) {
    if (!doc->OnOpenDocument(name)) return nullptr;
    doc->SetPathName(name);
  } else if (!doc->OnNewDocument()) {
    return nullptr;
  }
  CCmnFrame* frame = classes_.frame ? classes_.frame() : new CCmnFrame;
  if (!frame) return nullptr;
  if (frame->GetKind() == 0) frame->SetKind(owner_->GetKind());
  if (name && !IsSingleKind(owner_->GetKind())) frame->SetName(0, name);
  frame->SetDocument(doc.get());
  QWidget* view = classes_.view(doc.get(), frame);
  if (!view) {
    delete frame;
    return nullptr;
  }
  // The document is listed before the frame is created, so FindDocument already finds it while the
  // window comes up. A failed Create takes it off again.
  documents_.push_back(doc.get());
  doc->AddView(view, frame);
  if (!frame->Create(main->mdi(), view, doc->GetTitle())) {
    documents_.pop_back();
    frame->SetDocument(nullptr);
    frame->m_nKind = -1;
    delete frame;
    return nullptr;
  }
  if (!visible) frame->hide();
  return doc.release();
}

// Only takes the document off the list and does not delete it. The answer tells FrameClosed
// whether the document was still listed.
bool CSharedMultiDocTemplate::ReleaseDocument(CCmnDoc* doc) {
  const auto it = std::find(documents_.begin(), documents_.end(), doc);
  if (it == documents_.end()) return false;
  documents_.erase(it);
  return true;
}

// ---- CCmnDoc ---------------------------------------------------------------------------------

CCmnDoc::~CCmnDoc() = default;

int CCmnDoc::Update(DebWndRequest*) {
  for (QWidget* v : views_) v->update();
  return 1;
}

std::string CCmnDoc::GetTipText(const QPoint*) { return std::string(); }

// A null name matches any document, which is how FindDocument(nullptr) comes to return the first
// one of a kind.
int CCmnDoc::IsSameName(const char* name) {
  if (!name) return 1;
  return SetupSameText(name, m_strName) ? 1 : 0;
}

// For windows opened without a name. Without settings there is neither font nor title, so the
// opening fails.
int CCmnDoc::OnNewDocument() {
  CDebSetting* s = DebSettings();
  if (!s) return 0;
  s->GetWndFont(m_nKind, &m_nFontSize, &m_szFontFace, m_strName.c_str());
  QString title = text(CoreString(s->GetWndTitleId(m_nKind)));
  if (!IsSingleKind(m_nKind)) title += ":" + text(m_strName);
  SetTitle(title);
  return 1;
}

int CCmnDoc::OnOpenDocument(const char* path) {
  CDebSetting* s = DebSettings();
  if (!s) return 0;
  m_strName = path ? path : "";
  s->GetWndFont(m_nKind, &m_nFontSize, &m_szFontFace, m_strName.c_str());
  // A source window is refused here, before any view or frame is made, when its file cannot be
  // read.
  if (IsSourceKind(m_nKind) && !checkFileOpens(path)) return 0;
  if (IsSingleKind(m_nKind) || !IsSourceKind(m_nKind)) {
    // Windows other than source windows never touch a file; their title is
    // the kind's.
    QString title = text(CoreString(s->GetWndTitleId(m_nKind)));
    if (!IsSingleKind(m_nKind)) title += ":" + text(m_strName);
    SetTitle(title);
  }
  return 1;
}

bool CCmnDoc::checkFileOpens(const char* path) {
  // A native path (a source named by the debug information) as it is.
  const std::string native = path && path[0] == '/' ? std::string(path) : kzsys::to_native(path ? path : "");
  if (std::FILE* f = native.empty() ? nullptr : std::fopen(native.c_str(), "rb")) {
    std::fclose(f);
    return true;
  }
  CoreUi().messageBox(CoreString(kStrFailedToOpen) + "\n" + (path ? path : ""), kBoxOk, 0);
  return false;
}

// Runs after OnOpenDocument and replaces the title it set: "C:\src\main.c" becomes "main.c". A
// single kind keeps the title of its kind.
void CCmnDoc::SetPathName(const char* path) {
  if (IsSingleKind(m_nKind)) return;
  std::string p = path ? path : "";
  const size_t cut = p.find_last_of("\\/");
  SetTitle(text(cut == std::string::npos ? p : p.substr(cut + 1)));
}

void CCmnDoc::SetTitle(const QString& title) {
  title_ = title;
  for (CCmnFrame* f : frames_) f->setWindowTitle(title);
}

// The document owns the font, and the next call destroys it, so callers must not keep an older
// pointer. Null means that no face is set.
QFont* CCmnDoc::CreateViewFont() {
  m_font.reset();
  if (m_szFontFace.empty()) return nullptr;
  m_font = std::make_unique<QFont>(text(m_szFontFace));
  // The size is kept in tenths of a point: 105 gives 10.5 points.
  m_font->setPointSizeF(m_nFontSize / 10.0);
  return m_font.get();
}

void CCmnDoc::ActivateFrames() {
  for (CCmnFrame* f : frames_) {
    if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
    if (f->isMinimized()) f->showNormal();
    f->raise();
  }
}

// Kinds with bit 0x1000 are unregistered by kind alone. The others are unregistered by kind and
// name, and a notice that the source was closed follows.
void CCmnDoc::CloseWindowState() {
  SaveState();
  CDebCore* core = GetDebCore();
  if (!core) return;
  if (m_nKind & 0x1000) {
    core->winUpdater.WinMgrUnregisterWindow(m_nKind);
    return;
  }
  core->winUpdater.WinMgrUnregisterSource(m_nKind, m_strName.c_str());
  char found[1024] = "";
  std::string path = m_strName;
  // The path found by the source search is reported when there is one; otherwise the name the
  // document was opened with is used.
  if (!m_strName.empty() && srcFindFile(m_strName.c_str(), found) == 0 && found[0]) path = found;
  DebInfoRecord rec{};
  rec.word0 = -1;
  std::snprintf(rec.path, sizeof rec.path, "%s", path.c_str());
  rec.line = 0xFFFFFFFFu;
  // The record lives on this stack frame, so its address is good only during the call.
  NotifyDebuggerInfo(kDebInfoSourceClosed, YiWord(&rec));
}

void CCmnDoc::OnFileClose() {
  // Closing a frame can take it out of frames_ and may even end the document, so the loop runs
  // over a copy.
  for (CCmnFrame* f : std::vector<CCmnFrame*>(frames_)) f->CloseFrame();
}

// A frame may bring several views, such as the panes of a split window, so each view is added but
// the frame is listed once.
void CCmnDoc::AddView(QWidget* view, CCmnFrame* frame) {
  views_.push_back(view);
  if (std::find(frames_.begin(), frames_.end(), frame) == frames_.end()) frames_.push_back(frame);
  if (std::find(holders_.begin(), holders_.end(), frame) == holders_.end()) holders_.push_back(frame);
}

void CCmnDoc::RemoveViewsOf(CCmnFrame* frame) {
  views_.erase(std::remove_if(views_.begin(), views_.end(), [frame](QWidget* v) { return FrameOfView(v) == frame; }),
               views_.end());
}

// Closing the last frame takes the document off its template's list and calls OnClosed once. The
// document is not deleted here, because frames in holders_ may still point at it.
void CCmnDoc::FrameClosed(CCmnFrame* frame) {
  frames_.erase(std::remove(frames_.begin(), frames_.end(), frame), frames_.end());
  RemoveViewsOf(frame);
  if (!frames_.empty()) return;
  views_.clear();
  // released_ is tested first, so a document already let go by the template's destructor does not
  // touch template_ again.
  if (released_ || !template_ || !template_->DocTemplate() || !template_->DocTemplate()->ReleaseDocument(this)) return;
  released_ = true;
  OnClosed();
}

// The document may be deleted by this call, so the caller must not use it afterwards.
void CCmnDoc::RemoveFrame(CCmnFrame* frame) {
  holders_.erase(std::remove(holders_.begin(), holders_.end(), frame), holders_.end());
  FrameClosed(frame);
  if (released_ && holders_.empty()) delete this;
}

// The template's way of letting a document go. If frames still hold it, the last RemoveFrame
// deletes it instead, since released_ is now set.
void CCmnDoc::Release() {
  released_ = true;
  frames_.clear();
  views_.clear();
  OnClosed();
  if (holders_.empty()) delete this;
}

void CCmnDoc::RemoveView(QWidget* view) { views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end()); }

CCmnFrame* CCmnDoc::FirstFrame() const { return frames_.empty() ? nullptr : frames_.front(); }

// ---- CDebWndTemplateQt -----------------------------------------------------------------------

CDebWndTemplateQt::CDebWndTemplateQt(uint32_t kind) : CDebWndTemplate(kind) {}

CDebWndTemplateQt::CDebWndTemplateQt(uint32_t kind, DebWndClasses classes) : CDebWndTemplate(kind) {
  SetClasses(std::move(classes));
}

CDebWndTemplateQt::~CDebWndTemplateQt() = default;

// Replacing the document template destroys the former one, which detaches its frames and releases
// its documents.
void CDebWndTemplateQt::SetClasses(DebWndClasses classes) {
  CDebSetting* s = DebSettings();
  m_pDocTemplate = std::make_unique<CSharedMultiDocTemplate>(this, s ? s->GetWndIconId(GetKind()) : 0, std::move(classes));
}

// Answers 1 when a window was opened or brought forward, and also when the kind has no document
// template and there is nothing to open. 0 means that the opening failed.
int CDebWndTemplateQt::Open(int, const char* name, DebWndRequest* param) {
  if (!m_pDocTemplate) return 1;
  // Held for the document and view to read while they are being built. It belongs to the caller,
  // so it is reset once the opening is done.
  m_pOpenParam = param;
  if (CCmnDoc* d = FindDocument(name)) {
    d->ActivateFrames();
    if (param) {
      // An open window gets the parameter wrapped in a request of code 2, with the caller's
      // request in pExtra.
      DebWndRequest r;
      r.nCode = 2;
      r.pExtra = param;
      d->Update(&r);
    }
    m_pOpenParam = nullptr;
    return 1;
  }
  CDebCore* core = GetDebCore();
  if (!core) return 0;
  m_strName = name ? name : "";
  // The window is registered before it is built, and the two branches at the end take the
  // registration back if building fails.
  core->winUpdater.WinMgrRegisterWindow(this);
  // Only source windows keep a per-file entry.
  if (name && IsSourceKind(GetKind())) core->debSetting.FindOrAddSrcEntry(name);
  CCmnDoc* d = m_pDocTemplate->OpenDocumentFile(name, true);
  m_pOpenParam = nullptr;
  if (d) return 1;
  if (name && IsSourceKind(GetKind())) core->winUpdater.WinMgrUnregisterSource(GetKind(), name);
  else core->winUpdater.WinMgrUnregisterWindow(GetKind());
  return 0;
}

// Without a connected target nothing is passed on and the answer is 1, the same as for a kind with
// no open window. Otherwise the first document alone gets the request.
int CDebWndTemplateQt::Update(DebWndRequest* request) {
  CDebCore* core = GetDebCore();
  if (!core || !core->IsConnected()) return 1;
  CCmnDoc* d = FindDocument(nullptr);
  return d ? d->Update(request) : 1;
}

int CDebWndTemplateQt::Execute(DebWndRequest* request) {
  // The font of a kind reaches every window of it (all source files).
  if (request && request->nCode == 6 && m_pDocTemplate) {
    int answer = 0;
    // Works on a copy of the list, so a document that closes during its Execute does not upset the
    // loop. The answer is that of the last document, or 0 if there is none.
    const std::vector<CCmnDoc*> docs = m_pDocTemplate->Documents();
    for (CCmnDoc* d : docs) answer = d->Execute(request);
    return answer;
  }
  CCmnDoc* d = FindDocument(nullptr);
  return d ? d->Execute(request) : 0;
}

int CDebWndTemplateQt::Query(DebWndRequest* request) {
  // Code 1 saves the state of the document named in pszText; the other codes go to the first
  // document.
  if (request && request->nCode == 1) {
    CCmnDoc* d = FindDocument(request->pszText);
    return d ? d->SaveState() : 0;
  }
  CCmnDoc* d = FindDocument(nullptr);
  return d ? d->Query(request) : 0;
}

CCmnDoc* CDebWndTemplateQt::FindDocument(const char* name) {
  if (!m_pDocTemplate) return nullptr;
  for (CCmnDoc* d : m_pDocTemplate->Documents())
    if (d->IsSameName(name)) return d;
  return nullptr;
}

// Goes through the document's first view, so a document without views has no frame to give.
CCmnFrame* CDebWndTemplateQt::FindFrame(const char* name) {
  CCmnDoc* d = FindDocument(name);
  if (!d || d->Views().empty()) return nullptr;
  return FrameOfView(d->Views().front());
}

void CDebWndTemplateQt::Close(const char* name) {
  if (CCmnFrame* f = FindFrame(name)) f->CloseFrame();
}

// ---- Factory ---------------------------------------------------------------------------------

CDebWndTemplate* MakeDebWndTemplate(uint32_t kind) {
  // The kinds tested here have template classes of their own and do not reach the lookup in the
  // class table below.
  if (kind == kWndSource) return new CSrcWndTemplate;
  if (kind == kWndDisasm) return new CDAsmWndTemplate;
  if (kind == kWndMemory) return new CMemWndTemplate;
  if (kind == kWndTrace) return new CTrcWndTemplate;
  if (kind == kWndCoverage) return new CCovWndTemplate;
  if (kind == kWndRealtimeMemory) return new CRMemWndTemplate;
  if (kind == kWndRtosObjects) return new CObjWndTemplate;
  if (kind == kWndRamChecker) return new CRChkWndTemplate;
  if (const DebWndClasses* c = DebWndClassesOf(kind)) return new CDebWndTemplateQt(kind, *c);
  // A kind without classes still gets a template, but one without a document template: its Open
  // answers 1 and shows nothing.
  return new CDebWndTemplateQt(kind);
}

CDebWndTemplateQt* DebWndTemplateOf(uint32_t kind) {
  CDebCore* core = GetDebCore();
  if (!core) return nullptr;
  // The templates are created first, so that the lookup can find one even before any window was
  // opened.
  core->winUpdater.CreateWindowClasses();
  return dynamic_cast<CDebWndTemplateQt*>(core->winUpdater.Template(kind));
}

void InstallDebWindows() {
  // The factory is set on each call, whereas the hooks below are set only while empty, so hooks
  // installed earlier stay.
  SetWndTemplateFactory(&MakeDebWndTemplate);
  // A reopened memory window gets its second pane back.
  if (!WndLayoutHooksOf().restoreSplit)
    WndLayoutHooksOf().restoreSplit = [](uint32_t kind, const DebMemWndState& state) {
      CDebWndTemplateQt* t = DebWndTemplateOf(kind);
      auto* f = t ? dynamic_cast<CSplitFrame*>(t->FindFrame(nullptr)) : nullptr;
      // The state is handed over before the split, because splitting the row is what makes the
      // second pane. A frame that already has two rows is left as it is.
      if (kind == kWndMemory) MemPrepareSecondPane(state);
      if (f && f->RowCount() < 2) f->SplitRow(state.splitRow);
    };
  // A reopened coverage window gets its units, tops and second pane back.
  if (!WndLayoutHooksOf().openCoverage) WndLayoutHooksOf().openCoverage = &OpenCovWindow;
  WinUpdaterHooks& h = WinUpdaterHooksOf();
  if (!h.forgetSource)
    h.forgetSource = [](const char* name) {
      if (CDebSetting* s = DebSettings()) s->RemoveSrcEntry(name);
    };
  // Source windows unbind their units while a program loads.
  if (!h.programLoading)
    h.programLoading = [] {
      if (auto* t = dynamic_cast<CSrcWndTemplate*>(DebWndTemplateOf(kWndSource))) t->ResetAllUnits();
    };
  if (!h.activeKind)
    h.activeKind = []() -> int {
      kzui::MainFrame* main = kzui::main_frame();
      if (!main || !main->mdi()) return -1;
      auto* f = dynamic_cast<CCmnFrame*>(main->mdi()->activeSubWindow());
      return f && f->m_nKind != -1 ? int(f->m_nKind) : -1;
    };
}

// The null name reuses the first open window of the kind. Such a window receives this request
// inside one of code 2; a new one can read it as the open parameter.
int OpenWindowAt(CDebWndTemplateQt* t, const TargetAddress& at) {
  DebWndRequest param;
  param.nCode = 4;
  param.addr2 = at;
  return t->Open(0, nullptr, &param);
}

// Codes 0 and 3 are the ones that open a window. False means that the code was not one of them;
// true does not tell whether the opening worked.
bool OpenClosedWindow(CDebWndTemplateQt* t, const DebWndRequest& r) {
  if (r.nCode == 0) t->Open(0, nullptr, nullptr);
  else if (r.nCode == 3) OpenWindowAt(t, r.addr);
  else return false;
  return true;
}
