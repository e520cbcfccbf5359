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

// The commands of every environment page.
const char* const kEnvCommands = "enabled 35710 35712 35714 35715 35716 35717 35718 35719 35720 35721 35722 35725 "
                                 "35726 35742 35743 35744 35745\n";

// The pages offered follow the enabled commands, the debug support unit
// generation, the external trace and the monitor.
TEST(EnvSheetInHost, PagesFollowTheTarget) {
  const fs::path dir = prepareBreakHost("env-pages");
  const struct {
    const char* name;
    std::string engine;
    const char* pages;
  } cases[] = {
      {"simulator", "type 1\nenabled 35712 35714 35715 35719 35720 35721 35722 35726\n",
       "page 0 35712 \"Execution\"\npage 1 35714 \"Watch\"\npage 2 35715 \"Radix\"\npage 6 35719 \"Monitoring\"\n"
       "page 7 35720 \"Directory\"\npage 8 35721 \"Tab\"\npage 9 35722 \"Error output\"\npage 12 35726 \"Load\"\n"},
      {"dsu2", std::string("type 0\ndsu 2\n") + kEnvCommands,
       "page 0 35712 \"Execution\"\npage 1 35714 \"Watch\"\npage 2 35715 \"Radix\"\npage 3 35716 \"Emulation\"\n"
       "page 4 35717 \"Break\"\npage 5 35718 \"RFCR\"\npage 6 35719 \"Monitoring\"\npage 7 35720 \"Directory\"\n"
       "page 8 35721 \"Tab\"\npage 9 35722 \"Error output\"\npage 11 35725 \"Access size\"\npage 12 35726 \"Load\"\n"
       "page 13 35742 \"External memory emulation\"\npage 17 35745 \"Inaccessible areas\"\n> "},
      {"dsu3", std::string("type 0\ndsu 3\n") + kEnvCommands,
       "page 2 35715 \"Radix\"\npage 3 35716 \"Emulation\"\npage 4 35717 \"Break\"\npage 6 35719 \"Monitoring\"\n"},
      // External trace adds the real-time areas; monitor 356 with the extra
      // event level the event page; generation 4 has the clock.
      {"full", std::string("type 0\ndsu 4\nexttrace 1\nmonitor 356\nextra 1\n") + kEnvCommands,
       "page 13 35742 \"External memory emulation\"\npage 14 35743 \"Real-time areas\"\npage 15 35744 \"CPU clock\"\n"
       "page 16 35710 \"Event\"\npage 17 35745 \"Inaccessible areas\"\n> "},
      {"noextra", std::string("type 0\ndsu 4\nmonitor 356\n") + kEnvCommands,
       "page 13 35742 \"External memory emulation\"\npage 15 35744 \"CPU clock\"\npage 17 35745 \"Inaccessible areas\"\n> "},
      {"none", "type 1\n", "> env pages\n> "},
  };
  std::string script = breakSession(dir);
  for (const auto& c : cases)
    script += scriptEngine(dir, std::string(c.name) + ".eng", c.engine) + "env pages\n";
  script += "debug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const auto& c : cases) {
    const size_t at = r.out.find("engine " + (dir / (std::string(c.name) + ".eng")).string());
    ASSERT_NE(at, std::string::npos) << c.name << r.out;
    EXPECT_NE(r.out.find(c.pages, at), std::string::npos) << c.name << "\n" << r.out;
  }
  // Generation 3 has no RFCR page.
  const size_t dsu3 = r.out.find("dsu3.eng");
  EXPECT_EQ(r.out.substr(dsu3, r.out.find("engine", dsu3) - dsu3).find("RFCR"), std::string::npos) << r.out;
}

// The sheet opens on the page of the command; 35708 and a page not added
// leave the first page active; no page at all: not shown.
TEST(EnvSheetInHost, OpensOnThePageAsked) {
  const fs::path dir = prepareBreakHost("env-select");
  const std::string sim = "type 1\nenabled 35712 35714 35715 35719 35720 35721 35722 35726\n";
  std::string script = breakSession(dir) + scriptEngine(dir, "sim.eng", sim);
  for (const char* id : {"35721", "35720", "35708", "35718", "35707"})
    script += std::string("debdialog brkpages; cancel\nenv open ") + id + "\n";
  script += "debdialog ok\nenv open 35712\n";
  script += scriptEngine(dir, "run.eng", "type 1\nrunning 1\n") + "env open 35707\n" +
            scriptEngine(dir, "stop.eng", "type 1\n") + "env open 35707\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "debdialog 8146 \"Debug environment settings\"", "pages 8\n", "page 5 \"Tab\" active\n", "open 35721 2\n",
      "page 4 \"Directory\" active\n", "open 35720 2\n",
      "page 0 \"Execution\" active\n", "open 35708 2\n",
      "page 0 \"Execution\" active\n", "open 35718 2\n",
      "page 0 \"Execution\" active\n", "open 35707 2\n",
      "open 35712 1\n",
      "box OK \"*** E4404S: ", "open 35707 0\n", "box OK \"*** E4131S: ", "open 35707 0\n",
  });
}

// On an emulator with every page each command opens its own page; adding
// the event page reads the event mode (a failure shown, the page added).
TEST(EnvSheetInHost, EmulatorPagesOpenOnTheirCommand) {
  const fs::path dir = prepareBreakHost("env-select-emu");
  const std::string full = std::string("type 0\ndsu 4\nexttrace 1\nmonitor 356\nextra 1\nrunmode 2\n") + kEnvCommands;
  const struct {
    const char* id;
    const char* active;
  } cases[] = {{"35716", "page 3 \"Emulation\" active\n"},   {"35725", "page 9 \"Access size\" active\n"},
               {"35742", "page 11 \"External memory emulation\" active\n"},
               {"35743", "page 12 \"Real-time areas\" active\n"}, {"35744", "page 13 \"CPU clock\" active\n"},
               {"35710", "page 14 \"Event\" active\n"},      {"35745", "page 15 \"Inaccessible areas\" active\n"}};
  std::string script = breakSession(dir) + scriptEngine(dir, "full.eng", full) + "brk log\n";
  for (const auto& c : cases) script += std::string("debdialog brkpages; cancel\nenv open ") + c.id + "\n";
  script += "brk log\n" + scriptEngine(dir, "nomode.eng", full + "fail utReadEventMode 34\n") +
            "debdialog brkpages; brkstate 3856; brkstate 3858; cancel\nenv open 35710\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> parts;
  for (const auto& c : cases) parts.push_back(std::string("pages 16\n")), parts.push_back(c.active),
                              parts.push_back(std::string("open ") + c.id + " 2\n");
  parts.push_back("| IsCommandEnabled 35710\n| PqdiEnvGetMonitorIDW\n| ueGetExtraEventLevel\n| IsCommandEnabled 35745\n"
                  "| utReadEventMode\n");
  parts.push_back("box OK \"*** E4034S: ");
  parts.push_back("page 14 \"Event\" active\n");
  parts.push_back("brkstate 3856 enabled shown unchecked");
  parts.push_back("brkstate 3858 enabled shown unchecked");
  expectInOrder(r.out, parts);
}

// The execution, break and RFCR pages: what is shown and what reaches the
// target, in order.
TEST(EnvSheetInHost, ExecutionBreakAndRfcrPages) {
  const fs::path dir = prepareBreakHost("env-exec");
  const std::string emu = std::string("type 0\ndsu 2\nmonitor 356\nchip 356\ncondmode 1\nout ReadRfcr 1 0x1234 0x55\n") +
                          kEnvCommands;
  const std::string script = breakSession(dir) + scriptEngine(dir, "emu.eng", emu) +
      // Execution: the stored step unit shown; machine instruction and
      // breaks while running refused applied.
      "debdialog brkstate 3670; brkstate 3671; brkstate 3674; brkstate 3667; check 3672 1; check 3668 1; ok\n"
      "env open 35712\nbrk log\n"
      // Break: both alignment boxes give 3, then none 0, hardware default.
      "debdialog check 3809 1; check 3810 1; ok\nenv open 35717\nbrk log\n"
      "debdialog brkstate 3809; check 3809 0; check 3810 0; check 3803 1; ok\nenv open 35717\nbrk log\n"
      // RFCR: read back, a value above 16 bits cut, then OFF greys and cancels.
      "debdialog text 3798; text 3800; type 3798 H'12345; ok\nenv open 35718\nbrk log\n"
      "debdialog check 3796 1; brkstate 3798; brkstate 3800; ok\nenv open 35718\nbrk log\n"
      // Execution again: the step unit kept, a chip without watchdog.
      + scriptEngine(dir, "nowd.eng", std::string("type 0\nchip 7\n") + kEnvCommands) +
      "debdialog brkstate 3672; brkstate 3674; brkstate 3667; ok\nenv open 35712\nbrk log\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      // The simulator's session starts with the automatic unit.
      "brkstate 3670 enabled shown checked \"&Automatic\"\n", "brkstate 3671 enabled shown unchecked",
      "brkstate 3674 enabled shown checked \"&Enable\"\n", "brkstate 3667 enabled shown checked",
      "open 35712 1\n", "| ueSetWatchdogRaw 1\n", "| SetConditionMode 0\n| ueUpdateConditionCmdCaps\n",
      "open 35717 1\n", "| ueSetAlignMode 3\n| ubSetBreakActive 0\n",
      "brkstate 3809 enabled shown checked", "open 35717 1\n", "| ueSetAlignMode 0\n| ubSetBreakActive 1\n",
      "text 3798 \"H'1234\"\ntext 3800 \"H'0055\"\n", "open 35718 1\n", "| SetRfcr 1 {00002345} {00000055}\n",
      "brkstate 3798 greyed shown", "brkstate 3800 greyed shown", "open 35718 1\n", "| SetRfcr 0 ",
      "brkstate 3672 enabled shown checked", "brkstate 3674 greyed hidden", "brkstate 3667 greyed hidden",
      "open 35712 1\n",
  });
  // Without watchdog control nothing is sent to the watchdog.
  const size_t last = r.out.rfind("open 35712 1\n");
  EXPECT_EQ(r.out.find("ueSetWatchdogRaw", last), std::string::npos) << r.out;
}

// The emulation page: the buttons' run modes, the timer cleared only for a
// changed mode, tracing switched on for internal trace; monitor 354 never
// offers full trace; no caches: their groups hidden and nothing sent.
TEST(EnvSheetInHost, EmulationPage) {
  const fs::path dir = prepareBreakHost("env-emu");
  std::string script = breakSession(dir) +
      scriptEngine(dir, "emu.eng", std::string("type 0\ndsu 3\nmonitor 0x200\nexttrace 1\nrunmode 0\n") + kEnvCommands) +
      "brk log\n";
  // Index 0 twice (the second time the mode is unchanged), then 1, 2, 3.
  for (const char* button : {"3783", "3783", "3784", "3782", "3781"})
    script += std::string("debdialog brkstate ") + button + "; check " + button + " 1; ok\nenv open 35716\nbrk log\n";
  script += scriptEngine(dir, "m354.eng", std::string("type 0\ndsu 3\nmonitor 354\nexttrace 1\nrunmode 0\nanswer ugGetRunModeOption 0\n"
                                                      "answer ueCheckICache 0\nanswer ueCheckDCache 0\n") + kEnvCommands) +
            "debdialog brkstate 3783; brkstate 3784; brkstate 3782; brkstate 3781; brkstate 3785; brkstate 3789; "
            "brkstate 3792; ok\nenv open 35716\nbrk log\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      // Mode 0 on generation 3 shows full trace; internal trace: the timer
      // cleared, the mode set, tracing switched on.
      "open 35716 1\n", "| ugReadRunMode\n| upClearTimer\n| ugSetRunMode 2\n| utIsTraceOn\n| utSetTraceControl 1\n",
      "| ueSetICache 1\n", "| ueSetDCache 1\n", "| ueSetResource 1\n",
      "brkstate 3783 enabled shown checked", "open 35716 1\n", "| ugReadRunMode\n| ugSetRunMode 2\n| utIsTraceOn\n| ueCheckICache",
      "brkstate 3784 enabled shown unchecked", "open 35716 1\n",
      "| ugReadRunMode\n| upClearTimer\n| ugSetRunMode 3\n| PqdiEnvGetMonitorIDW\n| utIsTraceOn\n| ueCheckICache",
      "open 35716 1\n", "| ugReadRunMode\n| upClearTimer\n| ugSetRunMode 1\n| ueCheckICache",
      "open 35716 1\n", "| ugReadRunMode\n| upClearTimer\n| ugSetRunMode 0\n| ueCheckICache",
      // Monitor 354 without the run-mode option: external trace chosen for
      // mode 0, neither real-time nor full trace offered; no caches.
      "brkstate 3783 enabled shown unchecked", "brkstate 3784 enabled shown checked", "brkstate 3782 greyed hidden",
      "brkstate 3781 greyed hidden", "brkstate 3785 greyed hidden", "brkstate 3789 greyed hidden",
      "brkstate 3792 enabled shown checked", "open 35716 1\n", "| ugSetRunMode 3\n",
  });
  const size_t last = r.out.rfind("open 35716 1\n");
  const std::string tail = r.out.substr(last);
  EXPECT_EQ(tail.find("ueSetICache"), std::string::npos) << tail;
  EXPECT_EQ(tail.find("ueSetDCache"), std::string::npos) << tail;
  EXPECT_NE(tail.find("| ueSetResource 1\n"), std::string::npos) << tail;
  // The first unchanged Apply: no timer cleared, tracing already on.
  const size_t second = r.out.find("| ugReadRunMode\n| ugSetRunMode 2\n");
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(second, 80).find("utSetTraceControl"), std::string::npos) << r.out;
}

// The event page: to performance and back send exactly their sequences and
// close the other mode's window; an unchanged mode only closes it. While
// performance is chosen the emulation page greys the MCU mode buttons.
TEST(EnvSheetInHost, EventPage) {
  const fs::path dir = prepareBreakHost("env-evt");
  const std::string script = breakSession(dir) +
      scriptEngine(dir, "emu.eng", "type 0\ndsu 3\nmonitor 356\nextra 1\nexttrace 1\nrunmode 2\nenabled 35710 35716\n") +
      "brk log\n"
      "debdialog brkpages; page 1; check 3858 1; page 0; brkstate 3783; brkstate 3784; brkstate 3782; brkstate 3781; "
      "page 1; check 3856 1; page 0; brkstate 3784; cancel\nenv open 35710\nbrk log\n"
      "debdialog check 3858 1; ok\nenv open 35710\nbrk log\n"
      "debdialog brkstate 3858; check 3856 1; ok\nenv open 35710\nbrk log\n"
      "debdialog ok\nenv open 35710\nbrk log\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "pages 2\npage 0 \"Emulation\"\npage 1 \"Event\" active\n",
      "brkstate 3783 greyed shown", "brkstate 3784 greyed shown", "brkstate 3782 greyed shown", "brkstate 3781 greyed shown",
      "brkstate 3784 enabled shown", "open 35710 2\n",
      "open 35710 1\n",
      "| WinMgrCloseKind {00001009}\n| utCancelExtCodeEvents -1\n| utCancelExtDataEvents -1\n| utSetEventMode 2\n"
      "| WinMgrSendToKind {0000100c}\n| utResetTraceSettings\n| utRestoreEvents\n| WinMgrSendToKind {00001014}\n",
      "brkstate 3858 enabled shown checked", "open 35710 1\n",
      "| WinMgrCloseKind {0000100c}\n| utCancelExtCodeEvents -1\n| utCancelExtDataEvents -1\n| utSetEventMode 0\n"
      "| WinMgrSendToKind {00001009}\n| utRestoreTraceSettings\n| utRestoreEventUses\n| WinMgrSendToKind {00001014}\n",
      "open 35710 1\n", "| WinMgrCloseKind {0000100c}\n",
  });
  const std::string tail = r.out.substr(r.out.rfind("open 35710 1\n"));
  EXPECT_EQ(tail.find("utSetEventMode"), std::string::npos) << tail;
  EXPECT_EQ(tail.find("utCancelExt"), std::string::npos) << tail;
}

// The monitoring page's floor (100 on monitor 356, else 1000) and a zero
// sampling time (error 6, the page kept); the external memory page's chip
// selects and record, a refused emulation memory keeping the sheet; the
// real-time areas cut to 256 bytes, and refused while the RAM checker runs.
TEST(EnvSheetInHost, MonitoringMemoryAndAreaPages) {
  const fs::path dir = prepareBreakHost("env-mon");
  const std::string mon = "debdialog type 3758 50; ok\nenv open 35719\ndebdialog text 3758; cancel\nenv open 35719\n";
  const std::string script = breakSession(dir) +
      scriptEngine(dir, "m356.eng", std::string("type 0\nmonitor 356\nexttrace 1\n") + kEnvCommands) + mon +
      "debdialog type 3758 0; ok; text 3758; cancel\nenv open 35719\n" +
      scriptEngine(dir, "m200.eng", std::string("type 0\nmonitor 0x200\n") + kEnvCommands) + mon +
      "debdialog brkstate 3753; brkstate 3750; ok\nenv open 35719\nbrk log\n" +
      // External memory: five chip selects from CS1, CS3 as RAM; then off.
      scriptEngine(dir, "cs.eng", std::string("type 0\neml 2 0 0 1\n") + kEnvCommands) +
      "debdialog items 3867; pick 3867 2; check 3865 1; ok\nenv open 35742\nbrk log\n"
      "debdialog check 3862 1; brkstate 3867; ok\nenv open 35742\nbrk log\n" +
      scriptEngine(dir, "kzex.eng", std::string("type 0\nkzex 1\neml 2 0 0 1\nfail ueApplyEmlMemory 5\n") + kEnvCommands) +
      "debdialog items 3867; ok\nenv open 35742\n" +
      // Real-time areas: area 2 at 0x12345 kept as 0x12300.
      scriptEngine(dir, "rt.eng", std::string("type 0\nexttrace 1\n") + kEnvCommands) +
      "debdialog brkrows 3896; pick 3892 1; type 3893 H'12345; click 3894; brkrows 3896; text 3893; check 3895 1; ok\n"
      "env open 35743\nbrk log\n" +
      scriptEngine(dir, "rchk.eng", std::string("type 0\nexttrace 1\nmonfunc 156\n") + kEnvCommands) +
      "debdialog brkrows 3896; type 3893 H'4000; click 3894; ok\nenv open 35743\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "open 35719 1\n", "text 3758 \"100\"\n", "open 35719 2\n",
      "box OK \"*** E4006S: ", "text 3758 \"0\"\n", "open 35719 2\n",
      "open 35719 1\n", "text 3758 \"1000\"\n", "open 35719 2\n",
      // Monitor 0x200 without external trace: no real-time control.
      "brkstate 3753 greyed hidden", "brkstate 3750 greyed hidden", "open 35719 1\n",
      "item \"CS1\"\nitem \"CS2\" selected\nitem \"CS3\"\nitem \"CS4\"\nitem \"CS5\"\n", "open 35742 1\n",
      "| ueSetEmlMemorySetting {00000003 00000000 00000001 00000001}\n| ueApplyEmlMemory\n",
      "brkstate 3867 greyed shown", "open 35742 1\n",
      "| ueSetEmlMemorySetting {00000000 00000001 00000001 00000000}\n",
      "item \"CS0\"\nitem \"CS1\"\nitem \"CS2\" selected\n", "item \"CS7\"\n", "box OK \"*** E4005S: ", "open 35742 2\n",
      "rows 3896 2\nrow 0 \"AREA1\"\nrow 1 \"AREA2\"\n",
      "rows 3896 2\nrow 0 \"AREA1\"\nrow 1 \"AREA2     00012300..000123FF\"\n", "text 3893 \"H'00012300\"\n",
      "open 35743 1\n", "| PqdiKZMemSetKeepFlagW 1\n", "| ueSetRealtimeMonMap {00012300 00000000 00000000} 1\n",
      "| umReadMemory {00012300 00000000 00000000} 1 256\n", "| PqdiKZMemSetKeepFlagW 1\n",
      "rows 3896 0\n", "box OK \"*** E4", "open 35743 2\n",
  });
  // Monitoring's real-time flag is sent on 354 and 356 only.
  const size_t m200 = r.out.find("m200.eng");
  EXPECT_EQ(r.out.find("PqdiKZMemSetRealtimeMonFlagW", m200), std::string::npos) << r.out;
}

// The clock page: chip 356 without a stored clock shows the default of the
// wait read (7: 264) and takes 300; elsewhere 300 gives error 6; the target
// environment's clock, then its stored wait, stand in.
TEST(EnvSheetInHost, ClockPage) {
  const fs::path dir = prepareBreakHost("env-clock");
  const std::string base = std::string("type 0\ndsu 3\n") + kEnvCommands;
  const std::string script = breakSession(dir) + scriptEngine(dir, "c356.eng", base + "chip 356\nautowait 7\n") +
      "debdialog text 3829; type 3829 300; ok\nenv open 35744\nbrk log\n" +
      scriptEngine(dir, "c354.eng", base + "chip 354\nautowait 7\n") +
      "debdialog text 3829; type 3829 300; ok; cancel\nenv open 35744\n" +
      scriptEngine(dir, "stored.eng", base + "chip 354\nstoredclock 40\n") + "debdialog text 3829; cancel\nenv open 35744\n" +
      scriptEngine(dir, "wait.eng", base + "chip 100\nstoredwait 3\nfail ueReadAutoWait 1\n") +
      "debdialog text 3829; cancel\nenv open 35744\n" +
      scriptEngine(dir, "kept.eng", base + "chip 100\nclock 77\nstoredclock 40\n") +
      "debdialog text 3829; cancel\nenv open 35744\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "text 3829 \"D'264\"\n", "open 35744 1\n", "| SetCpuClock 300\n| ueApplyAutoWait 300\n",
      "text 3829 \"D'100\"\n", "box OK \"*** E4006S: ", "open 35744 2\n",
      "text 3829 \"D'40\"\n", "open 35744 2\n",
      "text 3829 \"D'100\"\n", "open 35744 2\n",
      "text 3829 \"D'77\"\n", "open 35744 2\n",
  });
}

// The access-size page changes the target at once; the inaccessible areas
// are merged on the page and written whole on OK: a deletion of items 1
// and 3, a cleared box sent as 7, a merge into one area; more than 16
// areas from the target: 16 kept and error 13 shown.
TEST(EnvSheetInHost, AccessSizeAndInaccessibleAreaPages) {
  const fs::path dir = prepareBreakHost("env-areas");
  std::string five;
  for (int i = 1; i <= 5; ++i) five += "inaccess 0x" + std::to_string(i) + "000 0x" + std::to_string(i) + "0FF 0\n";
  std::string seventeen;
  for (int i = 0; i < 17; ++i) seventeen += "inaccess " + std::to_string(0x10000 * i) + " " + std::to_string(0x10000 * i + 255) + " 0\n";
  const std::string script = breakSession(dir) + scriptEngine(dir, "acc.eng", std::string("type 0\n") + kEnvCommands) +
      "debdialog text 3815; text 3817; items 3819; type 3815 H'2000; type 3817 H'2FFF; pick 3819 1; click 3822; "
      "type 3815 H'1000; type 3817 H'10FF; pick 3819 0; click 3822; brkrows 3821; brkselect 3821 1; text 3815; brkstate 3823; "
      "click 3823; brkrows 3821; type 3815 H'3000; type 3817 H'2000; click 3822; brkrows 3821; cancel\n"
      "env open 35725\nbrk log\n" +
      scriptEngine(dir, "five.eng", std::string("type 0\n") + five + kEnvCommands) +
      "debdialog brkselect 5049 1 3; click 5051; brkrows 5049; brkcheck 5049 0 0; type 5045 H'1080; type 5047 H'10BF; "
      "click 5050; brkrows 5049; type 5045 H'10; type 5047 H'5; click 5050; brkrows 5049; ok\nenv open 35745\nbrk log\n"
      "debdialog type 5045 H'1000; type 5047 H'1FFF; click 5050; type 5045 H'1800; type 5047 H'27FF; click 5050; "
      "brkrows 5049; cancel\nenv open 35745\nbrk log\n" +
      scriptEngine(dir, "many.eng", std::string("type 0\n") + seventeen + kEnvCommands) +
      "debdialog brkrows 5049; cancel\nenv open 35745\n" +
      scriptEngine(dir, "none.eng", std::string("type 0\n") + kEnvCommands) +
      "debdialog text 5045; text 5047; cancel\nenv open 35745\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      // No area: both fields "0", the first size name.
      "text 3815 \"0\"\ntext 3817 \"0\"\n", "item \"Byte\" selected\n",
      "rows 3821 2\nrow 0 \"H'00001000 .. H'000010FF    Byte\"\nrow 1 \"H'00002000 .. H'00002FFF    Halfword\"\n",
      "text 3815 \"H'00002000\"\n", "brkstate 3823 enabled", "rows 3821 1\nrow 0 \"H'00001000 .. H'000010FF    Byte\"\n",
      "box OK \"*** E4013S: ", "rows 3821 1\n", "open 35725 2\n",
      "| ueSetAccessBusWidth2 00002000..00002fff 1\n", "| ueSetAccessBusWidth2 00001000..000010ff 0\n",
      "| ueClearAccessBusWidth2 1\n",
      // Items 1 and 3 of five deleted; the first area's box cleared and an
      // area added inside it: split 7/0/7.
      "rows 5049 3\nrow 0 \"H'00001000 .. H'000010FF\" checked\nrow 1 \"H'00003000 .. H'000030FF\" checked\n"
      "row 2 \"H'00005000 .. H'000050FF\" checked\n",
      "rows 5049 5\nrow 0 \"H'00001000 .. H'0000107F\"\nrow 1 \"H'00001080 .. H'000010BF\" checked\n"
      "row 2 \"H'000010C0 .. H'000010FF\"\nrow 3 \"H'00003000 .. H'000030FF\" checked\n",
      "box OK \"*** E4013S: ", "rows 5049 5\n", "open 35745 1\n",
      "| ueInitInaccessibleAreas\n| ueSetInaccessibleArea 00001000..0000107f 7\n"
      "| ueSetInaccessibleArea 00001080..000010bf 0\n| ueSetInaccessibleArea 000010c0..000010ff 7\n"
      "| ueSetInaccessibleArea 00003000..000030ff 0\n| ueSetInaccessibleArea 00005000..000050ff 0\n"
      "| PqdiChangeInfGetMemoryW\n",
      "rows 5049 3\nrow 0 \"H'00001000 .. H'000027FF\" checked\n", "open 35745 2\n",
      "box OK \"*** E4013S: ", "rows 5049 16\n", "open 35745 2\n",
      "text 5045 \"0\"\ntext 5047 \"0\"\n", "open 35745 2\n",
  });
  // Cancel wrote nothing to the target.
  const size_t cancelled = r.out.find("open 35745 2\n");
  EXPECT_EQ(r.out.find("ueInitInaccessibleAreas", cancelled), std::string::npos) << r.out;
}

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

// Every row selected clears the map in one call; the reset asks, then
// sets the default areas of the three lists in order.
TEST(EnvSheetInHost, MapDialogDeleteAllAndReset) {
  const fs::path dir = prepareBreakHost("env-map-all");
  const std::string engine = "type 1\nmap 0x1000 0x1FFF 7\nmap 0x400000 0x4000FF 3\nmap 0x800000 0x8000FF 1\n"
                             "defaultmap 0 0 0xFFFF 7\ndefaultmap 2 0xFFFF0000 0xFFFFFFFF 3\n";
  const std::string script = breakSession(dir) + scriptEngine(dir, "map.eng", engine) +
      "debdialog brkrows 3552; brkselect 3552 0 2; click 3553; brkrows 3552; close\nenv open 35700\nbrk log\n"
      "debdialog brkselect 3552 0 1; click 3553; brkrows 3552; close\nenv open 35700\nbrk log\n"
      "answer NO\ndebdialog click 3591; brkrows 3552; close\nenv open 35700\n"
      "answer YES\ndebdialog click 3591; brkrows 3552; close\nenv open 35700\nbrk log\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "rows 3552 3\n", "rows 3552 1\nrow 0 \"00400000 .. 004000FF  read write\"\n", "open 35700 1\n",
      "| umClearMapArea 0 {00001000 00000000 00000000 00001fff 00000007 00000000 00000000}\n"
      "| umClearMapArea 0 {00800000 ",
      "rows 3552 0\n", "open 35700 1\n", "| umClearMapArea 1\n| umReadMapArea\n",
      "rows 3552 0\n", "open 35700 1\n",
      "rows 3552 2\nrow 0 \"00000000 .. 0000FFFF  code read write\"\nrow 1 \"FFFF0000 .. FFFFFFFF  read write\"\n",
      "| umClearMapArea 1\n| EnvGetItemWord 0\n| EnvGetItemBlock 0 0\n| umSetMapArea {00000000 ",
      "| EnvGetItemWord 1\n| EnvGetItemWord 2\n| EnvGetItemBlock 0 2\n| umSetMapArea {ffff0000 ",
  });
}

// The debugger's own pages over stored values from the setup file: data
// size codes both ways on a narrow and a wide target, the search path's
// empty pieces, a path equal but for case, tab 3, error output 3, the
// automatic map box only on the simulator.
TEST(EnvSheetInHost, SettingPagesTable) {
  const fs::path dir = prepareBreakHost("env-settings");
  std::ofstream(dir / "sim.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n"
                                    "[Watch Environment]\r\nSize=3\r\n[Tab Environment]\r\nTabSize=3\r\n"
                                    "[Path Environment]\r\nSource=;a;;b\r\n[Error]\r\nGuiErrorOutput=3\r\n";
  const std::string sim = "type 1\nenabled 35712 35714 35715 35719 35720 35721 35722 35726\n";
  const std::string script = breakSession(dir) + scriptEngine(dir, "narrow.eng", sim) +
      // Narrow: code 3 shows the byte entry; 単精度 (4th) is stored as 5.
      "debdialog page 1; items 3812; pick 3812 3; page 4; brkrows 3751; type 3748 A; click 3752; brkrows 3751; "
      "type 3748 c; click 3752; brkrows 3751; page 5; items 3755; page 6; brkstate 3757; brkstate 3758; "
      "check 3757 0; page 7; brkstate 3839; ok\nenv open 35707\n"
      "debdialog page 1; items 3812; page 4; brkrows 3751; page 6; brkstate 3757; brkstate 3758; cancel\n"
      "env open 35707\n" +
      // Wide: the stored 5 is the fifth entry; ﾀﾞﾌﾞﾙﾜｰﾄﾞ stored as 3.
      scriptEngine(dir, "wide.eng", sim + "wide 1\n") +
      "debdialog page 1; items 3812; pick 3812 3; ok\nenv open 35714\ndebdialog items 3812; cancel\nenv open 35714\n" +
      scriptEngine(dir, "emu.eng", "type 0\nenabled 35726\n") + "debdialog brkstate 3839; cancel\nenv open 35726\n"
      "debug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "item \"Byte\" selected\nitem \"Halfword\"\nitem \"Word\"\nitem \"Single Precision\"\nitem \"Double Precision\"\n",
      "rows 3751 2\nrow 0 \"a\"\nrow 1 \"b\"\n", "rows 3751 2\n", "rows 3751 3\nrow 0 \"a\"\nrow 1 \"b\"\nrow 2 \"c\"\n",
      "item \"D'4\"\nitem \"D'8\" selected\n",
      "brkstate 3757 enabled shown checked", "brkstate 3758 enabled shown checked",
      "brkstate 3839 enabled shown", "open 35707 1\n",
      "item \"Single Precision\" selected\n", "rows 3751 3\n",
      "brkstate 3757 enabled shown unchecked", "brkstate 3758 enabled shown checked", "open 35707 2\n",
      "item \"Doubleword\"\nitem \"Single Precision\" selected\n", "open 35714 1\n",
      "item \"Doubleword\" selected\n", "open 35714 2\n",
      "brkstate 3839 greyed hidden", "open 35726 2\n",
  });
}

// The user voltage: shown with one decimal, a number stored, anything else
// error 6 with the dialog kept. The monitoring function: the switch sent,
// a refused switch shown and answered with Cancel.
TEST(EnvSheetInHost, VoltageAndDebugFunctionDialogs) {
  const fs::path dir = prepareBreakHost("env-small");
  const std::string engine = "type 0\nvolt 5.0 3.3\nchoice RTMEM\nchoice RAMCHK\n";
  const std::string script = breakSession(dir) + scriptEngine(dir, "emu.eng", engine) +
      "debdialog text 5043; type 5043 4.56; ok\nenv open 35560\n"
      "debdialog text 5043; type 5043 abc; ok; text 5043; type 5043 \"\"; ok; cancel\nenv open 35560\nbrk log\n"
      "debdialog brkrows 3595; brkselect 3595 1; ok\nenv open 35727\n"
      "brk engine " + (dir / "emu.eng").string() + "\n" +
      scriptEngine(dir, "refuse.eng", engine + "fail ueSelectMonitorChoice 34\n") +
      "debdialog brkselect 3595 1; ok\nenv open 35727\nbrk log\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "debdialog 2215 ", "text 5043 \"3.3\"\n", "open 35560 1\n",
      "text 5043 \"4.6\"\n", "box OK \"*** E4006S: ", "text 5043 \"abc\"\n", "box OK \"*** E4006S: ", "open 35560 2\n",
      "| AnlSetPair152 4.56\n",
      "debdialog 2319 ", "rows 3595 2\nrow 0 \"RTMEM\" selected\nrow 1 \"RAMCHK\"\n", "open 35727 1\n",
      "box OK \"*** E4034S: ", "open 35727 2\n", "| ueSelectMonitorChoice 1\n",
  });
}

// The colour dialog: 47 rows, 49 with the external trace; OK without a
// change still refreshes every kind shown, the layout kinds at once and
// the source, register, memory and real-time memory kinds once at the end.
TEST(EnvSheetInHost, ColourDialogRows) {
  const fs::path dir = prepareBreakHost("env-colour");
  const std::string script = breakSession(dir) + scriptEngine(dir, "sim.eng", "type 1\n") +
      "debdialog brkrows 3539; ok\nenv open 35732\nbrk log\n" +
      scriptEngine(dir, "ext.eng", "type 0\nexttrace 1\n") + "debdialog brkrows 3539; cancel\nenv open 35732\nbrk log\n"
      "debug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "debdialog 2252 \"Colour settings\"", "rows 3539 47\nrow 0 \"Source window current PC colour\"\n",
      "row 46 \"Real-time memory window background colour\"\n", "open 35732 1\n",
      "| WinMgrRefreshKind {00001001}\n| WinMgrRefreshKind {00001001}\n| WinMgrRefreshKind {00001002}\n",
      "| WinMgrRefreshKind {0000100f}\n| WinMgrRefreshKind {0000100f}\n"
      "| WinMgrRefreshKind {00001003}\n| WinMgrRefreshKind {00001004}\n| WinMgrRefreshKind {00002000}\n",
      "rows 3539 49\n", "row 48 \"Real-time memory window invalid colour\"\n", "open 35732 2\n",
  });
  // Cancel sends nothing.
  EXPECT_EQ(r.out.find("WinMgrRefreshKind", r.out.rfind("open 35732 2")), std::string::npos) << r.out;
}

// The environment sheet's pages and the map dialog under Xvfb in both
// languages, as pictures (a person looks at them).
TEST(EnvSheetInHost, Screenshots) {
  const bool xvfb = fs::exists("/usr/bin/xvfb-run");
  for (const char* language : {"en", "ja"}) {
    const fs::path dir = prepareBreakHost(std::string("env-shots-") + language);
    const auto shot = [&](const std::string& name) { return "shot " + (dir / (name + ".png")).string(); };
    // The sixteen pages an emulator of generation 4 can get, then the RFCR
    // page of generation 2.
    const std::string tables = "choice RTMEM\nchoice RAMCHK\nrtarea 1 0x12300\nbuswidth 0x1000 0x1FFF 1\n"
                               "buswidth 0x400000 0x4000FF 2\ninaccess 0x2000 0x2FFF 0\ninaccess 0x8000 0x80FF 7\n"
                               "eml 2 0 1 1\nclock 66\nrunmode 2\n";
    const std::string emu = std::string("type 0\ndsu 4\nmonitor 356\nchip 356\nexttrace 1\nextra 1\n") + tables +
                            kEnvCommands;
    std::string steps;
    const char* const names[] = {"exe", "watch", "radix", "emu", "break", "mon", "dir", "tab", "err", "acc",
                                 "load", "csmem", "rmem", "clock", "evt", "inacc"};
    for (int i = 0; i < 16; ++i) steps += "page " + std::to_string(i) + "; " + shot(std::string("page-") + names[i]) + "; ";
    const std::string script = breakSession(dir) + scriptEngine(dir, "emu.eng", emu) + "debdialog " + steps +
        "cancel\nenv open 35707\n" +
        scriptEngine(dir, "dsu2.eng", std::string("type 0\ndsu 2\nmonitor 356\nchip 356\nexttrace 1\n") + tables + kEnvCommands) +
        "debdialog " + shot("page-rfcr") + "; cancel\nenv open 35718\n"
        "debdialog " + shot("colour") + "; cancel\nenv open 35732\n"
        "debdialog " + shot("function") + "; cancel\nenv open 35727\ndebdialog " + shot("voltage") + "; cancel\nenv open 35560\n"
        "brk engine real\ndebdialog " + shot("map") + "; close\nenv open 35700\n"
        "debdialog page 0; " + shot("sim-exe") + "; page 6; " + shot("sim-load") + "; cancel\nenv open 35707\ndebug end\n";
    const auto r = runShots(dir, script, language, xvfb);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> all = {"map", "sim-exe", "sim-load", "colour", "function", "voltage"};
    for (const char* n : names) all.push_back(std::string("page-") + n);
    all.push_back("page-rfcr");
    for (const std::string& name : all)
      EXPECT_GT(fs::exists(dir / (name + ".png")) ? fs::file_size(dir / (name + ".png")) : 0u, 1000u)
          << language << " " << name << "\n" << r.out;
    if (std::string(language) == "ja") {
      EXPECT_NE(r.out.find("debdialog 8146 \"ﾃﾞﾊﾞｯｸﾞ環境設定\""), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.out.find("debdialog 8146 \"Debug environment settings\""), std::string::npos) << r.out;
    }
  }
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

const char* const kTraceTargets = "enabled 35444 35459 35455\n";
const char* const kExtraTrace =
    "enabled 35444 35459 35455\ntype 0\nchip 356\nmonitor 356\nextra 1\nrunmode 3\n";
const char* const kEventTarget =
    "type 0\nmonitor 356\nextra 1\nenabled 35600\nlimits events=3\ncodeevent 1 0x1000 pass=3\ncodeevent 3 0x1008\n"
    "out utReadSeqHitCount 7\n";

// The pages follow the commands, the trace kind and the run mode; the
// state group and the area controls follow the run mode, the chip and the
// cable word; the sampling group only with a trigger mode.
TEST(TraceSettingsInHost, PagesAndControlsFollowTheTarget) {
  const fs::path dir = prepareBreakHost("trc-pages");
  const struct {
    const char* engine;
    const char* steps;
    std::vector<std::string> expected;
  } cases[] = {
      // The simulator: the run mode unreadable, the trace page alone, its
      // state group as built.
      {"enabled 35444 35455\ntype 1\n", "brkpages; brkstate 3351; brkstate 3487",
       {"pages 1\npage 0 \"Trace\" active\n", "brkstate 3351 enabled shown", "brkstate 3487 greyed hidden"}},
      // Run mode 2: no trace state, no area page.
      {"type 0\nchip 354\nmonitor 354\nrunmode 2\ntriggermode 1\n", "brkpages; brkstate 3351; brkstate 3488",
       {"pages 2\npage 0 \"Trace\" active\npage 1 \"Task trace\"\n", "brkstate 3351 greyed shown",
        "brkstate 3488 enabled shown checked"}},
      // Run mode 1 on chip 354: the state and the area address enabled.
      {"type 0\nchip 354\nmonitor 354\nrunmode 1\n", "brkpages; brkstate 3351; page 2; brkstate 3490; brkstate 3494",
       {"pages 3\npage 0 \"Trace\" active\npage 1 \"Task trace\"\npage 2 \"Data trace range\"\n",
        "brkstate 3351 enabled shown", "brkstate 3490 enabled shown", "brkstate 3494 enabled shown"}},
      // Run mode 3: the state only on monitor 356; chip 354 greys the area
      // address, chip 356 only with a cable word.
      {"type 0\nchip 354\nmonitor 354\nrunmode 3\n", "brkstate 3351; page 2; brkstate 3490; brkstate 3494",
       {"brkstate 3351 greyed shown", "brkstate 3490 greyed shown", "brkstate 3494 enabled shown"}},
      {"type 0\nchip 356\nmonitor 356\nrunmode 3\ncable 1\n", "brkstate 3351; page 2; brkstate 3492",
       {"brkstate 3351 enabled shown", "brkstate 3492 greyed shown"}},
      {"type 0\nchip 356\nmonitor 356\nrunmode 3\ncable 0\n", "page 2; brkstate 3492", {"brkstate 3492 enabled shown"}},
      // No trace (a monitor): the trace page is not added.
      {"type 2\n", "brkpages", {"pages 1\npage 0 \"Task trace\" active\n"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string script = breakSession(dir) +
        scriptEngine(dir, "pages.eng", (c.engine[0] == 'e' ? "" : kTraceTargets) + std::string(c.engine)) + "debdialog " + c.steps +
        "; cancel\nanaopen 35444\ndebug end\n";
    const auto r = runProbe(dir, script);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    SCOPED_TRACE(n++);
    expectInOrder(r.out, c.expected);
  }
}

// OK sends what the pages show, only for the pages that were shown; the
// task trace with id 0 is "all tasks"; a disabled task trace keeps its
// id; a bad area address keeps the sheet open and sends nothing.
TEST(TraceSettingsInHost, OkSendsTheShownPages) {
  const fs::path dir = prepareBreakHost("trc-apply");
  const std::string emulator = std::string(kTraceTargets) + "type 0\nchip 354\nmonitor 354\nrunmode 0\n";
  const struct {
    const char* engine;
    int id;
    const char* steps;
    std::vector<std::string> expected;
    const char* absent;
  } cases[] = {
      // The trace page alone: the three settings; the task page never shown.
      {"trace on\nbufferfull 1\ntriggermode 0\n", 35444, "check 3352 1; check 3355 1; check 3488 1; ok",
       {"open 35444 1", "| utSetTraceControl 0\n", "| utSetTriggerMode 1\n", "| utSetBufferFullMode 0\n"},
       "uoTrcEnable"},
      // No trigger mode: the sampling is not sent.
      {"trace off\nbufferfull 0\n", 35444, "check 3351 1; ok",
       {"| utSetTraceControl 1\n| utSetBufferFullMode 0\n"}, "utSetTriggerMode"},
      // Task id 0: all tasks checked, the id greyed; applied as id 0.
      {"tasktrace on 0\n", 35459, "brkpages; brkstate 3360; brkstate 3362; ok",
       {"page 1 \"Task trace\" active", "brkstate 3360 enabled shown checked", "brkstate 3362 greyed shown",
        "| uoTrcEnable 1\n| uoTrcSetId 0\n"}, nullptr},
      // An id: shown, changed, sent.
      {"tasktrace on 5\n", 35459, "text 3362; check 3360 0; type 3362 7; ok",
       {"text 3362 \"5\"", "| uoTrcEnable 1\n| uoTrcSetId 7\n"}, nullptr},
      // Disabled: the group greyed, the id untouched.
      {"tasktrace on 5\n", 35459, "check 3358 1; brkstate 3360; ok", {"brkstate 3360 greyed", "| uoTrcEnable 0\n"},
       "uoTrcSetId"},
      // The area: read, edited, sent as address, mask and attribute.
      {"dataarea 0x400000 0xff00 1\n", 35444, "page 2; text 3490; check 3495 1; type 3492 H'FFF0; ok",
       {"text 3490 \"H'00400000\"", "| utSetDataArea {00400000 00000000 00000000} 65520 3\n"}, nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string script = breakSession(dir) + scriptEngine(dir, "apply.eng", emulator + c.engine) +
        "debdialog " + c.steps + "\nanaopen " + std::to_string(c.id) + "\nbrk log\ndebug end\n";
    const auto r = runProbe(dir, script);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    SCOPED_TRACE(n++);
    expectInOrder(r.out, c.expected);
    if (c.absent) {
      EXPECT_EQ(r.out.find(c.absent), std::string::npos) << r.out;
    }
  }
}

// Pictures of each page of the trace settings sheet and of the event sheet, in both languages
// (build/test-scratch/kz_dbgmod_tests/trc-shots-*/).
TEST(TraceSettingsInHost, Screenshots) {
  const bool xvfb = fs::exists("/usr/bin/xvfb-run");
  for (const char* language : {"en", "ja"}) {
    const fs::path dir = prepareBreakHost(std::string("trc-shots-") + language);
    const auto shot = [&](const std::string& name) { return "shot " + (dir / (name + ".png")).string(); };
    const std::string script = breakSession(dir) +
        scriptEngine(dir, "emu.eng", std::string(kTraceTargets) + "type 0\nchip 354\nmonitor 354\nrunmode 0\n"
                     "trace on\nbufferfull 1\ntriggermode 1\ntasktrace on 3\ndataarea 0x400000 0xfff0 3\n") +
        "debdialog " + shot("trace") + "; page 1; " + shot("task") + "; page 2; " + shot("area") +
        "; cancel\nanaopen 35444\n" + scriptEngine(dir, "evt.eng", std::string(kEventTarget) + "chip 356\ndataevent 2 0x400010 r data=0x12\n") +
        "debdialog brkselect 3453 1; " + shot("events") + "; page 1; " + shot("dataevents") +
        "; cancel\nanaopen 35600\n" +
        scriptEngine(dir, "ext.eng", std::string(kExtraTrace) + "limits slots=3\ntrigger 1 0x1000\ntrigger 2 0x400000 off\n"
                     "tracearea 0x400000 0xfff0 3\nsymbol 0x1000 main\n") +
        "debdialog " + shot("ext-trace") + "; page 2; " + shot("ext-range") + "; page 3; brkselect 4103 1; " +
        shot("ext-trigger") + "; click 4109; cancel\ndebdialog check 4288 0; check 4300 1; " + shot("trg-detail") +
        "; cancel\nanaopen 35444\ndebug end\n";
    const auto r = runShots(dir, script, language, xvfb);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* name : {"trace", "task", "area", "events", "dataevents", "ext-trace", "ext-range", "ext-trigger",
                             "trg-detail"})
      EXPECT_GT(fs::exists(dir / (std::string(name) + ".png")) ? fs::file_size(dir / (std::string(name) + ".png")) : 0u,
                0u) << name << "\n" << r.out;
  }
}

// A refused call shows the errors and keeps the sheet open; a bad address
// keeps the area page; Cancel then sends nothing more.
TEST(TraceSettingsInHost, RefusalsKeepTheSheetOpen) {
  const fs::path dir = prepareBreakHost("trc-refused");
  const std::string script = breakSession(dir) +
      scriptEngine(dir, "refuse.eng", std::string(kTraceTargets) +
                   "type 0\nchip 354\nmonitor 354\nrunmode 0\nfail utSetTraceControl 1034 1\n") +
      "debdialog ok; brkpages; page 2; type 3490 \"\"; ok; brkpages; cancel\nanaopen 35444\nbrk log\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {"box OK \"*** E4410S", "still open\npages 3\npage 0 \"Trace\" active",
                        "box OK \"*** E4005S", "still open\npages 3", "page 2 \"Data trace range\" active", "open 35444 0",
                        "| utSetTraceControl 0\n"});
  EXPECT_EQ(r.out.find("utSetDataArea"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("utSetBufferFullMode"), std::string::npos) << r.out;
}

// ---- The extended trace pages ----

// The extra-event target gets the extended trace page, its range page and,
// in run mode 3, the trigger page; the trace stop follows "do not break";
// the code kind of the range is greyed in run modes 0 and 1.
TEST(TraceSettingsInHost, ExtendedPagesOnTheExtraEventTarget) {
  const fs::path dir = prepareBreakHost("trc-ext-pages");
  const struct {
    const char* engine;
    const char* steps;
    std::vector<std::string> expected;
  } cases[] = {
      {"bufferfull 1\n", "brkpages; brkstate 4061; check 4059 1; brkstate 4061; page 2; brkstate 4389",
       {"pages 4\npage 0 \"Trace\" active\npage 1 \"Task trace\"\npage 2 \"Trace range\"\npage 3 \"Trace trigger\"\n",
        "brkstate 4061 greyed shown", "brkstate 4061 enabled shown", "brkstate 4389 enabled shown"}},
      {"runmode 0\n", "brkpages; page 2; brkstate 4389",
       {"pages 3\npage 0 \"Trace\" active\npage 1 \"Task trace\"\npage 2 \"Trace range\"\n", "brkstate 4389 greyed shown"}},
      // No extra level: the plain pages, no trigger page.
      {"extra 0\n", "brkpages", {"pages 3\npage 0 \"Trace\" active\npage 1 \"Task trace\"\npage 2 \"Data trace range\"\n"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string script = breakSession(dir) + scriptEngine(dir, "ext.eng", std::string(kExtraTrace) + c.engine) +
        "debdialog " + c.steps + "; cancel\nanaopen 35444\ndebug end\n";
    const auto r = runProbe(dir, script);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    SCOPED_TRACE(n++);
    expectInOrder(r.out, c.expected);
  }
}

// OK sends the extended trace page's three settings; the range page sends
// the range, clears it for the whole range with every kind, and sends the
// whole range with only some kinds; the last kind cannot be cleared.
TEST(TraceSettingsInHost, ExtendedTraceAndRangeOk) {
  const fs::path dir = prepareBreakHost("trc-ext-apply");
  const struct {
    const char* engine;
    const char* steps;
    std::vector<std::string> expected;
    const char* absent;
  } cases[] = {
      {"trace on\nbufferfull 0\nbufferfulltrace 1\n", "check 4056 1; check 4062 1; ok",
       {"| utReadBufferFullTrace\n", "| utSetTraceControl 0\n| utSetBufferFullMode 0\n| utSetBufferFullTrace 0\n"},
       "utSetDataTraceArea"},
      {"tracearea 0x400000 0xfff0 3\n", "page 2; text 4383; brkstate 4391; brkstate 4389; type 4385 H'FF00; ok",
       {"text 4383 \"H'00400000\"", "brkstate 4391 enabled shown checked", "brkstate 4389 enabled shown unchecked",
        "| utSetDataTraceArea {00400000 00000000 00000000} {0000ff00} 3\n"}, "utClearDataTraceArea"},
      // No range read: every kind set, the range used; the whole range clears it.
      {"", "page 2; brkstate 4387; brkstate 4391; check 4392 1; brkstate 4383; ok",
       {"brkstate 4387 enabled shown checked", "brkstate 4391 enabled shown checked", "brkstate 4383 greyed shown",
        "| utClearDataTraceArea\n"}, "utSetDataTraceArea"},
      {"", "page 2; check 4392 1; check 4388 0; ok", {"| utSetDataTraceArea {00000000 00000000 00000000} {ffffffff} 5\n"},
       "utClearDataTraceArea"},
      // The whole range read back; the only kind stays set.
      {"tracearea 0 0xffffffff 1\n", "page 2; brkstate 4392; brkstate 4383; check 4387 0; brkstate 4387; ok",
       {"brkstate 4392 enabled shown checked", "brkstate 4383 greyed shown", "brkstate 4387 enabled shown checked",
        "| utSetDataTraceArea {00000000 00000000 00000000} {ffffffff} 1\n"}, nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string script = breakSession(dir) + scriptEngine(dir, "ext.eng", std::string(kExtraTrace) + c.engine) +
        "debdialog " + c.steps + "\nanaopen 35444\nbrk log\ndebug end\n";
    const auto r = runProbe(dir, script);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    SCOPED_TRACE(n++);
    expectInOrder(r.out, c.expected);
    if (c.absent) {
      EXPECT_EQ(r.out.find(c.absent), std::string::npos) << r.out;
    }
  }
}

// The trigger list: sorted by address with the symbols; the remaining
// count never below 0; the same address replaces its row even when full,
// another address then gives 295; Change greyed with two rows; OK sets
// the rows in place (a disabled one set and then disabled) and adds the
// new one in the free slot.
TEST(TraceSettingsInHost, TriggerListEditsAndOk) {
  const fs::path dir = prepareBreakHost("trc-triggers");
  const std::string script = breakSession(dir) +
      scriptEngine(dir, "trg.eng", std::string(kExtraTrace) +
                   "limits slots=3\ntrigger 1 0x2000\ntrigger 2 0x1000 off\nsymbol 0x2000 main\n") +
      "debdialog page 3; brkrows 4103; text 4098; brkstate 4108; brkstate 4109; type 4092 H'3000; click 4099; text 4098; "
      "type 4092 H'4000; click 4099; brkrows 4103; type 4092 H'2000; check 4152 1; click 4099; brkrows 4103; "
      "brkselect 4103 0 1; brkstate 4109; brkstate 4107; click 4106; brkselect 4103 0; brkstate 4109; click 4105; "
      "brkrows 4103; ok\nanaopen 35444\nbrk log\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "rows 4103 2\nrow 0 \"disable\" \"Data\" \"00001000\" \"Start\" \"\"\nrow 1 \"enable\" \"Code\" \"00002000\" \"Start\" \"main\"\n",
      "text 4098 \"1\"", "brkstate 4108 enabled", "brkstate 4109 greyed", "text 4098 \"0\"", "box OK \"",
      "rows 4103 3\n", "row 1 \"enable\" \"Code\" \"00002000\" \"Stop\" \"main\"\nrow 2 \"enable\" \"Code\" \"00003000\" \"Start\"",
      "brkstate 4109 greyed", "brkstate 4107 enabled", "brkstate 4109 enabled",
      "rows 4103 3\nrow 0 \"enable\" \"Data\" \"00001000\" \"Start\" \"\" selected\nrow 1 \"disable\" \"Code\" \"00002000\" \"Stop\"",
      "open 35444 1",
      "| utSetTraceTrigger {00000001 00000002 00000001 00000000 00001000 00000000 00000000 ffffffff 00000003 00000003 "
      "00000000 00000000 00000000 00000000 00000000 ffffffff ffffffff ffffffff}\n",
      "| utSetTraceTrigger {ffffffff 00000001 00000001 00000001 00002000 ",
      "| utDisableTraceTrigger 1 {00002000 00000000 00000000}\n",
      "| utSetTraceTrigger {00000001 00000001 00000001 00000000 00003000 "});
  EXPECT_EQ(r.out.find("utCancelTraceTrigger"), std::string::npos) << r.out;
}

// With every slot taken a trigger deleted makes room: the row kept goes
// first, the deleted one is cancelled, then the new one is set. When the
// target refuses, the old triggers are set again and the sheet stays open.
TEST(TraceSettingsInHost, TriggerApplyOrderAndRefusal) {
  const fs::path dir = prepareBreakHost("trc-trg-order");
  const std::string target = std::string(kExtraTrace) + "limits slots=2\ntrigger 1 0x2000\ntrigger 1 0x1000\n";
  const std::string steps = "page 3; brkselect 4103 0; click 4107; text 4098; type 4092 H'3000; click 4099; brkrows 4103; ok";
  const std::string script = breakSession(dir) + scriptEngine(dir, "order.eng", target) + "debdialog " + steps +
      "\nanaopen 35444\nbrk log\n" +
      scriptEngine(dir, "refuse.eng", target + "answer utSetTraceTrigger 0 1\nfail utSetTraceTrigger 295 1\n") +
      "debdialog " + steps + "; cancel\nanaopen 35444\nbrk log\ndebdialog page 3; brkrows 4103; cancel\nanaopen 35444\n"
      "debug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "text 4098 \"1\"", "rows 4103 2\nrow 0 \"enable\" \"Code\" \"00002000\"", "row 1 \"enable\" \"Code\" \"00003000\"",
      "open 35444 1", "| utSetTraceTrigger {00000001 00000001 00000001 00000000 00002000 ",
      "| utCancelTraceTrigger 1 {00001000 00000000 00000000}\n",
      "| utSetTraceTrigger {00000001 00000001 00000001 00000000 00003000 ",
      // Refused: both old triggers set again, the sheet kept.
      "box OK \"", "still open", "open 35444 0", "| utCancelTraceTrigger 1 {00001000 ",
      "| utSetTraceTrigger {00000001 00000001 00000001 00000000 00003000 ",
      "| utSetTraceTrigger {00000001 00000001 00000001 00000000 00002000 ",
      "| utSetTraceTrigger {00000001 00000001 00000001 00000000 00001000 ",
      "rows 4103 2\nrow 0 \"enable\" \"Code\" \"00001000\"", "row 1 \"enable\" \"Code\" \"00002000\""});
}

// The trigger detail dialog: a code trigger greys every data part; a data
// trigger follows the size-ignore box and the compare radios (the data
// kept while greyed); the write box stays set when read is clear; the
// dialog's fields make the row and the record; Change keeps the state.
TEST(TraceSettingsInHost, TriggerDetailDialog) {
  const fs::path dir = prepareBreakHost("trc-trg-detail");
  const std::string script = breakSession(dir) + scriptEngine(dir, "detail.eng", std::string(kExtraTrace) + "limits slots=3\n") +
      "debdialog page 3; type 4092 H'1000; click 4100; pick 4094 1; type 4092 H'400000; click 4100; brkrows 4103; "
      "brkselect 4103 1; click 4106; click 4109; brkrows 4103; ok\n"
      "debdialog brkstate 4287; brkstate 4288; brkstate 4290; brkstate 4299; brkstate 4295; brkstate 4284; check 4285 1; ok\n"
      "debdialog brkstate 4287; brkstate 4288; brkstate 4290; check 4288 0; brkstate 4290; pick 4290 2; brkstate 4295; "
      "check 4300 1; brkstate 4295; type 4295 H'12; check 4299 1; brkstate 4295; text 4295; check 4301 1; "
      "check 4292 0; check 4293 0; brkstate 4293; ok\n"
      "debdialog text 4282; brkstate 4288; brkstate 4301; text 4295; brkstate 4292; type 4282 H'400010; ok\n"
      "anaopen 35444\nbrk log\ndebug end\n";
  const auto r = runProbe(dir, script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "debdialog 2334 ", "brkstate 4287 greyed", "brkstate 4288 greyed", "brkstate 4290 greyed", "brkstate 4299 greyed",
      "brkstate 4295 greyed", "brkstate 4284 enabled shown checked",
      "debdialog 2334 ", "brkstate 4287 enabled", "brkstate 4288 enabled shown checked", "brkstate 4290 greyed",
      "brkstate 4290 enabled", "brkstate 4295 greyed", "brkstate 4295 enabled", "brkstate 4295 greyed", "text 4295 \"H'12\"",
      "brkstate 4293 enabled shown checked",
      "rows 4103 2\nrow 0 \"enable\" \"Code\" \"00001000\" \"Stop\"", "row 1 \"enable\" \"Data\" \"00400000\" \"Start\"",
      // Change: the record's parts shown again.
      "debdialog 2334 ", "text 4282 \"H'00400000\"", "brkstate 4288 enabled shown unchecked",
      "brkstate 4301 enabled shown checked", "text 4295 \"H'00000012\"", "brkstate 4292 enabled shown unchecked",
      "rows 4103 2\n", "row 1 \"disable\" \"Data\" \"00400010\" \"Start\"", "open 35444 1",
      "| utSetTraceTrigger {00000001 00000001 00000001 00000001 00001000 ",
      "| utSetTraceTrigger {ffffffff 00000002 00000001 00000000 00400010 00000000 00000000 ffffffff 00000002 00000002 "
      "00000001 00000001 ",
      "| utDisableTraceTrigger 2 {00400010 "});
}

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
