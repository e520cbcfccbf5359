// The debugger's main road in the IDE, driven by ideprobe with the real
// common services, project manager and debugger modules: a project of two
// assembler members and a setup file naming simlink is opened and built,
// the session starts on the simulator, the source window shows main with
// the arrow, watch 1 follows the RAM counter as clicks in the arrow slot
// step, and the symbol window and the workspace bar's load-module page
// list the module. Offscreen, and with a screenshot under
// Xvfb when it is there.
#include "road_fixture.h"

namespace fs = std::filesystem;

namespace {

using road::after;
using road::prepareRoad;
using road::RoadFixture;
using road::runRoad;

class MainRoad : public ::testing::TestWithParam<bool> {};

TEST_P(MainRoad, BuildDebugStepAndPage) {
  const bool xvfb = GetParam();
  if (xvfb && !fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is missing";
  const RoadFixture f = prepareRoad(xvfb ? "road-xvfb" : "road");
  const std::string script = "startup\n"
                             "call 1:YciManDLLOpenProject \"" + (f.dir / "p" / "sample.wsp").string() + "\"\n"
                             "press 36608\n"
                             "buildwait\n"
                             "output text\n"
                             "debug start\n"
                             "srcwin state\n"
                             "view 0x2000 size 40 14\n"
                             "view 0x2000 dump\n"
                             // Watch 1 holds the RAM counter (assembler mode, 4 bytes).
                             "dbgop DoWatchWindow flags=2 w2=0\n"
                             "window execute 0x1006 1 2 2 \"_count\"\n"
                             // The arrow slot of the program counter's row steps; the
                             // view keeps that row in its upper third (row 4 of 14). The RAM
                             // counter is read after the store and after the next pass.
                             + [] {
                                 std::string steps;
                                 for (int i = 1; i <= 10; ++i) {
                                   steps += "view 0x2000 click 0 4\ndebug wait\nview 0x2000 dump\n";
                                   if (i == 6 || i == 10) steps += "cmdwin \"SHOW MEMORY/WORD _count\"\nvartree 0x1006 label 0\n";
                                 }
                                 return steps;
                               }() +
                             "window open 0x1001\n"
                             "vartree 0x1001 expand 0\n"
                             "vartree 0x1001 dump\n"
                             "wspage dump\n"
                             "wspage expand 0\n"
                             "wspage dump\n"
                             "wspage find \"SUB\"\n"
                             "wspage dump\n"
                             "dbgcmd 35520\n"
                             "pages\n"
                             "wspage command 34052\n"
                             "wspage command 34051\n" +
                             (xvfb ? "view 0x2000 move 500 0\nview 0x1006 move 500 335\nview 0x1001 move 0 335\nshot " + (f.dir / "road.png").string() + "\n" : std::string()) +
                             // Properties of a watch, a unit, the load module and a
                             // source file; the selection and the source windows as
                             // the module's exports tell them.
                             "vartree 0x1006 select 0\n"
                             "dialog text 2726; text 2728; text 2736; state 2732; items 2732; " +
                             (xvfb ? "shot " + (f.dir / "variable.png").string() + "; " : std::string()) + "cancel\nmodal\n"
                             "vartree 0x1006 command 35320\n"
                             "vartree 0x1001 select 2\n"
                             "dialog text 2734; cancel\nmodal\nvartree 0x1001 command 35320\n"
                             "vartree 0x1001 select 0\n"
                             "dialog text 2712; " + (xvfb ? "shot " + (f.dir / "module.png").string() + "; " : std::string()) +
                             "cancel\nmodal\nvartree 0x1001 command 35320\n"
                             "call 6:YiDebGetSelection buf:2049\n"
                             "call 6:YiDebCheckProperty\n"
                             "call 6:YiDebCheckPaste\n"
                             "dbgcmd 35520\n"
                             "wspage select 1\n"
                             "call 6:YiDebCheckPrjWinProperty\n"
                             "call 6:YiDebGetSelection null\n"
                             "dialog text 2701; text 2703; cancel\nmodal\nwspage command 34048\n"
                             "call app:SourceWindows\n"
                             "cmdwin \"SHOW REGISTER PC\"\n"
                             "debug end\n"
                             "wspage dump\n";
  const auto r = runRoad(f, script, xvfb);
  const std::string& out = r.out;
  // The build ends without errors.
  const std::string build = after(out, "output text");
  // The English interface's no-error line.
  EXPECT_NE(build.find("No errors were detected.\\r\\n"), std::string::npos)
      << out << r.err;
  EXPECT_EQ(after(out, "buildwait"), "build idle\n") << out;
  EXPECT_EQ(after(out, "debug start"), "debug start 0\n") << out << r.err;
  // The source window of main.asm opens at main with the arrow; each dump
  // shows the arrow's line.
  EXPECT_NE(after(out, "srcwin state").find("main.asm\" lines 13"), std::string::npos) << out;
  std::vector<int> arrows;
  for (size_t at = out.find("> debug start\n"); (at = out.find("\n> ", at)) != std::string::npos; ++at) {
    const std::string verb = out.substr(at + 3, out.find('\n', at + 1) - at - 3);
    if (verb == "view 0x2000 dump") {
      const std::string lines = after(out, verb, at + 1);
      const size_t star = lines.find("\n| * :");
      arrows.push_back(star == std::string::npos ? -1 : std::atoi(lines.c_str() + star + 7));
    }
  }
  EXPECT_EQ(arrows, (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 8, 9, 10, 11})) << out;
  const std::string memory = "cmdwin \"SHOW MEMORY/WORD _count\"";
  const size_t firstRead = out.find("> " + memory + "\n");
  EXPECT_EQ(after(out, memory), "| 00400000 = H'00000001\n") << out;
  EXPECT_EQ(after(out, memory, firstRead + 1), "| 00400000 = H'00000002\n") << out;
  // Watch 1 shows the counter after the store and after the next pass.
  const size_t firstWatch = out.find("> vartree 0x1006 label 0\n");
  EXPECT_EQ(after(out, "vartree 0x1006 label 0"), "label \"_count = 1\" flags A2070000 tag 1 range -1 -1\n") << out;
  EXPECT_EQ(after(out, "vartree 0x1006 label 0", firstWatch + 1),
            "label \"_count = 2\" flags A2070000 tag 1 range -1 -1\n")
      << out;
  // The symbol window lists the module and its units, each with its
  // expand button (its symbols are read when it is expanded).
  EXPECT_EQ(after(out, "vartree 0x1001 dump"),
            "| *-[0]sample.abs\n|    +[3]Global Symbols\n|    +[1]main\n|    +[1]sub\n")
      << out;
  EXPECT_EQ(after(out, "cmdwin \"SHOW REGISTER PC\""), "|  PC = 00001010\n") << out;
  // The property sheets: the watch's variable page (an assembler-mode
  // item: its size can be chosen, its memory's address is shown), the
  // unit's module page, the load module's file page and the source file's
  // page.
  EXPECT_EQ(after(out, "vartree 0x1006 command 35320"),
            "sheet \"Variable\"\npage 2127 \"General\"\ndialog 2127 \"Variable\"\ntext 2726 \"_count\"\n"
            "text 2728 \"2\"\ntext 2736 \"00400000\"\nstate 2732 enabled\nitem \"Byte\"\nitem \"Halfword\"\n"
            "item \"Word\" selected\nitem \"Single Precision\"\nitem \"Double Precision\"\n")
      << out;
  EXPECT_EQ(after(out, "vartree 0x1001 command 35320"),
            "sheet \"Module\"\npage 2128 \"General\"\ndialog 2128 \"Module\"\ntext 2734 \"main\"\n")
      << out;
  const size_t rootSheet = out.find("> vartree 0x1001 select 0\n");
  EXPECT_EQ(after(out, "vartree 0x1001 command 35320", rootSheet),
            "sheet \"Load Module File\"\npage 2125 \"General\"\ndialog 2125 \"Load Module File\"\ntext 2712 \"" +
                (f.dir / "p" / "Debug" / "ABS" / "sample.abs").string() + "\"\n")
      << out;
  EXPECT_EQ(after(out, "wspage command 34048"),
            "sheet \"Source File\"\npage 2124 \"General\"\ndialog 2124 \"Source File\"\ntext 2701 \"main.asm\"\n"
            "text 2703 \"" + (f.dir / "p").string() + "/\"\n")
      << out;
  // The exports over the windows: the active window's selection and
  // answers, then the focused workspace page's; the source windows.
  EXPECT_EQ(after(out, "call 6:YiDebGetSelection buf:2049"), "result 10\nbuf \"sample.abs\"\n") << out;
  EXPECT_EQ(after(out, "call 6:YiDebCheckProperty"), "result 1\n") << out;
  EXPECT_EQ(after(out, "call 6:YiDebCheckPaste"), "result 0\n") << out;
  EXPECT_EQ(after(out, "call 6:YiDebCheckPrjWinProperty"), "result 1\n") << out;
  EXPECT_EQ(after(out, "call 6:YiDebGetSelection null"),
            "result " + std::to_string((f.dir / "p" / "main.asm").string().size()) + "\n")
      << out;
  EXPECT_EQ(after(out, "call app:SourceWindows"),
            "result none\nitem \"" + (f.dir / "p" / "main.asm").string() + "\"\nitem \"active -\"\n")
      << out;
  // The workspace page lists the module and its two sources.
  EXPECT_EQ(after(out, "wspage dump"), "|  +[0]sample.abs\n") << out;
  const size_t expanded = out.find("> wspage expand 0\n");
  const std::string p = (f.dir / "p").string();
  EXPECT_EQ(after(out, "wspage dump", expanded), "|  -[0]sample.abs\n|    :[3]" + p + "/main.asm\n|    :[3]" + p +
                                                     "/sub.asm\n")
      << out;
  EXPECT_EQ(after(out, "wspage find \"SUB\""), "found 1\n") << out;
  // 35520 shows the page in the workspace bar.
  EXPECT_EQ(after(out, "dbgcmd 35520"), "dbgcmd 35520 1\n") << out;
  EXPECT_NE(after(out, "pages").find("\" shown\n"), std::string::npos) << out;
  // The session's end removes the page.
  const size_t ended = out.find("> debug end\n");
  EXPECT_NE(out.find("> wspage dump\n! no workspace page", ended), std::string::npos) << out;
  if (xvfb) {
    EXPECT_TRUE(fs::exists(f.dir / "road.png"));
    EXPECT_TRUE(fs::exists(f.dir / "variable.png"));
    EXPECT_TRUE(fs::exists(f.dir / "module.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Display, MainRoad, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Xvfb" : "Offscreen"; });

// Start Debugging on a project without a setup file says why: the setup
// file's update notice (W1904S) is a message box of the IDE, not a line on
// standard error.
TEST(MainRoadStart, WithoutASetupFileTheNoticeIsABox) {
  const RoadFixture f = prepareRoad("road-nosup");
  fs::remove(f.dir / "p" / "Debug" / "sample.sup");
  const std::string script = "startup\n"
                             "call 1:YciManDLLOpenProject \"" + (f.dir / "p" / "sample.wsp").string() + "\"\n"
                             "command 35573\n";
  const auto r = runRoad(f, script, false);
  EXPECT_NE(after(r.out, "command 35573").find("box OKCANCEL \"*** W1904S: The setup file must be updated."),
            std::string::npos)
      << r.out << r.err;
  EXPECT_EQ(r.err.find("W1904S"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// A start on an emulator whose communication device the start-up check
// cannot recognise (tgtboot's result 8): the lost-device error F9407S is
// one OK box, the IDE's main window is told to end the debugger (which
// finds the failed start already closed), and nothing is left half open:
// no session, Start Debugging usable, the debugger bar grey. The lost
// device switches the error display off; the next start switches it on
// again, so its own error is shown too.
TEST(MainRoadStart, AnUnrecognisedDeviceEndsTheDebuggerWithOneBox) {
  const RoadFixture f = prepareRoad("road-lostdevice");
  // A tool root whose bin holds the fake tgtboot beside the real modules.
  const fs::path root = f.dir / "root";
  fs::create_directories(root / "bin");
  for (const char* d : {"include", "lib", "sample"})
    if (fs::exists(fs::path(f.kvtool) / d)) fs::create_directory_symlink(fs::path(f.kvtool) / d, root / d);
  for (const auto& e : fs::directory_iterator(fs::path(f.kvtool) / "bin"))
    if (e.path().filename() != "tgtboot.so") fs::create_symlink(e.path(), root / "bin" / e.path().filename());
  fs::copy_file(fs::path(KZ_FAKE_MODULES) / "tgtboot" / "tgtboot.so", root / "bin" / "tgtboot.so");
  kzsettings::Registry reg((f.dir / "reg").string());
  for (const auto& [key, module] : {std::pair{"Common", "cmnmod.so"}, {"Manager", "prjmod.so"}, {"Debugger", "dbgmod.so"}})
    ASSERT_EQ(reg.set(kzsettings::Root::current_user,
                      std::string("Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL\\") + key, "PathName",
                      kzsettings::Value::sz((root / "bin" / module).string())),
              kzsettings::Status::ok);
  std::ofstream(f.dir / "p" / "Debug" / "sample.sup")
      << "[Version]\r\nVersion=2\r\nLevel=0\r\nRevision=0\r\n[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinkb.so\r\n"
         "Monitor Load=0\r\nMcu Name=QC44011\r\nMonitor Combination Version=10100\r\n"
         "[Device]\r\nCommunication=RS /dev/null 115200\r\n[Target]\r\nAutoLoad=Enable\r\n";
  const std::string script = "startup\n"
                             "call 1:YciManDLLOpenProject \"" + (f.dir / "p" / "sample.wsp").string() + "\"\n"
                             "press 36608\nbuildwait\n"
                             "command 35573\ndebug state\nenabled 35573\ndbgbar 2011\n"
                             "command 35573\ndebug state\n";
  const auto r = runRoad(f, script, false,
                         {"KZ_TGTBOOT_RESULT=8", "KZ_TGTBOOT_LOG=" + (f.dir / "tgtboot.log").string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string box =
      "box OK \"*** F9407S: The communication device cannot be recognised. The debugger will end. \" -> OK\nhandled\n";
  const size_t second = r.out.rfind("> command 35573\n");
  EXPECT_EQ(after(r.out, "command 35573"), box) << r.out;
  EXPECT_EQ(after(r.out, "command 35573", second), box) << r.out;
  EXPECT_EQ(after(r.out, "debug state"), "session 0 executing 0 kind -\n") << r.out;
  EXPECT_EQ(after(r.out, "debug state", second), "session 0 executing 0 kind -\n") << r.out;
  EXPECT_EQ(after(r.out, "enabled 35573"), "enabled 35573 1\n") << r.out;
  const std::string bar = after(r.out, "dbgbar 2011");
  EXPECT_NE(bar.find("button 35550 enabled 0"), std::string::npos) << r.out;
  EXPECT_EQ(bar.find("enabled 1"), std::string::npos) << r.out;
  // Both starts asked the emulator's start-up check.
  std::ifstream log(f.dir / "tgtboot.log");
  const std::string calls((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  size_t checks = 0;
  for (size_t at = calls.find("tgtbootStartICECheck"); at != std::string::npos; at = calls.find("tgtbootStartICECheck", at + 1))
    ++checks;
  EXPECT_EQ(checks, 2u) << calls;
}

}  // namespace
