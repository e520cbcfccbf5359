// bench/cmnedit: 200 editor windows of 2,000-line C files opened through
// cmnmod (YciCmnOpenFileLine) beside 200 QPlainTextEdit with a
// QSyntaxHighlighter in a QMdiArea; load and save of a setting file with
// 10,000 bookmarks by the editor option store beside Python's
// configparser on the same file. Peak memory of both sides. Offscreen.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSyntaxHighlighter>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "kzsettings/registry.h"
#include "kzshell/shell.h"
#include "../../ide/shell/ideprobe/probe_root.h"
#include "kzsys/process.h"
#include "kzui/strings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 200, kLines = 2000, kBookmarks = 10000;

// ru_maxrss is a high-water mark (in KB on Linux) that does not fall when memory is freed, so the
// order in which the callers sample it decides what each figure covers.
long peak_kb() {
  struct rusage u;
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Cycles through eight line shapes, so 2,000 lines make 250 blocks of code. n appears only in the
// comment that opens each block; otherwise the files are alike.
void write_c_file(const fs::path& p, int n) {
  std::ofstream out(p, std::ios::binary);
  for (int i = 0; i < kLines; ++i) {
    switch (i % 8) {
      case 0: out << "/* block " << n << " line " << i << " */\r\n"; break;
      case 1: out << "static int f" << i << "(int x, unsigned long y)\r\n"; break;
      case 2: out << "{\r\n"; break;
      case 3: out << "    if (x > " << i << ") return (int)(y & 0xFF);\r\n"; break;
      case 4: out << "    for (int k = 0; k < x; ++k) y += k * 3;\r\n"; break;
      case 5: out << "    while (y > 100) y /= 2;  // shrink\r\n"; break;
      case 6: out << "    return x + (int)y;\r\n"; break;
      default: out << "}\r\n"; break;
    }
  }
}

// Colours each line on its own and keeps no block state, so a comment running over several lines
// would not be followed. The generated sources have only one-line comments.
class CHighlighter : public QSyntaxHighlighter {
 public:
  // Handing the document to the base class attaches the highlighter and makes the document its
  // owner.
  explicit CHighlighter(QTextDocument* d)
      : QSyntaxHighlighter(d),
        words_("\\b(auto|break|case|char|const|continue|default|do|double|else|enum|extern|float|for|goto|if|"
               "int|long|register|return|short|signed|sizeof|static|struct|switch|typedef|union|unsigned|"
               "void|volatile|while)\\b"),
        comment_("/\\*.*\\*/|//.*$") {
    key_.setForeground(Qt::blue);
    rem_.setForeground(Qt::darkCyan);
  }

 protected:
  void highlightBlock(const QString& text) override {
    for (auto it = words_.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), key_);
    }
    // Runs after the keywords because a later setFormat replaces an earlier one: the "for" in "//
    // for" ends in the comment colour.
    for (auto it = comment_.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), rem_);
    }
  }

 private:
  QRegularExpression words_, comment_;
  QTextCharFormat key_, rem_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  // The process id in the name keeps two runs at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("cmneditbench." + std::to_string(::getpid()));
  fs::create_directories(dir / "src");
  ::chmod(dir.c_str(), 0700);
  for (int i = 0; i < kFiles; ++i) write_c_file(dir / "src" / ("f" + std::to_string(i) + ".c"), i);

  // The host gets this same registry through its config, so the module paths and the setting file
  // are entered before init_instance.
  kzsettings::Registry& reg = kzsettings::Registry::user();
  const std::string root = "Software\\Korvane\\Veltrix\\60\\Veltrix604";
  reg.set(kzsettings::Root::current_user, root + "\\AddinDLL\\Common", "PathName",
          kzsettings::Value::sz(std::string(KZ_TOOL_ROOT) + "/bin/cmnmod.so"));
  for (const char* name : {"Manager", "Debugger"})
    reg.set(kzsettings::Root::current_user, root + "\\AddinDLL\\" + name, "PathName",
            kzsettings::Value::sz(std::string(KZ_AIDS) + "/fakemods/fakebare.so"));
  // The setting file of this run, never the tool root's.
  reg.set(kzsettings::Root::current_user, root + "\\Common", "SettingFile",
          kzsettings::Value::sz((dir / "cmn.csf").string()));
  kzui::set_string_table_folder(std::string(KZ_TOOL_ROOT) + "/lib/strings/");

  // 1. cmnmod's editor windows.
  kzshell::ShellConfig c;
  c.registry = &reg;
  c.program_path = std::string(KZ_TOOL_ROOT) + "/bin/benchshell";
  c.keyboard = false;
  // cmnmod's report for the test drivers is in the aids' build of it.
  static const ideprobe::ProbeRoot probe_root(std::string(KZ_AIDS) + "/proberoot/", KZ_TOOL_ROOT);
  // No capture is needed: probe_root is static, and so also outlives the host that calls this.
  c.module_file = [](const std::string& path) { return probe_root.module_file(path); };
  auto app = std::make_unique<kzshell::ShellApp>(c);
  if (!app->init_instance({c.program_path})) {
    std::fprintf(stderr, "cmnedit_bench: the host did not start\n");
    return 1;
  }
  // Handles the events left over from the start here, so that they do not count in the timed
  // opening.
  QApplication::processEvents();
  using Open = int32_t (*)(const char*, int32_t);
  using Report = const char* (*)(const char*);
  // The casts must match the signatures of the exports, as nothing checks them. Both pointers lead
  // into the module and are used only before exit_instance.
  auto open = reinterpret_cast<Open>(app->export_of(0, "YciCmnOpenFileLine"));
  auto report = reinterpret_cast<Report>(app->export_of(0, "CmnEditorReport"));
  if (!open || !report) {
    std::fprintf(stderr, "cmnedit_bench: cmnmod is not in slot 0\n");
    return 1;
  }
  QElapsedTimer t;
  t.start();
  int opened = 0;
  for (int i = 0; i < kFiles; ++i)
    opened += open((dir / "src" / ("f" + std::to_string(i) + ".c")).string().c_str(), 1000);
  // Still inside the timing: work the windows have queued is counted, as it is in the Qt run.
  QApplication::processEvents();
  const qint64 cmn_ms = t.elapsed();
  // Taken before the bookmark store runs, so its 10,000 entries are not in this figure.
  const long cmn_peak = peak_kb();

  // 2. The bookmark store: 10,000 entries over 100 files.
  const fs::path tags = dir / "tags.csf";
  {
    // The inner scope closes the file, and so flushes it, before the store is given its path.
    std::ofstream out(tags, std::ios::binary);
    out << "[Common\\YiiEdCustomize\\TagList]\r\nEnableNumber=" << kBookmarks << "\r\n";
    for (int i = 1; i <= kBookmarks; ++i)
      out << "File" << i << "=" << (dir / "src" / ("f" + std::to_string(i % 100) + ".c")).string() << ":" << i
          << "\r\n";
  }
  // The store writes the file once as the IDE would; the second load and
  // save, and configparser, work on that file.
  report((std::string("storebench\x1f") + tags.string()).c_str());
  // Copied between the two store calls, so both sides start from the same bytes and each then has
  // a file of its own.
  fs::copy_file(tags, dir / "tags-py.csf");
  const std::string store = report((std::string("storebench\x1f") + tags.string()).c_str());
  // These stay 0 if the reply does not have the expected form.
  long long load_us = 0, save_us = 0, count = 0;
  std::sscanf(store.c_str(), "bookmarks %lld load %lld save %lld", &count, &load_us, &save_us);
  // The host is gone before the Qt run, so its windows take no part in the events timed there.
  app->exit_instance();
  app.reset();

  const std::string py_script = dir.string() + "/cp.py";
  {
    std::ofstream py(py_script);
    // The section name is escaped twice: four backslashes here are two in the script and one in
    // the name. optionxform = str keeps the case of the keys. The clock starts after the imports,
    // so interpreter start-up is not in the times, though it is in the peak.
    py << "import configparser, resource, sys, time\n"
          "p = sys.argv[1]\n"
          "t = time.perf_counter()\n"
          "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
          "c.optionxform = str\n"
          "c.read(p)\n"
          "n = int(c['Common\\\\YiiEdCustomize\\\\TagList']['EnableNumber'])\n"
          "l = time.perf_counter()\n"
          "with open(p, 'w') as f: c.write(f)\n"
          "s = time.perf_counter()\n"
          "print(n, int((l - t) * 1e6), int((s - l) * 1e6), resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)\n";
  }
  const fs::path py_out = dir / "py.txt";
  // The shell is there for the redirection into py_out.
  kzsys::run_process({"sh", "-c", "python3 " + py_script + " " + (dir / "tags-py.csf").string() + " > " + py_out.string()});
  long long py_n = 0, py_load = 0, py_save = 0, py_peak = 0;
  if (std::FILE* f = std::fopen(py_out.c_str(), "r")) {
    // A count of -1 in the report marks output that could not be parsed; 0 means there was no file
    // to open.
    if (std::fscanf(f, "%lld %lld %lld %lld", &py_n, &py_load, &py_save, &py_peak) != 4) py_n = -1;
    std::fclose(f);
  }

  // 3. The plain Qt baseline: text views with a highlighter in an MDI area.
  qint64 qt_ms = 0;
  // With this figure the later peak can be read: if both are equal, the Qt run stayed within
  // memory the process had already reached, and its own need is not visible.
  long qt_peak_before = peak_kb();
  {
    // Owns the MDI area and through it every view, so the end of the scope frees them all, after
    // qt_ms is taken.
    QMainWindow main;
    auto* mdi = new QMdiArea(&main);
    mdi->setViewMode(QMdiArea::TabbedView);
    main.setCentralWidget(mdi);
    main.resize(1200, 900);
    main.show();
    QApplication::processEvents();
    // Restarted only once the empty main window is up, as the host was before its own timing.
    t.restart();
    for (int i = 0; i < kFiles; ++i) {
      // Reading the file belongs to the timed work, since cmnmod is given just a path.
      std::ifstream in(dir / "src" / ("f" + std::to_string(i) + ".c"), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      auto* view = new QPlainTextEdit;
      new CHighlighter(view->document());
      view->setPlainText(QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size())));
      QMdiSubWindow* sub = mdi->addSubWindow(view);
      sub->setAttribute(Qt::WA_DeleteOnClose);
      view->show();
      QTextCursor cur(view->document()->findBlockByNumber(999));
      view->setTextCursor(cur);
      mdi->setActiveSubWindow(sub);
    }
    QApplication::processEvents();
    qt_ms = t.elapsed();
  }
  const long qt_peak = peak_kb();
  // Nothing reads the sources, the tag files or the script's output after this point.
  fs::remove_all(dir);

  // The ratio is cmnmod over Qt: 900 ms against 600 ms prints 1.50x. A baseline of 0 ms prints
  // 0.00x instead of dividing by zero.
  std::printf("open %d editor windows (%d lines each): cmnmod %lld ms, Qt baseline %lld ms (%.2fx, target <= 2x)\n",
              opened, kLines, static_cast<long long>(cmn_ms), static_cast<long long>(qt_ms),
              qt_ms > 0 ? static_cast<double>(cmn_ms) / static_cast<double>(qt_ms) : 0.0);
  std::printf("peak memory: after the cmnmod windows %ld KB; after the Qt baseline %ld KB (before it %ld KB)\n",
              cmn_peak, qt_peak, qt_peak_before);
  // Load and save are added before comparing: 3000 + 2000 us against 20000 + 5000 us gives 0.20x.
  const double ours = static_cast<double>(load_us + save_us), theirs = static_cast<double>(py_load + py_save);
  std::printf("setting file with %lld bookmarks: store load %lld us save %lld us; configparser (%lld) load %lld us "
              "save %lld us (%.2fx, target <= 1x)\n",
              count, load_us, save_us, py_n, py_load, py_save, theirs > 0 ? ours / theirs : 0.0);
  std::printf("peak memory of configparser's process %lld KB\n", py_peak);
  // The targets are only printed; a run that misses them still returns 0.
  return 0;
}
