// anaview's small document/view layer: one CDocTemplate per kind of view
// (its document class), documents that tell all their views of a change
// (UpdateAllViews), and each view in an MDI child of the main frame. A
// template without a view maker shows a placeholder labelled by its
// document class.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMdiSubWindow;
class QWidget;

namespace kzui {
class MainFrame;
}

namespace kzanalyser {

class CDocTemplate;
class CDocument;

// A view that hears of its document's changes.
class AnaView {
 public:
  virtual ~AnaView() = default;
  // sender: the view that made the change (null: the document itself).
  virtual void OnUpdate(QWidget* sender, int64_t hint) = 0;
};

class CDocument {
 public:
  CDocument(CDocTemplate& owner, std::string title) : owner_(owner), title_(std::move(title)) {}
  virtual ~CDocument() = default;
  CDocTemplate& doc_template() const { return owner_; }
  const std::string& title() const { return title_; }
  // The document's views, in the order they were made.
  const std::vector<QWidget*>& views() const { return views_; }
  // Every view but the sender that is an AnaView hears OnUpdate.
  void UpdateAllViews(QWidget* sender, int64_t hint = 0);

 private:
  friend class CDocTemplate;
  CDocTemplate& owner_;
  std::string title_;
  std::vector<QWidget*> views_;
};

class CDocTemplate {
 public:
  using ViewMaker = std::function<QWidget*(CDocument&)>;
  CDocTemplate(kzui::MainFrame& frame, std::string doc_class, ViewMaker make_view = {});
  ~CDocTemplate();
  const std::string& doc_class() const { return doc_class_; }
  void set_view_maker(ViewMaker make_view) { make_view_ = std::move(make_view); }
  // A new document with its view in an MDI child, which becomes active;
  // the title defaults to the document class.
  CDocument* OpenDocument(const std::string& title = {});
  // The first document for which match says yes (every one when null).
  CDocument* FindDocument(const std::function<bool(const CDocument&)>& match = {}) const;
  // Activates the frame of the document's first view; false without one.
  bool ActivateDocument(const CDocument& doc) const;
  // Closes every document with its views.
  void CloseAllDocuments();
  const std::vector<std::unique_ptr<CDocument>>& documents() const { return documents_; }
  // The MDI child of a view (null for none).
  static QMdiSubWindow* ChildOf(QWidget* view);

 private:
  void ViewGone(QWidget* view);
  kzui::MainFrame& frame_;
  std::string doc_class_;
  ViewMaker make_view_;
  std::vector<std::unique_ptr<CDocument>> documents_;
};

// Closes the documents of every template but the one kept (null: all).
void CloseAllDocumentsExcept(const std::vector<CDocTemplate*>& templates, const CDocTemplate* kept);

}  // namespace kzanalyser
