// The debug environment sheet and the trace settings sheet over the real
// engine: the workspace's program debugged through emulinkb on emupeer (the
// emulator road's fixture) or on simlink; what the pages offer and show is
// what the engine and the back-end answer, and what they set is what the
// command language lists, the sheet shows when it is opened again and the
// emulator is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "emulator_road.h"
#include "session_run.h"

namespace emuroad {
namespace {

// A chip 356 emulator with the extra event level and the external trace:
// every emulator page but RFCR (the debug support unit of generation 4).
const char* const kFull = "[Monitor]\nFlagA=0x04\n";

// The QE7310 of generation 2 (chip 99): the RFCR page.
const char* const kQe7310 = "[Monitor]\nId=99\nVersion=1.0\n";
const EmuTarget kQe7310Target{"qe7310", "emulinka.so", "QC44010", "0", "", "2"};
// The monitoring choices a setup file names: real-time memory, RAM checker.
const char* const kChoices = "Monitor Select Count=1\r\nMonitor Connect Condition0=4\r\n"
                             "Monitor Combination0=1/4/5:RealTimeMemory:,2/7:RAM Checker:\r\n";

EmuTarget generation(const char* dsu, const char* extra = "1") {
  EmuTarget t;
  t.dsu = dsu;
  t.extraLevel = extra;
  return t;
}

// The road's run, its transcript kept beside it; a failed run reported.
kztest::RunResult run(const EmulatorRoad& e, const std::string& script, bool xvfb = false, const std::string& lang = "en") {
  const auto r = e.Run(script, xvfb, lang);
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return r;
}

// The simulator road: the road fixture's own project on simlink.
kztest::RunResult simulatorRun(RoadFixture& f, const std::string& script, bool xvfb = false,
                               const std::string& lang = "en") {
  const auto r = runRoad(f, road::openedSession(f) + script + "debug end\n", xvfb, {"KVLANG="}, lang);
  std::ofstream(f.dir / "transcript.txt") << r.out << r.err;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return r;
}

// ---- The debug environment sheet ----

// The pages offered follow the target: the simulator's eight; on the
// QE7320 (generations 3 and 4) the clock, the real-time areas with the
// external trace, the event page with monitor 356 and the extra event
// level; monitor 354 has neither the monitoring nor the external memory
// page. The QE7310 of generation 2 has the RFCR page, no clock and no
// external memory.
TEST(EnvSheet, PagesFollowTheTarget) {
  RoadFixture sim = prepareRoad("env-pages-sim");
  const auto s = simulatorRun(sim, "env pages\n");
  EXPECT_EQ(after(s.out, "env pages"),
            "page 0 35712 \"Execution\"\npage 1 35714 \"Watch\"\npage 2 35715 \"Radix\"\npage 6 35719 \"Monitoring\"\n"
            "page 7 35720 \"Directory\"\npage 8 35721 \"Tab\"\npage 9 35722 \"Error output\"\npage 12 35726 \"Load\"\n")
      << s.out;
  const struct {
    const char* name;
    const char* state;
    EmuTarget target;
    const char* pageSlots;
  } cases[] = {
      {"full", kFull, generation("4"), "0 1 2 3 4 6 7 8 9 11 12 13 14 15 16 17"},
      {"dsu3", kFull, generation("3"), "0 1 2 3 4 6 7 8 9 11 12 13 14 15 16 17"},
      {"noextra", kFull, generation("4", "0"), "0 1 2 3 4 6 7 8 9 11 12 13 14 15 17"},
      {"noext", "[Monitor]\nFlagA=0x04\nFlagB=0x01\n", generation("4"), "0 1 2 3 4 6 7 8 9 11 12 13 15 16 17"},
      {"m354", "", generation("4"), "0 1 2 3 4 7 8 9 11 12 14 15 17"},
      {"qe7310", kQe7310, kQe7310Target, "0 1 2 3 4 5 6 7 8 9 11 12 17"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatorRoad e(std::string("env-pages-") + c.name, c.state, "", "tcp", "", c.target);
    ASSERT_TRUE(e.peer->ok());
    const auto r = run(e, "env pages\n");
    std::string pageSlots;
    std::istringstream lines(after(r.out, "env pages"));
    for (std::string line; std::getline(lines, line);) pageSlots += (pageSlots.empty() ? "" : " ") + line.substr(5, line.find(' ', 5) - 5);
    EXPECT_EQ(pageSlots, c.pageSlots) << r.out;
  }
}

// The sheet opens on the page of the command; 35708 and a page not added
// (RFCR on the simulator) leave the first page active; OK answers 1. While
// the simulator runs the execution page is not offered; the others are.
TEST(EnvSheet, OpensOnThePageAsked) {
  RoadFixture f = prepareRoad("env-select");
  std::string script;
  for (const char* id : {"35721", "35720", "35708", "35718", "35707"})
    script += std::string("debdialog brkpages; cancel\nenv open ") + id + "\n";
  script += "debdialog ok\nenv open 35712\ndbgop DoRunGo\ndebdialog brkpages; cancel\nenv open 35707\ndbgop DoRunStop\n";
  const auto r = simulatorRun(f, script);
  expectInOrder(r.out, {
      "debdialog 8146 \"Debug environment settings\"", "pages 8\n", "page 5 \"Tab\" active\n", "open 35721 2\n",
      "page 4 \"Directory\" active\n", "open 35720 2\n",
      "page 0 \"Execution\" active\n", "open 35708 2\n",
      "page 0 \"Execution\" active\n", "open 35718 2\n",
      "page 0 \"Execution\" active\n", "open 35707 2\n",
      "open 35712 1\n",
      "dbgop DoRunGo 0 ", "pages 7\npage 0 \"Watch\" active\n", "open 35707 2\n",
  });
}

// On an emulator with every page each command opens its own page.
TEST(EnvSheet, EmulatorPagesOpenOnTheirCommand) {
  const struct {
    const char* id;
    const char* active;
  } cases[] = {{"35716", "page 3 \"Emulation\" active\n"},   {"35725", "page 9 \"Access size\" active\n"},
               {"35742", "page 11 \"External memory emulation\" active\n"},
               {"35743", "page 12 \"Real-time areas\" active\n"}, {"35744", "page 13 \"CPU clock\" active\n"},
               {"35710", "page 14 \"Event\" active\n"},      {"35745", "page 15 \"Inaccessible areas\" active\n"}};
  EmulatorRoad e("env-select-emu", kFull, "", "tcp", "", generation("4"));
  ASSERT_TRUE(e.peer->ok());
  std::string script;
  for (const auto& c : cases) script += std::string("debdialog brkpages; cancel\nenv open ") + c.id + "\n";
  const auto r = run(e, script);
  std::vector<std::string> parts;
  for (const auto& c : cases)
    parts.push_back(std::string("pages 16\n")), parts.push_back(c.active), parts.push_back(std::string("open ") + c.id + " 2\n");
  expectInOrder(r.out, parts);
}

// The execution and break pages: what they show is what the emulator's
// settings hold, and what OK sets is listed by the command language, sent
// to the emulator (its settings request, 0x18: the align flags 0x20 and
// 0x40, the watchdog off 0x04) and shown when the sheet opens again.
TEST(EnvSheet, ExecutionAndBreakPages) {
  EmulatorRoad e("env-exec", kFull, "", "tcp", "", generation("4"));
  ASSERT_TRUE(e.peer->ok());
  const auto r = run(e,
      "debdialog brkstate 3670; brkstate 3674; brkstate 3675; brkstate 3668; check 3672 1; check 3674 1; check 3668 1; ok\n"
      "env open 35712\ncmdwin \"SHOW WATCHDOG\"\n"
      "debdialog brkstate 3672; brkstate 3674; brkstate 3668; check 3675 1; ok\nenv open 35712\ncmdwin \"SHOW WATCHDOG\"\n"
      "debdialog check 3809 1; check 3810 1; check 3803 1; ok\nenv open 35717\ncmdwin \"SHOW ALIGNMENTBREAK\"\n"
      "debdialog brkstate 3809; brkstate 3810; brkstate 3803; check 3809 0; check 3810 0; check 3802 1; ok\nenv open 35717\n"
      "cmdwin \"SHOW ALIGNMENTBREAK\"\ndebdialog brkstate 3802; cancel\nenv open 35717\n");
  expectInOrder(r.out, {
      // The session started with the watchdog off (the settings request's
      // 0x04) and no breaks while running.
      "brkstate 3670 enabled shown checked \"&Automatic\"", "brkstate 3674 enabled shown unchecked",
      "brkstate 3675 enabled shown checked", "brkstate 3668 enabled shown checked", "open 35712 1\n", "| watchdog : enable",
      // Read back: machine instruction, the watchdog on.
      "brkstate 3672 enabled shown checked", "brkstate 3674 enabled shown checked", "brkstate 3668 enabled shown checked",
      "open 35712 1\n", "| watchdog : disable",
      "open 35717 1\n", "cmdwin \"SHOW ALIGNMENTBREAK\"\n| code = enable\n| data = enable\n",
      "brkstate 3809 enabled shown checked", "brkstate 3810 enabled shown checked", "brkstate 3803 enabled shown checked",
      "open 35717 1\n", "cmdwin \"SHOW ALIGNMENTBREAK\"\n| code = disable\n| data = disable\n",
      "brkstate 3802 enabled shown checked", "open 35717 2\n",
  });
  // The settings requests' flags after the start: the watchdog on, off
  // again (0x04), both align flags (0x20, 0x40), none.
  std::vector<std::string> flags;
  for (const std::string& q : peerRequests(e, "18")) flags.push_back(q.substr(9, 2));
  ASSERT_GE(flags.size(), 4u) << r.out;
  EXPECT_EQ(std::vector<std::string>(flags.end() - 4, flags.end()), (std::vector<std::string>{"01", "05", "65", "05"}))
      << r.out;
}

// The RFCR page of the QE7310 (generation 2): the session starts with the
// control off and the register's reset value (greyed); ON with the values
// set (one above 16 bits cut) reads back; OFF greys them and cancels the
// control, the values kept.
TEST(EnvSheet, RfcrPage) {
  EmulatorRoad e("env-rfcr", kQe7310, "", "tcp", "", kQe7310Target);
  ASSERT_TRUE(e.peer->ok());
  const auto r = run(e,
      "debdialog brkstate 3796; brkstate 3798; text 3800; check 3795 1; brkstate 3798; type 3798 H'12345; type 3800 H'55; ok\n"
      "env open 35718\n"
      "debdialog brkstate 3795; text 3798; text 3800; check 3796 1; brkstate 3798; brkstate 3800; ok\nenv open 35718\n"
      "debdialog brkstate 3796; brkstate 3798; cancel\nenv open 35718\n");
  expectInOrder(r.out, {"brkstate 3796 enabled shown checked", "brkstate 3798 greyed shown \"H'C13C\"",
                        "text 3800 \"H'C13C\"\n", "brkstate 3798 enabled shown", "open 35718 1\n",
                        "brkstate 3795 enabled shown checked", "text 3798 \"H'2345\"\ntext 3800 \"H'0055\"\n",
                        "brkstate 3798 greyed shown", "brkstate 3800 greyed shown", "open 35718 1\n",
                        "brkstate 3796 enabled shown checked", "brkstate 3798 greyed shown \"H'2345\"", "open 35718 2\n"});
}

// On the QE7310 a refused settings request (form A, 0x0A: the session's
// start sends three) keeps what the emulator has: the RFCR control stays
// off with the reset value, the instruction cache on.
TEST(EnvSheet, Qe7310RefusedSettingsKeepWhatTheEmulatorHas) {
  EmulatorRoad e("env-refused-qe7310", std::string(kQe7310) + "[Errors]\n0A#4=01 08 00 00 00 00 00\n0A#5=01 08 00 00 00 00 00\n",
                 "", "tcp", "", kQe7310Target);
  ASSERT_TRUE(e.peer->ok());
  const auto r = run(e,
      "debdialog check 3795 1; type 3798 H'1234; ok; cancel\nenv open 35718\n"
      "debdialog brkstate 3796; brkstate 3798; cancel\nenv open 35718\n"
      "debdialog brkstate 3786; brkstate 3787; check 3787 1; ok; cancel\nenv open 35716\n"
      "debdialog brkstate 3786; cancel\nenv open 35716\n");
  expectInOrder(r.out, {
      "box OK \"", "still open\n", "open 35718 2\n",
      "brkstate 3796 enabled shown checked", "brkstate 3798 greyed shown \"H'C13C\"", "open 35718 2\n",
      "brkstate 3786 enabled shown checked", "brkstate 3787 enabled shown unchecked", "box OK \"", "still open\n",
      "open 35716 2\n",
      "brkstate 3786 enabled shown checked", "open 35716 2\n",
  });
  EXPECT_EQ(peerRequests(e, "0A").size(), 5u) << r.out;
}

// On the simulator the execution page has no watchdog and no break setting
// while running; OK still succeeds and the step unit is kept.
TEST(EnvSheet, ExecutionPageOnTheSimulator) {
  RoadFixture f = prepareRoad("env-exec-sim");
  const auto r = simulatorRun(f, "debdialog brkstate 3670; brkstate 3674; brkstate 3667; check 3671 1; ok\nenv open 35712\n"
                                 "debdialog brkstate 3671; cancel\nenv open 35712\n");
  expectInOrder(r.out, {"brkstate 3670 enabled shown checked", "brkstate 3674 greyed hidden", "brkstate 3667 greyed hidden",
                        "open 35712 1\n", "brkstate 3671 enabled shown checked", "open 35712 2\n"});
}

// The emulation page: each button sets its run mode (the command language
// lists it), the timer cleared ('D' 00 01) only for a changed mode; the
// caches read back as set (their flags in the settings request); verify
// and TRIG read back. Monitor 354 never offers full trace, nor real-time
// without the run-mode option; without caches their groups are hidden. No
// QE7320 offers the peripheral setting.
TEST(EnvSheet, EmulationPage) {
  EmulatorRoad e("env-emu", "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x4A\n", "", "tcp", "", generation("3"));
  ASSERT_TRUE(e.peer->ok());
  // The session starts in external trace (the emulator has it).
  std::string script = "cmdwin \"SHOW RUNMODE\"\ndebdialog brkstate 3784; cancel\nenv open 35716\n";
  for (const char* button : {"3783", "3783", "3784", "3782", "3781"})
    script += std::string("debdialog brkstate ") + button + "; check " + button + " 1; ok\nenv open 35716\n"
              "cmdwin \"SHOW RUNMODE\"\n";
  script += "debdialog brkstate 3781; brkstate 3786; brkstate 3789; brkstate 3791; check 3787 1; check 3790 1; ok\n"
            "env open 35716\ndebdialog brkstate 3787; brkstate 3790; brkstate 3775; brkstate 3778; "
            "check 3776 1; check 3778 1; check 3786 1; ok\nenv open 35716\ncmdwin \"SHOW VERIFYMODE\"\n"
            "debdialog brkstate 3776; brkstate 3778; brkstate 3786; brkstate 3790; cancel\nenv open 35716\n";
  const auto r = run(e, script);
  EXPECT_EQ(r.out.find("box OK"), std::string::npos) << r.out;
  expectInOrder(r.out, {
      "| run mode : external trace\n", "brkstate 3784 enabled shown checked", "open 35716 2\n",
      "brkstate 3783 enabled shown unchecked", "open 35716 1\n", "| run mode : internal trace\n",
      "brkstate 3783 enabled shown checked", "open 35716 1\n", "| run mode : internal trace\n",
      "brkstate 3784 enabled shown unchecked", "open 35716 1\n", "| run mode : external trace\n",
      "brkstate 3782 enabled shown unchecked", "open 35716 1\n", "| run mode : realtime\n",
      "brkstate 3781 enabled shown unchecked", "open 35716 1\n", "| run mode : trace\n",
      // The caches as the emulator holds them (both flushed); no peripheral setting.
      "brkstate 3781 enabled shown checked", "brkstate 3786 enabled shown checked", "brkstate 3789 enabled shown checked",
      "brkstate 3791 greyed hidden", "open 35716 1\n",
      "brkstate 3787 enabled shown checked", "brkstate 3790 enabled shown checked", "brkstate 3775 enabled shown checked",
      "brkstate 3778 enabled shown unchecked", "open 35716 1\n", "| verify mode : disable\n",
      "brkstate 3776 enabled shown checked", "brkstate 3778 enabled shown checked", "brkstate 3786 enabled shown checked",
      "brkstate 3790 enabled shown checked", "open 35716 2\n",
  });
  // The timer cleared at the session's start and for the four changes,
  // not for the unchanged mode.
  EXPECT_EQ(peerRequests(e, "44").size(), 5u) << r.out;

  // Monitor 354 without caches: internal and external trace only.
  EmulatorRoad m("env-emu-354", "[Caps]\nByte=0x40\n", "", "tcp", "", generation("3"));
  ASSERT_TRUE(m.peer->ok());
  const auto n = run(m, "debdialog brkstate 3783; brkstate 3784; brkstate 3782; brkstate 3781; brkstate 3785; brkstate 3788; "
                       "ok\nenv open 35716\n");
  expectInOrder(n.out, {"brkstate 3783 enabled shown unchecked", "brkstate 3784 enabled shown checked",
                        "brkstate 3782 greyed hidden", "brkstate 3781 greyed hidden", "brkstate 3785 greyed hidden",
                        "brkstate 3788 greyed hidden", "open 35716 1\n"});
}

// The event page: to performance and back switch the engine's event mode
// (the command language's mode follows); while performance is chosen the
// emulation page greys the MCU mode buttons.
TEST(EnvSheet, EventPage) {
  EmulatorRoad e("env-evt", "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x4A\n", "", "tcp", "", generation("3"));
  ASSERT_TRUE(e.peer->ok());
  const auto r = run(e,
      "debdialog page 14; check 3858 1; page 3; brkstate 3783; brkstate 3784; brkstate 3782; brkstate 3781; "
      "page 14; check 3856 1; page 3; brkstate 3784; cancel\nenv open 35710\ncmdwin \"SHOW MODE\"\n"
      "debdialog check 3858 1; ok\nenv open 35710\ncmdwin \"SHOW MODE\"\n"
      "debdialog brkstate 3858; check 3856 1; ok\nenv open 35710\ncmdwin \"SHOW MODE\"\n"
      "debdialog brkstate 3856; ok\nenv open 35710\ncmdwin \"SHOW MODE\"\n");
  expectInOrder(r.out, {
      "brkstate 3783 greyed shown", "brkstate 3784 greyed shown", "brkstate 3782 greyed shown", "brkstate 3781 greyed shown",
      "brkstate 3784 enabled shown", "open 35710 2\n", "| event mode : normal\n",
      "open 35710 1\n", "| event mode : performance\n",
      "brkstate 3858 enabled shown checked", "open 35710 1\n", "| event mode : normal\n",
      "brkstate 3856 enabled shown checked", "open 35710 1\n", "| event mode : normal\n",
  });
}

// The monitoring page's floor (100 on monitor 356, 1000 on the simulator)
// and a zero sampling time (error 6, the page kept); without the external
// trace no real-time control. The external memory page: five chip selects
// from CS1 (eight from CS0 on the extended core), the record sent to the
// emulator (0x1B) and listed, a refused one shown with the sheet kept and
// the setting the emulator has listed. The
// real-time areas cut to 256 bytes and sent ('8'); with the RAM checker as
// the monitoring function their page is not offered.
TEST(EnvSheet, MonitoringMemoryAndAreaPages) {
  const std::string mon = "debdialog type 3758 50; ok\nenv open 35719\ndebdialog text 3758; cancel\nenv open 35719\n";
  EmulatorRoad e("env-mon", "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x0B\n[Errors]\n1B#3=01 42\n", "", "tcp", "",
                 generation("4"));
  ASSERT_TRUE(e.peer->ok());
  const auto r = run(e,
      mon + "debdialog type 3758 0; ok; text 3758; cancel\nenv open 35719\n"
      "debdialog items 3867; check 3861 1; pick 3867 2; check 3865 1; ok\nenv open 35742\ncmdwin \"SHOW EXTERNALMEMORY\"\n"
      "debdialog brkstate 3867; brkstate 3865; check 3862 1; brkstate 3867; ok; cancel\nenv open 35742\n"
      "cmdwin \"SHOW EXTERNALMEMORY\"\n"
      "debdialog brkrows 3896; pick 3892 1; type 3893 H'12345; click 3894; brkrows 3896; text 3893; check 3895 1; ok\n"
      "env open 35743\ndebdialog brkrows 3896; brkstate 3895; cancel\nenv open 35743\n");
  expectInOrder(r.out, {
      "open 35719 1\n", "text 3758 \"100\"\n", "open 35719 2\n",
      "box OK \"*** E4006S: ", "still open\n", "text 3758 \"0\"\n", "open 35719 2\n",
      "item \"CS1\" selected\nitem \"CS2\"\nitem \"CS3\"\nitem \"CS4\"\nitem \"CS5\"\n", "open 35742 1\n",
      "| external emulation memory : enable\n| chip select area          : 3\n| write attribute           : RAM\n",
      "brkstate 3867 enabled shown \"CS3\"", "brkstate 3865 enabled shown checked", "brkstate 3867 greyed shown",
      "box OK \"*** E4401S: ", "still open\n", "open 35742 2\n",
      // The refused disable leaves the setting the emulator has.
      "| external emulation memory : enable\n| chip select area          : 3\n| write attribute           : RAM\n",
      "rows 3896 2\nrow 0 \"AREA1\"\nrow 1 \"AREA2\"\n",
      "rows 3896 2\nrow 0 \"AREA1\"\nrow 1 \"AREA2     00012300..000123FF\"\n", "text 3893 \"H'00012300\"\n",
      "open 35743 1\n", "rows 3896 2\nrow 0 \"AREA1\"\nrow 1 \"AREA2     00012300..000123FF\"\n",
      "brkstate 3895 enabled shown checked", "open 35743 2\n",
  });
  // CS3 as RAM, enabled (0x53); then the disable (0x08, RAM 0x10) the
  // emulator refused.
  const std::vector<std::string> eml = peerRequests(e, "1B");
  ASSERT_EQ(eml.size(), 3u) << r.out;
  EXPECT_EQ(eml[1], "1B 64 53") << r.out;
  EXPECT_EQ(eml[2], "1B 64 18") << r.out;
  const std::vector<std::string> areas = peerRequests(e, "38");
  ASSERT_FALSE(areas.empty()) << r.out;
  EXPECT_EQ(areas.back(), "38 64 01 00 01 23 00") << r.out;

  // Monitor 356 without the external trace, on the extended core: no
  // real-time control; CS0 to CS7.
  EmulatorRoad m("env-mon-noext", "[Monitor]\nFlagA=0x04\nFlagB=0x01\n[Caps]\nByte=0x8B\n", "", "tcp", "", generation("4"));
  ASSERT_TRUE(m.peer->ok());
  const auto n = run(m, "debdialog brkstate 3753; brkstate 3750; brkstate 3754; ok\nenv open 35719\n"
                       "debdialog items 3867; cancel\nenv open 35742\n");
  expectInOrder(n.out, {"brkstate 3753 greyed hidden", "brkstate 3750 greyed hidden", "brkstate 3754 enabled shown",
                        "open 35719 1\n", "item \"CS0\" selected\nitem \"CS1\"\n", "item \"CS7\"\n", "open 35742 2\n"});

  // The RAM checker chosen (over USB): the real-time area page is not
  // offered.
  EmulatorRoad k("env-mon-rchk", "[Monitor]\nFlagA=0x04\n", "[IceMonitor Environment]\r\nMode=1\r\n", "usb",
                 kChoices, generation("4"));
  ASSERT_TRUE(k.peer->ok());
  const auto q = run(k, "cmdwin \"SHOW MODE\"\nenv pages\n");
  EXPECT_NE(q.out.find("|  * 1..RAM Checker\n"), std::string::npos) << q.out;
  EXPECT_NE(after(q.out, "env pages").find("page 13 35742 "), std::string::npos) << q.out;
  EXPECT_EQ(after(q.out, "env pages").find(" 35743 "), std::string::npos) << q.out;

  // The simulator's floor is 1000.
  RoadFixture f = prepareRoad("env-mon-sim");
  const auto t = simulatorRun(f, mon);
  expectInOrder(t.out, {"open 35719 1\n", "text 3758 \"1000\"\n", "open 35719 2\n"});
}

// A setting the emulator refuses is shown and keeps the sheet; what the
// command language and the sheet show afterwards is what the emulator has:
// the alignment breaks (the settings request 0x18), a real-time area ('8')
// and the clock (its wait in 0x18): the session's start sends four 0x18.
// An unset area's start field shows 0.
TEST(EnvSheet, RefusedSettingsKeepWhatTheEmulatorHas) {
  EmulatorRoad e("env-refused", std::string(kFull) + "[Errors]\n18#5=01 42\n18#6=01 42\n38#1=01 42\n",
                 "", "tcp", "", generation("4"));
  ASSERT_TRUE(e.peer->ok());
  const auto r = run(e,
      "debdialog check 3809 1; ok; cancel\nenv open 35717\ncmdwin \"SHOW ALIGNMENTBREAK\"\n"
      "debdialog brkstate 3809; cancel\nenv open 35717\n"
      "debdialog text 3893; pick 3892 1; type 3893 H'12345; click 3894; ok; cancel\nenv open 35743\n"
      "debdialog brkrows 3896; pick 3892 1; text 3893; cancel\nenv open 35743\n"
      "debdialog type 3829 300; ok; cancel\nenv open 35744\ndebdialog text 3829; cancel\nenv open 35744\n");
  expectInOrder(r.out, {
      "box OK \"*** E4401S: ", "still open\n", "open 35717 2\n", "| code = disable\n| data = disable\n",
      "brkstate 3809 enabled shown unchecked", "open 35717 2\n",
      "text 3893 \"H'00000000\"\n", "box OK \"*** E4401S: ", "still open\n", "open 35743 2\n",
      "rows 3896 2\nrow 0 \"AREA1\"\nrow 1 \"AREA2\"\n", "text 3893 \"H'00000000\"\n", "open 35743 2\n",
      "box OK \"*** E4401S: ", "still open\n", "open 35744 2\n", "text 3829 \"D'20\"\n", "open 35744 2\n",
  });
}

// The memory map dialog's rows are the engine's, the words SHOW MAP
// prints, in either language; so is the real-time area list's header,
// above the engine's rows ("AREA1").
TEST(EnvSheet, MapAndAreaTextsAreTheEnginesInEitherLanguage) {
  const std::vector<std::string> areas = {"head 3896 \"Area no.  Address range\"\n",
                                          "rows 3896 2\nrow 0 \"AREA1\"\nrow 1 \"AREA2\"\n", "open 35743 2\n"};
  const std::vector<std::string> map = {
      "row 0 \"00000000 .. 00000FFF  read write\"\nrow 1 \"00001000 .. 00001013  code read\"\n",
      "row 0 \"00000000 .. 00000FFF  undefined\"\nrow 1 \"00001000 .. 00001013  code read\"\n",
      "| 00000000 .. 00000FFF  undefined\n| 00001000 .. 00001013  code read\n"};
  for (const char* lang : {"en", "ja"}) {
    SCOPED_TRACE(lang);
    RoadFixture f = prepareRoad(std::string("env-words-sim-") + lang);
    const auto m = simulatorRun(f, "debdialog brkrows 3552; brkselect 3552 0; click 3553; brkrows 3552; close\n"
                                   "env open 35700\ncmdwin \"SHOW MAP\"\n", false, lang);
    expectInOrder(m.out, map);
    EmulatorRoad e(std::string("env-words-") + lang, kFull, "", "tcp", "", generation("4"));
    ASSERT_TRUE(e.peer->ok());
    const auto r = run(e, "debdialog brkhead 3896; brkrows 3896; cancel\nenv open 35743\n", false, lang);
    expectInOrder(r.out, areas);
  }
}

// The clock page: the chip's stored clock (QC44011's 20 MHz) shown first;
// chip 356 takes 300 MHz, which sets the automatic wait (the settings
// request's wait byte); chip 354 refuses 300 (error 6) and takes 100.
TEST(EnvSheet, ClockPage) {
  EmulatorRoad e("env-clock", kFull, "", "tcp", "", generation("4"));
  ASSERT_TRUE(e.peer->ok());
  const auto r = run(e, "debdialog text 3829; type 3829 300; ok\nenv open 35744\ndebdialog text 3829; cancel\nenv open 35744\n");
  expectInOrder(r.out, {"text 3829 \"D'20\"\n", "open 35744 1\n", "text 3829 \"D'300\"\n", "open 35744 2\n"});
  const std::vector<std::string> s356 = peerRequests(e, "18");
  ASSERT_FALSE(s356.empty());
  EXPECT_EQ(s356.back().substr(0, 8), "18 64 03") << r.out;
  EmulatorRoad m("env-clock-354", "", "", "tcp", "", generation("3"));
  ASSERT_TRUE(m.peer->ok());
  const auto n = run(m, "debdialog text 3829; type 3829 300; ok; type 3829 100; ok\nenv open 35744\n"
                       "debdialog text 3829; cancel\nenv open 35744\n");
  expectInOrder(n.out, {"text 3829 \"D'20\"\n", "box OK \"*** E4006S: ", "still open\n", "open 35744 1\n",
                        "text 3829 \"D'100\"\n", "open 35744 2\n"});
  const std::vector<std::string> s354 = peerRequests(m, "18");
  ASSERT_FALSE(s354.empty());
  EXPECT_EQ(s354.back().substr(0, 8), "18 62 02") << n.out;
}

// The access-size page changes the emulator's table at once (Cancel keeps
// it); the inaccessible areas are merged on the page and written whole on
// OK (a cleared box an area the emulator may not access), read back.
TEST(EnvSheet, AccessSizeAndInaccessibleAreaPages) {
  EmulatorRoad e("env-areas", kFull, "", "tcp", "", generation("4"));
  ASSERT_TRUE(e.peer->ok());
  const auto r = run(e,
      "debdialog text 3815; text 3817; items 3819; type 3815 H'2000; type 3817 H'2FFF; pick 3819 1; click 3822; "
      "type 3815 H'1000; type 3817 H'10FF; pick 3819 0; click 3822; brkrows 3821; brkselect 3821 1; text 3815; brkstate 3823; "
      "click 3823; brkrows 3821; type 3815 H'3000; type 3817 H'2000; click 3822; brkrows 3821; cancel\n"
      "env open 35725\ndebdialog brkrows 3821; cancel\nenv open 35725\n"
      "debdialog brkrows 5049; type 5045 H'1000; type 5047 H'10FF; click 5050; type 5045 H'3000; type 5047 H'30FF; click 5050; "
      "type 5045 H'5000; type 5047 H'50FF; click 5050; brkrows 5049; ok\nenv open 35745\n"
      "debdialog brkrows 5049; brkselect 5049 1; click 5051; brkcheck 5049 0 0; type 5045 H'1080; type 5047 H'10BF; "
      "click 5050; brkrows 5049; type 5045 H'10; type 5047 H'5; click 5050; brkrows 5049; ok\nenv open 35745\n"
      "debdialog type 5045 H'1000; type 5047 H'1FFF; click 5050; brkrows 5049; cancel\nenv open 35745\n"
      "debdialog brkrows 5049; cancel\nenv open 35745\ncmdwin \"SHOW MAP\"\n");
  expectInOrder(r.out, {
      // No area: both fields "0", the emulator's three sizes.
      "text 3815 \"0\"\ntext 3817 \"0\"\nitem \"Byte\" selected\nitem \"Halfword\"\nitem \"Word\"\n",
      "rows 3821 2\nrow 0 \"H'00001000 .. H'000010FF    Byte\"\nrow 1 \"H'00002000 .. H'00002FFF    Halfword\"\n",
      "text 3815 \"H'00002000\"\n", "brkstate 3823 enabled", "rows 3821 1\nrow 0 \"H'00001000 .. H'000010FF    Byte\"\n",
      "box OK \"*** E4013S: ", "rows 3821 1\n", "open 35725 2\n",
      "rows 3821 1\nrow 0 \"H'00001000 .. H'000010FF    Byte\"\n", "open 35725 2\n",
      "rows 5049 0\n", "rows 5049 3\n", "open 35745 1\n",
      // Read back; item 1 deleted, the first area's box cleared and an area
      // added inside it: split in three.
      "rows 5049 3\nrow 0 \"H'00001000 .. H'000010FF\" checked\nrow 1 \"H'00003000 .. H'000030FF\" checked\n"
      "row 2 \"H'00005000 .. H'000050FF\" checked\n",
      "rows 5049 4\nrow 0 \"H'00001000 .. H'0000107F\"\nrow 1 \"H'00001080 .. H'000010BF\" checked\n"
      "row 2 \"H'000010C0 .. H'000010FF\"\nrow 3 \"H'00005000 .. H'000050FF\" checked\n",
      "box OK \"*** E4013S: ", "rows 5049 4\n", "open 35745 1\n",
      "rows 5049 2\nrow 0 \"H'00001000 .. H'00001FFF\" checked\nrow 1 \"H'00005000 .. H'000050FF\" checked\n",
      "open 35745 2\n",
      // Cancel wrote nothing.
      "rows 5049 4\nrow 0 \"H'00001000 .. H'0000107F\"\n", "open 35745 2\n",
  });
}

// The memory map dialog on the simulator: a deletion makes its rows
// undefined, every row selected clears the map; the reset asks, then sets
// the chip's default areas; the command language lists each map.
TEST(EnvSheet, MapDialogDeleteAllAndReset) {
  RoadFixture f = prepareRoad("env-map-all");
  const auto r = simulatorRun(f,
      "debdialog brkrows 3552; brkselect 3552 0 3; click 3553; brkrows 3552; close\nenv open 35700\ncmdwin \"SHOW MAP\"\n"
      "debdialog brkselect 3552 0 1 2; click 3553; brkrows 3552; close\nenv open 35700\ncmdwin \"SHOW MAP\"\n"
      "answer NO\ndebdialog click 3591; brkrows 3552; close\nenv open 35700\n"
      "answer YES\ndebdialog click 3591; brkrows 3552; close\nenv open 35700\ncmdwin \"SHOW MAP\"\n");
  expectInOrder(r.out, {
      "rows 3552 5\nrow 0 \"00000000 .. 00000FFF  read write\"\nrow 1 \"00001000 .. 00001013  code read\"\n",
      "row 3 \"00400000 .. 00400003  read write\"\n",
      // The undefined rows merge.
      "rows 3552 3\nrow 0 \"00000000 .. 00000FFF  undefined\"\nrow 1 \"00001000 .. 00001013  code read\"\n"
      "row 2 \"00001014 .. FFFFFFFF  undefined\"\n",
      "open 35700 1\n", "| 00000000 .. 00000FFF  undefined\n| 00001000 .. 00001013  code read\n"
      "| 00001014 .. FFFFFFFF  undefined\n",
      // Everything cleared: the simulator keeps its I/O area.
      "rows 3552 2\nrow 0 \"00000000 .. 00000FFF  read write\"\nrow 1 \"00001000 .. FFFFFFFF  undefined\"\n",
      "open 35700 1\n", "| 00000000 .. 00000FFF  read write\n| 00001000 .. FFFFFFFF  undefined\n",
      "box YESNO \"The memory map is reset. Continue?\" -> NO\nrows 3552 2\n", "open 35700 1\n",
      // The chip's areas (QC44011's ROM, data flash, RAM).
      "box YESNO \"The memory map is reset. Continue?\" -> YES\nrows 3552 8\n"
      "row 0 \"00000000 .. 00000FFF  read write\"\nrow 1 \"00001000 .. 000FFFFF  code read\"\n"
      "row 2 \"00100000 .. 00101FFF  read\"\n", "row 4 \"00400000 .. 00407FFF  code read write\"\n",
      "row 6 \"00480000 .. 00481FFF  read write\"\n", "open 35700 1\n",
      "| 00400000 .. 00407FFF  code read write\n"});
}

// The debugger's own pages over stored values from the setup file: the
// simulator's six data sizes (its registers are wide), the search path's
// empty pieces, a path equal but for case, tab 3 (kept as 8), error output
// 3; the automatic map box only on the simulator, the emulator's sizes
// from its default.
TEST(EnvSheet, SettingPagesTable) {
  RoadFixture f = prepareRoad("env-settings", road::kMainAsm,
                              "[Watch Environment]\r\nSize=3\r\n[Tab Environment]\r\nTabSize=3\r\n"
                              "[Path Environment]\r\nSource=;a;;b\r\n[Error]\r\nGuiErrorOutput=3\r\n");
  const auto r = simulatorRun(f,
      "debdialog page 1; items 3812; pick 3812 4; page 4; brkrows 3751; type 3748 A; click 3752; brkrows 3751; "
      "type 3748 c; click 3752; brkrows 3751; page 5; items 3755; page 6; brkstate 3757; brkstate 3758; "
      "check 3757 0; page 7; brkstate 3839; ok\nenv open 35707\n"
      "debdialog page 1; items 3812; page 4; brkrows 3751; page 6; brkstate 3757; brkstate 3758; cancel\n"
      "env open 35707\n");
  expectInOrder(r.out, {
      "item \"Byte\"\nitem \"Halfword\"\nitem \"Word\"\nitem \"Doubleword\" selected\nitem \"Single Precision\"\n"
      "item \"Double Precision\"\n",
      "rows 3751 2\nrow 0 \"a\"\nrow 1 \"b\"\n", "rows 3751 2\n", "rows 3751 3\nrow 0 \"a\"\nrow 1 \"b\"\nrow 2 \"c\"\n",
      "item \"D'4\"\nitem \"D'8\" selected\n",
      "brkstate 3757 enabled shown checked", "brkstate 3758 enabled shown checked",
      "brkstate 3839 enabled shown", "open 35707 1\n",
      "item \"Single Precision\" selected\n", "rows 3751 3\n",
      "brkstate 3757 enabled shown unchecked", "brkstate 3758 enabled shown checked", "open 35707 2\n",
  });
  EmulatorRoad e("env-settings-emu", kFull, "", "tcp", "", generation("4"));
  ASSERT_TRUE(e.peer->ok());
  const auto m = run(e, "debdialog items 3812; page 10; brkstate 3839; cancel\nenv open 35714\n");
  expectInOrder(m.out, {"item \"Byte\" selected\nitem \"Halfword\"\nitem \"Word\"\nitem \"Doubleword\"\n"
                        "item \"Single Precision\"\nitem \"Double Precision\"\n",
                        "brkstate 3839 greyed hidden", "open 35714 2\n"});
}

// The user voltage: the chip's limit shown with one decimal, a number
// stored, anything else error 6 with the dialog kept. The monitoring
// function: the choices the setup file names; the RAM checker chosen over
// LAN is made and said not to work there (E4144S), the dialog answers OK
// and the command language lists it.
TEST(EnvSheet, VoltageAndDebugFunctionDialogs) {
  EmulatorRoad e("env-small", kFull, "", "tcp", kChoices, generation("4"));
  ASSERT_TRUE(e.peer->ok());
  const auto r = run(e,
      "debdialog text 5043; type 5043 4.56; ok\nenv open 35560\n"
      "debdialog text 5043; type 5043 abc; ok; text 5043; type 5043 \"\"; ok; cancel\nenv open 35560\n"
      "cmdwin \"SHOW MODE\"\ndebdialog brkrows 3595; brkselect 3595 1; ok\nenv open 35727\n"
      "debdialog brkrows 3595; cancel\nenv open 35727\ncmdwin \"SHOW MODE\"\n");
  expectInOrder(r.out, {
      "debdialog 2215 ", "text 5043 \"2.7\"\n", "open 35560 1\n",
      "text 5043 \"4.6\"\n", "box OK \"*** E4006S: ", "text 5043 \"abc\"\n", "box OK \"*** E4006S: ", "open 35560 2\n",
      "|  * 0..RealTimeMemory\n|    1..RAM Checker\n",
      "debdialog 2319 ", "rows 3595 2\nrow 0 \"RealTimeMemory\" selected\nrow 1 \"RAM Checker\"\n",
      "box OK \"*** E4144S: Use the RAM checker with a USB device. \" -> OK\n", "open 35727 1\n",
      "rows 3595 2\nrow 0 \"RealTimeMemory\"\nrow 1 \"RAM Checker\" selected\n", "open 35727 2\n",
      "|    0..RealTimeMemory\n|  * 1..RAM Checker\n"});
}

// The colour dialog: 47 rows on the simulator, 49 with the external trace.
TEST(EnvSheet, ColourDialogRows) {
  RoadFixture f = prepareRoad("env-colour");
  const auto r = simulatorRun(f, "debdialog brkrows 3539; ok\nenv open 35732\n");
  expectInOrder(r.out, {"debdialog 2252 \"Colour settings\"", "rows 3539 47\nrow 0 \"Source window current PC colour\"\n",
                        "row 46 \"Real-time memory window background colour\"\n", "open 35732 1\n"});
  EmulatorRoad e("env-colour-emu", kFull, "", "tcp", "", generation("4"));
  ASSERT_TRUE(e.peer->ok());
  const auto m = run(e, "debdialog brkrows 3539; cancel\nenv open 35732\n");
  expectInOrder(m.out, {"rows 3539 49\n", "row 48 \"Real-time memory window invalid colour\"\n", "open 35732 2\n"});
}

// ---- The trace settings sheet ----

// The emulator with the external trace mode (capability 0x40) and caches.
const char* const kTraceCaps = "[Caps]\nByte=0x4A\n";

// The pages follow the commands, the trace kind and the run mode; the
// state group and the area controls follow the run mode, the chip and the
// cable; the sampling group only with a trigger mode.
TEST(TraceSettings, PagesAndControlsFollowTheTarget) {
  RoadFixture sim = prepareRoad("trc-pages-sim");
  const auto s = simulatorRun(sim, "debdialog brkpages; brkstate 3351; brkstate 3487; cancel\nanaopen 35444\n");
  expectInOrder(s.out, {"pages 1\npage 0 \"Trace\" active\n", "brkstate 3351 enabled shown", "brkstate 3487 greyed hidden",
                        "open 35444 0\n"});
  const struct {
    const char* name;
    std::string state;
    const char* mode;
    const char* steps;
    std::vector<std::string> expected;
  } cases[] = {
      // Internal trace: no state, no area page.
      {"354-internal", "", nullptr, "brkpages; brkstate 3351; brkstate 3488",
       {"pages 1\npage 0 \"Trace\" active\n", "brkstate 3351 greyed shown", "brkstate 3488 enabled shown"}},
      // External trace on chip 354: no state; the area's address greyed.
      {"354-external", kTraceCaps, "EXTERNALTRACE", "brkpages; brkstate 3351; page 1; brkstate 3490; brkstate 3494",
       {"pages 2\npage 0 \"Trace\" active\npage 1 \"Data trace range\"\n", "brkstate 3351 greyed shown",
        "brkstate 3490 greyed shown", "brkstate 3494 enabled shown"}},
      // Chip 356: the state in every mode but internal trace; the address
      // greyed in external trace with the cable only.
      {"356-real", std::string("[Monitor]\nFlagA=0x04\n") + kTraceCaps, "REALTIME", "brkpages; brkstate 3351; page 1; brkstate 3492",
       {"pages 2\n", "brkstate 3351 enabled shown", "brkstate 3492 enabled shown"}},
      {"356-cable", std::string("[Monitor]\nFlagA=0x04\n") + kTraceCaps, "EXTERNALTRACE", "brkstate 3351; page 1; brkstate 3492",
       {"brkstate 3351 enabled shown", "brkstate 3492 greyed shown"}},
      {"356-nocable", std::string("[Monitor]\nFlagA=0x06\nFlagB=0x04\n") + kTraceCaps, "EXTERNALTRACE",
       "page 1; brkstate 3492", {"brkstate 3492 enabled shown"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatorRoad e(std::string("trc-pages-") + c.name, c.state, "", "tcp", "", generation("4", "0"));
    ASSERT_TRUE(e.peer->ok());
    const std::string mode = c.mode ? std::string("cmdwin \"SET RUNMODE /") + c.mode + "\"\n" : std::string();
    const auto r = run(e, mode + "debdialog " + c.steps + "; cancel\nanaopen 35444\n");
    EXPECT_EQ(r.out.find("*** E"), std::string::npos) << r.out;
    expectInOrder(r.out, c.expected);
  }
}

// OK sends what the pages show: the trace state, the sampling and the
// buffer-full break (read back, the command language's trigger), the
// data-trace area (read back, listed, sent as 0x68). In internal trace the
// greyed state is left alone: OK sends the rest.
TEST(TraceSettings, OkSendsTheShownPages) {
  EmulatorRoad e("trc-apply", std::string("[Monitor]\nFlagA=0x04\n") + kTraceCaps, "", "tcp", "", generation("4", "0"));
  ASSERT_TRUE(e.peer->ok());
  const auto r = run(e,
      "cmdwin \"SET RUNMODE /TRACE\"\n"
      "debdialog brkstate 3351; brkstate 3354; brkstate 3487; check 3352 1; check 3355 1; check 3488 1; ok\nanaopen 35444\n"
      "debdialog brkstate 3352; brkstate 3355; brkstate 3488; page 1; text 3490; type 3490 H'400000; type 3492 H'FFF0; "
      "check 3494 1; check 3495 1; ok\nanaopen 35444\ncmdwin \"SHOW DATATRACEAREA\"\n"
      "debdialog page 1; text 3490; text 3492; brkstate 3494; brkstate 3495; cancel\nanaopen 35444\n"
      "cmdwin \"SET RUNMODE /INTERNALTRACE\"\n"
      "debdialog brkstate 3351; brkstate 3352; check 3354 1; ok\nanaopen 35444\ndebdialog brkstate 3354; cancel\n"
      "anaopen 35444\n");
  EXPECT_EQ(r.out.find("*** E"), std::string::npos) << r.out;
  expectInOrder(r.out, {
      "brkstate 3351 enabled shown unchecked", "brkstate 3354 enabled shown unchecked", "brkstate 3487 enabled shown checked",
      "open 35444 1\n",
      // Read back: disabled, no break, trigger mode; the area sent.
      "brkstate 3352 enabled shown checked", "brkstate 3355 enabled shown checked", "brkstate 3488 enabled shown checked",
      "text 3490 \"H'00000000\"\n", "open 35444 1\n",
      "| address  mask     access\n| 00400000 0000FFF0 read/write\n",
      "text 3490 \"H'00400000\"\ntext 3492 \"H'0000FFF0\"\nbrkstate 3494 enabled shown checked",
      "brkstate 3495 enabled shown checked", "open 35444 0\n",
      // Internal trace: the state greyed and left alone, the break sent.
      "brkstate 3351 greyed shown", "brkstate 3352 greyed shown checked", "open 35444 1\n",
      "brkstate 3354 enabled shown checked", "open 35444 0\n",
  });
  const std::vector<std::string> areas = peerRequests(e, "68");
  ASSERT_FALSE(areas.empty());
  EXPECT_EQ(areas.back(), "68 64 03 00 40 00 00 00 00 FF F0") << r.out;
}

// A refused call shows the errors and keeps the sheet open on its page; a
// bad address too; Cancel then leaves the area as it was.
TEST(TraceSettings, RefusalsKeepTheSheetOpen) {
  // The session's start sends three areas; the emulator refuses the fourth.
  EmulatorRoad e("trc-refused", std::string("[Monitor]\nFlagA=0x04\n") + kTraceCaps + "[Errors]\n68#4=01 42\n", "", "tcp",
                 "", generation("4", "0"));
  ASSERT_TRUE(e.peer->ok());
  const auto r = run(e, "cmdwin \"SET RUNMODE /TRACE\"\n"
                       "debdialog page 1; type 3490 H'1000; ok; brkpages; type 3490 \"\"; ok; brkpages; cancel\nanaopen 35444\n"
                       "cmdwin \"SHOW DATATRACEAREA\"\n");
  expectInOrder(r.out, {"box OK \"*** E4401S: ", "still open\npages 2\npage 0 \"Trace\"\npage 1 \"Data trace range\" active\n",
                        "box OK \"*** E4005S: ", "still open\npages 2\n", "page 1 \"Data trace range\" active\n",
                        "open 35444 0\n", "| address  mask     access\n| 00000000 FFFFFFFF read/write/code\n"});
}

// The extra-event target gets the extended trace page, its range page and,
// in external trace, the trigger page; the trace stop follows "do not
// break"; the range's code kind is greyed in full trace. OK sends the
// extended page's settings (read back) and the range (listed); the whole
// range with every kind clears it.
TEST(TraceSettings, ExtendedPagesAndOk) {
  EmulatorRoad e("trc-ext-pages", std::string(kFull) + kTraceCaps, "", "tcp", "", generation("4"));
  ASSERT_TRUE(e.peer->ok());
  const auto r = run(e,
      "cmdwin \"SET RUNMODE /EXTERNALTRACE\"\n"
      "debdialog brkpages; brkstate 4061; check 4058 1; brkstate 4061; page 1; brkstate 4389; cancel\nanaopen 35444\n"
      "cmdwin \"SET RUNMODE /TRACE\"\ndebdialog brkpages; page 1; brkstate 4389; cancel\nanaopen 35444\n"
      "debdialog check 4056 1; check 4062 1; page 1; brkstate 4392; check 4391 1; type 4383 H'400000; type 4385 H'FF00; "
      "ok\nanaopen 35444\n"
      "cmdwin \"SHOW DATATRACEAREA\"\n"
      "debdialog brkstate 4056; brkstate 4062; page 1; text 4383; text 4385; check 4392 1; ok\nanaopen 35444\n"
      "cmdwin \"SHOW DATATRACEAREA\"\n");
  expectInOrder(r.out, {
      "pages 3\npage 0 \"Trace\" active\npage 1 \"Trace range\"\npage 2 \"Trace trigger\"\n",
      // The session starts with "do not break": the stop offered; break greys it.
      "brkstate 4061 enabled shown", "brkstate 4061 greyed shown", "brkstate 4389 enabled shown", "open 35444 0\n",
      "pages 2\npage 0 \"Trace\" active\npage 1 \"Trace range\"\n", "brkstate 4389 greyed shown", "open 35444 0\n",
      // No range at first: its state "disabled" (the whole range, every kind).
      "brkstate 4392 enabled shown checked", "open 35444 1\n", "| address  mask     access\n| 00400000 0000FF00 ",
      "brkstate 4056 enabled shown checked", "brkstate 4062 enabled shown checked", "text 4383 \"H'00400000\"\n",
      "text 4385 \"H'0000FF00\"\n", "open 35444 1\n",
      "| address  mask     access\n| 00000000 FFFFFFFF read/write/code\n",
  });
}

// The trigger list over the emulator's event slots: set, replaced, the
// remaining count, a disabled one; OK sets the rows and the command
// language lists them; a refused set keeps the sheet and sets the old
// triggers again.
TEST(TraceSettings, TriggerListEditsAndOk) {
  // The emulator refuses the third event set: the second sheet's first.
  EmulatorRoad e("trc-triggers", std::string(kFull) + kTraceCaps + "[Errors]\n50#3=01 42\n", "", "tcp", "", generation("4"));
  ASSERT_TRUE(e.peer->ok());
  const auto r = run(e,
      "cmdwin \"SET RUNMODE /EXTERNALTRACE\"\n"
      "debdialog page 2; brkrows 4103; text 4098; type 4092 H'1000; click 4099; type 4092 H'2000; check 4152 1; click 4099; "
      "brkrows 4103; text 4098; brkselect 4103 0; click 4106; brkrows 4103; ok\nanaopen 35444\ncmdwin \"SHOW TRACETRIGGER\"\n"
      "debdialog page 2; brkrows 4103; type 4092 H'3000; click 4099; brkrows 4103; ok; brkpages; cancel\nanaopen 35444\n"
      "cmdwin \"SHOW TRACETRIGGER\"\n");
  expectInOrder(r.out, {
      "rows 4103 0\ntext 4098 \"4\"\n",
      // The symbol at the address, scope-qualified; none at H'2000.
      "rows 4103 2\nrow 0 \"enable\" \"Code\" \"00001000\" \"Start\" \"\\\\main\"\n"
      "row 1 \"enable\" \"Code\" \"00002000\" \"Stop\" \"\"\ntext 4098 \"2\"\n",
      "row 0 \"disable\" \"Code\" \"00001000\" \"Start\" \"\\\\main\" selected\n", "open 35444 1\n",
      "|     1 disable start 00001000 ", "|     2 enable  stop  00002000 ",
      "rows 4103 3\n", "row 2 \"enable\" \"Code\" \"00003000\" \"Start\"",
      "box OK \"*** E4401S: ", "still open\n", "page 2 \"Trace trigger\" active\n", "open 35444 0\n",
  });
  // Refused: the old triggers as they were.
  const size_t last = r.out.rfind("> cmdwin \"SHOW TRACETRIGGER\"\n");
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW TRACETRIGGER\"", last),
            "|   no. en/dis  ctrl  address  adr-mask  data     d_mask   size     access symbol\n"
            "|     1 disable start 00001000 --------  -------- -------- -------- Code  \\main\n"
            "|     2 enable  stop  00002000 --------  -------- -------- -------- Code  \n")
      << r.out;
  // The first OK: 1000 set, cancelled (disabled), 2000 set; the refused
  // one; then 2000 set again, never 3000.
  std::vector<std::string> heads;
  for (const char* code : {"50", "51"})
    for (const std::string& q : peerRequests(e, code)) heads.push_back(q.substr(0, 17));
  EXPECT_EQ(std::count(heads.begin(), heads.end(), "50 00 00 00 30 00"), 0) << r.out;
}

// The trigger detail dialog: a code trigger greys every data part; a data
// trigger follows the size-ignore box and the compare radios; the dialog's
// fields make the row and what the command language lists.
TEST(TraceSettings, TriggerDetailDialog) {
  EmulatorRoad e("trc-trg-detail", std::string(kFull) + kTraceCaps, "", "tcp", "", generation("4"));
  ASSERT_TRUE(e.peer->ok());
  const auto r = run(e,
      "cmdwin \"SET RUNMODE /EXTERNALTRACE\"\n"
      "debdialog page 2; type 4092 H'1000; click 4100; pick 4094 1; type 4092 H'400000; click 4100; brkrows 4103; ok\n"
      "debdialog brkstate 4287; brkstate 4288; brkstate 4290; brkstate 4299; brkstate 4295; brkstate 4284; check 4285 1; ok\n"
      "debdialog brkstate 4287; brkstate 4288; brkstate 4290; check 4288 0; brkstate 4290; pick 4290 2; brkstate 4295; "
      "check 4300 1; brkstate 4295; type 4295 H'12; check 4299 1; brkstate 4295; text 4295; ok\n"
      "anaopen 35444\ncmdwin \"SHOW TRACETRIGGER\"\n");
  expectInOrder(r.out, {
      "debdialog 2334 ", "brkstate 4287 greyed", "brkstate 4288 greyed", "brkstate 4290 greyed", "brkstate 4299 greyed",
      "brkstate 4295 greyed", "brkstate 4284 enabled shown checked",
      "debdialog 2334 ", "brkstate 4287 enabled", "brkstate 4288 enabled shown checked", "brkstate 4290 greyed",
      "brkstate 4290 enabled", "brkstate 4295 greyed", "brkstate 4295 enabled", "brkstate 4295 greyed", "text 4295 \"H'12\"",
      "rows 4103 2\nrow 0 \"enable\" \"Code\" \"00001000\" \"Stop\" \"\\\\main\"\n"
      "row 1 \"enable\" \"Data\" \"00400000\" \"Start\" \"\\\\_count\"\n",
      "open 35444 1\n",
  });
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW TRACETRIGGER\""),
            "|   no. en/dis  ctrl  address  adr-mask  data     d_mask   size     access symbol\n"
            "|     1 enable  stop  00001000 --------  -------- -------- -------- Code  \\main\n"
            "|     2 enable  start 00400000 FFFFFFFF  -------- -------- word     R/W   \\_count\n")
      << r.out;
}

// The task trace page over the kernel's task-trace data: offered with the
// kernel, on the id the kernel holds (0: all tasks, the id greyed); an id
// the kernel has no task for refused (error 6) with the sheet kept; the
// task trace switched off in the kernel's flag word and read back, the id
// kept.
TEST(TraceSettings, TaskTracePage) {
  EmulatorRoad e("trc-task", "[Monitor]\nFlagA=0x04\n");
  ASSERT_TRUE(e.peer->ok());
  std::ofstream(e.f.dir / "p" / "main.asm") << kTaskTraceAsm;
  const auto r = run(e,
      "debdialog brkpages; brkstate 3357; brkstate 3360; brkstate 3362; check 3360 0; type 3362 7; ok\nanaopen 35459\n"
      "debdialog brkstate 3357; brkstate 3360; text 3362; check 3358 1; brkstate 3360; ok\nanaopen 35459\n"
      "debdialog brkstate 3358; brkstate 3360; text 3362; cancel\nanaopen 35459\n");
  expectInOrder(r.out, {
      "pages 2\npage 0 \"Trace\"\npage 1 \"Task trace\" active\n", "brkstate 3357 enabled shown checked",
      "brkstate 3360 enabled shown checked", "brkstate 3362 greyed shown \"1\"",
      "box OK \"*** E4006S: ", "still open\n", "open 35459 0\n",
      "brkstate 3357 enabled shown checked", "brkstate 3360 enabled shown checked", "text 3362 \"1\"\n",
      "brkstate 3360 greyed shown checked", "open 35459 1\n",
      "brkstate 3358 enabled shown checked", "brkstate 3360 greyed shown checked", "text 3362 \"1\"\n", "open 35459 0\n",
  });
}

// The size of a picture the run took (0 when it is missing).
uintmax_t shotSize(const fs::path& dir, const std::string& name) {
  const fs::path png = dir / (name + ".png");
  return fs::exists(png) ? fs::file_size(png) : 0u;
}

// The environment sheet's pages and its dialogs under Xvfb in both
// languages, as pictures (a person looks at them): the sixteen pages of a
// generation 4 emulator over areas, sizes and a clock the sheet set, the
// RFCR page of generation 2, the map and the pages of the simulator.
TEST(EnvSheet, Screenshots) {
  const bool xvfb = fs::exists("/usr/bin/xvfb-run");
  const char* const names[] = {"exe", "watch", "radix", "emu", "break", "mon", "dir", "tab", "err", "acc",
                               "load", "csmem", "rmem", "clock", "evt", "inacc"};
  for (const char* language : {"en", "ja"}) {
    SCOPED_TRACE(language);
    EmulatorRoad e(std::string("env-shots-") + language, "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x0B\n", "", "tcp", kChoices,
                   generation("4"));
    ASSERT_TRUE(e.peer->ok());
    const fs::path dir = e.f.dir;
    const auto shot = [&](const std::string& name) { return "shot " + (dir / (name + ".png")).string(); };
    std::string steps;
    for (int i = 0; i < 16; ++i) steps += "page " + std::to_string(i) + "; " + shot(std::string("page-") + names[i]) + "; ";
    const auto r = run(e,
        "debdialog type 3815 H'1000; type 3817 H'1FFF; pick 3819 1; click 3822; type 3815 H'400000; type 3817 H'4000FF; "
        "pick 3819 2; click 3822; cancel\nenv open 35725\n"
        "debdialog type 5045 H'2000; type 5047 H'2FFF; click 5050; type 5045 H'8000; type 5047 H'80FF; click 5050; ok\n"
        "env open 35745\ndebdialog check 3861 1; pick 3867 1; check 3865 1; ok\nenv open 35742\n"
        "debdialog pick 3892 1; type 3893 H'12300; click 3894; ok\nenv open 35743\n"
        "debdialog type 3829 66; ok\nenv open 35744\n"
        "debdialog " + steps + "cancel\nenv open 35707\n"
        "debdialog " + shot("colour") + "; cancel\nenv open 35732\n"
        "debdialog " + shot("function") + "; cancel\nenv open 35727\ndebdialog " + shot("voltage") + "; cancel\nenv open 35560\n",
        xvfb, language);
    EXPECT_EQ(r.out.find("*** E"), std::string::npos) << r.out;
    std::vector<std::string> all = {"colour", "function", "voltage"};
    for (const char* n : names) all.push_back(std::string("page-") + n);
    for (const std::string& name : all) EXPECT_GT(shotSize(dir, name), 1000u) << name << "\n" << r.out;
    EXPECT_NE(r.out.find(std::string(language) == "ja" ? "debdialog 8146 \"ﾃﾞﾊﾞｯｸﾞ環境設定\""
                                                         : "debdialog 8146 \"Debug environment settings\""),
              std::string::npos)
        << r.out;
    // Generation 2: the RFCR page.
    EmulatorRoad g(std::string("env-shots-rfcr-") + language, kQe7310, "", "tcp", "", kQe7310Target);
    ASSERT_TRUE(g.peer->ok());
    const auto q = run(g, "debdialog " + shot("page-rfcr") + "; cancel\nenv open 35718\n", xvfb, language);
    EXPECT_EQ(q.out.find("*** E"), std::string::npos) << q.out;
    EXPECT_GT(shotSize(dir, "page-rfcr"), 1000u) << q.out;
    // The simulator: the map dialog, the execution and load pages.
    RoadFixture f = prepareRoad(std::string("env-shots-sim-") + language);
    const auto m = simulatorRun(f, "debdialog " + shot("map") + "; close\nenv open 35700\n"
                                   "debdialog page 0; " + shot("sim-exe") + "; page 7; " + shot("sim-load") +
                                   "; cancel\nenv open 35707\n",
                                xvfb, language);
    EXPECT_EQ(m.out.find("*** E"), std::string::npos) << m.out;
    for (const char* name : {"map", "sim-exe", "sim-load"}) EXPECT_GT(shotSize(dir, name), 1000u) << name << "\n" << m.out;
  }
}

// Pictures of each page of the trace settings sheet and of the event sheet,
// in both languages: the trace and area pages of chip 356 over the area the
// sheet set; the event sheet over events the sheet set; the
// extended pages of the extra-event target over a trigger list and a
// range the sheet set, and the trigger detail dialog.
TEST(TraceSettings, Screenshots) {
  const bool xvfb = fs::exists("/usr/bin/xvfb-run");
  for (const char* language : {"en", "ja"}) {
    SCOPED_TRACE(language);
    EmulatorRoad e(std::string("trc-shots-") + language, std::string("[Monitor]\nFlagA=0x04\nFlagB=0x08\n") + kTraceCaps, "",
                   "tcp", "", generation("4", "0"));
    ASSERT_TRUE(e.peer->ok());
    const fs::path dir = e.f.dir;
    const auto shot = [&](const std::string& name) { return "shot " + (dir / (name + ".png")).string(); };
    const auto r = run(e,
        "cmdwin \"SET RUNMODE /TRACE\"\n"
        "debdialog page 1; type 3490 H'400000; type 3492 H'FFF0; check 3494 1; check 3495 1; ok\nanaopen 35444\n"
        "debdialog " + shot("trace") + "; page 1; " + shot("area") + "; cancel\nanaopen 35444\n"
        "debdialog pick 3439 0; type 3441 H'1000; type 3446 3; click 3450; page 1; pick 3458 1; type 3460 H'400010; "
        "click 3479; ok\ndbgcmd 35600\n"
        "debdialog brkselect 3453 0; " + shot("events") + "; page 1; " + shot("dataevents") + "; cancel\ndbgcmd 35600\n",
        xvfb, language);
    EXPECT_EQ(r.out.find("*** E"), std::string::npos) << r.out;
    for (const char* name : {"trace", "area", "events", "dataevents"})
      EXPECT_GT(shotSize(dir, name), 1000u) << name << "\n" << r.out;
    EmulatorRoad x(std::string("trc-shots-ext-") + language, std::string(kFull) + kTraceCaps, "", "tcp", "", generation("4"));
    ASSERT_TRUE(x.peer->ok());
    const auto q = run(x,
        "cmdwin \"SET RUNMODE /EXTERNALTRACE\"\n"
        "debdialog page 1; check 4391 1; type 4383 H'400000; type 4385 H'FFF0; page 2; type 4092 H'1000; click 4099; "
        "pick 4094 1; type 4092 H'400000; click 4099; ok\nanaopen 35444\n"
        "debdialog " + shot("ext-trace") + "; page 1; " + shot("ext-range") + "; page 2; brkselect 4103 1; " +
        shot("ext-trigger") + "; click 4109; cancel\ndebdialog check 4288 0; check 4300 1; " + shot("trg-detail") +
        "; cancel\nanaopen 35444\n",
        xvfb, language);
    EXPECT_EQ(q.out.find("*** E"), std::string::npos) << q.out;
    for (const char* name : {"ext-trace", "ext-range", "ext-trigger", "trg-detail"})
      EXPECT_GT(shotSize(dir, name), 1000u) << name << "\n" << q.out;
  }
}

}  // namespace
}  // namespace emuroad
