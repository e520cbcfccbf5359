// The measured sides of bench/chkviews/run, one part a call:
//   msglist N: N rows of a message file read into the message list and
//     shown by its view, scrolled to the end and painted; the peer
//     "plainmsglist N" fills a QTreeWidget with the same rows and does the
//     same.
//   findfiles DIR: find in files over DIR (its *.c files) through the
//     dialog and the editor control of the tool root, the hits into the
//     log; the peer is grep -rn (in the run script).
// Prints the seconds.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "kzchk/app.h"
#include "kzchk/messages.h"
#include "kzchkui/find_in_files.h"
#include "kzchkui/frame.h"
#include "kzchkui/msg_list_view.h"
#include "kzedctl/identity.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kzsys/toolroot.h"
#include "kzui/automation.h"
#include "kzui/services.h"

namespace {

std::string row_line(int i) {
  char line[200];
  std::snprintf(line, sizeof line, "f%05d.c;%d;E%04d;message text number %d for the list;C:\\work\\src\n", i % 997,
                i + 1, 4000 + i % 500, i);
  return line;
}

// A site that answers the control's boxes with OK.
struct QuietSite : kzui::ControlSite {
  int message(int, const std::string&, uint32_t) override { return 1; }
  void modal(int, QDialog*) override {}
};

void paint_end(QAbstractItemView& view) {
  view.scrollToBottom();
  view.viewport()->repaint();
  QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc < 3 || (mode != "msglist" && mode != "plainmsglist" && mode != "findfiles")) {
    std::fprintf(stderr, "usage: chkviews_bench msglist|plainmsglist N | findfiles DIR\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qt(argc, argv);
  kzsettings::Registry registry(kzsettings::Registry::default_folder());
  kzchk::CheckerApp app(registry, kzsys::tool_root(), kzsettings::Registry::data_folder() + "/chkview");
  kzchkui::texts().Load(app.tool_root, false, &app);
  using clock = std::chrono::steady_clock;
  double seconds = 0;
  if (mode == "msglist" || mode == "plainmsglist") {
    const int n = std::atoi(argv[2]);
    const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/chkviews_" +
                             std::to_string(::getpid()) + ".cmg";
    {
      std::ofstream out(file, std::ios::binary);
      for (int i = 0; i < n; ++i) out << row_line(i);
    }
    const auto t0 = clock::now();
    if (mode == "msglist") {
      kzchkui::CMsgFrame frame(app);
      frame.resize(900, 300);
      frame.show();
      app.messages.ReplaceMessages(kzsys::from_native(file));
      paint_end(*frame.view());
      seconds = std::chrono::duration<double>(clock::now() - t0).count();
    } else {
      QTreeWidget tree;
      tree.setRootIsDecorated(false);
      tree.setUniformRowHeights(true);
      tree.setColumnCount(5);
      tree.resize(900, 300);
      tree.show();
      std::ifstream in(file, std::ios::binary);
      std::string line;
      QList<QTreeWidgetItem*> items;
      while (std::getline(in, line)) {
        const kzchk::MessageRecord r = kzchk::ParseMessageLine(line);
        items.append(new QTreeWidgetItem({QString::fromStdString(r.name), QString::fromStdString(r.line),
                                          QString::fromStdString(r.code), QString::fromStdString(r.text),
                                          QString::fromStdString(r.folder)}));
      }
      tree.addTopLevelItems(items);
      paint_end(tree);
      seconds = std::chrono::duration<double>(clock::now() - t0).count();
    }
    std::remove(file.c_str());
  } else {
    if (kzui::call_registration(app.tool_root + "bin/editctl.so", false) != kzui::kSOk) {
      std::fprintf(stderr, "chkviews_bench: the editor control cannot be registered\n");
      return 1;
    }
    QuietSite site;
    QWidget host;
    std::unique_ptr<kzui::ControlObject> control;
    if (kzui::create_object(kzedctl::kClsid, &host, &site, &control) != kzui::kSOk || !control) return 1;
    kzchkui::ControlFindEditor editor(control.get());
    app.temp_dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    kzchkui::CFindInFilesDlg dialog(app, [&editor] { return &editor; });
    dialog.show();
    QApplication::processEvents();
    kzui::find_control_as<QComboBox>(&dialog, kzchkui::kFifText)->setEditText(QStringLiteral("needle"));
    kzui::find_control_as<QComboBox>(&dialog, kzchkui::kFifFolder)->setEditText(QString::fromStdString(argv[2]));
    kzui::find_control_as<QComboBox>(&dialog, kzchkui::kFifPattern)->setEditText(QStringLiteral("*.c"));
    const auto t0 = clock::now();
    dialog.RunFind();
    seconds = std::chrono::duration<double>(clock::now() - t0).count();
    std::fprintf(stderr, "hits %zu\n", app.log.lines().size() - 2);
  }
  std::printf("%.3f\n", seconds);
  return 0;
}
