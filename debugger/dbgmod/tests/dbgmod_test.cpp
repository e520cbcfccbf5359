// bin/dbgmod.so from outside: the plain C client (dbgmod_client) dlopens it
// beside the fake cmnmod and prjmod, on simlink with a -g program built by
// objasm and objlink.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kztest/regex.h"
#include "kztest/tool_run.h"
#include "sim_program.h"
#include "session_run.h"

namespace fs = std::filesystem;

namespace {

// loop: main at 0x2000, the loop on line 4 at 0x2002, then a function
// that returns.
const char* const kLoop =
    "\t.PROGRAM loop\n\t.SECTION P,CODE,ALIGN=2\n"
    "main:\tNOP\n"
    "done:\tBRA done\n"
    "twice:\tLDI:8 #7,R4\n"
    "\tRET\n"
    "\t.END main\n";

class DbgmodClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::current_path() / "client");
    fs::remove_all(*dir_);
    fs::create_directories(*dir_);
    std::ofstream(*dir_ / "loop.asm") << kLoop;
    const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", "loop.asm"}, *dir_);
    ASSERT_EQ(a.status, 0) << a.out << a.err;
    const auto l = RunIn({kztest::tool_path("objlink"), "-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                          "-o", "loop.abs", "-sc", "P=0x2000", "loop.obj"},
                         *dir_);
    ASSERT_EQ(l.status, 0) << l.out << l.err;
    std::ofstream(*dir_ / "session.sup")
        << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static fs::path* dir_;
};
fs::path* DbgmodClient::dir_ = nullptr;

TEST_F(DbgmodClient, EntryPointsAndSessionExports) {
  const std::string modules = KZ_FAKE_MODULES;
  const auto r = RunIn({kztest::aid_path("dbgmod_client"), kztest::tool_path("dbgmod.so"),
                        modules + "/fake_dbg_cmnmod.so"},
                       *dir_,
                       {"KZ_FAKE_PRJMOD=" + modules + "/fake_dbg_prjmod.so",
                        "KZ_FAKE_SUP=" + (*dir_ / "session.sup").string(),
                        "KZ_FAKE_TARGET=" + (*dir_ / "loop.abs").string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("ok stopped within a second"), std::string::npos) << r.out;
}

// The English table: the bundled one, or the one "EnuResFile" ("EnuResFile2"
// with bit 0x8000) of the host profile names by bare name in lib/strings.
TEST_F(DbgmodClient, EnglishTableByProfile) {
  const fs::path strings = fs::path(kztest::env_or_empty("KVTOOL")) / "lib/strings";
  std::ofstream(strings / "dbgmod.test-alt.txt") << "8003\tAltDebug\n";
  {
    kzsettings::Profile profile(kzsettings::Registry::user(), "Software\\Korvane\\Veltrix\\60\\Veltrix604");
    ASSERT_TRUE(profile.write_string("AddinDLL\\Debugger", "EnuResFile2", "dbgmod.test-alt.txt"));
    ASSERT_TRUE(profile.write_string("AddinDLL\\Debugger", "EnuResFile", "../dbgmod.test-alt.txt"));
  }
  const std::string modules = KZ_FAKE_MODULES;
  struct Case {
    const char* language;
    const char* name;
  };
  const Case cases[] = {
      {"8009", "AltDebug"},                            // EnuResFile2
      {"0009", "Debug"},                               // EnuResFile names a path: the bundled table
      {"8011", "\xC3\xDE\xCA\xDE\xAF\xB8\xDE"},  // Japanese: nothing read
      {"0011", "\xC3\xDE\xCA\xDE\xAF\xB8\xDE"},
  };
  for (const Case& c : cases) {
    const auto r = RunIn({kztest::aid_path("dbgmod_client"), kztest::tool_path("dbgmod.so"),
                          modules + "/fake_dbg_cmnmod.so", c.language, c.name},
                         *dir_);
    EXPECT_EQ(r.status, 0) << c.language << "\n" << r.out << r.err;
  }
  fs::remove(strings / "dbgmod.test-alt.txt");
}

// benchshell's host core with the fake common and project modules and
// dbgmod in the Debugger slot, in a folder of its own.
fs::path prepareHost(const std::string& name) {
  const fs::path dir = fs::current_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir / "mods");
  ::chmod(dir.c_str(), 0755);
  ::chmod((dir / "mods").c_str(), 0755);
  for (const char* m : {"cmn", "man"})
    fs::copy_file(fs::path(kztest::aid_path("fakemods")) / "fake20.so", dir / "mods" / (std::string(m) + ".so"));
  {
    kzsettings::Registry reg((dir / "reg").string());
    const std::string root = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL\\";
    auto set = [&](const std::string& slot, const std::string& path) {
      ASSERT_EQ(reg.set(kzsettings::Root::current_user, root + slot, "PathName", kzsettings::Value::sz(path)),
                kzsettings::Status::ok);
    };
    set("Common", (dir / "mods/cmn.so").string());
    set("Manager", (dir / "mods/man.so").string());
    set("Debugger", kztest::tool_path("dbgmod.so"));
  }
  return dir;
}

// A host run without the idle update passes of the command state: their
// timer prints them between any two lines, on a slower build inside a
// verb's own wait too. A pass asks each module's OnCmdMsg, and the shell's
// and the debugger's command states ask the project manager whether a
// build runs and whether the project is a debug project.
kztest::RunResult runHost(const std::vector<std::string>& argv, const kztest::RunOptions& o) {
  kztest::RunResult r = kztest::run(argv, o);
  r.out = kztest::regex_replace_all(
      r.out, "fake (cmn|man) OnCmdMsg [0-9]+ -1 ptr null\n|fake man YciManDLL(CheckExecute|IsDebugProject)\n", "");
  return r;
}

kztest::RunResult runProbe(const fs::path& dir, const std::string& script) {
  std::ofstream(dir / "debug.probe") << script;
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"QT_QPA_PLATFORM=offscreen", "KZSUITE_HELD_KEYS"};
  return runHost(
      {kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string(), (dir / "debug.probe").string()}, o);
}

// The script under Xvfb on a 1280 x 900 screen (for pictures), else
// offscreen.
kztest::RunResult runProbeOnScreen(const fs::path& dir, const std::string& script, bool xvfb) {
  std::ofstream(dir / "screen.probe") << script;
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"KZSUITE_HELD_KEYS", "QT_QPA_PLATFORM"};
  std::vector<std::string> argv = {kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string(),
                                   (dir / "screen.probe").string()};
  if (xvfb) argv.insert(argv.begin(), {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x900x24", "env", "QT_QPA_PLATFORM=xcb"});
  else o.env.push_back("QT_QPA_PLATFORM=offscreen");
  return runHost(argv, o);
}

// The module in the IDE's Debugger slot, driven by ideprobe's debug verbs
// (the host's fake cmnmod names no project manager, so no session starts).
TEST(DbgmodInHost, DebugVerbs) {
  const fs::path dir = prepareHost("host");
  const auto r = runProbe(dir, "debug state\ndebug end\ndebug wait 0\ndebug state\nenabled 35573\nenabled 35550\n"
                              "debug start\n");
  EXPECT_NE(r.out.find("> debug state\nsession 0 executing 0 kind -\n"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("debug end 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("debug wait 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("debug start -1\n! "), std::string::npos) << r.out;
  // Without a back-end: start debugging allowed, go not.
  EXPECT_NE(r.out.find("enabled 35573 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("enabled 35550 0\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 1) << r.out;
}

// Every id of the command table reaches the module's command map: the
// ids with a command handler and no update entry answer the update pass
// too, enabled, as the framework leaves them.
TEST(DbgmodInHost, CommandsWithoutAnUpdateEntryAreTheModules) {
  const fs::path dir = prepareHost("host-plain");
  const auto r = runProbe(dir, "enabled 35580\nenabled 35520\nenabled 35806\nenabled 35999\n");
  for (const char* id : {"35580", "35520", "35806"})
    EXPECT_NE(r.out.find("enabled " + std::string(id) + " 1\n"), std::string::npos) << id << "\n" << r.out << r.err;
  EXPECT_NE(r.out.find("> enabled 35999\n! not a debugger command"), std::string::npos) << r.out;
}

// debug sup FILE: the session starts with the setup file (notification 11
// to the other modules), whatever project the host has.
TEST(DbgmodInHost, DebugSupStartsWithTheSetupFile) {
  const fs::path dir = prepareHost("host-sup");
  std::ofstream(dir / "sim.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  const auto r = runProbe(dir, "debug sup " + (dir / "sim.sup").string() +
                                   "\ndebug state\ndebug sup " + (dir / "sim.sup").string() +
                                   "\ndebug end\ndebug state\ndebug sup\n");
  // The start tells the other modules (11), then the IDE's title and its
  // status bar follow the debugger's notices 1 and 8.
  const size_t start = r.out.find(
      "fake cmn YciCmnUpdateDebuggerInfo 11 0\nfake man YciManDLLGetWorkspace \"\" 520\n"
      "fake man YciManDLLGetMCUType \"\" 2048\nfake cmn RefreshStatusbar\nfake man RefreshStatusbar\ndebug start 0\n");
  EXPECT_NE(start, std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("> debug state\nsession 1 executing 0 kind SIM\n"), std::string::npos) << r.out;
  // A second one ends the open session first, as the setup wizard does.
  EXPECT_NE(r.out.find("debug start 0\n", start + 1), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("debug end 0\n> debug state\nsession 0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> debug sup\n! "), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 1) << r.out;
}

}  // namespace

namespace {

// The debugger's commands in the IDE: a session on simlink with a loaded
// program, F5 to the break, the flag items, the popups dbgmod put into the
// host menus, an operation with its record and a saved watch list.
TEST(DbgmodInHost, CommandsMenusAndF5) {
  const fs::path dir = prepareHost("host-cmd");
  std::ofstream(dir / "loop.asm") << kLoop;
  const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", "loop.asm"}, dir);
  ASSERT_EQ(a.status, 0) << a.out << a.err;
  const auto l = RunIn({kztest::tool_path("objlink"), "-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                        "-o", "loop.abs", "-sc", "P=0x2000", "loop.obj"},
                       dir);
  ASSERT_EQ(l.status, 0) << l.out << l.err;
  std::ofstream(dir / "sim.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  std::ofstream(dir / "prepare.PRC") << "LOAD " << (dir / "loop.abs").string()
                                     << "\nSET REGISTER PS = 5\nSET BREAK done\n";
  const std::string script = "update 35572\n"
                             "debug sup " + (dir / "sim.sup").string() + "\n"
                             "update 35572\n"
                             "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
                             "key F5\n"
                             "debug wait\n"
                             "update 35418\nupdate 35420\nupdate 35417\nupdate 35413\ndbgbar 2188\n"
                             "dbgmenu addin\ndbgmenu view\ndbgmenu setup\n"
                             "dbgcmd 35204\ndbgcmd 35725\n"
                             "dbgop DoLoadSetupFile flags=1 text=\"missing\"\n"
                             "dbgop DoWatchAddItem flags=1 text=\"a\"\n"
                             "watchlist 1\n"
                             "dbgop DeleteAllBreaks\n"
                             "dbgop DoRunGo\n"
                             "dbgop DoResetMcu\n"
                             "dbgop DoRunStop\n"
                             "debug wait\n"
                             "dbgop DoGotoCurrentPc\n"
                             "dbgop DoDebugEnd\n"
                             "dbgop DoDebugEnd\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The host runs in English here: the start/end item's two texts.
  EXPECT_NE(r.out.find("update 35572 enabled 1 checked 0 \"Start &Debugging\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("update 35572 enabled 1 checked 0 \"End &Debugging\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dbgop DoRunProcedureFile 0 errors -"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("command 35550"), std::string::npos) << r.out;
  // At the stop: Z and C set, N clear, H always disabled.
  EXPECT_NE(r.out.find("update 35418 enabled 1 checked 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("update 35420 enabled 1 checked 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("update 35417 enabled 1 checked 0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("update 35413 enabled 0"), std::string::npos) << r.out;
  // The flag bar shows them.
  EXPECT_NE(r.out.find("button 35418 enabled 1 checked 1\nbutton 35419 enabled 1 checked 0\n"
                       "button 35420 enabled 1 checked 1\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("button 35417 enabled 1 checked 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("popup 0 \"&Run\"\n"), std::string::npos) << r.out;
  // The items carry the host's key texts (the default keys of the module).
  EXPECT_NE(r.out.find("item 0.0 35550 \"&Go\\tF5\" enabled 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("item 0.3 35556 \"Step Ou&t\\tShift+F6\" enabled 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("item 17 35572 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("item 0 35400 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("item 1 35700 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("item 11 35490 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("separator 12\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dbgcmd 35204 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dbgcmd 35725 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dbgop DoLoadSetupFile -1 errors 515\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("watch 1 1\n| [a],00000000,1,-1 -1\n"), std::string::npos) << r.out;
  // Reset while the target runs: notification 8 all the same.
  const size_t reset = r.out.find("> dbgop DoResetMcu\n");
  ASSERT_NE(reset, std::string::npos) << r.out;
  const size_t eight = r.out.find("YciCmnUpdateDebuggerInfo 8 0\n", reset);
  EXPECT_LT(eight, r.out.find("dbgop DoResetMcu 0 errors -", reset)) << r.out;
  // The current PC: the disassembly window that followed the stop (the PC
  // has no source line here) accepts it.
  EXPECT_NE(r.out.find("dbgop DoGotoCurrentPc 0 errors -"), std::string::npos) << r.out;
  // Debug end, then again without a session: 11 both times, and 0.
  const size_t end = r.out.find("> dbgop DoDebugEnd\n");
  ASSERT_NE(end, std::string::npos) << r.out;
  const size_t second = r.out.find("> dbgop DoDebugEnd\n", end + 1);
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("YciCmnUpdateDebuggerInfo 11 0\n", second), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dbgop DoDebugEnd 0 errors -", second), std::string::npos) << r.out;
}

// The window verbs over the module's windows: probe templates, the second
// open, requests, the list, the three closes and the layout.
TEST(DbgmodInHost, WindowVerbs) {
  const fs::path dir = prepareHost("host-windows");
  const auto r = runProbe(dir,
                          "command 33216\n"
                          "window probe 0x1002\nwindow probe 0x1004\nwindow probe 0x1007\n"
                          "window open 0x1002\nwindow open 0x1002 - 4\nwindow open 0x1002\n"
                          "window open 0x1003\nwindow update 0x1002 7\nwindow execute 0x1004 5\n"
                          "window query 0x1002 1\nwindow open 0x1004\nwindow open 0x1007\nwindow list\nlayout\n"
                          "window command 0x1004 34003\nwindow close 0x1002\nwindow close 0x1002\nlayout\n"
                          "layout save " + (dir / "out.sup").string() + "\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("> window open 0x1002\nprobe 0x1002 new\nwindow open 0x1002 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> window open 0x1002 - 4\nprobe 0x1002 update 2\nwindow open 0x1002 1\n"
                       "> window open 0x1002\nwindow open 0x1002 1\n"),
            std::string::npos)
      << r.out;
  // The register window opens.
  EXPECT_NE(r.out.find("> window open 0x1003\nwindow open 0x1003 1\n"), std::string::npos) << r.out;
  // No target: the update is dropped.
  EXPECT_NE(r.out.find("> window update 0x1002 7\nanswer 1\n> window execute"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> window execute 0x1004 5\nanswer 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("probe 0x1002 savestate\nanswer 1\nvalue 0 text \"\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> window list\nwindow 0x1007 \"Command\" 0 0 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("layout 4\nopen 0x1002 \"\"\nopen 0x1003 \"\"\nopen 0x1004 \"\"\nopen 0x1007 \"\"\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("probe 0x1004 savestate\nwindow command 0x1004 34003 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("probe 0x1002 savestate\nwindow close 0x1002 1\n> window close 0x1002\nwindow close 0x1002 0\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("> layout\nlayout 2\nopen 0x1003 \"\"\nopen 0x1007 \"\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("layout save 0\n"), std::string::npos) << r.out;
  std::ifstream saved(dir / "out.sup", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[Window]\r\nFlag=Enable\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("=1007,\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("=1003,\r\n"), std::string::npos) << text;
}

// The watch commands without a window number act on the front-most watch
// window: the frames' order decides, not the number.
TEST(DbgmodInHost, WatchCommandsGoToTheFrontWatchWindow) {
  const fs::path dir = prepareHost("host-watch");
  const auto r = runProbe(dir,
                          "command 33216\nwindow probe 0x1006\nwindow probe 0x1011\n"
                          "window open 0x1006\nwindow open 0x1011\ndbgop DoWatchDeleteSelected\n"
                          "window open 0x1006\ndbgop DoWatchDeleteSelected\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const size_t first = r.out.find("probe 0x1011 execute 2\n");
  const size_t second = r.out.find("probe 0x1006 execute 2\n");
  ASSERT_NE(first, std::string::npos) << r.out;
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_LT(first, second) << r.out;
  EXPECT_EQ(r.out.find("probe 0x1006 execute 2\n"), r.out.rfind("probe 0x1006 execute 2\n")) << r.out;
}

// The IDE's window-font dialog lists the debugger's window kinds; a new
// font is kept in the settings (tenths of a point) and reaches the open
// windows of the kind (request 6).
TEST(DbgmodInHost, WindowFontsThroughTheFontDialog) {
  const fs::path dir = prepareHost("host-fonts");
  std::ofstream(dir / "sim.sup", std::ios::binary)
      << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  const auto r = runProbe(dir,
                          "command 33216\nwindow fonts\nwindow probe 0x1004\ndebug sup " + (dir / "sim.sup").string() +
                              "\nwindow open 0x1004\nwindow fonts\nwindow font 0x1004 \"Courier\" 12\n"
                              "window font 0x2000 \"Mono\" 9\nwindow fonts\ndebug end\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Outside a session there is nothing to walk.
  EXPECT_NE(r.out.find("> window fonts\nfonts 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("font 0x2000 \"Source\" \"FixedSys\" 14 \"FixedSys\" 14 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("probe 0x1004 execute 6 12 120 Courier\nwindow font 0x1004 done\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("font 0x2000 \"Source\" \"Mono\" 9 \"FixedSys\" 14 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("font 0x1004 \"Memory\" \"Courier\" 12 \"FixedSys\" 14 "), std::string::npos) << r.out;
}

// The windows of the last session come back at the session start, the
// memory window in two panes; under Xvfb the main window is saved as a
// picture (build/test-scratch/kz_dbgmod_tests/host-shot/windows.png).
TEST(DbgmodInHost, ReopenedWindowsScreenshot) {
  const fs::path dir = prepareHost("host-shot");
  std::ofstream(dir / "sim.sup", std::ios::binary)
      << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n[Window]\r\nFlag=Enable\r\n"
         "Layer0=1002,\r\nLayer1=1004,\r\nLayer2=1007,\r\nMemory SplitRow=60\r\nAssemblySize=10 10 400 250\r\n"
         "MemorySize=60 120 500 400\r\nCommandSize=420 20 800 300\r\n";
  const std::string script = "command 33216\nwindow probe 0x1002\nwindow probe 0x1004\nwindow probe 0x1007\n"
                             "debug sup " + (dir / "sim.sup").string() + "\nwindow list\nwindow update 0x1002 7\n"
                             "shot " + (dir / "windows.png").string() + "\ndebug end\n";
  std::ofstream(dir / "shot.probe") << script;
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"KZSUITE_HELD_KEYS", "QT_QPA_PLATFORM"};
  const bool xvfb = fs::exists("/usr/bin/xvfb-run");
  std::vector<std::string> argv = {kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string(),
                                   (dir / "shot.probe").string()};
  if (xvfb) argv.insert(argv.begin(), {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x900x24", "env", "QT_QPA_PLATFORM=xcb"});
  else o.env.push_back("QT_QPA_PLATFORM=offscreen");
  const auto r = runHost(argv, o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("probe 0x1002 new 4\nprobe 0x1004 new 4\nprobe 0x1007 new 9\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("window 0x1007 \"Command\" 420 20 800 300 0\nwindow 0x1004 \"Memory\" 60 120 500 400 0\n"
                       "window 0x1002 \"Disassembly\" 10 10 400 250 0\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("probe 0x1002 update 7\nanswer 1\n"), std::string::npos) << r.out;  // connected now
  EXPECT_TRUE(fs::exists(dir / "windows.png"));
}

// The source window in the IDE: a stop at a break opens the window of the
// file at the stopped line with the arrow on it; the break slot of another
// line sets a break there and a second click deletes it. Under Xvfb the main
// window is saved (build/test-scratch/kz_dbgmod_tests/host-src/source.png).
TEST(DbgmodInHost, SourceWindowFollowsThePc) {
  const fs::path dir = prepareHost("host-src");
  std::ofstream(dir / "loop.asm") << kLoop;
  const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", "loop.asm"}, dir);
  ASSERT_EQ(a.status, 0) << a.out << a.err;
  const auto l = RunIn({kztest::tool_path("objlink"), "-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                        "-o", "loop.abs", "-sc", "P=0x2000", "loop.obj"},
                       dir);
  ASSERT_EQ(l.status, 0) << l.out << l.err;
  std::ofstream(dir / "sim.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  std::ofstream(dir / "prepare.PRC") << "LOAD loop.abs\nSET REGISTER PC = main\nSET BREAK done\n";
  std::ofstream(dir / "again.PRC") << "SET REGISTER PC = main\n";
  const std::string script = "srcwin state\n"
                             "debug sup " + (dir / "sim.sup").string() + "\n"
                             "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
                             // The command window its lines opened makes room for the source window.
                             "window close 0x1007\n"
                             "key F5\ndebug wait\n"
                             "srcwin state\nview 0x2000 size 40 8\nview 0x2000 dump\n"
                             "view 0x2000 click 2 2\nview 0x2000 dump\n"
                             "view 0x1002 dump\nview 0x1002 goto 2000\nview 0x1002 size 44 6\nview 0x1002 dump\n"
                             "view 0x1002 scroll lineup\nview 0x1002 dump\n"
                             "view 0x1002 scroll linedown 2\nview 0x1002 scroll lineup\nview 0x1002 dump\n"
                             "view 0x1002 scroll thumb 0\nview 0x1002 dump\n"
                             "view 0x2000 size 40 8\nview 0x2000 move 0 0\nview 0x1002 move 660 0\n"
                             "view 0x1002 focus\nwindow query 0x2000 10\nview 0x2000 focus\nwindow query 0x2000 10\n"
                             "window update 0x2000 24\nview 0x2000 size 52 12\nview 0x2000 reads\nwindow update 0x2000 0\n"
                             "window update 0x2000 0\nview 0x2000 reads\nview 0x2000 click 3 7\nview 0x2000 dump\n"
                             "shot " + (dir / "source.png").string() + "\n"
                             "view 0x2000 click 3 7\nwindow update 0x2000 24\nview 0x2000 size 40 8\n"
                             "view 0x1002 goto FFFFFFF8\nview 0x1002 dump\nview 0x1002 scroll linedown 3\nview 0x1002 dump\n"
                             "view 0x1002 goto 3000\nview 0x1002 scroll pagedown 100\nview 0x1002 dump\n"
                             "view 0x1002 scroll top\nview 0x1002 dump\nview 0x1002 scroll lineup\nview 0x1002 dump\n"
                             "view 0x2000 press 2 2\nview 0x2000 release 0 2\nview 0x2000 dump\n"
                             "view 0x2000 click 3 2\nview 0x2000 dump\n"
                             "srcwin find \"bra\"\nview 0x2000 dump\nwindow query 0x2000 2 0 0 \"\"\nsrcwin find \"bra\" case\n"
                             "srcwin find \"NOP\" back\nview 0x2000 dump\n"
                             "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "again").string() + "\"\n"
                             "window update 0x2000 7\nview 0x2000 dump\nview 0x2000 click 0 3\ndebug wait\n"
                             "view 0x2000 dump\n"
                             "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "again").string() + "\"\n"
                             "window update 0x2000 7\nview 0x2000 click 0 2\ndebug wait\nview 0x2000 dump\n"
                             "view 0x1002 goto 2000\nview 0x1002 bars\nview 0x1002 dblclick 0 2\nview 0x1002 dump\n"
                             "view 0x1002 type \"ab\"\nview 0x1002 dump\n"
                             "view 0x2000 scroll thumb 16384\nview 0x2000 bars\nview 0x2000 scroll track 0\n"
                             "view 0x2000 bars\nview 0x2000 type \"x\"\nview 0x2000 scroll thumb 0\nview 0x2000 bars\n"
                             "debug end\nsrcwin state\nview 0x2000 dump\n";
  std::ofstream(dir / "src.probe") << script;
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"KZSUITE_HELD_KEYS", "QT_QPA_PLATFORM"};
  std::vector<std::string> argv = {kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string(),
                                   (dir / "src.probe").string()};
  if (fs::exists("/usr/bin/xvfb-run"))
    argv.insert(argv.begin(), {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x900x24", "env", "QT_QPA_PLATFORM=xcb"});
  else o.env.push_back("QT_QPA_PLATFORM=offscreen");
  const auto r = runHost(argv, o);
  EXPECT_NE(r.status, 0) << r.out << r.err;  // the last verb fails
  // No window before the session; the session's end closes it.
  const size_t start = r.out.find("> srcwin state\n");
  EXPECT_LT(r.out.find("\nnone\n", start), r.out.find("> debug sup")) << r.out;
  const size_t end = r.out.find("> debug end\n");
  EXPECT_NE(r.out.find("> srcwin state\nnone\n> view 0x2000 dump\n! window not open\n", end), std::string::npos)
      << r.out;
  // Stopped at the break on line 4: the window of loop.asm shows it with the arrow.
  EXPECT_NE(r.out.find("\nsource \"" + (dir / "loop.asm").string() + "\" lines 7 width 33 mode 2 top 1.0 caret 4.0\n",
                       r.out.find("> debug wait")),
            std::string::npos)
      << r.out;
  const std::string rows = "|         1:         .PROGRAM loop\n|         2:         .SECTION P,CODE,ALIGN=2\n";
  const std::string plain = "| Width:40,Column:8\n| Caret(0:3)\n" + rows + "|   :     3: main:   NOP\n";
  const std::string marked = "| Width:40,Column:8\n| Caret(0:3)\n" + rows + "|  E:     3: main:   NOP\n";
  const std::string rest = "| *E:     4: done:   BRA done\n|   :     5: twice:  LDI:8 #7,R4\n|   :     6:         RET\n"
                           "|         7:         .END main\n";
  const size_t first = r.out.find("> view 0x2000 dump\n" + plain + rest);
  ASSERT_NE(first, std::string::npos) << r.out;
  // The break slot of line 3 sets a break; a press there released in the
  // arrow slot does nothing; a second click deletes it.
  // The dump that follows a verb: its rows up to the next verb, any notice
  // between them left out.
  const auto dumpAfter = [&](const std::string& verb) {
    const size_t at = r.out.find("> " + verb + "\n", first);
    const size_t dump = at == std::string::npos ? at : r.out.find("> view 0x2000 dump\n", at);
    if (dump == std::string::npos) return std::string();
    std::string out;
    for (size_t p = r.out.find('\n', dump) + 1; p < r.out.size() && r.out.compare(p, 2, "> ") != 0;) {
      const size_t e = r.out.find('\n', p);
      if (e == std::string::npos) break;
      if (r.out.compare(p, 2, "| ") == 0) out += r.out.substr(p, e - p + 1);
      p = e + 1;
    }
    return out;
  };
  EXPECT_EQ(dumpAfter("view 0x2000 click 2 2"), marked + rest) << r.out;
  EXPECT_EQ(dumpAfter("view 0x2000 release 0 2"), marked + rest) << r.out;
  EXPECT_EQ(dumpAfter("view 0x2000 click 3 2"), plain + rest) << r.out;
  // The disassembly window at an address: a fresh address cannot scroll
  // up; after two lines down one line up comes back over a shown line.
  const std::string asmHead = "| Width:44,Column:6\n| Caret(0:0)\n| \n";
  const std::string asmRows = "|  E:00002000: 9FA0             NOP      \n| *E:00002002: E0FF             BRA      loop\\don\n"
                              "|   :00002004: C074             LDI:8    #07,R4\n|   :00002006: 9720             RET      \n";
  const auto asmDumpAfter = [&](const std::string& verb, size_t from = 0) {
    const size_t at = r.out.find("> " + verb + "\n", std::max(first, from));
    const size_t dump = at == std::string::npos ? at : r.out.find("> view 0x1002 dump\n", at);
    if (dump == std::string::npos) return std::string();
    std::string out;
    for (size_t p = r.out.find('\n', dump) + 1; p < r.out.size() && r.out.compare(p, 2, "> ") != 0;) {
      const size_t e = r.out.find('\n', p);
      if (e == std::string::npos) break;
      if (r.out.compare(p, 1, "|") == 0) out += r.out.substr(p, e - p + 1);
      p = e + 1;
    }
    return out;
  };
  EXPECT_EQ(asmDumpAfter("view 0x1002 size 44 6").substr(0, asmHead.size() + asmRows.size()), asmHead + asmRows);
  EXPECT_EQ(asmDumpAfter("view 0x1002 scroll lineup").substr(0, asmHead.size() + asmRows.size()), asmHead + asmRows);
  EXPECT_NE(asmDumpAfter("view 0x1002 scroll linedown 2").find("| *E:00002002: E0FF"), std::string::npos) << r.out;
  // The thumb at the top goes back to the oldest remembered line.
  EXPECT_EQ(asmDumpAfter("view 0x1002 scroll thumb 0").substr(0, asmHead.size() + asmRows.size()), asmHead + asmRows);
  // After more than 512 lines the oldest kept one is the top of the list:
  // 512 consecutive 2-byte lines ending after the last drawn row.
  const auto topOf = [](const std::string& dump) {
    // The first row after the header: "| " and the three-character prefix, then the address.
    const size_t head = dump.find("| \n");
    return head == std::string::npos || dump.size() < head + 16 ? 0ul
                                                                 : std::strtoul(dump.substr(head + 8, 8).c_str(), nullptr, 16);
  };
  const unsigned long far = topOf(asmDumpAfter("view 0x1002 scroll pagedown 100"));
  EXPECT_EQ(far, 0x3000ul + 100 * 6 * 2);
  EXPECT_EQ(topOf(asmDumpAfter("view 0x1002 scroll top")), far + 7 * 2 - 511 * 2);
  EXPECT_EQ(topOf(asmDumpAfter("view 0x1002 scroll lineup", r.out.find("> view 0x1002 scroll top\n"))),
            far + 7 * 2 - 511 * 2);
  // At the end of the address space four rows of "???" and no more.
  EXPECT_EQ(asmDumpAfter("view 0x1002 goto FFFFFFF8"),
            asmHead + "|   :FFFFFFF8:                  ???\n|   :FFFFFFFA:                  ???\n"
                      "|   :FFFFFFFC:                  ???\n|   :FFFFFFFE:                  ???\n");
  // The mixed display (update 24): each line's instructions under it; the
  // break slot of an instruction row sets a break at its address.
  const size_t mixed = r.out.find("> view 0x2000 click 3 7\n");
  ASSERT_NE(mixed, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("| Width:52,Column:12\n| Caret(0:3)\n|         1:         .PROGRAM loop\n"
                       "|         2:         .SECTION P,CODE,ALIGN=2\n|         3: main:   NOP\n"
                       "|  E:00002000: 9FA0             NOP      \n|         4: done:   BRA done\n"
                       "| *E:00002002: E0FF             BRA      loop\\done\n|         5: twice:  LDI:8 #7,R4\n"
                       "|  E:00002004: C074             LDI:8    #07,R4\n|         6:         RET\n"
                       "|   :00002006: 9720             RET      \n|         7:         .END main\n",
                       mixed),
            std::string::npos)
      << r.out;
  // Find: case-insensitive from the caret, then with case, then backwards.
  EXPECT_NE(r.out.find("> srcwin find \"bra\"\nstatus \"Found\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("| Caret(16:3)Select(16:3)-(19:3)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> window query 0x2000 2 0 0 \"\"\nanswer 1\nvalue 0 text \"BRA\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> srcwin find \"bra\" case\nstatus \"Not found\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> srcwin find \"NOP\" back\nstatus \"Found\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("| Caret(16:2)Select(16:2)-(19:2)\n"), std::string::npos) << r.out;
  // The arrow slot: on another row a run to it, on the PC row one step;
  // both stop on line 4.
  const std::string pcRow3 = "| * :     3: main:   NOP\n|  E:     4: done:   BRA done\n";
  const std::string pcRow4 = "|   :     3: main:   NOP\n| *E:     4: done:   BRA done\n";
  const size_t again = r.out.find("> window update 0x2000 7\n", mixed);
  ASSERT_NE(again, std::string::npos) << r.out;
  const size_t before = r.out.find(pcRow3, again);
  const size_t afterRun = r.out.find(pcRow4, r.out.find("> view 0x2000 click 0 3\n", again));
  const size_t afterStep = r.out.find(pcRow4, r.out.find("> view 0x2000 click 0 2\n", again));
  EXPECT_LT(before, r.out.find("> view 0x2000 click 0 3\n", again)) << r.out;
  EXPECT_LT(afterRun, r.out.find("> dbgop DoRunProcedureFile", afterRun)) << r.out;
  EXPECT_LT(afterStep, r.out.find("> debug end\n", afterStep)) << r.out;
  // The step unit: instructions after the disassembly had the focus, source
  // lines after the source view had it.
  const size_t unit = r.out.find("> view 0x1002 focus\n> window query 0x2000 10\n");
  ASSERT_NE(unit, std::string::npos) << r.out;
  EXPECT_EQ(r.out.compare(r.out.find("answer", unit), 21, "answer 1\nvalue 2 text"), 0) << r.out.substr(unit, 200);
  const size_t unit2 = r.out.find("> view 0x2000 focus\n> window query 0x2000 10\n", unit);
  ASSERT_NE(unit2, std::string::npos) << r.out;
  EXPECT_EQ(r.out.compare(r.out.find("answer", unit2), 21, "answer 1\nvalue 1 text"), 0) << r.out.substr(unit2, 200);
  // Redrawing the mixed display decodes from the cache: no further reads.
  const auto readsAfter = [&](size_t from) {
    const size_t verb = r.out.find("> view 0x2000 reads\n", from);
    const size_t line = verb == std::string::npos ? verb : r.out.find("\nreads ", verb);
    return line == std::string::npos ? std::make_pair(line, std::string())
                                     : std::make_pair(line + 1, r.out.substr(line + 7, r.out.find('\n', line + 1) - line - 7));
  };
  const auto firstReads = readsAfter(0), secondReads = readsAfter(firstReads.first);
  EXPECT_NE(firstReads.second, "0");
  EXPECT_NE(firstReads.second, "");
  EXPECT_EQ(firstReads.second, secondReads.second) << r.out;
  EXPECT_TRUE(fs::exists(dir / "source.png"));
  // The bars of both windows; a double click in the disassembly margin puts
  // the caret on its row as in the first text column; typed characters
  // change nothing; the source thumb at the end shows the last line at the
  // top, tracking moves nothing.
  const size_t bars = r.out.find("> view 0x1002 bars\n");
  ASSERT_NE(bars, std::string::npos) << r.out;
  EXPECT_EQ(r.out.compare(bars, 67, "> view 0x1002 bars\nvbar 0 0 16384\nhbar 0 0 0\n> view 0x1002 dblclick"), 0)
      << r.out.substr(bars, 200);
  const std::string clicked = asmDumpAfter("view 0x1002 dblclick 0 2", bars);
  EXPECT_EQ(clicked.substr(0, 36), "| Width:44,Column:6\n| Caret(0:2)\n| \n") << clicked;
  EXPECT_EQ(asmDumpAfter("view 0x1002 type \"ab\"", bars), clicked);
  EXPECT_NE(r.out.find("> view 0x2000 scroll thumb 16384\n> view 0x2000 bars\nvbar 6 0 6\n", bars), std::string::npos)
      << r.out.substr(bars);
  EXPECT_NE(r.out.find("> view 0x2000 scroll track 0\n> view 0x2000 bars\nvbar 6 0 6\n", bars), std::string::npos);
  EXPECT_NE(r.out.find("> view 0x2000 scroll thumb 0\n> view 0x2000 bars\nvbar 0 0 6\nhbar 0 0 0\n", bars),
            std::string::npos);
}

// Two source files: with "Source Multi Mode" off a new source window
// replaces the last active one; with it on the windows accumulate.
TEST(DbgmodInHost, SourceWindowsMultiMode) {
  const fs::path dir = prepareHost("host-multi");
  std::ofstream(dir / "loop.asm") << kLoop;
  std::ofstream(dir / "sub.asm") << "\t.PROGRAM sub\n\t.SECTION Q,CODE,ALIGN=2\nsub:\tNOP\n\tRET\n\t.END\n";
  for (const char* f : {"loop.asm", "sub.asm"}) {
    const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", f}, dir);
    ASSERT_EQ(a.status, 0) << a.out << a.err;
  }
  const auto l = RunIn({kztest::tool_path("objlink"), "-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                        "-o", "loop.abs", "-sc", "P=0x2000,Q=0x3000", "loop.obj", "sub.obj"},
                       dir);
  ASSERT_EQ(l.status, 0) << l.out << l.err;
  std::ofstream(dir / "sim.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  std::ofstream(dir / "prepare.PRC") << "LOAD loop.abs\nSET REGISTER PC = main\n";
  std::ofstream(dir / "nolines.PRC") << "SET REGISTER PC = H'2100\n";
  const auto r = runProbe(dir, "debug sup " + (dir / "sim.sup").string() + "\n"
                               "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
                               "window update 0x2000 7\nsrcwin state\n"
                               "dbgop DoToggleMultiSource flags=2 w2=0\nview 0x2000 goto 3000\nwindow list\nsrcwin state\n"
                               "dbgop DoToggleMultiSource flags=2 w2=1\nview 0x2000 goto 2000\nwindow list\nsrcwin state\n"
                               "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "nolines").string() + "\"\n"
                               "window update 0x2000 7\nwindow list\nsrcwin state\n"
                               "debug end\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto windowsAfter = [&](const std::string& verb) {
    const size_t at = r.out.find(verb);
    const size_t list = at == std::string::npos ? at : r.out.find("> window list\n", at);
    const size_t end = list == std::string::npos ? list : r.out.find("> srcwin state\n", list);
    return list == std::string::npos ? std::string() : r.out.substr(list, end - list);
  };
  EXPECT_NE(r.out.find("source \"" + (dir / "loop.asm").string() + "\" lines 7"), std::string::npos) << r.out;
  const std::string off = windowsAfter("> view 0x2000 goto 3000\n");
  EXPECT_NE(off.find("\"sub.asm\""), std::string::npos) << r.out;
  EXPECT_EQ(off.find("\"loop.asm\""), std::string::npos) << r.out;
  const std::string on = windowsAfter("> view 0x2000 goto 2000\n");
  EXPECT_NE(on.find("\"sub.asm\""), std::string::npos) << r.out;
  EXPECT_NE(on.find("\"loop.asm\""), std::string::npos) << r.out;
  // A PC without a source line opens the disassembly and closes no source window.
  const std::string none = windowsAfter("nolines\"\n");
  EXPECT_NE(none.find("window 0x1002 \"Disassembly\""), std::string::npos) << r.out;
  EXPECT_NE(none.find("\"sub.asm\""), std::string::npos) << r.out;
  EXPECT_NE(none.find("\"loop.asm\""), std::string::npos) << r.out;
}

// The register window and the memory dialogs in the IDE on simlink, driven
// by the probe's view, debdialog and modeless verbs (pictures under Xvfb).
TEST(DbgmodInHost, RegisterWindowAndMemoryDialogs) {
  const fs::path dir = prepareHost("host-reg");
  std::ofstream(dir / "loop.asm") << kLoop;
  const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", "loop.asm"}, dir);
  ASSERT_EQ(a.status, 0) << a.out << a.err;
  const auto l = RunIn({kztest::tool_path("objlink"), "-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                        "-o", "loop.abs", "-sc", "P=0x2000", "loop.obj"},
                       dir);
  ASSERT_EQ(l.status, 0) << l.out << l.err;
  std::ofstream(dir / "sim.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  std::ofstream(dir / "prepare.PRC") << "LOAD loop.abs\nSET REGISTER PC = main\n";
  const std::string script =
      "debug sup " + (dir / "sim.sup").string() + "\n"
      "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
      "window open 0x1003\nview 0x1003 size 42 13\nview 0x1003 dump\n"
      "view 0x1003 click 24 0\nview 0x1003 type 1\nview 0x1003 dump\n"
      "debdialog click 2838; shot " + (dir / "regsel.png").string() + "; ok\ncommand 35411\n"
      "view 0x1003 size 42 13\nview 0x1003 dump\n"
      "debdialog text 2842; pick 2840 29; text 2842; cancel\ncommand 35412\n"
      "debdialog page 1; type 3110 400000; type 3112 400003; type 3114 400100; shot " + (dir / "sheet.png").string() +
      "; ok\ncommand 35431\n"
      "command 35427\nmodeless 2143 type 2824 2000; pick 2828 2; type 2826 H'11223344; click 2829; text 2824; "
      "shot " + (dir / "memedit.png").string() + "; close\n"
      "shot " + (dir / "regwin.png").string() + "\n"
      "debdialog cancel\nwindow command 0x1003 35411\n"
      // The pane's own mouse: a double click moves the caret and opens
      // the value dialog; a right click lists the pop-up; no drops.
      "view 0x1003 focus\ndebdialog text 2842; cancel\nview 0x1003 dblclick 17 0\nview 0x1003 dump\n"
      "view 0x1003 rclick 4 1\nview 0x1003 bars\nview 0x1003 scroll linedown\nview 0x1003 drop R0\n"
      "view 0x1003 press 4 1\nview 0x1003 release 4 1\nview 0x1003 dump\n"
      "view 0x2000 focus\ndebdialog text 2738; type 2738 loop.asm$4; click 2741; shot " + (dir / "bookmarks.png").string() +
      "; ok\ndbgop DoEditBookMark\n"
      "debug end\n";
  const auto r = runProbeOnScreen(dir, script, fs::exists("/usr/bin/xvfb-run"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Three texts a row in 42 columns; typing 1 on R1's last digit writes it.
  EXPECT_NE(r.out.find("|  R0:00000000  R1:00000000  R2:00000000\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("|  R0:00000000  R1:00000001  R2:00000000\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("changed R1\n"), std::string::npos) << r.out;
  // Reset shows all but IP, AC, FP and SP; the edit dialog shows C in radix 2.
  EXPECT_NE(r.out.find("debdialog 2145 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("debdialog 2146 "), std::string::npos) << r.out;
  // The window's pop-up item runs the same dialog.
  EXPECT_NE(r.out.find("> window command 0x1003 35411\ndebdialog 2145 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("text 2842 \"B'"), std::string::npos) << r.out;
  // The copy page in front, then the memory edit dialog moving on by a word.
  EXPECT_NE(r.out.find("debdialog 8134 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("modeless 2143 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("text 2824 \"H'00002004\""), std::string::npos) << r.out;
  // The bookmark sheet from the source window: its position preset, a mark added.
  EXPECT_NE(r.out.find("debdialog 8159 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("text 2738 \"" + (dir / "loop.asm$").string()), std::string::npos) << r.out;
  // The double click's caret on R1's value, the dialog on R1; the pop-up's
  // items; a press and release on R3's first digit.
  EXPECT_NE(r.out.find("debdialog 2146 \"Register edit\"\ntext 2842 \"H'00000001\"\n> view 0x1003 dump\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("| TBR:000FFC00\ncaret 17 0 changed\n> view 0x1003 rclick"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("item 35411 \"Display settings...\" enabled\nitem 35412 \"Edit...\" enabled\nitem 34003 "), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("> view 0x1003 bars\nvbar 0 0 0\nhbar 0 0 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> view 0x1003 drop R0\ndrop 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("| TBR:000FFC00\ncaret 4 1 changed\n> view 0x2000 focus"), std::string::npos) << r.out;
  // After the step back to 42 columns the layout flows again.
  EXPECT_NE(r.out.find("> view 0x1003 dump\n|  R0:00000000  R1:00000001  R2:00000000\n"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// The watch windows on a simlink session: a counter in RAM, its saved
// line after an evaluation, an assembler-mode buffer, a closed window's
// list kept with its settings, drops and the symbol window's root.
const char* const kCounter =
    "\t.PROGRAM wcount\n\t.SECTION P,CODE,ALIGN=2\n"
    "main:\tLDI:32 #count,R1\n"
    "\tLDI:8 #0,R0\n"
    "loop:\tADD #1,R0\n"
    "\tST R0,@R1\n"
    "\tBRA loop\n"
    "\t.SECTION D,DATA,ALIGN=4\n"
    "count:\t.RES.W 1\n"
    "buf:\t.RES.B 16\n"
    "\t.END main\n";

// A watch in automatic mode on the assembler word count (.RES.W 1) in the
// IDE: a scalar word that shows what the memory holds.
TEST(DbgmodInHost, AnAssemblerWordWatchedInAutomaticMode) {
  const fs::path dir = prepareHost("host-watchauto");
  std::ofstream(dir / "w.asm") << kCounter;
  const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", "w.asm"}, dir);
  ASSERT_EQ(a.status, 0) << a.out << a.err;
  const auto l = RunIn({kztest::tool_path("objlink"), "-cpu", "QC44010", "-g", "-o", "w.abs", "-sc",
                        "P=0x1000,D=0x200000", "w.obj"},
                       dir);
  ASSERT_EQ(l.status, 0) << l.out << l.err;
  std::ofstream(dir / "sim.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  std::ofstream(dir / "prepare.PRC") << "LOAD w.abs\nSET BREAK loop\nSET MEMORY /WORD count = 4\n";
  const auto r = runProbe(dir, "debug sup " + (dir / "sim.sup").string() + "\n" +
                                   "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
                                   "dbgop DoWatchWindow flags=2 w2=0\n"
                                   "window execute 0x1006 1 0 0 \"count\"\n"
                                   "vartree 0x1006 label 0\n"
                                   "dbgop DoDebugEnd\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("label \"count = 4\" flags 82030000 tag 1 range -1 -1\n"), std::string::npos) << r.out;
}

TEST(DbgmodInHost, WatchWindowsOnASession) {
  const fs::path dir = prepareHost("host-watch");
  std::ofstream(dir / "w.asm") << kCounter;
  const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", "w.asm"}, dir);
  ASSERT_EQ(a.status, 0) << a.out << a.err;
  const auto l = RunIn({kztest::tool_path("objlink"), "-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                        "-o", "w.abs", "-sc", "P=0x1000,D=0x200000", "w.obj"},
                       dir);
  ASSERT_EQ(l.status, 0) << l.out << l.err;
  std::ofstream(dir / "sim.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  std::ofstream(dir / "prepare.PRC") << "LOAD w.abs\nSET BREAK loop\n";
  const std::string script = "debug sup " + (dir / "sim.sup").string() + "\n"
                             "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
                             "dbgop DoWatchWindow flags=2 w2=0\n"
                             "window execute 0x1006 1 2 2 \"count\"\n"
                             "window execute 0x1006 1 0 0 \"nosuch\"\n"
                             "vartree 0x1006 label 0\n"
                             "dbgop DoRunGo\ndebug wait\n"
                             "vartree 0x1006 label 0\n"
                             "dbgop DoRunGo\ndebug wait\n"
                             "vartree 0x1006 label 0\n"
                             "dbgop DoRunGo\ndebug wait\n"
                             "vartree 0x1006 label 0\n"
                             "vartree 0x1006 label 1\n"
                             "vartree 0x1006 label 2\n"
                             "vartree 0x1006 drop \"  \"\n"
                             "vartree 0x1006 drop \" buf \"\n"
                             "vartree 0x1006 dump\n"
                             "vartree 0x1006 select 1\n"
                             "vartree 0x1006 key Delete\n"
                             "window close 0x1006\n"
                             "watchlist 1\n"
                             "dbgop DoWatchAddItem flags=1 text=\"a],b\"\n"
                             "watchlist 1\n"
                             "dbgop DoWatchWindow flags=2 w2=0\n"
                             "vartree 0x1006 label 2\n"
                             "dbgop DoWatchWindow flags=2 w2=1\n"
                             "window execute 0x1011 1 2 2 \"count\"\n"
                             "vartree 0x1011 select 0\n"
                             "vartree 0x1011 command 34011\n"
                             "vartree 0x1011 command 34043\n"
                             "vartree 0x1011 label 0\n"
                             "window close 0x1011\n"
                             "watchlist 2\n"
                             "dbgop DoWatchWindow flags=2 w2=1\n"
                             "vartree 0x1011 label 0\n"
                             "window open 0x1001\n"
                             "vartree 0x1001 expand 0\n"
                             "vartree 0x1001 dump\n"
                             "vartree 0x1001 label 9\n"
                             "dbgop DoDebugEnd\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 1) << r.out << r.err;  // the label past the last item fails its line
  auto has = [&](const std::string& text) { return r.out.find(text) != std::string::npos; };
  // The counter in assembler mode (4 bytes): 0 at the break before the
  // first store, 1 after it, 2 after the next pass; the saved flags carry
  // kind, size and valid bit.
  EXPECT_TRUE(has("> vartree 0x1006 label 0\nlabel \"count = 0\" flags A2070000 tag 1 range -1 -1\n")) << r.out;
  EXPECT_TRUE(has("label \"count = 1\" flags A2070000 tag 1 range -1 -1\n")) << r.out;
  EXPECT_TRUE(has("label \"count = 2\" flags A2070000 tag 1 range -1 -1\n")) << r.out;
  EXPECT_TRUE(has("label \"nosuch = *** E4017S: Symbol not found. \" flags 00080000 tag 1 range -1 -1\n")) << r.out;
  EXPECT_TRUE(has("> vartree 0x1006 label 2\n! no item 2\n")) << r.out;
  // An empty drop is refused; a drop lands in this window (the core adds it
  // with the settings' mode and size).
  EXPECT_TRUE(has("drop 0\n")) << r.out;
  EXPECT_TRUE(has("drop 1\n> vartree 0x1006 dump\n|  :[0]count = 2\n|  :[0]nosuch = *** E4017S: Symbol not found. \n"
                  "|  :[0]buf = 0\n")) << r.out;
  // Delete took nosuch; the closing window wrote its list back (buf, an
  // assembler data area, is read by bytes), and an add to the closed window
  // appended a line.
  EXPECT_TRUE(has("watch 1 2\n| [count],A2070000,1,-1 -1\n| [buf],80030000,1,-1 -1\n")) << r.out;
  EXPECT_TRUE(has("watch 1 3\n| [count],A2070000,1,-1 -1\n| [buf],80030000,1,-1 -1\n| [a],b],00000000,1,-1 -1\n"))
      << r.out;
  // Restored from its end: the expression "a],b".
  EXPECT_TRUE(has("> vartree 0x1006 label 2\nlabel \"a],b = ")) << r.out;
  // Window 2 keeps radix, size, mode and tag across closing.
  EXPECT_TRUE(has("> vartree 0x1011 label 0\nlabel \"count = 2\" flags A2370000 tag -1 range -1 -1\n")) << r.out;
  EXPECT_TRUE(has("watch 2 1\n| [count],A2370000,-1,-1 -1\n")) << r.out;
  // The reopened window shows it so again (after the saved list).
  const size_t saved = r.out.find("watch 2 1\n");
  EXPECT_NE(r.out.find("label \"count = 2\" flags A2370000 tag -1 range -1 -1\n", saved), std::string::npos) << r.out;
  // The symbol window: the load module's file name as the root, its unit.
  EXPECT_TRUE(has("| *-[0]w.abs\n")) << r.out;
  EXPECT_TRUE(has("wcount\n")) << r.out;
}

// The memory window in the IDE on simlink: data at 0x400000, an unmapped
// gap at 0x400100 and an area at the top of the address space; the layout,
// the reads, the saved state, a changed byte after a step and typing.
const char* const kMemProgram =
    "\t.PROGRAM mw\n\t.SECTION P,CODE,ALIGN=2\n"
    "main:\tLDI:32 #data+3,R1\n\tLDI:8 #65,R0\n\tSTB R0,@R1\n\tNOP\ndone:\tBRA done\n"
    "\t.SECTION D,DATA,ALIGN=4\n"
    "data:\t.DATA.B H'12,H'34,H'56,H'78,H'9A,H'BC,H'DE,H'F0\n\t.END main\n";

// The memory program linked in the folder (code at 0x2000, data at
// 0x400000), a simlink setup file and the procedure file "prepare" of the
// lines; a failing tool run fails the test.
void prepareMemProgram(const fs::path& dir, const std::string& prepare) {
  std::ofstream(dir / "mw.asm") << kMemProgram;
  const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", "mw.asm"}, dir);
  ASSERT_EQ(a.status, 0) << a.out << a.err;
  const auto l = RunIn({kztest::tool_path("objlink"), "-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                        "-o", "mw.abs", "-sc", "P=0x2000,D=0x400000", "mw.obj"},
                       dir);
  ASSERT_EQ(l.status, 0) << l.out << l.err;
  std::ofstream(dir / "sim.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  std::ofstream(dir / "prepare.PRC") << prepare;
}

TEST(DbgmodInHost, MemoryWindowOnSimlink) {
  const fs::path dir = prepareHost("host-mem");
  prepareMemProgram(dir, "LOAD mw.abs\nSET MAP 2000..2FFF\nSET MAP 400000..4000FF\n"
                         "SET MAP 400200..403FFF\nSET MAP FFFFF000..FFFFFFFF\nSET REGISTER PC = main\n");
  if (HasFatalFailure()) return;
  const std::string step = "command 35552\ndebug wait\n";
  const std::string script =
      "debug sup " + (dir / "sim.sup").string() + "\n"
      "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
      "view 0x1004 goto 400000\nview 0x1004 size 60 10\n"
      // 0 word unit at 8 bytes; 1 automatic bytes; 2 halfwords; 3 a word
      // over the gap; 4 bytes there; 5 the top; 6 thumb at the bottom; 7
      // SB_BOTTOM; 8 the thumb at 1 with 12 bytes per line.
      "view 0x1004 display 3 1 8\nview 0x1004 dump\n"
      "view 0x1004 display 1 1 0\nview 0x1004 dump\nview 0x1004 display 2 1 0\nview 0x1004 dump\n"
      "view 0x1004 goto 4000FE\nview 0x1004 display 3 1 8\nview 0x1004 dump\n"
      "view 0x1004 display 1 1 8\nview 0x1004 dump\n"
      "view 0x1004 goto FFFFFFF8\nview 0x1004 size 80 10\nview 0x1004 display 1 1 16\nview 0x1004 dump\n"
      "view 0x1004 scroll thumb 16384\nview 0x1004 dump\nview 0x1004 scroll bottom\nview 0x1004 dump\n"
      "view 0x1004 display 1 1 12\nview 0x1004 scroll thumb 1\nview 0x1004 dump\n"
      // The reads: 256 bytes at a fresh place, only new ones a line past
      // the cache, everything again after a refresh.
      "view 0x1004 display 1 1 16\ndebug reads reset\nview 0x1004 goto 400200\n"
      "debug reads\nview 0x1004 scroll linedown 8\ndebug reads\nview 0x1004 scroll lineup 8\ndebug reads\n"
      "window update 0x1004 11\ndebug reads\n"
      "window state 0x1004\n"
      // A step that stores a byte: marked, still after code 11, gone after
      // the next stop (dumps 9, 10, 11).
      "view 0x1004 goto 400000\n" + step + step + step + "view 0x1004 dump\nwindow update 0x1004 11\n"
      "view 0x1004 dump\n" + step + "view 0x1004 dump\n"
      // Typing two digits at 0x400011 (dump 12).
      "view 0x1004 focus\nview 0x1004 click 13 2\nview 0x1004 type 41\nview 0x1004 dump\nview 0x1004 caret\n"
      "view 0x1004 split 400000 400010\nwindow state 0x1004\nview 0x1004:2 dump\n"
      "view 0x1004 drop main\nview 0x1004 caret\n"
      // A mark over a selection: coloured, named by its address, in the
      // store; its tip; toggled off again from the caret.
      "view 0x1004 goto 400000\nview 0x1004 select 400004 400007\nwindow query 0x1004 2 0 0 \"\"\nview 0x1004 mark\ndebmarks\n"
      "view 0x1004 tip 23 1\nview 0x1004 goto 400000\nview 0x1004 nextmark\nview 0x1004 caret\n"
      "view 0x1004 goto 400005\nview 0x1004 mark\ndebmarks\n"
      // Any window's state: the disassembly window's address.
      "view 0x1002 goto 2004\nwindow state 0x1002\n"
      // A source line's code shown (update 4), and the caret's line (query 3).
      "window update 0x1004 4 3\nview 0x1004 caret\nwindow query 0x1004 3\n"
      // The pane's bars after a thumb release and a track (which moves
      // nothing); a double click on data: the caret there, the memory
      // edit dialog at it; a right click: the pop-up's items.
      "view 0x1004 scroll thumb 100\nview 0x1004 scroll track 200\nview 0x1004 bars\nview 0x1004 caret\n"
      "view 0x1004 goto 400000\nview 0x1004 press 10 3\nview 0x1004 release 10 3\nview 0x1004 caret\n"
      "view 0x1004 dblclick 16 2\nview 0x1004 caret\nmodeless 2143 text 2824; close\n"
      "view 0x1004 rclick 16 2\n"
      "debug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> dumps;
  for (size_t at = r.out.find("> view 0x1004 dump\n"); at != std::string::npos;
       at = r.out.find("> view 0x1004 dump\n", at + 1)) {
    std::string d;
    for (size_t p = r.out.find('\n', at) + 1; p < r.out.size() && r.out.compare(p, 2, "| ") == 0;) {
      const size_t e = r.out.find('\n', p);
      d += r.out.substr(p + 2, e - p - 2) + "\n";
      p = e + 1;
    }
    dumps.push_back(d);
  }
  ASSERT_EQ(dumps.size(), 13u) << r.out;
  EXPECT_NE(dumps[0].find("Address   +0       +4       ASCII\n00400000  12345678 9ABCDEF0 .4Vx....\n"), std::string::npos)
      << dumps[0];
  EXPECT_NE(dumps[1].find("\n00400000  12 34 56 78 9A BC DE F0 00 00 00 00 .4Vx........\n"), std::string::npos) << dumps[1];
  EXPECT_NE(dumps[2].find("\n00400000  1234 5678 9ABC DEF0 0000 0000 0000 .4Vx..........\n"), std::string::npos)
      << dumps[2];
  EXPECT_NE(dumps[3].find("\n004000FE  ???????? ???????? ..??????\n"), std::string::npos) << dumps[3];
  EXPECT_NE(dumps[4].find("\n004000FE  00 00 ?? ?? ?? ?? ?? ?? ..??????\n"), std::string::npos) << dumps[4];
  EXPECT_NE(dumps[5].find("\nFFFFFFF8  00 00 00 00 00 00 00 00 ?? ?? ?? ?? ?? ?? ?? ?? ........????????\n\n"),
            std::string::npos) << dumps[5];
  EXPECT_NE(dumps[6].find("\nFFFFFF70  "), std::string::npos) << dumps[6];
  EXPECT_NE(dumps[6].find("\nFFFFFFF0  00 00"), std::string::npos) << dumps[6];
  EXPECT_NE(dumps[7].find("ASCII\nFFFFFFF0  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ................\n\n"),
            std::string::npos) << dumps[7];
  EXPECT_NE(dumps[8].find("ASCII\n0003FFFC  "), std::string::npos) << dumps[8];
  // One read of 256 bytes; of the eight lines scrolled in, those inside
  // them read nothing and the two past them their 16 bytes only; none
  // back up, and a fresh read after the refresh.
  EXPECT_NE(r.out.find("> view 0x1004 goto 400200\nanswer 1\n> debug reads\nreads 1 bytes 256\n"
                       "> view 0x1004 scroll linedown 8\n> debug reads\nreads 3 bytes 288\n"
                       "> view 0x1004 scroll lineup 8\n> debug reads\nreads 3 bytes 288\n"
                       "> window update 0x1004 11\nanswer 1\n> debug reads\nreads 4 bytes 544\n"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> window state 0x1004\nstate 5 addr 00400200 addr2 00400200 value 1 value2 1 param 16\n"
                       "memstate 5 1 1 10 400200 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"),
            std::string::npos) << r.out;
  // The stored byte 0x41 at 0x400003 in pair 1, with its character.
  const std::string changed = "00400000  12 34 56 41 9A BC DE F0 00 00 00 00 00 00 00 00 .4VA............\n" +
                              std::string(19, ' ') + "111" + std::string(61 - 22, ' ') + "1\n";
  EXPECT_NE(dumps[9].find(changed), std::string::npos) << dumps[9];
  EXPECT_NE(dumps[10].find(changed), std::string::npos) << dumps[10];
  EXPECT_NE(dumps[11].find("00400000  12 34 56 41 9A BC DE F0 00 00 00 00 00 00 00 00 .4VA............\n0040"),
            std::string::npos) << dumps[11];
  // Typed at 0x400011: written after the second digit, the caret on.
  EXPECT_NE(dumps[12].find("\n00400010  00 41 00"), std::string::npos) << dumps[12];
  EXPECT_NE(r.out.find("> view 0x1004 caret\ncaret 1 00400012 0 top 00400000"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("memstate 45 1 1 10 400000 0 0 0 0 0 0 0 0 0 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 1 1 10 400010 0 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> view 0x1004:2 dump\n| Width:80,Column:5\n| Caret(10:1)\n| Address   +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B"
                       " +C +D +E +F ASCII\n| 00400010  00 41 00"),
            std::string::npos) << r.out;
  // A dropped label puts the caret on its address.
  EXPECT_NE(r.out.find("> view 0x1004 drop main\ndrop 1\n> view 0x1004 caret\ncaret 1 00002000 0"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("> window query 0x1004 2 0 0 \"\"\nanswer 1\nvalue 0 text \"9A BC DE F0 \"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> window update 0x1004 4 3\nanswer 1\n> view 0x1004 caret\ncaret 1 00002000 0 top 00002000"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> window query 0x1004 3\nanswer 1\nvalue 3 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("mark\n> debmarks\nmem \"H'00400004\" 400004 400007 1 \"\"\n> view 0x1004 tip 23 1\ntip \"H'00400004\"\n"
                       "> view 0x1004 goto 400000\nanswer 1\n> view 0x1004 nextmark\nanswer 1\n"
                       "> view 0x1004 caret\ncaret 1 00400004 0 top 00400000 unit 1 bytes 16 select 1 00400004 00400007"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> view 0x1004 goto 400005\nanswer 1\n> view 0x1004 mark\n> debmarks\n> view"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("> window state 0x1002\nstate 4 addr 00000000 addr2 00002004 value 0 value2 0 param 0\n"),
            std::string::npos) << r.out;
  // The thumb at 100 shows 100 × 0x40000; the track moved nothing.
  EXPECT_NE(r.out.find("> view 0x1004 bars\nvbar 100 0 16384\nhbar 0 0 0\n> view 0x1004 caret\n"
                       "caret 1 00002000 0 top 01900000 "),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> view 0x1004 release 10 3\n> view 0x1004 caret\ncaret 1 00400020 0 top 00400000 "),
            std::string::npos) << r.out;
  // The double click's caret, and the edit dialog opened at it.
  const size_t dbl = r.out.find("> view 0x1004 dblclick 16 2\n");
  ASSERT_NE(dbl, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("> view 0x1004 caret\ncaret 1 00400012 0 top 00400000 unit 1 bytes 16 select 0 ", dbl),
            r.out.find("> view 0x1004 caret\n", dbl))
      << r.out;
  EXPECT_NE(r.out.find("modeless 2143 \"Memory edit\"\ntext 2824 \"H'00400012\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("item 35428 \"Compare...\" enabled\nitem 35429 \"Find...\" enabled\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("item 35745 \"Protected areas...\" greyed\n"), std::string::npos) << r.out;
}

// Typing on simlink, read back from the target after a refresh: two digits
// in the byte unit, Escape after one digit, "A" in the character column,
// eight digits in the word unit written as one word.
TEST(DbgmodInHost, MemoryWindowEditsOnSimlink) {
  const fs::path dir = prepareHost("host-memedit");
  std::ofstream(dir / "mw.asm") << kMemProgram;
  const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", "mw.asm"}, dir);
  ASSERT_EQ(a.status, 0) << a.out << a.err;
  const auto l = RunIn({kztest::tool_path("objlink"), "-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                        "-o", "mw.abs", "-sc", "P=0x2000,D=0x400000", "mw.obj"},
                       dir);
  ASSERT_EQ(l.status, 0) << l.out << l.err;
  std::ofstream(dir / "sim.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  std::ofstream(dir / "prepare.PRC") << "LOAD mw.abs\nSET MAP 2000..2FFF\nSET MAP 400000..4000FF\n"
                                        "SET REGISTER PC = main\n";
  const auto r = runProbe(dir, "debug sup " + (dir / "sim.sup").string() + "\n"
                               "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
                               "view 0x1004 goto 400000\nview 0x1004 size 60 10\nview 0x1004 display 1 1 8\n"
                               "view 0x1004 focus\nview 0x1004 click 10 1\nview 0x1004 type 41\nview 0x1004 caret\n"
                               "view 0x1004 type 5\nview 0x1004 key escape\n"
                               "view 0x1004 click 36 1\nview 0x1004 type A\n"
                               "view 0x1004 display 3 1 8\nview 0x1004 click 10 2\nview 0x1004 type CAFEBABE\n"
                               "window update 0x1004 11\nview 0x1004 display 1 1 8\nview 0x1004 dump\n"
                               "debug end\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("> view 0x1004 caret\ncaret 1 00400001 0 "), std::string::npos)
      << r.out;
  // Read back from the target: 0x41 at 0x400000 and 0x400002, 0x400001
  // kept after Escape, the word at 0x400008; the bytes the last edits
  // changed since the stop in pair 1 (the first edit's update also carried
  // the procedure file's pending PC change, a stop).
  EXPECT_NE(r.out.find("| 00400000  41 34 41 78 9A BC DE F0 A4Ax....\n|                 111                 1\n"
                       "| 00400008  CA FE BA BE 00 00 00 00 ........\n"),
            std::string::npos)
      << r.out;
}

// A dropped C scalar is refused with error 35 (20.118); "&count" names
// the object and selects its bytes.
TEST(DbgmodInHost, MemoryWindowRefusesADroppedScalar) {
  const fs::path dir = prepareHost("host-memdrop");
  std::ofstream(dir / "c.asm") << "\t._LANGUAGE C_VA20, W, L, F\n\t.SECTION D,DATA,ALIGN=4\n"
                                  "\t.EXPORT _count\n_count:\t.DATA.W 0\n\t._BTYPE 4,4\n"
                                  "\t._SYMBOL \"count\",V,4,E,\"_count\"\n"
                                  "\t.SECTION P,CODE,ALIGN=2\nstart:\tNOP\n\tRET\n\t.END start\n";
  const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", "c.asm"}, dir);
  ASSERT_EQ(a.status, 0) << a.out << a.err;
  const auto l = RunIn({kztest::tool_path("objlink"), "-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                        "-o", "c.abs", "-sc", "P=0x1000,D=0x400000", "c.obj"},
                       dir);
  ASSERT_EQ(l.status, 0) << l.out << l.err;
  std::ofstream(dir / "sim.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  std::ofstream(dir / "prepare.PRC") << "LOAD c.abs\nSET MAP 1000..1FFF\nSET MAP 400000..40FFFF\n";
  const auto r = runProbe(dir, "debug sup " + (dir / "sim.sup").string() + "\n"
                               "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
                               "view 0x1004 goto 400100\nview 0x1004 size 60 10\n"
                               "view 0x1004 drop count\nview 0x1004 caret\n"
                               "view 0x1004 drop &count\nview 0x1004 caret\n"
                               "debug end\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("> view 0x1004 drop count\nbox OK \"*** E4035S: The address of the symbol was not found. \" -> OK\n"
                       "drop 0\n> view 0x1004 caret\ncaret 1 00400100 0 top 00400100 "),
            std::string::npos)
      << r.out;
  EXPECT_NE((r.out + r.err).find("E4035S"), std::string::npos) << r.out << r.err;
  // The object the pointer expression names: its four bytes selected.
  EXPECT_NE(r.out.find("> view 0x1004 drop &count\ndrop 1\n> view 0x1004 caret\n"
                       "caret 1 00400000 0 top 003FFFF8 unit 1 bytes 12 select 1 00400000 00400003 "),
            std::string::npos)
      << r.out;
}

TEST(DbgmodInHost, MemoryWindowScreenshot) {
  if (!fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "no xvfb-run";
  const fs::path dir = prepareHost("host-memshot");
  prepareMemProgram(dir, "LOAD mw.abs\nSET MAP 2000..2FFF\nSET MAP 400000..4000FF\n"
                         "SET MAP 400200..403FFF\nSET REGISTER PC = main\n");
  if (HasFatalFailure()) return;
  const std::string script = "debug sup " + (dir / "sim.sup").string() + "\n"
                             "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
                             "view 0x1004 goto 400000\nview 0x1004 move 0 0\nview 0x1004 size 78 16\n"
                             "view 0x1004 display 1 1 16\nview 0x1004 select 400008 40000B\nview 0x1004 mark\n"
                             "command 35552\ndebug wait\ncommand 35552\ndebug wait\ncommand 35552\ndebug wait\n"
                             "view 0x1004 split 400000 4000E0\nview 0x1004 focus\nview 0x1004 click 16 2\n"
                             "shot " + (dir / "memory.png").string() + "\ndebug end\n";
  const auto r = runProbeOnScreen(dir, script, true);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(dir / "memory.png")) << r.out;
}

// The host with loop.abs built from loop.asm (-g), a copy of loop.asm in
// moved/, the simulator's setup file and prepare.PRC (load, PC at main, a
// break on line 4).
void prepareLoopHost(const fs::path& dir) {
  std::ofstream(dir / "loop.asm") << kLoop;
  const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", "loop.asm"}, dir);
  ASSERT_EQ(a.status, 0) << a.out << a.err;
  const auto l = RunIn({kztest::tool_path("objlink"), "-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                        "-o", "loop.abs", "-sc", "P=0x2000", "loop.obj"},
                       dir);
  ASSERT_EQ(l.status, 0) << l.out << l.err;
  fs::create_directories(dir / "moved");
  std::ofstream(dir / "moved" / "loop.asm") << kLoop;
  std::ofstream(dir / "sim.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  std::ofstream(dir / "prepare.PRC") << "LOAD loop.abs\nSET REGISTER PC = main\nSET BREAK done\n";
}

// A source file the debug information names but that is not found: error
// 286 with the name, then the file dialog; the folder chosen opens it.
TEST(DbgmodInHost, MissingSourceAsksForItsFolder) {
  const fs::path dir = prepareHost("host-ask");
  prepareLoopHost(dir);
  fs::remove(dir / "loop.asm");
  std::ofstream(dir / "ask.probe") << "debug sup " + (dir / "sim.sup").string() + "\n"
      "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
      "dialog type 1152 " + (dir / "moved" / "loop.asm").string() + "; ok\nmodal\n"
      "key F5\ndebug wait\nsrcwin state\ndebug end\n";
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"QT_QPA_PLATFORM=offscreen", "KZSUITE_HELD_KEYS", "LANG=ja_JP.UTF-8", "LC_ALL=ja_JP.UTF-8"};
  const auto r = runHost(
      {kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string(), (dir / "ask.probe").string()}, o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The error is a message box of the IDE, not a line on the error output:
  // shown once the run has stopped, which may be while F5 is still being
  // handled or during the wait.
  const std::string out = WithoutFakeLog(r.out);
  const size_t box = out.find("box OK \"*** E4130S: 現在の位置を表示するソースウィンドウがオープンできません。 "
                              "\\\" (loop.asm)\\\"\" -> OK\n");
  ASSERT_NE(box, std::string::npos) << r.out;
  EXPECT_LT(out.find("> key F5\n"), box) << r.out;
  EXPECT_LT(box, out.find("> srcwin state\n")) << r.out;
  EXPECT_EQ(r.err.find("現在の位置を表示するソースウィンドウがオープンできません"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("> srcwin state\nsource \"" + (dir / "moved" / "loop.asm").string() +
                       "\" lines 7 width 33 mode 2 top 1.0 caret 4.0\n"),
            std::string::npos)
      << r.out;
  // The IDE's modules hear of the opened file.
  EXPECT_NE(r.out.find("fake cmn YciCmnUpdateDebuggerInfo 2 "), std::string::npos) << r.out;
}

// The folder question that no step answers: closed after the probe's modal
// limit, named, and the line that showed it fails; the script runs on.
TEST(DbgmodInHost, UnansweredFolderQuestionFailsItsLineWithinTheLimit) {
  const fs::path dir = prepareHost("host-unanswered");
  prepareLoopHost(dir);
  fs::remove(dir / "loop.asm");
  std::ofstream(dir / "ask.probe") << "debug sup " + (dir / "sim.sup").string() + "\n"
      "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
      "key F5\ndebug wait\nsrcwin state\ndebug end\n";
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"QT_QPA_PLATFORM=offscreen", "KZSUITE_HELD_KEYS"};
  const auto r = runHost({kztest::aid_path("ideprobe"), "--modal-limit", "300", "--registry",
                          (dir / "reg").string(), (dir / "ask.probe").string()},
                         o);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("ideprobe: dialog "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" not answered within 300 ms: closed"), std::string::npos) << r.err;
  // Named by what it is (this one has no id and no title: its class).
  EXPECT_NE(r.err.find("ideprobe: dialog CFileReferDlg not answered"), std::string::npos) << r.err;
  const size_t failed = r.out.find(" not answered: closed\n");
  ASSERT_NE(failed, std::string::npos) << r.out;
  // The lines after it ran.
  EXPECT_NE(r.out.find("> srcwin state\n", failed), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> debug end\n", failed), std::string::npos) << r.out;
}

// A quoted step text is one word, ';' and all: the folder "moved;x" reaches
// the file dialog whole.
TEST(DbgmodInHost, QuotedStepTextKeepsItsSemicolon) {
  const fs::path dir = prepareHost("host-semicolon");
  prepareLoopHost(dir);
  fs::remove(dir / "loop.asm");
  fs::create_directories(dir / "moved;x");
  fs::copy_file(dir / "moved" / "loop.asm", dir / "moved;x" / "loop.asm");
  const std::string path = (dir / "moved;x" / "loop.asm").string();
  std::ofstream(dir / "ask.probe") << "debug sup " + (dir / "sim.sup").string() + "\n"
      "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
      "dialog type 1152 \"" + path + "\"; ok\nmodal\n"
      "key F5\ndebug wait\nsrcwin state\ndebug end\n";
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"QT_QPA_PLATFORM=offscreen", "KZSUITE_HELD_KEYS"};
  const auto r = runHost(
      {kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string(), (dir / "ask.probe").string()}, o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("> srcwin state\nsource \"" + path + "\" lines 7 "), std::string::npos) << r.out;
}

// With "Source Display Mode" off a missing file asks nothing: the stop's
// line goes to the disassembly window, which shows the line's code; texts
// dropped on it move it; its pop-up's items run; keys move its caret.
TEST(DbgmodInHost, MissingSourceWithDisplayModeOffShowsTheLineInTheDisassembly) {
  const fs::path dir = prepareHost("host-noask");
  prepareLoopHost(dir);
  fs::remove(dir / "loop.asm");
  std::ofstream(dir / "noask.probe") << "debug sup " + (dir / "sim.sup").string() + "\n"
      "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
      "dbgop DoToggleEmptySource flags=2 w2=0\n"
      "key F5\ndebug wait\nsrcwin state\nview 0x1002 size 44 3\nview 0x1002 dump\n"
      // Dropped texts: an address expression, a label, nothing, an unknown name.
      "view 0x1002 drop  1FFE+2 \nview 0x1002 dump\nview 0x1002 drop twice\nview 0x1002 dump\n"
      "view 0x1002 drop\nview 0x1002 drop nosuch\n"
      // The pop-up: its items; an item toggles the activation; jump through it.
      "view 0x1002 rclick\nview 0x1002 rclick 35409\nview 0x1002 rclick\n"
      "dialog text 2569; cancel\nmodal\nview 0x1002 rclick 35318\n"
      // Keys: down on the last row scrolls, up on the first too.
      "view 0x1002 key down\nview 0x1002 dump\nview 0x1002 key up 3\nview 0x1002 dump\n"
      // The dump to the command window.
      "window query 0x1002 18\ncmdwin\ndebug end\n";
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"QT_QPA_PLATFORM=offscreen", "KZSUITE_HELD_KEYS", "LANG=ja_JP.UTF-8", "LC_ALL=ja_JP.UTF-8"};
  const auto r = runHost(
      {kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string(), (dir / "noask.probe").string()}, o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err.find("現在の位置を表示するソースウィンドウがオープンできません"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("> srcwin state\nsource "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("fake cmn YciCmnUpdateDebuggerInfo 2 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> srcwin state\nnone\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("| Caret(0:0)\n| \n| *E:00002002: E0FF             BRA      loop"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("drop 1\n> view 0x1002 dump\n| Width:44,Column:3\n| Caret(0:0)\n| \n"
                       "|   :00002000: 9FA0             NOP"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("> view 0x1002 drop twice\ndrop 1\n> view 0x1002 dump\n| Width:44,Column:3\n| Caret(0:2)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("> view 0x1002 drop\ndrop 0\n> view 0x1002 drop nosuch\n"
                       "box OK \"*** E4017S: シンボルが見つかりません。 \" -> OK\ndrop -1\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("> view 0x1002 rclick\nitem 35307 \"ﾗｲﾝｱｾﾝﾌﾞﾙ...\" enabled\nitem 35318 \"ｼﾞｬﾝﾌﾟ...\" enabled\n"
                       "item 35402 \"ｶﾚﾝﾄPC移動\" enabled\nitem 35567 \"ﾌﾞﾚｰｸ設定・解除\" enabled\n"
                       "item 35581 \"ﾌﾞﾚｰｸ有効・無効\" enabled\nitem 35561 \"ﾌﾞﾚｰｸ...\" enabled\n"
                       "item 35437 \"ｳｫｯﾁ...\" enabled\nitem 35610 \"ｺｰﾙｽﾀｯｸ...\" enabled\n"
                       "item 35409 \"停止時にｱｸﾃｨﾌﾞ\" enabled checked\nitem 34003 \"閉じる(&C)\" enabled\n"
                       "> view 0x1002 rclick 35409\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("item 35409 \"停止時にｱｸﾃｨﾌﾞ\" enabled\nitem 34003"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> view 0x1002 rclick 35318\ndialog 2021 \"ｼﾞｬﾝﾌﾟ\"\ntext 2569 \"00002004\"\n"), std::string::npos)
      << r.out;
  const size_t lines = r.out.find("> cmdwin\n", r.out.find("> window query 0x1002 18\n"));
  ASSERT_NE(lines, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("| Width:44,Column:3\n| Caret(0:0)\n", lines), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> view 0x1002 key down\n> view 0x1002 dump\n| Width:44,Column:3\n| Caret(0:2)\n| \n"
                       "| *E:00002002: E0FF             BRA      loop\\don\n|   :00002004: C074             LDI:8    #07,R4\n"
                       "|   :00002006: 9720             RET      \n> view 0x1002 key up 3\n> view 0x1002 dump\n"
                       "| Width:44,Column:3\n| Caret(0:0)\n| \n|   :00002000: 9FA0             NOP      \n"),
            std::string::npos)
      << r.out;
}

// The jump dialog, the edit-property sheet and the line assembler, run by
// their menu commands on simlink (in Japanese); under Xvfb each dialog is
// saved as a screenshot.
TEST(DbgmodInHost, JumpPropertyAndLineAssembleDialogs) {
  const fs::path dir = prepareHost("host-dlg");
  prepareLoopHost(dir);
  const std::string shots = dir.string() + "/";
  const std::string script =
      "debug sup " + (dir / "sim.sup").string() + "\n"
      "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
      "key F5\ndebug wait\nview 0x2000 focus\n"
      // From the source window: the line kind; each kind keeps its value.
      "dialog items 2567; text 2569; state 2565; type 2569 120; type 2567 ｱﾄﾞﾚｽ; text 2569; state 2565; "
      "type 2567 行番号; text 2569; shot " + shots + "jump.png; ok; type 2569 3; ok\n"
      "modal\ndbgop DoDlgJumpSource\nsrcwin state\n"
      // From the disassembly: the address kind and window.
      "view 0x1002 goto 2000\nview 0x1002 focus\n"
      "dialog text 2569; items 2565; type 2569 2004; ok\nmodal\ndbgop DoEditJump\nview 0x1002 size 44 2\n"
      "view 0x1002 dump\n"
      // The source page: a missing file answers 286; a directory with the
      // file reopens it at the caret line.
      "view 0x2000 focus\n"
      "dialog items 2706; text 2701; text 2708; shot " + shots + "property.png; type 2703 " + shots +
      "nowhere/; ok; type 2703 " + shots + "moved; ok\nmodal\ndbgop DoEditProperty\nsrcwin state\n"
      // The line assembler: an unchanged line steps on, a typed address
      // only shows, a bad mnemonic keeps the address, a new one is written.
      "dbgop DoLineAssembleDialog\n"
      "modeless 2120 text 2651; text 2653; text 2654; shot " + shots + "lineasm.png; click 2655; text 2651; text 2653\n"
      "modeless 2120 type 2651 2000; click 2655; text 2651; text 2653\n"
      "modeless 2120 type 2653 FOO R1; click 2655; text 2651; text 2653\n"
      "modeless 2120 type 2651 2002; focus 2653; text 2653; type 2653 NOP; click 2655; text 2651; "
      "type 2651 2002; focus 2653; text 2653; text 2654; close\n"
      "debug end\n";
  std::ofstream(dir / "dlg.probe") << script;
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"KZSUITE_HELD_KEYS", "QT_QPA_PLATFORM", "LANG=ja_JP.UTF-8", "LC_ALL=ja_JP.UTF-8"};
  std::vector<std::string> argv = {kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string(),
                                   (dir / "dlg.probe").string()};
  if (fs::exists("/usr/bin/xvfb-run"))
    argv.insert(argv.begin(), {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x900x24", "env", "QT_QPA_PLATFORM=xcb"});
  else o.env.push_back("QT_QPA_PLATFORM=offscreen");
  const auto r = runHost(argv, o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto has = [&](const std::string& text) { return r.out.find(text) != std::string::npos; };
  EXPECT_TRUE(has("dialog 2021 \"ｼﾞｬﾝﾌﾟ\"\nitem \"行番号\" selected\nitem \"ｱﾄﾞﾚｽ\"\n")) << r.out;
  EXPECT_TRUE(has("text 2569 \"4\"\nstate 2565 greyed\ntext 2569 \"00002002\"\nstate 2565 enabled\n"
                  "text 2569 \"120\"\n")) << r.out;
  // Line 120 is shown by no window: error 19 in a message box over the
  // dialog, which stays; line 3 moves the caret.
  EXPECT_TRUE(has("text 2569 \"120\"\nbox OK \"*** E4019S: 行番号が見つかりません。 \" -> OK\nstill open\n")) << r.out;
  EXPECT_TRUE(has("> srcwin state\nsource \"" + shots + "loop.asm\" lines 7 width 33 mode 2 top 1.0 caret 3.0\n"))
      << r.out;
  EXPECT_TRUE(has("text 2569 \"00002000\"\nitem \"ｿｰｽ\"\nitem \"逆ｱｾﾝﾌﾞﾙ\" selected\n")) << r.out;
  EXPECT_TRUE(has("dbgop DoEditJump 0 ")) << r.out;
  // The caret on 2004 (its third row).
  EXPECT_TRUE(has("> view 0x1002 dump\n| Width:44,Column:2\n| Caret(0:2)\n| \n|   :00002000: ")) << r.out;
  // The source page.
  EXPECT_TRUE(has("sheet \"ｿｰｽﾌｧｲﾙ\"\npage 2124 \"一般\"\ndialog 2124 \"ｿｰｽﾌｧｲﾙ\"\nitem \"D'4\"\n"
                  "item \"D'8\" selected\ntext 2701 \"loop.asm\"\ntext 2708 \"100 ﾊﾞｲﾄ\"\n")) << r.out;
  EXPECT_TRUE(has("ﾊﾞｲﾄ\"\nbox OK \"*** E4130S: 現在の位置を表示するソースウィンドウがオープンできません。 \" -> OK\n"
                  "still open\n")) << r.out;
  EXPECT_TRUE(has("source \"" + shots + "moved/loop.asm\" lines 7 width 33 mode 2 top 1.0 caret 3.0\n")) << r.out;
  // The line assembler.
  EXPECT_TRUE(has("text 2651 \"H'00002000\"\ntext 2653 \"NOP\"\ntext 2654 \"ｺｰﾄﾞﾃﾞｰﾀ:9FA0\"\n"
                  "text 2651 \"H'00002002\"\ntext 2653 \"BRA      loop\\\\done\"\n")) << r.out;
  EXPECT_TRUE(has("type 2651 2000; click 2655; text 2651; text 2653\nmodeless 2120 \"ﾗｲﾝｱｾﾝﾌﾞﾙ\"\ntext 2651 \"H'00002000\"\ntext 2653 \"NOP\"\n"))
      << r.out;
  const size_t bad = r.out.find("> modeless 2120 type 2653 FOO R1");
  ASSERT_NE(bad, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("box OK \"*** E4003S: 文法に誤りがあります。 \" -> OK\ntext 2651 \"H'00002000\"\ntext 2653 \"FOO R1\"\n",
                       bad),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(has("text 2653 \"BRA      loop\\\\done\"\ntext 2651 \"H'00002004\"\ntext 2653 \"NOP\"\n"
                  "text 2654 \"ｺｰﾄﾞﾃﾞｰﾀ:9FA0\"\n")) << r.out;
}

// The source view's input: caret keys (Down stays on the last line), Shift
// selections, a mouse drag, a word by double click, the pop-up menu 2374
// after a right click, a second pane starting where the first is, a search
// across a line end, replace changing no text, and the window dump (query
// 18) in the command window.
TEST(DbgmodInHost, SourceWindowInput) {
  const fs::path dir = prepareHost("host-input");
  prepareLoopHost(dir);
  std::ofstream(dir / "again.PRC") << "SET REGISTER PC = main\n";
  const auto r = runProbe(dir, "debug sup " + (dir / "sim.sup").string() + "\n"
      "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
      "key F5\ndebug wait\nview 0x2000 size 40 5\nview 0x2000 focus\n"
      "view 0x2000 key down 10\nview 0x2000 dump\n"
      "view 0x2000 key up 2\nview 0x2000 key right 9\nview 0x2000 key shift+right 3\nview 0x2000 dump\n"
      "view 0x2000 key left\nview 0x2000 dump\n"
      "view 0x2000 key pageup\nview 0x2000 press 12 1\nview 0x2000 drag 18 2\nview 0x2000 release 18 2\n"
      "view 0x2000 dump\nview 0x2000 dblclick 13 2\nview 0x2000 dump\n"
      "view 0x2000 rclick 13 0\nview 0x2000 dump\n"
      "srcwin find \"NOPdone\"\nview 0x2000 dump\n"
      "view 0x2000 replaceall \"o\" \"x\"\nview 0x2000 replace \"NOP\" \"x\"\nview 0x2000 dump\n"
      "view 0x2000 split 2\nview 0x2000:2 dump\n"
      "cmdwin\nwindow query 0x2000 18\ncmdwin\n"
      "view 0x2000 split 0\nview 0x2000 size 40 5\n"
      "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "again").string() + "\"\nwindow update 0x2000 7\n"
      "view 0x2000 dump\ndbgop DoStepIntoWait\nview 0x2000 dump\n"
      "debug end\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto has = [&](const std::string& text) { return r.out.find(text) != std::string::npos; };
  const std::string head = "| Width:40,Column:5\n";
  const std::string top = "|         1:         .PROGRAM loop\n|         2:         .SECTION P,CODE,ALIGN=2\n"
                          "|   :     3: main:   NOP\n| *E:     4: done:   BRA done\n|   :     5: twice:  LDI:8 #7,R4\n";
  const std::string bottom = "|   :     3: main:   NOP\n| *E:     4: done:   BRA done\n|   :     5: twice:  LDI:8 #7,R4\n"
                             "|   :     6:         RET\n|         7:         .END main\n";
  // Down from line 4 stops on the last line, which the view scrolls to.
  EXPECT_TRUE(has("> view 0x2000 key down 10\n> view 0x2000 dump\n" + head + "| Caret(0:4)\n" + bottom)) << r.out;
  // Shift+Right selects "wic" of "twice"; Left drops it, moving from its start.
  EXPECT_TRUE(has("> view 0x2000 dump\n" + head + "| Caret(12:2)Select(9:2)-(12:2)\n" + bottom)) << r.out;
  EXPECT_TRUE(has("> view 0x2000 key left\n> view 0x2000 dump\n" + head + "| Caret(8:2)\n" + bottom)) << r.out;
  // A drag from line 2 to line 3; the word "main" by double click; a right
  // click outside the selection moves the caret and opens the menu.
  EXPECT_TRUE(has("> view 0x2000 release 18 2\n> view 0x2000 dump\n" + head + "| Caret(14:2)Select(8:1)-(13:2)\n" +
                  top)) << r.out;
  EXPECT_TRUE(has("> view 0x2000 dblclick 13 2\n> view 0x2000 dump\n" + head + "| Caret(12:2)Select(8:2)-(12:2)\n" +
                  top)) << r.out;
  EXPECT_TRUE(has("item 34013 \"Edit\" greyed\nitem 35307 \"Line assemble...\" enabled\n")) << r.out;
  EXPECT_TRUE(has("item 35405 \"Mixed display\" enabled\nitem 35409 \"Activate on stop\" enabled checked\n"
                  "item 34003 \"&Close\" enabled\n> view 0x2000 dump\n" + head + "| Caret(9:0)\n")) << r.out;
  // A match across the end of line 3: the selection spans both lines.
  EXPECT_TRUE(has("> srcwin find \"NOPdone\"\nstatus \"Found\"\n> view 0x2000 dump\n" + head +
                  "| Caret(16:2)Select(16:2)-(12:3)\n" + top)) << r.out;
  // Replace searches (from the selection: "O", "o", "o"), and the text
  // stays as it was.
  EXPECT_TRUE(has("> view 0x2000 replaceall \"o\" \"x\"\nfound 3\n")) << r.out;
  EXPECT_TRUE(has("> view 0x2000 replace \"NOP\" \"x\"\n> view 0x2000 dump\n")) << r.out;
  EXPECT_NE(r.out.find("|   :     3: main:   NOP\n| *E:     4: done:   BRA done\n", r.out.find("> view 0x2000 replace ")),
            std::string::npos) << r.out;
  // The second pane starts at the first one's position.
  EXPECT_TRUE(has("> view 0x2000 split 2\nsplit 1\n")) << r.out;
  EXPECT_TRUE(has("> view 0x2000:2 dump\n| Width:40,Column:2\n| Caret(21:3)Select(21:3)-(22:3)\n"
                  "|         1:         .PROGRAM loop\n")) << r.out;
  // The dump of both panes in the command window.
  const size_t dump = r.out.find("> window query 0x2000 18\n");
  ASSERT_NE(dump, std::string::npos) << r.out;
  const size_t lines = r.out.find("> cmdwin\n", dump);
  EXPECT_NE(r.out.find("| Width:40,Column:", lines), std::string::npos) << r.out;
  const size_t second = r.out.find("| Width:40,Column:", r.out.find("| Width:40,Column:", lines) + 1);
  EXPECT_NE(second, std::string::npos) << r.out;
  EXPECT_LT(second, r.out.find("> debug end", lines)) << r.out;
  // A step moves the arrow by itself (the run's stop tells the windows).
  const size_t step = r.out.find("> dbgop DoStepIntoWait\n");
  ASSERT_NE(step, std::string::npos) << r.out;
  EXPECT_NE(r.out.rfind("| * :     3: main:   NOP\n|  E:     4: done:   BRA done\n", step), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("|   :     3: main:   NOP\n| *E:     4: done:   BRA done\n", step), std::string::npos) << r.out;
}

// Source bookmarks: toggled at the caret ("B" in the dump, the store's
// labels and anchors), next and previous across the files in the store's
// order, skipping a file no window can show, wrapping once.
TEST(DbgmodInHost, SourceBookmarksAcrossFiles) {
  const fs::path dir = prepareHost("host-marks");
  std::ofstream(dir / "loop.asm") << kLoop;
  std::ofstream(dir / "sub.asm") << "\t.PROGRAM sub\n\t.SECTION Q,CODE,ALIGN=2\nsub:\tNOP\n\tRET\n\t.END\n";
  for (const char* f : {"loop.asm", "sub.asm"}) {
    const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", f}, dir);
    ASSERT_EQ(a.status, 0) << a.out << a.err;
  }
  const auto l = RunIn({kztest::tool_path("objlink"), "-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                        "-o", "loop.abs", "-sc", "P=0x2000,Q=0x3000", "loop.obj", "sub.obj"},
                       dir);
  ASSERT_EQ(l.status, 0) << l.out << l.err;
  // A bookmark of a file that is not there sorts between the two.
  // The names are the session's (from the setup file's folder).
  const std::string at = dir.string() + "/";
  std::ofstream(dir / "sim.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n"
                                    "[Book Mark]\r\nBookMarkSrc0=gone,,1," + at + "m_gone.asm\r\n";
  std::ofstream(dir / "prepare.PRC") << "LOAD loop.abs\nSET REGISTER PC = main\nSET BREAK done\n";
  const auto r = runProbe(dir, "debug sup " + (dir / "sim.sup").string() + "\n"
      "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
      // The command window its lines opened makes room for the source window.
      "window close 0x1007\n"
      "key F5\ndebug wait\nview 0x2000 focus\ndbgop DoEditBookMarkSet\nview 0x2000 key up 2\n"
      "dbgop DoEditBookMarkSet\nview 0x2000 size 40 7\nview 0x2000 dump\n"
      "view 0x2000 goto 3000\nview 0x2000 focus\ndbgop DoEditBookMarkSet\ndebmarks\n"
      "view 0x2000:loop.asm focus\n"
      "dbgop DoEditBookMarkNext\nsrcwin state\ndbgop DoEditBookMarkNext\nsrcwin state\n"
      "dbgop DoEditBookMarkNext\nsrcwin state\n"
      "dbgop DoEditBookMarkNext flags=0x20 w8=0\nsrcwin state\ndbgop DoEditBookMarkNext flags=0x20 w8=0\nsrcwin state\n"
      "dbgop DoEditBookMarkSet\ndebmarks\ndebug end\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto has = [&](const std::string& text) { return r.out.find(text) != std::string::npos; };
  EXPECT_TRUE(has("| Caret(0:1)\n|         1:         .PROGRAM loop\n|    B     2:         .SECTION P,CODE,ALIGN=2\n"
                  "|   :     3: main:   NOP\n| *E:B     4: done:   BRA done\n")) << r.out;
  EXPECT_TRUE(has("> debmarks\nsrc \"loop.asm$2\" \"" + at + "loop.asm\" 2 \"\"\nsrc \"done\" \"" + at +
                  "loop.asm\" 4 \"done\"\nsrc \"gone\" \"" + at + "m_gone.asm\" 1 \"\"\nsrc \"sub\" \"" + at +
                  "sub.asm\" 3 \"sub\"\n"))
      << r.out;
  // Next: line 4, then sub.asm (m_gone.asm skipped), then round to line 2;
  // previous: round to sub.asm, then line 4.
  const std::string state = "> srcwin state\nsource ";
  const size_t a = r.out.find(state + "\"" + at + "loop.asm\" lines 7 width 33 mode 2 top 2.0 caret 4.0\n");
  ASSERT_NE(a, std::string::npos) << r.out;
  const size_t b = r.out.find(state + "\"" + at + "sub.asm\" lines 5 width 33 mode 2 top 1.0 caret 3.0\n", a);
  ASSERT_NE(b, std::string::npos) << r.out;
  const size_t c = r.out.find(state + "\"" + at + "loop.asm\" lines 7 width 33 mode 2 top 1.0 caret 2.0\n", b);
  ASSERT_NE(c, std::string::npos) << r.out;
  const size_t d = r.out.find(state + "\"" + at + "sub.asm\" lines 5 width 33 mode 2 top 1.0 caret 3.0\n", c);
  ASSERT_NE(d, std::string::npos) << r.out;
  EXPECT_NE(r.out.find(state + "\"" + at + "loop.asm\" lines 7 width 33 mode 2 top 2.0 caret 4.0\n", d), std::string::npos)
      << r.out;
  // The toggle on a bookmarked line removes it.
  EXPECT_TRUE(has("> debmarks\nsrc \"loop.asm$2\" \"" + at + "loop.asm\" 2 \"\"\nsrc \"gone\" \"" + at +
                  "m_gone.asm\" 1 \"\"\nsrc \"sub\" \"" + at + "sub.asm\" 3 \"sub\"\n> debug end"))
      << r.out;
}

}  // namespace

namespace {

// The memory dialogs over the real memory window on simlink: the sheet's
// fields from the window, a fill shown in it, a search hit selected in it,
// the memory edit dialog's write, a compare whose first bytes differ
// splitting it in two panes; the picture of the split window with a mark
// and the stored byte, beside the register window (Xvfb when present).
TEST(DbgmodInHost, MemoryDialogsSteerTheMemoryWindow) {
  const fs::path dir = prepareHost("host-memdlg");
  prepareMemProgram(dir, "LOAD mw.abs\nSET MAP 2000..2FFF\nSET MAP 400000..403FFF\nSET REGISTER PC = main\n");
  if (HasFatalFailure()) return;
  const bool xvfb = fs::exists("/usr/bin/xvfb-run");
  const std::string script =
      "debug sup " + (dir / "sim.sup").string() + "\n"
      "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
      "view 0x1004 goto 400000\nview 0x1004 move 0 0\nview 0x1004 size 46 18\nview 0x1004 display 1 1 8\n"
      // The sheet's fields come from the window; a halfword fill shows in it.
      "debdialog text 3101; text 3103; page 1; text 3110; cancel\ncommand 35430\n"
      "debdialog pick 3105 1; type 3101 400010; type 3103 400017; type 3107 1,2; ok\ncommand 35431\n"
      "view 0x1004 dump\n"
      // The search finds the second halfword's low byte and selects it.
      "dbgop DoMemorySearchDialog\n"
      "modeless 2140 pick 2805 0; type 2801 400010; type 2803 40001F; type 2807 2; click 2811; close\n"
      "view 0x1004 caret\n"
      // The memory edit dialog writes a word and moves on.
      "dbgop DoMemoryEditDialog\n"
      "modeless 2143 type 2824 400020; pick 2828 2; type 2826 H'11223344; click 2829; text 2824; close\n"
      "view 0x1004 dump\n"
      // A mark, three steps (the program stores a byte), then a compare
      // with a first-byte difference splits the window.
      "view 0x1004 select 400008 40000B\nview 0x1004 mark\n"
      "command 35552\ndebug wait\ncommand 35552\ndebug wait\ncommand 35552\ndebug wait\n"
      "dbgop DoMemoryCompareDialog\n"
      "modeless 2141 type 2813 400000; type 2815 40000F; type 2817 400200; check 2818 1; click 2819; close\n"
      "window state 0x1004\n"
      "view 0x1004 caret\nview 0x1004:2 caret\n"
      "window open 0x1003\nview 0x1003 size 42 13\nview 0x1003 move 560 0\nview 0x2000 move 560 340\n" +
      (xvfb ? "shot " + (dir / "memory.png").string() + "\n" : std::string()) + "debug end\n";
  const auto r = runProbeOnScreen(dir, script, xvfb);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  auto has = [&](const std::string& text) { return r.out.find(text) != std::string::npos; };
  // The fill and copy pages start at the window's address; the fill shows.
  EXPECT_TRUE(has("text 3101 \"H'00400000\"\n")) << r.out;
  EXPECT_TRUE(has("text 3110 \"H'00400000\"\n")) << r.out;
  EXPECT_TRUE(has("| 00400010  00 01 00 02 00 01 00 02 ")) << r.out;
  // The search hit is the window's selection.
  EXPECT_TRUE(has("> view 0x1004 caret\ncaret 1 00400013 0 top 00400000 unit 1 bytes 8 select 1 00400013 00400013 "))
      << r.out;
  // The edit dialog wrote the word (shown) and moved on by it.
  EXPECT_TRUE(has("text 2824 \"H'00400024\"\n")) << r.out;
  EXPECT_TRUE(has("| 00400020  11 22 33 44 00 00 00 00 ")) << r.out;
  // The compare's first-byte difference: two panes (flags 69), each with its
  // start selected.
  EXPECT_TRUE(has("\nmemstate 45 ")) << r.out;
  EXPECT_TRUE(has("> view 0x1004 caret\ncaret 1 00400000 0 top 00400000 unit 1 bytes 8 select 1 00400000 00400000 "))
      << r.out;
  EXPECT_TRUE(has("> view 0x1004:2 caret\ncaret 1 00400200 ")) << r.out;
  if (xvfb) {
    EXPECT_TRUE(fs::exists(dir / "memory.png")) << r.out;
  }
}

}  // namespace

// The host's File, Window and Help commands and the entries of the Edit
// menu reach the debugger's windows during a session on simlink: a memory
// mark set over the selection by the Edit menu (through the common
// module), the pop-up's "add bookmark" over it, the About lines, Save All
// (the setup file) and Close All.
TEST(DbgmodInHost, HostCommandsReachTheDebuggersWindows) {
  const fs::path dir = prepareHost("host-entries");
  {
    // The real common module: the Edit menu's bookmark command goes through
    // its fan-out.
    kzsettings::Registry reg((dir / "reg").string());
    const std::string root = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\";
    ASSERT_EQ(reg.set(kzsettings::Root::current_user, root + "AddinDLL\\Common", "PathName",
                      kzsettings::Value::sz(kztest::tool_path("cmnmod.so"))),
              kzsettings::Status::ok);
    ASSERT_EQ(reg.set(kzsettings::Root::current_user, root + "Common", "YiiEdCheckVer", kzsettings::Value::dword(0)),
              kzsettings::Status::ok);
  }
  prepareMemProgram(dir, "LOAD mw.abs\nSET MAP 2000..2FFF\nSET MAP 400000..4000FF\nSET REGISTER PC = main\n");
  if (HasFatalFailure()) return;
  const std::string script =
      "debug sup " + (dir / "sim.sup").string() + "\n"
      "dbgop DoRunProcedureFile flags=1 text=\"" + (dir / "prepare").string() + "\"\n"
      "window open 0x1004\n"
      "view 0x1004 goto 400000\nview 0x1004 focus\nview 0x1004 select 400004 400007\n"
      "call 6:EditBookMarkSet 0 0\n"
      "command 33148\n"
      "debmarks\n"
      "view 0x1004 select 400008 40000B\n"
      "debdialog text 2761; text 2762; cancel\n"
      "window command 0x1004 35533\n"
      "call 6:GetAboutMsgCount\n"
      "call 6:GetAboutMsg -1 buf:2049\n"
      "call 6:GetAboutMsg 0 buf:2049\n"
      "file " + (dir / "sim.sup").string() + "\n"
      "command 33018\n"
      "file " + (dir / "sim.sup").string() + "\n"
      "children\n"
      "command 33518\n"
      "children\n"
      "debug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The mark over the selection (asked first, then set).
  EXPECT_NE(r.out.find("> call 6:EditBookMarkSet 0 0\nresult 1\n> command 33148\nhandled\n"
                       "> debmarks\nmem \"H'00400004\" 400004 400007 1 \"\"\n"),
            std::string::npos)
      << r.out;
  // The pop-up's "add bookmark" proposes the selected range.
  EXPECT_NE(r.out.find("debdialog 2131 \"Add bookmark\"\ntext 2761 \"H'00400008\"\ntext 2762 \"H'0040000B\"\n"),
            std::string::npos)
      << r.out;
  // About: the header and the simulator's four lines.
  EXPECT_NE(r.out.find("> call 6:GetAboutMsgCount\nresult 4\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("buf \"KZ Family Veltrix Dadurizev V"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("buf \"Debugger type        = Simulator Debugger\"\n"), std::string::npos) << r.out;
  // Save All writes the session's setup file, with the mark set above.
  const std::string sup = "> file " + (dir / "sim.sup").string() + "\n";
  const size_t before = r.out.find(sup), after = r.out.find(sup, before + 1);
  ASSERT_NE(after, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("BookMarkMem0=", before), r.out.find("BookMarkMem0=H'00400004,,1,H'00400004,H'00400007", after))
      << r.out;
  EXPECT_NE(r.out.find("BookMarkMem0=", before), std::string::npos) << r.out;
  // Close All closes the command, source and memory windows.
  EXPECT_NE(r.out.find("child 2 \"Memory\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> command 33518\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("handled\n> children\nno children\n"), std::string::npos) << r.out;
}

namespace {

// The loop program at H'1000 on simlink, prepared for the break sheet.
fs::path prepareBreakHost(const std::string& name) {
  const fs::path dir = prepareHost(name);
  std::ofstream(dir / "loop.asm") << kLoop;
  const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", "loop.asm"}, dir);
  EXPECT_EQ(a.status, 0) << a.out << a.err;
  const auto l = RunIn({kztest::tool_path("objlink"), "-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                        "-o", "loop.abs", "-sc", "P=0x1000", "loop.obj"},
                       dir);
  EXPECT_EQ(l.status, 0) << l.out << l.err;
  std::ofstream(dir / "sim.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  std::ofstream(dir / "prepare.PRC") << "LOAD loop.abs\n";
  return dir;
}

std::string breakSession(const fs::path& dir) {
  return "debug sup " + (dir / "sim.sup").string() + "\ndbgop DoRunProcedureFile flags=1 text=\"" +
         (dir / "prepare").string() + "\"\n";
}

// The script of pictures in a language, under Xvfb on a 1280 x 900 screen
// when there is one, else offscreen.
kztest::RunResult runShots(const fs::path& dir, const std::string& script, const std::string& language, bool xvfb) {
  std::ofstream(dir / "shots.probe") << script;
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"KZSUITE_HELD_KEYS", "QT_QPA_PLATFORM"};
  if (language == "ja") o.env.insert(o.env.end(), {"LANG=ja_JP.UTF-8", "LC_ALL=ja_JP.UTF-8"});
  else o.env.insert(o.env.end(), {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
  std::vector<std::string> argv = {kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string(),
                                   (dir / "shots.probe").string()};
  if (xvfb) argv.insert(argv.begin(), {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x900x24", "env", "QT_QPA_PLATFORM=xcb"});
  else o.env.push_back("QT_QPA_PLATFORM=offscreen");
  return runHost(argv, o);
}

// The code page on the simulator: set with a pass count, refused entries,
// the list's texts, the buttons' states, two rows at once, the jump.
TEST(BreakSheetInHost, SimulatorCodePage) {
  const fs::path dir = prepareBreakHost("brk-sim-code");
  const std::string script = breakSession(dir) +
      "debdialog brkpages; brkrows 3177; brkstate 3180; brkstate 3178; brkstate 3179; brkstate 3181; brkstate 5052; "
      "type 3171 \"\"; click 3174; type 3171 H'1000; type 3173 65536; click 3174; brkrows 3177; "
      "type 3173 3; click 3174; brkrows 3177; brkselect 3177 0; text 3171; text 3173; brkstate 5052; "
      "click 3179; brkrows 3177; type 3171 H'1002; type 3173 1; click 3174; brkselect 3177 0 1; brkstate 5052; "
      "click 3178; brkrows 3177; brkselect 3177 0 1; click 3179; brkrows 3177; brkselect 3177 1; click 5052; cancel\n"
      "command 35562\ncmdwin SHOW BREAK\nwindow list\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::string> inOrder = {
      "pages 2\npage 0 \"Code\" active\npage 1 \"Data\"\n",
      // An empty list greys every list button and the jump.
      "rows 3177 0\nbrkstate 3180 greyed shown \"Dele&te\"\nbrkstate 3178 greyed shown \"&Enable\"\n"
      "brkstate 3179 greyed shown \"&Disable\"\nbrkstate 3181 greyed shown \"Delete &all\"\n"
      "brkstate 5052 greyed shown \"&Jump\"\n",
      // No address, then a pass count past 65535: refused, nothing set.
      "box OK \"*** E4005S: Too few parameters. \" -> OK\nbox OK \"*** E4006S: A parameter is wrong. \" -> OK\n"
      "rows 3177 0\n",
      // Set with pass count 3; the row read back into the fields.
      "rows 3177 1\nrow 0 \"enable\" \"00001000\" \"    3(    0)\" \"main\"\ntext 3171 \"H'00001000\"\n"
      "text 3173 \"3\"\nbrkstate 5052 enabled shown \"&Jump\"\n",
      "row 0 \"disable\" \"00001000\" \"    3(    0)\" \"main\"\n",
      // Two rows selected: no jump; enable and disable act on both.
      "brkstate 5052 greyed shown \"&Jump\"\n",
      "row 0 \"enable\" \"00001000\" \"    3(    0)\" \"main\"\nrow 1 \"enable\" \"00001002\" \"    1(    0)\" \"done\"\n",
      "row 0 \"disable\" \"00001000\" \"    3(    0)\" \"main\"\nrow 1 \"disable\" \"00001002\" \"    1(    0)\" \"done\"\n",
      // The jump closed the sheet and shows the source.
      "handled\n",
      "|     1 disable 00001000     3(    0) loop\\main\n|     2 disable 00001002     1(    0) loop\\done\n",
      "window 0x2000 \"loop.asm\"",
  };
  expectInOrder(r.out, inOrder);
}

// The data page: the access boxes keep one on, the rows' access texts, the
// greyed detail button, the jump to the memory window.
TEST(BreakSheetInHost, SimulatorDataPage) {
  const fs::path dir = prepareBreakHost("brk-sim-data");
  const std::string script = breakSession(dir) + "window open 0x1004\n"
      "debdialog brkpages; brkstate 3190; check 3186 0; check 3185 0; brkstate 3185; brkstate 3186; "
      "type 3183 H'400000; click 3189; check 3186 1; check 3185 0; type 3183 H'400010; click 3189; brkrows 3192; "
      "brkselect 3192 1; text 3183; click 5052; cancel\n"
      "command 35563\nview 0x1004 dump\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::string> inOrder = {
      "page 1 \"Data\" active\nbrkstate 3190 greyed shown \"E&xtra settings...\"\n",
      // Read cleared while write is off comes on again.
      "brkstate 3185 enabled shown checked \"&Read\"\nbrkstate 3186 enabled shown unchecked \"&Write\"\n",
      "rows 3192 2\nrow 0 \"enable\" \"00400000\" \"read/     \" \"    1(    0)\" ",
      "row 1 \"enable\" \"00400010\" \"    /write\" \"    1(    0)\" ",
      "text 3183 \"H'00400010\"\nhandled\n",
      // The memory window shows the break's address.
      "| 00400010 ",
  };
  expectInOrder(r.out, inOrder);
}

// A script engine file in the folder and the probe's line that installs it.
std::string scriptEngine(const fs::path& dir, const std::string& name, const std::string& lines) {
  std::ofstream(dir / name) << lines;
  return "brk engine " + (dir / name).string() + "\n";
}

// Condition mode 1 on a running monitor-356 target: no delete-all; set
// only with hardware as the default kind; a software row locks its buttons.
TEST(BreakSheetInHost, RunningMonitor356LocksTheButtons) {
  const fs::path dir = prepareBreakHost("brk-kinds");
  const std::string locked = breakSession(dir) +
      scriptEngine(dir, "lock.eng", "type 2\nmonitor 356\ncondmode 1\nrunning 1\nenabled 35562\n"
                     "answer ubGetBreakCount 1\nout ubGetBreak 0x1000 0 0 1 0\n") +
      "debdialog brkselect 3177 0; brkstate 3181; brkstate 3174; brkstate 3180; cancel\nbrk open 35562\n" +
      scriptEngine(dir, "lock2.eng", "type 2\nmonitor 356\ncondmode 1\nrunning 1\nenabled 35562\nanswer ubIsBreakActive 1\n") +
      "debdialog brkstate 3181; brkstate 3174; cancel\nbrk open 35562\ndebug end\n";
  const auto l = runProbe(dir, locked);
  EXPECT_EQ(l.status, 0) << l.out << l.err;
  expectInOrder(l.out, {"brkstate 3181 greyed", "brkstate 3174 greyed", "brkstate 3180 greyed",
                        "brkstate 3181 greyed", "brkstate 3174 enabled"});
}

// The ROM patch dialog runs over the real engine: emulator_breaks_test.cpp.

// A sheet without pages on a stopped target is not shown (287). No
// back-end stops without a break page; the running case is the emulator
// road's.
TEST(BreakSheetInHost, SheetWithoutPages) {
  const fs::path dir = prepareBreakHost("brk-nopages");
  const std::string script = breakSession(dir) + scriptEngine(dir, "stop.eng", "type 1\n") + "brk open 35561\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {"box OK \"*** E4131S: ", "open 35561 0\n"});
}

// ---- The debug environment sheet ----

// The other pages and dialogs of the sheet run over the real engine:
// emulator_env_test.cpp.

// The memory map dialog on the simulator: an area set, a range cleared by
// an add without attribute, an end below the start refused.
TEST(EnvSheetInHost, MapDialogOnTheSimulator) {
  const fs::path dir = prepareBreakHost("env-map");
  const std::string script = breakSession(dir) +
      "debdialog type 3542 H'400000; type 3544 H'4000FF; check 3548 0; click 3549; brkrows 3552; "
      "type 3542 H'400010; type 3544 H'40001F; check 3546 0; check 3547 0; check 3548 0; click 3549; brkrows 3552; "
      "type 3542 H'500000; type 3544 H'4FFFFF; check 3546 1; click 3549; brkrows 3552; close\n"
      "env open 35700\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "debdialog 2253 \"Map settings\"",
      "row 3 \"00400000 .. 004000FF  read write\"\n",
      "row 3 \"00400000 .. 0040000F  read write\"\nrow 4 \"00400010 .. 0040001F  undefined\"\n"
      "row 5 \"00400020 .. 004000FF  read write\"\n",
      // Refused: the map unchanged.
      "box OK \"*** E4013S: ", "rows 3552 7\n", "open 35700 1\n",
  });
}

// The sheet's pages and the break dialogs under Xvfb in both languages, as
// pictures (a person looks at them); offscreen where there is no Xvfb.
TEST(BreakSheetInHost, Screenshots) {
  const bool xvfb = fs::exists("/usr/bin/xvfb-run");
  for (const char* language : {"en", "ja"}) {
    const fs::path dir = prepareBreakHost(std::string("brk-shots-") + language);
    const auto shot = [&](const std::string& name) { return "shot " + (dir / (name + ".png")).string(); };
    const std::string script = breakSession(dir) +
        "debdialog type 3171 H'1000; type 3173 3; click 3174; type 3171 H'1002; click 3174; " + shot("code") +
        "; page 1; type 3183 H'400000; click 3189; " + shot("data") + "; cancel\ncommand 35562\ndebug end\n";
    const auto r = runShots(dir, script, language, xvfb);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* name : {"code", "data"})
      EXPECT_GT(fs::exists(dir / (std::string(name) + ".png")) ? fs::file_size(dir / (std::string(name) + ".png")) : 0u,
                1000u)
          << language << " " << name << "\n" << r.out;
    if (std::string(language) == "ja") {
      EXPECT_NE(r.out.find("debdialog 8138 \"ﾌﾞﾚｰｸ\""), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.out.find("debdialog 8138 \"Break\""), std::string::npos) << r.out;
    }
  }
}

// ---- The trace settings sheet ----

// The trace settings sheet runs over the real engine: emulator_env_test.cpp.

// ---- The performance dialogs and windows ----

// The performance dialogs, sheet and window and the sequence sheet run
// over the real engine: emulator_analysis_test.cpp. No back-end fails to
// read its timer unit: the display dialog's "NONE" is shown over a refused
// read.
TEST(PerformanceDialogsInHost, DisplayShowsNoneWithoutATimerUnit) {
  const fs::path dir = prepareBreakHost("pfm-disp");
  const std::string none = breakSession(dir) +
      scriptEngine(dir, "none.eng", "type 0\nmonitor 356\nextra 1\nfail upGetTimeUnitText 275\n") +
      "debdialog text 3308; cancel\nanaopen 35474\ndebug end\n";
  const auto r = runProbe(dir, none);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("text 3308 \"NONE\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("box OK"), std::string::npos) << r.out;
}

// The sequencer window shows nothing and accepts every update.
TEST(PerformanceWindowInHost, SequencerWindowAcceptsUpdates) {
  const fs::path dir = prepareBreakHost("seq-window");
  const std::string script = breakSession(dir) + "window open 0x100e\nwindow update 0x100e 0\nwindow update 0x100e 12\n"
      "window update 0x100e 5\nwindow list\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {"window open 0x100e 1", "window update 0x100e 0\nanswer 1", "window update 0x100e 12\nanswer 1",
                        "window update 0x100e 5\nanswer 1", "window 0x100e \"Sequence\""});
}

// ---- The event sheet ----

// The parts of a data event the engine gives chip 96 (all but the data
// NOT flag, word 18).
const char* const kChip96Parts = "out utGetEventCapabilities 0 0 0 1 1 0 0 0 0 1 1 0 0 0 0 0 0 0 0 0 1 0 1 0 0 1\n";

// The data page on the chips no back-end gives (the emulator road covers
// 98, 99, 100, 354 and 356), their parts scripted: chip 96 hides the data
// NOT box alone; a chip without data events shows the error and empty
// lists.
TEST(EventSettingsInHost, DataPageFollowsTheChip) {
  const fs::path dir = prepareBreakHost("evt-chips");
  const char* const steps = "page 1; brkstate 3463; brkstate 3465; brkstate 3467; brkstate 3469; brkstate 3472; brkstate 3477";
  {
    const std::string script = breakSession(dir) + scriptEngine(dir, "chip.eng", std::string("type 0\nenabled 35600\nchip 96\n") + kChip96Parts) +
        "debdialog " + steps + "; cancel\nanaopen 35600\ndebug end\n";
    const auto r = runProbe(dir, script);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const int ids[] = {3463, 3465, 3467, 3469, 3472, 3477};
    const char* const expected = "111101";  // shown (1) or hidden (0)
    for (int i = 0; i < 6; ++i) {
      const size_t at = r.out.find("brkstate " + std::to_string(ids[i]) + " ");
      ASSERT_NE(at, std::string::npos) << r.out;
      const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
      EXPECT_EQ(line.find(" hidden") == std::string::npos, expected[i] == '1') << line;
    }
  }
  const std::string other = breakSession(dir) + scriptEngine(dir, "other.eng", "type 0\nenabled 35600\nchip 200\nfail utGetEventCapabilities 275\n") +
      "debdialog page 1; brkrows 3482; items 3458; items 3471; cancel\nanaopen 35600\ndebug end\n";
  const auto r = runProbe(dir, other);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {"box OK \"", "rows 3482 0\n", "open 35600 0"});
  // Neither the number combo nor the size combo is filled.
  const size_t rows = r.out.find("rows 3482 0\n");
  EXPECT_EQ(r.out.substr(rows, r.out.find("open 35600 0") - rows).find("item \""), std::string::npos) << r.out;
}

// A program with the kernel's task table (three tasks) and the debug data
// of its dispatch and system-call breaks, loaded on simlink.
fs::path prepareKernelHost(const std::string& name) {
  const fs::path dir = prepareBreakHost(name);
  std::string src = "\t.PROGRAM kbrk\n\t.SECTION P,CODE,ALIGN=2\nmain:\tNOP\ndone:\tBRA done\n"
                    "\t.SECTION D,DATA,ALIGN=4\n"
                    "\t.EXPORT R_Itsk,R_D_xbrsrc,R_D_xbrdes,R_D_sbrfnc,R_D_sbrtsk,R_D_brkflg2\n"
                    "R_Itsk:\t.HALF 3,24\n";
  for (int i = 1; i <= 3; ++i)
    src += "\t.WORD tcb" + std::to_string(i) + "\n\t.HALF " + std::to_string(i) + ",5\n\t.WORD 0,0,0,0\n";
  for (int i = 1; i <= 3; ++i) src += "tcb" + std::to_string(i) + ":\t.RES.W 11\n";
  src += "R_D_xbrsrc:\t.HALF H'77\nR_D_xbrdes:\t.HALF 0\nR_D_sbrfnc:\t.HALF 0\nR_D_sbrtsk:\t.HALF 0\n"
         "R_D_brkflg2:\t.HALF 0\n\t.END main\n";
  std::ofstream(dir / "kbrk.asm") << src;
  const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", "kbrk.asm"}, dir);
  EXPECT_EQ(a.status, 0) << a.out << a.err;
  const auto l = RunIn({kztest::tool_path("objlink"), "-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                        "-o", "kbrk.abs", "-sc", "P=0x1000,D=0x400000", "kbrk.obj"},
                       dir);
  EXPECT_EQ(l.status, 0) << l.out << l.err;
  std::ofstream(dir / "prepare.PRC") << "LOAD kbrk.abs\n";
  return dir;
}

// The kernel pages with no break kept: both 全てのﾀｽｸ on, the combos greyed
// with 100 ids, the ids 1, the state 無効, the jump greyed; 設定 with all
// sources writes source 0 and the destination into the kernel's data and
// sets its flag bit; an id above 65535 is refused with error 6; the
// system-call page lists the table and sends code 0 for all calls.
TEST(BreakSheetInHost, KernelPagesWriteTheKernelsBreakData) {
  const fs::path dir = prepareKernelHost("brk-kernel");
  const std::string script = breakSession(dir) +
      "debdialog brkpages; brkstate 3198; brkstate 3202; brkstate 3200; brkstate 3204; text 3200; brkstate 3207; "
      "brkstate 5052; check 3202 0; type 3204 70000; click 3208; type 3204 3; click 3206; click 3208; shot " +
      (dir / "taskpage.png").string() + "; page 1; cancel\n"
      "brk open 35564\n"
      "cmdwin SHOW XBREAK\ncmdwin DUMP/HALF R_D_xbrsrc..+9\n"
      "debdialog brkpages; brkstate 3210; brkstate 3212; items 3212; check 3214 0; type 3216 2; click 3220; shot " +
      (dir / "syscallpage.png").string() + "; cancel\n"
      "brk open 35565\ncmdwin SHOW SBREAK\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "pages 4\npage 0 \"Code\"\npage 1 \"Data\"\npage 2 \"Task dispatch\" active\npage 3 \"System call\"\n",
      "brkstate 3198 enabled shown checked \"&All tasks\"", "brkstate 3202 enabled shown checked",
      "brkstate 3200 greyed shown", "brkstate 3204 greyed shown", "text 3200 \"1\"",
      "brkstate 3207 enabled shown checked \"Di&sable\"", "brkstate 5052 greyed",
      "A parameter is wrong", "open 35564 ",
      "source task ID : ALL , destination task ID : 0003",
      // Source 0, destination 3, the flag word with bit value 2.
      "0000 0003 0000 0000 0002",
      "page 3 \"System call\" active", "brkstate 3210 enabled shown checked", "brkstate 3212 greyed",
      "item \"STA_TSK\" selected\n", "item \"REF_MPF\"\n",
      "system call : ALL , task ID: 0002",
  });
  // The system-call combo: the table's 57 names, one line each.
  const size_t from = r.out.find("brkstate 3212 greyed"), to = r.out.find("open 35565", from);
  ASSERT_NE(to, std::string::npos) << r.out;
  int names = 0;
  for (size_t i = r.out.find("\nitem \"", from); i < to; i = r.out.find("\nitem \"", i + 1)) ++names;
  EXPECT_EQ(names, 57) << r.out.substr(from, to - from);
}

// The object window from outside on simlink over a program with the
// kernel's objects: the selector, the tasks as SHOW OBJECT lists them, the
// reads of a kind switch, a double click under the rows, and PGET_BLK
// issued from the menu: refused while the I flag is clear, else the
// kernel's stub sees the call's registers and the result is shown.
TEST(ObjectWindowInHost, ListsMenuAndSystemCall) {
  const fs::path dir = prepareBreakHost("rtos-window");
  ASSERT_EQ(BuildSimProgram(dir, {{"kobj", KernelObjectsProgram("kobj")}}, "kobj", "P=0x1000,D=0x400000,V=0xFFEFC"), "");
  std::ofstream(dir / "prepare.PRC") << "LOAD kobj.abs\n";
  const std::string script = breakSession(dir) +
      "command 35490\nrtos kinds\nrtos dump\nrtos reads\nrtos kind 1\nrtos kind 0\nrtos reads\n"
      "cmdwin SHOW OBJECT /TSK\nrtos menu\nrtos command 35320\nrtos select 1\nrtos menu\n"
      "debdialog text 2909; cancel\nrtos command 35320\n"
      "debdialog type 2903 \"\"; ok; cancel\nrtos command 34014\n"
      "debdialog text 2909; text 2919; cancel\nrtos dblclick below\nrtos reads\n"
      "cmdwin SET REGISTER R4 = H'AAAA\n"
      "debdialog items 2901; text 2902; brkstate 2905; type 2903 3; type 2905 H'100; ok\nrtos command 34030\n"
      "cmdwin SET REGISTER PS = H'F0010\n"
      "debdialog type 2903 3; type 2905 H'100; shot " + (dir / "syscall_en.png").string() + "; ok\nrtos command 34030\n"
      "cmdwin DUMP/WORD seen..+15\nrtos kind 9\nwindow open 0x1008\nshot " + (dir / "objwnd_en.png").string() + "\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "item 0 \"Task\" selected\n", "item 9 \"Timeout queue\"\nitem 10 \"Timer handler queue\"\n",
      "kind 0 \"Task\"\nheading \"Task ID\" \"Task state\"\nrow 0 \"0001\" \"TTS_WAI|TTW_SLP\"\n"
      "row 1 \"0002\" \"TTS_WAI|TTW_DLY\"\nrow 2 \"0003\" \"TTS_WAI|TTW_SLP\"\n",
      "reads uoGetMaxTaskId=1 uoReadTask=3\n",
      // Back on tasks: only the highest id read.
      "reads uoGetMaxSemId=1 uoGetMaxTaskId=1 uoReadSemaphore=1\n",
      "[tskid]   0001      [status]  TTS_WAI|TTW_SLP\n", "[tskid]   0003      [status]  TTS_WAI|TTW_SLP\n",
      "popup \"Task\"\n  item 34014 \"STA_TSK...\" enabled\n",
      "item 34000 \"Monitoring\" enabled\n", "item 35320 \"Properties...\" greyed\n",
      "> rtos command 35320\ngreyed\n",
      // A selected row: the properties of the object.
      "item 35320 \"Properties...\" enabled\n", "debdialog 2161 ", "text 2909 \"0002\"",
      // An empty shown entry: error 5, the dialog stays.
      "debdialog 2160 ", "Too few parameters.", "still open\n",
      // Under the last row: the last task.
      "debdialog 2161 ", "text 2909 \"0003\"", "text 2919 \"TTS_WAI|TTW_SLP\"",
      // The properties and the double click: one task read each.
      "reads uoReadTask=2\n",
      "debdialog 2160 ", "item \"PGET_BLK\" selected", "text 2902 \"Memory pool &ID\"",
      "brkstate 2905 enabled shown",
      "A system call cannot be executed in this state.",
      "debdialog 2160 ",
      "blk = H'00002000",
      // R4 untouched, R5 the pool, R6 the size, R12 the negative code.
      "0000AAAA 00000003 00000100 FFFFFF98",
  });
}

// The window's requests, clicks and monitoring from outside: no rtos verb
// without the window; code 36 refreshes only with the monitoring on (its
// menu item checked); a font change reads no cached task; the properties
// need a selected row; a double click above the rows opens nothing, one on
// a queue row the whole queue.
// The three-column kinds' headings fit their columns on a real display
// (English: "Memory pool ID", "Free area size" are wider than 100 and 150
// pixels' worth of the default font would allow at some sizes).
TEST(ObjectWindowInHost, ThreeColumnHeadingsAreNotCut) {
  if (!fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is missing";
  const fs::path dir = prepareBreakHost("rtos-headings");
  ASSERT_EQ(BuildSimProgram(dir, {{"kobj", KernelObjectsProgram("kobj")}}, "kobj", "P=0x1000,D=0x400000,V=0xFFEFC"), "");
  std::ofstream(dir / "prepare.PRC") << "LOAD kobj.abs\n";
  const std::string script = breakSession(dir) + "command 35490\nrtos kind 4\nrtos widths\nrtos kind 3\nrtos widths\n"
                             "rtos kind 5\nrtos widths\ndebug end\n";
  const auto r = runProbeOnScreen(dir, script, true);
  for (const char* kind : {"rtos kind 4", "rtos kind 3", "rtos kind 5"}) {
    const size_t at = r.out.find("> rtos widths\n", r.out.find(std::string("> ") + kind + "\n"));
    ASSERT_NE(at, std::string::npos) << r.out << r.err;
    const size_t from = at + std::strlen("> rtos widths\n");
    std::istringstream lines(r.out.substr(from, r.out.find("\n> ", from) + 1 - from));
    int columns = 0;
    for (std::string line; std::getline(lines, line); ++columns) {
      int column = 0, width = 0, needs = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "column %d width %d needs %d", &column, &width, &needs), 3) << line;
      if (column < 2) {
        EXPECT_GT(width, needs) << kind << ": " << line;
      }
    }
    EXPECT_EQ(columns, 3) << kind;
  }
}

TEST(ObjectWindowInHost, RequestsClicksAndMonitoring) {
  const fs::path dir = prepareBreakHost("rtos-requests");
  ASSERT_EQ(BuildSimProgram(dir, {{"kobj", KernelObjectsProgram("kobj")}}, "kobj", "P=0x1000,D=0x400000,V=0xFFEFC"), "");
  std::ofstream(dir / "prepare.PRC") << "LOAD kobj.abs\n";
  const std::string script = breakSession(dir) +
      "rtos dump\ndbgmenu view\ncommand 35490\nrtos reads\nwindow update 0x1008 36\nrtos reads\n"
      "rtos command 34000\nrtos menu\nwindow update 0x1008 36\nrtos reads\nrtos command 34000\n"
      "window update 0x1008 7\nwindow update 0x1008 10\nrtos reads\n"
      "window execute 0x1008 6 0 10 \"Monospace\"\nrtos reads\nwindow query 0x1008 12\n"
      "rtos select 2\ndebdialog text 2909; cancel\nwindow query 0x1008 12\nrtos reads\n"
      "rtos dblclick above\nrtos reads\n"
      "rtos kind 9\nrtos dump\ncmdwin SHOW OBJECT /TMOQ\ndebdialog text 3025; brkrows 3027; cancel\nrtos dblclick 1\n"
      "rtos kind 11\nrtos dump\ndebug end\n";
  const auto r = runProbe(dir, script);
  // The first verb fails (no window yet), and only that one.
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out.find("\n! "), r.out.rfind("\n! ")) << r.out;
  expectInOrder(r.out, {
      "> rtos dump\n! the object window is not open\n",
      // The View menu's way in, on with the kernel's symbols.
      "item 11 35490 \"&Object\" enabled 1 checked 0\n",
      "> rtos reads\nreads uoGetMaxTaskId=1 uoReadTask=3\n",
      // Monitoring off: code 36 answers 0 and reads nothing.
      "> window update 0x1008 36\nanswer 0\n> rtos reads\nreads\n",
      "item 34000 \"Monitoring\" enabled checked\n",
      "> window update 0x1008 36\nanswer 0\n> rtos reads\nreads uoGetMaxTaskId=1 uoReadTask=3\n",
      "> window update 0x1008 7\nanswer 1\n> window update 0x1008 10\nanswer 0\n"
      "> rtos reads\nreads uoGetMaxTaskId=1 uoReadTask=3\n",
      // The font: only the highest id.
      "answer 1\n> rtos reads\nreads uoGetMaxTaskId=1\n> window query 0x1008 12\nanswer 0\n",
      "debdialog 2161 ", "text 2909 \"0003\"", "answer 1\n",
      "> rtos reads\nreads uoReadTask=1\n",
      "> rtos dblclick above\n> rtos reads\nreads\n",
      "kind 9 \"Timeout queue\"\nheading \"Task ID\"\nrow 0 \"T0001 (lfttim:00000005)\"\n",
      // The command window's listing agrees with the rows.
      "| [tmoqadr] 004000e0\n| [tskid]   T0001 (lfttim:00000005)\n|           D0002 (lfttim:00000008)\n"
      "|           T0003 (lfttim:0000000a)\n",
      "debdialog 2171 \"Timeout queue\"\ntext 3025 \"004000e0\"\nrows 3027 3\n"
      "row 0 \"0001 TTW_SLP (lfttim:00000005)\"\nrow 1 \"0002 TTW_DLY (lfttim:00000008)\"\n"
      "row 2 \"0003 TTW_SLP (lfttim:0000000a)\"\n",
      // No object-wait queue in the program: the headings only.
      "kind 11 \"Object timeout queue\"\nheading \"Task ID\" \"Time left until start\"\n> debug end",
  });
}

// The system-call dialog from outside on simlink: the combo holds the 20
// issuable calls in table order; each call puts its entries where its
// placement words say (ROT_RDQ the priority into R4, PGET_BLF the pool into
// R5 with R4 untouched, STA_TSK from 35491 both entries into R4 and R5).
TEST(ObjectWindowInHost, SystemCallsPlaceTheirEntries) {
  const fs::path dir = prepareBreakHost("rtos-syscalls");
  ASSERT_EQ(BuildSimProgram(dir, {{"kobj", KernelObjectsProgram("kobj")}}, "kobj", "P=0x1000,D=0x400000,V=0xFFEFC"), "");
  std::ofstream(dir / "prepare.PRC") << "LOAD kobj.abs\n";
  const std::string script = breakSession(dir) +
      "command 35490\ncmdwin SET REGISTER PS = H'F0010\ncmdwin SET REGISTER R4 = H'AAAA\n"
      "cmdwin SET REGISTER R5 = H'BBBB\ncmdwin SET REGISTER R6 = H'CCCC\n"
      "debdialog items 2901; brkstate 2905; type 2903 5; ok\nrtos command 34034\ncmdwin DUMP/WORD seen..+15\n"
      "debdialog brkstate 2903; brkstate 2905; type 2903 2; ok\nrtos command 34031\ncmdwin DUMP/WORD seen..+15\n"
      "debdialog text 2902; text 2904; type 2903 1; type 2905 H'77; ok\ncommand 35491\ncmdwin DUMP/WORD seen..+15\n"
      "rtos kind 9\nenabled 35491\nrtos menu\ncmdwin LOAD " + (dir / "loop.abs").string() +
      "\nenabled 35491\nrtos menu\ndbgmenu view\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::string items;
  for (const char* name : {"STA_TSK", "TER_TSK", "CHG_PRI", "ROT_RDQ", "REL_WAI", "SUS_TSK", "RSM_TSK", "FRSM_TSK",
                           "WUP_TSK", "CAN_WUP", "SIG_SEM", "PREQ_SEM", "SET_FLG", "CLR_FLG", "SND_MSG", "PRCV_MSG",
                           "PGET_BLK", "REL_BLK", "PGET_BLF", "REL_BLF"})
    items += std::string("item \"") + name + "\"" + (std::string(name) == "ROT_RDQ" ? " selected" : "") + "\n";
  expectInOrder(r.out, {
      "debdialog 2160 ", items, "brkstate 2905 enabled hidden",
      "00400000  00000005 0000BBBB 0000CCCC FFFFFFE4",
      "brkstate 2903 enabled shown", "brkstate 2905 enabled hidden",
      "box OK \"blf = H'00002000\"", "00400000  0000AAAA 00000002 0000CCCC FFFFFF99",
      "text 2902 \"Task &ID\"", "text 2904 \"Start &code:\"",
      "00400000  00000001 00000077 0000CCCC FFFFFFE9",
  });
  // The twenty calls follow 35491 whatever kind is shown: on with the
  // kernel's program, greyed with a program without it.
  for (const char* state : {"enabled 35491 1\n", "enabled 35491 0\n"}) {
    const size_t at = r.out.find(state);
    ASSERT_NE(at, std::string::npos) << state << r.out;
    const size_t end = r.out.find("item 34000", at);
    ASSERT_NE(end, std::string::npos) << r.out;
    const std::string menu = r.out.substr(at, end - at);
    const std::string want = state[14] == '1' ? "\" enabled\n" : "\" greyed\n";
    int calls = 0;
    for (size_t i = menu.find("item 340"); i != std::string::npos; i = menu.find("item 340", i + 1)) {
      const std::string line = menu.substr(i, menu.find('\n', i) + 1 - i);
      EXPECT_NE(line.find(want), std::string::npos) << line;
      ++calls;
    }
    EXPECT_EQ(calls, 20) << menu;
  }
  // Without the kernel the View menu's object item is greyed too.
  EXPECT_NE(r.out.find("item 11 35490 \"&Object\" enabled 0", r.out.find("enabled 35491 0\n")), std::string::npos) << r.out;
}

// The object window, its system-call dialog and the kernel break pages as
// pictures in both languages, under Xvfb when there is one (a person looks
// at them).
TEST(ObjectWindowInHost, Screenshots) {
  const bool xvfb = fs::exists("/usr/bin/xvfb-run");
  for (const char* language : {"en", "ja"}) {
    const fs::path dir = prepareKernelHost(std::string("rtos-shots-") + language);
    ASSERT_EQ(BuildSimProgram(dir, {{"kobj", KernelObjectsProgram("kobj")}}, "kobj", "P=0x1000,D=0x400000,V=0xFFEFC"), "");
    std::ofstream(dir / "prepare.PRC") << "LOAD kobj.abs\n";
    const auto shot = [&](const std::string& name) { return "shot " + (dir / (name + ".png")).string(); };
    const std::string script = breakSession(dir) + "command 35490\nrtos kind 9\nwindow open 0x1008\n" + shot("objwnd") +
        "\ndebdialog " + shot("syscall") + "; cancel\ncommand 35491\ncmdwin LOAD " + (dir / "kbrk.abs").string() + "\n"
        "debdialog " + shot("taskpage") + "; page 3; " + shot("syscallpage") + "; cancel\nbrk open 35564\ndebug end\n";
    const auto r = runShots(dir, script, language, xvfb);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* name : {"objwnd", "syscall", "taskpage", "syscallpage"})
      EXPECT_GT(fs::exists(dir / (std::string(name) + ".png")) ? fs::file_size(dir / (std::string(name) + ".png")) : 0u,
                1000u) << language << " " << name << "\n" << r.out;
    const char* caption = std::string(language) == "ja" ? "debdialog 2160 \"ｼｽﾃﾑｺｰﾙの発行\"" : "debdialog 2160 \"Issue a system call\"";
    EXPECT_NE(r.out.find(caption), std::string::npos) << r.out;
  }
}

// The kernel pages over the kernel's own break data: the kept call (the
// table's last) selected, the combos hold the ids 1 to 100, leaving with a
// bad id says nothing, a kept break shows its ids and state (both set by
// command, the dispatch break then disabled on its page).
TEST(BreakSheetInHost, KernelPagesShowTheKeptBreaks) {
  const fs::path dir = prepareKernelHost("brk-kernel-kept");
  const std::string script = breakSession(dir) +
      "cmdwin \"SET XBREAK st=2\"\ncmdwin \"SET SBREAK ref_mpf, t=3\"\n"
      "debdialog check 3207 1; click 3208; cancel\nbrk open 35564\n"
      "debdialog brkstate 3198; brkstate 3202; text 3200; brkstate 3206; brkstate 3207; items 3200; "
      "type 3200 abc; page 3; brkstate 3210; brkstate 3212; text 3216; brkstate 3218; cancel\n"
      "brk open 35564\ncmdwin SHOW XBREAK\ncmdwin SHOW SBREAK\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const size_t kept = r.out.find("open 35564 ");
  ASSERT_NE(kept, std::string::npos) << r.out;
  expectInOrder(r.out.substr(kept + 1), {
      "brkstate 3198 enabled shown unchecked", "brkstate 3202 enabled shown checked", "text 3200 \"2\"",
      "brkstate 3206 enabled shown unchecked", "brkstate 3207 enabled shown checked",
      "item \"1\" selected\n", "item \"2\"\n", "item \"100\"\n",
      "brkstate 3210 enabled shown unchecked", "brkstate 3212 enabled shown \"REF_MPF\"", "text 3216 \"3\"",
      "brkstate 3218 enabled shown checked",
      "source task ID : 0002 , destination task ID : ALL", "system call : REF_MPF , task ID: 0003",
  });
  // Leaving the page with "abc" showed no message.
  EXPECT_EQ(r.out.find("box OK"), std::string::npos) << r.out;
}

}  // namespace
