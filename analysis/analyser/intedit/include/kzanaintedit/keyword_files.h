// The internal editor's keyword files: a header line, then one keyword a
// line; an older form of 15-byte zero-padded records is still read. The
// five kinds (C, C++, assembler, extension, user functions) with the
// editor control's kind numbers and their built-in lists. Files a person
// edits or the start-up makes live in the user's data folder, read there
// before the tool root's lib defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kzanaintedit {

inline constexpr int kKeywordKinds = 5;
inline constexpr int kMsgKeywordHeader = 2659;

// "CKWFileEx.txt", "CppKWFileEx.txt", "AsmKWFileEx.txt", "ExtKWFileEx.txt",
// "FuncDefKWFileEx.txt".
const char* KeywordFileName(int kind);
// 1, 8, 2, 4, 16.
int16_t KeywordControlKind(int kind);
// The built-in list of a kind (43 C words, 30 C++ words, "asm", none, none).
std::vector<std::string> DefaultKeywords(int kind);

// A native path: the file in the user's data folder when it is there, else
// the tool root's lib/NAME when that is there, else the data folder's
// (where a new one is made).
std::string KeywordFilePath(const std::string& native_tool_root, const std::string& name);
// Where writes of that name go: the user's data folder.
std::string UserKeywordFilePath(const std::string& name);

// Reads path (native) into list (emptied first); false when it cannot be
// read. Never creates or truncates the file. Duplicates (case-sensitive)
// are skipped.
bool LoadKeywordFile(const std::string& path, const std::string& header, std::vector<std::string>& list);
// Writes header and list (temporary file, then renamed); false on failure.
// The list is emptied in both cases.
bool SaveKeywordFile(const std::string& path, const std::string& header, std::vector<std::string>& list);
// Writes header and words when path does not exist: 1 written, 0 there
// already, -1 when it cannot be written.
int CreateKeywordFile(const std::string& path, const std::string& header, const std::vector<std::string>& words);
// A colour 0x00BBGGRR as red, green, blue.
void SplitColor(int32_t colour, int16_t& red, int16_t& green, int16_t& blue);

// Adds word unless the list holds it (case-sensitive); false when it did.
bool AddKeyword(std::vector<std::string>& list, const std::string& word);
// Sorts without regard to case (stable for words that differ only in case).
void SortKeywordsNoCase(std::vector<std::string>& list);

}  // namespace kzanaintedit
