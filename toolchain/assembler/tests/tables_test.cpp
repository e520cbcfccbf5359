// Run tables: seeded option values, source settings and listing switches,
// the file table with its include stack and file directives, the line
// counters and the run's time texts.
#include <gtest/gtest.h>

#include <string>

#include "kzasm/files.h"
#include "kzasm/options.h"
#include "kzasm/tables.h"
#include "test_support.h"

namespace {

using namespace kzasm;
using kzasm_test::exit_status_of;

class TablesTest : public kzasm_test::AsmTest {};

TEST_F(TablesTest, SeededDefaults) {
  struct Case {
    uint32_t option, value;
  } cases[] = {{kOptObjectOutput, 1}, {kOptPageLines, 60}, {kOptPageWidth, 100}, {kOptListInfo, 1},
               {kOptListCross, 0},    {kOptListExpand, 2}, {kOptListObjWidth, 29}, {kOptTab, 8},
               {kOptDatabLimit, 0x100000}, {kOptDefaultAlign, 2}, {kOptWarningLevel, 2},
               {kOptKanji, 1},        {kOptBranchMode, 1}, {70, 0x300}, {82, 0x200},
               {kOptMsgCode, 0},      {kOptCommonObject, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    EXPECT_EQ(AMopt_value(c.option), c.value);
    EXPECT_FALSE(AMopt_given(c.option));
  }
  AMopt_start();
  EXPECT_TRUE(AMopt_given(kOptMsgCode));
}

TEST_F(TablesTest, StringsListsAndSettings) {
  AMopt_setstr(kOptionTable, kOptModuleName, "first");
  AMopt_setstr(kOptionTable, kOptModuleName, "second");
  EXPECT_STREQ(AMopt_text(kOptModuleName), "second");
  AMopt_clearstr(kOptModuleName);
  EXPECT_EQ(AMopt_text(kOptModuleName), nullptr);
  EXPECT_FALSE(AMopt_given(kOptModuleName));

  AMopt_setstr(kSourceSettingTable, 5, "Title");
  TextObject t;
  TXTset(t, 0, "Other");
  AMopt_set(5, 2, &t);
  EXPECT_STREQ(TXTstr(g_src[5].text), "Other");
  const uint32_t start = 0x1234;
  AMopt_set(0, 0, &start);
  EXPECT_EQ(g_src[0].value, 0x1234u);
  EXPECT_FALSE(g_src[0].specified);
  TXTfree(t);

  AMopt_debug(7);
  EXPECT_EQ(g_src[2].value, 0u);
  AMopt_debug(1);
  EXPECT_EQ(AMopt_source_debug(), 1u);
  const uint32_t lines = 40;
  AMopt_form(&lines, nullptr);
  EXPECT_TRUE(g_src[3].specified);
  EXPECT_FALSE(g_src[4].specified);

  // Listing switches: the "off" bit overrides the "on" bit; both on item 10
  // give 2.
  AMopt_listsw(1u << 16 | 1u << 25 | 1u << 20 | 1u << 28 | 1u << 23 | 1u << 31);
  EXPECT_EQ(g_src[6].value, 1u);
  EXPECT_EQ(g_src[7].value, 0u);
  EXPECT_TRUE(g_src[7].specified);
  EXPECT_FALSE(g_src[8].specified);
  EXPECT_EQ(g_src[10].value, 2u);
  EXPECT_EQ(g_src[12].value, 0u);
}

TEST_F(TablesTest, FileTableAndIncludeStack) {
  EXPECT_EQ(AMfile_add("main.asm", 0), 0);
  EXPECT_EQ(AMfile_add("inc.h", 0), 1);
  EXPECT_EQ(AMinclude_level(), 2u);
  EXPECT_EQ(AMfile_level(1), 1u);
  AMfile_pop();
  EXPECT_EQ(AMfile_current(), 0);
  EXPECT_EQ(AMinclude_level(), 1u);
  AMfile_pop();
  EXPECT_EQ(AMinclude_level(), 0u);
  AMfile_pop();  // nothing left to leave
  EXPECT_EQ(AMinclude_level(), 0u);
  EXPECT_STREQ(AMfile_name(1), "inc.h");
  EXPECT_EQ(exit_status_of([] { AMsch_filetbl(2); }), 3);
}

TEST_F(TablesTest, FileDirectives) {
  AMfile_add("main.asm", 0);
  // Naming the current file again only sets its line number.
  AMfile_setname2(50, "main.asm");
  AMfile_apply2();
  EXPECT_EQ(AMfile_count(), 1u);
  EXPECT_EQ(AMsch_filetbl(0).line, 50u);
  // Another name adds a nameless entry whose second name is the new one.
  AMfile_setname2(7, "gen.c");
  AMfile_apply2();
  ASSERT_EQ(AMfile_count(), 2u);
  EXPECT_STREQ(AMfile_name(1), "");
  EXPECT_STREQ(AMfile_name2(1), "gen.c");
  EXPECT_EQ(AMsch_filetbl(1).line, 7u);
  EXPECT_EQ(AMfile_current(), 1);
  EXPECT_EQ(AMfile_level(1), 0u);
}

uint32_t g_c_line = 0;
uint32_t c_line() { return g_c_line; }

TEST_F(TablesTest, LineCounters) {
  AMopt_init();  // the total starts at 1
  AMfile_add("a.asm", 0);
  AMline_count(false);
  AMline_count(false);
  EXPECT_EQ(AMsch_filetbl(0).line, 3u);
  AMfile_set_flag3(1);  // stops numbering in AMline_count only
  AMline_count(false);
  EXPECT_EQ(AMsch_filetbl(0).line, 3u);
  AMline_countn(4, true);
  EXPECT_EQ(AMsch_filetbl(0).line, 7u);
  AMline_countn(2, false);
  EXPECT_EQ(AMsch_filetbl(0).line, 7u);
  EXPECT_EQ(AMline_last_file_count(), 2u);
  AMfile_set_flag3(0);
  AMset_c_line_source(c_line);
  g_c_line = 120;
  AMline_count(true);
  EXPECT_EQ(AMsch_filetbl(0).line, 120u);  // an active C line number takes over
  EXPECT_EQ(AMline_last_file_count(), 1u);
  AMline_count(false);  // counting has stopped
  EXPECT_EQ(AMline_total(), 1u + 3 + 4 + 2 + 1);
  AMset_c_line_source(nullptr);
}

TEST_F(TablesTest, RunTexts) {
  g_opt[kOptTestTime].specified = 1;
  AMrun_texts();
  EXPECT_EQ(AMrun_time(), "Thu Jan 01 09:00:00 1970");
  EXPECT_EQ(AMrun_date(), "1970-01-01 09:00:00");
  g_opt[kOptTestTime].specified = 0;
  AMrun_texts();
  EXPECT_EQ(AMrun_time().size(), 24u);
  EXPECT_NE(AMrun_time()[8], ' ');  // a one-digit day is written with "0"
}

}  // namespace
