// Tests of the pre-linker: the listing of synthetic objects, and the built
// program run end to end in scratch projects whose tool root holds a fake
// ccdrive that recompiles from a tiny source description (fakes/).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/fake_source.h"
#include "kvomf/omf.h"
#include "kzobjbuild/objbuild.h"
#include "kzprelink/listing.h"
#include "kzsys/text.h"
#include "kztest/tool_run.h"

namespace {

namespace fs = std::filesystem;

using kztest::env_or_empty;
using kztest::read_file;

// Missing parent folders are created. Binary mode writes the bytes as given, which the option file
// with "\r\n" in it depends on.
void spit(const fs::path& p, const std::string& text) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// A final newline adds no empty line at the end, while empty lines in between are kept.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// The listing lines of one object.
std::string listing_of(const std::string& path) {
  // A ListingError is let through to the caller; BadObjectsAreReported relies on that.
  std::vector<kzprelink::ListingEntry> entries;
  kzprelink::list_object(path, entries);
  std::string text;
  for (const auto& e : entries) text += kzprelink::format_entry(e);
  return text;
}

// ---- Listing ----------------------------------------------------------------------

class ListingTest : public ::testing::Test {
 protected:
  // The folder is not emptied between tests, so each test uses file names of its own. The absolute
  // path makes the expected object names independent of later folder changes.
  void SetUp() override {
    dir_ = fs::absolute("listing");
    fs::create_directories(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(ListingTest, SectionLettersValuesAndReferences) {
  kzobj::Module m = kzobj::object("m");
  kzobj::Unit& u = m.units[0];
  // Definitions name their section by its index, which is the order of these calls; the numbers at
  // the right are those indexes with the letter expected in the listing.
  u.section("P", kzobj::kCode, 0x10);                 // 0 T
  u.section("D", kzobj::kData, 0x10).init = 1;        // 1 D
  u.section("B", kzobj::kData, 0x10);                 // 2 N
  u.section("K", kzobj::kConst, 0x10).link = kzobj::kCommon;  // 3 C
  u.section("Z", kzobj::kData, 0x10).link = 15;       // 4 A
  // The last argument is the value the listing shows, as eight lower-case hexadecimal digits:
  // 0xABCDEF01 comes out as abcdef01.
  u.define("_code", 0, 0x12).define("_init", 1, 4).define("_bss", 2, 0xABCDEF01);
  u.define("_com", 3, 0).define("_abs", 4, 8).define_constant("_k", {0x01, 0x02});
  u.refer("_ext").refer("__TIR__x");
  const std::string obj = path("m.obj");
  ASSERT_TRUE(kzobj::write_file(obj, m));
  // The order is part of the check: the unit's F line, then the references with a blank value
  // field, then the definitions as they were added. The constant _k is listed as A with value
  // zero, whatever its bytes.
  EXPECT_EQ(listing_of(obj),
            obj + ": 00000000 F m\n" +
            obj + ":          U _ext\n" +
            obj + ":          U __TIR__x\n" +
            obj + ": 00000012 T _code\n" +
            obj + ": 00000004 D _init\n" +
            obj + ": abcdef01 N _bss\n" +
            obj + ": 00000000 C _com\n" +
            obj + ": 00000008 A _abs\n" +
            obj + ": 00000000 A _k\n");
}

// The member name stands between the object and the value, which is what makes has_member true
// when the line is parsed and so tells a load module from a plain object in the passes.
TEST_F(ListingTest, LoadModulesCarryTheirMemberName) {
  kzobj::Module m = kzobj::object("part");
  m.kind = 1;  // relocatable load module
  m.units[0].section("P", kzobj::kCode, 4);
  m.units[0].define("_f", 0, 0);
  const std::string obj = path("part.rel");
  ASSERT_TRUE(kzobj::write_file(obj, m));
  EXPECT_EQ(listing_of(obj), obj + ": part: 00000000 F part\n" + obj + ": part: 00000000 T _f\n");
}

TEST_F(ListingTest, BadObjectsAreReported) {
  kzobj::Module good = kzobj::object("g");
  good.units[0].section("P", kzobj::kCode, 4);
  good.units[0].define("_f", 0, 0);
  const kzobj::Bytes bytes = kzobj::write_module(good);
  // A definition in a section the unit does not have.
  kzobj::Module stray = good;
  // The unit has just section 0, so index 3 refers to nothing.
  stray.units[0].defs[0].section = 3;
  // A file header followed straight by a section definition.
  kzobj::Bytes early = kzobj::frame(0x81, {'0', '3', '0', '1', '0', '5', 3, 2, 3, 7, 0, 0xFF}, 2);
  const kzobj::Bytes sect = kzobj::frame(0x92, kzobj::Bytes(20, 0), 4);
  early.insert(early.end(), sect.begin(), sect.end());

  struct Case {
    const char* name;
    kzobj::Bytes bytes;
  };
  // Each case is damaged in a different way but has to end in the same message, 9033 with the
  // object's path. make_listing() hands both fields on to message().
  const std::vector<Case> cases = {
      {"empty", {}},
      {"cut_inside_a_record", kzobj::Bytes(bytes.begin(), bytes.begin() + 20)},
      {"section_before_unit", early},
      {"stray_section_number", kzobj::write_module(stray)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const kzobj::Bytes& b = c.bytes;
    const std::string obj = path(std::string(c.name) + ".obj");
    ASSERT_TRUE(kzobj::write_bytes(obj, b));
    try {
      listing_of(obj);
      // Reached only if the listing succeeds, so a damaged object that is quietly accepted fails
      // the test.
      ADD_FAILURE() << "no error";
    } catch (const kzprelink::ListingError& e) {
      EXPECT_EQ(e.message, 9033);
      EXPECT_EQ(e.detail, obj);
    }
  }
  // A file that cannot be opened is told apart from a damaged one by its number, 9015 instead of
  // 9033.
  try {
    listing_of(path("missing.obj"));
    ADD_FAILURE() << "no error";
  } catch (const kzprelink::ListingError& e) {
    EXPECT_EQ(e.message, 9015);
  }
}

// Checks the reading side on its own. One leading underscore is taken off the symbol, so
// "___TIR__f__Fi" arrives as "__TIR__f__Fi", the form mark_of() looks for. The colon of a drive
// letter must not end the object name.
TEST(ListingLines, ReadBack) {
  struct Case {
    const char* line;
    bool ok;
    const char* object;
    const char* member;  // null: no member
    char letter;
    const char* name;
  };
  const Case cases[] = {
      {"a.obj: 00000010 T _f__Fi", true, "a.obj", nullptr, 'T', "f__Fi"},
      {"a.obj:          U ___TIR__f__Fi", true, "a.obj", nullptr, 'U', "__TIR__f__Fi"},
      {"x.rel: part: 00000000 F part", true, "x.rel", "part", 'F', "part"},
      {"C:\\w\\a.obj: 00000000 D _v", true, "C:\\w\\a.obj", nullptr, 'D', "v"},
      {"a.obj: 00000000  _blank", false, "", nullptr, ' ', ""},  // a definition without a letter
      {"no colon here", false, "", nullptr, ' ', ""},
      {"a.obj: 00000000 1 _x", false, "", nullptr, ' ', ""},
      {"a.obj: 00000000 T", false, "", nullptr, ' ', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    kzprelink::ListedLine l;
    ASSERT_EQ(kzprelink::parse_listing_line(c.line, l), c.ok);
    // For a rejected line only the result is checked; the remaining fields of such a case are
    // fillers.
    if (!c.ok) continue;
    EXPECT_EQ(l.object, c.object);
    EXPECT_EQ(l.has_member, c.member != nullptr);
    if (c.member) {
      EXPECT_EQ(l.member, c.member);
    }
    EXPECT_EQ(l.letter, c.letter);
    EXPECT_EQ(l.name, c.name);
  }
}

// ---- The program, end to end -----------------------------------------------------

struct RunResult {
  int status = -1;
  std::string out;  // standard output, then standard error
};

// A scratch project: a tool root whose bin/ccdrive is the fake, a work
// folder (the current folder of the run) and the fake's record.
class Project {
 public:
  // The old project folder is removed first, because a record left by an earlier run would add to
  // the recompilation count and to the number of runs the fake sees.
  explicit Project(const std::string& name) {
    base_ = fs::absolute(fs::path("e2e") / name);
    fs::remove_all(base_);
    root_ = base_ / "root";
    work_ = base_ / "work";
    fs::create_directories(root_ / "bin");
    fs::create_directories(work_);
    fs::copy_file(fs::path(env_or_empty("KZ_AIDS")) / "fake_ccdrive", root_ / "bin/ccdrive");
  }

  const fs::path& work() const { return work_; }
  const fs::path& root() const { return root_; }

  // The first compilation of <stem>.src into <stem>.obj in a folder of the
  // project (relative to work), with its instantiation file: the recompile
  // record, the folder, the source and the instances already assigned.
  void compile(const std::string& stem, const std::vector<std::string>& source,
               const std::vector<std::string>& instances = {}, const std::string& folder = ".") {
    const fs::path dir = fs::weakly_canonical(work_ / folder);
    fs::create_directories(dir);
    std::string src;
    for (const std::string& l : source) src += l + "\n";
    spit(dir / (stem + ".src"), src);
    const fs::path obj = dir / (stem + ".obj");
    ASSERT_TRUE(kzobj::write_file(obj.string(), plfake::object_from_source(stem, source, instances)));
    // The record is written to exercise the parser: a quoted program whose path takes a detour
    // through "..", a quoted object path, and a quoted option with two blanks inside that must
    // come out with one.
    std::string ii = "\"" + (root_ / "bin/../bin/ccdrive").string() + "\" -c -@ii -o \"" + obj.string() +
                     "\" -cpu QC44010 \"-DX=a  b\"\n" + dir.string() + "\n" + stem + ".src\n";
    // The instances passed in are in both the object and its .ii file, as after an earlier
    // successful pre-link.
    for (const std::string& i : instances) ii += i + "\n";
    spit(dir / (stem + ".ii"), ii);
  }

  // Replaces line n (from 1) of an instantiation file.
  void set_ii_line(const std::string& ii, size_t n, const std::string& text) {
    // An n of zero or beyond the last line makes at() throw, so a wrong line number cannot go
    // unnoticed.
    std::vector<std::string> lines = lines_of(read_file(work_ / ii));
    lines.at(n - 1) = text;
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    spit(work_ / ii, out);
  }

  RunResult run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const {
    return exec(kztest::tool_path("prelinker"), args, env, root_);
  }

  // Runs a program in the work folder with KVTOOL set to root; its standard
  // output, then its standard error (kept beside the work folder).
  RunResult exec(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
                 const fs::path& root) const {
    kztest::RunOptions o;
    o.env = {"KVTOOL=" + root.string(), "FAKE_CCDRIVE_RECORD=" + (base_ / "record.txt").string(), "KVLANG="};
    // The caller's entries follow the defaults, which is how a case supplies its own KVLANG.
    o.env.insert(o.env.end(), env.begin(), env.end());
    o.cwd = work_;
    // The captured output lies beside the work folder, so it cannot be mistaken for a file the
    // pre-linker left there.
    o.out_file = base_ / "stdout.txt";
    o.err_file = base_ / "stderr.txt";
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    kztest::RunResult k = kztest::run(argv, o);
    return {k.status, k.out + k.err};
  }

  // The fake ccdrive's runs, each as its recorded lines.
  std::vector<std::vector<std::string>> recompiles() const {
    // One block is always open: each "==" closes it and starts another, so the last one is empty
    // after a complete record and is dropped. Without any "==" the result is therefore empty.
    std::vector<std::vector<std::string>> runs(1);
    for (const std::string& l : lines_of(read_file(base_ / "record.txt"))) {
      if (l == "==")
        runs.emplace_back();
      else
        runs.back().push_back(l);
    }
    runs.pop_back();
    return runs;
  }

  std::string ii(const std::string& name) const { return read_file(work_ / name); }
  // Gives the three lines that a rewrite must preserve, so a test can compare the whole .ii file
  // with header plus expected instances. A shorter file makes at() throw.
  std::string header(const std::string& stem, const std::string& folder = ".") const {
    const std::vector<std::string> l = lines_of(ii(fs::path(folder) / (stem + ".ii")));
    return l.at(0) + "\n" + l.at(1) + "\n" + l.at(2) + "\n";
  }

  // Work files the pre-linker left in a folder.
  std::vector<std::string> leftovers(const fs::path& dir) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      // The two prefixes are those make_listing() and recompile() give their work files. A project
      // file such as plain.obj would match "pl" as well, so tests using this check need other
      // names.
      if (n.rfind("pl", 0) == 0 || n.rfind("prelinker_", 0) == 0 || n[0] == '.') out.push_back(n);
    }
    return out;
  }

 private:
  fs::path base_, root_, work_;
};

// An object that needs f(int), can generate it, and a second one that can too.
const std::vector<std::string> kNeedsF = {"ref _f__Fi", "ref ___TIR__f__Fi", "def ___CBI__f__Fi", "def _main"};
// This object only requests and can generate f(int); it has no ordinary reference. The names carry
// three underscores because the listing takes one off.
const std::vector<std::string> kCanF = {"def ___CBI__f__Fi", "ref ___TIR__f__Fi", "def _g"};

bool defines(const fs::path& obj, const std::string& name) {
  const std::string text = listing_of(obj.string());
  // The leading blank and the closing newline make this a match of the whole name, and the T
  // limits it to definitions in a code section.
  return text.find(" T " + name + "\n") != std::string::npos;
}

// Both objects are able to generate f__Fi. In the first pass a.obj comes first and takes it, which
// bars b.obj; in the second pass a.obj defines it, nothing changes and the loop ends after one
// recompilation.
TEST(Prelinker, InstanceGoesToTheFirstObjectAndTheLoopEnds) {
  Project p("first_object");
  p.compile("a", kNeedsF);
  p.compile("b", kCanF);
  const std::string b_before = p.ii("b.ii");

  RunResult r = p.run({"-cmsg", "a.obj", "b.obj"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "PRELINKER COMPLETED FOUND NO ERROR\n");
  EXPECT_EQ(p.ii("a.ii"), p.header("a") + "f__Fi\n");
  EXPECT_EQ(p.ii("b.ii"), b_before);
  EXPECT_TRUE(defines(p.work() / "a.obj", "_f__Fi"));

  // One recompilation of a, through the fake named in the record: an
  // option file with the record's words, one a line, and the source.
  const auto runs = p.recompiles();
  ASSERT_EQ(runs.size(), 1u);
  const std::vector<std::string>& rec = runs[0];
  ASSERT_GE(rec.size(), 3u);
  EXPECT_EQ(rec[0], "cwd " + p.work().string());
  EXPECT_EQ(rec[1], "arg -f");
  // The rest of the file name varies from run to run, so only its start is compared. It has no
  // folder because the source folder is the current one.
  EXPECT_EQ(rec[2].rfind("arg prelinker_", 0), 0u) << rec[2];
  const std::vector<std::string> opts(rec.begin() + 3, rec.end());
  // The program itself is absent from the option file, the quotes stay on their tokens, and the
  // two blanks in the -D option have become one. The source comes last, where the fake expects it.
  const std::vector<std::string> want = {
      "opt -c", "opt -@ii", "opt -o", "opt \"" + (p.work() / "a.obj").string() + "\"",
      "opt -cpu", "opt QC44010", "opt \"-DX=a b\"", "opt a.src"};
  EXPECT_EQ(opts, want);
  EXPECT_TRUE(p.leftovers(p.work()).empty());

  // Nothing changes any more: no further recompilation.
  r = p.run({"a.obj", "b.obj"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(p.recompiles().size(), 1u);
}

TEST(Prelinker, LocalObjectsComeFirst) {
  Project p("local_first");
  p.compile("b", kCanF, {}, "sub");  // compiled in another folder of the project
  p.compile("a", kNeedsF);
  RunResult r = p.run({"sub/b.obj", "a.obj"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(p.ii("a.ii"), p.header("a") + "f__Fi\n");
  EXPECT_EQ(p.ii("sub/b.ii"), p.header("b", "sub"));
  ASSERT_EQ(p.recompiles().size(), 1u);
  EXPECT_EQ(p.recompiles()[0][0], "cwd " + p.work().string());
}

TEST(Prelinker, RecompilesInTheSourceFolder) {
  Project p("source_folder");
  // Without a __CBI__ mark a.obj cannot generate the instance, so the choice falls on b.obj
  // although a.obj is the local one.
  p.compile("a", {"ref _f__Fi", "ref ___TIR__f__Fi", "def _main"});
  p.compile("b", kCanF, {}, "sub");
  RunResult r = p.run({"a.obj", "sub/b.obj"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(p.ii("sub/b.ii"), p.header("b", "sub") + "f__Fi\n");
  ASSERT_EQ(p.recompiles().size(), 1u);
  EXPECT_EQ(p.recompiles()[0][0], "cwd " + (p.work() / "sub").string());
  EXPECT_TRUE(defines(p.work() / "sub/b.obj", "_f__Fi"));
  // The option file is created in the folder of the recompilation, so that is where a leftover
  // would be.
  EXPECT_TRUE(p.leftovers(p.work() / "sub").empty());
}

TEST(Prelinker, AssignmentsFollowWhatIsStillNeeded) {
  // g(int) is still listed for a but nobody needs it: it goes, and a is
  // recompiled without it. h(int) is needed but nobody can generate it.
  Project p("stale");
  // g__Fi is defined by a.obj and marked as possible there, but it lacks a reference, so assign()
  // drops it. h__Fi is requested and referenced, but without a __CBI__ mark it is not taken by any
  // object.
  p.compile("a", {"ref ___TIR__h__Fi", "ref _h__Fi", "def ___CBI__g__Fi", "def _main"}, {"g__Fi"});
  RunResult r = p.run({"a.obj"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(p.ii("a.ii"), p.header("a"));
  ASSERT_EQ(p.recompiles().size(), 1u);
  EXPECT_FALSE(defines(p.work() / "a.obj", "_g__Fi"));
  // The list is now empty and nothing qualifies for it, so a second run must not recompile again.
  r = p.run({"a.obj"});
  EXPECT_EQ(p.recompiles().size(), 1u);
}

// A member of a load module that defines the instance (whichever comes
// first on the command line) keeps it from being generated again.
TEST(Prelinker, MembersThatDefineTheInstance) {
  // The two orders take different paths. With the module first, its member is not needed yet and
  // f__Fi is only marked as possibly available; with it last, the reference from a.obj pulls the
  // member in and f__Fi counts as defined. Either one stops the assignment.
  for (const bool module_first : {true, false}) {
    SCOPED_TRACE(module_first);
    Project p(module_first ? "member_first" : "member_last");
    p.compile("a", kNeedsF);
    kzobj::Module part = plfake::object_from_source("part", {"def _f__Fi"}, {});
    part.kind = 1;  // a relocatable load module names its member
    ASSERT_TRUE(kzobj::write_file((p.work() / "part.rel").string(), part));
    // An object without a .ii file is left out of the passes altogether, so an empty one is enough
    // to get the module listed; its content is not read, as the module carries members.
    spit(p.work() / "part.ii", "");
    const std::vector<std::string> args =
        module_first ? std::vector<std::string>{"part.rel", "a.obj"} : std::vector<std::string>{"a.obj", "part.rel"};
    RunResult r = p.run(args);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(p.recompiles().empty());
    EXPECT_EQ(p.ii("a.ii"), p.header("a"));
  }
}

// The messages of the passes.
TEST(Prelinker, PassMessages) {
  // instances runs parallel to sources and needs one entry for each, if only an empty one, because
  // the loop below indexes both with the same number.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::vector<std::string>>> sources;  // stem, source
    std::vector<std::vector<std::string>> instances;                        // per source
    std::vector<std::string> args;
    int status;
    std::string out;
    size_t recompiles;
  };
  // The first two cases stop while the .ii files are read and the third never assigns anything, so
  // they expect no recompilation. The last two differ in the compiler's status: 2 is fatal and
  // ends with 3, while 1 is handed on as the exit status without a message.
  const std::vector<Case> cases = {
      {"double_assignment",
       {{"a", kNeedsF}, {"b", kCanF}},
       {{"f__Fi"}, {"f__Fi"}},
       {"a.obj", "b.obj"},
       3,
       "*** F9073L: Instantiation assigned to more than one file (a.ii,b.ii)\n",
       0},
      {"duplicated_line",
       {{"a", kNeedsF}},
       {{"f__Fi", "f__Fi"}},
       {"a.obj"},
       3,
       "*** F9999L: Internal error (Duplicated instantiation information in a.ii)\n",
       0},
      {"specialization",
       {{"a", {"ref _f__Fi", "def _main"}}, {"b", {"def _f__Fi__S"}}},
       {{}, {}},
       {"-cmsg", "a.obj", "b.obj"},
       1,
       "*** E4701L: Symbol is referenced as an explicit specialization and a generated instantiation "
       "(f(int))\nPRELINKER COMPLETED FOUND 1 ERROR\n",
       0},
      {"failing_recompile",
       {{"a", {"ref _f__Fi", "ref ___TIR__f__Fi", "def ___CBI__f__Fi", "exit 2"}}},
       {{}},
       {"-Cmplerr", "a.obj"},
       3,
       "*** Compile Process: status = 2(ERROR)\n*** F9072L: Compile command process returns error\n",
       1},
      {"recompile_warns",
       {{"a", {"ref _f__Fi", "ref ___TIR__f__Fi", "def ___CBI__f__Fi", "exit 1"}}},
       {{}},
       {"a.obj"},
       1,
       "",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p(c.name);
    for (size_t i = 0; i < c.sources.size(); ++i) p.compile(c.sources[i].first, c.sources[i].second, c.instances[i]);
    RunResult r = p.run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(p.recompiles().size(), c.recompiles);
    if (std::string(c.name) == "failing_recompile") {
      // The old object is removed before the compiler starts, and the fake leaves on "exit 2"
      // without writing a new one.
      EXPECT_FALSE(fs::exists(p.work() / "a.obj"));  // no stale object after a failed recompilation
    }
    EXPECT_TRUE(p.leftovers(p.work()).empty());
  }
}

// The record decides the folder and the words, never the program: only the
// tool root's ccdrive runs, and only in a folder of the project.
TEST(Prelinker, RecordsAreChecked) {
  struct Case {
    const char* name;
    size_t line;
    std::string text;
    std::string out;
  };
  // Each text replaces one line of a valid a.ii. ".." is resolved from the work folder to its
  // parent, which is no project folder. In the last case the bare name ccdrive passes the program
  // check, so the open quote is what stops the run.
  const std::vector<Case> cases = {
      {"other_program", 1, "\"/bin/sh\" -c \"touch x\"", "*** F9033L: Illegal file format (a.ii)\n"},
      {"folder_outside", 2, "/", "*** F9070L: Cannot change directory (/)\n"},
      {"folder_above", 2, "..", "*** F9070L: Cannot change directory (..)\n"},
      {"unclosed_quote", 1, "ccdrive -c \"-o x.obj", "*** F9999L: Internal error (cannot find quote in *.ii file)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p(c.name);
    p.compile("a", kNeedsF);
    p.set_ii_line("a.ii", c.line, c.text);
    RunResult r = p.run({"a.obj"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, c.out);
    // The instance was assigned by then, so the refusal has to come from recompile() before it
    // starts a process.
    EXPECT_TRUE(p.recompiles().empty());
    // This is the file that the command in the first case would create if it were run.
    EXPECT_FALSE(fs::exists(p.work() / "x"));
  }
}

TEST(Prelinker, PassLimit) {
  // The fake leaves the instance out for the first N recompilations, so
  // every pass until then changes the assignment again.
  for (const auto& [ignored, status] : {std::pair{28, 0}, std::pair{29, 3}}) {
    // Recompilation k sees k-1 earlier runs. With 28 ignored, the 29th includes the instance and
    // the thirtieth pass finds nothing to change. With 29 ignored, the thirtieth pass still
    // recompiles, so the limit is reached although that object is finally complete.
    SCOPED_TRACE(ignored);
    Project p("pass_limit_" + std::to_string(ignored));
    std::vector<std::string> src = kNeedsF;
    src.push_back("ignore " + std::to_string(ignored));
    p.compile("a", src);
    RunResult r = p.run({"a.obj"});
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(p.recompiles().size(), static_cast<size_t>(ignored) + 1);
    EXPECT_EQ(r.out, status ? "*** F9999L: Internal error (Times of instantiation loop process is equal to "
                              "maximum number of iterations)\n"
                            : "");
  }
}

// The fake sends the signal and then still writes the object. The pre-linker sees the interrupt
// after the pass, which is why one recompilation is recorded, and leaves with 3 before the
// completion line that -cmsg asks for.
TEST(Prelinker, InterruptKeepsTheBuildsFiles) {
  Project p("interrupt");
  std::vector<std::string> src = kNeedsF;
  src.push_back("interrupt");
  p.compile("a", src);
  p.compile("c", {"def _c"});
  RunResult r = p.run({"-cmsg", "a.obj", "c.obj"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(p.recompiles().size(), 1u);
  // The recompiled object and its rewritten .ii file must survive as well as the pair that was not
  // touched.
  for (const char* f : {"a.obj", "a.ii", "c.obj", "c.ii"}) EXPECT_TRUE(fs::exists(p.work() / f)) << f;
  EXPECT_TRUE(p.leftovers(p.work()).empty());
}

// ---- Command line --------------------------------------------------------------------

const char kHelp[] =
    "\nusage :  prelinker [-option ...] object-filename [...]\n------------\noptions :\n"
    "  -f filename\t: specify input option file\n  -V\t\t: show start message\n"
    "  -XV\t\t: do not show start message (default)\n  -help\t\t: show help message\n"
    "  -cmsg\t\t: display message at prelinker end\n"
    "  -Xcmsg\t: suppress display message at prelinker end (default)\n";

TEST(Prelinker, CommandLine) {
  std::string sjis;
  // The expected text is converted from UTF-8 here, so the comparison is made on the SJIS bytes
  // the program writes.
  ASSERT_TRUE(kzsys::utf8_to_sjis("*** F9022L: オプション名の指定に誤りがあります (-Q)\n", sjis));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
    int status;
    std::string out;
    // The default lets the cases that need no extra environment leave this field out.
    std::vector<std::string> env = {};
  };
  // An error that stops the command line exits with 3. "-f" must be followed by a name that does
  // not start with '-', and an option-file line is taken as one argument, which is why "-V -cmsg"
  // appears whole in the message. Missing objects are reported after the whole command line is
  // read, so -cmsg already applies there.
  const std::vector<Case> cases = {
      {"no_arguments", {}, {}, 0, kHelp},
      {"help_with_object", {"-help", "plain.obj"}, {}, 0, kHelp},
      {"f_last", {"plain.obj", "-f"}, {}, 3, "*** F9023L: Illegal option parameter (-f)\n"},
      {"f_then_option", {"-f", "-V"}, {}, 3, "*** F9023L: Illegal option parameter (-f)\n"},
      {"unknown_option", {"-Q"}, {}, 3, "*** F9022L: Illegal option name (-Q)\n"},
      {"unknown_option_sjis", {"-Q"}, {}, 3, sjis, {"KVLANG=SJIS"}},
      {"two_options_one_line", {"-f", "x.opt"}, {{"x.opt", "-V -cmsg\n"}}, 3,
       "*** F9022L: Illegal option name (-V -cmsg)\n"},
      {"f_inside_option_file", {"-f", "x.opt"}, {{"x.opt", "# objects\n-fmore.opt\n"}}, 3,
       "*** F9027L: '-f' option cannot be specified in option file\n"},
      {"option_file_missing", {"-f", "none.opt"}, {}, 3, "*** F9015L: File open error (none.opt)\n"},
      {"object_missing", {"none.obj"}, {}, 3, "*** F9011L: Input file is not found (none.obj)\n"},
      {"object_is_folder", {"adir"}, {}, 3, "*** F9015L: File open error (adir)\n"},
      {"no_object", {"-cmsg"}, {}, 3, "*** F9030L: Missing input file name\nPRELINKER COMPLETED FOUND 1 ERROR\n"},
      {"objects_without_ii", {"-cmsg", "plain.obj", "\"my plain.obj\""}, {}, 0,
       "PRELINKER COMPLETED FOUND NO ERROR\n"},
      {"quoted_name_and_comment", {"-f", "x.opt"},
       {{"x.opt", "-cmsg\r\n\"my plain.obj\"   \t# the object\n\n"}}, 0, "PRELINKER COMPLETED FOUND NO ERROR\n"},
      {"banner", {"-@V", "plain.obj"}, {}, 0,
       "Veltrix PreLinker V60L01\nCopyright (C) 2024 kzsuite project. All rights reserved.\n"
       "Licensed for use with the KZ family tool chain.\nKvOMF Library V03L01R00\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p(std::string("cmd_") + c.name);
    // These objects have no .ii file, so they are checked for existence and read permission but
    // never listed; their content need not be a valid object.
    spit(p.work() / "plain.obj", "not read\n");
    spit(p.work() / "my plain.obj", "not read\n");
    fs::create_directories(p.work() / "adir");
    for (const auto& [name, text] : c.files) spit(p.work() / name, text);
    RunResult r = p.run(c.args, c.env);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
  }
}

// objlink starts the real pre-linker of its tool root on every link: the
// object is recompiled with its instance before the link goes on.
TEST(Prelinker, ObjlinkRunsIt) {
  // This is the tool root the tests themselves run with, not the scratch one; the test is skipped
  // where the linker is not there.
  const fs::path built = env_or_empty("KVTOOL");
  if (!fs::exists(built / "bin/objlink")) GTEST_SKIP() << "objlink is not built";
  Project p("objlink");
  // The real programs are linked into the scratch root beside the fake bin/ccdrive, so the
  // recompilation still goes to the fake and is recorded.
  for (const char* prog : {"objlink", "prelinker"}) fs::create_symlink(built / "bin" / prog, p.root() / "bin" / prog);
  fs::create_directories(p.root() / "lib/604");
  for (const auto& e : fs::directory_iterator(built / "lib/604"))
    if (e.path().filename() != "objlink.opt") fs::create_symlink(e.path(), p.root() / "lib/604" / e.path().filename());
  // The request mark is a definition here instead of a reference; process_member() treats both
  // alike, so the instance is still assigned to a.obj.
  p.compile("a", {"def ___TIR__f__Fi", "def ___CBI__f__Fi", "ref _f__Fi", "def _main"});
  RunResult r = p.exec((p.root() / "bin/objlink").string(), {"-cmsg", "-cpu", "QC44010", "a.obj"}, {}, p.root());
  EXPECT_EQ(r.status, 0) << r.out;
  // Only the linker's own completion line is expected, so the pre-linker has to stay silent when
  // it succeeds.
  EXPECT_EQ(r.out, "objlink Completed found no error\n");
  EXPECT_TRUE(fs::exists(p.work() / "a.abs"));
  EXPECT_EQ(p.ii("a.ii"), p.header("a") + "f__Fi\n");
  EXPECT_EQ(p.recompiles().size(), 1u);
}

}  // namespace
