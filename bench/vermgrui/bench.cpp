// bench/vermgrui: the family tab dialog opened over 28 registered slots and
// the slot list dialog filled with 200 slots of four families, beside a
// plain Qt dialog with 28 buttons and a plain QTreeWidget of 200 rows and 4
// columns, each opened, shown and closed; best of RUNS. Then the wall time
// and peak memory of one "vermgr SET 21" (PROGRAM) on a fresh registry.
// Prints "family ms T", "family-peer ms T", "slots ms T", "slots-peer ms T",
// "set ms T", "set peak_kb K".
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "kzsettings/registry.h"
#include "kzsys/process.h"
#include "kzui/dialog.h"
#include "kzversions/engine.h"
#include "kzvermgr/dialogs.h"

namespace {

namespace fs = std::filesystem;

double ms_of(const std::function<void()>& f, int runs) {
  double best = 1e18;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return best;
}

// Runs a dialog modally and closes it as soon as it is shown.
void shown_once(const std::function<void()>& run) {
  kzui::push_modal_hook([](QDialog* d) { d->done(kzui::kIdCancel); });
  run();
}

void touch(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vermgrui_bench FOLDER PROGRAM [RUNS]\n");
    return 2;
  }
  const std::string dir = argv[1], program = argv[2];
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qargc = 1;
  QApplication app(qargc, argv);
  kzsettings::Registry reg(dir + "/registry");
  kzver::SnapshotStore st(reg, 0, 200, false, dir + "/vermgr");
  // 28 registered slots: four of each block with buttons.
  const std::pair<int, const char*> blocks[] = {{20, "benchshell352"}, {40, "benchshell733"}, {60, "benchshell"},
                                                {80, "benchshell"},    {100, "benchshell817"}, {120, "benchshell"},
                                                {140, "benchshell817"}};
  for (const auto& [block, ide] : blocks)
    for (int k = 0; k < 4; ++k) {
      const std::string f = dir + "/t" + std::to_string(block + k);
      touch(f + "/bin/" + ide);
      st.slot(block + k).folder = f;
      st.slot(block + k).comment = "Tool set " + std::to_string(block + k);
    }
  kzver::VersionEngine e;
  kzver::DialogOutcome out;
  const double family = ms_of([&] { shown_once([&] { kzvermgr::RunFamilyTabDialog(e, st, out); }); }, runs);
  const double family_peer = ms_of(
      [&] {
        QDialog d;
        auto* g = new QGridLayout(&d);
        for (int i = 0; i < 28; ++i) g->addWidget(new QPushButton("Tool set " + QString::number(i), &d), i / 4, i % 4);
        shown_once([&] { kzui::run_modal(&d); });
      },
      runs);
  // 200 slots over four families' folders.
  const char* ides[] = {"benchshell352", "benchshell733", "benchshell", "benchshell817"};
  for (int i = 0; i < 200; ++i) {
    const std::string f = dir + "/f" + std::to_string(i % 4);
    touch(f + "/bin/" + ides[i % 4]);
    st.slot(i).folder = f;
    st.slot(i).comment = "Comment " + std::to_string(i);
  }
  const double list_ms = ms_of([&] { shown_once([&] { kzvermgr::RunSlotListDialog(e, st, out); }); }, runs);
  const double list_peer = ms_of(
      [&] {
        QDialog d;
        auto* v = new QVBoxLayout(&d);
        auto* t = new QTreeWidget(&d);
        t->setHeaderLabels({"ID", "Tool Info.", "Comment", "Install"});
        for (int i = 0; i < 200; ++i)
          t->addTopLevelItem(new QTreeWidgetItem({QString::number(i), "V6WBKZ", "Comment " + QString::number(i),
                                                  QString::fromStdString(dir + "/f" + std::to_string(i % 4))}));
        v->addWidget(t);
        shown_once([&] { kzui::run_modal(&d); });
      },
      runs);
  // One "vermgr SET 21" on a registry of its own.
  const std::string home = dir + "/set";
  fs::create_directories(home);
  ::setenv("KZSUITE_REGISTRY", (home + "/registry").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home + "/xdg").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);
  kzsys::ProcessOptions po;
  po.stdin_path = "/dev/null";
  pid_t pid = -1;
  const auto t0 = std::chrono::steady_clock::now();
  if (!kzsys::spawn_process({program, "-DATA", home + "/vermgr.rgd", "SET", "21"}, po, pid)) {
    std::fprintf(stderr, "vermgrui_bench: cannot start %s\n", program.c_str());
    return 1;
  }
  const int status = kzsys::wait_process(pid);
  const double set_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  rusage ru{};
  ::getrusage(RUSAGE_CHILDREN, &ru);
  std::printf("family ms %.1f\nfamily-peer ms %.1f\nslots ms %.1f\nslots-peer ms %.1f\nset ms %.1f status %d\n"
              "set peak_kb %ld\n",
              family, family_peer, list_ms, list_peer, set_ms, status, ru.ru_maxrss);
  return 0;
}
