// The measured side of bench/calltree/run: the call tree of 10,000
// functions (98 chains of 100 calls each, every function also calling two
// of 200 shared functions, which call each other upwards) built and drawn
// as text, and the same call structure as C sources for cflow.
//   calltree_bench gen DIR   writes DIR/chains.c
//   calltree_bench run       prints: build-seconds draw-seconds entries lines peak-kB
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kzanalyser/call_tree.h"

using namespace kzanalyser;

namespace {

// Structure derives one fixed call structure from a seeded generator, and both modes start from
// it, so the C sources and the measured tree hold the same calls. In gen mode main writes it as
// declarations and bodies. In run mode Build links it into AnaFunction objects before the clock
// starts; CallTree then works from the chain heads, and its entries become indented text items
// that are drawn. The Graph owns the functions and stays alive through all of this, since its
// links are raw pointers.
constexpr int kChains = 98, kLength = 100, kShared = 200;

struct Graph {
  // Held by pointer so that a function keeps its address while the vector grows and when the Graph
  // is returned; callees and roots point at it.
  std::vector<std::unique_ptr<AnaFunction>> fs;
  std::vector<AnaLevelEntry> roots;
};

// The underscore keeps names unique: chain 1, call 23 is c1_23, while chain 12, call 3 is c12_3.
std::string ChainName(int c, int i) { return "c" + std::to_string(c) + "_" + std::to_string(i); }
std::string SharedName(int s) { return "s" + std::to_string(s); }

// The callees of every function, by name, in call order.
std::vector<std::pair<std::string, std::vector<std::string>>> Structure() {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  // The seed is fixed, so two calls of Structure give identical lists. Unsigned arithmetic wraps
  // by definition, and the shift keeps the upper 16 bits, 0 to 65535.
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int c = 0; c < kChains; ++c)
    for (int i = 0; i < kLength; ++i) {
      std::vector<std::string> calls;
      // The last function of a chain (i = 99) has no successor and calls just its two shared
      // functions.
      if (i + 1 < kLength) calls.push_back(ChainName(c, i + 1));
      // The two draws are independent and may name the same function, which then stands twice
      // among the callees.
      calls.push_back(SharedName(static_cast<int>(next() % kShared)));
      calls.push_back(SharedName(static_cast<int>(next() % kShared)));
      out.emplace_back(ChainName(c, i), calls);
    }
  for (int s = 0; s < kShared; ++s) {
    std::vector<std::string> calls;
    // Calls go only to the next higher number, so there is no recursion: s0 leads down through s1
    // to s199, which calls nothing.
    if (s + 1 < kShared) calls.push_back(SharedName(s + 1));
    out.emplace_back(SharedName(s), calls);
  }
  return out;
}

Graph Build() {
  Graph g;
  std::unordered_map<std::string, AnaFunction*> by_name;
  const auto structure = Structure();
  for (const auto& [name, calls] : structure) {
    g.fs.push_back(std::make_unique<AnaFunction>());
    g.fs.back()->name = name;
    g.fs.back()->flags = AnaFunction::kDefined;
    by_name[name] = g.fs.back().get();
  }
  // A second pass, because c0_0 calls c0_1, which is created after it. Every called name has its
  // own entry in the structure, so the lookup finds a function and never inserts a null.
  for (const auto& [name, calls] : structure)
    for (const std::string& c : calls) by_name[name]->callees.push_back(by_name[c]);
  for (int c = 0; c < kChains; ++c) g.roots.push_back({by_name[ChainName(c, 0)], 0, 0});
  return g;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "gen" && argc == 3) {
    std::ofstream out(std::string(argv[2]) + "/chains.c");
    const auto structure = Structure();
    // Declared up front, since the bodies call functions defined further down.
    for (const auto& [name, calls] : structure) out << "void " << name << "(void);\n";
    for (const auto& [name, calls] : structure) {
      out << "void " << name << "(void)\n{\n";
      for (const std::string& c : calls) out << "  " << c << "();\n";
      out << "}\n";
    }
    return out ? 0 : 1;
  }
  if (mode != "run") {
    std::fprintf(stderr, "usage: calltree_bench gen DIR | run\n");
    return 2;
  }
  Graph g = Build();
  const auto t0 = std::chrono::steady_clock::now();
  CallTree tree;
  tree.Build(g.roots, false);
  const auto t1 = std::chrono::steady_clock::now();
  std::vector<TreeTextItem> items;
  items.reserve(tree.order().size() + 1);
  items.push_back({6, "Call tree", 0});
  std::vector<int> depth(tree.entries().size(), 1);
  for (int32_t e : tree.order()) {
    const CallTreeEntry& x = tree.entries()[static_cast<size_t>(e)];
    // Relies on order() giving a parent before its children, whose depth is read here. The heading
    // has depth 0, so a root such as c0_0 gets 1 and an entry directly below it 2.
    depth[static_cast<size_t>(e)] = x.parent < 0 ? 1 : depth[static_cast<size_t>(x.parent)] + 1;
    items.push_back({CallTree::Image(x), tree.ItemText(x), depth[static_cast<size_t>(e)]});
  }
  const std::vector<std::string> lines = DrawTreeText(items);
  const auto t2 = std::chrono::steady_clock::now();
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("%.4f %.4f %zu %zu %ld\n", Seconds(t0, t1), Seconds(t1, t2), tree.entries().size(), lines.size(),
              static_cast<long>(ru.ru_maxrss));
  return 0;
}
