// The class windows on the main frame: the class hierarchy
// ("CClassGraphDoc"), the class list ("CClassListDoc"), the windows of one
// class (summary, inheritance, usage, friends), the namespace list
// ("CNamespaceDoc") and the namespace contents, over one class model and
// namespace model; the program's side of them (texts and boxes through
// the frame, the menus, the editor, the save dialog, the class source
// request) and the commands of the active class window.
#pragma once

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "kzanalyser/class_views.h"
#include "kzui/commands.h"

namespace kzanalyser {

class CMainFrame;
class ClassViews;
class AnalysisViews;

class FrameClassHost : public ClassViewHost {
 public:
  explicit FrameClassHost(ClassViews& views) : views_(views) {}
  std::string Text(int id) override;
  int Box(int kind, int id, const std::string& text) override;
  bool Japanese() override;
  void FramePrinting(bool on) override;
  bool BitmapFileName(const std::string& proposed, std::string& path) override;
  std::string ProjectFile() override;
  void RunMenu(QMenu& menu, const QPoint& global) override;
  void OpenFile(const std::string& path, int32_t line) override;
  void ClassSource(uint32_t class_id) override;
  void OpenClassView(uint32_t command) override;
  kzsettings::Profile* Profile() override;

 protected:
  ClassViews& views_;
};

class ClassViews : public kzui::CommandTarget {
 public:
  ClassViews(CMainFrame& frame, ClassModel& classes, NamespaceModel& namespaces);
  ~ClassViews() override;
  // Opens (or activates) the window of the document class; null when it
  // is not opened (its box shown) or the class is not one of these.
  QWidget* Open(const std::string& doc_class);
  // The summary (32958), inheritance, usage or friend (32961) window of
  // the hierarchy's current class; an open one of the same class is
  // activated.
  QWidget* OpenClassView(uint32_t command);
  // The contents window of the namespace list's chosen namespace.
  QWidget* OpenNamespaceContents();
  // Closes every class window (before the analysis is loaded again).
  void CloseAll();
  // Closes the window that holds the widget (its document).
  void Close(QWidget* view);

  CMainFrame& frame() { return frame_; }
  ClassModel& classes() { return classes_; }
  CClassGraphDoc* doc() const { return doc_.get(); }
  CClassGraphView* graph() const { return graph_; }
  CClassListView* class_list() const { return list_; }
  CNameSpaceView* namespace_list() const { return ns_list_; }
  QWidget* ActiveView() const;
  // The program-wide maximum picture extent of the hierarchy.
  int32_t max_extent = 300000;
  // The analysis windows over the same loaded analysis (the class source
  // request's charts; what the hierarchy frees as the last analysis
  // window). Null: the frame's.
  AnalysisViews* analysis = nullptr;
  AnalysisViews* analysis_views() const;
  // The host; a test aid may put its own in its place before a window
  // opens.
  std::unique_ptr<FrameClassHost> host;

  bool on_cmd_msg(uint32_t id, int32_t code, void* extra, kzui::HandlerInfo* info) override;

 private:
  QWidget* Show(QWidget* view, const std::string& doc_class);
  bool Activate(QWidget* view);
  void EnsureDoc();
  CMainFrame& frame_;
  ClassModel& classes_;
  NamespaceModel& namespaces_;
  std::unique_ptr<CClassGraphDoc> doc_;
  CClassGraphView* graph_ = nullptr;
  CClassListView* list_ = nullptr;
  CNameSpaceView* ns_list_ = nullptr;
  std::vector<QPointer<ClassWindow>> class_windows_;
  std::vector<QPointer<CNameSpaceContentsView>> contents_;
  int friend_views_ = 0;  // friend lists open
};

}  // namespace kzanalyser
