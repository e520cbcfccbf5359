// End-to-end tests of the test aids: omfsample writes the fixture module
// byte for byte, omfdump prints each fixture as its golden text (or its
// golden message on a bad file), and omffields lists the fields the
// decoders read.
#include <filesystem>
#include <set>
#include <sstream>
#include <tuple>
#include <string>

#include "kztest/tool_run.h"
#include "omf_test_util.h"

namespace {

using kztest::env_or_empty;

// Runs an aid in a folder with its standard output and error captured in
// files of the current (scratch) folder, not of the folder it runs in (which
// may be the test data).
kztest::RunResult run_aid(const std::vector<std::string>& argv, const std::string& cwd) {
  kztest::RunOptions o;
  o.cwd = cwd;
  o.out_file = "aid.out";
  o.err_file = "aid.err";
  return kztest::run(argv, o);
}

std::string data(const std::string& name) { return env_or_empty("KZ_TEST_DATA") + "/" + name; }

std::string read(const std::string& path) {
  std::string s;
  EXPECT_TRUE(kzsys::read_file(path, s)) << path;
  return s;
}

TEST(OmfSample, WritesTheFixtureModule) {
  kztest::RunResult r = run_aid({kztest::aid_path("omfsample"), "written.omf"}, ".");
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
    kztest::RunResult r = run_aid({kztest::aid_path("omfdump"), c.file}, env_or_empty("KZ_TEST_DATA"));
    EXPECT_EQ(r.status, c.status);
    std::string stem = std::string(c.file).substr(0, std::string(c.file).size() - 4);
    EXPECT_EQ(r.out, read(data(stem + ".dump")));
    std::string expect_err;
    if (c.status) expect_err = read(data(stem + ".err"));
    EXPECT_EQ(r.err, expect_err);
  }
}

TEST(OmfDump, UsageAndMissingFile) {
  kztest::RunResult r = run_aid({kztest::aid_path("omfdump")}, ".");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "usage: omfdump FILE\n");
  r = run_aid({kztest::aid_path("omfdump"), "no-such.omf"}, ".");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "omfdump: no-such.omf: cannot open: No such file or directory\n");
}

// The count scan's field list of the sample module: every record's length
// field (the records omfdump prints), the unit header's section, reference
// and definition counts where they lie, each field inside its record.
TEST(OmfFields, ListsTheFieldsTheDecodersRead) {
  kztest::RunResult r = run_aid({kztest::aid_path("omffields"), "sample.omf"}, env_or_empty("KZ_TEST_DATA"));
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::tuple<size_t, int, size_t>> fields;  // offset, width, record
  std::istringstream in(r.out);
  for (size_t offset, frame, end; in >> offset;) {
    int width = 0;
    in >> width >> frame >> end;
    EXPECT_TRUE(frame < offset && offset + size_t(width) <= end) << offset;
    fields.insert({offset, width, frame});
  }
  std::istringstream dump(read(data("sample.dump")));
  int records = 0;
  for (std::string line; std::getline(dump, line);) {
    if (line.size() < 12 || line[0] == ' ') continue;
    const size_t at = std::stoul(line.substr(0, 8), nullptr, 16);
    const int width = line.substr(9, 2) == "81" ? 2 : 4;
    EXPECT_TRUE(fields.count({at + 1, width, at})) << line;
    ++records;
  }
  EXPECT_GT(records, 10);
  for (size_t count : {161u, 165u, 169u}) EXPECT_TRUE(fields.count({count, 4, 0x9Bu})) << count;
}

}  // namespace
