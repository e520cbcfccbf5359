// The RAM checker log over a scripted engine of our own: the header and
// bank layouts of both forms read back by the reader, valid counts, the
// stop-marked spreading, splitting and renaming, space and read errors,
// the reader's refusals, and ticks racing the run's end.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "kzramlog/ramlog.h"
#include "kzramlog/scripted.h"

namespace ramlogtest {

namespace fs = std::filesystem;
using namespace ramlog;

// Plays scripted emulator reads through the real Writer and checks the resulting files twice: as
// raw bytes and through the reader's functions. Tests set up the fake engine, disk and questions
// first, because a run picks its name, format and channels up from them. The first queued read is
// taken by PrepareLogHeader, later ones by UpdateLog, and StopLogging must come before the file is
// examined. The last two tests leave the writer alone and start the aid program instead, comparing
// its printed text and the logs it leaves in the test's folder.
class RamLogTest : public ::testing::Test {
 protected:
  // The folder carries the test's name and is emptied first, since a log left by an earlier run
  // would change the outcome of the renaming and overwrite checks. It stays on disk after the
  // test.
  void SetUp() override {
    dir = fs::current_path() / ("ramlog_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The callback gathers every reported error as a code and text pair, so a test can demand that
    // there were none or compare the last one.
    writer = std::make_unique<Writer>(engine, disk, questions, [this](int c, const std::string& t) { errors.push_back({c, t}); });
    writer->SetFolder(dir.string());
  }
  // Prepares, starts and feeds the reads (the first prepares), then stops.
  void run(const std::vector<std::vector<uint8_t>>& reads) {
    // The whole script is queued at once. The loop further down relies on each UpdateLog taking a
    // read off the queue; a call that took none would keep it running forever.
    engine.reads.assign(reads.begin(), reads.end());
    // A failed ASSERT leaves run() only. The calling test carries on with whatever files exist.
    ASSERT_EQ(writer->PrepareLogHeader(), 1);
    ASSERT_EQ(writer->StartLogging(), 0);
    while (!engine.reads.empty()) writer->UpdateLog();
    writer->StopLogging();
  }
  // Binary mode keeps the CR LF pairs and zero bytes as written, which the size and offset checks
  // depend on. A missing file gives an empty string.
  std::string bytes(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The ramlog aid's output (with its error output) and its exit status.
  static std::string aid(const char* aids, const std::string& args, int* status) {
    std::string out;
    // The command goes through a shell, so a program that cannot be found still gives a pipe, and
    // its failure shows up in the exit status. Status -1 is left for a pipe that could not be
    // opened.
    FILE* p = popen((std::string(aids) + "/ramlog " + args + " 2>&1").c_str(), "r");
    // A line longer than 511 characters arrives in pieces, which are joined again unchanged.
    char b[512];
    while (p && std::fgets(b, sizeof b, p)) out += b;
    *status = p ? WEXITSTATUS(pclose(p)) : -1;
    return out;
  }
  fs::path dir;
  FakeEngine engine;
  FakeDisk disk;
  FakeQuestions questions;
  std::vector<std::pair<int, std::string>> errors;
  // Being declared last, the writer is destroyed first, while the engine, disk, questions and
  // error list it was built with still exist.
  std::unique_ptr<Writer> writer;
};

TEST_F(RamLogTest, BothFormsHaveTheirLayoutsAndReadBack) {
  // The last column is the size of one bank in bytes. Binary: 16 leading bytes, or 52 when
  // stop-marked, then 192 of sample info and 64 per channel (16 samples of 4 bytes), so two
  // channels add 128. CSV: 16 lines of 33 bytes, or 44 when stop-marked, and 9 more per channel,
  // so 33 + 18 = 51.
  struct Case { int format; bool stop, big; size_t channels; size_t bank; } table[] = {
      {0, false, true, 0, 208},  {0, false, true, 2, 208 + 128}, {0, true, false, 2, 244 + 128},
      {1, false, true, 0, 33 * 16}, {1, false, false, 2, 51 * 16}, {1, true, true, 2, 62 * 16}, {1, true, true, 0, 44 * 16}};
  for (const Case& c : table) {
    SCOPED_TRACE(std::to_string(c.format) + (c.stop ? " stop " : " plain ") + std::to_string(c.channels));
    engine.format = c.format;
    engine.big = c.big;
    engine.name = c.format ? "form.CSV" : "form.ZRL";
    // Rows of the same format share a file name, so the previous row's log has to go before this
    // one is measured.
    fs::remove(dir / engine.name);
    engine.channels.clear();
    if (c.channels) engine.channels = {{0x400000, 2}, {0x400004, 0}};
    const auto first = makeRead(0, 0, 0, 0, 4, c.stop, c.big);
    // The preparing read has no banks, so the log holds 2 + 1. The last argument numbers the third
    // bank 2, which keeps the channel values counting across the two reads.
    run({first, makeRead(0, 2, 0, 0, 4, c.stop, c.big), makeRead(0, 1, 0, 0, 4, c.stop, c.big, 0, 2)});
    EXPECT_TRUE(errors.empty());
    const std::string b = bytes(engine.name);
    // The binary header has a fixed part plus one record per channel, while the CSV header is text
    // of varying length and is found by subtracting the three banks.
    const size_t head = c.format ? b.size() - 3 * c.bank : kHeaderSize + kRecordSize * c.channels;
    EXPECT_EQ(b.size(), head + 3 * c.bank);
    if (c.format == 0) {
      EXPECT_EQ(b.compare(0, 20, "RAM Logger RAW DATA\n"), 0);
      EXPECT_EQ(uint8_t(b[128]), 2);
      EXPECT_EQ(uint8_t(b[129]), 1);
      // The interval 1000 is 0x3E8 and is stored high byte first whatever the data's byte order.
      // The length 4 is needed because the expected text begins with zero bytes.
      EXPECT_EQ(std::string(b.data() + 132, 4), std::string("\0\0\x03\xE8", 4));
      // The bytes from here are flags: byte order, 4-byte values, stop-marked banks.
      EXPECT_EQ(uint8_t(b[151]), c.big ? 1 : 0);
      EXPECT_EQ(uint8_t(b[152]), 1);
      EXPECT_EQ(uint8_t(b[153]), c.stop ? 1 : 0);
    } else {
      // The second CSV line repeats the header fields in hex. Appending the decimal channel count
      // to seven zeros gives the right eight digits for counts below ten.
      const size_t line2 = b.find("\r\n") + 2;
      const std::string second = b.substr(line2, b.find("\r\n", line2) - line2);
      EXPECT_EQ(second, std::string("02,01,00,00,000003E8,00000000,0000000") + std::to_string(c.channels) + (c.big ? ",01,01" : ",00,01") +
                            (c.stop ? ",01,0000000000000000" : ""));
    }
    LogFile f;
    std::string reason;
    ASSERT_TRUE(ReadLog((dir / engine.name).string(), &f, &reason)) << reason;
    EXPECT_EQ(f.csv, c.format);
    EXPECT_EQ(f.stopMarked, c.stop ? 1 : 0);
    EXPECT_EQ(f.interval, 1000u);
    ASSERT_EQ(f.channels.size(), c.channels);
    EXPECT_EQ(f.samples, 48u);
    if (c.channels) {
      EXPECT_EQ(f.channels[0].name, "data");
      EXPECT_EQ(f.channels[1].address, 0x400004u);
      // Sample 47 is bank 2, sample 15, because 2 * 16 + 15 = 47. Channel 1 therefore reads
      // 0x0002010F, and the time is 47 steps of 1000.
      EXPECT_EQ(f.data[47].values[1], uint32_t(2 << 16 | 1 << 8 | 15));
      EXPECT_EQ(f.data[47].time, 47000u);
    }
    // Without this, an error in one row would make all later rows fail too.
    errors.clear();
  }
}

TEST_F(RamLogTest, ValidCountsStartAtSixteenInEveryBank) {
  engine.channels = {{0x400000, 2}};
  // Over 1 of 3 banks; then the end of the log with rcms 5.
  run({makeRead(0, 0, 0, 0, 4, false, true), makeRead(0, 3, 1, 0, 4, false, true), makeRead(0x80, 1, 0, 5, 4, false, true)});
  LogFile f;
  std::string reason;
  ASSERT_TRUE(ReadLog((dir / "run.ZRL").string(), &f, &reason)) << reason;
  ASSERT_EQ(f.samples, 64u);
  // One entry per bank in file order. Bank 0 is the one lost to the over count of 1, banks 1 and 2
  // are full, and bank 3 comes from the end read with 5 good samples. The lost bank is still
  // written, hence 4 * 16 = 64 samples.
  const int valid[4] = {0, 16, 16, 5};
  for (int b = 0; b < 4; ++b) {
    int n = 0;
    for (int s = 0; s < 16; ++s) n += f.data[size_t(b * 16 + s)].valid;
    EXPECT_EQ(n, valid[b]) << b;
  }
  EXPECT_FALSE(engine.active);
  // The head of the end read is the last line sent to the command window, with its values in hex;
  // StopLogging adds nothing after it.
  EXPECT_EQ(engine.lines.back(), "HEAD status(80), bank(01), over(00), rcms(05)");
}

TEST_F(RamLogTest, StopMarkedBanksSpreadAroundTheStops) {
  engine.channels = {{0x400000, 2}};
  engine.format = 1;
  engine.name = "stop.CSV";
  run({makeRead(0, 0, 0, 0, 4, true, true), makeRead(0, 1, 0, 0, 4, true, true, 0x0003), makeRead(0, 1, 0, 0, 4, true, true, 0xFFFF),
       makeRead(0, 1, 0, 0, 4, true, true, 0)});
  const std::string b = bytes("stop.CSV");
  std::vector<std::string> lines;
  std::stringstream ss(b);
  // getline drops the line feed but leaves the carriage return, which is why the expected lines
  // end in one.
  for (std::string l; std::getline(ss, l);) lines.push_back(l);
  // id, header, one channel, then 48 samples
  ASSERT_EQ(lines.size(), 3u + 48u);
  // Stopped at samples 0 and 1: zeros there, sample 2 takes element 0.
  EXPECT_EQ(lines[3], "01,00,0000,01,0000,0000,00000000,0000,0000,00000000\r");
  // Bit s of the mask stands for sample s. Mask 0x0003 takes samples 0 and 1, so the delivered
  // elements move down by two: sample 2 shows element 0 (A0000000) and sample 3 shows element 1
  // (A0000001).
  EXPECT_EQ(lines[5], "00,00,0000,01,0000,0000,A0000000,0000,0000,00000000\r");
  EXPECT_EQ(lines[6], "00,00,0001,01,0001,0000,A0000001,0000,0000,00000001\r");
  // 0xFFFF: written as delivered.
  EXPECT_EQ(lines[3 + 16 + 4], "01,00,0000,01,0004,0000,A0000004,0000,0000,00000004\r");
  // 0: as delivered, the running bits take info0.
  EXPECT_EQ(lines[3 + 32 + 3], "00,00,0003,01,0003,0000,A0000003,0000,0000,00000003\r");
  // A stop-marked line has 44 bytes with its line end, and the one channel adds 9. The + 1 counts
  // the line feed that getline removed.
  for (size_t i = 3; i < lines.size(); ++i) EXPECT_EQ(lines[i].size() + 1, 44u + 9u) << i;
}

TEST_F(RamLogTest, ALogSplitsIntoNumberedFilesThatStartWhereTheLastEnded) {
  engine.channels = {{0x400000, 2}};
  const uint64_t bank = 208 + 64;
  disk.limit = kHeaderSize + kRecordSize + 2 * bank;  // two banks a file
  // Banks 0 to 4 arrive as three and then two, so both file borders matter: the first falls inside
  // the three-bank read, the second inside the two-bank read. The files get 2, 2 and 1 banks.
  run({makeRead(0, 0, 0, 0, 4, false, true), makeRead(0, 3, 0, 0, 4, false, true), makeRead(0, 2, 0, 0, 4, false, true, 0, 3)});
  ASSERT_EQ(writer->Files(), (std::vector<std::string>{"run.ZRL", "run#01.ZRL", "run#02.ZRL"}));
  const uint32_t firstBank[3] = {0, 2, 4};
  for (int i = 0; i < 3; ++i) {
    LogFile f;
    std::string reason;
    ASSERT_TRUE(ReadLog((dir / writer->Files()[size_t(i)]).string(), &f, &reason)) << reason;
    EXPECT_EQ(f.samples, i == 2 ? 16u : 32u);
    // A continuation starts at the time its first bank has in the whole run: bank 2 gives 2 * 16
    // samples * 1000 = 32000.
    EXPECT_EQ(f.startValue, uint64_t(firstBank[i]) * 16000) << i;
    // The upper half of a channel value holds the bank number, which proves that no bank was
    // dropped or doubled at the border.
    EXPECT_EQ(f.data[0].values[0] >> 16, firstBank[i]) << i;
  }
  // The number has at least two digits and grows when it needs more. It goes before the extension,
  // and a dot in a folder name does not count as one.
  EXPECT_EQ(ContinuationName("TRACE.ZRL", 100), "TRACE#100.ZRL");
  EXPECT_EQ(ContinuationName("log.d/run", 1), "log.d/run#01");
}

TEST_F(RamLogTest, ExistingNamesAreRenamedOrAskedAndNeverMixed) {
  engine.saveMode = 1;
  engine.name = "LOG.ZRL";
  std::ofstream(dir / "LOG.ZRL") << "old";
  run({makeRead(0, 0, 0, 0, 4, false, true), makeRead(0, 1, 0, 0, 4, false, true)});
  EXPECT_EQ(writer->Files().front(), "LOG_001.ZRL");
  EXPECT_EQ(engine.name, "LOG.ZRL");  // restored after the run
  // The name was put back to LOG.ZRL, so this run searches from there again and finds both that
  // name and LOG_001 taken.
  run({makeRead(0, 0, 0, 0, 4, false, true), makeRead(0, 1, 0, 0, 4, false, true)});
  EXPECT_EQ(writer->Files().front(), "LOG_002.ZRL");
  EXPECT_EQ(bytes("LOG.ZRL"), "old");
  // Save mode 0 with an old continuation: asked; No and no other name
  // cancels the run.
  engine.saveMode = 0;
  // No old.ZRL exists here; the leftover continuation alone is enough to bring up the question.
  engine.name = "old.ZRL";
  std::ofstream(dir / "old#01.ZRL") << "old";
  questions.yes = false;
  // The read is queued by hand because run() insists on a successful PrepareLogHeader, and a
  // refusal is expected here.
  engine.reads.assign({makeRead(0, 0, 0, 0, 4, false, true)});
  EXPECT_EQ(writer->PrepareLogHeader(), 0);
  EXPECT_EQ(questions.asked, (std::vector<std::string>{"old#01.ZRL"}));
}

TEST_F(RamLogTest, SpaceAndReadFailuresReportTheirErrors) {
  disk.free = 400000000;  // below the 500,000,000 reserve
  engine.reads.assign({makeRead(0, 0, 0, 0, 4, false, true)});
  EXPECT_EQ(writer->PrepareLogHeader(), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], (std::pair<int, std::string>{kErrSpace, "run.ZRL"}));
  errors.clear();
  disk.free = 1ull << 40;
  // This time the header succeeds and the failure comes from the second read, whose over count is
  // 255.
  engine.reads.assign({makeRead(0, 0, 0, 0, 4, false, true), makeRead(0, 1, 255, 0, 4, false, true)});
  ASSERT_EQ(writer->PrepareLogHeader(), 1);
  writer->StartLogging();
  EXPECT_EQ(writer->UpdateLog(), -1);
  EXPECT_EQ(errors.back(), (std::pair<int, std::string>{kErrHardware, "RAM checker over-flow"}));
  EXPECT_NE(writer->UpdateLog(), 0);  // no read left: the read fails
  EXPECT_EQ(errors.back(), (std::pair<int, std::string>{kErrHardware, "RAM checker internal error"}));
  writer->StopLogging();
  // Neither failed update wrote a bank, and with no channels set the file is just the fixed
  // header.
  EXPECT_EQ(fs::file_size(dir / "run.ZRL"), kHeaderSize);
}

TEST_F(RamLogTest, TheReaderRefusesWhatItCannotRead) {
  engine.channels = {{0x400000, 2}};
  run({makeRead(0, 0, 0, 0, 4, false, true), makeRead(0, 2, 0, 0, 4, false, true)});
  const std::string good = bytes("run.ZRL");
  // Each row changes one byte of a good log. Offsets 128 to 130 hold the version, written as
  // 2.1.0: older 1.1 and 2.0 are accepted, newer 3.1, 2.2 and 2.1.1 refused. Offset 20 is the
  // first byte after the signature, so the text following it is compared as well.
  struct Case { size_t at; uint8_t value; bool ok; } table[] = {
      {128, 3, false}, {128, 1, true}, {129, 0, true}, {129, 2, false}, {130, 1, false}, {20, 'k', false}};
  for (const Case& c : table) {
    std::string b = good;
    b[c.at] = char(c.value);
    if (c.at == 130) b[129] = 1;
    std::ofstream(dir / "x.ZRL", std::ios::binary) << b;
    LogFile f;
    std::string reason;
    EXPECT_EQ(ReadLog((dir / "x.ZRL").string(), &f, &reason), c.ok) << c.at << " " << int(c.value) << " " << reason;
  }
  // An incomplete last bank is not read.
  std::ofstream(dir / "x.ZRL", std::ios::binary) << good.substr(0, good.size() - 10);
  LogFile f;
  std::string reason;
  ASSERT_TRUE(ReadLog((dir / "x.ZRL").string(), &f, &reason));
  // With one channel a bank takes 272 bytes. Cutting 10 leaves one whole bank and 262 bytes, so 16
  // samples remain of 32.
  EXPECT_EQ(f.samples, 16u);
  // CSV without the fields after N: little-endian, plain.
  std::ofstream(dir / "x.CSV", std::ios::binary) << "RAM Logger CSV DATA " << kNotice << " 2026\r\n02,01,00,00,000003E8,00000000,00000000\r\n"
                                                 << "01,0000,0000,00000000,0000,0000\r\n";
  ASSERT_TRUE(ReadLog((dir / "x.CSV").string(), &f, &reason)) << reason;
  EXPECT_EQ(f.bigEndian, 0);
  EXPECT_EQ(f.stopMarked, 0);
  // CSV samples are counted by line, so a log need not fill a bank of 16.
  EXPECT_EQ(f.samples, 1u);
}

// Byte 152 = 0: the older layout with 2 bytes a value. The same log in both
// layouts gives the same 16-bit values, in either byte order, plain or
// stop-marked.
TEST_F(RamLogTest, TheOlderLayoutHoldsSixteenBitValues) {
  const struct { bool big, stop; } table[] = {{true, false}, {false, false}, {true, true}, {false, true}};
  for (const auto& c : table) {
    SCOPED_TRACE(std::string(c.big ? "big" : "little") + (c.stop ? " stop" : " plain"));
    engine.big = c.big;
    // The two addresses differ in bit 1, so one channel lies in the first halfword of its 4-byte
    // value and the other in the second.
    engine.channels = {{0x400000, 1}, {0x400006, 1}};
    fs::remove(dir / "run.ZRL");
    run({makeRead(0, 0, 0, 0, 4, c.stop, c.big), makeRead(0, 2, 0, 0, 4, c.stop, c.big)});
    const std::string wide = bytes("run.ZRL");
    LogLayout w;
    std::string reason;
    ASSERT_TRUE(ParseLog(wide, &w, &reason)) << reason;
    ASSERT_EQ(w.samples, 32u);
    // The same banks with each value's halfword alone.
    std::string old = wide.substr(0, w.dataStart);
    old[152] = 0;
    // The info block follows 16 leading bytes, or 52 in a stop-marked bank, and the channel values
    // start 192 bytes after it.
    const size_t info = c.stop ? 52 : 16, head = info + 192;
    for (size_t bank = 0; bank < 2; ++bank) {
      const std::string b = wide.substr(w.dataStart + bank * w.record, w.record);
      old += b.substr(0, head);
      // Two bytes are kept from every 4-byte value, at offset address & 2: bytes 0 and 1 for
      // 0x400000, bytes 2 and 3 for 0x400006. Channel 1 of bank 1, sample 5 is 0x00010105, so its
      // kept half is 0x0105 in big-endian order and 0x0001 in little-endian.
      for (size_t i = 0; i < 2; ++i)
        for (size_t k = 0; k < 16; ++k) old += b.substr(head + i * 64 + k * 4 + (w.channels[i].address & 2), 2);
    }
    LogLayout o;
    ASSERT_TRUE(ParseLog(old, &o, &reason)) << reason;
    EXPECT_EQ(o.wide, 0);
    // Two channels of 16 two-byte values add 64 bytes, half of what the wide layout needs.
    EXPECT_EQ(o.record, (c.stop ? 244u : 208u) + 64u);
    ASSERT_EQ(o.samples, 32u);
    SampleFields a, b;
    int nonZero = 0;
    for (uint64_t k = 0; k < 32; ++k) {
      DecodeSample(wide, w, k, &a);
      DecodeSample(old, o, k, &b);
      EXPECT_EQ(a.valid, b.valid) << k;
      EXPECT_EQ(a.events, b.events) << k;
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ChannelBits(o, i), 16);
        const uint32_t want = PickValue(a.stored[i], w.channels[size_t(i)].address, 16, c.big);
        EXPECT_EQ(PickValue(b.stored[i], o.channels[size_t(i)].address, 16, c.big), want) << k << " " << i;
        nonZero += want != 0;
      }
    }
    // Guards the comparison above, which would also pass if both layouts decoded to nothing but
    // zeros.
    EXPECT_GT(nonZero, 0);
    errors.clear();
  }
}

TEST_F(RamLogTest, TicksAndTheRunsEndDoNotOverlap) {
  engine.channels = {{0x400000, 2}};
  std::vector<std::vector<uint8_t>> reads{makeRead(0, 0, 0, 0, 4, false, true)};
  // The two threads make at most 150 + 20 calls, fewer than the 200 reads left after preparing, so
  // the queue cannot run dry and no read error disturbs the test.
  for (int i = 0; i < 200; ++i) reads.push_back(makeRead(0, 1, 0, 0, 4, false, true));
  engine.reads.assign(reads.begin(), reads.end());
  ASSERT_EQ(writer->PrepareLogHeader(), 1);
  writer->StartLogging();
  // Holds the thread back until the main thread is ready, so that their calls really overlap. The
  // scripted engine has no lock of its own and depends on the writer letting in one call at a
  // time.
  std::atomic<bool> go{false};
  std::thread ticks([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < 150; ++i) writer->UpdateLog();
  });
  go = true;
  for (int i = 0; i < 20; ++i) writer->UpdateLog();
  writer->StopLogging();
  // Ticks may still arrive after StopLogging. The file is examined once they have ended, so its
  // size can no longer change.
  ticks.join();
  LogFile f;
  std::string reason;
  ASSERT_TRUE(ReadLog((dir / "run.ZRL").string(), &f, &reason));
  // Whole banks only, however the two threads met.
  EXPECT_EQ((fs::file_size(dir / "run.ZRL") - kHeaderSize - kRecordSize) % (208 + 64), 0u);
}

// The aid from outside: a scenario with a renamed CSV log, then the
// reader's view of it, and a refused file.
TEST_F(RamLogTest, TheAidWritesAndReadsAScenario) {
  const char* aids = std::getenv("KZ_AIDS");
  if (!aids) GTEST_SKIP() << "KZ_AIDS not set";
  {
    // The inner block closes the file before the aid opens it. Each read is built with 8 channel
    // slots to match Max=8 in the scenario, as the slot count sets the distance between banks.
    std::ofstream reads(dir / "reads.bin", std::ios::binary);
    for (const auto& r : {makeRead(0, 0, 0, 0, 8, false, true), makeRead(0, 2, 0, 0, 8, false, true), makeRead(0x80, 1, 0, 5, 8, false, true)})
      reads.write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size()));
  }
  std::ofstream(dir / "run.CSV") << "old";
  // An empty entry between two semicolons is a free channel that keeps its place, so flag becomes
  // channel 2. SaveMode=1 together with the existing run.CSV leads to the name run_001.CSV.
  std::ofstream(dir / "scenario.ini") << "[RamLog]\nFolder=\nLog=run.CSV\nFormat=1\nSaveMode=1\n"
                                         "Channels=0x400000:2:data;;0x400008:0:flag\nMax=8\nReads=reads.bin\n";
  const auto runAid = [&](const std::string& args, int* status) { return aid(aids, args, status); };
  int status = -1;
  const std::string written = runAid("write " + (dir / "scenario.ini").string(), &status);
  EXPECT_EQ(status, 0) << written;
  // Three channels (the free one in the middle has an empty record).
  EXPECT_NE(written.find("file \"run_001.CSV\" bytes "), std::string::npos) << written;
  EXPECT_NE(written.find(" banks 3\n"), std::string::npos) << written;
  EXPECT_NE(written.find("| HEAD status(80), bank(01), over(00), rcms(05)\n"), std::string::npos) << written;
  EXPECT_NE(written.find("stopped \"run.CSV\""), std::string::npos) << written;
  const std::string read = runAid("read " + (dir / "run_001.CSV").string(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read.substr(0, read.find('\n')),
            "format csv version 2.1.0 channels 3 interval 1000 bank 16 start 0 layout plain order big samples 48");
  EXPECT_NE(read.find("channel 1 00000000 0 \"\"\n"), std::string::npos) << read;
  EXPECT_NE(read.find("channel 2 00400008 0 \"flag\"\n"), std::string::npos);
  // Sample 21 is bank 1, sample 5, and the three values differ in the channel byte.
  EXPECT_NE(read.find("sample 21 21000 valid 1 00010005 00010105 00010205\n"), std::string::npos) << read;
  // Sample 36 is sample 4 of the third bank, the last of the five that rcms 5 makes valid; sample
  // 47 lies beyond them. The bank part is 0 because that read numbers its banks from 0 again.
  EXPECT_NE(read.find("sample 36 36000 valid 1 00000004 00000104 00000204\n"), std::string::npos);
  EXPECT_NE(read.find("sample 47 47000 valid 0 "), std::string::npos);
  EXPECT_EQ(runAid("read " + (dir / "scenario.ini").string(), &status), "refused \"header\"\n");  // too short for a header
  EXPECT_EQ(status, 1);
  runAid("", &status);
  EXPECT_EQ(status, 2);
}

// The aid's logs against golden files of both forms: plain and stop-marked
// banks, both byte orders, a free channel between two set ones, a stop mask
// of 0 and of 0xFFFF, the run's end with rcms 5; beside each log the aid's
// transcripts of the write and of the read. KZ_UPDATE_GOLDEN=1 rewrites them.
TEST_F(RamLogTest, TheAidsLogsMatchTheirGoldenFiles) {
  const char* aids = std::getenv("KZ_AIDS");
  const char* data = std::getenv("KZ_TEST_DATA");
  if (!aids || !data) GTEST_SKIP() << "KZ_AIDS or KZ_TEST_DATA not set";
  const struct {
    const char* name;
    int format;
    bool stop, big;
  } table[] = {{"plain.ZRL", 0, false, true}, {"stop.ZRL", 0, true, false}, {"plain.CSV", 1, false, false},
               {"stop.CSV", 1, true, true}};
  int status = 0;
  const auto runAid = [&](const std::string& args) { return aid(aids, args, &status); };
  // When updating, the file is rewritten first and then compared like any other, so such a run
  // passes if the file could be written.
  const auto golden = [&](const std::string& name, const std::string& made) {
    const std::string path = std::string(data) + "/ramlog/" + name;
    if (std::getenv("KZ_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << made;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole logs, some of them binary;
    // the name is enough to find the file.
    EXPECT_TRUE(ss.str() == made) << name << " differs from its golden file";
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.name);
    {
      std::ofstream reads(dir / "reads.bin", std::ios::binary);
      for (const auto& r : {makeRead(0, 0, 0, 0, 3, c.stop, c.big), makeRead(0, 2, 0, 0, 3, c.stop, c.big, 0),
                            makeRead(0x80, 1, 0, 5, 3, c.stop, c.big, 0xFFFF, 2)})
        reads.write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size()));
    }
    std::ofstream(dir / "scenario.ini") << "[RamLog]\nFolder=\nLog=" << c.name << "\nFormat=" << c.format
                                         << "\nSaveMode=1\nChannels=0x400000:2:data;;0x400008:0:flag\nMax=3\nBigEndian="
                                         << (c.big ? 1 : 0) << "\nReads=reads.bin\n";
    // SaveMode=1 would give the log a numbered name if this one were taken, and the checks below
    // look for the plain name.
    fs::remove(dir / c.name);
    const std::string written = runAid("write " + (dir / "scenario.ini").string());
    EXPECT_EQ(status, 0) << written;
    golden(std::string(c.name) + ".write", written);
    const std::string log = bytes(c.name);
    golden(c.name, log);
    golden(std::string(c.name) + ".read", runAid("read " + (dir / c.name).string()));
  }
}

}  // namespace ramlogtest
