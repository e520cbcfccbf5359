// The debug session in the IDE as a person meets it, through ideprobe with
// the real modules on simlink: the windows follow a typed command at once,
// the command window keeps the focus over the run its line started, the
// automatic step unit follows the focused window, the watch windows follow
// a monitored run, and the whole session in both languages under Xvfb.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "road_fixture.h"

namespace fs = std::filesystem;

namespace {

using road::after;
using road::prepareRoad;
using road::RoadFixture;
using road::runRoad;

// Line 10 is one source line of two instructions; the program stores 5 in
// _count and loops.
const char* const kTwoAsm =
    "\t.PROGRAM main\n"
    "\t.SECTION P,CODE,ALIGN=2\n"
    "\t.IMPORT _count\n"
    "\t.EXPORT main\n"
    "#macro TWO\n"
    "\tNOP\n"
    "\tNOP\n"
    "#endm\n"
    "main:\tLDI:32 #_count,R4\n"
    " TWO\n"
    "\tLDI:8 #5,R5\n"
    "\tST R5,@R4\n"
    "loop:\tBRA loop\n"
    "\tNOP\n"
    "\t.END main\n";

std::string opened(const RoadFixture& f) { return openedSession(f); }

// SET REGISTER typed in the command window shows in the register window
// at once; after STEP typed there the command window keeps the focus (the
// stop brings the source window forward).
TEST(IdeSession, TypedCommandsUpdateTheWindowsAndKeepTheFocus) {
  const RoadFixture f = prepareRoad("typed", kTwoAsm);
  const auto r = runRoad(f, opened(f) +
                                "window open 0x1003\n"
                                "cmdwin \"SET REGISTER R1 = 1234\"\nview 0x1003 dump\nfocus\n"
                                "cmdwin \"STEP\"\ndebug wait\nfocus\ncmdwin \"SHOW REGISTER PC\"\n"
                                "debug end\n",
                         false);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string dump = after(r.out, "view 0x1003 dump");
  EXPECT_NE(dump.find("|  R1:00001234\n"), std::string::npos) << r.out;
  EXPECT_NE(dump.find("caret 4 0 changed R1\n"), std::string::npos) << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW REGISTER PC\""), "|  PC = 00001006\n") << r.out;
  const size_t stepped = r.out.find("> debug wait\n");
  EXPECT_EQ(after(r.out, "focus"), "focus \"Command\" 3092\n") << r.out;
  EXPECT_EQ(after(r.out, "focus", stepped), "focus \"Command\" 3092\n") << r.out;
}

// A line sent by another module brings the command window forward and
// refreshes the flag bar; a typed PC change shows in the program-counter
// pane; the environment's reinitialisation with a new program clears the
// command history (request 19).
TEST(IdeSession, CommandLinesReachTheWindowsAndTheIde) {
  const RoadFixture f = prepareRoad("lines", kTwoAsm);
  const auto r = runRoad(f, opened(f) +
                                "window open 0x1007\ncmdwin \"SHOW REGISTER PC\"\nupdate 35418\n"
                                "view 0x2000 focus\nfocus\n"
                                "call 6:YiDebExecCommand \"SET REGISTER PS = 000F0004\"\nfocus\nupdate 35418\n"
                                "cmdwin \"SET REGISTER PC = 1006\"\nstatus\ncmdhistory\n"
                                "dbgop DoInitEnvironment flags=2 w2=1\ncmdhistory\ndebug end\n",
                         false);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "focus"), "focus \"main.asm\" -\n") << r.out;
  const size_t sent = r.out.find("> call 6:YiDebExecCommand");
  EXPECT_EQ(after(r.out, "focus", sent).rfind("focus \"Command\" ", 0), 0u) << r.out;
  // The Z button of the flag bar: clear, then set by the line.
  EXPECT_NE(after(r.out, "update 35418").find(" checked 0 "), std::string::npos) << r.out;
  EXPECT_NE(after(r.out, "update 35418", sent).find(" checked 1 "), std::string::npos) << r.out;
  EXPECT_NE(after(r.out, "status").find("\"IP=00001006\"\n"), std::string::npos) << r.out;
  // The typed lines (a line sent by another module is no typed line).
  EXPECT_EQ(after(r.out, "cmdhistory").substr(0, 10), "history 2\n") << r.out;
  EXPECT_EQ(after(r.out, "cmdhistory", r.out.find("> dbgop DoInitEnvironment")), "history 0\n") << r.out;
}

// An error while the target runs asks whether to stop it; Yes stops it.
TEST(IdeSession, ErrorDuringARunOffersTheStop) {
  const RoadFixture f = prepareRoad("stopask", kTwoAsm);
  const auto r = runRoad(f, opened(f) +
                                "window open 0x1004\ndbgcmd 35550\ndebug state\nanswer YES\n"
                                "view 0x1004 drop nosuch\ndebug wait\ndebug state\ndebug end\n",
                         false);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "debug state"), "session 1 executing 1 kind SIM\n") << r.out;
  const std::string asked = after(r.out, "view 0x1004 drop nosuch");
  EXPECT_EQ(asked.rfind("box YESNO \"", 0), 0u) << r.out;
  EXPECT_NE(asked.find("E4017S"), std::string::npos) << r.out;
  EXPECT_NE(asked.find("\" -> YES\n"), std::string::npos) << r.out;
  EXPECT_EQ(after(r.out, "debug state", r.out.find("> debug wait")), "session 1 executing 0 kind SIM\n") << r.out;
}

// Step Into with the automatic unit: from the source window a source line
// (both instructions of line 10), from the disassembly window focused
// after it one instruction; query 10 tells which.
TEST(IdeSession, AutomaticStepFollowsTheFocusedWindow) {
  const RoadFixture f = prepareRoad("stepunit", kTwoAsm);
  struct Case {
    const char* focused;
    const char* unit;
    const char* pc;
  };
  const Case cases[] = {{"0x2000", "value 1", "0000100A"}, {"0x1002", "value 2", "00001008"}};
  std::string script = opened(f) + "cmdwin \"STEP\"\ndebug wait\nwindow open 0x1002\n";
  for (const Case& c : cases)
    script += std::string("cmdwin \"SET REGISTER PC = 1006\"\nview ") + c.focused + " focus\nwindow query 0x2000 10\n"
              "dbgcmd 35552\ndebug wait\ncmdwin \"SHOW REGISTER PC\"\n";
  const auto r = runRoad(f, script + "debug end\n", false);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  size_t at = 0;
  for (const Case& c : cases) {
    at = r.out.find(std::string("> view ") + c.focused + " focus\n", at);
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(after(r.out, "window query 0x2000 10", at), std::string("answer 1\n") + c.unit + " text \"\"\n") << r.out;
    EXPECT_EQ(after(r.out, "cmdwin \"SHOW REGISTER PC\"", at), std::string("|  PC = ") + c.pc + "\n")
        << c.focused << "\n" << r.out;
  }
}

// With watch monitoring set in the setup file, the monitoring ticks during
// a run refresh the watch window from the running target (update 36).
TEST(IdeSession, WatchFollowsAMonitoredRun) {
  const RoadFixture f = prepareRoad("monitor", kTwoAsm, "[Monitor Environment]\r\nFlag=Enable\r\nWatchWindow=1\r\n");
  const auto r = runRoad(f, opened(f) +
                                "dbgop DoWatchWindow flags=2 w2=0\nwindow execute 0x1006 1 2 2 \"_count\"\n"
                                "vartree 0x1006 label 0\n"
                                "dbgcmd 35550\ndebug state\ndebug monitor 0x1006 0 \"_count = 5\"\ndebug state\n"
                                "dbgcmd 35570\ndebug wait\ndebug end\n",
                         false);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "vartree 0x1006 label 0"), "label \"_count = 0\" flags A2070000 tag 1 range -1 -1\n") << r.out;
  EXPECT_EQ(after(r.out, "debug monitor 0x1006 0 \"_count = 5\""),
            "label \"_count = 5\" flags A2070000 tag 1 range -1 -1\nmonitor reached\n")
      << r.out;
  // Both ticks came while the target ran.
  const size_t go = r.out.find("> dbgcmd 35550\n");
  EXPECT_NE(r.out.find("> debug state\nsession 1 executing 1 ", go), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> debug state\nsession 1 executing 1 ", r.out.find("monitor reached")), std::string::npos)
      << r.out;
}

// The error jump of a build error far down a member opens the file with
// the error's line in view, also when the editor window gets its size
// only after the jump.
class ErrorJump : public ::testing::TestWithParam<bool> {};

TEST_P(ErrorJump, ShowsTheLine) {
  const bool xvfb = GetParam();
  if (xvfb && !fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is missing";
  std::string longAsm = "\t.PROGRAM main\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT main\nmain:\n";
  for (int i = 0; i < 75; ++i) longAsm += "\tNOP\n";
  longAsm += "\tNOSUCH R1\n";  // line 80
  for (int i = 0; i < 40; ++i) longAsm += "\tNOP\n";
  longAsm += "\t.END main\n";
  const RoadFixture f = prepareRoad(xvfb ? "errjump-xvfb" : "errjump", longAsm.c_str());
  const auto r = runRoad(f, "startup\ncall 1:YciManDLLOpenProject \"" + (f.dir / "p" / "sample.wsp").string() +
                                "\"\npress 36608\nbuildwait\noutclick \"main.asm(80)\"\neditor list\nvbar\n" +
                                (xvfb ? "shot " + (f.dir / "jump.png").string() + "\n" : std::string()),
                         xvfb);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(after(r.out, "editor list").find("doc \"" + (f.dir / "p" / "main.asm").string() + "\""), std::string::npos)
      << r.out;
  // Row 79 (0-based) lies in the rows shown.
  int top = -1, page = -1;
  const std::string bar = after(r.out, "vbar");
  ASSERT_EQ(std::sscanf(bar.c_str(), "vbar %d page %d", &top, &page), 2) << r.out;
  EXPECT_LE(top, 79) << bar;
  EXPECT_GT(top + page, 79) << bar;
}

INSTANTIATE_TEST_SUITE_P(Display, ErrorJump, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Xvfb" : "Offscreen"; });

// The load of the debug start shows the progress dialog; the start's end
// closes it, and Debug > Go is offered at once.
TEST(IdeSession, DebugStartClosesItsProgress) {
  const RoadFixture f = prepareRoad("progress", kTwoAsm);
  const auto r = runRoad(f, "startup\ncall 1:YciManDLLOpenProject \"" + (f.dir / "p" / "sample.wsp").string() +
                                "\"\npress 36608\nbuildwait\ndbgcmd 35573\nmodeless 2022 text 2570\nenabled 35550\n"
                                "debug state\n",
                         false);
  EXPECT_EQ(after(r.out, "dbgcmd 35573"), "dbgcmd 35573 1\n") << r.out;
  // The only failed line: no progress dialog is left to step.
  EXPECT_EQ(after(r.out, "modeless 2022 text 2570"), "! dialog 2022 not shown\n") << r.out;
  EXPECT_EQ(after(r.out, "enabled 35550"), "enabled 35550 1\n") << r.out;
  EXPECT_EQ(after(r.out, "debug state"), "session 1 executing 0 kind SIM\n") << r.out;
}

// A start of the IDE reopens the workspace the last one had open (the
// manager window's recent-project list, written at the end).
TEST(IdeSession, StartReopensTheLastWorkspace) {
  const RoadFixture f = prepareRoad("reopen", kTwoAsm);
  // "Open the last workspace at start" on.
  kzsettings::Registry reg((f.dir / "reg").string());
  ASSERT_EQ(reg.set(kzsettings::Root::current_user, "Software\\Korvane\\Veltrix\\60\\Veltrix604\\Manager\\Mode",
                    "AutoPrjOpen", kzsettings::Value::dword(1)),
            kzsettings::Status::ok);
  const std::string wsp = (f.dir / "p" / "sample.wsp").string();
  const auto first = runRoad(f, "startup\ncall 1:YciManDLLOpenProject \"" + wsp + "\"\ncall 1:YciManCloseProject\n", false);
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  const auto second = runRoad(f, "startup\ncall 1:YciManDLLGetWorkspace buf:520 520\n", false);
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_EQ(after(second.out, "call 1:YciManDLLGetWorkspace buf:520 520"), "result 7\nbuf \"sample\"\n")
      << second.out;
}

// The debugger's notice 13 reaches the IDE's main window, which ends the
// session: after the lost-device error (F9407S) that an add-in reports
// through the debugger's exports, and after the debugger's Quit; a later
// error then shows no box. Another error leaves the session open.
TEST(IdeSession, NoticeThirteenEndsTheSession) {
  struct Case {
    const char* what;
    const char* line;
    const char* shown;  // the box the line brings, "" for none
    int session;        // open afterwards
  };
  const Case cases[] = {
      {"lost device", "debug error 2407",
       "box OK \"*** F9407S: The communication device cannot be recognised. The debugger will end. \" -> OK\n", 0},
      {"quit", "dbgop DoQuitDebugger", "", 0},
      {"parameter error", "debug error 6", "box OK \"*** E4006S: A parameter is wrong. \" -> OK\n", 1},
  };
  for (const Case& c : cases) {
    const RoadFixture f = prepareRoad("notice13", kTwoAsm);
    const auto r = runRoad(f, opened(f) + "window open 0x1003\n" + c.line + "\ndebug state\ndbgbar 2011\n" +
                                  (c.session ? "" : "debug error 6\n"),
                           false);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out << r.err;
    const std::string shown = after(r.out, c.line);
    EXPECT_EQ(shown.rfind(c.shown, 0), 0u) << c.what << "\n" << r.out;
    EXPECT_EQ(after(r.out, "debug state"), std::string("session ") + std::to_string(c.session) +
                                                (c.session ? " executing 0 kind SIM\n" : " executing 0 kind -\n"))
        << c.what << "\n" << r.out;
    // Run follows the session on the debugger bar.
    EXPECT_NE(after(r.out, "dbgbar 2011").find("button 35550 enabled " + std::to_string(c.session)),
              std::string::npos)
        << c.what << "\n" << r.out;
    if (!c.session) {
      EXPECT_EQ(after(r.out, "debug error 6").find("box "), std::string::npos) << c.what << "\n" << r.out;
    }
  }
}

// The session as a person sees it, in both languages under Xvfb: the
// register, memory, watch and source windows, a command typed, a step from
// the disassembly window; the pictures are kept for a look.
class SessionPicture : public ::testing::TestWithParam<const char*> {};

TEST_P(SessionPicture, RegisterMemoryWatchSourceAndAStep) {
  if (!fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is missing";
  const std::string lang = GetParam();
  const RoadFixture f = prepareRoad("picture-" + lang, kTwoAsm);
  const std::string locale = lang == "ja" ? "ja_JP.UTF-8" : "en_US.UTF-8";
  const fs::path shot = f.dir / ("session-" + lang + ".png");
  const auto r = runRoad(f, opened(f) +
                                "window open 0x1003\nwindow open 0x1004\nview 0x1004 goto 400000\n"
                                "dbgop DoWatchWindow flags=2 w2=0\nwindow execute 0x1006 1 2 2 \"_count\"\n"
                                "window open 0x1002\n"
                                "view 0x2000 move 0 0\nview 0x1002 move 640 0\nview 0x1003 move 0 300\n"
                                "view 0x1004 move 640 300\nview 0x1006 move 0 520\n"
                                "cmdwin \"STEP\"\ndebug wait\nview 0x1002 focus\ndbgcmd 35552\ndebug wait\n"
                                "cmdwin \"SHOW REGISTER PC\"\nshot " + shot.string() + "\n" + [&] {
                                  // Each window in front once.
                                  std::string views;
                                  for (const char* kind : {"0x2000", "0x1002", "0x1003", "0x1004", "0x1006"})
                                    views += (std::string(kind) == "0x1006" ? std::string("window open ") : std::string("view ")) +
                                             kind + (std::string(kind) == "0x1006" ? "" : " focus") + "\nshot " +
                                             (f.dir / ("session-" + lang + "-" + kind + ".png")).string() + "\n";
                                  return views;
                                }(),
                         true, {"LANG=" + locale, "LC_ALL=" + locale});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW REGISTER PC\""), "|  PC = 00001008\n") << r.out;
  EXPECT_TRUE(fs::exists(shot)) << r.out;
  for (const char* kind : {"0x2000", "0x1002", "0x1003", "0x1004", "0x1006"})
    EXPECT_TRUE(fs::exists(f.dir / ("session-" + lang + "-" + kind + ".png"))) << kind;
}

INSTANTIATE_TEST_SUITE_P(Language, SessionPicture, ::testing::Values("ja", "en"),
                         [](const auto& info) { return std::string(info.param); });

// An idle IDE with a maximised window paints nothing: after the first
// rounds settle, 200 rounds of the idle pass and the event loop bring no
// paint and no layout request.
class IdleMaximised : public ::testing::TestWithParam<bool> {};

TEST_P(IdleMaximised, PaintsNothing) {
  const bool xvfb = GetParam();
  if (xvfb && !fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is missing";
  const RoadFixture f = prepareRoad(xvfb ? "idle-xvfb" : "idle", kTwoAsm);
  // The splash goes first (a key closes it): its 2 s timer would otherwise
  // fire at a point of the script that depends on the machine's speed.
  const auto r = runRoad(f, opened(f) + "splash press\n"
                                "window open 0x1003\nwindow open 0x1004\nwindow open 0x1006\n"
                                "cmdwin \"SHOW REGISTER PC\"\nview 0x2000 focus\nmaximise\nidle 20\nidle 200\n",
                         xvfb);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "maximise"), "maximised \"main.asm\"\n") << r.out;
  EXPECT_EQ(after(r.out, "idle 200"), "idle paint 0 layout 0\n") << r.out;
}

INSTANTIATE_TEST_SUITE_P(Display, IdleMaximised, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Xvfb" : "Offscreen"; });

// The tool bars follow events, not a clock: once the pass after the
// session start has run, 200 rounds of the event loop without input bring
// no pass, no paint and leave none due (no timer wakes the idle IDE); a key
// press brings a pass (or two) that paints nothing, as nothing changed; the end of
// the session greys the debugger bar through the idle pass alone.
TEST_P(IdleMaximised, UpdatesTheBarsOnlyAfterEvents) {
  const bool xvfb = GetParam();
  if (xvfb && !fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is missing";
  const RoadFixture f = prepareRoad(xvfb ? "idle-events-xvfb" : "idle-events", kTwoAsm);
  // The splash goes first (a key closes it): its 2 s timer would otherwise
  // fire at a point of the script that depends on the machine's speed.
  const auto r = runRoad(f, opened(f) + "splash press\n"
                                "window open 0x1003\nwindow open 0x1004\nwindow open 0x1006\n"
                                "cmdwin \"SHOW REGISTER PC\"\nview 0x2000 focus\nmaximise\n"
                                "idlesettle\nidlequiet 200\ndbgbar 2011 asis\n"
                                "idlesettle key\nidlequiet 200\n"
                                "debug end\nidlesettle\ndbgbar 2011 asis\nidlequiet 200\n",
                         xvfb);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const size_t started = r.out.find("> maximise\n"), ended = r.out.find("> debug end\n");
  ASSERT_NE(started, std::string::npos) << r.out;
  ASSERT_NE(ended, std::string::npos) << r.out;
  EXPECT_NE(after(r.out, "idlesettle", started).find(" due 0 "), std::string::npos) << r.out;
  const std::string quiet = "idlequiet paint 0 passes 0 due 0\n";
  EXPECT_EQ(after(r.out, "idlequiet 200", started), quiet) << r.out;
  // One pass for the press; under a display server its release or a
  // keymap notice may come after that pass and bring a second one.
  const std::string key = after(r.out, "idlesettle key");
  EXPECT_TRUE(key == "key due 1\nidlesettle passes 1 due 0 paint 0\n" ||
              key == "key due 1\nidlesettle passes 2 due 0 paint 0\n")
      << r.out;
  EXPECT_EQ(after(r.out, "idlequiet 200", r.out.find("> idlesettle key\n")), quiet) << r.out;
  EXPECT_EQ(after(r.out, "idlequiet 200", ended), quiet) << r.out;
  // Run (35550) and Step into (35552): usable in the session, grey after.
  const std::string during = after(r.out, "dbgbar 2011 asis", started), afterwards = after(r.out, "dbgbar 2011 asis", ended);
  for (const char* button : {"button 35550 ", "button 35552 "}) {
    EXPECT_NE(during.find(std::string(button) + "enabled 1"), std::string::npos) << r.out;
    EXPECT_NE(afterwards.find(std::string(button) + "enabled 0"), std::string::npos) << r.out;
  }
}

}  // namespace
