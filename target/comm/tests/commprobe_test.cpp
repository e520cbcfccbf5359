// commprobe run as a program on the scripts of tests/data, over bytes and
// over a TCP link to emupeer, and its answers to bad use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kzsettings/registry.h"
#include "kzsys/process.h"
#include "peer.h"

namespace {

// Runs commprobe as a child process on script files and compares its exit status, output and error
// text with what is expected. Probe starts the program with both streams sent to files in the
// test's own temporary directory, then loads them back through Read. Scripts come from the test
// data or are written into that directory first. The tests remove their files one by one, because
// the final rmdir takes only an empty directory.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ProbeRun {
  int status;
  std::string out, err;
};

// KZ_AIDS must be set, since the string is built straight from getenv's pointer. dir must exist
// already and receives the files out and err.
ProbeRun Probe(const std::string& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {std::string(std::getenv("KZ_AIDS")) + "/commprobe"};
  argv.insert(argv.end(), args.begin(), args.end());
  kzsys::ProcessOptions o;
  o.stdout_path = dir + "/out";
  o.stderr_path = dir + "/err";
  const int status = kzsys::run_process(argv, o);
  return {status, Read(dir + "/out"), Read(dir + "/err")};
}

TEST(Commprobe, ScriptsGiveTheirExpectedOutput) {
  const std::string data = std::getenv("KZ_TEST_DATA");
  struct Case {
    const char* script;
    const char* peer;  // "" for none
  } cases[] = {{"frames", ""}, {"link", "tcp"}, {"debugdev", ""}};
  for (const Case& c : cases) {
    // Declared inside the loop so that the peer outlives this case's probe run and is gone before
    // the next case.
    std::unique_ptr<kzcomm::testing::PeerProcess> peer;
    if (*c.peer) {
      peer = std::make_unique<kzcomm::testing::PeerProcess>(c.peer, std::vector<std::string>{"--model", "qe7320"});
      ASSERT_TRUE(peer->ok());
      // where() has to be a decimal number here. It is stored before the probe starts, so that the
      // link script can find the peer.
      kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                       kzsettings::Value::dword(static_cast<uint32_t>(std::stoul(peer->where()))));
    }
    // A writable array, because mkdtemp replaces the X's in place.
    char dir[] = "/tmp/commprobe.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const ProbeRun r = Probe(dir, {data + "/" + c.script + ".script"});
    EXPECT_EQ(r.status, 0) << c.script << r.err;
    EXPECT_EQ(r.out, Read(data + "/" + c.script + ".expected")) << c.script;
    EXPECT_EQ(r.err, "") << c.script;
    std::remove((std::string(dir) + "/out").c_str());
    std::remove((std::string(dir) + "/err").c_str());
    rmdir(dir);
  }
}

TEST(Commprobe, BadUseStopsWithStatusTwo) {
  char dir[] = "/tmp/commprobe.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/bad.script";
  // Each script line is echoed before it runs, so out ends with the bad line's echo. In the first
  // case the second "sequence" never appears, which shows that the run stopped at "fly away".
  struct Case {
    std::string text;
    std::string out;  // what was done before the bad line
    std::string err;
  } cases[] = {
      {"sequence\nfly away\nsequence\n", "> sequence\nsequence -\n> fly away\n", "unknown verb 'fly'"},
      {"exchange 100 1FF\n", "> exchange 100 1FF\n", "'1FF' is not a byte"},
      {"timeout x\n", "> timeout x\n", "needs a number"},
      {"open ftp host\n", "> open ftp host\n", "unknown link kind"},
      {"break maybe\n", "> break maybe\n", "break takes on or off"},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the probe reads it.
    std::ofstream(script) << c.text;
    const ProbeRun r = Probe(dir, {script});
    EXPECT_EQ(r.status, 2) << c.text;
    EXPECT_EQ(r.out, c.out) << c.text;
    // rfind from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(r.err.rfind("commprobe: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_EQ(Probe(dir, {}).status, 2);
  EXPECT_EQ(Probe(dir, {std::string(dir) + "/none.script"}).status, 2);
  std::remove(script.c_str());
  std::remove((std::string(dir) + "/out").c_str());
  std::remove((std::string(dir) + "/err").c_str());
  rmdir(dir);
}

TEST(Commprobe, PicturesEveryDialogInBothLanguages) {
  char dir[] = "/tmp/commprobe.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/shots.script";
  std::string text, expected;
  std::vector<std::string> pictures;
  // Six ids in two languages make twelve pictures, and the script and the expected output grow in
  // the same order.
  for (int id = 10100; id <= 10105; ++id)
    for (const char* language : {"en", "ja"}) {
      pictures.push_back(std::string(dir) + "/" + std::to_string(id) + language + ".png");
      text += "dialogshot " + std::to_string(id) + " " + language + " " + pictures.back() + "\n";
      expected += "> dialogshot " + std::to_string(id) + " " + language + " " + pictures.back() + "\nresult 0\n";
    }
  std::ofstream(script) << text;
  // The child inherits this, and Qt then draws without a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const ProbeRun r = Probe(dir, {script});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  for (const std::string& p : pictures) {
    // These four bytes open every PNG file. A picture that was not written reads as an empty
    // string and fails here.
    EXPECT_EQ(Read(p).rfind("\x89PNG", 0), 0u) << p;
    std::remove(p.c_str());
  }
  std::remove(script.c_str());
  std::remove((std::string(dir) + "/out").c_str());
  std::remove((std::string(dir) + "/err").c_str());
  rmdir(dir);
}

// The status dialog's check boxes say which reply bit each sets, in both
// languages (not their control ids).
TEST(Commprobe, StatusDialogChecksAreLabelledByTheirBits) {
  char dir[] = "/tmp/commprobe.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/checks.script";
  std::ofstream(script) << "dialogchecks 10101 en\ndialogchecks 10101 ja\n";
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const ProbeRun r = Probe(dir, {script});
  EXPECT_EQ(r.status, 0) << r.err;
  const size_t ja = r.out.find("> dialogchecks 10101 ja\n");
  ASSERT_NE(ja, std::string::npos) << r.out;
  // The echo of the second command divides the output: English labels before it, Japanese from it
  // on.
  const std::string en = r.out.substr(0, ja), jp = r.out.substr(ja);
  for (const auto& [line, english] : std::vector<std::pair<std::string, bool>>{
           {"check 10204 Byte 4, bit 0\n", true}, {"check 10225 Byte 3, bit 7\n", true},
           {"check 10231 Byte 7, bit 1\n", true}, {"check 10245 Byte 6, bit 7\n", true},
           {"check 10204 バイト4 ビット0\n", false}, {"check 10229 バイト7 ビット0\n", false}})
    EXPECT_NE((english ? en : jp).find(line), std::string::npos) << line << r.out;
  size_t boxes = 0;
  // The leading newline counts only lines that start with "check ", so the echoed dialogchecks
  // command is left out.
  for (size_t at = en.find("\ncheck "); at != std::string::npos; at = en.find("\ncheck ", at + 1)) ++boxes;
  EXPECT_EQ(boxes, 21u) << r.out;
  EXPECT_EQ(r.out.find("check 10204 10204"), std::string::npos) << r.out;
  std::remove(script.c_str());
  std::remove((std::string(dir) + "/out").c_str());
  std::remove((std::string(dir) + "/err").c_str());
  rmdir(dir);
}

}  // namespace
