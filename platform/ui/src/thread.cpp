// The UI-thread check of the framework's entries.
#include "kzui/thread.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace kzui {

bool on_ui_thread() {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return false;
  // A thread's object stays the same for its life: looked up once (a long
  // output asks per line).
  thread_local QThread* const self = QThread::currentThread();
  return self == app->thread();
}

void check_ui_thread(const char* where) {
  if (QCoreApplication::instance() == nullptr || on_ui_thread()) return;
  std::fprintf(stderr, "kzui: %s called from a worker thread; hand it to the UI thread with UiDispatcher\n",
               where);
  std::abort();
}

}  // namespace kzui
