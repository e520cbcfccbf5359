// Slots, families, the product list, the tools of a folder, uninstall
// entries, program versions and install media.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "kzsettings/registry.h"
#include "kzversions/toolset.h"

namespace {

using namespace kzver;
using vmtest::Scratch;

TEST(Identity, SlotsNameTheirProductCodeAndKey) {
  struct Case {
    int slot;
    const char* code;
    const char* key;
  } cases[] = {{119, "817", "\\50"}, {120, "604", "\\60"}, {15, "", ""},     {125, "604", "\\60"},
               {60, "604", ""},      {199, "817", "\\70"}, {20, "352", ""}, {80, "604", "\\50"}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetProductCode(c.slot), c.code) << c.slot;
    EXPECT_EQ(GetProductRegistryKey(c.slot), std::string(kProductRoot) + c.key) << c.slot;
  }
  EXPECT_EQ(GetProductLibFolder(125, "/opt/kz"), "/opt/kz/lib/604");
  EXPECT_EQ(GetToolProgramPath("/opt/kz", 3, 80), "/opt/kz/bin/objlib604");
  EXPECT_EQ(GetToolProgramPath("/opt/kz/", 4, 140), "/opt/kz/bin/benchshell817");
  EXPECT_EQ(GetToolProgramPath("/opt/kz", 0, 81), "");
}

TEST(Identity, TheCommandLineChoosesABlockAndASlot) {
  struct Case {
    int family, version, id, result, error;
  } cases[] = {{3, 60, 2, 142, 0}, {2, 70, 0, -1, -1}, {-1, 60, 0, -2, -2}, {4, 60, 0, -2, -2},
               {2, 60, -1, -3, -3}, {0, 30, 1, 21, 0}, {2, 0, 0, -1, -1},  {1, 50, 0, -1, -1}};
  for (const Case& c : cases) {
    LaunchOptions o;
    o.family = c.family;
    o.version = c.version;
    o.id = c.id;
    EXPECT_EQ(GetToolsetId(o), c.result) << c.family << " " << c.version << " " << c.id;
    EXPECT_EQ(o.error, c.error);
  }
  struct Word {
    const char* word;
    int code;
  } words[] = {{"kz-v(v6)", 54}, {"KZ(V7)", 39}, {"hald16", 16}, {"KZ-V", 48}, {"KZ(V4)", -1}, {"", -1}};
  for (const Word& w : words) EXPECT_EQ(GetFamilyCode(w.word), w.code) << w.word;
}

TEST(Identity, TheProductListTakesTheEntriesOfOneFamily) {
  Scratch s;
  vmtest::write_text(s / "vermgr.glt",
                     "{BEFORE}/Never\n"
                     "#WB KZ-V(V6)\n{A1}/Bench\n{A2}\n"
                     "#CC KZ(V5)\n\"{K}\"/Tool\n"
                     "#XX KZ(V3)\n{STILL-CC}/Kept\n"
                     "#pro HALD16\n{P}/Pro\n");
  struct Case {
    int family;
    std::vector<std::string> lines;
  } cases[] = {{54, {"1 54 A1 WB : Bench", "1 54 {A2} "}},
               {53, {}},
               // An unknown kind changes neither kind nor family.
               {37, {"2 37 {K} CC : Tool", "2 37 STILL-CC CC : Kept"}},
               {16, {"0 16 P Pro : Pro"}}};
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const Product& p : ProductList(s / "vermgr.glt", c.family))
      got.push_back(std::to_string(p.kind) + " " + std::to_string(p.family) + " " + p.key + " " + p.label);
    EXPECT_EQ(got, c.lines) << c.family;
  }
  EXPECT_TRUE(ProductList(s / "missing.glt", 54).empty());
}

TEST(Identity, TheToolsOfAFolder) {
  Scratch s;
  // All three KZ programs at 60.
  for (const char* p : {"benchshell", "ccdrive", "objasm"}) vmtest::write_program(s / (std::string("a/bin/") + p), 60, 1, 0, 0, p);
  // Only the IDE and the compiler driver at 50.
  for (const char* p : {"benchshell", "ccdrive"}) vmtest::write_program(s / (std::string("b/bin/") + p), 50, 0, 0, 0, p);
  // The HALDA-16 IDE at 30 besides a KZ set at 60; a KZ-V program at 0
  // counts as absent, one without ProductVersion as present (V3).
  vmtest::write_program(s / "c/bin/benchshell733", 30, 0, 0, 0, "ide");
  for (const char* p : {"benchshell", "ccdrive", "objasm"}) vmtest::write_program(s / (std::string("c/bin/") + p), 60, 0, 0, 0, p);
  vmtest::write_program(s / "c/bin/benchshell817", 0, 0, 0, 0, "zero");
  vmtest::write_program(s / "d/bin/objasm352", 60, 0, 0, 0, "asm", false);
  struct Case {
    const char* folder;
    int filter;
    const char* text;
  } cases[] = {{"a", -1, "V6ProKZ"}, {"b", -1, "V5WBKZ/CCKZ"}, {"c", -1, "V3WB16/V6ProKZ"},
               {"c", 32, "V6ProKZ"},  {"c", 48, ""},            {"d", -1, "V3ASM8L"}};
  for (const Case& c : cases) EXPECT_EQ(DescribeToolsInFolder(s / c.folder, c.filter), c.text) << c.folder;
}

TEST(Identity, SavedUninstallEntriesComeBack) {
  Scratch s;
  kzsettings::Registry reg(s / "reg");
  vmtest::write_text(s / "ID5/{AB-12}.rgd", "HKLM\\DisplayName = S KZ Tools\nHKLM\\NoModify = D 1\nno value line\n");
  // Writable by others: not taken.
  vmtest::write_text(s / "ID5/{CD-34}.rgd", "HKLM\\DisplayName = S Planted\n");
  ::chmod((s / "ID5/{CD-34}.rgd").c_str(), 0666);
  EXPECT_EQ(RestoreUninstallEntries(reg, s.dir.string(), 5), 0);
  EXPECT_EQ(GetProductDisplayName(reg, "AB-12"), "KZ Tools");
  kzsettings::Value v;
  ASSERT_EQ(reg.get(kzsettings::Root::local_machine, std::string(kUninstallRoot) + "\\{AB-12}", "NoModify", v),
            kzsettings::Status::ok);
  EXPECT_EQ(v, kzsettings::Value::dword(1));
  EXPECT_EQ(GetProductDisplayName(reg, "CD-34"), "");
}

TEST(Versions, ResourceTexts) {
  Scratch s;
  vmtest::write_program(s / "ide", 60, 2, 0, 0, "KZ Family IDE");
  vmtest::write_program(s / "rev", 60, 2, 1, 0, "KZ Family IDE");
  vmtest::write_program(s / "noname", 60, 2, 1, 0, "");
  struct Case {
    const char* file;
    bool short_form;
    int result;
    std::string text;
  } cases[] = {{"ide", true, 1, "V60L02"},
               {"ide", false, 1, std::string("KZ Family IDE") + std::string(22, ' ') + "(V60L02)"},
               {"rev", true, 1, "V60L02R01"},
               {"rev", false, 1, "KZ Family IDE                      (V60L02R01)"},
               {"noname", true, 0, ""},
               {"missing", true, 0, ""}};
  for (const Case& c : cases) {
    std::string t = "x";
    EXPECT_EQ(FormatResourceVersion(s / c.file, t, 1024, c.short_form), c.result) << c.file;
    EXPECT_EQ(t, c.text) << c.file;
  }
  EXPECT_EQ(GetProgramMajorVersion(s / "ide"), 60);
  EXPECT_EQ(GetProgramMajorVersion(s / "missing"), 0);
  vmtest::write_program(s / "nopv", 60, 2, 1, 0, "x", false);
  EXPECT_EQ(GetProgramMajorVersion(s / "nopv"), -1);
}

TEST(Versions, InstallMedia) {
  Scratch s;
  // version.ini names V5 for a block of V6.
  vmtest::write_text(s / "v5/version.ini", "Product=XKZ604s_V5_R01\n");
  // A first line of 50 characters: no version data there, the programs
  // decide (a 604 IDE at 60 for block 100).
  vmtest::write_text(s / "long/version.ini", "Product=X" + std::string(40, 'y') + "604s_V6_R1\n");
  vmtest::write_program(s / "long/bin/benchshell", 60, 1, 0, 0, "KZ Family IDE");
  vmtest::write_text(s / "good/version.ini", "Product=XKZ604s_V6_R02\n");
  vmtest::write_text(s / "good/Setup.ini", "[Startup]\r\nProductGUID=12AB-34\r\n");
  vmtest::fs::create_directories(s.dir / "empty");
  struct Case {
    const char* root;
    int block, result;
    const char* found;
  } cases[] = {{"v5", 120, -3, "V5"},  {"long", 100, -2, "604"}, {"long", 120, 0, ""},
               {"good", 120, 0, ""},   {"good", 81, 0, ""},      {"empty", 120, -1, ""}};
  for (const Case& c : cases) {
    std::string found;
    EXPECT_EQ(CheckInstallMedia(s / c.root, c.block, found), c.result) << c.root << " " << c.block;
    EXPECT_EQ(found, c.found) << c.root;
  }
  std::string p, code, v, r;
  ASSERT_EQ(ReadVersionIni(s / "good", p, code, v, r), 1);
  EXPECT_EQ(p, "KZ604s");
  EXPECT_EQ(code, "604");
  EXPECT_EQ(v, "V6");
  EXPECT_EQ(r, "R02");
  EXPECT_EQ(ReadVersionIni(s / "long", p, code, v, r), 0);
  EXPECT_EQ(ReadSetupProductGuid(s / "good"), "12AB-34");
  EXPECT_EQ(ReadSetupProductGuid(s / "v5"), "");
}

}  // namespace
