// bench/shellstart: the host's start to the shown main window with three
// modules, beside a plain Qt main window with an MDI area and seven status
// panes in the same run; and the PreTranslateMessage fan-out over ten slots
// with three modules, its exports cached per slot and looked up per call.
// Then whole processes, each from its start to its shown main window: the
// real host with the three real modules of the tool root (run
// by ideprobe, which starts it as bin/benchshell does), once as a first
// start (an empty registry and configuration folder: the modules are
// entered first) and once as a warm start, beside this program showing the
// plain Qt window alone. Offscreen; peak memory in the counters.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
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
#include "kzsys/toolroot.h"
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

std::unique_ptr<QMainWindow> plain_window();

void BM_QtMainWindowBaseline(benchmark::State& state) {
  for (auto _ : state) {
    auto w = plain_window();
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

// The plain Qt window of the baseline, shown once.
std::unique_ptr<QMainWindow> plain_window() {
  auto w = std::make_unique<QMainWindow>();
  w->setCentralWidget(new QMdiArea);
  w->statusBar()->addWidget(new QLabel, 1);
  for (int i = 0; i < 6; ++i) w->statusBar()->addPermanentWidget(new QLabel(QString(12, ' ')));
  w->resize(1024, 700);
  w->show();
  QApplication::processEvents();
  return w;
}

std::string self_path;

// Spawns argv with the environment entries added and reads its standard
// output until a line equal to shown: the child's window is on the screen
// then. The timing (of state, when given) pauses there while the child ends. False unless it
// showed the line and ended with 0.
bool run_to_line(benchmark::State* state, const std::vector<std::string>& args, const std::vector<std::string>& env_add,
                 const std::string& shown) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.insert(env.end(), env_add.begin(), env_add.end());
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int r = posix_spawn(&pid, args[0].c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  if (r != 0) {
    ::close(out[0]);
    return false;
  }
  std::string text;
  bool seen = false;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) {
    text.append(buf, static_cast<size_t>(n));
    if (!seen && text.find("\n" + shown + "\n") != std::string::npos) {
      seen = true;
      if (state) state->PauseTiming();
    }
  }
  ::close(out[0]);
  int status = 0;
  const bool ended = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (seen && state) state->ResumeTiming();
  return seen && ended;
}

// ideprobe with the real modules: started, then the main window closed.
void host_process(benchmark::State& state, bool first) {
  const fs::path work = setup().dir / (first ? "first" : "warm");
  const fs::path script = setup().dir / "start.probe";
  { std::FILE* f = std::fopen(script.c_str(), "w"); std::fputs("startup\nmodules\nquit\n", f); std::fclose(f); }
  const std::string probe = std::string(KZ_AIDS) + "/ideprobe";
  const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + (work / "config").string(),
                                        "KZSUITE_REGISTRY=" + (work / "reg").string(), "KVTOOL=" KZ_TOOL_ROOT};
  fs::create_directories(work / "config");
  // ideprobe prints "started" once the start-up has shown the main window.
  // The warm start's registry holds what an earlier start wrote.
  if (!first && !run_to_line(nullptr, {probe, script.string()}, env, "started")) state.SkipWithError("the host did not start");
  for (auto _ : state) {
    if (first) {
      state.PauseTiming();
      fs::remove_all(work / "reg");
      fs::remove_all(work / "config");
      fs::create_directories(work / "config");
      state.ResumeTiming();
    }
    if (!run_to_line(&state, {probe, script.string()}, env, "started")) state.SkipWithError("the host did not start");
  }
}

void BM_ProcessFirstStartRealModules(benchmark::State& state) { host_process(state, true); }
BENCHMARK(BM_ProcessFirstStartRealModules)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessWarmStartRealModules(benchmark::State& state) { host_process(state, false); }
BENCHMARK(BM_ProcessWarmStartRealModules)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessQtMainWindowBaseline(benchmark::State& state) {
  for (auto _ : state)
    if (!run_to_line(&state, {self_path, "--plain-window"}, {}, "shown")) state.SkipWithError("the plain window did not show");
}
BENCHMARK(BM_ProcessQtMainWindowBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  self_path = kzsys::program_path();
  if (argc == 2 && std::string(argv[1]) == "--plain-window") {
    QApplication qapp(argc, argv);
    auto w = plain_window();
    std::printf("\nshown\n");
    std::fflush(stdout);
    return 0;
  }
  QApplication qapp(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
