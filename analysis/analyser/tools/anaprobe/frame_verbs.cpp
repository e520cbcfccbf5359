// anaprobe's verbs of the main frame: "frame" (the start-up, then the
// frame in-process), commands and their states, the title and status, the
// message pane, the project and stack trees, the bars, the splash, the
// child windows and documents, previews and the drag tree.
#include <atomic>
#include <climits>
#include <filesystem>
#include <thread>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include "kzanalyser/doc_template.h"
#include "kzanalyser/frame_dialogs.h"
#include "kzanalyser/resize_bar.h"
#include "kzsettings/registry.h"
#include "kzui/dialog.h"
#include "kzui/dispatcher.h"
#include "kzui/linelist.h"
#include "probe.h"

namespace anaprobe {

namespace {

// The key names the script's msgkey and rowkey steps press.
const std::map<std::string, std::pair<int, Qt::KeyboardModifiers>> kScriptKeys = {
    {"Down", {Qt::Key_Down, Qt::NoModifier}},         {"Up", {Qt::Key_Up, Qt::NoModifier}},
    {"Left", {Qt::Key_Left, Qt::NoModifier}},         {"Home", {Qt::Key_Home, Qt::NoModifier}},
    {"PageUp", {Qt::Key_PageUp, Qt::NoModifier}},     {"ShiftEnd", {Qt::Key_End, Qt::ShiftModifier}},
    {"CtrlEnd", {Qt::Key_End, Qt::ControlModifier}},  {"Delete", {Qt::Key_Delete, Qt::NoModifier}},
    {"Return", {Qt::Key_Return, Qt::NoModifier}},     {"AltReturn", {Qt::Key_Return, Qt::AltModifier}},
    {"Escape", {Qt::Key_Escape, Qt::NoModifier}},     {"Tab", {Qt::Key_Tab, Qt::NoModifier}},
    {"ShiftF10", {Qt::Key_F10, Qt::ShiftModifier}},   {"CtrlC", {Qt::Key_C, Qt::ControlModifier}},
    {"CtrlA", {Qt::Key_A, Qt::ControlModifier}},
};

// A view of the probe that prints each update it hears.
class ProbeListeningView : public QLabel, public AnaView {
 public:
  // The label shows the title the document had when the view was made; later changes of title
  // appear in the printed updates only.
  explicit ProbeListeningView(CDocument& doc) : QLabel(QString::fromStdString(doc.title())), doc_(doc) {}
  // A null sender means that the update did not start in a view, as with "doc update", and then
  // the words "from a view" are left out.
  void OnUpdate(QWidget* sender, int64_t hint) override {
    out({"update " + doc_.title() + " hint=" + std::to_string(hint) + (sender ? " from a view" : "")});
  }

 private:
  // A reference, so the document has to outlive this view.
  CDocument& doc_;
};

}  // namespace

// dragtree N | press ROW [right] | move ROW|top|bottom [ctrl] | key Escape | release [ctrl] | state
std::string Probe::dragtree_verb(const std::vector<std::string>& w) {
  // The drag is spread over several verbs: the tree, the pressed button and the last point are
  // kept in the probe between calls, so that press, move and release form one gesture.
  int n = 0;
  if (w.size() == 1 && to_int(w[0], n) && n > 0) {
    // Replaces an earlier tree together with its rows. The new one gets a fixed size, so the rows
    // in view do not depend on a window manager's choice of default.
    drag_tree = std::make_unique<ProbeDragTree>();
    // addTopLevelItem hands each item to the tree, which deletes it.
    for (int i = 0; i < n; ++i) drag_tree->addTopLevelItem(new QTreeWidgetItem({QString("item %1").arg(i)}));
    drag_tree->resize(200, 120);
    drag_tree->show();
    QApplication::processEvents();
    return {};
  }
  if (!drag_tree) return "dragtree N first";
  QWidget* vp = drag_tree->viewport();
  const std::string k = w.empty() ? "" : w[0];
  const bool ctrl = w.size() == 3 && w[2] == "ctrl";
  // "ctrl" is the third word after "move ROW" but the second after "release", hence the two tests.
  const Qt::KeyboardModifiers mods = ctrl || (w.size() == 2 && w[1] == "ctrl") ? Qt::ControlModifier : Qt::NoModifier;
  // Turns a row's number, "top" or "bottom" into a viewport point and returns whether there is
  // one; p is written only on success. In a viewport 100 high "top" is y 2 and "bottom" y 97.
  auto row_point = [&](const std::string& row, QPoint& p) {
    if (row == "top") return p = QPoint(vp->width() / 2, 2), true;
    if (row == "bottom") return p = QPoint(vp->width() / 2, vp->height() - 3), true;
    int r = 0;
    if (!to_int(row, r) || r < 0 || r >= drag_tree->topLevelItemCount()) return false;
    const QRect rect = drag_tree->visualItemRect(drag_tree->topLevelItem(r));
    // A row scrolled out of view is refused, for a mouse event cannot sensibly land on it.
    if (!rect.isValid() || !vp->rect().contains(rect.center())) return false;
    return p = rect.center(), true;
  };
  // held is the set of buttons down after the event, as Qt defines it: the button itself for a
  // press, the dragging button for a move and none for a release.
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton b, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(vp->mapToGlobal(at)), b, held, mods);
    QApplication::sendEvent(vp, &e);
    // Kept for "release", which names no row and lets go where the last event was.
    last_drag_point_ = at;
  };
  QPoint at;
  // row_point comes last in the condition, so a point is worked out only when the words have the
  // right form. A bad row therefore ends in the usage text too.
  if (k == "press" && (w.size() == 2 || (w.size() == 3 && w[2] == "right")) && row_point(w[1], at)) {
    // Remembered so that later "move" and "release" verbs report the same button.
    drag_button_ = w.size() == 3 ? Qt::RightButton : Qt::LeftButton;
    send(QEvent::MouseButtonPress, at, drag_button_, drag_button_);
  } else if (k == "move" && w.size() >= 2 && row_point(w[1], at)) {
    send(QEvent::MouseMove, at, Qt::NoButton, drag_button_);
  } else if (k == "key" && w.size() == 2 && w[1] == "Escape") {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes to the tree itself, whereas the mouse events go to its viewport.
    QApplication::sendEvent(drag_tree.get(), &e);
  } else if (k == "release") {
    send(QEvent::MouseButtonRelease, last_drag_point_, drag_button_, Qt::NoButton);
  } else if (k == "state" && w.size() == 1) {
    // The row at the upper edge of the viewport, which shows how far the tree has scrolled. It is
    // null when there is no row there and then prints as "-".
    QTreeWidgetItem* first = drag_tree->itemAt(QPoint(2, 2));
    auto name = [](QTreeWidgetItem* i) { return i ? i->text(0).toStdString() : std::string("-"); };
    out({"dragtree dragging=" + std::to_string(drag_tree->dragging()) + " right=" +
             std::to_string(drag_tree->drag_with_right()),
         name(drag_tree->dragged_item()), name(drag_tree->drop_target()), "first " + name(first)});
    return {};
  } else {
    return "dragtree N|press ROW [right]|move ROW|top|bottom [ctrl]|key Escape|release [ctrl]|state";
  }
  QApplication::processEvents();
  return {};
}

// Builds the whole program state for a script: the application start-up with the given words, then
// Qt, the project, the profile and the frame. It can be run again, which replaces the earlier
// frame and its views.
std::string Probe::frame_verb(const std::vector<std::string>& w) {
  // The words are passed to app_verb behind a leading "start". If that fails, its error is
  // returned before Qt or the frame is touched.
  std::vector<std::string> start{"start"};
  start.insert(start.end(), w.begin(), w.end());
  if (std::string e = app_verb(start); !e.empty()) return e;
  // Needed before the frame, since no widget can be made without a QApplication.
  ensure_qt();
  app.tool_root = application.tool_root;
  // True on a Japanese system or when the interface is not English. Only an English interface on a
  // system that is not Japanese gives false.
  app.japanese_environment = application.language.japanese_system || !application.language.english_ui;
  ResetProject(app);
  profile = std::make_unique<kzsettings::Profile>(kzsettings::Registry::user(), kAnalyserProfileKey);
  // The views go before the frame they hold.
  class_views.reset();
  views.reset();
  // The old frame is destroyed first; assigning the new one directly would build it while the old
  // one still lived.
  frame.reset();
  frame = std::make_unique<CMainFrame>(application, app, project_prompts, dialogs, *profile);
  // The frame took dialogs and project_prompts in its constructor, before they could know it.
  // These lines close the circle by giving them the frame as their owner window.
  dialogs.frame = frame.get();
  dialogs.prompts = &project_prompts;
  dialogs.default_folder = application.state.project_folder;
  project_prompts.parent = frame.get();
  // A context menu prints its commands and closes unchosen; its items'
  // states and the frame's automatic disabling while it was open are
  // kept for "menuitems".
  frame->run_menu = [this](QMenu& menu, const QPoint&) {
    // Prints one line, such as "menu 100 200" for two items with these command ids, and keeps the
    // items' details apart in last_menu.
    std::string ids = "menu";
    last_menu.clear();
    for (QAction* a : menu.actions())
      if (!a->isSeparator()) {
        ids += " " + std::to_string(a->data().toInt());
        last_menu.push_back("item " + std::to_string(a->data().toInt()) + " enabled=" + flag_of(a->isEnabled()) +
                            " checked=" + flag_of(a->isChecked()));
      }
    // Read here, while the menu counts as open, because the setting may differ once it has closed.
    last_menu.push_back("autodisable=" + flag_of(frame->router().auto_disable()));
    out({ids});
  };
  frame->set_editor(&editor);
  // Zero or less means that no limit was given, and the views keep their own.
  if (g_max_extent > 0 && frame->class_views()) frame->class_views()->max_extent = g_max_extent;
  frame->ShowWithPlacement();
  QApplication::processEvents();
  // The project from the command line is opened only after the frame is shown and the first events
  // are handled. The result is not passed on to the script.
  if (application.command_line.project_given) frame->OpenProjectFile(win(application.command_line.project_path));
  return {};
}

// Prints each line of the pane, with "|*" before a highlighted one, and then a summary of the
// scroll position and the selection.
void Probe::print_messages() {
  const kzui::LineListView* pane = frame->message_pane();
  int lines = pane->block_count();
  // A text that ends with a line end has one more, empty block: two ended lines make three blocks,
  // and 2 is printed as the count.
  if (pane->line_length(lines - 1) == 0) --lines;  // after the last line end
  for (int i = 0; i < lines; ++i)
    out({std::string(pane->line_highlighted(i) ? "|* " : "| ") + pane->line(i).toString().toStdString()});
  const int first = pane->first_visible_line();
  // Both ends are included, hence the 1: first 4 and last 9 make 6 visible lines.
  const int visible = pane->last_visible_line() - first + 1;
  // The selection is printed as its start and length, not as start and end.
  out({"messages lines=" + std::to_string(lines) + " first=" + std::to_string(first) +
       " visible=" + std::to_string(visible) + " sel=" + std::to_string(pane->selection_start()) + "," +
       std::to_string(pane->selection_end() - pane->selection_start())});
}

// Appends TEXT to the message pane, either directly or from a second thread, so that a script can
// exercise both ways in.
std::string Probe::msgappend(const std::vector<std::string>& w) {
  bool worker = false, highlight = false;
  int repeat = 0;
  size_t i = 0;
  // The last word is never read as an option, so "msgappend -worker" alone appends the text
  // "-worker". "-repeat" uses up its number with the extra step of i.
  for (; i + 1 < w.size(); ++i) {
    if (w[i] == "-worker") worker = true;
    else if (w[i] == "-highlight") highlight = true;
    else if (w[i] == "-repeat" && i + 2 < w.size() && to_int(w[i + 1], repeat) && repeat > 0) ++i;
    else break;
  }
  // Options must have stopped exactly at the last word. An unknown option, a repeat of 0 or a
  // second text word leaves i too early and gives the usage.
  if (i + 1 != w.size()) return "msgappend [-worker] [-highlight] [-repeat N] TEXT";
  std::vector<std::string> lines;
  if (repeat == 0) lines.push_back(w[i]);
  // Repeated lines are numbered from 0: "-repeat 2 x" appends "x 0" and "x 1".
  for (int n = 0; n < repeat; ++n) lines.push_back(w[i] + " " + std::to_string(n));
  if (!worker) {
    for (const std::string& l : lines) frame->AppendMessage(l, highlight);
    return {};
  }
  // Shared with the thread by reference. It stays alive long enough because the thread is joined
  // before this function returns.
  std::atomic<bool> done{false};
  CMainFrame* f = frame.get();
  // The lines are copied into the thread and the frame is passed as a plain pointer. The frame
  // stays in place, since this function does not return before the join.
  std::thread t([&done, f, lines, highlight] {
    for (const std::string& l : lines) f->AppendFromWorker(l, highlight);
    done.store(true);
    // An empty job that wakes the main thread. The loop below sleeps until an event comes, and
    // without this one it could sleep on after done was set. It must follow the store, so that the
    // woken loop sees true.
    kzui::UiDispatcher::instance().post([] {});
  });
  while (!done.load()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // Joined only after the loop, so that the main thread goes on handling events while the worker
  // appends.
  t.join();
  return {};
}

// A press and release at a point of a window (twice: and a double click).
static void click_at(QWidget* w, const QPoint& at, Qt::MouseButton button, Qt::KeyboardModifiers mods, bool twice) {
  // The event's button set is what is down afterwards, so it is empty for a release.
  auto send = [&](QEvent::Type type) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : button, mods);
    QApplication::sendEvent(w, &e);
  };
  send(QEvent::MouseButtonPress);
  send(QEvent::MouseButtonRelease);
  // A double click follows as Qt delivers it: press, release, double-click event, release. The
  // second press is replaced by the double-click event.
  if (twice) {
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
  }
}

// msgmouse N [shift|right|double] and msgkey KEY: real input on the
// message pane (line N in view, at its first character).
std::string Probe::pane_verb(const std::string& verb, const std::vector<std::string>& w) {
  kzui::LineListView* pane = frame->message_pane();
  QWidget* vp = pane->viewport();
  if (verb == "msgmouse" && (w.size() == 1 || w.size() == 2)) {
    int n = 0;
    // The line must be in view, because the click needs a real point in the viewport.
    if (!to_int(w[0], n) || n < pane->first_visible_line() || n > pane->last_visible_line())
      return "msgmouse N [shift|right|double]: line " + w[0] + " is not in view";
    const std::string mode = w.size() == 2 ? w[1] : "";
    const QPoint at(3, 2 + (n - pane->first_visible_line()) * pane->row_height() + pane->row_height() / 2);
    const Qt::KeyboardModifiers mods = mode == "shift" ? Qt::ShiftModifier : Qt::NoModifier;
    const Qt::MouseButton button = mode == "right" ? Qt::RightButton : Qt::LeftButton;
    click_at(vp, at, button, mods, mode == "double");
    // The platform normally makes the context menu event. A press sent by hand does not bring one,
    // so it is sent separately.
    if (mode == "right") {
      QContextMenuEvent menu(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at), mods);
      QApplication::sendEvent(vp, &menu);
    }
    QApplication::processEvents();
    return {};
  }
  if (verb == "msgkey" && w.size() == 1) {
    auto k = kScriptKeys.find(w[0]);
    if (k == kScriptKeys.end()) return "msgkey KEY";
    // The focus is set first, so that the pane handles the key in the state it has under a user's
    // hands.
    pane->setFocus();
    QKeyEvent press(QEvent::KeyPress, k->second.first, k->second.second);
    QApplication::sendEvent(pane, &press);
    QApplication::processEvents();
    return {};
  }
  return "msgmouse N [shift|right|double] | msgkey KEY";
}

// rows, rowclick and rowkey on the project or the stack tree.
std::string Probe::tree_verb(const std::string& verb, const std::vector<std::string>& w) {
  // The caller has made sure that w[0] exists and is "project" or "stack"; any word but "project"
  // would count as the stack here.
  CProjectFrm* pf = frame->project_frame();
  CTreeCtrlView* tree = w[0] == "project" ? static_cast<CTreeCtrlView*>(&pf->project_tree())
                                          : static_cast<CTreeCtrlView*>(&pf->stack_tree());
  // A flat list of the tree's items. A row's number is its index here, so the numbers "rows"
  // prints are those "rowclick" takes, as long as the tree has not changed in between.
  const std::vector<QTreeWidgetItem*> items = tree->Items();
  if (verb == "rows" && w.size() == 1) {
    for (size_t n = 0; n < items.size(); ++n) {
      QTreeWidgetItem* i = items[n];
      int depth = 0;
      // Counts the ancestors, so a top item has depth 0 and its children have 1.
      for (QTreeWidgetItem* p = i->parent(); p; p = p->parent()) ++depth;
      std::string l = "row " + std::to_string(n) + " " + std::to_string(depth) + " " +
                      std::to_string(CTreeCtrlView::Image(i)) + " " + i->text(0).toStdString();
      // The current item may be unselected; the mark needs both.
      if (tree->currentItem() == i && i->isSelected()) l += " caret";
      if (i->font(0).bold()) l += " bold";
      if (i->isExpanded()) l += " expanded";
      out({l});
    }
    return {};
  }
  if (verb == "rowclick" && (w.size() == 2 || w.size() == 3)) {
    int n = 0;
    // -1 is allowed and stands for the empty space below the rows.
    if (!to_int(w[1], n) || n < -1 || n >= static_cast<int>(items.size())) return "rowclick project|stack N [MODE]";
    const std::string mode = w.size() == 3 ? w[2] : "";
    // Only the tree on the open tab can be clicked.
    if (pf->visible_tree() != tree) return "the tree is not shown";
    QPoint at;
    if (n == -1) {
      // A point just above the lower edge. If the rows fill the tree, an item lies there and the
      // verb gives up.
      at = QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 2);
      if (tree->itemAt(at)) return "no empty space";
    } else {
      const QRect r = tree->visualItemRect(items[static_cast<size_t>(n)]);
      // A row under a collapsed parent has no rectangle.
      if (!r.isValid()) return "row " + w[1] + " is not in view";
      // A little inside the row's left edge and at half its height.
      at = QPoint(r.left() + 4, r.center().y());
    }
    Qt::KeyboardModifiers mods = mode == "ctrl"    ? Qt::ControlModifier
                                 : mode == "shift" ? Qt::ShiftModifier
                                 : (mode == "alt" || mode == "altdouble") ? Qt::AltModifier
                                                                          : Qt::NoModifier;
    const Qt::MouseButton button = mode == "right" ? Qt::RightButton : Qt::LeftButton;
    QWidget* vp = tree->viewport();
    click_at(vp, at, button, mods, mode == "double" || mode == "altdouble");
    // A right click into the empty space sends only the press and release, without a menu event.
    if (mode == "right" && n != -1) {
      QContextMenuEvent menu(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at), mods);
      QApplication::sendEvent(vp, &menu);
    }
    QApplication::processEvents();
    return {};
  }
  if (verb == "rowkey" && w.size() == 2) {
    auto k = kScriptKeys.find(w[1]);
    if (k == kScriptKeys.end()) return "rowkey project|stack KEY";
    QKeyEvent press(QEvent::KeyPress, k->second.first, k->second.second);
    // The key is sent straight to the tree, without moving the focus and without asking which tab
    // is open.
    QApplication::sendEvent(tree, &press);
    QApplication::processEvents();
    return {};
  }
  return "rows|rowclick|rowkey project|stack ...";
}

// Can be called any number of times; the application is made by the first call only.
void Probe::ensure_qt() {
  if (qt) return;
  // With neither a platform nor an X display named, Qt is told to draw offscreen. This has to
  // happen before the QApplication is made, since it picks its platform then. A platform set by
  // the user is kept.
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QApplication keeps a reference to the argument count, so it gets the probe's own members and
  // not local variables.
  qt = std::make_unique<QApplication>(qt_argc, qt_argv);
  modal_limit = std::make_unique<kzui::ModalLimit>("anaprobe", modal_limit_ms);
}

// Dispatches the verbs that need a window. As with the other verbs, an empty result is success and
// a text is an error; taken tells the caller whether to look elsewhere. Each branch tests the
// verb, the number of words and their form together.
std::string Probe::window_verb(const std::string& verb, const std::vector<std::string>& w, bool& taken) {
  taken = true;
  if (verb == "frame") return frame_verb(w);
  if (verb == "dragtree") return dragtree_verb(w);
  if (!frame) {
    // Without a frame, a verb in this list is claimed and answered with an error. A verb that is
    // not in it goes back to the caller as not taken, so a new frame verb belongs here too.
    taken = verb == "command" || verb == "update" || verb == "title" || verb == "status" || verb == "shot" ||
            verb == "close" || verb == "open" || verb == "drop" || verb == "messages" || verb == "msgappend" ||
            verb == "views" || verb == "bars" || verb == "refresh" || verb == "msgclick" || verb == "wait" ||
            verb == "msgmouse" || verb == "msgkey" ||
            verb == "jobs" || verb == "tempfiles" || verb == "select" || verb == "depbar" || verb == "toolenv" ||
            verb == "modeless" || verb == "splash" || verb == "edview" || verb == "finddlg" || verb == "rows" || verb == "rowclick" || verb == "rowkey" ||
            verb == "flags" || verb == "tabs" || verb == "tabclick" || verb == "tip" || verb == "bardock" ||
            verb == "bardrag" || verb == "bartoggle" || verb == "windows" || verb == "docs" || verb == "doc" ||
            verb == "menuitems" || verb == "filemenu" || verb == "geometry";
    return taken ? "no frame: run frame first" : std::string();
  }
  // Shared by the branches below. Each one tests its verb before it calls to_int, so the value
  // belongs to the branch that uses it.
  int id = 0;
  if (verb == "command" && w.size() == 1 && to_int(w[0], id)) {
    // Whether a handler took the command is only printed; an unhandled command is no error for the
    // script.
    const bool handled = frame->router().execute(static_cast<uint32_t>(id));
    QApplication::processEvents();
    out({handled ? "handled" : "unhandled"});
    return {};
  }
  if (verb == "update" && w.size() == 1 && to_int(w[0], id)) {
    // Asks for the command's state without running it. The check is printed as a number, since it
    // is not a plain flag like enabled.
    kzui::CmdUI ui = frame->router().query(static_cast<uint32_t>(id));
    out({"update " + w[0] + " enabled=" + flag_of(ui.enabled()) + " checked=" + std::to_string(ui.check())});
    return {};
  }
  if (verb == "menuitems" && w.empty()) {
    // The lines kept by the last context menu. They stay until the next menu opens, and nothing is
    // printed when there was none.
    for (const std::string& l : last_menu) out({l});
    return {};
  }
  if (verb == "title" && w.empty()) return out({"title", frame->windowTitle().toStdString()}), std::string();
  if (verb == "status" && w.empty()) return out({"status", frame->pane_text(0).toStdString()}), std::string();
  if (verb == "shot" && w.size() == 1) {
    QApplication::processEvents();
    // On a display the screen, so that floating bars show too.
    QPixmap shot = QGuiApplication::platformName() == "offscreen" || !QGuiApplication::primaryScreen()
                       ? frame->grab()
                       : QGuiApplication::primaryScreen()->grabWindow(0);
    std::string reported;
    if (!save_shot(shot, w[0], reported)) return "cannot write " + w[0];
    if (!reported.empty()) out({reported});
    return {};
  }
  if (verb == "close" && w.empty()) {
    // The frame may refuse to close, which prints "open" and leaves everything in place.
    const bool closed = frame->close();
    out({closed ? "closed" : "open"});
    if (closed) {
      // Both sets of views go before the frame. Later frame verbs then answer that there is no
      // frame until "frame" is run again.
      class_views.reset();
      views.reset();  // the views hold the frame
      frame.reset();
    }
    return {};
  }
  if (verb == "open" && w.size() == 1) {
    out({"result", std::to_string(frame->OpenProjectFile(win(w[0])))});
    return {};
  }
  if (verb == "drop" && !w.empty()) {
    frame->DropFiles(w);
    return {};
  }
  if (verb == "messages" && w.empty()) return print_messages(), std::string();
  if (verb == "msgappend" && !w.empty()) return msgappend(w);
  if (verb == "msglistshot" && w.size() == 2 && to_int(w[1], id)) {
    // The program's dialog 726 with N lines, pictured once it is up, then closed.
    QWidget* parent = frame.get();
    QtProjectUi ui(parent);
    std::string lines;
    // With N = 2 the list holds file0.c and file1.c, each with its own line end.
    for (int n = 0; n < id; ++n) lines += "C:\\src\\file" + std::to_string(n) + ".c\r\n";
    const std::string file = w[0];
    // Queued before the dialog opens, because Run does not return while the dialog is up. The
    // dialog's own event loop then fires it. The file name is captured as a copy.
    QTimer::singleShot(0, [file] {
      // With no modal window up there is nothing to picture or close.
      if (QWidget* box = QApplication::activeModalWidget()) {
        box->grab().save(QString::fromStdString(file), "PNG");
        box->close();
      }
    });
    bool checked = false;
    ui.Run(0x20, 2306, frame->text(2306).toStdString(), lines, true, checked);
    return {};
  }
  if (verb == "wait" && w.size() <= 1) {
    // Until no run is active; with MS at most that long (a limit for a
    // script that expects a run to go on, never a pause).
    int ms = -1;
    // Without MS the value stays -1, the timer is never started and the wait has no limit. A
    // negative MS is refused.
    if (w.size() == 1 && (!to_int(w[0], ms) || ms < 0)) return "wait [MS]";
    bool expired = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&expired] { expired = true; });
    if (ms >= 0) limit.start(ms);
    // The logic database job of the views too.
    auto idle = [this] { return frame->idle() && !(views && views->logic_job_pending()); };
    while (!idle() && !expired) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Asked again after the loop, so a run that finishes at the limit is still reported as "idle".
    out({idle() ? "idle" : "busy"});
    return {};
  }
  if (verb == "refresh" && w.empty()) return frame->FocusReturned(), std::string();
  if (verb == "modeless" && w.size() >= 2 && to_int(w[0], id)) {
    // Steps on the open modeless window ID (713, the message find).
    QDialog* d = frame->findChild<QDialog*>(QString::fromStdString(w[0]));
    if (!d || !d->isVisible()) return "no open dialog " + w[0];
    return run_steps(d, split_steps(std::vector<std::string>(w.begin() + 1, w.end())), StepForm::plain);
  }
  if (verb == "finddlg" && w.size() <= 1) {
    // The views' find-text dialog (706), its direction preset when given,
    // run with the queued steps; its fields after the run.
    CFindTextDlg d(frame.get());
    // The number is written straight into the dialog's field before the run, which presets the
    // direction.
    if (w.size() == 1 && !to_int(w[0], d.direction)) return "finddlg [DIRECTION]";
    const int r = d.do_modal();
    out({"finddlg " + std::string(r == kzui::kIdOk ? "ok" : "cancel") + " dir=" + std::to_string(d.direction) +
         " case=" + std::to_string(d.match_case) + " text=" + d.find_text.toStdString()});
    return {};
  }
  if (verb == "edview" && w.empty()) {
    QWidget* v = frame->OpenEditorView();
    QApplication::processEvents();
    if (!v) return "no editor control";
    return {};
  }
  if (verb == "splash" && w.empty()) {
    frame->ShowSplash();
    QApplication::processEvents();
    // Prints the number of the picture that is up after the events are handled.
    out({"splash " + std::to_string(frame->splash()->picture())});
    return {};
  }
  if (verb == "splash" && w.size() == 2 && w[0] == "shot") {
    if (!frame->splash()) return "no splash";
    QApplication::processEvents();
    std::string reported;
    if (!save_shot(frame->splash()->grab(), w[1], reported)) return "cannot write " + w[1];
    if (!reported.empty()) out({reported});
    return {};
  }
  if (verb == "splash" && w.size() == 1 && w[0] == "state") {
    // No splash object and a picture of 0 are reported alike, as "splash none".
    const int p = frame->splash() ? frame->splash()->picture() : 0;
    out({p ? "splash " + std::to_string(p) : std::string("splash none")});
    return {};
  }
  if (verb == "splash" && w.size() == 2 && w[0] == "wait" && to_int(w[1], id)) {
    // Until the splash shows picture ID (0: until it has closed).
    CSplash* s = frame->splash();
    // A splash that was never shown would leave nothing to wait for, so this is an error, unlike
    // in "splash state".
    if (!s) return "no splash";
    while (s->picture() != id && s->picture() != 0) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The loop also ends when the splash closes before it shows the wanted picture; "splash none"
    // then tells the script so.
    out({s->picture() ? "splash " + std::to_string(s->picture()) : std::string("splash none")});
    return {};
  }
  if (verb == "select" && w.size() == 1 && to_int(w[0], id)) {
    // 0 the project, N the project's member N (from 1) in the tree that
    // shows it.
    CProjectFrm* pf = frame->project_frame();
    CProjectCtrl& tree = pf->project_tree();
    if (!tree.root()) return "no project tree";
    const auto& members = app.all_files;
    if (id == 0) {
      pf->SelectTab(0);
      tree.setCurrentItem(tree.root());
      return {};
    }
    // Members are numbered from 1, so the number of members is itself still valid: with three, 3
    // is the last and is at index 2.
    if (id < 0 || id > static_cast<int>(members.size())) return "no such entry";
    const std::string& path = members[static_cast<size_t>(id - 1)].full_path;
    // The project tree is searched first and the stack tree only if the member is not there. The
    // tab is switched before the item is made current, so the choice happens in the tree that is
    // open.
    if (MemberItem* m = tree.FindFileItem(path)) {
      pf->SelectTab(0);
      tree.setCurrentItem(m);
    } else if (MemberItem* s = pf->stack_tree().FindStackFile(path)) {
      pf->SelectTab(1);
      pf->stack_tree().setCurrentItem(s);
    } else {
      return "no such entry";
    }
    return {};
  }
  if ((verb == "rows" || verb == "rowclick" || verb == "rowkey") && !w.empty() &&
      (w[0] == "project" || w[0] == "stack"))
    return tree_verb(verb, w);
  if (verb == "flags" && w.empty()) {
    CProjectFrm* pf = frame->project_frame();
    const bool stack = pf->current_tab() == 1;
    // Each tree keeps its own flags, and those of the tree on the open tab are printed. The root
    // flag belongs to the project frame and is the same for both.
    const bool item = stack ? pf->stack_tree().item_selected : pf->project_tree().item_selected;
    const bool file = stack ? pf->stack_tree().file_selected : pf->project_tree().file_selected;
    out({"flags item=" + flag_of(item) + " file=" + flag_of(file) + " root=" + flag_of(pf->root_flag)});
    return {};
  }
  if (verb == "tabs" && w.empty()) {
    CProjectFrm* pf = frame->project_frame();
    // The count is 1 when the stack tab is disabled, otherwise 2.
    out({"tabs " + std::to_string(pf->stack_tab_disabled() ? 1 : 2) + " current=" + std::to_string(pf->current_tab()) +
         " disabled=" + flag_of(pf->stack_tab_disabled())});
    return {};
  }
  if ((verb == "tabclick" || verb == "tip") && w.size() == 1 && to_int(w[0], id) && (id == 0 || id == 1)) {
    CProjectFrm* pf = frame->project_frame();
    // The middle of the tab, taken from the frame's own layout, so the verb does not depend on tab
    // sizes.
    const QPoint at = pf->TabRect(id).center();
    if (verb == "tabclick") {
      // Only the press is sent, without a release.
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), pf->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(pf, &press);
      QApplication::processEvents();
      return {};
    }
    const auto [tool, text] = pf->ToolTipAt(at);
    // A negative tool or an empty text both mean that no tip would show at this point.
    if (tool < 0 || text.isEmpty()) out({"tip none"});
    else out({"tip " + std::to_string(tool) + " " + text.toStdString()});
    return {};
  }
  if (verb == "depbar" && w.size() == 2 && (w[0] == "1222" || w[0] == "1246") && to_int(w[1], id)) {
    // A choice made in the list, as the user makes it.
    QComboBox* list = frame->findChild<QComboBox*>(QString::fromStdString(w[0]));
    if (!list || id < 0 || id >= list->count()) return "depbar: no such item";
    // A user could not choose from a disabled list, so it is left alone and its present text is
    // reported.
    if (!list->isEnabled()) {
      out({"disabled"});
      out({"depbar " + w[0] + " shows " + list->currentText().toStdString()});
      return {};
    }
    list->setCurrentIndex(id);
    // Qt emits activated only for a choice by the user, not for setCurrentIndex, so it is emitted
    // by hand. The index is set first, so that a handler finds the new item current.
    emit list->activated(id);
    // Read after the handlers have run, so it shows what the list settled on, which need not be
    // the item asked for.
    out({"depbar " + w[0] + " shows " + list->currentText().toStdString()});
    return {};
  }
  if (verb == "toolenv" && w.size() == 1 && to_int(w[0], id) && id >= 0 && id < kCompilerKinds) {
    std::string all;
    // Entries are joined with ";" and none at the front: A=1 and B=2 give "A=1;B=2".
    for (const std::string& e : application.state.compilers[id].tool_env) all += (all.empty() ? "" : ";") + e;
    out({"toolenv", all});
    return {};
  }
  if (verb == "tempfiles" && w.empty()) {
    // Prints the first three characters of the file's name, whether it exists, and its folder. For
    // /tmp/abc123 these are "abc" and "/tmp".
    for (const std::string& f : frame->temp_files())
      out({"temp " + f.substr(f.rfind('/') + 1, 3) + " exists=" + flag_of(std::filesystem::exists(f)),
           kzsys::from_native(f.substr(0, f.rfind('/')))});
    return {};
  }
  if (verb == "jobs" && w.empty()) {
    // A job without a database prints "-", so that the source stays the third field.
    for (const CMainFrame::PendingJob& j : frame->pending_jobs())
      out({"job", j.database.empty() ? "-" : j.database, j.source.full_path});
    for (const IncludeRecord& r : frame->include_records()) {
      // One line for each record: the source, followed by all the files it includes.
      std::vector<std::string> f{"include", r.source};
      f.insert(f.end(), r.includes.begin(), r.includes.end());
      out(f);
    }
    return {};
  }
  if (verb == "msgclick" && w.size() == 1 && to_int(w[0], id)) return frame->MessageDoubleClick(id), std::string();
  if (verb == "msgmouse" || verb == "msgkey") return pane_verb(verb, w);
  if (verb == "previewclose" && w.empty()) {
    // Only stored here; the verb itself opens and closes nothing. The function tries to close the
    // frame while a modal window is up, and prints what is still visible.
    previews.during = [this] {
      QDialog shown(frame.get());
      shown.setWindowModality(Qt::ApplicationModal);
      // Shown with show() and not run as a loop, so the code goes on to the close while the window
      // blocks the frame.
      shown.show();
      QApplication::processEvents();
      // Unlike the "close" verb, this leaves the frame object alive, so that its flags can be read
      // below.
      frame->close();
      QApplication::processEvents();
      out({"close frame=" + flag_of(frame->isVisible()) + " preview=" + flag_of(shown.isVisible()) +
           " printing=" + flag_of(frame->printing)});
    };
    return {};
  }
  if (verb == "preview" && w.size() == 1) {
    // The last print preview's pages (the probe records them in place of
    // the preview window).
    if (previews.requests.empty()) return "preview: none was shown";
    if (!write_lines(w[0], previews.lines)) return "cannot write " + w[0];
    // Counts the lines that are exactly "page", one at the start of each page or wherever the
    // recorder put it.
    out({"preview pages=" + std::to_string(std::count(previews.lines.begin(), previews.lines.end(), std::string("page")))});
    // Cleared so that the next "preview" needs a new preview and does not write these pages again.
    previews.requests.clear();
    return {};
  }
  if (verb == "viewflags" && w.empty()) {
    // The analysis windows' flags, the class source request and what is
    // loaded of the probe's analysis.
    const ClassSourceLocation& q = frame->class_request;
    // The flags are the frame's, while the two counts come from the probe's own model and globals.
    out({"viewflags graph=" + flag_of(frame->call_graph_loaded) + " tree=" + flag_of(frame->call_tree_loaded) +
         " hier=" + flag_of(frame->class_graph_loaded) + " friend=" + flag_of(frame->friend_view_open) +
         " databases=" + std::to_string(model.files().size()) + " globals=" + std::to_string(globals.entries().size())});
    // Empty names print as "-", so each value keeps its place in the line.
    out({"request " + flag_of(frame->class_source_request) + " " + (q.class_name.empty() ? "-" : q.class_name) + " " +
         (q.definition_file.empty() ? "-" : q.definition_file) + " " + std::to_string(q.line) + " " +
         (q.resolved_path.empty() ? "-" : q.resolved_path)});
    return {};
  }
  if (verb == "filemenu" && w.empty()) {
    // The File menu as it opens: its shown items after the updates.
    QMenu* file = frame->menuBar()->actions().value(0) ? frame->menuBar()->actions()[0]->menu() : nullptr;
    if (!file) return "filemenu: no File menu";
    // Emitted by hand, so that the handlers which refresh the items run without the menu being
    // opened.
    emit file->aboutToShow();
    for (QAction* a : file->actions())
      if (a->isVisible() && !a->isSeparator())
        out({"item " + std::to_string(a->property("kzCommandId").toUInt()) + " " + a->text().toStdString() +
             " enabled=" + flag_of(a->isEnabled())});
    return {};
  }
  if (verb == "geometry" && w.empty()) {
    // The client area, then each child window's place and size.
    const QRect c = frame->mdi()->viewport()->rect();
    out({"frame visible=" + flag_of(frame->isVisible())});
    out({"client " + std::to_string(c.width()) + "x" + std::to_string(c.height())});
    for (QMdiSubWindow* sub : frame->mdi()->subWindowList()) {
      const QRect g = sub->geometry();
      out({"child " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
           std::to_string(g.height())});
    }
    return {};
  }
  if (verb == "views" && w.empty()) {
    // Null when no child is active; then no line is marked.
    QMdiSubWindow* active = frame->mdi()->activeSubWindow();
    for (QMdiSubWindow* sub : frame->mdi()->subWindowList()) {
      std::vector<std::string> f{"doc", sub->property("docClass").toString().toStdString(),
                                 sub->windowTitle().toStdString()};
      if (sub == active) f.push_back("active");
      out(f);
    }
    return {};
  }
  if (verb == "bars" && w.empty()) {
    for (uint32_t bar : {kToolBarId, kDependencyBarId, kProjectBarId, kMessageBarId}) {
      // A bar is either a dock window or a tool bar. The dock is tried first, and the tool bar is
      // taken for granted when there is none.
      QWidget* wgt = frame->dock(bar) ? static_cast<QWidget*>(frame->dock(bar))
                                      : static_cast<QWidget*>(frame->toolbar(bar));
      const bool floating = frame->dock(bar) ? frame->dock(bar)->isFloating() : frame->toolbar(bar)->isFloating();
      // Of the two areas, the one for the kind the bar is not stays at "none". The choice of side
      // below can therefore test both without asking for the kind.
      const Qt::DockWidgetArea area = frame->dock(bar) ? frame->dockWidgetArea(frame->dock(bar))
                                                       : Qt::NoDockWidgetArea;
      const Qt::ToolBarArea tarea = frame->toolbar(bar) ? frame->toolBarArea(frame->toolbar(bar))
                                                        : Qt::NoToolBarArea;
      // Floating is tested first, so a floating bar prints "none" whatever area it is still
      // assigned to.
      const char* side = floating ? "none"
                         : (area == Qt::LeftDockWidgetArea || tarea == Qt::LeftToolBarArea)     ? "left"
                         : (area == Qt::RightDockWidgetArea || tarea == Qt::RightToolBarArea)   ? "right"
                         : (area == Qt::TopDockWidgetArea || tarea == Qt::TopToolBarArea)       ? "top"
                         : (area == Qt::BottomDockWidgetArea || tarea == Qt::BottomToolBarArea) ? "bottom"
                                                                                                : "none";
      // A floating bar's own window corner; a docked bar's place.
      const QPoint at = floating ? wgt->frameGeometry().topLeft() : wgt->mapToGlobal(QPoint(0, 0));
      out({"bar " + std::to_string(bar) + " visible=" + flag_of(wgt->isVisible()) + " docked=" +
           flag_of(!floating) + " side=" + side + " " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
           " " + std::to_string(wgt->width()) + " " + std::to_string(wgt->height()) +
           (frame->active_bar() == bar ? " active" : "")});
    }
    return {};
  }
  if (verb == "docs" && w.empty()) {
    for (CDocTemplate* t : frame->doc_templates())
      for (const auto& d : t->documents())
        out({"document " + t->doc_class(), d->title(), "views=" + std::to_string(d->views().size())});
    return {};
  }
  if (verb == "doc" && w.size() >= 2) {
    // doc listen|open|update|close|closeothers CLASS [TITLE|HINT]
    CDocTemplate* t = frame->doc_template(w[1]);
    if (!t) return "no template " + w[1];
    int hint = 0;
    if (w[0] == "listen" && w.size() == 2) {
      // Documents opened after this get a view that prints its updates. "listen" therefore has to
      // come before "open".
      t->set_view_maker([](CDocument& d) { return new ProbeListeningView(d); });
    } else if (w[0] == "open" && w.size() == 3) {
      t->OpenDocument(w[2]);
    } else if (w[0] == "update" && w.size() == 4 && to_int(w[3], hint)) {
      // Finds a document by its exact title.
      CDocument* d = t->FindDocument([&](const CDocument& x) { return x.title() == w[2]; });
      if (!d) return "no document " + w[2];
      // No sender is given, so the listening views print the hint without "from a view".
      d->UpdateAllViews(nullptr, hint);
    } else if (w[0] == "close" && w.size() == 2) {
      t->CloseAllDocuments();
    } else if (w[0] == "closeothers" && w.size() == 2) {
      // Closes the documents of the other templates and keeps those of the named class.
      CloseAllDocumentsExcept(frame->doc_templates(), t);
    } else {
      return "doc listen|open|update|close|closeothers CLASS [TITLE [HINT]]";
    }
    QApplication::processEvents();
    return {};
  }
  if (verb == "windows" && w.empty()) {
    // The views' window getters: the class of each window, or none.
    auto name = [](void* p) -> std::string {
      // The name comes from the meta object, so it is that of the most derived class with its own
      // Q_OBJECT.
      return p ? static_cast<QWidget*>(p)->metaObject()->className() : "none";
    };
    out({"window project_frame " + name(GetProjectFrame())});
    out({"window project_tree " + name(GetProjectTree())});
    out({"window stack_window " + name(GetStackWindow())});
    out({"window message_frame " + name(GetMessageFrame())});
    return {};
  }
  if (verb == "bardock" && w.size() == 2 && to_int(w[0], id)) {
    static const std::map<std::string, Qt::DockWidgetArea> sides = {{"left", Qt::LeftDockWidgetArea},
                                                                   {"right", Qt::RightDockWidgetArea},
                                                                   {"top", Qt::TopDockWidgetArea},
                                                                   {"bottom", Qt::BottomDockWidgetArea}};
    QDockWidget* d = frame->dock(static_cast<uint32_t>(id));
    auto side = sides.find(w[1]);
    if (!d || side == sides.end()) return "bardock 3000|3003 left|right|top|bottom";
    // Tested before anything is changed, so a refused side leaves the bar where it was, floating
    // or docked.
    if (!d->isAreaAllowed(side->second)) return "bar " + w[0] + " cannot dock " + w[1];
    // A floating bar is docked first and then moved to the wanted side.
    d->setFloating(false);
    frame->addDockWidget(side->second, d);
    QApplication::processEvents();
    return {};
  }
  if (verb == "bardrag" && (w.size() == 3 || (w.size() == 4 && w[3] == "esc")) && to_int(w[0], id)) {
    // Press on the splitter's middle, move by DX DY, [Esc], release.
    CResizeBar* bar = frame->resize_bar(static_cast<uint32_t>(id));
    int dx = 0, dy = 0;
    if (!bar || !to_int(w[1], dx) || !to_int(w[2], dy)) return "bardrag 3000|3003 DX DY [esc]";
    QApplication::processEvents();
    QWidget* h = bar->holder();
    // A point on the screen. The send function below maps it back to the holder, so the drag is
    // described in screen coordinates throughout.
    const QPoint g = bar->SplitterCentre();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton b, Qt::MouseButtons held) {
      QMouseEvent e(type, QPointF(h->mapFromGlobal(at)), QPointF(at), b, held, Qt::NoModifier);
      QApplication::sendEvent(h, &e);
    };
    send(QEvent::MouseButtonPress, g, Qt::LeftButton, Qt::LeftButton);
    // The press tells whether the splitter was hit. If the bar did not start tracking, there is no
    // drag to go on with.
    if (!bar->tracking()) return "bar " + w[0] + " has no splitter there";
    send(QEvent::MouseMove, g + QPoint(dx, dy), Qt::NoButton, Qt::LeftButton);
    if (w.size() == 4) {
      // Esc comes between the move and the release, while the button is still down. The release
      // follows in either case, as it would from a real mouse.
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(h, &esc);
    }
    send(QEvent::MouseButtonRelease, g + QPoint(dx, dy), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    return {};
  }
  if (verb == "bartoggle" && w.size() == 2 && to_int(w[0], id)) {
    CResizeBar* bar = frame->resize_bar(static_cast<uint32_t>(id));
    int mode = 0;
    if (!bar || !to_int(w[1], mode)) return "bartoggle 3000|3003 MODE";
    bar->ToggleDocking(mode);
    // The activation (2035) comes after the layout.
    QApplication::processEvents();
    QApplication::processEvents();
    return {};
  }
  // Also reached by a verb of this function whose words did not fit its branch, so the caller sees
  // it as not taken and gets no usage text from here.
  taken = false;
  return {};
}

}  // namespace anaprobe
