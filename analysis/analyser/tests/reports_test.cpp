// The texts of the global variable report and the const, inline and static
// checks over databases written by QdbBuilder; interface texts stand in as
// "<ID>" so that each column's string is seen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kzanalyser/globals.h"
#include "kzanalyser/model.h"
#include "kzanalyser/reports.h"
#include "kzanatest/model_files.h"
#include "kzanatest/qdb_builder.h"
#include "kzsys/drives.h"

namespace fs = std::filesystem;

namespace report_cases {

using kzanatest::QdbBuilder;
using Entry = QdbBuilder::Entry;

// Builds small analysis databases in memory, writes them to files, loads them into one model and
// compares the report texts made from it character by character. A test fills one QdbBuilder for
// each database, calls write for every one and then load once, because the reports work on the
// model and not on the builders. The expected texts are put together from sp and pad, so the
// column widths can be read from the tests. Interface texts come from text_, which shows the ID in
// place of the words and so proves which text a column uses.
std::string sp(size_t n) { return std::string(n, ' '); }
// Text that is already wider is returned whole, never cut, and the comparison keeps the unsigned
// subtraction from wrapping. pad("<2005>", 21) is the six characters and 15 blanks.
std::string pad(const std::string& s, size_t n) { return s + sp(n > s.size() ? n - s.size() : 0); }

class Reports : public ::testing::Test {
 protected:
  void write(const std::string& base, const QdbBuilder& b) { files_.write(base, b); }
  // Call it after the last write, as the model is built from the files written so far.
  void load() { ASSERT_TRUE(files_.load(model_)); }
  kzanalyser::AnaFunction* fn(const std::string& name) { return kzanatest::ModelFiles::fn(model_, name); }
  kzanatest::ModelFiles files_{"reports"};
  kzanalyser::AnalysisModel model_;
  // Text 2003 is the ruled line below the headings and brings its own line end, which is why the
  // expected texts have "====\r\n" where other texts need one added.
  kzanalyser::ReportText text_ = [](int id) { return id == 2003 ? std::string("====\r\n") : "<" + std::to_string(id) + ">"; };
};

// Four variables cover the layout and the choice: one used in two functions, one with a long name
// and type, one that is only read and one that carries a flag.
TEST_F(Reports, GlobalVariablesAndConstCandidates) {
  QdbBuilder a;
  a.source("a.c").file(0, "a.c");
  const std::string long_name = "a_very_long_variable_name_x", long_type = "struct with_a_long_type_name";
  // In the short form of a reference the second number is the function's key, 0 standing for a
  // place outside any function. The {2, 1} of count is its write in main, key 1; limit has {1, 1}
  // there, a use that does not write, and so remains a const candidate.
  a.entry({"count", "int", 66, 0, 0, 0, 0, {{1, 0}, {2, 1}, {1, 2}}, kzanatest::int32s({0})});
  a.entry({long_name, long_type, 66, 0, 0, 0, 0, {{1, 0}}, kzanatest::int32s({0})});
  a.entry({"limit", "int", 66, 0, 0, 0, 0, {{1, 0}, {1, 1}}, kzanatest::int32s({0})});
  a.entry({"flagged", "int", 66, 0x08, 0, 0, 0, {{1, 0}}, kzanatest::int32s({0})});
  int32_t m = a.function_entry("main"), h = a.function_entry("helper");
  // The keys 1 and 2 given here are the numbers the references above point to.
  a.function(1, m, 0, {h}).function(2, h, 0, {});
  write("a", a);
  load();
  // The index is built from the loaded model and serves both reports.
  kzanalyser::GlobalsIndex globals;
  globals.BuildGlobalsIndex(model_);

  // The widths fix the later offsets: the type starts at 21 + 1 = 22 and the function names at 22
  // + 18 + 2 = 42, which are the sp(22) and sp(42) below. The long name has 27 characters and the
  // long type 28, so neither fits its column.
  const std::string head = pad("<2005>", 21) + " " + pad("<2013>", 18) + "  " + pad("<2016>", 15) + "\r\n====\r\n";
  EXPECT_EQ(kzanalyser::BuildGlobalVariableReport(globals, text_),
            head +
                // Two functions: the second under the first, then an empty line.
                pad("count", 21) + " " + pad("int", 18) + "  main\r\n" + sp(42) + "helper\r\n\r\n" +
                // A long name and a long type get lines of their own.
                long_name + "\r\n" + sp(22) + long_type + "\r\n" + sp(42) + "\r\n" +
                pad("limit", 21) + " " + pad("int", 18) + "  main\r\n\r\n" +
                pad("flagged", 21) + " " + pad("int", 18) + "  \r\n");

  // count is written by main, flagged carries bit 3: neither is a const
  // candidate.
  EXPECT_EQ(kzanalyser::BuildConstCheckReport(globals, text_),
            pad("<2005>", 21) + " " + pad("<2013>", 18) + "\r\n====\r\n" + long_name + "\r\n" + sp(22) + long_type +
                "\r\n" + pad("limit", 21) + " int\r\n");
  globals.FreeGlobalsIndex();
  // With the index emptied the report is only the text for no candidates, without headings.
  EXPECT_EQ(kzanalyser::BuildConstCheckReport(globals, text_), "<2156>");
}

// One function for each reason to be kept or dropped, all but main small enough, so that size
// alone does not explain why one is missing.
TEST_F(Reports, InlineCandidatesUpToTheLimitAscending) {
  QdbBuilder a;
  a.source("a.c").file(0, "a.c");
  auto e = [&](const char* n) { return a.function_entry(n); };
  int32_t main_e = e("main"), s3 = e("s3"), s1 = e("s1"), s0 = e("s0"), s2 = e("s2"), s4 = e("s4"), rec = e("rec"),
          m1 = e("m1"), m2 = e("m2"), jmp = e("usesjmp"), sj = e("_setjmp"), mk = e("marked"), x = e("x");
  // The last number is the size compared with the limit. Left out of the report are rec, which
  // calls itself, m1 and m2, which call each other, usesjmp, which calls _setjmp, and x, which the
  // second database calls from b.c. main has size 50. The callees stand in mixed order, so the
  // ascending report shows real sorting.
  a.function(1, main_e, 0, {s3, s1, s0, s2, s4, rec, m1, jmp, mk}, 1, 50)
      .function(2, s3, 0, {}, 1, 3)
      .function(3, s1, 0, {}, 1, 1)
      .function(4, s0, 0, {}, 1, 0)
      .function(5, s2, 0, {}, 1, 2)
      .function(6, s4, 0, {}, 1, 4)
      .function(7, rec, 0, {rec}, 1, 1)
      .function(8, m1, 0, {m2}, 1, 1)
      .function(9, m2, 0, {m1}, 1, 1)
      .function(10, jmp, 0, {sj}, 1, 1)
      .function(11, mk, 0, {}, 1, 1)
      .function(12, x, 0, {}, 1, 1);
  write("a", a);
  QdbBuilder b;
  b.source("b.c").file(0, "b.c");
  int32_t bm = b.function_entry("bmain"), bx = b.function_entry("x");
  b.function(1, bm, 0, {bx});
  write("b", b);
  load();
  // The flag is set on the loaded function, so it must come after load and before the selection
  // that reads it.
  fn("marked")->flags |= 0x20;  // found by the argument check
  // The selection knows no limit. One list serves both reports, and the limit is applied when the
  // text is made.
  auto picked = kzanalyser::SelectInlineCandidates(model_);
  EXPECT_EQ(kzanalyser::BuildInlineCheckReport(picked, 3, text_),
            pad("<2016>", 21) + " " + pad("<2155>", 10) + " " + pad("<2154>", 18) + "\r\n====\r\n" +
                pad("s0", 21) + " " + "    0      a.c\r\n" + pad("s1", 21) + " " + "    1      a.c\r\n" +
                pad("s2", 21) + " " + "    2      a.c\r\n" + pad("s3", 21) + " " + "    3      a.c\r\n");
  // The limit is inclusive: s4 has size 4, is missing at limit 3 and appears at 4. The line end
  // before and the blank after the name make sure a whole name at the start of a line is found.
  const std::string with4 = kzanalyser::BuildInlineCheckReport(picked, 4, text_);
  ASSERT_NE(with4.find("\ns4 "), std::string::npos);
  EXPECT_GT(with4.find("\ns4 "), with4.find("\ns3 "));
  EXPECT_EQ(kzanalyser::BuildInlineCheckReport({}, 3, text_), "<2153>");
}

TEST_F(Reports, StaticCandidatesWithTheirDeclarations) {
  auto db = [&](const std::string& base, const std::string& src, std::vector<std::pair<std::string, uint8_t>> called,
                int32_t line) {
    QdbBuilder b;
    b.source(src).file(0, src);
    b.xref_file(16, 0, src);
    int32_t m = b.entry({base + "_main", "int (void)", 0, 0, 0, 0, 0, {{1, 0, 0, 1}}});
    std::vector<int32_t> calls;
    for (auto& [name, flags6] : called) calls.push_back(b.entry({name, "int (void)", 0, flags6, 0, 0, 0, {{1, 0, 0, line++}}}));
    b.function(1, m, 0, calls);
    // Key 1 belongs to the main function, so the called ones are numbered from 2.
    int32_t key = 2;
    for (int32_t c : calls) b.function(key++, c, 0, {});
    write(base, b);
  };
  // local carries 0x02, the bit that the function summary shows as static, and is not proposed
  // again. helper exists in all three databases, but the one from A.C, a name differing from a.c
  // only in case, gets no line of its own.
  db("a", "a.c", {{"helper", 0}, {"a_long_helper_name_x", 0}, {"local", 0x02}}, 5);
  db("b", "b.c", {{"helper", 0}}, 9);
  db("c", "A.C", {{"helper", 0}}, 11);
  load();
  auto picked = kzanalyser::SelectStaticCandidates(model_);
  // Names are in order, and equal names are listed by file. The name of 20 characters takes a line
  // of its own, with the type on the next one behind a tab.
  EXPECT_EQ(kzanalyser::BuildStaticCheckReport(model_, picked, text_),
            "<2016>\t<2195>\t<2163>\r\n" + std::string(67, '-') + "\r\n" +
                "a_long_helper_name_x\r\n\tint (void)\ta.c(6)\r\n"
                "helper\tint (void)\ta.c(5)\r\n"
                "helper\tint (void)\tb.c(9)\r\n");
  EXPECT_EQ(kzanalyser::BuildStaticCheckReport(model_, {}, text_), "<2883>");
}

TEST(ReportHelpers, OrderWithoutCaseKeepsDoubleByteCharacters) {
  EXPECT_EQ(kzanalyser::CompareNoCaseMb("ABC", "abc"), 0);
  // Shows that letters are folded before they are compared: as plain bytes the small c (0x63)
  // would come after the capital D (0x44).
  EXPECT_LT(kzanalyser::CompareNoCaseMb("abc", "ABD"), 0);
  EXPECT_GT(kzanalyser::CompareNoCaseMb("abcd", "ABC"), 0);
  // The trail byte 0x61 of a double-byte character is no letter to fold.
  EXPECT_NE(kzanalyser::CompareNoCaseMb("\x83\x61", "\x83\x41"), 0);
}

}  // namespace report_cases

namespace report_cases {

// Covers a function defined in two files, one with two different types, and one that is declared
// repeatedly but is in order and must not be listed.
TEST_F(Reports, DuplicateFunctions) {
  QdbBuilder a;
  a.source("a.c").file(0, "a.c").xref_file(16, 0, "a.c");
  // In the long form a reference is kind, function, file and line. Kind 1 is shown as (Dec) and
  // kind 2 as (Def), so {2, 0, 0, 3} becomes "(Def) a.c(3)".
  a.entry({"twice", "int (void)", 64, 0, 1, 0, 0, {{1, 0, 0, 2}, {2, 0, 0, 3}}});
  a.entry({"typed", "int (int)", 64, 0, 2, 0, 0, {{1, 0, 0, 4}}});
  a.entry({"once", "void (void)", 64, 0, 2, 0, 0, {{1, 0, 0, 5}}});
  a.entry({"once", "void (void)", 64, 0, 2, 0, 0, {{1, 0, 0, 6}}});
  write("a", a);
  QdbBuilder b;
  b.source("b.c").file(0, "b.c").xref_file(16, 0, "b.c");
  // The flag after the 64 gives the word in the report: 1 adds extern, 2 adds static and 0 adds
  // nothing. once has a single definition and the same type in each entry, which is why it does
  // not appear.
  b.entry({"twice", "int (void)", 64, 1, 1, 0, 0, {{2, 0, 0, 7}}});
  b.entry({"typed", "long (int, char *)", 64, 2, 2, 0, 0, {{1, 0, 0, 8}}});
  b.entry({"once", "void (void)", 64, 0, 1, 0, 0, {{2, 0, 0, 9}}});
  b.entry({"once", "void (void)", 64, 0, 2, 0, 0, {{1, 0, 0, 10}}});
  write("b", b);
  load();
  // The type starts at 35 and the places at 35 + 18 = 53. A type of 18 characters or more, such as
  // the long one here, pushes its places to the next line.
  EXPECT_EQ(kzanalyser::BuildDuplicateFunctionReport(model_, text_),
            pad("<2005>", 15) + " " + pad("<2011>", 18) + "\r\n" + sp(35) + pad("<2013>", 17) + " " + pad("<2163>", 15) +
                "\r\n====\r\n" +
                // Two definitions of one type; the misspelt word is the report's own.
                pad("twice", 15) + " function defintion \r\n" + sp(35) + pad("int (void)", 18) + "(Dec) a.c(2)\r\n" +
                sp(53) + "(Def) a.c(3)\r\n" + sp(16) + "function extern defintion \r\n" + sp(35) +
                pad("int (void)", 18) + "(Def) b.c(7)\r\n" +
                // Two types without a definition; a long type on its own line.
                pad("typed", 15) + " function prototype \r\n" + sp(35) + pad("int (int)", 18) + "(Dec) a.c(4)\r\n" +
                sp(16) + "function static prototype \r\n" + sp(35) + "long (int, char *)\r\n" + sp(53) +
                "(Dec) b.c(8)\r\n");
}

// The summary is read from one group of raw items, so the test builds the bytes itself instead of
// using function().
TEST_F(Reports, FunctionSummary) {
  QdbBuilder a;
  a.source("a.c").file(0, "a.c");
  int32_t f = a.entry({"f", "int ()", 0, 0x02, 0, 0, 0}), g = a.function_entry("g"), p = a.function_entry("printf");
  std::string counters;
  // Each counter holds its own number, so a value in the report tells which counter was read.
  for (uint16_t i = 1; i <= 14; ++i) kzanatest::put16(counters, i);
  // The last two integers, 7 and 42, come out as the values of texts 2098 and 2099. Each item 86
  // adds one called function. g is given a function record below and is shown plainly, while
  // printf has only an entry and gets the mark 2827.
  a.group(kzanatest::sub_item(81, kzanatest::int32s({1, f, 0, 1, 7, 42}) + counters) +
          kzanatest::sub_item(86, kzanatest::int32s({g})) + kzanatest::sub_item(86, kzanatest::int32s({p})));
  a.function(2, g, 0, {});
  write("a", a);
  load();
  // Dots fill the label up to 30 characters, so a label must not be longer than that.
  auto line = [](const std::string& label, const std::string& value) {
    return label + std::string(30 - label.size(), '.') + value + "\r\n";
  };
  std::string expected = line("<2093>", "f") + line("<2094>", "a.c") + line("<2122>", "static") + line("<2098>", "7") +
                         line("<2099>", "42") + line("<2102>", "g") + sp(30) + "printf<2827>\r\n" +
                         line("<2103>", "<2826>");
  // The counters in the order of the report, which is not the stored order: the fourth row shows
  // counter 10 and the fifth counter 2. Counter 14 is not shown.
  const int values[] = {1, 4, 3, 10, 2, 5, 6, 7, 8, 9, 11, 12, 13};
  for (int i = 0; i < 13; ++i) expected += line("<" + std::to_string(2123 + i) + ">", std::to_string(values[i]));
  EXPECT_EQ(kzanalyser::BuildFunctionSummary(*fn("f"), text_), expected);
}

}  // namespace report_cases

namespace report_cases {

// Answers every box with 1 and notes its ID, so a test can check which boxes appeared and that
// none did.
class BoxLog : public kzanalyser::AnaPrompts {
 public:
  int Box(int, int id, const std::string&) override {
    ids.push_back(id);
    return 1;
  }
  std::vector<int> ids;
};

// Checks the four tables of one function's cross reference, the choice of tables when they are
// shown, and the refusal for a function without a body.
TEST_F(Reports, CrossReferenceOfAFunction) {
  QdbBuilder a;
  a.source("a.c").file(0, "a.c").mac_file(2, "inc.h");
  a.macro(32, 0, "MAX", 0, 3, "100").macro(33, 0, "MAX", 0, 10).macro(33, 0, "MAX", 2, 11);
  a.macro(32, 1, "P", 0, 0, "1").macro(32, 2, "HIDE", 0, 4, "x");
  // The include file has number 2 among the macro files and 5 among the cross-referenced ones, yet
  // both must lead to the same mark [#2].
  a.xref_file(16, 0, "a.c").xref_file(17, 5, "inc.h");
  a.declaration(48, -1, "point", "struct point", 0, 2, "");
  a.declaration(51, -1, "a_type_name_of_24_chars_", "int", 5, 4, "");
  a.entry({"count", "int", 66, 0, 0, 0, 0,
           {{1, 0, 0, 1}, {2, 1, 0, 5}, {3, 1, 5, 6}, {3, 1, 0, 7}, {3, 1, 5, 8}, {3, 1, 5, 9}, {3, 1, 5, 12}},
           kzanatest::int32s({0, -1})});
  // Its only reference belongs to function 2, so this variable must not appear in the table of f.
  a.entry({"other", "int", 66, 0, 0, 0, 0, {{3, 2, 0, 3}}, kzanatest::int32s({0, -1})});
  int32_t f = a.entry({"f", "int (void)", 64, 0, 1, 0, 0, {{2, 1, 0, 4}}});
  int32_t p = a.function_entry("printf");
  a.function(1, f, 0, {p});
  write("a", a);
  load();
  BoxLog boxes;
  // The result is empty when there is no cross reference, so it has to be checked before it is
  // used.
  std::optional<kzanalyser::CrossReference> x = kzanalyser::BuildCrossReference(*fn("f"), text_, boxes);
  ASSERT_TRUE(x.has_value());
  const std::string identifiers =
      "<2141> " + pad("<2005>", 15) + " " + pad("<2011>", 15) + "\r\n" + sp(33) + " " + pad("<2013>", 15) + " " +
      pad("<2026>", 15) + "\r\n====\r\n" +
      " count\r\n\r\n" + sp(17) + "Variable\r\n" + sp(34) + "int             <2165>     5\r\n" + sp(50) +
      "<2166>     6[#2]     7     8[#2]\r\n" + sp(55) + "     9[#2]    12[#2]\r\n" +
      " f\r\n\r\n" + sp(17) + "Function Defintion\r\n" + sp(34) + "int (void)      <2165>     4\r\n\r\n";
  const std::string types =
      "<2140>" + pad("<2005>", 23) + " " + pad("<2009>", 15) + " " + pad("<2013>", 34) + " " + pad("<2024>", 15) +
      "\r\n====\r\n" +
      // A name of 24 characters stands on its own line.
      " a_type_name_of_24_chars_\r\n" + sp(25) + "Typedef         int" + sp(29) + "     4[#2]\r\n" +
      " " + pad("point", 24) + "Structure Tag   struct point" + sp(20) + "     2\r\n\r\n";
  const std::string macros =
      "<2139> " + pad("<2007>", 19) + " " + pad("<2021>", 39) + " " + pad("<2022>", 11) + " " + pad("<2023>", 8) +
      "\r\n====\r\n" +
      // Two uses after the definition's place; a third finds no room left.
      " " + pad("MAX", 20) + pad("100", 37) + "     3          10      \r\n" + " MAX     11[#2]  \r\n" +
      " " + pad("P", 20) + pad("1", 37) + "<2138>\r\n\r\n";
  const std::string files = "<2137>        a.c\r\n [#2]:  inc.h\r\n";  // the heading text, then the main file
  // The flags choose identifiers, types, macros and files, in this order, which is also the order
  // of the tables in the text.
  bool all[4] = {true, true, true, true};
  std::vector<kzanalyser::TextRange> heads;
  EXPECT_EQ(kzanalyser::ShowCrossReference(*x, all, &heads), identifiers + types + macros + files);
  // Each shown table's heading line, its line end included.
  auto first_line = [](size_t at, const std::string& table) {
    return kzanalyser::TextRange{at, at + table.find('\n') + 1};
  };
  // The offsets count from the start of the whole text, so each table begins where the one before
  // it ends.
  const size_t t = identifiers.size(), m = t + types.size(), fl = m + macros.size();
  EXPECT_EQ(heads, (std::vector<kzanalyser::TextRange>{first_line(0, identifiers), first_line(t, types),
                                                      first_line(m, macros), first_line(fl, files)}));
  // With two tables hidden the offsets shrink accordingly, and types begins at 0. heads is passed
  // a second time without being cleared and must hold just the two new ranges.
  bool some[4] = {false, true, false, true};
  EXPECT_EQ(kzanalyser::ShowCrossReference(*x, some, &heads), types + files);
  EXPECT_EQ(heads, (std::vector<kzanalyser::TextRange>{first_line(0, types), first_line(types.size(), files)}));
  EXPECT_TRUE(boxes.ids.empty());
  // An external function has no cross reference.
  EXPECT_FALSE(kzanalyser::BuildCrossReference(*fn("printf"), text_, boxes).has_value());
  // Exactly one box in the whole test, so it came from asking for printf and not from the earlier
  // calls.
  EXPECT_EQ(boxes.ids, (std::vector<int>{2136}));
}

}  // namespace report_cases

namespace report_cases {

// The databases name their files in the stored Windows form; the reports
// a person reads show them as Linux paths (the jumps read them back).
TEST_F(Reports, StoredFileNamesShowAsLinuxPaths) {
  // Backslashes and no drive letter, so each name has a direct counterpart as a Linux path.
  const std::string src = "\\prj\\src\\a.c", inc = "\\prj\\inc\\x.h";
  QdbBuilder a;
  a.source(src).file(0, src).mac_file(2, inc).xref_file(16, 0, src).xref_file(17, 2, inc);
  // The definition lies in file 2, the include file, so the duplicate report has to look up and
  // convert a name other than the main source's.
  int32_t f = a.entry({"twice", "int (void)", 64, 0, 1, 0, 0, {{1, 1, 0, 2}, {2, 1, 2, 3}}});
  a.function(1, f, 0, {});
  write("a", a);
  QdbBuilder b;
  b.source("\\prj\\src\\b.c").file(0, "\\prj\\src\\b.c").xref_file(16, 0, "\\prj\\src\\b.c");
  b.entry({"twice", "int (void)", 64, 1, 1, 0, 0, {{2, 0, 0, 7}}});
  write("b", b);
  load();
  BoxLog boxes;
  std::optional<kzanalyser::CrossReference> x = kzanalyser::BuildCrossReference(*fn("twice"), text_, boxes);
  // The boxes are printed on failure, since an empty result comes with a box that says why.
  ASSERT_TRUE(x.has_value()) << testing::PrintToString(boxes.ids);
  bool files_only[4] = {false, false, false, true};
  // Three reports that print file names in different ways, each with the pieces that must appear.
  // The fill of 24 dots is the 30 of the label column less the six characters of "<2094>".
  const struct {
    const char* report;
    std::string text;
    std::vector<std::string> shown;
  } cases[] = {
      {"duplicate functions", kzanalyser::BuildDuplicateFunctionReport(model_, text_),
       {"(Dec) /prj/src/a.c(2)", "(Def) /prj/inc/x.h(3)", "(Def) /prj/src/b.c(7)"}},
      {"summary", kzanalyser::BuildFunctionSummary(*fn("twice"), text_), {"<2094>" + std::string(24, '.') + "/prj/src/a.c\r\n"}},
      {"cross reference", kzanalyser::ShowCrossReference(*x, files_only, nullptr),
       {"<2137>        /prj/src/a.c\r\n [#2]:  /prj/inc/x.h\r\n"}},
  };
  for (const auto& c : cases) {
    // Searching the entire text for a backslash also catches a name left unconverted in a place
    // the listed pieces do not cover.
    EXPECT_EQ(c.text.find('\\'), std::string::npos) << c.report << ":\n" << c.text;
    for (const std::string& s : c.shown) EXPECT_NE(c.text.find(s), std::string::npos) << c.report << ": " << s << "\n" << c.text;
  }
}

}  // namespace report_cases
