// The family's words that the host's parser does not know, as the macros
// that give them their meaning. They are defined only for a parse that
// meets them in the source's own files: the host's C++ library names its
// parameters "__io", so a macro of that name made for every parse breaks
// <iostream> and every source that includes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kzfront {

struct FamilyWord {
  const char* name;
  const char* definition;  // the -D word
};
inline constexpr FamilyWord kFamilyWords[] = {
    {"__io", "-D__io=volatile"},
    {"__interrupt", "-D__interrupt="},
};

// The family word of that name, or null.
inline const FamilyWord* FindFamilyWord(std::string_view name) {
  for (const FamilyWord& w : kFamilyWords)
    if (name == w.name) return &w;
  return nullptr;
}

// Whether text holds name as a whole word (no letter, digit or "_" on
// either side).
inline bool HoldsWord(std::string_view text, std::string_view name) {
  auto part = [](char c) { return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    const size_t end = at + name.size();
    if ((at == 0 || !part(text[at - 1])) && (end == text.size() || !part(text[end]))) return true;
  }
  return false;
}

// A source's text without its comments and literals (each becomes a
// blank), so that a word named in a comment defines nothing.
inline std::string CodeOf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      i = text.find('\n', i);
      if (i == std::string_view::npos) break;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? text.size() : end + 2;
      out += ' ';
    } else if (c == '"' || c == '\'') {
      for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i)
        if (text[i] == '\\') ++i;
      ++i;
      out += ' ';
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// The definitions of the family words that a source's code holds.
inline std::vector<std::string> FamilyDefinitionsFor(std::string_view text) {
  const std::string code = CodeOf(text);
  std::vector<std::string> out;
  for (const FamilyWord& w : kFamilyWords)
    if (HoldsWord(code, w.name)) out.push_back(w.definition);
  return out;
}

}  // namespace kzfront
