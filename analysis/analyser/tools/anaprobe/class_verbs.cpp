// anaprobe's verbs of the class windows: the class hierarchy, the class
// list and the namespaces over the probe's class and namespace models, their
// lists, controls and printing.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include "kzanalyser/class_view_hosts.h"
#include "probe.h"

namespace anaprobe {

struct ProbeClassHost : FrameClassHost {
  ProbeClassHost(ClassViews& v, ProjectPrompts& p) : FrameClassHost(v), prompts(p) {}
  ProjectPrompts& prompts;
  bool BitmapFileName(const std::string& proposed, std::string& path) override {
    out({"bmpname " + proposed});
    return prompts.take_file(path);
  }
  // The request goes on to the frame's class source request and the
  // probe's analysis windows.
  void ClassSource(uint32_t id) override {
    out({"classsource " + std::to_string(id)});
    FrameClassHost::ClassSource(id);
  }
};

void Probe::make_class_views() {
  if (!views) make_views();
  class_views = std::make_unique<ClassViews>(*frame, classes, namespaces);
  class_views->analysis = views.get();
  class_views->host = std::make_unique<ProbeClassHost>(*class_views, project_prompts);
  if (g_max_extent > 0) class_views->max_extent = g_max_extent;
}

// The list of the active class window: the child of that id, else its
// first list.
QTreeWidget* Probe::class_list_of(QWidget* view, const std::string& id) {
  if (!view) return nullptr;
  for (QTreeWidget* t : view->findChildren<QTreeWidget*>())
    if (id.empty() || t->objectName().toStdString() == id) return t;
  return nullptr;
}

bool Probe::is_class_window(QWidget* v) const {
  return v && class_views &&
         (v == class_views->graph() || v == class_views->class_list() || v == class_views->namespace_list() ||
          dynamic_cast<ClassWindow*>(v) || dynamic_cast<CNameSpaceContentsView*>(v));
}

// view hier|classlist|namespaces, hier, hierclick, hierrec, ctl,
// columns, colwidth, closeview; rows, rowclick and colclick of a class
// window's lists; print of the hierarchy and the ruled lists.
std::string Probe::class_window_verb(const std::string& verb, const std::vector<std::string>& w, bool& taken) {
  taken = false;
  const bool view_verb = verb == "view" && w.size() == 1 && (w[0] == "hier" || w[0] == "classlist" || w[0] == "namespaces");
  const bool own = view_verb || verb == "hier" || verb == "hierclick" || verb == "hierrec" || verb == "ctl" ||
                   verb == "columns" || verb == "colwidth" || verb == "closeview";
  const bool shared = verb == "rows" || verb == "rowclick" || verb == "colclick" || verb == "print";
  if (!own && !shared) return {};
  if (!frame) {
    if (!own) return {};
    taken = true;
    return "no frame: run frame first";
  }
  if (!class_views) make_class_views();
  QWidget* active = class_views->ActiveView();
  if (shared && !is_class_window(active)) return {};
  taken = true;
  if (view_verb) {
    QWidget* v = class_views->Open(w[0] == "hier" ? "CClassGraphDoc" : w[0] == "classlist" ? "CClassListDoc" : "CNamespaceDoc");
    if (v)
      if (auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget())) sub->showMaximized();
    QApplication::processEvents();
    return {};
  }
  if (verb == "closeview" && w.empty()) {
    if (!active) return "closeview: no window";
    class_views->Close(active);
    QApplication::processEvents();
    return {};
  }
  if (verb == "ctl" && (w.size() == 1 || (w.size() == 2 && w[1] == "click"))) {
    if (!active) return "ctl: no window";
    for (QWidget* c : active->findChildren<QWidget*>()) {
      if (c->objectName().toStdString() != w[0]) continue;
      if (w.size() == 2) {
        // ctl ID click: presses a button of the window.
        auto* b = qobject_cast<QAbstractButton*>(c);
        if (!b) return "ctl: no button " + w[0];
        b->click();
        QApplication::processEvents();
        return {};
      }
      std::string text;
      if (auto* l = qobject_cast<QLabel*>(c)) text = l->text().toStdString();
      else if (auto* e = qobject_cast<QLineEdit*>(c)) text = e->text().toStdString();
      else if (auto* b = qobject_cast<QAbstractButton*>(c)) text = b->text().toStdString();
      out({"ctl " + w[0] + " shown=" + flag_of(c->isVisible()) + " enabled=" + flag_of(c->isEnabled()) + " " + text});
      return {};
    }
    return "ctl: no child " + w[0];
  }
  if (verb == "rows" || verb == "rowclick" || verb == "colclick" || verb == "columns" || verb == "colwidth") {
    std::vector<std::string> a = w;
    if (verb != "colclick" && verb != "columns" && verb != "colwidth") {
      if (a.empty() || a[0] != "list") return "rows|rowclick list [ID] ...";
      a.erase(a.begin());
    }
    // An id first when more words follow than the verb needs.
    const size_t need = verb == "rows" || verb == "columns" ? 0 : verb == "colwidth" ? 2 : 1;
    std::string id;
    if (a.size() > need && !(verb == "rowclick" && a.size() == need + 1 && (a.back() == "double" || a.back() == "right"))) {
      id = a[0];
      a.erase(a.begin());
    }
    QTreeWidget* list = class_list_of(active, id);
    if (!list) return "no list " + id;
    if (verb == "rows" && a.empty()) {
      for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = list->topLevelItem(i);
        std::vector<std::string> f{"row " + std::to_string(i) + " " + (it->isSelected() ? "selected" : "-")};
        for (int c = 0; c < list->columnCount(); ++c) f.push_back(it->text(c).toStdString());
        out(f);
      }
      return {};
    }
    if (verb == "columns" && a.empty()) {
      const QFontMetrics fm(list->header()->font());
      for (int c = 0; c < list->columnCount(); ++c) {
        const QString h = list->headerItem()->text(c);
        out({"column " + std::to_string(c) + " " + std::to_string(list->columnWidth(c)), h.toStdString(),
             std::to_string(fm.horizontalAdvance(h))});
      }
      return {};
    }
    int n = 0, width = 0;
    if (verb == "colwidth" && a.size() == 2 && to_int(a[0], n) && to_int(a[1], width)) {
      list->setColumnWidth(n, width);
      return {};
    }
    if (verb == "colclick" && a.size() == 1 && to_int(a[0], n)) {
      if (auto* cl = dynamic_cast<CClassListView*>(active)) cl->ColumnClick(n);
      else emit list->header()->sectionClicked(n);
      return {};
    }
    if (verb == "rowclick" && (a.size() == 1 || a.size() == 2) && to_int(a[0], n) && n >= 0 && n < list->topLevelItemCount()) {
      const std::string mode = a.size() == 2 ? a[1] : "";
      QTreeWidgetItem* it = list->topLevelItem(n);
      list->setCurrentItem(it);
      it->setSelected(true);
      emit list->itemClicked(it, 0);
      if (mode == "double") emit list->itemDoubleClicked(it, 0);
      else if (mode == "right") emit list->customContextMenuRequested(list->visualItemRect(it).center());
      else if (!mode.empty()) return "rowclick list [ID] N [double|right]";
      QApplication::processEvents();
      return {};
    }
    return "bad arguments for " + verb;
  }
  if (verb == "print" && (w.size() == 1 || w.size() == 6)) {
    return record_print(
        w,
        [&](kzprint::RecordingSurface& surface) -> std::optional<int> {
          if (active == class_views->graph()) return class_views->graph()->Print(surface);
          if (active == class_views->class_list()) return class_views->class_list()->Print(surface);
          if (auto* c = dynamic_cast<CNameSpaceContentsView*>(active)) return c->Print(surface);
          return std::nullopt;
        },
        "print: this window does not print");
  }
  CClassGraphView* g = class_views->graph();
  if (!g) return "no class hierarchy window";
  if (verb == "hier" && w.empty()) {
    ClassHierarchyPicture& p = g->picture();
    const CClassGraphDoc& d = g->doc();
    const GraphSize size = g->picture_size();
    const GraphPoint sc = g->scroll_position();
    out({"hierview zoom=" + std::to_string(g->zoom()) + " font=" + std::to_string(p.font_height) + " cw=" +
         std::to_string(p.char_w) + " ch=" + std::to_string(p.char_h) + " size=" + std::to_string(size.cx) + "," +
         std::to_string(size.cy) + " scroll=" + std::to_string(sc.x) + "," + std::to_string(sc.y)});
    out({"hierdoc focus=" + std::to_string(d.focus_level()) + " current=" + std::to_string(d.current_class) +
         " highlight=" + std::to_string(d.highlighted_class) + " hidden=" + flag_of(d.show_hidden()) +
         " count=" + std::to_string(d.class_count()) + " shown=" + std::to_string(d.shown_count()) +
         " levels=" + std::to_string(d.level_count())});
    for (const ClassGraphRecord& r : d.shown()) {
      const GraphNode* n = d.FindNode(r.id);
      if (!n) continue;
      std::string l = "node " + std::to_string(n->id) + " " + n->name + " level=" + std::to_string(n->level) + " " +
                      std::to_string(n->box.x) + " " + std::to_string(n->box.y) + " " + std::to_string(n->box.width) +
                      " " + std::to_string(n->box.height);
      if (n->hidden) l += " hidden";
      if (d.focus_level() != 0 && n->id == d.focus_class()) l += " focus";
      out({l});
    }
    return {};
  }
  int x = 0, y = 0;
  if (verb == "hierclick" && (w.size() == 2 || w.size() == 3) && to_int(w[0], x) && to_int(w[1], y)) {
    const std::string mode = w.size() == 3 ? w[2] : "left";
    if (mode != "left" && mode != "right") return "hierclick X Y [right|left]";
    g->Click(x, y, mode == "right" ? CClassGraphView::Press::right : CClassGraphView::Press::left);
    QApplication::processEvents();
    return {};
  }
  if (verb == "hierrec" && (w.size() == 1 || w.size() == 3)) {
    int cw = 7, lh = 12;
    if (w.size() == 3 && (!to_int(w[1], cw) || !to_int(w[2], lh))) return "hierrec FILE [CW LH]";
    RecordingPainter rec(cw, lh);
    try {
      g->picture().DrawClassHierarchy(rec, false);
    } catch (const GraphError& e) {
      out({"thrown " + std::to_string(e.code)});
    }
    g->OnUpdate();
    if (!write_lines(w[0], rec.lines)) return "hierrec: cannot write " + w[0];
    out({"recorded " + std::to_string(rec.lines.size())});
    return {};
  }
  return "bad arguments for " + verb;
}

}  // namespace anaprobe
