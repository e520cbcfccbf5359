// The alias, debugger variable and macro stores, the services the command
// settings pages and the ALIAS, VARIABLE and macro commands reach them
// through, macro header parsing and macro calls.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "internal.h"

using namespace cmdl;

namespace {

// A name list, newest entry first.
struct NameEntry {
  // An entry owns its name and text, both heap copies, and removeEntry frees them together with
  // the entry.
  NameEntry* next;
  char* name;
  char* text;
};
struct NameList {
  NameEntry* first = nullptr;
  // The next entry that iterNext hands out. There is one such position per list, so two walks over
  // the same list can't be interleaved.
  NameEntry* iter = nullptr;
};
NameList gAliases, gVars;

// Returns the address of the pointer that leads to the entry, so removeEntry can unlink it without
// knowing its predecessor or treating the first entry specially.
NameEntry** findEntry(NameList& list, const char* name) {
  for (NameEntry** e = &list.first; *e; e = &(*e)->next)
    if (equalNoCase((*e)->name, name)) return e;
  return nullptr;
}
// Returns an error number and pushes nothing; the cmdAlias and cmdVar services push it.
int insertEntry(NameList& list, const char* name, const char* text) {
  NameEntry* e = (NameEntry*)std::calloc(1, sizeof(NameEntry));
  if (!e) return 264;
  e->name = dupText(name);
  e->text = dupText(text);
  // Either copy may have failed. free accepts null, so a single path cleans up both cases.
  if (!e->name || !e->text) {
    std::free(e->name);
    std::free(e->text);
    std::free(e);
    return 264;
  }
  e->next = list.first;
  list.first = e;
  return 0;
}
void removeEntry(NameEntry** at) {
  NameEntry* e = *at;
  *at = e->next;
  std::free(e->name);
  std::free(e->text);
  std::free(e);
}
int deleteEntry(NameList& list, const char* name) {
  NameEntry** e = findEntry(list, name);
  if (!e) return 272;
  removeEntry(e);
  return 0;
}
void deleteAll(NameList& list) {
  while (list.first) removeEntry(&list.first);
  list.iter = nullptr;
}
// The end of the walk is shown by a null name. text may be null when the caller wants names only.
void iterNext(NameList& list, const char** name, const char** text) {
  if (!list.iter) {
    *name = nullptr;
    if (text) *text = nullptr;
    return;
  }
  *name = list.iter->name;
  if (text) *text = list.iter->text;
  list.iter = list.iter->next;
}
int countOf(const NameList& list) {
  int n = 0;
  for (NameEntry* e = list.first; e; e = e->next) ++n;
  return n;
}
const char* nameAt(const NameList& list, int n) {
  NameEntry* e = list.first;
  for (int i = 0; e && i < n; ++i) e = e->next;
  // A negative n skips the loop and leaves e on the first entry, so it has to be refused here.
  return n >= 0 && e ? e->name : nullptr;
}

// A multi-text is a row of zero-terminated strings closed by a 0xFF byte: the parameters a and b
// are stored as a, 0, b, 0, 0xFF. Macros are appended to a doubly linked list and so stay in order
// of definition. The name comes from malloc and the record from new, so each needs its own
// release.
struct Macro {
  Macro* next;
  Macro* prev;
  char* name;
  std::string params;  // multi-text
  std::string body;    // multi-text
};
Macro* gFirstMacro = nullptr;
Macro* gLastMacro = nullptr;
// The macro under construction. It isn't in the list, and so can't be found or called, until
// macroAddLine gets a null line.
Macro* gDefining = nullptr;

Macro* findMacro(const char* name) {
  for (Macro* m = gFirstMacro; m; m = m->next)
    if (equalNoCase(m->name, name)) return m;
  return nullptr;
}
// Where a neighbour is missing, the list's first or last pointer takes its place, so the same two
// assignments serve the ends and the middle.
void unlinkMacro(Macro* m) {
  (m->prev ? m->prev->next : gFirstMacro) = m->next;
  (m->next ? m->next->prev : gLastMacro) = m->prev;
  std::free(m->name);
  delete m;
}

}  // namespace

// One run of a macro. It holds copies, so the macro may be deleted or redefined while the run goes
// on.
struct CmdMacroInstance {
  std::string name;
  std::string params;
  std::string body;
  size_t cursor = 0;
};

namespace cmdl {
const char* macroInstanceParams(const CmdMacroInstance* instance) { return instance->params.c_str(); }
}  // namespace cmdl

extern "C" {

// Counts the closing 0xFF too: "a" and "bc" give 2 + 3 + 1 = 6. The end is looked for only where a
// string would start, and 0xFF is no Shift-JIS lead byte.
size_t cmdMultiTextLength(const char* multi) {
  size_t n = 0;
  while ((unsigned char)multi[n] != 0xFF) n += std::strlen(multi + n) + 1;
  return n + 1;
}

// An existing alias is refused with 271, whereas varSet replaces an existing variable.
int aliasAdd(const char* name, const char* text) {
  if (findEntry(gAliases, name)) return 271;
  return insertEntry(gAliases, name, text);
}
const char* aliasFind(const char* name) {
  NameEntry** e = findEntry(gAliases, name);
  return e ? (*e)->text : nullptr;
}
int aliasDelete(const char* name) { return deleteEntry(gAliases, name); }
void aliasDeleteAll(void) { deleteAll(gAliases); }
void aliasIterStart(void) { gAliases.iter = gAliases.first; }
void aliasIterNext(const char** name, const char** text) { iterNext(gAliases, name, text); }

int varSet(const char* name, const char* text) {
  // The old entry is freed before the new one is made, so name and text must not point into it.
  // The variable also moves to the front of the list.
  if (NameEntry** e = findEntry(gVars, name)) removeEntry(e);
  return insertEntry(gVars, name, text);
}
const char* varFind(const char* name) {
  NameEntry** e = findEntry(gVars, name);
  return e ? (*e)->text : nullptr;
}
int varDelete(const char* name) { return deleteEntry(gVars, name); }
void varDeleteAll(void) { deleteAll(gVars); }
void varIterStart(void) { gVars.iter = gVars.first; }
void varIterNext(const char** name, const char** text) { iterNext(gVars, name, text); }

// Opens a definition that macroAddLine fills and closes. An unfinished earlier definition is
// discarded, and an existing name gives 262.
int macroDefineBegin(const char* name, const char* params) {
  if (findMacro(name)) return 262;
  if (gDefining) {
    std::free(gDefining->name);
    delete gDefining;
  }
  // The parameters are copied by length, since a plain string copy would stop at the first zero. A
  // lone 0xFF is the empty body.
  gDefining = new Macro{nullptr, nullptr, dupText(name), std::string(params, cmdMultiTextLength(params)), "\xFF"};
  if (!gDefining->name) {
    delete gDefining;
    gDefining = nullptr;
    return 264;
  }
  return 0;
}

int macroAddLine(const char* line) {
  if (!gDefining) return 264;
  if (line) {
    // The line goes in before the closing 0xFF: adding "x" to an empty body gives x, 0, 0xFF.
    gDefining->body.insert(gDefining->body.size() - 1, std::string(line) + '\0');
    return 0;
  }
  Macro* m = gDefining;
  gDefining = nullptr;
  m->prev = gLastMacro;
  (gLastMacro ? gLastMacro->next : gFirstMacro) = m;
  gLastMacro = m;
  return 0;
}

// Returns -1 for an unknown name. The pointers lead into the stored macro and are valid until it
// is deleted.
int macroFind(const char* name, const char** params, const char** body) {
  Macro* m = findMacro(name);
  if (!m) return -1;
  if (params) *params = m->params.data();
  if (body) *body = m->body.data();
  return 0;
}

// Tells an unknown macro, -1, from one without parameters, 0; cmdRunMacroCall uses it to test
// whether the name exists.
int macroParamCount(const char* name) {
  if (!name || !name[0]) return -1;
  Macro* m = findMacro(name);
  if (!m) return -1;
  int n = 0;
  for (const char* p = m->params.data(); (unsigned char)*p != 0xFF; p += std::strlen(p) + 1) ++n;
  return n;
}

// Index 0 is the oldest macro, whereas for aliases and variables it is the newest entry.
int macroByIndex(int n, const char** name, const char** params) {
  Macro* m = gFirstMacro;
  for (int i = 0; m && i < n; ++i) m = m->next;
  if (n < 0 || !m) return -1;
  if (name) *name = m->name;
  if (params) *params = m->params.data();
  return 0;
}

int macroDelete(const char* name) {
  Macro* m = findMacro(name);
  if (!m) return -1;
  unlinkMacro(m);
  return 0;
}

// Returns -1 when there was nothing to delete, which the callers here ignore.
int macroDeleteAll(void) {
  if (!gFirstMacro) return -1;
  while (gFirstMacro) unlinkMacro(gFirstMacro);
  return 0;
}

// An unknown name gives null with no error pushed here; lack of memory also pushes 264. The
// instance is released with macroInstanceFree.
CmdMacroInstance* macroInstanceNew(const char* name) {
  Macro* m = findMacro(name);
  if (!m) return nullptr;
  CmdMacroInstance* i = new (std::nothrow) CmdMacroInstance;
  if (!i) {
    dbgSetError(264);
    return nullptr;
  }
  i->name = m->name;
  i->params = m->params;
  i->body = m->body;
  return i;
}

// Returns 1 with a line, or 0 and an empty line at the end of the body. The buffer needs
// CMD_LINE_MAX + 1 bytes.
int macroInstanceNextLine(CmdMacroInstance* instance, char* line) {
  const char* p = instance->body.data() + instance->cursor;
  if ((unsigned char)*p == 0xFF) {
    line[0] = 0;
    return 0;
  }
  size_t n = std::strlen(p);
  if (n > CMD_LINE_MAX) n = CMD_LINE_MAX;
  std::memcpy(line, p, n);
  line[n] = 0;
  // Moves by the full length even if the line was cut, so the cut-off rest doesn't turn up as a
  // line of its own.
  instance->cursor += std::strlen(p) + 1;
  return 1;
}

void macroInstanceFree(CmdMacroInstance* instance) { delete instance; }

// Services of the settings pages and the commands (errors pushed).
int cmdAliasCount(void) { return countOf(gAliases); }
const char* cmdAliasNameAt(int n) { return nameAt(gAliases, n); }
const char* cmdAliasGet(const char* name) { return aliasFind(name); }
int cmdAliasSet(const char* name, const char* text) {
  for (const char* p = text; *p; ++p) {
    // The second byte of a two-byte character isn't tested as a control character; a lead byte
    // with nothing behind it is refused.
    if (isLeadByte((unsigned char)*p)) {
      if (!p[1]) return dbgSetError(261);
      ++p;
      continue;
    }
    if (std::iscntrl((unsigned char)*p) && *p != '\t') return dbgSetError(261);
  }
  return dbgSetError((uint16_t)aliasAdd(name, text));
}
int cmdAliasDelete(const char* name) {
  if (!name) {
    aliasDeleteAll();
    return 0;
  }
  return dbgSetError((uint16_t)aliasDelete(name));
}
void cmdAliasIterStartW(void) { aliasIterStart(); }
void cmdAliasIterNextW(const char** name, const char** text) { aliasIterNext(name, text); }
int cmdVarCount(void) { return countOf(gVars); }
const char* cmdVarNameAt(int n) { return nameAt(gVars, n); }
const char* cmdVarGet(const char* name) { return varFind(name); }
int cmdVarSet(const char* name, const char* text) { return dbgSetError((uint16_t)varSet(name, text)); }
int cmdVarDelete(const char* name) {
  if (!name) {
    varDeleteAll();
    return 0;
  }
  return dbgSetError((uint16_t)varDelete(name));
}
void cmdVarIterStartW(void) { varIterStart(); }
void cmdVarIterNextW(const char** name, const char** text) { varIterNext(name, text); }

int cmdMacroCount(void) {
  int n = 0;
  for (Macro* m = gFirstMacro; m; m = m->next) ++n;
  return n;
}
int cmdMacroAt(int n, const char** name, const char** params) { return macroByIndex(n, name, params); }
const char* cmdMacroNameAt(int n) {
  const char* name = nullptr;
  return macroByIndex(n, &name, nullptr) ? nullptr : name;
}
int cmdMacroGet(const char* name, const char** params, const char** body) { return macroFind(name, params, body); }
const char* cmdMacroBody(const char* name) {
  const char* body = nullptr;
  return macroFind(name, nullptr, &body) ? nullptr : body;
}
int cmdMacroDelete(const char* name) { return macroDelete(name); }

// Splits "add a, b" into the name, left alone in header, and the parameters a, 0, b, 0, 0xFF in
// params, then opens the definition. The body is added separately through macroAddLine.
int cmdMacroParseHeader(char* header, char* params, size_t size, int replace) {
  char* p = skipBlanks(header);
  char* nameEnd = p;
  while (*nameEnd && !isBlank((unsigned char)*nameEnd) && *nameEnd != ',') ++nameEnd;
  if (nameEnd == p) return dbgSetError(518);
  std::string name(p, nameEnd);
  char word[kWordMax + 1];
  // A name that isn't a single word, or one followed by a comma, gives 3 with the bare name in
  // header; cmdMacroDefine turns that into error 3.
  if (cmdReadSingleWord(name.c_str(), word) || *skipBlanks(nameEnd) == ',') {
    std::memmove(header, name.c_str(), name.size() + 1);
    return 3;
  }
  std::string multi;
  const char* q = nameEnd;
  for (;;) {
    q = skipBlanks(q);
    if (!*q) break;
    const char* comma = std::strchr(q, ',');
    std::string item(q, comma ? comma : q + std::strlen(q));
    while (!item.empty() && isBlank((unsigned char)item.back())) item.pop_back();
    if (item.empty() || cmdReadSingleWord(item.c_str(), word) || item.find_first_of(" \t") != std::string::npos)
      return dbgSetError(7);
    multi += item;
    multi += '\0';
    if (!comma) break;
    q = comma + 1;
    // A comma promises another parameter, so "add a," is an error.
    if (!*skipBlanks(q)) return dbgSetError(7);
  }
  multi += '\xFF';
  if (multi.size() > size) return dbgSetError(264);
  std::memcpy(params, multi.data(), multi.size());
  int r = macroDefineBegin(name.c_str(), params);
  // With replace set, the old macro is deleted and the definition opened again; otherwise 262 is
  // reported with the name.
  if (r == 262 && replace) {
    macroDelete(name.c_str());
    r = macroDefineBegin(name.c_str(), params);
  }
  if (r) return dbgSetErrorText((uint16_t)r, name.c_str());
  // Shortened only now, because the loop above was still reading the parameters from header.
  std::memmove(header, name.c_str(), name.size() + 1);
  return 0;
}

int cmdMacroAddLineW(const char* line) { return dbgSetError((uint16_t)macroAddLine(line)); }

int cmdMacroDefine(char* header, const char* body) {
  size_t hl = std::strlen(header);
  if (hl < 1 || hl > CMD_LINE_MAX || !*skipBlanks(header)) return dbgSetError(5);
  char params[kBufMax + 2];
  int r = cmdMacroParseHeader(header, params, sizeof params, 0);
  if (r == 3) return dbgSetError(3);
  if (r) return r;
  size_t bl = std::strlen(body);
  // Undoes a started definition. By this time header holds just the name, which is why it can be
  // passed to macroDelete.
  auto drop = [&](uint16_t code) {
    if (gDefining) {
      std::free(gDefining->name);
      delete gDefining;
      gDefining = nullptr;
    }
    macroDelete(header);
    return dbgSetError(code);
  };
  if (bl < 1 || bl > CMD_LINE_MAX) return drop(5);
  int lines = 0;
  const char* p = body;
  for (;;) {
    // Skips line ends as well as indentation, so empty lines vanish: "a", CR, LF, CR, LF, " b"
    // gives the two lines "a" and "b".
    p = skipBlanks(p);
    if (!*p) break;
    const char* e = std::strchr(p, '\r');
    std::string line(p, e ? e : p + std::strlen(p));
    if (int c = macroAddLine(line.c_str())) return drop((uint16_t)c);
    ++lines;
    p += line.size();
  }
  if (!lines) return drop(5);
  // The null line closes the definition and puts the macro in the list.
  if (int c = macroAddLine(nullptr)) return drop((uint16_t)c);
  return 0;
}

// Removes the macros only; aliases and variables stay.
void cmdResetW(void) { macroDeleteAll(); }

// Returns 0 without an error when the first word names no macro. Otherwise the arguments are
// expanded, split and handed to the core, whose result is returned.
int cmdRunMacroCall(const char* line) {
  char word[kWordMax + 1];
  const char* rest = readWord(skipBlanks(line), word);
  if (macroParamCount(word) == -1) return 0;
  char text[kBufMax + 1];
  std::strncpy(text, rest, kBufMax);
  text[kBufMax] = 0;
  if (cmdExpandLine(text)) return -1;
  static const uint32_t kSyntax[] = {CMD_ARG_TEXT | CMD_ARG_LIST | CMD_ARG_MAY_END, 128, 0};
  CmdParsed parsed{};
  if (cmdParseArgList(text, kSyntax, &parsed, 1)) {
    cmdFreeParsed(&parsed);
    return -1;
  }
  std::string multi;
  for (int i = 0; i < parsed.argCount; ++i) {
    CmdArg* a = parsed.args[i];
    if (a->kind != CMD_ARG_OMITTED && a->value) multi += (const char*)a->value;
    // An omitted argument still adds its zero, so later arguments keep their positions: a, an
    // omitted one and b become a, 0, 0, b, 0, 0xFF.
    multi += '\0';
  }
  multi += '\xFF';
  // The texts have been copied into multi, so the record can go before the macro runs.
  cmdFreeParsed(&parsed);
  if (!cmdCore()) return dbgSetError(1);
  return cmdCore()->runMacro(word, multi.data(), multi.size());
}

void cmdInitLists(void) {
  macroDeleteAll();
  cmdClearMacroContext();
  aliasDeleteAll();
  varDeleteAll();
}

}  // extern "C"
