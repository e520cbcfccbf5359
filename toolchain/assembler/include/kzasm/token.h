// The assembler's token reader: reads the preprocessed input one logical
// line at a time (joining lines continued with a backslash) and delivers one
// current token at a time: names, registers and operator words (through the
// symbol table), integers in every radix form, 64-bit integers, real
// constants, character constants, strings, two-character operators, the
// four comment forms and the intermediate file's line records. Callers may
// rewind to a remembered column and read the same text again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kzasm/text.h"

namespace kzasm {

// The characters of names (ASCII letters, digits and '_'), by byte.
inline constexpr std::array<bool, 256> kNameChars = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<size_t>(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  return t;
}();
// Whether c (a byte value; any other value is no name character) is one.
inline bool TOKname_char(int c) { return c >= 0 && c < 256 && kNameChars[static_cast<size_t>(c)]; }
// The value of a hexadecimal digit by byte, 16 for any other byte (as
// AMhexdigit).
inline constexpr std::array<uint8_t, 256> kDigitValues = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<size_t>(c)] = static_cast<uint8_t>(c >= '0' && c <= '9'   ? c - '0'
                                                     : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                                            : 16);
  return t;
}();
inline int TOKdigit_value(int c) { return c >= 0 && c < 256 ? kDigitValues[static_cast<size_t>(c)] : 16; }

// Token kinds (any other kind is the code of a single character).
inline constexpr uint32_t kTokName = 1;
inline constexpr uint32_t kTokString = 2;
inline constexpr uint32_t kTokInteger = 3;
inline constexpr uint32_t kTokReal = 4;
inline constexpr uint32_t kTokChar = 5;
inline constexpr uint32_t kTokRegister = 6;
inline constexpr uint32_t kTokOperatorWord = 7;
inline constexpr uint32_t kTokLocation = 8;
inline constexpr uint32_t kTokEnd = 10;
inline constexpr uint32_t kTokLong = 11;
inline constexpr uint32_t kTokShl = 19;     // <<
inline constexpr uint32_t kTokShr = 20;     // >>
inline constexpr uint32_t kTokLe = 21;      // <=
inline constexpr uint32_t kTokGe = 22;      // >=
inline constexpr uint32_t kTokEq = 23;      // ==
inline constexpr uint32_t kTokNe = 24;      // !=
inline constexpr uint32_t kTokLogAnd = 25;  // &&
inline constexpr uint32_t kTokLogOr = 26;   // ||
inline constexpr uint32_t kTokRecord = 31;  // intermediate line record
inline constexpr uint32_t kTokBlank = 32;
inline constexpr uint32_t kTokOther = 127;  // outside the token set, or a malformed number

// Real precision letters.
inline constexpr uint32_t kRealPrecNone = 0;  // none or E
inline constexpr uint32_t kRealPrecS = 1;
inline constexpr uint32_t kRealPrecD = 2;
inline constexpr uint32_t kRealPrecX = 4;

// Line-record codes: M S C T X A B G H I J N E.
inline constexpr const char* kLineRecordLetters = "MSCTXABGHIJNE";

inline constexpr size_t kTokBufferSize = 4096;
inline constexpr int kTokMarks = 16;

struct Token {
  uint32_t kind = kTokEnd;
  uint32_t value = 0;
  uint32_t long_value[3] = {};  // status, low word, high word
  int32_t file = -1;  // index of the token's file in the file table (-1: none)
  uint32_t line = 0;
  uint32_t line2 = 0;
  TextObject text;
};

// Opens the intermediate file (work-file slot 4) and the buffers.
void TOKopen();
// Reads from a stream the caller owns instead of slot 4.
void TOKopen_stream(std::FILE* fp);
void TOKclose();
// Next logical line; its length, or -1 at end of input.
int32_t TOKread_line();
// Makes text the current logical line (no input is read).
void TOKset_line(const char* text);
// Physical lines the last logical line was made of.
uint32_t TOKline_count();
// Joined line feeds of that line the reader has counted as it scanned them.
uint32_t TOKjoints_counted();
const char* TOKline();
Token* TOKnext();
Token* TOKcurrent();
// Marks: remember the column before the next token; rewind to it.
void TOKset_mark(int mark);
int TOKrewind(int mark);
uint32_t TOKcolumn();
uint32_t TOKcolumn_before();
// When blanks are delivered and the next token is a run of blanks and tabs
// that no joined line feed follows, or the end of the line, reads it as
// TOKset_mark(mark), TOKnext() and TOKrewind(mark) would and returns true;
// otherwise reads nothing and returns false.
bool TOKblank_ahead(int mark);

void TOKset_skip_blanks(bool on);
bool TOKskip_blanks();
void TOKset_real_context(bool on);
// 64-bit integers (data directives of units longer than 4 bytes).
void TOKset_long_context(bool on);
bool TOKend_of_input();
bool TOKline_finished();

void TOKcopy(Token& dst, const Token& src);
void TOKfree(Token& t);
void TOKstring_text(TextObject& dst, const Token& t);
// Copies at most size - 1 content bytes; returns the content length.
uint32_t TOKstring_copy(char* buffer, size_t size, const Token& t);

// Bytes whose tokens leave no trace in the reader but the column: names,
// numbers, registers, the operand punctuation and blanks (no comment,
// string, character constant, escape, joint or double-byte character).
inline constexpr std::array<bool, 256> kTokPlainBytes = [] {
  std::array<bool, 256> p{};
  for (int c = 'A'; c <= 'Z'; ++c) p[static_cast<size_t>(c)] = p[static_cast<size_t>(c - 'A' + 'a')] = true;
  for (int c = '0'; c <= '9'; ++c) p[static_cast<size_t>(c)] = true;
  for (const char c : {'_', '@', '(', ')', ',', '-', '+', '#', ':', '.', ' ', '\t'}) p[static_cast<uint8_t>(c)] = true;
  return p;
}();
// TOKskip_line for a rest of the line (from the current column) of plain
// bytes alone, whose last byte other than a blank ends last bytes on:
// leaves the reader as that would, without scanning its tokens; false
// (nothing done) where a token is pending or the line is finished.
bool TOKskip_plain_rest(size_t last);
Token* TOKskip_line();
Token* TOKskip_line_warn();
Token* TOKskip_to_comma();
Token* TOKskip_to_comma_warn();

// Escapes of a character-constant body packed big-endian into value; -1
// when more than 4 bytes result.
int TOKchar_value(const char* text, uint32_t length, uint32_t* value);
// The escape conversion alone: bytes written to dst (room for length).
uint32_t TOKunescape(char* dst, const char* text, uint32_t length);
// A message of the reader at the current line, once per column.
void TOKreport(uint32_t number, int level, const char* arg);

}  // namespace kzasm
