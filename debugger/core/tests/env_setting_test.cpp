// The environment settings object: a session's load and save of golden
// setup files against the recording back-end, the monitoring-choice check,
// the RFCR and change-flag rules, the paths of a save, the parked
// real-time memory and RAM-check sections.
#include "kzdbg/env_setting.h"

#include <map>
#include <vector>

#include "kzdbg/deb_setting.h"
#include "kzdbg/engine.h"
#include "kzsettings/ini.h"
#include "run/capabilities.h"
#include "setup_fixture.h"
#include "sup_session.h"

namespace {

// Sections in file order, each its key lines in order.
using Sections = std::vector<std::pair<std::string, std::vector<std::string>>>;

Sections sectionsOf(const std::string& text) {
  Sections out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '[') out.push_back({line, {}});
    else if (!out.empty()) out.back().second.push_back(line);
  }
  return out;
}

const std::vector<std::string>* sectionOf(const Sections& s, const std::string& name) {
  for (const auto& p : s)
    if (p.first == "[" + name + "]") return &p.second;
  return nullptr;
}

class EnvSettingTest : public SetupTest {
 protected:
  std::string value(const char* section, const char* key) {
    return kzsettings::get_private_profile_string(section, key, "<none>", sup);
  }
  int load() { return SupLoadPhases(deb, env, sup.c_str()); }
  CDebSetting deb;
  CEnvSetting env{deb};
};

// One golden file per debug type: the session's load into the recording
// back-end and the save give the expected file, section by section.
TEST_F(EnvSettingTest, GoldenLoadAndSave) {
  struct Case {
    const char* name;
    int32_t type;
  } cases[] = {{"emulator", kDebEmulator}, {"simulator", kDebSimulator}, {"monitor", kDebMonitor}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = readText(testData(std::string("setup/") + c.name + ".sup"));
    const std::string expected = readText(testData(std::string("setup/") + c.name + ".expected"));
    ASSERT_FALSE(input.empty());
    writeText(sup, input);
    bindTarget(c.type).answers["PqdiMapChkSetInfo"] = 1;
    dbgClearErrors();
    ASSERT_EQ(load(), 0);
    ASSERT_EQ(SupSavePhases(deb, env, nullptr), 0);
    EXPECT_EQ(dbgGetErrorCount(), 0);
    const std::string saved = readText(sup);
    const Sections got = sectionsOf(saved), want = sectionsOf(expected);
    for (const auto& [name, lines] : want) {
      SCOPED_TRACE(name);
      const std::vector<std::string>* g = sectionOf(got, name.substr(1, name.size() - 2));
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(*g, lines);
    }
    EXPECT_EQ(got.size(), want.size()) << saved;
    // Never written by a save.
    EXPECT_EQ(saved.find("AutoLoad"), std::string::npos);
    EXPECT_EQ(sectionOf(got, "Start"), nullptr);
    if (c.type != kDebMonitor) {
      const std::vector<std::string>* trace = sectionOf(got, "Trace Environment");
      ASSERT_NE(trace, nullptr);
      ASSERT_GE(trace->size(), 2u);
      EXPECT_EQ((*trace)[trace->size() - 2].rfind("Trace Break=", 0), 0u);
      EXPECT_EQ((*trace)[trace->size() - 1].rfind("Trace Status=", 0), 0u);
    }
  }
}

// The monitoring choices of the emulator: a choice the target does not
// offer ends the debug start with 9224; FFFFFFFF selects none.
TEST_F(EnvSettingTest, MonitorChoiceCheck) {
  const std::string head =
      "[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinka.so\r\nMonitor Load=0\r\nMonitor Select Count=1\r\n"
      "Monitor Connect Condition0=4\r\nMonitor Combination0=1/2:RealTimeMemory,3/4:RAM Checker\r\n"
      "[Device]\r\nCommunication=USB\r\n[IceMonitor Environment]\r\n";
  struct Case {
    const char* mode;
    int extTrace;
    int result;
  } cases[] = {{"Mode=FFFFFFFF", 1, 0}, {"Mode=1", 1, 0}, {"Mode=2", 1, -1}, {"Mode=0", 0, -1}, {"", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    writeText(sup, head + c.mode + "\r\n");
    RecordingTarget& t = bindTarget(kDebEmulator);
    t.outs["PqdiKZEnvCheckExtTrace"] = {static_cast<uint32_t>(c.extTrace)};
    dbgClearErrors();
    EXPECT_EQ(load(), c.result);
    EXPECT_EQ(ErrorGetFirstCode(), c.result ? 9224 : 0);
    if (c.result == 0 && c.extTrace) {
      EXPECT_EQ(ueGetMonitorChoiceCount(), 2);
    }
    if (c.result != 0) {
      EXPECT_EQ(ueGetMonitorChoiceCount(), 0);  // the list is freed
    }
  }
}

TEST_F(EnvSettingTest, RfcrDefaultsAndSave) {
  const std::string head = "[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinka.so\r\nMonitor Load=0\r\n"
                           "[Device]\r\nCommunication=USB\r\n[Emulation Environment]\r\n";
  struct Case {
    const char* keys;
    const char* call;
  } cases[] = {
      {"", "PqdiKZEnvCancelRFCRInfo"},
      {"RFCR Auto Control=on\r\n", "PqdiKZEnvSetRFCRInfo 49468 49468"},
      {"RFCR Auto Control=On\r\nRFCR Execute=1234\r\nRFCR Break=12345\r\n", "PqdiKZEnvSetRFCRInfo 4660 9029"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    writeText(sup, head + c.keys);
    RecordingTarget& t = bindTarget(kDebEmulator);
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(t.CallsOf(std::string(c.call).substr(0, std::string(c.call).find(' '))).at(0), c.call);
  }
  // Read back: a value equal to C13C is left out, and both are left out
  // while the automatic control is off.
  RecordingTarget& t = bindTarget(kDebEmulator);
  t.outs["PqdiKZEnvReadRFCRInfo"] = {0xC13C, 0x1234, 1};
  ASSERT_EQ(env.SaveEnvironmentSections(), 0);
  EXPECT_EQ(value("Emulation Environment", "RFCR Auto Control"), "On");
  EXPECT_EQ(value("Emulation Environment", "RFCR Execute"), "<none>");
  EXPECT_EQ(value("Emulation Environment", "RFCR Break"), "1234");
  t.outs["PqdiKZEnvReadRFCRInfo"] = {0x1111, 0x1234, 0};
  ASSERT_EQ(env.SaveEnvironmentSections(), 0);
  EXPECT_EQ(value("Emulation Environment", "RFCR Auto Control"), "Off");
  EXPECT_EQ(value("Emulation Environment", "RFCR Break"), "<none>");
}

// Changed MCU or debugger: the wait keys and the consecutive ROM-collection
// keys from index 0 go; without index 0 none of them goes.
TEST_F(EnvSettingTest, ConvertChangedSetup) {
  struct Case {
    const char* info;
    const char* first;
    bool waits, roms;
  } cases[] = {{"MCUChangeFlag=1", "RomCollection0", true, true},
               {"DebChangeFlag=10", "RomCollection0", true, true},
               {"MCUChangeFlag=0", "RomCollection0", false, false},
               {"DebChangeFlag=1", "RomCollection9", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info);
    writeText(sup, std::string("[Information]\r\n") + c.info + "\r\n[Emulation Environment]\r\nAutoWait=1\r\n"
                   "Frequency=20\r\n[Break Environment]\r\n" + c.first + "=Enable\r\nRomCollection1=Enable\r\n"
                   "RomCollection3=Enable\r\n");
    deb.ReadChangeFlags(sup.c_str());
    EXPECT_EQ(env.ConvertChangedSetup(sup.c_str()), 0);
    EXPECT_EQ(value("Emulation Environment", "AutoWait"), c.waits ? "<none>" : "1");
    EXPECT_EQ(value("Emulation Environment", "Frequency"), c.waits ? "<none>" : "20");
    EXPECT_EQ(value("Break Environment", "RomCollection1"), c.roms ? "<none>" : "Enable");
    EXPECT_EQ(value("Break Environment", "RomCollection3"), "Enable");
  }
}

// SaveAll to another file writes there and keeps the setup file; a failed
// save keeps it as well.
TEST_F(EnvSettingTest, SaveAllPaths) {
  bindTarget(kDebSimulator);
  writeText(sup, "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n");
  ASSERT_EQ(load(), 0);
  const std::string other = dir + "/other.sup";
  EXPECT_EQ(env.SaveAll(other.c_str()), 0);
  EXPECT_EQ(CSetupBase::GetSetupFilePath(), sup);
  EXPECT_EQ(kzsettings::get_private_profile_string("Exec Environment", "Flag", "<none>", other), "Enable");
  EXPECT_EQ(value("Exec Environment", "Flag"), "<none>");
  const std::string unwritable = dir + "/missing/folder/x.sup";
  dbgClearErrors();
  EXPECT_EQ(env.SaveAll(unwritable.c_str()), -1);
  EXPECT_EQ(ErrorGetFirstCode(), 516);
  EXPECT_EQ(CSetupBase::GetSetupFilePath(), sup);
}

TEST_F(EnvSettingTest, WindowSection) {
  bindTarget(kDebSimulator);
  writeText(sup, "[Window]\r\nFlag=Disable\r\nPerfomance Mode=0\r\nPerfomance Scale=3 4 1.5 2.5\r\n");
  env.SetSetupFile(sup.c_str());
  env.rmemChangeColor = 0x123456;
  env.perfScaleWord2 = 9;
  env.LoadWindowSection();
  int32_t m, w1, w2;
  double v1, v2;
  env.GetPerformance(&m, &w1, &w2, &v1, &v2);
  EXPECT_EQ(std::vector<double>({double(m), double(w1), double(w2), v1, v2}), std::vector<double>({1, 1, 0, 0, 0}));
  EXPECT_EQ(env.rmemChangeColor, 0x123456u);
  env.SaveWindowSection();
  EXPECT_EQ(value("Window", "Perfomance Scale"), "<none>");

  // An expression mode, a scale of four fields, a colour of three.
  writeText(sup, "[Window]\r\nPerfomance Mode=1+1\r\nPerfomance Scale=1 2 0.25 4\r\nRMemory Change Color=255 0 0\r\n"
                 "RMemory Invalid Color=1 2\r\n");
  env.LoadWindowSection();
  env.GetPerformance(&m, &w1, &w2, &v1, &v2);
  EXPECT_EQ(std::vector<double>({double(m), double(w1), double(w2), v1, v2}), std::vector<double>({2, 1, 2, 0.25, 4}));
  EXPECT_EQ(env.rmemChangeColor, 0x0000FFu);
  EXPECT_EQ(env.rmemInvalidColor, 0x808080u);
  env.SaveWindowSection();
  EXPECT_EQ(value("Window", "Perfomance Scale"), "1 2 0.250000 4.000000");
  EXPECT_EQ(value("Window", "RMemory Invalid Color"), "128 128 128");
  writeText(sup, "[Window]\r\nPerfomance Scale=1 2 0.25\r\n");
  env.LoadWindowSection();
  env.GetPerformance(&m, &w1, &w2, &v1, &v2);
  EXPECT_EQ(w1, 1);
  EXPECT_EQ(w2, 0);
}

TEST_F(EnvSettingTest, MapAreasKeepTheirIndexes) {
  RecordingTarget& t = bindTarget(kDebEmulator);
  t.answers["PqdiMapChkSetInfo"] = 1;
  writeText(sup, "[Map]\r\nFlag=Enable\r\nArea0=1000 1FFF 7 0 0\r\nArea3=2000 2FFF 9 1 2\r\nArea7=3000 3FFF 1 0 0\r\n"
                 "Area8=bad\r\n");
  env.SetSetupFile(sup.c_str());
  env.LoadMapSection();
  ASSERT_EQ(t.map.size(), 3u);
  EXPECT_EQ(t.map[1].attribute, 7u);  // above 7 is 7
  // The target's areas 0, 3 and 7 defined: saved under those indexes.
  t.map.assign(8, UmMapArea{});
  t.map[0] = UmMapArea{{0x1000, 0, 0}, 0x1FFF, 7, 0, 0};
  t.map[3] = UmMapArea{{0x2000, 0, 0}, 0x2FFF, 3, 1, 2};
  t.map[7] = UmMapArea{{0x3000, 0, 0}, 0x3FFF, 1, 0, 0};
  ASSERT_EQ(env.SaveMapSection(), 0);
  const Sections s = sectionsOf(readText(sup));
  EXPECT_EQ(*sectionOf(s, "Map"), std::vector<std::string>({"Flag=Enable", "Area0=00001000 00001FFF 7 0 0",
                                                            "Area3=00002000 00002FFF 3 1 2",
                                                            "Area7=00003000 00003FFF 1 0 0"}));
}

// With the RAM checker selected, the real-time memory keys are parked in
// the image and come back unchanged; with the real-time memory selected
// the RAM-check keys are.
TEST_F(EnvSettingTest, ParkedSectionsSurviveLoadAndSave) {
  const std::string rmem = "[Realtime Memory Map]\r\nCopy=Enable\r\nArea0=00001000\r\nArea1=FFFFFFFF\r\nSize=100\r\n";
  const std::string ram = "[Ram Check]\r\nPoint0=00002000 1 0 main\r\nPoint1=00002004 2 0\r\nMode=Enable\r\n"
                          "SaveMode=Disable\r\nInterval=1\r\nLog File=ram.log\r\nLog Format=1\r\nDebug File=a.abs\r\n";
  for (int choice : {0, 1}) {
    SCOPED_TRACE(choice);
    writeText(sup, "[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinka.so\r\nMonitor Load=0\r\n"
                   "Monitor Select Count=1\r\nMonitor Connect Condition0=4\r\n"
                   "Monitor Combination0=1/2:RealTimeMemory,3/4:RAM Checker\r\n[Device]\r\nCommunication=USB\r\n"
                   "[IceMonitor Environment]\r\nMode=" + std::to_string(choice) + "\r\n" + rmem + ram);
    RecordingTarget& t = bindTarget(kDebEmulator);
    t.monitorId = 356;
    t.monitorVersion = 3;  // the RAM checker's monitor
    t.outs["PqdiKZEnvCheckExtTrace"] = {1};
    t.answers["PqdiRamChkGetMaxChannel"] = 4;
    ASSERT_EQ(load(), 0);
    if (choice == 1) {
      // The RAM checker takes the points once their program is loaded:
      // "main" does not evaluate and leaves 2000; the channels after the
      // last point are cancelled.
      EXPECT_EQ(t.CallsOf("PqdiRamChkSetAddr").size(), 0u);
      env.ReloadAfterProgramLoad("b.abs");
      EXPECT_EQ(t.CallsOf("PqdiRamChkSetAddr").size(), 0u);
      env.ReloadAfterProgramLoad("A.ABS");
      EXPECT_EQ(t.CallsOf("PqdiRamChkSetAddr"),
                std::vector<std::string>({"PqdiRamChkSetAddr 0 {0x2000} 1 0", "PqdiRamChkSetAddr 1 {0x2004} 2 0"}));
      EXPECT_EQ(t.CallsOf("PqdiRamChkCancelAddr").size(), 2u);
      EXPECT_EQ(t.CallsOf("PqdiKZMemSetRealtimeMonMap").size(), 0u);
    } else {
      EXPECT_EQ(t.CallsOf("PqdiRamChkSetAddr").size(), 0u);
      EXPECT_EQ(t.CallsOf("PqdiKZMemSetKeepFlag").at(0), "PqdiKZMemSetKeepFlag 1");
    }
    ASSERT_EQ(SupSavePhases(deb, env, nullptr), 0);
    const Sections s = sectionsOf(readText(sup));
    const Sections parked = sectionsOf(choice == 1 ? rmem : ram);
    EXPECT_EQ(*sectionOf(s, parked[0].first.substr(1, parked[0].first.size() - 2)), parked[0].second);
  }
}

}  // namespace
