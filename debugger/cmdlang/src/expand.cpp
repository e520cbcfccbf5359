// Line expansion: the pre-scan (a leading alias, control-block starts,
// macro calls) and the expansion of debugger variables, macro parameters,
// batch arguments and the 48 `%` system references.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/time.h>

#include "base/errors.h"
#include "base/numbers.h"
#include "internal.h"

using namespace cmdl;

namespace {

// Rewrites a command line in one pass from left to right: expandText copies strings and numbers as
// they are and looks each word up among macro parameters, then debugger variables and, after a %,
// system references. A reference's handler appends to the same output through its SysCtx and moves
// the cursor past the arguments it took, which takeArgs expands by calling expandText again. The
// macro instance, its arguments and the error number are file-level state, so the macro context
// has to be set before the lines it applies to and cleared after them. The pre-scan stands apart:
// it replaces a leading alias and classifies the line.
CmdMacroInstance* gInstance = nullptr;
std::string gArgs;  // actual argument multi-text; empty: none
// While this is false no parameter is looked up, even with an instance set.
bool gHaveArgs = false;
uint16_t gErrNum = 0;

// Output of one expansion; passing the buffer fails the expansion.
struct Out {
  // Needs kBufMax + 1 bytes, the last one for the terminator.
  char* buf;
  size_t n = 0;
  bool overflow = false;
  explicit Out(char* b) : buf(b) { buf[0] = 0; }
  void put(const char* s, size_t len) {
    // Text that does not fit is cut, not refused: at n = kBufMax - 2 a put of 5 bytes copies 2 and
    // sets overflow. n never passes kBufMax, so the subtraction below cannot wrap.
    if (n + len > (size_t)kBufMax) {
      overflow = true;
      len = kBufMax - n;
    }
    std::memcpy(buf + n, s, len);
    n += len;
    buf[n] = 0;
  }
  void put(const char* s) { put(s, std::strlen(s)); }
  void put(char c) { put(&c, 1); }
};

// The n-th text of a multi-text, or null past its end.
const char* multiAt(const char* multi, int n) {
  const char* p = multi;
  // A multi-text is a row of zero-terminated texts closed by a 0xFF byte. With the texts a and b,
  // n = 1 gives b and n = 2 gives null.
  for (; (unsigned char)*p != 0xFF; p += std::strlen(p) + 1)
    if (n-- == 0) return p;
  return nullptr;
}
int multiCount(const char* multi) {
  int n = 0;
  for (const char* p = multi; (unsigned char)*p != 0xFF; p += std::strlen(p) + 1) ++n;
  return n;
}

// Null means the word is no parameter and expandText tries its next source; a known parameter
// without an argument gives an empty text instead. With an instance the word is compared with the
// parameter names, with or without a %, and the position of the match selects the argument.
// Without one, just %NP and the numbered %P forms are known, %P0 being the first argument.
const char* findMacroParam(const char* word, bool percent) {
  if (!gHaveArgs) return nullptr;
  const char* args = gArgs.data();
  if (gInstance) {
    const char* params = macroInstanceParams(gInstance);
    int i = 0;
    for (const char* p = params; (unsigned char)*p != 0xFF; p += std::strlen(p) + 1, ++i)
      if (equalNoCase(p, word)) {
        const char* a = multiAt(args, i);
        return a ? a : "";
      }
    return nullptr;
  }
  if (!percent) return nullptr;
  // Static because the pointer is used after the return; the next %NP overwrites it, so the caller
  // has to copy the text at once, as expandText does.
  static char np[16];
  if (equalNoCase(word, "NP")) {
    // The radix prefix makes the count read the same under any default radix: three arguments give
    // d'3.
    std::snprintf(np, sizeof np, "d'%d", multiCount(args));
    return np;
  }
  if ((word[0] == 'P' || word[0] == 'p') && std::isdigit((unsigned char)word[1])) {
    const char* a = multiAt(args, word[1] - '0');
    return a ? a : "";
  }
  return nullptr;
}

// ---- System references ----

struct SysCtx {
  // For a table name ending in '(' it still points at that parenthesis, which is matched but not
  // consumed.
  const char* cur;  // expansion cursor: after the reference's name
  Out& out;
};
using SysFn = int (*)(SysCtx&);

void putNumber(Out& out, uint32_t v) {
  char b[80];
  ExprValue x{};
  x.kind = EXPR_KIND_INTEGER;
  x.size = 4;
  x.value.integer = I64FromU32(v);
  // When the formatter returns 0 nothing is appended and the reference expands to nothing.
  if (numFormatValue(b, &x, 0, 1)) out.put(b);
}
void putAddress(Out& out, uint32_t v) {
  char b[80];
  if (numFormatLong(b, &v, 16, 1)) out.put(b);
}

// Takes one argument at the cursor: the text up to a top-level ',' or ')'.
std::string takeArg(const char*& p) {
  p = skipBlanks(p);
  const char* s = p;
  int depth = 0;
  while (*p) {
    // A quoted text is passed over whole, so a comma or parenthesis inside it does not end the
    // argument.
    if (*p == '"') {
      p += quotedLength(p);
      continue;
    }
    // In "f(1,2),3)" the comma after 1 is met at depth 1 and skipped, the ')' after 2 brings the
    // depth back to 0, and the next comma ends the argument as f(1,2).
    if (*p == '(') ++depth;
    else if (*p == ')') {
      if (!depth) break;
      --depth;
    } else if (*p == ',' && !depth) break;
    // Stepping over both bytes of a two-byte character keeps its second byte from being taken for
    // a delimiter.
    p += isTwoByte(p) ? 2 : 1;
  }
  std::string a(s, p);
  while (!a.empty() && isBlank((unsigned char)a.back())) a.pop_back();
  return a;
}

// Reads n arguments in parentheses, each expanded. 0; 1 when a ',' or ')'
// is missing (the text consumed, error 3 pushed when `strict` asks for it:
// bit k set means a missing separator after argument k is an error); -1
// after an error.
int takeArgs(SysCtx& c, int n, std::string* args, unsigned strict) {
  const char* p = skipBlanks(c.cur);
  if (*p != '(') return dbgSetError(3);
  ++p;
  for (int i = 0; i < n; ++i) {
    std::string a = takeArg(p);
    char exp[kBufMax + 1];
    // Expanding each argument by itself lets references nest: in %EVAL(%STRLEN("abc")) the inner
    // one has become a number before EVAL evaluates its argument.
    if (expandText(a.c_str(), exp)) return -1;
    args[i] = exp;
    char want = i + 1 < n ? ',' : ')';
    if (*p != want) {
      c.cur = p + std::strlen(p);
      if (strict & (1u << i)) return dbgSetError(3);
      return 1;
    }
    ++p;
  }
  c.cur = p;
  return 0;
}

// A string argument decoded (quotes removed, escapes decoded); unquoted
// texts stay as they are.
int decodedArg(std::string& s) {
  // Decoding works in place on a zero-terminated buffer, so it runs on a copy and s changes only
  // when it succeeds.
  std::string t = s;
  t.push_back(0);
  if (cmdDecodeStringIfQuoted(t.data())) return dbgSetError(3);
  s = t.c_str();
  return 0;
}
// A string argument with its quotes removed, escapes kept.
int rawArg(std::string& s, bool required) {
  // The size test keeps a single quote character from counting as both the opening and the closing
  // one.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
    s = s.substr(1, s.size() - 2);
    return 0;
  }
  return required ? dbgSetError(3) : 0;
}

// Evaluates under a temporary default radix and restores the old one on failure too, or a bad
// argument would change the session's radix. STRGET passes 10, so a plain 12 there is twelve even
// in a hexadecimal session.
int evalRadix(const std::string& text, int radix, uint32_t* out) {
  int saved = numGetDefaultRadix();
  numSetDefaultRadix(radix);
  int r = cmdEvaluator()->evalU32(text.c_str(), out);
  numSetDefaultRadix(saved);
  return r;
}

int fnCall(SysCtx& c) { return putNumber(c.out, cmdCore() ? cmdCore()->lastCallResult() : 0), 0; }
int fnErrNum(SysCtx& c) { return putNumber(c.out, gErrNum), 0; }
int fnEntry(SysCtx& c) { return putAddress(c.out, cmdCore() ? cmdCore()->entryAddress() : 0), 0; }
int fnStkTop(SysCtx& c) { return putAddress(c.out, cmdCore() ? cmdCore()->stackTop() : 0), 0; }
int fnRadix(SysCtx& c) {
  switch (numGetDefaultRadix()) {
    case 2: c.out.put("BINARY"); break;
    case 8: c.out.put("OCTAL"); break;
    case 10: c.out.put("DECIMAL"); break;
    default: c.out.put("HEXADECIMAL"); break;
  }
  return 0;
}
int fnTime(SysCtx& c) {
  time_t t = time(nullptr);
  char b[32];
  ctime_r(&t, b);
  // ctime_r writes 24 characters and a line feed; the cut drops the line feed, which would
  // otherwise land in the command line.
  b[24] = 0;
  c.out.put(b);
  return 0;
}
// Stands in the table for names that expand to nothing; a name missing from the table would stay
// in the line as written.
int fnEmpty(SysCtx&) { return 0; }
int fnScpAdr(SysCtx& c) {
  uint32_t a = 0;
  if (cmdCore() && cmdCore()->scopeAddress(&a)) return -1;
  putAddress(c.out, a);
  return 0;
}
int fnLoadNum(SysCtx& c) { return putNumber(c.out, cmdCore() ? cmdCore()->loadCount() : 0), 0; }
int fnBit(SysCtx& c) {
  std::string a;
  if (takeArgs(c, 1, &a, 1)) return -1;
  TargetAddress at{};
  if (parseBitAddress(a.c_str(), &at)) return -1;
  // The bit number may reach past the first byte: bit 11 at offset 0x100 reads the byte at 0x101
  // and there bit 3, counted from the least significant.
  at.offset += at.bit / 8;
  uint32_t bit = at.bit % 8;
  at.isBit = 0, at.bit = 0;
  uint8_t byte = 0;
  if (cmdEvaluator()->readMemory(&at, 1, &byte)) return -1;
  ExprValue v{};
  v.kind = EXPR_KIND_INTEGER;
  v.size = 0xFF01;
  v.value.integer = I64FromU32((byte >> bit) & 1);
  char b[80];
  if (numFormatValue(b, &v, 0, 1)) c.out.put(b);
  return 0;
}
// Reads size bytes, at most 8, and prints them as one value. Integers are put together with the
// first byte as the most significant, so the bytes 12 34 give 0x1234; the bytes of a float go to
// the formatter in the order they were read.
int readAt(SysCtx& c, uint32_t size, bool isFloat) {
  std::string a;
  if (takeArgs(c, 1, &a, 1)) return -1;
  TargetAddress at{};
  if (cmdEvaluator()->evalLocation(a.c_str(), &at)) return -1;
  uint8_t bytes[8] = {};
  if (cmdEvaluator()->readMemory(&at, size, bytes)) return -1;
  ExprValue v{};
  v.size = size;
  char b[80];
  if (isFloat) {
    v.kind = EXPR_KIND_FLOAT;
    std::memcpy(v.value.bytes, bytes, size);
  } else {
    v.kind = EXPR_KIND_INTEGER;
    uint32_t hi = 0, lo = 0;
    for (uint32_t i = 0; i < size; ++i) {
      // hi and lo act as one 64-bit register: the byte pushed out of lo enters hi. Up to 4 bytes
      // leave hi at 0, and 8 bytes fill both.
      hi = (hi << 8) | (lo >> 24);
      lo = (lo << 8) | bytes[i];
    }
    v.value.integer = I64Make(hi, lo);
  }
  if (numFormatValue(b, &v, 0, 1)) c.out.put(b);
  return 0;
}
int fnB(SysCtx& c) { return readAt(c, 1, false); }
int fnH(SysCtx& c) { return readAt(c, 2, false); }
int fnW(SysCtx& c) { return readAt(c, 4, false); }
int fnDW(SysCtx& c) { return readAt(c, 8, false); }
int fnL(SysCtx& c) {
  if (cmdEvaluator()->addressBits() <= 32) {
    std::string a;
    // The argument is taken before the refusal, so an error inside it is the one reported.
    if (takeArgs(c, 1, &a, 1)) return -1;
    return dbgSetError(3);
  }
  return readAt(c, 8, false);
}
int fnS(SysCtx& c) { return readAt(c, 4, true); }
int fnD(SysCtx& c) { return readAt(c, 8, true); }
int fnStrGet(SysCtx& c) {
  std::string a[3];
  // The value 6 sets bits 1 and 2: a missing separator after the first argument makes the
  // reference expand to nothing, after the second or third it is an error.
  int r = takeArgs(c, 3, a, 6);
  if (r) return r < 0 ? -1 : 0;
  if (rawArg(a[0], true)) return -1;
  uint32_t start = 0, len = 0;
  if (evalRadix(a[1], 10, &start) || evalRadix(a[2], 10, &len)) return -1;
  c.out.put('"');
  // Positions count from 1: "abcdef" with start 2 and length 3 gives "bcd". A start of 0 or past
  // the end gives an empty string, and substr shortens a length that runs over the end.
  if (start >= 1 && start - 1 < a[0].size()) c.out.put(a[0].substr(start - 1, len).c_str());
  c.out.put('"');
  return 0;
}
int fnStrStr(SysCtx& c) {
  std::string a[2];
  int r = takeArgs(c, 2, a, 0);
  if (r) return r < 0 ? -1 : 0;
  if (decodedArg(a[0]) || decodedArg(a[1])) return -1;
  size_t at = a[0].find(a[1]);
  // Counted from 1 so that 0 can mean not found: "ll" in "hello" gives 3.
  putNumber(c.out, at == std::string::npos ? 0 : (uint32_t)at + 1);
  return 0;
}
int fnStrCmp(SysCtx& c) {
  std::string a[2];
  int r = takeArgs(c, 2, a, 0);
  if (r) return r < 0 ? -1 : 0;
  if (decodedArg(a[0]) || decodedArg(a[1])) return -1;
  // Tells equal from different and nothing more; 1 says nothing about order.
  c.out.put(a[0] == a[1] ? "0" : "1");
  return 0;
}
int fnStrLen(SysCtx& c) {
  std::string a;
  int r = takeArgs(c, 1, &a, 0);
  if (r) return r < 0 ? -1 : 0;
  if (decodedArg(a)) return -1;
  putNumber(c.out, (uint32_t)a.size());
  return 0;
}
int fnStrCat(SysCtx& c) {
  std::string a[2];
  int r = takeArgs(c, 2, a, 0);
  if (r) return r < 0 ? -1 : 0;
  // The results are ignored on purpose of the false argument: an unquoted text is joined as it
  // stands, so "ab" and cd give "abcd". Escapes are kept because the joined text is quoted again.
  rawArg(a[0], false), rawArg(a[1], false);
  c.out.put(('"' + a[0] + a[1] + '"').c_str());
  return 0;
}
int fnToVal(SysCtx& c) {
  std::string a;
  int r = takeArgs(c, 1, &a, 0);
  if (r) return r < 0 ? -1 : 0;
  if (decodedArg(a)) return -1;
  c.out.put(a.c_str());
  return 0;
}
int toStr(SysCtx& c, bool escape) {
  std::string a;
  int r = takeArgs(c, 1, &a, 0);
  if (r) return r < 0 ? -1 : 0;
  // Outer quotes are dropped first, so an argument that is already quoted does not end up with two
  // pairs.
  rawArg(a, false);
  c.out.put('"');
  for (char ch : a) {
    if (escape) {
      // Writes special characters as escapes, so that a quote inside the text does not close the
      // new string early: a"b becomes "a\"b". Without escape the characters are copied unchanged.
      const char* e = ch == '\\' ? "\\\\" : ch == '"' ? "\\\"" : ch == '\n' ? "\\n" : ch == '\r' ? "\\r" : ch == '\f' ? "\\f" : nullptr;
      if (e) {
        c.out.put(e);
        continue;
      }
    }
    c.out.put(ch);
  }
  c.out.put('"');
  return 0;
}
int fnToStr(SysCtx& c) { return toStr(c, false); }
int fnToStr2(SysCtx& c) { return toStr(c, true); }
int fnEval(SysCtx& c) {
  std::string a;
  int r = takeArgs(c, 1, &a, 0);
  if (r) return r < 0 ? -1 : 0;
  uint32_t v = 0;
  if (cmdEvaluator()->evalU32(a.c_str(), &v)) return -1;
  putNumber(c.out, v);
  return 0;
}
int fnSymLen(SysCtx& c) {
  std::string a;
  int r = takeArgs(c, 1, &a, 0);
  if (r) return r < 0 ? -1 : 0;
  uint32_t v = 0;
  if (cmdEvaluator()->itemQuery(a.c_str(), &v)) return -1;
  putNumber(c.out, v);
  return 0;
}
int fnSymName(SysCtx& c) {
  std::string a;
  int r = takeArgs(c, 1, &a, 0);
  if (r) return r < 0 ? -1 : 0;
  TargetAddress at{};
  if (cmdEvaluator()->evalLocation(a.c_str(), &at)) return -1;
  char name[kBufMax + 1];
  if (cmdEvaluator()->symbolName(&at, name, sizeof name)) return -1;
  c.out.put(name);
  return 0;
}
int fnIsSymbol(SysCtx& c) {
  std::string a;
  int r = takeArgs(c, 1, &a, 0);
  if (r) return r < 0 ? -1 : 0;
  if (decodedArg(a)) return -1;
  TargetAddress at{};
  int ok = cmdEvaluator()->evalLocation(a.c_str(), &at) == 0;
  // A location that cannot be evaluated is an answer here and not a failure, so the errors it
  // pushed are dropped and the line goes on with 0.
  if (!ok) dbgClearErrors();
  putNumber(c.out, ok ? 1 : 0);
  return 0;
}
// The parenthesised text stays in the line.
int fnBNum(SysCtx&) { return 0; }
int breakQuery(SysCtx& c, bool trigger) {
  std::string a;
  int r = takeArgs(c, 1, &a, 0);
  if (r) return r < 0 ? -1 : 0;
  uint32_t n = 0;
  if (cmdEvaluator()->evalU32(a.c_str(), &n)) return -1;
  // With no core the value is -1 too, so it ends in the same error as a number for which the core
  // returns -1.
  int v = !cmdCore() ? -1 : trigger ? cmdCore()->triggerNumber(n) : cmdCore()->eventNumber(n);
  if (v == -1) return dbgSetError(287);
  putNumber(c.out, (uint32_t)v);
  return 0;
}
int fnEventNum(SysCtx& c) { return breakQuery(c, false); }
int fnTriggerNum(SysCtx& c) { return breakQuery(c, true); }
int fnToCtPath(SysCtx& c) {
  const char* p = skipBlanks(c.cur);
  if (*p != '(') return dbgSetError(3);
  char exp[kBufMax + 1];
  // Expands the whole rest of the line, not just the argument, and looks for the comma and the
  // parenthesis in the expanded text.
  if (expandText(p + 1, exp)) return -1;
  const char* q = exp;
  const char* comma = std::strchr(q, ',');
  const char* close = std::strchr(q, ')');
  if (!close) return dbgSetError(3);
  // The characters after the comma are taken one by one: name,123) becomes name\1\2\cta3. With no
  // comma before the parenthesis the text is copied alone.
  if (comma && comma < close) {
    c.out.put(q, comma - q);
    const char* n = comma + 1;
    auto next = [&]() -> char { return n < close ? *n++ : 0; };
    char a = next(), b = next(), d = next();
    c.out.put('\\'), c.out.put(a), c.out.put('\\'), c.out.put(b), c.out.put("\\cta"), c.out.put(d);
  } else {
    c.out.put(q, close - q);
  }
  // The rest of the line was already used above, so the cursor moves to its end and nothing after
  // the parenthesis is copied.
  c.cur = c.cur + std::strlen(c.cur);
  return 0;
}
int fnCTime(SysCtx& c) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  tm lt{};
  localtime_r(&tv.tv_sec, &lt);
  char b[32];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d.%03d", lt.tm_hour, lt.tm_min, lt.tm_sec, (int)(tv.tv_usec / 1000));
  c.out.put(b);
  return 0;
}
int fnSTime(SysCtx& c) { return c.out.put(cmdCore() ? cmdCore()->startTime() : ""), 0; }
int fnETime(SysCtx& c) { return c.out.put(cmdCore() ? cmdCore()->endTime() : ""), 0; }
int fnDebugType(SysCtx& c) {
  int k = cmdCore() ? cmdCore()->debugKind() : CMD_KIND_NONE;
  c.out.put(k == CMD_KIND_EMULATOR ? "EML" : k == CMD_KIND_SIMULATOR ? "SIM" : k == CMD_KIND_MONITOR ? "MON" : "UNKNOWN");
  return 0;
}
int fnDebugFunction(SysCtx& c) {
  if (!cmdCore() || cmdCore()->debugKind() != CMD_KIND_EMULATOR) return dbgSetError(287);
  int f = cmdCore()->monitoringFunction();
  if (f < 0) return dbgSetErrorNumber(299, 3);
  putNumber(c.out, (uint32_t)f);
  return 0;
}

struct SysRef {
  const char* name;
  SysFn fn;
};
// A name ending in '(' is found only when the parenthesis directly follows the word. %STRLEN
// without one matches no entry and stays in the line.
const SysRef kSysRefs[] = {
    {"CALL", fnCall},
    {"ERRNUM", fnErrNum},
    {"ENTRY", fnEntry},
    {"STKTOP", fnStkTop},
    {"RADIX", fnRadix},
    {"TIME", fnTime},
    {"BRKFAC", fnEmpty},
    {"TRCSTAT", fnEmpty},
    {"FRMNUM", fnEmpty},
    {"TRCADR", fnEmpty},
    {"TRCTOP", fnEmpty},
    {"TRCEND", fnEmpty},
    {"LOGSTAT", fnEmpty},
    {"TRCSAMP", fnEmpty},
    {"SCHFRM", fnEmpty},
    {"DEVSTAT", fnEmpty},
    {"SCPADR", fnScpAdr},
    {"LOADNUM", fnLoadNum},
    {"BIT(", fnBit},
    {"B(", fnB},
    {"H(", fnH},
    {"W(", fnW},
    {"DW(", fnDW},
    {"L(", fnL},
    {"S(", fnS},
    {"D(", fnD},
    {"STRGET(", fnStrGet},
    {"STRSTR(", fnStrStr},
    {"STRCMP(", fnStrCmp},
    {"STRLEN(", fnStrLen},
    {"STRCAT(", fnStrCat},
    {"TOVAL(", fnToVal},
    {"TOSTR(", fnToStr},
    {"TOSTR2(", fnToStr2},
    {"EVAL(", fnEval},
    {"SYMLEN(", fnSymLen},
    {"SYMNAME(", fnSymName},
    {"ISSYMBOL(", fnIsSymbol},
    {"BNUM(", fnBNum},
    {"DBNUM(", fnBNum},
    {"EVENTNUM(", fnEventNum},
    {"TRIGGERNUM(", fnTriggerNum},
    {"__HIDE__TOCTPATH(", fnToCtPath},
    {"__HIDE__CTIME", fnCTime},
    {"__HIDE__STIME", fnSTime},
    {"__HIDE__ETIME", fnETime},
    {"DEBUGTYPE", fnDebugType},
    {"DEBUGFUNCTION", fnDebugFunction},
};
static_assert(sizeof kSysRefs / sizeof kSysRefs[0] == 48, "48 system references");

const SysRef* findSysRef(const char* name, bool call) {
  std::string n = name;
  if (call) n += '(';
  for (const auto& s : kSysRefs)
    if (equalNoCase(s.name, n.c_str())) return &s;
  return nullptr;
}

bool isRadixLetter(char c) {
  c = (char)std::toupper((unsigned char)c);
  return c == 'B' || c == 'Q' || c == 'D' || c == 'H' || c == 'F';
}

}  // namespace

namespace cmdl {

// outBuf needs kBufMax + 1 bytes and must not overlap text, which is still being read while the
// output grows. A failing reference ends the expansion at once and leaves the output partly
// written.
int expandText(const char* text, char* outBuf) {
  Out out(outBuf);
  const char* p = text;
  while (*p) {
    unsigned char c = (unsigned char)*p;
    if (c == '"') {
      size_t n = quotedLength(p);
      out.put(p, n);
      p += n;
      continue;
    }
    // Numeric literals stay as written: digits and what follows them, and
    // a radix prefix with its digits.
    if ((c >= '0' && c <= '9') || (isRadixLetter(*p) && p[1] == '\'' &&
                                   (p == text || !isWordChar((unsigned char)p[-1])))) {
      const char* s = p;
      // With H'1F the prefix is stepped over first, so the loop below starts at the 1.
      if (p[1] == '\'' && isRadixLetter(*p)) p += 2;
      while (isWordChar((unsigned char)*p) && !((unsigned char)*p >= 0x80)) ++p;
      out.put(s, p - s);
      continue;
    }
    bool percent = c == '%' && isWordStart((unsigned char)p[1]);
    if (!percent && !isWordStart(c)) {
      out.put(*p++);
      continue;
    }
    const char* start = p;
    const char* w = percent ? p + 1 : p;
    const char* e = w;
    while (isWordChar((unsigned char)*e)) e += isTwoByte(e) ? 2 : 1;
    // Such a word would not fit the buffer below, so it is copied unlooked-up, together with its
    // %.
    if (e - w > kWordMax) {
      out.put(start, e - start);
      p = e;
      continue;
    }
    char word[kWordMax + 1];
    std::memcpy(word, w, e - w);
    word[e - w] = 0;
    p = e;
    // The first hit wins: a macro parameter hides a variable of the same name, and either hides a
    // system reference. The value is copied and not scanned again, so names inside it stay as they
    // are.
    if (const char* r = findMacroParam(word, percent)) {
      out.put(r);
    } else if (const char* v = varFind(word)) {
      out.put(v);
    } else if (percent) {
      const SysRef* s = findSysRef(word, false);
      if (!s && *p == '(') s = findSysRef(word, true);
      if (s) {
        SysCtx ctx{p, out};
        if (s->fn(ctx)) return -1;
        p = ctx.cur;
      } else {
        // start still points at the %, so an unknown reference keeps it.
        out.put(start, e - start);
      }
    } else {
      out.put(start, e - start);
    }
  }
  // Overflow is tested once, after the scan; an argument that grows too long fails takeArgs
  // through the same return.
  if (out.overflow) return dbgSetError(3);
  return 0;
}

// Changes the instance alone: arguments set earlier stay and are then matched against the new
// instance's parameter names.
void setMacroArgs(CmdMacroInstance* instance) { gInstance = instance; }

}  // namespace cmdl

extern "C" {

// text needs room for kBufMax + 1 bytes, since expansion can make the line longer. On failure it
// is left unchanged.
int cmdExpandLine(char* text) {
  char out[kBufMax + 1];
  if (expandText(text, out)) return -1;
  std::strcpy(text, out);
  return 0;
}

// The arguments are copied into gArgs. Null args turn the parameter lookup off, although the
// instance is still recorded.
int cmdSetMacroContext(CmdMacroInstance* instance, const char* args) {
  gInstance = instance;
  if (!args) {
    gArgs.clear();
    gHaveArgs = false;
    return 0;
  }
  try {
    gArgs.assign(args, cmdMultiTextLength(args));
  } catch (...) {
    return dbgSetError(264);
  }
  gHaveArgs = true;
  return 0;
}

void cmdClearMacroContext(void) {
  gInstance = nullptr;
  gArgs.clear();
  gHaveArgs = false;
}

void cmdSetErrNum(uint16_t code) { gErrNum = code; }
uint16_t cmdGetErrNum(void) { return gErrNum; }

// Returns 1 for a line that opens a control block, 2 for a macro call and 0 for other lines; too
// long an alias text is an error. The alias is replaced in place, so line needs CMD_LINE_MAX + 1
// bytes.
int cmdPreScanLine(char* line) {
  char word[kWordMax + 1];
  char* p = skipBlanks(line);
  const char* after = readWord(p, word);
  if (word[0] && !isWordChar((unsigned char)*after)) {
    if (const char* alias = aliasFind(word)) {
      size_t al = std::strlen(alias), rl = std::strlen(after);
      if ((size_t)(p - line) + al + rl > CMD_LINE_MAX) return dbgSetError(3);
      // The rest of the line moves first, terminator included, because a longer alias would write
      // over its start; memmove is needed as the two ranges can overlap.
      std::memmove(p + al, after, rl + 1);
      std::memcpy(p, alias, al);
      // The macro test below has to see the first word of the alias text, not the alias name.
      readWord(skipBlanks(line), word);
    }
  }
  int code = cmdFindControlWord(line);
  if (code == CMD_CTL_IF || code == CMD_CTL_WHILE || code == CMD_CTL_REPEAT) return 1;
  // Other control words return before the macro test, so a macro of the same name is not reported
  // as a call.
  if (code) return 0;
  if (macroParamCount(word) != -1) return 2;
  return 0;
}

}  // extern "C"
