// The UI-thread check of the framework's entries.
#include "kzui/thread.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace kzui {

bool on_ui_thread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void check_ui_thread(const char* where) {
  if (QCoreApplication::instance() == nullptr || on_ui_thread()) return;
  std::fprintf(stderr, "kzui: %s called from a worker thread; hand it to the UI thread with UiDispatcher\n",
               where);
  std::abort();
}

}  // namespace kzui
