// The definition file reader on small files: value syntax, each entry
// kind's fields, the series rules, the selections and the combination
// choice by model, chip key and board flags.
#include "kztargetdef/targetdef.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kztargetdef {
namespace {

namespace fs = std::filesystem;

std::string WriteDef(const std::string& body) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::current_path() / "targetdef" / info->test_suite_name() / info->name();
  fs::create_directories(dir);
  fs::path path = dir / "Pd604.def";
  std::ofstream(path, std::ios::binary) << body;
  return path.string();
}

// The lists of a file whose target is the QE7320 on chip KZ3540, without its version.
const std::string kLists =
    "[DbgList]\r\nDebugger0=0,QE7320,RS/9600/115200,1\r\nDebugger1=0,QE7320,LAN,1,0,1\r\n"
    "[VCPUList]\r\nSIM0=sim604.so,SIM,KZ354/KZ356\r\nEML0=emulinkb.so,QE7320,KZ3540/KZ3560\r\n";
const std::string kBase = "[Ver]\r\nVersion=2.1.0.0\r\n" + kLists;

TEST(DefinitionValues, NormalizationRemovesBlanksNextToSeparatorsOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"RS / 9600 / 38400", "RS/9600/38400"},
      {" \t, a", ",a"},
      {"mon 320 . mot", "mon 320.mot"},
      {"a b,c\t d", "a b,c\t d"},
      {"2 . 0 .\t0 . 0", "2.0.0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeValue(c.in), c.out) << c.in;
}

TEST(DefinitionValues, VersionAcceptedFromTwoOnwards) {
  struct Case {
    const char* text;
    bool parses;
    bool accepted;
  } cases[] = {
      {"2.0.0.0", true, true},   {"1.9.9.9", true, false}, {"2", false, false},
      {"2.0.0", false, false},   {"3.0.0.0", true, true},  {"2.0..1", false, false},
      {"10.0.0.0", true, true},  {"2 . 1 . 0 . 0", true, true},
  };
  for (const auto& c : cases) {
    auto v = ParseVersion(c.text);
    EXPECT_EQ(v.has_value(), c.parses) << c.text;
    if (v) {
      EXPECT_EQ(VersionAccepted(*v), c.accepted) << c.text;
    }
  }
}

TEST(DefinitionEntries, DebuggerFields) {
  auto e = ParseDebuggerEntry("0, QE7320, RS / 9600 / 38400, 1");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->number, 0);
  EXPECT_EQ(e->numberText, "0");
  EXPECT_EQ(e->name, "QE7320");
  EXPECT_EQ(e->linkKind, kLinkSerial);
  EXPECT_EQ(e->linkText, "RS/9600/38400");
  EXPECT_EQ(e->baudRates, (std::vector<std::string>{"9600", "38400"}));
  EXPECT_EQ(e->flags, 1u);
  EXPECT_EQ(e->lastFlag, 1);

  struct Case {
    const char* text;
    int kind;
    int pid;
    uint32_t flags;
    int lastFlag;
  } cases[] = {
      {"0,QE7320,LAN,0,1", kLinkLan, -1, 2, 1},
      {"0,QE7320,USB/KZ/4660,1", kLinkUsb, 4660, 1, 1},
      {"0,QE7320,USB/291", kLinkUsb, 291, 0, 0},
      {"3,QE7320,TTY,1,1,1,1,7", kLinkSerial, -1, 7, 7},  // unknown kind is serial; only bits 0-2 kept
      {"0,QE7320,RS,0,0,5", kLinkSerial, -1, 4, 5},
  };
  for (const auto& c : cases) {
    auto d = ParseDebuggerEntry(c.text);
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(d->linkKind, c.kind) << c.text;
    EXPECT_EQ(d->usbProductId, c.pid) << c.text;
    EXPECT_EQ(d->flags, c.flags) << c.text;
    EXPECT_EQ(d->lastFlag, c.lastFlag) << c.text;
  }
  EXPECT_FALSE(ParseDebuggerEntry("0,QE7320"));
}

TEST(DefinitionEntries, MonitorFileIdsAndUnsafeNames) {
  struct Case {
    const char* text;
    bool kept;
    int key;
    int32_t id;
    const char* file;
  } cases[] = {
      {"1,8800,common.mot", true, 1, 0x8800, "common.mot"},
      {"5,,fpga/a.bit", true, 5, -1, "fpga/a.bit"},
      {"2, f000 , sub . mot", true, 2, 0xF000, "sub.mot"},
      {"3,zz,mon.mot", false, 0, 0, ""},
      {"4,140,/etc/passwd", false, 0, 0, ""},
      {"4,140,..\\..\\x.mot", false, 0, 0, ""},
      {"4,140,a/../../x.mot", false, 0, 0, ""},
      {"4,140,C:\\x.mot", false, 0, 0, ""},
      {"4,140,a..b.mot", true, 4, 0x140, "a..b.mot"},
      {"4,140", false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    auto e = ParseMonitorNameEntry(c.text);
    ASSERT_EQ(e.has_value(), c.kept) << c.text;
    if (!e) continue;
    EXPECT_EQ(e->key, c.key) << c.text;
    EXPECT_EQ(e->programId, c.id) << c.text;
    EXPECT_EQ(e->file, c.file) << c.text;
  }
}

TEST(DefinitionEntries, CombinationReferences) {
  std::vector<MonitorNameEntry> monitors = {
      {1, "common.mot", 0x8800}, {2, "sub.mot", 0xF000}, {5, "a.bit", -1}, {7, "b.bit", -1}, {1, "later.mot", 1}};

  auto c = ParseCombinationEntry("QE7320, 1234, 1/2, , 1, KZ3540/KZ3560", monitors);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->emulatorName, "QE7320");
  EXPECT_EQ(c->boardId, 0x1234);
  auto bases = c->baseFiles();
  ASSERT_EQ(bases.size(), 2u);
  EXPECT_EQ(bases[0].file, "common.mot");  // the first entry of a key
  EXPECT_EQ(bases[1].programId, 0xF000);
  EXPECT_TRUE(c->imageFiles().empty());
  EXPECT_EQ(c->flags, 1);
  EXPECT_EQ(c->chips, (std::vector<std::string>{"KZ3540", "KZ3560"}));

  auto gap = ParseCombinationEntry("QE7320,,1,5//7,0,KZ", monitors);
  ASSERT_TRUE(gap);
  EXPECT_EQ(gap->boardId, -1);
  ASSERT_TRUE(gap->images[0]);
  EXPECT_EQ(gap->images[0]->file, "a.bit");
  EXPECT_EQ(gap->images[0]->programId, 0);  // the port in place of the id
  EXPECT_FALSE(gap->images[1]);
  ASSERT_TRUE(gap->images[2]);
  EXPECT_EQ(gap->images[2]->programId, 2);
  EXPECT_EQ(gap->imageFiles().size(), 1u);  // users stop at the empty port

  auto leadingGap = ParseCombinationEntry("QE7320,,1,/5,0,KZ", monitors);
  ASSERT_TRUE(leadingGap);
  EXPECT_TRUE(leadingGap->imageFiles().empty());

  auto unknownBase = ParseCombinationEntry("QE7320,,9/1,,0,KZ", monitors);
  ASSERT_TRUE(unknownBase);
  EXPECT_TRUE(unknownBase->baseFiles().empty());  // an empty first reference
  ASSERT_TRUE(unknownBase->bases[1]);

  const char* dropped[] = {
      "QE7320,,1,9,0,KZ",             // image key not listed
      "QE7320,xyz,1,,0,KZ",           // board id does not scan
      "QE7320,,1/2/1/2/1,,0,KZ",      // five bases
      "QE7320,,1,5/5/5/5/5/5/5,0,KZ", // seven ports
      "QE7320,,1,,0",                 // no chip list
  };
  for (const char* text : dropped) EXPECT_FALSE(ParseCombinationEntry(text, monitors)) << text;
}

TEST(DefinitionRead, SelectsVirtualCpuAndDebuggerOfTheSetup) {
  std::string path = WriteDef(kBase +
                              "[MONNameList]\r\nMON0=1,8800,common.mot\r\nMON1=2,zz,bad.mot\r\nMON2=3,140,mon.mot\r\n"
                              "[MONList]\r\nCOMBINATION0=QE7320,1234,1/3,,1,KZ3540\r\n"
                              "COMBINATION1=QE7320,,1,8,1,KZ3540\r\nCOMBINATION2=QE7320,,3,,2,KZ3540\r\n");
  TargetLists lists;
  ASSERT_EQ(ReadTargetDefinition(lists, "KZ3540", path, {"EMULINKB.SO", kLinkLan}), 0);
  EXPECT_EQ(lists.version, (std::array<int, 4>{2, 1, 0, 0}));
  ASSERT_EQ(lists.vcpus.size(), 1u);  // the simulator does not list the key
  EXPECT_EQ(lists.selectedVirtualCpu()->kind, kVcpuEmulator);
  ASSERT_NE(lists.selectedDebuggerEntry(), nullptr);
  EXPECT_EQ(lists.selectedDebugger, 1);
  EXPECT_EQ(lists.selectedDebuggerEntry()->flags, 5u);
  EXPECT_EQ(lists.monitors.size(), 2u);  // the malformed one dropped, the series goes on
  ASSERT_EQ(lists.combinations.size(), 2u);
  EXPECT_EQ(lists.combinations[1].flags, 2);
  EXPECT_EQ(lists.monitor(2), nullptr);
  EXPECT_EQ(lists.combination(2), nullptr);
}

TEST(DefinitionRead, FailuresAndSeriesEnds) {
  struct Case {
    const char* name;
    std::string body;
    std::string key;
    SetupChoice setup;
    int result;
    size_t debuggers;
    size_t vcpus;
  } cases[] = {
      {"old version", std::string("[Ver]\nVersion=1.9.9.9\n") + kLists, "KZ3540", {"emulinkb.so", 0}, -1, 0, 0},
      {"no version", kLists, "KZ3540", {"emulinkb.so", 0}, -1, 0, 0},
      {"no debugger 0",
       "[Ver]\nVersion=2.0.0.0\n[DbgList]\nDebugger1=0,QE7320,RS,1\n[VCPUList]\nEML0=emulinkb.so,QE7320,KZ3540\n",
       "KZ3540", {"emulinkb.so", 0}, -1, 0, 1},
      {"no link of the kind", kBase, "KZ3540", {"emulinkb.so", kLinkUsb}, -1, 2, 1},
      {"other back-end", kBase, "KZ3540", {"emulinka.so", 0}, -1, 2, 1},
      {"chip not listed", kBase, "KZ9", {"emulinkb.so", 0}, -1, 2, 0},
      {"simulator", kBase, "KZ354", {"sim604.so", 0}, -1, 2, 2},
      {"SIM gap",
       "[Ver]\nVersion=2.0.0.0\n[DbgList]\nDebugger0=0,QE7320,RS,1\n[VCPUList]\nSIM0=s0,S,K\nSIM1=s1,S,K\n"
       "SIM2=s2,S,K\nSIM4=s4,S,K\nEML0=emulinkb.so,QE7320,K\nEML1=,\nEML2=e2,QE7320,K\n",
       "K", {"emulinkb.so", 0}, 0, 1, 5},
  };
  for (const auto& c : cases) {
    TargetLists lists;
    EXPECT_EQ(ReadTargetDefinition(lists, c.key, WriteDef(c.body), c.setup), c.result) << c.name;
    EXPECT_EQ(lists.debuggers.size(), c.debuggers) << c.name;
    EXPECT_EQ(lists.vcpus.size(), c.vcpus) << c.name;
  }
  TargetLists lists;
  EXPECT_EQ(ReadTargetDefinition(lists, "K", "", {"emulinkb.so", 0}), -1);
  EXPECT_EQ(ReadTargetDefinition(lists, "K", WriteDef("") + ".missing", {"emulinkb.so", 0}), -1);
}

TEST(DefinitionRead, SecondReadReplacesTheLists) {
  TargetLists lists;
  ASSERT_EQ(ReadTargetDefinition(lists, "KZ3540", WriteDef(kBase), {"emulinkb.so", 0}), 0);
  ASSERT_EQ(ReadTargetDefinition(lists, "KZ3540", lists.path, {"emulinkb.so", 0}), 0);
  EXPECT_EQ(lists.debuggers.size(), 2u);
  EXPECT_EQ(lists.vcpus.size(), 1u);
}

TEST(DefinitionRead, LongValuesAreCutToTheReadersBuffer) {
  std::string chips(300, 'X');
  std::string body = "[Ver]\nVersion=2.0.0.0\n[DbgList]\nDebugger0=0,QE7320,RS,1\n[VCPUList]\nEML0=emulinkb.so,QE7320," +
                     chips + "/KZ3540\n";
  std::string path = WriteDef(body);
  TargetLists lists;
  EXPECT_EQ(ReadTargetDefinition(lists, "KZ3540", path, {"emulinkb.so", 0}), 0);
  EXPECT_EQ(ReadTargetDefinition(lists, "KZ3540", path, {"emulinkb.so", 0}, kToolValueSize), -1);
}

TEST(DefinitionSelection, ChipKeyAndCombinationByBoardFlags) {
  EXPECT_EQ(MakeChipKey("KZ354", std::string("1")), "KZ3541");
  EXPECT_EQ(MakeChipKey("KZ354", std::nullopt), "KZ3540");

  TargetLists lists;
  std::vector<MonitorNameEntry> none;
  for (const char* text : {"QE7310,1,,,7,KZ3540", "qe7320,2,,,1,KZ3540", "QE7320,3,,,2,KZ3540",
                           "QE7320,4,,,4,KZ3540", "QE7320,5,,,0,HLD16QX0"})
    lists.combinations.push_back(*ParseCombinationEntry(text, none));

  struct Case {
    const char* series;
    const char* key;
    EmulatorState emulator;
    int32_t board;  // -2: none
  } cases[] = {
      {"KZ", "KZ3540", {"QE7320", false, false, false}, 2},
      {"KZ", "KZ3540", {"QE7320", true, false, false}, 2},
      {"KZ", "KZ3540", {"QE7320", false, false, true}, 3},
      {"KZ", "KZ3540", {"QE7320", false, true, false}, 4},
      {"KZ", "KZ354", {"QE7330", false, false, false}, -2},
      {"KZ", "KZ9", {"QE7320", false, false, false}, -2},
      {"HLD16QX", "HLD16QX0", {"QE7320", false, false, false}, -2},  // flags 0 never fit
      {"V850", "HLD16QX0", {"QE7320", false, false, false}, 5},       // no flag rule
      {"V850", "KZ3540", {"QE7310", false, false, false}, 1},
  };
  for (const auto& c : cases) {
    const auto* chosen = SelectCombination(lists, c.series, c.key, c.emulator);
    EXPECT_EQ(chosen ? chosen->boardId : -2, c.board) << c.series << " " << c.key << " " << c.emulator.model;
  }
}

}  // namespace
}  // namespace kztargetdef
