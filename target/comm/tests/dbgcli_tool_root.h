// What the dbgcli tests of the link back-ends share: a tool root of
// symbolic links to the build's (with the family's definition file when
// given, and the fake USB transfer library in place of the real one), the
// dbgcli tests' program built by its tool chain, and dbgcli run on a setup
// file and a command file there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kztest/tool_run.h"

namespace kzcomm::testing {

namespace fs = std::filesystem;

class DbgcliToolRoot {
 public:
  // dir is made afresh; definition, when not empty, becomes lib/604/Pd604.def.
  void Make(const fs::path& folder, const std::string& definition, const fs::path& program) {
    dir = folder;
    fs::remove_all(dir);
    fs::create_directories(dir / "root" / "bin");
    const fs::path tools = Tools();
    for (const char* d : {"include", "sample"})
      if (fs::exists(tools / d)) fs::create_directory_symlink(tools / d, dir / "root" / d);
    for (const auto& f : fs::directory_iterator(tools / "bin"))
      if (f.path().filename() != "usbxfer.so") fs::create_symlink(f.path(), dir / "root" / "bin" / f.path().filename());
    fs::create_symlink(fs::path(kztest::env_or_empty("KZ_AIDS")) / "fakeusb" / "usbxfer.so", dir / "root" / "bin" / "usbxfer.so");
    fs::create_directories(dir / "root" / "lib" / "604");
    for (const auto& f : fs::directory_iterator(tools / "lib"))
      if (f.path().filename() != "604") fs::create_symlink(f.path(), dir / "root" / "lib" / f.path().filename());
    for (const auto& f : fs::directory_iterator(tools / "lib" / "604"))
      fs::create_symlink(f.path(), dir / "root" / "lib" / "604" / f.path().filename());
    if (!definition.empty()) {
      fs::remove(dir / "root" / "lib" / "604" / "Pd604.def");
      std::ofstream(dir / "root" / "lib" / "604" / "Pd604.def", std::ios::binary) << definition;
    }
    fs::copy_file(program, dir / "prog.asm");
    ASSERT_EQ(Tool("objasm", {"-cpu", "QC44010", "-g", "prog.asm"}).status, 0);
    ASSERT_EQ(Tool("objlink", {"-cpu", "QC44010", "-g", "-o", "prog.abs", "-sc", "P=0x1000,D=0x200000", "prog.obj"}).status, 0);
  }
  kztest::RunResult Tool(const std::string& name, std::vector<std::string> args) const {
    kztest::RunOptions o;
    o.env = {"TMP=" + dir.string(), "KVLANG=", "OPT604", "LIB604"};
    o.cwd = dir;
    args.insert(args.begin(), (Tools() / "bin" / name).string());
    return kztest::run(args, o);
  }
  // dbgcli on the setup file with the command file, in the tool root.
  kztest::RunResult Dbgcli(const std::string& setup, const std::string& commands, std::vector<std::string> env = {}) const {
    kztest::RunOptions o;
    o.env = {"KVLANG=", "KVTOOL=" + (dir / "root").string() + "/"};
    o.env.insert(o.env.end(), env.begin(), env.end());
    o.cwd = dir;
    return kztest::run({kztest::aid_path("dbgcli"), "-sup", setup, "-trust", commands}, o);
  }
  static fs::path Tools() { return fs::path(kztest::env_or_empty("KVTOOL")); }

  fs::path dir;
};

// The payloads of a peer's requests, one a line.
inline std::string RequestLines(const std::vector<std::string>& logLines) {
  std::string out;
  for (const std::string& line : logLines) out += line.substr(line.find(' ', 4) + 1) + "\n";
  return out;
}

}  // namespace kzcomm::testing
