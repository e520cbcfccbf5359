// The global variable index over two databases, and the file error ids.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kzanalyser/globals.h"
#include "kzanalyser/model.h"
#include "kzanatest/qdb_builder.h"
#include "kzsys/drives.h"

namespace fs = std::filesystem;

namespace globals_cases {

using kzanatest::QdbBuilder;

// Packs one 32-bit value as the trailing bytes of an entry; the first test reads it back through
// last_value.
std::string int32_tail(int32_t v) { return kzanatest::int32s({v}); }

// Each pair in an entry is a reference's kind and the function it sits in, with 0 for outside any
// function. The variable inside has just {2, 1}, a use within function 1, so it gets no row; v
// appears because of its references with function 0.
TEST(GlobalsIndex, MergesAcrossDatabasesAndSkipsVariablesUsedOnlyInFunctions) {
  fs::path dir = fs::current_path() / "globals_Merge";
  fs::remove_all(dir);
  fs::create_directories(dir);
  QdbBuilder a;
  a.source("a.c").file(0, "a.c");
  int32_t main_a = a.function_entry("main"), f_a = a.function_entry("f");
  a.entry({"g", "int", 66, 0x0C, 0, 0, 0, {{1, 0}, {2, 1}, {3, 2}}, int32_tail(7)});
  a.entry({"v", "char *", 66, 0, 0, 0, 0, {{3, 0}}, int32_tail(-1)});
  a.function(1, main_a, 0, {}).function(2, f_a, 0, {});
  QdbBuilder b;
  b.source("b.c").file(0, "b.c");
  int32_t main_b = b.function_entry("main"), h_b = b.function_entry("h");
  b.entry({"inside", "int", 66, 0, 0, 0, 0, {{2, 1}}, int32_tail(3)});
  b.entry({"g", "int", 66, 0x10, 0, 0, 0, {{1, 0}, {1, 1}, {1, 1}, {1, 2}}, int32_tail(9)});
  b.entry({"v", "char *", 66, 0, 0, 0, 0, {{1, 0}, {2, 2}}, int32_tail(5)});
  b.function(1, main_b, 0, {}).function(2, h_b, 0, {});
  std::ofstream(dir / "a.q", std::ios::binary) << a.build();
  std::ofstream(dir / "b.q", std::ios::binary) << b.build();

  kzanalyser::AnalysisModel model;
  model.SetOutputFolder(kzsys::from_native(dir.string()));
  // The databases are found by the sources' base names in the output folder: C:\src\a.c leads to
  // a.q there.
  model.SetDatabasePathsFromSources({"C:\\src\\a.c", "C:\\src\\b.c"});
  ASSERT_EQ(model.LoadAndLinkAnalysis(), 1);
  kzanalyser::GlobalsIndex index;
  index.BuildGlobalsIndex(model);
  ASSERT_EQ(index.entries().size(), 2u);
  const auto& g = index.entries()[0];
  EXPECT_EQ(g.name, "g");
  EXPECT_EQ(g.type_text, "int");
  EXPECT_EQ(g.written, 1);
  // The flags of both entries are united: a.q holds 0x0C, b.q holds 0x10, and all three flags come
  // out set.
  EXPECT_EQ((std::vector<int>{g.flag3, g.flag4, g.flag2}), (std::vector<int>{1, 1, 1}));
  // Kinds are counted over both databases: 1 occurs once in a.q and four times in b.q, which makes
  // 5, while 2 and 3 occur once each.
  EXPECT_EQ((std::vector<int>{g.kind3_count, g.kind1_count, g.kind2_count}), (std::vector<int>{1, 5, 1}));
  // The first database's 7 stays although b.q says 9. For v below, the -1 in a.q gives way to the
  // 5 in b.q.
  EXPECT_EQ(g.last_value, 7);
  // Function 0 adds no name, and main is listed once though both databases refer to it.
  EXPECT_EQ(g.function_names, (std::vector<std::string_view>{"main", "f", "h"}));
  const auto& v = index.entries()[1];
  EXPECT_EQ(v.name, "v");
  EXPECT_EQ(v.written, 1);
  EXPECT_EQ(v.last_value, 5);
  EXPECT_EQ((std::vector<int>{v.kind3_count, v.kind1_count, v.kind2_count}), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(v.function_names, (std::vector<std::string_view>{"h"}));
  index.FreeGlobalsIndex();
  EXPECT_TRUE(index.empty());
}

// The first set runs on from 2232 by cause. The second is in pieces: 0 and 1 give 2352 and 2353, 2
// to 9 lie at 2361 to 2368, and 10 to 14 at 2354 to 2358. A cause outside 0 to 14 gives 0.
TEST(FileErrorTexts, BothSetsByCause) {
  const struct {
    int cause, first, second;
  } rows[] = {{0, 2232, 2352}, {1, 2233, 2353}, {2, 2234, 2361}, {9, 2241, 2368},
              {10, 2242, 2354}, {14, 2246, 2358}, {15, 0, 0}, {-1, 0, 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(kzanalyser::FileErrorTextId(r.cause, false), r.first) << r.cause;
    EXPECT_EQ(kzanalyser::FileErrorTextId(r.cause, true), r.second) << r.cause;
  }
  EXPECT_EQ(kzanalyser::FormatFileErrorText(9, "C:\\x.txt", "Seek failed on %1."), "Seek failed on C:\\x.txt.");
  // An unknown cause gives an empty text even when a template is passed.
  EXPECT_EQ(kzanalyser::FormatFileErrorText(20, "C:\\x.txt", "Seek failed on %1."), "");
}

}  // namespace globals_cases

namespace globals_cases {

TEST(DockWindows, NullUntilTheFrameFillsTheHooks) {
  EXPECT_EQ(kzanalyser::GetProjectFrame(), nullptr);
  EXPECT_EQ(kzanalyser::GetMessageFrame(), nullptr);
  int frame = 0;
  // The lambda refers to the local frame and the hooks outlive this test, so they must be reset
  // before it returns.
  kzanalyser::DockWindowHooks().message_frame = [&] { return static_cast<void*>(&frame); };
  EXPECT_EQ(kzanalyser::GetMessageFrame(), &frame);
  EXPECT_EQ(kzanalyser::GetStackWindow(), nullptr);
  kzanalyser::DockWindowHooks() = {};
  EXPECT_EQ(kzanalyser::GetMessageFrame(), nullptr);
}

}  // namespace globals_cases
