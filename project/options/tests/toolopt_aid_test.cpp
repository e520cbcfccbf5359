// Runs build/aids/toolopt on the cases under tests/data/toolopt: NAME.args
// holds the expected status on its first line and one argument a line,
// NAME.out the expected output byte for byte. The aid runs with the tool
// root data/toolopt/root (its bin/ holds stand-ins of the tools), which
// "@KVTOOL@" stands for in both. A NAME.log beside them is written into the
// scratch folder with "@DATA@" replaced by the data folder as a path text,
// and "@LOG@" in the arguments names that copy. With KZ_REGEN set the
// outputs are written instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "kzsys/drives.h"
#include "kzsys/process.h"
#include "test_util.h"

namespace kzopt {
namespace {

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
  return s;
}

TEST(ToolOptAid, CasesMatchByteForByte) {
  const char* data = std::getenv("KZ_TEST_DATA");
  const char* aids = std::getenv("KZ_AIDS");
  ASSERT_TRUE(data && aids);
  const std::filesystem::path dir = std::filesystem::path(data) / "toolopt";
  const std::string root = (dir / "root").string();
  const std::string data_text = kzsys::from_native(dir.string());
  std::vector<std::filesystem::path> cases;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".args") cases.push_back(e.path());
  std::sort(cases.begin(), cases.end());
  ASSERT_GE(cases.size(), 40u);
  for (const auto& c : cases) {
    std::ifstream in(c);
    std::string line;
    std::getline(in, line);
    const int status = std::stoi(line);
    std::vector<std::string> argv{std::string(aids) + "/toolopt"};
    std::filesystem::path log = c;
    log.replace_extension(".log");
    const std::string log_copy = (std::filesystem::current_path() / log.filename()).string();
    if (std::filesystem::exists(log))
      test::write(log_copy, replace_all(test::read(log.string()), "@DATA@", data_text));
    while (std::getline(in, line))
      argv.push_back(replace_all(replace_all(line, "@KVTOOL@", root), "@LOG@", log_copy));
    kzsys::ProcessOptions opts;
    opts.stdout_path = "toolopt.out";
    opts.stderr_path = "toolopt.err";
    opts.env = {"KVTOOL=" + root};
    EXPECT_EQ(kzsys::run_process(argv, opts), status) << c.stem() << ": " << test::read("toolopt.err");
    const std::string got = test::read("toolopt.out");
    std::filesystem::path out = c;
    out.replace_extension(".out");
    if (std::getenv("KZ_REGEN")) {
      test::write(out.string(), replace_all(replace_all(got, root, "@KVTOOL@"), data_text, "@DATA@"));
      continue;
    }
    EXPECT_EQ(got, replace_all(replace_all(test::read(out.string()), "@KVTOOL@", root), "@DATA@", data_text))
        << c.stem();
  }
}

}  // namespace
}  // namespace kzopt
