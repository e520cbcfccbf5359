// The call-stack walk over a fake frame-pointer chain: levels from the
// registers and target memory, UP and DOWN, a stop at a function's first
// instruction, implausible chains, frame texts with parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/arch.h"
#include "base/errors.h"
#include "fake_services.h"
#include "symbols/callstack.h"
#include "table_builder.h"

namespace {

// main at 0x1000-0x10FF calls f (0x1100-0x11FF, one parameter at frame
// offset 8); the stack lies at 0x8000-0x8FFF.
class CallStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbgClearErrors();
    fake_.installed.getRegisterAddress = [](uint16_t id, TargetAddress* out) {
      *out = TargetAddress{g_fake->registers[id], 0, 0};
      return 0;
    };
    fake_.installed.mapMemCheck = [](const UmMapArea* area) -> int {
      const uint32_t a = area->start.offset;
      if (a >= 0x8000 && a <= 0x8FFF) return 3;
      if (a >= 0x1000 && a <= 0x1FFF) return 4;
      return 0;
    };
    engSetServices(&fake_.installed);
    SymbolNode* mainFn = tables_.add(0, 0, 2, "main", 0x1000);
    SymbolNode* f = tables_.add(0, 0, 2, "f", 0x1100);
    SymbolNode* n = tables_.add(0, 7, 6, "n", 8, 0x80000004u, 2);
    (void)n;
    moreParameters();
    tables_.section(0, 0x1000, 0x1FFF);
    scopes_[0] = FunctionScope{0x1000, 0x10FF, 0, mainFn, nullptr, &scopes_[1], 0, nullptr, 14, 15, 16};
    scopes_[1] = FunctionScope{0x1100, 0x11FF, 0, f, &scopes_[0], nullptr, 0, nullptr, 14, 15, 24};
    tables_.unit(0).scopeFirst = &scopes_[0];
    tables_.unit(0).scopeLast = &scopes_[1];
    tables_.install();
    regs()[REG_FRAME_POINTER] = 0x8000;
    regs()[REG_PC] = 0x1110;
    word(0x8000, 0x8100);  // main's frame pointer
    word(0x8004, 0x1010);  // the return address into main
    word(0x8008, 0x2A);    // f's parameter
    cfFreeList();
  }
  void TearDown() override {
    cfFreeList();
    dbgClearErrors();
  }
  // Parameters of f after n, added before the tables are installed.
  virtual void moreParameters() {}
  std::map<uint16_t, uint32_t>& regs() { return fake_.target.registers; }
  void word(uint32_t address, uint32_t value) {
    fake_.target.memory[address] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                                     static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  }
  std::string text(const CallFrame& frame, uint32_t length = 100) {
    char buffer[128];
    EXPECT_EQ(cfFormatFrame(&frame, buffer, length, 1), 0);
    return buffer;
  }
  FakeServices fake_;
  TableBuilder tables_{1};
  FunctionScope scopes_[2];
};

TEST_F(CallStackTest, UpAndDown) {
  CallFrame top{};
  ASSERT_EQ(cfGetTopFrame(&top), 0);
  EXPECT_EQ(top.pc.offset, 0x1110u);
  EXPECT_EQ(top.framePointer.offset, 0x8000u);
  EXPECT_EQ(top.flags, 0u);
  EXPECT_EQ(text(top), "\\f(0000002A)");
  EXPECT_EQ(text(top, 3), "\\f(");
  // DOWN before any UP: no current level.
  EXPECT_EQ(cfDown(), -1);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_ERR_NO_DOWN);
  dbgClearErrors();
  ASSERT_EQ(cfUp(), 0);
  TargetAddress pc{}, fp{};
  ASSERT_EQ(cfGetCurrentPC(&pc), 1);
  EXPECT_EQ(pc.offset, 0x1010u);
  ASSERT_EQ(cfGetCurrentFP(&fp), 1);
  EXPECT_EQ(fp.offset, 0x8100u);
  CallFrame caller{};
  ASSERT_EQ(cfGetCallerFrame(&top, &caller), 0);
  EXPECT_EQ(caller.flags & CF_MAIN, static_cast<uint32_t>(CF_MAIN));
  EXPECT_EQ(cfGetCallerFrame(&caller, &top), 4);
  // UP past main.
  EXPECT_EQ(cfUp(), -1);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_ERR_NO_CALLER);
  dbgClearErrors();
  ASSERT_EQ(cfDown(), 0);
  ASSERT_EQ(cfGetCurrentPC(&pc), 1);
  EXPECT_EQ(pc.offset, 0x1110u);
  EXPECT_EQ(cfDown(), -1);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_ERR_NO_DOWN);
  EXPECT_EQ(cfWasChanged(), 1);
  cfClearChanged();
  EXPECT_EQ(cfWasChanged(), 0);
  int found = 0;
  ASSERT_EQ(cfGetCallerPC(&pc, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(pc.offset, 0x1010u);
}

TEST_F(CallStackTest, StopInsideMain) {
  regs()[REG_PC] = 0x1010;
  regs()[REG_FRAME_POINTER] = 0x8100;
  EXPECT_EQ(cfUp(), -1);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_ERR_NO_CALLER);
  TargetAddress pc{};
  ASSERT_EQ(cfGetCurrentPC(&pc), 1);
  EXPECT_EQ(pc.offset, 0x1010u);
}

TEST_F(CallStackTest, FirstInstruction) {
  regs()[REG_PC] = 0x1100;
  regs()[REG_RETURN_POINTER] = 0x1020;
  CallFrame top{};
  ASSERT_EQ(cfGetTopFrame(&top), 0);
  EXPECT_EQ(top.flags & CF_FIRST_INSTRUCTION, static_cast<uint32_t>(CF_FIRST_INSTRUCTION));
  EXPECT_EQ(text(top), "\\f(" "???" ")");
  CallFrame caller{};
  ASSERT_EQ(cfGetCallerFrame(&top, &caller), 0);
  EXPECT_EQ(caller.pc.offset, 0x1020u);
  EXPECT_EQ(caller.framePointer.offset, 0x8000u);
  // The function's variables are not set up yet.
  SymbolName scope{};
  scope.isGlobal = 1;
  scope.functionName = const_cast<char*>("f");
  TargetAddress fp{};
  EXPECT_EQ(cfFindFrameOfFunction(&scope, &fp), -1);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_ERR_NOT_ACTIVE);
}

TEST_F(CallStackTest, ChainIntoUnmappedMemory) {
  word(0x8000, 0x20000);
  EXPECT_EQ(cfUp(), -1);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_ERR_NO_CALLER);
  cfFreeList();
  dbgClearErrors();
  // A saved frame pointer that cannot be read at all.
  regs()[REG_FRAME_POINTER] = 0x8800;
  EXPECT_EQ(cfUp(), -1);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_ERR_NO_CALLER);
  EXPECT_EQ(dbgGetErrorCount(), 1);
}

TEST_F(CallStackTest, FrameOfFunction) {
  SymbolName scope{};
  scope.isGlobal = 1;
  scope.functionName = const_cast<char*>("main");
  TargetAddress fp{};
  ASSERT_EQ(cfFindFrameOfFunction(&scope, &fp), 0);
  EXPECT_EQ(fp.offset, 0x8100u);
  scope.functionName = const_cast<char*>("f");
  ASSERT_EQ(cfFindFrameOfFunction(&scope, &fp), 0);
  EXPECT_EQ(fp.offset, 0x8000u);
  scope.functionName = const_cast<char*>("g");
  EXPECT_EQ(cfFindFrameOfFunction(&scope, &fp), -1);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_ERR_NOT_ACTIVE);
}

// Parameters held in registers: a long long with its high part in R3 and
// low part in R4, a double in R5 and R6, a float in R7, a short in R8.
class RegisterParameterTest : public CallStackTest {
 protected:
  void moreParameters() override {
    tables_.add(0, 7, 1, "ll", 3, 0x80000007u, 2)->size = 8;
    tables_.add(0, 7, 1, "d", 5, 0x8000000Cu, 2)->size = 8;
    tables_.add(0, 7, 1, "fl", 7, 0x8000000Bu, 2);
    tables_.add(0, 7, 1, "s", 8, 0x80000005u, 2)->size = 2;
    wide_ = tables_.add(0, 7, 1, "w", 9, 0x80000007u, 2);
    wide_->size = 8;
  }
  SymbolNode* wide_ = nullptr;
};

TEST_F(RegisterParameterTest, EightByteValuesSpanTwoRegisters) {
  regs()[3] = 0x11223344;
  regs()[4] = 0x55667788;
  regs()[5] = 0x3FF80000;  // 1.5
  regs()[6] = 0;
  regs()[7] = 0x40200000;  // 2.5
  regs()[8] = 0xABCD1234;
  regs()[9] = 0xFFFFFFFF;
  regs()[10] = 0xFFFFFFFE;
  CallFrame top{};
  ASSERT_EQ(cfGetTopFrame(&top), 0);
  EXPECT_EQ(text(top), "\\f(0000002A,1122334455667788,1.5D+0,2.5S+0,1234,FFFFFFFFFFFFFFFE)");
  // An 8-byte value at a register id that cannot hold one fails the text.
  wide_->value = REG_FIRST_NARROW;
  char buffer[128];
  EXPECT_EQ(cfFormatFrame(&top, buffer, 100, 1), -1);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_ERR_PARAMETER);
}

}  // namespace
