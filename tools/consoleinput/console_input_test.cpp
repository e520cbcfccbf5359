// Every console program of the tool root on bad input, from outside: a
// folder given as the input, a missing input, an empty one, one of random
// bytes, an output in a folder that does not exist, and -help (--help).
// A refusal names the file, ends with a non-zero status and leaves no file
// behind; an input the program takes (an empty source) may succeed; no run
// ends on a signal; -help prints the usage on standard output with status
// 0 where the program's options give it no other meaning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "kztest/tool_run.h"

namespace {

namespace fs = std::filesystem;

fs::path tool_root() { return fs::path(kztest::env_or_empty("KVTOOL")); }

// How a program is run: IN and OUT stand for the input and output paths.
struct Program {
  const char* name;
  const char* where;  // "bin", "lib/604" or "aids"
  const char* ext;    // of the input
  std::vector<std::string> args;
  const char* valid;  // a good input for the missing output folder ("" none)
  bool usage;         // -help prints the usage with status 0
  const char* left;   // a file a failed run leaves by its own rules ("" none)
};

// Good inputs, made once by the tool chain itself.
struct Fixtures {
  fs::path dir;
  void Make() {
    dir = fs::absolute("console_input_fixtures");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "good.asm") << "\t.SECTION P,CODE,ALIGN=4\nstart:\tNOP\n\t.END\n";
    Tool("objasm", {"-cpu", "QC44010", "good.asm"});
    Tool("objlink", {"-cpu", "QC44010", "-o", "good.abs", "-sc", "P=0x1000", "good.obj"});
    Tool("objtosrec", {"good.abs"});
    Tool("objtohex", {"good.abs"});
    std::ofstream(dir / "good.src") << "\tNOP\n";
    std::ofstream(dir / "good.prc") << "SHOW REGISTER PC\n";
  }
  void Tool(const std::string& name, std::vector<std::string> args) const {
    kztest::RunOptions o;
    o.cwd = dir;
    args.insert(args.begin(), (tool_root() / "bin" / name).string());
    ASSERT_EQ(kztest::run(args, o).status, 0) << name;
  }
};

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

class ConsoleInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fixtures.Make(); }
  static Fixtures fixtures;
};
Fixtures ConsoleInput::fixtures;

const std::vector<Program>& programs() {
  static const std::vector<Program> list = {
      {"objasm", "bin", "asm", {"-cpu", "QC44010", "-o", "OUT", "IN"}, "good.asm", false, ""},
      // A link's list file records the failed link.
      {"objlink", "bin", "obj", {"-cpu", "QC44010", "-o", "OUT", "IN"}, "good.obj", true, ".mp1"},
      {"objlib", "bin", "obj", {"-cpu", "QC44010", "OUT", "-a", "IN"}, "good.obj", true, ""},
      {"ccdrive", "bin", "asm", {"-cpu", "QC44010", "-o", "OUT", "IN"}, "", true, ""},
      {"prelinker", "bin", "obj", {"IN"}, "", true, ""},
      {"runcon", "bin", "", {"./IN"}, "", false, ""},
      {"objtohex", "bin", "abs", {"-o", "OUT", "IN"}, "good.abs", true, ""},
      {"objtosrec", "bin", "abs", {"-o", "OUT", "IN"}, "good.abs", true, ""},
      {"objtoihex", "bin", "abs", {"-o", "OUT", "IN"}, "good.abs", true, ""},
      {"objtoehex", "bin", "abs", {"-o", "OUT", "IN"}, "good.abs", true, ""},
      {"srectoihex", "bin", "mhx", {"-o", "OUT", "IN"}, "good.mhx", true, ""},
      {"srectoehex", "bin", "mhx", {"-o", "OUT", "IN"}, "good.mhx", true, ""},
      {"ihextosrec", "bin", "hex", {"-o", "OUT", "IN"}, "", true, ""},
      {"ehextosrec", "bin", "hex", {"-o", "OUT", "IN"}, "", true, ""},
      {"hexadjust", "bin", "hex", {"-o", "OUT", "IN", "-ran", "0x1000,0x1003"}, "good.hex", true, ""},
      {"srecadjust", "bin", "mhx", {"-o", "OUT", "IN", "-ran", "0x1000,0x1003"}, "good.mhx", true, ""},
      {"hextobin", "bin", "hex", {"-o", "OUT", "IN", "-ran", "0x1000,0x1003"}, "good.hex", true, ""},
      {"srectobin", "bin", "mhx", {"-o", "OUT", "IN", "-ran", "0x1000,0x1003"}, "good.mhx", true, ""},
      {"asmopt", "lib/604", "src", {"-o", "OUT", "IN"}, "good.src", false, ""},
      {"anadrive", "bin", "c", {"IN"}, "", false, ""},
      {"flowscan", "lib/604", "q", {"-i", "IN", "-o", "OUT"}, "", true, ""},
      {"stackcalc", "bin", "stk", {"IN"}, "", true, ""},
      {"dbgcli", "aids", "prc", {"-cpu", "QC44010", "IN"}, "", true, ""},
  };
  return list;
}

std::string path_of(const Program& p) {
  if (std::string(p.where) == "aids") return kztest::aid_path(p.name);
  return (tool_root() / p.where / p.name).string();
}

TEST_F(ConsoleInput, BadInputIsRefusedWithAMessage) {
  enum Case { kFolder, kMissing, kEmpty, kRandom, kNoFolder };
  const char* const case_names[] = {"folder", "missing", "empty", "random", "no_output_folder"};
  std::string noise;
  uint32_t seed = 12345;
  for (int i = 0; i < 3000; ++i) noise += char((seed = seed * 1103515245u + 12345u) >> 16);
  for (const Program& p : programs()) {
    for (int c = kFolder; c <= kNoFolder; ++c) {
      SCOPED_TRACE(std::string(p.name) + " " + case_names[c]);
      if (c == kNoFolder && !*p.valid) continue;
      const fs::path dir = fs::absolute(fs::path("console_input") / p.name / case_names[c]);
      fs::remove_all(dir);
      fs::create_directories(dir);
      const std::string ext = *p.ext ? std::string(".") + p.ext : std::string();
      std::string in = "in" + ext, out = "out.o";
      switch (c) {
        case kFolder: fs::create_directory(dir / in); break;
        case kMissing: in = "gone" + ext; break;
        case kEmpty: std::ofstream(dir / in); break;
        case kRandom: std::ofstream(dir / in, std::ios::binary) << noise; break;
        case kNoFolder:
          in = p.valid;
          fs::copy_file(fixtures.dir / in, dir / in);
          out = "nowhere/x.o";
          break;
      }
      std::vector<std::string> argv = {path_of(p)};
      for (std::string a : p.args) {
        for (size_t at; (at = a.find("IN")) != std::string::npos;) a.replace(at, 2, in);
        for (size_t at; (at = a.find("OUT")) != std::string::npos;) a.replace(at, 3, out);
        argv.push_back(a);
      }
      const std::set<std::string> before = names_in(dir);
      kztest::RunOptions o;
      o.cwd = dir;
      o.in_file = "/dev/null";
      o.env = {"KVLANG=", "TMP=" + dir.string()};
      const kztest::RunResult r = kztest::run(argv, o);
      ASSERT_GE(r.status, 0) << "ended by a signal\n" << r.out << r.err;
      std::set<std::string> made;
      for (const std::string& n : names_in(dir))
        if (!before.count(n) && !(*p.left && n.size() > std::string(p.left).size() &&
                                  n.compare(n.size() - std::string(p.left).size(), std::string::npos, p.left) == 0))
          made.insert(n);
      // An empty or random input a program takes is its own business.
      if ((c == kEmpty || c == kRandom) && r.status == 0) continue;
      EXPECT_NE(r.status, 0) << r.out << r.err;
      EXPECT_FALSE((r.out + r.err).empty()) << "no message";
      const std::string named = c == kNoFolder ? std::string("x.o") : in;
      if (c != kEmpty && c != kRandom) {
        EXPECT_NE((r.out + r.err).find(named), std::string::npos) << "the message does not name " << named << "\n"
                                                                  << r.out << r.err;
      }
      EXPECT_TRUE(made.empty()) << "left " << *made.begin() << "\n" << r.out << r.err;
    }
  }
}

TEST_F(ConsoleInput, HelpPrintsTheUsage) {
  std::vector<Program> all = programs();
  // The window programs answer -help before any window or box, on an
  // empty registry, and write nothing there (a box would wait for ever).
  for (const char* gui : {"boardprog", "lanset", "anaview", "benchshell", "chkview", "ramlens", "vermgr"})
    all.push_back({gui, "bin", "", {}, "", true, ""});
  for (const Program& p : all) {
    for (const char* help : {"-help", "--help"}) {
      SCOPED_TRACE(std::string(p.name) + " " + help);
      const fs::path dir = fs::absolute(fs::path("console_help") / p.name);
      const fs::path registry = dir / "registry";
      fs::remove_all(registry);
      fs::create_directories(registry);
      kztest::RunOptions o;
      o.cwd = dir;
      o.in_file = "/dev/null";
      o.env = {"KVLANG=", "QT_QPA_PLATFORM=offscreen", "KZSUITE_REGISTRY=" + registry.string()};
      const kztest::RunResult r = kztest::run({path_of(p), help}, o);
      ASSERT_GE(r.status, 0) << "ended by a signal\n" << r.out << r.err;
      EXPECT_TRUE(fs::is_empty(registry)) << "wrote the registry\n" << r.out << r.err;
      if (!p.usage) {
        // -help means what the program's options say: still a message.
        if (std::string(help) == "-help") {
          EXPECT_FALSE((r.out + r.err).empty());
        }
        continue;
      }
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_NE(r.out.find(p.name), std::string::npos) << "no usage on standard output\n" << r.out << r.err;
    }
  }
}

}  // namespace
