// Fixture for tests of the link proper: each test gets its own folder (the
// current folder while it runs), writes its inputs there with the object
// builder, runs the options, pass 1 and the link in process, and looks at
// the messages and at what the link built.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kvomf/omf.h"
#include "kzlink/link.h"
#include "kzlink/options.h"
#include "kzlink/phases.h"
#include "kzobjbuild/objbuild.h"
#include "link_fixture.h"

namespace kzlink::testing {

class LinkRun : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    namespace fs = std::filesystem;
    home_ = fs::current_path();
    dir_ = fs::absolute(fs::path("link") / name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    g_link.cpu_tag = "VA20";
  }

  void TearDown() override {
    omf_close_name_area();
    omf_close_debug_name_area();
    omf_term();
    std::filesystem::current_path(home_);
    LinkTest::TearDown();
  }

  static void write(const std::string& path, const kzobj::Module& m) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    ASSERT_TRUE(kzobj::write_file(path, m)) << path;
  }
  static void write_library(const std::string& path, const std::vector<kzobj::Module>& modules,
                            const kzobj::LibraryLayout& layout = {}) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    ASSERT_TRUE(kzobj::write_library_file(path, kzobj::members(modules), layout)) << path;
  }

  // Scans the options, reads the headers and links; the messages printed.
  std::string link(const std::string& options) {
    scan_options(options);
    read_input_headers();
    link_inputs();
    return messages();
  }

  // Lookups in what the link built.
  static OutputSection* section(const char* name) { return find_output_section(name); }
  static LinkModule& module(size_t input) {
    LinkInput* in = g_link.inputs.head;
    for (size_t i = 0; i < input && in; ++i) in = in->next;
    EXPECT_TRUE(in && in->module);
    return *in->module;
  }
  static UnitSection& unit_section(size_t input, uint32_t unit, uint32_t index) {
    return module(input).units.at(unit).sections.at(index);
  }
  static std::vector<std::string> input_paths() {
    std::vector<std::string> out;
    for (LinkInput* in = g_link.inputs.head; in; in = in->next) out.push_back(in->path);
    return out;
  }
  static std::vector<bool> failed_inputs() {
    std::vector<bool> out;
    for (LinkInput* in = g_link.inputs.head; in; in = in->next) out.push_back(in->failed != 0);
    return out;
  }

  std::filesystem::path home_, dir_;
};

// A one-unit object with one code section P of the given size.
inline kzobj::Module code_object(const std::string& name, uint32_t size = 4, uint32_t alignment = 2) {
  kzobj::Module m = kzobj::object(name);
  m.units[0].section("P", kzobj::kCode, size, alignment);
  return m;
}

}  // namespace kzlink::testing
