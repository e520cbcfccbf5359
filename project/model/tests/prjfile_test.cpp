// Whole project files in both layouts, the older layouts, the workspace
// and its .wsp file, driven from outside through build/aids/prjmodel run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "kzopt/family.h"
#include "kzprj/workspace.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "script_run.h"
#include "stand_in.h"

namespace kzprj {
namespace {

namespace fs = std::filesystem;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t p = text.find(from);
  EXPECT_NE(p, std::string::npos) << from;
  if (p != std::string::npos) text.replace(p, from.size(), to);
  return text;
}

class PrjFileTest : public ScriptTest {
 protected:
  // A workspace w in $D/base with the two-configuration project x, closed
  // (so x.prj, x.dat and w.wsp are on disk).
  void make_base() {
    Output r = script(
        "ws-create $D/base w\n"
        "ws-new $D/base x QC44011 $CSV\n"
        "config Release Debug\n"
        "folder Sub\n"
        "add src\\a.c - \"Source Files\"\n"
        "add b.asm\n"
        "outname src\\a.c aout\n"
        "deps src\\a.c Debug inc\\h.h\n"
        "step AsmBefore T1 e.exe opt dir \"l1\\r\\nl2\"\n"
        "step ConfigAfter T2 f.exe o2 d2 \"\"\n"
        "ws-close\n");
    ASSERT_EQ(r.status, 0) << r.out;
    prj = test::read(file("base/x.prj"));
    dat = test::read(file("base/x.dat"));
  }
  // The project text in its own folder $D/NAME (with the data file).
  void put(const std::string& name, const std::string& text, bool with_dat = true) {
    fs::create_directories(file(name));
    test::write(file(name + "/x.prj"), text);
    if (with_dat) test::write(file(name + "/x.dat"), dat);
  }
  void set_auto_save_off() {
    kzsettings::Registry registry(file("registry"));
    kzsettings::Profile profile(registry, "Software\\Korvane\\Veltrix\\60\\Veltrix604");
    ASSERT_TRUE(profile.write_int("Manager\\Mode", "AutoSavePrj", 1));
  }
  std::string prj, dat;
};

// A configuration's member lines name members by their path: one written
// as the member section writes it, one in other letters, one of no member
// (left out); their order and link flags are the configuration's own.
TEST_F(PrjFileTest, ConfigurationLinesFindTheirMembers) {
  make_base();
  put("base", replaced(prj, "F0=3\r\nF1=0 m 1 Debug\\ABS\\x.abs\r\nF2=1 c 1 src\\a.c\r\nF2-1=- inc\\h.h\r\nF3=0 a 1 b.asm\r\n",
                       "F0=4\r\nF1=0 m 1 Debug\\ABS\\x.abs\r\nF2=0 a 0 B.ASM\r\nF3=0 c 1 gone.c\r\n"
                       "F4=1 c 1 SRC\\A.C\r\nF4-1=- inc\\h.h\r\n"));
  Output r = script("ws-open $D/base/w.wsp\ncmembers Debug\ncmembers Release\nws-close\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.after("cmembers Debug"),
            (std::vector<std::string>{"cmember 0 2 b.asm", "cmember 1 1 src\\a.c", "  dep inc\\h.h"}));
  EXPECT_EQ(r.after("cmembers Release"), (std::vector<std::string>{"cmember 1 1 src\\a.c", "cmember 1 2 b.asm"}));
}

TEST_F(PrjFileTest, ProjectFileOpenedAndSavedKeepsItsContent) {
  make_base();
  std::string text = "[Foreign]\r\nKey=Value\r\n\r\n" + prj;
  text = replaced(text, "CpuName=QC44011\r\nCount=0\r\n",
                  "CpuName=QC44011\r\nChgChipInfo-0=30@7\r\nCount=1\r\nBusMode=1\r\nBusWidth=16\r\n");
  text = replaced(text, "[RUNSET-Debug]\r\nCONVERT=0", "[RUNSET-Debug]\r\nCONVERT=1");
  put("base", text);
  const std::string look = "ws-open $D/base/w.wsp\ndump\ntree\ncmembers Debug\ncmembers Release\nsteps\n";
  Output first = script(look + "save\nws-close\n");
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_TRUE(first.has("  chg 30 7")) << first.out;
  EXPECT_TRUE(first.has("  bus 1 16 0"));
  EXPECT_TRUE(first.has("  run 1 0"));
  EXPECT_TRUE(first.has("  dep inc\\h.h"));
  EXPECT_TRUE(first.has("step AsmBefore T1|e.exe|opt|dir|l1\\r\\nl2\\r\\n"));
  const std::string saved = test::read(file("base/x.prj"));
  Output second = script(look + "save\nws-close\n");
  for (const char* cmd : {"dump", "tree", "cmembers Debug", "cmembers Release", "steps"})
    EXPECT_EQ(first.after(cmd), second.after(cmd)) << cmd;
  EXPECT_EQ(test::read(file("base/x.prj")), saved);

  // The foreign section stays first; the rewritten ones follow in order.
  std::vector<std::string> sections;
  for (size_t p = 0; (p = saved.find("\r\n[", p)) != std::string::npos; p += 3)
    sections.push_back(saved.substr(p + 3, saved.find(']', p) - p - 3));
  ASSERT_EQ(saved.rfind("[Foreign]\r\n", 0), 0u);
  const std::vector<std::string> expected = {
      "Version",         "PRJKIND",       "CPUTYPE",         "DirInfo",        "PrjInfo",
      "MEMBER",          "OPTIONFILE",    "CPUTYPE-Debug",   "DirInfo-Debug",  "MEMBER-Debug",
      "BUILDMODE-Debug", "RUNSET-Debug",  "DebState-Debug",  "CPUTYPE-Release", "DirInfo-Release",
      "MEMBER-Release",  "BUILDMODE-Release", "RUNSET-Release", "DebState-Release", "AsmBefore",
      "AsmAfter",        "CcBefore",      "CcAfter",         "LnkBefore",      "LnkAfter",
      "LibBefore",       "LibAfter",      "CnvBefore",       "CnvAfter",       "ConfigBefore",
      "ConfigAfter"};
  EXPECT_EQ(sections, expected);
  const size_t cpu = saved.find("[CPUTYPE-Debug]");
  const std::string debug_cpu = saved.substr(cpu, saved.find("\r\n\r\n", cpu) - cpu);
  EXPECT_NE(debug_cpu.find("\r\nChgChipInfo-0=30@7\r\nCount=1\r\nBusMode=1\r\nBusWidth=16"), std::string::npos)
      << debug_cpu;
  EXPECT_EQ(debug_cpu.find("ModePin"), std::string::npos);
  EXPECT_EQ(saved.find("[DebState]"), std::string::npos);
  EXPECT_NE(saved.find("[ConfigAfter]\r\nCount=1\r\nT0-Title=T2"), std::string::npos);
}

TEST_F(PrjFileTest, ReadFailuresAndRepairs) {
  make_base();
  struct Case {
    const char* name;
    std::string text;
    bool with_dat;
    std::vector<std::string> answers;
    int result;
    std::vector<std::string> lines;  // lines that must be in the output
  };
  const std::string no_mode_pin = replaced(prj, "CpuName=QC44011\r\nCount=0\r\n", "CpuName=QC44011\r\nCount=0\r\nModePin=1\r\n");
  const std::vector<Case> cases = {
      {"tool0", prj + "\r\n[RUNSET]\r\nTool=0\r\n", true, {}, 1, {}},
      {"tool1", prj + "\r\n[RUNSET]\r\nTool=1\r\n", true, {}, 0,
       {"message 8064 ok E4200W: ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙのﾌｫｰﾏｯﾄが正しくありません。\\r$D/tool1/x.prj [RUNSET]-[Tool]"}},
      {"series", replaced(prj, "CpuSerise=604", "CpuSerise=605"), true, {}, 0,
       {"message 8065 ok E4201W: ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙはMCUﾀｲﾌﾟが異なるのでｵｰﾌﾟﾝすることはできません。\\r605"}},
      {"noseries", replaced(prj, "CpuSerise=604\r\n", ""), true, {}, 0, {"[CPUTYPE]-[CpuSerise]"}},
      {"mode7", replaced(prj, "mode=1", "mode=7"), true, {}, 1, {"project x.prj type 1 mode 2 modified 0 active"}},
      {"modepin", no_mode_pin, true, {}, 1, {"  bus 2 0 1"}},
      {"chip999", replaced(prj, "CpuName=QC44011\r\nCount=0\r\n", "CpuName=QC44011\r\nChgChipInfo-0=999@x\r\nCount=1\r\n"),
       true, {}, 0, {"[CPUTYPE-Debug]-[ChgChipInfo-0]"}},
      {"names",
       replaced(prj, "Count=2\r\nPrjInfo-0=Debug\r\nPrjInfo-1=Release\r\n",
                "Count=3\r\nPrjInfo-0=Debug\r\nPrjInfo-1=Re lease\r\nPrjInfo-2=Release\r\n"),
       true, {}, 1, {"message 8185 ok E4661W: 構成名が不正です。\\rRe lease", "config Debug active", "config Release"}},
      {"active", replaced(prj, "Active=Debug", "Active=Nothing"), true, {}, 1, {"config Debug active"}},
      {"nocount", replaced(prj, "[PrjInfo]\r\nCount=2\r\n", "[PrjInfo]\r\n"), true, {}, 0, {"[PrjInfo]-[Count]"}},
      {"noactive", replaced(prj, "Active=Debug\r\n", ""), true, {}, 0, {"[PrjInfo]-[Active]"}},
      {"chip", replaced(prj, "CpuName=QC44011\r\nCount=0\r\n", "CpuName=QC99999\r\nCount=0\r\n"), true,
       {"8129=cancel"}, 0, {"message 8129 cancel E4403W: ﾀｰｹﾞｯﾄMCUが見つかりません。CPU情報ﾌｧｲﾙを指定しますか?\\rQC99999 - \"x.prj\"[Debug]"}},
      {"supcount", replaced(prj, "SupCount=1", "SupCount=2"), true, {}, 1,
       {"[DebState-Debug]-[Supfile-1]", "  sup Debug\\x.sup current"}},
      {"nodat", prj, false, {}, 1, {"project x.prj type 1 mode 2 modified 1 active"}},
  };
  for (const Case& c : cases) {
    put(c.name, c.text, c.with_dat);
    Output r = script(std::string("ws-create $D/ws_") + c.name + " w\nws-add $D/" + c.name + "/x.prj\nws-activate x\nworkspace\ndump\n",
                      c.answers);
    EXPECT_TRUE(r.has("result " + std::to_string(c.result))) << c.name << "\n" << r.out;
    for (std::string l : c.lines) {
      // A message names the folder as the person's (Linux) path.
      if (size_t p = l.find("$D"); p != std::string::npos) l.replace(p, 2, dir.native());
      EXPECT_TRUE(r.contains(l)) << c.name << ": " << l << "\n" << r.out;
    }
    if (std::string(c.name) == "nodat") {
      EXPECT_TRUE(r.contains("message 8026 ok")) << r.out;
    }
    if (std::string(c.name) == "supcount") {
      const auto d = r.after("dump");
      EXPECT_EQ(std::count_if(d.begin(), d.end(), [](const std::string& s) { return s.rfind("  sup ", 0) == 0; }), 2);
    }
  }
}

TEST_F(PrjFileTest, WorkspaceFileOfThreeProjects) {
  Output r = script(
      "ws-create $D/w w\n"
      "ws-new $D/w a QC44011 $CSV\n"
      "ws-new $D/w/b b QC44011 $CSV 3\n"
      "ws-new $D/w/c c QC44011 $CSV\n"
      "ws-activate a\n"
      "sub a b\n"
      "sub b a\n"
      "ws-close\n"
      "cwd\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.contains("> sub b a\nmessage 8120 ok")) << r.out;
  EXPECT_TRUE(r.has("recent " + kzsys::from_native(file("w/w.wsp"))));
  EXPECT_EQ(test::read(file("w/w.wsp")),
            "[CPUTYPE]\r\nCpuSerise=604\r\n\r\n"
            "[PrjFile]\r\nCount=3\r\nFILE-0=a.prj\r\nFILE-1=b\\b.prj\r\nFILE-2=c\\c.prj\r\nActivePrj=a.prj\r\n\r\n"
            "[SubPrj-a.prj]\r\nCount=1\r\nSUBPRJ0=b.prj\r\nDebug-b.prj=Debug\r\n\r\n"
            "[SubPrj-b.prj]\r\nCount=0\r\n\r\n[SubPrj-c.prj]\r\nCount=0\r\n\r\n"
            "[DebState]\r\nAutoSave=1\r\nExec=0\r\nAutoLoad=1\r\n\r\n"
            "[DirInfo]\r\nWSP=" + kzsys::from_native(file("w")) + "\\\r\n\r\n"
            "[EditState]\r\nCount=0\r\n\r\n");
  for (const char* f : {"w/a.prj", "w/a.dat", "w/b/b.prj", "w/b/b.dat", "w/c/c.prj"}) EXPECT_TRUE(fs::exists(file(f))) << f;

  // Hand edits: a cycle, modes out of range, a NOSET value, another series.
  const std::string wsp = test::read(file("w/w.wsp"));
  std::string edited = replaced(wsp, "[SubPrj-b.prj]\r\nCount=0", "[SubPrj-b.prj]\r\nCount=1\r\nSUBPRJ0=a.prj");
  edited = replaced(edited, "AutoSave=1", "AutoSave=7");
  edited = replaced(edited, "ActivePrj=a.prj", "ActivePrj=noset");
  test::write(file("w/w.wsp"), edited);
  r = script("ws-open $D/w/w.wsp\nworkspace\nws-query\n");
  EXPECT_TRUE(r.has("project a.prj type 1 mode 2 modified 0 active")) << r.out;
  EXPECT_TRUE(r.has("  sub b.prj"));
  EXPECT_TRUE(r.has("  link Debug b.prj Debug"));
  EXPECT_EQ(r.after("workspace").size(), 7u) << r.out;  // b names no sub-project
  EXPECT_TRUE(r.has("debstate 1 0 1"));
  EXPECT_TRUE(r.has("decision 2"));

  test::write(file("w/w.wsp"), replaced(wsp, "[DebState]\r\nAutoSave=1\r\nExec=0\r\nAutoLoad=1\r\n\r\n", ""));
  r = script("ws-open $D/w/w.wsp\nworkspace\n");
  EXPECT_TRUE(r.has("debstate 0 0 0")) << r.out;

  // Entries not loaded stay in their places, a second one of a file name
  // too (said with 8067).
  test::write(file("w/w.wsp"), replaced(wsp, "Count=3\r\nFILE-0=a.prj\r\nFILE-1=b\\b.prj\r\nFILE-2=c\\c.prj\r\n",
                                        "Count=5\r\nFILE-0=a.prj\r\nFILE-1=gone\\m.prj\r\nFILE-2=A.prj\r\n"
                                        "FILE-3=b\\b.prj\r\nFILE-4=c\\c.prj\r\n"));
  r = script("ws-open $D/w/w.wsp\nworkspace\nws-write\n");
  // The missing project named as the person's path.
  EXPECT_TRUE(r.contains("message 8057 ok E4138W: ﾌｧｲﾙが見つかりません。\\r" + file("w/gone/m.prj")))
      << r.out;
  EXPECT_TRUE(r.contains("message 8100 ok"));
  EXPECT_TRUE(r.contains("message 8067 ok E4203W"));
  EXPECT_TRUE(r.has("workspace w.wsp dir " + kzsys::from_native(file("w")) + "\\ modified 1 projects-modified 0"));
  EXPECT_NE(test::read(file("w/w.wsp"))
                .find("Count=5\r\nFILE-0=a.prj\r\nFILE-1=gone\\m.prj\r\nFILE-2=A.prj\r\nFILE-3=b\\b.prj\r\n"
                      "FILE-4=c\\c.prj\r\n"),
            std::string::npos)
      << test::read(file("w/w.wsp"));

  test::write(file("w/w.wsp"), replaced(wsp, "CpuSerise=604", "CpuSerise=605"));
  r = script("ws-open $D/w/w.wsp\nworkspace\n");
  EXPECT_TRUE(r.contains("message 8099 ok E4235W")) << r.out;
  EXPECT_TRUE(r.has("no workspace"));
}

TEST_F(PrjFileTest, OpenQuerySaveAndClose) {
  make_base();
  fs::remove(file("base/w.wsp"));
  // A project without its workspace file: a new, modified one, not written.
  Output r = script("ws-open $D/base/x.prj\nworkspace\nws-query\ncwd\n");
  EXPECT_TRUE(r.has("workspace x.wsp dir " + kzsys::from_native(file("base")) + "\\ modified 1 projects-modified 0"))
      << r.out;
  EXPECT_TRUE(r.has("project x.prj type 1 mode 2 modified 0 active"));
  EXPECT_TRUE(r.has("decision 1"));
  EXPECT_FALSE(fs::exists(file("base/x.wsp")));
  char cwd[4096];
  ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
  EXPECT_TRUE(r.has(std::string("cwd ") + cwd));

  // Beside its workspace file: asked, cancelled or taken.
  r = script("ws-open $D/base/x.prj\nws-close\n");
  ASSERT_TRUE(fs::exists(file("base/x.wsp")));
  r = script("ws-open $D/base/x.prj\nworkspace\n", {"8327=cancel"});
  EXPECT_TRUE(r.contains("message 8327 cancel")) << r.out;
  EXPECT_TRUE(r.has("no workspace"));
  r = script("ws-open $D/base/x.prj\nworkspace\n", {"8327=ok"});
  EXPECT_TRUE(r.has("workspace x.wsp dir " + kzsys::from_native(file("base")) + "\\ modified 0 projects-modified 0"))
      << r.out;

  // Unchanged with the same editors: nothing to save, nothing written.
  r = script("ws-open $D/base/x.wsp\neditors $D/base/src/a.c\nws-close\n");
  const auto stamp = fs::last_write_time(file("base/x.wsp"));
  const std::string before = test::read(file("base/x.wsp"));
  r = script("ws-open $D/base/x.wsp\neditors $D/base/src/a.c\nws-query\nws-close\nworkspace\n");
  EXPECT_TRUE(r.has("decision 2")) << r.out;
  EXPECT_TRUE(r.has("no workspace"));
  EXPECT_EQ(test::read(file("base/x.wsp")), before);
  EXPECT_EQ(fs::last_write_time(file("base/x.wsp")), stamp);
  // One editor more: saved at once, or asked with AutoSavePrj off.
  r = script("ws-open $D/base/x.wsp\neditors $D/base/src/a.c $D/base/b.asm\nws-query\n");
  EXPECT_TRUE(r.has("decision 1")) << r.out;
  set_auto_save_off();
  const std::string open = "ws-open $D/base/x.wsp\neditors $D/base/src/a.c $D/base/b.asm\n";
  r = script(open + "ws-query\n", {"8317=yes"});
  EXPECT_TRUE(r.has("decision 1")) << r.out;
  // The workspace on the line after the question, as the person's path.
  EXPECT_TRUE(r.contains("message 8317 yes I0208W: ﾜｰｸｽﾍﾟｰｽへの変更を保存しますか?\\r" + file("base/x.wsp")))
      << r.out;
  r = script(open + "ws-query\n", {"8317=no"});
  EXPECT_TRUE(r.has("decision 2")) << r.out;
  r = script(open + "ws-close\nworkspace\n", {"8317=cancel"});
  EXPECT_TRUE(r.has("result 0")) << r.out;
  EXPECT_FALSE(r.has("no workspace"));
  // A discarded close adds no recent entry and writes nothing.
  r = script(open + "ws-close\n", {"8317=no"});
  EXPECT_TRUE(r.has("result 1")) << r.out;
  EXPECT_FALSE(r.contains("recent "));
  EXPECT_EQ(test::read(file("base/x.wsp")), before);

  // A moved workspace opens its projects and restores no editor state.
  r = script("ws-open $D/base/x.wsp\nworkspace\n");
  EXPECT_TRUE(r.has("editstate " + kzsys::from_native(file("base/src/a.c")))) << r.out;
  fs::rename(file("base"), file("moved"));
  r = script("ws-open $D/moved/x.wsp\nworkspace\n");
  EXPECT_TRUE(r.has("project x.prj type 1 mode 2 modified 0 active")) << r.out;
  EXPECT_FALSE(r.contains("editstate"));
}

// Opening a workspace writes the option files of every configuration again:
// a file that already holds what would be written keeps its time (a build
// then has no reason to run its tool again); one that differs is replaced.
TEST_F(PrjFileTest, OpenLeavesUnchangedOptionFilesAlone) {
  make_base();
  Output first = script("ws-open $D/base/w.wsp\nws-close\n");
  ASSERT_EQ(first.status, 0) << first.out;
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
  std::vector<fs::path> files;
  for (const char* cfg : {"Debug", "Release"})
    for (const auto& e : fs::directory_iterator(file(std::string("base/") + cfg + "/OPT"))) {
      const std::string ext = e.path().extension().string();
      if (ext != ".opa" && ext != ".opb" && ext != ".opc" && ext != ".opl" && ext != ".opv") continue;
      files.push_back(e.path());
      fs::last_write_time(e.path(), old_time);
    }
  ASSERT_GE(files.size(), 8u);
  const std::string changed = files.front().string(), held = test::read(changed);
  test::write(changed, "stale\r\n");
  fs::last_write_time(changed, old_time);
  Output again = script("ws-open $D/base/w.wsp\nws-close\n");
  ASSERT_EQ(again.status, 0) << again.out;
  for (const auto& f : files)
    if (f.string() == changed) {
      EXPECT_EQ(test::read(changed), held);
      EXPECT_NE(fs::last_write_time(f), old_time) << f;
    } else {
      EXPECT_EQ(fs::last_write_time(f), old_time) << f;
    }
}

// The linker's and the librarian's lists follow the members and the disk:
// an object made on the disk in other case, a member's output name changed,
// a member removed, files added by a directory (written by the add itself).
TEST_F(PrjFileTest, OptionFileListsFollowTheMembersAndTheDisk) {
  make_base();
  fs::create_directories(file("base/more/deeper"));
  for (const char* f : {"more/c.c", "more/deeper/D.c"}) test::write(file(std::string("base/") + f), "");
  const std::string obj = file("base/Debug/OBJ/");
  const struct {
    const char* script;  // between the open and the close
    const char* made;    // an object made on the disk first
    std::vector<const char*> named, gone;
    bool reopen;
  } steps[] = {
      {"", nullptr, {"aout.obj", "b.obj"}, {}, false},
      {"", "B.OBJ", {"aout.obj", "B.OBJ"}, {"b.obj"}, false},
      {"outname src\\a.c renamed\nsave\n", nullptr, {"renamed.obj", "B.OBJ"}, {"aout.obj"}, true},
      {"remove b.asm\nsave\n", nullptr, {"renamed.obj"}, {"B.OBJ", "b.obj"}, true},
      {"adddir $D/base/more *.c 1 0\n", nullptr, {"renamed.obj", "c.obj", "D.obj"}, {"B.OBJ"}, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.script);
    if (s.made) test::write(obj + s.made, "");
    ASSERT_EQ(script(std::string("ws-open $D/base/w.wsp\n") + s.script + "ws-close\n").status, 0);
    if (s.reopen) {
      ASSERT_EQ(script("ws-open $D/base/w.wsp\nws-close\n").status, 0);
    }
    const std::string opl = test::read(file("base/Debug/OPT/x.opl")), opb = test::read(file("base/Debug/OPT/x.opb"));
    for (const char* n : s.named) {
      EXPECT_NE(opl.find("\r\n\"" + obj + n + "\"\r\n"), std::string::npos) << n << "\n" << opl;
      EXPECT_NE(opb.find("\r\n-a \"" + obj + n + "\"\r\n"), std::string::npos) << n << "\n" << opb;
    }
    for (const char* n : s.gone) {
      EXPECT_EQ(opl.find(obj + n + "\""), std::string::npos) << n;
      EXPECT_EQ(opb.find(obj + n + "\""), std::string::npos) << n;
    }
  }
}

// Every option file on disk names its files by native paths, as written:
// after the project is made, after an open and after a save, for the tools
// a build runs and for those it does not.
TEST_F(PrjFileTest, OptionFilesCarryNativePaths) {
  make_base();
  for (const char* step : {"", "ws-open $D/base/w.wsp\nws-close\n", "ws-open $D/base/w.wsp\nsave\nws-close\n"}) {
    SCOPED_TRACE(step);
    if (*step) {
      ASSERT_EQ(script(step).status, 0);
    }
    int quoted = 0;
    for (const char* cfg : {"Debug", "Release"})
      for (const auto& e : fs::directory_iterator(file(std::string("base/") + cfg + "/OPT"))) {
        if (e.path().extension().string().rfind(".op", 0) != 0) continue;
        const std::string text = test::read(e.path().string());
        for (size_t q = text.find('"'); q != std::string::npos; q = text.find('"', text.find('"', q + 1) + 1)) {
          const std::string inner = text.substr(q + 1, text.find('"', q + 1) - q - 1);
          ++quoted;
          EXPECT_EQ(inner.find('\\'), std::string::npos) << e.path() << ": " << inner;
          EXPECT_EQ(inner.rfind(file("base"), 0), 0u) << e.path() << ": " << inner;
        }
      }
    EXPECT_GE(quoted, 8);
  }
}

// A project whose options name %(TEMPFILE): its open makes the names in the
// active configuration's option directory and removes them at once (no
// tool starts), so neither there nor in the current folder is one left.
TEST_F(PrjFileTest, OpenLeavesNoTemporaryFiles) {
  make_base();
  auto temporaries = [&] {
    std::vector<std::string> found;
    for (const std::string& root : {file("base"), fs::current_path().string()})
      for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename().string().rfind("_kv", 0) == 0) found.push_back(e.path().string());
    return found;
  };
  const std::vector<std::string> before = temporaries();
  ASSERT_EQ(script("ws-open $D/base/w.wsp\nsetopt 2 \"-sub %(TEMPFILE)\\r\\n\" \"\"\nsave\nws-close\n").status, 0);
  ASSERT_NE(test::read(file("base/x.dat")).find("-sub %(TEMPFILE)"), std::string::npos);
  Output r = script("ws-open $D/base/w.wsp\nws-close\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string opl = test::read(file("base/Debug/OPT/x.opl"));
  EXPECT_NE(opl.find("-sub \"" + file("base/Debug/OPT/_kv")), std::string::npos) << opl;
  EXPECT_EQ(temporaries(), before);
}

// What the aid's model writes ("project", then "write") is what a save
// writes: the model opens it as a workspace's project without a refusal.
TEST_F(PrjFileTest, WhatTheAidWritesOpens) {
  test::write(file("p/a.asm"), "\t.END\n");
  Output w = script("project $D/p x.prj QC44011 $CSV\nadd a.asm\nwrite $D/p/x.prj\n");
  ASSERT_EQ(w.status, 0) << w.out;
  ASSERT_TRUE(fs::exists(file("p/x.dat")));
  Output r = script("ws-open $D/p/x.prj\nworkspace\nmembers\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("result 1")) << r.out;
  EXPECT_FALSE(r.contains("message ")) << r.out;
  EXPECT_TRUE(r.has("project x.prj type 1 mode 2 modified 0 active")) << r.out;
  EXPECT_TRUE(r.has("member 2 a.asm")) << r.out;
}

TEST_F(PrjFileTest, SingleConfigurationLayouts) {
  Output r = script(
      "ws-create $D/s tmp\n"
      "ws-new $D/s s QC44011 $CSV\n"
      "add src\\a.c - \"Source Files\"\n"
      "add inc\\h.h\n"
      "deps src\\a.c Debug inc\\h.h\n"
      "write-single $D/s/s.prj\n"
      "write-single $D/s/copy.prj\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string single = test::read(file("s/s.prj"));
  EXPECT_NE(single.find("[OPTIONFILE]\r\nFILE=s.dat\r\n"), std::string::npos);
  EXPECT_NE(test::read(file("s/copy.prj")).find("[OPTIONFILE]\r\nFILE=copy.dat\r\n"), std::string::npos);
  EXPECT_NE(single.find("[RUNSET]\r\nLINKER=0\r\n"), std::string::npos);
  EXPECT_NE(single.find("[MEMBER]\r\nF0=3\r\nF1=0 m Debug\\ABS\\s.abs\r\nF2=1 c src\\a.c\r\nF2-1=- inc\\h.h\r\nF3=0 * inc\\h.h\r\n"),
            std::string::npos)
      << single;
  r = script("project $D/s s.prj QC44011 $CSV\nws-open $D/s/s.prj\ndump\ntree\nsave\n");
  EXPECT_TRUE(r.has("layout 1")) << r.out;
  EXPECT_TRUE(r.has("  dir CONFIG .\\"));
  EXPECT_TRUE(r.has("  file 1 src\\a.c"));
  EXPECT_TRUE(r.has("folder Object Files"));
  const std::string saved = test::read(file("s/s.prj"));
  EXPECT_EQ(saved.find("PRJVer"), std::string::npos);
  r = script("ws-open $D/s/s.prj\nsave\n");
  EXPECT_EQ(test::read(file("s/s.prj")), saved);

  // Version 1: converted (Yes), kept (No) or not opened (Cancel).
  const std::string v1 = replaced(saved, "DLLVer=02.", "DLLVer=01.");
  for (const char* answer : {"yes", "no", "cancel"}) {
    const std::string d = std::string("v") + answer;
    fs::create_directories(file(d));
    test::write(file(d + "/s.prj"), v1);
    fs::copy_file(file("s/s.dat"), file(d + "/s.dat"));
    r = script("ws-open $D/" + d + "/s.prj\ndump\n", {std::string("8309=") + answer});
    EXPECT_TRUE(r.contains(std::string("message 8309 ") + answer + " I0200W")) << r.out;
    if (std::string(answer) == "yes") {
      EXPECT_EQ(test::read(file(d + "/s.p03")), v1);
      EXPECT_EQ(test::read(file(d + "/s.d03")), test::read(file("s/s.dat")));
      const std::string now = test::read(file(d + "/s.prj"));
      EXPECT_NE(now.find("PRJVer=1"), std::string::npos);
      EXPECT_NE(now.find("[DirInfo-Debug]\r\nCONFIG=.\\\r\n"), std::string::npos) << now;
      EXPECT_TRUE(r.has("layout 2"));
    } else if (std::string(answer) == "no") {
      EXPECT_TRUE(r.has("layout 1")) << r.out;
      EXPECT_FALSE(fs::exists(file(d + "/s.p03")));
    } else {
      EXPECT_TRUE(r.has("result 0"));
      EXPECT_TRUE(r.contains("error: no project"));
    }
  }
}

TEST_F(PrjFileTest, EarliestLayoutIsConverted) {
  const std::string earliest =
      "[PRJKIND]\r\nmode=1\r\n\r\n[CPUTYPE]\r\nCpuName=QC44011\r\n\r\n"
      "[MEMBER]\r\nF0=3\r\nF1=0 m old.abs\r\nF2=1 c a.c\r\nF2-1=t a.cop\r\nF3=0 a b.asm\r\n\r\n"
      "[RUNSET]\r\nCONVERT=1\r\n";
  fs::create_directories(file("old"));
  test::write(file("old/old.prj"), earliest);
  test::write(file("old/a.cop"), "-cc line1  \n-more\n");
  test::write(file("options.txt"), "CC\nAS\nLNK\nLIB\nCNV\n");
  {
    kzsettings::Registry registry(file("registry"));
    kzsettings::Profile profile(registry, "Software\\Korvane\\Veltrix\\60\\Veltrix604");
    ASSERT_TRUE(profile.write_int("CNV", "Kind", 1));
  }
  Output r = script("ws-open $D/old/old.prj\ndump\ntree\noptdata 0 a.c\nworkspace\n",
                    {"-old-options=" + file("options.txt")});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.contains("message 8309 ok I0200W")) << r.out;
  EXPECT_TRUE(r.contains("message 8314 ok"));
  EXPECT_EQ(test::read(file("old/old.v01")), earliest);
  for (const char* d : {"old/Debug/OPT", "old/Debug/ABS", "old/Debug/OBJ", "old/Debug/LST"})
    EXPECT_TRUE(fs::is_directory(file(d))) << d;
  EXPECT_TRUE(r.has("folder Source Files"));
  EXPECT_TRUE(r.has("folder Include Files"));
  EXPECT_TRUE(r.has("text CC -cc line1 -more "));
  EXPECT_TRUE(r.has("  run 1 2"));
  EXPECT_TRUE(r.has("  cpu QC44011"));
  EXPECT_TRUE(r.has("project old.prj type 1 mode 2 modified 0 active"));
  EXPECT_NE(test::read(file("old/old.prj")).find("PRJVer=1"), std::string::npos);
  EXPECT_TRUE(fs::exists(file("old/old.dat")));
  // The converted project opens again with its options: its data file is
  // one the reader takes.
  r = script("ws-open $D/old/old.prj\noptdata 0 a.c\nworkspace\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.contains("message 8026")) << r.out;
  EXPECT_TRUE(r.has("text CC -cc line1 -more \\r\\n")) << r.out;
  EXPECT_TRUE(r.has("project old.prj type 1 mode 2 modified 0 active")) << r.out;

  // Another family's chip: refused before any question; a cancelled sheet.
  fs::create_directories(file("other"));
  test::write(file("other/old.prj"), replaced(earliest, "QC44011", "QC55011"));
  r = script("ws-open $D/other/old.prj\nworkspace\n");
  EXPECT_TRUE(r.contains("> ws-open " + file("other/old.prj") + "\nmessage 8065 ok")) << r.out;
  EXPECT_TRUE(r.has("no workspace"));
  fs::create_directories(file("sheet"));
  test::write(file("sheet/old.prj"), earliest);
  r = script("ws-open $D/sheet/old.prj\nworkspace\n", {"sheet=cancel"});
  EXPECT_TRUE(r.has("sheet cancel")) << r.out;
  EXPECT_TRUE(r.has("no workspace"));
}

// The model driven directly, with the built tool root.
class PrjFileDirect : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("KVTOOL");
    had_ = old != nullptr;
    if (old) old_ = old;
    ::setenv("KVTOOL", root().c_str(), 1);
  }
  void TearDown() override {
    if (had_) ::setenv("KVTOOL", old_.c_str(), 1);
    else ::unsetenv("KVTOOL");
  }
  // The workspace of base with its project file cut to `cut`: the open
  // names the missing part (E4200W) and opens the project read-only
  // (I0203W); a save leaves the cut file as it is.
  static void open_cut_project(const test::TempDir& base, const std::string& cut) {
    test::RecordingUi ui;
    test::TempDir d;
    for (const char* f : {"w.wsp", "x.dat"}) fs::copy_file(base.file(f), d.file(f));
    test::write(d.file("x.prj"), cut);
    CPrjModel model;
    ASSERT_EQ(model.OpenWorkspace(d.file("w.wsp")), 1);
    const std::vector<std::string> codes = ui.codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), "E4200W"), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), "I0203W"), codes.end());
    model.GetWorkspace()->GetActiveProject()->SetProjectModified();
    model.GetWorkspace()->SetAutoSave(1);
    model.CloseWorkspace();
    EXPECT_EQ(test::read(d.file("x.prj")), cut);
  }
  // The workspace w with the project x in dir, closed.
  static void make_workspace(const std::string& dir) {
    CPrjModel model;
    ASSERT_TRUE(model.CreateWorkspace(dir, "w"));
    ASSERT_TRUE(model.NewProjectInWorkspace(0, dir, "x", "QC44011", kzopt::KzFamily::DefaultCpuInfoFile(), 1, 1));
    ASSERT_EQ(model.CloseWorkspace(), 1);
  }

 private:
  bool had_ = false;
  std::string old_;
};

class RecordingBackup : public BackupHost {
 public:
  int CanSaveFile(const std::string&) override { return 0; }
  int CreateBackupFile(const std::string& id, const std::string& path) override {
    calls.push_back("create " + id + " " + path);
    return 1;
  }
  int RemoveBackupFile(const std::string& id) override {
    calls.push_back("remove " + id);
    return 1;
  }
  std::vector<std::string> calls;
};

TEST_F(PrjFileDirect, SafetyCopyIdentityAndCopies) {
  test::RecordingUi ui;
  test::ScopedModelHost host;
  test::TempDir d;
  RecordingBackup backup;
  BackupHost* old = SetBackupHost(&backup);
  {
    CPrjModel model;
    ASSERT_TRUE(model.CreateWorkspace(d.native(), "w"));
    ASSERT_TRUE(model.NewProjectInWorkspace(0, d.native(), "x", "QC44011", kzopt::KzFamily::DefaultCpuInfoFile(), 1, 1));
    CPrjProject* p = model.GetWorkspace()->GetActiveProject();
    ASSERT_NE(p, nullptr);
    const std::string path = p->GetProjectFilePath();
    ASSERT_EQ(WriteProjectFile(p, path), 1);
    EXPECT_EQ(p->IsModified(), 0);
    backup.calls.clear();
    ASSERT_EQ(WriteProjectFile(p, path), 1);
    EXPECT_EQ(backup.calls, (std::vector<std::string>{"remove YIMPRJ", "create YIMPRJ " + path, "remove YIMPRJ"}));

    // A copy elsewhere names its own data file and leaves the project as
    // it was.
    p->SetProjectModified();
    ASSERT_EQ(WriteProjectFile(p, d.file("copy.prj")), 1);
    EXPECT_NE(test::read(d.file("copy.prj")).find("[OPTIONFILE]\r\nFILE=copy.dat\r\n"), std::string::npos);
    EXPECT_EQ(p->IsModified(), 1);

    // One project per file name; paths and bare names find it.
    std::filesystem::create_directories(d.file("other"));
    std::filesystem::copy_file(d.file("x.prj"), d.file("other/x.prj"));
    ui.boxes.clear();
    EXPECT_EQ(model.OpenProjectInWorkspace(d.file("other/x.prj"), 1, 0), 0);
    ASSERT_EQ(ui.codes(), std::vector<std::string>{"E4203W"});
    CPrjWorkspace* w = model.GetWorkspace();
    EXPECT_EQ(w->FindProject("x"), p);
    EXPECT_EQ(w->FindProject("X.PRJ"), p);
    EXPECT_EQ(w->FindProject(path), p);
    EXPECT_EQ(w->FindProject(d.file("other/x.prj")), nullptr);
    EXPECT_EQ(w->FindProject(""), nullptr);
  }
  SetBackupHost(old);
}

TEST_F(PrjFileDirect, ConfigurationDirectories) {
  test::RecordingUi ui;
  test::ScopedModelHost host;
  test::TempDir d;
  CPrjModel model;
  ASSERT_TRUE(model.CreateWorkspace(d.native(), "w"));
  ASSERT_TRUE(model.NewProjectInWorkspace(0, d.native(), "x", "QC44011", kzopt::KzFamily::DefaultCpuInfoFile(), 1, 1));
  CPrjConfig* c = model.GetCurrentConfig();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(model.GetProjectActiveConfigName("x"), "Debug");
  CPrjWorkspace* w = model.GetWorkspace();
  EXPECT_EQ(w->GetConfigAt(), c);
  w->PushConfig(nullptr);
  EXPECT_EQ(w->GetTopConfig(), nullptr);
  w->PopConfig();
  EXPECT_EQ(w->GetConfigArrayAt(0), nullptr);
  EXPECT_EQ(GetConfigDir(c, 2, 0), "Debug\\OBJ\\");
  EXPECT_EQ(GetConfigDir(c, 6, 0), "");
  EXPECT_EQ(SetConfigDir(c, 2, "debug\\obj\\", 0), -1);
  ui.boxes.clear();
  EXPECT_EQ(SetConfigDir(c, 3, "NewList\\", 0), 0);
  EXPECT_EQ(ui.codes(), std::vector<std::string>{"E4127W"});
  EXPECT_EQ(SetConfigDir(c, 3, "NewList\\", 1), 1);
  EXPECT_TRUE(std::filesystem::is_directory(d.file("NewList")));
  EXPECT_EQ(GetConfigDir(c, 3, 0), "NewList\\");
  EXPECT_EQ(SetConfigTargetFile(c, "Debug\\ABS\\x.abs", 0), -1);
  EXPECT_EQ(SetConfigTargetFile(c, "Debug\\ABS\\y.abs", 0), 1);
  EXPECT_EQ(GetConfigDir(c, 1, 0) + c->GetReferencedFileName(), "Debug\\ABS\\y.abs");
}

// The option model's host with one file that cannot be saved.
class ReadOnlyHost : public ModelHost {
 public:
  std::string locked;
  int can_save_file(const std::string& path) override { return path == locked ? 1 : 0; }
};

// Also when its option data file is missing: the defaults it then takes
// (the linker's among them) are not written either.
TEST_F(PrjFileDirect, ReadOnlyProjectWritesNoOptionFiles) {
  struct Case {
    bool datMissing;
    std::vector<std::string> codes;
  } cases[] = {{false, {"I0203W"}}, {true, {"I0203W", "E4023W"}}};
  for (const Case& c : cases) {
    test::RecordingUi ui;
    test::TempDir d;
    ReadOnlyHost host;
    kzopt::Host* previous = kzopt::set_host(&host);
    {
      CPrjModel model;
      ASSERT_TRUE(model.CreateWorkspace(d.native(), "w"));
      ASSERT_TRUE(model.NewProjectInWorkspace(0, d.native(), "x", "QC44011", kzopt::KzFamily::DefaultCpuInfoFile(), 1, 1));
      ASSERT_EQ(model.CloseWorkspace(), 1);
    }
    std::filesystem::remove_all(d.file("Debug/OPT"));
    std::filesystem::create_directories(d.file("Debug/OPT"));
    if (c.datMissing) {
      ASSERT_TRUE(std::filesystem::remove(d.file("x.dat")));
    }
    host.locked = kzsys::from_native(d.file("x.prj"));
    ui.boxes.clear();
    {
      CPrjModel model;
      ASSERT_EQ(model.OpenWorkspace(d.file("w.wsp")), 1);
      EXPECT_EQ(ui.codes(), c.codes) << c.datMissing;
      EXPECT_TRUE(std::filesystem::is_empty(d.file("Debug/OPT"))) << c.datMissing;
    }
    kzopt::set_host(previous);
  }
}

TEST_F(PrjFileDirect, ReadProjectGivesItsWindowNodes) {
  test::RecordingUi ui;
  test::ScopedModelHost host;
  test::TempDir d;
  {
    CPrjModel model;
    ASSERT_TRUE(model.CreateWorkspace(d.native(), "w"));
    ASSERT_TRUE(model.NewProjectInWorkspace(0, d.native(), "x", "QC44011", kzopt::KzFamily::DefaultCpuInfoFile(), 1, 1));
    CPrjProject* p = model.GetWorkspace()->GetActiveProject();
    CPrjFilePath a("src\\a.c", p->GetProjectDirText(), 1, p);
    ASSERT_TRUE(p->AddMember(a, kKindC, 1, 0, p->FindFolder("Source Files")));
    ASSERT_EQ(model.CloseWorkspace(), 1);
  }
  RecordingTree tree;
  CPrjModel model;
  ASSERT_EQ(model.OpenWorkspace(d.file("w.wsp")), 1);
  CPrjProject* p = model.GetWorkspace()->GetActiveProject();
  ASSERT_NE(p->GetProjectTreeItem(), nullptr);
  std::vector<std::string> top = tree.Children(p->GetProjectTreeItem());
  for (const char* f : {"Source Files", "Include Files", "Dependencies", "Debug"})
    EXPECT_NE(std::find(top.begin(), top.end(), f), top.end()) << f;
  CPrjFolder* sources = p->FindFolder("Source Files");
  ASSERT_NE(sources, nullptr);
  EXPECT_EQ(tree.Children(sources->GetTreeItem()), std::vector<std::string>{"a.c"});
}

TEST_F(PrjFileDirect, ReadOnlyWorkspaceFileAtClose) {
  test::RecordingUi ui;
  test::TempDir d;
  ReadOnlyHost host;
  kzopt::Host* previous = kzopt::set_host(&host);
  CPrjModel model;
  ASSERT_TRUE(model.CreateWorkspace(d.native(), "w"));
  ASSERT_TRUE(model.NewProjectInWorkspace(0, d.native(), "x", "QC44011", kzopt::KzFamily::DefaultCpuInfoFile(), 1, 1));
  host.locked = kzsys::from_native(d.file("w.wsp"));
  ui.answers = {kIdCancel};
  EXPECT_EQ(model.CloseWorkspace(), 0);
  EXPECT_EQ(ui.codes(), std::vector<std::string>{"I0214W"});
  ASSERT_TRUE(model.IsWorkspaceOpen());
  EXPECT_EQ(model.GetWorkspace()->closeDecision, 0);
  // OK: the workspace file is given up, the project is still saved.
  ui.answers = {kIdOk};
  EXPECT_EQ(model.CloseWorkspace(), 1);
  EXPECT_FALSE(model.IsWorkspaceOpen());
  EXPECT_FALSE(std::filesystem::exists(d.file("w.wsp")));
  EXPECT_TRUE(std::filesystem::exists(d.file("x.prj")));
  EXPECT_TRUE(std::filesystem::exists(d.file("x.dat")));
  kzopt::set_host(previous);
}

// A workspace named relative to the current folder opens there: its
// folders are absolute, no question is asked, nothing is made elsewhere,
// and the close writes the file back as it was.
TEST_F(PrjFileDirect, RelativeWorkspaceNameOpensInTheCurrentFolder) {
  test::RecordingUi ui;
  test::ScopedModelHost host;
  test::TempDir d;
  // A name of its own, so that a wrong resolution against "/" is seen and
  // taken away again.
  const std::string rel = "ws_" + std::filesystem::path(d.native()).filename().string();
  {
    CPrjModel model;
    ASSERT_TRUE(model.CreateWorkspace(d.file(rel), "w"));
    ASSERT_TRUE(model.NewProjectInWorkspace(0, d.file(rel), "x", "QC44011", kzopt::KzFamily::DefaultCpuInfoFile(), 1, 1));
    ASSERT_EQ(model.CloseWorkspace(), 1);
  }
  const std::string before = test::read(d.file(rel + "/w.wsp"));
  ui.boxes.clear();
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(d.native());
  {
    CPrjModel model;
    EXPECT_EQ(model.OpenWorkspace(rel + "/w.wsp"), 1);
    std::filesystem::current_path("/");  // later folder changes do not matter
    ASSERT_TRUE(model.IsWorkspaceOpen());
    EXPECT_EQ(model.GetWorkspace()->GetWorkspaceDirText(), d.win() + rel + "\\");
    EXPECT_EQ(model.GetWorkspace()->GetProjectCount(), 1);
    EXPECT_TRUE(ui.codes().empty());
    model.GetWorkspace()->SetModified();
    EXPECT_EQ(model.CloseWorkspace(), 1);
  }
  std::filesystem::current_path(cwd);
  EXPECT_FALSE(std::filesystem::exists("/" + rel));
  std::error_code ec;
  std::filesystem::remove_all("/" + rel, ec);
  EXPECT_EQ(test::read(d.file(rel + "/w.wsp")), before);
}

// A workspace in a folder with Japanese characters opens by its native
// path (the command line, the open dialog) and by its stored form (the
// recent-workspace list, a module's request) alike: no box, its folder as
// stored.
TEST_F(PrjFileDirect, WorkspaceOfAJapaneseFolderOpensByEitherForm) {
  test::RecordingUi ui;
  test::ScopedModelHost host;
  test::TempDir d;
  const std::string folder = "計測 ボード";
  {
    CPrjModel model;
    ASSERT_TRUE(model.CreateWorkspace(d.file(folder), "w"));
    ASSERT_TRUE(model.NewProjectInWorkspace(0, d.file(folder), "x", "QC44011", kzopt::KzFamily::DefaultCpuInfoFile(), 1, 1));
    ASSERT_EQ(model.CloseWorkspace(), 1);
  }
  const std::string stored_dir = kzsys::from_native(d.file(folder)) + "\\";
  const struct {
    const char* how;
    std::string path;
  } kCases[] = {
      {"native", d.file(folder + "/w.wsp")},
      {"stored", stored_dir + "w.wsp"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.how);
    ui.boxes.clear();
    CPrjModel model;
    EXPECT_EQ(model.OpenWorkspace(c.path), 1);
    ASSERT_TRUE(model.IsWorkspaceOpen());
    EXPECT_EQ(model.GetWorkspace()->GetWorkspaceDirText(), stored_dir);
    EXPECT_EQ(model.GetWorkspace()->GetProjectCount(), 1);
    EXPECT_TRUE(ui.codes().empty());
    EXPECT_EQ(model.CloseWorkspace(), 1);
  }
}

// A workspace that lists two projects of one file name loads the first and
// says so for the second (E4203W); the second's entry is written back in
// its place by the next save.
TEST_F(PrjFileDirect, SecondProjectOfOneFileNameIsSaidAndKept) {
  test::RecordingUi ui;
  test::ScopedModelHost host;
  test::TempDir d;
  {
    CPrjModel model;
    ASSERT_TRUE(model.CreateWorkspace(d.native(), "w"));
    ASSERT_TRUE(model.NewProjectInWorkspace(0, d.file("b"), "b", "QC44011", kzopt::KzFamily::DefaultCpuInfoFile(), 1, 1));
    ASSERT_EQ(model.CloseWorkspace(), 1);
  }
  std::filesystem::copy(d.file("b"), d.file("e"), std::filesystem::copy_options::recursive);
  const std::string one = "Count=1\r\nFILE-0=b\\b.prj\r\n", two = "Count=2\r\nFILE-0=b\\b.prj\r\nFILE-1=e\\b.prj\r\n";
  std::string wsp = test::read(d.file("w.wsp"));
  ASSERT_NE(wsp.find(one), std::string::npos) << wsp;
  test::write(d.file("w.wsp"), wsp.replace(wsp.find(one), one.size(), two));
  ui.boxes.clear();
  CPrjModel model;
  ASSERT_EQ(model.OpenWorkspace(d.file("w.wsp")), 1);
  EXPECT_EQ(ui.codes(), std::vector<std::string>{"E4203W"});
  CPrjWorkspace* w = model.GetWorkspace();
  ASSERT_EQ(w->GetProjectCount(), 1);
  EXPECT_EQ(w->GetProjectAt(0)->GetProjectFilePath(), d.win() + "b\\b.prj");
  ASSERT_EQ(w->WriteWorkspaceFile(d.file("w.wsp")), 1);
  EXPECT_NE(test::read(d.file("w.wsp")).find(two), std::string::npos) << test::read(d.file("w.wsp"));
}

// A workspace whose projects did not all load (a missing file, a project
// that is refused), or that holds none, is never written back at close,
// however it was changed meanwhile.
TEST_F(PrjFileDirect, WorkspaceThatDidNotLoadWholeIsNotWritten) {
  test::ScopedModelHost host;
  // The [PrjFile] section's count and an entry put before FILE-0.
  const struct {
    const char* name;
    const char* count;
    const char* entry;
    int projects;
  } cases[] = {
      {"missing project", "Count=2", "FILE-1=gone.prj\r\n", 1},
      {"refused project", "Count=2", "FILE-1=other.prj\r\n", 1},
      {"no project", "Count=0", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingUi ui;
    test::TempDir d;
    {
      CPrjModel model;
      ASSERT_TRUE(model.CreateWorkspace(d.native(), "w"));
      ASSERT_TRUE(model.NewProjectInWorkspace(0, d.native(), "x", "QC44011", kzopt::KzFamily::DefaultCpuInfoFile(), 1, 1));
      ASSERT_EQ(model.CloseWorkspace(), 1);
    }
    test::write(d.file("other.prj"), "[PRJKIND]\r\nmode=1\r\n[CPUTYPE]\r\nCpuSerise=999\r\n");
    std::string damaged = test::read(d.file("w.wsp"));
    damaged.replace(damaged.find("Count=1"), 7, c.count);
    damaged.insert(damaged.find("FILE-0="), c.entry);
    test::write(d.file("w.wsp"), damaged);
    CPrjModel model;
    ASSERT_EQ(model.OpenWorkspace(d.file("w.wsp")), 1);
    EXPECT_EQ(model.GetWorkspace()->GetProjectCount(), c.projects);
    model.GetWorkspace()->SetModified();
    model.GetWorkspace()->SetAutoSave(1);
    EXPECT_EQ(model.CloseWorkspace(), 1);
    EXPECT_EQ(test::read(d.file("w.wsp")), damaged);
  }
}

// Counts read from the files end at the entries the files hold: a count
// far beyond them opens at once and is named (E4200W).
TEST_F(PrjFileDirect, CountsBeyondTheEntriesEndAtTheLastEntry) {
  test::ScopedModelHost host;
  const struct {
    const char *file, *from, *to;
  } cases[] = {
      {"x.prj", "[AsmBefore]\r\nCount=1", "[AsmBefore]\r\nCount=2147483647"},
      {"x.prj", "T0-FileDataCount=2", "T0-FileDataCount=2147483647"},
      {"w.wsp", "[SubPrj-x.prj]\r\nCount=0", "[SubPrj-x.prj]\r\nCount=2147483647"},
      {"w.wsp", "[EditState]\r\nCount=0", "[EditState]\r\nCount=2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    test::RecordingUi ui;
    test::TempDir d;
    {
      CPrjModel model;
      ASSERT_TRUE(model.CreateWorkspace(d.native(), "w"));
      ASSERT_TRUE(model.NewProjectInWorkspace(0, d.native(), "x", "QC44011", kzopt::KzFamily::DefaultCpuInfoFile(), 1, 1));
      CPrjProject* p = model.GetWorkspace()->GetActiveProject();
      auto step = std::make_unique<CPrjToolStep>(p);
      step->SetToolExeName("e");
      step->SetToolFileData("l1\r\nl2\r\n");
      p->GetToolStepList(0)->push_back(std::move(step));
      p->SetProjectModified();
      ASSERT_EQ(model.CloseWorkspace(), 1);
    }
    test::write(d.file(c.file), replaced(test::read(d.file(c.file)), c.from, c.to));
    ui.boxes.clear();
    CPrjModel model;
    ASSERT_EQ(model.OpenWorkspace(d.file("w.wsp")), 1);
    EXPECT_NE(std::find(ui.codes().begin(), ui.codes().end(), "E4200W"), ui.codes().end());
    CPrjProject* p = model.GetWorkspace()->GetActiveProject();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetToolStepList(0)->size(), 1u);
    EXPECT_EQ(p->GetToolStepList(0)->front()->GetToolFileData(), "l1\r\nl2\r\n");
  }
}

// [OPTIONFILE] naming a file that is no option data, or one outside the
// project's folder: the open says the options will not be saved (I0201W)
// and the file is never written, at the close nor at a save.
TEST_F(PrjFileDirect, OptionDataFileThatIsNotOursIsNeverWritten) {
  test::ScopedModelHost host;
  const struct {
    const char *name, *entry, *victim;
  } cases[] = {
      {"outside", "FILE=..\\victims\\notes.txt", "victims/notes.txt"},
      {"no option data", "FILE=notes.txt", "p/notes.txt"},
      {"outside and missing", "FILE=..\\victims\\none.dat", "victims/none.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingUi ui;
    test::TempDir d;
    ASSERT_NO_FATAL_FAILURE(make_workspace(d.file("p")));
    fs::create_directories(d.file("victims"));
    const bool existed = std::string(c.name) != "outside and missing";
    if (existed) test::write(d.file(c.victim), "private notes\n");
    test::write(d.file("p/x.prj"), replaced(test::read(d.file("p/x.prj")), "FILE=x.dat", c.entry));
    ui.boxes.clear();
    {
      CPrjModel model;
      ASSERT_EQ(model.OpenWorkspace(d.file("p/w.wsp")), 1);
      EXPECT_NE(std::find(ui.codes().begin(), ui.codes().end(), "I0201W"), ui.codes().end());
      CPrjProject* p = model.GetWorkspace()->GetActiveProject();
      ASSERT_NE(p, nullptr);
      p->SetProjectModified();
      p->SetOptionDataChanged();
      EXPECT_EQ(model.CloseWorkspace(), 1);
    }
    if (existed) {
      EXPECT_EQ(test::read(d.file(c.victim)), "private notes\n");
    } else {
      EXPECT_FALSE(fs::exists(d.file(c.victim)));
    }
    for (const auto& e : fs::directory_iterator(d.file("victims")))
      EXPECT_EQ(e.path().filename().string(), fs::path(c.victim).filename().string()) << "written beside it";
  }
}

// Another program changed the workspace, project or option data file after
// the open: the save is refused (no one to ask here), the other program's
// file stays.
TEST_F(PrjFileDirect, SaveOverAFileChangedSinceTheOpenIsRefused) {
  test::ScopedModelHost host;
  for (const char* changed : {"w.wsp", "x.prj", "x.dat"}) {
    SCOPED_TRACE(changed);
    test::RecordingUi ui;
    test::TempDir d;
    ASSERT_NO_FATAL_FAILURE(make_workspace(d.native()));
    CPrjModel model;
    ASSERT_EQ(model.OpenWorkspace(d.file("w.wsp")), 1);
    const std::string theirs = test::read(d.file(changed)) + "; saved by another program\r\n";
    test::write(d.file(changed), theirs);
    model.GetWorkspace()->SetModified();
    model.GetWorkspace()->SetAutoSave(1);
    model.GetWorkspace()->GetActiveProject()->SetProjectModified();
    model.GetWorkspace()->GetActiveProject()->SetOptionDataChanged();
    ui.answers = {kIdOk, kIdOk, kIdOk};
    model.CloseWorkspace();
    EXPECT_EQ(test::read(d.file(changed)), theirs);
    // The refusal is said: the workspace, project or option data could not
    // be saved.
    const std::vector<std::string> codes = ui.codes();
    EXPECT_TRUE(std::count(codes.begin(), codes.end(), "E4216W") + std::count(codes.begin(), codes.end(), "E4202W") +
                std::count(codes.begin(), codes.end(), "I0215W"));
  }
}

// The manager's save of a project whose option data file is not written
// (another program changed it since the open): said once with I0215W and
// the data file's path, the result 0, and the project stays modified, so
// that the person still knows those data are not saved (a later save or
// the close asks again). The other program's file stays.
TEST_F(PrjFileDirect, AFailedDataFileSaveIsSaidOnceAndKeepsTheProjectModified) {
  test::ScopedModelHost host;
  test::RecordingUi ui;
  test::TempDir d;
  ASSERT_NO_FATAL_FAILURE(make_workspace(d.native()));
  CPrjModel model;
  ASSERT_EQ(model.OpenWorkspace(d.file("w.wsp")), 1);
  CPrjProject* p = model.GetWorkspace()->GetActiveProject();
  ASSERT_NE(p, nullptr);
  const std::string theirs = test::read(d.file("x.dat")) + "; saved by another program\r\n";
  test::write(d.file("x.dat"), theirs);
  p->SetProjectModified();
  p->SetOptionDataChanged();
  ui.boxes.clear();
  EXPECT_EQ(SaveProject(p), 0);
  EXPECT_EQ(ui.codes(), std::vector<std::string>{"I0215W"});
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find(kzsys::message_form(d.file("x.dat"))), std::string::npos)
      << test::utf8_of(ui.boxes[0].text);
  EXPECT_TRUE(p->IsModified());
  EXPECT_EQ(test::read(d.file("x.dat")), theirs);
}

// A project file cut after any line from the step lists on: the missing
// section is named (E4200W), the project opens read-only (I0203W) and its
// file is never saved over with empty lists.
TEST_F(PrjFileDirect, CutProjectFileOpensReadOnlyAndIsNotSaved) {
  test::ScopedModelHost host;
  test::TempDir base;
  ASSERT_NO_FATAL_FAILURE(make_workspace(base.native()));
  const std::string whole = test::read(base.file("x.prj"));
  std::vector<size_t> ends;
  for (size_t at = whole.find('\n'); at != std::string::npos; at = whole.find('\n', at + 1)) ends.push_back(at + 1);
  const size_t first = whole.find("[LnkBefore]");
  ASSERT_NE(first, std::string::npos);
  // A cut after the last list's Count leaves every section whole.
  const size_t whole_sections = whole.find('\n', whole.rfind("Count=")) + 1;
  int cuts = 0;
  for (size_t end : ends) {
    if (end < first || end >= whole_sections) continue;
    SCOPED_TRACE(end);
    ASSERT_NO_FATAL_FAILURE(open_cut_project(base, whole.substr(0, end)));
    ++cuts;
  }
  EXPECT_GE(cuts, 10);
}

// A workspace file cut after its project list: the missing part is named
// (E4209W), the workspace said read-only (I0214W), and closing it with
// changes never writes it back. Every cut from the project list's end to
// the edit states' Count is one.
TEST_F(PrjFileDirect, CutWorkspaceFileIsNeverWrittenBack) {
  test::ScopedModelHost host;
  test::TempDir base;
  ASSERT_NO_FATAL_FAILURE(make_workspace(base.native()));
  const std::string whole = test::read(base.file("w.wsp"));
  const size_t first = whole.find("\r\n", whole.find("ActivePrj=")) + 2;
  const size_t complete = whole.find("\r\n", whole.find("Count=", whole.find("[EditState]"))) + 2;
  ASSERT_LT(first, complete) << whole;
  int cuts = 0;
  for (size_t end = first; end < complete; end = whole.find('\n', end) + 1) {
    SCOPED_TRACE(end);
    test::RecordingUi ui;
    test::TempDir d;
    for (const char* f : {"x.prj", "x.dat"}) fs::copy_file(base.file(f), d.file(f));
    const std::string cut = whole.substr(0, end);
    test::write(d.file("w.wsp"), cut);
    CPrjModel model;
    ASSERT_EQ(model.OpenWorkspace(d.file("w.wsp")), 1);
    const std::vector<std::string> codes = ui.codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), "E4209W"), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), "I0214W"), codes.end());
    model.GetWorkspace()->SetModified();
    model.GetWorkspace()->SetAutoSave(1);
    model.CloseWorkspace();
    EXPECT_EQ(test::read(d.file("w.wsp")), cut);
    ++cuts;
  }
  EXPECT_GE(cuts, 10);
  // Whole, it is read without a word and written again.
  test::RecordingUi ui;
  CPrjModel model;
  ASSERT_EQ(model.OpenWorkspace(base.file("w.wsp")), 1);
  EXPECT_TRUE(ui.codes().empty());
  EXPECT_EQ(model.GetWorkspace()->cutOnRead, 0);
}

// A step list cut inside its entries (a key of an entry missing, an entry
// fewer than its Count, a file data line missing): named (E4200W), the
// project opens read-only (I0203W) and is never saved over shorter. Every
// cut from the last list's Count to its last entry line is one.
TEST_F(PrjFileDirect, ProjectFileCutInsideAStepListOpensReadOnly) {
  test::ScopedModelHost host;
  test::TempDir base;
  ASSERT_NO_FATAL_FAILURE(make_workspace(base.native()));
  std::string whole = test::read(base.file("x.prj"));
  std::string list = "[ConfigAfter]\r\nCount=2\r\n";
  for (int i = 0; i < 2; ++i) {
    const std::string t = "T" + std::to_string(i) + "-";
    list += t + "Title=step" + std::to_string(i) + "\r\n" + t + "ExeName=tool\r\n" + t + "Option=-x\r\n" + t +
            "Directory=\r\n" + t + "Disable=0\r\n" + t + "AddOptDialog=0\r\n" + t + "AddOption=\r\n" + t +
            "UseOutput=1\r\n" + t + "FileData-0=line a\r\n" + t + "FileData-1=line b\r\n" + t + "FileDataCount=2\r\n";
  }
  const size_t at = whole.find("[ConfigAfter]\r\nCount=0\r\n");
  ASSERT_NE(at, std::string::npos) << whole;
  whole.replace(at, std::string("[ConfigAfter]\r\nCount=0\r\n").size(), list);
  ASSERT_EQ(whole.find("[", at + 1), std::string::npos) << "the list is the file's last section";
  test::write(base.file("x.prj"), whole);
  {
    // Whole, it opens writable with both entries.
    test::RecordingUi ui;
    CPrjModel model;
    ASSERT_EQ(model.OpenWorkspace(base.file("w.wsp")), 1);
    EXPECT_EQ(model.GetWorkspace()->GetActiveProject()->damagedOnRead, 0);
    model.CloseWorkspace();
  }
  const size_t first = whole.find("\r\n", whole.find("Count=2", at)) + 2;
  int cuts = 0;
  const size_t complete = whole.find("T1-FileDataCount=2\r\n") + std::string("T1-FileDataCount=2\r\n").size();
  for (size_t end = first; end < complete; end = whole.find('\n', end) + 1) {
    SCOPED_TRACE(end);
    ASSERT_NO_FATAL_FAILURE(open_cut_project(base, whole.substr(0, end)));
    ++cuts;
  }
  EXPECT_EQ(cuts, 22);
}

// An option file planted as a symbolic link out of the project's folder is
// refused at the open's rewrite, never followed; the link stays a link.
TEST_F(PrjFileDirect, OptionFileLinkedOutOfTheProjectIsNotFollowed) {
  test::ScopedModelHost host;
  test::RecordingUi ui;
  test::TempDir d;
  ASSERT_NO_FATAL_FAILURE(make_workspace(d.file("p")));
  fs::create_directories(d.file("victims"));
  test::write(d.file("victims/passwd"), "root:x:0:0\n");
  const std::string opl = d.file("p/Debug/OPT/x.opl");
  ASSERT_TRUE(fs::exists(opl));
  fs::remove(opl);
  fs::create_symlink("../../../victims/passwd", opl);
  // A link inside the project is followed as before.
  test::write(d.file("p/Debug/held.opa"), "old\n");
  fs::remove(d.file("p/Debug/OPT/x.opa"));
  fs::create_symlink("../held.opa", d.file("p/Debug/OPT/x.opa"));
  ui.boxes.clear();
  {
    CPrjModel model;
    ASSERT_EQ(model.OpenWorkspace(d.file("p/w.wsp")), 1);
    model.GetWorkspace()->GetActiveProject()->GetActiveConfig()->WriteToolOptionFiles(1, 6, nullptr);
    model.CloseWorkspace();
  }
  EXPECT_EQ(test::read(d.file("victims/passwd")), "root:x:0:0\n");
  EXPECT_TRUE(fs::is_symlink(opl));
  EXPECT_NE(test::read(d.file("p/Debug/held.opa")), "old\n");
  EXPECT_FALSE(ui.boxes.empty());
}

// A folder link on the way to the option files: one that leads out of the
// project's folder is refused like a file link, one that stays inside is
// followed.
TEST_F(PrjFileDirect, OptionFolderLinkIsFollowedOnlyInsideTheProject) {
  const struct {
    const char *link, *folder;
    bool written;
  } cases[] = {{"../../victims", "victims", false}, {"../kept", "p/kept", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    test::ScopedModelHost host;
    test::RecordingUi ui;
    test::TempDir d;
    ASSERT_NO_FATAL_FAILURE(make_workspace(d.file("p")));
    fs::rename(d.file("p/Debug/OPT"), d.file(c.folder));
    fs::create_symlink(c.link, d.file("p/Debug/OPT"));
    test::write(d.file(std::string(c.folder) + "/x.opl"), "old\n");
    {
      CPrjModel model;
      ASSERT_EQ(model.OpenWorkspace(d.file("p/w.wsp")), 1);
      model.GetWorkspace()->GetActiveProject()->GetActiveConfig()->WriteToolOptionFiles(1, 2, nullptr);
      model.CloseWorkspace();
    }
    EXPECT_EQ(test::read(d.file(std::string(c.folder) + "/x.opl")) != "old\n", c.written);
    EXPECT_TRUE(fs::is_symlink(d.file("p/Debug/OPT")));
  }
}

// Projects that all name each other as sub-projects: each ancestor search
// visits a project once, so 32 of them open together at once (every path
// through them was walked before).
TEST_F(PrjFileDirect, MutuallyReferringSubProjectsOpen) {
  test::ScopedModelHost host;
  test::RecordingUi ui;
  test::TempDir d;
  const int n = 32;
  {
    CPrjModel model;
    ASSERT_TRUE(model.CreateWorkspace(d.native(), "w"));
    for (int i = 0; i < n; ++i)
      ASSERT_TRUE(model.NewProjectInWorkspace(0, d.file("p" + std::to_string(i)), "p" + std::to_string(i), "QC44011",
                                              kzopt::KzFamily::DefaultCpuInfoFile(), 1, 3));
    ASSERT_EQ(model.CloseWorkspace(), 1);
  }
  std::string wsp = test::read(d.file("w.wsp"));
  for (int i = 0; i < n; ++i) {
    const std::string head = "[SubPrj-p" + std::to_string(i) + ".prj]\r\nCount=0\r\n";
    std::string list = "[SubPrj-p" + std::to_string(i) + ".prj]\r\nCount=" + std::to_string(n - 1) + "\r\n";
    for (int j = 0, k = 0; j < n; ++j)
      if (j != i) list += "SUBPRJ" + std::to_string(k++) + "=p" + std::to_string(j) + ".prj\r\n";
    wsp = replaced(wsp, head, list);
  }
  test::write(d.file("w.wsp"), wsp);
  CPrjModel model;
  ASSERT_EQ(model.OpenWorkspace(d.file("w.wsp")), 1);
  EXPECT_EQ(model.GetWorkspace()->GetProjectCount(), n);
  // No cycle was made: the first project uses every other one.
  EXPECT_EQ(model.GetWorkspace()->FindProject("p0.prj")->GetSubProjectCount(), n - 1);
}

// Folders of any name the file system allows: a workspace and its project
// made there open again with their files where they were made (a trail
// byte 0x5C is no separator); a name that the CP932 files cannot hold is
// refused with a message naming it, and nothing is made.
TEST_F(PrjFileDirect, WorkspaceFoldersBeyondAscii) {
  test::ScopedModelHost host;
  const struct {
    const char* folder;
    bool ok;
  } cases[] = {
      {"plain", true},
      {"a b", true},
      {"\xe3\x83\x97\xe3\x83\xad\xe3\x82\xb8\xe3\x82\xa7\xe3\x82\xaf\xe3\x83\x88 1", true},  // プロジェクト 1
      {"\xe8\xa1\xa8", true},                                                                              // 表
      {"\xc3\xbc", false},                                                                                  // ü
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    test::RecordingUi ui;
    test::TempDir d;
    const std::string dir = d.file(c.folder);
    {
      CPrjModel model;
      EXPECT_EQ(model.CreateWorkspace(dir, "w"), c.ok ? 1 : 0);
      if (c.ok) {
        ASSERT_TRUE(model.NewProjectInWorkspace(0, dir, "x", "QC44011", kzopt::KzFamily::DefaultCpuInfoFile(), 1, 1));
        ASSERT_EQ(model.CloseWorkspace(), 1);
      }
    }
    if (!c.ok) {
      ASSERT_EQ(ui.codes(), std::vector<std::string>{"E4244W"});
      EXPECT_NE(ui.boxes[0].text.find(kzsys::message_form(dir)), std::string::npos) << test::utf8_of(ui.boxes[0].text);
      EXPECT_TRUE(std::filesystem::is_empty(d.native()));
      CPrjModel model;
      EXPECT_EQ(model.OpenWorkspace(dir + "/w.wsp"), 0);
      continue;
    }
    EXPECT_TRUE(ui.codes().empty());
    EXPECT_TRUE(std::filesystem::exists(dir + "/x.prj"));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/Debug/OPT"));
    CPrjModel model;
    ASSERT_EQ(model.OpenWorkspace(dir + "/w.wsp"), 1);
    EXPECT_EQ(model.GetWorkspace()->GetProjectCount(), 1);
    EXPECT_EQ(model.GetWorkspace()->GetWorkspaceDirText(), kzsys::from_native(dir) + "\\");
    EXPECT_TRUE(ui.codes().empty());
    EXPECT_EQ(model.CloseWorkspace(), 1);
    // Nothing beside the folder of the workspace.
    std::vector<std::string> top;
    for (const auto& e : std::filesystem::directory_iterator(d.native())) top.push_back(e.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{c.folder});
  }
}

// A member count far beyond the member lines ([MEMBER] F0) reserves
// nothing for the lines that are not there: the open ends at the first
// missing line, naming it (E4200W).
TEST_F(PrjFileDirect, MemberCountBeyondTheLinesEndsAtTheFirstMissingOne) {
  test::ScopedModelHost host;
  test::RecordingUi ui;
  test::TempDir d;
  {
    CPrjModel model;
    ASSERT_TRUE(model.CreateWorkspace(d.native(), "w"));
    ASSERT_TRUE(model.NewProjectInWorkspace(0, d.native(), "x", "QC44011", kzopt::KzFamily::DefaultCpuInfoFile(), 1, 1));
    model.GetWorkspace()->GetActiveProject()->SetProjectModified();
    ASSERT_EQ(model.CloseWorkspace(), 1);
  }
  const std::string prj = test::read(d.file("x.prj"));
  const size_t at = prj.find("[MEMBER]\r\nF0=");
  ASSERT_NE(at, std::string::npos) << prj;
  const size_t end = prj.find("\r\n", at + 10);
  test::write(d.file("x.prj"), prj.substr(0, at) + "[MEMBER]\r\nF0=2147483647" + prj.substr(end));
  ui.boxes.clear();
  CPrjModel model;
  model.OpenWorkspace(d.file("w.wsp"));
  EXPECT_NE(std::find(ui.codes().begin(), ui.codes().end(), "E4200W"), ui.codes().end());
}

// Two programs add a member each to one large project (5,000 members, so
// that reading and writing it takes long enough for the two to overlap)
// and close at once: the check of the file on the disk and its rename are
// one step, so a member is either in the project file or its program was
// told (E4202W); a close never reports success over a lost change. After
// every round the project file and its data file are one pair.
TEST_F(PrjFileTest, TwoProgramsClosingOneProjectLoseNoChangeSilently) {
  std::string make = "ws-create $D/c w\nws-new $D/c x QC44011 $CSV\n";
  for (int i = 0; i < 5000; ++i) make += "add m" + std::to_string(i) + ".c\n";
  ASSERT_EQ(script(make + "ws-close\n").status, 0);
  int refused = 0;
  for (int round = 0; round < 15; ++round) {
    const std::string n = std::to_string(round);
    Output a, b;
    std::thread ta([&] { a = script("ws-open $D/c/w.wsp\nadd a" + n + ".c\nws-close\n"); });
    std::thread tb([&] { b = script("ws-open $D/c/w.wsp\nadd b" + n + ".c\nws-close\n"); });
    ta.join();
    tb.join();
    const std::string prj = test::read(file("c/x.prj"));
    for (const auto& [o, name] : {std::pair<const Output*, std::string>{&a, "a" + n + ".c"}, {&b, "b" + n + ".c"}}) {
      if (prj.find(name) != std::string::npos) continue;
      ++refused;
      EXPECT_TRUE(o->contains("E4202W")) << "round " << n << ": " << name << " lost silently\n" << o->out;
    }
    EXPECT_FALSE(fs::exists(file("c/.x.prj.set"))) << "round " << n;
  }
  // How often the two met is the machine's affair; that none was lost
  // silently is the point.
  RecordProperty("refused", refused);
}


// A project folder copied elsewhere and opened there edits and builds its
// own files: its members (and the folders it writes into) below the folder
// the file was written in name the copy's, in both layouts, by the member
// section, the configuration's lines and the option data file alike; paths
// elsewhere stay as they are. The original, opened where it lies, keeps
// its own. Project files moved without the members they name keep naming
// the members where they still are (only the old file exists), while a
// member found in neither place, and the folders the project writes into,
// are taken below the folder the project now lies in.
TEST_F(PrjFileDirect, CopiedProjectNamesItsOwnMembers) {
  test::ScopedModelHost host;
  struct Case {
    const char* name;
    std::string stored;     // as the older files hold it ($P: the folder p, Windows form)
    std::string in_copy;    // the full path in the copy ($Q: the folder opened, $D: the base)
    std::string in_moved;   // the full path with the project files moved alone
    bool on_disk;           // the file (stored below $P) exists in p, and so in the copy
  };
  const Case cases[] = {
      {"absolute below the project", "$Pa.c", "$Qa.c", "$Pa.c", true},
      {"absolute in a sub-folder", "$Psub\\b.c", "$Qsub\\b.c", "$Psub\\b.c", true},
      {"absolute below, in neither place", "$Pgone.c", "$Qgone.c", "$Qgone.c", false},
      {"absolute elsewhere", "$Dlib\\o.c", "$Dlib\\o.c", "$Dlib\\o.c", false},
      {"a sibling folder that starts like it", "$D" "px\\c.c", "$D" "px\\c.c", "$D" "px\\c.c", false},
      {"relative", "rel.c", "$Qrel.c", "$Qrel.c", false},
      {"relative up out of the folder", "..\\lib\\u.c", "$Dlib\\u.c", "$Dlib\\u.c", false},
      {"a macro of the project folder", "%(PRJPATH)\\m.c", "$Qm.c", "$Qm.c", false},
  };
  for (const int layout : {2, 1}) {
    SCOPED_TRACE(layout == 2 ? "multi-configuration layout" : "single-configuration layout");
    test::RecordingUi ui;
    test::TempDir d;
    ASSERT_NO_FATAL_FAILURE(make_workspace(d.file("p")));
    const std::string P = kzsys::from_native(d.file("p")) + "\\", Q = kzsys::from_native(d.file("q")) + "\\",
                      D = d.win();
    auto form = [&](std::string t) {
      for (const auto& [mark, text] : {std::pair{"$P", P}, std::pair{"$Q", Q}, std::pair{"$D", D}})
        if (const size_t at = t.find(mark); at != std::string::npos) t.replace(at, 2, text);
      return t;
    };
    {
      CPrjModel model;
      ASSERT_EQ(model.OpenWorkspace(d.file("p/w.wsp")), 1);
      CPrjProject* p = model.GetWorkspace()->GetActiveProject();
      ASSERT_NE(p, nullptr);
      for (const Case& c : cases) {
        CPrjFilePath path(form(c.stored), p->GetProjectDirText(), 1, p);
        ASSERT_NE(p->AddMember(path, kKindC, 1, 0, nullptr), nullptr) << c.name;
      }
      CPrjFileItem* a = p->FindMemberByPath(P + "a.c");
      ASSERT_NE(a, nullptr);
      // The older files' form: absolute, as Add Members stored it.
      EXPECT_EQ(a->GetItemPathText(), P + "a.c");
      CPrjConfig* c = p->GetActiveConfig();
      c->SetToolOptionData(a, "-own", 0, "", 5);
      // A folder the configuration writes into, held the same way.
      fs::create_directories(d.file("p/objects"));
      c->SetObjDirPath(P + "objects\\");
      // The single layout lists only the members a configuration builds.
      if (layout == 2) a->SetLinkedIn(c->GetConfigIndex(), 0);
      p->SetConfigurationMode(layout);
      p->SetProjectModified();
      p->SetOptionDataChanged();
      model.GetWorkspace()->SetAutoSave(1);
      ASSERT_EQ(model.CloseWorkspace(), 1);
    }
    ASSERT_NE(test::read(d.file("p/x.prj")).find(P + "sub\\b.c"), std::string::npos);
    auto below = [](const Case& c) {
      std::string f = c.stored.substr(2);
      std::replace(f.begin(), f.end(), '\\', '/');
      return f;
    };
    for (const Case& c : cases)
      if (c.on_disk) {
        fs::create_directories(fs::path(d.file("p/" + below(c))).parent_path());
        test::write(d.file("p/" + below(c)), "int x;\n");
      }
    fs::copy(d.file("p"), d.file("q"), fs::copy_options::recursive);
    // The project files moved to r without the members they name or the
    // folder they build into.
    fs::copy(d.file("p"), d.file("r"), fs::copy_options::recursive);
    for (const Case& c : cases)
      if (c.on_disk) fs::remove(d.file("r/" + below(c)));
    fs::remove_all(d.file("r/objects"));
    const std::string R = kzsys::from_native(d.file("r")) + "\\";
    enum Where { kCopy, kOriginal, kMoved };
    for (const Where where : {kCopy, kOriginal, kMoved}) {
      const bool copy = where == kCopy;
      SCOPED_TRACE(copy ? "the copy" : where == kOriginal ? "the original" : "the project files moved alone");
      const std::string& opened = copy ? Q : where == kOriginal ? P : R;
      CPrjModel model;
      ASSERT_EQ(model.OpenWorkspace(d.file(copy ? "q/w.wsp" : where == kOriginal ? "p/w.wsp" : "r/w.wsp")), 1);
      CPrjProject* p = model.GetWorkspace()->GetActiveProject();
      ASSERT_NE(p, nullptr);
      for (const Case& c : cases) {
        std::string full = form(where == kMoved ? c.in_moved : c.in_copy);
        if (full.rfind(Q, 0) == 0) full = opened + full.substr(Q.size());
        EXPECT_NE(p->FindMemberByPath(full), nullptr) << c.name << ": " << full;
      }
      EXPECT_EQ(p->GetMemberCount(kKindC), static_cast<int>(std::size(cases)));
      CPrjFileItem* a = p->FindMemberByPath((copy ? Q : P) + "a.c");
      ASSERT_NE(a, nullptr);
      CPrjConfig* c = p->GetActiveConfig();
      ASSERT_NE(c, nullptr);
      const CPrjToolOptionData* own = c->FindToolOptionData(a, 0);
      ASSERT_NE(own, nullptr);
      EXPECT_EQ(own->optionText, "-own\r\n");
      EXPECT_EQ(a->IsLinkedIn(c->GetConfigIndex()), layout == 2 ? 0 : 1);
      // The folders it writes into are always its own.
      EXPECT_EQ(c->GetObjDirPath(1), opened + "objects\\");
      if (where == kMoved) {
        EXPECT_TRUE(fs::is_directory(d.file("r/objects")));
      }
      if (where == kMoved) {
        // Saved and opened again, the moved project still names the
        // members where they are.
        p->SetProjectModified();
        p->SetOptionDataChanged();
        model.GetWorkspace()->SetAutoSave(1);
        ASSERT_EQ(model.CloseWorkspace(), 1);
        ASSERT_EQ(model.OpenWorkspace(d.file("r/w.wsp")), 1);
        p = model.GetWorkspace()->GetActiveProject();
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p->FindMemberByPath(P + "sub\\b.c"), nullptr);
        EXPECT_NE(p->FindMemberByPath(R + "gone.c"), nullptr);
        continue;
      }
      if (!copy) continue;
      // Saved, the copy names its own members relative to its folder.
      p->SetProjectModified();
      p->SetOptionDataChanged();
      model.GetWorkspace()->SetAutoSave(1);
      ASSERT_EQ(model.CloseWorkspace(), 1);
      EXPECT_EQ(test::read(d.file("q/x.prj")).find(P), std::string::npos);
      EXPECT_EQ(test::read(d.file("q/x.dat")).find(P), std::string::npos);
    }
  }
}

// The member text that stays below a folder by plain names, and none for
// every other path.
TEST(TextBelowFolder, OnlyPlainNamesBelowTheFolder) {
  const struct {
    const char *path, *below;
  } cases[] = {
      {"C:\\w\\p\\a.c", "a.c"},
      {"c:\\W\\P\\sub\\b.c", "sub\\b.c"},
      {"C:\\w\\px\\a.c", ""},
      {"C:\\w\\a.c", ""},
      {"D:\\w\\p\\a.c", ""},
      {"C:\\w\\p\\..\\q\\a.c", ""},
      {"C:\\w\\p\\.\\a.c", ""},
      {"a.c", ""},
      {"..\\p\\a.c", ""},
      {"%(PRJPATH)\\a.c", ""},
      {"\\\\srv\\share\\w\\p\\a.c", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextBelowFolder(c.path, "C:\\w\\p\\"), c.below) << c.path;
  EXPECT_EQ(TextBelowFolder("\\\\srv\\share\\w\\p\\a.c", "\\\\srv\\share\\w\\p\\"), "a.c");
  // The root of the folders without a drive.
  EXPECT_EQ(TextBelowFolder("\\w\\p\\sub\\a.c", "\\w\\p\\"), "sub\\a.c");
  EXPECT_EQ(TextBelowFolder("\\w\\q\\a.c", "\\w\\p\\"), "");
}

}  // namespace
}  // namespace kzprj
