// Every folder of the engine has a README that names each file and folder
// it holds (at the start of an indented line), and names nothing that is
// not there; a file added without its line fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::set<std::string> named_in_readme(const fs::path& readme) {
  std::set<std::string> names;
  std::ifstream in(readme);
  static const std::regex entry(R"(^  ([A-Za-z0-9_.+-]+/?)(\s|$))");
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, m, entry)) names.insert(m[1]);
  return names;
}

std::set<std::string> held_by(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name == "README") continue;
    names.insert(e.is_directory() ? name + "/" : name);
  }
  return names;
}

TEST(EngineReadme, EachFolderNamesEveryFileItHolds) {
  const fs::path root = KZ_ENGINE_SOURCE_DIR;
  std::vector<fs::path> folders{root};
  for (const auto& e : fs::directory_iterator(root))
    if (e.is_directory()) folders.push_back(e.path());
  ASSERT_GE(folders.size(), 8u);
  for (const fs::path& folder : folders) {
    SCOPED_TRACE(folder.string());
    const fs::path readme = folder / "README";
    ASSERT_TRUE(fs::exists(readme)) << "no README";
    const std::set<std::string> named = named_in_readme(readme);
    const std::set<std::string> held = held_by(folder);
    for (const std::string& name : held) EXPECT_TRUE(named.count(name)) << "README lacks " << name;
    for (const std::string& name : named) EXPECT_TRUE(held.count(name)) << "README names " << name << ", which is not there";
  }
}

}  // namespace
