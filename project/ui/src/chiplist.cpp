// The chip-list readers. Each query reads the file from its start; nothing
// stays in memory between queries.
#include "kzprjmod/chiplist.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace kzprjmod {

namespace {
std::string trim_trailing(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

std::string field_of(const std::string& line, int n, char sep) {
  const std::string s = trim_trailing(line);
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    if (pos >= s.size()) return "";
    const size_t c = s.find(sep, pos);
    if (c == std::string::npos) return "";
    pos = c + 1;
  }
  if (pos >= s.size()) return "";
  const size_t c = s.find(sep, pos);
  return s.substr(pos, c == std::string::npos ? std::string::npos : c - pos);
}

bool is_family(const std::string& f, const std::vector<std::string>& families) {
  return std::find(families.begin(), families.end(), f) != families.end();
}

// Field 0 or 1 of a line without copying the whole line.
std::string leading_field(const std::string& line, int n) {
  if (n == 0) {
    const size_t c = line.find(',');
    return trim_trailing(line.substr(0, c));
  }
  return GetCsvField(line.substr(0, line.find(',', line.find(',') + 1)), 1);
}
}  // namespace

int ReadChipCsvFile(const std::string& path, int min_version) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 3;
  std::string header;
  if (!std::getline(in, header)) return 2;
  const std::string f = GetCsvField(header, 1);
  size_t i = 0;
  while (i < f.size() && (f[i] == ' ' || f[i] == '\t')) ++i;
  long v = 0;
  for (; i < f.size() && std::isdigit(static_cast<unsigned char>(f[i])); ++i) v = std::min(v * 10 + (f[i] - '0'), 1L << 30);
  return min_version > v ? 1 : 0;
}

std::string GetCsvField(const std::string& line, int n) { return field_of(line, n, ','); }
std::string GetColonField(const std::string& text, int n) { return field_of(text, n, ':'); }

std::string GetChipLine(const std::string& path, const std::string& chip, const std::vector<std::string>& families) {
  if (path.empty()) return "";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::string line;
  if (!std::getline(in, line)) return "";
  while (std::getline(in, line)) {
    if (leading_field(line, 0) != chip) continue;
    if (!is_family(leading_field(line, 1), families)) return "";
    return trim_trailing(line);
  }
  return "";
}

void ListCsvFamilies(const std::string& path, const std::vector<std::string>& families,
                     std::vector<std::string>& out) {
  if (path.empty()) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string line;
  if (!std::getline(in, line)) return;
  while (std::getline(in, line)) {
    const std::string f = leading_field(line, 1);
    if (is_family(f, families) && std::find(out.rbegin(), out.rend(), f) == out.rend()) out.push_back(f);
  }
}

void ListCsvChips(const std::string& path, const std::string& family, const std::vector<std::string>& families,
                  std::vector<std::string>& out) {
  if (path.empty() || !is_family(family, families)) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string line;
  if (!std::getline(in, line)) return;
  while (std::getline(in, line))
    if (leading_field(line, 1) == family) out.push_back(leading_field(line, 0));
}

}  // namespace kzprjmod
