// Keyword files of the internal editor.
#include "kzanaintedit/keyword_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "kzsettings/registry.h"
#include "kzsys/files.h"

namespace kzanaintedit {

namespace {

// Only a regular file counts, so a folder of the same name doesn't hide the shipped file in
// KeywordFilePath.
bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Folds A to Z only; other bytes must match exactly, whatever the locale.
bool equal_no_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::string trim_end(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

// The layout LoadKeywordFile reads back: the header line, then one word per line. An empty list
// still gives the header, so the file is recognised later.
std::string text_of(const std::string& header, const std::vector<std::string>& words) {
  std::string t = header + "\n";
  for (const std::string& w : words) t += w + "\n";
  return t;
}

}  // namespace

// The position is the kind used throughout: the tables here, KeywordControlKind and
// DefaultKeywords must keep the same order. A kind out of range gives an empty name.
const char* KeywordFileName(int kind) {
  static const char* const names[kKeywordKinds] = {"CKWFileEx.txt", "CppKWFileEx.txt", "AsmKWFileEx.txt",
                                                   "ExtKWFileEx.txt", "FuncDefKWFileEx.txt"};
  return kind >= 0 && kind < kKeywordKinds ? names[kind] : "";
}

// Maps the list position to the control's own number, and the two don't run in step: kind 1 (C++)
// is 8, kind 2 (assembler) is 2. Out of range gives 0.
int16_t KeywordControlKind(int kind) {
  static const int16_t kinds[kKeywordKinds] = {1, 8, 2, 4, 16};
  return kind >= 0 && kind < kKeywordKinds ? kinds[kind] : 0;
}

// Directive words are listed without their "#". Kinds 3 and 4 have no defaults and give an empty
// list, so resetting them empties them.
std::vector<std::string> DefaultKeywords(int kind) {
  switch (kind) {
    case 0:
      return {"define", "defined", "undef",  "ifdef",   "ifndef",   "elif",     "endif",  "include",  "line",
              "error",  "pragma",  "auto",   "extern",  "static",   "register", "if",     "else",     "switch",
              "case",   "break",   "default", "for",    "do",       "while",    "goto",   "continue", "return",
              "sizeof", "void",    "char",   "short",   "int",      "long",     "float",  "double",   "signed",
              "unsigned", "struct", "union", "enum",    "const",    "volatile", "typedef"};
    case 1:
      return {"bool",     "catch",    "class",     "const_cast", "delete",    "dynamic_cast", "explicit",
              "export",   "false",    "friend",    "inline",     "mutable",   "namespace",    "new",
              "operator", "private",  "protected", "public",     "reinterpret_cast", "static_cast", "template",
              "this",     "throw",    "true",      "try",        "typeid",    "typename",     "using",
              "virtual",  "wchar_t"};
    case 2: return {"asm"};
    default: return {};
  }
}

std::string UserKeywordFilePath(const std::string& name) { return kzsettings::Registry::data_folder() + "/" + name; }

// The user's own copy wins over the shipped one in lib. If neither exists, the user's path is
// returned all the same, so the caller must not take the result as proof that the file exists.
std::string KeywordFilePath(const std::string& native_tool_root, const std::string& name) {
  const std::string mine = UserKeywordFilePath(name);
  if (exists(mine)) return mine;
  const std::string shipped = native_tool_root + "/lib/" + name;
  if (exists(shipped)) return shipped;
  return mine;
}

// Returns false for an exact duplicate and leaves the list alone. Case matters: "Int" can join
// "int".
bool AddKeyword(std::vector<std::string>& list, const std::string& word) {
  if (std::find(list.begin(), list.end(), word) != list.end()) return false;
  list.push_back(word);
  return true;
}

void SortKeywordsNoCase(std::vector<std::string>& list) {
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
  };
  // Stable, so words differing only in case keep their earlier order: "int", then "Int" added
  // later, stay that way round.
  std::stable_sort(list.begin(), list.end(),
                   [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
}

// The list is emptied first, so a file that can't be opened gives false and an empty list. The
// header line decides between the text form and the older one, ignoring case and trailing blanks.
bool LoadKeywordFile(const std::string& path, const std::string& header, std::vector<std::string>& list) {
  list.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t eol = bytes.find('\n');
  const std::string first = trim_end(bytes.substr(0, eol));
  // Duplicates are skipped (case-sensitive), through a set of what is in.
  std::unordered_set<std::string> seen;
  auto add = [&](std::string w) {
    if (seen.insert(w).second) list.push_back(std::move(w));
  };
  if (equal_no_case(first, trim_end(header))) {
    // A file holding only the header without a newline starts at its end, so the loop is skipped
    // and the list stays empty.
    size_t at = eol == std::string::npos ? bytes.size() : eol + 1;
    while (at < bytes.size()) {
      size_t end = bytes.find('\n', at);
      // The last word counts even without a closing newline.
      if (end == std::string::npos) end = bytes.size();
      size_t len = end - at;
      if (len && bytes[at + len - 1] == '\r') --len;
      add(bytes.substr(at, len));
      at = end + 1;
    }
    return true;
  }
  // The older form: 15-byte records, each a keyword padded with zero bytes.
  for (size_t at = 0; at + 15 <= bytes.size() && bytes[at] != '\0'; at += 15) {
    // Only whole records are read, up to one starting with a zero byte: 40 bytes give at most two,
    // and the last 10 are ignored. A 15-letter keyword has no zero byte, so find gives npos and
    // the whole record is taken.
    const std::string rec = bytes.substr(at, 15);
    add(trim_end(rec.substr(0, rec.find('\0'))));
  }
  // True says the file was opened, not that its form was recognised: without the header, its bytes
  // are read as records.
  return true;
}

void make_folder_of(const std::string& path) {
  const size_t cut = path.rfind('/');
  std::error_code ec;
  // Errors are dropped here; if the folder is still missing, the write that follows reports the
  // failure.
  if (cut != std::string::npos && cut > 0) std::filesystem::create_directories(path.substr(0, cut), ec);
}

// Empties the caller's list even when the write fails, so a caller who needs the words afterwards
// must keep a copy.
bool SaveKeywordFile(const std::string& path, const std::string& header, std::vector<std::string>& list) {
  make_folder_of(path);
  const bool ok = kzsys::write_file_atomic(path, text_of(header, list), false);
  list.clear();
  return ok;
}

// Returns 1 when the file was made, 0 when something already stands at the path, which is left
// untouched, and -1 when the write failed.
int CreateKeywordFile(const std::string& path, const std::string& header, const std::vector<std::string>& words) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return 0;
  make_folder_of(path);
  return kzsys::write_file_atomic(path, text_of(header, words), false) ? 1 : -1;
}

// Red is in the lowest byte: 0x00123456 gives red 0x56, green 0x34 and blue 0x12. The top byte is
// ignored. The -1 that stands for "not set" would come out as white, so callers test for it first.
void SplitColor(int32_t colour, int16_t& red, int16_t& green, int16_t& blue) {
  const uint32_t c = static_cast<uint32_t>(colour);
  red = static_cast<int16_t>(c & 0xFF);
  green = static_cast<int16_t>((c >> 8) & 0xFF);
  blue = static_cast<int16_t>((c >> 16) & 0xFF);
}

}  // namespace kzanaintedit
