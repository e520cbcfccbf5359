// fsprobe from outside: the built aid on the scripts of tests/data against
// their expected output and status, and its bad-use answers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "probe.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs the aid; its standard output (and error when asked) and exit status.
int RunAid(const std::string& args, std::string* out, bool withErr = false) {
  const std::string cmd = Env("KZ_AIDS") + "/fsprobe " + args + (withErr ? " 2>&1" : " 2>/dev/null");
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  out->clear();
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Fsprobe, ScriptsGiveTheirExpectedOutput) {
  struct Case {
    const char* script;
    int status;
  };
  const Case cases[] = {{"run", 1}, {"families", 0}, {"chip", 0}};
  for (const Case& c : cases) {
    const std::string base = Env("KZ_TEST_DATA") + "/" + c.script;
    std::string out;
    EXPECT_EQ(RunAid("--core kz " + base + ".fs", &out), c.status) << c.script;
    EXPECT_EQ(out, ReadFile(base + ".out")) << c.script;
  }
  // The KZ80 engine (the companion program) with the interrupt verbs.
  const std::string base = Env("KZ_TEST_DATA") + "/kz80";
  std::string out;
  EXPECT_EQ(RunAid("--core kz80 " + base + ".fs", &out), 0);
  EXPECT_EQ(out, ReadFile(base + ".out"));
}

TEST(Fsprobe, BadUse) {
  // The script lives in a folder of its own, not in the folder the suite runs in.
  char dir[] = "/tmp/kz_fsprobe_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/bad.fs";
  std::ofstream(script) << "init\nmap 0x10000 0x1FFFF 7\nfrobnicate 1\nmap 0x20000 0x2FFFF 3\n";
  std::string out;
  EXPECT_EQ(RunAid(script, &out, true), 2);
  EXPECT_EQ(out, "> init\n> map 0x10000 0x1FFFF 7\n> frobnicate 1\nfsprobe: unknown verb 'frobnicate'\n");
  EXPECT_EQ(RunAid("--core kz99 " + script, &out, true), 2);
  EXPECT_EQ(out, "fsprobe: core 'kz99' is not built into this engine\n");
  EXPECT_EQ(RunAid("", &out, true), 2);
  EXPECT_EQ(RunAid("missing.fs", &out, true), 2);
  EXPECT_EQ(out, "fsprobe: cannot open 'missing.fs'\n");
  // The library itself: the same verbs in process.
  std::istringstream in("# a comment\n\nmap 0x10000 0x1FFFF 7\nread 0x10000 2\nread 0x90000 1\nmap 1 0 3\n");
  std::ostringstream o, e;
  EXPECT_EQ(kzfs::RunProbeScript(in, o, e), 1);
  EXPECT_EQ(o.str(),
            "> map 0x10000 0x1FFFF 7\n> read 0x10000 2\nmem 0x10000 0000\n> read 0x90000 1\nfail 0x80000012\n"
            "> map 1 0 3\nfail 0x80000001\n");
  EXPECT_EQ(e.str(), "");
  std::remove(script.c_str());
  rmdir(dir);
}

}  // namespace
