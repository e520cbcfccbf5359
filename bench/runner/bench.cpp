// bench/runner: 10 MB of tool output (fake_writer --lines 131072 --width 80)
// through cmnmod's YciCmnExecCommand into the output window, beside the same
// tool into cat >/dev/null and a plain Qt widgets baseline (QProcess feeding
// a QPlainTextEdit) in the same run. Reports wall times, the longest stall
// of the event loop (a 1 ms timer's longest gap), Stop-to-exit and peak
// memory. Offscreen.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "kzsettings/registry.h"
#include "kzshell/shell.h"
#include "kzsys/process.h"
#include "kzui/strings.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(KZ_AIDS) + "/fake_writer";
// The leading space matters, as this is appended straight to kTool. 131072 lines of 80 characters
// come to 10,485,760, and the Qt baseline below repeats both numbers in its own argument list, so
// change them together.
const std::string kArgs = " --lines 131072 --width 80";

// The longest gap between the ticks of a 1 ms timer while it lives.
struct StallMeter {
  QTimer timer;
  QElapsedTimer clock;
  qint64 last = 0, worst = 0;
  // Ticks reach the lambda when this thread runs its event loop, so a blocked loop shows up as one
  // long gap: ticks at 10, 11 and 250 ms give a worst of 239. last starts at 0, so the wait for
  // the first tick counts too. The lambda holds this, so the meter must stay where it was built.
  StallMeter() {
    clock.start();
    QObject::connect(&timer, &QTimer::timeout, [this] {
      const qint64 now = clock.elapsed();
      if (now - last > worst) worst = now - last;
      last = now;
    });
    timer.start(1);
  }
  // Closes the gap since the last tick, which no later tick would measure. If no tick was
  // delivered at all, the result is the meter's whole lifetime.
  qint64 stop() {
    const qint64 now = clock.elapsed();
    if (now - last > worst) worst = now - last;
    timer.stop();
    return worst;
  }
};

// ru_maxrss is a high-water mark, in KB on Linux. It does not fall when memory is released, so
// each reading covers everything the process did before it.
long peak_kb() {
  struct rusage u;
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  const fs::path dir = fs::temp_directory_path() / ("runnerbench." + std::to_string(::getpid()));
  fs::create_directories(dir);
  ::chmod(dir.c_str(), 0700);
  // The registry lives in this run's own directory, named by process id. It is declared before the
  // ShellApp, which gets a pointer to it through the config, so it is destroyed after the app on
  // every return path.
  kzsettings::Registry reg((dir / "reg").string());
  const std::string root = "Software\\Korvane\\Veltrix\\60\\Veltrix604";
  reg.set(kzsettings::Root::current_user, root + "\\AddinDLL\\Common", "PathName",
          kzsettings::Value::sz(std::string(KZ_TOOL_ROOT) + "/bin/cmnmod.so"));
  for (const char* name : {"Manager", "Debugger"})
    reg.set(kzsettings::Root::current_user, root + "\\AddinDLL\\" + name, "PathName",
            kzsettings::Value::sz(std::string(KZ_AIDS) + "/fakemods/fakebare.so"));
  reg.set(kzsettings::Root::current_user, root + "\\Common", "YiiEdCheckVer", kzsettings::Value::dword(0));
  kzui::set_string_table_folder(std::string(KZ_TOOL_ROOT) + "/lib/strings/");

  // 1. The tool into cat.
  QElapsedTimer t;
  t.start();
  // The pipe needs a shell, so this time includes starting sh and cat.
  kzsys::run_process({"sh", "-c", kTool + kArgs + " | cat >/dev/null"});
  const qint64 cat_ms = t.elapsed();

  // 2. Through cmnmod into the output window.
  kzshell::ShellConfig c;
  c.registry = &reg;
  c.program_path = std::string(KZ_TOOL_ROOT) + "/bin/benchshell";
  c.keyboard = false;
  auto app = std::make_unique<kzshell::ShellApp>(c);
  if (!app->init_instance({c.program_path})) {
    std::fprintf(stderr, "runner_bench: the host did not start\n");
    return 1;
  }
  // Handles the events left over from start-up now, so that they do not count in the stall or the
  // time measured below.
  QApplication::processEvents();
  using Exec = int32_t (*)(const char*, int32_t);
  using Stop = int32_t (*)();
  auto exec = reinterpret_cast<Exec>(app->export_of(0, "YciCmnExecCommand"));
  auto stop = reinterpret_cast<Stop>(app->export_of(0, "YciCmnStopCommand"));
  if (!exec || !stop) {
    std::fprintf(stderr, "runner_bench: cmnmod is not in slot 0\n");
    return 1;
  }
  qint64 cmn_ms = 0, cmn_stall = 0;
  {
    // The meter starts before exec and is read right after it. If exec held the thread without
    // running the event loop, the stall would come out close to the full run time.
    StallMeter meter;
    t.restart();
    const int32_t rc = exec((kTool + kArgs).c_str(), 1);
    cmn_ms = t.elapsed();
    cmn_stall = meter.stop();
    // A failing tool is reported, but the bench carries on and still prints its times.
    if (rc != 0) std::fprintf(stderr, "runner_bench: the tool gave %d\n", rc);
  }
  // Must be read before the baseline runs, or the mark would include the Qt view's memory as well.
  const long cmn_peak = peak_kb();

  // 3. Stop to exit.
  qint64 stop_ms = -1;
  QElapsedTimer since_stop;
  // Armed before exec, because this thread is inside exec until the command is over. The stop call
  // therefore comes from the event loop running within exec, 300 ms or more after this line.
  QTimer::singleShot(300, [&] {
    since_stop.start();
    stop();
  });
  exec((kTool + " --wait-int").c_str(), 1);
  // The clock is invalid until the timer has fired, so -1 means that no stop was sent before exec
  // returned.
  stop_ms = since_stop.isValid() ? since_stop.elapsed() : -1;
  app->exit_instance();
  app.reset();

  // 4. The plain Qt baseline: a process feeding a plain text view.
  qint64 qt_ms = 0, qt_stall = 0;
  {
    QPlainTextEdit view;
    view.setReadOnly(true);
    view.resize(800, 400);
    view.show();
    QProcess proc;
    proc.setProcessChannelMode(QProcess::MergedChannels);
    // Inserts through a cursor of its own at the document's end, leaving the view's cursor alone.
    // Merged channels bring the tool's error output through here as well.
    QObject::connect(&proc, &QProcess::readyRead, [&] {
      QTextCursor cur(view.document());
      cur.movePosition(QTextCursor::End);
      cur.insertText(QString::fromLocal8Bit(proc.readAll()).remove('\r'));
    });
    StallMeter meter;
    t.restart();
    proc.start(QString::fromStdString(kTool), QStringList{"--lines", "131072", "--width", "80"});
    proc.waitForStarted();
    while (proc.state() != QProcess::NotRunning) QApplication::processEvents(QEventLoop::AllEvents, 10);
    // One more pass after the process has ended, so that work still queued for the view falls
    // inside the measured time.
    QApplication::processEvents();
    qt_ms = t.elapsed();
    qt_stall = meter.stop();
  }
  fs::remove_all(dir);

  std::printf("tool into cat >/dev/null      %6lld ms\n", static_cast<long long>(cat_ms));
  // For example, 300 ms against a baseline of 200 ms prints 1.50x; a baseline of 0 ms prints 0.00x
  // instead of dividing by zero.
  std::printf("cmnmod into the output window %6lld ms  longest stall %lld ms  (%.2fx the Qt baseline)\n",
              static_cast<long long>(cmn_ms), static_cast<long long>(cmn_stall),
              qt_ms > 0 ? static_cast<double>(cmn_ms) / static_cast<double>(qt_ms) : 0.0);
  std::printf("plain Qt baseline             %6lld ms  longest stall %lld ms\n", static_cast<long long>(qt_ms),
              static_cast<long long>(qt_stall));
  std::printf("Stop to exit                  %6lld ms\n", static_cast<long long>(stop_ms));
  std::printf("peak memory after the cmnmod run %ld KB, at the end %ld KB\n", cmn_peak, peak_kb());
  return 0;
}
