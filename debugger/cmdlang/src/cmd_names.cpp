// Alias, variable, logging and PRINTF commands. PRINTF formats with its
// own formatter: no text of the user's format ever reaches printf.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "base/services.h"
#include "base/text.h"
#include "handlers.h"
#include "symbols/sources.h"

namespace {

void putNameLine(const char* name, const char* text) {
  std::string s = std::string(name) + " : " + (text ? text : "");
  if (s.size() > CMD_LINE_MAX) s.resize(CMD_LINE_MAX);
  cmdl::putLine(s.c_str());
}

// ---- PRINTF ---------------------------------------------------------------------

struct Conversion {
  bool minus = false, hash = false, zero = false;
  int width = -1, precision = -1;
  char letter = 0;
};

constexpr char kLetters[] = "duxXcbosf";

// Reads digits (at most 3, value at most 128): false on a longer or
// larger number.
bool readNumber(const char*& p, int* out) {
  int n = 0, digits = 0;
  while (*p >= '0' && *p <= '9') {
    if (++digits > 3) return false;
    n = n * 10 + (*p++ - '0');
  }
  if (n > 128) return false;
  *out = digits ? n : -1;
  return true;
}

// The conversion after '%' at p: the position after its letter, or null.
const char* readConversion(const char* p, Conversion* c) {
  for (;; ++p) {
    if (*p == '-') c->minus = true;
    else if (*p == '#') c->hash = true;
    else break;
  }
  if (*p == '0') c->zero = true;
  if (!readNumber(p, &c->width)) return nullptr;
  if (*p == '.') {
    ++p;
    if (!readNumber(p, &c->precision)) return nullptr;
    if (c->precision < 0) c->precision = 0;
  }
  if (*p == 'l') ++p;
  if (!*p || !std::strchr(kLetters, *p)) return nullptr;
  c->letter = *p;
  return p + 1;
}

std::string digitsOf(uint64_t v, int radix, bool upper) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string s;
  do {
    s.insert(s.begin(), set[v % uint64_t(radix)]);
    v /= uint64_t(radix);
  } while (v);
  return s;
}

// The field of a converted text: the width filled with blanks (or zeros
// before the digits of a number).
std::string pad(const Conversion& c, std::string sign, std::string body, bool number) {
  const int len = int(sign.size() + body.size());
  if (c.width > len) {
    const size_t fill = size_t(c.width - len);
    if (c.minus) body.append(fill, ' ');
    else if (number && c.zero && c.precision < 0) body.insert(0, fill, '0');
    else sign.insert(0, fill, ' ');
  }
  return sign + body;
}

std::string formatInteger(const Conversion& c, uint32_t value) {
  std::string sign, body;
  switch (c.letter) {
    case 'd': {
      const int32_t v = int32_t(value);
      if (v < 0) sign = "-";
      body = digitsOf(v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v), 10, false);
      break;
    }
    case 'u': body = digitsOf(value, 10, false); break;
    case 'x':
    case 'X':
      body = digitsOf(value, 16, c.letter == 'X');
      if (c.hash && value) sign = c.letter == 'X' ? "0X" : "0x";
      break;
    case 'o':
      body = digitsOf(value, 8, false);
      if (c.hash && body[0] != '0') body.insert(0, "0");
      break;
    default: break;
  }
  if (c.precision >= 0) {
    if (c.precision == 0 && value == 0) body.clear();
    else if (int(body.size()) < c.precision) body.insert(0, size_t(c.precision) - body.size(), '0');
  }
  return pad(c, sign, body, true);
}

std::string formatString(const Conversion& c, std::string text) {
  if (c.precision >= 0 && int(text.size()) > c.precision) text.resize(size_t(c.precision));
  return pad(c, "", text, false);
}

// Up to 128 bytes at the address, to the first NUL, never ending inside a
// double-byte character: 0, or the read's error.
int readString(const char* expression, std::string* out) {
  TargetAddress at{};
  if (cmdEvaluator()->evalLocation(expression, &at)) return -1;
  out->clear();
  for (uint32_t i = 0; i < 128; ++i) {
    uint8_t b = 0;
    const TargetAddress a{at.offset + i, 0, 0};
    uint16_t n = 1;
    if (int r = engServices().memRead(&a, 0, &n, &b)) return r;
    if (!b) break;
    out->push_back(char(b));
    if (at.offset + i == 0xFFFFFFFFu) break;
  }
  // A lead byte at the end would lose its second byte.
  size_t cut = 0;
  for (size_t i = 0; i < out->size();) {
    const size_t len = cmdl::isLeadByte((unsigned char)(*out)[i]) && i + 1 < out->size() ? 2 : 1;
    if (len == 1 && cmdl::isLeadByte((unsigned char)(*out)[i])) break;
    i += len;
    cut = i;
  }
  out->resize(cut);
  return 0;
}

// Writes text, every part ending with a line feed as a line of its own.
void putLines(const std::string& text) {
  size_t from = 0;
  for (size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1)
    cmdl::putLine(text.substr(from, lf - from).c_str());
  if (from < text.size()) cmdl::putText(text.substr(from).c_str());
}

constexpr size_t kPieceMax = 4096;

}  // namespace

using namespace cmdl;

extern "C" {

int cmdSetAlias(CmdParsed* p) {
  if (argCount(p) != 2) return dbgSetError(5);
  const char* name = argText(p, 0);
  if (aliasFind(name)) aliasDelete(name);
  return dbgSetError(uint16_t(aliasAdd(name, argText(p, 1))));
}

int cmdShowAlias(CmdParsed*) {
  int n = 0;
  aliasIterStart();
  for (;;) {
    const char* name = nullptr;
    const char* text = nullptr;
    aliasIterNext(&name, &text);
    if (!name) break;
    if (listingCancelled(n)) return -2;
    putNameLine(name, text);
    ++n;
  }
  if (!n) cmdPutNotFound();
  return 0;
}

static int cancelNames(CmdParsed* p, int (*remove)(const char*), void (*removeAll)()) {
  if (qual(p, 0) == QUAL_ALL) {
    if (argCount(p) && !omitted(p, 0)) return dbgSetError(4);
    removeAll();
    return 0;
  }
  bool any = false;
  for (int i = argCount(p) - 1; i >= 0; --i)
    if (!omitted(p, i) && remove(argText(p, i)) == 0) any = true;
  if (!any) cmdPutNotFound();
  return 0;
}

int cmdCancelAlias(CmdParsed* p) { return cancelNames(p, aliasDelete, aliasDeleteAll); }
int cmdCancelVariable(CmdParsed* p) { return cancelNames(p, varDelete, varDeleteAll); }

int cmdSetVariable(CmdParsed* p) {
  if (argCount(p) != 2 || omitted(p, 0) || omitted(p, 1)) return dbgSetError(5);
  char text[CMD_LINE_MAX + 2];
  std::snprintf(text, sizeof text, "%s", argText(p, 1));
  if (cmdExpandLine(text)) return -1;
  return dbgSetError(uint16_t(varSet(argText(p, 0), text)));
}

int cmdShowVariable(CmdParsed* p) {
  const bool named = argCount(p) > 0 && !omitted(p, 0);
  if (qual(p, 0) == QUAL_ALL && named) return dbgSetError(4);
  int n = 0;
  if (named) {
    for (int i = 0; i < argCount(p); ++i) {
      const char* text = varFind(argText(p, i));
      if (!text) continue;
      if (listingCancelled(n)) return -2;
      putNameLine(argText(p, i), text);
      ++n;
    }
  } else {
    varIterStart();
    for (;;) {
      const char* name = nullptr;
      const char* text = nullptr;
      varIterNext(&name, &text);
      if (!name) break;
      if (listingCancelled(n)) return -2;
      putNameLine(name, text);
      ++n;
    }
  }
  if (!n) cmdPutNotFound();
  return 0;
}

int cmdSetLogging(CmdParsed* p) {
  CmdCore* c = cmdCore();
  if (!c) return dbgSetError(287);
  char file[CMD_LINE_MAX + 1];
  int kind = 0;
  if (c->logState(file, sizeof file, &kind) != 1) return dbgSetError(266);
  const int append = qual(p, 0) == QUAL_APPEND ? 1 : 0;
  kind = qual(p, 1) == QUAL_COMMAND ? 1 : qual(p, 1) == QUAL_UNEXPANSION ? 2 : 3;
  const char* name = omitted(p, 0) || !*argText(p, 0) ? "DEBUG.LOG" : argText(p, 0);
  if (std::strlen(name) > 520) return dbgSetError(6);
  char path[540];
  txtAddDefaultExtension(name, path, ".log");
  srcMakeAbsolute(path);
  if (c->logOpen(path, append, kind)) return dbgGetErrorCount() ? -1 : dbgSetErrorText(515, path);
  return 0;
}

int cmdShowLogging(CmdParsed*) {
  CmdCore* c = cmdCore();
  char file[CMD_LINE_MAX + 1] = "";
  int kind = 0;
  const int state = c ? c->logState(file, sizeof file, &kind) : 1;
  if (state == 1) return dbgSetError(270);
  putLinef("en/dis       : %s", state == 2 ? "ENABLE" : "DISABLE");
  putLinef("logging file : %s", file);
  putLinef("logging data : %s", kind == 3 ? "EXPANSION" : kind == 2 ? "UNEXPANSION" : "COMMAND");
  return 0;
}

static int loggingOperation(void (CmdCore::*operation)()) {
  CmdCore* c = cmdCore();
  char file[CMD_LINE_MAX + 1];
  int kind = 0;
  if (!c || c->logState(file, sizeof file, &kind) == 1) return dbgSetError(270);
  (c->*operation)();
  return dbgGetErrorCount() ? -1 : 0;
}

int cmdEnableLogging(CmdParsed*) { return loggingOperation(&CmdCore::logEnable); }
int cmdDisableLogging(CmdParsed*) { return loggingOperation(&CmdCore::logDisable); }
int cmdCancelLogging(CmdParsed*) { return loggingOperation(&CmdCore::logClose); }

int cmdPrintf(CmdParsed* p) {
  const char* format = argText(p, 0);
  int next = 1;
  const char* q = format;
  for (;;) {
    // The piece up to the end of the next conversion.
    std::string before;
    const char* percent = nullptr;
    while (*q) {
      if (*q == '%' && q[1] == '%') {
        before += '%';
        q += 2;
      } else if (*q == '%') {
        percent = q;
        break;
      } else {
        const int n = isTwoByte(q) ? 2 : 1;
        before.append(q, size_t(n));
        q += n;
      }
    }
    if (!percent) {
      // Text after the last conversion; arguments left over are ignored.
      putLines(before);
      return 0;
    }
    Conversion c;
    const char* after = readConversion(percent + 1, &c);
    if (!after) return dbgSetError(26);
    if (next >= argCount(p) || omitted(p, next)) return dbgSetError(5);
    const char* expression = argText(p, next++);
    std::string text;
    if (c.letter == 's') {
      std::string s;
      if (int r = readString(expression, &s)) return r;
      text = before + formatString(c, s);
    } else {
      ExprValue v{};
      if (cmdEvaluator()->evalText(expression, &v)) return -1;
      char number[96];
      switch (c.letter) {
        case 'b':
          if (v.kind == EXPR_KIND_FLOAT || !numFormatValue(number, &v, 2, 1)) return dbgSetError(26);
          text = before + number;
          break;
        case 'f':
          if (v.kind != EXPR_KIND_FLOAT || !numFormatValue(number, &v, 10, 0)) return dbgSetError(26);
          text = before + number;
          break;
        case 'c': {
          if (v.kind == EXPR_KIND_FLOAT) return dbgSetError(26);
          const char ch[2] = {char(v.value.integer.low & 0xFF), 0};
          text = before + formatString(Conversion{c.minus, false, false, c.width, -1, 'c'}, ch);
          break;
        }
        default:
          if (v.kind == EXPR_KIND_FLOAT) return dbgSetError(26);
          text = before + formatInteger(c, v.value.integer.low);
          break;
      }
    }
    if (text.size() > kPieceMax) text.resize(kPieceMax);
    putLines(text);
    q = after;
    if (!*q && next < argCount(p)) return dbgSetError(5);
  }
}

}  // extern "C"
