// The keyword operands of the listing-control directives, and bit data
// from the statement pass to the object: no source line makes bit data,
// so the test turns the records of .DATAB lines into bit records and
// compares the object's dump with a golden file (KZ_UPDATE_GOLDEN=1
// rewrites it).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../src/fe_keyword.h"
#include "kzasm/cpu_module.h"
#include "kzasm/expr.h"
#include "kzasm/fe.h"
#include "kzasm/isa.h"
#include "kzasm/mcgen.h"
#include "kzasm/objout.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/stmtpass.h"
#include "kzasm/symtab.h"
#include "kzasm/token.h"
#include "fe_fixture.h"
#include "kztest/regex.h"
#include "test_support.h"
#include "tool_run.h"

namespace {

using namespace kzasm;

std::vector<int> message_numbers(const std::string& out) {
  std::vector<int> numbers;
  for (const kztest::RegexMatch& m : kztest::regex_all(out, "[WEF][0-9]([0-9]{3})A")) numbers.push_back(std::stoi(m[1]));
  return numbers;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using DirectiveTest = kzasm_test::FrontEndFixture;

TEST_F(DirectiveTest, KeywordOperands) {
  struct Case {
    const FeKeyword* table;
    const char* operand;
    uint32_t given;
    int row;
    std::vector<int> messages;
    uint32_t token_after;  // current token kind on success
  };
  const uint32_t list_on = kListKeywords[0].mask;
  const uint32_t form_lin = kFormKeywords[0].mask;
  const Case cases[] = {
      {kDebugKeywords, "ON", 0, 0, {}, kTokName},
      {kDebugKeywords, "off", 0, 1, {}, kTokName},
      {kDebugKeywords, "", 0, -1, {548}, 0},
      {kDebugKeywords, ",ON", 0, -1, {548}, 0},
      {kDebugKeywords, "12", 0, -1, {534}, 0},
      {kDebugKeywords, "MAYBE", 0, -1, {542}, 0},
      {kListKeywords, "OFF", list_on, -1, {554}, 0},     // ON and OFF exclude each other
      {kListKeywords, "NOCOND", list_on, 3, {}, kTokName},
      {kListKeywords, "EXPOBJ", 0, 10, {}, kTokName},
      {kFormKeywords, "LIN=60", 0, 0, {}, '='},
      {kFormKeywords, "LIN 60", 0, -1, {553}, 0},
      {kFormKeywords, "COL=80", form_lin, 1, {}, '='},
      {kFormKeywords, "LIN=20", form_lin, -1, {554}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    std::FILE* fp = std::tmpfile();
    std::fprintf(fp, "%s\n", c.operand);
    std::rewind(fp);
    TOKopen_stream(fp);
    ASSERT_GE(TOKread_line(), 0);
    TOKset_skip_blanks(true);
    const int row = FEkeyword_operand(c.table, TOKnext(), c.given);
    EXPECT_EQ(row, c.row);
    if (row >= 0) {
      EXPECT_EQ(TOKcurrent()->kind, c.token_after);
    }
    TOKclose();
    std::fclose(fp);
    EXPECT_EQ(message_numbers(output()), c.messages);
  }
}

TEST_F(DirectiveTest, InstancesMakeTheDataAgainWithTheirValues) {
  // The second instance ends without ">": the fields it did not reach take
  // their defaults, not the values of the instance before it.
  assemble(" .SECTION D,DATA\nS .STRUCT\n .DATA.B 1,2\nS .ENDS\n S <7,8>\n S <9\n S <,5>\n .END\n");
  EXPECT_EQ(message_numbers(output()), std::vector<int>{150});
  std::vector<std::vector<uint32_t>> data;
  for (StmtNode* n = STMhead(); n; n = n->next()) {
    if (n->kind != kNodeDirective || n->payload.directive->code != 12) continue;
    std::vector<uint32_t> values;
    for (auto* v = reinterpret_cast<FeValue*>(n->payload.directive->field[2]); v; v = v->next)
      values.push_back(v->expr->items[0].w[0]);
    data.push_back(values);
  }
  // The definition's own record, then one per instance.
  const std::vector<std::vector<uint32_t>> expected = {{1, 2}, {7, 8}, {1, 2}, {1, 5}};
  EXPECT_EQ(data, expected);
}

TEST_F(DirectiveTest, BitDataFillsBytesFromTheLowBit) {
  // 9 bits set, 3 clear and 4 set fill two bytes; one more bit leaves the
  // section inside a third byte, which the object holds all the same.
  assemble(" .SECTION B,DATA\n .DATAB 9,1\n .DATAB 3,0\n .DATAB 4,1\n .DATAB 1,1\n .END\n");
  ASSERT_EQ(message_numbers(output()), std::vector<int>{});
  for (StmtNode* n = STMhead(); n; n = n->next()) {
    if (n->kind == kNodeDirective && n->payload.directive->code == 13) {
      n->payload.directive->field[0] = 1;
      n->payload.directive->field[1] = 1;
    }
  }
  g_run.phase = kPhaseBE;
  STMpass();
  EXPECT_EQ(message_numbers(output()), std::vector<int>{});
  const AsmSection* s = SEClist();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->size, 2u);
  EXPECT_EQ(s->bit_position, 1u);

  g_run.phase = kPhaseOBJ;
  g_opt[kOptObjectOutput].value = 1;
  AMwork_setname(kSlotObject, "bits.obj");
  OBJwrite();
  ASSERT_EQ(message_numbers(output()), std::vector<int>{});
  const kztest::RunResult dump = kztest::run({kztest::aid_path("omfdump"), "bits.obj"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  // The stamp is the date of whatever run set it last in this process.
  const std::string actual =
      kztest::regex_replace_all(dump.out + dump.err, "stamp \"[0-9]{14}\"", "stamp \"(date)\"");
  const std::string golden = kzasm_test::test_data() + "/obj/bits.golden";
  if (std::getenv("KZ_UPDATE_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << actual;
    return;
  }
  EXPECT_EQ(actual, read_all(golden));
}

TEST_F(DirectiveTest, BitDataValuesAreBits) {
  assemble(" .SECTION B,DATA\n .DATAB 4,2\n .DATAB 0x10004,1\n .END\n");
  output();
  std::vector<DirectiveRecord*> records;
  for (StmtNode* n = STMhead(); n; n = n->next()) {
    if (n->kind == kNodeDirective && n->payload.directive->code == 13) {
      n->payload.directive->field[0] = 1;
      n->payload.directive->field[1] = 1;
      records.push_back(n->payload.directive);
    }
  }
  ASSERT_EQ(records.size(), 2u);
  g_run.phase = kPhaseBE;
  STMpass();
  // A value other than 0 or 1 is out of range; a count keeps its low 16 bits.
  EXPECT_EQ(message_numbers(output()), std::vector<int>{541});
  EXPECT_EQ(records[1]->size_bits, 4u);
  EXPECT_EQ(SEClist()->size, 1u);
}

}  // namespace
