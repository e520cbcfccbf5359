// runcon's core: start the child in a new process group, wait for it with a
// blocking wait, and let a watcher thread that blocks on the stop event send
// SIGINT to the group. Neither thread polls.
#include "kzdrv/runcon.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <signal.h>
#include <sys/types.h>
#include <time.h>

#include <atomic>
#include <cctype>
#include <memory>
#include <thread>

#include "kzsys/event.h"
#include "kzsys/process.h"

namespace kzdrv {

namespace {

// Shared by the main thread and the watcher. The watcher may still be
// blocked on the event when runcon_run returns; it owns its reference, so
// the event stays mapped until the watcher wakes and sees done.
struct WatchState {
  std::unique_ptr<kzsys::NamedEvent> event;
  pid_t group = 0;
  int repeat_ms = 500;
  std::atomic<bool> done{false};
};

void sleep_ms(int ms) {
  timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void watch(std::shared_ptr<WatchState> st) {
  while (!st->done.load()) {
    if (!st->event->wait(-1)) continue;
    if (st->done.load()) break;
    kill(-st->group, SIGINT);
    sleep_ms(st->repeat_ms);
  }
}

// Group of the child that our own SIGINT is forwarded to (0: none).
volatile sig_atomic_t g_forward_group = 0;

void forward_interrupt(int) {
  const pid_t g = g_forward_group;
  if (g > 0) kill(-g, SIGINT);
}

bool has_white_space(const std::string& s) {
  for (unsigned char c : s)
    if (std::isspace(c)) return true;
  return false;
}

}  // namespace

std::string runcon_command_line(const std::vector<std::string>& args) {
  std::string line;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i == 0) {
      line += '"' + args[0] + '"';
    } else {
      line += ' ';
      if (has_white_space(args[i]))
        line += '"' + args[i] + '"';
      else
        line += args[i];
    }
  }
  return line;
}

int runcon_run(const std::vector<std::string>& args, const RunconOptions& opts) {
  // Each refusal says why on standard error (the caller's output shows it).
  if (args.empty() || args[0].empty()) {
    std::fputs("usage: runcon program [arguments]\n", stderr);
    return kRunconFailed;
  }
  if (runcon_command_line(args).size() > kRunconCommandMax) {
    std::fprintf(stderr, "runcon: the command line is longer than %u characters\n", unsigned(kRunconCommandMax));
    return kRunconFailed;
  }

  kzsys::ProcessOptions po;
  po.new_process_group = true;
  pid_t pid = 0;
  errno = 0;
  if (!kzsys::spawn_process(args, po, pid)) {
    std::fprintf(stderr, "runcon: cannot start %s: %s\n", args[0].c_str(), std::strerror(errno ? errno : ENOENT));
    return kRunconFailed;
  }

  struct sigaction old_int {};
  if (opts.forward_interrupt) {
    g_forward_group = pid;
    struct sigaction sa {};
    sa.sa_handler = forward_interrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, &old_int);
  }

  // Without the event (runcon started by hand) nothing watches for a stop.
  std::shared_ptr<WatchState> st;
  if (auto ev = kzsys::NamedEvent::open(opts.event_name)) {
    st = std::make_shared<WatchState>();
    st->event = std::move(ev);
    st->group = pid;
    st->repeat_ms = opts.repeat_ms > 0 ? opts.repeat_ms : 1;
    std::thread(watch, st).detach();
  }

  const int status = kzsys::wait_process(pid);
  if (st) st->done.store(true);
  if (opts.forward_interrupt) {
    g_forward_group = 0;
    sigaction(SIGINT, &old_int, nullptr);
  }
  return status;
}

}  // namespace kzdrv
