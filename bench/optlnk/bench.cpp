// bench/optlnk: the linker page's placement on a workspace of 30 projects
// of 4 configurations: under "All Configurations" with every project
// selected, the placement category's reset and a change of the automatic
// placement, and then OK to the dialog closed (the write-back and the deferred work
// that writes every option file), beside Python writing the same files
// (names and sizes) through a temporary file and a rename, in the same run;
// and a Set in the section dialog 5238 holding 2,000 rows over 50 areas;
// peak memory. Offscreen. The workspace is made by the prjmodel aid.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../common/bench_host.h"
#include "kzshell/frame.h"
#include "kztolopt/linker.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzui/sheet.h"
#include "kzui/strings.h"

namespace {

namespace fs = std::filesystem;

// Round 0 warms both writers up and is not counted: after it each writer
// replaces the files it wrote one round before, of the same age (a file
// replaced moments after it was made costs the file system far less than
// one whose blocks are on the disk).
constexpr int kProjects = 30, kRounds = 8, kAreas = 50, kRowsPerArea = 40;

std::string project_name(int p) { return "p" + std::to_string(p); }

bool make_workspace(const fs::path& dir) {
  std::ofstream s(dir / "make.scr");
  s << "ws-create " << (dir / "p0").string() << " big\n";
  for (int p = 0; p < kProjects; ++p) {
    const fs::path pd = dir / project_name(p);
    fs::create_directories(pd);
    for (int m = 0; m < 5; ++m) std::ofstream(pd / ("m" + std::to_string(m) + ".c")) << "int x;\n";
    s << "ws-new " << pd.string() << " " << project_name(p) << " QC44011 " << KZ_TOOL_ROOT << "/lib/604/604.csv\n";
    for (int m = 0; m < 5; ++m) s << "add m" << m << ".c\n";
    for (const char* c : {"Release", "Test", "Final"}) s << "config " << c << " Debug\n";
    s << "save\n";
  }
  s << "ws-write\nws-close\n";
  s.close();
  const std::string cmd = std::string(KZ_AIDS) + "/prjmodel run " + (dir / "make.scr").string() + " > /dev/null";
  return std::system(cmd.c_str()) == 0;
}

// Every box answered with its first button (OK, Yes).
class Answers : public kzui::MessageBoxService {
 public:
  Answers() : previous_(kzui::set_message_box_service(this)) {}
  ~Answers() override { kzui::set_message_box_service(previous_); }
  int show(QWidget*, const QString&, const QString&, uint32_t type, uint32_t) override {
    return (type & 0xF) == kzui::kMbYesNo || (type & 0xF) == kzui::kMbYesNoCancel ? kzui::kIdYes : kzui::kIdOk;
  }

 private:
  kzui::MessageBoxService* previous_;
};

void click(QTreeWidget* t, QTreeWidgetItem* i, Qt::KeyboardModifiers m) {
  t->scrollToItem(i);
  const QRect r = t->visualItemRect(i);
  const QPoint at(r.left() + 4, r.center().y());
  QMouseEvent press(QEvent::MouseButtonPress, at, t->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, m);
  QCoreApplication::sendEvent(t->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, t->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, m);
  QCoreApplication::sendEvent(t->viewport(), &release);
}

kzui::PropertySheet* sheet_of(QWidget* d) {
  for (kzui::PropertySheet* s : d->findChildren<kzui::PropertySheet*>())
    if (s->isVisible()) return s;
  return nullptr;
}

struct OptionFile {
  fs::path path;
  uintmax_t size;
  fs::file_time_type time;
};
// The option files of the workspace.
std::vector<OptionFile> option_files(const fs::path& dir) {
  std::vector<OptionFile> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().parent_path().filename() == "OPT")
      out.push_back({e.path(), e.file_size(), e.last_write_time()});
  return out;
}
// Those that are new or rewritten since before.
std::vector<std::pair<fs::path, uintmax_t>> written_since(const std::vector<OptionFile>& before,
                                                          const std::vector<OptionFile>& after) {
  std::vector<std::pair<fs::path, uintmax_t>> out;
  for (const OptionFile& a : after) {
    bool same = false;
    for (const OptionFile& b : before) same = same || (b.path == a.path && b.time == a.time);
    if (!same) out.emplace_back(a.path, a.size);
  }
  return out;
}

// OK after the change, to the dialog's object gone (the deferred work runs
// when it is destroyed); -1 when the dialog did not come.
qint64 ok_round(kzshell::ShellApp& app, int mode, bool& changed) {
  qint64 us = -1;
  QElapsedTimer t;
  kzui::push_modal_hook([&](QDialog* d) {
    auto* combo = kzui::find_control_as<QComboBox>(d, 6075);
    auto* tree = kzui::find_control_as<QTreeWidget>(d, 6073);
    if (!combo || !tree) return d->done(kzui::kIdCancel);
    combo->setCurrentIndex(combo->findText("All Configurations"));
    emit combo->activated(combo->currentIndex());
    QApplication::processEvents();
    tree->setFocus();
    click(tree, tree->topLevelItem(0), Qt::NoModifier);
    click(tree, tree->topLevelItem(tree->topLevelItemCount() - 1), Qt::ShiftModifier);
    QApplication::processEvents();
    kzui::PropertySheet* s = sheet_of(d);
    for (int i = 0; s && i < s->page_count(); ++i)
      if (s->page(i)->title() == "Linker") s->set_active_page(i);
    QApplication::processEvents();
    auto* category = s ? kzui::find_control_as<QComboBox>(s->active_page(), 5579) : nullptr;
    if (category) {
      category->setCurrentIndex(1);
      emit category->activated(1);
    }
    // The reset to the chip's areas (asked, answered Yes), then the mode
    // alternated so that every round changes what the files hold.
    if (auto* reset = s ? qobject_cast<QPushButton*>(kzui::find_control(s->active_page(), 6239)) : nullptr)
      reset->click();
    auto* placement = s ? kzui::find_control_as<QComboBox>(s->active_page(), 5723) : nullptr;
    if (placement) {
      placement->setCurrentIndex(mode);
      emit placement->activated(mode);
      changed = true;
    }
    QApplication::processEvents();
    t.start();
    if (auto* ok = qobject_cast<QPushButton*>(kzui::find_control(d, kzui::kIdOk))) ok->click();
  });
  app.frame()->router().execute(33330);
  if (t.isValid()) us = t.nsecsElapsed() / 1000;
  QApplication::processEvents();
  return us;
}

// The peer: Python writes files of the same names and sizes, each through
// a temporary file beside it renamed over it (its own clock). As OK does, it
// replaces files that are there: those missing are made first, off the
// clock (a rename over nothing frees no old file and is far cheaper).
qint64 python_round(const fs::path& dir, const std::vector<std::pair<fs::path, uintmax_t>>& files) {
  const fs::path list = dir / "py.list", out = dir / "py.out", peer = dir / "peer";
  {
    std::ofstream l(list);
    for (const auto& [p, size] : files) l << (peer / fs::relative(p, dir)).string() << "\t" << size << "\n";
  }
  const std::string cmd = "python3 -c \"import os,time,tempfile\nrows=[l.rstrip('\\n').split('\\t') for l in open('" +
                          list.string() +
                          "')]\nfor p,n in rows: os.makedirs(os.path.dirname(p),exist_ok=True)\n"
                          "for p,n in rows:\n if not os.path.exists(p): open(p,'wb').write(b'x'*int(n))\n"
                          "t=time.perf_counter()\n"
                          "for p,n in rows:\n fd,tmp=tempfile.mkstemp(dir=os.path.dirname(p))\n os.write(fd,b'x'*int(n))\n"
                          " os.close(fd)\n os.replace(tmp,p)\nprint(int((time.perf_counter()-t)*1e6))\" > " +
                          out.string() + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return -1;
  std::ifstream in(out);
  qint64 us = -1;
  in >> us;
  return us;
}

// A Set in dialog 5238 with 2,000 rows over 50 areas, the new row in the
// last area (the duplicate search passes every row).
qint64 section_set() {
  kztolopt::LnkData r;
  r.flag[7] = 1;
  r.section_kinds = {"code", "data", "stack", "const", "IO"};
  for (int a = 0; a < kAreas; ++a) {
    kzopt::LnkAreaRecord area{"AREA" + std::to_string(a), "00000000", "0000FFFF", 0, {}};
    for (int i = 0; i < kRowsPerArea; ++i) {
      area.sections.names.push_back("S" + std::to_string(a) + "_" + std::to_string(i));
      area.sections.kinds.push_back("");
      area.sections.aligns.push_back("");
    }
    r.areas.push_back(area);
  }
  qint64 us = -1;
  kztolopt::LnkSectionDialog d(nullptr, &r, kAreas - 1, 32);
  kzui::push_modal_hook([&](QDialog* shown) {
    if (auto* name = kzui::find_control_as<QLineEdit>(shown, 5750)) name->setText("NEWSECTION");
    auto* set = qobject_cast<QPushButton*>(kzui::find_control(shown, 5744));
    QElapsedTimer t;
    t.start();
    if (set) set->click();
    us = t.nsecsElapsed() / 1000;
    shown->done(kzui::kIdCancel);
  });
  d.do_modal();
  return us;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  const fs::path dir = fs::temp_directory_path() / ("optlnkbench." + std::to_string(::getpid()));
  fs::create_directories(dir / "reg");
  ::chmod(dir.c_str(), 0700);
  kzui::set_string_table_folder(std::string(KZ_TOOL_ROOT) + "/lib/strings/");
  if (!make_workspace(dir)) {
    std::fprintf(stderr, "optlnk_bench: the workspace was not made\n");
    return 1;
  }
  kzsettings::Registry reg((dir / "reg").string());
  auto app = kzbench::start_host(reg, KZ_TOOL_ROOT, KZ_AIDS);
  if (!app || !app->frame()) {
    std::fprintf(stderr, "optlnk_bench: the host did not start\n");
    return 1;
  }
  using Open = int32_t (*)(const char*);
  auto open = reinterpret_cast<Open>(app->export_of(1, "YciManDLLOpenProject"));
  if (!open || !open((dir / "p0" / "big.wsp").c_str())) {
    std::fprintf(stderr, "optlnk_bench: the workspace did not open\n");
    return 1;
  }
  QApplication::processEvents();
  Answers answers;
  std::vector<qint64> oks, pys, sets;
  size_t files = 0;
  for (int i = 0; i < kRounds; ++i) {
    bool changed = false;
    const auto before = option_files(dir);
    // Each round another mode, so that every round writes.
    const qint64 ok = ok_round(*app, i % 2 ? 2 : 1, changed);
    if (ok < 0 || !changed) {
      std::fprintf(stderr, "optlnk_bench: the dialog did not open or change\n");
      return 1;
    }
    // The last project's last configuration holds the new mode.
    std::ifstream opl(dir / project_name(kProjects - 1) / "Final" / "OPT" / (project_name(kProjects - 1) + ".opl"));
    const std::string text((std::istreambuf_iterator<char>(opl)), std::istreambuf_iterator<char>());
    if (text.find("-AL " + std::to_string(i % 2 ? 2 : 1) + "\r\n") == std::string::npos) {
      std::fprintf(stderr, "optlnk_bench: the option files were not written\n");
      return 1;
    }
    const auto written = written_since(before, option_files(dir));
    files = written.size();
    const qint64 py = python_round(dir, written);
    const qint64 set = section_set();
    if (i == 0) continue;
    oks.push_back(ok);
    if (py >= 0) pys.push_back(py);
    if (set >= 0) sets.push_back(set);
  }
  // Minimum and median of the counted rounds.
  auto stats = [](std::vector<qint64> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? std::pair<double, double>(0, 0)
                     : std::pair<double, double>(v.front() / 1000.0, v[v.size() / 2] / 1000.0);
  };
  const auto [ok_min, ok_med] = stats(oks);
  const auto [py_min, py_med] = stats(pys);
  const auto [set_min, set_med] = stats(sets);
  std::printf("workspace of %d projects x 4 configurations, %zu option files written by OK (%zu rounds counted)\n",
              kProjects, files, oks.size());
  std::printf("OK to closed after a placement reset on all: min %7.1f ms  median %7.1f ms\n", ok_min, ok_med);
  std::printf("peer, Python temp+rename of the same files:  min %7.1f ms  median %7.1f ms\n", py_min, py_med);
  std::printf("OK / peer: min %.2fx  median %.2fx (target: at most 2x)\n", py_min > 0 ? ok_min / py_min : 0.0,
              py_med > 0 ? ok_med / py_med : 0.0);
  std::printf("Set in the section dialog, %d rows over %d areas: min %.2f ms  median %.2f ms (target: under 50 ms)\n",
              kAreas * kRowsPerArea, kAreas, set_min, set_med);
  std::printf("peak memory: %ld kB\n", kzbench::peak_kb());
  app->frame()->close();
  QApplication::processEvents();
  app->exit_instance();
  app.reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
