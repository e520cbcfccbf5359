// The compiler option dialogs and the option sets from outside: anaprobe's
// window mode (offscreen) over a saved project, command 32787 driven by
// steps, the sets and blocks read back, the compile run's switch file as
// the fake driver saw it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kztest/tool_run.h"
#include "probe_output.h"

namespace fs = std::filesystem;

namespace {

class OptProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "anaoptpXXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
    const fs::path kv = kztest::env_or_empty("KVTOOL");
    for (const char* d : {"root/bin", "root/lib/strings", "p"}) fs::create_directories(dir_ / d);
    fs::copy_file(kv / "bin/anaview", dir_ / "root/bin/anaview");
    fs::create_symlink(kztest::aid_path("fake_anatool"), dir_ / "root/bin/ccdrive");
    for (const char* f : {"anaview.en.txt", "anaview.ja.txt", "kzui.en.txt", "kzui.ja.txt"})
      if (fs::exists(kv / "lib/strings" / f)) fs::copy_file(kv / "lib/strings" / f, dir_ / "root/lib/strings" / f);
    std::ofstream(dir_ / "p/a.cpp") << "int x;\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  kztest::RunResult probe(const std::string& body, const std::vector<std::string>& options = {},
                          const std::string& version = "", bool open = true) {
    std::ofstream(dir_ / "make.txt", std::ios::binary)
        << "project new C:\\p\\a.anp\nproject set sources=C:\\p\\a.cpp*0\nproject save\n";
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(), "KZSUITE_DRIVES=C=" + dir_.string(),
             "QT_QPA_PLATFORM=offscreen", "FAKE_ANATOOL_LOG=" + (dir_ / "log").string()};
    auto made = kztest::run({kztest::aid_path("anaprobe"), "--root", (dir_ / "root").string(), "make.txt"}, o);
    EXPECT_EQ(made.status, 0) << made.out;
    if (!version.empty()) {
      std::string anp = kztest::read_file(dir_ / "p/a.anp");
      const size_t at = anp.find("VersionInfo=");
      const size_t end = anp.find_first_of("\r\n", at);
      anp.replace(at, end - at, "VersionInfo=" + version);
      std::ofstream(dir_ / "p/a.anp", std::ios::binary) << anp;
    }
    std::ofstream(dir_ / "script.txt", std::ios::binary) << (open ? "frame\nopen C:\\p\\a.anp\n" : "frame\n") << body;
    std::vector<std::string> argv{kztest::aid_path("anaprobe"), "--root", (dir_ / "root").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("script.txt");
    return kztest::run(argv, o);
  }
  // The lines of the output, without the echoes of the script's lines.
  static std::vector<std::string> lines(const std::string& out) {
    std::vector<std::string> l;
    size_t from = 0;
    for (size_t lf; (lf = out.find('\n', from)) != std::string::npos; from = lf + 1) l.push_back(out.substr(from, lf - from));
    return l;
  }
  static bool has(const std::string& out, const std::string& line) {
    auto l = lines(out);
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  // The value line after the nth ">> value ID" (or ">>> value ID").
  static std::string value(const std::string& out, const std::string& step, int nth = 0) {
    auto l = lines(out);
    for (size_t i = 0; i + 1 < l.size(); ++i)
      if ((l[i] == ">> " + step || l[i] == ">>> " + step) && nth-- == 0) return l[i + 1];
    return "(missing " + step + ")";
  }
  static std::vector<std::string> after(const std::string& out, const std::string& cmd, int nth = 0) {
    return anatest::after(out, cmd, nth);
  }
  fs::path dir_;
};

TEST_F(OptProbe, FamiliesListsAndTheTypedValues) {
  auto r = probe(
      "opt compopt items 1170; value 1171; value 977; pick 1170 2; value 977; value 1282; value 1080; value 989; "
      "value 990; value 991; value 1102; value 1126; value 1187; value 1103; value 976; value 1104; value 988; "
      "pick 1170 0; type 1102 \"x\\r\\ny\"; pick 1170 1; value 1102; pick 1170 0; value 1102; value 977; ok\n"
      "opt set 0\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "dialog\t733\tCompiler options"));
  EXPECT_TRUE(has(r.out, "item\t0\tKZ (ccdrive)\tselected"));
  EXPECT_TRUE(has(r.out, "item\t1\tKZ-V (ccdrive817)"));
  EXPECT_TRUE(has(r.out, "item\t2\tANSI"));
  // English interface on an English system: ASCII, disabled.
  EXPECT_EQ(value(r.out, "value 1171"), "combo\t1171\t1\tASCII\tgreyed");
  // ANSI: the fixed chip and CPU, greyed, and the family's controls.
  EXPECT_EQ(value(r.out, "value 977", 1), "combo\t977\t0\tQC44101\tgreyed");
  EXPECT_EQ(value(r.out, "value 1282"), "combo\t1282\t0\tKZ\tgreyed");
  for (const char* id : {"1126", "1080", "1187", "1103", "976", "1102", "1104", "989", "990", "991"})
    EXPECT_NE(value(r.out, std::string("value ") + id).find("\tgreyed"), std::string::npos) << id;
  EXPECT_NE(value(r.out, "value 988").find("\tenabled"), std::string::npos);
  // KZ -> KZ-V -> KZ: the typed text and the chip come back.
  EXPECT_EQ(value(r.out, "value 1102", 1), "edit\t1102\t\tenabled");
  EXPECT_EQ(value(r.out, "value 1102", 2), "edit\t1102\tx y\tenabled");
  EXPECT_EQ(value(r.out, "value 977", 2), "combo\t977\t0\tQC44027\tenabled");
  EXPECT_TRUE(has(r.out, "closed\t733\t1"));
  EXPECT_TRUE(has(after(r.out, "opt set 0").empty() ? "" : r.out, "otherOptions\tx y"));
  const std::vector<std::string> set = after(r.out, "opt set 0");
  EXPECT_NE(std::find(set.begin(), set.end(), "language\t1"), set.end());
}

TEST_F(OptProbe, TypedChipsEmptyChipAndCancel) {
  auto r = probe(
      "opt compopt pick 1170 1; type 977 T1; ok\n"
      "opt block 4\n"
      "opt compopt type 977 T2; ok\n"
      "opt block 4\n"
      "opt compopt type 977 \"\"; ok; value 977; cancel\n"
      "opt compopt sub 736: check 951 1, type 1144 12abc, ok; click 990; cancel\n"
      "opt set 4\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string kzv = "QC47610\tQC47610A\tQC47612\tQC47614\tQC47630\tQC47652\tQC47664\tQC47676\tQC47710\t"
                          "QC47710A\tQC47752\tQC47756\tQC47756A";
  EXPECT_EQ(after(r.out, "opt block 4").at(0), "chips\t14\tT1\t" + kzv);
  EXPECT_EQ(after(r.out, "opt block 4").at(1), "chipIndex\t0");
  EXPECT_EQ(after(r.out, "opt block 4", 1).at(0), "chips\t14\tT2\t" + kzv);
  const auto empty = after(r.out, "opt compopt type 977 \"\"; ok; value 977; cancel");
  EXPECT_NE(std::find(empty.begin(), empty.end(), "box\twarning\t2557\tEnter a chip name."), empty.end()) << r.out;
  EXPECT_NE(std::find(empty.begin(), empty.end(), "still open"), empty.end());
  EXPECT_EQ(empty.back(), "closed\t733\t2");
  // Cancel reads the data files back: the level change is gone.
  const auto set = after(r.out, "opt set 4");
  auto level2 = std::find_if(set.begin(), set.end(), [](const std::string& l) { return l.rfind("level\t2\t", 0) == 0; });
  ASSERT_NE(level2, set.end());
  EXPECT_NE(level2->find("eopt=0"), std::string::npos) << *level2;
}

TEST_F(OptProbe, OptimisationDetails) {
  auto r = probe(
      "opt put 0 level 2 inlineAllFunc 1\n"
      "opt put 0 level 2 inlineFunc 1\n"
      "opt compopt sub 736: value 949, value 958, value 1143, type 1143 \"f1\\r\\ng1 h1/i1//j1\", check 959 1, type 1144 12abc, ok; "
      "click 990; sub 736: value 948, value 960, value 1144, cancel; pick 1080 0; click 990; ok\n"
      "opt set 0\n"
      "opt put 4 level 3 schedule 1\n"
      "opt put 4 level 3 gs 1\n"
      "opt put 4 level 3 ne 2\n"
      "opt compopt pick 1170 1; pick 1080 3; sub 758: items 1244, value 1243, ok; click 990; ok\n"
      "opt set 4\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // Both set at entry: inlineAllFunc cleared, inlineFunc kept.
  EXPECT_EQ(value(r.out, "value 949"), "check\t949\t0\tgreyed");
  EXPECT_EQ(value(r.out, "value 958"), "check\t958\t1\tenabled");
  EXPECT_EQ(value(r.out, "value 1143"), "edit\t1143\t\tenabled");
  // Level 0: the inline and alias boxes greyed (alias shown inverted: the
  // project's version 501000 lies in the inverted range).
  EXPECT_EQ(value(r.out, "value 948"), "check\t948\t1\tgreyed");
  EXPECT_NE(value(r.out, "value 1144").find("greyed"), std::string::npos);
  const auto set = after(r.out, "opt set 0");
  auto it = std::find(set.begin(), set.end(), "functions\t5\tf1\tg1\th1\ti1\tj1");
  ASSERT_NE(it, set.end()) << r.out;
  EXPECT_NE((it - 1)->find("specifyLine=12\t"), std::string::npos) << *(it - 1);
  EXPECT_NE((it - 1)->find("inlineAllFunc=0"), std::string::npos);
  // KZ-V with schedule and gs: two NE entries, a stored 2 shown and saved as 0.
  EXPECT_TRUE(has(r.out, "item\t0\tNE0 (none)\tselected"));
  EXPECT_FALSE(has(r.out, "item\t2\tNE2"));
  const auto v = after(r.out, "opt set 4");
  auto l3 = std::find_if(v.begin(), v.end(), [](const std::string& l) { return l.rfind("level\t3\t", 0) == 0; });
  ASSERT_NE(l3, v.end());
  EXPECT_NE(l3->find("ne=0"), std::string::npos) << *l3;
}

TEST_F(OptProbe, AliasFollowsTheProjectVersion) {
  struct Case {
    const char* version;
    int kz_box, kzv_box;  // the boxes with alias stored as 1
  };
  const Case cases[] = {{"V50.00.0.0", 1, 0}, {"V50.00.1.0", 0, 0}, {"V50.11.0.0", 1, 0}, {"V50.11.1.0", 1, 1}};
  for (const Case& c : cases) {
    auto r = probe("opt compopt sub 736: value 948, ok; click 990; pick 1170 1; sub 758: value 948, ok; click 990; cancel\n",
                   {}, c.version);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(value(r.out, "value 948"), std::string("check\t948\t") + char('0' + c.kz_box) + "\tenabled") << c.version;
    EXPECT_EQ(value(r.out, "value 948", 1), std::string("check\t948\t") + char('0' + c.kzv_box) + "\tenabled")
        << c.version;
  }
}

TEST_F(OptProbe, LanguageSectionsAndSwitches) {
  auto r = probe(
      "opt compopt pick 1170 1; sub 732: value 956, check 1111 2, ok; click 989; sub 759: type 963 \"\", pick 964 -1, "
      "value 1269, check 1266 0, value 1269, ok; click 991; ok\n"
      "opt set 4\n"
      "opt switches 4\n"
      "opt block 4\n"
      "opt switchfile 4\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(value(r.out, "value 956"), "check\t956\t0\thidden");
  EXPECT_EQ(value(r.out, "value 1269"), "combo\t1269\t0\tNone\tgreyed");
  EXPECT_EQ(value(r.out, "value 1269", 1), "combo\t1269\t0\tNone\tenabled");
  EXPECT_TRUE(has(r.out, "section\t0\tCODE\t-\t\t-\t255")) << r.out;
  const std::string sw = after(r.out, "opt switches 4").at(0);
  EXPECT_EQ(sw.find("-s CODE"), std::string::npos) << sw;
  EXPECT_NE(sw.find(" -J c"), std::string::npos) << sw;
  EXPECT_NE(sw.find(" --no_auto_instantiation"), std::string::npos) << sw;
  EXPECT_TRUE(has(r.out, "langLevel\t2"));
  EXPECT_EQ(after(r.out, "opt switchfile 4").at(0), "switchfile\tC:\\p\\AnaviewQcc817Cmp.opt");
  const std::string file = kztest::read_file(dir_ / "p/AnaviewQcc817Cmp.opt");
  EXPECT_EQ(file.substr(0, 4), "-S\r\n");
  EXPECT_NE(file.find("\r\n-J c\r\n"), std::string::npos);
}

TEST_F(OptProbe, JapaneseInterfaceOpensTheLanguageListAtSjis) {
  auto r = probe("opt compopt value 1171; title; ok\nopt set 0\n", {"--lang", "ja", "--system-lang", "ja"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(value(r.out, "value 1171"), "combo\t1171\t0\tSJIS\tenabled");
  const auto set = after(r.out, "opt set 0");
  EXPECT_NE(std::find(set.begin(), set.end(), "language\t0"), set.end());
}

TEST_F(OptProbe, KvlangAndTheCompileRunsSwitchFile) {
  auto r = probe(
      "opt env 0\n"
      "opt put 0 otherOptions -a****b\n"
      "opt compopt ok\n"
      "opt env 4\n"
      "command 32788\nwait\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(after(r.out, "opt env 4").at(0).find("KVLANG=ASCII"), std::string::npos);
  std::ifstream log(dir_ / "log");
  std::string call;
  std::getline(log, call);
  EXPECT_NE(call.find((dir_ / "p/AnaviewCcdriveCmp.opt").string()), std::string::npos) << call;
  const std::string file = kztest::read_file(dir_ / "p/AnaviewCcdriveCmp.opt");
  EXPECT_EQ(file.substr(0, 4), "-S\r\n") << file;
  EXPECT_NE(file.find("\r\n-ax-b\r\n"), std::string::npos) << file;
  EXPECT_NE(file.back(), '\n');
}

TEST_F(OptProbe, RelationDialogCallTreeAndMembers) {
  auto r = probe(
      "opt func main 2 f ext main\n"
      "opt func f 1\n"
      "opt func ext 4\n"
      "opt func caller 4 main\n"
      "opt relation main 0 items 814; items 813; value 1; pick 813 0; value 1; ok\n"
      "opt relation main 1 items 814; dblclick 814 1\n"
      "opt calltree 1 0 main\n"
      "opt calltree 7 2 f\n"
      "opt calltree 4 1 g\n"
      "opt member 0 0\n"
      "opt member 1 0\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto first = after(r.out, "opt relation main 0 items 814; items 813; value 1; pick 813 0; value 1; ok");
  const std::vector<std::string> want = {"dialog\t721\tFunction Relations", ">> items 814", "item\t0\tf  [F]",
                                         "item\t1\tmain  [CR]", ">> items 813", "item\t0\tmain  [CR]",
                                         "item\t1\tcaller  [U]", ">> value 1", "button\t1\tOK\tgreyed",
                                         ">> pick 813 0", ">> value 1", "button\t1\tOK\tenabled", ">> ok",
                                         "closed\t721\t1", "chosen\tmain"};
  EXPECT_EQ(first, want);
  const auto second = after(r.out, "opt relation main 1 items 814; dblclick 814 1");
  EXPECT_NE(std::find(second.begin(), second.end(), "item\t1\text  [U]"), second.end());
  EXPECT_EQ(second.back(), "chosen\text");
  EXPECT_EQ(after(r.out, "opt calltree 1 0 main"), std::vector<std::string>{"line\t0\t0\t[C]main"});
  EXPECT_EQ(after(r.out, "opt calltree 7 2 f"), std::vector<std::string>{"line\t1\t2\t    +-[Cpp]f"});
  EXPECT_EQ(after(r.out, "opt calltree 4 1 g"), std::vector<std::string>{"line\t2\t4\t  +-g"});
  EXPECT_EQ(after(r.out, "opt member 0 0"), std::vector<std::string>{"member\t0"});
  EXPECT_EQ(after(r.out, "opt member 1 0"), std::vector<std::string>{"member\t1"});
}

TEST_F(OptProbe, OkMakesTheFamilyCurrentWithItsChipAndCpu) {
  auto r = probe("opt compopt pick 1170 1; pick 977 2; pick 1282 2; ok\nproject show\nopt block 4\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto show = after(r.out, "project show");
  for (const char* line : {"compiler\t4", "cpu\tQC47612", "chip\tKZ450", "cpumacro\t__CPU_KZ450__", "chipindex\t2",
                           "language\t1"})
    EXPECT_NE(std::find(show.begin(), show.end(), line), show.end()) << line << "\n" << r.out;
  const auto block = after(r.out, "opt block 4");
  EXPECT_NE(std::find(block.begin(), block.end(), "chipIndex\t2"), block.end());
  EXPECT_NE(std::find(block.begin(), block.end(), "cpuIndex\t2"), block.end());
}

TEST_F(OptProbe, HelpButtonsAskForHelp) {
  auto r = probe("status\nopt compopt sub 736: click 1029, cancel; click 990; cancel\nstatus\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(after(r.out, "status").at(0), "status\tno help installed");
  EXPECT_EQ(after(r.out, "status", 1).at(0), "status\tno help installed");
}

TEST_F(OptProbe, AnalysisOptionDialogTypedCpusKeepTheRealOnes) {
  // Dialog 705 keeps the same mark: a typed name replaces only a typed head.
  auto r = probe(
      "dialog pick 1199 1 ; type 918 T1 ; ok\ncommand 32883\n"
      "dialog type 918 T2 ; ok\ncommand 32883\n"
      "dialog type 918 \"\" ; ok ; cancel\ncommand 32883\n"
      "opt block 4\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "opt block 4").at(0),
            "chips\t14\tT2\tQC47610\tQC47610A\tQC47612\tQC47614\tQC47630\tQC47652\tQC47664\tQC47676\tQC47710\t"
            "QC47710A\tQC47752\tQC47756\tQC47756A");
  // The empty name: the warning of the CPU name check.
  EXPECT_TRUE(has(r.out, "box\twarning\t2557\tEnter a chip name.")) << r.out;
}

// The CPU macro is empty at start, before a project or a family's CPU sets
// it: a KZ CPU of another name leaves it so, and the predefined macros then
// take the block's selected CPU; KZ80 then sets it.
TEST_F(OptProbe, CpuMacroIsEmptyAtStart) {
  auto r = probe("opt cpumacro 0 QCX\nopt predefined 0 QCX\nopt cpumacro 0 KZ80\n", {}, "", false);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "opt cpumacro 0 QCX"), std::vector<std::string>{"cpumacro\t"}) << r.out;
  EXPECT_EQ(after(r.out, "opt predefined 0 QCX"),
            std::vector<std::string>{"predefined\t3\t__COMPILER_CCDRIVE__\t__CPU_KZ__\t__CPU_QCX__"});
  EXPECT_EQ(after(r.out, "opt cpumacro 0 KZ80"), std::vector<std::string>{"cpumacro\t__CPU_KZ80__"});
}

TEST_F(OptProbe, DataFileVerbs) {
  auto r = probe(
      "opt put 3 otherOptions -keep\n"
      "opt datafile write 3\n"
      "opt put 3 otherOptions -lost\n"
      "opt datafile read 3\n"
      "opt datafile read 3 C:\\p\\none.opt\n"
      "opt set 3\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "opt datafile write 3"), std::vector<std::string>{"datafile\twrite\t1"});
  EXPECT_EQ(after(r.out, "opt datafile read 3"), std::vector<std::string>{"datafile\tread\t1"});
  EXPECT_EQ(after(r.out, "opt datafile read 3 C:\\p\\none.opt"),
            (std::vector<std::string>{"box\terror\t0\tCannot find compiler data file!", "datafile\tread\t0"}));
  const auto set = after(r.out, "opt set 3");
  EXPECT_NE(std::find(set.begin(), set.end(), "otherOptions\t-keep"), set.end());
  EXPECT_NE(std::find(set.begin(), set.end(), "dataFilePath\tC:\\p\\CompilerANSI.opt"), set.end());
}

}  // namespace

namespace {

class PreproProbe : public OptProbe {
 protected:
  void SetUp() override {
    OptProbe::SetUp();
    for (const char* d : {"inc", "nat"}) fs::create_directories(dir_ / d);
  }
  // The lines a dialog step printed: those after ">>> STEP" up to the next
  // echo.
  static std::vector<std::string> step(const std::string& out, const std::string& s, int nth = 0) {
    auto l = lines(out);
    std::vector<std::string> got;
    for (size_t i = 0; i < l.size(); ++i) {
      if (l[i] != ">>> " + s || nth-- != 0) continue;
      for (size_t j = i + 1; j < l.size() && l[j].rfind(">>", 0) != 0; ++j) got.push_back(l[j]);
      break;
    }
    return got;
  }
};

TEST_F(PreproProbe, IncludeFoldersFromTheCompilerOptionDialog) {
  // KZ-V with the CPU at position 2; the folders typed key by key.
  const std::string nat = (dir_ / "nat").string();
  auto r = probe(
      "opt compopt pick 1170 1; pick 1282 2; sub 0: title, value 1087, value 950, value 1232, "
      "type 1086 C:\\inc\\, value 1081, click 1081, type 1086 c:\\INC, value 1081, type 1086 C:\\inc\\, value 1081, "
      "type 1086 inc, value 1081, type 1086 ..\\inc, value 1081, type 1086 \\\\srv\\share, value 1081, "
      "type 1086 C:\\missing, click 1081, type 1086 C:\\, click 1081, type 1086 " + nat + "/, click 1081, "
      "type 1086 C:\\root\\lib\\817\\include, value 1081, type 1086 C:\\inc, pick 1085 1, click 1088, items 1085, "
      "check 950 1, check 1232 1, ok; click 988; ok\n"
      "opt set 4\nopt block 4\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "dialog\t0\tPreprocessor Options - ccdrive817 Compiler")) << r.out;
  // The compiler's folder as a Linux path.
  EXPECT_EQ(value(r.out, "value 1087"), "edit\t1087\t" + (dir_ / "root/lib/817/include").string() + "\tenabled");
  EXPECT_EQ(value(r.out, "value 950"), "check\t950\t0\tenabled");
  // The trailing backslash goes; the same folder in another case or with
  // a backslash, relative and network folders cannot be added.
  EXPECT_EQ(value(r.out, "value 1081"), "button\t1081\t&Add\tenabled");
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(value(r.out, "value 1081", n), "button\t1081\t&Add\tgreyed") << n;
  EXPECT_EQ(step(r.out, "type 1086 \\\\srv\\share"),
            std::vector<std::string>{"box\twarning\t2359\tA folder cannot hold / * ? \" < > | or two backslashes in a row."});
  // Every folder is shown as its Linux path.
  EXPECT_EQ(step(r.out, "click 1081", 1),
            std::vector<std::string>{"box\twarning\t2565\tThe folder " + (dir_ / "missing").string() + " does not exist."});
  // The compiler's own folder: one box when the text comes to match.
  EXPECT_EQ(step(r.out, "type 1086 C:\\root\\lib\\817\\include"),
            std::vector<std::string>{"box\twarning\t2314\tC:\\root\\lib\\817\\include is the compiler's own include folder; it is searched already."});
  EXPECT_EQ(value(r.out, "value 1081", 6), "button\t1081\t&Add\tgreyed");
  EXPECT_EQ(step(r.out, "items 1085"), (std::vector<std::string>{"item\t0\t" + dir_.string() + "/\tselected",
                                                                  "item\t1\t" + (dir_ / "inc").string(), "item\t2\t" + nat}));
  // OK: the lists (in the stored form: the folder typed as a Linux path
  // lies on drive C) and switches into set and block.
  const auto set = after(r.out, "opt set 4");
  EXPECT_NE(std::find(set.begin(), set.end(), "includePaths\t3\tC:\\\tC:\\inc\tC:\\nat"), set.end()) << r.out;
  EXPECT_NE(std::find(set.begin(), set.end(), "commentIn\t1"), set.end());
  EXPECT_NE(std::find(set.begin(), set.end(), "cppComment\t1"), set.end());
  const auto block = after(r.out, "opt block 4");
  EXPECT_NE(std::find(block.begin(), block.end(), "cppComment\t1"), block.end());
  EXPECT_NE(std::find(block.begin(), block.end(), "includePaths\t3\tC:\\\tC:\\inc\tC:\\nat"), block.end());
}

// A person's header folder with Japanese characters and a space, typed as
// its Linux path: it exists, so it is added (no "does not exist" box); a
// missing one is named in the box as typed.
TEST_F(PreproProbe, AFolderWithJapaneseCharactersIsAdded) {
  const std::string jp = (dir_ / "私の ヘッダ").string();
  fs::create_directories(jp);
  auto r = probe("opt compopt pick 1170 1; pick 1282 2; sub 0: type 1086 \"" + jp + "\", click 1081, type 1086 \"" + jp +
                 "x\", click 1081, items 1085, ok; click 988; ok\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(step(r.out, "click 1081"), std::vector<std::string>{}) << r.out;
  // (The probe shows the bytes past ASCII as \xHH.)
  EXPECT_EQ(step(r.out, "click 1081", 1),
            std::vector<std::string>{"box\twarning\t2565\tThe folder " + anatest::shown(jp) + "x does not exist."})
      << r.out;
  EXPECT_EQ(step(r.out, "items 1085"), std::vector<std::string>{"item\t0\t" + anatest::shown(jp) + "\tselected"})
      << r.out;
}

// A folder whose name the project file cannot hold (Hangul) is refused
// when added, named as typed; nothing is stored.
TEST_F(PreproProbe, AFolderTheProjectCannotHoldIsRefused) {
  const std::string hangul = (dir_ / "inc 도구").string();
  fs::create_directories(hangul);
  auto r = probe("opt prepro 0 type 1086 \"" + hangul + "\"; value 1081; click 1081; items 1085; ok\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(value(r.out, "value 1081"), "button\t1081\t&Add\tenabled");
  EXPECT_EQ(r.out.find("\t2359\t"), std::string::npos) << r.out;  // not taken for forbidden characters
  EXPECT_EQ(value(r.out, "click 1081"),
            "box\twarning\t2566\tThe folder " + anatest::shown(hangul) + " contains characters that cannot be used.")
      << r.out;
  EXPECT_TRUE(has(r.out, "includePaths\t0")) << r.out;
}

TEST_F(PreproProbe, MacrosAddReplaceAndRefusedNames) {
  auto r = probe(
      "opt compopt pick 1170 1; pick 1282 2; sub 0: page 1, value 1089, type 1093 A, click 1089, type 1095 1, value 1089, "
      "click 1089, items 1092, type 1095 \"\", value 1089, type 1095 1, value 1089, type 1093 B, type 1095 2, "
      "click 1089, pick 1092 0, value 1093, value 1095, type 1093 __COMPILER_QCC352__, value 1089, "
      "type 1093 __CPU_KZ500__, type 1093 __CPU_KZ400__, value 1089, value 929, ok; click 988; ok\n"
      "opt set 4\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(value(r.out, "value 1089"), "button\t1089\t&Add\tgreyed");
  // A=1 replaces A in its place; the name with an empty value against A=1
  // is not the same entry, with the value 1 it is.
  EXPECT_EQ(value(r.out, "value 1089", 1), "button\t1089\t&Replace\tenabled");
  EXPECT_EQ(step(r.out, "items 1092"), std::vector<std::string>{"item\t0\tA=1\tselected"});
  EXPECT_EQ(value(r.out, "value 1089", 2), "button\t1089\t&Replace\tenabled");
  EXPECT_EQ(value(r.out, "value 1089", 3), "button\t1089\t&Replace\tgreyed");
  EXPECT_EQ(value(r.out, "value 1093"), "edit\t1093\tA\tenabled");
  EXPECT_EQ(value(r.out, "value 1095"), "edit\t1095\t1\tenabled");
  // HALDA-8's name is refused while KZ-V is edited; CPU position 2 refuses
  // __CPU_KZ500__, not __CPU_KZ400__.
  EXPECT_EQ(step(r.out, "type 1093 __COMPILER_QCC352__"),
            std::vector<std::string>{"box\twarning\t2315\t__COMPILER_QCC352__ is predefined by the compiler."});
  EXPECT_EQ(value(r.out, "value 1089", 4), "button\t1089\t&Add\tgreyed");
  EXPECT_EQ(step(r.out, "type 1093 __CPU_KZ500__"),
            std::vector<std::string>{"box\twarning\t2315\t__CPU_KZ500__ is predefined by the compiler."});
  EXPECT_EQ(value(r.out, "value 1089", 5), "button\t1089\t&Add\tenabled");
  const std::string pre = value(r.out, "value 929");
  EXPECT_NE(pre.find("c_plusplus"), std::string::npos) << pre;
  const auto set = after(r.out, "opt set 4");
  EXPECT_NE(std::find(set.begin(), set.end(), "macros\t2\tA=1\tB=2"), set.end()) << r.out;
}

TEST_F(PreproProbe, TheAnalysisOptionsOpenItWithTheLineCommentBoxAlone) {
  auto r = probe(
      "opt prepro 0 title; value 950; value 1232; check 1232 1; page 1; value 929; type 1093 M; click 1089; ok\n"
      "opt prepro 0 type 1086 C:\\inc; click 1081; cancel\n"
      "status\nopt prepro 0 click 9; cancel\nstatus\n"
      "dialog click 919 ; ok\ndialog check 1232 1 ; ok\ncommand 32883\nopt block 0\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "title\tPreprocessor Options - ccdrive")) << r.out;
  EXPECT_EQ(value(r.out, "value 950"), "none\t950");
  EXPECT_EQ(value(r.out, "value 1232"), "check\t1232\t0\tenabled");
  EXPECT_EQ(after(r.out, "opt prepro 0 title; value 950; value 1232; check 1232 1; page 1; value 929; type 1093 M; click 1089; ok")
                .back(), "macros\t1\tM");
  EXPECT_TRUE(has(r.out, "cppComment\t1"));
  // Its predefined macros: the family's and the chip's and CPU's the dialog
  // would show, before the language's own.
  EXPECT_EQ(value(r.out, "value 929").rfind("edit\t929\t__COMPILER_CCDRIVE__\\x0A__CPU_KZ__\\x0A__CPU_QC44027__\\x0A", 0), 0u)
      << value(r.out, "value 929");
  // Cancel keeps the block as it was.
  const auto cancelled = after(r.out, "opt prepro 0 type 1086 C:\\inc; click 1081; cancel");
  EXPECT_NE(std::find(cancelled.begin(), cancelled.end(), "includePaths\t0"), cancelled.end()) << r.out;
  // Its Help button asks for help.
  EXPECT_NE(after(r.out, "status").at(0), "status\tno help installed");
  EXPECT_EQ(after(r.out, "status", 1).at(0), "status\tno help installed");
  // Button 919 of dialog 705 runs the same sheet; OK of both keeps its box.
  const auto block = after(r.out, "opt block 0");
  EXPECT_NE(std::find(block.begin(), block.end(), "cppComment\t1"), block.end()) << r.out;
}

// Browse gives the folder as chosen: a Linux path, inside the drive C or
// not, and a network path. Added, each is shown as its Linux path and
// stored in the project's form.
TEST_F(PreproProbe, BrowseGivesLinuxPathsAndNetworkPathsAsChosen) {
  auto r = probe("opt prepro 0 folder " + (dir_ / "inc").string() + "; click 1082; value 1086; click 1081; folder /usr; "
                 "click 1082; value 1086; click 1081; items 1085; "
                 "folder \\\\srv\\share; click 1082; value 1086; folder -; click 1082; value 1086; page 1; ok\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(value(r.out, "value 1086"), "edit\t1086\t" + (dir_ / "inc").string() + "\tenabled");
  EXPECT_EQ(value(r.out, "value 1086", 1), "edit\t1086\t/usr\tenabled");
  EXPECT_EQ(value(r.out, "items 1085"), "item\t0\t" + (dir_ / "inc").string()) << r.out;
  EXPECT_TRUE(has(r.out, "item\t1\t/usr\tselected")) << r.out;
  EXPECT_TRUE(has(r.out, "includePaths\t2\tC:\\inc\t\\usr")) << r.out;
  EXPECT_EQ(value(r.out, "value 1086", 2), "edit\t1086\t\\\\srv\\share\tenabled");
  EXPECT_EQ(value(r.out, "value 1086", 3), "edit\t1086\t\\\\srv\\share\tenabled");  // cancelled: kept
  // The page shown last is remembered.
  kzsettings::Registry registry((dir_ / "registry").string());
  kzsettings::Profile settings(registry, "Software\\Korvane\\Veltrix\\50\\C/C++ Analyzer");
  EXPECT_EQ(settings.get_int("StartUp", "IndexPrepro", -1), 1);
}

TEST_F(PreproProbe, TheOverviewFollowsItsOwner) {
  // ANSI: two categories, kept after the owner turns to KZ until the
  // overview is closed and opened again; the button's caption meanwhile.
  auto r = probe(
      "opt compopt pick 1170 2; value 992; click 992; modeless 742: title, items 1098, value 1099; value 992; "
      "pick 1170 0; click 992; modeless 742: title, items 1098; modeless 742: ok; value 992; click 992; "
      "modeless 742: items 1098, value 1100, value 1101; cancel\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(value(r.out, "value 992"), "button\t992\tO&verview...\tenabled");
  EXPECT_TRUE(has(r.out, "title\tOption Overview - ANSI")) << r.out;
  EXPECT_EQ(step(r.out, "items 1098"), (std::vector<std::string>{"item\t0\tGeneral\tselected", "item\t1\tPreprocessor"}));
  EXPECT_NE(value(r.out, "value 1099").find("edit\t1099\t"), std::string::npos);
  // The ANSI command line: its fixed chip and CPU macro.
  EXPECT_NE(value(r.out, "value 1099").find("-cpu QC44101"), std::string::npos) << value(r.out, "value 1099");
  EXPECT_NE(value(r.out, "value 1099").find("-D__CPU_KZ__"), std::string::npos);
  // Its folders as Linux paths.
  EXPECT_NE(value(r.out, "value 1099").find("\"" + (dir_ / "root/lib/604/include").string() + "\""), std::string::npos)
      << value(r.out, "value 1099");
  EXPECT_EQ(value(r.out, "value 1099").find('\\'), std::string::npos) << value(r.out, "value 1099");
  EXPECT_EQ(value(r.out, "value 992", 1), "button\t992\tUpdate o&verview\tenabled");
  EXPECT_TRUE(has(r.out, "title\tOption Overview - ccdrive Compiler")) << r.out;
  EXPECT_FALSE(has(r.out, "box\tplain\t0\tError Loading String"));
  EXPECT_EQ(step(r.out, "items 1098", 1).size(), 2u);
  EXPECT_EQ(value(r.out, "value 992", 2), "button\t992\tO&verview...\tenabled");
  EXPECT_EQ(step(r.out, "items 1098", 2).size(), 5u);
  EXPECT_EQ(value(r.out, "value 1100"), "list\t1100\t0\tenabled");
  EXPECT_EQ(value(r.out, "value 1101"), "edit\t1101\tASCII\tenabled");
}

TEST_F(PreproProbe, TheOverviewsWordsForLevelsAndSections) {
  auto r = probe(
      "opt put 4 level 2 schedule 0\nopt put 4 level 2 gs 1\nopt put 4 level 2 inlineFunc 1\nopt put 4 section 0 - - - 0\n"
      "opt compopt pick 1170 1; pick 1080 2; click 992; modeless 742: pick 1098 3, pick 1100 8, value 1100, value 1101, "
      "pick 1100 5, value 1101, "
      "pick 1098 4, items 1100, pick 1100 10, value 1101; cancel\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // Inline functions on with no function named: an empty value.
  EXPECT_EQ(value(r.out, "value 1100"), "list\t1100\t8\tenabled");
  EXPECT_EQ(value(r.out, "value 1101"), "edit\t1101\t\tenabled");
  // gs reads off while scheduling is off, whatever it holds.
  EXPECT_EQ(value(r.out, "value 1101", 1), "edit\t1101\tOff\tenabled");
  // A section without name and address: string 2462 in both places.
  const auto l = lines(r.out);
  auto at = std::find(l.begin(), l.end(), ">>> value 1101");
  at = std::find(at + 1, l.end(), ">>> value 1101");
  at = std::find(at + 1, l.end(), ">>> value 1101");
  ASSERT_NE(at, l.end());
  ASSERT_LT(at + 1, l.end());
  EXPECT_EQ(*(at + 1), "edit\t1101\t[NAME]    (not given)\\x0A[TYPE]    \\x0A[ADDRESS] (not given)\tenabled");
}

}  // namespace
