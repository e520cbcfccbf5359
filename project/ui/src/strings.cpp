// The module's string tables, read on first use from the tool root.
#include "kzprjmod/strings.h"

#include <cstdio>
#include <map>
#include <memory>

#include "kzprjmod/module.h"
#include "kzsys/files.h"
#include "kzsys/string_table.h"

namespace kzprjmod {
namespace {

struct Tables {
  std::string root;
  bool japanese = true;
  std::map<uint32_t, std::string> texts;
};
std::unique_ptr<Tables> g_tables;

void load(Tables& t) {
  const std::string path = t.root + "lib/strings/prjmod." + (t.japanese ? "ja" : "en") + ".txt";
  std::string data, error;
  if (!kzsys::read_file(path, data)) return;  // every text falls back to the caller's
  // A malformed table keeps the texts before the fault and says where it is.
  if (!kzsys::parse_string_table(
          data, path, [&t](uint32_t id, const std::string& text) { return t.texts.emplace(id, text).second; }, &error))
    std::fprintf(stderr, "prjmod: %s\n", error.c_str());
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
