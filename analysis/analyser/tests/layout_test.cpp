// The call level layout over small call graphs: the levels of each side as
// lines "callee L ENTRY..." (ENTRY NAME@COLUMN, a hidden one "(NAME)").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kzanalyser/layout.h"
#include "kzanalyser/model.h"
#include "kzanalyser/paths.h"
#include "kzanatest/qdb_builder.h"
#include "kzsys/drives.h"

namespace fs = std::filesystem;
using kzanalyser::AnaFunction;
using kzanalyser::AnaLevel;
using kzanalyser::CallLevelLayout;
using kzanalyser::LayoutTarget;

namespace layout_cases {

// Functions of one C database in order, each with its calls; a called name
// that is not defined becomes an external record.
using CallList = std::vector<std::pair<std::string, std::vector<std::string>>>;

// load() writes a call graph as a database and links it into model_, and run() lays it out and
// renders the result as text lines to compare. layout_ is kept for the whole test, so several
// loads and runs go through the same layout object.
class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::current_path() / ("layout_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The directory is not removed after a test, so what an earlier run left is cleared here
    // before a new database is written.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void load(const CallList& g) {
    kzanatest::QdbBuilder b;
    b.source("a.c").file(0, "a.c");
    std::vector<std::pair<std::string, int32_t>> entries;
    // Gives each name one entry record, made at its first use. Callees are entered before their
    // caller: for main calling f, f gets its record first, while the function keys still follow
    // the order of the list.
    auto entry = [&](const std::string& name) {
      for (auto& e : entries)
        if (e.first == name) return e.second;
      entries.emplace_back(name, b.function_entry(name));
      return entries.back().second;
    };
    int32_t key = 1;
    for (auto& [name, calls] : g) {
      std::vector<int32_t> c;
      for (auto& n : calls) c.push_back(entry(n));
      b.function(key++, entry(name), 0, c);
    }
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the model loads it.
    std::ofstream(dir_ / "a.q", std::ios::binary) << b.build();
    // The old databases go first, which lets a test load a second graph. Fetch function pointers
    // with fn() after the last load, not before it.
    model_.FreeAnalysisDatabases();
    model_.SetOutputFolder(kzsys::from_native(dir_.string()));
    model_.SetDatabasePathsFromSources({"C:\\src\\a.c"});
    // A fatal failure here leaves only load(), not the test that called it.
    ASSERT_EQ(model_.LoadAndLinkAnalysis(), 1);
  }
  AnaFunction* fn(const std::string& name) {
    for (auto& f : model_.functions())
      if (f->name == name) return f.get();
    return nullptr;
  }
  // Renders one level per line, such as "callee 1 a@0 (d)". Hidden entries show no column, and a
  // null level list gives no lines.
  static std::vector<std::string> lines(const char* side, const std::vector<AnaLevel>* levels) {
    std::vector<std::string> v;
    if (levels == nullptr) return v;
    for (const AnaLevel& l : *levels) {
      std::string s = std::string(side) + " " + std::to_string(l.level);
      for (auto& e : l.entries) s += " " + (e.hidden ? "(" + e.func->name + ")" : e.func->name + "@" + std::to_string(e.column));
      v.push_back(s);
    }
    return v;
  }
  // The result, "width W levels N", the levels of both sides and the
  // functions marked as calling themselves.
  std::vector<std::string> run(const std::string& start, bool external, bool callers, bool tree = false,
                               CallLevelLayout* with = nullptr) {
    CallLevelLayout& layout = with ? *with : layout_;
    LayoutTarget t;
    t.show_callers = callers ? 1 : 0;
    // "-" stands for no start function, in which case the layout chooses the starts itself; the
    // pure cycle then begins at a.
    AnaFunction* s = start == "-" ? nullptr : fn(start);
    int r = tree ? layout.LayoutCallTree(s, t, 0, external) : layout.LayoutCallGraph(s, t, 0, external);
    std::vector<std::string> v{"result " + std::to_string(r)};
    // With callers the width covers both sides, but the level count is that of the callee side
    // alone. The last golden case therefore reads "levels 1" although its caller side has levels 0
    // to 2.
    int32_t w = callers ? std::max(t.max_level_width, t.caller_max_level_width) : t.max_level_width;
    v.push_back("width " + std::to_string(w) + " levels " + std::to_string(t.level_count));
    for (auto& l : lines("callee", t.callee_levels)) v.push_back(l);
    if (callers)
      for (auto& l : lines("caller", t.caller_levels)) v.push_back(l);
    std::string loops = "selfloop";
    // The marks are read from the model's functions after the layout has run. The line is added
    // even when no function is marked, so the expected lists end with "selfloop".
    for (auto& f : model_.functions())
      if (f->layout.self_loop) loops += " " + f->name;
    v.push_back(loops);
    return v;
  }
  fs::path dir_;
  kzanalyser::AnalysisModel model_;
  CallLevelLayout layout_{model_};
};

struct LayoutCase {
  const char* what;
  CallList graph;
  const char* start;
  bool external, callers;
  std::vector<std::string> expected;
};

TEST_F(Layout, Goldens) {
  // In the diamond, main calls d directly, but a calls it too, so d is drawn on level 2 and leaves
  // a hidden entry on level 1. Hidden entries do not count towards the width, which stays 1.
  // Centring rounds down: on a width of 3, one function starts at (3 - 1) / 2 = 1 and two start at
  // (3 - 2) / 2 = 0.
  const std::vector<LayoutCase> cases = {
      {"a pure cycle starts at its first function",
       {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}, "-", false, false,
       {"result 0", "width 1 levels 4", "callee 0 a@0", "callee 1 b@0", "callee 2 c@0", "callee 3 (a)", "selfloop"}},
      {"a diamond is drawn once, on the deeper level",
       {{"main", {"a", "d"}}, {"a", {"d"}}, {"d", {}}}, "-", false, false,
       {"result 0", "width 1 levels 3", "callee 0 main@0", "callee 1 a@0 (d)", "callee 2 d@0", "selfloop"}},
      {"a self loop is drawn once",
       {{"main", {"f"}}, {"f", {"f"}}}, "main", false, false,
       {"result 0", "width 1 levels 3", "callee 0 main@0", "callee 1 f@0", "callee 2 (f)", "selfloop f"}},
      {"mutual recursion never shares its caller's level",
       {{"main", {"f", "g"}}, {"f", {"g"}}, {"g", {"f"}}}, "-", false, false,
       {"result 0", "width 1 levels 3", "callee 0 main@0", "callee 1 f@0 (g)", "callee 2 g@0 (f)", "selfloop"}},
      {"external functions stay off every level without ShowExternal",
       {{"main", {"f", "printf"}}, {"f", {"printf"}}}, "main", false, false,
       {"result 0", "width 1 levels 2", "callee 0 main@0", "callee 1 f@0", "selfloop"}},
      {"external functions with ShowExternal",
       {{"main", {"f", "printf"}}, {"f", {"printf"}}}, "main", true, false,
       {"result 0", "width 1 levels 3", "callee 0 main@0", "callee 1 f@0 (printf)", "callee 2 printf@0", "selfloop"}},
      {"an external function beside its caller's other callee",
       {{"main", {"f", "printf"}}, {"f", {}}}, "main", true, false,
       {"result 0", "width 2 levels 2", "callee 0 main@0", "callee 1 f@0 printf@1", "selfloop"}},
      {"two callees centred on a wider level",
       {{"main", {"a", "b"}}, {"a", {"c", "d", "e"}}, {"b", {}}, {"c", {}}, {"d", {}}, {"e", {}}}, "-", false, false,
       {"result 0", "width 3 levels 3", "callee 0 main@1", "callee 1 a@0 b@1", "callee 2 c@0 d@1 e@2", "selfloop"}},
      {"callers level by level above the start",
       {{"main", {"f"}}, {"f", {"g"}}, {"g", {}}}, "g", false, true,
       {"result 0", "width 1 levels 1", "callee 0 g@0", "caller 0 g@0", "caller 1 f@0", "caller 2 main@0",
        "selfloop"}},
  };
  for (const LayoutCase& c : cases) {
    load(c.graph);
    EXPECT_EQ(run(c.start, c.external, c.callers), c.expected) << c.what;
    // The call tree must give the same lines as the call graph, here as a second run over the same
    // model and layout object.
    EXPECT_EQ(run(c.start, c.external, c.callers, true), c.expected) << c.what << " (the call tree)";
  }
}

TEST_F(Layout, EmptyListLeavesTheTargetUnchanged) {
  load({{"main", {"f"}}, {"f", {}}});
  LayoutTarget t;
  ASSERT_EQ(layout_.LayoutCallGraph(nullptr, t, 3, false), 0);
  // The start the layout chose for itself is stored at the history position passed in, here 3.
  EXPECT_EQ(t.roots[3], fn("main"));
  kzanalyser::AnalysisModel empty;
  CallLevelLayout other(empty);
  // The copy holds the same level pointer as t, so the comparison below shows that the failed
  // calls did not replace it. The counts 2 and 1 still describe main above f.
  LayoutTarget before = t;
  EXPECT_EQ(other.LayoutCallGraph(nullptr, t, 4, false), -1);
  EXPECT_EQ(other.LayoutCallTree(nullptr, t, 4, false), -1);
  EXPECT_EQ(t.roots, before.roots);
  EXPECT_EQ(t.callee_levels, before.callee_levels);
  EXPECT_EQ(t.level_count, 2);
  EXPECT_EQ(t.max_level_width, 1);
}

TEST_F(Layout, MoreThan1024SelfCallingStartsAreAllKept) {
  CallList g;
  // Each function calls only itself, so all 1100 are starts side by side in columns 0 to 1099.
  // Level 1 has only their repeats, all hidden, hence a visible count of 0.
  for (int i = 0; i < 1100; ++i) g.push_back({"f" + std::to_string(i), {"f" + std::to_string(i)}});
  load(g);
  LayoutTarget t;
  ASSERT_EQ(layout_.LayoutCallGraph(nullptr, t, 0, false), 0);
  ASSERT_EQ(t.callee_levels->size(), 2u);
  const AnaLevel& top = (*t.callee_levels)[0];
  EXPECT_EQ(top.visible_count, 1100);
  EXPECT_EQ(top.entries.back().func->name, "f1099");
  EXPECT_EQ(top.entries.back().column, 1099);
  EXPECT_EQ((*t.callee_levels)[1].visible_count, 0);
}

// The nearest earlier history position whose flag is clear is the previous
// root: its callers are not walked on the caller side.
TEST_F(Layout, PreviousRootStopsTheCallerWalk) {
  load({{"main", {"f"}}, {"f", {"g"}}, {"g", {}}});
  LayoutTarget t;
  t.show_callers = 1;
  t.roots[0] = fn("f");
  t.roots[1] = fn("main");
  // Going back from position 2, position 1 is skipped for its flag, and position 0 makes f the
  // previous root. So f still appears above g, but its caller main does not.
  t.history_flags[1] = 1;
  ASSERT_EQ(layout_.LayoutCallGraph(fn("g"), t, 2, false), 0);
  EXPECT_EQ(lines("caller", t.caller_levels), (std::vector<std::string>{"caller 0 g@0", "caller 1 f@0"}));
  EXPECT_EQ(t.roots[2], fn("g"));
}

}  // namespace layout_cases

namespace layout_cases {

// The layout keeps its working table while the model stays as it is: a
// reload of as many functions with other calls gives the levels a fresh
// layout gives.
TEST_F(Layout, AReloadedModelIsLaidOutAnew) {
  load({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}});
  const auto cycle = run("a", false, true);
  EXPECT_EQ(run("a", false, true), cycle);  // a second run over the kept table
  // Again three functions with the same names, so their number alone does not reveal the change.
  // Now c calls b, which puts b on level 2 below c instead of directly under a.
  load({{"a", {"b", "c"}}, {"b", {}}, {"c", {"b"}}});
  const auto reloaded = run("a", false, true);
  CallLevelLayout fresh(model_);
  EXPECT_EQ(run("a", false, true, false, &fresh), reloaded);
  // Without this check the comparison above would prove little, as two graphs with equal layouts
  // would pass even on a stale table.
  EXPECT_NE(reloaded, cycle);
}

}  // namespace layout_cases
