// Path and display-text helpers of the source analyser. Paths are Windows
// texts in code page 932 ("\" the separator, drive letters); a byte 0x5C
// that is the trail byte of a double-byte character is never a backslash,
// and no cut splits a double-byte character. They become native only where
// the file system is called (kzsys::to_native).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kzanalyser {

// The text after the last "."; empty when there is none (folders count:
// "dir.old\file" gives "old\file").
std::string GetFileExtension(std::string_view name);
// The text after the last backslash; the whole path when there is none.
std::string GetFileNameFromPath(std::string_view path);
// The text after the last "\\" or "/" (a trail byte is neither); the
// whole path when there is none. Native paths in the databases hold "/".
std::string GetFilePart(std::string_view path);
// The text before the last "."; the whole name when there is none.
std::string RemoveExtension(std::string_view name);
// The path without its extension, then "." and the new extension.
std::string ChangeExtension(std::string_view path, std::string_view ext);
// 1 when the last character is a backslash (not a trail byte).
int HasTrailingBackslash(std::string_view text);
// "/" becomes "\", "\.\" a single backslash; an absolute path ("X:\...",
// "\\server\..." or "\...") then loses its "." and ".." steps (at most 260
// bytes).
void NormalizePath(std::string& path);
// The position of the character after the one at i (two bytes for a
// double-byte character).
size_t NextCharPos(std::string_view text, size_t i);
// Letters folded to upper case for comparisons without case.
inline char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// 0 when a character starts exactly at pos, else 1 (a trail byte, or pos
// beyond the text).
int IsInsideDoubleByteChar(std::string_view text, size_t pos);

// The first entry that equals name or begins with name and "=", without
// regard to case; -1 when none.
int FindListBoxEntryByName(const std::vector<std::string>& entries, std::string_view name);
// The first entry equal to path ("/" read as "\"), exactly or without case.
int FindPathInList(const std::vector<std::string>& list, std::string_view path, bool exact_case);
// The first entry at least as long as prefix that begins with it; -1.
int FindListEntryByPrefix(const std::vector<std::string>& list, std::string_view prefix, bool exact_case);
// Sorted without regard to case (letters folded).
void SortStringListNoCase(std::vector<std::string>& list);
std::string AppendNumber(std::string_view text, int32_t number);
// The three low bytes of a colour: low, middle, high.
void SplitRgb(uint32_t colour, uint8_t& low, uint8_t& middle, uint8_t& high);
// Told the file error cause and the path when a network path cannot be opened.
using NetworkPathError = std::function<void(int cause, const std::string& path)>;
// 1 when the path is absolute (a drive, or a backslash first or second)
// and exists (folder set from its kind); a drive root "X:\" whose drive is
// mapped counts as a folder. A network path ("\\server\...") must also
// open for reading, else network_error is told. 0 otherwise (folder 0).
int CheckPathExists(const std::string& path, int* folder = nullptr, const NetworkPathError& network_error = {});
// The last-write time (seconds since 1970) of the file; 0 when absent.
int GetFileWriteTime(const std::string& path, int64_t& time);
// Case-insensitive comparison of CP932 texts (ASCII letters folded; the
// bytes of double-byte characters compared as they are).
bool EqualNoCaseMb(std::string_view a, std::string_view b);

// A name shorter than width characters unchanged (false); else a shortened
// form of fewer than width characters (true): "head..tail", or for a
// qualified name the first and last parts shortened around "::".
bool ShortenNameToWidth(std::string& out, std::string_view name, int width);
// A function text cut into scope, name and parameters, each shortened.
void FormatFunctionDisplayName(std::string& out, std::string_view text, int width);
// A signature wrapped into indented lines of fewer than width characters.
std::vector<std::string> WrapSignatureText(std::string_view text, int width, int indent_step);
// Consecutive pieces of at most width - 1 bytes (a double-byte character
// never split); an empty text gives one empty piece.
std::vector<std::string> SplitTextToWidth(std::string_view text, int width);

}  // namespace kzanalyser
