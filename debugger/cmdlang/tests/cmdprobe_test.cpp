// The cmdprobe aid from outside: a fixture of command lines and directives
// against the lines it must print.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

TEST(CmdProbe, FixtureGivesTheExpectedLines) {
  const char* aids = std::getenv("KZ_AIDS");
  const char* data = std::getenv("KZ_TEST_DATA");
  ASSERT_TRUE(aids && data);
  std::string cmd = std::string(aids) + "/cmdprobe < " + data + "/probe.txt";
  FILE* f = popen(cmd.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  EXPECT_EQ(pclose(f), 0);
  std::ifstream want(std::string(data) + "/probe.expected");
  std::stringstream ss;
  ss << want.rdbuf();
  EXPECT_EQ(out, ss.str());
}
