// The binding: the name table, a fake without exports, a fake with twenty,
// unbinding, the real simulator, and the engine's services through it.
#include <new>
#include <set>
#include <string>
#include <type_traits>

#include "base/pqdi_table.h"
#include "base/services.h"
#include "core_fixture.h"
#include "kzdbg/core_services.h"
#include "kztest/failing_new.h"

// The binding object is made with a non-throwing new; the test program's
// operator new makes the next one of its size fail on demand.
namespace {

// Calls a wrapper with value-initialised arguments; true when it answered
// 0 (or is a procedure).
template <class R, class... A>
bool answersZero(R (*f)(A...)) {
  if constexpr (std::is_void_v<R>) {
    f(A{}...);
    return true;
  } else {
    return f(A{}...) == R{};
  }
}

// The names whose wrapper answered something other than 0.
std::vector<std::string> wrappersNotZero() {
  // Called in table order; the names are kept apart from the calls, so that
  // 396 string constructions are not compiled in line.
#define KZ_CHECK_(name) answersZero(name##W),
  const bool zero[] = {PQDI_ENTRY_NAMES(KZ_CHECK_)};
#undef KZ_CHECK_
#define KZ_NAME_(name) #name,
  static const char* const kNames[] = {PQDI_ENTRY_NAMES(KZ_NAME_)};
#undef KZ_NAME_
  std::vector<std::string> out;
  for (size_t i = 0; i < std::size(zero); ++i)
    if (!zero[i]) out.push_back(kNames[i]);
  return out;
}

using LogFn = const char* (*)();

class BindingTest : public CoreTest {
 protected:
  void bind(const char* fake) {
    ASSERT_TRUE(module.open(fakeModule(fake))) << module.error();
    CreatePqdiWrap(module);
  }
  std::string log() { return moduleFunction<LogFn>(module, "FakeBackendLog")(); }
  void clearLog() { moduleFunction<void (*)()>(module, "FakeBackendClear")(); }
  void TearDown() override {
    CoreTest::TearDown();
    module.close();
  }
  kzsys::ModuleHandle module;
};

TEST(PqdiNames, TableOfThreeHundredNinetySixInBindingOrder) {
  std::set<std::string> unique(kPqdiNames, kPqdiNames + PQDI_ENTRY_COUNT);
  EXPECT_EQ(unique.size(), 396u);
  EXPECT_STREQ(kPqdiNames[0], "PqdiDllInitPeripheral");
  EXPECT_STREQ(kPqdiNames[1], "PqdiDllSetCommonHandle");
  EXPECT_STREQ(kPqdiNames[124], "PqdiExecForbidToAccessTragetResource");
  EXPECT_STREQ(kPqdiNames[246], "PqdiEnvSetCovMemMode");
  EXPECT_STREQ(kPqdiNames[247], "PqdiEnvReadCovMemMode");
  EXPECT_STREQ(kPqdiNames[395], "PqdiCacheGetInformation");
  EXPECT_EQ(kPqdiRow_PqdiMemRead, 37);
}

TEST(PqdiNames, ProceduresReturnNothing) {
  static_assert(std::is_void_v<decltype(PqdiExecOneMCUW())>);
  static_assert(std::is_void_v<decltype(PqdiKZTrcInitW())>);
  static_assert(std::is_same_v<decltype(PqdiExecGoMCUW()), int>);
  static_assert(std::is_same_v<decltype(PqdiMemGetAccessWidthTblW()), const uint32_t*>);
  int procedures = 0;
  for (const char* n : kPqdiNames) procedures += kzdbg::pqdi_detail::isProcedure(n);
  EXPECT_EQ(procedures, 34);
}

TEST_F(BindingTest, BeforeAnyBindingEveryWrapperAnswersZero) {
  EXPECT_EQ(PqdiWrapInstance, nullptr);
  EXPECT_EQ(PqdiGetDebugType(), -1);
  EXPECT_EQ(IsPqdiBound(), 0);
  EXPECT_EQ(IsAllBound(), 0);
  EXPECT_TRUE(wrappersNotZero().empty());
}

TEST_F(BindingTest, FakeWithoutExportsMissesAllNamesInTableOrder) {
  bind("fake_backend_none");
  ASSERT_NE(PqdiWrapInstance, nullptr);
  const auto& missing = PqdiWrapInstance->Missing();
  ASSERT_EQ(missing.size(), 396u);
  for (size_t i = 0; i < missing.size(); ++i) EXPECT_EQ(missing[i], kPqdiNames[i]);
  EXPECT_EQ(PqdiGetDebugType(), -1);
  EXPECT_EQ(IsAllBound(), 0);
  EXPECT_EQ(IsPqdiBound(), 1);
  EXPECT_EQ(PqdiArchBigEndian(), 1u);  // the block is left as it was
  EXPECT_TRUE(wrappersNotZero().empty());
  EXPECT_EQ(log(), "");
}

// Without a binding object nothing is bound, and the flag says so.
TEST_F(BindingTest, NoBindingObjectLeavesTheBoundFlagZero) {
  ASSERT_TRUE(module.open(fakeModule("fake_backend_twenty"))) << module.error();
  kztest::fail_next_allocation_of(sizeof(CPqdiWrap));
  CreatePqdiWrap(module);
  EXPECT_FALSE(kztest::allocation_failure_pending());  // the failure was used
  EXPECT_EQ(PqdiWrapInstance, nullptr);
  EXPECT_EQ(IsPqdiBound(), 0);
  EXPECT_EQ(IsAllBound(), 0);
  EXPECT_EQ(PqdiGetDebugType(), -1);
  EXPECT_EQ(log(), "");  // nothing reached the back-end
}

TEST_F(BindingTest, TwentyExportsReachTheFakeAtTheirWidths) {
  bind("fake_backend_twenty");
  EXPECT_EQ(PqdiWrapInstance->Missing().size(), 376u);
  EXPECT_EQ(PqdiGetDebugType(), 1);
  EXPECT_EQ(PqdiArchWord3(), 64u);
  EXPECT_EQ(PqdiArchFirstIntVector(), 16u);
  EXPECT_EQ(log(), "PqdiDllGetArchInformation\nPqdiDllGetDebInformation\nPqdiDllInitialize\n");
  clearLog();

  const uint32_t wide = 0x12345, wide8 = 0x1A5;
  const TargetAddress at{0x100, 0, 0};
  uint8_t bytes[4] = {};
  uint16_t count = 4;
  EXPECT_EQ(PqdiMemReadW(&at, 0, &count, bytes), 0);
  EXPECT_EQ(bytes[3], 0x03);
  PqdiMemWriteW(&at, 2, static_cast<uint16_t>(wide), bytes);
  EXPECT_EQ(PqdiInitComAbortW(static_cast<uint8_t>(wide8), wide, nullptr), 7);
  PqdiInitLoadMonW(static_cast<uint8_t>(wide8), 1, &at, static_cast<uint16_t>(wide), bytes);
  PqdiMemSearchW(nullptr, 0, bytes, static_cast<uint16_t>(wide), static_cast<uint16_t>(0x10002));
  PqdiRegReadExW(3, static_cast<uint16_t>(wide), nullptr);
  PqdiDecodeDisasmW(&at, static_cast<uint16_t>(wide), bytes, nullptr, 0, nullptr, 0);
  PqdiPrlSetFrameMaxW(static_cast<uint8_t>(wide8));
  PqdiKZEnvSetRFCRInfoW(static_cast<uint16_t>(wide), static_cast<uint16_t>(0x54321));
  PqdiKZEnvSetWatchVoltW(static_cast<uint8_t>(wide8), static_cast<uint8_t>(0x2FF));
  PqdiCovSetMapAttrW(static_cast<uint16_t>(wide));
  PqdiKZEnvSetInRomEmlInfW(9, TargetAddress{0xABC, 1, 7}, static_cast<uint16_t>(wide));
  PqdiKZMemSetRealtimeMonMapW(2, TargetAddress{0x400000, 0, 0});
  PqdiExecOneMCUW();
  PqdiEnvSetModePinW(255);
  EXPECT_EQ(PqdiEnvSendCommandW(3, 2, 0), 0);
  EXPECT_EQ(PqdiExecGoMCUW(), 5);
  EXPECT_EQ(PqdiExecStepMCUW(), 0);  // not exported: 0 without a call
  EXPECT_EQ(log(),
            "PqdiMemRead 0x100 0 4\n"
            "PqdiMemWrite 0x100 2 0x2345\n"
            "PqdiInitComAbort 0xa5 0x12345\n"
            "PqdiInitLoadMon 0xa5 0x1 0x2345\n"
            "PqdiMemSearch 0x2345 0x2\n"
            "PqdiRegReadEx 3 0x2345\n"
            "PqdiDecodeDisasm 0x2345\n"
            "PqdiPrlSetFrameMax 0xa5\n"
            "PqdiKZEnvSetRFCRInfo 0x2345 0x4321\n"
            "PqdiKZEnvSetWatchVolt 0xa5 0xff\n"
            "PqdiCovSetMapAttr 0x2345\n"
            "PqdiKZEnvSetInRomEmlInf 9 {0xabc 1 7} 0x2345\n"
            "PqdiKZMemSetRealtimeMonMap 2 {0x400000 0 0}\n"
            "PqdiExecOneMCU\n"
            "PqdiEnvSetModePin 255\n"
            "PqdiEnvSendCommand 3 2 0\n"
            "PqdiExecGoMCU\n");
}

TEST_F(BindingTest, AfterUnbindEveryWrapperAnswersZeroAndTheListStays) {
  bind("fake_backend_twenty");
  clearLog();
  UnbindPqdiWrap();
  EXPECT_EQ(PqdiGetDebugType(), -1);
  EXPECT_EQ(IsPqdiBound(), 1);
  EXPECT_EQ(IsAllBound(), 0);
  EXPECT_EQ(PqdiWrapInstance->Missing().size(), 376u);
  EXPECT_TRUE(wrappersNotZero().empty());
  EXPECT_EQ(log(), "");
  DestroyPqdiWrap();
  EXPECT_EQ(IsPqdiBound(), 0);
  EXPECT_EQ(PqdiWrapInstance, nullptr);
  EXPECT_TRUE(wrappersNotZero().empty());
}

TEST_F(BindingTest, SimulatorBindsWithOnlyTheCommonHandleMissing) {
  ASSERT_TRUE(module.open(toolRoot() + "bin/simlink.so")) << module.error();
  CreatePqdiWrap(module);
  ASSERT_NE(PqdiWrapInstance, nullptr);
  EXPECT_EQ(PqdiWrapInstance->Missing(), std::vector<std::string>{"PqdiDllSetCommonHandle"});
  EXPECT_EQ(PqdiGetDebugType(), 1);
  EXPECT_EQ(IsAllBound(), 0);
  EXPECT_EQ(PqdiArchBigEndian(), 1u);
  UnbindPqdiWrap();
  EXPECT_EQ(PqdiGetDebugType(), -1);
}

TEST_F(BindingTest, EngineServicesReachTheTargetThroughTheBinding) {
  bind("fake_backend_twenty");
  CoreInstallEngineServices();
  const EngineServices& s = engServices();
  EXPECT_EQ(s.getDebugType(), 1);
  EXPECT_EQ(s.archBlockBigEndian(), 1);
  EXPECT_EQ(s.archWord3(), 64);
  clearLog();
  const TargetAddress at{0x20, 0, 0};
  uint16_t count = 2;
  uint8_t bytes[2] = {};
  EXPECT_EQ(s.memRead(&at, 0, &count, bytes), 0);
  EXPECT_EQ(bytes[1], 0x21);
  EXPECT_EQ(s.envSendCommand(4, 1, 0), 0);
  EXPECT_EQ(log(), "PqdiMemRead 0x20 0 2\nPqdiEnvSendCommand 4 1 0\n");
  EXPECT_EQ(PQ(PqdiExecGoMCU)(), 5);
  clearLog();
  DestroyPqdiWrap();
  EXPECT_EQ(PQ(PqdiExecGoMCU)(), 0);
  EXPECT_EQ(s.getDebugType(), -1);
  EXPECT_EQ(s.memRead(&at, 0, &count, bytes), 0);
  EXPECT_EQ(log(), "");
  engSetServices(nullptr);
  engSetPqdi(nullptr);
}

}  // namespace

namespace {

TEST_F(BindingTest, PrototypeAddressesCallThroughTheBinding) {
  EXPECT_EQ(PqdiWrapperAddress("PqdiNoSuchEntry"), nullptr);
  auto* go = reinterpret_cast<decltype(&PqdiExecGoMCU)>(PqdiWrapperAddress("PqdiExecGoMCU"));
  auto* one = reinterpret_cast<decltype(&PqdiExecOneMCU)>(PqdiWrapperAddress("PqdiExecOneMCU"));
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go(), 0);  // nothing bound
  bind("fake_backend_twenty");
  EXPECT_EQ(go(), 5);
  EXPECT_EQ(one(), 0);  // a procedure answers 0
  UnbindPqdiWrap();
  EXPECT_EQ(go(), 0);
}

}  // namespace
