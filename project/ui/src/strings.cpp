// The module's string tables, read on first use from the tool root.
#include "kzprjmod/strings.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

#include "kzprjmod/module.h"

namespace kzprjmod {
namespace {

struct Tables {
  std::string root;
  bool japanese = true;
  std::map<uint32_t, std::string> texts;
};
std::unique_ptr<Tables> g_tables;

std::string unescaped(const std::string& t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\\' || i + 1 == t.size()) {
      out += t[i];
      continue;
    }
    const char c = t[++i];
    out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
  }
  return out;
}

void load(Tables& t) {
  std::ifstream in(t.root + "lib/strings/prjmod." + (t.japanese ? "ja" : "en") + ".txt", std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos || tab == 0) continue;
    // The id's text stays alive while its end is looked at.
    const std::string key = line.substr(0, tab);
    char* end = nullptr;
    const unsigned long id = std::strtoul(key.c_str(), &end, 10);
    if (end && *end == '\0') t.texts.emplace(static_cast<uint32_t>(id), unescaped(line.substr(tab + 1)));
  }
}

}  // namespace

std::string ModuleText(uint32_t id, const std::string& fallback) {
  const CManagerModule& m = CManagerModule::instance();
  const bool japanese = (m.language() & 0x3ff) == 0x11;
  const std::string root = m.GetToolRoot();
  if (!g_tables || g_tables->root != root || g_tables->japanese != japanese) {
    g_tables = std::make_unique<Tables>();
    g_tables->root = root;
    g_tables->japanese = japanese;
    load(*g_tables);
  }
  auto it = g_tables->texts.find(id);
  return it == g_tables->texts.end() ? fallback : it->second;
}

void ResetModuleTexts() { g_tables.reset(); }

}  // namespace kzprjmod
