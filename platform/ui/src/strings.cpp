// String tables: parsing of the UTF-8 data files, the language choice and
// the thread-local current table.
#include "kzui/strings.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <vector>

#include "kzsys/files.h"
#include "kzsys/language.h"
#include "kzsys/string_table.h"
#include "kzsys/toolroot.h"

namespace kzui {

namespace {

// -1 none, else the Language value.
std::atomic<int> g_override{-1};
thread_local const StringTable* t_current = nullptr;
std::mutex g_folder_mutex;
std::string g_folder;

}  // namespace

Language language_of_id(uint32_t langid) {
  return kzsys::primary_language(static_cast<uint16_t>(langid)) == 0x11 ? Language::japanese : Language::english;
}

Language ui_language() {
  const int o = g_override.load();
  if (o >= 0) return static_cast<Language>(o);
  return language_of_id(kzsys::user_language_id());
}

void set_ui_language_override(Language language) { g_override = static_cast<int>(language); }
void clear_ui_language_override() { g_override = -1; }

bool StringTable::parse(std::string_view data, const std::string& name, std::string* error) {
  return kzsys::parse_string_table(
      data, name,
      [this](uint32_t id, const std::string& text) {
        return texts_.emplace(id, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))).second;
      },
      error);
}

bool StringTable::load_file(const std::string& path, std::string* error) {
  std::string data;
  if (!kzsys::read_file(path, data)) {
    if (error) *error = path + ": cannot be read";
    return false;
  }
  return parse(data, path, error);
}

QString StringTable::text(uint32_t id, bool* found) const {
  const auto it = texts_.find(id);
  if (found) *found = it != texts_.end();
  return it == texts_.end() ? QString() : it->second;
}

std::string string_table_folder() {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  return g_folder.empty() ? kzsys::tool_root() + "lib/strings/" : g_folder;
}

void set_string_table_folder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  g_folder = folder;
}

QString framework_string(uint32_t id) {
  static const ModuleStrings* strings = [] {
    auto* s = new ModuleStrings("kzui");
    std::string error;
    if (!s->load(std::string(), &error)) std::fprintf(stderr, "kzui: %s\n", error.c_str());
    return s;
  }();
  return strings->current().text(id);
}

bool ModuleStrings::load(const std::string& folder, std::string* error) {
  std::string dir = folder.empty() ? string_table_folder() : folder;
  if (dir.back() != '/') dir += '/';
  return ja_.load_file(dir + module_ + ".ja.txt", error) && en_.load_file(dir + module_ + ".en.txt", error);
}

const StringTable* current_string_table() { return t_current; }

QString load_string(uint32_t id) { return t_current ? t_current->text(id) : QString(); }

QString first_line(const QString& text) {
  const qsizetype nl = text.indexOf(QLatin1Char('\n'));
  return nl < 0 ? text : text.left(nl);
}

namespace {
// Never destroyed: a module's entry may leave it during the exit.
std::vector<StringSource>& resourceChain() {
  static auto* chain = new std::vector<StringSource>;
  return *chain;
}
}  // namespace

ResourceChainEntry::ResourceChainEntry(StringSource source) {
  if (source) resourceChain().push_back(source);
  source_ = source;
}
ResourceChainEntry::~ResourceChainEntry() {
  auto& chain = resourceChain();
  for (auto it = chain.begin(); it != chain.end(); ++it)
    if (*it == source_) {
      chain.erase(it);
      break;
    }
}

QString resource_chain_string(uint32_t id) {
  for (StringSource source : resourceChain()) {
    const QString text = source(id);
    if (!text.isEmpty()) return text;
  }
  return QString();
}

ResourceScope::ResourceScope(const StringTable& table) : previous_(t_current) { t_current = &table; }
ResourceScope::~ResourceScope() { t_current = previous_; }

}  // namespace kzui
