// The analysis sheets and windows in the IDE on the fake emulator: the
// workspace's program debugged through bin/emulinkb.so on emupeer over
// loopback TCP (the start-up check answered by a fake tgtboot of our own);
// what a sheet's OK sends is what the command language then lists.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "emulator_road.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace emuroad {

using road::after;
using road::prepareRoad;
using road::RoadFixture;
using road::runRoad;

// Without the extended event function: the event sheet's code and data
// pages, accepted, are what SHOW CODEEVENT and SHOW DATAEVENT list (the
// emulator keeps a code event's mask without bit 0).
TEST(EmulatorRoad, EventSheetOkIsWhatTheCommandsList) {
  EmulatorRoad e("emu-events", "[Monitor]\nFlagA=0x04\nFlagB=0x08\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("cmdwin \"SHOW CODEEVENT\"\n"
                       "debdialog pick 3439 0; type 3441 H'1000; type 3446 3; click 3450; pick 3439 1; type 3441 H'1100; "
                       "click 3450; anaselect 3453 0; anarows 3453; text 3441; anaselect 3453 -1; anarows 3453; "
                       "page 1; type 3460 H'2000; pick 3471 0; type 3465 H'12; click 3479; ok\n"
                       "dbgcmd 35600\ncmdwin \"SHOW CODEEVENT\"\ncmdwin \"SHOW DATAEVENT\"\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW CODEEVENT\""), "| Not found\n") << r.out;
  EXPECT_NE(r.out.find("dbgcmd 35600 1\n"), std::string::npos) << r.out;
  // anaselect selects a row with its notice (the fields follow it); -1 none.
  EXPECT_NE(r.out.find("row 0 \" 1 enable  00001000 FFFFFFFF     3(    0) \\\\main\" selected\n"
                       "row 1 \" 2 enable  00001100 FFFFFFFF     1(    0) \"\ntext 3441 \"H'00001000\"\n"
                       "row 0 \" 1 enable  00001000 FFFFFFFF     3(    0) \\\\main\"\nrow 1 \" 2 enable  00001100 FFFFFFFF     1(    0) \"\n"),
            std::string::npos)
      << r.out;
  const size_t sent = r.out.find("> dbgcmd 35600\n");
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW CODEEVENT\"", sent),
            "| no.en/dis  addr     mask     pass         symbol\n"
            "|  1 enable  00001000 FFFFFFFE     3(    0) \\main\n"
            "|  2 enable  00001100 FFFFFFFE     1(    0) \n")
      << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW DATAEVENT\""),
            "| no.en/dis  status addr     addr_msk  data     data_msk size\n"
            "|  1 enable  R/W    00002000 --------  00000012 000000FF byte \n")
      << r.out;
}

// The break sheet's emulator page on the real back-end: a hardware break
// set on the code page reaches the emulator as its break request ('P' with
// the address and the hardware kind) and is what SHOW BREAK lists.
TEST(EmulatorRoad, BreakSheetHardwareBreakReachesTheEmulator) {
  EmulatorRoad e("emu-brk-hard", "[Monitor]\nFlagA=0x04\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("debdialog pick 3934 0; type 3932 H'1000; click 3937; brkrows 3942; ok\nbrk open 35562\n"
                       "cmdwin \"SHOW BREAK\"\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("rows 3942 1\nrow 0 \"enable\" \"00001000\""), std::string::npos) << r.out;
  std::vector<std::string> sets;
  for (const std::string& line : e.peer->Log("REQ")) {
    const std::string payload = line.substr(line.find(' ', 4) + 1);
    if (payload.rfind("50 00 00 00 10 00 ", 0) == 0) sets.push_back(payload);
  }
  ASSERT_FALSE(sets.empty()) << r.out;
  for (const std::string& p : sets) EXPECT_EQ(p.substr(0, 21), "50 00 00 00 10 00 00 ") << p;  // kind 0: hardware
  EXPECT_NE(after(r.out, "cmdwin \"SHOW BREAK\"").find("00001000"), std::string::npos) << r.out;
}

// The break sheet's event break (hardware with data watch) on the real
// back-end: set through its detail dialog with the data address and the
// write access typed there and the sheet closed, it reaches the emulator
// as an extended code event linked to an extended data event on that
// address, and a go stops at its code address by the watch break.
TEST(EmulatorRoad, BreakSheetEventBreakStopsTheProgram) {
  EmulatorRoad e("emu-brk-event", "[Monitor]\nFlagA=0x04\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("debdialog pick 3934 3; type 3932 H'1006; click 3938; brkrows 3943; shot event-break.png; cancel\n"
                       "debdialog type 3966 H'400000; check 3973 0; ok\nbrk open 35562\n"
                       "cmdwin \"GO\"\ndebug wait\ncmdwin \"SHOW REGISTER PC\"\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("rows 3943 1\nrow 0 \"enable\" \"00001006\" \"00400000\" \"    /write\""), std::string::npos)
      << r.out;
  // What the emulator holds at the go ('A'): code event 0 at 0x1006 whose
  // link byte names data event 0 (0x10 | 0), and data event 0 at 0x400000
  // for writes of any size (condition 0x20 | 3).
  std::vector<unsigned> code, data;
  for (const std::string& line : e.peer->Log("REQ")) {
    const std::vector<unsigned> b = requestBytes(line);
    if (!b.empty() && b[0] == 'A') break;
    if (b.size() >= 12 && b[0] == 'P' && b[6] == 0x10) code = b;
    if (b.size() >= 21 && b[0] == 'P' && b[6] == 0x11) data = b;
  }
  ASSERT_FALSE(code.empty()) << r.out;
  ASSERT_FALSE(data.empty()) << r.out;
  EXPECT_EQ(std::vector<unsigned>(code.begin() + 2, code.begin() + 8), (std::vector<unsigned>{0, 0, 0x10, 0x06, 0x10, 0}));
  EXPECT_EQ(code[11], 0x10u);
  EXPECT_EQ(std::vector<unsigned>(data.begin() + 2, data.begin() + 8), (std::vector<unsigned>{0, 0x40, 0, 0, 0x11, 0}));
  EXPECT_EQ(data[20], 0x23u);
  EXPECT_NE(after(r.out, "cmdwin \"GO\"").find("Break at main.asm$6(00001006) by breakpoint(data watch)"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW REGISTER PC\""), "|  PC = 00001006\n") << r.out;
}

// The environment sheet's emulation page on the real back-end: each run
// mode accepted is what the emulator is told next (the 0x60 request's run
// mode: mode 1 internal 0, mode 0 internal 1).
TEST(EmulatorRoad, EnvironmentRunModeReachesTheEmulator) {
  EmulatorRoad e("emu-env-mode", "[Monitor]\nFlagA=0x04\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("debdialog brkstate 3782; check 3782 1; ok\nenv open 35716\n"
                       "debdialog check 3781 1; ok\nenv open 35716\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> modes;
  for (const std::string& line : e.peer->Log("REQ")) {
    const std::string payload = line.substr(line.find(' ', 4) + 1);
    if (payload.rfind("60 00 ", 0) == 0) modes.push_back(payload);
  }
  ASSERT_GE(modes.size(), 2u) << r.out;
  EXPECT_EQ(modes[modes.size() - 2], "60 00 00 10") << r.out;
  EXPECT_EQ(modes.back(), "60 00 00 11") << r.out;
}

// The extended event function with the external trace: the trace sheet's
// triggers and range, the sequence sheet's levels and the performance
// sheet's area, each accepted, are what SHOW TRACETRIGGER, SHOW
// DATATRACEAREA, SHOW SEQUENCE and SHOW EVENT list.
TEST(EmulatorRoad, ExtendedSheetsAreWhatTheCommandsList) {
  EmulatorRoad e("emu-extra", "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x40\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("cmdwin \"SET RUNMODE /EXTERNALTRACE\"\n"
                       "debdialog brkpages; page 2; type 4092 H'1000; click 4099; type 4092 H'1100; click 4099; "
                       "page 1; check 4391 1; type 4383 H'2000; type 4385 H'FF00; check 4388 0; ok\ndbgcmd 35444\n"
                       "cmdwin \"SHOW TRACETRIGGER\"\ncmdwin \"SHOW DATATRACEAREA\"\n"
                       "debdialog type 4004 H'1000; type 4009 H'1004; click 4027; cancel\ndbgcmd 35601\n"
                       "cmdwin \"SHOW SEQUENCE\"\ncmdwin \"SHOW EVENT\"\n"
                       "cmdwin \"SET MODE /PERFORMANCE\"\n"
                       "debdialog page 1; type 4159 H'1000; type 4164 H'1010; click 4170; brkrows 4172; ok\n"
                       "anaopen 0x100c\ncmdwin \"SHOW EVENT\"\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("pages 3\npage 0 \"Trace\" active\npage 1 \"Trace range\"\npage 2 \"Trace trigger\"\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW TRACETRIGGER\""),
            "|   no. en/dis  ctrl  address  adr-mask  data     d_mask   size     access symbol\n"
            "|     1 enable  start 00001000 --------  -------- -------- -------- Code  \\main\n"
            "|     2 enable  start 00001100 --------  -------- -------- -------- Code  \n")
      << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW DATATRACEAREA\""), "| address  mask     access\n| 00002000 0000FF00 read/code\n")
      << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW SEQUENCE\""),
            "| level1   -> level2   -> level3   -> end  restart\n| 00001000    00001004    --------         -------- \n")
      << r.out;
  const std::string heading =
      "| no.  en/dis  address  a-mask     data      d-mask      size      access   pass-count     symbol\n";
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW EVENT\""),
            heading + "| 3    enable  00001000 --------   --------  --------    --------  code              1     \\main\n"
                      "| 4    enable  00001004 --------   --------  --------    --------  code              1     \n")
      << r.out;
  EXPECT_NE(r.out.find("rows 4172 1\nrow 0 \"AREA1\" \"enable\" \"Code\" \"00001000\" \"-\" \"Code\" \"00001010\"\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW EVENT\"", r.out.find("> anaopen 0x100c\n")),
            heading + "| 1    enable  00001000 --------   --------  --------    --------  code              1     \\main\n"
                      "| 2    enable  00001010 --------   --------  --------    --------  code              1     \n")
      << r.out;
}

// The coverage window over the areas of a loaded coverage file after a run
// whose trace holds an address frame and a block of eight halfwords at
// 0x1020: the block's cell run whole, the rest of the area not run, the
// percentage; the real-time memory window with the two areas set through
// its pop-up item 35743 (the environment sheet's page): the area the
// target copies shows target memory, a drop moves to the other area, a
// drop outside both changes nothing.
TEST(EmulatorRoad, CoverageAndRealTimeMemoryWindows) {
  EmulatorRoad e("emu-cov", "[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=16\nWrite=2\nFrame=1C,FFFFFFFF,1000,0,0\n"
                            "Frame=0C,8,1020,0,0\n[Registers]\nR23=0x1020\n");
  ASSERT_TRUE(e.peer->ok());
  fs::copy_file(fs::path(KZ_EMULATOR_DATA) / "fixture.cov", e.f.dir / "fixture.cov");
  const auto r = e.Run("cmdwin \"LOAD /COVERAGE " + (e.f.dir / "fixture").string() + "\"\ncmdwin \"GO\"\ndebug wait\n"
                       "window open 0x100b\nview 0x100b size 60 12\nview 0x100b drop 0 4 H'1000\nanaview 0x100b\n"
                       "debdialog brkpages; cancel\nview 0x100b command 35708\n"
                       "window open 0x100f\nview 0x100f size 60 8\n"
                       "debdialog brkpages; pick 3892 0; type 3893 H'1000; click 3894; pick 3892 1; type 3893 H'200000; "
                       "click 3894; check 3895 1; ok\nview 0x100f command 35743\nanaview 0x100f\n"
                       "cmdwin \"SET MEMORY /WORD 200004 = 12345678\"\nanaview 0x100f\n"
                       "view 0x100f drop 0 2 H'1000\nanaview 0x100f\nview 0x100f drop 0 2 H'5000\nanaview 0x100f\n"
                       "view 0x100f rclick 5 5\nview 0x100f command 34000\nview 0x100f rclick 5 5\n"
                       "debdialog items 2821; pick 2821 3; check 2822 0; ok\nview 0x100f command 35422\nanaview 0x100f\n"
                       "view 0x100f command 34045\nanaview 0x100f\n"
                       "view 0x100f click 0 1\nview 0x100f type \"00001000\"\nanaview 0x100f\n"
                       "view 0x100f click 12 1\nview 0x100f key right\nview 0x100f key down\nanaview 0x100f\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string cov = after(r.out, "anaview 0x100b");
  EXPECT_EQ(cov.rfind("cov unit 0 top 00001000 cells ", 0), 0u) << cov;
  // Cell 2 (0x1020-0x102F, every address of the block, even and odd) ran
  // whole, cells 0, 1 and the rest of the area not at all.
  EXPECT_NE(cov.find("\n| 00001000 ..*...."), std::string::npos) << cov;
  EXPECT_NE(cov.find("   2.3\n"), std::string::npos) << cov;
  // The area settings open the environment sheet on its first page.
  const std::string env = after(r.out, "view 0x100b command 35708");
  EXPECT_EQ(env.rfind("debdialog 8146 ", 0), 0u) << env;
  EXPECT_NE(env.find("page 0 \"Execution\" active"), std::string::npos) << env;
  const size_t sheet = r.out.find("> view 0x100f command 35743\n");
  EXPECT_NE(r.out.find("page 12 \"Real-time areas\" active", sheet), std::string::npos) << r.out;
  const std::string set = after(r.out, "anaview 0x100f", sheet);
  EXPECT_EQ(set.rfind("rmem area 1 top 00200000 format 1 ascii 1 units ", 0), 0u) << set;
  EXPECT_NE(set.find("| 00200000  00 00 00 00 00 00 00 00"), std::string::npos) << set;
  const std::string written = after(r.out, "anaview 0x100f", r.out.find("> cmdwin \"SET MEMORY /WORD 200004"));
  EXPECT_NE(written.find("| 00200000  00 00 00 00 12 34 56 78"), std::string::npos) << written;
  const std::string dropped = after(r.out, "anaview 0x100f", r.out.find("> view 0x100f drop 0 2 H'1000\n"));
  EXPECT_EQ(dropped.rfind("rmem area 0 top 00001000 ", 0), 0u) << dropped;
  // The program's first instruction word (LDI:32 #_count,R4).
  EXPECT_NE(dropped.find("| 00001000  9F 84 "), std::string::npos) << dropped;
  EXPECT_EQ(after(r.out, "anaview 0x100f", r.out.find("> view 0x100f drop 0 2 H'5000\n")), dropped) << r.out;
  // The pop-up menu: 34000 switches the environment's real-time memory
  // monitoring over (checked afterwards); 35422 the format dialog (words,
  // no characters); 34045 area 2.
  const std::string menu = after(r.out, "view 0x100f rclick 5 5");
  for (const char* item : {"item 0 \"Display area\" enabled", "item 35422 \"Display settings...\" enabled",
                           "item 35743 \"Area settings...\" enabled", "item 34000 \"Monitoring\" enabled\n"})
    EXPECT_NE(menu.find(item), std::string::npos) << item << "\n" << menu;
  EXPECT_NE(after(r.out, "view 0x100f rclick 5 5", r.out.find("> view 0x100f command 34000\n"))
                .find("item 34000 \"Monitoring\" enabled checked"),
            std::string::npos)
      << r.out;
  const std::string words = after(r.out, "anaview 0x100f", r.out.find("> view 0x100f command 35422\n"));
  EXPECT_EQ(words.rfind("rmem area 0 top 00001000 format 3 ascii 0 ", 0), 0u) << words;
  EXPECT_NE(words.find("| 00001000  9F840040 0000C005 "), std::string::npos) << words;
  const std::string area2 = after(r.out, "anaview 0x100f", r.out.find("> view 0x100f command 34045\n"));
  EXPECT_EQ(area2.rfind("rmem area 1 top 00200000 format 3 ascii 0 ", 0), 0u) << area2;
  EXPECT_NE(area2.find("| 00200000  00000000 12345678 "), std::string::npos) << area2;
  // A click in the address column and eight digits: area 1 at 0x1000; a
  // click in the first word, Right and Down: the second word of the next
  // line.
  const std::string typed = after(r.out, "anaview 0x100f", r.out.find("> view 0x100f type \"00001000\"\n"));
  EXPECT_EQ(typed.rfind("rmem area 0 top 00001000 ", 0), 0u) << typed;
  const std::string moved = after(r.out, "anaview 0x100f", r.out.find("> view 0x100f key down\n"));
  EXPECT_NE(moved.find(" caret 00001018 "), std::string::npos) << moved;
}

// The RAM checker window over the fake USB, the RAM checker chosen as the
// monitoring function: without channels the heading and 2·M empty lines;
// a dropped address becomes channel 0; the log file from the 35518 dialog;
// logging switched on from the pop-up menu (enabled while stopped); a
// monitored run logs one bank a read, the window shows sample 15 of the
// last bank and Close is greyed; after the run the log reads back.
TEST(EmulatorRoad, RamCheckerWindowLogsAMonitoredRun) {
  EmulatorRoad e("emu-rchk", "[Monitor]\nFlagA=0x04\n[RamCheck]\nRecords=1\n[Run]\nPolls=100000\n",
                 "[IceMonitor Environment]\r\nMode=1\r\n[Monitor Environment]\r\nFlag=Enable\r\n", "usb",
                 "Monitor Select Count=1\r\nMonitor Connect Condition0=4\r\n"
                 "Monitor Combination0=1/4/5:RealTimeMemory:,2/7:RAM Checker:\r\n");
  ASSERT_TRUE(e.peer->ok());
  const std::string log = (e.f.dir / "run").string();
  const auto r = e.Run("anacaps 35516 35517 35518 35519\nwindow open 0x1014\nview 0x1014 size 80 20\nanaview 0x1014\n"
                       "view 0x1014 drop 0 2 H'200000\nanaview 0x1014\n"
                       "debdialog type 3083 \"" + log + "\"; ok\nview 0x1014 command 35518\n"
                       "view 0x1014 rclick 5 5\nview 0x1014 command 34046\n"
                       "dbgcmd 35550\ntick wait\ntick\ntick\ntick\nanaview 0x1014\nview 0x1014 rclick 5 5\n"
                       "dbgcmd 35570\ndebug wait\nanaview 0x1014\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const char* id : {"35516", "35517", "35518", "35519"})
    EXPECT_NE(r.out.find(std::string("caps ") + id + " "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("caps 35516 0x2 enabled 1\n"), std::string::npos) << r.out;
  const std::string empty = after(r.out, "anaview 0x1014");
  EXPECT_EQ(empty.rfind("rchk logging 0 channels 0\n| RAM Logging : disable\n| address   :F:E:D:C", 0), 0u) << empty;
  // The heading lines, then nothing but empty lines (2 x 8 of them and the
  // pane's rows below).
  EXPECT_GE(std::count(empty.begin(), empty.end(), '\n'), 1 + 2 + 16) << empty;
  EXPECT_EQ(empty.find("\n| ", empty.find("| address")) , empty.find("\n| \n", empty.find("| address"))) << empty;
  EXPECT_EQ(empty.find("\n| 0"), std::string::npos) << empty;
  const std::string dropped = after(r.out, "anaview 0x1014", r.out.find("> view 0x1014 drop 0 2 H'200000\n"));
  EXPECT_NE(dropped.find("channels 1\n"), std::string::npos) << dropped;
  EXPECT_NE(dropped.find("| 00200000 : 0 0 0 0"), std::string::npos) << dropped;
  const std::string before = after(r.out, "view 0x1014 rclick 5 5");
  EXPECT_NE(before.find("item 34046 \"Start logging\" enabled"), std::string::npos) << before;
  // While the run logs: the read's bank holds byte i at offset i, so
  // sample 15 of channel 0 is FC FD FE FF.
  const size_t run = r.out.find("> dbgcmd 35550\n");
  EXPECT_NE(r.out.find("> tick\nmonitoring\n", run), std::string::npos) << r.out;
  const std::string logging = after(r.out, "anaview 0x1014", run);
  EXPECT_EQ(logging.rfind("rchk logging 1 channels 1\n| RAM Logging : enable\n", 0), 0u) << logging;
  EXPECT_NE(logging.find("| 00200000 : 1 1 1 1 1 1 0 0  1 1 1 1 1 1 0 1 : FCFD"), std::string::npos) << logging;
  EXPECT_NE(logging.find("FEFF"), std::string::npos) << logging;
  const std::string during = after(r.out, "view 0x1014 rclick 5 5", run);
  EXPECT_NE(during.find("item 34003 \"&Close\" greyed"), std::string::npos) << during;
  EXPECT_NE(during.find("item 34046 \"Start logging\" greyed checked"), std::string::npos) << during;
  EXPECT_EQ(after(r.out, "anaview 0x1014", r.out.find("> debug wait\n")).rfind("rchk logging 0 channels 1\n", 0), 0u)
      << r.out;
  // The log as the reader sees it: the channel, whole banks, each bank's
  // sample 15 the read's.
  const kztest::RunResult read = kztest::run({kztest::aid_path("ramlog"), "read", log + ".ZRL"}, kztest::RunOptions{});
  EXPECT_EQ(read.status, 0) << read.out << read.err;
  EXPECT_EQ(read.out.rfind("format raw version 2.1.0 channels 1 interval 1000 bank 16 start 0 layout plain order big "
                           "samples ", 0),
            0u)
      << read.out;
  EXPECT_NE(read.out.find("channel 0 00200000 2 \""), std::string::npos) << read.out;
  const long long samples = std::stoll(read.out.substr(read.out.find(" samples ") + 9));
  EXPECT_GE(samples, 3 * 16) << read.out;  // the preparing read, the ticks' and the run's last
  EXPECT_EQ(samples % 16, 0) << read.out;
  for (long long bank = 0; bank < samples / 16; ++bank)
    EXPECT_NE(read.out.find("sample " + std::to_string(bank * 16 + 15) + " " + std::to_string((bank * 16 + 15) * 1000) +
                            " valid 1 FCFDFEFF\n"),
              std::string::npos)
        << bank << "\n" << read.out;
}

// A channel's line names the symbol at exactly its address ("\_count"),
// else none: never the nearest symbol with its distance ("_count$4"),
// which reads like a variable of its own.
TEST(EmulatorRoad, RamCheckerWindowNamesOnlyTheSymbolAtAChannel) {
  EmulatorRoad e("emu-rchk-symbols", "[Monitor]\nFlagA=0x04\n[RamCheck]\nRecords=1\n",
                 "[IceMonitor Environment]\r\nMode=1\r\n[Monitor Environment]\r\nFlag=Enable\r\n", "usb",
                 "Monitor Select Count=1\r\nMonitor Connect Condition0=4\r\n"
                 "Monitor Combination0=1/4/5:RealTimeMemory:,2/7:RAM Checker:\r\n");
  ASSERT_TRUE(e.peer->ok());
  // Under Xvfb also a picture of the window (a person looks at it).
  const bool xvfb = fs::exists("/usr/bin/xvfb-run");
  const fs::path png = e.f.dir / "rchk-symbols.png";
  const auto r = e.Run("window open 0x1014\nview 0x1014 size 80 20\nview 0x1014 drop 0 2 H'400000\n"
                       "view 0x1014 drop 0 2 H'400004\nview 0x1014 drop 0 2 H'1002\nanaview 0x1014\nshot " +
                           png.string() + "\n",
                       xvfb);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  if (xvfb) {
    EXPECT_TRUE(fs::exists(png)) << r.out;
  }
  const std::string shown = after(r.out, "anaview 0x1014");
  auto lineOf = [&](const std::string& address) {
    const size_t at = shown.find("\n| " + address + " : ");
    return at == std::string::npos ? std::string() : shown.substr(at + 1, shown.find('\n', at + 1) - at - 1);
  };
  const struct {
    const char* address;
    const char* symbol;  // what the line ends with after the value; "" none
  } rows[] = {{"00400000", " : \\_count"}, {"00400004", ""}, {"00001002", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    const std::string line = lineOf(row.address);
    ASSERT_FALSE(line.empty()) << shown;
    EXPECT_EQ(line.find('$'), std::string::npos) << line;
    const size_t value = line.find(" : ", 13);  // the bits end, the value follows
    ASSERT_NE(value, std::string::npos) << line;
    const size_t symbol = line.find(" : ", value + 3);
    EXPECT_EQ(symbol == std::string::npos ? std::string() : line.substr(symbol), row.symbol) << line;
  }
}

// The analysis menu's window rules on the extended target: 35492 with one
// real-time area set opens one pane, with both two, and a second 35492
// only activates the window; SET MODE /PERFORMANCE closes the trace and
// sequencer windows, SET MODE /NORMAL the performance window.
TEST(EmulatorRoad, WindowRulesOfTheAnalysisMenu) {
  EmulatorRoad e("emu-menu", "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x40\n[Measure]\nTimes=1,0,40,0,3C,0,64,2,0\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("debdialog pick 3892 0; type 3893 H'1000; click 3894; ok\ndbgcmd 35743\n"
                       "dbgcmd 35492\nanaview 0x100f\nanaview 0x100f:2\nwindow close 0x100f\n"
                       "debdialog pick 3892 1; type 3893 H'200000; click 3894; ok\ndbgcmd 35743\n"
                       "dbgcmd 35492\nanaview 0x100f\nanaview 0x100f:2\ndbgcmd 35492\nwindow list\n"
                       "window open 0x1009\nwindow open 0x100e\ncmdwin \"SET MODE /PERFORMANCE\"\nwindow list\n"
                       "window open 0x100c\ncmdwin \"SET MODE /NORMAL\"\nwindow list\n");
  EXPECT_EQ(r.status, 1) << r.out << r.err;  // the second pane of the first 35492 is missing
  const size_t first = r.out.find("> dbgcmd 35492\n");
  EXPECT_EQ(after(r.out, "anaview 0x100f", first).rfind("rmem area 0 top 00001000 ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("> anaview 0x100f:2\n! window not open", first), std::string::npos) << r.out;
  const size_t second = r.out.find("> dbgcmd 35492\n", first + 1);
  EXPECT_EQ(after(r.out, "anaview 0x100f", second).rfind("rmem area 0 top 00001000 ", 0), 0u) << r.out;
  EXPECT_EQ(after(r.out, "anaview 0x100f:2", second).rfind("rmem area 1 top 00200000 ", 0), 0u) << r.out;
  const auto listed = [&](const std::string& after_verb, const char* kind) {
    const std::string list = after(r.out, "window list", r.out.find("> " + after_verb + "\n"));
    return list.find(std::string("window ") + kind + " ") != std::string::npos;
  };
  EXPECT_TRUE(listed("dbgcmd 35492", "0x100f")) << r.out;
  EXPECT_FALSE(listed("cmdwin \"SET MODE /PERFORMANCE\"", "0x1009")) << r.out;
  EXPECT_FALSE(listed("cmdwin \"SET MODE /PERFORMANCE\"", "0x100e")) << r.out;
  EXPECT_NE(r.out.find("window open 0x100c 1"), std::string::npos) << r.out;
  EXPECT_FALSE(listed("cmdwin \"SET MODE /NORMAL\"", "0x100c")) << r.out;
}

// The capability words of the analysis items after a connection, by the
// emulator's chip and its extra events (the engine's table: 35457 and
// 35608 need chip 356, the performance items and the sequence its extra
// events, 35600 is the event sheet without them, 35492 needs chip 354 or
// 356); the search sheet's pages there (an empty trace: the start number
// 1): the data page only on chip 100, where a data search over the empty
// trace finds nothing and leaves the start number.
struct CapsCase {
  const char* name;
  EmuTarget target;
  const char* state;
  std::vector<std::string> words;  // "caps ID 0xWORD enabled E" lines
  std::vector<std::string> pages;  // "page N IDD "TAB"" lines
  const char* search;              // steps on the sheet, and what they print
  const char* searched;
};

class EmulatorCaps : public ::testing::TestWithParam<CapsCase> {};

TEST_P(EmulatorCaps, FollowTheChip) {
  const CapsCase& c = GetParam();
  EmulatorRoad e(std::string("emu-caps-") + c.name, c.state, std::string(), "tcp", std::string(), c.target);
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("anacaps 35440 35457 35472 35475 35492 35580 35600 35601 35608 35611\n"
                       "dbgcmd 35445\nmodeless 8160 anapages\nmodeless 8160 " + std::string(c.search) + "\n");
  std::ofstream(e.f.dir / "transcript.txt") << r.out << r.err;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string caps = after(r.out, "anacaps 35440 35457 35472 35475 35492 35580 35600 35601 35608 35611");
  for (const std::string& w : c.words) EXPECT_NE(caps.find(w + "\n"), std::string::npos) << w << "\n" << caps;
  const std::string pages = after(r.out, "modeless 8160 anapages");
  for (const std::string& p : c.pages) EXPECT_NE(pages.find(p + "\n"), std::string::npos) << p << "\n" << pages;
  EXPECT_EQ(pages.find("page " + std::to_string(c.pages.size()) + " "), std::string::npos) << pages;
  EXPECT_EQ(after(r.out, "modeless 8160 " + std::string(c.search)), std::string("modeless 8160 \"Trace search\"\n") + c.searched)
      << r.out;
}

const std::vector<std::string> kChip356Extra = {
    "caps 35440 0x6 enabled 1",    "caps 35457 0x2 enabled 1",  "caps 35472 0x22 enabled 1",
    "caps 35475 0x22 enabled 1",   "caps 35492 0x2 enabled 1",  "caps 35580 0x202 enabled 1",
    "caps 35600 0x0 enabled 0",    "caps 35601 0x22 enabled 1", "caps 35608 0x22 enabled 1",
    "caps 35611 0x77 enabled 1"};
const std::vector<std::string> kChip356 = {
    "caps 35440 0x6 enabled 1",    "caps 35457 0x2 enabled 1",  "caps 35472 0x0 enabled 0",
    "caps 35475 0x0 enabled 0",    "caps 35492 0x2 enabled 1",  "caps 35580 0x202 enabled 1",
    "caps 35600 0x22 enabled 1",   "caps 35601 0x0 enabled 0",  "caps 35608 0x22 enabled 1",
    "caps 35611 0x77 enabled 1"};
const std::vector<std::string> kChip354 = {
    "caps 35440 0x6 enabled 1",    "caps 35457 0x0 enabled 0",  "caps 35472 0x0 enabled 0",
    "caps 35475 0x0 enabled 0",    "caps 35492 0x2 enabled 1",  "caps 35580 0x200 enabled 0",
    "caps 35600 0x22 enabled 1",   "caps 35601 0x0 enabled 0",  "caps 35608 0x0 enabled 0",
    "caps 35611 0x77 enabled 1"};
const std::vector<std::string> kChip100 = {
    "caps 35440 0x6 enabled 1",    "caps 35457 0x0 enabled 0",  "caps 35472 0x0 enabled 0",
    "caps 35475 0x0 enabled 0",    "caps 35492 0x0 enabled 0",  "caps 35580 0x200 enabled 0",
    "caps 35600 0x22 enabled 1",   "caps 35601 0x0 enabled 0",  "caps 35608 0x0 enabled 0",
    "caps 35611 0x77 enabled 1"};

INSTANTIATE_TEST_SUITE_P(
    Chips, EmulatorCaps,
    ::testing::Values(
        CapsCase{"chip356extra", EmuTarget{}, "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x40\n", kChip356Extra,
                 {"page 0 2238 \"Address\" active"}, "text 3384; text 3382", "text 3384 \"1\"\ntext 3382 \"FFFFFFFF\"\n"},
        CapsCase{"chip356", EmuTarget{"qe7320", "emulinkb.so", "QC44011", "0", ""}, "[Monitor]\nFlagA=0x04\n", kChip356,
                 {"page 0 2238 \"Address\" active"}, "text 3384", "text 3384 \"1\"\n"},
        CapsCase{"chip354", EmuTarget{"qe7320", "emulinkb.so", "QC44011", "0", ""}, "", kChip354,
                 {"page 0 2238 \"Address\" active"}, "text 3384", "text 3384 \"1\"\n"},
        CapsCase{"chip100", EmuTarget{"qe7310", "emulinka.so", "QC44010", "0", ""}, "[Monitor]\nId=100\nVersion=1.0\n",
                 kChip100, {"page 0 2238 \"Address\" active", "page 1 2239 \"Data\""},
                 "text 3391; text 3389; type 3387 12+34; click 3394; text 3391",
                 "text 3391 \"1\"\ntext 3389 \"FFFFFFFF\"\ntext 3391 \"1\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Power-on debug on chip 356 with extra events: the voltage dialog
// cancelled changes nothing. The sequence in event mode 0 runs its sheet,
// in the performance mode it gives 1034; the performance window's settings
// item opens the performance sheet in the performance mode; the window
// itself is refused in mode 0.
TEST(EmulatorRoad, PowerOnAndTheEventModeRules) {
  EmulatorRoad e("emu-power", "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x40\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("anaflags\ndebdialog cancel\ndbgcmd 35560\nanaflags\n"
                       "debdialog cancel\ndbgcmd 35601\n"
                       "cmdwin \"SET MODE /PERFORMANCE\"\ndbgcmd 35601\n"
                       "window open 0x100c\ndebdialog cancel\nwindow command 0x100c 35473\n"
                       "cmdwin \"SET MODE /NORMAL\"\nwindow open 0x100c\n");
  std::ofstream(e.f.dir / "transcript.txt") << r.out << r.err;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string before = after(r.out, "anaflags");
  EXPECT_NE(before.find("pon 0 volt "), std::string::npos) << before;
  const std::string power = after(r.out, "dbgcmd 35560");
  EXPECT_EQ(power.rfind("debdialog 2215 ", 0), 0u) << power;
  EXPECT_EQ(after(r.out, "anaflags", r.out.find("> dbgcmd 35560\n")), before) << r.out;
  EXPECT_EQ(after(r.out, "dbgcmd 35601").rfind("debdialog 8141 ", 0), 0u) << r.out;
  const std::string refused = after(r.out, "dbgcmd 35601", r.out.find("> cmdwin \"SET MODE /PERFORMANCE\"\n"));
  EXPECT_EQ(refused.rfind("box OK \"*** E4410S: This command cannot be used in this event mode. \"", 0), 0u) << refused;
  EXPECT_EQ(refused.find("debdialog "), std::string::npos) << refused;
  EXPECT_EQ(after(r.out, "window command 0x100c 35473").rfind("debdialog 8140 ", 0), 0u) << r.out;
  const std::string normal = after(r.out, "window open 0x100c", r.out.find("> cmdwin \"SET MODE /NORMAL\"\n"));
  EXPECT_NE(normal.find("E4410S"), std::string::npos) << normal;
  EXPECT_NE(normal.find("window open 0x100c 0\n"), std::string::npos) << normal;
}

// The watch item (35437) with the real-time memory window active and
// nothing selected there: the watch setting dialog asks with an empty name.
TEST(EmulatorRoad, WatchItemOverTheRealTimeMemoryWindow) {
  EmulatorRoad e("emu-rmem-watch", "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x40\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("debdialog pick 3892 0; type 3893 H'1000; click 3894; ok\ndbgcmd 35743\n"
                       "dbgcmd 35492\nview 0x100f size 60 8\nview 0x100f focus\nview 0x100f click 12 1\n"
                       "window query 0x100f 2 0 0 \"x\"\ndebdialog text 2844; cancel\ndbgcmd 35437\nanaview 0x100f\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "window query 0x100f 2 0 0 \"x\"").rfind("answer 0\n", 0), 0u) << r.out;
  EXPECT_EQ(after(r.out, "dbgcmd 35437"), "debdialog 2147 \"Watch settings\"\ntext 2844 \"\"\ndbgcmd 35437 1\n") << r.out;
  // The window stays as it was.
  EXPECT_EQ(after(r.out, "anaview 0x100f").rfind("rmem area 0 top 00001000 ", 0), 0u) << r.out;
}

// The watch item (35437) over a Shift+Right selection in the real-time
// memory window: the selected unit is what the watch setting dialog asks
// with; Shift+Left back onto the caret drops the selection.
TEST(EmulatorRoad, WatchItemTakesTheRealTimeMemorySelection) {
  EmulatorRoad e("emu-rmem-select", "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x40\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("debdialog pick 3892 0; type 3893 H'1000; click 3894; ok\ndbgcmd 35743\n"
                       "dbgcmd 35492\nview 0x100f size 60 8\nview 0x100f focus\nview 0x100f click 12 1\n"
                       "view 0x100f key right shift\nview 0x100f key right shift\nwindow selection 0x100f\n"
                       "anaview 0x100f\ndebdialog text 2844; cancel\ndbgcmd 35437\n"
                       "view 0x100f key left shift\nview 0x100f key left shift\nwindow selection 0x100f\n"
                       "view 0x100f key down shift\nwindow selection 0x100f\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string two = after(r.out, "window selection 0x100f");
  EXPECT_EQ(two, "selection \"9F 84 \"\n") << r.out;
  // The caret stays on the selection's first unit.
  EXPECT_NE(after(r.out, "anaview 0x100f").find(" caret 00001000 "), std::string::npos) << r.out;
  EXPECT_EQ(after(r.out, "dbgcmd 35437"), "debdialog 2147 \"Watch settings\"\ntext 2844 \"9F 84 \"\ndbgcmd 35437 1\n")
      << r.out;
  EXPECT_EQ(after(r.out, "window selection 0x100f", r.out.find("> view 0x100f key left shift\n")), "selection none\n")
      << r.out;
  // Down: one line of the pane from the caret's unit (60 columns, bytes with
  // characters: 12 a line), the line feed included.
  const std::string line = after(r.out, "window selection 0x100f", r.out.find("> view 0x100f key down shift\n"));
  EXPECT_EQ(line.rfind("selection \"9F 84 00 40 ", 0), 0u) << r.out;
}

// The coverage window at 64 columns: a unit-0 line is 48 cells and its
// percentage whole, under the heading's last '%' (the last line of the
// address space too); the caret by click and Right, Shift+Right selecting a
// cell.
TEST(EmulatorRoad, CoverageLinesCaretAndSelection) {
  EmulatorRoad e("emu-cov-caret", "[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=16\nWrite=2\nFrame=1C,FFFFFFFF,1000,0,0\n"
                                  "Frame=0C,8,1020,0,0\n[Registers]\nR23=0x1020\n");
  ASSERT_TRUE(e.peer->ok());
  fs::copy_file(fs::path(KZ_EMULATOR_DATA) / "fixture.cov", e.f.dir / "fixture.cov");
  const auto r = e.Run("cmdwin \"LOAD /COVERAGE " + (e.f.dir / "fixture").string() + "\"\ncmdwin \"GO\"\ndebug wait\n"
                       "window open 0x100b\nview 0x100b size 64 12\nview 0x100b drop 0 4 H'1000\nanaview 0x100b\n"
                       "view 0x100b scroll bottom\nanaview 0x100b\nview 0x100b drop 0 4 H'1000\n"
                       "view 0x100b focus\nview 0x100b click 15 4\nanaview 0x100b\n"
                       "view 0x100b key right\nanaview 0x100b\nview 0x100b key right shift\nwindow selection 0x100b\n"
                       "view 0x100b key left\nwindow selection 0x100b\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto rows = [](const std::string& view) {
    std::vector<std::string> out;
    for (size_t at = view.find("\n| "); at != std::string::npos; at = view.find("\n| ", at + 1))
      out.push_back(view.substr(at + 3, view.find('\n', at + 1) - at - 3));
    return out;
  };
  const auto percentEnd = [](const std::string& row) {
    const size_t n = row.size();
    return n > 6 && n <= 80 && row[n - 6] == ' ' && row[n - 2] == '.' && std::isdigit(static_cast<unsigned char>(row[n - 3])) &&
           std::isdigit(static_cast<unsigned char>(row[n - 1]));
  };
  const std::string first = after(r.out, "anaview 0x100b");
  EXPECT_EQ(first.rfind("cov unit 0 top 00001000 cells 48 perline 768 ", 0), 0u) << first;
  // Every data line ends with its percentage, under the heading's last
  // '%' (the second heading line ends with "(%)" in the same column).
  const auto all = rows(first);
  ASSERT_GE(all.size(), 4u) << first;
  const std::string& head = all[1];
  ASSERT_GE(head.size(), 3u) << first;
  EXPECT_EQ(head.substr(head.size() - 3), "(%)") << first;
  EXPECT_LE(head.size(), 64u) << first;
  bool sawLine = false;
  for (const std::string& row : all) {
    if (row.rfind("0000", 0) != 0) continue;
    sawLine = true;
    EXPECT_TRUE(percentEnd(row)) << row;
    EXPECT_EQ(row.size(), head.size()) << row << "\n" << head;
  }
  EXPECT_TRUE(sawLine) << first;
  // Cell 2 ran whole: 16 of the line's 768 addresses.
  EXPECT_NE(first.find("\n| 00001000 ..*"), std::string::npos) << first;
  EXPECT_NE(first.find("  2.1\n"), std::string::npos) << first;
  const std::string bottom = after(r.out, "anaview 0x100b", r.out.find("> view 0x100b scroll bottom\n"));
  const auto last = rows(bottom);
  const auto end = std::find_if(last.begin(), last.end(), [](const std::string& row) { return row.rfind("FFFFFD00", 0) == 0; });
  ASSERT_NE(end, last.end()) << bottom;
  EXPECT_TRUE(percentEnd(*end)) << *end;
  // A click on a cell puts the caret on it (row 4: the second line, column
  // 15: its seventh cell), Right on the next one; Shift+Right selects that
  // cell's character, Left without Shift drops it.
  EXPECT_NE(after(r.out, "anaview 0x100b", r.out.find("> view 0x100b click 15 4\n")).find(" caret 1 00001360 0 "),
            std::string::npos)
      << r.out;
  EXPECT_NE(after(r.out, "anaview 0x100b", r.out.find("> view 0x100b key right\n")).find(" caret 1 00001370 0 "),
            std::string::npos)
      << r.out;
  EXPECT_EQ(after(r.out, "window selection 0x100b", r.out.find("> view 0x100b key right shift\n")), "selection \".\"\n")
      << r.out;
  EXPECT_EQ(after(r.out, "window selection 0x100b", r.out.find("> view 0x100b key left\n")), "selection none\n") << r.out;
}

// SEARCH TRACE's data layout on the emulator (d=data[&=mask], r=level,
// f=frame); its address layout beside it.
TEST(EmulatorRoad, SearchTraceByData) {
  EmulatorRoad e("emu-search", "[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=16\nWrite=3\nFill=1\n[Registers]\nR23=0x1020\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("cmdwin \"GO\"\ndebug wait\ncmdwin \"SHOW TRACE\"\ncmdwin \"SEARCH TRACE d=0&=0\"\n"
                       "cmdwin \"SEARCH TRACE /ONEFRAME d=0&=0, f=-1\"\ncmdwin \"SEARCH TRACE d=0, r=9\"\n"
                       "cmdwin \"SEARCH TRACE d=0&=0, r=1, f=0\"\ncmdwin \"SEARCH TRACE , f=0\"\n"
                       "cmdwin \"SEARCH TRACE 1002\"\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string head = "| frame no.  address   data (-00002 .. 00000)\n";
  const std::string f2 = "| -00002:  00001000  LDI:32   #00400000,R4\n", f1 = "| -00001:  00001002  LD       @(R13,R4),R0\n",
                    f0 = "|  00000:  00001004  LD       @(R13,R0),R0\n";
  // Any data (mask 0): every frame; one frame from f=-1; a level above 7
  // refused with 6; the level and the start together; the address layout's
  // start and an address.
  EXPECT_EQ(after(r.out, "cmdwin \"SEARCH TRACE d=0&=0\""), head + f2 + f1 + f0) << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SEARCH TRACE /ONEFRAME d=0&=0, f=-1\""), head + f1) << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SEARCH TRACE d=0, r=9\""), "| *** E4006S: A parameter is wrong. \n") << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SEARCH TRACE d=0&=0, r=1, f=0\""), head + f0) << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SEARCH TRACE , f=0\""), head + f0) << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SEARCH TRACE 1002\""), head + f1) << r.out;
}

// The trace window on the QE7310 (chip 100) after a run: its summary
// records as the window lists them (the newest at the bottom, the fetches
// of one instruction merged, the data write between the instructions),
// each read from the emulator by 'u'.
TEST(EmulatorRoad, TraceWindowOverTheQe7310) {
  EmulatorRoad e("emu-qe7310-trace",
                 "[Monitor]\nId=100\nVersion=1.0\n[Trace]\nSummary=1\nLast=5\n"
                 "F0=00 03 00 00 10 00 00 00 10 00 00 01\nF1=00 03 00 00 10 02 00 00 10 00 00 00\n"
                 "F2=00 03 00 00 10 04 00 00 10 00 00 00\nF3=00 03 00 00 10 06 00 00 10 00 00 00\n"
                 "F4=00 12 00 00 20 00 00 00 00 14 00 00\nF5=00 03 00 00 10 08 00 00 10 00 00 00\n",
                 std::string(), "tcp", std::string(), EmuTarget{"qe7310", "emulinka.so", "QC44010", "0", ""});
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("cmdwin \"ENABLE TRACE\"\ncmdwin \"GO\"\ndebug wait\ndbgcmd 35440\nview 0x1009 size 60 12\nanatrace\n");
  std::ofstream(e.f.dir / "transcript.txt") << r.out << r.err;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string shown = after(r.out, "anatrace");
  EXPECT_EQ(shown.rfind("trace mode 1 range -5 0 ", 0), 0u) << shown;
  // The window reads the frames newest first, one at a time: the LDI:32's
  // two further fetches still merge into it (kind 4: no branch frame,
  // shown with their address only, as SHOW TRACE shows them); each later
  // instruction of the block is a branch frame that names its start.
  EXPECT_NE(shown.find("| frame no.  address   mnemonic (-00005 .. 00000)\n"
                       "| -00005:  00001000  LDI:32   #00400000,R4\n"
                       "| -00004:  00001002\n"
                       "| -00003:  00001004\n"
                       "| -00002:  00001006  LDI:8    #00,R5-> 00001000\n"
                       "| -00001:[DATA ICDTR0 = 00000014]\n"
                       "|  00000:  00001008  ST       R5,@R4-> 00001000\n"),
            std::string::npos)
      << shown;
  // The status, then each frame by itself.
  std::vector<std::string> traced;
  for (const std::string& line : e.peer->Log("REQ")) {
    const std::string payload = line.substr(line.find(' ', 4) + 1);
    if (payload.rfind("73", 0) == 0 || payload.rfind("75", 0) == 0) traced.push_back(payload);
  }
  ASSERT_FALSE(traced.empty()) << r.out;
  EXPECT_EQ(traced[0], "73");
  for (int n = 0; n <= 5; ++n) {
    char frame[32];
    std::snprintf(frame, sizeof frame, "75 00 00 00 %02X 00 01", n);
    EXPECT_NE(std::find(traced.begin(), traced.end(), frame), traced.end()) << frame;
  }
}

// The search sheet's address page over the trace window on the emulator:
// the start number must lie in the frame range the window answers (-2 to
// 0 after a run of three frames), else error 6 and nothing is searched;
// inside it the hit moves the start one frame on.
TEST(EmulatorRoad, SearchStartWithinTheTraceWindowsRange) {
  EmulatorRoad e("emu-search-range", "[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=16\nWrite=3\nFill=1\n[Registers]\nR23=0x1020\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("cmdwin \"GO\"\ndebug wait\ndbgcmd 35440\nwindow query 0x1009 27\ndbgcmd 35445\n"
                       "modeless 8160 type 3380 1002; type 3384 -3; click 3385; text 3384\n"
                       "modeless 8160 type 3384 1; click 3385; text 3384\n"
                       "modeless 8160 type 3384 -2; click 3385; text 3384\nanatrace\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "window query 0x1009 27").rfind("answer 1", 0), 0u) << r.out;
  for (const char* start : {"-3", "1"}) {
    const std::string refused =
        after(r.out, std::string(start[0] == '-' ? "modeless 8160 type 3380 1002; type 3384 " : "modeless 8160 type 3384 ") +
                         start + "; click 3385; text 3384");
    EXPECT_NE(refused.find("box OK \"*** E4006S"), std::string::npos) << start << "\n" << refused;
    EXPECT_NE(refused.find(std::string("text 3384 \"") + start + "\"\n"), std::string::npos) << start << "\n" << refused;
  }
  const std::string found = after(r.out, "modeless 8160 type 3384 -2; click 3385; text 3384");
  EXPECT_EQ(found.find("box "), std::string::npos) << found;
  EXPECT_NE(found.find("text 3384 \"0\"\n"), std::string::npos) << found;
  EXPECT_NE(after(r.out, "anatrace").find(" caret -1.0 "), std::string::npos) << r.out;
}

// kTaskTraceAsm (emulator_road.h): a program with the kernel's task-trace data.

// The trace window's task display on the emulator with that program: the
// task items enabled, 35458 shows the kernel's three frames under the task
// header, the window's menu offers the task commands in it; the
// instruction display and back; the task display kept for the next
// opening; the window's clear empties the task trace and the window reads
// it again.
TEST(EmulatorRoad, TaskTraceDisplay) {
  EmulatorRoad e("emu-task-trace", "[Monitor]\nFlagA=0x04\n");
  ASSERT_TRUE(e.peer->ok());
  std::ofstream(e.f.dir / "p" / "main.asm") << kTaskTraceAsm;
  const std::string listing = (e.f.dir / "task.log").string();
  const auto r = e.Run("anacaps 35458 35459 35460 35461\ndbgcmd 35458\nview 0x1009 size 70 8\nanatrace\n"
                       "view 0x1009 rclick 5 3\ndbgcmd 35441\nanatrace\ndbgcmd 35458\n"
                       "window close 0x1009\ndbgcmd 35440\nview 0x1009 size 70 8\nanatrace\n"
                       "window update 0x1009 5 -5\nwindow query 0x1009 5\nwindow update 0x1009 5 1\nanatrace\n"
                       "debdialog anapages; cancel\nview 0x1009 command 35444\n"
                       "debdialog type 1152 " + listing + "; ok\nview 0x1009 command 35498\n"
                       "view 0x1009 command 35449\nanatrace\n");
  std::ofstream(e.f.dir / "transcript.txt") << r.out << r.err;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string caps = after(r.out, "anacaps 35458 35459 35460 35461");
  for (const char* id : {"35458", "35459", "35460", "35461"})
    EXPECT_NE(caps.find(std::string("caps ") + id + " 0x17 enabled 1\n"), std::string::npos) << id << "\n" << caps;
  const std::string task = after(r.out, "anatrace");
  EXPECT_EQ(task.rfind("trace mode 4 range -2 0 ", 0), 0u) << task;
  EXPECT_NE(task.find(" filled 1 "), std::string::npos) << task;
  EXPECT_NE(task.find("\n| frame no.  task-id  ilm   systemcall (-00002 .. 00000)\n"
                      "| -00002 :   0001     ----  (dispatch)\n"
                      "| -00001 :   0002     ----  (timeout) "),
            std::string::npos)
      << task;
  EXPECT_NE(task.find("\n|  00000 :   ----     0005  "), std::string::npos) << task;
  const std::string menu = after(r.out, "view 0x1009 rclick 5 3");
  for (const char* id : {"35458", "35444", "35445", "35449", "35498"})
    EXPECT_NE(menu.find(std::string("item ") + id + " "), std::string::npos) << id << "\n" << menu;
  const size_t taskItem = menu.find("item 35458 ");
  EXPECT_NE(menu.find(" enabled checked", taskItem), std::string::npos) << menu;
  EXPECT_LT(menu.find(" enabled checked", taskItem), menu.find('\n', taskItem)) << menu;
  const std::string instruction = after(r.out, "anatrace", r.out.find("> dbgcmd 35441\n"));
  EXPECT_EQ(instruction.rfind("trace mode 1 ", 0), 0u) << instruction;
  const std::string reopened = after(r.out, "anatrace", r.out.find("> window close 0x1009\n"));
  EXPECT_EQ(reopened.rfind("trace mode 4 range -2 0 ", 0), 0u) << reopened;
  // A jump in the task display is taken against the task range: below it
  // the first frame, above it nothing.
  EXPECT_EQ(after(r.out, "window update 0x1009 5 -5").rfind("answer 1", 0), 0u) << r.out;
  const std::string current = after(r.out, "window query 0x1009 5");
  EXPECT_EQ(current.rfind("answer 1\nvalue 4294967294 ", 0), 0u) << current;
  EXPECT_EQ(after(r.out, "window update 0x1009 5 1").rfind("answer 0", 0), 0u) << r.out;
  EXPECT_EQ(after(r.out, "anatrace", r.out.find("> window update 0x1009 5 1\n")).rfind("trace mode 4 range -2 0 top -2.0 ", 0),
            0u)
      << r.out;
  // The settings item opens the trace sheet on its task trace page; the
  // save writes the task listing.
  const std::string sheet = after(r.out, "view 0x1009 command 35444");
  EXPECT_NE(sheet.find("page 1 2236 \"Task trace\" active"), std::string::npos) << sheet;
  std::ifstream saved(listing);
  std::vector<std::string> lines;
  for (std::string l; std::getline(saved, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0], "frame no.  task-id  ilm   systemcall (-00002 .. 00000)");
  EXPECT_EQ(lines[1], "-00002 :   0001     ----  (dispatch)");
  const std::string cleared = after(r.out, "anatrace", r.out.find("> view 0x1009 command 35449\n"));
  EXPECT_EQ(cleared.rfind("trace mode 4 range 1 0 ", 0), 0u) << cleared;
  EXPECT_NE(cleared.find(" filled 0 "), std::string::npos) << cleared;
  EXPECT_NE(cleared.find("\n| frame no.  task-id  ilm   systemcall\n"), std::string::npos) << cleared;
}

// The watch voltages the emulator was sent (0x13 requests: upper and lower
// code), in order.
std::vector<std::string> watchVoltages(const EmulatorRoad& e) {
  std::vector<std::string> out;
  for (const std::string& line : e.peer->Log("REQ ")) {
    std::istringstream words(line);
    std::string head, seq, command, pad, upper, lower;
    if (words >> head >> seq >> command >> pad >> upper >> lower && command == "13") out.push_back(upper + " " + lower);
  }
  return out;
}

// Power-on debug switched on with the voltage dialog's OK while the user
// system has no supply (it had one at the connection, so the connection
// asked for nothing): the watch voltages of the settings (3.0 V, 1.5 V)
// go out, the emulator reports no user voltage, the default limits go
// out again, the mode ends off and 1036 is shown.
TEST(EmulatorRoad, PowerOnWithoutAUserVoltage) {
  EmuTarget target;
  target.powerOn = "1";
  EmulatorRoad e("emu-power-novolt", "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x40\n[Env]\nPowerOnVolt=0x01\n", std::string(),
                 "tcp", std::string(), target);
  ASSERT_TRUE(e.peer->ok());
  {
    const fs::path sup = e.f.dir / "p" / "Debug" / "sample.sup";
    std::string text = kztest::read_file(sup);
    const size_t at = text.find("DefaultBreak=0\r\n");
    ASSERT_NE(at, std::string::npos) << text;
    text.insert(at, "Limit Volt=3.0 1.5\r\n");
    std::ofstream(sup, std::ios::binary) << text;
  }
  const auto r = e.Run("anacaps 35560\nanaflags\ndebdialog ok\ndbgcmd 35560\nanaflags\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Item 45 makes power-on debug usable on monitor 356 (enabled while
  // stopped); the connection found a supply and asked nothing.
  EXPECT_NE(after(r.out, "anacaps 35560").find("caps 35560 0x22 enabled 1\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("> debug start\nbox "), std::string::npos) << r.out;
  const std::string power = after(r.out, "dbgcmd 35560");
  EXPECT_EQ(power.rfind("debdialog 2215 ", 0), 0u) << power;
  EXPECT_NE(power.find("box OK \"*** E4412S"), std::string::npos) << power;
  const std::string flags = after(r.out, "anaflags", r.out.find("> dbgcmd 35560\n"));
  EXPECT_NE(flags.find("pon 0 volt 3"), std::string::npos) << flags;
  const std::vector<std::string> sent = watchVoltages(e);
  ASSERT_GE(sent.size(), 3u) << r.out;
  // 3.0 V and 1.5 V as codes V / 2 * 256 / 3.3; then the connection's
  // defaults again.
  EXPECT_EQ(sent[sent.size() - 2], "74 3A");
  EXPECT_EQ(sent.back(), sent.front());
  EXPECT_NE(sent.back(), "74 3A");
  // The emulator's power-on mode went on and off again.
  std::vector<std::string> modes;
  for (const std::string& line : e.peer->Log("REQ "))
    if (line.find(" 49 64 ") != std::string::npos) modes.push_back(line.substr(line.size() - 2));
  ASSERT_GE(modes.size(), 2u) << r.out;
  EXPECT_EQ(std::vector<std::string>(modes.end() - 2, modes.end()), (std::vector<std::string>{"01", "00"})) << r.out;
}

// The monitoring function switched on the emulator through the debug
// function dialog (35727): to the real-time memory the RAM checker window
// closes, back to the RAM checker the real-time memory window closes and
// the run mode goes to 3 (event mode 0: the trace control after the
// emulator's last function switch, 0xFA, carries it); the RAM checker
// window opens again afterwards.
TEST(EmulatorRoad, MonitoringSwitchClosesTheOldFunctionsWindow) {
  EmulatorRoad e("emu-monitor-switch", "[Monitor]\nFlagA=0x04\n",
                 "[IceMonitor Environment]\r\nMode=1\r\n[Monitor Environment]\r\nFlag=Enable\r\n", "usb",
                 "Monitor Select Count=1\r\nMonitor Connect Condition0=4\r\n"
                 "Monitor Combination0=1/4/5:RealTimeMemory:,2/7:RAM Checker:\r\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("window open 0x1014\nwindow list\n"
                       "debdialog anarows 3595; anaselect 3595 0; ok\ndbgcmd 35727\nwindow list\n"
                       "window open 0x100f\nwindow list\n"
                       "debdialog anaselect 3595 1; ok\ndbgcmd 35727\nwindow list\nwindow open 0x1014\nwindow list\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto listed = [&](size_t from, const char* kind) {
    const std::string list = after(r.out, "window list", from);
    return list.find(kind) != std::string::npos;
  };
  EXPECT_TRUE(listed(0, "0x1014")) << r.out;
  const size_t toRealtime = r.out.find("> dbgcmd 35727\n");
  ASSERT_NE(toRealtime, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("row 1 \"RAM Checker\" selected", r.out.find("> debdialog anarows 3595")), std::string::npos)
      << r.out;
  EXPECT_FALSE(listed(toRealtime, "0x1014")) << r.out;
  EXPECT_TRUE(listed(r.out.find("> window open 0x100f\n"), "0x100f")) << r.out;
  const size_t toRamChecker = r.out.find("> dbgcmd 35727\n", toRealtime + 1);
  ASSERT_NE(toRamChecker, std::string::npos) << r.out;
  EXPECT_FALSE(listed(toRamChecker, "0x100f")) << r.out;
  EXPECT_TRUE(listed(r.out.find("> window open 0x1014\n", toRamChecker), "0x1014")) << r.out;
  const std::vector<std::string> requests = e.peer->Log("REQ ");
  const auto command = [](const std::string& line) {
    std::istringstream words(line);
    std::string head, seq, code;
    words >> head >> seq >> code;
    return code;
  };
  size_t lastSwitch = requests.size();
  for (size_t i = 0; i < requests.size(); ++i)
    if (command(requests[i]) == "FA") lastSwitch = i;
  ASSERT_LT(lastSwitch, requests.size()) << r.out;
  std::string control;
  for (size_t i = lastSwitch + 1; i < requests.size() && control.empty(); ++i)
    if (command(requests[i]) == "60") control = requests[i];
  ASSERT_FALSE(control.empty()) << r.out;
  EXPECT_EQ(std::stoul(control.substr(control.size() - 2), nullptr, 16) & 0x0F, 3u) << control;
}

}  // namespace emuroad

namespace emuroad {

// The monitor debugger in the IDE over a pseudo-terminal to emupeer's
// monitor model, the peer going away at a request (its side of the
// terminal closed): at the register write before the go, at the go (its
// reply awaited), and at the first status read of the run. The run command
// that meets the loss, and the step after it, show the communication error
// in the command window, not a break that did not happen, and the status
// bar does not say "Break"; a device gone while the reply is awaited ends
// the wait and the session.
TEST(MonitorRoad, ALostLinkIsTheCommunicationError) {
  for (const char* gone : {"11", "12", "13"}) {
    SCOPED_TRACE(std::string("gone after request ") + gone);
    RoadFixture f = prepareRoad(std::string("monitor-gone-") + gone);
    std::ofstream(f.dir / "state.ini") << "[Run]\nStopAfter=0\n";
    kzcomm::testing::PeerProcess peer("pty", {"--model", "monitor", "--state", (f.dir / "state.ini").string(),
                                              "--faults", std::string("close=") + gone});
    ASSERT_TRUE(peer.ok());
    std::ofstream(f.dir / "p" / "Debug" / "sample.sup")
        << "[Version]\r\nVersion=2\r\nLevel=0\r\nRevision=0\r\n[Debug Type]\r\nType=2\r\nVirtual CPU File=monlink.so\r\n"
           "Monitor Load=0\r\nMcu Name=QC44011\r\n[Device]\r\nCommunication=RS "
        << peer.where() << " 115200\r\n[Target]\r\nAutoLoad=Enable\r\n";
    const std::string script = road::openedSession(f) +
                               "cmdwin \"CMD TIMEOUT=200\"\ncmdwin \"SET BREAK loop\"\ncmdwin \"GO\"\nstatus\n"
                               "cmdwin \"STEP\"\ndebug end\n";
    const auto r = runRoad(f, script, false, {"KVLANG="});
    const std::string& out = r.out;
    ASSERT_EQ(after(out, "debug start"), "debug start 0\n") << out << r.err;
    EXPECT_EQ(out.find("Break at"), std::string::npos) << out;
    if (std::string(gone) == "12") {
      // Gone while the go's reply was awaited: the terminal's hang-up ends
      // the wait; the device is gone, which ends the session, as the
      // message says.
      EXPECT_EQ(after(out, "cmdwin \"GO\""),
                "box OK \"*** F9407S: The communication device cannot be recognised. The debugger will end. "
                "\\\"(32)\\\"\" -> OK\n")
          << out;
      EXPECT_EQ(after(out, "status").find("pane 1 \"DEBUG\"\n"), std::string::npos) << out;
      continue;
    }
    const std::string lost = "| *** E4601S: A communication error occurred. \"(11)\"\n";
    EXPECT_EQ(after(out, "cmdwin \"GO\""), lost) << out;
    EXPECT_EQ(after(out, "cmdwin \"STEP\""), lost) << out;
    EXPECT_NE(after(out, "status").find("pane 4 \"\"\n"), std::string::npos) << out;
    // The session still ends (the end's own requests meet the lost link).
    EXPECT_NE(after(out, "debug end").find("debug end 0\n"), std::string::npos) << out;
  }
}

}  // namespace emuroad
