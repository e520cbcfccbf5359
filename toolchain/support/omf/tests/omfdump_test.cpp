// End-to-end tests of the test aids: omfsample writes the fixture module
// byte for byte, and omfdump prints each fixture as its golden text (or its
// golden message on a bad file).
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kzsys/files.h"
#include "kzsys/process.h"
#include "omf_test_util.h"

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

struct AidRun {
  int status;
  std::string out;
  std::string err;
};

// Runs an aid in a folder with its standard output and error captured in
// files of the current (scratch) folder.
AidRun run_aid(const std::vector<std::string>& argv, const std::string& cwd) {
  std::string here = std::filesystem::current_path().string();
  std::string out_path = here + "/aid.out", err_path = here + "/aid.err";
  int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::fflush(stdout);
  std::fflush(stderr);
  int saved_out = ::dup(1), saved_err = ::dup(2);
  ::dup2(out_fd, 1);
  ::dup2(err_fd, 2);
  kzsys::ProcessOptions opts;
  opts.cwd = cwd;
  int status = kzsys::run_process(argv, opts);
  ::dup2(saved_out, 1);
  ::dup2(saved_err, 2);
  ::close(saved_out);
  ::close(saved_err);
  ::close(out_fd);
  ::close(err_fd);
  AidRun r{status, "", ""};
  kzsys::read_file(out_path, r.out);
  kzsys::read_file(err_path, r.err);
  return r;
}

std::string data(const std::string& name) { return env("KZ_TEST_DATA") + "/" + name; }

std::string read(const std::string& path) {
  std::string s;
  EXPECT_TRUE(kzsys::read_file(path, s)) << path;
  return s;
}

TEST(OmfSample, WritesTheFixtureModule) {
  AidRun r = run_aid({env("KZ_AIDS") + "/omfsample", "written.omf"}, std::filesystem::current_path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read("written.omf"), read(data("sample.omf")));
  // Only the module is left behind: no work files.
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    std::string name = e.path().filename().string();
    EXPECT_NE(name.rfind('_', 0), 0u) << name;
  }
}

TEST(OmfDump, GoldenOutputs) {
  const struct {
    const char* file;
    int status;
  } cases[] = {
      {"sample.omf", 0},
      {"gen1.omf", 0},
      {"sample-cut.omf", 1},     // end of file inside the last record
      {"sample-badsum.omf", 1},  // one text byte flipped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    AidRun r = run_aid({env("KZ_AIDS") + "/omfdump", c.file}, env("KZ_TEST_DATA"));
    EXPECT_EQ(r.status, c.status);
    std::string stem = std::string(c.file).substr(0, std::string(c.file).size() - 4);
    EXPECT_EQ(r.out, read(data(stem + ".dump")));
    std::string expect_err;
    if (c.status) expect_err = read(data(stem + ".err"));
    EXPECT_EQ(r.err, expect_err);
  }
}

TEST(OmfDump, UsageAndMissingFile) {
  AidRun r = run_aid({env("KZ_AIDS") + "/omfdump"}, ".");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "usage: omfdump FILE\n");
  r = run_aid({env("KZ_AIDS") + "/omfdump", "no-such.omf"}, ".");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "omfdump: no-such.omf: cannot open: No such file or directory\n");
}

}  // namespace
