// bench/optpage: 1,000 keystrokes into the compiler's option string with
// 500 C sources selected under "All Configurations" (10 projects of 4
// configurations and 50 sources), each refreshing the option field with
// its macros expanded, beside a plain QLineEdit mirrored into a
// QPlainTextEdit with the same texts, in the same run: the median time
// from a key to the text shown, the commits made while typing (counted on
// the dialog's modified mark, which every commit sets) and once the field
// is left, peak memory. Offscreen. The workspace is made by the prjmodel
// aid.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../common/bench_host.h"
#include "../common/option_workspace.h"
#include "kzsettings/registry.h"
#include "kzshell/frame.h"
#include "kzshell/shell.h"
#include "kzui/dialog.h"
#include "kzui/sheet.h"
#include "kzui/strings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kProjects = 10, kMembers = 50, kKeys = 1000;
constexpr int kTree = 6073, kCombo = 6075, kOptionString = 5645, kOptionField = 6165, kOtherControl = 5641;
// The option field names paths and the configuration: expanded at every
// refresh.
const char kOptionLine[] = "setopt 0 \"-O 2\" \"-x=%(PRJPATH) %(OBJPATH) %(PRJCONFIG) %(FILE[NAME])\"";

// One keystroke ("a" to "z" in turn) into w, to the events after it run.
qint64 key_us(QWidget* w, int i) {
  const QChar c = QChar('a' + i % 26);
  QElapsedTimer t;
  t.start();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, QString(c));
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + i % 26, Qt::NoModifier, QString(c));
  QCoreApplication::sendEvent(w, &release);
  QApplication::processEvents();
  return t.nsecsElapsed() / 1000;
}

double median_ms(std::vector<qint64> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2] / 1000.0;
}

struct Result {
  std::vector<qint64> keys;
  int targets = 0, commits_typing = 0, commits_left = 0;
  bool shown = false;
  QString base;
};

Result typing_round(kzshell::ShellApp& app) {
  Result out;
  kzui::push_modal_hook([&](QDialog* d) {
    auto* combo = kzui::find_control_as<QComboBox>(d, kCombo);
    auto* tree = kzui::find_control_as<QTreeWidget>(d, kTree);
    if (!combo || !tree) return d->done(kzui::kIdCancel);
    combo->setCurrentIndex(combo->count() - 2);  // All Configurations
    emit combo->activated(combo->count() - 2);
    tree->expandAll();
    QApplication::processEvents();
    tree->setFocus();
    bool first = true;
    for (int p = 0; p < kProjects; ++p) {
      QTreeWidgetItem* pi = tree->topLevelItem(p);
      for (int m = 0; pi && m < pi->childCount(); ++m) {
        if (pi->child(m)->childCount() || !pi->child(m)->text(0).endsWith(".c")) continue;
        kzbench::click_tree_item(tree, pi->child(m), first ? Qt::NoModifier : Qt::ControlModifier);
        first = false;
      }
    }
    QApplication::processEvents();
    out.targets = d->property("targets").toStringList().size();
    kzui::PropertySheet* sheet = nullptr;
    for (kzui::PropertySheet* s : d->findChildren<kzui::PropertySheet*>())
      if (s->isVisible()) sheet = s;
    if (sheet) sheet->set_active_page(1);  // General, C/C++ Compiler
    QApplication::processEvents();
    auto* edit = kzui::find_control_as<QPlainTextEdit>(d, kOptionString);
    auto* field = kzui::find_control_as<QPlainTextEdit>(d, kOptionField);
    if (!edit || !field) return d->done(kzui::kIdCancel);
    edit->setFocus();
    QApplication::processEvents();
    out.base = field->toPlainText();
    d->setProperty("modified", 0);
    std::string typed;
    for (int i = 0; i < kKeys; ++i) {
      out.keys.push_back(key_us(edit, i));
      typed += char('a' + i % 26);
      if (d->property("modified").toInt()) ++out.commits_typing, d->setProperty("modified", 0);
    }
    out.shown = field->toPlainText().contains(QString::fromStdString(typed));
    // Leaving the field commits the text once.
    if (QWidget* other = kzui::find_control(d, kOtherControl)) other->setFocus();
    QApplication::processEvents();
    out.commits_left = d->property("modified").toInt();
    d->done(kzui::kIdCancel);
  });
  app.frame()->router().execute(33330);
  QApplication::processEvents();
  return out;
}

// The peer: a plain line edit whose text is mirrored, after the same
// leading text, into a plain text edit.
std::vector<qint64> peer_round(const QString& base) {
  QWidget w;
  QLineEdit edit(&w);
  QPlainTextEdit mirror(&w);
  mirror.move(0, 40);
  QObject::connect(&edit, &QLineEdit::textChanged, &mirror,
                   [&](const QString& t) { mirror.setPlainText(base + "\n" + t); });
  w.show();
  edit.setFocus();
  QApplication::processEvents();
  std::vector<qint64> keys;
  for (int i = 0; i < kKeys; ++i) keys.push_back(key_us(&edit, i));
  return keys;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  const fs::path dir = fs::temp_directory_path() / ("optpagebench." + std::to_string(::getpid()));
  fs::create_directories(dir / "reg");
  ::chmod(dir.c_str(), 0700);
  kzui::set_string_table_folder(std::string(KZ_TOOL_ROOT) + "/lib/strings/");
  if (!kzbench::make_option_workspace(dir, kProjects, kMembers, KZ_TOOL_ROOT, KZ_AIDS, kOptionLine)) {
    std::fprintf(stderr, "optpage_bench: the workspace was not made\n");
    return 1;
  }
  kzsettings::Registry reg((dir / "reg").string());
  auto app = kzbench::start_host(reg, KZ_TOOL_ROOT, KZ_AIDS);
  if (!app || !app->frame()) {
    std::fprintf(stderr, "optpage_bench: the host did not start\n");
    return 1;
  }
  using Open = int32_t (*)(const char*);
  auto open = reinterpret_cast<Open>(app->export_of(1, "YciManDLLOpenProject"));
  if (!open || !open((dir / "p0" / "big.wsp").c_str())) {
    std::fprintf(stderr, "optpage_bench: the workspace did not open\n");
    return 1;
  }
  QApplication::processEvents();
  const Result r = typing_round(*app);
  if (r.keys.empty()) {
    std::fprintf(stderr, "optpage_bench: the compiler's option string was not reached\n");
    return 1;
  }
  const std::vector<qint64> peer = peer_round(r.base);
  const double mine = median_ms(r.keys), theirs = median_ms(peer);
  const double ratio = theirs > 0 ? mine / theirs : 0;
  std::printf("%d keystrokes into the compiler's option string, %d targets under All Configurations\n", kKeys,
              r.targets);
  std::printf("median key to shown text: %7.3f ms  (peer QLineEdit -> QPlainTextEdit %7.3f ms, %.2fx; target <= 3x "
              "and < 16 ms: %s)\n",
              mine, theirs, ratio, ratio <= 3.0 && mine < 16.0 ? "met" : "NOT met");
  std::printf("text shown in the option field: %s\n", r.shown ? "yes" : "NO");
  std::printf("commits while typing: %d; on leaving the field: %d\n", r.commits_typing, r.commits_left);
  std::printf("peak memory: %ld kB\n", kzbench::peak_kb());
  app->frame()->close();
  QApplication::processEvents();
  app->exit_instance();
  app.reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return r.shown && r.commits_typing == 0 ? 0 : 1;
}
