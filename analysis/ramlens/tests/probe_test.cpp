// The viewer from outside: rlprobe drives the real window over a split log
// the writer made (open, samples, the cursor and the view, searches that
// hit or keep the cursor, the related files, an export opened again, a
// refused file), and bin/ramlens refuses bad use.
#include <algorithm>
#include <cstring>

#include "fixture.h"
#include "kztest/kill_at.h"
#include "kztest/small_disk.h"
#include "kztest/tool_run.h"

namespace ramlenstest {

// The transcript is compared as a whole, so the order of the commands matters: each search starts
// at the cursor the previous command left.
TEST_F(RamLensTest, TheProbeDrivesTheWindowOverASplitLog) {
  channels(3);
  // A header of 640 bytes plus two banks of 400 per file splits the five banks into 2 + 2 + 1.
  ASSERT_EQ(write(0, false, true, "p.ZRL", 256 + 3 * 128 + 2 * 400).size(), 3u);
  // A copy under a numbered name gives the related list an entry beyond the split files.
  put(dir / "p_001.ZRL", slurp(dir / "p.ZRL"));
  std::string bad = slurp(dir / "p.ZRL");
  // Changing one byte of the notice makes the file refused for a known reason.
  bad[21] = char(bad[21] ^ 0x20);
  put(dir / "bad.ZRL", bad);
  put(dir / "script.txt",
      "open p.ZRL\n"
      "sample 16\n"
      "sample 79\n"
      "cursor\n"
      "find value 0 00030000 next\n"
      "cursor\n"
      "find value 0 00000005 prev\n"
      "cursor\n"
      "find bits 2 xxxxxx1000000001 prev\n"
      "find event data 1 next\n"
      "find event data 1 prev\n"
      "goto 64500\n"
      "cursor\n"
      "files\n"
      "export 10000 12000 out.CSV\n"
      "open out.CSV\n"
      "sample 2\n"
      "open bad.ZRL\n"
      "cursor\n");
  kztest::RunOptions o;
  o.env = {"QT_QPA_PLATFORM=offscreen"};
  o.cwd = dir;
  const kztest::RunResult r = kztest::run({kztest::aid_path("rlprobe"), "--lang", "en", "script.txt"}, o);
  // The refused open near the end makes the status 1, although the commands after it still run.
  EXPECT_EQ(r.status, 1) << r.err;
  // The search for 5 finds nothing because sample 5 lies in the lost bank, and the cursor stays at
  // 48. The bit pattern wants 0x0201 in the halfword, that is sample 1 of a bank, and the nearest
  // before 48 is 33. Time 64500 moves to sample 65. In the export, sample 2 is the old sample 12,
  // still marked invalid. After the refused file there is no log, so no cursor either.
  EXPECT_EQ(r.out,
            "> open p.ZRL\n"
            "log format raw layout plain order big version 2.1.0 channels 3 interval 1000 files 3 samples 80\n"
            "file 0 \"p.ZRL\" samples 32 start 0\n"
            "file 1 \"p#01.ZRL\" samples 32 start 32000\n"
            "file 2 \"p#02.ZRL\" samples 16 start 64000\n"
            "channel 0 00400000 32 \"data\"\n"
            "channel 1 00400011 8 \"\"\n"
            "channel 2 00400022 16 \"\"\n"
            "> sample 16\n"
            "sample 16 16000 valid 1 stop - run - events 0000 values 00010000 01 0200\n"
            "> sample 79\n"
            "sample 79 79000 valid 1 stop - run - events 0000 values 0004000F 04 020F\n"
            "> cursor\n"
            "cursor 0 0\n"
            "> find value 0 00030000 next\n"
            "hit 48 48000\n"
            "> cursor\n"
            "cursor 48 48000\n"
            "> find value 0 00000005 prev\n"
            "none\n"
            "> cursor\n"
            "cursor 48 48000\n"
            "> find bits 2 xxxxxx1000000001 prev\n"
            "hit 33 33000\n"
            "> find event data 1 next\n"
            "hit 73 73000\n"
            "> find event data 1 prev\n"
            "none\n"
            "> goto 64500\n"
            "> cursor\n"
            "cursor 65 65000\n"
            "> files\n"
            "related \"p.ZRL\"\n"
            "related \"p#01.ZRL\"\n"
            "related \"p#02.ZRL\"\n"
            "related \"p_001.ZRL\"\n"
            "> export 10000 12000 out.CSV\n"
            "wrote \"out.CSV\" samples 3\n"
            "> open out.CSV\n"
            "log format csv layout plain order big version 2.1.0 channels 3 interval 1000 files 1 samples 3\n"
            "file 0 \"out.CSV\" samples 3 start 0\n"
            "channel 0 00400000 32 \"data\"\n"
            "channel 1 00400011 8 \"\"\n"
            "channel 2 00400022 16 \"\"\n"
            "> sample 2\n"
            "sample 2 12000 valid 0 stop - run - events 0000 values 0000000C 00 020C\n"
            "> open bad.ZRL\n"
            "box \"The file bad.ZRL cannot be read as a RAM checker log: the maker's notice does not match\"\n"
            "refused \"notice\"\n"
            "failed \"refused\"\n"
            "> cursor\n"
            "cursor none\n");
  // Bad use: status 2 and a message, for both programs.
  const kztest::RunResult usage = kztest::run({kztest::aid_path("rlprobe"), "--lang", "de", "x"}, o);
  EXPECT_EQ(usage.status, 2);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix of
  // the message.
  EXPECT_EQ(usage.err.rfind("rlprobe: ", 0), 0u) << usage.err;
  const kztest::RunResult many = kztest::run({kztest::tool_path("ramlens"), "a", "b"}, o);
  EXPECT_EQ(many.status, 2);
  EXPECT_EQ(many.err.rfind("ramlens: ", 0), 0u) << many.err;
}

// Two separate processes share one settings directory, so what the second one lists at its start
// must have been stored by the first.
TEST_F(RamLensTest, RecentFilesPersistAndDroppedLogsOpen) {
  channels(1);
  write(0, false, true, "p.ZRL");
  put(dir / "q.ZRL", slurp(dir / "p.ZRL"));
  // Opening p and q twice each must leave one entry per file, the latest first.
  put(dir / "first.txt", "open p.ZRL\nopen q.ZRL\nopen p.ZRL\nopen q.ZRL\nrecent\n");
  // The list is printed before anything is opened, so it cannot come from this run.
  put(dir / "second.txt", "recent\ndrop p.ZRL\nkey end\ncursor\nkey left\ncursor\nkey home\ncursor\ndrop none.ZRL\n");
  kztest::RunOptions o;
  // The settings go under the test's own directory, which SetUp clears, so entries of the user or
  // of earlier runs don't mix in.
  o.env = {"QT_QPA_PLATFORM=offscreen", "KZSUITE_REGISTRY=" + (dir / "registry").string()};
  o.cwd = dir;
  const kztest::RunResult first = kztest::run({kztest::aid_path("rlprobe"), "--lang", "en", "first.txt"}, o);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("> recent\nrecent \"q.ZRL\"\nrecent \"p.ZRL\"\n"), std::string::npos) << first.out;
  const kztest::RunResult second = kztest::run({kztest::aid_path("rlprobe"), "--lang", "en", "second.txt"}, o);
  // A refused drop shows its box and leaves the window empty but, unlike a refused open command,
  // does not make the status 1.
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out,
            "> recent\nrecent \"q.ZRL\"\nrecent \"p.ZRL\"\n"
            "> drop p.ZRL\nopened \"p.ZRL\"\n"
            "> key end\n> cursor\ncursor 79 79000\n"
            "> key left\n> cursor\ncursor 78 78000\n"
            "> key home\n> cursor\ncursor 0 0\n"
            "> drop none.ZRL\n"
            "box \"The file " + (dir / "none.ZRL").string() + " cannot be read as a RAM checker log: the file cannot be opened\"\n"
            "empty\n");
}

// "view FIRST LAST" of a transcript, in order.
std::vector<std::pair<uint64_t, uint64_t>> views(const std::string& out) {
  std::vector<std::pair<uint64_t, uint64_t>> v;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    unsigned long long a = 0, b = 0;
    // Both numbers must be read for a line to count. The echoed commands start with "> " and
    // therefore don't match.
    if (std::sscanf(line.c_str(), "view %llu %llu", &a, &b) == 2) v.push_back({a, b});
  }
  return v;
}

// The views are compared with each other rather than with fixed numbers, because how many samples
// fit depends on the width of the window.
TEST_F(RamLensTest, ZoomAndMovesKeepTheCursorInView) {
  channels(1);
  engine.name = "long.ZRL";
  std::vector<std::vector<uint8_t>> reads = {makeRead(0, 0, 0, 0, engine.max, false, true)};
  // Forty reads of two banks give 40 * 2 * 16 = 1280 samples. No bank is lost here, so sample 3 of
  // bank 0 can be found later.
  for (int i = 0; i < 40; ++i) reads.push_back(makeRead(0, 2, 0, 0, engine.max, false, true, 0, 2 * i));
  ASSERT_EQ(WriteLog(dir.string(), engine, reads).size(), 1u);
  put(dir / "script.txt",
      "open long.ZRL\nview\nzoom in\nview\ngoto 1000000\ncursor\nview\nzoom out\nzoom out\nview\nkey end\nview\n"
      "find value 0 00000003 prev\nview\n");
  kztest::RunOptions o;
  o.env = {"QT_QPA_PLATFORM=offscreen"};
  o.cwd = dir;
  const kztest::RunResult r = kztest::run({kztest::aid_path("rlprobe"), "script.txt"}, o);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto v = views(r.out);
  // One view each: at the start, after zooming in, after the goto, after zooming out twice, after
  // the end key and after the search.
  ASSERT_EQ(v.size(), 6u) << r.out;
  // Both ends of a view are shown samples, hence the 1.
  const uint64_t shown = v[0].second - v[0].first + 1;
  EXPECT_EQ(v[0].first, 0u);
  // The log must be longer than the view, or the later moves would have no need to scroll.
  EXPECT_LT(shown, 1280u);
  // Twice the pixels a sample: half the samples, give or take the edge.
  const uint64_t zoomed = v[1].second - v[1].first + 1;
  EXPECT_LE(zoomed, shown / 2 + 1);
  // The 1 stands on the left because the numbers are unsigned; subtracting it on the right could
  // wrap. With 100 samples shown, 49 to 51 pass.
  EXPECT_GE(zoomed + 1, shown / 2);
  EXPECT_NE(r.out.find("cursor 1000 1000000\n"), std::string::npos);
  // Sample 1000 must be in view right after the goto and also after the two zoom steps around it.
  for (size_t i : {2u, 3u}) EXPECT_TRUE(v[i].first <= 1000 && 1000 <= v[i].second) << v[i].first << " " << v[i].second;
  // The end key puts the last sample, 1279, at the right end of the view.
  EXPECT_EQ(v[4].second, 1279u);
  // Back to sample 3 of the first bank: the view follows.
  EXPECT_NE(r.out.find("hit 3 3000\n"), std::string::npos) << r.out;
  // The hit lies far to the left of the view left by the end key, so the search itself has to
  // scroll.
  EXPECT_TRUE(v[5].first <= 3 && 3 <= v[5].second);
}

// The window over a log, its find and its export dialog pictured in both
// languages (kept in KZ_SHOTS when it is set); a refused file's box speaks
// the chosen language.
TEST_F(RamLensTest, TheWindowAndItsDialogsArePicturedInBothLanguages) {
  channels(3);
  ASSERT_EQ(write(0, false, true, "p.ZRL").size(), 1u);
  put(dir / "none.ZRL", "not a log");
  const std::string keep = kztest::env_or_empty("KZ_SHOTS");
  for (const std::string lang : {"en", "ja"}) {
    // The refused file comes last, after the pictures are taken, because it leaves the window
    // empty.
    put(dir / "script.txt",
        "open p.ZRL\ngoto 39000\nshot chart-" + lang + ".png\nshot find-" + lang + ".png find\nshot export-" + lang +
            ".png export\nopen none.ZRL\n");
    kztest::RunOptions o;
    // With a display the pictures come from the real xcb platform; without one the test still runs
    // offscreen.
    o.env = {"QT_QPA_PLATFORM=" + std::string(kztest::env_or_empty("DISPLAY").empty() ? "offscreen" : "xcb")};
    o.cwd = dir;
    const kztest::RunResult r = kztest::run({kztest::aid_path("rlprobe"), "--lang", lang, "script.txt"}, o);
    EXPECT_EQ(r.status, 1) << r.err;  // the refused file
    const size_t box = r.out.find("box \"");
    ASSERT_NE(box, std::string::npos) << r.out;
    // English boxes are ASCII; the Japanese one is not.
    const std::string text = r.out.substr(box, r.out.find('\n', box) - box);
    // A byte with its top bit set is not ASCII, so one such byte is enough to tell the Japanese
    // text from the English.
    EXPECT_EQ(std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; }), lang == "ja") << text;
    for (const std::string shot : {"chart-", "find-", "export-"}) {
      const fs::path png = dir / (shot + lang + ".png");
      ASSERT_TRUE(fs::exists(png)) << png << r.out;
      // Existence alone would let an empty or broken picture pass; the size is a coarse check that
      // something was drawn.
      EXPECT_GT(fs::file_size(png), 1000u) << png;
      // The language is part of the name, so the second round doesn't overwrite the pictures of
      // the first.
      if (!keep.empty()) fs::copy_file(png, fs::path(keep) / ("ramlens-" + shot + lang + ".png"), fs::copy_options::overwrite_existing);
    }
  }
}

}  // namespace ramlenstest

namespace ramlenstest {

// An export onto a full disk (a small tmpfs) is named with its cause, and
// the earlier file of that name stays whole, with nothing left beside it.
TEST_F(RamLensTest, AnExportOntoAFullDiskNamesTheFileAndKeepsTheOldOne) {
  channels(3);
  write(0, false, true, "p.ZRL");
  const fs::path disk = dir / "disk";
  fs::create_directories(disk);
  kztest::SmallDisk small;
  // Mounting may not be permitted where the tests run; the test is then skipped with the system's
  // reason instead of failing.
  if (!small.mount(disk.string(), 64 * 1024)) GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  // The old export must be written before the disk is filled, since afterwards there is no room
  // for it.
  put(disk / "out.CSV", "the old export\n");
  ASSERT_TRUE(small.fill(0));
  put(dir / "script.txt", "open p.ZRL\nexport 0 80000 disk/out.CSV\n");
  kztest::RunOptions o;
  o.env = {"QT_QPA_PLATFORM=offscreen"};
  o.cwd = dir;
  const kztest::RunResult r = kztest::run({kztest::aid_path("rlprobe"), "--lang", "en", "script.txt"}, o);
  EXPECT_EQ(r.status, 1) << r.err;
  // The box must carry the path as it was given and the system's own text for the cause, not just
  // a general failure.
  EXPECT_NE(r.out.find("> export 0 80000 disk/out.CSV\nbox \"The export failed: the file disk/out.CSV cannot be "
                       "written (No space left on device); an earlier file of that name is kept\"\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(slurp(disk / "out.CSV"), "the old export\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(disk)) names.push_back(e.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  // The filler belongs to the test; a third name here would be a temporary file the failed export
  // left behind.
  EXPECT_EQ(names, (std::vector<std::string>{".filler", "out.CSV"}));
}

// Exports killed at their first write (of the file or of a temporary
// beside it): the file of the name is the old one or a whole new one,
// never a part, and the next export removes what the killed ones left.
TEST_F(RamLensTest, AKilledExportLeavesTheOldFileAndTheNextOneCleansUp) {
  // A long log: about 13,000 samples, their export some hundreds of KB.
  channels(3);
  engine.name = "long.ZRL";
  std::vector<std::vector<uint8_t>> reads = {makeRead(0, 0, 0, 0, engine.max, false, true)};
  // 400 reads of two banks make 12,800 samples, enough for the export to take a while and give the
  // kill a chance to land inside it.
  for (int i = 0; i < 400; ++i) reads.push_back(makeRead(0, 2, 0, 0, engine.max, false, true, 0, 2 * i));
  ASSERT_EQ(WriteLog(dir.string(), engine, reads).size(), 1u);
  put(dir / "out.CSV", "the old export\n");
  // The end lies far past the last sample at 12799000, so the export covers the whole log.
  put(dir / "script.txt", "open long.ZRL\nexport 0 99999999 out.CSV\n");
  kztest::RunOptions o;
  o.env = {"QT_QPA_PLATFORM=offscreen"};
  o.cwd = dir;
  int caught = 0;
  std::string whole;
  for (int round = 0; round < 10; ++round) {
    // The watch is set up before the process starts, so that its first write cannot be missed.
    kztest::KillAt at(dir.string());
    ASSERT_TRUE(at.ok());
    const pid_t pid = kztest::start({kztest::aid_path("rlprobe"), "script.txt"}, o);
    ASSERT_GT(pid, 0);
    // A round may end without a kill in time. That is counted, not failed, because the file must
    // be whole in both cases.
    caught += at.kill_when_written(pid, "out.CSV") ? 1 : 0;
    // The process must have ended before the file is read, or the read could race with its last
    // steps.
    kzsys::wait_process(pid);
    const std::string now = slurp(dir / "out.CSV");
    if (now != "the old export\n") {
      // A whole export: it opens and holds every sample.
      Log back;
      std::string reason;
      EXPECT_TRUE(back.Open((dir / "out.CSV").string(), &reason)) << "round " << round << ": " << reason;
      // The first new export becomes the reference. The same log and range must give the same
      // bytes, so a later file that differs is a partial or mixed one.
      if (whole.empty()) whole = now;
      EXPECT_EQ(now, whole) << "round " << round;
    }
  }
  // The count goes into the test report, where it shows how many rounds really hit the export.
  RecordProperty("killed_mid_export", caught);
  // One run without a kill must succeed and also clear away the temporaries of the killed rounds.
  const kztest::RunResult r = kztest::run({kztest::aid_path("rlprobe"), "script.txt"}, o);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Temporaries are known by a name made of a dot, the export's name and a further dot, so out.CSV
  // itself is not counted.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(".out.CSV.", 0) == 0) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{});
  Log back;
  std::string reason;
  EXPECT_TRUE(back.Open((dir / "out.CSV").string(), &reason)) << reason;
  // The old export was plain text that is no log; opening with this many samples proves that it
  // was replaced.
  EXPECT_GT(back.Samples(), 10000u);
}

}  // namespace ramlenstest
