// The debug settings object: the reading order of a debug start against
// the recording back-end, the connection and its block lengths, the save.
#include "kzdbg/deb_setting.h"

#include <cstdio>

#include "kzdbg/engine.h"
#include "kzsettings/ini.h"
#include "setup_fixture.h"

namespace {

std::string header(int type, const std::string& device) {
  std::string s = "[Debug Type]\r\nType=" + std::to_string(type) +
                  "\r\nVirtual CPU File=emulinka.dll\r\nMonitor Load=0\r\n";
  if (!device.empty()) s += "\r\n[Device]\r\nCommunication=" + device + "\r\n";
  return s;
}

class DebSettingTest : public SetupTest {
 protected:
  std::string value(const char* section, const char* key) {
    return kzsettings::get_private_profile_string(section, key, "<none>", sup);
  }
  CDebSetting s;
};

TEST_F(DebSettingTest, ConnectionTexts) {
  struct Case {
    const char* text;
    int result;
    int32_t kind;
  } cases[] = {
      {"RS COM2 9600", 0, kConnRs},  {"rs COM2", -1, kConnRs},        {"LAN host", 0, kConnLan},
      {"LAN host 5", -1, kConnLan},  {"USB", 0, kConnUsb},            {"usb dev1", 0, kConnUsb},
      {"USB a b", -1, kConnUsb},     {"PCI x", -1, kConnNone},        {"RS COM1 fast", -1, kConnRs},
      {"LAN a b c d", -1, kConnLan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    writeText(sup, header(0, c.text));
    s.ResetConnection();
    s.usbName = "kept";
    dbgClearErrors();
    EXPECT_EQ(s.LoadSetupFile(sup.c_str()), c.result);
    EXPECT_EQ(s.GetCommKind(), c.kind);
    EXPECT_EQ(ErrorGetFirstCode(), c.result ? 8706 : 0);
  }
  writeText(sup, header(0, "RS COM2 9600"));
  s.LoadSetupFile(sup.c_str());
  EXPECT_EQ(s.rsPort, "COM2");
  EXPECT_EQ(s.rsSpeed, 9600);
  writeText(sup, header(0, "USB"));
  s.usbName = "before";
  s.LoadSetupFile(sup.c_str());
  EXPECT_EQ(s.usbName, "before");
}

TEST_F(DebSettingTest, DebugTypeSection) {
  writeText(sup, "[Debug Type]\r\nType=1\r\nVirtual CPU File=SIMLINK.DLL\r\nMonitor Load=3\r\n"
                 "Password Flag=Enable\r\nPassword=BEEF\r\n[Start]\r\nBatch File=go.prc\r\n");
  EXPECT_EQ(s.LoadSetupFile(sup.c_str()), 0);
  EXPECT_EQ(s.GetDebugType(), kDebSimulator);
  EXPECT_EQ(s.GetTargetLibrary(), "simlink.so");
  EXPECT_EQ(s.monitorLoad, 3u);
  EXPECT_EQ(s.password, 0xBEEFu);
  EXPECT_EQ(s.startBatchFile, "go.prc");
  EXPECT_EQ(s.recentSetupFile, sup);
  EXPECT_EQ(s.saveFlag, 1);

  // The password is required once its flag is on.
  writeText(sup, "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\nPassword Flag=Enable\r\n");
  EXPECT_EQ(s.LoadSetupFile(sup.c_str()), -1);
  // An unknown type shows its message.
  writeText(sup, "[Debug Type]\r\nType=7\r\n");
  EXPECT_EQ(s.LoadSetupFile(sup.c_str()), -1);
  EXPECT_EQ(s.GetDebugType(), kDebNone);
  ASSERT_EQ(ui.log.size(), 1u);
  writeText(sup, "[Start]\r\n");
  EXPECT_EQ(s.LoadSetupFile(sup.c_str()), -1);
}

TEST_F(DebSettingTest, OnlyAKnownBackEndByItsBareName) {
  for (const char* name : {"../simlink.so", "/tmp/simlink.so", "sub\\simlink.dll", "evil.so", "simlink", ""}) {
    SCOPED_TRACE(name);
    writeText(sup, std::string("[Debug Type]\r\nType=1\r\nVirtual CPU File=") + name + "\r\nMonitor Load=0\r\n");
    dbgClearErrors();
    EXPECT_EQ(s.LoadSetupFile(sup.c_str()), -1);
    EXPECT_EQ(ErrorGetFirstCode(), *name ? 8706 : 0);
  }
  EXPECT_EQ(KnownBackEndName("MonLink.Dll"), "monlink.so");
  EXPECT_EQ(KnownBackEndName("fastsimb.so"), "fastsimb.so");
}

TEST_F(DebSettingTest, ChangeFlagIsConsumedWithTheBlockLengths) {
  writeText(sup, "[Debug Type]\r\nChangeFlag=Enable\r\n[Communication]\r\nSend=10\r\nReceive=20\r\nOther=1\r\n");
  EXPECT_EQ(s.ReadDebugTypeChange(sup.c_str()), 0);
  EXPECT_EQ(s.GetDebugTypeChangeFlag(), 1u);
  EXPECT_EQ(value("Debug Type", "ChangeFlag"), "<none>");
  EXPECT_EQ(value("Communication", "Send"), "<none>");
  EXPECT_EQ(value("Communication", "Receive"), "<none>");
  EXPECT_EQ(value("Communication", "Other"), "1");
  // Without the flag the lengths stay.
  writeText(sup, header(0, "LAN h") + "[Communication]\r\nSend=10\r\n");
  s.ReadDebugTypeChange(sup.c_str());
  EXPECT_EQ(value("Communication", "Send"), "10");
}

TEST_F(DebSettingTest, BlockLengthsByConnection) {
  struct Case {
    const char* device;
    const char* communication;
    uint32_t send, receive, code;
  } cases[] = {
      {"RS COM1 9600", "Send=5000\r\n", 1000, 800, 1},
      {"RS COM1 9600", "Send=300\r\nReceive=200\r\n", 300, 200, 1},
      {"LAN host", "", 8000, 4000, 3},
      {"USB", "", 64000, 32000, 4},
      {"USB", "Send=0\r\nReceive=-4\r\n", 64000, 32000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    writeText(sup, header(0, c.device) + "[Communication]\r\n" + c.communication);
    RecordingTarget& t = bindTarget(0);
    ASSERT_EQ(s.LoadSetupFile(sup.c_str()), 0);
    t.Clear();
    ASSERT_EQ(s.SetupCommunication(), 0);
    EXPECT_EQ(t.CallsOf("PqdiEnvInitComNumber"), std::vector<std::string>{"PqdiEnvInitComNumber " + std::to_string(c.code)});
    EXPECT_EQ(t.sendLength, c.send);
    EXPECT_EQ(t.receiveLength, c.receive);
  }
}

TEST_F(DebSettingTest, AMissingConnectionFailsTheStartOfAnEmulator) {
  writeText(sup, header(0, ""));
  RecordingTarget& t = bindTarget(0);
  s.ResetConnection();
  ASSERT_EQ(s.LoadSetupFile(sup.c_str()), 0);
  t.Clear();
  EXPECT_EQ(s.SetupCommunication(), -1);
  EXPECT_EQ(ErrorGetFirstCode(), 8706);
  EXPECT_TRUE(t.log.empty());
}

TEST_F(DebSettingTest, TheSimulatorHasNoBlockLengths) {
  writeText(sup, header(1, "garbage here"));
  RecordingTarget& t = bindTarget(1);
  ASSERT_EQ(s.LoadSetupFile(sup.c_str()), 0);  // "Device" is not read for the simulator
  t.Clear();
  EXPECT_EQ(s.SetupCommunication(), 0);
  EXPECT_TRUE(t.log.empty());
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

TEST_F(DebSettingTest, ChangeFlagsOfInformation) {
  writeText(sup, "[Information]\r\nMCUChangeFlag=12345\r\nDebChangeFlag=1\r\n");
  s.ReadChangeFlags(sup.c_str());
  EXPECT_EQ(s.GetMcuChangeFlag(), 0x2345u);
  EXPECT_EQ(s.GetDebChangeFlag(), 1u);
}

TEST_F(DebSettingTest, SaveWithAnEmptyPathWritesNothing) {
  CSetupBase::SetSetupFilePath("");
  EXPECT_EQ(s.SaveSetupFile(nullptr), 0);
  EXPECT_TRUE(modules->log.empty());
}

TEST_F(DebSettingTest, TheSaveGoesBackToThePathInUse) {
  writeText(sup, header(1, ""));
  bindTarget(1);
  ASSERT_EQ(s.LoadSetupFile(sup.c_str()), 0);
  const std::string other = dir + "/other.sup";
  EXPECT_EQ(s.SaveSetupFile(other.c_str()), 0);
  EXPECT_EQ(CSetupBase::GetSetupFilePath(), sup);
  EXPECT_EQ(kzsettings::get_private_profile_string("Information", "MCUChangeFlag", "", other), "0");
  EXPECT_EQ(modules->log.front(), "YciCmnCreateBackupFile YiDSUP " + other);
  // A failed save leaves the path in use as it was too.
  const std::string bad = dir + "/no/such/folder.sup";
  EXPECT_EQ(s.SaveSetupFile(bad.c_str()), -1);
  EXPECT_EQ(CSetupBase::GetSetupFilePath(), sup);
  EXPECT_EQ(ErrorGetFirstCode(), 516);
}

// A save in image mode (one read, one write) gives every section and key
// the values, in the order, that a save in direct mode gives (the image
// writes the file in its own layout), the ports of "Simulation
// Environment" in their printf forms.
TEST_F(DebSettingTest, BatchSaveGivesTheKeysOfTheDirectSave) {
  std::string text = header(1, "") + "\r\n[Simulation Environment]\r\nInputPort0=H'10 1 2 0 0 0\r\nInterrupt0=1 1 5\r\n";
  text += "\r\n[Other Tool]\r\n; kept\r\n  Key = Value  \r\nkey=second\r\n[other tool]\r\nLost=1\r\n";
  writeText(sup, text);
  bindTarget(1);
  ASSERT_EQ(s.LoadSetupFile(sup.c_str()), 0);
  s.interrupts = {{3, 1, 100}, {0, 0, 0}, {-4, 2, 7}};
  s.inputPorts.clear();
  s.outputPorts.clear();
  for (uint32_t i = 0; i < 10; ++i) {
    s.inputPorts.push_back({0x10000 + 4 * i, 0xFF, i, i % 2, i % 3, i % 2, i % 2 ? "in" + std::to_string(i) : ""});
    s.outputPorts.push_back({0x20000 + 4 * i, 0x80000000u + i, 0, 1, 2, 0, ""});
  }
  std::string files[2];
  for (int batch = 0; batch < 2; ++batch) {
    writeText(sup, text);
    CSetupBase::SetSetupFilePath(sup);
    if (batch) s.BeginFileBatch();
    ASSERT_EQ(s.SaveSetupFile(nullptr), 0);
    if (batch) {
      ASSERT_EQ(s.EndFileBatch(1), 0);
    }
    files[batch] = dir + "/saved" + std::to_string(batch) + ".sup";
    writeText(files[batch], readText(sup));
  }
  const kzsettings::IniFile direct(files[0]), image(files[1]);
  ASSERT_EQ(image.sections(), direct.sections());
  for (const std::string& section : direct.sections()) {
    ASSERT_EQ(image.keys(section), direct.keys(section)) << section;
    for (const std::string& key : direct.keys(section))
      EXPECT_EQ(image.read_string(section, key), direct.read_string(section, key)) << section << "/" << key;
  }
  char line[160];
  std::snprintf(line, sizeof line, "H'%08X %d %d %u %u %u", 0x10000 + 4 * 7, 0xFF, 7, 1u, 1u, 1u);
  EXPECT_EQ(image.read_string("Simulation Environment", "InputPort7"), line);
  std::snprintf(line, sizeof line, "H'%08X %d %u %u %u", 0x20000 + 4 * 3, static_cast<int32_t>(0x80000003u), 1u, 2u, 0u);
  EXPECT_EQ(image.read_string("Simulation Environment", "OutputPort3"), line);
  EXPECT_EQ(image.read_string("Simulation Environment", "InputPort7Name"), "in7");
  EXPECT_EQ(image.read_string("Simulation Environment", "OutputPort9Name"), "$TERMINAL");
  EXPECT_EQ(image.read_string("Other Tool", "key"), "Value");
}

TEST_F(DebSettingTest, BackupFlagFollowsTheExport) {
  CSetupBase::SetSetupFilePath(sup);
  s.CreateBackup();
  EXPECT_EQ(s.BackupFlag(), 1);
  s.RemoveBackup();
  EXPECT_EQ(modules->log.back(), "YciCmnRemoveBackupFile YiDSUP");
  modules->backupExports = false;
  modules->Rebind();
  modules->log.clear();
  s.CreateBackup();
  s.RemoveBackup();
  EXPECT_EQ(s.BackupFlag(), 0);
  EXPECT_TRUE(modules->log.empty());
}

// "Book Mark": a quoted anchor holding commas and a file holding a comma
// read whole, entries without a line, a file or a range skipped; the save
// quotes the anchor again and leaves exactly the keys of the marks kept;
// with the window flag off it deletes them all.
TEST_F(DebSettingTest, BookmarksRoundTrip) {
  const std::string marks =
      "[Book Mark]\r\nBookMarkSrc0=start,\"main, line 3\",12,src/a,b.c\r\nBookMarkSrc1=zero,,0,src/a.c\r\n"
      "BookMarkSrc2=nofile,,5,\r\nBookMarkSrc3=short,x,7\r\nBookMarkSrc4=plain,,9,src/b.c\r\n"
      "BookMarkMem0=buf,\"tab[1,2]\",3,H'00001000,H'000010FF\r\nBookMarkMem1=back,,1,H'00002000,H'00001000\r\n"
      "BookMarkMem2=few,,1,H'00003000\r\n";
  writeText(sup, header(1, "") + "[Window]\r\nFlag=Enable\r\n" + marks);
  bindTarget(1);
  ASSERT_EQ(s.LoadSetupFile(sup.c_str()), 0);
  ASSERT_EQ(s.LoadAfterConnect(), 0);
  ASSERT_EQ(s.GetSrcMarkCount(dir + "/src/a,b.c"), 1);
  const SrcMark* first = CDebSetting::GetSrcMarkAt(s.GetSrcMarkList(dir + "/src/a,b.c"), 12);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->anchor, "main, line 3");
  EXPECT_EQ(first->label, "start");
  ASSERT_EQ(s.GetSrcMarkCount(dir + "/src/b.c"), 1);
  EXPECT_EQ(s.GetSrcMarkList(dir + "/src/b.c")->front().label, "plain");
  ASSERT_EQ(s.GetMemMarkCount(), 1);
  EXPECT_EQ(s.GetMemMarkAt(0)->anchor, "tab[1,2]");
  EXPECT_EQ(s.GetMemMarkAt(0)->color, 3);
  EXPECT_EQ(s.GetMemMarkAt(0)->start.offset, 0x1000u);
  EXPECT_EQ(s.GetMemMarkAt(0)->end, 0x10FFu);

  ASSERT_EQ(s.SaveSetupFile(nullptr), 0);
  EXPECT_EQ(value("Book Mark", "BookMarkSrc0"), "start,\"main, line 3\",12,src/a,b.c");
  EXPECT_EQ(value("Book Mark", "BookMarkSrc1"), "plain,,9,src/b.c");
  EXPECT_EQ(value("Book Mark", "BookMarkMem0"), "buf,\"tab[1,2]\",3,H'00001000,H'000010FF");
  for (const char* gone : {"BookMarkSrc2", "BookMarkSrc3", "BookMarkSrc4", "BookMarkMem1", "BookMarkMem2"})
    EXPECT_EQ(value("Book Mark", gone), "<none>") << gone;
  // Read back, the marks are the same.
  CDebSetting again;
  ASSERT_EQ(again.LoadSetupFile(sup.c_str()), 0);
  ASSERT_EQ(again.LoadAfterConnect(), 0);
  ASSERT_EQ(again.GetSrcMarkCount(dir + "/src/a,b.c"), 1);
  EXPECT_EQ(again.GetSrcMarkList(dir + "/src/a,b.c")->front().anchor, "main, line 3");
  EXPECT_EQ(again.GetMemMarkCount(), 1);

  writeText(sup, header(1, "") + "[Window]\r\nFlag=Disable\r\n" + marks);
  CDebSetting off;
  ASSERT_EQ(off.LoadSetupFile(sup.c_str()), 0);
  ASSERT_EQ(off.LoadAfterConnect(), 0);
  EXPECT_EQ(off.HasSrcMarks(), 0);
  ASSERT_EQ(off.SaveSetupFile(nullptr), 0);
  EXPECT_EQ(readText(sup).find("BookMark"), std::string::npos);
}

// "Simulation Environment", "Access Width" and "Inaccessible Area": the
// interrupt list ends at its first gap and keeps only set entries, ports
// keep their fields and names ("$TERMINAL" for the terminal), widths and
// areas go through the engine's tables (an area kind above 7 is 7; the
// simulator has no areas).
TEST_F(DebSettingTest, SimulationWidthAndAreaSections) {
  writeText(dir + "/in.txt", "1,2\n");
  const std::string lists =
      "[Simulation Environment]\r\nInterrupt0=3 2 1000\r\nInterrupt1=4 0 50\r\nInterrupt2=5 1 -7\r\n"
      "Interrupt3=6 1 20\r\nInterrupt5=7 1 30\r\n"
      "InputPort0=H'00008000 255 100 0 0 1\r\nInputPort0Name=in.txt\r\n"
      "InputPort1=H'00008004 15 0 1 2 0\r\nInputPort1Name=ignored\r\n"
      "OutputPort0=H'00009000 -1 0 2 0\r\nOutputPort0Name=$TERMINAL\r\n"
      "[Access Width]\r\nAccess0=H'00010000 H'0001FFFF 2\r\nAccess1=bad\r\n"
      "[Inaccessible Area]\r\nArea0=00020000 0002FFFF 9\r\nArea1=00030000 0003FFFF 3\r\n";
  writeText(sup, header(1, "") + lists);
  bindTarget(1);
  ASSERT_EQ(s.LoadSetupFile(sup.c_str()), 0);
  ASSERT_EQ(s.LoadAfterConnect(), 0);
  ASSERT_EQ(s.interrupts.size(), 3u);  // index 2 is refused, index 4 is missing
  EXPECT_EQ(s.interrupts[0].number, 3);
  EXPECT_EQ(s.interrupts[2].cycles, 20u);
  ASSERT_EQ(s.inputPorts.size(), 2u);
  EXPECT_EQ(s.inputPorts[0].file, "in.txt");
  EXPECT_EQ(s.inputPorts[0].cycles, 100u);
  EXPECT_EQ(s.inputPorts[1].file, "$TERMINAL");
  EXPECT_EQ(s.inputPorts[1].size, 2u);
  ASSERT_EQ(s.outputPorts.size(), 1u);
  EXPECT_EQ(s.outputPorts[0].mask, 0xFFFFFFFFu);

  ASSERT_EQ(s.SaveSetupFile(nullptr), 0);
  EXPECT_EQ(value("Simulation Environment", "Interrupt0"), "3 2 1000");
  EXPECT_EQ(value("Simulation Environment", "Interrupt1"), "6 1 20");  // the unset entry is left out
  EXPECT_EQ(value("Simulation Environment", "Interrupt2"), "<none>");
  EXPECT_EQ(value("Simulation Environment", "InputPort0"), "H'00008000 255 100 0 0 1");
  EXPECT_EQ(value("Simulation Environment", "InputPort1Name"), "$TERMINAL");
  EXPECT_EQ(value("Simulation Environment", "OutputPort0"), "H'00009000 -1 0 2 0");
  EXPECT_EQ(value("Access Width", "Access0"), "H'00010000 H'0001FFFF 2");
  EXPECT_EQ(value("Access Width", "Access1"), "<none>");
  // The simulator neither reads nor writes inaccessible areas.
  EXPECT_EQ(value("Inaccessible Area", "Area0"), "00020000 0002FFFF 9");

  writeText(sup, header(0, "USB") + lists);
  CDebSetting emulator;
  bindTarget(0);
  ASSERT_EQ(emulator.LoadSetupFile(sup.c_str()), 0);
  ASSERT_EQ(emulator.LoadAfterConnect(), 0);
  ASSERT_EQ(emulator.SaveSetupFile(nullptr), 0);
  EXPECT_EQ(value("Inaccessible Area", "Area0"), "00020000 0002FFFF 7");
  EXPECT_EQ(value("Inaccessible Area", "Area1"), "00030000 0003FFFF 3");
}

TEST_F(DebSettingTest, ConfirmSaveByTheProjectMode) {
  modules->saveMode = 0;
  EXPECT_EQ(s.ConfirmSave(sup.c_str()), 0);
  modules->saveMode = 1;
  EXPECT_EQ(s.ConfirmSave(nullptr), 1);
  modules->saveMode = 2;
  ui.boxAnswers = {2, 1};
  EXPECT_EQ(s.ConfirmSave(nullptr), 0);
  EXPECT_EQ(s.ConfirmSave(nullptr), 1);
}

}  // namespace
