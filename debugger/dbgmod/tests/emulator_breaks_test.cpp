// The break sheet's emulator pages over the real engine: the workspace's
// program debugged through emulinkb on emupeer (the emulator road's
// fixture); what the pages show and refuse is the engine's own, and what
// they set is what the command language lists and the emulator is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator_road.h"
#include "session_run.h"

namespace emuroad {
namespace {

// The payloads of the peer's logged requests of one command ("50 ..." for
// 'P', a break set), in order.
std::vector<std::string> requestsOf(const EmulatorRoad& e, const std::string& code) {
  std::vector<std::string> out;
  for (const std::string& line : e.peer->Log("REQ")) {
    const std::string payload = line.substr(line.find(' ', 4) + 1);
    if (payload.rfind(code + " ", 0) == 0) out.push_back(payload);
  }
  return out;
}

// Whether one of the payloads begins with head.
bool anyBegins(const std::vector<std::string>& payloads, const std::string& head) {
  return std::any_of(payloads.begin(), payloads.end(), [&](const std::string& p) { return p.rfind(head, 0) == 0; });
}

// The data page: the free units; a disabled break holds none, so two more
// are set, and a third enabled one is refused (275); a change the emulator
// refuses is shown and the old break is set again, disabled as it was.
TEST(EmulatorBreaks, DataPageUnitsAndARefusedChange) {
  // The emulator refuses the second data break request (the change).
  EmulatorRoad e("emu-brk-data", "[Monitor]\nFlagA=0x04\n[Errors]\n50#2=01 42\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(
      "debdialog page 1; text 3952; type 3950 H'400000; click 3953; brkselect 3956 0; click 3958; text 3952; "
      "brkselect 3956 0; click 3961; brkrows 3956; type 3950 H'400100; click 3953; type 3950 H'400200; click 3953; "
      "text 3952; type 3950 H'400300; click 3953; brkrows 3956; cancel\n"
      "debdialog brkstate 3988; brkstate 3989; brkstate 3990; items 3986; brkstate 3992; ok\n"
      "brk open 35563\ncmdwin \"SHOW DATABREAK\"\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "text 3952 \"2\"\n", "text 3952 \"1\"\n",
      "debdialog 2292 ", "brkstate 3988 enabled shown checked", "brkstate 3989 enabled shown checked",
      "brkstate 3990 enabled shown unchecked", "item \"Byte\" selected", "brkstate 3992 greyed",
      // Refused: shown, the old one back, disabled as it was.
      "box OK \"*** E4401S: ", "rows 3956 1\nrow 0 \"disable\" \"00400000\" \"read/write\"",
      // The page counts every break (2 less the list); the units are the engine's.
      "text 3952 \"-1\"\n", "box OK \"*** E4119S: The breakpoint cannot be set. \" -> OK\n",
      "rows 3956 3\nrow 0 \"disable\" \"00400000\" \"read/write\"", "row 1 \"enable\" \"00400100\" \"read/write\"",
      "row 2 \"enable\" \"00400200\" \"read/write\"",
  });
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW DATABREAK\""),
            "| no.   en/dis  address  data      d-mask    size      access      symbol\n"
            "|     1 disable 00400000 --------  --------  byte      read/write   \\_count\n"
            "|     2 enable  00400100 --------  --------  byte      read/write   \n"
            "|     3 enable  00400200 --------  --------  byte      read/write   \n")
      << r.out;
  // The emulator was asked for 400000, the refused change, 400000 again,
  // then 400100 and 400200 on its two units; never for 400300.
  const std::vector<std::string> sets = requestsOf(e, "50");
  ASSERT_EQ(sets.size(), 5u) << r.out;
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(sets[i].substr(0, 23), "50 00 00 40 00 00 01 00") << sets[i];
  EXPECT_EQ(sets[3].substr(0, 23), "50 00 00 40 01 00 01 00") << sets[3];
  EXPECT_EQ(sets[4].substr(0, 23), "50 00 00 40 02 00 01 01") << sets[4];
}

// The emulator's code page: a hardware break where a software one was
// moves the row; change needs exactly one row; three rows deleted at once;
// a count break's address loses bit 0; an event break changed with "any
// size" and "data NOT" stays disabled; a change the emulator refuses sets
// the old event break again, disabled.
TEST(EmulatorBreaks, CodePageKindsAndEventBreakChanges) {
  EmulatorRoad e("emu-brk-code", "[Monitor]\nFlagA=0x04\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(
      "cmdwin \"SET BREAK /HARD 1000\"\ncmdwin \"SET BREAK /HARD 1004\"\ncmdwin \"SET BREAK /HARD 1008\"\n"
      "cmdwin \"SET BREAK /SOFT 2000\"\n"
      "debdialog brkselect 3942 0 1; brkstate 3948; brkselect 3942 1; brkstate 3948; brkselect 3942 0 1 2; click 3946; "
      "brkrows 3942; pick 3934 1; brkrows 4148; pick 3934 0; type 3932 H'2000; click 3937; brkrows 3942; pick 3934 1; "
      "brkrows 4148; pick 3934 2; type 3932 H'3001; click 3937; brkrows 4149; cancel\n"
      "brk open 35562\ncmdwin \"SHOW BREAK\"\n"
      "debdialog pick 3934 3; type 3932 H'2004; click 3938; brkselect 3943 0; click 3945; brkselect 3943 0; click 3948; "
      "brkrows 3943; cancel\n"
      "debdialog type 3966 H'400000; ok\n"
      "debdialog brkstate 3971; brkstate 3982; check 3969 1; check 3978 1; brkstate 3980; ok\n"
      "brk open 35562\ncmdwin \"SHOW BREAK\"\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "brkstate 3948 greyed shown", "brkstate 3948 enabled shown",
      // The three selected rows went.
      "rows 3942 0\n", "rows 4148 1\nrow 0 \"enable\" \"00002000\"",
      // Hardware at the software break's address: the row moved.
      "rows 3942 1\nrow 0 \"enable\" \"00002000\"", "rows 4148 0\n",
      "rows 4149 1\nrow 0 \"enable\" \"00003000\" \"    1(    0)\"",
      // "Invalid" greys the data fields; "data NOT" enables them.
      "debdialog 2291 ", "brkstate 3971 greyed", "brkstate 3982 greyed", "brkstate 3980 enabled",
      "rows 3943 1\nrow 0 \"disable\" \"00002004\" \"00400000\" \"read/write\"",
  });
  const size_t first = r.out.find("> cmdwin \"SHOW BREAK\"\n");
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW BREAK\"", first),
            "| no.   en/dis  address  kind cond symbol\n|     1 enable  00002000 hard \n| pass-count\n"
            "| no.   en/dis  address  add-mask kind pass-count   cond symbol\n"
            "|     2 enable  00003000 FFFFFFFE hard     1(    0) \n| data-watch\n| Not found\n")
      << r.out;
  EXPECT_NE(after(r.out, "cmdwin \"SHOW BREAK\"", first + 1)
                .find("| data-watch\n| no.   en/dis  address  data-addr  d-add-mask  data      mask      size      access     symbol\n"
                      "|     1 disable 00002004 00400000   FFFFFFFF   !00000000  00000000  --------  read/write \n"),
            std::string::npos)
      << r.out;
  // What the emulator was told: the three hardware breaks cancelled, the
  // software one cancelled and set as hardware (kind 0), the count break
  // at 3000 masked FFFFFFFE, the changed data event with "not" (B3).
  std::vector<std::string> cancels = requestsOf(e, "51"), sets = requestsOf(e, "50");
  for (const char* gone : {"51 00 00 00 10 00 00 ", "51 00 00 00 10 04 00 ", "51 00 00 00 10 08 00 ", "51 00 00 00 20 00 80 "})
    EXPECT_TRUE(anyBegins(cancels, gone))
        << gone << "\n" << r.out;
  const auto sent = [&](const std::string& head) { return anyBegins(sets, head); };
  EXPECT_TRUE(sent("50 00 00 00 20 00 00 02 FF FF FF FF")) << r.out;
  EXPECT_TRUE(sent("50 00 00 00 30 00 00 01 FF FF FF FE")) << r.out;
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(sets.back().substr(0, 8), "50 00 00") << sets.back();
  EXPECT_NE(sets.back().find(" B3 00 00 00"), std::string::npos) << sets.back();
}

TEST(EmulatorBreaks, ARefusedEventBreakChangeSetsTheOldOneAgain) {
  // The emulator refuses the third break request: the change's code event.
  EmulatorRoad e("emu-brk-refused", "[Monitor]\nFlagA=0x04\n[Errors]\n50#3=01 42\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(
      "debdialog pick 3934 3; type 3932 H'2000; click 3938; brkselect 3943 0; click 3945; brkselect 3943 0; click 3948; "
      "brkrows 3943; cancel\ndebdialog type 3966 H'400000; ok\ndebdialog type 3966 H'400100; ok\n"
      "brk open 35562\ncmdwin \"SHOW BREAK\"\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {"box OK \"*** E4401S: ", "rows 3943 1\nrow 0 \"disable\" \"00002000\" \"00400000\""});
  EXPECT_NE(after(r.out, "cmdwin \"SHOW BREAK\"").find("|     1 disable 00002000 00400000   FFFFFFFF "), std::string::npos)
      << r.out;
  // Set, cancelled by the disable, the refused change at 400100's code
  // event, then the old code and data events set again and cancelled.
  const std::vector<std::string> sets = requestsOf(e, "50");
  ASSERT_EQ(sets.size(), 5u) << r.out;
  EXPECT_EQ(sets[3].substr(0, 26), "50 00 00 00 20 00 10 00 00") << sets[3];
  EXPECT_EQ(sets[4].substr(0, 20), "50 00 00 40 00 00 11") << sets[4];
  EXPECT_EQ(requestsOf(e, "51").size(), 4u) << r.out;
}

// The ROM patch dialog over the engine: areas 0 and 1 reserved through
// their boxes; the sixth hardware break, in the chip's ROM, takes area 0,
// which then shows BREAK with its address and symbol; a free area whose
// control word the target holds (bit 31) shows RESERVED; clearing area 0's
// box deletes its break (the sheet's list follows) and frees it, marking a
// free one reserves it.
TEST(EmulatorBreaks, RomPatchAreasTakeAHardwareBreakInRom) {
  // The chip offers ROM patching: the environment option (CPU item 48,
  // bit 2) beside the extra-event level.
  EmuTarget chip;
  chip.extraLevel = "5";
  EmulatorRoad e("emu-brk-rom", "[Monitor]\nFlagA=0x04\n", std::string(), "tcp", std::string(), chip);
  ASSERT_TRUE(e.peer->ok());
  std::string sets;
  for (const char* at : {"1000", "1004", "1008", "100C", "1010", "1020"})
    sets += "cmdwin \"SET BREAK /HARD " + std::string(at) + "\"\n";
  const auto r = e.Run("debdialog click 4175; cancel\ndebdialog brkrows 3919; brkcheck 3919 0 1; brkcheck 3919 1 1; ok\n"
                       "brk open 35562\n" + sets + "cmdwin \"SET MEMORY /WORD 70C8 = 80000000\"\n"
                       "debdialog click 4175; brkrows 3942; cancel\ndebdialog brkrows 3919; brkcheck 3919 0 0; brkcheck 3919 2 1; ok\n"
                       "brk open 35562\n"
                       "debdialog click 4175; cancel\ndebdialog brkrows 3919; cancel\nbrk open 35562\n"
                       "cmdwin \"SHOW BREAK\"\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("*** E"), std::string::npos) << r.out;
  const std::string free = " \" - \" \"\" \"\"";
  expectInOrder(r.out, {
      "debdialog 2216 ", "rows 3919 8\nrow 0 \"10\"" + free + "\nrow 1 \"11\"" + free + "\n", "row 7 \"17\"" + free + "\n",
      "debdialog 2216 ", "rows 3919 8\nrow 0 \"10\" \"BREAK\" \"00001020\" \"loop$22\" checked\nrow 1 \"11\"" + free +
      " checked\nrow 2 \"12\"" + free + "\nrow 3 \"13\" \"RESERVED\" \"\" \"\"\n",
      // The sheet's hardware list follows the deletion.
      "rows 3942 5\n", "debdialog 2216 ", "rows 3919 8\nrow 0 \"10\"" + free + "\nrow 1 \"11\"" + free + " checked\nrow 2 \"12\"" + free +
      " checked\n",
  });
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW BREAK\""),
            "| no.   en/dis  address  kind cond symbol\n|     1 enable  00001000 hard \\main\n|     2 enable  00001004 hard \n"
            "|     3 enable  00001008 hard \n|     4 enable  0000100C hard \n|     5 enable  00001010 hard \n"
            "| pass-count\n| Not found\n| data-watch\n| Not found\n")
      << r.out;
  // Area 0's registers: the patch word with the break code in its first
  // half (70B4), then the word's address (70B0).
  const std::vector<std::string> writes = requestsOf(e, "30");
  EXPECT_TRUE(anyBegins(writes, "30 00 02 01 00 00 70 B4 00 00 00 04 9F 30 00 00")) << r.out;
  EXPECT_TRUE(anyBegins(writes, "30 00 02 01 00 00 70 B0 00 00 00 04 00 00 10 20")) << r.out;
}

// The detail dialogs on a stub MCU (the emulator's capability bit 2):
// software greys the condition controls; OK with the condition slot taken
// asks 8310, No keeps the dialog and the kept condition with its break, Yes
// releases it (its break goes with it) and the new break takes the
// condition; R15 shows as "R15+" and the compare as "=="; the data break
// dialog keeps 4 bytes of data. Without a stub MCU the controls are hidden.
TEST(EmulatorBreaks, DetailDialogsAndTheConditionSlot) {
  EmulatorRoad e("emu-brk-details", "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x04\n");
  ASSERT_TRUE(e.peer->ok());
  const std::string kept = "cmdwin \"SET BREAKCONDITION /REGISTERINDIRECT /EQ /WORD R15, 0, 1\"\n"
                           "cmdwin \"SET BREAK /BREAKCONDITION /HARD 1004\"\n";
  const auto r = e.Run(
      kept + "debdialog type 3932 H'1000; click 3938; cancel\n"
      "debdialog brkstate 3155; click 3154; brkstate 3157; brkstate 3156; text 3152; click 3155; check 3157 1; "
      "brkstate 3156; click 3156; ok; brkstate 3157; cancel\n"
      "debdialog items 4134; items 4139; brkstate 4142; ok\n"
      "answer NO\nbrk open 35562\ncmdwin \"SHOW BREAK\"\n"
      "debdialog type 3932 H'1000; click 3938; cancel\ndebdialog click 3155; check 3157 1; ok\n"
      "answer YES\nbrk open 35562\ncmdwin \"SHOW BREAK\"\ncmdwin \"SHOW BREAKCONDITION\"\n"
      "debdialog page 1; type 3950 H'400000; click 3954; cancel\n"
      "debdialog click 3990; brkstate 3992; type 3992 0x123456789; ok\nbrk open 35563\ncmdwin \"SHOW DATABREAK\"\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "debdialog 2200 ", "brkstate 3155 enabled shown checked", "brkstate 3157 greyed shown", "brkstate 3156 greyed shown",
      // The software free count is the back-end's.
      "text 3152 \"Remaining: 4096\"", "brkstate 3156 enabled shown",
      // The condition dialog: "==" for the compare, R15+ for the register.
      "debdialog 2300 ", "item \"==\" selected", "item \"R15+\" selected", "brkstate 4142 greyed hidden",
      "box YESNO \"A data watch condition is already set!", "-> NO\n", "still open\n",
      "brkstate 3157 enabled shown checked",
      "-> YES\n",
      // The data break dialog: data masked to 4 bytes.
      "debdialog 2292 ", "brkstate 3992 enabled",
  });
  // No: the kept break and its condition stay.
  const size_t no = r.out.find("> answer NO\n");
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW BREAK\"", no),
            "| no.   en/dis  address  kind cond symbol\n|     1 enable  00001004 hard   *  \n| pass-count\n| Not found\n"
            "| data-watch\n| Not found\n")
      << r.out;
  // Yes: the old condition released with its break; the new break holds it.
  const size_t yes = r.out.find("> answer YES\n");
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW BREAK\"", yes),
            "| no.   en/dis  address  kind cond symbol\n|     1 enable  00001000 hard   *  \\main\n| pass-count\n"
            "| Not found\n| data-watch\n| Not found\n")
      << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW BREAKCONDITION\"", yes), "| cond size reg offset data\n|  eq  word R15+0      00000001\n")
      << r.out;
  EXPECT_NE(after(r.out, "cmdwin \"SHOW DATABREAK\"").find("|     1 enable  00400000 23456789  FFFFFFFF  byte "),
            std::string::npos)
      << r.out;

  // Without a stub MCU: hidden.
  EmulatorRoad plain("emu-brk-details-plain", "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x00\n");
  ASSERT_TRUE(plain.peer->ok());
  const auto p = plain.Run("debdialog type 3932 H'1000; click 3938; cancel\ndebdialog brkstate 3157; brkstate 3156; cancel\n"
                           "brk open 35562\n");
  EXPECT_EQ(p.status, 0) << p.out << p.err;
  expectInOrder(p.out, {"debdialog 2200 ", "brkstate 3157 greyed hidden", "brkstate 3156 greyed hidden"});
}

// The event list over the emulator's event slots: no events (only the
// free rows, both buttons greyed); event breaks and a trace trigger
// numbered across kinds, a deletion cancelled sends nothing; deleting
// level 3 keeps levels 1-2 and the restart; deleting level 1 takes 2, 3 and
// the restart, the sequencer cleared.
TEST(EmulatorBreaks, EventListOverTheEventSlots) {
  EmulatorRoad e("emu-brk-events", "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x40\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(
      "debdialog brkrows 3996; brkstate 3997; brkstate 3998; cancel\nbrk open 35580\n"
      "debdialog pick 3934 3; type 3932 H'1000; click 3938; pick 3934 3; type 3932 H'1010; click 3938; cancel\n"
      "debdialog type 3966 H'400000; ok\ndebdialog type 3966 H'400004; ok\nbrk open 35562\n"
      "cmdwin \"SET RUNMODE /EXTERNALTRACE\"\ndebdialog page 2; type 4092 H'2000; click 4099; ok\ndbgcmd 35444\n"
      "debdialog brkrows 3996; brkselect 3996 2; click 3997; brkrows 3996; cancel\nbrk open 35580\n"
      "cmdwin \"SHOW TRACETRIGGER\"\ncmdwin \"CANCEL BREAK /ALL\"\ncmdwin \"CANCEL TRACETRIGGER /ALL\"\n"
      "debdialog type 4004 H'1000; type 4009 H'1004; type 4014 H'1008; type 4020 H'100C; click 4027; cancel\n"
      "dbgcmd 35601\ncmdwin \"SHOW SEQUENCE\"\n"
      "debdialog brkrows 3996; brkselect 3996 2; click 3997; brkrows 3996; ok\nbrk open 35580\ncmdwin \"SHOW SEQUENCE\"\n"
      "debdialog type 4014 H'1008; click 4027; cancel\ndbgcmd 35601\n"
      "debdialog brkselect 3996 0; click 3997; brkrows 3996; ok\nbrk open 35580\ncmdwin \"SHOW SEQUENCE\"\n"
      "cmdwin \"SHOW EVENT\"\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "rows 3996 4\nrow 0 \"1\" \"    ------\" \"\" \"\" \"\"\nrow 1 \"2\" \"    ------\"", "row 3 \"4\" \"    ------\"",
      "brkstate 3997 greyed", "brkstate 3998 greyed",
      "rows 3996 4\nrow 0 \"1\" \"WATCH-BREAK\" \"00001000\"", "row 1 \"2\" \"WATCH-BREAK\" \"00001010\"",
      "row 2 \"3\" \"TRACE-TRIGGER\" \"00002000\" \"loop$4086\" \"CODE\"", "row 3 \"4\" \"    ------\"",
      "row 2 \"3\" \"    ------\" \"\" \"\" \"\" selected", "open 35580 0\n",
      // Level 3 only itself: levels 1-2 kept, the restart too.
      "row 0 \"1\" \"SEQUENCE\" \"00001000\" \"main\" \"LEVEL1\"", "row 3 \"4\" \"SEQUENCE\" \"0000100C\" \"loop$2\" \"RESTART\"",
      "row 2 \"3\" \"    ------\"", "\"RESTART\"", "open 35580 1\n",
      // Level 1 takes 2, 3 and the restart.
      "rows 3996 4\nrow 0 \"1\" \"    ------\" \"\" \"\" \"\" selected\nrow 1 \"2\" \"    ------\"",
      "row 3 \"4\" \"    ------\"", "open 35580 1\n",
  });
  // Cancel sent no cancel: the trigger is still there.
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW TRACETRIGGER\""),
            "|   no. en/dis  ctrl  address  adr-mask  data     d_mask   size     access symbol\n"
            "|     3 enable  start 00002000 --------  -------- -------- -------- Code  \n")
      << r.out;
  const std::string heading = "| level1   -> level2   -> level3   -> end  restart\n";
  const size_t set = r.out.find("> dbgcmd 35601\n");
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW SEQUENCE\"", set), heading + "| 00001000    00001004    00001008         0000100C \n")
      << r.out;
  const size_t level3 = r.out.find("> brk open 35580\n", set);
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW SEQUENCE\"", level3), heading + "| 00001000    00001004    --------         0000100C \n")
      << r.out;
  const size_t level1 = r.out.find("> brk open 35580\n", level3 + 1);
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW SEQUENCE\"", level1), heading + "| --------    --------    --------         -------- \n")
      << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW EVENT\"", level1), "| Not found\n") << r.out;
}

// The emulator's break pages and dialogs in both languages, over breaks of
// every kind set by command and through the sheets: a condition break, a
// software break, a count break, an event break, a trace trigger and a
// sequence level; the ROM patch dialog of a chip with the ROM option.
TEST(EmulatorBreaks, Screenshots) {
  const bool xvfb = fs::exists("/usr/bin/xvfb-run");
  EmuTarget target;
  target.extraLevel = "5";  // the extra event level and the ROM option
  for (const char* language : {"en", "ja"}) {
    EmulatorRoad e(std::string("emu-brk-shots-") + language, "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x44\n", "", "tcp", "",
                   target);
    ASSERT_TRUE(e.peer->ok());
    const fs::path dir = e.f.dir;
    const auto shot = [&](const std::string& name) { return "shot " + (dir / (name + ".png")).string(); };
    const auto r = e.Run(
        "cmdwin \"SET BREAKCONDITION /REGISTERINDIRECT /EQ /WORD R15, 0, 1\"\n"
        "cmdwin \"SET BREAK /BREAKCONDITION /HARD 1000\"\ncmdwin \"SET BREAK /SOFT 1002\"\n"
        "cmdwin \"SET BREAK /COUNT 1004, 3\"\ncmdwin \"SET RUNMODE /EXTERNALTRACE\"\n"
        "debdialog pick 3934 3; type 3932 H'2000; click 3938; cancel\ndebdialog type 3966 H'400000; ok\nbrk open 35562\n"
        "debdialog page 2; type 4092 H'2004; click 4099; ok\ndbgcmd 35444\n"
        "debdialog type 4004 H'1006; click 4027; cancel\ndbgcmd 35601\n"
        "debdialog " + shot("emucode") + "; pick 3934 3; " + shot("emuwatch") + "; page 1; " + shot("emudata") +
        "; cancel\nbrk open 35561\n"
        "debdialog type 3932 H'1000; click 3938; cancel\ndebdialog check 3157 1; click 3156; cancel\ndebdialog " +
        shot("watchcond") + "; cancel\nbrk open 35562\n"
        "debdialog type 3932 H'1000; click 3938; cancel\ndebdialog " + shot("detail") + "; cancel\nbrk open 35562\n"
        "debdialog pick 3934 2; type 3932 H'1004; click 3938; cancel\ndebdialog " + shot("eventdetail") +
        "; cancel\nbrk open 35562\n"
        "debdialog pick 3934 3; type 3932 H'2000; click 3938; cancel\ndebdialog " + shot("watchdetail") +
        "; cancel\nbrk open 35562\n"
        "debdialog page 1; type 3950 H'400000; click 3954; cancel\ndebdialog " + shot("datadetail") +
        "; cancel\nbrk open 35563\n"
        "debdialog brkrows 3996; " + shot("events") + "; cancel\nbrk open 35580\n"
        "debdialog click 4175; cancel\ndebdialog " + shot("rompatch") + "; cancel\nbrk open 35562\n",
        xvfb, language);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* name : {"emucode", "emuwatch", "emudata", "watchcond", "detail", "eventdetail", "watchdetail",
                             "datadetail", "events", "rompatch"})
      EXPECT_GT(fs::exists(dir / (std::string(name) + ".png")) ? fs::file_size(dir / (std::string(name) + ".png")) : 0u,
                1000u)
          << language << " " << name << "\n" << r.out;
    // The event list shows the three kinds the sheets set.
    expectInOrder(r.out, {"rows 3996 4\n", "\"WATCH-BREAK\" \"00002000\"", "\"SEQUENCE\" \"00001006\"", "\"TRACE-TRIGGER\" \"00002004\""});
    EXPECT_NE(r.out.find(std::string(language) == "ja" ? "debdialog 8138 \"ﾌﾞﾚｰｸ\"" : "debdialog 8138 \"Break\""),
              std::string::npos)
        << r.out;
  }
}

// The event sheet's code page on the emulator without the extended event
// function (two code events): the numbers, an odd address and a pass count
// above 256 refused, a new event on the free number, an event replaced in
// place keeping its pass count, a disabled one; OK sends the page, and an
// OK with nothing changed sends nothing more.
TEST(EmulatorBreaks, EventSheetCodePageEditsAndOk) {
  EmulatorRoad e("emu-evt-code", "[Monitor]\nFlagA=0x04\nFlagB=0x08\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(
      "debdialog pick 3439 0; type 3441 H'1000; type 3446 3; click 3450; ok\ndbgcmd 35600\n"
      "debdialog brkrows 3453; items 3439; text 3442; pick 3439 1; text 3442; type 3441 H'1003; click 3450; brkrows 3453; "
      "type 3441 H'1004; type 3446 257; click 3450; brkrows 3453; type 3446 2; click 3450; brkrows 3453; "
      "pick 3439 0; type 3441 H'2000; click 3450; brkrows 3453; brkselect 3453 0; click 3455; brkrows 3453; ok\n"
      "dbgcmd 35600\ncmdwin \"SHOW CODEEVENT\"\ndebdialog ok\ndbgcmd 35600\ncmdwin \"SHOW CODEEVENT\"\n"
      "debdialog pick 3439 1; text 3442; cancel\ndbgcmd 35600\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "rows 3453 1\nrow 0 \" 1 enable  00001000 FFFFFFFE     3(    0) \\\\main\"\n", "item \"1\" selected\nitem \"2\"\n",
      // The symbol at the event's address, scope-qualified, or "No symbol"
      // (none at H'1004: no nearest-symbol form).
      "text 3442 \"\\\\main\"\n", "text 3442 \"No symbol\"\n",
      "box OK \"*** E4006S", "rows 3453 1\n", "box OK \"*** E4006S", "rows 3453 1\n",
      "rows 3453 2\nrow 0 \" 1 enable  00001000 FFFFFFFE     3(    0) \\\\main\"\n"
      "row 1 \" 2 enable  00001004 FFFFFFFF     2(    0) \" selected\n",
      "rows 3453 2\nrow 0 \" 1 enable  00002000 FFFFFFFE     3(    0) \" selected\n",
      "row 0 \" 1 disable 00002000", "dbgcmd 35600 1\n",
  });
  const std::string listed = "| no.en/dis  addr     mask     pass         symbol\n"
                             "|  1 disable 00002000 FFFFFFFE     3(    0) \n"
                             "|  2 enable  00001004 FFFFFFFE     2(    0) \n";
  const size_t first = r.out.find("> cmdwin \"SHOW CODEEVENT\"\n");
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW CODEEVENT\"", first), listed) << r.out;
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW CODEEVENT\"", first + 1), listed) << r.out;
  EXPECT_NE(r.out.find("text 3442 \"No symbol\"\n", r.out.rfind("> debdialog pick 3439 1")), std::string::npos) << r.out;
  // The emulator was given 1000 (pass 3), then 1004 (pass 2): the disabled
  // event is not in the emulator, and the last OK sent no event again.
  const std::vector<std::string> sets = requestsOf(e, "50");
  ASSERT_EQ(sets.size(), 2u) << r.out;
  EXPECT_EQ(sets[0].substr(0, 35), "50 00 00 00 10 00 00 00 FF FF FF FE") << sets[0];
  EXPECT_EQ(sets[1].substr(0, 35), "50 00 00 00 10 04 00 01 FF FF FF FE") << sets[1];
}

// The event sheet's data page: data text greys the address mask and
// clearing it gives it back; the last attribute cannot be unchecked; an odd
// word address gives error 6; OK sends the new event with its data (masked
// to the byte its edit showed), size and attribute, and leaves the set one.
TEST(EmulatorBreaks, EventSheetDataPageEditsAndOk) {
  EmulatorRoad e("emu-evt-data", "[Monitor]\nFlagA=0x04\nFlagB=0x08\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(
      "debdialog page 1; pick 3458 1; type 3460 H'400010; check 3478 0; click 3479; ok\ndbgcmd 35600\n"
      "debdialog page 1; brkrows 3482; type 3465 H'12; brkstate 3463; brkstate 3467; type 3465 \"\"; brkstate 3463; "
      "brkstate 3467; brkstate 3472; check 3477 0; check 3478 0; brkstate 3477; brkstate 3478; type 3460 H'400001; "
      "pick 3471 2; type 3465 H'1234; click 3479; brkrows 3482; type 3460 H'400000; click 3479; brkrows 3482; ok\n"
      "dbgcmd 35600\ncmdwin \"SHOW DATAEVENT\"\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "rows 3482 1\nrow 0 \" 2 enable  Read   00400010 FFFFFFFF  -------- -------- byte \"\n",
      "brkstate 3463 greyed shown", "brkstate 3467 enabled shown",
      "brkstate 3463 enabled shown", "brkstate 3467 greyed shown", "brkstate 3472 greyed shown",
      "brkstate 3477 enabled shown unchecked", "brkstate 3478 enabled shown checked",
      "box OK \"*** E4006S", "rows 3482 1\n",
      "rows 3482 2\nrow 0 \" 1 enable  Write  00400000 --------  00001234 000000FF word \\\\_count\" selected\n"
      "row 1 \" 2 enable  Read   ",
      "dbgcmd 35600 1\n",
  });
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW DATAEVENT\""),
            "| no.en/dis  status addr     addr_msk  data     data_msk size\n"
            "|  1 enable  Write  00400000 --------  00001234 000000FF word \\_count\n"
            "|  2 enable  Read   00400010 FFFFFFFF  -------- -------- byte \n")
      << r.out;
  // Event 2 once, then event 1 with its data and mask; event 2 not again.
  const std::vector<std::string> sets = requestsOf(e, "50");
  ASSERT_EQ(sets.size(), 2u) << r.out;
  EXPECT_EQ(sets[0].substr(0, 23), "50 00 00 40 00 10 01 01") << sets[0];
  EXPECT_EQ(sets[1].substr(0, 47), "50 00 00 40 00 00 01 00 00 00 12 34 00 00 00 FF") << sets[1];
}


// The event sheet's code page: two lines deleted at once and the second
// event mode chosen; OK cancels both events and keeps the mode, which the
// next event set carries. A set the emulator refuses shows the error, keeps
// the sheet open and sets the event cancelled before it again as it was.
TEST(EmulatorBreaks, EventSheetCodePageDeleteModeAndRefusal) {
  // The emulator refuses the fourth event set (event 2 in the last sheet).
  EmulatorRoad e("emu-evt-delete", "[Monitor]\nFlagA=0x04\nFlagB=0x08\n[Errors]\n50#4=01 42\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(
      "debdialog pick 3439 0; type 3441 H'1000; type 3446 3; click 3450; pick 3439 1; type 3441 H'1008; click 3450; ok\n"
      "dbgcmd 35600\n"
      "debdialog brkselect 3453 0 1; click 3456; brkrows 3453; brkstate 3456; check 3449 1; ok\ndbgcmd 35600\n"
      "cmdwin \"SHOW CODEEVENT\"\n"
      "debdialog brkstate 3449; pick 3439 0; type 3441 H'1000; type 3446 3; click 3450; ok\ndbgcmd 35600\n"
      "debdialog brkselect 3453 0; click 3456; pick 3439 1; type 3441 H'1004; click 3450; ok; brkrows 3453; cancel\n"
      "dbgcmd 35600\ncmdwin \"SHOW CODEEVENT\"\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "rows 3453 0\n", "brkstate 3456 greyed", "dbgcmd 35600 1\n",
      // The mode read back from the engine.
      "brkstate 3449 enabled shown checked", "dbgcmd 35600 1\n",
      // Event 2 refused: shown, the sheet kept with the page's lines.
      "box OK \"*** E4401S: ", "still open\n", "rows 3453 1\nrow 0 \" 2 enable  00001004", "dbgcmd 35600 1\n",
  });
  const size_t first = r.out.find("> cmdwin \"SHOW CODEEVENT\"\n");
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW CODEEVENT\"", first), "| Not found\n") << r.out;
  // Event 1 back as it was set before the refused sheet.
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW CODEEVENT\"", first + 1),
            "| no.en/dis  addr     mask     pass         symbol\n"
            "|  1 enable  00001000 FFFFFFFE     3(    0) \\main\n")
      << r.out;
  // The emulator: both events cancelled in slot order; the mode sent with
  // the next set; event 1 cancelled, event 2 refused, event 1 set again
  // (and cancelled when the session ends).
  const std::vector<std::string> sets = requestsOf(e, "50"), cancels = requestsOf(e, "51");
  ASSERT_EQ(sets.size(), 5u) << r.out;
  ASSERT_EQ(cancels.size(), 4u) << r.out;
  EXPECT_EQ(cancels[0].substr(0, 23), "51 00 00 00 10 00 00 00") << cancels[0];
  EXPECT_EQ(cancels[1].substr(0, 23), "51 00 00 00 10 08 00 01") << cancels[1];
  EXPECT_EQ(sets[0].substr(0, 41), "50 00 00 00 10 00 00 00 FF FF FF FE 00 00") << sets[0];
  EXPECT_EQ(sets[2].substr(0, 41), "50 00 00 00 10 00 00 00 FF FF FF FE 00 01") << sets[2];
  EXPECT_EQ(cancels[2].substr(0, 23), "51 00 00 00 10 00 00 00") << cancels[2];
  EXPECT_EQ(sets[3].substr(0, 23), "50 00 00 00 10 04 00 01") << sets[3];
  EXPECT_EQ(sets[4].substr(0, 41), "50 00 00 00 10 00 00 00 FF FF FF FE 00 01") << sets[4];
}


// The event sheet's data page hides the parts the chip lacks: chips 98, 99
// and 100 on the QE7310 (the debug support unit's generation 1 to 3), 354
// and 356 on the QE7320.
TEST(EmulatorBreaks, EventSheetDataPageFollowsTheChip) {
  const struct {
    const char* name;
    EmuTarget target;
    const char* state;
    const char* expected;  // shown (1) or hidden (0): 3463 3465 3467 3469 3472 3477
  } cases[] = {
      {"98", EmuTarget{"qe7310", "emulinka.so", "QC44010", "0", "", "1"}, "[Monitor]\nId=98\nVersion=1.0\n", "100001"},
      {"99", EmuTarget{"qe7310", "emulinka.so", "QC44010", "0", "", "2"}, "[Monitor]\nId=99\nVersion=1.0\n", "111011"},
      {"100", EmuTarget{"qe7310", "emulinka.so", "QC44010", "0", "", "3"}, "[Monitor]\nId=100\nVersion=1.0\n", "111011"},
      {"354", EmuTarget{"qe7320", "emulinkb.so", "QC44011", "0", ""}, "", "111011"},
      {"356", EmuTarget{"qe7320", "emulinkb.so", "QC44011", "0", ""}, "[Monitor]\nFlagA=0x04\n", "111011"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatorRoad e(std::string("emu-evt-chip") + c.name, c.state, "", "tcp", "", c.target);
    ASSERT_TRUE(e.peer->ok());
    const auto r = e.Run("debdialog page 1; brkstate 3463; brkstate 3465; brkstate 3467; brkstate 3469; brkstate 3472; "
                         "brkstate 3477; cancel\ndbgcmd 35600\n");
    writeTranscript(e, r);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const int ids[] = {3463, 3465, 3467, 3469, 3472, 3477};
    for (int i = 0; i < 6; ++i) {
      const size_t at = r.out.find("brkstate " + std::to_string(ids[i]) + " ");
      ASSERT_NE(at, std::string::npos) << r.out;
      const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
      EXPECT_EQ(line.find(" hidden") == std::string::npos, c.expected[i] == '1') << line;
    }
  }
}


// The emulator's code page offers the kinds the target has: four on chip
// 356 with the extra event level, three in the performance mode (event mode
// 2), two without the event list on the QE7310's chip 100; the ROM patch
// button only for hardware and the ROM option. The monitor's code page
// hides the pass count; its break goes without one.
TEST(EmulatorBreaks, CodePageKindsAndButtonsFollowTheTarget) {
  EmuTarget rom;
  rom.extraLevel = "5";  // the extra event level and the ROM option
  const struct {
    const char* name;
    EmuTarget target;
    const char* state;
    std::string steps;
    std::vector<std::string> expected;
  } cases[] = {
      {"extra", rom, "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x44\n",
       "debdialog items 3934; pick 3934 3; brkstate 3940; brkstate 4175; pick 3934 0; brkstate 4175; brkstate 3940; "
       "cancel\nbrk open 35562\n",
       {"item \"Hardware\" selected\nitem \"Software\"\nitem \"Hardware/count\"\nitem \"Hardware/data watch\"\n",
        "brkstate 3940 enabled shown", "brkstate 4175 greyed hidden", "brkstate 4175 enabled shown",
        "brkstate 3940 greyed hidden"}},
      {"performance", rom, "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x44\n",
       "cmdwin \"SET MODE /PERFORMANCE\"\ndebdialog items 3934; cancel\nbrk open 35562\n",
       {"item \"Hardware\" selected\nitem \"Software\"\nitem \"Hardware/count\"\nopen 35562 1\n"}},
      {"chip100", EmuTarget{"qe7310", "emulinka.so", "QC44010", "0", ""}, "[Monitor]\nId=100\nVersion=1.0\n",
       "debdialog items 3934; brkstate 3940; brkstate 4175; cancel\nbrk open 35562\n",
       {"item \"Hardware\" selected\nitem \"Software\"\nbrkstate 3940 greyed hidden", "brkstate 4175 greyed hidden"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatorRoad e(std::string("emu-brk-kinds-") + c.name, c.state, "", "tcp", "", c.target);
    ASSERT_TRUE(e.peer->ok());
    const auto r = e.Run(c.steps);
    writeTranscript(e, r);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    expectInOrder(r.out, c.expected);
  }
  // The on-the-fly break on a running chip 356: hardware stays settable,
  // the other kinds lock.
  EmulatorRoad run("emu-brk-kinds-running", "[Monitor]\nFlagA=0x04\n[Run]\nPolls=1000000\n",
                   "[Exec Environment]\r\nFlag=Enable\r\nOnTheFlyBreakAdmit=1\r\n");
  ASSERT_TRUE(run.peer->ok());
  const auto l = run.Run("dbgop DoRunGo\ndebdialog brkstate 3937; pick 3934 1; brkstate 3937; brkstate 3938; cancel\n"
                         "brk open 35562\n");
  writeTranscript(run, l);
  EXPECT_EQ(l.status, 0) << l.out << l.err;
  expectInOrder(l.out, {"brkstate 3937 enabled", "brkstate 3937 greyed", "brkstate 3938 greyed"});
  // The monitor: one page, no pass count; the break listed without one.
  RoadFixture f = prepareRoad("monitor-brk-kinds");
  std::ofstream(f.dir / "state.ini") << "[Run]\n";
  kzcomm::testing::PeerProcess peer("pty", {"--model", "monitor", "--state", (f.dir / "state.ini").string()});
  ASSERT_TRUE(peer.ok());
  std::ofstream(f.dir / "p" / "Debug" / "sample.sup")
      << "[Version]\r\nVersion=2\r\nLevel=0\r\nRevision=0\r\n[Debug Type]\r\nType=2\r\nVirtual CPU File=monlink.so\r\n"
         "Monitor Load=0\r\nMcu Name=QC44011\r\n[Device]\r\nCommunication=RS "
      << peer.where() << " 115200\r\n[Target]\r\nAutoLoad=Enable\r\n";
  const auto m = runRoad(f,
                         road::openedSession(f) +
                             "debdialog brkpages; brkstate 3172; brkstate 3173; type 3171 H'1000; click 3174; cancel\n"
                             "brk open 35562\ncmdwin \"SHOW BREAK\"\ndebug end\n",
                         false, {"KVLANG="});
  std::ofstream(f.dir / "transcript.txt") << m.out << m.err;
  EXPECT_EQ(m.status, 0) << m.out << m.err;
  expectInOrder(m.out, {"pages 1\n", "brkstate 3172 greyed hidden", "brkstate 3173 greyed hidden"});
  EXPECT_EQ(after(m.out, "cmdwin \"SHOW BREAK\""), "| no.   en/dis  address  symbol\n|     1 enable  00001000 \\main\n")
      << m.out;
  // The monitor was asked for a software break at 1000.
  const std::vector<std::string> requests = peer.Log("REQ");
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                          [](const std::string& l) { return l.find(" 57 00 00 10 00") != std::string::npos; }))
      << m.out;
}


// A break sheet without pages is not shown: while the emulator runs its
// break commands wait for the stop, and error 1028 asks whether to abort.
TEST(EmulatorBreaks, SheetWithoutPagesWhileRunning) {
  EmulatorRoad e("emu-brk-nopages", "[Run]\nPolls=1000000\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run("dbgop DoRunGo\nbrk open 35561\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(after(r.out, "brk open 35561").find(
                "box YESNO \"*** E4404S: This command cannot be used while the MCU is running.  Abort?\" -> YES\n"
                "open 35561 0\n"),
            std::string::npos)
      << r.out;
}


// Pictures of the sequence sheet and its detail dialog in both languages,
// over the levels the sheet set on the emulator's event slots: two code
// levels, a data level (its detail comparing the data) and the restart.
TEST(EmulatorBreaks, SequenceSheetScreenshots) {
  const bool xvfb = fs::exists("/usr/bin/xvfb-run");
  for (const char* language : {"en", "ja"}) {
    EmulatorRoad e(std::string("emu-seq-shots-") + language, "[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x40\n");
    ASSERT_TRUE(e.peer->ok());
    const fs::path dir = e.f.dir;
    const auto shot = [&](const std::string& name) { return "shot " + (dir / (name + ".png")).string(); };
    const auto r = e.Run(
        "debdialog type 4004 H'1000; type 4009 H'1004; type 4014 H'400000; pick 4013 1; type 4020 H'2000; click 4027; "
        "cancel\ndbgcmd 35601\n"
        "debdialog brkrows 4029; " + shot("sequence") + "; click 4015; cancel\ndebdialog check 4048 1; " + shot("seq-detail") +
        "; cancel\ndbgcmd 35601\ncmdwin \"SHOW SEQUENCE\"\n",
        xvfb, language);
    writeTranscript(e, r);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* name : {"sequence", "seq-detail"})
      EXPECT_GT(fs::exists(dir / (std::string(name) + ".png")) ? fs::file_size(dir / (std::string(name) + ".png")) : 0u,
                1000u)
          << language << " " << name << "\n" << r.out;
    expectInOrder(r.out, {"rows 4029 4\n", "\"00001000\"", "\"00001004\"", "\"00400000\"", "\"00002000\""});
    EXPECT_EQ(after(r.out, "cmdwin \"SHOW SEQUENCE\""),
              "| level1   -> level2   -> level3   -> end  restart\n| 00001000    00001004    00400000         00002000 \n")
        << r.out;
  }
}

}  // namespace
}  // namespace emuroad
