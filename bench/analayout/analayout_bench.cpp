// The measured side of bench/analayout/run. "gen OUT FUNCS CYCLES" writes
// the call graph's databases (a binary call tree of FUNCS functions in ten
// databases, CYCLES calls back to earlier functions) and OUT/sources.txt;
// "classes OUT DBS CLASSES" writes C++ databases with CLASSES classes,
// each deriving from the one before it in its database. "layout OUT" and
// "classes-load OUT" load them and print the seconds of the best of five
// call graph layouts from fn_0, or of the load with the class model built.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kzanalyser/classes.h"
#include "kzanalyser/layout.h"
#include "kzanalyser/model.h"
#include "kzanalyser/namespaces.h"
#include "kzanatest/qdb_builder.h"
#include "kzsys/drives.h"

namespace {

using Clock = std::chrono::steady_clock;

int gen_graph(const std::string& out, int funcs, int cycles) {
  const int dbs = 10, per = funcs / dbs;
  std::ofstream sources(out + "/sources.txt");
  for (int d = 0; d < dbs; ++d) {
    kzanatest::QdbBuilder b;
    std::string src = "g" + std::to_string(d) + ".c";
    b.source(src).file(0, src);
    for (int i = d * per; i < (d + 1) * per; ++i) {
      std::vector<int32_t> calls;
      for (int c : {2 * i + 1, 2 * i + 2})
        if (c < funcs) calls.push_back(b.function_entry("fn_" + std::to_string(c)));
      // Every funcs / cycles-th function calls back to one of its ancestors.
      if (cycles > 0 && i % (funcs / cycles) == funcs / cycles - 1 && i > 0)
        calls.push_back(b.function_entry("fn_" + std::to_string((i - 1) / 4)));
      b.function(i + 1, b.function_entry("fn_" + std::to_string(i)), 0, calls);
    }
    std::ofstream(out + "/out/" + "g" + std::to_string(d) + ".q", std::ios::binary) << b.build();
    sources << "C:\\src\\" << src << "\n";
  }
  return 0;
}

int gen_classes(const std::string& out, int dbs, int classes) {
  std::ofstream sources(out + "/sources.txt");
  for (int d = 0; d < dbs; ++d) {
    kzanatest::QdbBuilder b(true);
    std::string src = "C:\\src\\k" + std::to_string(d) + ".cpp";
    b.source(src).file(0, src).xref_file(16, 0, src);
    const int here = classes / dbs + (d < classes % dbs ? 1 : 0);
    for (int k = 1; k <= here; ++k) {
      std::vector<kzanatest::QdbBuilder::Base> bases;
      if (k > 1) bases.push_back({static_cast<int16_t>(k - 1)});
      b.class_record(static_cast<int16_t>(k), "K" + std::to_string(d) + "_" + std::to_string(k), 0, k, bases);
    }
    for (int k = 1; k <= here; ++k)
      b.entry({"get", "int ()", 70, 0, 0, static_cast<int16_t>(k), 8, {{1, 0, 0, k}}});
    std::ofstream(out + "/out/k" + std::to_string(d) + ".q", std::ios::binary) << b.build();
    sources << src << "\n";
  }
  return 0;
}

std::vector<std::string> read_sources(const std::string& out) {
  std::vector<std::string> v;
  std::ifstream in(out + "/sources.txt");
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) v.push_back(l);
  return v;
}

long peak_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string what = argv[1], out = argv[2];
  if (what == "gen" && argc == 5) return gen_graph(out, std::atoi(argv[3]), std::atoi(argv[4]));
  if (what == "classes" && argc == 5) return gen_classes(out, std::atoi(argv[3]), std::atoi(argv[4]));
  kzanalyser::ClassModel classes;
  kzanalyser::NamespaceModel namespaces;
  classes.SetNamespaceModel(&namespaces);
  kzanalyser::ClassModelLoaderHooks hooks(classes);
  kzanalyser::AnalysisModel model(&hooks);
  model.SetOutputFolder(kzsys::from_native(out + "/out"));
  model.SetDatabasePathsFromSources(read_sources(out));
  if (what == "classes-load") {
    const auto t0 = Clock::now();
    if (model.LoadAndLinkAnalysis() != 1) return 1;
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("%.4f %zu %ld\n", s, classes.GetClassCount(), peak_kb());
    return classes.last_build_result() == 0 ? 0 : 1;
  }
  if (what != "layout" || model.LoadAndLinkAnalysis() != 1) return 1;
  kzanalyser::AnaFunction* start = nullptr;
  for (auto& f : model.functions())
    if (f->name == "fn_0") start = f.get();
  if (start == nullptr) return 1;
  kzanalyser::CallLevelLayout layout(model);
  double best = 1e9;
  int visible = 0;
  for (int run = 0; run < 5; ++run) {
    kzanalyser::LayoutTarget target;
    const auto t0 = Clock::now();
    layout.LayoutCallGraph(start, target, 0, false);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    visible = 0;
    for (auto& l : *target.callee_levels) visible += l.visible_count;
  }
  std::printf("%.4f %d %ld\n", best, visible, peak_kb());
  return 0;
}
