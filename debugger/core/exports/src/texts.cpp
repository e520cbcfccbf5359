// The debugger module's own string table.
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "kzdbg/core_strings.h"
#include "kzsys/text.h"
#include "module_state.h"

namespace dbgmod {
namespace {
// Keeps the module's texts in one map from id to text, guarded by one mutex. LoadModuleTexts fills
// the map through readTable, which relies on its caller holding the lock. ModuleTableText returns
// the stored text as it is, while ModuleText falls back to CoreString for an absent or empty entry
// and then converts the result to Shift-JIS.
std::mutex g_mutex;
std::map<uint32_t, std::string> g_texts;

bool readTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;
  std::map<uint32_t, std::string> texts;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    uint32_t id = 0;
    bool digits = true;
    for (size_t i = 0; i < tab; ++i) {
      if (line[i] < '0' || line[i] > '9') digits = false;
      else id = id * 10 + uint32_t(line[i] - '0');
    }
    if (digits) texts[id] = line.substr(tab + 1);
  }
  // The map is replaced only after the file has been read through; a file that cannot be opened
  // returns earlier and leaves it alone.
  g_texts = std::move(texts);
  return true;
}
}  // namespace

void LoadModuleTexts(const std::string& folder, int english, const std::string& englishName) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_texts.clear();
  if (english && !englishName.empty() && readTable(folder + englishName)) return;
  readTable(folder + (english ? "dbgmod.en.txt" : "dbgmod.ja.txt"));
}

std::string ModuleTableText(uint32_t id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto it = g_texts.find(id);
  return it == g_texts.end() ? std::string() : it->second;
}

std::string ModuleText(uint32_t id) {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_texts.find(id);
    if (it != g_texts.end()) text = it->second;
  }
  // The lock is released by now, so CoreString runs without it.
  if (text.empty()) text = CoreString(id);
  std::string out;
  return kzsys::utf8_to_sjis(text, out) ? out : text;
}

}  // namespace dbgmod
