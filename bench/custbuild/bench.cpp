// bench/custbuild: in the host (cmnmod and prjmod, offscreen), OK of
// Customize Build over 30 projects with 12 lists of 20 steps each (7,200
// program searches along the tools' PATH, every target checked and
// written) beside Python's shutil.which for the same names along the same
// PATH; the New sheet's project page filled from a chip list of 2,000
// chips beside Python's csv module reading the same file; a directory of
// 10,000 files added recursively through the member directory dialog,
// five times, each into a project of its own, beside find listing them
// (the best of each side and every round's ratio); peak memory. The projects are made by the
// prjmodel aid.
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../common/bench_host.h"
#include "kzsettings/registry.h"
#include "kzshell/frame.h"
#include "kzshell/shell.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzui/strings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kProjects = 30, kLists = 12, kSteps = 20, kChips = 2000, kDirs = 100, kPerDir = 100, kAddRounds = 5;
const char* const kLists_[kLists] = {"AsmBefore", "AsmAfter", "CcBefore",  "CcAfter",  "LnkBefore",    "LnkAfter",
                                     "LibBefore", "LibAfter", "CnvBefore", "CnvAfter", "ConfigBefore", "ConfigAfter"};
// Programs every system has on its PATH, looked for by bare name.
const char* const kPrograms[] = {"sh", "ls", "cat", "cp", "mv", "rm", "true", "false", "echo", "env"};

std::string program(int p, int l, int s) { return kPrograms[(p + l + s) % 10]; }

bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

bool make_workspace(const fs::path& dir) {
  std::ofstream s(dir / "make.scr");
  s << "ws-create " << (dir / "ws").string() << " big\n";
  for (int p = 0; p < kProjects; ++p) {
    s << "ws-new " << (dir / ("p" + std::to_string(p))).string() << " p" << p << " QC44011 " << KZ_TOOL_ROOT
      << "/lib/604/604.csv\n";
    for (int l = 0; l < kLists; ++l)
      for (int st = 0; st < kSteps; ++st)
        s << "step " << kLists_[l] << " s" << st << " " << program(p, l, st) << " \"\" \"\" \"\"\n";
    s << "save\n";
  }
  s << "ws-write\nws-close\n";
  s.close();
  return run(std::string(KZ_AIDS) + "/prjmodel run " + (dir / "make.scr").string() + " > /dev/null");
}

// A tool root whose chip list holds 2,000 chips of the two families.
void make_chip_root(const fs::path& root) {
  fs::create_directories(root / "lib/604");
  std::ofstream c(root / "lib/604/604.csv");
  c << "604,14\n";
  for (int i = 0; i < kChips; ++i)
    c << "QC" << 50000 + i << "," << (i % 2 ? "KZ80" : "KZ")
      << ",0x00001000:0x000FFFFF,1020,0x00000000:0x00000FFF,0x00400000:0x00407FFF:0:0:0x00400000:0x00407FFF,,,,,,64,,,"
         "0xFF,0x01,0x02,32,16:32,8:16,3,,\n";
}

void make_tree(const fs::path& dir) {
  for (int d = 0; d < kDirs; ++d) {
    const fs::path sub = dir / ("d" + std::to_string(d));
    fs::create_directories(sub);
    for (int f = 0; f < kPerDir; ++f) std::ofstream(sub / ("f" + std::to_string(f) + ".c")) << "int x;\n";
  }
}

// A peer's own time (ms) of a Python snippet, printed by the snippet.
double python_ms(const std::string& code, const fs::path& work) {
  const fs::path script = work / "peer.py", out = work / "peer.txt";
  std::ofstream(script) << code;
  if (!run("python3 " + script.string() + " > " + out.string())) return -1;
  double ms = -1;
  std::ifstream(out) >> ms;
  return ms;
}

double shell_ms(const std::string& cmd) {
  QElapsedTimer t;
  t.start();
  if (!run(cmd)) return -1;
  return t.nsecsElapsed() / 1e6;
}

QAbstractButton* button(QDialog* d, int id) { return kzui::find_control_as<QAbstractButton>(d, id); }

// Every message box is answered with its first button and named on stderr,
// so that no question waits for a person.
class FirstButton : public kzui::MessageBoxService {
 public:
  int show(QWidget*, const QString& text, const QString&, uint32_t type, uint32_t) override {
    std::fprintf(stderr, "box: %s\n", text.toUtf8().constData());
    const int firsts[] = {kzui::kIdOk, kzui::kIdOk, kzui::kIdAbort, kzui::kIdYes, kzui::kIdYes, kzui::kIdRetry};
    return firsts[(type & 0xF) < 6 ? (type & 0xF) : 0];
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  FirstButton boxes;
  kzui::set_message_box_service(&boxes);
  const fs::path dir = fs::temp_directory_path() / ("custbuildbench." + std::to_string(::getpid()));
  fs::create_directories(dir / "reg");
  ::chmod(dir.c_str(), 0700);
  kzui::set_string_table_folder(std::string(KZ_TOOL_ROOT) + "/lib/strings/");
  make_chip_root(dir / "root");
  if (!make_workspace(dir)) {
    std::fprintf(stderr, "custbuild_bench: the workspace was not made\n");
    return 1;
  }
  make_tree(dir / "tree");
  kzsettings::Registry reg((dir / "reg").string());
  auto app = kzbench::start_host(reg, KZ_TOOL_ROOT, KZ_AIDS);
  if (!app) {
    std::fprintf(stderr, "custbuild_bench: the host did not start\n");
    return 1;
  }
  QApplication::processEvents();
  using Open = int32_t (*)(const char*);
  using Void = void (*)();
  using Int = int32_t (*)();
  auto open = reinterpret_cast<Open>(app->export_of(1, "YciManDLLOpenProject"));
  auto customize = reinterpret_cast<Void>(app->export_of(1, "YciManSetCustomizeBuild"));
  auto add_new = reinterpret_cast<Int>(app->export_of(1, "YciManAddNewProject"));
  auto member_dir = reinterpret_cast<Void>(app->export_of(1, "YciManSetProjectMemberDir"));
  if (!open || !customize || !add_new || !member_dir || !open((dir / "ws" / "big.wsp").c_str())) {
    std::fprintf(stderr, "custbuild_bench: the workspace did not open\n");
    return 1;
  }
  QApplication::processEvents();

  // 1. OK of Customize Build with every target changed: the first target's
  // steps exported to the 29 others, the first touched itself.
  qint64 ok_us = -1;
  int targets = 0;
  kzui::push_modal_hook([&](QDialog* d) {
    auto* combo = kzui::find_control_as<QComboBox>(d, 6142);
    targets = combo ? combo->count() : 0;
    if (QAbstractButton* b = button(d, 6219)) b->click();
    QElapsedTimer t;
    t.start();
    if (QAbstractButton* ok = button(d, kzui::kIdOk)) ok->click();
    ok_us = d->isVisible() ? -1 : t.nsecsElapsed() / 1000;
    if (d->isVisible()) d->done(kzui::kIdCancel);
  });
  // The export dialog it opens: every other target chosen.
  kzui::push_modal_hook([](QDialog* e) {
    if (auto* l = kzui::find_control_as<QListWidget>(e, 6709))
      for (int i = 0; i < l->count(); ++i) l->item(i)->setCheckState(Qt::Checked);
    if (QAbstractButton* ok = button(e, kzui::kIdOk)) ok->click();
    if (e->isVisible()) e->done(kzui::kIdCancel);
  });
  customize();
  QApplication::processEvents();
  std::string names;
  for (int p = 0; p < kProjects; ++p)
    for (int l = 0; l < kLists; ++l)
      for (int s = 0; s < kSteps; ++s) names += "'" + program(0, l, s) + "',";
  const double which_ms = python_ms(
      "import shutil, time\nnames=[" + names + "]\nt=time.perf_counter()\nfound=sum(1 for n in names if shutil.which(n))\n"
      "print((time.perf_counter()-t)*1000)\n", dir);

  // 2. The New sheet's project page filled from 2,000 chips (the time to
  // the shown sheet), then cancelled.
  qint64 page_us = -1;
  int mcus = 0;
  QElapsedTimer page;
  kzui::push_modal_hook([&](QDialog* d) {
    page_us = page.nsecsElapsed() / 1000;
    if (auto* m = kzui::find_control_as<QComboBox>(d, 5454)) mcus = m->count();
    d->done(kzui::kIdCancel);
  });
  // The tools' root whose chip list the page offers first is the one made
  // here, set in the tools' environment for this part.
  using SetEnv = void (*)(const char*, const char*);
  auto set_env = reinterpret_cast<SetEnv>(app->export_of(1, "YciManDLLSetEnv"));
  if (set_env) set_env("KVTOOL", (dir / "root").c_str());
  page.start();
  add_new();
  if (set_env) set_env("KVTOOL", KZ_TOOL_ROOT);
  QApplication::processEvents();
  const double csv_ms = python_ms(
      "import csv, time\nt=time.perf_counter()\nkinds=set(); chips=[]\nwith open('" + (dir / "root/lib/604/604.csv").string() +
          "', newline='') as f:\n  r=csv.reader(f); next(r)\n  for row in r:\n    kinds.add(row[1])\n"
          "    if row[1]=='KZ': chips.append(row[0])\nprint((time.perf_counter()-t)*1000)\n",
      dir);

  // 3. A directory of 10,000 files in 100 sub-directories added
  // recursively, kAddRounds times, each time into a project of its own
  // (p0, p1, ...: the same work each round), find listing it before the add
  // in even rounds and after it in odd ones; the best of each side, as the
  // other parts of the suite's benches compare, and every round's ratio.
  qint64 add_us = -1;
  const char* position = "";
  const auto add_hook = [&](QDialog* d) {
    if (auto* e = kzui::find_control_as<QLineEdit>(d, 6108)) e->setText(QString::fromStdString((dir / "tree").string()));
    if (auto* b = kzui::find_control_as<QCheckBox>(d, 6114)) b->setChecked(true);
    if (auto* k = kzui::find_control_as<QComboBox>(d, 6117)) k->setEditText(QStringLiteral("*.*"));
    auto* at = kzui::find_control_as<QComboBox>(d, 6113);
    const int index = at ? at->findText(QString::fromLatin1(position), Qt::MatchFixedString) : -1;
    if (index < 0) {
      d->done(kzui::kIdCancel);
      return;
    }
    at->setCurrentIndex(index);
    QElapsedTimer t;
    t.start();
    if (QAbstractButton* ok = button(d, kzui::kIdOk)) ok->click();
    add_us = t.nsecsElapsed() / 1000;
    if (d->isVisible()) d->done(kzui::kIdCancel);
  };
  std::vector<double> add_ms, find_ms, ratios;
  for (int r = 0; r < kAddRounds; ++r) {
    const std::string name = "\"p" + std::to_string(r) + "\"";  // a project's entry: its name in quotes
    position = name.c_str();
    const std::string find = "find " + (dir / "tree").string() + " -type f > /dev/null";
    double f = r % 2 == 0 ? shell_ms(find) : 0;
    add_us = -1;
    kzui::push_modal_hook(add_hook);
    member_dir();
    QApplication::processEvents();
    if (r % 2 != 0) f = shell_ms(find);
    if (add_us <= 0 || f <= 0) break;
    add_ms.push_back(add_us / 1000.0);
    find_ms.push_back(f);
    ratios.push_back(add_ms.back() / f);
  }
  if (targets != kProjects || ok_us < 0 || mcus == 0 || int(ratios.size()) != kAddRounds) {
    std::fprintf(stderr, "custbuild_bench: a dialog did not run as measured (%d targets, %d MCUs)\n", targets, mcus);
    return 1;
  }
  std::printf("Customize Build OK, %d targets x %d lists x %d steps (%d program searches): %8.1f ms\n", targets,
              kLists, kSteps, targets * kLists * kSteps, ok_us / 1000.0);
  std::printf("  Python shutil.which for the same %d names along the same PATH:   %8.1f ms  (%.2fx)\n",
              kProjects * kLists * kSteps, which_ms, which_ms > 0 ? ok_us / 1000.0 / which_ms : 0.0);
  std::printf("New project page from %d chips (%d MCUs of the first kind):        %8.1f ms\n", kChips, mcus,
              page_us / 1000.0);
  std::printf("  Python csv reading the same file:                                %8.1f ms  (%.2fx)\n", csv_ms,
              csv_ms > 0 ? page_us / 1000.0 / csv_ms : 0.0);
  std::vector<double> sorted = ratios;
  std::sort(sorted.begin(), sorted.end());
  const double best_add = *std::min_element(add_ms.begin(), add_ms.end());
  const double best_find = *std::min_element(find_ms.begin(), find_ms.end());
  std::printf("Directory of %d files added recursively (best of %d, each into its own project): %6.1f ms\n",
              kDirs * kPerDir, kAddRounds, best_add);
  std::printf("  find listing them (its start included, best of %d):              %8.1f ms  (%.2fx)\n", kAddRounds,
              best_find, best_add / best_find);
  std::printf("  each round's add against its find: min %.2fx, median %.2fx, max %.2fx\n", sorted.front(),
              sorted[sorted.size() / 2], sorted.back());
  std::printf("peak memory: %ld kB\n", kzbench::peak_kb());
  if (app->frame()) app->frame()->close();
  QApplication::processEvents();
  app->exit_instance();
  app.reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
