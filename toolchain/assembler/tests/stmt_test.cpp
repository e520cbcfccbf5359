// Sections and the statement list: the default section, ORG and size
// limits with their messages, the DUMMY-section walk, line-end counts,
// repeated walks meeting every node at the same location, the optimiser's
// swaps and deletions, and the configuration lists.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kzasm/cpu_options.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/symtab.h"
#include "test_support.h"

namespace {

using namespace kzasm;
using kzasm_test::exit_status_of;

// Each test builds a statement list through the SEC, SYM, STM and MM calls, then checks the nodes,
// the section counters and the captured messages. The fixture starts from fresh run state, loads
// the message file and restarts the list, so message texts can be compared and nothing carries
// over. STMhead() and next() just follow links, while STMfirst() and STMnext() replay the list and
// move section locations and line counters, which is why g_run.phase is set before such a walk.
// output() empties the capture, so a check sees the messages printed since the previous call.
class StmtTest : public kzasm_test::AsmTest {
 protected:
  void SetUp() override {
    AsmTest::SetUp();
    load_messages();
    g_cpu = CpuSettings{};
    // With branch optimisation on, an exceeded end limit is not reported until the resizing phase;
    // off, the tests see the report at once.
    g_cpu.branch_opt = false;
    // The list's hooks outlive STMinit; a front-end test run before this
    // one leaves its reader's in place.
    STMset_reader_state_source(nullptr);
    STMset_struct_check(nullptr);
    STMset_settings_hooks(nullptr, nullptr);
    STMinit();
  }
  void TearDown() override {
    // The list goes first, while the tables and the output stream that the base class takes down
    // still exist.
    MMrelease();
    AsmTest::TearDown();
  }
  // The pending count must be added before the line is finished, because finishing is what puts it
  // on the line's last node.
  void end_line() {
    STMadd_pending_lines(1);
    STMfinish_line();
  }
  void instruction(uint8_t size) {
    InstrRecord r;
    r.id = 5;
    r.size = size;
    STMinstruction(r);
  }
  // SECopen also makes the section current. Base and location are both set to the start, so the
  // size counts from there: advancing a section at 0x1000 by 4 gives size 4, not 0x1004.
  AsmSection* absolute(const char* name, uint32_t start) {
    AsmSection* s = nullptr;
    SECopen(name, &s);
    SECset_type(s, kSecCode, false);
    SECset_base(start, s);
    s->location = start;
    return s;
  }
};

TEST_F(StmtTest, LabelWithoutSectionOpensTheDefaultSection) {
  for (const char* name : {"CODE", "MYSEC"}) {
    SCOPED_TRACE(name);
    // The first round leaves the option unset and so checks the built-in default name; the second
    // overrides it.
    if (std::string(name) != "CODE") AMopt_setstr(kOptionTable, kOptDefaultSection, name);
    // Restarting here lets the second round define START again and find no section open.
    STMinit();
    AsmSymbol* l = nullptr;
    // The missing section is reported, yet the definition succeeds and returns 0.
    EXPECT_EQ(SYMdef_label("START", &l), 0);
    EXPECT_NE(output().find("E4502A"), std::string::npos);
    ASSERT_NE(SECcurrent(), nullptr);
    EXPECT_STREQ(TXTstr(SECcurrent()->symbol->name), name);
    EXPECT_EQ(l->kind, kSymLabel);
    EXPECT_EQ(l->section, SECcurrent());
    // The section switch stands in its own node before the label's.
    const StmtNode* first = STMhead();
    EXPECT_EQ(first->kind, kNodeDirective);
    EXPECT_EQ(first->payload.directive->code, 3);
    EXPECT_EQ(first->next(), STMcurrent());
  }
}

TEST_F(StmtTest, OrgAndSizeLimits) {
  AsmSection* s = absolute("ABS", 0x1000);
  // One byte below the start address is refused and the location stays where it was.
  EXPECT_EQ(SECset_pc(0xFFF), -1);
  EXPECT_NE(output().find("E4541A"), std::string::npos);
  EXPECT_EQ(s->location, 0x1000u);
  EXPECT_EQ(SECadvance(4), 0);
  EXPECT_EQ(s->size, 4u) << "counted from the locate address";
  EXPECT_EQ(SECset_pc(0x1010), 0);
  // ORG alone enlarges the section: 0x1010 - 0x1000 = 0x10, although just 4 bytes were advanced
  // over.
  EXPECT_EQ(s->size, 0x10u);
  EXPECT_EQ(SECoffset(), 0x10u);

  // An end limit: ORG beyond it reports once per section.
  s->end_limit = 0x10FF;
  EXPECT_EQ(SECset_pc(0x1100), -2);
  EXPECT_EQ(SECset_pc(0x1200), 0);
  const std::string out = output();
  // Equal first and last positions mean a single occurrence, but also hold when the text is
  // absent; the next check rules that out.
  EXPECT_EQ(out.find("4550A"), out.rfind("4550A"));
  EXPECT_NE(out.find("4550A"), std::string::npos);

  // The end of the address space is reached without an error; one byte
  // more is an error.
  AsmSection* top = absolute("TOP", 0xFFFFFFF0u);
  EXPECT_EQ(SECadvance(16), 0);
  // 0xFFFFFFF0 + 16 wraps to 0 in 32 bits, so limit_state, not the location, tells that the end
  // has been reached.
  EXPECT_EQ(top->location, 0u);
  EXPECT_EQ(top->limit_state, 2);
  EXPECT_EQ(top->size, 16u);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(SECadvance(1), -1);
  EXPECT_NE(output().find("E4550A"), std::string::npos);

  // With branch optimisation the report waits for the resizing phase.
  AsmSection* other = absolute("OTHER", 0x100);
  other->end_limit = 0x100;
  g_cpu.branch_opt = true;
  // The section starts at its limit of 0x100, so this advance already overruns it, but returns 0
  // outside the resizing phase.
  EXPECT_EQ(SECadvance(8), 0);
  g_run.phase = kPhaseOSYResize;
  EXPECT_EQ(SECadvance(8), -1);
  g_run.phase = 0;
}

TEST_F(StmtTest, DummySectionsAndSectionNumbers) {
  AsmSection* a = nullptr;
  AsmSection* d = nullptr;
  AsmSection* b = nullptr;
  EXPECT_EQ(SECopen("A", &a), 0);
  EXPECT_EQ(SECopen("D", &d), 0);
  SECset_type(d, kSecDummy, true);
  EXPECT_EQ(SECopen("B", &b), 0);
  EXPECT_EQ(a->number, 0u);
  EXPECT_EQ(d->number, 0u);
  // Once D is a DUMMY section it holds no number of its own, so B gets 1 rather than 2.
  EXPECT_EQ(b->number, 1u);
  EXPECT_TRUE(SYMfind_name("D")->flags & kSymFlagDummy);
  EXPECT_EQ(SECfirst(), a);
  // The section walk passes over D, though SECcount() below still includes it.
  EXPECT_EQ(SECnext(), b);
  EXPECT_EQ(SECnext(), nullptr);

  // Reopening returns 1 instead of 0, hands back the same section and makes it current again.
  EXPECT_EQ(SECopen("A", &a), 1);
  EXPECT_EQ(SECcurrent(), a);
  EXPECT_EQ(SECcount(), 3u);
  SYMdef_equ("K", nullptr);
  AsmSection* k = nullptr;
  // The name already belongs to an absolute symbol, so no section can take it.
  EXPECT_EQ(SECopen("K", &k), -1);

  // A label in a DUMMY section is an absolute symbol marked as such.
  SECset_current(d);
  AsmSymbol* field = nullptr;
  SYMdef_label("FIELD", &field);
  EXPECT_EQ(field->kind, kSymAbsolute);
  EXPECT_TRUE(field->flags & kSymFlagDummy);
}

TEST_F(StmtTest, LineEndCountsGoOnTheLastNodeOfALine) {
  AsmSection* s = absolute("ABS", 0);
  (void)s;
  AsmSymbol* l = nullptr;
  SYMdef_label("L", &l);
  STMlabel(l);
  // This ends the item but not the line, so the label and the instruction share one line and the
  // label's count stays 0.
  STMfinish_item();
  instruction(2);
  end_line();
  STMclose_line();  // an empty line
  const StmtNode* label = STMhead();
  ASSERT_EQ(label->kind, kNodeLabel);
  EXPECT_EQ(label->line_end, 0u);
  ASSERT_EQ(label->next()->kind, kNodeInstruction);
  EXPECT_EQ(label->next()->line_end, 1u);
  ASSERT_NE(label->next()->next(), nullptr);
  EXPECT_EQ(label->next()->next()->kind, kNodeEmpty);
  EXPECT_EQ(label->next()->next()->line_end, 1u);
  // The counter starts at 1 and two lines have ended.
  EXPECT_EQ(STMlline(), 3u);
  // The empty line's node is not reused by the next statement.
  STMappend();
  instruction(2);
  end_line();
  EXPECT_EQ(label->next()->next()->kind, kNodeEmpty);
  EXPECT_EQ(label->next()->next()->line_end, 1u);
  EXPECT_EQ(label->next()->next()->next()->kind, kNodeInstruction);
  EXPECT_EQ(STMlline(), 4u);
}

TEST_F(StmtTest, TwoWalksMeetEveryNodeAtTheSameLocation) {
  AsmSection* abs = absolute("ABS", 0x100);
  AsmSection* rel = nullptr;
  SECopen("REL", &rel);
  SECset_type(rel, kSecCode, true);
  SECset_current(abs);
  // The section pointer in field[0] is what lets a later walk switch back to this section.
  STMdirective(3, 2)->field[0] = reinterpret_cast<uintptr_t>(abs);
  end_line();
  instruction(2);
  end_line();
  instruction(4);
  end_line();
  STMdirective(5, 1)->field[1] = 0x200;  // ORG
  end_line();
  STMdirective(6, 1)->field[1] = 6;  // SKIP
  end_line();
  DirectiveRecord* data = STMdirective(12, 1);
  data->size_bytes = 3;
  end_line();
  STMdirective(3, 2)->field[0] = reinterpret_cast<uintptr_t>(rel);
  end_line();
  instruction(2);
  end_line();
  STMline_item(40);
  STMfinish_item();
  instruction(2);
  end_line();
  STMclose_line();

  auto walk = [] {
    std::vector<std::pair<const StmtNode*, uint32_t>> seen;
    // The loop runs until null so that the last node's size and line end are applied too.
    for (StmtNode* n = STMfirst(); n; n = STMnext()) seen.emplace_back(n, SECcurrent()->location);
    return seen;
  };
  g_run.phase = kPhaseOBJ;
  const auto first = walk();
  // 40 from the line item, plus the two line ends that follow it.
  EXPECT_EQ(STMfile_line_counter(0), 42u) << "the line item set the counter";
  g_run.phase = kPhaseLST;
  const auto second = walk();
  ASSERT_EQ(first, second);
  // Instructions and data are met at the location before their own bytes; ORG and SKIP are met
  // after they have acted. So the ORG node shows 0x200, SKIP shows 0x200 + 6 = 0x206, and the data
  // node also shows 0x206. The last five entries belong to REL, which starts at 0.
  const uint32_t expected[] = {0x100, 0x100, 0x102, 0x200, 0x206, 0x206, 0, 0, 2, 2, 4};
  ASSERT_EQ(first.size(), std::size(expected));
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].second, expected[i]) << i;
  // 0x206 plus the 3 data bytes, which are added when the walk leaves the data node.
  EXPECT_EQ(abs->location, 0x209u);
}

// Nodes link by their numbers in a store of chunks: lists longer than a
// chunk, insertions before the head, after a node and before one, and a
// second list in the reused store link both ways.
TEST_F(StmtTest, LinksHoldAcrossChunksInsertionsAndASecondList) {
  // The long list comes first, so the short one is built in a store that has already grown.
  for (const uint32_t lines : {10000u, 3u}) {
    SCOPED_TRACE(lines);
    STMinit();
    absolute("ABS", 0);
    std::vector<StmtNode*> made;
    for (uint32_t i = 0; i < lines; ++i) {
      instruction(2);
      made.push_back(STMcurrent());
      end_line();
    }
    StmtNode* old_head = STMhead();
    StmtNode* before_head = STMinsert_before(old_head);
    StmtNode* after = STMinsert_after(made[lines / 2]);
    // With 3 lines both insertions fall into the same gap: made[1], after, before, made[2].
    StmtNode* before = STMinsert_before(made[lines - 1]);
    EXPECT_EQ(STMhead(), before_head);
    EXPECT_EQ(before_head->next(), old_head);
    EXPECT_EQ(made[lines / 2]->next(), after);
    EXPECT_EQ(before->next(), made[lines - 1]);
    std::vector<const StmtNode*> forward;
    const StmtNode* last = nullptr;
    for (const StmtNode* n = STMhead(); n; n = n->next()) {
      EXPECT_EQ(n->prev(), last);
      forward.push_back(n);
      last = n;
    }
    std::vector<const StmtNode*> backward;
    for (const StmtNode* n = last; n; n = n->prev()) backward.insert(backward.begin(), n);
    EXPECT_EQ(forward, backward);
    // The lines' nodes, the closing empty node and the three inserted.
    EXPECT_EQ(forward.size(), lines + 4u);
  }
}

TEST_F(StmtTest, ExpansionLinesDoNotAdvanceTheFileCounter) {
  absolute("ABS", 0);
  instruction(2);
  end_line();
  instruction(2);
  // The mark must be set while the node is still current, before the line is ended.
  STMcurrent()->reader_state[0] = 1;  // a line of a macro expansion
  end_line();
  STMclose_line();
  g_run.phase = kPhaseOBJ;
  StmtNode* n = STMfirst();
  EXPECT_EQ(STMline(), 1u);
  n = STMnext();
  EXPECT_EQ(STMline(), 1u) << "one less on a marked line";
  EXPECT_EQ(MMitem_mark(), '&');
  n = STMnext();
  ASSERT_NE(n, nullptr);
  // The first line moved the file counter from 1 to 2 and the marked line left it there;
  // STMlline() counts both lines and gives 3.
  EXPECT_EQ(STMline(), 2u);
  EXPECT_EQ(STMlline(), 3u);
}

TEST_F(StmtTest, SwapsDeletionsAndTheirMarks) {
  absolute("ABS", 0);
  instruction(2);
  end_line();
  instruction(4);
  end_line();
  StmtNode* a = STMhead();
  StmtNode* b = a->next();
  InstrRecord* ra = a->payload.instr;
  // The payloads change places while the nodes keep their positions, so a now holds the 4-byte
  // record.
  STMswap_statements(a, b);
  EXPECT_EQ(a->payload.instr->size, 4);
  EXPECT_EQ(b->payload.instr, ra);
  StmtNode* ins = STMinsert_instruction_after(b, nullptr);
  EXPECT_EQ(ins->payload.instr->id, 1);
  // The new node is now the last of its line, so the line end moves to it from b.
  EXPECT_EQ(ins->line_end, 1u);
  EXPECT_EQ(b->line_end, 0u);
  STMdelete(b);

  g_run.phase = kPhaseOBJ;
  std::string marks;
  std::vector<uint32_t> locations;
  for (StmtNode* n = STMfirst(); n; n = STMnext()) {
    marks += MMitem_mark();
    locations.push_back(SECcurrent()->location);
  }
  // In walk order: a was swapped, b deleted, ins inserted. The closing empty node follows, hence
  // the cut to three.
  EXPECT_EQ(marks.substr(0, 3), "AVO");
  EXPECT_EQ(b->kind, kNodeOther);
  EXPECT_EQ(b->item, 0x120u);
  // a takes 4 bytes and b none; with b's 2 bytes still counted this would be 6.
  EXPECT_EQ(locations[2], 4u) << "a deleted statement takes no room";
}

TEST_F(StmtTest, ConfigurationLists) {
  absolute("ABS", 0x40);
  MMconfig_start(7, 0x1234);
  // Each debug record is fetched right after its call, before the line end moves the list on.
  DebugNode* outer = STMcurrent()->payload.debug;
  end_line();
  MMconfig_start(8, 1);
  DebugNode* inner = STMcurrent()->payload.debug;
  end_line();
  // An end closes the innermost open list, here the one of type 8; the item after it therefore
  // joins the outer list.
  MMconfig_end();
  DebugNode* inner_end = STMcurrent()->payload.debug;
  end_line();
  MMconfig_item();
  DebugNode* item = STMcurrent()->payload.debug;
  end_line();
  MMconfig_end();
  DebugNode* outer_end = STMcurrent()->payload.debug;
  end_line();

  ASSERT_NE(inner->config, nullptr);
  ASSERT_NE(inner->config->links, nullptr);
  // The links point at the value fields inside the debug nodes, so a value filled in later is seen
  // through the list.
  EXPECT_EQ(inner->config->links->value, &inner_end->v[0]);
  EXPECT_EQ(inner->config->links->next, nullptr);
  EXPECT_EQ(inner->config->end_value, &inner_end->v[0]);
  EXPECT_EQ(inner_end->b[0], 8);
  ASSERT_NE(outer->config->links, nullptr);
  EXPECT_EQ(outer->config->links->value, &item->v[0]);
  EXPECT_EQ(outer->config->links->next->value, &outer_end->v[0]);
  EXPECT_EQ(outer->config->value, 0x1234u);
  MMconfig_location(item);
  // Nothing has advanced the section, so the location is still its start.
  EXPECT_EQ(item->v[0], 0x40u);
  EXPECT_EQ(output(), "");

  // Outside any list: message 573 and the statement produces nothing.
  MMconfig_item();
  EXPECT_EQ(STMcurrent()->kind, kNodeOther);
  MMconfig_end();
  EXPECT_NE(output().find("E4573A: Configuration block not open (._CONFIG S)"), std::string::npos);
}

TEST_F(StmtTest, DebugNodesCopyTheirTexts) {
  absolute("ABS", 0);
  char name[] = "func";
  DebugNode* d = MMdebug_function(name, "int(void)", 7);
  // Changing the caller's buffer shows that the node holds its own text.
  name[0] = 'X';
  EXPECT_EQ(STMcurrent()->kind, kNodeDebug);
  EXPECT_EQ(d->code, 49);
  EXPECT_STREQ(d->text[0], "func");
  EXPECT_STREQ(d->text[1], "int(void)");
  EXPECT_EQ(d->v[0], 7u);
  end_line();
  d = MMdebug_friend(0, "ignored", 9);
  // With 0 as the first argument the text is dropped.
  EXPECT_EQ(d->text[0], nullptr);
  EXPECT_EQ(d->v[0], 9u);
  end_line();
  MMdebug_line(12, 34);
  end_line();
  STMclose_line();
  g_run.phase = kPhaseOBJ;
  // The body is empty because the walk itself is needed: passing the line node leaves the values
  // that STMline_values() returns.
  for (StmtNode* n = STMfirst(); n; n = STMnext()) {
  }
  uint32_t third = 0, fourth = 0;
  STMline_values(third, fourth);
  EXPECT_EQ(third, 12u);
  EXPECT_EQ(fourth, 34u);
}

TEST_F(StmtTest, MachineCodeOnlyOnInstructions) {
  absolute("ABS", 0);
  // Static storage lets the lambda below use the array without capturing it.
  static uint8_t code[2] = {0x12, 0x34};
  instruction(2);
  MMset_mcode(code, 2);
  EXPECT_EQ(STMcurrent()->payload.instr->code_length, 2);
  end_line();
  STMdirective(26, 0);
  // The current node is now a directive, so the call ends the run; the test's exit routine throws,
  // and the status 3 comes back here.
  EXPECT_EQ(exit_status_of([] { MMset_mcode(code, 2); }), 3);
  EXPECT_NE(output().find("F9902A: Internal error (MMset_mcode)"), std::string::npos);
}

}  // namespace
