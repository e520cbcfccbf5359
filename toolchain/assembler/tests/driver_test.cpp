// Driver services: the splitting of OPT_OBJASM, the derived file names, the
// path pieces and time-text converters the driver uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kzasm/cap.h"
#include "kzasm/cpu_options.h"
#include "kzasm/driver.h"
#include "kzasm/files.h"
#include "kzasm/options.h"
#include "kzasm/tables.h"
#include "test_support.h"

namespace {

using namespace kzasm;

// Quotes vanish but hold blanks together even in mid-word: -D"NAME=a b" becomes the single word
// -DNAME=a b. A bare pair of quotes still gives one empty word, while blank text gives none. A
// backslash is dropped before a quote or another backslash but kept in e\f, and an open quote runs
// to the end of the text.
TEST(DriverWords, SplittingOfTheEnvironmentValue) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"  \t ", {}},
      {" -l  -pl 30\t-g", {"-l", "-pl", "30", "-g"}},
      {"-D\"NAME=a b\" x", {"-DNAME=a b", "x"}},
      {"\"\"", {""}},
      {"a\\\"b c\\\\d e\\f", {"a\"b", "c\\d", "e\\f"}},
      {"\"open quote", {"open quote"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DRVsplit_words(c.text), c.words);
  }
}

// CAPmain gets this as its callback for source arguments; the name comes from CAPget_str, not from
// the node parameter, which goes unused.
void add_source(CapArgNode*) { AMsrc_add(CAPget_str()); }

class DerivedNames : public kzasm_test::AsmTest {
 protected:
  // Options, tables and the error flag are global, so they are reset first; otherwise one command
  // line of a table would leak into the next. A failed ASSERT leaves just this method, and the
  // caller still runs its own checks.
  void derive(std::vector<std::string> args) {
    AMopt_init();
    AMtables_reset();
    g_run.option_error = false;
    args.insert(args.begin(), "objasm");
    // The pointers lead into the strings of args, so args must not grow or shrink once they are
    // collected. The null closes the array as in a real argv.
    std::vector<char*> v;
    for (std::string& a : args) v.push_back(a.data());
    v.push_back(nullptr);
    ASSERT_EQ(CAPmain(static_cast<int>(args.size()), v.data(), 1, nullptr, nullptr, kAsmOptionTable,
                      add_source, OPTno_args, OPTcap_error, ';', ".opt"),
              0);
    // The parser's data is released before the names are derived, so DRVderive_names has to work
    // from what the option handling stored elsewhere.
    CAPfree();
    DRVderive_names();
  }
  // A null name becomes "-", which lets the tables state "no file" as plain text.
  static std::string slot(int n) {
    const char* name = AMwork_name(n);
    return name ? name : "-";
  }
};

// The source directory is dropped from derived names: src/a.asm gives a.obj. A trailing slash in
// an option value means a directory, and a value without extension gets the usual one, so "out"
// becomes out.obj. The later of -o and -Xo wins. With -P or -Pf neither object nor list is named,
// even if -l is given.
TEST_F(DerivedNames, ObjectListAndIntermediateFiles) {
  load_messages();
  struct Case {
    std::vector<std::string> args;
    const char* object;
    const char* list;
    const char* intermediate;  // "pu" for a work file in the work directory
  } cases[] = {
      {{"src/a.asm"}, "a.obj", "-", "pu"},
      {{"src/a.asm", "-o", "obj/"}, "obj/a.obj", "-", "pu"},
      {{"src/a.asm", "-o", "out"}, "out.obj", "-", "pu"},
      {{"src/a.asm", "-o", "out.o", "-Xo"}, "-", "-", "pu"},
      {{"src/a.asm", "-Xo", "-o"}, "a.obj", "-", "pu"},
      {{"src/a.s", "-l"}, "a.obj", "a.lst", "pu"},
      {{"src/a.asm", "-lf", "lists/"}, "a.obj", "lists/a.lst", "pu"},
      {{"src/a.asm", "-lf", "x", "-l"}, "a.obj", "x.lst", "pu"},
      {{"src/a.asm", "-P", "-l"}, "-", "-", "a.as"},
      {{"src/a.asm", "-Pf", "pp/"}, "-", "-", "pp/a.as"},
      {{"src/a.asm", "-Pf", "pp.i"}, "-", "-", "pp.i"},
      {{"src/a.asm", "-p"}, "a.obj", "-", "src/a.asm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] + " " + c.args.back() : c.args[0]);
    derive(c.args);
    EXPECT_EQ(slot(kSlotObject), c.object);
    EXPECT_EQ(slot(kSlotList), c.list);
    if (std::string(c.intermediate) == "pu") {
      // The rest of a work file's name is not predictable, so just the start is compared; rfind
      // from position 0 can match nowhere else. The file is then removed so that the loop leaves
      // none behind.
      EXPECT_EQ(slot(kSlotIntermediate).rfind("./pu", 0), 0u) << slot(kSlotIntermediate);
      FILremove(AMwork_name(kSlotIntermediate));
    } else {
      EXPECT_EQ(slot(kSlotIntermediate), c.intermediate);
    }
    EXPECT_FALSE(g_run.option_error);
  }
}

// A value ending in a slash names no file: the slot stays empty, the error flag is set and the
// message quotes the value.
TEST_F(DerivedNames, IncludePathListFile) {
  load_messages();
  derive({"a.asm", "-p", "-@Hf", "paths.txt"});
  EXPECT_EQ(slot(kSlotIncludeList), "paths.txt");
  EXPECT_EQ(output(), "");
  derive({"a.asm", "-p", "-@Hf", "dir/"});
  EXPECT_EQ(slot(kSlotIncludeList), "-");
  EXPECT_TRUE(g_run.option_error);
  EXPECT_EQ(output(), "*** E4955A: Invalid sub-parameter (dir/)\n");
}

class CpuSelection : public kzasm_test::AsmTest {};

// The common kind needs both a valid core and -CO: KZ80 with it gives KZCOM, but ARM with it still
// ends the run with status 3. The tool tag is the same for all accepted cores.
TEST_F(CpuSelection, CoreKindAndTags) {
  struct Case {
    const char* core;
    bool common;
    uint32_t kind;  // 0: fatal 860
    const char* tag;
  } cases[] = {
      {"KZ", false, kCpuKindKz, "VA20"},
      {"KZ80", false, kCpuKindKz80, "KZ80"},
      {"KZ80", true, kCpuKindCommon, "KZCOM"},
      {"", false, 0, nullptr},
      {"ARM", true, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.core) + (c.common ? " -CO" : ""));
    CPUinit_options();
    g_opt[kOptCommonObject].specified = c.common;
    if (c.kind == 0) {
      EXPECT_EQ(kzasm_test::exit_status_of([&] { CPUselect_core(c.core); }), 3);
      continue;
    }
    CPUselect_core(c.core);
    CPUset_tags();
    EXPECT_EQ(g_cpu.kind, c.kind);
    EXPECT_EQ(g_cpu.cpu_tag, c.tag);
    EXPECT_EQ(g_cpu.tool_tag, "A_VA20");
  }
  // The last row began with CPUinit_options and selected no core, so this check has nothing to
  // accept and must exit too.
  EXPECT_EQ(kzasm_test::exit_status_of([] { CPUcheck_cpu_given(); }), 3);
}

// The defaults are register 11, channel -1 and level 0. The channel number is optional: in "-FPU
// -O" the next word is an option, so the channel becomes 0 and -O is still read by itself.
TEST_F(CpuSelection, TargetOptions) {
  struct Case {
    std::vector<std::string> args;
    uint32_t picreg;
    int32_t fpu;
    uint8_t level;
  } cases[] = {
      {{"-_PICREG", "r5"}, 5, -1, 0},
      {{"-_PICREG", "SP"}, 15, -1, 0},
      {{"-_PICREG", "R16"}, 11, -1, 0},  // no such register: unchanged
      {{"-FPU", "-O"}, 11, 0, 0},
      {{"-FPU", "3", "-O2"}, 11, 3, 2},
      {{"-FPU", "3", "-XFPU"}, 11, -1, 0},
  };
  for (Case& c : cases) {
    // The trace text is built before "objasm" is put in front, while the first two entries are
    // still the ones that tell the rows apart.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    CPUinit_options();
    c.args.insert(c.args.begin(), "objasm");
    std::vector<char*> v;
    for (std::string& a : c.args) v.push_back(a.data());
    v.push_back(nullptr);
    ASSERT_EQ(CAPmain(static_cast<int>(c.args.size()), v.data(), 1, nullptr, nullptr, kAsmOptionTable,
                      add_source, OPTno_args, OPTcap_error, ';', ".opt"),
              0);
    CAPfree();
    EXPECT_EQ(g_cpu.code_base_register, c.picreg);
    EXPECT_EQ(g_cpu.fpu_channel, c.fpu);
    EXPECT_EQ(g_cpu.opt_level, c.level);
  }
  // g_cpu outlives the test, so the defaults are put back for whatever runs next.
  CPUinit_options();
}

TEST(DriverPaths, PiecesOfAPath) {
  EXPECT_EQ(FILdir("src/sub/a.asm"), "src/sub/");
  EXPECT_EQ(FILdir("a.asm"), "");
  EXPECT_EQ(FILname("src/a.b.asm"), "a.b.asm");
  EXPECT_EQ(FILbase("src/a.b.asm"), "a.b");
  // The dot in "src.d/" belongs to the directory and is not taken for an extension, so nothing is
  // cut off.
  EXPECT_EQ(FILset_ext("src.d/a", ".obj"), "src.d/a.obj");
  EXPECT_EQ(FILset_ext("a.asm", ".obj"), "a.obj");
  EXPECT_EQ(FILadd_ext("a.", ".asm"), "a.");  // an empty extension is kept
  EXPECT_EQ(FILadd_ext("a", ".asm"), "a.asm");
  EXPECT_EQ(FILabsolute("/x/y"), "/x/y");
  EXPECT_EQ(FILabsolute("y").back(), 'y');
  EXPECT_EQ(FILabsolute("y")[0], '/');
  const char* p = "dir/a.b.c";
  // The search runs from the end: of the dots at 5 and 7 the second is returned.
  EXPECT_EQ(FILfind(p, '.', 0), p + 7);
  EXPECT_EQ(FILfind(p, '/', 0), p + 3);
  EXPECT_EQ(FILfind(p, ':', 0), nullptr);
  const char* r = "a.b.c";
  EXPECT_EQ(FILfind(r, 'b', 1), r + 2);
  const char* q = "x:y";
  // A colon stops the search and is returned although another character was asked for; text
  // without either gives null.
  EXPECT_EQ(FILfind(q, 'z', 0), q + 1);
  EXPECT_EQ(FILfind("", 'z', 0), nullptr);
  EXPECT_EQ(FILfind(nullptr, '.', 0), nullptr);
  EXPECT_EQ(FILexists("no_such_file_here"), 0);
}

TEST(DriverPaths, TimeTexts) {
  EXPECT_EQ(FILdate_text("Tue Dec 05 19:20:29 2026"), "2026-12-05 19:20:29");
  EXPECT_EQ(FILdate_text("Tue Dec  5 19:20:29 2026"), "2026-12-05 19:20:29");
  // An unknown month becomes two stars, and the other fields are still converted.
  EXPECT_EQ(FILdate_text("Tue Xyz 15 19:20:29 2026"), "2026-**-15 19:20:29");
  EXPECT_EQ(FILdate_only("Mar  7 2025"), "2025-03-07");
  uint8_t b[4];
  // The low three bytes go out high byte first: 0x34, 0x56, 0x78. The result is the number of
  // bytes written, and a count of 5 is refused with 0.
  EXPECT_EQ(BYTEput(b, 0x12345678, 3), 3);
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(b[2], 0x78);
  EXPECT_EQ(BYTEput(b, 1, 5), 0);
  EXPECT_EQ(BYTEhex(0xABC, 2), "0ABC");
  const char* end = nullptr;
  EXPECT_EQ(STRtol("0x1fz", &end, 0), 31);
  EXPECT_EQ(*end, 'z');
  EXPECT_EQ(STRtol("017", nullptr, 0), 15);
  // In base 36 the digit z is 35, so "zz" is 1295; base 37 is out of range and gives 0.
  EXPECT_EQ(STRtol("zz", &end, 36), 36 * 35 + 35);
  EXPECT_EQ(STRtol("12", &end, 37), 0);
}

}  // namespace
