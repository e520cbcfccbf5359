// String tables: parsing of the UTF-8 data files, the language choice and
// the thread-local current table.
#include "kzui/strings.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <mutex>

#include "kzsys/files.h"
#include "kzsys/language.h"
#include "kzsys/toolroot.h"

namespace kzui {

namespace {

// -1 none, else the Language value.
std::atomic<int> g_override{-1};
thread_local const StringTable* t_current = nullptr;
std::mutex g_folder_mutex;
std::string g_folder;

// Undoes the escapes \n, \t and \\; false on any other escape.
bool unescape(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out += in[i];
      continue;
    }
    if (++i == in.size()) return false;
    switch (in[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      default: return false;
    }
  }
  return true;
}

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
  auto fail = [&](size_t line, const char* why) {
    if (error) *error = name + "(" + std::to_string(line) + "): " + why;
    return false;
  };
  size_t line_no = 0;
  std::string text;
  while (!data.empty()) {
    ++line_no;
    const size_t nl = data.find('\n');
    std::string_view line = data.substr(0, nl);
    data = nl == std::string_view::npos ? std::string_view() : data.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return fail(line_no, "no tab after the id");
    uint32_t id = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + tab, id);
    if (ec != std::errc() || end != line.data() + tab || tab == 0) return fail(line_no, "the id is not a number");
    if (!unescape(line.substr(tab + 1), text)) return fail(line_no, "unknown escape");
    if (!texts_.emplace(id, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))).second)
      return fail(line_no, "the id is given twice");
  }
  return true;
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

ResourceScope::ResourceScope(const StringTable& table) : previous_(t_current) { t_current = &table; }
ResourceScope::~ResourceScope() { t_current = previous_; }

}  // namespace kzui
