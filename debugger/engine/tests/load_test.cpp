// Loading fixture modules into the engine's tables: unit and section
// tables, the address map, line tables, the download through the
// back-end services and its notices, the address and line lookups.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "base/errors.h"
#include "fake_backend.h"
#include "fake_services.h"
#include "fixture_module.h"
#include "kzdbg/engine.h"
#include "loader/load.h"
#include "loader/tables.h"
#include "run/capabilities.h"

namespace {

// Two C units: main (code at 0x1000, lines of main.c and util.h) and io
// (code at 0x2000).
FixtureModule twoUnits(uint32_t version = 3, uint32_t level = 1) {
  FixtureModule m;
  m.version = version;
  m.level = level;
  FixtureUnit a;
  a.name = "main";
  a.files = {"src/main.c", "util.h"};
  a.sections = {{0x1000, 0x40}, {0x8000, 0x100, 1}};
  a.texts = {{0, 0, std::vector<uint8_t>(16, 0xAA)}, {0, 16, std::vector<uint8_t>(8, 0xBB)}};
  a.symbols = {{0, 2, 0, 0x4, "main"}, {1, 4, 1, 0x10, "counter"}, {1, 2, 1, 0, "__EXETMROVFHDR"}};
  // Line 3 and 4 share address 0x1004; line 6 has two code pieces; line 5
  // is blank.
  a.lines = {{0, 3, 0, 0x4}, {0, 4, 0, 0x4}, {0, 6, 0, 0x8}, {0, 7, 0, 0xC}, {0, 6, 0, 0x10}, {1, 20, 0, 0x20}};
  FixtureUnit b;
  b.name = "io";
  b.files = {"io.c"};
  b.sections = {{0x2000, 0x20}};
  b.texts = {{0, 0, std::vector<uint8_t>(4, 0xCC)}};
  b.symbols = {{0, 2, 0, 0, "io_put"}};
  b.lines = {{0, 10, 0, 0}, {0, 11, 0, 8}};
  // The writers give debug records in the newest layout only, so a module
  // of the older format carries none.
  if (version < 3) a.debug = b.debug = false;
  m.units = {a, b};
  m.entryOffset = 4;
  return m;
}

class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbgClearErrors();
    path_ = ::testing::TempDir() + "/load_test_" + std::to_string(getpid()) + ".abs";
  }
  void TearDown() override {
    symResetTables();
    std::remove(path_.c_str());
    dbgClearErrors();
  }
  int load(const FixtureModule& m, int mode) {
    EXPECT_TRUE(writeFixtureModule(m, path_));
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    const int rc = symLoadModule(f, path_.c_str(), mode);
    std::fclose(f);
    return rc;
  }
  static TargetAddress at(uint32_t a) { return TargetAddress{a, 0, 0}; }
  FakeServices fake_;
  std::string path_;
};

TEST_F(LoadTest, BuildsUnitsSectionsAndSortedTables) {
  for (uint32_t v : {0x0301u, 0x0202u}) {
    SCOPED_TRACE(v);
    ASSERT_EQ(load(twoUnits(v >> 8, v & 255), 2), 0) << dbgGetErrorCode(0);
    ASSERT_TRUE(symIsLoaded());
    EXPECT_EQ(symGetUnitTotal(), 2);
    EXPECT_EQ(symIsOnDemand(), 0);
    const LoadModule* lm = g_loadModule;
    EXPECT_EQ(lm->formatVersion, v);
    EXPECT_STREQ(lm->unitsByName[0]->name, "io");
    EXPECT_STREQ(lm->unitsByName[1]->name, "main");
    ASSERT_EQ(lm->codeSectionCount, 3u);
    EXPECT_EQ(lm->codeSectionMap[0].section->start, 0x1000u);
    EXPECT_EQ(lm->codeSectionMap[0].section->end, 0x103Fu);
    EXPECT_EQ(lm->codeSectionMap[1].unit, 1u);
    EXPECT_EQ(lm->codeSectionMap[2].section->start, 0x8000u);
    const CompileUnit& u = lm->units[0];
    EXPECT_EQ(u.language, 1);
    EXPECT_STREQ(u.sources[0].fileName, "main.c");
    EXPECT_STREQ(u.sources[0].recordedPath, "src/main.c");
    EXPECT_EQ(symGetEntryAddress().offset, 0x1004u);
    if (v < 0x0301) continue;
    // Line tables: per file sorted by line, by address, the sentinel last
    // at the highest end of the code sections.
    ASSERT_EQ(u.lineCount, 6u);
    EXPECT_EQ(u.lineCountPerFile[0], 5u);
    EXPECT_EQ(u.linesPerFile[1]->line, 20u);
    EXPECT_EQ(u.linesByAddress[6]->line, 0u);
    EXPECT_EQ(u.linesByAddress[6]->address, 0x103Fu);
    for (uint32_t i = 1; i < u.lineCount; ++i)
      EXPECT_LE(u.linesByAddress[i - 1]->address, u.linesByAddress[i]->address);
    // Symbols by name and by address.
    ASSERT_EQ(u.symbolCount, 3u);
    EXPECT_STREQ(u.symbolsSorted[0]->name, "__EXETMROVFHDR");
    EXPECT_EQ(u.symbolsByAddress[0]->value, 0x1004u);
    EXPECT_EQ(u.staticCount, 1u);
    symResetTables();
    EXPECT_FALSE(symIsLoaded());
    EXPECT_EQ(symGetUnitTotal(), 0);
  }
}

TEST_F(LoadTest, ModeTwoWritesNothingButSendsTheTimerNotice) {
  ASSERT_EQ(load(twoUnits(), 2), 0);
  EXPECT_TRUE(fake_.target.writes.empty());
  EXPECT_TRUE(fake_.target.log.empty());  // no PC write
  ASSERT_EQ(fake_.target.commands.size(), 1u);
  EXPECT_EQ(fake_.target.commands[0].first, 257u);
  EXPECT_EQ(fake_.target.commands[0].second, 1u);  // __EXETMROVFHDR exists
}

TEST_F(LoadTest, DownloadJoinsContinuingTextAndSendsNoticesInOrder) {
  for (uint32_t v : {0x0301u, 0x0202u}) {
    SCOPED_TRACE(v);
    fake_.target.writes.clear();
    fake_.target.commands.clear();
    fake_.target.log.clear();
    FixtureModule m = twoUnits(v >> 8, v & 255);
    m.units[0].symbols.pop_back();  // no __EXETMROVFHDR
    ASSERT_EQ(load(m, 0), 0) << dbgGetErrorCode(0);
    std::vector<uint32_t> order;
    for (auto& c : fake_.target.commands) order.push_back(c.first);
    EXPECT_EQ(order, (std::vector<uint32_t>{4, 5, 257}));
    EXPECT_EQ(fake_.target.commands[1].second, 0u);
    EXPECT_EQ(fake_.target.commands[2].second, 0u);
    uint32_t total = 0;
    for (auto& w : fake_.target.writes) total += static_cast<uint32_t>(w.second.size());
    EXPECT_EQ(total, 28u);
    if (v == 0x0202) {
      // The buffered writer joins the two records of main's section.
      ASSERT_EQ(fake_.target.writes.size(), 2u);
      std::map<uint32_t, size_t> sizes;
      for (auto& w : fake_.target.writes) sizes[w.first] = w.second.size();
      EXPECT_EQ(sizes[0x1000], 24u);
      EXPECT_EQ(sizes[0x2000], 4u);
    }
    EXPECT_EQ(fake_.target.log, (std::vector<std::string>{"write 23=4100"}));
    // Mode 1 downloads and keeps no tables.
    fake_.target.writes.clear();
    ASSERT_EQ(load(m, 1), 0);
    EXPECT_FALSE(fake_.target.writes.empty());
    EXPECT_FALSE(symIsLoaded());
  }
}

// With high-speed access the bytes go in the back-end's transfer block,
// in the access mode the mode word selects.
TEST_F(LoadTest, HighSpeedDownloadCarriesTheBytes) {
  fake_.target.highSpeed = 1;
  ldSetHighSpeedOff(0);
  ldUpdateHighSpeed();
  ASSERT_TRUE(ldGetHighSpeed());
  FixtureModule m = twoUnits();
  for (uint32_t modeWord : {4096u, 1u}) {
    fake_.target.writes.clear();
    fake_.target.highSpeedModes.clear();
    ldSetHighSpeedMode(modeWord);
    ASSERT_EQ(load(m, 0), 0) << dbgGetErrorCode(0);
    uint32_t total = 0;
    for (auto& w : fake_.target.writes) total += static_cast<uint32_t>(w.second.size());
    EXPECT_EQ(total, 28u);
    ASSERT_FALSE(fake_.target.highSpeedModes.empty());
    for (uint32_t mode : fake_.target.highSpeedModes) EXPECT_EQ(mode, modeWord == 4096 ? 0u : 16u);
  }
  ldSetHighSpeedMode(4096);
  fake_.target.highSpeed = 0;
  ldUpdateHighSpeed();
  EXPECT_FALSE(ldGetHighSpeed());
}

TEST_F(LoadTest, TextAcrossTheTopOfTheAddressSpaceIsWrittenInTwoPieces) {
  for (uint32_t v : {0x0301u, 0x0202u}) {
    SCOPED_TRACE(v);
    fake_.target.writes.clear();
    FixtureModule m;
    m.version = v >> 8;
    m.level = v & 255;
    FixtureUnit u;
    u.name = "top";
    u.files = {"top.s"};
    u.sections = {{0xFFFFFFF8u, 8}};
    u.texts = {{0, 4, std::vector<uint8_t>(8, 0x11)}};
    u.debug = false;
    m.units = {u};
    ASSERT_EQ(load(m, 0), 0) << dbgGetErrorCode(0);
    ASSERT_EQ(fake_.target.writes.size(), 2u);
    EXPECT_EQ(fake_.target.writes[0].first, 0xFFFFFFFCu);
    EXPECT_EQ(fake_.target.writes[0].second.size(), 4u);
    EXPECT_EQ(fake_.target.writes[1].first, 0u);
    EXPECT_EQ(fake_.target.writes[1].second.size(), 4u);
  }
}

TEST_F(LoadTest, BadFilesFailWith520AndLeaveNothingLoaded) {
  ASSERT_TRUE(writeFixtureModule(twoUnits(), path_));
  // Cut the module after its unit headers.
  std::FILE* f = std::fopen(path_.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<char> all(1 << 16);
  const size_t n = std::fread(all.data(), 1, all.size(), f);
  std::fclose(f);
  for (size_t cut : {size_t{3}, n / 2, n - 3}) {
    SCOPED_TRACE(cut);
    dbgClearErrors();
    f = std::fopen(path_.c_str(), "wb");
    std::fwrite(all.data(), 1, cut, f);
    std::fclose(f);
    f = std::fopen(path_.c_str(), "rb");
    EXPECT_EQ(symLoadModule(f, path_.c_str(), 2), -1);
    std::fclose(f);
    EXPECT_EQ(dbgGetErrorCode(0), DBG_ERR_FILE_FORMAT);
    EXPECT_FALSE(symIsLoaded());
  }
  // A base type above 17.
  dbgClearErrors();
  FixtureModule m = twoUnits();
  m.units[1].symbols[0].type = 0x80000012u;
  EXPECT_EQ(load(m, 2), -1);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_ERR_FILE_FORMAT);
  EXPECT_FALSE(symIsLoaded());
  // A symbol or a line in a section its unit does not have.
  for (int field = 0; field < 2; ++field) {
    SCOPED_TRACE(field);
    dbgClearErrors();
    FixtureModule bad = twoUnits();
    if (field == 0) bad.units[1].symbols[0].section = 1;  // unit 1 has one section
    if (field == 1) bad.units[0].lines.push_back({0, 9, 2, 0});
    EXPECT_EQ(load(bad, 2), -1);
    EXPECT_EQ(dbgGetErrorCode(0), DBG_ERR_FILE_FORMAT);
    EXPECT_FALSE(symIsLoaded());
  }
  // An unknown format version.
  dbgClearErrors();
  EXPECT_EQ(load(twoUnits(2, 3), 2), -1);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_ERR_FILE_FORMAT);
  EXPECT_FALSE(symIsLoaded());
}

TEST_F(LoadTest, AFailedNoticeOrWriteLeavesNothingLoaded) {
  struct Case {
    uint32_t failingCommand;  // 0: the memory write fails
    int result;
  } cases[] = {{4, 9219}, {5, 9224}, {0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failingCommand);
    dbgClearErrors();
    static uint32_t failing;
    failing = c.failingCommand;
    fake_.installed.envSendCommand = [](uint32_t, uint32_t command, uintptr_t) {
      return command == failing ? static_cast<int>(command == 4 ? 9219 : 9224) : 0;
    };
    fake_.installed.memWrite = [](const TargetAddress*, uint32_t, uint16_t, const void*) {
      return failing == 0 ? 267 : 0;
    };
    engSetServices(&fake_.installed);
    EXPECT_EQ(load(twoUnits(), 0), c.result);
    EXPECT_FALSE(symIsLoaded());
    if (c.failingCommand == 0) {
      EXPECT_EQ(dbgGetErrorCode(0), 267);
    }
  }
}

// Downloads of an emulator over the parallel channel of the fake back-end
// (its target entries); the engine services stay the loader fake's.
class LoadOverBackendTest : public LoadTest {
 protected:
  void SetUp() override {
    LoadTest::SetUp();
    engSetServices(&fake_.installed);
    backend_.Map(0x1000, 0x2FFF);
    fake_.target.debugType = 0;
    ueSetParallelLoad(1);
  }
  void TearDown() override {
    fake_.target.debugType = 0;
    ueSetParallelLoad(0);
    LoadTest::TearDown();
  }
  // The channel calls of the log, without the writes.
  std::vector<std::string> channelCalls() const {
    std::vector<std::string> out;
    for (const std::string& c : backend_.Calls("PqdiPrl"))
      if (c.rfind("PqdiPrlWriteMem", 0) != 0) out.push_back(c);
    return out;
  }
  kzfake::FakeBackend backend_;
};

TEST_F(LoadOverBackendTest, TheEmulatorDownloadsOverTheParallelChannel) {
  backend_.parallelPort = 2;
  ASSERT_EQ(load(twoUnits(), 0), 0) << dbgGetErrorCode(0);
  EXPECT_EQ(channelCalls(), (std::vector<std::string>{"PqdiPrlCheckAdapter", "PqdiPrlInit 2", "PqdiPrlClose"}));
  EXPECT_EQ(backend_.Calls("PqdiPrlWriteMem"),
            (std::vector<std::string>{"PqdiPrlWriteMem 00001000 0 16", "PqdiPrlWriteMem 00001010 0 8",
                                      "PqdiPrlWriteMem 00002000 0 4"}));
  EXPECT_TRUE(fake_.target.writes.empty());
  EXPECT_EQ(backend_.Peek(0x1010, 8), std::vector<uint8_t>(8, 0xBB));
  EXPECT_EQ(backend_.Peek(0x2000, 4), std::vector<uint8_t>(4, 0xCC));
  // The simulator has no parallel loading: plain writes.
  backend_.ClearLog();
  fake_.target.debugType = 1;
  ASSERT_EQ(load(twoUnits(), 0), 0) << dbgGetErrorCode(0);
  EXPECT_TRUE(backend_.Calls("PqdiPrl").empty());
  EXPECT_EQ(fake_.target.writes.size(), 3u);
}

// Every way out of a load after the channel opened closes it; a failed
// check or open returns its code and leaves nothing open or loaded.
TEST_F(LoadOverBackendTest, EveryFailureClosesTheChannel) {
  struct Case {
    const char* failing;  // forced entry; null: a file cut short
    int result;
    std::vector<std::string> calls;
  } const cases[] = {
      {"PqdiPrlCheckAdapter", 9300, {"PqdiPrlCheckAdapter"}},
      {"PqdiPrlInit", 9301, {"PqdiPrlCheckAdapter", "PqdiPrlInit 0"}},
      {"PqdiPrlWriteMem", -1, {"PqdiPrlCheckAdapter", "PqdiPrlInit 0", "PqdiPrlClose"}},
      {nullptr, -1, {"PqdiPrlCheckAdapter", "PqdiPrlInit 0", "PqdiPrlClose"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing ? c.failing : "cut file");
    dbgClearErrors();
    backend_.ClearLog();
    backend_.results.clear();
    if (c.failing) backend_.results[c.failing] = c.result > 0 ? c.result : 267;
    int rc = 0;
    if (c.failing) {
      rc = load(twoUnits(), 0);
    } else {
      ASSERT_TRUE(writeFixtureModule(twoUnits(), path_));
      ASSERT_EQ(truncate(path_.c_str(), 40), 0);
      std::FILE* f = std::fopen(path_.c_str(), "rb");
      ASSERT_NE(f, nullptr);
      rc = symLoadModule(f, path_.c_str(), 0);
      std::fclose(f);
    }
    EXPECT_EQ(rc, c.result);
    EXPECT_EQ(channelCalls(), c.calls);
    EXPECT_FALSE(symIsLoaded());
  }
  // Loading debug information only still opens and closes the channel but
  // writes nothing.
  backend_.results.clear();
  backend_.ClearLog();
  ASSERT_EQ(load(twoUnits(), 2), 0) << dbgGetErrorCode(0);
  EXPECT_EQ(channelCalls(), (std::vector<std::string>{"PqdiPrlCheckAdapter", "PqdiPrlInit 0", "PqdiPrlClose"}));
  EXPECT_TRUE(backend_.Calls("PqdiPrlWriteMem").empty());
}

TEST_F(LoadTest, OnDemandOfAnOldFormatAsksAndNoLoadsNothing) {
  EXPECT_EQ(load(twoUnits(2, 2), 2 + 128), -1);
  EXPECT_FALSE(symIsLoaded());
  fake_.installed.askLoadAllInformation = [] { return 1; };
  engSetServices(&fake_.installed);
  ASSERT_EQ(load(twoUnits(2, 2), 2 + 128), 0) << dbgGetErrorCode(0);
  EXPECT_EQ(symIsOnDemand(), 0);
  EXPECT_EQ(g_loadModule->units[1].sectionCount, 1u);
}

TEST_F(LoadTest, AddressAndLineLookups) {
  ASSERT_EQ(load(twoUnits(), 2), 0);
  TargetAddress a = at(0x2004);
  EXPECT_EQ(symGetUnitIndex(symFindUnitByAddress(&a)), 1);
  a = at(0x103F);
  EXPECT_EQ(symGetUnitIndex(symFindUnitByAddress(&a)), 0);
  a = at(0x1040);
  EXPECT_EQ(symFindUnitByAddress(&a), nullptr);
  EXPECT_EQ(symGetUnitIndex(nullptr), -1);

  struct Case {
    uint32_t address;
    int nearest;
    int found;
    const char* file;
    uint32_t line;
  } cases[] = {
      {0x1004, 0, 1, "main.c", 4},  // two lines at one address: the higher
      {0x1008, 0, 1, "main.c", 6},
      {0x1010, 0, 0, nullptr, 0},   // line 6's second code piece
      {0x1010, 1, 1, "main.c", 6},
      {0x100E, 1, 1, "main.c", 7},  // nearest at or before
      {0x100E, 0, 0, nullptr, 0},
      {0x1002, 1, 0, nullptr, 0},   // before the first line
      {0x1020, 0, 1, "util.h", 20},
      {0x2008, 0, 1, "io.c", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    SourcePosition p{};
    a = at(c.address);
    EXPECT_EQ(symFindLineOfAddress(&p, &a, c.nearest), c.found);
    if (c.file) {
      EXPECT_STREQ(p.fileName, c.file);
    }
    EXPECT_EQ(p.line, c.line);
  }
  SourcePosition p{};
  a = at(0x1010);
  EXPECT_EQ(symIsLineEntryAddress(&p, &a), 1);
  EXPECT_EQ(p.line, 6u);

  struct LineCase {
    const char* file;
    uint32_t line;
    int exact;
    int found;
    uint32_t address;
  } lines[] = {
      {"main.c", 6, 1, 1, 0x1008},  // the line's first address
      {"MAIN.C", 3, 1, 1, 0x1004},
      {"Main", 7, 1, 1, 0x100C},
      {"main.cpp", 7, 1, 0, 0},
      {"main.c", 5, 1, 0, 0},       // blank line
      {"main.c", 5, 0, 1, 0x1004},  // the nearest preceding line with code
      {"io.c", 11, 1, 1, 0x2008},
      {"util.h", 21, 0, 1, 0x1020},
      {"util.h", 19, 0, 0, 0},      // before the file's first line
  };
  for (const LineCase& c : lines) {
    SCOPED_TRACE(std::string(c.file) + ":" + std::to_string(c.line));
    SourcePosition q{c.file, c.line};
    TargetAddress out{};
    EXPECT_EQ(symLineToAddress(&q, &out, c.exact), c.found);
    if (c.found) {
      EXPECT_EQ(out.offset, c.address);
    }
  }
}

}  // namespace
