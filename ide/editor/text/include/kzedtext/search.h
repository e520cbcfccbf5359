// Text search of the editor on code page 932 text: the byte matcher
// (whole word, match case, ambiguous width and case folding), the ten-token
// pattern matcher built on it, and the small scanning helpers that the
// comment scanner and the line-end conversion share. All are plain functions;
// callers that search many lines lend the work buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace kzedtext {

// Search flags (one byte); a value above 15 makes FindPattern fail.
enum : unsigned {
  kFindWholeWord = 1,  // the match must not touch an ASCII letter, digit or '_'
  kFindMatchCase = 2,  // bytes compare as they are (else ASCII letters fold)
  kFindPattern = 4,    // FindPattern reads tokens; FindText then finds nothing
  kFindAmbiguous = 8,  // width folding; it also switches match case off
};

// Work buffers a caller may lend to avoid allocations per call: copies of
// the text and the pattern and their width maps. They are cleared and
// reused, never shrunk.
struct SearchBuffers {
  std::vector<uint8_t> text, pattern, text_map, pattern_map;
};

// Byte search. direction 1 finds the first match, any other value the last.
// Returns 1 with [*start, *end) inside text, or 0 with both null. A text or
// pattern that holds a NUL within its length is not found.
int FindText(const char* text, size_t text_len, const char* pattern, size_t pattern_len, unsigned flags,
             int direction, const char** start, const char** end, SearchBuffers* lent = nullptr);

// Pattern search: the tokens ".", "[set]", "^", "$", "\:a", "\:b", "\:c",
// "\:d", "\:z", "\:q" between literal parts matched by FindText. "^" and "$"
// need the searched text framed by the bytes 0x01 and 0x02. Without a token
// (or when the first "[" has no "]"), the call is FindText without the
// pattern flag. Same arguments and result as FindText.
int FindPattern(const char* text, size_t text_len, const char* pattern, size_t pattern_len, unsigned flags,
                int direction, const char** start, const char** end, SearchBuffers* lent = nullptr);

// Earliest position at which any token occurs in text[0, len), or null;
// *which (when not null) receives the token's index. When two tokens start at
// one position the later one in the list wins. With multibyte set an
// occurrence that starts on the second byte of a double-byte character does
// not count.
const char* FindFirstToken(const char* text, size_t len, int* which, bool multibyte,
                           std::initializer_list<std::string_view> tokens);

// 1 (no match) when pos is the second byte of a double-byte character
// counted from text_start, else the result of comparing n bytes (0 equal).
int BoundaryCompare(const char* text_start, const char* pos, const char* pattern, size_t n);

// True when offset n of text[0, ...) is not the second byte of a double-byte
// character (offset 0 always is a boundary).
bool IsCharBoundary(const char* text, size_t n);

// Length of the character at text[i] (2 for a lead byte followed by a valid
// trail byte within len, else 1).
inline size_t CharLength(const char* text, size_t i, size_t len) {
  const auto b = static_cast<uint8_t>(text[i]);
  if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < len) {
    const auto t = static_cast<uint8_t>(text[i + 1]);
    if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) return 2;
  }
  return 1;
}

// ASCII letter, digit or underscore: the bytes a whole word must not touch.
inline bool IsWordByte(uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

// Folds a code page 932 text for the ambiguous search: voiced katakana into
// base kana and voicing mark, every other full-width character with a
// half-width form into it. out and map get one byte per folded byte (map: 1
// copied single byte, 2 first byte made from a double-byte character, 0 the
// second such byte); both need n bytes. Returns the folded length.
size_t FoldWidth(const uint8_t* in, size_t n, uint8_t* out, uint8_t* map);

// Lowers the ASCII letters of the single-byte characters of text in place.
void LowerAscii(uint8_t* text, size_t n);

}  // namespace kzedtext
