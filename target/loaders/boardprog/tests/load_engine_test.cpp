// boardprog's load engine against emupeer's RAM-monitor model over a
// pseudo-terminal and loopback TCP: what the board received (the peer's
// log), the messages and questions, the command-file log and the waits.
#include "kzboardprog/load_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "kzcomm/trans.h"
#include "kzsettings/registry.h"
#include "kzsys/string_table.h"
#include "kztest/tool_run.h"
#include "peer.h"
#include "pqdi_fake_host.h"
#include "pqdi_frame.h"

namespace kzboardprog {
namespace {

struct Seen : Asker, Progress, MessageSink {
  std::vector<std::string> events;
  std::vector<bool> answers;  // for the questions, in order (then No)
  bool ask(int id, const std::string& text) override {
    const bool yes = !answers.empty() && answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    events.push_back("ask " + std::to_string(id) + " \"" + text + "\" " + (yes ? "yes" : "no"));
    return yes;
  }
  void message(int id, const std::string& text) override {
    events.push_back("message " + std::to_string(id) + " \"" + text + "\"");
  }
  void open(const std::string&) override {}
  void set(int) override {}
  int abortAt = 0;  // the abort check that finds Abort pressed (0: none)
  int checks = 0;
  bool abortPressed() override { return abortAt != 0 && ++checks == abortAt; }
  void close() override {}
  void completed() override { events.push_back("completed"); }
  void initWaitOpen() override { events.push_back("init open"); }
  void initWaitClose() override { events.push_back("init close"); }
};

struct Waits : kzsys::Sleeper {
  std::vector<uint32_t> ms;
  void sleep_ms(uint32_t m) override { ms.push_back(m); }
};

std::map<int, std::string> EnglishTexts() {
  std::map<int, std::string> texts;
  std::string data = kztest::read_file(kztest::env_or_empty("KVTOOL") + "/lib/strings/boardprog.en.txt");
  kzsys::parse_string_table(data, "boardprog.en.txt", [&](uint32_t id, const std::string& t) {
    return texts.emplace(int(id), t).second;
  }, nullptr);
  return texts;
}

struct LoadEngineTest : ::testing::TestWithParam<const char*> {
  kzframe::testing::FakeHost host;
  Seen seen;
  Waits waits;
  std::map<int, std::string> texts = EnglishTexts();
  std::unique_ptr<kzcomm::testing::PeerProcess> peer;
  std::unique_ptr<CLoadEngine> engine;

  void SetUp() override {
    kzframe::InstallHostTables(host.Tables());
    kzcomm::TransSetPolicy(kzcomm::LoaderPolicy(kzcomm::LoaderVariant::kBoardprog));
    engine = std::make_unique<CLoadEngine>(seen, seen, seen, waits, [this](int id) { return texts[id]; });
    engine->SetLogPath(Dir() + "boardprog.log");
  }
  void TearDown() override {
    kzcomm::TransCloseDevice();
    kzcomm::TransSetPolicy(kzcomm::BackEndPolicy());
    kzsettings::Registry::user().delete_value(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv");
    kzframe::ResetFrame();
  }
  std::string Dir() const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->name());
    for (char& c : name)
      if (c == '/') c = '_';
    std::filesystem::create_directories(name);
    return name + "/";
  }
  // A peer with the state, the engine's link to it, a file to load.
  void Start(const std::string& state, const std::string& file, const std::string& text, int kind = kQE7210) {
    std::ofstream(Dir() + "state.ini") << state;
    peer = std::make_unique<kzcomm::testing::PeerProcess>(
        GetParam(), std::vector<std::string>{"--model", "rammon", "--state", Dir() + "state.ini"});
    ASSERT_TRUE(peer->ok());
    if (std::string(GetParam()) == "pty") {
      engine->SetLink(Link::kSerial);
      engine->SetPortPath(peer->where());
      engine->SetBaudRate(115200);
    } else {
      engine->SetLink(Link::kLan);
      engine->SetHostName("127.0.0.1");
      kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                       kzsettings::Value::dword(uint32_t(std::stoul(peer->where()))));
    }
    std::ofstream(Dir() + file, std::ios::binary) << text;
    engine->SetFilePath(Dir() + file);
    engine->SetIceKind(kind);
  }
  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    for (const auto& l : peer->Log("REQ")) out.push_back(l.substr(l.find(' ', 4) + 1));
    return out;
  }
  // The requests' command bytes with their lengths ("FE 1000").
  std::vector<std::string> Shapes() const {
    std::vector<std::string> out;
    for (const auto& r : Requests()) out.push_back(r.substr(0, 2) + " " + std::to_string((r.size() + 1) / 3));
    return out;
  }
};

std::string Hex(uint16_t address, const std::vector<uint8_t>& data, uint8_t type = 0) {
  char b[16];
  std::snprintf(b, sizeof b, ":%02X%04X%02X", unsigned(data.size()), address, type);
  std::string s = b;
  unsigned sum = unsigned(data.size()) + (address >> 8) + (address & 0xFF) + type;
  for (uint8_t v : data) {
    std::snprintf(b, sizeof b, "%02X", v);
    s += b;
    sum += v;
  }
  std::snprintf(b, sizeof b, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return s + b;
}
const std::string kSegment = Hex(0, {0x21, 0x00}, 2) + "\n";
const std::string kEnd = ":00000001FF";

TEST_P(LoadEngineTest, CommandFileLinesAndLog) {
  Start("", "cmds.cmd", "F4,,01\n  # F4\n   \nf4 , 0 0 ,\nzz,1G");
  seen.answers = {true};
  EXPECT_EQ(engine->RunLoad(), 1);  // a command file never completes
  EXPECT_EQ(seen.events.front(), "ask 9020 \"Send the 4 messages of the command file cmds.cmd to the emulator?\" yes");
  // The last line, without a line feed, is sent too.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"F4 00 01", "00", "F4 00 00", "00 01"}));
  const std::string log = kztest::read_file(Dir() + "boardprog.log");
  const std::regex send(R"(Send:\(\d\d:\d\d:\d\d\.\d\d\d\)\nF4 00 01 \nReceive\(\d\d:\d\d:\d\d\.\d\d\d\):\n00 \n)");
  EXPECT_TRUE(std::regex_search(log, send)) << log;
}

TEST_P(LoadEngineTest, CommandFileAskedNoSendsNothing) {
  Start("", "cmds.cmd", "F4\nF5\n");
  seen.answers = {false};
  EXPECT_EQ(engine->RunLoad(), 1);
  EXPECT_TRUE(Requests().empty());
}

TEST_P(LoadEngineTest, CommandFileFailuresShowTwoMessagesAndGoOn) {
  Start("[Loader]\nFail=F4:90\n", "cmds.cmd", "F4\nF5\n");
  seen.answers = {true};
  EXPECT_EQ(engine->RunLoad(), 1);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"F4", "F5"}));
  EXPECT_EQ(std::vector<std::string>(seen.events.begin() + 1, seen.events.end()),
            (std::vector<std::string>{"message 8006 \"Verify error.\"", "message 8005 \"Invalid file format.\""}));
}

TEST_P(LoadEngineTest, IntelHexBlocks) {
  // 1000 + 1 data bytes from 0: a block of 1000 and one of 1, then 0xFC,
  // the restart and the 10 s wait; the end record has no line feed.
  std::string text = kSegment;
  for (int a = 0; a < 1000; a += 20) text += Hex(uint16_t(a), std::vector<uint8_t>(20, 0x11)) + "\n";
  text += Hex(1000, {0x22}) + "\n" + kEnd;
  Start("", "mon.hex", text);
  EXPECT_EQ(engine->RunLoad(), 0);
  EXPECT_EQ(Shapes(), (std::vector<std::string>{"FE 1005", "FE 6", "FC 1", "FD 1"}));
  EXPECT_EQ(Requests()[1], "FE 03 E8 00 01 22");
  EXPECT_EQ(waits.ms, std::vector<uint32_t>{10000});
  EXPECT_EQ(seen.events, (std::vector<std::string>{"init open", "init close", "completed"}));
}

TEST_P(LoadEngineTest, IntelHexOutsideTheSegmentAndTheWriteByte) {
  // No 0x2100 segment: only 0xFC. The -x byte goes by 0xD4 first, asked.
  Start("", "mon.hex", Hex(0, {1, 2, 3}) + "\n" + kEnd + "\n", kQE7330);
  engine->SetWriteByte(true, 0x7D0000, 0x05);
  seen.answers = {true};
  EXPECT_EQ(engine->RunLoad(), 0);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"D4 00 7D 00 00 00 00 01 05", "FC", "F5 6D 6F 6E 2E 68 65 78",
                                                  "F1"}));
  EXPECT_EQ(seen.events.front(), "ask 9021 \"Write the value 05 at the address 007D0000 of the emulator?\" yes");
}

// A record's count set to another value, its check sum mended (an Intel hex
// record from ':', an S-record from 'S').
std::string WithCount(std::string record, unsigned count) {
  const size_t at = record[0] == ':' ? 1 : 2;
  char b[3];
  std::snprintf(b, sizeof b, "%02X", count);
  record.replace(at, 2, b);
  unsigned sum = 0;
  for (size_t i = at; i + 2 < record.size(); i += 2) sum += unsigned(std::stoul(record.substr(i, 2), nullptr, 16));
  std::snprintf(b, sizeof b, "%02X", record[0] == ':' ? (0x100 - (sum & 0xFF)) & 0xFF : ~sum & 0xFF);
  record.replace(record.size() - 2, 2, b);
  return record;
}

// A record that holds more or less than its count says is refused with
// 8005 and the load is not reported completed: a count below the line's
// data would load part of it unseen, one above reads past the line.
TEST_P(LoadEngineTest, RecordsWhoseCountDisagreesWithTheLineAreRefused) {
  const std::string data = Hex(0x10, {1, 2, 3});
  const std::string srec = "S1060010010203E3";
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"hex count 0", kSegment + WithCount(data, 0) + "\n" + kEnd + "\n"},
      {"hex count 2 of 3", kSegment + WithCount(data, 2) + "\n" + kEnd + "\n"},
      {"hex count 0xFF", kSegment + WithCount(data, 0xFF) + "\n" + kEnd + "\n"},
      {"hex segment count 0", WithCount(kSegment.substr(0, kSegment.size() - 1), 0) + "\n" + data + "\n" + kEnd + "\n"},
      {"srec count one below", WithCount(srec, 5) + "\nS9030000FC\n"},
      {"srec count 0xFF", WithCount(srec, 0xFF) + "\nS9030000FC\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen.events.clear();
    Start("", "mon.hex", c.text);
    EXPECT_EQ(engine->RunLoad(), 1);
    EXPECT_NE(std::find(seen.events.begin(), seen.events.end(), "message 8005 \"Invalid file format.\""), seen.events.end());
    EXPECT_EQ(std::find(seen.events.begin(), seen.events.end(), "completed"), seen.events.end());
    kzcomm::TransCloseDevice();
  }
  // The same records with their own counts load, blanks after the sum too.
  seen.events.clear();
  Start("", "mon.hex", kSegment + data + "  \n" + kEnd + "\n");
  EXPECT_EQ(engine->RunLoad(), 0);
  seen.events.clear();
  Start("", "mon.mhx", srec + " \nS9030000FC\n");
  EXPECT_EQ(engine->RunLoad(), 0);
  EXPECT_EQ(seen.events.back(), "completed");
}

TEST_P(LoadEngineTest, BinaryBlocks) {
  Start("", "img.bin", std::string(2001, '\x33'));
  EXPECT_EQ(engine->RunLoad(), 0);
  EXPECT_EQ(Shapes(), (std::vector<std::string>{"F6 8", "F3 1004", "F3 1004", "F3 6", "F3 4"}));
  EXPECT_EQ(Requests()[3], "F3 01 00 02 33 FF");
  EXPECT_EQ(Requests()[4], "F3 FF 00 00");
  EXPECT_TRUE(waits.ms.empty());  // no restart after a binary file
}

TEST_P(LoadEngineTest, ReplyCodesGiveTheirMessages) {
  struct Case {
    const char* fail;
    const char* message;
  } cases[] = {{"FC:90", "message 8006 \"Verify error.\""},
               {"FC:03", "message 8015 \"Invalid communication status (or cable connection).\""},
               {"FC:55", "message 8104 \"Emulator hardware error.\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail);
    seen.events.clear();
    Start(std::string("[Loader]\nFail=") + c.fail + "\n", "mon.hex", kSegment + kEnd + "\n");
    EXPECT_EQ(engine->RunLoad(), 1);
    EXPECT_EQ(seen.events, std::vector<std::string>{c.message});
    TearDown();
    SetUp();
  }
}

// ------------------------------------------------------------ flash family
std::string S2(uint32_t address, const std::vector<uint8_t>& data) {
  char b[16];
  const unsigned count = 3 + unsigned(data.size()) + 1;
  std::snprintf(b, sizeof b, "S2%02X%06X", count, address);
  std::string s = b;
  unsigned sum = count + (address >> 16 & 0xFF) + (address >> 8 & 0xFF) + (address & 0xFF);
  for (uint8_t v : data) {
    std::snprintf(b, sizeof b, "%02X", v);
    s += b;
    sum += v;
  }
  std::snprintf(b, sizeof b, "%02X\n", ~sum & 0xFF);
  return s + b;
}
// A monitor file: the header record at 0x7D0000, then records records of
// 16 bytes.
std::string Monitor(uint16_t id, int records) {
  std::vector<uint8_t> first(8, 0x11);
  first.insert(first.end(), {'M', 'O', 'N', uint8_t(id >> 8), uint8_t(id), 1, 2, 3});
  std::string text = S2(0x7D0000, first);
  for (int i = 1; i < records; ++i) text += S2(0x7D0000 + 16 * uint32_t(i), std::vector<uint8_t>(16, 0x22));
  return text;
}
const char* kFlash = "[Loader]\nBoardId=0090\nMonitors=162,01.00.00,2\nMask=03\nAreas=0,0 0123ABCD 01D2C3B4 old.bin\n";

struct FlashTest : LoadEngineTest {
  void Flash(const std::string& state, const std::string& file, const std::string& text, int kind = kQE7320) {
    Start("", file, text, kind);
    // The flash family answers from the QE7320 model.
    std::ofstream(Dir() + "state.ini") << state;
    peer = std::make_unique<kzcomm::testing::PeerProcess>(
        GetParam(), std::vector<std::string>{"--model", "qe7320", "--state", Dir() + "state.ini"});
    ASSERT_TRUE(peer->ok());
    if (std::string(GetParam()) == "pty") {
      engine->SetPortPath(peer->where());
    } else {
      kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                       kzsettings::Value::dword(uint32_t(std::stoul(peer->where()))));
    }
    LoadFileInfo info;
    engine->ReadFileInformation(info);
  }
};

TEST_P(FlashTest, MonitorBlocks) {
  // Two small contiguous records: the first alone (sequence 0), the final
  // block with both.
  Flash(kFlash, "mon.mhx", Monitor(356, 2));
  engine->SetFlashArea(1);
  EXPECT_EQ(engine->RunLoad(), 0);
  const auto r = Requests();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], "F4 00");
  EXPECT_EQ(r[1], "F7 00 04 01 00 01 64");
  EXPECT_EQ(Shapes()[2], "F2 26");
  EXPECT_EQ(r[2].substr(0, 29), "F2 00 00 01 00 7D 00 00 00 10");
  EXPECT_EQ(r[3].substr(0, 29), "F2 00 FF 01 00 7D 00 00 00 20");
  // The erase's wait window, no restart.
  EXPECT_EQ(seen.events, (std::vector<std::string>{"init open", "init close", "completed"}));
  EXPECT_TRUE(waits.ms.empty());
}

TEST_P(FlashTest, SixteenByteRecordsGoFortyNineABlock) {
  Flash(kFlash, "mon.mhx", Monitor(356, 60));
  engine->SetFlashArea(1);
  EXPECT_EQ(engine->RunLoad(), 0);
  std::vector<std::string> counts;
  for (const auto& q : Requests())
    if (q.rfind("F2", 0) == 0) counts.push_back(q.substr(24, 5));
  // 49 records (784 bytes): a 50th would reach 795.
  EXPECT_EQ(counts, (std::vector<std::string>{"00 10", "03 10", "00 B0"}));
}

// Each record's own bytes in the blocks: a gap in the addresses starts a
// new block with the record after it, and so does a record that would take
// a block to 795 bytes; the first record goes out alone first and again at
// the front of the next block.
TEST_P(FlashTest, BlocksCarryEachRecordsBytesOverAGapAndTheLimit) {
  std::vector<uint8_t> head(8, 0x11);
  head.insert(head.end(), {'M', 'O', 'N', 0x01, 0x64, 1, 2, 3});
  std::vector<std::vector<uint8_t>> data{head};
  std::vector<uint32_t> at{0x7D0000};
  std::string text = S2(0x7D0000, head);
  for (uint32_t i = 1; i < 100; ++i) {
    std::vector<uint8_t> d(16);
    for (size_t j = 0; j < d.size(); ++j) d[j] = uint8_t(i * 16 + j);
    at.push_back(0x7D0000 + 16 * i + (i >= 30 ? 0x1000 : 0));
    data.push_back(d);
    text += S2(at.back(), d);
  }
  Flash(kFlash, "mon.mhx", text);
  engine->SetFlashArea(1);
  ASSERT_EQ(engine->RunLoad(), 0);
  auto block = [&](uint8_t sequence, size_t first, size_t end) {
    std::vector<uint8_t> bytes;
    for (size_t i = first; i < end; ++i) bytes.insert(bytes.end(), data[i].begin(), data[i].end());
    char b[64];
    std::snprintf(b, sizeof b, "F2 00 %02X 01 %02X %02X %02X %02X %02X %02X", sequence, at[first] >> 24,
                  at[first] >> 16 & 0xFF, at[first] >> 8 & 0xFF, at[first] & 0xFF, unsigned(bytes.size() >> 8),
                  unsigned(bytes.size() & 0xFF));
    std::string s = b;
    for (uint8_t v : bytes) {
      std::snprintf(b, sizeof b, " %02X", v);
      s += b;
    }
    return s;
  };
  const auto r = Requests();
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[2], block(0x00, 0, 1));
  EXPECT_EQ(r[3], block(0x01, 0, 30));    // up to the gap
  EXPECT_EQ(r[4], block(0x01, 30, 79));   // 49 records: a 50th would reach 795
  EXPECT_EQ(r[5], block(0xFF, 79, 100));
}

// The monitor's lines as the line reader cuts them from its 64 KB reads:
// 2,000 records (records across every read's end), once with line feeds,
// once with carriage returns before them, blanks before each record, a
// record behind 70,000 blanks (longer than a read) and the last record
// without a line feed: the same requests.
TEST_P(FlashTest, MonitorLinesAcrossReadsGiveTheSameBlocks) {
  const std::string plain = Monitor(356, 2000);
  std::string spread;
  size_t n = 0;
  for (size_t at = 0; at < plain.size(); ++n) {
    const size_t end = plain.find('\n', at);
    spread += (n == 700 ? std::string(70000, ' ') : std::string(n % 3, '\t')) + plain.substr(at, end - at);
    if (end + 1 < plain.size()) spread += "\r\n";
    at = end + 1;
  }
  std::vector<std::vector<std::string>> sent;
  for (const std::string& text : {plain, spread}) {
    Flash(kFlash, "mon.mhx", text);
    engine->SetFlashArea(1);
    EXPECT_EQ(engine->RunLoad(), 0);
    sent.push_back(Requests());
  }
  EXPECT_EQ(sent[0].size(), 44u);  // F4, F7, 42 blocks
  EXPECT_EQ(sent[0], sent[1]);
}

// A flash monitor load decodes the next block's lines while a block's reply
// is awaited; a load that stops (a bad line, a bad digit, the user's abort,
// a refused block) stops at the same line with the same messages, and
// nothing decoded ahead goes out: after the first record (alone) and
// blocks of 49 records, the area is erased again.
TEST_P(FlashTest, StoppedMonitorLoadsSendNothingReadAhead) {
  struct Case {
    const char* name;
    int line;          // the 0-based record line replaced (-1: none)
    const char* text;  // its text
    int abortAt;
    const char* state;
    std::vector<std::string> blocks;  // the F2 requests' sequence bytes and counts
    std::vector<std::string> events;
  };
  const std::string erase = "init open", erased = "init close";
  const Case cases[] = {
      {"a line that is not a record in the second block", 40, "X1234\n", 0, "",
       {"00 00 10"}, {erase, erased, "message 8005 \"Invalid file format.\"", erase, erased}},
      {"a bad digit in the third block", 55, "S2147D0370G222222222222222222222222222222200\n", 0, "",
       {"00 00 10", "01 03 10"}, {erase, erased, "message 8005 \"Invalid file format.\"", erase, erased}},
      {"the abort at the 70th line", -1, "", 70, "",
       {"00 00 10", "01 03 10"}, {erase, erased, "ask 9003 \"Do you abort loading?\" yes", erase, erased}},
      {"a refused first block", -1, "", 0, "Fail=F2:90\n",
       {"00 00 10"}, {erase, erased, "message 8006 \"Verify error.\"", erase, erased}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    const std::string plain = Monitor(356, 120);
    for (size_t at = 0, n = 0; at < plain.size(); ++n) {
      const size_t end = plain.find('\n', at) + 1;
      text += int(n) == c.line ? std::string(c.text) : plain.substr(at, end - at);
      at = end;
    }
    seen.events.clear();
    seen.answers = {true};
    seen.abortAt = c.abortAt;
    seen.checks = 0;
    Flash(std::string(kFlash) + c.state, "mon.mhx", text);
    engine->SetFlashArea(1);
    EXPECT_EQ(engine->RunLoad(), 1);
    std::vector<std::string> blocks;
    const auto r = Requests();
    for (const auto& q : r)
      if (q.rfind("F2", 0) == 0) blocks.push_back(q.substr(6, 3) + q.substr(24, 5));
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back(), "F7 00 04 01 00 01 64");  // erased again
    EXPECT_EQ(blocks, c.blocks);
    EXPECT_EQ(seen.events, c.events);
    TearDown();
    SetUp();
  }
}

// Loads in a row on one engine: each sends what a new engine sends for the
// file as it is at that load (nothing of an earlier load's reading stays):
// the same file again, the file rewritten with other data of the same size,
// the file with a bad digit (the load stops), and the first file again.
TEST_P(FlashTest, LoadsInARowSendTheFileAsItIsThen) {
  auto with = [](int records, uint8_t value, int badLine) {
    std::vector<uint8_t> first(8, 0x11);
    first.insert(first.end(), {'M', 'O', 'N', 0x01, 0x64, 1, 2, 3});
    std::string text = S2(0x7D0000, first);
    for (int i = 1; i < records; ++i) {
      std::string line = S2(0x7D0000 + 16 * uint32_t(i), std::vector<uint8_t>(16, value));
      if (i == badLine) line[12] = 'G';
      text += line;
    }
    return text;
  };
  const struct {
    const char* name;
    std::string text;
    int result;
    const char* data;  // a data byte of the second block's last record
  } loads[] = {
      {"the file", with(120, 0x22, -1), 0, "22"},
      {"the same file again", with(120, 0x22, -1), 0, "22"},
      {"other data of the same size", with(120, 0x33, -1), 0, "33"},
      {"a bad digit in the second block", with(120, 0x33, 60), 1, "33"},
      {"the first file again", with(120, 0x22, -1), 0, "22"},
  };
  std::unique_ptr<CLoadEngine> kept = std::move(engine);
  auto load = [&](const std::string& text, int result) {
    Flash(kFlash, "mon.mhx", text);
    engine->SetFlashArea(1);
    EXPECT_EQ(engine->RunLoad(), result);
    kzcomm::TransCloseDevice();
    return Requests();
  };
  for (const auto& l : loads) {
    SCOPED_TRACE(l.name);
    engine = std::move(kept);
    const std::vector<std::string> sent = load(l.text, l.result);
    kept = std::move(engine);
    engine = std::make_unique<CLoadEngine>(seen, seen, seen, waits, [this](int id) { return texts[id]; });
    engine->SetLogPath(Dir() + "boardprog.log");
    const std::vector<std::string> fresh = load(l.text, l.result);
    EXPECT_EQ(sent, fresh);
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[3].substr(0, 8), "F2 00 01");
    EXPECT_EQ(sent[3].substr(sent[3].size() - 2), l.data);
  }
  engine = std::move(kept);
}

TEST_P(FlashTest, RefusedLoads) {
  struct Case {
    const char* name;
    int kind, area;
    const char* message;
  } cases[] = {{"registered in another area", kQE7320, 3, "message 9011 \"Before set another area.\""},
               {"another emulator", kQE7250_01, 2, "message 8203 \"Invalid ICE environment.\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.events.clear();
    Flash(kFlash, "mon.mhx", Monitor(354, 2), c.kind);
    engine->SetFlashArea(c.area);
    EXPECT_EQ(engine->RunLoad(), 1);
    EXPECT_EQ(seen.events, std::vector<std::string>{c.message});
    EXPECT_EQ(Requests(), std::vector<std::string>{"F4 00"});  // nothing erased or written
    TearDown();
    SetUp();
  }
}

TEST_P(FlashTest, FpgaImageAndLists) {
  Flash(kFlash, "cfg.bin", std::string(1001, '\x44'));
  engine->SetArea(1);
  engine->SetPort(2);
  EXPECT_EQ(engine->RunLoad(), 0);
  // 0xF5: 58 bytes of fields, then the name (its length + 20 from byte 38 on).
  EXPECT_EQ(Shapes(), (std::vector<std::string>{"F4 2", "F7 6", "F5 65", "F3 1006", "F3 8", "F3 6"}));
  const auto r = Requests();
  EXPECT_EQ(r[1], "F7 00 10 00 01 01");
  EXPECT_EQ(r[2].substr(0, 14), "F5 00 01 01 1B");
  EXPECT_EQ(r[4], "F3 00 01 01 00 02 44 FF");
  // The peer took the directory entry: the lists read it back.
  Registration reg;
  ASSERT_EQ(engine->ReadRegistrationLists(reg), 0);
  EXPECT_EQ(reg.emulatorType, 0x0090);
  ASSERT_EQ(reg.monitors.size(), 1u);
  EXPECT_EQ(reg.monitors[0].id, 0x162);
  EXPECT_EQ(reg.monitors[0].area, 2);
  ASSERT_EQ(reg.areas.size(), 2u);
  EXPECT_EQ(reg.areas[1].area, 1);
  EXPECT_EQ(reg.areas[1].port, 2);
  EXPECT_EQ(reg.areas[1].file, "cfg.bin");
  EXPECT_TRUE(reg.areas[1].valid);
}

TEST_P(FlashTest, FileInformation) {
  Flash(kFlash, "mon.mhx", Monitor(356, 2));
  LoadFileInfo info;
  engine->ReadFileInformation(info);
  EXPECT_EQ(info.type, "MON");
  EXPECT_EQ(info.id, 356);
  EXPECT_EQ(info.major * 10000 + info.minor * 100 + info.level, 10203);
  std::ofstream(Dir() + "f.hex") << ":00000001FF\n";
  engine->SetFilePath(Dir() + "f.hex");
  engine->ReadFileInformation(info);
  EXPECT_EQ(info.type, "HEX");
  EXPECT_EQ(info.id, -1);
}

INSTANTIATE_TEST_SUITE_P(Links, FlashTest, ::testing::Values("pty", "tcp"));

TEST(LoadEngineTables, ReplyCodesAndLinkKinds) {
  struct Case {
    uint8_t code;
    int load;
  } codes[] = {{0x00, 0}, {0x02, 2061}, {0x03, 2067}, {0x10, 2071}, {0x11, 2062}, {0x12, 2068},
               {0x83, 2070}, {0x90, 2058}, {0x91, 2073}, {0x55, 2073}, {0xFF, 2073}};
  for (const Case& c : codes) EXPECT_EQ(ReplyCodeTable(c.code), c.load) << int(c.code);
  EXPECT_EQ(LoadErrorString(2067), 8015);
  EXPECT_EQ(LoadErrorString(34), 8001);
  EXPECT_EQ(LoadErrorString(5), 8015);
  for (Link l : {Link::kSerial, Link::kLan, Link::kUsb}) {
    EXPECT_EQ(LinkOfFormKind(FormLinkKind(l)), l);
    EXPECT_EQ(LinkOfEngineKind(EngineLinkKind(l)), l);
  }
  EXPECT_EQ(FormLinkKind(Link::kLan), 1);
  EXPECT_EQ(EngineLinkKind(Link::kLan), 0);
  EXPECT_EQ(EngineLinkKind(Link::kSerial), 1);
}

INSTANTIATE_TEST_SUITE_P(Links, LoadEngineTest, ::testing::Values("pty", "tcp"));

}  // namespace
}  // namespace kzboardprog
