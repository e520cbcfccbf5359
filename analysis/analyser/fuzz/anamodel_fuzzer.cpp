// libFuzzer target: any bytes as the one database of a project, loaded,
// linked and measured for call depth.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "kzanalyser/model.h"
#include "kzsys/drives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir = [] {
    char tmpl[] = "/tmp/_zuanafuzzXXXXXX";
    const char* made = ::mkdtemp(tmpl);
    return std::string(made ? made : "/tmp");
  }();
  std::string path = dir + "/a.q";
  if (std::FILE* fp = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, fp);
    std::fclose(fp);
  }
  kzanalyser::AnalysisModel model;
  model.SetOutputFolder(kzsys::from_native(dir));
  model.SetDatabasePathsFromSources({"a.c"});
  if (model.LoadAndLinkAnalysis() == 1) {
    kzanalyser::ResetCallDepths(model);
    for (auto& f : model.functions()) f->depth = kzanalyser::ComputeCallDepth(model, *f);
    model.ReindexAnalysisDatabases();
  }
  return 0;
}
