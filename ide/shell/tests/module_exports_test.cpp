// The dynamic symbol table of every module in the tool root's bin/ against
// the module's list of entries (NAME.exports beside the module, copied by the
// build into build/exports/NAME.list, which is also the module's version
// script): a module exports its entries and the version entries, nothing
// for test drivers (those live in the aids' builds of the modules,
// build/aids/proberoot) and no C++ name, not even a template of the C++
// library or of Qt that the module instantiates. The shared UI library
// (lib*.so) is a library, whose interface is its C++ header, and is not a
// module.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kztest/tool_run.h"

namespace {

std::vector<std::string> modules_of(const std::string& bin) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(bin)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0 && name.rfind("lib", 0) != 0)
      out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The defined names of the module's dynamic symbol table, without the
// linker's own (__bss_start, _edata, _end).
std::set<std::string> exported_names(const std::string& file) {
  const kztest::RunResult r = kztest::run({"nm", "-D", "--defined-only", file});
  EXPECT_EQ(r.status, 0) << r.err;
  std::set<std::string> names;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    const size_t space = line.rfind(' ');
    const std::string name = space == std::string::npos ? line : line.substr(space + 1);
    if (name.empty() || name == "__bss_start" || name == "_edata" || name == "_end") continue;
    names.insert(name);
  }
  return names;
}

std::set<std::string> listed_names(const std::string& file) {
  std::set<std::string> names;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') names.insert(line);
  return names;
}

// The names a test driver's entry takes.
bool probe_like(const std::string& name) {
  static const std::regex probe(R"(Probe|Bench|ForTest|^Cmn[A-Za-z]*Report$|^Deb[A-Za-z]*(Action|Text)$)");
  return std::regex_search(name, probe);
}

TEST(ShippedModules, ExportTheirListedEntriesOnly) {
  const std::string bin = kztest::env_or_empty("KVTOOL") + "/bin";
  const std::string lists = std::string(KZ_EXPORT_LISTS) + "/";
  const std::vector<std::string> modules = modules_of(bin);
  ASSERT_FALSE(modules.empty()) << bin;
  std::set<std::string> seen;
  for (const std::string& module : modules) {
    const std::string list_file = lists + module.substr(0, module.size() - 3) + ".list";
    ASSERT_TRUE(std::filesystem::exists(list_file)) << module << " has no list " << list_file;
    seen.insert(module.substr(0, module.size() - 3) + ".list");
    const std::set<std::string> listed = listed_names(list_file);
    for (const std::string& name : listed) EXPECT_FALSE(probe_like(name)) << module << " lists " << name;
    const std::set<std::string> exported = exported_names(bin + "/" + module);
    for (const std::string& name : exported)
      if (!listed.count(name)) ADD_FAILURE() << module << " exports " << name;
    for (const std::string& name : listed)
      if (!exported.count(name)) ADD_FAILURE() << module << " lacks its entry " << name;
  }
  // Every list belongs to a module of the tool root.
  for (const auto& e : std::filesystem::directory_iterator(lists))
    if (e.path().extension() == ".list") {
      EXPECT_TRUE(seen.count(e.path().filename().string())) << "no module for " << e.path();
    }
}

std::string file_text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in.good()) << file;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string without_comments(const std::string& text) {
  return std::regex_replace(text, std::regex(R"(/\*[\s\S]*?\*/|//[^\n]*)"), " ");
}

// The first words of the rows "ROW(name..." in a text (comments aside).
std::set<std::string> rows_of(const std::string& source, const std::string& row) {
  const std::string text = without_comments(source);
  std::set<std::string> names;
  const std::regex word("\\b" + row + "\\(\\s*([A-Za-z_][A-Za-z0-9_]*)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

// The rows of an X-macro table: "#define MACRO(X)" and its continued lines.
std::set<std::string> table_rows(const std::string& file, const std::string& macro) {
  const std::string text = file_text(file);
  const size_t at = text.find("#define " + macro + "(X)");
  EXPECT_NE(at, std::string::npos) << macro << " in " << file;
  if (at == std::string::npos) return {};
  size_t end = at;
  while ((end = text.find('\n', end)) != std::string::npos && end > 0 && text[end - 1] == '\\') ++end;
  return rows_of(text.substr(at + 9 + macro.size(), end == std::string::npos ? std::string::npos : end - at - 9 - macro.size()), "X");
}

// The functions a C interface header declares between its
// "#pragma GCC visibility push(default)" and "pop" (comments, type and
// structure definitions and function pointers aside).
std::set<std::string> declared_functions(const std::string& file) {
  std::string text = file_text(file);
  const size_t from = text.find("#pragma GCC visibility push(default)");
  const size_t to = text.find("#pragma GCC visibility pop");
  EXPECT_TRUE(from != std::string::npos && to != std::string::npos && from < to) << file;
  if (from == std::string::npos || to == std::string::npos || to < from) return {};
  // Without comments and preprocessor lines.
  text = std::regex_replace(without_comments(text.substr(from + 36, to - from - 36)), std::regex(R"((^|\n)\s*#[^\n]*)"), "\n");
  std::set<std::string> names;
  const std::regex function(R"(([A-Za-z_][A-Za-z0-9_]*)\s*\(\s*[^*\s])");
  std::istringstream in(text);
  for (std::string statement; std::getline(in, statement, ';');) {
    statement = std::regex_replace(statement, std::regex(R"(^\s+)"), "");
    if (statement.rfind("typedef", 0) == 0 || statement.rfind("struct", 0) == 0 || statement.rfind("static_assert", 0) == 0 ||
        statement.rfind("_Static_assert", 0) == 0 || statement.find('{') != std::string::npos || statement.find('}') == 0)
      continue;
    std::smatch m;
    if (std::regex_search(statement, m, function)) names.insert(m[1]);
  }
  return names;
}

// Each module with an exports table of its own in the code: the rows of its
// tables (what it must export), and the tables of entries it may export (the
// module interface any module may answer, the target interface of which a
// back-end answers what it has). Its list holds exactly the first and a part
// of the second, so a listed entry that no table names (a driver's entry
// added to the module) fails.
TEST(ShippedModules, ListsHoldTheEntriesOfTheirModulesExportTables) {
  const std::string root = KZ_SOURCE_ROOT;
  const std::string lists = std::string(KZ_EXPORT_LISTS) + "/";
  const std::string names = root + "/ide/shell/include/kzshell/names.h";
  const std::string prj = root + "/project/ui/include/kzprjmod/";
  const std::string pqdi = root + "/target/framework/include/pqdi_names.h";
  // The module interface: the add-in entries and the fan-outs' names.
  std::set<std::string> addin = table_rows(names, "KZ_ADDIN_EXPORTS");
  for (const std::string& n : table_rows(names, "KZ_FANOUT_NAMES")) addin.insert(n);
  const std::set<std::string> target = table_rows(pqdi, "PQDI_ENTRY_NAMES");
  auto join = [](std::initializer_list<std::set<std::string>> parts) {
    std::set<std::string> all;
    for (const auto& p : parts) all.insert(p.begin(), p.end());
    return all;
  };
  const std::set<std::string> plugin =
      table_rows(root + "/target/fastsim/include/kzfastsim/yiss.h", "YISS_BACKEND_CALLBACKS");
  const struct {
    const char* module;
    std::set<std::string> own, optional;
  } modules[] = {
      {"prjmod",
       join({table_rows(prj + "exports.h", "KZ_PRJMOD_EXPORTS"), table_rows(prj + "exports.h", "KZ_PRJMOD_WINDOW_EXPORTS"),
             table_rows(prj + "services.h", "KZ_PRJMOD_SERVICE_EXPORTS")}),
       addin},
      {"dbgmod", declared_functions(root + "/debugger/core/exports/include/kzdbgmod/exports.h"), addin},
      {"cmnmod",
       join({table_rows(names, "KZ_CMN_NAMES"), table_rows(names, "KZ_CMN_EXPORTS"), table_rows(names, "KZ_FRM_ENTRIES"),
             table_rows(names, "KZ_DEBE_ENTRIES"), rows_of(file_text(root + "/ide/common/tests/export_names.inc"), "CMN_EXPORT")}),
       addin},
      {"emulinkb", {}, target},
      {"simlink", {}, target},
      {"fastsima", plugin, target},
      {"fastsimb", plugin, target},
  };
  for (const auto& m : modules) {
    SCOPED_TRACE(m.module);
    ASSERT_FALSE(m.own.empty() && m.optional.empty());
    const std::set<std::string> listed = listed_names(lists + m.module + ".list");
    for (const std::string& name : listed)
      if (!m.own.count(name) && !m.optional.count(name)) ADD_FAILURE() << m.module << " lists " << name << ", which no table of it names";
    for (const std::string& name : m.own)
      if (!listed.count(name)) ADD_FAILURE() << m.module << "'s table names " << name << ", which its list lacks";
    // The module interface: each module answers its entries.
    EXPECT_GE(std::count_if(listed.begin(), listed.end(), [&](const std::string& n) { return m.optional.count(n) > 0; }), 4);
  }
}

// The aids' builds carry the probe's entries that the shipped modules lack.
TEST(ShippedModules, ProbeEntriesLiveInTheAidsBuildsOnly) {
  const std::string bin = kztest::env_or_empty("KVTOOL") + "/bin/";
  const std::string probe_bin = kztest::env_or_empty("KZ_AIDS") + "/proberoot/bin/";
  const struct {
    const char* module;
    const char* entry;
  } cases[] = {{"cmnmod.so", "CmnEditorReport"}, {"cmnmod.so", "CmnPageFrameReport"},
               {"dbgmod.so", "DbgProbeOperation"}, {"dbgmod.so", "DebWndProbeInstall"},
               {"dbgmod.so", "DebSrcWinBenchSteps"}, {"commdlg.so", "CommDlgShot"}};
  for (const auto& c : cases) {
    EXPECT_FALSE(exported_names(bin + c.module).count(c.entry)) << c.module << " " << c.entry;
    EXPECT_TRUE(exported_names(probe_bin + c.module).count(c.entry)) << c.module << " " << c.entry;
  }
}

}  // namespace
