/*
 * Checks macro expansion, list expansion and the building, splitting and checking of tool command
 * lines. A fixture joins a fake host and a fake context to one expander; a test sets fields of the
 * context, expands a text, then compares the result, the message codes kept by the host or the
 * counters kept by the context. The command line tests pass the same expander and context on to a
 * second object. Tests of temporary files and of native option file texts use a real temporary
 * directory, because file modes, removal and the case of names on the disk matter there.
 */
#include "kzopt/macro.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fake_context.h"
#include "fake_host.h"
#include "kzopt/command.h"
#include "kzopt/paths.h"
#include "kzopt/toolcmd.h"
#include "test_util.h"

namespace kzopt {
namespace {

// Members are built in the order of their declaration, so ctx has to stand before exp, whose
// initializer takes it. The host is not handed to the expander, yet its messages are read from
// here, so it lives as long as the fixture.
struct Fixture {
  FakeHost host;
  FakeMacroContext ctx;
  MacroExpander exp{ctx};
  Fixture() {
    ctx.prj_dir = "C:\\p\\";
    ctx.prj_file = "C:\\p\\demo.prj";
    // The directories are keyed by number, and key 4 is the option directory that the temporary
    // file test redirects. Key 3 lacks the closing backslash that the others have; the path macros
    // answer without one either way, as C:\p\Debug\LST and C:\p\Debug\OBJ show.
    ctx.config.dirs = {{1, "C:\\p\\Debug\\"}, {2, "C:\\p\\Debug\\OBJ\\"}, {3, "C:\\p\\Debug\\LST"},
                       {4, "C:\\p\\Debug\\OPT\\"}, {5, "C:\\p\\Debug\\"}};
    ctx.config.target = "C:\\p\\Debug\\demo.abs";
  }
  std::string expand(const std::string& text, const std::string& file = "", MacroUsage* usage = nullptr) {
    std::string out;
    // Takes the usage when the caller passes no record of its own, since ExpandMacro writes it
    // through a reference.
    MacroUsage u;
    exp.ExpandMacro(text, out, file, usage ? *usage : u, nullptr, nullptr);
    return out;
  }
};

TEST(Macros, TableOfReferences) {
  Fixture f;
  // A reference that is not understood comes back as it was written: unknown modifier, name in
  // lower case, missing closing bracket, or %(ENV) without a variable. An empty modifier gives the
  // full path, and an unset variable gives empty text. In %(A%(PRJCONFIG)) the inner reference is
  // replaced first, which leaves %(ADebug), a name that is not known. %(OUTNAME) stays because the
  // list expansion is what fills it.
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"%(FILE[NAME])%(FILE[EXT])", "main.c"},
      {"%(FILE[PATH])", "C:\\src"},
      {"%(FILE[XYZ])", "%(FILE[XYZ])"},
      {"%(FILE[])", "C:\\src\\main.c"},
      {"%(A%(PRJCONFIG))", "%(ADebug)"},
      {"%(objpath)", "%(objpath)"},
      {"x%(", "x%("},
      {"%(OBJPATH", "%(OBJPATH"},
      {"%(OBJPATH)\\%(OUTNAME).obj", "C:\\p\\Debug\\OBJ\\%(OUTNAME).obj"},
      {"%(LSTPATH)|%(OPTPATH)|%(ABSPATH)|%(CONFIGPATH)|%(PRJPATH)", "C:\\p\\Debug\\LST|C:\\p\\Debug\\OPT|"
                                                                     "C:\\p\\Debug|C:\\p\\Debug|C:\\p"},
      {"%(PRJFILE[NAME])%(LOADMODULEFILE[EXT])", "demo.abs"},
      {"%(ENV)|%(ENV[TMP])|%(ENV[NONE])", "%(ENV)|C:\\tmp|"},
  };
  f.ctx.env["TMP"] = "C:\\tmp";
  for (const auto& c : cases) EXPECT_EQ(f.expand(c.text, "C:\\src\\main.c"), c.result) << c.text;
  // The unknown modifier XYZ leaves File at 0, while the bare %(ENV) is counted in Env although
  // its text stays unexpanded.
  MacroUsage u;
  f.expand("%(FILE[XYZ])%(ENV)", "C:\\src\\main.c", &u);
  EXPECT_EQ(u.File, 0u);
  EXPECT_EQ(u.Env, 1u);
  // Modifiers found in one text are joined as bits in a single field, so three references to the
  // file give three bits here.
  f.expand("%(FILE[])%(FILE[NAME])%(FILE[RELPATH])", "C:\\p\\main.c", &u);
  EXPECT_EQ(u.File, kModFull | kModName | kModRelPath);
  // The path is relative to the project directory C:\p\. A file lying directly in it answers "."
  // and not empty text, so the result can still be used as a directory.
  EXPECT_EQ(f.expand("%(FILE[RELPATH])", "C:\\p\\main.c"), ".");
  EXPECT_EQ(f.expand("%(FILE[RELPATH])", "C:\\p\\src\\main.c"), "src");
}

TEST(Macros, TempFilesExistAndDiffer) {
  Fixture f;
  test::TempDir t;
  // The option directory set by the fixture is not one this test creates, so the files of the
  // first part are expected under TMP.
  f.host.env["TMP"] = t.win();
  std::vector<std::string> args;
  {
    // A run holds the names it hands to its tool.
    MacroExpander::TempHold run(f.exp);
    const std::string out = f.expand("%(TEMPFILE) %(TEMPFILE)");
    // The macro puts quotes around a name. Splitting takes them off, so args holds plain paths
    // that can be looked up on the disk.
    args = SplitCommandLine(out);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_NE(args[0], args[1]);
    std::string last;
    f.exp.GetLastTempFile(1, last);
    EXPECT_EQ(last, args[1]);
    // The mask 0777 drops the file type bits from st_mode, leaving the permissions: read and write
    // for the owner, nothing for others.
    struct stat st;
    ASSERT_EQ(::stat(kzsys::to_native(args[1]).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_GE(f.exp.LastTempFileDescriptor(), 0);
    EXPECT_TRUE(test::exists(kzsys::to_native(args[0])));
    // An argument of 0 answers empty text even while a last name exists, and it overwrites what
    // the string held before.
    f.exp.GetLastTempFile(0, last);
    EXPECT_EQ(last, "");
    // A further expansion during the same run must not remove the files, since the tool may not
    // have read them yet.
    f.expand("x");
    EXPECT_TRUE(test::exists(kzsys::to_native(args[0])));
  }
  // The hold has gone out of scope, and with it both files, including the one that was not the
  // last.
  for (const auto& a : args) EXPECT_FALSE(test::exists(kzsys::to_native(a))) << a;
  f.expand("x");
  EXPECT_EQ(f.exp.LastTempFileDescriptor(), -1);
  // Without a run the names are removed as the expansion ends; the last
  // one is still handed out; they lie in the option directory of the
  // configuration expanded for.
  const std::string kept_opt = f.ctx.config.dirs[4];
  f.ctx.config.dirs[4] = t.win() + "opt\\";
  std::filesystem::create_directories(t.file("opt"));
  const std::string shown = f.expand("%(TEMPFILE)");
  std::string last;
  f.exp.GetLastTempFile(1, last);
  EXPECT_EQ("\"" + last + "\"", shown);
  // Searching backwards from position 0 can match at the start alone, so a result of 0 means that
  // the name begins with this prefix.
  EXPECT_EQ(last.rfind(t.win() + "opt\\_kv", 0), 0u) << last;
  EXPECT_FALSE(test::exists(kzsys::to_native(last)));
  EXPECT_EQ(f.exp.LastTempFileDescriptor(), -1);
  EXPECT_TRUE(std::filesystem::is_empty(t.file("opt")));
  // With the option directory put back and TMP naming a directory that does not exist, no file can
  // be made. The macro then becomes empty text, the brackets around it stay, and one message is
  // shown.
  f.ctx.config.dirs[4] = kept_opt;
  f.host.env["TMP"] = t.win() + "missing\\";
  EXPECT_EQ(f.expand("[%(TEMPFILE)]"), "[]");
  EXPECT_EQ(f.host.codes(), std::vector<std::string>{"E4134W"});
}

TEST(Macros, ExportAnswersTheLengthAndFillsOnlyWhatFits) {
  Fixture f;
  char buf[32] = "x";
  // "Debug-x" has 7 characters and needs 8 bytes with its closing zero, so a size of 8 just fits.
  const int len = f.exp.ExportExpandMacro("%(PRJCONFIG)-x", buf, 8);
  EXPECT_EQ(len, 7);
  EXPECT_STREQ(buf, "Debug-x");
  // One byte short, the answer is still the needed length 7, but the buffer receives empty text
  // instead of a cut one. A caller can thus ask again with length + 1 bytes.
  EXPECT_EQ(f.exp.ExportExpandMacro("%(PRJCONFIG)-x", buf, 7), 7);
  EXPECT_STREQ(buf, "");
  f.ctx.workspace = false;
  EXPECT_EQ(f.exp.ExportExpandMacro("%(PRJCONFIG)", buf, 32), 0);
}

TEST(Macros, PartialAndDollarVariables) {
  Fixture f;
  // Just the address of this variable is used, as the key under which the context finds the
  // folder.
  int item = 0;
  f.ctx.folders[&item] = "src\\drv\\";
  f.ctx.wsp_file = "C:\\w\\a.wsp";
  std::string out;
  MacroUsage u;
  f.exp.ExpandMacroPartial("%(FILE[FOLDER])|%(FILE)|%(WSPFILE[NAME])|%(OBJPATH)|%(PRJCONFIG)", out, "C:\\a.c", u,
                           nullptr, &item);
  EXPECT_EQ(out, "src\\drv|%(FILE)|a|%(OBJPATH)|Debug");
  f.ctx.registry_root = "C:\\kv\\";
  f.ctx.env["KVTOOL"] = "D:\\env";
  f.ctx.env["PATH"] = "${X}";
  // The first ${KVTOOL} takes the registry root, without its closing backslash, and the second
  // takes the environment value. The value of PATH is itself "${X}" and is not expanded again, the
  // unset NONE becomes empty, and the unclosed "${" stays.
  std::string t = "${KVTOOL}\\bin;${KVTOOL}\\lib;${PATH};${NONE}.${";
  f.exp.ExpandDollarVars(t);
  EXPECT_EQ(t, "C:\\kv\\bin;D:\\env\\lib;${X};.${");
  std::string old = "run %S%x";
  // The three characters %S% are the marker, so the x after them is kept. The result tells whether
  // something was replaced, which is why a second call answers 0.
  EXPECT_EQ(MacroExpander::ConvertOldTempMarker(old), 1);
  EXPECT_EQ(old, "run %(TEMPFILE)x");
  EXPECT_EQ(MacroExpander::ConvertOldTempMarker(old), 0);
}

TEST(Macros, ListMacros) {
  Fixture f;
  int member = 0;
  f.ctx.outnames[&member] = "main";
  // The list holds entries that must be left out: off.obj, whose flag is false, and one with an
  // empty path. The libraries and objects are mixed so that the tests can see both the choice and
  // the order.
  f.ctx.config.members = {{1, true, "C:\\o\\a.obj", {}, {}}, {11, true, "C:\\o\\k.obj", {}, {}}, {5, true, "C:\\l\\x.lib", {}, {}},
                          {1, false, "C:\\o\\off.obj", {}, {}}, {2, true, "C:\\o\\b.obj", {}, {}}, {1, true, "", {}, {}}};
  f.ctx.config.subs = {{2, "C:\\s\\r.rel", false, true}, {3, "C:\\s\\y.lib", true, true}, {2, "", false, false}};
  std::string out;
  // %(OUTNAME) needs a member, whose address selects the name "main". The lists further down
  // belong to the whole configuration and are asked for with a null member.
  ASSERT_EQ(f.exp.ExpandListMacros("%(OBJPATH)\\%(OUTNAME).obj %(MCU)", out, f.ctx.cfg(), &member), 1);
  EXPECT_EQ(out, "C:\\p\\Debug\\OBJ\\main.obj QC44010");
  ASSERT_EQ(f.exp.ExpandListMacros("%(OBJFILES)", out, f.ctx.cfg(), nullptr), 1);
  // The order is not that of the members: the subproject's r.rel comes after b.obj, and k.obj, of
  // kind 11, comes last although it is listed second.
  EXPECT_EQ(out, "\"C:\\o\\a.obj\"\r\n\"C:\\o\\b.obj\"\r\n\"C:\\s\\r.rel\"\r\n\"C:\\o\\k.obj\"\r\n");
  EXPECT_EQ(f.ctx.links, 1);
  EXPECT_EQ(f.ctx.rewrites, 1);
  // Here the objects keep the order of the members, k.obj before b.obj, and the subproject's r.rel
  // is absent. The libraries do include the subproject's y.lib, after the configuration's own.
  ASSERT_EQ(f.exp.ExpandListMacros("%(OBJDATA)%(LIBDATA)", out, f.ctx.cfg(), nullptr), 1);
  EXPECT_EQ(out,
            "-a \"C:\\o\\a.obj\"\r\n-a \"C:\\o\\k.obj\"\r\n-a \"C:\\o\\b.obj\"\r\n"
            "-l \"C:\\l\\x.lib\"\r\n-l \"C:\\s\\y.lib\"\r\n");
  // The count is unchanged from the check above, so these two lists cause no further rewrite.
  EXPECT_EQ(f.ctx.rewrites, 1);
  // Without a project the result is 0, but the output still receives the text as it was given, not
  // an empty string.
  f.ctx.project = false;
  EXPECT_EQ(f.exp.ExpandListMacros("%(MCU)", out, f.ctx.cfg(), nullptr), 0);
  EXPECT_EQ(out, "%(MCU)");
}

// An option file's text made with its lists in native form is the native
// form of the list expansion, whatever the lists' places (between lines,
// inside quotes, after a quote without its pair) and whatever the members'
// objects: in a shared folder written in another case than on the disk, on
// a mapped or an unmapped drive, with double-byte names (one ending in a
// "\" byte), without a folder, or holding a quote. One set of lists serves
// every text, as the option files written together share it.
TEST(Macros, NativeOptionFileTextOfTheLists) {
  test::TempDir t;
  std::filesystem::create_directories(t.file("Obj"));
  for (const char* n : {"Obj/A.obj", "Obj/b.obj", "Obj/k.obj"}) test::write(t.file(n), "x");
  const std::string w = t.win();
  // Maps drive K to the temporary directory and leaves Q without a mapping. The variable belongs
  // to the whole process, so it is taken away again at the end of the test.
  setenv("KZSUITE_DRIVES", ("K=" + t.native()).c_str(), 1);
  // The members below pick these by index: 5 is the stem of the kind 11 object, and 6, which holds
  // a quote, goes into the second set alone.
  const std::string stems[] = {"a", "B", "c", "\x82\xa0", "\x95\x5C", "k", "q\"x"};
  const auto folder = std::make_shared<const std::string>(w + "obj\\");
  const auto drive_folder = std::make_shared<const std::string>("K:\\Obj\\");
  const auto unmapped = std::make_shared<const std::string>("Q:\\o\\");
  const auto double_byte = std::make_shared<const std::string>(w + "d\x95\x5C\\");
  using M = MacroContext::Member;
  // Builds a member whose object is given by a folder shared with others and a stem, its full path
  // left empty. The members written out in the list below do the reverse: a full path with neither
  // folder nor stem.
  auto shared = [](int kind, bool built, const std::shared_ptr<const std::string>& f, const std::string& stem) {
    M m{kind, built, "", f, stem};
    return m;
  };
  const std::vector<M> plain = {
      shared(1, true, folder, stems[0]),       shared(1, true, folder, stems[1]),
      shared(1, true, folder, stems[2]),       shared(11, true, folder, stems[5]),
      shared(1, true, drive_folder, stems[0]), shared(1, true, unmapped, stems[0]),
      shared(1, true, folder, stems[3]),       shared(1, true, folder, stems[4]),
      shared(1, true, double_byte, stems[0]),  shared(1, false, folder, stems[1]),
      {5, true, w + "obj\\B.LIB", {}, {}},    {2, true, "plain.obj", {}, {}},
      {1, true, w + "Obj\\a.obj", {}, {}},    {1, true, "", {}, {}}};
  std::vector<M> quoted = plain;
  // Points at the vectors themselves, not at their elements, so adding to the second vector after
  // this line does not invalidate the pointers.
  const std::vector<M>* const sets[] = {&plain, &quoted};
  quoted.push_back(shared(1, true, folder, stems[6]));
  const char* const texts[] = {
      "-x\r\n-o \"%(LOADMODULEFILE)\"\r\n%(LIBDATA)\r\n%(OBJFILES)\r\n",
      "\"%(LOADMODULEFILE)\"\r\n%(OBJDATA)\r\n",
      "\"%(OBJFILES)\"\r\n%(OBJDATA)",
      "\"%(OBJFILES)\"",
      "-o \"K:\\%(LIBDATA)\\b\" \"K:\\obj\\c.obj\"",
      "%(OBJDATA)\"%(OBJPATH)\\a.obj\"%(OBJDATA)\"K:\\obj\\b.obj\"",
      "\"open %(OBJDATA)",
      "%(LIBDATA)\"",
      "no lists \"K:\\OBJ\\k.obj\"",
      "",
  };
  for (const std::vector<M>* members : sets) {
    Fixture f;
    f.ctx.config.members = *members;
    f.ctx.config.subs = {{2, w + "obj\\r.rel", false, true}, {3, "K:\\obj\\y.lib", true, true}};
    // Declared outside the loop over the texts so that they share it, but inside the loop over the
    // sets, because lists made for one set of members would be wrong for the next.
    NativeOptionLists lists;
    for (const char* text : texts) {
      // Two routes to one result: expand in Windows form and convert the whole text afterwards, or
      // let the expander insert lists that are native already. The first route serves as the
      // expected value.
      std::string windows, native;
      f.exp.ExpandListMacros(text, windows, f.ctx.cfg(), nullptr);
      f.exp.ExpandOptionFileText(text, native, f.ctx.cfg(), nullptr, lists);
      EXPECT_EQ(native, NativeOptionFileText(windows)) << text << (members == &quoted ? " (quoted)" : "");
    }
    // The lists have been used with a project by now. Without one the macro must stay as text and
    // not be filled from them, while the quoted path beside it is still converted.
    f.ctx.project = false;
    std::string native;
    f.exp.ExpandOptionFileText("\"K:\\obj\\a.obj\"%(OBJFILES)", native, f.ctx.cfg(), nullptr, lists);
    EXPECT_EQ(native, NativeOptionFileText("\"K:\\obj\\a.obj\"%(OBJFILES)"));
  }
  unsetenv("KZSUITE_DRIVES");
}

TEST(ToolCommandLines, ExpandAndSplit) {
  Fixture f;
  ToolCommands tc(f.exp, f.ctx);
  std::string out;
  tc.ExpandToolCommand("-f %f -l %l", out, "C:\\s\\a.c", 12, nullptr, nullptr);
  EXPECT_EQ(SplitCommandLine(out), (std::vector<std::string>{"-f", "C:\\s\\a.c", "-l", "12"}));
  tc.ExpandToolCommand("%d%F.lst", out, "C:\\s\\a.c", 0, nullptr, nullptr);
  EXPECT_EQ(out, "C:\\s\\a.lst");
  // Of the two blanks before the placeholder one is dropped, while the two after it stay.
  tc.ExpandToolCommand("a  %f  b", out, "x", 0, nullptr, nullptr);
  EXPECT_EQ(out, "a x  b");
  // Upper and lower case letters differ: %a is the whole target path, while %D, %A and %E are its
  // directory, name and extension. %x is the project directory and %X the project name. %% becomes
  // a single percent sign.
  tc.ExpandToolCommand("100%% %a|%D|%A|%E|%x|%X|%e", out, "C:\\s\\a.c", 0, nullptr, nullptr);
  EXPECT_EQ(out, "100% C:\\p\\Debug\\demo.abs|C:\\p\\Debug\\|demo|.abs|C:\\p\\|demo|.c");
  tc.ExpandToolCommand("100%q", out, "", 0, nullptr, nullptr);
  EXPECT_EQ(out, "100%q");
  // The list holds one code, so the unknown %q gave a message and the doubled percent sign above
  // did not.
  EXPECT_EQ(f.host.codes(), std::vector<std::string>{"E4761W"});
  // A file name with a blank, a semicolon and $( ) must reach the tool as one argument with its
  // characters unchanged. The double blank inside the quotes is kept as well.
  tc.ExpandToolCommand("\"%f\" \"a  b\" %l", out, "C:\\a b;$(id).c", 3, nullptr, nullptr);
  EXPECT_EQ(SplitCommandLine(out), (std::vector<std::string>{"C:\\a b;$(id).c", "a  b", "3"}));
}

TEST(ToolCommandLines, SplitFollowsTheWindowsRules) {
  // Backslashes count specially just before a quote: each pair gives one backslash, and an odd one
  // left over makes the quote an ordinary character. So a\\"b c" gives a\b c, and a\\\"b gives
  // a\"b. In C:\dir\x they stay as they are. An empty pair of quotes is an empty argument by
  // itself but adds nothing inside a word.
  const struct {
    const char* text;
    std::vector<std::string> args;
  } cases[] = {
      {"  a\tb  ", {"a", "b"}},
      {"\"a b\" c", {"a b", "c"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"a\\\"b", {"a\"b"}},
      {"a\\\\\\\"b", {"a\\\"b"}},
      {"C:\\dir\\x", {"C:\\dir\\x"}},
      {"\"\"", {""}},
      {"a\"\"b", {"ab"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.args) << c.text;
}

TEST(ToolCommandLines, Checks) {
  Fixture f;
  ToolCommands tc(f.exp, f.ctx);
  EXPECT_EQ(tc.CheckEditorCommand("-f %(FILE) -l %l"), 1);
  EXPECT_EQ(tc.CheckEditorCommand("%(FILE) %f"), 0);
  EXPECT_EQ(tc.CheckEditorCommand("-x %x"), 0);
  EXPECT_EQ(tc.CheckEditorCommand("%f %d"), 0);
  // The codes follow the order of the three refused calls: two references to the file, no
  // reference to it, and %d beside %f.
  EXPECT_EQ(f.host.codes(), (std::vector<std::string>{"E4785W", "E4786W", "E4784W"}));
  // Empties the record so that the codes compared below come from the directory and option checks
  // alone.
  f.host.boxes.clear();
  EXPECT_EQ(tc.CheckToolDirectory("%(FILE[PATH])"), 1);
  EXPECT_EQ(tc.CheckToolDirectory("%(FILE)"), 0);
  // Both 1 and 2 accept the text, since neither adds a code below. The three codes belong to the
  // calls that answer 0.
  EXPECT_EQ(tc.CheckToolDirectory("%(CONFIGPATH)"), 2);
  EXPECT_EQ(tc.CheckToolDirectory("%(OBJPATH)"), 1);
  EXPECT_EQ(tc.CheckToolDirectory("%d"), 1);
  EXPECT_EQ(tc.CheckEditorDirectory("%d"), 0);
  EXPECT_EQ(tc.CheckEditorDirectory("C:\\fixed"), 2);
  EXPECT_EQ(tc.CheckToolOptions("-o %l"), 0);
  EXPECT_EQ(tc.CheckToolOptions("-o %f %A"), 1);
  ASSERT_EQ(f.host.codes(), (std::vector<std::string>{"E4744W", "E4784W", "E4744W"}));
  // The box joins two message texts with nothing between them.
  EXPECT_EQ(f.host.boxes[0].text, message_text(8197) + message_text(8573));
}

}  // namespace
}  // namespace kzopt
