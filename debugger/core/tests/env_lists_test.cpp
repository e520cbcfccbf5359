// The list lines of the debug setup file: every form round-trips, the
// loaders normalise what they read, the save orders and clears the lists,
// and a break written symbolically follows its symbol after a rebuild.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kzdbg/deb_setting.h"
#include "kzdbg/engine.h"
#include "kzdbg/env_setting.h"
#include "kzdbg/setup_lines.h"
#include "kzdbg/setup_text.h"
#include "kzsettings/ini.h"
#include "run/breaks.h"
#include "run/event_slots.h"
#include "run/capabilities.h"
#include "setup_fixture.h"
#include "sim_program.h"
#include "sim_session.h"

namespace fs = std::filesystem;

namespace {

// Every form: a record with a distinct value in each word gives a line
// that reads back into the same words of the form.
TEST(SetupLines, EveryFormRoundTrips) {
  const SetupLineForm forms[] = {
      SetupLineForm::CodeBreak,    SetupLineForm::CodeBreakStub, SetupLineForm::DataBreak,
      SetupLineForm::DataBreakStub, SetupLineForm::DataBreakPlain, SetupLineForm::CodeEvent,
      SetupLineForm::CodeEventStub, SetupLineForm::DataEvent,    SetupLineForm::DataEventStub,
      SetupLineForm::WatchBreak,   SetupLineForm::SeqLevelCode,  SetupLineForm::SeqLevelData,
      SetupLineForm::PerfEventCode, SetupLineForm::PerfEventData, SetupLineForm::TriggerCode,
      SetupLineForm::TriggerData,  SetupLineForm::MapArea,       SetupLineForm::RamPoint,
      SetupLineForm::Condition0,   SetupLineForm::Condition1};
  for (SetupLineForm f : forms) {
    SCOPED_TRACE(static_cast<int>(f));
    uint32_t words[40];
    for (uint32_t i = 0; i < 40; ++i) words[i] = 0x100 + i;
    const std::string line = SetupFormatLine(f, words, "main", "sub");
    uint32_t back[40] = {};
    std::string s1, s2;
    ASSERT_TRUE(SetupParseLine(f, line, back, &s1, &s2)) << line;
    EXPECT_EQ(SetupFormatLine(f, back, s1, s2), line);
    // One field short never reads.
    const std::string shortLine = line.substr(0, line.rfind(' '));
    uint32_t none[40] = {};
    if (!SetupLineSymbolIsAddress(f) && f != SetupLineForm::CodeEvent && f != SetupLineForm::CodeEventStub &&
        f != SetupLineForm::DataEvent && f != SetupLineForm::DataEventStub) {
      EXPECT_FALSE(SetupParseLine(f, shortLine, none)) << shortLine;
    }
  }
  // The texts as the file has them.
  UbBreakRecord r{};
  r.address.offset = 0x1000;
  r.enabled = 1;
  r.hitCount[0] = 3;
  EXPECT_EQ(SetupFormatLine(SetupLineForm::CodeBreak, reinterpret_cast<uint32_t*>(&r)), "00001000 1 0 3 ?");
  r.access = 2;
  r.valueCompare = 1;
  r.dataValue.low = 0xAB;
  r.dataMask.low = 0xFF;
  r.dataSize = 5;
  EXPECT_EQ(SetupFormatLine(SetupLineForm::DataBreak, reinterpret_cast<uint32_t*>(&r), "&x"),
            "00001000 1 2 3 5 1 AB FF 0 &x");
  uint32_t e[40] = {};
  e[1] = 2, e[2] = 1, e[3] = 1, e[5] = 0x2000, e[8] = 0xFFFF, e[25] = 7;
  EXPECT_EQ(SetupFormatLine(SetupLineForm::CodeEvent, e), "2 1 1 00002000 0 0000FFFF 7 ");
  uint32_t map[7] = {0x1000, 0, 0, 0x1FFF, 7, 0, 0};
  EXPECT_EQ(SetupFormatLine(SetupLineForm::MapArea, map), "00001000 00001FFF 7 0 0");
  // The break condition of a register form keeps its register and mask.
  UbCondition c{};
  c.kind = 2;
  c.isRegister = 1;
  c.sizeCode = 2;
  c.value.low = 0x55;
  c.memory = TargetAddress{0x17, 0xFF, 0};
  uint32_t cw[16];
  SetupConditionWords(c, cw);
  const std::string cl = SetupFormatLine(SetupLineForm::Condition1, cw);
  EXPECT_EQ(cl, "0 0 0 00000000 0 2 1 2 00000055 23 255");
  uint32_t cb[16] = {};
  ASSERT_TRUE(SetupParseLine(SetupLineForm::Condition1, cl, cb));
  UbCondition back;
  SetupConditionFromWords(cb, &back);
  EXPECT_EQ(std::vector<uint32_t>({back.kind, back.isRegister, back.sizeCode, back.value.low, back.memory.offset,
                                   back.memory.isBit}),
            std::vector<uint32_t>({2, 1, 2, 0x55, 0x17, 0xFF}));
  // A symbol text: FILE$LINE is read with the file name quoted.
  TargetAddress a{0x55, 0, 0};
  EXPECT_FALSE(SetupResolveSymbolText("", &a));
  EXPECT_FALSE(SetupResolveSymbolText("?", &a));
  EXPECT_EQ(a.offset, 0x55u);
  EXPECT_TRUE(SetupResolveSymbolText("H'20+2", &a));
  EXPECT_EQ(a.offset, 0x22u);
}

class EnvListsTest : public SetupTest {
 protected:
  std::string value(const char* section, const char* key) {
    return kzsettings::get_private_profile_string(section, key, "<none>", sup);
  }
  CDebSetting deb;
  CEnvSetting env{deb};
};

TEST_F(EnvListsTest, LoadersNormalise) {
  RecordingTarget& t = bindTarget(kDebSimulator);
  t.answers["PqdiBrkGetSoftBreakMax"] = 8;
  t.answers["PqdiBrkGetDBreakMax"] = 8;
  deb.debugType = kDebSimulator;
  ubResetBreaks();
  writeText(sup, "[Break Environment]\r\nFlag=Enable\r\nCode0=1000 0 1 0 ?\r\nCode1=1004 5 0 2\r\nCode2=bad\r\n"
                 "Code3=1008 1 0 1\r\nData0=3000 1 0 0 ?\r\nData1=3004 0 6 1\r\n");
  env.SetSetupFile(sup.c_str());
  ASSERT_EQ(env.LoadBreakSection(), 0);
  UbBreakRecord r{};
  ASSERT_EQ(ubGetBreak(0, &r), 0);
  EXPECT_EQ(r.hitCount[0], 1u);  // a count of 0 reads as 1
  EXPECT_EQ(r.enabled, 0u);
  ASSERT_EQ(ubGetBreak(1, &r), 0);
  EXPECT_EQ(r.address.offset, 0x1004u);
  EXPECT_NE(ubGetBreak(2, &r), 0);  // the list ends at the malformed line
  ASSERT_EQ(ubGetDataBreak(0, &r), 0);
  EXPECT_EQ(r.access, 3u);  // 0 is read or write
  EXPECT_EQ(r.dataSize, kUbSizeAny);
  ASSERT_EQ(ubGetDataBreak(1, &r), 0);
  EXPECT_EQ(r.access, 2u);  // 6 modulo 4

  // The save writes what the engine holds, with "?" for no symbol, and
  // drops the keys after the last.
  ASSERT_EQ(env.SaveBreakLists(1), 0);
  EXPECT_EQ(value("Break Environment", "Code0"), "00001000 0 0 1 ?");
  EXPECT_EQ(value("Break Environment", "Code2"), "<none>");
  EXPECT_EQ(value("Break Environment", "Code3"), "<none>");
  EXPECT_EQ(value("Break Environment", "Data1"), "00003004 0 2 1 ?");
  EXPECT_EQ(value("Break Environment", "Debug File"), "<none>");  // no program loaded

  // Flag cleared: every list key and the debug file go.
  kzsettings::write_private_profile_string("Break Environment", "Debug File", "a.abs", sup);
  env.breakEnvFlag = 0;
  ASSERT_EQ(env.SaveBreakLists(1), 0);
  const std::string text = readText(sup);
  EXPECT_EQ(text.find("Code"), std::string::npos) << text;
  EXPECT_EQ(text.find("Data"), std::string::npos);
  EXPECT_EQ(text.find("Debug File"), std::string::npos);
  ubResetBreaks();
}

// Two software breaks and one hardware break of an emulator, the hardware
// one first in the list: the software ones get the indexes 0 and 1.
TEST_F(EnvListsTest, SoftwareBreaksFirst) {
  RecordingTarget& t = bindTarget(kDebEmulator);
  t.answers["PqdiBrkGetSoftBreakMax"] = 8;
  t.answers["PqdiBrkGetHardBreakMax"] = 4;
  deb.debugType = kDebEmulator;
  ubResetBreaks();
  for (auto [address, hardware] : {std::pair{0x1000u, 1u}, {0x2000u, 0u}, {0x3000u, 0u}}) {
    UbBreakRecord r{};
    r.address.offset = address;
    r.hardware = hardware;
    ASSERT_EQ(ubSetBreak(&r), 0);
  }
  writeText(sup, "");
  env.SetSetupFile(sup.c_str());
  ASSERT_EQ(env.SaveBreakLists(0), 0);
  EXPECT_EQ(value("Break Environment", "Code0").substr(0, 10), "00002000 1");
  EXPECT_EQ(value("Break Environment", "Code1").substr(0, 10), "00003000 1");
  EXPECT_EQ(value("Break Environment", "Code2").substr(0, 12), "00001000 1 1");
  ubResetBreaks();
}

// The break condition of a stub MCU goes through the file in its form.
TEST_F(EnvListsTest, StubConditionRoundTrips) {
  RecordingTarget& t = bindTarget(kDebEmulator);
  t.outs["PqdiKZEnvCheckStubMcu"] = {1};
  deb.debugType = kDebEmulator;
  ubResetConditions();
  const std::string line = "0 -1 -1 00001000 0 2 0 1 000000AA 00003000";
  writeText(sup, "[Break Environment]\r\nBreakConditionAttr=0\r\nBreakCondition=" + line + "\r\n");
  env.SetSetupFile(sup.c_str());
  ASSERT_EQ(env.LoadBreakSection(), 0);
  UbCondition c{};
  ASSERT_EQ(ubGetCondition(&c), 0);
  EXPECT_EQ(c.memory.offset, 0x3000u);
  EXPECT_EQ(c.value.low, 0xAAu);
  writeText(sup, "");
  ASSERT_EQ(env.SaveBreakLists(0), 0);
  EXPECT_EQ(value("Break Environment", "BreakConditionAttr"), "0");
  EXPECT_EQ(value("Break Environment", "BreakCondition"), line);
  ubResetConditions();
  ASSERT_EQ(env.SaveBreakLists(0), 0);
  EXPECT_EQ(value("Break Environment", "BreakCondition"), "<none>");
}

// A reload of the loaded program keeps its breaks through the snapshot
// image, also those never saved, and leaves the file alone; with the
// relative-path setting the file names the program relative to the
// project folder and reads it back absolute.
TEST_F(EnvListsTest, SnapshotAndRelativeDebugFile) {
  RecordingTarget& t = bindTarget(kDebSimulator);
  t.answers["PqdiBrkGetSoftBreakMax"] = 8;
  deb.debugType = kDebSimulator;
  ubResetBreaks();
  static std::string loaded;
  loaded = dir + "/out/prog.abs";
  EnvSettingHooksOf().loadModuleName = [] { return loaded.c_str(); };
  UbBreakRecord r{};
  r.address.offset = 0x1230;
  ASSERT_EQ(ubSetBreak(&r), 0);
  writeText(sup, "[Break Environment]\r\nFlag=Enable\r\n");
  env.SetSetupFile(sup.c_str());
  env.SetDirectMode(0);
  ASSERT_EQ(env.SaveSnapshot(), 0);
  ubResetBreaks();
  ASSERT_EQ(env.ReloadAfterProgramLoad(loaded.c_str()), 0);
  env.SetDirectMode(1);
  ASSERT_EQ(ubGetBreak(0, &r), 0);
  EXPECT_EQ(r.address.offset, 0x1230u);
  EXPECT_EQ(readText(sup), "[Break Environment]\r\nFlag=Enable\r\n");

  deb.supAbsRelPath = 1;
  ASSERT_EQ(env.SaveBreakLists(1), 0);
  EXPECT_EQ(value("Break Environment", "Debug File"), "out/prog.abs");
  ubResetBreaks();
  ASSERT_EQ(env.LoadBreakSection(), 0);
  EXPECT_EQ(env.breakDebugFile, loaded);
  EXPECT_NE(ubGetBreak(0, &r), 0);
  env.ReloadAfterProgramLoad(loaded.c_str());
  EXPECT_EQ(ubGetBreak(0, &r), 0);
  ubResetBreaks();
  EnvSettingHooksOf().loadModuleName = nullptr;
}

// A break on main is written with main's name; after a rebuild that moves
// main the reload of the same program sets it at the new address, and a
// different program gets no breaks.
TEST_F(EnvListsTest, BreakFollowsItsSymbolAfterRebuild) {
  const fs::path build = fs::path(dir) / "prog";
  auto program = [](int pad) {
    std::string text = "\t.PROGRAM prog\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT main\nstart:\tNOP\n";
    for (int i = 0; i < pad; ++i) text += "\tNOP\n";
    return text + "main:\tLDI:8 #1,R0\ndone:\tBRA done\n\t.END start\n";
  };
  ASSERT_EQ(BuildSimProgram(build, {{"prog", program(0)}}, "prog", "P=0x2000"), "");
  kzsys::ModuleHandle module;
  ASSERT_TRUE(module.open(toolRoot() + "bin/simlink.so")) << module.error();
  ASSERT_TRUE(SimSessionOpen(module));
  const std::string abs = (build / "prog.abs").string();
  static std::string loaded;
  loaded = abs;
  EnvSettingHooksOf().loadModuleName = [] { return loaded.c_str(); };
  ASSERT_EQ(SimSessionLoad(abs), 0);
  deb.debugType = kDebSimulator;
  ubResetBreaks();
  TargetAddress main{};
  ASSERT_EQ(SetupEvalAddress("main", &main), 0);
  EXPECT_EQ(main.offset, 0x2002u);
  UbBreakRecord r{};
  r.address = main;
  ASSERT_EQ(ubSetBreak(&r), 0);
  writeText(sup, "");
  env.SetSetupFile(sup.c_str());
  ASSERT_EQ(env.SaveBreakLists(1), 0);
  EXPECT_EQ(value("Break Environment", "Code0"), "00002002 1 0 0 \\main");
  EXPECT_EQ(value("Break Environment", "Debug File"), abs);

  // The rebuild moves main by four instructions.
  ASSERT_EQ(BuildSimProgram(build, {{"prog", program(4)}}, "prog", "P=0x2000"), "");
  ubResetBreaks();
  ASSERT_EQ(SimSessionLoad(abs), 0);
  ASSERT_EQ(env.LoadBreakSection(), 0);
  EXPECT_NE(ubGetBreak(0, &r), 0);  // waits for its program
  env.ReloadAfterProgramLoad("/elsewhere/other.abs");
  EXPECT_NE(ubGetBreak(0, &r), 0);
  env.ReloadAfterProgramLoad(abs.c_str());
  ASSERT_EQ(ubGetBreak(0, &r), 0);
  EXPECT_EQ(r.address.offset, 0x200Au);
  ubResetBreaks();
  EnvSettingHooksOf().loadModuleName = nullptr;
  SimSessionClose();
}

// The emulator's extra event lists (event breaks, sequencer levels,
// performance events, trace triggers) are kept as read: each list ends at
// its first missing or malformed line, and a save writes back what was
// read, in the file and through the snapshot image, and drops the rest.
TEST_F(EnvListsTest, ExtraEventListsRoundTrip) {
  RecordingTarget& t = bindTarget(kDebEmulator);
  t.monitorId = 356;
  t.outs["PqdiKZEnvCheckExtraEvent"] = {1};
  deb.debugType = kDebEmulator;
  auto caps = std::make_unique<UeEnvRecord>();
  caps->option = UE_OPT_EXTRA_EVENT;
  ueSetupCapabilities(caps.get());
  ASSERT_NE(ueGetExtraEventLevel(), 0);

  const std::string wb1 = "0 00F01000 00F02000 0000000F 1 2 3 4 000000AA 000000BB ? ?";
  const std::string restart = "00003000 1 0 ?";
  const std::string level1 = "00003100 0 1 000000FF 1 2 3 4 00000011 00000022 ?";
  const std::string perf2 = "00004000 1 5 ?";
  const std::string perf3 = "00004100 1 1 0000FFFF 2 3 0 1 00000055 000000FF ?";
  const std::string trig1 = "00005000 -1 0 1";
  const std::string trig2 = "00005100 0 1 2 0000000F 1 2 3 4 00000001 00000002";
  const std::string text =
      "[Break Environment]\r\nFlag=Enable\r\nWatchBreak1=" + wb1 +
      "\r\nWatchBreak2=-1 00001100 0 0 0 0 0 0 0 0 H'1200\r\nWatchBreak3=bad\r\n"
      "WatchBreak4=" + wb1 + "\r\n"
      "[Emulation Environment]\r\nFlag=Enable\r\nSequence2 RestartKind=1\r\nSequence2 Restart=" + restart +
      "\r\nSequence2 LevelKind1=2\r\nSequence2 Level1=" + level1 + "\r\nSequence2 LevelKind2=1\r\n"
      "Performance2 EventKind2=1\r\nPerformance2 Event2=" + perf2 + "\r\nPerformance2 EventKind3=2\r\n"
      "Performance2 Event3=" + perf3 + "\r\nPerformance2 EventKind4=1\r\nPerformance2 Event4=x\r\n"
      "[Trace Environment]\r\nTrace TriggerKind1=1\r\nTrace Trigger1=" + trig1 +
      "\r\nTrace TriggerKind2=2\r\nTrace Trigger2=" + trig2 + "\r\nTrace TriggerKind3=1\r\n";
  writeText(sup, text);
  env.SetSetupFile(sup.c_str());
  ASSERT_EQ(env.LoadBreakSection(), 0);

  ASSERT_EQ(env.eventBreaks.size(), 2u);  // ends at the malformed line
  EXPECT_EQ(env.eventBreaks[1].words[0], 0xFFFFFFFFu);
  EXPECT_EQ(env.eventBreaks[1].words[1], 0x1200u);  // follows its symbol text
  ASSERT_TRUE(env.hasSeqRestart);
  EXPECT_EQ(env.seqRestart.words[3], 0x3000u);
  ASSERT_EQ(env.seqLevels.size(), 1u);  // a kind without its line ends the levels
  EXPECT_EQ(env.seqLevels[0].kind, 2);
  EXPECT_EQ(env.perfEvents[0].kind, 0);
  EXPECT_EQ(env.perfEvents[1].kind, 1);
  EXPECT_EQ(env.perfEvents[1].words[1], 2u);  // the slot's event number
  EXPECT_EQ(env.perfEvents[2].words[8], 0xFFFFu);
  EXPECT_EQ(env.perfEvents[3].kind, 0);  // a bad slot is skipped
  ASSERT_EQ(env.traceTriggers.size(), 2u);
  EXPECT_EQ(env.traceTriggers[1].words[1], 2u);  // the trigger's kind
  // The lists reached the target through the event slots: the two event
  // breaks and the two triggers take the four slots (the disabled ones
  // disabled), so the sequencer finds no free slot in the normal mode.
  EXPECT_EQ(ubGetEventBreakCount(), 2);
  EXPECT_EQ(utGetTraceTriggerCount(), 2);
  EXPECT_EQ(t.CallsOf("PqdiKZEvtSetExtCEvent").size(), 3u);
  EXPECT_EQ(t.CallsOf("PqdiKZEvtSetExtDataEvent").size(), 3u);
  EXPECT_EQ(t.CallsOf("PqdiKZEvtDisableExtCEvent").size(), 2u);  // the second break, the first trigger
  EXPECT_EQ(t.CallsOf("PqdiKZEvtDisableExtDataEvent").size(), 1u);
  EXPECT_EQ(utGetSeqEventCount(), 0);

  auto expectWritten = [&] {
    EXPECT_EQ(value("Break Environment", "WatchBreak1"), wb1);
    EXPECT_EQ(value("Break Environment", "WatchBreak2"),
              "-1 00001200 00000000 00000000 0 0 0 0 00000000 00000000 H'1200 ?");
    EXPECT_EQ(value("Break Environment", "WatchBreak3"), "<none>");
    EXPECT_EQ(value("Break Environment", "WatchBreak4"), "<none>");
    EXPECT_EQ(value("Emulation Environment", "Sequence2 RestartKind"), "1");
    EXPECT_EQ(value("Emulation Environment", "Sequence2 Restart"), restart);
    EXPECT_EQ(value("Emulation Environment", "Sequence2 LevelKind1"), "2");
    EXPECT_EQ(value("Emulation Environment", "Sequence2 Level1"), level1);
    EXPECT_EQ(value("Emulation Environment", "Performance2 EventKind1"), "<none>");
    EXPECT_EQ(value("Emulation Environment", "Performance2 Event2"), perf2);
    EXPECT_EQ(value("Emulation Environment", "Performance2 EventKind3"), "2");
    EXPECT_EQ(value("Emulation Environment", "Performance2 Event3"), perf3);
    EXPECT_EQ(value("Emulation Environment", "Performance2 Event4"), "<none>");
    EXPECT_EQ(value("Trace Environment", "Trace TriggerKind1"), "1");
    EXPECT_EQ(value("Trace Environment", "Trace Trigger1"), trig1);
    EXPECT_EQ(value("Trace Environment", "Trace TriggerKind2"), "2");
    EXPECT_EQ(value("Trace Environment", "Trace Trigger2"), trig2);
  };
  ASSERT_EQ(env.SaveBreakLists(0), 0);
  expectWritten();
  // A kind key without its line is left alone.
  EXPECT_EQ(value("Trace Environment", "Trace TriggerKind3"), "1");

  // Through the snapshot image around a program load.
  env.SetDirectMode(0);
  ASSERT_EQ(env.SaveSnapshot(), 0);
  env.eventBreaks.clear();
  env.seqLevels.clear();
  env.hasSeqRestart = false;
  for (EnvEventLine& slot : env.perfEvents) slot = EnvEventLine{};
  env.traceTriggers.clear();
  ASSERT_EQ(env.ReloadAfterProgramLoad(nullptr), 0);
  env.SetDirectMode(1);
  writeText(sup, "");
  ASSERT_EQ(env.SaveBreakLists(0), 0);
  expectWritten();
  EXPECT_EQ(value("Emulation Environment", "Sequence2 LevelKind2"), "<none>");
  EXPECT_EQ(value("Trace Environment", "Trace TriggerKind3"), "<none>");

  // With the flag cleared the lists' keys go (the trace triggers stay).
  env.breakEnvFlag = 0;
  ASSERT_EQ(env.SaveBreakLists(0), 0);
  EXPECT_EQ(value("Break Environment", "WatchBreak1"), "<none>");
  EXPECT_EQ(value("Emulation Environment", "Sequence2 Restart"), "<none>");
  EXPECT_EQ(value("Emulation Environment", "Sequence2 LevelKind1"), "<none>");
  EXPECT_EQ(value("Emulation Environment", "Performance2 Event3"), "<none>");
  caps->option = 0;
  ueSetupCapabilities(caps.get());
}

}  // namespace
