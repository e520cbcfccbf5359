// A load module built at test time by objasm -g and objlink -g, loaded in
// modes 2 and 2 + 128: both give the same unit and line answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "fake_services.h"
#include "kzdbg/engine.h"
#include "kztest/tool_run.h"
#include "loader/tables.h"
#include "symbols/enumerate.h"

namespace fs = std::filesystem;

namespace {

kztest::RunResult runTool(const std::string& tool, const std::vector<std::string>& args, const fs::path& dir) {
  kztest::RunOptions o;
  o.env = {"TMP=" + dir.string(), "KVLANG=", "OPT604", "LIB604"};
  o.cwd = dir;
  std::vector<std::string> argv = {kztest::tool_path(tool)};
  argv.insert(argv.end(), args.begin(), args.end());
  return kztest::run(argv, o);
}

struct Answer {
  int32_t unit;
  int found;
  std::string file;
  uint32_t line;
  bool operator==(const Answer&) const = default;
};

std::vector<Answer> answers(const fs::path& module, int mode) {
  std::vector<Answer> out;
  std::FILE* f = std::fopen(module.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (!f) return out;
  const int rc = symLoadModule(f, module.c_str(), mode);
  std::fclose(f);
  EXPECT_EQ(rc, 0) << dbgGetErrorCode(0);
  // The linker writes the unit-position table: on demand really reads
  // unit by unit.
  EXPECT_EQ(symIsOnDemand(), (mode & 128) ? 1 : 0);
  for (uint32_t a = 0x2000; a < 0x2020; a += 2) {
    TargetAddress t{a, 0, 0};
    SourcePosition p{};
    Answer x{symGetUnitIndex(symFindUnitByAddress(&t)), symFindLineOfAddress(&p, &t, 1), "", p.line};
    if (p.fileName) x.file = p.fileName;
    out.push_back(x);
  }
  symResetTables();
  return out;
}

TEST(LoadEndToEnd, AssembledAndLinkedModuleGivesTheSameAnswersInBothModes) {
  FakeServices fake;
  const fs::path d = fs::current_path() / "load_e2e";
  fs::remove_all(d);
  fs::create_directories(d);
  std::ofstream(d / "main.asm") << "\t.PROGRAM main\n\t.SECTION P,CODE,ALIGN=2\n\t.IMPORT sub\n"
                                   "start:\tCALL sub\n\tRET\n\t.END start\n";
  std::ofstream(d / "sub.asm") << "\t.PROGRAM sub\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT sub\nsub:\tNOP\n\tRET\n\t.END\n";
  for (const char* src : {"main.asm", "sub.asm"}) {
    kztest::RunResult a = runTool("objasm", {"-cpu", "QC44010", "-g", src}, d);
    ASSERT_EQ(a.status, 0) << a.out << a.err;
  }
  kztest::RunResult r = runTool(
      "objlink", {"-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g", "-o", "out.abs", "-sc", "P=0x2000",
                  "main.obj", "sub.obj"},
      d);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<Answer> whole = answers(d / "out.abs", 2);
  const std::vector<Answer> onDemand = answers(d / "out.abs", 2 + 128);
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(whole, onDemand);
  // main's code comes first, sub's behind it; both have source lines.
  EXPECT_EQ(whole[0].unit, 0);
  EXPECT_EQ(whole[0].file, "main.asm");
  EXPECT_EQ(whole[0].line, 4u);
  bool subSeen = false;
  for (const Answer& a : whole)
    if (a.unit == 1 && a.found && a.file == "sub.asm") subSeen = true;
  EXPECT_TRUE(subSeen);
}

// The public names of a C-like unit (its own debug directives): a global
// variable, a file-local one and a tag. The assembler writes them into the
// unit's symbol index as 1 (external), 2 (static) and 3 (a tag: the debug
// symbol of kind G), the linker carries them over, and the debugger takes
// 3 as a type name; the global alone is listed as a global, without
// loading a unit.
struct Listing {
  std::vector<std::string> globals, typeNames;
  bool operator==(const Listing&) const = default;
};

Listing listing() {
  Listing out;
  SymbolRecord r{};
  SymbolName all{};
  all.isGlobal = 1;
  if (symBeginSymbols(&r, &all) == 0)
    while (symNextSymbol(&r) == 1) out.globals.push_back(r.name);
  if (symBeginTypeNames() == 7)
    while (symNextSymbol(&r) == 1) out.typeNames.push_back(r.name);
  return out;
}

TEST(LoadEndToEnd, PublicNamesOfTheSymbolIndexReadBackByKind) {
  FakeServices fake;
  const fs::path d = fs::current_path() / "load_e2e_publics";
  fs::remove_all(d);
  fs::create_directories(d);
  std::ofstream(d / "m.asm") << "\t._LANGUAGE C_VA20, W, L, F\n"
                                "\t.SECTION D,DATA,ALIGN=4\n\t.EXPORT _count\n"
                                "_count:\t.DATA.W 0\n_hidden:\t.DATA.W 0\n"
                                "\t._BTYPE 4,4\n"
                                "\t._SYMBOL \"count\",V,4,E,\"_count\"\n"
                                "\t._SYMBOL \"hidden\",V,4,S,\"_hidden\"\n"
                                "\t._SYMBOL \"point\",G,4,S\n"
                                "\t.SECTION P,CODE,ALIGN=2\nstart:\tNOP\n\tRET\n\t.END start\n";
  kztest::RunResult a = runTool("objasm", {"-cpu", "QC44010", "-g", "m.asm"}, d);
  ASSERT_EQ(a.status, 0) << a.out << a.err;
  kztest::RunResult r = runTool("objlink", {"-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g", "-o",
                                            "out.abs", "-sc", "P=0x2000,D=0x8000", "m.obj"},
                                d);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string module = (d / "out.abs").string();

  std::FILE* f = std::fopen(module.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(symLoadModule(f, module.c_str(), 2 + 128), 0) << dbgGetErrorCode(0);
  std::fclose(f);
  ASSERT_EQ(symIsOnDemand(), 1);
  const LoadModule* lm = g_loadModule;
  std::vector<std::pair<std::string, int>> publics;
  for (uint32_t i = 0; i < lm->units[0].unitPublicCount; ++i)
    publics.push_back({publicName(&lm->units[0].unitPublics[i]), lm->units[0].unitPublics[i].kind});
  EXPECT_EQ(publics, (std::vector<std::pair<std::string, int>>{{"count", 1}, {"hidden", 2}}));
  EXPECT_EQ(lm->typeNameCount, 1u);
  EXPECT_EQ(lm->globalSymbolCount, 1u);
  const Listing onDemand = listing();
  EXPECT_EQ(symGetUnitState(0), 0);  // listing loaded nothing
  symResetTables();

  f = std::fopen(module.c_str(), "rb");
  ASSERT_EQ(symLoadModule(f, module.c_str(), 2), 0) << dbgGetErrorCode(0);
  std::fclose(f);
  const Listing whole = listing();
  symResetTables();
  EXPECT_EQ(whole.globals, std::vector<std::string>{"count"});
  EXPECT_EQ(whole.typeNames, std::vector<std::string>{"point"});
  EXPECT_EQ(onDemand, whole);
}

}  // namespace
