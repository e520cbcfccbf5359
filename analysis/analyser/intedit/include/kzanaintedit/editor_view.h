// The internal editor: documents (CIntEditorDoc) shown in views
// (CIntEditorView) that host the editor control (bin/editctl.so, made by
// its class id through CYiiEd2) as child 851. The view gives the control
// the keyword files and the help file at creation, applies the settings
// record at every update, routes the edit and print commands and marks the
// title with " *" on the first change. CIntEditorDocs is the document
// template: it makes documents and views and finds an open one by path;
// it is the internal side of OpenFileAtLine.
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kzanalyser/editor.h"
#include "kzanalyser/state.h"
#include "kzanalyser/yiied2.h"

class QMdiSubWindow;

namespace kzanaintedit {

class CIntEditorView;

struct IntEditorViewHost {
  kzanalyser::IntEditorSettings* settings = nullptr;
  std::string tool_root;                     // native
  const std::string* user_func_file = nullptr;  // native
  bool english = true;
  kzui::ControlSite* site = nullptr;
  // The frame's MDI child for a view (the frame owns it then).
  std::function<QMdiSubWindow*(QWidget* view)> add_child;
  // After a save while a project is open.
  std::function<void()> rebuild_project;
  std::function<QString(int)> text;
  // The failure box of a view whose control cannot be made (2670).
  std::function<void(const QString&)> warn;
};

class CIntEditorDoc {
 public:
  explicit CIntEditorDoc(CIntEditorView* view) : view_(view) {}
  bool OnNewDocument();
  // False when the file cannot be read (nothing opened).
  bool OnOpenDocument(const std::string& native_path);
  bool OnSaveDocument(const std::string& native_path);
  const std::string& path() const { return path_; }
  const QString& title() const { return title_; }
  void SetTitle(const QString& t);
  bool modified() const { return modified_; }
  void SetModifiedFlag(bool m) { modified_ = m; }
  CIntEditorView* view() const { return view_; }

 private:
  CIntEditorView* view_;
  std::string path_;
  QString title_;
  bool modified_ = false;
};

class CIntEditorView : public QWidget {
 public:
  explicit CIntEditorView(IntEditorViewHost& host);
  ~CIntEditorView() override;
  // The control as child 851; false (after box 2670) when it cannot be made.
  bool Create();
  kzanalyser::CYiiEd2& control() { return ed_; }
  CIntEditorDoc& document() { return doc_; }
  void ApplyEditorSettings(kzanalyser::IntEditorSettings& record);
  void OnUpdate() { ApplyEditorSettings(*host_.settings); }
  void ActivateEditor();
  void GoToLine(int32_t line, bool mark);
  // The view's commands: true when handled; enabled() its rule.
  bool OnCommand(uint32_t id);
  std::optional<bool> Enabled(uint32_t id);
  // The control's Change event.
  void OnChange();
  // After the document's save: the project window is rebuilt.
  void Saved();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  class Events;
  IntEditorViewHost& host_;
  kzanalyser::CYiiEd2 ed_;
  CIntEditorDoc doc_{this};
  std::unique_ptr<Events> events_;
  uint32_t cookie_ = 0;
};

class CIntEditorDocs : public kzanalyser::AnaEditorOpener {
 public:
  explicit CIntEditorDocs(IntEditorViewHost host) : host_(std::move(host)) {}
  ~CIntEditorDocs() override;
  // A new empty document; null when its view cannot be made.
  CIntEditorView* NewDocument();
  // The file in a new document; null when it cannot be read or shown.
  CIntEditorView* OpenDocument(const std::string& native_path);
  // The open document of a path (compared without regard to case).
  CIntEditorView* Find(const std::string& native_path) const;
  // Every view applies the settings again.
  void UpdateAllViews();
  const std::vector<CIntEditorView*>& views() const { return views_; }
  IntEditorViewHost& host() { return host_; }
  // OpenFileAtLine's internal editor: the file (a Windows or native path)
  // shown at the line, a new empty document without a file.
  void Open(const std::optional<std::string>& file, int32_t line) override;
  bool mark_lines = false;  // set while a message line is opened

 private:
  CIntEditorView* Make();
  IntEditorViewHost host_;
  std::vector<CIntEditorView*> views_;
  QObject guard_;  // ends the views' connections with the template
};

}  // namespace kzanaintedit
