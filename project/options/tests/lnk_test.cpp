/*
 * Drives the linker option object through its text and back: ParseOptionText fills the members,
 * and GetOptionText writes them out, as stored text when its first argument is 1 and as text for
 * the linker when it is 0. Areas and sections are held as option lines such as "-ro IR=0/FFF" and
 * taken apart on request, so the layout tests compare lines. A chip and a store made here feed the
 * reset to defaults and the LinkerExports calls, which change a fetched copy and apply it.
 */
#include "kzopt/lnk.h"

#include <gtest/gtest.h>

#include "fake_host.h"
#include "kzopt/family.h"
#include "test_util.h"

namespace kzopt {
namespace {

using test::lines;

TEST(LinkerOptions, AreasKeepTheirOrderAndLeaveTheExtraText) {
  FakeHost h;
  KzLnkOpt o;
  ASSERT_EQ(o.ParseOptionText("-ro IR=0/FFF -ra DR=1000/1FFF -ro IX=2000/2FFF -Xfoo 3 -g"), 1);
  EXPECT_EQ(o.areas, (std::vector<std::string>{"-ro IR=0/FFF", "-ra DR=1000/1FFF", "-ro IX=2000/2FFF"}));
  EXPECT_EQ(o.extra, "-Xfoo 3");
  EXPECT_EQ(o.g, 1);
  LinkerArea a;
  ASSERT_EQ(o.GetArea(1, a), 1);
  EXPECT_EQ(a.name + a.start + a.end, "DR10001FFF");
  EXPECT_EQ(a.is_rom, 0);
  // An odd value, to show that a parse without -na leaves na alone, while g falls back to 0
  // without -g.
  o.na = 5;
  ASSERT_EQ(o.ParseOptionText("-pl 60"), 1);
  EXPECT_EQ(o.g, 0);
  EXPECT_EQ(o.na, 5);
  EXPECT_EQ(o.pl + std::to_string(o.pl_zero), "600");
  ASSERT_EQ(o.ParseOptionText(" \r\n "), 1);
  EXPECT_EQ(o.pl, "60");
  // A second "=" costs the define its value: A=B=C reads back as A with an empty value, like SYM,
  // which has none.
  ASSERT_EQ(o.ParseOptionText("-pl 0 -na -df A=B=C -df SYM"), 1);
  EXPECT_EQ(o.pl_zero, 1);
  EXPECT_EQ(o.na, 1);
  std::string n, v;
  o.GetDefine(0, n, v);
  EXPECT_EQ(n + "|" + v, "A|");
  o.GetDefine(1, n, v);
  EXPECT_EQ(n + "|" + v, "SYM|");
}

TEST(LinkerOptions, OptionTextForms) {
  FakeHost h;
  CTolOptLnk bare;
  bare.project_type = 1;
  bare.extra = "-x";
  EXPECT_EQ(bare.GetOptionText(0, 0, 0),
            lines({"-cwno", "-a", "-cpu %(MCU)", "-x", "-o \"%(LOADMODULEFILE)\"", "%(LIBDATA)", "%(OBJFILES)"}));
  // Type 1 writes -a, type 2 -r and type 3 neither; a second argument of 1 leaves the library and
  // object files out.
  bare.project_type = 3;
  bare.extra.clear();
  EXPECT_EQ(bare.GetOptionText(0, 1, 0), lines({"-cwno", "-cpu %(MCU)", "-o \"%(LOADMODULEFILE)\""}));
  bare.project_type = 2;
  EXPECT_NE(bare.GetOptionText(0, 1, 0).find("-r\r\n"), std::string::npos);
  EXPECT_EQ(bare.GetOptionText(1, 0, 0), "");

  KzLnkOpt o;
  std::string text, extra = "gone";
  // Returns 0 here, yet extra is emptied, so a caller must not count on keeping its old text.
  EXPECT_EQ(o.LoadOptionText(text, extra, 1, 4, nullptr), 0);
  EXPECT_EQ(extra, "");
  EXPECT_EQ(o.GetOptionText(1, 0, 0),
            lines({"-g", "-AL 0", "-m", "-pl 0", "-pw 132", "-Xals", "-Xalr", "-na", "-w 1", "-Xdof"}));
  EXPECT_EQ(o.GetOptionText(0, 0, 0),
            lines({"-g", "-AL 0", "-m \"%(LSTPATH)\\%(LOADMODULEFILE[NAME]).mp1\"", "-pl 0", "-pw 132",
                   "-alin \"%(LSTPATH)\"", "-alout \"%(LSTPATH)\"", "-Xals", "-Xalr", "-na", "-w 1", "-cwno", "-a",
                   "-cpu %(MCU)", "-o \"%(LOADMODULEFILE)\"", "%(LIBDATA)", "%(OBJFILES)"}));
  std::string value;
  EXPECT_EQ(o.GetOptionValue(17, value), 1);
  EXPECT_EQ(value, "0");
  // Availability counts as well as the value: item 17 gave result 1 with the text "0" before, and
  // with flag 3 off the result is 0.
  o.flag[3] = 0;
  EXPECT_EQ(o.GetOptionValue(17, value), 0);
  o.map_list = 0;
  EXPECT_NE(o.GetOptionText(1, 0, 0).find("-Xm\r\n"), std::string::npos);
}

TEST(LinkerOptions, LongSectionLinesWrap) {
  FakeHost h;
  KzLnkOpt o;
  std::string line;
  // 300 names of 10 characters, 299 plus signs, "-sc " and "=1000" make 3308 characters, more than
  // three rows of 1023 can hold.
  for (int i = 0; i < 300; ++i) line += (i ? "+" : "") + std::string("SEC") + std::to_string(1000000 + i);
  line += "=1000";
  o.sections = {line};
  const std::string stored = o.GetOptionText(1, 0, 0);
  EXPECT_NE(stored.find("-sc " + line + "\r\n"), std::string::npos);
  const std::string data = o.GetOptionText(0, 0, 0);
  const size_t a = data.find("-sc "), b = data.find("\r\n-", a);
  // The end of the last row is taken along: without it find would return npos, p would wrap round
  // to 1 and the loop would not end.
  const std::string sc = data.substr(a, b + 2 - a);
  std::vector<std::string> rows;
  for (size_t p = 0; p < sc.size();) {
    const size_t e = sc.find("\r\n", p);
    rows.push_back(sc.substr(p, e - p));
    p = e + 2;
  }
  ASSERT_GE(rows.size(), 3u);
  std::string joined;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_LE(rows[i].size(), 1023u);
    if (i + 1 < rows.size()) {
      EXPECT_EQ(rows[i].back(), '+');
    }
    joined += rows[i];
  }
  EXPECT_EQ(joined, "-sc " + line);
}

TEST(LinkerOptions, CommandLine) {
  FakeHost h;
  h.root = "/kv/";
  KzLnkOpt o;
  o.xdof = 1;
  std::string cmd, add;
  EXPECT_EQ(o.BuildCommandLine("", "C:\\p.opl", "C:\\c.csv", cmd, add), 1);
  EXPECT_EQ(cmd, "objlink  -f \"C:\\p.opl\" -Xdof -cif \"C:\\c.csv\"");
  char buf[128];
  const int len = static_cast<int>(cmd.size());
  // The command has 44 characters, and the buffer needs one more for the closing zero: 44 fails
  // and leaves an empty string, 45 succeeds.
  EXPECT_EQ(o.GetCommandLine("", "C:\\p.opl", "C:\\c.csv", buf, "", len), 0);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(o.GetCommandLine("", "C:\\p.opl", "C:\\c.csv", buf, "", len + 1), 1);
  char t[260];
  EXPECT_EQ(o.GetOutputFileTemplate(t, 260, 4, 0), 1);
  EXPECT_STREQ(t, "%(OPTPATH)\\%(PRJFILE[NAME]).opl");
  EXPECT_EQ(o.GetOutputFileTemplate(t, 260, 2, 0), 0);
  EXPECT_EQ(o.GetListFileTemplate(t, 260, 4), 1);
  EXPECT_STREQ(t, "%(LSTPATH)\\%(LOADMODULEFILE[NAME]).mpm");
  EXPECT_EQ(o.section_kinds, (std::vector<std::string>{"code", "data", "stack", "const", "IO"}));
}

TEST(LinkerLayout, AreasAndSections) {
  CTolOptLnk o;
  o.areas = {"-ro IR=0/FFF"};
  // An area is found by its name whatever its kind, so the ROM line turns into a RAM line.
  o.SetRamArea({"IR", "0", "FF", 0});
  EXPECT_EQ(o.areas, std::vector<std::string>{"-ra IR=0/FF"});
  o.ClearAreas();
  o.AddRomAreas({"_INROM00=0/FFFF"});
  EXPECT_EQ(o.areas, std::vector<std::string>{"-ro _INROM00=0/FFFF"});
  LinkerArea a;
  o.areas = {"-ro IR=0", "-rx IR=0/1"};
  EXPECT_EQ(o.GetArea(0, a), 0);
  EXPECT_EQ(o.GetArea(1, a), 0);

  // Adding a line first takes its sections out of the other lines and drops those left empty: B+C
  // turns A+B into A. A name matches whatever its kind and alignment; for * the kind must match,
  // without regard to case.
  const struct {
    std::vector<std::string> before;
    const char* add;
    std::vector<std::string> after;
  } cases[] = {
      {{"A+B=0"}, "B+C=100", {"A=0", "B+C=100"}},
      {{"B=0"}, "B+C=100", {"B+C=100"}},
      {{"*/data+X=0"}, "*/code=200", {"*/data+X=0", "*/code=200"}},
      {{"X/code/PAGE=0"}, "X=300", {"X=300"}},
      {{"*/code+Y=0"}, "*/CODE=5", {"Y=0", "*/CODE=5"}},
  };
  for (const auto& c : cases) {
    o.sections = c.before;
    o.AddSectionText(c.add);
    EXPECT_EQ(o.sections, c.after) << c.add;
  }
  o.sections.clear();
  o.SetSectionLine(-1, "", {{"A", "code", "PAGE"}});
  EXPECT_EQ(o.sections, std::vector<std::string>{"A/code/PAGE="});
  o.sections = {"A+B=0"};
  o.RemoveSections("A");
  EXPECT_EQ(o.sections, std::vector<std::string>{"B=0"});
  o.sections = {"A=0"};
  o.RemoveSections("A");
  EXPECT_TRUE(o.sections.empty());
  o.sections = {"A/CODE/page+B/data=8000", "A+B"};
  std::string address;
  std::vector<SectionGroup> groups;
  ASSERT_EQ(o.GetSection(0, address, groups), 1);
  EXPECT_EQ(address, "8000");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name + "|" + groups[0].kind + "|" + groups[0].align, "A|CODE|page");
  EXPECT_EQ(groups[1].name + "|" + groups[1].kind + "|" + groups[1].align, "B|data|");
  ASSERT_EQ(o.GetSection(1, address, groups), 1);
  EXPECT_EQ(address, "");
  EXPECT_EQ(o.GetSection(2, address, groups), 0);
}

TEST(LinkerLayout, RegisterBanksAndListFiles) {
  CTolOptLnk o;
  o.BeginRegisterBanks(4);
  o.SetRegisterBank(0, 1);
  o.SetRegisterBank(2, 1);
  o.SetRegisterBank(3, 0);
  o.EndRegisterBanks(4);
  EXPECT_EQ(o.register_banks, "0,2");
  // Begin starts from no banks, so a round without a Set ends in an empty text.
  o.BeginRegisterBanks(4);
  o.EndRegisterBanks(4);
  EXPECT_EQ(o.register_banks, "");
  const struct {
    const char* text;
    int bank, used;
  } cases[] = {{"0,3-7", 5, 1}, {"0,3", 5, 0}, {"", 0, 0}, {"x,5", 5, 1}, {"7-3", 5, 0}};
  // Ranges include what lies between their ends, so 3-7 covers 5; a reversed 7-3 does not, x is
  // passed over, and an empty text does not stand for bank 0.
  for (const auto& c : cases) {
    o.register_banks = c.text;
    EXPECT_EQ(o.IsRegisterBankUsed(c.bank), c.used) << c.text;
  }
  std::vector<std::string> l;
  CTolOptLnk::SetQuotedList(l, {"\"C:\\a\\Main.lst\"", "b.lst"});
  EXPECT_EQ(CTolOptLnk::RemoveListFile(l, "main"), 1);
  EXPECT_EQ(l, std::vector<std::string>{"b.lst"});
  EXPECT_EQ(CTolOptLnk::RenameListFile(l, "B", "c"), 1);
  EXPECT_EQ(l, std::vector<std::string>{"c.lst"});
  CTolOptLnk copy;
  copy.project_type = 3;
  o.areas = {"-ro A=0/1"};
  // Assign copies the options but leaves the target's own project_type.
  copy.Assign(&o);
  EXPECT_EQ(copy.areas, o.areas);
  EXPECT_EQ(copy.project_type, 3);
}

}  // namespace
}  // namespace kzopt

namespace kzopt {
namespace {

// Gives one RAM and two ROM ranges, and a text for item 14 alone, which a test can change between
// resets.
class FakeChip : public ChipInfo {
 public:
  std::string rora = "0x20";
  std::vector<Range> internal_ram() override { return {{0x400000, 0x403FFF}}; }
  std::vector<Range> internal_rom() override { return {{0, 0x3FFFF}, {0x80000, 0x8FFFF}}; }
  std::string item(int n) override { return n == 14 ? rora : ""; }
};

// Fetch hands out a copy, so a change shows in stored only once Apply has run. applied counts
// those calls and notified adds up their notify arguments.
class FakeStore : public LinkerOptionStore {
 public:
  CTolOptLnk stored;
  int applied = 0, notified = 0;
  std::unique_ptr<CTolOptLnk> Fetch() override {
    auto o = std::make_unique<CTolOptLnk>();
    o->Assign(&stored);
    return o;
  }
  void Apply(CTolOptLnk& o, int notify) override {
    stored.Assign(&o);
    ++applied;
    notified += notify;
  }
};

TEST(LinkerLayout, ChipDefaultsNumberAreasFromOne) {
  FakeChip chip;
  CTolOptLnk o;
  o.sections = {"P=0"};
  o.areas = {"-ro X=0/1"};
  // The reset throws the old areas and sections away. Numbers start at 01 for RAM and for ROM
  // alike, and go up within a kind.
  ResetLinkerToChipDefaults(o, chip);
  EXPECT_EQ(o.areas, (std::vector<std::string>{"-ra _INRAM01=400000/403FFF", "-ro _INROM01=0/3FFFF",
                                               "-ro _INROM02=80000/8FFFF"}));
  EXPECT_TRUE(o.sections.empty());
  EXPECT_EQ(o.auto_locate, "2");
  EXPECT_EQ(o.check_locate + o.check_rora, 2);
  chip.rora = "FF";
  ResetLinkerToChipDefaults(o, chip);
  EXPECT_EQ(o.check_rora, 0);
}

TEST(LinkerLayout, ExportBodies) {
  FakeStore store;
  LinkerExports ex(store);
  // Tabs part the sections, and the address is read as hexadecimal and written with eight digits.
  ex.SetSectionAreaOption("1000", "P/code\tD/data/WORD", 1);
  EXPECT_EQ(store.stored.sections, std::vector<std::string>{"P/code+D/data/WORD=0x00001000"});
  ex.SetSectionAreaOption("IR", "", 1);
  EXPECT_EQ(store.applied, 1);
  ex.DelSectionAreaOption("P", 0);
  EXPECT_EQ(store.stored.sections, std::vector<std::string>{"D/data/WORD=0x00001000"});
  // An address that is no hexadecimal number goes through as written, while 0 gets its eight
  // digits.
  ex.SetRomAreaOption({"IR", "0", "zz", 1}, 0);
  EXPECT_EQ(store.stored.areas, std::vector<std::string>{"-ro IR=0x00000000/zz"});
  ex.SetMaplistOption(1, 0);
  ex.SetEntryPointOption("_start", 0);
  ex.SetAutoLocate(-1, 0);
  EXPECT_EQ(store.stored.map_list, 1);
  EXPECT_EQ(store.stored.entry, "_start");
  EXPECT_EQ(store.stored.auto_locate, "");
  // New keeps one object for the Set calls, and Free applies it once and lets it go. That makes
  // seven applied changes up to here, and a notified sum of 2, from the first call and from Free.
  ex.NewRegisterBank(3);
  ex.SetRegisterBank(1, 1);
  ex.SetRegisterBank(2, 1);
  ex.FreeRegisterBank(3, 1);
  EXPECT_EQ(store.stored.register_banks, "1,2");
  EXPECT_EQ(store.notified, 2);
  ex.SetRegisterBank(0, 1);  // no kept object: nothing
  EXPECT_EQ(store.applied, 7);
}

}  // namespace
// The typed accessors read and write the members the option text sets.
TEST(LinkerOptions, TypedAccessorsAndTheListFileLists) {
  FakeHost h;
  KzLnkOpt o;
  ASSERT_EQ(o.ParseOptionText("-g -pl 60"), 1);
  EXPECT_EQ(o.GetSwitchG(), 1);
  EXPECT_EQ(o.GetPageLength(), "60");
  o.SetCheckRora(1);
  EXPECT_EQ(o.check_rora, 1);
  o.SetAlsfList({"\"a\\Main.lst\"", "sub.lst"});
  ASSERT_EQ(o.GetAlsfCount(), 2);
  std::string path = "kept";
  EXPECT_EQ(o.GetAlsf(2, &path), 0);
  EXPECT_EQ(path, "kept");
  ASSERT_EQ(o.GetAlsf(0, &path), 1);
  EXPECT_EQ(path, "a\\Main.lst");
  // The new name replaces the directory too: a\Main.lst becomes start.lst.
  EXPECT_EQ(o.RenameAlsfFile("MAIN", "start"), 1);
  EXPECT_EQ(o.alsf, (std::vector<std::string>{"start.lst", "sub.lst"}));
  EXPECT_EQ(o.RemoveAlsfFile("Sub"), 1);
  EXPECT_EQ(o.RemoveAlsfFile("Sub"), 0);
  EXPECT_EQ(o.alsf, std::vector<std::string>{"start.lst"});
  o.SetLibPaths({"\"lib one\"", "lib2"});
  ASSERT_EQ(o.GetLibPath(0, &path), 1);
  EXPECT_EQ(path, "lib one");
  o.SetLibPathCount(1);
  EXPECT_EQ(o.GetLibPathCount(), 1);
  EXPECT_EQ(o.GetLibPath(1, &path), 0);
}

}  // namespace kzopt
