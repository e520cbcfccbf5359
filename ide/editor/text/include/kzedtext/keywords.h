// The eight process-wide keyword sets of the editor (C, assembler,
// extended, C++ and four general-purpose sets; kind bits 1 to 128) and
// their two file formats: the extended text format under the header
// "[YiiEd EXTENDED KEYWORD_FILE]" and the plain format of NUL-padded
// 15-byte slots. Host folders are native paths joined with "/".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kzedtext {

enum : uint32_t {
  kKindC = 1,
  kKindAsm = 2,
  kKindExtended = 4,
  kKindCpp = 8,
  kKindGeneral1 = 16,  // 16, 32, 64, 128: the general-purpose sets
};
enum : int { kKeywordFormatPlain = 0, kKeywordFormatExtended = 1 };

struct KeywordSet {
  uint8_t kind = 0;
  int format = kKeywordFormatPlain;
  std::string path;  // full path of the file it came from; empty before
  uint32_t colour = 0x808080;
  bool match_case = true;
  std::vector<std::string> words;
  std::string display_name;  // general-purpose sets only
};

// Bit number of a kind (0-7), or -1 when kind is not one of the eight bits.
int KindIndex(uint32_t kind);
// The set of a kind, or null for an invalid kind.
KeywordSet* KeywordSetOf(uint32_t kind);
// Back to the state of module start: no words, grey, match case.
void ResetKeywordSets();
// Default file name of kinds 1, 2, 4, 8 (else empty) and the kind's name in
// messages (code page 932).
std::string DefaultKeywordFile(uint32_t kind);
std::string KeywordKindName(uint32_t kind);
// Built-in word lists written when a file of kinds 1, 2, 4, 8 is missing.
const std::vector<std::string>& DefaultKeywords(uint32_t kind);

// folder + "/" + name (no second "/" when the folder ends with one).
std::string JoinKeywordPath(std::string_view folder, std::string_view name);

enum : int { kKeywordFilePlain = 1, kKeywordFileExtended = 2, kKeywordFileMissing = 3, kKeywordFileUnreadable = 4 };
extern const char kExtendedKeywordHeader[];  // 29 bytes

// Reads a keyword file: one of the statuses above; on 1 or 2 the full path
// and the whole file.
int ReadKeywordFile(const std::string& path, std::string* full_path, std::string* bytes);
// Writes words in a format (through a temporary file renamed over the
// target); false when the path is bad or the file cannot be written whole.
bool WriteKeywordFile(const std::string& path, const std::vector<std::string>& words, bool extended,
                      std::string* full_path);
std::string EncodePlainKeywords(const std::vector<std::string>& words);
std::vector<std::string> ParsePlainKeywords(std::string_view bytes);
std::vector<std::string> ParseExtendedKeywords(std::string_view body);

// Loads a set from path in a format. False without *error for a format
// mismatch, a missing general-purpose file or a bad kind; false with the
// message text (code page 932) in *error and *error_id for a file that
// cannot be created or read. The set keeps its words when a load fails.
bool LoadKeywordSet(const std::string& path, uint32_t kind, int format, std::string* error, int* error_id);

}  // namespace kzedtext
