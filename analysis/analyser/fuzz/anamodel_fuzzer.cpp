// libFuzzer target: any bytes as the one database of a project, loaded
// with the class and namespace models, linked, measured for call depth,
// laid out and read by every report builder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "kzanalyser/classes.h"
#include "kzanalyser/globals.h"
#include "kzanalyser/layout.h"
#include "kzanalyser/model.h"
#include "kzanalyser/namespaces.h"
#include "kzanalyser/reports.h"
#include "kzsys/drives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The folder is made once per process and reused, and each input overwrites the same file. If
  // mkdtemp fails, /tmp itself is used.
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
  kzanalyser::ClassModel classes;
  kzanalyser::NamespaceModel namespaces;
  classes.SetNamespaceModel(&namespaces);
  kzanalyser::ClassModelLoaderHooks hooks(classes);
  // The model keeps a pointer to the hooks, and they refer to the class model. Declared in this
  // order, the model is destroyed first.
  kzanalyser::AnalysisModel model(&hooks);
  model.SetOutputFolder(kzsys::from_native(dir));
  model.SetDatabasePathsFromSources({"a.c"});
  // Input that doesn't load and link ends here; the steps below need a linked model.
  if (model.LoadAndLinkAnalysis() == 1) {
    kzanalyser::ResetCallDepths(model);
    for (auto& f : model.functions()) f->depth = kzanalyser::ComputeCallDepth(model, *f);
    kzanalyser::CallLevelLayout layout(model);
    kzanalyser::LayoutTarget target;
    target.show_callers = 1;
    layout.LayoutCallGraph(nullptr, target, 0, true);
    for (auto& c : classes.ExportClasses()) {
      classes.ExportBases(c.id);
      classes.ExportMemberFunctions(c.id);
      classes.ExportDataMembers(c.id);
      classes.ExportFriends(c.id);
    }
    // Every text id gets the same template, with two places for the builders to fill.
    kzanalyser::ReportText text = [](int) { return std::string("%s [%s]"); };
    struct NoBoxes : kzanalyser::AnaPrompts {
      // Answers at once, so no run waits for a user.
      int Box(int, int, const std::string&) override { return 1; }
    } prompts;
    kzanalyser::GlobalsIndex globals;
    // Both global reports below read this index, so it is built first.
    globals.BuildGlobalsIndex(model);
    kzanalyser::BuildGlobalVariableReport(globals, text);
    kzanalyser::BuildConstCheckReport(globals, text);
    kzanalyser::BuildStaticCheckReport(model, kzanalyser::SelectStaticCandidates(model), text);
    kzanalyser::BuildDuplicateFunctionReport(model, text);
    for (auto& f : model.functions()) {
      kzanalyser::BuildFunctionSummary(*f, text);
      kzanalyser::BuildCrossReference(*f, text, prompts);
    }
    model.ReindexAnalysisDatabases();
  }
  // libFuzzer expects 0 for a normal run, whether or not the bytes could be loaded; failures show
  // as crashes or sanitizer reports.
  return 0;
}
