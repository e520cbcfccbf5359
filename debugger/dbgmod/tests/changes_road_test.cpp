// A new project's debug session in the IDE, driven by ideprobe with the
// real modules on simlink: a setup file as the setup wizard writes it (the
// change flag and the map session on) gets the chip's memory areas from its
// CPU information, so a stack at the top of the chip's RAM runs; a step
// leaves the changed register and byte in the change colour; a scroll
// inside the memory window's cached block reads nothing; the trace
// window's Refresh lists the run's frames; a monitored watch follows the
// running counter at each tick; the status bar shows the run while it
// goes; under X the title bar's debug suffix reaches the window system
// whole (_NET_WM_NAME). Offscreen, and under Xvfb in English and Japanese
// with screenshots.
#include <optional>

#include "road_fixture.h"

namespace fs = std::filesystem;

namespace {

using road::after;
using road::prepareRoad;
using road::RoadFixture;
using road::runRoad;

// The stack at the top of the QC44011's RAM (0x400000..0x407FFF), outside
// every linked section; each pass stores the counter and pushes it.
const char* const kStackAsm =
    "\t.PROGRAM main\n"
    "\t.SECTION P,CODE,ALIGN=2\n"
    "\t.IMPORT _count\n"
    "\t.EXPORT main\n"
    "main:\tLDI:32 #0x00407FF0,R15\n"
    "\tLDI:32 #_count,R4\n"
    "\tLDI:8 #0,R5\n"
    "\tST R5,@R4\n"
    "loop:\tLD @R4,R5\n"
    "\tADD #1,R5\n"
    "\tST R5,@R4\n"
    "\tST R5,@-R15\n"
    "\tLD @R15+,R6\n"
    "\tBRA loop\n"
    "\tNOP\n"
    "\t.END main\n";

// What the setup wizard's Finish writes for a new simulator setup beside
// the debug type: the change flag and the session sections' flags.
const char* const kWizardKeys =
    "[Information]\r\nDebChangeFlag=1\r\n[Map]\r\nFlag=Enable\r\n[Watch Environment]\r\nFlag=Enable\r\n";

// The probe under Xvfb with a window manager (openbox), where xdotool's
// input is the window system's own; lang: the IDE's language. The IDE
// starts once the window manager has announced itself on the root window,
// as on a person's desktop. An openbox that ends before it announced itself
// is started again (while several xvfb-run -a take display numbers at once,
// its connection can be refused where the next one is answered); one that
// ends five times or never announces itself ends the run with status 3.
// Empty when a tool is missing.
std::optional<kztest::RunResult> runUnderWm(const RoadFixture& f, const std::string& script,
                                            const std::string& lang = "en") {
  for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/openbox", "/usr/bin/xdotool", "/usr/bin/xprop"})
    if (!fs::exists(tool)) return std::nullopt;
  std::ofstream(f.dir / "wm.probe") << script;
  kztest::RunOptions o;
  o.cwd = f.dir;
  o.env = {"KZSUITE_HELD_KEYS", "QT_QPA_PLATFORM", "KZSUITE_REGISTRY=" + (f.dir / "reg").string()};
  return kztest::run({"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x900x24", "sh", "-c",
                      "s=1; openbox >/dev/null 2>&1 & wm=$!; n=0; until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | "
                      "grep -q 'window id'; do kill -0 $wm 2>/dev/null || { [ $s -lt 5 ] || { echo 'openbox ended' >&2; "
                      "exit 3; }; s=$((s+1)); openbox >/dev/null 2>&1 & wm=$!; }; "
                      "n=$((n+1)); [ $n -lt 20000 ] || { echo 'openbox never announced itself' >&2; exit 3; }; done; "
                      "exec env QT_QPA_PLATFORM=xcb \"$0\" \"$@\"",
                      kztest::aid_path("ideprobe"), "--lang", lang, "--registry", (f.dir / "reg").string(),
                      (f.dir / "wm.probe").string()},
                     o);
}

class ChangesRoad : public ::testing::TestWithParam<std::string> {};

TEST_P(ChangesRoad, StackInRamStepTraceAndWatch) {
  const std::string mode = GetParam();
  const bool xvfb = mode != "offscreen";
  if (xvfb && !fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is missing";
  const RoadFixture f = prepareRoad("changes-" + mode, kStackAsm, kWizardKeys);
  const std::string shot = (f.dir / ("session-" + mode + ".png")).string();
  const std::string traceShot = (f.dir / ("trace-" + mode + ".png")).string();
  const std::string script =
      road::openedSession(f) +
      // The title bar as the window system has it.
      (xvfb ? "title\nrun >" + (f.dir / "title.txt").string() + " /bin/sh " + (f.dir / "title.sh").string() + "\n"
            : std::string()) +
      "cmdwin \"SHOW MAP\"\n"
      "window open 0x1003\nwindow open 0x1004\nwindow open 0x1009\n"
      "view 0x1004 size 60 10\nview 0x1004 display 1 1 16\nview 0x1004 goto 400000\n"
      "view 0x1009 size 70 12\n"
      "cmdwin \"ENABLE TRACE\"\n"
      // Up to the ADD, then the ADD (R5 and PC change) and the store (the
      // counter's low byte changes).
      "cmdwin \"STEP 5\"\ncmdwin \"STEP\"\nview 0x1003 dump\ncmdwin \"STEP\"\nview 0x1004 dump\nview 0x1003 dump\n"
      // The push into the RAM past the sections: R15 and the stack's bytes.
      "view 0x1004 goto 407FC0\ncmdwin \"STEP\"\ncmdwin \"DUMP 407FE0..407FEF\"\n" +
      (xvfb ? "view 0x1007 move 0 330\nview 0x1003 move 0 0\nview 0x1003 size 38 11\nview 0x1004 move 465 0\n"
              "view 0x1009 move 500 330\nview 0x1003 focus\nshot " + shot + "\n"
            : std::string()) +
      "view 0x1004 goto 400000\n" +
      // A scroll by a line and by five inside the cached 256 bytes.
      "view 0x1004 reads\nview 0x1004 scroll linedown\nview 0x1004 scroll linedown 5\nview 0x1004 reads\n"
      // Two more passes, then the window's Refresh.
      "cmdwin \"STEP 12\"\nanatrace\nstatus\nview 0x1009 command 35780\nanatrace\nstatus\n" +
      (xvfb ? "shot " + traceShot + "\n" : std::string()) +
      // Watch 1 on the counter with monitoring on, during a run.
      "dbgop DoWatchWindow flags=2 w2=0\nwindow execute 0x1006 1 2 2 \"_count\"\n"
      "vartree 0x1006 command 34000\nvartree 0x1006 label 0\n"
      "dbgcmd 35550\ntick wait\ntick\ntick\ntick\nvartree 0x1006 label 0 changes\n"
      "status\ndbgcmd 35570\ndebug wait\nstatus\n"
      "debug end\n";
  std::ofstream(f.dir / "title.sh")
      << "LC_ALL=C.UTF-8 xprop -id \"$(xdotool search --onlyvisible --pid $PPID --name 'KZ Family' | head -n 1)\" "
         "_NET_WM_NAME\n";
  const auto r = runRoad(f, script, xvfb, {}, mode == "ja" ? "ja" : "en");
  const std::string& out = r.out;
  ASSERT_EQ(after(out, "debug start"), "debug start 0\n") << out << r.err;
  if (xvfb) {
    // The debug mode's suffix in the window system's UTF-8 name, whole.
    const std::string title = mode == "ja" ? "KZ Family VELTRIX V60L07 - sample : ﾃﾞﾊﾞｯｸﾞ"
                                           : "KZ Family VELTRIX V60L07 - sample : Debug";
    EXPECT_EQ(after(out, "title"), "\"" + title + "\"\n") << out;
    EXPECT_EQ(kztest::read_file(f.dir / "title.txt"), "_NET_WM_NAME(UTF8_STRING) = \"" + title + "\"\n") << out;
  }
  // The chip's areas from its CPU information: ROM, RAM, I/O.
  const std::string map = after(out, "cmdwin \"SHOW MAP\"");
  for (const char* area : {"| 00000000 .. 00000FFF  read write\n", "| 00001000 .. 000FFFFF  code read\n",
                           "| 00400000 .. 00407FFF  code read write\n"})
    EXPECT_NE(map.find(area), std::string::npos) << area << map;
  // The ADD changed R5 and the PC; the store changed the counter's byte
  // (colour pair 1), and only the PC changed with it.
  const size_t add = out.find("> cmdwin \"STEP\"\n");
  EXPECT_NE(after(out, "view 0x1003 dump", add).find("\ncaret 4 0 changed R5 PC\n"), std::string::npos) << out;
  const std::string memory = after(out, "view 0x1004 dump");
  EXPECT_NE(memory.find("| 00400000  00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 ..\n|                    111\n"),
            std::string::npos)
      << memory;
  const size_t store = out.find("> view 0x1004 dump\n");
  EXPECT_NE(after(out, "view 0x1003 dump", store).find("\ncaret 4 0 changed PC\n"), std::string::npos) << out;
  // The push ran (no guarded access) and left the counter on the stack.
  const std::string pushed = after(out, "cmdwin \"DUMP 407FE0..407FEF\"");
  EXPECT_NE(pushed.find("| 00407FE0  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01"), std::string::npos) << pushed;
  EXPECT_EQ(out.find("guarded"), std::string::npos) << out;
  // No read while the shown lines stay inside the cache.
  const size_t firstReads = out.find("> view 0x1004 reads\n");
  EXPECT_EQ(after(out, "view 0x1004 reads"), after(out, "view 0x1004 reads", firstReads + 1)) << out;
  // Refresh reads the trace the run left: the frames up to the stop.
  const size_t refresh = out.find("> view 0x1009 command 35780\n");
  EXPECT_EQ(after(out, "view 0x1009 command 35780"), "command 35780 1\n") << out;
  const std::string trace = after(out, "anatrace", refresh);
  EXPECT_EQ(trace.find("filled 0"), std::string::npos) << trace;
  EXPECT_NE(trace.find(":  00001012  ADD      #1,R5\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("|  00000:  00001016  ST       R5,@-R15\n"), std::string::npos) << trace;
  // The empty window's "not found" went with the frames listed: the
  // status pane shows what it showed before.
  const auto pane0 = [&](size_t from) {
    const std::string s = after(out, "status", from);
    return s.substr(0, s.find('\n'));
  };
  EXPECT_EQ(pane0(out.find("> cmdwin \"STEP 12\"\n")), mode == "ja" ? "pane 0 \"見つかりませんでした\"" : "pane 0 \"Not found\"")
      << out;
  EXPECT_EQ(pane0(refresh), mode == "ja" ? "pane 0 \"起動しました\"" : "pane 0 \"Started\"") << out;
  // The watch follows the running counter: a tick shows the value the run
  // has reached, not the one before the run.
  const size_t run = out.find("> tick wait\n");
  EXPECT_EQ(after(out, "vartree 0x1006 label 0"), "label \"_count = 3\" flags A2070000 tag 1 range -1 -1\n") << out;
  EXPECT_NE(after(out, "vartree 0x1006 label 0 changes", run), after(out, "vartree 0x1006 label 0")) << out;
  // While it runs the status bar shows the run and no stale address.
  const std::string during = after(out, "status", run);
  EXPECT_NE(during.find("pane 4 \"Execute\"\n"), std::string::npos) << during;
  EXPECT_NE(during.find("pane 6 \"IP=\"\n"), std::string::npos) << during;
  const std::string stopped = after(out, "status", out.find("> dbgcmd 35570\n"));
  EXPECT_NE(stopped.find("pane 4 \"Break\"\n"), std::string::npos) << stopped;
  if (xvfb) {
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_TRUE(fs::exists(traceShot));
  }
}

INSTANTIATE_TEST_SUITE_P(Display, ChangesRoad, ::testing::Values("offscreen", "en", "ja"),
                         [](const auto& info) { return info.param; });

// The sample of the tool root maps its chip's areas at the first start
// too: past the table in the RAM, DUMP shows the bytes.
TEST(ChangesRoadSample, TheSampleSetupMapsTheChip) {
  const fs::path dir = fs::current_path() / "changes-sample";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string kvtool = kztest::env_or_empty("KVTOOL");
  fs::copy(kvtool + "/sample/kzdemo", dir / "kzdemo", fs::copy_options::recursive);
  const fs::path s = dir / "kzdemo";
  kztest::RunOptions o;
  o.cwd = s;
  o.env = {"KVTOOL=" + kvtool, "KVLANG=", "OPT604", "LIB604", "TMP=" + dir.string()};
  const std::string ccdrive = kvtool + "/bin/ccdrive";
  ASSERT_EQ(kztest::run({ccdrive, "-cpu", "QC44010", "-c", "vect.asm"}, o).status, 0);
  const auto l = kztest::run({ccdrive, "-cpu", "QC44010", "-g", "-startup", "vect.obj", "-sc",
                              "VECT=0x000FFFFC,P=0x1000,D+B=0x00400000", "-o", "demo.abs", "main.asm", "sum.asm"},
                             o);
  ASSERT_EQ(l.status, 0) << l.out << l.err;
  std::ofstream(s / "map.prc") << "LOAD demo\nSHOW MAP\nDUMP 400010..40002F\n";
  const auto r = kztest::run({kztest::aid_path("dbgcli"), "-sup", "Debug/kzdemo.sup", "-cpu", "QC44010", "map.prc"}, o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("00400018 .. 00403FFF  code read write\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("00400020  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("E4111S"), std::string::npos) << r.out;
}

// The command window with a person's keys, real window-system events under
// Xvfb with a window manager: Enter runs exactly what was typed (no
// history line completed into it), after STEP the line is selected so the
// next command replaces it, and Ctrl+A selects the line.
TEST(ChangesRoadKeys, TheCommandLineRunsWhatWasTyped) {
  const RoadFixture f = prepareRoad("changes-keys");
  const std::string log = (f.dir / "xdotool.log").string();
  const auto keys = [&](const std::string& k) { return "run >" + log + " /usr/bin/xdotool key --delay 20 " + k + "\n"; };
  const std::string script = road::openedSession(f) +
                             // The line typed through the window first: SHOW BREAK in the history.
                             "cmdwin \"SHOW BREAK\"\nfocus\n" + keys("S H O W Return") + "cmdhistory\n" +
                             keys("S T E P Return") + "debug wait\n" +
                             keys("S H O W space R E G I S T E R space P C Return") + "cmdhistory\n" +
                             // The line is selected after the command, so what is typed
                             // replaces it; Ctrl+A selects what was typed since.
                             keys("X Y Z ctrl+a S H O W space S C O P E Return") + "cmdhistory\n";
  const auto run = runUnderWm(f, script);
  if (!run) GTEST_SKIP() << "Xvfb, openbox or xdotool is missing";
  const kztest::RunResult& r = *run;
  ASSERT_EQ(after(r.out, "focus"), "focus \"Command\" 3092\n") << r.out << r.err;
  const size_t first = r.out.find("> cmdhistory\n");
  EXPECT_EQ(after(r.out, "cmdhistory"), "history 2\n| SHOW\n| SHOW BREAK\n") << r.out;
  EXPECT_EQ(after(r.out, "cmdhistory", first + 1), "history 4\n| SHOW REGISTER PC\n| STEP\n| SHOW\n| SHOW BREAK\n")
      << r.out;
  const size_t second = r.out.find("> cmdhistory\n", first + 1);
  EXPECT_EQ(after(r.out, "cmdhistory", second + 1).substr(0, 23), "history 5\n| SHOW SCOPE\n") << r.out;
}

// A command file run through the exported command (what a custom-bar
// button sends) closes the "Processing" box when it has run, as a BATCH
// typed in the command window does; its run went to the break.
TEST(ChangesRoadBatch, TheProgressBoxGoesWithTheCommandFile) {
  const RoadFixture f = prepareRoad("changes-batch", kStackAsm, kWizardKeys);
  const std::string file = (f.dir / "p" / "go.prc").string();
  std::ofstream(file) << "SET BREAK loop, 20\nGO\n";
  const std::string script = road::openedSession(f) + "call 6:YiDebExecCommand \"BATCH \\\"" + file +
                             "\\\"\"\nmodeless 2022 close\ncmdwin \"SHOW MEMORY/WORD _count\"\n";
  const auto r = runRoad(f, script, false);
  EXPECT_EQ(after(r.out, "debug start"), "debug start 0\n") << r.out << r.err;
  EXPECT_EQ(after(r.out, "modeless 2022 close"), "! dialog 2022 not shown\n") << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW MEMORY/WORD _count\""),
            "| Break at loop(H'00001010) by breakpoint\n| 00400000 = H'00000013\n")
      << r.out;
}

// A break with a pass count typed in the command window is cancelled by
// the number SHOW BREAK lists.
TEST(ChangesRoadBreaks, APassCountBreakIsCancelledByItsNumber) {
  const RoadFixture f = prepareRoad("changes-breaks");
  const std::string script = road::openedSession(f) +
                             "cmdwin \"SET BREAK main, 3\"\ncmdwin \"SET BREAK loop\"\ncmdwin \"CANCEL BREAK 1\"\n"
                             "cmdwin \"SHOW BREAK\"\ndebug end\n";
  const auto r = runRoad(f, script, false);
  EXPECT_EQ(after(r.out, "cmdwin \"CANCEL BREAK 1\""), "") << r.out << r.err;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW BREAK\""),
            "| no.   en/dis  address  pass-count   symbol\n|     2 enable  0000100A     1(    0) main\\loop\n")
      << r.out;
}

// View > Watch follows the session while a window is maximised: the idle
// pass's update of Watch 1 reaches the View menu's watch popup (and not
// the popup at that place of the next menu).
TEST(ChangesRoadMenus, TheWatchPopupWithAMaximisedWindow) {
  const RoadFixture f = prepareRoad("changes-menus");
  const std::string script = "startup\ncall 1:YciManDLLOpenProject \"" + (f.dir / "p" / "sample.wsp").string() +
                             "\"\npress 36608\nbuildwait\ndebug start\nwindow open 0x1003\nmaximise\nidle 1\nmenu 2\n";
  const auto r = runRoad(f, script, false);
  EXPECT_NE(after(r.out, "maximise").find("maximised \""), std::string::npos) << r.out << r.err;
  EXPECT_NE(after(r.out, "menu 2", r.out.find("> maximise\n")).find("popup 8 \"&Watch\" enabled\n"), std::string::npos)
      << r.out;
}

}  // namespace

namespace {

// A person's own project debugged from a first start: an empty registry
// and configuration folder, the build's tool root, the IDE started in the
// person's folder, a new project for the QC44027 (64 KB RAM, not the
// sample's chip) made through File > New, the person's own source (tabs, a
// UTF-8 comment) added as its member, Build, Start Debugging, the setup
// wizard to its end on the tool root's definition file, the program loaded,
// the chip's memory mapped from its CPU information, a push onto a stack at
// the top of the chip's RAM, the changed register and byte in the change
// colour. Offscreen, and under Xvfb with a window manager in English and
// Japanese, where the steps are typed into the command window with real
// keys and the session is looked at in a screenshot; offscreen in a folder
// with Japanese characters too.
const char* const kOwnAsm =
    "; 測定: counts in RAM and pushes the count on a stack at the top of the RAM\n"
    "\t.PROGRAM cnt\n"
    "\t.SECTION P,CODE,ALIGN=2\n"
    "\t.EXPORT main\n"
    "main:\tLDI:32 #0x0040FFF0,R15\n"
    "\tLDI:32 #_count,R4\n"
    "\tLDI:8 #0,R5\n"
    "\tST R5,@R4\n"
    "loop:\tLD @R4,R5\n"
    "\tADD #1,R5\n"
    "\tST R5,@R4\n"
    "\tST R5,@-R15\n"
    "\tLD @R15+,R6\n"
    "\tBRA loop\n"
    "\tNOP\n"
    "\t.SECTION D,DATA,ALIGN=4\n"
    "_count:\t.RES.W 1\n"
    "\t.END main\n";

class NewProjectRoad : public ::testing::TestWithParam<std::string> {};

TEST_P(NewProjectRoad, FromAFirstStartToAStepOnTheSimulator) {
  const bool xvfb = GetParam().rfind("xvfb", 0) == 0;
  const std::string lang = GetParam().size() > 3 && GetParam().substr(GetParam().size() - 3) == "-ja" ? "ja" : "en";
  if (xvfb) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/openbox", "/usr/bin/xdotool"})
      if (!fs::exists(tool)) {
        GTEST_SKIP() << tool << " is missing";
      }
  }
  const fs::path dir = fs::current_path() / ("newproject-" + GetParam());
  fs::remove_all(dir);
  for (const char* d : {"home", "config"}) fs::create_directories(dir / d);
  // The person's folder; in one run named with Japanese characters and a
  // space, as a Japanese person's folder is.
  const bool japaneseFolder = GetParam().find("-folder") != std::string::npos;
  const fs::path me = dir / (japaneseFolder ? "私の 作業" : "me");
  fs::create_directories(me);
  std::ofstream(me / "cnt.asm") << kOwnAsm;
  const std::string log = (dir / "xdotool.log").string();
  // A command typed into the command window with the person's keys, or
  // sent to it.
  const auto command = [&](const std::string& text, const std::string& keys) {
    return xvfb ? "focus\nrun >" + log + " /usr/bin/xdotool key --delay 20 " + keys + " Return\ndebug wait\n"
                : "cmdwin \"" + text + "\"\n";
  };
  const std::string shot = (dir / "session.png").string();
  const std::string script =
      "startup\n"
      // File > New: the project page, the chip, the name; the folder is the
      // one the IDE was started in.
      "prjwin dialog text 5455; pick 5454 2; type 5456 cnt; text 5455; ok\n"
      "call 1:YciManCreateNewProject\n"
      "prjwin dialog pickfile 1119 \"" + (me / "cnt.asm").string() + "\"\ncall 1:YciManSetProjectMember\n"
      "members\npress 36608\nbuildwait\noutput text\n"
      // Start Debugging: the setup must be made; the wizard's pages.
      "wizard next; next; next; finish\ncommand 35572\ncommand 35575\n"
      "cmdwin \"SHOW MAP\"\ncmdwin \"SHOW REGISTER PC\"\nview 0x2000 size 60 10\nview 0x2000 dump\n"
      "window open 0x1003\nwindow open 0x1004\nview 0x1004 size 60 10\nview 0x1004 display 1 1 16\n"
      "view 0x1004 goto 40FFC0\n"
      "cmdwin \"STEP 5\"\n" + command("STEP", "S T E P") + "view 0x1003 dump\n" +
      command("STEP 2", "S T E P space 2") + "view 0x1004 dump\n" +
      (xvfb ? "view 0x1003 move 0 0\nview 0x1003 size 38 11\nview 0x1004 move 0 265\nview 0x1003 focus\nshot " + shot + "\n"
            : std::string()) +
      "cmdwin \"SHOW MEMORY/WORD _count\"\ncmdwin \"SHOW REGISTER R15\"\n"
      // The memory window's cache: a scroll inside the cached block reads
      // nothing.
      "view 0x1004 goto 40FF00\nview 0x1004 reads\nview 0x1004 scroll linedown 3\nview 0x1004 reads\n"
      // The trace of a few passes, and a watch of the counter followed
      // during a run.
      "cmdwin \"ENABLE TRACE\"\nwindow open 0x1009\nview 0x1009 size 70 12\ncmdwin \"STEP 14\"\n"
      "view 0x1009 command 35780\nanatrace\n"
      "dbgop DoWatchWindow flags=2 w2=0\nwindow execute 0x1006 1 2 2 \"_count\"\nvartree 0x1006 command 34000\n"
      "vartree 0x1006 label 0\ndbgcmd 35550\ntick wait\ntick\ntick\nvartree 0x1006 label 0 changes\ndbgcmd 35570\ndebug wait\n"
      "debug end\nquit\n";
  std::ofstream(dir / "road.probe") << script;
  kztest::RunOptions o;
  o.cwd = me;
  o.env = {"HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + (dir / "config").string(), "KZSUITE_REGISTRY",
           "KZSUITE_HELD_KEYS", "KVLANG="};
  std::vector<std::string> argv = {kztest::aid_path("ideprobe"), "--lang", lang, (dir / "road.probe").string()};
  if (xvfb) {
    argv.insert(argv.begin(), {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x900x24", "sh", "-c",
                               "openbox >/dev/null 2>&1 & exec env QT_QPA_PLATFORM=xcb \"$0\" \"$@\""});
  } else {
    o.env.push_back("QT_QPA_PLATFORM=offscreen");
  }
  const auto r = kztest::run(argv, o);
  const std::string& out = r.out;
  EXPECT_EQ(r.status, 0) << out << r.err;
  // The first start entered the tool root's modules.
  EXPECT_TRUE(fs::exists(dir / "config" / "kzsuite" / "registry")) << out;
  // The project in the person's folder, with the person's source.
  EXPECT_NE(after(out, "call 1:YciManCreateNewProject").find("text 5455 \"" + me.string() + "/cnt\"\n"),
            std::string::npos)
      << out;
  // (The probe shows a member's bytes beyond ASCII escaped.)
  std::string member;
  for (const unsigned char c : (me / "cnt.asm").string()) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    member += c < 0x80 ? std::string(1, char(c)) : std::string(hex);
  }
  EXPECT_EQ(after(out, "members"), "member \"" + member + "\"\n") << out;
  // The output window holds the build's text in the tools' code page (the
  // probe shows its bytes escaped).
  const std::string noErrors =
      lang == "ja" ? R"(\xB4\xD7\xB0\x82\xCD\x8C\x9F\x8Fo\x82\xB3\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81B)"
                   : "No errors were detected.";
  EXPECT_NE(after(out, "output text").find(noErrors), std::string::npos) << out;
  // The wizard on the tool root's definition file, to its end.
  const std::string start = after(out, "command 35572");
  EXPECT_NE(start.find(lang == "ja" ? "W1904S: セットアップファイルを更新する必要があります。セットアップウィザードを起動します。"
                                     : "W1904S: The setup file must be updated. The setup wizard will start."),
            std::string::npos)
      << out;
  EXPECT_NE(start.find("5840 list [Simulator] Fast simulator\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("E4401W"), std::string::npos) << out;
  EXPECT_NE(kztest::read_file(me / "cnt" / "Debug" / "cnt.sup").find("Virtual CPU File=simlink.so"), std::string::npos);
  // The QC44027's areas from its CPU information; the program loaded at
  // its entry.
  const std::string map = after(out, "cmdwin \"SHOW MAP\"");
  for (const char* area : {"| 00001000 .. 000FFFFF  code read\n", "| 00400000 .. 0040FFFF  read write\n"})
    EXPECT_NE(map.find(area), std::string::npos) << area << map;
  EXPECT_EQ(after(out, "cmdwin \"SHOW REGISTER PC\""), "|  PC = 00001000\n") << out;
  // The source window that followed the PC shows the person's source.
  EXPECT_NE(after(out, "view 0x2000 dump").find("LDI:32 #0x0040FFF0,R15"), std::string::npos) << out;
  // The ADD changed R5 and the PC; the push changed the stack's low byte
  // at the top of the RAM (colour pair 1); nothing was guarded.
  EXPECT_NE(after(out, "view 0x1003 dump").find("\ncaret 4 0 changed R5 PC\n"), std::string::npos) << out;
  EXPECT_NE(after(out, "view 0x1004 dump")
                .find("| 0040FFE0  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 ..\n|                    "
                      "                                    111\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(after(out, "cmdwin \"SHOW MEMORY/WORD _count\""), "| 00400000 = H'00000001\n") << out;
  EXPECT_EQ(after(out, "cmdwin \"SHOW REGISTER R15\""), "| R15 = 0040FFEC\n") << out;
  EXPECT_EQ(out.find("guarded"), std::string::npos) << out;
  const size_t firstReads = out.find("> view 0x1004 reads\n");
  EXPECT_EQ(after(out, "view 0x1004 reads"), after(out, "view 0x1004 reads", firstReads + 1)) << out;
  // The window's Refresh lists the steps' frames, up to the last.
  const std::string trace = after(out, "anatrace");
  EXPECT_NE(trace.find("  00001012  ADD      #1,R5\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("|  00000:  0000101A  BRA      cnt\\loop\n"), std::string::npos) << trace;
  // The monitored watch shows the count the run has reached.
  const size_t run = out.find("> tick wait\n");
  EXPECT_EQ(after(out, "vartree 0x1006 label 0"), "label \"_count = 3\" flags A2070000 tag 1 range -1 -1\n") << out;
  EXPECT_NE(after(out, "vartree 0x1006 label 0 changes", run), after(out, "vartree 0x1006 label 0")) << out;
  EXPECT_EQ(out.find("\n! "), std::string::npos) << out << r.err;
  if (xvfb) {
    EXPECT_TRUE(fs::exists(shot));
  }
}

INSTANTIATE_TEST_SUITE_P(Display, NewProjectRoad, ::testing::Values("offscreen", "offscreen-folder", "xvfb", "xvfb-ja"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// A click on the start-up picture, real window-system events under Xvfb
// with a window manager: the picture goes and the IDE stays (the click
// that hid it is still offered to the other input hooks and delivered to
// it), its menus answer.
TEST(ChangesRoadSplash, AClickOnTheStartUpPictureLeavesTheIdeRunning) {
  const RoadFixture f = prepareRoad("changes-splash");
  const auto run = runUnderWm(f, "startup\nsplash\nxdo splash\nsplash\nmenu 0\n");
  if (!run) GTEST_SKIP() << "Xvfb, openbox or xdotool is missing";
  const kztest::RunResult& r = *run;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(after(r.out, "splash").substr(0, 7), "splash ") << r.out << r.err;
  EXPECT_NE(after(r.out, "splash"), "splash none\n") << r.out;
  EXPECT_EQ(after(r.out, "xdo splash"), "xdo done\n") << r.out << r.err;
  EXPECT_EQ(after(r.out, "splash", r.out.find("> xdo splash\n")), "splash none\n") << r.out;
  EXPECT_NE(after(r.out, "menu 0").find("item 20 33027 \"E&xit\\t\" enabled\n"), std::string::npos) << r.out << r.err;
}

}  // namespace

namespace {

// The custom bar's button pressed with the mouse, real window-system
// events under Xvfb with a window manager: button 1 made in the bar's
// settings dialog to run a command file; the click runs the file to its
// break and leaves no "Processing" box behind.
TEST(ChangesRoadBatch, TheCustomBarButtonClickedRunsItsCommandFile) {
  const RoadFixture f = prepareRoad("changes-custbar", kStackAsm, kWizardKeys);
  {
    // The add-in as a first start enters it beside the main modules.
    kzsettings::Registry reg((f.dir / "reg").string());
    EXPECT_EQ(reg.set(kzsettings::Root::current_user, "Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL\\Custbar",
                      "PathName", kzsettings::Value::sz(f.kvtool + "/bin/custbar.so")),
              kzsettings::Status::ok);
  }
  const std::string file = (f.dir / "p" / "go.prc").string();
  std::ofstream(file) << "SET BREAK loop, 20\nGO\n";
  const std::string script = road::openedSession(f) + "debdialog pick 12531 0; type 12520 " + file +
                             "; click 12523; cancel\ncommand 12591\n"
                             "idlesettle\nxdo button 59440 12535\ndebug wait\nmodeless 2022 close\n"
                             "cmdwin \"SHOW MEMORY/WORD _count\"\nshot " + (f.dir / "custbar.png").string() + "\n";
  const auto run = runUnderWm(f, script);
  if (!run) GTEST_SKIP() << "Xvfb, openbox or xdotool is missing";
  const kztest::RunResult& r = *run;
  EXPECT_EQ(after(r.out, "debug start"), "debug start 0\n") << r.out << r.err;
  EXPECT_EQ(after(r.out, "xdo button 59440 12535"), "xdo done\n") << r.out << r.err;
  EXPECT_EQ(after(r.out, "modeless 2022 close"), "! dialog 2022 not shown\n") << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW MEMORY/WORD _count\""),
            "| Break at loop(H'00001010) by breakpoint\n| 00400000 = H'00000013\n")
      << r.out;
}

}  // namespace

namespace {

// The watch window's pop-up item that adds a watch, under Xvfb with a
// window manager: the watch dialog opens with its expression field holding
// the focus, so a name typed with the window system's own keys as soon as
// the window manager gives the dialog the focus lands there (the keys met
// the OK button, and Enter gave "too few parameters"), and Enter adds the
// watch. The item says what it does in English ("Add watch..."; the
// Japanese menu's "設定...").
TEST(ChangesRoadKeys, TheWatchDialogTakesTheKeysTypedAtOnce) {
  struct Case {
    const char* lang;
    const char* frame;
    const char* item;
    const char* dialog;
  };
  const Case cases[] = {
      {"en", "Watch1", "item 35437 \"Add watch...\"\n", "debdialog 2147 \"Watch settings\"\n"},
      {"ja", "ｳｫｯﾁ1", "item 35437 \"設定...\"\n", "debdialog 2147 \"ｳｫｯﾁ設定\"\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lang);
    const RoadFixture f = prepareRoad(std::string("changes-watchkeys-") + k.lang);
    const std::string script = road::openedSession(f) +
                               "dbgop DoWatchWindow flags=2 w2=0\n"
                               "debdialog xdo type _count; text 2844; shot " + (f.dir / "dialog.png").string() +
                               "; xdo key Return\n"
                               "foreign frame \"" + k.frame + "\" 35437\n"
                               "vartree 0x1006 label 0\n"
                               "shot " + (f.dir / "watch.png").string() + "\ndebug end\n";
    const auto run = runUnderWm(f, script, k.lang);
    if (!run) GTEST_SKIP() << "Xvfb, openbox or xdotool is missing";
    const kztest::RunResult& r = *run;
    ASSERT_EQ(after(r.out, "debug start"), "debug start 0\n") << r.out << r.err;
    const std::string opened = after(r.out, "foreign frame \"" + std::string(k.frame) + "\" 35437");
    EXPECT_NE(opened.find(k.item), std::string::npos) << opened;
    EXPECT_NE(opened.find(std::string(k.dialog) + "xdo focus 2844\nxdo done\ntext 2844 \"_count\"\nxdo focus 2844\nxdo done\n"),
              std::string::npos)
        << opened;
    EXPECT_EQ(opened.find("box "), std::string::npos) << opened;
    EXPECT_EQ(after(r.out, "vartree 0x1006 label 0").substr(0, 16), "label \"_count = ") << r.out;
  }
}

}  // namespace
