// End-to-end tests of the objlink program: each case runs the built program
// in a scratch folder with KVTOOL naming a scratch tool root (the built
// message and CPU information files, and the fake pre-linker as
// bin/prelinker) and compares its output with a golden file under
// tests/data/objlink.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kzobjbuild/objbuild.h"
#include "kztest/tool_run.h"

namespace {

namespace fs = std::filesystem;
using kztest::env_or_empty;
using kztest::read_file;

// Makes the parent folders first, so a case can name "out/keep" or "optdir/objlink.opt" without
// creating the folder itself. The stream is a temporary that is closed at the end of its
// statement, so a program started next sees the full text. Binary mode keeps the bytes as given.
void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

using kztest::replace_all;

// Splits at '\n' and drops it. A final line end adds no empty element, but an empty line inside
// the text is kept: "a\n\nb\n" gives "a", "", "b". Empty text gives an empty vector.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    // On a last line without '\n', nl is npos and the count nl - start is huge; substr cuts it off
    // at the end of the text. The break below must follow this push, or that last line would be
    // lost.
    out.push_back(text.substr(start, nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// Names in a folder, sorted, leaving out the list files (.mp1) that links
// write by default; the list tests look at those.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  // A folder that does not exist gives an empty list instead of an exception from the iterator.
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() != ".mp1") names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so two listings of the same folder compare equal only
  // after sorting.
  std::sort(names.begin(), names.end());
  return names;
}

// The listing without the load module that a successful run adds.
std::vector<std::string> without_new_load_module(std::vector<std::string> names, const std::vector<std::string>& before,
                                                 int status) {
  // A status of 2 or more counts as a failed link. The names then stay untouched, so a load module
  // left by a failed run shows up as a difference from the earlier listing.
  if (status >= 2) return names;
  // Drops a module only if it was absent before the run. With before = {a.obj} and names = {a.abs,
  // a.obj} the result is {a.obj}. A module that was there already stays in, so its disappearance
  // would still be noticed.
  std::erase_if(names, [&](const std::string& n) {
    bool module = n.size() > 4 && (n.ends_with(".abs") || n.ends_with(".rel"));
    return module && std::find(before.begin(), before.end(), n) == before.end();
  });
  return names;
}

// A small object with one code section, for runs that only need an input.
void write_object(const fs::path& path) {
  kzobj::Module m = kzobj::object(path.stem().string());
  m.units[0].section("P", kzobj::kCode, 4, 2);
  fs::create_directories(path.parent_path());
  // A failed ASSERT returns from this helper only, not from the test that called it. The failure
  // is recorded, but the caller goes on and runs objlink without the input.
  ASSERT_TRUE(kzobj::write_file(path.string(), m)) << path;
}

// A scratch place for one run: the tool root, the current folder, the TMP
// folder and the file the fake pre-linker records into.
struct Scratch {
  fs::path base, root, work, tmp, record;

  // Builds the whole tree afresh below e2e/<name>. The name must be unique among tests that may
  // run at the same time, since the constructor deletes whatever an earlier holder of the name
  // left there.
  explicit Scratch(const std::string& name) {
    // Made absolute because objlink runs with work as its current folder; a path relative to the
    // test's own folder would point elsewhere from there.
    base = fs::absolute(fs::path("e2e") / name);
    fs::remove_all(base);
    root = base / "root";
    work = base / "work";
    tmp = base / "tmp";
    record = base / "record.txt";
    fs::create_directories(root / "bin");
    fs::create_directories(root / "lib/604");
    fs::create_directories(work);
    fs::create_directories(tmp);
    fs::path built = fs::path(env_or_empty("KVTOOL")) / "lib/604";
    // Links the built files instead of copying them, and leaves out objlink.opt so that a default
    // option file exists only where a test writes one. Since these are links, writing to one of
    // the other names would change the built file. The targets are used as KVTOOL gives them, so
    // KVTOOL has to be an absolute path for the links to resolve.
    for (const auto& e : fs::directory_iterator(built))
      if (e.path().filename() != "objlink.opt") fs::create_symlink(e.path(), root / "lib/604" / e.path().filename());
    fs::copy_file(fs::path(env_or_empty("KZ_AIDS")) / "fake_prelinker", root / "bin/prelinker");
  }
};

struct RunResult {
  // Stays -1 until a run has filled it in, a value that no case expects.
  int status = -1;
  std::string out;  // standard output, then standard error
};

// How objlink runs in the scratch folder: the scratch tool root, TMP and the
// fake's record named, the caller's entries last; output beside the folder.
kztest::RunOptions run_options(const Scratch& s, const std::vector<std::string>& extra_env) {
  kztest::RunOptions o;
  // Entries of the form NAME=value set a variable. The bare names stand for variables the run is
  // to go without, so OPT604 or LIB604 from the developer's own shell cannot change the result.
  o.env = {"KVTOOL=" + s.root.string(), "TMP=" + s.tmp.string(), "KVLANG=",
           "FAKE_PRELINK_RECORD=" + s.record.string(), "OPT604", "LIB604"};
  // Added after the defaults so that a test can replace them: the test without TMP passes a bare
  // "TMP" and its own KVTOOL.
  o.env.insert(o.env.end(), extra_env.begin(), extra_env.end());
  o.cwd = s.work;
  // Both capture files lie in base, outside work and tmp, because the tests compare the listings
  // of those two folders.
  o.out_file = s.base / "stdout.txt";
  o.err_file = s.base / "stderr.txt";
  return o;
}

std::vector<std::string> objlink_argv(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {kztest::tool_path("objlink")};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Runs objlink to its end and joins the two streams, output first. A golden file therefore holds
// the text in that order, whatever the order in which the program wrote to the two streams.
RunResult run(const Scratch& s, const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  kztest::RunResult k = kztest::run(objlink_argv(args), run_options(s, env));
  return {k.status, k.out + k.err};
}

// The golden output of a case, with @ROOT@ standing for the tool root.
std::string golden(const std::string& name, const Scratch& s) {
  fs::path path = fs::path(env_or_empty("KZ_TEST_DATA")) / "objlink" / (name + ".txt");
  // EXPECT, not ASSERT, since a function that returns a value cannot use ASSERT. If the golden
  // file is missing, this line names the path, which the text comparison in the caller would not.
  EXPECT_TRUE(fs::exists(path)) << path;
  return replace_all(read_file(path), "@ROOT@", s.root.string());
}

// What the fake pre-linker recorded: its arguments, then the list file.
struct Record {
  std::vector<std::string> args;
  std::string list;
};

// Cuts the record at the first "--\n": the lines before it are the arguments, the rest is the list
// file byte for byte. Without a separator the result is an empty Record, so callers check
// args.size() before they index it.
Record recorded(const Scratch& s) {
  Record r;
  std::string text = read_file(s.record);
  size_t sep = text.find("--\n");
  if (sep == std::string::npos) return r;
  r.args = lines_of(text.substr(0, sep));
  r.list = text.substr(sep + 3);
  return r;
}

// ---- Golden cases --------------------------------------------------------------------

struct Case {
  // Serves three purposes: the scratch folder, the golden file and the name of the test. It must
  // therefore be unique and hold only letters, digits and underscores, as GoogleTest requires of
  // parameter names.
  const char* name;
  std::vector<std::string> args;
  int status;
  std::map<std::string, std::string> files;  // relative to the current folder; "@root/" the tool root
  std::vector<std::string> env;
  // A case that leaves this out gets a.obj, even where its arguments name no input. A case that
  // gives its own list gets just those files.
  std::vector<std::string> objects = {"a.obj"};  // small objects in the current folder
};

// Must stand above kCases. Both are initialised at run time in the order of their definition, and
// the table builds its "@root/" keys from this string.
const std::string kOpt = "lib/604/objlink.opt";

// Many rows form pairs that differ in one point. page_width_75 ends with 0, and the same options
// with -cwno end with 1. FAKE_PRELINK_EXIT=1 gives status 3, but 0 once -XPLNK is added, which
// shows that the pre-linker was not called. A new row needs a golden file of the same name.
const Case kCases[] = {
    {"no_arguments", {}, 0, {}, {}},
    {"version", {"-V"}, 0, {}, {}},
    {"version_and_link", {"-V", "a.obj", "-cpu", "QC44010"}, 0, {}, {}},
    {"help_with_input", {"-help", "a.obj"}, 0, {}, {}},
    // The deferred messages of the options go out before the help.
    {"help_with_bad_option", {"-help", "-badopt"}, 2, {}, {}},
    {"list_name_conflict", {"-cpu", "QC44010", "-o", "a.abs", "-m", "a.abs", "a.obj"}, 2, {}, {}},
    {"map_name_conflict", {"-cpu", "QC44010", "-xlf", "a.mp1", "a.obj"}, 2, {}, {}},
    {"range_errors", {"-cpu", "QC44010", "-pw", "1024", "-pl", "19", "-w", "3", "-w", "x", "a.obj"}, 2, {}, {}},
    {"page_width_75", {"-cpu", "QC44010", "-pw", "75", "a.obj"}, 0, {}, {}},
    {"warnings_with_cwno", {"-cwno", "-cpu", "QC44010", "-pw", "75", "a.obj"}, 1, {}, {}},
    {"unknown_option", {"-cpu", "QC44010", "-zz", "5"}, 2, {}, {}},
    {"no_cpu", {"a.obj"}, 2, {}, {}},
    {"no_input", {"-cpu", "QC44010", "-g"}, 2, {}, {}},
    {"unknown_cpu", {"-cpu", "QC99999", "a.obj"}, 2, {}, {}},
    {"option_file",
     {"-f", "link.opt"},
     0,
     {{"link.opt", "# objlink options\n-cpu QC44010   # target\n\"my file.obj\" \"#1.obj\" -V\n"}},
     {},
     {"my file.obj", "#1.obj"}},
    {"nested_option_file",
     {"-cpu", "QC44010", "-f", "link.opt", "a.obj"},
     0,
     {{"link.opt", "-f more.opt\n"}, {"more.opt", "-g\n"}},
     {}},
    {"default_option_file", {"-cpu", "QC44010", "a.obj"}, 0, {{"@root/" + kOpt, "-.test -V\n"}}, {}},
    {"default_option_file_dropped", {"-Xdof", "-cpu", "QC44010", "a.obj"}, 0, {{"@root/" + kOpt, "-.test -V\n"}}, {}},
    {"xdof_inside_option_file",
     {"-f", "x.opt", "-cpu", "QC44010", "a.obj"},
     0,
     {{"@root/" + kOpt, "-.test -V\n"}, {"x.opt", "-Xdof\n"}},
     {}},
    {"version_in_default_file_only", {"-XV", "-cpu", "QC44010", "a.obj"}, 0, {{"@root/" + kOpt, "-V\n"}}, {}},
    {"current_folder_default_not_read", {"-cpu", "QC44010", "a.obj"}, 0, {{"objlink.opt", "-V\n"}}, {}},
    {"opt604_default_file",
     {"-cpu", "QC44010", "a.obj"},
     0,
     {{"optdir/objlink.opt", "-V -XPLNK\n"}},
     {"OPT604=optdir"}},
    {"list_in_current_folder", {"-cpu", "QC44010", "-o", "out/x.abs", "x.mp1"}, 2, {{"out/keep", ""}}, {}},
    {"map_beside_output", {"-cpu", "QC44010", "-o", "out/x.abs", "-xl", "out/x.mpx"}, 2, {{"out/keep", ""}}, {}},
    {"relocatable_output_in_current_folder", {"-cpu", "QC44010", "-r", "dir/a.obj", "a.rel"}, 2, {}, {}, {"dir/a.obj"}},
    {"output_folder_missing", {"-cpu", "QC44010", "-o", "nodir/x.abs", "a.obj"}, 2, {}, {}},
    {"relocatable_drops_absolute_options",
     {"-V", "-r", "-cs", "0/0xFF,CRC32", "-als", "-cpu", "QC44010", "a.obj"},
     0,
     {},
     {}},
    {"prelinker_fails", {"-cpu", "QC44010", "a.obj"}, 3, {}, {"FAKE_PRELINK_EXIT=1"}},
    {"no_prelink", {"-XPLNK", "-cpu", "QC44010", "a.obj"}, 0, {}, {"FAKE_PRELINK_EXIT=1"}},
    {"completion_line", {"-cmsg", "-cpu", "QC44010", "-zz", "-yy", "a.obj"}, 2, {}, {}},
    {"completion_line_clean", {"-cmsg", "-cpu", "QC44010", "a.obj"}, 0, {}, {}},
    {"japanese_messages", {"-cpu", "QC44010", "-zz", "a.obj"}, 2, {}, {"KVLANG=SJIS"}},
};

// GoogleTest finds this by the argument's namespace and uses it in failure reports; without it a
// Case would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class GoldenRun : public ::testing::TestWithParam<Case> {};

TEST_P(GoldenRun, OutputAndStatus) {
  const Case& c = GetParam();
  Scratch s(c.name);
  for (const std::string& o : c.objects) write_object(s.work / o);
  // Written after the objects, so a file entry with the same name would win. The key prefix
  // "@root/" is six characters long, hence substr(6); other keys are taken relative to work.
  for (const auto& [path, text] : c.files) {
    if (path.rfind("@root/", 0) == 0)
      write_file(s.root / path.substr(6), text);
    else
      write_file(s.work / path, text);
  }
  // Taken after the inputs are in place and before the run, so the later comparison shows just
  // what objlink added or removed.
  std::vector<std::string> before = listing(s.work);
  RunResult r = run(s, c.args, c.env);
  EXPECT_EQ(r.out, golden(c.name, s));
  EXPECT_EQ(r.status, c.status);
  // Nothing is left behind but the load module of a successful link: no
  // work files, no temporary load module.
  EXPECT_EQ(without_new_load_module(listing(s.work), before, r.status), before);
  EXPECT_EQ(listing(s.tmp), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Objlink, GoldenRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// A list file named like an input, also by another path to it, is not
// written: the input keeps its bytes.
TEST(ObjlinkOutputs, ListFileNeverReplacesAnInput) {
  // The second spelling makes sure that the check compares the files and not merely the text of
  // the two names. Both turns use the same scratch name, and the constructor clears the folder
  // between them.
  for (const char* list : {"a.obj", "./a.obj"}) {
    SCOPED_TRACE(list);
    Scratch s("list_over_input");
    write_object(s.work / "a.obj");
    write_object(s.work / "b.obj");
    const std::string before = read_file(s.work / "a.obj");
    RunResult r = run(s, {"-cpu", "QC44010", "-m", list, "a.obj", "b.obj"});
    EXPECT_NE(r.out.find(std::string("*** E9032L: Input file named like an output (") + list + ")"), std::string::npos)
        << r.out;
    EXPECT_GE(r.status, 2);
    EXPECT_EQ(read_file(s.work / "a.obj"), before);
  }
}

// ---- Link scenarios --------------------------------------------------------------------
// Inputs made with the object builder, the messages of the whole run
// compared with a golden file.

using kzobj::Module;

Module object_with_code(const std::string& name, uint32_t size = 4) {
  Module m = kzobj::object(name);
  m.units[0].section("P", kzobj::kCode, size, 2);
  return m;
}

void put(const fs::path& dir, const std::string& name, const Module& m) {
  ASSERT_TRUE(kzobj::write_file((dir / name).string(), m)) << name;
}

struct Scenario {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything. It runs after
  // Scratch has created work and before the first listing.
  void (*make)(const fs::path& work);
  std::vector<std::string> args;
  int status;
};

// The scenarios pass -XPLNK, so the messages come from objlink alone and do not depend on the fake
// pre-linker.
const Scenario kScenarios[] = {
    {"kinds_and_duplicates",
     [](const fs::path& w) {
       Module a = object_with_code("a");
       a.units[0].refer("_x", 1).refer("_y", 0).define("_main", 0, 0).define("___TIR__t", 0, 2);
       a.entry = kzobj::Entry{0, 0, 0};
       Module b = object_with_code("b");
       b.units[0].define("_x", 0, 0).define("_y", 0, 0, 4).define("_main", 0, 0).define("___TIR__t", 0, 2);
       // Index 1 is _y, the second define in the chain above. A define added in front of it would
       // move the constant to another symbol.
       b.units[0].defs[1].constant = {3};
       b.entry = kzobj::Entry{0, 0, 2};
       put(w, "a.obj", a);
       put(w, "b.obj", b);
     },
     {"-XPLNK", "-cpu", "QC44010", "a.obj", "b.obj"},
     2},
    {"refused_inputs",
     [](const fs::path& w) {
       // The modules differ from a plain object in one field apiece, so a message can be traced to
       // one cause. The fourth argument, "missing", has no file at all. The names are given
       // without a suffix.
       Module kz80 = object_with_code("kz80");
       kz80.cpu = "KZ80";
       Module tag = object_with_code("tag");
       tag.units[0].tool_tag = "Z_VA20";
       Module family = object_with_code("family");
       family.cpu = "KZCOM";
       put(w, "kz80.obj", kz80);
       put(w, "tag.obj", tag);
       put(w, "family.obj", family);
     },
     {"-XPLNK", "-cpu", "QC44010", "kz80", "tag", "family", "missing"},
     2},
    {"library_passes",
     [](const fs::path& w) {
       // The order of the libraries is the point here. main needs _a, which is in two.lib, and
       // that member needs _b from one.lib, which was named earlier, so a single pass from left to
       // right would not find it. Nothing refers to _x in idle.lib, and "gone" is not created.
       Module main = object_with_code("main");
       main.units[0].refer("_a");
       put(w, "main.obj", main);
       Module ma = object_with_code("m_a"), mb = object_with_code("m_b"), mx = object_with_code("m_x");
       ma.units[0].define("_a", 0, 0).refer("_b");
       mb.units[0].define("_b", 0, 0);
       mx.units[0].define("_x", 0, 0);
       fs::create_directories(w / "libs");
       ASSERT_TRUE(kzobj::write_library_file((w / "libs/one.lib").string(), kzobj::members({mb})));
       ASSERT_TRUE(kzobj::write_library_file((w / "libs/two.lib").string(), kzobj::members({ma})));
       ASSERT_TRUE(kzobj::write_library_file((w / "libs/idle.lib").string(), kzobj::members({mx})));
     },
     {"-XPLNK", "-cpu", "QC44010", "-w", "2", "main", "-L", "libs", "-l", "one,two,idle,gone"},
     2},
    {"placement_checks",
     [](const fs::path& w) {
       Module a = object_with_code("a", 0x10);
       kzobj::Unit& u = a.units[0];
       u.section("D", kzobj::kData, 8, 4).init = 1;
       // Both absolute sections lie outside the areas of QC44010 that the work file tests show,
       // 0x1000 to 0xfffff and 0x400000 to 0x403fff: 0x8 is below the first and 0x500000 above the
       // second. The expected status is still 0.
       u.absolute("A", kzobj::kCode, 0x8, 4);
       u.absolute("ONE", kzobj::kConst, 0x500000, 1);
       put(w, "a.obj", a);
     },
     {"-XPLNK", "-cpu", "QC44010", "-check_locate", "-check_section", "a.obj"},
     0},
    {"best_fit_full_area",
     [](const fs::path& w) {
       Module a = object_with_code("a");
       // X takes 0x1000 + 0x100 - 1 = 0x10FF, exactly the area R=0x1000/0x10FF given in the
       // arguments. That leaves no byte for the 4 bytes of P, which -sc sends to R.
       a.units[0].absolute("X", kzobj::kCode, 0x1000, 0x100);
       put(w, "a.obj", a);
     },
     {"-XPLNK", "-Xset_rora", "-cpu", "QC44010", "-AL", "1", "-ro", "R=0x1000/0x10FF", "-sc", "P=R", "a.obj"},
     2},
};

void PrintTo(const Scenario& c, std::ostream* os) { *os << c.name; }

class LinkScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(LinkScenario, MessagesAndStatus) {
  const Scenario& c = GetParam();
  Scratch s(c.name);
  c.make(s.work);
  std::vector<std::string> before = listing(s.work);
  RunResult r = run(s, c.args);
  EXPECT_EQ(r.out, golden(c.name, s));
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(without_new_load_module(listing(s.work), before, r.status), before);
  EXPECT_EQ(listing(s.tmp), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Objlink, LinkScenario, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& i) { return std::string(i.param.name); });

// ---- The pre-linker call ----------------------------------------------------------------

TEST(Prelinker, GetsTheInputListAsArguments) {
  Scratch s("prelink list");  // blanks in the tool root and in TMP
  write_object(s.work / "a b.obj");
  write_object(s.work / "z.obj");
  // "z" follows the value of -l and is still an input, because a blank without a comma ends the
  // library list. Neither library file exists, yet the link succeeds.
  RunResult r = run(s, {"-cpu", "QC44010", "a b.obj", "-l", "m.lib,sys lib", "z", "-L", "libdir"});
  EXPECT_EQ(r.status, 0);
  Record rec = recorded(s);
  ASSERT_EQ(rec.args.size(), 3u);
  EXPECT_EQ(rec.args[0], (s.root / "bin/prelinker").string());
  EXPECT_EQ(rec.args[1], "-f");
  fs::path list = rec.args[2];
  EXPECT_EQ(list.parent_path(), s.tmp);
  // The name is "__" and six more characters, 8 in all.
  EXPECT_EQ(list.filename().string().substr(0, 2), "__");
  EXPECT_EQ(list.filename().string().size(), 8u);
  EXPECT_FALSE(fs::exists(list));  // removed at the end
  // Inputs come first, then the libraries, one quoted name to a line. Missing suffixes are filled
  // in: z becomes z.obj and "sys lib" becomes "sys lib.lib". The folder given with -L does not
  // appear.
  EXPECT_EQ(rec.list, "\"a b.obj\"\n\"z.obj\"\n\"m.lib\"\n\"sys lib.lib\"\n");
}

TEST(Prelinker, ListFileGoesToTheCurrentFolderWithoutTmp) {
  Scratch s("prelink_no_tmp");
  write_object(s.work / "a.obj");
  RunResult r = run(s, {"-cpu", "QC44010", "a.obj"}, {"TMP", "KVTOOL=" + s.root.string() + "/"});
  EXPECT_EQ(r.status, 0);
  Record rec = recorded(s);
  ASSERT_EQ(rec.args.size(), 3u);
  EXPECT_EQ(rec.args[0], s.root.string() + "/bin/prelinker");  // one '/' after a root that ends in one
  EXPECT_EQ(rec.args[2].substr(0, 4), "./__");
  EXPECT_EQ(rec.list, "\"a.obj\"\n");
  // Without TMP the work files go to the current folder, so this listing also proves that they
  // were removed. The new load module is expected here by name.
  EXPECT_EQ(listing(s.work), (std::vector<std::string>{"a.abs", "a.obj"}));
}

TEST(Prelinker, SuccessDoesNotHideAnEarlierError) {
  Scratch s("prelink_keeps_error");
  write_object(s.work / "a.obj");
  RunResult r = run(s, {"-cpu", "QC44010", "-pw", "2000", "a.obj"});
  // 2000 is out of range for -pw and sets status 2. The pre-linker still runs and reports success,
  // which must not lower the status.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("E9026L"), std::string::npos);
  EXPECT_NE(r.out.find("PRELINKER COMPLETED FOUND NO ERROR"), std::string::npos);
}

// ---- Work files --------------------------------------------------------------------------

TEST(WorkFiles, KeptAndNamedWithFdi) {
  Scratch s("fdi");
  write_object(s.work / "a.obj");
  RunResult r = run(s, {"-fdi", "-cpu", "QC44010", "-zz", "a.obj"});
  EXPECT_EQ(r.status, 2);
  std::vector<std::string> lines = lines_of(r.out);
  // Eight lines are needed because the checks below index up to lines[7].
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "*** E0941L: Unknown option (-zz)");
  EXPECT_EQ(lines[2], "Linker_internal_V :KORVANE KVTOOL KZ/KZ80 Family VELTRIX Linker V60L07");
  EXPECT_EQ(lines[3], "");
  // The keys are padded to 19 characters with the colon, which is why substr(19) below yields the
  // path.
  const char* keys[] = {"Temp_error_message:", "Temp_error_stack  :", "Temp_option_file  :", "Temp_loadmodule   :"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[4 + i].rfind(keys[i], 0), 0u) << lines[4 + i];
  // The message copy and the option record stay in TMP: every message line
  // printed, and the options as processed.
  fs::path copy = lines[4].substr(19), options = lines[6].substr(19);
  EXPECT_EQ(copy.parent_path(), s.tmp);
  // The copy holds the message alone; the version line and the Temp_ lines are printed but not
  // copied.
  EXPECT_EQ(read_file(copy), "*** E0941L: Unknown option (-zz)\n");
  // The CPU's areas follow as the options they turn into.
  EXPECT_EQ(read_file(options), "-fdi\n-cpu QC44010\n-zz\n-ro _ROM_1_=0x1000/0xfffff\n-ra _RAM_1_=0x400000/0x403fff\n");
  fs::path temp_module = lines[7].substr(19);
  // Joined with work because the printed name may be relative to objlink's current folder, which
  // is not the folder of this test. The file is still there although the run ended with status 2.
  EXPECT_TRUE(fs::exists(s.work / temp_module));
  EXPECT_FALSE(listing(s.tmp).empty());
}

TEST(WorkFiles, DefaultOptionFileIsRecordedAsAnOptionFile) {
  Scratch s("record_default_file");
  write_object(s.work / "a.obj");
  write_file(s.root / kOpt, "-g\n");
  RunResult r = run(s, {"-fdi", "-cpu", "QC44010", "a.obj"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> lines = lines_of(r.out);
  ASSERT_GE(lines.size(), 6u);
  // The option file is at index 5 here and at 6 in the test above, where a message line comes
  // first. Lines read from a file carry "@ " and an empty line closes the file. The default file
  // comes before the command line.
  EXPECT_EQ(read_file(lines[5].substr(19)),
            "-f " + (s.root / kOpt).string() + "\n@ -g\n\n-fdi\n-cpu QC44010\n-ro _ROM_1_=0x1000/0xfffff\n" +
                "-ra _RAM_1_=0x400000/0x403fff\n");
}

// ---- Interruption ------------------------------------------------------------------------

TEST(Interrupt, CtrlCDuringThePrelinkerLeavesNothingBehind) {
  Scratch s("sigint");
  write_object(s.work / "a.obj");
  // An older load module must survive an interrupted link unchanged, so its content is checked at
  // the end as well as its name.
  write_file(s.work / "a.abs", "previous output");
  std::vector<std::string> before = listing(s.work);
  kztest::RunOptions o = run_options(s, {"FAKE_PRELINK_WAIT=60"});
  // Puts objlink in a group of its own, so the signal sent to -pid below reaches it and its child
  // but not the test program.
  o.new_process_group = true;
  pid_t pid = kztest::start(objlink_argv({"-cpu", "QC44010", "-xl", "a.obj"}), o);
  // Must stay ahead of the kill. With pid 0 the signal would go to the test's own group, and with
  // -1 it would go to process 1.
  ASSERT_GT(pid, 0);
  // The fake records its arguments before it sleeps; then objlink waits.
  for (int i = 0; i < 6000 && !fs::exists(s.record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop above gives up after 6000 waits of 10 ms, about 60 seconds; this check turns such a
  // timeout into a clear failure.
  ASSERT_TRUE(fs::exists(s.record));
  // Ctrl-C reaches the whole foreground group: objlink and the pre-linker.
  ASSERT_EQ(kill(-pid, SIGINT), 0);
  kztest::RunResult r = kztest::finish(pid, o);
  EXPECT_EQ(r.status, 3);
  // Compared directly, without taking out a new load module, because a.abs was there before the
  // run.
  EXPECT_EQ(listing(s.work), before);
  EXPECT_EQ(read_file(s.work / "a.abs"), "previous output");
  EXPECT_EQ(listing(s.tmp), std::vector<std::string>{});
  EXPECT_EQ(r.out + r.err, "");
}

}  // namespace
