// The measured side of bench/classgraph/run. "gen OUT N LEVELS" writes one
// C++ database of N classes in LEVELS levels (wide rings; every class
// past level 0 derives from one to three classes of the level before) and
// its sources.txt. "run OUT" loads it and prints the seconds of the
// hierarchy document's build, of the layout and first paint of the view
// offscreen at 1024 x 768, the mean of the seven zoom steps (each
// painted), the bytes of the tiles and the peak memory of the process;
// then the class list of every class beside a plain QTreeWidget filled
// with the same rows. "dot OUT FILE" writes the hierarchy for Graphviz.
#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kzanalyser/class_graph.h"
#include "kzanalyser/class_views.h"
#include "kzanalyser/classes.h"
#include "kzanalyser/model.h"
#include "kzanalyser/namespaces.h"
#include "kzanatest/qdb_builder.h"
#include "kzsys/drives.h"

namespace {

using namespace kzanalyser;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

long PeakKb() {
  std::ifstream in("/proc/self/status");
  for (std::string l; std::getline(in, l);)
    if (l.rfind("VmHWM:", 0) == 0) return std::atol(l.c_str() + 6);
  return 0;
}

// Deterministic bases: 1 to 3 classes of the level before.
struct Lattice {
  std::vector<std::vector<int>> levels;  // keys per level
  std::vector<std::vector<int>> bases;   // by key
};
Lattice Make(int n, int levels) {
  Lattice l;
  l.levels.resize(static_cast<size_t>(levels));
  l.bases.resize(static_cast<size_t>(n) + 1);
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  for (int k = 1; k <= n; ++k) {
    const int level = (k - 1) * levels / n;
    l.levels[static_cast<size_t>(level)].push_back(k);
    if (level == 0) continue;
    const auto& above = l.levels[static_cast<size_t>(level - 1)];
    const int count = 1 + static_cast<int>(next() % 3);
    for (int i = 0; i < count; ++i) {
      const int b = above[next() % above.size()];
      auto& v = l.bases[static_cast<size_t>(k)];
      if (std::find(v.begin(), v.end(), b) == v.end()) v.push_back(b);
    }
  }
  return l;
}

int Gen(const std::string& out, int n, int levels) {
  const Lattice l = Make(n, levels);
  kzanatest::QdbBuilder b(true);
  b.source("C:\\src\\classes.cpp").file(0, "C:\\src\\classes.cpp").xref_file(16, 0, "C:\\src\\classes.cpp");
  for (int k = 1; k <= n; ++k) {
    std::vector<kzanatest::QdbBuilder::Base> bases;
    for (int x : l.bases[static_cast<size_t>(k)]) bases.push_back({static_cast<int16_t>(x)});
    b.class_record(static_cast<int16_t>(k), "Class_" + std::to_string(k), 0, k, bases);
  }
  std::ofstream(out + "/out/classes.q", std::ios::binary) << b.build();
  std::ofstream(out + "/sources.txt") << "C:\\src\\classes.cpp\n";
  std::ofstream(out + "/lattice.txt") << n << " " << levels << "\n";
  return 0;
}

int Dot(const std::string& out, const std::string& file) {
  std::ifstream in(out + "/lattice.txt");
  int n = 0, levels = 0;
  in >> n >> levels;
  const Lattice l = Make(n, levels);
  std::ofstream f(file);
  f << "digraph H {\n rankdir=LR;\n node [shape=box];\n";
  for (int k = 1; k <= n; ++k) f << " c" << k << " [label=\"Class_" << k << "\"];\n";
  for (int k = 1; k <= n; ++k)
    for (int b : l.bases[static_cast<size_t>(k)]) f << " c" << b << " -> c" << k << ";\n";
  f << "}\n";
  return f ? 0 : 1;
}

struct Host : ClassViewHost {
  std::string Text(int) override { return "%s"; }
  int Box(int, int, const std::string&) override { return 1; }
};

int Run(const std::string& out) {
  ClassModel classes;
  NamespaceModel namespaces;
  classes.SetNamespaceModel(&namespaces);
  ClassModelLoaderHooks hooks(classes);
  AnalysisModel model(&hooks);
  model.SetOutputFolder(kzsys::from_native(out + "/out"));
  model.SetDatabasePathsFromSources({"C:\\src\\classes.cpp"});
  if (model.LoadAndLinkAnalysis() != 1 || classes.GetClassCount() == 0) {
    std::fprintf(stderr, "classgraph_bench: the databases did not load\n");
    return 1;
  }
  Clock::time_point t = Clock::now();
  CClassGraphDoc doc(classes);
  const double build = since(t);
  Host host;
  CClassGraphView view(doc, host);
  view.resize(1024, 768);
  view.show();
  QApplication::processEvents();
  QImage target(1024, 768, QImage::Format_RGB32);
  t = Clock::now();
  view.OnInitialUpdate();
  view.viewport()->render(&target);
  const double first = since(t);
  size_t bytes = view.grid().surface_bytes();
  double zoom = 0;
  for (uint32_t id : {32937u, 32938u, 32939u, 32940u, 32942u, 32943u, 32941u}) {
    t = Clock::now();
    view.OnCommand(id);
    view.viewport()->render(&target);
    zoom += since(t);
    bytes = std::max(bytes, view.grid().surface_bytes());
  }
  zoom /= 7;
  // The class list beside a plain tree of the same rows.
  t = Clock::now();
  {
    CClassListView list(doc, classes, host);
    list.resize(600, 700);
    list.show();
    QApplication::processEvents();
  }
  const double list_time = since(t);
  t = Clock::now();
  {
    QTreeWidget tree;
    tree.setColumnCount(2);
    for (const auto& c : classes.classes()) {
      auto* it = new QTreeWidgetItem(&tree);
      it->setText(0, QString::fromStdString(c->name));
      it->setText(1, QString::fromStdString(c->definition_file));
    }
    tree.sortItems(0, Qt::AscendingOrder);
    tree.resize(600, 700);
    tree.show();
    QApplication::processEvents();
  }
  const double tree_time = since(t);
  std::printf("%.6f %.6f %.6f %zu %ld %.6f %.6f %u %u\n", build, first, zoom, bytes, PeakKb(), list_time, tree_time,
              view.picture().picture_w, view.picture().picture_h);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: classgraph_bench gen OUT N LEVELS | run OUT | dot OUT FILE\n");
    return 2;
  }
  const std::string verb = argv[1];
  if (verb == "gen" && argc == 5) return Gen(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (verb == "dot" && argc == 4) return Dot(argv[2], argv[3]);
  if (verb != "run") return 2;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return Run(argv[2]);
}
