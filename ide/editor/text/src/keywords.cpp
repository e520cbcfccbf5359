// Keyword sets and keyword files of the editor.
#include "kzedtext/keywords.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "kzedtext/messages.h"
#include "kzsys/files.h"

namespace kzedtext {

namespace {

// Keeps eight keyword sets in memory, one per single-bit kind, and moves their words between
// memory and disk. LoadKeywordSet drives the path: ReadKeywordFile resolves, reads and classifies
// the file, one of two parsers splits it into words, and only then is the set replaced. When the
// file is missing, WriteKeywordFile may first create it from the built-in words, in a layout the
// matching parser reads back. The sets live in one function-local static, and KeywordSetOf hands
// out pointers into it.
constexpr size_t kMaxPath = 260;
constexpr size_t kSlot = 15;
// 1920 bytes are 128 slots of 15; a shorter word list is filled up to this size, a longer one is
// not cut.
constexpr size_t kPlainMinimum = 1920;

std::array<KeywordSet, 8>& sets() {
  static std::array<KeywordSet, 8> s = [] {
    std::array<KeywordSet, 8> a;
    for (int i = 0; i < 8; ++i) a[i].kind = static_cast<uint8_t>(1u << i);
    return a;
  }();
  return s;
}

// The full path of a native path: absolute, at most 260 bytes; false when
// the path is empty, longer than 260 bytes, or cannot be made absolute.
bool full_path_of(const std::string& path, std::string* full) {
  // An embedded NUL is refused because the C file calls would stop at it and reach another file
  // than the string names.
  if (path.empty() || path.size() > kMaxPath || path.find('\0') != std::string::npos) return false;
  std::string f;
  if (path[0] == '/') {
    f = path;
  } else {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return false;
    f = cwd;
    if (f.back() != '/') f += '/';
    f += path;
  }
  // Checked again because the working directory counts too: a 100-byte relative path under a
  // 200-byte directory makes 301 bytes with the slash and fails.
  if (f.size() > kMaxPath) return false;
  *full = std::move(f);
  return true;
}

}  // namespace

const char kExtendedKeywordHeader[] = "[YiiEd EXTENDED KEYWORD_FILE]";

int KindIndex(uint32_t kind) {
  // Only single bits up to 128 pass: 8 & 7 is 0, so 8 gives index 3, while 6 & 5 is 4, so 6 gives
  // -1.
  if (kind == 0 || kind > 128 || (kind & (kind - 1)) != 0) return -1;
  int i = 0;
  while ((1u << i) != kind) ++i;
  return i;
}

KeywordSet* KeywordSetOf(uint32_t kind) {
  const int i = KindIndex(kind);
  return i < 0 ? nullptr : &sets()[static_cast<size_t>(i)];
}

// Overwrites the sets in place, so pointers from KeywordSetOf stay valid but now see a set without
// words. The kind is assigned again because the fresh KeywordSet replaces it.
void ResetKeywordSets() {
  for (int i = 0; i < 8; ++i) {
    sets()[i] = KeywordSet{};
    sets()[i].kind = static_cast<uint8_t>(1u << i);
  }
}

std::string DefaultKeywordFile(uint32_t kind) {
  switch (kind) {
    case kKindC:
      return "CKWFile.txt";
    case kKindAsm:
      return "AsmKWFile.txt";
    case kKindExtended:
      return "ExtKWFile.txt";
    case kKindCpp:
      return "CppKWFile.txt";
    default:
      return {};
  }
}

std::string KeywordKindName(uint32_t kind) {
  const int i = KindIndex(kind);
  // The index is added to the first name id, so the ids must run consecutively in the bit order of
  // the kinds.
  return i < 0 ? std::string() : MessageText(kStrKindNameC + i);
}

const std::vector<std::string>& DefaultKeywords(uint32_t kind) {
  static const std::vector<std::string> c = {
      "auto",     "break",  "case",     "char",   "const",    "continue", "default", "do",     "double",
      "else",     "enum",   "extern",   "float",  "for",      "goto",     "if",      "include", "int",
      "long",     "register", "return", "short",  "signed",   "sizeof",   "static",  "struct", "switch",
      "typedef",  "union",  "unsigned", "void",   "volatile", "while",    "define",  "defined", "elif",
      "endif",    "error",  "ifdef",    "ifndef", "line",     "pragma",   "undef"};
  static const std::vector<std::string> cpp = {
      "bool",      "catch",   "class",     "const_cast", "delete",  "dynamic_cast", "explicit",  "export",
      "false",     "friend",  "inline",    "mutable",    "namespace", "new",        "operator",  "private",
      "protected", "public",  "reinterpret_cast", "static_cast", "template", "this", "throw", "true",
      "try",       "typeid",  "typename",  "using",      "virtual", "wchar_t"};
  static const std::vector<std::string> assembler = {"asm"};
  static const std::vector<std::string> none;
  switch (kind) {
    case kKindC:
      return c;
    case kKindCpp:
      return cpp;
    case kKindAsm:
      return assembler;
    default:
      return none;
  }
}

std::string JoinKeywordPath(std::string_view folder, std::string_view name) {
  std::string p(folder);
  if (p.empty() || p.back() != '/') p += '/';
  p += name;
  return p;
}

// Both outputs are optional and are filled only after a successful read. Missing and unreadable
// are separate results because LoadKeywordSet may create a file for the first but reports an error
// for the second.
int ReadKeywordFile(const std::string& path, std::string* full_path, std::string* bytes) {
  const size_t last = path.rfind('/');
  std::string full;
  // A path whose only slash is its first byte, such as "/CKWFile.txt", counts as missing without a
  // look at the disk.
  if (last == 0 || !full_path_of(path, &full)) return kKeywordFileMissing;
  struct stat st;
  if (stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return kKeywordFileMissing;
  std::string data;
  if (!kzsys::read_file(full, data)) return kKeywordFileUnreadable;
  if (full_path) *full_path = full;
  const size_t hl = sizeof kExtendedKeywordHeader - 1;
  const bool extended = data.size() >= hl && std::memcmp(data.data(), kExtendedKeywordHeader, hl) == 0;
  if (bytes) *bytes = std::move(data);
  return extended ? kKeywordFileExtended : kKeywordFilePlain;
}

std::string EncodePlainKeywords(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    // Rounds up to the next multiple of 15 and leaves room for at least one NUL: a 4-byte word
    // takes 15 bytes, a 15-byte word takes 30.
    const size_t slot = (w.size() / kSlot + 1) * kSlot;
    out += w;
    out.append(slot - w.size(), '\0');
  }
  if (out.size() < kPlainMinimum) out.append(kPlainMinimum - out.size(), '\0');
  return out;
}

bool WriteKeywordFile(const std::string& path, const std::vector<std::string>& words, bool extended,
                      std::string* full_path) {
  std::string full;
  if (!full_path_of(path, &full)) return false;
  std::string data;
  if (extended) {
    data = kExtendedKeywordHeader;
    data += "\r\n";
    for (const std::string& w : words) data += w + "\r\n";
  } else {
    data = EncodePlainKeywords(words);
  }
  if (!kzsys::write_file_atomic(full, data, true)) return false;
  if (full_path) *full_path = full;
  return true;
}

std::vector<std::string> ParsePlainKeywords(std::string_view bytes) {
  std::vector<std::string> words;
  size_t i = 0;
  // Any run of NULs separates words, so slot padding and the filler at the end yield no empty
  // words. A last word without a NUL is still taken.
  while (i < bytes.size()) {
    const size_t z = bytes.find('\0', i);
    const size_t e = z == std::string_view::npos ? bytes.size() : z;
    if (e > i) words.emplace_back(bytes.substr(i, e - i));
    i = e + 1;
  }
  return words;
}

// The body starts right behind the header text, so its first line is the rest of the header line.
// In "\r\nfor\r\nif" the first pass finds an empty word and drops it, then "for" and "if" follow.
std::vector<std::string> ParseExtendedKeywords(std::string_view body) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < body.size()) {
    size_t e = body.find('\n', i);
    if (e == std::string_view::npos) e = body.size();
    size_t w = e;
    if (w > i && body[w - 1] == '\r') --w;
    std::string_view word = body.substr(i, w - i);
    if (!word.empty()) words.emplace_back(word);
    i = e + 1;
  }
  return words;
}

// An unknown kind, a file in the other format, or a missing file of a kind above kKindCpp returns
// false with error and error_id untouched. They are filled only when creating or reading the file
// fails.
bool LoadKeywordSet(const std::string& path, uint32_t kind, int format, std::string* error, int* error_id) {
  KeywordSet* set = KeywordSetOf(kind);
  if (!set) return false;
  std::string full, bytes;
  const int status = ReadKeywordFile(path, &full, &bytes);
  std::vector<std::string> words;
  switch (status) {
    case kKeywordFilePlain:
      if (format != kKeywordFormatPlain) return false;
      words = ParsePlainKeywords(bytes);
      break;
    case kKeywordFileExtended: {
      if (format != kKeywordFormatExtended) return false;
      std::string_view body(bytes);
      body.remove_prefix(sizeof kExtendedKeywordHeader - 1);
      // The file is read as a text: a NUL byte ends it.
      words = ParseExtendedKeywords(body.substr(0, body.find('\0')));
      break;
    }
    case kKeywordFileMissing:
      if (kind > kKindCpp) return false;
      words = DefaultKeywords(kind);
      // The failed read left full empty, so the write has to supply the path that is stored in the
      // set below.
      if (!WriteKeywordFile(path, words, format == kKeywordFormatExtended, &full)) {
        if (error) *error = FormatMessage(kMsgKeywordCreate, {KeywordKindName(kind), path});
        if (error_id) *error_id = kMsgKeywordCreate;
        return false;
      }
      break;
    default:
      if (error) *error = FormatMessage(kMsgKeywordRead, {KeywordKindName(kind), path});
      if (error_id) *error_id = kMsgKeywordRead;
      return false;
  }
  // The set changes only here, after every step has succeeded; a failed load keeps the earlier
  // words, format and path.
  set->words = std::move(words);
  set->format = format;
  set->path = full;
  return true;
}

}  // namespace kzedtext
