/*
 * Covers the converter, librarian and debugger options together with their page data. Option text
 * is loaded into an object, and the tests compare the option file text, command lines and file
 * templates built from it. For the page data, several objects are merged, the result is previewed,
 * and changes are applied back under a mask. GetOptionText takes three switches that decide which
 * parts appear: a nonzero first one gives the bare settings without the file name lines, and a
 * nonzero second one leaves out the input files.
 */
#include <gtest/gtest.h>

#include "fake_host.h"
#include "kzopt/cnv.h"
#include "kzopt/dbg.h"
#include "kzopt/lib.h"
#include "test_util.h"

namespace kzopt {
namespace {

using test::lines;

CTolOptCnv converter(int kind, std::string text, std::string extra = "") {
  CTolOptCnv o;
  o.LoadOptionText(text, extra, 1, kind, nullptr);
  return o;
}

TEST(ConverterOptions, OptionDataText) {
  FakeHost h;
  CTolOptCnv o = converter(0, "-S2 -adjust -p FF");
  EXPECT_EQ(o.GetOptionText(0, 0, 0),
            lines({"-S2", "-adjust", "-p 0xFF", "-cwno", "-o \"%(ABSPATH)\\%(LOADMODULEFILE[NAME]).mhx\"",
                   "\"%(LOADMODULEFILE)\""}));
  // Form 3 stays although -S1 follows it. No -p was given, so the text shows the default fill
  // 0xFF.
  CTolOptCnv s = converter(0, "-S3 -S1 -adjust -Xdof");
  EXPECT_EQ(s.srec_form, 3);
  EXPECT_EQ(s.GetOptionText(1, 0, 0), lines({"-S3", "-adjust", "-p 0xFF", "-Xdof"}));
  EXPECT_EQ(s.GetOptionText(0, 1, 0).find("-Xdof"), std::string::npos);
  // A range needs exactly two hexadecimal numbers. Empty parts between commas are skipped, so
  // "0,,FFFF" reads as 0 and FFFF, each written with eight digits. Three numbers, a single number
  // or a non-hexadecimal digit give no -ran line.
  const struct {
    const char* range;
    const char* line;
  } ranges[] = {{"0,,FFFF", "-ran 0x00000000,0x0000FFFF\r\n"}, {"1,2,3", ""}, {"0", ""}, {"0,G", ""}};
  for (const auto& r : ranges) {
    CTolOptCnv c = converter(3, std::string("-adjust -ran ") + r.range + " -I32 -entry");
    const std::string t = c.GetOptionText(1, 0, 0);
    EXPECT_EQ(t, lines({"-I32", "-entry", "-adjust", "-p 0xFF"}) + r.line) << r.range;
  }
  // Which options are written depends on the kind: for kind 1 none of these four reaches the text.
  CTolOptCnv one = converter(1, "-adjust -ran 0,1 -S2 -entry");
  EXPECT_EQ(one.GetOptionText(1, 0, 0), "");
  // A fill that is not hexadecimal drops the -p line and is not replaced by 0xFF. The same holds
  // for a -p without a value below, which differs from giving no -p at all.
  CTolOptCnv zz = converter(0, "-adjust -p ZZ");
  EXPECT_EQ(zz.GetOptionText(1, 0, 0), lines({"-adjust"}));
  CTolOptCnv none = converter(0, "-adjust -p");
  EXPECT_EQ(none.fill, "");
  EXPECT_EQ(none.GetOptionText(1, 0, 0), lines({"-adjust"}));
}

TEST(ConverterOptions, FillAboveAByteIsNotCut) {
  FakeHost h;
  CTolOptCnv o = converter(0, "-adjust -p 1234");
  // A fill of more than one byte moves into the extra text whole. It is not shortened to 0x34, and
  // no second -p line is written beside it.
  EXPECT_EQ(o.extra, "-p 1234");
  EXPECT_EQ(o.GetOptionText(0, 1, 0), lines({"-adjust", "-cwno", "-p 1234",
                                             "-o \"%(ABSPATH)\\%(LOADMODULEFILE[NAME]).mhx\""}));
  CTolOptCnvPageData r;
  r.mask = CTolOptCnvPageData::kChanged | CTolOptCnvPageData::kFill;
  r.fill = "0x100";
  CTolOptCnv t = converter(0, "-adjust");
  // ApplyPageData returns 0 for a fill above 0xFF and keeps the old value. An accepted fill is
  // stored as typed, "7F", without the 0x prefix.
  EXPECT_EQ(t.ApplyPageData(&r), 0);
  EXPECT_EQ(t.fill, "0xFF");
  r.fill = "7F";
  EXPECT_EQ(t.ApplyPageData(&r), 1);
  EXPECT_EQ(t.fill, "7F");
}

TEST(ConverterOptions, ExtraTextCommandLineAndTemplates) {
  FakeHost h;
  CTolOptCnv o = converter(0, "-Zq 3 -help", "-abc");
  // The options that were not recognised follow -help, and the separately passed extra text comes
  // last on a line of its own.
  EXPECT_EQ(o.extra, "-help -Zq 3\r\n-abc");
  EXPECT_EQ(o.SetItem(11, 1, 0, 0), 0);
  EXPECT_EQ(o.SetItem(4, 0, 0, 0), 1);
  EXPECT_EQ(o.SetItem(2, 1, 0, 0), 1);
  char buf[512];
  ASSERT_EQ(o.GetCommandLine("x", "C:\\o.opv", "", buf, "", sizeof buf), 1);
  // The fifth argument is placed after the tool name and its space. When it is empty, as here, two
  // spaces remain.
  EXPECT_STREQ(buf, "objtosrec  -f \"C:\\o.opv\" -Xdof");
  CTolOptCnv six = converter(6, "");
  EXPECT_EQ(six.GetOutputFileTemplate(buf, 260, 1, 0), 1);
  EXPECT_STREQ(buf, "%(ABSPATH)\\%(LOADMODULEFILE[NAME]).mhx");
  EXPECT_EQ(six.GetOutputFileTemplate(buf, 260, 4, 0), 1);
  EXPECT_STREQ(buf, "%(OPTPATH)\\%(PRJFILE[NAME]).opv");
  // Without a kind there is no output template, but the command line is still built, merely with
  // an empty tool name in front.
  CTolOptCnv nokind = converter(-1, "");
  buf[0] = 'x';
  EXPECT_EQ(nokind.GetOutputFileTemplate(buf, 260, 1, 0), 0);
  EXPECT_EQ(nokind.GetCommandLine("x", "o", "", buf, "", sizeof buf), 1);
  EXPECT_STREQ(buf, "  -f \"o\"");
  std::string v;
  CTolOptCnv a = converter(0, "-adjust -p 1");
  EXPECT_EQ(a.GetOptionValue(1, v), 1);
  // The fill is written with two digits, so 1 becomes 0x01.
  EXPECT_EQ(v, "0x01");
}

TEST(ConverterOptions, PageData) {
  FakeHost h;
  CTolOptCnvPageData r;
  CTolOptCnv a = converter(-1, "-adjust -ran 0,FF");
  CTolOptCnv b = converter(1, "-adjust -ran 0,FFF -V");
  // The convert flag is merged before the options of the same target. Kind -1 does not count as a
  // difference, so the later kind 1 is taken over, while two unequal ranges turn into the marker
  // "*****".
  r.MergeConvertFlag(1);
  r.MergePageData(a);
  r.MergeConvertFlag(1);
  r.MergePageData(b);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.range, "*****");
  EXPECT_EQ(r.V, 2);
  EXPECT_EQ(r.adjust, 1);
  r.kind = 0;
  r.srec_form = 2;
  r.target_path = "C:\\p\\a.abs";
  EXPECT_EQ(r.GetPageDataText(), lines({"-S2", "-adjust", "-p 0xFF", "-cwno", "-o \"C:\\p\\a.mhx\"",
                                        "\"C:\\p\\a.abs\""}));
  // Only the items named in the mask are written back, so the range of a stays "0,FF" although the
  // page holds the marker.
  r.mask = CTolOptCnvPageData::kChanged | CTolOptCnvPageData::kKind | CTolOptCnvPageData::kSrec;
  a.ApplyPageData(&r);
  EXPECT_EQ(a.kind, 0);
  EXPECT_EQ(a.srec_form, 2);
  EXPECT_EQ(a.range, "0,FF");
  // A 0 after two flags of 1 makes the convert state mixed, which is 2, and a mixed state has no
  // preview.
  r.MergeConvertFlag(0);
  EXPECT_EQ(r.convert, 2);
  EXPECT_EQ(r.GetPageDataText(), "");
  r.ResetPageData();
  EXPECT_EQ(r.loaded, 0);
  EXPECT_EQ(r.GetPageDataText(), "");
}

CTolOptLib librarian(std::string text, std::string extra = "") {
  CTolOptLib o;
  o.LoadOptionText(text, extra, 1, 0, nullptr);
  return o;
}

TEST(LibrarianOptions, OptionDataText) {
  FakeHost h;
  CTolOptLib o = librarian("-dt s,a -pl 0 -pw 132 -g -x foo");
  EXPECT_EQ(o.dt, "s,a");
  // The four letter switches are weighted as bits, so 3 = 1 + 2 means that s and a are set while d
  // and r are not.
  EXPECT_EQ(o.dt_s + o.dt_a * 2 + o.dt_d * 4 + o.dt_r * 8, 3);
  EXPECT_EQ(o.GetOptionText(0, 0, 0), lines({"-dt s,a", "-pl 0", "-pw 132", "-g", "-cwno", "-cpu %(MCU)",
                                             "\"%(LOADMODULEFILE)\"", "%(OBJDATA)"}));
  // A repeated -dt is joined with a tab. The joined text does not set the letter switches.
  CTolOptLib rep = librarian("-dt s -dt d");
  EXPECT_EQ(rep.dt, "s\td");
  EXPECT_EQ(rep.dt_s + rep.dt_d, 0);
  CTolOptLib nopl = librarian("-pl -m");
  EXPECT_EQ(nopl.pl, "");
  EXPECT_EQ(nopl.pl_zero, 0);
  EXPECT_EQ(nopl.GetOptionText(1, 0, 0), "-m\r\n");
  EXPECT_EQ(nopl.GetOptionText(0, 1, 0), lines({"-m \"%(LSTPATH)\\%(LOADMODULEFILE[NAME]).mp2\"", "-cwno",
                                                "-cpu %(MCU)"}));
  // Here the switches are set directly and dt is not. GetOptionText builds "d,r" from them and
  // stores it in dt, so the call changes the object.
  CTolOptLib dr;
  dr.dt_d = dr.dt_r = 1;
  EXPECT_EQ(dr.GetOptionText(1, 0, 0), "-dt d,r\r\n");
  EXPECT_EQ(dr.dt, "d,r");
  std::string text, extra;
  CTolOptLib def;
  // Empty text returns 0, but the object still holds usable defaults.
  EXPECT_EQ(def.LoadOptionText(text, extra, 1, 0, nullptr), 0);
  EXPECT_EQ(def.pw, "132");
}

TEST(LibrarianOptions, UnknownOptionsAreKeptAfterCpu) {
  FakeHost h;
  CTolOptLib o = librarian("-g -Zq 3 -help -b", "-y");
  // Unlike the converter, the librarian drops -help, and -b as well. Only the unrecognised -Zq 3
  // is kept, with the passed extra text after it.
  EXPECT_EQ(o.extra, "-Zq 3\r\n-y");
  EXPECT_EQ(o.GetOptionText(0, 0, 0),
            lines({"-g", "-cwno", "-cpu %(MCU)", "-Zq 3", "-y", "\"%(LOADMODULEFILE)\"", "%(OBJDATA)"}));
  EXPECT_EQ(o.GetOptionText(1, 0, 0), "-g\r\n");
  EXPECT_EQ(o.SetItem(25, 1, 0, 0), 0);
  // Item -1 takes a character pointer cast to an integer and replaces the whole extra text.
  EXPECT_EQ(o.SetItem(-1, reinterpret_cast<intptr_t>("-q"), 0, 0), 1);
  EXPECT_EQ(o.GetExtraOptions(), "-q");
}

TEST(LibrarianOptions, CommandLineAndCif) {
  FakeHost h;
  h.root = "/kv/";
  CTolOptLib o = librarian("-Xdof");
  char buf[512];
  ASSERT_EQ(o.GetCommandLine("", "C:\\a.opb", "", buf, "", sizeof buf), 1);
  // An empty table path still produces -cif with empty quotes, whereas kModeNoCifOption below
  // removes the option for this table.
  EXPECT_STREQ(buf, "objlib  -f \"C:\\a.opb\" -Xdof -cif \"\"");
  h.modes[kModeNoCifOption] = 1;
  ASSERT_EQ(o.GetCommandLine("", "C:\\a.opb", "\\kv\\LIB\\604\\604.CSV", buf, "", sizeof buf), 1);
  EXPECT_STREQ(buf, "objlib  -f \"C:\\a.opb\" -Xdof");
  h.modes.clear();
  ASSERT_EQ(o.GetCommandLine("", "C:\\a.opb", "\\kv\\LIB\\604\\604.CSV", buf, "", sizeof buf), 1);
  EXPECT_STREQ(buf, "objlib  -f \"C:\\a.opb\" -Xdof -cif \"\\kv\\LIB\\604\\604.CSV\"");
  const int32_t abi = 7;
  CTolOptLib other;
  other.SetAbiRef(&abi);
  // Assign copies the options but leaves the receiver its own ABI reference.
  other.Assign(&o);
  EXPECT_EQ(other.abi_, &abi);
  EXPECT_EQ(other.xdof, 1);
}

TEST(LibrarianOptions, PageData) {
  FakeHost h;
  const struct {
    const char *pl, *pw, *show_pl, *show_pw;
  } cases[] = {{"abc", "", "60", "80"}, {"0", "132", "60", "132"}, {"066", "x", "66", "80"}};
  for (const auto& c : cases) {
    CTolOptLib o;
    o.pl = c.pl;
    o.pw = c.pw;
    CTolOptLibPageData r;
    r.MergePageData(o);
    EXPECT_EQ(r.pl, c.show_pl) << c.pl;
    EXPECT_EQ(r.pw, c.show_pw) << c.pw;
  }
  CTolOptLib a = librarian("-g -dt s -pl 50");
  CTolOptLib b = librarian("-dt s,d -pl 050");
  CTolOptLibPageData r;
  r.MergePageData(a);
  r.MergePageData(b);
  EXPECT_EQ(r.g, 2);
  EXPECT_EQ(r.s, 1);
  EXPECT_EQ(r.d, 2);
  EXPECT_EQ(r.pl, "50");
  r.mcu = "QC44010";
  r.target_path = "C:\\t.lib";
  r.objects = {"a.obj", "", "b.obj"};
  // The mixed g and d are missing from the text, the empty object name is skipped, and 50 and 050
  // count as one length.
  EXPECT_EQ(r.GetPageDataText(1), lines({"-dt s", "-pl 50", "-pw 80", "-cwno", "-cpu QC44010", "\"C:\\t.lib\"",
                                         "-a \"a.obj\"", "-a \"b.obj\""}));
  CTolOptLib t = librarian("-pl abc");
  // An item bit takes effect only together with its group bit. An empty length with pl_zero
  // cleared is applied as 60, which also replaces the unusable "abc".
  r.mask = CTolOptLibPageData::kGroup2 | CTolOptLibPageData::kPlZero | CTolOptLibPageData::kD;
  r.pl_zero = 0;
  r.pl = "";
  r.d = 1;
  t.ApplyPageData(&r);
  EXPECT_EQ(t.pl, "60");
  EXPECT_EQ(t.dt_d, 1);
  r.mask = CTolOptLibPageData::kG;  // group bit missing: nothing
  t.ApplyPageData(&r);
  EXPECT_EQ(t.g, 0);
}

TEST(DebugOptions, TextJoiningAndPageData) {
  // A space is inserted between old and new text only where one is missing and both sides have
  // content. The main text is ignored.
  const struct {
    const char *had, *extra, *result;
  } cases[] = {{"-a", "-b", "-a -b"}, {"-a ", "-b", "-a -b"}, {"", "-b", "-b"}, {"-a", "", "-a"}};
  for (const auto& c : cases) {
    CTolOptDbg o;
    o.SetExtraOptions(c.had);
    std::string text = "ignored", extra = c.extra;
    EXPECT_EQ(o.LoadOptionText(text, extra, 1, 0, nullptr), 1);
    EXPECT_EQ(o.GetExtraOptions(), c.result);
  }
  CTolOptDbg o;
  EXPECT_EQ(o.SetItem(0, 0, 0, 0), 0);
  EXPECT_EQ(o.SetItem(-1, reinterpret_cast<intptr_t>("-x"), 0, 0), 1);
  EXPECT_EQ(o.GetOptionText(1, 0, 0), "");
  EXPECT_EQ(o.GetOptionText(0, 0, 0), "-x");
  EXPECT_EQ(o.GetOptionText(1, 0, 1), "-x");
  EXPECT_EQ(o.GetToolIndex(), 5);
  CTolOptDbg other;
  other.SetExtraOptions("-X");
  CTolOptDbgPageData r;
  int data = 0;
  // Setup names are compared without regard to case, so A.SUP and a.sup agree and the first
  // spelling stays, as do the other values of the first merge. The option text is compared
  // exactly: -x and -X differ, leaving text empty.
  r.MergePageData(o, "A.SUP", "s1", {"l1"}, &data);
  r.MergePageData(other, "a.sup", "s2", {}, nullptr);
  EXPECT_EQ(r.first_setup, "A.SUP");
  EXPECT_EQ(r.second_setup, "s1");
  EXPECT_EQ(r.setups, std::vector<std::string>{"l1"});
  EXPECT_EQ(r.setup_data, &data);
  EXPECT_EQ(r.text, "");
  r.MergePageData(other, "B.SUP", "", {}, nullptr);
  EXPECT_EQ(r.first_setup, "");
  r.text = "-new";
  // Without kChanged the item bit alone has no effect.
  r.mask = CTolOptDbgPageData::kText;
  o.ApplyPageData(&r);
  EXPECT_EQ(o.GetExtraOptions(), "-x");
  r.mask |= CTolOptDbgPageData::kChanged;
  o.ApplyPageData(&r);
  EXPECT_EQ(o.GetExtraOptions(), "-new");
}

}  // namespace
TEST(LibrarianOptions, TypedAccessors) {
  CTolOptLib o;
  o.SetDtLetterS(1);
  o.SetListSwitch(1);
  o.SetPageWidth("132");
  EXPECT_EQ(o.dt_s, 1);
  EXPECT_EQ(o.GetListSwitch(), 1);
  EXPECT_EQ(o.GetPageWidth(), "132");
  EXPECT_EQ(o.GetDtLetterA(), 0);
  CTolOptCnv c;
  c.SetConverterKind(2);
  EXPECT_EQ(c.kind, 2);
  EXPECT_EQ(c.GetSwitchXdof(), 0);
}

// A path holding '"' would end its quotes early: the line that would name
// it between quotes is left out of the page texts (the list name of -m
// too, the switch stays).
TEST(LibrarianAndConverterOptions, PageTextsLeaveQuotedPathsWithQuotesOut) {
  FakeHost h;
  CTolOptLibPageData lib;
  lib.MergePageData(librarian("-m"));
  lib.list_file = "C:\\l\"x.lst";
  lib.target_path = "C:\\t\"x.lib";
  lib.objects = {"a\".obj", "b.obj"};
  EXPECT_EQ(lib.GetPageDataText(1), lines({"-m", "-pl 60", "-pw 80", "-cwno", "-a \"b.obj\""}));
  CTolOptCnvPageData cnv;
  cnv.MergeConvertFlag(1);
  cnv.MergePageData(converter(0, "-S2"));
  cnv.target_path = "C:\\p\"q\\a.abs";
  // The target path feeds both the -o line and the input line, so a quote in it removes both. No
  // -p line appears because -adjust is not set.
  EXPECT_EQ(cnv.GetPageDataText(), lines({"-S2", "-cwno"}));
  cnv.target_path = "C:\\p\\a.abs";
  EXPECT_EQ(cnv.GetPageDataText(), lines({"-S2", "-cwno", "-o \"C:\\p\\a.mhx\"", "\"C:\\p\\a.abs\""}));
}

}  // namespace kzopt
