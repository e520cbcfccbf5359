// anaprobe end to end: the built aid on scripts, over databases written by
// the test, its output and status compared whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kzanatest/qdb_builder.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

// Runs the built anaprobe program on short command scripts and checks its exit status and what it
// prints, where every command is echoed after "> ". The probe is a separate process, so a test
// first puts all it needs on disk: the script, databases under out, and in some tests a registry
// store or small shell scripts placed where the probe looks for its tools. The fixture gives each
// test an emptied folder of its own, and the probe runs with that folder as its working folder
// when the script uses relative names. Across the tests, status 0 means that the script's lines
// were accepted, 1 that at least one was refused while the rest still ran, and 2 that no script
// was started.
class AnaProbe : public ::testing::Test {
 protected:
  // Empties the folder before the test and not after it, so the files of a failed run can be
  // looked at, while a registry or database left by an earlier run cannot change the next result.
  // Creating out also creates dir_ itself.
  void SetUp() override {
    // The folder carries the bare test name, so two tests of the same name under one working
    // folder would delete each other's files.
    dir_ = fs::current_path() / ("probe_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
  }
  // Options go in front of the script name on the command line. No environment is passed here, so
  // tests that need their own registry or variables write script.txt themselves and fill in
  // RunOptions.
  kztest::RunResult run_script(const std::string& script, const std::vector<std::string>& options = {}) {
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before the probe starts. Binary mode keeps bytes such as CP932 text and CR LF as given.
    std::ofstream(dir_ / "script.txt", std::ios::binary) << script;
    kztest::RunOptions o;
    // Makes relative names in a script, such as out, @srcs.txt or a.c, resolve inside the test's
    // folder.
    o.cwd = dir_;
    std::vector<std::string> argv{kztest::aid_path("anaprobe")};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("script.txt");
    return kztest::run(argv, o);
  }
  fs::path dir_;
};

TEST_F(AnaProbe, TextVerbs) {
  auto r = run_script(
      "# comment lines and blank lines are skipped\n"
      "\n"
      "path ext dir.old\\file\n"
      "path chext x.tar.gz q\n"
      "path normalize C:/src/./a.c\n"
      "path trailbs \"C:\\\\\\x83\\x5C\"\n"
      "path shorten Alpha::Beta::Gamma 12\n"
      "path findlb PATH PATHEXT=.exe PATH=C:\\bin path\n"
      "path split \"abc\\x83\\x40def\" 5\n"
      "toolout \"*** a.c(12) W1: text\\n\"\n"
      "append \"no end\" keep\n"
      "append \"\\n*** b.c(2) E1: x\\n\"\n"
      "pathinfo C:\\src\\main.C\n"
      "pathinfo any.txt 3\n"
      "demangle f__Fi 4\n"
      "model hash \"a\\xff\" 101\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Some results follow from byte counts. trailbs gives 0 because the last 5C belongs to a
  // character. split with 5 yields pieces of at most 4 bytes: 83 would be the fourth byte after
  // abc and its partner the fifth, so the pair moves whole to the next piece. demangle into 4
  // bytes keeps "f(i" and asks for 7, the six characters of "f(int)" and the terminator. toolout
  // cuts its 21 bytes into 11 and 10.
  EXPECT_EQ(r.out,
            "> path ext dir.old\\file\nold\\file\n"
            "> path chext x.tar.gz q\nx.tar.q\n"
            "> path normalize C:/src/./a.c\nC:\\src\\a.c\n"
            "> path trailbs \"C:\\\\\\x83\\x5C\"\n0\n"
            "> path shorten Alpha::Beta::Gamma 12\n1\tA..a::G..a\n"
            "> path findlb PATH PATHEXT=.exe PATH=C:\\bin path\n1\n"
            "> path split \"abc\\x83\\x40def\" 5\npiece\tabc\npiece\t\\x83@de\npiece\tf\n"
            "> toolout \"*** a.c(12) W1: text\\n\"\nline\t1\t11\t*** a.c(12)\nrest\t0\t10\t W1: text\\x0A\n"
            "> append \"no end\" keep\npending\tno end\n"
            "> append \"\\n*** b.c(2) E1: x\\n\"\nmessage\t0\tno end\\x0A\nmessage\t1\t*** b.c(2)\n"
            "message\t0\t E1: x\\x0A\npending\tno end\\x0A*** b.c(2) E1: x\\x0A\n"
            "> pathinfo C:\\src\\main.C\nkind\t1\tname\tmain.C\tbase\tmain\n"
            "> pathinfo any.txt 3\nkind\t3\tname\tany.txt\tbase\tany\n"
            "> demangle f__Fi 4\ntext\tf(i\nerror\t1\toverflow\t1\trequired\t7\n"
            "> model hash \"a\\xff\" 101\nhash\t86\n");
}

TEST_F(AnaProbe, ModelLoadFunctionsAndDepth) {
  kzanatest::QdbBuilder a;
  a.source("a.c").file(0, "a.c");
  // printf gets a name entry but no function record below, which makes it external: it is listed
  // with flags=4 and no database, yet still has callers. The entries must exist first, since the
  // function records refer to them by the returned values.
  int32_t m = a.function_entry("main"), f = a.function_entry("f"), p = a.function_entry("printf");
  a.function(1, m, 0, {f, p}).function(2, f, 0, {p});
  std::ofstream(dir_ / "out" / "a.q", std::ios::binary) << a.build();
  // The list file ends its line in CR LF, so the CR must be dropped when it is read; otherwise the
  // name would not lead to out/a.q.
  std::ofstream(dir_ / "srcs.txt", std::ios::binary) << "C:\\src\\a.c\r\n";
  auto r = run_script("model load out @srcs.txt\nmodel functions\nmodel buckets\ndepth\nmodel free\nmodel functions\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The depth is the longest way down: main calls f and f calls printf, so main has 2, f has 1 and
  // printf has 0. After "model free" the listing is empty but is no error.
  EXPECT_EQ(r.out,
            "> model load out @srcs.txt\nload\t0\n"
            "> model functions\n"
            "function\tmain\tmain\tflags=2\tdb=a.q\tsource=a.c\tunit=-\tcallees=f@a.q|printf@-\tcallers=\n"
            "function\tf\tf\tflags=2\tdb=a.q\tsource=a.c\tunit=-\tcallees=printf@-\tcallers=main@a.q\n"
            "function\tprintf\tprintf\tflags=4\tdb=-\tsource=\tunit=-\tcallees=\tcallers=main@a.q|f@a.q\n"
            "> model buckets\nbuckets\t101\n"
            "> depth\n"
            "depth\tmain\tcallees=2\tcallers=0\tdepth=2\treached=2\n"
            "depth\tf\tcallees=1\tcallers=1\tdepth=1\treached=1\n"
            "depth\tprintf\tcallees=0\tcallers=2\tdepth=0\treached=0\n"
            "> model free\nfree\n> model functions\n");
}

TEST_F(AnaProbe, DamagedDatabaseAndFailingLines) {
  // The second record is put together by hand because its size field is 0 although a tag and 24
  // more bytes follow, a size with which a reader could not step to a next record.
  std::ofstream(dir_ / "out" / "a.q", std::ios::binary)
      << kzanatest::record("#C  ", "") + kzanatest::int32s({0}) + "#grf" + std::string(24, '\0');
  // Every line after the failed load is still echoed and carried out. The empty function list
  // shows that nothing of the damaged database stays in the model, and the last line checks a
  // quote that is not closed.
  auto r = run_script("model load out a.c\nmodel functions\npath shorten x\nnosuch\ntoolout \"open\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "> model load out a.c\nbox\terror\t2062\tAn analysis database is damaged; the analysis is not loaded.\nload\t-1\n"
            "> model functions\n"
            "> path shorten x\nerror: path: unknown sub-command or bad arguments: shorten\n"
            "> nosuch\nerror: unknown command or bad arguments: nosuch\n"
            "> toolout \"open\nerror: unterminated text\n");
}

TEST_F(AnaProbe, EditorAndCompilerVerbs) {
  // The file must exist, as the editor verb shows a warning box for a missing one instead of
  // starting the editor. The blank in its name tests that it stays a single argument.
  std::ofstream(dir_ / "a c.c") << "x\n";
  std::string file = (dir_ / "a c.c").string();
  std::ofstream(dir_ / "script.txt", std::ios::binary)
      << "editor /usr/bin/ed \"+%l %f\" /tmp \"" << file << "\" 12\n"
      << "editor /usr/bin/ed %%l - /nonexistent 1\n"
      << "compiler set 0\n"
      << "options 0 includes=C:\\inc\\;C:\\inc defines=A;B=2 predefined=X mode=0\n"
      << "compiler includes 0\n"
      << "compiler macros 0 0 0\n"
      << "compiler msgfile 4 ja analysis\n"
      << "compiler defaults 3 ansi.opt\n";
  kztest::RunOptions o;
  o.cwd = dir_;
  // Points the probe's settings at a store inside the test's folder, so neither the user's
  // settings nor those of another test play a part.
  o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string()};
  auto r = kztest::run({kztest::aid_path("anaprobe"), "--root", "/kv", "script.txt"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "> editor /usr/bin/ed \"+%l %f\" /tmp \"" + file + "\" 12\n"
            "start\t/usr/bin/ed\t+12\t" + file + "\tcwd=/tmp\n"
            "> editor /usr/bin/ed %%l - /nonexistent 1\nbox\twarning\t2187\tThe file \"/nonexistent\" does not exist.\n"
            "> compiler set 0\nenv\tKVTOOL=\\kv\nenv\tINC604=\\kv\\lib\\604\\include\nenv\tKVLANG=ASCII\n"
            "folder\t\\kv\ninclude\t\\kv\\lib\\604\\include\n"
            "> options 0 includes=C:\\inc\\;C:\\inc defines=A;B=2 predefined=X mode=0\n"
            "> compiler includes 0\n-I\"C:\\inc\\\\\" -I\"C:\\inc\" -I\"\\kv\\lib\\604\\include\"\n"
            "> compiler macros 0 0 0\n-DA -DB=2 -D__embedded_cplusplus -D__cplusplus -Dc_plusplus -DX\n"
            "> compiler msgfile 4 ja analysis\n--message_file=\"\\kv\\lib\\817\\anm817_s.msg\"\n"
            "> compiler defaults 3 ansi.opt\nresult\t1\n");
  // The relative name ansi.opt lands in the probe's working folder. The blank after -Xc is part of
  // the expected content.
  EXPECT_EQ(kztest::read_file(dir_ / "ansi.opt"), "-Xc ");
}

TEST_F(AnaProbe, MessageListsAndAnswers) {
  // A short list is a box of the text's id, so "answer N ID" answers it;
  // a long one (or one with a do-not-show flag) is dialog 726 with its kind,
  // id and lines.
  auto r = run_script(
      "msglist 0x20 2306 \"Go on?\" - a b\n"
      "answer 7\n"
      "msglist 0x20 2306 \"Go on?\" - a b\n"
      "answer 7 2305\n"
      "msglist 0x20 2305 \"Go on?\" - a\n"
      "msglist 0x20 2306 \"Go on?\" - a\n"
      "msglist 0x40 2676 t 0 a\n"
      "msglist 0x40 2676 t 1 a\n"
      "msglist 0x10 2560 t - 1 2 3 4 5 6 7 8 9 10 11\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Without a prepared answer the question returns 6. "answer 7" serves one box and is then used
  // up, which is why the last question gives 6 again; "answer 7 2305" is taken by the box with
  // that id. With the flag at 0 the dialog appears and sets it to 1; with the flag already 1
  // nothing is shown and the result is 0. Two lines fit a box, eleven go to the dialog.
  EXPECT_EQ(r.out,
            "> msglist 0x20 2306 \"Go on?\" - a b\nbox\tquestion\t2306\tGo on?\\x0D\\x0Aa\\x0D\\x0Ab\\x0D\\x0A\nresult\t6\n"
            "> answer 7\n"
            "> msglist 0x20 2306 \"Go on?\" - a b\nbox\tquestion\t2306\tGo on?\\x0D\\x0Aa\\x0D\\x0Ab\\x0D\\x0A\nresult\t7\n"
            "> answer 7 2305\n"
            "> msglist 0x20 2305 \"Go on?\" - a\nbox\tquestion\t2305\tGo on?\\x0D\\x0Aa\\x0D\\x0A\nresult\t7\n"
            "> msglist 0x20 2306 \"Go on?\" - a\nbox\tquestion\t2306\tGo on?\\x0D\\x0Aa\\x0D\\x0A\nresult\t6\n"
            "> msglist 0x40 2676 t 0 a\ndialog\t726\tinfo\t2676\tcheck=shown\nline\ta\nresult\t1\nflag\t1\n"
            "> msglist 0x40 2676 t 1 a\nresult\t0\nflag\t1\n"
            "> msglist 0x10 2560 t - 1 2 3 4 5 6 7 8 9 10 11\ndialog\t726\terror\t2560\tcheck=hidden\nline\t1\nline\t2\n"
            "line\t3\nline\t4\nline\t5\nline\t6\nline\t7\nline\t8\nline\t9\nline\t10\nline\t11\nresult\t1\n");
}

TEST_F(AnaProbe, TickRunsTheEventLoopForItsTimeOnly) {
  // Tries the lower limit 0, a value just below it, one just above the upper limit of 60000, and a
  // word that is no number. The refused lines do not end the script but make the status 1.
  auto r = run_script("tick 0\ntick 5\ntick -1\ntick 60001\ntick x\n");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out,
            "> tick 0\n> tick 5\n"
            "> tick -1\nerror: tick MS (0 to 60000)\n"
            "> tick 60001\nerror: tick MS (0 to 60000)\n"
            "> tick x\nerror: tick MS (0 to 60000)\n");
}

TEST_F(AnaProbe, IdeVerbs) {
  std::ofstream(dir_ / "p.prj") << "[CPUTYPE]\nCpuSerise=604\n";
  // Writes to the same store that the probe is given below. This object is still alive while the
  // probe runs, so each set has to reach the disk at once for the probe to see it.
  kzsettings::Registry reg((dir_ / "registry").string());
  std::string key = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\Manager\\Environment";
  // Count tells how many Environment-N subkeys there are, numbered from 0, so the value 1 goes
  // with the single Environment-0.
  reg.set(kzsettings::Root::current_user, key, "Count", kzsettings::Value::dword(1));
  reg.set(kzsettings::Root::current_user, key + "\\Environment-0", "Name", kzsettings::Value::sz("INC"));
  reg.set(kzsettings::Root::current_user, key + "\\Environment-0", "Value",
          kzsettings::Value::sz("${KVTOOL}\\include;${KVLANG}"));
  std::ofstream(dir_ / "script.txt") << "ide p.prj Debug\nenv\nmacro \"%(ENV[INC])|%(PRJCONFIG)|%(FILE[NAME])\" C:\\s\\m.c\n";
  kztest::RunOptions o;
  o.cwd = dir_;
  o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(), "KVLANG"};
  auto r = kztest::run({kztest::aid_path("anaprobe"), "--root", "/kv/", "--lang", "ja", "script.txt"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  // INC is expanded in two steps: ${KVTOOL} becomes \kv, with the slash at the end of "/kv/"
  // dropped, and ${KVLANG} becomes SJIS because of "--lang ja". The macro then puts in the
  // finished value, and FILE[NAME] gives m without folder or extension.
  EXPECT_EQ(r.out,
            "> ide p.prj Debug\n> env\nenv\tINC=\\kv\\include;SJIS\n"
            "> macro \"%(ENV[INC])|%(PRJCONFIG)|%(FILE[NAME])\" C:\\s\\m.c\n\\kv\\include;SJIS|Debug|m\n");
}

TEST_F(AnaProbe, SettingsRoundTripAndSmallVerbs) {
  std::ofstream(dir_ / "script.txt") << "settings load\nsettings show\nsettings save\nsettings color \"  255x\"\n"
                                        "compiler cpulist 1 KZ KZ80\ncompiler mapkind 3\ncompiler maplist 2\n"
                                        "path relative C:\\a\\b\\c C:\\a\\d\n";
  kztest::RunOptions o;
  o.cwd = dir_;
  o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string()};
  auto r = kztest::run({kztest::aid_path("anaprobe"), "script.txt"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  // The store is empty at first, so "settings show" prints the defaults. The colour text is read
  // past its leading blanks up to the first character that is no digit, giving 255. mapkind turns
  // 3 into 2 and maplist turns 2 back into 3. The relative path leads from the second folder to
  // the first: up from C:\a\d to C:\a, then down to b\c.
  EXPECT_EQ(r.out,
            "> settings load\n> settings show\nOptions\\Directory=\nOptions\\Inline=3\nOptions\\Warning=2\n"
            "Environment\\ExtEditor=0\nEnvironment\\ExtEditorPath=\nIntEditor\\TabSize=4\n"
            "IntEditor\\ColorFind=16776960\nIntEditor\\PAGE1\\colEOF=16711680\nIntEditor\\PAGE1\\nTabNum=2\n"
            "IntEditor\\PAGE2\\colSearchResult=4259584\n> settings save\n> settings color \"  255x\"\n255\n"
            "> compiler cpulist 1 KZ KZ80\n__CPU_KZ80__\n> compiler mapkind 3\n2\n> compiler maplist 2\n3\n"
            "> path relative C:\\a\\b\\c C:\\a\\d\n..\\b\\c\n");
  // After the save every value exists in the store.
  kzsettings::Registry reg((dir_ / "registry").string());
  kzsettings::Value v;
  // The status alone matters here: neither value was set by the script, so finding it proves that
  // the save writes defaults too.
  EXPECT_EQ(reg.get(kzsettings::Root::current_user, "Software\\Korvane\\Veltrix\\50\\C/C++ Analyzer\\Options\\ANSI",
                    "CompilerDir", v),
            kzsettings::Status::ok);
  EXPECT_EQ(reg.get(kzsettings::Root::current_user,
                    "Software\\Korvane\\Veltrix\\50\\C/C++ Analyzer\\IntEditor\\PAGE2", "colUserFunc", v),
            kzsettings::Status::ok);
}

// Covers calls that end before any script line runs: no script name, an unknown language and a
// script that cannot be read. Status 2 keeps them apart from the 1 of a failing line.
TEST_F(AnaProbe, BadUse) {
  auto r = kztest::run({kztest::aid_path("anaprobe")}, {});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("anaprobe: usage"), std::string::npos);
  r = kztest::run({kztest::aid_path("anaprobe"), "--lang", "fr", "-"}, {});
  EXPECT_EQ(r.status, 2);
  r = kztest::run({kztest::aid_path("anaprobe"), (dir_ / "missing.txt").string()}, {});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("anaprobe: cannot read"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(AnaProbe, LayoutVerb) {
  kzanatest::QdbBuilder a;
  a.source("a.c").file(0, "a.c");
  int32_t m = a.function_entry("main"), f = a.function_entry("f"), p = a.function_entry("printf");
  // f calls itself, which the layout must show without going round endlessly.
  a.function(1, m, 0, {f, p}).function(2, f, 0, {f});
  std::ofstream(dir_ / "out" / "a.q", std::ios::binary) << a.build();
  auto r = run_script("layout graph -\nmodel load out a.c\nlayout graph - external=1\nlayout tree f callers=1\n"
                      "layout graph nosuch\n");
  EXPECT_EQ(r.status, 1);
  // Before a load there is nothing to place and the result is -1. In the graph, main is on level
  // 0, f and printf share level 1, hence width 2, and the self-call appears once more as "(f)" on
  // level 2, which makes three levels. On the caller side of the tree f is not repeated: main
  // alone stands above it.
  EXPECT_EQ(r.out,
            "> layout graph -\nresult\t-1\nwidth\t0\tlevels\t0\nselfloop\n"
            "> model load out a.c\nload\t0\n"
            "> layout graph - external=1\nresult\t0\nwidth\t2\tlevels\t3\n"
            "callee\t0\tmain@0\ncallee\t1\tf@0\tprintf@1\ncallee\t2\t(f)\nselfloop\tf\n"
            "> layout tree f callers=1\nresult\t0\nwidth\t1\tlevels\t2\n"
            "callee\t0\tf@0\ncallee\t1\t(f)\ncaller\t0\tf@0\ncaller\t1\tmain@0\nselfloop\tf\n"
            "> layout graph nosuch\nerror: layout: no function nosuch\n");
}

}  // namespace

namespace {

TEST_F(AnaProbe, GlobalsFileErrorsAndStrings) {
  kzanatest::QdbBuilder a;
  a.source("a.c").file(0, "a.c");
  int32_t m = a.function_entry("main");
  a.entry({"count", "int", 66, 0x08, 0, 0, 0, {{1, 0}, {2, 1}}, kzanatest::int32s({4})});
  a.function(1, m, 0, {});
  std::ofstream(dir_ / "out" / "a.q", std::ios::binary) << a.build();
  // A project file in a folder with Japanese characters, given in its
  // stored form (CP932) and as a native path: both named as the Linux path.
  const std::string native = "/tmp/満杯/z.anp", shown = R"(/tmp/\xE6\xBA\x80\xE6\x9D\xAF/z.anp)";
  auto r = run_script("model load out a.c\nglobals\nfileerror 9 first\nfileerror 9 export\nstring 2241\n"
                      "fileerror 2 box C:\\x.txt\nfileerror 99 box C:\\x.txt\n"
                      "fileerror 13 box " + kzsys::from_native(native) + "\nfileerror 13 box " + native + "\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The same cause 9 gives 2241 or 2368 depending on the operation. The unlisted cause 99 still
  // brings up a box, with id 0 and no text. In the CP932 echo the second character is 94 74, and
  // as 74 is the ASCII letter t it is printed plainly, as "\x94t". Both spellings of the path must
  // end in the same UTF-8 name in the message.
  EXPECT_EQ(r.out,
            "> model load out a.c\nload\t0\n"
            "> globals\nglobal\tcount\tint\twritten=1\tflags=1,0,0\tcounts=0,1,1\tfunctions=main\n"
            "> fileerror 9 first\nid\t2241\n> fileerror 9 export\nid\t2368\n"
            "> string 2241\nSeek failed on %1.\n"
            "> fileerror 2 box C:\\x.txt\nbox\twarning\t2234\tC:\\x.txt was not found.\n"
            "> fileerror 99 box C:\\x.txt\nbox\twarning\t0\t\n"
            // (the probe writes every byte past ASCII escaped)
            "> fileerror 13 box " R"(\tmp\\x96\x9E\x94t\z.anp)" "\nbox\twarning\t2245\tThe disk is full while accessing " +
                shown + ".\n"
            "> fileerror 13 box " + shown + "\nbox\twarning\t2245\tThe disk is full while accessing " + shown + ".\n");
}

}  // namespace

namespace {

TEST_F(AnaProbe, ClassAndNamespaceVerbs) {
  // The argument true makes this a C++ database, which the namespace and class records belong to.
  kzanatest::QdbBuilder a(true);
  a.source("C:\\src\\a.cpp").file(0, "C:\\src\\a.cpp");
  a.xref_file(16, 0, "C:\\src\\a.cpp")
      .namespace_record(1, "N", 0, 1)
      .class_record(1, "B", 0, 2, {}, {{4, "g", "x"}})
      .class_record(2, "D", 0, 5, {{1, 0, 0}});
  a.entry({"n", "int", 69, 0, 0, 2, 0, {{1, 0, 0, 6}}, {}, -1, 2});
  a.entry({"get", "int ()", 70, 0, 0, 2, 8, {}});
  a.entry({"b", "class B", 66, 0, 0, 0, 0, {{1, 0, 0, 9}}, kzanatest::int32s({0, -1})});
  std::ofstream(dir_ / "out" / "a.q", std::ios::binary) << a.build();
  auto r = run_script("model load out a.cpp\nclasses\nclass 1001 bases\nclass 1001 members\nclass 1000 friends\n"
                      "class 1000 usages\nnamespaces\nclass 1000 what\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "> model load out a.cpp\nload\t0\n"
            "> classes\nbuild\t0\n"
            "class\t1000\tB\tlevel=0\tfile=C:\\src\\a.cpp\tline=2\tkeys=1\tbases=\tderived=1001\ttemplate=0\thidden=0\n"
            "class\t1001\tD\tlevel=1\tfile=C:\\src\\a.cpp\tline=5\tkeys=1\tbases=1000\tderived=\ttemplate=0\thidden=0\n"
            "> class 1001 bases\nbase\tB\tPublic\tVirtual\tC:\\src\\a.cpp\t0\n"
            "> class 1001 members\ndata\tn\tint\tProtected\tC:\\src\\a.cpp\tC:\\src\\a.cpp\t6\n"
            "function\tget\tPublic\tConst\t\t-\tC:\\src\\a.cpp\t0\n"
            "> class 1000 friends\nfriend\tg\t-\tx\n"
            // The source is not on this file system: the export stops at it.
            "> class 1000 usages\nfile\tC:\\src\\a.cpp\t0\t0\nsite\t\t9\n"
            "> namespaces\nnamespace\t1000\tN\tmembers=0\n"
            "> class 1000 what\nerror: class: bases|members|friends|usages\n");
}

}  // namespace

namespace {

TEST_F(AnaProbe, StackRunAndReports) {
  kzanatest::QdbBuilder a;
  a.source("a.c").file(0, "a.c");
  int32_t m = a.function_entry("main"), f = a.function_entry("f");
  // The last two arguments of f are its line and its size. The size 2 is what the inline report
  // prints for it.
  a.function(1, m, 0, {f}).function(2, f, 0, {}, 1, 2);
  std::ofstream(dir_ / "out" / "a.q", std::ios::binary) << a.build();
  fs::create_directories(dir_ / "root" / "bin");
  // A shell script takes the place of the stack tool and prints a fixed result, so the test covers
  // how the probe builds the command line and reads the answer. The stream is closed at the end of
  // the statement, which matters because Linux refuses to run a file still open for writing.
  std::ofstream(dir_ / "root" / "bin" / "stackcalc", std::ios::binary)
      << "#!/bin/sh\nprintf '!a.c\\n24 M _main\\n16 M _f\\n'\n";
  fs::permissions(dir_ / "root" / "bin" / "stackcalc", fs::perms::owner_all);
  auto r = run_script("model load out a.c\nstack run -\nstate stack=1 route=2 stackfiles=a.stk;b.stk\n"
                      "stack run -\nreport inline\nstate inline=1\nreport inline\nstate nosuch=1\n",
                      {"--root", (dir_ / "root").string()});
  EXPECT_EQ(r.status, 1);
  const std::string root = (dir_ / "root").string();
  // The first run gives -1 and starts no tool, as the stack state is not yet set. Afterwards
  // stackfiles is split at the semicolon into two arguments, and the leading underscore of _main
  // and _f is dropped to match the model's names. With inline=1 the report has no candidate left.
  EXPECT_EQ(r.out,
            "> model load out a.c\nload\t0\n"
            "> stack run -\nresult\t-1\n"
            "> state stack=1 route=2 stackfiles=a.stk;b.stk\n"
            "> stack run -\nrun\t" + root + "/bin/stackcalc\t-va\t-info\t-fileinf\t-lang=a\t-maxroute\ta.stk\tb.stk\n"
            "result\t0\nstack\tmain\t24\t1\t-\nstack\tf\t16\t1\tmain\n"
            "> report inline\n"
            "| Function              Size       Source file       \n"
            "| ====================================================================================================\n"
            "| f                         2      a.c\n"
            "> state inline=1\n"
            "> report inline\n| No function is a candidate for inline expansion.\n"
            "> state nosuch=1\nerror: state: unknown key or bad value: nosuch=1\n");
}

}  // namespace

namespace {

TEST_F(AnaProbe, ArgumentCheckStoppedEndsItsChildAndMarksNothing) {
  kzanatest::QdbBuilder a;
  a.source("a.c").file(0, "a.c");
  a.function(1, a.function_entry("f"), 0, {});
  std::ofstream(dir_ / "out" / "a.q", std::ios::binary) << a.build();
  const fs::path lib = dir_ / "root" / "lib" / "604";
  fs::create_directories(lib);
  // Its finding would come only after a long wait: the stop ends it first.
  std::ofstream(lib / "argscan", std::ios::binary)
      << "#!/bin/sh\nfor a; do case $a in -o*) out=${a#-o};; esac; done\n"
         "sleep 600\nprintf '\"a.c\" 1: W1: f- x\\n' > \"$out\"\n";
  fs::permissions(lib / "argscan", fs::perms::owner_all);
  // A probe that waited for its child would take ten minutes here and then read a finding for f.
  // The stop must end the child early, and the function list that follows must still show f with
  // flags=2.
  auto r = run_script("model load out a.c\nreport argcheck stop\nmodel functions\n", {"--root", (dir_ / "root").string()});
  EXPECT_EQ(r.status, 0);
  const std::string start = "> report argcheck stop\nrun\t" + (lib / "argscan").string() + "\t-w\t-p\t-o";
  // The output is compared in two parts because the name after -o is chosen by the probe at run
  // time and cannot be written down here.
  EXPECT_NE(r.out.find(start), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\ta.q\n| The argument check found nothing to report.\n> model functions\nfunction\tf\tf\tflags=2\t"),
            std::string::npos)
      << r.out;
}

}  // namespace

namespace {

// The argument graph of the selected and the second function: asked from
// the callee's side it swaps them, the caller's database passed first.
TEST_F(AnaProbe, ArgumentGraphOfTheSelectedAndSecondFunction) {
  kzanatest::QdbBuilder a;
  a.source("a.c").file(0, "a.c");
  // f is only named in this database; its function record is in b.q, so caller and callee come
  // from different files and the order of the two databases can be checked.
  const int32_t m = a.function_entry("main"), fa = a.function_entry("f");
  a.function(1, m, 0, {fa});
  std::ofstream(dir_ / "out" / "a.q", std::ios::binary) << a.build();
  kzanatest::QdbBuilder b;
  b.source("b.c").file(0, "b.c");
  b.function(1, b.function_entry("f"), 0, {});
  std::ofstream(dir_ / "out" / "b.q", std::ios::binary) << b.build();
  const fs::path lib = dir_ / "root" / "lib" / "604";
  fs::create_directories(lib);
  // Finds the file named by -o and leaves it empty, so the tool succeeds with no findings.
  std::ofstream(lib / "argscan", std::ios::binary)
      << "#!/bin/sh\nfor a; do case $a in -o*) out=${a#-o};; esac; done\n: > \"$out\"\n";
  fs::permissions(lib / "argscan", fs::perms::owner_all);
  // The first report has no functions chosen. The second starts from the callee f and swaps the
  // pair, and the third repeats it unchanged. Setting second=main then leaves main on both sides,
  // which shows that the swap was stored as selected=main and second=f.
  auto r = run_script("model load out a.c b.c\nreport arggraph\nstate selected=f second=main\nreport arggraph\n"
                      "report arggraph\nstate second=main\nreport arggraph\n",
                      {"--root", (dir_ / "root").string()});
  EXPECT_EQ(r.status, 1);
  // Cuts out the k-th report, counted from 0, from its echo up to the newline before the next
  // echo, which is left out. The last block has no next echo: the length then becomes huge, substr
  // stops at the end of the text, and the final newline stays in. The output must hold at least k
  // + 1 reports, or the search starts again at the front.
  auto block = [&](int k) {
    size_t at = 0;
    for (int i = 0; i <= k; ++i) at = r.out.find("> report arggraph\n", at) + 1;
    return r.out.substr(at - 1, r.out.find("\n> ", at) - at + 1);
  };
  EXPECT_EQ(block(0), "> report arggraph\nerror: report arggraph: the selected and the second function are needed");
  // The swap stays: the second report is asked in the caller's order.
  for (int k : {1, 2}) {
    const std::string b = block(k);
    EXPECT_EQ(b.rfind("> report arggraph\norder main f\nrun\t", 0), 0u) << b;
    // The caller's source and function come first, then the callee's, and the databases follow in
    // the same order.
    EXPECT_NE(b.find("\t-Fc\ta.c\tmain\t-F\tb.c\tf\tout/a.q\tout/b.q\n"), std::string::npos) << b;
  }
  EXPECT_EQ(block(3), "> report arggraph\nerror: report arggraph: main and main do not call each other\n");
}

}  // namespace
