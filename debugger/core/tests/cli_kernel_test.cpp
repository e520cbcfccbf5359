// dbgcli from outside on simlink: the kernel commands follow the kernel
// symbols of the loaded program, and an address error names the address.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kztest/tool_run.h"
#include "sim_program.h"

namespace fs = std::filesystem;

namespace {

// Each test writes a command file, runs dbgcli on it as a separate process and checks its exit
// status and output. Debugger state such as breaks, trace settings and the loaded program
// therefore can't leak from one test to the next. What the tests share is the folder with the
// programs built once for the suite.
class CliKernel : public ::testing::Test {
 protected:
  // A build reports trouble as text, so an empty result means success. A failed ASSERT returns
  // from this function at once, and the programs after it are not built.
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::current_path() / "cli_kernel");
    fs::remove_all(*dir_);
    ASSERT_EQ(BuildSimProgram(*dir_, {{"kernel", KernelProgram("kernel", false)}}, "kernel", "P=0x1000,D=0x200000"),
              "");
    ASSERT_EQ(BuildSimProgram(*dir_, {{"plain", "\t.PROGRAM plain\n\t.SECTION P,CODE,ALIGN=2\n"
                                                "main:\tNOP\ndone:\tBRA done\n\t.END main\n"}},
                              "plain", "P=0x1000"),
              "");
    // The tests rely on the flag passed here: with it the program has the break and trace data
    // that SBREAK, XBREAK and TTRACE need, while "kernel" above, built without it, has the task
    // table but is refused for breaks.
    ASSERT_EQ(BuildSimProgram(*dir_, {{"kerneldbg", KernelProgram("kerneldbg", true)}}, "kerneldbg",
                              "P=0x1000,D=0x200000"),
              "");
    // The paging test needs a trace buffer that holds thirty frames; the one in kerneldbg holds
    // six.
    ASSERT_EQ(BuildSimProgram(*dir_, {{"kerneltrace", KernelProgram("kerneltrace", true, 30)}}, "kerneltrace",
                              "P=0x1000,D=0x200000"),
              "");
  }
  static void TearDownTestSuite() { delete dir_; }
  static kztest::RunResult cli(const std::string& commands) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before dbgcli opens it. Opening truncates, so each call replaces the commands of the call
    // before.
    std::ofstream(*dir_ / "commands.prc") << commands;
    kztest::RunOptions o;
    o.env = {"KVLANG="};
    // The command file and the programs are given by bare name, so the run has to start in the
    // folder that holds them.
    o.cwd = *dir_;
    return kztest::run({kztest::aid_path("dbgcli"), "commands.prc"}, o);
  }
  // gtest makes a new fixture object for each test, so the path has to be static to outlive one
  // test. It is a pointer that the suite set-up allocates and the tear-down deletes; the folder
  // itself stays on disk until the next set-up removes it.
  static fs::path* dir_;
};
fs::path* CliKernel::dir_ = nullptr;

TEST_F(CliKernel, ShowObjectNeedsAProgramWithTheKernelsTaskTable) {
  // Loading plain a second time matters: the command must be refused again after it has worked,
  // which shows that the answer follows the program loaded last and not any kernel seen earlier.
  const kztest::RunResult r = cli("SHOW OBJECT /TSK\nLOAD plain\nSHOW OBJECT /TSK\nLOAD kernel\n"
                                  "SHOW OBJECT /TSK\nSHOW OBJECT /TSK 1\nLOAD plain\nSHOW OBJECT /TSK 1\n");
  // One refused command is enough for exit status 1, yet the commands after it still run, so the
  // whole transcript can be compared.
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

// The function and the task are each optional: a whole number is the
// function code, a name is looked up, and what is left out is "all".
TEST_F(CliKernel, KernelBreaksTakeACodeANameOrNothing) {
  // Numbers are read as hexadecimal, so 1A is the code 0x001a although it has a letter. Each SET
  // replaces the break before it, which is why every SHOW lists a single line.
  const kztest::RunResult r = cli("LOAD kerneldbg\nSET SBREAK 1A\nSHOW SBREAK\nSET SBREAK sta_tsk\nSHOW SBREAK\n"
                                  "SET SBREAK\nSHOW SBREAK\nSET XBREAK\nSHOW XBREAK\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "LOAD kerneldbg\nSET SBREAK 1A\nSHOW SBREAK\nsystem call : <0x001a> , task ID: ALL\n"
                   "SET SBREAK sta_tsk\nSHOW SBREAK\nsystem call : STA_TSK , task ID: ALL\n"
                   "SET SBREAK\nSHOW SBREAK\nsystem call : ALL , task ID: ALL\n"
                   "SET XBREAK\nSHOW XBREAK\nsource task ID : ALL , destination task ID : ALL\n");
}

TEST_F(CliKernel, AnAccessOutsideTheMapNamesTheAddress) {
  const kztest::RunResult r = cli("SET MEMORY/BYTE 8000000 = 1\nDUMP 9000010..+3\n");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("SET MEMORY/BYTE 8000000 = 1\n*** E4111S: An address outside the defined map was accessed. "
                       "H'08000000\n"),
            std::string::npos)
      << r.out;
  // The echoed DUMP command has no H' prefix, so only the error text can satisfy this search.
  EXPECT_NE(r.out.find("H'09000010\n"), std::string::npos) << r.out;
}

// Three frames in the kernel's buffer (the oldest a task switch to task 1,
// then a dispatch to idle, the newest an interrupt level); the count word
// holds the negative count the kernel keeps.
TEST_F(CliKernel, TaskTraceListsTheKernelsBuffer) {
  // A frame is six bytes, read as three halfwords: kind, code, then task id or level. So
  // 0,1,12,34,0,F shows as code=0x1234 at level 000f. The numbers are hexadecimal: R_D_trcbuf + 12
  // is 18 bytes on, just past the three frames, and FFFD is -3. Later FF00 is -256, cut to the six
  // frames the buffer holds; counting back from the same top, frame -5 is the fourth slot, which
  // these commands never filled.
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
  const std::string refused = "*** E4131S: Not available with the current debugger type. \n";
  const std::string header = "frame no.  task-id  ilm   systemcall";
  // The flag word goes from 3 to 7 when the trace is switched on and back to 3 when it is
  // disabled, so the switch is the bit of value 4. The range in the header is what the buffer
  // offers, not what was asked for: -1..0 still shows -00002 .. 00000.
  EXPECT_EQ(r.out, "SHOW TTRACE\n" + refused +  // no program
                       "LOAD kerneldbg\nSHOW TTRACE/STATUS\ntask trace : Disable\ntask id : ALL\n"
                       "SHOW TTRACE\nNot found\n"
                       "SET MEMORY/BYTE R_D_trcbuf = 0,0,0,0,0,1, 0,4,0,0,0,0, 0,1,12,34,0,F\n"
                       "SET MEMORY/WORD R_D_trctop2 = R_D_trcbuf + 12\nSET MEMORY/HALFWORD R_D_trccnt = FFFD\n"
                       "SHOW TTRACE\n" + header + " (-00002 .. 00000)\n"
                       "-00002 :   0001     ----  code=0x0000\n"
                       "-00001 :   IDLE     ----  (dispatch)\n"
                       " 00000 :   ----     000f  code=0x1234\n"
                       "SHOW TTRACE -1..0\n" + header + " (-00002 .. 00000)\n"
                       "-00001 :   IDLE     ----  (dispatch)\n"
                       " 00000 :   ----     000f  code=0x1234\n"
                       "SHOW TTRACE 0..-1\n*** E4025S: The trace start number is greater than the end number. \n"
                       "SHOW TTRACE 5\nNot found\n"
                       // Switching on keeps the flag word's other bits.
                       "SET MEMORY/HALFWORD R_D_brkflg2 = 3\nSET TTRACE 3\nSHOW TTRACE/STATUS\n"
                       "task trace : Enable\ntask id : 0003\n"
                       "SHOW MEMORY/HALFWORD R_D_brkflg2\n00200184 = H'0007\n"
                       // 0 and an id above the highest task.
                       "SET TTRACE 0\n*** E4006S: A parameter is wrong. \n"
                       "SET TTRACE 6\n*** E4006S: A parameter is wrong. \n"
                       "SHOW TTRACE/STATUS 1\n*** E4003S: Syntax error. \n"
                       "SET TTRACE\nDISABLE TTRACE\nSHOW TTRACE/STATUS\ntask trace : Disable\ntask id : ALL\n"
                       "SHOW MEMORY/HALFWORD R_D_brkflg2\n00200184 = H'0003\n"
                       "ENABLE TTRACE\nSHOW TTRACE/STATUS\ntask trace : Enable\ntask id : ALL\n"
                       // A count past the buffer: the six frames it holds, the oldest wrapped.
                       "SET MEMORY/HALFWORD R_D_trccnt = FF00\nSHOW TTRACE -5..-5\n" + header +
                       " (-00005 .. 00000)\n-00005 :   IDLE     ----  code=0x0000\n"
                       "CLEAR TTRACE\nSHOW TTRACE\nNot found\n")
      << r.err;
}

// The frames each SHOW TTRACE of the command file listed, by command.
std::vector<std::vector<std::string>> ListedFrames(const std::string& out) {
  // A command that lists nothing still gets an empty entry, so positions in the result match the
  // order of the commands.
  std::vector<std::vector<std::string>> listed;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // A frame row has its number in the first six columns and " : " right after, as in "-00002 :
    // 0001"; the header has other text there. The length test keeps compare within the line, and
    // the empty test keeps back() off an empty list.
    if (line.rfind("SHOW TTRACE", 0) == 0) listed.emplace_back();
    else if (!listed.empty() && line.size() > 8 && line.compare(6, 3, " : ") == 0) listed.back().push_back(line.substr(0, 6));
  }
  return listed;
}

// FFE2 is -30, so the frames run from -29 to 0 and the pages hold 12, 12 and 6. The last bare SHOW
// before INITIALIZE ends at -6; without the reset the next page would be -5 to 0.
TEST_F(CliKernel, TaskTracePagesKeepTheirPlace) {
  // Thirty frames: pages of twelve from the oldest, then the oldest again;
  // the reset of the command state returns to the oldest.
  const kztest::RunResult r = cli("LOAD kerneltrace\nSET MEMORY/HALFWORD R_D_trccnt = FFE2\n"
                                  "SHOW TTRACE\nSHOW TTRACE\nSHOW TTRACE\nSHOW TTRACE\nSHOW TTRACE -3\nSHOW TTRACE\n"
                                  "SHOW TTRACE\nINITIALIZE\nLOAD kerneltrace\nSET MEMORY/HALFWORD R_D_trccnt = FFE2\n"
                                  "SHOW TTRACE\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Builds the labels as the rows print them, both ends included: a sign column, then five digits,
  // so -29 gives "-00029" and 0 gives " 00000".
  auto range = [](int from, int to) {
    std::vector<std::string> v;
    for (int n = from; n <= to; ++n) {
      char b[8];
      std::snprintf(b, sizeof b, n < 0 ? "-%05d" : " %05d", n < 0 ? -n : n);
      v.push_back(b);
    }
    return v;
  };
  // One list for each SHOW TTRACE, in command order. The fifth is SHOW TTRACE -3, which runs to
  // the newest frame; the bare command after it starts at -29, not at -17.
  const std::vector<std::vector<std::string>> want = {range(-29, -18), range(-17, -6), range(-5, 0),
                                                      range(-29, -18), range(-3, 0), range(-29, -18),
                                                      range(-17, -6), range(-29, -18)};
  EXPECT_EQ(ListedFrames(r.out), want) << r.out;
}

}  // namespace
