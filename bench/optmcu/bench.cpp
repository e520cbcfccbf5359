// bench/optmcu: the MCU change dialog 5308 opened from the MCU page over a
// CPU information folder of 20 files of 10,000 MCU lines each (the button
// pressed to the dialog shown: the built-in and user files listed and
// checked, the project file's chip kinds and MCUs filled), and the MCU
// page's chip-kind change that refills its MCU list with 10,000 MCUs (I0220W
// answered OK, I0101W No); beside Python's csv module reading the same 20
// files, in the same run; peak memory. Offscreen. The tool root is the
// build's, seen through a folder of links whose CPU information folder is
// the generated one.
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../common/bench_host.h"
#include "kzsettings/registry.h"
#include "kzshell/frame.h"
#include "kzshell/shell.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzui/sheet.h"
#include "kzui/strings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 20, kMcus = 10000, kRounds = 5;
constexpr int kMcuPage = 1, kKind = 6101, kMcu = 6103, kChange = 6256, kChangeDialog = 5308;

// File f: 10,000 MCUs of the kind "KZ" and one of "KZ80" (the project's).
void write_cpu_file(const fs::path& path, int f) {
  std::ofstream c(path);
  c << "604,14\n";
  const char* rest =
      ",0x00001000:0x000FFFFF,1020,0x00000000:0x00000FFF,0x00400000:0x00407FFF:0:0:0x00400000:0x00407FFF,,,,,,64,,,"
      "0xFF,0x01,0x02,32,16:32,8:16,3,,,,,,,0,0x400,0x430,generated chip,,,,20,,,,,1:0x00001000:0x000FFFFF:RC,"
      "1:0x00400000:0x00407FFF:RWC,1:0x00000000:0x00000FFF:RW,,,,0,,0,0,2.7\n";
  c << "Y" << f << "ONE,KZ80" << rest;
  char name[16];
  for (int m = 0; m < kMcus; ++m) {
    std::snprintf(name, sizeof name, "M%02d%05d", f, m);
    c << name << ",KZ" << rest;
  }
}

// A tool root of links to the build's, with a CPU information folder of
// its own.
bool make_root(const fs::path& real, const fs::path& root) {
  std::error_code ec;
  auto mirror = [&ec](const fs::path& from, const fs::path& to, const std::string& except) {
    fs::create_directories(to, ec);
    for (const fs::directory_entry& e : fs::directory_iterator(from, ec))
      if (e.path().filename() != except) fs::create_symlink(e.path(), to / e.path().filename(), ec);
  };
  mirror(real, root, "lib");
  mirror(real / "lib", root / "lib", "604");
  mirror(real / "lib/604", root / "lib/604", "cpu_info");
  fs::create_directories(root / "lib/604/cpu_info", ec);
  for (int f = 0; f < kFiles; ++f) write_cpu_file(root / "lib/604/cpu_info" / ("gen" + std::to_string(f) + ".csv"), f);
  return !ec;
}

// The project's CPU information file is the folder's first.
bool make_workspace(const fs::path& dir, const fs::path& root) {
  fs::create_directories(dir / "p");
  std::ofstream(dir / "p/a.c") << "int a;\n";
  std::ofstream s(dir / "make.scr");
  s << "ws-create " << (dir / "p").string() << " sample\n"
    << "ws-new " << (dir / "p").string() << " sample Y0ONE " << (root / "lib/604/cpu_info/gen0.csv").string() << "\n"
    << "add a.c\nconfig Release Debug\nsave\nws-write\nws-close\n";
  s.close();
  // Paths under the tool root are stored relative to it.
  const std::string cmd = "KVTOOL='" + root.string() + "' " + std::string(KZ_AIDS) + "/prjmodel run " +
                          (dir / "make.scr").string() + " > /dev/null";
  return std::system(cmd.c_str()) == 0;
}

// I0220W OK, I0101W (yes/no) No, anything else its first button.
class Answers : public kzui::MessageBoxService {
 public:
  int show(QWidget*, const QString& text, const QString&, uint32_t type, uint32_t) override {
    ++asked;
    if ((type & 0xF) == kzui::kMbYesNo || (type & 0xF) == kzui::kMbYesNoCancel) return kzui::kIdNo;
    if (!text.startsWith("I0220W") && !text.startsWith("I0101W")) std::fprintf(stderr, "box: %s\n", text.toUtf8().constData());
    return kzui::kIdOk;
  }
  int asked = 0;
};

struct Times {
  qint64 open_us = -1, refill_us = -1;
  int listed = 0, mcus = 0;  // the files 5308 lists, the MCUs of "KZ"
};

void fail(QDialog* d, const char* why) {
  std::fprintf(stderr, "optmcu_bench: %s\n", why);
  d->done(kzui::kIdCancel);
}

kzui::PropertySheet* inner_sheet(QWidget* d) {
  for (kzui::PropertySheet* s : d->findChildren<kzui::PropertySheet*>())
    if (s->isVisible()) return s;
  return nullptr;
}

// One settings dialog: the MCU change dialog opened and cancelled, then
// the chip kind changed to "KZ" (10,000 MCUs) and back to "KZ80"; the
// settings dialog cancelled.
Times dialog_round(kzshell::ShellApp& app) {
  Times out;
  kzui::push_modal_hook([&out](QDialog* d) {
    auto* tree = kzui::find_control_as<QTreeWidget>(d, 6073);
    if (tree && tree->topLevelItemCount()) tree->setCurrentItem(tree->topLevelItem(0));
    kzui::PropertySheet* sheet = inner_sheet(d);
    if (!sheet || !sheet->set_active_page(kMcuPage)) return fail(d, "no MCU page");
    QWidget* page = sheet->active_page();
    auto* change = kzui::find_control_as<QAbstractButton>(page, kChange);
    auto* kind = kzui::find_control_as<QComboBox>(page, kKind);
    auto* mcu = kzui::find_control_as<QComboBox>(page, kMcu);
    if (!change || !kind || !mcu) return fail(d, "no MCU page controls");
    if (!change->isVisible() || !change->isEnabled()) return fail(d, "no MCU change button");
    QElapsedTimer t;
    kzui::push_modal_hook([&out, &t](QDialog* c) {
      if (kzui::control_id(c) == kChangeDialog) out.open_us = t.nsecsElapsed() / 1000;
      if (auto* files = c->findChild<QListWidget*>()) out.listed = files->count();
      c->done(kzui::kIdCancel);
    });
    t.start();
    change->click();
    if (out.open_us < 0) kzui::drop_last_modal_hook();
    const int many = kind->findText("KZ"), one = kind->findText("KZ80");
    if (many < 0 || one < 0) return fail(d, "no chip kinds KZ and KZ80");
    QElapsedTimer r;
    r.start();
    kind->setCurrentIndex(many);
    emit kind->activated(many);
    out.refill_us = r.nsecsElapsed() / 1000;
    out.mcus = mcu->count();
    kind->setCurrentIndex(one);
    emit kind->activated(one);
    d->done(kzui::kIdCancel);
  });
  app.frame()->router().execute(33330);
  QApplication::processEvents();
  return out;
}

// Python's csv module over the same files, every row read (its own clock).
double python_ms(const fs::path& folder, const fs::path& work, int files) {
  const fs::path script = work / "peer.py", result = work / "peer.txt";
  std::ofstream(script) << "import csv, glob, time\n"
                           "t = time.perf_counter()\n"
                           "rows = 0\n"
                           "for f in sorted(glob.glob('"
                        << folder.string() << "/*.csv'))[:" << files
                        << "]:\n"
                           "    with open(f, newline='', encoding='cp932') as h:\n"
                           "        for r in csv.reader(h):\n"
                           "            rows += 1\n"
                           "print((time.perf_counter() - t) * 1000)\n";
  if (std::system(("python3 " + script.string() + " > " + result.string()).c_str()) != 0) return -1;
  double ms = -1;
  std::ifstream(result) >> ms;
  return ms;
}

void report(const Times& best, double best_py, double best_py_one);

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  Answers boxes;
  kzui::set_message_box_service(&boxes);
  const fs::path dir = fs::temp_directory_path() / ("optmcubench." + std::to_string(::getpid()));
  fs::create_directories(dir / "reg");
  ::chmod(dir.c_str(), 0700);
  kzui::set_string_table_folder(std::string(KZ_TOOL_ROOT) + "/lib/strings/");
  const fs::path root = dir / "root";
  if (!make_root(KZ_TOOL_ROOT, root) || !make_workspace(dir, root)) {
    std::fprintf(stderr, "optmcu_bench: the tool root or the workspace was not made\n");
    return 1;
  }
  ::setenv("KVTOOL", root.c_str(), 1);
  kzsettings::Registry reg((dir / "reg").string());
  // The manager mode that shows the MCU change button.
  reg.set(kzsettings::Root::current_user, "Software\\Korvane\\Veltrix\\60\\Veltrix604\\Manager\\Mode", "MultiCpuFile",
          kzsettings::Value::dword(1));
  auto app = kzbench::start_host(reg, root.string(), KZ_AIDS);
  if (!app || !app->frame()) {
    std::fprintf(stderr, "optmcu_bench: the host did not start\n");
    return 1;
  }
  using Open = int32_t (*)(const char*);
  auto open = reinterpret_cast<Open>(app->export_of(1, "YciManDLLOpenProject"));
  if (!open || !open((dir / "p/sample.wsp").c_str())) {
    std::fprintf(stderr, "optmcu_bench: the workspace did not open\n");
    return 1;
  }
  QApplication::processEvents();
  Times best;
  double best_py = -1, best_py_one = -1;
  int status = 0;
  for (int i = 0; i < kRounds; ++i) {
    const Times d = dialog_round(*app);
    const double py = python_ms(root / "lib/604/cpu_info", dir, kFiles);
    const double py_one = python_ms(root / "lib/604/cpu_info", dir, 1);
    if (d.open_us < 0 || d.refill_us < 0) {
      std::fprintf(stderr, "optmcu_bench: the MCU page or dialog 5308 did not open\n");
      status = 1;
      break;
    }
    if (best.open_us < 0 || d.open_us < best.open_us) best.open_us = d.open_us;
    if (best.refill_us < 0 || d.refill_us < best.refill_us) best.refill_us = d.refill_us;
    best.mcus = d.mcus;
    best.listed = d.listed;
    if (py >= 0 && (best_py < 0 || py < best_py)) best_py = py;
    if (py_one >= 0 && (best_py_one < 0 || py_one < best_py_one)) best_py_one = py_one;
  }
  if (!status) report(best, best_py, best_py_one);
  // The host goes before the registry it writes to.
  app->frame()->close();
  QApplication::processEvents();
  app->exit_instance();
  app.reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return status;
}

namespace {
void report(const Times& best, double best_py, double best_py_one) {
  std::printf("CPU information folder of %d files x %d MCU lines (best of %d; 5308 lists %d files)\n", kFiles, kMcus,
              kRounds, best.listed);
  std::printf("dialog 5308 button to shown:   %8.1f ms  (peer: Python csv reading the %d files %.1f ms, %.2fx; "
              "target at most 2x)\n",
              best.open_us / 1000.0, kFiles, best_py, best_py > 0 ? best.open_us / 1000.0 / best_py : 0.0);
  std::printf("chip kind change, %d MCUs refilled: %8.1f ms  (target under 100 ms; peer: Python csv reading the "
              "file %.1f ms, %.2fx)\n",
              best.mcus, best.refill_us / 1000.0, best_py_one,
              best_py_one > 0 ? best.refill_us / 1000.0 / best_py_one : 0.0);
  std::printf("peak memory: %ld kB\n", kzbench::peak_kb());
}
}  // namespace
