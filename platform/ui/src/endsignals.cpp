#include "kzui/endsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>

namespace kzui {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
int g_pipe[2] = {-1, -1};
std::atomic<int> g_signal{0};
bool g_caught[3] = {};

// Async-signal-safe: one write, errno kept.
void on_end_signal(int sig) {
  const int saved = errno;
  const unsigned char b = static_cast<unsigned char>(sig);
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &b, 1);
  errno = saved;
}

void default_actions() {
  for (int i = 0; i < 3; ++i)
    if (g_caught[i]) ::signal(kSignals[i], SIG_DFL);
}

}  // namespace

void quit_on_end_signals() {
  if (g_pipe[0] >= 0 || !QCoreApplication::instance()) return;
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
    return;
  }
  // A child of the application: it lives as long as the event loops.
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    unsigned char b = 0;
    if (::read(g_pipe[0], &b, 1) != 1 || g_signal.load() != 0) return;
    g_signal.store(b);
    default_actions();
    QCoreApplication::exit(128 + b);
  });
  struct sigaction sa {};
  sa.sa_handler = on_end_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  // A signal ignored at the start stays ignored (nohup's SIGHUP, SIGINT of
  // a job started in the background).
  for (int i = 0; i < 3; ++i) {
    struct sigaction old {};
    g_caught[i] = ::sigaction(kSignals[i], nullptr, &old) == 0 && old.sa_handler != SIG_IGN &&
                  ::sigaction(kSignals[i], &sa, nullptr) == 0;
  }
}

int end_signal() { return g_signal.load(); }

void raise_end_signal() {
  const int sig = g_signal.load();
  if (sig == 0) return;
  default_actions();
  ::raise(sig);
}

}  // namespace kzui
