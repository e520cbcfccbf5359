// The working compiler option sets: the fill from and write-back into the
// project's blocks, the compiler data file against bytes laid out here by
// hand, the damaged files, the switch text and file, the chip and CPU
// rules, the call tree lines, the relation rows and the member test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "kzanalyser/compopt.h"
#include "kzanalyser/model.h"
#include "kzanalyser/project.h"
#include "kzsys/drives.h"

namespace fs = std::filesystem;
using namespace kzanalyser;

namespace {

// Stands in for the user at every message box: it records the kind, id and text as one string and
// answers 1. Tests compare these strings whole, so a changed wording or an extra box fails them.
struct Boxes : AnaPrompts {
  std::vector<std::string> seen;
  int Box(int kind, int id, const std::string& text) override {
    seen.push_back(std::to_string(kind) + " " + std::to_string(id) + " " + text);
    return 1;
  }
};

// The file's bytes, laid out field by field apart from the writer.
struct Bytes {
  // The setters append here and return the object through the comma operator, so a whole header
  // reads as one chain in file order.
  std::string b;
  Bytes& u8(int v) { return b += static_cast<char>(v), *this; }
  // Low byte first: u16(0x0102) appends 02 01. u32 builds on this, sending its low half before its
  // high half, which makes every multi-byte number little-endian whatever the host.
  Bytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Bytes& u32(uint32_t v) { return u16(static_cast<int>(v & 0xFFFF)).u16(static_cast<int>(v >> 16)); }
  Bytes& text(const std::string& t) { return b += t, *this; }
  Bytes& zeros(size_t n) { return b.append(n, '\0'), *this; }
  // Pads with zeros up to an absolute offset. The offset must not lie below the current size,
  // because the unsigned subtraction would wrap round to a huge count.
  Bytes& to(size_t at) { return zeros(at - b.size()); }
};

class CompOpt : public ::testing::Test {
 protected:
  // Each test gets its own folder, so files of one test cannot satisfy another. mkdtemp writes the
  // real name over the X characters, which is why it needs the string's own buffer. Only kinds 0,
  // 3 and 4 receive an option block, and the tests rely on the others having none.
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "anaoptXXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
    app_.folder = kzsys::from_native(dir_.string());
    app_.text = [](int id) { return "text " + std::to_string(id) + " %s"; };
    for (int k : {0, 3, 4}) app_.project.sets[k] = DefaultOptionSet(k, false);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Refills all the sets from the project and returns the one asked for, so changes to a project
  // block must be made before this call to be seen. The pointer is dereferenced unchecked: ask
  // only for a kind that SetUp filled, since kind 1 has a null entry.
  CCompOptSet& load(int family) {
    sets_.LoadFromProject(app_, boxes_);
    return *sets_[family];
  }
  // Opened in binary so that the bytes reach the comparison unchanged. The stored path is in the
  // project's own form and has to be turned into a native one first.
  std::string file_of(const CCompOptSet& s) {
    std::ifstream in(kzsys::to_native(s.dataFilePath), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
  AnaProjectApp app_;
  AnaOptionSets sets_;
  Boxes boxes_;
};

TEST_F(CompOpt, LoadMakesDataFilesAndSaveSplitsOtherOptions) {
  CCompOptSet& kz = load(0);
  for (const char* n : {"Compiler604.opt", "CompilerANSI.opt", "Compiler817.opt"}) EXPECT_TRUE(fs::exists(dir_ / n)) << n;
  // Kind 1 has no block in the project, so neither a data file nor a set may come into being for
  // it.
  EXPECT_FALSE(fs::exists(dir_ / "Compiler733.opt"));
  EXPECT_EQ(sets_[1], nullptr);
  EXPECT_EQ(kz.levels.size(), 7u);
  kz.otherOptions = "a  b";
  kz.SaveToProject();
  // The text is cut at every single blank, so the two blanks in "a  b" leave an empty entry
  // between them and the count is 3, not 2.
  EXPECT_EQ(app_.project.sets[0].OtherOptions, (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(app_.project.sets[0].OtherOptCnt, 3);
  // A fresh set proves that the values travelled through the project block. Joining puts a blank
  // after each entry, the last one too, so "a", "" and "b" come back as "a  b " with a trailing
  // blank.
  CCompOptSet again(0);
  again.LoadFromProject(app_, boxes_);
  EXPECT_EQ(again.otherOptions, "a  b ");
  // ANSI: five fixed sections, language level 2 whatever the block says.
  app_.project.sets[3].LangLevel = 0;
  CCompOptSet& ansi = load(3);
  ASSERT_EQ(ansi.sections.size(), 5u);
  const char* want[5][3] = {{"CODE", "CODE", "CODE"}, {"INIT", "INIT", "DATA"}, {"CONST", "CONST", "CONST"},
                            {"DATA", "DATA", "DATA"}, {"IO", "IO", "IO"}};
  // One number per row of the table above. INIT shares number 2 with DATA, in line with its type
  // text, which is DATA as well.
  const int types[] = {0, 2, 1, 2, 3};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ansi.sections[i].kind, want[i][0]);
    EXPECT_EQ(ansi.sections[i].name, want[i][1]);
    EXPECT_EQ(ansi.sections[i].type_text, want[i][2]);
    EXPECT_FALSE(ansi.sections[i].address);
    EXPECT_EQ(ansi.sections[i].type, types[i]);
  }
  EXPECT_EQ(ansi.langLevel, 2);
}

TEST_F(CompOpt, LevelsCarryTheirFamilysValues) {
  // A reference into the project, not a copy: what is set here reaches the set on load, and what
  // SaveToProject writes back is read through the same name at the end.
  CompilerOptionSet& b = app_.project.sets[4];
  // Every flag is switched on in every group, so a 0 found after loading can only come from the
  // rule for that family and level, not from the input.
  for (auto& g : b.groups) g.OptCodeAddress = g.OptGs = g.OptSwpl = g.OptUnRoll = 1;
  b.groups[1].SpecifyFuncs = {"f", "g"};
  b.groups[1].OptSpecifyFuncCnt = 2;
  CCompOptSet& v = load(4);
  EXPECT_EQ(v.levels[0].gs, 0);      // KZ-V level 0: staticData and floating only
  EXPECT_EQ(v.levels[1].gs, 1);
  EXPECT_EQ(v.levels[1].unroll, 0);  // from level 2
  EXPECT_EQ(v.levels[2].swpl, 1);
  EXPECT_EQ(v.levels[3].codeAddress, 0);  // never for KZ-V
  EXPECT_EQ(v.levels[1].functions, (std::vector<std::string>{"f", "g"}));
  // Replacing two names by one shows that the write-back replaces the old list and brings the
  // stored count down from 2 to 1.
  v.levels[1].functions = {"h"};
  v.SaveToProject();
  EXPECT_EQ(b.groups[1].SpecifyFuncs, (std::vector<std::string>{"h"}));
  EXPECT_EQ(b.groups[1].OptSpecifyFuncCnt, 1);
}

TEST_F(CompOpt, DataFileBytes) {
  // ANSI: header, text, 16 zero bytes; an empty text gives N = 1, S = 40.
  CCompOptSet& a = load(3);
  a.warningLevel = 2;
  a.optimizeLevel = 17;  // stored as 1
  a.execMode = 1;
  a.stackInfo = 1;
  a.defaultOptionFile = 0;
  a.otherOptions.clear();
  Bytes ansi;
  // The level and the warning level share the byte at offset 8: 0x12 is level 1 in the upper half
  // and warning level 2 in the lower. 17 is 0x11, of which four bits keep only the 1.
  ansi.u32(56).text("##").u8(3).u8(0).u8(0x12).u8(0x09).u16(0);
  // The language level takes bits 2 and 3, the library flag bit 4 and the volatile flag bit 5.
  // Level 2 alone therefore gives 8.
  ansi.u8(static_cast<int>((a.langLevel & 3) << 2 | (a.intLib & 1) << 4 | (a.volatileOpt & 1) << 5));
  // The last four numbers of the 32-byte header are at offsets 16, 20, 24 and 28. Offset 20 holds
  // the text length with its closing zero, 24 the start of the sections and 28 the start of the
  // levels. The damaged-file test patches these same offsets.
  ansi.u8((a.autoInstantiation & 1) << 3).u8(0).u8(0).u32(0).u32(1).u32(40).u32(48).u8(0).to(56);
  EXPECT_EQ(a.EncodeDataFile(), ansi.b);
  ASSERT_EQ(a.WriteDataFile(), 1);
  EXPECT_EQ(file_of(a), ansi.b);
  // The value in memory is moved away from the stored one first; otherwise the check after reading
  // would pass even if nothing had been read.
  a.optimizeLevel = 3;
  ASSERT_EQ(a.ReadDataFile(), 1);
  EXPECT_EQ(a.optimizeLevel, 1);

  // KZ: a section without name and address, levels with "f", "gh".
  CCompOptSet& kz = load(0);
  kz.otherOptions = "-Z";
  // Rebuilding each level with its own index clears whatever the project's defaults had set, so
  // the expected level records can be written as zeros except for level 2.
  for (CCompOptLevel& l : kz.levels) l = CCompOptLevel(0, l.index);
  kz.levels[2].functions = {"f", "gh"};
  kz.levels[2].gs = 1;  // not written for KZ
  kz.levels[2].specifyLine = 40000;
  kz.sections.resize(1);
  kz.sections[0] = CCompOptSection{"CODE", std::nullopt, std::string("TYPE"), std::nullopt, 7};
  // With all header options at 0, everything between the family byte and the text length is zero,
  // which the expected bytes cover with zeros(13).
  kz.warningLevel = kz.optimizeLevel = kz.execMode = kz.debugInfo = kz.defaultOptionFile = kz.stackInfo = 0;
  kz.signChar = kz.signBit = kz.langLevel = kz.intLib = kz.volatileOpt = kz.itron = kz.cComment = 0;
  kz.asmList = kz.sortVars = kz.commentIn = kz.autoInstantiation = kz.templateMode = 0;
  kz.oldForInit = kz.alternativeTokens = kz.vtblMode = 0;
  // A star closes each of the four texts, so a missing name or address shows as two stars in a
  // row. The type number and a zero byte follow: 12 characters plus 2 bytes. The zero is added as
  // a char because it would end a string literal.
  const std::string group = std::string("CODE**TYPE**") + '\x07' + '\0';  // 14 bytes
  // 41 is the 32-byte header, the text's closing zero and 8 for rounding. With two characters, 43
  // / 8 * 8 gives 40.
  const uint32_t s = (2 + 41) / 8 * 8;                                      // 40
  // An 8-byte record head, the 14-byte group and the 8-byte end record make 30.
  const uint32_t section_area = 8 + 14 + 8;
  // The area ends at 40 + 30 = 70, and 79 / 8 * 8 gives 72. The extra 1 before rounding keeps at
  // least one zero byte between the areas.
  const uint32_t v = (s + section_area + 1 + 8) / 8 * 8;  // 72
  // Six levels without names take 20 bytes each. Level 2 adds 5 bytes for "f" and "gh" with their
  // closing zeros, and the end record adds 8: 153 in all. The file size is then (72 + 153 + 9) / 8
  // * 8 = 232.
  const uint32_t level_area = 6 * 20 + 25 + 8;
  const uint32_t total = (v + level_area + 1 + 8) / 8 * 8;
  Bytes k;
  k.u32(total).text("##").u8(0).zeros(13).u32(3).u32(s).u32(v).text("-Z").u8(0).to(s);
  k.u32(22).text("#O").u8(0).u8(1).text(group).u32(8).text("#E").u16(0).to(v);
  for (int i = 0; i < 7; ++i) {
    // Within a level record the index is at offset 6, the line limit at 12 and the length of the
    // name area at 16. The names start at 20, so the record size must be 20 plus that length.
    k.u32(i == 2 ? 25 : 20).text("#L").u8(i).u8(0).u8(0).u8(0).u16(0).u32(i == 2 ? 40000 : 0).u32(i == 2 ? 5 : 0);
    if (i == 2) k.text(std::string("f") + '\0' + "gh" + '\0');
  }
  k.u32(8).text("#E").u16(0).to(total);
  EXPECT_EQ(kz.EncodeDataFile(), k.b);
  ASSERT_EQ(kz.WriteDataFile(), 1);
  CCompOptSet back = kz;
  // Each field changed here differs from the file, so only a real read can restore it. The name
  // and address are given values to show that the empty texts in the file turn them back into
  // missing ones.
  back.sections[0] = CCompOptSection{"CODE", std::string("X"), std::string("Y"), std::string("1"), 1};
  back.levels[2].functions.clear();
  back.otherOptions.clear();
  ASSERT_EQ(back.ReadDataFile(), 1);
  EXPECT_FALSE(back.sections[0].name);
  EXPECT_FALSE(back.sections[0].address);
  EXPECT_EQ(back.sections[0].type_text, "TYPE");
  EXPECT_EQ(back.sections[0].type, 7);
  EXPECT_EQ(back.levels[2].functions, (std::vector<std::string>{"f", "gh"}));
  EXPECT_EQ(back.levels[2].specifyLine, 40000);
  // The copy started with gs at 1. As the KZ file does not carry it, reading must reset it to 0
  // rather than leave the old value standing.
  EXPECT_EQ(back.levels[2].gs, 0);
  EXPECT_EQ(back.otherOptions, "-Z");
  // A cleared text comes back when the file holds an empty one.
  kz.otherOptions.clear();
  kz.WriteDataFile();
  back.otherOptions = "left";
  back.ReadDataFile();
  EXPECT_EQ(back.otherOptions, "");
}

TEST_F(CompOpt, MissingAndDamagedFilesLeaveTheSet) {
  CCompOptSet& kz = load(4);
  kz.otherOptions = "keep";
  // The image is encoded while the text is "keep", and the set then changes to "mine". A read that
  // applied part of a damaged file before refusing it would therefore show.
  const std::string good = kz.EncodeDataFile();
  kz.otherOptions = "mine";
  const CCompOptSet before = kz;
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Returns a copy of the good image with one 32-bit number overwritten, low byte first as in the
  // file, so that each case starts from intact bytes.
  auto with32 = [&](size_t at, uint32_t v) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    return b;
  };
  // Only the lowest byte of each offset is taken, which is enough while both areas start below
  // 256. Four characters of text put the sections at (4 + 41) / 8 * 8 = 40.
  const uint32_t s = static_cast<uint8_t>(good[24]), v = static_cast<uint8_t>(good[28]);
  // The cases break the size, an offset, a record length or a count. The last one also alters the
  // warning level, which comes early in the header: checks must finish before any field is taken
  // over.
  const std::vector<Case> cases = {
      {"short", good.substr(0, 20)},
      {"size field", with32(0, 9999)},
      {"text length", with32(20, 5000)},
      {"section offset", with32(24, 4000)},
      {"record under 8", with32(s, 4)},
      {"record past the file", with32(s, 100000)},
      {"level under 20", with32(v, 12)},
      {"names past the record", with32(v + 16, 900)},
      {"count beyond the list", [&] { std::string b = good; b[s + 7] = 9; return b; }()},
      {"level offset past the file", with32(28, 4000)},
      {"level offset at the end", with32(28, static_cast<uint32_t>(good.size()))},
      {"level offset and a new warning level", [&] { std::string b = with32(28, 4000); b[8] = 5; return b; }()},
  };
  for (const Case& c : cases) {
    boxes_.seen.clear();
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the read below opens the file.
    std::ofstream(kzsys::to_native(kz.dataFilePath), std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_EQ(kz.ReadDataFile(), 0) << c.what;
    EXPECT_TRUE(kz.otherOptions == before.otherOptions && kz.levels == before.levels &&
                kz.sections == before.sections && kz.warningLevel == before.warningLevel)
        << c.what;
    EXPECT_EQ(boxes_.seen, (std::vector<std::string>{"16 0 Compiler data file is damaged!"})) << c.what;
  }
  fs::remove(kzsys::to_native(kz.dataFilePath));
  boxes_.seen.clear();
  EXPECT_EQ(kz.ReadDataFile(), 0);
  EXPECT_EQ(boxes_.seen, (std::vector<std::string>{"16 0 Cannot find compiler data file!"}));
  EXPECT_EQ(kz.otherOptions, "mine");
}

// The KZ set of the switch text's own example.
CCompOptSet golden_kz() {
  CCompOptSet s(0);
  s.warningLevel = 1;
  s.optimizeLevel = 2;
  s.execMode = 1;
  s.defaultOptionFile = 1;
  s.autoInstantiation = 1;
  // Seven levels are needed because the level selects an entry by index. With level 2 chosen, only
  // the flags in levels[2] can reach the switch text.
  for (int i = 0; i < 7; ++i) s.levels.emplace_back(0, i);
  s.levels[2].codeAddress = s.levels[2].dataAddress = s.levels[2].schedule = s.levels[2].unroll = 1;
  return s;
}

TEST(CompOptSwitches, Texts) {
  const std::string kz_golden =
      " -S -w 1 -O2 -Xg -Xdof -J e -K UCHAR -K UBIT -K NOINTLIB -K NOVOLATILE -varorder sort -K SARG "
      "-K LONGADDRESS=CODE -K LONGADDRESS=DATA -K A1 -K DCONST -K NOALIAS -K SCHEDULE -K UNROLL";
  CCompOptSet kz = golden_kz();
  EXPECT_EQ(kz.BuildSwitches(), kz_golden);
  // The middle section has no name and must yield no switch at all. The last has a name but no
  // address, so its switch ends after the type, without a further comma.
  kz.sections = {CCompOptSection{"CODE", std::string("P"), std::string("CODE"), std::string("0x100"), 0},
                 CCompOptSection{"DATA", std::nullopt, std::string("DATA"), std::nullopt, 2},
                 CCompOptSection{"IO", std::string("Q"), std::string("IO"), std::nullopt, 3}};
  EXPECT_EQ(kz.BuildSwitches(), kz_golden + " -s CODE=P,CODE,0x100 -s IO=Q,IO");

  // Each case edits a fresh golden set, then lists fragments that must and must not occur. The
  // blanks inside the fragments matter: " -x " finds a named function switch but not " -xauto".
  struct Case {
    const char* what;
    int family;
    std::function<void(CCompOptSet&)> change;
    std::vector<std::string> has, lacks;
  };
  auto all_levels = [](CCompOptSet& s, auto f) {
    for (CCompOptLevel& l : s.levels) f(l);
  };
  const std::vector<Case> cases = {
      {"ANSI", 3,
       [&](CCompOptSet& s) {
         // Sections and inlining are filled in on purpose, to show that ANSI ignores them rather
         // than merely lacking them.
         s.sections = {CCompOptSection{"CODE", std::string("C"), std::string("CODE"), std::nullopt, 0}};
         all_levels(s, [](CCompOptLevel& l) { l.inlineAllFunc = l.eopt = 1; });
       },
       {" -J e"}, {" -K", " -s", " -x", "-D"}},
      {"level 0", 0, [](CCompOptSet& s) { s.optimizeLevel = 0; }, {" -O0", " -K NOSCHEDULE"}, {"ALIAS", "UNROLL"}},
      {"KZ-V level 0", 4, [](CCompOptSet& s) { s.optimizeLevel = 0; }, {" -K NE0"}, {"SCHEDULE", "ALIAS", "UNROLL"}},
      {"level 1", 0, [](CCompOptSet& s) { s.optimizeLevel = 1; }, {" -K NOALIAS"}, {"UNROLL"}},
      {"all inline", 0,
       [](CCompOptSet& s) {
         // Inlining everything outranks both the named functions and the line limit, so " -x-"
         // stands alone.
         s.levels[2].inlineAllFunc = s.levels[2].inlineFunc = s.levels[2].inlineLine = 1;
         s.levels[2].functions = {"f"};
       },
       {" -x-"}, {" -x f", "-xauto"}},
      {"no functions", 0,
       [](CCompOptSet& s) {
         // Without names the line limit is what is left to express, which gives -xauto with the
         // 30.
         s.levels[2].inlineFunc = s.levels[2].inlineLine = 1;
         s.levels[2].specifyLine = 30;
       },
       {" -xauto 30"}, {" -x "}},
      {"functions", 0,
       [](CCompOptSet& s) {
         s.levels[2].inlineFunc = 1;
         s.levels[2].functions = {"f", "g"};
       },
       {" -x f -x g"}, {}},
      {"align", 4,
       [](CCompOptSet& s) {
         s.divergenceLabel = 1;
         s.align = 2;
         s.boundary = 1;
       },
       {" -align LOOP16"}, {}},
      {"unknown alignment", 4,
       [](CCompOptSet& s) {
         // An alignment number with no text of its own drops the whole -align switch instead of
         // writing an empty one.
         s.divergenceLabel = 1;
         s.align = 7;
       },
       {" -varorder sort -K"}, {"-align", "sort8"}},
      {"templates only without auto instantiation", 0, [](CCompOptSet& s) { s.templateMode = 2; }, {}, {" -t "}},
      {"templates", 0,
       [](CCompOptSet& s) {
         s.autoInstantiation = 0;
         s.templateMode = 3;
       },
       {" --no_auto_instantiation -t all"}, {}},
      {"level out of range is P", 0, [](CCompOptSet& s) {
         // An index beyond the known levels falls back to the last entry. Its eopt flag is set so
         // that " -K EOPT" proves levels[6] supplied the options, not just the " -O4" text.
         s.optimizeLevel = 9;
         s.levels[6].eopt = 1;
       },
       {" -O4 -K SPEED", " -K EOPT"}, {" -O9"}},
      {"negative level is P", 0, [](CCompOptSet& s) { s.optimizeLevel = -1; }, {" -O4 -K SPEED"}, {" -O-1"}},
  };
  for (const Case& c : cases) {
    CCompOptSet s = golden_kz();
    s.family = c.family;
    // Levels carry a family of their own, so changing the set's alone would leave the level
    // switches following KZ rules.
    for (CCompOptLevel& l : s.levels) l.family = c.family;
    c.change(s);
    const std::string t = s.BuildSwitches();
    for (const std::string& h : c.has) EXPECT_NE(t.find(h), std::string::npos) << c.what << ": " << h << " in " << t;
    for (const std::string& l : c.lacks) EXPECT_EQ(t.find(l), std::string::npos) << c.what << ": " << l << " in " << t;
  }
}

TEST_F(CompOpt, SwitchFile) {
  // The leading blank goes, and each blank before a dash becomes a line end. The blank in "-w 1"
  // stays, as no dash follows. Four stars turn into "x-", and no line end closes the text.
  EXPECT_EQ(CCompOptSet::SwitchFileText(" -S -w 1 -x- -K a****b"), "-S\r\n-w 1\r\n-x-\r\n-K ax-b");
  // The folder must give the same path with or without its closing backslash. Both strings are
  // copied into the list before the loop starts, so assigning the folder inside the body does not
  // disturb the second round.
  for (const std::string& folder : {app_.folder, app_.folder + "\\"}) {
    app_.folder = folder;
    CCompOptSet& v = load(4);
    std::string out, path;
    ASSERT_TRUE(v.BuildSwitches(out, true, &path));
    EXPECT_EQ(path, kzsys::from_native(dir_.string()) + "\\AnaviewQcc817Cmp.opt");
    std::ifstream in(dir_ / "AnaviewQcc817Cmp.opt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), CCompOptSet::SwitchFileText(out));
    EXPECT_EQ(ss.str().substr(0, 4), "-S\r\n");
    EXPECT_NE(ss.str().back(), '\n');
  }
  CCompOptSet& a = load(3);
  std::string out;
  EXPECT_TRUE(a.BuildSwitches(out, true));
  EXPECT_TRUE(fs::exists(dir_ / "AnaviewAnsi32Cmp.opt"));
  // A folder bearing the file's name makes opening it for writing fail. The switch text must still
  // be handed back then, with false as the result and a single message.
  fs::create_directory(dir_ / "AnaviewCcdriveCmp.opt");  // cannot be written
  CCompOptSet& kz = load(0);
  boxes_.seen.clear();
  EXPECT_FALSE(kz.BuildSwitches(out, true));
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(boxes_.seen.size(), 1u);
}

TEST(CompOptChips, MacrosListsAndCommandTexts) {
  struct MacroCase {
    int family;
    std::string before, cpu, after;
  };
  // Known CPU names set their macro, while unknown ones depend on the family: kind 0 keeps the old
  // macro, kind 4 falls back to KZ550. Kind 3 takes KZ for the name tried, and kind 1 is left as
  // it was.
  const MacroCase macros[] = {
      {0, "__CPU_KZ80__", "KZ", "__CPU_KZ__"},       {0, "__CPU_KZ80__", "QC1", "__CPU_KZ80__"},
      {3, "", "X", "__CPU_KZ__"},                    {4, "", "KZ450", "__CPU_KZ450__"},
      {4, "", "KZ999", "__CPU_KZ550__"},             {1, "__CPU_A__", "KZ", "__CPU_A__"},
  };
  for (const MacroCase& c : macros) {
    std::string m = c.before;
    UpdateCpuMacro(c.family, c.cpu, m);
    EXPECT_EQ(m, c.after) << c.family << " " << c.cpu;
  }
  CompilerOptionSet b = DefaultOptionSet(4, false);
  FillPredefinedMacros(b, 4, "__CPU_KZ450__", "QC47710");
  EXPECT_EQ(b.PredefinedMacros, (std::vector<std::string>{"__COMPILER_QCC817__", "__CPU_KZ400__", "__CPU_KZ450__",
                                                          "__CPU_QC47710__"}));
  FillPredefinedMacros(b, 4, "", "X");
  // With no CPU macro given, the entry after the compiler's own name is the one MakeCpuListMacro
  // derives from the block.
  EXPECT_EQ(b.PredefinedMacros[1], MakeCpuListMacro(b));
  b.Macros = {"U=1"};
  CCompOptSet v(4);
  v.langLevel = 2;
  b.PredefinedMacros = {"P"};
  EXPECT_EQ(MakeMacroSwitches(b, &v, 4), "-DP  -DU=1");
  b.PredefinedMacros.clear();
  CCompOptSet k(0);
  k.langLevel = 2;
  EXPECT_EQ(MakeMacroSwitches(b, &k, 0), "  -D__cplusplus -DU=1");  // counted: the blank before U
  // Lists: ANSI fixed and disabled.
  ChipCpuLists l = FillCpuAndChipLists(b, 3, 4);
  EXPECT_EQ(l.chips, (std::vector<std::string>{"QC44101"}));
  EXPECT_EQ(l.cpus, (std::vector<std::string>{"KZ"}));
  EXPECT_FALSE(l.enabled);
  // Typed chips: on top; a second replaces only the typed one.
  CompilerOptionSet kzv = DefaultOptionSet(4, false);
  const auto chips = kzv.CpuList;
  // A chip already listed returns 2 and leaves the list alone. A new name is put on top and
  // returns 0; typing T2 then removes T1, so typed names do not pile up.
  EXPECT_EQ(TakeTypedChip(kzv, "QC47612"), 2);
  EXPECT_EQ(kzv.CpuList, chips);
  EXPECT_EQ(TakeTypedChip(kzv, "T1"), 0);
  EXPECT_EQ(TakeTypedChip(kzv, "T2"), 0);
  std::vector<std::string> want = chips;
  want.insert(want.begin(), "T2");
  EXPECT_EQ(kzv.CpuList, want);
  // Command texts.
  AnaState st;
  st.compilers[0].compiler_dir = st.compilers[3].compiler_dir = "C:\\kv";
  st.compilers[0].default_include = st.compilers[3].default_include = "C:\\kv\\inc";
  CompilerOptionSet a = DefaultOptionSet(3, false);
  a.PredefinedMacros = {"__COMPILER_CCDRIVE__"};
  CCompOptSet as(3);
  // The chip passed in is deliberately foreign. For ANSI the command must name its fixed chip,
  // QC44101, and QC99 must not appear anywhere.
  CommandTextInput in{&st, 3, "QC99", 1, 0};
  const std::string t = BuildCommandText(in, a, &as);
  EXPECT_EQ(t.find("-Tp,--message_file=\"C:\\kv\\lib\\604\\qcc604_a.msg\" -cpu QC44101 -I\"C:\\kv\\inc\" "
                   "-D__COMPILER_CCDRIVE__ "),
            0u)
      << t;
  EXPECT_EQ(t.find("QC99"), std::string::npos);
}

TEST(CompOptCallTree, LinesTagsRowsAndMembers) {
  // All nodes append to this one table, so rows land in the order of the calls. An empty entry
  // separates neighbours: four rows make seven entries, while the counter counts only the rows.
  std::vector<std::string> table;
  int counter = 0;
  CallTreeTextNode root(&table);
  root.AppendLine(1, "main", 0, &counter);
  CallTreeTextNode& child = root.AddChild();
  child.AppendLine(7, "f", 2, &counter);
  CallTreeTextNode& c2 = child.AddChild();
  c2.AppendLine(4, "g", 1, &counter);
  c2.AddChild().AppendLine(6, "h", -1, &counter);
  EXPECT_EQ(counter, 4);
  // Two blanks per depth precede the "+-", so depth 2 gives four. Depth 0 has neither blanks nor
  // "+-", and image 4 adds no tag before the name.
  EXPECT_EQ(table, (std::vector<std::string>{"[C]main", "", "    +-[Cpp]f", "", "  +-g", "", "+-h"}));  // a negative depth: no blanks
  const int tags[] = {1, 2, 3, 5, 7};
  const char* texts[] = {"[C]", "[B]", "[/]", "[C(R)]", "[Cpp]"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(CallTreeImageTag(tags[i]), texts[i]);
  for (int image : {0, 4, 6, 8}) EXPECT_STREQ(CallTreeImageTag(image), "");

  // The flag values overlap so that the order of the tests shows: 8 wins over 2, giving [B], and 2
  // wins over 1, giving [C]. A function without flags gets no tag, and the current one gets an R.
  AnaFunction cur, ext, lib, c, f, plain;
  cur.name = "cur";
  cur.flags = 2;
  ext.name = "ext";
  ext.flags = 4 | 2;
  lib.name = "lib";
  lib.flags = 8 | 2;
  c.name = "c";
  c.flags = 2 | 1;
  f.name = "f";
  f.flags = 1;
  plain.name = "p";
  cur.callees = {&cur, &ext, &lib, &c, &f, &plain};
  cur.callers = {&ext, &cur};
  std::vector<std::string> rows;
  for (AnaFunction* x : RelationCallees(cur, false)) rows.push_back(FuncRelationRowText(*x, &cur));
  EXPECT_EQ(rows, (std::vector<std::string>{"cur  [CR]", "lib  [B]", "c  [C]", "f  [F]", "p  "}));
  // With true, the callee flagged 4 is listed as well, which brings the five rows to six.
  EXPECT_EQ(RelationCallees(cur, true).size(), 6u);
  cur.flags = 0;
  EXPECT_EQ(FuncRelationRowText(cur, &cur), "cur  [FR]");
  EXPECT_EQ(RelationFunctionOfRow(cur.callers, "ext  [U]"), &ext);
  // The name must match in full up to the blanks before the tag; a mere beginning such as "ex"
  // finds nothing.
  EXPECT_EQ(RelationFunctionOfRow(cur.callers, "ex  [U]"), nullptr);

  struct M {
    int kind, cpp, want;
  };
  // Kind 1 belongs in either mode and kind 0 only when the C++ flag is set. The other kinds tried
  // stay out even with the flag.
  for (const M& m : {M{1, 0, 1}, M{0, 0, 0}, M{0, 1, 1}, M{1, 1, 1}, M{2, 1, 0}, M{3, 1, 0}, M{5, 1, 0}})
    EXPECT_EQ(IsSourceMember(CSourcePathInfo("C:\\x.c", m.kind), m.cpp), m.want) << m.kind << " " << m.cpp;
}

}  // namespace

namespace {

TEST(CompOptDetailRules, VersionAliasFunctionsAndNumbers) {
  struct V {
    const char* text;
    int32_t number;
  };
  for (const V& v : {V{"V50.10.0.0", 501000}, V{"V50.00.0.0", 500000}, V{"V50.11.0.0", 501100}, V{"V50.00.1", 500001},
                     V{"", 0}, V{"V5", 50000}})
    EXPECT_EQ(ProjectVersionNumber(v.text), v.number) << v.text;
  struct A {
    const char* ext;
    int32_t version;
    bool kz, kzv;
  };
  // The rows sit on the edges of the version range. KZ is inverted from 500001 to 501099, KZ-V
  // also at 500000 and 501100. The extension is compared without regard to case, and another
  // extension is not inverted at all.
  for (const A& a : {A{"anp", 500000, false, true}, A{"ANP", 500001, true, true}, A{"anp", 501099, true, true},
                     A{"anp", 501100, false, true}, A{"anp", 501101, false, false}, A{"cpj", 500500, false, false}}) {
    EXPECT_EQ(AliasInverted(false, a.ext, a.version), a.kz) << a.ext << " " << a.version;
    EXPECT_EQ(AliasInverted(true, a.ext, a.version), a.kzv) << a.ext << " " << a.version;
  }
  using L = std::vector<std::string>;
  // Line ends, blanks and slashes all separate names, and a run of them counts as one, so no empty
  // names arise.
  EXPECT_EQ(SplitFunctionText("f1\r\ng1\nh1 i1/j1//k1"), (L{"f1", "g1", "h1", "i1", "j1", "k1"}));
  EXPECT_EQ(SplitFunctionText(" \r\n//\n/ "), L{});
  EXPECT_EQ(FunctionsText({"f", "g"}), "f\r\ng\r\n");
  struct N {
    const char* text;
    int32_t value;
  };
  // Leading blanks are skipped and reading stops at the first non-digit, with 0 if there was none.
  // A number too large for 32 bits is held at the maximum instead of wrapping.
  for (const N& n : {N{"12abc", 12}, N{"", 0}, N{"  40000", 40000}, N{"-7", -7}, N{"abc", 0}, N{"99999999999", INT32_MAX}})
    EXPECT_EQ(AtolText(n.text), n.value) << n.text;
}

}  // namespace

namespace {

TEST(CompOptPrepro, PredefinedCppMacrosByFamilyAndLevel) {
  // Every line: CR LF, the name, blanks to one column, the tag.
  const std::string col = "                        ";  // 24 wide
  // Pads the name to 24 characters by cutting its length off the blank column. Names must not be
  // longer than the column, or substr throws.
  auto line = [&](const std::string& n) { return "\r\n" + n + col.substr(n.size()) + "tag"; };
  const struct {
    int family, level;
    std::string text;
  } cases[] = {
      {kKindKZV, 0, line("c_plusplus") + line("__embedded_cplusplus")},
      {kKindKZV, 1, line("c_plusplus")},
      {kKindKZV, 2, ""},
      {kKindKZ, 0, line("__cplusplus") + line("c_plusplus") + line("__embedded_cplusplus")},
      {kKindANSI, 1, line("__cplusplus") + line("c_plusplus")},
      {kKindKZ, 2, line("__cplusplus")},
      {kKindKZ, -1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CppPredefinedMacroText(c.family, c.level, "tag"), c.text) << c.family << " " << c.level;
  // The refused names are the same for every family; the CPU one follows
  // the CPU position.
  const struct {
    int cpu;
    const char* name;
  } cpus[] = {{0, "__CPU_KZ400__"}, {1, "__CPU_KZ405__"}, {2, "__CPU_KZ500__"}, {3, "__CPU_KZ500__"}, {4, "__CPU_KZ550__"},
              {9, "__CPU_KZ500__"}};
  for (const auto& c : cpus) {
    const auto names = PreproRefusedMacros(c.cpu);
    // The name that depends on the CPU comes last in the list. Positions 2, 3 and the out-of-range
    // 9 all give KZ500.
    EXPECT_EQ(names.back(), c.name) << c.cpu;
    EXPECT_NE(std::find(names.begin(), names.end(), "__COMPILER_QCC352__"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "__CPU_8Q__"), names.end());
  }
}

TEST(CompOptPrepro, IncludeFolderTexts) {
  // One folder in each notation, so the cases can check that case, a closing separator and the
  // backslash form of a rooted path do not hide a folder already listed.
  const std::vector<std::string> list = {"C:\\inc", "/usr/inc"};
  const std::string own = "C:\\kz\\lib\\604\\include";
  // A folder can be added only if it is absolute and neither listed nor the compiler's own. The
  // own folder is reported separately and not as found, and forbidden forms do not count as
  // absolute.
  const struct {
    const char* text;
    bool own, found, absolute, forbidden, add;
  } cases[] = {
      {"C:\\new", false, false, true, false, true},
      {"C:\\", false, false, true, false, true},
      {"c:\\INC", false, true, true, false, false},
      {"C:\\inc\\", false, true, true, false, false},
      {"/usr/inc/", false, true, true, false, false},
      {"/usr/other", false, false, true, false, true},
      // A Linux folder's stored form: rooted, no drive; the same folder an
      // older list holds in its native form is found.
      {"\\usr\\inc", false, true, true, false, false},
      {"\\usr\\other", false, false, true, false, true},
      {"//srv/share", false, false, false, true, false},
      {"\\\\srv\\share", false, false, false, true, false},
      {"inc", false, false, false, false, false},
      {"..\\inc", false, false, false, false, false},
      {"C:/inc", false, false, false, true, false},
      {"C:\\a*b", false, false, false, true, false},
      {"c:\\KZ\\lib\\604\\include", true, false, true, false, false},
      {"", false, false, false, false, false},
  };
  for (const auto& c : cases) {
    const IncludeFolderCheck r = CheckIncludeFolderText(c.text, own, list);
    EXPECT_EQ(r.own_folder, c.own) << c.text;
    EXPECT_EQ(r.found, c.found) << c.text;
    EXPECT_EQ(r.absolute, c.absolute) << c.text;
    EXPECT_EQ(r.forbidden, c.forbidden) << c.text;
    EXPECT_EQ(r.can_add, c.add) << c.text;
  }
  EXPECT_EQ(TrimIncludeFolder("C:\\inc\\"), "C:\\inc");
  // The separator after a drive, like a lone "/" or "\\", is the root itself. Trimming it would
  // turn the root into a drive-relative or empty path, so it stays.
  EXPECT_EQ(TrimIncludeFolder("C:\\"), "C:\\");
  EXPECT_EQ(TrimIncludeFolder("/usr/inc//"), "/usr/inc");
  EXPECT_EQ(TrimIncludeFolder("/"), "/");
  EXPECT_EQ(TrimIncludeFolder("\\usr\\inc\\"), "\\usr\\inc");
  EXPECT_EQ(TrimIncludeFolder("\\"), "\\");
  // A double-byte character whose second byte is 0x5C is no separator.
  EXPECT_EQ(TrimIncludeFolder("C:\\\x95\x5C"), "C:\\\x95\x5C");
}

}  // namespace
