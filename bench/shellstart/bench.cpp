// bench/shellstart: the host's start to the shown main window with three
// modules, beside a plain Qt main window with an MDI area and seven status
// panes in the same run; and the PreTranslateMessage fan-out over ten slots
// with three modules, its exports cached per slot and looked up per call.
// Offscreen; peak memory in the counters.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "kzsettings/registry.h"
#include "kzshell/shell.h"
#include "kzui/strings.h"

namespace {

namespace fs = std::filesystem;

// A registry with the quiet module in the three required slots.
struct Setup {
  Setup() {
    dir = fs::temp_directory_path() / ("shellstart." + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    reg = std::make_unique<kzsettings::Registry>((dir / "reg").string());
    const std::string key = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL\\";
    for (const char* name : {"Common", "Manager", "Debugger"})
      reg->set(kzsettings::Root::current_user, key + name, "PathName", kzsettings::Value::sz(KZ_QUIET_MODULE));
    kzui::set_string_table_folder(std::string(KZ_TOOL_ROOT) + "/lib/strings/");
  }
  ~Setup() { fs::remove_all(dir); }
  std::unique_ptr<kzshell::ShellApp> start() {
    kzshell::ShellConfig c;
    c.registry = reg.get();
    c.program_path = std::string(KZ_TOOL_ROOT) + "/bin/benchshell";
    c.keyboard = false;
    auto app = std::make_unique<kzshell::ShellApp>(c);
    app->init_instance({c.program_path});
    return app;
  }
  fs::path dir;
  std::unique_ptr<kzsettings::Registry> reg;
};

Setup& setup() {
  static Setup s;
  return s;
}

void peak_memory(benchmark::State& state) {
  struct rusage u;
  ::getrusage(RUSAGE_SELF, &u);
  state.counters["peak_kb"] = static_cast<double>(u.ru_maxrss);
}

void BM_ShellStartToShownWindow(benchmark::State& state) {
  for (auto _ : state) {
    auto app = setup().start();
    QApplication::processEvents();
    if (!app->main_window_shown()) state.SkipWithError("the main window is not shown");
    state.PauseTiming();
    app->exit_instance();
    app.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  peak_memory(state);
}
BENCHMARK(BM_ShellStartToShownWindow)->Unit(benchmark::kMillisecond);

void BM_QtMainWindowBaseline(benchmark::State& state) {
  for (auto _ : state) {
    auto w = std::make_unique<QMainWindow>();
    w->setCentralWidget(new QMdiArea);
    w->statusBar()->addWidget(new QLabel, 1);
    for (int i = 0; i < 6; ++i) w->statusBar()->addPermanentWidget(new QLabel(QString(12, ' ')));
    w->resize(1024, 700);
    w->show();
    QApplication::processEvents();
    state.PauseTiming();
    w.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  peak_memory(state);
}
BENCHMARK(BM_QtMainWindowBaseline)->Unit(benchmark::kMillisecond);

void BM_PreTranslateCached(benchmark::State& state) {
  auto app = setup().start();
  const int record = 0;
  for (auto _ : state) benchmark::DoNotOptimize(app->pre_translate_message(&record));
  app->exit_instance();
}
BENCHMARK(BM_PreTranslateCached);

void BM_PreTranslateLookedUpPerCall(benchmark::State& state) {
  auto app = setup().start();
  const int record = 0;
  for (auto _ : state) {
    int consumed = 0;
    for (int i = 0; i < app->count() && !consumed; ++i)
      if (auto f = reinterpret_cast<int32_t (*)(const void*)>(app->export_of(i, "PreTranslateMessage")))
        consumed = f(&record);
    benchmark::DoNotOptimize(consumed);
  }
  app->exit_instance();
}
BENCHMARK(BM_PreTranslateLookedUpPerCall);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
