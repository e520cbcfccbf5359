// The target environment from CPU-information fixtures: the record, the
// target calls of the memory set-up, the map lists and their use by the
// environment settings.
#include "kzdbg/target_env.h"

#include "kzdbg/deb_setting.h"
#include "kzdbg/engine.h"
#include "kzdbg/env_setting.h"
#include "kzsettings/ini.h"
#include "kzdbg/setup_text.h"
#include "run/capabilities.h"
#include "setup_fixture.h"

namespace {

class TargetEnvTest : public SetupTest {
 protected:
  // Binds a target of the type, reads the fixture and applies it.
  int apply(const char* fixture, int32_t type = kDebEmulator) {
    bindTarget(type);
    EXPECT_TRUE(modules->LoadItems(testData(std::string("cpu/") + fixture)));
    env.Init();
    dbgClearErrors();
    return env.Apply();
  }
  CTargetEnv env;
};

TEST_F(TargetEnvTest, RecordFromEveryItem) {
  modules->busMode = 2;
  uint32_t told = 0;
  static uint32_t* sink;
  sink = &told;
  env.interruptCountSink = [](uint32_t n) { *sink = n; };
  ASSERT_EQ(apply("basic.txt"), 0);
  const TargetEnvRecord& r = env.Record();
  EXPECT_EQ(r.chipKind, 0x1002u);  // generation 2 and a KZ80 core
  EXPECT_EQ(env.GetDsuVersion(), 2u);
  EXPECT_EQ(std::vector<uint32_t>({r.codeAreaStart, r.codeAreaEnd, r.cpuItem8Low, r.cpuItem8High, r.cpuItem9,
                                   r.cpuItem10}),
            std::vector<uint32_t>({0, 0xFFFFF, 0x10, 0x20, 3, 7}));
  EXPECT_EQ(r.interruptCount, 32u);
  EXPECT_EQ(told, 32u);
  ASSERT_EQ(r.icrTable.size(), 32u);
  // {16, 5} sets entry 0, {47, 9} the last; {48, 3} lies outside.
  EXPECT_EQ(r.icrTable[0], 5u);
  EXPECT_EQ(r.icrTable[1], 1u);
  EXPECT_EQ(r.icrTable[31], 9u);
  EXPECT_EQ(r.dirAddress.offset, 0x530u);
  EXPECT_EQ(r.dirInfo, 20u);
  EXPECT_EQ(r.icrStartAddress.offset, 0x500u);
  EXPECT_EQ(r.clockCode, 107u);
  EXPECT_STREQ(env.FindName(17), "INT17");
  EXPECT_EQ(env.FindName(18), nullptr);  // a number without its text
  EXPECT_EQ(env.VectorNames().size(), 2u);
  EXPECT_EQ(std::vector<uint32_t>({r.dataAreaAStart, r.dataAreaAEnd, r.dataAreaBStart, r.dataAreaBEnd}),
            std::vector<uint32_t>({0x100000, 0x10FFFF, 0x200000, 0x20FFFF}));
  // "RW" 3, "C" 4, "X" 7; lists 1 and 2 take the data areas.
  ASSERT_EQ(env.EnvGetItemWord(0), 3u);
  MapAreaRecord a;
  uint32_t attributes[3];
  for (uint32_t i = 0; i < 3; ++i) {
    env.EnvGetItemBlock(i, &a, 0);
    attributes[i] = a.attribute;
  }
  EXPECT_EQ(std::vector<uint32_t>(attributes, attributes + 3), std::vector<uint32_t>({3, 4, 7}));
  EXPECT_EQ(env.EnvGetItemWord(1), 1u);
  env.EnvGetItemBlock(0, &a, 2);
  EXPECT_EQ(a.start.offset, 0x200000u);
  EXPECT_EQ(a.attribute, 3u);
  EXPECT_EQ(env.EnvGetItemWord(3), 0u);
  EXPECT_EQ(r.evaExtRomFlag, 1u);
  EXPECT_EQ(r.evaExtRomAreas.count, 1u);
  EXPECT_EQ(r.evaExtRomAreas.areas[0].attribute, 1u);
  EXPECT_EQ(env.GetDefaultFrequency(), 120u);
  EXPECT_EQ(r.cpuItem47, 300u & 0xFF);
  EXPECT_EQ(r.envOptions, 5u);
  EXPECT_DOUBLE_EQ(env.GetDefaultVoltage(), 3.3);
  EXPECT_EQ(r.inRomArea.offset, 0x7000u);
  EXPECT_EQ(r.inRomSize, 10u);
  EXPECT_EQ(std::vector<uint32_t>({r.busWidth, r.busValue1, r.busValue2}), std::vector<uint32_t>({16, 0x100, 0x200}));

  // Bus mode 2 of "2, a, b, c, d, 1, e, f": only the area e..f; the mode
  // register value of item 15; bus widths with a width carried over.
  EXPECT_EQ(target->CallsOf("PqdiMemSetModeRegister"), std::vector<std::string>({"PqdiMemSetModeRegister {0x400} 22 1"}));
  EXPECT_EQ(target->CallsOf("PqdiMemSetAccessArea"), std::vector<std::string>({"PqdiMemSetAccessArea {0xe} {0xf}"}));
  EXPECT_EQ(target->CallsOf("PqdiMemSetAccessBusWidth"),
            std::vector<std::string>({"PqdiMemSetAccessBusWidth {0 0xffff} 1", "PqdiMemSetAccessBusWidth {0x10000 0x1ffff} 1",
                                      "PqdiMemSetAccessBusWidth {0x20000 0x2ffff} 2"}));
  EXPECT_EQ(target->CallsOf("PqdiKZEnvSetInRomEmlInf").size(), 2u);

  // The engine's form of the record.
  UeEnvRecord e;
  env.FillEngineRecord(&e);
  EXPECT_EQ(e.chipId, 0x1002u);
  EXPECT_EQ(e.maxInterrupts, 32);
  EXPECT_EQ(e.interruptLevels[31], 9);
  EXPECT_EQ(e.rangeEnd.offset, 0xFFFFFu);
  env.Release();
  EXPECT_TRUE(env.Record().icrTable.empty());
}

TEST_F(TargetEnvTest, MissingAndBadItems) {
  // No map list item: list 0 is the code area with attribute 5; no core
  // name: the KZ80 bit is clear, the generation stays.
  modules->LoadItems(testData("cpu/basic.txt"));
  modules->items.erase(39);
  modules->items.erase(1);
  ASSERT_EQ(env.Apply(), 0);
  // (the items were loaded before the target was bound; bind and repeat)
  bindTarget(kDebEmulator);
  env.Init();
  ASSERT_EQ(env.Apply(), 0);
  EXPECT_EQ(env.Record().chipKind, 2u);
  ASSERT_EQ(env.EnvGetItemWord(0), 1u);
  MapAreaRecord a;
  env.EnvGetItemBlock(0, &a, 0);
  EXPECT_EQ(std::vector<uint32_t>({a.start.offset, a.end, a.attribute}), std::vector<uint32_t>({0, 0xFFFFF, 5}));

  // Forty areas give 32; 300 names give 256; a count that is no integer
  // keeps the family's count with error 6; a bus width of 24 fails the
  // whole while every other step ran.
  EXPECT_EQ(apply("many.txt"), -1);
  EXPECT_EQ(env.EnvGetItemWord(0), 32u);
  EXPECT_EQ(env.VectorNames().size(), 256u);
  EXPECT_EQ(env.GetInterruptCount(), modules->familyInterrupts);
  EXPECT_EQ(ErrorGetFirstCode(), 6);
  EXPECT_EQ(env.Record().busWidth, 0u);
}

// The environment settings rewrite the map from the default lists after
// a change of chip: at most 32 areas, then failure.
TEST_F(TargetEnvTest, ResetMapFromTarget) {
  apply("many.txt");
  CDebSetting deb;
  CEnvSetting settings(deb, &env);
  writeText(sup, "[Map]\r\nFlag=Enable\r\nArea40=x\r\nArea5=old\r\n[Information]\r\nMCUChangeFlag=1\r\n");
  deb.ReadChangeFlags(sup.c_str());
  settings.SetSetupFile(sup.c_str());
  EXPECT_EQ(settings.ResetMapFromTarget(), -1);
  auto value = [&](const char* s, const char* k) { return kzsettings::get_private_profile_string(s, k, "-", sup); };
  EXPECT_EQ(value("Map", "Area0"), "00000000 00000FFF 3 0 0");
  EXPECT_EQ(value("Map", "Area31"), "0001F000 0001FFFF 3 0 0");
  EXPECT_EQ(value("Map", "Area32"), "-");
  EXPECT_EQ(value("Target", "Non AutoMap"), "Enable");
  // Flag clear (or missing): nothing is touched.
  writeText(sup, "[Map]\r\nArea5=old\r\n");
  EXPECT_EQ(settings.ResetMapFromTarget(), 0);
  EXPECT_EQ(value("Map", "Area5"), "old");
}

}  // namespace
