// The databases of one test in a fresh folder of its own (named after the
// test, under the working folder), loaded into an analysis model.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kzanalyser/model.h"
#include "kzanatest/qdb_builder.h"
#include "kzsys/drives.h"

namespace kzanatest {

class ModelFiles {
 public:
  // prefix_TESTNAME, emptied; the databases go to its sub-folder out (or
  // to the folder itself when out is empty).
  explicit ModelFiles(const std::string& prefix, const std::string& out = "") {
    dir_ = std::filesystem::current_path() /
           (prefix + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    out_ = out.empty() ? dir_ : dir_ / out;
    std::filesystem::create_directories(out_);
  }
  const std::filesystem::path& dir() const { return dir_; }
  const std::filesystem::path& out() const { return out_; }
  // BASE.q, of the source C:\src\BASE + ext.
  void write(const std::string& base, const QdbBuilder& b, const std::string& ext = ".c") {
    std::ofstream(out_ / (base + ".q"), std::ios::binary) << b.build();
    sources_.push_back("C:\\src\\" + base + ext);
  }
  // A database the caller wrote itself (BASE.q in out): its source joins.
  void write_source(const std::string& base, const std::string& ext = ".c") {
    sources_.push_back("C:\\src\\" + base + ext);
  }
  // The load and the three derivation passes; true when they ran.
  bool load(kzanalyser::AnalysisModel& model) const {
    model.SetOutputFolder(kzsys::from_native(out_.string()));
    model.SetDatabasePathsFromSources(sources_);
    return model.LoadAndLinkAnalysis() == 1;
  }
  static kzanalyser::AnaFunction* fn(const kzanalyser::AnalysisModel& model, const std::string& name) {
    for (auto& f : model.functions())
      if (f->name == name) return f.get();
    return nullptr;
  }

 private:
  std::filesystem::path dir_, out_;
  std::vector<std::string> sources_;
};

}  // namespace kzanatest
