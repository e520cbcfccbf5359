// Shared parts of the settings tests: a scratch setup file, the recording
// back-end and the in-process modules, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core_fixture.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/setup_base.h"
#include "recording_target.h"

// Gives a settings test an empty folder named after it, below setup_scratch in the working
// directory, and helpers that read and write files as raw bytes. SetUp makes the folder and the
// modules on top of the base fixture. A test that needs a back-end calls bindTarget itself, and
// TearDown drops the target before the modules.
inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string testData(const std::string& name) {
  const char* d = std::getenv("KZ_TEST_DATA");
  // An unset KZ_TEST_DATA gives a null pointer; the name is then taken from the working directory.
  return std::string(d ? d : ".") + "/" + name;
}

class SetupTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    dir = std::filesystem::absolute(std::filesystem::path("setup_scratch") /
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name())
              .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    sup = dir + "/test.sup";
    modules = std::make_unique<FakeModules>();
    modules->projectDir = dir;
  }
  void TearDown() override {
    target.reset();
    modules.reset();
    CSetupBase::SetSetupFilePath("");
    CoreTest::TearDown();
  }
  RecordingTarget& bindTarget(int32_t debugType) {
    // A second call constructs the new target before the old one is destroyed and binds it after
    // that; a reference from the first call then dangles.
    target = std::make_unique<RecordingTarget>(debugType);
    target->Bind();
    return *target;
  }
  std::string dir, sup;
  std::unique_ptr<FakeModules> modules;
  std::unique_ptr<RecordingTarget> target;
};
