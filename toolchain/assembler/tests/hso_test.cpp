// objasm's hard-simulator files end to end: each case assembles a source of
// tests/data/hso in a scratch folder and compares the messages, the exit
// status and every file the run made with the case's golden folder
// tests/data/hso/golden/<case> (KZ_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;

// Every file under the folder by its path relative to it.
std::map<std::string, std::string> files_under(const fs::path& dir) {
  std::map<std::string, std::string> files;
  if (!fs::exists(dir)) return files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).generic_string()] = kztest::read_file(e.path());
  return files;
}

struct HsoCase {
  const char* name;    // also the golden folder's name
  const char* source;  // where the fixture goes in the scratch folder
  std::vector<std::string> args;
  int status;
};

// The name of the file that holds the messages and the status in a golden
// folder.
const char kRunFile[] = "run.txt";

class Hso : public ::testing::TestWithParam<HsoCase> {};

TEST_P(Hso, MatchesGolden) {
  const HsoCase& c = GetParam();
  const fs::path dir = fs::absolute(fs::path("hso_cases") / c.name);
  fs::remove_all(dir);
  const fs::path source = dir / c.source;
  fs::create_directories(source.parent_path());
  fs::copy_file(fs::path(kzasm_test::test_data()) / "hso" / source.filename(), source);

  std::vector<std::string> args = {"#", "-cpu", "QC44010", "-Xo"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back(c.source);
  const kzasm_test::RunResult r = kzasm_test::run_program(kzasm_test::tool_root() + "bin/objasm", args, {}, dir);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, c.status);

  // What the run made: its output and every new file, temporary files
  // included, so that a file left over or missing shows.
  std::map<std::string, std::string> actual = files_under(dir);
  actual.erase(c.source);
  actual[kRunFile] = r.out + "status " + std::to_string(r.status) + "\n";

  const fs::path golden = fs::path(kzasm_test::test_data()) / "hso" / "golden" / c.name;
  if (std::getenv("KZ_UPDATE_GOLDEN")) {
    fs::remove_all(golden);
    for (const auto& [name, text] : actual) {
      fs::create_directories((golden / name).parent_path());
      std::ofstream(golden / name, std::ios::binary) << text;
    }
    return;
  }
  const std::map<std::string, std::string> expected = files_under(golden);
  for (const auto& [name, text] : expected) {
    const auto it = actual.find(name);
    if (it == actual.end()) {
      ADD_FAILURE() << "missing " << name;
    } else {
      EXPECT_EQ(it->second, text) << name;
    }
  }
  for (const auto& [name, text] : actual)
    EXPECT_TRUE(expected.count(name)) << "unexpected " << name << ":\n" << text;
}

const HsoCase kHsoCases[] = {
    // The combined file in both widths; relocatable and absolute sections.
    {"relocatable_16", "image.asm", {"-HSO"}, 0},
    {"relocatable_32", "image.asm", {"-HSO", "32"}, 0},
    {"absolute_16", "absolute.asm", {"-HSO", "16"}, 0},
    {"absolute_32_with_data_part", "absolute.asm", {"-data_file", "ram", "-HSO", "32"}, 0},
    // Part files: a part option alone writes only its part; -HSO after the
    // part options writes the combined file too (in the current folder).
    {"code_file_alone", "image.asm", {"-code_file", "code"}, 0},
    {"hso_before_part_file", "image.asm", {"-HSO", "32", "-data_file", "data"}, 0},
    {"hso_after_part_options", "sub/image.asm",
     {"-code_width", "32", "-data_width", "16", "-code_file", "code.img", "-data_file", "data", "-HSO"}, 0},
    {"width_without_file", "image.asm", {"-code_width", "32"}, 0},
    {"no_output", "image.asm", {}, 0},
    // Failures.
    {"bad_values", "image.asm", {"-HSO", "24", "-code_width", "8", "-data_width", "64"}, 3},
    // The combined file is complete before the part file fails.
    {"part_file_not_made", "image.asm", {"-code_file", "nodir/code", "-HSO"}, 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, Hso, ::testing::ValuesIn(kHsoCases),
                         [](const ::testing::TestParamInfo<HsoCase>& i) { return std::string(i.param.name); });

}  // namespace
