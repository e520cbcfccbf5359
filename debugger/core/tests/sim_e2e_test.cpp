// The engine on simlink through the core's binding, in process: data
// breaks with and without a value compare.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "core_fixture.h"
#include "run/ub.h"
#include "run/ug.h"
#include "run/um.h"
#include "run/ur.h"
#include "sim_program.h"
#include "sim_session.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kR0 = 0, kPc = 0x17;

// data: stores 1, 2 and 3 as words at 0x3000, then loops at done (0x2010).
const char* const kDataProgram =
    "\t.PROGRAM data\n\t.SECTION P,CODE,ALIGN=2\n"
    "main:\tLDI:20 #12288,R1\n\tLDI:8 #1,R0\n\tST R0,@R1\n\tLDI:8 #2,R0\n\tST R0,@R1\n"
    "\tLDI:8 #3,R0\n\tST R0,@R1\ndone:\tBRA done\n\t.END main\n";

class SimE2E : public CoreTest {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::current_path() / "sim_e2e");
    fs::remove_all(*dir_);
    ASSERT_EQ(BuildSimProgram(*dir_, {{"data", kDataProgram}}, "data", "P=0x2000"), "");
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    CoreTest::SetUp();
    ASSERT_TRUE(module_.open(toolRoot() + "bin/simlink.so")) << module_.error();
    ASSERT_TRUE(SimSessionOpen(module_));
  }
  void TearDown() override {
    SimSessionClose();
    CoreTest::TearDown();
  }
  void Load(const char* name, uint32_t pc = 0x2000) {
    ASSERT_EQ(SimSessionLoad((*dir_ / (std::string(name) + ".abs")).string()), 0);
    ASSERT_EQ(urWriteRegister(kPc, pc), 0);
  }
  // Runs one request to its end; the stop reason.
  uint32_t Run(int mode, int lineMode, uint32_t count) {
    EXPECT_EQ(ugRunRequest(mode, lineMode, count, 0), 0);
    for (int polls = 0; ugIsRunning() && polls < 100000; ++polls) EXPECT_EQ(ugPollRun(), 0);
    EXPECT_FALSE(ugIsRunning());
    return ugGetStopReason();
  }
  uint32_t Reg(uint16_t id) {
    uint32_t v = 0;
    EXPECT_EQ(urReadRegister(id, &v), 0);
    return v;
  }
  static fs::path* dir_;
  kzsys::ModuleHandle module_;
};
fs::path* SimE2E::dir_ = nullptr;

TEST_F(SimE2E, DataBreakStopsOnTheComparedValueOnly) {
  struct Case {
    uint32_t compare, sense;
    int32_t size;
    uint32_t value;
    uint32_t stopReason, r0;  // R0 when stopped (the value stored last)
  } const cases[] = {
      {1, 0, 2, 2, 7, 2},           // equal to 2: the second store
      {1, 1, 2, 1, 7, 2},           // different from 1: the second store
      {1, 0, 2, 7, 5, 3},           // a value never stored: runs to the code break
      {1, 0, 0, 2, 5, 3},           // a byte compare does not see word stores
      {0, 0, 2, 0, 7, 1},           // no compare: the first word store
      {0, 0, kUbSizeAny, 0, 7, 1},  // any size, no compare: the first store
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "compare " << c.compare << " sense " << c.sense << " size " << c.size
                                      << " value " << c.value);
    Load("data");
    UbBreakRecord r{};
    r.address = TargetAddress{0x3000, 0, 0};
    r.access = 2;
    r.valueCompare = c.compare;
    r.dataCompare = c.sense;
    r.dataSize = c.size;
    r.dataValue = I64Value{0, c.value, 0};
    r.dataMask = I64Value{0xFFFFFFFFu, 0xFFFFFFFFu, 0};
    ASSERT_EQ(ubSetDataBreak(&r), 0);
    const TargetAddress done{0x2010, 0, 0};
    ASSERT_EQ(ubSetBreakAt(&done), 0);
    EXPECT_EQ(Run(UG_GO, 2, 1), c.stopReason);
    EXPECT_EQ(Reg(kR0), c.r0);
    uint8_t stored[4] = {};
    const TargetAddress at{0x3000, 0, 0};
    ASSERT_EQ(umReadMemory(&at, 1, 4, stored), 4u);
    EXPECT_EQ(stored[3], c.r0);
    ubResetBreaks();
  }
}

}  // namespace
