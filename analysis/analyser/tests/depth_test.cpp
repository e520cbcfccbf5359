// Call depth over call graphs loaded from one generated database: the
// longest chain below each function, its reached count, and cycles walked
// through their exits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kzanalyser/model.h"
#include "kzanatest/qdb_builder.h"
#include "kzsys/drives.h"

namespace fs = std::filesystem;
using kzanalyser::AnaFunction;

namespace {

// A graph "a:b,c b:c c:" (each word a function and its callees; a callee
// without its own word is external) loaded into a model.
class Graph {
 public:
  Graph(const std::string& calls_text, const std::string& dir_name) {
    kzanatest::QdbBuilder b;
    b.file(0, "g.c");
    std::istringstream words(calls_text);
    std::vector<std::pair<std::string, std::vector<std::string>>> fns;
    for (std::string w; words >> w;) {
      size_t colon = w.find(':');
      std::vector<std::string> calls;
      std::istringstream cs(w.substr(colon + 1));
      for (std::string c; std::getline(cs, c, ',');)
        if (!c.empty()) calls.push_back(c);
      fns.push_back({w.substr(0, colon), calls});
    }
    std::map<std::string, int32_t> entries;
    auto entry = [&](const std::string& n) {
      auto it = entries.find(n);
      if (it != entries.end()) return it->second;
      return entries[n] = b.function_entry(n);
    };
    int32_t key = 1;
    for (auto& [name, calls] : fns) {
      std::vector<int32_t> offs;
      for (auto& c : calls) offs.push_back(entry(c));
      b.function(key++, entry(name), 0, offs);
    }
    fs::path dir = fs::current_path() / dir_name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "g.q", std::ios::binary) << b.build();
    model.SetOutputFolder(kzsys::from_native(dir.string()));
    model.SetDatabasePathsFromSources({"g.c"});
    ok = model.LoadAndLinkAnalysis() == 1;
    kzanalyser::ResetCallDepths(model);
  }
  AnaFunction& fn(const std::string& n) {
    for (auto& f : model.functions())
      if (f->name == n) return *f;
    throw std::runtime_error("no function " + n);
  }
  // Computes the functions in the given order, caching each depth as the
  // function list does; answers "name=depth/reached" per function.
  std::string compute(const std::vector<std::string>& order) {
    std::string out;
    for (const std::string& n : order) {
      AnaFunction& f = fn(n);
      f.depth = kzanalyser::ComputeCallDepth(model, f);
      out += (out.empty() ? "" : " ") + n + "=" + std::to_string(f.depth) + "/" + std::to_string(f.reached_count);
    }
    return out;
  }
  kzanalyser::AnalysisModel model;
  bool ok = false;
};

std::string test_dir() { return "depth_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()); }

TEST(CallDepth, Cases) {
  struct Case {
    const char* graph;
    std::vector<std::string> order;
    const char* want;
  } cases[] = {
      {"a:", {"a"}, "a=0/0"},
      // Depths do not depend on the order; reached counts do: a callee's
      // set is merged before the callee is expanded, so a function computed
      // before its callees counts only what their sets held then.
      {"a:b b:c c:", {"a", "b", "c"}, "a=2/1 b=1/1 c=0/0"},
      {"a:b b:c c:", {"c", "b", "a"}, "c=0/0 b=1/1 a=2/2"},
      {"a:b b:c c:d d:", {"a", "b"}, "a=3/1 b=2/2"},
      {"a:b b:c c:d d:", {"d", "c", "b", "a"}, "d=0/0 c=1/1 b=2/2 a=3/3"},
      // A function that only calls itself is in its own set.
      {"a:a", {"a"}, "a=0/1"},
      // b is a cycle member without exit; then y is an exit at level 1.
      {"a:b b:a", {"a"}, "a=1/1"},
      {"a:b b:a,y", {"a"}, "a=2/1"},
      // z calls the root back, so it lies on the cycle too: no exit is left.
      // Computed from z, the call to r adds r to z's set (r is no root then).
      {"r:m m:r,z", {"r"}, "r=2/1"},
      {"r:m m:r,z z:r", {"r", "z"}, "r=1/1 z=1/2"},
      // An external callee counts like a leaf.
      {"a:b,x b:", {"b", "a"}, "b=0/0 a=1/2"},
  };
  for (const Case& c : cases) {
    Graph g(c.graph, test_dir());
    ASSERT_TRUE(g.ok) << c.graph;
    EXPECT_EQ(g.compute(c.order), c.want) << c.graph;
  }
}

TEST(CallDepth, CountsAndCycleTests) {
  Graph g("a:b,c b:a c:", test_dir());
  ASSERT_TRUE(g.ok);
  EXPECT_EQ(kzanalyser::CountCallees(g.fn("a")), 2);
  EXPECT_EQ(kzanalyser::CountCallers(g.fn("a")), 1);
  EXPECT_EQ(kzanalyser::CountCallers(g.fn("c")), 1);
  EXPECT_EQ(g.model.IsInCallCycle(g.fn("a")), 1);
  EXPECT_EQ(g.model.IsInCallCycle(g.fn("b")), 1);
  EXPECT_EQ(g.model.IsInCallCycle(g.fn("c")), 0);
  Graph self("s:s", test_dir());
  EXPECT_EQ(self.model.IsInCallCycle(self.fn("s")), 0);  // recursion through itself only
}

}  // namespace
