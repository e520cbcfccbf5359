// The measured sides of bench/chkviews/run, one program with named parts.
//   source FILE: the file opened as a source document of chkview's main
//     frame (the editor control made, given its settings, loaded and
//     painted); the peer "plainsource FILE" reads the same file into a
//     QPlainTextEdit and paints it.
// Prints the seconds of the measured step.
#include <QApplication>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "kzchk/app.h"
#include "kzchkui/frame.h"
#include "kzchkui/source_doc.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kzsys/toolroot.h"

namespace {

double seconds(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int source(kzchk::CheckerApp& app, const std::string& file) {
  kzchkui::CSourceDocs docs(app);
  kzchkui::CMainFrame frame(app, app.profile(), {});
  frame.Create();
  docs.Attach(frame);
  frame.resize(1008, 700);
  frame.show();
  QApplication::processEvents();
  kzchkui::CCHKVIEWOleDoc* doc = nullptr;
  const double s = seconds([&] {
    doc = docs.OpenDocument(kzsys::from_native(file));
    if (doc && doc->view()) doc->view()->repaint();
    QApplication::processEvents();
  });
  if (!doc) return std::fprintf(stderr, "chkviews_bench: %s did not open\n", file.c_str()), 1;
  // The control holds the whole text (its last position).
  if (doc->view()->control().GetUpperBound() < 5000000)
    return std::fprintf(stderr, "chkviews_bench: the control holds %d bytes\n", doc->view()->control().GetUpperBound()), 1;
  std::printf("%.4f\n", s);
  return 0;
}

int plainsource(const std::string& file) {
  QPlainTextEdit edit;
  edit.resize(750, 520);
  edit.show();
  QApplication::processEvents();
  const double s = seconds([&] {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    edit.setPlainText(QString::fromLocal8Bit(text.str()));
    edit.repaint();
    QApplication::processEvents();
  });
  std::printf("%.4f\n", s);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string part = argc > 1 ? argv[1] : "";
  if ((part != "source" && part != "plainsource") || argc < 3) {
    std::fprintf(stderr, "usage: chkviews_bench source|plainsource FILE\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qt(argc, argv);
  if (part == "plainsource") return plainsource(argv[2]);
  kzsettings::Registry registry(kzsettings::Registry::default_folder());
  kzchk::CheckerApp app(registry, kzsys::tool_root(), kzsettings::Registry::data_folder() + "/chkview");
  app.install_dir = kzsys::from_native(app.tool_root.substr(0, app.tool_root.size() - 1));
  kzchkui::texts().Load(app.tool_root, false, &app);
  return source(app, argv[2]);
}
