// The call tree's entries over small call graphs made in memory, its text
// drawing and print lines, and the text reports' jump rules and page count.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kzanalyser/call_tree.h"
#include "kzanalyser/report_rules.h"
#include "kzanatest/model_files.h"

using namespace kzanalyser;

namespace call_tree_cases {

// Functions by name; "x!" is external. calls: name -> callees in order.
class Graph {
 public:
  AnaFunction* fn(const std::string& name) {
    auto& f = fs_[name];
    if (!f) {
      f = std::make_unique<AnaFunction>();
      const bool external = !name.empty() && name.back() == '!';
      f->name = external ? name.substr(0, name.size() - 1) : name;
      f->flags = external ? AnaFunction::kExternal : AnaFunction::kDefined;
    }
    return f.get();
  }
  Graph& calls(const std::string& caller, const std::vector<std::string>& callees) {
    for (const std::string& c : callees) fn(caller)->callees.push_back(fn(c));
    return *this;
  }
  std::vector<AnaLevelEntry> roots(const std::vector<std::string>& names) {
    std::vector<AnaLevelEntry> v;
    for (const std::string& n : names) v.push_back({fn(n), 0, 0});
    return v;
  }

 private:
  std::map<std::string, std::unique_ptr<AnaFunction>> fs_;
};

// "DEPTH:SERIAL TEXT #IMAGE" per entry in display order.
std::vector<std::string> Dump(const CallTree& t) {
  std::vector<std::string> out;
  for (int32_t e : t.order()) {
    const CallTreeEntry& x = t.entries()[static_cast<size_t>(e)];
    int depth = 0;
    for (int32_t p = x.parent; p >= 0; p = t.entries()[static_cast<size_t>(p)].parent) ++depth;
    out.push_back(std::to_string(depth) + ":" + std::to_string(x.serial) + " " + t.ItemText(x) + " #" +
                  std::to_string(CallTree::Image(x)));
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(CallTree, RecursionDetailAndSortedChildren) {
  Graph g;
  // main calls zeta, beta; beta calls itself and zeta; zeta calls leaf.
  g.calls("main", {"zeta", "beta"}).calls("beta", {"beta", "zeta"}).calls("zeta", {"leaf"});
  CallTree t;
  t.Build(g.roots({"main"}), false);
  // zeta is expanded where the building walk meets it first (under main,
  // before beta's walk), though beta sorts first.
  EXPECT_EQ(Dump(t), (Lines{"0:1 main (0) #1", "1:2 beta (0) #1", "2:3 beta <Recursive>: 2 #5",
                            "2:4 zeta <Detail>: 5 #1", "1:5 zeta (0) #1", "2:6 leaf (0) #1"}));
}

TEST(CallTree, ExternalCalleesFollowShowExternal) {
  Graph g;
  g.calls("main", {"io", "other"}).calls("other", {"io"}).calls("io", {"printf!", "puts!"});
  CallTree off, on;
  off.Build(g.roots({"main"}), false);
  on.Build(g.roots({"main"}), true);
  // Off: io has no shown callee, so no Detail and no children anywhere.
  EXPECT_EQ(Dump(off), (Lines{"0:1 main (0) #1", "1:2 io (0) #1", "1:3 other (0) #1", "2:4 io (0) #1"}));
  EXPECT_EQ(Dump(on), (Lines{"0:1 main (0) #1", "1:2 io (0) #1", "2:3 printf #3", "2:4 puts #3", "1:5 other (0) #1",
                             "2:6 io <Detail>: 2 #1"}));
}

TEST(CallTree, RootsSortedStablyAndARootDetail) {
  Graph g;
  g.calls("b", {"a"}).calls("a", {"c"});
  std::vector<AnaLevelEntry> level = g.roots({"b", "a"});
  AnaFunction twin;  // a second "b" of another database
  twin.name = "b";
  twin.flags = AnaFunction::kDefined;
  twin.is_cpp_db = 1;
  level.push_back({&twin, 0, 0});
  level.push_back({g.fn("hidden"), 1, 0});
  CallTree t;
  t.Build(level, false);
  // The first b expands a; the root a points there; the twin b, equal by
  // name, stays after the first.
  EXPECT_EQ(Dump(t), (Lines{"0:1 a <Detail>: 3 #1", "0:2 b (0) #1", "1:3 a (0) #1", "2:4 c (0) #1", "0:5 b (0) #7"}));
}

TEST(CallTree, DeepChainsAreWalkedWithoutRecursion) {
  Graph g;
  const int n = 200000;
  for (int i = 0; i < n; ++i) g.calls("f" + std::to_string(i), {"f" + std::to_string(i + 1)});
  CallTree t;
  t.Build(g.roots({"f0"}), false);
  ASSERT_EQ(t.order().size(), static_cast<size_t>(n + 1));
  EXPECT_EQ(t.entries()[static_cast<size_t>(t.order().back())].serial, n + 1);
}

TEST(CallTree, SelectionTakesTheFunctionOfTheWholeNamePart) {
  kzanatest::ModelFiles files("calltree");
  kzanatest::QdbBuilder b;
  b.source("a.c").file(0, "a.c");
  const int32_t a = b.function_entry("a"), ab = b.function_entry("ab");
  b.function(1, a, 0, {ab}).function(2, ab, 0, {});
  files.write("a", b);
  AnalysisModel model;
  ASSERT_TRUE(files.load(model));
  // "a" begins every text here; the item names ab.
  for (const char* text : {"ab (12)", "ab <Detail>: 3", "ab <Recursive>: 1", "ab"}) {
    const AnaFunction* f = FunctionOfItemText(model, text);
    ASSERT_NE(f, nullptr) << text;
    EXPECT_EQ(f->name, "ab") << text;
  }
  EXPECT_EQ(FunctionOfItemText(model, "abc (1)"), nullptr);
}

TEST(TreeText, TwoLinesPerItemWithConnectors) {
  const std::vector<TreeTextItem> items = {
      {6, "Call tree", 0}, {1, "main (4)", 1}, {1, "a (1)", 2}, {3, "x", 3}, {1, "b (2)", 2}, {7, "c (0)", 1}};
  const Lines lines = DrawTreeText(items);
  ASSERT_EQ(lines.size(), 2 * items.size() + 1);
  // '+' of depth d at column 2d; each branch's '|' runs up to its parent.
  EXPECT_EQ(lines, (Lines{"Call tree", "  |", "  +-[C]main (4)", "  | |", "  | +-[C]a (1)", "  | | |",
                          "  | | +-[/]x", "  | |", "  | +-[C]b (2)", "  |", "  +-[Cpp]c (0)", "", ""}));
}

TEST(TreeText, PrintLinesWrapOrCut) {
  struct Case {
    std::string line;
    size_t lines;
    bool cut;
  };
  const std::string name(200, 'n');
  const std::vector<Case> cases = {
      {std::string(98, ' ') + "+-", 1, false},               // 100: as it is
      {std::string(84, ' ') + "+-" + name.substr(0, 15), 2, false},  // 101, '+' at 84: wrapped
      {std::string(85, ' ') + "+-" + name.substr(0, 14), 1, true},   // 101, '+' at 85: cut
      {std::string(101, 'x'), 1, true},                      // no '+'
  };
  for (const Case& c : cases) {
    bool cut = false;
    const Lines out = TreePrintLines({c.line}, cut);
    EXPECT_EQ(out.size(), c.lines) << c.line.size();
    EXPECT_EQ(cut, c.cut) << c.line.size();
    for (const std::string& l : out) EXPECT_LE(l.size(), 100u);
  }
  bool cut = false;
  const Lines wrapped = TreePrintLines({std::string(84, ' ') + "+-" + name.substr(0, 15)}, cut);
  EXPECT_EQ(wrapped[0].substr(84, 2), "+-");
  EXPECT_EQ(wrapped[1].find('n'), 86u);  // the piece at column P
  // The name's splitter: broken before the parenthesised part, which goes
  // on indented by one step.
  const Lines split = TreePrintLines({std::string(84, ' ') + "+-[C]d41 (123456)"}, cut);
  EXPECT_EQ(split, (Lines{std::string(84, ' ') + "+-[C]d41 ", std::string(86, ' ') + "    (123456)"}));
}

TEST(ReportRules, JumpTargets) {
  struct Case {
    ReportKind kind;
    int index;
    std::string line;
    bool found;
    std::string file;
    int32_t number;
  };
  const std::string inl = std::string(32, 'x') + " src\\a.c";
  const std::string dup = std::string(53, ' ') + "(Def) b.c(12)";
  const std::string dup_ref = std::string(53, ' ') + "(Ref) sub\\c.c(7)";
  const std::string dup_bad = std::string(53, ' ') + "(Xyz) b.c(12)";
  const std::string summary = std::string(30, ' ') + "C:\\src\\six.c";
  const std::vector<Case> cases = {
      {ReportKind::kArgumentCheck, 5, "\"a.c\" line 12: f - bad", true, "a.c", 12},
      {ReportKind::kArgumentCheck, 5, "no quote here", false, "", 0},
      {ReportKind::kInlineCheck, 1, inl, false, "", 0},
      {ReportKind::kInlineCheck, 2, inl, true, "src\\a.c", 0},
      {ReportKind::kInlineCheck, 2, std::string(33, 'x'), false, "", 0},
      {ReportKind::kInlineCheck, 2, std::string(40, 'x'), false, "", 0},
      {ReportKind::kStaticCheck, 2, "f\tint f(void)\ta (x).c(31)", true, "a (x).c", 31},
      {ReportKind::kStaticCheck, 2, "f\tint f(void)\t", false, "", 0},
      {ReportKind::kStaticCheck, 1, "f\tint f(void)\ta.c(31)", false, "", 0},
      {ReportKind::kDuplicateFunction, 3, dup, true, "b.c", 12},
      {ReportKind::kDuplicateFunction, 4, dup_ref, true, "sub\\c.c", 7},
      {ReportKind::kDuplicateFunction, 4, dup_bad, false, "", 0},
      {ReportKind::kDuplicateFunction, 2, dup, false, "", 0},
      {ReportKind::kFunctionSummary, 1, summary, true, "C:\\src\\six.c", 0},
      {ReportKind::kFunctionSummary, 2, summary, false, "", 0},
      {ReportKind::kCrossReference, 9, " [#2]:  inc\\a.h", true, "inc\\a.h", 0},
      {ReportKind::kCrossReference, 9, "        a.c", true, "a.c", 0},
      {ReportKind::kCrossReference, 9, "        1.c", false, "", 0},
      {ReportKind::kConstCheck, 3, "\"a.c\" 1", false, "", 0},
      {ReportKind::kGlobalVariable, 3, "\"a.c\" 1", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string file;
    int32_t number = -1;
    EXPECT_EQ(ReportJumpTarget(c.kind, c.index, c.line, file, number), c.found) << c.line;
    if (c.found) {
      EXPECT_EQ(file, c.file) << c.line;
      EXPECT_EQ(number, c.number) << c.line;
    }
  }
  std::string file;
  int32_t number = 0;
  EXPECT_FALSE(ReportJumpTarget(ReportKind::kCrossReference, 9, "        a.c", file, number, false));
}

TEST(ReportRules, PagesAnnounced) {
  EXPECT_EQ(ReportPageCount(100, 13), 11);  // 100 / 10 + 1
  EXPECT_EQ(ReportPageCount(99, 13), 10);
  EXPECT_EQ(ReportPageCount(0, 13), 1);
}

}  // namespace call_tree_cases
