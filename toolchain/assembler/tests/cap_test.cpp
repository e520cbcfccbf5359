// The command-argument parser over the assembler's option table: option
// lookup (exact and longest prefix), the argument rules of each kind with
// their error texts, option files (word reader, nesting, cancel marks), the
// default option file, handler order, the immediate option and the kanji
// conversion.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kzasm/cap.h"
#include "kzasm/options.h"
#include "kzasm/tables.h"
#include "kzsys/text.h"
#include "test_support.h"

namespace {

using namespace kzasm;

// The recorders are plain functions handed to CAPmain, so their results go to globals. parse()
// does not clear them: they pile up over all parses of one test until SetUp or the test itself
// empties them.
std::vector<std::pair<int, std::string>> g_errors;
// Runs parallel to g_errors: entry i is the text code in force when error i was reported, so a
// change of language halfway through a command line can be seen.
std::vector<int> g_error_codes_in_effect;
std::vector<std::string> g_plain;

// A null text is stored as an empty string, because a std::string cannot be built from a null
// pointer.
void record_error(int error, const char* text) {
  g_errors.emplace_back(error, text ? text : "");
  g_error_codes_in_effect.push_back(CAPtext_code());
}

// The argument's text comes from CAPget_str() rather than from the node, and is copied here, so
// the list stays usable after parse() has called CAPfree.
void record_plain(CapArgNode*) { g_plain.emplace_back(CAPget_str()); }

// Binary mode keeps the "\r\n" and "\n" of the test texts exactly as written. The temporary stream
// is closed at the end of the statement, so the file is complete before a parse opens it.
void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class CapTest : public kzasm_test::AsmTest {
 protected:
  void SetUp() override {
    AsmTest::SetUp();
    g_errors.clear();
    g_plain.clear();
    g_error_codes_in_effect.clear();
  }

  // Runs one whole command line with the program name put in front. The strings are moved to a
  // member, so the argv pointers stay valid after the return, until the next parse() replaces
  // them. Option values are not reset here; a test that needs a fresh state calls AMopt_init
  // between parses.
  int parse(std::vector<std::string> args, const char* default_optfile = nullptr) {
    args.insert(args.begin(), "objasm");
    argv_store_ = std::move(args);
    std::vector<char*> v;
    // Pointers are taken only once all strings are in place, since growing argv_store_ later could
    // move them. The closing null is not counted in argc: {"-l"} gives argc 2 and three pointers.
    for (std::string& a : argv_store_) v.push_back(a.data());
    v.push_back(nullptr);
    // The result does not tell whether options were in error: a rejected option goes to
    // record_error and the call still returns 0, so tests check g_errors as well.
    const int rc = CAPmain(static_cast<int>(argv_store_.size()), v.data(), 1, default_optfile, nullptr,
                           kAsmOptionTable, record_plain, OPTno_args, record_error, ';', ".opt");
    CAPfree();
    return rc;
  }

  std::vector<std::string> argv_store_;
};

TEST_F(CapTest, AttachedAndSeparateValues) {
  ASSERT_EQ(parse({"-pl60"}), 0);
  EXPECT_EQ(AMopt_value(kOptPageLines), 60u);
  // Clears the state left by the attached form, so that the given mark checked below can only come
  // from the separate form.
  AMopt_init();
  ASSERT_EQ(parse({"-pl", "61"}), 0);
  EXPECT_EQ(AMopt_value(kOptPageLines), 61u);
  EXPECT_TRUE(AMopt_given(kOptPageLines));

  // lf is the longest name that is a prefix; l, a switch, needs the whole
  // argument.
  ASSERT_EQ(parse({"-lfout.lst", "-oout.o"}), 0);
  EXPECT_STREQ(AMopt_text(kOptListName), "out.lst");
  EXPECT_FALSE(AMopt_given(kOptList));
  EXPECT_STREQ(AMopt_text(kOptObjectName), "out.o");
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(CapTest, OptionalValues) {
  // -w takes its omitted value 2 and x.asm stays the next argument.
  ASSERT_EQ(parse({"-w", "x.asm"}), 0);
  EXPECT_EQ(AMopt_value(kOptWarningLevel), 2u);
  EXPECT_EQ(g_plain, std::vector<std::string>{"x.asm"});

  ASSERT_EQ(parse({"-w0"}), 0);
  EXPECT_EQ(AMopt_value(kOptWarningLevel), 0u);

  // -o followed by an option holds no text; the option is read next.
  AMopt_init();
  ASSERT_EQ(parse({"-o", "-l"}), 0);
  EXPECT_TRUE(AMopt_given(kOptObjectName));
  EXPECT_EQ(AMopt_text(kOptObjectName), nullptr);
  EXPECT_TRUE(AMopt_given(kOptList));
  // Object output is on although no name was stored; the mark, the name and the output switch are
  // three separate results of -o.
  EXPECT_EQ(AMopt_value(kOptObjectOutput), 1u);

  // -HSO takes 16 when left out, and only 16 or 32.
  ASSERT_EQ(parse({"-HSO", "-HSO", "32", "-HSO", "24"}), 0);
  // The first -HSO sees an option next and takes its default, the second takes 32, and the third
  // is refused for 24. As g_errors was not cleared in this test, a size of 1 also shows that the
  // earlier parses were silent.
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0], std::make_pair(kCapErrBadValue, std::string("-HSO 24")));
}

// The error text repeats the argument in the form it was given: "-O5" attached, "-O 5" with a
// blank. Where no value could be taken the option stands alone, as "-U" before "-l", and for -f
// the name appears with its extension added.
TEST_F(CapTest, RuleErrorsAndTheirTexts) {
  struct Case {
    std::vector<std::string> args;
    int error;
    const char* text;
  } cases[] = {
      {{"-O", "5"}, kCapErrBadValue, "-O 5"},
      {{"-O5"}, kCapErrBadValue, "-O5"},
      {{"-pl", "10"}, kCapErrBadValue, "-pl 10"},
      {{"-pl", "60x"}, kCapErrBadValue, "-pl 60x"},
      {{"-pl"}, kCapErrBadForm, "-pl"},
      {{"-pw", "79"}, kCapErrBadValue, "-pw 79"},
      {{"-mdefalign", "1"}, kCapErrBadValue, "-mdefalign 1"},
      {{"-linf", "maybe"}, kCapErrBadKeyword, "-linf maybe"},
      {{"-lexpyes"}, kCapErrBadKeyword, "-lexpyes"},
      {{"-linf"}, kCapErrBadForm, "-linf"},
      {{"-Xgx"}, kCapErrBadName, "-Xgx"},
      {{"-"}, kCapErrBadName, "-"},
      {{"-U", "1x"}, kCapErrBadForm, "-U 1x"},
      {{"-U", "-l"}, kCapErrBadForm, "-U"},
      {{"-D", "9=1"}, kCapErrBadForm, "-D 9=1"},
      {{"-lf"}, kCapErrBadForm, "-lf"},
      {{"-f", "no_such_file"}, kCapErrOpenFile, "-f no_such_file.opt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Only the error list is emptied per case. Option values carry over, which does no harm
    // because each case checks nothing but its own error.
    g_errors.clear();
    ASSERT_EQ(parse(c.args), 0);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0].first, c.error);
    EXPECT_EQ(g_errors[0].second, c.text);
  }
}

TEST_F(CapTest, ValuesOfTheTable) {
  ASSERT_EQ(parse({"-pl", "0", "-linf", "off", "-lexp", "obj", "-mblimit", "0x200", "-tab", "0",
                   "-D", "A", "-D", "B=1", "-I", "inc1", "-I", "inc2", "-U", "X", "-mdefalign", "16",
                   "-_OBJASM", "1", "-kanji", "euc"}),
            0);
  EXPECT_TRUE(g_errors.empty());
  // Keywords are stored as numbers: off becomes 0, obj 2 and euc 2. Numbers may be written in
  // hexadecimal, and 0 is a valid value for -pl although 10 is refused.
  EXPECT_EQ(AMopt_value(kOptPageLines), 0u);
  EXPECT_EQ(AMopt_value(kOptListInfo), 0u);
  EXPECT_EQ(AMopt_value(kOptListExpand), 2u);
  EXPECT_EQ(AMopt_value(kOptDatabLimit), 0x200u);
  EXPECT_EQ(AMopt_value(kOptTab), 0u);
  EXPECT_EQ(AMopt_value(kOptDefaultAlign), 16u);
  EXPECT_EQ(AMopt_value(kOptSnapObjasm), 1u);
  EXPECT_EQ(AMopt_value(kOptKanji), 2u);
  ASSERT_EQ(AMopt_defcount(), 2u);
  std::string name, value;
  ASSERT_EQ(AMopt_defitem(1, name, value), 0);
  // A define without '=' has an empty value, so "A" is put together here as "A=".
  EXPECT_EQ(name + "=" + value, "A=");
  ASSERT_EQ(AMopt_defitem(2, name, value), 0);
  EXPECT_EQ(name + "=" + value, "B=1");
  // Items count from 1, so with two defines index 3 is the first past the end and gives -1.
  EXPECT_EQ(AMopt_defitem(3, name, value), -1);
  EXPECT_TRUE(AMopt_given(kOptDefine));
  // Asserting the count first guards the dereferences below. Repeated options keep their values in
  // command-line order, so item 2 is inc2.
  ASSERT_EQ(AMopt_count(kOptionTable, kOptInclude), 2u);
  EXPECT_EQ(*AMopt_item(kOptionTable, kOptInclude, 2), "inc2");
  EXPECT_EQ(*AMopt_item(kOptionTable, kOptUndef, 1), "X");
}

TEST_F(CapTest, HandlersThatCancelEachOther) {
  ASSERT_EQ(parse({"-P", "-p"}), 0);
  EXPECT_TRUE(AMopt_given(kOptNoPreproc));
  EXPECT_FALSE(AMopt_given(kOptPreprocOnly));

  AMopt_init();
  // -XP takes back the file form as well, including its stored name, but does not switch on the
  // option that -p sets.
  ASSERT_EQ(parse({"-Pf", "pp.as", "-XP"}), 0);
  EXPECT_FALSE(AMopt_given(kOptPreprocOnly));
  EXPECT_FALSE(AMopt_given(kOptPreprocFile));
  EXPECT_FALSE(AMopt_given(kOptNoPreproc));
  EXPECT_EQ(AMopt_text(kOptPreprocFile), nullptr);

  AMopt_init();
  ASSERT_EQ(parse({"-o", "x.obj", "-Xo"}), 0);
  EXPECT_EQ(AMopt_value(kOptObjectOutput), 0u);
  EXPECT_EQ(AMopt_text(kOptObjectName), nullptr);
  // Parsed without AMopt_init on purpose: the output switch is still 0 from -Xo, so a 1 here
  // proves that -o turns it on again.
  ASSERT_EQ(parse({"-o"}), 0);
  EXPECT_EQ(AMopt_value(kOptObjectOutput), 1u);

  // Cancelling a number restores its table default.
  AMopt_init();
  // One -XV cancels both -V and -@V.
  ASSERT_EQ(parse({"-pl", "30", "-Xpl", "-g", "-Xg", "-V", "-@V", "-XV", "-cwno", "-Xcwno"}), 0);
  EXPECT_FALSE(AMopt_given(kOptPageLines));
  EXPECT_EQ(AMopt_value(kOptPageLines), 60u);
  EXPECT_FALSE(AMopt_given(kOptDebugInfo));
  EXPECT_FALSE(AMopt_given(kOptBanner));
  EXPECT_FALSE(AMopt_given(kOptBannerLibs));
  EXPECT_FALSE(AMopt_given(kOptWarnStatus));

  AMopt_init();
  // An -X spelling does not always clear something: -Xreglst_check sets an option of its own,
  // whereas -XOVFW takes back -OVFW.
  ASSERT_EQ(parse({"-CO", "-Xreglst_check", "-OVFW", "-XOVFW"}), 0);
  EXPECT_TRUE(AMopt_given(kOptCommonObject));
  EXPECT_TRUE(AMopt_given(kOptNoRegListCheck));
  EXPECT_FALSE(AMopt_given(kOptOverflowWarn));
}

// Everything behind the empty argument is dropped, options and plain arguments alike, and no error
// is expected.
TEST_F(CapTest, EmptyArgumentEndsTheList) {
  ASSERT_EQ(parse({"a.asm", "", "-l", "b.asm"}), 0);
  EXPECT_EQ(g_plain, std::vector<std::string>{"a.asm"});
  EXPECT_FALSE(AMopt_given(kOptList));
}

// The program name is still passed, so argc is 1; OPTno_args then marks the help option.
TEST_F(CapTest, NoArgumentsCallTheHandler) {
  ASSERT_EQ(parse({}), 0);
  EXPECT_TRUE(AMopt_given(kOptHelp));
}

TEST_F(CapTest, OptionFileWords) {
  // Quotes keep the blank inside one word, and a backslash makes the next quote or backslash
  // literal, so the -I value ends up as inc"q\. The ';' comment works because parse() passes that
  // character to CAPmain. Quotes inside a word only join its parts: -name"mod"ule reads as
  // -namemodule.
  write_file("words.opt",
             "-D \"NAME=a b\" # a comment\r\n"
             "-I inc\\\"q\\\\ // another comment\n"
             "/* a block\n comment */ -pl 30 ; the caller's comment\n"
             "-name\"mod\"ule\n");
  ASSERT_EQ(parse({"-f", "words"}), 0);
  EXPECT_TRUE(g_errors.empty());
  std::string name, value;
  ASSERT_EQ(AMopt_defitem(1, name, value), 0);
  EXPECT_EQ(name, "NAME");
  EXPECT_EQ(value, "a b");
  EXPECT_EQ(*AMopt_item(kOptionTable, kOptInclude, 1), "inc\"q\\");
  EXPECT_EQ(AMopt_value(kOptPageLines), 30u);
  EXPECT_STREQ(AMopt_text(kOptModuleName), "module");
  ASSERT_EQ(AMoptfile_list().size(), 1u);
  EXPECT_EQ(AMoptfile_list()[0].name, "words.opt");
  EXPECT_EQ(AMoptfile_list()[0].level, 0u);
}

// The extension is added only to a name that has none. The two files hold different options, so
// reading the wrong one would show.
TEST_F(CapTest, OptionFileExtension) {
  write_file("cfg.opt", "-l\n");
  write_file("cfg.txt", "-g\n");
  ASSERT_EQ(parse({"-f", "cfg", "-f", "cfg.txt"}), 0);
  EXPECT_TRUE(AMopt_given(kOptList));
  EXPECT_TRUE(AMopt_given(kOptDebugInfo));
}

TEST_F(CapTest, NestingUpToNineFiles) {
  for (int i = 1; i <= 10; ++i)
    write_file("n" + std::to_string(i) + ".opt",
               i < 10 ? "-f n" + std::to_string(i + 1) + " -D L" + std::to_string(i) + "\n" : "-l\n");
  // Overwrites the ninth file so that the chain ends there: n1 has level 0 and n9 level 8.
  write_file("n9.opt", "-D L9\n");
  ASSERT_EQ(parse({"-f", "n1"}), 0);
  EXPECT_TRUE(g_errors.empty());
  EXPECT_EQ(AMopt_defcount(), 9u);
  ASSERT_EQ(AMoptfile_list().size(), 9u);
  EXPECT_EQ(AMoptfile_list()[8].level, 8u);

  // A tenth file, named inside the ninth, is one too many.
  write_file("n9.opt", "-D L9 -f n10\n");
  AMopt_init();
  AMtables_reset();
  ASSERT_EQ(parse({"-f", "n1"}), 0);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0], std::make_pair(kCapErrNesting, std::string("-f n10")));
  EXPECT_FALSE(AMopt_given(kOptList));
  // Refusing n10 loses nothing else. L9 stands before the refused -f, and L1 to L8 stand behind
  // the nested -f in their own files, so reading went on in every outer file.
  EXPECT_EQ(AMopt_defcount(), 9u);
}

TEST_F(CapTest, DefaultOptionFile) {
  write_file("default.opt", "-pl 30 -g -f extra\n");
  write_file("extra.opt", "-tab 4\n");
  // Its options come first, so the command line overrides them.
  ASSERT_EQ(parse({"-pl", "40"}, "./default.opt"), 0);
  EXPECT_EQ(AMopt_value(kOptPageLines), 40u);
  EXPECT_TRUE(AMopt_given(kOptDebugInfo));
  EXPECT_EQ(AMopt_value(kOptTab), 4u);
  ASSERT_EQ(AMoptfile_list().size(), 2u);
  EXPECT_EQ(AMoptfile_list()[0].name, "./default.opt");
  EXPECT_EQ(AMoptfile_list()[1].level, 1u);

  struct Case {
    std::vector<std::string> args;
    // Whether the default file took effect, judged by -g, which stands in none of the other files
    // these cases read. The nodef case shows that -Xdof also works from inside an option file.
    bool read;
  } cases[] = {
      {{"-x"}, false},
      {{"-Xdof"}, false},
      {{"-Xf"}, true},  // -Xf never cancels the default option file
      {{"-f", "nodef"}, false},
  };
  write_file("nodef.opt", "-Xdof\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // Without this, the -g of the first parse would still be marked and the cases expecting false
    // would fail.
    AMopt_init();
    ASSERT_EQ(parse(c.args, "./default.opt"), 0);
    EXPECT_EQ(AMopt_given(kOptDebugInfo), c.read);
  }
}

// -Xf acts only on files named before it: a.opt neither sets its option nor enters the file list,
// while b.opt is read as usual.
TEST_F(CapTest, CancelOfOptionFiles) {
  write_file("a.opt", "-g\n");
  write_file("b.opt", "-l\n");
  ASSERT_EQ(parse({"-f", "a", "-Xf", "-f", "b"}), 0);
  EXPECT_FALSE(AMopt_given(kOptDebugInfo));
  EXPECT_TRUE(AMopt_given(kOptList));
  ASSERT_EQ(AMoptfile_list().size(), 1u);
  EXPECT_EQ(AMoptfile_list()[0].name, "b.opt");
}

// An option file takes effect at the place of its -f, so whichever -pl comes last wins, from the
// file or the command line.
TEST_F(CapTest, HandlersRunInListOrder) {
  write_file("pl30.opt", "-pl 30\n");
  ASSERT_EQ(parse({"-pl", "40", "-f", "pl30"}), 0);
  EXPECT_EQ(AMopt_value(kOptPageLines), 30u);
  ASSERT_EQ(parse({"-f", "pl30", "-pl", "40"}), 0);
  EXPECT_EQ(AMopt_value(kOptPageLines), 40u);
}

TEST_F(CapTest, ImmediateLanguageOption) {
  // The two unknown options serve as probes: the first is reported before -e is read, the second
  // after it, and the text code must differ between them.
  ASSERT_EQ(parse({"-Xa", "-e", "SJIS", "-Xb"}), 0);
  ASSERT_EQ(g_error_codes_in_effect.size(), 2u);
  EXPECT_EQ(g_error_codes_in_effect[0], kTextAscii);
  EXPECT_EQ(g_error_codes_in_effect[1], kTextSjis);
  EXPECT_EQ(AMopt_value(kOptMsgCode), 1u);
  EXPECT_EQ(ERtext_code(), kTextSjis);
  EXPECT_TRUE(MSGloaded());
  // The next parse takes the text code from KVLANG again.
  ASSERT_EQ(parse({"-l"}), 0);
  EXPECT_EQ(CAPtext_code(), CAPget_msgcode());
}

TEST_F(CapTest, ErrorTextsInTheirLanguage) {
  CAPset_msgcode(kTextAscii);
  EXPECT_STREQ(CAPget_errmsg(kCapErrNesting), "Nested option-file exceeds 8");
  CAPset_msgcode(kTextSjis);
  std::string sjis;
  // The expected text is converted because the source literal is UTF-8, while the message is
  // compared byte for byte in Shift-JIS.
  ASSERT_TRUE(kzsys::utf8_to_sjis("オプション名に誤りがあります", sjis));
  EXPECT_EQ(CAPget_errmsg(kCapErrBadName), sjis);
  // An unknown error number gives an empty text, not null, and leaves a "*** -CAP- " line in the
  // output.
  EXPECT_STREQ(CAPget_errmsg(99), "");
  EXPECT_NE(output().find("*** -CAP- "), std::string::npos);
  CAPset_msgcode(kTextAscii);
  EXPECT_EQ(std::string(CAPmsg("only english")), "only english");
  EXPECT_EQ(std::string(CAPmsg(nullptr)), "");
}

TEST(CapKanji, ShiftJisToEucAgreesWithIconv) {
  std::string sjis, euc;
  ASSERT_TRUE(kzsys::utf8_to_sjis("漢字 ABC かな、メッセージ：ファイル", sjis));
  ASSERT_TRUE(kzsys::utf8_to_euc("漢字 ABC かな、メッセージ：ファイル", euc));
  std::string t = sjis;
  CAPconvert_kanji(t, kTextEuc);
  EXPECT_EQ(t, euc);
  CAPconvert_kanji(t, kTextSjis);
  EXPECT_EQ(t, sjis);
  // 0x82 is the first byte of a two-byte character whose second byte is absent; it must stay as it
  // is instead of being paired with whatever follows the string.
  std::string lead_at_end = "ab\x82";
  CAPconvert_kanji(lead_at_end, kTextEuc);
  EXPECT_EQ(lead_at_end, "ab\x82");
  EXPECT_EQ(CAPupper("aBz9_"), "ABZ9_");
}

}  // namespace
