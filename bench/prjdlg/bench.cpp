// bench/prjdlg: the project dialogs in the host (cmnmod and prjmod),
// offscreen, driven through the modal hook as a user would:
//   - the environment sheet's OK after one changed value on a workspace of
//     30 projects x 4 configurations (every configuration's option files
//     made again; the writer leaves a file that already holds its text),
//     beside Python writing the same files with the same contents in the
//     same run (target: at most 3x);
//   - the configuration dialog's OK running a queue of 100 operations (100
//     additions, then 100 deletions) on that workspace (target: under 1 s);
//   - the file property sheet for 1,000 selected members opening (target:
//     under 0.5 s);
// and peak memory. The workspaces are made by the prjmodel aid.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kzsettings/registry.h"
#include "kzshell/frame.h"
#include "kzshell/shell.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzui/strings.h"
#include "../common/bench_host.h"
#include "../prjwin/host.h"

namespace {

namespace fs = std::filesystem;

// With 30 projects, the queue of 100 gives projects 0 to 9 four operations and the others three.
// kRounds repeats the environment and property sheets only. The configuration dialog runs once for
// each direction, because its additions stay in the workspace until the deletions.
constexpr int kProjects = 30, kConfigs = 4, kSources = 10, kQueue = 100, kSelected = 1000, kRounds = 3;

bool run_model(const fs::path& script) {
  // Only the aid's standard output is dropped, so its error text still reaches the terminal. An
  // exit status other than 0 counts as failure.
  const std::string cmd = std::string(KZ_AIDS) + "/prjmodel run " + script.string() + " > /dev/null";
  return std::system(cmd.c_str()) == 0;
}

// Workspace w of 30 projects (each in its own folder, 10 C sources,
// configurations Debug, Release, Test and Size).
bool make_configs_workspace(const fs::path& dir) {
  const std::string csv = std::string(KZ_TOOL_ROOT) + "/lib/604/604.csv";
  std::ofstream s(dir / "w.scr");
  s << "ws-create " << (dir / "w").string() << " w\n";
  for (int p = 0; p < kProjects; ++p) {
    const fs::path pd = dir / "w" / ("p" + std::to_string(p));
    fs::create_directories(pd);
    s << "ws-new " << pd.string() << " p" << p << " QC44011 " << csv << "\n";
    for (int m = 0; m < kSources; ++m) {
      const std::string name = "s" + std::to_string(m) + ".c";
      // The temporary stream closes at the end of the statement, so each source is complete on
      // disk before the aid reads the script that names it.
      std::ofstream(pd / name) << "int s" << m << ";\n";
      s << "add " << name << "\n";
    }
    // Together with Debug these make kConfigs configurations per project. The check on additions
    // in configurations_ok starts from that number, so the list and kConfigs must change together.
    for (const char* c : {"Release", "Test", "Size"}) s << "config " << c << " Debug\n";
    s << "save\n";
  }
  s << "ws-activate p0.prj\nws-write\nws-close\n";
  // The stream would otherwise stay open until the return, and the aid could read a script whose
  // last part is still in the buffer.
  s.close();
  return run_model(dir / "w.scr");
}

// Workspace m: one project of 1,000 C sources.
bool make_members_workspace(const fs::path& dir) {
  const fs::path pd = dir / "m";
  fs::create_directories(pd);
  std::ofstream s(dir / "m.scr");
  s << "ws-create " << pd.string() << " m\n";
  s << "ws-new " << pd.string() << " m QC44011 " << KZ_TOOL_ROOT << "/lib/604/604.csv\n";
  for (int m = 0; m < kSelected; ++m) {
    char name[32];
    // The names run from f0000.c to f0999.c. main finds the member rows by the leading f and the
    // ending .c, so a new pattern must be changed there too.
    std::snprintf(name, sizeof name, "f%04d.c", m);
    std::ofstream(pd / name) << "int x;\n";
    s << "add " << name << "\n";
  }
  s << "save\nws-write\nws-close\n";
  s.close();
  return run_model(dir / "m.scr");
}

// click() returns only after the connected slots have run, so a timer around press covers the
// handler's work. A control that is not found is passed over without a message.
void press(QWidget* root, int id) {
  if (auto* b = kzui::find_control_as<QPushButton>(root, id)) b->click();
}

// Every file below dir.
std::vector<std::string> files_below(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(e.path().string());
  return out;
}

// Python writes the files the list names, each with its own contents read
// before the clock starts; the best of three, in microseconds.
long python_writes(const fs::path& list) {
  const fs::path script = list.parent_path() / "write.py";
  // The script is written through a temporary stream and so is closed before python3 is started on
  // it.
  std::ofstream(script) << "import sys, time\n"
                           "paths = [l.rstrip('\\n') for l in open(sys.argv[1], encoding='utf-8') if l.strip()]\n"
                           "data = [open(p, 'rb').read() for p in paths]\n"
                           "best = None\n"
                           "for _ in range(3):\n"
                           "    t0 = time.perf_counter()\n"
                           "    for p, d in zip(paths, data):\n"
                           "        with open(p, 'wb') as f:\n"
                           "            f.write(d)\n"
                           "    t = time.perf_counter() - t0\n"
                           "    best = t if best is None or t < best else best\n"
                           "print(int(best * 1e6))\n";
  const std::string cmd = "python3 " + script.string() + " " + list.string();
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  long us = -1;
  // A Python run that prints no number gives -1, and main then prints a ratio of 0 instead of
  // dividing by it.
  if (std::fscanf(p, "%ld", &us) != 1) us = -1;
  ::pclose(p);
  return us;
}

// Calls the project functions that the host exports by name. It holds only a reference, so the
// ShellApp must outlive every call. Each function pointer is cast from the lookup without a check,
// so the declared signature has to match the export.
struct Shell {
  kzshell::ShellApp& app;
  int32_t open(const fs::path& path) {
    using Open = int32_t (*)(const char*);
    auto f = reinterpret_cast<Open>(app.export_of(1, "YciManDLLOpenProject"));
    // A missing export gives 0, which main treats like an open that failed.
    const int32_t r = f ? f(path.c_str()) : 0;
    // Events posted while opening are run here, so they do not fall into the next timed step.
    QApplication::processEvents();
    return r;
  }
  void close() {
    using Close = int32_t (*)();
    if (auto f = reinterpret_cast<Close>(app.export_of(1, "YciManCloseProject"))) f();
    QApplication::processEvents();
  }
  // The callers' hooks write to local variables by reference, so the dialog has to run before this
  // call returns. A name that is not exported does nothing and leaves the caller's time at -1.
  void call(const char* name) {
    using Call = void (*)();
    if (auto f = reinterpret_cast<Call>(app.export_of(1, name))) f();
  }
};

// Every message box answered Yes (the deletion questions).
class YesBoxes : public kzui::MessageBoxService {
 public:
  // Installs itself and keeps the service it replaces, which the destructor puts back. Objects of
  // this kind must therefore end in the reverse order of their making.
  YesBoxes() : previous_(kzui::set_message_box_service(this)) {}
  ~YesBoxes() override { kzui::set_message_box_service(previous_); }
  int show(QWidget*, const QString&, const QString&, uint32_t, uint32_t) override { return kzui::kIdYes; }

 private:
  kzui::MessageBoxService* previous_;
};

// The environment sheet: TMP set to folder, then OK; the OK's time.
qint64 environment_ok(Shell& shell, const std::string& folder) {
  // Stays -1 if the dialog does not come up or lacks one of the two controls. main leaves negative
  // times out of the best and counts a failure if no round gave a time.
  qint64 us = -1;
  kzui::push_modal_hook([&](QDialog* d) {
    auto* list = kzui::find_control_as<QTreeWidget>(d, 5431);
    auto* value = kzui::find_control_as<QLineEdit>(d, 5429);
    if (!list || !value) return d->reject();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(0) == QLatin1String("TMP")) {
        list->setCurrentItem(list->topLevelItem(i));
        list->topLevelItem(i)->setSelected(true);
      }
    value->setText(QString::fromStdString(folder));
    press(d, 5427);
    // The row, the text and button 5427 are done before the clock starts, so the time is that of
    // OK alone.
    QElapsedTimer t;
    t.start();
    press(d, kzui::kIdOk);
    us = t.nsecsElapsed() / 1000;
    // A dialog still open after OK would wait for a user who is not there, so it is cancelled.
    if (d->isVisible()) d->reject();
  });
  shell.call("YciManSetEnvironment");
  return us;
}

// The configuration dialog: 100 operations queued, then OK; the OK's time.
// add: a configuration "Q<n>" for project n % 30; else the Q configurations
// deleted.
qint64 configurations_ok(Shell& shell, bool add, int* done) {
  *done = 0;
  qint64 us = -1;
  kzui::push_modal_hook([&](QDialog* d) {
    auto* tree = kzui::find_control_as<QTreeWidget>(d, 6143);
    if (!tree) return d->reject();
    for (int n = 0; n < kQueue; ++n) {
      if (add) {
        // The additions go round the projects: with 30 of them, n = 0, 30, 60 and 90 all fall on
        // project 0.
        QTreeWidgetItem* top = tree->topLevelItem(n % tree->topLevelItemCount());
        tree->setCurrentItem(top->child(0));
        const QString name = QStringLiteral("Q%1").arg(n);
        // Pushed before the button is pressed, because the name dialog opens during the click and
        // needs its answer ready. The name is captured by value.
        kzui::push_modal_hook([name](QDialog* a) {
          if (auto* e = kzui::find_control_as<QLineEdit>(a, 6121)) e->setText(name);
          press(a, kzui::kIdOk);
          if (a->isVisible()) a->reject();
        });
        press(d, 6144);
        // An addition counts only if its project now has the expected number of rows. With 30
        // projects, n = 0 expects 4 + 1 + 0 = 5, n = 30 expects 6 in the same project, and n = 99
        // expects 4 + 1 + 3 = 8 in project 9.
        if (top->childCount() == kConfigs + 1 + n / tree->topLevelItemCount()) ++*done;
      } else {
        // The search starts again from the first project for each deletion, so no item pointer is
        // kept across a change of the tree. None of the first four configuration names begins with
        // Q, so those are not picked.
        QTreeWidgetItem* found = nullptr;
        for (int p = 0; p < tree->topLevelItemCount() && !found; ++p)
          for (int c = 0; c < tree->topLevelItem(p)->childCount() && !found; ++c)
            if (tree->topLevelItem(p)->child(c)->text(0).startsWith(QLatin1Char('Q')))
              found = tree->topLevelItem(p)->child(c);
        // Running out early leaves the count below kQueue, which main reports as a failure.
        if (!found) break;
        tree->setCurrentItem(found);
        press(d, 6145);
        ++*done;
      }
    }
    // Filling the queue is not timed; only the OK that carries it out is.
    QElapsedTimer t;
    t.start();
    press(d, kzui::kIdOk);
    us = t.nsecsElapsed() / 1000;
    if (d->isVisible()) d->reject();
  });
  shell.call("YciManAddConstruct");
  return us;
}

// The property sheet over the selected members: from the command until the
// sheet is shown; then Cancel.
qint64 properties_open(Shell& shell, int* pages) {
  qint64 us = -1;
  QElapsedTimer t;
  kzui::push_modal_hook([&](QDialog* d) {
    us = t.nsecsElapsed() / 1000;
    auto* tabs = d->findChild<QTabBar*>();
    *pages = tabs ? tabs->count() : 0;
    // Cancelling leaves the members as they were, so each round opens the sheet on the same state.
    d->reject();
  });
  // Started outside the hook, so the time includes everything the command does before the dialog
  // reaches the hook.
  t.start();
  shell.call("YciManProperty");
  return us;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  // The process id keeps runs at the same time in separate folders.
  const fs::path dir = fs::temp_directory_path() / ("prjdlgbench." + std::to_string(::getpid()));
  fs::create_directories(dir / "reg");
  fs::create_directories(dir / "tmpa");
  fs::create_directories(dir / "tmpb");
  ::chmod(dir.c_str(), 0700);
  kzui::set_string_table_folder(std::string(KZ_TOOL_ROOT) + "/lib/strings/");
  if (!make_configs_workspace(dir) || !make_members_workspace(dir)) {
    std::fprintf(stderr, "prjdlg_bench: the workspaces were not made\n");
    return 1;
  }
  // Declared before the host so that it is destroyed after it.
  kzsettings::Registry reg((dir / "reg").string());
  auto app = kzbench::start_host(reg, KZ_TOOL_ROOT, KZ_AIDS);
  if (!app) {
    std::fprintf(stderr, "prjdlg_bench: the host did not start\n");
    return 1;
  }
  QApplication::processEvents();
  Shell shell{*app};
  YesBoxes yes;
  int failures = 0;

  // The environment sheet.
  if (!shell.open(dir / "w" / "w.wsp")) {
    std::fprintf(stderr, "prjdlg_bench: the workspace did not open\n");
    return 1;
  }
  qint64 env_best = -1;
  size_t rewritten = 0, sets = 0;
  std::vector<std::string> files;
  for (int r = 0; r < kRounds; ++r) {
    // Rounds 0 and 2 set tmpb and round 1 sets tmpa, so no round repeats the value of the one
    // before.
    const qint64 us = environment_ok(shell, (dir / (r % 2 ? "tmpa" : "tmpb")).string());
    files.clear();
    sets = 0;
    for (const std::string& path : files_below(dir / "w"))
      if (fs::path(path).parent_path().filename() == "OPT") files.push_back(path);
    for (const auto& e : fs::recursive_directory_iterator(dir / "w"))
      if (e.is_directory() && e.path().filename() == "OPT") ++sets;
    // This is the number of files found in the OPT folders after the round, whether or not this OK
    // wrote them.
    rewritten = files.size();
    if (us >= 0 && (env_best < 0 || us < env_best)) env_best = us;
  }
  {
    // The inner block closes the list before Python opens it.
    std::ofstream list(dir / "files.txt");
    for (const auto& f : files) list << f << "\n";
  }
  const long python_us = files.empty() ? -1 : python_writes(dir / "files.txt");
  std::printf("environment sheet OK, %d projects x %d configurations: %zu option-file sets, %zu files (best of %d)\n",
              kProjects, kConfigs, sets, rewritten, kRounds);
  std::printf("  prjmod: %8.1f ms  (Python writing the same files: %.1f ms, %.2fx; target at most 3x)\n",
              env_best / 1000.0, python_us / 1000.0, python_us > 0 ? double(env_best) / double(python_us) : 0.0);
  // Only a missing measurement or an empty file list fails the run. The printed targets are for
  // the reader and do not change the exit status.
  if (env_best < 0 || rewritten == 0) ++failures;

  // The configuration dialog.
  int added = 0, deleted = 0;
  const qint64 add_us = configurations_ok(shell, true, &added);
  // Must follow the additions, since it deletes the Q configurations they made.
  const qint64 del_us = configurations_ok(shell, false, &deleted);
  std::printf("configuration dialog OK, a queue of %d operations (target under 1 s)\n", kQueue);
  std::printf("  %d additions: %8.1f ms\n  %d deletions: %8.1f ms\n", added, add_us / 1000.0, deleted, del_us / 1000.0);
  if (add_us < 0 || del_us < 0 || added != kQueue || deleted != kQueue) ++failures;
  shell.close();

  // The property sheet.
  qint64 sheet_best = -1;
  int pages = 0;
  int listed = 0, chosen = 0;
  if (!shell.open(dir / "m" / "m.wsp")) {
    std::fprintf(stderr, "prjdlg_bench: the member workspace did not open\n");
    return 1;
  }
  if (QTreeWidget* tree = prjbench::find_project_tree()) {
    // itemBelow steps through visible rows only, so members under a collapsed item would be
    // missed.
    tree->expandAll();
    QApplication::processEvents();
    std::vector<QTreeWidgetItem*> members;
    for (QTreeWidgetItem* i = tree->topLevelItem(0); i; i = tree->itemBelow(i))
      if (i->text(0).startsWith(QLatin1Char('f')) && i->text(0).endsWith(QLatin1String(".c"))) members.push_back(i);
    listed = static_cast<int>(members.size());
    if (listed == kSelected) {
      tree->setFocus();
      for (int r = 0; r < kRounds; ++r) {
        prjbench::click_row(tree, members.front(), Qt::NoModifier);
        // The plain click sets the start of the range and the Shift click extends it to the last
        // member.
        prjbench::click_row(tree, members.back(), Qt::ShiftModifier);
        tree->setFocus();
        chosen = 0;
        // A member counts as chosen when its number under Qt::UserRole + 2 is 0 or more. The count
        // restarts each round, so the printed one is the last round's.
        for (QTreeWidgetItem* i : members) chosen += i->data(0, Qt::UserRole + 2).toInt() >= 0 ? 1 : 0;
        const qint64 us = properties_open(shell, &pages);
        if (us >= 0 && (sheet_best < 0 || us < sheet_best)) sheet_best = us;
      }
    }
  }
  std::printf("file property sheet for %d selected members opening: %8.1f ms, %d page(s) (best of %d; target under 0.5 s)\n",
              chosen, sheet_best / 1000.0, pages, kRounds);
  if (sheet_best < 0 || chosen != kSelected || listed != kSelected) ++failures;
  shell.close();
  std::printf("peak memory: %ld kB\n", kzbench::peak_kb());

  // The frame is closed and its events run before the instance exits and the host is destroyed.
  // The shell object refers to the host and must not be used after that.
  if (app->frame()) app->frame()->close();
  QApplication::processEvents();
  app->exit_instance();
  app.reset();
  std::error_code ec;
  // Setting PRJDLG_BENCH_KEEP to any value keeps the folder for a look at the generated
  // workspaces. The error code overload keeps a failed removal from throwing.
  if (!std::getenv("PRJDLG_BENCH_KEEP")) fs::remove_all(dir, ec);
  return failures ? 1 : 0;
}
