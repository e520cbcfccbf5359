// kzdbgui/wnd_template.h: the window framework of the debugger windows on
// the host's MDI area. Per window kind one CDebWndTemplateQt (the core's
// CDebWndTemplate) owns the document template of the kind, opens and finds
// the kind's windows and passes every request to their documents; a
// document (CCmnDoc) has one or more views in one frame (CCmnFrame).
// Documents and frames are made by the document template. A document leaves
// its template when its last frame closes and is freed when the last of its
// frames is destroyed, after their views: no view outlives its document.
#pragma once

#include <QFont>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kzdbg/win_updater.h"

class QPoint;
class QWidget;
class CCmnDoc;
class CCmnFrame;
class CDebWndTemplateQt;

// How a kind's windows are made: its document, its frame (null: a plain
// CCmnFrame) and a view of a document in a frame.
struct DebWndClasses {
  std::function<CCmnDoc*()> document;
  std::function<CCmnFrame*()> frame;
  std::function<QWidget*(CCmnDoc*, CCmnFrame*)> view;
};

// The document template of one kind; documents in opening order.
class CSharedMultiDocTemplate {
 public:
  CSharedMultiDocTemplate(CDebWndTemplateQt* owner, uint32_t resourceId, DebWndClasses classes);
  ~CSharedMultiDocTemplate();
  CSharedMultiDocTemplate(const CSharedMultiDocTemplate&) = delete;
  CSharedMultiDocTemplate& operator=(const CSharedMultiDocTemplate&) = delete;

  // A new document with its frame and view: OnNewDocument for a null name,
  // else OnOpenDocument and SetPathName. Null when any step failed (nothing
  // stays made) or there is no MDI area.
  CCmnDoc* OpenDocumentFile(const char* name, bool visible);
  const std::vector<CCmnDoc*>& Documents() const { return documents_; }
  uint32_t ResourceId() const { return resourceId_; }
  const DebWndClasses& Classes() const { return classes_; }
  // The last frame of a document is closed or gone: the document leaves
  // the list (it is freed with the last frame holding it); true when it
  // was listed.
  bool ReleaseDocument(CCmnDoc* doc);

 private:
  CDebWndTemplateQt* owner_;
  uint32_t resourceId_;
  DebWndClasses classes_;
  std::vector<CCmnDoc*> documents_;
};

class CCmnDoc {
 public:
  CCmnDoc() = default;
  virtual ~CCmnDoc();
  CCmnDoc(const CCmnDoc&) = delete;
  CCmnDoc& operator=(const CCmnDoc&) = delete;

  virtual void GetName(std::string& out) const { out = m_strName; }
  // Base: every view repaints; 1.
  virtual int Update(DebWndRequest* request);
  virtual int Execute(DebWndRequest*) { return 0; }
  virtual int Query(DebWndRequest*) { return 0; }
  // Windows hand their state to CDebSetting::SaveWndInfo here.
  virtual int SaveState() { return 0; }
  virtual std::string GetTipText(const QPoint* point);
  // 1 for a null name or the same name without regard to case.
  virtual int IsSameName(const char* name);
  virtual void SetDocFlag(uint32_t word) { m_nDocFlag = word; }
  virtual int OnNewDocument();
  virtual int OnOpenDocument(const char* path);
  // The title becomes the file's title.
  virtual void SetPathName(const char* path);
  // The document has left its template (its last frame closed): what must
  // not wait for the views' end (files let go, state handed to the next
  // window of the kind).
  virtual void OnClosed() {}

  uint32_t GetKind() const { return m_nKind; }
  void SetKind(uint32_t kind) { m_nKind = kind; }
  const QString& GetTitle() const { return title_; }
  void SetTitle(const QString& title);
  // The views' font, or null when the document has no face.
  QFont* CreateViewFont();
  // Brings the document's frames to the front.
  void ActivateFrames();
  // The close bookkeeping: the state saved, the template unregistered, and
  // for a source window the common module told.
  void CloseWindowState();
  // The file-close command (0xE102).
  void OnFileClose();

  // Views and their frames, and the template that made the document.
  void AddView(QWidget* view, CCmnFrame* frame);
  // Forgets the views that lie in the frame (while they still exist).
  void RemoveViewsOf(CCmnFrame* frame);
  // The frame closes: it and its views get no more requests, and with the
  // last open frame the document leaves its template (it is no longer
  // found) but lives until the frames holding it are destroyed.
  void FrameClosed(CCmnFrame* frame);
  // The frame is destroyed (its views before it): the document goes with
  // the last frame that holds it.
  void RemoveFrame(CCmnFrame* frame);
  // Its template lets go of the document: it is freed with the last frame
  // that holds it, at once when none does.
  void Release();
  void RemoveView(QWidget* view);
  const std::vector<QWidget*>& Views() const { return views_; }
  // The open frames.
  const std::vector<CCmnFrame*>& Frames() const { return frames_; }
  CCmnFrame* FirstFrame() const;
  CDebWndTemplateQt* Template() const { return template_; }
  void SetTemplate(CDebWndTemplateQt* t) { template_ = t; }

  int32_t m_nFontSize = 0;
  std::string m_szFontFace;
  uint32_t m_nKind = 0;
  uint32_t m_nDocFlag = 0;
  std::string m_strName;
  std::unique_ptr<QFont> m_font;

 private:
  bool checkFileOpens(const char* path);
  std::vector<QWidget*> views_;
  std::vector<CCmnFrame*> frames_;
  // The frames not yet destroyed, closed ones included.
  std::vector<CCmnFrame*> holders_;
  bool released_ = false;
  QString title_;
  CDebWndTemplateQt* template_ = nullptr;
};

class CDebWndTemplateQt : public CDebWndTemplate {
 public:
  // Without classes the kind has no document template: Open answers 1 and
  // opens nothing.
  explicit CDebWndTemplateQt(uint32_t kind);
  CDebWndTemplateQt(uint32_t kind, DebWndClasses classes);
  ~CDebWndTemplateQt() override;

  using CDebWndTemplate::Open;
  int Open(int first, const char* name, DebWndRequest* param) override;
  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;
  const char* GetName() const override { return m_strName.c_str(); }
  void Close(const char* name) override;
  virtual CCmnDoc* FindDocument(const char* name);
  virtual CCmnFrame* FindFrame(const char* name);

  // Gives the kind its window classes (a new document template).
  void SetClasses(DebWndClasses classes);
  CSharedMultiDocTemplate* DocTemplate() const { return m_pDocTemplate.get(); }
  DebWndRequest* OpenParam() const { return m_pOpenParam; }
  void ClearOpenParam() { m_pOpenParam = nullptr; }

 private:
  std::unique_ptr<CSharedMultiDocTemplate> m_pDocTemplate;
  DebWndRequest* m_pOpenParam = nullptr;
  std::string m_strName;
};

// The factory of the nineteen kinds' templates (SetWndTemplateFactory) and
// its installation with the hooks the framework gives the core.
CDebWndTemplate* MakeDebWndTemplate(uint32_t kind);
// The window classes a kind's template is made with (registered by the
// windows' own files), or null.
const DebWndClasses* DebWndClassesOf(uint32_t kind);
void RegisterDebWndClasses(uint32_t kind, DebWndClasses classes);
void InstallDebWindows();
// The kind's template of the debugger core (made on first use), or null.
CDebWndTemplateQt* DebWndTemplateOf(uint32_t kind);
