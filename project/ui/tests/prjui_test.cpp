// The module core from outside: every tests/data/NAME.script is a
// prjmodprobe script whose output must equal NAME.expected. Head lines:
//   #opt OPTION...          probe options
//   #file PATH TEXT         a file under $DIR (\n a line end; \L[N] N 'x's)
//   #reg SUBKEY NAME VALUE  a text under the profile root (SUBKEY - the root
//                           itself; .. or ..\KEY the application key above it)
//   #regdword SUBKEY NAME N a number under the profile root
//   #env NAME=VALUE         for the probe's environment
//   #model LINE             a line of a prjmodel script run before the probe
//   #status N               the expected status (else 0)
// $DIR is the case's scratch folder and $KVTOOL the tool root, in the
// script and (put back) in the output.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kzbld/settings.h"
#include "kzcpuinfo/cpuinfo.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/chiplist.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/module.h"
#include "kzprjmod/records.h"
#include "kzprjmod/services.h"
#include "kzprjmod/step_texts.h"
#include "kzshell/names.h"
#include "kzprj/message.h"
#include "kzsettings/registry.h"
#include "kztest/regex.h"
#include "kztest/tool_run.h"

namespace {

namespace fs = std::filesystem;

using kztest::replace_all;

class ProbeScript : public testing::TestWithParam<std::string> {};

TEST_P(ProbeScript, MatchesExpected) {
  const std::string name = GetParam();
  const fs::path data = std::getenv("KZ_TEST_DATA");
  const fs::path dir = fs::absolute(fs::path("scripts") / name);
  fs::remove_all(dir);
  fs::create_directories(dir / "reg");
  std::string kvtool = kztest::env_or_empty("KVTOOL");
  while (kvtool.size() > 1 && kvtool.back() == '/') kvtool.pop_back();
  auto subst = [&](std::string s) { return replace_all(replace_all(s, "$DIR", dir.string()), "$KVTOOL", kvtool); };
  kzsettings::Registry reg((dir / "reg").string());
  const std::string root_key = kzbld::kProfileRoot;
  std::vector<std::string> argv = {kztest::aid_path("prjmodprobe")};
  int expected_status = 0;
  std::string model_lines;
  std::vector<std::string> env = {"KZSUITE_REGISTRY=" + (dir / "reg").string()};
  std::ifstream in(data / (name + ".script"));
  std::ofstream script(dir / "run.script");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(subst(line));
    std::string verb;
    words >> verb;
    std::string rest;
    std::getline(words, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    if (verb == "#opt") {
      std::istringstream o(rest);
      for (std::string w; o >> w;) argv.push_back(w);
    } else if (verb == "#file") {
      const std::string path = rest.substr(0, rest.find(' '));
      std::string text = rest.find(' ') == std::string::npos ? "" : rest.substr(rest.find(' ') + 1);
      text = replace_all(replace_all(text, "\\r", "\r"), "\\n", "\n");
      while (const auto m = kztest::regex_first(text, "\\\\L\\[([0-9]+)\\]"))
        text.replace(m->position, m->length, std::string(std::stoul((*m)[1]), 'x'));
      fs::create_directories((dir / path).parent_path());
      std::ofstream(dir / path, std::ios::binary) << text;
    } else if (verb == "#reg" || verb == "#regdword") {
      std::istringstream r(rest);
      std::string key, value_name, value;
      r >> key >> value_name;
      std::getline(r, value);
      if (!value.empty() && value[0] == ' ') value.erase(0, 1);
      if (value_name == "-") value_name.clear();
      const std::string full = key == "-"                 ? root_key
                               : key.rfind("..", 0) == 0 ? root_key.substr(0, root_key.rfind('\\')) + key.substr(2)
                                                         : root_key + "\\" + key;
      const kzsettings::Value v = verb == "#reg" ? kzsettings::Value::sz(value)
                                                 : kzsettings::Value::dword(static_cast<uint32_t>(std::stoul(value)));
      ASSERT_EQ(reg.set(kzsettings::Root::current_user, full, value_name, v), kzsettings::Status::ok) << line;
    } else if (verb == "#model") {
      model_lines += rest + "\n";
    } else if (verb == "#env") {
      env.push_back(rest);
    } else if (verb == "#status") {
      expected_status = std::stoi(rest);
    } else {
      script << subst(line) << "\n";
    }
  }
  script.close();
  if (!model_lines.empty()) {
    std::ofstream(dir / "model.scr") << model_lines;
    kztest::RunOptions mo;
    mo.env = env;
    mo.cwd = dir;
    const kztest::RunResult m = kztest::run({kztest::aid_path("prjmodel"), "run", (dir / "model.scr").string()}, mo);
    ASSERT_EQ(m.status, 0) << m.out << m.err;
  }
  argv.push_back((dir / "run.script").string());
  kztest::RunOptions options;
  options.env = env;
  options.cwd = dir;
  const kztest::RunResult r = kztest::run(argv, options);
  // A result that is the length of a text holding the scratch folder
  // (which differs between build trees), or that length + 1, is shown as
  // "n" or "n+1".
  std::vector<std::string> lines;
  {
    std::istringstream o(r.out);
    for (std::string l; std::getline(o, l);) lines.push_back(l);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("result ", 0) != 0) continue;
    const std::string n = lines[i].substr(7);
    size_t b = i + 1;
    while (b < lines.size() && lines[b].rfind("out ", 0) == 0) ++b;
    const std::string buf = b < lines.size() && lines[b].rfind("buf \"", 0) == 0 ? lines[b] : "";
    if (!buf.empty() && buf.find(dir.string()) != std::string::npos) {
      if (n == std::to_string(buf.size() - 6 + 1)) lines[i] = "result n+1";
      else if (n == std::to_string(buf.size() - 6)) lines[i] = "result n";
    }
  }
  std::string joined;
  for (const std::string& l : lines) joined += l + "\n";
  std::string got = replace_all(replace_all(joined, dir.string(), "$DIR"), kvtool, "$KVTOOL");
  // What the probe lists in the stored Windows form (the files' own texts)
  // names the scratch folder so (no drive is mapped in the tests); messages
  // name it as a Linux path.
  got = replace_all(got, replace_all(dir.string(), "/", "\\"), "$DIR");
  std::ofstream(dir / (name + ".got")) << got;
  EXPECT_EQ(got, kztest::read_file(data / (name + ".expected"))) << "stderr:\n" << r.err;
  EXPECT_EQ(r.status, expected_status) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ProbeScript, testing::ValuesIn(kztest::data_cases(".script")),
                         [](const testing::TestParamInfo<std::string>& i) {
                           std::string n = i.param;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(Prjmodprobe, BadUseIsStatusTwo) {
  for (const std::vector<std::string>& a : std::vector<std::vector<std::string>>{
           {}, {"-lang", "fr", "x"}, {"-bogus", "x"}, {"/nonexistent/script"}, {"-os", "maybe", "x"}}) {
    std::vector<std::string> argv = {kztest::aid_path("prjmodprobe")};
    argv.insert(argv.end(), a.begin(), a.end());
    const kztest::RunResult r = kztest::run(argv);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("prjmodprobe: ", 0), 0u) << r.err;
  }
}

}  // namespace

TEST(Controller, WindowFreeOperations) {
  kzprjmod::CManagerModule& m = kzprjmod::CManagerModule::instance();
  m.SetModuleFile("/opt/kv/bin/prjmod.so");
  // No workspace: no walk.
  std::string out = "kept";
  EXPECT_FALSE(kzprjmod::IsWorkspaceWithProjects());
  EXPECT_FALSE(kzprjmod::GetNextProjectName(false, out));
  EXPECT_EQ(out, "kept");
  // Colon fields from 0; an empty or missing field is false.
  EXPECT_TRUE(kzprjmod::GetColonFieldText("a:b::d", 1, out));
  EXPECT_EQ(out, "b");
  EXPECT_FALSE(kzprjmod::GetColonFieldText("a:b::d", 2, out));
  EXPECT_FALSE(kzprjmod::GetColonFieldText("a:b::d", 7, out));
  // A stored directory that exists; a missing one gives the current
  // directory (never the module's folder in the tool root).
  const std::string here = fs::current_path().string();
  kzprjmod::SetCommonDlgDir(1, here);
  EXPECT_EQ(kzprjmod::GetCommonDlgDir(1), here);
  kzprjmod::SetCommonDlgDir(2, here + "/no-such-dir");
  EXPECT_EQ(kzprjmod::GetCommonDlgDir(2), here + "/");
  EXPECT_EQ(kzprjmod::GetCommonDlgDir(3), here + "/");
}

// The save-as name check as a table: the messages asked in order, the
// buttons given, the decision and the conversion.
TEST(SaveAs, FileNameOKDecisions) {
  struct Case {
    const char* what;
    int format, filter, type;
    const char* chosen;
    bool prj, dat;
    std::vector<int> answers;
    std::vector<uint32_t> asked;
    int result, convert;
  };
  const std::string own = "C:\\w\\p.prj";
  const std::vector<Case> cases = {
      {"own file, older filter", 2, 2, 1, "c:\\W\\P.PRJ", true, true, {}, {8124}, 1, 0},
      {"another project's file", 2, 1, 1, "C:\\w\\q.prj", true, false, {}, {8123}, 1, 0},
      {"older KERNIVA renamed", 1, 1, 4, "C:\\w\\n.prj", false, false, {}, {8125}, 1, 0},
      {"another folder, cancelled", 2, 1, 1, "C:\\x\\p.prj", false, false, {kzprj::kIdCancel}, {8672}, 1, 0},
      {"another folder, agreed", 2, 1, 1, "C:\\x\\p.prj", false, false, {kzprj::kIdOk}, {8672}, 0, 0},
      {"only the .dat exists", 2, 1, 1, "C:\\w\\n.prj", false, true, {kzprj::kIdCancel}, {8673}, 1, 0},
      {"older to workspace format", 1, 1, 1, "C:\\w\\p.prj", true, true, {kzprj::kIdOk, kzprj::kIdOk}, {8674, 8673}, 0, 1},
      {"conversion refused", 1, 1, 1, "C:\\w\\p.prj", true, true, {kzprj::kIdCancel}, {8674}, 1, 0},
      {"a new name", 2, 1, 1, "C:\\w\\n.prj", false, false, {}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    kzprjmod::SaveAsFacts f;
    f.workspace_open = f.has_project = true;
    f.own = own;
    f.other_files = {"C:\\w\\q.prj"};
    f.format = c.format;
    f.filter_index = c.filter;
    f.project_type = c.type;
    f.chosen = c.chosen;
    f.prj_exists = c.prj;
    f.dat_exists = c.dat;
    std::vector<uint32_t> asked;
    size_t next = 0;
    int convert = 0;
    const int r = kzprjmod::DecideFileNameOK(
        f,
        [&](uint32_t id, const std::string&, int) {
          asked.push_back(id);
          return next < c.answers.size() ? c.answers[next++] : kzprj::kIdOk;
        },
        convert);
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(convert, c.convert) << c.what;
    EXPECT_EQ(asked, c.asked) << c.what;
  }
  // Without a project every name is accepted.
  int convert = 0;
  EXPECT_EQ(kzprjmod::DecideFileNameOK({}, [](uint32_t, const std::string&, int) { return 0; }, convert), 0);
}

// The error scan's record as cmnmod reads it: the same layout field by
// field.
static_assert(sizeof(kzprjmod::ErrScanResult) == sizeof(kzshell::ErrorScanResult));
static_assert(offsetof(kzprjmod::ErrScanResult, file) == offsetof(kzshell::ErrorScanResult, fileName));
static_assert(offsetof(kzprjmod::ErrScanResult, line) == offsetof(kzshell::ErrorScanResult, lineNumber));
static_assert(offsetof(kzprjmod::ErrScanResult, help) == offsetof(kzshell::ErrorScanResult, helpKeyword));

// Every CPU information file the tool root bundles is offered by the manager
// (its version reaches the family adapter's minimum, each chip's line is
// found among the family's series) and read by the tool chain for each of
// its chips, both named and found by the tool root's search.
TEST(BundledCpuInformation, UsableByEveryReader) {
  const std::string root = kztest::env_or_empty("KVTOOL");
  ASSERT_FALSE(root.empty());
  const std::filesystem::path lib = std::filesystem::path(root) / "lib" / "604";
  std::vector<std::string> files = {(lib / "604.csv").string()};
  for (const auto& e : std::filesystem::directory_iterator(lib / "cpu_info"))
    if (e.path().extension() == ".csv") files.push_back(e.path().string());
  ASSERT_GE(files.size(), 2u);
  std::unique_ptr<kzprjmod::CFamilyAdapter> adapter(kzprjmod::CreateFamilyAdapter());
  std::vector<std::string> families;
  for (int i = 0; const char* f = adapter->GetFamilyName(i); ++i) families.push_back(f);
  const std::string search_root = root.back() == '/' ? root : root + "/";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    EXPECT_EQ(kzprjmod::ReadChipCsvFile(file, adapter->GetMinChipListVersion()), 0);
    std::ifstream in(file, std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    int chips = 0;
    while (std::getline(in, line)) {
      const std::string chip = kzprjmod::GetCsvField(line, 0);
      SCOPED_TRACE(chip);
      ++chips;
      EXPECT_NE(kzprjmod::GetChipLine(file, chip, families), "");
      EXPECT_EQ(roze_load_cpu_info(kCpuFamilyKz, chip.c_str(), search_root.c_str(), file.c_str()), 0);
      EXPECT_EQ(roze_load_cpu_info(kCpuFamilyKz, chip.c_str(), search_root.c_str(), nullptr), 0);
      const char* found = roze_get_file_path();
      EXPECT_EQ(std::string(found ? found : ""), file);
    }
    EXPECT_GT(chips, 0);
  }
  roze_free_cpu_info();
}

// The macro menu's commands and the text each puts into a step's field.
TEST(StepTexts, EachMacroCommandInsertsItsMacro) {
  const std::pair<int, const char*> table[] = {
      {37014, "%(OBJPATH)"}, {37015, "%(LSTPATH)"}, {37016, "%(FILE)"}, {37017, "%(FILE[PATH])"},
      {37018, "%(FILE[EXT])"}, {37019, "%(FILE[SHORTFULLNAME])"}, {37020, "%(FILE[SHORTPATH])"},
      {37021, "%(FILE[SHORTNAME])"}, {37022, "%(FILE[NAME])"}, {37023, "%(LOADMODULEFILE)"},
      {37024, "%(LOADMODULEFILE[PATH])"}, {37025, "%(LOADMODULEFILE[NAME])"}, {37026, "%(LOADMODULEFILE[EXT])"},
      {37027, "%(LOADMODULEFILE[SHORTFULLNAME])"}, {37028, "%(LOADMODULEFILE[SHORTPATH])"},
      {37029, "%(LOADMODULEFILE[SHORTNAME])"}, {37030, "%(PRJFILE)"}, {37031, "%(PRJFILE[PATH])"},
      {37032, "%(PRJFILE[NAME])"}, {37033, "%(PRJFILE[EXT])"}, {37034, "%(PRJFILE[SHORTFULLNAME])"},
      {37035, "%(PRJFILE[SHORTPATH])"}, {37036, "%(PRJFILE[SHORTNAME])"}, {37037, "%(FILE[RELPATH])"},
      {37038, "%(LOADMODULEFILE[RELPATH])"}, {37039, "%(PRJFILE[RELPATH])"}, {37040, "%(ENV[])"},
      {37041, "%(TEMPFILE)"}, {37042, "%(PRJPATH)"}, {37043, "%(ABSPATH)"}, {37044, "%(WSPFILE)"},
      {37045, "%(WSPFILE[PATH])"}, {37046, "%(WSPFILE[RELPATH])"}, {37047, "%(WSPFILE[NAME])"},
      {37048, "%(WSPFILE[EXT])"}, {37049, "%(WSPFILE[SHORTFULLNAME])"}, {37050, "%(WSPFILE[SHORTPATH])"},
      {37051, "%(WSPFILE[SHORTNAME])"}, {37052, "%(PRJCONFIG)"},
  };
  EXPECT_EQ(kzprjmod::MacroCommands().size(), std::size(table));
  for (const auto& [id, text] : table) EXPECT_EQ(kzprjmod::MacroText(id), text) << id;
  for (const int outside : {37013, 37053, 0}) EXPECT_EQ(kzprjmod::MacroText(outside), "") << outside;
}

TEST(StepTexts, MissingProgramDetailNamesToolListTitleAndProgram) {
  EXPECT_EQ(kzprjmod::StepCheckDetail("Assembler", "Before", "T", "prog"),
            "[Assembler] [Before]\r    Title\t: T\r    File\t: prog");
}
