// End-to-end tests of the kzsettings test aid.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kztest/tool_run.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

// Runs the kzsettings aid as a child process and checks its exit status, output and messages. The
// registry folder and the working folder lie in the test's scratch folder, so what one run stores
// the next run of the same test reads back from disk. The tests expect status 0 for success, 1 for
// something absent and 2 for bad use or a refused store.
class AidTest : public kzsettings_test::ScratchTest {
 protected:
  kztest::RunResult run(std::vector<std::string> args, std::vector<std::string> env = {}) {
    // args is a copy, so the program path can go in front without changing the caller's table.
    args.insert(args.begin(), kztest::aid_path("kzsettings"));
    kztest::RunOptions o;
    o.env = {"KZSUITE_REGISTRY=" + dir_ + "/registry"};
    o.env.insert(o.env.end(), env.begin(), env.end());
    o.cwd = dir_;
    return kztest::run(args, o);
  }
};

TEST_F(AidTest, RegistryCommands) {
  const std::string key = "HKEY_CURRENT_USER\\Software\\Korvane\\Veltrix\\60";
  struct Case {
    std::string name, type, data, shown;
  };
  // Where data and shown differ, the aid prints a normal form: 0x10 comes back as 16 and 00FFa5 in
  // lower case. The empty string inside a||b survives.
  const Case cases[] = {
      {"Kvtool", "sz", "/opt/kv tool", "sz /opt/kv tool"},
      {"", "sz", "default", "sz default"},
      {"E", "expand_sz", "%HOME%", "expand_sz %HOME%"},
      {"D", "dword", "0x10", "dword 16"},
      {"N", "dword", "4294967295", "dword 4294967295"},
      {"B", "binary", "00FFa5", "binary 00ffa5"},
      {"M", "multi_sz", "a||b", "multi_sz a||b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run({"reg-set", key, c.name, c.type, c.data}).status, 0) << c.name;
    const auto r = run({"reg-get", key, c.name});
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.out, c.shown + "\n") << c.name;
  }
  EXPECT_EQ(run({"reg-get", key, "KVTOOL"}).out, "sz /opt/kv tool\n");
  for (const char* k : {"2", "10", "0", "11", "1"}) EXPECT_EQ(run({"reg-set", key + "\\AddinDLL\\" + k, "PathName", "sz", "x"}).status, 0);
  // The order is that of the names as text, not as numbers or by creation, so 10 and 11 come
  // before 2.
  EXPECT_EQ(run({"reg-keys", key + "\\AddinDLL"}).out, "0\n1\n10\n11\n2\n");
  EXPECT_EQ(run({"reg-delete", key, "D"}).status, 0);
  EXPECT_EQ(run({"reg-get", key, "D"}).status, 1);
  EXPECT_EQ(run({"reg-delete", key, "D"}).status, 1);
  EXPECT_EQ(run({"reg-delete", key + "\\AddinDLL"}).status, 0);
  EXPECT_EQ(run({"reg-keys", key + "\\AddinDLL"}).status, 1);
  // The key still holds values, but only subkeys are listed and its one subkey is gone.
  EXPECT_EQ(run({"reg-keys", key}).out, "");
}

TEST_F(AidTest, BadUseIsStatusTwoWithAMessage) {
  // Among the refused numbers, 4294967296 is one more than a dword holds, and abc has an odd count
  // of hex digits.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"frob"},
      {"reg-get", "HKCU\\Software", "x"},
      {"reg-set", "HKEY_CURRENT_USER\\S", "x", "qword", "1"},
      {"reg-set", "HKEY_CURRENT_USER\\S", "x", "dword", "12z"},
      {"reg-set", "HKEY_CURRENT_USER\\S", "x", "dword", "4294967296"},
      {"reg-set", "HKEY_CURRENT_USER\\S", "x", "binary", "abc"},
      {"reg-get", "HKEY_CURRENT_USER\\S"},
      {"ini-get", "f.ini", "S", "K"},
      {"ini-int", "f.ini", "S", "K", "x"},
      {"langid", "extra"},
  };
  for (const auto& args : bad) {
    const auto r = run(args);
    EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
    // Searching from position 0 backwards matches only a prefix.
    EXPECT_EQ(r.err.rfind("kzsettings: ", 0), 0u) << r.err;
  }
  // A registry folder others may write is refused with a message.
  fs::create_directories(dir_ + "/registry");
  fs::permissions(dir_ + "/registry", fs::perms::all);
  const auto r = run({"reg-get", "HKEY_CURRENT_USER\\S", "x"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("is writable by group or others"), std::string::npos) << r.err;
}

TEST_F(AidTest, IniCommands) {
  const std::string ini = dir_ + "/t.sup";
  std::ofstream(ini, std::ios::binary) << "[Debug Type]\r\nType=12abc\r\nEmpty=\r\n";
  EXPECT_EQ(run({"ini-get", ini, "debug type", "TYPE", "d"}).out, "12abc\n");
  auto r = run({"ini-get", ini, "Debug Type", "None", "dflt"});
  // Status 1 tells a printed default from a stored value, though both go to the output.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "dflt\n");
  EXPECT_EQ(run({"ini-int", ini, "Debug Type", "Type", "5"}).out, "12\n");
  // The key exists here, yet an empty value counts as absent for a number.
  r = run({"ini-int", ini, "Debug Type", "Empty", "5"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "5\n");
  EXPECT_EQ(run({"ini-set", ini, "Debug Type", "New", "v"}).status, 0);
  EXPECT_EQ(run({"ini-set", ini, "Other", "k", "1"}).status, 0);
  EXPECT_EQ(kztest::read_file(ini), "[Debug Type]\r\nType=12abc\r\nEmpty=\r\nNew=v\r\n[Other]\r\nk=1\r\n");
  EXPECT_EQ(run({"ini-delete", ini, "Debug Type", "Empty"}).status, 0);
  EXPECT_EQ(run({"ini-delete", ini, "Debug Type", "Empty"}).status, 1);
  // Without a key the whole section goes, whatever the case of its name.
  EXPECT_EQ(run({"ini-delete", ini, "OTHER"}).status, 0);
  EXPECT_EQ(run({"ini-delete", ini, "Other"}).status, 1);
  EXPECT_EQ(kztest::read_file(ini), "[Debug Type]\r\nType=12abc\r\nNew=v\r\n");
  // A missing file reads as empty.
  EXPECT_EQ(run({"ini-get", dir_ + "/none.ini", "S", "K", "d"}).out, "d\n");
}

TEST_F(AidTest, LanguageId) {
  EXPECT_EQ(run({"langid"}, {"LC_ALL", "LC_MESSAGES", "LANG=ja_JP.UTF-8"}).out, "0x0411\n");
  EXPECT_EQ(run({"langid"}, {"LC_ALL", "LC_MESSAGES", "LANG=C"}).out, "0x0409\n");
  // LC_ALL outranks LANG.
  EXPECT_EQ(run({"langid"}, {"LC_ALL=ja_JP.eucJP", "LANG=C"}).out, "0x0411\n");
}

}  // namespace
