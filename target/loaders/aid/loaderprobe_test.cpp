// loaderprobe from outside: boardprog's command line and form rules, and
// lanset's form and communication dialog, run from scripts with their
// transcripts compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "kzsettings/registry.h"
#include "kztest/kill_at.h"
#include "kztest/tool_run.h"

namespace {

namespace fs = std::filesystem;

struct LoaderprobeTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::current_path() / "loaderprobe" / info->name();
    fs::remove_all(dir);
    fs::create_directories(dir / "root" / "lib" / "604");
    fs::create_directories(dir / "root" / "bin");
    fs::create_directory_symlink(fs::path(kztest::env_or_empty("KVTOOL")) / "lib" / "strings",
                                 dir / "root" / "lib" / "strings");
    std::ofstream(dir / "root" / "lib" / "604" / "Pd604.def")
        << "[DbgList]\nDebugger0=0,QE7210,RS/9600/19200/38400,1,0,0,1\nDebugger1=0,QE7210,LAN\n"
           "Debugger2=0,QE7330,RS/9600,1\nDebugger3=0,QE7320,RS/9600/115200,1,0,0,3\nDebugger4=0,QE7320,USB/8194\n"
           "Debugger5=0,QE7320,LAN\n[MONNameList]\nMON0=3,162,mon354.mhx\n[MONList]\nCOMBINATION0=QE7320,,1/2/3,,1\n";
  }
  kztest::RunResult Probe(const std::string& program, const std::string& script, std::vector<std::string> args = {}) {
    std::ofstream(dir / "script") << script;
    std::vector<std::string> argv = {kztest::aid_path("loaderprobe"), "--root", (dir / "root").string(),
                                     "--registry", (dir / "registry").string(), "--clock", "manual", program,
                                     (dir / "script").string()};
    if (!args.empty()) {
      argv.push_back("--");
      argv.insert(argv.end(), args.begin(), args.end());
    }
    kztest::RunOptions o;
    o.env = {"XDG_STATE_HOME=" + (dir / "state").string(), "QT_QPA_PLATFORM=offscreen"};
    o.cwd = dir;  // where the command lines' documents are
    return kztest::run(argv, o);
  }
  // Started, not waited for (finished with kztest::finish and the same options).
  pid_t StartProbe(const std::string& program, const std::string& script, const std::vector<std::string>& args,
                   const kztest::RunOptions& o) {
    std::ofstream(dir / "script") << script;
    std::vector<std::string> argv = {kztest::aid_path("loaderprobe"), "--root", (dir / "root").string(),
                                     "--registry", (dir / "registry").string(), "--clock", "manual", program,
                                     (dir / "script").string(), "--"};
    argv.insert(argv.end(), args.begin(), args.end());
    return kztest::start(argv, o);
  }
  static std::vector<std::string> Lines(const std::string& out, const std::string& head) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
      if (l.rfind(head, 0) == 0) lines.push_back(l);
    return lines;
  }
};

TEST_F(LoaderprobeTest, BoardprogCommandLines) {
  std::ofstream(dir / "f.hex") << ":00000001FF\n";
  std::ofstream(dir / "f") << "";
  struct Case {
    std::vector<std::string> args;
    const char* state;
  } cases[] = {
      {{"-x7D0000=5", "f.hex"}, "protocol 0 timeout 10000 address 007D0000 value 05 write 1 start \"f.hex\""},
      {{"-x12345678AB=5"}, "protocol 0 timeout 10000 address 345678AB value 05 write 1 start \"\""},
      {{"-tX=250"}, "protocol 0 timeout 250 address  value  write 0 start \"\""},
      {{"-@P1", "f"}, "protocol 1 timeout 10000 address  value  write 0 start \"\""},
      {{"-@USB"}, "protocol 0 timeout 10000 address  value  write 0 start \"\""},
  };
  for (const Case& c : cases) {
    const auto r = Probe("boardprog", "state\n", c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out, "protocol"), std::vector<std::string>{c.state}) << c.args[0];
  }
  // The pre-selected file is the form's load file.
  const auto r = Probe("boardprog", "form\n", {"-x7D0000=5", "f.hex"});
  EXPECT_EQ(Lines(r.out, "control 2003"), std::vector<std::string>{"control 2003 shown enabled \"f.hex\""});
}

TEST_F(LoaderprobeTest, BoardprogFormRules) {
  const auto r = Probe("boardprog",
                       "items 545\nclick 2002\npick 2018 \"QE7330\"\nform\nclick 2006\nanswer file /nowhere.hex\n"
                       "click 2000\nboxes\n");
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  // Three baud items; QE7330 while LAN hides LAN and selects RS-232C.
  EXPECT_EQ(Lines(r.out, "item"), (std::vector<std::string>{"item \"9600\"", "item \"19200\"", "item \"38400\""}));
  EXPECT_EQ(Lines(r.out, "control 2002"), std::vector<std::string>{"control 2002 hidden enabled unchecked"});
  EXPECT_EQ(Lines(r.out, "control 2001"), std::vector<std::string>{"control 2001 shown enabled checked"});
  // No load file at Start: 8003, then the file dialog (Cancel); the second
  // dialog takes the queued file.
  EXPECT_EQ(Lines(r.out, "box"), (std::vector<std::string>{"box 8003 \"File access error.\" answer ok",
                                                           "box file answer cancel", "box file answer file /nowhere.hex"}));
}

// The command line's document must be readable, else the program ends
// after 9022; a readable one heads the recent-file list.
TEST_F(LoaderprobeTest, BoardprogCommandLineDocument) {
  auto r = Probe("boardprog", "form\n", {"-x7D0000=5", "missing.hex"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out, "box"),
            std::vector<std::string>{"box 9022 \"missing.hex\\nThe file cannot be opened.\" answer ok"});
  EXPECT_TRUE(Lines(r.out, "control").empty());  // the window closed
  std::ofstream(dir / "a.hex") << "";
  std::ofstream(dir / "b.hex") << "";
  Probe("boardprog", "quit\n", {"a.hex"});
  r = Probe("boardprog", "settings\n", {"-@P1", "b.hex"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out, "setting Recent File List"),
            (std::vector<std::string>{"setting Recent File List File1 \"" + (dir / "b.hex").string() + "\"",
                                      "setting Recent File List File2 \"" + (dir / "a.hex").string() + "\""}));
}

TEST_F(LoaderprobeTest, BoardprogWithoutIce) {
  std::ofstream(dir / "root" / "lib" / "604" / "Pd604.def") << "[DbgList]\nDebugger0=1,SIM,RS/9600,1\n";
  const auto r = Probe("boardprog", "form\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Lines(r.out, "box"),
            std::vector<std::string>{"box 8018 \"Reading of a debugging environmental definition file went wrong.\" answer ok"});
  EXPECT_TRUE(Lines(r.out, "control").empty());  // the window closed
}

TEST_F(LoaderprobeTest, LansetFormAndCommunicationDialog) {
  const auto r = Probe("lanset", "form\ncommand 3023\nform\ncancel\ncommand 3026\nboxes\n", {"-E"});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  // Set is disabled before a read; the dialog offers serial and USB for QE7320.
  EXPECT_EQ(Lines(r.out, "control 3026"), std::vector<std::string>{"control 3026 shown disabled \"&Set\""});
  EXPECT_EQ(Lines(r.out, "control 3031"), std::vector<std::string>{"control 3031 shown enabled \"QE7320\""});
  EXPECT_EQ(Lines(r.out, "control 3002"), std::vector<std::string>{"control 3002 shown enabled checked"});
  EXPECT_EQ(Lines(r.out, "control 3004"), std::vector<std::string>{"control 3004 hidden enabled unchecked"});
  EXPECT_EQ(Lines(r.out, "control 3028"), std::vector<std::string>{"control 3028 shown enabled unchecked"});
  EXPECT_TRUE(Lines(r.out, "box").empty());
}

// boardprog killed at the first write of its settings (the store's file or
// its temporary beside it), while it puts the command line's document at
// the head of the recent-file list: the settings file is the old one or the
// new one whole, with every setting it held; the next save removes what the
// killed ones left.
TEST_F(LoaderprobeTest, BoardprogSettingsKilledMidSaveAreOldOrNew) {
  using kzsettings::Root;
  const std::string key = "Software\\Korvane\\Veltrix\\boardprog";
  const fs::path file = dir / "registry" / "HKEY_CURRENT_USER";
  {
    // Many settings, so that the file takes a while to write.
    kzsettings::Registry reg((dir / "registry").string());
    kzsettings::Registry::Batch batch(reg);
    for (int i = 0; i < 4000; ++i)
      reg.set(Root::current_user, key + "\\File Name", "Kept" + std::to_string(i),
              kzsettings::Value::sz(std::string(80, 'k') + std::to_string(i)));
    reg.set(Root::current_user, key + "\\Recent File List", "File1", kzsettings::Value::sz("/old.hex"));
    ASSERT_EQ(batch.commit(), kzsettings::Status::ok) << reg.error();
  }
  kztest::RunOptions o;
  o.env = {"XDG_STATE_HOME=" + (dir / "state").string(), "QT_QPA_PLATFORM=offscreen"};
  o.cwd = dir;
  int killed = 0;
  std::string head = "/old.hex";
  for (int round = 0; round < 20; ++round) {
    const std::string doc = "new" + std::to_string(round) + ".hex";
    std::ofstream(dir / doc) << "";
    const std::string before = kztest::read_file(file);
    kztest::KillAt at((dir / "registry").string());
    ASSERT_TRUE(at.ok());
    const pid_t pid = StartProbe("boardprog", "quit\n", {doc}, o);
    ASSERT_GT(pid, 0);
    killed += at.kill_when_written(pid, "HKEY_CURRENT_USER") ? 1 : 0;
    kztest::finish(pid, o);
    const std::string now = kztest::read_file(file);
    kzsettings::Registry back((dir / "registry").string());
    EXPECT_EQ(back.damage(Root::current_user), "") << "round " << round;
    std::vector<std::string> names;
    ASSERT_EQ(back.value_names(Root::current_user, key + "\\File Name", names), kzsettings::Status::ok);
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("Kept", 0) == 0; }),
              4000)
        << "round " << round;
    kzsettings::Value first;
    ASSERT_EQ(back.get(Root::current_user, key + "\\Recent File List", "File1", first), kzsettings::Status::ok);
    if (now == before) {
      EXPECT_EQ(first.data, head) << "round " << round;
    } else {
      EXPECT_EQ(first.data, (dir / doc).string()) << "round " << round;
      head = first.data;
    }
  }
  RecordProperty("killed_mid_save", killed);
  EXPECT_GT(killed, 0);
  // A whole run saves and leaves the folder with nothing but its files (a
  // file not opened before, so that its recent list changes and it writes
  // even when every round after the first was killed).
  std::ofstream(dir / "last.hex") << "";
  const auto r = kztest::finish(StartProbe("boardprog", "quit\n", {"last.hex"}, o), o);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir / "registry")) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  for (const std::string& n : left) EXPECT_EQ(n.find("HKEY_CURRENT_USER."), std::string::npos) << n;
}

}  // namespace
