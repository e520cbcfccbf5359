// bench/dbgwin idle peer: a bare Qt main window with a menu bar, a tool bar
// and an MDI area holding one maximised child with a text view, shown and
// left idle; prints the process's CPU time over the period.
// Usage: dbgwin_idle_peer MS.
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>

namespace {
long long cpuMicroseconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000LL + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}
}  // namespace

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 10000;
  QApplication app(argc, argv);
  QMainWindow main;
  for (const char* m : {"File", "Edit", "View", "Project", "Debug", "Setup", "Window", "Help"})
    main.menuBar()->addMenu(m)->addAction("Item");
  QToolBar* bar = main.addToolBar("Tools");
  for (int i = 0; i < 12; ++i) bar->addAction(QString::number(i));
  main.statusBar()->showMessage("Ready");
  auto* mdi = new QMdiArea;
  main.setCentralWidget(mdi);
  auto* text = new QPlainTextEdit;
  text->setPlainText("main:\tNOP\n\tBRA main\n");
  QMdiSubWindow* child = mdi->addSubWindow(text);
  child->setWindowTitle("main.asm");
  main.resize(1200, 800);
  main.show();
  child->showMaximized();
  // Settle the first layout and paint, then measure.
  QTimer::singleShot(500, &app, [&] {
    const long long before = cpuMicroseconds();
    QTimer::singleShot(ms, &app, [&, before] {
      std::printf("idlecpu %d cpu %lld\n", ms, cpuMicroseconds() - before);
      app.quit();
    });
  });
  return app.exec();
}
