// String tables as the GUI modules and the debugger core keep them: UTF-8
// data files of "ID<TAB>TEXT" lines (decimal id; in the text backslash n,
// backslash t and a doubled backslash are escapes); blank lines and lines
// starting with '#' are skipped. One
// reader for the Qt tables of platform/ui and the headless core.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace kzsys {

// Undoes the escapes \n, \r, \t and \\; false on any other escape.
inline bool unescape_string_table_text(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out += in[i];
      continue;
    }
    if (++i == in.size()) return false;
    switch (in[i]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      default: return false;
    }
  }
  return true;
}

// Calls add(id, text) for every entry; add returns false for an id given
// twice. False with "NAME(LINE): reason" at the first malformed line.
template <class Add>
bool parse_string_table(std::string_view data, const std::string& name, Add&& add, std::string* error) {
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
    if (!unescape_string_table_text(line.substr(tab + 1), text)) return fail(line_no, "unknown escape");
    if (!add(id, text)) return fail(line_no, "the id is given twice");
  }
  return true;
}

}  // namespace kzsys
