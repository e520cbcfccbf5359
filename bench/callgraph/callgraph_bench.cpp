// The measured side of bench/callgraph/run. "run OUT" loads the databases
// of OUT (written by analayout_bench gen), opens the call graph view
// offscreen at 1024 x 768 and prints the seconds to its first paint, the
// mean seconds of 100 scroll and zoom steps (each painted), the most
// bytes its tiles held, and the same for a QGraphicsView holding the boxes,
// texts and lines the view drew (built from the recorded drawing: the
// build and first paint, then the same steps); then the counts of boxes
// and lines. "dot OUT FILE" writes the laid-out graph for Graphviz.
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kzanalyser/graph_view.h"
#include "kzanalyser/layout.h"
#include "kzanalyser/model.h"
#include "kzsys/drives.h"

namespace {

using namespace kzanalyser;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

bool load(AnalysisModel& model, const std::string& out) {
  std::vector<std::string> sources;
  std::ifstream in(out + "/sources.txt");
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) sources.push_back(l);
  model.SetOutputFolder(kzsys::from_native(out + "/out"));
  model.SetDatabasePathsFromSources(sources);
  return model.LoadAndLinkAnalysis() == 1;
}

struct Host : CallGraphHost {
  std::string Text(int) override { return "%s"; }
  int Box(int, int, const std::string&) override { return 1; }
};

// The steps: mostly scrolls by most of a window, every tenth a zoom.
struct Step {
  bool zoom;
  int dx, dy;
};
std::vector<Step> Steps() {
  std::vector<Step> s;
  for (int i = 0; i < 100; ++i) s.push_back(i % 10 == 9 ? Step{true, 0, 0} : Step{false, (i % 3) * 600, 500});
  return s;
}

int run(const std::string& out) {
  AnalysisModel model;
  if (!load(model, out)) return 1;
  CallLevelLayout layout(model);
  CallGraphState state;
  Host host;
  CAnaView view(model, layout, state, host);
  view.resize(1024 + 2, 768 + 2);
  view.show();
  QImage shot(1024, 768, QImage::Format_RGB32);
  auto t = Clock::now();
  view.OnInitialUpdate();
  view.viewport()->render(&shot);
  const double first = since(t);
  size_t bytes = view.grid().surface_bytes();
  const std::vector<Step> steps = Steps();
  bool in = true;
  t = Clock::now();
  for (const Step& s : steps) {
    if (s.zoom) {
      view.OnCommand(in ? 32902 : 32903);
      in = !in;
    } else {
      const GraphPoint p = view.scroll_position();
      view.ScrollViewTo(p.x + s.dx, p.y + s.dy);
    }
    view.viewport()->render(&shot);
    bytes = std::max(bytes, view.grid().surface_bytes());
  }
  const double step = since(t) / static_cast<double>(steps.size());
  const int32_t tile = std::max(view.grid().tile_width(), 1) * std::max(view.grid().tile_height(), 1);

  // The peer: the same primitives as scene items.
  RecordingPainter rec(7, 13);
  view.OnCommand(32941);
  view.DrawWhole(rec);
  auto t2 = Clock::now();
  QGraphicsScene scene;
  int boxes = 0, lines = 0;
  int px = 0, py = 0;
  for (const std::string& l : rec.lines) {
    std::istringstream w(l);
    std::string op;
    w >> op;
    int a, b, c, d;
    if (op == "Rectangle" && (w >> a >> b >> c >> d)) {
      scene.addRect(a, b, c - a, d - b);
      ++boxes;
    } else if (op == "Line" && (w >> a >> b >> c >> d)) {
      scene.addLine(a, b, c, d);
      ++lines;
      px = c, py = d;
    } else if (op == "MoveTo" && (w >> a >> b)) {
      px = a, py = b;
    } else if (op == "LineTo" && (w >> a >> b)) {
      scene.addLine(px, py, a, b);
      ++lines;
      px = a, py = b;
    } else if (op == "TextOut" && (w >> a >> b)) {
      std::string rest;
      std::getline(w, rest);
      scene.addSimpleText(QString::fromStdString(rest.substr(rest.find('"') + 1, rest.rfind('"') - rest.find('"') - 1)))
          ->setPos(a, b);
    }
  }
  QGraphicsView peer(&scene);
  peer.resize(1024 + 2, 768 + 2);
  peer.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  peer.show();
  peer.horizontalScrollBar()->setValue(0);
  peer.verticalScrollBar()->setValue(0);
  peer.viewport()->render(&shot);
  const double peer_first = since(t2);
  in = true;
  t2 = Clock::now();
  for (const Step& s : steps) {
    if (s.zoom) {
      peer.scale(in ? 1.25 : 0.8, in ? 1.25 : 0.8);
      in = !in;
    } else {
      peer.horizontalScrollBar()->setValue(peer.horizontalScrollBar()->value() + s.dx);
      peer.verticalScrollBar()->setValue(peer.verticalScrollBar()->value() + s.dy);
    }
    peer.viewport()->render(&shot);
  }
  const double peer_step = since(t2) / static_cast<double>(steps.size());
  std::printf("%.4f %.6f %zu %d %.4f %.6f %d %d\n", first, step, bytes, tile, peer_first, peer_step, boxes, lines);
  return 0;
}

int dot(const std::string& out, const std::string& file) {
  AnalysisModel model;
  if (!load(model, out)) return 1;
  CallLevelLayout layout(model);
  LayoutTarget target;
  if (layout.LayoutCallGraph(nullptr, target, 0, false) != 0) return 1;
  std::ofstream f(file);
  f << "digraph calls {\n  node [shape=box];\n";
  for (const AnaLevel& l : *target.callee_levels)
    for (const AnaLevelEntry& e : l.entries) {
      if (e.hidden) continue;
      f << "  \"" << e.func->name << "\";\n";
      for (const AnaFunction* g : e.func->callees) f << "  \"" << e.func->name << "\" -> \"" << g->name << "\";\n";
    }
  f << "}\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: callgraph_bench run OUT | dot OUT FILE\n");
    return 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::string verb = argv[1];
  if (verb == "run") return run(argv[2]);
  if (verb == "dot" && argc == 4) return dot(argv[2], argv[3]);
  return 2;
}
