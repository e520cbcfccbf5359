// The viewer's log over logs the real writer makes: the golden forms load
// with their counts, times and picked values; the reader's refusals and
// limits; a split log under one index; the search across files; the export
// read back; the viewer list of a log's related files.
#include "fixture.h"

namespace ramlenstest {

// The eight rows cover every combination of format, stop layout and byte order, with 0, 1, 3 and 8
// channels spread over them. The expected values follow from the pattern the fixture stores, so a
// mistake in address picking or byte order shows up as a wrong number.
TEST_F(RamLensTest, GoldenLogsLoadWithTheirCountsTimesAndPickedValues) {
  struct Case { int format; bool stop, big; int n; } table[] = {
      {0, false, true, 0}, {0, false, false, 1}, {0, true, true, 8}, {0, true, false, 3},
      {1, false, true, 1}, {1, false, false, 8}, {1, true, true, 0}, {1, true, false, 3}};
  for (const Case& c : table) {
    SCOPED_TRACE(std::to_string(c.format) + (c.stop ? " stop " : " plain ") + (c.big ? "big " : "little ") + std::to_string(c.n));
    channels(c.n);
    // The name encodes the row, so the logs of one run don't overwrite each other: raw, plain,
    // big-endian with no channel becomes g0010.ZRL.
    const std::string name = std::string("g") + std::to_string(c.format) + std::to_string(c.stop) + std::to_string(c.big) +
                             std::to_string(c.n) + (c.format ? ".CSV" : ".ZRL");
    ASSERT_EQ(write(c.format, c.stop, c.big, name).size(), 1u);
    Log log;
    std::string reason;
    ASSERT_TRUE(log.Open((dir / name).string(), &reason)) << reason;
    EXPECT_EQ(log.Layout().csv, c.format);
    EXPECT_EQ(log.Layout().stopMarked, int(c.stop));
    EXPECT_EQ(log.Layout().bigEndian, int(c.big));
    ASSERT_EQ(log.Channels(), c.n);
    // The fixture's reads carry 1 + 2 + 2 banks of 16 samples, which makes 80 even when there are
    // no channels.
    ASSERT_EQ(log.Samples(), 80u);
    EXPECT_TRUE(log.Note().empty()) << log.Note();
    // Sample 0 lies in the lost bank, 16 is the first one after it, 39 carries the operation event
    // and 79 is the last.
    for (uint64_t k : {0ull, 16ull, 39ull, 79ull}) {
      const ramlens::Sample s = log.At(k);
      EXPECT_EQ(s.time, k * 1000);
      // The whole of bank 0 counts as lost, so validity changes exactly at sample 16, while times
      // go on without a gap.
      EXPECT_EQ(s.valid, k >= 16 ? 1 : 0) << k;
      // A plain log has no stop information; -1 keeps that apart from 0, which means recorded but
      // not set.
      EXPECT_EQ(s.stop, c.stop ? 0 : -1);
      // The fixture sets this bit in sample 7 of bank 2, and 2 * 16 + 7 = 39.
      EXPECT_EQ(s.events, k == 39 ? 0x0004 : 0);
      // Sample 39 gives bank 2 and sample 7, so channel 0 must read 0x00020007.
      const uint32_t bank = uint32_t(k / 16), sample = uint32_t(k % 16);
      ASSERT_EQ(s.values.size(), size_t(c.n));
      // Word (bank << 16 | channel << 8 | sample) in the target's order.
      if (c.n > 0) { EXPECT_EQ(s.values[0], bank << 16 | sample); }
      // The second stored byte: bank's low byte (big) or the channel (little).
      if (c.n > 1) { EXPECT_EQ(s.values[1], c.big ? bank : 1u); }
      // The halfword at 2: the low half (big) or the high half (little).
      if (c.n > 2) { EXPECT_EQ(s.values[2], c.big ? (2u << 8 | sample) : bank); }
      // A word channel past the three special forms: at sample 39 it must read 0x00020707, in
      // either byte order.
      if (c.n > 7) { EXPECT_EQ(s.values[7], bank << 16 | 7u << 8 | sample); }
    }
  }
}

// Each row patches one spot of a good raw header and states the refusal reason, or the version
// that must be reported when the log is accepted.
TEST_F(RamLensTest, DamagedHeadersAreRefusedAndOldVersionsRead) {
  channels(1);
  write(0, false, true, "base.ZRL");
  const std::string base = slurp(dir / "base.ZRL");
  // The strings are built with an explicit length because they hold zero bytes, at which a plain
  // literal would end. Bytes 128 to 130 are major, minor and revision: 2.1.1, 2.2.0 and 3.0.0 are
  // refused as too new, 2.0.5 is kept as it is, and 1.9.9 is accepted but reported as 2.1.0. A
  // channel count of 9 is refused, while the golden test loads 8.
  struct Case { size_t at; std::string bytes; const char* reason; int minor, revision; } table[] = {
      {20, std::string(1, char(base[20] ^ 0x20)), "notice", 0, 0},
      {128, std::string("\x03\x00\x00", 3), "version", 0, 0},
      {128, std::string("\x02\x02\x00", 3), "version", 0, 0},
      {128, std::string("\x02\x01\x01", 3), "version", 0, 0},
      {128, std::string("\x01\x09\x09", 3), nullptr, 1, 0},
      {128, std::string("\x02\x00\x05", 3), nullptr, 0, 5},
      {144, std::string("\0\0\0\x09", 4), "channels", 0, 0},
      {256 + 4, std::string("\0\0\0\x03", 4), "channels", 0, 0},
      {255, "", "header", 0, 0},  // cut to 255 bytes
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::to_string(c.at) + " " + (c.reason ? c.reason : "accepted"));
    // An empty patch means a cut: the file ends at the offset, here one byte short of the 256-byte
    // fixed header.
    std::string bytes = c.bytes.empty() ? base.substr(0, c.at) : base;
    // The patch replaces as many bytes as it has, so later header fields keep their offsets. After
    // a cut it replaces nothing, and the min keeps the position inside the string.
    bytes.replace(std::min(c.at, bytes.size()), c.bytes.size(), c.bytes);
    put(dir / "x.ZRL", bytes);
    Log log;
    std::string reason;
    EXPECT_EQ(log.Open((dir / "x.ZRL").string(), &reason), c.reason == nullptr) << reason;
    if (c.reason) {
      EXPECT_EQ(reason, c.reason);
      // A refusal must also leave the log closed, not half loaded.
      EXPECT_FALSE(log.IsOpen());
    } else {
      EXPECT_EQ(log.Layout().major, 2);
      EXPECT_EQ(log.Layout().minor, c.minor);
      EXPECT_EQ(log.Layout().revision, c.revision);
      EXPECT_EQ(log.Samples(), 80u);
    }
  }
  // The same checks on a CSV log's line 2.
  channels(1);
  write(1, false, true, "base.CSV");
  const std::string csv = slurp(dir / "base.CSV");
  const size_t line2 = csv.find("\r\n") + 2;
  // Old and new texts have equal length. The notice row changes the case of a single letter, so
  // the comparison has to be case-sensitive.
  struct CsvCase { const char* from; const char* to; const char* reason; } csvTable[] = {
      {"02,01,00", "03,00,00", "version"}, {"02,01,00", "01,09,09", nullptr}, {"00000001,01", "00000009,01", "channels"},
      {"RAM Logger CSV DATA KZ", "RAM Logger CSV DATA kZ", "notice"}};
  for (const CsvCase& c : csvTable) {
    SCOPED_TRACE(c.to);
    std::string bytes = csv;
    // The notice pattern, known by its first letter R, is the one searched from the start of the
    // file.
    const size_t at = bytes.find(c.from, c.from[0] == 'R' ? 0 : line2);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, strlen(c.from), c.to);
    put(dir / "x.CSV", bytes);
    Log log;
    std::string reason;
    EXPECT_EQ(log.Open((dir / "x.CSV").string(), &reason), c.reason == nullptr) << reason;
    if (c.reason) { EXPECT_EQ(reason, c.reason); }
  }
}

// A damaged tail does not refuse a log: the samples before the damage stay readable. A raw log
// drops an incomplete bank silently, while a CSV log with a malformed line also leaves a note.
TEST_F(RamLensTest, IncompleteBanksAndShortLinesEndTheSamples) {
  channels(1);
  write(0, true, true, "r.ZRL");
  write(1, false, false, "c.CSV");
  const std::string raw = slurp(dir / "r.ZRL"), csv = slurp(dir / "c.CSV");
  // With one channel the raw header is 256 + 128 = 384 bytes, and a bank of the stop layout is 244
  // + 64 = 308.
  const size_t dataStart = 256 + 128, bank = 244 + 64;
  // A data line is 33 characters plus 9 for the channel. Counting 80 such lines back from the end
  // finds the first one without knowing how long the CSV header is.
  const size_t line = 33 + 9, csvData = csv.size() - 80 * line;
  std::string bad = csv;
  bad.erase(csvData + 20 * line + 5, 1);  // sample 20 one character short
  const size_t line2 = csv.find("\r\n") + 2;
  std::string shortHead = csv;
  // Six characters, the last two fields, are removed and the line break stays, so the header line
  // is shorter but the lines below it don't move.
  shortHead.erase(shortHead.find(",00,01\r\n", line2), 6);  // word 148 and byte 152 missing
  // One missing byte costs the whole last bank, 80 - 16 = 64 samples. The broken CSV line is
  // sample 20, so samples 0 to 19 remain and the good lines after it are not used.
  struct Case { const char* name; std::string bytes; uint64_t samples; bool note; } table[] = {
      {"last.ZRL", raw.substr(0, raw.size() - 1), 64, false},
      {"none.ZRL", raw.substr(0, dataStart + bank - 1), 0, false},
      {"head.ZRL", raw.substr(0, dataStart), 0, false},
      {"line.CSV", bad, 20, true},
      {"short.CSV", shortHead, 80, false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    put(dir / c.name, c.bytes);
    Log log;
    std::string reason;
    ASSERT_TRUE(log.Open((dir / c.name).string(), &reason)) << reason;
    EXPECT_EQ(log.Samples(), c.samples);
    EXPECT_EQ(!log.Note().empty(), c.note) << log.Note();
  }
  // Missing fields read 0: little-endian values and the older 16-bit layout.
  Log log;
  std::string reason;
  // This reopens the file that the last row of the loop wrote.
  ASSERT_TRUE(log.Open((dir / "short.CSV").string(), &reason));
  EXPECT_EQ(log.Layout().bigEndian, 0);
  EXPECT_EQ(log.Layout().wide, 0);
  EXPECT_EQ(log.Bits(0), 16);
  // A 16-bit value at address & 2 = 0: the low half of the word.
  EXPECT_EQ(log.At(17).values[0], 0x0001u);
}

// Samples are numbered through all files of the set, so a caller of At needn't know which file
// holds one.
TEST_F(RamLensTest, ASplitLogIsOneIndexContinuingAtEachStartValue) {
  channels(1);
  // Two plain banks per file: header 384, banks of 272.
  const std::vector<std::string> files = write(0, false, true, "s.ZRL", 384 + 2 * 272);
  ASSERT_GE(files.size(), 2u);
  Log log;
  std::string reason;
  ASSERT_TRUE(log.Open((dir / "s.ZRL").string(), &reason)) << reason;
  ASSERT_EQ(log.Files().size(), files.size());
  EXPECT_EQ(log.Samples(), 80u);
  // The start time of each further file must equal its first index times the interval of 1000, or
  // times would jump at the file boundary.
  for (size_t i = 1; i < log.Files().size(); ++i) EXPECT_EQ(log.Files()[i].start, log.Files()[i].first * 1000);
  // Every sample is read, so both sides of each boundary, such as 31 and 32, are compared.
  for (uint64_t k = 0; k < 80; ++k) {
    const ramlens::Sample s = log.At(k);
    ASSERT_EQ(s.time, k * 1000) << k;
    ASSERT_EQ(s.values[0], uint32_t(k / 16) << 16 | uint32_t(k % 16)) << k;
  }
  // A time between two samples gives the later one: 40500 lies between 40000 and 41000, hence 41.
  EXPECT_EQ(log.IndexAtTime(40500), 41u);
  // A gap ends the set: without #01 only the first file is read.
  fs::rename(dir / "s#01.ZRL", dir / "gap.ZRL");
  // Opening again on the same object replaces the earlier set.
  ASSERT_TRUE(log.Open((dir / "s.ZRL").string(), &reason));
  EXPECT_EQ(log.Files().size(), 1u);
}

TEST_F(RamLensTest, AGrowingLogShowsItsBanksOfTheOpeningAndACutOneIsNoticed) {
  channels(1);
  write(0, false, true, "grow.ZRL");
  write(0, false, true, "more.ZRL");
  const std::string more = slurp(dir / "more.ZRL");
  Log log;
  std::string reason;
  ASSERT_TRUE(log.Open((dir / "grow.ZRL").string(), &reason)) << reason;
  // The writer appends two more banks: the open log keeps its 80 samples.
  {
    std::ofstream out(dir / "grow.ZRL", std::ios::binary | std::ios::app);
    // The last 2 * 272 bytes of an equal log are two complete banks, so the grown file would hold
    // 112 samples if it were opened now.
    out << more.substr(more.size() - 2 * 272);
  }
  EXPECT_FALSE(log.Shrunk());
  EXPECT_EQ(log.Samples(), 80u);
  // Sample 79 is still sample 15 of bank 4, read correctly after the file has grown.
  EXPECT_EQ(log.At(79).values[0], 0x0004000Fu);
  // A new run truncates the file in place; a file replaced under the name is no cut.
  fs::rename(dir / "more.ZRL", dir / "other.ZRL");
  Log replaced;
  ASSERT_TRUE(replaced.Open((dir / "other.ZRL").string(), &reason));
  put(dir / "moved.ZRL", "");
  fs::rename(dir / "moved.ZRL", dir / "other.ZRL");
  // The name now leads to an empty file, but the rename left the opened one whole, so the size
  // found under the name alone must not decide.
  EXPECT_FALSE(replaced.Shrunk());
  // Here the opened file itself is cut, to 300 bytes, which is less than its 384-byte header.
  fs::resize_file(dir / "grow.ZRL", 300);
  EXPECT_TRUE(log.Shrunk());
}

TEST_F(RamLensTest, SearchGoesAcrossFilesAndSkipsInvalidSamples) {
  channels(2);
  for (int format : {0, 1}) {
    SCOPED_TRACE(format);
    const std::string name = format ? "f.CSV" : "f.ZRL";
    // The raw limit is a two-channel header of 512 bytes plus two banks of 336, so some raw hits
    // lie in a later file. The CSV log is written unsplit and must give the same hits.
    const std::vector<std::string> files = write(format, false, true, name, format ? 0 : 384 + 128 + 2 * 336);
    Log log;
    std::string reason;
    ASSERT_TRUE(log.Open((dir / name).string(), &reason)) << reason;
    if (!format) { EXPECT_GE(log.Files().size(), 2u); }
    ramlens::Match bits;
    // The leftmost character is the highest bit. Ones in bits 17 and 16 ask for bank 3 and the low
    // byte asks for sample 2, so the hit is 3 * 16 + 2 = 50.
    ASSERT_TRUE(ramlens::PatternMatch("xxxxxxxxxxxxxx11xxxxxxxx00000010", 0, 32, &bits));
    ramlens::Match bad;
    // A pattern needs exactly as many characters as the channel has bits, and none other than 0, 1
    // and x.
    EXPECT_FALSE(ramlens::PatternMatch("x1", 0, 32, &bad));
    EXPECT_FALSE(ramlens::PatternMatch(std::string(31, 'x') + "2", 0, 32, &bad));
    // The search starts beside the given sample and leaves it out: -1 forward includes sample 0,
    // 80 backward includes 79, and 19 backward does not find 19 again. The value 5 and the data
    // event at sample 1 exist, but in the lost bank, so neither is a hit.
    struct Case { const char* what; ramlens::Match m; int64_t from; bool forward; int64_t hit; } table[] = {
        {"invalid value", ramlens::ValueMatch(0, 32, 0x00000005), -1, true, ramlens::kNoSample},
        {"value", ramlens::ValueMatch(0, 32, 0x00010003), -1, true, 19},
        {"next file", ramlens::ValueMatch(0, 32, 0x00030000), 0, true, 48},
        {"previous", ramlens::ValueMatch(0, 32, 0x00010003), 80, false, 19},
        {"not before", ramlens::ValueMatch(0, 32, 0x00010003), 19, false, ramlens::kNoSample},
        {"byte", ramlens::ValueMatch(1, 8, 4), 0, true, 64},
        {"bits", bits, -1, true, 50},
        {"bits after", bits, 50, true, ramlens::kNoSample},
        {"data 1", ramlens::EventMatch(false, 1), -1, true, 73},
        {"data 1 back", ramlens::EventMatch(false, 1), 73, false, ramlens::kNoSample},
        {"op 3 back", ramlens::EventMatch(true, 3), 73, false, 39},
        {"op 2", ramlens::EventMatch(true, 2), -1, true, ramlens::kNoSample},
    };
    for (const Case& c : table) EXPECT_EQ(log.Find(c.m, c.from, c.forward), c.hit) << c.what;
  }
}

TEST_F(RamLensTest, ExportedRangesReadBackAndLeaveTheLogAlone) {
  channels(3);
  // The lowest bit of form picks plain big-endian or stop little-endian, the next one raw or CSV.
  // Form 0 is also split, after two banks of 400 bytes.
  for (int form = 0; form < 4; ++form) {
    SCOPED_TRACE(form);
    const std::string name = "e" + std::to_string(form) + (form < 2 ? ".ZRL" : ".CSV");
    write(form / 2, form % 2 == 1, form % 2 == 0, name, form == 0 ? 256 + 3 * 128 + 2 * 400 : 0);
    const std::string before = slurp(dir / name);
    Log log;
    std::string reason;
    ASSERT_TRUE(log.Open((dir / name).string(), &reason)) << reason;
    uint64_t written = 0;
    const fs::path out = dir / ("out" + std::to_string(form) + ".CSV");
    // Both ends belong to the range: 10000 to 40000 is samples 10 to 40, 31 in all. It takes in
    // lost samples, the event at 39 and, in form 0, the file boundary at 32.
    ASSERT_TRUE(log.Export(10000, 40000, out.string(), &written, &reason)) << reason;
    EXPECT_EQ(written, 31u);
    EXPECT_EQ(slurp(dir / name), before);
    Log back;
    ASSERT_TRUE(back.Open(out.string(), &reason)) << reason;
    ramlog::LogFile shared;
    // The shared reader reads the export too, so the file doesn't merely suit the viewer that
    // wrote it.
    ASSERT_TRUE(ramlog::ReadLog(out.string(), &shared, &reason)) << reason;
    ASSERT_EQ(back.Samples(), 31u);
    ASSERT_EQ(shared.samples, 31u);
    EXPECT_EQ(back.Layout().stopMarked, log.Layout().stopMarked);
    for (uint64_t k = 0; k < 31; ++k) {
      // Sample k of the export is sample k + 10 of the log. Times are compared unshifted, so the
      // export must keep the original ones.
      const ramlens::Sample a = log.At(k + 10), b = back.At(k);
      EXPECT_EQ(b.time, a.time);
      EXPECT_EQ(b.valid, a.valid);
      EXPECT_EQ(b.stop, a.stop);
      EXPECT_EQ(b.run, a.run);
      EXPECT_EQ(b.events, a.events);
      EXPECT_EQ(b.values, a.values) << k;
    }
    // Never over a file of the open log, and nothing left behind.
    EXPECT_FALSE(log.Export(0, 1000, (dir / name).string(), &written, &reason));
    EXPECT_EQ(reason, "open file");
    // The last sample is at 79000, so this range is empty; it must fail without creating a file.
    EXPECT_FALSE(log.Export(900000, 999000, (dir / "none.CSV").string(), &written, &reason));
    EXPECT_FALSE(fs::exists(dir / "none.CSV"));
    EXPECT_EQ(slurp(dir / name), before);
  }
}

// The files are empty, so the list has to come from names alone. It ends each run of numbers at
// the first gap: #04 is left out without #03, and _004 without _003.
TEST_F(RamLensTest, RelatedFilesFollowTheViewerListOrder) {
  for (const char* n : {"run.ZRL", "run#01.ZRL", "run#02.ZRL", "run_001.ZRL", "run_001#01.ZRL", "run_002.ZRL", "run#04.ZRL",
                        "run_004.ZRL", "other.ZRL"})
    put(dir / n, "");
  const std::string d = dir.string() + "/";
  const std::vector<std::string> want = {d + "run.ZRL", d + "run#01.ZRL", d + "run#02.ZRL", d + "run_001.ZRL",
                                         d + "run_001#01.ZRL", d + "run_002.ZRL"};
  // The same list must come back whether it is asked from the first file, a continuation or a
  // numbered later log.
  for (const char* from : {"run.ZRL", "run#02.ZRL", "run_001#01.ZRL"}) EXPECT_EQ(ramlens::RelatedFiles(d + from), want) << from;
  fs::remove(dir / "run.ZRL");
  // A missing first file does not empty the list; it then begins with the continuation #01.
  EXPECT_EQ(ramlens::RelatedFiles(d + "run_002.ZRL").front(), d + "run#01.ZRL");
}

}  // namespace ramlenstest
