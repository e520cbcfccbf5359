// bench/boardprog: boardprog's load engine and form.
//   boardprog_bench load rs PATH | lan   FILE AREA   one load of FILE into a
//       QE7320 (a flash monitor or an FPGA image), "ms N" and "bytes N"
//       (the request bytes sent), the fixed waits not slept but counted
//       ("waits N"), the process's processor time over the load ("cpu_ms
//       N") and its page faults ("faults N"); with a last argument COUNT, COUNT loads in a row and
//       "ms" the shortest (a profile's many loads in one process), the
//       first's beside it ("first_ms N", "first_cpu_ms N")
//   boardprog_bench window ROOT FILE AREA [COUNT]   the same load over TCP
//       through the real window (the definition files under ROOT), the
//       window as the engine's progress: "ms N"
//   boardprog_bench form ROOT COUNT   COUNT openings of the window with the
//       definition files under ROOT beside COUNT plain forms of as many
//       controls: "form_ms N" and "plain_ms N"
// Then "peak_kb N". The TCP port is the registry's "kvicesv" value.
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board_texts.h"
#include "kzboardprog/boardprog_window.h"
#include "kzcomm/tcp_socket.h"
#include "kzcomm/trans.h"

namespace {

struct Quiet : kzboardprog::BoardUi, kzboardprog::Asker, kzboardprog::Progress, kzboardprog::MessageSink {
  void message(int id, const std::string& t) override { std::fprintf(stderr, "message %d %s\n", id, t.c_str()); }
  bool ask(int, const std::string&) override { return true; }
  std::string openFile(const std::string&) override { return std::string(); }
  void open(const std::string&) override {}
  void set(int) override {}
  bool abortPressed() override { return false; }
  void close() override {}
  void completed() override {}
  void initWaitOpen() override {}
  void initWaitClose() override {}
};
struct Counted : kzsys::Sleeper {
  uint64_t total = 0;
  void sleep_ms(uint32_t ms) override { total += ms; }
};

// The process's processor time (every thread, user and system), in ms: on
// a loaded machine steadier than the wall clock.
double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

long MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

int Usage() {
  std::fprintf(stderr,
               "usage: boardprog_bench load rs PATH|lan FILE AREA [COUNT] | window ROOT FILE AREA [COUNT] | form ROOT COUNT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string verb = argv[1];
  if (verb == "load") {
    kzcomm::TransSetPolicy(kzcomm::LoaderPolicy(kzcomm::LoaderVariant::kBoardprog));
    Quiet quiet;
    Counted waits;
    kzboardprog::CLoadEngine engine(quiet, quiet, quiet, waits, [](int id) { return std::to_string(id); });
    int at = 2;
    if (std::string(argv[at]) == "rs") {
      engine.SetLink(kzboardprog::Link::kSerial);
      engine.SetPortPath(argv[++at]);
      engine.SetBaudRate(115200);
    } else {
      engine.SetLink(kzboardprog::Link::kLan);
      engine.SetHostName("127.0.0.1");
    }
    if (argc < at + 3) return Usage();
    engine.SetIceKind(kzboardprog::kQE7320);
    engine.SetFilePath(argv[at + 1]);
    engine.SetArea(std::atoi(argv[at + 2]));
    engine.SetFlashArea(std::atoi(argv[at + 2]));
    engine.SetLogPath("/dev/null");
    kzboardprog::LoadFileInfo info;
    engine.ReadFileInformation(info);
    // boardprog has read its settings from the registry store before any
    // load: the store's first opening in the process is not the load's.
    uint16_t port = 0;
    kzcomm::LookupEmulatorPort(port);
    const int loads = argc > at + 3 ? std::max(1, std::atoi(argv[at + 3])) : 1;
    double best = 0, cpu = 0, first = 0, firstCpu = 0;
    long faults = 0;
    for (int i = 0; i < loads; ++i) {
      const long f0 = MinorFaults();
      const double c0 = CpuMs();
      const auto t0 = std::chrono::steady_clock::now();
      const int r = engine.RunLoad();
      const auto t1 = std::chrono::steady_clock::now();
      const double c1 = CpuMs();
      const long f1 = MinorFaults();
      if (r != 0) {
        std::fprintf(stderr, "boardprog_bench: the load failed\n");
        return 1;
      }
      if (i == 0) first = Ms(t0, t1), firstCpu = c1 - c0;
      if (i == 0 || Ms(t0, t1) < best) best = Ms(t0, t1), cpu = c1 - c0, faults = f1 - f0;
    }
    std::printf("ms %.2f\ncpu_ms %.2f\nfaults %ld\nwaits %llu\npeak_kb %ld\n", best, cpu, faults,
                static_cast<unsigned long long>(waits.total / loads), PeakKb());
    // The first load of the process (its cold start: code first run, pages
    // first touched, symbols first bound) beside the best.
    if (loads > 1) std::printf("first_ms %.2f\nfirst_cpu_ms %.2f\n", first, firstCpu);
    return 0;
  }
  if (verb == "window") {
    // A TCP load through the real window: its engine, with the window as
    // the engine's progress (its progress window and abort question).
    if (argc < 5) return Usage();
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    auto texts = kzboardprog::LoadBoardTexts(std::string(std::getenv("KVTOOL") ? std::getenv("KVTOOL") : "") +
                                                 "/lib/strings",
                                             false);
    Quiet quiet;
    Counted waits;
    kzboardprog::BoardprogWindow w([&](int id) { return texts[id]; }, argv[2], {}, quiet, waits);
    if (!w.FirstDisplay()) return 1;
    w.show();
    QApplication::processEvents();
    kzcomm::TransSetPolicy(kzcomm::LoaderPolicy(kzcomm::LoaderVariant::kBoardprog));
    kzboardprog::CLoadEngine& engine = w.engine();
    engine.SetLink(kzboardprog::Link::kLan);
    engine.SetHostName("127.0.0.1");
    engine.SetIceKind(kzboardprog::kQE7320);
    engine.SetFilePath(argv[3]);
    engine.SetArea(std::atoi(argv[4]));
    engine.SetFlashArea(std::atoi(argv[4]));
    engine.SetLogPath("/dev/null");
    kzboardprog::LoadFileInfo info;
    engine.ReadFileInformation(info);
    const int loads = argc > 5 ? std::max(1, std::atoi(argv[5])) : 1;
    double best = 0;
    for (int i = 0; i < loads; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      if (engine.RunLoad() != 0) {
        std::fprintf(stderr, "boardprog_bench: the load failed\n");
        return 1;
      }
      const auto t1 = std::chrono::steady_clock::now();
      if (i == 0 || Ms(t0, t1) < best) best = Ms(t0, t1);
    }
    std::printf("ms %.1f\npeak_kb %ld\n", best, PeakKb());
    return 0;
  }
  if (verb == "form") {
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::string root = argv[2];
    const int count = std::atoi(argv[3]);
    auto texts = kzboardprog::LoadBoardTexts(std::string(std::getenv("KVTOOL") ? std::getenv("KVTOOL") : "") +
                                                 "/lib/strings",
                                             false);
    Quiet quiet;
    Counted waits;
    int controls = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      kzboardprog::BoardprogWindow w([&](int id) { return texts[id]; }, root, {}, quiet, waits);
      if (!w.FirstDisplay()) return 1;
      w.show();
      QApplication::processEvents();
      controls = int(w.findChildren<QWidget*>().size());
    }
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      QWidget plain;
      auto* l = new QVBoxLayout(&plain);
      for (int c = 0; c < controls; ++c) {
        if (c % 3 == 0) l->addWidget(new QLabel("label"));
        else if (c % 3 == 1) l->addWidget(new QLineEdit("text"));
        else l->addWidget(new QComboBox);
      }
      plain.show();
      QApplication::processEvents();
    }
    const auto t2 = std::chrono::steady_clock::now();
    std::printf("controls %d\nform_ms %.2f\nplain_ms %.2f\npeak_kb %ld\n", controls, Ms(t0, t1) / count,
                Ms(t1, t2) / count, PeakKb());
    return 0;
  }
  return Usage();
}
