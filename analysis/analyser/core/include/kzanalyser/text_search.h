// The text searches of the views and the message window: a pattern in a
// text from a position, backwards or forwards, with or without regard to
// the case of (ASCII) letters. Positions are offsets in characters of the
// text's own unit (bytes of a std::string, UTF-16 units of a u16string).
//
// A match counts only while the text goes on past it: a match whose last
// character is the text's last character is not found (the views' own
// searches rely on that).
#pragma once

#include <cstdint>
#include <string_view>

namespace kzanalyser {

namespace text_search_detail {
template <class C>
C fold(C c) {
  return (c >= C('A') && c <= C('Z')) ? C(c - C('A') + C('a')) : c;
}
template <class C>
bool matches_at(std::basic_string_view<C> text, std::basic_string_view<C> pattern, int64_t at, bool match_case) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    const C a = text[static_cast<size_t>(at) + i], b = pattern[i];
    if (match_case ? a != b : fold(a) != fold(b)) return false;
  }
  return true;
}
template <class C>
bool fits(std::basic_string_view<C> text, std::basic_string_view<C> pattern, int64_t at) {
  return at >= 0 && static_cast<int64_t>(text.size()) - at > static_cast<int64_t>(pattern.size());
}
}  // namespace text_search_detail

// From position downwards to 0: 1 with position on the match, else 0 with
// position -1.
template <class C>
int SearchBackward(std::basic_string_view<C> text, std::basic_string_view<C> pattern, int64_t& position,
                   bool match_case) {
  using namespace text_search_detail;
  for (; position >= 0; --position)
    if (fits(text, pattern, position) && matches_at(text, pattern, position, match_case)) return 1;
  position = -1;
  return 0;
}

// From position up to the text's length: 1 with position on the match,
// else 0 with position one past the length.
template <class C>
int SearchForward(std::basic_string_view<C> text, std::basic_string_view<C> pattern, int64_t& position,
                  bool match_case) {
  using namespace text_search_detail;
  if (position < 0) position = 0;
  const int64_t length = static_cast<int64_t>(text.size());
  for (; position <= length; ++position)
    if (fits(text, pattern, position) && matches_at(text, pattern, position, match_case)) return 1;
  position = length + 1;
  return 0;
}

inline int SearchBackward(std::string_view text, std::string_view pattern, int64_t& position, bool match_case) {
  return SearchBackward<char>(text, pattern, position, match_case);
}
inline int SearchForward(std::string_view text, std::string_view pattern, int64_t& position, bool match_case) {
  return SearchForward<char>(text, pattern, position, match_case);
}

}  // namespace kzanalyser
