// boardprog's command line, definition tables and known load files, as
// tables of cases.
#include "kzboardprog/form_data.h"

#include "kzboardprog/load_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kzboardprog {
namespace {

namespace fs = std::filesystem;

TEST(BoardprogCommandLine, Forms) {
  struct Case {
    const char* text;
    int protocol;
    bool write;
    const char* address;
    const char* value;
    const char* file;
    bool timeout;
    uint32_t ms;
  } cases[] = {
      {"-x7D0000=5 f.hex", 0, true, "007D0000", "05", "f.hex", false, 0},
      {"-x12345678AB=5", 0, true, "345678AB", "05", "", false, 0},
      {"-xf.hex", 0, false, "", "", "f.hex", false, 0},
      {"-tX=250", 0, false, "", "", "", true, 250},  // the whole value
      {"-@P1 f", 1, false, "", "", "", false, 0},
      {"-@P0", 0, false, "", "", "", false, 0},
      {"-@USB", 0, false, "", "", "", false, 0},
      {"mon.hex", 0, false, "", "", "mon.hex", false, 0},
  };
  for (const Case& c : cases) {
    const CommandLine l = ParseCommandLine(c.text);
    EXPECT_EQ(l.protocol, c.protocol) << c.text;
    EXPECT_EQ(l.writeRequested, c.write) << c.text;
    EXPECT_EQ(l.writeAddress, c.address) << c.text;
    EXPECT_EQ(l.writeValue, c.value) << c.text;
    EXPECT_EQ(l.startFile, c.file) << c.text;
    EXPECT_EQ(l.timeoutGiven, c.timeout) << c.text;
    EXPECT_EQ(l.timeoutMs, c.ms) << c.text;
  }
}

fs::path Root(const char* name) {
  const fs::path root = fs::current_path() / name;
  fs::remove_all(root);
  for (const char* code : {"352", "733", "604", "817"}) fs::create_directories(root / code);
  return root;
}

TEST(BoardprogDefinitions, IceListAndKnownFiles) {
  const fs::path root = Root("boardprog_defs");
  std::ofstream(root / "352" / "Pd352.def")
      << "[DbgList]\nDebugger0=0,QE7210,RS/9600/19200/38400,1\nDebugger1=1,SIM,RS/9600,1\n"
         "[MONNameList]\nMON0=5,,qe7210.hex\n[MONList]\nCOMBINATION0=QE7210,,1/2/5,,1\n";
  std::ofstream(root / "604" / "Pd604.def")
      << "[DbgList]\nDebugger0=0,QE7320,RS/9600/115200,1\nDebugger1=0,QE7210,RS/1200,1\n"
         "[MONNameList]\nMON0=1,8800,cmn.mhx\nMON1=2,F000,sub.mhx\nMON2=3,162,mon354.mhx\nMON3=4,164,mon356.mhx\n"
         "MON4=7,,a.bin\n[MONList]\nCOMBINATION0=QE7320,1234,1/2/3/4,7//7,1,KZ4\n";
  const DefinitionTables t = ReadDefinitionTables(root.string());
  ASSERT_TRUE(t.complete());
  // SIM is no emulator; QE7210 is listed once, with the first file's rates.
  ASSERT_EQ(t.ices.size(), 2u);
  EXPECT_EQ(t.ices[0].name, "QE7210");
  EXPECT_EQ(t.ices[0].baudRates, "9600/19200/38400");
  EXPECT_EQ(t.ices[0].kind, 0);
  EXPECT_EQ(t.ices[1].kind, 2);
  const auto known = BuildKnownFiles(t);
  struct Row {
    const char* ice;
    const char* key;
    const char* file;
    int area, port;
  } rows[] = {{"QE7210", "5", "qe7210.hex", 0, 0},
              // Images at their ports (7 twice, ports 0 and 2), then only
              // base keys 3 and 4, as areas 0 and 1.
              {"QE7320", "7", "", 0, 0},
              {"QE7320", "7", "", 1, 2},
              {"QE7320", "3", "mon354.mhx", 0, 0},
              {"QE7320", "4", "mon356.mhx", 1, 0}};
  ASSERT_EQ(known.size(), std::size(rows));
  for (size_t i = 0; i < known.size(); ++i) {
    EXPECT_EQ(known[i].ice, rows[i].ice) << i;
    EXPECT_EQ(known[i].key, rows[i].key) << i;
    EXPECT_EQ(known[i].area, rows[i].area) << i;
    EXPECT_EQ(known[i].port, rows[i].port) << i;
  }
  EXPECT_EQ(known[3].file, "mon354.mhx");
  EXPECT_EQ(known[0].file, "qe7210.hex");
}

TEST(BoardprogDefinitions, NoIceIsIncomplete) {
  const fs::path root = Root("boardprog_noice");
  std::ofstream(root / "604" / "Pd604.def") << "[DbgList]\nDebugger0=1,SIM,RS/9600,1\n[MONNameList]\nMON0=1,8800,c.mhx\n"
                                               "[MONList]\nCOMBINATION0=QE7320,,1,,1\n";
  EXPECT_FALSE(ReadDefinitionTables(root.string()).complete());
}

TEST(BoardprogDetail, RowsAndMenu) {
  Registration r;
  r.loader = {2, 1, 0, 0x7000};
  r.common = {2, 8, 3, 0x8800};
  r.sub = {1, 0, 0, 0xF000};
  r.monitors = {{1, 2, 0, 0x162, 12}};
  r.areas = {{0, 2, true, "a.bin"}, {1, 0, false, ""}};
  const auto qe01 = DetailRows(0, "QE7250-01", r);
  ASSERT_EQ(qe01.size(), 3u);  // no SUB
  EXPECT_EQ(qe01[2], (DetailRow{"MON", "12", "0162", "01.02.00"}));
  const auto qe05 = DetailRows(1, "QE7250-05", r);
  ASSERT_EQ(qe05.size(), 4u);
  EXPECT_EQ(qe05.back(), (DetailRow{"SUB", "---", "f000", "01.00.00"}));
  EXPECT_EQ(DetailRows(2, "QE7320", r), (std::vector<DetailRow>{{"0", "2", "1", "a.bin"}, {"1", "0", "0", ""}}));
  EXPECT_TRUE(DetailRows(0, "QE7310", r).empty());
  EXPECT_EQ(DetailHeadings(2)[2], "Config");
  struct Case {
    int kind;
    const DetailRow* row;
    bool erase, change, configuration;
  } cases[] = {{0, nullptr, false, false, false}, {0, &qe01[2], true, true, false},
               {0, &qe01[1], true, false, false}, {2, nullptr, false, false, false},
               {2, &qe01[2], true, false, true}};
  for (const Case& c : cases) {
    const DetailMenuState m = DetailMenu(c.kind, c.row);
    EXPECT_EQ(m.erase, c.erase);
    EXPECT_EQ(m.changeMonitor, c.change);
    EXPECT_EQ(m.configuration, c.configuration);
    EXPECT_TRUE(m.allErase);
  }
}

}  // namespace
}  // namespace kzboardprog
