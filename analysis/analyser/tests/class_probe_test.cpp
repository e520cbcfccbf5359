// The class windows through anaprobe (offscreen): the hierarchy's nodes,
// focus commands, menus, zoom, extent cap and recorded drawing; the class
// list's sorts and highlight; the inheritance, usage, friend and summary
// windows; the namespace views; the ruled list printing and the kept
// column widths.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kzanatest/class_lattice.h"
#include "kztest/tool_run.h"
#include "probe_output.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;
using anatest::after;

class ClassProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "anaclsXXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
    const fs::path kv = kztest::env_or_empty("KVTOOL");
    fs::create_directories(dir_ / "root/bin");
    fs::create_directories(dir_ / "root/lib/strings");
    fs::create_directories(dir_ / "out");
    fs::copy_file(kv / "bin/anaview", dir_ / "root/bin/anaview");
    for (const char* f : {"anaview.en.txt", "anaview.ja.txt"})
      fs::copy_file(kv / "lib/strings" / f, dir_ / "root/lib/strings" / f);
    std::ofstream(dir_ / "out/lattice.q", std::ios::binary) << kzanatest::ClassLattice().build();
  }
  void TearDown() override { fs::remove_all(dir_); }
  kztest::RunResult probe(const std::string& script, const std::vector<std::string>& args = {}) {
    std::ofstream(dir_ / "script.txt", std::ios::binary) << "model load out C:\\src\\lattice.cpp\nframe\n" << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(), "QT_QPA_PLATFORM=offscreen"};
    std::vector<std::string> argv{kztest::aid_path("anaprobe"), "--root", (dir_ / "root").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("script.txt");
    return kztest::run(argv, o);
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(ClassProbe, Scratch) {
  fs::create_directories("/tmp/a115shots/out");
  fs::copy_file(dir_ / "out/lattice.q", "/tmp/a115shots/out/lattice.q", fs::copy_options::overwrite_existing);
  auto r = probe("view hier\nhier\nhierclick 1 1 right\nhier\n");
  std::cout << r.out << r.err;
}

}  // namespace
