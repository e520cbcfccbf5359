/*
 * Tries the matcher for tool messages on files made in a temporary directory, because a file name
 * in a message counts when such a file is found. The result is a sum: 1 for a file, 2 for a line
 * number, 4 for a help code, and 0 when there is nothing to report. FakeHost gathers the message
 * boxes, so a test can tell a quiet failure from a reported one. Single lines come first, then
 * random ones, the table of a scan batch, whole logs, the syntax checker and the entries kept in
 * the profile.
 */
#include "kzopt/errjump.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "fake_host.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "test_util.h"

namespace kzopt {
namespace {

TEST(ErrorJump, MatchingOnRealFiles) {
  FakeHost h;
  test::TempDir t;
  test::write(t.file("main.c"), "");
  std::filesystem::create_directories(t.file("Program Files"));
  test::write(t.file("Program Files/a.c"), "");
  const std::string dir = t.win();
  const auto& defaults = DefaultErrJumpSyntaxes();
  ErrScanResult r;
  EXPECT_EQ(MatchErrorLine("*** " + dir + "main.c(12) E4321W: text", defaults[0], r), 7);
  EXPECT_EQ(r.file, dir + "main.c");
  EXPECT_EQ(r.line, 12u);
  EXPECT_EQ(r.help, "E4321W");
  // No such file exists, so nothing is reported at all: the result is 0, not 2 + 4 = 6 for the
  // line number and the help code.
  for (const auto& s : defaults) EXPECT_EQ(MatchErrorLine("*** C:\\work\\main.c(12) E4321W: text", s, r), 0);
  EXPECT_EQ(MatchErrorLine("*** E4321W: text", defaults[1], r), 4);
  EXPECT_EQ(r.help, "E4321W");
  // A cut at the first space would leave a name ending in "Program", which is no file, so %f has
  // to run on to a.c before the space in the syntax may match.
  EXPECT_EQ(MatchErrorLine(dir + "Program Files\\a.c 12", "%f %*", r), 1);
  EXPECT_EQ(r.file, dir + "Program Files\\a.c");
  EXPECT_EQ(MatchErrorLine(dir + "main.c  \t", "%f", r), 1);
  EXPECT_EQ(MatchErrorLine(dir + "MAIN.C(3) :x ", defaults[2], r), 3);  // a case-insensitive match
  EXPECT_EQ(MatchErrorLine("x:y", "x:%l", r), 2);
  EXPECT_EQ(r.line, 0u);
  EXPECT_EQ(MatchErrorLine("   ab]]c", "%[ \\t]ab%[\\]]c", r), 0);  // nothing to report, but no failure
  EXPECT_EQ(MatchErrorLine("ab]]c", "%[]ab%[\\]]%h", r), 4);
  EXPECT_EQ(r.help, "c");
  EXPECT_TRUE(h.boxes.empty());
  EXPECT_EQ(MatchErrorLine("x", "%q", r), 0);
  EXPECT_EQ(h.codes(), std::vector<std::string>{"E4761W"});
}

TEST(ErrorJump, LookAheadGivesThePlainResults) {
  FakeHost h;
  test::TempDir t;
  // The names hold delimiters of the syntaxes: in b (1).c(4) the name must run past the first
  // bracket, and the file test has to tell where it ends.
  for (const char* n : {"a.c", "b (1).c", "c d.h"}) test::write(t.file(n), "");
  // A double-byte name whose trail byte is a backslash.
  test::write(t.file(kzsys::to_native("\x81\x5c.c")), "");
  const std::string d = t.win();
  const std::vector<std::string> syntaxes = {"*** %f(%l) %h:", "*** %h: ", "%f(%l) :%* ", "%f %*", "%f:%l:%h",
                                             "%[ ]%f(%l)", "%f", "%%%f(%l)", "%f\\t%l", "%[*x]%f(%l)%*)",
                                             "%f\\]%l %h", "%[\\]x]%f %h", "x%f", "%h(%l)", "%f( %l )%*:%h"};
  std::vector<std::string> lines = {"*** " + d + "a.c(3) W1: x", d + "b (1).c(4) : y", d + "c d.h 5",
                                    d + "a.c:9:E1", "  " + d + "a.c(1)", d + "nothing(2) : z", "plain text (3) : w"};
  // The seed is fixed and mt19937 gives the same numbers on every platform, so a failing line
  // comes up again in the next run.
  std::mt19937 rng(7);
  const std::string parts[] = {d + "a.c", d + "b (1).c", "(", ")", " ", ":", "12", "***", "x", d + "c d.h", "%", "\t",
                           "\x81\x5c", "]", "\\", "  ", d + "A.C", d + "\x81\x5c.c"};
  for (int i = 0; i < 1500; ++i) {
    std::string l;
    for (int k = 0; k < 6; ++k) l += parts[rng() % std::size(parts)];
    lines.push_back(l);
  }
  int matched = 0;
  std::vector<std::pair<int, ErrScanResult>> fresh;  // every name tested afresh
  for (const auto& l : lines) {
    for (const auto& s : syntaxes) {
      ErrScanResult a, b;
      const int fa = MatchErrorLine(l, s, a, true);
      const int fb = MatchErrorLinePlain(l, s, b);
      ASSERT_EQ(fa, fb) << l << " / " << s;
      if (fa) {
        ++matched;
        EXPECT_EQ(a.file, b.file);
        EXPECT_EQ(a.line, b.line);
        EXPECT_EQ(a.help, b.help);
      }
      fresh.emplace_back(fa, a);
    }
  }
  EXPECT_GT(matched, 20);
  // The same pass in one scan batch, the names answered from its table.
  ErrScanBatch batch;
  // n runs through fresh in the order it was filled, so both loops must nest as they do above.
  size_t n = 0;
  for (const auto& l : lines) {
    for (const auto& s : syntaxes) {
      ErrScanResult c;
      const auto& [fa, a] = fresh[n++];
      ASSERT_EQ(MatchErrorLine(l, s, c, true), fa) << l << " / " << s;
      if (fa) {
        EXPECT_EQ(c.file, a.file);
        EXPECT_EQ(c.line, a.line);
        EXPECT_EQ(c.help, a.help);
      }
    }
  }
}

// The batch works through its lifetime: no call takes it as an argument, yet matches made while it
// lives use its table. The answer for a name, yes or no, stays until a new base is set, whatever
// happens to the file meanwhile.
TEST(ErrorJump, ScanBatchAnswersEachNameOnce) {
  FakeHost h;
  test::TempDir t;
  test::write(t.file("a.c"), "");
  const std::string line = t.win() + "a.c(3) : w";
  const std::string& syntax = DefaultErrJumpSyntaxes()[2];
  ErrScanResult r;
  {
    ErrScanBatch batch;
    EXPECT_EQ(MatchErrorLine(line, syntax, r), 3);
    std::filesystem::remove(t.file("a.c"));
    EXPECT_EQ(MatchErrorLine(line, syntax, r), 3);  // taken as unchanged for the pass
    EXPECT_EQ(r.file, t.win() + "a.c");
    EXPECT_EQ(r.line, 3u);
    SetErrScanBase("");  // a new base empties the table
    EXPECT_EQ(MatchErrorLine(line, syntax, r), 0);
    test::write(t.file("a.c"), "");
    // The no from the call before is remembered too, so the new file goes unnoticed.
    EXPECT_EQ(MatchErrorLine(line, syntax, r), 0);
    {
      ErrScanBatch inner;  // a batch of its own sees the file again
      EXPECT_EQ(MatchErrorLine(line, syntax, r), 3);
    }
    EXPECT_EQ(MatchErrorLine(line, syntax, r), 0);
  }
  EXPECT_EQ(MatchErrorLine(line, syntax, r), 3);  // outside a batch: every test made
  std::filesystem::remove(t.file("a.c"));
  EXPECT_EQ(MatchErrorLine(line, syntax, r), 0);
}

// A whole log scanned in one pass gives, line by line, the first match of
// MatchErrorLine over the syntaxes; lines end at LF, with or without CR,
// the last one without either.
TEST(ErrorJump, ScanOfAWholeLogGivesTheLineByLineResults) {
  FakeHost h;
  test::TempDir t;
  for (const char* n : {"a.c", "b (1).c"}) test::write(t.file(n), "");
  const std::string d = t.win();
  const std::vector<std::string> syntaxes = {"*** %f(%l) %h:", "*** %h: ", "%f(%l) :%* ", "%f %*", "%f:%l:%h",
                                             "%[ ]%f(%l)", "%f\\t%l", "%q%f"};
  const std::string parts[] = {d + "a.c", d + "b (1).c", "(", ")", " ", ":", "12", "***", "x", "\t", "\x81\x5c",
                               "*** ", "(7) : w", "\r"};
  // Two CRs before the LF belong to the line end as well, so the random lines lose their trailing
  // CRs before they are kept for comparison.
  const char* ends[] = {"\n", "\r\n", "\r\r\n"};
  std::mt19937 rng(3);
  std::string log;
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) {
    std::string l;
    for (int k = rng() % 6; k > 0; --k) l += parts[rng() % std::size(parts)];
    while (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
    // The last line gets no end and must not come out empty: the scan would then count 1999 lines,
    // just as "x\n" counts as 1 below. The seed settles this.
    log += l + (i + 1 < 2000 ? ends[rng() % std::size(ends)] : "");
  }
  std::vector<std::tuple<uint32_t, int, std::string, uint32_t, std::string>> want, got;
  for (size_t n = 0; n < lines.size(); ++n)
    for (const auto& s : syntaxes) {
      ErrScanResult r;
      // With true as last argument the unreadable %q syntax raises no box, as the check at the end
      // requires; the first test leaves the argument out and gets E4761W.
      if (const int f = MatchErrorLine(lines[n], s, r, true)) {
        want.emplace_back(static_cast<uint32_t>(n + 1), f, r.file, r.line, r.help);
        break;
      }
    }
  EXPECT_GT(want.size(), 80u);
  const ErrScanFound keep = [&got](uint32_t n, int f, const ErrScanResult& r) {
    got.emplace_back(n, f, r.file, r.line, r.help);
  };
  EXPECT_EQ(ErrScanText(log, syntaxes, keep), 2000u);
  EXPECT_EQ(got, want);
  got.clear();
  test::write(t.file("build.log"), log);
  ASSERT_TRUE(ErrScanFile(t.file("build.log"), syntaxes, keep));
  EXPECT_EQ(got, want);
  EXPECT_EQ(ErrScanText("", syntaxes, keep), 0u);
  EXPECT_EQ(ErrScanText("x\n", syntaxes, keep), 1u);
  EXPECT_FALSE(ErrScanFile(t.file("missing.log"), syntaxes, keep));
  EXPECT_TRUE(h.boxes.empty());  // a syntax that does not read is skipped quietly
}

// The codes tell the rules apart: two fields with no text between them (%f%l), neither %f nor %h
// (%l), a field given twice (%h %h), an unknown field (%q) or escape (\q), a set without its end
// (%[ab) and a field inside a set (%[a%f]).
TEST(ErrorJump, SyntaxCheck) {
  const struct {
    const char* syntax;
    const char* code;
  } cases[] = {{"%f%l", "E4762W"},  {"%l", "E4766W"},  {"%h %h", "E4763W"}, {"%q", "E4761W"},
               {"\\q", "E4764W"},   {"%[ab", "E4765W"}, {"%[a%f]", "E4767W"}, {"%[%q]", "E4761W"},
               {"%f(%l) %f", "E4763W"}, {"%x %f", "E4761W"}};
  for (const auto& c : cases) {
    FakeHost h;
    EXPECT_EQ(CheckErrJumpSyntax(c.syntax), 0) << c.syntax;
    EXPECT_EQ(h.codes(), std::vector<std::string>{c.code}) << c.syntax;
  }
  FakeHost h;
  for (const auto& s : DefaultErrJumpSyntaxes()) EXPECT_EQ(CheckErrJumpSyntax(s), 1) << s;
  EXPECT_EQ(CheckErrJumpSyntax("%[]%h"), 1);
  EXPECT_EQ(CheckErrJumpSyntax("%f"), 1);
  EXPECT_TRUE(h.boxes.empty());
}

TEST(ErrorJump, EntriesAndTheProfile) {
  FakeHost h;
  test::TempDir t;
  kzsettings::Registry reg(t.native() + "/registry");
  kzsettings::Profile prof(reg, "Software\\Test\\App");
  ErrJumpEntry e;
  // The comment starts at the last ",//", so an earlier one stays part of the syntax, and
  // formatting the entry gives the same text back.
  ASSERT_EQ(ParseErrJumpEntry("SYSTEM,a,//b,//c", e), 1);
  EXPECT_EQ(e.syntax + "|" + e.comment + "|" + e.kind, "a,//b|c|SYSTEM");
  EXPECT_EQ(FormatErrJumpEntry(e), "SYSTEM,a,//b,//c");
  EXPECT_EQ(ParseErrJumpEntry("nocomma", e), 0);
  EXPECT_EQ(h.codes(), std::vector<std::string>{"E4760W"});
  h.boxes.clear();

  WriteDefaultErrJumpEntries(prof);
  EXPECT_EQ(prof.get_int("Manager\\ERRJMP", "Count", 0), 3);
  EXPECT_EQ(prof.get_string("Manager\\ERRJMP", "Entry2"), "SYSTEM,*** %h: ,//");
  test::write(t.file("old.ini"), "[ERRJMP]\r\nCount=3\r\nEntry1=SYSTEM,x,//\r\nEntry2=ON,%f:%l,//mine\r\n"
                                 "Entry3=off,%f;%l,//\r\n");
  // Of the three old entries the SYSTEM one is left out; the other two go behind the three
  // defaults, as Entry4 and Entry5, which makes 5.
  TakeOverErrJumpEntries(prof, t.file("old.ini"));
  EXPECT_EQ(prof.get_int("Manager\\ERRJMP", "Count", 0), 5);
  prof.write_string("Manager\\ERRJMP", "Entry6", "SYSTEM,*** %*) %h: ,//");
  prof.write_string("Manager\\ERRJMP", "Entry7", "broken");
  prof.write_string("Manager\\ERRJMP", "Entry8", "ON,%q %f,//");
  prof.write_int("Manager\\ERRJMP", "Count", 8);
  {
    CManErrJumpList list(&prof);
    // Reading the list reports the entry without a comma and the one with %q; the scans below then
    // stay quiet about both.
    ASSERT_EQ(list.entries().size(), 7u);
    EXPECT_EQ(h.codes(), (std::vector<std::string>{"E4760W", "E4761W"}));
    h.boxes.clear();
    test::write(t.file("m.c"), "");
    ErrScanResult r;
    EXPECT_EQ(list.Scan(t.win() + "m.c:4", r), 3);
    EXPECT_EQ(list.Scan(t.win() + "m.c;4", r), 0);  // its entry is off
    EXPECT_EQ(list.Scan("*** E1: x", r), 4);
    EXPECT_TRUE(h.boxes.empty());
    list.RemoveAll(true);
  }
  // The SYSTEM entry put at 6 is gone and those behind it moved up by one, 7 to 6 and 8 to 7.
  // Texts that could not be read are kept as they were.
  EXPECT_EQ(prof.get_int("Manager\\ERRJMP", "Count", 0), 7);
  EXPECT_EQ(prof.get_string("Manager\\ERRJMP", "Entry6"), "broken");
  EXPECT_EQ(prof.get_string("Manager\\ERRJMP", "Entry7"), "ON,%q %f,//");
  EXPECT_EQ(prof.get_string("Manager\\ERRJMP", "Entry4"), "ON,%f:%l,//mine");
}

}  // namespace
}  // namespace kzopt
