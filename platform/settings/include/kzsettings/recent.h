// A recent-file list: the most recent paths first, kept in the application
// profile one key per entry, and the texts of the numbered items of its
// menu.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace kzsettings {

class Profile;

class RecentFileList {
 public:
  // The most entries a list holds (16 numbered menu commands).
  static constexpr int kMaxSize = 16;

  // size is capped at kMaxSize; keys are entryFormat with 1, 2, ...
  RecentFileList(int firstOffset, std::string section, std::string entryFormat, int size, int maxDisplay);

  int GetSize() const { return static_cast<int>(entries_.size()); }
  // Entry i ("" when empty or out of range).
  const std::string& Entry(int i) const;
  // A path added again moves to the top; the last entry falls off.
  void Add(const std::string& path);
  void Remove(int i);
  void ReadList(kzsettings::Profile& p);
  void WriteList(kzsettings::Profile& p) const;

  // The shown name of entry i against the current folder (ending with a
  // separator): the file name alone for a file in that folder, else the
  // path shortened to maxDisplay characters with "..." after the root, the
  // file name always kept. False for an empty entry.
  bool GetDisplayName(std::string& out, int i, const std::string& currentDir) const;
  // The menu item texts: "&N " (N = index + 1 + offset, modulo 10) and the
  // shown name with every "&" doubled, for each entry from the first while
  // a name can be formed.
  std::vector<std::string> MenuTexts(const std::string& currentDir) const;
  // The same with each entry first put into the form a person reads
  // (shown: the stored path to its native form; currentDir in that form).
  std::vector<std::string> MenuTexts(const std::string& currentDir,
                                     const std::function<std::string(const std::string&)>& shown) const;

 private:
  std::string key(int i) const;
  int offset_;
  std::string section_, format_;
  int maxDisplay_;
  std::vector<std::string> entries_;
};

// Shortens a path (either separator) to at most max characters: the root,
// "..." and as many trailing components as fit; the file name alone when
// not even that fits.
std::string AbbreviatePath(const std::string& path, int max);

}  // namespace kzsettings
