// bench/shellui: one update pass over the shell's menu bar (its commands and
// the four list popups, three quiet modules) beside a plain Qt menu bar of
// 134 actions each enabled by a callback, in the same run; and the key press
// to command dispatch through the key table. Offscreen; peak memory in the
// counters.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "kzsettings/registry.h"
#include "kzshell/frame.h"
#include "kzshell/shell.h"
#include "kzui/strings.h"

namespace {

namespace fs = std::filesystem;

struct Setup {
  Setup() {
    dir = fs::temp_directory_path() / ("shellui." + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    reg = std::make_unique<kzsettings::Registry>((dir / "reg").string());
    const std::string key = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL\\";
    for (const char* name : {"Common", "Manager", "Debugger"})
      reg->set(kzsettings::Root::current_user, key + name, "PathName", kzsettings::Value::sz(KZ_QUIET_MODULE));
    kzui::set_string_table_folder(std::string(KZ_TOOL_ROOT) + "/lib/strings/");
    kzshell::ShellConfig c;
    c.registry = reg.get();
    c.program_path = std::string(KZ_TOOL_ROOT) + "/bin/benchshell";
    c.keyboard = false;
    app = std::make_unique<kzshell::ShellApp>(c);
    app->init_instance({c.program_path});
    QApplication::processEvents();
  }
  ~Setup() {
    app->exit_instance();
    app.reset();
    fs::remove_all(dir);
  }
  fs::path dir;
  std::unique_ptr<kzsettings::Registry> reg;
  std::unique_ptr<kzshell::ShellApp> app;
};

// Made on first use and ended before the application object goes: widgets
// must not outlive it.
std::unique_ptr<Setup> g_setup;
Setup& setup() {
  if (!g_setup) g_setup = std::make_unique<Setup>();
  return *g_setup;
}

void peak_memory(benchmark::State& state) {
  struct rusage u;
  ::getrusage(RUSAGE_SELF, &u);
  state.counters["peak_kb"] = static_cast<double>(u.ru_maxrss);
}

void BM_ShellMenuUpdatePass(benchmark::State& state) {
  kzshell::ShellFrame* f = setup().app->frame();
  if (!f) return state.SkipWithError("no main window");
  for (auto _ : state) f->commands().update_all();
  peak_memory(state);
}
BENCHMARK(BM_ShellMenuUpdatePass)->Unit(benchmark::kMicrosecond);

void BM_QtMenuBarBaseline(benchmark::State& state) {
  QMainWindow w;
  std::vector<std::pair<QAction*, std::function<bool()>>> actions;
  int flip = 0;
  for (int m = 0; m < 7; ++m) {
    QMenu* menu = w.menuBar()->addMenu(QString("Menu %1").arg(m));
    for (int i = 0; i < 20 && actions.size() < 134; ++i) {
      QAction* a = menu->addAction(QString("Item %1").arg(i));
      actions.emplace_back(a, [&flip, i] { return ((i + flip) & 1) == 0; });
    }
  }
  for (auto _ : state) {
    for (auto& [a, enabled] : actions) a->setEnabled(enabled());
    ++flip;
  }
  peak_memory(state);
}
BENCHMARK(BM_QtMenuBarBaseline)->Unit(benchmark::kMicrosecond);

void BM_KeyDispatch(benchmark::State& state) {
  kzshell::ShellFrame* f = setup().app->frame();
  if (!f) return state.SkipWithError("no main window");
  // Ctrl+Z: the key table, then Undo through the routing and the edit fan-out.
  for (auto _ : state) benchmark::DoNotOptimize(f->shell_commands().dispatch_key('Z', false, true, false));
  peak_memory(state);
}
BENCHMARK(BM_KeyDispatch)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_setup.reset();
  return 0;
}
