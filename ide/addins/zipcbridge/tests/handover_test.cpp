// The project hand-over in the real IDE with the real project manager on
// the main road's workspace: the tool's requests (the fake access library
// answering), what they answer, the members they add and remove and the
// member record file; the real-time OS check without a configurator.
#include <fstream>
#include <functional>
#include <sstream>

#include "road_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct HandOverRun {
  road::RoadFixture f;
  kztest::RunResult r;
};

// The bridge in slot 5 with the fake library as VIDA 2.5's, the script's
// [Project] lines, extra registry values under the product key; the steps
// after the workspace is open; before: files made in the fresh folder.
HandOverRun run(const std::string& name, const std::string& project, const std::string& steps,
        const std::vector<std::pair<std::string, std::string>>& profile = {},
        const std::function<void(const fs::path&)>& before = {}) {
  HandOverRun out{road::prepareRoad(name), {}};
  const road::RoadFixture& f = out.f;
  if (before) before(f.dir);
  kzsettings::Registry reg((f.dir / "reg").string());
  const std::string product = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\";
  auto set = [&](const std::string& key, const std::string& value_name, const std::string& value) {
    EXPECT_EQ(reg.set(kzsettings::Root::current_user, key, value_name, kzsettings::Value::sz(value)), kzsettings::Status::ok);
  };
  set(product + "AddinDLL\\VIDA", "PathName", f.kvtool + "/bin/zipcbridge.so");
  set("Software\\CATS\\VIDA\\2.5\\Install", "VIDAToolBin", kztest::aid_path("fakevidaacs"));
  set("Software\\CATS\\VIDA\\2.5\\Install", "External Interface DLL", "VidaAcs.dll");
  // "KEY/NAME" = value; a value "#N" is a number.
  for (const auto& [key, value] : profile) {
    const size_t cut = key.rfind('/');
    if (!value.empty() && value[0] == '#') {
      EXPECT_EQ(reg.set(kzsettings::Root::current_user, product + key.substr(0, cut), key.substr(cut + 1),
                        kzsettings::Value::dword(static_cast<uint32_t>(std::stoul(value.substr(1))))),
                kzsettings::Status::ok);
    } else {
      set(product + key.substr(0, cut), key.substr(cut + 1), value);
    }
  }
  std::ofstream(f.dir / "vida.ini") << "[Project]\n" << project;
  for (const char* m : {"a.c", "b.c", "c.c"}) std::ofstream(f.dir / "p" / m) << "int x;\n";
  const std::string script =
      "startup\ncall 1:YciManDLLOpenProject \"" + (f.dir / "p" / "sample.wsp").string() + "\"\n" + steps;
  out.r = road::runRoad(f, script, false,
                        {"KZ_FAKEVIDA=" + (f.dir / "vida.ini").string(), "KZ_FAKEVIDA_LOG=" + (f.dir / "vida.log").string(),
                         "KZ_FAKEKCF=" + (f.dir / "kcf.ini").string()});
  return out;
}

const std::string kPost = "post \"VIDA-Veltrix Project\" ";

TEST(ProjectHandOver, AnswersOfOneRequestEach) {
  struct Case {
    const char* what;
    std::string project;  // [Project] lines; $P the project folder
    int code;
    const char* answer;
    bool configurator = false;  // fakekcf in the OsManager slot
  };
  const std::vector<Case> cases = {
      {"3 outside workspace mode", "Workspace=$P/w.wsp\n", 3, "result 0\n"},
      {"4 outside workspace mode", "Workspace=$P/sample.wsp\n", 4, "result 0\n"},
      {"an unknown code", "", 99, "result 0\n"},
      {"a member list of size 0", "", 10, "result 1\n"},
      {"a member list over 1 MiB", "MakeInfo=HUGE\n", 10, "result 0\n"},
      {"a member list without its closing text", "MakeInfo=$P/a.c|NOEND\n", 10, "result 0\n"},
      {"a path without its end in 512 bytes", "Update=NONUL,0\n", 2, "result 0\n"},
      // The active project, named in another case: no reopening (that
      // path is no file, so opening it would fail).
      {"2 for the active project", "Update=$P/SAMPLE.PRJ,0\n", 2, "result 1\n"},
      {"20 without a configurator", "Config=$P/a.c\n", 20, "box OK \"KERNIVA  was not installed.\" -> OK\nresult 0\n"},
      {"20 outside a real-time OS project", "Config=$P/a.c\n", 20, "result 0\n", true},
      {"30 outside a real-time OS project", "", 30, "result 0\n", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "handover-case" + std::to_string(n++);
    const fs::path p = fs::current_path() / name / "p";
    std::string project = c.project;
    for (size_t at; (at = project.find("$P")) != std::string::npos;) project.replace(at, 2, p.string());
    const std::string step = kPost + std::to_string(c.code) + " 0";
    const std::string kcf = c.configurator ? kztest::aid_path("fakekcf.so") : "";
    HandOverRun got = run(name, project, step + "\nmembers\n", {{"AddinDLL\\OsManager/PathName", kcf}});
    ASSERT_EQ(got.r.status, 0) << c.what << "\n" << got.r.out << got.r.err;
    EXPECT_EQ(road::after(got.r.out, step), c.answer) << c.what;
    // Nothing but the member list writes the record file, and none of
    // these added or removed a member.
    EXPECT_FALSE(fs::exists(p / "sample.zgf")) << c.what;
    EXPECT_EQ(road::after(got.r.out, "members"),
              "member \"" + (p / "main.asm").string() + "\"\nmember \"" + (p / "sub.asm").string() + "\"\n")
        << c.what;
    if (c.code == 20) {
      EXPECT_TRUE(fs::exists(p / "a.c")) << "the tool's file stays";
    }
  }
}

TEST(ProjectHandOver, MemberListsAddAndRemoveWhatTheRecordHolds) {
  const fs::path p = fs::current_path() / "handover-members" / "p";
  const std::string project =
      "MakeInfo=" + (p / "a.c").string() + "|" + (p / "b.c").string() + "\nMakeInfo2=" + (p / "c.c").string() + "\n";
  HandOverRun got = run("handover-members", project,
                kPost + "10 0\nmembers\nfile " + (p / "sample.zgf").string() + "\n" + kPost + "10 1\nmembers\n");
  ASSERT_EQ(got.r.status, 0) << got.r.out << got.r.err;
  const std::string out = got.r.out;
  auto m = [&](const char* f) { return "member \"" + (p / f).string() + "\"\n"; };
  EXPECT_EQ(road::after(out, kPost + "10 0"), "result 1\n");
  EXPECT_EQ(road::after(out, "members"), m("main.asm") + m("sub.asm") + m("a.c") + m("b.c"));
  // The record as the first list left it.
  const size_t second = out.find("> " + kPost + "10 1");
  EXPECT_EQ(road::after(out, kPost + "10 1"), "result 1\n");
  // A list of one removes only the first old member.
  EXPECT_EQ(road::after(out, "members", second), m("main.asm") + m("sub.asm") + m("b.c") + m("c.c"));
  EXPECT_EQ(file_text(p / "sample.zgf"), "[AddMember]\nSrcFile0=" + (p / "c.c").string() + "\n");
  EXPECT_NE(out.find("[AddMember]"), std::string::npos) << out;
  EXPECT_NE(out.find("SrcFile0=" + (p / "a.c").string()), std::string::npos) << out;
  EXPECT_NE(out.find("SrcFile1=" + (p / "b.c").string()), std::string::npos) << out;
}

TEST(ProjectHandOver, ARealTimeOsProjectWithoutConfiguratorShowsTheMessageOnce) {
  const fs::path dir = fs::current_path() / "handover-rtos";
  HandOverRun got = run("handover-rtos", "New=" + (dir / "n" / "newp.prj").string() + ",1\n", kPost + "1 0\n");
  ASSERT_EQ(got.r.status, 0) << got.r.out << got.r.err;
  const std::string answer = road::after(got.r.out, kPost + "1 0");
  EXPECT_EQ(answer, "box OK \"KERNIVA  was not installed.\" -> OK\nresult 0\n");
  EXPECT_FALSE(fs::exists(dir / "n"));
}

}  // namespace

namespace {

std::string file_of(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// In workspace mode: the workspace update hands the tool the open
// workspace's project files; a project update of one of them activates it; a member list of "file folder" entries makes
// the folder chains, adds the files below them and records both; the next
// list removes the old folders' chains first.
TEST(ProjectHandOver, WorkspaceModeListsProjectsAndMakesFolderChains) {
  const fs::path p = fs::current_path() / "handover-wsp" / "p";
  const std::string project = "Workspace=" + (p / "sample.wsp").string() + "\nUpdate=" + (p / "SAMPLE.prj").string() +
                              ",0\nMakeInfo=" + (p / "a.c").string() +
                              " Gen\\Sub|" + (p / "b.c").string() + " Gen\nMakeInfo2=" + (p / "c.c").string() + " Other\n";
  HandOverRun got = run("handover-wsp", project,
                        kPost + "4 0\n" + kPost + "2 0\n" + kPost + "10 0\nmembers\nfile " + (p / "sample.zgf").string() + "\n" + kPost +
                            "10 1\nmembers\n",
                        {{"Manager/Wsp", "#1"}});
  ASSERT_EQ(got.r.status, 0) << got.r.out << got.r.err;
  EXPECT_EQ(road::after(got.r.out, kPost + "4 0"), "result 1\n");
  // A project of the workspace, named in another case, is made active.
  EXPECT_EQ(road::after(got.r.out, kPost + "2 0"), "result 1\n");
  const std::string log = file_of(got.f.dir / "vida.log");
  EXPECT_NE(log.find("VIDA_SetVeltrixWorkSpaceInfo \"" + (p / "sample.prj").string() + "\"\n"), std::string::npos) << log;
  EXPECT_EQ(road::after(got.r.out, kPost + "10 0"), "result 1\n");
  auto m = [&](const char* f) { return "member \"" + (p / f).string() + "\"\n"; };
  const std::string first = road::after(got.r.out, "members");
  EXPECT_NE(first.find(m("a.c")), std::string::npos) << first;
  EXPECT_NE(first.find(m("b.c")), std::string::npos) << first;
  const std::string record = road::after(got.r.out, "file " + (p / "sample.zgf").string());
  EXPECT_NE(record.find("Folder0=Gen\\\\Sub\\n"), std::string::npos) << record;
  EXPECT_NE(record.find("Folder1=Gen\\n"), std::string::npos) << record;
  const std::string second = road::after(got.r.out, "members", got.r.out.find("> " + kPost + "10 1"));
  EXPECT_EQ(second.find(m("a.c")), std::string::npos) << second;
  EXPECT_NE(second.find(m("c.c")), std::string::npos) << second;
  EXPECT_NE(file_of(p / "sample.zgf").find("Folder0=Other\n"), std::string::npos) << file_of(p / "sample.zgf");
}

}  // namespace

namespace {

// A new project (no real-time OS flag) outside workspace mode: made by the
// project manager in the tool's folder, with the target named after it.
TEST(ProjectHandOver, ANewProjectIsMadeWhereTheToolSays) {
  const fs::path dir = fs::current_path() / "handover-new";
  // The project manager shows its new-project sheet filled in; OK makes it.
  HandOverRun got = run("handover-new", "New=" + (dir / "n" / "newp.prj").string() + ",0\n", "debdialog ok\n" + kPost + "1 0\n");
  ASSERT_EQ(got.r.status, 0) << got.r.out << got.r.err;
  EXPECT_EQ(road::after(got.r.out, kPost + "1 0"), "debdialog 8634 \"New\"\nresult 1\n") << got.r.out;
  EXPECT_TRUE(fs::exists(dir / "n" / "newp.prj")) << got.r.out;
}

}  // namespace

namespace {

// A real-time OS project made through the hand-over with the configurator
// of our own in its slot; then the configuration both ways. The tool's
// file goes after code 20 only when it lies in the project folder (or the
// tool's or the temp folder): one elsewhere stays.
TEST(ProjectHandOver, ARealTimeOsProjectHandsItsConfigurationBothWays) {
  for (const bool in_project : {true, false}) {
    SCOPED_TRACE(in_project ? "tool's file in the project folder" : "tool's file elsewhere");
    const std::string name = in_project ? "handover-kcf-in" : "handover-kcf-out";
    const fs::path dir = fs::current_path() / name, n = dir / "n";
    const fs::path tool_file = (in_project ? n : dir / "keep") / "vida.cfg";
    auto before = [&](const fs::path& d) {
      fs::create_directories(tool_file.parent_path());
      std::ofstream(tool_file) << "[OS]\n";
      // The file the configurator writes its conversion to.
      std::ofstream(d / "out.cfg") << "[OS]\n";
      std::ofstream(d / "kcf.ini") << "[Kcf]\nAddProjectType=1\nFile=" << (n / "os.kcf").string()
                                   << "\nIniToKcf=" << (n / "os.kcf").string() << "\nKcfToIni=" << (d / "out.cfg").string()
                                   << "\nRegister=1\n";
    };
    HandOverRun got = run(name, "New=" + (n / "rtp.prj").string() + ",1\nConfig=" + tool_file.string() + "\n",
                          "debdialog ok\n" + kPost + "1 0\n" + kPost + "20 0\n" + kPost + "30 0\n",
                          {{"AddinDLL\\OsManager/PathName", kztest::aid_path("fakekcf.so")}}, before);
    ASSERT_EQ(got.r.status, 0) << got.r.out << got.r.err;
    EXPECT_EQ(road::after(got.r.out, kPost + "1 0"), "debdialog 8634 \"New\"\nresult 1\n") << got.r.out;
    ASSERT_TRUE(fs::exists(n / "rtp.prj")) << got.r.out;
    EXPECT_EQ(road::after(got.r.out, kPost + "20 0"), "result 1\n") << got.r.out;
    EXPECT_EQ(road::after(got.r.out, kPost + "30 0"), "result 1\n") << got.r.out;
    EXPECT_EQ(fs::exists(tool_file), !in_project);
    const std::string log = file_text(dir / "vida.log");
    EXPECT_NE(log.find("VIDA_SetVeltrixConfigFile \"" + (dir / "out.cfg").string() + "\""), std::string::npos) << log;
  }
}

}  // namespace
