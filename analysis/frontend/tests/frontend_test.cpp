// The front end, the converter and the checker's driver end to end: the
// built tools on zlib's example programs (real code nobody here wrote) and
// on small fixtures, run as anaview and chkview run them, and the
// databases read back by the analyser's own loader, class model and
// reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kzana/qdb.h"
#include "kzanalyser/classes.h"
#include "kzanalyser/model.h"
#include "kzanalyser/namespaces.h"
#include "kzanalyser/reports.h"
#include "kzanarec/records.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/process.h"

namespace fs = std::filesystem;

namespace {

const char* const kExamples = "/usr/share/doc/zlib1g-dev/examples";

std::string ToolRoot() {
  const char* r = std::getenv("KVTOOL");
  return r ? r : "";
}
std::string Data(const std::string& name) { return std::string(std::getenv("KZ_TEST_DATA")) + "/" + name; }

struct ToolRun {
  int status = -1;
  std::string out;
};

ToolRun RunTool(const std::vector<std::string>& argv, const std::string& cwd = {}) {
  kzsys::WorkFile out;
  EXPECT_TRUE(kzsys::create_work_file((fs::current_path() / "outXXXXXX").string(), out));
  std::fclose(out.fp);
  out.fp = nullptr;
  kzsys::ProcessOptions po;
  po.stdout_path = out.path;
  po.cwd = cwd;
  ToolRun r;
  r.status = kzsys::run_process(argv, po);
  kzsys::read_file(out.path, r.out);
  kzsys::remove_work_file(out);
  return r;
}

// anadrive on one source as anaview's analysis run starts it.
ToolRun Analyse(const std::string& source, const std::string& folder, bool c, std::vector<std::string> extra = {}) {
  std::vector<std::string> argv = {ToolRoot() + "/bin/anadrive", "-c", "-arc=604", "-w1", "-dir=" + folder, "-J", "e"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  if (c) argv.push_back("--c");
  else argv.insert(argv.end(), {"-D__embedded_cplusplus", "-D__cplusplus", "-Dc_plusplus"});
  argv.push_back(source);
  return RunTool(argv);
}

std::string Win(const std::string& native) { return kzsys::from_native(native); }

// The analyser's model over the databases of some sources in a folder.
struct Model {
  kzanalyser::ClassModel classes;
  kzanalyser::NamespaceModel namespaces;
  kzanalyser::ClassModelLoaderHooks hooks{classes};
  kzanalyser::AnalysisModel model{&hooks};
  int Load(const std::string& folder, const std::vector<std::string>& sources) {
    classes.SetNamespaceModel(&namespaces);
    model.SetOutputFolder(Win(folder));
    std::vector<std::string> win;
    for (const std::string& s : sources) win.push_back(Win(s));
    model.SetDatabasePathsFromSources(win);
    return model.LoadAndLinkAnalysis();
  }
  kzanalyser::AnaFunction* Find(const std::string& name) {
    for (auto& f : model.functions())
      if (f->name == name) return f.get();
    return nullptr;
  }
  std::vector<std::string> Callees(const std::string& name) {
    std::vector<std::string> out;
    if (auto* f = Find(name))
      for (auto* c : f->callees) out.push_back(c->name);
    return out;
  }
};

class Frontend : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = (fs::current_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name()).string();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  std::string folder_;
};

TEST_F(Frontend, ZpipeCallTreeAsAnaviewRunsIt) {
  const std::string src = std::string(kExamples) + "/zpipe.c";
  ASSERT_TRUE(fs::exists(src)) << "zlib1g-dev's examples are missing";
  ToolRun r = Analyse(src, folder_, true);
  EXPECT_EQ(r.status, 0) << r.out;
  Model m;
  ASSERT_EQ(m.Load(folder_, {src}), 1);
  const std::vector<std::string> main_calls = m.Callees("main");
  for (const char* f : {"def", "inf", "zerr", "strcmp", "fputs"})
    EXPECT_NE(std::find(main_calls.begin(), main_calls.end(), f), main_calls.end()) << f;
  const std::vector<std::string> def_calls = m.Callees("def");
  for (const char* f : {"deflateInit_", "deflate", "deflateEnd", "fread", "ferror", "feof", "fwrite", "__assert_fail"})
    EXPECT_NE(std::find(def_calls.begin(), def_calls.end(), f), def_calls.end()) << f;
  // C names carry no parameter texts.
  for (auto& f : m.model.functions()) EXPECT_EQ(f->name.find('('), std::string::npos) << f->name;
  auto* def = m.Find("def");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->source_name, Win(src));
}

}  // namespace
