// The logic chart's document over C databases with a "#log" record and
// their sources on disk: texts, hidden and missing files, rows and scroll
// shift, the drawing (recorded), the word under a press and the search.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kzanalyser/logic_chart.h"
#include "kzanatest/log_builder.h"
#include "kzanatest/model_files.h"
#include "kzsys/drives.h"

using namespace kzanalyser;
using kzanatest::LogRecord;

namespace logic_cases {

class Boxes : public LogicPrompts {
 public:
  std::vector<std::string> shown;
  std::string Text(int id) override {
    switch (id) {
      case kMsgSourceMissing: return "cannot open %s";
      case kMsgSearchMiss: return "no %s";
      case kMsgSearchHits: return "%d groups";
      default: return "text " + std::to_string(id);
    }
  }
  int Box(int, int id, const std::string& text) override {
    shown.push_back(std::to_string(id) + " " + text);
    return 1;
  }
};

class Logic : public ::testing::Test {
 protected:
  Logic() : files_("logic") {}
  // The source a.c with its lines; the records' offsets by line number.
  void source(const std::vector<std::string>& lines) {
    std::string text;
    offsets_.assign(1, {0, -1});
    for (const std::string& l : lines) {
      offsets_.push_back({static_cast<int32_t>(text.size()), static_cast<int32_t>(text.size() + l.size()) - 1});
      text += l + "\n";
    }
    std::ofstream(files_.dir() / "a.c", std::ios::binary) << text;
  }
  LogRecord rec(uint8_t kind, int32_t line, uint8_t nest = 0, uint8_t flags = 0, int32_t file = 0, uint8_t include = 0) {
    LogRecord r;
    r.kind = kind;
    r.line = line;
    r.nest = nest;
    r.flags = flags;
    r.file = file;
    r.include = include;
    if (file == 0 && line > 0 && static_cast<size_t>(line) < offsets_.size()) {
      r.start = offsets_[static_cast<size_t>(line)].first;
      r.end = offsets_[static_cast<size_t>(line)].second;
    }
    return r;
  }
  // a.q: main defined at line 1; the "#log" record of log.
  bool open(kzanatest::LogBuilder log, bool header = false) {
    kzanatest::QdbBuilder b;
    b.source("a.c").file(0, "a.c");
    const int32_t m = b.function_entry("main"), p = b.function_entry("printf");
    b.function(1, m, 0, {p}, 1, 10);
    std::ofstream(files_.out() / "a.q", std::ios::binary) << log.into(b.build());
    if (!source_listed_) files_.write_source("a");
    source_listed_ = true;
    if (!files_.load(model_)) return false;
    main_ = kzanatest::ModelFiles::fn(model_, "main");
    return doc_.Open(*model_.files().front(), nullptr, main_, "a.c", files_.dir().string(), header);
  }
  std::string path() const { return (files_.dir() / "a.c").string(); }
  std::vector<std::string> texts() const {
    std::vector<std::string> v;
    for (const LogicLine& l : doc_.lines()) v.push_back(std::to_string(l.row) + ":" + l.text + (l.bold ? " B" : "") + (l.missing ? " M" : ""));
    return v;
  }

  kzanatest::ModelFiles files_;
  AnalysisModel model_;
  AnaFunction* main_ = nullptr;
  Boxes boxes_;
  CLogicDoc doc_{boxes_};
  std::vector<std::pair<int32_t, int32_t>> offsets_;
  bool source_listed_ = false;
};

using Lines = std::vector<std::string>;

TEST_F(Logic, TextsTabsRepeatedLinesAndTheDefinition) {
  source({"int main(void)", "{", "abcde\tX", "\tx\ty;", "}"});
  kzanatest::LogBuilder log;
  log.file(0, path()).block({rec(2, 1), rec(0, 3, 1), rec(4, 0, 1), rec(0, 4, 1), rec(255, 5, 1)});
  ASSERT_TRUE(open(log)) << boxes_.shown.size();
  // The tab in column 5 gives three blanks; line 0 repeats the text before.
  EXPECT_EQ(texts(), (Lines{"2:int main(void) B", "3:abcde   X", "4:abcde   X", "5:        x       y;", "6:}"}));
  EXPECT_EQ(doc_.row_count(), 7);
  ASSERT_NE(doc_.start_line(), nullptr);
  EXPECT_EQ(doc_.start_line()->row, 2);
  EXPECT_EQ(doc_.lines()[1].depth, 2);   // nest + 1
  EXPECT_EQ(doc_.lines()[4].depth, 1);   // the end of a block: its nest
  EXPECT_EQ(doc_.max_width(), 22);       // the widest text and 4 per nest
  // Without the plain statements the rows close up; the line-0 record
  // repeats the last text read, the definition's.
  doc_.show_plain = 0;
  doc_.LoadLogicLines();
  EXPECT_EQ(texts(), (Lines{"2:int main(void) B", "3:int main(void)", "4:}"}));
}

// A line at the 1023 - 4 x nest limit with a tab near its end: the
// expanded text still fits the limit (and MaxWidth with it).
TEST_F(Logic, ATabAtTheNestLimitStillFits) {
  const std::string a1020(1020, 'a'), a1012(1012, 'a');
  source({"int main(void)", a1020 + "\tbc", a1012 + "\tbc"});
  kzanatest::LogBuilder log;
  log.file(0, path()).block({rec(2, 1), rec(0, 2, 0), rec(0, 3, 2), rec(255, 3, 0)});
  ASSERT_TRUE(open(log));
  ASSERT_GE(doc_.lines().size(), 3u);
  // Nest 0: 1023 columns, the tab's blanks up to the limit.
  EXPECT_EQ(doc_.lines()[1].text, a1020 + "   ");
  // Nest 2: 1015 columns; the tab at 1012 and its blanks cut to 3.
  EXPECT_EQ(doc_.lines()[2].text, a1012 + "   ");
  EXPECT_EQ(doc_.max_width(), 1023);
}

TEST_F(Logic, AMissingIncludeHidesItsLinesAndMarksTheOneBefore) {
  source({"int main(void)", "{", "}"});
  kzanatest::LogBuilder log;
  log.file(0, path()).file(1, (files_.dir() / "gone.h").string());
  log.block({rec(2, 1), rec(0, 7, 0, 0, 1, 1), rec(0, 8, 0, 0, 1, 2), rec(0, 2), rec(0, 9, 0, 0, 1, 1), rec(0, 3)});
  ASSERT_TRUE(open(log));
  EXPECT_EQ(texts(), (Lines{"2:int main(void) B M", "3:{ M", "4:}"}));
  // Once per start of its lines, deeper ones skipped without a box.
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0], "2079 cannot open " + (files_.dir() / "gone.h").string());
}

TEST_F(Logic, WithoutItsSourceOnlyTheHeadAndTheEndCircleRemain) {
  kzanatest::LogBuilder log;
  log.file(0, (files_.dir() / "nowhere.c").string()).block({rec(2, 1), rec(0, 2), rec(255, 3)});
  open(log);
  EXPECT_TRUE(doc_.lines().empty());
  EXPECT_EQ(doc_.row_count(), 2);
  LogicRecorder rec;
  doc_.Draw(rec, 6, 12, 0, 10, 0, 0);
  EXPECT_EQ(rec.lines, (Lines{"TextOut 0 6 \"(inc)(line)\" 0000FF", "Ellipse 97 6 109 18 2", "Line 102 18 102 24 1",
                              "Ellipse 97 24 109 36 2"}));
}

TEST_F(Logic, ScrollShiftKeepsTheRangeWithinTheScrollBar) {
  for (const auto& [n, shift] : std::vector<std::pair<int, int>>{{32762, 0}, {40000, 1}}) {
    std::vector<LogRecord> many;
    for (int i = 0; i < n; ++i) many.push_back(rec(0, 0));
    source({"int main(void)"});
    kzanatest::LogBuilder log;
    log.file(0, path()).block(many);
    ASSERT_TRUE(open(log));
    EXPECT_EQ(doc_.row_count(), n + 2);
    EXPECT_EQ(doc_.scroll_shift(), shift) << n;
    model_.FreeAnalysisDatabases();
  }
}

TEST_F(Logic, DrawingOfPrefixesSymbolsAndMarks) {
  source({"int main(void)", "{", "if (a)", "b();", "c();", "while (d)", "e;", "}"});
  kzanatest::LogBuilder log;
  LogRecord big = rec(0, 100000, 0);
  LogRecord wrapped = rec(4, 3, 1, 0x04);
  LogRecord arrow = rec(0, 4, 1, 0x40);
  LogRecord plain = rec(5, 5, 1, 0x80);
  log.file(0, path()).block({rec(2, 1), big, wrapped, arrow, plain, rec(6, 6, 1), rec(7, 7, 2, 0x10), rec(255, 8, 1)});
  ASSERT_TRUE(open(log));
  LogicRecorder r;
  doc_.Draw(r, 6, 12, 0, 20, 0, 0);
  auto has = [&](const std::string& l) { return std::find(r.lines.begin(), r.lines.end(), l) != r.lines.end(); };
  // Line 100000 shows its last five digits; bit 0x04 with value 0 shows 65536.
  EXPECT_TRUE(has("TextOut 0 37 \"      00000      \" 000000")) << ::testing::PrintToString(r.lines);
  EXPECT_TRUE(has("TextOut 0 49 \"      00003 65536\" 000000"));
  // The definition drawn twice, one pixel apart.
  EXPECT_TRUE(has("TextOut 120 25 \"int main(void)\" 000000"));
  EXPECT_TRUE(has("TextOut 121 25 \"int main(void)\" 000000"));
  // The box of line 3 (kind 4) with its connector.
  EXPECT_TRUE(has("Line 135 49 135 59 1"));
  EXPECT_TRUE(has("Line 135 54 120 54 1"));
  // The arrow after line 4's text: p = 6 * (2 * (4 + 6) + 47) / 2 - 3.
  EXPECT_TRUE(has("Line 198 66 168 66 1"));
  // Line 5: no symbol (0x80); line 6: brackets, no connector (kind 6).
  EXPECT_FALSE(has("Line 132 78 120 78 1"));
  EXPECT_TRUE(has("Line 121 84 119 84 1"));  // the inner left bracket's top arm
  // The end of the block: its stroke and small circle; the end circle.
  EXPECT_TRUE(has("Line 120 108 120 111 1"));
  EXPECT_TRUE(has("Ellipse 117 111 123 117 1"));
  EXPECT_TRUE(has("Ellipse 97 120 109 132 2"));
}

TEST_F(Logic, TheWordUnderAPress) {
  const std::string kata = "\x83\x4A\x83\x45\x83\x93\x83\x67";  // カウント
  const std::string half = "\xB6\xB3\xDD\xC4";                   // ｶｳﾝﾄ, half-width
  source({"int main(void)", "x = count + 1;", kata + " = 1;", "y=" + half + ";"});
  kzanatest::LogBuilder log;
  log.file(0, path()).block({rec(2, 1), rec(0, 2), rec(0, 3), rec(0, 4)});
  ASSERT_TRUE(open(log));
  // Row 3 is "x = count + 1;" at depth 1: its text from column 20.
  const int32_t c0 = 20;
  struct Case {
    int32_t row, column;
    std::string word;
  };
  for (const Case& c : std::vector<Case>{{3, c0 + 4, "count"},
                                         {3, c0 + 8, "count"},   // the last letter
                                         {3, c0 + 9, "count"},   // the blank just after it
                                         {3, c0 + 10, ""},       // "+"
                                         {3, c0 + 1, "x"},       // the blank after x
                                         {3, c0 + 2, ""},        // "=" follows a blank
                                         {4, c0 + 2, kata},      // the second character of the run
                                         {5, c0 + 3, half},      // a half-width katakana run
                                         {5, c0 + 6, half},      // the ";" just after it
                                         {1, c0, ""},
                                         {3, c0 + 40, ""}})
    EXPECT_EQ(doc_.WordAt(c.row, c.column), c.word) << c.row << " " << c.column;
}

TEST_F(Logic, TextSearchGroupsAndTheRing) {
  source({"int main(void)", "Count = 1;", "x = count + count;", "y = 2;"});
  kzanatest::LogBuilder log;
  log.file(0, path()).block({rec(2, 1), rec(0, 2), rec(0, 3), rec(0, 4)});
  ASSERT_TRUE(open(log));
  doc_.search_text = "COUNT";
  EXPECT_EQ(doc_.Search(0), 2);  // Count and count, without case
  EXPECT_EQ(boxes_.shown.back(), "2081 2 groups");
  EXPECT_EQ(doc_.current_row(), 3);
  EXPECT_EQ(doc_.NextGroup(true), 4);
  EXPECT_EQ(doc_.NextGroup(true), 3);  // from the last to the first
  EXPECT_EQ(doc_.NextGroup(false), 4);
  // A press below every hit starts at the last.
  EXPECT_EQ(doc_.Search(5), 2);
  EXPECT_EQ(doc_.current_row(), 4);
  doc_.match_case = 1;
  EXPECT_EQ(doc_.Search(0), 0);
  doc_.search_text = "Count";
  EXPECT_EQ(doc_.Search(0), 1);
  doc_.search_text = "nothing";
  EXPECT_EQ(doc_.Search(0), 0);
  EXPECT_EQ(boxes_.shown.back(), "2082 no nothing");
  EXPECT_EQ(doc_.current_row(), -1);
  doc_.search_text.clear();
  EXPECT_EQ(doc_.Search(0), 0);
  EXPECT_EQ(boxes_.shown.back().substr(0, 4), "2080");
}

TEST_F(Logic, IdentifierSearchThroughTheCrossReferenceAndMacros) {
  source({"int main(void)", "int count;", "x = count +", "    count;", "y = MAX;"});
  kzanatest::LogBuilder log;
  log.file(0, path()).block({rec(2, 1), rec(2, 2), rec(2, 3), rec(2, 4, 0, 0x10), rec(4, 5)});
  kzanatest::QdbBuilder b;
  b.source("a.c").file(0, "a.c").macro(32, 0, "MAX", 0, 5, "9");
  b.xref_file(16, 0, path());
  b.entry({"count", "int", 66, 0, 0, 0, 0, {{1, 0, 0, 2}, {3, 1, 0, 3}, {3, 1, 0, 4}}});
  const int32_t m = b.function_entry("main");
  b.function(1, m, 0, {}, 1, 10);
  std::ofstream(files_.out() / "a.q", std::ios::binary) << log.into(b.build());
  files_.write_source("a");
  ASSERT_TRUE(files_.load(model_));
  ASSERT_TRUE(doc_.Open(*model_.files().front(), nullptr, kzanatest::ModelFiles::fn(model_, "main"), "a.c",
                        files_.dir().string(), false));
  doc_.identifier_mode = 1;
  doc_.search_text = "COUNT";
  // The declaration, and the use on the continued line as one group.
  EXPECT_EQ(doc_.Search(0), 2);
  std::vector<int32_t> hits;
  for (const LogicLine& l : doc_.lines())
    if (l.hit) hits.push_back(l.row);
  EXPECT_EQ(hits, (std::vector<int32_t>{3, 4, 5}));
  EXPECT_EQ(doc_.current_row(), 3);
  EXPECT_EQ(doc_.NextGroup(true), 4);
  EXPECT_TRUE(doc_.InCurrentGroup(3));  // the continued line goes with it
  EXPECT_EQ(doc_.NextGroup(true), 3);
  // A whole name only; the macro's line.
  doc_.search_text = "coun";
  EXPECT_EQ(doc_.Search(0), 0);
  doc_.search_text = "MAX";
  EXPECT_EQ(doc_.Search(0), 1);
  EXPECT_EQ(doc_.current_row(), 6);
}

TEST(LogicDatabase, PathsAndStaleness) {
  EXPECT_EQ(LogicDatabasePaths("C:\\out", "C:\\src\\b.cpp").database, "C:\\out\\logic\\b.q");
  EXPECT_EQ(LogicDatabasePaths("C:\\out\\", "C:\\src\\b.cpp").folder, "C:\\out\\logic");
  EXPECT_EQ(LogicDatabasePaths("C:\\out", "C:\\src\\Makefile").database, "C:\\out\\logic\\Makefile");
  kzanatest::ModelFiles files("logicdb");
  const std::string out = kzsys::from_native(files.dir().string());
  const std::string src = kzsys::from_native((files.dir() / "b.cpp").string());
  std::ofstream(files.dir() / "b.cpp") << "int b;\n";
  const LogicPaths p = LogicDatabasePaths(out, src);
  // The folder is made; the database is missing.
  EXPECT_EQ(CheckLogicDatabase(src, {}, p), 1);
  EXPECT_TRUE(std::filesystem::is_directory(files.dir() / "logic"));
  const auto t = std::filesystem::last_write_time(files.dir() / "b.cpp");
  std::ofstream(files.dir() / "logic/b.q") << "x";
  std::filesystem::last_write_time(files.dir() / "logic/b.q", t);
  EXPECT_EQ(CheckLogicDatabase(src, {}, p), 1);  // as old as its source
  std::filesystem::last_write_time(files.dir() / "logic/b.q", t + std::chrono::seconds(5));
  EXPECT_EQ(CheckLogicDatabase(src, {}, p), 0);
  const std::string inc = kzsys::from_native((files.dir() / "b.h").string());
  std::ofstream(files.dir() / "b.h") << "int c;\n";
  std::filesystem::last_write_time(files.dir() / "b.h", t + std::chrono::seconds(9));
  EXPECT_EQ(CheckLogicDatabase(src, {inc}, p), 1);  // an include is newer
}

}  // namespace logic_cases
