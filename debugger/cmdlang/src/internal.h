// Shared pieces of the command language: character classes of the
// Shift-JIS-aware command text, the word readers and the module state the
// parts of the language hand each other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kzdbg/cmdlang.h"

namespace cmdl {

constexpr int kWordMax = 32;
constexpr int kBufMax = CMD_LINE_MAX + 1;  // expansion buffer: 2049 characters

inline bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// A byte that starts a two-byte character when a non-zero byte follows.
inline bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool isTwoByte(const char* p) { return isLeadByte((unsigned char)p[0]) && p[1] != 0; }
inline bool isWordStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
inline bool isWordChar(unsigned char c) { return isWordStart(c) || (c >= '0' && c <= '9'); }

// Moves a bit address on by one bit (bit 7 goes on at bit 0 of the next
// byte); false, the address untouched, when it would pass the end of the
// address space.
inline bool nextBit(TargetAddress* a) {
  if (a->bit < 7) {
    ++a->bit;
    return true;
  }
  if (a->offset == 0xFFFFFFFFu) return false;
  ++a->offset;
  a->bit = 0;
  return true;
}

const char* skipBlanks(const char* p);
char* skipBlanks(char* p);
// Command word at p (after blanks): at most 32 bytes kept, the rest
// skipped; the position after the word.
const char* readWord(const char* p, char* word);
// Qualifier word: digits count from the first character on.
const char* readQualifierWord(const char* p, char* word);
bool equalNoCase(const char* a, const char* b);
bool prefixNoCase(const char* prefix, const char* text);
// Removes trailing blanks in place.
void trimRight(char* text);
// Length of a double-quoted text starting at p (the quotes included);
// an unclosed quote runs to the end.
size_t quotedLength(const char* p);
char* dupText(const char* text, size_t n);
char* dupText(const char* text);

// Argument matching with an explicit syntax (the parse's own entry).
int parseArguments(const uint32_t* syntax, CmdParsed* parsed, const char* text, int lenient);
// Expansion of a text into out (at most 2049 characters); 0 or -1.
int expandText(const char* text, char* out);
// Address and bit number of a bit-address text ("address:bit").
int parseBitAddress(const char* text, TargetAddress* out);
void setMacroArgs(CmdMacroInstance* instance);
const char* macroInstanceParams(const CmdMacroInstance* instance);

}  // namespace cmdl
