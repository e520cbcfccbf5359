// The peripheral-simulation plug-in through a copy of bin/fastsimb.so with
// the test plug-in beside it: the call order, a port read answered and a
// write swallowed, the call-backs, an interrupt with extra cycles, an abort
// asked from an event, an incomplete plug-in and none at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kzfastsim/yiss.h"
#include "kzsys/module.h"
#include "pqdi.h"
#include "pqdi_fake_host.h"

namespace fs = std::filesystem;

namespace {

using kzframe::testing::FakeHost;

// A folder with a copy of the back-end and, unless variant is empty, the plug-in.
fs::path Folder(const std::string& variant) {
  const fs::path dir = fs::temp_directory_path() / ("kz_fsplug_" + std::to_string(::getpid()) + "_" +
                                                    (variant.empty() ? "none" : variant));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(std::string(std::getenv("KVTOOL")) + "/bin/fastsimb.so", dir / "fastsimb.so");
  if (!variant.empty()) fs::copy_file(fs::path(KZFS_PLUGIN_DIR) / variant / "YiCmIO.so", dir / "YiCmIO.so");
  return dir;
}

class Bound {
 public:
  explicit Bound(const std::string& variant) : dir_(Folder(variant)) {
    EXPECT_TRUE(module_.open((dir_ / "fastsimb.so").string())) << module_.error();
    F<decltype(&PqdiDllInitialize)>("PqdiDllInitialize")(host.Tables());
    F<decltype(&PqdiDllSetCommonHandle)>("PqdiDllSetCommonHandle")(nullptr);
    bindResult = F<decltype(&PqdiDllInitPeripheral)>("PqdiDllInitPeripheral")(module_.native());
    F<decltype(&PqdiInitOpen)>("PqdiInitOpen")();
    F<decltype(&PqdiInitialize)>("PqdiInitialize")();
  }
  ~Bound() {
    F<decltype(&PqdiInitClose)>("PqdiInitClose")();
    module_.close();
    fs::remove_all(dir_);
  }
  template <class Fn>
  Fn F(const char* name) {
    Fn f = module_.function<Fn>(name);
    if (!f) ADD_FAILURE() << name;
    return f;
  }
  // The plug-in's own helpers, from the library the back-end loaded.
  std::string Log() {
    kzsys::ModuleHandle p;
    EXPECT_TRUE(p.open((dir_ / "YiCmIO.so").string()));
    return p.function<const char* (*)()>("TestPluginLog")();
  }
  void AbortAt(int n) {
    kzsys::ModuleHandle p;
    EXPECT_TRUE(p.open((dir_ / "YiCmIO.so").string()));
    p.function<void (*)(int)>("TestPluginAbortAt")(n);
  }
  void Map(uint32_t start, uint32_t end, uint32_t attr) {
    UmMapArea a{};
    a.start.offset = start;
    a.end = end;
    a.attribute = attr;
    EXPECT_EQ(F<decltype(&PqdiMapSet)>("PqdiMapSet")(&a), 0);
  }
  void Write(uint32_t at, const std::vector<uint8_t>& b) {
    const TargetAddress a{at, 0, 0};
    EXPECT_EQ(F<decltype(&PqdiMemWrite)>("PqdiMemWrite")(&a, 0, uint16_t(b.size()), b.data()), 0);
  }
  uint32_t Reg(uint32_t id) {
    uint32_t v = 0;
    F<decltype(&PqdiRegRead)>("PqdiRegRead")(id, &v);
    return v;
  }
  void Step(int n) {
    for (int i = 0; i < n; ++i) F<decltype(&PqdiExecStepMCU)>("PqdiExecStepMCU")();
  }

  FakeHost host;
  int bindResult = 0;

 private:
  fs::path dir_;
  kzsys::ModuleHandle module_;
};

TEST(Plugin, CallOrderPortsCallBacksAndEvents) {
  Bound b("full");
  ASSERT_EQ(b.bindResult, 0);
  EXPECT_EQ(b.Log(), "InitCommonHandle\nInitDLL 4095 bound\n");
  uint32_t status = 0, second = 0;
  b.F<decltype(&PqdiEnvGetStatus)>("PqdiEnvGetStatus")(1, &status, &second);
  EXPECT_EQ(status, 1u);
  EXPECT_EQ(b.F<decltype(&PqdiEnvSendCommand)>("PqdiEnvSendCommand")(3, 2, 0), 0);
  b.F<decltype(&PqdiEnvSendCommand)>("PqdiEnvSendCommand")(3, 1, 0);
  b.Map(0x000, 0xFFF, 3);
  b.Map(0x1000, 0x1FFF, 7);
  b.Map(0xF0000, 0xFFFFF, 3);
  b.Write(0xFFFFC, {0x00, 0x00, 0x10, 0x00});
  EXPECT_EQ(b.F<decltype(&PqdiExecResetMCU)>("PqdiExecResetMCU")(0), 0);
  EXPECT_NE(b.Log().find("YISS_Set_Info 16\nYISS_Init\nYISS_Ready\nYISS_Reset_Event\n"), std::string::npos)
      << b.Log();
  // The path of the plug-in went to the host's output.
  bool reported = false;
  for (const std::string& line : b.host.Log()) reported |= line.find("YiCmIO.so") != std::string::npos;
  EXPECT_TRUE(reported);

  // LDI:20 #0x300,R1; LDUB @R1,R2; LDI:8 #0x77,R0; ADD #2,R1; STB R0,@R1; NOP.
  b.Write(0x1000, {0x9B, 0x01, 0x03, 0x00, 0x06, 0x12, 0xC7, 0x70, 0xA4, 0x21, 0x16, 0x10, 0x9F, 0xA0});
  b.Step(5);
  EXPECT_EQ(b.Reg(2), 0x5Au);
  const TargetAddress port{0x302, 0, 0};
  uint8_t byte = 0xEE;
  uint16_t n = 1;
  b.F<decltype(&PqdiMemRead)>("PqdiMemRead")(&port, 0, &n, &byte);
  EXPECT_EQ(byte, 0);  // the plug-in took the write
  EXPECT_NE(b.Log().find("read 300 1\nwrite 302 119\n"), std::string::npos) << b.Log();

  // Pqdi_Read_Memory: three halfwords, the address left on the last.
  TargetAddress at{0x1000, 0, 0};
  uint32_t count = 3;
  uint16_t halves[3] = {};
  ASSERT_EQ(b.F<PqdiReadMemoryFn>("Pqdi_Read_Memory")(reinterpret_cast<struct TargetAddress*>(&at), 1, &count,
                                                     halves),
            0);
  EXPECT_EQ(at.offset, 0x1004u);
  EXPECT_EQ(halves[0], 0x9B01);
  EXPECT_EQ(halves[2], 0x0612);

  // An interrupt raised by the plug-in; its event adds 7 cycles.
  b.Write(0x440, {0x11});
  b.Write(0xFFC00 + 0x3FC - 16 * 4, {0x00, 0x00, 0x10, 0x0C});
  b.F<decltype(&PqdiRegWrite)>("PqdiRegWrite")(22, 0x1F0010);  // ILM 31, I
  b.F<decltype(&PqdiRegWrite)>("PqdiRegWrite")(18, 0x800);
  const TargetAddress icrStart{0x440, 0, 0};
  b.F<decltype(&PqdiEnvSetICRStartAddr)>("PqdiEnvSetICRStartAddr")(&icrStart);
  b.F<decltype(&PqdiEnvSetMaxINT)>("PqdiEnvSetMaxINT")(8);
  const uint32_t vector = 16;
  b.F<PqdiOccurInterruptFn>("Pqdi_Occur_Interrupt")(1, &vector);
  b.F<decltype(&PqdiRegWrite)>("PqdiRegWrite")(23, 0x100C);
  b.Step(1);
  EXPECT_NE(b.Log().find("interrupt 16\n"), std::string::npos) << b.Log();
  EXPECT_EQ(b.Reg(23), 0x100Cu);

  // An abort asked from an event ends the slice after that instruction.
  b.Write(0x1100, {0xE0, 0xFF});  // BRA .
  b.F<decltype(&PqdiRegWrite)>("PqdiRegWrite")(23, 0x1100);
  b.AbortAt(3);
  b.F<decltype(&PqdiExecGoMCU)>("PqdiExecGoMCU")();
  PqdiExecStatus s{};
  b.F<decltype(&PqdiExecReadStatusMCU)>("PqdiExecReadStatusMCU")(&s);
  EXPECT_EQ(s.stopReason, 1u);
  EXPECT_EQ(b.F<decltype(&PqdiInitClose)>("PqdiInitClose")(), 0);
  EXPECT_NE(b.Log().find("YISS_End\n"), std::string::npos);
}

TEST(Plugin, IncompleteOrMissing) {
  {
    Bound b("partial");
    EXPECT_EQ(b.bindResult, -1);
    b.Map(0x000, 0xFFF, 3);
    b.Map(0x1000, 0x1FFF, 7);
    b.Write(0x1000, {0x9B, 0x01, 0x03, 0x00, 0x06, 0x12});
    b.F<decltype(&PqdiRegWrite)>("PqdiRegWrite")(23, 0x1000);
    b.Step(2);
    EXPECT_EQ(b.Reg(2), 0u);  // no hooks: ordinary memory
    EXPECT_EQ(b.Log(), "");
    uint32_t status = 0, second = 0;
    b.F<decltype(&PqdiEnvGetStatus)>("PqdiEnvGetStatus")(1, &status, &second);
    EXPECT_EQ(status, 0xFFFFFFFFu);
  }
  Bound none("");
  EXPECT_EQ(none.bindResult, 4);
}

}  // namespace
