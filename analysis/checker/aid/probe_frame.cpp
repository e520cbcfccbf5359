// chkprobe's "frame" verbs: chkview's start-up with its real frame,
// offscreen, and the window's state printed line by line. Boxes print as
// "box "TEXT" -> ANSWER" (answers from "answer" lines, else the first
// button); file dialogs take the answers queued by "frame filedlg".
#include "probe_frame.h"
#include "probe_view_docs.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPixmap>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "kzanalyser/resize_bar.h"
#include "kzchk/app.h"
#include "kzchk/chkopt.h"
#include "kzchkui/frame.h"
#include "kzchkui/frame_extras.h"
#include "kzchkui/frame_rules.h"
#include "kzchkui/msg_list_view.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kzsys/language.h"
#include "kzsys/toolroot.h"
#include "kzui/commands.h"
#include "kzui/dialog.h"
#include "kzui/modal_limit.h"
#include "kzui/services.h"

namespace chkprobe {

namespace {

// Prints the splash's picture whenever an event of the splash finds it
// changed, up to its close (after which it may be taken down).
class SplashWatch : public QObject {
 public:
  // The caller passes the picture already on show and prints it itself, so the filter reports
  // changes only.
  explicit SplashWatch(int first) : shown(first) {}
  // Installed on the splash alone, which the static_cast relies on. It returns false so the splash
  // still handles the event itself; the filter only looks.
  bool eventFilter(QObject* o, QEvent* e) override {
    const int now = static_cast<kzchkui::CSplashWnd*>(o)->picture();
    if (now != shown) {
      shown = now;
      std::printf("splash %d\n", shown);
      std::fflush(stdout);
    }
    // Events sent while the widget is being destroyed would find its CSplashWnd part already gone,
    // and picture() must not be called on it then.
    if (e->type() == QEvent::Close) o->removeEventFilter(this);
    return false;
  }
  int shown;
};

// Quotes a text so that it stays on one output line: a quote or backslash gets a backslash before
// it, a newline becomes the two characters \n, and other bytes pass unchanged. For example, a"b
// followed by a newline prints as "a\"b\n".
std::string q(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}
// Goes through UTF-8, so Japanese text comes out as UTF-8 bytes.
std::string q(const QString& s) { return q(s.toStdString()); }

// Only an argument that starts with a slash is taken as a native path and converted; a path such
// as C:\work\a.c, an option or an empty word goes through as it is.
std::string path_arg(const std::string& a) { return !a.empty() && a[0] == '/' ? kzsys::from_native(a) : a; }

// Answers message boxes without showing them. The answers queue is borrowed from the options of
// the running verb and set again at each verb, so it is not owned here.
struct Boxes : kzui::MessageBoxService {
  std::deque<std::string>* answers = nullptr;
  int show(QWidget*, const QString& text, const QString&, uint32_t type, uint32_t) override {
    // The button set is read from the low four bits; the higher bits are masked off before the
    // comparison, so a type of 0x34 is compared as 4.
    const uint32_t buttons = type & 0xF;
    std::string a;
    if (answers && !answers->empty()) {
      a = answers->front();
      answers->pop_front();
    } else {
      // With no answer queued, a Yes/No or Yes/No/Cancel box gets "yes" and other button sets get
      // "ok".
      a = buttons == kzui::kMbYesNo || buttons == kzui::kMbYesNoCancel ? "yes" : "ok";
    }
    std::printf("box %s -> %s\n", q(text).c_str(), a.c_str());
    // Flushed at once, so the line is out before the code that asked goes on, even if that code
    // then hangs.
    std::fflush(stdout);
    if (a == "yes") return kzui::kIdYes;
    if (a == "no") return kzui::kIdNo;
    if (a == "cancel") return kzui::kIdCancel;
    // Any text other than the three above ends as OK, "ok" itself included.
    return kzui::kIdOk;
  }
};

// Stands in for the file, folder, font and colour choosers. In the queues an entry holding a value
// is a confirmed choice, and an entry of nullopt is a cancelled dialog.
struct Dialogs : kzui::CommonDialogs {
  std::deque<std::optional<QStringList>> files;
  std::deque<std::optional<QString>> folders;
  // Turns the filter text back into the id of the string it came from, by comparing it with the
  // loaded strings, so the output shows a number and not a long text. An unknown filter gives 0.
  int filter_id(const QString& filter) {
    for (int id : {65168, 65169, 65170, 65171, 65341})
      if (kzchkui::T(id) == filter) return id;
    return 0;
  }
  // Prints the request first and then takes one queued answer, so a cancelled dialog is recorded
  // too. The title line appears only when the caller set its own title or OK text.
  kzui::FileDialogResult choose_file(QWidget*, const kzui::FileDialogRequest& r) override {
    if (!r.title.isEmpty() || !r.ok_text.isEmpty())
      std::printf("filetitle %s ok %s\n", q(r.title).c_str(), q(r.ok_text).c_str());
    std::printf("filedialog %s ext %s name %s filter %d multi %d help 0\n", r.open ? "open" : "save",
                q(r.default_ext).c_str(), q(r.file_name).c_str(), filter_id(r.filter), r.multi_select ? 1 : 0);
    kzui::FileDialogResult res;
    // An empty queue and a queued nullopt both return the result untouched, as a cancel; only the
    // queued one is used up.
    if (files.empty() || !files.front()) {
      if (!files.empty()) files.pop_front();
      return res;
    }
    res.ok = true;
    res.paths = *files.front();
    files.pop_front();
    return res;
  }
  // Prints nothing. An empty queue counts as a cancel, as with files.
  std::optional<QString> choose_folder(QWidget*, const QString&, const QString&) override {
    if (folders.empty()) return std::nullopt;
    auto f = folders.front();
    folders.pop_front();
    return f;
  }
  std::optional<QFont> choose_font(QWidget*, const QFont&) override { return std::nullopt; }
  std::optional<uint32_t> choose_colour(QWidget*, uint32_t) override { return std::nullopt; }
};

// Everything that lives from one verb to the next. Members are destroyed in reverse order, so the
// tip dialog and frame go before the application object, that before the registry it was built on,
// and the QApplication last.
struct State {
  std::unique_ptr<QApplication> qt;
  int modal_limit_ms = 10000;
  std::unique_ptr<kzui::ModalLimit> modal_limit;
  std::unique_ptr<kzsettings::Registry> registry;
  std::unique_ptr<kzchk::CheckerApp> app;
  std::unique_ptr<kzchkui::CMainFrame> frame;
  std::unique_ptr<kzchkui::CTipDialog> tip;
  // Handed to kzui by address, like dialogs below, so both must stay in place until FrameShutdown
  // puts the former services back.
  Boxes boxes;
  Dialogs dialogs;
  // What the probe's documents answer the frame: their count, whether the
  // change check finds a changed file, the active editor's cursor text,
  // the external editor in use; a child window standing for the message
  // list.
  int sources = 0;
  bool changed = false;
  std::optional<std::string> cursor;
  bool external = false;
  // Points at a child window in the frame's client area; the State does not own it.
  QMdiSubWindow* message_child = nullptr;
  kzui::MessageBoxService* old_boxes = nullptr;
  kzui::CommonDialogs* old_dialogs = nullptr;
};
// Built on first use and kept to the end of the process, which lets the callbacks given to the
// frame hold a reference to it.
State& st() {
  static State s;
  return s;
}

// Handling one batch of events often posts more, such as layout and repaint after a show, so the
// queue is run three times. It does not wait for timers or running jobs.
void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void print_tip(kzchkui::CTipDialog& t) {
  std::printf("tip %s startup %d next %d\n", q(t.tip()).c_str(), t.startup() ? 1 : 0, t.next_enabled() ? 1 : 0);
}

// Looks for a dock widget first and then for a toolbar with that id. An id that has neither is
// reported as "float", and a toolbar in any area but the bottom one as "top".
const char* side_name(kzchkui::CMainFrame& f, uint32_t id) {
  if (QDockWidget* d = f.dock(id)) {
    if (d->isFloating()) return "float";
    switch (f.dockWidgetArea(d)) {
      case Qt::LeftDockWidgetArea: return "left";
      case Qt::RightDockWidgetArea: return "right";
      case Qt::TopDockWidgetArea: return "top";
      default: return "bottom";
    }
  }
  QToolBar* t = f.toolbar(id);
  if (!t || t->isFloating()) return "float";
  return f.toolBarArea(t) == Qt::BottomToolBarArea ? "bottom" : "top";
}

// Searches the first column at all depths for the exact text. Of several items with the same text
// the first found is used; none gives nullptr.
QTreeWidgetItem* find_item(QTreeWidget* tree, const QString& text) {
  QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}

// A bare name is placed in the shots folder: with shots set to "out", "tree" becomes
// "out/tree.png". A name with a slash or a dot is used as a path unchanged, so "tree.png" lands in
// the current directory. The result becomes the verb's success or failure.
bool shot(QWidget* w, const std::string& name, const FrameProbeOptions& o) {
  std::string path = name;
  if (!o.shots.empty() && name.find('/') == std::string::npos && name.find('.') == std::string::npos)
    path = o.shots + "/" + name + ".png";
  // The widget must be shown and its pending events handled first, or the picture would catch it
  // before its layout is done.
  w->show();
  settle();
  const bool ok = w->grab().save(QString::fromStdString(path));
  std::printf("shot %s %s\n", q(path).c_str(), ok ? "saved" : "failed");
  return ok;
}

// A dialog answered by the verb: the fields typed, OK pressed; the box it
// showed and the control with the focus, or its values.
template <class Dlg>
bool run_dialog(Dlg& dlg, const std::vector<std::pair<int, std::string>>& typed, std::function<void()> ok_line) {
  // The dialog is shown without exec(), so no modal loop blocks the verb, and accept() below runs
  // the dialog's own checks straight away. A field id the dialog lacks is skipped.
  dlg.show();
  settle();
  for (const auto& [id, text] : typed)
    if (auto* e = kzui::find_control_as<QLineEdit>(&dlg, id)) e->setText(QString::fromStdString(text));
  dlg.accept();
  settle();
  // When the dialog's checks refuse the input, result() does not become Accepted. The focused
  // control is then printed, and the verb still succeeds, because a refusal is a result to report.
  if (dlg.result() == QDialog::Accepted) {
    ok_line();
  } else {
    QWidget* f = dlg.focusWidget();
    std::printf("focus %d\n", f ? kzui::control_id(f) : 0);
  }
  return true;
}

}  // namespace

// Must be called before the first verb that creates the QApplication: WatchModals reads the value
// once, when it builds the limit, and a later change has no effect on it.
void SetModalLimit(int ms) { st().modal_limit_ms = ms; }

// Does nothing without a QApplication or when the limit already exists, so it may be called again
// at any point.
void WatchModals() {
  State& s = st();
  if (!s.modal_limit && qApp) s.modal_limit = std::make_unique<kzui::ModalLimit>("chkprobe", s.modal_limit_ms);
}

// Gives an empty string as long as no modal limit has been set up.
std::string TakeUnanswered() { return st().modal_limit ? st().modal_limit->take_closed() : std::string(); }

// Takes everything down in dependency order. Each step copes with a part that was never started or
// is already closed, so it can follow a "close" verb or a run with no frame at all.
void FrameShutdown() {
  State& s = st();
  // The dialog may have the frame as its Qt parent, and a parent deletes its children. The owning
  // pointer has to let go first, or the dialog would be deleted twice.
  s.tip.reset();
  if (s.frame) {
    // The window is not closed here as the "close" verb does it, so its state is saved by a direct
    // call while the frame still exists.
    s.frame->SaveAtClose();
    s.frame.reset();
  }
  if (s.app) s.app->ExitInstance();
  s.app.reset();
  ViewsShutdown();
  if (s.qt) {
    // The limit and the two services go while the QApplication still exists; kzui must not keep
    // pointers to this State's boxes and dialogs.
    s.modal_limit.reset();
    kzui::set_message_box_service(s.old_boxes);
    kzui::set_common_dialogs(s.old_dialogs);
    s.qt.reset();
  }
}

// Runs one verb: w[0] is "frame", w[1] the verb and the rest its words. It returns false after an
// error line starting with "!" or a failed start or picture. A verb with too few words misses its
// size test and falls through, to end as "no frame" or "unknown frame verb".
bool FrameVerb(const std::vector<std::string>& w, FrameProbeOptions& o) {
  State& s = st();
  if (w.size() < 2) return std::printf("! frame needs a verb\n"), false;
  const std::string& v = w[1];
  // The first verb of any kind creates the QApplication and swaps in the probe's services, so
  // verbs that need no frame can still meet dialogs.
  if (!s.qt) {
    // Qt picks its platform while the QApplication is built, so the variable must be set before
    // that. A platform or display already named in the environment is respected.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps a reference to argc and uses argv for its whole life, so these must
    // outlive this call; hence static.
    static int argc = 1;
    static char name[] = "chkprobe";
    static char* argv[] = {name, nullptr};
    s.qt = std::make_unique<QApplication>(argc, argv);
    WatchModals();
    s.old_boxes = kzui::set_message_box_service(&s.boxes);
    s.old_dialogs = kzui::set_common_dialogs(&s.dialogs);
  }
  // Set again at each verb because the queue belongs to the caller's options, which need not be
  // the same object as last time.
  s.boxes.answers = o.answers;
  // The tip dialog stays open only for its own verbs.
  if (s.tip && v != "tipnext" && v != "tipok" && v != "shot") {
    // This also means that the "close" verb never finds a tip dialog still parented to the frame
    // it destroys.
    s.tip->reject();
    s.tip.reset();
  }
  if (v == "start") {
    // One frame at a time: after "close" has reset the pointer, "start" may be used again.
    if (s.frame) return std::printf("! frame already started\n"), false;
    s.registry = std::make_unique<kzsettings::Registry>(kzsettings::Registry::default_folder());
    std::string root = o.root.empty() ? kzsys::tool_root() : o.root;
    s.app = std::make_unique<kzchk::CheckerApp>(*s.registry, root, kzsettings::Registry::data_folder() + "/chkview");
    kzchk::InstallOptionWriters(*s.app);
    kzchkui::StartOptions opts;
    // Start-up would otherwise spend time on the splash; the "splash" verb shows it separately.
    opts.splash = false;
    // Takes ownership of the dialog and shows it without a modal loop, so "start" returns with the
    // tip open and "tipnext" or "tipok" can act on it.
    opts.tips = [&s](std::unique_ptr<kzchkui::CTipDialog> t) {
      s.tip = std::move(t);
      s.tip->show();
      print_tip(*s.tip);
    };
    opts.seams.open_document = [](const std::string& p) { std::printf("document %s\n", q(p).c_str()); };
    opts.seams.open_document_at = [](const std::string& p, int line) {
      std::printf("open %s %d\n", q(p).c_str(), line);
    };
    // Nothing needs to be done here: the help verbs read the call back from the frame's
    // last_help().
    opts.seams.help = [](const kzchkui::HelpCall&) {};
    // This callback and those like it read the State when called, not when installed, so the
    // "sources", "external" and "cursor" verbs change the answers of a running frame.
    opts.seams.source_documents = [&s] { return s.sources; };
    opts.seams.check_changed_sources = [&s] {
      std::printf("change check %d\n", s.changed ? 1 : 0);
      return s.changed;
    };
    // With no cursor set it returns false and leaves pos alone.
    opts.seams.cursor_position = [&s](std::string& pos) {
      if (!s.cursor) return false;
      pos = *s.cursor;
      return true;
    };
    opts.seams.external_editor_in_use = [&s] { return s.external; };
    opts.seams.run_external_editor = [](const std::string& p, int line) {
      std::printf("external %s %d\n", q(p).c_str(), line);
    };
    opts.seams.message_list_child = [&s] { return s.message_child; };
    opts.seams.print_messages = [] { std::printf("print messages\n"); };
    // The source documents, when the run has them, take their seams over.
    ViewsAtStart(*s.app, opts);
    // A language of 0 in the options means the user's own. The one value is passed for both
    // language arguments below.
    const uint16_t lang = o.lang ? o.lang : kzsys::user_language_id();
    bool ok = false;
    std::vector<std::string> args;
    // The words after "start" become the program's command line, with native paths converted.
    for (size_t i = 2; i < w.size(); ++i) args.push_back(path_arg(w[i]));
    s.frame = kzchkui::StartChkview(*s.app, args, lang, lang,
                                    std::move(opts), ok);
    if (!ok) return std::printf("start failed\n"), false;
    // Installed only after start-up, so files opened from the command line are not traced here.
    s.frame->drop_trace = [](const char* kind, const std::string& p) {
      std::printf("drop %s %s\n", kind, q(p).c_str());
      std::fflush(stdout);
    };
    settle();
    std::printf("frame ready\n");
    return true;
  }
  // Takes bytes as hex digits, since such bytes could not be typed as text: "8341" gives the two
  // bytes 0x83 and 0x41. It needs no frame.
  if (v == "dbcs" && w.size() > 2) {
    std::string bytes;
    // Takes two digits at a time; a single digit left over at the end is ignored, so "83414" gives
    // the same two bytes.
    for (size_t i = 0; i + 1 < w[2].size(); i += 2) bytes += static_cast<char>(std::strtol(w[2].substr(i, 2).c_str(), nullptr, 16));
    return std::printf("result %d\n", kzchkui::IsLastCharDoubleByte(bytes)), true;
  }
  if (v == "folderpath" && w.size() > 3)
    return std::printf("folder %s\n", q(kzchkui::GetFolderPath(w[2], w[3])).c_str()), true;
  // The next modal dialog's answer: its fields (line edits, check boxes
  // "0"/"1", lists by their entry's text) by control id, then OK (the
  // dialog's own OK button when it has one) or Cancel; it prints
  // "dialog ID -> ok|cancel".
  if (v == "nextdlg" && w.size() > 2) {
    // Any word but "ok" means Cancel.
    const bool ok = w[2] == "ok";
    std::vector<std::pair<int, std::string>> fields;
    // The texts as a person types them.
    for (size_t i = 3; i + 1 < w.size(); i += 2) fields.push_back({std::atoi(w[i].c_str()), w[i + 1]});
    // The hook runs when a later command opens a dialog, long after this verb has returned, so it
    // captures copies and nothing by reference.
    kzui::push_modal_hook([ok, fields](QDialog* d) {
      for (const auto& [id, text] : fields) {
        QWidget* c = kzui::find_control(d, id);
        if (auto* e = dynamic_cast<QLineEdit*>(c)) e->setText(QString::fromStdString(text));
        else if (auto* b = dynamic_cast<QAbstractButton*>(c); b && text == "click") b->click();
        else if (auto* b = dynamic_cast<QAbstractButton*>(c)) b->setChecked(text == "1");
        else if (auto* l = dynamic_cast<QListWidget*>(c)) {
          const auto found = l->findItems(QString::fromStdString(text), Qt::MatchExactly);
          // A text that is not in the list leaves the selection as it was.
          if (!found.isEmpty()) l->setCurrentItem(found.front());
        }
      }
      // A dialog without a control id is known by its object name read as a number; if that is not
      // a number either, 0 is printed.
      const int id = kzui::control_id(d) ? kzui::control_id(d) : d->objectName().toInt();
      std::printf("dialog %d -> %s\n", id, ok ? "ok" : "cancel");
      std::fflush(stdout);
      if (!ok) return d->reject();
      if (auto* b = dynamic_cast<QAbstractButton*>(kzui::find_control(d, kzui::kIdOk)); b && b->isEnabled()) b->click();
      else d->accept();
      // A check refused the answer: its box came, the dialog stays; Cancel.
      if (d->isVisible() && d->result() != QDialog::Accepted) {
        QWidget* fw = d->focusWidget();
        std::printf("focus %d\n", fw ? kzui::control_id(fw) : 0);
        // Without this the modal loop would go on with nobody left to answer the dialog.
        d->reject();
      }
    });
    return true;
  }
  // The verbs above work before "start"; all those below use the frame and the application object.
  if (!s.frame) return std::printf("! no frame\n"), false;
  kzchkui::CMainFrame& f = *s.frame;
  kzchk::CheckerApp& app = *s.app;
  // The references f and app are dead after the resets, so nothing but the return may follow. The
  // QApplication and the services stay, which makes a new "start" possible.
  if (v == "close") {
    f.close();
    settle();
    s.frame.reset();
    app.ExitInstance();
    s.app.reset();
    ViewsShutdown();
    return std::printf("closed\n"), true;
  }
  if (v == "idle") {
    f.IdlePass();
    settle();
    return std::printf("idle\n"), true;
  }
  if (v == "minimize" || v == "maximize" || v == "normal") {
    if (v == "minimize") f.showMinimized();
    else if (v == "maximize") f.showMaximized();
    else f.showNormal();
    settle();
    // Prints the state the window reports after its events have run, not the one that was asked
    // for.
    return std::printf("state %s\n", f.isMinimized() ? "minimized" : f.isMaximized() ? "maximized" : "normal"), true;
  }
  if (v == "bars") {
    for (uint32_t id = kzchkui::kSecondToolBarId; id <= kzchkui::kLogBarId; ++id) {
      // A bar is either a dock widget or a toolbar. An id with neither leaves b null and prints as
      // not shown.
      QWidget* b = f.dock(id) ? static_cast<QWidget*>(f.dock(id)) : static_cast<QWidget*>(f.toolbar(id));
      std::printf("bar %u shown %d dock %s active %d\n", id, b && b->isVisible() ? 1 : 0, side_name(f, id),
                  f.active_bar() == id ? 1 : 0);
    }
    return true;
  }
  if (v == "barsize" && w.size() > 2) {
    kzanalyser::CResizeBar* b = f.resize_bar(static_cast<uint32_t>(std::atoi(w[2].c_str())));
    if (!b) return std::printf("! no resize bar %s\n", w[2].c_str()), false;
    return std::printf("size %d %d %u %u\n", b->floating_width, b->floating_height, b->docked_width, b->docked_height),
           true;
  }
  // The splitter of a docked bar dragged with the mouse by DX DY, ended by
  // the release, Enter or Escape.
  if (v == "drag" && w.size() > 4) {
    kzanalyser::CResizeBar* b = f.resize_bar(static_cast<uint32_t>(std::atoi(w[2].c_str())));
    if (!b) return std::printf("! no resize bar %s\n", w[2].c_str()), false;
    // The mouse and key events go to the holder, not to the bar itself.
    QWidget* h = b->holder();
    // In screen coordinates, like the offset added to it: from (300,200), "drag ID -40 0" ends at
    // (260,200). The helper below maps each point into the holder.
    const QPoint from = b->SplitterCentre();
    const QPoint to = from + QPoint(std::atoi(w[3].c_str()), std::atoi(w[4].c_str()));
    // Follows Qt's rules for mouse events: a move names no button of its own, and held lists the
    // buttons down after the event, so the release passes none.
    auto mouse = [h](QEvent::Type type, QPoint global, Qt::MouseButtons held) {
      const QPointF local = h->mapFromGlobal(QPointF(global));
      QMouseEvent e(type, local, QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                    Qt::NoModifier);
      QApplication::sendEvent(h, &e);
    };
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Printed after the press and again after the end, so the output shows that the drag both
    // began and finished.
    std::printf("tracking %d\n", b->tracking() ? 1 : 0);
    mouse(QEvent::MouseMove, to, Qt::LeftButton);
    const std::string end = w.size() > 5 ? w[5] : "release";
    if (end == "release") {
      mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    } else {
      // "esc" sends Escape; any other word than "release" sends Enter.
      QKeyEvent k(QEvent::KeyPress, end == "esc" ? Qt::Key_Escape : Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(h, &k);
    }
    settle();
    return std::printf("tracking %d\n", b->tracking() ? 1 : 0), true;
  }
  // A floating bar's system menu: its items with their prompts; an item run.
  if (v == "sysmenu" && w.size() > 2) {
    kzchkui::CFloatingFrame* ff = f.floating_frame(static_cast<uint32_t>(std::atoi(w[2].c_str())));
    if (!ff) return std::printf("! no floating frame %s\n", w[2].c_str()), false;
    // A further word runs that command instead of listing the menu.
    if (w.size() > 3) {
      ff->RunSystemCommand(static_cast<uint32_t>(std::atoi(w[3].c_str())));
      settle();
      return std::printf("ran %s\n", w[3].c_str()), true;
    }
    for (const auto& [id, text] : ff->SystemMenu()) {
      // An id of 0 marks a separator.
      if (id == 0) std::printf("sysitem -\n");
      else std::printf("sysitem %u %s prompt %s\n", id, q(text).c_str(), q(kzchkui::CFloatingFrame::Prompt(id)).c_str());
    }
    return true;
  }
  // The program activated from another one; the probe's documents.
  if (v == "activate") {
    f.ApplicationActivated();
    return std::printf("activation %d\n", f.activation_click() ? 1 : 0), true;
  }
  if (v == "activation") return std::printf("activation %d\n", f.activation_click() ? 1 : 0), true;
  if (v == "sources" && w.size() > 2) {
    s.sources = std::atoi(w[2].c_str());
    // Set anew each time, so "sources 2" without the second word also clears an earlier "changed".
    s.changed = w.size() > 3 && w[3] == "changed";
    return true;
  }
  if (v == "external" && w.size() > 2) {
    s.external = w[2] == "1";
    return true;
  }
  if (v == "cursor" && w.size() > 2) {
    if (w[2] == "none") s.cursor.reset();
    else s.cursor = w[2];
    return true;
  }
  if (v == "recent") {
    const auto items = f.RecentMenuItems();
    for (size_t i = 0; i < items.size(); ++i)
      std::printf("recent %zu %s enabled %d\n", i, q(items[i].first).c_str(), items[i].second ? 1 : 0);
    return true;
  }
  // Child windows of the client area (one may stand for the message list),
  // and where they are.
  if (v == "child" && w.size() > 2) {
    auto* body = new QWidget;
    body->setMinimumSize(60, 40);
    QMdiSubWindow* c = f.add_child(body, QString::fromStdString(w[2]));
    c->setObjectName(QString::fromStdString(w[2]));
    // A fixed place and size, so that what "children" prints later shows only what the frame did
    // to the window.
    c->setGeometry(10, 10, 200, 120);
    c->show();
    if (w.size() > 3 && w[3] == "messages") s.message_child = c;
    settle();
    return true;
  }
  if (v == "children") {
    // Creation order does not change when another child is activated, so the lines stay in the
    // same order.
    for (QMdiSubWindow* c : f.mdi()->subWindowList(QMdiArea::CreationOrder)) {
      const QRect r = c->geometry();
      std::printf("child %s at %d %d size %d %d enabled %d\n", q(c->objectName()).c_str(), r.x(), r.y(), r.width(),
                  r.height(), c->isEnabled() ? 1 : 0);
    }
    return true;
  }
  // The splash over the frame, its pictures as they change, until it goes.
  if (v == "splash") {
    // The splash may delete itself when it goes, so it is made on the heap and held by a QPointer,
    // which turns null then. The loop below tests the pointer before using it.
    QPointer<kzchkui::CSplashWnd> splash = new kzchkui::CSplashWnd(&f, app.japanese_resources);
    // Each picture is told at the first event the splash gets after the
    // change (its repaint, or its close when both timers come in one pass
    // of a late event loop), not when this loop next looks.
    SplashWatch watch(splash->picture());
    splash->installEventFilter(&watch);
    std::printf("splash %d\n", watch.shown);
    std::fflush(stdout);
    splash->ShowFor(1500);
    while (splash && splash->isVisible()) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      // Without a running exec() loop, processEvents() does not carry out deleteLater() requests,
      // so they are sent by hand for the splash to be really deleted.
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return std::printf("splash gone\n"), true;
  }
  if (v == "menu" && w.size() > 2) {  // a menu of the bar by its number: its items in order
    for (QAction* m : f.menuBar()->actions()) {
      // The menu's number is its object name and is compared as text; "menu 900" lists the File
      // menu.
      if (!m->menu() || m->menu()->objectName() != QString::fromStdString(w[2])) continue;
      for (QAction* a : m->menu()->actions()) {
        if (a->isSeparator()) std::printf("item -\n");
        else std::printf("item %u %s\n", kzui::command_id(a), q(a->text()).c_str());
      }
      return true;
    }
    return std::printf("! no menu %s\n", w[2].c_str()), false;
  }
  if (v == "status") {
    for (int i = 0; i < f.pane_count(); ++i) std::printf("pane %d %s\n", i, q(f.pane_text(i)).c_str());
    return true;
  }
  if (v == "cmd" && w.size() > 2) {
    const auto id = static_cast<uint32_t>(std::atoi(w[2].c_str()));
    const bool done = f.Command(id);
    settle();
    // A command the frame turns down prints "disabled", but the verb itself succeeds.
    return std::printf("%s\n", done ? "done" : "disabled"), true;
  }
  if (v == "enabled") {
    for (size_t i = 2; i < w.size(); ++i) {
      // Asks for the command's state without running it.
      kzui::CmdUI ui = f.Query(static_cast<uint32_t>(std::atoi(w[i].c_str())));
      std::printf("cmd %s enabled %d checked %d\n", w[i].c_str(), ui.enabled() ? 1 : 0, ui.check());
    }
    return true;
  }
  if (v == "help") {
    const kzchkui::HelpCall& h = f.last_help();
    // A context of 0 or more is a topic number; a negative one means that the call went by
    // keyword.
    if (h.context >= 0) std::printf("help %s context %ld\n", q(h.file).c_str(), h.context);
    else std::printf("help %s keyword %s\n", q(h.file).c_str(), q(h.keyword).c_str());
    return true;
  }
  if (v == "messagehelp" && w.size() > 3) {  // help on a selected message: number and code
    f.MessageHelp(std::atoi(w[2].c_str()), w[3]);
    const kzchkui::HelpCall& h = f.last_help();
    if (h.context >= 0) std::printf("help %s context %ld\n", q(h.file).c_str(), h.context);
    else std::printf("help %s keyword %s\n", q(h.file).c_str(), q(h.keyword).c_str());
    return true;
  }
  if (v == "workspacedlg") {  // the entries (NAME... then the active one), OK
    kzchk::CIniKey wsp;
    // The words after the verb are the names and then the active one, so three are not names.
    // "workspacedlg app0 app1 app2 app1" has six words with "frame": Count is 3, the names become
    // PrjInfo-0 to PrjInfo-2, and Active is app1.
    wsp.Write("PrjInfo", "Count", std::to_string(w.size() - 3), true);
    for (size_t i = 2; i + 1 < w.size(); ++i) wsp.Write("PrjInfo", "PrjInfo-" + std::to_string(i - 2), w[i], true);
    wsp.Write("PrjInfo", "Active", w.back(), true);
    kzchkui::CWorkspaceProjectDlg dlg(app, wsp, &f);
    dlg.show();
    settle();
    dlg.accept();
    return std::printf("import project %s\n", q(app.import_prj_name).c_str()), true;
  }
  if (v == "log") {  // a line of a run's log
    // Without a text an empty line is logged.
    f.Log(0, w.size() > 2 ? w[2] : "");
    return true;
  }
  if (v == "messages") {  // the message list's rows, as the list shows them
    int i = 0;
    for (const kzchk::MessageRecord& m : app.messages.rows())
      std::printf("row %d %s %s %s %s %s\n", i++, q(m.name).c_str(), q(m.line).c_str(), q(m.code).c_str(),
                  q(m.text).c_str(), q(m.folder).c_str());
    // And the texts the list's view shows.
    if (auto* view = f.findChild<kzchkui::CMsgListView*>())
      for (int r = 0; r < view->model()->rowCount(); ++r) {
        std::printf("shown %d", r);
        for (int c = 0; c < view->model()->columnCount(); ++c)
          std::printf(" %s", q(view->model()->index(r, c).data().toString().toStdString()).c_str());
        std::printf("\n");
      }
    return true;
  }
  if (v == "optfiles") {
    for (int t = 0; t < 3; ++t)
      std::printf("optfile %d %s %s %s\n", t, q(app.chk_opt_file[t]).c_str(), q(app.cmp_opt_file[t]).c_str(),
                  q(app.chg_cmp_opt_file[t]).c_str());
    return true;
  }
  // Synchronisation with a fake tool while the frame's event loop runs: a
  // line read from a FIFO it writes, a FIFO it waits on opened for
  // writing, the end of the run.
  if ((v == "await" || v == "release") && w.size() > 2) {
    // Opening a FIFO blocks until the other end is opened too. It is done on a thread so that the
    // frame goes on handling events meanwhile.
    std::atomic<bool> done{false};
    std::string line;
    // The thread uses locals of this block by reference; the join below keeps them alive until it
    // has finished.
    std::thread t([&] {
      if (v == "await") {
        std::ifstream in(w[2]);
        std::getline(in, line);
      } else {
        // Opened and closed with nothing written: the opening alone lets the waiting reader go on,
        // and it then meets the end of the file.
        std::ofstream out(w[2]);
      }
      // Set before the empty call is posted. That call only wakes the loop from its wait; posted
      // first, it could wake the loop while done is still false, and the loop would go back to
      // sleep.
      done = true;
      QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
    });
    while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // After the join, line can be read without a lock.
    t.join();
    settle();
    if (v == "await") std::printf("heard %s\n", q(line).c_str());
    return true;
  }
  if (v == "waitidle") {
    while (f.jobs().Busy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Once no job is busy, events still queued are handled first, then the ended jobs are reaped,
    // and the idle pass brings the frame up to date before the line is printed.
    settle();
    f.jobs().Reap();
    f.IdlePass();
    return std::printf("idle\n"), true;
  }
  if (v == "window") {
    return std::printf("window %s\n", f.isMinimized() ? "minimized" : f.isMaximized() ? "maximized" : "normal"), true;
  }
  if (v == "drop") {
    std::vector<std::string> paths;
    for (size_t i = 2; i < w.size(); ++i) paths.push_back(path_arg(w[i]));
    f.DropFiles(paths);
    settle();
    return true;
  }
  if (v == "target" && w.size() > 2) {
    const int n = std::atoi(w[2].c_str());
    f.target_list()->setCurrentIndex(n);
    // Called outright, so the verb does not depend on the list signalling a change made by code.
    // The idle pass then refreshes the state before it is printed.
    f.TargetSelected(n);
    f.IdlePass();
    std::printf("target %d shown %d enabled %d help %s chk %s cmp %s\n", n, f.target_shown(),
                f.target_list()->isEnabled() ? 1 : 0, q(f.compiler_help_file).c_str(),
                q(app.active_chk_opt_file).c_str(), q(app.active_cmp_opt_file).c_str());
    return true;
  }
  // Dereferenced for the verbs below whether they use it or not, so the project frame has to exist
  // by now.
  kzchkui::CPrjFrame& pf = *f.project_frame();
  if (v == "page") {
    QWidget* p = pf.page(pf.current_page());
    return std::printf("page %d tabs %d client %d %d\n", pf.current_page(), pf.tabs(), p->width(), p->height()), true;
  }
  if (v == "tabhit" && w.size() > 3) {
    return std::printf("hit %d\n", pf.HitTest(std::atoi(w[2].c_str()), std::atoi(w[3].c_str()))), true;
  }
  if (v == "tree") {
    const int n = w.size() > 2 ? std::atoi(w[2].c_str()) : pf.current_page();
    QTreeWidget* t = pf.page(n);
    // Only page 0 is the source tree with marks, caret and anchor; for other pages src stays null
    // and those parts are not printed.
    kzchkui::CPrjSrcTree* src = n == 0 ? pf.source() : nullptr;
    // A std::function, because the lambda calls itself. It prints an item before its children,
    // with depth 0 at the top, so the output reads as an indented tree would.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* it, int depth) {
      std::printf("item %d %s image %d", depth, q(it->text(0)).c_str(), kzchkui::CPrjSrcTree::Image(it));
      if (src) {
        // An item without a file entry gives null and prints as "sel 0".
        const kzchk::ProjectFileEntry* e = src->Entry(it);
        std::printf(" sel %d", e && e->marked ? 1 : 0);
        if (t->currentItem() == it) std::printf(" caret");
        if (src->anchor() == it) std::printf(" anchor");
      }
      std::printf("\n");
      for (int i = 0; i < it->childCount(); ++i) walk(it->child(i), depth + 1);
    };
    for (int i = 0; i < t->topLevelItemCount(); ++i) walk(t->topLevelItem(i), 0);
    if (src) std::printf("several %d\n", src->several_marked() ? 1 : 0);
    return true;
  }
  if (v == "click" && w.size() > 2) {
    kzchkui::CPrjSrcTree* t = pf.source();
    QTreeWidgetItem* it = find_item(t, QString::fromStdString(w[2]));
    if (!it) return std::printf("! no item %s\n", w[2].c_str()), false;
    const std::string how = w.size() > 3 ? w[3] : "";
    // Expands closed parents and brings the item into view; otherwise its rectangle could be empty
    // or outside the viewport, and the click would miss it.
    t->scrollToItem(it);
    const QPoint at = t->visualItemRect(it).center();
    Qt::KeyboardModifiers mods = how == "ctrl" ? Qt::ControlModifier : how == "shift" ? Qt::ShiftModifier : Qt::NoModifier;
    const Qt::MouseButton button = how == "right" ? Qt::RightButton : Qt::LeftButton;
    // Item views take mouse events on their viewport, so positions are in its coordinates and the
    // events are sent there, not to the tree.
    const QPointF global = t->viewport()->mapToGlobal(QPointF(at));
    if (how == "double") {
      // Only the double-click event is sent, without the single click that comes before it with a
      // real mouse.
      QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(at), global, button, button, mods);
      QApplication::sendEvent(t->viewport(), &e);
    } else {
      QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), global, button, button, mods);
      QApplication::sendEvent(t->viewport(), &e);
      QMouseEvent r(QEvent::MouseButtonRelease, QPointF(at), global, button, Qt::NoButton, mods);
      QApplication::sendEvent(t->viewport(), &r);
    }
    if (how == "right") std::printf("submenu %d\n", t->ContextSubmenu());
    settle();
    return true;
  }
  if (v == "key" && w.size() > 2) {
    const std::string& k = w[2];
    Qt::KeyboardModifiers mods = k.rfind("shift+", 0) == 0 ? Qt::ShiftModifier
                                 : k.rfind("ctrl+", 0) == 0 ? Qt::ControlModifier
                                                            : Qt::NoModifier;
    // Cuts the modifier off at the plus sign: "shift+down" gives Shift and "down", and a plain
    // "down" is kept whole. A name that is not up, down or pgdn counts as Page Up.
    const std::string key = k.substr(k.find('+') == std::string::npos ? 0 : k.find('+') + 1);
    const int code = key == "up" ? Qt::Key_Up : key == "down" ? Qt::Key_Down : key == "pgdn" ? Qt::Key_PageDown
                                                                                           : Qt::Key_PageUp;
    QWidget* target = pf.page(pf.current_page());
    QKeyEvent e(QEvent::KeyPress, code, mods);
    // Sent straight to the current page, so it does not matter which widget has the focus.
    QApplication::sendEvent(target, &e);
    settle();
    return true;
  }
  if (v == "tips") {
    // Made with the frame as parent, which is why the dialog must always be dropped before the
    // frame.
    s.tip = std::make_unique<kzchkui::CTipDialog>(app.profile(), app.tool_root, app.japanese_resources, &f);
    s.tip->show();
    print_tip(*s.tip);
    return true;
  }
  if (v == "tipnext" || v == "tipok") {
    if (!s.tip) return std::printf("! no tip dialog\n"), false;
    if (v == "tipnext") {
      s.tip->NextTip();
      print_tip(*s.tip);
      return true;
    }
    // The start-up choice has to be set before Ok() is called; anything but "1", or no word at
    // all, turns it off.
    s.tip->SetStartup(w.size() > 2 && w[2] == "1");
    s.tip->Ok();
    s.tip.reset();
    return std::printf("tip closed\n"), true;
  }
  if ((v == "newdlg" || v == "convertdlg") && w.size() > 3) {
    const bool conv = v == "convertdlg";
    std::unique_ptr<kzchkui::CNewProjectDlg> made = conv ? f.MakeConvertProjectDlg("old") : f.MakeNewProjectDlg();
    kzchkui::CNewProjectDlg& dlg = *made;
    // Printed before anything is typed, so it shows the text the dialog came up with.
    if (auto* e = kzui::find_control_as<QLineEdit>(&dlg, 319)) std::printf("base %s\n", q(e->text()).c_str());
    // The name goes in first and the folder second; the name's field is 405 when converting and
    // 320 for a new project.
    std::vector<std::pair<int, std::string>> typed = {{conv ? 405 : 320, w[3]}, {319, w[2]}};
    if (w.size() > 4) {
      // The button is checked before run_dialog fills in field 349, which belongs to the optional
      // fifth word.
      if (auto* c = kzui::find_control_as<QAbstractButton>(&dlg, 234)) c->setChecked(true);
      typed.push_back({349, w[4]});
    }
    return run_dialog(dlg, typed, [&dlg] {
      std::printf("ok folder %s name %s cpj %s import %d\n", q(dlg.folder).c_str(), q(dlg.name).c_str(),
                  q(dlg.cpj).c_str(), dlg.import ? 1 : 0);
    });
  }
  if (v == "dlghelp" && w.size() > 2) {  // a project dialog's help button: the help call it makes
    std::unique_ptr<QDialog> dlg;
    // Each of the three dialogs has a different id for its help button.
    int button = 0;
    if (w[2] == "new") dlg = f.MakeNewProjectDlg(), button = 236;
    else if (w[2] == "convert") dlg = f.MakeConvertProjectDlg("old"), button = 404;
    else if (w[2] == "rename") dlg = std::make_unique<kzchkui::CRenameProjectDlg>("old", &f), button = 32833;
    else return std::printf("! dlghelp new|convert|rename\n"), false;
    dlg->show();
    settle();
    auto* b = kzui::find_control_as<QAbstractButton>(dlg.get(), button);
    if (!b) return std::printf("! no help button %d\n", button), false;
    b->click();
    dlg->reject();
    // The frame keeps the last help call, so it can be read after the dialog has been dismissed.
    const kzchkui::HelpCall& h = f.last_help();
    return std::printf("help %s context %ld\n", q(h.file).c_str(), h.context), true;
  }
  if (v == "renamedlg" && w.size() > 2) {
    kzchkui::CRenameProjectDlg dlg(app.prj_name, &f);
    return run_dialog(dlg, {{320, w[2]}}, [&dlg] { std::printf("ok name %s\n", q(dlg.name).c_str()); });
  }
  if (v == "logjump" && w.size() > 2) {  // a line of the log, then its double click
    f.Log(0, w[2]);
    settle();
    QListWidget* l = f.log_list();
    // The line just logged is the last one. In an empty list the index is -1 and item() gives
    // null, which is tested next.
    QListWidgetItem* it = l->item(l->count() - 1);
    if (!it) return std::printf("! no log line\n"), false;
    l->scrollToItem(it);
    const QPoint at = l->visualItemRect(it).center();
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(at), l->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(l->viewport(), &e);
    settle();
    return true;
  }
  if (v == "logmenu") {  // the log's context menu: its submenu and commands
    const int sub = app.log.ContextSubmenu();
    std::printf("logmenu %d", sub);
    // Prints each command as id:state, 1 for enabled and 0 for disabled, with a dash for the
    // separators, which have id 0.
    for (uint32_t id : kzchkui::CMainFrame::LogMenuCommands(sub)) {
      if (id == 0) std::printf(" -");
      else std::printf(" %u:%d", id, f.Query(id).enabled() ? 1 : 0);
    }
    std::printf("\n");
    return true;
  }
  if (v == "loglines") {
    QListWidget* l = f.log_list();
    // "all": every line as the log shows it.
    if (w.size() > 2 && w[2] == "all")
      for (int i = 0; i < l->count(); ++i) std::printf("logline %s\n", q(l->item(i)->text().toStdString()).c_str());
    std::printf("loglines %d", l->count());
    // Left out for an empty log, where there is no last item to read.
    if (l->count() > 0) std::printf(" last %s", q(l->item(l->count() - 1)->text()).c_str());
    std::printf(" frame %d\n", kzui::control_id(static_cast<QWidget*>(f.GetLogFrame())));
    return true;
  }
  if (v == "filedlg") {
    if (w.size() > 2 && w[2] == "cancel") {
      s.dialogs.files.push_back(std::nullopt);
    } else {
      QStringList l;
      for (size_t i = 2; i < w.size(); ++i) l << QString::fromStdString(w[i]);
      // All the words make one answer: "filedlg a.c b.c" answers a single dialog with two files.
      // To answer two dialogs the verb is given twice. The paths are passed on unconverted.
      s.dialogs.files.push_back(l);
    }
    return true;
  }
  if (v == "shot" && w.size() > 2) {
    // The third word is the picture's name and the fourth the window to show, by default the frame
    // itself.
    const std::string what = w.size() > 3 ? w[3] : "frame";
    if (what == "frame") return shot(&f, w[2], o);
    if (what == "filemenu") {  // the File menu as it opens, with its recent files
      QMenu* file = f.menuBar()->findChild<QMenu*>("900");
      if (!file) return std::printf("! no file menu\n"), false;
      // popup() returns at once, where exec() would block until the menu is closed.
      file->popup(f.mapToGlobal(QPoint(0, 24)));
      settle();
      const bool ok = shot(file, w[2], o);
      file->close();
      return ok;
    }
    if (what == "sysmenu") {  // the log bar floated, its system menu open
      // DockOrFloat switches between the two states, so it is called only while the bar is docked.
      // The bar stays floating after the verb.
      if (!f.dock(kzchkui::kLogBarId)->isFloating()) f.DockOrFloat(kzchkui::kLogBarId);
      QMenu menu(f.dock(kzchkui::kLogBarId));
      f.floating_frame(kzchkui::kLogBarId)->FillSystemMenu(menu);
      menu.popup(f.dock(kzchkui::kLogBarId)->mapToGlobal(QPoint(8, 8)));
      settle();
      // Makes the last entry active, so that the picture shows it selected and the prompt printed
      // below belongs to it.
      if (!menu.actions().isEmpty()) menu.setActiveAction(menu.actions().back());
      settle();
      const bool ok = shot(&f, w[2], o);
      // Three pictures are taken: "sys" gives sys, sys-menu and sys-bar, while "sys.png" gives
      // sys.png, sys.png.menu.png and sys.png.bar.png. Only the frame's picture decides the verb's
      // result.
      const std::string menu_shot = w[2].find('.') == std::string::npos ? w[2] + "-menu" : w[2] + ".menu.png";
      shot(&menu, menu_shot, o);
      shot(f.dock(kzchkui::kLogBarId), w[2].find('.') == std::string::npos ? w[2] + "-bar" : w[2] + ".bar.png", o);
      // Read before the menu closes, while its active entry still applies.
      std::printf("prompt %s\n", q(f.pane_text(0)).c_str());
      menu.close();
      return ok;
    }
    if (what == "tips") {
      // A tip dialog already open is pictured as it stands. Either way it stays open afterwards,
      // for "tipnext" or "tipok".
      if (!s.tip) s.tip = std::make_unique<kzchkui::CTipDialog>(app.profile(), app.tool_root, app.japanese_resources, &f);
      return shot(s.tip.get(), w[2], o);
    }
    if (what == "newdlg" || what == "convertdlg") {
      // Built with a fixed folder and name, so the picture does not depend on the project that is
      // open.
      kzchkui::CNewProjectDlg dlg(app, what == "convertdlg", "C:\\work\\", "project", &f);
      return shot(&dlg, w[2], o);
    }
    if (what == "notice") {
      kzchkui::CPrjNoticeDlg dlg(app.profile(), &f);
      return shot(&dlg, w[2], o);
    }
    if (what == "renamedlg") {
      kzchkui::CRenameProjectDlg dlg("project", &f);
      return shot(&dlg, w[2], o);
    }
    if (what == "summary") {
      // The summary's fields come from the project, so one must be open.
      if (!app.prj_open) return std::printf("! no project\n"), false;
      kzchkui::CSummaryDialog dlg(827, pf.ProjectSummaryFields(), &f);
      return shot(&dlg, w[2], o);
    }
    if (what == "workspacedlg") {
      // Fixed entries app0 to app2 with app1 active, in the same keys that the "workspacedlg" verb
      // writes.
      kzchk::CIniKey wsp;
      wsp.Write("PrjInfo", "Count", "3", true);
      for (int i = 0; i < 3; ++i) wsp.Write("PrjInfo", "PrjInfo-" + std::to_string(i), "app" + std::to_string(i), true);
      wsp.Write("PrjInfo", "Active", "app1", true);
      kzchkui::CWorkspaceProjectDlg dlg(app, wsp, &f);
      return shot(&dlg, w[2], o);
    }
    if (what == "fileinfo") {
      // Called with no item, it goes by the caret; with no file there, no window is made and the
      // test below reports it. The window belongs to the tree and is not deleted here.
      pf.source()->ShowFileInfo(nullptr);
      if (!pf.source()->file_info()) return std::printf("! no file at the caret\n"), false;
      return shot(pf.source()->file_info(), w[2], o);
    }
    return std::printf("! no window %s\n", what.c_str()), false;
  }
  // Also reached by a known verb that was given too few words.
  std::printf("! unknown frame verb %s\n", v.c_str());
  return false;
}

}  // namespace chkprobe
