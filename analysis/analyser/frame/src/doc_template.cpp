// The document templates, their documents and the views' MDI children.
#include "kzanalyser/doc_template.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

#include "kzui/frame.h"

namespace kzanalyser {

// Passes the hint on to the views other than the sender; a null sender leaves none out. A view
// that is no AnaView, such as the placeholder label of OpenDocument, is skipped.
void CDocument::UpdateAllViews(QWidget* sender, int64_t hint) {
  // A view may close another one while it updates: walk a copy.
  const std::vector<QWidget*> views = views_;
  // The copy may still hold a view closed by an earlier OnUpdate, so the pointer is looked up in
  // views_ before the cast reads the object.
  for (QWidget* v : views)
    if (v != sender && std::find(views_.begin(), views_.end(), v) != views_.end())
      if (auto* listener = dynamic_cast<AnaView*>(v)) listener->OnUpdate(sender, hint);
}

CDocTemplate::CDocTemplate(kzui::MainFrame& frame, std::string doc_class, ViewMaker make_view)
    : frame_(frame), doc_class_(std::move(doc_class)), make_view_(std::move(make_view)) {}

CDocTemplate::~CDocTemplate() {
  // The children may outlive the template: they no longer report here.
  for (auto& doc : documents_)
    for (QWidget* v : doc->views_) QObject::disconnect(v, &QObject::destroyed, nullptr, nullptr);
}

// Climbs the parent chain from the view itself, so it also works for a view nested in other
// widgets. Gives null for a null view or one outside an MDI child.
QMdiSubWindow* CDocTemplate::ChildOf(QWidget* view) {
  for (QWidget* w = view; w; w = w->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
  return nullptr;
}

CDocument* CDocTemplate::OpenDocument(const std::string& title) {
  // The document goes into the list before its view is made, as the view maker takes it by
  // reference. The list holds owning pointers, so the document keeps its address when the list
  // grows.
  documents_.push_back(std::make_unique<CDocument>(*this, title.empty() ? doc_class_ : title));
  CDocument* doc = documents_.back().get();
  QWidget* view = make_view_ ? make_view_(*doc) : nullptr;
  if (!view) {
    // A view not built yet: a placeholder labelled by its document class.
    auto* label = new QLabel(QString::fromStdString(doc_class_));
    label->setAlignment(Qt::AlignCenter);
    view = label;
  }
  doc->views_.push_back(view);
  QMdiSubWindow* sub = frame_.add_child(view, QString::fromStdString(doc->title()));
  sub->setProperty("docClass", QString::fromStdString(doc_class_));
  sub->setAttribute(Qt::WA_DeleteOnClose);
  // With WA_DeleteOnClose, closing the child destroys the view, and this signal then brings
  // ViewGone to drop it. The view serves there as an address to compare, since its destruction is
  // already under way.
  QObject::connect(view, &QObject::destroyed, &frame_, [this, view] { ViewGone(view); });
  frame_.place_new_child(sub);
  sub->show();
  frame_.mdi()->setActiveSubWindow(sub);
  return doc;
}

void CDocTemplate::ViewGone(QWidget* view) {
  for (auto it = documents_.begin(); it != documents_.end(); ++it) {
    auto& views = (*it)->views_;
    auto v = std::find(views.begin(), views.end(), view);
    if (v == views.end()) continue;
    // Both erasures make iterators invalid, so the method returns at once instead of going on with
    // the loop.
    views.erase(v);
    // A document goes with its last view.
    if (views.empty()) documents_.erase(it);
    return;
  }
}

// An empty match function accepts the first document. The result stays owned by the template and
// is valid until its last view goes.
CDocument* CDocTemplate::FindDocument(const std::function<bool(const CDocument&)>& match) const {
  for (const auto& doc : documents_)
    if (!match || match(*doc)) return doc.get();
  return nullptr;
}

bool CDocTemplate::ActivateDocument(const CDocument& doc) const {
  QMdiSubWindow* sub = doc.views().empty() ? nullptr : ChildOf(doc.views().front());
  if (!sub) return false;
  frame_.mdi()->setActiveSubWindow(sub);
  return true;
}

void CDocTemplate::CloseAllDocuments() {
  // The documents leave the list first, so code run by the closing windows finds the template
  // already empty.
  std::vector<std::unique_ptr<CDocument>> closing = std::move(documents_);
  documents_.clear();
  for (auto& doc : closing)
    for (QWidget* v : doc->views_) {
      // Without this, a view destroyed during the close would call ViewGone.
      QObject::disconnect(v, &QObject::destroyed, nullptr, nullptr);
      if (QMdiSubWindow* sub = ChildOf(v)) sub->close();
      else v->deleteLater();
    }
}

void CloseAllDocumentsExcept(const std::vector<CDocTemplate*>& templates, const CDocTemplate* kept) {
  for (CDocTemplate* t : templates)
    if (t != kept) t->CloseAllDocuments();
}

}  // namespace kzanalyser
