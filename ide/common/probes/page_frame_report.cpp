// The probe's report over the workspace bar's page frame (ideprobe's verbs).
#include "bars/dockprj.h"
#include "bars/toolimages.h"
#include <QMenu>
#include <QTimer>
#include "editor/exports.h"
#include "editor/steplist.h"
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QAbstractItemView>
#include <QFont>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include "bars/output.h"
#include "cmnmod.h"
#include "entries.h"
#include "kzsettings/profile.h"
#include "kzui/commands.h"
#include "kzui/frame.h"
#include "kzui/services.h"

using namespace kzcmn;

static CPrjFrame* page_frame() { return dock_manager() ? dock_manager()->pageFrame.data() : nullptr; }

// The page frame's state for test drivers: "pages" gives "frame W H" and
// one "page I "TITLE" shown|hidden" line per page; "remove I" removes page
// I (its count, -1 for no such page); "destroy I" deletes page I's window
// (the count after);
// "hittest X Y" and "tooltip X Y" in the frame's client coordinates;
// "image I X Y" a pixel of page I's tab image ("RRGGBB ALPHA");
// "refresh" reads the find history again (its entry count); "findfont" the
// find box's font ("FACE" TENTHS); "recalc" runs
// RecalcLayout (the ids of the bars fitted, or none); "menu" lists
// popup menu 4100, "menu ID" chooses an item.
CMN_API const char* CmnPageFrameReport(const char* what) {
  static std::string r;
  CPrjFrame* f = page_frame();
  r.clear();
  if (!f || !what) return nullptr;
  int a = 0, b = 0;
  if (!std::strcmp(what, "pages")) {
    r = "frame " + std::to_string(f->width()) + " " + std::to_string(f->height()) + "\n";
    for (int i = 0; i < f->GetPageCount(); ++i) {
      QWidget* p = f->page(i);
      r += "page " + std::to_string(i) + " \"" + kzui::qstring_to_cp932(f->title(i)) + "\" " +
           (p && p->isVisibleTo(f) ? "shown" : "hidden") + "\n";
    }
  } else if (std::sscanf(what, "remove %d", &a) == 1) {
    r = std::to_string(f->RemovePageIndex(a));
  } else if (std::sscanf(what, "destroy %d", &a) == 1) {
    // As the page's module would: the window goes, the frame follows.
    if (a >= 0 && a < f->GetPageCount()) delete f->page(a);
    r = std::to_string(f->GetPageCount());
  } else if (!std::strcmp(what, "refresh")) {
    // The find box's history read again from the host; its entry count.
    CDockPrj* d = dock_manager();
    if (!d || !d->findBox) return nullptr;
    d->RefreshFindHistory();
    r = std::to_string(d->findBox->count());
  } else if (!std::strcmp(what, "menu")) {
    // Popup menu 4100, its items listed, or one of them chosen ("menu ID").
    QMenu menu;
    f->FillMenu(menu);
    r = "menu " + menu.objectName().toStdString();
    for (QAction* act : menu.actions())
      r += "\nitem " + act->objectName().toStdString() + " \"" + kzui::qstring_to_cp932(act->text()) + "\"";
  } else if (std::sscanf(what, "menu %d", &a) == 1) {
    QMenu menu;
    f->FillMenu(menu);
    for (QAction* act : menu.actions())
      if (act->objectName() == QString::number(a)) act->trigger();
    r = "done";
  } else if (!std::strcmp(what, "findfont")) {
    // The find box's font: face as asked and size in tenths of a point.
    CDockPrj* d = dock_manager();
    if (!d || !d->findBox) return nullptr;
    const QFont f = d->findBox->font();
    r = "\"" + kzui::qstring_to_cp932(f.family()) + "\" " + std::to_string(std::lround(f.pointSizeF() * 10));
  } else if (!std::strcmp(what, "recalc")) {
    // The host's RecalcLayout; the ids of the bars it fitted, in order.
    CDockPrj* d = dock_manager();
    if (!d) return nullptr;
    d->RecalcLayout(0);
    for (int id : d->recalced) r += (r.empty() ? "" : " ") + std::to_string(id);
    if (r.empty()) r = "none";
  } else if (int c = 0; std::sscanf(what, "image %d %d %d", &a, &b, &c) == 3) {
    // Page A's tab image at (B, C): "RRGGBB ALPHA".
    if (a < 0 || a >= f->GetPageCount()) return nullptr;
    const QColor px = f->image(a).toImage().pixelColor(b, c);
    char t[32];
    std::snprintf(t, sizeof t, "%02X%02X%02X %d", px.red(), px.green(), px.blue(), px.alpha());
    r = t;
  } else if (std::sscanf(what, "hittest %d %d", &a, &b) == 2) {
    r = std::to_string(f->HitTest(QPoint(a, b)));
  } else if (std::sscanf(what, "tooltip %d %d", &a, &b) == 2) {
    r = kzui::qstring_to_cp932(f->TooltipAt(QPoint(a, b)));
  } else {
    return nullptr;
  }
  return r.c_str();
}
