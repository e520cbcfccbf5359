// The core's string tables (UTF-8 data files of the tool root) and the
// module's language.
#include "kzdbg/core_strings.h"

#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "base/errors.h"
#include "kzsys/files.h"
#include "kzsys/language.h"
#include "kzsys/string_table.h"
#include "kzsys/toolroot.h"

namespace {

// Guards the bank, the loaded flag and both tables. It is not recursive, so a function holding it
// must not call another one here that locks it.
std::mutex g_mutex;
bool g_loaded = false;
int g_bank = -1;  // -1: from the user's locale
// Indexed by bank: 0 Japanese, 1 English, the same order as the file names in loadLocked.
std::unordered_map<uint32_t, std::string> g_texts[2];

// The caller holds g_mutex. A folder is given without its closing slash: "a/b" reads
// "a/b/dbgcore.en.txt".
void loadLocked(const std::string& folder) {
  const std::string dir = folder.empty() ? kzsys::tool_root() + "lib/strings/" : folder + "/";
  static const char* const kFiles[2] = {"dbgcore.ja.txt", "dbgcore.en.txt"};
  for (int b = 0; b < 2; ++b) {
    g_texts[b].clear();
    std::string data;
    // A file that cannot be read leaves its bank empty, and the other bank is still tried.
    if (!kzsys::read_file(dir + kFiles[b], data)) continue;
    std::string error;
    auto& texts = g_texts[b];
    // For a repeated id emplace keeps the first text and returns false, which the callback hands
    // to the parser.
    if (!kzsys::parse_string_table(
            data, dir + kFiles[b],
            [&texts](uint32_t id, const std::string& text) { return texts.emplace(id, text).second; }, &error))
      std::fprintf(stderr, "dbgcore: %s\n", error.c_str());
  }
  // Set even after a failed read, so that lookups do not go back to the disk each time;
  // LoadCoreStrings still forces a new read.
  g_loaded = true;
}

}  // namespace

void SetCoreLanguage(uint32_t languageId) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The low part of a language id names the language: 0x0411 has primary language 0x11, Japanese,
  // and selects bank 0, while 0x0409 selects bank 1.
  g_bank = kzsys::primary_language(static_cast<uint16_t>(languageId)) == 0x11 ? 0 : 1;
}

int CoreLanguageBank() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_bank < 0) return kzsys::primary_language(kzsys::user_language_id()) == 0x11 ? 0 : 1;
  return g_bank;
}

std::string CoreString(uint32_t id) {
  // Asked before the lock is taken, because CoreLanguageBank locks the same mutex.
  const int bank = CoreLanguageBank();
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_loaded) loadLocked(std::string());
  const auto it = g_texts[bank].find(id);
  // An unknown id gives an empty string, which CoreErrorText takes as its sign to fall back.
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
