// build/aids/engstep on a -g program built by objasm and objlink: single
// steps from main and a go to a break at a label, run on simlink through the
// core's binding and the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim_program.h"

namespace fs = std::filesystem;

namespace {

std::string Aid() { return kztest::aid_path("engstep"); }

class EngStep : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::current_path() / "engstep");
    fs::remove_all(*dir_);
    fs::create_directories(*dir_);
    // main at 0x2000: loop at 0x2008, the ADD R0,R6 at 0x2012, done at 0x201A.
    const std::string built = BuildSimProgram(*dir_,
                                              {{"main", "\t.PROGRAM main\n\t.SECTION P,CODE,ALIGN=2\n"
                                                        "main:\tLDI:8 #1,R0\n\tLDI:8 #2,R1\n\tLDI:8 #3,R2\n\tLDI:8 #4,R4\n"
                                                        "loop:\tADD #-1,R4\n\tBNE loop\n"
                                                        "\tLDI:20 #74565,R5\n\tMOV R5,R6\nsum:\tADD R0,R6\n"
                                                        "\tLDI:32 #3405691582,R7\ndone:\tBRA done\n\t.END main\n"}},
                                              "main", "P=0x2000");
    ASSERT_EQ(built, "");
  }
  static void TearDownTestSuite() { delete dir_; }
  static fs::path* dir_;
};
fs::path* EngStep::dir_ = nullptr;

bool Has(const std::string& out, const std::string& line) { return out.find(line + "\n") != std::string::npos; }

TEST_F(EngStep, SeventeenStepsFromMain) {
  const kztest::RunResult r = RunInFolder(Aid(), {"-pc", "2000", "-steps", "17", "main.abs"}, *dir_);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "stop reason 254 at 0000201A");
  for (const char* line : {" R0 = 00000001", " R1 = 00000002", " R2 = 00000003", " R4 = 00000000",
                           " R5 = 00012345", " R6 = 00012346", " R7 = CAFEBABE", " PC = 0000201A"})
    EXPECT_TRUE(Has(r.out, line)) << line << "\n" << r.out;
  EXPECT_NE(r.err.find("steps per second"), std::string::npos);
  // Only shown registers, in table order: R0 first, TBR last, no AC or SP.
  EXPECT_EQ(r.out.find("\n R0 = "), r.out.find('\n'));
  EXPECT_EQ(r.out.find(" AC = "), std::string::npos);
  EXPECT_NE(r.out.find("TBR = "), std::string::npos);
}

TEST_F(EngStep, GoToABreakAtALabel) {
  const kztest::RunResult r = RunInFolder(Aid(), {"-pc", "2000", "-break", "2012", "-go", "main.abs"}, *dir_);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "stop reason 5 at 00002012");
  EXPECT_TRUE(Has(r.out, " R6 = 00012345")) << r.out;
  EXPECT_TRUE(Has(r.out, " PC = 00002012")) << r.out;
}

TEST_F(EngStep, BadArgumentsAndFiles) {
  EXPECT_EQ(RunInFolder(Aid(), {"-steps", "3", "-go", "main.abs"}, *dir_).status, 1);
  EXPECT_EQ(RunInFolder(Aid(), {"-pc", "0x2000", "-go", "main.abs"}, *dir_).status, 1);
  const kztest::RunResult r = RunInFolder(Aid(), {"-go", "missing.abs"}, *dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing.abs"), std::string::npos);
}

}  // namespace
