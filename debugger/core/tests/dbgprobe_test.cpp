// The probe aid from outside: binding, command ids and error lines.
#include <cstdio>
#include <string>

#include "core_fixture.h"

namespace {

using ProbeRun = AidRun;

ProbeRun probe(const std::string& args, const std::string& env = "") { return runAid("dbgprobe", args, env); }

TEST(DbgProbe, BindListsTheMissingNamesInBindingOrder) {
  ProbeRun r = probe("bind " + fakeModule("fake_backend_none"));
  EXPECT_EQ(r.status, 0);
  // Missing names are reported, not treated as a failure: the status stays 0, and the list must
  // follow the order of kPqdiNames.
  std::string expected = "debug-type -1\nbound-flag 1\nall-bound 0\nmissing 396\n";
  for (const char* n : kPqdiNames) expected += std::string(n) + "\n";
  EXPECT_EQ(r.out, expected);

  r = probe("bind " + toolRoot() + "bin/simlink.so");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "debug-type 1\nbound-flag 1\nall-bound 0\nmissing 1\nPqdiDllSetCommonHandle\n");
}

TEST(DbgProbe, BadUseAndLibrariesThatDoNotLoadGiveStatusTwo) {
  // 70000 exceeds 65535, the largest 16-bit error code; the empty string runs the aid without a
  // command.
  for (const std::string args : {"bind simlink.so", "bind /no/such/lib.so", "", "cmdid", "error 70000",
                                 "error x1", "frob 1"}) {
    const ProbeRun r = probe(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out.rfind("dbgprobe: ", 0), 0u) << args << ": " << r.out;
  }
}

TEST(DbgProbe, CommandIds) {
  // An id is 1048576 plus the command's number: GO gives 79, SHOW MEMORY 156, the empty command 0;
  // an unknown name gives -1.
  EXPECT_EQ(probe("cmdid GO").out, "1048655\n");
  EXPECT_EQ(probe("cmdid 'SHOW MEMORY'").out, "1048732\n");
  EXPECT_EQ(probe("cmdid ''").out, "1048576\n");
  EXPECT_EQ(probe("cmdid FROB").out, "-1\n");
}

TEST(DbgProbe, ErrorLinesInTheLanguageOfLang) {
  // LANG decides only because runAid unsets LC_ALL and LC_MESSAGES, which would override it.
  const std::string ja = "LANG=ja_JP.UTF-8";
  EXPECT_EQ(probe("error 1", ja).out, "*** E4001S: コマンド名に誤りがあります。 \n");
  // The last three digits shown are the code's low hex digits: 773 is 0x305, hence E4305S.
  EXPECT_EQ(probe("error 773", ja).out.rfind("*** E4305S: ", 0), 0u);
  EXPECT_EQ(probe("error 0x1904", ja).out.rfind("*** W1904S: ", 0), 0u);
  EXPECT_EQ(probe("error 0x2407", ja).out, "*** F9407S: 通信デバイスが認識できません。デバッガを終了します。 \n");
  EXPECT_EQ(probe("error 1", "LANG=C").out, "*** E4001S: The command name is wrong. \n");
}

}  // namespace
