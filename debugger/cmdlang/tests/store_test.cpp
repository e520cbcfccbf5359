// SET MEMORY, SEARCH MEMORY, FILL, MOVE and COMPARE with the memory cursor,
// and ASSEMBLE and DISASSEMBLE with their continuation, over the fake
// back-end.
#include "table_builder.h"
#include "base/arch.h"
#include "base/services.h"
#include "handler_fixture.h"

namespace {

class StoreTest : public HandlerTest {
 protected:
  std::vector<uint8_t> peek(uint32_t a, uint32_t n) { return fake.Peek(a, n); }
  std::vector<std::string> lines(const std::string& line) {
    core.lines.clear();
    EXPECT_EQ(run(line), "") << line;
    return core.lines;
  }
};

using Bytes = std::vector<uint8_t>;

TEST_F(StoreTest, SetMemoryFollowsTheCursor) {
  EXPECT_EQ(run("SET MEMORY/BYTE 1000 = 1,2,3"), "");
  EXPECT_EQ(peek(0x1000, 3), (Bytes{1, 2, 3}));
  EXPECT_EQ(run("SET MEMORY/BYTE = 4"), "");
  EXPECT_EQ(peek(0x1003, 1), Bytes{4});
  EXPECT_EQ(run("SET MEMORY/BYTE . = 9"), "");
  EXPECT_EQ(peek(0x1003, 1), Bytes{9});
  // Without a qualifier the cursor keeps the last kind and its step.
  EXPECT_EQ(run("SET MEMORY/HALFWORD 1010 = 1234, 5678"), "");
  EXPECT_EQ(run("SET MEMORY = 9ABC"), "");
  EXPECT_EQ(peek(0x1010, 6), (Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}));
  EXPECT_EQ(fake.Calls("PqdiMemWrite 00001014"), std::vector<std::string>{"PqdiMemWrite 00001014 1 1"});
  // SHOW MEMORY goes on from the same cursor, with its kind.
  fake.Poke(0x1016, {0xAB, 0xCD});
  const std::vector<std::string> l = lines("SHOW MEMORY");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].substr(0, 11), "00001016 = ");
}

TEST_F(StoreTest, SetMemoryKindsAndRefusals) {
  EXPECT_EQ(run("SET MEMORY/WORD 1000 = 11223344"), "");
  EXPECT_EQ(peek(0x1000, 4), (Bytes{0x11, 0x22, 0x33, 0x44}));
  fake.bigEndian = 0;
  EXPECT_EQ(run("SET MEMORY/DWORD 1008 = 1122334455667788"), "");
  EXPECT_EQ(peek(0x1008, 8), (Bytes{0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));
  fake.bigEndian = 1;
  // Without a qualifier a floating datum on a word unit is the 4-byte float, as SET MEMORY stores it.
  EXPECT_EQ(run("SET MEMORY 1050 = 1.5, 2.0"), "");
  EXPECT_EQ(peek(0x1050, 8), (Bytes{0x3F, 0xC0, 0, 0, 0x40, 0, 0, 0}));
  EXPECT_EQ(run("SET MEMORY/SINGLE 1020 = 1.5"), "");
  EXPECT_EQ(peek(0x1020, 4), (Bytes{0x3F, 0xC0, 0, 0}));
  EXPECT_EQ(run("SET MEMORY/DOUBLE 1030 = 2.0"), "");
  EXPECT_EQ(peek(0x1030, 8), (Bytes{0x40, 0, 0, 0, 0, 0, 0, 0}));
  // Strings at an explicit address, or with /STRING.
  EXPECT_EQ(run("SET MEMORY 1040 = \"ab\", \"cd\""), "");
  EXPECT_EQ(peek(0x1040, 4), (Bytes{'a', 'b', 'c', 'd'}));
  EXPECT_EQ(run("SET MEMORY/STRING = \"xy\""), "");
  EXPECT_EQ(peek(0x1044, 2), (Bytes{'x', 'y'}));
  const struct {
    const char* line;
    const char* result;
  } refused[] = {
      {"SET MEMORY/WORD 1000 = 1.5", "error 273"},
      {"SET MEMORY/SINGLE 1000 = 1", "error 273"},
      {"SET MEMORY/BYTE 1000 = \"ab\"", "error 273"},
      {"SET MEMORY = \"ab\"", "error 273"},
      {"SET MEMORY 1000 = 1, 2.5", "error 273"},
      {"SET MEMORY/BYTE 20000 = 1", "error 267"},
  };
  for (const auto& c : refused) EXPECT_EQ(run(c.line), c.result) << c.line;
}

TEST_F(StoreTest, SetMemoryBitsWrapIntoTheNextByte) {
  fake.Poke(0x1000, {0x00, 0xFF});
  EXPECT_EQ(run("SET MEMORY/BIT 1000:6 = 1, 1, 0"), "");
  // Bit n is the bit of value 2^n with this bit order.
  EXPECT_EQ(peek(0x1000, 2), (Bytes{0xC0, 0xFE}));
  EXPECT_EQ(run("SET MEMORY/BIT = 0"), "");
  EXPECT_EQ(peek(0x1001, 1), Bytes{0xFC});
  fake.bitOrder = 1;
  EXPECT_EQ(run("SET MEMORY/BIT 1002:0 = 1"), "");
  EXPECT_EQ(peek(0x1002, 1), Bytes{0x80});
}

TEST_F(StoreTest, SearchMemory) {
  fake.Poke(0x1000, {0x12, 0x34, 0x56, 0x78, 0x00, 0x12, 0x34, 0x56, 0x78, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78});
  EXPECT_EQ(lines("SEARCH MEMORY/WORD 1000..10FF = 12345678"),
            (std::vector<std::string>{"found at = 00001000", "found at = 0000100C"}));
  EXPECT_EQ(lines("SEARCH MEMORY/WORD 1000..10FF = 12345678, s=1"),
            (std::vector<std::string>{"found at = 00001000", "found at = 00001005", "found at = 0000100C"}));
  EXPECT_EQ(lines("SEARCH MEMORY/HALFWORD 1000..10FF = 1234, 5678"),
            (std::vector<std::string>{"found at = 00001000", "found at = 0000100C"}));
  EXPECT_EQ(lines("SEARCH MEMORY/ASCII 1000..10FF = \"xyz\""), std::vector<std::string>{"Not found"});
  // A hit at the range's last possible position.
  EXPECT_EQ(lines("SEARCH MEMORY 1000..100F = 78"), (std::vector<std::string>{"found at = 00001003",
                                                                               "found at = 00001008",
                                                                               "found at = 0000100F"}));
  EXPECT_EQ(run("SEARCH MEMORY 1000..10FF = 1, s=0"), "error 6");
  EXPECT_EQ(run("SEARCH MEMORY 1000..10FF = 1, s=10000"), "error 6");
  EXPECT_EQ(run("SEARCH MEMORY 1000..10FF = 1.5"), "error 273");
  EXPECT_EQ(run("SEARCH MEMORY 10FF..1000 = 1"), "error 13");
}

TEST_F(StoreTest, FillMoveCompare) {
  EXPECT_EQ(run("FILL/HALFWORD 1000..1006 = 1122, 33"), "");
  EXPECT_EQ(peek(0x1000, 8), (Bytes{0x11, 0x22, 0x00, 0x33, 0x11, 0x22, 0x00, 0}));
  EXPECT_EQ(run("FILL/ASCII 1010..1014 = \"ab\""), "");
  EXPECT_EQ(peek(0x1010, 6), (Bytes{'a', 'b', 'a', 'b', 'a', 0}));
  EXPECT_EQ(run("MOVE 1000..1007, 2000"), "");
  EXPECT_EQ(peek(0x2000, 8), peek(0x1000, 8));
  EXPECT_EQ(lines("COMPARE 1000..1007, 2000"), std::vector<std::string>{"Not found"});
  fake.Poke(0x2002, {0xEE});
  fake.Poke(0x2007, {0x01});
  EXPECT_EQ(lines("COMPARE 1000..1007, 2000"),
            (std::vector<std::string>{"address   source  destination  address",
                                      "00001002  00      EE           00002002",
                                      "00001007  00      01           00002007"}));
  EXPECT_EQ(run("COMPARE 1007..1000, 2000"), "error 13");
  EXPECT_EQ(run("FILL 1007..1000 = 1"), "error 13");
  EXPECT_EQ(run("FILL 1000..1007 = 1.0"), "error 273");
}

TEST_F(StoreTest, AFailingServiceIsAnErrorAndACancelEndsTheCommand) {
  // The fake's memory ends at FFFF: each service fails there with its error.
  for (const char* line : {"SEARCH MEMORY FF00..100FF = 5", "MOVE FF00..100FF, 1000",
                           "MOVE 1000..10FF, FFF0", "COMPARE FF00..100FF, 1000"})
    EXPECT_EQ(run(line), "error 267") << line;
  // A cancel between the chunks of a service pushes no error: -2.
  const EngineServices saved = engServices();
  EngineServices s = saved;
  s.progressCheckAbort = [] { return 1; };
  engSetServices(&s);
  for (const char* line : {"SEARCH MEMORY 0..FFFF = 5", "FILL 0..FFFF = 5", "MOVE 0..7FFF, 8000",
                           "COMPARE 0..7FFF, 8000"})
    EXPECT_EQ(run(line), "-2") << line;
  engSetServices(&saved);
}

// The argument matcher answers these before a handler runs: the error of
// the last alternative tried, or of the group after a list.
TEST_F(StoreTest, MalformedStoreCommandsGetTheMatchersCodes) {
  std::string values = "SET MEMORY/BYTE 1000 = 0";
  for (int i = 1; i < 129; ++i) values += ",0";
  std::string bytes = "SET MEMORY 1000 = \"a\"";
  for (int i = 1; i < 129; ++i) bytes += ",\"a\"";
  const struct {
    std::string line;
    const char* result;
  } cases[] = {
      // No instruction: the address form lacks its path (5), then the "."
      // form refuses "1000" (6).
      {"ASSEMBLE 1000", "error 6"},
      // An empty string is no pattern (6), dropped for the "s=" group,
      // which then finds none of its members (3).
      {"SEARCH MEMORY/ASCII 1000..10FF = \"\"", "error 3"},
      {"FILL/ASCII 1000..10FF = \"\"", "error 6"},
      // 129 numbers are too many (4); the string form then refuses a
      // number (273). 129 strings are too many in both forms.
      {values, "error 273"},
      {bytes, "error 4"},
      {"SEARCH MEMORY 1000..10FF = 1, x=4", "error 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.line), c.result) << c.line;
  EXPECT_TRUE(fake.Calls("PqdiMemWrite").empty());
}

TEST_F(StoreTest, EnterNeedsAnObject) {
  EXPECT_EQ(run("ENTER 1000 = 5"), "error 7");
  EXPECT_EQ(run("ENTER *(int*)1000 = 5"), "");
  EXPECT_EQ(peek(0x1000, 4), (Bytes{0, 0, 0, 5}));
  EXPECT_EQ(run("ENTER/BYTE *(int*)1000 = 7"), "");
  EXPECT_EQ(peek(0x1000, 4), (Bytes{7, 0, 0, 5}));
  EXPECT_EQ(run("ENTER *(int*)1000 = 1.5"), "error 273");
  EXPECT_EQ(run("ENTER/SINGLE *(int*)1000 = 1.5"), "");
  EXPECT_EQ(peek(0x1000, 4), (Bytes{0x3F, 0xC0, 0, 0}));
}

// Register variables of an active function: a long long in R3 and R4, a
// double in R5 and R6, an int in R7, a char in R8.
class EnterRegisterTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The engine's register services over the back-end, as the core installs them.
    saved_ = engServices();
    EngineServices s = saved_;
    engFillRunControlServices(&s);
    engSetServices(&s);
    const SymLocationHooks hooks{[](const SymbolRecord*, const void*, TargetAddress*) { return 1; },
                                 [](const SymbolRecord*, const void*) { return 1; }};
    symSetLocationHooks(&hooks);
    // struct rs { short hi; short lo; int w; } r in R9 and R10.
    SymbolNode* tag = tables_.add(0, 4, 0, "rs", 0, 0x10);
    TypeNode* rs = tables_.type(0x10, 1, 8, tag);
    tag->size = 8;
    tables_.member(rs, "hi", 0, 0x80000005u)->size = 2;
    tables_.member(rs, "lo", 2, 0x80000005u)->size = 2;
    tables_.member(rs, "w", 4, 0x80000003u);
    tables_.add(0, 0, SYM_STORAGE_GLOBAL, "f", 0x1000);
    tables_.add(0, 1, SYM_STORAGE_REGISTER, "ll", 3, 0x80000007u, 1)->size = 8;
    tables_.add(0, 1, SYM_STORAGE_REGISTER, "d", 5, 0x8000000Cu, 1)->size = 8;
    tables_.add(0, 1, SYM_STORAGE_REGISTER, "i", 7, 0x80000003u, 1);
    tables_.add(0, 1, SYM_STORAGE_REGISTER, "c", 8, 0x8000000Eu, 1)->size = 1;
    // A long long and a double at a register id that holds no 8-byte value.
    tables_.add(0, 1, SYM_STORAGE_REGISTER, "nl", REG_FIRST_NARROW, 0x80000007u, 1)->size = 8;
    tables_.add(0, 1, SYM_STORAGE_REGISTER, "nd", REG_FIRST_NARROW, 0x8000000Cu, 1)->size = 8;
    SymbolNode* r = tables_.add(0, 1, SYM_STORAGE_REGISTER, "r", 9, 0x10, 1);
    r->type = rs;
    r->size = 8;
    tables_.install();
    tables_.setCurrent(0, "f");
    for (uint32_t r = 3; r <= 10; ++r) fake.reg[r] = 0xA5A5A5A5u;
  }
  void TearDown() override {
    symSetLocationHooks(nullptr);
    engSetServices(&saved_);
    StoreTest::TearDown();
  }
  std::vector<uint32_t> regs() { return {fake.reg + 3, fake.reg + 10}; }
  EngineServices saved_{};
  TableBuilder tables_{1};
};

TEST_F(EnterRegisterTest, ValuesGoToTheVariablesRegisters) {
  constexpr uint32_t X = 0xA5A5A5A5u;
  const struct {
    const char* line;
    std::vector<uint32_t> regs;  // R3..R9 afterwards
  } cases[] = {
      // An 8-byte integer: the high part in the variable's register, the
      // low part in the next; by the qualifier and by the variable's type.
      {"ENTER/DWORD ll = 1122334455667788", {0x11223344, 0x55667788, X, X, X, X, X}},
      {"ENTER ll = -2", {0xFFFFFFFF, 0xFFFFFFFE, X, X, X, X, X}},
      // Floating values as their bits, four bytes to a register.
      {"ENTER/DOUBLE d = 1.5", {X, X, 0x3FF80000, 0, X, X, X}},
      {"ENTER d = 2.0", {X, X, 0x40000000, 0, X, X, X}},
      {"ENTER/SINGLE i = 1.5", {X, X, X, X, 0x3FC00000, X, X}},
      // Integers cut to the kind's size.
      {"ENTER/BYTE i = 1234", {X, X, X, X, 0x34, X, X}},
      {"ENTER/HALFWORD i = 123456", {X, X, X, X, 0x3456, X, X}},
      {"ENTER i = 12345678", {X, X, X, X, 0x12345678, X, X}},
      {"ENTER c = 1234", {X, X, X, X, X, 0x34, X}},
  };
  for (const auto& c : cases) {
    for (uint32_t r = 3; r <= 9; ++r) fake.reg[r] = X;
    EXPECT_EQ(run(c.line), "") << c.line;
    EXPECT_EQ(regs(), c.regs) << c.line;
  }
  for (uint32_t r = 3; r <= 9; ++r) fake.reg[r] = X;
  for (const char* line : {"ENTER/WORD d = 1.5", "ENTER/SINGLE i = 1", "ENTER d = 1", "ENTER i = 1.5"})
    EXPECT_EQ(run(line), "error 273") << line;
  EXPECT_EQ(regs(), std::vector<uint32_t>(7, X));
  EXPECT_TRUE(fake.Calls("PqdiMemWrite").empty());
  // Two-register values are refused where the evaluator refuses them, and
  // nothing is written.
  fake.ClearLog();
  for (const char* line : {"ENTER nl = 1", "ENTER/DWORD nl = 1", "ENTER nd = 1.5", "ENTER/DOUBLE nl = 1.5"})
    EXPECT_EQ(run(line), "error 6") << line;
  // A member of a structure in registers takes only its own bytes there.
  EXPECT_EQ(run("ENTER r.w = 12345678"), "");
  EXPECT_EQ(run("ENTER/BYTE r.lo = 1234"), "");
  EXPECT_EQ(run("ENTER r.hi = -2"), "");
  EXPECT_EQ(fake.reg[9], 0xFFFE34A5u);
  EXPECT_EQ(fake.reg[10], 0x12345678u);
  EXPECT_TRUE(fake.Calls("PqdiMemWrite").empty());
}

TEST_F(StoreTest, AssembleContinuesAfterTheLastInstruction) {
  EXPECT_EQ(run("ASSEMBLE 1000 = \"ADD #-1,R3\""), "");
  EXPECT_EQ(peek(0x1000, 2), (Bytes{0xA5, 0xF3}));
  EXPECT_EQ(run("ASSEMBLE = \"NOP\""), "");
  EXPECT_EQ(peek(0x1002, 2), (Bytes{0x9F, 0xA0}));
  EXPECT_EQ(run("ASSEMBLE . = \"ADD #0F,R3\""), "");
  EXPECT_EQ(peek(0x1002, 2), (Bytes{0xA4, 0xF3}));
  // Refusals write nothing and keep the position (an immediate that does
  // not fit is refused, not cut).
  EXPECT_EQ(run("ASSEMBLE 1000 = \"ADD #10,R3\""), "error 3");
  fake.ClearLog();
  EXPECT_EQ(run("ASSEMBLE 1001 = \"NOP\""), "error 3");
  EXPECT_EQ(run("ASSEMBLE = \"FOO R1\""), "error 3");
  EXPECT_EQ(run("ASSEMBLE = \"\""), "error 3");
  EXPECT_TRUE(fake.Calls("PqdiMemWrite").empty());
  EXPECT_EQ(run("ASSEMBLE = NOP"), "");
  EXPECT_EQ(peek(0x1004, 2), (Bytes{0x9F, 0xA0}));
  // The instruction's aliases and variables are expanded.
  EXPECT_EQ(run("SET VARIABLE reg = R3"), "");
  EXPECT_EQ(run("ASSEMBLE 1100 = \"ADD #0F,%reg\""), "");
  EXPECT_EQ(peek(0x1100, 2), (Bytes{0xA4, 0xF3}));
}

TEST_F(StoreTest, DisassembleListsPagesAndRanges) {
  for (uint32_t a = 0x1000; a < 0x1100; a += 2) fake.Poke(a, {0x9F, 0xA0});
  EXPECT_EQ(run("ASSEMBLE 1004 = \"LDI:20 #12345,R1\""), "");
  const std::vector<uint8_t> ldi = peek(0x1004, 4);
  char ldiText[16];
  std::snprintf(ldiText, sizeof ldiText, "%02X%02X%02X%02X", ldi[0], ldi[1], ldi[2], ldi[3]);
  fake.reg[23] = 0x1000;
  urRefreshRegisters();
  std::vector<std::string> l = lines("DISASSEMBLE");
  ASSERT_EQ(l.size(), 16u);
  EXPECT_EQ(l[0].substr(0, 26), "00001000 9FA0             ");
  EXPECT_EQ(l[0].substr(26, 3), "NOP");
  EXPECT_EQ(l[2].substr(0, 26), "00001004 " + std::string(ldiText) + "         ");
  EXPECT_EQ(l[2].substr(26, 3), "LDI");
  EXPECT_EQ(l[3].substr(0, 9), "00001008 ");
  // A second bare listing goes on after the first.
  l = lines("DISASSEMBLE");
  ASSERT_EQ(l.size(), 16u);
  EXPECT_EQ(l[0].substr(0, 9), "00001022 ");
  // After the PC moved the listing starts there.
  fake.reg[23] = 0x1080;
  urRefreshRegisters();
  EXPECT_EQ(lines("DISASSEMBLE")[0].substr(0, 9), "00001080 ");
  // A range of 4 bytes lists the instructions starting in it.
  l = lines("DISASSEMBLE 1002..1005");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[1].substr(0, 17), "00001004 " + std::string(ldiText));
  EXPECT_EQ(lines("DISASSEMBLE 1000")[0].substr(0, 9), "00001000 ");
  EXPECT_EQ(lines("DISASSEMBLE .")[0].substr(0, 9), "00001080 ");
}

TEST_F(StoreTest, DisassembleStopsAtUnreadableMemory) {
  fake.Poke(0xFFFC, {0x9F, 0xA0, 0x9F, 0xA0});
  const std::vector<std::string> l = lines("DISASSEMBLE FFFC");
  EXPECT_EQ(l.size(), 2u);
  EXPECT_EQ(run("DISASSEMBLE 30000"), "error 267");
  EXPECT_EQ(dbgGetErrorCount(), 1);  // the failing byte's error only
}

}  // namespace
