// dbgcli from outside on simlink: the kernel commands follow the kernel
// symbols of the loaded program, and an address error names the address.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kztest/tool_run.h"
#include "sim_program.h"

namespace fs = std::filesystem;

namespace {

class CliKernel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::current_path() / "cli_kernel");
    fs::remove_all(*dir_);
    ASSERT_EQ(BuildSimProgram(*dir_, {{"kernel", KernelProgram("kernel", false)}}, "kernel", "P=0x1000,D=0x200000"),
              "");
    ASSERT_EQ(BuildSimProgram(*dir_, {{"plain", "\t.PROGRAM plain\n\t.SECTION P,CODE,ALIGN=2\n"
                                                "main:\tNOP\ndone:\tBRA done\n\t.END main\n"}},
                              "plain", "P=0x1000"),
              "");
    ASSERT_EQ(BuildSimProgram(*dir_, {{"kerneldbg", KernelProgram("kerneldbg", true)}}, "kerneldbg",
                              "P=0x1000,D=0x200000"),
              "");
  }
  static void TearDownTestSuite() { delete dir_; }
  static kztest::RunResult cli(const std::string& commands) {
    std::ofstream(*dir_ / "commands.prc") << commands;
    kztest::RunOptions o;
    o.env = {"KVLANG="};
    o.cwd = *dir_;
    return kztest::run({kztest::aid_path("dbgcli"), "commands.prc"}, o);
  }
  static fs::path* dir_;
};
fs::path* CliKernel::dir_ = nullptr;

TEST_F(CliKernel, ShowObjectNeedsAProgramWithTheKernelsTaskTable) {
  const kztest::RunResult r = cli("SHOW OBJECT /TSK\nLOAD plain\nSHOW OBJECT /TSK\nLOAD kernel\n"
                                  "SHOW OBJECT /TSK\nSHOW OBJECT /TSK 1\nLOAD plain\nSHOW OBJECT /TSK 1\n");
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string refused = "*** E4131S: Not available with the current debugger type. \n";
  EXPECT_EQ(r.out, "SHOW OBJECT /TSK\n" + refused +  // no program
                       "LOAD plain\nSHOW OBJECT /TSK\n" + refused +
                       "LOAD kernel\nSHOW OBJECT /TSK\n"
                       "< Task Information >\n"
                       "[tskid]   0001      [status]  TTS_DMT\n"
                       "SHOW OBJECT /TSK 1\n"
                       "< Task Information >\n"
                       "[tskid]   0001      [tcbadr]  0020001c  [exinf]   e0000001\n"
                       "[tskpri]  0005      [itskpri] 0005\n"
                       "[status]  TTS_DMT\n"
                       "[wupcnt]  0000      [suscnt]  0000      [tmocnt]  --------\n"
                       "[stack]   00000000  [stkarea] 00000000..00000000\n"
                       "LOAD plain\nSHOW OBJECT /TSK 1\n" + refused);
}

TEST_F(CliKernel, KernelBreaksNeedTheKernelsBreakData) {
  const kztest::RunResult r = cli("LOAD kernel\nSHOW SBREAK\nSHOW XBREAK\nLOAD kerneldbg\n"
                                  "SET SBREAK sta_tsk, t=3\nSHOW SBREAK\nSET XBREAK st=2, dt=5\nSHOW XBREAK\n");
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string refused = "*** E4131S: Not available with the current debugger type. \n";
  EXPECT_EQ(r.out, "LOAD kernel\nSHOW SBREAK\n" + refused + "SHOW XBREAK\n" + refused +
                       "LOAD kerneldbg\nSET SBREAK sta_tsk, t=3\nSHOW SBREAK\n"
                       "system call : STA_TSK , task ID: 0003\n"
                       "SET XBREAK st=2, dt=5\nSHOW XBREAK\n"
                       "source task ID : 0002 , destination task ID : 0005\n");
}

TEST_F(CliKernel, AnAccessOutsideTheMapNamesTheAddress) {
  const kztest::RunResult r = cli("SET MEMORY/BYTE 8000000 = 1\nDUMP 9000010..+3\n");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("SET MEMORY/BYTE 8000000 = 1\n*** E4111S: An address outside the defined map was accessed. "
                       "H'08000000\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("H'09000010\n"), std::string::npos) << r.out;
}

// Three frames in the kernel's buffer (the oldest a task switch to task 1,
// then a dispatch to idle, the newest an interrupt level); the count word
// holds the negative count the kernel keeps.
TEST_F(CliKernel, TaskTraceListsTheKernelsBuffer) {
  const kztest::RunResult r = cli(
      "SHOW TTRACE\nLOAD kerneldbg\nSHOW TTRACE/STATUS\nSHOW TTRACE\n"
      "SET MEMORY/BYTE R_D_trcbuf = 0,0,0,0,0,1, 0,4,0,0,0,0, 0,1,12,34,0,F\n"
      "SET MEMORY/WORD R_D_trctop2 = R_D_trcbuf + 12\nSET MEMORY/HALFWORD R_D_trccnt = FFFD\n"
      "SHOW TTRACE\nSHOW TTRACE -1..0\nSHOW TTRACE 0..-1\nSHOW TTRACE 5\n"
      "SET MEMORY/HALFWORD R_D_brkflg2 = 3\nSET TTRACE 3\nSHOW TTRACE/STATUS\nSHOW MEMORY/HALFWORD R_D_brkflg2\n"
      "SET TTRACE 0\nSET TTRACE 6\nSHOW TTRACE/STATUS 1\nSET TTRACE\nDISABLE TTRACE\nSHOW TTRACE/STATUS\n"
      "SHOW MEMORY/HALFWORD R_D_brkflg2\nENABLE TTRACE\nSHOW TTRACE/STATUS\n"
      "SET MEMORY/HALFWORD R_D_trccnt = FF00\nSHOW TTRACE -5..-5\nCLEAR TTRACE\nSHOW TTRACE\n");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "") << r.err;
}

}  // namespace
