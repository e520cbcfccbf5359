// The analysis model loaded from databases written by each test: the file
// list, the function records and their names, the call and caller links,
// the name index, and the refusal of damaged databases.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kzanalyser/model.h"
#include "kzanalyser/paths.h"
#include "kzanatest/qdb_builder.h"
#include "kzsys/drives.h"

namespace fs = std::filesystem;
using kzanalyser::AnaFunction;
using kzanalyser::AnalysisModel;
using kzanatest::QdbBuilder;

namespace {

// Stands in for the message boxes: it keeps the ids in the order they came and drops the text, so
// a test can check which message was shown and how often. The ids pile up until a test clears
// them.
class Prompts : public kzanalyser::AnaModelPrompts {
 public:
  void ShowMessage(int id, const std::string&) override { shown.push_back(id); }
  std::vector<int> shown;
};

// Knows a single class: id 7 is "Shape", and another id gives an empty name. The second argument
// plays no part.
class Hooks : public kzanalyser::ClassModelHooks {
 public:
  std::string ClassName(int16_t id, std::string_view) override { return id == 7 ? "Shape" : ""; }
};

// Each test writes its databases into a folder of its own with write(), runs load() and then looks
// at the model. A database must go through write() to count as part of the project, because that
// is where its source is noted.
class Model : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, so two tests do not see each other's databases.
    // The folder is emptied first, or files left by an earlier run would be listed as well.
    dir_ = fs::current_path() / ("model_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    model_.SetOutputFolder(kzsys::from_native(dir_.string()));
  }
  // Writing "a.q" also notes "C:\src\a.c", the source from which load() derives the database's
  // name. The stream is a temporary, so the file is closed and complete when the statement ends.
  // Writing the same name twice would note its source twice.
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    sources_.push_back("C:\\src\\" + kzanalyser::RemoveExtension(name) + ".c");
  }
  // Runs the steps in the order they depend on each other and returns the loader's result, 0 or
  // -1. After a failure the later steps are skipped, so the tests see the model just as the loader
  // left it.
  int load() {
    model_.SetDatabasePathsFromSources(sources_);
    int r = model_.LoadAnalysisDatabases();
    if (r == 0) {
      // Parameters join the names before the calls are linked, because a call picks its overload
      // by that text. The caller lists come last, as they mirror the finished links.
      model_.AppendParameterTexts();
      model_.LinkFunctionCalls();
      model_.BuildCallerLists();
    }
    return r;
  }
  // Returns the first record with exactly this name, in the model's order, or null. Where two
  // databases define the same name, the later one can't be reached this way. The pointer belongs
  // to the model and is void after the records are freed.
  AnaFunction* fn(const std::string& name) {
    for (auto& f : model_.functions())
      if (f->name == name) return f.get();
    return nullptr;
  }
  // Keeps the order of the links, so comparing the result with a list checks the order as well as
  // the names.
  static std::vector<std::string> names(const std::vector<AnaFunction*>& links) {
    std::vector<std::string> v;
    for (AnaFunction* f : links) v.push_back(f->name);
    return v;
  }
  fs::path dir_;
  std::vector<std::string> sources_;
  Prompts prompts_;
  Hooks hooks_;
  // Declared after hooks_ and prompts_ because it is given their addresses. Members are destroyed
  // in reverse order, so both outlive the model.
  AnalysisModel model_{&hooks_, &prompts_};
};

TEST_F(Model, CDatabaseSharesOneExternalRecordAndIgnoresRepeatedCalls) {
  QdbBuilder b;
  b.source("a.c").file(0, "a.c");
  int32_t main_e = b.function_entry("main"), f_e = b.function_entry("f"), g_e = b.function_entry("g");
  // The calls list g before f although f's entry was made first; the links must follow the calls.
  // f has an entry but no function of its own, which makes it external, and the second call from g
  // to f must not add a link.
  b.function(1, main_e, 0, {g_e, f_e}).function(2, g_e, 0, {f_e, f_e});
  write("a.q", b.build());
  ASSERT_EQ(load(), 0);
  // The three are main, g and one f shared by both callers.
  ASSERT_EQ(model_.functions().size(), 3u);
  AnaFunction* f = fn("f");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->flags, AnaFunction::kExternal);
  EXPECT_EQ(f->file, nullptr);
  EXPECT_EQ(names(fn("main")->callees), (std::vector<std::string>{"g", "f"}));
  EXPECT_EQ(names(fn("g")->callees), (std::vector<std::string>{"f"}));
  EXPECT_EQ(names(f->callers), (std::vector<std::string>{"main", "g"}));
  EXPECT_EQ(names(fn("g")->callers), (std::vector<std::string>{"main"}));
  EXPECT_EQ(model_.files()[0]->db_name, "a.q");
  EXPECT_EQ(fn("main")->source_name, "a.c");
  // One database gets the smallest table, the same 101 that BucketCountFor gives for 0 and 100.
  EXPECT_EQ(model_.buckets().size(), 101u);
}

// Enough records to fill the first block and more than one of the larger
// ones after it; the same again after a free.
TEST_F(Model, RecordsAcrossBlocksKeepTheirNamesAndLinks) {
  constexpr int kCount = 8000;
  QdbBuilder b;
  b.source("a.c").file(0, "a.c");
  std::vector<int32_t> entries;
  // One entry more than there are functions: the last, "ext", is called but not defined.
  for (int i = 0; i <= kCount; ++i) entries.push_back(b.function_entry(i < kCount ? "fn_" + std::to_string(i) : "ext"));
  // The functions form a chain, fn_0 calling fn_1 and so on, until fn_7999 calls "ext". Each link
  // then has exactly one right answer, the next record.
  for (int i = 0; i < kCount; ++i) b.function(i + 1, entries[static_cast<size_t>(i)], 0, {entries[static_cast<size_t>(i) + 1]});
  write("a.q", b.build());
  // The second round loads the same file after the free at the end of the first, so it would show
  // records or links left behind.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(load(), 0);
    // Inside this loop fs is the function list and hides the filesystem alias.
    const auto& fs = model_.functions();
    ASSERT_EQ(fs.size(), static_cast<size_t>(kCount) + 1);
    for (int i = 0; i < kCount; ++i) {
      const AnaFunction& f = *fs[static_cast<size_t>(i)];
      ASSERT_EQ(f.name, "fn_" + std::to_string(i));
      ASSERT_EQ(f.callees.size(), 1u);
      // Compares addresses, not names: the link must lead to the record in the list itself.
      ASSERT_EQ(f.callees[0], fs[static_cast<size_t>(i) + 1].get());
      // Nothing calls fn_0; every later function is called by the one before it.
      ASSERT_EQ(f.callers.size(), i == 0 ? 0u : 1u);
    }
    EXPECT_EQ(fs.back()->name, "ext");
    EXPECT_EQ(fs.back()->flags, AnaFunction::kExternal);
    model_.FreeAnalysisDatabases();
    EXPECT_TRUE(model_.functions().empty());
  }
}

TEST_F(Model, OnlyTheProjectsDatabasesAreRead) {
  QdbBuilder b;
  b.file(0, "a.c").function(1, b.function_entry("main"), 0, {});
  // Written directly and not through write(), so neither this file nor the next is tied to a
  // source of the project.
  std::ofstream(dir_ / "other.q", std::ios::binary) << b.build();
  std::ofstream(dir_ / "short.q", std::ios::binary) << std::string(31, '\0');
  // The one source has no database in the folder. The load fails without a message, and the 31
  // zero bytes of short.q bring no complaint about damage either.
  sources_ = {"C:\\src\\nothere.c"};
  EXPECT_EQ(load(), -1);
  EXPECT_TRUE(prompts_.shown.empty());
  EXPECT_TRUE(model_.functions().empty());
}

// Differs from a folder that can be listed but holds nothing for the project: both give -1, but
// only this one shows a message.
TEST_F(Model, FolderThatCannotBeListedShowsItsMessage) {
  model_.SetOutputFolder(kzsys::from_native((dir_ / "missing").string()));
  EXPECT_EQ(load(), -1);
  EXPECT_EQ(prompts_.shown, (std::vector<int>{kzanalyser::kMsgNoDatabases}));
}

TEST_F(Model, GroupsWithoutEntryAddNothingAndTwoEntriesAddTheFirst) {
  QdbBuilder b;
  b.file(0, "a.c");
  int32_t x = b.function_entry("x"), y = b.function_entry("y");
  // The first group holds no entry and yields no record. The second holds x and then y, and only x
  // becomes a function. The kind65 item comes back as the flag on the file's record.
  b.group("").group(QdbBuilder::entry_sub(1, x, 0) + QdbBuilder::entry_sub(2, y, 0)).kind65();
  write("a.q", b.build());
  ASSERT_EQ(load(), 0);
  ASSERT_EQ(model_.functions().size(), 1u);
  EXPECT_EQ(model_.functions()[0]->name, "x");
  EXPECT_EQ(model_.files()[0]->has_kind65, 1);
}

TEST_F(Model, UnmangledCppOverloadsGetTheirParameterTexts) {
  QdbBuilder b(true);
  b.source("s.cpp").file(0, "s.cpp");
  int32_t f1 = b.function_entry("f", "void (int)"), f2 = b.function_entry("f", "void (char)");
  int32_t g = b.function_entry("g", "int (void)");
  // This entry carries 0x08, and its function keeps the bare name "cfun" although its type lists a
  // parameter.
  int32_t c = b.entry({"cfun", "int (int)", 0, 0, 0x08});
  // g calls the second overload. A match by the bare name f could stop at f(int), which comes
  // first.
  b.function(1, f1, 0, {}).function(2, f2, 0, {}).function(3, g, 0, {f2}).function(4, c, 0, {});
  write("s.q", b.build());
  ASSERT_EQ(load(), 0);
  std::vector<std::string> got;
  for (auto& f : model_.functions()) got.push_back(f->name);
  EXPECT_EQ(got, (std::vector<std::string>{"f(int)", "f(char)", "g(void)", "cfun"}));
  // The call names the overload by its parameters.
  EXPECT_EQ(names(fn("g(void)")->callees), (std::vector<std::string>{"f(char)"}));
  // The qualified name gains the parameters too, not just the display name.
  EXPECT_EQ(fn("f(int)")->qualified_name, "f(int)");
}

TEST_F(Model, FileLocalFunctionIsNotChosenFromAnotherDatabase) {
  // The static h lies in a.q, which is read before b.q, so a search that took the first h would
  // link main to the wrong one.
  QdbBuilder a, b, c;
  a.source("a.c").file(0, "a.c");
  a.function(1, a.entry({"h", "int ()", 0, 2}), 0, {});  // static h
  b.source("b.c").file(0, "b.c");
  b.function(1, b.function_entry("h"), 0, {});  // global h
  c.source("c.c").file(0, "c.c");
  int32_t h = c.function_entry("h");
  c.function(1, c.function_entry("main"), 0, {h});
  write("a.q", a.build());
  write("b.q", b.build());
  write("c.q", c.build());
  ASSERT_EQ(load(), 0);
  AnaFunction* m = fn("main");
  ASSERT_EQ(m->callees.size(), 1u);
  // Both candidates are called h, so the database name has to tell them apart.
  EXPECT_EQ(m->callees[0]->file->db_name, "b.q");
  // Record 0 is the h of a.q, since databases are read in the order of their names.
  EXPECT_EQ(model_.IsFunctionStatic(*model_.functions()[0]), 1);
}

TEST_F(Model, LongNamesThatShareTheirStartLinkToTheirOwnRecords) {
  // The two names agree in their first 26 characters and have the same length. The third name
  // called below is the first one without its last letter, so comparing only a part, or only as
  // far as the shorter name goes, would link to the wrong record.
  const std::string one = "function_with_a_long_name_one", two = "function_with_a_long_name_two";
  QdbBuilder a, b, c;
  a.source("a.c").file(0, "a.c");
  a.function(1, a.function_entry(one), 0, {}).function(2, a.function_entry(two), 0, {});
  b.source("b.c").file(0, "b.c");
  b.function(1, b.function_entry("main"), 0,
             {b.function_entry(two), b.function_entry(one), b.function_entry("function_with_a_long_name_on")});
  c.source("c.c").file(0, "c.c");
  // Calls the same function twice from a third database, which must give one link and one caller.
  c.function(1, c.function_entry("x"), 0, {c.function_entry(one), c.function_entry(one)});
  write("a.q", a.build());
  write("b.q", b.build());
  write("c.q", c.build());
  ASSERT_EQ(load(), 0);
  AnaFunction* m = fn("main");
  ASSERT_EQ(m->callees.size(), 3u);
  EXPECT_EQ(names(m->callees), (std::vector<std::string>{two, one, "function_with_a_long_name_on"}));
  EXPECT_EQ(m->callees[0]->file->db_name, "a.q");
  EXPECT_EQ(m->callees[1]->file->db_name, "a.q");
  // No database defines the shortened name, so it gets an external record instead of joining the
  // longer one.
  EXPECT_EQ(m->callees[2]->flags, AnaFunction::kExternal);
  EXPECT_EQ(names(fn("x")->callees), (std::vector<std::string>{one}));
  EXPECT_EQ(names(fn(one)->callers), (std::vector<std::string>{"main", "x"}));
  // Built again over the lists there: nothing is added twice.
  model_.BuildCallerLists();
  EXPECT_EQ(names(fn(one)->callers), (std::vector<std::string>{"main", "x"}));
  EXPECT_EQ(names(fn(two)->callers), (std::vector<std::string>{"main"}));
}

TEST_F(Model, FunctionInIncludedFileKeepsItsUnit) {
  QdbBuilder b;
  b.source("a.c").file(0, "a.c").file(3, "inc.h");
  // The function is placed in file 3, the header, while the unit's own source is file 0. The
  // record therefore needs both names: source_name follows the function and unit_source_name the
  // compiled file.
  b.function(1, b.function_entry("inl"), 3, {});
  write("a.q", b.build());
  ASSERT_EQ(load(), 0);
  const AnaFunction& f = *model_.functions()[0];
  EXPECT_EQ(f.source_name, "inc.h");
  EXPECT_EQ(f.unit_source_name, "a.c");
  EXPECT_EQ(f.in_included_file, 1);
  EXPECT_EQ(f.main_file_name, "a.c");
}

// A call without parameter text where an earlier caller's call had one:
// its key is its name (h is found in the other database).
TEST_F(Model, EachCallHasItsOwnParameterText) {
  QdbBuilder b(true);
  b.source("s.cpp").file(0, "s.cpp");
  int32_t f = b.function_entry("f", "void (char)"), h = b.function_entry("h", "int");
  int32_t g1 = b.function_entry("g1", "int (void)"), g2 = b.function_entry("g2", "int (void)");
  // g1 calls h before f and g2 calls h after f. In g2 a text left over from f would turn the key
  // into "h(char)", which matches nothing and would create an external record.
  b.function(1, f, 0, {}).function(2, g1, 0, {h, f}).function(3, g2, 0, {f, h});
  write("s.q", b.build());
  QdbBuilder t(true);
  t.source("t.cpp").file(0, "t.cpp");
  t.function(1, t.function_entry("h", "int"), 0, {});
  write("t.q", t.build());
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(names(fn("g1(void)")->callees), (std::vector<std::string>{"h", "f(char)"}));
  EXPECT_EQ(names(fn("g2(void)")->callees), (std::vector<std::string>{"f(char)", "h"}));
  // The four are f, g1 and g2 from s.q and h from t.q.
  EXPECT_EQ(model_.functions().size(), 4u);  // no external record
}

TEST_F(Model, MembersAndMangledNames) {
  QdbBuilder b(true);
  b.source("s.cpp").file(0, "s.cpp");
  // The last two values are the class id and the virtual mark, read back below as 7 and 1. The id
  // goes through the class hook, which is where "Shape::" comes from.
  int32_t area = b.entry({"area", "int (void)", 70, 0, 0, 7, 1});
  // With 0x10 the entry's name counts as mangled: "f__Fi" is kept as the raw name and shown as
  // "f(int)".
  int32_t mangled = b.entry({"f__Fi", "int (int)", 0, 0, 0x10});
  int32_t main_e = b.function_entry("main", "int (void)");
  b.function(1, area, 0, {}).function(2, mangled, 0, {}).function(3, main_e, 0, {area, mangled, area});
  write("s.q", b.build());
  ASSERT_EQ(load(), 0);
  const AnaFunction& a = *model_.functions()[0];
  EXPECT_EQ(a.name, "Shape::area(void)");
  EXPECT_EQ(a.class_id, 7);
  EXPECT_EQ(a.is_virtual, 1);
  const AnaFunction& m = *model_.functions()[1];
  EXPECT_EQ(m.name, "f(int)");
  EXPECT_EQ(m.raw_name, "f__Fi");
  EXPECT_EQ(m.is_mangled, 1);
  // The key of a mangled function is its raw name, not the readable one, so changing how names are
  // displayed must not change the key.
  EXPECT_EQ(m.key(), "f__Fi");
  // The member is found by its class and parameters, the mangled function
  // by its entry; the repeated call adds no link.
  const AnaFunction& caller = *model_.functions()[2];
  ASSERT_EQ(caller.callees.size(), 2u);
  EXPECT_EQ(caller.callees[0], &a);
  EXPECT_EQ(caller.callees[1], &m);
  // Both functions that main calls were found, so no external record joined the three.
  EXPECT_EQ(model_.functions().size(), 3u);
}

TEST_F(Model, ReindexKeepsRecordsAndLeavesExternalsOut) {
  QdbBuilder b;
  b.file(0, "a.c");
  b.function(1, b.function_entry("main"), 0, {b.function_entry("ext")});
  write("a.q", b.build());
  ASSERT_EQ(load(), 0);
  ASSERT_EQ(model_.functions().size(), 2u);
  // Kept to show that the rebuild leaves the record at the same address; links to it would
  // otherwise dangle.
  const AnaFunction* before = model_.functions()[0].get();
  ASSERT_EQ(model_.ReindexAnalysisDatabases(), 0);
  EXPECT_EQ(model_.functions()[0].get(), before);
  size_t indexed = 0;
  // A bucket holds one record in first and further ones in its chain, so both must be counted. Of
  // the two records here only main is indexed; "ext" is not.
  for (const auto& bucket : model_.buckets()) indexed += (bucket.first != nullptr) + bucket.chain.size();
  EXPECT_EQ(indexed, 1u);
  model_.FreeAnalysisDatabases();
  EXPECT_TRUE(model_.functions().empty());
  EXPECT_TRUE(model_.files().empty());
}

TEST(ModelIndex, HashAndBucketCounts) {
  EXPECT_EQ(kzanalyser::HashFunctionName("", 101), 0u);
  // Bytes count as signed: 0xFF is -1, its remainder is -1, and the result is made positive at the
  // end, giving 1.
  EXPECT_EQ(kzanalyser::HashFunctionName("\xff", 101), 1u);
  // 97 * 256 - 1 is 24831, and 24831 % 101 is 86. As an unsigned byte, 0xFF would give another
  // bucket.
  EXPECT_EQ(kzanalyser::HashFunctionName("a\xff", 101), 86u);
  EXPECT_EQ(kzanalyser::HashFunctionName("ab", 101), static_cast<uint32_t>((97 * 256 + 98) % 101));
  // Long names, wide tables and a late byte of 0x80 or more follow the
  // step-by-step rule.
  auto steps = [](std::string_view key, int32_t size) {
    int32_t h = 0;
    // The remainder keeps the sign of what is divided, so h may be negative between steps. The
    // sign is dropped only after the last byte; dropping it earlier would give other results.
    for (char ch : key) h = (h * 256 + static_cast<int8_t>(ch)) % size;
    return static_cast<uint32_t>(h < 0 ? -h : h);
  };
  const std::string long_name = "Namespace::Class::a_rather_long_member_function_name(int, char*)";
  // With the largest size h is at most 8388592 in magnitude, so h * 256 plus a byte stays just
  // inside the 32-bit range. Size 1 must put every key in bucket 0.
  for (int32_t size : {1, 101, 1001, 65521, 8388593})  // h * 256 + c fits in 32 bits
    for (const std::string& key : {long_name, long_name + "\x81", "\x90" + long_name, std::string(300, 'z')})
      EXPECT_EQ(kzanalyser::HashFunctionName(key, size), steps(key, size)) << size << " " << key;
  // The pairs sit on both sides of the steps: 100 still gives 101 while 101 gives 131, and above
  // 1000 the count stays at 1001 however many there are.
  const std::map<size_t, int32_t> counts = {{0, 101}, {100, 101}, {101, 131}, {1000, 1001}, {1001, 1001}, {5000, 1001}};
  for (auto [n, want] : counts) EXPECT_EQ(kzanalyser::BucketCountFor(n), want) << n;
}

TEST_F(Model, ThousandAndOneDatabasesUseTheLargestIndex) {
  // Each database holds one function with a name of its own, so the number of records equals the
  // number of databases.
  for (int i = 0; i < 1001; ++i) {
    QdbBuilder b;
    b.file(0, "s.c").function(1, b.function_entry("f" + std::to_string(i)), 0, {});
    write("s" + std::to_string(i) + ".q", b.build());
  }
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(model_.buckets().size(), 1001u);
  EXPECT_EQ(model_.functions().size(), 1001u);
  // The folder is read in byte order of its names.
  EXPECT_EQ(model_.files()[1]->db_name, "s1.q");
  // '.' is a smaller byte than '0', so "s1.q" comes before "s10.q", and "s2.q" follows all names
  // that begin with "s1".
  EXPECT_EQ(model_.files()[2]->db_name, "s10.q");
}

// Every damage refuses the load with message 2062 and leaves no model.
TEST_F(Model, DamagedDatabasesAreRefused) {
  QdbBuilder ok;
  ok.file(0, "a.c");
  int32_t m = ok.function_entry("main");
  // main calls itself, so the sound database also has a call entry for the damaged ones to vary.
  ok.function(1, m, 0, {m});
  std::string good = ok.build();
  std::string mac = ok.mac(), xre = ok.xre(), grf = ok.grf();
  // Keeps the first two records sound and replaces only the last, so a refusal can come from
  // nothing but the replaced part.
  auto with_grf = [&](const std::string& g) { return ok.assemble(mac, xre, g); };
  using kzanatest::int32s;
  using kzanatest::item;
  using kzanatest::sub_item;
  // Each case breaks one rule. Lengths claim more than is there, such as 100000 over 40 bytes or
  // 4000 over 16; offsets miss the entries by lying too far out (90000), inside a head (4) or
  // below zero (-8); the others lack an end mark or are too short.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"zero length before the end", good.substr(0, 8) + int32s({0}) + "#mac" + good.substr(8)},
      {"record past the end", good.substr(0, 8) + int32s({100000}) + "#mac" + std::string(40, '\0')},
      {"no terminator", good.substr(0, good.size() - 8)},
      {"item past its record", with_grf(int32s({4000, 64}) + std::string(16, '\0'))},
      {"sub-item past its item", with_grf(item(64, int32s({400, 81}) + std::string(8, '\0')) + int32s({0}))},
      {"name entry outside #xre", with_grf(item(64, QdbBuilder::entry_sub(1, 90000, 0) + int32s({0})) + int32s({0}))},
      {"name entry inside a head", with_grf(item(64, QdbBuilder::entry_sub(1, 4, 0) + int32s({0})) + int32s({0}))},
      {"call entry outside #xre",
       with_grf(item(64, QdbBuilder::entry_sub(1, m, 0) + sub_item(86, int32s({-8})) + int32s({0})) + int32s({0}))},
      {"short function entry", with_grf(item(64, sub_item(81, int32s({1, m})) + int32s({0})) + int32s({0}))},
      {"file name without its end", with_grf(item(1, sub_item(0, int32s({0}) + "abcd")) + int32s({0}))},
  };
  for (const Case& c : cases) {
    // Folder, sources and messages start afresh for each case, so the single message expected
    // below belongs to that case alone.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    sources_.clear();
    prompts_.shown.clear();
    // The sound database is read first and its records are taken in before the damage is met. The
    // empty lists below show that these are dropped as well, not only those of b.q.
    write("a.q", good);
    write("b.q", c.bytes);
    EXPECT_EQ(load(), -1) << c.what;
    EXPECT_EQ(prompts_.shown, (std::vector<int>{kzanalyser::kMsgDamaged})) << c.what;
    EXPECT_TRUE(model_.functions().empty()) << c.what;
    EXPECT_TRUE(model_.files().empty()) << c.what;
  }
}

TEST(ModelFiles, ReadFileBlockFailsWithoutBuffer) {
  // A descriptor that can't be read gives no buffer at all, so callers can test for null.
  EXPECT_EQ(kzanalyser::ReadFileBlock(-1, 16, 0), nullptr);
  fs::path p = fs::current_path() / "block.bin";
  std::ofstream(p, std::ios::binary) << "abcdef";
  int fd = ::open(p.c_str(), O_RDONLY);
  // From offset 2 only 4 of the 10 bytes asked for exist.
  auto b = kzanalyser::ReadFileBlock(fd, 10, 2);  // a short read is no error
  ::close(fd);
  ASSERT_NE(b, nullptr);
  // Compared as a C string, so a zero byte must follow the four bytes that were read.
  EXPECT_STREQ(b.get(), "cdef");
}

TEST(ModelPaths, SourcePathInfo) {
  struct Case {
    const char* path;
    int kind_in, kind;
    const char* name;
    const char* base;
  } cases[] = {
      {"C:\\src\\main.C", -1, 1, "main.C", "main"},
      {"C:\\inc\\a.b.hpp", -1, 2, "a.b.hpp", "a.b"},
      {"plain.cpp", -1, 0, "plain.cpp", "plain"},
      {"C:\\src\\README", -1, 5, "README", "README"},
      {"C:\\x\\any.txt", 3, 3, "any.txt", "any"},
      {"C:\\p\\w.PRJ", -1, 4, "w.PRJ", "w"},
  };
  // A kind of -1 is worked out from the extension, in which ".PRJ" gives 4, and a name without
  // extension gets 5. Another kind is kept as given: "any.txt" stays 3. The base name loses only
  // its last extension, so "a.b.hpp" becomes "a.b".
  for (const Case& c : cases) {
    kzanalyser::CSourcePathInfo info(c.path, c.kind_in);
    EXPECT_EQ(info.kind, c.kind) << c.path;
    EXPECT_EQ(info.file_name, c.name) << c.path;
    EXPECT_EQ(info.GetBaseName(), c.base) << c.path;
  }
}

}  // namespace

namespace {

// Every single-byte change of a database (to 0, to 0xFF, to a small
// length) either loads or is refused as damage; nothing is read outside the
// file (checked by the sanitizer builds).
TEST_F(Model, EveryByteChangeLoadsOrIsRefused) {
  QdbBuilder b(true);
  b.source("s.cpp").file(0, "s.cpp").file(1, "s.h");
  int32_t area = b.entry({"area", "int (void)", 70, 0, 0, 7, 1});
  int32_t f = b.entry({"f__Fi", "int (int)", 0, 0, 0x10});
  int32_t m = b.function_entry("main", "int (void)");
  // The calls form loops: area calls f, f calls main, and main calls area, f and itself. The walk
  // over the call depths below has to end in spite of that.
  b.function(1, area, 1, {f}).function(2, f, 0, {m}).function(3, m, 0, {area, f, m}).kind65();
  const std::string good = b.build();
  // Written once through write() to note the source. The loop then overwrites the file directly,
  // since noting the source on each pass would make the list grow.
  write("s.q", good);
  for (size_t i = 0; i < good.size(); ++i)
    for (char v : {'\0', '\xff', '\x09'}) {
      // Starts from the sound bytes each time, so exactly one byte is altered.
      std::string bad = good;
      bad[i] = v;
      std::ofstream(dir_ / "s.q", std::ios::binary | std::ios::trunc) << bad;
      prompts_.shown.clear();
      int r = load();
      ASSERT_TRUE(r == 0 || r == -1) << i;
      if (r == 0) {
        // A changed byte may still load but with other links, so the links are followed too. The
        // depths are reset first and then worked out for each function.
        kzanalyser::ResetCallDepths(model_);
        for (auto& fn : model_.functions()) fn->depth = kzanalyser::ComputeCallDepth(model_, *fn);
      } else {
        EXPECT_TRUE(model_.functions().empty()) << i;
      }
      // Runs after a refused load as well, so each pass begins with an empty model.
      model_.FreeAnalysisDatabases();
    }
}

}  // namespace

namespace {

TEST_F(Model, FunctionSourceFilesOfTheProject) {
  QdbBuilder a(true), h(true);
  a.source("C:\\p\\a.cpp").file(0, "C:\\p\\a.cpp").file(1, "C:/p/x.h");
  int32_t m = a.function_entry("main", "int (void)"), g = a.function_entry("g", "int (void)");
  int32_t inl = a.function_entry("inl", "int (void)"), r = a.function_entry("r", "int (void)");
  // main and g lie in the source and inl in the header. g and r call each other and r calls
  // itself, so following the calls meets a loop.
  a.function(1, m, 0, {g, inl}).function(2, g, 0, {r}).function(3, inl, 1, {}).function(4, r, 0, {r, g});
  write("a.q", a.build());
  h.source("C:\\p\\b.cpp").file(0, "C:\\p\\b.cpp");
  h.function(1, h.function_entry("other", "int (void)"), 0, {});
  write("b.q", h.build());
  ASSERT_EQ(load(), 0);
  // The case and slashes differ on purpose from those in the databases: "C:/p/x.h" there,
  // "C:\p\x.h" here and "C:\P\X.H" among the includes all have to count as one file.
  std::vector<kzanalyser::CSourcePathInfo> members = {{"C:\\P\\A.cpp", -1}, {"C:\\p\\x.h", -1},
                                                       {"C:\\p\\b.cpp", -1}, {"C:\\p\\c.cpp", -1}};
  // Only c.cpp is recorded as including the header, so c.cpp stands for inl, although the function
  // was found in the database of a.cpp.
  std::vector<kzanalyser::IncludeRecord> includes = {{"C:\\p\\c.cpp", {"C:\\P\\X.H"}}};
  // Hides the fixture's names() in this test; this one takes the project's files instead of
  // functions.
  auto names = [](const std::vector<const kzanalyser::CSourcePathInfo*>& v) {
    std::vector<std::string> n;
    for (auto* m : v) n.push_back(m->file_name);
    return n;
  };
  // With no starting function all records count. The result follows the records, not the members:
  // inl comes before other, so c.cpp precedes b.cpp.
  EXPECT_EQ(names(kzanalyser::CollectFunctionSourceFiles(model_, members, includes, nullptr, false)),
            (std::vector<std::string>{"A.cpp", "c.cpp", "b.cpp"}));
  AnaFunction* main_fn = fn("main(void)");
  ASSERT_NE(main_fn, nullptr);
  // Starting at main without following its calls leaves only the file that holds main.
  EXPECT_EQ(names(kzanalyser::CollectFunctionSourceFiles(model_, members, includes, main_fn, false)),
            (std::vector<std::string>{"A.cpp"}));
  // Following the calls reaches the header's function (its including
  // source); g and r call each other and are left out.
  EXPECT_EQ(names(kzanalyser::CollectFunctionSourceFiles(model_, members, includes, main_fn, true)),
            (std::vector<std::string>{"A.cpp", "c.cpp"}));
}

}  // namespace

// A database knows its includes when every file of its "#mac" list is in
// the trace's list; a damaged list counts as not knowing them.
TEST(DatabaseIncludes, EveryListedFileMustBeInTheTrace) {
  const std::vector<std::string> trace = {"C:\\P\\X.H", "C:\\p\\y.h"};
  const QdbBuilder two = QdbBuilder().source("C:\\p\\a.c").mac_file(1, "C:\\p\\x.h").mac_file(2, "C:\\p\\y.h");
  const std::string good = two.mac();
  // Puts another file list into an otherwise sound database.
  auto with_mac = [&](const std::string& mac) { return two.assemble(mac, two.xre(), two.grf()); };
  // Overwrites four bytes of a copy of the list with v, lowest byte first: 0x10000 is stored as 0,
  // 0, 1, 0.
  auto patched = [&](size_t at, uint32_t v) {
    std::string m = good;
    for (int i = 0; i < 4; ++i) m[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return with_mac(m);
  };
  // The source's entry is at 8; its length is the word there.
  const uint32_t source_entry = kzana::get_le32(good.data() + 8);
  // Entries lie one after another, so the first include begins where the source's entry ends.
  const size_t first_include = 8 + source_entry;
  struct Case {
    const char* what;
    std::string db;
    int known;
  } cases[] = {
      {"both listed, without case", two.build(), 1},
      {"one not in the trace", QdbBuilder().source("a.c").mac_file(1, "C:\\p\\z.h").build(), 0},
      {"no include listed", QdbBuilder().source("a.c").build(), 1},
      {"an empty file list", with_mac(kzanatest::int32s({0})), 1},
      {"no #mac record", kzanatest::record("#C  ", "") + kzanatest::int32s({0}) + "####", 0},
      {"the source entry's length past the record", patched(8, 0x7FFFFFF0), 0},
      {"an include entry's length past the record", patched(first_include, 0x10000), 0},
      {"an include entry shorter than its head", patched(first_include, 8), 0},
  };
  // An empty list counts as known because no file in it can be missing from the trace, while a
  // database without the list at all does not.
  for (const Case& c : cases) EXPECT_EQ(kzanalyser::DatabaseIncludesKnown(c.db, trace), c.known) << c.what;
  // A name without its end inside the entry.
  std::string cut = good;
  const size_t name = first_include + 12;
  // Fills the name up to the end of its entry, which removes its closing zero. The search for the
  // end must stop there and not run on into the next entry.
  for (size_t i = name; i < first_include + kzana::get_le32(good.data() + first_include); ++i) cut[i] = 'x';
  EXPECT_EQ(kzanalyser::DatabaseIncludesKnown(with_mac(cut), trace), 0);
}

TEST(DatabaseIncludes, NativeNamesAreTakenAsTheirDrivePaths) {
  // The folder is not created here; the drive setting only has to match the start of the name.
  const std::string root = (fs::temp_directory_path() / "anainc").string();
  ::setenv("KZSUITE_DRIVES", ("C=" + root).c_str(), 1);
  // The mapped root becomes the drive again, and the carriage return left at the end of a line is
  // dropped.
  EXPECT_EQ(kzanalyser::IncludeNameOf(root + "/p/x.h\r"), "C:\\p\\x.h");
  // A name that already has a drive keeps it; only its slashes and the "." step are tidied.
  EXPECT_EQ(kzanalyser::IncludeNameOf("C:/p/./x.h"), "C:\\p\\x.h");
  ::unsetenv("KZSUITE_DRIVES");
}
