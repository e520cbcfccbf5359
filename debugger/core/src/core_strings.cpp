// The core's string tables (UTF-8 data files of the tool root) and the
// module's language.
#include "kzdbg/core_strings.h"

#include <charconv>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "base/errors.h"
#include "kzsys/files.h"
#include "kzsys/language.h"
#include "kzsys/toolroot.h"

namespace {

std::mutex g_mutex;
bool g_loaded = false;
int g_bank = -1;  // -1: from the user's locale
std::unordered_map<uint32_t, std::string> g_texts[2];

// Undoes \n, \t and \\ as the tables write them.
std::string unescape(std::string_view in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\\' && i + 1 < in.size()) {
      const char c = in[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += in[i];
    }
  }
  return out;
}

// "id<TAB>text" lines; blank lines and '#' lines are skipped, and a line
// that does not parse is left out.
void parseTable(std::string_view data, std::unordered_map<uint32_t, std::string>& out) {
  while (!data.empty()) {
    const size_t nl = data.find('\n');
    std::string_view line = data.substr(0, nl);
    data = nl == std::string_view::npos ? std::string_view() : data.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0) continue;
    uint32_t id = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + tab, id);
    if (ec != std::errc() || end != line.data() + tab) continue;
    out.emplace(id, unescape(line.substr(tab + 1)));
  }
}

void loadLocked(const std::string& folder) {
  const std::string dir = folder.empty() ? kzsys::tool_root() + "lib/strings/" : folder + "/";
  static const char* const kFiles[2] = {"dbgcore.ja.txt", "dbgcore.en.txt"};
  for (int b = 0; b < 2; ++b) {
    g_texts[b].clear();
    std::string data;
    if (kzsys::read_file(dir + kFiles[b], data)) parseTable(data, g_texts[b]);
  }
  g_loaded = true;
}

}  // namespace

void SetCoreLanguage(uint32_t languageId) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_bank = kzsys::primary_language(static_cast<uint16_t>(languageId)) == 0x11 ? 0 : 1;
}

int CoreLanguageBank() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_bank < 0) return kzsys::primary_language(kzsys::user_language_id()) == 0x11 ? 0 : 1;
  return g_bank;
}

std::string CoreString(uint32_t id) {
  const int bank = CoreLanguageBank();
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_loaded) loadLocked(std::string());
  const auto it = g_texts[bank].find(id);
  return it == g_texts[bank].end() ? std::string() : it->second;
}

std::string CoreErrorText(uint16_t code) {
  const int bank = CoreLanguageBank();
  std::string text = CoreString(dbgErrorStringId(code, bank));
  if (text.empty()) {
    // Without the tables (a program outside the tool root) the engine's
    // own copy of the message texts answers.
    const char* t = dbgErrorMessage(code, bank);
    if (t) text = t;
  }
  return text;
}

void LoadCoreStrings(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  loadLocked(folder);
}
