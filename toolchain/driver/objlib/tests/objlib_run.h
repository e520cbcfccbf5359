// Fixture of the librarian's end-to-end tests: each test gets its own
// folder, writes objects there with the test object builder, runs the built
// objlib (or objlink) in it and reads back what was written.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kzobjbuild/objbuild.h"
#include "kztest/tool_run.h"

namespace objlib_test {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string out;  // standard output, then standard error
};

// A parsed library file.
struct DirEntry {
  std::string stamp, name;
  uint8_t generation = 0;
  uint32_t offset = 0, size = 0, symbols = 0;
};
struct DictEntry {
  uint32_t member = 0;
  std::string name;
};
struct LibFile {
  uint8_t version = 0;
  std::string created, revised, cpu;
  uint32_t members = 0, symbols = 0, dict_offset = 0;
  uint32_t header_length = 0;  // the record's length field
  std::vector<DirEntry> dir;
  std::vector<DictEntry> dict;
};

using kztest::read_file;
void write_bytes(const fs::path& p, const std::string& bytes);
uint32_t be32(const std::string& s, size_t at);
// Parses a library in the current layout; failures are test failures.
LibFile parse_library(const std::string& bytes);

// A one-unit object: unit kind 1, one code section, the given definitions
// and references.
kzobj::Module object(const std::string& name, const std::vector<std::string>& defs,
                     const std::vector<std::string>& refs = {}, const std::string& cpu = "VA20");
// The bytes of a module with extra framed records put before its end record.
std::string object_bytes(const kzobj::Module& m, const std::vector<kzobj::Bytes>& before_end = {});

class ObjlibTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a program of the tool root in the test folder.
  RunResult run_tool(const std::string& tool, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {});
  RunResult objlib(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return run_tool("objlib", args, env);
  }
  void put(const std::string& name, const kzobj::Module& m, const std::vector<kzobj::Bytes>& before_end = {}) {
    write_bytes(dir_ / name, object_bytes(m, before_end));
  }
  std::string file(const std::string& name) const { return read_file(dir_ / name); }
  // Names in the test folder, sorted.
  std::vector<std::string> folder() const;

  // With hold_ set, run_tool starts the program and returns at once; the
  // test waits for last_pid_ with wait_for.
  bool hold_ = false;
  pid_t last_pid_ = -1;
  static int wait_for(pid_t pid);

  fs::path home_, dir_;
};

}  // namespace objlib_test
