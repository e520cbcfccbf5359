// Reading anaprobe's output in the tests: the lines after a command's echo.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace anatest {

// The output lines after the nth echo of cmd, up to the next echo.
inline std::vector<std::string> after(const std::string& out, const std::string& cmd, int nth = 0) {
  std::vector<std::string> lines, got;
  size_t from = 0;
  while (from < out.size()) {
    size_t lf = out.find('\n', from);
    lines.push_back(out.substr(from, lf - from));
    if (lf == std::string::npos) break;
    from = lf + 1;
  }
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "> " + cmd && nth-- == 0) {
      for (size_t j = i + 1; j < lines.size() && lines[j].rfind("> ", 0) != 0; ++j) got.push_back(lines[j]);
      break;
    }
  return got;
}

// A text as the probe shows it: bytes past ASCII as \xHH.
inline std::string shown(const std::string& text) {
  std::string s;
  for (const unsigned char c : text) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    s += c >= 0x7F ? std::string(hex) : std::string(1, static_cast<char>(c));
  }
  return s;
}

}  // namespace anatest
