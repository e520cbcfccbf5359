// The line parser: keyword matching, command identification, qualifiers
// and qualifier variants, availability, and the parse of a whole line into
// the CmdParsed record that a handler receives.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "internal.h"

namespace cmdl {

// Turns a command line into a CmdParsed record. cmdParseLine cuts the text at the command end,
// identify finds the id from one or two keywords, the qualifier step picks the argument syntax,
// and the remaining text is expanded and matched against that syntax. Qualifiers and the chosen
// syntax pass between these steps in the shared gState, so one parse has to end before the next
// begins. A failed parse returns -1 with its record already freed; after a successful one the
// caller releases the record with cmdFreeParsed.
const char* skipBlanks(const char* p) {
  while (isBlank((unsigned char)*p)) ++p;
  return p;
}
char* skipBlanks(char* p) {
  while (isBlank((unsigned char)*p)) ++p;
  return p;
}

// Returns p unmoved with an empty word when the first character can't start one. With digitsFirst
// a word such as "8BIT" is read, which a command word may not be.
static const char* readWordFrom(const char* p, char* word, bool digitsFirst) {
  int n = 0;
  unsigned char c = (unsigned char)*p;
  if (!(isWordStart(c) || (digitsFirst && c >= '0' && c <= '9'))) {
    word[0] = 0;
    return p;
  }
  while (isWordChar((unsigned char)*p)) {
    // A two-byte character is taken whole, since its second byte can be an ASCII code that
    // isWordChar would refuse, for example 0x5C.
    int len = isTwoByte(p) ? 2 : 1;
    for (int i = 0; i < len; ++i, ++p)
      if (n < kWordMax) word[n++] = *p;
  }
  word[n] = 0;
  return p;
}
const char* readWord(const char* p, char* word) { return readWordFrom(p, word, false); }
const char* readQualifierWord(const char* p, char* word) { return readWordFrom(p, word, true); }

// ASCII case folding only: two-byte characters compare as they are.
static inline unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
bool equalNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (upper((unsigned char)*a) != upper((unsigned char)*b)) return false;
  // The loop ends at the shorter text, so the two are equal only if both have reached their
  // terminator here.
  return *a == *b;
}
// An empty prefix matches any text, so the callers have to deal with an empty word themselves.
bool prefixNoCase(const char* prefix, const char* text) {
  for (; *prefix; ++prefix, ++text)
    if (!*text || upper((unsigned char)*prefix) != upper((unsigned char)*text)) return false;
  return true;
}
// Going backwards byte by byte can't damage a two-byte character, as Shift-JIS second bytes start
// at 0x40, above all the blanks.
void trimRight(char* text) {
  size_t n = std::strlen(text);
  while (n && isBlank((unsigned char)text[n - 1])) text[--n] = 0;
}
// A backslash hides the character after it: for the six characters "a\"b" the inner quote is
// stepped over and the result is 6. Without a closing quote the result is the text's full length,
// terminator not counted.
size_t quotedLength(const char* p) {
  size_t i = 1;
  while (p[i] && p[i] != '"') {
    if (p[i] == '\\' && p[i + 1]) ++i;
    else if (isTwoByte(p + i)) ++i;
    ++i;
  }
  return p[i] ? i + 1 : i;
}
// The copy comes from malloc and belongs to the caller, who releases it with free; null when
// memory runs out. At least n bytes must be readable at text.
char* dupText(const char* text, size_t n) {
  char* t = (char*)std::malloc(n + 1);
  if (!t) return nullptr;
  std::memcpy(t, text, n);
  t[n] = 0;
  return t;
}
char* dupText(const char* text) { return dupText(text, std::strlen(text)); }

}  // namespace cmdl

using namespace cmdl;

namespace {

const CmdTables* gTables = cmdTables();

// The parser's working state, overwritten by every parse.
struct ParseState {
  int32_t id = 0;
  uint16_t qualCount = 0;
  uint16_t slots[CMD_QUAL_SLOTS] = {};
  const CmdQualSlot* allowed = nullptr;
  const uint32_t* args = nullptr;
};
ParseState gState;

// A one-word command is stored with its verb as the object and 0 as the action; in a two-word
// command the first word is the action and the second the object.
const CmdIdEntry* findId(uint16_t object, uint16_t action) {
  for (const CmdIdEntry* e = gTables->ids; e->id; ++e)
    if (e->object == object && e->action == action) return e;
  return nullptr;
}

const CmdSyntaxEntry* findSyntax(int32_t id) {
  for (const CmdSyntaxEntry* e = gTables->syntax; e->id; ++e)
    if ((int32_t)e->id == id) return e;
  return nullptr;
}

// Identifies the command at p: its id (0 for an empty or comment line, -1
// after error 1) and the position after the command words.
int32_t identify(const char* p, const char** after) {
  char word[kWordMax + 1];
  p = skipBlanks(p);
  if (!*p || *p == '#') return 0;
  p = readWord(p, word);
  int first = cmdMatchKeyword(gTables->verbs, word);
  if (first < 0) return dbgSetError(1);
  // The one-word form is tried first, so a verb that is a command by itself never has its second
  // word read as a keyword.
  if (const CmdIdEntry* e = findId((uint16_t)first, 0)) {
    if (after) *after = p;
    return (int32_t)e->id;
  }
  p = readWord(skipBlanks(p), word);
  int second = cmdMatchKeyword(gTables->verbs, word);
  if (second < 0) return dbgSetError(1);
  const CmdIdEntry* e = findId((uint16_t)second, (uint16_t)first);
  if (!e) return dbgSetError(1);
  if (after) *after = p;
  return (int32_t)e->id;
}

// The code and slot of a qualifier word among the allowed ones; -1 when it
// is unknown, not allowed or ambiguous.
int matchQualifier(const char* word, const CmdQualSlot* allowed, uint32_t* slot) {
  if (!allowed) return -1;
  int candidate = -1;
  uint32_t candidateSlot = 0;
  // An exact match returns at once, while a prefix match is only remembered, because a second one
  // makes the word ambiguous. The slot is written only on success.
  for (const CmdKeyword* k = gTables->qualifiers; k->text[0]; ++k) {
    for (const CmdQualSlot* a = allowed; a->code; ++a) {
      if (a->code != k->code) continue;
      if (equalNoCase(k->text, word)) {
        *slot = a->slot;
        return k->code;
      }
      if (prefixNoCase(word, k->text)) {
        if (candidate >= 0) return -1;
        candidate = k->code;
        candidateSlot = a->slot;
      }
    }
  }
  if (candidate >= 0) *slot = candidateSlot;
  return candidate;
}

// Whether the word at q (a '/') is an absolute path rather than qualifiers:
// it runs on past its first qualifier word to a further '/' or a character
// no qualifier has, and one of its '/' parts is not a qualifier the command
// allows. "/BYTE/WORD" stays two qualifiers, "/tmp/x/demo.abs" is a path;
// a lone word ("/X", "/FIL") is always read as a qualifier, so that a
// mistyped qualifier still gets its error.
bool isPathWord(const char* q, const CmdQualSlot* allowed) {
  // A comma or '=' ends the examined text just as a blank does, so a '/' behind one of them has no
  // influence on the decision.
  const char* end = q;
  while (*end && !isBlank((unsigned char)*end) && *end != ',' && *end != '=') ++end;
  bool pathLike = false, allQualifiers = true;
  for (const char* s = q; s < end;) {
    ++s;  // the '/'
    char word[kWordMax + 1];
    const char* after = readQualifierWord(s, word);
    uint32_t slot = 0;
    if (!word[0] || matchQualifier(word, allowed, &slot) < 0) allQualifiers = false;
    // The qualifier word stopped at a character such as '.' or '-', which points to a file name.
    if (after < end && *after != '/') pathLike = true;
    while (after < end && *after != '/') ++after;
    if (after < end) pathLike = true;
    s = after;
  }
  return pathLike && !allQualifiers;
}

// Reads the qualifiers at *p into the state's slots; 0 or the error result.
int parseQualifiers(const char** p, const CmdQualSlot* allowed, uint16_t most) {
  // The slots are cleared on entry, so a second attempt on the same text starts afresh; *p moves
  // only on success, which leaves the caller its starting point.
  std::memset(gState.slots, 0, sizeof gState.slots);
  gState.qualCount = 0;
  const char* q = skipBlanks(*p);
  char word[kWordMax + 1];
  while (*q == '/' && !isPathWord(q, allowed)) {
    q = skipBlanks(q + 1);
    if (!*q) return dbgSetError(2);
    q = readQualifierWord(q, word);
    uint32_t slot = 0;
    int code = matchQualifier(word, allowed, &slot);
    if (code < 0 || slot >= CMD_QUAL_SLOTS) return dbgSetError(2);
    // The count is of filled slots, not of words typed: a second qualifier for the same slot
    // replaces the first and leaves the count as it was.
    if (!gState.slots[slot]) ++gState.qualCount;
    gState.slots[slot] = (uint16_t)code;
    q = skipBlanks(q);
  }
  if (gState.qualCount > most) return dbgSetError(3);
  *p = q;
  return 0;
}

bool hasQualifier(uint16_t code) {
  for (uint16_t s : gState.slots)
    if (s == code) return true;
  return false;
}

// Qualifiers and the variant of the syntax entry; the argument syntax in
// use is left in the state.
int parseQualifiersAndVariant(const char** p, const CmdSyntaxEntry* syn) {
  // The start is kept because a variant with its own qualifier table reads the same text again,
  // and the first pass moves *p past it.
  const char* start = *p;
  if (parseQualifiers(p, syn->quals, syn->most)) return -1;
  gState.args = syn->args;
  if (!syn->variants) return 0;
  int failed = 0;
  for (const CmdQualVariant* v = syn->variants; v->code; ++v) {
    if (!hasQualifier(v->code)) continue;
    // The variant's qualifier is the only one given, so there is nothing left to check against the
    // variant's own table.
    if (v->most == 1 && gState.qualCount == 1) {
      gState.args = v->args;
      return 0;
    }
    if (gState.qualCount > v->most) return dbgSetError(3);
    if (!v->quals) {
      gState.args = v->args;
      return 0;
    }
    const char* q = start;
    uint16_t saved[CMD_QUAL_SLOTS];
    std::memcpy(saved, gState.slots, sizeof saved);
    uint16_t savedCount = gState.qualCount;
    // The wide table of the entry accepted these qualifiers; this second reading accepts only
    // those that the variant allows.
    if (parseQualifiers(&q, v->quals, v->most) == 0) {
      // An earlier variant may have failed and pushed errors, which no longer count once this one
      // fits.
      dbgClearErrors();
      *p = q;
      gState.args = v->args;
      return 0;
    }
    failed = -1;
    // The failed reading has overwritten the slots; hasQualifier needs the original set to test
    // the next variants.
    std::memcpy(gState.slots, saved, sizeof saved);
    gState.qualCount = savedCount;
  }
  return failed;
}

}  // namespace

extern "C" {

// Executes nothing: it selects the tables that later parses use, and null goes back to those of
// cmdTables.
int cmdExecuteLine(const CmdTables* tables) {
  gTables = tables ? tables : cmdTables();
  return 0;
}

// A word may be shortened as long as one entry fits. An exact entry wins if the loop reaches it
// before a second prefix match, so the order of the table matters.
int cmdMatchKeyword(const CmdKeyword* table, const char* word) {
  int candidate = -1;
  for (const CmdKeyword* k = table; k->text[0]; ++k) {
    if (equalNoCase(k->text, word)) return k->code;
    if (prefixNoCase(word, k->text)) {
      if (candidate >= 0) return -1;
      candidate = k->code;
    }
  }
  // An empty word is a prefix of everything and would otherwise match a table that has a single
  // entry.
  return word[0] ? candidate : -1;
}

// Returns the position of the ';' or '#' that ends the command, or of the terminator. Those inside
// quotes or braces don't count: in "m {a;b};c" the result is the second ';'.
char* cmdFindCommandEnd(char* text) {
  char* p = skipBlanks(text);
  if (*p == ';') ++p;  // a leading ';' is part of the (empty) command word
  int braces = 0;
  for (; *p; ++p) {
    if (*p == '"') {
      // Lands on the closing quote, or on the last character when the quote is unclosed, and the
      // loop's own step then moves past it.
      p += quotedLength(p) - 1;
      if (!*p) break;
    } else if (*p == '{') {
      ++braces;
    } else if (*p == '}' && braces) {
      --braces;
    } else if ((*p == ';' || *p == '#') && !braces) {
      break;
    } else if (isTwoByte(p)) {
      // The second byte of a two-byte character may have the code of '{' or '}' and must not
      // change the depth.
      ++p;
    }
  }
  return p;
}

int cmdGetCommandId(const char* line) { return identify(line, nullptr); }

int cmdCheckAvailable(int32_t id, int running, int kernelSupport) {
  const CmdAvailEntry* e = gTables->avail;
  while (e->id && (int32_t)e->id != id) ++e;
  if (!e->id) return dbgSetError(1);
  int kind = cmdCore() ? cmdCore()->debugKind() : CMD_KIND_NONE;
  static const uint32_t kAllowed[3] = {CMD_AV_EML, CMD_AV_SIM, CMD_AV_MON};
  static const uint32_t kRunning[3] = {CMD_AV_EML_RUN, CMD_AV_SIM_RUN, CMD_AV_MON_RUN};
  // A debug kind outside 0 to 2 skips both target tests, but the kernel test and the command's own
  // check still apply.
  if (kind >= 0 && kind <= 2) {
    if (!(e->flags & kAllowed[kind])) return dbgSetError(287);
    if (running && !(e->flags & kRunning[kind])) return dbgSetError(1028);
  }
  if (!(e->flags & CMD_AV_NO_KERNEL) && !kernelSupport) return dbgSetError(287);
  return e->check ? e->check() : 0;
}

// Frees the arguments but keeps the pointer array, so that the record can be filled again. What a
// value owns is released before the value itself.
void cmdFreeArgs(CmdParsed* parsed) {
  if (!parsed->args) return;
  // All slots are visited rather than argCount of them, so arguments left by a match that broke
  // off are freed too.
  for (int i = 0; i < CMD_MAX_ARGS; ++i) {
    CmdArg* a = parsed->args[i];
    if (!a) continue;
    if (a->value) {
      if (a->kind == CMD_ARG_VARIABLE && cmdEvaluator())
        cmdEvaluator()->freeItem(((CmdVariableValue*)a->value)->item);
      else if (a->kind == CMD_ARG_SOURCE_LINE) {
        std::free(((CmdSourceLine*)a->value)->file);
        std::free(((CmdSourceLine*)a->value)->file2);
      } else if (a->kind == CMD_ARG_BYTES)
        std::free(((CmdBytes*)a->value)->bytes);
      std::free(a->value);
    }
    std::free(a);
    parsed->args[i] = nullptr;
  }
  parsed->argCount = 0;
}

// Null is accepted, and a second call on the same record does nothing, since the pointers are
// cleared here.
void cmdFreeParsed(CmdParsed* parsed) {
  if (!parsed) return;
  cmdFreeArgs(parsed);
  std::free(parsed->args);
  std::free(parsed->quals);
  parsed->args = nullptr;
  parsed->quals = nullptr;
  parsed->qualCount = 0;
}

// Returns the command id, 0 for an empty or comment line, or -1. The line itself is changed, as a
// zero is written at the command end, and the record is cleared without being freed, so it must
// not still own anything.
int cmdParseLine(char* line, CmdParsed* parsed) {
  std::memset(parsed, 0, sizeof *parsed);
  char* p = skipBlanks(line);
  if (!*p || *p == '#') return 0;
  *cmdFindCommandEnd(p) = 0;
  if (!*skipBlanks(p)) return 0;
  parsed->args = (CmdArg**)std::calloc(CMD_MAX_ARGS, sizeof(CmdArg*));
  if (!parsed->args) return dbgSetError(264);
  char work[kBufMax + 1];
  std::strncpy(work, p, kBufMax);
  work[kBufMax] = 0;
  gState = ParseState();
  const char* rest = nullptr;
  int32_t id = identify(work, &rest);
  gState.id = id;
  const CmdSyntaxEntry* syn = id > 0 ? findSyntax(id) : nullptr;
  if (id <= 0 || !syn) {
    // For -1 identify has already pushed its error.
    if (id >= 0) dbgSetError(1);
    cmdFreeParsed(parsed);
    return -1;
  }
  if (parseQualifiersAndVariant(&rest, syn)) {
    cmdFreeParsed(parsed);
    return -1;
  }
  parsed->quals = (uint16_t*)std::calloc(CMD_QUAL_SLOTS, sizeof(uint16_t));
  if (!parsed->quals) {
    cmdFreeParsed(parsed);
    return dbgSetError(264);
  }
  // The record gets its own copy, because the next parse overwrites gState.
  std::memcpy(parsed->quals, gState.slots, sizeof gState.slots);
  parsed->qualCount = gState.qualCount;
  char argText[kBufMax + 1];
  // It fits, since rest points into work, which has the same size.
  std::strcpy(argText, rest);
  // The variable commands get their arguments as typed; expansion could replace the very names
  // they work on.
  if (id != CMD_SET_VARIABLE && id != CMD_SHOW_VARIABLE && id != CMD_CANCEL_VARIABLE) {
    if (cmdExpandLine(argText)) {
      cmdFreeParsed(parsed);
      return -1;
    }
  }
  int r = 0;
  if (gState.args) {
    r = parseArguments(gState.args, parsed, argText, 0);
  } else if (*skipBlanks(argText)) {
    r = dbgSetError(3);
  }
  if (r) {
    cmdFreeParsed(parsed);
    return -1;
  }
  return id;
}

// Rewrites the codes in place, keeping slots and count. Code that runs afterwards has to compare
// with the CMD_SIZE values, no longer with QUAL_BYTE and its like.
void cmdMapSizeQualifiers(CmdParsed* parsed) {
  static const uint16_t kMap[4][2] = {{QUAL_BYTE, CMD_SIZE_BYTE},
                                      {QUAL_HALFWORD, CMD_SIZE_HALFWORD},
                                      {QUAL_WORD, CMD_SIZE_WORD},
                                      {QUAL_DWORD, CMD_SIZE_DWORD}};
  if (!parsed->quals) return;
  for (int s = 0; s < CMD_QUAL_SLOTS; ++s)
    for (const auto& m : kMap)
      if (parsed->quals[s] == m[0]) parsed->quals[s] = m[1];
}

int cmdNotAvailable(CmdParsed*) { return dbgSetErrorNumber(299, 1); }

}  // extern "C"
