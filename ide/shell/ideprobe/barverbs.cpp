// ideprobe's verbs of the docking bars and toolbars: bar, dock, toolbar,
// findbox. They read the main frame's docks and toolbars by their bar ids.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "kzui/frame.h"
#include "probe.h"

namespace ideprobe {

namespace {

bool bar_id(const std::string& s, uint32_t& id) {
  try {
    size_t n = 0;
    const unsigned long v = std::stoul(s, &n, 0);
    id = static_cast<uint32_t>(v);
    return n == s.size();
  } catch (...) {
    return false;
  }
}

const char* dock_side(Qt::DockWidgetArea a) {
  switch (a) {
    case Qt::LeftDockWidgetArea: return "left";
    case Qt::RightDockWidgetArea: return "right";
    case Qt::TopDockWidgetArea: return "top";
    case Qt::BottomDockWidgetArea: return "bottom";
    default: return "none";
  }
}
const char* toolbar_side(Qt::ToolBarArea a) {
  switch (a) {
    case Qt::LeftToolBarArea: return "left";
    case Qt::RightToolBarArea: return "right";
    case Qt::TopToolBarArea: return "top";
    case Qt::BottomToolBarArea: return "bottom";
    default: return "none";
  }
}

// "bar ID": side (or floating), screen position and size, visibility.
bool verb_bar(Probe& p, const std::vector<std::string>& w, std::string& e) {
  uint32_t id = 0;
  if (w.size() != 2 || !bar_id(w[1], id)) return e = "bar ID", false;
  kzui::MainFrame* f = kzui::main_frame();
  if (!f) return e = "no main window", false;
  p.drain(100);
  QWidget* bar = nullptr;
  std::string side;
  if (QDockWidget* d = f->dock(id)) {
    bar = d;
    side = d->isFloating() ? "floating" : dock_side(f->dockWidgetArea(d));
  } else if (QToolBar* t = f->toolbar(id)) {
    bar = t;
    side = t->isFloating() ? "floating" : toolbar_side(f->toolBarArea(t));
  } else {
    return e = "no bar " + w[1], false;
  }
  const QPoint at = bar->isWindow() ? bar->frameGeometry().topLeft() : bar->mapToGlobal(QPoint(0, 0));
  p.out("bar " + w[1] + " " + side + " " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " " +
        std::to_string(bar->width()) + " " + std::to_string(bar->height()) + " visible " +
        (bar->isVisible() ? "1" : "0"));
  return true;
}

// "dock ID SIDE": docks the bar there as a drag would; a side the bar does
// not allow is refused.
bool verb_dock(Probe& p, const std::vector<std::string>& w, std::string& e) {
  uint32_t id = 0;
  if (w.size() != 3 || !bar_id(w[1], id)) return e = "dock ID left|right|top|bottom", false;
  kzui::MainFrame* f = kzui::main_frame();
  if (!f) return e = "no main window", false;
  static const std::pair<const char*, int> kSides[] = {
      {"left", 1}, {"right", 2}, {"top", 4}, {"bottom", 8}};
  int side = 0;
  for (const auto& [name, v] : kSides)
    if (w[2] == name) side = v;
  if (!side) return e = "dock ID left|right|top|bottom", false;
  if (QDockWidget* d = f->dock(id)) {
    if (!d->isAreaAllowed(static_cast<Qt::DockWidgetArea>(side))) return p.out("refused"), true;
    f->addDockWidget(static_cast<Qt::DockWidgetArea>(side), d);
    d->setFloating(false);
  } else if (QToolBar* t = f->toolbar(id)) {
    if (!t->isAreaAllowed(static_cast<Qt::ToolBarArea>(side))) return p.out("refused"), true;
    f->addToolBar(static_cast<Qt::ToolBarArea>(side), t);
  } else {
    return e = "no bar " + w[1], false;
  }
  p.drain(100);
  return true;
}

// "toolbar ID": the items in order; a button drawn raised (not flat) is
// marked " raised".
bool verb_toolbar(Probe& p, const std::vector<std::string>& w, std::string& e) {
  uint32_t id = 0;
  if (w.size() != 2 || !bar_id(w[1], id)) return e = "toolbar ID", false;
  kzui::MainFrame* f = kzui::main_frame();
  QToolBar* t = f ? f->toolbar(id) : nullptr;
  if (!t) return e = "no toolbar " + w[1], false;
  p.drain(100);
  for (QAction* a : t->actions()) {
    if (a->isSeparator()) {
      p.out("separator");
    } else if (auto* wa = qobject_cast<QWidgetAction*>(a)) {
      QWidget* item = t->widgetForAction(wa);
      p.out("combo " + a->objectName().toStdString() + " " + std::to_string(item ? item->width() : 0));
    } else {
      const uint32_t cmd = a->property("kzCommandId").toUInt();
      auto* b = qobject_cast<QToolButton*>(t->widgetForAction(a));
      const bool arrow = b && b->popupMode() == QToolButton::MenuButtonPopup;
      p.out("button " + std::to_string(cmd) + " " + Probe::quote(a->toolTip().toStdString(), false) +
            (arrow ? " dropdown" : "") + (b && !b->autoRaise() ? " raised" : ""));
    }
  }
  return true;
}

// "findbox [TEXT]": sets the find box's text, opens its list with the Down
// key and prints the text and the items (the selected one marked).
bool verb_findbox(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() > 2) return e = "findbox [TEXT]", false;
  kzui::MainFrame* f = kzui::main_frame();
  QToolBar* t = f ? f->toolbar(59446) : nullptr;
  auto* box = t ? t->findChild<QComboBox*>("36169") : nullptr;
  if (!box) return e = "no find box", false;
  if (w.size() == 2) {
    std::string t = w[1];
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    box->setEditText(QString::fromStdString(t));
  }
  QWidget* target = box->lineEdit() ? static_cast<QWidget*>(box->lineEdit()) : box;
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(target, &down);
  p.drain(100);
  p.out("findbox " + Probe::quote(box->currentText().toStdString(), false));
  const QModelIndex current = box->view() ? box->view()->currentIndex() : QModelIndex();
  const int selected = current.isValid() && box->view()->selectionModel()->isSelected(current) ? current.row() : -1;
  for (int i = 0; i < box->count(); ++i)
    p.out("item " + Probe::quote(box->itemText(i).toStdString(), false) + (i == selected ? " selected" : ""));
  box->hidePopup();
  p.drain(50);
  return true;
}

// "findkey Return|Escape": the key pressed in the find box.
bool verb_findkey(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() != 2 || (w[1] != "Return" && w[1] != "Escape")) return e = "findkey Return|Escape", false;
  kzui::MainFrame* f = kzui::main_frame();
  QToolBar* t = f ? f->toolbar(59446) : nullptr;
  auto* box = t ? t->findChild<QComboBox*>("36169") : nullptr;
  if (!box) return e = "no find box", false;
  QWidget* target = box->lineEdit() ? static_cast<QWidget*>(box->lineEdit()) : box;
  QKeyEvent key(QEvent::KeyPress, w[1] == "Return" ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(target, &key);
  p.drain(100);
  p.out("findkey " + w[1]);
  return true;
}

// The page frame's report of cmnmod (slot 0); prints its lines.
bool page_report(Probe& p, const std::string& what, std::string& e, const std::string& prefix) {
  using Report = const char* (*)(const char*);
  auto report = reinterpret_cast<Report>(p.app().export_of(0, "CmnPageFrameReport"));
  if (!report) return e = "slot 0 has no page frame", false;
  const char* r = report(what.c_str());
  if (!r) return e = "no page frame", false;
  std::string t = Probe::from_product(r);
  if (!t.empty() && t.back() == '\n') t.pop_back();
  size_t start = 0;
  for (size_t nl; (nl = t.find('\n', start)) != std::string::npos; start = nl + 1)
    p.out(prefix + t.substr(start, nl - start));
  p.out(prefix + t.substr(start));
  return true;
}

// Prints "page "TITLE" closed" when its page gets a close event.
class PageCloseLog : public QObject {
 public:
  PageCloseLog(Probe& p, std::string title, QObject* page) : QObject(page), p_(p), title_(std::move(title)) {}
  bool eventFilter(QObject*, QEvent* ev) override {
    if (ev->type() == QEvent::Close) p_.out("page " + Probe::quote(title_, false) + " closed");
    return false;
  }

 private:
  Probe& p_;
  std::string title_;
};

// "page add TITLE [manager|badimage|masked]": a plain page with a 32 x 15
// image (16 x 16 with badimage) that reports its close events; "page
// remove I"; "page destroy I" deletes the page's window as its module
// would; "page image I X Y" a pixel of page I's tab image.
bool verb_page(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() >= 3 && w[1] == "add") {
    using Parent = QWidget* (*)();
    using Add = int32_t (*)(QWidget*, const QPixmap*, const char*, uint32_t);
    using SetMan = void (*)(QWidget*);
    auto parent = reinterpret_cast<Parent>(p.app().export_of(0, "YciCmnGetPageParent"));
    auto add = reinterpret_cast<Add>(p.app().export_of(0, "YciCmnDockAddPage"));
    auto set_man = reinterpret_cast<SetMan>(p.app().export_of(0, "YciCmnSetManPageWnd"));
    if (!parent || !add || !set_man || !parent()) return e = "slot 0 has no page frame", false;
    const std::string title = strip_quotes(w[2]);
    auto* page = new QLabel(QString::fromStdString(title), parent());
    page->installEventFilter(new PageCloseLog(p, title, page));
    const bool bad = w.size() > 3 && w[3] == "badimage";
    QPixmap image(bad ? 16 : 32, bad ? 16 : 15);
    image.fill(QColor(0x40, 0x80, 0xC0));
    // "masked": the left half in the mask colour given with it (C0C0C0).
    if (w.size() > 3 && w[3] == "masked") {
      QPainter paint(&image);
      paint.fillRect(0, 0, 16, 15, QColor(0xC0, 0xC0, 0xC0));
    }
    if (w.size() > 3 && w[3] == "manager") set_man(page);
    const int32_t r = add(page, &image, Probe::to_product(title).c_str(), 0xC0C0C0);
    if (r < 0) delete page;
    p.drain(50);
    p.out("result " + std::to_string(r));
    return true;
  }
  if (w.size() == 3 && (w[1] == "remove" || w[1] == "destroy"))
    return page_report(p, w[1] + " " + w[2], e, "result ");
  if (w.size() == 5 && w[1] == "image") return page_report(p, "image " + w[2] + " " + w[3] + " " + w[4], e, "pixel ");
  return e = "page add TITLE [manager|badimage|masked] | page remove I | page destroy I | page image I X Y", false;
}

// "pagemouse drag X Y DX DY": the left button pressed at (X, Y) of the
// page frame, the mouse moved by (DX, DY) in steps and released;
// "pagemouse dblclick X Y": a double-click there. Each event goes where the
// system would send it: to the widget that holds the mouse, else the frame.
bool verb_pagemouse(Probe& p, const std::vector<std::string>& w, std::string& e) {
  int x = 0, y = 0, dx = 0, dy = 0;
  const bool drag = w.size() == 6 && w[1] == "drag" && to_int(w[4], dx) && to_int(w[5], dy);
  const bool dbl = w.size() == 4 && w[1] == "dblclick";
  if ((!drag && !dbl) || !to_int(w[2], x) || !to_int(w[3], y))
    return e = "pagemouse drag X Y DX DY | pagemouse dblclick X Y", false;
  using Parent = QWidget* (*)();
  auto parent = reinterpret_cast<Parent>(p.app().export_of(0, "YciCmnGetPageParent"));
  QWidget* frame = parent ? parent() : nullptr;
  if (!frame) return e = "slot 0 has no page frame", false;
  p.drain(50);
  const QPoint start = frame->mapToGlobal(QPoint(x, y));
  auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons held) {
    QWidget* to = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : frame;
    QMouseEvent ev(type, to->mapFromGlobal(global), global, Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(to, &ev);
    p.drain(20);
  };
  send(QEvent::MouseButtonPress, start, Qt::LeftButton);
  if (dbl) {
    send(QEvent::MouseButtonRelease, start, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, start, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start, Qt::NoButton);
  } else {
    for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, start + QPoint(dx * i / 4, dy * i / 4), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(dx, dy), Qt::NoButton);
  }
  p.drain(100);
  p.out("pagemouse " + w[1]);
  return true;
}

}  // namespace

void add_bar_verbs() {
  Probe::add_verb("pagemouse", verb_pagemouse);
  Probe::add_verb("page", verb_page);
  Probe::add_verb("pages", [](Probe& p, const std::vector<std::string>&, std::string& e) {
    p.drain(50);
    return page_report(p, "pages", e, "");
  });
  // "pagemenu" lists the page frame's popup menu; "pagemenu ID" chooses an item.
  Probe::add_verb("pagemenu", [](Probe& p, const std::vector<std::string>& w, std::string& e) {
    if (w.size() > 2) return e = "pagemenu [ID]", false;
    const bool ok = page_report(p, w.size() == 2 ? "menu " + w[1] : "menu", e, "");
    p.drain(50);
    return ok;
  });
  Probe::add_verb("hittest", [](Probe& p, const std::vector<std::string>& w, std::string& e) {
    if (w.size() != 3) return e = "hittest X Y", false;
    return page_report(p, "hittest " + w[1] + " " + w[2], e, "result ");
  });
  Probe::add_verb("tooltip", [](Probe& p, const std::vector<std::string>& w, std::string& e) {
    if (w.size() != 3) return e = "tooltip X Y", false;
    using Report = const char* (*)(const char*);
    auto report = reinterpret_cast<Report>(p.app().export_of(0, "CmnPageFrameReport"));
    const char* r = report ? report(("tooltip " + w[1] + " " + w[2]).c_str()) : nullptr;
    if (!r) return e = "no page frame", false;
    p.out(*r ? "tooltip " + Probe::quote(r, true) : std::string("none"));
    return true;
  });
  // "findfont": the find box's font ("FACE" TENTHS).
  Probe::add_verb("findfont", [](Probe& p, const std::vector<std::string>& w, std::string& e) {
    if (w.size() != 1) return e = "findfont", false;
    return page_report(p, "findfont", e, "font ");
  });
  // "recalc": the host's RecalcLayout of cmnmod; the bars it fitted.
  Probe::add_verb("recalc", [](Probe& p, const std::vector<std::string>& w, std::string& e) {
    if (w.size() != 1) return e = "recalc", false;
    return page_report(p, "recalc", e, "fitted ");
  });
  Probe::add_verb("bar", verb_bar);
  Probe::add_verb("dock", verb_dock);
  Probe::add_verb("toolbar", verb_toolbar);
  Probe::add_verb("findbox", verb_findbox);
  Probe::add_verb("findkey", verb_findkey);
}

}  // namespace ideprobe
