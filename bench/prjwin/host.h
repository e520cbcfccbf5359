// The project benches' host: the real cmnmod and prjmod of the tool root
// (and the bare fake debugger) started in-process over a registry stand-in,
// the project window's tree and a mouse click on one of its rows, peak
// memory. Header-only, for bench/prjwin and bench/prjdlg.
#pragma once

#include <sys/resource.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

#include <cstdio>
#include <memory>
#include <string>

#include "kzsettings/registry.h"
#include "kzshell/shell.h"

namespace prjbench {

inline long peak_kb() {
  struct rusage u;
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The host with the tool root's modules; null (the reason on stderr,
// named by who) when it does not start.
inline std::unique_ptr<kzshell::ShellApp> start_host(kzsettings::Registry& reg, const char* who) {
  const std::string root = "Software\\Korvane\\Veltrix\\60\\Veltrix604";
  using kzsettings::Root;
  using kzsettings::Value;
  reg.set(Root::current_user, root + "\\AddinDLL\\Common", "PathName", Value::sz(std::string(KZ_TOOL_ROOT) + "/bin/cmnmod.so"));
  reg.set(Root::current_user, root + "\\AddinDLL\\Manager", "PathName", Value::sz(std::string(KZ_TOOL_ROOT) + "/bin/prjmod.so"));
  reg.set(Root::current_user, root + "\\AddinDLL\\Debugger", "PathName",
          Value::sz(std::string(KZ_AIDS) + "/fakemods/fakebare.so"));
  reg.set(Root::current_user, root + "\\Common", "YiiEdCheckVer", Value::dword(0));
  kzshell::ShellConfig c;
  c.registry = &reg;
  c.program_path = std::string(KZ_TOOL_ROOT) + "/bin/benchshell";
  c.keyboard = false;
  auto app = std::make_unique<kzshell::ShellApp>(c);
  if (!app->init_instance({c.program_path})) {
    std::fprintf(stderr, "%s: the host did not start\n", who);
    return nullptr;
  }
  QApplication::processEvents();
  return app;
}

// The project window's tree (control 6800).
inline QTreeWidget* find_project_tree() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<QTreeWidget*>(w); t && t->objectName() == QLatin1String("6800")) return t;
  return nullptr;
}

// A left click on a row's label with the given modifiers.
inline void click_row(QTreeWidget* t, QTreeWidgetItem* i, Qt::KeyboardModifiers m) {
  t->scrollToItem(i);
  const QRect r = t->visualItemRect(i);
  const QPoint at(r.left() + t->iconSize().width() + 8, r.center().y());
  QMouseEvent press(QEvent::MouseButtonPress, at, t->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, m);
  QCoreApplication::sendEvent(t->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, t->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, m);
  QCoreApplication::sendEvent(t->viewport(), &release);
}

}  // namespace prjbench
