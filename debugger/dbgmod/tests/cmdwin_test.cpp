// The command window in the IDE (ideprobe in benchshell, dbgmod on simlink):
// lines typed with cmdwin print what dbgcli prints for the same lines.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kzipc/ipc.h"
#include "kzsettings/registry.h"
#include "kzsys/process.h"
#include "kztest/regex.h"
#include "kztest/tool_run.h"
#include "session_run.h"

namespace fs = std::filesystem;

namespace {

const char* const kProgram =
    "\t.PROGRAM loop\n\t.SECTION P,CODE,ALIGN=2\n"
    "main:\tNOP\n"
    "\tLDI:8 #16,R0\n"
    "mark:\tBRA mark\n"
    "\t.END main\n";

fs::path prepare(const std::string& name) {
  const fs::path dir = fs::current_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir / "mods");
  ::chmod(dir.c_str(), 0755);
  for (const char* m : {"cmn", "man"})
    fs::copy_file(fs::path(kztest::aid_path("fakemods")) / "fake20.so", dir / "mods" / (std::string(m) + ".so"));
  kzsettings::Registry reg((dir / "reg").string());
  const std::string root = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL\\";
  for (auto [slot, path] : std::vector<std::pair<std::string, std::string>>{
           {"Common", (dir / "mods/cmn.so").string()},
           {"Manager", (dir / "mods/man.so").string()},
           {"Debugger", kztest::tool_path("dbgmod.so")}})
    EXPECT_EQ(reg.set(kzsettings::Root::current_user, root + slot, "PathName", kzsettings::Value::sz(path)),
              kzsettings::Status::ok);
  std::ofstream(dir / "loop.asm") << kProgram;
  const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", "loop.asm"}, dir);
  EXPECT_EQ(a.status, 0) << a.out << a.err;
  const auto l = RunIn({kztest::tool_path("objlink"), "-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                        "-o", "loop.abs", "-sc", "P=0x1000", "loop.obj"},
                       dir);
  EXPECT_EQ(l.status, 0) << l.out << l.err;
  std::ofstream(dir / "sim.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  return dir;
}

// ideprobe on the folder's debug.probe, offscreen, in the default language.
kztest::RunResult runProbeIn(const fs::path& dir) {
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"QT_QPA_PLATFORM=offscreen", "KZSUITE_HELD_KEYS", "KVLANG="};
  return kztest::run(
      {kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string(), (dir / "debug.probe").string()}, o);
}

// The "| LINE" lines of the probe's output after each cmdwin, joined.
std::string paneLines(const std::string& out) {
  std::istringstream in(out);
  std::string line, pane;
  bool inCmdwin = false;
  while (std::getline(in, line)) {
    if (line.rfind("> ", 0) == 0) inCmdwin = line.rfind("> cmdwin", 0) == 0;
    else if (inCmdwin && line.rfind("| ", 0) == 0) pane += line.substr(2) + "\n";
  }
  return pane;
}

TEST(CmdWinInHost, TypedLinesPrintWhatDbgcliPrints) {
  const fs::path dir = prepare("host-cmdwin");
  const std::vector<std::string> lines = {"LOAD loop.abs", "SET REGISTER PC = H'1000", "SET BREAK mark", "GO",
                                          "SHOW REGISTER"};
  std::string prc, script = "debug sup " + (dir / "sim.sup").string() + "\ndebug echo on\ncmdwin\n";
  for (const std::string& l : lines) {
    prc += l + "\n";
    script += "cmdwin " + l + "\ndebug wait\n";
  }
  script += "cmdwin\ncmdhistory\ncmdpane\ndebug echo off\ncmdwin SHOW REGISTER\ndebug end\n";
  std::ofstream(dir / "cmds.prc") << prc;
  std::ofstream(dir / "debug.probe") << script;
  const auto r = runProbeIn(dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto cli = RunIn({kztest::aid_path("dbgcli"), "-sup", "sim.sup", "cmds.prc"}, dir);
  ASSERT_NE(cli.out.find("Break at mark"), std::string::npos) << cli.out << cli.err;
  const std::string pane = paneLines(r.out);
  // With the echo on, the pane is dbgcli's transcript; with it off the
  // typed line is missing.
  const size_t end = pane.find(cli.out);
  EXPECT_NE(end, std::string::npos) << "pane:\n" << pane << "\ndbgcli:\n" << cli.out << "\n" << r.out;
  EXPECT_NE(r.out.find("echo 1\n"), std::string::npos);
  EXPECT_NE(r.out.find("history 5\n| SHOW REGISTER\n| GO\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("echo 0\n> cmdwin SHOW REGISTER\n|  R0 = 00000010"), std::string::npos) << r.out;
}

// A project session with the real common services and project manager:
// the project's setup file names simlink, its program is built beside it.
struct ProjectFixture {
  fs::path dir, project;  // the probe's folder and the project's
};

ProjectFixture prepareProject(const std::string& name) {
  ProjectFixture f;
  f.dir = fs::current_path() / name;
  f.project = f.dir / "p";
  fs::remove_all(f.dir);
  fs::create_directories(f.project);
  fs::create_directories(f.dir / "elsewhere");
  ::chmod(f.dir.c_str(), 0755);
  std::string kvtool = kztest::env_or_empty("KVTOOL");
  while (kvtool.size() > 1 && kvtool.back() == '/') kvtool.pop_back();
  kzsettings::Registry reg((f.dir / "reg").string());
  const std::string root = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\";
  auto set = [&](const std::string& key, const std::string& valueName, const kzsettings::Value& v) {
    EXPECT_EQ(reg.set(kzsettings::Root::current_user, root + key, valueName, v), kzsettings::Status::ok);
  };
  set("AddinDLL\\Common", "PathName", kzsettings::Value::sz(kvtool + "/bin/cmnmod.so"));
  set("AddinDLL\\Manager", "PathName", kzsettings::Value::sz(kvtool + "/bin/prjmod.so"));
  set("AddinDLL\\Debugger", "PathName", kzsettings::Value::sz(kvtool + "/bin/dbgmod.so"));
  set("Common", "YiiEdCheckVer", kzsettings::Value::dword(0));
  const std::string p = f.project.string();
  std::ofstream(f.dir / "model.scr") << "ws-create " << p << " sample\n"
                                     << "ws-new " << p << " sample QC44011 " << kvtool << "/lib/604/604.csv\n"
                                     << "save\nws-close\n";
  kztest::RunOptions o;
  o.cwd = f.dir;
  o.env = {"KZSUITE_REGISTRY=" + (f.dir / "reg").string()};
  const auto m = kztest::run({kztest::aid_path("prjmodel"), "run", (f.dir / "model.scr").string()}, o);
  EXPECT_EQ(m.status, 0) << m.out << m.err;
  std::ofstream(f.project / "Debug" / "sample.sup")
      << "[Version]\r\nVersion=2\r\nLevel=0\r\nRevision=0\r\n[Debug Type]\r\nType=1\r\n"
      << "Virtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  std::ofstream(f.project / "loop.asm") << kProgram;
  const auto a = RunIn({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", "loop.asm"}, f.project);
  EXPECT_EQ(a.status, 0) << a.out << a.err;
  const auto l = RunIn({kztest::tool_path("objlink"), "-cpu", "QC44010", "-g", "-o", "loop.abs", "-sc", "P=0x1000",
                        "loop.obj"},
                       f.project);
  EXPECT_EQ(l.status, 0) << l.out << l.err;
  return f;
}

class ProjectSession : public ::testing::TestWithParam<bool> {};

// debug start PROJECT with the probe in another folder: LOAD, SET BREAK,
// GO and SHOW REGISTER typed in the window print dbgcli's transcript (the
// relative names taken from the project's folder); with the echo off the
// typed line is missing from the pane and still logged (content bit 1).
TEST_P(ProjectSession, TypedLinesPrintWhatDbgcliPrints) {
  const bool xvfb = GetParam();
  if (xvfb && !fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is missing";
  const ProjectFixture f = prepareProject(xvfb ? "host-project-xvfb" : "host-project");
  const std::vector<std::string> lines = {"LOAD loop.abs", "SET REGISTER PC = H'1000", "SET BREAK mark", "GO",
                                          "SHOW REGISTER"};
  const std::string log = (f.dir / "cmd.log").string();
  std::string prc, script = "debug start " + (f.project / "sample.wsp").string() + "\ndebug echo on\ncmdwin\n";
  for (const std::string& l : lines) {
    prc += l + "\n";
    script += "cmdwin " + l + "\ndebug wait\n";
  }
  script += "cmdwin\ncmdhistory\nwindow execute 0x1007 10 0 0 \"" + log +
            "\"\nwindow execute 0x1007 11 1\ndebug echo off\ncmdwin SHOW REGISTER\nwindow command 0x1007 34008\n" +
            (xvfb ? "shot " + (f.dir / "cmdwin.png").string() + "\n" : std::string()) + "debug end\n";
  std::ofstream(f.project / "cmds.prc") << prc;
  std::ofstream(f.dir / "debug.probe") << script;
  kztest::RunOptions o;
  o.cwd = f.dir / "elsewhere";
  o.env = {"KZSUITE_HELD_KEYS", "KVLANG=", "QT_QPA_PLATFORM", "KZSUITE_REGISTRY=" + (f.dir / "reg").string()};
  std::vector<std::string> argv = {kztest::aid_path("ideprobe"), "--registry", (f.dir / "reg").string(),
                                   (f.dir / "debug.probe").string()};
  if (xvfb)
    argv.insert(argv.begin(), {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x900x24", "env", "QT_QPA_PLATFORM=xcb"});
  else
    o.env.push_back("QT_QPA_PLATFORM=offscreen");
  const auto r = kztest::run(argv, o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("debug start 0\n"), std::string::npos) << r.out << r.err;
  const auto cli = RunIn({kztest::aid_path("dbgcli"), "-sup", "Debug/sample.sup", "cmds.prc"}, f.project);
  ASSERT_NE(cli.out.find("Break at mark(H'00001004) by breakpoint"), std::string::npos) << cli.out << cli.err;
  ASSERT_NE(cli.out.find(" R0 = 00000010  R1 = "), std::string::npos) << cli.out;
  const std::string pane = paneLines(r.out);
  EXPECT_NE(pane.find(cli.out), std::string::npos) << "pane:\n" << pane << "\ndbgcli:\n" << cli.out << "\n" << r.out;
  EXPECT_NE(r.out.find("history 5\n| SHOW REGISTER\n| GO\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("echo 0\n> cmdwin SHOW REGISTER\n|  R0 = 00000010"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("window command 0x1007 34008 1\n"), std::string::npos) << r.out;
  std::ifstream in(log, std::ios::binary);
  const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(logged, "SHOW REGISTER\n");
  if (xvfb) {
    EXPECT_TRUE(fs::exists(f.dir / "cmdwin.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Display, ProjectSession, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Xvfb" : "Offscreen"; });

// A setup file given without a project: relative names of typed lines and
// command files come from its folder, not the probe's.
TEST(CmdWinInHost, RelativeNamesFromTheSetupFolder) {
  const fs::path dir = prepare("host-relative");
  fs::create_directories(dir / "elsewhere");
  std::ofstream(dir / "more.prc") << "PRINTF \"more\\n\"\n";
  std::ofstream(dir / "debug.probe") << "debug sup " + (dir / "sim.sup").string() +
                                             "\ncmdwin\ncmdwin LOAD loop.abs\ncmdwin BATCH more.prc\ndebug end\n";
  kztest::RunOptions o;
  o.cwd = dir / "elsewhere";
  o.env = {"QT_QPA_PLATFORM=offscreen", "KZSUITE_HELD_KEYS", "KVLANG="};
  const auto r = kztest::run(
      {kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string(), (dir / "debug.probe").string()}, o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string pane = paneLines(r.out);
  // No error line (E4xxxS: ...): the program and the file were found.
  EXPECT_FALSE(kztest::regex_contains(pane, "(^|\\n)E[0-9]{4}[A-Z]:")) << pane;
  EXPECT_NE(pane.find("more\n"), std::string::npos) << pane;
}

// Absolute paths typed in the command window need no quotes: LOAD and
// BATCH take "/..." words as their paths.
TEST(CmdWinInHost, AbsolutePathsAreArguments) {
  const fs::path dir = prepare("host-abspath");
  std::ofstream(dir / "more.prc") << "PRINTF \"more\\n\"\n";
  std::ofstream(dir / "debug.probe") << "debug sup " + (dir / "sim.sup").string() + "\ncmdwin\ncmdwin LOAD " +
                                             (dir / "loop.abs").string() + "\ncmdwin PRINTF \"entry %x\\n\", %ENTRY\n" +
                                             "cmdwin BATCH " + (dir / "more.prc").string() + "\ndebug end\n";
  const auto r = runProbeIn(dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string pane = paneLines(r.out);
  EXPECT_FALSE(kztest::regex_contains(pane, "(^|\\n)E[0-9]{4}[A-Z]:")) << pane;
  EXPECT_EQ(pane.find("***"), std::string::npos) << pane;
  EXPECT_EQ(pane.find("entry 0\n"), std::string::npos) << pane;  // the program was loaded
  EXPECT_NE(pane.find("entry "), std::string::npos) << pane;
  EXPECT_NE(pane.find("more\n"), std::string::npos) << pane;
}

// A command file's lines are command echoes: the pane shows them only with
// the echo on; the output of the lines shows either way.
TEST(CmdWinInHost, CommandFileLinesFollowTheEcho) {
  const fs::path dir = prepare("host-batchecho");
  std::ofstream(dir / "quiet.prc") << "PRINTF \"out\\n\"\nSHOW RADIX\n";
  std::ofstream(dir / "debug.probe") << "debug sup " + (dir / "sim.sup").string() +
                                             "\ndebug echo off\ncmdwin\ncmdwin BATCH quiet.prc\n"
                                             "debug echo on\ncmdwin BATCH quiet.prc\ndebug end\n";
  const auto r = runProbeIn(dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string out = WithoutFakeLog(r.out);
  const size_t off = out.find("> cmdwin BATCH quiet.prc\n");
  const size_t on = out.find("> cmdwin BATCH quiet.prc\n", off + 1);
  ASSERT_NE(on, std::string::npos) << r.out;
  EXPECT_EQ(out.substr(off, on - off),
            "> cmdwin BATCH quiet.prc\n| out\n| default radix : hexadecimal\n> debug echo on\necho 1\n")
      << r.out;
  EXPECT_EQ(out.substr(on, out.find("> debug end") - on),
            "> cmdwin BATCH quiet.prc\n| BATCH quiet.prc\n| PRINTF \"out\\n\"\n| out\n| SHOW RADIX\n"
            "| default radix : hexadecimal\n")
      << r.out;
}

// Command-file edges through the window, as dbgcli prints them: a file
// ending inside WHILE gives error 1 (E4001S), a line of 3000 characters
// runs as 2047 and 953, a file without parameters counts d'0 of them.
TEST(CmdWinInHost, CommandFileEdges) {
  const fs::path dir = prepare("host-batchedge");
  std::ofstream(dir / "while.prc") << "WHILE 1\nPRINTF \"in\\n\"\n";
  const std::string a = "PRINTF \"a\\n\"", b = "PRINTF \"b\\n\"";
  std::ofstream(dir / "long.prc") << a + std::string(2047 - a.size(), ' ') + b + std::string(953 - b.size(), ' ') << "\n";
  std::ofstream(dir / "noparm.prc") << "PRINTF \"n=%d\\n\", %NP\n";
  std::ofstream(dir / "all.prc") << "BATCH while.prc\nBATCH long.prc\nBATCH noparm.prc\nPRINTF \"end\\n\"\n";
  std::ofstream(dir / "debug.probe") << "debug sup " + (dir / "sim.sup").string() +
                                             "\ndebug echo on\ncmdwin\ncmdwin BATCH all.prc\ndebug end\n";
  const auto r = runProbeIn(dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto cli = RunIn({kztest::aid_path("dbgcli"), "-sup", "sim.sup", "all.prc"}, dir);
  for (const char* want : {"E4001S", "\na\nPRINTF \"b\\n\"", "\nb\n", "\nn=0\n", "\nend\n"})
    ASSERT_NE(cli.out.find(want), std::string::npos) << want << "\n" << cli.out;
  const std::string pane = paneLines(r.out);
  EXPECT_NE(pane.find(cli.out), std::string::npos) << "pane:\n" << pane << "\ndbgcli:\n" << cli.out;
}

// Shift+Ctrl+Alt+D (a default key of the module) writes the active window,
// here the terminal, into the command window.
TEST(CmdWinInHost, DumpKeyWritesTheActiveWindow) {
  const fs::path dir = prepare("host-dumpkey");
  const std::string script = "debug sup " + (dir / "sim.sup").string() +
                             "\ncmdwin\nwindow open 0x100d\nkey Alt+Shift+Ctrl+D\ncmdwin\ndebug end\n";
  std::ofstream(dir / "debug.probe") << script;
  const auto r = runProbeIn(dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const size_t key = r.out.find("> key Alt+Shift+Ctrl+D\n");
  ASSERT_NE(key, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\ncommand 35806\n", key), std::string::npos) << r.out;
  const std::string pane = paneLines(r.out);
  EXPECT_NE(pane.find("Width:"), std::string::npos) << r.out;
  EXPECT_NE(pane.find("\nCaret(0:0)\n"), std::string::npos) << r.out;
}

// Command files typed as BATCH in the command window: eight nest, a ninth
// BATCH is refused (257) while the eighth goes on; QUIT ends only the
// inner file; a CR before the LF is part of the line end.
TEST(CmdWinInHost, NestedCommandFiles) {
  const fs::path dir = prepare("host-batch");
  for (int i = 1; i <= 9; ++i)
    std::ofstream(dir / ("f" + std::to_string(i) + ".prc"))
        << "BATCH f" << i + 1 << ".prc\r\nPRINTF \"mark%d\\n\", d'" << i << "\r\n";
  std::ofstream(dir / "inner.prc") << "QUIT\nPRINTF \"not reached\\n\"\n";
  std::ofstream(dir / "outer.prc") << "BATCH inner.prc\nPRINTF \"after inner\\n\"\n";
  const std::string script = "debug sup " + (dir / "sim.sup").string() +
                             "\ncmdwin\ncmdwin BATCH f1.prc\ncmdwin BATCH outer.prc\ndebug end\n";
  std::ofstream(dir / "debug.probe") << script;
  const auto r = runProbeIn(dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string pane = paneLines(r.out);
  EXPECT_EQ(pane.find("mark9"), std::string::npos) << pane;
  const size_t m8 = pane.find("mark8\n"), m1 = pane.find("mark1\n");
  EXPECT_NE(m8, std::string::npos) << pane;
  EXPECT_NE(m1, std::string::npos) << pane;
  EXPECT_LT(m8, m1) << pane;
  EXPECT_NE(pane.find("E4101S: Commands are nested too deeply."), std::string::npos) << pane;
  EXPECT_EQ(pane.find("not reached"), std::string::npos) << pane;
  EXPECT_NE(pane.find("after inner\n"), std::string::npos) << pane;
}

}  // namespace

// The IDE's DDE server on a debug session (ideprobe, dbgmod on simlink):
// lines sent by ddeclient run in the command window and its lines come
// back; at exit a client linked to WARN reads the shut-down notice.
namespace {

using namespace std::string_literals;

// A raw client of the server's wire.
struct WireClient {
  std::unique_ptr<kzipc::Connection> c;
  uint32_t call(uint8_t kind, const std::string& payload, std::string* text = nullptr) {
    if (!c->send(kind, payload, 10000)) return 0xFFFFFFFFu;
    kzipc::Frame f;
    if (c->receive(f, 60000) != kzipc::Received::Frame || f.kind != 0x80) return 0xFFFFFFFFu;
    if (text) *text = f.payload.substr(4);
    return kzipc::be32(f.payload);
  }
};

TEST(DdeInHost, ClientLinesRunInTheCommandWindowAndTheirLinesComeBack) {
  const fs::path dir = prepare("host-dde");
  std::string batch;
  for (int i = 0; i < 30; ++i) batch += "SHOW REGISTER R" + std::to_string(i % 16) + "\n";
  std::ofstream(dir / "thirty.prc") << batch;
  // PRINTF adds no line feed: the two writes come as one line.
  std::ofstream(dir / "two.prc") << "PRINTF \"abc\"\nPRINTF \"def\\n\"\n";
  std::ofstream(dir / "debug.probe") << "debug sup " + (dir / "sim.sup").string() +
                                            "\ncmdwin LOAD loop.abs\ncmdwin\nipcserver\nipcwait 600000 " +
                                            (dir / "done").string() + "\ncmdwin\n";
  // The probe's output comes through a pipe: its lines are read as they
  // come (opened first, so that the probe's open does not wait).
  const fs::path fifo = dir / "probe.out";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int rfd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(rfd, 0);
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"QT_QPA_PLATFORM=offscreen", "KZSUITE_HELD_KEYS", "KVLANG="};
  o.out_file = fifo;
  o.err_file = dir / "probe.err";
  const pid_t probe = kztest::start(
      {kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string(), (dir / "debug.probe").string()}, o);
  ASSERT_GT(probe, 0);
  ::fcntl(rfd, F_SETFL, 0);
  std::string pending;
  auto next_line = [&](std::string& l) {
    for (;;) {
      const size_t nl = pending.find('\n');
      if (nl != std::string::npos) {
        l = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        return true;
      }
      char buf[4096];
      const ssize_t n = ::read(rfd, buf, sizeof buf);
      if (n <= 0) return false;
      pending.append(buf, static_cast<size_t>(n));
    }
  };
  std::string line, path, transcript;
  while (next_line(line)) {
    transcript += line + "\n";
    if (line.rfind("ipcserver ", 0) == 0) break;
  }
  ASSERT_EQ(line.rfind("ipcserver on Veltrix604 ", 0), 0u) << transcript << kztest::read_file(dir / "probe.err");
  path = line.substr(std::string("ipcserver on Veltrix604 ").size());
  // The rest of the probe's output is read beside the clients.
  std::string rest;
  std::thread reader([&] {
    std::string l;
    while (next_line(l)) rest += l + "\n";
    ::close(rfd);
  });
  // A failed step does not leave the probe waiting.
  struct Ending {
    pid_t pid;
    std::thread& reader;
    bool waited = false;
    ~Ending() {
      if (!waited) {
        ::kill(pid, SIGKILL);
        kzsys::wait_process(pid);
      }
      if (reader.joinable()) reader.join();
    }
  } ending{probe, reader};

  const auto client = RunIn({kztest::tool_path("ddeclient"), "SHOW REGISTER PC", "BATCH thirty.prc", "BATCH two.prc"}, dir);
  EXPECT_EQ(client.status, 0) << client.err;
  EXPECT_EQ(client.err, "");
  // A second client: its own loops; the notice on WARN at the shell's exit.
  std::string error;
  WireClient w{kzipc::connect(path, error)};
  ASSERT_TRUE(w.c) << error;
  ASSERT_EQ(w.call(1, "Veltrix604\0CTRL"s), 1u);
  ASSERT_EQ(w.call(2, "CTRL"), 1u);
  ASSERT_EQ(w.call(2, "WARN"), 1u);
  std::string status;
  ASSERT_EQ(w.call(4, "CTRL", &status), 1u);
  EXPECT_EQ(status, "END");
  std::ofstream(dir / "done") << "";
  kzipc::Frame f;
  ASSERT_EQ(w.c->receive(f, 600000), kzipc::Received::Frame);
  EXPECT_EQ(f.kind, 0x81);
  EXPECT_EQ(f.payload, "WARN\0<<Program Terminate>>"s);
  ASSERT_TRUE(w.c->send(6, "CTRL\0Ack"s, 10000));
  // The poke's answer may or may not come before the server closes.
  while (w.c->receive(f, 600000) == kzipc::Received::Frame) {
  }
  const int status_code = kzsys::wait_process(probe);
  ending.waited = true;
  reader.join();
  EXPECT_EQ(status_code, 0) << transcript << rest << kztest::read_file(dir / "probe.err");
  EXPECT_FALSE(fs::exists(path));
  // The lines as the command window shows them (the probe's last cmdwin):
  // the register line, then thirty of the batch.
  const std::string pane = paneLines(rest);
  EXPECT_EQ(client.out, pane);
  std::istringstream lines(client.out);
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);) got.push_back(l);
  ASSERT_GE(got.size(), 32u) << client.out;
  EXPECT_EQ(got.back(), "abcdef") << client.out;
  EXPECT_TRUE(kztest::regex_contains(got[0], "PC")) << got[0];
  EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& l) { return kztest::regex_contains(l, "^ ?R[0-9]+ +="); }), 30) << client.out;
}

}  // namespace
