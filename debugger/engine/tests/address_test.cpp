// Target addresses, capabilities, register values, the I flag, symbol
// locations and the CPU-series check.
#include <gtest/gtest.h>

#include "base/arch.h"
#include "base/errors.h"
#include "fake_services.h"

namespace {

class Address : public ::testing::Test {
 protected:
  void SetUp() override { dbgClearErrors(); }
  void TearDown() override { dbgClearErrors(); }
};

TargetAddress at(uint32_t offset) { return TargetAddress{offset, 0, 0}; }

TEST_F(Address, ArithmeticNeverWraps) {
  TargetAddress a = at(0xFFFFFFF0);
  EXPECT_EQ(adrAddOffset(&a, 0x0F), 0);
  EXPECT_EQ(a.offset, 0xFFFFFFFFu);
  EXPECT_EQ(dbgGetErrorCount(), 0);
  a = at(0xFFFFFFF0);
  EXPECT_EQ(adrAddOffset(&a, 0x20), -1);
  EXPECT_EQ(a.offset, 0xFFFFFFFFu);
  EXPECT_EQ(dbgGetErrorCode(0), 265);
  dbgClearErrors();
  TargetAddress b = at(0x10);
  EXPECT_EQ(adrSubOffset(&b, 0x11), -1);
  EXPECT_EQ(b.offset, 0x10u);
  EXPECT_EQ(dbgGetErrorCode(0), 13);
  EXPECT_EQ(adrSubOffset(&b, 0x10), 0);
  EXPECT_EQ(b.offset, 0u);
}

TEST_F(Address, CompareRangesClampAndTexts) {
  TargetAddress x = at(5), y = at(6);
  y.isBit = 1;
  EXPECT_EQ(adrCompare(&x, &y), -1);
  EXPECT_EQ(adrCompare(&y, &x), 1);
  EXPECT_EQ(adrCompareOffset(&x, 5), 0);
  TargetAddress range[2] = {at(0x100), at(0x1FF)};
  EXPECT_TRUE(adrRangeIsValid(range));
  EXPECT_TRUE(adrInRange(range, &range[1]));
  TargetAddress out = at(0x200);
  EXPECT_FALSE(adrInRange(range, &out));
  TargetAddress backwards[2] = {at(2), at(1)};
  EXPECT_FALSE(adrRangeIsValid(backwards));
  TargetAddress nearEnd = at(0xFFFFFF00);
  EXPECT_EQ(adrClampLength(&nearEnd, 0x200), 0x100u);
  TargetAddress zero = at(0);
  EXPECT_EQ(adrClampLength(&zero, 0xFFFFFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(adrMinOffset(&nearEnd, 7), 7u);

  char buf[16];
  TargetAddress bit{0x1000, 1, 11};
  EXPECT_STREQ(adrFormatBit(&bit, buf, 0), "00001001:3");
  EXPECT_STREQ(adrFormat(&bit, buf), "00001000");
  TargetAddress plain = at(0xABC);
  EXPECT_STREQ(adrFormatBit(&plain, buf, 0), "00000ABC");
  EXPECT_STREQ(adrFormatOffsetW(&plain, buf, 99), "00000ABC");
  EXPECT_EQ(adrGetWidth(), 32u);
  adrClear(&bit);
  EXPECT_EQ(bit.offset + bit.isBit + bit.bit, 0u);
}

TEST_F(Address, ArchitectureDefaultsAreTheKz) {
  EXPECT_EQ(archIsBigEndian(), 1);
  EXPECT_EQ(archGetBitOrder(), 0);
  EXPECT_EQ(archGetBitFieldOrder(), 0);
  EXPECT_EQ(engServices().getDebugType(), -1);
  EXPECT_EQ(engServices().askLoadAllInformation(), 0);
  EXPECT_EQ(engServices().progressCheckAbort(), 0);
  uint8_t bytes[4] = {1, 2, 3, 4};
  uint16_t count = 2;
  TargetAddress a = at(0);
  EXPECT_EQ(engServices().memRead(&a, PQDI_SIZE_HALF, &count, bytes), 0);
  EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
  uint32_t cell = 77;
  EXPECT_EQ(engServices().envReadTimerScale(&cell), 0);
  EXPECT_EQ(cell, 77u);
}

TEST_F(Address, CommandAvailability) {
  FakeServices fake;
  // 0: simulator only; 1: simulator by condition; 2: forced only (all
  // kinds); 3: without a target; 4: emulator and monitor.
  fake.setCaps({CAP_SIMULATOR, CAP_SIMULATOR | CAP_SIMULATOR_BY_CONDITION,
                CAP_FORCED_ONLY | CAP_SIMULATOR | CAP_EMULATOR | CAP_MONITOR, CAP_NO_TARGET,
                CAP_EMULATOR | CAP_MONITOR});
  fake.target.debugType = 1;
  EXPECT_TRUE(ueCmdAvailable(0, 0, 0));
  EXPECT_TRUE(ueCmdAvailable(1, 0, 0));
  EXPECT_FALSE(ueCmdAvailable(1, 1, 0));
  EXPECT_FALSE(ueCmdAvailable(2, 0, 0));
  EXPECT_TRUE(ueCmdAvailable(2, 0, 1));
  EXPECT_FALSE(ueCmdAvailable(4, 0, 0));
  EXPECT_FALSE(ueCmdAvailable(99, 0, 1));
  fake.target.debugType = 0;
  EXPECT_FALSE(ueCmdAvailable(0, 0, 0));
  EXPECT_TRUE(ueCmdAvailable(4, 0, 0));
  fake.target.debugType = -1;
  EXPECT_TRUE(ueCmdAvailable(3, 0, 0));
  EXPECT_FALSE(ueCmdAvailable(0, 0, 0));
  fake.target.debugType = 7;
  EXPECT_FALSE(ueCmdAvailable(3, 0, 0));
}

TEST_F(Address, RegisterValues) {
  FakeServices fake;
  fake.target.registers[40] = 0x000000F0;
  ExprValue v{};
  v.kind = EXPR_KIND_INTEGER;
  v.size = 1;
  v.isSigned = 1;
  ASSERT_EQ(regReadValue(40, &v), 0);
  EXPECT_EQ(v.value.integer.low, 0xFFFFFFF0u);
  EXPECT_EQ(v.value.integer.high, 0xFFFFFFFFu);
  v.isSigned = 0;
  ASSERT_EQ(regReadValue(40, &v), 0);
  EXPECT_EQ(v.value.integer.low, 0xF0u);
  EXPECT_EQ(v.value.integer.high, 0u);

  fake.target.registers[50] = 0x3FF00000;
  fake.target.registers[51] = 0x00000001;
  ExprValue d{};
  d.kind = EXPR_KIND_FLOAT;
  d.size = 8;
  ASSERT_EQ(regReadValue(50, &d), 0);
  const uint8_t expect[8] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(0, std::memcmp(d.value.bytes, expect, 8));
  fake.target.log.clear();
  ASSERT_EQ(regWriteValue(60, &d), 0);
  EXPECT_EQ(fake.target.registers[60], 0x3FF00000u);
  EXPECT_EQ(fake.target.registers[61], 1u);

  ExprValue wide{};
  wide.kind = EXPR_KIND_INTEGER;
  wide.size = 8;
  fake.target.log.clear();
  EXPECT_EQ(regWriteValue(60, &wide), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 6);
  EXPECT_TRUE(fake.target.log.empty());
  dbgClearErrors();
  EXPECT_EQ(regReadValue(REG_FIRST_NARROW, &d), -1);
  ExprValue odd{};
  odd.kind = EXPR_KIND_INTEGER;
  odd.size = 3;
  EXPECT_EQ(regReadValue(1, &odd), -1);
}

TEST_F(Address, InterruptFlag) {
  FakeServices fake;
  EXPECT_TRUE(urIsIFlagClear());
  urSetIFlag();
  EXPECT_FALSE(urIsIFlagClear());
  urClearRegister9750();
  EXPECT_TRUE(urIsIFlagClear());
  urSetSFlag();
  EXPECT_EQ(fake.target.registers[REG_S_FLAG], 1u);
  urClearRegister10006();
  EXPECT_EQ(fake.target.registers[REG_S_FLAG], 0u);
  fake.target.failReads = true;
  dbgSetError(3);
  EXPECT_TRUE(urIsIFlagClear());
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

// Without a bound back-end a register can be neither read nor written:
// both report the failure instead of a write that silently did nothing.
TEST_F(Address, RegistersWithoutBackEndFail) {
  engSetServices(nullptr);
  uint32_t v = 7;
  EXPECT_EQ(engServices().readRegister(REG_I_FLAG, &v), -1);
  EXPECT_EQ(engServices().writeRegister(REG_I_FLAG, 1), -1);
  EXPECT_EQ(urSetIFlag(), -1);
  EXPECT_EQ(v, 7u);
}

TEST_F(Address, SymbolLocations) {
  SymbolRecord s{};
  s.value = 0x2000;
  s.storage = SYM_STORAGE_GLOBAL;
  s.baseType = 5;
  s.bitOffset = 3;
  TargetAddress a;
  ASSERT_EQ(symLocation(&s, nullptr, &a), 0);
  EXPECT_EQ(a.offset, 0x2000u);
  EXPECT_EQ(a.isBit, 1u);
  EXPECT_EQ(a.bit, 3);

  SymbolRecord local{};
  local.value = 8;
  local.storage = SYM_STORAGE_FRAME;
  EXPECT_EQ(symLocation(&local, nullptr, &a), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 31);
  dbgClearErrors();

  FakeServices fake;
  SymLocationHooks hooks{[](const SymbolRecord*, const void*, TargetAddress* fp) {
                           *fp = TargetAddress{0x7000, 0, 0};
                           return 0;
                         },
                         [](const SymbolRecord*, const void*) { return 1; }};
  symSetLocationHooks(&hooks);
  ASSERT_EQ(symLocation(&local, nullptr, &a), 0);
  EXPECT_EQ(a.offset, 0x7008u);
  // A structure parameter passed by address: the slot holds its address.
  SymbolRecord param{};
  param.symKind = 7;
  param.storage = SYM_STORAGE_FRAME;
  param.value = 4;
  param.baseType = 9;
  fake.target.memory[0x7004] = {0x00, 0x00, 0x30, 0x00};
  ASSERT_EQ(symLocation(&param, nullptr, &a), 0);
  EXPECT_EQ(a.offset, 0x3000u);
  ASSERT_EQ(symLocation(&param, nullptr, &a), 0);
  EXPECT_EQ(a.offset, 0x3000u);
  // In a register.
  SymbolRecord reg{};
  reg.symKind = 7;
  reg.storage = SYM_STORAGE_REGISTER;
  reg.registerId = 3;
  reg.baseType = 12;
  fake.target.registers[3] = 0x4400;
  ASSERT_EQ(symLocation(&reg, nullptr, &a), 0);
  EXPECT_EQ(a.offset, 0x4400u);
  symSetLocationHooks(nullptr);
  EXPECT_EQ(exprErrorOperator(), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 8);
}

TEST_F(Address, CpuSeries) {
  FakeServices fake;
  fake.target.chip = 0x1000;
  EXPECT_EQ(cpuCheckSeries("KZ80"), 0);
  EXPECT_EQ(cpuCheckSeries("VA20"), 1);
  EXPECT_EQ(cpuCheckSeries("QX1"), 2);
  fake.target.chip = 0x20005;
  EXPECT_EQ(cpuCheckSeries("VA20"), 0);
  EXPECT_EQ(cpuCheckSeries("KZ80"), 1);
  fake.target.chip = 0x3000;
  EXPECT_EQ(cpuCheckSeries("anything"), 0);
  fake.target.chip = 0;
  cpuSetSeriesCheck(0);
  EXPECT_EQ(cpuCheckSeries("QX1"), 0);
  cpuSetSeriesCheck(1);
  EXPECT_EQ(cpuGetSeriesCheck(), 1);
}

}  // namespace
