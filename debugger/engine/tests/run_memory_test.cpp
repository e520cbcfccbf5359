// Target memory access: chunks, typed values, fill, copy, compare and the
// map texts.
#include "run_fixture.h"

namespace {

using MemoryTest = RunTest;

// The 64-byte count leaves 32 bytes a chunk, or 16 units of 2. The 200 bytes therefore take six
// full chunks and a seventh of 8 bytes, 4 units at 0x100 + 6 * 32 = 0x1C0.
TEST_F(MemoryTest, ReadsGoInChunksOfTheReadCountLess32) {
  fake.readCnt = 64;
  std::vector<uint8_t> buffer(200);
  const TargetAddress a = At(0x100);
  EXPECT_EQ(umReadMemory(&a, 2, 100, buffer.data()), 100u);
  const auto calls = fake.Calls("PqdiMemRead");
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[0], "PqdiMemRead 00000100 1 16");
  EXPECT_EQ(calls[1], "PqdiMemRead 00000120 1 16");
  EXPECT_EQ(calls[6], "PqdiMemRead 000001C0 1 4");
}

// A count of 20 is below the 32 taken off, so no room is left for data. The chunk must then be one
// whole unit, or the loop would not advance: three 4-byte words give three calls.
TEST_F(MemoryTest, ASmallReadCountStillMovesOneUnit) {
  fake.readCnt = 20;
  uint32_t words[3] = {};
  const TargetAddress a = At(0x100);
  EXPECT_EQ(umReadMemory(&a, 4, 3, words), 3u);
  EXPECT_EQ(fake.Calls("PqdiMemRead").size(), 3u);
  EXPECT_EQ(umReadMemory(&a, 3, 1, words), 0u);  // not a unit
}

// The read count of 36 leaves 4 bytes a chunk, so the first chunk ends exactly at 0xFFFF and the
// second is refused. The result counts units moved, not an error code; the write of the same 12
// bytes counts none, though four of them are mapped.
TEST_F(MemoryTest, ARefusedReadReturnsWhatWasRead) {
  fake.readCnt = 32 + 4;
  uint8_t b[16];
  const TargetAddress a = At(0xFFFC);  // 4 mapped bytes, then the map ends
  EXPECT_EQ(umReadMemory(&a, 1, 12, b), 4u);
  EXPECT_EQ(umWriteMemory(&a, 1, 12, b), 0u);
}

TEST_F(MemoryTest, TypedValues) {
  fake.Poke(0x200, {0xFF, 0x80, 0x01, 0x02});
  ExprValue v{};
  v.kind = 0;
  v.size = 1;
  // The sign extension must reach the high word too: the byte 0xFF becomes -1 in all 64 bits.
  v.isSigned = 1;
  const TargetAddress a = At(0x200);
  ASSERT_EQ(umReadValue(&a, &v), 0);
  EXPECT_EQ(v.value.integer.low, 0xFFFFFFFFu);
  EXPECT_EQ(v.value.integer.high, 0xFFFFFFFFu);
  v.size = 4;
  v.isSigned = 0;
  ASSERT_EQ(umReadValue(&a, &v), 0);
  EXPECT_EQ(v.value.integer.low, 0xFF800102u);  // big-endian
  v.size = 2;
  v.value.integer = I64Value{0, 0x1234, 0};
  ASSERT_EQ(umWriteValue(&a, &v), 0);
  EXPECT_EQ(fake.Peek(0x200, 2), (std::vector<uint8_t>{0x12, 0x34}));
  // A size of 3 is no integer size. The error list holds just this one 267, which also shows that
  // the accesses before it logged nothing.
  v.size = 3;
  EXPECT_EQ(umReadValue(&a, &v), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{267});
  // One bit: bit 3 of the byte at 0x201 (bits counted from the bottom).
  fake.Poke(0x201, {0x08});
  ExprValue bit{};
  bit.kind = 3;
  // Bit number 11 is 8 * 1 + 3, so it selects the byte one past 0x200 and the mask 0x08 in it.
  const TargetAddress b{0x200, 1, 11};
  ASSERT_EQ(umReadValue(&b, &bit), 0);
  EXPECT_EQ(bit.value.integer.low, 1u);
  bit.value.integer.low = 0;
  ASSERT_EQ(umWriteValue(&b, &bit), 0);
  EXPECT_EQ(fake.Peek(0x201, 1)[0], 0u);
  // A bit field of 3 bits at position 4 of a byte, allocated from the top.
  fake.Poke(0x210, {0xFF});
  const TargetAddress f = At(0x210);
  // Counted from the top, positions 4 to 6 are the mask 0x0E, so clearing them turns 0xFF into
  // 0xF1.
  ASSERT_EQ(umWriteBitField(&f, 1, 4, 3, 0), 0);
  EXPECT_EQ(fake.Peek(0x210, 1)[0], 0xF1u);
}

TEST_F(MemoryTest, FillContinuesThePatternAcrossChunks) {
  fake.fillCnt = 4;
  const uint8_t pattern[3] = {0x11, 0x22, 0x33};
  const PqdiRange r{At(0x300), 0x307};
  ASSERT_EQ(umFillMemory(&r, 1, 3, pattern), 0);
  // The second chunk starts 4 bytes in, and 4 mod 3 is 1, so its pattern has to be passed rotated
  // to begin with 0x22. Passing 112233 again would break the sequence at 0x304.
  EXPECT_EQ(fake.Calls("PqdiMemFill"),
            (std::vector<std::string>{"PqdiMemFill 00000300..00000303 112233", "PqdiMemFill 00000304..00000307 223311"}));
  EXPECT_EQ(fake.Peek(0x300, 8), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x11, 0x22}));
  // The same three bytes given as one unit of 3 are refused with error 273; as three units of 1
  // they were accepted.
  EXPECT_EQ(umFillMemory(&r, 3, 1, pattern), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{273});
}

// Source 0x100..0x1FF and destination 0x180..0x27F overlap. The upper half has to move first: a
// forward copy in 0x80-byte pieces would overwrite 0x180..0x1FF before those bytes were read.
TEST_F(MemoryTest, CopyIntoItselfRunsBackwards) {
  fake.moveCnt = 0x80;
  for (uint32_t i = 0; i < 0x100; ++i) fake.memory[0x100 + i] = uint8_t(i);
  const PqdiRange r{At(0x100), 0x1FF};
  const TargetAddress d = At(0x180);
  ASSERT_EQ(umCopyMemory(&r, &d), 0);
  EXPECT_EQ(fake.Calls("PqdiMemMove"), (std::vector<std::string>{"PqdiMemMove 00000180..000001FF 00000200",
                                                                  "PqdiMemMove 00000100..0000017F 00000180"}));
  for (uint32_t i = 0; i < 0x100; ++i) ASSERT_EQ(fake.memory[0x180 + i], uint8_t(i)) << i;
  // Forwards when the destination lies below.
  fake.ClearLog();
  const TargetAddress low = At(0x80);
  ASSERT_EQ(umCopyMemory(&r, &low), 0);
  EXPECT_EQ(fake.Calls("PqdiMemMove")[0], "PqdiMemMove 00000100..0000017F 00000080");
}

// Of the 0x100 bytes asked for, the first 0x10 are still moved before the copy fails with 267. A
// caller that gets -1 must expect a partly written destination.
TEST_F(MemoryTest, CopyOnAnEmulatorStopsAtTheInaccessiblePart) {
  fake.debugType = 0;
  fake.accessibleBytes = 0x10;
  const PqdiRange r{At(0x100), 0x1FF};
  const TargetAddress d = At(0x400);
  EXPECT_EQ(umCopyMemory(&r, &d), -1);
  EXPECT_EQ(fake.Calls("PqdiMemMove"), std::vector<std::string>{"PqdiMemMove 00000100..0000010F 00000400"});
  EXPECT_EQ(Errors(), std::vector<uint16_t>{267});
}

// From 0xFFFFF800 only 0x800 bytes remain before the 32-bit address would wrap, so the 0x1000-byte
// range is shortened to end at 0x17FF. The cut is not reported as an error.
TEST_F(MemoryTest, CompareIsCutAtTheTopOfTheAddressSpace) {
  fake.Map(0xFFFFF800, 0xFFFFFFFF);
  PqdiCompareRecord c{};
  c.range = PqdiRange{At(0x1000), 0x1FFF};
  c.second = At(0xFFFFF800);
  ASSERT_EQ(umCompareMemory(&c), 0);
  EXPECT_EQ(fake.Calls("PqdiMemCompare"), std::vector<std::string>{"PqdiMemCompare 00001000..000017FF FFFFF800"});
}

TEST_F(MemoryTest, MapTexts) {
  UmMapArea a{};
  a.start.offset = 0x1000;
  a.end = 0x1FFF;
  a.attribute = 5;
  char text[64];
  umFormatMapArea(&a, text, sizeof text);
  EXPECT_STREQ(text, "00001000 .. 00001FFF  code read");
  // A buffer of 12 takes 11 characters and the terminating zero.
  umFormatMapArea(&a, text, 12);
  EXPECT_STREQ(text, "00001000 ..");
  umFormatDefaultMapArea(text, sizeof text);
  EXPECT_STREQ(text, "00000000 .. 00FFFFFF  undefined");
  umFormatMapHeading(text, sizeof text);
  EXPECT_STREQ(text, "      address         attribute");
  // An end below the start, 0xFFF against 0x1000, is refused with error 13.
  a.end = 0xFFF;
  EXPECT_EQ(umSetMapArea(&a), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{13});
}

}  // namespace

#include <algorithm>

#include "base/arch.h"
#include "base/services.h"
#include "expr/expr.h"
#include "run/hooks.h"

namespace {

// A variable with its type, ready for the evaluator and for assignment. It starts as an unsigned
// one in memory at the given address; tests then alter the type's fields for bit fields, functions
// and registers.
struct Variable {
  ExprTypeInfo type{};
  ExprItem item{};
  Variable(uint16_t base, uint32_t size, uint32_t address) {
    type.symbol.symKind = SYMK_VARIABLE;
    type.symbol.baseType = base;
    type.symbol.size = size;
    type.symbol.registerId = 0xFFFF;
    // The sense is inverted: 1 is unsigned and 0 is signed, as InRegister sets it.
    type.symbol.signedness = 1;
    type.symbol.floatClass = -1;
    // The item refers to the type inside this same object, so later changes to type.symbol are
    // seen through the item.
    item.typeInfo = &type;
    item.location = TargetAddress{address, 0, 0};
  }
};

ExprValue IntegerValue(uint32_t size, uint32_t low) {
  ExprValue v{};
  v.kind = EXPR_KIND_INTEGER;
  v.size = size;
  v.value.integer = I64Value{0, low, 0};
  return v;
}

// Values are cut to the variable's width: 0x1FF stored in a char writes 0xFF and leaves the byte
// after it alone.
TEST_F(MemoryTest, AssignmentByTheVariablesType) {
  Variable c(BT_CHAR, 1, 0x400);
  const ExprValue big = IntegerValue(4, 0x1FF);
  ASSERT_EQ(umAssignVariable(&c.item, &big, 0), 0);
  EXPECT_EQ(fake.Peek(0x400, 2), (std::vector<uint8_t>{0xFF, 0x00}));
  // A bit field of 4 bits at offset 8 of a 2-byte unit, allocated from the top.
  Variable f(BT_BITFIELD, 2, 0x410);
  // The field's lowest bit is 16 - 8 - 4 = 4, so the mask is 0x00F0 and storing 5 turns 0xFFFF
  // into 0xFF5F.
  f.type.symbol.bitOffset = 8;
  f.type.symbol.size2 = 4;
  fake.Poke(0x410, {0xFF, 0xFF});
  const ExprValue five = IntegerValue(4, 5);
  ASSERT_EQ(umAssignVariable(&f.item, &five, 0), 0);
  EXPECT_EQ(fake.Peek(0x410, 2), (std::vector<uint8_t>{0xFF, 0x5F}));
  // A floating value into an integer variable, and a function, are refused.
  ExprValue real{};
  real.kind = EXPR_KIND_FLOAT;
  real.size = 8;
  EXPECT_EQ(umAssignVariable(&c.item, &real, 0), -1);
  Variable fn(BT_INTEGER, 4, 0x420);
  fn.type.symbol.symKind = SYMK_FUNCTION;
  EXPECT_EQ(umAssignVariable(&fn.item, &five, 0), -1);
  // An item without type information gets its own error, 17, while the two refusals by type above
  // log 7.
  ExprItem none{};
  EXPECT_EQ(umAssignVariable(&none, &five, 0), -1);
  EXPECT_EQ(Errors(), (std::vector<uint16_t>{7, 7, 17}));
}

// Register variables read and assigned through the register model: a
// value of up to 4 bytes in the variable's register, an 8-byte integer or
// bit-field unit high part first in it and low part in the next, floating
// values as their bytes four to a register (the layout ENTER stores).
class RegisterVariableTest : public MemoryTest {
 protected:
  // The fake back-end's services with registers through the register
  // model (the fake takes them away again when it goes).
  void SetUp() override {
    // The base set-up comes first, then the services in force are taken as the start, so that
    // entries the run-control fill does not set are kept.
    MemoryTest::SetUp();
    EngineServices s = engServices();
    engFillRunControlServices(&s);
    engSetServices(&s);
  }
  static Variable InRegister(uint16_t base, uint32_t size, uint16_t id, uint32_t isSigned = 0) {
    Variable v(base, size, 0);
    v.type.symbol.storage = SYM_STORAGE_REGISTER;
    v.type.symbol.registerId = id;
    v.type.symbol.signedness = isSigned ? 0 : 1;
    return v;
  }
  // The variable's value as the evaluator fetches it: the integer's 64
  // bits, or a floating value's first eight bytes in target order.
  uint64_t Fetch(Variable& v, uint32_t* size = nullptr) {
    // Tests write fake.reg directly, behind the register cache, so a cached value could be stale
    // here.
    urInvalidateCache();
    v.item.state = 1;
    // The fetch works on a copy, which leaves the variable's own item free of a fetched value and
    // fit to be fetched or assigned again.
    ExprItem item = v.item;
    EXPECT_EQ(exprFetchItem(&item), 0);
    if (size) *size = item.value.size;
    if (item.value.kind != EXPR_KIND_FLOAT)
      return (uint64_t(item.value.value.integer.high) << 32) | item.value.value.integer.low;
    // The first byte ends up highest, so a 4-byte float sits in the upper 32 bits and its callers
    // shift the result right by 32.
    uint64_t n = 0;
    for (int i = 0; i < 8; ++i) n = n << 8 | item.value.value.bytes[i];
    return n;
  }
  // The cache is dropped before, so that the assignment starts from the registers the test set,
  // and after, so that the next read shows what reached the back-end.
  int Assign(const Variable& v, const ExprValue& value) {
    urInvalidateCache();
    const int rc = umAssignVariable(&v.item, &value, 0);
    urInvalidateCache();
    return rc;
  }
  // Stores the bits with the highest byte first, as the big-endian target holds them:
  // 0xC004000000000000 begins with the bytes C0 04.
  static ExprValue Real(uint32_t size, uint64_t bits) {
    ExprValue v{};
    v.kind = EXPR_KIND_FLOAT;
    v.size = size;
    v.isSigned = 1;
    for (uint32_t i = 0; i < size; ++i) v.value.bytes[i] = uint8_t(bits >> (8 * (size - 1 - i)));
    return v;
  }
  static ExprValue Long(uint64_t n) {
    ExprValue v = IntegerValue(8, uint32_t(n));
    v.value.integer.high = uint32_t(n >> 32);
    return v;
  }
};

TEST_F(RegisterVariableTest, ValuesSpanTheVariablesRegisters) {
  Variable ll = InRegister(BT_INTEGER, 8, 3, 1);
  Variable d = InRegister(BT_FLOAT, 8, 5);
  Variable f = InRegister(BT_FLOAT, 4, 7);
  Variable sh = InRegister(BT_INTEGER, 2, 8, 1);
  // An 8-bit field at bit 28 of an 8-byte unit: four bits in each register.
  Variable bf = InRegister(BT_BITFIELD, 8, 10);
  // Bits 28 to 35 from the top are the last hex digit of R10 and the first of R11: 0x1234567A and
  // 0xB89ABCDE give 0xAB.
  bf.type.symbol.bitOffset = 28;
  bf.type.symbol.size2 = 8;
  // Loaded from R3 on: ll in R3 and R4, d in R5 and R6, f in R7, sh in R8, bf in R10 and R11. R9
  // belongs to no variable and must still be 0 after the assignments.
  const uint32_t regs[] = {0x11223344, 0x55667788, 0x3FF80000, 0, 0x3FC00000, 0x0001FFFE, 0, 0x1234567A, 0xB89ABCDE};
  std::copy(std::begin(regs), std::end(regs), fake.reg + 3);
  uint32_t size = 0;
  EXPECT_EQ(Fetch(ll, &size), 0x1122334455667788u);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(Fetch(d, &size), 0x3FF8000000000000u);  // 1.5
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(Fetch(f, &size) >> 32, 0x3FC00000u);  // 1.5
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(Fetch(sh, &size), ~uint64_t(1));  // -2: the register cut to the short
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(Fetch(bf), 0xABu);

  ASSERT_EQ(Assign(ll, Long(0x0102030405060708)), 0);
  ASSERT_EQ(Assign(d, Real(8, 0x4000000000000000)), 0);  // 2.0
  ASSERT_EQ(Assign(f, Real(8, 0xC004000000000000)), 0);  // -2.5, converted to a float
  // Only the low 16 bits, 0x2345, are kept, and the whole register is replaced: the old upper half
  // 0x0001 is gone. A bit field, in contrast, keeps its neighbours.
  ASSERT_EQ(Assign(sh, IntegerValue(4, 0x12345)), 0);
  ASSERT_EQ(Assign(bf, IntegerValue(4, 0xCD)), 0);
  EXPECT_EQ(std::vector<uint32_t>(fake.reg + 3, fake.reg + 12),
            (std::vector<uint32_t>{0x01020304, 0x05060708, 0x40000000, 0, 0xC0200000, 0x2345, 0, 0x1234567C,
                                   0xD89ABCDE}));
  // What was stored reads back as it was assigned.
  EXPECT_EQ(Fetch(ll), 0x0102030405060708u);
  EXPECT_EQ(Fetch(d), 0x4000000000000000u);
  EXPECT_EQ(Fetch(bf), 0xCDu);
  ASSERT_EQ(Assign(ll, Long(~uint64_t(1))), 0);
  EXPECT_EQ(fake.reg[3], 0xFFFFFFFFu);
  EXPECT_EQ(fake.reg[4], 0xFFFFFFFEu);
  // A 3-bit field at offset 5 of a 1-byte unit changes only its own bits
  // of the register, in either allocation order.
  Variable small = InRegister(BT_BITFIELD, 1, 12);
  small.type.symbol.bitOffset = 5;
  small.type.symbol.size2 = 3;
  // The value 0xD is cut to three bits, giving 5. Order 1 counts from the top, so the field is
  // bits 0 to 2 and yields 0x05; order 0 counts from the bottom, so 5 << 5 yields 0xA0.
  for (const auto& [order, after] : {std::pair{1, 0xFFFFFF05u}, std::pair{0, 0xFFFFFFA0u}}) {
    fake.bitFieldOrder = order;
    fake.reg[12] = 0xFFFFFF00;
    ASSERT_EQ(Assign(small, IntegerValue(4, 0xD)), 0);
    EXPECT_EQ(fake.reg[12], after) << order;
    EXPECT_EQ(Fetch(small), 5u) << order;
  }
  // Register variables have the address 0 in their item, so a memory write here would mean that
  // the storage class was ignored.
  EXPECT_TRUE(fake.Calls("PqdiMemWrite").empty());
}

TEST_F(RegisterVariableTest, WhatAPointerInARegisterDesignatesLiesInMemory) {
  DerivedStep pointer{};
  pointer.attribute = 0x88;
  Variable p = InRegister(BT_INTEGER, 4, 9);
  p.type.symbol.firstStep = &pointer;
  p.type.symbol.functionStep = 1;
  p.type.level = 1;  // *p
  // The item carries the address already worked out for *p. The assignment has to use it and not
  // the register storage class of p itself, so R9 keeps the pointer.
  p.item.location = At(0x500);
  fake.reg[9] = 0x500;
  ASSERT_EQ(Assign(p, IntegerValue(4, 0x2A)), 0);
  EXPECT_EQ(fake.Peek(0x500, 4), (std::vector<uint8_t>{0, 0, 0, 0x2A}));
  EXPECT_EQ(fake.reg[9], 0x500u);
}

TEST_F(RegisterVariableTest, AnEightByteValueNeedsARegisterThatHoldsOne) {
  Variable ll = InRegister(BT_INTEGER, 8, REG_FIRST_NARROW, 1);
  Variable d = InRegister(BT_FLOAT, 8, REG_FIRST_NARROW);
  // Set by hand because the Fetch helper expects success and cannot be used for a refused read.
  ll.item.state = d.item.state = 1;
  ExprItem item = ll.item;
  EXPECT_NE(exprFetchItem(&item), 0);
  item = d.item;
  EXPECT_NE(exprFetchItem(&item), 0);
  EXPECT_NE(Assign(ll, Long(5)), 0);
  EXPECT_NE(Assign(d, Real(8, 0x4000000000000000)), 0);
  // Each of the two reads and two writes logs error 6. No register write may reach the back-end,
  // not even for one half of the value.
  EXPECT_EQ(Errors(), (std::vector<uint16_t>{6, 6, 6, 6}));
  EXPECT_TRUE(fake.Calls("PqdiRegWrite").empty());
}

TEST_F(MemoryTest, ModeRegisterGoesToTheBackEndWithItsFlag) {
  const TargetAddress a = At(0x400);
  EXPECT_EQ(ueSetModeRegister(&a, 0x22, 1), 0);
  EXPECT_EQ(ueSetModeRegister(&a, 0x23, 0), 0);
  // A forced back-end result is handed through unchanged as the return value, and the call is
  // still logged with its arguments.
  fake.results["PqdiMemSetModeRegister"] = 5;
  EXPECT_EQ(ueSetModeRegister(&a, 0x24, 1), 5);
  EXPECT_EQ(fake.Calls("PqdiMemSetModeRegister"),
            (std::vector<std::string>{"PqdiMemSetModeRegister 00000400 00000022 1",
                                      "PqdiMemSetModeRegister 00000400 00000023 0",
                                      "PqdiMemSetModeRegister 00000400 00000024 1"}));
}

}  // namespace
