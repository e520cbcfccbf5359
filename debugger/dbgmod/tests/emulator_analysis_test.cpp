// The performance dialogs, sheet and window and the sequence sheet over the
// real engine: the workspace's program debugged through emulinkb on
// emupeer (the emulator road's fixture) on chip 356 with the extra events;
// what they show is what the engine reads from the emulator, and what they
// set is what the command language lists and the emulator is told.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator_road.h"
#include "session_run.h"

namespace emuroad {
namespace {

// The extended event function (monitor 356, extra events) with the
// external trace unit.
const char* const kExtra = "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x40\n";

// The payloads of the peer's logged requests, in order.
std::vector<std::string> payloads(const EmulatorRoad& e) {
  std::vector<std::string> out;
  for (const std::string& line : e.peer->Log("REQ")) out.push_back(line.substr(line.find(' ', 4) + 1));
  return out;
}

// A step of the script that reads memory at 0x7F00 + 0x100 n: the peer's
// requests between two marks are those of the steps between them.
std::string mark(int n) {
  char at[16];
  std::snprintf(at, sizeof at, "%X", 0x7F00 + 0x100 * n);
  return std::string("cmdwin \"SHOW MEMORY ") + at + "\"\n";
}

// The requests between mark n - 1 (or the start) and mark n (or the end)
// whose payload begins with head; "no mark" alone when mark n - 1 was
// never read.
std::vector<std::string> between(const std::vector<std::string>& all, int n, const std::string& head) {
  const auto isMark = [](const std::string& p, int k) {
    char at[32];
    std::snprintf(at, sizeof at, " 00 00 %02X %02X ", (0x7F00 + 0x100 * k) >> 8, (0x7F00 + 0x100 * k) & 0xFF);
    return p.rfind("31 ", 0) == 0 && p.find(at) != std::string::npos && p.find(at) < 16;
  };
  size_t from = n > 0 ? all.size() + 1 : 0, to = all.size();
  for (size_t i = 0; i < all.size(); ++i) {
    if (n > 0 && isMark(all[i], n - 1)) from = i + 1;
    if (isMark(all[i], n) && to == all.size()) to = i;
  }
  if (from > all.size()) return {"no mark"};
  std::vector<std::string> out;
  for (size_t i = from; i < to && i < all.size(); ++i)
    if (all[i].rfind(head, 0) == 0) out.push_back(all[i]);
  return out;
}

// ---- The performance dialogs ----

// The control dialog shows the emulator's mode and sends 1 for "do not
// break", else 2 (the measurement control 0x60 with bit 1 for "break");
// outside the performance mode the mode cannot be read (no radio
// selected) nor set (the dialog stays open).
TEST(EmulatorAnalysis, PerformanceControlSendsTheMode) {
  EmulatorRoad e("emu-pfm-ctrl", kExtra);
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(
      "cmdwin \"SET MODE /PERFORMANCE\"\n" + mark(0) +
      "debdialog brkstate 3302; brkstate 3303; check 3303 1; ok\nanaopen 35473\ncmdwin \"SHOW PERFORMANCE /STATUS\"\n" +
      mark(1) +
      "debdialog brkstate 3303; check 3302 1; ok\nanaopen 35473\ncmdwin \"SHOW PERFORMANCE /STATUS\"\n" + mark(2) +
      "cmdwin \"SET MODE /NORMAL\"\n"
      "debdialog brkstate 3302; brkstate 3303; ok; cancel\nanaopen 35473\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "brkstate 3302 enabled shown checked", "brkstate 3303 enabled shown unchecked", "open 35473 1\n",
      "buffer full = nobreak\n",
      "brkstate 3303 enabled shown checked", "open 35473 1\n", "buffer full = break\n",
      // Outside the performance mode: the error at opening, none checked,
      // OK refused and the dialog kept.
      "box OK \"*** E", "brkstate 3302 enabled shown unchecked", "brkstate 3303 enabled shown unchecked",
      "box OK \"*** E", "still open", "open 35473 0\n",
  });
  const std::vector<std::string> all = payloads(e);
  EXPECT_EQ(between(all, 1, "60 "), std::vector<std::string>{"60 00 00 83"}) << r.out;
  EXPECT_EQ(between(all, 2, "60 "), std::vector<std::string>{"60 00 02 83"}) << r.out;
  // SET MODE /NORMAL's own mode requests only: no measurement control.
  for (const std::string& p : between(all, 3, "60 ")) EXPECT_NE(p.substr(p.size() - 3), " 83") << p;
}

// The display dialog: a decimal point is 7 before the value is looked at;
// empty, not a number, an interval of 0 and 2^48 are 6 (the dialog kept);
// lower 0 and 2^48 - 1 are accepted and shown again; automatic empties and
// greys the edits; the unit is the emulator's timer unit (1ns).
TEST(EmulatorAnalysis, PerformanceDisplayChecksTheClasses) {
  EmulatorRoad e("emu-pfm-disp", kExtra);
  ASSERT_TRUE(e.peer->ok());
  const struct {
    const char* lower;
    const char* interval;
    const char* box;  // the error shown, or null when the dialog closes
  } cases[] = {
      {"10.5", "x", "E4007S"}, {"1", "10.5", "E4007S"}, {"\"\"", "10", "E4006S"}, {"abc", "10", "E4006S"},
      {"-1", "10", "E4006S"},  {"0", "0", "E4006S"},     {"281474976710656", "1", "E4006S"},
      {"0", "281474976710655", nullptr}, {"281474976710655", "1", nullptr},
  };
  std::string script = "cmdwin \"SET MODE /PERFORMANCE\"\n";
  for (const auto& c : cases)
    script += std::string("debdialog text 3308; brkstate 3310; check 3306 1; type 3310 ") + c.lower + "; type 3312 " +
              c.interval + "; ok; cancel\nanaopen 35474\ndebdialog brkstate 3306; text 3310; text 3312; check 3305 1; ok\n"
              "anaopen 35474\ndebdialog brkstate 3305; brkstate 3310; text 3310; cancel\nanaopen 35474\n";
  const auto r = e.Run(script);
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  size_t at = 0;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n++);
    at = r.out.find("> debdialog text 3308;", at);
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string part = r.out.substr(at, r.out.find("> debdialog text 3308;", at + 1) - at);
    ++at;
    expectInOrder(part, {"text 3308 \"1ns\"", "brkstate 3310 greyed"});
    if (c.box) {
      expectInOrder(part, {std::string("box OK \"*** ") + c.box, "still open", "open 35474 0"});
    } else {
      const std::string lower = c.lower, interval = c.interval;
      expectInOrder(part, {"open 35474 1", "brkstate 3306 enabled shown checked", "text 3310 \"" + lower + "\"",
                           "text 3312 \"" + interval + "\"", "open 35474 1", "brkstate 3305 enabled shown checked",
                           "brkstate 3310 greyed", "text 3310 \"\""});
    }
  }
}

// ---- The performance window ----

// The four events of the two areas, defined by command in the
// performance mode.
const char* const kFourEvents = "cmdwin \"SET MODE /PERFORMANCE\"\ncmdwin \"SET EVENT 1000, B=1\"\n"
                                "cmdwin \"SET EVENT 1010, B=2\"\ncmdwin \"SET EVENT 1004, B=3\"\n"
                                "cmdwin \"SET EVENT 1008, B=4\"\n";

// Over the serial link the emulator evaluates the measurement: every read
// of the window is a request (0x92 times, 0x93 a count, 0x94 a class). The
// time display: the minimum, maximum and average, the classes (the open
// one with its lower bound only); a hint-1 update and the cached area read
// nothing, another area reads again; the count display numbers the events;
// 35474 greyed there; code 28 reloads the settings (manual classes: lower
// 0 gives 11 intervals, else 10 plus the lower limit, cut at 2^48 - 1).
TEST(EmulatorAnalysis, PerformanceWindowCountsTimesAndCaches) {
  EmulatorRoad e("emu-pfm-window", std::string(kExtra) + "[Measure]\nTimes=1,0,40,0,3C,0,64,2,0\nCount=1,5\nSearch=1,1\n",
                 std::string(), "pty");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(std::string(kFourEvents) + mark(0) +
      "window open 0x100c\nanaform 0x100c anarows 3518; anarows 3517; brkstate 3515\n" + mark(1) +
      "window update 0x100c 7\nanaform 0x100c pick 3515 0\n" + mark(2) +
      "anaform 0x100c pick 3515 1; anarows 3518; pick 3515 0\n" + mark(3) +
      "anaform 0x100c pick 3513 0; brkstate 3515; brkstate 3518; anarows 3517\nanaform 0x100c popup\n" + mark(4) +
      "window update 0x100c 7\n" + mark(5) + "window update 0x100c 0\n" + mark(6) +
      "debdialog check 3306 1; type 3310 0; type 3312 100; ok\nanaopen 35474\nanaform 0x100c pick 3513 1; anarows 3517\n" +
      mark(7) + "debdialog type 3310 50; type 3312 281474976710655; ok\nanaopen 35474\nanaform 0x100c anarows 3517\n" +
      mark(8) + "anaform 0x100c popup\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "window open 0x100c 1", "form 0x100c", "row 0 \"1.500\" \"1.600\" \"1.250\"",
      // Automatic classes: from 0 below the average's decade, ten of 100 ns,
      // the open one.
      "row 0 \"        0.000 -        0.699\" \"     1\"\nrow 1 \"        0.700 -        0.799\" \"     1\"\n",
      "row 11 \"        1.700 - \" \"     1\"\n", "brkstate 3515 enabled shown",
      "> anaform 0x100c pick 3515 1", "brkstate 3515 greyed hidden", "brkstate 3518 greyed hidden",
      "row 0 \"1\" \"5\"\nrow 1 \"2\" \"5\"\nrow 2 \"3\" \"5\"\nrow 3 \"4\" \"5\"\n", "item 35474 \"", "\" greyed",
      // Manual classes from 0: eleven of 100 ns and the open one; from 50
      // with an interval past 2^48 - 1: the first class and the open one.
      "open 35474 1", "row 0 \"        0.000 -        0.099\"", "row 10 \"        1.000 -        1.099\" \"     1\"\n"
      "row 11 \"        1.100 - \" \"     1\"\n",
      "open 35474 1", "row 0 \"        0.000 -        0.049\" \"     1\"\nrow 1 \"        0.050 - \" \"     1\"\n",
      "item 35474 \""});
  const std::vector<std::string> all = payloads(e);
  // Opening: the times of area 1 (read again by the engine for each of
  // its two passes over the automatic classes) and one search a class.
  EXPECT_EQ(between(all, 1, "92 ").size(), 3u) << r.out;
  EXPECT_EQ(between(all, 1, "94 ").size(), 12u) << r.out;
  // A hint-1 update and the cached area read nothing.
  EXPECT_TRUE(between(all, 2, "9").empty()) << r.out;
  // Area 2, then area 1 again: read each time.
  EXPECT_EQ(between(all, 3, "92 ").size(), 6u) << r.out;
  // The counts: one request an event; from the cache after hint 1; again
  // after hint 0.
  EXPECT_EQ(between(all, 4, "93 ").size(), 4u) << r.out;
  EXPECT_TRUE(between(all, 5, "9").empty()) << r.out;
  EXPECT_EQ(between(all, 6, "93 ").size(), 4u) << r.out;
  EXPECT_EQ(between(all, 7, "94 ").size(), 12u) << r.out;
  EXPECT_EQ(between(all, 8, "94 ").size(), 2u) << r.out;
}

// An event mode other than 2 closes the window; it does not open outside
// mode 2 (error 1034).
TEST(EmulatorAnalysis, PerformanceWindowClosesOutsidePerformanceMode) {
  EmulatorRoad e("emu-pfm-mode", kExtra);
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("cmdwin \"SET MODE /PERFORMANCE\"\nwindow open 0x100c\nwindow list\n"
                       "cmdwin \"SET MODE /NORMAL\"\nwindow list\nwindow open 0x100c\nwindow list\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const size_t listed = r.out.find("> window list");
  const size_t second = r.out.find("> window list", listed + 1);
  const size_t third = r.out.find("> window list", second + 1);
  ASSERT_NE(third, std::string::npos) << r.out;
  EXPECT_NE(r.out.substr(listed, second - listed).find("window 0x100c \""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(second, third - second).find("window 0x100c \""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(third).find("window 0x100c \""), std::string::npos) << r.out;
  expectInOrder(r.out, {"> window open 0x100c\n", "box OK \"*** E", "window open 0x100c 0"});
}

// Pictures of the performance window in both displays, of the two
// performance dialogs and of the settings sheet's pages and event detail,
// in both languages, over the emulator's measurement.
TEST(EmulatorAnalysis, PerformanceScreenshots) {
  const bool xvfb = fs::exists("/usr/bin/xvfb-run");
  for (const char* language : {"en", "ja"}) {
    EmulatorRoad e(std::string("emu-pfm-shots-") + language,
                   std::string(kExtra) + "[Measure]\nTimes=1,0,40,0,3C,0,64,2,0\nCount=1,5\nSearch=1,1\n", std::string(), "pty");
    ASSERT_TRUE(e.peer->ok());
    const fs::path dir = e.f.dir;
    const auto shot = [&](const std::string& name) { return "shot " + (dir / (name + ".png")).string(); };
    const auto r = e.Run(
        "cmdwin \"SET MODE /PERFORMANCE\"\ncmdwin \"SET EVENT 1000, B=1\"\ncmdwin \"SET EVENT 1010, B=2\"\n"
        "cmdwin \"SET EVENT 1004, B=3\"\ncmdwin \"SET EVENT /WRITE 400000, B=4\"\n"
        "window open 0x100c\nanaform 0x100c " + shot("times") + "; pick 3513 0; " + shot("counts") + "\n" +
        "debdialog " + shot("control") + "; cancel\nanaopen 35473\n"
        "debdialog check 3306 1; type 3310 100; type 3312 50; " + shot("display") + "; cancel\nanaopen 35474\n"
        "debdialog " + shot("sheet-mode") + "; page 1; brkselect 4172 1; " + shot("sheet-areas") +
        "; click 4165; cancel\ndebdialog " + shot("pfm-detail") + "; cancel\nanaopen 0x100c\n",
        xvfb, language);
    writeTranscript(e, r);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* name : {"times", "counts", "control", "display", "sheet-mode", "sheet-areas", "pfm-detail"})
      EXPECT_GT(fs::exists(dir / (std::string(name) + ".png")) ? fs::file_size(dir / (std::string(name) + ".png")) : 0u,
                1000u)
          << language << " " << name << "\n" << r.out;
  }
}

// ---- The performance settings sheet ----

// The area page lists only the areas whose two events are set; Set with
// an empty address gives 6; the detail dialog names its side; a row picks
// its area; OK defines events 2a+1 and 2a+2 of each defined area, the
// number's old event cancelled first (event 3, set by command, replaced);
// the buffer-full page shows the emulator's mode and sends it.
TEST(EmulatorAnalysis, PerformanceSheetAreasSetAndApply) {
  EmulatorRoad e("emu-pfm-sheet", kExtra);
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(
      "cmdwin \"SET MODE /PERFORMANCE\"\ncmdwin \"SET EVENT 1000, B=1\"\ncmdwin \"SET EVENT 1010, B=2\"\n"
      "cmdwin \"SET EVENT 1004, B=3\"\ncmdwin \"SET PERFORMANCE /NOBREAK\"\n" + mark(0) +
      "debdialog brkpages; brkstate 4377; brkstate 4378; page 1; brkrows 4172; text 4159; brkstate 4173; pick 4156 1; text 4159; "
      "type 4164 \"\"; click 4170; brkrows 4172; type 4159 H'3000; type 4164 H'3010; pick 4163 1; click 4165; "
      "click 4170; brkrows 4172; brkselect 4172 0; items 4156; text 4164; ok\n"
      "debdialog text 4181; brkstate 4193; check 4190 0; ok\n"
      "anaopen 0x100c\ncmdwin \"SHOW EVENT\"\ncmdwin \"SHOW PERFORMANCE /STATUS\"\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "pages 2\npage 0 \"Mode setting\" active\npage 1 \"Area designation\"\n", "brkstate 4377 enabled shown unchecked",
      "brkstate 4378 enabled shown checked",
      "rows 4172 1\nrow 0 \"AREA1\" \"enable\" \"Code\" \"00001000\" \"-\" \"Code\" \"00001010\"\n",
      "text 4159 \"H'00001000\"", "brkstate 4173 greyed hidden", "text 4159 \"H'00001000\"",
      "box OK \"*** E4006S", "rows 4172 1\n", "debdialog 2335 ", "text 4181 \"AREA2 : END\"", "brkstate 4193 enabled",
      "rows 4172 2\nrow 0 \"AREA1\"", "row 1 \"AREA2\" \"enable\" \"Code\" \"00003000\" \"-\" \"Data\" \"00003010\"\n",
      "item \"AREA1\" selected", "text 4164 \"H'00001010\"", "open 0x100c 1"});
  // The data side written only, of any size.
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW EVENT\""),
            "| no.  en/dis  address  a-mask     data      d-mask      size      access   pass-count     symbol\n"
            "| 1    enable  00001000 --------   --------  --------    --------  code              1     \\main\n"
            "| 2    enable  00001010 --------   --------  --------    --------  code              1     \n"
            "| 3    enable  00003000 --------   --------  --------    --------  code              1     \n"
            "| 4    enable  00003010 FFFFFFFF   00000000  00000000    --------  write             1     \n")
      << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW PERFORMANCE /STATUS\""), "| buffer full = nobreak\n") << r.out;
  EXPECT_EQ(between(payloads(e), 1, "60 "), std::vector<std::string>{"60 00 00 83"}) << r.out;
}

// Delete cancels both events of the row's area at once; Cancel does not
// bring them back.
TEST(EmulatorAnalysis, PerformanceSheetDeleteCancelsBothEvents) {
  EmulatorRoad e("emu-pfm-delete", kExtra);
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(
      "cmdwin \"SET MODE /PERFORMANCE\"\ncmdwin \"SET EVENT 1000, B=1\"\ncmdwin \"SET EVENT 1010, B=2\"\n"
      "debdialog page 1; brkstate 4174; brkselect 4172 0; brkstate 4174; click 4174; brkrows 4172; cancel\n"
      "anaopen 0x100c\ncmdwin \"SHOW EVENT\"\ndebdialog page 1; brkrows 4172; cancel\nanaopen 0x100c\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {"brkstate 4174 greyed", "brkstate 4174 enabled", "rows 4172 0\n", "open 0x100c 0",
                        "rows 4172 0\n"});
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW EVENT\""), "| Not found\n") << r.out;
}

// ---- The sequence sheet ----

const char* const kSequenceShown = "cmdwin \"SHOW SEQUENCE\"\n";
const std::string kSequenceHeading = "| level1   -> level2   -> level3   -> end  restart\n";

// Set: a level missing before a later one asks 8311 and OK keeps the
// levels before it (Cancel sends nothing); equal addresses give 297 but
// are not compared past an empty level; too few slots give 295; RESTART
// goes only beside LEVEL1; the disabled state sets, then disables; the
// target's levels are shown and replaced.
TEST(EmulatorAnalysis, SequenceSheetSetChecksTheLevels) {
  EmulatorRoad e("emu-seq-set", kExtra);
  ASSERT_TRUE(e.peer->ok());
  const struct {
    const char* before;  // commands before the sheet
    const char* steps;
    std::vector<std::string> expected;
    const char* shown;  // SHOW SEQUENCE's line after the sheet
  } cases[] = {
      {"", "type 4004 H'1000; type 4014 H'1008",
       {"box OKCANCEL \"No address is given!", "rows 4029 1\nrow 0 \"LEVEL1\" \"Code\" \"enable\" \"00001000\" \"1\"",
        "text 4014 \"\""},
       "| 00001000    --------    --------         -------- \n"},
      {"", "type 4009 H'1004", {"box OKCANCEL \"", "rows 4029 0\n", "text 4009 \"\""},
       "| --------    --------    --------         -------- \n"},
      // Cancel: the target's LEVEL1 stays.
      {"debdialog type 4004 H'1000; click 4027; cancel\ndbgcmd 35601\nanswer CANCEL\n",
       "type 4004 \"\"; type 4009 H'1004", {"box OKCANCEL \"", "text 4009 \"H'1004\""},
       "| 00001000    --------    --------         -------- \n"},
      {"", "type 4004 H'1000; type 4009 H'1000", {"box OK \"*** E4141S: The same address is already set.", "rows 4029 0\n"},
       "| --------    --------    --------         -------- \n"},
      // Not compared past the empty LEVEL2: the question, then LEVEL1 alone.
      {"", "type 4004 H'1000; type 4014 H'1000", {"box OKCANCEL \"", "rows 4029 1\n"},
       "| 00001000    --------    --------         -------- \n"},
      // Three trace triggers leave one slot.
      {"cmdwin \"SET RUNMODE /EXTERNALTRACE\"\ncmdwin \"SET TRACETRIGGER 2000\"\ncmdwin \"SET TRACETRIGGER 2004\"\n"
       "cmdwin \"SET TRACETRIGGER 2008\"\n",
       "type 4004 H'1000; type 4009 H'1004", {"box OK \"*** E4139S: The number of settings is exceeded.", "rows 4029 0\n"},
       "| --------    --------    --------         -------- \n"},
      {"cmdwin \"CANCEL TRACETRIGGER /ALL\"\n", "type 4020 H'2000", {"box OKCANCEL \"", "rows 4029 0\n"},
       "| --------    --------    --------         -------- \n"},
      {"", "type 4004 H'1000; type 4020 H'2000",
       {"rows 4029 2\nrow 0 \"LEVEL1\" \"Code\" \"enable\" \"00001000\" \"1\"",
        "row 1 \"RESTART\" \"Code\" \"enable\" \"00002000\" \"\""},
       "| 00001000    --------    --------         00002000 \n"},
      {"", "type 4004 H'1000; check 4026 1", {"row 0 \"LEVEL1\" \"Code\" \"disable\""},
       "| 00001000    --------    --------         -------- \n"},
      // The target's levels shown and replaced.
      {"debdialog type 4004 H'1000; type 4009 H'1004; click 4027; cancel\ndbgcmd 35601\n",
       "text 4004; text 4009; type 4004 H'3000",
       {"text 4004 \"H'00001000\"", "text 4009 \"H'00001004\"",
        "rows 4029 2\nrow 0 \"LEVEL1\" \"Code\" \"enable\" \"00003000\"", "row 1 \"LEVEL2\" \"Code\" \"enable\" \"00001004\""},
       "| 00003000    00001004    --------         -------- \n"},
  };
  std::string script;
  int n = 0;
  for (const auto& c : cases)
    script += "cmdwin \"CANCEL SEQUENCE\"\n" + std::string(c.before) + "debdialog " + c.steps +
              "; click 4027; brkrows 4029; text 4004; text 4009; text 4014; cancel\ndbgcmd 35601\ncmdwin \"SHOW SEQUENCE "
              "\"\n" + mark(n++);
  const auto r = e.Run(script);
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  size_t at = 0;
  n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n++);
    const size_t end = r.out.find("> cmdwin \"SHOW SEQUENCE \"\n", at);
    ASSERT_NE(end, std::string::npos) << r.out;
    expectInOrder(r.out.substr(at, end - at), c.expected);
    EXPECT_EQ(after(r.out, "cmdwin \"SHOW SEQUENCE \"", end), kSequenceHeading + c.shown) << r.out.substr(at, end - at);
    at = end + 1;
  }
}

// Delete: LEVEL2 takes LEVEL3 with it and keeps RESTART (the sequencer
// rebuilt from the slots left); LEVEL1 takes everything. A Set the
// emulator refuses sets the old levels again.
TEST(EmulatorAnalysis, SequenceSheetDeleteAndRefusal) {
  // The emulator refuses the thirteenth event set: the last sheet's LEVEL1
  // (each Set sends its levels twice: set in their slots, then linked).
  EmulatorRoad e("emu-seq-delete", std::string(kExtra) + "[Errors]\n50#13=01 42\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(
      "debdialog type 4004 H'1000; type 4009 H'1004; type 4014 H'1008; type 4020 H'2000; click 4027; cancel\n"
      "dbgcmd 35601\n"
      "debdialog brkrows 4029; brkselect 4029 1; click 4031; brkrows 4029; cancel\ndbgcmd 35601\n" + std::string(kSequenceShown) +
      "debdialog brkselect 4029 0; click 4031; brkrows 4029; cancel\ndbgcmd 35601\n" + kSequenceShown +
      "debdialog type 4004 H'1000; click 4027; cancel\ndbgcmd 35601\n"
      "debdialog type 4004 H'3000; click 4027; brkrows 4029; cancel\ndbgcmd 35601\n" + kSequenceShown);
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "rows 4029 4\nrow 0 \"LEVEL1\"", "row 1 \"LEVEL2\"", "row 2 \"LEVEL3\"", "row 3 \"RESTART\"",
      "rows 4029 2\nrow 0 \"LEVEL1\" \"Code\" \"enable\" \"00001000\"", "row 1 \"RESTART\"", "rows 4029 0\n",
      // Refused: the old LEVEL1 is set again.
      "box OK \"*** E4401S", "rows 4029 1\nrow 0 \"LEVEL1\" \"Code\" \"enable\" \"00001000\""});
  const size_t first = r.out.find("> cmdwin \"SHOW SEQUENCE\"\n");
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW SEQUENCE\"", first), kSequenceHeading + "| 00001000    --------    --------         00002000 \n")
      << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW SEQUENCE\"", first + 1),
            kSequenceHeading + "| --------    --------    --------         -------- \n")
      << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW SEQUENCE\"", r.out.rfind("> cmdwin \"SHOW SEQUENCE\"\n")),
            kSequenceHeading + "| 00001000    --------    --------         -------- \n")
      << r.out;
}

// The disabled state sets the levels, then disables the sequencer: the
// level events go out with their levels and pass counts, then out of the
// emulator again ('Q'), and their slots read disabled.
TEST(EmulatorAnalysis, SequenceSheetDisabledStateTakesTheLevelEventsOut) {
  EmulatorRoad e("emu-seq-disabled", kExtra);
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("debdialog type 4004 H'1000; type 4009 H'1004; check 4026 1; click 4027; brkrows 4029; cancel\n"
                       "dbgcmd 35601\ncmdwin \"SHOW EVENT\"\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {"rows 4029 2\nrow 0 \"LEVEL1\" \"Code\" \"disable\"", "row 1 \"LEVEL2\" \"Code\" \"disable\""});
  const std::string listed = after(r.out, "cmdwin \"SHOW EVENT\"");
  EXPECT_NE(listed.find("| 1    disable 00001000 "), std::string::npos) << listed;
  EXPECT_NE(listed.find("| 2    disable 00001004 "), std::string::npos) << listed;
  // The external code events' requests ('P', 'Q' and the level pass
  // counts 'R': their seventh byte 0x10).
  std::vector<std::string> sent;
  for (const std::string& p : payloads(e))
    if (p.size() > 20 && (p.rfind("50 ", 0) == 0 || p.rfind("51 ", 0) == 0 || p.rfind("52 ", 0) == 0) &&
        p.substr(18, 2) == "10")
      sent.push_back(p);
  // (Set in their slots as disabled records first, which sends nothing.)
  EXPECT_EQ(sent, (std::vector<std::string>{"50 00 00 00 10 00 10 00 01 00 00 00", "52 00 00 00 00 01 10 01",
                                            "50 00 00 00 10 04 10 01 42 00 00 00", "52 00 00 00 00 01 10 02",
                                            "51 00 00 00 10 00 10 00", "51 00 00 00 10 04 10 01"}));
}

// Deleting LEVEL2 of a disabled sequence (LEVEL3 goes with it, RESTART
// stays): the sequencer keeps the shorter list, so ENABLE SEQUENCE sends
// LEVEL1 as the last level and the restart event, and nothing else.
TEST(EmulatorAnalysis, SequenceSheetDeleteInTheDisabledStateKeepsTheShorterSequence) {
  EmulatorRoad e("emu-seq-delete-disabled", kExtra);
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(
      "debdialog type 4004 H'1000; type 4009 H'1004; type 4014 H'1008; type 4020 H'2000; check 4026 1; click 4027; "
      "cancel\ndbgcmd 35601\n"
      "debdialog brkselect 4029 1; click 4031; brkrows 4029; cancel\ndbgcmd 35601\n" + std::string(kSequenceShown) +
      mark(0) + "cmdwin \"ENABLE SEQUENCE\"\n" + kSequenceShown + "cmdwin \"SHOW EVENT\"\n" + mark(1));
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {"rows 4029 2\nrow 0 \"LEVEL1\" \"Code\" \"disable\" \"00001000\"",
                        "row 1 \"RESTART\" \"Code\" \"disable\" \"00002000\""});
  const size_t first = r.out.find("> cmdwin \"SHOW SEQUENCE\"\n");
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW SEQUENCE\"", first),
            kSequenceHeading + "| 00001000    --------    --------         00002000 \n")
      << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"ENABLE SEQUENCE\""), "") << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW SEQUENCE\"", first + 1),
            kSequenceHeading + "| 00001000    --------    --------         00002000 \n")
      << r.out;
  const std::string listed = after(r.out, "cmdwin \"SHOW EVENT\"");
  EXPECT_NE(listed.find("| 1    enable  00001000 "), std::string::npos) << listed;
  EXPECT_NE(listed.find("| 4    enable  00002000 "), std::string::npos) << listed;
  // The enable's external code events: LEVEL1 as the last level (0x41)
  // and the restart event on level 0 (0x80), each with its level pass count.
  std::vector<std::string> sent;
  for (const std::string& p : between(payloads(e), 1, "5"))
    if (p.size() > 20 && p.substr(18, 2) == "10") sent.push_back(p);
  EXPECT_EQ(sent, (std::vector<std::string>{"50 00 00 00 10 00 10 00 41 00 00 00", "52 00 00 00 00 01 10 01",
                                            "50 00 00 00 20 00 10 03 80 00 00 00", "52 00 00 00 00 01 10 00"}));
}

// The detail dialog: another level takes the edited condition (the
// button's own position unchanged); RESTART greys the pass count; a data
// level sends its data parts.
TEST(EmulatorAnalysis, SequenceSheetDetailMovesTheCondition) {
  EmulatorRoad e("emu-seq-detail", kExtra);
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(
      "debdialog type 4004 H'1000; click 4005; text 4004; text 4009; type 4014 H'400000; pick 4013 1; "
      "click 4015; click 4027; brkrows 4029; cancel\n"
      "debdialog brkstate 4045; pick 4033 0; brkstate 4037; pick 4033 2; brkstate 4037; type 4035 H'1010; type 4037 5; ok\n"
      "debdialog brkstate 4045; check 4038 0; pick 4040 2; check 4048 1; type 4051 H'55; ok\n"
      "dbgcmd 35601\ncmdwin \"SHOW SEQUENCE\"\ncmdwin \"SHOW EVENT\"\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "debdialog 2294 ", "brkstate 4045 greyed", "brkstate 4037 greyed", "brkstate 4037 enabled",
      "text 4004 \"H'00001000\"", "text 4009 \"H'00001010\"", "debdialog 2294 ", "brkstate 4045 enabled",
      // The symbol at each address, scope-qualified; none at H'1010 (no
      // nearest-symbol form).
      "rows 4029 3\nrow 0 \"LEVEL1\" \"Code\" \"enable\" \"00001000\" \"1\" \"\\\\main\"\n",
      "row 1 \"LEVEL2\" \"Code\" \"enable\" \"00001010\" \"5\" \"\"\n",
      "row 2 \"LEVEL3\" \"Data\" \"enable\" \"00400000\" \"1\" \"\\\\_count\"\n"});
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW SEQUENCE\""), kSequenceHeading + "| 00001000    00001010    00400000         -------- \n")
      << r.out;
  // The data level compares a word of H'55 on either access.
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW EVENT\""),
            "| no.  en/dis  address  a-mask     data      d-mask      size      access   pass-count     symbol\n"
            "| 1    enable  00001000 --------   --------  --------    --------  code              1     \\main\n"
            "| 2    enable  00001010 --------   --------  --------    --------  code              5     \n"
            "| 3    enable  00400000 FFFFFFFF   00000055  FFFFFFFF    word      read/write        1     \\_count\n")
      << r.out;
}

// ---- Every analysis page and dialog in English ----

// The extended trace pages and the trigger detail, the performance
// dialogs, sheet and window and the sequence sheet draw English only.
TEST(EmulatorAnalysis, AnalysisSheetsEnglishTextsOnly) {
  EmulatorRoad e("emu-ana-english", kExtra);
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(
      "cmdwin \"SET RUNMODE /EXTERNALTRACE\"\ncmdwin \"SET TRACETRIGGER /READ 400000\"\n"
      "debdialog brkpages; foreign; page 1; foreign; page 2; foreign; brkselect 4103 0; click 4109; cancel\n"
      "debdialog foreign; cancel\ndbgcmd 35444\n"
      "debdialog foreign; click 4005; cancel\ndebdialog foreign; cancel\ndbgcmd 35601\n"
      "cmdwin \"SET MODE /PERFORMANCE\"\ncmdwin \"SET EVENT 1000, B=1\"\ncmdwin \"SET EVENT 1010, B=2\"\n"
      "debdialog foreign; cancel\nanaopen 35473\ndebdialog foreign; cancel\nanaopen 35474\n"
      "debdialog foreign; page 1; foreign; click 4160; cancel\ndebdialog foreign; cancel\nanaopen 0x100c\n"
      "window open 0x100c\nanaform 0x100c foreign; pick 3513 0; foreign\nanaform 0x100c popup\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  int walks = 0;
  for (size_t at = r.out.find("\nforeign "); at != std::string::npos; at = r.out.find("\nforeign ", at + 1), ++walks)
    EXPECT_EQ(r.out.compare(at, 11, "\nforeign 0\n"), 0) << r.out.substr(at, 400);
  // Three trace pages and the trigger detail; the sequence page and its
  // detail; two performance dialogs, two sheet pages and the event
  // detail, the window's two displays.
  EXPECT_EQ(walks, 4 + 2 + 2 + 3 + 2) << r.out;
  for (const char* t : {"item 35780 \"Refresh\"", "item 35474 \"Display range...\""})
    EXPECT_NE(r.out.find(t), std::string::npos) << r.out;
}

}  // namespace
}  // namespace emuroad
