// Regular expressions for tests (ECMAScript syntax, as std::regex): plain
// functions compiled once in the test support library, so that a test unit
// does not instantiate <regex>'s templates, a few seconds of every compile
// that includes it. Each pattern is compiled at its first use and kept; a
// malformed one throws std::regex_error, as std::regex does.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kztest {

// One match: where it starts in the text, its length, and its groups
// (groups[0] the whole match; a group that took no part is empty).
struct RegexMatch {
  size_t position = 0;
  size_t length = 0;
  std::vector<std::string> groups;
  const std::string& operator[](size_t n) const { return groups[n]; }
};

// Every match of pattern replaced by format ($&, $1 ... $99, $`, $', $$).
std::string regex_replace_all(const std::string& text, const std::string& pattern, const std::string& format);
// Whether pattern matches somewhere in text.
bool regex_contains(const std::string& text, const std::string& pattern);
// Whether pattern matches the whole text.
bool regex_full_match(const std::string& text, const std::string& pattern);
// The first match of pattern in text, if any.
std::optional<RegexMatch> regex_first(const std::string& text, const std::string& pattern);
// Every match of pattern in text, in order, as std::sregex_iterator finds them.
std::vector<RegexMatch> regex_all(const std::string& text, const std::string& pattern);

}  // namespace kztest
