// The engine from outside: vmcore's commands on fixtures.
#include <gtest/gtest.h>
#include <signal.h>

#include "fixtures.h"
#include "kzipc/bus.h"
#include "kzsettings/registry.h"
#include "kzsys/process.h"
#include "kztest/tool_run.h"

namespace {

using vmtest::Scratch;

// Runs the vmcore program as a child process on files in a scratch folder and compares its exact
// output and exit code. One test walks a table of independent commands. The next runs several
// commands on one registry and one slot file, so each call depends on what the earlier ones left
// behind. The last starts a real window endpoint and asks vmcore before and after it ends.
TEST(Vmcore, CommandsPrintTheirResults) {
  Scratch s;
  // The heading and entry here come back as the label "WB : Bench" for chip 54; the same query for
  // 53 finds nothing and exits with 1.
  vmtest::write_text(s / "v.glt", "#WB KZ-V(V6)\n{A1}/Bench\n");
  vmtest::write_program(s / "tools/bin/benchshell", 60, 2, 0, 0, "KZ Family IDE");
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {{"slot", "119"}, "slot 119 code 817 key \"\\50\"\n", 0},
      {{"slot", "15"}, "slot 15 code none key \"\"\n", 0},
      {{"toolset", "3", "60", "2"}, "toolset 142\n", 0},
      {{"toolset", "2", "70", "0"}, "error -1\n", 1},
      {{"toolset", "-1", "60", "0"}, "error -2\n", 1},
      {{"toolset", "2", "60", "-1"}, "error -3\n", 1},
      {{"chip", "kz-v(v6)"}, "chip 54\n", 0},
      {{"products", s / "v.glt", "54"}, "product 1 54 \"A1\" \"WB : Bench\"\n", 0},
      {{"products", s / "v.glt", "53"}, "", 1},
      {{"describe", s / "tools"}, "tools \"V6WBKZ\"\n", 0},
      {{"program", "/r", "4", "120"}, "program \"/r/bin/benchshell\"\n", 0},
      {{"program", "/r", "4", "121"}, "program none\n", 1},
      {{"version", s / "tools/bin/benchshell", "short"}, "version \"V60L02\"\n", 0},
      {{"version", s / "missing", "short"}, "version none\n", 1},
      {{"hex", "1 G"}, "hex 256\n", 0},
      {{"regline", "DisplayName = S Tool = 2"}, "value \"DisplayName\" S \"Tool = 2\"\n", 0},
      {{"split", "{A};;{B};"}, "item \"{A}\"\nitem \"\"\nitem \"{B}\"\n", 0},
      {{"bogus"}, "", 2},
      {{"--version"}, "", 2},
  };
  kztest::RunOptions o;
  // The child works on a registry inside the scratch folder, so the user's own settings play no
  // part.
  o.env = {"KZSUITE_REGISTRY=" + (s / "reg")};
  for (const Case& c : cases) {
    std::vector<std::string> argv{kztest::aid_path("vmcore")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = kztest::run(argv, o);
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.status, c.status) << c.args[0] << r.err;
    // Code 2 is expected for the unknown command and the bare --version; rfind at position 0 tests
    // that the message starts with the program's name.
    if (c.status == 2) {
      EXPECT_EQ(r.err.rfind("vmcore: ", 0), 0u) << r.err;
    }
  }
}

TEST(Vmcore, AStoreIsSwitchedAndSaved) {
  Scratch s;
  kztest::RunOptions o;
  o.env = {"KZSUITE_REGISTRY=" + (s / "reg"), "XDG_DATA_HOME=" + (s / "data")};
  {
    // The inner block ends reg's life before vmcore opens the same registry.
    kzsettings::Registry reg(s / "reg");
    reg.set(kzsettings::Root::current_user, "Software\\Korvane\\Veltrix\\50", "KVTOOL", kzsettings::Value::sz("/v5"));
  }
  vmtest::write_text(s / "v.rgd", "#CID=80\n##ID=120\n###FOLDER=/v6\nHKCU\\KVTOOL = S /v6\n");
  vmtest::write_text(s / "windows", "KZ Family IDE[VeltrixDesk604]\n");
  vmtest::write_text(s / "v.apn", "KZ Family\n");
  auto vm = [&](std::vector<std::string> args) {
    args.insert(args.begin(), kztest::aid_path("vmcore"));
    return kztest::run(args, o);
  };
  // The listed title starts with the text in v.apn, so the switch is refused. No "saved" line
  // appears, and the next call still starts from slot 80.
  const auto blocked = vm({"--apn", s / "v.apn", "--windows", s / "windows", "store", s / "v.rgd", "switch", "120"});
  EXPECT_EQ(blocked.out,
            "load 0\nbox \"A tool of a different button cannot start during activation of a tool, and please finish a "
            "tool in activation once.\"\nresult -1\n");
  EXPECT_EQ(blocked.status, 1);
  const auto sw = vm({"--version", "50", "store", s / "v.rgd", "switch", "120"});
  EXPECT_EQ(sw.out, "load 0\nresult 0\nsaved 0\n") << sw.err;
  const auto show = vm({"store", s / "v.rgd", "show"});
  EXPECT_EQ(show.out,
            "load 0\ncurrent 120\nversion 0.0.0\nfile-slots 200\n"
            "slot 80 folder \"\" comment \"\" guid \"\" hkcu 1 hklm 0 inst 0\n"
            "slot 120 folder \"/v6\" comment \"\" guid \"\" hkcu 1 hklm 0 inst 0\nresult 0\n");
  const auto root = vm({"store", s / "v.rgd", "root"});
  EXPECT_EQ(root.out, "load 0\nroot \"/v6\"\nresult 0\n");
}

// The windows a switch looks at are the window bus's endpoints: a live
// one of the listed title and class blocks, and once it has ended nothing
// does.
TEST(Vmcore, TheBusListsTheWindowsThatBlockASwitch) {
  Scratch s;
  kztest::RunOptions o;
  o.env = {"KZSUITE_REGISTRY=" + (s / "reg"), "XDG_RUNTIME_DIR=" + (s / "run")};
  vmtest::fs::create_directories(s.dir / "run/kzsuite/bus");
  // create_directories leaves the mode to the umask, so each level is set to owner-only here.
  for (const char* f : {"run", "run/kzsuite", "run/kzsuite/bus"}) ::chmod((s / f).c_str(), 0700);
  // Lower case and a class without 604 still have to match the probe's window below.
  vmtest::write_text(s / "v.apn", "kz family[VeltrixDesk]\n");
  vmtest::write_text(s / "v.rgd", "#CID=80\n");
  const std::string cls = "VeltrixDesk604";
  o.out_file = s / "probe.out";
  const pid_t probe = kztest::start({kztest::aid_path("ipcprobe"), "serve", cls, "KZ Family IDE"}, o);
  ASSERT_GT(probe, 0);
  // A failed assertion returns early; this guard then kills and reaps the probe. A pid of 0
  // disarms it.
  struct Ending {
    pid_t pid;
    ~Ending() {
      if (pid > 0) {
        ::kill(pid, SIGKILL);
        kzsys::wait_process(pid);
      }
    }
  } ending{probe};
  kzipc::Bus bus(s / "run/kzsuite/bus");
  // Without this wait the first query could run before the probe has its endpoint.
  ASSERT_TRUE(bus.wait_endpoint(cls, 600000));
  o.out_file.clear();
  auto running = [&] {
    return kztest::run({kztest::aid_path("vmcore"), "--apn", s / "v.apn", "store", s / "v.rgd", "running"}, o).out;
  };
  EXPECT_EQ(running(), "load 0\nresult 1\n");
  ::kill(probe, SIGTERM);
  EXPECT_EQ(kzsys::wait_process(probe), 0);
  // The probe is already reaped, and its number could by now belong to another process, so the
  // guard must not signal it.
  ending.pid = 0;
  EXPECT_EQ(running(), "load 0\nresult 0\n");
}

}  // namespace
