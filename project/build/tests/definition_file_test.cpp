// The tool root's own definition file lib/604/Pd604.def, as the build makes
// it, read by each of its readers from outside: the project manager's
// (prjbuild def, families, icedef), tgtboot's (bootprobe def), boardprog's
// and lanset's (loaderprobe). Its chip lists are the chips of the tool
// root's 604.csv, keyed as the manager keys a chip.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kzbld/cpuinfo.h"
#include "kzprj/config.h"
#include "kzsettings/ini.h"
#include "kztest/tool_run.h"

namespace {

namespace fs = std::filesystem;

fs::path tool_root() { return fs::path(kztest::env_or_empty("KZ_AIDS")) / ".." / "kvtool"; }
std::string definition() { return (tool_root() / "lib" / "604" / "Pd604.def").lexically_normal().string(); }

// The keys of the chips of the tool root's chip table, each once.
std::set<std::string> table_keys() {
  const std::string csv = (tool_root() / "lib" / "604" / "604.csv").string();
  std::ifstream in(csv);
  std::string line;
  std::getline(in, line);  // "604,<file number>"
  std::set<std::string> keys;
  while (std::getline(in, line)) {
    const std::string chip = line.substr(0, line.find(','));
    kzprj::ChipInfoList items;
    if (chip.empty() || !kzprj::CPrjConfigSettings::LoadChipInfo(items, csv, chip)) continue;
    auto item = [&](size_t n) { return n < items.size() ? items[n].text : std::string(); };
    keys.insert(kzbld::GetCpuInfoKeyOf(item(1), item(20), item(57)));
  }
  return keys;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string item; std::getline(s, item, separator);) out.push_back(item);
  return out;
}

kztest::RunResult aid(std::vector<std::string> args, const fs::path& scratch) {
  kztest::RunOptions o;
  o.env = {"KVTOOL=" + tool_root().string() + "/", "KZSUITE_REGISTRY=" + (scratch / "registry").string(),
           "QT_QPA_PLATFORM=offscreen", "XDG_STATE_HOME=" + (scratch / "state").string()};
  o.cwd = scratch;
  args[0] = kztest::aid_path(args[0]);
  return kztest::run(args, o);
}

fs::path scratch(const std::string& name) {
  const fs::path dir = fs::absolute(fs::path("definition_file") / name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(DefinitionFile, ChipListsAreTheChipTablesChips) {
  const std::set<std::string> keys = table_keys();
  ASSERT_FALSE(keys.empty());
  kzsettings::IniFile file(definition());
  std::set<std::string> listed;
  for (const char* prefix : {"SIM", "EML", "MON"})
    for (int i = 0;; ++i) {
      const std::string v = file.read_string("VCPUList", prefix + std::to_string(i));
      if (v.empty()) break;
      const std::vector<std::string> fields = split(v, ',');
      ASSERT_EQ(fields.size(), 3u) << v;
      for (const std::string& chip : split(fields[2], '/')) {
        EXPECT_TRUE(keys.count(chip)) << chip << " in " << v << " is no chip of the table";
        listed.insert(chip);
      }
    }
  EXPECT_EQ(listed, keys);
}

// Per chip of the table: what the manager offers the setup wizard (every
// back-end file named is in bin/), and what tgtboot selects for each
// back-end and link.
TEST(DefinitionFile, TheManagerAndTgtbootServeEveryChip) {
  const fs::path dir = scratch("serve");
  for (const std::string& key : table_keys()) {
    SCOPED_TRACE(key);
    const kztest::RunResult m = aid({"prjbuild", "def", definition(), key}, dir);
    EXPECT_EQ(m.status, 0) << m.err;
    std::vector<std::string> libraries;
    for (const std::string& line : split(m.out, '\n'))
      if (line.rfind("library ", 0) == 0) libraries.push_back(line);
    const bool kz80 = key.rfind("KZ80", 0) == 0;
    std::vector<std::string> expected = {"library 1 Simulator simlink.so",
                                         kz80 ? "library 1 Fast simulator fastsima.so"
                                              : "library 1 Fast simulator fastsimb.so"};
    if (!kz80) expected.push_back("library 0 QE7310 emulinka.so");
    expected.push_back("library 0 QE7320 emulinkb.so");
    expected.push_back("library 2 Monitor monlink.so");
    EXPECT_EQ(libraries, expected) << m.out;
    EXPECT_EQ(m.out.rfind("result 0\nkinds 3 debuggers 10 ", 0), 0u) << m.out;

    // tgtboot: the back-end and link of a setup select their entries; the
    // QE7320 asks for the start-up check and has a combination for the chip.
    const struct {
      const char* file;
      int link;
      const char* flags;
    } setups[] = {{"emulinkb.so", 0, "flags 1"}, {"emulinkb.so", 1, "flags 1"}, {"emulinkb.so", 2, "flags 1"},
                  {"monlink.so", 0, "flags 0"},  {"monlink.so", 2, "flags 0"},  {"simlink.so", 0, "flags 0"}};
    for (const auto& s : setups) {
      SCOPED_TRACE(std::string(s.file) + " link " + std::to_string(s.link));
      const kztest::RunResult t = aid({"bootprobe", "def", definition(), key, s.file, std::to_string(s.link)}, dir);
      EXPECT_NE(t.out.find("result 0\n"), std::string::npos) << t.out;
      const size_t at = t.out.find("selected vcpu ");
      ASSERT_NE(at, std::string::npos) << t.out;
      const int debugger = std::atoi(t.out.c_str() + t.out.find("debugger ", at) + 9);
      const std::string line = "debugger " + std::to_string(debugger) + " ";
      const size_t d = t.out.find(line);
      ASSERT_NE(d, std::string::npos) << t.out;
      EXPECT_NE(t.out.substr(d, t.out.find('\n', d) - d).find(s.flags), std::string::npos) << t.out;
    }
    const kztest::RunResult t = aid({"bootprobe", "def", definition(), key, "emulinkb.so", "0"}, dir);
    EXPECT_NE(t.out.find(kz80 ? "\"QE7320\" board 0 base 1/2/4 images 0:6 flags 1"
                              : "\"QE7320\" board 0 base 1/2/3 images 0:5 flags 1"),
              std::string::npos)
        << t.out;
  }
}

TEST(DefinitionFile, FamilyListAndPlaceAreTheManagers) {
  const fs::path dir = scratch("family");
  EXPECT_EQ(aid({"prjbuild", "families", definition()}, dir).out, "family KZ\nfamily KZ80\n");
  const kztest::RunResult r = aid({"prjbuild", "icedef"}, dir);
  EXPECT_EQ(fs::path(r.out.substr(5, r.out.size() - 6)).lexically_normal().string(), definition()) << r.out;
}

// boardprog and lanset open their forms on the tool root alone: the
// emulators of the file with their speeds.
TEST(DefinitionFile, BoardprogAndLansetListTheEmulators) {
  const fs::path dir = scratch("forms");
  std::ofstream(dir / "board.script") << "items 2018\nitems 545\nquit\n";
  kztest::RunResult r = aid({"loaderprobe", "--root", tool_root().string(), "--registry", (dir / "registry").string(),
                             "boardprog", (dir / "board.script").string()},
                            dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("> items 2018\nitem \"QE7310\"\nitem \"QE7320\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> items 545\nitem \"9600\"\nitem \"38400\"\nitem \"115200\"\n"), std::string::npos) << r.out;
  std::ofstream(dir / "lan.script") << "items 3031\nquit\n";
  r = aid({"loaderprobe", "--root", tool_root().string(), "--registry", (dir / "registry").string(), "lanset",
           (dir / "lan.script").string()},
          dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("> items 3031\nitem \"QE7310\"\nitem \"QE7320\"\n"), std::string::npos) << r.out;
}

}  // namespace
