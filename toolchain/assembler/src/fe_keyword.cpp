// The keyword tables of .DEBUG, .FORM and .LIST and the reader of one
// keyword operand that the three directives share.
#include "fe_keyword.h"

#include <cctype>
#include <string>

#include "kzasm/fe.h"

namespace kzasm {

namespace {

// Mask of a keyword of group bit g that turns something on and/or off.
constexpr uint32_t kw(uint32_t g, bool on, bool off) {
  return g | (on ? g << 16 : 0) | (off ? g << 24 : 0);
}

}  // namespace

// .DEBUG has no group byte: bit 0 of the on or off byte.
const FeKeyword kDebugKeywords[] = {
    {"ON", 0x00010000, 2},
    {"OFF", 0x01000000, 2},
    {nullptr, 0, 0},
};

const FeKeyword kFormKeywords[] = {
    {"LIN", kw(0x1, false, false), 3 | kKeywordNeedsValue},
    {"COL", kw(0x2, false, false), 4 | kKeywordNeedsValue},
    {nullptr, 0, 0},
};

const FeKeyword kListKeywords[] = {
    {"ON", kw(0x1, true, false), 6},      {"OFF", kw(0x1, false, true), 6},
    {"COND", kw(0x2, true, false), 7},    {"NOCOND", kw(0x2, false, true), 7},
    {"STR", kw(0x4, true, false), 8},     {"NOSTR", kw(0x4, false, true), 8},
    {"DEF", kw(0x8, true, false), 9},     {"NODEF", kw(0x8, false, true), 9},
    {"EXP", kw(0x10, true, false), 10},   {"NOEXP", kw(0x10, false, true), 10},
    {"EXPOBJ", kw(0x10, true, true), 10}, {"CALL", kw(0x20, true, false), 11},
    {"NOCALL", kw(0x20, false, true), 11}, {"INC", kw(0x80, true, false), 12},
    {"NOINC", kw(0x80, false, true), 12}, {nullptr, 0, 0},
};

int FEkeyword_operand(const FeKeyword* table, const Token* token, uint32_t given) {
  if (token->kind == kTokEnd || token->kind == ',') {
    FEreport(548, 2, nullptr);
    return -1;
  }
  if (token->kind != kTokName) {
    FEreport(534, 2, TXTstr(token->text));
    return -1;
  }
  std::string key = TXTstr(token->text);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int row = -1;
  for (int i = 0; table[i].name; ++i) {
    if (key == table[i].name) {
      row = i;
      break;
    }
  }
  if (row < 0) {
    FEreport(542, 2, key.c_str());
    return -1;
  }
  if (table[row].mask & given) {
    FEreport(554, 2, key.c_str());
    return -1;
  }
  if (table[row].item & kKeywordNeedsValue) {
    if (TOKnext()->kind != '=') {
      FEreport(553, 2, key.c_str());
      return -1;
    }
  }
  return row;
}

}  // namespace kzasm
