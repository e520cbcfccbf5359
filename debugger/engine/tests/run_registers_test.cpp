// The register model: fields of PS, the R15 alias, merged writes, the cache,
// formatters, the saved context and the register display.
#include <cstring>

#include "run_fixture.h"

namespace {

class RegistersTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    // CCR 0x3F, SCR 7, ILM 31.
    fake.reg[22] = 0x001F073F;
    fake.reg[18] = 0x1000;  // SSP
    fake.reg[19] = 0x2000;  // USP
  }
  std::string Format(const char* name) {
    uint32_t v = 0;
    const uint16_t id = urFindRegister(name);
    EXPECT_EQ(urReadRegister(id, &v), 0) << name;
    char text[32];
    urFormatRegisterById(id, v, text);
    return text;
  }
};

TEST_F(RegistersTest, FieldsOfPsReadAndFormat) {
  uint32_t v = 0;
  ASSERT_EQ(urReadRegister(urFindRegister("CCR"), &v), 0);
  EXPECT_EQ(v, 0x3Fu);
  EXPECT_EQ(Format("CCR"), "--SINZVC");
  ASSERT_EQ(urReadRegister(urFindRegister("ILM"), &v), 0);
  EXPECT_EQ(v, 31u);
  EXPECT_EQ(Format("ILM"), "1F");
  ASSERT_EQ(urReadRegister(urFindRegister("SCR"), &v), 0);
  EXPECT_EQ(v, 7u);
  EXPECT_EQ(Format("SCR"), "++T");
  EXPECT_EQ(Format("S"), "1");
  EXPECT_EQ(Format("PS"), "001F073F");
  EXPECT_EQ(urGetRegisterCache()[24], 0x3Fu);
  EXPECT_EQ(urGetRegisterCache()[25], 31u);
  EXPECT_EQ(urGetRegisterCache()[26], 7u);
}

TEST_F(RegistersTest, WritingAFlagWritesTheWholePs) {
  fake.reg[22] = 0x001F0000;
  urInvalidateCache();
  ASSERT_EQ(urWriteRegister(urFindRegister("Z"), 1), 0);
  EXPECT_EQ(fake.Calls("PqdiRegWrite"), std::vector<std::string>{"PqdiRegWrite 22 001F0004"});
  EXPECT_EQ(fake.reg[22], 0x001F0004u);
  ASSERT_EQ(urWriteRegister(urFindRegister("ILM"), 3), 0);
  EXPECT_EQ(fake.reg[22], 0x00030004u);
}

TEST_F(RegistersTest, R15FollowsTheSFlag) {
  uint32_t v = 0;
  ASSERT_EQ(urReadRegister(urFindRegister("R15"), &v), 0);
  EXPECT_EQ(v, 0x2000u);  // S set: USP
  ASSERT_EQ(urWriteRegister(urFindRegister("SP"), 0x2222), 0);
  EXPECT_EQ(fake.reg[19], 0x2222u);
  fake.reg[22] = 0;
  urInvalidateCache();
  ASSERT_EQ(urReadRegister(0x600F, &v), 0);
  EXPECT_EQ(v, 0x1000u);  // S clear: SSP
  ASSERT_EQ(urWriteRegister(0x600F, 0x1110), 0);
  EXPECT_EQ(fake.reg[18], 0x1110u);
}

TEST_F(RegistersTest, NamesAndIds) {
  EXPECT_EQ(urFindRegister("sp"), 0x600F);
  EXPECT_STREQ(urGetRegisterName(0x600F), "R15");
  EXPECT_STREQ(urGetRegisterName(0x0017), "PC");
  EXPECT_STREQ(urGetRegisterName(0x000D), "R13");
  EXPECT_EQ(urFindRegister("nope"), 0xFFFF);
  EXPECT_EQ(urGetRegisterName(0x1234), nullptr);
  EXPECT_EQ(urGetRegisterIdByName("pc"), 0xFFFF);  // exact case only
  EXPECT_EQ(urGetRegisterIdByName("PC"), 0x0017);
  EXPECT_EQ(urGetRegisterCount(), 40);
  EXPECT_EQ(urFindRegisterIndex(0x1234), 40);
  uint32_t v = 0;
  EXPECT_EQ(urReadRegister(0x1234, &v), -1);  // an unknown id is refused, not read
}

TEST_F(RegistersTest, AWriteAfterALoadFailingWith267StillWrites) {
  urInvalidateCache();
  fake.results["PqdiRegReadAll"] = -1;
  dbgSetError(267);
  ASSERT_EQ(urWriteRegister(urFindRegister("R3"), 0x55), 0);
  EXPECT_EQ(fake.reg[3], 0x55u);
  EXPECT_TRUE(Errors().empty());
  // Another failure of the load is returned.
  urInvalidateCache();
  dbgSetError(8);
  EXPECT_EQ(urWriteRegister(urFindRegister("R3"), 0x66), -1);
  EXPECT_EQ(fake.reg[3], 0x55u);
}

// The PC word of an invalid cache is the stop address the poll stored; a PC
// read must not replace it with a reload. urReadPC is the fresh read.
TEST_F(RegistersTest, PcOfAnInvalidCacheIsTheStopAddress) {
  fake.reg[23] = 0x4000;
  fake.reg[3] = 0x33;
  urInvalidateCache();
  urSetStopPC(0x1234);
  fake.ClearLog();
  uint32_t v = 0;
  ASSERT_EQ(urReadRegister(0x0017, &v), 0);
  EXPECT_EQ(v, 0x1234u);
  ASSERT_EQ(urReadRegister(urFindRegister("IP"), &v), 0);
  EXPECT_EQ(v, 0x1234u);
  ASSERT_EQ(urReadCachedRegister(0x0017, &v), 0);
  EXPECT_EQ(v, 0x1234u);
  EXPECT_EQ(urReadCachedRegister(3, &v), -1);
  EXPECT_TRUE(fake.Calls("PqdiRegReadAll").empty());
  // Any other register reloads the whole cache, the PC word with it.
  ASSERT_EQ(urReadRegister(3, &v), 0);
  EXPECT_EQ(v, 0x33u);
  EXPECT_EQ(fake.Calls("PqdiRegReadAll").size(), 1u);
  ASSERT_EQ(urReadRegister(0x0017, &v), 0);
  EXPECT_EQ(v, 0x4000u);
  // urReadPC asks the target, keeps the value as the current PC and reloads.
  fake.reg[23] = 0x5000;
  ASSERT_EQ(urReadPC(), 0);
  EXPECT_EQ(urGetCurrentPC()->offset, 0x5000u);
  ASSERT_EQ(urReadRegister(0x0017, &v), 0);
  EXPECT_EQ(v, 0x5000u);
}

TEST_F(RegistersTest, SavedContextIsWrittenBack) {
  for (int i = 0; i < 24; ++i) fake.reg[i] = 0x100 + uint32_t(i);
  fake.reg[15] = fake.reg[18];  // S clear: R15 is SSP
  urInvalidateCache();
  ASSERT_EQ(urSaveContext(), 0);
  for (int i = 0; i < 24; ++i) fake.reg[i] = 0;
  fake.results["PqdiRegWrite"] = 5;
  EXPECT_EQ(urRestoreContext(), -1);  // the first refusal stops, the copy stays
  EXPECT_TRUE(urHasSavedContext());
  fake.results.erase("PqdiRegWrite");
  EXPECT_EQ(urRestoreContext(), 0);
  EXPECT_FALSE(urHasSavedContext());
  for (int i = 0; i < 24; ++i) EXPECT_EQ(fake.reg[i], i == 15 ? 0x112u : 0x100u + uint32_t(i));
}

TEST_F(RegistersTest, DisplayFlagsAndFormat) {
  ASSERT_STREQ(urGetRegDesc(36)->name, "AC");
  EXPECT_EQ(urIsRegisterShown(36), 0);
  EXPECT_EQ(urFindRegisterIndex(0x000D), 13);  // the first of the two names
  char text[32];
  uint32_t nameLength = 0;
  EXPECT_EQ(urFormatRegister(0, 0x12AB, text, &nameLength), 12);
  EXPECT_STREQ(text, " R0:000012AB");
  EXPECT_EQ(nameLength, 4u);
  EXPECT_EQ(urFormatRegister(99, 0, text, nullptr), 0);
  EXPECT_STREQ(text, "");
  urSetRegisterShown(0, 0);
  EXPECT_EQ(urIsRegisterShown(0), 0);
  urResetRegisterDisplay();
  EXPECT_EQ(urIsRegisterShown(0), 1);
}

}  // namespace
