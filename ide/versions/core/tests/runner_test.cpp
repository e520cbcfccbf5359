// The runner through runcon (vmcore on a fake child), the settings in the
// registry stand-in, and the start-menu shortcuts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "fixtures.h"
#include "kzsettings/registry.h"
#include "kztest/tool_run.h"
#include "kzversions/runner.h"
#include "kzversions/toolset.h"

namespace {

using namespace kzver;
using kzsettings::Root;
using kzsettings::Value;
using vmtest::Scratch;

std::string vmcore() { return kztest::aid_path("vmcore"); }
std::string child() { return kztest::aid_path("vm_child"); }
// vermgr as if installed beside runcon.
std::string beside_runcon() { return kztest::env_or_empty("KVTOOL") + "/bin/vermgr"; }

TEST(Runner, OutputLandsByteExactAndTheExitCodeReturns) {
  Scratch s;
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int exit;
  } cases[] = {{{child(), "burst", "5000", "7"}, "", 7}, {{child(), "late", "after the end"}, "after the end", 3}};
  std::string burst(5000, '\0');
  for (size_t i = 0; i < burst.size(); ++i) burst[i] = char(i % 251);
  cases[0].out = burst;
  for (const Case& c : cases) {
    std::vector<std::string> argv{vmcore(), "--program", beside_runcon(), "run", "--redirect", s / "out"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = kztest::run(argv);
    EXPECT_EQ(r.out, "exit " + std::to_string(c.exit) + "\n") << r.err;
    EXPECT_EQ(kztest::read_file(s / "out"), c.out) << c.args[1];
  }
}

TEST(Runner, RunconBesideTheProgramWinsOverPath) {
  Scratch s;
  for (const char* where : {"beside", "path"}) {
    vmtest::write_text(s / (std::string(where) + "/runcon"), std::string("#!/bin/sh\necho ") + where + "\nexec \"$@\"\n");
    ::chmod((s / (std::string(where) + "/runcon")).c_str(), 0755);
  }
  struct Case {
    std::string program;
    std::string out;
    std::string stdout_text;
  } cases[] = {{s / "beside/vermgr", "beside\n", "exit 0\n"},
               {s / "elsewhere/vermgr", "path\n", "exit 0\n"}};
  for (const Case& c : cases) {
    kztest::RunOptions o;
    o.env = {"PATH=" + (s / "path") + ":/usr/bin:/bin"};
    const auto r = kztest::run({vmcore(), "--program", c.program, "run", "--redirect", s / "out", child(), "burst", "0", "0"}, o);
    EXPECT_EQ(r.out, c.stdout_text) << r.err;
    EXPECT_EQ(kztest::read_file(s / "out"), c.out) << c.program;
  }
  // None at all: the message, -1.
  kztest::RunOptions o;
  o.env = {"PATH=" + (s / "none")};
  const auto r = kztest::run({vmcore(), "--program", s / "elsewhere/vermgr", "run", child(), "burst", "0", "0"}, o);
  EXPECT_EQ(r.out, "box \"runcon file not found(" + (s / "elsewhere/runcon") + ")\"\nexit -1\n");
  EXPECT_EQ(r.status, 1);
}

TEST(Runner, ToolCommandsAndBanners) {
  Scratch s;
  const std::string folder = vmtest::fs::path(child()).parent_path().string() + "/";
  const auto r = kztest::run({vmcore(), "--program", beside_runcon(), "toolcmd", folder, "vm_child", "burst 3 5"});
  EXPECT_EQ(r.out, "command \"\"" + folder + "vm_child\" burst 3 5\"\nexit 5\n") << r.err;
  const auto b = kztest::run({vmcore(), "--program", beside_runcon(), "banner", child(), "short"});
  EXPECT_EQ(b.out, "version \"V60L01\"\n") << b.err;
  const auto l = kztest::run({vmcore(), "--program", beside_runcon(), "banner", child(), "long"});
  EXPECT_EQ(l.out, "version \"KZ Family C Compiler Driver V60L01 (2026)\"\n") << l.err;
  // The temporary file is gone.
  std::vector<std::string> left;
  EXPECT_EQ(ListFiles("./_vermgr_*", left), 0);
}

TEST(Runner, OpenWithShellStartsWithoutWaiting) {
  Scratch s;
  const std::string folder = vmtest::fs::path(child()).parent_path().string();
  std::string cmd;
  // The child leaves a process behind that writes once the child ended:
  // the call has returned long before (it never waits).
  EXPECT_EQ(OpenWithShell(folder, "vm_child", "burst 0 0", &cmd), 0);
  EXPECT_EQ(cmd, "");
  EXPECT_EQ(OpenWithShell(s / "none", "missing", "-a b", &cmd), -1);
  EXPECT_EQ(cmd, "\"missing\" -a b");
}

TEST(Settings, FirstStartPlacementAndChangeIcon) {
  Scratch s;
  kzsettings::Registry reg(s / "reg");
  ProgramSettings st;
  st.program_path = s / "prog/vermgr";
  LoadProgramSettings(reg, st);
  EXPECT_EQ(st.data_file, s / "prog/vermgr.rgd");
  EXPECT_EQ(st.glt_file, s / "prog/vermgr.glt");
  EXPECT_EQ(st.apn_file, s / "prog/vermgr.apn");
  EXPECT_EQ(st.change_icon, 1);
  Value v;
  ASSERT_EQ(reg.get(Root::current_user, kSettingsKey, "Directory", v), kzsettings::Status::ok);
  EXPECT_EQ(v, Value::sz(s / "prog"));
  struct Icon {
    Value value;
    int result;
  } icons[] = {{Value::sz("true"), 1}, {Value::sz("FALSE"), 0}, {Value::sz("0"), 0}, {Value::dword(0), 1}};
  for (const Icon& c : icons) {
    reg.set(Root::current_user, kSettingsKey, "ChangeIcon", c.value);
    ProgramSettings t;
    t.program_path = s / "prog/vermgr";
    LoadProgramSettings(reg, t);
    EXPECT_EQ(t.change_icon, c.result) << c.value.data;
  }
  // A recorded folder wins over the program's.
  reg.set(Root::current_user, kSettingsKey, "Directory", Value::sz(s / "data"));
  LoadProgramSettings(reg, st);
  EXPECT_EQ(st.data_file, s / "data/vermgr.rgd");
  struct Place {
    Value position, page;
    int x, y, p;
  } places[] = {{Value::sz("120,80"), Value::sz("2"), 120, 80, 2},
                {Value::sz("120"), Value::dword(3), -1, -1, 0},
                {Value::dword(5), Value::sz("x"), -1, -1, 0}};
  const std::string dialog = std::string(kSettingsKey) + "\\Dialog";
  for (const Place& c : places) {
    reg.set(Root::current_user, dialog, "Position", c.position);
    reg.set(Root::current_user, dialog, "Page", c.page);
    LoadDialogPlacement(reg, st);
    EXPECT_EQ(st.dialog_x, c.x) << c.position.data;
    EXPECT_EQ(st.dialog_y, c.y);
    EXPECT_EQ(st.dialog_page, c.p);
  }
  st.dialog_x = 5, st.dialog_y = 6, st.dialog_page = 1;
  SaveDialogPlacement(reg, st, 3);
  ASSERT_EQ(reg.get(Root::current_user, dialog, "UseID", v), kzsettings::Status::ok);
  EXPECT_EQ(v, Value::sz("3"));
  ASSERT_EQ(reg.get(Root::current_user, dialog, "Position", v), kzsettings::Status::ok);
  EXPECT_EQ(v, Value::sz("5,6"));
}

TEST(Shortcuts, ToolShortcutsStartVermgrAndDocumentsFollowTheSlot) {
  Scratch s;
  ::setenv("XDG_DATA_HOME", (s / "data").c_str(), 1);
  const std::string p = ProgramsFolder();
  EXPECT_TRUE(RepointDadurizevShortcuts("/opt/vermgr").empty());
  vmtest::fs::create_directories(p + "/Veltrix V6");
  ASSERT_TRUE(WriteShortcut(p + "/Veltrix V6/KZ Family Veltrix Dadurizev.desktop", "/old/bin/benchshell", "IDE", "-x",
                            "/old", "ide.png"));
  vmtest::fs::create_directories(p + "/Veltrix V6/KZ Family Veltrix Dadurizev Tool");
  ASSERT_TRUE(WriteShortcut(p + "/Veltrix V6/KZ Family Veltrix Dadurizev Tool/cc.desktop", "/old/bin/ccdrive"));
  vmtest::fs::create_directories(p + "/Veltrix V5/Readme");
  ASSERT_TRUE(WriteShortcut(p + "/Veltrix V5/Readme/readme.desktop", "/Old/lib/604/readme.txt", "", "-a", "/Old"));
  vmtest::write_text(p + "/Veltrix V6/Other.desktop", "[Desktop Entry]\nExec=/keep\n");
  const auto done = RepointDadurizevShortcuts("/opt/my tools/vermgr");
  EXPECT_EQ(done.size(), 2u);
  EXPECT_EQ(ReadShortcutTarget(p + "/Veltrix V6/KZ Family Veltrix Dadurizev.desktop"), "/opt/my tools/vermgr");
  EXPECT_EQ(ReadShortcutTarget(p + "/Veltrix V6/KZ Family Veltrix Dadurizev Tool/cc.desktop"), "/opt/my tools/vermgr");
  EXPECT_EQ(ReadShortcutTarget(p + "/Veltrix V6/Other.desktop"), "/keep");
  // What the old file held besides is gone.
  const std::string ide = kztest::read_file(p + "/Veltrix V6/KZ Family Veltrix Dadurizev.desktop");
  EXPECT_EQ(ide.find("-x"), std::string::npos) << ide;
  EXPECT_EQ(ide.find("Icon="), std::string::npos) << ide;
  ASSERT_EQ(RepointHelpShortcuts("/E/Tools/lib/604").size(), 1u);
  const std::string readme = kztest::read_file(p + "/Veltrix V5/Readme/readme.desktop");
  EXPECT_EQ(ReadShortcutTarget(p + "/Veltrix V5/Readme/readme.desktop"), "/E/Tools/lib/604/readme.txt");
  EXPECT_EQ(readme.find("Path="), std::string::npos) << readme;
  EXPECT_EQ(readme.find("-a"), std::string::npos) << readme;
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
