// The argument matcher: descriptor words against the argument text
// (alternatives, lists, optional items, keyword groups, strict and lenient
// modes), the conversion of one item by its kind, separators, ranges and
// quoted texts.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/numbers.h"
#include "internal.h"

using namespace cmdl;

namespace {

struct KeywordText {
  uint16_t code;
  const char* text;
};
const KeywordText kKeywords[] = {
    {CMD_KW_S, "s"},   {CMD_KW_B, "b"},   {CMD_KW_J, "j"},   {CMD_KW_D, "d"},
    {CMD_KW_NOT_D, "!d"}, {CMD_KW_E, "e"}, {CMD_KW_F, "f"},  {CMD_KW_P, "p"},
    {CMD_KW_T, "t"},   {CMD_KW_ST, "st"}, {CMD_KW_DT, "dt"}, {CMD_KW_R, "r"},
};
const char* keywordText(uint32_t code) {
  for (const auto& k : kKeywords)
    if (k.code == code) return k.text;
  return "";
}

bool isEnd(uint32_t w) { return w == 0 || w == CMD_ARG_ALT; }

// Number of descriptor words of the item at w (its separator prefix, list
// count and group body included).
size_t itemLength(const uint32_t* w) {
  size_t n = 0;
  if (w[0] & CMD_ARG_SEPARATED) n = 2;
  uint32_t iw = w[n];
  if (iw & CMD_ARG_GROUP) {
    size_t k = n + 2;
    while (w[k] != CMD_ARG_GROUP_END) k += (w[k] & CMD_ARG_KEYWORD) ? 6 : 1;
    return k + 1;
  }
  return n + 1 + ((iw & CMD_ARG_LIST) ? 1 : 0);
}
// The item word of the item at w (after its separator prefix).
uint32_t itemWord(const uint32_t* w) { return (w[0] & CMD_ARG_SEPARATED) ? w[2] : w[0]; }

int append(CmdParsed* pd, uint16_t kind, void* value, uint32_t reg = 0) {
  if (pd->argCount >= CMD_MAX_ARGS) {
    std::free(value);
    return dbgSetError(4);
  }
  CmdArg* a = (CmdArg*)std::calloc(1, sizeof(CmdArg));
  if (!a) {
    std::free(value);
    return dbgSetError(264);
  }
  a->kind = kind;
  a->value = value;
  a->reg = reg;
  pd->args[pd->argCount++] = a;
  return 0;
}
int appendOmitted(CmdParsed* pd) { return append(pd, CMD_ARG_OMITTED, nullptr); }

template <class T>
T* allocValue() {
  T* v = (T*)std::calloc(1, sizeof(T) < 32 ? 32 : sizeof(T));
  if (!v) dbgSetError(264);
  return v;
}

// Finds "&=" at the top level.
const char* findMask(const char* text) {
  const char* p = cmdFindSeparator(text, "&=");
  return *p ? p : nullptr;
}

int evalDecimal(const char* text, uint32_t* out) {
  int saved = numGetDefaultRadix();
  numSetDefaultRadix(10);
  ExprValue v{};
  int r = cmdEvaluator()->evalText(text, &v);
  numSetDefaultRadix(saved);
  if (r) return -1;
  if (v.kind != EXPR_KIND_INTEGER) return dbgSetError(273);
  *out = v.value.integer.low;
  return 0;
}

int convertAddress(uint32_t iw, const char* text, CmdParsed* pd) {
  CmdRangeText rt;
  if (int e = cmdSplitRange(text, &rt)) return dbgSetError((uint16_t)e);
  if (rt.form && !(iw & (CMD_ARG_RANGE | CMD_ARG_RANGE_DEC))) return dbgSetError(3);
  TargetAddress start{};
  if (cmdEvaluator()->evalLocation(rt.start, &start)) return -1;
  uint32_t end = start.offset;
  if (rt.form == 1) {
    TargetAddress e{};
    if (cmdEvaluator()->evalLocation(rt.end, &e)) return -1;
    end = e.offset;
  } else if (rt.form == 2) {
    uint32_t n = 0;
    if (cmdEvaluator()->evalU32(rt.end, &n)) return -1;
    end = start.offset + n;
  }
  if (start.offset > end) return dbgSetError(13);
  CmdRangeRecord* r = allocValue<CmdRangeRecord>();
  if (!r) return -1;
  r->isRange = rt.form ? 1 : 0;
  r->start = start;
  r->from = start;
  r->endOffset = end;
  return append(pd, CMD_ARG_ADDRESS, r);
}

int convertBitAddress(uint32_t iw, const char* text, CmdParsed* pd) {
  CmdRangeText rt;
  if (int e = cmdSplitRange(text, &rt)) return dbgSetError((uint16_t)e);
  if (rt.form && !(iw & (CMD_ARG_RANGE | CMD_ARG_RANGE_DEC))) return dbgSetError(3);
  TargetAddress start{};
  if (parseBitAddress(rt.start, &start)) return -1;
  uint32_t count = start.offset;
  if (rt.form == 1) {
    TargetAddress end{};
    if (parseBitAddress(rt.end, &end)) return -1;
    start.offset += start.bit / 8, start.bit %= 8;
    end.offset += end.bit / 8, end.bit %= 8;
    uint64_t s = (uint64_t)start.offset * 8 + start.bit, e = (uint64_t)end.offset * 8 + end.bit;
    if (e < s) return dbgSetError(13);
    count = (uint32_t)(e - s + 1);
  } else if (rt.form == 2) {
    TargetAddress n{};
    if (cmdEvaluator()->evalLocation(rt.end, &n)) return -1;
    I64Value v{};
    if (numParseInRadix(rt.end, &v, 16)) return dbgSetError(6);
    count = v.low;
  }
  CmdRangeRecord* r = allocValue<CmdRangeRecord>();
  if (!r) return -1;
  r->isRange = rt.form ? 1 : 0;
  r->start = start;
  r->from = start;
  r->endOffset = count;
  return append(pd, CMD_ARG_BIT_ADDRESS, r);
}

// Splits "ITEM &= MASK" in place: buf keeps the trimmed item, *mask points
// at the mask text or is null. A mask without an item or without a text is 5.
int splitMask(char* buf, const char** mask) {
  *mask = nullptr;
  const char* m = findMask(buf);
  if (m == buf) return dbgSetError(5);
  if (m) {
    buf[m - buf] = 0;
    *mask = skipBlanks(m + 2);
    if (!**mask) return dbgSetError(5);
  }
  trimRight(buf);
  return 0;
}

int convertDataAddress(const char* text, CmdParsed* pd) {
  char buf[kBufMax + 1];
  std::strcpy(buf, text);
  const char* mask;
  if (int e = splitMask(buf, &mask)) return e;
  CmdDataAddress* d = allocValue<CmdDataAddress>();
  if (!d) return -1;
  if ((mask && cmdEvaluator()->evalU32(mask, &d->mask)) ||
      cmdEvaluator()->evalLocation(buf, &d->address)) {
    std::free(d);
    return -1;
  }
  d->hasMask = mask ? 1 : 0;
  d->address.isBit = 0;
  d->address.bit = 0;
  return append(pd, CMD_ARG_DATA_ADDRESS, d);
}

int convertDecimal(uint32_t iw, const char* text, CmdParsed* pd) {
  if (!(iw & CMD_ARG_RANGE_DEC)) {
    int saved = numGetDefaultRadix();
    numSetDefaultRadix(10);
    ExprValue* v = allocValue<ExprValue>();
    int r = v ? cmdEvaluator()->evalText(text, v) : -1;
    numSetDefaultRadix(saved);
    if (r || !v) {
      std::free(v);
      return -1;
    }
    if (v->kind != EXPR_KIND_INTEGER) {
      std::free(v);
      return dbgSetError(273);
    }
    return append(pd, CMD_ARG_DECIMAL, v);
  }
  CmdRangeText rt;
  if (int e = cmdSplitRange(text, &rt)) return dbgSetError((uint16_t)e);
  uint32_t first = 0, last = 0;
  if (evalDecimal(rt.start, &first)) return -1;
  last = first;
  if (rt.form == 1 && evalDecimal(rt.end, &last)) return -1;
  if (rt.form == 2) {
    uint32_t n = 0;
    if (evalDecimal(rt.end, &n)) return -1;
    last = first + n;
  }
  CmdDecimalRange* d = allocValue<CmdDecimalRange>();
  if (!d) return -1;
  *d = {rt.form ? 1u : 0u, first, first, last};
  return append(pd, CMD_ARG_DECIMAL, d);
}

int lineNumber(const char* text, uint32_t* out) {
  I64Value v{};
  char buf[kBufMax + 1];
  std::strcpy(buf, skipBlanks(text));
  trimRight(buf);
  if (numParseInRadix(buf, &v, 10)) return dbgSetError(6);
  *out = v.low;
  return 0;
}

int convertSourceLine(uint32_t iw, const char* text, CmdParsed* pd) {
  const char* dollar = cmdFindSeparator(text, "$");
  if (!*dollar) return dbgSetError(3);
  CmdRangeText rt;
  if (int e = cmdSplitRange(dollar + 1, &rt)) return dbgSetError((uint16_t)e);
  if (rt.form && !(iw & CMD_ARG_RANGE_DEC)) return dbgSetError(3);
  CmdSourceLine* s = allocValue<CmdSourceLine>();
  if (!s) return -1;
  auto fail = [&](int r) {
    std::free(s->file);
    std::free(s->file2);
    std::free(s);
    return r;
  };
  if (dollar > text) {
    char name[kBufMax + 1];
    std::memcpy(name, text, dollar - text);
    name[dollar - text] = 0;
    trimRight(name);
    if (name[0]) {
      s->file2 = dupText(name);
      if (!rt.form) s->file = dupText(name);
    }
  }
  if (lineNumber(rt.start, &s->first)) return fail(-1);
  s->first2 = s->last = s->first;
  if (rt.form == 1) {
    const char* e = skipBlanks(rt.end);
    if (*e != '$') return fail(dbgSetError(5));
    if (lineNumber(e + 1, &s->last)) return fail(-1);
  } else if (rt.form == 2) {
    uint32_t n = 0;
    if (lineNumber(rt.end, &n)) return fail(-1);
    s->last = s->first + n;
  }
  s->isRange = rt.form ? 1 : 0;
  return append(pd, CMD_ARG_SOURCE_LINE, s);
}

int convertValue(uint16_t kind, const char* text, CmdParsed* pd) {
  if (*text == '"') return dbgSetError(273);
  ExprValue* v = allocValue<ExprValue>();
  if (!v) return -1;
  if (cmdEvaluator()->evalText(text, v)) {
    std::free(v);
    return -1;
  }
  if (kind == CMD_ARG_INTEGER && v->kind != EXPR_KIND_INTEGER) {
    std::free(v);
    return dbgSetError(273);
  }
  return append(pd, kind, v);
}

int convertDataValue(const char* text, CmdParsed* pd) {
  char buf[kBufMax + 1];
  std::strcpy(buf, text);
  const char* mask;
  if (int e = splitMask(buf, &mask)) return e;
  CmdDataValue* d = allocValue<CmdDataValue>();
  if (!d) return -1;
  if ((mask && cmdEvaluator()->evalI64(mask, &d->mask)) ||
      cmdEvaluator()->evalText(buf, &d->value)) {
    std::free(d);
    return -1;
  }
  d->hasMask = mask ? 1 : 0;
  return append(pd, CMD_ARG_DATA_VALUE, d);
}

int appendText(CmdParsed* pd, uint16_t kind, const char* text) {
  char* t = dupText(text);
  if (!t) return dbgSetError(264);
  return append(pd, kind, t);
}

int convertPath(const char* text, CmdParsed* pd) {
  char buf[kBufMax + 1];
  if (*text == '"') {
    const char* close = std::strchr(text + 1, '"');
    if (!close) return dbgSetError(6);
    if (*skipBlanks(close + 1)) return dbgSetError(3);
    size_t n = close - text - 1;
    std::memcpy(buf, text + 1, n);
    buf[n] = 0;
  } else {
    std::strcpy(buf, text);
  }
  if (std::strlen(buf) > 520) return dbgSetError(6);
  return appendText(pd, CMD_ARG_PATH, buf);
}

// One item of the kind from its text (trailing blanks already removed).
int convertArg(uint32_t iw, const char* text, CmdParsed* pd) {
  uint16_t kind = (uint16_t)(iw & CMD_ARG_KIND_MASK);
  if (iw & CMD_ARG_OR_DOT) {
    if (std::strcmp(text, ".") == 0) return append(pd, CMD_ARG_CURRENT, nullptr);
    dbgClearErrors();
  }
  switch (kind) {
    case CMD_ARG_ADDRESS:
      return convertAddress(iw, text, pd);
    case CMD_ARG_VARIABLE: {
      CmdVariableValue* v = allocValue<CmdVariableValue>();
      if (!v) return -1;
      if (cmdEvaluator()->parseItem(text, v->item, &v->location)) {
        std::free(v);
        return -1;
      }
      return append(pd, kind, v);
    }
    case CMD_ARG_BIT_ADDRESS:
      return convertBitAddress(iw, text, pd);
    case CMD_ARG_DATA_ADDRESS:
      return convertDataAddress(text, pd);
    case CMD_ARG_DECIMAL:
      return convertDecimal(iw, text, pd);
    case CMD_ARG_SOURCE_LINE:
      return convertSourceLine(iw, text, pd);
    case CMD_ARG_VALUE:
    case CMD_ARG_INTEGER:
      return convertValue(kind, text, pd);
    case CMD_ARG_DATA_VALUE:
      return convertDataValue(text, pd);
    case CMD_ARG_REGISTER: {
      int id = cmdEvaluator()->findRegister(text);
      if (id < 0) return dbgSetError(16);
      return append(pd, kind, nullptr, (uint32_t)id);
    }
    case CMD_ARG_TEXT:
    case CMD_ARG_REST:
      return appendText(pd, kind, text);
    case CMD_ARG_STRING: {
      char buf[kBufMax + 1];
      std::strcpy(buf, text);
      if (buf[0] != '"' || cmdDecodeString(buf)) return dbgSetError(6);
      return appendText(pd, kind, buf);
    }
    case CMD_ARG_BYTES: {
      char buf[kBufMax + 1];
      std::strcpy(buf, text);
      uint32_t n = 0;
      if (int e = cmdDecodeBinaryString(buf, &n)) return dbgSetError((uint16_t)e);
      if (!n) return dbgSetError(6);
      CmdBytes* b = allocValue<CmdBytes>();
      if (!b) return -1;
      b->bytes = (uint8_t*)std::malloc(n);
      if (!b->bytes) {
        std::free(b);
        return dbgSetError(264);
      }
      std::memcpy(b->bytes, buf, n);
      b->count = n;
      return append(pd, kind, b);
    }
    case CMD_ARG_PATH:
      return convertPath(text, pd);
    case CMD_ARG_NAME: {
      char word[kWordMax + 1];
      if (cmdReadSingleWord(text, word)) return dbgSetError(6);
      return appendText(pd, kind, word);
    }
    case CMD_ARG_DOT:
      if (std::strcmp(text, ".") != 0) return dbgSetError(6);
      return append(pd, kind, nullptr);
    default:
      return dbgSetError(3);
  }
}

struct Matcher {
  CmdParsed* pd;
  bool lenient;
  const char* failPos = nullptr;  // where the failed list element began
};

// Copies text up to end with trailing blanks removed.
void itemText(const char* text, const char* end, char* out) {
  size_t n = end - text;
  if (n > (size_t)kBufMax) n = kBufMax;
  std::memcpy(out, text, n);
  out[n] = 0;
  trimRight(out);
}

int parseGroup(Matcher& m, const uint32_t* w, const char** textp) {
  const char* text = *textp;
  uint32_t count = w[1] & 0xFFFF;
  const uint32_t* member = w + 2;
  bool present = false, endedWithComma = false;
  char buf[kBufMax + 1];
  for (uint32_t i = 0; i < count; ++i) {
    dbgClearErrors();
    text = skipBlanks(text);
    if (!*text) break;
    if (*text == ',') return dbgSetError(3);
    if (!(member[0] & CMD_ARG_KEYWORD)) {
      const char* sep = cmdFindSeparator(text, ",");
      itemText(text, sep, buf);
      if (convertArg(member[0], buf, m.pd) == 0) {
        present = true;
        endedWithComma = *sep == ',';
        text = *sep ? sep + 1 : sep;
      } else if (appendOmitted(m.pd)) {
        return -1;
      }
      member += 1;
      continue;
    }
    const uint32_t* km = member;
    member += 6;
    const char* eq = cmdFindSeparator(text, "=");
    if (!*eq) {
      if (appendOmitted(m.pd) || appendOmitted(m.pd)) return -1;
      continue;
    }
    itemText(text, eq, buf);
    if (!equalNoCase(buf, keywordText(km[3]))) {
      if (appendOmitted(m.pd) || appendOmitted(m.pd)) return -1;
      continue;
    }
    if (append(m.pd, (uint16_t)km[3], nullptr)) return -1;
    const char* value = skipBlanks(eq + 1);
    const char* sep = cmdFindSeparator(value, ",");
    itemText(value, sep, buf);
    if (convertArg(km[4], buf, m.pd) == 0) {
      present = true;
      endedWithComma = *sep == ',';
      text = *sep ? sep + 1 : sep;
    } else if (appendOmitted(m.pd)) {
      return -1;
    }
  }
  if (!present) return dbgGetErrorCount() ? -1 : dbgSetError(3);
  if (*skipBlanks(text) || endedWithComma) return dbgSetError(3);
  *textp = skipBlanks(text);
  return 0;
}

int parseItem(Matcher& m, const uint32_t* w, const char** textp) {
  const char* sepText = ",";
  const uint32_t* iwp = w;
  if (w[0] & CMD_ARG_SEPARATED) {
    if (((w[1] >> 8) & 0xF) == 1) sepText = "=";
    iwp = w + 2;
  }
  uint32_t iw = *iwp;
  const uint32_t* next = w + itemLength(w);
  const char* text = skipBlanks(*textp);
  m.failPos = text;
  if (iw & CMD_ARG_GROUP) {
    // An optional group is absent when nothing is left for it.
    if (!*text && (iw & CMD_ARG_OPTIONAL)) return 0;
    int r = parseGroup(m, iwp, &text);
    if (r == 0) *textp = text;
    return r;
  }
  uint16_t kind = (uint16_t)(iw & CMD_ARG_KIND_MASK);
  if (kind == CMD_ARG_NONE) return *text ? dbgSetError(3) : 0;
  if (kind == CMD_ARG_REST) {
    if (*text) {
      if (appendText(m.pd, CMD_ARG_REST, text)) return -1;
      text += std::strlen(text);
    }
    *textp = text;
    return 0;
  }
  bool optional = iw & CMD_ARG_OPTIONAL, mayEnd = iw & CMD_ARG_MAY_END, list = iw & CMD_ARG_LIST;
  if (!*text && (optional || mayEnd)) return 0;
  uint32_t most = list ? (iwp[1] & 0xFFFF) : 1, count = 0;
  size_t sepLen = std::strlen(sepText);
  // Leading empty items.
  while (!*text || std::strncmp(text, sepText, sepLen) == 0) {
    if (!optional) {
      if (!m.lenient || !mayEnd) return dbgSetError(5);
      break;
    }
    if (*text) text += sepLen;
    if (appendOmitted(m.pd)) return -1;
    text = skipBlanks(text);
    if (!list) {
      if (!isEnd(*next)) {
        uint32_t nw = itemWord(next);
        if (!*text && ((nw & CMD_ARG_OPTIONAL) || !(nw & CMD_ARG_MAY_END))) return dbgSetError(5);
        *textp = text;
        return 0;
      }
      return dbgSetError(4);
    }
    if (++count > most) return dbgSetError(4);
    if (!*text) {
      *textp = text;
      return 0;
    }
  }
  char buf[kBufMax + 1];
  for (;;) {
    if (count >= most) return dbgSetError(4);
    m.failPos = text;
    const char* sep = cmdFindSeparator(text, sepText);
    bool found = *sep != 0;
    if (found && sep == text) {
      if (!m.lenient) return dbgSetError(5);
      if (appendText(m.pd, CMD_ARG_TEXT, "")) return -1;
      ++count;
      text = skipBlanks(text + sepLen);
      if (!*text) break;
      continue;
    }
    itemText(text, sep, buf);
    bool keepSep = false;
    if (found && !*skipBlanks(sep + sepLen)) {
      if (!m.lenient) return dbgSetError(count + 1 == most && isEnd(*next) ? 4 : 5);
      keepSep = true;
    }
    if (convertArg(iw, buf, m.pd)) return -1;
    ++count;
    text = found ? (keepSep ? sep : skipBlanks(sep + sepLen)) : sep;
    if (!list || !*text) break;
  }
  if (!list && isEnd(*next) && *text) return dbgSetError(4);
  *textp = text;
  return 0;
}

}  // namespace

namespace cmdl {

int parseArguments(const uint32_t* syntax, CmdParsed* pd, const char* input, int lenient) {
  char text[kBufMax + 1];
  std::strncpy(text, input, kBufMax);
  text[kBufMax] = 0;
  trimRight(text);
  Matcher m{pd, lenient != 0};
  const uint16_t startCount = pd->argCount;
  // One alternative form from w: 0, or -1 with its error pushed; *done
  // counts the items it matched before it failed.
  auto tryForm = [&](const uint32_t* w, int* done) {
    const char* pos = text;
    *done = 0;
    for (;;) {
      int r = parseItem(m, w, &pos);
      const uint32_t* after = w + itemLength(w);
      if (r == 0) {
        ++*done;
        w = after;
        if (!isEnd(*w)) continue;
        if (!*skipBlanks(pos)) return 0;
        return dbgSetError(4);
      }
      if ((*after & CMD_ARG_GROUP) && after - 2 >= syntax && (after[-2] & (CMD_ARG_LIST | CMD_ARG_MAY_END))) {
        dbgClearErrors();
        w = after;
        pos = m.failPos;
        continue;
      }
      return -1;
    }
  };
  auto dropArgs = [&] {
    while (pd->argCount > startCount) {
      CmdArg* a = pd->args[--pd->argCount];
      if (a) {
        if (a->kind == CMD_ARG_VARIABLE && a->value) cmdEvaluator()->freeItem(((CmdVariableValue*)a->value)->item);
        std::free(a->value);
        std::free(a);
      }
      pd->args[pd->argCount] = nullptr;
    }
  };
  // Alternative forms are tried in order, and when all fail the last
  // one's error stands, except that a form which matched more items and
  // then failed on the content of one (not on the line's shape: errors 3,
  // 4 and 5) has its error reported: "SET REGISTER PC = nosuch" names the
  // unknown value, not a register.
  const uint32_t* best = nullptr;
  int bestDone = -1;
  for (const uint32_t* w = syntax;;) {
    int done = 0;
    if (tryForm(w, &done) == 0) return 0;
    const int code = dbgGetErrorCount() > 0 ? dbgGetErrorCode(0) : 0;
    const uint32_t* next = w;
    while (*next && *next != CMD_ARG_ALT) next += itemLength(next);
    if (!*next) {
      if (best && bestDone > done) {
        dropArgs();
        dbgClearErrors();
        tryForm(best, &done);
      }
      return -1;
    }
    if (done > bestDone && code != 3 && code != 4 && code != 5) {
      best = w;
      bestDone = done;
    }
    dropArgs();
    dbgClearErrors();
    w = next + 1;
  }
}

int parseBitAddress(const char* text, TargetAddress* out) {
  char buf[kBufMax + 1];
  std::strcpy(buf, skipBlanks(text));
  trimRight(buf);
  char* colon = std::strrchr(buf, ':');
  if (!colon) return dbgSetError(15);
  *colon = 0;
  const char* bitText = skipBlanks(colon + 1);
  trimRight(buf);
  TargetAddress a{};
  if (buf[0] && cmdEvaluator()->evalLocation(buf, &a)) return -1;
  if (!*bitText) return dbgSetError(15);
  uint32_t bit = 0;
  if (cmdEvaluator()->evalU32(bitText, &bit)) return -1;
  if (bit > 31) return dbgSetError(15);
  a.isBit = 1;
  a.bit = (uint16_t)bit;
  *out = a;
  return 0;
}

}  // namespace cmdl

extern "C" {

int cmdParseArgList(const char* text, const uint32_t* syntax, CmdParsed* parsed, int lenient) {
  cmdFreeParsed(parsed);
  std::memset(parsed, 0, sizeof *parsed);
  parsed->args = (CmdArg**)std::calloc(CMD_MAX_ARGS, sizeof(CmdArg*));
  if (!parsed->args) return dbgSetError(264);
  return parseArguments(syntax, parsed, text, lenient);
}

const char* cmdFindSeparator(const char* text, const char* separator) {
  if (!separator || !*separator) separator = ",";
  const char* p = text;
  auto radixLetter = [](char c) {
    c = (char)std::toupper((unsigned char)c);
    return c == 'B' || c == 'Q' || c == 'D' || c == 'H' || c == 'F';
  };
  if (radixLetter(p[0]) && p[1] == '\'') p += 2;
  int braces = 0;
  while (*p) {
    if (!braces && prefixNoCase(separator, p)) return p;
    if (*p == '"') {
      size_t q = quotedLength(p);
      if (!p[q - 1] || (q < 2 || p[q - 1] != '"')) return p + std::strlen(p);
      p += q;
    } else if (*p == '\'') {
      if (p > text && radixLetter(p[-1])) {
        ++p;
        continue;
      }
      const char* q = p + 1;
      while (*q && *q != '\'') q += (*q == '\\' && q[1]) ? 2 : 1;
      if (!*q) return q;
      p = q + 1;
    } else if (*p == '{') {
      ++braces, ++p;
    } else if (*p == '}') {
      if (braces) --braces;
      ++p;
    } else {
      p += isTwoByte(p) ? 2 : 1;
    }
  }
  return p;
}

int cmdSplitRange(const char* text, CmdRangeText* out) {
  // Blanks around '+', '.' and ':' removed.
  char buf[kBufMax + 1];
  size_t n = 0;
  const char* p = skipBlanks(text);
  while (*p && n < (size_t)kBufMax) {
    if (isBlank((unsigned char)*p)) {
      const char* q = skipBlanks(p);
      if (*q == '+' || *q == '.' || *q == ':' || !*q || (n && (buf[n - 1] == '+' || buf[n - 1] == '.' || buf[n - 1] == ':'))) {
        p = q;
        continue;
      }
    }
    if (*p == '"') {
      size_t q = quotedLength(p);
      while (q-- && n < (size_t)kBufMax) buf[n++] = *p++;
      continue;
    }
    buf[n++] = *p++;
  }
  buf[n] = 0;
  out->form = 0;
  out->end[0] = 0;
  if (buf[0] == '.') return 6;
  const char* mark = nullptr;
  for (const char* q = buf; *q;) {
    const char* dot = cmdFindSeparator(q, ".");
    if (!*dot) break;
    if (dot[1] == '.') {
      mark = dot;
      break;
    }
    q = dot + 1;
  }
  if (!mark) {
    std::strcpy(out->start, buf);
    return 0;
  }
  std::memcpy(out->start, buf, mark - buf);
  out->start[mark - buf] = 0;
  const char* e = mark + 2;
  if (*e == '+') {
    out->form = 2;
    ++e;
  } else {
    out->form = 1;
  }
  if (!*e) return 5;
  std::strcpy(out->end, e);
  return 0;
}

const char* cmdDecodeChar(const char* p, char* out) {
  if (*p != '\\') {
    *out = *p;
    return p + 1;
  }
  ++p;
  switch (*p) {
    case 0:
      return nullptr;
    case 'f': *out = 12; return p + 1;
    case 'n': *out = 10; return p + 1;
    case 'r': *out = 13; return p + 1;
    case 't': *out = 9; return p + 1;
    case 'x': {
      int v = 0, k = 0;
      while (k < 2 && std::isxdigit((unsigned char)p[1 + k])) {
        char c = p[1 + k];
        v = v * 16 + (std::isdigit((unsigned char)c) ? c - '0' : (std::toupper((unsigned char)c) - 'A' + 10));
        ++k;
      }
      if (!k) {
        *out = 'x';
        return p + 1;
      }
      *out = (char)v;
      return p + 1 + k;
    }
    default:
      if (*p >= '0' && *p <= '7') {
        int v = 0, k = 0;
        while (k < 3 && p[k] >= '0' && p[k] <= '7') v = v * 8 + (p[k++] - '0');
        *out = (char)v;
        return p + k;
      }
      *out = *p;
      return p + 1;
  }
}

// Decodes the quoted text in place; the byte count, or -1.
static int decodeQuoted(char* text) {
  size_t len = std::strlen(text);
  if (len < 2 || text[0] != '"' || text[len - 1] != '"') return -1;
  if (len == 2) {
    text[0] = 0;
    return 0;
  }
  const char* p = text + 1;
  const char* last = text + len - 1;
  char* o = text;
  while (p < last) {
    if (*p == '"') {
      if (p + 1 < last && p[1] == '"') {
        *o++ = '"';
        p += 2;
        continue;
      }
      return -1;
    }
    if (isTwoByte(p) && p + 1 < last) {
      *o++ = *p++;
      *o++ = *p++;
      continue;
    }
    if (*p == '\\' && p + 1 >= last) return -1;
    char c;
    const char* q = cmdDecodeChar(p, &c);
    if (!q || q > last) return -1;
    *o++ = c;
    p = q;
  }
  int n = (int)(o - text);
  *o = 0;
  return n;
}

int cmdDecodeString(char* text) { return decodeQuoted(text) < 0 ? -1 : 0; }

int cmdDecodeStringIfQuoted(char* text) {
  if (text[0] != '"') return 0;
  return cmdDecodeString(text);
}

int cmdDecodeBinaryString(char* text, uint32_t* count) {
  if (text[0] != '"') return 273;
  int n = decodeQuoted(text);
  if (n < 0) return 6;
  *count = (uint32_t)n;
  return 0;
}

int cmdReadSingleWord(const char* text, char* word) {
  const char* p = readWord(skipBlanks(text), word);
  if (!word[0] || *skipBlanks(p)) return -1;
  return 0;
}

}  // extern "C"
