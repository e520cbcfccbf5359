// Switching the live registry stand-in between slots: every value type
// comes back, product roots with version subkeys, uninstall entries and
// installer folders move along, running tools block, tool roots.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "fixtures.h"
#include "kzversions/runner.h"
#include "kzversions/snapshot.h"
#include "kzversions/toolset.h"

namespace {

using vmtest::read_text;

using namespace kzver;
using kzsettings::Root;
using kzsettings::Status;
using kzsettings::Value;
using vmtest::Scratch;

const std::string k50 = "Software\\Korvane\\Veltrix\\50", k60 = "Software\\Korvane\\Veltrix\\60",
                  kRoot = "Software\\Korvane\\Veltrix";

struct Switching : ::testing::Test {
  Scratch s;
  std::unique_ptr<kzsettings::Registry> reg;
  std::vector<std::string> boxes;
  Host saved = host();
  void SetUp() override {
    reg = std::make_unique<kzsettings::Registry>(s / "reg");
    ::setenv("XDG_DATA_HOME", (s / "data").c_str(), 1);
    host().message = [this](const std::string& t) { boxes.push_back(t); };
    host().windows = [] { return std::vector<Window>{}; };
  }
  void TearDown() override { host() = saved; }
  // Every value of a tree, as "KEY NAME" and the value.
  std::map<std::string, Value> tree(Root root, const std::string& key) {
    std::map<std::string, Value> out;
    std::vector<std::string> names, subs;
    reg->value_names(root, key, names);
    for (const auto& n : names) reg->get(root, key, n, out[key + " " + n]);
    reg->subkeys(root, key, subs);
    for (const auto& sub : subs) {
      out[key + "\\" + sub + " (key)"] = Value::sz("");
      for (auto& [k, v] : tree(root, key + "\\" + sub)) out[k] = v;
    }
    return out;
  }
};

TEST_F(Switching, EveryValueTypeComesBackAfterASwitchAndBack) {
  const std::map<std::string, Value> values = {{"sz", Value::sz("C:\\Veltrix5")},
                                               {"expand", Value::expand_sz("%KVTOOL%\\bin")},
                                               {"multi", Value::multi_sz({"a", "b c"})},
                                               {"bin", Value::binary(std::string("\0\x01\xfe", 3))},
                                               {"dword", Value::dword(0x1F)},
                                               {"empty", Value::sz("")},
                                               {"line", Value::sz("one\ntwo")},
                                               {"", Value::sz("default")}};
  for (const auto& [n, v] : values) reg->set(Root::current_user, k50 + "\\Veltrix604\\Mode", n, v);
  reg->set(Root::current_user, k50, "KVTOOL", Value::sz("/opt/v5"));
  reg->set(Root::local_machine, k50, "HK", Value::dword(7));
  reg->set(Root::current_user, k60 + "\\Other", "Keep", Value::sz("live v6"));
  const auto before50 = tree(Root::current_user, k50);
  SnapshotStore st(*reg, 50, 200, false, s / "prog/vermgr");
  st.LoadSnapshotFile(s / "v.rgd");
  st.set_current(80);
  // Slot 120's copy, as a saved file would hold it.
  st.slot(120).hkcu = {"HKCU\\KVTOOL = S /opt/v6\n", "HKCU\\[" + k60 + "\\Veltrix604]\n", "HKCU\\Six = D 6\n"};
  ASSERT_EQ(st.SwitchToSlot(120), 0);
  EXPECT_EQ(st.current(), 120);
  // \50 is empty but stays; \60 holds slot 120's copy only.
  EXPECT_EQ(reg->key_exists(Root::current_user, k50), Status::ok);
  EXPECT_TRUE(tree(Root::current_user, k50).empty());
  EXPECT_TRUE(tree(Root::local_machine, k50).empty());
  Value v;
  EXPECT_EQ(reg->get(Root::current_user, k60, "KVTOOL", v), Status::ok);
  EXPECT_EQ(v, Value::sz("/opt/v6"));
  EXPECT_EQ(reg->get(Root::current_user, k60 + "\\Veltrix604", "Six", v), Status::ok);
  EXPECT_EQ(v, Value::dword(6));
  EXPECT_EQ(reg->key_exists(Root::current_user, k60 + "\\Other"), Status::ok);
  // Saved and loaded, slot 80's section holds its former live values.
  ASSERT_EQ(st.SaveSnapshotFile(), 0);
  SnapshotStore back(*reg, 50, 200, false, s / "prog/vermgr");
  ASSERT_EQ(back.LoadSnapshotFile(s / "v.rgd"), 0);
  EXPECT_EQ(back.current(), 120);
  EXPECT_FALSE(back.slot(80).hkcu.empty());
  ASSERT_EQ(back.SwitchToSlot(80), 0);
  EXPECT_EQ(tree(Root::current_user, k50), before50);
  EXPECT_EQ(reg->get(Root::local_machine, k50, "HK", v), Status::ok);
  EXPECT_EQ(v, Value::dword(7));
  for (const auto& [n, want] : values) {
    ASSERT_EQ(reg->get(Root::current_user, k50 + "\\Veltrix604\\Mode", n, v), Status::ok) << n;
    EXPECT_EQ(v, want) << n;
  }
  // Slot 120 kept its copy while away.
  EXPECT_FALSE(back.slot(120).hkcu.empty());
  EXPECT_TRUE(boxes.empty());
  // A name that would end its line is named and left out; the rest goes on.
  reg->set(Root::current_user, k50, "two\nlines", Value::dword(1));
  reg->set(Root::current_user, k50, "a = b", Value::dword(1));
  reg->set(Root::current_user, k50 + "\\bad\nkey", "x", Value::dword(1));
  ASSERT_EQ(back.SwitchToSlot(120), 0);
  EXPECT_EQ(boxes.size(), 3u);
  for (const auto& l : back.slot(80).hkcu) EXPECT_EQ(l.find('\n'), l.size() - 1) << l;
  ASSERT_EQ(back.SwitchToSlot(80), 0);
  EXPECT_EQ(reg->get(Root::current_user, k50 + "\\Veltrix604\\Mode", "sz", v), Status::ok);
}

// A whole switch leaves nothing in hand: the data file says the new slot
// is current. A run ended in the middle of a switch (before its registry
// writes were in place, or after them but before its last save) leaves the
// data file as the switch's first save wrote it (kept as the backup of the
// last one), with the old slot's fresh copy and the switch in hand: the
// next start completes the switch from the file's copies; nothing of either
// slot is lost.
TEST_F(Switching, AnInterruptedSwitchIsCompletedAtTheNextStart) {
  struct Case {
    const char* name;
    bool registry_written;
  };
  const Case cases[] = {{"before the registry writes", false}, {"after the registry writes", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reg->delete_key(Root::current_user, kRoot);
    reg->delete_key(Root::local_machine, kRoot);
    boxes.clear();
    const std::string file = s / (std::string(c.registry_written ? "after" : "before") + ".rgd");
    reg->set(Root::current_user, k50, "KVTOOL", Value::sz("/opt/v5"));
    reg->set(Root::local_machine, k50, "HK", Value::dword(7));
    {
      SnapshotStore st(*reg, 50, 200, false, s / "prog/vermgr");
      st.LoadSnapshotFile(file);
      st.set_current(80);
      st.slot(120).hkcu = {"HKCU\\KVTOOL = S /opt/v6\n"};
      ASSERT_EQ(st.SaveSnapshotFile(), 0);
    }
    {
      // The run: the switch and no save of the caller.
      SnapshotStore run(*reg, 50, 200, false, s / "prog/vermgr");
      ASSERT_EQ(run.LoadSnapshotFile(file), 0);
      ASSERT_EQ(run.SwitchToSlot(120), 0);
    }
    const std::string whole = read_text(file);
    EXPECT_NE(whole.find("#CID=120\n##ID=0\n"), std::string::npos) << whole.substr(0, 80);
    // The kill after the switch's first save: its file is the backup.
    const std::string first = file.substr(0, file.size() - 4) + ".bak";
    vmtest::fs::copy_file(first, file, vmtest::fs::copy_options::overwrite_existing);
    const std::string left = read_text(file);
    EXPECT_NE(left.find("#CID=80\n#SWITCH=120\n"), std::string::npos) << left;
    EXPECT_NE(left.find("HKCU\\KVTOOL = S /opt/v5\n"), std::string::npos) << left;
    if (!c.registry_written) {
      // The registry as it was before the switch wrote it.
      reg->delete_key(Root::current_user, kRoot);
      reg->set(Root::current_user, k50, "KVTOOL", Value::sz("/opt/v5"));
      reg->set(Root::local_machine, k50, "HK", Value::dword(7));
    }
    SnapshotStore next(*reg, 50, 200, false, s / "prog/vermgr");
    ASSERT_EQ(next.LoadSnapshotFile(file), 0);
    EXPECT_EQ(next.pending_switch(), 120);
    EXPECT_EQ(next.CompleteInterruptedSwitch(), 1);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(next.current(), 120);
    Value v;
    EXPECT_EQ(reg->get(Root::current_user, k60, "KVTOOL", v), Status::ok);
    EXPECT_EQ(v, Value::sz("/opt/v6"));
    EXPECT_TRUE(tree(Root::current_user, k50).empty());
    EXPECT_TRUE(tree(Root::local_machine, k50).empty());
    // Saved: slot 120 current, nothing in hand; slot 80 keeps its values.
    const std::string saved = read_text(file);
    EXPECT_NE(saved.find("#CID=120\n##ID=0\n"), std::string::npos) << saved.substr(0, 80);
    SnapshotStore back(*reg, 50, 200, false, s / "prog/vermgr");
    ASSERT_EQ(back.LoadSnapshotFile(file), 0);
    EXPECT_EQ(back.pending_switch(), -1);
    EXPECT_EQ(back.CompleteInterruptedSwitch(), 0);
    ASSERT_EQ(back.SwitchToSlot(80), 0);
    EXPECT_EQ(reg->get(Root::current_user, k50, "KVTOOL", v), Status::ok);
    EXPECT_EQ(v, Value::sz("/opt/v5"));
    EXPECT_EQ(reg->get(Root::local_machine, k50, "HK", v), Status::ok);
    EXPECT_EQ(v, Value::dword(7));
    EXPECT_TRUE(boxes.empty()) << boxes[0];
  }
}

// A setup program that was running when the run ended is taken from the
// data file at the next start, once, with its program; its slot keeps what
// the switch gave it.
TEST_F(Switching, AnInterruptedInstallationIsTakenOnce) {
  const std::string file = s / "v.rgd";
  {
    SnapshotStore st(*reg, 50, 200, false, s / "prog/vermgr");
    st.LoadSnapshotFile(file);
    st.set_current(80);
    st.set_pending_install(80, "/media/cd one/setup");
    ASSERT_EQ(st.SaveSnapshotFile(), 0);
  }
  EXPECT_NE(read_text(file).find("#CID=80\n#INSTALL=80 /media/cd one/setup\n"), std::string::npos);
  for (int start = 0; start < 2; ++start) {
    SnapshotStore next(*reg, 50, 200, false, s / "prog/vermgr");
    ASSERT_EQ(next.LoadSnapshotFile(file), 0);
    std::string program;
    EXPECT_EQ(next.TakeInterruptedInstall(program), start == 0 ? 80 : -1);
    EXPECT_EQ(program, start == 0 ? "/media/cd one/setup" : "");
    EXPECT_EQ(next.current(), 80);
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(read_text(file).find("#INSTALL="), std::string::npos);
}

TEST_F(Switching, LeavingTheRootSlotClearsTheWholeRoot) {
  reg->set(Root::current_user, kRoot, "KVTOOL", Value::sz("/opt/v3"));
  reg->set(Root::current_user, k50, "KVTOOL", Value::sz("/opt/v5"));
  reg->set(Root::current_user, k60 + "\\Sub", "X", Value::dword(1));
  SnapshotStore st(*reg, 30, 200, false, s / "prog/vermgr");
  st.set_current(60);
  ASSERT_EQ(st.SwitchToSlot(81), 0);
  EXPECT_TRUE(tree(Root::current_user, kRoot).size() == 1);  // \50 made again for slot 81, empty
  ASSERT_EQ(st.SwitchToSlot(60), 0);
  Value v;
  EXPECT_EQ(reg->get(Root::current_user, k60 + "\\Sub", "X", v), Status::ok);
  EXPECT_EQ(reg->get(Root::current_user, k50, "KVTOOL", v), Status::ok);
  EXPECT_EQ(v, Value::sz("/opt/v5"));
  EXPECT_EQ(reg->get(Root::current_user, kRoot, "KVTOOL", v), Status::ok);
}

TEST_F(Switching, UninstallEntriesAndInstallerFoldersMoveWithTheirSlot) {
  const std::string entry = std::string(kUninstallRoot) + "\\{AB-12}";
  reg->set(Root::local_machine, entry, "DisplayName", Value::sz("KZ Tools V5"));
  reg->set(Root::local_machine, entry + "\\Sub", "N", Value::dword(3));
  // A GUID of another form is never touched.
  reg->set(Root::local_machine, std::string(kUninstallRoot) + "\\{..\\x}", "Keep", Value::dword(1));
  vmtest::write_text(GetInstallerDataFolder() + "/{AB-12}/setup.ilg", "log");
  vmtest::fs::create_directories(s.dir / "prog");
  SnapshotStore st(*reg, 50, 200, false, s / "prog/vermgr");
  st.set_current(80);
  st.slot(80).guids = "AB-12;..\\x";
  ASSERT_EQ(st.SwitchToSlot(120), 0);
  EXPECT_TRUE(tree(Root::local_machine, entry).empty());
  EXPECT_FALSE(vmtest::fs::exists(GetInstallerDataFolder() + "/{AB-12}/setup.ilg"));
  EXPECT_TRUE(vmtest::fs::exists(s / "prog/ID80/{AB-12}/setup.ilg"));
  Value v;
  EXPECT_EQ(reg->get(Root::local_machine, std::string(kUninstallRoot) + "\\{..\\x}", "Keep", v), Status::ok);
  ASSERT_EQ(st.SwitchToSlot(80), 0);
  EXPECT_EQ(reg->get(Root::local_machine, entry, "DisplayName", v), Status::ok);
  EXPECT_EQ(v, Value::sz("KZ Tools V5"));
  EXPECT_EQ(reg->get(Root::local_machine, entry + "\\Sub", "N", v), Status::ok);
  EXPECT_TRUE(vmtest::fs::exists(GetInstallerDataFolder() + "/{AB-12}/setup.ilg"));
  EXPECT_TRUE(boxes.empty());
  // Restored lines never reach keys outside the product root and the entry.
  st.slot(90).hkcu = {"HKCU\\[Software\\Elsewhere]\n", "HKCU\\Bad = S x\n"};
  st.slot(90).inst = {"###INST=..\\..\\Elsewhere\n", "INST\\Bad = S x\n"};
  ASSERT_EQ(st.ReapplySlot(90), 0);
  EXPECT_EQ(reg->key_exists(Root::current_user, "Software\\Elsewhere"), Status::absent);
  EXPECT_EQ(reg->key_exists(Root::local_machine, "Software\\Elsewhere"), Status::absent);
}

// An uninstall entry saved as a value file and imported again.
TEST_F(Switching, ValueFilesCarryAKeysValues) {
  const std::string entry = std::string(kUninstallRoot) + "\\{AB-12}";
  reg->set(Root::local_machine, entry, "DisplayName", Value::sz("KZ Tools"));
  reg->set(Root::local_machine, entry, "NoModify", Value::dword(1));
  reg->set(Root::local_machine, entry, "Lines", Value::sz("a\nb"));
  RegKey key(*reg, Root::local_machine, entry, true);
  ASSERT_EQ(key.DumpValuesToFile(s / "ID7/{AB-12}.rgd"), -1);  // no folder yet
  vmtest::fs::create_directories(s.dir / "ID7");
  ASSERT_EQ(key.DumpValuesToFile(s / "ID7/{AB-12}.rgd"), 0);
  EXPECT_EQ(read_text(s / "ID7/{AB-12}.rgd"), "HKLM\\DisplayName = S KZ Tools\nHKLM\\Lines = s 610A62\nHKLM\\NoModify = D 1\n");
  const auto before = tree(Root::local_machine, entry);
  reg->delete_key(Root::local_machine, entry);
  EXPECT_EQ(RestoreUninstallEntries(*reg, s.dir.string(), 7), 0);
  EXPECT_EQ(tree(Root::local_machine, entry), before);
  RegKey missing(*reg, Root::current_user, "Software\\None", true);
  EXPECT_EQ(missing.is_open(), -1);
  Value v;
  EXPECT_EQ(missing.query("x", v), -1);
  EXPECT_EQ(missing.set("x", Value::dword(1)), -1);
  EXPECT_EQ(reg->key_exists(Root::current_user, "Software\\None"), Status::absent);
}

TEST_F(Switching, ARunningToolBlocksASwitchToAnotherSlot) {
  vmtest::write_text(s / "v.apn", "kz family[VeltrixDesk]\n");
  SnapshotStore st(*reg, 50, 200, false, s / "prog/vermgr");
  st.LoadWindowList(s / "v.apn");
  st.set_current(80);
  struct Case {
    std::vector<Window> windows;
    int target, result;
  } cases[] = {{{{"KZ Family IDE", "VeltrixDesk604"}}, 120, -1},
               {{{"KZ Family IDE", "VeltrixDesk604"}}, 80, 0},
               {{{"KZ Family IDE", "Other"}, {"", "VeltrixDesk604"}}, 120, 0}};
  for (const Case& c : cases) {
    boxes.clear();
    host().windows = [&] { return c.windows; };
    st.set_current(80);
    EXPECT_EQ(st.SwitchToSlot(c.target), c.result) << c.target;
    EXPECT_EQ(boxes.size(), c.result ? 1u : 0u);
  }
}

TEST_F(Switching, ToolRootsAreRegisteredReadAndCleared) {
  SnapshotStore st(*reg, 50, 200, false, s / "prog/vermgr");
  st.set_current(80);
  st.slot(80).folder = "/opt/v5";
  ASSERT_EQ(st.RegisterSlotToolRoot(50), 0);
  Value v;
  EXPECT_EQ(reg->get(Root::current_user, k50, "KVTOOL", v), Status::ok);
  EXPECT_EQ(v, Value::sz("/opt/v5"));
  EXPECT_EQ(reg->get(Root::current_user, k50 + "\\Veltrix604\\INSTALL", "INFDIR", v), Status::ok);
  EXPECT_EQ(v, Value::sz("/opt/v5"));
  std::string root;
  EXPECT_EQ(st.ReadToolRoot("", root), 0);
  EXPECT_EQ(root, "/opt/v5");
  ASSERT_EQ(st.UnregisterSlotToolRoot(), 0);
  EXPECT_EQ(reg->get(Root::current_user, k50, "KVTOOL", v), Status::absent);
  EXPECT_EQ(reg->get(Root::current_user, k50 + "\\Veltrix604\\INSTALL", "INFDIR", v), Status::absent);
  EXPECT_EQ(st.RefreshSlotFolder(80), -1);
  // A run of version 0 joins the roots it finds.
  SnapshotStore all(*reg, 0, 200, false, s / "prog/vermgr");
  all.set_current(60);
  reg->set(Root::current_user, kRoot + "\\50", "KVTOOL", Value::sz("/a"));
  reg->set(Root::current_user, kRoot + "\\60", "KVTOOL", Value::sz("/b"));
  EXPECT_EQ(all.RefreshSlotFolder(60), 0);
  EXPECT_EQ(all.slot(60).folder, "/a|/b");
  // The root slot's registration for 60 goes below \60.
  all.slot(60).folder = "/c";
  all.RegisterSlotToolRoot(60);
  EXPECT_EQ(reg->get(Root::current_user, kRoot + "\\60\\Veltrix604\\INSTALL", "INFDIR", v), Status::ok);
  EXPECT_EQ(v, Value::sz("/c"));
}

}  // namespace
