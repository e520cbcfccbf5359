// Services both converter families share: the stop watcher on the named
// event, the Ctrl-C flag, and path helpers.
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "cvrun.h"
#include "kzsys/event.h"
#include "kzsys/signals.h"

namespace kzhex {

namespace {

std::atomic<bool> g_cancel{false};

}  // namespace

void cv_request_cancel() { g_cancel = true; }

bool cv_cancel_requested() { return g_cancel.load() || kzsys::interrupted(); }

void cv_start_cancel_watcher(int& argc, char** argv, void (*handler)()) {
  kzsys::install_interrupt_handler();
  if (argc < 2 || std::strncmp(argv[1], "$$$", 3) != 0) return;
  std::string name = argv[1][3] ? argv[1] + 3 : "VeltrixCtrlC";
  for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
  argv[--argc] = nullptr;
  std::unique_ptr<kzsys::NamedEvent> ev = kzsys::NamedEvent::open(name);
  if (!ev) return;
  // The watcher owns the event for the rest of the process; it only waits
  // and then calls the handler, which sets the stop flag.
  kzsys::NamedEvent* event = ev.release();
  // A stop that was requested before the run began takes effect at once.
  if (event->is_set()) {
    handler();
    return;
  }
  try {
    std::thread([event, handler] {
      if (event->wait(-1)) handler();
    }).detach();
  } catch (const std::system_error&) {
    std::fputs("*** Ctrl-C Thread cannot create !\n", stderr);
  }
}

std::string_view path_name_part(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string path_stem(std::string_view path) {
  std::string_view name = path_name_part(path);
  size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

bool path_has_extension(std::string_view path) {
  return path_name_part(path).find('.') != std::string_view::npos;
}

}  // namespace kzhex
