// The test support's regular expressions: std::regex instantiated here once
// for every test program, each pattern compiled at its first use.
#include "kztest/regex.h"

#include <map>
#include <memory>
#include <mutex>
#include <regex>

namespace kztest {
namespace {

// Entries are never erased and each regex sits in its own heap block, so the returned reference
// stays valid after the lock is released. Matching then runs outside the lock.
const std::regex& compiled(const std::string& pattern) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<const std::regex>, std::less<>> cache;
  const std::lock_guard<std::mutex> hold(lock);
  auto it = cache.find(pattern);
  // The regex is built before emplace runs, so a malformed pattern throws std::regex_error and
  // leaves no entry behind.
  if (it == cache.end()) it = cache.emplace(pattern, std::make_unique<const std::regex>(pattern)).first;
  return *it->second;
}

// The match must come from this same text, since position is an iterator distance from its start.
// groups[0] is the whole match; a group that took no part becomes an empty string.
RegexMatch from(const std::string& text, const std::smatch& m) {
  RegexMatch r;
  r.position = static_cast<size_t>(m[0].first - text.begin());
  r.length = static_cast<size_t>(m.length(0));
  r.groups.reserve(m.size());
  for (const auto& g : m) r.groups.push_back(g.str());
  return r;
}

}  // namespace

std::string regex_replace_all(const std::string& text, const std::string& pattern, const std::string& format) {
  return std::regex_replace(text, compiled(pattern), format);
}

bool regex_contains(const std::string& text, const std::string& pattern) {
  return std::regex_search(text, compiled(pattern));
}

bool regex_full_match(const std::string& text, const std::string& pattern) {
  return std::regex_match(text, compiled(pattern));
}

std::optional<RegexMatch> regex_first(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, compiled(pattern))) return std::nullopt;
  return from(text, m);
}

std::vector<RegexMatch> regex_all(const std::string& text, const std::string& pattern) {
  std::vector<RegexMatch> out;
  const std::regex& r = compiled(pattern);
  // Empty matches count too: "a*" over "ba" gives positions 0, 1 and 2, with lengths 0, 1 and 0.
  for (std::sregex_iterator m(text.begin(), text.end(), r), end; m != end; ++m) out.push_back(from(text, *m));
  return out;
}

}  // namespace kztest
