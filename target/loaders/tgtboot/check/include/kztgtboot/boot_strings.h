// tgtboot's own texts: the Japanese table built in, the English one from
// lib/strings/tgtboot.en.txt.
#pragma once

#include <map>
#include <string>

namespace kztgtboot {

class BootStrings {
 public:
  // The built-in Japanese texts.
  BootStrings();
  // Replaces the texts with those of the table file; false (texts kept)
  // when it cannot be read or is malformed.
  bool LoadTable(const std::string& path);
  // The text of an id, empty for an unknown one.
  std::string Text(int id) const;

 private:
  std::map<int, std::string> texts_;
};

// The message of a resource library that could not be loaded (61858,
// the path in place of its placeholder).
std::string ResourceLoadFailure(const std::string& path);

}  // namespace kztgtboot
