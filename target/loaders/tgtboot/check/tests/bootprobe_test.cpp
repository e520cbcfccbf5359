// bootprobe from outside: a definition file and a program file read by
// the built aid, its lines compared whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kztest/tool_run.h"

namespace {

namespace fs = std::filesystem;

TEST(Bootprobe, DefinitionListsAndHeader) {
  fs::path dir = fs::current_path() / "bootprobe";
  fs::create_directories(dir);
  std::ofstream(dir / "Pd604.def", std::ios::binary)
      << "[Ver]\r\nVersion=2.0.0.0\r\n[DbgList]\r\nDebugger0=0,QE7320,RS / 9600 / 38400,1\r\n"
         "Debugger1=0,QE7320,USB/KZ/4660,1,1\r\n[VCPUList]\r\nEML0=emulinkb.so,QE7320,KZ3540\r\n"
         "[MONNameList]\r\nMON0=1,8800,common.mot\r\nMON1=2,F000,sub.mot\r\nMON2=5,,a.bit\r\nMON3=7,,b.bit\r\n"
         "MON4=9,140,../x.mot\r\n[MONList]\r\nCOMBINATION0=QE7320, 1234, 1/2, , 1, KZ3540\r\n"
         "COMBINATION1=QE7320,,1,5//7,3,KZ3540\r\n";
  auto r = kztest::run({kztest::aid_path("bootprobe"), "def", (dir / "Pd604.def").string(), "KZ3540", "emulinkb.so", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "version 2.0.0.0\n"
            "debugger 0 name \"QE7320\" kind 0 rates 9600/38400 pid -1 flags 1\n"
            "debugger 1 name \"QE7320\" kind 2 rates  pid 4660 flags 3\n"
            "vcpu 0 kind 0 file \"emulinkb.so\" name \"QE7320\"\n"
            "monitor 0 key 1 id 8800 file \"common.mot\"\n"
            "monitor 1 key 2 id F000 file \"sub.mot\"\n"
            "monitor 2 key 5 id -1 file \"a.bit\"\n"
            "monitor 3 key 7 id -1 file \"b.bit\"\n"
            "combination 0 \"QE7320\" board 1234 base 1/2 images  flags 1\n"
            "combination 1 \"QE7320\" board -1 base 1 images 0:5 flags 3\n"
            "selected vcpu 0 debugger 1\n"
            "result 0\n");

  std::ofstream(dir / "prog.mhx", std::ios::binary) << "S315007D0000AAAAAAAAAAAAAAAA4D4F4E016401020093\n";
  r = kztest::run({kztest::aid_path("bootprobe"), "header", (dir / "prog.mhx").string()});
  EXPECT_EQ(r.out, "header MON id 0164 version 1.2.0\n");
  r = kztest::run({kztest::aid_path("bootprobe"), "header", (dir / "gone.mhx").string()});
  EXPECT_EQ(r.out, "error 529\n");
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"def", "a"}, {"def", "a", "b", "c", "7"}}) {
    std::vector<std::string> argv = {kztest::aid_path("bootprobe")};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(kztest::run(argv).status, 2);
  }
}

}  // namespace
