// The INI key file: load, bisection lookup, sorted and unsorted writes,
// and a whole-file save through a temporary file.
#include "kzaddin/inikey.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "kzsys/files.h"

namespace kzaddin {

namespace {
bool key_less(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }
bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

CIniKey::Section* CIniKey::find(const char* name) {
  for (Section& s : sections_)
    if (strcasecmp(s.name.c_str(), name ? name : "") == 0) return &s;
  return nullptr;
}
const CIniKey::Section* CIniKey::find(const char* name) const { return const_cast<CIniKey*>(this)->find(name); }

void CIniKey::sort_all() {
  for (Section& s : sections_)
    std::stable_sort(s.entries.begin(), s.entries.end(),
                     [](const Entry& a, const Entry& b) { return key_less(a.key, b.key); });
}

void CIniKey::Load(const std::string& path, const char* save_path) {
  Clear();
  load_path_ = path;
  save_path_ = save_path ? save_path : path;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string line;
  Section* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t at = 0;
    while (at < line.size() && is_white(line[at])) ++at;
    if (at == line.size()) continue;
    const std::string t = line.substr(at);
    if (t[0] == '[') {
      const size_t close = t.find(']');
      const std::string name = close == std::string::npos ? std::string() : t.substr(1, close - 1);
      current = find(name.c_str());
      if (!current) {
        sections_.push_back({name, {}});
        current = &sections_.back();
      }
      continue;
    }
    const size_t eq = t.find('=');
    if (eq == std::string::npos || !current) continue;
    current->entries.push_back({t.substr(0, eq), t.substr(eq + 1)});
  }
  sort_all();
}

size_t CIniKey::GetString(const char* section, const char* key, const char* def, char* buffer, size_t size) const {
  if (!buffer || size == 0) return 0;
  const char* value = def ? def : "";
  const Section* s = find(section);
  if (s && !s->entries.empty() && key) {
    const std::string k = key;
    auto it = std::lower_bound(s->entries.begin(), s->entries.end(), k,
                               [](const Entry& e, const std::string& x) { return key_less(e.key, x); });
    if (it != s->entries.end() && strcasecmp(it->key.c_str(), key) == 0) value = it->value.c_str();
  }
  const size_t n = std::min(std::strlen(value), size - 1);
  std::memcpy(buffer, value, n);
  buffer[n] = 0;
  return n;
}

int CIniKey::SetString(const char* section, const char* key, const char* value, bool sort) {
  const std::string v = value ? value : "";
  const std::string name = section ? section : "";
  Section* s = find(name.c_str());
  if (!sort) {
    if (!s) {
      sections_.push_back({name, {}});
      s = &sections_.back();
    }
    s->entries.push_back({key ? key : "", v});
    return 1;
  }
  if (s) {
    if (!key) {
      s->entries.clear();
    } else {
      auto it = std::find_if(s->entries.begin(), s->entries.end(),
                             [key](const Entry& e) { return strcasecmp(e.key.c_str(), key) == 0; });
      if (it != s->entries.end())
        it->value = v;
      else
        s->entries.push_back({key, v});
    }
  } else if (key) {
    sections_.push_back({name, {{key, v}}});
  }
  sort_all();
  return 1;
}

bool CIniKey::Save() const {
  if (sections_.empty() || save_path_.empty()) return false;
  std::string text;
  for (size_t i = 0; i < sections_.size(); ++i) {
    text += (i == 0 ? "[" : "\n[") + sections_[i].name + "]\n";
    for (const Entry& e : sections_[i].entries) text += e.key + "=" + e.value + "\n";
  }
  return kzsys::write_file_atomic(save_path_, text);
}

}  // namespace kzaddin
