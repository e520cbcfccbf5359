// uidemo: shows the UI framework's host window. --selftest runs the
// framework's cases through the dialog driver offscreen; --screenshot FILE
// writes the 800x600 demo window as a PNG; --check-png FILE checks one;
// --startup prints the time from start to the first shown window and quits
// (--bare does the same with a plain window, the benchmark's peer).
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "kzsys/toolroot.h"
#include "kzui/dialog.h"
#include "kzui/driver.h"
#include "kzui/services.h"
#include "uidemo.h"

namespace uidemo {

namespace {

// The string tables next to this aid's tool root: KVTOOL when set, else the
// build's kvtool beside the aids folder.
std::string table_folder() {
  // An empty KVTOOL counts as unset. The fallback cuts the program's own file name, so
  // /x/aids/uidemo gives /x/aids/../kvtool/lib/strings/.
  if (const char* k = std::getenv("KVTOOL"); k && *k) return kzui::string_table_folder();
  const std::string exe = kzsys::program_path();
  return exe.substr(0, exe.rfind('/')) + "/../kvtool/lib/strings/";
}

const char* kMainC =
    "/* blinky: toggles port 3 every 100 ms */\n"
    "#include \"kz604.h\"\n\n"
    "static volatile unsigned int ticks;\n\n"
    "void timer_isr(void)\n{\n    ticks++;\n}\n\n"
    "int main(void)\n{\n    timer_start(100);\n    for (;;) {\n"
    "        if (ticks & 1)\n            P3DR |= 0x01;\n        else\n            P3DR &= ~0x01;\n    }\n}\n";

const char* kStartAsm =
    "; start-up module\n        .SECTION  P,CODE,ALIGN=2\n        .EXPORT   _start\n"
    "_start:\n        MOV.L   #_stack_top,R15\n        JSR     @_main\n        NOP\n        BRA     _start\n";

// A style's standard image at 16 pixels, the size of the suite's toolbar and
// tree images. One size only: decoding every size of every standard icon
// was a third of the start-up.
QIcon small_icon(QStyle* style, QStyle::StandardPixmap which) { return QIcon(style->standardPixmap(which)); }

// The short name of a command: the tooltip line of its text.
QString short_name(uint32_t id) {
  // Splits the text at line breaks and takes the second part: "Open a file\nOpen" gives "Open".
  // Without a line break, or with nothing after it, the whole text is used, so a caption is empty
  // only when the text is.
  const QString t = text(id);
  const QString tip = t.section('\n', 1, 1);
  return tip.isEmpty() ? t : tip;
}

}  // namespace

const kzui::ModuleStrings& strings() {
  // The lambda runs on the first call only, and the object is never deleted, so the returned
  // reference stays valid until the process ends. A failed load is reported on stderr and the
  // object is still returned, so callers get no failure signal.
  static const kzui::ModuleStrings* s = [] {
    // Has to come before the load, which reads the folder back through string_table_folder().
    kzui::set_string_table_folder(table_folder());
    auto* m = new kzui::ModuleStrings("uidemo");
    std::string error;
    if (!m->load(kzui::string_table_folder(), &error)) std::fprintf(stderr, "uidemo: %s\n", error.c_str());
    return m;
  }();
  return *s;
}

QString text(uint32_t id) { return strings().current().text(id); }

// Needs a live QApplication, since it creates widgets. The caller owns the frame; the handlers
// registered below hold plain pointers to it and its docks, so they must not run after it is gone.
std::unique_ptr<kzui::MainFrame> make_demo_frame() {
  auto f = std::make_unique<kzui::MainFrame>();
  // The handlers capture this pointer rather than f, a local that is gone after the return, while
  // the frame itself stays at the same address.
  kzui::MainFrame* frame = f.get();
  f->setWindowTitle(text(8));
  f->set_prompt_source([](uint32_t id) { return text(id); });
  QStyle* st = f->style();
  kzui::CommandBinder& cmd = f->commands();

  struct Item {
    uint32_t id;
    QStyle::StandardPixmap icon;
  };
  // An id of 0 stands for a separator, so 0 cannot be used as a command id here.
  auto menu = [&](uint32_t title, std::initializer_list<uint32_t> ids) {
    QMenu* m = f->menuBar()->addMenu(text(title));
    for (const uint32_t id : ids) {
      if (id == 0)
        m->addSeparator();
      else
        cmd.add_menu_item(m, id, short_name(id));
    }
    return m;
  };
  menu(1, {kCmdNew, kCmdOpen, kCmdSave, 0, kCmdExit});
  menu(2, {kCmdUndo, kCmdRedo, 0, kCmdCut, kCmdCopy, kCmdPaste});
  QMenu* view = menu(3, {kCmdProjectView, kCmdOutputView, 0, kCmdTabMode});
  (void)view;
  menu(4, {kCmdBuild, 0, kCmdNextError, kCmdPrevError});
  menu(5, {kCmdHelp});

  auto buttons = [&](QToolBar* bar, std::initializer_list<Item> items) {
    for (const Item& i : items) {
      // The same 0 convention as in the menus; the icon of such an entry is a filler and is not
      // read.
      if (i.id == 0) {
        bar->addSeparator();
        continue;
      }
      QAction* a = cmd.add_tool_button(bar, i.id, short_name(i.id));
      a->setIcon(small_icon(st, i.icon));
    }
  };
  QToolBar* common = f->add_toolbar(kCommonToolBar, text(8066));
  common->setIconSize(QSize(16, 16));
  buttons(common, {{kCmdNew, QStyle::SP_FileIcon},
                   {kCmdOpen, QStyle::SP_DialogOpenButton},
                   {kCmdSave, QStyle::SP_DialogSaveButton},
                   {0, {}},
                   {kCmdUndo, QStyle::SP_ArrowBack},
                   {kCmdRedo, QStyle::SP_ArrowForward},
                   {0, {}},
                   {kCmdNextError, QStyle::SP_ArrowDown},
                   {kCmdPrevError, QStyle::SP_ArrowUp},
                   {0, {}},
                   {kCmdBuild, QStyle::SP_MediaPlay},
                   {kCmdHelp, QStyle::SP_MessageBoxQuestion}});
  QToolBar* find = f->add_toolbar(kFindToolBar, text(8086));
  find->setIconSize(QSize(16, 16));
  auto* box = new QComboBox(find);
  box->setEditable(true);
  box->setMinimumWidth(200);
  box->addItems({"ticks", "timer_start", "P3DR"});
  kzui::set_control_id(box, 36169);
  find->addWidget(box);
  buttons(find, {{kCmdFindNext, QStyle::SP_ArrowRight},
                 {kCmdFindPrev, QStyle::SP_ArrowLeft},
                 {kCmdFindFiles, QStyle::SP_FileDialogContentsView}});

  auto* tree = new QTreeWidget;
  tree->setHeaderHidden(true);
  auto* ws = new QTreeWidgetItem(tree, {text(9)});
  auto* prj = new QTreeWidgetItem(ws, {text(10)});
  auto* src = new QTreeWidgetItem(prj, {text(11)});
  // The items are not lost: the constructor attaches each one to src, which deletes its children.
  for (const char* n : {"main.c", "timer.c", "start.asm"}) new QTreeWidgetItem(src, {n});
  const QIcon folder = small_icon(st, QStyle::SP_DirIcon);
  ws->setIcon(0, folder);
  prj->setIcon(0, folder);
  src->setIcon(0, small_icon(st, QStyle::SP_DirOpenIcon));
  // Expands only items that already exist, so it follows the filling of the tree.
  tree->expandAll();
  QDockWidget* project = f->add_dock(kProjectBar, text(8018), tree, Qt::LeftDockWidgetArea);
  auto* out = new QPlainTextEdit;
  out->setReadOnly(true);
  out->setPlainText(
      "ccdrive -cpu=QC44010 main.c\n"
      "objasm -cpu QC44010 start.asm\n"
      "objlink -o blinky.abs start.obj main.obj timer.obj\n"
      "main.c(14) : W1301 : variable 'unused' is never used\n"
      "Build finished: 0 errors, 1 warning");
  QDockWidget* output = f->add_dock(kOutputBar, text(8019), out, Qt::BottomDockWidgetArea);
  f->resizeDocks({project}, {190}, Qt::Horizontal);
  f->resizeDocks({output}, {110}, Qt::Vertical);

  QFont mono("DejaVu Sans Mono");
  // Lets Qt pick another typewriter font where the named family is not installed.
  mono.setStyleHint(QFont::TypeWriter);
  f->set_tab_mode(true);
  // std::pair deduces const char* for both members. That gives the two entries one common type,
  // which the braced list needs, although the names differ in length.
  for (const auto& [name, body] : {std::pair{"main.c", kMainC}, std::pair{"start.asm", kStartAsm}}) {
    auto* ed = new QPlainTextEdit(QString::fromUtf8(body));
    ed->setFont(mono);
    f->add_child(ed, name);
  }
  // Sub-windows are listed in creation order by default, so the front one is main.c. front() needs
  // a non-empty list, so this relies on the loop above.
  f->mdi()->setActiveSubWindow(f->mdi()->subWindowList().front());

  f->set_status_panes({{0, 0}, {1250, 14}, {1251, 5}});
  f->set_pane_text(0, text(6));
  // Each arg() fills the lowest-numbered marker left: a text such as "%1 : %2" would become "12 :
  // 5".
  f->set_pane_text(1, text(7).arg(12).arg(5));
  f->set_pane_text(2, "INS");

  // The demo's own commands; the rest stay disabled (no handler).
  kzui::CommandMap& own = f->own_commands();
  // An empty handler is enough to keep a command enabled. Undo, redo, find in files and help get
  // no handler at all, here or below.
  for (const uint32_t id : {kCmdNew, kCmdOpen, kCmdSave, kCmdBuild, kCmdNextError, kCmdPrevError, kCmdFindNext,
                            kCmdFindPrev, kCmdCut, kCmdCopy, kCmdPaste})
    own.on(id, [] {});
  own.on(kCmdExit, [frame] { frame->close(); });
  own.on(kCmdProjectView, [project] { project->setVisible(!project->isVisible()); });
  // isVisible() is also false while the frame itself is hidden, so the check is 0 until the window
  // is shown and relies on later updates to change.
  own.on_update(kCmdProjectView, [project](kzui::CmdUI& ui) { ui.set_check(project->isVisible() ? 1 : 0); });
  own.on(kCmdOutputView, [output] { output->setVisible(!output->isVisible()); });
  own.on_update(kCmdOutputView, [output](kzui::CmdUI& ui) { ui.set_check(output->isVisible() ? 1 : 0); });
  own.on(kCmdTabMode, [frame] { frame->set_tab_mode(!frame->tab_mode()); });
  own.on_update(kCmdTabMode, [frame](kzui::CmdUI& ui) {
    ui.set_check(frame->tab_mode() ? 1 : 0);
    // Replaces the caption that short_name() gave the entry when the menu was built.
    ui.set_text(text(12));
  });
  // Runs after the handlers are registered, so that the first state already takes them into
  // account.
  cmd.update_all();
  cmd.start_idle_updates(f.get());
  f->resize(800, 600);
  return f;
}

}  // namespace uidemo

namespace {

// Shows the window and quits at its first paint, printing the time since
// start in milliseconds.
class FirstPaint : public QObject {
 public:
  // Keeps a reference, not a copy, so the clock must outlive this object.
  explicit FirstPaint(const QElapsedTimer& clock) : clock_(clock) {}
  bool eventFilter(QObject*, QEvent* e) override {
    // done_ limits the output to one line, as further paints can arrive before the quit takes
    // effect. The time is taken when the event arrives, before the window handles it.
    if (e->type() == QEvent::Paint && !done_) {
      done_ = true;
      std::printf("first shown window after %.2f ms\n", clock_.nsecsElapsed() / 1e6);
      // Quitting through a zero timer lets this paint finish first, and also works if the paint
      // comes from inside show(), when exec() is not yet running and a direct quit would have no
      // effect.
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    // False passes the event on, so the window still paints itself.
    return false;
  }

 private:
  const QElapsedTimer& clock_;
  bool done_ = false;
};

int screenshot(const char* path) {
  auto f = uidemo::make_demo_frame();
  f->show();
  f->raise();
  f->activateWindow();
  // Let the window map and paint.
  QElapsedTimer t;
  // The loop runs the full 700 ms with no early exit, handling events in slices of up to 20 ms.
  t.start();
  while (t.elapsed() < 700) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QPixmap shot;
  // Only under X11 is the window read from the screen; on other platforms shot stays null here.
  if (QScreen* s = f->screen(); s && QGuiApplication::platformName() == "xcb")
    shot = s->grabWindow(f->winId());
  // A missing grab, or one whose size differs from the frame's, is replaced by having the widget
  // render itself.
  if (shot.isNull() || shot.size() != f->size()) shot = f->grab();
  if (!shot.save(QString::fromLocal8Bit(path), "PNG")) {
    std::fprintf(stderr, "uidemo: cannot write %s\n", path);
    return 1;
  }
  std::printf("uidemo: %dx%d window written to %s (%s)\n", shot.width(), shot.height(), path,
              QGuiApplication::platformName().toLocal8Bit().constData());
  return 0;
}

// The screenshot is 800x600 and shows more than a blank surface.
int check_png(const char* path) {
  QImage img;
  // The format is forced to PNG, so a missing file and an image of another type end in the same
  // message.
  if (!img.load(QString::fromLocal8Bit(path), "PNG")) {
    std::fprintf(stderr, "uidemo: %s is not a PNG image\n", path);
    return 1;
  }
  std::set<QRgb> colours;
  // Every third pixel in both directions is enough: 267 x 200 = 53400 samples for an 800x600
  // image.
  for (int y = 0; y < img.height(); y += 3)
    for (int x = 0; x < img.width(); x += 3) colours.insert(img.pixel(x, y));
  // A blank surface yields a single colour and fails; 16 sampled colours pass, 15 do not.
  if (img.width() != 800 || img.height() != 600 || colours.size() < 16) {
    std::fprintf(stderr, "uidemo: %s is %dx%d with %zu colours; expected 800x600 with a drawn window\n", path,
                 img.width(), img.height(), colours.size());
    return 1;
  }
  std::printf("uidemo: %s is 800x600 with %zu colours\n", path, colours.size());
  return 0;
}

// Returns 2, which sets a wrong command line apart from the 1 of a failed screenshot or check.
int usage() {
  std::fprintf(stderr,
               "usage: uidemo [--selftest | --screenshot FILE | --check-png FILE | --startup | --bare]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer clock;
  // Started before QApplication is built, so that its construction counts in the printed time.
  clock.start();
  const std::string mode = argc > 1 ? argv[1] : "";
  // Checks the argument count only: "--screenshot" without a file and "--startup x" are both
  // refused here, while an unknown single option gets through and is refused further down.
  if (argc > 3 || (argc == 3 && mode != "--screenshot" && mode != "--check-png") ||
      ((mode == "--screenshot" || mode == "--check-png") && argc != 3))
    return usage();
  // Must precede the QApplication constructor, which picks the platform. A value already set by
  // the user is kept, and --screenshot is left on the normal platform.
  if ((mode == "--selftest" || mode == "--check-png") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("kzsuite");
  if (mode == "--selftest") return uidemo::run_selftest();
  if (mode == "--screenshot") return screenshot(argv[2]);
  if (mode == "--check-png") return check_png(argv[2]);
  // Declared after app and before window: the window is destroyed first, then its filter, then the
  // application that widgets depend on.
  FirstPaint first(clock);
  std::unique_ptr<QMainWindow> window;
  if (mode == "--bare") {
    window = std::make_unique<QMainWindow>();
    window->setCentralWidget(new QLabel("bare"));
    window->resize(800, 600);
  } else if (mode == "--startup" || mode.empty()) {
    window = uidemo::make_demo_frame();
  } else {
    return usage();
  }
  // Without an option no filter is installed, so the demo stays open until the user closes it.
  if (mode != "") window->installEventFilter(&first);
  window->show();
  return app.exec();
}
