// The class and namespace models built through the loader from C++
// databases written by QdbBuilder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kzanalyser/classes.h"
#include "kzanalyser/globals.h"
#include "kzanalyser/model.h"
#include "kzanalyser/namespaces.h"
#include "kzanalyser/reports.h"
#include "kzanatest/model_files.h"
#include "kzanatest/qdb_builder.h"
#include "kzsys/drives.h"

namespace fs = std::filesystem;

namespace class_cases {

using kzanalyser::ClassModel;
using kzanalyser::NamespaceModel;
using kzanatest::QdbBuilder;
using Entry = QdbBuilder::Entry;

// Loading model_ also fills the two models under test: model_ calls hooks_, hooks_ feeds classes_,
// and classes_ works with the namespaces_ it was given in SetUp. A test therefore writes its
// databases, calls load(), and then questions classes_, namespaces_ or model_.
class Classes : public ::testing::Test {
 protected:
  // The link has to exist before load(), because the namespace model is filled during the class
  // build and has no hooks of its own here.
  void SetUp() override { classes_.SetNamespaceModel(&namespaces_); }
  void write(const std::string& base, const QdbBuilder& b) { files_.write(base, b, ".cpp"); }
  // ASSERT_TRUE needs a void function and returns from this helper only, so the checks that follow
  // in the test body still run after a failed load.
  void load() { ASSERT_TRUE(files_.load(model_)); }
  // Compares the name as the model holds it, which may carry a file suffix: once two X classes are
  // told apart as X(a.h) and X(b.h), id("X") finds nothing. The first match wins and 0 means no
  // match; real ids start at 1000.
  uint32_t id(const std::string& name) {
    for (auto& c : classes_.classes())
      if (c->name == name) return c->id;
    return 0;
  }
  kzanalyser::AnaFunction* fn(const std::string& name) { return kzanatest::ModelFiles::fn(model_, name); }
  // Declaration order matters from here on. dir_ refers into files_, hooks_ refers to classes_,
  // and model_ keeps the address of hooks_, so each must be declared after what it uses, which
  // also makes it go away first.
  kzanatest::ModelFiles files_{"classes"};
  const fs::path& dir_ = files_.dir();
  ClassModel classes_;
  NamespaceModel namespaces_;
  kzanalyser::ClassModelLoaderHooks hooks_{classes_};
  kzanalyser::AnalysisModel model_{&hooks_};
};

TEST_F(Classes, TwoDatabasesWithSharedAndSameNamedClasses) {
  QdbBuilder a(true);
  a.source("C:\\src\\a.cpp").file(0, "C:\\src\\a.cpp");
  a.xref_file(16, 0, "C:\\src\\a.cpp").xref_file(17, 1, "C:\\inc\\shape.h").xref_file(17, 2, "C:\\inc\\a.h");
  // Shape and X sit in headers (file indexes 1 and 2) and Circle in the source file. A base is
  // written as record id, access and kind: {1, 0, 1} makes Circle derive from record 1, Shape, as
  // Public and Non Virtual.
  a.class_record(1, "Shape", 1, 3, {}, {}, /*non_abstract=*/0)
      .class_record(2, "Circle", 0, 10, {{1, 0, 1}})
      .class_record(3, "X", 2, 1);
  a.entry({"area", "double ()", 70, 0, 0, 1, 9, {{1, 0, 1, 4}}});
  a.entry({"draw", "void ()", 70, 0, 0, 1, 0, {{3, 0, 1, 5}, {1, 0, 1, 6}}});
  // Both set records carry attribute bits 0, so the OverLoaded expected below can only come from
  // the loader seeing two members of one name in Circle. The trailing 1, 1 gives this one Private
  // access and the Constructor kind.
  a.entry({"set", "void (int)", 70, 0, 0, 2, 0, {{1, 0, 0, 12}}, {}, -1, 1, 1});
  a.entry({"set", "void (double)", 70, 0, 0, 2, 0, {{1, 0, 0, 13}}});
  a.entry({"radius", "double", 69, 0, 0, 2, 0, {{1, 0, 0, 11}}, {}, -1, 1});
  // The second number of each location, 7, is the id under which main is recorded below. That is
  // how a usage site gets "main" as its text.
  a.entry({"c", "class Circle", 66, 0, 0, 0, 0, {{1, 7, 0, 20}, {2, 7, 0, 21}}, kzanatest::int32s({0, -1})});
  int32_t main_e = a.function_entry("main");
  a.function(7, main_e, 0, {});
  write("a", a);

  QdbBuilder b(true);
  b.source("C:\\src\\b.cpp").file(0, "C:\\src\\b.cpp");
  b.xref_file(16, 0, "C:\\src\\b.cpp").xref_file(17, 1, "C:\\inc\\shape.h").xref_file(17, 2, "C:\\inc\\b.h");
  // Record ids are local to a database: Shape is 5 here and 1 in the first. It merges by name and
  // header, while X lies in a different header and stays separate. Deep names bases 0 and 99, for
  // which there is no record, and they must drop out, leaving 5 and 9.
  b.class_record(5, "Shape", 1, 3, {}, {}, 0)
      .class_record(6, "X", 2, 1)
      .class_record(8, "L1", 0, 20, {{5}})
      .class_record(9, "L2", 0, 21, {{8, 2, 0}})
      .class_record(10, "Deep", 0, 22, {{5}, {0}, {99}, {9}}, {{1, "Circle", ""}, {2, "f", "int f()"}, {4, "g", "x"}},
                    1, 1, true);
  b.entry({"area", "double ()", 70, 0, 0, 5, 9, {{1, 0, 1, 4}}});
  // This second area entry has no locations. It backs the function record on the next line, the
  // only one for a member function, and so yields Shape::area() in the function list.
  int32_t area_e = b.entry({"area", "double ()", 70, 0, 0, 5, 9, {}});
  b.function(1, area_e, 1, {});
  write("b", b);
  load();

  EXPECT_EQ(classes_.last_build_result(), 0);
  // The databases hold 3 + 5 = 8 class records, and the two Shape records become one class, which
  // leaves 7.
  ASSERT_EQ(classes_.GetClassCount(), 7u);
  std::vector<std::string> listed;
  for (auto& r : classes_.ExportClasses()) {
    auto* c = classes_.FindClassById(r.id);
    std::string s = std::to_string(r.id) + " " + c->name + " level=" + std::to_string(r.level) +
                    " keys=" + std::to_string(c->keys.size()) + " bases=";
    for (uint32_t b : r.base_ids) s += std::to_string(b) + ",";
    s += " derived=";
    for (uint32_t d : r.derived_ids) s += std::to_string(d) + ",";
    s += " template=" + std::to_string(r.template_flag) + " hidden=" + std::to_string(r.hidden);
    listed.push_back(s);
  }
  // Ids are handed out from 1000 in load order, so the merged Shape keeps its first id and has two
  // keys. The level is one more than that of the deepest base: Deep derives from Shape (0) and L2
  // (2) and gets 3. Derived lists mirror the base lists.
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "1000 Shape level=0 keys=2 bases= derived=1001,1004,1006, template=0 hidden=0",
                        "1001 Circle level=1 keys=1 bases=1000, derived= template=0 hidden=0",
                        "1002 X(a.h) level=0 keys=1 bases= derived= template=0 hidden=0",
                        "1003 X(b.h) level=0 keys=1 bases= derived= template=0 hidden=0",
                        "1004 L1 level=1 keys=1 bases=1000, derived=1005, template=0 hidden=0",
                        "1005 L2 level=2 keys=1 bases=1004, derived=1006, template=0 hidden=0",
                        "1006 Deep level=3 keys=1 bases=1000,1005, derived= template=1 hidden=1",
                    }));

  // The header class's members come from the first database only.
  auto fns = classes_.ExportMemberFunctions(id("Shape"));
  // The size is asserted rather than expected because the lines below index into the vector.
  ASSERT_EQ(fns.size(), 2u);
  EXPECT_EQ(fns[0].name, "area");
  EXPECT_EQ(fns[0].attributes, "Virtual, Const");
  EXPECT_EQ(fns[0].file.value_or("-"), "C:\\inc\\shape.h");
  EXPECT_EQ(fns[0].line, 4u);
  EXPECT_EQ(fns[1].attributes, "Normal");
  EXPECT_EQ(fns[1].line, 6u);  // the first kind-1 location
  auto sets = classes_.ExportMemberFunctions(id("Circle"));
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].attributes, "OverLoaded");
  EXPECT_EQ(sets[1].attributes, "OverLoaded");
  EXPECT_EQ(sets[0].access, "Private");
  EXPECT_EQ(sets[0].special, "Constructor");
  // Asking a second time must give the same answer, so the export may not use up or alter the
  // overload marking.
  EXPECT_EQ(classes_.ExportMemberFunctions(id("Circle"))[0].attributes, "OverLoaded");

  auto data = classes_.ExportDataMembers(id("Circle"));
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].name, "radius");
  EXPECT_EQ(data[0].access, "Private");
  EXPECT_EQ(data[0].class_file, "C:\\src\\a.cpp");
  EXPECT_EQ(data[0].line, 11u);

  auto bases = classes_.ExportBases(id("Circle"));
  ASSERT_EQ(bases.size(), 1u);
  EXPECT_EQ(bases[0].name, "Shape");
  EXPECT_EQ(bases[0].access, "Public");
  EXPECT_EQ(bases[0].kind, "Non Virtual");
  EXPECT_EQ(bases[0].file, "C:\\inc\\shape.h");
  // L2 names its base as {8, 2, 0}, and access 2 reads as Protected.
  EXPECT_EQ(classes_.ExportBases(id("L2"))[0].access, "Protected");
  EXPECT_EQ(classes_.GetClassInfo(id("Shape")).abstract_text, "Abstract");
  EXPECT_EQ(classes_.GetClassInfo(id("Circle")).abstract_text, "Non Abstract");

  auto friends = classes_.ExportFriends(id("Deep"));
  ASSERT_EQ(friends.size(), 3u);
  EXPECT_EQ(friends[0].kind.value_or("-"), "Class");
  EXPECT_EQ(friends[1].kind.value_or("-"), "Function");
  EXPECT_EQ(friends[1].second, "int f()");
  // The third friend was recorded with kind 4. Unlike 1 (Class) and 2 (Function) it has no text,
  // but the friend still stays in the list.
  EXPECT_FALSE(friends[2].kind.has_value());

  // The variable of class type is a usage of Circle in a.cpp, inside main.
  EXPECT_EQ(classes_.GetUsageFileCount(id("Circle")), 1u);
  auto sites = classes_.ExportUsagesInFile("C:\\src\\a.cpp", id("Circle"));
  ASSERT_EQ(sites.size(), 2u);
  EXPECT_EQ(sites[0].text, "main");
  EXPECT_EQ(sites[0].line, 21u);  // the reverse of the record's order

  // Unknown ids answer empty.
  EXPECT_TRUE(classes_.ExportBases(4711).empty());
  EXPECT_TRUE(classes_.ExportMemberFunctions(4711).empty());
  EXPECT_EQ(classes_.GetClassInfo(4711).file, "");

  // Member functions of the function list are qualified by their class.
  EXPECT_NE(fn("Shape::area()"), nullptr);
}

// A class build that stops is reported through last_build_result() and not through load(), which
// still succeeds. Classes from databases handled before the stop are kept: A stays, and B is never
// added.
TEST_F(Classes, AFileTableThatStartsWithTheEndStopsTheBuild) {
  QdbBuilder a(true);
  a.source("C:\\src\\a.cpp").file(0, "C:\\src\\a.cpp");
  a.xref_file(16, 0, "C:\\src\\a.cpp").class_record(1, "A", 0, 1);
  write("a", a);
  QdbBuilder b(true);
  b.source("C:\\src\\b.cpp").file(0, "C:\\src\\b.cpp");
  b.xref_file(16, 0, "C:\\src\\b.cpp").xref_files_ended().class_record(1, "B", 0, 1);
  write("b", b);
  load();
  EXPECT_EQ(classes_.last_build_result(), -1);
  ASSERT_EQ(classes_.GetClassCount(), 1u);
  EXPECT_EQ(classes_.classes()[0]->name, "A");
}

TEST(ClassTexts, StripAndAttributeWords) {
  const struct {
    const char* in;
    const char* out;
  } rows[] = {{"Shape::area(int (*)(char)) const", "area"}, {"f(g(1))", "f"}, {"plain", "plain"}, {"x)(", ""},
              {"A::B::c(int)", "B::c"}};
  // The whole parameter list goes, nested parentheses and a trailing const included, but only the
  // first qualifier is removed, so A::B::c(int) keeps B::c. Text without parentheses passes
  // unchanged, and the unbalanced "x)(" gives an empty string.
  for (const auto& r : rows) EXPECT_EQ(kzanalyser::StripQualifierAndParameters(r.in), r.out) << r.in;
  EXPECT_EQ(kzanalyser::MemberAttributeText(0), "Normal");
  EXPECT_EQ(kzanalyser::MemberAttributeText(1 | 8), "Virtual, Const");
  // 127 sets all seven low bits, which fixes the order of the words.
  EXPECT_EQ(kzanalyser::MemberAttributeText(127), "Virtual, Static, Pure, Const, Inline, OverLoaded, OverRidden");
  EXPECT_STREQ(kzanalyser::SpecialKindText(5), "VirtualDestructor");
  // A kind outside the table gives an empty string, not a null pointer.
  EXPECT_STREQ(kzanalyser::SpecialKindText(9), "");
}

TEST_F(Classes, NamespacesOfTwoDatabasesAndOneStandingForAnother) {
  QdbBuilder x(true);
  x.source("C:\\a\\x.cpp").file(0, "C:\\a\\x.cpp");
  x.xref_file(16, 0, "C:\\a\\x.cpp").namespace_record(1, "N", 0, 1).declaration(48, 1, "v", "int", 0, 2, "");
  write("x", x);
  QdbBuilder y(true);
  y.source("C:\\b\\y.cpp").file(0, "C:\\b\\y.cpp");
  y.xref_file(16, 0, "C:\\b\\y.cpp")
      .namespace_record(1, "N", 0, 1)
      .namespace_record(2, "M", 0, 2, /*stands_for=*/1)
      .declaration(48, 1, "w", "long", 0, 3, "")
      .namespace_record(3, "I", 0, 4, 0, /*enclosing=*/1);
  write("y", y);
  load();
  EXPECT_EQ(classes_.last_build_result(), 0);
  std::vector<std::string> listed;
  for (int32_t i : namespaces_.ExportNamespaceIds()) {
    std::string s = std::to_string(i) + " " + namespaces_.GetNamespaceDisplayName(i) + ":";
    for (auto& m : namespaces_.ExportNamespaceMembers(i)) s += " " + m.name;
    listed.push_back(s);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"1000 N(x.cpp): v", "1001 N(y.cpp): M = N w", "1002 M = N: M = N w",
                                              "1003 N::I:"}));
}

}  // namespace class_cases

namespace class_cases {

TEST_F(Classes, UsageFilesAreCountedAndTheirMagicRead) {
  const std::string src = kzsys::from_native((dir_ / "u.cpp").string());
  const std::string other = kzsys::from_native((dir_ / "missing.h").string());
  // The file must really exist, since the magic is read from disk. The temporary stream closes at
  // the end of this statement, so the content is complete before load().
  std::ofstream(dir_ / "u.cpp", std::ios::binary) << "\x7f\nrest";
  QdbBuilder a(true);
  a.source(src).file(0, src);
  a.xref_file(16, 0, src).xref_file(17, 1, other).class_record(1, "C", 0, 1);
  a.entry({"u", "const class C", 66, 0, 0, 0, 0, {{1, 0, 0, 3}, {1, 0, 1, 4}, {1, 0, 0, 5}}, kzanatest::int32s({0, -1})});
  a.entry({"w", "T", 71, 0, 0, 1, 0, {{1, 0, 0, 8}}});
  write("u", a);
  load();
  const uint32_t c = id("C");
  // The count includes the header that is not on disk; only its entry in the export is left with a
  // count of 0.
  EXPECT_EQ(classes_.GetUsageFileCount(c), 2u);
  auto files = classes_.ExportUsageFiles(c);
  ASSERT_EQ(files.size(), 2u);  // the missing one ends the export
  EXPECT_EQ(files[0].file, src);
  EXPECT_EQ(files[0].count, 3);
  EXPECT_EQ(files[0].magic, 1);
  EXPECT_EQ(files[1].file, other);
  EXPECT_EQ(files[1].count, 0);
}

}  // namespace class_cases

namespace class_cases {

// Each byte of a C++ database with classes, members, macros, types and
// references changed in turn: the class and namespace models and every
// report built over what loads read only inside the database.
TEST_F(Classes, EveryByteChangeBuildsOrStopsTheModelsAndReports) {
  QdbBuilder a(true);
  a.source("C:\\src\\a.cpp").file(0, "C:\\src\\a.cpp").mac_file(2, "C:\\inc\\a.h");
  a.macro(32, 0, "MAX", 0, 3, "100").macro(33, 0, "MAX", 2, 4);
  a.xref_file(16, 0, "C:\\src\\a.cpp").xref_file(17, 1, "C:\\inc\\a.h");
  a.namespace_record(1, "N", 0, 1)
      .class_record(1, "B", 1, 2, {}, {{1, "F", "x"}})
      .class_record(2, "D", 0, 5, {{1, 0, 0}})
      .declaration(48, 1, "v", "int", 0, 6, "");
  a.entry({"n", "int", 69, 0, 0, 2, 0, {{1, 0, 0, 6}}, {}, -1, 2});
  int32_t get = a.entry({"get", "int ()", 70, 0, 0, 2, 8, {{2, 1, 0, 7}}});
  a.entry({"b", "class B", 66, 0, 0, 0, 0, {{1, 0, 0, 9}, {3, 1, 1, 10}}, kzanatest::int32s({0, -1})});
  int32_t x = a.entry({"x", "int", 65, 0, 0, 0, 0, {{1, 1, 0, 11}}, kzanatest::int32s({0, -1})});
  int32_t m = a.function_entry("main", "int (void)");
  a.group(QdbBuilder::entry_sub(1, get, 0) + kzanatest::sub_item(84, kzanatest::int32s({get, 1, x})) +
          kzanatest::sub_item(86, kzanatest::int32s({m})));
  a.function(2, m, 0, {get});
  // The unchanged bytes are kept in memory so that each round starts from a good copy and differs
  // in one byte at most.
  const std::string good = a.build();
  write("a", a);
  kzanalyser::ReportText text = [](int id) { return id == 2068 || id == 2070 ? std::string("%s [%s]") : std::string(); };
  // Answers each box with 1 at once, so the sweep runs unattended.
  struct NoBoxes : kzanalyser::AnaPrompts {
    int Box(int, int, const std::string&) override { return 1; }
  } prompts;
  size_t built = 0;
  // Every position is tried with three values, hence up to 3 * good.size() loads. Export and
  // report results are not compared: the loop is about the calls returning on damaged input.
  for (size_t i = 0; i < good.size(); ++i)
    for (char v : {'\0', '\xff', '\x41'}) {
      std::string bad = good;
      bad[i] = v;
      std::ofstream(files_.out() / "a.q", std::ios::binary | std::ios::trunc) << bad;
      // The same model is reused for all rounds, so the previous databases are released before the
      // next load.
      model_.FreeAnalysisDatabases();
      // Uses files_.load directly because a refused database is a valid outcome here, while the
      // fixture's load() would fail the test.
      if (!files_.load(model_)) continue;
      // Only complete builds are counted, but a stopped one still goes through the exports below,
      // which must cope with partly filled models.
      built += classes_.last_build_result() == 0;
      for (auto& c : classes_.ExportClasses()) {
        classes_.ExportBases(c.id);
        classes_.ExportMemberFunctions(c.id);
        classes_.ExportDataMembers(c.id);
        classes_.ExportFriends(c.id);
        // File names taken from the damaged database are fed back as lookup keys, so this path too
        // meets altered strings.
        for (auto& u : classes_.ExportUsageFiles(c.id)) classes_.ExportUsagesInFile(u.file, c.id);
      }
      for (int32_t id : namespaces_.ExportNamespaceIds()) namespaces_.ExportNamespaceMembers(id);
      kzanalyser::GlobalsIndex globals;
      globals.BuildGlobalsIndex(model_);
      kzanalyser::BuildGlobalVariableReport(globals, text);
      kzanalyser::BuildConstCheckReport(globals, text);
      kzanalyser::BuildInlineCheckReport(kzanalyser::SelectInlineCandidates(model_), 100, text);
      kzanalyser::BuildStaticCheckReport(model_, kzanalyser::SelectStaticCandidates(model_), text);
      kzanalyser::BuildDuplicateFunctionReport(model_, text);
      for (auto& f : model_.functions()) {
        kzanalyser::BuildFunctionSummary(*f, text);
        kzanalyser::BuildCrossReference(*f, text, prompts);
      }
    }
  // Guards against a sweep that passes because nearly everything was refused: more than a third of
  // the tries must build.
  EXPECT_GT(built, good.size());  // most changes still build the class model
}

}  // namespace class_cases
