// ccdrive: option handlers and their messages, the tools' option lists, and
// whole runs over fake tools (statuses, skipped link, stop event, clean-up).
#include "kzdrv/ccdrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "kzsys/event.h"
#include "kzsys/process.h"
#include "kztest/tool_run.h"
#include "test_util.h"

namespace fs = std::filesystem;
using drvtest::aid;
using drvtest::slurp;
using drvtest::spit;
using drvtest::tool_root;

namespace {

// Reads options into a driver; returns the status a message ended it with
// (-1 when none did) and the messages printed.
int read(kzdrv::Driver& d, std::vector<std::string> args, std::string& msgs) {
  std::FILE* out = std::tmpfile();
  d = kzdrv::Driver(out);
  args.insert(args.begin(), "ccdrive");
  int status = -1;
  try {
    d.read_options(args, "");
  } catch (const kzdrv::DriverExit& e) {
    status = e.status;
  }
  std::rewind(out);
  msgs.clear();
  char buf[512];
  while (std::fgets(buf, sizeof buf, out)) msgs += buf;
  std::fclose(out);
  return status;
}

bool has(const std::vector<std::string>& v, const std::string& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

TEST(CcdriveOptions, HandlersAndMessages) {
  using S = kzdrv::DriverSettings;
  struct Case {
    std::vector<std::string> args;
    int status;           // -1: no message ended the run
    std::string message;  // expected message line (empty: none)
    bool (*check)(const S&);
  };
  const Case cases[] = {
      {{"-s", "CODE=MYCODE"}, -1, "", [](const S& s) { return s.sections == std::vector<std::string>{"CODE(MYCODE,CODE)"}; }},
      {{"-s", "INIT=V,DATA,0x100"}, -1, "", [](const S& s) { return s.sections == std::vector<std::string>{"INIT(V,DATA,0x100)"}; }},
      {{"-s", "CONST=K,,12"}, -1, "", [](const S& s) { return s.sections == std::vector<std::string>{"CONST(K,CONST,12)"}; }},
      {{"-s", "INIT=V,DATA,0x1G0"}, 3, "*** F9010D : illegal section specification (0x1G0)\n", nullptr},
      {{"-s", "BSS=V"}, 3, "*** F9010D : illegal section specification (BSS)\n", nullptr},
      {{"-s", "DATA=1x"}, 3, "*** F9010D : illegal section specification (1x)\n", nullptr},
      {{"-s", "DATA=V,HEAP"}, 3, "*** F9010D : illegal section specification (HEAP)\n", nullptr},
      {{"-T", "A,-x,-y"}, -1, "", [](const S& s) { return s.extras[3] == std::vector<std::string>{"-x", "-y"}; }},
      {{"-T", "Q,-x"}, 3, "*** F9011D : illegal tool-item (Q,-x)\n", nullptr},
      {{"-T", "A,-x", "-XT", "a"}, -1, "", [](const S& s) { return s.extras[3].empty(); }},
      {{"-Y", "S,/opt/s"}, -1, "", [](const S& s) { return s.tooldir[2] == "/opt/s"; }},
      {{"-@Z", "A,x.s,y.s"}, -1, "", [](const S& s) { return s.sources.size() == 2 && s.sources[1].second == kzdrv::kSrcAsm; }},
      {{"-@Z", "Q,x"}, 3, "*** F9011D : illegal tool-item (Q,x)\n", nullptr},
      {{"-INF", "stack=s.stk"}, -1, "", [](const S& s) { return s.stack && s.stack_name == "s.stk"; }},
      {{"-INF", "LIST", "-INF", "nolist"}, -1, "", [](const S& s) { return !s.list; }},
      {{"-INFsrcin"}, -1, "", [](const S& s) { return s.srcin && !s.lineno; }},
      {{"-INF", "foo"}, 3, "*** F9004D : illegal sub-option (foo)\n", nullptr},
      {{"-O", "9"}, 3, "*** F9003D : illegal vaule (-O 9)\n", nullptr},
      {{"-wx"}, 3, "*** F9003D : illegal vaule (-wx)\n", nullptr},
      {{"-K", "BOGUS"}, 3, "*** F9004D : illegal sub-option (-K BOGUS)\n", nullptr},
      {{"-nosuch"}, 3, "*** F9002D : illegal option-name (-nosuch)\n", nullptr},
      {{"a.txt"}, 3, "*** F9013D : illegal source file name (a.txt)\n", nullptr},
      {{"-K", "SPEED"}, -1, "", [](const S& s) { return s.level == 4 && !s.size && s.align == 9; }},
      {{"-cpu", "qc4472"}, -1, "", [](const S& s) { return s.cpu == "QC4472"; }},
      {{"a.c", "b.CPP", "a.c"}, -1, "", [](const S& s) { return s.sources.size() == 3 && s.kinds.at("b.CPP") == kzdrv::kSrcCpp; }},
      {{"-D", "X=1", "-D", "Y"}, -1, "", [](const S& s) { return s.defines == std::vector<std::string>{"X=1", "Y"}; }},
  };
  for (const Case& c : cases) {
    kzdrv::Driver d;
    std::string msgs;
    const int st = read(d, c.args, msgs);
    const std::string what = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(st, c.status) << what;
    EXPECT_EQ(msgs, c.message) << what;
    if (c.check) {
      EXPECT_TRUE(c.check(d.s)) << what;
    }
  }
}

TEST(CcdriveOptions, ErrorOutputFileTakesTheMessages) {
  spit("err.txt", "old\n");
  kzdrv::Driver d;
  std::string msgs;
  EXPECT_EQ(read(d, {"-@error_output", "err.txt", "-nosuch"}, msgs), 3);
  EXPECT_EQ(msgs, "");
  EXPECT_EQ(slurp("err.txt"), "*** F9002D : illegal option-name (-nosuch)\n");
}

// Tool lists after the level defaults, for a few option sets.
TEST(CcdriveToolLists, LevelsAndChips) {
  struct Case {
    std::vector<std::string> args;
    int core;
    std::vector<std::string> back_has, back_lacks, asmopt_has, asmopt_lacks;
    bool asmopt_default;
  };
  const Case cases[] = {
      {{}, 4, {"-O", "-K3", "-zmpa=Ano_code_hoisting", "-Kloopcond", "-Knounroll", "-zbe=604save_fp_rp"}, {}, {"-Wz,m62n254o180", "-size"}, {}, true},
      {{"-@O0"}, 4, {}, {"-O", "-zbe=604save_fp_rp"}, {}, {"-Wz,m62n254o180"}, false},
      {{"-K", "SPEED"}, 4, {"-K4", "-zbe=sac", "-zbe=sad", "-zbe=604align4"}, {}, {"-align func4"}, {"-size"}, false},
      {{"-cpu", "QC4472"}, 4, {"-zbe=604div"}, {}, {}, {}, true},
      {{"-O", "2", "-K", "KERNIVA"}, 5, {"-zbe=604insert_nop_for_kz80"}, {"-zbe=604kerniva_nop_insert"}, {"-Wz,p16"}, {}, false},
  };
  for (const Case& c : cases) {
    kzdrv::Driver d;
    std::string msgs;
    ASSERT_EQ(read(d, c.args, msgs), -1);
    d.set_core_kind(c.core);
    d.apply_level_defaults();
    if (d.s.schedule == -1) d.s.schedule = d.s.level > 0 ? 1 : 0;
    d.build_tool_lists();
    const std::string what = c.args.empty() ? "(none)" : c.args.back();
    EXPECT_EQ(d.asmopt_default_mode, c.asmopt_default) << what;
    for (const auto& x : c.back_has) EXPECT_TRUE(has(d.list[1], x)) << what << " " << x;
    for (const auto& x : c.back_lacks) EXPECT_FALSE(has(d.list[1], x)) << what << " " << x;
    for (const auto& x : c.asmopt_has) EXPECT_TRUE(has(d.list[2], x)) << what << " " << x;
    for (const auto& x : c.asmopt_lacks) EXPECT_FALSE(has(d.list[2], x)) << what << " " << x;
  }
  // @O0 puts "--no_inlining" twice into the front-end list.
  kzdrv::Driver d;
  std::string msgs;
  ASSERT_EQ(read(d, {"-@O0"}, msgs), -1);
  d.set_core_kind(4);
  d.apply_level_defaults();
  d.build_tool_lists();
  EXPECT_EQ(std::count(d.list[0].begin(), d.list[0].end(), "--no_inlining"), 2);
}

// Whole runs of the built ccdrive over a scratch tool root whose tools are
// the fake tool.
class CcdriveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::absolute(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "root/lib/604");
    fs::create_directories(dir / "root/bin");
    fs::create_directories(dir / "tmp");
    for (const char* t : {"lib/604/cccore", "lib/604/asmopt", "bin/objasm", "bin/objlink"})
      fs::create_symlink(aid("fake_tool"), dir / "root" / t);
    fs::copy_file(tool_root() / "lib/604/604.csv", dir / "root/lib/604/604.csv");
    spit(dir / "a.c", "int a;\n");
    spit(dir / "b.c", "int b;\n");
  }
  int run(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), (tool_root() / "bin/ccdrive").string());
    kzsys::ProcessOptions po;
    po.cwd = dir.string();
    po.env = {"KVTOOL=" + (dir / "root/").string(), "TMP=" + (dir / "tmp").string(),
              "FAKE_LOG=" + (dir / "log").string(), "OPT604", "LIB604", "INC604", "FAKE_FAIL",
              "FAKE_STOP"};
    po.env.insert(po.env.end(), env.begin(), env.end());
    return kzsys::run_process(args, po);
  }
  // The tools in the order they ran.
  std::string tools() {
    std::string out;
    std::string log = slurp(dir / "log");
    for (size_t p = 0; (p = log.find("== ", p)) != std::string::npos; p += 3)
      out += log.substr(p + 3, log.find('\n', p) - p - 3) + " ";
    return out;
  }
  bool tmp_empty() { return fs::is_empty(dir / "tmp"); }
  fs::path dir;
};

TEST_F(CcdriveRun, CompilesAndLinksEverySource) {
  EXPECT_EQ(run({"-cpu", "QC44010", "a.c", "b.c"}), 0);
  EXPECT_EQ(tools(), "cccore asmopt objasm cccore asmopt objasm objlink ");
  EXPECT_TRUE(fs::exists(dir / "a.abs"));
  EXPECT_TRUE(tmp_empty());
}

TEST_F(CcdriveRun, ToolStatuses) {
  struct Case {
    std::string fail;
    int status;
    std::string tools;
  };
  const Case cases[] = {
      // An error in one source: the other is still built, nothing is linked.
      {"FAKE_FAIL=cccore:a.c:2", 2, "cccore cccore asmopt objasm "},
      // A fatal status stops at once.
      {"FAKE_FAIL=cccore:a.c:3", 3, "cccore "},
      // asmopt's failure status counts as an error.
      {"FAKE_FAIL=asmopt:-wF:16", 2, "cccore asmopt cccore asmopt "},
      // Warnings count only with -cwno.
      {"FAKE_FAIL=objlink:-cpu:1", 0, "cccore asmopt objasm cccore asmopt objasm objlink "},
  };
  for (const Case& c : cases) {
    fs::remove(dir / "log");
    EXPECT_EQ(run({"-cpu", "QC44010", "a.c", "b.c"}, {c.fail}), c.status) << c.fail;
    EXPECT_EQ(tools(), c.tools) << c.fail;
    EXPECT_TRUE(tmp_empty()) << c.fail;
  }
  fs::remove(dir / "log");
  EXPECT_EQ(run({"-cwno", "-cpu", "QC44010", "a.c"}, {"FAKE_FAIL=objlink:-cpu:1"}), 1);
}

TEST_F(CcdriveRun, StopEventEndsTheRunWithThreeAfterCleanUp) {
  const std::string name = "kzdrv-test-ccdrive-stop";
  auto ev = kzsys::NamedEvent::create(name, false);
  ASSERT_TRUE(ev);
  ev->reset();
  EXPECT_EQ(run({"$$$" + name, "-cpu", "QC44010", "a.c", "b.c"}, {"FAKE_STOP=cccore:" + name}), 3);
  EXPECT_EQ(tools(), "cccore ");
  EXPECT_TRUE(tmp_empty());
}

TEST_F(CcdriveRun, StartUpMessages) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{}, 0},
      {{"a.c"}, 2},                         // no -cpu
      {{"-cpu", "NOSUCHCHIP", "a.c"}, 2},   // chip in no file
      {{"-T", "Q,x", "a.c"}, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.args), c.status);
  EXPECT_TRUE(tmp_empty());
}

// The option files ccdrive hands to each tool, compared whole with golden
// files; the scratch folder and the work folder's unique name are replaced
// by fixed texts. KZ_UPDATE_GOLDEN=1 rewrites the golden files.
TEST_F(CcdriveRun, ToolOptionFilesMatchTheirGoldenFiles) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"default", {"-cpu", "QC44010", "a.c"}},
      {"debug_level2", {"-cpu", "QC44010", "-O", "2", "-g", "a.c"}},
      {"no_optimisation", {"-cpu", "QC44010", "-@O0", "a.c"}},
      {"speed_two_sources", {"-cpu", "QC44101", "-K", "SPEED", "a.c", "b.c"}},
      {"kz80_core", {"-cpu", "QC44810", "a.c"}},
  };
  const bool update = !drvtest::env_or_empty("KZ_UPDATE_GOLDEN").empty();
  for (const Case& c : cases) {
    fs::remove(dir / "log");
    ASSERT_EQ(run(c.args), 0) << c.name;
    std::string log = slurp(dir / "log");
    const std::string here = dir.string();
    for (size_t p; (p = log.find(here)) != std::string::npos;) log.replace(p, here.size(), "<DIR>");
    // The work folder is "qcc" and six unique characters made by mkdtemp.
    for (size_t p = 0; (p = log.find("/qcc", p)) != std::string::npos; p += 4) {
      if (p + 10 < log.size() && log[p + 10] == '/') log.replace(p + 1, 9, "<WORK>");
    }
    const fs::path golden = drvtest::data(std::string("optfiles/") + c.name + ".txt");
    if (update) {
      fs::create_directories(golden.parent_path());
      spit(golden, log);
    }
    EXPECT_EQ(log, slurp(golden)) << c.name;
  }
}

// Whole runs over the real assembler and linker of the tool root.
class CcdriveRealTools : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::absolute(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "tmp");
    spit(dir / "vect.asm",
         "\t.PROGRAM vect\n\t.SECTION VECT,DATA,ALIGN=4\n\t.IMPORT start\n\t.WORD start\n\t.END\n");
    spit(dir / "a.asm",
         "\t.PROGRAM a\n\t.SECTION P,CODE,ALIGN=2\n\t.IMPORT f\n\t.EXPORT start\n"
         "start:\tCALL f\nstop:\tBRA stop\n\t.END start\n");
    spit(dir / "b.asm", "\t.PROGRAM b\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT f\nf:\tRET\n\t.END\n");
  }
  // Runs ccdrive; what it printed is kept in said.
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), (tool_root() / "bin/ccdrive").string());
    kztest::RunOptions o;
    o.cwd = dir;
    o.env = {"KVTOOL=" + tool_root().string(), "TMP=" + (dir / "tmp").string(), "OPT604", "LIB604", "INC604"};
    const kztest::RunResult r = kztest::run(args, o);
    said = r.out + r.err;
    return r.status;
  }
  std::string dump(const char* file) {
    kztest::RunOptions o;
    o.cwd = dir;
    const kztest::RunResult r = kztest::run({aid("omfdump").string(), file}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  fs::path dir;
  std::string said;
};

TEST_F(CcdriveRealTools, AssemblesAndLinksWithAStartUpObject) {
  ASSERT_EQ(run({"-cpu", "QC44010", "-c", "vect.asm"}), 0) << said;
  ASSERT_TRUE(fs::exists(dir / "vect.obj"));
  ASSERT_EQ(run({"-cpu", "QC44010", "-startup", "vect.obj", "-sc", "VECT=0,P=0x1000", "a.asm", "b.asm"}), 0)
      << said;
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  // The output is named after the first source; the start-up's vector holds
  // the entry's address.
  const std::string d = dump("a.abs");
  const size_t vect = d.find("address 0x00000000 count 4\n    0000: 00 00 10 00\n");
  EXPECT_NE(vect, std::string::npos) << d;
}

TEST_F(CcdriveRealTools, AnAssemblyErrorSkipsTheLink) {
  spit(dir / "b.asm", "\t.PROGRAM b\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT f\nf:\tNOSUCH R1\n\t.END\n");
  EXPECT_EQ(run({"-cpu", "QC44010", "-c", "vect.asm"}), 0);
  EXPECT_EQ(run({"-cpu", "QC44010", "-startup", "vect.obj", "a.asm", "b.asm"}), 2) << said;
  EXPECT_FALSE(fs::exists(dir / "a.abs"));
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// The real optimiser between the fake compiler proper and the real
// assembler: the compiler's assembly goes through asmopt into an object.
TEST_F(CcdriveRealTools, TheOptimiserRunsBetweenCompilerAndAssembler) {
  // A tool root whose compiler proper is the fake and whose other tools are
  // the built ones.
  const fs::path root = dir / "root";
  fs::create_directories(root / "bin");
  fs::create_directories(root / "lib/604");
  for (const auto& e : fs::directory_iterator(tool_root() / "lib"))
    if (e.path().filename() != "604") fs::create_symlink(e.path(), root / "lib" / e.path().filename());
  for (const auto& e : fs::directory_iterator(tool_root() / "lib/604"))
    fs::create_symlink(e.path(), root / "lib/604" / e.path().filename());
  fs::create_symlink(aid("fake_tool"), root / "lib/604/cccore");
  for (const char* t : {"objasm", "objlink"}) fs::create_symlink(tool_root() / "bin" / t, root / "bin" / t);
  spit(dir / "c.c", "int pick(int);\n");
  spit(dir / "compiled.asm",
       "\t.PROGRAM\tc\n\t.SECTION\tP,CODE,ALIGN=2\n\t.EXPORT\t_f\n"
       ";-------begin of function _f\n_f:\n; line 1\n\tLDI:8\t#0, R4\nL_1:\n\tADD\t#1, R4\n"
       "\tCMP\t#10, R4\n\tBNE\tL_1\nL_2:\n\tRET\n\t.END\n");
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"KVTOOL=" + root.string() + "/", "TMP=" + (dir / "tmp").string(), "OPT604", "LIB604", "INC604",
           "FAKE_CC_OUTPUT=" + (dir / "compiled.asm").string(), "FAKE_LOG=" + (dir / "log").string()};
  kztest::RunResult r =
      kztest::run({(tool_root() / "bin/ccdrive").string(), "-cpu", "QC44010", "-c", "c.c"}, o);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(dir / "c.obj"));
  EXPECT_NE(dump("c.obj").find("_f"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  // With -S the optimiser's output is the result: comments gone (-C), the
  // unreferenced L_2 dropped.
  r = kztest::run({(tool_root() / "bin/ccdrive").string(), "-cpu", "QC44010", "-S", "c.c"}, o);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(slurp(dir / "c.asm"),
            "\t.PROGRAM\tc\n\t.SECTION\tP,CODE,ALIGN=2\n\t.EXPORT\t_f\n_f:\n\tLDI:8\t#0, R4\nL_1:\n\tADD\t#1, R4\n"
            "\tCMP\t#10, R4\n\tBNE\tL_1\n\tRET\n\t.END\n");
}

}  // namespace
